#pragma once

// Files and folders named to the second: makes the names of the coming
// seconds taken, so a new run started in any of them meets a clash whatever
// second it starts in.
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace kbtest {

// `path` carries a time stamp in `format` in its last path part. For each of
// the next `seconds` seconds after that stamp, makes the same name with that
// second's stamp: a file holding `content`, or a folder when `content` is
// null. Returns the paths made (empty when no stamp was found).
inline QStringList takeComingSeconds(const QString& path, const QString& format, int seconds,
                                     const QByteArray& content = QByteArray())
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype length = QDateTime::currentDateTime().toString(format).size();
    QStringList made;
    for (qsizetype at = name.size() - length; at >= 0; --at) {
        const QDateTime when = QDateTime::fromString(name.mid(at, length), format);
        if (!when.isValid())
            continue;
        for (int s = 1; s <= seconds; ++s) {
            QString other = name;
            other.replace(at, length, when.addSecs(s).toString(format));
            const QString otherPath = info.dir().filePath(other);
            if (content.isNull()) {
                QDir().mkpath(otherPath);
            } else {
                QFile f(otherPath);
                if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
                    return {};
            }
            made << otherPath;
        }
        break;
    }
    return made;
}

} // namespace kbtest
