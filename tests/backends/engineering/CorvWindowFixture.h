#pragma once

// The engineering window of the window tests: over its real page (or
// another), with quick vendor probes and reconnects; connecting the simulated
// hand, and switching the link off inside a slow library call.
#include "CorvTestSupport.h"
#include "support/UiThreadPulse.h"

#include "backends/engineering/MainPageBackend.h"
#include "backends/tests/CalibrationBackend.h"
#include "backends/tests/ResistanceTestBackend.h"

#include <memory>

namespace corvtest {

struct CorvWindowFixture {
    void makeWindow(const QUrl& page = QUrl())
    {
        connection_ = openWindow(window_, page);
        window_->setReconnectDelay(50);
    }
    // For the test's init() and cleanup().
    void openCorvWindow()
    {
        sim::reset();
        makeWindow();
        QVERIFY(connection_);
    }
    void closeCorvWindow()
    {
        window_.reset();
        connection_ = nullptr;
    }

    void connectHand()
    {
        emit connection_->sliderConnectionChangedByUser(true);
        QVERIFY(connection_->hand());
        QTRY_VERIFY(connection_->connected());
    }

    // The user switches the link off while a library call of `callMs` is in
    // progress: the window lets the hand go at once, without waiting for the
    // call on the UI thread. `pulse`, its baseline measured before the call
    // began, keeps measuring for the caller's later checks.
    void disconnectInsideACall(kbtest::UiThreadPulse& pulse, int callMs)
    {
        pulse.start();
        emit connection_->sliderConnectionChangedByUser(false);
        KB_VERIFY_UI_GAP(pulse, callMs / 3);
        QCOMPARE(connection_->statusText(), QStringLiteral("未连接"));
        QVERIFY(!connection_->hand());
    }

    // Makes the connected hand's next position read take `callMs` and waits
    // until it has begun; its start on the simulator's clock, -1 when it
    // never began.
    qint64 startSlowPoll(int callMs)
    {
        const int id = sim::handId(*connection_->hand());
        const int before = callCount("GetAllAxisPos");
        sim::addFault(*connection_->hand(), fault(sim::FaultKind::Latency, "GetAllAxisPos", 1, callMs));
        // A read counted may have begun just before the fault was added, and
        // be a quick one: the slow read is under way once the fault has fired.
        if (!QTest::qWaitFor([&] { return callCount("GetAllAxisPos") > before && sim::faultsLeft(*connection_->hand()) == 0; },
                             5000))
            return -1;
        return kbtest::lastCallTime("GetAllAxisPos", id);
    }

    // Starts, on the connected hand, the resistance test of the main page or
    // the opposition test of the calibration page, whose call `op` then takes
    // callMs; returns once the test is inside that call, with the hand's id.
    int startTestInsideASlowCall(bool resistance, const std::string& op, int callMs)
    {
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
        [&] { QTRY_VERIFY(callCount(op.c_str()) > before && sim::faultsLeft(*connection_->hand()) == 0); }();
        return id;
    }

    // The link of hand `id`, let go while a call of `callMs` that began at
    // `callStart` was under way, closes once that call has returned, not
    // before.
    void linkClosesAfterTheCall(int id, qint64 callStart, int callMs)
    {
        QCOMPARE(callCount("Close"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(callCount("Close"), 1, callMs * 3);
        QVERIFY2(kbtest::lastCallTime("Close", id) >= callStart + callMs,
                 qPrintable(QString::number(kbtest::lastCallTime("Close", id) - callStart)));
    }

    std::unique_ptr<CorvMainWindow> window_;
    ConnectionBackend* connection_ = nullptr;
};

} // namespace corvtest
