#pragma once

// A save tried on a disk that has room for one byte less than the new file.
// The target holds `old`; the save runs once without a limit to learn the
// new file, `old` is put back, and the same save runs again with every file
// the process writes limited to one byte below the new file's size. The save
// itself is the caller's real call (a backend's slot, a page's button) and
// returns what the user was shown.
#include "support/FileSizeLimit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <utility>

namespace kbtest {

struct LimitedSave {
    QByteArray fresh;   // the file a save without a limit wrote
    QString shown;      // what the save under the limit showed
    QByteArray after;   // the target's bytes after that save
    QStringList strays; // files left in the target's folder beside those there before
};

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool putBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

template <class Save>
LimitedSave saveOverTheLimit(const QString& path, const QByteArray& old, Save&& save)
{
    LimitedSave out;
    const QDir folder = QFileInfo(path).dir();
    const auto names = [&folder] { return folder.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); };
    if (!putBytes(path, old))
        return out;
    save();
    out.fresh = fileBytes(path);
    if (!putBytes(path, old) || out.fresh.size() < 2)
        return out;
    const QStringList before = names();
    {
        FileSizeLimit guard(out.fresh.size() - 1);
        out.shown = std::forward<Save>(save)();
    }
    out.after = fileBytes(path);
    for (const QString& name : names())
        if (!before.contains(name))
            out.strays << name;
    return out;
}

} // namespace kbtest
