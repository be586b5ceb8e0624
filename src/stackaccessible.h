// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

#ifndef STACKACCESSIBLE_H
#define STACKACCESSIBLE_H

#include <QAccessibleWidget>

class QStackedWidget;

// The dialog's page stack as screen readers should meet it: a plain container
// around the page on show, like the pages themselves. Qt presents a stack as a
// "layered pane", which screen readers announce each time the focus enters it,
// and it has no name to make that useful.
class StackAccessible : public QAccessibleWidget
{
public:
    explicit StackAccessible(QStackedWidget *stack);

    // For QAccessible::installFactory().
    static QAccessibleInterface *create(const QString &className, QObject *object);
};

#endif // STACKACCESSIBLE_H
