#pragma once

class QCoreApplication;

namespace corvane::hmi {

// SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C in the terminal, the end of the
// session) quit the application the way closing its window does: the event
// loop ends, so the windows' shutdown, the last flush of the logs and the
// quit watchdog all run. The handler only writes the signal's number into a
// pipe; `app` reads it in its event loop and quits there.
// A signal that was ignored when the process started (SIGHUP under nohup,
// SIGINT for a job started in the background) stays ignored. The first
// signal puts all three back to their default action: a second one ends the
// process at once, also while the UI thread is too busy to read the first.
// Once per process, after the application object is made.
void quitOnTerminationSignals(QCoreApplication& app);

} // namespace corvane::hmi
