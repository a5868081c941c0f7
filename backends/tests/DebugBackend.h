#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QTimer;

namespace corvane::hmi {

// Model of the SDK debug page. While the page is shown with a hand connected,
// the poll manager switches its own 500 ms update on, which reads the motor
// currents through the hand's private interface.
class DebugBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList currentValues READ currentValues NOTIFY currentValuesChanged)
    Q_PROPERTY(bool pollingActive READ pollingActive NOTIFY pollingActiveChanged)

public:
    static constexpr int kUpdateIntervalMs = 500;

    explicit DebugBackend(QObject* parent = nullptr);

    QVariantList currentValues() const { return currentValues_; }
    bool pollingActive() const;
    int updateCount() const { return updateCount_; }

    void setPollingActive(bool active);

signals:
    void currentValuesChanged();
    void pollingActiveChanged();
    // Around the engineering firmware update: the window pauses the poll
    // manager on the first and resumes it on the second.
    void pausePollingForOta();
    void resumePollingAfterOta();

public slots:
    void UpdateSlot2();

private:
    QTimer* timer_update_ = nullptr;
    int updateCount_ = 0;
    QVariantList currentValues_;
};

} // namespace corvane::hmi
