// The engineering window's direct calls to a hand without the private
// interface, on the simulated hand: a refused single joint leaves the cache,
// the mixed call chosen by product, and the failure of every direct call
// shown with its page's title.
#include "CorvCommandsFixture.h"

using namespace corvane::hmi;
using namespace corvtest;
namespace sdk = corvane::kaldor;

// Emits the page's request signals directly, lets the window turn each one into a library call on
// the simulated hand, and reads the outcome from three places: the recorded call texts, the poll
// manager's cached joint positions and the window's warnings. A product is connected inside each
// test, because the product type decides which call is made. Faults are set on the connected hand,
// so they come after connectProduct() and before the signal. The checks follow the signal without
// a wait, so the calls have to be finished when the emit returns.
class TstCorvDirectCalls : public QObject, CorvCommandsFixture {
    Q_OBJECT

private slots:
    // Qt Test runs this pair around each data row as well as each plain test, so every row starts
    // with a newly opened window.
    void init() { openCommandsWindow(); }
    void cleanup() { closeCommandsWindow(); }

    void refusedSingleJointLeavesTheCache();
    void mixedCommandByProduct_data();
    void mixedCommandByProduct();
    void directCallFailures_data();
    void directCallFailures();
};

void TstCorvDirectCalls::refusedSingleJointLeavesTheCache()
{
    // A hand without the private interface answers a single joint directly;
    // a refusal (negative answer) changes nothing and shows nothing.
    connectProduct(sdk::ProductType::GrapnelG1);
    PollManager* polls = window_->pollManager();
    // 77 differs from the commanded 500, so any write to the cache after the refusal would show.
    polls->jointPositions[0] = 77;
    QSignalSpy warnings(window_.get(), &CorvMainWindow::showWarning);
    // The fault is spent on the first call: the same request further down gets through without its
    // removal.
    sim::addFault(*connection_->hand(), fault(sim::FaultKind::Empty, "SetJointPosition", 1));
    emit page_->positionSetRequested(1, 500);
    // Joints are numbered from 1 in requests and calls but from 0 in the cache: joint 1 is
    // jointPositions[0].
    QCOMPARE(callTexts("SetJointPosition").last(), QStringLiteral("SetJointPosition(joint=1,position=500)"));
    QCOMPARE(polls->jointPositions[0], int16_t(77));
    QCOMPARE(warnings.count(), 0);
    // An accepted one replaces the cached position with the answer.
    emit page_->positionSetRequested(1, 500);
    // Two, because the refused call was recorded too.
    QCOMPARE(callCount("SetJointPosition"), 2);
    // The answer's exact value is left open. It only has to differ from the marker and not be
    // negative, since a negative answer means refusal.
    QVERIFY(polls->jointPositions[0] != 77);
    QVERIFY(polls->jointPositions[0] >= 0);
    QCOMPARE(warnings.count(), 0);
}

void TstCorvDirectCalls::mixedCommandByProduct_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<QString>("call");
    // The request carries two positions but one speed and one torque. In the recorded call each
    // list has two entries, with 0 for the second joint: {10} becomes [10 0] and {20} becomes [20
    // 0]. The shorter call drops the speed altogether.
    const QString pt = QStringLiteral("MixControlByPT(positions=[500 600],torques=[20 0])");
    const QString pvt = QStringLiteral("MixControlByPVT(positions=[500 600],velocities=[10 0],torques=[20 0])");
    QTest::newRow("KaldorM2: positions and torques") << int(sdk::ProductType::KaldorM2) << pt;
    QTest::newRow("GrapnelG3: positions and torques") << int(sdk::ProductType::GrapnelG3) << pt;
    QTest::newRow("GrapnelG1: all three") << int(sdk::ProductType::GrapnelG1) << pvt;
    QTest::newRow("KaldorM1: all three") << int(sdk::ProductType::KaldorM1) << pvt;
    QTest::newRow("KaldorM4: all three") << int(sdk::ProductType::KaldorM4) << pvt;
}

void TstCorvDirectCalls::mixedCommandByProduct()
{
    // The aging test's positions with speeds and torques on a hand without
    // the private interface: the product chooses the library call.
    QFETCH(int, product);
    QFETCH(QString, call);
    connectProduct(sdk::ProductType::GrapnelG1);
    // The hand stays connected as a GrapnelG1 and only the type held by AppContext changes, so a
    // row such as KaldorM2 shows that the choice rests on this value.
    AppContext::instance()->setProductType(sdk::ProductType(product));
    PollManager* polls = window_->pollManager();
    polls->jointPositions[0] = 77;
    // Must stay at zero: the request is answered by a direct call and not handed to the poll
    // manager's worker.
    QSignalSpy toWorker(polls, &PollManager::requestSetPosSpeedTorque);
    QSignalSpy warnings(window_.get(), &CorvMainWindow::showWarning);
    emit page_->allPosSpeedTorqueSetRequested(U16{500, 600}, {10}, U16{20});
    // Joining the texts of both calls lets one comparison prove that the expected call was made
    // exactly once and the other not at all.
    QStringList mixed = callTexts("MixControlByPT") + callTexts("MixControlByPVT");
    QCOMPARE(mixed, QStringList{call});
    QCOMPARE(toWorker.count(), 0);
    QCOMPARE(warnings.count(), 0);
    // The commanded positions stand in the cache until the next poll.
    QCOMPARE(polls->jointPositions[0], int16_t(500));
}

void TstCorvDirectCalls::directCallFailures_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("otherType");

    const int m1 = int(sdk::ProductType::KaldorM1);
    const int m2 = int(sdk::ProductType::KaldorM2);
    const int g1 = int(sdk::ProductType::GrapnelG1);
    // Where the message reads "<operation> refused", the exception's own text has to reach the
    // operator unchanged.
    QTest::newRow("SetAllJointPositions") << g1 << "SetAllJointPositions" << "动作播放"
                                          << "SetAllJointPositions refused" << false;
    QTest::newRow("SetJointPosition") << g1 << "SetJointPosition" << "提示" << "SetJointPosition refused" << false;
    QTest::newRow("MixControlByPVT") << g1 << "MixControlByPVT" << "老化测试" << "MixControlByPVT refused" << false;
    QTest::newRow("SetHandGesture") << m1 << "SetHandGesture" << "预设动作" << "SetHandGesture refused" << false;
    QTest::newRow("SetMotorEnable") << m1 << "SetMotorEnable" << "提示" << "SetMotorEnable refused" << false;
    // Saving shows a fixed text instead of the exception's, so the row for the other exception
    // type expects the same message.
    QTest::newRow("SaveConfig") << m1 << "SaveConfig" << "保存" << "保存失败" << false;
    // An empty title means that no warning may appear; the message column is then not read.
    QTest::newRow("SetAllJointControlMode") << m2 << "SetAllJointControlMode" << "" << "" << false;
    // Failures that are no std::exception are caught all the same.
    QTest::newRow("SetMotorEnable, other type") << m1 << "SetMotorEnable" << "提示" << "unknown exception"
                                                << true;
    QTest::newRow("SetJointPosition, other type") << g1 << "SetJointPosition" << "提示"
                                                  << "unknown exception" << true;
    QTest::newRow("SaveConfig, other type") << m1 << "SaveConfig" << "保存" << "保存失败" << true;
}

void TstCorvDirectCalls::directCallFailures()
{
    QFETCH(int, product);
    QFETCH(QString, operation);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(bool, otherType);
    connectProduct(sdk::ProductType(product));
    PollManager* polls = window_->pollManager();
    // Every joint gets the marker, since a request for all joints could alter any entry.
    for (int16_t& p : polls->jointPositions)
        p = 77;
    // The states are remembered rather than assumed, so the check holds whatever they are after
    // connecting.
    const QString enableBefore = page_->enableState();
    const bool calibrationEnableBefore = window_->calibrationBackend()->enableHighlighted();
    sim::addFault(*connection_->hand(),
                  fault(otherType ? sim::FaultKind::ThrowOther : sim::FaultKind::Throw, qPrintable(operation), 1));
    // Created after connecting, so that only warnings raised by the request itself are counted.
    QSignalSpy warnings(window_.get(), &CorvMainWindow::showWarning);

    // The row's operation name picks the signal that leads to that call. Any name not listed falls
    // to applyControlMode(), and the call count below fails if that was wrong.
    if (operation == "SetAllJointPositions")
        emit page_->allPositionSetRequested(U16{500});
    else if (operation == "SetJointPosition")
        emit page_->positionSetRequested(1, 500);
    else if (operation == "MixControlByPVT")
        emit page_->allPosSpeedTorqueSetRequested(U16{500}, {10}, U16{20});
    else if (operation == "SetHandGesture")
        emit page_->setHandGestureRequest(2);
    else if (operation == "SetMotorEnable")
        emit page_->powerStateRequested(true);
    else if (operation == "SaveConfig")
        emit page_->saveConfigRequested();
    else
        page_->applyControlMode(0);

    // Exactly one call: a failed one is recorded and not tried again.
    QCOMPARE(callCount(qPrintable(operation)), 1);
    if (title.isEmpty()) {
        QCOMPARE(warnings.count(), 0);
    } else {
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.first().at(0).toString(), title);
        QCOMPARE(warnings.first().at(1).toString(), message);
    }
    // A failed call changes no cache or page state.
    for (int16_t p : polls->jointPositions)
        QCOMPARE(p, int16_t(77));
    // Matters most for SetMotorEnable: the page asked for power on, and a failure must not show
    // the motors as enabled.
    QCOMPARE(page_->enableState(), enableBefore);
    QCOMPARE(window_->calibrationBackend()->enableHighlighted(), calibrationEnableBefore);
    // An exception from one command must not cost the connection.
    QVERIFY(connection_->connected());
}

QTEST_MAIN(TstCorvDirectCalls)
#include "tst_corvdirectcalls.moc"
