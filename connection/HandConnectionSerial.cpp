/*
 * Opens serial hands through the library's USB and RS485 factories; adopt() decides whether each
 * result is kept.
 */
#include "connection/HandConnectionSerial.h"

namespace corvane::hmi {

bool HandConnectionUsbCorv::open()
{
    if (product() == ProductType::GrapnelG1)
        return adopt(sdk::GrapnelG1::createHandByUSB());
    return adopt(
        sdk::KaldorM1::createHandByUsb(handType(), params().deviceId, params().portName, params().baudRate));
}

// The fixed KaldorM1 only fills the base's product argument; open() does not read it.
HandConnectionRs485Corv::HandConnectionRs485Corv(uint8_t handType, SerialPortParams params)
    : HandConnectionBase(ProductType::KaldorM1, handType, std::move(params))
{
}

bool HandConnectionRs485Corv::open()
{
    return adopt(
        sdk::KaldorM1::createHandByRs485(handType(), params().deviceId, params().portName, params().baudRate));
}

} // namespace corvane::hmi
