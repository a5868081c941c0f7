// The CAN-FD firmware page driven through a small host (the relay a window
// does) and the real driver against the simulated adapter, with the page's
// waits shortened by its test-only scale: the whole procedure, retries,
// refusals at each step, low-byte packet statuses, padding and the reconnect.
#include "legacy/canfd/driver/CanFdControlManager.h"
#include "legacy/canfd/ota/K12_CanFdOta.h"
#include "support/LimitedSave.h"
#include "zlgcan/ZlgSimControl.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QScopeGuard>
#include <QThread>
#include <QTranslator>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TestPage : public K12_CanFdOta {
public:
    QString firmware;
    QString logFile;
    QList<QStringList> messages;
    int firmwareAsked = 0;

protected:
    QString chooseFirmwareFile() override
    {
        ++firmwareAsked;
        return firmware;
    }
    QString chooseLogFile() override { return logFile; }
    void showMessage(bool error, const QString& title, const QString& text) override
    {
        messages.append({ error ? QStringLiteral("warning") : QStringLiteral("information"), title, text });
    }
};

// What a CAN-FD window does for the page: relays its steps to the driver on
// the driver's thread, writes each reply back, closes and reopens on reset.
struct Host : QObject {
    QThread thread;
    CanFdControlManager* manager;
    int index;
    QList<QPair<int, int>> resets;

    Host(K12_CanFdOta* page, int deviceIndex)
        : manager(new CanFdControlManager(2))
        , index(deviceIndex)
    {
        zlgsim::setJointCount(index, 12);
        open();
        manager->moveToThread(&thread);
        thread.start();
        CanFdControlManager* m = manager;
        connect(page, &K12_CanFdOta::sendOtaRequet, m, [m](int id, QByteArray data, int len) {
            m->send_canfd_btye_clicket(CanFdFrame { FdCmdOtaRequest, uint8_t(id), 1 }, data, len);
        });
        connect(page, &K12_CanFdOta::sendOtaPacket, m, [m](QByteArray data) {
            m->send_canfd_btye_clicket(CanFdFrame { FdCmdOtaPacket, 0, 1 }, data, 64);
        });
        connect(m, &CanFdControlManager::canfd_reponse, page, [page](int ret, int child) {
            page->otaStatus.exchange(ret);
            page->replyChildId.exchange(child);
        });
        connect(page, qOverload<int, int>(&K12_CanFdOta::resert_signal), this, [this](int a, int b) {
            resets.append({ a, b });
            if (a != 0)
                manager->closeDevice();
            else
                open();
        });
    }
    ~Host() override
    {
        thread.quit();
        thread.wait();
        delete manager;
    }
    void open()
    {
        QVERIFY(manager->openDevice(QStringLiteral("ZCAN_USBCANFD_200U"), index));
        QVERIFY(manager->initChannel({}));
    }
};

QStringList logTexts(const K12_CanFdOta& page)
{
    // Each line is "yyyy-MM-dd_HH-mm-ss text".
    QStringList out;
    const QStringList lines = page.logView()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d "));
    for (const QString& l : lines) {
        if (!stamp.match(l).hasMatch())
            return { QStringLiteral("unstamped: ") + l };
        out.append(l.mid(20));
    }
    return out;
}

int transmitted(uint8_t cmd, int child = -1)
{
    int n = 0;
    for (const QString& line : zlgsim::journal()) {
        if (!line.startsWith(QLatin1String("ZCAN_TransmitFD(")))
            continue;
        const QByteArray rec = QByteArray::fromHex(line.mid(16).chopped(1).toLatin1());
        const uint32_t id = uint8_t(rec[0]) | (uint8_t(rec[1]) << 8) | (uint8_t(rec[2]) << 16) | (uint32_t(uint8_t(rec[3])) << 24);
        if (((id >> 16) & 0xFF) == cmd && (child < 0 || int((id >> 24) & 0x1F) == child))
            ++n;
    }
    return n;
}

} // namespace

class TstCanFdOta : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_index = 10;

    QString firmwareFile(int size)
    {
        const QString path = m_dir.filePath(QStringLiteral("fw%1.bin").arg(size));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray b(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            b[i] = char((i * 31 + 7) & 0xFF);
        f.write(b);
        return path;
    }

    // Starts a run on a fresh page and adapter; the page is connected.
    std::unique_ptr<TestPage> startRun(std::unique_ptr<Host>& host, int size, double scale)
    {
        auto page = std::make_unique<TestPage>();
        page->setSleepScaleForTest(scale);
        host = std::make_unique<Host>(page.get(), ++m_index);
        zlgsim::clearJournal();
        page->connected = true;
        page->firmware = firmwareFile(size);
        page->startButton()->click();
        return page;
    }

    static bool ended(const K12_CanFdOta& page) { return !page.isUpdating() && page.startButton()->isEnabled(); }

private slots:
    void init() { zlgsim::reset(); }

    void defaultsAndRefusedStarts()
    {
        TestPage page;
        QCOMPARE(page.sleepScale(), 1.0);
        QCOMPARE(page.otaStatus.load(), -1);
        QCOMPARE(page.replyChildId.load(), -1);
        QCOMPARE(page.objectName(), QStringLiteral("K12_CanFdOta"));
        QCOMPARE(page.startButton()->size(), QSize(100, 40));
        QSignalSpy requests(&page, &K12_CanFdOta::sendOtaRequet);
        page.startButton()->click();
        QCOMPARE(page.firmwareAsked, 0);
        page.connected = true;
        page.startButton()->click(); // dialog cancelled
        page.firmware = m_dir.filePath(QStringLiteral("missing/none.bin"));
        page.startButton()->click();
        page.firmware = firmwareFile(0);
        page.startButton()->click();
        // One byte more than 65535 packets: the 16-bit packet count would
        // wrap (sparse file, so nothing is written).
        QFile huge(m_dir.filePath(QStringLiteral("huge.bin")));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(qint64(65535) * 2048 + 1));
        huge.close();
        page.firmware = huge.fileName();
        page.startButton()->click();
        QCOMPARE(logTexts(page),
            (QStringList { "设备未连接", "未选择升级文件", "打开文件失败", "文件为空",
                "固件文件过大（134215681字节）：最多65535包（134215680字节）" }));
        QVERIFY(page.image.isEmpty());
        QCOMPARE(requests.size(), 0);
        QVERIFY(page.startButton()->isEnabled());
        QVERIFY(&page.deviceConnected == &page.connected);
        QVERIFY(&page.firmwareVersion == &page.softwareVersion);
    }

    void firmwareThatIsNoRegularFileIsRefused()
    {
        // A pipe named like an image would hold the page until someone
        // writes to it, and a link to a device such as /dev/zero never ends:
        // both are refused before a byte is read.
        TestPage page;
        page.connected = true;
        QSignalSpy requests(&page, &K12_CanFdOta::sendOtaRequet);
        const QString pipe = m_dir.filePath(QStringLiteral("pipe.bin"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Should the page wait on the pipe, this lets it go on after a while
        // with a few bytes, so that the test ends either way.
        std::mutex mutex;
        std::condition_variable clicked;
        bool returned = false;
        std::thread rescuer([&] {
            std::unique_lock lock(mutex);
            if (clicked.wait_for(lock, std::chrono::seconds(3), [&] { return returned; }))
                return;
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t n = ::write(fd, "abc", 3);
                ::close(fd);
            }
        });
        const auto joinRescuer = qScopeGuard([&] {
            {
                std::lock_guard lock(mutex);
                returned = true;
            }
            clicked.notify_one();
            rescuer.join();
        });
        QElapsedTimer clock;
        clock.start();
        page.firmware = pipe;
        page.startButton()->click();
        {
            std::lock_guard lock(mutex);
            returned = true;
        }
        clicked.notify_one();
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        const QString zero = m_dir.filePath(QStringLiteral("zero.bin"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
        page.firmware = zero;
        page.startButton()->click();
        QCOMPARE(logTexts(page), (QStringList { "打开文件失败", "打开文件失败" }));
        QVERIFY(page.image.isEmpty());
        QCOMPARE(requests.size(), 0);
        QVERIFY(page.startButton()->isEnabled());
    }

    void logSaveOnAFullDisk()
    {
        // The disk has room for one byte less than the log: "无法保存文件！",
        // never "文件保存成功！", and the older log as it was.
        TestPage page;
        for (int i = 0; i < 300; ++i)
            page.logView()->append(QStringLiteral("第 %1 包已发送").arg(i));
        auto* save = page.findChild<QPushButton*>(QStringLiteral("pb_update_log"));
        const QString path = m_dir.filePath(QStringLiteral("full disk log.txt"));
        const QByteArray old("an older log\n");
        const kbtest::LimitedSave result = kbtest::saveOverTheLimit(path, old, [&] {
            page.messages.clear();
            page.logFile = path;
            save->click();
            return page.messages.value(0).join(QLatin1Char('/'));
        });
        QVERIFY(result.fresh.size() > old.size());
        QCOMPARE(result.shown, QStringLiteral("warning/错误/无法保存文件！"));
        QCOMPARE(page.messages.size(), 1);
        QCOMPARE(result.after, old);
        QCOMPARE(result.strays, QStringList());
    }

    void versionQueryAndLogSaving()
    {
        TestPage page;
        page.softwareVersion = QStringLiteral("1.2.3");
        page.hardwareVersion = QStringLiteral("4.5.6");
        page.serialNumber = QStringLiteral("SN7");
        page.findChild<QPushButton*>(QStringLiteral("pb_query_version"))->click();
        const QString line = page.logView()->toPlainText();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d软件版本：1.2.3, 硬件版本：4.5.6, 序列号：SN7$"))
                     .match(line)
                     .hasMatch(),
            qPrintable(line));
        auto* save = page.findChild<QPushButton*>(QStringLiteral("pb_update_log"));
        save->click(); // cancelled: nothing
        QVERIFY(page.messages.isEmpty());
        page.logFile = m_dir.filePath(QStringLiteral("no-such-folder/log.txt"));
        save->click();
        page.logFile = m_dir.filePath(QStringLiteral("log.txt"));
        save->click();
        QCOMPARE(page.messages, (QList<QStringList> { { "warning", "错误", "无法保存文件！" },
                                    { "information", "成功", "文件保存成功！" } }));
        QFile f(page.logFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), line);
    }

    // A 2049-byte image: two packets, the second one byte of image and 2047
    // bytes 0xFF. The simulated hand checks each packet's CRC-16/MODBUS
    // against its header, so two successes prove the padding and the check.
    void wholeUpdateAgainstTheSimulatedHand()
    {
        std::unique_ptr<Host> host;
        auto page = startRun(host, 2049, 0.2);
        QVERIFY(!page->startButton()->isEnabled());
        QCOMPARE(page->packetCount, quint16(2));
        QTRY_COMPARE_WITH_TIMEOUT(host->resets.size(), 2, 20000);
        QTRY_VERIFY(ended(*page));
        QCOMPARE(logTexts(*page),
            (QStringList { "正在尝试发送升级请求...:", "开始升级", "第0/2包发送成功", "第1/2包发送成功", "数据包传输完成",
                "OTA 完成正常", "重启正常" }));
        QCOMPARE(host->resets, (QList<QPair<int, int>> { { 1, 1 }, { 0, 1 } }));
        QCOMPARE(page->packet.mid(1), QByteArray(2047, char(0xFF)));
        QCOMPARE(transmitted(240), 64);
        QVERIFY(transmitted(241, 1) >= 1); // repeated only while the answer has not come back
        QCOMPARE(transmitted(241, 2), 2);
        QCOMPARE(transmitted(241, 4), 1);
        QVERIFY(host->manager->started.load()); // reopened by the reconnect
    }

    void requestNeverAnswered()
    {
        zlgsim::dropReplies(100);
        std::unique_ptr<Host> host;
        auto page = startRun(host, 100, 0.05);
        QTRY_VERIFY_WITH_TIMEOUT(ended(*page), 20000);
        const QStringList log = logTexts(*page);
        QCOMPARE(log.count(QStringLiteral("请求升级没有回复，正在重试...")), 8);
        QCOMPARE(log.last(), QStringLiteral("开始升级 没有回应"));
        QCOMPARE(transmitted(241, 1), 12);
        QCOMPARE(transmitted(241, 2), 0);
        QVERIFY(host->resets.isEmpty());
    }

    // The hand's statuses at one step, scripted for that step's answers.
    void statusesAtEachStep_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<uint32_t>>("statuses");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("restarted");
        QTest::addRow("request 1") << 1 << QList<uint32_t>(12, 1) << "Flash分区表获取失败" << false;
        QTest::addRow("request 2") << 1 << QList<uint32_t>(12, 2) << "Download分区擦除失败" << false;
        QTest::addRow("request 3") << 1 << QList<uint32_t>(12, 3) << "固件长度不合格" << false;
        QTest::addRow("request 7") << 1 << QList<uint32_t>(12, 7) << "拒绝OTA升级错误码定义或其他错误7" << false;
        QTest::addRow("packet 1") << 2 << QList<uint32_t> { 1 } << "第0/1包校验失败，停止升级" << false;
        QTest::addRow("packet 5") << 2 << QList<uint32_t> { 5 } << "第0包拒绝OTA数据包错误码定义: 5" << false;
        QTest::addRow("packet 0x201 is 1") << 2 << QList<uint32_t> { 0x201 } << "第0/1包校验失败，停止升级" << false;
        QTest::addRow("packet 0x100 is success") << 2 << QList<uint32_t> { 0x100 } << "重启正常" << true;
        QTest::addRow("finish 1") << 3 << QList<uint32_t> { 1 } << "没有OTA 请求" << false;
        QTest::addRow("finish 2") << 3 << QList<uint32_t> { 2 } << "固件不完整" << false;
        QTest::addRow("finish 3") << 3 << QList<uint32_t> { 3 } << "Flash分区表获取失败" << false;
        QTest::addRow("finish 4") << 3 << QList<uint32_t> { 4 } << "升级标志位设置失败" << false;
        QTest::addRow("finish 9") << 3 << QList<uint32_t> { 9 } << "其他错误" << false;
        QTest::addRow("restart 6") << 4 << QList<uint32_t> { 6 } << "拒绝OTA重启错误码定义" << true;
        // The page's own no-reply marker as the hand's status, raw or after a
        // packet status is cut to its low byte: answers all the same.
        QTest::addRow("request 99") << 1 << QList<uint32_t>(12, 99) << "拒绝OTA升级错误码定义或其他错误99" << false;
        QTest::addRow("packet 99") << 2 << QList<uint32_t> { 99 } << "第0包拒绝OTA数据包错误码定义: 99" << false;
        QTest::addRow("packet 0x163 is 99") << 2 << QList<uint32_t> { 0x163 } << "第0包拒绝OTA数据包错误码定义: 99" << false;
        QTest::addRow("finish 99") << 3 << QList<uint32_t> { 99 } << "其他错误" << false;
        QTest::addRow("restart 99") << 4 << QList<uint32_t> { 99 } << "拒绝OTA重启错误码定义" << true;
    }
    void statusesAtEachStep()
    {
        QFETCH(int, step);
        QFETCH(QList<uint32_t>, statuses);
        QFETCH(QString, last);
        QFETCH(bool, restarted);
        zlgsim::scriptOtaStatuses(step, statuses);
        std::unique_ptr<Host> host;
        // The driver reads after each of the 34 transmissions of a packet and
        // polls a while when nothing has come: the verdict waits behind those
        // passes, so the packet's wait must not be cut too short on a loaded
        // machine.
        auto page = startRun(host, 2048, 0.3);
        QCOMPARE(page->packetCount, quint16(1));
        QTRY_VERIFY2_WITH_TIMEOUT(ended(*page) && logTexts(*page).contains(last),
            qPrintable(logTexts(*page).join(QLatin1Char('|'))), 20000);
        if (restarted)
            QTRY_COMPARE_WITH_TIMEOUT(host->resets.size(), 2, 20000);
        const QStringList log = logTexts(*page);
        QCOMPARE(log.last(), last);
        QCOMPARE(host->resets.isEmpty(), !restarted);
        QCOMPARE(log.count(QStringLiteral("请求升级没有回复，正在重试...")), step == 1 ? 8 : 0);
        QCOMPARE(transmitted(241, 1), step == 1 ? 12 : transmitted(241, 1));
        QCOMPARE(log.contains(QStringLiteral("第0/1包发送成功")), step > 2 || restarted);
    }

    // In English every line of the log is English: a refused start, the
    // lines of a run and each refusal that ends one.
    void logInEnglish_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<uint32_t>>("statuses");
        QTest::addColumn<QString>("last");
        QTest::addRow("whole update") << 0 << QList<uint32_t>() << "Reboot successful";
        QTest::addRow("request refused") << 1 << QList<uint32_t>(12, 7) << "Upgrade request rejected or other error: 7";
        QTest::addRow("packet failed") << 2 << QList<uint32_t> { 1 } << "Packet 0/1 failed verification, upgrade stopped";
        QTest::addRow("packet refused") << 2 << QList<uint32_t> { 5 } << "Packet 0 rejected, error code: 5";
        QTest::addRow("finish refused") << 3 << QList<uint32_t> { 9 } << "Other error";
        QTest::addRow("restart refused") << 4 << QList<uint32_t> { 6 } << "OTA reboot rejected: error code definition";
    }
    void logInEnglish()
    {
        QFETCH(int, step);
        QFETCH(QList<uint32_t>, statuses);
        QFETCH(QString, last);
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/i18n/app_en_US.qm")));
        QCoreApplication::installTranslator(&english);
        const auto uninstall = qScopeGuard([&] { QCoreApplication::removeTranslator(&english); });
        if (step > 0)
            zlgsim::scriptOtaStatuses(step, statuses);
        std::unique_ptr<Host> host;
        auto page = std::make_unique<TestPage>();
        page->setSleepScaleForTest(0.3);
        host = std::make_unique<Host>(page.get(), ++m_index);
        page->startButton()->click();
        QCOMPARE(logTexts(*page), QStringList { "Device not connected" });
        page->connected = true;
        page->firmware = firmwareFile(2048);
        page->startButton()->click();
        QTRY_VERIFY2_WITH_TIMEOUT(ended(*page) && logTexts(*page).contains(last),
            qPrintable(logTexts(*page).join(QLatin1Char('|'))), 20000);
        const QString log = page->logView()->toPlainText();
        QVERIFY2(!log.contains(QRegularExpression(QStringLiteral("\\p{Han}"))), qPrintable(log));
        QCOMPARE(logTexts(*page).first(), QStringLiteral("Attempting to send upgrade request...:"));
        if (step == 0)
            QVERIFY(logTexts(*page).contains(QStringLiteral("Packet 0/1 sent successfully")));
    }

    // This driver reads only after its own transmissions, so a verdict that
    // comes late waits in the adapter until the page has given up on it.
    void lateOrMissingAnswersAfterTheRequest_data()
    {
        QTest::addColumn<int>("faultStep");
        QTest::addColumn<bool>("late");
        QTest::addColumn<QString>("last");
        QTest::addRow("packet verdict late") << 2 << true << "第0包校验没有回应";
        QTest::addRow("packet verdict lost") << 2 << false << "第0包校验没有回应";
        QTest::addRow("finish lost") << 3 << false << "升级完成 没有回应";
        QTest::addRow("restart lost") << 4 << false << "重启 没有回应";
    }
    void lateOrMissingAnswersAfterTheRequest()
    {
        QFETCH(int, faultStep);
        QFETCH(bool, late);
        QFETCH(QString, last);
        std::unique_ptr<Host> host;
        auto page = std::make_unique<TestPage>();
        // Waits long enough that only the fault under test can miss them, also
        // on a loaded machine.
        page->setSleepScaleForTest(0.3);
        host = std::make_unique<Host>(page.get(), ++m_index);
        page->connected = true;
        page->firmware = firmwareFile(2048);
        // A lost answer is the step's own (firmware reply 242 to that child),
        // whatever else the hand answers meanwhile; a late one is armed as
        // the page sends the step whose answer it hits.
        if (!late)
            zlgsim::dropRepliesTo(242, faultStep, 1);
        connect(page.get(), &K12_CanFdOta::sendOtaRequet, page.get(), [&](int id, QByteArray, int) {
            if (id == faultStep && late)
                zlgsim::delayReplies(1, 5000);
        }, Qt::DirectConnection);
        page->startButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(ended(*page) && logTexts(*page).contains(last), 20000);
        if (last == QLatin1String("重启 没有回应"))
            QTRY_COMPARE_WITH_TIMEOUT(host->resets.size(), 2, 20000);
        else
            QCOMPARE(logTexts(*page).last(), last);
        if (late)
            QCOMPARE(zlgsim::lateFrames(host->index), 1);
    }

    // A reply too short to hold its status is no verdict, whatever its bytes
    // would read as with zeros after them.
    void shortAnswerIsNoVerdict_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<uint32_t>("status"); // what the hand meant
        QTest::addColumn<int>("length");      // what its record carries
        QTest::addColumn<QString>("last");
        QTest::addRow("packet refused in an empty record") << 2 << uint32_t(1) << 0 << "第0包校验没有回应";
        QTest::addRow("finish refused in three bytes") << 3 << uint32_t(0x01000000) << 3 << "升级完成 没有回应";
    }
    void shortAnswerIsNoVerdict()
    {
        QFETCH(int, step);
        QFETCH(uint32_t, status);
        QFETCH(int, length);
        QFETCH(QString, last);
        zlgsim::scriptOtaStatuses(step, { status });
        auto page = std::make_unique<TestPage>();
        page->setSleepScaleForTest(0.3);
        // Armed as the page sends the step, before the host relays it: the
        // hand's next answer is that step's.
        connect(page.get(), &K12_CanFdOta::sendOtaRequet, page.get(), [&](int id, QByteArray, int) {
            if (id == step)
                zlgsim::badLength(1, length);
        }, Qt::DirectConnection);
        auto host = std::make_unique<Host>(page.get(), ++m_index);
        page->connected = true;
        page->firmware = firmwareFile(2048);
        page->startButton()->click();
        QTRY_VERIFY2_WITH_TIMEOUT(ended(*page) && logTexts(*page).contains(last),
            qPrintable(logTexts(*page).join(QLatin1Char('|'))), 20000);
        const QStringList log = logTexts(*page);
        QCOMPARE(log.last(), last);
        QCOMPARE(log.contains(QStringLiteral("第0/1包发送成功")), step > 2);
        QVERIFY(!log.contains(QStringLiteral("OTA 完成正常")));
        QVERIFY(host->resets.isEmpty());
    }

    // The first update request is answered late (status 5), the repeated one
    // at once (0). The late answer reaches the page only after it has moved
    // on to the packet: it must not be taken for the packet's verdict.
    void staleRequestAnswerIsNotAPacketVerdict()
    {
        zlgsim::useManualClock(true);
        zlgsim::scriptOtaStatuses(1, { 5, 0 });
        zlgsim::delayReplies(1, 1000);
        auto page = std::make_unique<TestPage>();
        page->setSleepScaleForTest(0.1);
        auto host = std::make_unique<Host>(page.get(), ++m_index);
        page->connected = true;
        page->firmware = firmwareFile(2048);
        connect(page.get(), &K12_CanFdOta::sendOtaRequet, page.get(), [](int id, QByteArray, int) {
            if (id == 2)
                zlgsim::advanceClock(1000);
        }, Qt::DirectConnection);
        QSignalSpy replies(host->manager, &CanFdControlManager::canfd_reponse);
        page->startButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(host->resets.size(), 2, 20000);
        QVERIFY(replies.contains(QVariantList { 5, 1 }));
        const QStringList log = logTexts(*page);
        QVERIFY2(log.contains(QStringLiteral("第0/1包发送成功")), qPrintable(log.join(QLatin1Char('|'))));
        QCOMPARE(log.last(), QStringLiteral("重启正常"));
    }

    // The page joins its update thread when it goes, mid-run included.
    void destroyedMidRun()
    {
        std::unique_ptr<Host> host;
        auto page = startRun(host, 8192, 1.0);
        QTRY_VERIFY(transmitted(240) >= 3);
        QVERIFY(page->isUpdating());
        page.reset();
        // A packet the run relayed just before it stopped may still wait in
        // the driver thread's queue: let that go out first.
        QMetaObject::invokeMethod(host->manager, [] {}, Qt::BlockingQueuedConnection);
        const int sent = transmitted(240);
        QTest::qWait(100);
        QCOMPARE(transmitted(240), sent);
    }
};

QTEST_MAIN(TstCanFdOta)
#include "tst_canfdota.moc"
