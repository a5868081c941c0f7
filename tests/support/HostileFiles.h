#pragma once

// What a user may hand the tool in place of a document: a link to a device
// that never ends, and a pipe nobody writes to. A reader that takes either
// whole fills the memory or waits for ever; the bounded reader
// (app/ReadFile.h) refuses both at once.

#include <QFile>
#include <QString>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kbtest {

// Makes the file of `kind` at `path`: "zero", a link to /dev/zero, or
// "pipe", a named pipe. False when it could not be made.
inline bool makeHostileFile(const QString& kind, const QString& path)
{
    QFile::remove(path);
    if (kind == QLatin1String("zero"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == QLatin1String("pipe"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    return false;
}

// The rows of a test that takes each of them: a column "kind" of
// makeHostileFile's kinds.
inline void addHostileFileRows()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to /dev/zero") << QStringLiteral("zero");
    QTest::newRow("a pipe") << QStringLiteral("pipe");
}

// While it lives, a reader still waiting on the pipe at `path` after
// `afterMs` (to open it, or for bytes) is let go with an empty pipe, so that
// a reader that waits fails its test instead of hanging the suite.
class PipeRelease {
public:
    explicit PipeRelease(const QString& path, int afterMs = 10000)
        : name_(QFile::encodeName(path))
        , thread_([this, afterMs] { run(afterMs); })
    {
    }
    ~PipeRelease()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    PipeRelease(const PipeRelease&) = delete;
    PipeRelease& operator=(const PipeRelease&) = delete;

    // A reader had to be let go.
    bool released() const { return released_; }

private:
    void run(int afterMs)
    {
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, std::chrono::milliseconds(afterMs), [this] { return done_; }))
            return;
        // Opening the writing end lets a waiting opening go on; closing it
        // ends the reads. Again until the test is over: a reader may open
        // the pipe anew.
        while (!done_) {
            const int fd = ::open(name_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                released_ = true;
                ::close(fd);
            }
            wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; });
        }
    }

    const QByteArray name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> released_{false};
    std::thread thread_;
};

} // namespace kbtest
