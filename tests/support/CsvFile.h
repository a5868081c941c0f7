#pragma once

// Reading back a comma-separated file a test made the tool write.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace kbtest {

struct CsvFile {
    bool bom = false; // the file started with a UTF-8 byte order mark
    QStringList header;
    QList<QStringList> rows;
};

// The header and the rows of a file, blank lines skipped; empty when the
// file does not open or holds no line.
inline CsvFile readCsv(const QString& path)
{
    CsvFile out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QByteArray bytes = f.readAll();
    out.bom = bytes.startsWith("\xEF\xBB\xBF");
    if (out.bom)
        bytes.remove(0, 3);
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return out;
    out.header = lines.first().split(QLatin1Char(','));
    for (qsizetype i = 1; i < lines.size(); ++i)
        out.rows.append(lines.at(i).split(QLatin1Char(',')));
    return out;
}

} // namespace kbtest
