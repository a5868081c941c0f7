#pragma once

// Base class of every hand object. Objects come only from the static
// factories of the product classes (KaldorProducts.h); deleting one ends its
// device link. All calls are synchronous, safe to make from several threads
// at once on one object, and may throw std::exception (the simulated devices
// throw only when a fault is injected or the link is lost; see SimControl.h).

#include "kaldor/KaldorTypes.h"

#include <atomic>
#include <memory>

namespace corvane::kaldor {

namespace detail {
class SimHand;
}

class Kaldor {
public:
    virtual ~Kaldor();
    Kaldor(const Kaldor&) = delete;
    Kaldor& operator=(const Kaldor&) = delete;

    // Non-zero while the device link is up: set by the factory when the link
    // came up, cleared when it is lost.
    std::atomic<uint8_t> connected{0};

    // Link and identity.
    virtual void SetHandType(HandType type);
    virtual void SetComLog(bool enable, ComLogSink sink);
    virtual VendorInfo GetVendorInfo();
    virtual uint8_t GetDeviceId();
    virtual DeviceInfo GetDeviceInfo();
    virtual void SetRequestInterval(int ms);
    virtual int GetRequestInterval();
    virtual void SetReceiveTimeout(int ms);
    virtual void SetSendTimeout(int ms);

    // Poll reads, one element per joint (joint i+1 at index i); an empty
    // position list means the device did not answer.
    virtual std::vector<int16_t> GetAllJointPositions();
    // Radians, in the library's own joint order with the coupled joints
    // included: 16 angles for the ten-joint hands, 19 for KaldorM2; one per
    // joint, joint order, for the other classes.
    virtual std::vector<double> GetAllJointAngles();
    virtual std::vector<int16_t> GetAllJointMotorTemperature();
    virtual std::vector<int16_t> GetAllJointMotorCurrent();
    virtual std::vector<int16_t> GetAllJointMotorVelocity();
    virtual int16_t GetJointMotorVelocity(uint8_t joint);
    virtual JointMotorErrorReports GetAllJointMotorErrorReport();

    // Set-points; joints are numbered from 1.
    // Returns the fed-back position, negative when refused.
    virtual int16_t SetJointPosition(uint8_t joint, uint16_t position);
    virtual std::vector<int16_t> SetAllJointPositions(const std::vector<uint16_t>& positions);
    virtual std::vector<JointFeedback> MixControlByPT(const std::vector<uint16_t>& positions,
                                                      const std::vector<uint16_t>& torques);
    virtual std::vector<JointFeedback> MixControlByPVT(const std::vector<uint16_t>& positions,
                                                       const std::vector<int16_t>& velocities,
                                                       const std::vector<uint16_t>& torques);
    virtual JointFeedback SetJointMixCtrlPT(uint8_t joint, uint16_t position, uint16_t torque);
    virtual JointFeedback SetJointMixCtrlPVT(uint8_t joint, uint16_t position, int16_t velocity,
                                             uint16_t torque);
    virtual void SetAllJointMotorVelocity(const std::vector<int16_t>& velocities);
    virtual void SetJointMotorVelocity(uint8_t joint, int16_t velocity);

    // Built-in gestures (numbers 0 to 17; others are ignored).
    virtual void SetHandGesture(int gesture);
    virtual std::vector<int16_t> GetHandGesturePositions(int gesture); // empty for an unknown gesture

    // Firmware. UpdateFirmware blocks until the update has ended and reports
    // through `progress` on the calling thread; ExitUpgradeMode (argument 0)
    // may be called meanwhile from another thread and ends the update.
    virtual void UpdateFirmware(const std::string& path, OtaProgressCallback progress);
    virtual bool ExitUpgradeMode(uint8_t reserved);

protected:
    explicit Kaldor(std::shared_ptr<detail::SimHand> sim);
    detail::SimHand& sim() const { return *sim_; }

private:
    std::shared_ptr<detail::SimHand> sim_;
    friend class detail::SimHand;
    friend detail::SimHand* simOf(const Kaldor*);
};

// Internal: the simulated device behind a hand object (null for null).
detail::SimHand* simOf(const Kaldor* hand);

} // namespace corvane::kaldor
