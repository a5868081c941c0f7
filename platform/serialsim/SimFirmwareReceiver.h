#pragma once

#include <QByteArray>

#include <cstdint>

namespace serialsim {

// The firmware-update side of a simulated hand: takes the update request,
// each packet header and its 32 chunks, checks each 2048-byte packet
// against the announced check, and judges the end of the transfer. Statuses
// follow the update pages' tables (0 success).
class SimFirmwareReceiver {
public:
    enum class Check { Xmodem, Modbus };
    explicit SimFirmwareReceiver(Check check) : check_(check) { }

    void setCheck(Check check) { check_ = check; }
    // Update request: image size and packet count. 3 when they disagree.
    quint32 begin(quint32 size, unsigned packets);
    void header(unsigned index, uint16_t crc);
    // One chunk of 64 image bytes; true when it completed a packet, with
    // that packet's status in `status` (1: check failed).
    bool chunk(const QByteArray& bytes64, quint32& status);
    // 0 when every packet arrived, 2 (incomplete) otherwise, 1 without a request.
    quint32 finish() const;
    quint32 restart();

    bool active() const { return active_; }
    unsigned packetsReceived() const { return received_; }
    const QByteArray& image() const { return image_; }
    int restarts() const { return restarts_; }

private:
    Check check_;
    bool active_ = false;
    quint32 size_ = 0;
    unsigned packets_ = 0;
    unsigned received_ = 0;
    unsigned index_ = 0;
    uint16_t crc_ = 0;
    QByteArray packet_;
    QByteArray image_;
    int restarts_ = 0;
};

} // namespace serialsim
