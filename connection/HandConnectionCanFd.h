#pragma once

// CAN-FD links over a ZLG or WCAN adapter.

#include "connection/HeldHand.h"
#include "connection/IHandConnection.h"

namespace corvane::hmi {

// User role: the product's own class (KaldorM1 for KaldorM1, KaldorM5 and
// unknown types); the new hand is told its communication log.
class HandConnectionCanFd : public IHandConnection {
public:
    HandConnectionCanFd(ProductType product, uint8_t handType, CanFdParams params);
    ~HandConnectionCanFd() override;

    bool connect() override;
    void release() override;
    bool isConnected() const override;
    sdk::Kaldor* getHand() const override;
    sdk::Kaldor* hand() const override;

private:
    ProductType product_;
    uint8_t handType_;
    CanFdParams params_;
    HeldHand held_;
};

// Engineering role and multi-device aging: the engineering class table
// (KaldorM3 for KaldorM3, KaldorM5, GrapnelG1 and unknown types); the
// communication log is not touched at connect.
class HandConnectionCanFdCorv : public IHandConnection {
public:
    HandConnectionCanFdCorv(ProductType product, uint8_t handType, CanFdParams params);
    ~HandConnectionCanFdCorv() override;

    bool connect() override;
    void release() override;
    bool isConnected() const override;
    sdk::Kaldor* getHand() const override;
    sdk::Kaldor* hand() const override;

private:
    ProductType product_;
    uint8_t handType_;
    CanFdParams params_;
    HeldHand held_;
};

} // namespace corvane::hmi
