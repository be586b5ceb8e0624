// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

#ifndef DIALOG_H
#define DIALOG_H

#include <QDialog>

QT_BEGIN_NAMESPACE
namespace Ui {
class Dialog;
}
QT_END_NAMESPACE

class PrefsFolder;
class QLabel;
class QPushButton;

class Dialog : public QDialog
{
    Q_OBJECT

public:
    explicit Dialog(QWidget *parent = nullptr);
    ~Dialog() override;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    Q_DISABLE_COPY(Dialog)

    void focusOptions();
    void showOutcome(int page, QPushButton *button, const QLabel *first, const QLabel *second);

    Ui::Dialog *ui;
    PrefsFolder *prefs;
};

#endif // DIALOG_H
