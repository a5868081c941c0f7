#pragma once

// A folder that cannot be made: a file stands where it should be, which
// stops a writer whoever runs the test (a read-only folder would not stop
// root). What stood there before is removed; the file goes with the guard.

#include <QDir>
#include <QFile>
#include <QString>

namespace kbtest {

class BlockedFolder {
public:
    explicit BlockedFolder(const QString& folder)
        : path_(folder)
    {
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        ok_ = blocker.open(QIODevice::WriteOnly);
    }
    ~BlockedFolder() { QFile::remove(path_); }
    BlockedFolder(const BlockedFolder&) = delete;
    BlockedFolder& operator=(const BlockedFolder&) = delete;

    bool isActive() const { return ok_; }

private:
    QString path_;
    bool ok_ = false;
};

} // namespace kbtest
