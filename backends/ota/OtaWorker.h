#pragma once

#include <QObject>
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

public slots:
    // Blocks this thread until the update has ended.
    void doUpdate(corvane::kaldor::Kaldor* hand, QString firmwarePath);

signals:
    void progress(int currentPacket, int totalPackets, int status);
    // The library call returned normally; the outcome is in the last progress report.
    void finished();
    void errorOccurred(QString message);
};

} // namespace corvane::hmi
