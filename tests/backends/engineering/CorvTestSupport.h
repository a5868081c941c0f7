#pragma once

// Shared helpers of the engineering window tests: the simulated hand's call
// journal, a window over the real page, connected to a simulated hand, and
// finding the page's items by name.
#include "app/AppContext.h"
#include "backends/engineering/CorvMainWindow.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/SimControl.h"
#include "poll/PollManager.h"
#include "poll/PrivateMainPollWorker.h"
#include "support/QuickItems.h"
#include "support/SimJournal.h"

#include <QQuickWindow>
#include <QtTest>

#include <memory>

namespace corvtest {

namespace sim = corvane::kaldor::sim;
using corvane::hmi::CorvMainWindow;
using corvane::hmi::ConnectionBackend;
using kbtest::itemNamed;

// Opens the engineering window over its real page (or `page`) with quick
// vendor probes; returns the connection model the window publishes.
inline ConnectionBackend* openWindow(std::unique_ptr<CorvMainWindow>& window, const QUrl& page = QUrl())
{
    window = std::make_unique<CorvMainWindow>(0, nullptr, nullptr, page);
    window->setVendorProbeIntervals(20, 40);
    using corvane::hmi::AppContext;
    return AppContext::instance() ? AppContext::instance()->connectionBackend() : nullptr;
}

inline int callCount(const char* op)
{
    int n = 0;
    for (const sim::JournalEntry& e : sim::journal())
        n += e.operation == op ? 1 : 0;
    return n;
}

inline QStringList callTexts(const char* op)
{
    return kbtest::journalTexts(op);
}

inline sim::Fault fault(sim::FaultKind kind, const char* op, int count, int latencyMs = 0)
{
    sim::Fault f;
    f.kind = kind;
    f.operation = op;
    f.count = count;
    f.latencyMs = latencyMs;
    f.message = std::string(op) + " refused";
    return f;
}

inline QQuickWindow* pageWindow(CorvMainWindow& window)
{
    const QList<QObject*> roots = window.engine()->rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.last());
}

// The page's window at the design size, shown and on screen; null when it
// never showed.
inline QQuickWindow* showPageWindow(CorvMainWindow& window)
{
    QQuickWindow* shell = pageWindow(window);
    if (!shell)
        return nullptr;
    shell->resize(1600, 900);
    shell->show();
    return QTest::qWaitForWindowExposed(shell) ? shell : nullptr;
}

// Waits until everything queued to the poll worker so far has run.
inline void drainWorker(CorvMainWindow& window)
{
    QMetaObject::invokeMethod(window.pollManager()->pollWorker(), [] {}, Qt::BlockingQueuedConnection);
}

inline void selectProduct(ConnectionBackend& connection, corvane::kaldor::ProductType product)
{
    const auto& catalog = corvane::hmi::productCatalog();
    for (std::size_t i = 0; i < catalog.size(); ++i)
        if (catalog[i].type == product)
            connection.setProductIndex(int(i));
}

inline void selectKind(ConnectionBackend& connection, const QString& name)
{
    const int index = connection.connectionTypeNames().indexOf(name);
    QVERIFY2(index >= 0, qPrintable(name + " not offered"));
    connection.setConnectionTypeIndex(index);
}

} // namespace corvtest
