#include "backends/tests/ResistanceTestBackend.h"

namespace corvane::hmi {

ResistanceTestBackend::ResistanceTestBackend(QObject* parent)
    : QObject(parent)
{
}

void ResistanceTestBackend::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    emit visibleChanged();
}

void ResistanceTestBackend::setPrivateHand(corvane::kaldor::PrivateKaldor* hand)
{
    privateHand_ = hand;
    km4Hand_ = nullptr;
    jointCount_ = 10;
}

void ResistanceTestBackend::setKM4UHand(corvane::kaldor::KaldorM4* hand, int jointCount)
{
    km4Hand_ = hand;
    privateHand_ = nullptr;
    jointCount_ = jointCount;
}

} // namespace corvane::hmi
