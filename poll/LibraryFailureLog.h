#pragma once

// Hand-library failures of the poll workers' requests: logged with the
// request's own text and level, never passed on to the caller.

#include <QDebug>

#include <exception>

namespace corvane::hmi {

// Runs step; an exception it throws is logged at `level` (debug or warning)
// as `prefix` followed by its message, and goes no further.
template <typename Fn>
void logLibraryFailure(QtMsgType level, const char* prefix, Fn&& step)
{
    const auto log = [level, prefix](const char* text) {
        if (level == QtWarningMsg)
            qWarning() << prefix << text;
        else
            qDebug() << prefix << text;
    };
    try {
        step();
    } catch (const std::exception& e) {
        log(e.what());
    } catch (...) {
        log("unknown exception");
    }
}

} // namespace corvane::hmi
