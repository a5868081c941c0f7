// The user main window against the simulated hand: construction, link
// settings, the vendor probe, polling and its fan-out, command routing,
// product changes, the tactile read mode and the property setters.

#include "support/WindowHarness.h"

#include "app/AppContext.h"
#include "backends/control/ControlPanelBackend.h"
#include "backends/handmodel/HandModelBackend.h"
#include "backends/joints/JointCurveBackend.h"
#include "backends/joints/JointMatrixBackend.h"
#include "backends/ota/OtaBackend.h"
#include "backends/pressure/Pressure3DBackend.h"
#include "backends/pressure/PressureDisplayBackend.h"
#include "backends/user/UserMainWindow.h"
#include "poll/MainPollWorker.h"
#include "support/UiThreadPulse.h"

#include <QElapsedTimer>
#include <QTranslator>
#include <QQmlApplicationEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QPointer>
#include <QTest>

#include <cmath>
#include <thread>

using namespace corvane::hmi;
using namespace usertest;
namespace kal = corvane::kaldor;

namespace {

// The calls that set the timing of a link, in one list, so a test can compare their order and
// their number at once.
QStringList linkSettingCalls(int hand)
{
    return callsOf(hand, {"SetRequestInterval", "SetReceiveTimeout", "SetSendTimeout"});
}

// The poll thread reads this value while the window writes it, hence the atomic load. In these
// tests 0 stands for no tactile read, 1 for downsampled and 2 for raw data.
int tactileMode(const UserMainWindow& w)
{
    return w.pollWorker()->tactileMode.load();
}

} // namespace

class tst_UserMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createFollowsTheLiveWindow();
    void ownEngineWhenNoneIsGiven();
    void initialProperties();
    void enableDisableSupportedByProduct_data();
    void enableDisableSupportedByProduct();

    void linkSettings_data();
    void linkSettings();
    void vendorProbeDefaultDelays();
    void vendorProbeRetriesUntilAnswer();
    void disconnectStopsTheProbe();
    void deviceInformation_data();
    void deviceInformation();
    void gripperAnswerStartsNoPolling();
    void disconnectResetsTheWindow();
    void reconnectInOneTurnKeepsTheNewLink();
    void disconnectInsideASlowCall();
    void commandsGivenForOneHandNeverReachTheNext_data();
    void commandsGivenForOneHandNeverReachTheNext();
    void onePollFollowsAStall();
    void jointValuesOfOneHandAreNotShownForTheNext();

    void fanOutOrder();
    void failedPollsAndRecovery();
    void slidersTakeWhereTheHandSettles();
    void allJointRequestsGated();
    void handModelPoseRoute();
    void feedbackAndTracesReachTheCurves();
    void positionModeAndFineTune_data();
    void positionModeAndFineTune();
    void comLogLinesReachTheHubLog();
    void comLogLinesAfterTheHubAreDropped();
    void handSideFollowsTheConnection();

    void pollPropertySetters();
    void debounceSwitchesRealtimeMode();
    void tactileModeOnPageZero();
    void tactileFanOut_data();
    void tactileFanOut();
    void tactileFlagsOnProductChange_data();
    void tactileFlagsOnProductChange();
    void productChangeWhileConnected();
    void motorEnable();
    void trimmedText_data();
    void trimmedText();
    void englishTexts();
};

// The timings belong to the class and not to a window, so they are shortened before a test builds
// its WindowHarness.
void tst_UserMainWindow::init()
{
    sim::reset();
    UserMainWindow::setTimingsForTesting(fastTimings());
}

// Puts the default timings back, since the shortened ones would otherwise outlive the test.
void tst_UserMainWindow::cleanup()
{
    UserMainWindow::setTimingsForTesting(UserMainWindow::Timings{});
}

// create() hands out the window that exists and makes none itself. It returns null before the
// harness is built and again once the harness has left its scope, and the AppContext instance goes
// with the window.
void tst_UserMainWindow::createFollowsTheLiveWindow()
{
    QVERIFY(UserMainWindow::create(nullptr, nullptr) == nullptr);
    {
        WindowHarness h;
        QCOMPARE(UserMainWindow::create(nullptr, nullptr), h.window.get());
        QVERIFY(AppContext::instance() != nullptr);
    }
    QVERIFY(UserMainWindow::create(nullptr, nullptr) == nullptr);
    QVERIFY(AppContext::instance() == nullptr);
}

void tst_UserMainWindow::ownEngineWhenNoneIsGiven()
{
    WindowHarness h;
    // Looks at direct children only, because what is checked is that the window itself is the
    // parent, and so the owner, of its engine.
    const auto engines = h.window->findChildren<QQmlApplicationEngine*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(engines.size(), 1);

    // A given engine is used and left alone; as at the end of the program, it
    // goes before the window does.
    h.window.reset();
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    auto w = std::make_unique<UserMainWindow>(kal::ProductType::KaldorM1, engine.get(), nullptr);
    QVERIFY(w->findChildren<QQmlApplicationEngine*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    // The engine belongs to the unique_ptr above. If the window had made itself its parent, the
    // engine would have two owners.
    QVERIFY(engine->parent() == nullptr);
    // The window has to survive the loss of its engine, so this order of the two resets is the
    // point of the test.
    engine.reset();
    w.reset();
}

void tst_UserMainWindow::initialProperties()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    QCOMPARE(w.mainPollIntervalMs(), 300);
    QCOMPARE(w.debounceIntervalMs(), 80);
    // The poll switch and the running timer are two things. The switch is on from the start, while
    // pollTimerActive() stays false below because there is no hand to poll.
    QVERIFY(w.pollTimerEnabled());
    QVERIFY(w.pollPositionEnabled() && w.pollCurrentEnabled() && w.pollTemperatureEnabled() && w.pollErrorEnabled());
    QVERIFY(w.tactilePollEnabled());
    QCOMPARE(w.currentPageIndex(), 0);
    // The set-up reports the pressure page as unavailable for good.
    QVERIFY(!w.pressurePageSupported());
    QVERIFY(w.controlPageSupported());
    QVERIFY(w.pressureRawTactileSupported());
    QVERIFY(!w.pressureDownsampledTactileSupported());
    QVERIFY(!w.pressure3DInControlSupported());
    QVERIFY(w.deviceInfo().isEmpty());
    QVERIFY(!w.pollTimerActive());
    // The worker's thread runs from construction, before there is any link.
    QVERIFY(w.pollThread()->isRunning());
    QCOMPARE(w.jointMatrixBackend()->jointCount(), 10);
    QCOMPARE(w.otaBackend()->exitUpgradeButtonVisible(), false);
}

void tst_UserMainWindow::enableDisableSupportedByProduct_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<bool>("supported");
    // These numbers are cast straight to kal::ProductType, unlike the kIndex constants that the
    // link tests pass to the connection backend.
    QTest::newRow("KaldorM1") << 0 << true;
    QTest::newRow("KaldorM2") << 1 << false;
    QTest::newRow("KaldorM5") << 2 << false;
    QTest::newRow("KaldorM3") << 3 << true;
    QTest::newRow("KaldorM4") << 4 << false;
    QTest::newRow("GrapnelG3") << 5 << false;
    QTest::newRow("GrapnelG1") << 6 << false;
}

void tst_UserMainWindow::enableDisableSupportedByProduct()
{
    QFETCH(int, product);
    QFETCH(bool, supported);
    WindowHarness h{kal::ProductType(product)};
    QCOMPARE(h.window->enableDisableSupported(), supported);
}

void tst_UserMainWindow::linkSettings_data()
{
    QTest::addColumn<int>("productIndex");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("expected");

    // Shared by the CAN rows with a 150 ms receive timeout and by RS485.
    const QStringList can150{"SetRequestInterval(ms=4)", "SetReceiveTimeout(ms=150)", "SetSendTimeout(ms=100)"};
    QTest::newRow("KaldorM1 ZLGCAN") << kIndexKaldorM1 << "ZLGCAN" << can150;
    QTest::newRow("KaldorM1 RS485") << kIndexKaldorM1 << "RS485" << can150;
    // USB gets a short receive timeout and no send timeout at all, so the expected list has two
    // calls and not three.
    QTest::newRow("KaldorM1 USB") << kIndexKaldorM1 << "USB"
                                  << QStringList{"SetRequestInterval(ms=4)", "SetReceiveTimeout(ms=30)"};
    // The wireless CAN link of a KaldorM2 is given 250 ms to answer, where the ZLGCAN rows have
    // 150.
    QTest::newRow("KaldorM2 WCAN") << kIndexKaldorM2 << "WCAN"
                                   << QStringList{"SetRequestInterval(ms=4)", "SetReceiveTimeout(ms=250)",
                                                  "SetSendTimeout(ms=100)"};
    QTest::newRow("KaldorM4 ZLGCAN") << kIndexKaldorM4 << "ZLGCAN" << can150;
}

void tst_UserMainWindow::linkSettings()
{
    QFETCH(int, productIndex);
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);

    WindowHarness h;
    QVERIFY(h.open(productIndex, kind));
    // Sent at the connect ...
    QCOMPARE(linkSettingCalls(h.handId()), expected);
    QVERIFY(h.waitAnswered());
    // ... and again after the vendor answer.
    QCOMPARE(linkSettingCalls(h.handId()), expected + expected);
}

// Checks the real delays, which the other tests replace with short ones. They are first compared
// as numbers and then, for the first two, against the clock.
void tst_UserMainWindow::vendorProbeDefaultDelays()
{
    const UserMainWindow::Timings defaults;
    QCOMPARE(defaults.vendorFirstMs, 200);
    QCOMPARE(defaults.vendorRetryMs, 5000);
    QCOMPARE(defaults.reconnectDelayMs, 2000);
    QCOMPARE(defaults.otaStartDelayMs, 200);
    // init() has already put the short timings in place, so the defaults are set again before the
    // window is built.
    UserMainWindow::setTimingsForTesting(defaults);

    kal::sim::HandScript script;
    // The first vendor answer is empty, which forces a retry and makes its delay visible.
    script.vendorEmptyTries = 1;
    sim::setNextHandScript(script);
    WindowHarness h;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(h.open(kIndexKaldorM1));
    const int id = h.handId();
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("GetVendorInfo", id) == 1; }, 2000));
    // The clock starts before the link is opened, so the call cannot come earlier than the 200 ms
    // delay. The 10 ms of slack cover a timer that fires a little early, as Qt's coarse timers may
    // by 5 %.
    QVERIFY2(clock.elapsed() >= 190, qPrintable(QString::number(clock.elapsed())));
    // The empty answer is asked again only after 5000 ms.
    QTest::qWait(1000);
    QCOMPARE(sim::journalCount("GetVendorInfo", id), 1);
    QVERIFY(!h.window->vendorInfoReceived());
}

// The probe asks again until the hand gives a vendor answer. Until then the link counts as open
// but not as answered: no polls run and all-joint positions are held back.
void tst_UserMainWindow::vendorProbeRetriesUntilAnswer()
{
    kal::sim::HandScript script;
    // Two empty answers and then a real one, which makes the three GetVendorInfo calls expected
    // further down.
    script.vendorEmptyTries = 2;
    sim::setNextHandScript(script);
    WindowHarness h;
    UserMainWindow& w = *h.window;
    // Polls come every 40 ms, so the test sees several of them soon after the answer.
    w.setMainPollIntervalMs(40);
    QVERIFY(h.open(kIndexKaldorM1));
    const int id = h.handId();
    // "canConnected" turns true with the link, "connected" only with the vendor answer.
    QCOMPARE(w.deviceInfo().value("canConnected").toBool(), true);
    QCOMPARE(w.deviceInfo().value("connected").toBool(), false);

    // Before the answer the all-joint position path is closed and nothing is polled.
    emit w.controlPanelBackend()->sendAllPositionRequestImmediate({100, 100, 100, 100, 100, 100, 100, 100, 100, 100});
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("GetVendorInfo", id) >= 2; }, 3000));
    QVERIFY(!w.vendorInfoReceived());
    QCOMPARE(sim::journalCount("GetAllJointPositions", id), 0);
    QVERIFY(!w.pollTimerActive());
    // The request emitted before the wait was dropped. Were it merely held back, the check for
    // exactly one call at the end of the test would count two.
    QCOMPARE(sim::journalCount("SetAllJointPositions", id), 0);

    QVERIFY(h.waitAnswered());
    QCOMPARE(sim::journalCount("GetVendorInfo", id), 3);
    QVERIFY(w.pollTimerActive());
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("GetAllJointPositions", id) >= 2; }, 2000));
    QCOMPARE(sim::journalCount("StartTactileSensors", id), 0); // a KaldorM1 has no 16-bit sensors

    // The same request as before, now with the gate open.
    emit w.controlPanelBackend()->sendAllPositionRequestImmediate({100, 100, 100, 100, 100, 100, 100, 100, 100, 100});
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("SetAllJointPositions", id) == 1; }, 2000));
}

void tst_UserMainWindow::disconnectStopsTheProbe()
{
    kal::sim::HandScript script;
    // More empty answers than the test can use up, so the probe is still asking when the link is
    // switched off.
    script.vendorEmptyTries = 100;
    sim::setNextHandScript(script);
    WindowHarness h;
    QVERIFY(h.open(kIndexKaldorM1));
    const int id = h.handId();
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("GetVendorInfo", id) >= 1; }, 2000));
    emit h.connection()->sliderConnectionChangedByUser(false);
    // Counted after the switch-off. A retry timer that is still running would raise the number
    // during the wait below.
    const int tries = sim::journalCount("GetVendorInfo", id);
    QTest::qWait(400);
    QCOMPARE(sim::journalCount("GetVendorInfo", id), tries);
    QVERIFY(!h.window->vendorInfoReceived());
    QVERIFY(AppContext::instance()->connected() == false);
}

// Model and serial number arrive as raw bytes that may hold a NUL and padding. The voltage rows
// show that the fallback depends on the product: 0 becomes 24000 mV on a KaldorM2 but stays 0 on a
// KaldorM4, and -5 on a GrapnelG3 becomes 24000 mV too.
void tst_UserMainWindow::deviceInformation_data()
{
    QTest::addColumn<int>("productIndex");
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<int>("voltage");
    QTest::addColumn<QString>("expectedModel");
    QTest::addColumn<QString>("expectedVoltage");

    QTest::newRow("KaldorM1 trailing NUL and blanks")
        << kIndexKaldorM1 << QByteArray("KALDOR-M1\0junk", 14) << QByteArray("SN-42   ") << 23800 << "KALDOR-M1"
        << "23800 mV";
    QTest::newRow("KaldorM2 zero voltage") << kIndexKaldorM2 << QByteArray("K12") << QByteArray("S") << 0 << "K12"
                                           << "24000 mV";
    QTest::newRow("KaldorM4 zero voltage") << kIndexKaldorM4 << QByteArray("K20") << QByteArray("S") << 0 << "K20"
                                           << "0 mV";
    QTest::newRow("GrapnelG3 negative voltage") << kIndexGrapnelG3 << QByteArray("G3") << QByteArray("S") << -5
                                                << "G3" << "24000 mV";
}

void tst_UserMainWindow::deviceInformation()
{
    QFETCH(int, productIndex);
    QFETCH(QByteArray, model);
    QFETCH(QByteArray, serial);
    QFETCH(int, voltage);
    QFETCH(QString, expectedModel);
    QFETCH(QString, expectedVoltage);

    kal::sim::HandScript script;
    script.productModel = model.toStdString();
    script.serialNumber = serial.toStdString();
    // The script takes the voltage as a signed 16-bit value. 23800 and -5 both fit.
    script.voltage = int16_t(voltage);
    // Versions have four parts, of which the page shows three: 3, 14, 15, 9 is shown as 3.14.15.
    script.softwareVersion = kal::Version{3, 14, 15, 9};
    script.hardwareVersion = kal::Version{2, 0, 1, 0};
    sim::setNextHandScript(script);

    WindowHarness h;
    QSignalSpy changed(h.window.get(), &UserMainWindow::deviceInfoChanged);
    QVERIFY(h.openAndWait(productIndex));
    const QVariantMap info = h.window->deviceInfo();
    QCOMPARE(info.value("connected").toBool(), true);
    QCOMPARE(info.value("canConnected").toBool(), true);
    QCOMPARE(info.value("upperComputer").toString(), QStringLiteral("2.7.2"));
    QCOMPARE(info.value("productModel").toString(), expectedModel);
    QCOMPARE(info.value("swVersion").toString(), QStringLiteral("3.14.15"));
    QCOMPARE(info.value("hwVersion").toString(), QStringLiteral("2.0.1"));
    QCOMPARE(info.value("voltage").toString(), expectedVoltage);
    QCOMPARE(info.value("deviceId").toString(), QString::number(sim::state(*h.hand()).deviceId));
    QVERIFY(!info.value("dof").toString().isEmpty());
    // The private interface's serial number wins over the vendor answer's when it has one.
    QVERIFY(!info.value("serialNumber").toString().isEmpty());
    // The blanks behind "SN-42" must not reach the page, whichever of the two sources the number
    // came from.
    QVERIFY(!info.value("serialNumber").toString().endsWith(' '));
    // At least one change for the opened link and one for the vendor answer.
    QVERIFY(changed.count() >= 2);
}

// A gripper has sliders of its own and no joints to poll. After its vendor answer the Gr1Backend
// is connected, while the joint table, the hand model and the poll timer stay off.
void tst_UserMainWindow::gripperAnswerStartsNoPolling()
{
    WindowHarness h;
    QVERIFY(h.openAndWait(kIndexGrapnelG1));
    UserMainWindow& w = *h.window;
    QVERIFY(w.isGr1Product());
    // The worker is still given the hand, although nothing is polled from it.
    QCOMPARE(w.pollWorker()->hand(), h.hand());
    QVERIFY(!w.pollTimerActive());
    QVERIFY(!w.jointMatrixBackend()->connected());
    QVERIFY(!w.handModelBackend()->connected());
    QVERIFY(w.gr1Backend()->connected());
    QCOMPARE(w.gr1Backend()->sliderMeta().size(), 5);
    QCOMPARE(calls(h.handId(), "GetCanfdCommandLimits").size(), 2); // at the link and after the answer
    // Longer than the default poll interval of 300 ms, so a timer running by mistake would have
    // read the positions at least once.
    QTest::qWait(400);
    QCOMPARE(sim::journalCount("GetAllJointPositions", h.handId()), 0);
}

// The checks after the disconnect follow without a wait, so the window has to be back in its
// unconnected state by the time the signal returns.
void tst_UserMainWindow::disconnectResetsTheWindow()
{
    WindowHarness h;
    QVERIFY(h.openAndWait(kIndexKaldorM1));
    UserMainWindow& w = *h.window;
    const int id = h.handId();
    // Logging is switched on so that the disconnect has a running log to end.
    w.controlPanelBackend()->setCsvLogEnabled(true);
    QVERIFY(!w.controlPanelBackend()->csvLogPath().isEmpty());

    emit h.connection()->sliderConnectionChangedByUser(false);
    QVERIFY(h.connection()->hand() == nullptr);
    QVERIFY(sim::journalCount("Close", id) >= 1);
    QVERIFY(w.pollWorker()->hand() == nullptr);
    QVERIFY(!w.pollTimerActive());
    QVERIFY(!w.vendorInfoReceived());
    QVERIFY(!w.controlPanelBackend()->csvLogEnabled());
    QVERIFY(w.controlPanelBackend()->csvLogPath().isEmpty());
    QVERIFY(!w.otaBackend()->exitEnabled());
    const QVariantMap info = w.deviceInfo();
    // Everything the vendor answer added is gone. The three keys checked below are all that is
    // left.
    QCOMPARE(info.size(), 3);
    QCOMPARE(info.value("connected").toBool(), false);
    QCOMPARE(info.value("canConnected").toBool(), false);
    QCOMPARE(info.value("upperComputer").toString(), QStringLiteral("2.7.2"));
}

void tst_UserMainWindow::reconnectInOneTurnKeepsTheNewLink()
{
    WindowHarness h;
    QVERIFY(h.openPolling(kIndexKaldorM1, 30));
    const int oldId = h.handId();
    // Closed and opened again before the worker's release comes back.
    emit h.connection()->sliderConnectionChangedByUser(false);
    // Both signals are emitted without running the event loop in between, so news of the old
    // hand's release can arrive only when the new hand is already in place.
    emit h.connection()->sliderConnectionChangedByUser(true);
    const int newId = h.handId();
    QVERIFY(newId > 0 && newId != oldId);
    QVERIFY(h.waitAnswered());
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("GetAllJointPositions", newId) >= 2; }, 3000));
    // A late release that took the current hand for the old one would close this link or take the
    // hand away from the worker.
    QCOMPARE(sim::journalCount("Close", newId), 0);
    QCOMPARE(h.window->pollWorker()->hand(), h.hand());
}

namespace {

// The hand's next call of `op` takes callMs; returns once that call is under
// way, with the time it began (-1 when it did not begin within 3 s).
qint64 slowCallBegun(WindowHarness& h, const char* op, int callMs)
{
    // The count is taken before the fault is added, so the wait below asks for a call that is
    // newer than this moment.
    const int id = h.handId();
    const int before = sim::journalCount(op, id);
    // The fault is used up by a single call, which takes callMs. The calls after it run at their
    // normal speed.
    sim::addFault(*h.hand(), {sim::FaultKind::Latency, op, 1, 0, callMs, {}});
    // A call counted may have begun just before the fault was added, and be
    // a quick one: the slow call is under way once the fault has fired.
    if (!QTest::qWaitFor([&] { return sim::journalCount(op, id) > before && sim::faultsLeft(*h.hand()) == 0; },
                         3000))
        return -1;
    // The time at which that call began, which the callers use to work out when it must end.
    return kbtest::lastCallTime(op, id);
}

} // namespace

void tst_UserMainWindow::disconnectInsideASlowCall()
{
    // "断开" while a position read takes three seconds: the window goes on at
    // once, shows the link down, and connects again at once if asked; the old
    // hand goes only after its call has returned.
    constexpr int kCallMs = 3000;
    WindowHarness h;
    QVERIFY(h.openPolling(kIndexKaldorM1, 30));
    const int oldId = h.handId();
    kbtest::UiThreadPulse pulse;
    // The pulse is calibrated before the stall, so the pauses measured later can be judged against
    // the usual ones.
    pulse.measureBaseline();
    const qint64 callStart = slowCallBegun(h, "GetAllJointPositions", kCallMs);
    QVERIFY(callStart >= 0);

    // Started once the slow read is under way, so the wait for that read is not part of the
    // measurement.
    pulse.start();
    emit h.connection()->sliderConnectionChangedByUser(false);
    // The limit is 1000 ms. A disconnect that waited for the read would hold the UI for nearly the
    // full 3000.
    KB_VERIFY_UI_GAP(pulse, kCallMs / 3);
    QCOMPARE(h.connection()->statusText(), QStringLiteral("未连接"));
    QVERIFY(!h.connection()->connected());
    QVERIFY(!h.hand());
    QVERIFY(!h.window->pollTimerActive());
    // The poll thread is still inside a call on the old hand, so closing it now would pull the
    // hand away from under that call.
    QCOMPARE(sim::journalCount("Close", oldId), 0);

    emit h.connection()->sliderConnectionChangedByUser(true);
    const int newId = h.handId();
    QVERIFY(newId > 0 && newId != oldId);
    // The wait covers three times the slow call, which leaves room for the new link on a busy
    // machine.
    QVERIFY(h.waitAnswered(kCallMs * 3));
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("Close", oldId) == 1; }, kCallMs * 3));
    // Close may come no earlier than the end of the read. On failure the text gives the
    // milliseconds between the two calls.
    QVERIFY2(kbtest::lastCallTime("Close", oldId) >= callStart + kCallMs,
             qPrintable(QString::number(kbtest::lastCallTime("Close", oldId) - callStart)));
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("GetAllJointPositions", newId) >= 2; }, 3000));
    // Measured again over the whole stretch: the reconnect and the late close of the old hand must
    // not hold up the UI either.
    KB_VERIFY_UI_GAP(pulse, kCallMs / 3);
    QCOMPARE(h.window->pollWorker()->hand(), h.hand());
    QCOMPARE(sim::journalCount("Close", newId), 0);
}

void tst_UserMainWindow::commandsGivenForOneHandNeverReachTheNext_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("operation");
    // The name under which the worker reports a dropped command, needed to build the expected log
    // line.
    QTest::addColumn<QString>("slot");
    QTest::newRow("hand gesture") << "gesture" << "SetHandGesture" << "requestSetHandGesture";
    QTest::newRow("control mode") << "mode" << "SetAllJointControlMode" << "requestSetControlMode";
}

// A command given while the poll is inside a slow read waits in the worker's
// queue; the link goes off and on, to another hand, before the read returns.
// The command was given for the first hand: it reaches neither hand.
void tst_UserMainWindow::commandsGivenForOneHandNeverReachTheNext()
{
    QFETCH(QString, command);
    QFETCH(QString, operation);
    QFETCH(QString, slot);
    constexpr int kCallMs = 3000;
    WindowHarness h;
    // A KaldorM2 has twelve joints, which is why the mode command below carries twelve entries.
    QVERIFY(h.openPolling(kIndexKaldorM2, 30));
    const int first = h.handId();
    const qint64 callStart = slowCallBegun(h, "GetAllJointPositions", kCallMs);
    // From here the worker's thread is busy with the read, so the command emitted next has to wait
    // in its queue.
    QVERIFY(callStart >= 0);

    if (command == QLatin1String("gesture"))
        emit h.window->setHandGestureRequest(7);
    else
        emit h.window->setControlModeRequest(std::vector<uchar>(12, 3));
    // The message must arrive or the test fails. This proves that the command was dropped as
    // belonging to an ended connection, and not lost in some other way.
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable(QStringLiteral("[PollWorker] %1 dropped: the connection it was given for has ended")
                                        .arg(slot)));
    emit h.connection()->sliderConnectionChangedByUser(false);
    emit h.connection()->sliderConnectionChangedByUser(true);
    const int second = h.handId();
    QVERIFY(second > 0 && second != first);
    QVERIFY(h.waitAnswered(kCallMs * 3));
    // Makes sure the test hit the case it is meant for: the second hand had answered while the
    // read on the first was still going on.
    QVERIFY(kbtest::simClockMs() < callStart + kCallMs);
    // The old hand is closed after its read has returned, and the polls awaited next run on the
    // same worker, so the queued command has had its turn before the check.
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("Close", first) == 1; }, kCallMs * 3));
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("GetAllJointPositions", second) >= 2; }, 3000));
    // Searches for the values and not just for the operation, because the vendor answer of a
    // KaldorM2 sends SetAllJointControlMode by itself, with zeros. The 3s mark the command from
    // this test.
    const QString given = command == QLatin1String("gesture") ? QStringLiteral("=7)") : QStringLiteral("3 3 3");
    for (int id : {first, second}) {
        const QStringList sent = calls(id, operation.toStdString()).filter(given);
        QVERIFY2(sent.isEmpty(), qPrintable(QStringLiteral("hand %1: %2").arg(id).arg(sent.join(QLatin1String("; ")))));
    }
}

// The poll's last read stalls for three seconds with a poll asked for every
// 300 ms: one poll follows the stall, not one for every tick it lasted.
void tst_UserMainWindow::onePollFollowsAStall()
{
    constexpr int kCallMs = 3000;
    WindowHarness h;
    QVERIFY(h.openPolling(kIndexKaldorM1, 300));
    const int id = h.handId();
    // Taken before the stall, for the last check that polling has gone on.
    const int before = sim::journalCount("GetAllJointPositions", id);
    const qint64 callStart = slowCallBegun(h, "GetAllJointMotorErrorReport", kCallMs);
    QVERIFY(callStart >= 0);
    // A second after the stall: any backlog would have run by then.
    QVERIFY(QTest::qWaitFor([&] { return kbtest::simClockMs() > callStart + kCallMs + 1000; }, kCallMs * 3));
    // Counts polls by their first read. The window ends 250 ms after the stall, which is less than
    // one interval of 300 ms, while a backlog would have left about 3000 / 300 = 10 polls to run
    // at once.
    int afterStall = 0;
    for (const sim::JournalEntry& e : sim::journal())
        if (e.hand == id && e.operation == "GetAllJointPositions" && e.steadyMs > callStart
            && e.steadyMs < callStart + kCallMs + 250)
            ++afterStall;
    QVERIFY2(afterStall <= 1, qPrintable(QStringLiteral("%1 polls right after the stall").arg(afterStall)));
    // Guards against passing because polling stopped: at least two more polls must have begun
    // since the start.
    QVERIFY(sim::journalCount("GetAllJointPositions", id) > before + 1);
}

// The joint table of the hand that went shows "--" (no values) from the
// disconnect until the next hand's first poll.
void tst_UserMainWindow::jointValuesOfOneHandAreNotShownForTheNext()
{
    WindowHarness h;
    JointMatrixBackend* matrix = h.window->jointMatrixBackend();
    QVERIFY(h.openPolling(kIndexKaldorM1, 30));
    // The table has to hold real values first, or its being empty after the disconnect would prove
    // nothing.
    QVERIFY(QTest::qWaitFor([&] { return !matrix->allPositions().isEmpty(); }, 3000));
    emit h.connection()->sliderConnectionChangedByUser(false);
    QVERIFY(matrix->allPositions().isEmpty());
    QVERIFY(matrix->allTemperatures().isEmpty());

    // The next hand's first position read takes a while.
    kal::sim::HandScript script;
    // The fault goes into the script because the hand that will carry it does not exist yet. It
    // delays the first position read by 1500 ms.
    script.faults.push_back({sim::FaultKind::Latency, "GetAllJointPositions", 1, 0, 1500, {}});
    sim::setNextHandScript(script);
    emit h.connection()->sliderConnectionChangedByUser(true);
    const int second = h.handId();
    QVERIFY(h.waitAnswered());
    // The journal shows the call when it begins, so at this point the read is under way and the
    // table must still be empty.
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("GetAllJointPositions", second) >= 1; }, 3000));
    QVERIFY(matrix->allPositions().isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return !matrix->allPositions().isEmpty(); }, 5000));
}

void tst_UserMainWindow::fanOutOrder()
{
    // Declared first: the window's shutdown still delivers polls to the recorders.
    QStringList order;
    WindowHarness h;
    UserMainWindow& w = *h.window;
    // One recorder for each receiver of a poll. The receivers run on the UI thread, so the list
    // holds their true order.
    connect(w.jointMatrixBackend(), &JointMatrixBackend::allJointDataChanged, this, [&] { order << "matrix"; });
    connect(w.jointCurveBackend(), &JointCurveBackend::allJointSampleAppended, this, [&] { order << "curve"; });
    connect(w.handModelBackend(), &HandModelBackend::jointAnglesChanged, this, [&] { order << "model"; });
    connect(w.controlPanelBackend(), &ControlPanelBackend::dataLabelsChanged, this, [&] { order << "hub"; });
    QVERIFY(h.openPolling(kIndexKaldorM1, 40));
    // The model speaks only when an angle moved visibly: send the hand on a long move.
    emit w.setAllPositionsRequestImmediate(std::vector<uint16_t>(10, 3500));
    order.clear();
    // Waits for two movements of the model and at least twelve entries, enough for several
    // complete polls.
    QVERIFY(QTest::qWaitFor([&] { return order.count("model") >= 2 && order.size() >= 12; }, 5000));
    // Each poll: matrix, curve, the model when it moved, then the hub.
    const QString sequence = order.mid(order.indexOf("matrix")).join(',');
    // The model part is optional because the model is silent when no angle moved visibly. The
    // comma after "hub" is optional because the last entry has none.
    const QRegularExpression polls(QStringLiteral("^(matrix,curve,(model,)?hub,?)+"));
    QVERIFY2(polls.match(sequence).hasMatch(), qPrintable(sequence));
    const int firstModel = order.indexOf("model");
    // Takes the four entries around the first model update: two before it, the update itself and
    // one after it.
    QCOMPARE(order.mid(firstModel - 2, 4), QStringList({"matrix", "curve", "model", "hub"}));
    QCOMPARE(w.jointMatrixBackend()->allPositions().size(), 10);
}

// Takes one link through three states: reads that fail, reads that answer with zeros, and reads
// with a real position. Each step must fire its signals once and not again at every poll.
void tst_UserMainWindow::failedPollsAndRecovery()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    QVERIFY(h.openPolling(kIndexKaldorM1, 30));
    const int id = h.handId();
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("GetAllJointPositions", id) >= 1; }, 2000));
    // Remembered so the test can tell later that the tactile mode comes back as it was.
    const int liveTactileMode = tactileMode(w);
    QVERIFY(liveTactileMode != 0);

    QSignalSpy infoChanged(&w, &UserMainWindow::deviceInfoChanged);
    QSignalSpy responded(w.controlPanelBackend(), &ControlPanelBackend::deviceRespondedChanged);
    // A count of -1 keeps the fault in place until clearFaults(), so every position read fails
    // from here on.
    sim::addFault(*h.hand(), {sim::FaultKind::Empty, "GetAllJointPositions", -1, 0, 0, {}});
    QVERIFY(QTest::qWaitFor([&] { return !w.deviceResponding(); }, 2000));
    // Four more failed polls give a repeated signal time to show up in the counts below.
    const int failedAt = sim::journalCount("GetAllJointPositions", id);
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("GetAllJointPositions", id) >= failedAt + 4; }, 3000));
    // "connected" cleared exactly once; polling went on; the link stayed open.
    QCOMPARE(infoChanged.count(), 1);
    QCOMPARE(w.deviceInfo().value("connected").toBool(), false);
    QVERIFY(!w.handModelBackend()->deviceResponded());
    QCOMPARE(responded.count(), 1);
    QVERIFY(w.pollTimerActive());
    QVERIFY(h.hand() != nullptr);
    // While the hand is silent the tactile reads are stopped as well.
    QCOMPARE(tactileMode(w), 0);

    // It answers again, every position still 0: what the views show is
    // live again, but such a poll does not count as an answer for the
    // all-joint requests.
    sim::clearFaults(*h.hand());
    QVERIFY(QTest::qWaitFor([&] { return w.deviceInfo().value("connected").toBool(); }, 3000));
    QCOMPARE(infoChanged.count(), 2);
    QVERIFY(w.handModelBackend()->deviceResponded());
    QCOMPARE(tactileMode(w), liveTactileMode);
    // Four polls with positions of 0 must not change anything further.
    const int answeredAt = sim::journalCount("GetAllJointPositions", id);
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("GetAllJointPositions", id) >= answeredAt + 4; }, 3000));
    QVERIFY(!w.deviceResponding());
    QCOMPARE(responded.count(), 1);
    QCOMPARE(infoChanged.count(), 2);

    // The number of link settings sent so far. Recovery is expected to send them once more.
    const int syncsBefore = linkSettingCalls(id).size();
    QSignalSpy sliders(w.controlPanelBackend(), &ControlPanelBackend::sliderValuesChanged);
    // Moves a joint on the hand directly, past the window, so that the next poll carries a
    // position other than 0. That counts as a real answer.
    h.hand()->SetJointPosition(3, 800);
    QVERIFY(QTest::qWaitFor([&] { return w.deviceResponding(); }, 3000));
    QCOMPARE(w.deviceInfo().value("connected").toBool(), true);
    // Request interval, receive timeout and send timeout, each sent once more on recovery.
    QCOMPARE(linkSettingCalls(id).size(), syncsBefore + 3);
    QVERIFY(QTest::qWaitFor([&] { return sliders.count() >= 1; }, 2000));
    // At 30 ms per poll this covers several polls, any of which could wrongly set the sliders
    // again.
    QTest::qWait(200);
    QCOMPARE(sliders.count(), 1); // synced once, not at every poll
}

// When a hand answers again in the middle of a move, the sliders must not freeze at the place
// where it happened to be. They have to follow until the joints reach their targets, or a later
// all-joint send would stop the hand half way.
void tst_UserMainWindow::slidersTakeWhereTheHandSettles()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    QVERIFY(h.openPolling(kIndexKaldorM1, 30));
    const int id = h.handId();
    ControlPanelBackend& hub = h.hub();
    // Slow joints: the move outlasts many polls.
    kal::sim::HandScript slow;
    slow.speed = 1000;
    // Applied to the hand that is already open, unlike the scripts for the next hand in other
    // tests.
    sim::apply(*h.hand(), slow);
    QTRY_COMPARE(hub.sliderValues().size(), 10);

    // Sent on a long move; the hand stops answering on its way.
    for (int joint = 0; joint < 10; ++joint)
        hub.setJointSlider(joint, 2867);
    // The hand must have left 0 before it is silenced, because a poll with nothing but zeros does
    // not count as a recovery.
    QTRY_VERIFY(sim::state(*h.hand()).positions.at(0) > 0);
    sim::addFault(*h.hand(), {sim::FaultKind::Empty, "GetAllJointPositions", -1, 0, 0, {}});
    QVERIFY(QTest::qWaitFor([&] { return !w.deviceResponding(); }, 2000));
    sim::clearFaults(*h.hand());
    QVERIFY(QTest::qWaitFor([&] { return w.deviceResponding(); }, 3000));
    // A check on the test itself: below 2800 the joint is still on its way to 2867. Had it
    // arrived, the sliders would be right without any following.
    QVERIFY2(sim::state(*h.hand()).positions.at(0) < 2800, "the hand answered again only at the end of its move");

    // The sliders end where the hand comes to rest.
    QTRY_VERIFY_WITH_TIMEOUT(sim::state(*h.hand()).positions == sim::state(*h.hand()).targets, 10000);
    // Built from the hand's own positions and rounded to whole numbers, the form in which the
    // sliders hold them.
    QVariantList settled;
    for (double p : sim::state(*h.hand()).positions)
        settled << int(std::lround(p));
    QCOMPARE(settled.first().toInt(), 2867);
    QTRY_COMPARE(hub.sliderValues(), settled);

    // An all-joint send after it sends those values.
    sim::clearJournal();
    hub.executeAllSliders();
    QStringList sent;
    for (const QVariant& v : settled)
        sent << QString::number(v.toInt());
    // The whole list is compared, so there must be exactly one send and it must carry the settled
    // values in joint order.
    QTRY_COMPARE(calls(id, "SetAllJointPositions"),
                 QStringList{QStringLiteral("SetAllJointPositions(positions=[%1])").arg(sent.join(' '))});
}

// While the device does not answer, requests that place all joints at once are refused, whether
// they come from the control panel or from the hand model. A single joint and the all-joint
// velocity still go through.
void tst_UserMainWindow::allJointRequestsGated()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    QVERIFY(h.openPolling(kIndexKaldorM1, 30));
    const int id = h.handId();
    sim::addFault(*h.hand(), {sim::FaultKind::Empty, "GetAllJointPositions", -1, 0, 0, {}});
    QVERIFY(QTest::qWaitFor([&] { return !w.deviceResponding(); }, 2000));
    // Cleared once the gate has closed, so the counts below hold only what is sent from here on.
    sim::clearJournal();

    ControlPanelBackend* hub = w.controlPanelBackend();
    const std::vector<uint16_t> pose(10, 500);
    emit hub->sendAllPositionRequest(pose);
    emit hub->sendAllPositionRequestImmediate(pose);
    emit hub->sendAllMixPtRequestImmediate(pose, std::vector<int>(10, 300));
    emit hub->sendAllMixPvtRequestImmediate(pose, std::vector<int>(10, 300), std::vector<int>(10, 8000));
    emit w.handModelBackend()->requestSetAllPositions(pose);
    // These pass while the device does not answer.
    emit hub->sendPositionRequest(2, 700);
    emit hub->sendAllVelocityRequestImmediate(std::vector<int16_t>(10, 5));
    // These two were emitted after the refused requests. Once they show up, requests let through
    // by mistake have had their turn, and the 300 ms below add a margin.
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("SetJointPosition", id) == 1; }, 2000));
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("SetAllJointMotorVelocity", id) == 1; }, 2000));
    QTest::qWait(300);
    QCOMPARE(sim::journalCount("SetAllJointPositions", id), 0);
    QCOMPARE(sim::journalCount("MixControlByPT", id), 0);
    QCOMPARE(sim::journalCount("MixControlByPVT", id), 0);
    // The joint number and the position pass through unchanged.
    QCOMPARE(calls(id, "SetJointPosition"), QStringList({"SetJointPosition(joint=2,position=700)"}));
}

void tst_UserMainWindow::handModelPoseRoute()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    QVERIFY(h.openAndWait(kIndexKaldorM1));
    const int id = h.handId();
    // Ten different values, so joints in the wrong order would show up in the call.
    std::vector<uint16_t> pose;
    for (int i = 0; i < 10; ++i)
        pose.push_back(uint16_t(100 * (i + 1)));
    emit w.handModelBackend()->requestSetAllPositions(pose);
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("SetAllJointPositions", id) == 1; }, 2000));
    QCOMPARE(calls(id, "SetAllJointPositions"),
             QStringList({"SetAllJointPositions(positions=[100 200 300 400 500 600 700 800 900 1000])"}));
    // A pose from the hand model also moves the sliders of the control panel, which keeps the two
    // views in step.
    QCOMPARE(w.controlPanelBackend()->sliderValues().at(9).toInt(), 1000);
}

void tst_UserMainWindow::feedbackAndTracesReachTheCurves()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    ControlPanelBackend& hub = h.hub();
    QVERIFY(h.openAndWait(kIndexKaldorM1));
    // No polls in between: only the commands' own feedback reaches the curves.
    w.setPollTimerEnabled(false);
    JointCurveBackend* curves = w.jointCurveBackend();
    // Commands and feedback are separate traces in the curves, so each has its own spies.
    QSignalSpy commands(curves, &JointCurveBackend::positionCommandAppended);
    QSignalSpy torqueCommands(curves, &JointCurveBackend::torqueCommandAppended);
    QSignalSpy positions(curves, &JointCurveBackend::positionFeedbackAppended);
    QSignalSpy torques(curves, &JointCurveBackend::torqueFeedbackAppended);
    QSignalSpy velocities(curves, &JointCurveBackend::velocityFeedbackAppended);

    // The hub's command traces: every joint, or the one joint named.
    emit hub.positionCommand(1234, 0, std::vector<int>(10, 300));
    // Joint 0 addresses all joints, so the single trace becomes ten samples.
    QCOMPARE(commands.count(), 10);
    // The curves number joints from 1: the last sample is joint 10, with the time 1234 and the
    // value 300 as they were given.
    QCOMPARE(commands.last(), QVariantList({10, qlonglong(1234), 300}));
    // With a joint named, the list holds just that joint's value and one sample results.
    emit hub.torqueCommand(55, 3, std::vector<int>{7});
    QCOMPARE(torqueCommands.count(), 1);
    QCOMPARE(torqueCommands.first(), QVariantList({3, qlonglong(55), 7}));

    // An immediate position-velocity-torque command answers with all three
    // quantities for every joint, marked as a command's feedback.
    emit hub.sendAllMixPvtRequestImmediate(std::vector<uint16_t>(10, 500), std::vector<int>(10, 200),
                                           std::vector<int>(10, 3000));
    QTRY_COMPARE(velocities.count(), 10);
    QCOMPARE(positions.count(), 10);
    QCOMPARE(torques.count(), 10);
    QCOMPARE(positions.first().at(0).toInt(), 1);
    // The fourth argument marks the sample as the answer to a command. Polling is off here, so no
    // polled samples mix in.
    QCOMPARE(positions.first().at(3).toInt(), 1);

    // A single joint's position-torque command answers for that joint only.
    positions.clear();
    torques.clear();
    emit hub.sendSingleMixPtRequest(2, 600, 50);
    // Waits for the torque sample first; the position of the same answer must be there by then,
    // and for joint 2 alone.
    QTRY_COMPARE(torques.count(), 1);
    QCOMPARE(positions.count(), 1);
    QCOMPARE(positions.first().at(0).toInt(), 2);
    QCOMPARE(torques.first().at(0).toInt(), 2);
}

// Whether the vendor answer sets the control modes depends on the product. The twelve zeros are
// one position mode for each joint of a KaldorM2.
void tst_UserMainWindow::positionModeAndFineTune_data()
{
    QTest::addColumn<int>("productIndex");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("modes"); // empty: the modes are left alone
    QTest::newRow("KaldorM2") << kIndexKaldorM2 << "WCAN" << "[0 0 0 0 0 0 0 0 0 0 0 0]";
    QTest::newRow("KaldorM1") << kIndexKaldorM1 << "ZLGCAN" << "";
}

void tst_UserMainWindow::positionModeAndFineTune()
{
    QFETCH(int, productIndex);
    QFETCH(QString, kind);
    QFETCH(QString, modes);
    WindowHarness h;
    QVERIFY(h.openAndWait(productIndex, kind));
    const int id = h.handId();
    // Nothing is expected here, so there is no event to wait for. The test gives a stray command
    // 200 ms to appear and then ends.
    if (modes.isEmpty()) {
        QTest::qWait(200);
        QCOMPARE(calls(id, "SetAllJointControlMode").size(), 0);
        return;
    }
    // The vendor answer switches every joint of a KaldorM2 to position mode.
    QTRY_COMPARE(calls(id, "SetAllJointControlMode").size(), 1);
    // Searched for inside the call text, and that text is printed when the modes differ.
    QVERIFY2(calls(id, "SetAllJointControlMode").first().contains(modes),
             qPrintable(calls(id, "SetAllJointControlMode").first()));
    // The fine-tune switch goes straight to the worker.
    QVERIFY(!sim::state(*h.hand()).fineTune);
    // Emitted on the hub, as the switch on the page would do. The simulator's state proves that it
    // reached the hand.
    emit h.hub().setPositionModeFineTuningRequest(true);
    QTRY_VERIFY(sim::state(*h.hand()).fineTune);
}

void tst_UserMainWindow::comLogLinesReachTheHubLog()
{
    WindowHarness h;
    ControlPanelBackend& hub = h.hub();
    // Switched on before the link is opened, so the lines of the first vendor probe are already
    // logged.
    h.connection()->setComLogEnabled(true);
    QVERIFY(h.openPolling(kIndexKaldorM1, 30));
    // Lines of calls made on the UI thread (the vendor probe) and on the poll
    // worker's thread (the position reads) both land in the hub's log, as they are.
    const auto logged = [&hub](const QString& line) { return hub.logText().split('\n').contains(line); };
    // The log is split into lines and compared line by line, so a timestamp or other text added to
    // a line would fail the test.
    QTRY_VERIFY_WITH_TIMEOUT(logged("[kaldor] GetVendorInfo()"), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(logged("[kaldor] GetAllJointPositions()"), 3000);
}

void tst_UserMainWindow::comLogLinesAfterTheHubAreDropped()
{
    // The hand library may still call its sink from its own thread after the
    // window and its hub are gone: the lines go nowhere and nothing of the
    // window is touched.
    WindowHarness h;
    h.connection()->setComLogEnabled(true);
    QVERIFY(h.openPolling(kIndexKaldorM1, 30));
    // A QPointer turns null when its object is deleted, so it can show that the hub is really gone
    // before the sink is called.
    QPointer<ControlPanelBackend> hub = &h.hub();
    // A copy of the callback, as the hand library would hold it. The copy stays callable after the
    // window has been destroyed.
    const ComLogSink sink = h.connection()->comLogCallback();
    QVERIFY(sink);
    h.window.reset();
    QVERIFY(hub.isNull());
    std::thread library([&sink] {
        for (int i = 0; i < 100; ++i)
            sink("[kaldor] GetAllJointPositions()");
    });
    // Joined before the events are processed, so whatever the other thread may have queued is
    // delivered below, where a stale receiver would show.
    library.join();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// The hand type index is 1 for a left and 0 for a right hand. The control panel and the hand model
// hold it with opposite meanings, so both are checked for each value.
void tst_UserMainWindow::handSideFollowsTheConnection()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    h.connection()->setHandTypeIndex(1);
    QVERIFY(w.controlPanelBackend()->leftHand());
    QVERIFY(!w.handModelBackend()->rightHand());
    h.connection()->setHandTypeIndex(0);
    QVERIFY(!w.controlPanelBackend()->leftHand());
    QVERIFY(w.handModelBackend()->rightHand());

    QSignalSpy errors(&w, &UserMainWindow::errorOccurred);
    emit h.connection()->errorOccurred("ZLGCAN", "bus off");
    QCOMPARE(errors.count(), 1);
    // The window passes the connection's errors on with the title and text unchanged.
    QCOMPARE(errors.at(0), QVariantList({QStringLiteral("ZLGCAN"), QStringLiteral("bus off")}));
}

void tst_UserMainWindow::pollPropertySetters()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    QSignalSpy interval(&w, &UserMainWindow::mainPollIntervalMsChanged);
    // The interval is held to 1..2000 ms, because a timer with 0 would fire without a pause.
    w.setMainPollIntervalMs(0);
    QCOMPARE(w.mainPollIntervalMs(), 1);
    w.setMainPollIntervalMs(5000);
    QCOMPARE(w.mainPollIntervalMs(), 2000);
    w.setMainPollIntervalMs(2000);
    // Two changes from three calls: 0 became 1, 5000 became 2000, and asking for the 2000 already
    // held stays silent.
    QCOMPARE(interval.count(), 2);

    w.setCurrentPageIndex(7);
    // Page numbers are held to 0..4, and the preview tab below to 0..1.
    QCOMPARE(w.currentPageIndex(), 4);
    w.setCurrentPageIndex(-1);
    QCOMPARE(w.currentPageIndex(), 0);
    w.setPreviewPressureTabIndex(3);
    QCOMPARE(w.previewPressureTabIndex(), 1);

    w.setPollCurrentEnabled(false);
    // The setters write atomics that the poll thread reads, so a change takes effect without
    // restarting the poll.
    QVERIFY(!w.pollWorker()->pollCurrentEnabled.load());
    w.setPollTemperatureEnabled(false);
    QVERIFY(!w.pollWorker()->pollTemperatureEnabled.load());
    w.setPollErrorEnabled(false);
    QVERIFY(!w.pollWorker()->pollErrorEnabled.load());
    w.setPollPositionEnabled(false);
    QVERIFY(!w.pollWorker()->pollPositionEnabled.load());
    // Switching the position poll off also tells the curves to take no more polled positions.
    QVERIFY(!w.jointCurveBackend()->acceptPollPosition());
}

// A debounce of 0 means that sliders send at once. Polling then stops and the curves ignore polled
// positions; any longer debounce brings both back.
void tst_UserMainWindow::debounceSwitchesRealtimeMode()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    QVERIFY(h.openAndWait(kIndexKaldorM1));
    QVERIFY(w.pollTimerActive());

    QTest::ignoreMessage(QtDebugMsg, "[UserMainWindow] pollTimer disabled, slider control in real-time mode");
    // -5 is held to 0 and so switches to real-time mode, just as 0 itself would.
    w.setDebounceIntervalMs(-5);
    QCOMPARE(w.debounceIntervalMs(), 0);
    QVERIFY(!w.pollTimerEnabled());
    QVERIFY(!w.pollTimerActive());
    QVERIFY(w.controlPanelBackend()->realtimeSliderEnabled());
    QVERIFY(!w.jointCurveBackend()->acceptPollPosition());

    w.setDebounceIntervalMs(600);
    // The upper end is 500 ms. Leaving 0 is enough to turn the poll switch and the timer on again,
    // with no second call.
    QCOMPARE(w.debounceIntervalMs(), 500);
    QVERIFY(w.pollTimerEnabled());
    QVERIFY(w.pollTimerActive());
    QVERIFY(!w.controlPanelBackend()->realtimeSliderEnabled());
    QVERIFY(w.jointCurveBackend()->acceptPollPosition());

    // The poll switch alone stops the timer; the real-time slider mode needs
    // a debounce of 0 as well.
    w.setPollTimerEnabled(false);
    QVERIFY(!w.pollTimerActive());
    QVERIFY(!w.controlPanelBackend()->realtimeSliderEnabled());
}

// On the first page the preview tab chooses which tactile data the worker reads, and the tactile
// switch overrides that choice.
void tst_UserMainWindow::tactileModeOnPageZero()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    // A KaldorM1 on a CAN link has both kinds of tactile data, so both tabs have something to ask
    // for.
    QVERIFY(h.openAndWait(kIndexKaldorM1, "ZLGCAN"));
    QVERIFY(w.pressureDownsampledTactileSupported());
    QVERIFY(w.pressureRawTactileSupported());
    w.setPreviewPressureTabIndex(1);
    QCOMPARE(tactileMode(w), 1); // downsampled
    w.setPreviewPressureTabIndex(0);
    QCOMPARE(tactileMode(w), 2); // raw
    w.setTactilePollEnabled(false);
    QCOMPARE(tactileMode(w), 0);
    w.setPreviewPressureTabIndex(1);
    // Changing the tab while the switch is off must not start the reads. The choice is kept, and
    // takes effect when the switch comes back on.
    QCOMPARE(tactileMode(w), 0);
    w.setTactilePollEnabled(true);
    QCOMPARE(tactileMode(w), 1);
    // 7 is held to page 4, which shows no tactile data, so the reads stop.
    w.setCurrentPageIndex(7);
    QCOMPARE(tactileMode(w), 0);
    // The pressure page is never supported here: its tabs ask for nothing.
    w.setCurrentPageIndex(1);
    w.onPressureTabSwitched(1);
    QCOMPARE(tactileMode(w), 0);
}

void tst_UserMainWindow::tactileFanOut_data()
{
    QTest::addColumn<int>("productIndex");
    QTest::addColumn<int>("previewTab");
    QTest::addColumn<bool>("downsampled");
    QTest::addColumn<QList<int>>("regionSizes"); // thumb .. back as the view holds them
    // 0 leaves the total unchecked. For the KaldorM3 it is 16 + 4 * 18 + 78 = 166.
    QTest::addColumn<int>("km3Total");
    // -1 asks for the total to equal the two face lists added together, because the row does not
    // fix their sizes. A -1 among the region sizes leaves that size open in the same way.
    QTest::addColumn<int>("gr3Total");

    // A KaldorM3 reads raw data of six regions; the back is not counted.
    QTest::newRow("KaldorM3 raw") << kIndexKaldorM3 << 0 << false << QList<int>{16, 18, 18, 18, 18, 78, 0} << 166
                                  << 0;
    // The two faces of the gripper become thumb and index; the rest stays empty.
    QTest::newRow("GrapnelG3 faces") << kIndexGrapnelG3 << 0 << false << QList<int>{-1, -1, 0, 0, 0, 0, 0} << 0
                                     << -1;
    // Preview tab 1 of a KaldorM1: downsampled frames, 16 points per finger, 25 for palm and back.
    QTest::newRow("KaldorM1 downsampled") << kIndexKaldorM1 << 1 << true << QList<int>{16, 16, 16, 16, 16, 25, 25}
                                          << 0 << 0;
}

void tst_UserMainWindow::tactileFanOut()
{
    QFETCH(int, productIndex);
    QFETCH(int, previewTab);
    QFETCH(bool, downsampled);
    QFETCH(QList<int>, regionSizes);
    QFETCH(int, km3Total);
    QFETCH(int, gr3Total);

    // Declared before the window: its shutdown can still deliver a last poll.
    QMap<int, int> sums;
    WindowHarness h;
    UserMainWindow& w = *h.window;
    QVERIFY(h.openPolling(productIndex, 30));
    // The tab has to be chosen before the wait below, since it decides which of the two views gets
    // filled.
    w.setPreviewPressureTabIndex(previewTab);
    PressureDisplayBackend* view = downsampled ? w.pressureDownsampledBackend() : w.pressureRawBackend();
    PressureDisplayBackend* other = downsampled ? w.pressureRawBackend() : w.pressureDownsampledBackend();

    // The window is the context object, so the connection ends with it. The map outlives both.
    connect(w.jointCurveBackend(), &JointCurveBackend::tactileSumAppended, h.window.get(),
            [&sums](int region, qlonglong, int sum) { sums[region] = sum; });
    QVERIFY(QTest::qWaitFor([&] { return !view->thumbData().isEmpty(); }, 3000));
    // A frame goes to the view of its own kind and must not show up in the other one as well.
    QVERIFY(other->thumbData().isEmpty());

    // In the same order as regionSizes: thumb, index, middle, ring and pinky, then palm and back.
    const QList<QVariantList> lists{view->thumbData(), view->indexFingerData(), view->middleFingerData(),
                                    view->ringFingerData(), view->pinkyFingerData(), view->palmData(),
                                    view->backData()};
    for (int i = 0; i < 7; ++i) {
        if (regionSizes[i] >= 0)
            QCOMPARE(lists[i].size(), regionSizes[i]);
    }
    if (km3Total)
        QCOMPARE(view->km3TotalPoints(), km3Total);
    if (gr3Total < 0) {
        QVERIFY(!lists[1].isEmpty());
        QCOMPARE(view->gr3TotalPoints(), int(lists[0].size() + lists[1].size()));
    }
    // The joint curves get one sum per region of the map that was read.
    QVERIFY(QTest::qWaitFor([&] { return !sums.isEmpty(); }, 3000));
    // QMap keeps its keys sorted, so this says that region numbers start at 0.
    QCOMPARE(sums.firstKey(), 0);
}

// What tactile data there is depends on the product and the link together: a KaldorM1 loses its
// raw data on RS485 but keeps it on CAN. A KaldorM2 has neither list and uses the 3D view inside
// the control page instead.
void tst_UserMainWindow::tactileFlagsOnProductChange_data()
{
    QTest::addColumn<int>("productIndex");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("rawSupported");
    QTest::addColumn<bool>("downsampledSupported");
    QTest::addColumn<bool>("threeDSupported");
    QTest::addColumn<bool>("threeDActive");

    QTest::newRow("KaldorM1 RS485") << kIndexKaldorM1 << "RS485" << false << true << false << false;
    QTest::newRow("KaldorM2 USB-less CAN") << kIndexKaldorM2 << "ZLGCAN" << false << false << true << true;
    QTest::newRow("KaldorM3 CAN") << kIndexKaldorM3 << "ZLGCAN" << true << false << false << false;
    QTest::newRow("GrapnelG3 CAN") << kIndexGrapnelG3 << "WCAN" << true << false << false << false;
    QTest::newRow("KaldorM4 CAN") << kIndexKaldorM4 << "ZLGCAN" << false << false << false << false;
}

void tst_UserMainWindow::tactileFlagsOnProductChange()
{
    QFETCH(int, productIndex);
    QFETCH(QString, kind);
    QFETCH(bool, rawSupported);
    QFETCH(bool, downsampledSupported);
    QFETCH(bool, threeDSupported);
    QFETCH(bool, threeDActive);

    WindowHarness h;
    UserMainWindow& w = *h.window;
    // A KaldorM1 on a CAN link first, with the preview on its downsampled tab.
    QVERIFY(h.open(kIndexKaldorM1, "ZLGCAN"));
    QVERIFY(w.pressureDownsampledTactileSupported());
    // Tab 1 is the state to be inherited: the next product either supports it or has to send the
    // preview back to tab 0.
    w.setPreviewPressureTabIndex(1);
    emit h.connection()->sliderConnectionChangedByUser(false);
    QVERIFY(h.open(productIndex, kind));
    // Checked straight after open(), so the flags come from the product and the link and do not
    // wait for the vendor answer.
    QCOMPARE(w.pressureRawTactileSupported(), rawSupported);
    QCOMPARE(w.pressureDownsampledTactileSupported(), downsampledSupported);
    QCOMPARE(w.pressure3DInControlSupported(), threeDSupported);
    QCOMPARE(w.pressure3DBackend()->active(), threeDActive);
    QVERIFY(!w.pressurePageSupported());
    // Only a product with downsampled tactile data keeps the preview on that tab.
    QCOMPARE(w.previewPressureTabIndex(), downsampledSupported ? 1 : 0);
}

void tst_UserMainWindow::productChangeWhileConnected()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    QVERIFY(h.openAndWait(kIndexKaldorM1));
    // The switch is turned off first, so that a timer found running later must have been started
    // by the product change.
    w.setPollTimerEnabled(false);
    QVERIFY(!w.pollTimerActive());
    QSignalSpy gr1(&w, &UserMainWindow::isGr1ProductChanged);
    h.connection()->setProductIndex(kIndexKaldorM2);
    // The product change restarts the poll timer even with the poll switch off.
    QVERIFY(w.pollTimerActive());
    // The signal comes once although neither product is the gripper, so a receiver has to read the
    // property and not assume that it flipped.
    QCOMPARE(gr1.count(), 1);
    // The joint table and the control panel must agree on the new joint count, going from 10 to
    // 12.
    QCOMPARE(w.jointMatrixBackend()->jointCount(), 12);
    QCOMPARE(w.controlPanelBackend()->jointCount(), 12);
    QCOMPARE(w.handModelBackend()->positionMax(), 2000);
    QVERIFY(w.otaBackend()->exitUpgradeButtonVisible());
    QVERIFY(!w.enableDisableSupported());
    QVERIFY(!w.pressurePageSupported());
    // The link is kept: the worker still works with the same hand after the change.
    QCOMPARE(w.pollWorker()->hand(), h.hand());
}

void tst_UserMainWindow::motorEnable()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    QSignalSpy highlighted(&w, &UserMainWindow::enableHighlightedChanged);
    w.enableClicked(); // no hand: nothing
    QCOMPARE(highlighted.count(), 0);

    QVERIFY(h.openAndWait(kIndexKaldorM1));
    // Drops anything signalled while the link was opened, so the count below belongs to the two
    // clicks.
    highlighted.clear();
    w.enableClicked();
    w.enableClicked();
    // The second click sends and signals again although the highlight is already on.
    QCOMPARE(highlighted.count(), 2);
    QVERIFY(w.enableHighlighted());
    QCOMPARE(calls(h.handId(), "SetMotorEnable"),
             QStringList({"SetMotorEnable(enable=true)", "SetMotorEnable(enable=true)"}));
    QVERIFY(sim::state(*h.hand()).motorsEnabled);

    // A failing call leaves the highlight as it was.
    sim::addFault(*h.hand(), {sim::FaultKind::Throw, "SetMotorEnable", 1, 0, 0, "refused"});
    w.disableClicked();
    QVERIFY(w.enableHighlighted());
    // The fault was used up by the first click, so this one succeeds and moves the highlight.
    w.disableClicked();
    QVERIFY(!w.enableHighlighted());
    QVERIFY(!sim::state(*h.hand()).motorsEnabled);
}

void tst_UserMainWindow::trimmedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("abc") << "abc";
    // The length is given because a plain C string would end at the NUL, and the test would never
    // see the bytes behind it.
    QTest::newRow("NUL cut") << QByteArray("ab\0cd", 5) << "ab";
    // Blanks go from both ends, the tab included, while the one between the words stays.
    QTest::newRow("blanks") << QByteArray("  x y \t") << "x y";
    QTest::newRow("UTF-8") << QByteArray("灵巧手 ") << QStringLiteral("灵巧手");
    QTest::newRow("only NUL") << QByteArray("\0\0", 2) << "";
}

void tst_UserMainWindow::trimmedText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    // The bytes travel as a std::string, which keeps embedded NULs; cutting there is the work of
    // toTrimmedQString().
    QCOMPARE(toTrimmedQString(bytes.toStdString()), expected);
}

void tst_UserMainWindow::englishTexts()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/app_en_US.qm")));
    // The context has to match where the text is used: the class name with its namespaces for C++
    // code, the component name for a page. A wrong context finds nothing.
    QCOMPARE(english.translate("corvane::hmi::UserMainWindow", "连接失败"), QStringLiteral("Connection Failed"));
    QCOMPARE(english.translate("corvane::hmi::UserMainWindow", "传输进度: %1/%2"),
             QStringLiteral("Transfer progress: %1/%2"));
    QCOMPARE(english.translate("UserMainPage", "固件升级"), QStringLiteral("Firmware Upgrade"));
    QCOMPARE(english.translate("DeviceInfoPanel", "未连接"), QStringLiteral("Disconnected"));
    QCOMPARE(english.translate("HandMotorPanel", "失能"), QStringLiteral("Disable"));
    // The gripper's texts have no English entries and stay as written.
    QVERIFY(english.translate("corvane::hmi::Gr1Backend", "位置").isEmpty());
    // translate() on the translator itself gives an empty string when it has no entry. Qt's tr()
    // then falls back to the source text, so those labels stay in Chinese.
    QVERIFY(english.translate("Gr1Page", "电机标定").isEmpty());
}

QTEST_MAIN(tst_UserMainWindow)
#include "tst_usermainwindow.moc"
