// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

#include "modalcloser.h"
#include "prefsfolder.h"
#include "testhome.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// Checks how PrefsFolder finds version entries in the maker folder, offers them as radio buttons
// and renames the chosen one to a dated backup name. A typical test fills a temporary TestHome,
// constructs PrefsFolder, lets findVersions fill a ChoicePage, then calls resetSelected or
// renameWithDate. Renames and refusals are judged by comparing a snapshot of the whole home tree
// before and after, so a stray change elsewhere fails too. The home is set up before PrefsFolder
// is constructed, and a ModalCloser, where used, also comes first so that it is in place when a
// message box opens.
const QString singular = QStringLiteral("Folgende Sonaviversion wurde gefunden:");
const QString plural = QStringLiteral("Folgende Sonaviversionen wurden gefunden:");
// Prefix for paths handed to TestHome, which are relative to the home folder. It ends in a slash,
// so an entry name can be appended directly.
const QString maker = TestHome::makerRelative() + QLatin1Char('/');

// Stands in for the choice page: a widget whose layout holds the option column.
struct ChoicePage
{
    // Members are initialised in declaration order, so page must stay declared before heading,
    // which takes it as parent. The options layout starts without a parent and gets its owner from
    // addLayout; through page's layout, the buttons added later become children of page.
    ChoicePage()
        : options(new QVBoxLayout)
        , heading(new QLabel(singular, &page))
    {
        auto *outer = new QVBoxLayout(&page);
        outer->addWidget(heading);
        outer->addLayout(options);
    }

    // Gives one entry per layout item, in layout order, which is the order the tests compare. An
    // item that is not a radio button would come out as a null entry.
    QList<QRadioButton *> buttons() const
    {
        QList<QRadioButton *> list;
        for (int i = 0; i < options->count(); ++i)
            list.append(qobject_cast<QRadioButton *>(options->itemAt(i)->widget()));
        return list;
    }

    // Matches the exact visible text, not the folder name, and returns null if no option has that
    // label, so callers verify the result before using it.
    QRadioButton *button(const QString &label) const
    {
        const QList<QRadioButton *> list = buttons();
        for (QRadioButton *b : list) {
            if (b->text() == label)
                return b;
        }
        return nullptr;
    }

    QWidget page;
    QVBoxLayout *options;
    QLabel *heading;
};

// The entry a reset must produce: the backup name on one of the two days the
// reset may have run on (a test can straddle midnight).
QStringList backupNames(const QString &folder, const QString &suffix, const QDate &first,
                        const QDate &last)
{
    // Both names are equal unless midnight passed between the two dates. The suffix is the counter
    // part such as _1, or empty for the plain dated name.
    return {maker + folder + TestHome::dateSuffix(first) + suffix,
            maker + folder + TestHome::dateSuffix(last) + suffix};
}

} // namespace

// QtTest runs each private slot as a test, once per row of the slot with the same name plus _data.
// A new test needs its declaration here to be run.
class TestPrefsFolder : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void findVersions_data();
    void findVersions();
    void optionsAreExclusive();

    void resetBackupName_data();
    void resetBackupName();
    void renameWithDate_data();
    void renameWithDate();
    void refusedReset_data();
    void refusedReset();

    void makerFolderMissing_data();
    void makerFolderMissing();
    void makerFolderFound_data();
    void makerFolderFound();
};

void TestPrefsFolder::cleanup()
{
    // Runs after every test function and every data row, so a leftover window is reported against
    // the row that left it.
    QVERIFY(noWindowOpen());
}

// The folders and files columns list what is created inside the maker folder; options lists the
// expected labels from top to bottom.
void TestPrefsFolder::findVersions_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("options");

    // Listed in exactly the reverse of the expected label order, so offering entries in order of
    // creation would fail the row.
    const QStringList allFolders = {QStringLiteral("Sonavi LeafScript 2014"),
                                    QStringLiteral("Sonavi 2012"),
                                    QStringLiteral("Sonavi 2014"),
                                    QStringLiteral("Sonavi 2014.5"),
                                    QStringLiteral("Sonavi"),
                                    QStringLiteral("Sonavi 26"),
                                    QStringLiteral("Sonavi 27")};
    const QStringList allLabels = {QStringLiteral("Sonavi v27"),
                                   QStringLiteral("Sonavi v26"),
                                   QStringLiteral("Sonavi 25"),
                                   QStringLiteral("Sonavi 2014.5"),
                                   QStringLiteral("Sonavi 2014"),
                                   QStringLiteral("Sonavi 2012"),
                                   QStringLiteral("Sonavi LeafScript 2014")};

    // The maker folder exists here but is empty, which is a different case from
    // makerFolderMissing.
    QTest::newRow("none") << QStringList() << QStringList() << QStringList();
    // The folder without a number stands for release 25, so its label differs from its name on
    // disk.
    QTest::newRow("release 25 only") << QStringList {QStringLiteral("Sonavi")} << QStringList()
                                     << QStringList {QStringLiteral("Sonavi 25")};
    QTest::newRow("27 and 2012") << QStringList {QStringLiteral("Sonavi 2012"),
                                                 QStringLiteral("Sonavi 27")}
                                 << QStringList()
                                 << QStringList {QStringLiteral("Sonavi v27"),
                                                 QStringLiteral("Sonavi 2012")};
    QTest::newRow("all seven, newest first") << allFolders << QStringList() << allLabels;
    // A plain file with a version's name is offered just like a folder.
    QTest::newRow("a file named like a version")
        << QStringList() << QStringList {QStringLiteral("Sonavi 2014")}
        << QStringList {QStringLiteral("Sonavi 2014")};
    QTest::newRow("file and folder")
        << QStringList {QStringLiteral("Sonavi 2014.5")}
        << QStringList {QStringLiteral("Sonavi 26")}
        << QStringList {QStringLiteral("Sonavi v26"), QStringLiteral("Sonavi 2014.5")};
    // The file system decides; on a case-sensitive one these are other names.
    QTest::newRow("differs only in case")
        << QStringList {QStringLiteral("sonavi 27"), QStringLiteral("SONAVI")}
        << QStringList {QStringLiteral("Sonavi 2012")}
        << QStringList {QStringLiteral("Sonavi 2012")};
    // Labels such as Sonavi v27 are display text only, and a dated backup such as Sonavi
    // 27_15_10_2021 must not be offered as a version again.
    QTest::newRow("labels and unknown releases are no folders")
        << QStringList {QStringLiteral("Sonavi v27"), QStringLiteral("Sonavi 25"),
                        QStringLiteral("Sonavi 28"), QStringLiteral("Sonavi 27_15_10_2021")}
        << QStringList {QStringLiteral("Sonavi 2014.5.bak")} << QStringList();
}

void TestPrefsFolder::findVersions()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(QStringList, options);

    TestHome home;
    // Creates the maker folder even for rows without entries; otherwise they would run into the
    // missing folder error instead of an empty search.
    QVERIFY(QDir().mkpath(home.makerPath()));
    for (const QString &folder : folders)
        QVERIFY(home.makeFolder(maker + folder));
    for (const QString &file : files)
        QVERIFY(home.makeFile(maker + file, "x"));

    ModalCloser closer;
    PrefsFolder prefs;
    QVERIFY(!closer.seen);

    ChoicePage choice;
    // The result must be true exactly when at least one option is offered.
    QCOMPARE(prefs.findVersions(choice.options, choice.heading), !options.isEmpty());

    const QList<QRadioButton *> buttons = choice.buttons();
    QStringList labels;
    for (const QRadioButton *button : buttons) {
        labels.append(button->text());
        QCOMPARE(button->parentWidget(), &choice.page);
        // Only the first button, the newest version, may be checked after the search.
        QCOMPARE(button->isChecked(), button == buttons.first());
    }
    QCOMPARE(labels, options);
    // The plural starts at two options. With none or one the heading keeps the singular text it
    // was built with.
    QCOMPARE(choice.heading->text(), options.size() >= 2 ? plural : singular);
}

// Clicks the option that is not preselected and expects the preselected one to lose its mark.
void TestPrefsFolder::optionsAreExclusive()
{
    TestHome home;
    QVERIFY(home.makeFolder(maker + QStringLiteral("Sonavi 27")));
    QVERIFY(home.makeFolder(maker + QStringLiteral("Sonavi 2012")));
    PrefsFolder prefs;
    ChoicePage choice;
    QVERIFY(prefs.findVersions(choice.options, choice.heading));

    choice.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&choice.page));
    QRadioButton *older = choice.button(QStringLiteral("Sonavi 2012"));
    QVERIFY(older);
    // A radio button reacts only over its indicator and text, and the default click position is
    // the widget's centre, which may lie beside them in a wide layout. Half the height from the
    // left edge hits the indicator: a button 20 pixels high is clicked at (10, 10).
    QTest::mouseClick(older, Qt::LeftButton, {}, QPoint(older->height() / 2, older->height() / 2));
    QVERIFY(older->isChecked());
    QVERIFY(!choice.button(QStringLiteral("Sonavi v27"))->isChecked());
    choice.page.hide();
}

// Here checked is the label to select and folder the entry name it must map to. Each taken entry
// has the form kind:suffix and is created beforehand under today's dated name, so "dir:_1" makes a
// folder ending in _1 and "dir:" one with the plain dated name. The suffix column is what the new
// backup must end in.
void TestPrefsFolder::resetBackupName_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("suffix");

    const QStringList two = {QStringLiteral("Sonavi 27"), QStringLiteral("Sonavi")};
    QTest::newRow("release 25 maps to the bare name")
        << QStringList {QStringLiteral("Sonavi")} << QStringLiteral("Sonavi 25")
        << QStringLiteral("Sonavi") << QStringList() << QString();
    QTest::newRow("v27 maps to 27") << two << QStringLiteral("Sonavi v27")
                                    << QStringLiteral("Sonavi 27") << QStringList() << QString();
    // Selects the second option, so a reset that simply took the preselected first one would fail.
    QTest::newRow("an older one checked") << two << QStringLiteral("Sonavi 25")
                                          << QStringLiteral("Sonavi") << QStringList() << QString();
    QTest::newRow("v26 maps to 26")
        << QStringList {QStringLiteral("Sonavi 26")} << QStringLiteral("Sonavi v26")
        << QStringLiteral("Sonavi 26") << QStringList() << QString();
    QTest::newRow("label is the folder")
        << QStringList {QStringLiteral("Sonavi LeafScript 2014"), QStringLiteral("Sonavi 2014.5")}
        << QStringLiteral("Sonavi LeafScript 2014") << QStringLiteral("Sonavi LeafScript 2014")
        << QStringList() << QString();
    QTest::newRow("dated name taken")
        << two << QStringLiteral("Sonavi v27") << QStringLiteral("Sonavi 27")
        << QStringList {QStringLiteral("dir:")} << QStringLiteral("_1");
    QTest::newRow("dated name and _1 taken")
        << two << QStringLiteral("Sonavi v27") << QStringLiteral("Sonavi 27")
        << QStringList {QStringLiteral("dir:"), QStringLiteral("dir:_1")} << QStringLiteral("_2");
    // Files block a backup name as folders do: the plain name, _1 and _2 are occupied by a mix of
    // both, leaving _3.
    QTest::newRow("taken by files")
        << two << QStringLiteral("Sonavi v27") << QStringLiteral("Sonavi 27")
        << QStringList {QStringLiteral("file:"), QStringLiteral("file:_1"),
                        QStringLiteral("dir:_2")}
        << QStringLiteral("_3");
    // The plain name and _2 are taken, so the expected suffix is _1 and not _3: the counter takes
    // the lowest free number rather than one above the highest.
    QTest::newRow("first gap wins")
        << two << QStringLiteral("Sonavi 25") << QStringLiteral("Sonavi")
        << QStringList {QStringLiteral("dir:"), QStringLiteral("dir:_2")} << QStringLiteral("_1");
    // The plain dated name is free, so it is used although a numbered one exists.
    QTest::newRow("only _1 taken") << two << QStringLiteral("Sonavi 25") << QStringLiteral("Sonavi")
                                   << QStringList {QStringLiteral("dir:_1")} << QString();
}

void TestPrefsFolder::resetBackupName()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, checked);
    QFETCH(QString, folder);
    QFETCH(QStringList, taken);
    QFETCH(QString, suffix);

    TestHome home;
    for (const QString &f : folders)
        QVERIFY(home.makeFolder(maker + f));
    // Lies directly under home in a folder named like release 25. It is part of the snapshot, so
    // renaming or changing it fails the comparison.
    QVERIFY(home.makeFile(QStringLiteral("Sonavi/own.txt"), "not in the maker folder"));

    // Read before the taken names are built, and again after the reset, so the two dates enclose
    // the moment of renaming.
    const QDate first = QDate::currentDate();
    for (const QString &entry : taken) {
        // The part before the colon is the kind and the rest is the suffix: "file:_1" gives file
        // and _1, while "dir:" gives dir and an empty suffix.
        const QString kind = entry.section(QLatin1Char(':'), 0, 0);
        const QString name
            = maker + folder + TestHome::dateSuffix(first) + entry.section(QLatin1Char(':'), 1);
        QVERIFY(kind == QLatin1String("dir") ? home.makeFolder(name) : home.makeFile(name, "f"));
    }

    PrefsFolder prefs;
    ChoicePage choice;
    QVERIFY(prefs.findVersions(choice.options, choice.heading));
    QRadioButton *button = choice.button(checked);
    QVERIFY(button);
    button->setChecked(true);

    const QMap<QString, QByteArray> before = home.snapshot();
    QVERIFY(prefs.resetSelected());
    const QDate last = QDate::currentDate();
    // Names prepared with yesterday's date no longer block anything after midnight, so the
    // expected suffix would be wrong. Rows without taken names can go on, because either date is
    // accepted below.
    if (first != last && !taken.isEmpty())
        QSKIP("The day changed between preparing and renaming.");

    const QMap<QString, QByteArray> after = home.snapshot();
    const QStringList names = backupNames(folder, suffix, first, last);
    // Picks whichever of the two names exists. If neither does, the next check fails and prints
    // both.
    const QString &target = after.contains(names.first()) ? names.first() : names.last();
    QVERIFY2(after.contains(target), qPrintable(names.join(QLatin1Char('|'))));
    QCOMPARE(after, TestHome::renamed(before, maker + folder, target));
}

// A folder name ending in .file tells the test to create a file instead of a folder.
void TestPrefsFolder::renameWithDate_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("expected");

    // The suffix is day, month, year with leading zeros, so 3 January 2022 becomes _03_01_2022.
    QTest::newRow("day and month padded")
        << QStringLiteral("Sonavi") << QDate(2022, 1, 3) << QStringLiteral("Sonavi_03_01_2022");
    QTest::newRow("two-digit day and month") << QStringLiteral("Sonavi 27") << QDate(2021, 10, 15)
                                             << QStringLiteral("Sonavi 27_15_10_2021");
    QTest::newRow("end of year") << QStringLiteral("Sonavi 2014.5") << QDate(1999, 12, 31)
                                 << QStringLiteral("Sonavi 2014.5_31_12_1999");
    QTest::newRow("a file") << QStringLiteral("Sonavi 2012.file") << QDate(2030, 2, 28)
                            << QStringLiteral("Sonavi 2012.file_28_02_2030");
}

// Passes the entry name and a fixed day directly, without a search or a selected option, so the
// result does not depend on today's date.
void TestPrefsFolder::renameWithDate()
{
    QFETCH(QString, folder);
    QFETCH(QDate, day);
    QFETCH(QString, expected);

    TestHome home;
    if (folder.endsWith(QLatin1String(".file")))
        QVERIFY(home.makeFile(maker + folder, "content"));
    else
        QVERIFY(home.makeFolder(maker + folder));
    PrefsFolder prefs;

    const QMap<QString, QByteArray> before = home.snapshot();
    QVERIFY(prefs.renameWithDate(folder, day));
    QCOMPARE(home.snapshot(), TestHome::renamed(before, maker + folder, maker + expected));
}

void TestPrefsFolder::refusedReset_data()
{
    QTest::addColumn<QString>("obstacle");

    QTest::newRow("folder gone after the search") << QStringLiteral("gone");
    QTest::newRow("backup name is a dangling link") << QStringLiteral("link");
    QTest::newRow("nothing checked") << QStringLiteral("unchecked");
}

// The search runs before the obstacle is set up, so a valid option exists and the refusal has to
// come from the reset itself.
void TestPrefsFolder::refusedReset()
{
    QFETCH(QString, obstacle);

    TestHome home;
    QVERIFY(home.makeFolder(maker + QStringLiteral("Sonavi 26")));
    PrefsFolder prefs;
    ChoicePage choice;
    QVERIFY(prefs.findVersions(choice.options, choice.heading));

    if (obstacle == QLatin1String("gone")) {
        QVERIFY(QDir(home.makerPath() + QStringLiteral("/Sonavi 26")).removeRecursively());
    } else if (obstacle == QLatin1String("link")) {
        // Not seen as taken, yet there: the rename must not replace it.
        for (const QDate &day : {QDate::currentDate(), QDate::currentDate().addDays(1)}) {
            // Links are laid for today and tomorrow, so the obstacle still holds if midnight
            // passes before the reset.
            QVERIFY(
                home.makeSymlink(maker + QStringLiteral("Sonavi 26") + TestHome::dateSuffix(day),
                                 home.path() + QStringLiteral("/nowhere")));
        }
    } else {
        QRadioButton *button = choice.buttons().first();
        // Qt ignores unchecking the checked button of an exclusive group, so exclusivity has to go
        // first; otherwise the option would stay selected.
        button->group()->setExclusive(false);
        button->setChecked(false);
    }

    // Taken after the obstacle is in place, so the comparison covers only what the refused reset
    // does.
    const QMap<QString, QByteArray> before = home.snapshot();
    QVERIFY(!prefs.resetSelected());
    QCOMPARE(home.snapshot(), before);
}

// The makerIs column says what stands at the maker path; an empty value means the test creates
// nothing there.
void TestPrefsFolder::makerFolderMissing_data()
{
    QTest::addColumn<QString>("makerIs");

    QTest::newRow("absent") << QString();
    QTest::newRow("absent, parent present") << QStringLiteral("parent");
    QTest::newRow("a file") << QStringLiteral("file");
    QTest::newRow("a dangling link") << QStringLiteral("dangling");
    QTest::newRow("a link to a file") << QStringLiteral("filelink");
}

// Without a maker folder nothing is searched, not even the home folder where the
// user may keep folders of the same names.
void TestPrefsFolder::makerFolderMissing()
{
    QFETCH(QString, makerIs);

    TestHome home;
    QVERIFY(home.makeFolder(QStringLiteral("Sonavi")));
    QVERIFY(home.makeFolder(QStringLiteral("Sonavi 2012")));
    QVERIFY(home.makeFile(QStringLiteral("Sonavi 27"), "mine"));
    // Link target for two rows: dangling leaves it uncreated, filelink puts a file there first.
    // Neither leads to a folder.
    const QString target = home.path() + QStringLiteral("/target");
    if (makerIs == QLatin1String("parent"))
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/AppData/Roaming")));
    else if (makerIs == QLatin1String("file"))
        QVERIFY(home.makeFile(TestHome::makerRelative(), "not a folder"));
    else if (makerIs == QLatin1String("dangling"))
        QVERIFY(home.makeSymlink(TestHome::makerRelative(), target));
    else if (makerIs == QLatin1String("filelink"))
        QVERIFY(home.makeFile(QStringLiteral("target"), "x")
                && home.makeSymlink(TestHome::makerRelative(), target));
    const QMap<QString, QByteArray> before = home.snapshot();

    ModalCloser closer;
    auto prefs = std::make_unique<PrefsFolder>();
    // Kept and compared last: 0 is expected here, against 42 in makerFolderFound, where no error
    // occurs.
    const int queued = runQueuedEvents();
    QVERIFY(closer.seen);
    QCOMPARE(closer.title, QStringLiteral("Fehler"));
    QCOMPARE(closer.text,
             QStringLiteral("Quillnote-Benutzer-Verzeichnis konnte nicht gefunden werden!"));
    QCOMPARE(closer.icon, QMessageBox::Critical);
    QCOMPARE(closer.buttons, QStringList {QStringLiteral("OK")});
    QVERIFY(!closer.hadParent);

    ChoicePage choice;
    // The object must stay usable after the error: each call reports failure, adds no option and
    // leaves the tree as it was.
    QVERIFY(!prefs->findVersions(choice.options, choice.heading));
    QCOMPARE(choice.options->count(), 0);
    QVERIFY(!prefs->resetSelected());
    QVERIFY(!prefs->renameWithDate(QStringLiteral("Sonavi")));
    QCOMPARE(home.snapshot(), before);
    QCOMPARE(queued, 0);
}

void TestPrefsFolder::makerFolderFound_data()
{
    QTest::addColumn<bool>("viaLink");

    QTest::newRow("folder") << false;
    QTest::newRow("link to a folder") << true;
}

// With viaLink the maker path is a symbolic link to a real folder, and the version inside must be
// found through it.
void TestPrefsFolder::makerFolderFound()
{
    QFETCH(bool, viaLink);

    TestHome home;
    if (viaLink) {
        QVERIFY(home.makeFolder(QStringLiteral("real/Sonavi 2014")));
        QVERIFY(home.makeSymlink(TestHome::makerRelative(), home.path() + QStringLiteral("/real")));
    } else {
        QVERIFY(home.makeFolder(maker + QStringLiteral("Sonavi 2014")));
    }

    ModalCloser closer;
    PrefsFolder prefs;
    QCOMPARE(runQueuedEvents(), 42);
    QVERIFY(!closer.seen);
    ChoicePage choice;
    QVERIFY(prefs.findVersions(choice.options, choice.heading));
}

QTEST_MAIN(TestPrefsFolder)
#include "tst_prefsfolder.moc"
