#include "LogFileWriter.h"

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
    for (const QString& line : lines) {
        file.write(line.toUtf8());
        file.write("\n", 1);
        if (file.pos() > kPartSize) {
            file.flush();
            file.close();
            ++part;
            const QString partPath = folder + QLatin1Char('/') + base.completeBaseName()
                + QStringLiteral("_part%1").arg(part) + suffix;
            file.setFileName(partPath);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
                qWarning() << "LogFileWriter: failed to open part file" << partPath;
                return;
            }
        }
    }
    file.flush();
    file.close();
}

} // namespace corvane::hmi
