#pragma once

#include "serialsim/SimSerialDevice.h"

#include <QMetaObject>
#include <QThread>

#include <functional>
#include <memory>

namespace kbtest {

// Runs a simulated serial device on a thread of its own, so that code under
// test may block its own thread in a port wait while the device answers.
// Reach the device only through run(), which executes on the device's thread.
template <class Device>
class SimDeviceThread {
public:
    SimDeviceThread()
    {
        thread_.start();
        device_ = new Device;
        device_->moveToThread(&thread_);
        run([this](Device& d) { opened_ = d.open(); });
    }
    ~SimDeviceThread()
    {
        run([](Device& d) { delete &d; });
        thread_.quit();
        thread_.wait();
    }
    SimDeviceThread(const SimDeviceThread&) = delete;
    SimDeviceThread& operator=(const SimDeviceThread&) = delete;

    bool isOpen() const { return opened_; }
    QString portPath() { return get<QString>([](Device& d) { return d.portPath(); }); }

    void run(const std::function<void(Device&)>& f)
    {
        QMetaObject::invokeMethod(device_, [this, &f] { f(*device_); }, Qt::BlockingQueuedConnection);
    }
    template <class T>
    T get(const std::function<T(Device&)>& f)
    {
        T value {};
        run([&](Device& d) { value = f(d); });
        return value;
    }

private:
    QThread thread_;
    Device* device_ = nullptr;
    bool opened_ = false;
};

} // namespace kbtest
