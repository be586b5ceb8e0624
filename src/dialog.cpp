// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

#include "dialog.h"
#include "prefsfolder.h"
#include "stackaccessible.h"
#include "ui_dialog.h"

#include <QAccessible>
#include <QRadioButton>

namespace {
// Indexes of the form's pages.
constexpr int ChoicePage = 1;
constexpr int SuccessPage = 2;
constexpr int FailurePage = 3;
} // namespace

Dialog::Dialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::Dialog)
{
    QAccessible::installFactory(StackAccessible::create);
    ui->setupUi(this);
    // May show the error box and queue the end of the program; the search below
    // then finds nothing and the failure page is what stays set.
    prefs = new PrefsFolder;
    on_pushButton_clicked();
}

Dialog::~Dialog()
{
    delete prefs;
    delete ui;
}

void Dialog::on_pushButton_clicked()
{
    const bool found = prefs->findVersions(ui->verticalLayout_option, ui->label_found);
    ui->stackedWidget->setCurrentIndex(found ? ChoicePage : FailurePage);
    if (found)
        focusOptions();
}

// The options are made after the form's buttons and would follow them in the
// tab chain, leaving the focus on "Ja, löschen!", where one press of the space
// bar resets. So the chain runs as the page reads, options first, and the
// pre-selected option holds the focus: space and the arrow keys act on the
// options. Screen readers follow the order of the page's children, so the
// options also move there ahead of the question below them.
void Dialog::focusOptions()
{
    QWidget *previous = nullptr;
    for (int i = 0; i < ui->verticalLayout_option->count(); ++i) {
        auto *option = qobject_cast<QRadioButton *>(ui->verticalLayout_option->itemAt(i)->widget());
        if (!option)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, option);
        option->stackUnder(ui->label_2);
        if (option->isChecked())
            option->setFocus();
        previous = option;
    }
    QWidget::setTabOrder(previous, ui->pushButton_2);
    QWidget::setTabOrder(ui->pushButton_2, ui->pushButton_3);
}

void Dialog::on_pushButton_2_clicked()
{
    if (prefs->resetSelected()) {
        showOutcome(SuccessPage, ui->pushButton_4, ui->label_3, ui->label_4);
        return;
    }
    ui->label_failure->setText(QStringLiteral("Voreinstellungen konnten nicht gelöscht werden!"));
    showOutcome(FailurePage, ui->pushButton_5, ui->label_failure, ui->label_6);
}

// Screen readers speak what takes the focus, not a page that appears, so the
// outcome would go unheard: the page's two lines become the description of
// its button, which they speak with the button's name as it takes the focus.
void Dialog::showOutcome(int page, QPushButton *button, const QLabel *first, const QLabel *second)
{
    button->setAccessibleDescription(first->text() + QLatin1Char(' ') + second->text());
    ui->stackedWidget->setCurrentIndex(page);
    button->setFocus();
}
