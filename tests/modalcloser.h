// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

#ifndef MODALCLOSER_H
#define MODALCLOSER_H

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

// Waits for a modal message box to come up, notes what it showed and presses its
// only button, so that code which blocks in a box can run inside a test.
class ModalCloser : public QObject
{
    Q_OBJECT

public:
    ModalCloser();

    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool hadParent = false;

private:
    void poll();

    QTimer timer;
};

// True when no window is left open, modal or not.
bool noWindowOpen();

// Runs the application's event loop. Returns 0 if a quit was already queued,
// 42 if not.
int runQueuedEvents();

#endif // MODALCLOSER_H
