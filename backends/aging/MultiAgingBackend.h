#pragma once

#include "backends/aging/AgingDeviceSlot.h"
#include "backends/components/LogLinesModel.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

class QJSEngine;
class QQmlEngine;
class QTimer;

namespace corvane::hmi {

struct AgingRunPlan;
class FileLog;

// Model of the multi-device aging page: up to sixteen hands, each on its own
// link, each with its own aging run, device log and CSV writer. The
// engineering window creates the one instance and publishes it to the page
// as a singleton.
//
// Threading rule. Every invokable runs on the UI thread. Each run is a long
// task of this object's own (app/LongTasks.h, one thread per running slot)
// bound to its slot's hand link; it calls its hand itself and reaches the UI
// thread only by posts that name their slot by identity, not by index, and
// that this object's end drops.
class MultiAgingBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(int deviceCount READ deviceCount NOTIFY deviceCountChanged)
    Q_PROPERTY(int maxDeviceCount READ maxDeviceCount CONSTANT)
    Q_PROPERTY(QStringList productNames READ productNames CONSTANT)
    Q_PROPERTY(QStringList agingProductNames READ agingProductNames CONSTANT)
    Q_PROPERTY(QStringList actionNames READ actionNames NOTIFY actionNamesChanged)
    Q_PROPERTY(QStringList usbPortNames READ usbPortNames NOTIFY usbPortNamesChanged)
    Q_PROPERTY(bool anyRunning READ anyRunning NOTIFY anyRunningChanged)
    Q_PROPERTY(int connectedCount READ connectedCount NOTIFY connectedCountChanged)
    // The adapter host the TCP links use (a setting); the page shows it.
    Q_PROPERTY(QString defaultZlgCanTcpHost READ defaultZlgCanTcpHost CONSTANT)

public:
    static constexpr int kMaxDevices = 16;
    static constexpr int kInitialDevices = 8;
    static constexpr int kPortRefreshMs = 3000;

    explicit MultiAgingBackend(QObject* parent);
    ~MultiAgingBackend() override;

    static MultiAgingBackend* instance();
    // QML singleton factory: the live instance, owned by C++.
    static MultiAgingBackend* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    int deviceCount() const { return int(slots_.size()); }
    int maxDeviceCount() const { return kMaxDevices; }
    QStringList productNames() const;
    QStringList agingProductNames() const;
    QStringList actionNames() const;
    QStringList usbPortNames() const { return usbPortNames_; }
    bool anyRunning() const;
    int connectedCount() const;
    QString defaultZlgCanTcpHost() const;

    // Product rules of the aging product index (0 KaldorM1, 1 KaldorM3,
    // 2 GrapnelG3, anything else KaldorM1).
    static sdk::ProductType agingProductType(int productIndex);
    static int jointCountForType(sdk::ProductType type);

    Q_INVOKABLE void addDevice();
    Q_INVOKABLE void setDeviceCount(int count);
    Q_INVOKABLE void removeDevice(int index);
    Q_INVOKABLE void refreshPorts();
    Q_INVOKABLE void connectDevice(int index, int productIndex, int handTypeIndex, int connectionTypeIndex,
                                   const QString& portName, int baudIndex, int canFdIndex, int canFdChannel);
    Q_INVOKABLE void disconnectDevice(int index);
    Q_INVOKABLE void setDeviceComLogEnabled(int index, bool enabled);
    Q_INVOKABLE bool isDeviceConnected(int index) const;
    Q_INVOKABLE QString deviceVendorSerialNumber(int index) const;
    Q_INVOKABLE QString deviceC2SerialNumber(int index) const;
    Q_INVOKABLE void startStopAging(int index, const QStringList& actionNameList, const QVariantList& intervalList,
                                    int repeatCount, bool infiniteRepeat, int mixCtrlModeIndex, bool csvLogEnabled,
                                    bool tactileEnabled, bool currentEnabled, bool errorEnabled,
                                    const QVariantList& torques, const QVariantList& velocities);
    Q_INVOKABLE bool isAgingRunning(int index) const;
    Q_INVOKABLE int agingCount(int index) const;
    // A device's log, the newest DeviceLog::kMaxLines lines (the
    // communication log's among them), as text and as its view's lines (a
    // LogLinesModel: a page's binding on Qt 6.4 takes an object from a
    // method only as a plain QObject).
    Q_INVOKABLE QString agingLog(int index) const;
    Q_INVOKABLE QObject* deviceLogLines(int index) const;
    Q_INVOKABLE void clearAgingLog(int index);
    Q_INVOKABLE QString deviceCsvFilePath(int index) const;
    // True once the run's CSV file could not be written.
    Q_INVOKABLE bool deviceCsvFileFailed(int index) const;
    // The writer of the slot's current or last CSV file (null for no slot).
    FileLog* deviceCsvWriter(int index) const;
    Q_INVOKABLE void setDeviceActions(int index, const QStringList& actionNameList, const QVariantList& intervalList,
                                      int repeatCount, bool infiniteRepeat, int mixCtrlModeIndex, bool csvLogEnabled,
                                      bool tactileEnabled, bool currentEnabled, bool errorEnabled,
                                      const QVariantList& torques, const QVariantList& velocities);
    Q_INVOKABLE void applyDeviceMixCtrlInputs(int index, const QVariantList& torques, const QVariantList& velocities);
    Q_INVOKABLE QVariantList deviceConfiguredTorques(int index) const;
    Q_INVOKABLE QVariantList deviceConfiguredVelocities(int index) const;
    Q_INVOKABLE QStringList mixCtrlModeOptionsForProduct(int productIndex) const;
    Q_INVOKABLE bool mixCtrlModeSupportedForProduct(int productIndex) const;
    Q_INVOKABLE void startAll();
    Q_INVOKABLE void stopAll();
    Q_INVOKABLE QStringList connectionTypeNamesForProduct(int productIndex) const;
    Q_INVOKABLE int paramsTypeForConnection(int productIndex, int connTypeIndex) const;
    Q_INVOKABLE void loadActionConfigFromFile(const QString& filePath);
    Q_INVOKABLE void loadActionConfigForProduct(int productIndex);
    Q_INVOKABLE QUrl actionConfigDir(int productIndex) const;
    Q_INVOKABLE int jointCountForProductIndex(int productIndex) const;
    Q_INVOKABLE int mixCtrlTorqueMaxForProductIndex(int productIndex) const;
    Q_INVOKABLE int mixCtrlTorqueDefaultForProductIndex(int productIndex) const;

    // Builds the run's set-points: one torque and one velocity per joint,
    // held to 0..torqueMax and 0..32767, the defaults where a list is short.
    static void buildMixCtrlSetpoints(int jointCount, const QVariantList& torques, const QVariantList& velocities,
                                      int torqueMax, int torqueDefault, std::vector<int16_t>& torqueSetpoints,
                                      std::vector<int16_t>& velocitySetpoints);
    // The CSV header of a run: product, joints, mixed mode and options; the
    // gripper's two face sizes count only for GrapnelG3.
    static QStringList csvHeader(sdk::ProductType type, int jointCount, int mixCtrlModeIndex, bool errorEnabled,
                                 bool tactileEnabled, int faceA, int faceB);

signals:
    void deviceCountChanged();
    void actionNamesChanged();
    void usbPortNamesChanged();
    void anyRunningChanged();
    void connectedCountChanged();
    void deviceStateChanged(int index, const QString& field);
    void errorOccurred(const QString& source, const QString& message);
    void infoOccurred(const QString& title, const QString& message);
    void tactileDataUpdated(int index, const QVariantMap& sensorData);
    void temperatureDataUpdated(int index, const QVariantList& temperatures);
    void currentDataUpdated(int index, const QVariantList& currents);
    void errorDataUpdated(int index, const QVariantList& errors);

private:
    using SlotPtr = std::shared_ptr<AgingDeviceSlot>;

    AgingDeviceSlot* slotAt(int index) const;
    int indexOf(const AgingDeviceSlot* slot) const;
    void appendDeviceLog(int index, const QString& message);
    SlotPtr newSlot();
    // Moves the lines the communication log has added into the slot's lines.
    static void takeComLog(AgingDeviceSlot& slot);
    void setRunSetpoints(AgingDeviceSlot& slot);
    void openCsvFile(int index, AgingDeviceSlot& slot, const AgingRunPlan& plan);
    void destroySlot(SlotPtr slot);

    // Run side (the run's thread). Posts reach the UI thread and look the
    // slot up again; a slot removed meanwhile drops them.
    void runAgingLoop(TaskContext& context, const SlotPtr& owner, const HandLease& lease,
                      const AgingRunPlan& plan);
    // One step's readings of a run: currents, temperatures and error codes
    // shown and added to the row; the tactile frame shown, and added to the row when given.
    void appendAgingReadings(TaskContext& context, const SlotPtr& owner, const AgingRunPlan& plan,
                             sdk::Kaldor* hand, QStringList& cells);
    void readAgingTactile(TaskContext& context, const SlotPtr& owner, const AgingRunPlan& plan,
                          sdk::Kaldor* hand, QStringList* cells);
    // The link object for a device's form; null when it cannot be made,
    // *unsupported when the kind is none the tool knows.
    std::unique_ptr<IHandConnection> makeAgingConnection(int index, ConnectionType kind, sdk::ProductType type,
                                                         uint8_t handType, bool* unsupported);
    // Reads and logs the vendor, factory serial and device answers of a new link.
    void readAgingIdentity(int index, AgingDeviceSlot& slot, sdk::Kaldor* hand);
    void post(TaskContext& context, const SlotPtr& slot, std::function<void(int index)> fn);
    void postLog(TaskContext& context, const SlotPtr& slot, const QString& line);

    std::vector<SlotPtr> slots_;
    QStringList usbPortNames_;
    QTimer* portTimer_ = nullptr;

    static MultiAgingBackend* s_instance;

    // Last: it ends first.
    LongTasks runs_{this};
};

} // namespace corvane::hmi
