#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace corvane::hmi {

// Writes batches of system log lines to text files on a thread of its own and
// keeps the log folder under its size budget. A spell of batches that do not
// reach the disk (a disk that stays full) is told once as it starts, and
// with the lines it lost in all as it ends.
class LogFileWriter : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kPartSize = 1048576;        // 1 MiB per file
    static constexpr qint64 kFolderBudget = 1073741824; // 1 GiB per folder

    explicit LogFileWriter(QObject* parent = nullptr);
    // Tells the lines lost of a spell that has not ended.
    ~LogFileWriter() override;

    // Deletes the oldest plain files of dir until they total at most maxBytes.
    static void pruneFolder(const QString& dir, qint64 maxBytes);

public slots:
    // Appends the lines to baseFilePath; past 1 MiB it goes on in
    // "<name>_part2.<suffix>", "_part3" ...
    void enqueueSnapshot(const QStringList& lines, const QString& baseFilePath);
    void pruneDirectory(const QString& dir, qlonglong maxBytes);

private:
    // Lines of the batch that did not reach the file: the first of a spell
    // tells why.
    void lose(qsizetype count, const QString& why);
    void endSpell();

    bool failing_ = false;
    qint64 lostInSpell_ = 0;
};

} // namespace corvane::hmi
