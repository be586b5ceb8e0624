#include "dialog.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
#ifndef Q_OS_WIN
    // On Windows the icon comes from the executable's IDI_ICON1.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/sonavi-voreinstellungen.png")));
#endif
    Dialog dialog;
    dialog.show();
    return app.exec();
}
