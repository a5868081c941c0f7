#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace corvane::hmi {

// Model of one joint tile of the engineering main page: the joint's number
// and title, the commanded position with its upper limit, and the last
// reported position and temperature. It never talks to the hand: the tile's
// controls become setPositionRequested and showRequested, which the main page
// model turns into a joint command and a change of the detail joint.
class AxisSimpleBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int axisIndex READ axisIndex WRITE setAxisIndex NOTIFY axisIndexChanged)
    Q_PROPERTY(QString axisTitle READ axisTitle WRITE setAxisTitle NOTIFY axisTitleChanged)
    Q_PROPERTY(int commandPosition READ commandPosition NOTIFY commandPositionChanged)
    Q_PROPERTY(int positionState READ positionState NOTIFY positionStateChanged)
    Q_PROPERTY(QString temperatureText READ temperatureText NOTIFY temperatureTextChanged)
    Q_PROPERTY(int maxPosition READ maxPosition WRITE setMaxPosition NOTIFY maxPositionChanged)

public:
    // The homing button's target; fixed, not derived from the limit.
    static constexpr int kHomingPosition = 4095;

    explicit AxisSimpleBackend(QObject* parent = nullptr);

    int axisIndex() const { return axisIndex_; }
    QString axisTitle() const;
    int commandPosition() const { return commandPosition_; }
    int positionState() const { return positionState_; }
    QString temperatureText() const;
    int maxPosition() const { return maxPosition_; }

    void setAxisIndex(int index);
    void setAxisTitle(const QString& title);
    void setMaxPosition(int max);

    Q_INVOKABLE void setPositionFromUi(int pos);
    Q_INVOKABLE void moveToZero();
    Q_INVOKABLE void moveToHoming();
    Q_INVOKABLE void showDetails();

    // A position commanded elsewhere (playback, aging test, first feedback):
    // held to the range and stored, without a request.
    void setCommandPosition(uint16_t pos);
    void updateFeedback(uint16_t pos, uint16_t temperature);

signals:
    void axisIndexChanged();
    void axisTitleChanged();
    void commandPositionChanged();
    void positionStateChanged();
    void temperatureTextChanged();
    void maxPositionChanged();
    void showRequested(int index);
    void setPositionRequested(int index, uint16_t pos);

private:
    int held(int value) const;
    void command(int target);
    void storeCommand(int value);

    int axisIndex_ = 0;
    QString axisTitle_;
    int commandPosition_ = 0;
    int positionState_ = 0;
    // As reported: an unsigned 16-bit pattern of a signed reading.
    uint16_t temperature_ = 0;
    int maxPosition_ = 4096;
};

} // namespace corvane::hmi
