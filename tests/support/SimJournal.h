#pragma once

// Reading the simulated hand library's call journal.
#include "kaldor/SimControl.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <string>

namespace kbtest {

// The texts of the journal's calls of `operation` (of every operation when
// empty), oldest first; with a `hand` of 0 or more only that hand's (0 is the
// library itself).
inline QStringList journalTexts(const std::string& operation, int hand = -1)
{
    QStringList out;
    for (const corvane::kaldor::sim::JournalEntry& e : corvane::kaldor::sim::journal())
        if ((hand < 0 || e.hand == hand) && (operation.empty() || e.operation == operation))
            out << QString::fromStdString(e.text);
    return out;
}

// Now, on the clock of the journal's times.
inline qint64 simClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The steady time of the newest journal entry of `operation` made by `hand`,
// or -1 without one.
inline qint64 lastCallTime(const std::string& operation, int hand)
{
    qint64 at = -1;
    for (const corvane::kaldor::sim::JournalEntry& e : corvane::kaldor::sim::journal())
        if (e.hand == hand && e.operation == operation)
            at = e.steadyMs;
    return at;
}

} // namespace kbtest
