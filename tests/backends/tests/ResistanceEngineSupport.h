#pragma once

// Shared by the resistance test engine tests: reading back the files a run
// wrote, and the simulated hand's calls.
#include "support/SimJournal.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace resistancetest {

// The lines of a text file, without the empty one after the last newline;
// none when the file does not open.
inline QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace resistancetest
