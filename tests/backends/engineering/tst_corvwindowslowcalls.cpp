// The engineering main window ended or switched off while a library call
// of a poll or a page's test is under way on the simulated hand: the window
// goes on at once, without its UI thread waiting, and the link closes once
// the call has returned; an action saved just before the window goes is
// written. A start inside a slow poll is tst_corvwindowslowstarts.
#include "CorvWindowFixture.h"

#include "backends/control/ActionConfigService.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QSemaphore>
#include <QThreadPool>

using namespace corvane::hmi;
using namespace corvtest;
namespace sdk = corvane::kaldor;

class TstCorvWindowSlowCalls : public QObject, CorvWindowFixture {
    Q_OBJECT

private slots:
    void init() { openCorvWindow(); }
    void cleanup() { closeCorvWindow(); }

    void disconnectDuringASlowPoll();
    void disconnectDuringASlowTestCall_data();
    void disconnectDuringASlowTestCall();
    void closeDuringASlowTestCall_data();
    void closeDuringASlowTestCall();
    void destroyedDuringASlowPoll();
    void actionSavedJustBeforeExitIsWritten();
};

void TstCorvWindowSlowCalls::disconnectDuringASlowPoll()
{
    // "断开" while a position read takes three seconds: the window goes on at
    // once and shows the link down; the hand goes only after its call has
    // returned.
    constexpr int kCallMs = 3000;
    connectHand();
    const int id = sim::handId(*connection_->hand());
    kbtest::UiThreadPulse pulse;
    pulse.measureBaseline();
    const qint64 callStart = startSlowPoll(kCallMs);
    QVERIFY(callStart >= 0);

    disconnectInsideACall(pulse, kCallMs);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!connection_->connected());
    QVERIFY(!window_->pollManager()->isPollTimerActive());
    linkClosesAfterTheCall(id, callStart, kCallMs);
    KB_VERIFY_UI_GAP(pulse, kCallMs / 3);
    // Nothing reached the hand after its call.
    QCOMPARE(callCount("GetAllAxisCurrent"), callCount("GetAllAxisPos") - 1);
}

void TstCorvWindowSlowCalls::disconnectDuringASlowTestCall_data()
{
    QTest::addColumn<bool>("resistance");
    QTest::addColumn<QString>("call");
    QTest::newRow("resistance test") << true << QStringLiteral("SetCvpReportInterval");
    QTest::newRow("opposition test") << false << QStringLiteral("SetAllAxisPos");
}

void TstCorvWindowSlowCalls::disconnectDuringASlowTestCall()
{
    // "断开" while a test of a page is inside a hand call that takes three
    // seconds: the window goes on at once and shows the link down; the test
    // ends, and its hand goes only after the call has returned.
    QFETCH(bool, resistance);
    QFETCH(QString, call);
    constexpr int kCallMs = 3000;
    connectHand();
    kbtest::UiThreadPulse pulse;
    pulse.measureBaseline();
    const int id = startTestInsideASlowCall(resistance, call.toStdString(), kCallMs);
    if (QTest::currentTestFailed())
        return;
    const qint64 callStart = kbtest::lastCallTime(call.toStdString(), id);
    ResistanceTestBackend* test = window_->resistanceBackend();
    CalibrationBackend* calibration = window_->calibrationBackend();

    disconnectInsideACall(pulse, kCallMs);
    if (QTest::currentTestFailed())
        return;
    linkClosesAfterTheCall(id, callStart, kCallMs);
    KB_VERIFY_UI_GAP(pulse, kCallMs / 3);
    QVERIFY(resistance ? !test->taskActive() : !calibration->oppositionTestRunning());
}

void TstCorvWindowSlowCalls::closeDuringASlowTestCall_data()
{
    disconnectDuringASlowTestCall_data();
}

// The window is closed while a test of a page is inside a hand call that
// takes three seconds: it goes within half a second, as a window whose hand
// is idle does, and the hand is closed only after the call has returned.
void TstCorvWindowSlowCalls::closeDuringASlowTestCall()
{
    QFETCH(bool, resistance);
    QFETCH(QString, call);
    constexpr int kCallMs = 3000;
    // What closing the window, page and all, costs on this machine now: on a
    // loaded one more than the half second it takes on a quiet one. Both
    // closes are timed on the UI thread's own time, so what the kernel gives
    // to other processes in between is left out while a wait for the call
    // would still count.
    connectHand();
    kbtest::OwnTimeClock idle;
    idle.start();
    window_.reset();
    const qint64 bound = std::max<qint64>(500, 2 * idle.ownMs());
    makeWindow();
    connectHand();
    const int id = startTestInsideASlowCall(resistance, call.toStdString(), kCallMs);
    if (QTest::currentTestFailed())
        return;
    const qint64 callStart = kbtest::lastCallTime(call.toStdString(), id);

    kbtest::OwnTimeClock clock;
    clock.start();
    window_.reset();
    QVERIFY2(clock.ownMs() < bound, qPrintable(QStringLiteral("%1 ms of its own (%2 ms on the clock), bound %3")
                                                   .arg(clock.ownMs())
                                                   .arg(clock.wallMs())
                                                   .arg(bound)));
    // Not closed while the call is still under way (on a loaded machine the
    // close of the window can outlast the call; the close's time is checked
    // below then).
    const int closedAtOnce = sim::journalCount("Close", id);
    if (kbtest::simClockMs() < callStart + kCallMs)
        QCOMPARE(closedAtOnce, 0);
    QTRY_COMPARE_WITH_TIMEOUT(sim::journalCount("Close", id), 1, kCallMs * 3);
    QVERIFY2(kbtest::lastCallTime("Close", id) >= callStart + kCallMs,
             qPrintable(QString::number(kbtest::lastCallTime("Close", id) - callStart)));
}

void TstCorvWindowSlowCalls::destroyedDuringASlowPoll()
{
    constexpr int kCallMs = 4000;
    connectHand();
    const int id = sim::handId(*connection_->hand());
    const qint64 callStart = startSlowPoll(kCallMs);
    QVERIFY(callStart >= 0);
    QPointer<QThread> pollThread = window_->pollManager()->pollThread();

    // The window has gone, page and all, before the call returns.
    window_.reset();
    QVERIFY2(kbtest::simClockMs() < callStart + kCallMs, qPrintable(QString::number(kbtest::simClockMs() - callStart)));
    QCOMPARE(CorvMainWindow::instance(), nullptr);
    // Once the call has returned the link closes and the worker's thread
    // ends and goes.
    linkClosesAfterTheCall(id, callStart, kCallMs);
    QTRY_VERIFY_WITH_TIMEOUT(pollThread.isNull(), kCallMs);
}

void TstCorvWindowSlowCalls::actionSavedJustBeforeExitIsWritten()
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

QTEST_MAIN(TstCorvWindowSlowCalls)
#include "tst_corvwindowslowcalls.moc"
