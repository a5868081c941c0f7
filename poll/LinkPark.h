#pragma once

// Closing a link whose hand a poll worker may still be calling, without the
// UI thread waiting for that call. A disconnect or a window's close that falls
// inside a slow library call takes the link out of the connection backend at
// once and hands it here; the link closes as soon as the worker has left the
// call.
//
// Threading rule. Called on the owner's thread. A parked link is closed on the
// worker's thread, the moment that thread is back in its event loop, which it
// never is inside a library call; should the worker be deleted before, the
// link closes with it, and its owner deletes it only once no call runs.

#include <memory>

class QObject;

namespace corvane::hmi {

class IHandConnection;

// How long the owner may wait for a worker's call before it parks the link
// instead: a responsive link answers well within it, so the link of a
// disconnect closes at once as before; a slow or stuck call is not waited for.
constexpr int kLinkCloseWaitMs = 100;

// Closes `link` here and now when `idle` (the owner has made sure that the
// worker holds no hand and runs no call), otherwise parks it on `worker` as
// above. The owner takes the hand away from the worker before it calls this.
void closeLinkAfterWorker(std::unique_ptr<IHandConnection> link, QObject* worker, bool idle);

// For the owner's end: `worker`'s thread ends as soon as it is back in its
// event loop, after every link parked on it before has closed.
void quitWorkerThreadAfterCall(QObject* worker);

} // namespace corvane::hmi
