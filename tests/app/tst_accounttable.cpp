// The login's account table in its file: salted hashes in the file, exact
// matching in the fixed window order, entries from our script, unusable
// entries skipped, a missing or broken file, and a full disk.
#include "AccountTableFixture.h"
#include "support/LimitedSave.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

using namespace accounttabletest;

// Lets LoginTarget travel in a QVariant, which the data column and QFETCH of matching() need.
Q_DECLARE_METATYPE(corvane::hmi::LoginTarget)

class tst_AccountTable : public QObject, AccountTableFixture {
    Q_OBJECT

private slots:
    // Deriving the seven hashes is slow by design, so the table is saved once. Tests read
    // tablePath_ and must not write to it; those that need another file use another name or a
    // directory of their own.
    void initTestCase() { saveSampleTable(); }
    void matching_data();
    void matching();
    void fileHoldsNoPassword();
    void scriptEntriesVerify();
    void unusableEntriesAreSkipped();
    void missingFileHasNoAccounts();
    void fullDiskKeepsTheOldTable();
};

void tst_AccountTable::matching_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<LoginTarget>("target");
    QTest::newRow("user") << "alice" << "user-pw" << LoginTarget::UserWindow;
    QTest::newRow("engineering") << "eng" << "eng-pw" << LoginTarget::EngineeringWindow;
    // The user window's entry for "alice" is tried first and fails on the password; the search
    // must go on to her Serial10 entry instead of stopping at the first account that fits.
    QTest::newRow("wrong password, later entry") << "alice" << "serial-pw" << LoginTarget::Serial10;
    QTest::newRow("keystone entry last in order") << "Keys" << "k-pw" << LoginTarget::Keystone;
    // The fixture adds the Serial4 entry before the CanFd1 one, so a search in file order would
    // give Serial4.
    QTest::newRow("earlier window wins") << "twin" << "same" << LoginTarget::CanFd1;
    // This row and the next three differ from a valid login by one letter's case or one trailing
    // blank, so any trimming or case folding would let them in.
    QTest::newRow("account case") << "Alice" << "user-pw" << LoginTarget::None;
    QTest::newRow("account trailing blank") << "alice " << "user-pw" << LoginTarget::None;
    QTest::newRow("password case") << "alice" << "User-pw" << LoginTarget::None;
    QTest::newRow("password trailing blank") << "alice" << "user-pw " << LoginTarget::None;
    QTest::newRow("wrong everywhere") << "alice" << "nope" << LoginTarget::None;
    QTest::newRow("unknown account") << "mallory" << "user-pw" << LoginTarget::None;
    QTest::newRow("empty") << "" << "" << LoginTarget::None;
}

void tst_AccountTable::matching()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(LoginTarget, target);
    AccountTable table;
    QVERIFY(table.load(tablePath_));
    // Seven entries, although "alice" and "twin" appear twice each: loading must not merge entries
    // of one account.
    QCOMPARE(table.entries().size(), 7);
    QCOMPARE(table.match(account, password), target);
    // The same for each row, so it depends on the table and not on whether the login matched.
    QCOMPARE(table.userAccount(), QStringLiteral("alice"));
}

void tst_AccountTable::fileHoldsNoPassword()
{
    QFile f(tablePath_);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Each of these has a hyphen, which standard Base64 never contains, so a hit cannot come by
    // chance from a salt or hash. A short password such as "c2" could turn up there.
    for (const char* pw : {"user-pw", "eng-pw", "serial-pw", "k-pw"})
        QVERIFY2(!text.contains(pw), pw);
    // Every entry has a salt of its own.
    const QJsonArray list = QJsonDocument::fromJson(text).object().value(QStringLiteral("accounts")).toArray();
    // The set drops duplicates, so equal sizes mean that no two salts agree, not even those of the
    // two "twin" entries with their common password.
    QSet<QString> salts;
    for (const QJsonValue& v : list)
        salts.insert(v.toObject().value(QStringLiteral("salt")).toString());
    QCOMPARE(salts.size(), list.size());
    QCOMPARE(list.first().toObject().value(QStringLiteral("kdf")).toString(), QStringLiteral("pbkdf2-sha256"));
}

void tst_AccountTable::scriptEntriesVerify()
{
    // The test runner must set KB_SOURCE_DIR; without it the path begins at /scripts and the check
    // below fails.
    const QString script = qEnvironmentVariable("KB_SOURCE_DIR") + QStringLiteral("/scripts/account-hash.py");
    QVERIFY(QFile::exists(script));
    QProcess p;
    // The non-ASCII password shows that the script and the table turn text into the same bytes
    // before hashing. It is passed as one argument without a shell, so its blanks need no quoting.
    p.start(QStringLiteral("/usr/bin/python3"),
            {script, QStringLiteral("bob"), QStringLiteral("canfd-4"), QStringLiteral("--password"),
             QStringLiteral("密码 with space"), QStringLiteral("--iterations"), QStringLiteral("100000")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    // The script prints a single entry, not a table, so it is wrapped in "accounts" below. Output
    // that is no JSON gives an empty object here and fails the window check.
    const QJsonObject entry = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    QCOMPARE(entry.value(QStringLiteral("window")).toString(), QStringLiteral("canfd-4"));

    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("accounts.json")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("accounts"), QJsonArray{entry}}}).toJson());
    // Closing writes out the buffered text before load() opens the file by name.
    f.close();
    AccountTable table;
    QVERIFY(table.load(f.fileName()));
    QCOMPARE(table.match(QStringLiteral("bob"), QStringLiteral("密码 with space")), LoginTarget::CanFd4);
    QCOMPARE(table.match(QStringLiteral("bob"), QStringLiteral("密码 with spac")), LoginTarget::None);

    // The development table: one account per window, written only once.
    const QString dev = dir.filePath(QStringLiteral("dev/accounts.json"));
    QProcess d;
    d.start(QStringLiteral("/usr/bin/python3"), {script, QStringLiteral("--dev-table"), dev});
    QVERIFY(d.waitForFinished(60000));
    QCOMPARE(d.exitCode(), 0);
    QVERIFY(table.load(dev));
    // The table still held bob's entry; 8 rather than 9 shows that load() replaces the old entries
    // instead of adding to them.
    QCOMPARE(table.entries().size(), 8);
    QCOMPARE(table.match(QStringLiteral("keystone"), QStringLiteral("keystone-dev")), LoginTarget::Keystone);
    QCOMPARE(table.match(QStringLiteral("user"), QStringLiteral("user-dev")), LoginTarget::UserWindow);
    // An unchanged time after the second run shows that the existing table was not written again.
    const QDateTime written = QFileInfo(dev).lastModified();
    d.start(QStringLiteral("/usr/bin/python3"), {script, QStringLiteral("--dev-table"), dev});
    QVERIFY(d.waitForFinished(60000));
    QCOMPARE(QFileInfo(dev).lastModified(), written);
}

void tst_AccountTable::unusableEntriesAreSkipped()
{
    const AccountEntry good = AccountTable::makeEntry(QStringLiteral("ok"), QStringLiteral("pw"), LoginTarget::Serial4, kFastIterations);
    // Returns a fresh valid entry on each call, so each case below is spoilt in its own way and no
    // change carries over to the next.
    const auto base = [&good] {
        return QJsonObject{{QStringLiteral("account"), good.account},
                           {QStringLiteral("window"), QStringLiteral("serial-4")},
                           {QStringLiteral("kdf"), QStringLiteral("pbkdf2-sha256")},
                           {QStringLiteral("iterations"), good.iterations},
                           {QStringLiteral("salt"), QString::fromLatin1(good.salt.toBase64())},
                           {QStringLiteral("hash"), QString::fromLatin1(good.hash.toBase64())}};
    };
    QJsonArray list;
    list.append(base());
    QJsonObject o = base(); o.insert(QStringLiteral("window"), QStringLiteral("nowhere")); list.append(o);
    o = base(); o.remove(QStringLiteral("salt")); list.append(o);
    o = base(); o.insert(QStringLiteral("iterations"), 0); list.append(o);
    o = base(); o.insert(QStringLiteral("hash"), QStringLiteral("c2hvcnQ=")); list.append(o);
    o = base(); o.insert(QStringLiteral("kdf"), QStringLiteral("md5")); list.append(o);
    // A plain password must not stand in for the missing hash.
    o = base(); o.insert(QStringLiteral("password"), QStringLiteral("pw")); o.remove(QStringLiteral("hash")); list.append(o);
    // Too few iterations, an absurd count, a short salt: each hash is right
    // for its own parameters, so only the rule refuses them.
    const auto withParameters = [&base](int iterations, int saltBytes) {
        QJsonObject e = base();
        const QByteArray salt(saltBytes, 's');
        e.insert(QStringLiteral("iterations"), iterations);
        e.insert(QStringLiteral("salt"), QString::fromLatin1(salt.toBase64()));
        // The cap keeps the 2000000000 case from really running that many rounds. load() is given
        // no password and cannot recompute a hash, so these entries have to be refused by their
        // count or salt.
        e.insert(QStringLiteral("hash"),
                 QString::fromLatin1(AccountTable::deriveHash(QStringLiteral("pw"), salt, qMin(iterations, 1000)).toBase64()));
        return e;
    };
    list.append(withParameters(AccountTable::kMinIterations - 1, 16));
    list.append(withParameters(1000, 16));
    list.append(withParameters(AccountTable::kMaxIterations + 1, 16));
    list.append(withParameters(2000000000, 16));
    list.append(withParameters(AccountTable::kMinIterations, 15));
    list.append(withParameters(AccountTable::kMinIterations, 8));

    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("accounts.json")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("accounts"), list}}).toJson());
    f.close();
    AccountTable table;
    QStringList problems;
    // Entries are counted from 1 and the first is the good one, so the refused ones are 2 to 13.
    // The messages must be announced before load(), and an announced one that does not come fails
    // the test.
    for (int entry : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[AccountTable\\] entry %1 \\(\"ok\"\\) of .* refused: ").arg(entry)));
    // Refused entries do not make the load fail: it returns true with one entry of thirteen kept.
    QVERIFY(table.load(f.fileName(), &problems));
    QCOMPARE(table.entries().size(), 1);
    QCOMPARE(problems.size(), 12);
    // problems starts with entry 2, so index 6 is entry 8, the first from withParameters(): the
    // least count less one, 99999. Likewise index 9 is entry 11 and index 11 is entry 13.
    QVERIFY2(problems.at(6).contains(QLatin1String("iteration count 99999")), qPrintable(problems.at(6)));
    QVERIFY2(problems.at(9).contains(QLatin1String("iteration count 2000000000")), qPrintable(problems.at(9)));
    QVERIFY2(problems.at(11).contains(QLatin1String("salt of 8 bytes")), qPrintable(problems.at(11)));
    QCOMPARE(table.match(QStringLiteral("ok"), QStringLiteral("pw")), LoginTarget::Serial4);
}

void tst_AccountTable::missingFileHasNoAccounts()
{
    AccountTable table;
    QVERIFY(!table.load(dir_.filePath(QStringLiteral("absent.json"))));
    // Empty credentials must not match merely because the table is empty.
    QCOMPARE(table.match(QString(), QString()), LoginTarget::None);
    QCOMPARE(table.userAccount(), QString());

    QFile f(dir_.filePath(QStringLiteral("broken.json")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    f.close();
    QVERIFY(!table.load(f.fileName()));
    QVERIFY(table.entries().isEmpty());
}

void tst_AccountTable::fullDiskKeepsTheOldTable()
{
    // A table the disk cannot take whole is not saved, and the old one still
    // lets its accounts in.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("accounts.json"));
    AccountTable small;
    small.addEntry(AccountTable::makeEntry(QStringLiteral("eng"), QStringLiteral("eng-pw"), LoginTarget::EngineeringWindow,
                                           kFastIterations));
    QVERIFY(small.save(path));
    const QByteArray old = kbtest::fileBytes(path);
    // Starts as true, so the check below also fails if the lambda never runs.
    bool saved = true;
    const kbtest::LimitedSave result = kbtest::saveOverTheLimit(path, old, [&] {
        saved = sampleTable().save(path);
        return QString();
    });
    // The limit can stop the save only if the new table needs more room than the old: seven
    // entries against one.
    QVERIFY(result.fresh.size() > old.size());
    QVERIFY(!saved);
    QCOMPARE(result.after, old);
    QCOMPARE(result.strays, QStringList());
    AccountTable reread;
    // Equal bytes are followed by a real load: the one old entry must still be readable, not the
    // seven new ones.
    QVERIFY(reread.load(path));
    QCOMPARE(reread.entries().size(), 1);
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_AccountTable)
#include "tst_accounttable.moc"
