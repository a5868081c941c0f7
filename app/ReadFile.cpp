#include "app/ReadFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::hmi {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

int openRegularFile(const QString& path, QString* error, qint64* size)
{
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, reason);
        return -1;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no file name"));
    const QByteArray name = QFile::encodeName(path);
    // Looked at before the opening, so that a pipe is never opened at all;
    // the opening does not wait either, for a path swapped in between, and
    // what was opened is looked at once more.
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return fail(systemError(errno));
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("not a regular file"));
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(systemError(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("not a regular file"));
    }
    // Reads of a regular file wait for the disk as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size)
        *size = qint64(st.st_size);
    return fd;
}

ReadResult readRegularFile(const QString& path, qint64 maxBytes)
{
    ReadResult result;
    const int fd = openRegularFile(path, &result.error, &result.size);
    if (fd < 0)
        return result;
    const auto tooLarge = [&] {
        result.tooLarge = true;
        result.data.clear();
        result.error = QStringLiteral("cannot read %1: larger than %2 bytes").arg(path).arg(maxBytes);
    };
    if (result.size > maxBytes) {
        ::close(fd);
        tooLarge();
        return result;
    }
    try {
        // One byte more than the cap tells a file that grew past it.
        const qint64 wanted = std::min(maxBytes, result.size) + 1;
        result.data.resize(qsizetype(wanted));
        qint64 got = 0;
        for (;;) {
            if (got == result.data.size()) {
                if (got > maxBytes)
                    break;
                result.data.resize(qsizetype(std::min(maxBytes + 1, got * 2 + 4096)));
            }
            const ssize_t n = ::read(fd, result.data.data() + got, size_t(result.data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result.error = QStringLiteral("cannot read %1: %2").arg(path, systemError(errno));
                result.data.clear();
                ::close(fd);
                return result;
            }
            if (n == 0)
                break;
            got += n;
        }
        ::close(fd);
        if (got > maxBytes) {
            tooLarge();
            return result;
        }
        result.data.resize(qsizetype(got));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        result.data.clear();
        result.error = QStringLiteral("cannot read %1: out of memory").arg(path);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace corvane::hmi
