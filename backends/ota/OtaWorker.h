#pragma once

#include <QObject>

#include <atomic>
#include <QString>

namespace corvane::kaldor {
class Kaldor;
}

namespace corvane::hmi {

// Runs the hand library's firmware update on the thread it lives on and
// reports every progress step as a queued signal.
class OtaWorker : public QObject
{
    Q_OBJECT

public:
    explicit OtaWorker(QObject* parent = nullptr);

    // True from the moment an update is queued (markQueued, on the caller's
    // thread) until doUpdate has returned: the window keeps the link open
    // while the library's firmware call may still use the hand.
    void markQueued() { flashing_.store(true); }
    bool isFlashing() const { return flashing_.load(); }

public slots:
    // Blocks this thread until the update has ended.
    void doUpdate(corvane::kaldor::Kaldor* hand, QString firmwarePath);

signals:
    void progress(int currentPacket, int totalPackets, int status);
    // The library call returned normally; the outcome is in the last progress report.
    void finished();
    void errorOccurred(QString message);

private:
    std::atomic<bool> flashing_{false};
};

} // namespace corvane::hmi
