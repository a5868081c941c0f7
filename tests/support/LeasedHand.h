#pragma once

// A simulated hand behind a lease of its own, for tests that drive a poll
// worker or a task without a connection backend: the test is the link's one
// owner, hands out its lease and lets go of it (close()); the hand is
// deleted, which journals "Close()", once the last lease has gone too.

#include "connection/HandLease.h"
#include "connection/IHandConnection.h"
#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QString>

#include <memory>
#include <utility>

namespace kbtest {

// A link that holds a hand made elsewhere, or only points at one the test
// keeps itself (then its release deletes nothing).
class HeldHand : public corvane::hmi::IHandConnection {
public:
    explicit HeldHand(std::unique_ptr<corvane::kaldor::Kaldor> hand) : owned_(std::move(hand)), hand_(owned_.get()) {}
    explicit HeldHand(corvane::kaldor::Kaldor* borrowed) : hand_(borrowed) {}

    bool connect() override { return hand_ != nullptr; }
    void release() override
    {
        owned_.reset();
        hand_ = nullptr;
    }
    bool isConnected() const override { return hand_ != nullptr; }
    corvane::kaldor::Kaldor* getHand() const override { return hand_; }
    corvane::kaldor::Kaldor* hand() const override { return hand_; }

private:
    std::unique_ptr<corvane::kaldor::Kaldor> owned_;
    corvane::kaldor::Kaldor* hand_ = nullptr;
};

template <typename T>
class LeasedHand {
public:
    explicit LeasedHand(std::unique_ptr<T> hand, const QString& name = QStringLiteral("test hand"))
        : hand_(hand.get()), id_(hand ? corvane::kaldor::sim::handId(*hand) : -1)
    {
        owner_.open(std::make_unique<HeldHand>(std::move(hand)), name);
    }
    // A hand the test keeps alive itself (a scripted wrapper of a device).
    explicit LeasedHand(T& borrowed, const QString& name = QStringLiteral("test hand"))
        : hand_(&borrowed), id_(corvane::kaldor::sim::handId(borrowed))
    {
        owner_.open(std::make_unique<HeldHand>(&borrowed), name);
    }
    LeasedHand(const LeasedHand&) = delete;
    LeasedHand& operator=(const LeasedHand&) = delete;

    T* get() const { return hand_; }
    T& operator*() const { return *hand_; }
    T* operator->() const { return hand_; }
    int id() const { return id_; }

    corvane::hmi::HandLease lease() const { return owner_.lease(); }
    const corvane::hmi::HandLink& handLink() const { return owner_.handLink(); }
    // The session ends; the link stays held.
    void endSession() { owner_.endSession(); }
    // The owner lets go: the hand goes with the last lease.
    void close() { owner_.close(); }

private:
    T* hand_;
    int id_;
    corvane::hmi::LinkLeases owner_;
};

template <typename T>
LeasedHand(std::unique_ptr<T>, const QString& = QString()) -> LeasedHand<T>;

} // namespace kbtest
