/*
 * Converts between local paths and the URLs of file dialogs, returning an empty result where there
 * is nothing to convert.
 */
#include "backends/components/FileDialogPaths.h"

namespace corvane::hmi {

QUrl localPathToFileUrl(const QString& path)
{
    if (path.isEmpty())
        return QUrl();
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QUrl::fromLocalFile(p);
}

QString fileUrlToLocalPath(const QUrl& url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    if (!url.isEmpty() && url.scheme().isEmpty()) {
        QString path = url.path(QUrl::FullyDecoded);
        // Parsing splits a bare "logs/a?b.txt" into path "logs/a" and query "b.txt"; the separator
        // belongs to neither part, so it is put back.
        if (url.hasQuery())
            path += QLatin1Char('?') + url.query(QUrl::FullyDecoded);
        if (url.hasFragment())
            path += QLatin1Char('#') + url.fragment(QUrl::FullyDecoded);
        return path;
    }
    return QString();
}

FileDialogPaths::FileDialogPaths(QObject* parent)
    : QObject(parent)
{
}

} // namespace corvane::hmi
