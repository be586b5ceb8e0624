// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

#ifndef TESTHOME_H
#define TESTHOME_H

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

// A throw-away home folder: HOME points at it while the object lives, so the
// code under test never sees the real one.
class TestHome
{
public:
    TestHome();
    ~TestHome();

    bool isValid() const { return tmp.isValid(); }
    QString path() const { return tmp.path(); }

    static QString makerRelative() { return QStringLiteral("AppData/Roaming/QuillNote"); }
    QString makerPath() const { return path() + QLatin1Char('/') + makerRelative(); }

    // Paths are relative to the home folder. A folder gets a small file inside so
    // that a rename can be checked to keep its contents.
    bool makeFolder(const QString &relative);
    bool makeFile(const QString &relative, const QByteArray &content);
    bool makeSymlink(const QString &relative, const QString &target);

    // Every entry below the home folder: relative path -> kind and content.
    QMap<QString, QByteArray> snapshot() const;

    // The snapshot with one entry, and all below it, moved to a new name.
    static QMap<QString, QByteArray> renamed(const QMap<QString, QByteArray> &tree,
                                             const QString &from, const QString &to);

    // "_dd_MM_yyyy" of the given day, built independently of the code under test.
    static QString dateSuffix(const QDate &day);

private:
    Q_DISABLE_COPY(TestHome)

    QTemporaryDir tmp;
    QByteArray oldHome;
};

#endif // TESTHOME_H
