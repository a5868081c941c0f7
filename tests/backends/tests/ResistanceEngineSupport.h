#pragma once

// Shared by the resistance test engine tests: reading back the files a run
// wrote, and the simulated hand's calls.
#include "support/SimJournal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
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
// has a hundred thousand lines or more: its bytes are read in place, field
// by field, stopping at the first wrong line.
inline QString sweepFileProblem(const QString& path, const QString& header, int step)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path + QStringLiteral(" does not open");
    const QByteArray bytes = file.readAll();
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    const auto nextLine = [&rest] {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        return line;
    };
    const QByteArray wantedHeader = header.toUtf8();
    if (const QByteArrayView first = nextLine(); first != wantedHeader)
        return QStringLiteral("header of %1: %2").arg(path, QString::fromUtf8(first));
    const qsizetype columns = wantedHeader.count(',') + 1;
    const int stepsPerLeg = 4095 / step + 1;
    const qsizetype lineCount = 1 + rest.count('\n') + (rest.isEmpty() || rest.endsWith('\n') ? 0 : 1);
    if (lineCount != 1 + 10 * 2 * (stepsPerLeg + 499))
        return QStringLiteral("%1 has %2 lines").arg(path).arg(lineCount);

    // "<digits>.<three digits>", as the files write times.
    const auto isTime = [](QByteArrayView t) {
        const qsizetype dot = t.indexOf('.');
        if (dot < 1 || t.size() - dot != 4)
            return false;
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (i != dot && (t[i] < '0' || t[i] > '9'))
                return false;
        }
        return true;
    };
    int lineNumber = 1;
    QByteArrayView line;
    const auto wrong = [&] { return QStringLiteral("%1 line %2: %3").arg(path).arg(lineNumber).arg(QString::fromUtf8(line)); };
    // The first four fields of `line`; false when it has not `columns`.
    QByteArrayView f[4];
    const auto fields = [&] {
        qsizetype start = 0;
        qsizetype n = 0;
        for (qsizetype i = 0; i <= line.size(); ++i) {
            if (i == line.size() || line[i] == ',') {
                if (n < 4)
                    f[n] = line.sliced(start, i - start);
                ++n;
                start = i + 1;
            }
        }
        return n == columns;
    };
    for (int p = 0; p < 10; ++p) {
        for (const QByteArrayView leg : {QByteArrayView("up"), QByteArrayView("down")}) {
            const bool up = leg == QByteArrayView("up");
            double tEnd = 0;
            for (int k = 0; k < stepsPerLeg; ++k) {
                line = nextLine();
                ++lineNumber;
                if (!fields() || f[1].toInt() != p || f[2] != leg || f[3].toInt() != (up ? k * step : 4095 - k * step)
                    || !isTime(f[0]))
                    return wrong();
                tEnd = f[0].toDouble();
            }
            const int end = up ? 4095 : 0;
            for (int d = 1; d <= 499; ++d) {
                line = nextLine();
                ++lineNumber;
                if (!fields() || f[1].toInt() != p || f[2] != leg || f[3].toInt() != end
                    || !qFuzzyCompare(f[0].toDouble(), tEnd + 2.0 * d))
                    return wrong();
            }
        }
    }
    return {};
}

} // namespace resistancetest
