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

bool forbiddenInFileName(QChar c)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    return c.unicode() < 32 || forbidden.contains(c);
}

// A leading dot would hide the file, and ".." is a step to the parent folder
// wherever the text ends up between separators: the first dot of a name and
// every dot right after another dot become "_".
void defuseDots(QString& text)
{
    QChar previous;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('.') && (i == 0 || previous == QLatin1Char('.')))
            text[i] = QLatin1Char('_');
        previous = c;
    }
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
    QString out = deviceText;
    for (QChar& c : out) {
        if (c.isSpace() || forbiddenInFileName(c))
            c = QLatin1Char('_');
    }
    if (out.isEmpty())
        return QStringLiteral("unknown");
    defuseDots(out);
    return out;
}

QString sanitizeFileComponent(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (forbiddenInFileName(c))
            c = QLatin1Char('_');
    }
    out = out.trimmed();
    if (out.isEmpty())
        return QStringLiteral("unknown");
    defuseDots(out);
    return out;
}

} // namespace corvane::hmi
