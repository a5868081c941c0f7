#pragma once

// The simulated device behind a hand object (private to the library). Its
// parts: SimHand.cpp (making, controls, state), SimHandLink.cpp (the link and
// each call's gate), SimHandIdentity.cpp, SimHandMotion.cpp, SimHandReads.cpp,
// SimHandSettings.cpp, SimHandTactile.cpp, SimHandFirmware.cpp and
// SimHandGripper.cpp.

#include "kaldor/SimControl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <optional>
#include <thread>
#include <mutex>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace corvane::kaldor::detail {

// Builds the "name=value,..." argument text of a journal line.
class ArgList {
public:
    template <typename T> ArgList& operator()(const char* name, const T& value)
    {
        if (!text_.empty())
            text_ += ',';
        text_ += name;
        text_ += '=';
        append(value);
        return *this;
    }
    const std::string& str() const { return text_; }

private:
    template <typename T> void append(const T& v)
    {
        if constexpr (std::is_same_v<T, bool>) {
            text_ += v ? "true" : "false";
        } else if constexpr (std::is_enum_v<T>) {
            text_ += std::to_string(static_cast<long long>(v));
        } else if constexpr (std::is_integral_v<T>) {
            text_ += std::to_string(static_cast<long long>(v));
        } else if constexpr (std::is_floating_point_v<T>) {
            std::ostringstream os;
            os << v;
            text_ += os.str();
        } else if constexpr (std::is_convertible_v<T, std::string>) {
            text_ += std::string(v);
        } else {
            text_ += '[';
            bool first = true;
            for (const auto& e : v) {
                if (!first)
                    text_ += ' ';
                first = false;
                append(e);
            }
            text_ += ']';
        }
    }
    std::string text_;
};

// A fault with its remaining skip and hit counts.
struct FaultSlot {
    sim::Fault fault;
    int skipLeft = 0;
    int countLeft = 0;
};

// Finds the fault that fires for `op` (bare call name) of class `cls` and
// consumes one hit of it; null when none fires.
const sim::Fault* takeFault(std::vector<FaultSlot>& faultList, const std::string& op, const std::string& cls,
                            sim::Fault& out);

// Milliseconds of the library clock (manual or steady) and which it is.
int64_t libraryNowMs(bool* manual);

void journal(int hand, const std::string& op, const std::string& text);

const char* className(ProductType cls);
int classJointCount(ProductType cls);

// A joint value as the wire's int16, saturated.
inline int16_t toI16(double v)
{
    return int16_t(std::clamp(std::lround(v), -32768L, 32767L));
}

class SimHand {
public:
    enum class Kind { Read, Command, Local };

    SimHand(int id, ProductType cls, std::string link, HandType handType, uint8_t deviceId,
            const sim::HandScript& script);
    ~SimHand();

    void attach(std::atomic<uint8_t>* connectedFlag);
    void detach();

    // Journal, com log, faults and link state of one call. Returns true when
    // the call must give its empty answer (or, for a command, be dropped);
    // throws for an injected failure or a command on a lost link.
    bool gate(const char* op, const ArgList& args, Kind kind);

    int id() const { return id_; }
    ProductType productClass() const { return cls_; }

    // ---- controls ----
    void apply(const sim::HandScript& script);
    void addFault(const sim::Fault& fault);
    int faultsLeft() const;
    void clearFaults();
    void setLinkUp(bool up);
    void setMotorErrors(std::vector<uint16_t> codes);
    void setErrorWord(uint16_t word);
    void setVendorEmptyTries(int tries);
    void setFirmwareSteps(std::vector<sim::FirmwareStep> steps);
    void setHeldTemperatures(std::vector<int16_t> values);
    void setHeldCurrents(std::vector<int16_t> values);
    void setMotorIds(std::vector<uint8_t> ids);
    std::vector<uint8_t> motorIds();
    void useOwnManualClock();
    void advanceOwnClock(int ms);
    sim::HandState state();

    // ---- device model (callers pass the gate first) ----
    void setHandType(HandType t);
    void setComLog(bool enable, ComLogSink sink);
    VendorInfo vendorInfo();
    DeviceInfo deviceInfo();
    uint8_t deviceId();
    void setRequestInterval(int ms);
    int requestInterval();
    void setReceiveTimeout(int ms);
    void setSendTimeout(int ms);

    std::vector<int16_t> positions();
    std::vector<double> angles();
    std::vector<int16_t> temperatures();
    std::vector<int16_t> currents();
    std::vector<int16_t> velocities();
    std::vector<int16_t> loads();
    JointMotorErrorReports errorReports();
    uint16_t errorWord();

    bool validJoint(int joint) const { return joint >= 1 && joint <= n_; }
    int jointCount() const { return n_; }
    int16_t setJointTarget(int joint, double target, double speed = 0);
    std::vector<int16_t> setTargets(const std::vector<uint16_t>& targets, const std::vector<double>& speeds = {});
    std::vector<JointFeedback> feedback(std::size_t count);
    // Scripted answers (HandScript): the mixed-control answer when one is set,
    // and the position answer cut to its scripted length.
    std::optional<std::vector<JointFeedback>> scriptedMixAnswer();
    std::vector<int16_t> shortenPositionAnswer(std::vector<int16_t> answer);
    JointFeedback feedbackOf(int joint);
    void setJointVelocity(int joint, double unitsPerSecond); // continuous drive, 0 stops
    void holdAll();

    bool gesture(int number, std::vector<int16_t>* positions);
    std::vector<int16_t> gesturePositions(int number) const;

    // Private interface state
    bool motorEnable();
    void setMotorEnable(bool on);
    ProductSerialNumber productSerial();
    bool setProductSerial(const std::vector<uint8_t>& bytes);
    VersionInfo versionInfo();
    std::vector<uint16_t> angleRanges() const;
    AxisLimitPos limits();
    bool setLimit(int joint, int16_t value, bool upper);
    void clearLimits();
    void redefinePosition(int joint, uint16_t pos);
    void homing(int joint, uint16_t value);
    bool setCvpInterval(uint8_t ms);
    std::vector<uint8_t> cvpReport();
    void setRegister(int joint, int reg, int value);
    int reg(int joint, int reg, int fallback);

    std::vector<uint8_t> controlModes();
    void setControlModes(const std::vector<uint8_t>& modes);
    void setControlMode(int joint, uint8_t mode);
    uint8_t controlMode(int joint);
    void setFineTune(bool on);
    void clearErrors();

    // Tactile
    std::vector<uint8_t> tactileIds() const;
    std::size_t tactilePoints(uint8_t id) const;
    std::vector<TactileSensorData> tactile8(bool downsampled);
    std::vector<TactileSensorDataU16> tactile16();
    void startTactile();
    TactileSensor3DData tactile3D(uint8_t id);

    // Firmware
    void updateFirmware(const std::string& path, const OtaProgressCallback& progress);
    bool exitUpgradeMode();

    // Gripper
    Gr1CanfdLimits gr1Limits() const;
    Gr1UsbRanges gr1Ranges() const;
    Gr1CanfdFeedback gr1Canfd(const Gr1CanfdCommand& cmd);
    void gr1Usb(const Gr1UsbCommand& cmd);
    void gr1Calibrate();
    Gr1DeviceInfo gr1Info();

private:
    int64_t nowMs();
    void advanceLocked();
    // One value per joint, read under the lock from the state advanced to now.
    template <typename Value>
    std::vector<int16_t> sampleJoints(Value value);
    double maxPos() const { return maxPos_; }
    double clampTarget(int j, double v) const;
    uint8_t gr1Byte(double v) const;
    template <typename Record> void applyRecordLengths(std::vector<Record>& records);
    void queueComLog(ComLogSink sink, std::string line);
    void stopComLogThread();

    const int id_;
    const ProductType cls_;
    const std::string link_;
    std::atomic<uint8_t>* connectedFlag_ = nullptr;

    mutable std::mutex m_;
    int n_ = 0;
    double maxPos_ = 4095;
    HandType handType_;
    uint8_t deviceId_;
    bool linkUp_ = true;
    std::vector<FaultSlot> faults_;
    bool comLogEnabled_ = false;
    ComLogSink comLog_;
    int requestIntervalMs_ = 0;
    int receiveTimeoutMs_ = 0;
    int sendTimeoutMs_ = 0;

    // clock
    bool ownManual_ = false;
    int64_t ownNowMs_ = 0;
    int clockSource_ = -1; // 0 steady, 1 library manual, 2 own manual
    int64_t lastMs_ = 0;

    // joints
    std::vector<double> pos_, target_, speed_, vel_, drive_, temp_, torqueLimit_;
    std::vector<int16_t> lower_, upper_;
    double defaultSpeed_ = 2000;
    std::vector<uint8_t> modes_;
    bool motorsOn_ = true;
    bool fineTune_ = false;
    std::vector<uint16_t> motorErrors_;
    uint16_t errorWord_ = 0;
    std::vector<int16_t> heldTemp_, heldCurrent_; // joints 1..size held at these
    std::vector<uint8_t> motorIds_;                // empty = 1..n
    std::map<std::pair<int, int>, int> registers_;
    uint8_t cvpIntervalMs_ = 0;

    // identity
    std::string model_, serial_;
    std::optional<std::string> privateSerial_;
    std::optional<std::vector<JointFeedback>> mixAnswer_;
    int positionAnswerLength_ = -1;
    std::vector<int> tactileLengths_;

    // communication log delivery thread
    std::mutex logM_;
    std::condition_variable logCv_;
    std::deque<std::pair<ComLogSink, std::string>> logQueue_;
    std::thread logThread_;
    bool logStop_ = false;
    Version sw_, hw_;
    int16_t voltage_ = 24000;
    std::optional<uint8_t> versionKind_;
    int vendorEmptyTries_ = 0;
    bool tactileStarted_ = false;

    // firmware
    std::vector<sim::FirmwareStep> fwSteps_;
    int fwPacketDelayMs_ = 2;
    std::mutex fwM_;
    std::condition_variable fwCv_;
    bool fwRunning_ = false;
    bool fwExit_ = false;
    bool upgradeMode_ = false;

    // gripper
    int calibrationMs_ = 1500;
    bool calibrating_ = false;
    bool calibrated_ = false;
};

} // namespace corvane::kaldor::detail
