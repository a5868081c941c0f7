// The key derivation of the login's accounts: each way gives the published
// keys and Qt's, and keys are compared in constant time.
#include "app/AccountTable.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QTest>

#include <utility>

using namespace corvane::hmi;

class tst_AccountTableDerivation : public QObject {
    Q_OBJECT

private slots:
    void constantTimeEquals();
    void derivedKeys_data();
    void derivedKeys();
};

void tst_AccountTableDerivation::constantTimeEquals()
{
    QVERIFY(AccountTable::constantTimeEquals("abc", "abc"));
    QVERIFY(!AccountTable::constantTimeEquals("abc", "abd"));
    QVERIFY(!AccountTable::constantTimeEquals("abc", "ab"));
    QVERIFY(AccountTable::constantTimeEquals(QByteArray(), QByteArray()));
}

// Each way of the derivation gives the published PBKDF2-HMAC-SHA256 keys
// (RFC 7914, section 11, and the widely published "password"/"salt" set; the
// first 32 bytes where a longer key is published), and the keys Qt's own
// derivation gives, with which every stored table was written.
void tst_AccountTableDerivation::derivedKeys_data()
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

void tst_AccountTableDerivation::derivedKeys()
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

QTEST_GUILESS_MAIN(tst_AccountTableDerivation)
#include "tst_accounttablederivation.moc"
