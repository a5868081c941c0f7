#include "connection/HandConnectionZlgCanTcp.h"

namespace corvane::hmi {

namespace {

template <typename Cls>
std::unique_ptr<Cls> createTcp(sdk::HandType type, const ZlgCanTcpParams& p)
{
    return Cls::createHandByZlgCanTcp(type, p.deviceId, p.host, p.port, p.channel);
}

bool connectTcp(HeldHand& held, ProductType product, uint8_t handType, const ZlgCanTcpParams& p)
{
    if (held.holds())
        return true;
    const auto type = static_cast<sdk::HandType>(handType);
    switch (product) {
    case ProductType::KaldorM1: return held.adopt(createTcp<sdk::KaldorM1>(type, p));
    case ProductType::KaldorM2: return held.adopt(createTcp<sdk::KaldorM2>(type, p));
    case ProductType::KaldorM3: return held.adopt(createTcp<sdk::KaldorM3>(type, p));
    case ProductType::GrapnelG3: return held.adopt(createTcp<sdk::GrapnelG3>(type, p));
    default: return false;
    }
}

} // namespace

HandConnectionZlgCanTcp::HandConnectionZlgCanTcp(ProductType product, uint8_t handType, ZlgCanTcpParams params)
    : product_(product), handType_(handType), params_(std::move(params))
{
}

HandConnectionZlgCanTcp::~HandConnectionZlgCanTcp() = default;

bool HandConnectionZlgCanTcp::connect()
{
    return connectTcp(held_, product_, handType_, params_);
}

void HandConnectionZlgCanTcp::release()
{
    held_.reset();
}

bool HandConnectionZlgCanTcp::isConnected() const
{
    return held_.holds();
}

sdk::Kaldor* HandConnectionZlgCanTcp::getHand() const
{
    return held_.get();
}

sdk::Kaldor* HandConnectionZlgCanTcp::hand() const
{
    return held_.get();
}

HandConnectionZlgCanTcpCorv::HandConnectionZlgCanTcpCorv(ProductType product, uint8_t handType, ZlgCanTcpParams params)
    : product_(product), handType_(handType), params_(std::move(params))
{
}

HandConnectionZlgCanTcpCorv::~HandConnectionZlgCanTcpCorv() = default;

bool HandConnectionZlgCanTcpCorv::connect()
{
    return connectTcp(held_, product_, handType_, params_);
}

void HandConnectionZlgCanTcpCorv::release()
{
    held_.reset();
}

bool HandConnectionZlgCanTcpCorv::isConnected() const
{
    return held_.holds();
}

sdk::Kaldor* HandConnectionZlgCanTcpCorv::getHand() const
{
    return held_.get();
}

sdk::Kaldor* HandConnectionZlgCanTcpCorv::hand() const
{
    return held_.get();
}

} // namespace corvane::hmi
