#pragma once

class QThreadPool;

namespace corvane::hmi {

// The pool for device loops that run for as long as a test or a sequence
// lasts and spend it waiting between steps: testers, sequence players, aging
// and calibration runs, resistance sweeps. They stay off the application's
// global pool, which holds only as many threads as the machine has cores and
// to which Qt's painting hands parts of large fills and then waits for them:
// with its threads held by such loops, a window would freeze until one of them
// ended, and a further loop would not start. Here each loop gets a thread of
// its own.
QThreadPool* longTaskPool();

} // namespace corvane::hmi
