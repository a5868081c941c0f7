// The engineering main window over its real page and the simulated hand: the
// models it reads back, link timing and the vendor probe, polling per page,
// page switching, product changes, firmware pauses and teardown while a call
// is under way.
#include "CorvTestSupport.h"
#include "support/UiThreadPulse.h"
#include "../user/WindowHarness.h"

#include "backends/control/ActionConfigService.h"
#include "backends/engineering/ActionPlaybackBackend.h"
#include "backends/engineering/AxisActualBackend.h"
#include "backends/engineering/AxisPlotBackend.h"
#include "backends/engineering/AxisSimpleBackend.h"
#include "backends/engineering/DialogRouter.h"
#include "backends/engineering/MainPageBackend.h"
#include "backends/ota/OtaBackend.h"
#include "backends/tests/CalibrationBackend.h"
#include "backends/tests/DebugBackend.h"
#include "backends/tests/ResistanceTestBackend.h"
#include "support/NamedFaces.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QSemaphore>
#include <QThreadPool>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTranslator>

using namespace corvane::hmi;
using namespace corvtest;
namespace sdk = corvane::kaldor;

class TstCorvMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsPageAndReadsBackendsBack();
    void partialPageKeepsOnlyValidModels();
    void linkTimingPerLink_data();
    void linkTimingPerLink();
    void probeAnswersThirdTime();
    void handThatNeverAnswersIsDisconnectedWithoutDialog();
    void probeAfterTheLinkClosedChangesNothing();
    void connectedHandFillsThePages();
    void failedPollsEndTheConnection();
    void samePageKeepsConnectionOtherPageDisconnects();
    void calibrationPagePollsItsTiles();
    void productChangeReinitialisesPages();
    void pressureWindowSwitchesTactileReads_data();
    void pressureWindowSwitchesTactileReads();
    void firmwareUpdatePausesAndResumesPolling();
    void firmwareResumeWithoutHandLeavesPollingStopped();
    void noReleaseUnderARunningFirmwareUpdate();
    void reconnectAfterUpdateWaitsForTheLibraryCall();
    void stuckUpdateKeepsItsLinkAfterADisconnect();
    void connectFailureIsShown();
    void unsupportedPageIsReported();
    void disconnectDuringASlowPoll();
    void startInsideASlowPoll_data();
    void startInsideASlowPoll();
    void disconnectDuringASlowTestCall_data();
    void disconnectDuringASlowTestCall();
    void closeDuringASlowTestCall_data();
    void closeDuringASlowTestCall();
    void destroyedDuringASlowPoll();
    void destroyedDuringAStuckFirmwareUpdate();
    void actionSavedJustBeforeExitIsWritten();
    void curveWindowFollowsTheDetailJoint();
    void shellDefaultSuffix_data();
    void shellDefaultSuffix();
    void shellDialogsKeepTagsAndPaths();
    void englishTexts();
    void navLabelsFitTheirButtons_data();
    void navLabelsFitTheirButtons();

private:
    void makeWindow(const QUrl& page = QUrl());
    void connectHand();
    void disconnectInsideACall(kbtest::UiThreadPulse& pulse, int callMs);
    int startTestInsideASlowCall(bool resistance, const std::string& op, int callMs);
    std::unique_ptr<CorvMainWindow> window_;
    ConnectionBackend* connection_ = nullptr;
};

void TstCorvMainWindow::makeWindow(const QUrl& page)
{
    connection_ = openWindow(window_, page);
    window_->setReconnectDelay(50);
}

void TstCorvMainWindow::init()
{
    sim::reset();
    makeWindow();
    QVERIFY(connection_);
}

void TstCorvMainWindow::cleanup()
{
    window_.reset();
    connection_ = nullptr;
}

void TstCorvMainWindow::connectHand()
{
    emit connection_->sliderConnectionChangedByUser(true);
    QVERIFY(connection_->hand());
    QTRY_VERIFY(connection_->connected());
}

// Connects a hand and starts the resistance test of the main page or the
// opposition test of the calibration page, whose call `op` then takes callMs;
// returns once the test is inside that call, with the hand's id.
int TstCorvMainWindow::startTestInsideASlowCall(bool resistance, const std::string& op, int callMs)
{
    connectHand();
    const int id = sim::handId(*connection_->hand());
    const int before = callCount(op.c_str());
    sim::addFault(*connection_->hand(), fault(sim::FaultKind::Latency, op.c_str(), 1, callMs));
    if (resistance) {
        window_->mainPageBackend()->resistanceTestClicked();
        window_->resistanceBackend()->startTest();
        [&] { QTRY_VERIFY(window_->resistanceBackend()->taskActive()); }();
    } else {
        window_->calibrationBackend()->interferenceTestClicked();
        [&] { QVERIFY(window_->calibrationBackend()->oppositionTestRunning()); }();
    }
    [&] { QTRY_VERIFY(callCount(op.c_str()) > before); }();
    return id;
}

// The user switches the link off while a library call of `callMs` is in
// progress: the window lets the hand go at once, without waiting for the call
// on the UI thread. `pulse` keeps measuring for the caller's later checks.
void TstCorvMainWindow::disconnectInsideACall(kbtest::UiThreadPulse& pulse, int callMs)
{
    pulse.start();
    emit connection_->sliderConnectionChangedByUser(false);
    QVERIFY2(pulse.longestGapMs() < callMs / 3, qPrintable(QString::number(pulse.longestGapMs())));
    QCOMPARE(connection_->statusText(), QStringLiteral("未连接"));
    QVERIFY(!connection_->hand());
}

void TstCorvMainWindow::loadsPageAndReadsBackendsBack()
{
    QQuickWindow* page = pageWindow(*window_);
    QVERIFY(page);
    QVERIFY(window_->mainPageBackend());
    QVERIFY(window_->calibrationBackend());
    QVERIFY(window_->debugBackend());
    QVERIFY(window_->resistanceBackend());
    QVERIFY(window_->otaBackend());
    QVERIFY(window_->dialogRouter());
    QCOMPARE(connection_->corvMode(), 1);
    QVERIFY(window_->debugPageSupported());
    QVERIFY(!window_->agingPageSupported());

    // Twenty tiles each, numbered 1 to 20 in creation order.
    const QList<AxisSimpleBackend*> tiles = window_->mainAxisBackends();
    QCOMPARE(tiles.size(), 20);
    for (int i = 0; i < tiles.size(); ++i)
        QCOMPARE(tiles[i]->axisIndex(), i + 1);
    const QList<AxisActualBackend*> calibrationTiles = window_->calibrationAxisBackends();
    QCOMPARE(calibrationTiles.size(), 20);
    QCOMPARE(calibrationTiles.last()->axisTitle(), QStringLiteral("#20"));

    // Set-up ran: a 10-joint product, tiles capped at 4095, calibration
    // ranges by joint, the poll stack sized.
    QCOMPARE(window_->pollManager()->jointPositions.size(), std::size_t(10));
    QCOMPARE(window_->mainPageBackend()->jointCount(), 10);
    QCOMPARE(tiles[0]->maxPosition(), 4095);
    QCOMPARE(tiles[0]->axisTitle(), QStringLiteral("#1"));
    QCOMPARE(window_->calibrationBackend()->jointMax(), 10);
    QCOMPARE(calibrationTiles[3]->maxPosition(), 1024);
    QCOMPARE(calibrationTiles[4]->maxPosition(), 4095);
    QVERIFY(!calibrationTiles[0]->showButtonVisible());

    QCOMPARE(CorvMainWindow::instance(), window_.get());
    QCOMPARE(CorvMainWindow::create(nullptr, nullptr), window_.get());

    QSignalSpy closed(window_.get(), &CorvMainWindow::windowClosed);
    window_->show();
    QVERIFY(page->isVisible());
    page->close();
    QCOMPARE(closed.count(), 1);
}

void TstCorvMainWindow::partialPageKeepsOnlyValidModels()
{
    window_.reset();
    QVERIFY(CorvMainWindow::create(nullptr, nullptr) == nullptr);
    QTest::ignoreMessage(QtWarningMsg, "[CorvMainWindow] CalibrationBackend is null!");
    QTest::ignoreMessage(QtWarningMsg, "[CorvMainWindow] DebugBackend is null!");
    makeWindow(QUrl::fromLocalFile(QStringLiteral(KB_PARTIAL_PAGE)));
    QVERIFY(connection_);
    QVERIFY(window_->mainPageBackend());
    QVERIFY(!window_->calibrationBackend());
    QVERIFY(!window_->debugBackend());
    const QList<AxisSimpleBackend*> tiles = window_->mainAxisBackends();
    QCOMPARE(tiles.size(), 2);
    QCOMPARE(tiles[0]->axisIndex(), 1);
    QCOMPARE(tiles[1]->axisIndex(), 2);
    QCOMPARE(window_->calibrationAxisBackends().size(), 1);
    QVERIFY(window_->pollManager());

    // The window still connects, probes and polls without the missing models.
    connectHand();
    QTRY_VERIFY(window_->pollManager()->isPollTimerActive());
    tiles[1]->setPositionFromUi(1500);
    QTRY_VERIFY(tiles[1]->positionState() > 100);
}

void TstCorvMainWindow::linkTimingPerLink_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("receive");
    QTest::addColumn<QStringList>("send");

    QTest::newRow("ZLGCAN") << int(sdk::ProductType::KaldorM1) << "ZLGCAN"
                            << QStringList{"SetReceiveTimeout(ms=150)", "SetReceiveTimeout(ms=150)"}
                            << QStringList{"SetSendTimeout(ms=100)", "SetSendTimeout(ms=100)"};
    QTest::newRow("USB") << int(sdk::ProductType::KaldorM4) << "USB"
                         << QStringList{"SetReceiveTimeout(ms=30)", "SetReceiveTimeout(ms=50)"} << QStringList{};
}

void TstCorvMainWindow::linkTimingPerLink()
{
    QFETCH(int, product);
    QFETCH(QString, kind);
    QFETCH(QStringList, receive);
    QFETCH(QStringList, send);

    connection_->setSerialPortEnumerator([] { return QStringList{QStringLiteral("ttyUSB0")}; });
    selectProduct(*connection_, sdk::ProductType(product));
    selectKind(*connection_, kind);
    sim::clearJournal();
    emit connection_->sliderConnectionChangedByUser(true);
    QVERIFY(connection_->hand());
    // While probing only the first row is written.
    QCOMPARE(callTexts("SetReceiveTimeout"), receive.mid(0, 1));
    QTRY_VERIFY(connection_->connected());
    QCOMPARE(callTexts("SetRequestInterval"), QStringList({"SetRequestInterval(ms=4)", "SetRequestInterval(ms=4)"}));
    QCOMPARE(callTexts("SetReceiveTimeout"), receive);
    QCOMPARE(callTexts("SetSendTimeout"), send);
}

void TstCorvMainWindow::probeAnswersThirdTime()
{
    sim::HandScript script;
    script.vendorEmptyTries = 2;
    sim::setNextHandScript(script);
    QSignalSpy warnings(window_.get(), &CorvMainWindow::showWarning);
    emit connection_->sliderConnectionChangedByUser(true);
    QVERIFY(!connection_->connected());
    QTRY_VERIFY(connection_->connected());
    // Three probes, then the device information of the main and debug pages;
    // the calibration page reads the private interface and asks the vendor
    // query only when that gives no serial number or version.
    QCOMPARE(callCount("GetVendorInfo"), 5);
    QCOMPARE(window_->vendorRetryCount(), 0u);
    QVERIFY(window_->pollManager()->isPollTimerActive());
    QCOMPARE(warnings.count(), 0);
}

void TstCorvMainWindow::handThatNeverAnswersIsDisconnectedWithoutDialog()
{
    sim::HandScript script;
    script.vendorEmptyTries = 1000;
    sim::setNextHandScript(script);
    QSignalSpy warnings(window_.get(), &CorvMainWindow::showWarning);
    QSignalSpy infos(window_.get(), &CorvMainWindow::showInfo);
    emit connection_->sliderConnectionChangedByUser(true);
    QTRY_COMPARE_WITH_TIMEOUT(callCount("GetVendorInfo"), 10, 5000);
    QTRY_VERIFY(!AppContext::instance()->connected());
    QVERIFY(!connection_->connected());
    // "连接失败" is at once replaced by "未连接"; no dialog.
    QCOMPARE(connection_->statusText(), QStringLiteral("未连接"));
    QCOMPARE(warnings.count(), 0);
    QCOMPARE(infos.count(), 0);
    QCOMPARE(window_->vendorRetryCount(), 0u);
    QCOMPARE(callCount("GetAllAxisPos"), 0);
    QTest::qWait(150);
    QCOMPARE(callCount("GetVendorInfo"), 10);

    // The link was left open; the next connection closes it before it opens
    // the adapter again, and probes with a fresh count.
    sim::setNextHandScript(sim::HandScript{});
    sim::clearJournal();
    emit connection_->sliderConnectionChangedByUser(true);
    const QStringList calls = [] {
        QStringList out;
        for (const sim::JournalEntry& e : sim::journal())
            if (e.operation == "Close" || e.operation == "KaldorM1::createHandByZlgcan")
                out << QString::fromStdString(e.operation);
        return out;
    }();
    QCOMPARE(calls, QStringList({"Close", "KaldorM1::createHandByZlgcan"}));
    QTRY_VERIFY(connection_->connected());
}

void TstCorvMainWindow::probeAfterTheLinkClosedChangesNothing()
{
    window_->setVendorProbeIntervals(200, 5000);
    emit connection_->sliderConnectionChangedByUser(true);
    QVERIFY(connection_->hand());
    emit connection_->sliderConnectionChangedByUser(false);
    QVERIFY(!connection_->hand());
    QTest::qWait(400);
    QCOMPARE(callCount("GetVendorInfo"), 0);
    QVERIFY(!AppContext::instance()->connected());
    QVERIFY(!window_->pollManager()->isPollTimerActive());
}

void TstCorvMainWindow::connectedHandFillsThePages()
{
    connectHand();
    MainPageBackend* mainPage = window_->mainPageBackend();
    QCOMPARE(mainPage->deviceInfo().value("connectState").toString(), QStringLiteral("设备在线"));
    QVERIFY(!mainPage->deviceInfo().value("deviceType").toString().isEmpty());
    QVERIFY(!mainPage->jointRanges().empty());
    QVERIFY(mainPage->isConnected());
    QVERIFY(window_->debugBackend()->deviceReady());
    // The tiles follow the poll: positions, and the first feedback seeds
    // their commanded positions.
    const QList<AxisSimpleBackend*> tiles = window_->mainAxisBackends();
    QVERIFY(mainPage->dataCache());
    QTRY_VERIFY(mainPage->dataCache()->firstFeedbackDone());
    QCOMPARE(tiles[0]->commandPosition(), qMin(tiles[0]->positionState(), 4095));
    tiles[0]->setPositionFromUi(1500);
    QTRY_VERIFY(tiles[0]->positionState() > 100);
    QCOMPARE(tiles[0]->commandPosition(), 1500);
    QTRY_VERIFY(!mainPage->detailAngle().isEmpty());
    QVERIFY(window_->pollManager()->isPollTimerActive());

    // A disconnect resets the pages.
    emit connection_->sliderConnectionChangedByUser(false);
    QCOMPARE(mainPage->deviceInfo().value("connectState").toString(), QStringLiteral("设备离线"));
    QCOMPARE(mainPage->enableState(), QStringLiteral("失能"));
    QVERIFY(!mainPage->isConnected());
    QVERIFY(!window_->debugBackend()->deviceReady());
}

void TstCorvMainWindow::failedPollsEndTheConnection()
{
    connectHand();
    sim::addFault(*connection_->hand(), fault(sim::FaultKind::Throw, "GetAllAxisPos", -1));
    QTRY_VERIFY_WITH_TIMEOUT(!connection_->connected(), 5000);
    QVERIFY(!AppContext::instance()->connected());
    QVERIFY(!window_->pollManager()->isPollTimerActive());
    const int polls = callCount("GetAllAxisPos");
    drainWorker(*window_);
    QCOMPARE(callCount("GetAllAxisPos"), polls);
    // The link stays open until the next connection, which closes it before
    // it opens the adapter again.
    QVERIFY(connection_->isPhysicallyConnected());
    sim::clearJournal();
    emit connection_->sliderConnectionChangedByUser(true);
    QStringList calls;
    for (const sim::JournalEntry& e : sim::journal())
        if (e.operation == "Close" || e.operation == "KaldorM1::createHandByZlgcan")
            calls << QString::fromStdString(e.operation);
    QCOMPARE(calls, QStringList({"Close", "KaldorM1::createHandByZlgcan"}));
    QTRY_VERIFY(connection_->connected());
}

void TstCorvMainWindow::samePageKeepsConnectionOtherPageDisconnects()
{
    connectHand();
    QSignalSpy pageChanges(window_.get(), &CorvMainWindow::currentPageIndexChanged);
    window_->setCurrentPageIndex(0);
    emit window_->pageNavigated(0);
    QCOMPARE(pageChanges.count(), 0);
    QVERIFY(connection_->connected());
    QVERIFY(window_->pollManager()->isPollTimerActive());

    const int closes = callCount("Close");
    window_->setCurrentPageIndex(1);
    emit window_->pageNavigated(1);
    QCOMPARE(pageChanges.count(), 1);
    QCOMPARE(callCount("Close"), closes + 1);
    QVERIFY(!connection_->isPhysicallyConnected());
    QVERIFY(!connection_->connected());
    QVERIFY(!AppContext::instance()->connected());
    QVERIFY(!window_->pollManager()->isPollTimerActive());
    QVERIFY(!window_->calibrationBackend()->pollingActive());
    auto* stack = pageWindow(*window_)->findChild<QQuickItem*>("pageStack");
    QVERIFY(stack);
    QCOMPARE(stack->property("currentIndex").toInt(), 1);
}

void TstCorvMainWindow::calibrationPagePollsItsTiles()
{
    window_->setCurrentPageIndex(1);
    emit window_->pageNavigated(1);
    connectHand();
    CalibrationBackend* calibration = window_->calibrationBackend();
    QVERIFY(calibration->pollingActive());
    QVERIFY(!window_->pollManager()->isPollTimerActive());
    const QList<AxisActualBackend*> tiles = window_->calibrationAxisBackends();
    QVERIFY(tiles[0]->connected());
    // The first read seeds the command position.
    QTRY_VERIFY_WITH_TIMEOUT(calibration->updateCount() >= 1, 3000);
    QCOMPARE(tiles[0]->commandPosition(), tiles[0]->positionState());

    // A tile's move reaches the hand at once through the calibration interface.
    tiles[1]->setPositionFromUi(1500);
    QCOMPARE(callTexts("SetActualPosition").last(), QStringLiteral("SetActualPosition(joint=2,position=1500)"));
    QTRY_VERIFY_WITH_TIMEOUT(tiles[1]->positionState() > 100, 5000);

    // Power from the calibration page highlights both pages.
    window_->calibrationBackend()->requestPower(true);
    QVERIFY(calibration->enableHighlighted());
    QVERIFY(window_->mainPageBackend()->enableHighlighted());
    QCOMPARE(callTexts("SetMotorEnable").last(), QStringLiteral("SetMotorEnable(enable=true)"));

    emit connection_->sliderConnectionChangedByUser(false);
    QVERIFY(!tiles[0]->connected());
    QCOMPARE(tiles[0]->commandPosition(), tiles[0]->minPosition());
}

void TstCorvMainWindow::productChangeReinitialisesPages()
{
    const QList<AxisSimpleBackend*> tiles = window_->mainAxisBackends();
    QSignalSpy requests(window_->mainPageBackend(), &MainPageBackend::positionSetRequested);
    selectProduct(*connection_, sdk::ProductType::KaldorM2);
    QCOMPARE(AppContext::instance()->productType(), sdk::ProductType::KaldorM2);
    QCOMPARE(window_->pollManager()->jointPositions.size(), std::size_t(12));
    QCOMPARE(window_->mainPageBackend()->jointCount(), 12);
    QCOMPARE(tiles[0]->maxPosition(), 2000);
    QVERIFY(window_->mainPageBackend()->controlModeSupported());
    QCOMPARE(window_->calibrationBackend()->jointMax(), 12);
    QCOMPARE(window_->debugBackend()->axisCount(), 12);
    // A second init keeps one connection per tile: one request per move.
    tiles[2]->setPositionFromUi(100);
    QCOMPARE(requests.count(), 1);

    selectProduct(*connection_, sdk::ProductType::KaldorM4);
    QCOMPARE(window_->calibrationAxisBackends()[0]->minPosition(), -1800);
    QCOMPARE(window_->debugBackend()->axisCount(), 12);
    QCOMPARE(window_->pollManager()->jointPositions.size(), std::size_t(20));

    // Connected: polling is armed again for the new product.
    selectProduct(*connection_, sdk::ProductType::KaldorM1);
    connectHand();
    window_->mainPageBackend()->setPressureWindowVisible(true);
    emit connection_->productTypeChanged(sdk::ProductType::KaldorM1);
    QVERIFY(window_->pollManager()->isPollTimerActive());
    QVERIFY(window_->pollManager()->pollWorker()->tactileEnabled.load());
}

void TstCorvMainWindow::pressureWindowSwitchesTactileReads_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<bool>("tactile");
    QTest::newRow("KaldorM1") << int(sdk::ProductType::KaldorM1) << true;
    QTest::newRow("KaldorM3") << int(sdk::ProductType::KaldorM3) << false;
    QTest::newRow("GrapnelG3") << int(sdk::ProductType::GrapnelG3) << false;
}

void TstCorvMainWindow::pressureWindowSwitchesTactileReads()
{
    QFETCH(int, product);
    QFETCH(bool, tactile);
    selectProduct(*connection_, sdk::ProductType(product));
    connectHand();
    window_->mainPageBackend()->setPressureWindowVisible(true);
    QVERIFY(window_->pressurePollActive());
    QCOMPARE(window_->pollManager()->pollWorker()->tactileEnabled.load(), tactile);
    window_->mainPageBackend()->setPressureWindowVisible(false);
    QVERIFY(!window_->pollManager()->pollWorker()->tactileEnabled.load());
}

void TstCorvMainWindow::firmwareUpdatePausesAndResumesPolling()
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

void TstCorvMainWindow::firmwareResumeWithoutHandLeavesPollingStopped()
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

void TstCorvMainWindow::noReleaseUnderARunningFirmwareUpdate()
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

void TstCorvMainWindow::reconnectAfterUpdateWaitsForTheLibraryCall()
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

void TstCorvMainWindow::stuckUpdateKeepsItsLinkAfterADisconnect()
{
    connectHand();
    std::vector<sim::FirmwareStep> steps{{sdk::OtaProgressStatus(1), 0, 1, 0}};
    sim::setFirmwareSteps(*connection_->hand(), steps);
    // The library call does not hear the stop request for a few seconds.
    constexpr int kCallMs = 4500;
    sim::addFault(*connection_->hand(), fault(sim::FaultKind::Latency, "UpdateFirmware", 1, kCallMs));
    DebugBackend* debug = window_->debugBackend();
    debug->startFirmwareUpdateThread(QStringLiteral("/tmp/firmware.bin"));
    QTRY_COMPARE(callCount("UpdateFirmware"), 1);
    kbtest::UiThreadPulse pulse;
    // Disconnected at once, but the hand lives until the call has returned.
    disconnectInsideACall(pulse, kCallMs);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(debug->firmwareUpdateRunning());
    QCOMPARE(callCount("Close"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(callCount("Close"), 1, 10000);
    QTRY_VERIFY(!debug->firmwareUpdateRunning());
    QVERIFY2(pulse.longestGapMs() < kCallMs / 3, qPrintable(QString::number(pulse.longestGapMs())));
}

void TstCorvMainWindow::connectFailureIsShown()
{
    sim::Fault refuse = fault(sim::FaultKind::Empty, "KaldorM1::createHandByZlgcan", 1);
    sim::addLibraryFault(refuse);
    QSignalSpy warnings(window_.get(), &CorvMainWindow::showWarning);
    emit connection_->sliderConnectionChangedByUser(true);
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.first().at(0).toString(), QStringLiteral("连接失败"));
    QVERIFY(!warnings.first().at(1).toString().isEmpty());
}

void TstCorvMainWindow::unsupportedPageIsReported()
{
    QSignalSpy infos(window_.get(), &CorvMainWindow::showInfo);
    emit window_->unsupportedPageClicked(QStringLiteral("调试界面"));
    QCOMPARE(infos.count(), 1);
    QCOMPARE(infos.first().at(0).toString(), QStringLiteral("提示"));
    QCOMPARE(infos.first().at(1).toString(), QStringLiteral("调试界面暂不支持"));
}

void TstCorvMainWindow::disconnectDuringASlowPoll()
{
    // "断开" while a position read takes three seconds: the window goes on at
    // once and shows the link down; the hand goes only after its call has
    // returned.
    constexpr int kCallMs = 3000;
    connectHand();
    const int id = sim::handId(*connection_->hand());
    const int before = callCount("GetAllAxisPos");
    sim::addFault(*connection_->hand(), fault(sim::FaultKind::Latency, "GetAllAxisPos", 1, kCallMs));
    QTRY_VERIFY(callCount("GetAllAxisPos") > before);
    const qint64 callStart = kbtest::lastCallTime("GetAllAxisPos", id);

    kbtest::UiThreadPulse pulse;
    disconnectInsideACall(pulse, kCallMs);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!connection_->connected());
    QVERIFY(!window_->pollManager()->isPollTimerActive());
    QCOMPARE(callCount("Close"), 0);

    QTRY_COMPARE_WITH_TIMEOUT(callCount("Close"), 1, kCallMs * 3);
    QVERIFY2(kbtest::lastCallTime("Close", id) >= callStart + kCallMs,
             qPrintable(QString::number(kbtest::lastCallTime("Close", id) - callStart)));
    QVERIFY2(pulse.longestGapMs() < kCallMs / 3, qPrintable(QString::number(pulse.longestGapMs())));
    // Nothing reached the hand after its call.
    QCOMPARE(callCount("GetAllAxisCurrent"), callCount("GetAllAxisPos") - 1);
}

void TstCorvMainWindow::startInsideASlowPoll_data()
{
    QTest::addColumn<QString>("start");
    QTest::newRow("resistance test, main page") << "resistance";
    QTest::newRow("firmware update") << "firmware";
    QTest::newRow("firmware update, debug page after a reconnect") << "reconnect";
    QTest::newRow("firmware update, user window") << "user";
}

// A poll is inside a read that takes four seconds when a test or a firmware
// update is started: the UI thread goes on at once, the start shows as under
// way, and the hand is called for it only once the poll has left its call.
void TstCorvMainWindow::startInsideASlowPoll()
{
    QFETCH(QString, start);
    constexpr int kCallMs = 4000;
    const bool user = start == QLatin1String("user");
    usertest::WindowHarness* harness = nullptr;
    std::unique_ptr<usertest::WindowHarness> userWindow;
    QTemporaryDir dir;
    const QString firmware = dir.filePath(QStringLiteral("f.bin"));
    QFile file(firmware);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100, 'x'));
    file.close();
    const std::vector<sim::FirmwareStep> flash{{sdk::OtaProgressStatus(1), 0, 1, 0},
                                              {sdk::OtaProgressStatus::Success, 0, 0, 0}};

    int id = -1;
    const char* slowRead = user ? "GetAllJointPositions" : "GetAllAxisPos";
    if (user) {
        window_.reset();
        UserMainWindow::setTimingsForTesting(usertest::fastTimings());
        userWindow = std::make_unique<usertest::WindowHarness>();
        harness = userWindow.get();
        QVERIFY(harness->openPolling(usertest::kIndexKaldorM1, 40));
        id = harness->handId();
    } else {
        connectHand();
        id = sim::handId(*connection_->hand());
    }
    sdk::Kaldor* slowHand = user ? harness->hand() : connection_->hand();
    const int before = sim::journalCount(slowRead, id);
    sim::addFault(*slowHand, fault(sim::FaultKind::Latency, slowRead, 1, kCallMs));
    QTRY_VERIFY(sim::journalCount(slowRead, id) > before);
    const qint64 callStart = kbtest::lastCallTime(slowRead, id);

    int target = id;
    if (start == QLatin1String("reconnect")) {
        // Away to the debug page, which closes the link, and a healthy hand
        // connected there: the worker is still inside the old hand's call.
        window_->setCurrentPageIndex(2);
        connectHand();
        target = sim::handId(*connection_->hand());
        QVERIFY(target != id);
        QVERIFY(kbtest::simClockMs() < callStart + kCallMs);
    }

    kbtest::UiThreadPulse pulse;
    pulse.start();
    const char* firstCall = "UpdateFirmware";
    if (start == QLatin1String("resistance")) {
        firstCall = "SetCvpReportInterval";
        ResistanceTestBackend* test = window_->resistanceBackend();
        window_->mainPageBackend()->resistanceTestClicked();
        QVERIFY(test->isVisible());
        test->startTest();
        QVERIFY(test->isRunning());
    } else if (user) {
        sim::setFirmwareSteps(*harness->hand(), flash);
        harness->window->onOtaFirmwareFileSelected(firmware);
        QVERIFY(harness->window->otaInProgress());
    } else {
        sim::setFirmwareSteps(*connection_->hand(), flash);
        window_->debugBackend()->startFirmwareUpdateThread(firmware);
        QVERIFY(window_->debugBackend()->firmwareUpdateRunning());
    }
    QVERIFY2(pulse.longestGapMs() < kCallMs / 4, qPrintable(QString::number(pulse.longestGapMs())));

    // The start reaches its hand once the poll's call has returned.
    QTRY_COMPARE_WITH_TIMEOUT(sim::journalCount(firstCall, target), 1, kCallMs * 3);
    QVERIFY2(kbtest::lastCallTime(firstCall, target) >= callStart + kCallMs,
             qPrintable(QString::number(kbtest::lastCallTime(firstCall, target) - callStart)));
    QVERIFY2(pulse.longestGapMs() < kCallMs / 4, qPrintable(QString::number(pulse.longestGapMs())));
    if (start == QLatin1String("resistance"))
        window_->resistanceBackend()->cancelTest();
    if (user) {
        QTRY_VERIFY_WITH_TIMEOUT(!harness->window->otaInProgress(), 10000);
        userWindow.reset();
        UserMainWindow::setTimingsForTesting(UserMainWindow::Timings{});
    }
}

void TstCorvMainWindow::disconnectDuringASlowTestCall_data()
{
    QTest::addColumn<bool>("resistance");
    QTest::addColumn<QString>("call");
    QTest::newRow("resistance test") << true << QStringLiteral("SetCvpReportInterval");
    QTest::newRow("opposition test") << false << QStringLiteral("SetAllAxisPos");
}

void TstCorvMainWindow::disconnectDuringASlowTestCall()
{
    // "断开" while a test of a page is inside a hand call that takes three
    // seconds: the window goes on at once and shows the link down; the test
    // ends, and its hand goes only after the call has returned.
    QFETCH(bool, resistance);
    QFETCH(QString, call);
    constexpr int kCallMs = 3000;
    const int id = startTestInsideASlowCall(resistance, call.toStdString(), kCallMs);
    if (QTest::currentTestFailed())
        return;
    const qint64 callStart = kbtest::lastCallTime(call.toStdString(), id);
    ResistanceTestBackend* test = window_->resistanceBackend();
    CalibrationBackend* calibration = window_->calibrationBackend();

    kbtest::UiThreadPulse pulse;
    disconnectInsideACall(pulse, kCallMs);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(callCount("Close"), 0);

    QTRY_COMPARE_WITH_TIMEOUT(callCount("Close"), 1, kCallMs * 3);
    QVERIFY2(kbtest::lastCallTime("Close", id) >= callStart + kCallMs,
             qPrintable(QString::number(kbtest::lastCallTime("Close", id) - callStart)));
    QVERIFY2(pulse.longestGapMs() < kCallMs / 3, qPrintable(QString::number(pulse.longestGapMs())));
    QVERIFY(resistance ? !test->taskActive() : !calibration->oppositionTestRunning());
}

void TstCorvMainWindow::closeDuringASlowTestCall_data()
{
    disconnectDuringASlowTestCall_data();
}

// The window is closed while a test of a page is inside a hand call that
// takes three seconds: it goes within half a second, as a window whose hand
// is idle does, and the hand is closed only after the call has returned.
void TstCorvMainWindow::closeDuringASlowTestCall()
{
    QFETCH(bool, resistance);
    QFETCH(QString, call);
    constexpr int kCallMs = 3000;
    // What closing the window, page and all, costs on this machine now: on a
    // loaded one more than the half second it takes on a quiet one.
    connectHand();
    QElapsedTimer idle;
    idle.start();
    window_.reset();
    const qint64 bound = std::max<qint64>(500, 2 * idle.elapsed());
    makeWindow();
    const int id = startTestInsideASlowCall(resistance, call.toStdString(), kCallMs);
    if (QTest::currentTestFailed())
        return;
    const qint64 callStart = kbtest::lastCallTime(call.toStdString(), id);

    QElapsedTimer clock;
    clock.start();
    window_.reset();
    QVERIFY2(clock.elapsed() < bound, qPrintable(QStringLiteral("%1 ms, bound %2").arg(clock.elapsed()).arg(bound)));
    QCOMPARE(sim::journalCount("Close", id), 0);
    QTRY_COMPARE_WITH_TIMEOUT(sim::journalCount("Close", id), 1, kCallMs * 3);
    QVERIFY2(kbtest::lastCallTime("Close", id) >= callStart + kCallMs,
             qPrintable(QString::number(kbtest::lastCallTime("Close", id) - callStart)));
}

void TstCorvMainWindow::destroyedDuringASlowPoll()
{
    constexpr int kCallMs = 4000;
    connectHand();
    const int id = sim::handId(*connection_->hand());
    const int before = callCount("GetAllAxisPos");
    sim::addFault(*connection_->hand(), fault(sim::FaultKind::Latency, "GetAllAxisPos", 1, kCallMs));
    QTRY_VERIFY(callCount("GetAllAxisPos") > before);
    const qint64 callStart = kbtest::lastCallTime("GetAllAxisPos", id);
    QPointer<QThread> pollThread = window_->pollManager()->pollThread();

    // The window has gone, page and all, before the call returns.
    window_.reset();
    QVERIFY2(kbtest::simClockMs() < callStart + kCallMs, qPrintable(QString::number(kbtest::simClockMs() - callStart)));
    QCOMPARE(CorvMainWindow::instance(), nullptr);
    QCOMPARE(callCount("Close"), 0);
    // Once the call has returned the link closes and the worker's thread
    // ends and goes.
    QTRY_COMPARE_WITH_TIMEOUT(callCount("Close"), 1, kCallMs * 3);
    QVERIFY2(kbtest::lastCallTime("Close", id) >= callStart + kCallMs,
             qPrintable(QString::number(kbtest::lastCallTime("Close", id) - callStart)));
    QTRY_VERIFY_WITH_TIMEOUT(pollThread.isNull(), kCallMs);
}

void TstCorvMainWindow::destroyedDuringAStuckFirmwareUpdate()
{
    // The library call does not hear the request to leave the upgrade mode
    // for five seconds: the window goes at once, the update outlives it and
    // closes the link once the call has returned.
    constexpr int kCallMs = 5000;
    connectHand();
    const int id = sim::handId(*connection_->hand());
    sim::setFirmwareSteps(*connection_->hand(), {{sdk::OtaProgressStatus(1), 0, 1, 0}});
    sim::addFault(*connection_->hand(), fault(sim::FaultKind::Latency, "UpdateFirmware", 1, kCallMs));
    window_->debugBackend()->startFirmwareUpdateThread(QStringLiteral("/tmp/firmware.bin"));
    QTRY_COMPARE(callCount("UpdateFirmware"), 1);
    const qint64 callStart = kbtest::lastCallTime("UpdateFirmware", id);

    // The window has gone, page and all, well before the call returns: it
    // does not sit out a wait for the call either.
    QElapsedTimer clock;
    clock.start();
    window_.reset();
    QVERIFY2(clock.elapsed() < kCallMs / 2, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(kbtest::simClockMs() < callStart + kCallMs, qPrintable(QString::number(kbtest::simClockMs() - callStart)));
    QCOMPARE(callCount("ExitUpgradeMode"), 1);
    QCOMPARE(callCount("Close"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(callCount("Close"), 1, kCallMs * 3);
    QVERIFY2(kbtest::lastCallTime("Close", id) >= callStart + kCallMs,
             qPrintable(QString::number(kbtest::lastCallTime("Close", id) - callStart)));
    QTRY_COMPARE(DebugBackend::firmwareThreadsRunning(), 0);
}

void TstCorvMainWindow::actionSavedJustBeforeExitIsWritten()
{
    // As at login: the window loads its page into an engine it does not own,
    // so the page outlives the window and the action store it made.
    window_.reset();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    auto* window = new CorvMainWindow(0, &engine, nullptr);
    MainPageBackend* page = window->mainPageBackend();
    QVERIFY(page);
    const QString path = ActionConfigService::customActionsPath(sdk::ProductType::KaldorM1);
    QFile::remove(path);
    std::vector<int16_t> positions(10);
    for (int i = 0; i < 10; ++i)
        positions[std::size_t(i)] = int16_t(100 + i);
    page->updateJointFeedback(positions, std::vector<int16_t>(10, 30), std::vector<int16_t>(10, 0));

    // Every pool thread busy: the save waits in the queue when the window goes.
    QThreadPool* pool = QThreadPool::globalInstance();
    QSemaphore started;
    QSemaphore gate;
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i)
        pool->start([&] {
            started.release();
            gate.acquire();
        });
    QVERIFY(started.tryAcquire(threads, 10000));
    page->onActionNameEntered(QStringLiteral("last grip"));
    delete window;

    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    const QJsonArray saved = QJsonDocument::fromJson(file.readAll()).array();
    gate.release(threads);
    pool->waitForDone();
    QVERIFY(opened);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().toObject().value("name").toString(), QStringLiteral("last grip"));
    QCOMPARE(saved.first().toObject().value("pos_axis_10").toInt(), 109);
}

void TstCorvMainWindow::curveWindowFollowsTheDetailJoint()
{
    connectHand();
    MainPageBackend* mainPage = window_->mainPageBackend();
    AxisPlotBackend* plot = mainPage->axisPlotBackend();
    QVERIFY(plot);
    QQuickWindow* page = pageWindow(*window_);
    QObject* loader = page->findChild<QObject*>("axisPlotLoader");
    QVERIFY(loader);
    window_->mainAxisBackends()[2]->showDetails();
    QCOMPARE(mainPage->currentDetailJoint(), 3);
    mainPage->realtimePlotClicked();
    QVERIFY(plot->isVisible());
    QTRY_VERIFY(loader->property("item").value<QObject*>() != nullptr);
    QTRY_VERIFY(plot->points(0).size() >= 2);
    auto* series = loader->property("item").value<QObject*>()->findChild<QObject*>("positionChart");
    QVERIFY(series);

    // The operator closes the window: the page and its series go, the
    // history stays; samples fed later touch nothing of the old page.
    plot->onWindowClosing();
    QTRY_VERIFY(loader->property("item").value<QObject*>() == nullptr);
    const qsizetype kept = plot->points(0).size();
    plot->start();
    QTRY_VERIFY(plot->points(0).size() > kept);
    plot->setCacheSize(2);
    QCOMPARE(plot->points(0).size(), 2);
    plot->stop();
}

void TstCorvMainWindow::shellDefaultSuffix_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("csv") << "CSV 文件 (*.csv)" << "csv";
    QTest::newRow("xlsx") << "Excel 文件 (*.xlsx)" << "xlsx";
    QTest::newRow("text and all") << "Text Files (*.txt);;All Files (*)" << "txt";
    QTest::newRow("none") << "" << "txt";
    QTest::newRow("all only") << "All Files (*)" << "txt";
}

void TstCorvMainWindow::shellDefaultSuffix()
{
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    QVariant result;
    QVERIFY(QMetaObject::invokeMethod(pageWindow(*window_), "defaultSuffix", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, filter)));
    QCOMPARE(result.toString(), suffix);
}

void TstCorvMainWindow::shellDialogsKeepTagsAndPaths()
{
    QQuickWindow* page = pageWindow(*window_);
    QObject* save = page->findChild<QObject*>("saveFileDialog");
    QVERIFY(save);
    // Blanks, '%', '#' and Chinese survive the trip into a URL and back.
    const QString folder = QStringLiteral("/tmp/a b/数据 #1%20");
    emit window_->showSaveFileDialog("first", "T", "CSV 文件 (*.csv)", folder, "r.csv");
    emit window_->showSaveFileDialog("second", "T2", "CSV 文件 (*.csv)", folder, "r.csv");
    QCOMPARE(page->property("_saveFileTag").toString(), QStringLiteral("second"));
    QCOMPARE(save->property("title").toString(), QStringLiteral("T2"));
    QCOMPARE(save->property("defaultSuffix").toString(), QStringLiteral("csv"));
    const QUrl selected = save->property("selectedFile").toUrl();
    QCOMPARE(window_->fileUrlToLocalPath(selected), folder + "/r.csv");
    // Backslashes of a Windows-style folder become slashes.
    QCOMPARE(window_->localPathToFileUrl(QStringLiteral("/tmp\\a b\\x.txt")),
             QUrl::fromLocalFile(QStringLiteral("/tmp/a b/x.txt")));
    // Without a folder nothing is preselected.
    emit window_->showSaveFileDialog("third", "T3", "Text Files (*.txt);;All Files (*)", QString(), "r.txt");
    QVERIFY(!save->property("selectedFile").toUrl().toString().endsWith(QStringLiteral("r.txt")));
    QMetaObject::invokeMethod(save, "close");

    // An answer goes to the router with the kept tag: here the aging log.
    QTemporaryDir dir;
    emit window_->mainPageBackend()->saveLogFileRequested(QStringLiteral("log text"));
    QCOMPARE(page->property("_saveFileTag").toString(), QStringLiteral("mainPageSaveLog"));
    QMetaObject::invokeMethod(save, "close");
    const QString target = dir.filePath(QStringLiteral("日志 #1.txt"));
    window_->onFileDialogResult(page->property("_saveFileTag").toString(),
                                window_->fileUrlToLocalPath(QUrl::fromLocalFile(target)));
    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("log text"));

    // Messages and the toast.
    emit window_->showWarning("Title", "Body");
    QCOMPARE(page->property("_msgDialogTitle").toString(), QStringLiteral("Title"));
    QCOMPARE(page->property("_msgDialogMessage").toString(), QStringLiteral("Body"));
    emit window_->errorOccurred(QString(), QStringLiteral("lost"));
    // The window's own toast: the multi-device aging page has one too.
    QQuickItem* toast = itemNamed(itemNamed(page->contentItem(), QStringLiteral("toastBar")), QStringLiteral("toastLabel"));
    if (!toast)
        toast = page->findChild<QQuickItem*>("toastLabel");
    QVERIFY(toast);
    QCOMPARE(toast->property("text").toString(), QStringLiteral("[] lost"));

    // The text input opens empty with the request's placeholder.
    QObject* field = page->findChild<QObject*>("textInputField");
    QVERIFY(field);
    field->setProperty("text", "old");
    emit window_->showTextInputDialog("输入弹窗", "请输入动作名称:", "hint");
    QCOMPARE(field->property("text").toString(), QString());
    QCOMPARE(field->property("placeholderText").toString(), QStringLiteral("hint"));
}

void TstCorvMainWindow::englishTexts()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/app_en_US.qm")));
    QCoreApplication::installTranslator(&english);
    window_->engine()->retranslate();
    QQuickItem* nav = itemNamed(pageWindow(*window_)->contentItem(), QStringLiteral("navButton1"));
    QVERIFY(nav);
    QCOMPARE(nav->property("text").toString(), QStringLiteral("Calibration"));
    QQuickItem* aging = itemNamed(pageWindow(*window_)->contentItem(), QStringLiteral("navButton3"));
    QVERIFY(aging);
    QCOMPARE(aging->property("text").toString(), QStringLiteral("Multi-Device Aging Test"));
    QQuickItem* tile = itemNamed(pageWindow(*window_)->contentItem(), QStringLiteral("calibrationTile0"));
    QVERIFY(tile);
    QQuickItem* homing = itemNamed(tile, QStringLiteral("homingButton"));
    QVERIFY(homing);
    QCOMPARE(homing->property("text").toString(), QStringLiteral("Zero Calibration"));
    // The window's own messages are translated when they are raised.
    QSignalSpy warnings(window_.get(), &CorvMainWindow::showWarning);
    emit window_->mainPageBackend()->allPositionSetRequested({1, 2});
    QCOMPARE(warnings.first().at(1).toString(), QStringLiteral("No device connected, please connect first"));
    // The refusals that keep aging and the resistance test apart.
    QCOMPARE(english.translate("corvane::hmi::CorvMainWindow", "老化测试进行中，请先停止老化测试。"),
             QStringLiteral("An aging test is running; please stop it first."));
    QCOMPARE(english.translate("corvane::hmi::MainPageBackend", "阻力测试窗口已打开，请先关闭阻力测试窗口。"),
             QStringLiteral("The resistance test window is open; please close it first."));
    QCOMPARE(english.translate("corvane::hmi::MainPageBackend", "老化测试"), QStringLiteral("Aging Test"));
    QCoreApplication::removeTranslator(&english);
}

void TstCorvMainWindow::navLabelsFitTheirButtons_data()
{
    kbtest::languageSizeFaceRows(QSize(1600, 900));
}

void TstCorvMainWindow::navLabelsFitTheirButtons()
{
    QFETCH(bool, english);
    QFETCH(QSize, size);
    QFETCH(QStringList, faces);
    const kbtest::NamedFaces face(faces);
    if (!face.available())
        QSKIP(qPrintable(face.missing()));
    // A window of its own, built with the faces and the language in place.
    window_.reset();
    QTranslator translator;
    if (english) {
        QVERIFY(translator.load(QStringLiteral(":/i18n/app_en_US.qm")));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    makeWindow();
    QQuickWindow* shell = pageWindow(*window_);
    QVERIFY(shell);
    shell->resize(size);
    shell->show();
    QVERIFY(QTest::qWaitForWindowExposed(shell));
    QTRY_COMPARE(shell->size(), size);
    const double scale = std::min(size.width() / 1600.0, size.height() / 900.0);

    QStringList faults;
    for (int i = 0; i < 4; ++i) {
        QQuickItem* button = itemNamed(shell->contentItem(), QStringLiteral("navButton%1").arg(i));
        QVERIFY(button);
        QQuickItem* label = itemNamed(button, QStringLiteral("navLabel"));
        QVERIFY(label);
        const QString text = label->property("text").toString();
        // The whole text fits its button: neither elided nor running into
        // the next one.
        if (label->implicitWidth() > label->width() + 0.5)
            faults << QStringLiteral("%1: %2 wide in %3").arg(text).arg(label->implicitWidth()).arg(label->width());
        // The Chinese bar keeps the design's 90 per button.
        if (!english && button->width() != qRound(90 * scale))
            faults << QStringLiteral("%1: button %2 wide").arg(text).arg(button->width());
    }

    if (!qEnvironmentVariableIsEmpty("KB_SCREENSHOTS")) {
        // The bar with its last button current, so that its extent shows.
        window_->setCurrentPageIndex(3);
        QTest::qWait(200);
        const QString shots = QDir::currentPath() + QStringLiteral("/screenshots/");
        QDir().mkpath(shots);
        shell->grabWindow()
            .copy(0, 0, size.width(), qRound(60 * scale))
            .save(shots + QStringLiteral("corv_nav_%1_%2x%3_%4.png")
                              .arg(english ? QStringLiteral("en") : QStringLiteral("zh"))
                              .arg(size.width())
                              .arg(size.height())
                              .arg(faces.first().section(QLatin1Char(' '), 0, 0).toLower()));
    }
    window_.reset();
    if (english)
        QCoreApplication::removeTranslator(&translator);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
}

QTEST_MAIN(TstCorvMainWindow)
#include "tst_corvmainwindow.moc"
