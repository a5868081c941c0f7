// The executable only loads the application library and runs it. Loaded here
// with RTLD_LOCAL rather than linked, the library and everything it pulls in
// (Qt, the chart and plot libraries, the hand library) stay out of the
// process's global symbol scope: every library loaded later (the platform
// plugin, the graphics driver with its compiler, the QML plugins) would
// otherwise look each of its symbols up through all of them first, which on
// the start-up path cost more than loading them.
//
// The library lies beside the executable (in the build folder's bin/ as in
// an installed tool's folder, which bin/kaldor-bench links to), so a tool
// moved or copied elsewhere runs on its own libraries.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

using RunFunction = int (*)(int, char**, void (*)(void*), void*);

// The folder of the running program with its links resolved, ending in '/';
// empty when the system does not tell.
std::string programFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length >= ssize_t(sizeof path))
        return {};
    const std::string program(path, size_t(length));
    return program.substr(0, program.rfind('/') + 1);
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string path = programFolder() + KB_APPLICATION_LIBRARY;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return fail(std::string("[main] cannot load the application library: ") + dlerror());
    const auto run = reinterpret_cast<RunFunction>(dlsym(library, "kaldorbench_run"));
    if (!run)
        return fail(std::string("[main] the application library has no entry point: ") + dlerror());
    // The library stays loaded until the process ends.
    return run(argc, argv, nullptr, nullptr);
}
