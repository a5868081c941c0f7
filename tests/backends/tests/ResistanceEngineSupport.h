#pragma once

// Shared by the resistance test engine tests: reading back the files a run
// wrote, and the simulated hand's calls.
#include "support/SimJournal.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace resistancetest {

// The lines of a text file, without a leading byte order mark and the empty
// line after the last newline; none when the file does not open.
inline QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace resistancetest
