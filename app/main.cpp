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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

// Without the application library there is neither a window nor the
// application log's writer; so that a start from a desktop, which shows no
// terminal, still leaves word, the line goes to the end of that log itself:
// app.log in KALDOR_LOG_DIR, else in the logs folder of the tool's data
// folder, as the library names them (app/AsyncLogger.cpp, app/AppPaths.cpp).
void appendToApplicationLog(const std::string& message)
{
    std::string folder;
    const char* logDir = std::getenv("KALDOR_LOG_DIR");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (logDir && *logDir)
        folder = logDir;
    else if (dataHome && *dataHome)
        folder = std::string(dataHome) + "/CORVANE/Kaldor-Bench/logs";
    else if (home && *home)
        folder = std::string(home) + "/.local/share/CORVANE/Kaldor-Bench/logs";
    else
        return;
    for (std::size_t end = folder.find('/', 1); end != std::string::npos; end = folder.find('/', end + 1))
        mkdir(folder.substr(0, end).c_str(), 0777);
    mkdir(folder.c_str(), 0777);
    const int fd = open((folder + "/app.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[64];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(stamp + n, sizeof stamp - n, ".%03ld", now.tv_nsec / 1000000);
    const std::string line = "[" + std::string(stamp) + "] [ERROR] " + message + "\n";
    // One write of a short line to a file opened for appending lands whole.
    [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
    close(fd);
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    appendToApplicationLog(message);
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
