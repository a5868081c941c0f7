/*
 * Holds one tile's commanded and reported values and turns its controls into signals. Commands
 * from the page go through command, which limits the target, stores it and emits a request;
 * setCommandPosition shares the limiting and storing but emits no request. Feedback takes a
 * separate path and never alters the commanded position.
 */
#include "backends/engineering/AxisSimpleBackend.h"

#include <algorithm>

namespace corvane::hmi {

AxisSimpleBackend::AxisSimpleBackend(QObject* parent)
    : QObject(parent)
{
}

QString AxisSimpleBackend::axisTitle() const
{
    return axisTitle_.isEmpty() ? QStringLiteral("#%1").arg(axisIndex_) : axisTitle_;
}

QString AxisSimpleBackend::temperatureText() const
{
    // The hand reports temperatures as signed 16-bit values; the feed passes
    // their bit pattern, so a frozen joint reads -5°, not 65531°.
    return QString::number(int16_t(temperature_)) + QChar(0x00B0);
}

void AxisSimpleBackend::setAxisIndex(int index)
{
    if (index == axisIndex_)
        return;
    axisIndex_ = index;
    emit axisIndexChanged();
    // The title falls back to the index while no title is set, so a new index can change it too.
    emit axisTitleChanged();
}

void AxisSimpleBackend::setAxisTitle(const QString& title)
{
    if (title == axisTitle_)
        return;
    axisTitle_ = title;
    emit axisTitleChanged();
}

void AxisSimpleBackend::setMaxPosition(int max)
{
    if (max == maxPosition_)
        return;
    maxPosition_ = max;
    emit maxPositionChanged();
}

// The lower bound is applied last, so even a negative maximum yields 0. With the default maximum
// of 4096, 5000 becomes 4096 and -3 becomes 0.
int AxisSimpleBackend::held(int value) const { return std::max(0, std::min(value, maxPosition_)); }

void AxisSimpleBackend::storeCommand(int value)
{
    if (value == commandPosition_)
        return;
    commandPosition_ = value;
    emit commandPositionChanged();
}

void AxisSimpleBackend::command(int target)
{
    const int p = held(target);
    storeCommand(p);
    // Sent even when the stored value did not change, so pressing a button again repeats the
    // request.
    emit setPositionRequested(axisIndex_, uint16_t(p));
}

void AxisSimpleBackend::setPositionFromUi(int pos) { command(pos); }

void AxisSimpleBackend::moveToZero() { command(0); }

// With a maximum of 255 the target is 255; with the default 4096 it is 4095.
void AxisSimpleBackend::moveToHoming() { command(std::min(maxPosition_, kHomingPosition)); }

void AxisSimpleBackend::showDetails() { emit showRequested(axisIndex_); }

void AxisSimpleBackend::setCommandPosition(uint16_t pos) { storeCommand(held(int(pos))); }

void AxisSimpleBackend::updateFeedback(uint16_t pos, uint16_t temperature)
{
    // The reported position is kept as it came, not limited to maxPosition_, and signals go out
    // only on change.
    if (int(pos) != positionState_) {
        positionState_ = int(pos);
        emit positionStateChanged();
    }
    if (temperature != temperature_) {
        temperature_ = temperature;
        emit temperatureTextChanged();
    }
}

} // namespace corvane::hmi
