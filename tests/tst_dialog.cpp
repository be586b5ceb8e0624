// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

#include "dialog.h"
#include "modalcloser.h"
#include "testhome.h"
#include "ui_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString maker = TestHome::makerRelative() + QLatin1Char('/');
const QString notFound = QStringLiteral("Es konnten keine Voreinstellungen gefunden werden.");
const QString notDeleted = QStringLiteral("Voreinstellungen konnten nicht gelöscht werden!");

enum Page { StartPage, ChoicePage, SuccessPage, FailurePage };

// The layout tree as text: layouts with their spacing and margin, widgets by
// name, spacers by direction and the size they ask for.
QString shape(const QLayout *layout)
{
    const QMargins m = layout->contentsMargins();
    QString text = layout->objectName() + QLatin1Char('(') + QString::number(layout->spacing());
    if (!m.isNull())
        text += QStringLiteral("/%1,%2,%3,%4")
                    .arg(m.left())
                    .arg(m.top())
                    .arg(m.right())
                    .arg(m.bottom());
    text += QStringLiteral(")[");
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (i > 0)
            text += QLatin1Char(',');
        if (item->layout()) {
            text += shape(item->layout());
        } else if (item->widget()) {
            text += item->widget()->objectName();
        } else if (QSpacerItem *spacer = item->spacerItem()) {
            const QSizePolicy p = spacer->sizePolicy();
            const QSize s = spacer->sizeHint();
            if (p.horizontalPolicy() == QSizePolicy::Expanding
                && p.verticalPolicy() == QSizePolicy::Minimum && s == QSize(40, 20))
                text += QLatin1Char('h');
            else if (p.horizontalPolicy() == QSizePolicy::Minimum
                     && p.verticalPolicy() == QSizePolicy::Expanding && s.width() == 20)
                text += QLatin1Char('v') + QString::number(s.height());
            else
                text += QLatin1Char('?');
        }
    }
    return text + QLatin1Char(']');
}

template<typename T> T *child(const QWidget &dialog, const char *name)
{
    return dialog.findChild<T *>(QLatin1String(name));
}

int page(const QWidget &dialog)
{
    return child<QStackedWidget>(dialog, "stackedWidget")->currentIndex();
}

QStringList options(const QWidget &dialog)
{
    QStringList labels;
    const QList<QRadioButton *> buttons = dialog.findChildren<QRadioButton *>();
    for (const QRadioButton *button : buttons)
        labels.append(button->text() + (button->isChecked() ? QStringLiteral(" *") : QString()));
    return labels;
}

// The text of the widget with the keyboard focus.
QString focusName()
{
    const auto *button = qobject_cast<const QAbstractButton *>(QApplication::focusWidget());
    return button ? button->text() : QString();
}

} // namespace

class TestDialog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void formTexts_data();
    void formTexts();
    void formTree_data();
    void formTree();
    void formSettings();
    void formConnections_data();
    void formConnections();

    void pages_data();
    void pages();
    void reset();
    void loneOptionStaysChecked();
    void failedReset();
    void endings_data();
    void endings();
    void oneKeyNeverResets_data();
    void oneKeyNeverResets();
    void keyboardReset();
    void spokenOutcome_data();
    void spokenOutcome();
    void makerFolderMissing();
};

void TestDialog::cleanup()
{
    QVERIFY(noWindowOpen());
}

void TestDialog::formTexts_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("text");

    QTest::newRow("title") << "Dialog"
                           << "Sonavi-Voreinstellungen löschen";
    QTest::newRow("start") << "label"
                           << "Nach installierten Sonaviversionen suchen";
    QTest::newRow("search") << "pushButton"
                            << "Suche starten";
    QTest::newRow("found") << "label_found"
                           << "Folgende Sonaviversion wurde gefunden:";
    QTest::newRow("question") << "label_2"
                              << "Wollen Sie die ausgewählten Voreinstellungen löschen?";
    QTest::newRow("yes") << "pushButton_2"
                         << "Ja, löschen!";
    QTest::newRow("no") << "pushButton_3"
                        << "Nein, beenden!";
    QTest::newRow("done") << "label_3"
                          << "Die Voreinstellungen wurden erfolgreich gelöscht.";
    QTest::newRow("done 2") << "label_4"
                            << "Sie können nun Sonavi starten.";
    QTest::newRow("done quit") << "pushButton_4"
                               << "Beenden";
    QTest::newRow("failure") << "label_failure"
                             << "Es konnten keine Voreinstellungen gefunden werden.";
    QTest::newRow("failure 2") << "label_6"
                               << "Bitte wenden Sie sich an den Sonavi-Support!";
    QTest::newRow("failure quit") << "pushButton_5"
                                  << "Beenden";
}

void TestDialog::formTexts()
{
    QFETCH(QString, object);
    QFETCH(QString, text);

    QDialog dialog;
    Ui::Dialog ui;
    ui.setupUi(&dialog);
    const QObject *target
        = object == dialog.objectName() ? &dialog : dialog.findChild<QObject *>(object);
    QVERIFY(target);
    const char *property = target->isWidgetType() && target != &dialog ? "text" : "windowTitle";
    QCOMPARE(target->property(property).toString(), text);
}

void TestDialog::formTree_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("tree");

    QTest::newRow("dialog") << ""
                            << "verticalLayout(6/11,11,11,11)[stackedWidget]";
    QTest::newRow("start") << "page"
                           << "verticalLayout_2(6/11,11,11,11)[horizontalLayout(6)[h,label,h],v55,"
                              "horizontalLayout_2(6)[h,pushButton,h],v54]";
    QTest::newRow("choice")
        << "page_2"
        << "verticalLayout_3(6/11,11,11,11)[horizontalLayout_3(6)[h,label_found,h],"
           "horizontalLayout_4(6)[h,verticalLayout_option(6)[],h],"
           "horizontalLayout_5(6)[h,label_2,h],"
           "horizontalLayout_6(6)[pushButton_2,pushButton_3]]";
    QTest::newRow("success") << "page_3"
                             << "verticalLayout_5(6/11,11,11,11)[horizontalLayout_7(6)[h,"
                                "verticalLayout_4(6)[label_3,label_4],h],v100,"
                                "horizontalLayout_8(6)[h,pushButton_4,h]]";
    QTest::newRow("failure") << "page_4"
                             << "verticalLayout_7(6/11,11,11,11)[horizontalLayout_9(6)[h,"
                                "verticalLayout_6(6)[label_failure,label_6],h],v100,"
                                "horizontalLayout_10(6)[h,pushButton_5,h]]";
}

void TestDialog::formTree()
{
    QFETCH(QString, page);
    QFETCH(QString, tree);

    QDialog dialog;
    Ui::Dialog ui;
    ui.setupUi(&dialog);
    const QWidget *widget = page.isEmpty() ? &dialog : dialog.findChild<QWidget *>(page);
    QVERIFY(widget);
    QCOMPARE(shape(widget->layout()), tree);
}

void TestDialog::formSettings()
{
    QDialog dialog;
    Ui::Dialog ui;
    ui.setupUi(&dialog);

    QCOMPARE(dialog.objectName(), QStringLiteral("Dialog"));
    QCOMPARE(dialog.size(), QSize(455, 247));

    QStringList pages;
    for (int i = 0; i < ui.stackedWidget->count(); ++i)
        pages.append(ui.stackedWidget->widget(i)->objectName());
    QCOMPARE(pages, (QStringList {"page", "page_2", "page_3", "page_4"}));
    QCOMPARE(ui.stackedWidget->currentIndex(), int(StartPage));

    const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
    QCOMPARE(labels.size(), 7);
    for (const QLabel *label : labels) {
        const int expected = label == ui.label ? 36 : 132;
        QCOMPARE(int(label->alignment()), expected);
    }

    // Enter must not start a reset.
    QVERIFY(!ui.pushButton_2->autoDefault());
    QVERIFY(ui.pushButton_3->autoDefault());
}

void TestDialog::formConnections_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");

    QTest::newRow("no") << "pushButton_3" << int(QDialog::Rejected);
    QTest::newRow("success quit") << "pushButton_4" << int(QDialog::Accepted);
    QTest::newRow("failure quit") << "pushButton_5" << int(QDialog::Rejected);
}

void TestDialog::formConnections()
{
    QFETCH(QString, button);
    QFETCH(int, result);

    QDialog dialog;
    Ui::Dialog ui;
    ui.setupUi(&dialog);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.findChild<QPushButton *>(button)->click();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), result);
}

void TestDialog::pages_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("options");

    QTest::newRow("none") << QStringList() << int(FailurePage) << QString() << QStringList();
    QTest::newRow("one") << QStringList {"Sonavi 26"} << int(ChoicePage)
                         << "Folgende Sonaviversion wurde gefunden:"
                         << QStringList {"Sonavi v26 *"};
    QTest::newRow("several") << QStringList {"Sonavi 2014", "Sonavi", "Sonavi LeafScript 2014"}
                             << int(ChoicePage) << "Folgende Sonaviversionen wurden gefunden:"
                             << QStringList {"Sonavi 25 *", "Sonavi 2014",
                                             "Sonavi LeafScript 2014"};
}

void TestDialog::pages()
{
    QFETCH(QStringList, folders);
    QFETCH(int, page);
    QFETCH(QString, heading);
    QFETCH(QStringList, options);

    TestHome home;
    QVERIFY(QDir().mkpath(home.makerPath()));
    for (const QString &folder : folders)
        QVERIFY(home.makeFolder(maker + folder));

    ModalCloser closer;
    Dialog dialog;
    QVERIFY(!closer.seen);
    QCOMPARE(::page(dialog), page);
    QCOMPARE(::options(dialog), options);
    if (page == ChoicePage) {
        QCOMPARE(child<QLabel>(dialog, "label_found")->text(), heading);
    } else {
        QCOMPARE(child<QLabel>(dialog, "label_failure")->text(), notFound);
        QCOMPARE(child<QLabel>(dialog, "label_6")->text(),
                 QStringLiteral("Bitte wenden Sie sich an den Sonavi-Support!"));
    }
}

void TestDialog::reset()
{
    TestHome home;
    QVERIFY(home.makeFolder(maker + QStringLiteral("Sonavi 27")));
    QVERIFY(home.makeFolder(maker + QStringLiteral("Sonavi 2012")));
    Dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    auto *older = dialog.findChildren<QRadioButton *>().last();
    QTest::mouseClick(older, Qt::LeftButton, {}, QPoint(older->height() / 2, older->height() / 2));
    QCOMPARE(::options(dialog), (QStringList {"Sonavi v27", "Sonavi 2012 *"}));

    const QDate day = QDate::currentDate();
    QTest::mouseClick(child<QPushButton>(dialog, "pushButton_2"), Qt::LeftButton);
    QCOMPARE(::page(dialog), int(SuccessPage));
    const QString backup = maker + QStringLiteral("Sonavi 2012") + TestHome::dateSuffix(day);
    QVERIFY(home.snapshot().contains(backup) || day != QDate::currentDate());
    QVERIFY(QFileInfo::exists(home.makerPath() + QStringLiteral("/Sonavi 27")));

    // Only "Beenden" is left: the reset can't be repeated.
    QVERIFY(!child<QPushButton>(dialog, "pushButton_2")->isVisible());
    QSignalSpy finished(&dialog, &QDialog::finished);
    QTest::mouseClick(child<QPushButton>(dialog, "pushButton_4"), Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

// A click on the only option must not leave nothing checked, or the reset
// that follows would fail.
void TestDialog::loneOptionStaysChecked()
{
    TestHome home;
    QVERIFY(home.makeFolder(maker + QStringLiteral("Sonavi 2014")));
    Dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    auto *option = dialog.findChild<QRadioButton *>();
    QTest::mouseClick(option, Qt::LeftButton, {},
                      QPoint(option->height() / 2, option->height() / 2));
    QVERIFY(option->isChecked());
    QTest::mouseClick(child<QPushButton>(dialog, "pushButton_2"), Qt::LeftButton);
    QCOMPARE(::page(dialog), int(SuccessPage));
    dialog.hide();
}

void TestDialog::failedReset()
{
    TestHome home;
    QVERIFY(home.makeFolder(maker + QStringLiteral("Sonavi 2014.5")));
    Dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(QDir(home.makerPath() + QStringLiteral("/Sonavi 2014.5")).removeRecursively());
    const QMap<QString, QByteArray> before = home.snapshot();

    QTest::mouseClick(child<QPushButton>(dialog, "pushButton_2"), Qt::LeftButton);
    QCOMPARE(::page(dialog), int(FailurePage));
    QCOMPARE(child<QLabel>(dialog, "label_failure")->text(), notDeleted);
    QCOMPARE(child<QLabel>(dialog, "label_6")->text(),
             QStringLiteral("Bitte wenden Sie sich an den Sonavi-Support!"));
    QCOMPARE(home.snapshot(), before);

    QTest::mouseClick(child<QPushButton>(dialog, "pushButton_5"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
}

void TestDialog::endings_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("Nein, beenden!") << "no";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("window closed") << "close";
}

void TestDialog::endings()
{
    QFETCH(QString, how);

    TestHome home;
    QVERIFY(home.makeFolder(maker + QStringLiteral("Sonavi")));
    const QMap<QString, QByteArray> before = home.snapshot();
    Dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QSignalSpy finished(&dialog, &QDialog::finished);

    if (how == QLatin1String("no"))
        QTest::mouseClick(child<QPushButton>(dialog, "pushButton_3"), Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        QVERIFY(dialog.close());

    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(home.snapshot(), before);
}

void TestDialog::oneKeyNeverResets_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

// Whatever the first key press is, it lands on the pre-selected option, never
// on "Ja, löschen!".
void TestDialog::oneKeyNeverResets()
{
    QFETCH(int, key);

    TestHome home;
    QVERIFY(home.makeFolder(maker + QStringLiteral("Sonavi 27")));
    QVERIFY(home.makeFolder(maker + QStringLiteral("Sonavi 2012")));
    const QMap<QString, QByteArray> before = home.snapshot();
    Dialog dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(focusName(), QStringLiteral("Sonavi v27"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QVERIFY(::page(dialog) != SuccessPage);
    QCOMPARE(home.snapshot(), before);
    dialog.hide();
}

void TestDialog::keyboardReset()
{
    TestHome home;
    for (const char *folder : {"Sonavi 27", "Sonavi", "Sonavi 2012"})
        QVERIFY(home.makeFolder(maker + QLatin1String(folder)));
    Dialog dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    // The focus chain runs in reading order. The options are one group, and
    // Qt lets Tab stop at its checked option only, as radio buttons do on
    // every desktop.
    QStringList chain;
    for (QWidget *w = QApplication::focusWidget()->nextInFocusChain();
         w != QApplication::focusWidget(); w = w->nextInFocusChain()) {
        if (w->isVisible() && w->focusPolicy() != Qt::NoFocus)
            chain.append(qobject_cast<QAbstractButton *>(w)->text());
    }
    QCOMPARE(chain, (QStringList {"Sonavi 25", "Sonavi 2012", "Ja, löschen!", "Nein, beenden!"}));
    QStringList visited;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(focusName());
    }
    QCOMPARE(visited, (QStringList {"Ja, löschen!", "Nein, beenden!", "Sonavi v27"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(focusName(), QStringLiteral("Nein, beenden!"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    // The arrow keys move the selection, with the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(::options(dialog), (QStringList {"Sonavi v27", "Sonavi 25", "Sonavi 2012 *"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(::options(dialog), (QStringList {"Sonavi v27", "Sonavi 25 *", "Sonavi 2012"}));
    QCOMPARE(focusName(), QStringLiteral("Sonavi 25"));

    // Tab on to "Ja, löschen!" and press it with space.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Ja, löschen!"));
    const QDate day = QDate::currentDate();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(::page(dialog), int(SuccessPage));
    QVERIFY(home.snapshot().contains(maker + QStringLiteral("Sonavi") + TestHome::dateSuffix(day))
            || day != QDate::currentDate());
    QVERIFY(QFileInfo::exists(home.makerPath() + QStringLiteral("/Sonavi 27")));
    QCOMPARE(focusName(), QStringLiteral("Beenden"));
    dialog.hide();
}

void TestDialog::spokenOutcome_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("spoken");

    QTest::newRow("reset") << false << int(SuccessPage) << "pushButton_4"
                           << "Die Voreinstellungen wurden erfolgreich gelöscht. "
                              "Sie können nun Sonavi starten.";
    QTest::newRow("refused") << true << int(FailurePage) << "pushButton_5"
                             << notDeleted + " Bitte wenden Sie sich an den Sonavi-Support!";
}

// A screen reader speaks what takes the focus: the button of the page that
// shows the outcome must take it, carrying the page's lines as its
// description. The page stack itself must not be a "layered pane", which
// readers announce each time.
void TestDialog::spokenOutcome()
{
    QFETCH(bool, refused);
    QFETCH(int, outcome);
    QFETCH(QString, button);
    QFETCH(QString, spoken);

    TestHome home;
    QVERIFY(home.makeFolder(maker + QStringLiteral("Sonavi 27")));
    Dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QAccessibleInterface *stack
        = QAccessible::queryAccessibleInterface(child<QStackedWidget>(dialog, "stackedWidget"));
    QVERIFY(stack);
    QCOMPARE(stack->role(), QAccessible::Client);
    QVERIFY(stack->text(QAccessible::Name).isEmpty());
    if (refused)
        QVERIFY(QDir(home.makerPath() + QStringLiteral("/Sonavi 27")).removeRecursively());

    QTest::mouseClick(child<QPushButton>(dialog, "pushButton_2"), Qt::LeftButton);
    QCOMPARE(::page(dialog), outcome);
    auto *target = dialog.findChild<QPushButton *>(button);
    QCOMPARE(QApplication::focusWidget(), target);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(target);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Beenden"));
    QCOMPARE(iface->text(QAccessible::Description), spoken);
    dialog.close();
}

void TestDialog::makerFolderMissing()
{
    TestHome home;
    QVERIFY(home.makeFolder(QStringLiteral("Sonavi 26")));
    const QMap<QString, QByteArray> before = home.snapshot();

    ModalCloser closer;
    Dialog dialog;
    const int queued = runQueuedEvents();
    QVERIFY(closer.seen);
    QCOMPARE(closer.title, QStringLiteral("Fehler"));
    QCOMPARE(::page(dialog), int(FailurePage));
    QCOMPARE(child<QLabel>(dialog, "label_failure")->text(), notFound);
    QVERIFY(::options(dialog).isEmpty());
    QCOMPARE(home.snapshot(), before);
    QCOMPARE(queued, 0);
}

QTEST_MAIN(TestDialog)
#include "tst_dialog.moc"
