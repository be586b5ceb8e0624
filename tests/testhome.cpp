// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

#include "testhome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

TestHome::TestHome()
    : oldHome(qgetenv("HOME"))
{
    qputenv("HOME", QFile::encodeName(tmp.path()));
}

TestHome::~TestHome()
{
    qputenv("HOME", oldHome);
}

bool TestHome::makeFolder(const QString &relative)
{
    return QDir(path()).mkpath(relative)
        && makeFile(relative + QStringLiteral("/prefs.xml"), relative.toUtf8());
}

bool TestHome::makeFile(const QString &relative, const QByteArray &content)
{
    const QString file = path() + QLatin1Char('/') + relative;
    if (!QDir().mkpath(QFileInfo(file).path()))
        return false;
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
}

bool TestHome::makeSymlink(const QString &relative, const QString &target)
{
    const QString link = path() + QLatin1Char('/') + relative;
    return QDir().mkpath(QFileInfo(link).path()) && QFile::link(target, link);
}

QMap<QString, QByteArray> TestHome::snapshot() const
{
    QMap<QString, QByteArray> entries;
    const QDir home(path());
    QDirIterator it(path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = home.relativeFilePath(info.filePath());
        if (info.isSymLink()) {
            entries.insert(relative, "link:" + QFile::encodeName(info.symLinkTarget()));
        } else if (info.isDir()) {
            entries.insert(relative, "dir");
        } else {
            QFile file(info.filePath());
            entries.insert(relative,
                           file.open(QIODevice::ReadOnly) ? "file:" + file.readAll()
                                                          : QByteArray("unreadable"));
        }
    }
    return entries;
}

QMap<QString, QByteArray> TestHome::renamed(const QMap<QString, QByteArray> &tree,
                                            const QString &from, const QString &to)
{
    QMap<QString, QByteArray> result;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        QString key = it.key();
        if (key == from || key.startsWith(from + QLatin1Char('/')))
            key = to + key.mid(from.size());
        result.insert(key, it.value());
    }
    return result;
}

QString TestHome::dateSuffix(const QDate &day)
{
    return QString::asprintf("_%02d_%02d_%04d", day.day(), day.month(), day.year());
}
