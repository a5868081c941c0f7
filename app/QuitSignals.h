#pragma once

class QCoreApplication;

namespace corvane::hmi {

// SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C in the terminal, the end of the
// session) quit the application the way closing its window does: the event
// loop ends, so the windows' shutdown, the last flush of the logs and the
// quit watchdog all run. The handler only writes the signal's number into a
// pipe; `app` reads it in its event loop and quits there. A signal that comes
// while the quit is under way changes nothing: the watchdog bounds the quit.
// Once per process, after the application object is made.
void quitOnTerminationSignals(QCoreApplication& app);

} // namespace corvane::hmi
