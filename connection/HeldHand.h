#pragma once

// The hand object a link strategy owns: kept only when the library reported
// its device link up, deleted on release (which ends the link).

#include "connection/ProductCatalog.h"

#include <memory>

namespace corvane::hmi {

class HeldHand {
public:
    // Takes a factory's result; an object whose link did not come up is
    // deleted at once. True when a hand is held afterwards.
    template <typename T>
    bool adopt(std::unique_ptr<T> created)
    {
        if (!created || created->connected.load() == 0)
            return false;
        hand_ = std::move(created);
        return true;
    }

    void reset() { hand_.reset(); }
    bool holds() const { return hand_ != nullptr; }
    sdk::Kaldor* get() const { return hand_.get(); }

private:
    std::unique_ptr<sdk::Kaldor> hand_;
};

} // namespace corvane::hmi
