#pragma once

// Helpers shared by the user-role tests: opening a simulated hand through the
// connection backend and reading the simulated library's call journal.

#include "connection/ConnectionBackend.h"
#include "kaldor/SimControl.h"
#include "support/SimJournal.h"

#include <QString>
#include <QStringList>
#include <QTest>

namespace usertest {

namespace sim = corvane::kaldor::sim;

// Catalogue positions of the connection pages.
inline constexpr int kIndexKaldorM1 = 0;
inline constexpr int kIndexKaldorM2 = 1;
inline constexpr int kIndexKaldorM3 = 2;
inline constexpr int kIndexKaldorM4 = 3;
inline constexpr int kIndexKaldorM5 = 4;
inline constexpr int kIndexGrapnelG3 = 5;
inline constexpr int kIndexGrapnelG1 = 6;

// Picks a link kind by its name ("ZLGCAN", "USB" ...); serial kinds get one
// listed port so that opening them is possible.
inline bool selectLink(corvane::hmi::ConnectionBackend& backend, const QString& kind)
{
    backend.setSerialPortEnumerator([] { return QStringList{QStringLiteral("ttySIM0")}; });
    const int index = backend.connectionTypeNames().indexOf(kind);
    if (index < 0)
        return false;
    backend.setConnectionTypeIndex(index);
    backend.onPortRefreshTimer();
    return true;
}

// The journal texts of one hand's calls of one operation, oldest first.
inline QStringList calls(int hand, const std::string& operation)
{
    return kbtest::journalTexts(operation, hand);
}

inline QStringList callsOf(int hand, const QStringList& operations)
{
    QStringList out;
    for (const sim::JournalEntry& e : sim::journal()) {
        if ((hand < 0 || e.hand == hand) && operations.contains(QString::fromStdString(e.operation)))
            out << QString::fromStdString(e.text);
    }
    return out;
}

} // namespace usertest
