// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

#include "prefsfolder.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shlobj.h>
#endif

namespace {

struct Version
{
    const char *folder;
    const char *label;
};

// Newest first: the first one found is pre-selected.
const Version versions[] = {
    {"Sonavi 27", "Sonavi v27"},
    {"Sonavi 26", "Sonavi v26"},
    {"Sonavi", "Sonavi 25"},
    {"Sonavi 2014.5", "Sonavi 2014.5"},
    {"Sonavi 2014", "Sonavi 2014"},
    {"Sonavi 2012", "Sonavi 2012"},
    {"Sonavi LeafScript 2014", "Sonavi LeafScript 2014"},
};

// Where Sonavi keeps its per-user data. On Windows an administrator or the user
// may have moved the Roaming folder away from the profile (folder redirection),
// and only the system knows where it is now.
QString roamingFolder()
{
#ifdef Q_OS_WIN
    QString path;
    PWSTR known = nullptr;
    // Without verification a redirected folder that is unreachable right now
    // still gives its path, so we report it missing instead of falling back to
    // a stale copy in the profile.
    if (SUCCEEDED(
            SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &known)))
        path = QDir::fromNativeSeparators(QString::fromWCharArray(known));
    CoTaskMemFree(known);
    if (!path.isEmpty())
        return path;
#endif
    return QDir::homePath() + QStringLiteral("/AppData/Roaming");
}

} // namespace

PrefsFolder::PrefsFolder()
{
    dir.setPath(QDir::homePath());

    // Only a folder we could enter counts: searching on from the home folder
    // would offer the user's own files there for renaming.
    if (dir.cd(roamingFolder() + QStringLiteral("/QuillNote"))) {
        located = true;
        return;
    }

    QMessageBox::critical(
        nullptr, QStringLiteral("Fehler"),
        QStringLiteral("Quillnote-Benutzer-Verzeichnis konnte nicht gefunden werden!"));
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

bool PrefsFolder::findVersions(QVBoxLayout *options, QLabel *heading)
{
    if (!located)
        return false;

    int count = 0;
    for (const Version &version : versions) {
        if (!dir.exists(QString::fromUtf8(version.folder)))
            continue;

        auto *button = new QRadioButton(QString::fromUtf8(version.label));
        if (count == 0)
            button->setChecked(true);
        options->addWidget(button);
        versionGroup.addButton(button);
        versionButtons.append(button);
        ++count;
    }

    if (count >= 2)
        heading->setText(QStringLiteral("Folgende Sonaviversionen wurden gefunden:"));
    return count > 0;
}

bool PrefsFolder::resetSelected()
{
    QString selected;
    const QList<QRadioButton *> buttons = versionButtons;
    for (const QRadioButton *button : buttons) {
        if (button->isChecked())
            selected = button->text();
    }

    const auto row = std::find_if(
        std::begin(versions), std::end(versions),
        [&selected](const Version &version) { return selected == QLatin1String(version.label); });
    if (row != std::end(versions))
        selected = QString::fromUtf8(row->folder);

    return renameWithDate(selected);
}

bool PrefsFolder::renameWithDate(const QString &folder)
{
    return renameWithDate(folder, QDate::currentDate());
}

bool PrefsFolder::renameWithDate(const QString &folder, const QDate &day)
{
    // Without the maker folder there is nothing of ours to rename.
    if (!located || folder.isEmpty())
        return false;

    // The C locale keeps the backup name in Latin digits whatever the system uses.
    QString newName = folder + QLocale::c().toString(day, QStringLiteral("_dd_MM_yyyy"));
    if (dir.exists(newName)) {
        const QString taken = newName;
        for (int i = 1;; ++i) {
            newName = taken + QLatin1Char('_') + QString::number(i);
            if (!dir.exists(newName))
                break;
        }
    }

    // QDir::rename never replaces an existing entry.
    return dir.rename(folder, newName);
}
