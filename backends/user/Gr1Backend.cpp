/*
 * Turns slider positions into gripper commands over either USB or CAN-FD. Connecting or refreshing
 * runs applyMode, which picks the link kind, builds the matching slider table from the gripper's
 * limits and resets the values to their defaults. After that each setSliderValue stores the
 * corrected value and sends all five values in one command; on CAN-FD the answer updates the
 * feedback fields. Descriptions and values are parallel lists whose order, position first, is also
 * the order sendFrame reads them in. Exceptions thrown by the gripper calls are caught here and
 * end up as fallback limits, a log line or an error signal.
 */
#include "backends/user/Gr1Backend.h"

#include "app/AppContext.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/kaldor.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <exception>

namespace corvane::hmi {

namespace sdk = corvane::kaldor;

// The keys are a contract within this file as well: min and max are read back when a value is
// clamped, defaultVal when values are reset. A key missing there would read as 0.
QVariantMap makeSliderMeta(const QString& label, double min, double max, double defaultVal, double step,
                           int decimals)
{
    QVariantMap meta;
    meta.insert(QStringLiteral("label"), label);
    meta.insert(QStringLiteral("min"), min);
    meta.insert(QStringLiteral("max"), max);
    meta.insert(QStringLiteral("defaultVal"), defaultVal);
    meta.insert(QStringLiteral("step"), step);
    meta.insert(QStringLiteral("decimals"), decimals);
    return meta;
}

namespace {

// The exception's text as the messages show it.
QString whatText(const std::exception& e)
{
    return QString::fromLocal8Bit(e.what());
}

// A CAN-FD command byte: the value held to the slider's range and to a byte,
// then truncated toward zero. Out-of-range values saturate instead of wrapping.
uint8_t commandByte(const QVariantList& values, const QVariantList& meta, int index)
{
    if (index >= values.size())
        return 0;
    double v = values.at(index).toDouble();
    // Must precede the clamps: a NaN passes through std::clamp unchanged, and converting it to an
    // integer is undefined.
    if (!std::isfinite(v))
        v = 0.0;
    if (index < meta.size()) {
        const QVariantMap m = meta.at(index).toMap();
        const double lo = m.value(QStringLiteral("min")).toDouble();
        const double hi = m.value(QStringLiteral("max")).toDouble();
        // std::clamp requires its lower bound not to exceed the upper one, so a reversed range is
        // skipped.
        if (lo <= hi)
            v = std::clamp(v, lo, hi);
    }
    // Keeps the conversion defined even when the slider's range is wider than a byte. With a range
    // of 0 to 255, 300 becomes 255, -3 becomes 0 and 12.9 becomes 12.
    v = std::clamp(v, 0.0, 255.0);
    return static_cast<uint8_t>(std::trunc(v));
}

// A missing value is sent as 0. There is no clamping here, as setSliderValue has already held the
// stored values to their range.
float commandFloat(const QVariantList& values, int index)
{
    return index < values.size() ? static_cast<float>(values.at(index).toDouble()) : 0.0f;
}

} // namespace

sdk::Gr1CanfdLimits gr1FallbackCanfdLimits()
{
    sdk::Gr1CanfdLimits limits;
    limits.positionMax = 255;
    limits.velocityMax = 255;
    limits.velocityDefault = 255;
    limits.torqueMax = 255;
    limits.torqueDefault = 255;
    return limits;
}

// The position starts at its minimum, the other four at the defaults the limits carry. Steps of 1
// without decimals match the whole bytes that are sent.
QVariantList gr1CanfdSliderTable(const sdk::Gr1CanfdLimits& l)
{
    return {
        makeSliderMeta(Gr1Backend::tr("位置"), l.positionMin, l.positionMax, l.positionMin, 1.0, 0),
        makeSliderMeta(Gr1Backend::tr("速度"), l.velocityMin, l.velocityMax, l.velocityDefault, 1.0, 0),
        makeSliderMeta(Gr1Backend::tr("力矩"), l.torqueMin, l.torqueMax, l.torqueDefault, 1.0, 0),
        makeSliderMeta(Gr1Backend::tr("加速度"), l.accelerationMin, l.accelerationMax, l.accelerationDefault, 1.0, 0),
        makeSliderMeta(Gr1Backend::tr("减速度"), l.decelerationMin, l.decelerationMax, l.decelerationDefault, 1.0, 0),
    };
}

QVariantList gr1UsbSliderTable(const sdk::Gr1UsbRanges& r)
{
    // Divides the range into 200 steps but goes no finer than 0.001: a range of 0 to 100 steps by
    // 0.5, one of 0 to 0.1 by 0.001. An empty or reversed range gets 0.1, so the step is never
    // zero or negative.
    auto stepOf = [](double lo, double hi) { return hi - lo > 0 ? std::max((hi - lo) / 200.0, 0.001) : 0.1; };
    // Kp and Kd start at a fifth of their range; the difference is taken in single precision.
    auto fifth = [](const sdk::Gr1FloatRange& range) {
        return static_cast<double>(range.min) + static_cast<double>(range.max - range.min) * 0.2;
    };
    auto meta = [&](const QString& label, const sdk::Gr1FloatRange& range, double defaultVal, int decimals) {
        const double lo = range.min;
        const double hi = range.max;
        return makeSliderMeta(label, lo, hi, defaultVal, stepOf(lo, hi), decimals);
    };
    return {
        // The position starts at half the maximum, not at the middle of the range.
        meta(Gr1Backend::tr("位置"), r.position, static_cast<double>(r.position.max) * 0.5, 1),
        meta(Gr1Backend::tr("速度"), r.velocity, r.velocity.max, 1),
        meta(Gr1Backend::tr("扭矩"), r.torque, r.torque.max, 1),
        meta(QStringLiteral("Kp"), r.kp, fifth(r.kp), 2),
        meta(QStringLiteral("Kd"), r.kd, fifth(r.kd), 3),
    };
}

Gr1Backend::Gr1Backend(QObject* parent)
    : QObject(parent)
{
}

// Null when there is no context, no connected hand, or a hand of another type, which the
// dynamic_cast sorts out. The methods here ask for it anew on each use instead of storing the
// pointer, so none is kept across a disconnect.
sdk::GrapnelG1* Gr1Backend::gripper()
{
    AppContext* ctx = AppContext::instance();
    if (!ctx || !ctx->isHandConnected())
        return nullptr;
    return dynamic_cast<sdk::GrapnelG1*>(ctx->hand());
}

void Gr1Backend::setConnected(bool connected)
{
    // Repeating the current state does nothing, so a link change without a disconnect in between
    // has to go through refreshMode.
    if (connected_ == connected)
        return;
    connected_ = connected;
    emit connectedChanged();

    if (connected) {
        applyMode();
        return;
    }
    // All fields are cleared before the first of the signals below, so a handler never sees the
    // sliders gone but old feedback still present. The device info text is kept.
    isUsbMode_ = false;
    sliderMeta_.clear();
    sliderValues_.clear();
    canfdFeedback_.clear();
    canfdFaultCode_.clear();
    canfdState_.clear();
    calibrating_ = false;
    emit modeChanged();
    emit sliderValuesChanged();
    emit canfdFeedbackChanged();
    emit calibratingChanged();
}

void Gr1Backend::refreshMode()
{
    applyMode();
}

// Without a connection backend the link counts as CAN-FD. Both lists are replaced before either
// signal, so they match in length when the page reads them. Nothing is sent here: the defaults
// reach the gripper with the first slider change.
void Gr1Backend::applyMode()
{
    AppContext* ctx = AppContext::instance();
    if (!ctx)
        return;
    ConnectionBackend* connection = ctx->connectionBackend();
    isUsbMode_ = connection && connection->connectionType() == ConnectionType::Usb;
    if (isUsbMode_)
        buildUsbTable();
    else
        buildCanfdTable();
    emit modeChanged();
    emit sliderValuesChanged();
}

// Needs sliderMeta_ to be in place already, and gives each description one value at the same
// index.
void Gr1Backend::resetValuesToDefaults()
{
    sliderValues_.clear();
    for (const QVariant& meta : std::as_const(sliderMeta_))
        sliderValues_.append(meta.toMap().value(QStringLiteral("defaultVal")));
}

void Gr1Backend::buildCanfdTable()
{
    sdk::Gr1CanfdLimits limits = gr1FallbackCanfdLimits();
    if (sdk::GrapnelG1* g = gripper()) {
        try {
            // A missing gripper or a failed query leaves the fallback limits, so the page still
            // gets its five sliders and the connect call does not throw.
            limits = g->GetCanfdCommandLimits();
        } catch (...) {
            limits = gr1FallbackCanfdLimits();
        }
    }
    sliderMeta_ = gr1CanfdSliderTable(limits);
    resetValuesToDefaults();
}

void Gr1Backend::buildUsbTable()
{
    sdk::Gr1UsbRanges ranges;
    if (sdk::GrapnelG1* g = gripper()) {
        try {
            ranges = g->GetUsbCommandRanges();
        } catch (...) {
            // Drops back to the default-constructed ranges, the same ones used when no gripper is
            // found.
            ranges = sdk::Gr1UsbRanges{};
        }
    }
    sliderMeta_ = gr1UsbSliderTable(ranges);
    resetValuesToDefaults();
}

void Gr1Backend::setSliderValue(int index, double value)
{
    if (index < 0 || index >= sliderValues_.size())
        return;
    // The stored value is the one the command carries: held to the slider's
    // range and, on CAN-FD, the byte it becomes. The page shows it, so a
    // clamped entry never keeps showing what was typed.
    double v = value;
    if (index < sliderMeta_.size()) {
        const QVariantMap m = sliderMeta_.at(index).toMap();
        const double lo = m.value(QStringLiteral("min")).toDouble();
        const double hi = m.value(QStringLiteral("max")).toDouble();
        // Replaced before the clamp, which would let a NaN through.
        if (!std::isfinite(v))
            v = isUsbMode_ ? lo : 0.0;
        if (lo <= hi)
            v = std::clamp(v, lo, hi);
    }
    // Runs the value through the conversion sendFrame uses, so 41.7 is stored and shown as 41, the
    // byte that goes out.
    if (!isUsbMode_) {
        QVariantList one{v};
        v = double(commandByte(one, QVariantList{index < sliderMeta_.size() ? sliderMeta_.at(index) : QVariant()}, 0));
    }
    // The signal goes out even if the stored value did not change: entering 300 on a slider
    // already at its limit of 255 must still refresh the page. The value also stays stored when
    // the send fails.
    sliderValues_[index] = v;
    emit sliderValuesChanged();
    sendFrame();
}

// Sends all five values, not just the changed one. Failures are logged and not raised through
// errorOccurred, and without a gripper the call does nothing.
void Gr1Backend::sendFrame()
{
    sdk::GrapnelG1* g = gripper();
    if (!g)
        return;
    try {
        if (isUsbMode_) {
            sdk::Gr1UsbCommand cmd;
            cmd.position = commandFloat(sliderValues_, 0);
            cmd.velocity = commandFloat(sliderValues_, 1);
            cmd.torque = commandFloat(sliderValues_, 2);
            cmd.kp = commandFloat(sliderValues_, 3);
            cmd.kd = commandFloat(sliderValues_, 4);
            g->SendUsbCommand(cmd);
            return;
        }
        sdk::Gr1CanfdCommand cmd;
        cmd.position = commandByte(sliderValues_, sliderMeta_, 0);
        cmd.velocity = commandByte(sliderValues_, sliderMeta_, 1);
        cmd.torque = commandByte(sliderValues_, sliderMeta_, 2);
        cmd.acceleration = commandByte(sliderValues_, sliderMeta_, 3);
        cmd.deceleration = commandByte(sliderValues_, sliderMeta_, 4);
        const sdk::Gr1CanfdFeedback fb = g->SendCanfdCommand(cmd);
        // An invalid answer leaves the last good feedback on display.
        if (!fb.valid)
            return;
        // One signal announces all three properties, so they are all set before it is emitted.
        canfdFeedback_ = QVariantList{double(fb.position), double(fb.velocity), double(fb.torque)};
        canfdFaultCode_ = QString::fromStdString(sdk::ToString(fb.fault));
        canfdState_ = QString::fromStdString(sdk::ToString(fb.state));
        emit canfdFeedbackChanged();
    } catch (const std::exception& e) {
        qWarning() << "[Gr1Backend] sendFrame failed:" << whatText(e);
    } catch (...) {
        qWarning() << "[Gr1Backend] sendFrame failed:" << "unknown exception";
    }
}

void Gr1Backend::refreshDeviceInfo()
{
    sdk::GrapnelG1* g = gripper();
    // A missing device shows up in the text alone; errorOccurred is kept for a query that failed.
    if (!g) {
        deviceInfo_ = tr("设备未连接");
        emit deviceInfoChanged();
        return;
    }
    QString failure;
    try {
        deviceInfo_ = QString::fromStdString(sdk::ToString(g->GetGr1DeviceInfo()));
        emit deviceInfoChanged();
        return;
    } catch (const std::exception& e) {
        failure = whatText(e);
    } catch (...) {
        failure = QStringLiteral("unknown exception");
    }
    // The failure text replaces the previous device info, so the page does not go on showing stale
    // data beside the error.
    deviceInfo_ = tr("获取设备信息失败: ") + failure;
    emit deviceInfoChanged();
    emit errorOccurred(deviceInfo_);
}

void Gr1Backend::startCalibration()
{
    sdk::GrapnelG1* g = gripper();
    if (!g) {
        emit errorOccurred(tr("设备未连接，无法开始标定"));
        return;
    }
    calibrating_ = true;
    emit calibratingChanged();
    try {
        g->StartCalibration();
    } catch (const std::exception& e) {
        emit errorOccurred(tr("标定失败: ") + whatText(e));
    } catch (...) {
        emit errorOccurred(tr("标定失败: ") + QStringLiteral("unknown exception"));
    }
    // Reached on success and after either catch, since neither returns, so a failed calibration
    // cannot leave the flag set. The error signal is emitted while the flag is still true.
    calibrating_ = false;
    emit calibratingChanged();
}

} // namespace corvane::hmi
