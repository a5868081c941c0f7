#pragma once

// Shared by the resistance test backend's tests: the lines of a log, a file
// written whole, a chart's series as numbers and its size.
#include "backends/tests/ResistanceTestBackend.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace resistancetest {

inline QStringList lines(const QString& text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

inline QList<double> numbers(const QVariant& v)
{
    QList<double> out;
    for (const QVariant& x : v.toList())
        out << x.toDouble();
    return out;
}

inline int seriesSize(const corvane::hmi::ResistanceTestBackend& b, int entry)
{
    return b.chartModels().at(entry).toMap().value(QStringLiteral("tMs")).toList().size();
}

} // namespace resistancetest
