#pragma once

// CAN-FD links over a ZLG CAN-over-Ethernet adapter. Only KaldorM1, KaldorM2,
// KaldorM3 and GrapnelG3 have a factory for it; any other product fails
// without a library call.

#include "connection/HeldHand.h"
#include "connection/IHandConnection.h"

namespace corvane::hmi {

class HandConnectionZlgCanTcp : public IHandConnection {
public:
    HandConnectionZlgCanTcp(ProductType product, uint8_t handType, ZlgCanTcpParams params);
    ~HandConnectionZlgCanTcp() override;

    bool connect() override;
    void release() override;
    bool isConnected() const override;
    sdk::Kaldor* getHand() const override;
    sdk::Kaldor* hand() const override;

private:
    ProductType product_;
    uint8_t handType_;
    ZlgCanTcpParams params_;
    HeldHand held_;
};

// Engineering role and multi-device aging; behaves as the user-role link.
class HandConnectionZlgCanTcpCorv : public IHandConnection {
public:
    HandConnectionZlgCanTcpCorv(ProductType product, uint8_t handType, ZlgCanTcpParams params);
    ~HandConnectionZlgCanTcpCorv() override;

    bool connect() override;
    void release() override;
    bool isConnected() const override;
    sdk::Kaldor* getHand() const override;
    sdk::Kaldor* hand() const override;

private:
    ProductType product_;
    uint8_t handType_;
    ZlgCanTcpParams params_;
    HeldHand held_;
};

} // namespace corvane::hmi
