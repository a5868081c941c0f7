// The login's refusals: every refusal costs the iterations of the costliest
// account, whatever the name.
#include "AccountTableFixture.h"

#include <string_view>
#include <utility>

using namespace accounttabletest;

class tst_AccountTableRefusals : public QObject, AccountTableFixture {
    Q_OBJECT

private slots:
    void initTestCase() { saveSampleTable(); }
    void everyRefusalCostsTheCostliestAccount_data();
    void everyRefusalCostsTheCostliestAccount();
};

void tst_AccountTableRefusals::everyRefusalCostsTheCostliestAccount_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<qint64>("iterations");
    const qint64 costliest = 2 * qint64(kFastIterations); // "alice" and "twin": two entries each
    QTest::newRow("one entry") << "eng" << "wrong" << costliest;
    QTest::newRow("two entries") << "alice" << "wrong" << costliest;
    QTest::newRow("two entries of one password") << "twin" << "wrong" << costliest;
    QTest::newRow("unknown") << "mallory" << "wrong" << costliest;
    QTest::newRow("empty") << "" << "" << costliest;
}

// A refusal does the same work whatever the account: one that is not there,
// one with one entry and one with two all cost the iterations of the
// costliest account, so the time of a refusal tells nothing of the table.
void tst_AccountTableRefusals::everyRefusalCostsTheCostliestAccount()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(qint64, iterations);
    AccountTable table;
    QVERIFY(table.load(tablePath_));
    const qint64 before = AccountTable::derivedIterations();
    QCOMPARE(table.match(account, password), LoginTarget::None);
    QCOMPARE(AccountTable::derivedIterations() - before, iterations);

    // Accounts of other iteration counts than the first entry's: the
    // costliest is "admin" with 2 000 000 (it took 253 ms, an unknown name
    // 12 ms, when a refusal made up a count of derivations at the first
    // entry's count).
    AccountTable mixed;
    for (const auto& [name, count] : {std::pair{"user", 100000}, std::pair{"admin", 2000000}, std::pair{"eng", 300000}}) {
        AccountEntry e;
        e.account = QString::fromLatin1(name);
        e.target = name == std::string_view("user") ? LoginTarget::UserWindow : LoginTarget::EngineeringWindow;
        e.iterations = count;
        e.salt = QByteArray(AccountTable::kSaltBytes, 's');
        e.hash = QByteArray(AccountTable::kHashBytes, 'h');
        mixed.addEntry(e);
    }
    const qint64 start = AccountTable::derivedIterations();
    QCOMPARE(mixed.match(account.isEmpty() ? account : QStringLiteral("nobody"), password), LoginTarget::None);
    QCOMPARE(AccountTable::derivedIterations() - start, qint64(2000000));

    AccountTable empty;
    QCOMPARE(empty.match(QStringLiteral("anyone"), QStringLiteral("pw")), LoginTarget::None);
}

QTEST_GUILESS_MAIN(tst_AccountTableRefusals)
#include "tst_accounttablerefusals.moc"
