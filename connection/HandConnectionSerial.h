#pragma once

// Serial links, used in both roles.

#include "connection/HandConnectionBase.h"

namespace corvane::hmi {

// USB: GrapnelG1 opens the first gripper found (port, baud, id and side are
// not used); every other product opens the KaldorM1 class on the port.
class HandConnectionUsbCorv : public HandConnectionBase<SerialPortParams> {
public:
    using HandConnectionBase::HandConnectionBase;

private:
    bool open() override;
};

// RS485: no product; every hand opens as the KaldorM1 class.
class HandConnectionRs485Corv : public HandConnectionBase<SerialPortParams> {
public:
    HandConnectionRs485Corv(uint8_t handType, SerialPortParams params);

private:
    bool open() override;
};

} // namespace corvane::hmi
