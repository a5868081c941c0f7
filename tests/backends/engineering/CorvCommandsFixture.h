#pragma once

// The engineering window of the device command tests: over its real page,
// connected per product to a simulated hand, with the worker kept quiet
// after the first poll.
#include "CorvTestSupport.h"

#include "backends/engineering/MainPageBackend.h"

#include <memory>
#include <vector>

namespace corvtest {

using U16 = std::vector<uint16_t>;

} // namespace corvtest

Q_DECLARE_METATYPE(corvtest::U16)

namespace corvtest {

struct CorvCommandsFixture {
    // For the test's init() and cleanup().
    void openCommandsWindow()
    {
        qRegisterMetaType<U16>();
        sim::reset();
        connection_ = openWindow(window_);
        page_ = window_ ? window_->mainPageBackend() : nullptr;
        QVERIFY(connection_ && page_);
    }
    void closeCommandsWindow() { window_.reset(); }

    // Connects a hand of `product`; the gripper without the private
    // interface is the one opened over USB.
    void connectProduct(corvane::kaldor::ProductType product)
    {
        connection_->setSerialPortEnumerator([] { return QStringList{QStringLiteral("ttyUSB0")}; });
        selectProduct(*connection_, product);
        if (product == corvane::kaldor::ProductType::GrapnelG1)
            selectKind(*connection_, QStringLiteral("USB"));
        emit connection_->sliderConnectionChangedByUser(true);
        QVERIFY(connection_->hand());
        QTRY_VERIFY(connection_->connected());
        // Let the first poll land, then keep the worker quiet.
        QTRY_VERIFY(callCount("GetAllAxisPos") >= 1 || !corvane::hmi::AppContext::instance()->privateHand());
        drainWorker(*window_);
    }

    std::unique_ptr<CorvMainWindow> window_;
    ConnectionBackend* connection_ = nullptr;
    corvane::hmi::MainPageBackend* page_ = nullptr;
};

} // namespace corvtest
