/*
 * Turns a backend's signals into one ordered text log that a test can compare as a whole, so that
 * the order of the announcements is checked along with their content. A property entry holds what
 * the getter returns while its signal is being handled, not a value carried by the signal.
 */
#pragma once

// Records what a ConnectionBackend announces, in order, as short texts:
// property changes as "name=value", signals as "name" or "name:argument".

#include "connection/ConnectionBackend.h"

#include <QObject>
#include <QStringList>

// Declares no signals or slots of its own; being a QObject lets it serve as the context of its
// connections, which end with it.
class BackendRecorder : public QObject {
public:
    // The backend is kept as a plain pointer and not owned, so it must exist whenever a recorded
    // signal arrives.
    explicit BackendRecorder(corvane::hmi::ConnectionBackend* b) : b_(b)
    {
        using B = corvane::hmi::ConnectionBackend;
        // Captured by copy below, because the handlers run long after this constructor has
        // returned.
        auto boolText = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
        connect(b, &B::statusTextChanged, this, [this] { log << "status=" + b_->statusText(); });
        connect(b, &B::connectedChanged, this, [this, boolText] { log << "connected=" + boolText(b_->connected()); });
        connect(b, &B::optionsEnabledChanged, this,
                [this, boolText] { log << "options=" + boolText(b_->optionsEnabled()); });
        connect(b, &B::sliderValueChanged, this, [this] { log << "slider=" + QString::number(b_->sliderValue()); });
        connect(b, &B::connectionTypeIndexChanged, this,
                [this] { log << "connectionTypeIndex=" + QString::number(b_->connectionTypeIndex()); });
        connect(b, &B::connectionTypeNamesChanged, this,
                [this] { log << "connectionTypeNames=" + b_->connectionTypeNames().join(','); });
        connect(b, &B::visibleParamsTypeChanged, this,
                [this] { log << "visibleParams=" + QString::number(b_->visibleParamsType()); });
        connect(b, &B::connectionTypeChangedByUser, this,
                [this](int i) { log << "connectionTypeChangedByUser:" + QString::number(i); });
        // The number is the enum's value, which can differ from the product's index in the list.
        connect(b, &B::productTypeChanged, this,
                [this](sdk::ProductType p) { log << "productTypeChanged:" + QString::number(int(p)); });
        connect(b, &B::connectRequested, this, [this] { log << "connectRequested"; });
        connect(b, &B::disconnectRequested, this, [this] {
            // The windows stop their workers here, so the hand must still be there.
            log << (b_->hand() ? "disconnectRequested(hand)" : "disconnectRequested");
        });
        connect(b, &B::connectionStateChanged, this, [this, boolText](bool c) { log << "connectionState:" + boolText(c); });
        connect(b, &B::connectFailed, this, [this](const QString& m) { log << "connectFailed:" + m; });
    }

    // The entries that start with one of the prefixes, in order.
    QStringList only(const QStringList& prefixes) const
    {
        QStringList out;
        for (const QString& entry : log) {
            for (const QString& p : prefixes) {
                // Leaves the inner loop at the first match, so an entry that fits two prefixes is
                // listed once.
                if (entry.startsWith(p)) {
                    out << entry;
                    break;
                }
            }
        }
        return out;
    }

    // Public so that a test can clear it between steps and compare just what the next step
    // announced.
    QStringList log;

private:
    corvane::hmi::ConnectionBackend* b_;
};
