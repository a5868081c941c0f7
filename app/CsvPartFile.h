#pragma once

#include "LogTimeText.h"
#include "RowQueues.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace corvane::hmi {

// The files a CSV log writes its rows to: "<base>.csv", and past the size
// limit "<base>-1.csv", "<base>-2.csv" ... Every file the writer starts
// begins with the UTF-8 mark and the header; a file it finds not empty is
// continued below its last whole row, with neither. Each row is written as
// the local time of its write and its cells. A write the disk cuts short
// keeps its whole rows and takes the cut one back, so that no file holds
// half a row and the rows written once there is room again do not begin in
// the middle of one. Used by the log's writer thread only.
class CsvPartFile {
public:
    // `header` gives the header row when one is due.
    CsvPartFile(const QString& basePath, qint64 partLimit, std::function<QStringList()> header);
    ~CsvPartFile();
    CsvPartFile(const CsvPartFile&) = delete;
    CsvPartFile& operator=(const CsvPartFile&) = delete;

    // Writes the rows of `batch` from batch.next on, up to its end or the
    // size check that moves on to the next part, in one write, and moves
    // batch.next past those written. Returns how many were written; `ok` is
    // false when the row now at batch.next failed (error() says why).
    qint64 write(RowBatch& batch, bool& ok);
    // The next write opens the file again.
    void close();

    QString path() const { return path_; }
    QString error() const { return error_; }
    void setError(const QString& error) { error_ = error; }

private:
    bool open();
    // The bytes of one write into chunk_: the mark and the header when due,
    // then the rows from batch.next on up to the end or the size check that
    // moves on to the next part (`partFull`). Returns the row after the last
    // one put in; `lines` is the line count after them, `headerEnd` where
    // the header ends in the chunk (-1 for none).
    qsizetype fillChunk(const RowBatch& batch, qint64& lines, qsizetype& headerEnd, bool& partFull);
    // After a write cut short after `taken` bytes: the whole rows stay and
    // batch.next moves past them, the cut one is taken back. Returns the
    // rows kept.
    qint64 keepWholeRows(RowBatch& batch, qint64 taken, qsizetype headerEnd);
    void startNextPart();

    const QString basePath_;
    const qint64 partLimit_;
    const std::function<QStringList()> header_;
    QString path_;
    QString error_;
    int part_ = 0;
    std::unique_ptr<QFile> file_;
    // Where the next byte goes in the open file, kept here so that a write
    // needs no look at the file's size.
    qint64 position_ = 0;
    // Lines of the current file in this run, the header included; the size
    // check falls on every 50th.
    qint64 lineCounter_ = 1;
    // The header is due at the top of each file a run starts, and again only
    // in a file found empty: a file opened again after a failed write goes
    // on below its last whole row.
    bool headerPending_ = true;
    bool bomPending_ = false;

    // The bytes of one write, and where each row ends in them (-1 for an
    // empty row, which writes nothing), so a write cut short tells which
    // rows are whole.
    QByteArray chunk_;
    std::vector<qsizetype> rowEnds_;
    LogTimeText time_;
    QByteArray stamp_;
};

} // namespace corvane::hmi
