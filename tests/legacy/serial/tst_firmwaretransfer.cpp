// The firmware transfer of both serial update pages against the simulated
// hands, with a test owner that relays the pages' signals to the link as the
// legacy windows do; waits shortened through the transfer's time scale.
#include "legacy/serial/ota/KeyStoneOta.h"
#include "legacy/serial/ota/UsbOtaUpdate.h"
#include "legacy/serial/protocol/ComPortSerial.h"
#include "legacy/serial/protocol/Crc16.h"
#include "legacy/serial/protocol/SerialWorker.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "serialsim/SimKeystoneHand.h"
#include "serialsim/SimVarkoHand.h"
#include "support/LimitedSave.h"
#include "support/SimDeviceThread.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTranslator>
#include <QtTest>

#include <memory>

using serialsim::Fault;
using serialsim::SimKeystoneHand;
using serialsim::SimVarkoHand;

namespace {

// The i / 251 term makes the packets differ. i * 7 alone repeats every 256 bytes, so all 2048-byte
// packets would be equal and a swapped or repeated one would go unnoticed. With it, byte 0 is 0
// and byte 2048 is 8.
QByteArray testImage(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 251) & 0xFF);
    return b;
}

// Replaces the page's dialogs with fields, so that no test blocks on a modal window. The file
// choosers return what the test has set, and message boxes are collected in messages.
template <class Page>
class TestPage : public Page {
public:
    QString firmware;
    QString logFile;
    QStringList messages;
    using Page::Page;

protected:
    QString chooseFirmwareFile() override { return firmware; }
    QString chooseLogFile() override { return logFile; }
    void showMessage(bool error, const QString& title, const QString& text) override
    {
        // One string holds kind, title and text, as in "E:title/text", so a single comparison
        // covers the whole box.
        messages << (error ? QStringLiteral("E:") : QStringLiteral("I:")) + title + QLatin1Char('/') + text;
    }
};

// The serial window's side of the update page.
struct SerialOwner {
    kbtest::SimDeviceThread<SimVarkoHand> sim;
    ComPortSerial port;
    varko::VarkoHandController hand;
    // Held by pointer so that a test can destroy the page while the port, the hand and the
    // simulator live on.
    std::unique_ptr<TestPage<UsbOtaUpdate>> page = std::make_unique<TestPage<UsbOtaUpdate>>();
    QString path;
    // The argument pairs of resert_signal in order of arrival: {1, 1} closes the link, {0, 1}
    // opens it again, and {0, 2} is recorded without touching the port.
    QList<QPair<int, int>> resets;
    // Counts the page's signals, not the frames that reach the hand: it goes up before the size
    // check and even while the port is closed.
    int noCheckSends = 0;
    QTemporaryDir dir;

    // The scale multiplies the transfer's waits. A test that sits through many timeouts passes a
    // smaller one, and a test that needs the transfer to be still running passes 1.0.
    explicit SerialOwner(double timeScale = 0.25)
    {
        hand.attachPort(&port);
        path = sim.portPath();
        port.open(path, 460800);
        UsbOtaUpdate* p = page.get();
        p->connected = true;
        p->transfer().variant().timeScale = timeScale;
        // The page is the context object of these connections, so the lambdas run in the page's
        // thread even when the transfer thread emits, and they end with the page. They therefore
        // need a running event loop, which the tests provide through QTest::qWaitFor.
        QObject::connect(p, &UsbOtaUpdate::sendOtaRequet, p, [this](QByteArray d, int len) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(d.constData());
            // The page's crcMode picks the sending call. The simulated hand must be set to the
            // same check, as serialModbusPackets does for mode 2.
            if (page->crcMode == 1)
                hand.sendOtaRequest(bytes, len);
            else
                hand.sendOtaRequestModbus(bytes, len);
        });
        QObject::connect(p, &UsbOtaUpdate::sendOtaPacket, p, [this](QByteArray d) {
            // sendOtaPacket gets a bare pointer without a length, so a chunk of any other size
            // must not be passed on.
            if (d.size() == 65)
                hand.sendOtaPacket(reinterpret_cast<const uint8_t*>(d.constData()));
        });
        QObject::connect(p, &UsbOtaUpdate::sendOtaNoCheckRequet, p, [this](QByteArray d, int len) {
            ++noCheckSends;
            // The pointer goes over without the array's size, so arrays shorter than 7 bytes are
            // held back.
            if (d.size() >= 7)
                hand.sendNoCheckRequest(len, reinterpret_cast<const uint8_t*>(d.constData()));
        });
        // The serial page does not receive answers by itself. It asks with this signal, and the
        // owner copies the hand's latest status into the page's otaStatus.
        QObject::connect(p, &UsbOtaUpdate::obtain_upgrade_return_value, p,
                         [this](bool) { page->otaStatus.exchange(hand.otaStatus.load()); });
        QObject::connect(p, &UsbOtaUpdate::resert_signal, p, [this](int a, int b) {
            resets.append({a, b});
            // A nonzero first argument closes the link and marks the page as disconnected. With
            // zero, the second argument decides: 1 opens the port again, while 2 leaves everything
            // as it is.
            if (a != 0) {
                page->connected = false;
                port.close();
            } else if (b != 2) {
                port.open(path, 460800);
                hand.sendNoCheckRequest(1, nullptr);
                page->connected = true;
            }
        });
    }
    // The page's lambdas use members of this owner. resets and dir are declared after page and
    // would by default be destroyed before it, so the page is taken down first by hand.
    ~SerialOwner() { page.reset(); }

    // Writes the image to a file, lets the page choose it and presses start. The transfer is still
    // running when this returns, so a test calls waitForEnd before it looks at the outcome.
    QString start(const QByteArray& image)
    {
        const QString file = dir.filePath(QStringLiteral("fw.bin"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(image);
        // Closing flushes QFile's buffer, so the page reads the complete image.
        f.close();
        page->firmware = file;
        page->on_pb_start_update_clicked();
        return file;
    }
    QString log() const { return page->form()->textEdit->toPlainText(); }
    // The page disables its start button for the length of a transfer, so the button coming back
    // marks the end, whether good or bad. The wait spins the event loop, without which the
    // relaying lambdas would not run. It returns false if the time runs out first.
    bool waitForEnd(int ms = 30000)
    {
        return QTest::qWaitFor([this] { return page->form()->pb_start_update->isEnabled(); }, ms);
    }
};

// The image as the hand stores it, filled with FF up to whole packets. The outer modulo covers
// sizes that already fit: 4096 gets 0 bytes instead of another 2048, while 2049 gets 2047.
QByteArray padded(const QByteArray& image)
{
    QByteArray p = image;
    p.append(QByteArray((2048 - image.size() % 2048) % 2048, char(0xFF)));
    return p;
}

// One update page's start refusals and saved log, in English so that every
// line shows it was translated in the page's own context; nothing may leave
// the page on a refused start.
template <class Page>
void checkRefusalsAndSavedLog(TestPage<Page>& page, void (Page::*start)(), void (Page::*saveLog)(), QTextEdit* log,
                              QPushButton* startButton, QSignalSpy& sent)
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/app_en_US.qm")));
    QCoreApplication::installTranslator(&english);
    // A failed QVERIFY returns from the function early. The guard removes the translator on that
    // path too, so later tests see the untranslated texts.
    const auto uninstall = qScopeGuard([&] { QCoreApplication::removeTranslator(&english); });
    QTemporaryDir dir;
    QFile empty(dir.filePath(QStringLiteral("empty.bin")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    // One byte more than 65535 packets carry (sparse: nothing is written).
    QFile huge(dir.filePath(QStringLiteral("huge.bin")));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // 65535 packets of 2048 bytes are 134215680 bytes, so this file has 134215681, the number
    // expected in the refusal below.
    QVERIFY(huge.resize(FirmwareTransfer::kMaxImageSize + 1));
    huge.close();

    // The chosen file is empty as well, so the line that appears shows that the connection is
    // checked before the file.
    page.connected = false;
    page.firmware = empty.fileName();
    (page.*start)();
    QVERIFY2(log->toPlainText().endsWith(QStringLiteral(" Device not connected")), qPrintable(log->toPlainText()));
    page.connected = true;
    const QList<QPair<QString, QString>> refusals = {{QString(), QStringLiteral(" No firmware file selected")},
                                                     {dir.filePath(QStringLiteral("missing.bin")),
                                                      QStringLiteral(" Failed to open file")},
                                                     {empty.fileName(), QStringLiteral(" File is empty")},
                                                     {huge.fileName(),
                                                      QStringLiteral(" Firmware file too large (134215681 bytes): at "
                                                                     "most 65535 packets (134215680 bytes)")}};
    for (const auto& refusal : refusals) {
        page.firmware = refusal.first;
        (page.*start)();
        QVERIFY2(log->toPlainText().endsWith(refusal.second), qPrintable(log->toPlainText()));
    }
    QVERIFY(startButton->isEnabled());
    // Five refusals, one line each, are joined by four line breaks. A refusal that logged twice or
    // not at all would change the count.
    QCOMPARE(log->toPlainText().count(QLatin1Char('\n')), 4);
    QVERIFY(!page.transfer().isRunning());
    QCOMPARE(sent.count(), 0);

    // A cleared name stands for a chooser closed without a choice: nothing is saved, and neither
    // box appears.
    page.logFile.clear();
    (page.*saveLog)();
    QVERIFY(page.messages.isEmpty());
    page.logFile = dir.filePath(QStringLiteral("log.txt"));
    (page.*saveLog)();
    QFile saved(page.logFile);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), log->toPlainText());
    QCOMPARE(page.messages, QStringList{QStringLiteral("I:Success/File saved successfully!")});
    // The directory does not exist, so the file cannot be created and the error box must come.
    page.logFile = dir.filePath(QStringLiteral("missing/log.txt"));
    (page.*saveLog)();
    QCOMPARE(page.messages.last(), QStringLiteral("E:Error/Cannot save file!"));
}

} // namespace

// The tests of the serial page go through SerialOwner. Those of the other page wire it to a
// SerialWorker themselves. A typical test scripts the simulated hand's statuses or silences one of
// its commands, starts a transfer, waits for the start button to come back, and then judges by the
// last line of the log and by what the hand has stored. The texts compared are the untranslated
// ones unless the test installs the English translator.
class tst_FirmwareTransfer : public QObject {
    Q_OBJECT

private slots:
    void recordsAndPackets()
    {
        // 5000 is 0x1388, sent low byte first as 88 13 00 00, and three packets of 2048 hold it,
        // giving 03 00. The leading 01 is not part of updateRequestData and is put in front here.
        QCOMPARE(QByteArray(1, '\x01') + FirmwareTransfer::updateRequestData(5000, FirmwareTransfer::packetCountFor(5000)),
                 QByteArray::fromHex("01881300000300"));
        QCOMPARE(FirmwareTransfer::packetHeaderData(1, 0xBEEF), QByteArray::fromHex("0100EFBE"));
        // The count rounds up: one byte past a full packet needs a second one, while exactly 4096
        // bytes fill two and add no third.
        QCOMPARE(FirmwareTransfer::packetCountFor(2049), quint16(2));
        QCOMPARE(FirmwareTransfer::packetCountFor(4096), quint16(2));
        QCOMPARE(FirmwareTransfer::packetCountFor(1), quint16(1));
        const QByteArray image = testImage(2049);
        const QByteArray second = FirmwareTransfer::packetAt(image, 1);
        QCOMPARE(second.size(), 2048);
        QCOMPARE(second[0], image[2048]);
        // Only one byte of the image is left for the second packet. The other 2047 are FF filling,
        // so a packet always has its full size.
        QCOMPARE(second.mid(1), QByteArray(2047, char(0xFF)));
        QCOMPARE(FirmwareTransfer::packetAt(testImage(4096), 1), testImage(4096).mid(2048));
    }

    void serialSuccess()
    {
        SerialOwner owner;
        const QByteArray image = testImage(2049);
        owner.start(image);
        // The button must already be disabled when the click returns. Otherwise waitForEnd would
        // take the untouched button for a finished transfer.
        QVERIFY(!owner.page->form()->pb_start_update->isEnabled());
        QVERIFY(owner.waitForEnd());
        const QString log = owner.log();
        QVERIFY2(log.contains(QStringLiteral(" 开始升级")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("第1/2包发送成功")));
        QVERIFY(log.contains(QStringLiteral("第2/2包发送成功")));
        QVERIFY(log.contains(QStringLiteral("数据包传输完成")));
        QVERIFY(log.contains(QStringLiteral("OTA 完成正常")));
        QVERIFY(log.contains(QStringLiteral("重启正常")));
        // The hand receives whole packets, so its copy has 4096 bytes for an image of 2049 and is
        // compared with the padded form.
        QCOMPARE(owner.sim.get<QByteArray>([](SimVarkoHand& d) { return d.firmware().image(); }), padded(image));
        QCOMPARE(owner.sim.get<int>([](SimVarkoHand& d) { return d.firmware().restarts(); }), 1);
        // The link is cycled after the restart: close, then the reconnect marker.
        QTRY_COMPARE_WITH_TIMEOUT(owner.resets, (QList<QPair<int, int>> {{1, 1}, {0, 2}}), 10000);
        // The update request went out as 01, u32 size, u16 count with XMODEM.
        const QByteArray first = owner.sim.get<QByteArray>([](SimVarkoHand& d) { return d.journal().first().frame; });
        // The size 2049 is 0x0801 and goes out as 01 08 00 00, followed by the count 2 as 02 00.
        QCOMPARE(first.mid(4, 9), QByteArray::fromHex("08F1010108000002" "00"));
    }

    void serialSteps_data()
    {
        // The hand uses up one status per step, in this order. Steps beyond the end of the list
        // succeed, as the row ending in 0x100 shows by reaching the restart.
        QTest::addColumn<QList<quint32>>("statuses"); // request, packet, finished, restart
        QTest::addColumn<QString>("lastLine");
        QTest::addColumn<bool>("restarted");
        QTest::newRow("request: flash table") << QList<quint32> {1} << QStringLiteral("Flash分区表获取失败") << false;
        QTest::newRow("request: erase") << QList<quint32> {2} << QStringLiteral("Download分区擦除失败") << false;
        QTest::newRow("request: length") << QList<quint32> {3} << QStringLiteral("固件长度不合格") << false;
        QTest::newRow("request: other") << QList<quint32> {7} << QStringLiteral("拒绝OTA升级错误码定义: 7") << false;
        QTest::newRow("packet: check failed") << QList<quint32> {0, 1} << QStringLiteral("校验失败，停止升级") << false;
        // Of a packet's status only the low byte counts, so 0x101 reads as 1 and 0x100, further
        // down, as 0.
        QTest::newRow("packet: 0x101 is 1") << QList<quint32> {0, 0x101} << QStringLiteral("校验失败，停止升级") << false;
        QTest::newRow("packet: other") << QList<quint32> {0, 5} << QStringLiteral("拒绝OTA数据包错误码定义") << false;
        // Low byte 0x63 equals the page's marker: still the hand's answer.
        QTest::newRow("packet: 0x163 is an answer") << QList<quint32> {0, 0x163} << QStringLiteral("拒绝OTA数据包错误码定义") << false;
        QTest::newRow("packet: 0x100 is 0") << QList<quint32> {0, 0x100} << QStringLiteral("重启正常") << true;
        QTest::newRow("finished: no request") << QList<quint32> {0, 0, 1} << QStringLiteral("没有OTA 请求") << false;
        QTest::newRow("finished: incomplete") << QList<quint32> {0, 0, 2} << QStringLiteral("固件不完整") << false;
        QTest::newRow("finished: flag") << QList<quint32> {0, 0, 4} << QStringLiteral("升级标志位设置失败") << false;
        QTest::newRow("finished: other") << QList<quint32> {0, 0, 9} << QStringLiteral("9") << false;
        // The simulated hand counts the restart although it answers with a refusal, so restarted
        // is true here while the log ends with the error.
        QTest::newRow("restart: refused") << QList<quint32> {0, 0, 0, 6} << QStringLiteral("拒绝OTA重启错误码定义") << true;
    }
    void serialSteps()
    {
        QFETCH(QList<quint32>, statuses);
        QFETCH(QString, lastLine);
        QFETCH(bool, restarted);
        SerialOwner owner;
        owner.sim.run([&](SimVarkoHand& d) { d.scriptFirmwareStatuses(statuses); });
        // 1000 bytes fit in one packet. The second scripted status therefore belongs to that
        // packet and the third to the finished step.
        owner.start(testImage(1000));
        QVERIFY(owner.waitForEnd());
        const QStringList lines = owner.log().split(QLatin1Char('\n'));
        // The space in front is the one after the time stamp, so the whole message has to match
        // and not just its tail. That matters most for the row whose message is a bare "9".
        QVERIFY2(lines.last().endsWith(QLatin1Char(' ') + lastLine), qPrintable(owner.log()));
        QCOMPARE(owner.sim.get<int>([](SimVarkoHand& d) { return d.firmware().restarts(); }), restarted ? 1 : 0);
    }

    // In English a refused update request reads like every other line.
    // The update request's refusal is logged with its code in the same words
    // in every language; the other lines of the transfer are translated.
    void serialRefusalInEnglish()
    {
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/i18n/app_en_US.qm")));
        QCoreApplication::installTranslator(&english);
        const auto uninstall = qScopeGuard([&] { QCoreApplication::removeTranslator(&english); });
        SerialOwner owner;
        owner.sim.run([](SimVarkoHand& d) { d.scriptFirmwareStatuses({7}); });
        owner.start(testImage(1000));
        QVERIFY(owner.waitForEnd());
        QVERIFY2(owner.log().endsWith(QStringLiteral(" 拒绝OTA升级错误码定义: 7")), qPrintable(owner.log()));
    }

    // The hand answers the packets but not the end of the transfer: the
    // last packet's 0 must not pass for the answer to that step.
    void serialFinishedStepWithoutAnswer()
    {
        SerialOwner owner;
        // The last argument is the number of answers given before the silence. The update request
        // and the finished step share this command, so the request uses up the one answer and the
        // finished step gets none.
        owner.sim.run([](SimVarkoHand& d) { d.setFault(varko::CmdOtaRequest, Fault::NoReply, -1, 1); });
        owner.start(testImage(3000));
        QVERIFY(owner.waitForEnd());
        QVERIFY2(owner.log().endsWith(QStringLiteral(" 升级完成 没有回应")), qPrintable(owner.log()));
        QCOMPARE(owner.sim.get<int>([](SimVarkoHand& d) { return d.firmware().restarts(); }), 0);
    }

    void serialPacketWithoutAnswer()
    {
        SerialOwner owner;
        owner.sim.run([](SimVarkoHand& d) { d.setFault(varko::CmdOtaPacket, Fault::NoReply, 1, 1); });
        // 5000 bytes make three packets, so there is more to send when the answer fails to come.
        // The log must end with that packet and not go on to the next.
        owner.start(testImage(5000));
        QVERIFY(owner.waitForEnd());
        QVERIFY2(owner.log().endsWith(QStringLiteral(" 第1包校验没有回应")), qPrintable(owner.log()));
    }

    void serialRequestWithoutAnswerCyclesTheLink()
    {
        // Every attempt runs into its full timeouts here, so the waits are cut to a twentieth.
        SerialOwner owner(0.05);
        owner.sim.run([](SimVarkoHand& d) { d.setFault(varko::CmdOtaRequest, Fault::NoReply); });
        owner.start(testImage(100));
        QVERIFY(owner.waitForEnd());
        const QString log = owner.log();
        QVERIFY2(log.endsWith(QStringLiteral(" 开始升级 没有回应")), qPrintable(log));
        QCOMPARE(log.count(QStringLiteral("请求升级没有回复，正在重试...")), 8);
        // Each of the eleven attempts closes the port once and opens it again once, so the two
        // counts have to agree.
        QCOMPARE(owner.resets.count({1, 1}), 11);
        QCOMPARE(owner.resets.count({0, 1}), 11);
        // Each attempt resends the request four times in its no-check form
        // (a resend may meet the port closed while the link cycles).
        QCOMPARE(owner.noCheckSends, 11 * 4);
        const auto frames = owner.sim.get<QList<QByteArray>>([](SimVarkoHand& d) {
            QList<QByteArray> f;
            for (const auto& e : d.journal())
                if (e.cmd == varko::CmdOtaRequest)
                    f.append(e.frame);
            return f;
        });
        // Only a lower bound, because how many resends find the port open depends on timing. More
        // than one frame per attempt means that some of the resends did get through.
        QVERIFY(frames.size() > 11);
        // The two bytes 55 55 at the end are how the test recognises the no-check form.
        QCOMPARE(frames.last().right(2), QByteArray("\x55\x55"));
    }

    void serialModbusPackets()
    {
        SerialOwner owner;
        // Both sides have to change together: the page picks the Modbus sending calls by crcMode,
        // and the hand is told below to check packets the same way.
        owner.page->crcMode = 2;
        owner.sim.run([](SimVarkoHand& d) { d.setFirmwareCheck(2); });
        owner.start(testImage(2500));
        QVERIFY(owner.waitForEnd());
        QVERIFY2(owner.log().contains(QStringLiteral("重启正常")), qPrintable(owner.log()));
    }

    void startRefusals()
    {
        SerialOwner owner;
        owner.page->connected = false;
        // The file is missing too, so the line about the device shows that the connection is
        // checked first.
        owner.page->firmware = QStringLiteral("/nonexistent");
        owner.page->on_pb_start_update_clicked();
        QVERIFY(owner.log().endsWith(QStringLiteral(" 设备未连接")));
        owner.page->connected = true;
        owner.page->firmware.clear();
        owner.page->on_pb_start_update_clicked();
        QVERIFY(owner.log().endsWith(QStringLiteral(" 未选择升级文件")));
        owner.page->firmware = QStringLiteral("/nonexistent/fw.bin");
        owner.page->on_pb_start_update_clicked();
        QVERIFY(owner.log().endsWith(QStringLiteral(" 打开文件失败")));
        owner.start(QByteArray());
        QVERIFY(owner.log().endsWith(QStringLiteral(" 文件为空")));
        QVERIFY(owner.page->form()->pb_start_update->isEnabled());
        // No version has been received yet. The line is still logged, with its three values left
        // empty.
        owner.page->on_pb_query_version_clicked();
        QVERIFY(owner.log().endsWith(QStringLiteral("软件版本：, 硬件版本：, 序列号：")));
    }

    void savedLog()
    {
        SerialOwner owner;
        owner.page->showOtaUpdateLogClicket(QStringLiteral("一行"));
        owner.page->logFile = owner.dir.filePath(QStringLiteral("log.txt"));
        owner.page->on_pb_update_log_clicked();
        QFile f(owner.page->logFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), owner.log());
        QCOMPARE(owner.page->messages.last(), QStringLiteral("I:成功/文件保存成功！"));
        owner.page->logFile = owner.dir.filePath(QStringLiteral("missing/log.txt"));
        owner.page->on_pb_update_log_clicked();
        QCOMPARE(owner.page->messages.last(), QStringLiteral("E:错误/无法保存文件！"));
    }

    // Both pages' log, on a disk with room for one byte less than the log,
    // and into a device that takes nothing: the failure box, never the
    // success box, and the older log file as it was.
    void logSaveOnAFullDisk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("update log #1 50%.txt"));
        QString text;
        // 300 lines make the log much longer than the older file it is to replace, a condition
        // checked again below.
        for (int i = 0; i < 300; ++i)
            text += QStringLiteral("2025-01-02 03:04:05 第 %1 包已发送\n").arg(i);
        const auto check = [&](auto& page, auto saveLog, QTextEdit* log) {
            log->setPlainText(text);
            const QByteArray old("an older log\n");
            // The callback saves while space is limited and returns the boxes the page has shown,
            // which are then compared through result.shown. The older content must survive, so a
            // save may not cut the old file short before the new one is complete.
            const kbtest::LimitedSave result = kbtest::saveOverTheLimit(path, old, [&] {
                page.messages.clear();
                page.logFile = path;
                (page.*saveLog)();
                return page.messages.join(QLatin1Char('\n'));
            });
            QVERIFY(result.fresh.size() > old.size());
            QCOMPARE(result.shown, QStringLiteral("E:错误/无法保存文件！"));
            QCOMPARE(result.after, old);
            QCOMPARE(result.strays, QStringList());
            // On Linux /dev/full can be opened, but writing to it fails for lack of space. The
            // failure thus shows up only when the data is written, which a check of open alone
            // would miss. Systems without the device skip this part.
            if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
                page.messages.clear();
                page.logFile = QStringLiteral("/dev/full");
                (page.*saveLog)();
                QCOMPARE(page.messages, QStringList{QStringLiteral("E:错误/无法保存文件！")});
            }
        };
        {
            TestPage<UsbOtaUpdate> page;
            check(page, &UsbOtaUpdate::on_pb_update_log_clicked, page.form()->textEdit);
        }
        // A failed check inside the lambda returns from the lambda only. Without this line the
        // second page would be tested after the first had already failed.
        if (QTest::currentTestFailed())
            return;
        TestPage<KeyStoneOta> page;
        check(page, &KeyStoneOta::onRecvLog, page.logView());
    }

    void refusalsAndSavedLogOnBothPages()
    {
        {
            TestPage<UsbOtaUpdate> page;
            // The spy is attached before any start is tried, so a request that escapes from a
            // refused start would be counted.
            QSignalSpy sent(&page, &UsbOtaUpdate::sendOtaRequet);
            checkRefusalsAndSavedLog<UsbOtaUpdate>(page, &UsbOtaUpdate::on_pb_start_update_clicked,
                                                         &UsbOtaUpdate::on_pb_update_log_clicked,
                                                         page.form()->textEdit, page.form()->pb_start_update, sent);
        }
        TestPage<KeyStoneOta> page;
        QSignalSpy sent(&page, &KeyStoneOta::sendRequestData);
        checkRefusalsAndSavedLog<KeyStoneOta>(page, &KeyStoneOta::onOtaUpdate, &KeyStoneOta::onRecvLog,
                                                    page.logView(), page.startButton(), sent);
    }

    // The owner closes the page while a transfer runs: the page stops and
    // joins the transfer thread before it goes (the sanitizer build watches).
    void pageDestroyedMidTransfer()
    {
        // Unscaled waits and ten packets (20000 / 2048, rounded up) keep the transfer busy well
        // past the moment the page is destroyed.
        SerialOwner owner(1.0);
        owner.start(testImage(20000));
        QVERIFY(QTest::qWaitFor([&] { return owner.page->transfer().isRunning(); }, 2000));
        QTest::qWait(50);
        QElapsedTimer timer;
        timer.start();
        owner.page.reset();
        // The destructor has to cut the thread's waits short. If it sat them out before joining,
        // it would exceed the second.
        QVERIFY(timer.elapsed() < 1000);
        QTest::qWait(50); // queued emissions of the ended thread find no page
    }

    void keystoneSuccessAndPushedStatuses()
    {
        kbtest::SimDeviceThread<SimKeystoneHand> sim;
        SerialWorker worker;
        worker.openPort(sim.portPath(), 460800);
        TestPage<KeyStoneOta> page;
        page.connected = true;
        page.transfer().variant().timeScale = 0.25;
        QObject::connect(&page, &KeyStoneOta::sendRequestData, &page, [&](FrameData fd) { worker.sendRequest(fd); });
        // Statuses are pushed to this page as they arrive, whereas the serial page has to ask its
        // owner for them.
        QObject::connect(&worker, &SerialWorker::otaResponseStatus, &page, &KeyStoneOta::onOtaResponseStatus);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("fw.bin")));
        f.open(QIODevice::WriteOnly);
        const QByteArray image = testImage(5000);
        f.write(image);
        f.close();
        page.firmware = f.fileName();
        page.onOtaUpdate();
        QVERIFY(QTest::qWaitFor([&] { return page.startButton()->isEnabled(); }, 30000));
        const QString log = page.logView()->toPlainText();
        QVERIFY2(log.contains(QStringLiteral("第3/3包发送成功")) && log.contains(QStringLiteral("重启正常")), qPrintable(log));
        // The time stamp has its own form, with a colon before the hours and dashes between the
        // time fields. MultilineOption lets ^ and $ match at each line of the log, so the message
        // must fill one line by itself.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d:\\d\\d-\\d\\d-\\d\\d 正在尝试发送升级请求$"),
                                   QRegularExpression::MultilineOption)
                    .match(log)
                    .hasMatch());
        QCOMPARE(sim.get<QByteArray>([](SimKeystoneHand& d) { return d.firmware().image(); }), padded(image));
        const QByteArray request = sim.get<QByteArray>([](SimKeystoneHand& d) { return d.journal().first().frame; });
        // F1 is 241, the command that keystoneSteps silences. The last six bytes are the size 5000
        // as 88 13 00 00 and the packet count 3 as 03 00. What follows in the frame is not
        // compared.
        QCOMPARE(request.left(14), QByteArray::fromHex("EEAA0101F1010106881300000300"));
    }

    void keystoneSteps_data()
    {
        QTest::addColumn<QList<quint32>>("statuses");
        QTest::addColumn<int>("silentAfter"); // 241 answers to give before going silent; -1 never
        QTest::addColumn<QString>("lastLine");
        // The status is logged as a signed number, hence -1. It has to count as the hand's refusal
        // and must not be mistaken for an answer that is still missing.
        QTest::newRow("0xFFFFFFFF is an answer") << QList<quint32> {0xFFFFFFFF} << -1 << QStringLiteral("拒绝OTA升级错误码定义: -1");
        QTest::newRow("packet 0x100 counts as 0") << QList<quint32> {0, 0x100} << -1 << QStringLiteral("重启正常");
        // The one answer goes to the update request. Packets are still answered, so the transfer
        // gets as far as the finished step and fails there.
        QTest::newRow("finished without answer") << QList<quint32> {} << 1 << QStringLiteral("升级完成 没有回应");
    }
    void keystoneSteps()
    {
        QFETCH(QList<quint32>, statuses);
        QFETCH(int, silentAfter);
        QFETCH(QString, lastLine);
        kbtest::SimDeviceThread<SimKeystoneHand> sim;
        sim.run([&](SimKeystoneHand& d) {
            d.scriptFirmwareStatuses(statuses);
            // A negative value leaves the hand without a fault, so that it answers every step.
            if (silentAfter >= 0)
                d.setFault(241, Fault::NoReply, -1, silentAfter);
        });
        SerialWorker worker;
        worker.openPort(sim.portPath(), 460800);
        TestPage<KeyStoneOta> page;
        page.connected = true;
        page.transfer().variant().timeScale = 0.25;
        QObject::connect(&page, &KeyStoneOta::sendRequestData, &page, [&](FrameData fd) { worker.sendRequest(fd); });
        QObject::connect(&worker, &SerialWorker::otaResponseStatus, &page, &KeyStoneOta::onOtaResponseStatus);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("fw.bin")));
        f.open(QIODevice::WriteOnly);
        // 700 bytes are a single packet, so the second scripted status is the answer to it.
        f.write(testImage(700));
        f.close();
        page.firmware = f.fileName();
        page.onOtaUpdate();
        QVERIFY(QTest::qWaitFor([&] { return page.startButton()->isEnabled(); }, 30000));
        const QString log = page.logView()->toPlainText();
        QVERIFY2(log.endsWith(QLatin1Char(' ') + lastLine), qPrintable(log));
    }
};

// The pages are widgets and need a QApplication, so the GUI-less main used for the port tests
// would not do here.
QTEST_MAIN(tst_FirmwareTransfer)
#include "tst_firmwaretransfer.moc"
