#include "os/ProcessServices.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <mutex>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::os {

namespace {

// A folder only this user can enter and that is not a link planted by someone
// else; anything less would let another user hold or swap our locks.
bool isPrivateDirectory(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

QString privateRuntimeDirectory()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(QFile::decodeName(runtime)) && isPrivateDirectory(runtime))
        return QFile::decodeName(runtime);

    const QString fallback = QDir::tempPath() + QStringLiteral("/corvane-") + QString::number(::getuid());
    const QByteArray encoded = QFile::encodeName(fallback);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateDirectory(encoded) ? fallback : QString();
}

namespace {

QString sanitisedName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name.left(200)) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'.' || c == u'-' || c == u'_';
        out.append(plain ? c : QChar(u'_'));
    }
    // "." and ".." would name folders, not files.
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        out.prepend(u'_');
    return out;
}

} // namespace

QString NamedMutex::lockFilePath(const QString& name)
{
    const QString dir = privateRuntimeDirectory();
    if (dir.isEmpty())
        return {};
    return dir + QStringLiteral("/kaldorbench-") + sanitisedName(name) + QStringLiteral(".lock");
}

NamedMutex::NamedMutex(const QString& name)
    : m_name(name)
{
    const QString path = lockFilePath(name);
    if (path.isEmpty())
        return;
    // Close-on-exec: a child process must not inherit the lock and keep it
    // after we die.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

NamedMutex::~NamedMutex()
{
    unlock();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool NamedMutex::tryLock(int timeoutMs)
{
    if (m_fd < 0)
        return false;
    if (m_locked)
        return true;

    // flock() has no timed form: poll, backing off from 1 ms to 20 ms so a
    // release is noticed quickly without spinning.
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    int pauseMs = 1;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_locked = true;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(pauseMs, left)));
        pauseMs = qMin(pauseMs * 2, 20);
    }
}

void NamedMutex::unlock()
{
    if (!m_locked)
        return;
    ::flock(m_fd, LOCK_UN);
    m_locked = false;
}

bool createRunningMarker(const QString& name)
{
    // Held by a list that is never freed: a marker lasts until the process ends.
    static std::mutex guard;
    static auto* const markers = new std::vector<NamedMutex*>;
    auto* marker = new NamedMutex(name);
    const std::lock_guard<std::mutex> lock(guard);
    markers->push_back(marker);
    return marker->isValid();
}

void terminateProcess(int exitCode)
{
    ::_exit(exitCode);
}

} // namespace corvane::os
