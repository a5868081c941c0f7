#include "connection/HandLease.h"

#include "connection/IHandConnection.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <list>
#include <mutex>
#include <utility>

namespace corvane::hmi {

namespace {

// The links of the process that are not released yet. Never destroyed: an
// exit hook may still wait on it while static objects go.
struct OpenLinks {
    std::mutex mutex;
    std::condition_variable released;
    std::list<QString> names; // under mutex, one entry per link

    static OpenLinks& instance()
    {
        static auto* links = new OpenLinks;
        return *links;
    }
};

// The quit watchdog ends the process 8 s after the quit began; the last wait
// for the links ends before it, so that the log's last line is this one's.
constexpr int kQuitLinkWaitMs = 7000;

std::atomic<qint64> quitStartedMs{-1};

qint64 steadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Runs as the application object goes, after the windows have: the links
// that a call still held when its window closed get the rest of the quit's
// time to close.
void waitForLinksAtQuit()
{
    const qint64 started = quitStartedMs.load();
    const qint64 spent = started < 0 ? 0 : steadyNowMs() - started;
    waitForOpenLinks(int(std::max<qint64>(0, kQuitLinkWaitMs - spent)));
}

// Once per process, on the application's thread.
void installQuitWait()
{
    static std::once_flag installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    std::call_once(installed, [app] {
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { quitStartedMs.store(steadyNowMs()); });
        qAddPostRoutine(&waitForLinksAtQuit);
    });
}

} // namespace

namespace lease {

struct LinkState {
    LinkState(std::unique_ptr<IHandConnection> held, QString label) : link(std::move(held)), name(std::move(label))
    {
        OpenLinks& open = OpenLinks::instance();
        std::lock_guard lock(open.mutex);
        entry = open.names.insert(open.names.end(), name);
    }

    ~LinkState()
    {
        try {
            link->release();
        } catch (const std::exception& e) {
            qWarning().noquote() << "[HandLease] closing" << name << "failed:" << e.what();
        } catch (...) {
            qWarning().noquote() << "[HandLease] closing" << name << "failed";
        }
        link.reset();
        OpenLinks& open = OpenLinks::instance();
        {
            std::lock_guard lock(open.mutex);
            open.names.erase(entry);
        }
        open.released.notify_all();
    }

    LinkState(const LinkState&) = delete;
    LinkState& operator=(const LinkState&) = delete;

    std::unique_ptr<IHandConnection> link;
    const QString name;
    std::list<QString>::iterator entry;
};

} // namespace lease

// ---- HandLease ----

sdk::Kaldor* HandLease::hand() const { return link_ ? link_->link->hand() : nullptr; }

sdk::PrivateKaldor* HandLease::privateHand() const { return dynamic_cast<sdk::PrivateKaldor*>(hand()); }

QString HandLease::linkName() const { return link_ ? link_->name : QString(); }

void HandLease::reset()
{
    link_.reset();
    session_ = HandSession();
}

// ---- LinkLeases ----

LinkLeases::LinkLeases() = default;

LinkLeases::~LinkLeases() { close(); }

void LinkLeases::open(std::unique_ptr<IHandConnection> link, const QString& name)
{
    if (!link)
        return;
    installQuitWait();
    std::shared_ptr<lease::LinkState> previous = std::exchange(link_, std::make_shared<lease::LinkState>(std::move(link), name));
    // The new link's session ends the one before, and only then does the old
    // link go: its holders see their session end first.
    handLink_.renew();
    previous.reset();
}

void LinkLeases::endSession() { handLink_.setReady(false); }

void LinkLeases::close()
{
    endSession();
    link_.reset();
}

sdk::Kaldor* LinkLeases::hand() const { return link_ ? link_->link->hand() : nullptr; }

IHandConnection* LinkLeases::link() const { return link_ ? link_->link.get() : nullptr; }

HandLease LinkLeases::lease() const { return HandLease(link_, handLink_.session()); }

// ---- the process's links ----

QStringList openLinkNames()
{
    OpenLinks& open = OpenLinks::instance();
    std::lock_guard lock(open.mutex);
    return QStringList(open.names.begin(), open.names.end());
}

bool waitForOpenLinks(int timeoutMs)
{
    OpenLinks& open = OpenLinks::instance();
    QStringList left;
    {
        std::unique_lock lock(open.mutex);
        const bool none = open.released.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                                                 [&open] { return open.names.empty(); });
        if (none)
            return true;
        left = QStringList(open.names.begin(), open.names.end());
    }
    for (const QString& name : left)
        qWarning().noquote() << QStringLiteral("[HandLease] the link %1 is still open after %2 ms: a call on its "
                                               "hand has not returned")
                                    .arg(name)
                                    .arg(timeoutMs);
    return false;
}

} // namespace corvane::hmi
