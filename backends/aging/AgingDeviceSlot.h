#pragma once

#include "app/LongTasks.h"
#include "connection/HandLease.h"
#include "connection/IHandConnection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace corvane::hmi {

class LogLinesModel;
class RunLog;

// The lines of a slot's device log that its view's lines do not have yet.
// The hand's communication log sink holds it by shared ownership and writes
// it from a library thread, so it is a separate object with its own mutex: a
// sink never keeps the slot (and with it the hand that calls the sink) alive.
// Every access takes the mutex.
struct DeviceLog {
    static constexpr int kMaxLines = 2000;

    std::mutex mutex;
    QStringList unreported; // the newest kMaxLines lines added since the last take

    // With the mutex held.
    void appendLocked(const QString& line);
    QStringList takeUnreportedLocked();
    void clearLocked();
};

// One aging configuration. The page form keeps the lists as the page sent
// them; the run form keeps the intervals and set-points converted.
struct AgingRunSettings {
    QStringList actionNames;
    QVariantList intervals;      // page form
    QList<int> stepIntervals;    // run form: one per collected action
    int repeatCount = 10;
    bool infiniteRepeat = false;
    int mixCtrlModeIndex = 0;
    bool csvLogEnabled = false;
    bool tactileEnabled = false;
    bool comLogEnabled = false;
    bool currentEnabled = true;
    bool errorEnabled = true;
    QVariantList torques;        // page form
    QVariantList velocities;     // page form
    std::vector<int16_t> torqueSetpoints;   // run form, guarded by the slot mutex
    std::vector<int16_t> velocitySetpoints; // run form, guarded by the slot mutex
};

// One device of the multi-device aging test. The slot list and a running
// task share ownership of it, so a slot removed while its run is still
// inside a hand call lives on until that run has ended. The slot is the one
// owner of its hand's link (connection/HandLease.h): its run holds a lease,
// a disconnect ends the session and lets go of the slot's share, and the
// link closes with its last holder, never under a call. The run is a long
// task of the aging model bound to the lease's session: the user's
// disconnect or the slot's removal ends it, its wait at once.
struct AgingDeviceSlot {
    AgingDeviceSlot();
    ~AgingDeviceSlot();
    AgingDeviceSlot(const AgingDeviceSlot&) = delete;
    AgingDeviceSlot& operator=(const AgingDeviceSlot&) = delete;

    // Arguments of the last connectDevice (UI thread only).
    int productIndex = 0;
    int handTypeIndex = 0;
    int connectionTypeIndex = 0;
    int baudIndex = 0;
    int canFdIndex = 0;
    int canFdChannel = 0;
    QString portName;

    std::atomic<bool> connected{false};
    LinkLeases leases;                          // UI thread only; the run holds a lease
    sdk::PrivateKaldor* privateHand = nullptr; // UI thread only; valid while leases holds the link
    QString vendorSerialNumber;
    QString c2SerialNumber;
    QString firmwareVersion;

    AgingRunSettings configured; // UI thread only
    AgingRunSettings active;     // written by the UI thread before a run; set-points under mutex

    LongTask run; // UI thread only
    std::atomic<bool> running{false};
    std::atomic<int> cycleCount{0};

    const std::shared_ptr<DeviceLog> log = std::make_shared<DeviceLog>();
    // The device log as its view shows it, the newest DeviceLog::kMaxLines
    // lines; owned by the backend (UI thread only).
    LogLinesModel* logLines = nullptr;

    // The runs' CSV files; its path and failure are those of the last run
    // that wrote one (UI thread only).
    std::unique_ptr<RunLog> csvLog;
    std::atomic<bool> csvWriterRunning{false};

    std::mutex mutex;
};

} // namespace corvane::hmi
