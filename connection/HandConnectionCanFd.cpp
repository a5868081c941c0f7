/*
 * Opens a CAN-FD hand in steps: the product picks a library class, the adapter kind and id pick
 * the factory overload, and adopt() keeps the result only if its link is up. The user-role open()
 * puts withComLog between creation and adopt(), while the engineering open() goes straight to
 * adopt(). KaldorM4 has its own creator in both, because its factories take two more arguments.
 */
#include "connection/HandConnectionCanFd.h"

namespace corvane::hmi {

namespace {

template <typename Cls>
std::unique_ptr<Cls> createCanFd(sdk::HandType type, const CanFdParams& p)
{
    // An empty adapterId selects the adapter by canIndex; otherwise the id takes that argument's
    // place and canIndex is ignored. With isWcan false and adapterId "A1" the call is
    // createHandByZlgcan(type, deviceId, "A1", canChannel).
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
    // A null hand passes through, and adopt() turns it into false.
    if (hand) {
        // For m4 nothing in p is read, so the user's log switch and sink do not reach that hand.
        if (m4)
            hand->SetComLog(true, sdk::ComLogSink());
        else
            hand->SetComLog(p.comLogEnabled, p.comLogSink);
    }
    return hand;
}

} // namespace

bool HandConnectionCanFd::open()
{
    const sdk::HandType type = handType();
    const CanFdParams& p = params();
    switch (product()) {
    case ProductType::KaldorM2: return adopt(withComLog(createCanFd<sdk::KaldorM2>(type, p), false, p));
    case ProductType::KaldorM3: return adopt(withComLog(createCanFd<sdk::KaldorM3>(type, p), false, p));
    case ProductType::KaldorM4: return adopt(withComLog(createCanFdM4(type, p), true, p));
    case ProductType::GrapnelG3: return adopt(withComLog(createCanFd<sdk::GrapnelG3>(type, p), false, p));
    case ProductType::GrapnelG1: return adopt(withComLog(createCanFd<sdk::GrapnelG1>(type, p), false, p));
    // The fallback differs from the engineering table: KaldorM5 opens as KaldorM1 here and as
    // KaldorM3 there.
    default: return adopt(withComLog(createCanFd<sdk::KaldorM1>(type, p), false, p));
    }
}

bool HandConnectionCanFdCorv::open()
{
    const sdk::HandType type = handType();
    const CanFdParams& p = params();
    switch (product()) {
    // KaldorM1 needs its own case here, since the default would open it as KaldorM3.
    case ProductType::KaldorM1: return adopt(createCanFd<sdk::KaldorM1>(type, p));
    case ProductType::KaldorM2: return adopt(createCanFd<sdk::KaldorM2>(type, p));
    case ProductType::KaldorM4: return adopt(createCanFdM4(type, p));
    case ProductType::GrapnelG3: return adopt(createCanFd<sdk::GrapnelG3>(type, p));
    // KaldorM3, KaldorM5, GrapnelG1 and unknown types open the KaldorM3 class.
    default: return adopt(createCanFd<sdk::KaldorM3>(type, p));
    }
}

} // namespace corvane::hmi
