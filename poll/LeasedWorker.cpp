#include "poll/LeasedWorker.h"

#include <QDebug>
#include <QMetaObject>
#include <QThread>

namespace corvane::hmi {

LeasedWorker::LeasedWorker(const char* logName, QObject* parent)
    : QObject(parent), logName_(logName)
{
    // Made before the worker's thread runs, and carrying nothing but the
    // token: what is handed over passes through the hand-overs' locks.
    connect(this, &LeasedWorker::handoverPosted, this, &LeasedWorker::takeHandovers, Qt::QueuedConnection);
    connect(this, &LeasedWorker::releaseAsked, this, [this](quint64 token) { emit released(token); },
            Qt::QueuedConnection);
}

LeasedWorker::~LeasedWorker() = default;

void LeasedWorker::setLease(HandLease lease)
{
    givenHand_.store(lease.hand());
    const quint32 changes = changes_.fetch_add(1) + 1;
    // A lease put before and not taken yet goes here.
    std::optional<Given> replaced = given_.put(Given{std::move(lease), changes});
    replaced.reset();
    postHandover();
}

void LeasedWorker::postHandover()
{
    if (QThread::currentThread() == thread())
        takeHandovers();
    else
        emit handoverPosted();
}

quint64 LeasedWorker::release()
{
    dropLease();
    const quint64 token = releases_.fetch_add(1) + 1;
    // Queued behind the drop: by the time it runs, the worker is between two
    // calls or idle, and the changed count keeps it off the old hand.
    emit releaseAsked(token);
    return token;
}

void LeasedWorker::takeHandovers()
{
    if (std::optional<Given> given = given_.take()) {
        // The lease kept until now may go, here, between calls.
        lease_ = std::move(given->lease);
        leaseChanges_ = given->changes;
    }
}

HandLease LeasedWorker::callLease()
{
    takeHandovers();
    if (leaseChanges_ != changes_.load())
        return HandLease();
    if (!lease_.isLive()) {
        // The session ended: the link may go, here and now, between calls.
        lease_.reset();
        return HandLease();
    }
    return lease_;
}

void LeasedWorker::noteDropped(const char* what) const
{
    qDebug().noquote() << QStringLiteral("[%1] %2 dropped: the connection it was given for has ended")
                              .arg(QLatin1String(logName_), QLatin1String(what));
}

} // namespace corvane::hmi
