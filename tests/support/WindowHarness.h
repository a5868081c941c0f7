#pragma once

// A user main window on its own QML engine, connected to a simulated hand
// through its connection backend.

#include "support/UserTestSupport.h"

#include "app/AppContext.h"
#include "backends/user/UserMainWindow.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace usertest {

// Short delays for the connect road; the defaults are tested on their own.
inline corvane::hmi::UserMainWindow::Timings fastTimings()
{
    corvane::hmi::UserMainWindow::Timings t;
    t.vendorFirstMs = 20;
    t.vendorRetryMs = 150;
    t.otaStartDelayMs = 20;
    return t;
}

// Shows a user main window and waits until its page is on screen; the page's
// window, or null when the page did not load or never showed.
inline QQuickWindow* showPage(corvane::hmi::UserMainWindow& window)
{
    auto* engine = window.findChild<QQmlApplicationEngine*>();
    if (!engine || engine->rootObjects().isEmpty())
        return nullptr;
    auto* page = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    if (!page)
        return nullptr;
    window.show();
    return QTest::qWaitForWindowExposed(page) ? page : nullptr;
}

// Sets the connect delays, opens a user main window for the first hand into
// `main` and shows it as showPage does.
inline QQuickWindow* openPage(std::unique_ptr<corvane::hmi::UserMainWindow>& main, int vendorFirstMs,
                              int vendorRetryMs)
{
    corvane::hmi::UserMainWindow::Timings t;
    t.vendorFirstMs = vendorFirstMs;
    t.vendorRetryMs = vendorRetryMs;
    corvane::hmi::UserMainWindow::setTimingsForTesting(t);
    main = std::make_unique<corvane::hmi::UserMainWindow>(corvane::kaldor::ProductType::KaldorM1, nullptr, nullptr);
    return showPage(*main);
}

class WindowHarness {
public:
    explicit WindowHarness(corvane::kaldor::ProductType product = corvane::kaldor::ProductType::KaldorM1)
        : window(std::make_unique<corvane::hmi::UserMainWindow>(product, nullptr, nullptr))
    {
    }

    corvane::hmi::ConnectionBackend* connection() const { return window->connectionBackend(); }
    corvane::hmi::ControlPanelBackend& hub() const { return *window->controlPanelBackend(); }
    corvane::hmi::OtaBackend& ota() const { return *window->otaBackend(); }
    corvane::kaldor::Kaldor* hand() const { return connection()->hand(); }
    int handId() const { return hand() ? sim::handId(*hand()) : -1; }

    // Chooses the product and the link and opens it.
    bool open(int productIndex, const QString& kind = QStringLiteral("ZLGCAN"))
    {
        connection()->setProductIndex(productIndex);
        if (!selectLink(*connection(), kind))
            return false;
        emit connection()->sliderConnectionChangedByUser(true);
        return hand() != nullptr;
    }

    bool waitAnswered(int timeoutMs = 3000)
    {
        return QTest::qWaitFor([this] { return window->vendorInfoReceived(); }, timeoutMs);
    }

    bool openAndWait(int productIndex, const QString& kind = QStringLiteral("ZLGCAN"))
    {
        return open(productIndex, kind) && waitAnswered();
    }

    // The same with a poll every pollMs, so that tests see polls soon.
    bool openPolling(int productIndex, int pollMs, const QString& kind = QStringLiteral("ZLGCAN"))
    {
        window->setMainPollIntervalMs(pollMs);
        return openAndWait(productIndex, kind);
    }

    std::unique_ptr<corvane::hmi::UserMainWindow> window;
};

} // namespace usertest
