// The executable only loads the application library and runs it. Loaded here
// with RTLD_LOCAL rather than linked, the library and everything it pulls in
// (Qt, the chart and plot libraries, the hand library) stay out of the
// process's global symbol scope: every library loaded later (the platform
// plugin, the graphics driver with its compiler, the QML plugins) would
// otherwise look each of its symbols up through all of them first, which on
// the start-up path cost more than loading them.
#include <dlfcn.h>

#include <cstdio>

namespace {

using RunFunction = int (*)(int, char**, void (*)(void*), void*);

} // namespace

int main(int argc, char** argv)
{
    void* library = dlopen(KB_APPLICATION_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "[main] cannot load the application library: %s\n", dlerror());
        return 1;
    }
    const auto run = reinterpret_cast<RunFunction>(dlsym(library, "kaldorbench_run"));
    if (!run) {
        std::fprintf(stderr, "[main] the application library has no entry point: %s\n", dlerror());
        return 1;
    }
    // The library stays loaded until the process ends.
    return run(argc, argv, nullptr, nullptr);
}
