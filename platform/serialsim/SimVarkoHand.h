#pragma once

#include "serialsim/SimFirmwareReceiver.h"
#include "serialsim/SimSerialDevice.h"

#include <array>

namespace serialsim {

// A ten-joint hand on the serial hand protocol. Joints move toward their
// set-points at a finite speed, currents follow the motion, temperatures sit
// a little above room temperature unless a test sets them; the firmware
// update checks every packet. It answers frames carrying its own id or the
// unknown id 2047.
class SimVarkoHand : public SimSerialDevice {
    Q_OBJECT

public:
    static constexpr uint16_t kDefaultId = 0x0001;

    explicit SimVarkoHand(QObject* parent = nullptr);

    void setDeviceId(uint16_t id) { id_ = id; }
    uint16_t deviceId() const { return id_; }
    void setTemperature(int joint, int celsius); // joint 1..10, signed
    void setErrorCode(uint16_t code) { errorCode_ = code; }
    void setSerialNumber(const QByteArray& sn19) { serial_ = sn19.leftJustified(19, '\0', true); }
    QByteArray serialNumber() const { return serial_; }
    // Software version bytes of the version reply (a.b.c).
    void setSoftwareVersion(uint8_t a, uint8_t b, uint8_t c) { sw_ = {a, b, c}; }
    // Packet check of the firmware update: 1 XMODEM, 2 MODBUS.
    void setFirmwareCheck(int mode);
    // Moves every joint to its set-point at once (tests of position checks).
    void setInstantMotion(bool instant) { instant_ = instant; }
    // Offsets the reported position of a joint from the real one.
    void setPositionOffset(int joint, int offset);
    const SimFirmwareReceiver& firmware() const { return firmware_; }
    std::array<uint16_t, 10> positions();
    std::array<uint16_t, 10> targets() const { return target_; }
    bool enabled() const { return enabled_; }

protected:
    int cutRequest(const QByteArray& buffer, uint8_t& cmd, bool& checkOk) const override;
    QList<Reply> answer(const QByteArray& request) override;
    QByteArray encodeReply(const Reply& reply, bool otherId, bool badCheck) const override;
    void refuse(Reply& reply) const override;
    QByteArray falseFrameStart() const override;

private:
    void advance();
    QByteArray tenU16(const std::array<uint16_t, 10>& values) const;
    Reply statusReply(uint8_t cmd, uint8_t status) const;
    Reply otaReply(uint8_t cmd, quint32 status) const;
    // The answers of answer(), by command family.
    QList<Reply> answerControl(uint8_t cmd, const QByteArray& payload);
    QList<Reply> answerJointRead(uint8_t cmd);
    Reply tactileReply(uint8_t cmd) const;
    QList<Reply> answerIdentity(uint8_t cmd, const QByteArray& payload);
    QList<Reply> answerFirmware(uint8_t cmd, const QByteArray& payload);

    uint16_t id_ = kDefaultId;
    std::array<double, 10> pos_ {};
    std::array<uint16_t, 10> target_ {};
    std::array<int, 10> offset_ {};
    std::array<int, 10> temp_ {};
    std::array<uint16_t, 10> current_ {};
    qint64 lastMs_ = 0;
    uint16_t errorCode_ = 0;
    bool enabled_ = true;
    bool instant_ = false;
    QByteArray serial_;
    std::array<uint8_t, 3> sw_ {1, 0, 5};
    SimFirmwareReceiver firmware_ {SimFirmwareReceiver::Check::Xmodem};
};

} // namespace serialsim
