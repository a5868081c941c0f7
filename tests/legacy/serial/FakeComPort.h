#pragma once

#include "legacy/serial/protocol/ComPort.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <functional>
#include <thread>

// An in-memory transport: records every write and, on wait(), hands the next
// scripted chunk to the read callback, or sleeps out the wait when none is
// queued. A responder may queue replies in answer to each write.
class FakeComPort : public varko::ComPort {
public:
    bool write(const uint8_t* data, size_t len) override
    {
        const QByteArray frame(reinterpret_cast<const char*>(data), qsizetype(len));
        writes.append(frame);
        if (responder)
            responder(frame, *this);
        return acceptWrites;
    }

    bool wait(int ms) override
    {
        ++waitCalls;
        if (pending.isEmpty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return false;
        }
        QByteArray chunk = pending.takeFirst();
        if (callback)
            callback(reinterpret_cast<uint8_t*>(chunk.data()), size_t(chunk.size()));
        return true;
    }

    void setReadCallback(std::function<void(uint8_t*, size_t)> cb) override { callback = std::move(cb); }

    void deliver(QByteArray bytes)
    {
        if (callback)
            callback(reinterpret_cast<uint8_t*>(bytes.data()), size_t(bytes.size()));
    }

    QList<QByteArray> writes;
    QList<QByteArray> pending;
    std::function<void(const QByteArray&, FakeComPort&)> responder;
    std::function<void(uint8_t*, size_t)> callback;
    bool acceptWrites = true;
    int waitCalls = 0;
};
