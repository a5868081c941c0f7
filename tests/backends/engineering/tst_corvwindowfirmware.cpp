// The engineering main window's firmware update on the simulated hand:
// polling paused and resumed, no release under a running update, the
// reconnect after it, and a stuck update that keeps its link through a
// disconnect and past the window's end.
#include "CorvWindowFixture.h"

#include "backends/tests/DebugBackend.h"

using namespace corvane::hmi;
using namespace corvtest;
namespace sdk = corvane::kaldor;

class TstCorvWindowFirmware : public QObject, CorvWindowFixture {
    Q_OBJECT

private slots:
    void init() { openCorvWindow(); }
    void cleanup() { closeCorvWindow(); }

    void firmwareUpdatePausesAndResumesPolling();
    void firmwareResumeWithoutHandLeavesPollingStopped();
    void noReleaseUnderARunningFirmwareUpdate();
    void reconnectAfterUpdateWaitsForTheLibraryCall();
    void stuckUpdateKeepsItsLinkAfterADisconnect();
    void destroyedDuringAStuckFirmwareUpdate();
};

void TstCorvWindowFirmware::firmwareUpdatePausesAndResumesPolling()
{
    connectHand();
    QTRY_VERIFY(callCount("GetAllAxisPos") >= 1);
    emit window_->debugBackend()->pausePollingForOta();
    QVERIFY(!window_->pollManager()->isPollTimerActive());
    const int polls = callCount("GetAllAxisPos");
    emit window_->pollManager()->requestPoll();
    drainWorker(*window_);
    QCOMPARE(callCount("GetAllAxisPos"), polls);

    emit window_->debugBackend()->resumePollingAfterOta();
    QVERIFY(window_->pollManager()->isPollTimerActive());
    QTRY_VERIFY(callCount("GetAllAxisPos") > polls);
}

void TstCorvWindowFirmware::firmwareResumeWithoutHandLeavesPollingStopped()
{
    connectHand();
    emit window_->debugBackend()->pausePollingForOta();
    emit connection_->sliderConnectionChangedByUser(false);
    emit window_->debugBackend()->resumePollingAfterOta();
    QVERIFY(!window_->pollManager()->isPollTimerActive());
    const int polls = callCount("GetAllAxisPos");
    emit window_->pollManager()->requestPoll();
    drainWorker(*window_);
    QCOMPARE(callCount("GetAllAxisPos"), polls);
}

void TstCorvWindowFirmware::noReleaseUnderARunningFirmwareUpdate()
{
    connectHand();
    // A slow update: many packets, each delayed.
    std::vector<sim::FirmwareStep> steps;
    steps.push_back({sdk::OtaProgressStatus(1), 0, 40, 0});
    for (int i = 1; i <= 40; ++i)
        steps.push_back({sdk::OtaProgressStatus(4), i, 40, 25});
    steps.push_back({sdk::OtaProgressStatus::Success, 0, 0, 0});
    sim::setFirmwareSteps(*connection_->hand(), steps);
    DebugBackend* debug = window_->debugBackend();
    debug->startFirmwareUpdateThread(QStringLiteral("/tmp/firmware.bin"));
    QTRY_COMPARE(callCount("UpdateFirmware"), 1);
    QVERIFY(debug->firmwareUpdateRunning());

    // A page switch is refused while the update is inside the library.
    QSignalSpy warnings(window_.get(), &CorvMainWindow::showWarning);
    window_->setCurrentPageIndex(2);
    QCOMPARE(window_->currentPageIndex(), 0);
    QCOMPARE(warnings.count(), 1);
    QVERIFY(connection_->isPhysicallyConnected());
    QCOMPARE(callCount("Close"), 0);

    // A product change neither restarts polling nor reads the hand.
    const int reads = callCount("GetMotorEnable");
    emit connection_->productTypeChanged(sdk::ProductType::KaldorM1);
    QVERIFY(!window_->pollManager()->isPollTimerActive());
    QCOMPARE(callCount("GetMotorEnable"), reads);

    // A disconnect ends the update; the link closes once the library call
    // has returned.
    emit connection_->sliderConnectionChangedByUser(false);
    QCOMPARE(callCount("ExitUpgradeMode"), 1);
    QTRY_VERIFY(!debug->firmwareUpdateRunning());
    QTRY_COMPARE(callCount("Close"), 1);
    QCOMPARE(callCount("ExitUpgradeMode"), 1);
}

void TstCorvWindowFirmware::reconnectAfterUpdateWaitsForTheLibraryCall()
{
    connectHand();
    // Success is reported, then the call keeps the hand for a while.
    std::vector<sim::FirmwareStep> steps;
    steps.push_back({sdk::OtaProgressStatus::Success, 0, 0, 0});
    steps.push_back({sdk::OtaProgressStatus(8), 0, 0, 300});
    sim::setFirmwareSteps(*connection_->hand(), steps);
    DebugBackend* debug = window_->debugBackend();
    QSignalSpy succeeded(debug, &DebugBackend::otaSucceeded);
    debug->startFirmwareUpdateThread(QStringLiteral("/tmp/firmware.bin"));
    QTRY_COMPARE(succeeded.count(), 1);
    // The library call is still running: the link must stay.
    QVERIFY(debug->firmwareUpdateRunning());
    QCOMPARE(callCount("Close"), 0);
    QVERIFY(connection_->isPhysicallyConnected());
    QTRY_VERIFY(!debug->firmwareUpdateRunning());
    // Once it returned: released, then reopened and probed again.
    QTRY_COMPARE(callCount("Close"), 1);
    QTRY_VERIFY(connection_->connected());
    QVERIFY(window_->otaBackend()->logText().contains(QStringLiteral("升级完成，正在尝试重新连接...")));
}

void TstCorvWindowFirmware::stuckUpdateKeepsItsLinkAfterADisconnect()
{
    connectHand();
    std::vector<sim::FirmwareStep> steps{{sdk::OtaProgressStatus(1), 0, 1, 0}};
    sim::setFirmwareSteps(*connection_->hand(), steps);
    // The library call does not hear the stop request for a few seconds.
    constexpr int kCallMs = 4500;
    kbtest::UiThreadPulse pulse;
    pulse.measureBaseline();
    sim::addFault(*connection_->hand(), fault(sim::FaultKind::Latency, "UpdateFirmware", 1, kCallMs));
    DebugBackend* debug = window_->debugBackend();
    debug->startFirmwareUpdateThread(QStringLiteral("/tmp/firmware.bin"));
    QTRY_COMPARE(callCount("UpdateFirmware"), 1);
    // Disconnected at once, but the hand lives until the call has returned.
    disconnectInsideACall(pulse, kCallMs);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(debug->firmwareUpdateRunning());
    QCOMPARE(callCount("Close"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(callCount("Close"), 1, 10000);
    QTRY_VERIFY(!debug->firmwareUpdateRunning());
    KB_VERIFY_UI_GAP(pulse, kCallMs / 3);
}

void TstCorvWindowFirmware::destroyedDuringAStuckFirmwareUpdate()
{
    // The library call does not hear the request to leave the upgrade mode
    // for five seconds: the window goes at once, the update outlives it and
    // closes the link once the call has returned.
    constexpr int kCallMs = 5000;
    connectHand();
    const int id = sim::handId(*connection_->hand());
    kbtest::UiThreadPulse pulse;
    pulse.measureBaseline();
    sim::setFirmwareSteps(*connection_->hand(), {{sdk::OtaProgressStatus(1), 0, 1, 0}});
    sim::addFault(*connection_->hand(), fault(sim::FaultKind::Latency, "UpdateFirmware", 1, kCallMs));
    window_->debugBackend()->startFirmwareUpdateThread(QStringLiteral("/tmp/firmware.bin"));
    QTRY_COMPARE(callCount("UpdateFirmware"), 1);
    const qint64 callStart = kbtest::lastCallTime("UpdateFirmware", id);

    // The window has gone, page and all, well before the call returns: it
    // does not sit out a wait for the call either.
    pulse.start();
    window_.reset();
    KB_VERIFY_UI_GAP(pulse, kCallMs / 2);
    QVERIFY2(kbtest::simClockMs() < callStart + kCallMs, qPrintable(QString::number(kbtest::simClockMs() - callStart)));
    QCOMPARE(callCount("ExitUpgradeMode"), 1);
    linkClosesAfterTheCall(id, callStart, kCallMs);
    QTRY_COMPARE(DebugBackend::firmwareThreadsRunning(), 0);
}

QTEST_MAIN(TstCorvWindowFirmware)
#include "tst_corvwindowfirmware.moc"
