#pragma once

#include <QFile>
#include <QString>
#include <QTextStream>
#include <QTime>

// The log views of the legacy panels: their line form and their save.
namespace legacylog {

// "[hh:mm:ss] message", in local time.
inline QString stamped(const QString& message)
{
    return QStringLiteral("[") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("] ")
        + message;
}

// Writes the log's text as UTF-8, replacing the file; false when it cannot
// be opened.
inline bool save(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << text;
    out.flush();
    return true;
}

} // namespace legacylog
