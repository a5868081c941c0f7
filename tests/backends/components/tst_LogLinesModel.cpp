// The lines model of the log views: the text follows every append at once
// while the rows follow at most twenty times a second (a line after a pause
// at once), the limit keeps the newest entries in the text and in the rows,
// and a range of rows reads and copies as the lines it covers.

#include "backends/components/LogLinesModel.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <vector>

using corvane::hmi::LogLinesModel;

namespace {

QStringList numbered(int from, int to)
{
    QStringList out;
    for (int i = from; i < to; ++i)
        out << QStringLiteral("line %1").arg(i);
    return out;
}

QStringList rowsOf(const LogLinesModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.data(model.index(row), LogLinesModel::LineRole).toString();
    return out;
}

// Delivers events until the rows have every line (at most timeoutMs).
bool settle(const LogLinesModel& model, int timeoutMs = 5000)
{
    return QTest::qWaitFor([&] { return model.isSettled(); }, timeoutMs);
}

} // namespace

class tst_LogLinesModel : public QObject {
    Q_OBJECT

private slots:
    void textAtOnceRowsSoon();
    void lineAfterPauseShowsAtOnce();
    void streamIsPaced();
    void limitKeepsTheNewest_data();
    void limitKeepsTheNewest();
    void lowerLimitLater();
    void clearEmptiesAtOnce();
    void textBetween_data();
    void textBetween();
    void copyPutsTheRangeOnTheClipboard();
};

void tst_LogLinesModel::textAtOnceRowsSoon()
{
    LogLinesModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.appendLine(QStringLiteral("first"));
    model.appendLines({QStringLiteral("second\n  more of it"), QString(), QStringLiteral("fourth")});
    // The text has them now, the rows with the next refresh: one change.
    QCOMPARE(model.text(), QStringLiteral("first\nsecond\n  more of it\n\nfourth"));
    QCOMPARE(model.lineCount(), 4);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.isSettled());
    QVERIFY(settle(model));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(rowsOf(model), QStringList({"first", "second\n  more of it", "", "fourth"}));
    QCOMPARE(model.lines(), rowsOf(model));
    QCOMPARE(model.roleNames().value(LogLinesModel::LineRole), QByteArray("line"));
}

void tst_LogLinesModel::lineAfterPauseShowsAtOnce()
{
    LogLinesModel model;
    model.appendLine(QStringLiteral("a"));
    QVERIFY(settle(model));
    // Past the refresh interval the model is idle again: the next line
    // shows with the next turn of the event loop, not a tick later.
    QTest::qWait(3 * LogLinesModel::kRefreshMs);
    model.appendLine(QStringLiteral("b"));
    QCoreApplication::processEvents();
    QCOMPARE(model.rowCount(), 2);
}

void tst_LogLinesModel::streamIsPaced()
{
    LogLinesModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // A line every 2 ms for 600 ms, as a firmware update logs its packets.
    QElapsedTimer clock;
    clock.start();
    int lines = 0;
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, &model, [&] { model.appendLine(QStringLiteral("packet %1").arg(lines++)); });
    feed.start(2);
    QTest::qWaitFor([&] { return clock.elapsed() >= 600; }, 5000);
    feed.stop();
    const qint64 elapsed = clock.elapsed();
    QVERIFY(settle(model));
    QCOMPARE(model.rowCount(), lines);
    QCOMPARE(model.text(), numbered(0, lines).join('\n').replace(QStringLiteral("line"), QStringLiteral("packet")));
    // One refresh at the first line, then at most one a tick; a busy machine
    // only makes the ticks later and fewer.
    QVERIFY2(lines > inserted.count() * 2, qPrintable(QStringLiteral("%1 lines, %2 refreshes").arg(lines).arg(inserted.count())));
    QVERIFY2(inserted.count() <= 2 + elapsed / LogLinesModel::kRefreshMs,
             qPrintable(QStringLiteral("%1 refreshes in %2 ms").arg(inserted.count()).arg(elapsed)));
}

void tst_LogLinesModel::limitKeepsTheNewest_data()
{
    QTest::addColumn<int>("shownFirst"); // lines the rows have before the burst
    QTest::addColumn<int>("burst");
    QTest::newRow("rows make room") << 4 << 3;
    QTest::newRow("burst beyond the limit") << 4 << 12;
    QTest::newRow("from empty, beyond the limit") << 0 << 9;
}

void tst_LogLinesModel::limitKeepsTheNewest()
{
    QFETCH(int, shownFirst);
    QFETCH(int, burst);
    LogLinesModel model(5);
    model.appendLines(numbered(0, shownFirst));
    QVERIFY(settle(model));
    model.appendLines(numbered(shownFirst, shownFirst + burst));
    const int total = shownFirst + burst;
    const QStringList newest = numbered(std::max(0, total - 5), total);
    // The text keeps the limit at once; the rows keep theirs until the refresh.
    QCOMPARE(model.text(), newest.join('\n'));
    QCOMPARE(model.lines(), newest);
    QCOMPARE(model.rowCount(), shownFirst);
    QVERIFY(settle(model));
    QCOMPARE(rowsOf(model), newest);
    QCOMPARE(model.text(), newest.join('\n'));
    // And on, a line at a time.
    for (int i = total; i < total + 7; ++i)
        model.appendLine(QStringLiteral("line %1").arg(i));
    QCOMPARE(model.text(), numbered(total + 2, total + 7).join('\n'));
    QVERIFY(settle(model));
    QCOMPARE(rowsOf(model), numbered(total + 2, total + 7));
}

void tst_LogLinesModel::lowerLimitLater()
{
    LogLinesModel model;
    model.appendLines(numbered(0, 20));
    QVERIFY(settle(model));
    model.setMaximumLines(3);
    QCOMPARE(model.text(), numbered(17, 20).join('\n'));
    QVERIFY(settle(model));
    QCOMPARE(rowsOf(model), numbered(17, 20));
}

void tst_LogLinesModel::clearEmptiesAtOnce()
{
    LogLinesModel model(100);
    model.appendLines(numbered(0, 10));
    QVERIFY(settle(model));
    model.appendLines(numbered(10, 12)); // still waiting
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.clear();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.text().isEmpty());
    QVERIFY(model.isSettled());
    QTest::qWait(3 * LogLinesModel::kRefreshMs);
    QCOMPARE(inserted.count(), 0); // the waiting lines went with the rest
    model.appendLine(QStringLiteral("after"));
    QCOMPARE(model.text(), QStringLiteral("after"));
    QVERIFY(settle(model));
    QCOMPARE(rowsOf(model), QStringList{"after"});
}

void tst_LogLinesModel::textBetween_data()
{
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("firstPos");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("lastPos");
    QTest::addColumn<QString>("expected");
    QTest::newRow("within a row") << 1 << 2 << 1 << 5 << "pha";
    QTest::newRow("across rows") << 0 << 3 << 2 << 3 << "o\nalpha beta\ngam";
    QTest::newRow("ends swapped") << 2 << 3 << 0 << 3 << "o\nalpha beta\ngam";
    QTest::newRow("to a row's end") << 1 << 6 << 2 << -1 << "beta\ngamma";
    QTest::newRow("whole log") << 0 << 0 << 2 << -1 << "zero\nalpha beta\ngamma";
    QTest::newRow("beyond the rows") << -3 << 0 << 9 << 99 << "zero\nalpha beta\ngamma";
    QTest::newRow("empty") << 1 << 3 << 1 << 3 << "";
}

void tst_LogLinesModel::textBetween()
{
    QFETCH(int, firstRow);
    QFETCH(int, firstPos);
    QFETCH(int, lastRow);
    QFETCH(int, lastPos);
    QFETCH(QString, expected);
    LogLinesModel model;
    QCOMPARE(model.textBetween(0, 0, 5, -1), QString());
    model.appendLines({QStringLiteral("zero"), QStringLiteral("alpha beta"), QStringLiteral("gamma")});
    QVERIFY(settle(model));
    QCOMPARE(model.textBetween(firstRow, firstPos, lastRow, lastPos), expected);
}

void tst_LogLinesModel::copyPutsTheRangeOnTheClipboard()
{
    LogLinesModel model;
    model.appendLines({QStringLiteral("zero"), QStringLiteral("alpha beta"), QStringLiteral("gamma")});
    QVERIFY(settle(model));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    model.copy(0, 2, 1, 5);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ro\nalpha"));
    // An empty range leaves the clipboard as it was.
    model.copy(2, 1, 2, 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ro\nalpha"));
}

QTEST_MAIN(tst_LogLinesModel)
#include "tst_LogLinesModel.moc"
