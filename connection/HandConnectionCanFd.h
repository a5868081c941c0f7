#pragma once

// CAN-FD links over a ZLG or WCAN adapter.

#include "connection/HandConnectionBase.h"

namespace corvane::hmi {

// User role: the product's own class (KaldorM1 for KaldorM1, KaldorM5 and
// unknown types); the new hand is told its communication log.
class HandConnectionCanFd : public HandConnectionBase<CanFdParams> {
public:
    using HandConnectionBase::HandConnectionBase;

private:
    bool open() override;
};

// Engineering role and multi-device aging: the engineering class table
// (KaldorM3 for KaldorM3, KaldorM5, GrapnelG1 and unknown types); the
// communication log is not touched at connect.
class HandConnectionCanFdCorv : public HandConnectionBase<CanFdParams> {
public:
    using HandConnectionBase::HandConnectionBase;

private:
    bool open() override;
};

} // namespace corvane::hmi
