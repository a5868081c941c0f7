#pragma once

// CAN-FD links over a ZLG CAN-over-Ethernet adapter. Only KaldorM1, KaldorM2,
// KaldorM3 and GrapnelG3 have a factory for it; any other product fails
// without a library call.

#include "connection/HandConnectionBase.h"

namespace corvane::hmi {

class HandConnectionZlgCanTcp : public HandConnectionBase<ZlgCanTcpParams> {
public:
    using HandConnectionBase::HandConnectionBase;

private:
    bool open() override;
};

// Engineering role and multi-device aging; behaves as the user-role link.
class HandConnectionZlgCanTcpCorv : public HandConnectionZlgCanTcp {
public:
    using HandConnectionZlgCanTcp::HandConnectionZlgCanTcp;
};

} // namespace corvane::hmi
