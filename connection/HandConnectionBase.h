#pragma once

// What every link strategy shares: its construction arguments and the hand
// object it holds. A strategy only picks and calls the library factory of
// its product and link (open()); the new hand is kept when the library
// reports its link up, and deleted on release() or with the strategy, which
// ends the link.

#include "connection/IHandConnection.h"

#include <memory>
#include <utility>

namespace corvane::hmi {

template <typename Params>
class HandConnectionBase : public IHandConnection {
public:
    HandConnectionBase(ProductType product, uint8_t handType, Params params)
        : product_(product), handType_(handType), params_(std::move(params))
    {
    }

    // While a hand is held the library is not called again.
    bool connect() final { return hand_ != nullptr || open(); }
    void release() final { hand_.reset(); }
    bool isConnected() const final { return hand_ != nullptr; }
    sdk::Kaldor* getHand() const final { return hand_.get(); }
    sdk::Kaldor* hand() const final { return hand_.get(); }

protected:
    // Creates the hand through the library; called only while none is held.
    // True when a hand is held afterwards. Library exceptions pass through.
    virtual bool open() = 0;

    // Takes a factory's result; an object whose link did not come up is
    // deleted at once.
    template <typename T>
    bool adopt(std::unique_ptr<T> created)
    {
        if (!created || created->connected.load() == 0)
            return false;
        hand_ = std::move(created);
        return true;
    }

    ProductType product() const { return product_; }
    sdk::HandType handType() const { return static_cast<sdk::HandType>(handType_); }
    const Params& params() const { return params_; }

private:
    ProductType product_;
    uint8_t handType_;
    Params params_;
    std::unique_ptr<sdk::Kaldor> hand_;
};

} // namespace corvane::hmi
