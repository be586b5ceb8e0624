// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

#include "dialog.h"

#include <QApplication>
#include <QIcon>

#ifdef Q_OS_WIN
#include "dllsearch.h"
#endif

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    restrictDllSearchToSystem32();
#endif

#ifdef Q_OS_LINUX
    // The dialog paints with QPainter only; X11's OpenGL integration would map
    // the whole GL driver stack at start-up for nothing. A user's own choice stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
#endif

    // Follow the screen's scaling, 125 % and 150 % included, so the form keeps
    // its proportions instead of squeezing larger text into 100 % sizes.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);

    QApplication app(argc, argv);
#ifndef Q_OS_WIN
    // On Windows the icon comes from the executable's IDI_ICON1.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/sonavi-voreinstellungen.png")));
#endif
    Dialog dialog;
    dialog.show();
    return app.exec();
}
