// A test or a firmware update started, in the engineering window or the
// user window, while the poll is inside a slow library call on the simulated
// hand: the UI thread goes on at once, and the start reaches its hand once
// the poll has left its call.
#include "CorvWindowFixture.h"
#include "support/WindowHarness.h"

#include "backends/tests/DebugBackend.h"

#include <QFile>
#include <QTemporaryDir>

using namespace corvane::hmi;
using namespace corvtest;
namespace sdk = corvane::kaldor;

class TstCorvWindowSlowStarts : public QObject, CorvWindowFixture {
    Q_OBJECT

private slots:
    void init() { openCorvWindow(); }
    void cleanup() { closeCorvWindow(); }

    void startInsideASlowPoll_data();
    void startInsideASlowPoll();
};

void TstCorvWindowSlowStarts::startInsideASlowPoll_data()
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
void TstCorvWindowSlowStarts::startInsideASlowPoll()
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
    kbtest::UiThreadPulse pulse;
    pulse.measureBaseline();
    sdk::Kaldor* slowHand = user ? harness->hand() : connection_->hand();
    const int before = sim::journalCount(slowRead, id);
    sim::addFault(*slowHand, fault(sim::FaultKind::Latency, slowRead, 1, kCallMs));
    // A read counted may have begun just before the fault was added, and be a
    // quick one: the slow read is under way once the fault has fired.
    QTRY_VERIFY(sim::journalCount(slowRead, id) > before && sim::faultsLeft(*slowHand) == 0);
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
    KB_VERIFY_UI_GAP(pulse, kCallMs / 4);

    // The start reaches its hand once the poll's call has returned.
    QTRY_COMPARE_WITH_TIMEOUT(sim::journalCount(firstCall, target), 1, kCallMs * 3);
    QVERIFY2(kbtest::lastCallTime(firstCall, target) >= callStart + kCallMs,
             qPrintable(QString::number(kbtest::lastCallTime(firstCall, target) - callStart)));
    KB_VERIFY_UI_GAP(pulse, kCallMs / 4);
    if (start == QLatin1String("resistance"))
        window_->resistanceBackend()->cancelTest();
    if (user) {
        QTRY_VERIFY_WITH_TIMEOUT(!harness->window->otaInProgress(), 10000);
        userWindow.reset();
        UserMainWindow::setTimingsForTesting(UserMainWindow::Timings{});
    }
}

QTEST_MAIN(TstCorvWindowSlowStarts)
#include "tst_corvwindowslowstarts.moc"
