#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace corvane::hmi {

namespace {

QString created(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

} // namespace

QString appDataDir()
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (path.isEmpty())
        path = QCoreApplication::applicationDirPath();
    return created(path);
}

QString logsDir()
{
    return created(appDataDir() + QStringLiteral("/logs"));
}

QString exportDir()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return created(appDataDir());
    return created(documents + QStringLiteral("/Kaldor-Bench"));
}

QString fileNamePart(const QString& deviceText)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString out = deviceText;
    for (QChar& c : out) {
        if (c.isSpace() || forbidden.contains(c))
            c = QLatin1Char('_');
    }
    if (out.isEmpty())
        return QStringLiteral("unknown");
    return out;
}

} // namespace corvane::hmi
