#pragma once

// Process services of the start-up code that the desktop platform provides as
// kernel objects: a lock known by name to every process of this user, a
// running marker, and ending the process at once.
//
// The named lock is a lock file, held with flock(), in the user's runtime
// folder ($XDG_RUNTIME_DIR, else a private folder "corvane-<uid>" below the
// temporary folder). The kernel drops the lock when its holder's file is
// closed, so a holder that crashes or is killed never blocks the others.

#include <QString>

namespace corvane::os {

class NamedMutex {
public:
    // Opens the lock called `name`, creating it when missing; never takes it.
    // Names are case-sensitive; characters other than letters, digits, '.',
    // '-' and '_' are folded to '_' (so "Local\\Guard" is "Local_Guard").
    explicit NamedMutex(const QString& name);
    // Releases the lock when this object holds it.
    ~NamedMutex();

    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // False when the lock could not be opened; then tryLock() always fails.
    bool isValid() const { return m_fd >= 0; }
    QString name() const { return m_name; }

    // Waits at most `timeoutMs` milliseconds (0: a single try) for the lock.
    // True when this object holds it afterwards, also when it already did.
    // The lock is not recursive across objects: a second NamedMutex of the
    // same name waits even in the same thread.
    bool tryLock(int timeoutMs);
    void unlock();
    bool isLocked() const { return m_locked; }

    // The lock file that stands for `name` (for diagnostics and tests).
    static QString lockFilePath(const QString& name);

private:
    QString m_name;
    int m_fd = -1;
    bool m_locked = false;
};

// The user's private runtime folder, where the lock files lie: $XDG_RUNTIME_DIR
// when it is a folder of this user's that nobody else may write to, else
// "corvane-<uid>" below the temporary folder, made 0700 and checked the same
// way (a link or a folder another user planted is not taken). Empty when
// there is none.
QString privateRuntimeDirectory();

// Marks this process as running under `name` until it ends: the lock is
// opened, never taken, and kept open for the rest of the process. It refuses
// nothing, neither this process nor another one. True when it was opened.
bool createRunningMarker(const QString& name);

// Ends the whole process at once with `exitCode`, from any thread: no
// destructors, no atexit handlers, no stdio flush.
[[noreturn]] void terminateProcess(int exitCode);

} // namespace corvane::os
