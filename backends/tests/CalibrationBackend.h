#pragma once

#include "connection/ProductCatalog.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

class QTimer;

namespace corvane::hmi {

class AxisActualBackend;
class ConnectionBackend;

// Model of the calibration page. It sets each joint tile's range by product,
// carries the tiles' requests out at once through the hand's calibration
// interface and, while the poll manager lets the page poll, feeds the tiles
// every 500 ms with the measured positions and the limits stored in the hand.
class CalibrationBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList actualPositions READ actualPositions NOTIFY actualPositionsChanged)
    Q_PROPERTY(bool pollingActive READ pollingActive NOTIFY pollingActiveChanged)
    Q_PROPERTY(int jointMax READ jointMax NOTIFY jointMaxChanged)
    Q_PROPERTY(bool enableHighlighted READ enableHighlighted NOTIFY enableHighlightedChanged)
    Q_PROPERTY(QVariantMap deviceInfo READ deviceInfo NOTIFY deviceInfoChanged)

public:
    static constexpr int kUpdateIntervalMs = 500;

    explicit CalibrationBackend(QObject* parent = nullptr);

    QVariantList actualPositions() const { return actualPositions_; }
    bool pollingActive() const;
    int updateCount() const { return updateCount_; }
    int jointMax() const { return jointMax_; }
    bool enableHighlighted() const { return enableHighlighted_; }
    QVariantMap deviceInfo() const { return deviceInfo_; }
    QString lastLimitFile() const { return lastLimitFile_; }
    // Stored limits per 1-based joint: (minimum, maximum).
    const QMap<int, QPair<int16_t, int16_t>>& limitTable() const { return limits_; }

    void init(const QList<AxisActualBackend*>& tiles, ConnectionBackend* connection);
    void setPollingActive(bool active);
    void stopPolling();
    void onLimitFileSelected(const QString& path);
    void refreshDeviceInfo();
    void setEnableHighlighted(bool highlighted);

    Q_INVOKABLE void requestPower(bool enable) { emit powerStateRequested(enable); }
    Q_INVOKABLE void openLimitFile() { emit openLimitFileRequested(); }

public slots:
    void SetActualPosiionSlot(int index, int16_t pos);
    void SetPosition_BD_clicked(int index, int16_t pos);
    void ActualHomingSlot(int index, int value);
    void SetMinAxisSlot(int index, int16_t pos);
    void SetMaxAxisSlot(int index, int16_t pos);
    void UpdateSlotFromSdk();

signals:
    void actualPositionsChanged();
    void pollingActiveChanged();
    void jointMaxChanged();
    void enableHighlightedChanged();
    void deviceInfoChanged();
    void powerStateRequested(bool enable);
    void warningRequested(QString title, QString message);
    void infoRequested(QString title, QString message);
    void openLimitFileRequested();
    void errorOccurred(QString source, QString message);

private:
    void onMinLimitRequested(int joint, int16_t pos);
    void onMaxLimitRequested(int joint, int16_t pos);
    void onConnectedChanged();

    QTimer* timer_update_ = nullptr;
    int updateCount_ = 0;
    QVariantList actualPositions_;
    QList<QPointer<AxisActualBackend>> tiles_;
    QPointer<ConnectionBackend> connection_;
    QMetaObject::Connection connectionWatch_;
    ProductType initProduct_ = ProductType::KaldorM1;
    int jointMax_ = 10;
    bool enableHighlighted_ = false;
    bool firstRead_ = true;
    int emptyReads_ = 0;
    QMap<int, QPair<int16_t, int16_t>> limits_;
    QVariantMap deviceInfo_;
    QString lastLimitFile_;
};

} // namespace corvane::hmi
