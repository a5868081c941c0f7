#pragma once

// Optional interfaces of the hand objects. A caller reaches them from a
// Kaldor* with dynamic_cast; a null result means the product (or the class it
// was opened as) does not offer the operations.

#include "kaldor/KaldorTypes.h"

namespace corvane::kaldor {

// The maker's engineering interface: raw axis reads and writes, motor
// registers, serial number, configuration.
class PrivateKaldor {
public:
    virtual ~PrivateKaldor() = default;

    // Poll reads, one element per axis; an empty position list means no answer.
    virtual std::vector<uint16_t> GetAllAxisPos() = 0;
    virtual std::vector<int16_t> GetAllAxisCurrent() = 0;   // 0.01 A
    virtual std::vector<int16_t> GetAllAxisVelocity() = 0;
    virtual std::vector<int16_t> GetAllAxisLoad() = 0;
    virtual std::vector<int8_t> GetAllAxisTemperature() = 0; // degrees C
    virtual uint16_t GetErrorCode() = 0;                     // error word of the hand
    virtual uint16_t GetSingleAxisPos(uint8_t motorId) = 0;
    virtual int16_t GetSingleAxisVelocity(uint8_t motorId) = 0;
    virtual std::vector<uint16_t> GetAllAxisAngleRange() = 0; // 0.1 degree per joint
    virtual std::vector<uint8_t> GetAllElectricMotorId() = 0;
    virtual AxisLimitPos GetAxisLimitPos() = 0;

    // Set-points; joints and motors are numbered from 1.
    virtual uint16_t SetSingleAxisPos(uint8_t motorId, uint16_t position) = 0;
    virtual SetAllAxisPosResponse SetAllAxisPos(const std::vector<uint16_t>& positions) = 0;
    virtual SetAllAxisPosResponse SetAllAxisPosSpeedTorque(const std::vector<uint16_t>& positions,
                                                           const std::vector<int16_t>& speeds,
                                                           const std::vector<uint16_t>& torques) = 0;
    // Redefines the current raw position of a motor (encoder offset).
    virtual void SetSingleActualAxisPos(uint8_t motorId, uint16_t position) = 0;

    // Motor power and configuration.
    virtual bool GetMotorEnable() = 0;
    virtual void SetMotorEnable(bool enable) = 0;
    virtual bool SaveConfig() = 0;
    virtual VersionInfo GetVersionInfo() = 0;
    virtual ProductSerialNumber GetProductSerialNumber() = 0;
    virtual bool SetProductSerialNumber(const std::vector<uint8_t>& serialNumber) = 0;

    // Current/velocity/position report: interval in ms (0 = off); the report
    // holds int16 little-endian blocks of positions, velocities and currents,
    // one value per joint each (joint j at 2*(j-1) within its block).
    virtual bool SetCvpReportInterval(uint8_t intervalMs) = 0;
    virtual std::vector<uint8_t> GetCvpReport() = 0;

    // Motor registers.
    virtual void SetMotorIdParam(uint16_t id) = 0;
    virtual void SetMinAngleLimit(uint8_t joint, uint16_t value) = 0;
    virtual void SetMaxAngleLimit(uint8_t joint, uint16_t value) = 0;
    virtual void SetMaxTorque(uint8_t joint, uint16_t value) = 0;
    virtual void SetMinStartupForce(uint8_t joint, uint8_t value) = 0;
    virtual void SetProtectionCurrent(uint8_t joint, uint8_t value) = 0;
    virtual void SetRunMode(uint8_t joint, uint8_t value) = 0;
    virtual void SetOverCurrentProtectTime(uint8_t joint, uint16_t value) = 0;
    virtual void SetSpeedLoopI(uint8_t joint, uint16_t value) = 0;
    virtual void SetWriteLock(uint8_t value) = 0;
    virtual uint8_t GetWriteLock() = 0;
};

// Per-joint control modes. Mode bytes: 0 position, 1 servo, 2 velocity,
// 3 torque, 4 voltage, 7 profile position.
class IControlMode {
public:
    virtual ~IControlMode() = default;
    virtual void SetAllJointControlMode(const std::vector<uint8_t>& modes) = 0;
    virtual std::vector<uint8_t> GetAllJointControlMode() = 0;
    virtual void SetJointControlMode(uint8_t joint, uint8_t mode) = 0;
    virtual uint8_t GetJointControlMode(uint8_t joint) = 0;
};

// One-dimensional tactile sensors with 8-bit points at full resolution.
class IK10TactileSensor1D {
public:
    virtual ~IK10TactileSensor1D() = default;
    virtual std::vector<uint8_t> GetTactileSensorIds() = 0;
    virtual std::size_t GetTactilePointCount(uint8_t sensorId) = 0; // 0 = unknown
    virtual std::vector<TactileSensorData> GetAllTactileData() = 0;
};

// One-dimensional tactile sensors with 16-bit points (the two-face gripper).
class ITactileSensor1DU16 {
public:
    virtual ~ITactileSensor1DU16() = default;
    virtual void StartTactileSensors() = 0;
    virtual std::vector<uint8_t> GetTactileSensorIds() = 0;
    virtual std::size_t GetTactilePointCount(uint8_t sensorId) = 0;
    virtual std::vector<TactileSensorDataU16> GetAllTactileDataU16() = 0;
};

// Joint calibration: actual positions, homing and the soft limits.
class IKaldorCalibrator {
public:
    virtual ~IKaldorCalibrator() = default;
    virtual std::vector<uint16_t> GetAllActualPositions() = 0; // empty = no answer
    virtual void SetActualPosition(uint8_t joint, uint16_t position) = 0;
    // Joint 0 homes every joint.
    virtual void Homing(uint8_t joint, uint16_t value) = 0;
    virtual bool SetMinLimit(uint8_t joint, int16_t limit) = 0;
    virtual bool SetMaxLimit(uint8_t joint, int16_t limit) = 0;
    virtual AxisLimitPos GetAxisLimitPos() = 0;
    virtual bool ClearAllLimits() = 0;
};

} // namespace corvane::kaldor
