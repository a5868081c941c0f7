#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <vector>

namespace corvane::hmi {

class AxisPlotBackend;
class AxisSimpleBackend;

// The main page's joint data cache: hands each poll's feedback to the joint
// tiles, seeds their commanded positions from the first feedback after a
// connection and feeds the detail joint's values to the joint curve window.
class AxisDataCache : public QObject {
    Q_OBJECT
    Q_PROPERTY(int currentDetailJoint READ currentDetailJoint NOTIFY currentDetailJointChanged)

public:
    explicit AxisDataCache(QObject* parent = nullptr);

    void setTiles(const QList<AxisSimpleBackend*>& tiles, AxisPlotBackend* plot);
    int currentDetailJoint() const { return detailJoint_; }
    // The next feedback seeds the tiles' commanded positions again.
    void reset();

    void switchDetailJoint(int joint);
    void updateJointFeedback(const std::vector<int16_t>& positions, const std::vector<int16_t>& temperatures,
                             const std::vector<int16_t>& currents);

signals:
    void currentDetailJointChanged();

private:
    QList<QPointer<AxisSimpleBackend>> tiles_;
    QPointer<AxisPlotBackend> plot_;
    int detailJoint_ = 1;
    bool seeded_ = false;
};

} // namespace corvane::hmi
