// The resistance test backend's charts from a run's files: thinning to the
// pixel columns a card draws, the CSV rows in every form, folders in both
// layouts, and hostile files in a run folder. A file read in pieces side by
// side is tst_resistancechartchunks.
#include "ResistanceBackendSupport.h"

#include "support/LineRaster.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvane::hmi;
using namespace resistancetest;

namespace {

// The cells a line through the points passes on a width x height grid over
// [tMin, tMax] x [0, 4095].
QVector<bool> rasterize(const QList<QPointF>& points, double tMin, double tMax, int width, int height)
{
    return kbtest::rasterizeLine(points, tMin, tMax, 0.0, 4095.0, width, height);
}

} // namespace

class TstResistanceChartFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanupTestCase() { QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively(); }

    void decimate_data();
    void decimate();
    void pixelColumns_data();
    void pixelColumns();
    void pixelColumnsCoverSamePixels();
    void readsAndLoadsFolder();
    void readsRows_data();
    void readsRows();
    void hostileFilesInARunFolder_data();
    void hostileFilesInARunFolder();
};

void TstResistanceChartFiles::decimate_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("lastTimeNaN");
    QTest::addColumn<int>("expectedSize");
    QTest::addColumn<int>("expectedStep");
    QTest::newRow("empty") << 0 << 12000 << false << 0 << 1;
    QTest::newRow("exactly the limit") << 12000 << 12000 << false << 12000 << 1;
    QTest::newRow("one over the limit") << 12001 << 12000 << false << 6001 << 2;
    QTest::newRow("20000 rows: step 2 plus the last row") << 20000 << 12000 << false << 10001 << 2;
    QTest::newRow("limit below 3 keeps everything") << 50 << 2 << false << 50 << 1;
    QTest::newRow("100 rows, limit 30: step 4") << 100 << 30 << false << 25 + 1 << 4;
    // The last kept point is the last row, but its time is not a number.
    QTest::newRow("not-a-number time") << 7 << 3 << true << 3 + 1 << 3;
}

void TstResistanceChartFiles::decimate()
{
    QFETCH(int, n);
    QFETCH(int, limit);
    QFETCH(bool, lastTimeNaN);
    QFETCH(int, expectedSize);
    QFETCH(int, expectedStep);
    QVector<double> t, fb, cmd;
    for (int i = 0; i < n; ++i) {
        t << i * 0.5;
        fb << i + 1000;
        cmd << i;
    }
    if (lastTimeNaN && n > 0)
        t.last() = std::numeric_limits<double>::quiet_NaN();
    ResistanceTestBackend::decimateSeries(t, fb, cmd, limit);
    QCOMPARE(t.size(), expectedSize);
    QCOMPARE(fb.size(), expectedSize);
    QCOMPARE(cmd.size(), expectedSize);
    if (n == 0)
        return;
    // Kept rows are every step-th one, the three series together, and the
    // series end with the file's last row.
    const int regular = (n - 1) / expectedStep + 1;
    for (int k = 0; k < std::min<int>(regular, expectedSize); ++k) {
        QCOMPARE(cmd[k], double(k * expectedStep));
        QCOMPARE(fb[k], double(k * expectedStep + 1000));
    }
    QCOMPARE(cmd.last(), double(n - 1));
    QVERIFY(cmd.size() <= limit + 1 || limit < 3);
}

void TstResistanceChartFiles::pixelColumns_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("spikeAt"); // -1: none
    QTest::addColumn<bool>("whole");
    QTest::newRow("shorter than the width") << 300 << 400 << 150 << true;
    QTest::newRow("as long as the width") << 400 << 400 << 7 << true;
    QTest::newRow("no width: every point") << 12001 << 0 << 5000 << true;
    QTest::newRow("one-sample spike in the middle") << 12001 << 400 << 6007 << false;
    QTest::newRow("spike on the first sample") << 12001 << 400 << 0 << false;
    QTest::newRow("spike on the last sample") << 12001 << 400 << 12000 << false;
    QTest::newRow("one column") << 5000 << 1 << 2500 << false;
}

// A slow ramp with a one-sample spike: the reduced series keeps the spike,
// the first and the last point, stays in time order and holds at most four
// points per column; a series no longer than the width comes back whole.
void TstResistanceChartFiles::pixelColumns()
{
    QFETCH(int, n);
    QFETCH(int, columns);
    QFETCH(int, spikeAt);
    QFETCH(bool, whole);
    QVector<double> t, y;
    for (int i = 0; i < n; ++i) {
        t << 0.25 * (i + 1);
        y << 1000 + (i % 500);
    }
    if (spikeAt >= 0)
        y[spikeAt] = 4000;
    const QList<QPointF> out = ResistanceTestBackend::samplePixelColumns(t, y, t.first(), t.last(), columns);
    if (whole) {
        QCOMPARE(out.size(), qsizetype(n));
        for (int i = 0; i < n; ++i)
            QCOMPARE(out[i], QPointF(t[i], y[i]));
        return;
    }
    QVERIFY(out.size() < n);
    QVERIFY(out.size() <= 4 * columns);
    QCOMPARE(out.first(), QPointF(t.first(), y.first()));
    QCOMPARE(out.last(), QPointF(t.last(), y.last()));
    QVERIFY(out.contains(QPointF(t[spikeAt], 4000)));
    for (qsizetype i = 1; i < out.size(); ++i)
        QVERIFY(out[i].x() > out[i - 1].x());
}

// Fast triangles with noise, far more points than pixels: the reduced
// series passes exactly the pixels that all points pass, for both series
// a card draws. Plain thinning to as many points does not.
void TstResistanceChartFiles::pixelColumnsCoverSamePixels()
{
    QVector<double> t, fb, cmd;
    quint32 seed = 12345;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 24) - 128.0;
    };
    for (int i = 0; i < 20000; ++i) {
        t << 0.25 * i;
        const int phase = i % 74;
        cmd << (phase < 37 ? phase : 74 - phase) * 100.0;
        fb << std::clamp(cmd.last() + noise(), 0.0, 4095.0);
    }
    fb[13001] = 4095; // a single spike
    const int width = 300;
    const int height = 120;
    for (const QVector<double>* y : {&fb, &cmd}) {
        const QList<QPointF> all = ResistanceTestBackend::samplePixelColumns(t, *y, 0, t.last(), 0);
        const QList<QPointF> reduced = ResistanceTestBackend::samplePixelColumns(t, *y, 0, t.last(), width);
        QVERIFY(reduced.size() <= 4 * width);
        QCOMPARE(all.size(), t.size());
        QVERIFY(rasterize(all, 0, t.last(), width, height) == rasterize(reduced, 0, t.last(), width, height));

        QVector<double> tt = t, a = *y, b = *y;
        ResistanceTestBackend::decimateSeries(tt, a, b, int(reduced.size()));
        QList<QPointF> thinned;
        for (qsizetype i = 0; i < tt.size(); ++i)
            thinned << QPointF(tt[i], a[i]);
        QVERIFY(rasterize(all, 0, t.last(), width, height) != rasterize(thinned, 0, t.last(), width, height));
    }
}

void TstResistanceChartFiles::readsAndLoadsFolder()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("joint_1_slow.csv"),
              "t_ms,round,leg,cmd_pos,fb_pos,vel,cur\n"
              "1.500,0,up,10,20,0,0\n"
              "x,0,up,1,2,0,0\n"     // time not a number
              "2.0,0,up,11\n"        // four fields
              "\n"
              "2.5,0,up,,21,0,0\n"   // empty commanded field
              "3.000,0,down,12,22\n" // five fields are enough
              "4,0,down,13,-23,0,0\n"
              "5,0,down,14,-2");      // cut short: no line end
    writeFile(dir.filePath("joint_2_fast.csv"), "t_ms,round,leg,cmd_pos,fb_pos,vel,cur\n");
    writeFile(dir.filePath("joint_3_slow.csv"), "");

    QVector<double> t, fb, cmd;
    QVERIFY(ResistanceTestBackend::readResistanceCsv(dir.filePath("joint_1_slow.csv"), t, fb, cmd));
    QCOMPARE(t, QVector<double>({1.5, 3.0, 4.0}));
    QCOMPARE(cmd, QVector<double>({10, 12, 13}));
    QCOMPARE(fb, QVector<double>({20, 22, -23}));
    QVERIFY(!ResistanceTestBackend::readResistanceCsv(dir.filePath("joint_2_fast.csv"), t, fb, cmd));
    QVERIFY(!ResistanceTestBackend::readResistanceCsv(dir.filePath("joint_3_slow.csv"), t, fb, cmd));
    QVERIFY(!ResistanceTestBackend::readResistanceCsv(dir.filePath("missing.csv"), t, fb, cmd));

    ResistanceTestBackend b;
    // A first load fills entry 1 (joint 1 fast) from another folder; the
    // second load must empty it again.
    QTemporaryDir other;
    writeFile(other.filePath("joint_1_fast.csv"), "h\n1,0,up,2,3\n");
    b.loadFolder(other.path());
    QCOMPARE(seriesSize(b, 1), 1);

    QSignalSpy charts(&b, &ResistanceTestBackend::chartModelsChanged);
    QSignalSpy folder(&b, &ResistanceTestBackend::outputDirChanged);
    b.loadFolder(dir.path() + QStringLiteral("//./"));
    QCOMPARE(b.outputDir(), dir.path());
    QCOMPARE(folder.count(), 1);
    QCOMPARE(charts.count(), 1);
    QCOMPARE(lines(b.logText()).last(),
             QStringLiteral("[信息] 已从本地文件夹加载曲线: %1（检测到 3 个 CSV 文件）").arg(dir.path()));
    const QVariantMap first = b.chartModels().at(0).toMap();
    QCOMPARE(first.value("title").toString(), QStringLiteral("关节1 — 慢速"));
    QCOMPARE(numbers(first.value("tMs")), QList<double>({1.5, 3.0, 4.0}));
    QCOMPARE(numbers(first.value("fbPos")), QList<double>({20, 22, -23}));
    QCOMPARE(numbers(first.value("cmdPos")), QList<double>({10, 12, 13}));
    for (int i = 1; i < 20; ++i)
        QCOMPARE(seriesSize(b, i), 0);

    // An empty folder name changes nothing.
    b.loadFolder(QString());
    QCOMPARE(folder.count(), 1);

    // A long file: the chart holds what reading and thinning it give, a
    // bad row in the middle left out before the thinning counts.
    {
        QTemporaryDir longDir;
        QByteArray body = "t_ms,round,leg,cmd_pos,fb_pos,cur\n";
        for (int r = 0; r < 24001; ++r) {
            body += r == 9000 ? QByteArray("bad,0,up,1,2,0\n")
                              : QByteArray::number(r * 0.25, 'f', 3) + ",0,up," + QByteArray::number(r % 4096)
                                    + "," + QByteArray::number((r * 7) % 4096) + ",41\n";
        }
        writeFile(longDir.filePath("joint_1_slow.csv"), body);
        QVector<double> lt, lfb, lcmd;
        QVERIFY(ResistanceTestBackend::readResistanceCsv(longDir.filePath("joint_1_slow.csv"), lt, lfb, lcmd));
        QCOMPARE(lt.size(), 24000);
        ResistanceTestBackend::decimateSeries(lt, lfb, lcmd);
        b.loadFolder(longDir.path());
        const QVariantMap entry = b.chartModels().at(0).toMap();
        QCOMPARE(numbers(entry.value("tMs")), QList<double>(lt));
        QCOMPARE(numbers(entry.value("fbPos")), QList<double>(lfb));
        QCOMPARE(numbers(entry.value("cmdPos")), QList<double>(lcmd));
        QCOMPARE(b.chartPointCount(0), int(lt.size()));
        QCOMPARE(lt.size(), 12001); // every second row and the last one
        b.loadFolder(dir.path());
    }

    // The twenty-joint layout finds its files by case and joint.
    writeFile(dir.filePath("case4_joint_20.csv"), "t_ms,round,leg,cmd_pos,fb_pos,cur\n0.000,0,up,0,5,1\n");
    b.setLease(HandLease(), 20);
    b.loadFolder(dir.path());
    QCOMPARE(lines(b.logText()).last(),
             QStringLiteral("[信息] 已从本地文件夹加载曲线: %1（检测到 1 个 CSV 文件）").arg(dir.path()));
    QCOMPARE(seriesSize(b, 19), 1);
    QCOMPARE(seriesSize(b, 0), 0);
}

void TstResistanceChartFiles::readsRows_data()
{
    // Each body follows a header line; the expected rows as (t, cmd, fb).
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<QPointF>>("tAndCmd");
    QTest::addColumn<QList<double>>("fb");
    const QByteArray next = "9,0,up,8,7\n";
    QTest::newRow("engine row") << "1.25,0,up,10,20,0,0\n" + next << QList<QPointF>{{1.25, 10}, {9, 8}}
                                << QList<double>{20, 7};
    // A file cut by a full disk: a last line without its line end is no row,
    // however many fields it seems to hold.
    QTest::newRow("last line without line end")
        << next + "1.25,0,up,10,20" << QList<QPointF>{{9, 8}} << QList<double>{7};
    QTest::newRow("last line without line end, CR") << next + "1.25,0,up,10,20\r" << QList<QPointF>{{9, 8}}
                                                    << QList<double>{7};
    QTest::newRow("CR LF after the feedback") << "1.25,0,up,10,20\r\n" + next << QList<QPointF>{{1.25, 10}, {9, 8}}
                                              << QList<double>{20, 7};
    QTest::newRow("CR LF after more fields") << "1.25,0,up,10,20,5\r\n" + next
                                             << QList<QPointF>{{1.25, 10}, {9, 8}} << QList<double>{20, 7};
    QTest::newRow("signs and decimals") << "-0.5,0,down,-3.75,4095.125,1\n" + next
                                        << QList<QPointF>{{-0.5, -3.75}, {9, 8}} << QList<double>{4095.125, 7};
    QTest::newRow("leading plus") << "+2,0,up,+3,4\n" + next << QList<QPointF>{{2, 3}, {9, 8}}
                                  << QList<double>{4, 7};
    QTest::newRow("blanks around a number") << " 2 ,0,up,3,4\n" + next << QList<QPointF>{{2, 3}, {9, 8}}
                                            << QList<double>{4, 7};
    QTest::newRow("sixteen digits") << "1234567890123456,0,up,1,2\n" + next
                                    << QList<QPointF>{{1234567890123456.0, 1}, {9, 8}} << QList<double>{2, 7};
    QTest::newRow("exponent") << "1e3,0,up,1,2\n" + next << QList<QPointF>{{1000, 1}, {9, 8}}
                              << QList<double>{2, 7};
    QTest::newRow("empty fields 1 and 2") << "1,,,2,3\n" + next << QList<QPointF>{{1, 2}, {9, 8}}
                                          << QList<double>{3, 7};
    QTest::newRow("comma after the feedback") << "1,0,up,2,3,\n" + next << QList<QPointF>{{1, 2}, {9, 8}}
                                              << QList<double>{3, 7};
    QTest::newRow("two decimal points") << "1.2.3,0,up,1,2\n" + next << QList<QPointF>{{9, 8}} << QList<double>{7};
    QTest::newRow("empty commanded") << "1,0,up,,2\n" + next << QList<QPointF>{{9, 8}} << QList<double>{7};
    QTest::newRow("four fields") << "1,0,up,2\n" + next << QList<QPointF>{{9, 8}} << QList<double>{7};
    QTest::newRow("four fields, CR LF") << "1,0,up,2\r\n" + next << QList<QPointF>{{9, 8}} << QList<double>{7};
    QTest::newRow("a sign alone") << "-,0,up,1,2\n" + next << QList<QPointF>{{9, 8}} << QList<double>{7};
    QTest::newRow("letter after the feedback") << "1,0,up,2,3x,0\n" + next << QList<QPointF>{{9, 8}}
                                               << QList<double>{7};
    QTest::newRow("letter after the time") << "1s,0,up,2,3\n" + next << QList<QPointF>{{9, 8}}
                                           << QList<double>{7};
    QTest::newRow("line feed inside the fields") << "1,0\nup,2,3\n" + next << QList<QPointF>{{9, 8}}
                                                 << QList<double>{7};
}

// Rows as the engines write them and every other form, each followed by a
// good row that must still be read.
void TstResistanceChartFiles::readsRows()
{
    QFETCH(QByteArray, body);
    QFETCH(QList<QPointF>, tAndCmd);
    QFETCH(QList<double>, fb);
    QTemporaryDir dir;
    writeFile(dir.filePath("rows.csv"), "t_ms,round,leg,cmd_pos,fb_pos,cur\n" + body);
    QVector<double> t, b, c;
    QVERIFY(ResistanceTestBackend::readResistanceCsv(dir.filePath("rows.csv"), t, b, c));
    QList<QPointF> got;
    for (qsizetype i = 0; i < t.size(); ++i)
        got << QPointF(t[i], c[i]);
    QCOMPARE(got, tAndCmd);
    QCOMPARE(QList<double>(b), fb);
}

void TstResistanceChartFiles::hostileFilesInARunFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("link to /dev/zero") << "zero" << "not a regular file";
    QTest::newRow("pipe") << "pipe" << "not a regular file";
    QTest::newRow("larger than any sweep") << "large" << "larger than 268435456 bytes";
}

// A folder handed to the page may hold anything under a sweep's name: it is
// left out with a word in the log, and reading it neither waits for a writer
// that never comes nor fills memory from a device that never ends.
void TstResistanceChartFiles::hostileFilesInARunFolder()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("joint_1_slow.csv"));
    if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        // Sparse: the size without the disk space.
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(qint64(257) * 1024 * 1024));
    }
    writeFile(dir.filePath(QStringLiteral("joint_1_fast.csv")), "h\n1,0,up,2,3\n");
    const QRegularExpression said(QStringLiteral("^\\[ResistanceTestBackend\\] cannot read %1: %2$")
                                      .arg(QRegularExpression::escape(path), QRegularExpression::escape(reason)));
    QTest::ignoreMessage(QtWarningMsg, said);
    QFuture<bool> read = QtConcurrent::run([path] {
        QVector<double> t, fb, cmd;
        return ResistanceTestBackend::readResistanceCsv(path, t, fb, cmd);
    });
    const bool done = QTest::qWaitFor([&read] { return read.isFinished(); }, 10000);
    if (!done && kind == QLatin1String("pipe")) {
        // Lets the waiting read go on, so that the test can end.
        ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK));
        read.waitForFinished();
    }
    QVERIFY(done);
    QVERIFY(!read.result());

    // The page loads the rest of the folder.
    ResistanceTestBackend b;
    QTest::ignoreMessage(QtWarningMsg, said);
    b.loadFolder(dir.path());
    QCOMPARE(seriesSize(b, 0), 0);
    QCOMPARE(seriesSize(b, 1), 1);
}

QTEST_GUILESS_MAIN(TstResistanceChartFiles)
#include "tst_resistancechartfiles.moc"
