// The user window's command routes: the pages' requests on their way to the
// poll worker, bound to the connection's session, and the worker's
// feedback on its way to the joint curves.
#include "backends/user/UserMainWindow.h"
#include "backends/user/UserMainWindowParts.h"

#include "backends/control/ControlPanelBackend.h"
#include "backends/handmodel/HandModelBackend.h"
#include "backends/joints/JointCurveBackend.h"
#include "connection/ConnectionBackend.h"
#include "poll/MainPollWorker.h"
#include "poll/PollStack.h"

namespace corvane::hmi {

using namespace userwindow;

// A slot of the joint curves as a handler of a command trace or of the
// worker's feedback; nothing is passed on while the curves do not exist.
template <typename Slot>
auto UserMainWindow::toCurves(Slot slot)
{
    // The pointer to the curves is read at each call and not when the connection is made, so
    // curves created or removed later are noticed. As the values parameter is generic, one handler
    // serves value lists of different types; the handler has its own copy and can move it on into
    // the slot.
    return [this, slot](qlonglong t, int joint, auto values) {
        if (jointCurveBackend_)
            (jointCurveBackend_->*slot)(t, joint, std::move(values));
    };
}

// Connects the window's request signals to the worker's slots by way of the poll stack's
// command(). A page's request thus makes two hops: the panel's signal is forwarded to a window
// signal, and that one is picked up here. Call it once for each window: Qt keeps every lambda
// connection, so a second call would send each request twice.
void UserMainWindow::routeWorkerRequests()
{
    // The pointer is copied into the handlers below, which tie the routes to the worker that
    // exists at this moment.
    MainPollWorker* w = pollWorker_;
    // Each request reaches the worker bound to the connection's session of
    // the moment it was given: one given for a hand that has gone since is
    // dropped there, whatever hand the worker has by then.
    const auto route = [this, w](auto signal, auto slot, const char* what) {
        // The window is the context object, so the handler runs in the window's thread and the
        // connection ends with the window. The parameter pack takes its number and types from the
        // signal, so the worker's slot has to accept the same list.
        connect(this, signal, this, [this, w, slot, what](auto... args) {
            // The closure owns copies of the arguments and does not depend on what the sender does
            // with its own. It is mutable so that these copies can be moved into the slot, which
            // also means it is good for one run only: a second would find vectors already emptied.
            pollStack_->command(what, [w, slot, args...]() mutable { (w->*slot)(std::move(args)...); });
        });
    };
    // The text goes to command() beside the call and repeats the slot's name. The compiler does
    // not compare the two, so a renamed slot needs its text changed by hand.
    route(&UserMainWindow::setPositionRequest, &MainPollWorker::requestSetPosition, "requestSetPosition");
    route(&UserMainWindow::setAllPositionsRequest, &MainPollWorker::requestSetAllPositions, "requestSetAllPositions");
    // The immediate variants take the same way through command() as the plain ones; they differ
    // only in the worker slot they end in.
    route(&UserMainWindow::setAllPositionsRequestImmediate, &MainPollWorker::requestSetAllPositionsImmediate,
          "requestSetAllPositionsImmediate");
    route(&UserMainWindow::sendAllMixPtRequest, &MainPollWorker::requestSetAllMixPt, "requestSetAllMixPt");
    route(&UserMainWindow::sendAllMixPtRequestImmediate, &MainPollWorker::requestSetAllMixPtImmediate,
          "requestSetAllMixPtImmediate");
    route(&UserMainWindow::sendAllMixPvtRequest, &MainPollWorker::requestSetAllMixPvt, "requestSetAllMixPvt");
    route(&UserMainWindow::sendAllMixPvtRequestImmediate, &MainPollWorker::requestSetAllMixPvtImmediate,
          "requestSetAllMixPvtImmediate");
    route(&UserMainWindow::setHandGestureRequest, &MainPollWorker::requestSetHandGesture, "requestSetHandGesture");
    route(&UserMainWindow::getHandGesturePositionsRequest, &MainPollWorker::requestGetHandGesturePositions,
          "requestGetHandGesturePositions");
    // Stopping and clearing errors go through command() like the motion requests, but nothing on
    // their way from the panel asks whether the device is responding.
    route(&UserMainWindow::stopAllMotionRequest, &MainPollWorker::requestStopAllMotion, "requestStopAllMotion");
    route(&UserMainWindow::clearAllErrorsRequest, &MainPollWorker::requestClearAllErrors, "requestClearAllErrors");
    route(&UserMainWindow::setControlModeRequest, &MainPollWorker::requestSetControlMode, "requestSetControlMode");
    route(&UserMainWindow::sendAllVelocityRequest, &MainPollWorker::requestSetAllVelocity, "requestSetAllVelocity");
    route(&UserMainWindow::sendAllVelocityRequestImmediate, &MainPollWorker::requestSetAllVelocityImmediate,
          "requestSetAllVelocityImmediate");
    route(&UserMainWindow::sendSingleVelocityRequest, &MainPollWorker::requestSetSingleVelocity,
          "requestSetSingleVelocity");
    route(&UserMainWindow::sendAllTorqueRequest, &MainPollWorker::requestSetAllTorque, "requestSetAllTorque");
    route(&UserMainWindow::sendAllTorqueRequestImmediate, &MainPollWorker::requestSetAllTorqueImmediate,
          "requestSetAllTorqueImmediate");
    route(&UserMainWindow::sendSingleTorqueRequest, &MainPollWorker::requestSetSingleTorque, "requestSetSingleTorque");
    route(&UserMainWindow::sendAllVoltageRequest, &MainPollWorker::requestSetAllVoltage, "requestSetAllVoltage");
    route(&UserMainWindow::sendAllVoltageRequestImmediate, &MainPollWorker::requestSetAllVoltageImmediate,
          "requestSetAllVoltageImmediate");
    route(&UserMainWindow::sendSingleVoltageRequest, &MainPollWorker::requestSetSingleVoltage,
          "requestSetSingleVoltage");
    route(&UserMainWindow::sendSingleMixPtRequest, &MainPollWorker::requestSetSingleMixPt, "requestSetSingleMixPt");
    route(&UserMainWindow::sendSingleMixPvtRequest, &MainPollWorker::requestSetSingleMixPvt, "requestSetSingleMixPvt");
}

// Command traces and the worker's feedback go on to the joint curves, when they exist.
void UserMainWindow::routeWorkerFeedback()
{
    MainPollWorker* w = pollWorker_;
    // Queued delivery moves the feedback from the worker's thread to the window's event loop, so
    // the worker does not wait for the curves and they are touched in the window's thread alone.
    // The argument types must be known to Qt's meta type system for this.
    const auto queued = Qt::QueuedConnection;
    // Whether the curves exist is checked on delivery: feedback still in the queue when they go is
    // dropped by toCurves().
    connect(w, &MainPollWorker::positionFeedbackImmediate, this,
            toCurves(&JointCurveBackend::onPositionFeedbackImmediate), queued);
    connect(w, &MainPollWorker::torqueFeedbackImmediate, this, toCurves(&JointCurveBackend::onTorqueFeedbackImmediate),
            queued);
    connect(w, &MainPollWorker::velocityFeedbackImmediate, this,
            toCurves(&JointCurveBackend::onVelocityFeedbackImmediate), queued);
    // The answer to a getHandGesturePositions request, handed to the panel instead of the curves.
    // The panel is checked on delivery too, as it may have gone while the answer was queued.
    connect(w, &MainPollWorker::handGesturePositionsFetched, this, [this](std::vector<int16_t> positions) {
        if (!controlPanelBackend_)
            return;
        // The worker reports signed values while the panel takes unsigned ones, so each is
        // converted on its own: 1000 stays 1000, and a negative value wraps, -1 becoming 65535. An
        // empty list stays empty.
        std::vector<uint16_t> unsignedPositions(positions.begin(), positions.end());
        controlPanelBackend_->onHandGesturePositionsFetched(unsignedPositions);
    }, queued);
}

// Forwards the panel's signals to the window's signals, from where routeWorkerRequests() takes
// them to the worker. The caller must pass an existing panel. The connections end by themselves
// when the panel or the window is destroyed.
void UserMainWindow::routeControlPanel(ControlPanelBackend* hub)
{
    MainPollWorker* w = pollWorker_;
    // The all-joint position requests, plain and mixed, pass only while the
    // device answers polls; every other request passes as it comes.
    const auto whileResponding = [this](auto signal) {
        // The flag is read each time a request arrives, not when the route is made. It turns true
        // once the device has answered the probe and false again in stopPolling(); a request that
        // comes in between is dropped and not kept for later.
        return [this, signal](auto... args) {
            if (deviceResponding_)
                emit (this->*signal)(std::move(args)...);
        };
    };
    connect(hub, &ControlPanelBackend::sendAllPositionRequest, this,
            whileResponding(&UserMainWindow::setAllPositionsRequest));
    connect(hub, &ControlPanelBackend::sendAllPositionRequestImmediate, this,
            whileResponding(&UserMainWindow::setAllPositionsRequestImmediate));
    connect(hub, &ControlPanelBackend::sendAllMixPtRequest, this,
            whileResponding(&UserMainWindow::sendAllMixPtRequest));
    connect(hub, &ControlPanelBackend::sendAllMixPtRequestImmediate, this,
            whileResponding(&UserMainWindow::sendAllMixPtRequestImmediate));
    connect(hub, &ControlPanelBackend::sendAllMixPvtRequest, this,
            whileResponding(&UserMainWindow::sendAllMixPvtRequest));
    connect(hub, &ControlPanelBackend::sendAllMixPvtRequestImmediate, this,
            whileResponding(&UserMainWindow::sendAllMixPvtRequestImmediate));

    // From here signals are joined directly to signals: the arguments pass unchanged and no
    // condition is applied.
    connect(hub, &ControlPanelBackend::sendPositionRequest, this, &UserMainWindow::setPositionRequest);
    connect(hub, &ControlPanelBackend::setHandGestureRequest, this, &UserMainWindow::setHandGestureRequest);
    connect(hub, &ControlPanelBackend::getHandGesturePositionsRequest, this,
            &UserMainWindow::getHandGesturePositionsRequest);
    connect(hub, &ControlPanelBackend::stopAllMotionRequest, this, &UserMainWindow::stopAllMotionRequest);
    connect(hub, &ControlPanelBackend::clearAllErrorsRequest, this, &UserMainWindow::clearAllErrorsRequest);
    connect(hub, &ControlPanelBackend::setControlModeRequest, this, &UserMainWindow::setControlModeRequest);
    // There is no window signal for this request, so the handler does itself what route() does for
    // the others and hands the worker call to command().
    connect(hub, &ControlPanelBackend::setPositionModeFineTuningRequest, this, [this, w](bool enable) {
        pollStack_->command("requestSetPositionFineTuneMode",
                            [w, enable] { w->requestSetPositionFineTuneMode(enable); });
    });
    connect(hub, &ControlPanelBackend::sendAllVelocityRequest, this, &UserMainWindow::sendAllVelocityRequest);
    connect(hub, &ControlPanelBackend::sendAllVelocityRequestImmediate, this,
            &UserMainWindow::sendAllVelocityRequestImmediate);
    connect(hub, &ControlPanelBackend::sendSingleVelocityRequest, this, &UserMainWindow::sendSingleVelocityRequest);
    connect(hub, &ControlPanelBackend::sendAllTorqueRequest, this, &UserMainWindow::sendAllTorqueRequest);
    connect(hub, &ControlPanelBackend::sendAllTorqueRequestImmediate, this,
            &UserMainWindow::sendAllTorqueRequestImmediate);
    connect(hub, &ControlPanelBackend::sendSingleTorqueRequest, this, &UserMainWindow::sendSingleTorqueRequest);
    connect(hub, &ControlPanelBackend::sendAllVoltageRequest, this, &UserMainWindow::sendAllVoltageRequest);
    connect(hub, &ControlPanelBackend::sendAllVoltageRequestImmediate, this,
            &UserMainWindow::sendAllVoltageRequestImmediate);
    connect(hub, &ControlPanelBackend::sendSingleVoltageRequest, this, &UserMainWindow::sendSingleVoltageRequest);
    connect(hub, &ControlPanelBackend::sendSingleMixPtRequest, this, &UserMainWindow::sendSingleMixPtRequest);
    connect(hub, &ControlPanelBackend::sendSingleMixPvtRequest, this, &UserMainWindow::sendSingleMixPvtRequest);

    // The traces go straight from the panel to the curves. They pass neither the worker nor the
    // check in whileResponding, so a trace can be drawn for a request that was held back.
    connect(hub, &ControlPanelBackend::positionCommand, this, toCurves(&JointCurveBackend::onPositionCommand));
    connect(hub, &ControlPanelBackend::torqueCommand, this, toCurves(&JointCurveBackend::onTorqueCommand));
    connect(hub, &ControlPanelBackend::velocityCommand, this, toCurves(&JointCurveBackend::onVelocityCommand));

    connect(hub, &ControlPanelBackend::showWarning, this, &UserMainWindow::showWarning);
    connect(hub, &ControlPanelBackend::showInfo, this, &UserMainWindow::showInfo);

    // The handler takes no argument and asks the panel for its present state, so it acts on the
    // value valid when it runs.
    connect(hub, &ControlPanelBackend::csvLogEnabledChanged, this, [this] {
        if (controlPanelBackend_->csvLogEnabled())
            startPollCsvLog();
        else
            stopPollCsvLog();
    });
    connect(hub, &ControlPanelBackend::actionCsvLogEnabledChanged, this,
            &UserMainWindow::updateActionCsvLogPath);
    // The action log needs both a running tester and the log switched on. The other branch is also
    // taken when a run starts with the log off, so endActionCsvLog() has to accept a call with no
    // log open.
    connect(hub, &ControlPanelBackend::testerRunningChanged, this, [this] {
        if (controlPanelBackend_->testerRunning() && controlPanelBackend_->actionCsvLogEnabled())
            startActionCsvLog();
        else
            endActionCsvLog();
    });
}

// Makes all routes in one go, and is meant to run once, after the backends have been created: a
// panel, hand model or connection that is missing now is skipped and not connected later.
void UserMainWindow::setupCommandRoutes()
{
    routeWorkerRequests();
    routeWorkerFeedback();
    if (ControlPanelBackend* hub = controlPanelBackend_)
        routeControlPanel(hub);

    if (HandModelBackend* model = handModelBackend_) {
        connect(model, &HandModelBackend::requestSetAllPositions, this, [this](std::vector<uint16_t> positions) {
            // While the device does not respond, a pose from the model is dropped as a whole, so
            // the sliders do not move to positions the hand was never sent.
            if (!deviceResponding_)
                return;
            // Emitting the window's own signal puts the pose on the same session-bound route as
            // the panel's requests.
            emit setAllPositionsRequestImmediate(positions);
            if (controlPanelBackend_)
                controlPanelBackend_->syncSliders(positions);
        });
    }

    if (ConnectionBackend* connection = currentConnection()) {
        connect(connection, &ConnectionBackend::errorOccurred, this, &UserMainWindow::errorOccurred);
        connect(connection, &ConnectionBackend::handTypeIndexChanged, this, [this] {
            // The connection is looked up again instead of being captured, so the handler works on
            // the one in use when the hand type changes, and does nothing if there is none.
            ConnectionBackend* c = currentConnection();
            if (!c)
                return;
            const int h = c->handTypeIndex();
            // The two setters count in opposite ways, the panel asking for the left hand and the
            // model for index 0, which is the right hand. Index 0 gives setLeftHand(false) and
            // setHandSide(true); index 1 gives setLeftHand(true) and setHandSide(false).
            if (controlPanelBackend_)
                controlPanelBackend_->setLeftHand(h != 0);
            if (handModelBackend_)
                handModelBackend_->setHandSide(h == 0);
        });
    }
}

} // namespace corvane::hmi
