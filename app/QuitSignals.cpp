#include "app/QuitSignals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace corvane::hmi {

namespace {

// The pipe from the handler to the event loop; both ends stay open for the
// rest of the process, so a signal that comes after the application object
// is gone still finds somewhere to go.
int g_pipe[2] = {-1, -1};

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = int(sizeof kSignals / sizeof kSignals[0]);

// Which of kSignals the handler took over; written before it is installed.
bool g_handled[kSignalCount] = {};

// Only what is safe in a signal handler: one write, which never blocks (a
// full pipe already holds a signal to act on), and the default action back
// for every signal taken over, so that the next one ends the process however
// long the quit takes.
void onSignal(int signalNumber)
{
    const int saved = errno;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) {
        if (g_handled[i])
            ::sigaction(kSignals[i], &fallback, nullptr);
    }
    const char number = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

const char* signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "signal";
    }
}

} // namespace

void quitOnTerminationSignals(QCoreApplication& app)
{
    if (g_pipe[0] >= 0)
        return;
    if (::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        qWarning().noquote() << "[QuitSignals] no pipe for the quit signals:" << std::strerror(errno);
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        static bool quitting = false;
        char numbers[16];
        ssize_t n = 0;
        while ((n = ::read(g_pipe[0], numbers, sizeof numbers)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                if (quitting) {
                    qDebug().noquote() << "[QuitSignals]" << signalName(numbers[i]) << "received while quitting";
                    continue;
                }
                quitting = true;
                qDebug().noquote() << "[QuitSignals]" << signalName(numbers[i]) << "received: quitting";
                QCoreApplication::exit(0);
            }
        }
    });

    struct sigaction action {};
    action.sa_handler = onSignal;
    // Held back while the handler runs: one that comes meanwhile finds the
    // default action in place when it is delivered.
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kSignals)
        sigaddset(&action.sa_mask, signalNumber);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kSignalCount; ++i) {
        const int signalNumber = kSignals[i];
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            qDebug().noquote() << "[QuitSignals]" << signalName(signalNumber) << "was ignored at start: it stays ignored";
            continue;
        }
        g_handled[i] = true;
        if (::sigaction(signalNumber, &action, nullptr) != 0) {
            g_handled[i] = false;
            qWarning().noquote() << "[QuitSignals] cannot handle" << signalName(signalNumber) << ":"
                                 << std::strerror(errno);
        }
    }
}

} // namespace corvane::hmi
