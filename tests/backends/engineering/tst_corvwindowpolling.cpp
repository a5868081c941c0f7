// The engineering main window's link on the simulated hand: link timing and
// the vendor probe, polling per page, page switching, product changes, the
// tactile reads of the pressure window and a refused connect.
#include "CorvWindowFixture.h"

#include "backends/engineering/AxisActualBackend.h"
#include "backends/engineering/AxisSimpleBackend.h"
#include "backends/engineering/MainPageBackend.h"
#include "backends/tests/CalibrationBackend.h"

#include <QQuickItem>

using namespace corvane::hmi;
using namespace corvtest;
namespace sdk = corvane::kaldor;

// Connects the simulated hand through the slider signal and checks the effect in the state of the
// window and its backends and in the journal of calls that reached the hand. A connect opens the
// link at once, then vendor probes run; an answered one turns connected() true and starts polling,
// by the poll manager on the main page or by the calibration backend on its own page. Scripts and
// library faults have to be set before the connect they are to affect, while a fault on a hand
// needs that hand to exist. init opens a new window for each test and data row.
class TstCorvWindowPolling : public QObject, CorvWindowFixture {
    Q_OBJECT

private slots:
    void init() { openCorvWindow(); }
    void cleanup() { closeCorvWindow(); }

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
    void connectFailureIsShown();
};

// Each receive list holds the expected calls in order: the one made while probing, then the one
// made once connected. For USB that is 30 ms and then 50 ms; ZLGCAN writes 150 ms twice. The empty
// send list of USB means that no send timeout may be set at all.
void TstCorvWindowPolling::linkTimingPerLink_data()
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

void TstCorvWindowPolling::linkTimingPerLink()
{
    QFETCH(int, product);
    QFETCH(QString, kind);
    QFETCH(QStringList, receive);
    QFETCH(QStringList, send);

    // Supplies a port name, so that the test does not depend on the ports of the machine it runs
    // on.
    connection_->setSerialPortEnumerator([] { return QStringList{QStringLiteral("ttyUSB0")}; });
    selectProduct(*connection_, sdk::ProductType(product));
    selectKind(*connection_, kind);
    sim::clearJournal();
    emit connection_->sliderConnectionChangedByUser(true);
    // The hand exists as soon as the emit returns, while connected() waits for an answered probe.
    // That gap lets the next check see the probing values alone.
    QVERIFY(connection_->hand());
    // While probing only the first row is written.
    QCOMPARE(callTexts("SetReceiveTimeout"), receive.mid(0, 1));
    QTRY_VERIFY(connection_->connected());
    QCOMPARE(callTexts("SetRequestInterval"), QStringList({"SetRequestInterval(ms=4)", "SetRequestInterval(ms=4)"}));
    QCOMPARE(callTexts("SetReceiveTimeout"), receive);
    QCOMPARE(callTexts("SetSendTimeout"), send);
}

void TstCorvWindowPolling::probeAnswersThirdTime()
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
    // The count is back at zero after a success, so a later connect does not start with tries
    // already used up.
    QCOMPARE(window_->vendorRetryCount(), 0u);
    QVERIFY(window_->pollManager()->isPollTimerActive());
    QCOMPARE(warnings.count(), 0);
}

void TstCorvWindowPolling::handThatNeverAnswersIsDisconnectedWithoutDialog()
{
    sim::HandScript script;
    // Far above the ten probes the window makes, so the hand stays silent to the end.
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
    // Gives a further probe time to show up; the count must stay at ten.
    QTest::qWait(150);
    QCOMPARE(callCount("GetVendorInfo"), 10);

    // The link was left open; the next connection closes it before it opens
    // the adapter again, and probes with a fresh count.
    sim::setNextHandScript(sim::HandScript{});
    sim::clearJournal();
    emit connection_->sliderConnectionChangedByUser(true);
    // Keeps the two operations of interest in journal order. It runs right after the emit, so both
    // the close and the new open must happen inside it.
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

void TstCorvWindowPolling::probeAfterTheLinkClosedChangesNothing()
{
    // Connect and disconnect follow each other without a wait, before a probe is made. The 400 ms
    // wait below is twice the shorter interval set here, enough for a probe that was still pending
    // to reach the journal.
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

void TstCorvWindowPolling::connectedHandFillsThePages()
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
    // The seeded command is capped at 4095: a feedback of 4200 would give 4095, one of 300 stays
    // 300.
    QCOMPARE(tiles[0]->commandPosition(), qMin(tiles[0]->positionState(), 4095));
    tiles[0]->setPositionFromUi(1500);
    // The hand needs time to move, so a position above 100 is taken as under way. The command must
    // still read 1500: later feedback may not overwrite it as the first one did.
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

void TstCorvWindowPolling::failedPollsEndTheConnection()
{
    connectHand();
    // Makes the position read throw; the link itself stays open, so it is the failed polls that
    // clear connected().
    sim::addFault(*connection_->hand(), fault(sim::FaultKind::Throw, "GetAllAxisPos", -1));
    QTRY_VERIFY_WITH_TIMEOUT(!connection_->connected(), 5000);
    QVERIFY(!AppContext::instance()->connected());
    QVERIFY(!window_->pollManager()->isPollTimerActive());
    const int polls = callCount("GetAllAxisPos");
    // Lets the worker finish what is already queued, so that a late poll would show in the count.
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

void TstCorvWindowPolling::samePageKeepsConnectionOtherPageDisconnects()
{
    connectHand();
    QSignalSpy pageChanges(window_.get(), &CorvMainWindow::currentPageIndexChanged);
    // Index 0 is already current, so neither the setter nor the navigation signal may report a
    // change or touch the link.
    window_->setCurrentPageIndex(0);
    emit window_->pageNavigated(0);
    QCOMPARE(pageChanges.count(), 0);
    QVERIFY(connection_->connected());
    QVERIFY(window_->pollManager()->isPollTimerActive());

    // Both the setter and pageNavigated announce the new page, yet the link may be closed just
    // once.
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

void TstCorvWindowPolling::calibrationPagePollsItsTiles()
{
    // The page is chosen before connecting, because a switch to another page ends the connection.
    window_->setCurrentPageIndex(1);
    emit window_->pageNavigated(1);
    connectHand();
    CalibrationBackend* calibration = window_->calibrationBackend();
    QVERIFY(calibration->pollingActive());
    // The two polls do not run together: on this page the calibration backend reads the hand and
    // the poll timer stays off.
    QVERIFY(!window_->pollManager()->isPollTimerActive());
    const QList<AxisActualBackend*> tiles = window_->calibrationAxisBackends();
    QVERIFY(tiles[0]->connected());
    // The first read seeds the command position.
    QTRY_VERIFY_WITH_TIMEOUT(calibration->updateCount() >= 1, 3000);
    QCOMPARE(tiles[0]->commandPosition(), tiles[0]->positionState());

    // A tile's move reaches the hand at once through the calibration interface.
    tiles[1]->setPositionFromUi(1500);
    // Joints are numbered from 1 in this call, so tiles[1] is joint 2. There is no wait here: the
    // call must already be in the journal when the setter returns.
    QCOMPARE(callTexts("SetActualPosition").last(), QStringLiteral("SetActualPosition(joint=2,position=1500)"));
    QTRY_VERIFY_WITH_TIMEOUT(tiles[1]->positionState() > 100, 5000);

    // Power from the calibration page highlights both pages.
    window_->calibrationBackend()->requestPower(true);
    QVERIFY(calibration->enableHighlighted());
    QVERIFY(window_->mainPageBackend()->enableHighlighted());
    QCOMPARE(callTexts("SetMotorEnable").last(), QStringLiteral("SetMotorEnable(enable=true)"));

    emit connection_->sliderConnectionChangedByUser(false);
    QVERIFY(!tiles[0]->connected());
    // A disconnect takes the command back to the tile's lower limit, not to the last position
    // read.
    QCOMPARE(tiles[0]->commandPosition(), tiles[0]->minPosition());
}

void TstCorvWindowPolling::productChangeReinitialisesPages()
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
    // Still 12 although jointPositions grows to 20 for this product: the debug page's axis count
    // does not follow the size of that list.
    QCOMPARE(window_->debugBackend()->axisCount(), 12);
    QCOMPARE(window_->pollManager()->jointPositions.size(), std::size_t(20));

    // Connected: polling is armed again for the new product.
    selectProduct(*connection_, sdk::ProductType::KaldorM1);
    connectHand();
    // Opened before the product signal, so that the set-up it triggers has to leave the tactile
    // reads on. The signal carries the type already selected, and polling must be running
    // afterwards all the same.
    window_->mainPageBackend()->setPressureWindowVisible(true);
    emit connection_->productTypeChanged(sdk::ProductType::KaldorM1);
    QVERIFY(window_->pollManager()->isPollTimerActive());
    QVERIFY(window_->pollManager()->pollWorker()->tactileEnabled.load());
}

// tactile is what the worker's flag should be once the pressure window is open; KaldorM3 and
// GrapnelG3 keep it off.
void TstCorvWindowPolling::pressureWindowSwitchesTactileReads_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<bool>("tactile");
    QTest::newRow("KaldorM1") << int(sdk::ProductType::KaldorM1) << true;
    QTest::newRow("KaldorM3") << int(sdk::ProductType::KaldorM3) << false;
    QTest::newRow("GrapnelG3") << int(sdk::ProductType::GrapnelG3) << false;
}

void TstCorvWindowPolling::pressureWindowSwitchesTactileReads()
{
    QFETCH(int, product);
    QFETCH(bool, tactile);
    selectProduct(*connection_, sdk::ProductType(product));
    connectHand();
    window_->mainPageBackend()->setPressureWindowVisible(true);
    // The pressure poll counts as active for every product in the table; just the tactile reads
    // depend on the product.
    QVERIFY(window_->pressurePollActive());
    QCOMPARE(window_->pollManager()->pollWorker()->tactileEnabled.load(), tactile);
    window_->mainPageBackend()->setPressureWindowVisible(false);
    QVERIFY(!window_->pollManager()->pollWorker()->tactileEnabled.load());
}

void TstCorvWindowPolling::connectFailureIsShown()
{
    // No hand exists yet to carry the fault, so it is set on the library's create call, which then
    // gives back nothing.
    sim::Fault refuse = fault(sim::FaultKind::Empty, "KaldorM1::createHandByZlgcan", 1);
    sim::addLibraryFault(refuse);
    QSignalSpy warnings(window_.get(), &CorvMainWindow::showWarning);
    emit connection_->sliderConnectionChangedByUser(true);
    // Unlike a hand that does not answer its probes, a link that cannot be opened is reported to
    // the user, and already within the emit.
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.first().at(0).toString(), QStringLiteral("连接失败"));
    QVERIFY(!warnings.first().at(1).toString().isEmpty());
}

QTEST_MAIN(TstCorvWindowPolling)
#include "tst_corvwindowpolling.moc"
