#include "LogFileWriter.h"

#include "SaveFile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace corvane::hmi {

LogFileWriter::LogFileWriter(QObject* parent)
    : QObject(parent)
{
}

LogFileWriter::~LogFileWriter()
{
    endSpell();
}

void LogFileWriter::lose(qsizetype count, const QString& why)
{
    lostInSpell_ += count;
    if (failing_)
        return;
    failing_ = true;
    qWarning().noquote() << QStringLiteral("[LogFileWriter] failed to write: %1").arg(why);
}

void LogFileWriter::endSpell()
{
    if (!failing_)
        return;
    qWarning().noquote() << QStringLiteral("[LogFileWriter] %1 lines lost while writing failed").arg(lostInSpell_);
    failing_ = false;
    lostInSpell_ = 0;
}

void LogFileWriter::pruneFolder(const QString& dir, qint64 maxBytes)
{
    QDir folder(dir);
    if (!folder.exists())
        return;
    QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    qint64 total = 0;
    for (const QFileInfo& f : files)
        total += f.size();
    for (const QFileInfo& f : files) {
        if (total <= maxBytes)
            break;
        if (QFile::remove(f.absoluteFilePath()))
            total -= f.size();
    }
}

void LogFileWriter::pruneDirectory(const QString& dir, qlonglong maxBytes)
{
    pruneFolder(dir, maxBytes);
}

void LogFileWriter::enqueueSnapshot(const QStringList& lines, const QString& baseFilePath)
{
    const QFileInfo base(baseFilePath);
    const QString folder = base.absolutePath();
    pruneFolder(folder, kFolderBudget);
    QDir().mkpath(folder);

    // Lines that do not reach the disk are said once, when writing starts
    // to fail; a later batch that is written whole ends the spell and says
    // how many were lost in it.
    // Unbuffered: the count a write returns is what reached the file, so a
    // write cut short tells which lines are whole.
    constexpr QIODevice::OpenMode kMode = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text
        | QIODevice::Unbuffered;
    QFile file(baseFilePath);
    if (!file.open(kMode)) {
        lose(lines.size(), QStringLiteral("cannot open %1: %2").arg(baseFilePath, file.errorString()));
        return;
    }
    const QString suffix = base.suffix().isEmpty() ? QString() : QLatin1Char('.') + base.suffix();
    int part = 1;
    // The lines of one file go in one checked write. One cut short keeps
    // its whole lines and takes back the cut one, so that the lines written
    // once there is room again do not begin in the middle of it.
    QByteArray bytes;
    qsizetype pending = 0; // lines in bytes
    qsizetype done = 0;    // lines of the batch handled
    qint64 position = file.size();
    const auto writeOut = [&]() -> bool {
        qint64 whole = 0;
        const SaveResult written = writeWholeLines(file, bytes, &whole);
        if (!written)
            lose(lines.size() - done - qsizetype(bytes.left(whole).count('\n')), written.error);
        file.close();
        bytes.resize(0);
        done += pending;
        pending = 0;
        return written.ok;
    };
    for (const QString& line : lines) {
        const QByteArray encoded = line.toUtf8();
        bytes += encoded;
        bytes += '\n';
        ++pending;
        position += encoded.size() + 1;
        if (position > kPartSize) {
            if (!writeOut())
                return;
            ++part;
            const QString partPath = folder + QLatin1Char('/') + base.completeBaseName()
                + QStringLiteral("_part%1").arg(part) + suffix;
            file.setFileName(partPath);
            if (!file.open(kMode)) {
                lose(lines.size() - done, QStringLiteral("cannot open %1: %2").arg(partPath, file.errorString()));
                return;
            }
            position = file.size();
        }
    }
    if (writeOut())
        endSpell();
}

} // namespace corvane::hmi
