#pragma once

// Serial links, used in both roles.

#include "connection/HeldHand.h"
#include "connection/IHandConnection.h"

namespace corvane::hmi {

// USB: GrapnelG1 opens the first gripper found (port, baud, id and side are
// not used); every other product opens the KaldorM1 class on the port.
class HandConnectionUsbCorv : public IHandConnection {
public:
    HandConnectionUsbCorv(ProductType product, uint8_t handType, SerialPortParams params);
    ~HandConnectionUsbCorv() override;

    bool connect() override;
    void release() override;
    bool isConnected() const override;
    sdk::Kaldor* getHand() const override;
    sdk::Kaldor* hand() const override;

private:
    ProductType product_;
    uint8_t handType_;
    SerialPortParams params_;
    HeldHand held_;
};

// RS485: always the KaldorM1 class.
class HandConnectionRs485Corv : public IHandConnection {
public:
    HandConnectionRs485Corv(uint8_t handType, SerialPortParams params);
    ~HandConnectionRs485Corv() override;

    bool connect() override;
    void release() override;
    bool isConnected() const override;
    sdk::Kaldor* getHand() const override;
    sdk::Kaldor* hand() const override;

private:
    uint8_t handType_;
    SerialPortParams params_;
    HeldHand held_;
};

} // namespace corvane::hmi
