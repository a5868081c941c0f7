// The resistance test backend reads a file's rows in pieces side by side:
// joined, they are the rows one pass over the file gives, wherever the
// boundaries between pieces fall. Built twice, as the rows take long: for
// whole files (KB_CUT_FILES 0: empty, header only, the last line with or
// without its line feed) and for files cut at a boundary (KB_CUT_FILES 1).
#include "ResistanceBackendSupport.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace corvane::hmi;
using namespace resistancetest;

namespace {

constexpr bool kCutFiles = KB_CUT_FILES;

} // namespace

class TstResistanceChartChunks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void piecesJoinLikeOnePass_data();
    void piecesJoinLikeOnePass();
};

void TstResistanceChartChunks::piecesJoinLikeOnePass_data()
{
    // kind: what the file holds; shift: bytes added to the first row, moving
    // every later line across the boundaries between pieces; ending: 0 the
    // last line ended, 1 not ended, 2 the file cut right at the last
    // boundary, 3 one byte past it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("ending");
    if (!kCutFiles) {
        QTest::newRow("empty file") << "empty" << 0 << 0;
        QTest::newRow("header only") << "header" << 0 << 0;
        QTest::newRow("header only, no line feed") << "header" << 0 << 1;
    }
    for (int ending = kCutFiles ? 2 : 0; ending < (kCutFiles ? 4 : 2); ++ending) {
        for (int shift = 0; shift < 32; ++shift)
            QTest::addRow("rows, shift %d, ending %d", shift, ending) << "rows" << shift << ending;
    }
}

// A file's rows are parsed in pieces side by side; joined, they are the rows
// one pass over the file gives, thinned the same, whatever line a boundary
// between two pieces falls into: a bad row, a CR LF row, a blank line, the
// last line with or without its line feed.
void TstResistanceChartChunks::piecesJoinLikeOnePass()
{
    QFETCH(QString, kind);
    QFETCH(int, shift);
    QFETCH(int, ending);
    const QByteArray header = "t_ms,round,leg,cmd_pos,fb_pos,cur";
    const qsizetype piece = ResistanceTestBackend::kChartPieceBytes;
    QByteArray file;
    int rowCount = 0;
    int badRows = 0;
    if (kind == QLatin1String("header")) {
        file = ending == 0 ? header + '\n' : header;
    } else if (kind == QLatin1String("rows")) {
        QByteArray body;
        QList<qsizetype> lineStarts;
        for (int r = 0; body.size() < 3 * piece + piece / 2; ++r) {
            lineStarts << body.size();
            body += QByteArray::number(r * 0.25, 'f', 3) + ",0,up," + QByteArray::number(r % 4096) + ","
                + QByteArray::number((r * 7) % 4096) + ",41" + QByteArray(r == 0 ? shift : 0, '0') + '\n';
        }
        rowCount = int(lineStarts.size());
        const auto lineAt = [&](qsizetype offset) {
            return qsizetype(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin()) - 1;
        };
        // At each boundary between pieces one line changed without changing
        // its length: at the first the line holding the first byte after it
        // gets a time that is no number, at the second the line holding the
        // last byte before it is blanked, at the third the line after it has
        // CR LF (a row still). A boundary that falls between two lines has a
        // good row on its other side.
        for (int k = 1; k <= 3; ++k) {
            const qsizetype line = lineAt(k == 2 ? k * piece - 1 : k * piece);
            const qsizetype start = lineStarts.at(line);
            const qsizetype lineFeed = body.indexOf('\n', start);
            if (k == 1)
                body[start] = 'x';
            else if (k == 2)
                body.replace(start, lineFeed - start, QByteArray(lineFeed - start, ' '));
            else
                body[lineFeed - 1] = '\r';
            badRows += k < 3 ? 1 : 0;
        }
        if (ending == 1)
            body.chop(1);
        else if (ending >= 2)
            body.truncate(3 * piece + (ending - 2));
        file = header + '\n' + body;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("joint_1_slow.csv"));
    writeFile(path, file);

    QVector<double> t, fb, cmd;
    QCOMPARE(ResistanceTestBackend::readResistanceCsv(path, t, fb, cmd), kind == QLatin1String("rows"));
    if (kind == QLatin1String("rows")) {
        // A last line without its line end is left out.
        if (ending < 2)
            QCOMPARE(t.size(), rowCount - badRows - (ending == 1 ? 1 : 0));
        QVERIFY(t.size() > 2 * ResistanceTestBackend::kMaxChartPoints);
    }
    ResistanceTestBackend::decimateSeries(t, fb, cmd);

    ResistanceTestBackend b;
    b.reloadCharts(dir.path());
    const QVariantMap entry = b.chartModels().at(0).toMap();
    QCOMPARE(numbers(entry.value("tMs")), QList<double>(t));
    QCOMPARE(numbers(entry.value("fbPos")), QList<double>(fb));
    QCOMPARE(numbers(entry.value("cmdPos")), QList<double>(cmd));
    QCOMPARE(b.chartPointCount(0), int(t.size()));
}

QTEST_GUILESS_MAIN(TstResistanceChartChunks)
#include "tst_resistancechartchunks.moc"
