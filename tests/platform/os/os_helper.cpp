// Child process of tst_processservices. Every line it prints is flushed at
// once so the parent can follow it.
//   hold <name> [releaseAfterMs]  take the lock, print "locked"; release on a
//                                 line from stdin or after the delay, print
//                                 "released", then stay until stdin closes
//   try <name> <ms>               wait that long for the lock, print
//                                 "acquired" or "timeout"
//   marker <name>                 set the running marker, print "marked",
//                                 stay until stdin closes
//   exit <code>                   print "before", end through terminateProcess
//   exit-thread <code>            the same from a second thread
//   return <code>                 print "before", return from main
#include "os/ProcessServices.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace {

void say(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// Shows whether static destructors ran.
struct Witness {
    ~Witness() { say("destructor"); }
} witness;

// Waits for a line on stdin; false on time-out or end of input.
bool waitForLine(int timeoutMs)
{
    pollfd pfd { STDIN_FILENO, POLLIN, 0 };
    if (::poll(&pfd, 1, timeoutMs) <= 0)
        return false;
    std::string line;
    return static_cast<bool>(std::getline(std::cin, line));
}

void waitForEndOfInput()
{
    std::string line;
    while (std::getline(std::cin, line)) { }
}

} // namespace

int main(int argc, char** argv)
{
    std::atexit([] { say("atexit"); });
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    const QString arg = QString::fromLocal8Bit(argv[2]);

    if (mode == "hold") {
        corvane::os::NamedMutex mutex(arg);
        if (!mutex.tryLock(5000))
            return 3;
        say("locked");
        const int releaseAfter = argc > 3 ? std::atoi(argv[3]) : -1;
        waitForLine(releaseAfter);
        mutex.unlock();
        say("released");
        waitForEndOfInput();
        return 0;
    }
    if (mode == "try") {
        corvane::os::NamedMutex mutex(arg);
        say(mutex.tryLock(argc > 3 ? std::atoi(argv[3]) : 0) ? "acquired" : "timeout");
        return 0;
    }
    if (mode == "marker") {
        say(corvane::os::createRunningMarker(arg) ? "marked" : "failed");
        waitForEndOfInput();
        return 0;
    }

    const int code = arg.toInt();
    say("before");
    if (mode == "exit")
        corvane::os::terminateProcess(code);
    if (mode == "exit-thread") {
        std::thread([code] { corvane::os::terminateProcess(code); }).detach();
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (mode == "return")
        return code;
    return 2;
}
