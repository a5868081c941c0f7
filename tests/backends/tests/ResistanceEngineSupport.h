#pragma once

// Shared by the resistance test engine tests: reading back the files a run
// wrote, and the simulated hand's calls.
#include "support/SimJournal.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtNumeric>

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

// What is wrong with a complete sweep file of columns `header` (time, round,
// leg, commanded position first), empty when nothing is: per pass of ten and
// leg the commanded positions 0, step, ... up to 4095 (down from 4095 to 0)
// in order, then 499 dwell samples 2 ms apart at the end position. The file
// has a hundred thousand lines or more: read with plain compares, stopping
// at the first wrong line.
inline QString sweepFileProblem(const QString& path, const QString& header, int step)
{
    const QStringList lines = readLines(path);
    if (lines.value(0) != header)
        return QStringLiteral("header of %1: %2").arg(path, lines.value(0));
    const qsizetype columns = header.count(QLatin1Char(',')) + 1;
    const int stepsPerLeg = 4095 / step + 1;
    if (lines.size() != 1 + 10 * 2 * (stepsPerLeg + 499))
        return QStringLiteral("%1 has %2 lines").arg(path).arg(lines.size());
    static const QRegularExpression time(QStringLiteral("^\\d+\\.\\d{3}$"));
    int i = 1;
    const auto wrong = [&] { return QStringLiteral("%1 line %2: %3").arg(path).arg(i).arg(lines[i]); };
    for (int p = 0; p < 10; ++p) {
        for (const QString leg : {QStringLiteral("up"), QStringLiteral("down")}) {
            const bool up = leg == QLatin1String("up");
            for (int k = 0; k < stepsPerLeg; ++k, ++i) {
                const QStringList f = lines[i].split(QLatin1Char(','));
                if (f.size() != columns || f[1].toInt() != p || f[2] != leg
                    || f[3].toInt() != (up ? k * step : 4095 - k * step) || !time.match(f[0]).hasMatch())
                    return wrong();
            }
            const int end = up ? 4095 : 0;
            const double tEnd = lines[i - 1].section(QLatin1Char(','), 0, 0).toDouble();
            for (int d = 1; d <= 499; ++d, ++i) {
                const QStringList f = lines[i].split(QLatin1Char(','));
                if (f.size() != columns || f[1].toInt() != p || f[2] != leg || f[3].toInt() != end
                    || !qFuzzyCompare(f[0].toDouble(), tEnd + 2.0 * d))
                    return wrong();
            }
        }
    }
    return {};
}

} // namespace resistancetest
