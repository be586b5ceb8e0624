#include "modalcloser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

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
