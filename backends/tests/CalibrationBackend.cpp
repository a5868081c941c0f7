#include "backends/tests/CalibrationBackend.h"

#include "app/AppContext.h"

#include <QDebug>
#include <QTimer>

#include <exception>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

namespace {

sdk::IKaldorCalibrator* currentCalibrator()
{
    AppContext* context = AppContext::instance();
    return context ? dynamic_cast<sdk::IKaldorCalibrator*>(context->hand()) : nullptr;
}

} // namespace

CalibrationBackend::CalibrationBackend(QObject* parent)
    : QObject(parent)
    , timer_update_(new QTimer(this))
{
    timer_update_->setInterval(kUpdateIntervalMs);
    connect(timer_update_, &QTimer::timeout, this, &CalibrationBackend::UpdateSlotFromSdk);
}

bool CalibrationBackend::pollingActive() const { return timer_update_->isActive(); }

void CalibrationBackend::setPollingActive(bool active)
{
    qDebug() << "[CalibrationBackend] setPollingActive:" << active;
    if (!timer_update_)
        return;
    const bool wasActive = timer_update_->isActive();
    if (active) {
        AppContext* context = AppContext::instance();
        if (!wasActive && context && context->hand() && currentCalibrator()) {
            updateCount_ = 0;
            timer_update_->start(kUpdateIntervalMs);
        }
    } else if (wasActive) {
        timer_update_->stop();
    }
    if (timer_update_->isActive() != wasActive)
        emit pollingActiveChanged();
}

void CalibrationBackend::UpdateSlotFromSdk()
{
    sdk::IKaldorCalibrator* calibrator = currentCalibrator();
    if (!calibrator)
        return;
    ++updateCount_;
    try {
        const std::vector<uint16_t> positions = calibrator->GetAllActualPositions();
        if (positions.empty())
            return;
        QVariantList list;
        list.reserve(qsizetype(positions.size()));
        for (uint16_t p : positions)
            list.append(int(p));
        if (list != actualPositions_) {
            actualPositions_ = std::move(list);
            emit actualPositionsChanged();
        }
    } catch (const std::exception& e) {
        qWarning() << "[CalibrationBackend] UpdateSlotFromSdk:" << e.what();
    } catch (...) {
        qWarning() << "[CalibrationBackend] UpdateSlotFromSdk: unknown exception";
    }
}

} // namespace corvane::hmi
