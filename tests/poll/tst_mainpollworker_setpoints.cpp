// The user-role worker's set-points against a simulated hand: coalescing of
// the pending requests, the immediate and single-joint requests, the
// commands, their feedback signals and the action CSV rows. The calls and
// their arguments are read from the simulated library's journal.
#include "PollTestSupport.h"
#include "support/LeasedHand.h"

#include "app/FileLog.h"
#include "poll/MainPollWorker.h"
#include "poll/PollMetaTypes.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

using namespace corvane::hmi;
using namespace polltest;

namespace {

using Rig = WorkerRig<MainPollWorker>;

// Each value names one worker request with fixed arguments, which lets data tables pick a request
// by row. send() queues it on the worker, handOf() supplies the simulated product, and the tests
// then compare the library calls in the journal, the feedback signals and, through ActionLog, the
// CSV rows. Pending requests wait for the worker's send timer, while the immediate and
// single-joint ones go out when their slot runs.
enum class Request {
    PendingPositions,
    PendingMixPt,
    PendingMixPvt,
    PendingVelocity,
    PendingTorque,
    PendingVoltage,
    ImmediatePositions,
    ImmediateMixPt,
    ImmediateMixPvt,
    ImmediateTorque,
    ImmediateVelocity,
    ImmediateVoltage,
    SinglePosition,
    SingleMixPt,
    SingleMixPvt,
    SingleVelocity,
    SingleTorque,
    SingleVoltage,
    Gesture,
    GesturePositions,
    StopAllMotion,
    ClearErrors,
    ControlMode12,
    FineTune,
};

// Relies on the order of the enum: the pending values come first and PendingVoltage is the last of
// them. PendingTorque has the value 4 and passes 4 <= 5, while ImmediatePositions has 6 and does
// not. A pending request added after PendingVoltage would be missed, and its test would not wait
// for the send timer.
bool isPending(Request r) { return r <= Request::PendingVoltage; }

// Posts the request to the worker's event loop and returns before it has run, so callers must
// flush or wait before checking. Requests posted one after the other run in that order. The
// lambdas capture pos by value because they outlive this call.
void send(MainPollWorker* w, Request r)
{
    const auto q = Qt::QueuedConnection;
    // Three values are fewer than the joints of the hand, and the commands carry just these three.
    // The expected calls in the data tables repeat them literally, so the two must be changed
    // together.
    const std::vector<uint16_t> pos{100, 200, 300};
    switch (r) {
    case Request::PendingPositions:
        QMetaObject::invokeMethod(w, [w, pos] { w->requestSetAllPositions(pos); }, q);
        break;
    case Request::PendingMixPt:
        QMetaObject::invokeMethod(w, [w, pos] { w->requestSetAllMixPt(pos, {310, 320, 330}); }, q);
        break;
    case Request::PendingMixPvt:
        QMetaObject::invokeMethod(w, [w, pos] { w->requestSetAllMixPvt(pos, {310, 320, 330}, {40, 50, 60}); }, q);
        break;
    case Request::PendingVelocity:
        QMetaObject::invokeMethod(w, [w] { w->requestSetAllVelocity({5, -5}); }, q);
        break;
    case Request::PendingTorque:
        QMetaObject::invokeMethod(w, [w, pos] { w->requestSetAllTorque(pos, {7, 8, 9}); }, q);
        break;
    case Request::PendingVoltage:
        QMetaObject::invokeMethod(w, [w] { w->requestSetAllVoltage({-100, 100}); }, q);
        break;
    case Request::ImmediatePositions:
        QMetaObject::invokeMethod(w, [w, pos] { w->requestSetAllPositionsImmediate(pos); }, q);
        break;
    case Request::ImmediateMixPt:
        // One torque for three positions on purpose: the worker fills the rest with 300, so the
        // hand gets 310, 300, 300.
        QMetaObject::invokeMethod(w, [w, pos] { w->requestSetAllMixPtImmediate(pos, {310}); }, q);
        break;
    case Request::ImmediateMixPvt:
        // Both lists are short here. The torques {310, 320} become 310, 320, 300 and the
        // velocities {40} become 40, 8000, 8000.
        QMetaObject::invokeMethod(w, [w, pos] { w->requestSetAllMixPvtImmediate(pos, {310, 320}, {40}); }, q);
        break;
    case Request::ImmediateTorque:
        QMetaObject::invokeMethod(w, [w, pos] { w->requestSetAllTorqueImmediate(pos, {7, 8, 9}); }, q);
        break;
    case Request::ImmediateVelocity:
        QMetaObject::invokeMethod(w, [w] { w->requestSetAllVelocityImmediate({5, -5}); }, q);
        break;
    case Request::ImmediateVoltage:
        QMetaObject::invokeMethod(w, [w] { w->requestSetAllVoltageImmediate({-100, 100}); }, q);
        break;
    case Request::SinglePosition:
        QMetaObject::invokeMethod(w, [w] { w->requestSetPosition(3, 1000); }, q);
        break;
    case Request::SingleMixPt:
        QMetaObject::invokeMethod(w, [w] { w->requestSetSingleMixPt(2, 1500, 250); }, q);
        break;
    case Request::SingleMixPvt:
        // The single-joint request takes velocity before torque: 60 is the velocity and 250 the
        // torque. The all-joint requests above take their torques first.
        QMetaObject::invokeMethod(w, [w] { w->requestSetSingleMixPvt(4, 1500, 60, 250); }, q);
        break;
    case Request::SingleVelocity:
        QMetaObject::invokeMethod(w, [w] { w->requestSetSingleVelocity(4, 30); }, q);
        break;
    case Request::SingleTorque:
        QMetaObject::invokeMethod(w, [w] { w->requestSetSingleTorque(5, 7); }, q);
        break;
    case Request::SingleVoltage:
        QMetaObject::invokeMethod(w, [w] { w->requestSetSingleVoltage(3, -50); }, q);
        break;
    case Request::Gesture:
        QMetaObject::invokeMethod(w, [w] { w->requestSetHandGesture(2); }, q);
        break;
    case Request::GesturePositions:
        QMetaObject::invokeMethod(w, [w] { w->requestGetHandGesturePositions(2); }, q);
        break;
    case Request::StopAllMotion:
        // The argument sets how many zero velocities are sent, so 3 gives [0 0 0].
        QMetaObject::invokeMethod(w, [w] { w->requestStopAllMotion(3); }, q);
        break;
    case Request::ClearErrors:
        QMetaObject::invokeMethod(w, [w] { w->requestClearAllErrors(20); }, q);
        break;
    case Request::ControlMode12:
        // The round brackets matter: they make twelve elements of value 2, where braces would make
        // a list of the two values 12 and 2.
        QMetaObject::invokeMethod(w, [w] { w->requestSetControlMode(std::vector<uchar>(12, 2)); }, q);
        break;
    case Request::FineTune:
        QMetaObject::invokeMethod(w, [w] { w->requestSetPositionFineTuneMode(true); }, q);
        break;
    }
}

// Any name other than M2 or M4 gives an M1, so a misspelt product in a data row runs against an M1
// without notice.
std::unique_ptr<sdk::Kaldor> handOf(const QString& product)
{
    if (product == "M2")
        return makeHand<sdk::KaldorM2>();
    if (product == "M4")
        return makeKaldorM4();
    return makeHand<sdk::KaldorM1>();
}

// Every line the hand was sent, without the poll-free reads the tests ignore.
QStringList commandsOf(const sdk::Kaldor& hand) { return calls(hand); }

// The feedback signals carry the time stamp as argument 0, the joint index as argument 1 and the
// values as argument 2. Entry i must exist, because at() does not create or default it.
std::vector<int16_t> listArg(const QSignalSpy& spy, int i) { return spy.at(i).at(2).value<std::vector<int16_t>>(); }

// A file that cannot be opened gives an empty list, which the caller cannot tell from a file
// without lines. Splitting at the line feed leaves any carriage return in place;
// ActionLog::finish() trims it.
QStringList readCsvLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark still present after decoding is cut, so that it does not become part of
    // the first header cell.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A FileLog in a temporary folder, joined to the worker for one test.
struct ActionLog {
    explicit ActionLog(Rig& rig)
        : rig(rig)
    {
        log->setDirectory(dir.path());
        log->setFileName(QStringLiteral("actions"));
        log->setHeader({QStringLiteral("timestamp")});
        // The log is started only after its folder, name and header are set, and it is handed to
        // the worker only once it runs.
        log->start();
        rig.worker->setActionCsvLog(log);
        rig.worker->setActionCsvLogEnabled(true);
    }
    // Detaches the log, lets it write its queue and returns its data rows'
    // cells, without the time stamp.
    QList<QStringList> finish()
    {
        rig.worker->setActionCsvLogEnabled(false);
        rig.worker->setActionCsvLog(nullptr);
        // The file is read after wait() returns, since a row still in the queue would be missing
        // from it. Tests flush the rig before calling finish(), so that the worker has already
        // handed over its rows.
        log->stop();
        log->wait();
        QList<QStringList> rows;
        const QStringList lines = readCsvLines(dir.filePath(QStringLiteral("actions.csv")));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QStringList cells = lines.at(i).trimmed().split(QLatin1Char(','));
            // With the time stamp gone, cell 0 is the first joint's commanded position, and the
            // cell numbers in the tests count from there.
            cells.removeFirst();
            rows << cells;
        }
        return rows;
    }

    // Kept by reference, so the rig has to outlive this object; the tests declare the rig first.
    Rig& rig;
    // Declared before log, so on destruction this object's share of the log is released first and
    // the folder is removed after it.
    QTemporaryDir dir;
    std::shared_ptr<FileLog> log = std::make_shared<FileLog>();
};

} // namespace

// Lets Request travel through QVariant, which addColumn and QFETCH use for their values. The macro
// must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Request)

class TstMainPollWorkerSetpoints : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerPollMetaTypes(); }
    void init() { sim::reset(); }

    void tenRequestsGiveOneCoalescedSend();
    void newestPendingKindWins();
    void immediateRequestDropsPending();
    void requestReachesLibrary_data();
    void requestReachesLibrary();
    void mixedFeedbackIsMatchedByJointId();
    void singleMixFeedbackFallsBackToRequest();
    void pendingTorqueWithoutPositionsSendsNothing();
    void gatedRequestsWhilePaused();
    void refusedRequestsAreLogged_data();
    void refusedRequestsAreLogged();
    void immediateMixPtRowAndTorqueDefaults();
    void positionsRowReadsCurrentsNow();
    void failingReadZeroesLaterGroups();
    void failingCommandIsLoggedAndSendsNoFeedback();
    void libraryFailureIsLoggedBySlot_data();
    void libraryFailureIsLoggedBySlot();
};

// Ten requests are queued in a burst, with joint values of 100, 200 and so on up to 1000. Each
// replaces the one still pending, so the single call that reaches the hand carries the last list,
// ten times 1000.
void TstMainPollWorkerSetpoints::tenRequestsGiveOneCoalescedSend()
{
    kbtest::LeasedHand hand(makeHand());
    Rig rig;
    rig.worker->setLease(hand.lease());
    QSignalSpy feedback(rig.worker, &MainPollWorker::positionFeedbackImmediate);
    sim::clearJournal();

    // Two clocks are needed: the wall clock can be compared with the time stamp inside the
    // feedback signal, while the elapsed timer measures durations without being moved by changes
    // to the system time.
    const qint64 firstRequestMs = QDateTime::currentMSecsSinceEpoch();
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    for (int i = 1; i <= 10; ++i) {
        const std::vector<uint16_t> positions(10, uint16_t(100 * i));
        QMetaObject::invokeMethod(rig.worker, [&rig, positions] { rig.worker->requestSetAllPositions(positions); },
                                  Qt::QueuedConnection);
    }
    QTRY_COMPARE(feedback.count(), 1);
    QVERIFY(sinceFirst.elapsed() < 50 + 400);

    const QStringList sent = calls(*hand, "SetAllJointPositions");
    QCOMPARE(sent, QStringList{"SetAllJointPositions(positions=[1000 1000 1000 1000 1000 1000 1000 1000 1000 1000])"});
    // One send interval after the first request; generous above for slow builds.
    const qint64 sentAfterMs = feedback.first().at(0).toLongLong() - firstRequestMs;
    QVERIFY2(sentAfterMs >= 70 && sentAfterMs <= 400, qPrintable(QString::number(sentAfterMs)));
    // Joint index 0 stands for all joints.
    QCOMPARE(feedback.first().at(1).toInt(), 0);
    QCOMPARE(listArg(feedback, 0).size(), std::size_t(10));

    // The send timer runs on for 600 ms after the last request, then stops.
    bool active = false;
    // The timer state is read on the worker's side, not directly from the test. The lambda writes
    // to a local variable, so onWorker() must have finished before the next line uses it.
    rig.onWorker([&] { active = rig.worker->isSendTimerActive(); });
    QVERIFY(active);
    // The macro evaluates its expression again and again, so the lambda is called in place to
    // fetch a new state each time. The extra brackets keep it a single macro argument. With 600 ms
    // and 5 % early firing the stop can come at 570 ms, which the lower bound of 560 below still
    // accepts.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 rig.onWorker([&] { active = rig.worker->isSendTimerActive(); });
                                 return !active;
                             }()),
                             3000);
    // Coarse timers may fire up to 5 % early.
    QVERIFY2(sinceFirst.elapsed() >= 560, qPrintable(QString::number(sinceFirst.elapsed())));
    // Counted again after the timer has stopped: the ticks that followed the send must not have
    // sent the same set-point a second time.
    QCOMPARE(countOf(*hand, "SetAllJointPositions"), 1);
    QCOMPARE(feedback.count(), 1);
}

// All pending kinds share one slot. The velocity request arrives before the send tick and replaces
// the mixed set-point, so MixControlByPT is never called, rather than being sent first or
// afterwards.
void TstMainPollWorkerSetpoints::newestPendingKindWins()
{
    kbtest::LeasedHand hand(makeHand());
    Rig rig;
    rig.worker->setLease(hand.lease());
    sim::clearJournal();
    send(rig.worker, Request::PendingMixPt);
    send(rig.worker, Request::PendingVelocity);
    QTRY_COMPARE(countOf(*hand, "SetAllJointMotorVelocity"), 1);
    QCOMPARE(calls(*hand, "SetAllJointMotorVelocity").first(), "SetAllJointMotorVelocity(velocities=[5 -5])");
    // The variable starts at a value other than the expected one, so the check cannot pass unless
    // the worker's state was really read. The other tests that read the pending kind do the same.
    PendingSetpointKind kind = PendingSetpointKind::Positions;
    rig.onWorker([&] { kind = rig.worker->pendingKind(); });
    QCOMPARE(kind, PendingSetpointKind::None);
    QCOMPARE(countOf(*hand, "MixControlByPT"), 0);
}

// Guards against an old set-point overtaking a newer one: if the pending request survived, the
// next tick would move the hand away from the positions just commanded.
void TstMainPollWorkerSetpoints::immediateRequestDropsPending()
{
    kbtest::LeasedHand hand(makeHand());
    Rig rig;
    rig.worker->setLease(hand.lease());
    sim::clearJournal();
    send(rig.worker, Request::PendingMixPt);
    send(rig.worker, Request::ImmediatePositions);
    bool timerActive = true;
    PendingSetpointKind kind = PendingSetpointKind::MixPt;
    // There is no flush here. This read is posted after the two requests, and it must run after
    // them for the checks below to see their effect.
    rig.onWorker([&] {
        timerActive = rig.worker->isSendTimerActive();
        kind = rig.worker->pendingKind();
    });
    // With the set-point gone and the timer stopped nothing can send it later.
    QVERIFY(!timerActive);
    QCOMPARE(kind, PendingSetpointKind::None);
    QCOMPARE(commandsOf(*hand), QStringList{"SetAllJointPositions(positions=[100 200 300])"});
}

// expectedCalls is the complete journal in order, reads included, and an empty list means that
// nothing may reach the hand. A pending request must have at least one expected call, because
// requestReachesLibrary() waits for the first one to appear.
void TstMainPollWorkerSetpoints::requestReachesLibrary_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QStringList>("expectedCalls");
    QTest::addColumn<int>("jointIndex");
    QTest::addColumn<QString>("feedback"); // p position, t torque, v velocity, g gesture positions

    // send() passes the torques 310, 320, 330 before the velocities 40, 50, 60, while the library
    // call lists velocities first. Two lists swapped on the way would show up in this text.
    const QString pvtCall = "MixControlByPVT(positions=[100 200 300],velocities=[40 50 60],torques=[310 320 330])";
    QTest::newRow("pending positions") << "M1" << Request::PendingPositions
                                       << QStringList{"SetAllJointPositions(positions=[100 200 300])"} << 0 << "p";
    QTest::newRow("pending mix pt")
        << "M1" << Request::PendingMixPt
        << QStringList{"MixControlByPT(positions=[100 200 300],torques=[310 320 330])"} << 0 << "pt";
    QTest::newRow("pending mix pvt") << "M1" << Request::PendingMixPvt << QStringList{pvtCall} << 0 << "ptv";
    QTest::newRow("pending velocity") << "M1" << Request::PendingVelocity
                                      << QStringList{"SetAllJointMotorVelocity(velocities=[5 -5])"} << 0 << "";
    QTest::newRow("pending torque, M2") << "M2" << Request::PendingTorque
                                        << QStringList{"SetAllJointMotorTorque(torques=[7 8 9])"} << 0 << "";
    // Only the M2 rows use the torque-only call. On the M1 the torques travel in MixControlByPT
    // together with the requested positions, and the answer is reported as position feedback
    // alone, without a torque signal.
    QTest::newRow("pending torque, others")
        << "M1" << Request::PendingTorque << QStringList{"MixControlByPT(positions=[100 200 300],torques=[7 8 9])"}
        << 0 << "p";
    QTest::newRow("pending voltage, M2") << "M2" << Request::PendingVoltage
                                         << QStringList{"SetAllJointMotorVoltage(voltages=[-100 100])"} << 0 << "";
    QTest::newRow("immediate positions") << "M1" << Request::ImmediatePositions
                                         << QStringList{"SetAllJointPositions(positions=[100 200 300])"} << 0
                                         << "p";
    QTest::newRow("immediate mix pt, torque default")
        << "M1" << Request::ImmediateMixPt
        << QStringList{"MixControlByPT(positions=[100 200 300],torques=[310 300 300])"} << 0 << "pt";
    QTest::newRow("immediate mix pvt, defaults")
        << "M1" << Request::ImmediateMixPvt
        << QStringList{"MixControlByPVT(positions=[100 200 300],velocities=[40 8000 8000],torques=[310 320 300])"}
        << 0 << "ptv";
    QTest::newRow("immediate torque, M2") << "M2" << Request::ImmediateTorque
                                          << QStringList{"SetAllJointMotorTorque(torques=[7 8 9])"} << 0 << "";
    // Makes the same library call as the pending torque row on the M1, but sends no feedback
    // signal.
    QTest::newRow("immediate torque, others")
        << "M1" << Request::ImmediateTorque << QStringList{"MixControlByPT(positions=[100 200 300],torques=[7 8 9])"}
        << 0 << "";
    // The velocity is read back after the write, yet none of the four feedback signals is expected
    // from it, velocityFeedbackImmediate included.
    QTest::newRow("immediate velocity")
        << "M1" << Request::ImmediateVelocity
        << QStringList{"SetAllJointMotorVelocity(velocities=[5 -5])", "GetAllJointMotorVelocity()"} << 0 << "";
    QTest::newRow("immediate voltage, M2") << "M2" << Request::ImmediateVoltage
                                           << QStringList{"SetAllJointMotorVoltage(voltages=[-100 100])"} << 0
                                           << "";
    QTest::newRow("single position") << "M1" << Request::SinglePosition
                                     << QStringList{"SetJointPosition(joint=3,position=1000)"} << 3 << "p";
    QTest::newRow("single mix pt") << "M1" << Request::SingleMixPt
                                   << QStringList{"SetJointMixCtrlPT(joint=2,position=1500,torque=250)"} << 2
                                   << "pt";
    QTest::newRow("single mix pvt")
        << "M1" << Request::SingleMixPvt
        << QStringList{"SetJointMixCtrlPVT(joint=4,position=1500,velocity=60,torque=250)"} << 4 << "ptv";
    QTest::newRow("single velocity")
        << "M1" << Request::SingleVelocity
        << QStringList{"SetJointMotorVelocity(joint=4,velocity=30)", "GetJointMotorVelocity(joint=4)"} << 0 << "";
    QTest::newRow("single torque, M2") << "M2" << Request::SingleTorque
                                       << QStringList{"SetJointMotorTorque(joint=5,torque=7)"} << 0 << "";
    // Unlike the request for all joints, a single torque has no replacement command on the M1:
    // nothing is sent.
    QTest::newRow("single torque, others") << "M1" << Request::SingleTorque << QStringList{} << 0 << "";
    // The joint's control mode is written and read back before the voltage goes out. Because the
    // lists are compared in order, sending the voltage first would fail.
    QTest::newRow("single voltage, M2")
        << "M2" << Request::SingleVoltage
        << QStringList{"SetJointControlMode(joint=3,mode=4)", "GetJointControlMode(joint=3)",
                       "SetJointMotorVoltage(joint=3,voltage=-50)"}
        << 0 << "";
    QTest::newRow("gesture") << "M1" << Request::Gesture
                             << QStringList{"SetHandGesture(gesture=2)", "GetHandGesturePositions(gesture=2)"} << 0
                             << "g";
    QTest::newRow("gesture positions") << "M1" << Request::GesturePositions
                                       << QStringList{"GetHandGesturePositions(gesture=2)"} << 0 << "g";
    QTest::newRow("stop all motion") << "M1" << Request::StopAllMotion
                                     << QStringList{"SetAllJointMotorVelocity(velocities=[0 0 0])"} << 0 << "";
    QTest::newRow("clear errors, M4") << "M4" << Request::ClearErrors << QStringList{"ClearAllErrors()"} << 0 << "";
    QTest::newRow("clear errors, others") << "M1" << Request::ClearErrors << QStringList{} << 0 << "";
    // Twelve modes is the count the M2 accepts; refusedRequestsAreLogged() covers a list of ten.
    QTest::newRow("control modes, M2")
        << "M2" << Request::ControlMode12
        << QStringList{"SetAllJointControlMode(modes=[2 2 2 2 2 2 2 2 2 2 2 2])", "GetAllJointControlMode()"} << 0
        << "";
    QTest::newRow("fine tune, M2") << "M2" << Request::FineTune
                                   << QStringList{"SetPositionFineTuneMode(enable=true)"} << 0 << "";
}

void TstMainPollWorkerSetpoints::requestReachesLibrary()
{
    QFETCH(QString, product);
    QFETCH(Request, request);
    QFETCH(QStringList, expectedCalls);
    QFETCH(int, jointIndex);
    QFETCH(QString, feedback);

    kbtest::LeasedHand<sdk::Kaldor> hand(handOf(product));
    // Stops the row here if no hand was made, before the lease is taken and the pointer is used.
    QVERIFY(hand.get());
    Rig rig;
    rig.worker->setLease(hand.lease());
    QSignalSpy position(rig.worker, &MainPollWorker::positionFeedbackImmediate);
    QSignalSpy torque(rig.worker, &MainPollWorker::torqueFeedbackImmediate);
    QSignalSpy velocity(rig.worker, &MainPollWorker::velocityFeedbackImmediate);
    QSignalSpy gesture(rig.worker, &MainPollWorker::handGesturePositionsFetched);
    sim::clearJournal();

    send(rig.worker, request);
    // A flush alone could finish before the send timer has fired, so pending requests are first
    // awaited through the journal. The flush after it lets the slot complete, including the
    // signals it emits once the call has returned.
    if (isPending(request))
        QTRY_VERIFY(!commandsOf(*hand).isEmpty());
    rig.flush();

    QCOMPARE(commandsOf(*hand), expectedCalls);
    // The letters are looked up one by one, so "pt" asks for one position and one torque signal
    // and also for no velocity and no gesture signal.
    QCOMPARE(position.count(), feedback.contains('p') ? 1 : 0);
    QCOMPARE(torque.count(), feedback.contains('t') ? 1 : 0);
    QCOMPARE(velocity.count(), feedback.contains('v') ? 1 : 0);
    QCOMPARE(gesture.count(), feedback.contains('g') ? 1 : 0);
    if (!position.isEmpty()) {
        QCOMPARE(position.first().at(1).toInt(), jointIndex);
        // A single joint's request answers with that joint's one value.
        if (jointIndex != 0)
            QCOMPARE(listArg(position, 0).size(), std::size_t(1));
        else
            QVERIFY(!listArg(position, 0).empty());
    }
    // The feedback signals of one request share their time stamp.
    if (!torque.isEmpty())
        QCOMPARE(torque.first().at(0), position.first().at(0));
    // position.first() needs a position signal to exist. The table ensures this, since each row
    // that lists t or v lists p as well, and the counts above have already been checked.
    if (!velocity.isEmpty())
        QCOMPARE(velocity.first().at(0), position.first().at(0));
}

// The answers come back as joints 3, 1 and 9 for a request of four joints. Joint n belongs at
// index n-1, so 111 goes to index 0 and 333 to index 2. Joints 2 and 4 did not answer and stay 0,
// and joint 9 lies beyond the four and is dropped. Taking the answers in the order they arrive
// would put 333 first.
void TstMainPollWorkerSetpoints::mixedFeedbackIsMatchedByJointId()
{
    kbtest::LeasedHand device(makeHand());
    // The scripted hand is built on the device and the second lease on the scripted hand, so the
    // order of these declarations matters. Destruction runs backwards, with the rig and its worker
    // going first.
    ScriptedHand hand(*device);
    kbtest::LeasedHand<ScriptedHand> leased(hand);
    sdk::JointFeedback third;
    // 0xE3 is 1110 0011 in binary and must be read as joint 3. Used whole it would be 227, and the
    // answer would be dropped as out of range.
    third.idByte = 0xE3; // upper bits are not part of the id
    third.position = 333;
    third.current = 33;
    sdk::JointFeedback first;
    first.idByte = 1;
    first.position = 111;
    sdk::JointFeedback outside;
    outside.idByte = 9;
    outside.position = 999;
    hand.mixAnswer = std::vector<sdk::JointFeedback>{third, first, outside};

    Rig rig;
    rig.worker->setLease(leased.lease());
    QSignalSpy position(rig.worker, &MainPollWorker::positionFeedbackImmediate);
    QSignalSpy torque(rig.worker, &MainPollWorker::torqueFeedbackImmediate);
    QMetaObject::invokeMethod(
        rig.worker, [&rig] { rig.worker->requestSetAllMixPtImmediate({1, 2, 3, 4}, {300, 300, 300, 300}); },
        Qt::QueuedConnection);
    rig.flush();
    QCOMPARE(listArg(position, 0), (std::vector<int16_t>{111, 0, 333, 0}));
    // The torque feedback is filled from the current in each answer. Joint 1 answered without a
    // current, so its place holds 0.
    QCOMPARE(listArg(torque, 0), (std::vector<int16_t>{0, 0, 33, 0}));
}

// A single mixed command whose answer lacks a position reports the requested one, 1500. The
// current is present, so the torque feedback is the measured 44 and not the commanded 250. The
// request for all joints differs: there a missing value becomes 0.
void TstMainPollWorkerSetpoints::singleMixFeedbackFallsBackToRequest()
{
    kbtest::LeasedHand device(makeHand());
    ScriptedHand hand(*device);
    kbtest::LeasedHand<ScriptedHand> leased(hand);
    sdk::JointFeedback answer;
    answer.idByte = 2;
    answer.current = 44; // no position in the answer
    hand.singleAnswer = answer;

    Rig rig;
    rig.worker->setLease(leased.lease());
    QSignalSpy position(rig.worker, &MainPollWorker::positionFeedbackImmediate);
    QSignalSpy torque(rig.worker, &MainPollWorker::torqueFeedbackImmediate);
    send(rig.worker, Request::SingleMixPt);
    rig.flush();
    QCOMPARE(listArg(position, 0), std::vector<int16_t>{1500});
    QCOMPARE(listArg(torque, 0), std::vector<int16_t>{44});
    QCOMPARE(position.first().at(1).toInt(), 2);
}

// Where torques have to travel with positions, an empty position list leaves nothing that could be
// sent. The set-point must still be taken from the slot, or each later tick would meet it again.
void TstMainPollWorkerSetpoints::pendingTorqueWithoutPositionsSendsNothing()
{
    kbtest::LeasedHand hand(makeHand());
    Rig rig;
    rig.worker->setLease(hand.lease());
    sim::clearJournal();
    QMetaObject::invokeMethod(rig.worker, [&rig] { rig.worker->requestSetAllTorque({}, {5, 5}); },
                              Qt::QueuedConnection);
    // The next send tick takes the set-point, whatever it then sends.
    PendingSetpointKind kind = PendingSetpointKind::Torque;
    // A set-point that sends nothing leaves neither a call nor a signal to wait for, so the
    // pending kind is watched instead. Checking the commands sooner would pass only because the
    // tick had not come yet.
    QTRY_VERIFY(([&] {
        rig.onWorker([&] { kind = rig.worker->pendingKind(); });
        return kind == PendingSetpointKind::None;
    }()));
    QVERIFY(commandsOf(*hand).isEmpty());
}

void TstMainPollWorkerSetpoints::gatedRequestsWhilePaused()
{
    // An M2, because it accepts the single voltage and the control modes used below. The pause is
    // then the only reason left for a request to send nothing.
    kbtest::LeasedHand hand(makeHand<sdk::KaldorM2>());
    Rig rig;
    rig.worker->setLease(hand.lease());
    rig.worker->paused = true;
    sim::clearJournal();
    for (Request r : {Request::PendingPositions, Request::ImmediatePositions, Request::ImmediateVelocity,
                      Request::SinglePosition, Request::SingleMixPvt, Request::SingleVoltage})
        send(rig.worker, r);
    rig.flush();
    PendingSetpointKind kind = PendingSetpointKind::Positions;
    rig.onWorker([&] { kind = rig.worker->pendingKind(); });
    // The pending request is turned away on arrival, not stored for later. A stored one would move
    // the hand as soon as the pause ended, with a target that might be long out of date.
    QCOMPARE(kind, PendingSetpointKind::None);
    QVERIFY(commandsOf(*hand).isEmpty());

    // Commands are not held back by the pause.
    send(rig.worker, Request::ControlMode12);
    send(rig.worker, Request::Gesture);
    rig.flush();
    QCOMPARE(countOf(*hand, "SetAllJointControlMode"), 1);
    QCOMPARE(countOf(*hand, "SetHandGesture"), 1);
}

// The action number selects a case in the switch of refusedRequestsAreLogged(), so the two must
// stay in step. The message is matched as a whole, not as a pattern, so any change to the worker's
// wording has to be repeated here.
void TstMainPollWorkerSetpoints::refusedRequestsAreLogged_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("message");

    QTest::newRow("voltage joint 13") << "M2" << 0 << "[PollWorker] requestSetSingleVoltage: invalid motor index 13";
    QTest::newRow("10 modes on M2") << "M2" << 1 << "[PollWorker] requestSetControlMode: K12 mode count mismatch 10";
    QTest::newRow("modes without interface")
        << "M1" << 1 << "[PollWorker] requestSetControlMode: dynamic_cast to IControlMode failed";
    QTest::newRow("pending voltage on M1")
        << "M1" << 2 << "[PollWorker] sendPendingControlFrame: voltage mode only supported on K12";
    QTest::newRow("fine tune on M1")
        << "M1" << 3 << "[PollWorker] requestSetPositionFineTuneMode: dynamic_cast to KaldorM2 failed";
    QTest::newRow("voltage on M1") << "M1" << 4
                                   << "[PollWorker] requestSetAllVoltageImmediate: voltage mode only supported on K12";
    // 256 is the first value that does not fit in a byte. Narrowed without a check it would turn
    // into 0, so the range has to be tested on the full integer.
    QTest::newRow("joint index beyond a byte") << "M1" << 5
                                               << "[PollWorker] requestSetPosition: joint index out of range 256";
}

void TstMainPollWorkerSetpoints::refusedRequestsAreLogged()
{
    QFETCH(QString, product);
    QFETCH(int, action);
    QFETCH(QString, message);

    kbtest::LeasedHand<sdk::Kaldor> hand(handOf(product));
    Rig rig;
    rig.worker->setLease(hand.lease());
    sim::clearJournal();
    // This is the actual check on the log: QtTest fails the test if the expected message never
    // arrives. It is set before the request is queued, since the worker may log at once.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
    MainPollWorker* w = rig.worker;
    switch (action) {
    case 0:
        QMetaObject::invokeMethod(w, [w] { w->requestSetSingleVoltage(13, 10); }, Qt::QueuedConnection);
        break;
    case 1:
        QMetaObject::invokeMethod(w, [w] { w->requestSetControlMode(std::vector<uchar>(10, 0)); },
                                  Qt::QueuedConnection);
        break;
    case 2:
        send(w, Request::PendingVoltage);
        break;
    case 3:
        send(w, Request::FineTune);
        break;
    case 4:
        send(w, Request::ImmediateVoltage);
        break;
    case 5:
        QMetaObject::invokeMethod(w, [w] { w->requestSetPosition(256, 10); }, Qt::QueuedConnection);
        break;
    }
    // Only action 2 goes through the pending slot, so its refusal comes with the send tick and not
    // with the request. The wait lasts until the worker has taken the set-point.
    if (action == 2) {
        PendingSetpointKind kind = PendingSetpointKind::Voltage;
        QTRY_VERIFY(([&] {
            rig.onWorker([&] { kind = w->pendingKind(); });
            return kind == PendingSetpointKind::None;
        }()));
    }
    rig.flush();
    QVERIFY(commandsOf(*hand).isEmpty());
}

void TstMainPollWorkerSetpoints::immediateMixPtRowAndTorqueDefaults()
{
    kbtest::LeasedHand hand(makeHand());
    Rig rig;
    rig.worker->setLease(hand.lease());
    ActionLog log(rig);
    sim::clearJournal();

    std::vector<uint16_t> positions;
    for (int i = 1; i <= 10; ++i)
        positions.push_back(uint16_t(100 * i));
    // Eight torques for ten positions: joints 9 and 10 get the default 300 in the command.
    const std::vector<int> torques{301, 302, 303, 304, 305, 306, 307, 308};
    QMetaObject::invokeMethod(
        rig.worker, [&rig, positions, torques] { rig.worker->requestSetAllMixPtImmediate(positions, torques); },
        Qt::QueuedConnection);
    rig.flush();

    QCOMPARE(calls(*hand, "MixControlByPT").first(),
             "MixControlByPT(positions=[100 200 300 400 500 600 700 800 900 1000],"
             "torques=[301 302 303 304 305 306 307 308 300 300])");
    // The row reads temperatures and error reports after the command.
    QCOMPARE(calls(*hand).mid(1), (QStringList{"GetAllJointMotorTemperature()", "GetAllJointMotorErrorReport()"}));

    const QList<QStringList> rows = log.finish();
    QCOMPARE(rows.size(), 1);
    const QStringList cells = rows.first();
    // A row has seven groups with one cell per joint, here 7 x 10 = 70. Group g, counted from 0,
    // starts at cell 10 x g, which puts the commanded torques at cells 20 to 29.
    QCOMPARE(cells.size(), 70);
    QCOMPARE(cells.mid(0, 3), (QStringList{"100", "200", "300"}));
    // Commanded torques as given; the defaults sent for joints 9 and 10 show as 0.
    QCOMPARE(cells.mid(20, 10), (QStringList{"301", "302", "303", "304", "305", "306", "307", "308", "0", "0"}));
}

void TstMainPollWorkerSetpoints::positionsRowReadsCurrentsNow()
{
    kbtest::LeasedHand hand(makeHand());
    // The third joint reports error 16, so the last group of the row has one value that differs
    // from a cell left at 0.
    sim::setMotorErrors(*hand, {0, 0, 16});
    Rig rig;
    rig.worker->setLease(hand.lease());
    ActionLog log(rig);
    sim::clearJournal();

    send(rig.worker, Request::ImmediatePositions);
    rig.flush();
    // mid(1) drops the command itself. A plain position command is followed by a read of the
    // currents, which the row after a mixed command does without.
    QCOMPARE(calls(*hand).mid(1), (QStringList{"GetAllJointMotorCurrent()", "GetAllJointMotorTemperature()",
                                               "GetAllJointMotorErrorReport()"}));
    const QList<QStringList> rows = log.finish();
    QCOMPARE(rows.size(), 1);
    const QStringList cells = rows.first();
    // Three commanded positions make groups of three cells, 7 x 3 = 21, although the hand has more
    // joints. Torques start at cell 6, velocities at 9 and error codes at 18.
    QCOMPARE(cells.size(), 21);
    QCOMPARE(cells.mid(6, 6), (QStringList{"0", "0", "0", "0", "0", "0"})); // torque and velocity groups
    QCOMPARE(cells.mid(18, 3), (QStringList{"0", "0", "16"}));
}

// The readings are taken after the command has gone out, so a failing read costs cells but not the
// row. Temperatures throw first, which leaves cells 15 to 17 at 0, and the error codes in 18 to 20
// are never read and stay 0 too.
void TstMainPollWorkerSetpoints::failingReadZeroesLaterGroups()
{
    kbtest::LeasedHand hand(makeHand());
    Rig rig;
    rig.worker->setLease(hand.lease());
    ActionLog log(rig);
    sim::addFault(*hand, fault(sim::FaultKind::Throw, "GetAllJointMotorTemperature"));
    sim::clearJournal();

    send(rig.worker, Request::ImmediateMixPt);
    rig.flush();
    // The failed read ends the reading: no error report is asked for.
    QCOMPARE(countOf(*hand, "GetAllJointMotorErrorReport"), 0);
    const QList<QStringList> rows = log.finish();
    QCOMPARE(rows.size(), 1);
    const QStringList cells = rows.first();
    QCOMPARE(cells.size(), 21);
    QCOMPARE(cells.mid(15, 6), (QStringList{"0", "0", "0", "0", "0", "0"}));
}

void TstMainPollWorkerSetpoints::failingCommandIsLoggedAndSendsNoFeedback()
{
    kbtest::LeasedHand hand(makeHand());
    Rig rig;
    rig.worker->setLease(hand.lease());
    ActionLog log(rig);
    sim::addFault(*hand, fault(sim::FaultKind::Throw, "MixControlByPVT"));
    QSignalSpy position(rig.worker, &MainPollWorker::positionFeedbackImmediate);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[PollWorker\\] requestSetAllMixPvtImmediate exception:.*MixControlByPVT"));
    send(rig.worker, Request::ImmediateMixPvt);
    rig.flush();
    QCOMPARE(position.count(), 0);
    // Only a command that went through gets a row. A failed one leaves no trace in the CSV file,
    // just the warning in the log.
    QVERIFY(log.finish().isEmpty());
}

void TstMainPollWorkerSetpoints::libraryFailureIsLoggedBySlot_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("failingCall");
    // True expects the message at warning level, false at debug level. The gesture, stop and
    // clear-errors requests are the ones that log at debug level.
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QString>("prefix");

    // Takes the values in the order of the columns added above; a new column has to be added to
    // the lambda and to each call.
    const auto row = [](const char* name, const char* product, Request request, const char* call, bool warning,
                        const char* prefix) {
        QTest::newRow(name) << product << request << call << warning << prefix;
    };
    row("pending send", "M1", Request::PendingPositions, "SetAllJointPositions", true,
        "sendPendingControlFrame exception:");
    row("immediate positions", "M1", Request::ImmediatePositions, "SetAllJointPositions", true,
        "requestSetAllPositionsImmediate exception:");
    row("immediate mix pt", "M1", Request::ImmediateMixPt, "MixControlByPT", true,
        "requestSetAllMixPtImmediate exception:");
    row("immediate torque", "M2", Request::ImmediateTorque, "SetAllJointMotorTorque", true,
        "requestSetAllTorqueImmediate exception:");
    row("immediate velocity", "M1", Request::ImmediateVelocity, "SetAllJointMotorVelocity", true,
        "requestSetAllVelocityImmediate exception:");
    row("immediate voltage", "M2", Request::ImmediateVoltage, "SetAllJointMotorVoltage", true,
        "requestSetAllVoltageImmediate exception:");
    row("single position", "M1", Request::SinglePosition, "SetJointPosition", true,
        "requestSetPosition exception:");
    row("single mix pt", "M1", Request::SingleMixPt, "SetJointMixCtrlPT", true, "requestSetSingleMixPt exception:");
    row("single mix pvt", "M1", Request::SingleMixPvt, "SetJointMixCtrlPVT", true,
        "requestSetSingleMixPvt exception:");
    row("single velocity", "M1", Request::SingleVelocity, "SetJointMotorVelocity", true,
        "requestSetSingleVelocity exception:");
    row("single torque", "M2", Request::SingleTorque, "SetJointMotorTorque", true,
        "requestSetSingleTorque exception:");
    row("single voltage", "M2", Request::SingleVoltage, "SetJointMotorVoltage", true,
        "requestSetSingleVoltage exception:");
    row("gesture", "M1", Request::Gesture, "SetHandGesture", false, "requestSetHandGesture:");
    row("gesture positions", "M1", Request::GesturePositions, "GetHandGesturePositions", false,
        "requestGetHandGesturePositions:");
    row("stop all motion", "M1", Request::StopAllMotion, "SetAllJointMotorVelocity", false,
        "requestStopAllMotion:");
    row("clear errors", "M4", Request::ClearErrors, "ClearAllErrors", false, "requestClearAllErrors:");
    row("control mode write", "M2", Request::ControlMode12, "SetAllJointControlMode", true,
        "requestSetControlMode: batch write failed:");
    // The modes have already been written when this read fails. The separate text lets the log
    // tell a failed write from a failed check.
    row("control mode readback", "M2", Request::ControlMode12, "GetAllJointControlMode", true,
        "requestSetControlMode: mode readback failed:");
    row("fine tune", "M2", Request::FineTune, "SetPositionFineTuneMode", true,
        "requestSetPositionFineTuneMode exception:");
}

// A throwing library call is logged with the slot's own text and level and
// goes no further: the worker keeps serving, and the gesture read still
// answers, with an empty list.
void TstMainPollWorkerSetpoints::libraryFailureIsLoggedBySlot()
{
    QFETCH(QString, product);
    QFETCH(Request, request);
    QFETCH(QString, failingCall);
    QFETCH(bool, warning);
    QFETCH(QString, prefix);

    kbtest::LeasedHand<sdk::Kaldor> hand(handOf(product));
    Rig rig;
    rig.worker->setLease(hand.lease());
    sim::addFault(*hand, fault(sim::FaultKind::Throw, qPrintable(failingCall)));
    QSignalSpy gesture(rig.worker, &MainPollWorker::handGesturePositionsFetched);
    // The prefix is escaped so that it matches literally. The name of the failing call must follow
    // somewhere after it, which ties the message to the fault that was added.
    const QRegularExpression expected(QStringLiteral("^\\[PollWorker\\] %1 .*%2")
                                          .arg(QRegularExpression::escape(prefix), failingCall));
    QTest::ignoreMessage(warning ? QtWarningMsg : QtDebugMsg, expected);
    sim::clearJournal();

    send(rig.worker, request);
    if (isPending(request))
        QTRY_VERIFY(countOf(*hand, qPrintable(failingCall)) > 0);
    rig.flush();
    // The journal records the call even though it throws, so a count of 1 also shows that the
    // worker did not try the command again.
    QCOMPARE(countOf(*hand, qPrintable(failingCall)), 1);
    if (request == Request::GesturePositions) {
        QCOMPARE(gesture.count(), 1);
        // Without this empty answer, a receiver waiting for the gesture's positions would hear
        // nothing after a failure.
        QVERIFY(gesture.first().at(0).value<std::vector<int16_t>>().empty());
    }

    // Still serving: the next request reaches the hand.
    sim::clearJournal();
    // In some rows the failing call is SetAllJointPositions itself. The journal was cleared just
    // before, so the count below holds only the call made by this request.
    send(rig.worker, Request::ImmediatePositions);
    rig.flush();
    QCOMPARE(countOf(*hand, "SetAllJointPositions"), 1);
}

QTEST_GUILESS_MAIN(TstMainPollWorkerSetpoints)
#include "tst_mainpollworker_setpoints.moc"
