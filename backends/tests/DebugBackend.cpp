#include "backends/tests/DebugBackend.h"

#include "app/AppContext.h"

#include <QDebug>
#include <QTimer>

#include <exception>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

namespace {

sdk::PrivateKaldor* currentPrivateHand()
{
    AppContext* context = AppContext::instance();
    return context ? context->privateHand() : nullptr;
}

} // namespace

DebugBackend::DebugBackend(QObject* parent)
    : QObject(parent)
    , timer_update_(new QTimer(this))
{
    timer_update_->setInterval(kUpdateIntervalMs);
    connect(timer_update_, &QTimer::timeout, this, &DebugBackend::UpdateSlot2);
}

bool DebugBackend::pollingActive() const { return timer_update_->isActive(); }

void DebugBackend::setPollingActive(bool active)
{
    qDebug() << "[DebugBackend] setPollingActive:" << active;
    if (!timer_update_)
        return;
    const bool wasActive = timer_update_->isActive();
    if (!active) {
        timer_update_->stop();
    } else if (currentPrivateHand()) {
        if (!wasActive)
            timer_update_->start(kUpdateIntervalMs);
        UpdateSlot2();
    }
    if (timer_update_->isActive() != wasActive)
        emit pollingActiveChanged();
}

void DebugBackend::UpdateSlot2()
{
    sdk::PrivateKaldor* hand = currentPrivateHand();
    if (!hand)
        return;
    ++updateCount_;
    try {
        const std::vector<int16_t> currents = hand->GetAllAxisCurrent();
        QVariantList list;
        list.reserve(qsizetype(currents.size()));
        for (int16_t c : currents)
            list.append(int(c));
        if (list != currentValues_) {
            currentValues_ = std::move(list);
            emit currentValuesChanged();
        }
    } catch (const std::exception& e) {
        qWarning() << "[DebugBackend] UpdateSlot2:" << e.what();
    } catch (...) {
        qWarning() << "[DebugBackend] UpdateSlot2: unknown exception";
    }
}

} // namespace corvane::hmi
