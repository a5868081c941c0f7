#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QTimer;

namespace corvane::hmi {

// Model of the calibration page. While the page is shown with a hand
// connected, the poll manager switches its own 500 ms update on, which reads
// the joints' actual positions through the hand's calibration interface.
class CalibrationBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList actualPositions READ actualPositions NOTIFY actualPositionsChanged)
    Q_PROPERTY(bool pollingActive READ pollingActive NOTIFY pollingActiveChanged)

public:
    static constexpr int kUpdateIntervalMs = 500;

    explicit CalibrationBackend(QObject* parent = nullptr);

    QVariantList actualPositions() const { return actualPositions_; }
    bool pollingActive() const;
    int updateCount() const { return updateCount_; }

    void setPollingActive(bool active);

signals:
    void actualPositionsChanged();
    void pollingActiveChanged();

private slots:
    void UpdateSlotFromSdk();

private:
    QTimer* timer_update_ = nullptr;
    int updateCount_ = 0;
    QVariantList actualPositions_;
};

} // namespace corvane::hmi
