// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

#include "dialog.h"
#include "testhome.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSet>
#include <QStackedWidget>
#include <QTest>

namespace {

// Builds random maker folders and drives the real Dialog through a search and a reset, checking
// the outcome against a simple model. Each Row pairs an entry name on disk with the label it is
// offered under. In every round fill creates the entries, a snapshot yields the expected labels,
// one random option is clicked, and the tree afterwards must equal the snapshot with that entry
// renamed. One random generator feeds all rounds, so a failing round is repeated by running again
// from the start with the same seed.
struct Row
{
    QString folder;
    QString label;
};

// The order matters: it is the order in which the dialog must offer the options, newest first.
const QList<Row> rows = {
    {"Sonavi 27", "Sonavi v27"},
    {"Sonavi 26", "Sonavi v26"},
    {"Sonavi", "Sonavi 25"},
    {"Sonavi 2014.5", "Sonavi 2014.5"},
    {"Sonavi 2014", "Sonavi 2014"},
    {"Sonavi 2012", "Sonavi 2012"},
    {"Sonavi LeafScript 2014", "Sonavi LeafScript 2014"},
};

// Names that look like versions but are none of them (on a case-sensitive
// file system).
const QStringList decoys = {
    "Sonavi 28", "sonavi",       "Sonavi v27", "SONAVI 27",         "sonavi 2012",
    "Sonavi 25", "Sonavi 2014.", "Sonavi_",    "Sonavi LeafScript", " Sonavi 26",
};

const int rounds = 1000;

} // namespace

// Random maker folders: after the search and a reset of a random option, the
// tree under home is the tree before with exactly that one entry renamed.
class TestRandomized : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resetRenamesExactlyOne();

private:
    bool fill(TestHome &home, const QDate &day);
    QByteArray bytes();

    QRandomGenerator random;
    // Used unless the environment supplies a number, so ordinary runs draw from the same sequence.
    quint32 seed = 20261216;
};

void TestRandomized::initTestCase()
{
    bool ok = false;
    // An unset or non-numeric variable leaves ok false, and the default seed stays.
    const quint32 fromEnv = qEnvironmentVariable("SONAVI_TEST_SEED").toUInt(&ok);
    if (ok)
        seed = fromEnv;
    random.seed(seed);
    qInfo("seed %u (set SONAVI_TEST_SEED to repeat another)", seed);
}

// Length is 0 to 63, so empty files occur too. The uninitialised buffer is fine because the loop
// writes each byte.
QByteArray TestRandomized::bytes()
{
    QByteArray data(int(random.bounded(64)), Qt::Uninitialized);
    for (char &c : data)
        c = char(random.bounded(256));
    return data;
}

// Returns false once a creation fails; the remaining entries are then skipped through the
// short-circuit, and the caller fails the round.
bool TestRandomized::fill(TestHome &home, const QDate &day)
{
    const QString maker = TestHome::makerRelative() + QLatin1Char('/');
    // One entry in four is a file. The rest are folders with a nested file, so a rename must carry
    // its contents along.
    auto entry = [&](const QString &path) {
        if (random.bounded(4) == 0)
            return home.makeFile(path, bytes());
        return home.makeFolder(path)
            && home.makeFile(path + QStringLiteral("/sub/data.bin"), bytes());
    };

    bool ok = QDir().mkpath(home.makerPath());
    for (const Row &row : rows) {
        if (random.bounded(100) < 40)
            ok = ok && entry(maker + row.folder);
        // Backups of earlier resets: some taken names, maybe with gaps.
        if (random.bounded(100) < 30) {
            // Up to three tries with numbers from 0 to count. Drawing 0, 2, 2 for a count of 3
            // creates the plain dated name and _2, leaving a gap at _1; the repeated 2 is skipped
            // by the existence check.
            const int count = int(random.bounded(4));
            for (int i = 0; i < count; ++i) {
                const int n = int(random.bounded(count + 1));
                const QString suffix = n == 0 ? QString() : QStringLiteral("_%1").arg(n);
                if (!QFileInfo::exists(home.makerPath() + QLatin1Char('/') + row.folder
                                       + TestHome::dateSuffix(day) + suffix))
                    ok = ok && entry(maker + row.folder + TestHome::dateSuffix(day) + suffix);
            }
        }
        // Yesterday's backup must not influence the name chosen today.
        if (random.bounded(100) < 10)
            ok = ok && entry(maker + row.folder + TestHome::dateSuffix(day.addDays(-1)));
    }
    for (const QString &decoy : decoys) {
        if (random.bounded(100) < 15)
            ok = ok && entry(maker + decoy);
    }
    // Outside the maker folder: never to be touched.
    if (random.bounded(2))
        ok = ok && entry(QStringLiteral("Sonavi 27"));
    if (random.bounded(2))
        ok = ok && entry(QStringLiteral("AppData/Roaming/Other/Sonavi"));
    return ok;
}

void TestRandomized::resetRenamesExactlyOne()
{
    const QString maker = TestHome::makerRelative() + QLatin1Char('/');
    for (int round = 0; round < rounds; ++round) {
        const QByteArray where = QByteArray("seed ") + QByteArray::number(seed) + " round "
            + QByteArray::number(round);
        TestHome home;
        // Read before filling, so the prepared backups and the expected target carry the same
        // date.
        const QDate day = QDate::currentDate();
        QVERIFY2(fill(home, day), where);
        const QMap<QString, QByteArray> before = home.snapshot();

        QStringList expected;
        for (const Row &row : rows) {
            if (before.contains(maker + row.folder))
                expected.append(row.label);
        }

        Dialog dialog;
        const QList<QRadioButton *> buttons = dialog.findChildren<QRadioButton *>();
        QStringList offered;
        for (const QRadioButton *button : buttons)
            offered.append(button->text());
        // Compares order as well as content, so a decoy, a missing label or a swapped pair fails.
        QVERIFY2(offered == expected, where);
        auto *stack = dialog.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
        // With nothing to offer the dialog must show page 3 and leave the tree alone; the rest of
        // the round needs a button.
        if (expected.isEmpty()) {
            QVERIFY2(stack->currentIndex() == 3, where);
            QVERIFY2(home.snapshot() == before, where);
            continue;
        }
        QVERIFY2(buttons.first()->isChecked(), where);

        const int pick = int(random.bounded(buttons.size()));
        buttons.at(pick)->click();
        // Maps the picked label back to its entry name. The search cannot run off the end, since
        // the offered labels were just matched against ones taken from rows.
        const QString folder = rows.at(int(std::find_if(rows.cbegin(), rows.cend(),
                                                        [&](const Row &row) {
                                                            return row.label == offered.at(pick);
                                                        })
                                           - rows.cbegin()))
                                   .folder;
        dialog.findChild<QPushButton *>(QStringLiteral("pushButton_2"))->click();
        // Skipping ends the whole test function, including the rounds still to come.
        if (QDate::currentDate() != day)
            QSKIP("The day changed during the round.");
        QVERIFY2(stack->currentIndex() == 2, where);

        // Works out the target from the earlier snapshot alone: with the plain dated name and _1
        // present, the loop stops at _2.
        QString target = maker + folder + TestHome::dateSuffix(day);
        for (int i = 1; before.contains(target); ++i)
            target = maker + folder + TestHome::dateSuffix(day) + QStringLiteral("_%1").arg(i);

        const QString from = maker + folder;
        const QMap<QString, QByteArray> model = TestHome::renamed(before, from, target);
        QVERIFY2(home.snapshot() == model, where + " renamed " + from.toUtf8());
    }
}

QTEST_MAIN(TestRandomized)
#include "tst_randomized.moc"
