// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

#ifndef PREFSFOLDER_H
#define PREFSFOLDER_H

#include <QButtonGroup>
#include <QDate>
#include <QDir>
#include <QList>
#include <QString>

QT_BEGIN_NAMESPACE
class QLabel;
class QRadioButton;
class QVBoxLayout;
QT_END_NAMESPACE

// Finds the installed versions' preferences folders and resets one of them by
// renaming it to a dated backup name. Nothing is ever deleted.
class PrefsFolder
{
public:
    PrefsFolder();

    bool findVersions(QVBoxLayout *options, QLabel *heading);
    bool resetSelected();
    bool renameWithDate(const QString &folder);
    bool renameWithDate(const QString &folder, const QDate &day);

private:
    Q_DISABLE_COPY(PrefsFolder)

    QDir dir;
    QList<QRadioButton *> versionButtons; // not owned: they belong to the choice page
    // Keeps a lone option from being clicked off, which would leave nothing to reset.
    QButtonGroup versionGroup;
    bool located = false;
};

#endif // PREFSFOLDER_H
