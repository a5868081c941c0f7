/*
 * Turns emitted hub signals into strings by connecting a formatting lambda to the request and
 * message signals and appending to one list. A test builds a hub with makeHub(), attaches a
 * HubRecorder, drives the hub and compares what take() returns; whatever was emitted before the
 * recorder was attached is not in the list. Round brackets mark single values and square brackets
 * mark vectors, while logLines() reads the hub's log text separately from the recorded signals.
 */
#pragma once

// Records the request signals of a control hub as text, in emission order:
// "allPosImm[1 2 3]", "mixPt[..|..]" and so on, so a test compares what left
// the hub in one list. Also a hub set up as the window sets it up, and the
// hub's log lines without their time stamps.

#include "backends/control/ControlPanelBackend.h"

#include <QObject>
#include <QRegularExpression>
#include <QStringList>

#include <memory>

namespace hubtest {

// A hub for a product and hand side, its ranges and control modes set.
inline std::unique_ptr<corvane::hmi::ControlPanelBackend> makeHub(corvane::kaldor::ProductType product,
                                                                 bool left = false)
{
    // The caller owns the hub. No recorder exists yet, so signals emitted during this setup cannot
    // appear in a test's list.
    auto hub = std::make_unique<corvane::hmi::ControlPanelBackend>();
    hub->initForProduct(product);
    hub->setLeftHand(left);
    hub->initControlModes(product);
    return hub;
}

inline QStringList logLines(const corvane::hmi::ControlPanelBackend& hub)
{
    QStringList out;
    // Anchored to the start of the line: "[12:34:56] text" becomes "text", while a time further
    // along stays. Static, so the pattern is built once.
    static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
    // Taken by value because remove() changes the string in place. Empty lines of the log are left
    // out.
    for (QString line : hub.logText().split('\n', Qt::SkipEmptyParts))
        out << line.remove(stamp);
    return out;
}

// Gives {1, 2, 3} as "1 2 3" and an empty vector as "", so an empty request reads "allPos[]".
// Small integer types are promoted to int and print as numbers, not as characters.
template <typename T>
QString join(const std::vector<T>& v)
{
    QStringList parts;
    for (const T& x : v)
        parts << QString::number(x);
    return parts.join(' ');
}

// With the hub and the recorder in the same thread the slots run directly inside the emit, which
// is what makes the list follow the emission order.
class HubRecorder {
public:
    explicit HubRecorder(corvane::hmi::ControlPanelBackend& hub)
    {
        using H = corvane::hmi::ControlPanelBackend;
        // The connections are tied to this object and end with it, so the hub may outlive the
        // recorder.
        QObject* ctx = &context_;
        // Captures the recorder's address; the QObject member rules out copying it, so that
        // address stays valid for the recorder's life.
        auto add = [this](const QString& s) { calls << s; };
        QObject::connect(&hub, &H::sendAllPositionRequest, ctx, [add](auto p) { add("allPos[" + join(p) + "]"); });
        // The immediate variants get their own "Imm" tag, so a test can tell which of two signals
        // carried the same numbers.
        QObject::connect(&hub, &H::sendAllPositionRequestImmediate, ctx,
                         [add](auto p) { add("allPosImm[" + join(p) + "]"); });
        QObject::connect(&hub, &H::sendPositionRequest, ctx,
                         [add](int j, int p) { add(QStringLiteral("pos(%1,%2)").arg(j).arg(p)); });
        QObject::connect(&hub, &H::sendAllVelocityRequest, ctx, [add](auto v) { add("allVel[" + join(v) + "]"); });
        QObject::connect(&hub, &H::sendAllVelocityRequestImmediate, ctx,
                         [add](auto v) { add("allVelImm[" + join(v) + "]"); });
        QObject::connect(&hub, &H::sendSingleVelocityRequest, ctx,
                         [add](int j, int16_t v) { add(QStringLiteral("vel(%1,%2)").arg(j).arg(v)); });
        // Vectors keep the order of the signal's arguments, with a bar between them: {10, 20} and
        // {5, 6} read "allTorque[10 20|5 6]".
        QObject::connect(&hub, &H::sendAllTorqueRequest, ctx,
                         [add](auto p, auto t) { add("allTorque[" + join(p) + "|" + join(t) + "]"); });
        QObject::connect(&hub, &H::sendAllTorqueRequestImmediate, ctx,
                         [add](auto p, auto t) { add("allTorqueImm[" + join(p) + "|" + join(t) + "]"); });
        QObject::connect(&hub, &H::sendSingleTorqueRequest, ctx,
                         [add](int j, int16_t t) { add(QStringLiteral("torque(%1,%2)").arg(j).arg(t)); });
        QObject::connect(&hub, &H::sendAllVoltageRequest, ctx, [add](auto v) { add("allVolt[" + join(v) + "]"); });
        QObject::connect(&hub, &H::sendAllVoltageRequestImmediate, ctx,
                         [add](auto v) { add("allVoltImm[" + join(v) + "]"); });
        QObject::connect(&hub, &H::sendSingleVoltageRequest, ctx,
                         [add](int j, int16_t v) { add(QStringLiteral("volt(%1,%2)").arg(j).arg(v)); });
        QObject::connect(&hub, &H::sendAllMixPtRequest, ctx,
                         [add](auto p, auto t) { add("mixPt[" + join(p) + "|" + join(t) + "]"); });
        QObject::connect(&hub, &H::sendAllMixPtRequestImmediate, ctx,
                         [add](auto p, auto t) { add("mixPtImm[" + join(p) + "|" + join(t) + "]"); });
        QObject::connect(&hub, &H::sendAllMixPvtRequest, ctx, [add](auto p, auto t, auto v) {
            add("mixPvt[" + join(p) + "|" + join(t) + "|" + join(v) + "]");
        });
        QObject::connect(&hub, &H::sendAllMixPvtRequestImmediate, ctx, [add](auto p, auto t, auto v) {
            add("mixPvtImm[" + join(p) + "|" + join(t) + "|" + join(v) + "]");
        });
        QObject::connect(&hub, &H::sendSingleMixPtRequest, ctx, [add](int j, int16_t p, int16_t t) {
            add(QStringLiteral("mixPt(%1,%2,%3)").arg(j).arg(p).arg(t));
        });
        // Mind the order: the single request is written as p, v, t, while the request for all
        // above is written as p, t, v.
        QObject::connect(&hub, &H::sendSingleMixPvtRequest, ctx, [add](int j, int16_t p, int16_t v, int16_t t) {
            add(QStringLiteral("mixPvt(%1,%2,%3,%4)").arg(j).arg(p).arg(v).arg(t));
        });
        QObject::connect(&hub, &H::setControlModeRequest, ctx, [add](auto m) { add("mode[" + join(m) + "]"); });
        QObject::connect(&hub, &H::setPositionModeFineTuningRequest, ctx,
                         [add](bool on) { add(on ? "fineTune(on)" : "fineTune(off)"); });
        QObject::connect(&hub, &H::setHandGestureRequest, ctx,
                         [add](int g) { add(QStringLiteral("gesture(%1)").arg(g)); });
        QObject::connect(&hub, &H::getHandGesturePositionsRequest, ctx,
                         [add](int g) { add(QStringLiteral("gesturePositions(%1)").arg(g)); });
        QObject::connect(&hub, &H::stopAllMotionRequest, ctx, [add](int n) { add(QStringLiteral("stop(%1)").arg(n)); });
        QObject::connect(&hub, &H::clearAllErrorsRequest, ctx,
                         [add](int n) { add(QStringLiteral("clearErrors(%1)").arg(n)); });
        // Title and message are joined by plain concatenation, so a percent sign in them is not
        // taken for a placeholder.
        QObject::connect(&hub, &H::showWarning, ctx,
                         [add](const QString& t, const QString& m) { add("warning:" + t + ":" + m); });
        QObject::connect(&hub, &H::showInfo, ctx, [add](const QString& t, const QString& m) { add("info:" + t + ":" + m); });
    }

    // Empties the list as it returns it, so the next call covers only what was emitted since. Read
    // calls directly to look without clearing.
    QStringList take()
    {
        QStringList out = calls;
        calls.clear();
        return out;
    }

    QStringList calls;

private:
    // Declared after calls and therefore destroyed before it: the connections are gone before the
    // list they write to.
    QObject context_;
};

} // namespace hubtest
