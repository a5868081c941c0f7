// The time of the login's refusals as the user waits for it: an unknown name
// takes as long to refuse as the costliest account's wrong password.
#include "AccountTableFixture.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

using namespace accounttabletest;

class tst_AccountTableRefusalTime : public QObject {
    Q_OBJECT

private slots:
    void refusalTimeOfAnUnknownName();
};

// As the user waits for it: refusing an unknown name takes as long as
// refusing the costliest account's wrong password, whose iteration count is
// not the first entry's. Each is timed at its best of five, alternated.
void tst_AccountTableRefusalTime::refusalTimeOfAnUnknownName()
{
    AccountTable table;
    table.addEntry(AccountTable::makeEntry(QStringLiteral("user"), QStringLiteral("u"), LoginTarget::UserWindow,
                                           kFastIterations));
    table.addEntry(AccountTable::makeEntry(QStringLiteral("admin"), QStringLiteral("a"), LoginTarget::EngineeringWindow,
                                           10 * kFastIterations));
    qint64 known = std::numeric_limits<qint64>::max();
    qint64 unknown = std::numeric_limits<qint64>::max();
    QElapsedTimer clock;
    for (int round = 0; round < 5; ++round) {
        clock.start();
        QCOMPARE(table.match(QStringLiteral("admin"), QStringLiteral("wrong")), LoginTarget::None);
        known = std::min(known, clock.nsecsElapsed());
        clock.start();
        QCOMPARE(table.match(QStringLiteral("nobody"), QStringLiteral("wrong")), LoginTarget::None);
        unknown = std::min(unknown, clock.nsecsElapsed());
    }
    // The same work on either side: the bound leaves room for a machine loaded
    // far past its processors; the first entry's count alone would be a tenth.
    const double ratio = double(unknown) / double(known);
    QVERIFY2(ratio > 0.35 && ratio < 3.0, qPrintable(QStringLiteral("unknown %1 ms, admin %2 ms")
                                                         .arg(unknown / 1e6)
                                                         .arg(known / 1e6)));
}

QTEST_GUILESS_MAIN(tst_AccountTableRefusalTime)
#include "tst_accounttablerefusaltime.moc"
