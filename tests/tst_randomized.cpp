#include <QTest>
class TestRandomized : public QObject
{
    Q_OBJECT
};
QTEST_MAIN(TestRandomized)
#include "tst_randomized.moc"
