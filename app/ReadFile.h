#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::hmi {

// The one way the tool reads a file handed to it (a workbook, a run's CSV, a
// firmware image): regular files only, read with a cap on the bytes, and
// opened without ever waiting. A named pipe in place of the file would hold
// an ordinary opening until someone writes to it, and a link to a device
// such as /dev/zero never ends; both are refused before a byte is read.

struct ReadResult {
    bool ok = false;
    QByteArray data;
    QString error;          // what failed, for the log; empty on success
    bool tooLarge = false;  // the file holds more than the cap
    qint64 size = 0;        // the file's size when it was opened
    explicit operator bool() const { return ok; }
};

// The most read of a document of settings the user hands the tool (an action
// library, a sequence file, a table of codes): far above any real one, and
// little enough to read and parse on the spot.
inline constexpr qint64 kMaxDocumentFileBytes = qint64(16) * 1024 * 1024;

// Opens `path` for reading when it is (or a link leads to) a regular file;
// the descriptor, or -1 with `error` set. `size` receives the file's size.
// The opening does not block whatever the path names. The caller closes the
// descriptor.
int openRegularFile(const QString& path, QString* error, qint64* size = nullptr);

// The whole of the regular file `path` when it holds at most `maxBytes`;
// a larger one is refused with tooLarge set, having read at most maxBytes + 1
// of it (a file that grows while it is read is caught as well).
ReadResult readRegularFile(const QString& path, qint64 maxBytes);

} // namespace corvane::hmi
