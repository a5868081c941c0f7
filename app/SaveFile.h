#pragma once

#include <QByteArray>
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
// Missing parent folders are created.
SaveResult saveFileAtomically(const QString& path, const QByteArray& data);

// Writes `data` to an open file (a log or CSV being appended to) and flushes
// it; ok only when every byte was written and the flush succeeded.
SaveResult writeAndFlush(QFileDevice& file, const QByteArray& data);

// Copies `from` to `to` through saveFileAtomically(): a ".bak" copy or an
// export that fails leaves `to` as it was.
SaveResult copyFileAtomically(const QString& from, const QString& to);

// A path for a new file that must not land inside an older one: `path` itself
// when nothing exists there, else the first free "<name>_2<.ext>",
// "<name>_3<.ext>", … in the same folder. The extension is everything from the
// first dot of the file name, so "log.tar.gz" becomes "log_2.tar.gz"; a folder
// path (no dot) becomes "<folder>_2".
QString freeFileName(const QString& path);

} // namespace corvane::hmi
