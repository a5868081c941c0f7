#pragma once

#include <QString>

namespace corvane::hmi {

// The windows a login opens, with everything they need (the chart, plot,
// serial and hand libraries), live in a library of their own,
// kaldorbench_windows, which is loaded on the first call of this function
// instead of with the application, so that the login window is up sooner;
// it is looked for beside this library.
// Returns the address of its function `name`, or null with the loader's
// message in `error`. Any thread; the library stays loaded. Loading it runs
// its static initializers (resources, the module's QML types), which are
// safe off the UI thread, so that a login can load it while its password
// is checked (app/LoginBackend.h).
void* windowsLibraryFunction(const char* name, QString* error = nullptr);

} // namespace corvane::hmi
