#include "app/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace corvane::hmi {

namespace {

SaveResult failure(const QString& what, const QString& path, const QString& reason)
{
    return SaveResult { false, QStringLiteral("%1 %2: %3").arg(what, path, reason) };
}

// Writes all of `data`, going on after a partial write; the count of bytes
// the file took.
qint64 writeAll(QFileDevice& file, const QByteArray& data)
{
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 n = file.write(data.constData() + written, data.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    return written;
}

// writeAndFlush() naming the file `name` in its error: a file opened from a
// descriptor has no name of its own.
SaveResult writeAndFlushNamed(QFileDevice& file, const QByteArray& data, qint64* written, const QString& name)
{
    const qint64 n = writeAll(file, data);
    if (written)
        *written = n;
    if (n < data.size())
        return failure(QStringLiteral("cannot write"), name, file.errorString());
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return failure(QStringLiteral("cannot flush"), name, file.errorString());
    return SaveResult { true, QString() };
}

// A device or pipe the user named: there is nothing to rename over, so the
// bytes go straight in, and only a whole, flushed write counts. The opening
// does not wait: a pipe that nobody reads would hold the caller for good, so
// it fails at once instead; once open, writes wait as usual.
SaveResult writeInPlace(const QString& path, const QByteArray& data, QIODevice::OpenMode textMode)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failure(QStringLiteral("cannot open"), path, QString::fromLocal8Bit(std::strerror(errno)));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    QFile file(path);
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered | textMode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failure(QStringLiteral("cannot open"), path, file.errorString());
    }
    SaveResult result = writeAndFlushNamed(file, data, nullptr, path);
    file.close();
    if (result && file.error() != QFileDevice::NoError)
        return failure(QStringLiteral("cannot close"), path, file.errorString());
    return result;
}

} // namespace

SaveResult saveFileAtomically(const QString& path, const QByteArray& data, QIODevice::OpenMode textMode)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir())
        return writeInPlace(path, data, textMode);

    // Unbuffered: with a buffer, a write that fits it reports the full count
    // and the failed flush inside commit() is ignored, so a truncated file
    // would replace the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered | textMode))
        return failure(QStringLiteral("cannot open"), path, file.errorString());

    if (writeAll(file, data) < data.size() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(QStringLiteral("cannot write"), path, reason);
    }
    if (!file.commit())
        return failure(QStringLiteral("cannot commit"), path, file.errorString());
    return SaveResult { true, QString() };
}

SaveResult writeAndFlush(QFileDevice& file, const QByteArray& data, qint64* written)
{
    return writeAndFlushNamed(file, data, written, file.fileName());
}

SaveResult writeWholeLines(QFileDevice& file, const QByteArray& data, qint64* kept)
{
    const qint64 before = file.size();
    qint64 taken = 0;
    const SaveResult result = writeAndFlush(file, data, &taken);
    qint64 whole = taken;
    if (!result && taken < data.size()) {
        whole = taken > 0 ? data.lastIndexOf('\n', taken - 1) + 1 : 0;
        if (taken > whole) {
            file.resize(before + whole);
            // A file not opened for appending would go on past the end.
            file.seek(before + whole);
        }
    }
    if (kept)
        *kept = whole;
    return result;
}

SaveResult copyFileAtomically(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("cannot read"), from, source.errorString());
    const QByteArray data = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return failure(QStringLiteral("cannot read"), from, source.errorString());
    return saveFileAtomically(to, data);
}

namespace {

// Pieces are written once this much is gathered.
constexpr qsizetype kStreamChunk = 64 * 1024;

} // namespace

StreamedFile::StreamedFile(const QString& path)
    : file_(path)
{
}

StreamedFile::~StreamedFile()
{
    finish();
}

bool StreamedFile::open(QIODevice::OpenMode mode)
{
    state_ = SaveResult { true, QString() };
    pending_.clear();
    const QIODevice::OpenMode fileMode = QIODevice::WriteOnly | QIODevice::Unbuffered
        | (mode & (QIODevice::Text | QIODevice::Append | QIODevice::Truncate));
    if (!file_.open(fileMode)) {
        state_ = failure(QStringLiteral("cannot open"), file_.fileName(), file_.errorString());
        setErrorString(state_.error);
        return false;
    }
    return QIODevice::open(QIODevice::WriteOnly);
}

SaveResult StreamedFile::finish()
{
    if (!isOpen())
        return state_;
    writeOut();
    file_.close();
    if (state_ && file_.error() != QFileDevice::NoError)
        state_ = failure(QStringLiteral("cannot close"), file_.fileName(), file_.errorString());
    QIODevice::close();
    return state_;
}

qint64 StreamedFile::readData(char*, qint64)
{
    return -1;
}

qint64 StreamedFile::writeData(const char* data, qint64 size)
{
    if (!state_)
        return -1;
    pending_.append(data, size);
    if (pending_.size() >= kStreamChunk)
        writeOut();
    return state_ ? size : -1;
}

void StreamedFile::writeOut()
{
    if (state_ && !pending_.isEmpty()) {
        state_ = writeWholeLines(file_, pending_);
        if (!state_)
            setErrorString(state_.error);
    }
    pending_.clear();
}

namespace {

QString firstFreeName(const QString& path, const QString& extension)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString stem = name.left(name.size() - extension.size());
    const QDir folder = info.dir();
    for (int n = 2;; ++n) {
        // Joined, not filled in: a "%" in a device text stays as it is.
        const QString candidate = folder.filePath(stem + QLatin1Char('_') + QString::number(n) + extension);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

} // namespace

QString freeFileName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'), 1);
    return firstFreeName(path, dot < 0 ? QString() : name.mid(dot));
}

QString freeFileName(const QString& path, const QString& extension)
{
    const QString name = QFileInfo(path).fileName();
    return firstFreeName(path, name.endsWith(extension) && name.size() > extension.size() ? extension : QString());
}

} // namespace corvane::hmi
