#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

class QFileDevice;

namespace corvane::hmi {

// The one way the tool writes a file. Every writer goes through these so that
// a save never reports success unless every byte reached the disk, and a
// failed save never leaves a shortened file in place of a good one.

struct SaveResult {
    bool ok = false;
    QString error; // what failed, for the log; empty on success
    explicit operator bool() const { return ok; }
};

// Replaces `path` with `data` as a whole: the bytes go to a temporary file
// beside it (unbuffered, so a short write is seen at once), which is renamed
// over the old file only when all of them were written. On any failure the
// temporary file is dropped and the old file stays byte for byte as it was.
// The folder must exist: a save into a folder that is not there fails, as it
// would for a path the user typed. A target that exists but is not a
// regular file (a device, a pipe) cannot be replaced: it is written in place,
// with the same checks. `textMode` QIODevice::Text writes line feeds as the
// platform's text files end their lines.
SaveResult saveFileAtomically(const QString& path, const QByteArray& data,
                              QIODevice::OpenMode textMode = QIODevice::NotOpen);

// Writes `data` to an open file (a log or CSV being appended to) and flushes
// it; ok only when every byte was written and the flush succeeded. With a
// file opened Unbuffered, `written` (when given) receives how many of the
// bytes reached the file, so a caller that appends records can tell which of
// them are whole.
SaveResult writeAndFlush(QFileDevice& file, const QByteArray& data, qint64* written = nullptr);

// writeAndFlush() for lines written to the end of an open file (opened
// Unbuffered): when the disk takes only part of `data`, the lines it took
// whole stay and the part of a line it cut is taken back, so that the file
// holds no cut line and what is written once there is room again starts a
// line of its own. `kept` (when given) receives how many bytes of `data`
// stay in the file.
SaveResult writeWholeLines(QFileDevice& file, const QByteArray& data, qint64* kept = nullptr);

// Copies `from` to `to` through saveFileAtomically(): a ".bak" copy or an
// export that fails leaves `to` as it was.
SaveResult copyFileAtomically(const QString& from, const QString& to);

// A path for a new file that must not land inside an older one: `path` itself
// when nothing exists there, else the first free "<name>_2<.ext>",
// "<name>_3<.ext>", … in the same folder. The extension is everything from the
// first dot of the file name, so "log.tar.gz" becomes "log_2.tar.gz"; a folder
// path (no dot) becomes "<folder>_2".
QString freeFileName(const QString& path);

// The same with the extension given: `path` ends with `extension` (".csv"),
// and the number goes right in front of it whatever dots the rest of the name
// holds ("SN_f1.2.3_20261218.csv" becomes "SN_f1.2.3_20261218_2.csv"). An
// empty extension numbers the whole name, as for a folder.
QString freeFileName(const QString& path, const QString& extension);

// A new file of lines written piece by piece while a long test runs (a
// sweep's samples, too many to hold until the end): a QIODevice a QTextStream
// can sit on. The pieces are gathered and go to the file in large checked
// writes, so a full disk is seen instead of lost in a buffer; a write cut
// short keeps its whole lines and takes the cut one back (writeWholeLines),
// and every later one fails. finish() writes out the rest and tells whether
// every byte reached the file. The file is written in place, so what was
// written stays also when the test ends early; the caller picks a name no
// older file holds.
class StreamedFile : public QIODevice {
public:
    explicit StreamedFile(const QString& path);
    ~StreamedFile() override; // writes out what is gathered and closes

    // Opens the file for writing (creating or truncating it), with
    // QIODevice::Text in `mode` for the platform's line ends.
    bool open(QIODevice::OpenMode mode) override;
    // Writes out the rest and closes; ok only when every byte reached the file.
    SaveResult finish();
    void close() override { finish(); }
    bool isSequential() const override { return true; }
    QString fileName() const { return file_.fileName(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void writeOut();

    QFile file_;
    QByteArray pending_;
    SaveResult state_ { true, QString() };
};

} // namespace corvane::hmi
