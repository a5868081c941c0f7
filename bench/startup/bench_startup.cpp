// Start-up of the tool to its login window against bare Qt Quick programs,
// as whole processes in one loop: the programs in probes/ take turns after a
// warm-up round, each round beginning with the next of them (A B C D, B C D
// A, ...):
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
//   the program reports with its resident memory then, and ends;
// - to its main(): the loading of the libraries it is linked with (the bare
//   programs': Qt; the tool's executable links none: it loads the
//   application library, and Qt with it, after main() has begun).
//
// Memory is judged where a user sits: in the login window once it is idle.
// The tool and the stock window take turns in pairs of runs that stay up
// after their first frame until they have stood 2 s and then been idle for
// half a second (what the tool prepares while its login window waits has
// ended by then), and report their resident memory then. The resident
// memory at the first frame and the kernel's count of the run's largest
// resident set are printed beside it for the diagnosis.
//
// Then the tool's start-up once more, logging in (a user-role account with
// the iteration count accounts are made with) a second after its login
// window is up, as a user who types an account and a password first. The
// password check is slow by design and is printed apart; judged is the
// window's part of the wait: from the end of the check to the first frame of
// the user main window that holds its pictures, against the login window's
// own start-up (spawn to its first frame) in the same run. In turns with
// those runs, for the diagnosis, runs that log in as soon as the login window
// is up, while what it prepares still runs beside the login.
//
// Every run gets folders of its own (home, data, configuration, cache,
// runtime, logs), in place of the caller's: the launch guard must not
// refuse a run for the one before, nor for a tool the caller runs. A verdict
// is given only when every run of its part ran; why a run failed is printed
// with the verdicts.
//
// Printed: minimum and median of each, the median of the pairwise ratios;
// the goals (against the stock window: to the first frame, or on a display
// to the mapped window, within 1.10, idle memory within 1.5; the user
// window's part within 2 of the login's start-up). KB_STARTUP_RUNS sets the
// rounds (15), KB_STARTUP_MEMORY_PAIRS the pairs of idle runs (7, at least
// 5).
#include "app/AccountTable.h"

#include "../common/Turns.h"
#include "../common/Verdict.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using kbbench::median;
using kbbench::minimum;
using kbbench::monotonicNs;

constexpr double kTimeGoal = 1.10;
constexpr double kMemoryGoal = 1.5;
constexpr double kUserWindowGoal = 2.0;
constexpr int kIdleLeastMs = 2000;
constexpr int kTypedLoginAfterMs = 1000;

// What a run is to report before it ends.
enum class Report { FirstFrame, IdleMemory, UserWindow };

struct Run {
    double toMainMs = 0;
    double toMapMs = 0; // 0 without a display
    double toFrameMs = 0;
    double frameMiB = 0; // resident at the first frame
    double idleMiB = 0;  // resident once idle
    double peakMiB = 0;
    double loginToCheckedMs = 0; // the password check
    double checkedToShownMs = 0; // the window's part
    std::string failure;         // why the run gave no figures; empty when it did
    bool ok() const { return failure.empty(); }
};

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
    long long takeMapped()
    {
        long long mapped = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && mapped == 0)
                mapped = monotonicNs();
            free(event);
        }
        return mapped;
    }
    xcb_connection_t* connection = nullptr;
};

// This process's environment with the variables of `set` ("NAME=value") in
// place of the ones of the same names: a child that found both would read
// the first, the caller's.
std::vector<std::string> environmentWith(const std::vector<std::string>& set)
{
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> names;
    for (const std::string& e : set)
        names.push_back(nameOf(e));
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        if (std::find(names.begin(), names.end(), nameOf(*e)) == names.end())
            environment.emplace_back(*e);
    }
    environment.insert(environment.end(), set.begin(), set.end());
    return environment;
}

// The last lines a run wrote to its error output, for why it failed.
std::string lastWords(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    QByteArray words;
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - 2); i < lines.size(); ++i)
        words += (words.isEmpty() ? "" : " | ") + lines.at(i).trimmed();
    if (words.size() > 300)
        words = words.left(300) + "...";
    return words.toStdString();
}

std::string endOf(int status)
{
    if (WIFSIGNALED(status))
        return "was ended by signal " + std::to_string(WTERMSIG(status));
    return "ended with status " + std::to_string(WEXITSTATUS(status));
}

// Spawns the program in the environment `env` (see environmentWith), its
// error output kept in `errorFile`, reads its report lines, notes when its
// window was mapped and reaps it.
Run runOnce(Display& display, const std::string& program, const std::vector<std::string>& env,
            const QString& errorFile, Report expected, const char* argument = nullptr)
{
    std::vector<std::string> environment = environmentWith(env);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string programCopy = program;
    std::string argumentCopy = argument ? argument : "";
    char* argv[] = {programCopy.data(), argument ? argumentCopy.data() : nullptr, nullptr};

    Run run;
    int out[2];
    if (pipe(out) != 0) {
        run.failure = std::string("no pipe to it: ") + std::strerror(errno);
        return run;
    }
    const QByteArray errorPath = QFile::encodeName(errorFile);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const long long spawned = monotonicNs();
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (failed != 0) {
        close(out[0]);
        run.failure = std::string("could not be started: ") + std::strerror(failed);
        return run;
    }
    if (display.connection)
        display.takeMapped(); // nothing of this run yet
    std::string text;
    long long mapped = 0;
    bool silent = false;
    char buffer[256];
    for (;;) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {display.connection ? xcb_get_file_descriptor(display.connection) : -1, POLLIN, 0}};
        // A run waits at most 20 s for its idle memory: thirty seconds
        // without a word is a run that hangs.
        if (poll(fds, display.connection ? 2 : 1, 30000) <= 0) {
            kill(pid, SIGKILL);
            silent = true;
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

    long long mainNs = 0, frameNs = 0, loginNs = 0, checkedNs = 0, shownNs = 0, afterMs = 0;
    long frameKiB = 0, idleKiB = 0;
    char idleWord[8] = {};
    const bool frame = expected == Report::UserWindow
        ? std::sscanf(text.c_str(), "main %lld frame %lld login %lld checked %lld shown %lld", &mainNs, &frameNs,
                      &loginNs, &checkedNs, &shownNs) == 5
        : std::sscanf(text.c_str(), "main %lld frame %lld rss %ld", &mainNs, &frameNs, &frameKiB) == 3;
    const std::size_t second = text.find('\n');
    const bool idle = expected == Report::IdleMemory && second != std::string::npos
        && std::sscanf(text.c_str() + second + 1, "%7s %lld rss %ld", idleWord, &afterMs, &idleKiB) == 3;
    const char* what = expected == Report::UserWindow ? "the user main window's first frame"
        : expected == Report::IdleMemory             ? "its memory once idle"
                                                     : "its first frame";
    if (!frame || (expected == Report::IdleMemory && !idle)) {
        const std::string said = text.empty() ? std::string() : ", saying \"" + text.substr(0, text.find('\n')) + "\"";
        const std::string words = lastWords(errorFile);
        // The tool ends so, silently, when its launch guard refuses a start
        // made within 1.5 s of the last one that used the same data folder.
        const bool tool = QFileInfo(QString::fromStdString(program)).fileName() == QStringLiteral("startup_login");
        const bool refused = tool && !silent && text.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.failure = (silent ? std::string("said nothing for 30 s and was ended") : endOf(status)) + " before "
            + what + said + (words.empty() ? std::string(", its error output empty") : "; its last words: " + words)
            + (refused ? " (as the tool's launch guard does when it refuses a start)" : "");
        return run;
    }
    if (expected == Report::IdleMemory && std::strcmp(idleWord, "idle") != 0) {
        run.failure = "was still busy " + std::to_string(afterMs) + " ms after its first frame";
        return run;
    }
    if (expected == Report::UserWindow && (checkedNs < loginNs || shownNs < checkedNs)) {
        run.failure = "reported its login out of order (login, check's end, window shown)";
        return run;
    }
    run.toMainMs = double(mainNs - spawned) / 1e6;
    run.toFrameMs = double(frameNs - spawned) / 1e6;
    run.toMapMs = mapped > 0 ? double(mapped - spawned) / 1e6 : 0.0;
    run.frameMiB = double(frameKiB) / 1024.0;
    run.idleMiB = double(idleKiB) / 1024.0;
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    run.loginToCheckedMs = double(checkedNs - loginNs) / 1e6;
    run.checkedToShownMs = double(shownNs - checkedNs) / 1e6;
    return run;
}

template <typename F>
std::vector<double> field(const std::vector<Run>& runs, F f)
{
    std::vector<double> out;
    for (const Run& r : runs)
        out.push_back(f(r));
    return out;
}

// The runs of one part of the benchmark that gave no figures, and why.
struct Failures {
    struct Failure {
        std::string run;
        std::string why;
    };
    std::vector<Failure> list;
    int runs = 0;
    // Keeps `run` when it ran, notes why when not; true when it ran.
    bool take(const std::string& name, const Run& run)
    {
        ++runs;
        if (!run.ok())
            list.push_back({name, run.failure});
        return run.ok();
    }
    bool none() const { return list.empty(); }
    // What a goal of this part says in place of its verdict.
    std::string noVerdict() const
    {
        return "no verdict: " + std::to_string(list.size()) + " of " + std::to_string(runs)
            + " runs failed, see below";
    }
    // One line per failed run, counted in the summary of `make bench`.
    void print(const char* part) const
    {
        for (const Failure& f : list)
            std::printf("    %s, %s: %s (goal: every run gives its figures: NOT met)\n", part, f.run.c_str(),
                        f.why.c_str());
    }
};

std::string roundName(int round, const char* program)
{
    return "round " + std::to_string(round + 1) + ", " + program;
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
    const int rounds = kbbench::countFromEnvironment("KB_STARTUP_RUNS", 15, 1);
    const int memoryPairs = kbbench::countFromEnvironment("KB_STARTUP_MEMORY_PAIRS", 7, 5);

    // A user-role account for the runs to the user window, made as accounts
    // are made (the iteration count they get), written into each run's own
    // data folder.
    using corvane::hmi::AccountTable;
    AccountTable accounts;
    accounts.addEntry(AccountTable::makeEntry(QStringLiteral("bench"), QStringLiteral("bench"),
                                              corvane::hmi::LoginTarget::UserWindow));
    const int iterations = accounts.entries().constFirst().iterations;

    // Folders of the run's own for everything a program reads or writes of
    // its account: a fresh data folder has no launch stamp, a fresh runtime
    // folder no lock of another run.
    const auto ownFolders = [](const QTemporaryDir& home) {
        const std::string h = home.path().toStdString();
        QDir().mkpath(home.path() + QStringLiteral("/runtime"));
        QFile::setPermissions(home.path() + QStringLiteral("/runtime"), QFileDevice::ReadOwner
                                  | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return std::vector<std::string> {"HOME=" + h, "XDG_DATA_HOME=" + h + "/data", "XDG_CONFIG_HOME=" + h + "/config",
                                         "XDG_CACHE_HOME=" + h + "/cache", "XDG_STATE_HOME=" + h + "/state",
                                         "XDG_RUNTIME_DIR=" + h + "/runtime", "KALDOR_LOG_DIR=" + h + "/logs"};
    };
    Display display;
    const auto loginRun = [&](Report report, int loginAfterMs = 0) {
        QTemporaryDir home;
        if (report == Report::UserWindow) {
            const QString data = home.path() + QStringLiteral("/data/CORVANE/Kaldor-Bench");
            QDir().mkpath(data);
            accounts.save(data + QStringLiteral("/accounts.json"));
        }
        std::vector<std::string> env = ownFolders(home);
        env.insert(env.end(), {"KB_STARTUP_ACCOUNT=bench", "KB_STARTUP_PASSWORD=bench",
                               "KB_STARTUP_LOGIN_AFTER_MS=" + std::to_string(loginAfterMs)});
        if (report == Report::IdleMemory)
            env.push_back("KB_STARTUP_IDLE_MS=" + std::to_string(kIdleLeastMs));
        return runOnce(display, login, env, home.filePath(QStringLiteral("stderr")), report,
                       report == Report::UserWindow ? "--to-user-window" : nullptr);
    };
    // The references on the scene graph the tool's start-up keeps on every
    // machine, Qt Quick's default.
    const auto bareRun = [&](const char* argument, Report report = Report::FirstFrame) {
        QTemporaryDir home;
        std::vector<std::string> env = ownFolders(home);
        if (report == Report::IdleMemory)
            env.push_back("KB_STARTUP_IDLE_MS=" + std::to_string(kIdleLeastMs));
        return runOnce(display, bare, env, home.filePath(QStringLiteral("stderr")), report, argument);
    };

    // ---- to the first frame --------------------------------------------------
    const struct Program {
        const char* name;
        std::function<Run()> run;
    } programs[] = {{"the tool's login window", [&] { return loginRun(Report::FirstFrame); }},
                    {"the stock window", [&] { return bareRun("stock"); }},
                    {"the login page in a bare program", [&] { return bareRun(nullptr); }},
                    {"the empty window", [&] { return bareRun("empty"); }}};
    for (const Program& p : programs)
        p.run();
    std::vector<Run> ours, stock, page, empty;
    std::vector<double> pairRatios, pairPageRatios;
    Failures startFailures;
    const bool mapped = display.connection != nullptr;
    for (int i = 0; i < rounds; ++i) {
        Run round[4];
        for (int k = 0; k < 4; ++k) {
            const int p = (i + k) % 4;
            round[p] = programs[p].run();
        }
        bool ran = true;
        for (int p = 0; p < 4; ++p)
            ran = startFailures.take(roundName(i, programs[p].name), round[p]) && ran;
        if (!ran)
            continue;
        ours.push_back(round[0]);
        stock.push_back(round[1]);
        page.push_back(round[2]);
        empty.push_back(round[3]);
        pairRatios.push_back(mapped ? round[0].toMapMs / round[1].toMapMs : round[0].toFrameMs / round[1].toFrameMs);
        pairPageRatios.push_back(mapped ? round[0].toMapMs / round[2].toMapMs : round[0].toFrameMs / round[2].toFrameMs);
    }

    // ---- memory once idle --------------------------------------------------------
    std::vector<Run> oursIdle, stockIdle;
    Failures memoryFailures;
    kbbench::takeTurns(
        memoryPairs,
        [&](int pair) {
            const Run r = loginRun(Report::IdleMemory);
            if (memoryFailures.take(roundName(pair, "the tool's login window"), r))
                oursIdle.push_back(r);
            return true;
        },
        [&](int pair) {
            const Run r = bareRun("stock", Report::IdleMemory);
            if (memoryFailures.take(roundName(pair, "the stock window"), r))
                stockIdle.push_back(r);
            return true;
        });

    // ---- login to the user main window ---------------------------------------------
    // The typed login judged, the login at once beside it, taking turns.
    std::vector<Run> typed, atOnce;
    Failures loginFailures;
    const int windowRounds = std::max(5, rounds / 2);
    loginRun(Report::UserWindow);
    kbbench::takeTurns(
        windowRounds,
        [&](int round) {
            const Run r = loginRun(Report::UserWindow, kTypedLoginAfterMs);
            if (loginFailures.take(roundName(round, "the login after typing"), r))
                typed.push_back(r);
            return true;
        },
        [&](int round) {
            const Run r = loginRun(Report::UserWindow, 0);
            if (loginFailures.take(roundName(round, "the login at once"), r))
                atOnce.push_back(r);
            return true;
        });

    // ---- the report ----------------------------------------------------------------
    int status = 0;
    const auto frame = [](const Run& r) { return r.toFrameMs; };
    const auto map = [](const Run& r) { return r.toMapMs; };
    const auto toMain = [](const Run& r) { return r.toMainMs; };
    std::printf("start-up of the tool's login window, %d rounds, platform %s, the references on the default scene "
                "graph, load average %.2f:\n",
                rounds, mapped ? "xcb (display)" : "offscreen (no display: no mapping to watch)",
                kbbench::loadAverage());
    const auto line = [&](const char* what, const std::vector<Run>& reference, auto f, const std::vector<double>* pairs,
                          bool goal) {
        if (ours.empty()) {
            std::printf("    %-22s no round ran%s\n", what,
                        goal ? " (goal: every run gives its figures: NOT met)" : "");
            return;
        }
        const double a = median(field(ours, f));
        const double b = median(field(reference, f));
        std::printf("    %-22s %7.1f ms (min %.1f) vs %7.1f ms (min %.1f), ratio of medians %.2f", what, a,
                    minimum(field(ours, f)), b, minimum(field(reference, f)), a / b);
        if (pairs)
            std::printf(", median of pair ratios %.2f", median(*pairs));
        if (goal)
            std::printf(" (goal <= %.2f: %s)", kTimeGoal,
                        startFailures.none() ? kbbench::verdictOnEveryPath(median(*pairs) <= kTimeGoal).c_str()
                                             : startFailures.noVerdict().c_str());
        else
            std::printf(" (no goal: the diagnosis)");
        std::printf("\n");
    };
    const auto firstFrameMemory = [&](const std::vector<Run>& reference) {
        if (ours.empty())
            return;
        const double a = median(field(ours, [](const Run& r) { return r.frameMiB; }));
        const double b = median(field(reference, [](const Run& r) { return r.frameMiB; }));
        std::printf("    %-22s %7.1f MiB vs %7.1f MiB resident, ratio of medians %.2f (no goal: the diagnosis; "
                    "memory is judged once the window is idle)\n",
                    "at the first frame:", a, b, a / b);
    };
    std::printf("  against a login window of stock controls in a bare Qt Quick program (the goal's reference):\n");
    line("to main():", stock, toMain, nullptr, false);
    if (mapped)
        line("to the mapped window:", stock, map, &pairRatios, true);
    line("to the first frame:", stock, frame, mapped ? nullptr : &pairRatios, !mapped);
    firstFrameMemory(stock);
    std::printf("  against the tool's own login page in a bare Qt Quick program (what the start-up adds to its page):\n");
    if (mapped)
        line("to the mapped window:", page, map, &pairPageRatios, false);
    line("to the first frame:", page, frame, mapped ? nullptr : &pairPageRatios, false);
    firstFrameMemory(page);
    std::printf("  against an empty Qt Quick window (for scale):\n");
    line("to main():", empty, toMain, nullptr, false);
    line("to the first frame:", empty, frame, nullptr, false);
    firstFrameMemory(empty);
    startFailures.print("start-up");
    if (!startFailures.none())
        status = 1;

    // Pairs of which both runs ran, in the order they ran.
    std::vector<double> idleRatios, frameRatios;
    for (std::size_t i = 0; i < oursIdle.size() && i < stockIdle.size(); ++i) {
        idleRatios.push_back(oursIdle[i].idleMiB / stockIdle[i].idleMiB);
        frameRatios.push_back(oursIdle[i].frameMiB / stockIdle[i].frameMiB);
    }
    if (idleRatios.empty()) {
        std::printf("  memory once the login window is idle: no pair ran (goal: every run gives its figures: NOT met)\n");
    } else {
        const kbbench::Spread idle = kbbench::spreadOf(idleRatios);
        const auto mib = [](const std::vector<Run>& runs, double Run::*figure) {
            return median(field(runs, [figure](const Run& r) { return r.*figure; }));
        };
        std::printf("  memory once the login window is idle (%d s after its first frame and then half a second "
                    "without work), %zu pairs in turns: %.1f MiB vs %.1f MiB for the stock window, median of the "
                    "pairs' ratios %.2f (%.2f to %.2f) (goal <= %.1f: %s)\n",
                    kIdleLeastMs / 1000, idleRatios.size(), mib(oursIdle, &Run::idleMiB), mib(stockIdle, &Run::idleMiB),
                    idle.median, idle.low, idle.high, kMemoryGoal,
                    memoryFailures.none() ? kbbench::verdictOnEveryPath(idle.median <= kMemoryGoal).c_str()
                                          : memoryFailures.noVerdict().c_str());
        std::printf("    the same runs at their first frame: %.1f MiB vs %.1f MiB, median of the pairs' ratios %.2f; "
                    "largest resident set of the run %.1f MiB vs %.1f MiB (no goal: the diagnosis)\n",
                    mib(oursIdle, &Run::frameMiB), mib(stockIdle, &Run::frameMiB), median(frameRatios),
                    mib(oursIdle, &Run::peakMiB), mib(stockIdle, &Run::peakMiB));
    }
    memoryFailures.print("idle memory");
    if (!memoryFailures.none())
        status = 1;

    const auto part = [](const std::vector<Run>& runs) {
        return field(runs, [](const Run& r) { return r.checkedToShownMs; });
    };
    const auto partRatios = [](const std::vector<Run>& runs) {
        return field(runs, [](const Run& r) { return r.checkedToShownMs / r.toFrameMs; });
    };
    std::vector<Run> both = typed;
    both.insert(both.end(), atOnce.begin(), atOnce.end());
    if (!both.empty()) {
        const std::vector<double> check = field(both, [](const Run& r) { return r.loginToCheckedMs; });
        std::printf("  the login's password check (PBKDF2-HMAC-SHA256, %d iterations, as accounts are made), %zu "
                    "runs: %.1f ms (min %.1f) (no goal: slow by design, not the window's time)\n",
                    iterations, check.size(), median(check), minimum(check));
    }
    if (typed.empty()) {
        std::printf("  the user main window after the password check: no run showed the window (goal <= %.1f x the "
                    "login window's start-up: NOT met)\n",
                    kUserWindowGoal);
    } else {
        const kbbench::Spread ratio = kbbench::spreadOf(partRatios(typed));
        const std::vector<double> whole = field(typed, [](const Run& r) { return r.loginToCheckedMs + r.checkedToShownMs; });
        std::printf("  the user main window after the password check, the login %.0f s after the login window's first "
                    "frame (as after typing the account and password), %zu runs: from the check's end to the window "
                    "shown %.1f ms (min %.1f) against the login window's own start-up %.1f ms, median of the runs' "
                    "ratios %.2f (%.2f to %.2f) (goal <= %.1f: %s)\n",
                    kTypedLoginAfterMs / 1000.0, typed.size(), median(part(typed)), minimum(part(typed)),
                    median(field(typed, frame)), ratio.median, ratio.low, ratio.high, kUserWindowGoal,
                    loginFailures.none() ? kbbench::verdictOnEveryPath(ratio.median <= kUserWindowGoal).c_str()
                                         : loginFailures.noVerdict().c_str());
        std::printf("    the whole wait from the login to the window shown: %.1f ms (min %.1f) (no goal: the check "
                    "is slow by design)\n",
                    median(whole), minimum(whole));
    }
    if (!atOnce.empty())
        std::printf("    the same with the login as soon as the login window is up, while what the login window "
                    "prepares still runs, %zu runs: %.1f ms (min %.1f), median of the runs' ratios %.2f (no goal: "
                    "no one logs in before having typed)\n",
                    atOnce.size(), median(part(atOnce)), minimum(part(atOnce)), median(partRatios(atOnce)));
    loginFailures.print("login");
    if (!loginFailures.none() || typed.empty())
        status = 1;
    std::printf("  load average %.2f at the end\n", kbbench::loadAverage());
    return status;
}
