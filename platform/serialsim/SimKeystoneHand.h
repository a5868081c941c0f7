/*
 * Holds the state of a simulated 20-joint hand and plugs its framing, answers and refusals into
 * the request loop of SimSerialDevice. Requests reach the protected overrides from that loop; the
 * public setters change what later replies report, so a test can set the model, supply or an error
 * code beforehand.
 */
#pragma once

#include "serialsim/SimFirmwareReceiver.h"
#include "serialsim/SimSerialDevice.h"

#include <QList>

namespace serialsim {

// A 20-joint hand speaking the multi-joint command set in the serial
// worker's framing (address 01 01, CRC-16/XMODEM checked both ways).
class SimKeystoneHand : public SimSerialDevice {
    Q_OBJECT

public:
    static constexpr int kJoints = 20;

    explicit SimKeystoneHand(QObject* parent = nullptr);

    // Pads or cuts to exactly 16 bytes, because the reply to command 1 puts further fields behind
    // it at fixed offsets.
    void setModel(const QByteArray& model16) { model_ = model16.leftJustified(16, '\0', true); }
    void setSerialNumber(const QByteArray& sn14) { serial_ = sn14.leftJustified(14, '\0', true); }
    void setSupplyMillivolts(unsigned mv) { millivolts_ = mv; }
    void setErrorCode(int joint, int code);
    const SimFirmwareReceiver& firmware() const { return firmware_; }
    QList<int> positions() const { return positions_; }

protected:
    int cutRequest(const QByteArray& buffer, uint8_t& cmd, bool& checkOk) const override;
    QList<Reply> answer(const QByteArray& request) override;
    QByteArray encodeReply(const Reply& reply, bool otherId, bool badCheck) const override;
    void refuse(Reply& reply) const override;
    QByteArray falseFrameStart() const override;

private:
    Reply listReply(uint8_t cmd, const QList<int>& values) const;
    void writeValues(QList<int>& list, uint8_t childId, const QByteArray& data);
    Reply otaReply(uint8_t step, quint32 status) const;

    QByteArray model_;
    QByteArray serial_;
    unsigned millivolts_ = 12600;
    QList<int> currentThresholds_;
    QList<int> temperatureThresholds_;
    QList<int> positions_;
    QList<int> errors_;
    QList<int> temperatures_;
    QList<int> currents_;
    // Image packets are checked with simModbus(), unlike the frames that carry them, which use
    // simXmodem().
    SimFirmwareReceiver firmware_ {SimFirmwareReceiver::Check::Modbus};
};

} // namespace serialsim
