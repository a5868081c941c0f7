#include "poll/LinkPark.h"

#include "connection/IHandConnection.h"

#include <QDebug>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <exception>

namespace corvane::hmi {

namespace {

void closeNow(IHandConnection& link)
{
    try {
        link.release();
    } catch (const std::exception& e) {
        qWarning() << "[LinkPark] closing a link failed:" << e.what();
    } catch (...) {
        qWarning() << "[LinkPark] closing a link failed";
    }
}

// Closes its link when it goes: when the queued call that holds it has run on
// the worker's thread, or is dropped with the worker.
struct ParkedLink {
    std::unique_ptr<IHandConnection> link;
    ~ParkedLink()
    {
        if (link)
            closeNow(*link);
    }
};

} // namespace

void closeLinkAfterWorker(std::unique_ptr<IHandConnection> link, QObject* worker, bool idle)
{
    if (!link)
        return;
    if (idle || !worker) {
        closeNow(*link);
        return;
    }
    qDebug() << "[LinkPark] a library call still uses the hand; its link closes once the call has returned";
    auto parked = std::make_shared<ParkedLink>();
    parked->link = std::move(link);
    QMetaObject::invokeMethod(worker, [parked]() mutable { parked.reset(); }, Qt::QueuedConnection);
}

void quitWorkerThreadAfterCall(QObject* worker)
{
    if (worker)
        QMetaObject::invokeMethod(worker, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
}

} // namespace corvane::hmi
