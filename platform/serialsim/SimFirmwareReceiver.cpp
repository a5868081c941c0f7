/*
 * Collects a firmware image packet by packet: a header sets the index and check, the chunks after
 * it fill the packet, and only a matching packet with the next expected index joins the image.
 */
#include "serialsim/SimFirmwareReceiver.h"

#include "serialsim/SimChecks.h"

namespace serialsim {

quint32 SimFirmwareReceiver::begin(quint32 size, unsigned packets)
{
    // Rounds up to whole packets: 2049 bytes need (2049 + 2047) / 2048 = 2.
    if (size == 0 || packets != (size + 2047) / 2048) {
        active_ = false;
        return 3;
    }
    active_ = true;
    size_ = size;
    packets_ = packets;
    received_ = 0;
    packet_.clear();
    image_.clear();
    return 0;
}

void SimFirmwareReceiver::header(unsigned index, uint16_t crc)
{
    index_ = index;
    crc_ = crc;
    packet_.clear();
}

bool SimFirmwareReceiver::chunk(const QByteArray& bytes64, quint32& status)
{
    packet_.append(bytes64);
    if (packet_.size() < 2048)
        return false;
    const uint16_t crc = check_ == Check::Xmodem ? simXmodem(packet_) : simModbus(packet_);
    // A failed packet leaves received_ alone, so the same index can be sent again.
    status = (active_ && crc == crc_ && index_ == received_) ? 0 : 1;
    if (status == 0) {
        image_.append(packet_);
        ++received_;
    }
    packet_.clear();
    return true;
}

quint32 SimFirmwareReceiver::finish() const
{
    if (!active_)
        return 1;
    return received_ == packets_ ? 0 : 2;
}

quint32 SimFirmwareReceiver::restart()
{
    ++restarts_;
    active_ = false;
    return 0;
}

} // namespace serialsim
