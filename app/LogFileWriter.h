#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace corvane::hmi {

// Writes batches of system log lines to text files on a thread of its own and
// keeps the log folder under its size budget. Remembers only whether the last
// batch failed, so that a disk that stays full is reported once.
class LogFileWriter : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kPartSize = 1048576;        // 1 MiB per file
    static constexpr qint64 kFolderBudget = 1073741824; // 1 GiB per folder

    explicit LogFileWriter(QObject* parent = nullptr);

    // Deletes the oldest plain files of dir until they total at most maxBytes.
    static void pruneFolder(const QString& dir, qint64 maxBytes);

public slots:
    // Appends the lines to baseFilePath; past 1 MiB it goes on in
    // "<name>_part2.<suffix>", "_part3" ...
    void enqueueSnapshot(const QStringList& lines, const QString& baseFilePath);
    void pruneDirectory(const QString& dir, qlonglong maxBytes);

private:
    bool failing_ = false;
};

} // namespace corvane::hmi
