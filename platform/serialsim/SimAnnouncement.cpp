#include "serialsim/SimAnnouncement.h"

#include "os/ProcessServices.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace serialsim {

namespace {

// The lists this process announced, by file: each descriptor keeps the lock
// on its list for as long as the process has not taken the list back. The
// system lets go of it with the process, however that ends.
struct Held {
    std::mutex mutex;
    QHash<QString, int> lists;
};

Held& held()
{
    static Held h;
    return h;
}

void release(const QString& file)
{
    Held& h = held();
    std::lock_guard lock(h.mutex);
    if (const auto it = h.lists.constFind(file); it != h.lists.constEnd()) {
        ::close(*it);
        h.lists.erase(it);
    }
}

bool writeWhole(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

QString announcementFile()
{
    const QString explicitFile = qEnvironmentVariable("KALDOR_SERIALSIM_PORTS_FILE");
    if (!explicitFile.isEmpty())
        return explicitFile;
    // The lock files' folder: one only this user can write to, so nobody
    // else can plant a link where the list is written or a list of ports to
    // be opened.
    const QString runtime = corvane::os::privateRuntimeDirectory();
    if (runtime.isEmpty())
        return {};
    return runtime + QStringLiteral("/kaldor-serialsim.ports");
}

bool writeAnnouncement(const QList<QPair<QString, QString>>& devices, const QString& file)
{
    if (file.isEmpty())
        return false;
    QByteArray text;
    for (const auto& [kind, path] : devices)
        text += QStringLiteral("%1 %2\n").arg(kind, path).toUtf8();
    // A new file of its own beside the list (never one planted there), locked
    // and written whole before it takes the list's place: a reader never
    // finds a cut list, nor this one unlocked.
    QByteArray temporary = QFile::encodeName(file) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX) != 0 || !writeWhole(fd, text) || ::fsync(fd) != 0
        || ::rename(temporary.constData(), QFile::encodeName(file).constData()) != 0) {
        ::close(fd);
        ::unlink(temporary.constData());
        return false;
    }
    release(file);
    Held& h = held();
    std::lock_guard lock(h.mutex);
    h.lists.insert(file, fd);
    return true;
}

void removeAnnouncement(const QString& file)
{
    // Gone before its lock is: no reader finds it unlocked.
    QFile::remove(file);
    release(file);
}

QList<QPair<QString, QString>> announcedDevices(const QString& file)
{
    QList<QPair<QString, QString>> ports;
    QStringList paths;
    if (file.isEmpty())
        return ports;
    // Only a regular file of this user's, not a link to one: a list someone
    // else wrote would name the ports this user's tool opens.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return ports;
    struct stat own {};
    if (::fstat(fd, &own) != 0 || !S_ISREG(own.st_mode) || own.st_uid != ::getuid()) {
        ::close(fd);
        return ports;
    }
    // Its simulator holds the list while it runs: a lock this reader can
    // take tells one that is gone.
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::close(fd);
        return ports;
    }
    // The file is small; anything longer than a few lines is not ours.
    QByteArray text(4096, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, size_t(text.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    text.truncate(got);
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& line : lines) {
        // The kind, a space, then the path to the end of the line: a path
        // may hold spaces of its own (a home folder named "My Projects").
        const QByteArray entry = line.trimmed();
        const qsizetype space = entry.indexOf(' ');
        if (space <= 0 || space + 1 >= entry.size())
            continue;
        const QByteArray kind = entry.left(space);
        const QString path = QString::fromUtf8(entry.mid(space + 1));
        // Only terminals are listed: the path, or the link a simulated
        // device names it by, must lead to a character device under /dev.
        const QString target = QFileInfo(path).canonicalFilePath();
        struct stat st {};
        if (target.startsWith(QLatin1String("/dev/")) && ::stat(target.toLocal8Bit().constData(), &st) == 0
            && S_ISCHR(st.st_mode) && !paths.contains(path)) {
            paths.append(path);
            ports.append({QString::fromUtf8(kind), path});
        }
    }
    return ports;
}

} // namespace serialsim
