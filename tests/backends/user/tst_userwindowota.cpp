// Firmware update through the user main window against the simulated hand:
// progress texts, error codes, exceptions, leaving the upgrade mode, the
// reconnect after a success and the dialogs' folders and file names.

#include "support/WindowHarness.h"

#include "app/AppPaths.h"
#include "backends/ota/OtaBackend.h"
#include "backends/user/UserMainWindow.h"
#include "poll/MainPollWorker.h"
#include "support/QuickItems.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>

using namespace corvane::hmi;
using namespace usertest;
namespace kal = corvane::kaldor;
using Status = kal::OtaProgressStatus;

namespace {

// The log lines without their time stamps.
QStringList logLines(const OtaBackend& ota)
{
    QStringList out;
    static const QRegularExpression stamp(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] "));
    for (QString line : ota.logText().split('\n', Qt::SkipEmptyParts))
        out << line.remove(stamp);
    return out;
}

kal::sim::FirmwareStep step(Status status, int current = 0, int total = 3, int delayMs = 0)
{
    return {status, current, total, delayMs};
}

// The next hand opened reports these steps when it is flashed.
void nextHandFlashes(std::vector<kal::sim::FirmwareStep> steps)
{
    kal::sim::HandScript script;
    script.firmwareSteps = std::move(steps);
    sim::setNextHandScript(script);
}

std::vector<kal::sim::FirmwareStep> successSteps()
{
    return {step(Status::FileLoaded, 0, 3),      step(Status::Requesting),      step(Status::RequestAccepted),
            step(Status::Transferring, 1, 3),    step(Status::Transferring, 2), step(Status::Transferring, 3),
            step(Status::FinishRequest),         step(Status::Restarting),      step(Status::Verifying),
            step(Status::Reconnected),           step(Status::Retrying, 2),     step(Status::Success)};
}

} // namespace

class tst_UserWindowOta : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void successfulUpdateReconnects();
    void errorStatus_data();
    void errorStatus();
    void exceptionRestoresPolling();
    void gripperSkipsTransferTexts();
    void exitUpgradeDuringUpdate();
    void exitUpgradeFailure_data();
    void exitUpgradeFailure();
    void staleExitRequestIsCleared();
    void refusedStartWithoutHandKeepsTheButtonOff();
    void productChangeDuringUpdate();
    void productChangeAfterRefusedExit();
    void disconnectDuringUpdate();
    void disconnectWhileUpdateGoesOn();
    void shutdownDuringUpdate();
    void shutdownWhileUpdateGoesOn();
    void foldersAndLogFile();
    void longUpdateKeepsTheWindowLive_data();
    void longUpdateKeepsTheWindowLive();

private:
    QString firmwareFile(const QString& name, int bytes = 3000);
    // Hands a fresh firmware file to the window, as the page's dialog does,
    // and waits until the update has ended.
    bool flashAndWait(UserMainWindow& w, const QString& name);
    std::unique_ptr<QTemporaryDir> dir_;
};

void tst_UserWindowOta::init()
{
    sim::reset();
    UserMainWindow::setTimingsForTesting(fastTimings());
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void tst_UserWindowOta::cleanup()
{
    UserMainWindow::setTimingsForTesting(UserMainWindow::Timings{});
    dir_.reset();
}

QString tst_UserWindowOta::firmwareFile(const QString& name, int bytes)
{
    const QString path = dir_->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(QByteArray(bytes, '\x5a'));
    return path;
}

bool tst_UserWindowOta::flashAndWait(UserMainWindow& w, const QString& name)
{
    w.onOtaFirmwareFileSelected(firmwareFile(name));
    return QTest::qWaitFor([&] { return !w.otaInProgress(); }, 5000);
}

void tst_UserWindowOta::successfulUpdateReconnects()
{
    kal::sim::HandScript script;
    script.firmwareSteps = successSteps();
    sim::setEveryHandScript(script);

    WindowHarness h;
    UserMainWindow& w = *h.window;
    OtaBackend& ota = h.ota();
    QVERIFY(h.openPolling(kIndexKaldorM1, 40));
    const int id = h.handId();
    QVERIFY(ota.startUpdateEnabled());
    QVERIFY(ota.exitEnabled());

    // A name with blanks, '%', '#' and Chinese letters, as the dialog's URL gives it.
    const QString path = firmwareFile(QStringLiteral("固件 v1%2#b.bin"));
    QVERIFY(!path.isEmpty());
    w.onOtaFirmwareFileSelected(QUrl::fromLocalFile(path).toString());
    QVERIFY(w.otaInProgress());
    QVERIFY(!ota.startUpdateEnabled());
    QVERIFY(!w.pollTimerActive());
    QVERIFY(w.pollWorker()->hand() == nullptr);

    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("Close", id) >= 1; }, 5000));
    QElapsedTimer sinceClose;
    sinceClose.start();
    QCOMPARE(calls(id, "UpdateFirmware"), QStringList({"UpdateFirmware(path=" + path + ",progress=set)"}));
    QCOMPARE(logLines(ota), QStringList({
        "已选择固件: " + path,
        "开始升级...",
        "开始使用 SDK 进行固件升级...",
        "固件文件已加载，总包数: 3",
        "正在请求升级...",
        "升级请求已接受，开始传输...",
        "传输进度: 1/3",
        "传输进度: 2/3",
        "传输进度: 3/3",
        "正在发送完成请求...",
        "设备正在重启...",
        "正在验证升级结果...",
        "设备已重连",
        "第 2 次请求未收到回复，正在重连...",
        "升级成功！",
        "升级完成，正在尝试重新连接...",
    }));
    QVERIFY(!w.otaInProgress());
    QVERIFY(h.hand() == nullptr); // closed at once

    // Opened again 2000 ms later; polling waits for the new vendor answer.
    QVERIFY(QTest::qWaitFor([&] { return h.hand() != nullptr; }, 4000));
    QVERIFY2(sinceClose.elapsed() >= 1800, qPrintable(QString::number(sinceClose.elapsed())));
    const int newId = h.handId();
    QVERIFY(newId != id);
    QVERIFY(h.waitAnswered());
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("GetAllJointPositions", newId) >= 1; }, 2000));
    QVERIFY(ota.startUpdateEnabled());
}

void tst_UserWindowOta::errorStatus_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("-2") << -2 << "升级提示: 固件文件未找到";
    QTest::newRow("-3") << -3 << "升级提示: 固件文件为空";
    QTest::newRow("-4") << -4 << "升级提示: 升级请求超时";
    QTest::newRow("-5") << -5 << "升级提示: 重启超时";
    QTest::newRow("-6") << -6 << "升级提示: 数据传输超时";
    QTest::newRow("-7") << -7 << "升级提示: CRC 校验失败";
    QTest::newRow("-1") << -1 << "升级提示: SDK 错误: -1";
    QTest::newRow("-9") << -9 << "升级提示: SDK 错误: -9";
    QTest::newRow("device 3") << 3 << "升级提示: 设备错误码 3";
    QTest::newRow("device 0") << 0 << "升级提示: 设备错误码 0";
}

void tst_UserWindowOta::errorStatus()
{
    QFETCH(int, code);
    QFETCH(QString, text);

    nextHandFlashes({step(Status::FileLoaded, 0, 5), step(Status::Failed, code, 5)});
    WindowHarness h;
    UserMainWindow& w = *h.window;
    OtaBackend& ota = h.ota();
    QVERIFY(h.openPolling(kIndexKaldorM1, 40));
    const int id = h.handId();

    QVERIFY(flashAndWait(w, "a.bin"));
    QVERIFY(ota.startUpdateEnabled());
    QCOMPARE(logLines(ota).mid(3), QStringList({"固件文件已加载，总包数: 5", text}));
    QVERIFY(!ota.exitEnabled());
    // No reconnect: polling comes back on the same link.
    const int polls = sim::journalCount("GetAllJointPositions", id);
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("GetAllJointPositions", id) > polls + 1; }, 2000));
    QCOMPARE(sim::journalCount("Close", id), 0);
    QCOMPARE(h.handId(), id);
}

void tst_UserWindowOta::exceptionRestoresPolling()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    OtaBackend& ota = h.ota();
    QVERIFY(h.openPolling(kIndexKaldorM1, 40));
    const int id = h.handId();
    sim::addFault(*h.hand(), {sim::FaultKind::Throw, "UpdateFirmware", 1, 0, 0, "flash locked"});

    QVERIFY(flashAndWait(w, "b.bin"));
    QCOMPARE(logLines(ota).last(), QStringLiteral("升级异常: flash locked"));
    QVERIFY(ota.startUpdateEnabled());
    QVERIFY(!ota.exitEnabled());
    QVERIFY(w.pollTimerActive());
    const int polls = sim::journalCount("GetAllJointPositions", id);
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("GetAllJointPositions", id) > polls; }, 2000));
    QCOMPARE(sim::journalCount("Close", id), 0);
}

void tst_UserWindowOta::gripperSkipsTransferTexts()
{
    nextHandFlashes({step(Status::FileLoaded, 0, 2), step(Status::Transferring, 1, 2), step(Status::Verifying, 2, 2),
                     step(Status::Failed, -4, 2)});
    WindowHarness h;
    QVERIFY(h.openAndWait(kIndexGrapnelG1));
    QVERIFY(flashAndWait(*h.window, "g.bin"));
    QCOMPARE(logLines(h.ota()).mid(3), QStringList({"固件文件已加载，总包数: 2", "升级提示: 升级请求超时"}));
}

void tst_UserWindowOta::exitUpgradeDuringUpdate()
{
    nextHandFlashes({step(Status::FileLoaded, 0, 3), step(Status::Requesting, 0, 3, 2000), step(Status::Success, 3, 3)});
    WindowHarness h;
    UserMainWindow& w = *h.window;
    OtaBackend& ota = h.ota();
    QVERIFY(h.openAndWait(kIndexKaldorM2));
    QVERIFY(ota.exitUpgradeButtonVisible());
    const int id = h.handId();

    w.onOtaFirmwareFileSelected(firmwareFile("m2.bin"));
    QVERIFY(QTest::qWaitFor([&] { return logLines(ota).contains("固件文件已加载，总包数: 3"); }, 5000));
    ota.exitUpgrade();
    QCOMPARE(calls(id, "ExitUpgradeMode"), QStringList({"ExitUpgradeMode(reserved=0)"}));
    QVERIFY(!ota.exitEnabled());
    QVERIFY(!w.otaInProgress());
    QVERIFY(w.pollTimerActive());
    QCOMPARE(w.pollWorker()->hand(), h.hand());

    // The device stops the transfer; only the final report is written.
    QVERIFY(QTest::qWaitFor([&] { return ota.startUpdateEnabled(); }, 5000));
    QCOMPARE(logLines(ota).mid(3), QStringList({"固件文件已加载，总包数: 3", "正在请求退出升级...", "退出升级成功",
                                                "升级提示: SDK 错误: -8"}));
    QCOMPARE(sim::journalCount("Close", id), 0);
}

void tst_UserWindowOta::exitUpgradeFailure_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("no answer") << int(sim::FaultKind::Empty);
    QTest::newRow("exception") << int(sim::FaultKind::Throw);
}

void tst_UserWindowOta::exitUpgradeFailure()
{
    QFETCH(int, kind);
    WindowHarness h;
    OtaBackend& ota = h.ota();
    QVERIFY(h.openAndWait(kIndexKaldorM2));
    sim::addFault(*h.hand(), {sim::FaultKind(kind), "ExitUpgradeMode", 1, 0, 0, "link busy"});
    ota.exitUpgrade();
    QCOMPARE(logLines(ota).last(), QStringLiteral("退出升级失败：设备无应答"));
    QVERIFY(!ota.exitEnabled());
}

void tst_UserWindowOta::staleExitRequestIsCleared()
{
    nextHandFlashes({step(Status::FileLoaded, 0, 1), step(Status::Transferring, 1, 1), step(Status::Success, 1, 1)});
    WindowHarness h;
    UserMainWindow& w = *h.window;
    OtaBackend& ota = h.ota();
    QVERIFY(h.openAndWait(kIndexKaldorM2));
    // Leaving the upgrade mode while no update runs leaves no filter behind.
    ota.exitUpgrade();
    QCOMPARE(logLines(ota).last(), QStringLiteral("退出升级成功"));
    ota.clearLog();

    w.onOtaFirmwareFileSelected(firmwareFile("c.bin"));
    QVERIFY(QTest::qWaitFor([&] { return logLines(ota).contains("升级完成，正在尝试重新连接..."); }, 5000));
    QVERIFY(logLines(ota).contains("固件文件已加载，总包数: 1"));
    QVERIFY(logLines(ota).contains("传输进度: 1/1"));
}

void tst_UserWindowOta::refusedStartWithoutHandKeepsTheButtonOff()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    OtaBackend& ota = h.ota();
    ota.startUpdate();
    QCOMPARE(logLines(ota), QStringList({"设备未连接，无法升级"}));

    // A file chosen while no hand is connected: the window refuses, and the
    // button stays off, as there is nothing to flash.
    ota.setStartUpdateEnabled(true);
    w.onOtaFirmwareFileSelected(firmwareFile("d.bin"));
    QCOMPARE(logLines(ota).last(), QStringLiteral("设备未连接或OTA组件未初始化"));
    QVERIFY(!ota.startUpdateEnabled());
    QVERIFY(!w.otaInProgress());

    w.onOtaFirmwareFileSelected(dir_->filePath("missing.bin"));
    QCOMPARE(logLines(ota).last(), "固件文件不存在: " + dir_->filePath("missing.bin"));
    w.onOtaFirmwareFileSelected("   ");
    QCOMPARE(logLines(ota).last(), QStringLiteral("未选择固件文件"));
}

// The order in which a hand was told to leave its upgrade mode and was closed.
static QStringList exitAndCloseOrder(int id)
{
    QStringList names;
    for (const std::string& text : sim::journalTexts(id)) {
        const QString call = QString::fromStdString(text);
        if (call.startsWith("ExitUpgradeMode") || call.startsWith("Close"))
            names << call.section('(', 0, 0);
    }
    return names;
}

void tst_UserWindowOta::productChangeDuringUpdate()
{
    nextHandFlashes({step(Status::FileLoaded, 0, 1), step(Status::Failed, -6, 1, 800)});
    WindowHarness h;
    UserMainWindow& w = *h.window;
    QVERIFY(h.openAndWait(kIndexKaldorM1));
    w.onOtaFirmwareFileSelected(firmwareFile("e.bin"));
    QVERIFY(QTest::qWaitFor([&] { return logLines(h.ota()).contains("固件文件已加载，总包数: 1"); }, 5000));

    h.connection()->setProductIndex(kIndexKaldorM3);
    QVERIFY(w.otaInProgress());
    QVERIFY(w.pollWorker()->hand() == nullptr);
    QVERIFY(!w.pollTimerActive());

    QVERIFY(QTest::qWaitFor([&] { return !w.otaInProgress(); }, 5000));
    QVERIFY(logLines(h.ota()).contains("升级提示: 数据传输超时"));
    QCOMPARE(w.pollWorker()->hand(), h.hand());
}

void tst_UserWindowOta::productChangeAfterRefusedExit()
{
    nextHandFlashes({step(Status::FileLoaded, 0, 1), step(Status::Failed, -6, 1, 1000)});
    WindowHarness h;
    UserMainWindow& w = *h.window;
    OtaBackend& ota = h.ota();
    QVERIFY(h.openAndWait(kIndexKaldorM2));
    sim::addFault(*h.hand(), {sim::FaultKind::Empty, "ExitUpgradeMode", -1, 0, 0, {}});
    w.onOtaFirmwareFileSelected(firmwareFile("h.bin"));
    QVERIFY(QTest::qWaitFor([&] { return logLines(ota).contains("固件文件已加载，总包数: 1"); }, 5000));

    // The device did not confirm the exit: the update still runs.
    ota.exitUpgrade();
    QCOMPARE(logLines(ota).last(), QStringLiteral("退出升级失败：设备无应答"));
    QVERIFY(w.otaInProgress());

    // A product change meanwhile leaves the hand to the update.
    h.connection()->setProductIndex(kIndexKaldorM3);
    QVERIFY(w.pollWorker()->hand() == nullptr);
    QVERIFY(!w.pollTimerActive());

    QVERIFY(QTest::qWaitFor([&] { return !w.otaInProgress(); }, 5000));
    QVERIFY(logLines(ota).contains("升级提示: 数据传输超时"));
    QCOMPARE(w.pollWorker()->hand(), h.hand());
}

void tst_UserWindowOta::disconnectDuringUpdate()
{
    nextHandFlashes({step(Status::FileLoaded, 0, 3), step(Status::Transferring, 1, 3, 300),
                     step(Status::Success, 3, 3, 300)});
    WindowHarness h;
    UserMainWindow& w = *h.window;
    QVERIFY(h.openPolling(kIndexKaldorM1, 40));
    const int id = h.handId();
    w.onOtaFirmwareFileSelected(firmwareFile("f.bin"));
    QVERIFY(QTest::qWaitFor([&] { return logLines(h.ota()).contains("固件文件已加载，总包数: 3"); }, 5000));

    emit h.connection()->sliderConnectionChangedByUser(false);
    QVERIFY(h.hand() == nullptr);
    // The device was told to leave its upgrade mode; the link closed only
    // after the library's update had returned (it would otherwise run into
    // the remaining 300 ms steps on a freed hand).
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("Close", id) == 1; }, 5000));
    QCOMPARE(exitAndCloseOrder(id), QStringList({"ExitUpgradeMode", "Close"}));
    // The library's error is followed by what stopped the update.
    const QStringList lines = logLines(h.ota());
    const int sdkError = lines.indexOf("升级提示: SDK 错误: -8");
    QVERIFY(sdkError >= 0);
    QCOMPARE(lines.value(sdkError + 1), QStringLiteral("设备已断开，无法升级"));
    QVERIFY(!w.otaInProgress());
    // The update ended on a closed link: polling stays off and nothing reconnects.
    QVERIFY(w.pollWorker()->hand() == nullptr);
    QVERIFY(!w.pollTimerActive());
    QVERIFY(!w.deviceResponding());
    QVERIFY(!logLines(h.ota()).contains("升级完成，正在尝试重新连接..."));
    // No hand, nothing to flash: the start button stays off until a hand is connected again.
    QVERIFY(!h.ota().startUpdateEnabled());
    QVERIFY(h.openAndWait(kIndexKaldorM1));
    QVERIFY(h.ota().startUpdateEnabled());
}

void tst_UserWindowOta::disconnectWhileUpdateGoesOn()
{
    // The device does not answer the request to leave the upgrade mode: the
    // library's update goes on for another second after the disconnect.
    nextHandFlashes({step(Status::FileLoaded, 0, 3), step(Status::Transferring, 1, 3, 1000),
                     step(Status::Success, 3, 3)});
    WindowHarness h;
    UserMainWindow& w = *h.window;
    QVERIFY(h.openPolling(kIndexKaldorM1, 40));
    const int id = h.handId();
    sim::addFault(*h.hand(), {sim::FaultKind::Empty, "ExitUpgradeMode", -1, 0, 0, {}});
    w.onOtaFirmwareFileSelected(firmwareFile("g.bin"));
    QVERIFY(QTest::qWaitFor([&] { return logLines(h.ota()).contains("固件文件已加载，总包数: 3"); }, 5000));

    emit h.connection()->sliderConnectionChangedByUser(false);
    // The disconnect returned while the update still runs: it did not wait
    // for it, and it did not close the link under it.
    QVERIFY(!logLines(h.ota()).contains("升级成功！"));
    QCOMPARE(exitAndCloseOrder(id), QStringList({"ExitUpgradeMode"}));
    QVERIFY(w.otaInProgress());
    QVERIFY(h.hand() == nullptr);
    QVERIFY(!h.connection()->connected());

    // Closed once the update has returned; the user's disconnect holds: no reconnect.
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("Close", id) == 1; }, 5000));
    QVERIFY(logLines(h.ota()).contains("升级成功！"));
    QVERIFY(!w.otaInProgress());
    QVERIFY(!h.ota().startUpdateEnabled());
    // It did succeed: no word of a stopped update.
    QVERIFY(!logLines(h.ota()).contains("设备已断开，无法升级"));
    QVERIFY(!logLines(h.ota()).contains("升级完成，正在尝试重新连接..."));
    QVERIFY(h.hand() == nullptr);
}

void tst_UserWindowOta::shutdownDuringUpdate()
{
    nextHandFlashes({step(Status::FileLoaded, 0, 3), step(Status::Transferring, 1, 3, 300),
                     step(Status::Success, 3, 3, 300)});
    WindowHarness h;
    QVERIFY(h.openPolling(kIndexKaldorM1, 40));
    const int id = h.handId();
    h.window->onOtaFirmwareFileSelected(firmwareFile("f.bin"));
    QVERIFY(QTest::qWaitFor([&] { return logLines(h.ota()).contains("固件文件已加载，总包数: 3"); }, 5000));

    h.window.reset();
    // The update was told to end; its link closes once its call has returned.
    QTRY_COMPARE(exitAndCloseOrder(id), QStringList({"ExitUpgradeMode", "Close"}));
}

void tst_UserWindowOta::shutdownWhileUpdateGoesOn()
{
    // The device does not hear the request to leave the upgrade mode, and
    // the update goes on for three seconds: the window does not wait.
    constexpr int kCallMs = 3000;
    nextHandFlashes({step(Status::FileLoaded, 0, 3), step(Status::Failed, -6, 3, kCallMs)});
    UserMainWindow::setTimingsForTesting(fastTimings());
    WindowHarness h;
    QVERIFY(h.openPolling(kIndexKaldorM1, 40));
    kal::Kaldor* const hand = h.hand();
    const int id = h.handId();
    sim::addFault(*hand, {sim::FaultKind::Empty, "ExitUpgradeMode", -1, 0, 0, {}});
    h.window->onOtaFirmwareFileSelected(firmwareFile("f.bin"));
    QVERIFY(QTest::qWaitFor([&] { return logLines(h.ota()).contains("固件文件已加载，总包数: 3"); }, 5000));
    const qint64 callStart = kbtest::lastCallTime("UpdateFirmware", id);

    // The window has gone, page and all, before the call returns.
    h.window.reset();
    QVERIFY2(kbtest::simClockMs() < callStart + kCallMs, qPrintable(QString::number(kbtest::simClockMs() - callStart)));
    // The hand is left to the update, which returns after the window has gone
    // (a freed hand would show up in the sanitizer build), and its link
    // closes then.
    QCOMPARE(exitAndCloseOrder(id), QStringList({"ExitUpgradeMode"}));
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("Close", id) == 1; }, kCallMs * 3));
    QVERIFY2(kbtest::lastCallTime("Close", id) >= callStart + kCallMs,
             qPrintable(QString::number(kbtest::lastCallTime("Close", id) - callStart)));
    QCOMPARE(exitAndCloseOrder(id), QStringList({"ExitUpgradeMode", "Close"}));
}

void tst_UserWindowOta::foldersAndLogFile()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    const QString firmware = w.getOtaFirmwareDirectory();
    QCOMPARE(firmware, exportDir() + "/firmware");
    QVERIFY(QDir(firmware).exists());
    const QString logs = w.getOtaSaveLogDirectory();
    QCOMPARE(logs, exportDir() + "/OTA");

    const QUrl suggested(w.suggestOtaSaveLogFileName());
    QVERIFY(suggested.isLocalFile());
    const QFileInfo info(suggested.toLocalFile());
    QCOMPARE(info.absolutePath(), QFileInfo(logs).absoluteFilePath());
    QVERIFY(QRegularExpression("^ota_log_\\d{8}_\\d{6}\\.txt$").match(info.fileName()).hasMatch());

    // Saving the log to a name that needs URL decoding.
    OtaBackend& ota = h.ota();
    QSignalSpy info1(&w, &UserMainWindow::showInfo);
    ota.saveLog();
    QCOMPARE(info1.count(), 1);
    QCOMPARE(info1.at(0), QVariantList({QStringLiteral("提示"), QStringLiteral("日志为空，无需保存")}));
    ota.showLog("line one");
    const QString target = dir_->filePath("日志 #1 100%.txt");
    w.onOtaSaveLogFileSelected(QUrl::fromLocalFile(target).toString());
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(saved.readAll()).endsWith("line one"));
    QCOMPARE(logLines(ota).last(), "日志已保存: " + target);

    QSignalSpy warnings(&w, &UserMainWindow::showWarning);
    w.onOtaSaveLogFileSelected(dir_->filePath("no/such/folder/x.txt"));
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.at(0).at(1).toString(), QStringLiteral("无法保存日志文件！"));
}

// An image of 3 000 packets at the simulated hand's own pace (2 ms a
// packet) with the firmware page on screen: the window answers at once all
// along (before, every progress line laid the whole log out again, and the
// window fell minutes behind the hand), a disconnect midway ends the update
// at once, and the page's log shows what the model holds.
void tst_UserWindowOta::longUpdateKeepsTheWindowLive_data()
{
    QTest::addColumn<bool>("disconnectMidway");
    QTest::newRow("to the end") << false;
    QTest::newRow("disconnect midway") << true;
}

void tst_UserWindowOta::longUpdateKeepsTheWindowLive()
{
    QFETCH(bool, disconnectMidway);
    WindowHarness h;
    UserMainWindow& w = *h.window;
    OtaBackend& ota = h.ota();
    QQuickWindow* page = showPage(w);
    QVERIFY(page);
    QVERIFY(h.openPolling(kIndexKaldorM1, 40));
    w.setCurrentPageIndex(3);
    QQuickItem* log = nullptr;
    QTRY_VERIFY((log = [&]() -> QQuickItem* {
        for (QQuickItem* item : kbtest::itemsNamed(page->contentItem(), QStringLiteral("otaLog")))
            if (kbtest::shown(item))
                return item;
        return nullptr;
    }()));
    const QString path = firmwareFile(QStringLiteral("large.bin"), 3000 * 1024);

    // How late an event posted now runs: the window's backlog.
    QElapsedTimer clock;
    clock.start();
    qint64 worstMs = 0;
    QObject probes;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, &probes, [&] {
        const qint64 posted = clock.elapsed();
        QMetaObject::invokeMethod(&probes, [&, posted] { worstMs = std::max(worstMs, clock.elapsed() - posted); },
                                  Qt::QueuedConnection);
    });
    probe.start(50);

    w.onOtaFirmwareFileSelected(path);
    if (disconnectMidway) {
        QTRY_VERIFY_WITH_TIMEOUT(ota.logText().contains(QStringLiteral("传输进度: 1500/3000")), 30000);
        QElapsedTimer sinceClick;
        sinceClick.start();
        emit h.connection()->sliderConnectionChangedByUser(false);
        QTRY_VERIFY_WITH_TIMEOUT(!w.otaInProgress(), 30000);
        QVERIFY2(sinceClick.elapsed() < 3000, qPrintable(QString::number(sinceClick.elapsed())));
        QCOMPARE(logLines(ota).last(), QStringLiteral("设备已断开，无法升级"));
        QVERIFY(!logLines(ota).contains(QStringLiteral("升级成功！")));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(logLines(ota).contains(QStringLiteral("升级成功！")), 60000);
        QCOMPARE(logLines(ota).filter(QStringLiteral("传输进度: ")).size(), 3000);
    }
    probe.stop();
    QVERIFY2(worstMs < 2000, qPrintable(QStringLiteral("an event waited %1 ms").arg(worstMs)));
    QTRY_COMPARE(kbtest::shownLog(log), ota.logText());
}

QTEST_MAIN(tst_UserWindowOta)
#include "tst_userwindowota.moc"
