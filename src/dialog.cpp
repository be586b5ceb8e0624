// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

#include "dialog.h"
#include "prefsfolder.h"
#include "ui_dialog.h"

namespace {
enum Page { ChoicePage = 1, SuccessPage = 2, FailurePage = 3 };
}

Dialog::Dialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::Dialog)
{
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
}

void Dialog::on_pushButton_2_clicked()
{
    if (prefs->resetSelected()) {
        ui->stackedWidget->setCurrentIndex(SuccessPage);
        return;
    }
    ui->label_failure->setText(QStringLiteral("Voreinstellungen konnten nicht gelöscht werden!"));
    ui->stackedWidget->setCurrentIndex(FailurePage);
}
