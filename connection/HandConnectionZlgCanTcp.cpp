/*
 * Opens a hand through the CAN-over-Ethernet adapter: the product picks the class, and createTcp
 * gives each class's factory the same five arguments.
 */
#include "connection/HandConnectionZlgCanTcp.h"

namespace corvane::hmi {

namespace {

template <typename Cls>
std::unique_ptr<Cls> createTcp(sdk::HandType type, const ZlgCanTcpParams& p)
{
    return Cls::createHandByZlgCanTcp(type, p.deviceId, p.host, p.port, p.channel);
}

} // namespace

bool HandConnectionZlgCanTcp::open()
{
    const sdk::HandType type = handType();
    switch (product()) {
    case ProductType::KaldorM1: return adopt(createTcp<sdk::KaldorM1>(type, params()));
    case ProductType::KaldorM2: return adopt(createTcp<sdk::KaldorM2>(type, params()));
    case ProductType::KaldorM3: return adopt(createTcp<sdk::KaldorM3>(type, params()));
    case ProductType::GrapnelG3: return adopt(createTcp<sdk::GrapnelG3>(type, params()));
    // No fallback class: KaldorM4, KaldorM5 and GrapnelG1 end here, and connect() returns false
    // without a library call.
    default: return false;
    }
}

} // namespace corvane::hmi
