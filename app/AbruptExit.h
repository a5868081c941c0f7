#pragma once

// The end of the process that skips the quit. When the X server goes away (a
// logout, a remote session that drops), Qt's X11 platform plugin calls
// exit(1), from the UI thread's event dispatch or from the scene graph's
// render thread: aboutToQuit is not emitted and no window's destructor runs,
// so neither the windows' shutdown nor the quit's log flush does. Only exit
// handlers run.
//
// What must not be lost on that road registers a step here. Once armed, the
// process's exit handler runs every step still registered, in the order they
// were added, each told the one deadline they share. A step that may run on
// any thread runs on the one that called exit(); one bound to the UI thread
// runs there: at once when exit() was called there, else handed to the UI
// thread, which runs it from its event loop or, should it call exit() itself
// meanwhile, from there (a UI thread that waits for the render thread which
// called exit() runs neither). Then the handler gives the application log the
// rest of the time to write its lines (naming the steps not done in time),
// and ends the process with the status exit() was given. The exit handlers and
// static destructors registered before it do not run: on this road the
// threads of the windows still run, and the destructors of what they use
// could hang or crash under them. The quit watchdog bounds the whole as it
// bounds a quit. An ordinary end disarms it when the event loop has returned.
//
// Exit handlers run in the reverse order of their registration, and static
// objects (the hand library's state, made at its first connect) register
// their destructors as they are made: every step added registers the handler
// again, so that it runs before the destructors of whatever was made before
// the step; only its first run does the work.
//
// Threading rule: steps are added and removed on any thread; a step runs
// while the other threads go on.

#include <QDeadlineTimer>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace corvane::hmi::abruptexit {

using Step = std::function<void(const QDeadlineTimer& deadline)>;

// The steps' share of the quit watchdog's time; the application log gets
// what is left of kLogWaitMs after them.
inline constexpr int kStepsBudgetMs = 5000;
inline constexpr int kLogWaitMs = 7000;

enum class StepThread { Ui, Any };

// Registers `step`, to run on `thread`, which keeps `what` (named in the log
// should it not be done); the id removes it. Ids are never 0.
quint64 addStep(const QString& what, StepThread thread, Step step);
void removeStep(quint64 id);

// From here on, exit() runs the steps. `startWatchdog` is called first on
// that road. runApplication() arms right before its event loop and disarms
// when the loop has returned.
void arm(void (*startWatchdog)());
void disarm();

} // namespace corvane::hmi::abruptexit
