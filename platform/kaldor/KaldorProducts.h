#pragma once

// Product classes and their factories.
//
// Which interfaces each class offers (reach them with dynamic_cast):
//
//   class       joints  PrivateKaldor  IKaldorCalibrator  IControlMode  tactile
//   KaldorM1      10         yes             yes              -         IK10TactileSensor1D ids 1..7, plus
//                                                                       the downsampled KaldorM1 reads
//   KaldorM2      12         yes             yes             yes        3D sensors 1..6 (GetTactileSensor3DData)
//   KaldorM3       4         yes             yes              -         IK10TactileSensor1D ids 1..6
//   KaldorM4      20         yes             yes             yes        -
//   KaldorM5      10         yes             yes              -         -
//   GrapnelG3      1         yes              -               -         ITactileSensor1DU16 faces 1 and 2
//   GrapnelG1      1          -               -               -         - (its own command set)
//
// The class decides the joint count; a device of another product opened as
// this class answers as the class does.
//
// Factories return null or an object whose `connected` flag is clear when the
// link does not come up; they may throw std::exception.

#include "kaldor/KaldorHand.h"
#include "kaldor/KaldorInterfaces.h"

namespace corvane::kaldor {

namespace detail {

// Shared implementations of the interfaces over the simulated device.
class SimBound {
protected:
    explicit SimBound(SimHand* s) : s_(s) {}
    SimHand& s() const { return *s_; }
private:
    SimHand* s_;
};

class PrivateKaldorImpl : public PrivateKaldor, private SimBound {
public:
    explicit PrivateKaldorImpl(SimHand* s) : SimBound(s) {}
    std::vector<uint16_t> GetAllAxisPos() override;
    std::vector<int16_t> GetAllAxisCurrent() override;
    std::vector<int16_t> GetAllAxisVelocity() override;
    std::vector<int16_t> GetAllAxisLoad() override;
    std::vector<int8_t> GetAllAxisTemperature() override;
    uint16_t GetErrorCode() override;
    uint16_t GetSingleAxisPos(uint8_t motorId) override;
    int16_t GetSingleAxisVelocity(uint8_t motorId) override;
    std::vector<uint16_t> GetAllAxisAngleRange() override;
    std::vector<uint8_t> GetAllElectricMotorId() override;
    AxisLimitPos GetAxisLimitPos() override;
    uint16_t SetSingleAxisPos(uint8_t motorId, uint16_t position) override;
    SetAllAxisPosResponse SetAllAxisPos(const std::vector<uint16_t>& positions) override;
    SetAllAxisPosResponse SetAllAxisPosSpeedTorque(const std::vector<uint16_t>& positions,
                                                   const std::vector<int16_t>& speeds,
                                                   const std::vector<uint16_t>& torques) override;
    void SetSingleActualAxisPos(uint8_t motorId, uint16_t position) override;
    bool GetMotorEnable() override;
    void SetMotorEnable(bool enable) override;
    bool SaveConfig() override;
    VersionInfo GetVersionInfo() override;
    ProductSerialNumber GetProductSerialNumber() override;
    bool SetProductSerialNumber(const std::vector<uint8_t>& serialNumber) override;
    bool SetCvpReportInterval(uint8_t intervalMs) override;
    std::vector<uint8_t> GetCvpReport() override;
    void SetMotorIdParam(uint16_t id) override;
    void SetMinAngleLimit(uint8_t joint, uint16_t value) override;
    void SetMaxAngleLimit(uint8_t joint, uint16_t value) override;
    void SetMaxTorque(uint8_t joint, uint16_t value) override;
    void SetMinStartupForce(uint8_t joint, uint8_t value) override;
    void SetProtectionCurrent(uint8_t joint, uint8_t value) override;
    void SetRunMode(uint8_t joint, uint8_t value) override;
    void SetOverCurrentProtectTime(uint8_t joint, uint16_t value) override;
    void SetSpeedLoopI(uint8_t joint, uint16_t value) override;
    void SetWriteLock(uint8_t value) override;
    uint8_t GetWriteLock() override;
};

class ControlModeImpl : public IControlMode, private SimBound {
public:
    explicit ControlModeImpl(SimHand* s) : SimBound(s) {}
    void SetAllJointControlMode(const std::vector<uint8_t>& modes) override;
    std::vector<uint8_t> GetAllJointControlMode() override;
    void SetJointControlMode(uint8_t joint, uint8_t mode) override;
    uint8_t GetJointControlMode(uint8_t joint) override;
};

class K10TactileImpl : public IK10TactileSensor1D, private SimBound {
public:
    explicit K10TactileImpl(SimHand* s) : SimBound(s) {}
    std::vector<uint8_t> GetTactileSensorIds() override;
    std::size_t GetTactilePointCount(uint8_t sensorId) override;
    std::vector<TactileSensorData> GetAllTactileData() override;
};

class U16TactileImpl : public ITactileSensor1DU16, private SimBound {
public:
    explicit U16TactileImpl(SimHand* s) : SimBound(s) {}
    void StartTactileSensors() override;
    std::vector<uint8_t> GetTactileSensorIds() override;
    std::size_t GetTactilePointCount(uint8_t sensorId) override;
    std::vector<TactileSensorDataU16> GetAllTactileDataU16() override;
};

class CalibratorImpl : public IKaldorCalibrator, private SimBound {
public:
    explicit CalibratorImpl(SimHand* s) : SimBound(s) {}
    std::vector<uint16_t> GetAllActualPositions() override;
    void SetActualPosition(uint8_t joint, uint16_t position) override;
    void Homing(uint8_t joint, uint16_t value) override;
    bool SetMinLimit(uint8_t joint, int16_t limit) override;
    bool SetMaxLimit(uint8_t joint, int16_t limit) override;
    AxisLimitPos GetAxisLimitPos() override;
    bool ClearAllLimits() override;
};

// The CAN-FD factories most product classes share: a ZLG or WCAN adapter,
// named by its index or by its identifier.
template <class Cls>
class CanFdFactories {
public:
    static std::unique_ptr<Cls> createHandByZlgcan(HandType type, uint8_t deviceId, uint8_t canIndex, uint8_t channel);
    static std::unique_ptr<Cls> createHandByZlgcan(HandType type, uint8_t deviceId, const std::string& adapterId, uint8_t channel);
    static std::unique_ptr<Cls> createHandByWcan(HandType type, uint8_t deviceId, uint8_t canIndex, uint8_t channel);
    static std::unique_ptr<Cls> createHandByWcan(HandType type, uint8_t deviceId, const std::string& adapterId, uint8_t channel);
};

// The factory over a ZLG CAN-over-Ethernet adapter.
template <class Cls>
class ZlgCanTcpFactory {
public:
    static std::unique_ptr<Cls> createHandByZlgCanTcp(HandType type, uint8_t deviceId, const std::string& host, uint16_t port, uint8_t channel);
};

} // namespace detail

// Ten-joint hand.
class KaldorM1 : public Kaldor,
                 public detail::PrivateKaldorImpl,
                 public detail::CalibratorImpl,
                 public detail::K10TactileImpl,
                 public detail::CanFdFactories<KaldorM1>,
                 public detail::ZlgCanTcpFactory<KaldorM1> {
public:
    static std::unique_ptr<KaldorM1> createHandByUsb(HandType type, uint8_t deviceId, const std::string& portName, int baudRate);
    static std::unique_ptr<KaldorM1> createHandByRs485(HandType type, uint8_t deviceId, const std::string& portName, int baudRate);

    // Downsampled tactile frames: 16 points per finger, 25 for palm and back.
    std::vector<TactileSensorData> GetAllTactileSensorData();
    TactileSensorData GetTactileSensorData(uint8_t sensorId);
    using detail::K10TactileImpl::GetTactileSensorIds;
    using detail::PrivateKaldorImpl::GetAxisLimitPos;

    static Int16Range GetMinMaxDefaultMixCtrlTorque(uint8_t joint);
    static Int16Range GetMinMaxDefaultMixCtrlVelocity(uint8_t joint);

    explicit KaldorM1(std::shared_ptr<detail::SimHand> sim);
};

// Twelve-joint hand with control modes, torque and voltage set-points and 3D
// tactile sensors.
class KaldorM2 : public Kaldor,
                 public detail::PrivateKaldorImpl,
                 public detail::CalibratorImpl,
                 public detail::ControlModeImpl,
                 public detail::CanFdFactories<KaldorM2>,
                 public detail::ZlgCanTcpFactory<KaldorM2> {
public:
    void SetPositionFineTuneMode(bool enable);
    void SetAllJointMotorTorque(const std::vector<int16_t>& torques);
    void SetJointMotorTorque(uint8_t joint, int16_t torque);
    void SetAllJointMotorVoltage(const std::vector<int16_t>& voltages);
    void SetJointMotorVoltage(uint8_t joint, int16_t voltage);
    // Sensor ids 1 to 5 fingers, 6 palm.
    TactileSensor3DData GetTactileSensor3DData(uint8_t sensorId);
    using detail::PrivateKaldorImpl::GetAxisLimitPos;

    static Int16Range GetMinMaxDefaultMixCtrlTorque(uint8_t joint);
    static Int16Range GetMinMaxDefaultMotorTorque(uint8_t joint);
    static Int16Range GetMinMaxDefaultMotorVelocity(uint8_t joint);
    static Int16Range GetMinMaxDefaultMotorVoltage(uint8_t joint);
    static Int16Bound GetMinMaxMotorPosition(uint8_t joint);

    explicit KaldorM2(std::shared_ptr<detail::SimHand> sim);
};

// Four-joint hand.
class KaldorM3 : public Kaldor,
                 public detail::PrivateKaldorImpl,
                 public detail::CalibratorImpl,
                 public detail::K10TactileImpl,
                 public detail::CanFdFactories<KaldorM3>,
                 public detail::ZlgCanTcpFactory<KaldorM3> {
public:
    using detail::PrivateKaldorImpl::GetAxisLimitPos;

    static Int16Range GetMinMaxDefaultMixCtrlTorque(uint8_t joint);
    static Int16Range GetMinMaxDefaultMixCtrlVelocity(uint8_t joint);

    explicit KaldorM3(std::shared_ptr<detail::SimHand> sim);
};

// Twenty-joint hand; its CAN-FD factories also take an auxiliary endpoint.
class KaldorM4 : public Kaldor,
                 public detail::PrivateKaldorImpl,
                 public detail::CalibratorImpl,
                 public detail::ControlModeImpl {
public:
    static std::unique_ptr<KaldorM4> createHandByZlgcan(HandType type, uint8_t deviceId, uint8_t canIndex, uint8_t channel,
                                                        const std::string& auxHost, uint16_t auxPort);
    static std::unique_ptr<KaldorM4> createHandByZlgcan(HandType type, uint8_t deviceId, const std::string& adapterId, uint8_t channel,
                                                        const std::string& auxHost, uint16_t auxPort);
    static std::unique_ptr<KaldorM4> createHandByWcan(HandType type, uint8_t deviceId, uint8_t canIndex, uint8_t channel,
                                                      const std::string& auxHost, uint16_t auxPort);
    static std::unique_ptr<KaldorM4> createHandByWcan(HandType type, uint8_t deviceId, const std::string& adapterId, uint8_t channel,
                                                      const std::string& auxHost, uint16_t auxPort);

    void ClearAllErrors();
    using detail::PrivateKaldorImpl::GetAxisLimitPos;

    explicit KaldorM4(std::shared_ptr<detail::SimHand> sim);
};

// Ten-joint hand of the newer series.
class KaldorM5 : public Kaldor,
                 public detail::PrivateKaldorImpl,
                 public detail::CalibratorImpl,
                 public detail::CanFdFactories<KaldorM5> {
public:
    using detail::PrivateKaldorImpl::GetAxisLimitPos;

    static Int16Bound GetMinMaxMotorPosition(uint8_t joint);

    explicit KaldorM5(std::shared_ptr<detail::SimHand> sim);
};

// Two-face gripper with 16-bit tactile faces.
class GrapnelG3 : public Kaldor,
                  public detail::PrivateKaldorImpl,
                  public detail::U16TactileImpl,
                  public detail::CanFdFactories<GrapnelG3>,
                  public detail::ZlgCanTcpFactory<GrapnelG3> {
public:
    using detail::U16TactileImpl::GetTactileSensorIds;

    static Int16Bound GetMinMaxMotorPosition();
    static Int16Range GetMinMaxMixCtrlTorque();

    explicit GrapnelG3(std::shared_ptr<detail::SimHand> sim);
};

// Single-axis gripper: byte commands over CAN-FD, float commands over USB.
class GrapnelG1 : public Kaldor,
                  public detail::CanFdFactories<GrapnelG1> {
public:
    // Opens the first gripper found on a USB port.
    static std::unique_ptr<GrapnelG1> createHandByUSB();

    Gr1CanfdLimits GetCanfdCommandLimits();
    Gr1UsbRanges GetUsbCommandRanges();
    Gr1CanfdFeedback SendCanfdCommand(const Gr1CanfdCommand& command);
    void SendUsbCommand(const Gr1UsbCommand& command);
    // Blocks until the motor calibration has finished.
    void StartCalibration();
    Gr1DeviceInfo GetGr1DeviceInfo();

    explicit GrapnelG1(std::shared_ptr<detail::SimHand> sim);
};

} // namespace corvane::kaldor
