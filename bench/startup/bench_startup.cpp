// Start-up of the tool to its login window against bare Qt Quick programs,
// as whole processes in one loop: the programs in probes/ take turns, A B C D
// A B C D, after a warm-up round:
// - startup_login: the tool's own start-up, as its executable runs it;
// - startup_bare stock: a login window of stock controls (the login's
//   picture, two fields, a button) in a program of Qt Quick alone, the
//   verdict's reference: what a window shaped like the login costs;
// - startup_bare: the tool's own login page (its QML file, Theme and
//   pictures, a stand-in backend) in a program of Qt Quick alone, for the
//   diagnosis: the difference is what the tool's start-up adds to its page;
// - startup_bare empty: an empty Qt Quick window of the same size, for scale.
// Each run is timed from its spawn
// - to the mapping of its window, which this program sees as an X client
//   watching the display's root window (only on a display: under xvfb-run);
// - to the first frame the window presents with its pictures decoded, which
//   the program reports and then ends;
// - to its main(): the loading of the libraries it is linked with (the bare
//   programs': Qt; the tool's executable links none: it loads the
//   application library, and Qt with it, after main() has begun).
// Peak memory is the kernel's count of the largest resident set of the run.
// Every tool run gets a data folder of its own, so that the launch guard does
// not refuse it for the run before. The bare programs draw with the scene
// graph the tool's start-up chooses on this machine (where the processor draws
// OpenGL, the software one): each side at its best.
//
// Then the tool's start-up once more, logging in (a user-role account) a
// second after its login window is up, as a user who types an account and a
// password first: from the login to the first frame of the user main window
// that holds its pictures, against the login window's own start-up (spawn to
// its first frame) in the same run. That is the wait a user has: what the
// tool prepares while the login window waits (the windows library, the
// page's compilation) takes a few tens of milliseconds and is done long
// before anyone can have typed both. In turns with those runs, for the
// diagnosis, runs that log in as soon as the login window is up, while that
// preparation still runs beside the login.
//
// Printed: minimum and median of each, the ratio of the medians and the
// median of the pairwise ratios; the goals (against the stock window: to the
// first frame, or on a display to the mapped window, within 1.10, peak memory
// within 1.25; the user window within 2 of the login's start-up).
// KB_STARTUP_RUNS sets the rounds (15).
#include "app/AccountTable.h"
#include "app/Startup.h"

#include "../common/Figures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kTimeGoal = 1.10;
constexpr double kMemoryGoal = 1.25;
constexpr double kUserWindowGoal = 2.0;

struct Run {
    double toMainMs = 0;
    double toMapMs = 0; // 0 without a display
    double toFrameMs = 0;
    double peakMiB = 0;
    double loginToWindowMs = 0; // runs to the user window
    bool ok = false;
};

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The display, watched for windows mapped on its root window.
struct Display {
    Display()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
            return;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    ~Display()
    {
        if (connection)
            xcb_disconnect(connection);
    }
    // Monotonic time of the first top-level window mapped since the last
    // call, or 0.
    qint64 takeMapped()
    {
        qint64 mapped = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && mapped == 0)
                mapped = monotonicNs();
            free(event);
        }
        return mapped;
    }
    xcb_connection_t* connection = nullptr;
};

// Spawns the program with `env` added to this process's environment, reads
// its report line, notes when its window was mapped and reaps it.
Run runOnce(Display& display, const std::string& program, const std::vector<std::string>& env,
            const char* argument = nullptr)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    for (const std::string& e : env)
        environment.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string programCopy = program;
    std::string argumentCopy = argument ? argument : "";
    char* argv[] = {programCopy.data(), argument ? argumentCopy.data() : nullptr, nullptr};

    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const qint64 spawned = monotonicNs();
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (failed != 0) {
        close(out[0]);
        return {};
    }
    if (display.connection)
        display.takeMapped(); // nothing of this run yet
    std::string text;
    qint64 mapped = 0;
    char buffer[256];
    for (;;) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {display.connection ? xcb_get_file_descriptor(display.connection) : -1, POLLIN, 0}};
        if (poll(fds, display.connection ? 2 : 1, 10000) <= 0) {
            kill(pid, SIGKILL); // ten seconds without a word: a run that hangs is a run that failed
            break;
        }
        if (display.connection && mapped == 0)
            mapped = display.takeMapped();
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, std::size_t(n));
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);

    long long mainNs = 0;
    long long frameNs = 0;
    long long loginNs = 0;
    long long shownNs = 0;
    Run run;
    const int fields = std::sscanf(text.c_str(), "main %lld frame %lld login %lld shown %lld", &mainNs, &frameNs,
                                   &loginNs, &shownNs);
    if (fields == 4)
        run.loginToWindowMs = double(shownNs - loginNs) / 1e6;
    if (fields >= 2) {
        run.toMainMs = double(mainNs - spawned) / 1e6;
        run.toFrameMs = double(frameNs - spawned) / 1e6;
        run.toMapMs = mapped > 0 ? double(mapped - spawned) / 1e6 : 0.0;
        run.peakMiB = double(usage.ru_maxrss) / 1024.0;
        run.ok = true;
    }
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0);
}

double minimum(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

template <typename F>
std::vector<double> field(const std::vector<Run>& runs, F f)
{
    std::vector<double> out;
    for (const Run& r : runs)
        out.push_back(f(r));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/probes");
    const std::string login = QDir(dir).filePath(QStringLiteral("startup_login")).toStdString();
    const std::string bare = QDir(dir).filePath(QStringLiteral("startup_bare")).toStdString();
    if (!QFileInfo(QString::fromStdString(login)).isExecutable() || !QFileInfo(QString::fromStdString(bare)).isExecutable()) {
        std::fprintf(stderr, "[bench_startup] the start-up programs are missing in %s\n", qPrintable(dir));
        return 1;
    }
    const int rounds = std::max(1, qEnvironmentVariableIsSet("KB_STARTUP_RUNS")
                                       ? qEnvironmentVariableIntValue("KB_STARTUP_RUNS") : 15);

    // A user-role account for the runs to the user window, written into each
    // run's own data folder.
    using corvane::hmi::AccountTable;
    AccountTable accounts;
    accounts.addEntry(AccountTable::makeEntry(QStringLiteral("bench"), QStringLiteral("bench"),
                                              corvane::hmi::LoginTarget::UserWindow, AccountTable::kMinIterations));

    Display display;
    const auto loginRun = [&login, &display, &accounts](bool toUserWindow, int loginAfterMs = 0) {
        // A fresh data and log folder: no launch stamp, no log of an earlier run.
        QTemporaryDir home;
        const std::string h = home.path().toStdString();
        if (toUserWindow) {
            const QString data = home.path() + QStringLiteral("/data/CORVANE/Kaldor-Bench");
            QDir().mkpath(data);
            accounts.save(data + QStringLiteral("/accounts.json"));
        }
        return runOnce(display, login,
                       {"HOME=" + h, "XDG_DATA_HOME=" + h + "/data", "XDG_CONFIG_HOME=" + h + "/config",
                        "XDG_CACHE_HOME=" + h + "/cache", "KALDOR_LOG_DIR=" + h + "/logs", "KB_STARTUP_ACCOUNT=bench",
                        "KB_STARTUP_PASSWORD=bench", "KB_STARTUP_LOGIN_AFTER_MS=" + std::to_string(loginAfterMs)},
                       toUserWindow ? "--to-user-window" : nullptr);
    };
    // The references on the scene graph the tool's start-up keeps on every
    // machine, Qt Quick's default.
    const auto bareRun = [&bare, &display](const char* argument) {
        QTemporaryDir home;
        const std::string h = home.path().toStdString();
        const std::vector<std::string> env {"HOME=" + h, "XDG_CONFIG_HOME=" + h + "/config",
                                            "XDG_CACHE_HOME=" + h + "/cache"};
        return runOnce(display, bare, env, argument);
    };

    loginRun(false);
    bareRun("stock");
    bareRun(nullptr);
    bareRun("empty");
    std::vector<Run> ours, stock, page, empty;
    std::vector<double> pairRatios, pairPageRatios;
    const bool mapped = display.connection != nullptr;
    for (int i = 0; i < rounds; ++i) {
        const Run a = loginRun(false);
        const Run b = bareRun("stock");
        const Run c = bareRun(nullptr);
        const Run d = bareRun("empty");
        if (!a.ok || !b.ok || !c.ok || !d.ok) {
            std::fprintf(stderr, "[bench_startup] round %d gave no frame (login %d, stock %d, page %d, empty %d)\n", i,
                         a.ok, b.ok, c.ok, d.ok);
            continue;
        }
        ours.push_back(a);
        stock.push_back(b);
        page.push_back(c);
        empty.push_back(d);
        pairRatios.push_back(mapped ? a.toMapMs / b.toMapMs : a.toFrameMs / b.toFrameMs);
        pairPageRatios.push_back(mapped ? a.toMapMs / c.toMapMs : a.toFrameMs / c.toFrameMs);
    }
    if (ours.empty())
        return 1;

    const auto frame = [](const Run& r) { return r.toFrameMs; };
    const auto map = [](const Run& r) { return r.toMapMs; };
    const auto toMain = [](const Run& r) { return r.toMainMs; };
    const auto peak = [](const Run& r) { return r.peakMiB; };
    std::printf("start-up of the tool's login window, %zu rounds, platform %s, the references on the default scene "
                "graph, load average %.2f:\n",
                ours.size(), mapped ? "xcb (display)" : "offscreen (no display: no mapping to watch)",
                kbbench::loadAverage());
    const auto line = [&](const char* what, const std::vector<Run>& reference, auto f, const std::vector<double>* pairs,
                          bool goal) {
        const double a = median(field(ours, f));
        const double b = median(field(reference, f));
        std::printf("    %-22s %7.1f ms (min %.1f) vs %7.1f ms (min %.1f), ratio of medians %.2f", what, a,
                    minimum(field(ours, f)), b, minimum(field(reference, f)), a / b);
        if (pairs)
            std::printf(", median of pair ratios %.2f", median(*pairs));
        if (goal) {
            const bool met = median(*pairs) <= kTimeGoal;
            std::printf(" (goal <= %.2f: %s)", kTimeGoal, met ? "met" : "NOT met");
        }
        std::printf("\n");
    };
    const auto memory = [&](const std::vector<Run>& reference, bool goal) {
        const double a = median(field(ours, peak));
        const double b = median(field(reference, peak));
        std::printf("    %-22s %7.1f MiB vs %7.1f MiB, ratio %.2f", "peak memory:", a, b, a / b);
        if (goal)
            std::printf(" (goal <= %.2f: %s)", kMemoryGoal, a / b <= kMemoryGoal ? "met" : "NOT met");
        std::printf("\n");
    };
    std::printf("  against a login window of stock controls in a bare Qt Quick program (the goal's reference):\n");
    line("to main():", stock, toMain, nullptr, false);
    if (mapped)
        line("to the mapped window:", stock, map, &pairRatios, true);
    line("to the first frame:", stock, frame, mapped ? nullptr : &pairRatios, !mapped);
    memory(stock, true);
    std::printf("  against the tool's own login page in a bare Qt Quick program (what the start-up adds to its page):\n");
    if (mapped)
        line("to the mapped window:", page, map, &pairPageRatios, false);
    line("to the first frame:", page, frame, mapped ? nullptr : &pairPageRatios, false);
    memory(page, false);
    std::printf("  against an empty Qt Quick window (for scale):\n");
    line("to main():", empty, toMain, nullptr, false);
    line("to the first frame:", empty, frame, nullptr, false);
    memory(empty, false);

    // From the login to the user main window, against the login window's own
    // start-up in the same run: the verdict on the login a second after the
    // login window is up, the login at once beside it.
    constexpr int kTypedLoginAfterMs = 1000;
    std::vector<double> typedRatios, typedToWindow, typedStart;
    std::vector<double> atOnceRatios, atOnceToWindow;
    const int windowRounds = std::max(3, rounds / 2);
    loginRun(true);
    for (int i = 0; i < windowRounds; ++i) {
        for (const bool typed : {i % 2 == 1, i % 2 == 0}) {
            const Run r = loginRun(true, typed ? kTypedLoginAfterMs : 0);
            if (!r.ok || r.loginToWindowMs <= 0) {
                std::fprintf(stderr, "[bench_startup] run %d to the user window showed no window\n", i);
                continue;
            }
            if (!typed) {
                atOnceToWindow.push_back(r.loginToWindowMs);
                atOnceRatios.push_back(r.loginToWindowMs / r.toFrameMs);
                continue;
            }
            typedToWindow.push_back(r.loginToWindowMs);
            typedStart.push_back(r.toFrameMs);
            typedRatios.push_back(r.loginToWindowMs / r.toFrameMs);
        }
    }
    if (typedRatios.empty()) {
        std::printf("  login to the user main window shown: no run showed the window (goal <= %.1f x the login "
                    "window's start-up: NOT met)\n", kUserWindowGoal);
        return 1;
    }
    const double windowRatio = median(typedRatios);
    std::printf("  login to the user main window shown, the login %.0f s after the login window's first frame (as "
                "after typing the account and password), %zu runs: %.1f ms (min %.1f) against the login window's own "
                "start-up %.1f ms, median of the runs' ratios %.2f (goal <= %.1f: %s)\n",
                kTypedLoginAfterMs / 1000.0, typedRatios.size(), median(typedToWindow), minimum(typedToWindow),
                median(typedStart), windowRatio, kUserWindowGoal, windowRatio <= kUserWindowGoal ? "met" : "NOT met");
    if (!atOnceRatios.empty())
        std::printf("    the same with the login as soon as the login window is up, while what the login window "
                    "prepares still runs, %zu runs: %.1f ms (min %.1f), median of the runs' ratios %.2f (not judged: "
                    "no one logs in before having typed)\n",
                    atOnceRatios.size(), median(atOnceToWindow), minimum(atOnceToWindow), median(atOnceRatios));
    std::printf("  load average %.2f at the end\n", kbbench::loadAverage());
    return 0;
}
