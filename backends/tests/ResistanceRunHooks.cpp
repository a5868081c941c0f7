/*
 * Wraps the optional hooks so an engine can log, wait, read time and check for a cancel without
 * testing whether each is set.
 */
#include "backends/tests/ResistanceRunHooks.h"

#include <thread>

namespace corvane::hmi {

bool ResistanceRunHooks::cancelled() const
{
    // With no flag set, this stays false and nothing cancels the run.
    return cancelFlag && cancelFlag->load();
}

ResistanceRunHooks::Clock::time_point ResistanceRunHooks::clockNow() const
{
    return now ? now() : Clock::now();
}

void ResistanceRunHooks::sleepMs(int ms) const
{
    if (sleepFor)
        sleepFor(std::chrono::milliseconds(ms));
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ResistanceRunHooks::log(const QString& line) const
{
    if (onLog)
        onLog(line);
}

} // namespace corvane::hmi
