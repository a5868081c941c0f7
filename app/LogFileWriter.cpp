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

    QFile file(baseFilePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        qWarning() << "LogFileWriter: failed to open" << baseFilePath;
        return;
    }
    const QString suffix = base.suffix().isEmpty() ? QString() : QLatin1Char('.') + base.suffix();
    int part = 1;
    // The lines of one file go in one checked write: a full disk costs the
    // batch with a warning instead of passing for written.
    QByteArray bytes;
    qint64 position = file.size();
    const auto writeOut = [&]() -> bool {
        const SaveResult written = writeAndFlush(file, bytes);
        file.close();
        bytes.resize(0);
        if (!written)
            qWarning().noquote() << "[LogFileWriter] failed to write:" << written.error;
        return written.ok;
    };
    for (const QString& line : lines) {
        const QByteArray encoded = line.toUtf8();
        bytes += encoded;
        bytes += '\n';
        position += encoded.size() + 1;
        if (position > kPartSize) {
            if (!writeOut())
                return;
            ++part;
            const QString partPath = folder + QLatin1Char('/') + base.completeBaseName()
                + QStringLiteral("_part%1").arg(part) + suffix;
            file.setFileName(partPath);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
                qWarning() << "LogFileWriter: failed to open part file" << partPath;
                return;
            }
            position = file.size();
        }
    }
    writeOut();
}

} // namespace corvane::hmi
