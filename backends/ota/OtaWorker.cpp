/*
 * Makes the blocking firmware call of the hand library and turns its outcome into signals:
 * progress for each report, then either finished or errorOccurred. The flag raised by markQueued
 * is lowered on each path before the outcome signal goes out.
 */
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
        flashing_.store(false);
        emit errorOccurred(QStringLiteral("hand is null"));
        return;
    }
    // The status goes out as a plain int, which needs no registered metatype to cross threads.
    auto report = [this](int current, int total, kaldor::OtaProgressStatus status) {
        qDebug() << "[OtaWorker] progress_cb invoked: current=" << current << "total=" << total
                 << "status=" << static_cast<int>(status);
        emit progress(current, total, static_cast<int>(status));
    };
    // The flag drops before the outcome is announced: the window may close the
    // link as soon as it hears of it.
    flashing_.store(true);
    // Kept until after the catch blocks, so that flashing_ drops first on both failure paths.
    bool failed = false;
    QString failure;
    try {
        hand->UpdateFirmware(firmwarePath.toUtf8().toStdString(), report);
    } catch (const std::exception& e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
        qDebug() << "[OtaWorker] UpdateFirmware threw exception:" << e.what();
    } catch (...) {
        failed = true;
        failure = QStringLiteral("unknown exception");
        qDebug() << "[OtaWorker] UpdateFirmware threw an unknown exception";
    }
    flashing_.store(false);
    if (failed) {
        emit errorOccurred(failure);
        return;
    }
    qDebug() << "[OtaWorker] UpdateFirmware returned normally";
    emit finished();
}

} // namespace corvane::hmi
