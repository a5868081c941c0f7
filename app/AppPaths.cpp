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

// The UTF-8 bytes a part may take: three of them with the fixed text around
// them (tags, version, time stamp, a "_2" of a free name, the extension) stay
// well within the 255 bytes a file name may have.
constexpr qsizetype kMaxPartBytes = 64;

// The longest start of `text` that fits kMaxPartBytes in UTF-8, cut between
// characters (never inside a surrogate pair).
void boundLength(QString& text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        qsizetype width = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pair)
            width = 4;
        if (bytes + width > kMaxPartBytes) {
            text.truncate(i);
            return;
        }
        bytes += width;
        if (pair)
            ++i;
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
    boundLength(out);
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
    boundLength(out);
    out = out.trimmed();
    if (out.isEmpty())
        return QStringLiteral("unknown");
    defuseDots(out);
    return out;
}

} // namespace corvane::hmi
