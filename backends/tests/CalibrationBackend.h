#pragma once

#include "app/LongTasks.h"
#include "connection/ProductCatalog.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

class QTimer;

namespace corvane::hmi {

namespace xlsx {
class Document;
}

class AxisActualBackend;
class ConnectionBackend;

// Model of the calibration page. It sets each joint tile's range by product,
// carries the tiles' requests out at once through the hand's calibration
// interface and, while the poll manager lets the page poll, feeds the tiles
// every 500 ms with the measured positions and the limits stored in the hand.
// It carries the page's buttons too: zeroing, limits (cleared, saved to and
// loaded from a workbook), the initial pose, the finger opposition test and
// the serial number.
//
// Threading rule. Everything runs on the UI thread except two long tasks of
// this object's own (app/LongTasks.h): the opposition test, which calls the
// hand itself between its waits and holds a lease of the connection's link
// (connection/HandLease.h), and the reading of a limit workbook, which
// touches neither the hand nor this object and posts what it read. Both are
// bound to the connection's session they started in (a disconnect or a new
// link ends them at their next look, the test's wait at once; a workbook read
// for a hand that went away is not applied) and report their end by a post,
// which this object's end drops. The test uses nothing of this object but
// its posts: neither a close nor the end waits for a call it is inside, and
// the link closes after that call.
class CalibrationBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap deviceInfo READ deviceInfo NOTIFY deviceInfoChanged)
    Q_PROPERTY(bool enableHighlighted READ enableHighlighted NOTIFY enableHighlightedChanged)
    Q_PROPERTY(bool interferenceTestEnabled READ interferenceTestEnabled NOTIFY interferenceTestEnabledChanged)
    Q_PROPERTY(int currentJoint READ currentJoint WRITE setCurrentJoint NOTIFY currentJointChanged)
    Q_PROPERTY(int jointMax READ jointMax WRITE setJointMax NOTIFY jointMaxChanged)
    Q_PROPERTY(QString maxLimitText READ maxLimitText NOTIFY maxLimitTextChanged)
    Q_PROPERTY(QString minLimitText READ minLimitText NOTIFY minLimitTextChanged)
    // A limit workbook is being read; the page shows it on its load button.
    Q_PROPERTY(bool limitFileReading READ limitFileReading NOTIFY limitFileReadingChanged)

public:
    static constexpr int kUpdateIntervalMs = 500;
    static constexpr int kOppositionStepMs = 800;

    struct AxisLimit {
        int16_t min = 0;
        int16_t max = 0;
    };

    explicit CalibrationBackend(QObject* parent = nullptr);
    // Stops a running opposition test and waits for it.
    ~CalibrationBackend() override;

    QVariantMap deviceInfo() const { return deviceInfo_; }
    bool enableHighlighted() const { return enableHighlighted_; }
    bool interferenceTestEnabled() const { return interferenceTestEnabled_; }
    int currentJoint() const { return currentJoint_; }
    void setCurrentJoint(int joint);
    int jointMax() const { return jointMax_; }
    void setJointMax(int jointMax);
    QString maxLimitText() const { return maxLimitText_; }
    QString minLimitText() const { return minLimitText_; }

    bool pollingActive() const;
    int updateCount() const { return updateCount_; }
    QString lastLimitFile() const { return lastLimitFile_; }
    bool limitFileReading() const { return limitFileReading_; }
    // Limits known per 1-based joint.
    const QMap<int, AxisLimit>& limitTable() const { return axisLimits_; }

    void init(const QList<AxisActualBackend*>& tiles, ConnectionBackend* connection);
    void refreshDeviceInfo();
    void setPollingActive(bool active);
    void stopPolling();
    void setEnableHighlighted(bool highlighted);
    // Reads the workbook beside the UI thread and applies it when it is read
    // (limitFileReading meanwhile); a second one chosen before is not read.
    void onLimitFileSelected(const QString& path);
    void requestPower(bool enable) { emit powerStateRequested(enable); }

    // Before the link closes: stops a running opposition test and returns
    // once its task no longer calls the hand.
    void cancelAndWait();
    // Asks a running opposition test to end, without waiting for it.
    void stopOppositionTest() { opposition_.stop(); }
    bool oppositionTestRunning() const;

    // Initial pose for a joint count: 4 joints their own pose, every other
    // count the ten-joint rest pose cut or padded with 2048.
    static std::vector<uint16_t> initialPose(int jointCount);
    static std::vector<std::vector<uint16_t>> oppositionSteps(int jointCount);
    // Name of a limit workbook: cleaned serial number, "_", the time stamp.
    static QString limitWorkbookName(const QString& serial, const QString& timeStamp);

    Q_INVOKABLE void switchJointClicked();
    Q_INVOKABLE void autoZeroClicked();
    Q_INVOKABLE void clearLimitClicked();
    Q_INVOKABLE void saveLimitClicked();
    Q_INVOKABLE void loadLimitClicked();
    Q_INVOKABLE void initialPosClicked();
    Q_INVOKABLE void enableClicked();
    Q_INVOKABLE void disableClicked();
    Q_INVOKABLE void interferenceTestClicked();
    Q_INVOKABLE void writeDeviceIdClicked(const QString& idText);
    Q_INVOKABLE void writeSerialNumberClicked(const QString& snText);

public slots:
    void SetActualPosiionSlot(int index, int16_t pos);
    void ActualHomingSlot(int index, int value);
    void ShowActualAxisSlot(int index);
    void SetMinAxisSlot(int index, int16_t pos);
    void SetMaxAxisSlot(int index, int16_t pos);
    void SetPosition_BD_clicked(int index, int16_t pos);
    void UpdateSlotFromSdk();

signals:
    void powerStateRequested(bool enable);
    void warningRequested(QString title, QString message);
    void infoRequested(QString title, QString message);
    void openLimitFileRequested();
    void errorOccurred(QString source, QString message);
    void deviceInfoChanged();
    void enableHighlightedChanged();
    void interferenceTestEnabledChanged();
    void currentJointChanged();
    void jointMaxChanged();
    void maxLimitTextChanged();
    void minLimitTextChanged();
    void pollingActiveChanged();
    void limitFileReadingChanged();

private:
    void onMinLimitRequested(int joint, int16_t pos);
    void onMaxLimitRequested(int joint, int16_t pos);
    void onConnectedChanged();
    void setDeviceInfoValue(const QString& key, const QVariant& value);
    void setInterferenceTestEnabled(bool enabled);
    void updateLimitTexts();
    bool linkUp() const;
    int jointCount() const;
    void dropLink();
    void setLimitFileReading(bool reading);
    void applyLimitWorkbook(const QString& path, const xlsx::Document& doc);

    QTimer* timer_update_ = nullptr;
    int updateCount_ = 0;
    QList<QPointer<AxisActualBackend>> axis_backends_;
    QPointer<ConnectionBackend> connectionBackend_;
    QMetaObject::Connection connectionWatch_;
    ProductType initProduct_ = ProductType::KaldorM1;
    int jointMax_ = 10;
    int currentJoint_ = 1;
    int shownJoint_ = 1;
    bool enableHighlighted_ = false;
    bool interferenceTestEnabled_ = true;
    bool commandSeeded_ = false;
    int emptyReadCount_ = 0;
    QString minLimitText_ = QStringLiteral("0");
    QString maxLimitText_ = QStringLiteral("0");
    QMap<int, AxisLimit> axisLimits_;
    QVariantMap deviceInfo_;
    QString lastLimitFile_;
    LongTask opposition_;
    bool limitFileReading_ = false;
    // Last: it ends first.
    LongTasks tasks_{this};
};

} // namespace corvane::hmi
