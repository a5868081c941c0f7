#include "AccountTable.h"

#include "AppPaths.h"
#include "SaveFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <QDebug>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>

namespace corvane::hmi {

namespace {

const QString kKdf = QStringLiteral("pbkdf2-sha256");

struct TargetName {
    LoginTarget target;
    const char* key;
};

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

std::atomic<qint64> g_derivations{0};

// The salt of the stand-in derivation for an unknown account: random, made
// once per process, never stored.
const QByteArray& dummySalt()
{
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
    return QString();
}

LoginTarget AccountTable::targetFromKey(const QString& key)
{
    for (const TargetName& t : kTargetNames) {
        if (key == QLatin1String(t.key))
            return t.target;
    }
    return LoginTarget::None;
}

bool AccountTable::load(const QString& path, QStringList* problems)
{
    entries_.clear();
    const auto problem = [problems](const QString& text) {
        if (problems)
            problems->append(text);
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem(QStringLiteral("cannot open %1").arg(path));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()
        || !doc.object().value(QStringLiteral("accounts")).isArray()) {
        problem(QStringLiteral("%1 is not an account table").arg(path));
        return false;
    }
    const QJsonArray list = doc.object().value(QStringLiteral("accounts")).toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject o = list.at(i).toObject();
        AccountEntry e;
        e.account = o.value(QStringLiteral("account")).toString();
        e.target = targetFromKey(o.value(QStringLiteral("window")).toString());
        e.iterations = o.value(QStringLiteral("iterations")).toInt();
        e.salt = QByteArray::fromBase64(o.value(QStringLiteral("salt")).toString().toLatin1());
        e.hash = QByteArray::fromBase64(o.value(QStringLiteral("hash")).toString().toLatin1());
        const QString kdf = o.value(QStringLiteral("kdf")).toString(kKdf);
        QString why;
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
        entries_.append(e);
    }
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

namespace {

// The derivation runs on the system's cryptography library, loaded by its
// run-time name at the first derivation, so that starting the tool does not
// load it. Its own PBKDF2 spends most of each iteration on the generic MAC
// interface around two block hashes; the loop below keeps the HMAC key's two
// padded states and hashes each iteration's one-block message with the
// library's block function alone: the same key, in about a quarter of the
// time, which is most of what a login waits for. The library's PBKDF2 stays
// the way when its block functions are not there (they are kept in it for
// compatibility and may go), Qt's own derivation when the library is not.
struct CryptoLibrary {
    decltype(&PKCS5_PBKDF2_HMAC) pbkdf2Hmac = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    int (*sha256Init)(SHA256_CTX*) = nullptr;
    int (*sha256Update)(SHA256_CTX*, const void*, size_t) = nullptr;
    int (*sha256Final)(unsigned char*, SHA256_CTX*) = nullptr;
    void (*sha256Block)(SHA256_CTX*, const unsigned char*) = nullptr;

    bool hasBlockFunctions() const { return sha256Init && sha256Update && sha256Final && sha256Block; }
};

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
        loaded.sha256Init = reinterpret_cast<decltype(loaded.sha256Init)>(dlsym(handle, "SHA256_Init"));
        loaded.sha256Update = reinterpret_cast<decltype(loaded.sha256Update)>(dlsym(handle, "SHA256_Update"));
        loaded.sha256Final = reinterpret_cast<decltype(loaded.sha256Final)>(dlsym(handle, "SHA256_Final"));
        loaded.sha256Block = reinterpret_cast<decltype(loaded.sha256Block)>(dlsym(handle, "SHA256_Transform"));
        return loaded;
    }();
    return (library.pbkdf2Hmac && library.sha256) || library.hasBlockFunctions() ? &library : nullptr;
}

constexpr int kShaBlock = 64;
constexpr int kShaDigest = 32;

// The chaining state after a block, as the digest's bytes (big-endian words).
void stateBytes(const SHA256_CTX& state, unsigned char* out)
{
    for (int i = 0; i < 8; ++i) {
        const SHA_LONG word = state.h[i];
        out[4 * i] = static_cast<unsigned char>(word >> 24);
        out[4 * i + 1] = static_cast<unsigned char>(word >> 16);
        out[4 * i + 2] = static_cast<unsigned char>(word >> 8);
        out[4 * i + 3] = static_cast<unsigned char>(word);
    }
}

// PBKDF2-HMAC-SHA256 on the library's block functions: the first block of
// the derived key, all a key of one digest's length takes.
QByteArray deriveWithBlocks(const CryptoLibrary& crypto, const QByteArray& secret, const QByteArray& salt,
                            int iterations)
{
    // The HMAC key: the secret, or its hash when longer than a block, padded.
    unsigned char key[kShaBlock] = {};
    SHA256_CTX state;
    if (secret.size() > kShaBlock) {
        crypto.sha256Init(&state);
        crypto.sha256Update(&state, secret.constData(), size_t(secret.size()));
        crypto.sha256Final(key, &state);
    } else {
        std::copy(secret.cbegin(), secret.cend(), key);
    }
    unsigned char pad[kShaBlock];
    SHA256_CTX inner;
    SHA256_CTX outer;
    for (int i = 0; i < kShaBlock; ++i)
        pad[i] = key[i] ^ 0x36;
    crypto.sha256Init(&inner);
    crypto.sha256Update(&inner, pad, kShaBlock);
    for (int i = 0; i < kShaBlock; ++i)
        pad[i] = key[i] ^ 0x5c;
    crypto.sha256Init(&outer);
    crypto.sha256Update(&outer, pad, kShaBlock);

    // The first iteration: the HMAC of the salt and the block's index, 1.
    const unsigned char firstBlock[4] = {0, 0, 0, 1};
    unsigned char u[kShaDigest];
    state = inner;
    crypto.sha256Update(&state, salt.constData(), size_t(salt.size()));
    crypto.sha256Update(&state, firstBlock, sizeof firstBlock);
    crypto.sha256Final(u, &state);
    state = outer;
    crypto.sha256Update(&state, u, kShaDigest);
    crypto.sha256Final(u, &state);

    // From the second iteration on, each HMAC hashes one 32-byte digest after
    // its padded key: one block holding the digest, the end mark and the
    // message's length in bits, (64 + 32) * 8 = 768.
    unsigned char block[kShaBlock] = {};
    block[kShaDigest] = 0x80;
    block[kShaBlock - 2] = 0x03;
    block[kShaBlock - 1] = 0x00;
    QByteArray derived(kShaDigest, Qt::Uninitialized);
    auto* t = reinterpret_cast<unsigned char*>(derived.data());
    std::copy(u, u + kShaDigest, t);
    std::copy(u, u + kShaDigest, block);
    for (int n = 1; n < iterations; ++n) {
        state = inner;
        crypto.sha256Block(&state, block);
        stateBytes(state, block);
        state = outer;
        crypto.sha256Block(&state, block);
        stateBytes(state, block);
        for (int i = 0; i < kShaDigest; ++i)
            t[i] ^= block[i];
    }
    return derived;
}

} // namespace

void AccountTable::loadCryptography()
{
    cryptoLibrary();
}

QByteArray AccountTable::deriveHash(const QString& password, const QByteArray& salt, int iterations)
{
    ++g_derivations;
    const QByteArray secret = password.toUtf8();
    if (const CryptoLibrary* crypto = cryptoLibrary(); crypto && iterations > 0) {
        static_assert(kHashBytes == kShaDigest, "the block functions' derivation gives one digest");
        if (crypto->hasBlockFunctions())
            return deriveWithBlocks(*crypto, secret, salt, iterations);
        QByteArray key(kHashBytes, Qt::Uninitialized);
        if (crypto->pbkdf2Hmac(secret.constData(), int(secret.size()),
                               reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                               crypto->sha256(), int(key.size()), reinterpret_cast<unsigned char*>(key.data()))
            == 1)
            return key;
    }
    // Without that library, Qt's derivation of the same key.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret, salt, iterations, kHashBytes);
}

bool AccountTable::constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= uchar(a.at(i)) ^ uchar(b.at(i));
    return diff == 0;
}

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
    QList<const AccountEntry*> ordered;
    for (const AccountEntry& e : entries_)
        ordered.append(&e);
    std::stable_sort(ordered.begin(), ordered.end(), [](const AccountEntry* a, const AccountEntry* b) {
        return int(a->target) < int(b->target);
    });
    // A refusal costs as many derivations as the account with the most
    // entries takes, whatever the account: one with fewer entries, or none,
    // makes up the rest against a dummy salt, so the time of a refusal does
    // not tell whether the account exists or how many windows it has.
    QHash<QString, int> entriesOf;
    int most = 1;
    for (const AccountEntry& e : entries_)
        most = std::max(most, ++entriesOf[e.account]);
    int derived = 0;
    for (const AccountEntry* e : ordered) {
        if (e->account != account)
            continue;
        ++derived;
        if (constantTimeEquals(deriveHash(password, e->salt, e->iterations), e->hash))
            return e->target;
    }
    const int iterations = entries_.isEmpty() ? kDefaultIterations : entries_.first().iterations;
    for (; derived < most; ++derived)
        deriveHash(password, dummySalt(), iterations);
    return LoginTarget::None;
}

QString AccountTable::userAccount() const
{
    for (const AccountEntry& e : entries_) {
        if (e.target == LoginTarget::UserWindow)
            return e.account;
    }
    return QString();
}

} // namespace corvane::hmi
