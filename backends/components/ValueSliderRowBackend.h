/*
 * Holds a slider's value next to a separate firmware value and offers both to QML as properties.
 * The property setters work even when the row is not editable; the edit and commit calls are meant
 * for input and have no effect then. Those calls store the value before they report it, so a
 * valueChanged, if the value moved, comes ahead of valueEdited or valueCommitted.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace corvane::hmi {

// Model of one value slider row: holds a value to its range, step grid and
// decimals, and tells the row whether an input is transient (valueEdited) or
// final (valueCommitted). The hosting page decides what either means.
class ValueSliderRowBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(double minimumValue READ minimumValue WRITE setMinimumValue NOTIFY minimumValueChanged)
    Q_PROPERTY(double maximumValue READ maximumValue WRITE setMaximumValue NOTIFY maximumValueChanged)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double firmwareValue READ firmwareValue WRITE setFirmwareValue NOTIFY firmwareValueChanged)
    Q_PROPERTY(double stepSize READ stepSize WRITE setStepSize NOTIFY stepSizeChanged)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals NOTIFY decimalsChanged)
    Q_PROPERTY(bool editable READ editable WRITE setEditable NOTIFY editableChanged)

public:
    // setDecimals clamps to this, which keeps the rounding factor at 10^12 or less.
    static constexpr int kMaxDecimals = 12;

    explicit ValueSliderRowBackend(QObject* parent = nullptr);

    QString name() const { return name_; }
    double minimumValue() const { return minimumValue_; }
    double maximumValue() const { return maximumValue_; }
    double value() const { return value_; }
    double firmwareValue() const { return firmwareValue_; }
    double stepSize() const { return stepSize_; }
    int decimals() const { return decimals_; }
    bool editable() const { return editable_; }

    void setName(const QString& name);
    void setMinimumValue(double minimum);
    void setMaximumValue(double maximum);
    void setValue(double value);
    void setFirmwareValue(double value);
    void setStepSize(double step);
    void setDecimals(int decimals);
    void setEditable(bool editable);

    // False means the row is not editable or the text is no finite number; the value then stays
    // and no signal is sent.
    Q_INVOKABLE bool editText(const QString& text);
    Q_INVOKABLE bool commitText(const QString& text);
    Q_INVOKABLE void editValue(double value);
    Q_INVOKABLE void commitValue(double value);
    Q_INVOKABLE void clearFirmwareValue();

signals:
    void nameChanged();
    void minimumValueChanged();
    void maximumValueChanged();
    void valueChanged();
    void firmwareValueChanged();
    void stepSizeChanged();
    void decimalsChanged();
    void editableChanged();
    // Carries the value as stored, not as entered, and is sent even when the input left it
    // unchanged.
    void valueEdited(double value);
    void valueCommitted(double value);

private:
    double normalizeValue(double input, bool commit) const;
    bool applyText(const QString& text, bool commit);
    void applyValue(double input, bool commit);
    QString logTag() const;

    QString name_;
    // May lie above maximumValue_: the range then runs downwards, and the step grid still starts
    // here.
    double minimumValue_ = 0.0;
    double maximumValue_ = 100.0;
    double value_ = 0.0;
    // Not held to the range, grid or decimals, and may be NaN.
    double firmwareValue_ = 0.0;
    double stepSize_ = 1.0;
    int decimals_ = 0;
    bool editable_ = true;
};

} // namespace corvane::hmi
