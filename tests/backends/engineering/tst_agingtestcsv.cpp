// The CSV log of an aging run, through the engineering window and the
// simulated hand, read back: columns fixed at the start, the file name from
// the cleaned device texts, runs within one second keeping their files, and a
// log that cannot be written saying so.
#include "AgingTestFixture.h"

#include "app/FileLog.h"
#include "support/BlockedFolder.h"
#include "support/CsvFile.h"
#include "support/FileSizeLimit.h"
#include "support/NameClash.h"

#include <QQuickItem>

#include <functional>
#include <optional>

using namespace agingtest;
using kbtest::CsvFile;
using kbtest::readCsv;

class TstAgingTestCsv : public QObject, AgingTestFixture {
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }
    void init() { openAgingWindow(); }
    void cleanup() { closeAgingWindow(); }

    void csvColumnsFixedAtTheStart();
    void fileNameFromCleanedDeviceTexts();
    void runsWithinOneSecondKeepTheirFiles();
    void csvLogThatCannotBeWrittenSaysSo_data();
    void csvLogThatCannotBeWrittenSaysSo();

private:
    // An endless run of A with its log recorded, stopped once `rows` rows
    // are queued and `meanwhile` has done its part, then waited for until
    // its file is written; the file is csvPath(). False once a step failed
    // (the failure is reported), so that the case ends there.
    bool recordOneRun(qint64 rows, const std::function<void()>& meanwhile = {})
    {
        runOnce(rows, meanwhile);
        return !QTest::currentTestFailed();
    }
    void runOnce(qint64 rows, const std::function<void()>& meanwhile)
    {
        start({"A"}, {100}, 0, {}, true, true);
        QTRY_VERIFY(aging_->fileLog()->enqueuedCount() >= rows);
        if (meanwhile)
            meanwhile();
        if (QTest::currentTestFailed())
            return;
        start({}, {}, 0);
        waitForEnd();
        QTRY_VERIFY(aging_->fileLog()->isFinished());
    }
    QString csvPath() const { return aging_->csvBasePath() + QStringLiteral(".csv"); }
};

void TstAgingTestCsv::csvColumnsFixedAtTheStart()
{
    connectHand();
    page_->setAgingLogRecordEnabled(true);
    QVERIFY(aging_->agingLogRecordEnabled());

    // Run 1 starts without tactile columns; the pressure window opened
    // during it adds no cells.
    aging_->setDeviceInfo(QStringLiteral("run1"), QStringLiteral("1.0.0"));
    const auto openPressureWindow = [this] {
        page_->pressureSensorClicked();
        QTRY_VERIFY(page_->hasTactileData());
        const qint64 before = aging_->fileLog()->enqueuedCount();
        QTRY_VERIFY(aging_->fileLog()->enqueuedCount() >= before + 3);
    };
    if (!recordOneRun(2, openPressureWindow))
        return;
    const QString first = csvPath();

    // Run 2 starts with the window open: 130 tactile columns, kept as 0s
    // once the window closes.
    aging_->setDeviceInfo(QStringLiteral("run2"), QStringLiteral("1.0.0"));
    const auto closePressureWindow = [this] {
        page_->setPressureWindowVisible(false);
        const qint64 open = aging_->fileLog()->enqueuedCount();
        QTRY_VERIFY(aging_->fileLog()->enqueuedCount() >= open + 3);
    };
    if (!recordOneRun(3, closePressureWindow))
        return;
    const QString second = csvPath();
    QVERIFY(first != second);

    const CsvFile plain = readCsv(first);
    QVERIFY(plain.bom);
    QCOMPARE(plain.header.size(), 1 + 3 * kJoints);
    QCOMPARE(plain.header.at(0), QStringLiteral("时间"));
    QCOMPARE(plain.header.at(1), QStringLiteral("1#位置"));
    QCOMPARE(plain.header.at(11), QStringLiteral("1#电流"));
    QCOMPARE(plain.header.at(30), QStringLiteral("10#温度"));
    QVERIFY(plain.rows.size() >= 5);
    for (const QStringList& row : plain.rows)
        QCOMPARE(row.size(), plain.header.size());

    const CsvFile tactile = readCsv(second);
    QCOMPARE(tactile.header.size(), 1 + 3 * kJoints + 130);
    QCOMPARE(tactile.header.at(31), QStringLiteral("拇指_1"));
    QCOMPARE(tactile.header.at(31 + 80), QStringLiteral("掌心_1"));
    QCOMPARE(tactile.header.last(), QStringLiteral("手背_25"));
    QVERIFY(tactile.rows.size() >= 5);
    bool anyTouch = false;
    bool closedRows = false;
    for (const QStringList& row : tactile.rows) {
        QCOMPARE(row.size(), tactile.header.size());
        const QStringList cells = row.mid(31);
        const bool allZero = std::all_of(cells.begin(), cells.end(), [](const QString& c) { return c == "0"; });
        anyTouch = anyTouch || !allZero;
        closedRows = closedRows || allZero;
    }
    QVERIFY(anyTouch);   // rows while the window was open carry the sensor values
    QVERIFY(closedRows); // rows after it closed carry 0s
    // The statistics were published at the stop.
    QVERIFY(page_->csvLogEnqueuedCount() > 0);
    QVERIFY(page_->csvLogStatusText().startsWith(QStringLiteral("CSV队列: ")));
}

void TstAgingTestCsv::fileNameFromCleanedDeviceTexts()
{
    connectHand();
    page_->setAgingLogRecordEnabled(true);
    aging_->setDeviceInfo(QStringLiteral(" ../A/B:\x01\t "), QStringLiteral("1.2.3"));
    if (!recordOneRun(2))
        return;
    const QDir folder(exportDir() + QStringLiteral("/aging_test"));
    const QStringList files = folder.entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().startsWith(QStringLiteral("SDK____A_B____f1.2.3_")), qPrintable(files.first()));
    QCOMPARE(QFileInfo(aging_->csvBasePath()).absolutePath(), folder.absolutePath());
}

void TstAgingTestCsv::runsWithinOneSecondKeepTheirFiles()
{
    connectHand();
    page_->setAgingLogRecordEnabled(true);
    aging_->setDeviceInfo(QStringLiteral("SN1"), QStringLiteral("1.2.3"));
    if (!recordOneRun(2))
        return;
    const QString first = csvPath();
    const QByteArray firstBytes = readBytes(first);
    QVERIFY(readCsv(first).rows.size() >= 2);
    // Whatever second the next run starts in, its stated name is taken.
    const QStringList older =
        kbtest::takeComingSeconds(first, QStringLiteral("yyyyMMdd-HHmmss"), 10, QByteArray("older\n"));
    QCOMPARE(older.size(), 10);

    if (!recordOneRun(2))
        return;
    const QString second = csvPath();
    QVERIFY2(second.endsWith(QStringLiteral("_2.csv")), qPrintable(second));
    QVERIFY(QFileInfo(second).fileName().startsWith(QStringLiteral("SDK_SN1_f1.2.3_")));
    QVERIFY(readCsv(second).rows.size() >= 2);
    QCOMPARE(readBytes(first), firstBytes);
    for (const QString& name : older)
        QCOMPARE(readBytes(name), QByteArray("older\n"));
}

void TstAgingTestCsv::csvLogThatCannotBeWrittenSaysSo_data()
{
    QTest::addColumn<bool>("fullDisk");
    // Recording switched on only while the run lasts.
    QTest::addColumn<bool>("recordLater");
    QTest::newRow("folder cannot be made") << false << false;
    QTest::newRow("folder cannot be made, recording switched on later") << false << true;
    QTest::newRow("full disk") << true << false;
}

void TstAgingTestCsv::csvLogThatCannotBeWrittenSaysSo()
{
    // Nothing reaches the file: the test's log says so once, naming the
    // file, and the status strip no longer shows the log as good.
    QFETCH(bool, fullDisk);
    QFETCH(bool, recordLater);
    connectHand();
    const QString folder = exportDir() + QStringLiteral("/aging_test");
    std::optional<kbtest::BlockedFolder> blocked;
    if (!fullDisk)
        QVERIFY(blocked.emplace(folder).isActive());
    QQuickWindow* shell = pageWindow(*window_);
    QVERIFY(shell);
    QQuickItem* strip = itemNamed(shell->contentItem(), QStringLiteral("csvStatusStrip"));
    QVERIFY(strip);
    const QColor good = strip->property("color").value<QColor>();
    page_->setAgingLogRecordEnabled(!recordLater);
    QString path;
    {
        std::optional<kbtest::FileSizeLimit> guard;
        if (fullDisk)
            guard.emplace(0);
        start({"A"}, {100}, 0, {}, true, true);
        path = csvPath();
        if (recordLater) {
            // No row was meant for the file yet: nothing to tell.
            QTRY_VERIFY(aging_->fileLog()->isFinished());
            QCoreApplication::sendPostedEvents(aging_, QEvent::MetaCall);
            QVERIFY(!page_->csvLogWriteFailed());
            QVERIFY(!aging_->agingLog().contains(QStringLiteral("CSV")));
            page_->setAgingLogRecordEnabled(true);
        }
        QTRY_VERIFY(page_->csvLogWriteFailed());
        // The run goes on; its writer gives up while nothing fits.
        QTRY_VERIFY(aging_->fileLog()->isFinished());
    }
    QVERIFY(page_->agingRunning());
    start({}, {}, 0);
    waitForEnd();
    // The strip counts every row the run queued as failed, none waiting.
    const qint64 queued = aging_->fileLog()->enqueuedCount();
    QTRY_COMPARE(page_->csvLogStatusText(),
                 QStringLiteral("CSV队列: 0，入队: %1，出队: %1，成功: 0，失败: %1").arg(queued));
    const QString message = QStringLiteral("CSV 写入失败: ") + path;
    QCOMPARE(logLines().count(message), 1);
    QVERIFY(page_->csvLogWriteFailed());
    QVERIFY(strip->property("color").value<QColor>() != good);
    QVERIFY(readCsv(path).rows.isEmpty());
}

QTEST_MAIN(TstAgingTestCsv)
#include "tst_agingtestcsv.moc"
