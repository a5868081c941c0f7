#include "connection/HandConnectionCanFd.h"

namespace corvane::hmi {

namespace {

template <typename Cls>
std::unique_ptr<Cls> createCanFd(sdk::HandType type, const CanFdParams& p)
{
    const bool byIndex = p.adapterId.empty();
    if (p.isWcan) {
        return byIndex ? Cls::createHandByWcan(type, p.deviceId, p.canIndex, p.canChannel)
                       : Cls::createHandByWcan(type, p.deviceId, p.adapterId, p.canChannel);
    }
    return byIndex ? Cls::createHandByZlgcan(type, p.deviceId, p.canIndex, p.canChannel)
                   : Cls::createHandByZlgcan(type, p.deviceId, p.adapterId, p.canChannel);
}

// The twenty-joint hand also needs its auxiliary endpoint.
std::unique_ptr<sdk::KaldorM4> createCanFdM4(sdk::HandType type, const CanFdParams& p)
{
    const std::string auxHost = kaldorM4AuxHost();
    const bool byIndex = p.adapterId.empty();
    using M4 = sdk::KaldorM4;
    if (p.isWcan) {
        return byIndex ? M4::createHandByWcan(type, p.deviceId, p.canIndex, p.canChannel, auxHost, kKaldorM4AuxPort)
                       : M4::createHandByWcan(type, p.deviceId, p.adapterId, p.canChannel, auxHost, kKaldorM4AuxPort);
    }
    return byIndex ? M4::createHandByZlgcan(type, p.deviceId, p.canIndex, p.canChannel, auxHost, kKaldorM4AuxPort)
                   : M4::createHandByZlgcan(type, p.deviceId, p.adapterId, p.canChannel, auxHost, kKaldorM4AuxPort);
}

// The new hand learns its communication log before its link state is looked
// at; KaldorM4 always logs, into the library's own sink.
template <typename Cls>
std::unique_ptr<Cls> withComLog(std::unique_ptr<Cls> hand, bool m4, const CanFdParams& p)
{
    if (hand) {
        if (m4)
            hand->SetComLog(true, sdk::ComLogSink());
        else
            hand->SetComLog(p.comLogEnabled, p.comLogSink);
    }
    return hand;
}

} // namespace

HandConnectionCanFd::HandConnectionCanFd(ProductType product, uint8_t handType, CanFdParams params)
    : product_(product), handType_(handType), params_(std::move(params))
{
}

HandConnectionCanFd::~HandConnectionCanFd() = default;

bool HandConnectionCanFd::connect()
{
    if (held_.holds())
        return true;
    const auto type = static_cast<sdk::HandType>(handType_);
    switch (product_) {
    case ProductType::KaldorM2:
        return held_.adopt(withComLog(createCanFd<sdk::KaldorM2>(type, params_), false, params_));
    case ProductType::KaldorM3:
        return held_.adopt(withComLog(createCanFd<sdk::KaldorM3>(type, params_), false, params_));
    case ProductType::KaldorM4:
        return held_.adopt(withComLog(createCanFdM4(type, params_), true, params_));
    case ProductType::GrapnelG3:
        return held_.adopt(withComLog(createCanFd<sdk::GrapnelG3>(type, params_), false, params_));
    case ProductType::GrapnelG1:
        return held_.adopt(withComLog(createCanFd<sdk::GrapnelG1>(type, params_), false, params_));
    default:
        return held_.adopt(withComLog(createCanFd<sdk::KaldorM1>(type, params_), false, params_));
    }
}

void HandConnectionCanFd::release()
{
    held_.reset();
}

bool HandConnectionCanFd::isConnected() const
{
    return held_.holds();
}

sdk::Kaldor* HandConnectionCanFd::getHand() const
{
    return held_.get();
}

sdk::Kaldor* HandConnectionCanFd::hand() const
{
    return held_.get();
}

HandConnectionCanFdCorv::HandConnectionCanFdCorv(ProductType product, uint8_t handType, CanFdParams params)
    : product_(product), handType_(handType), params_(std::move(params))
{
}

HandConnectionCanFdCorv::~HandConnectionCanFdCorv() = default;

bool HandConnectionCanFdCorv::connect()
{
    if (held_.holds())
        return true;
    const auto type = static_cast<sdk::HandType>(handType_);
    switch (product_) {
    case ProductType::KaldorM1:
        return held_.adopt(createCanFd<sdk::KaldorM1>(type, params_));
    case ProductType::KaldorM2:
        return held_.adopt(createCanFd<sdk::KaldorM2>(type, params_));
    case ProductType::KaldorM4:
        return held_.adopt(createCanFdM4(type, params_));
    case ProductType::GrapnelG3:
        return held_.adopt(createCanFd<sdk::GrapnelG3>(type, params_));
    default:
        // KaldorM3, KaldorM5, GrapnelG1 and unknown types open the KaldorM3 class.
        return held_.adopt(createCanFd<sdk::KaldorM3>(type, params_));
    }
}

void HandConnectionCanFdCorv::release()
{
    held_.reset();
}

bool HandConnectionCanFdCorv::isConnected() const
{
    return held_.holds();
}

sdk::Kaldor* HandConnectionCanFdCorv::getHand() const
{
    return held_.get();
}

sdk::Kaldor* HandConnectionCanFdCorv::hand() const
{
    return held_.get();
}

} // namespace corvane::hmi
