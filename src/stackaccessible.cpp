// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

#include "stackaccessible.h"

#include <QStackedWidget>

StackAccessible::StackAccessible(QStackedWidget *stack)
    : QAccessibleWidget(stack, QAccessible::Client)
{ }

QAccessibleInterface *StackAccessible::create(const QString &className, QObject *object)
{
    if (className != QLatin1String("QStackedWidget"))
        return nullptr;
    auto *stack = qobject_cast<QStackedWidget *>(object);
    return stack ? new StackAccessible(stack) : nullptr;
}
