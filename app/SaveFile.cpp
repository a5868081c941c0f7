#include "app/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

namespace corvane::hmi {

namespace {

SaveResult failure(const QString& what, const QString& path, const QString& reason)
{
    return SaveResult { false, QStringLiteral("%1 %2: %3").arg(what, path, reason) };
}

} // namespace

SaveResult saveFileAtomically(const QString& path, const QByteArray& data)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return failure(QStringLiteral("cannot create the folder of"), path, QStringLiteral("mkpath failed"));

    // Unbuffered: with a buffer, a write that fits it reports the full count
    // and the failed flush inside commit() is ignored, so a truncated file
    // would replace the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(QStringLiteral("cannot open"), path, file.errorString());

    qint64 written = 0;
    while (written < data.size()) {
        const qint64 n = file.write(data.constData() + written, data.size() - written);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return failure(QStringLiteral("cannot write"), path, reason);
        }
        written += n;
    }
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(QStringLiteral("cannot write"), path, reason);
    }
    if (!file.commit())
        return failure(QStringLiteral("cannot commit"), path, file.errorString());
    return SaveResult { true, QString() };
}

SaveResult writeAndFlush(QFileDevice& file, const QByteArray& data)
{
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 n = file.write(data.constData() + written, data.size() - written);
        if (n <= 0)
            return failure(QStringLiteral("cannot write"), file.fileName(), file.errorString());
        written += n;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return failure(QStringLiteral("cannot flush"), file.fileName(), file.errorString());
    return SaveResult { true, QString() };
}

SaveResult copyFileAtomically(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("cannot read"), from, source.errorString());
    const QByteArray data = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return failure(QStringLiteral("cannot read"), from, source.errorString());
    return saveFileAtomically(to, data);
}

QString freeFileName(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'), 1);
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString suffix = dot < 0 ? QString() : name.mid(dot);
    const QDir folder = info.dir();
    for (int n = 2;; ++n) {
        const QString candidate = folder.filePath(QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

} // namespace corvane::hmi
