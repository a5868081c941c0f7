/*
 * Keeps the login accounts in memory, reads them from and writes them to a JSON file, and turns an
 * account and password into the window to open. load() admits only entries that pass its checks,
 * and match() derives a key from the password with each candidate entry's salt and iteration
 * count, then compares it with the stored hash. Derivations go through deriveHash(), which tries
 * the system library first and Qt second. The entries belong to each table, while the derivation
 * counters, the loaded library and the dummy salt are shared by the whole process.
 */
#include "AccountTable.h"

#include "AppPaths.h"
#include "ReadFile.h"
#include "SaveFile.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <QDebug>

#include <openssl/evp.h>

#include <dlfcn.h>
#include <string.h>

#include <algorithm>
#include <atomic>

namespace corvane::hmi {

namespace {

// Both the only value load() accepts and the one it assumes when an entry has no "kdf" string, so
// older or shorter entries without that field still load.
const QString kKdf = QStringLiteral("pbkdf2-sha256");

// Ties a window to the word that stands for it in the file; both directions of the lookup walk the
// same rows, so they cannot disagree.
struct TargetName {
    LoginTarget target;
    const char* key;
};

// These words are stored in account files: changing one makes load() refuse existing entries as
// "unknown window". A new LoginTarget needs a row here, or save() writes it with an empty window
// that load() then refuses.
constexpr TargetName kTargetNames[] = {
    {LoginTarget::UserWindow, "user"},
    {LoginTarget::EngineeringWindow, "engineering"},
    {LoginTarget::Serial10, "serial-10"},
    {LoginTarget::CanFd1, "canfd-1"},
    {LoginTarget::CanFd2, "canfd-2"},
    {LoginTarget::CanFd4, "canfd-4"},
    {LoginTarget::Serial4, "serial-4"},
    {LoginTarget::Keystone, "keystone"},
};

// Atomic because derivations may run on several threads. The two are raised one after the other,
// so a reader in between can see the count without its iterations.
std::atomic<qint64> g_derivations{0};
std::atomic<qint64> g_derivedIterations{0};

// The salt of the stand-in derivation for an unknown account: random, made
// once per process, never stored.
const QByteArray& dummySalt()
{
    // A function-local static is initialised once even when several threads arrive together. One
    // salt is enough, since the keys made with it are thrown away.
    static const QByteArray salt = [] {
        QByteArray bytes(AccountTable::kSaltBytes, Qt::Uninitialized);
        QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
        return bytes;
    }();
    return salt;
}

} // namespace

QString AccountTable::defaultFilePath()
{
    return appDataDir() + QStringLiteral("/accounts.json");
}

QString AccountTable::targetKey(LoginTarget target)
{
    for (const TargetName& t : kTargetNames) {
        if (t.target == target)
            return QString::fromLatin1(t.key);
    }
    // Reached for LoginTarget::None, which has no row in the table.
    return QString();
}

LoginTarget AccountTable::targetFromKey(const QString& key)
{
    // The comparison is exact, case included: "user" gives UserWindow, "User" gives None.
    for (const TargetName& t : kTargetNames) {
        if (key == QLatin1String(t.key))
            return t.target;
    }
    return LoginTarget::None;
}

bool AccountTable::load(const QString& path, QStringList* problems)
{
    // Cleared before the file is read, so a load that fails leaves an empty table rather than the
    // previous accounts.
    entries_.clear();
    const auto problem = [problems](const QString& text) {
        if (problems)
            problems->append(text);
    };
    const ReadResult read = readRegularFile(path, kMaxDocumentFileBytes);
    if (!read) {
        problem(QStringLiteral("cannot open %1").arg(path));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(read.data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()
        || !doc.object().value(QStringLiteral("accounts")).isArray()) {
        problem(QStringLiteral("%1 is not an account table").arg(path));
        return false;
    }
    const QJsonArray list = doc.object().value(QStringLiteral("accounts")).toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // A list element that is not an object becomes an empty object here, and is then refused
        // below for having no account.
        const QJsonObject o = list.at(i).toObject();
        AccountEntry e;
        e.account = o.value(QStringLiteral("account")).toString();
        e.target = targetFromKey(o.value(QStringLiteral("window")).toString());
        // toInt() gives 0 for a missing value, a fraction or a number too large for int, and 0
        // falls below kMinIterations. The refusal text therefore prints the raw JSON value instead
        // of this result.
        e.iterations = o.value(QStringLiteral("iterations")).toInt();
        e.salt = QByteArray::fromBase64(o.value(QStringLiteral("salt")).toString().toLatin1());
        e.hash = QByteArray::fromBase64(o.value(QStringLiteral("hash")).toString().toLatin1());
        const QString kdf = o.value(QStringLiteral("kdf")).toString(kKdf);
        QString why;
        // The checks form one chain, so only the first reason is reported. A salt may be longer
        // than kSaltBytes, but the hash must be exactly kHashBytes, the length every derivation
        // here produces.
        if (e.account.isEmpty())
            why = QStringLiteral("no account");
        else if (e.target == LoginTarget::None)
            why = QStringLiteral("unknown window");
        else if (kdf != kKdf)
            why = QStringLiteral("unknown kdf");
        else if (e.iterations < kMinIterations || e.iterations > kMaxIterations)
            why = QStringLiteral("iteration count %1 outside %2..%3")
                      .arg(o.value(QStringLiteral("iterations")).toVariant().toString())
                      .arg(kMinIterations)
                      .arg(kMaxIterations);
        else if (e.salt.size() < kSaltBytes)
            why = QStringLiteral("salt of %1 bytes, fewer than %2").arg(e.salt.size()).arg(kSaltBytes);
        else if (e.hash.size() != kHashBytes)
            why = QStringLiteral("hash is not %1 bytes").arg(kHashBytes);
        if (!why.isEmpty()) {
            // The account name only; nothing of the hash or salt.
            qWarning().noquote() << QStringLiteral("[AccountTable] entry %1 (\"%2\") of %3 refused: %4")
                                        .arg(i + 1)
                                        .arg(e.account, path, why);
            problem(QStringLiteral("entry %1 skipped: %2").arg(i + 1).arg(why));
            continue;
        }
        // File order is kept; match() relies on it between entries for the same window, and
        // userAccount() takes the first fitting one.
        entries_.append(e);
    }
    // True means the file was a table, even if every entry in it was skipped; callers learn of
    // skipped entries through problems.
    return true;
}

bool AccountTable::save(const QString& path) const
{
    QJsonArray list;
    for (const AccountEntry& e : entries_) {
        QJsonObject o;
        o.insert(QStringLiteral("account"), e.account);
        o.insert(QStringLiteral("window"), targetKey(e.target));
        o.insert(QStringLiteral("kdf"), kKdf);
        o.insert(QStringLiteral("iterations"), e.iterations);
        o.insert(QStringLiteral("salt"), QString::fromLatin1(e.salt.toBase64()));
        o.insert(QStringLiteral("hash"), QString::fromLatin1(e.hash.toBase64()));
        list.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("accounts"), list);
    const SaveResult saved = saveFileAtomically(path, QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!saved)
        qWarning().noquote() << "[AccountTable]" << saved.error;
    return saved.ok;
}

qint64 AccountTable::derivationCount()
{
    return g_derivations.load();
}

qint64 AccountTable::derivedIterations()
{
    return g_derivedIterations.load();
}

namespace {

// The derivation runs on the system's cryptography library, loaded by its
// run-time name at the first derivation, so that starting the tool does not
// load it; Qt's own derivation of the same key is the way where the library
// is not there.
struct CryptoLibrary {
    // decltype takes only the types from the OpenSSL header; the functions are reached through
    // these pointers, so the code makes no direct call that would need the library at link time.
    decltype(&PKCS5_PBKDF2_HMAC) pbkdf2Hmac = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
};

// The attempt is made once and its result kept, so a library that failed to load is not tried
// again in this process. Null is returned also when only one of the two functions was found, so
// callers need no further check.
const CryptoLibrary* cryptoLibrary()
{
    static const CryptoLibrary library = [] {
        CryptoLibrary loaded;
        void* handle = dlopen(KB_LIBCRYPTO_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return loaded;
        // The library stays loaded for the life of the process.
        loaded.pbkdf2Hmac = reinterpret_cast<decltype(loaded.pbkdf2Hmac)>(dlsym(handle, "PKCS5_PBKDF2_HMAC"));
        loaded.sha256 = reinterpret_cast<decltype(loaded.sha256)>(dlsym(handle, "EVP_sha256"));
        return loaded;
    }();
    return library.pbkdf2Hmac && library.sha256 ? &library : nullptr;
}

// The password's bytes, cleared when they go.
struct Secret {
    // toUtf8() makes a fresh buffer with this object as its only holder, which is what lets
    // clear() overwrite it in the destructor. Copying is deleted because a second holder would
    // share the buffer and make clear() skip the overwrite.
    explicit Secret(const QString& password)
        : bytes(password.toUtf8())
    {
    }
    ~Secret() { AccountTable::clear(bytes); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    QByteArray bytes;
};

} // namespace

bool AccountTable::hasCryptographyLibrary()
{
    // The first call may itself load the library.
    return cryptoLibrary() != nullptr;
}

void AccountTable::clear(QByteArray& bytes)
{
    // Written over in place, in a way the compiler keeps, when this is its
    // only holder: a shared buffer is still another's, and writing through
    // it would only make one more copy of the secret first.
    if (!bytes.isEmpty() && bytes.isDetached())
        ::explicit_bzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

QByteArray AccountTable::deriveHashBy(KeyDerivation way, const QString& password, const QByteArray& salt,
                                      int iterations)
{
    if (iterations <= 0)
        return {};
    // Declared before the branches so that each return below, the failing ones included, wipes the
    // password's bytes.
    const Secret secret(password);
    if (way == KeyDerivation::Qt) {
        ++g_derivations;
        g_derivedIterations += iterations;
        return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret.bytes, salt, iterations,
                                                  kHashBytes);
    }
    const CryptoLibrary* crypto = cryptoLibrary();
    if (!crypto)
        return {};
    QByteArray key(kHashBytes, Qt::Uninitialized);
    // OpenSSL returns 1 on success. The output length passed is key.size(), 32 bytes, the same
    // length the Qt branch asks for, so hashes from either way are interchangeable.
    if (crypto->pbkdf2Hmac(secret.bytes.constData(), int(secret.bytes.size()),
                           reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                           crypto->sha256(), int(key.size()), reinterpret_cast<unsigned char*>(key.data()))
        != 1) {
        clear(key);
        return {};
    }
    // Counted only after success, so when deriveHash() falls back to Qt after a failure here, the
    // derivation is counted once and not twice.
    ++g_derivations;
    g_derivedIterations += iterations;
    return key;
}

QByteArray AccountTable::deriveHash(const QString& password, const QByteArray& salt, int iterations)
{
    QByteArray key = deriveHashBy(KeyDerivation::Library, password, salt, iterations);
    // An empty key means the library is absent or its call failed; both lead to Qt. With
    // iterations of 0 or less, both ways return empty and so does this.
    if (key.isEmpty())
        key = deriveHashBy(KeyDerivation::Qt, password, salt, iterations);
    return key;
}

bool AccountTable::constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered with OR over the full length instead of stopping at the first one,
    // so the time does not show how many leading bytes agree. For example, 0x10 against 0x11 sets
    // bit 0, and later equal bytes cannot clear it.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= uchar(a.at(i)) ^ uchar(b.at(i));
    return diff == 0;
}

// The entry is returned, not added to a table. Keep iterations within
// kMinIterations..kMaxIterations, since load() refuses a saved entry outside them.
AccountEntry AccountTable::makeEntry(const QString& account, const QString& password,
                                     LoginTarget target, int iterations)
{
    AccountEntry e;
    e.account = account;
    e.target = target;
    e.iterations = iterations;
    e.salt.resize(kSaltBytes);
    QRandomGenerator::system()->generate(e.salt.begin(), e.salt.end());
    e.hash = deriveHash(password, e.salt, iterations);
    return e;
}

LoginTarget AccountTable::match(const QString& account, const QString& password) const
{
    // Pointers into entries_ give the window order without copying salts and hashes or disturbing
    // the file order that save() writes. The sort is stable, so entries for the same window stay
    // in table order.
    QList<const AccountEntry*> ordered;
    for (const AccountEntry& e : entries_)
        ordered.append(&e);
    std::stable_sort(ordered.begin(), ordered.end(), [](const AccountEntry* a, const AccountEntry* b) {
        return int(a->target) < int(b->target);
    });
    // A refusal costs as many iterations as the refusal of the costliest
    // account, whatever the account: one that costs less, or none, makes up
    // the rest against a dummy salt, so the time of a refusal tells neither
    // whether the account exists nor how many windows it has nor how many
    // iterations its entries take.
    QHash<QString, qint64> costOf;
    qint64 largest = 0;
    // Adds up iterations per account and keeps the largest sum. With A at 200000 and 300000 and B
    // at 150000, largest becomes 500000.
    for (const AccountEntry& e : entries_)
        largest = std::max(largest, costOf[e.account] += e.iterations);
    // An empty table has no cost to imitate, so a refusal there takes the default count instead of
    // returning at once.
    if (entries_.isEmpty())
        largest = kDefaultIterations;
    qint64 spent = 0;
    for (const AccountEntry* e : ordered) {
        if (e->account != account)
            continue;
        // Counted before the comparison, so after a refusal spent holds the whole cost of this
        // account's entries. A match returns early and skips the padding below.
        spent += e->iterations;
        QByteArray key = deriveHash(password, e->salt, e->iterations);
        const bool matched = constantTimeEquals(key, e->hash);
        clear(key);
        if (matched)
            return e->target;
    }
    // In the example above, a wrong password for B has spent 150000 and derives 350000 more, while
    // an unknown account derives all 500000. The sum can exceed what one entry may take, so it is
    // split: 12000000 runs as 5000000, 5000000 and 2000000.
    for (qint64 rest = largest - spent; rest > 0;) {
        const int part = int(std::min<qint64>(rest, kMaxIterations));
        QByteArray key = deriveHash(password, dummySalt(), part);
        clear(key);
        rest -= part;
    }
    return LoginTarget::None;
}

QString AccountTable::userAccount() const
{
    // Takes the first user-window entry in table order; an empty string means there is none.
    for (const AccountEntry& e : entries_) {
        if (e.target == LoginTarget::UserWindow)
            return e.account;
    }
    return QString();
}

} // namespace corvane::hmi
