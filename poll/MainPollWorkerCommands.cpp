// The commands the poll worker sends on its thread: the pending set-point
// and its send timer, the immediate all-joint and single-joint set-points,
// the action log's rows and the hand commands.
#include "poll/MainPollWorker.h"

#include "app/FileLog.h"
#include "poll/LibraryFailureLog.h"

#include <QDateTime>
#include <QDebug>
#include <QList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

namespace {

// Fill-ins for joints that an immediate all-joint mixed request names no torque or velocity for.
// The coalesced requests don't use them: their lists go to the hand with the length the caller
// gave.
constexpr int kDefaultMixTorque = 300;
constexpr int kDefaultMixVelocity = 8000;

// Wall-clock milliseconds, used for the feedback signals as well as the action log's rows, so the
// two can be compared. A change of the system clock shifts both.
qlonglong nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Widened copy for the debug lines. Each int16_t or uchar element fits in an int, so the log shows
// the numbers as they were sent or read.
template <typename T>
QList<int> asIntList(const std::vector<T>& values)
{
    QList<int> list;
    list.reserve(qsizetype(values.size()));
    for (const T& v : values)
        list.append(int(v));
    return list;
}

// Element-by-element static_cast with no range check. Between 16-bit types the bit pattern
// survives: -500 becomes 65036 as uint16_t and -500 again as int16_t. The torque and velocity
// paths below rely on this.
template <typename Out, typename In>
std::vector<Out> convertAll(const std::vector<In>& values)
{
    std::vector<Out> out;
    out.reserve(values.size());
    for (const In& v : values)
        out.push_back(static_cast<Out>(v));
    return out;
}

// The library numbers joints with one byte; an index outside it would wrap
// onto another joint.
bool toJointId(int index, uint8_t* id, const char* slot)
{
    // Without the check, 257 would be cut to 1 and move joint 1. On failure *id is left untouched,
    // so a caller has to return before it uses the id.
    if (index < 0 || index > 255) {
        qWarning().noquote() << QStringLiteral("[PollWorker] %1: joint index out of range").arg(QLatin1String(slot))
                             << index;
        return false;
    }
    *id = uint8_t(index);
    return true;
}

// Per-joint lists of the mixed calls' answers, matched by joint id: n zeros,
// then element id-1 for every record of a joint in 1..n that carries the value.
struct FeedbackLists {
    std::vector<int16_t> position;
    std::vector<int16_t> velocity;
    // Callers emit this list through torqueFeedbackImmediate: the torque feedback of the mixed
    // calls is the motor current from the answer.
    std::vector<int16_t> current;
};

// Turns answer records, in whatever order they come, into lists indexed by joint. With n = 3, a
// record of joint 2 with position 500 and one of joint 5 give position {0, 500, 0}; joint 5 is
// skipped. A 0 can therefore mean "no value" as well as a measured zero, and of two records for
// one joint the later one wins.
FeedbackLists feedbackFor(const std::vector<sdk::JointFeedback>& records, std::size_t n)
{
    FeedbackLists lists{std::vector<int16_t>(n, 0), std::vector<int16_t>(n, 0), std::vector<int16_t>(n, 0)};
    for (const sdk::JointFeedback& record : records) {
        const std::size_t id = record.jointId();
        // The id is unsigned, so an id of 0 has to be turned away before id - 1 is formed, which
        // would otherwise wrap to a huge index.
        if (id < 1 || id > n)
            continue;
        if (record.position)
            lists.position[id - 1] = *record.position;
        if (record.velocity)
            lists.velocity[id - 1] = *record.velocity;
        if (record.current)
            lists.current[id - 1] = *record.current;
    }
    return lists;
}

// Returns exactly n values: the given ones first, then the fallback. {100} with n = 3 and fallback
// 300 gives {100, 300, 300}; values past n are dropped. Negative values are kept as their 16-bit
// pattern, which a later cast to int16_t restores.
std::vector<uint16_t> withDefaults(const std::vector<int>& values, std::size_t n, int fallback)
{
    std::vector<uint16_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = uint16_t(i < values.size() ? values[i] : fallback);
    return out;
}

} // namespace

// Each call passes its own lambda type, so the template body has to be visible where it is called.
// It stands in this source file, and a call from another one would not link.
template <typename Fn>
bool MainPollWorker::withHand(QtMsgType level, const char* failure, Fn&& fn)
{
    // The copy keeps the link open until the call has returned.
    const HandLease lease = callLease();
    // The pointer may be used only while the lease above lives, that is, within this call. The
    // lambdas get it as an argument and must not store it.
    sdk::Kaldor* const hand = lease.hand();
    if (!hand)
        return false;
    // fn runs to its end inside this statement, which is why callers may capture their parameters
    // and locals by reference.
    logLibraryFailure(level, failure, [&] { fn(hand); });
    // True says that a hand was there and fn was started, not that the command succeeded: an early
    // return or a logged library exception in fn ends here too.
    return true;
}

// ---- pending set-points ----

void MainPollWorker::dropPendingSetpoint()
{
    // Kind, lists and timers are reset together. A kind left set with its lists cleared would
    // still count as pending at the next tick of the send timer.
    pendingKind_ = PendingSetpointKind::None;
    pendingPositions_.clear();
    pendingTorques_.clear();
    pendingVelocities_.clear();
    pendingVoltages_.clear();
    sendTimer_->stop();
    stopTimer_->stop();
}

// Replaces the whole pending set-point, whatever kind it had. Callers pass {} for the lists their
// kind doesn't use, so nothing of an older request of another kind stays behind.
void MainPollWorker::storePending(PendingSetpointKind kind, std::vector<uint16_t> positions,
                                  std::vector<int> torques, std::vector<int> velocities,
                                  std::vector<int16_t> voltages)
{
    pendingKind_ = kind;
    pendingPositions_ = std::move(positions);
    pendingTorques_ = std::move(torques);
    pendingVelocities_ = std::move(velocities);
    pendingVoltages_ = std::move(voltages);
    // A running send timer is left alone, because start() would begin its interval anew. With a 20
    // ms interval and a request every 5 ms, restarting would put off the send for as long as
    // requests keep coming; this way the timer fires on schedule and takes the newest values.
    if (!sendTimer_->isActive())
        sendTimer_->start();
    // Started on every request, unlike the send timer: QTimer::start() restarts a running timer,
    // so its interval counts from the newest set-point.
    stopTimer_->start();
}

void MainPollWorker::requestSetAllPositions(std::vector<uint16_t> positions)
{
    // While paused or stopped the request is dropped, not kept for later, so resuming doesn't
    // replay old targets. The other coalesced requests do the same.
    if (gated())
        return;
    storePending(PendingSetpointKind::Positions, std::move(positions), {}, {}, {});
}

void MainPollWorker::requestSetAllMixPt(std::vector<uint16_t> positions, std::vector<int> torque_values)
{
    if (gated())
        return;
    storePending(PendingSetpointKind::MixPt, std::move(positions), std::move(torque_values), {}, {});
}

void MainPollWorker::requestSetAllMixPvt(std::vector<uint16_t> positions, std::vector<int> torque_values,
                                         std::vector<int> velocity_values)
{
    if (gated())
        return;
    storePending(PendingSetpointKind::MixPvt, std::move(positions), std::move(torque_values),
                 std::move(velocity_values), {});
}

void MainPollWorker::requestSetAllVelocity(std::vector<int16_t> velocities)
{
    if (gated())
        return;
    // Velocities are kept as int because pendingVelocities_ also serves requestSetAllMixPvt, which
    // takes int values. sendPendingControlFrame narrows them again.
    storePending(PendingSetpointKind::Velocity, {}, {}, convertAll<int>(velocities), {});
}

void MainPollWorker::requestSetAllTorque(std::vector<uint16_t> positions, std::vector<uint16_t> torques)
{
    if (gated())
        return;
    storePending(PendingSetpointKind::Torque, std::move(positions), convertAll<int>(torques), {}, {});
}

void MainPollWorker::requestSetAllVoltage(std::vector<int16_t> voltages)
{
    if (gated())
        return;
    storePending(PendingSetpointKind::Voltage, {}, {}, {}, std::move(voltages));
}

// Sends the set-point that storePending left. The lists are moved out inside the lambda, so
// without a hand nothing is taken and the set-point stays pending until a later tick, a newer
// request or dropPendingSetpoint.
void MainPollWorker::sendPendingControlFrame()
{
    // The gate is read again here because the owner may have paused the worker after the request
    // was stored. An empty kind is the usual case of a tick with nothing new to send.
    if (pendingKind_ == PendingSetpointKind::None || gated())
        return;
    withHand(QtWarningMsg, "[PollWorker] sendPendingControlFrame exception:", [this](sdk::Kaldor* hand) {
        // Each pending set-point is sent at most once, whatever the outcome.
        const PendingSetpointKind kind = std::exchange(pendingKind_, PendingSetpointKind::None);
        // The members are emptied before the library call, so an exception from the hand can't
        // leave half of a set-point behind for the next tick.
        const std::vector<uint16_t> positions = std::exchange(pendingPositions_, {});
        // Narrowing undoes the widening of requestSetAllVelocity and requestSetAllTorque, so their
        // values come back unchanged.
        const std::vector<uint16_t> torques = convertAll<uint16_t>(std::exchange(pendingTorques_, {}));
        const std::vector<int16_t> velocities = convertAll<int16_t>(std::exchange(pendingVelocities_, {}));
        const std::vector<int16_t> voltages = std::exchange(pendingVoltages_, {});
        // Sizes the feedback lists of the mixed calls: listeners get one value for each commanded
        // position, however many records the hand answers with.
        const std::size_t n = positions.size();

        switch (kind) {
        case PendingSetpointKind::Positions: {
            // An empty list would command no joint, so neither a call nor a feedback signal is
            // made. The other cases test their own main list the same way.
            if (positions.empty())
                break;
            std::vector<int16_t> feedback = hand->SetAllJointPositions(positions);
            emit positionFeedbackImmediate(nowMs(), 0, std::move(feedback));
            break;
        }
        case PendingSetpointKind::MixPt: {
            if (positions.empty())
                break;
            FeedbackLists fb = feedbackFor(hand->MixControlByPT(positions, torques), n);
            // One timestamp for all signals of this answer, so a listener can match position and
            // torque values that belong together.
            const qlonglong t = nowMs();
            emit positionFeedbackImmediate(t, 0, std::move(fb.position));
            emit torqueFeedbackImmediate(t, 0, std::move(fb.current));
            break;
        }
        case PendingSetpointKind::MixPvt: {
            if (positions.empty())
                break;
            FeedbackLists fb = feedbackFor(hand->MixControlByPVT(positions, velocities, torques), n);
            const qlonglong t = nowMs();
            emit positionFeedbackImmediate(t, 0, std::move(fb.position));
            emit torqueFeedbackImmediate(t, 0, std::move(fb.current));
            emit velocityFeedbackImmediate(t, 0, std::move(fb.velocity));
            break;
        }
        case PendingSetpointKind::Velocity:
            if (!velocities.empty())
                hand->SetAllJointMotorVelocity(velocities);
            break;
        case PendingSetpointKind::Torque: {
            if (positions.empty())
                break;
            // A KaldorM2 takes motor torques directly and gives no feedback here. Other hands get
            // the torques through the mixed call, which also needs the positions and answers with
            // records to emit.
            if (auto* m2 = dynamic_cast<sdk::KaldorM2*>(hand)) {
                // Torques travel as uint16_t and become signed here by their bit pattern: 65436 is
                // sent as -100.
                m2->SetAllJointMotorTorque(convertAll<int16_t>(torques));
            } else {
                FeedbackLists fb = feedbackFor(hand->MixControlByPT(positions, torques), n);
                emit positionFeedbackImmediate(nowMs(), 0, std::move(fb.position));
            }
            break;
        }
        case PendingSetpointKind::Voltage:
            if (voltages.empty())
                break;
            if (auto* m2 = dynamic_cast<sdk::KaldorM2*>(hand))
                m2->SetAllJointMotorVoltage(voltages);
            else
                qWarning() << "[PollWorker] sendPendingControlFrame: voltage mode only supported on K12";
            break;
        case PendingSetpointKind::None:
            break;
        }
    });
}

// ---- immediate all-joint set-points ----

bool MainPollWorker::beginImmediate()
{
    // A gated request leaves the pending set-point and its timers as they are; only an accepted
    // one clears them.
    if (gated())
        return false;
    // Needed before the immediate send: otherwise the next tick of the send timer would send an
    // older pending set-point after this one and override it. The drop happens even if it then
    // turns out that there is no hand.
    dropPendingSetpoint();
    return true;
}

void MainPollWorker::requestSetAllPositionsImmediate(std::vector<uint16_t> positions)
{
    if (!beginImmediate())
        return;
    withHand(QtWarningMsg, "[PollWorker] requestSetAllPositionsImmediate exception:", [&](sdk::Kaldor* hand) {
        std::vector<int16_t> feedback = hand->SetAllJointPositions(positions);
        // Emitted before the row is written, because writeActionRow may make further reads on the
        // hand and would delay the feedback. The list is copied, not moved, since the row still
        // needs it.
        emit positionFeedbackImmediate(nowMs(), 0, feedback);
        // This call's answer holds positions only. The null pointers make the torque and velocity
        // groups zeros and have the currents read from the hand.
        writeActionRow(hand, positions, feedback, nullptr, nullptr, nullptr);
    });
}

void MainPollWorker::requestSetAllMixPtImmediate(std::vector<uint16_t> positions, std::vector<int> torque_values)
{
    if (!beginImmediate())
        return;
    withHand(QtWarningMsg, "[PollWorker] requestSetAllMixPtImmediate exception:", [&](sdk::Kaldor* hand) {
        const std::size_t n = positions.size();
        const std::vector<uint16_t> torques = withDefaults(torque_values, n, kDefaultMixTorque);
        FeedbackLists fb = feedbackFor(hand->MixControlByPT(positions, torques), n);
        const qlonglong t = nowMs();
        emit positionFeedbackImmediate(t, 0, fb.position);
        emit torqueFeedbackImmediate(t, 0, fb.current);
        // The velocities and currents of the answer are passed on, so the row needs only two more
        // reads, temperatures and errors.
        writeActionRow(hand, positions, fb.position, &torque_values, &fb.velocity, &fb.current);
    });
}

void MainPollWorker::requestSetAllMixPvtImmediate(std::vector<uint16_t> positions, std::vector<int> torque_values,
                                                  std::vector<int> velocity_values)
{
    if (!beginImmediate())
        return;
    withHand(QtWarningMsg, "[PollWorker] requestSetAllMixPvtImmediate exception:", [&](sdk::Kaldor* hand) {
        const std::size_t n = positions.size();
        const std::vector<uint16_t> torques = withDefaults(torque_values, n, kDefaultMixTorque);
        // withDefaults yields uint16_t, and the second conversion restores the sign: a requested
        // -500 passes through 65036 and is sent as -500. The default 8000 fits both types.
        const std::vector<int16_t> velocities =
            convertAll<int16_t>(withDefaults(velocity_values, n, kDefaultMixVelocity));
        FeedbackLists fb = feedbackFor(hand->MixControlByPVT(positions, velocities, torques), n);
        const qlonglong t = nowMs();
        emit positionFeedbackImmediate(t, 0, fb.position);
        emit torqueFeedbackImmediate(t, 0, fb.current);
        emit velocityFeedbackImmediate(t, 0, fb.velocity);
        writeActionRow(hand, positions, fb.position, &torque_values, &fb.velocity, &fb.current);
    });
}

void MainPollWorker::requestSetAllTorqueImmediate(std::vector<uint16_t> positions, std::vector<uint16_t> torques)
{
    if (!beginImmediate())
        return;
    withHand(QtWarningMsg, "[PollWorker] requestSetAllTorqueImmediate exception:", [&](sdk::Kaldor* hand) {
        if (auto* m2 = dynamic_cast<sdk::KaldorM2*>(hand)) {
            m2->SetAllJointMotorTorque(convertAll<int16_t>(torques));
            qDebug() << "[PollWorker] requestSetAllTorqueImmediate: sent" << torques.size()
                     << "torque values via SetAllJointMotorTorque";
        } else {
            // The answer is not used: unlike the coalesced torque request, this one emits no
            // position feedback on either branch.
            hand->MixControlByPT(positions, torques);
            qDebug() << "[PollWorker] requestSetAllTorqueImmediate: sent" << torques.size()
                     << "torque values via MixControlByPT (fallback)";
        }
    });
}

void MainPollWorker::requestSetAllVelocityImmediate(std::vector<int16_t> velocities)
{
    if (!beginImmediate())
        return;
    withHand(QtWarningMsg, "[PollWorker] requestSetAllVelocityImmediate exception:", [&](sdk::Kaldor* hand) {
        hand->SetAllJointMotorVelocity(velocities);
        // Separates the write from the readback. The sleep blocks the worker's thread, so polls
        // and queued requests wait behind it. The readback goes to the debug log only; no velocity
        // signal is emitted.
        QThread::msleep(20);
        const std::vector<int16_t> readback = hand->GetAllJointMotorVelocity();
        qDebug() << "[PollWorker] requestSetAllVelocityImmediate:"
                 << "requested =" << asIntList(velocities) << "readback =" << asIntList(readback);
    });
}

void MainPollWorker::requestSetAllVoltageImmediate(std::vector<int16_t> voltages)
{
    if (!beginImmediate())
        return;
    withHand(QtWarningMsg, "[PollWorker] requestSetAllVoltageImmediate exception:", [&](sdk::Kaldor* hand) {
        if (auto* m2 = dynamic_cast<sdk::KaldorM2*>(hand)) {
            m2->SetAllJointMotorVoltage(voltages);
            qDebug() << "[PollWorker] requestSetAllVoltageImmediate: sent" << voltages.size() << "voltage values";
        } else {
            qWarning() << "[PollWorker] requestSetAllVoltageImmediate: voltage mode only supported on K12";
        }
    });
}

// Writes one row of seven groups with n cells each: commanded positions, position feedback,
// torques, velocities, currents, temperatures, error codes. Each path below has to append exactly
// n cells per group, or later values slide under the wrong column. With 6 columns a row has 42
// cells.
void MainPollWorker::writeActionRow(sdk::Kaldor* hand, const std::vector<uint16_t>& positions,
                                    const std::vector<int16_t>& feedbackPositions, const std::vector<int>* torques,
                                    const std::vector<int16_t>* feedbackVelocities,
                                    const std::vector<int16_t>* feedbackCurrents)
{
    // A plain pointer is enough here: actionCsvLog_ belongs to this thread and isn't replaced
    // while the row is being built.
    FileLog* const log = actionCsvLog_.get();
    if (!actionCsvLogEnabled_.load() || !log)
        return;

    const int columns = actionCsvColumns_.load();
    const std::size_t n = columns > 0 ? std::size_t(columns) : positions.size();
    QStringList cells;
    cells.reserve(qsizetype(7 * n));
    // Pads or cuts a list to n cells. With n = 7 and six values, the seventh cell is "0"; an
    // eighth value would be left out.
    const auto appendGroup = [&cells, n](const auto& values) {
        for (std::size_t i = 0; i < n; ++i)
            cells.append(i < values.size() ? QString::number(values[i]) : QStringLiteral("0"));
    };
    const auto appendZeros = [&cells, n](std::size_t groups) {
        for (std::size_t i = 0; i < groups * n; ++i)
            cells.append(QStringLiteral("0"));
    };

    appendGroup(positions);
    appendGroup(feedbackPositions);
    if (torques)
        appendGroup(*torques);
    else
        appendZeros(1);
    if (feedbackVelocities)
        appendGroup(*feedbackVelocities);
    else
        appendZeros(1);

    // Reads made now, in group order; the first that fails zeroes its group
    // and every later one.
    std::size_t groupsLeft = 3;
    // Caught here so that a failed read still leaves a complete row and doesn't reach withHand,
    // which would log it as a failure of the set-point that was already sent.
    try {
        if (feedbackCurrents) {
            appendGroup(*feedbackCurrents);
        } else {
            const std::vector<int16_t> currents = hand->GetAllJointMotorCurrent();
            appendGroup(currents);
        }
        // Counted down only once the group is fully appended. If the temperature read throws,
        // groupsLeft is 2, and the handler adds zeros for temperatures and error codes, 12 cells
        // with 6 columns.
        --groupsLeft;
        const std::vector<int16_t> temperatures = hand->GetAllJointMotorTemperature();
        appendGroup(temperatures);
        --groupsLeft;
        const std::vector<sdk::JointMotorErrorReport> errors = hand->GetAllJointMotorErrorReport();
        std::vector<uint16_t> codes;
        codes.reserve(errors.size());
        for (const auto& e : errors)
            codes.push_back(e.errorCode);
        appendGroup(codes);
        --groupsLeft;
    } catch (...) {
        appendZeros(groupsLeft);
    }

    FileLogRow row;
    row.cells = std::move(cells);
    // Taken after the reads, so the row's time is that of its completion, not earlier than the
    // timestamp of the feedback signal for the same command.
    row.timestampMs = nowMs();
    log->enqueueRow(row);
}

// ---- single joints ----

void MainPollWorker::requestSetPosition(int index, int pos)
{
    // Unlike the all-joint immediate requests, the single-joint ones check the gate only and leave
    // a pending all-joint set-point in place, which may still be sent after them.
    if (gated())
        return;
    const bool sent = withHand(QtWarningMsg, "[PollWorker] requestSetPosition exception:", [&](sdk::Kaldor* hand) {
        uint8_t joint = 0;
        if (!toJointId(index, &joint, "requestSetPosition"))
            return;
        const int16_t feedback = hand->SetJointPosition(joint, uint16_t(pos));
        // The signal carries the 1-based index and a list of one value, which tells it apart from
        // an all-joint answer with index 0.
        emit positionFeedbackImmediate(nowMs(), index, {feedback});
    });
    // Reached only without a hand. A rejected index or a library exception has logged its own
    // message by then and leaves sent true.
    if (!sent)
        qWarning() << "[PollWorker] requestSetPosition: hand_ is null, skipping";
}

void MainPollWorker::requestSetSingleMixPt(int index, int16_t position, int16_t torque)
{
    if (gated())
        return;
    withHand(QtWarningMsg, "[PollWorker] requestSetSingleMixPt exception:", [&](sdk::Kaldor* hand) {
        uint8_t joint = 0;
        if (!toJointId(index, &joint, "requestSetSingleMixPt"))
            return;
        const sdk::JointFeedback fb = hand->SetJointMixCtrlPT(joint, uint16_t(position), uint16_t(torque));
        const qlonglong t = nowMs();
        // If the answer lacks a value, the requested one is reported in its place. This differs
        // from feedbackFor, where a missing value reads as 0.
        emit positionFeedbackImmediate(t, index, {fb.position.value_or(position)});
        emit torqueFeedbackImmediate(t, index, {fb.current.value_or(torque)});
    });
}

void MainPollWorker::requestSetSingleMixPvt(int index, int16_t position, int16_t velocity, int16_t torque)
{
    if (gated())
        return;
    withHand(QtWarningMsg, "[PollWorker] requestSetSingleMixPvt exception:", [&](sdk::Kaldor* hand) {
        uint8_t joint = 0;
        if (!toJointId(index, &joint, "requestSetSingleMixPvt"))
            return;
        const sdk::JointFeedback fb =
            hand->SetJointMixCtrlPVT(joint, uint16_t(position), velocity, uint16_t(torque));
        const qlonglong t = nowMs();
        emit positionFeedbackImmediate(t, index, {fb.position.value_or(position)});
        emit torqueFeedbackImmediate(t, index, {fb.current.value_or(torque)});
        // Same fallback for the velocity. All three signals share the timestamp taken after the
        // call returned.
        emit velocityFeedbackImmediate(t, index, {fb.velocity.value_or(velocity)});
    });
}

void MainPollWorker::requestSetSingleVelocity(int index, int16_t velocity)
{
    if (gated())
        return;
    withHand(QtWarningMsg, "[PollWorker] requestSetSingleVelocity exception:", [&](sdk::Kaldor* hand) {
        uint8_t joint = 0;
        if (!toJointId(index, &joint, "requestSetSingleVelocity"))
            return;
        hand->SetJointMotorVelocity(joint, velocity);
        // Holds the worker's thread for 20 ms before the readback, which is only logged.
        QThread::msleep(20);
        const int16_t readback = hand->GetJointMotorVelocity(joint);
        qDebug() << "[PollWorker] requestSetSingleVelocity:"
                 << "motor =" << index << "requested =" << velocity << "readback =" << readback;
    });
}

void MainPollWorker::requestSetSingleTorque(int index, int16_t torque)
{
    if (gated())
        return;
    withHand(QtWarningMsg, "[PollWorker] requestSetSingleTorque exception:", [&](sdk::Kaldor* hand) {
        auto* const m2 = dynamic_cast<sdk::KaldorM2*>(hand);
        uint8_t joint = 0;
        // On a hand that isn't a KaldorM2 the request ends without a log line; the index is
        // checked, and a bad one reported, only for a KaldorM2.
        if (!m2 || !toJointId(index, &joint, "requestSetSingleTorque"))
            return;
        m2->SetJointMotorTorque(joint, torque);
        qDebug() << "[PollWorker] requestSetSingleTorque: motor" << index << "torque" << torque;
    });
}

void MainPollWorker::requestSetSingleVoltage(int index, int16_t voltage)
{
    if (gated())
        return;
    const bool sent = withHand(QtWarningMsg, "[PollWorker] requestSetSingleVoltage exception:", [&](sdk::Kaldor* hand) {
        auto* const m2 = dynamic_cast<sdk::KaldorM2*>(hand);
        if (!m2) {
            qWarning() << "[PollWorker] requestSetSingleVoltage: K12 interface unavailable";
            return;
        }
        // Tighter than toJointId, as only joints 1 to 12 are accepted. It also guarantees that the
        // cast to uint8_t below loses nothing.
        if (index < 1 || index > 12) {
            qWarning() << "[PollWorker] requestSetSingleVoltage: invalid motor index" << index;
            return;
        }
        const uint8_t joint = uint8_t(index);
        // The order matters: the joint is switched to voltage mode before it gets a voltage. If
        // the switch or the readback throws, the lambda is left and no voltage is sent. The joint
        // stays in this mode afterwards.
        m2->SetJointControlMode(joint, 4); // voltage mode
        QThread::msleep(50);
        // For the log line only; the voltage is sent whichever mode is read back.
        const uint8_t mode = m2->GetJointControlMode(joint);
        m2->SetJointMotorVoltage(joint, voltage);
        // With the pause above, one request keeps the worker's thread busy for at least 100 ms,
        // and polls and other requests wait that long.
        QThread::msleep(50);
        qDebug() << "[PollWorker] requestSetSingleVoltage:"
                 << "motor =" << index << "mode readback =" << int(mode) << "requested =" << voltage << "sent";
    });
    if (!sent)
        qWarning() << "[PollWorker] requestSetSingleVoltage: hand_ is null, skipping";
}

// ---- commands ----

void MainPollWorker::requestSetHandGesture(int gestureNum)
{
    // There is no gated() check here or in the commands below, so they also work while polling is
    // paused. Without a hand this one does nothing and emits nothing.
    withHand(QtDebugMsg, "[PollWorker] requestSetHandGesture:", [&](sdk::Kaldor* hand) {
        hand->SetHandGesture(gestureNum);
        std::vector<int16_t> positions = hand->GetHandGesturePositions(gestureNum);
        // Positions are announced only if the hand returned some and isn't a GrapnelG1. If
        // SetHandGesture throws, they aren't fetched at all.
        if (!positions.empty() && !dynamic_cast<sdk::GrapnelG1*>(hand))
            emit handGesturePositionsFetched(std::move(positions));
    });
}

void MainPollWorker::requestGetHandGesturePositions(int gestureNum)
{
    // Every request is answered once: empty without a hand or after a failure.
    std::vector<int16_t> positions;
    // The result goes into the outer list, which stays empty if there is no hand or the call
    // throws before the assignment. The emit below stands outside the lambda so that it runs in
    // those cases too.
    withHand(QtDebugMsg, "[PollWorker] requestGetHandGesturePositions:",
             [&](sdk::Kaldor* hand) { positions = hand->GetHandGesturePositions(gestureNum); });
    emit handGesturePositionsFetched(std::move(positions));
}

void MainPollWorker::requestStopAllMotion(int jointCount)
{
    withHand(QtDebugMsg, "[PollWorker] requestStopAllMotion:", [&](sdk::Kaldor* hand) {
        // Motion is stopped by commanding velocity 0 to jointCount joints. A negative count is
        // raised to 0 first, because as std::size_t it would become an enormous list size.
        hand->SetAllJointMotorVelocity(std::vector<int16_t>(std::size_t(std::max(0, jointCount)), 0));
    });
}

void MainPollWorker::requestClearAllErrors(int jointCount)
{
    Q_UNUSED(jointCount);
    // Only a KaldorM4 is sent the call; for other hands the request ends silently. ClearAllErrors
    // takes no joint count, hence the unused parameter.
    withHand(QtDebugMsg, "[PollWorker] requestClearAllErrors:", [](sdk::Kaldor* hand) {
        if (auto* const m4 = dynamic_cast<sdk::KaldorM4*>(hand))
            m4->ClearAllErrors();
    });
}

void MainPollWorker::requestSetControlMode(std::vector<uchar> modes)
{
    const bool handSet =
        withHand(QtWarningMsg, "[PollWorker] requestSetControlMode: batch write failed:", [&](sdk::Kaldor* hand) {
            // Control modes are reached through an interface that is looked up at run time, so
            // this request isn't tied to one hand class.
            auto* const control = dynamic_cast<sdk::IControlMode*>(hand);
            if (!control) {
                qWarning() << "[PollWorker] requestSetControlMode: dynamic_cast to IControlMode failed";
                return;
            }
            qDebug() << "[PollWorker] requestSetControlMode: setting" << modes.size() << "joints, requested ="
                     << asIntList(modes);
            // A KaldorM2 has to get exactly 12 modes, and a list of another length is refused
            // before anything is written. For other hands the length is passed on unchecked.
            if (dynamic_cast<sdk::KaldorM2*>(hand) && modes.size() != 12) {
                qWarning() << "[PollWorker] requestSetControlMode: K12 mode count mismatch" << modes.size();
                return;
            }
            control->SetAllJointControlMode(modes);
            QThread::msleep(20);
            // The readback has its own failure log. Without it, an exception here would reach
            // withHand and be reported as a failed batch write, although the write had already
            // returned.
            logLibraryFailure(QtWarningMsg, "[PollWorker] requestSetControlMode: mode readback failed:", [control] {
                const std::vector<uint8_t> readback = control->GetAllJointControlMode();
                qDebug() << "[PollWorker] requestSetControlMode: mode readback =" << asIntList(readback);
            });
        });
    // False means there was no hand. A missing interface or a wrong mode count also ends the
    // request, but with the warnings given above.
    if (!handSet)
        qWarning() << "[PollWorker] requestSetControlMode: hand_ is null, skipping";
}

void MainPollWorker::requestSetPositionFineTuneMode(bool enable)
{
    const bool handSet =
        withHand(QtWarningMsg, "[PollWorker] requestSetPositionFineTuneMode exception:", [&](sdk::Kaldor* hand) {
            // Fine tuning is called on the KaldorM2 class itself, so other hands get a warning and
            // no call.
            auto* const m2 = dynamic_cast<sdk::KaldorM2*>(hand);
            if (!m2) {
                qWarning() << "[PollWorker] requestSetPositionFineTuneMode: dynamic_cast to KaldorM2 failed";
                return;
            }
            m2->SetPositionFineTuneMode(enable);
            qDebug() << "[PollWorker] requestSetPositionFineTuneMode: sent enable =" << enable;
        });
    if (!handSet)
        qWarning() << "[PollWorker] requestSetPositionFineTuneMode: hand_ is null, skipping";
}

} // namespace corvane::hmi
