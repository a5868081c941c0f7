#pragma once

// Records and enumerations of the hand library.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane::kaldor {

// One byte on the wire; the values are fixed by the devices.
enum class ProductType : uint8_t {
    KaldorM1 = 0,
    KaldorM2 = 1,
    KaldorM5 = 2,
    KaldorM3 = 3,
    KaldorM4 = 4,
    GrapnelG3 = 5,
    GrapnelG1 = 6,
};

enum class HandType : uint8_t {
    Left = 0,
    Right = 1,
};

// Four bytes; only the first three are shown.
struct Version {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t patch = 0;
    uint8_t build = 0;

    uint8_t operator[](std::size_t i) const
    {
        switch (i) {
        case 0: return major;
        case 1: return minor;
        case 2: return patch;
        default: return build;
        }
    }
    // "major.minor.patch"
    std::string ToString() const;
    bool operator==(const Version&) const = default;
};

// Answer of the vendor query. An empty productModel means the device has not
// answered. productModel and serialNumber are byte strings as the device sent
// them (they may carry trailing NULs or blanks).
struct VendorInfo {
    std::string productModel;
    std::string serialNumber;
    Version hardwareVersion;
    Version softwareVersion;
    int16_t voltage = 0; // supply voltage, mV
    uint8_t dof = 0;     // degrees of freedom
};

// Answer of the device query; the device id comes first.
struct DeviceInfo {
    uint8_t deviceId = 0;
    HandType handType = HandType::Right;
    ProductType productType = ProductType::KaldorM1;
    uint8_t jointCount = 0;
};

// Factory serial number (19 Latin-1 characters on the hands).
struct ProductSerialNumber {
    std::vector<uint8_t> bytes;
    // The bytes up to the first NUL as text.
    std::string ToString() const;
    bool empty() const { return bytes.empty(); }
};

// Kind of device and its two versions, from the private interface.
struct VersionInfo {
    uint8_t kind = 0;
    Version softwareVersion;
    Version hardwareVersion;
};

// Error report of one joint: one 16-bit code (0 = no fault). A vector of
// these holds joint i+1 at index i.
struct JointMotorErrorReport {
    uint16_t errorCode = 0;

    constexpr operator uint16_t() const { return errorCode; }
    bool operator==(const JointMotorErrorReport&) const = default;
};
using JointMotorErrorReports = std::vector<JointMotorErrorReport>;

// Per-joint answer of the mixed set-point calls.
struct JointFeedback {
    uint8_t idByte = 0; // low 5 bits: joint id from 1, 0 = none
    std::optional<int16_t> position;
    std::optional<int16_t> velocity;
    std::optional<int16_t> current;

    uint8_t jointId() const { return idByte & 0x1F; }
};

// Answer of the private all-axis position commands.
struct SetAllAxisPosResponse {
    std::vector<uint16_t> positions; // feedback position per axis
    bool empty() const { return positions.empty(); }
};

// Joint limits: element 0 for joint 1.
struct AxisLimitPos {
    std::vector<int16_t> lower;
    std::vector<int16_t> upper;
    bool empty() const { return lower.empty() && upper.empty(); }
};

// Range records of the static range getters.
struct Int16Range {
    int16_t min = 0;
    int16_t max = 0;
    int16_t defaultValue = 0;
};
struct Int16Bound {
    int16_t min = 0;
    int16_t max = 0;
};

// Tactile sensor ids: 1 thumb, 2 index, 3 middle, 4 ring, 5 pinky, 6 palm,
// 7 back; on the two-face gripper 1 face A, 2 face B.
struct TactileSensorData {
    uint8_t sensorId = 0;
    std::vector<uint8_t> values;
};
struct TactileSensorDataU16 {
    uint8_t sensorId = 0;
    std::vector<uint16_t> values;
};

// One 3D tactile sensor: 35 bytes, little-endian, unaligned.
//   0      uint8      online state (0 offline)
//   1..24  6 x uint32 channel values 1..6
//   25     uint16     normal force, 0.1 N
//   27     uint16     tangential force, 0.1 N
//   29     uint16     tangential force angle, degrees
//   31..34 4 x uint8  capacitive proximity 1..4
// Kept as raw bytes so the record can be copied and read without alignment
// trouble; the accessors decode the fields.
struct TactileSensor3DData {
    std::array<uint8_t, 35> raw{};

    uint8_t onlineState() const { return raw[0]; }
    uint32_t channelValue(int i) const { return get<uint32_t>(1 + 4 * i); }
    uint16_t normalForce() const { return get<uint16_t>(25); }
    uint16_t tangentForce() const { return get<uint16_t>(27); }
    uint16_t tangentForceAngle() const { return get<uint16_t>(29); }
    uint8_t capaApproach(int i) const { return raw[31 + i]; }

    void setOnlineState(uint8_t v) { raw[0] = v; }
    void setChannelValue(int i, uint32_t v) { put(1 + 4 * i, v); }
    void setNormalForce(uint16_t v) { put(25, v); }
    void setTangentForce(uint16_t v) { put(27, v); }
    void setTangentForceAngle(uint16_t v) { put(29, v); }
    void setCapaApproach(int i, uint8_t v) { raw[31 + i] = v; }

private:
    template <typename T> T get(int offset) const
    {
        T v = 0;
        for (int b = int(sizeof(T)) - 1; b >= 0; --b)
            v = T(v << 8 | raw[offset + b]);
        return v;
    }
    template <typename T> void put(int offset, T v)
    {
        for (std::size_t b = 0; b < sizeof(T); ++b)
            raw[offset + b] = uint8_t(v >> (8 * b));
    }
};
static_assert(sizeof(TactileSensor3DData) == 35);

// Firmware update progress, passed to the progress function with
// (current, total, status).
enum class OtaProgressStatus : int {
    Failed = -1,         // current carries the error code (OtaError, or >= 0 a device code)
    Success = 0,
    FileLoaded = 1,      // total = number of packets
    Requesting = 2,
    RequestAccepted = 3,
    Transferring = 4,    // current of total
    FinishRequest = 5,
    Restarting = 6,
    Verifying = 7,
    Reconnected = 8,
    Retrying = 9,        // request number current unanswered, reconnecting
};

// Error codes carried in `current` with OtaProgressStatus::Failed.
namespace OtaError {
inline constexpr int NotSupportedOnLink = -1;
inline constexpr int FileNotFound = -2;
inline constexpr int FileEmpty = -3;
inline constexpr int RequestTimeout = -4;
inline constexpr int RestartTimeout = -5;
inline constexpr int TransferTimeout = -6;
inline constexpr int CrcMismatch = -7;
inline constexpr int Aborted = -8; // the device left upgrade mode on request
inline constexpr int Busy = -9;    // another update of this hand is running
} // namespace OtaError

using OtaProgressCallback = std::function<void(int current, int total, OtaProgressStatus status)>;

// Receiver of the raw communication log, one line per call.
using ComLogSink = std::function<void(const std::string& line)>;

// Device scans.
struct ScannedCanfdDeviceInfo {
    uint8_t index = 0;        // adapter index within its family
    uint8_t channelCount = 0;
    std::string serial;       // may be empty
};
struct ScannedSerialDeviceInfo {
    std::string portName;
    std::string description;
};

// ---- single-axis gripper GrapnelG1 ----

enum class Gr1FaultCode : uint8_t {
    NoFault = 0,
    OverCurrent = 1,
    OverTemperature = 2,
    UnderVoltage = 3,
    OverVoltage = 4,
    Stall = 5,
    EncoderError = 6,
    CommunicationLost = 7,
};

enum class Gr1State : uint8_t {
    Idle = 0,
    Moving = 1,
    Holding = 2,
    Calibrating = 3,
    Fault = 4,
};

struct Gr1CanfdCommand {
    uint8_t position = 0;
    uint8_t velocity = 0;
    uint8_t torque = 0;
    uint8_t acceleration = 0;
    uint8_t deceleration = 0;
};

struct Gr1CanfdFeedback {
    Gr1FaultCode fault = Gr1FaultCode::NoFault;
    Gr1State state = Gr1State::Idle;
    uint8_t position = 0;
    uint8_t velocity = 0;
    uint8_t torque = 0;
    bool valid = false;
};

struct Gr1UsbCommand {
    float position = 0;
    float velocity = 0;
    float torque = 0;
    float kp = 0;
    float kd = 0;
};

struct Gr1CanfdLimits {
    uint8_t positionMin = 0;
    uint8_t positionMax = 0;
    uint8_t velocityMin = 0;
    uint8_t velocityMax = 0;
    uint8_t velocityDefault = 0;
    uint8_t torqueMin = 0;
    uint8_t torqueMax = 0;
    uint8_t torqueDefault = 0;
    uint8_t accelerationMin = 0;
    uint8_t accelerationMax = 0;
    uint8_t accelerationDefault = 0;
    uint8_t decelerationMin = 0;
    uint8_t decelerationMax = 0;
    uint8_t decelerationDefault = 0;
};

struct Gr1FloatRange {
    float min = 0;
    float max = 0;
};

struct Gr1UsbRanges {
    Gr1FloatRange position;
    Gr1FloatRange velocity;
    Gr1FloatRange torque;
    Gr1FloatRange kp;
    Gr1FloatRange kd;
};

struct Gr1DeviceInfo {
    uint8_t deviceId = 0;
    std::string model;
    std::string serialNumber;
    Version hardwareVersion;
    Version softwareVersion;
    bool calibrated = false;
};

std::string ToString(Gr1FaultCode code);
std::string ToString(Gr1State state);
std::string ToString(const Gr1DeviceInfo& info);

} // namespace corvane::kaldor
