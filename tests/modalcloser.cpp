// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

#include "modalcloser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <algorithm>

ModalCloser::ModalCloser()
{
    connect(&timer, &QTimer::timeout, this, &ModalCloser::poll);
    timer.start(10);
}

void ModalCloser::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box)
        return;
    timer.stop();
    seen = true;
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    hadParent = box->parentWidget() != nullptr;
    const QList<QAbstractButton *> list = box->buttons();
    for (const QAbstractButton *button : list)
        buttons.append(button->text());
    QTest::keyClick(box, Qt::Key_Escape);
}

int runQueuedEvents()
{
    // The guard's timer can only fire once the queued events have been handled.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(42); });
    guard.start(100);
    return QApplication::exec();
}

bool noWindowOpen()
{
    if (QApplication::activeModalWidget())
        return false;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    return std::none_of(windows.cbegin(), windows.cend(),
                        [](const QWidget *window) { return window->isVisible(); });
}
