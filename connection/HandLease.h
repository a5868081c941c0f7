#pragma once

// Who may call a hand, and when its link closes.
//
// The lease rule. One owner opens a hand's link and holds it: the connection
// backend for the main windows, each slot of multi-device aging for its own
// hand. Beside the link the owner keeps one session (a HandSession of
// app/LongTasks.h): up when the link opens, renewed when another link
// replaces it, ended by a disconnect. A lease is the link together with that
// session. Whatever may call the hand off the owner's thread (a poll worker, a
// long task, a firmware run) holds a lease for as long as it may call, and
// makes a call only while the lease is live (its session has not ended). A
// command queued for a hand carries the session it was given for and is
// dropped once that session has ended, so nothing meant for one hand reaches
// the next.
//
// Threading rule. The owner (LinkLeases) is driven from its own thread: open,
// endSession, close and lease are called there. A HandLease is a value,
// copied, moved and dropped on any thread (each copy by one thread at a
// time). The link is released (IHandConnection::release(), which closes the
// hand) when its last holder lets go, on that holder's thread: a worker or a
// task keeps its lease until the call it makes has returned, so a release
// never runs under a call, and the owner's thread never waits for a call to
// end the link. A link whose holders all went but one still inside a call
// stays open until that call returns, also past its owner's end;
// waitForOpenLinks() is the process's last wait for such links.

#include "app/LongTasks.h"
#include "connection/ProductCatalog.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace corvane::hmi {

class IHandConnection;

namespace lease {
struct LinkState;
}

class HandLease {
public:
    // An empty lease: no link, a session that is never lost.
    HandLease() = default;

    // Holds a link (whatever its session).
    bool isValid() const { return bool(link_); }
    // Holds a link whose session has not ended: the hand may be called.
    bool isLive() const { return link_ && !session_.isLost(); }
    HandSession session() const { return session_; }
    // The link's hand (null for an empty lease). Valid while this lease is held.
    sdk::Kaldor* hand() const;
    sdk::PrivateKaldor* privateHand() const;
    // How the owner named the link, for the log.
    QString linkName() const;
    void reset();

    friend bool operator==(const HandLease& a, const HandLease& b)
    {
        return a.link_ == b.link_ && a.session_ == b.session_;
    }

private:
    friend class LinkLeases;
    HandLease(std::shared_ptr<lease::LinkState> link, HandSession session)
        : link_(std::move(link)), session_(std::move(session))
    {
    }
    std::shared_ptr<lease::LinkState> link_;
    HandSession session_;
};

// The owner's side: the open link, its session and the leases of both.
class LinkLeases {
public:
    LinkLeases();
    // close().
    ~LinkLeases();
    LinkLeases(const LinkLeases&) = delete;
    LinkLeases& operator=(const LinkLeases&) = delete;

    // Takes a link that has just opened; its session opens, and a link held
    // before is let go as close() does.
    void open(std::unique_ptr<IHandConnection> link, const QString& name);
    // The session ends: every task bound to it stops and wakes, and leases of
    // it are no longer live; the link stays held.
    void endSession();
    // endSession(), then lets go of the link: it closes now unless a lease
    // holder still has it, then as that holder lets go.
    void close();

    bool holdsLink() const { return bool(link_); }
    // The held link's hand, or null.
    sdk::Kaldor* hand() const;
    IHandConnection* link() const;
    // The held link with the current session; an empty lease without a link.
    HandLease lease() const;
    // The session the owner's pages follow: what their tasks are bound to.
    const HandLink& handLink() const { return handLink_; }
    HandSession session() const { return handLink_.session(); }

private:
    std::shared_ptr<lease::LinkState> link_;
    HandLink handLink_;
};

// Links not released yet, of every owner of the process, by their names.
QStringList openLinkNames();
// Waits up to timeoutMs for every link of the process to be released; true
// once none is open. When the time passes first, says in the log which links
// stay open (a call on their hand has not returned) and returns false. Any
// thread but one that holds a lease; the process's quit and its exit hooks
// call it last.
bool waitForOpenLinks(int timeoutMs);

} // namespace corvane::hmi
