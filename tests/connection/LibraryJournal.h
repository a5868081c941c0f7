#pragma once

// What the simulated hand library was asked, from its call journal.
#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"
#include "support/SimJournal.h"

#include <QString>
#include <QStringList>

namespace conntest {

namespace sim = corvane::kaldor::sim;

// The library's own calls (those not on a hand), oldest first.
inline QStringList libraryCalls()
{
    QStringList calls;
    for (const std::string& text : sim::journalTexts(0))
        calls << QString::fromStdString(text);
    return calls;
}

// One hand's calls of one operation, oldest first.
inline QStringList handCalls(const corvane::kaldor::Kaldor& hand, const QString& operation)
{
    return kbtest::journalTexts(operation.toStdString(), sim::handId(hand));
}

} // namespace conntest
