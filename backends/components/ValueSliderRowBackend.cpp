/*
 * Puts each number offered as the slider's value through one normalization (range, step grid,
 * decimals) before it is stored, and setValue is the one place that stores it. Property writes
 * call setValue directly. Input from the row comes through applyText or applyValue, which refuse
 * it while the row is not editable and otherwise follow the store with an edited or committed
 * signal. The setters for range, step and decimals emit their own change first and then run the
 * current value through setValue again, so it fits the new limits.
 */
#include "ValueSliderRowBackend.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace corvane::hmi {

namespace {

// Offset by one so that values near zero compare with an absolute tolerance.
// Anything involving NaN is never equal.
bool fuzzyEqual(double a, double b)
{
    return qFuzzyCompare(a + 1.0, b + 1.0);
}

} // namespace

ValueSliderRowBackend::ValueSliderRowBackend(QObject* parent)
    : QObject(parent)
{
}

QString ValueSliderRowBackend::logTag() const
{
    return QStringLiteral("[%1]").arg(name_.isEmpty() ? QStringLiteral("ValueSliderRow") : name_);
}

void ValueSliderRowBackend::setName(const QString& name)
{
    if (name_ == name)
        return;
    name_ = name;
    emit nameChanged();
}

void ValueSliderRowBackend::setMinimumValue(double minimum)
{
    if (!std::isfinite(minimum) || fuzzyEqual(minimum, minimumValue_))
        return;
    minimumValue_ = minimum;
    emit minimumValueChanged();
    setValue(value_);
}

void ValueSliderRowBackend::setMaximumValue(double maximum)
{
    if (!std::isfinite(maximum) || fuzzyEqual(maximum, maximumValue_))
        return;
    maximumValue_ = maximum;
    emit maximumValueChanged();
    // A value moved by a narrower range does not come back when the range widens: with the other
    // defaults, 80 becomes 50 under a maximum of 50 and stays 50 once the maximum is 100 again.
    setValue(value_);
}

void ValueSliderRowBackend::setValue(double value)
{
    if (!std::isfinite(value)) {
        qWarning() << logTag() << "ignored non-finite value";
        return;
    }
    const double normalized = normalizeValue(value, false);
    if (fuzzyEqual(normalized, value_))
        return;
    value_ = normalized;
    emit valueChanged();
}

void ValueSliderRowBackend::setFirmwareValue(double value)
{
    // NaN is accepted here, and fuzzyEqual does not match it with itself, so without this check a
    // repeated NaN would notify each time.
    if (std::isnan(value) && std::isnan(firmwareValue_))
        return;
    if (fuzzyEqual(value, firmwareValue_))
        return;
    firmwareValue_ = value;
    emit firmwareValueChanged();
}

void ValueSliderRowBackend::setStepSize(double step)
{
    // Zero means no grid: normalizeValue skips the snapping for it.
    if (!std::isfinite(step) || step <= 0.0)
        step = 0.0;
    if (fuzzyEqual(step, stepSize_))
        return;
    stepSize_ = step;
    emit stepSizeChanged();
    setValue(value_);
}

void ValueSliderRowBackend::setDecimals(int decimals)
{
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    if (decimals == decimals_)
        return;
    decimals_ = decimals;
    emit decimalsChanged();
    setValue(value_);
}

void ValueSliderRowBackend::setEditable(bool editable)
{
    if (editable_ == editable)
        return;
    editable_ = editable;
    emit editableChanged();
}

bool ValueSliderRowBackend::editText(const QString& text)
{
    return applyText(text, false);
}

bool ValueSliderRowBackend::commitText(const QString& text)
{
    return applyText(text, true);
}

void ValueSliderRowBackend::editValue(double value)
{
    applyValue(value, false);
}

void ValueSliderRowBackend::commitValue(double value)
{
    applyValue(value, true);
}

void ValueSliderRowBackend::clearFirmwareValue()
{
    if (fuzzyEqual(firmwareValue_, 0.0))
        return;
    firmwareValue_ = 0.0;
    emit firmwareValueChanged();
}

double ValueSliderRowBackend::normalizeValue(double input, bool commit) const
{
    const double lo = maximumValue_ > minimumValue_ ? minimumValue_ : maximumValue_;
    const double hi = maximumValue_ > minimumValue_ ? maximumValue_ : minimumValue_;

    // Written so that NaN falls to lo, +inf to hi and -inf to lo.
    double v = input > hi ? hi : input;
    v = v > lo ? v : lo;

    if (stepSize_ > 0.0) {
        // The grid is anchored at the minimum as written, also when it is the upper bound.
        const double k = std::round((v - minimumValue_) / stepSize_);
        // From 10 to 95 in steps of 10, 93 gives k = 8 and snaps to 90, while 95 gives k = 9 and
        // 100, which the clamp below brings back to 95, so the upper bound stays reachable off the
        // grid. With minimum 100, maximum 0 and step 30, 50 gives k = -2 and snaps to 40.
        const double snapped = k * stepSize_ + minimumValue_;
        v = snapped > hi ? hi : snapped;
        v = v > lo ? v : lo;
    }

    // Decimals come after the grid and win over it: a step of 0.25 with one decimal turns 0.25
    // into 0.3.
    const double factor = std::pow(10.0, decimals_);
    if (std::isfinite(factor) && factor > 0.0)
        v = std::round(v * factor) / factor;

    if (commit && !fuzzyEqual(input, v)) {
        qInfo() << logTag() << "adjusted input from" << input << "to" << v
                << "range" << minimumValue_ << ".." << maximumValue_ << "step" << stepSize_;
    }
    return v;
}

bool ValueSliderRowBackend::applyText(const QString& text, bool commit)
{
    if (!editable_)
        return false;

    // A comma is the decimal separator; there is no group separator.
    QString cleaned = text.trimmed();
    // "1,5" reads as 1.5, but "1,234.5" becomes "1.234.5" and fails to parse.
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));

    bool ok = false;
    const double parsed = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(parsed)) {
        if (commit)
            qWarning() << logTag() << "invalid input:" << text;
        return false;
    }

    setValue(normalizeValue(parsed, commit));
    if (commit)
        emit valueCommitted(value_);
    else
        emit valueEdited(value_);
    return true;
}

// Unlike setValue, which drops non-finite numbers, this normalizes first, so NaN and -inf arrive
// as the lower bound and +inf as the upper.
void ValueSliderRowBackend::applyValue(double input, bool commit)
{
    if (!editable_)
        return;
    setValue(normalizeValue(input, commit));
    if (commit)
        emit valueCommitted(value_);
    else
        emit valueEdited(value_);
}

} // namespace corvane::hmi
