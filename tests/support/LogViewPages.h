#pragma once

// The tool's log views that grow line by line, each on screen in its page at
// the user window's design size (1200x800) and fed through its model as the
// tool feeds it: the user window's firmware log and system log, the universal
// firmware page's log, the resistance test's log, the engineering main page's
// aging log, the single-motor aging log and a multi-device aging device log.
// Shared by the log views' test and their benchmark; self-contained, so that
// the benchmark can take it too.

#include "backends/aging/MultiAgingBackend.h"
#include "backends/control/ActionConfigService.h"
#include "backends/control/ControlPanelBackend.h"
#include "backends/engineering/AgingTestBackend.h"
#include "backends/engineering/MainPageBackend.h"
#include "backends/ota/OtaBackend.h"
#include "backends/ota/UniversalOtaBackend.h"
#include "backends/tests/ResistanceTestBackend.h"
#include "backends/tests/SingleMotorControlBackend.h"
#include "backends/user/UserMainWindow.h"
#include "QuickItems.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

namespace kbtest {

// One log view on screen: the line feed of its model, the objectName of the
// log on its page and the lines the view shows.
struct LogView {
    QQuickWindow* window = nullptr;
    QString logItem;
    std::function<void(int)> addLine;
    // Until the view has had the lines added (its lines refresh on a timer).
    std::function<void()> settle;
    corvane::hmi::LogLinesModel* lines = nullptr;
};

namespace logviews {

inline bool onScreen(const QQuickItem* item)
{
    for (const QQuickItem* i = item; i; i = i->parentItem())
        if (!i->isVisible())
            return false;
    return item && item->width() > 0 && item->height() > 0;
}

// The item named `name` below `item` that is on screen, or null.
inline QQuickItem* shownItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name && onScreen(item))
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = shownItem(child, name))
            return found;
    return nullptr;
}

inline bool shownBelow(QQuickItem* item, const QString& name)
{
    return shownItem(item, name) != nullptr;
}


// Delivers events, without spinning, until `done` holds or timeoutMs passed.
template <class Done>
bool runUntil(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake; // a look at `done` at least every 20 ms
    wake.start(20);
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Until the window has drawn a frame after this call (at most 5 s).
inline bool nextFrame(QQuickWindow* window)
{
    bool drawn = false;
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        drawn = true;
        loop.quit();
    });
    window->update();
    loop.exec();
    return drawn;
}

// Until the lines' view has every line added so far.
inline std::function<void()> untilShown(corvane::hmi::LogLinesModel* lines)
{
    return [lines] { runUntil([lines] { return !lines || lines->isSettled(); }, 5000); };
}

// A page of the module in a window of its own.
class PageWindow {
public:
    PageWindow(QQmlEngine& engine, const QByteArray& page)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport KaldorBench\nWindow { width: 1200; height: 800; visible: true\n"
                          + page + " }",
                          QUrl());
        root_.reset(component.create());
        window_ = qobject_cast<QQuickWindow*>(root_.get());
        if (!window_)
            error_ = component.errorString();
    }
    QQuickWindow* window() const { return window_; }
    QString error() const { return error_; }
    QQuickItem* item(const QString& name) const { return window_ ? itemNamed(window_->contentItem(), name) : nullptr; }

private:
    std::unique_ptr<QObject> root_;
    QQuickWindow* window_ = nullptr;
    QString error_;
};

} // namespace logviews

// A line of a firmware update's length, numbered.
inline QString logViewLine(int i)
{
    return QStringLiteral("传输进度: %1/5000 packet %1 of the firmware image, written and acknowledged").arg(i);
}

// Opens the log views one at a time; each lives until the next is opened
// or this object goes.
class LogViewPages {
public:
    static QStringList names()
    {
        return {QStringLiteral("firmware log (user window)"), QStringLiteral("system log (user window)"),
                QStringLiteral("universal firmware log"),     QStringLiteral("resistance test log"),
                QStringLiteral("engineering aging log"),      QStringLiteral("single-motor aging log"),
                QStringLiteral("multi-device aging log")};
    }

    LogViewPages() { engine_.addImportPath(QStringLiteral("qrc:/")); }
    ~LogViewPages() { close(); }

    // The view named `name` (one of names()) on screen; its window is null
    // when it did not open, with the reason in error().
    LogView open(const QString& name)
    {
        close();
        LogView v = make(name);
        // A page switched to shows with the next frames.
        if (v.window
            && !logviews::runUntil([&] { return logviews::shownBelow(v.window->contentItem(), v.logItem); }, 5000)) {
            error_ = QStringLiteral("the log \"%1\" is not on screen").arg(v.logItem);
            v.window = nullptr;
        }
        return v;
    }
    QString error() const { return error_; }

private:
    LogView make(const QString& name)
    {
        using namespace logviews;
        if (name.endsWith(QLatin1String("(user window)"))) {
            user_ = std::make_unique<corvane::hmi::UserMainWindow>(corvane::kaldor::ProductType::KaldorM1, nullptr,
                                                                   nullptr);
            auto* engine = user_->findChild<QQmlApplicationEngine*>();
            auto* page = engine && !engine->rootObjects().isEmpty()
                             ? qobject_cast<QQuickWindow*>(engine->rootObjects().first())
                             : nullptr;
            if (!page) {
                error_ = QStringLiteral("the user window did not load");
                return {};
            }
            user_->show();
            page->setVisibility(QWindow::Windowed);
            page->resize(1200, 800);
            if (name.startsWith(QLatin1String("firmware"))) {
                user_->setCurrentPageIndex(3);
                corvane::hmi::OtaBackend* ota = user_->otaBackend();
                return {page, QStringLiteral("otaLog"), [ota](int i) { ota->showLog(logViewLine(i)); },
                        untilShown(ota->logLines()), ota->logLines()};
            }
            user_->setCurrentPageIndex(2);
            corvane::hmi::ControlPanelBackend* hub = user_->controlPanelBackend();
            return {page, QStringLiteral("logTextArea"), [hub](int i) { hub->appendLogLine(logViewLine(i)); },
                    untilShown(hub->logLines()), hub->logLines()};
        }
        if (name == QLatin1String("universal firmware log")) {
            page_ = std::make_unique<PageWindow>(engine_, "UniversalOtaPage { objectName: \"page\"; anchors.fill: parent }");
            QQuickItem* page = page_->item(QStringLiteral("page"));
            if (QQuickItem* panel = page_->item(QStringLiteral("logPanel")))
                panel->setProperty("visible", true);
            auto* ota = page ? qobject_cast<corvane::hmi::UniversalOtaBackend*>(page->property("backend").value<QObject*>())
                             : nullptr;
            if (!ota)
                return failed();
            return {page_->window(), QStringLiteral("logArea"), [ota](int i) { ota->showLog(logViewLine(i)); },
                    untilShown(ota->logLines()), ota->logLines()};
        }
        if (name == QLatin1String("resistance test log")) {
            resistance_ = std::make_unique<corvane::hmi::ResistanceTestBackend>();
            page_ = std::make_unique<PageWindow>(engine_, "ResistanceTestPage { objectName: \"page\"; anchors.fill: parent }");
            QQuickItem* page = page_->item(QStringLiteral("page"));
            if (!page)
                return failed();
            page->setProperty("backend", QVariant::fromValue<QObject*>(resistance_.get()));
            auto* backend = resistance_.get();
            return {page_->window(), QStringLiteral("logArea"), [backend](int i) { backend->appendLog(logViewLine(i)); },
                    untilShown(backend->logLines()), backend->logLines()};
        }
        storeOwner_ = std::make_unique<QObject>();
        corvane::hmi::ActionConfigService::ensureInstance(storeOwner_.get());
        if (name == QLatin1String("engineering aging log")) {
            page_ = std::make_unique<PageWindow>(engine_, "MainPage { anchors.fill: parent }");
            if (QQuickItem* tabs = page_->item(QStringLiteral("tabBar")))
                tabs->setProperty("currentIndex", 2);
            QQuickWindow* window = page_->window();
            auto* model = window ? window->findChild<corvane::hmi::MainPageBackend*>() : nullptr;
            auto* aging = window ? window->findChild<corvane::hmi::AgingTestBackend*>() : nullptr;
            if (!model || !aging)
                return failed();
            // As the engineering window sets the page up for its hand.
            model->init({}, 10, corvane::kaldor::ProductType::KaldorM1);
            return {page_->window(), QStringLiteral("agingLogArea"),
                    [aging](int i) { aging->appendLogLine(logViewLine(i)); }, untilShown(aging->agingLogLines()),
                    aging->agingLogLines()};
        }
        if (name == QLatin1String("single-motor aging log")) {
            page_ = std::make_unique<PageWindow>(engine_, "SingleMotorControlPage { anchors.fill: parent }");
            auto* smc = page_->window() ? page_->window()->findChild<corvane::hmi::SingleMotorControlBackend*>() : nullptr;
            if (!smc)
                return failed();
            // The page's model takes what the process writes to its standard output.
            return {page_->window(), QStringLiteral("agingLogArea"),
                    [smc](int i) {
                        std::cout << logViewLine(i).toStdString() << std::flush;
                        QMetaObject::invokeMethod(smc, "onCaptureTick");
                    },
                    untilShown(smc->agingLogLines()), smc->agingLogLines()};
        }
        if (name == QLatin1String("multi-device aging log")) {
            aging_ = std::make_unique<corvane::hmi::MultiAgingBackend>(nullptr);
            aging_->setDeviceCount(1);
            page_ = std::make_unique<PageWindow>(engine_, "MultiAgingPage { anchors.fill: parent }");
            if (!page_->window())
                return failed();
            // A link kind the backend does not know logs one line a call.
            auto* backend = aging_.get();
            auto* lines = qobject_cast<corvane::hmi::LogLinesModel*>(backend->deviceLogLines(0));
            return {page_->window(), QStringLiteral("deviceLogView"),
                    [backend](int i) { backend->connectDevice(0, 0, 0, 99, QString(), 0, 0, i); }, untilShown(lines),
                    lines};
        }
        error_ = QStringLiteral("no log view \"%1\"").arg(name);
        return {};
    }

    LogView failed()
    {
        error_ = page_ && !page_->error().isEmpty() ? page_->error() : QStringLiteral("the page did not load");
        return {};
    }

    void close()
    {
        page_.reset();
        user_.reset();
        resistance_.reset();
        aging_.reset();
        storeOwner_.reset();
        error_.clear();
    }

    QQmlEngine engine_;
    std::unique_ptr<corvane::hmi::UserMainWindow> user_;
    std::unique_ptr<logviews::PageWindow> page_;
    std::unique_ptr<corvane::hmi::ResistanceTestBackend> resistance_;
    std::unique_ptr<corvane::hmi::MultiAgingBackend> aging_;
    std::unique_ptr<QObject> storeOwner_;
    QString error_;
};

} // namespace kbtest
