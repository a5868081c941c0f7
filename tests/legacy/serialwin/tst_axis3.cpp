// The register debug panel: port scan, open and close through its worker
// thread, and the fixed test request on the wire of the simulated
// multi-joint hand.
#include "legacy/serial/protocol/KeystoneFrame.h"
#include "legacy/serial/tools/Axis3.h"
#include "serialsim/SimAnnouncement.h"
#include "serialsim/SimKeystoneHand.h"
#include "support/SimDeviceThread.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <mutex>

using serialsim::SimKeystoneHand;

namespace {

// Drives the serial debug panel by clicking its buttons, found by object name, and watches its
// signals, its button texts, its debug output and the journal of a simulated hand. A scan fills
// the port list, the connect button opens the selected port, and only then does a test request
// reach the hand. Opening ends some time after the click, so those checks poll while events run. A
// message handler gathers the debug lines in a shared list, guarded by a mutex because messages
// can come from several threads.
std::mutex linesMutex;
QStringList debugLines;
// Filled when collect is installed in initTestCase; collect calls it for every message, and
// cleanupTestCase puts it back.
QtMessageHandler previousHandler = nullptr;

// Keeps just the debug lines with the two prefixes that the tests compare and passes every message
// on. Qt Test's own handler comes next, and ignoreMessage depends on it. The lock ends with the
// inner block, so the next handler does not run under it.
void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg && (text.startsWith(QStringLiteral("packet: ")) || text.startsWith(QStringLiteral("Received data:")))) {
        std::lock_guard<std::mutex> lock(linesMutex);
        debugLines.append(text);
    }
    previousHandler(type, context, text);
}

// Hands over the gathered lines and empties the list under one lock, so no line is lost or
// returned twice. Tests call it first to drop what earlier steps left, then again to compare.
QStringList takeLines()
{
    std::lock_guard<std::mutex> lock(linesMutex);
    QStringList lines = debugLines;
    debugLines.clear();
    return lines;
}

// The 20 payload bytes are written out here so that the panel's request is not compared with
// itself.
const QByteArray kPayload = QByteArray::fromHex("E803B004780540060807D00798086009280AF00A");

} // namespace

class TestAxis3 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Set once, before any test writes an announcement or scans, and pointing into the
        // temporary directory so that the file goes away with it.
        qputenv("KALDOR_SERIALSIM_PORTS_FILE", dir.filePath(QStringLiteral("ports")).toLocal8Bit());
        previousHandler = qInstallMessageHandler(collect);
    }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void formGeometryAndTexts()
    {
        Axis3 panel;
        QCOMPARE(panel.objectName(), QStringLiteral("Axis3"));
        QCOMPARE(panel.size(), QSize(875, 617));
        QCOMPARE(panel.windowTitle(), QStringLiteral("Form"));
        QCOMPARE(panel.findChild<QPushButton*>(QStringLiteral("pb_send"))->geometry(), QRect(230, 360, 91, 41));
        QCOMPARE(panel.findChild<QPushButton*>(QStringLiteral("pb_seek"))->text(), QStringLiteral("搜索端口"));
        auto* baud = panel.findChild<QComboBox*>(QStringLiteral("comboBox_2"));
        QCOMPARE(baud->count(), 1);
        QCOMPARE(baud->currentText(), QStringLiteral("19200"));
        // The port list stays empty until a scan; building the panel does not start one.
        QCOMPARE(panel.findChild<QComboBox*>(QStringLiteral("comboBox"))->count(), 0);
    }

    void englishTexts()
    {
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/i18n/app_en_US.qm")));
        // The translator goes in before the panel is built, and the inner block destroys the panel
        // before it is taken out again. Leaving it installed would break later tests, which
        // compare the Chinese texts.
        QVERIFY(QCoreApplication::installTranslator(&english));
        {
            Axis3 panel;
            QCOMPARE(panel.findChild<QPushButton*>(QStringLiteral("pb_seek"))->text(), QStringLiteral("Scan Ports"));
            QCOMPARE(panel.findChild<QPushButton*>(QStringLiteral("pb_send"))->text(), QStringLiteral("Test"));
        }
        QCoreApplication::removeTranslator(&english);
    }

    // Pins the fields of the request by value. The wire test builds its expected frame from this
    // same request, so a changed field would mostly go unnoticed there.
    void testRequestBytes()
    {
        QCOMPARE(Axis3::testRequest().cmd, uint8_t(16));
        QCOMPARE(Axis3::testRequest().childId, uint8_t(1));
        QCOMPARE(Axis3::testRequest().writeFlag, uint8_t(1));
        QCOMPARE(Axis3::testRequest().data, kPayload);
    }

    // A rescan refills the list but selects the same port again by its text, provided it is still
    // announced.
    void scanKeepsSelection()
    {
        kbtest::SimDeviceThread<SimKeystoneHand> first;
        kbtest::SimDeviceThread<SimKeystoneHand> second;
        QVERIFY(serialsim::writeAnnouncement({{QStringLiteral("keystone"), first.portPath()},
                                              {QStringLiteral("keystone"), second.portPath()}}));
        Axis3 panel;
        auto* ports = panel.findChild<QComboBox*>(QStringLiteral("comboBox"));
        panel.findChild<QPushButton*>(QStringLiteral("pb_seek"))->click();
        QVERIFY(ports->findText(first.portPath()) >= 0);
        QVERIFY(ports->findText(second.portPath()) >= 0);
        ports->setCurrentIndex(ports->findText(second.portPath()));
        panel.findChild<QPushButton*>(QStringLiteral("pb_seek"))->click();
        QCOMPARE(ports->currentText(), second.portPath());
        // A port that goes refills the list.
        QVERIFY(serialsim::writeAnnouncement({{QStringLiteral("keystone"), first.portPath()}}));
        panel.findChild<QPushButton*>(QStringLiteral("pb_seek"))->click();
        QVERIFY(ports->findText(second.portPath()) < 0);
    }

    // No scan has run, so there is no port to open. The click then emits sigClose instead of
    // sigOpen, and the button must not stay disabled waiting for an open that never began.
    void connectWithoutPortCloses()
    {
        Axis3 panel;
        QSignalSpy closes(&panel, &Axis3::sigClose);
        QSignalSpy opens(&panel, &Axis3::sigOpen);
        auto* button = panel.findChild<QPushButton*>(QStringLiteral("pb_connect"));
        button->click();
        QCOMPARE(closes.size(), 1);
        QCOMPARE(opens.size(), 0);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("连接"));
    }

    void failedOpenGivesTheButtonBack()
    {
        Axis3 panel;
        auto* ports = panel.findChild<QComboBox*>(QStringLiteral("comboBox"));
        // Put straight into the list, as a scan would not offer a path that does not exist.
        ports->addItem(dir.filePath(QStringLiteral("no-such-port")));
        auto* button = panel.findChild<QPushButton*>(QStringLiteral("pb_connect"));
        QSignalSpy opens(&panel, &Axis3::sigOpen);
        // Must be registered before the click that causes the warning. It also makes the test fail
        // if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[SerialWorker\\] cannot open"));
        button->click();
        // Checked before the event loop runs again, so the panel is still in its waiting state:
        // button disabled, result of the open not yet delivered.
        QCOMPARE(button->text(), QStringLiteral("连接中.."));
        QVERIFY(!button->isEnabled());
        QCOMPARE(opens.size(), 1);
        QCOMPARE(opens.first().at(1).toInt(), 19200);
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 5000);
        QCOMPARE(button->text(), QStringLiteral("连接"));
        QVERIFY(!panel.isConnected());
    }

    void framesThroughTheWorkerAndCloseAgain()
    {
        kbtest::SimDeviceThread<SimKeystoneHand> sim;
        QVERIFY(serialsim::writeAnnouncement({{QStringLiteral("keystone"), sim.portPath()}}));
        Axis3 panel;
        panel.findChild<QPushButton*>(QStringLiteral("pb_seek"))->click();
        auto* ports = panel.findChild<QComboBox*>(QStringLiteral("comboBox"));
        ports->setCurrentIndex(ports->findText(sim.portPath()));
        auto* button = panel.findChild<QPushButton*>(QStringLiteral("pb_connect"));
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(panel.isConnected(), 5000);
        QCOMPARE(button->text(), QStringLiteral("断开连接"));

        // Drops older lines so that the comparison below sees just the two sends.
        takeLines();
        auto* send = panel.findChild<QPushButton*>(QStringLiteral("pb_send"));
        send->click();
        send->click();
        const auto journalSize = [&] { return sim.get<int>([](SimKeystoneHand& d) { return int(d.journal().size()); }); };
        QTRY_COMPARE_WITH_TIMEOUT(journalSize(), 2, 5000);
        const auto journal = sim.get<QList<serialsim::JournalEntry>>([](SimKeystoneHand& d) { return d.journal(); });
        const QByteArray expected = keystone::encodeFrame(Axis3::testRequest());
        // encodeFrame produced the expected frame, so the first eight bytes are also pinned as
        // literals; otherwise a change in the encoder would alter both sides alike.
        QCOMPARE(expected.left(8), QByteArray::fromHex("EEAA010110010114"));
        for (const auto& entry : journal) {
            QCOMPARE(entry.frame, expected);
            QVERIFY(entry.checkOk);
        }
        // One line per click, with the payload alone in upper-case hex and spaces, not the whole
        // frame.
        QCOMPARE(takeLines(), QStringList(2, QStringLiteral("packet: E8 03 B0 04 78 05 40 06 08 07 D0 07 98 08 60 09 28 0A F0 0A")));

        // The button closes the port it opened: a later test request stays
        // on this side.
        QVERIFY(button->isEnabled());
        button->click();
        QVERIFY(!panel.isConnected());
        QCOMPARE(button->text(), QStringLiteral("连接"));
        send->click();
        // Proving that nothing arrives needs a wait: a stray frame gets 300 ms to show up before
        // the journal is counted again.
        QTest::qWait(300);
        QCOMPARE(journalSize(), 2);
        // And it opens again.
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(panel.isConnected(), 5000);
        send->click();
        QTRY_COMPARE_WITH_TIMEOUT(journalSize(), 3, 5000);
    }

    // Calls the slot directly, so no port is needed. Received bytes are logged in lower-case hex
    // without spaces, unlike the packet line.
    void responseLogLine()
    {
        Axis3 panel;
        takeLines();
        FrameData f;
        f.data = QByteArray::fromHex("01ab");
        panel.responseReceived(f);
        QCOMPARE(takeLines(), QStringList {QStringLiteral("Received data:01ab")});
    }

private:
    QTemporaryDir dir;
};

QTEST_MAIN(TestAxis3)
#include "tst_axis3.moc"
