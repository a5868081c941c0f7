#include "backends/ota/OtaWorker.h"

#include "kaldor/kaldor.h"

#include <QDebug>

#include <exception>

namespace corvane::hmi {

OtaWorker::OtaWorker(QObject* parent)
    : QObject(parent)
{
}

void OtaWorker::doUpdate(corvane::kaldor::Kaldor* hand, QString firmwarePath)
{
    if (!hand) {
        emit errorOccurred(QStringLiteral("hand is null"));
        return;
    }
    auto report = [this](int current, int total, kaldor::OtaProgressStatus status) {
        qDebug() << "[OtaWorker] progress_cb invoked: current=" << current << "total=" << total
                 << "status=" << static_cast<int>(status);
        emit progress(current, total, static_cast<int>(status));
    };
    try {
        hand->UpdateFirmware(firmwarePath.toUtf8().toStdString(), report);
    } catch (const std::exception& e) {
        qDebug() << "[OtaWorker] UpdateFirmware threw exception:" << e.what();
        emit errorOccurred(QString::fromUtf8(e.what()));
        return;
    } catch (...) {
        qDebug() << "[OtaWorker] UpdateFirmware threw an unknown exception";
        emit errorOccurred(QStringLiteral("unknown exception"));
        return;
    }
    qDebug() << "[OtaWorker] UpdateFirmware returned normally";
    emit finished();
}

} // namespace corvane::hmi
