/*
 * Keeps the state of one axis tile and turns its controls into request signals that carry the axis
 * index. Setters emit their change signal only when a value really differs. Position commands pass
 * through clamped() and storeCommand(), so the stored command changes before a request goes out.
 * Typed homing and limit values outside the range are refused with a warning instead of being
 * clamped.
 */
#include "backends/engineering/AxisActualBackend.h"

namespace corvane::hmi {

AxisActualBackend::AxisActualBackend(QObject* parent)
    : QObject(parent)
{
}

void AxisActualBackend::setAxisIndex(int index)
{
    if (index == axisIndex_)
        return;
    axisIndex_ = index;
    emit axisIndexChanged();
}

// A new bound leaves commandPosition_ as it is and applies from the next clamped() call.
void AxisActualBackend::setMinPosition(int min)
{
    if (min == minPosition_)
        return;
    minPosition_ = min;
    emit minPositionChanged();
}

void AxisActualBackend::setMaxPosition(int max)
{
    if (max == maxPosition_)
        return;
    maxPosition_ = max;
    emit maxPositionChanged();
}

void AxisActualBackend::setConnected(bool connected)
{
    if (connected == connected_)
        return;
    connected_ = connected;
    emit connectedChanged();
}

void AxisActualBackend::setShowButtonVisible(bool visible)
{
    if (visible == showButtonVisible_)
        return;
    showButtonVisible_ = visible;
    emit showButtonVisibleChanged();
}

// With a range of 0 to 1000, 1200 gives 1000 and -5 gives 0. With minimum 500 and maximum 100, 300
// drops to 100 and then rises to 500.
int AxisActualBackend::clamped(int value) const
{
    // Upper limit first, so an inverted range clamps everything to the minimum.
    int v = value > maxPosition_ ? maxPosition_ : value;
    return v < minPosition_ ? minPosition_ : v;
}

void AxisActualBackend::storeCommand(int value)
{
    if (value == commandPosition_)
        return;
    commandPosition_ = value;
    emit commandPositionChanged();
}

// Updates the stored command without emitting a move request, unlike setPositionFromUi().
void AxisActualBackend::setCommandPosition(qint16 pos) { storeCommand(clamped(int(pos))); }

void AxisActualBackend::setCurrentLimits(qint16 minLimit, qint16 maxLimit)
{
    if (int(minLimit) != currentMinLimit_) {
        currentMinLimit_ = minLimit;
        emit currentMinLimitChanged();
    }
    if (int(maxLimit) != currentMaxLimit_) {
        currentMaxLimit_ = maxLimit;
        emit currentMaxLimitChanged();
    }
}

// The reported position is kept unclamped, so it may lie outside the range.
void AxisActualBackend::setPositionState(qint16 pos)
{
    if (int(pos) == positionState_)
        return;
    positionState_ = pos;
    emit positionStateChanged();
}

void AxisActualBackend::setPositionFromUi(int pos)
{
    if (!connected_) {
        // Lets the tile put its controls back on the stored command.
        emit commandPositionChanged();
        return;
    }
    const int p = clamped(pos);
    storeCommand(p);
    // Emitted even when storeCommand() found the same value, so repeating a position requests the
    // move again.
    emit setActualPosRequested(axisIndex_, int16_t(p));
}

void AxisActualBackend::moveTo(int end)
{
    if (connected_) {
        const int target = clamped(end);
        storeCommand(target);
        emit setActualPosRequested(axisIndex_, int16_t(target));
    } else {
        emit commandPositionChanged();
    }
    // Goes out connected or not, and carries the end as passed in, not the clamped target.
    emit setPositionBDRequested(axisIndex_, int16_t(end));
}

void AxisActualBackend::moveToZero() { moveTo(minPosition_); }

void AxisActualBackend::moveToMax() { moveTo(maxPosition_); }

void AxisActualBackend::homingFromUi(const QString& text)
{
    bool ok = false;
    int value = text.toInt(&ok, 10);
    // Text that is not a whole number counts as 0, which must still pass the range check below.
    if (!ok)
        value = 0;
    if (value < minPosition_ || value > maxPosition_) {
        emit warningRequested(QStringLiteral("设置失败"),
                              QStringLiteral("设置的中轴位值不合理（%1~%2）").arg(minPosition_).arg(maxPosition_));
        return;
    }
    emit actualHomingRequested(axisIndex_, value);
}

void AxisActualBackend::showDetails() { emit actualShowRequested(axisIndex_); }

// Both bounds are accepted. On failure *value stays untouched and the caller emits no request.
bool AxisActualBackend::readLimit(const QString& text, int* value)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < minPosition_ || v > maxPosition_) {
        emit warningRequested(QStringLiteral("设置失败"), QStringLiteral("限位值超过限定范围"));
        return false;
    }
    *value = v;
    return true;
}

void AxisActualBackend::saveMinLimit(const QString& text)
{
    int value = 0;
    if (readLimit(text, &value))
        emit setMinPosRequested(axisIndex_, int16_t(value));
}

void AxisActualBackend::saveMaxLimit(const QString& text)
{
    int value = 0;
    if (readLimit(text, &value))
        emit setMaxPosRequested(axisIndex_, int16_t(value));
}

void AxisActualBackend::resetLimits()
{
    emit setMinPosRequested(axisIndex_, 0);
    emit setMaxPosRequested(axisIndex_, 0);
    // Zeroes the shown limits at once, whereas the save methods leave them unchanged.
    setCurrentLimits(0, 0);
}

} // namespace corvane::hmi
