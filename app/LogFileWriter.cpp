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
    // to fail, with how many of this batch were lost; a later batch that is
    // written whole ends the spell.
    const auto lose = [&](qsizetype count, const QString& why) {
        if (failing_)
            return;
        failing_ = true;
        qWarning().noquote() << QStringLiteral("[LogFileWriter] failed to write: %1; %2 lines lost").arg(why).arg(count);
    };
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
    qint64 start = file.size();
    qint64 position = start;
    const auto writeOut = [&]() -> bool {
        qint64 taken = 0;
        const SaveResult written = writeAndFlush(file, bytes, &taken);
        if (!written) {
            const qint64 whole = taken > 0 ? bytes.lastIndexOf('\n', taken - 1) + 1 : 0;
            if (taken > whole)
                file.resize(start + whole);
            const qsizetype kept = qsizetype(bytes.left(whole).count('\n'));
            lose(lines.size() - done - kept, written.error);
        }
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
            start = position = file.size();
        }
    }
    if (writeOut())
        failing_ = false;
}

} // namespace corvane::hmi
