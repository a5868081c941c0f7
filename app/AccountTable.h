#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace corvane::hmi {

// The window an account opens, in the fixed order in which the login walks
// the table.
enum class LoginTarget {
    None = 0,
    UserWindow,         // user-role main window
    EngineeringWindow,  // engineering main window
    Serial10,           // serial widget window, 10 joints
    CanFd1,             // CAN-FD widget window, model 1
    CanFd2,             // CAN-FD widget window, model 2
    CanFd4,             // CAN-FD widget window, model 4
    Serial4,            // serial widget window, 4 joints
    Keystone,           // serial worker widget window
};

// How a password's key is derived: by the system's cryptography library, or
// by Qt's own derivation where that library is not there. Both give the same
// PBKDF2-HMAC-SHA256 key.
enum class KeyDerivation { Library, Qt };

struct AccountEntry {
    QString account;
    LoginTarget target = LoginTarget::None;
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;   // PBKDF2-HMAC-SHA256 of the UTF-8 password
};

// The login's account table, read from a JSON file supplied with the
// installation (appDataDir() + "/accounts.json"):
//
//   { "accounts": [ { "account": "...", "window": "user",
//                     "kdf": "pbkdf2-sha256", "iterations": 200000,
//                     "salt": "<base64>", "hash": "<base64>" }, ... ] }
//
// No account is built in; scripts/account-hash.py prints entries.
class AccountTable {
public:
    static constexpr int kDefaultIterations = 200000;
    // Entries outside these bounds are refused: fewer iterations make the
    // hash cheap to attack, an absurd count would stall every login.
    static constexpr int kMinIterations = 100000;
    static constexpr int kMaxIterations = 5000000;
    static constexpr int kSaltBytes = 16; // also the least a stored salt may have
    static constexpr int kHashBytes = 32;

    static QString defaultFilePath();

    // Replaces the entries with those of the file. Entries that cannot be used
    // (unknown window, missing or short salt, missing hash, an iteration count
    // outside kMinIterations..kMaxIterations) are skipped, logged and
    // described in *problems. False when the file is missing or not a table.
    bool load(const QString& path, QStringList* problems = nullptr);
    bool save(const QString& path) const;

    void addEntry(const AccountEntry& entry) { entries_.append(entry); }
    const QList<AccountEntry>& entries() const { return entries_; }

    // The window of the first entry, in the fixed window order, whose account
    // equals `account` exactly and whose hash matches `password`; None when
    // none does. Every refusal costs as many iterations as the refusal of the
    // account whose entries take the most together (any other account, or
    // none, makes up the rest against a dummy salt), so its time tells
    // neither whether the account exists nor how many entries it has nor
    // their iteration counts. Slow by design: call it off the UI thread.
    LoginTarget match(const QString& account, const QString& password) const;
    // Hash derivations, and their iterations, done in this process so far.
    static qint64 derivationCount();
    static qint64 derivedIterations();
    // The account of the user-role entry (the login page fills it in).
    QString userAccount() const;

    static AccountEntry makeEntry(const QString& account, const QString& password,
                                  LoginTarget target, int iterations = kDefaultIterations);
    // The key of `password` (as UTF-8) with `salt`: by the cryptography
    // library, by Qt's derivation where the library is not there. The
    // password's bytes are cleared after use; the caller clears the key once
    // it has compared it.
    static QByteArray deriveHash(const QString& password, const QByteArray& salt, int iterations);
    // The key by the one way asked for; empty when that way is not there (no
    // library) or iterations is not positive.
    static QByteArray deriveHashBy(KeyDerivation way, const QString& password, const QByteArray& salt,
                                   int iterations);
    static bool hasCryptographyLibrary();
    // Writes over the bytes (a key, a password) and empties them.
    static void clear(QByteArray& bytes);
    static bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

    static QString targetKey(LoginTarget target);
    static LoginTarget targetFromKey(const QString& key);

private:
    QList<AccountEntry> entries_;
};

} // namespace corvane::hmi
