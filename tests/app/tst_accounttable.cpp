// The login's account table: salted hashes in the file, exact matching in the
// fixed window order, entries from our script, and unusable entries skipped.
#include "app/AccountTable.h"
#include "support/LimitedSave.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

using namespace corvane::hmi;

Q_DECLARE_METATYPE(corvane::hmi::LoginTarget)

namespace {

// The least count the table accepts.
constexpr int kFastIterations = AccountTable::kMinIterations;

AccountTable sampleTable()
{
    AccountTable t;
    t.addEntry(AccountTable::makeEntry(QStringLiteral("Keys"), QStringLiteral("k-pw"), LoginTarget::Keystone, kFastIterations));
    t.addEntry(AccountTable::makeEntry(QStringLiteral("alice"), QStringLiteral("user-pw"), LoginTarget::UserWindow, kFastIterations));
    t.addEntry(AccountTable::makeEntry(QStringLiteral("eng"), QStringLiteral("eng-pw"), LoginTarget::EngineeringWindow, kFastIterations));
    // Same account as the user entry, other password, later window.
    t.addEntry(AccountTable::makeEntry(QStringLiteral("alice"), QStringLiteral("serial-pw"), LoginTarget::Serial10, kFastIterations));
    t.addEntry(AccountTable::makeEntry(QStringLiteral("can"), QStringLiteral("c2"), LoginTarget::CanFd2, kFastIterations));
    // Same account and password for two windows: the earlier window wins.
    t.addEntry(AccountTable::makeEntry(QStringLiteral("twin"), QStringLiteral("same"), LoginTarget::Serial4, kFastIterations));
    t.addEntry(AccountTable::makeEntry(QStringLiteral("twin"), QStringLiteral("same"), LoginTarget::CanFd1, kFastIterations));
    return t;
}

} // namespace

class tst_AccountTable : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void matching_data();
    void matching();
    void fileHoldsNoPassword();
    void scriptEntriesVerify();
    void unusableEntriesAreSkipped();
    void missingFileHasNoAccounts();
    void constantTimeEquals();
    void derivedKeys_data();
    void derivedKeys();
    void everyRefusalCostsTheCostliestAccount_data();
    void everyRefusalCostsTheCostliestAccount();
    void refusalTimeOfAnUnknownName();
    void fullDiskKeepsTheOldTable();

private:
    QTemporaryDir dir_;
    QString tablePath_;
};

void tst_AccountTable::initTestCase()
{
    QVERIFY(dir_.isValid());
    tablePath_ = dir_.filePath(QStringLiteral("accounts.json"));
    QVERIFY(sampleTable().save(tablePath_));
}

void tst_AccountTable::matching_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<LoginTarget>("target");
    QTest::newRow("user") << "alice" << "user-pw" << LoginTarget::UserWindow;
    QTest::newRow("engineering") << "eng" << "eng-pw" << LoginTarget::EngineeringWindow;
    QTest::newRow("wrong password, later entry") << "alice" << "serial-pw" << LoginTarget::Serial10;
    QTest::newRow("keystone entry last in order") << "Keys" << "k-pw" << LoginTarget::Keystone;
    QTest::newRow("earlier window wins") << "twin" << "same" << LoginTarget::CanFd1;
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
    QCOMPARE(table.entries().size(), 7);
    QCOMPARE(table.match(account, password), target);
    QCOMPARE(table.userAccount(), QStringLiteral("alice"));
}

void tst_AccountTable::fileHoldsNoPassword()
{
    QFile f(tablePath_);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    for (const char* pw : {"user-pw", "eng-pw", "serial-pw", "k-pw"})
        QVERIFY2(!text.contains(pw), pw);
    // Every entry has a salt of its own.
    const QJsonArray list = QJsonDocument::fromJson(text).object().value(QStringLiteral("accounts")).toArray();
    QSet<QString> salts;
    for (const QJsonValue& v : list)
        salts.insert(v.toObject().value(QStringLiteral("salt")).toString());
    QCOMPARE(salts.size(), list.size());
    QCOMPARE(list.first().toObject().value(QStringLiteral("kdf")).toString(), QStringLiteral("pbkdf2-sha256"));
}

void tst_AccountTable::scriptEntriesVerify()
{
    const QString script = qEnvironmentVariable("KB_SOURCE_DIR") + QStringLiteral("/scripts/account-hash.py");
    QVERIFY(QFile::exists(script));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {script, QStringLiteral("bob"), QStringLiteral("canfd-4"), QStringLiteral("--password"),
             QStringLiteral("密码 with space"), QStringLiteral("--iterations"), QStringLiteral("100000")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QJsonObject entry = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    QCOMPARE(entry.value(QStringLiteral("window")).toString(), QStringLiteral("canfd-4"));

    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("accounts.json")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("accounts"), QJsonArray{entry}}}).toJson());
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
    QCOMPARE(table.entries().size(), 8);
    QCOMPARE(table.match(QStringLiteral("keystone"), QStringLiteral("keystone-dev")), LoginTarget::Keystone);
    QCOMPARE(table.match(QStringLiteral("user"), QStringLiteral("user-dev")), LoginTarget::UserWindow);
    const QDateTime written = QFileInfo(dev).lastModified();
    d.start(QStringLiteral("/usr/bin/python3"), {script, QStringLiteral("--dev-table"), dev});
    QVERIFY(d.waitForFinished(60000));
    QCOMPARE(QFileInfo(dev).lastModified(), written);
}

void tst_AccountTable::unusableEntriesAreSkipped()
{
    const AccountEntry good = AccountTable::makeEntry(QStringLiteral("ok"), QStringLiteral("pw"), LoginTarget::Serial4, kFastIterations);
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
    o = base(); o.insert(QStringLiteral("password"), QStringLiteral("pw")); o.remove(QStringLiteral("hash")); list.append(o);
    // Too few iterations, an absurd count, a short salt: each hash is right
    // for its own parameters, so only the rule refuses them.
    const auto withParameters = [&base](int iterations, int saltBytes) {
        QJsonObject e = base();
        const QByteArray salt(saltBytes, 's');
        e.insert(QStringLiteral("iterations"), iterations);
        e.insert(QStringLiteral("salt"), QString::fromLatin1(salt.toBase64()));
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
    for (int entry : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[AccountTable\\] entry %1 \\(\"ok\"\\) of .* refused: ").arg(entry)));
    QVERIFY(table.load(f.fileName(), &problems));
    QCOMPARE(table.entries().size(), 1);
    QCOMPARE(problems.size(), 12);
    QVERIFY2(problems.at(6).contains(QLatin1String("iteration count 99999")), qPrintable(problems.at(6)));
    QVERIFY2(problems.at(9).contains(QLatin1String("iteration count 2000000000")), qPrintable(problems.at(9)));
    QVERIFY2(problems.at(11).contains(QLatin1String("salt of 8 bytes")), qPrintable(problems.at(11)));
    QCOMPARE(table.match(QStringLiteral("ok"), QStringLiteral("pw")), LoginTarget::Serial4);
}

void tst_AccountTable::missingFileHasNoAccounts()
{
    AccountTable table;
    QVERIFY(!table.load(dir_.filePath(QStringLiteral("absent.json"))));
    QCOMPARE(table.match(QString(), QString()), LoginTarget::None);
    QCOMPARE(table.userAccount(), QString());

    QFile f(dir_.filePath(QStringLiteral("broken.json")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    f.close();
    QVERIFY(!table.load(f.fileName()));
    QVERIFY(table.entries().isEmpty());
}

void tst_AccountTable::constantTimeEquals()
{
    QVERIFY(AccountTable::constantTimeEquals("abc", "abc"));
    QVERIFY(!AccountTable::constantTimeEquals("abc", "abd"));
    QVERIFY(!AccountTable::constantTimeEquals("abc", "ab"));
    QVERIFY(AccountTable::constantTimeEquals(QByteArray(), QByteArray()));
}

void tst_AccountTable::everyRefusalCostsTheCostliestAccount_data()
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
void tst_AccountTable::everyRefusalCostsTheCostliestAccount()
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

// As the user waits for it: refusing an unknown name takes as long as
// refusing the costliest account's wrong password, whose iteration count is
// not the first entry's. Each is timed at its best of five, alternated.
void tst_AccountTable::refusalTimeOfAnUnknownName()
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
    bool saved = true;
    const kbtest::LimitedSave result = kbtest::saveOverTheLimit(path, old, [&] {
        saved = sampleTable().save(path);
        return QString();
    });
    QVERIFY(result.fresh.size() > old.size());
    QVERIFY(!saved);
    QCOMPARE(result.after, old);
    QCOMPARE(result.strays, QStringList());
    AccountTable reread;
    QVERIFY(reread.load(path));
    QCOMPARE(reread.entries().size(), 1);
}

// Each way of the derivation gives the published PBKDF2-HMAC-SHA256 keys
// (RFC 7914, section 11, and the widely published "password"/"salt" set; the
// first 32 bytes where a longer key is published), and the keys Qt's own
// derivation gives, with which every stored table was written.
void tst_AccountTable::derivedKeys_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("expected"); // hex, as many bytes as published; empty: as Qt's derivation

    struct Vector {
        const char* name;
        QString password;
        QByteArray salt;
        int iterations;
        QByteArray expected;
    };
    const Vector vectors[] = {
        {"RFC 7914, 1 iteration", QStringLiteral("passwd"), "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
        {"RFC 7914, 80000 iterations", QStringLiteral("Password"), "NaCl", 80000,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"},
        {"password/salt, 1 iteration", QStringLiteral("password"), "salt", 1,
         "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {"password/salt, 2 iterations", QStringLiteral("password"), "salt", 2,
         "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {"password/salt, 4096 iterations", QStringLiteral("password"), "salt", 4096,
         "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
        {"long password and salt, 4096 iterations", QStringLiteral("passwordPASSWORDpassword"),
         "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1"},
        {"NUL in password and salt, 4096 iterations", QString::fromLatin1("pass\0word", 9), QByteArray("sa\0lt", 5), 4096,
         "89b69d0516f829893c696226650a8687"},
        {"an account's", QStringLiteral("bench"), "0123456789abcdef", AccountTable::kMinIterations, {}},
        {"empty password", QString(), QByteArray(16, 's'), 1000, {}},
        {"non-ASCII password", QStringLiteral("p\u00e4ss \u5bc6\u7801"), QByteArray(16, 's'), 1000, {}},
        {"password longer than a block", QString(100, QLatin1Char('x')), QByteArray(16, 's'), 3, {}},
        {"password of exactly a block", QString(64, QLatin1Char('x')), QByteArray(16, 's'), 3, {}},
        {"salt of binary bytes", QStringLiteral("pw"), QByteArray("\0\xff\x01\x80salt\0", 9), 2, {}},
        {"empty salt", QStringLiteral("pw"), QByteArray(), 2, {}},
    };
    for (const auto& [way, wayName] : {std::pair{KeyDerivation::Library, "library"}, std::pair{KeyDerivation::Qt, "Qt"}})
        for (const Vector& v : vectors)
            QTest::addRow("%s: %s", wayName, v.name) << int(way) << v.password << v.salt << v.iterations << v.expected;
}

void tst_AccountTable::derivedKeys()
{
    QFETCH(int, way);
    QFETCH(QString, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, expected);
    // The library is there wherever the tool is built: its way is never left untried.
    QVERIFY(AccountTable::hasCryptographyLibrary());
    const QByteArray key = AccountTable::deriveHashBy(KeyDerivation(way), password, salt, iterations);
    QCOMPARE(key.size(), AccountTable::kHashBytes);
    if (!expected.isEmpty()) {
        QCOMPARE(key.left(expected.size() / 2).toHex(), expected);
    } else {
        const QByteArray qtKey = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                                    salt, iterations, AccountTable::kHashBytes);
        QCOMPARE(key.toHex(), qtKey.toHex());
    }
    // The way a login takes gives the same key.
    QCOMPARE(AccountTable::deriveHash(password, salt, iterations).toHex(), key.toHex());
}

QTEST_GUILESS_MAIN(tst_AccountTable)
#include "tst_accounttable.moc"
