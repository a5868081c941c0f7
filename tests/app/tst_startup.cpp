// Start-up through real processes: the launch guard with its stamp, the exit
// codes, the quit watchdog, the log lines of a start and the windows a login
// opens from the windows library, which the start does not load.
#include "ToolLibraries.h"

#include "app/AccountTable.h"
#include "app/AppPaths.h"
#include "platform/os/ProcessServices.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

struct Run {
    int exitCode = -100;
    QProcess::ExitStatus status = QProcess::NormalExit;
    qint64 elapsedMs = 0;
    QByteArray output;
};

// A private HOME per run, so the stamp and the logs are ours alone.
class Sandbox {
public:
    Sandbox()
    {
        dataDir_ = home_.path() + QStringLiteral("/data/CORVANE/Kaldor-Bench");
        QDir().mkpath(dataDir_);
    }
    QString stampPath() const { return dataDir_ + QStringLiteral("/.launch_guard"); }
    QString accountTablePath() const { return dataDir_ + QStringLiteral("/accounts.json"); }
    QString logPath() const { return dataDir_ + QStringLiteral("/logs/app.log"); }
    QString systemLogDir() const { return home_.path() + QStringLiteral("/Documents/Kaldor-Bench/system_logs"); }
    QStringList systemLogFiles() const
    {
        return QDir(systemLogDir()).entryList({QStringLiteral("*.txt")}, QDir::Files);
    }
    QString systemLogText(const QString& name) const
    {
        QFile file(QDir(systemLogDir()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QByteArray log() const
    {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void writeStamp(const QByteArray& content) const
    {
        QFile f(stampPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QByteArray stamp() const
    {
        QFile f(stampPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Sets the process up to run in this sandbox. The quit signals start at
    // their default action, as in a terminal, whatever this test inherited;
    // `ignoreHangUp` starts it as nohup does.
    void prepare(QProcess& p, bool ignoreHangUp = false) const
    {
        p.setChildProcessModifier([ignoreHangUp] {
            for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
                ::signal(signalNumber, SIG_DFL);
            if (ignoreHangUp)
                ::signal(SIGHUP, SIG_IGN);
        });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
        env.remove(QStringLiteral("KALDOR_LOG_DIR"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    Run run(const QString& program, const QStringList& args, int timeoutMs = 30000) const
    {
        QProcess p;
        prepare(p);
        QElapsedTimer t;
        t.start();
        p.start(program, args);
        Run r;
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.elapsedMs = t.elapsed();
        r.output = p.readAllStandardOutput();
        r.exitCode = p.exitCode();
        r.status = p.exitStatus();
        return r;
    }

    // Starts `program` in `p` and waits until its output holds `mark`; false,
    // with the process killed, when it does not come. The output so far goes
    // to `output`.
    bool startUntil(QProcess& p, const QString& program, const QStringList& args, const QByteArray& mark,
                    const QDeadlineTimer& deadline, QByteArray* output) const
    {
        p.start(program, args);
        if (!p.waitForStarted())
            return false;
        while (!output->contains(mark) && p.state() == QProcess::Running && !deadline.hasExpired()) {
            p.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            *output += p.readAllStandardOutput();
        }
        if (output->contains(mark))
            return true;
        p.kill();
        p.waitForFinished();
        return false;
    }

    // Starts `program`, waits until its output holds `mark`, sends it
    // `signalNumber` and waits for its end.
    Run runUntil(const QString& program, const QStringList& args, const QByteArray& mark, int signalNumber,
                 int timeoutMs = 30000) const
    {
        QProcess p;
        prepare(p);
        Run r;
        QByteArray output;
        QDeadlineTimer deadline(timeoutMs);
        if (!startUntil(p, program, args, mark, deadline, &output)) {
            r.output = output;
            return r;
        }
        QElapsedTimer t;
        t.start();
        ::kill(pid_t(p.processId()), signalNumber);
        if (!p.waitForFinished(int(std::max<qint64>(1, deadline.remainingTime())))) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.elapsedMs = t.elapsed();
        r.output = output + p.readAllStandardOutput();
        r.exitCode = p.exitCode();
        r.status = p.exitStatus();
        return r;
    }

private:
    QTemporaryDir home_;
    QString dataDir_;
};

// Whether `signalNumber` is in the mask `field` ("SigIgn", "SigCgt",
// "ShdPnd" ...) of process `pid`'s status.
bool inSignalMask(qint64 pid, const QByteArray& field, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return (line.mid(field.size() + 1).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    }
    return false;
}

const QString kTool = QStringLiteral(KB_TOOL_EXECUTABLE);
const QString kProbe = QStringLiteral(KB_PROBE_EXECUTABLE);

// `from` at `to`: a hard link where the file system allows one (the copies
// of the libraries are large), else a copy.
bool placeFile(const QString& from, const QString& to)
{
#ifdef Q_OS_UNIX
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
#endif
    return QFile::copy(from, to);
}

// A copy of the build folder's parts the probe runs on, at the same places
// below `root`: the probe in tests/bin/, the tool's libraries but `left out`
// in bin/. Empty on failure, else the probe's path.
QString copyProbe(const QString& root, const QStringList& leftOut)
{
    const QString bin = QFileInfo(kTool).absolutePath();
    const QString probeFolder = QFileInfo(kProbe).absolutePath();
    const QString relative = QDir(QFileInfo(bin).absolutePath()).relativeFilePath(probeFolder);
    if (!QDir().mkpath(root + QStringLiteral("/bin")) || !QDir().mkpath(root + QLatin1Char('/') + relative))
        return QString();
    for (const QString& library : toolLibraryNames()) {
        if (!leftOut.contains(library) && !placeFile(bin + QLatin1Char('/') + library, root + QStringLiteral("/bin/") + library))
            return QString();
    }
    const QString probe = root + QLatin1Char('/') + relative + QLatin1Char('/') + QFileInfo(kProbe).fileName();
    return placeFile(kProbe, probe) ? probe : QString();
}
const QStringList kBrokenPage = {QStringLiteral("--login-page"), QStringLiteral("qrc:/KaldorBench/login/NoSuchPage.qml")};

// An admitted start of the probe ends with -1 (no login page), a refused one with 0.
constexpr int kAdmitted = 255;

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

} // namespace

class tst_Startup : public QObject {
    Q_OBJECT

private slots:
    void refusedWithin1500ms();
    void admittedAt1500ms();
    void oddStampsAreAdmitted_data();
    void oddStampsAreAdmitted();
    void refusedStartsDoNotMoveTheStamp();
    void runningMarkerRefusesNothing();
    void normalStartAndQuit();
    void logLinesWaitForASlowDisk();
    void quitWatchdogEndsHungShutdown_data();
    void quitWatchdogEndsHungShutdown();
    void signalsQuitTheNormalWay_data();
    void signalsQuitTheNormalWay();
    void anIgnoredHangUpStaysIgnored();
    void aSecondSignalEndsABusyProcess();
    void signalOnTheUserWindowKeepsItsSystemLog();
    void losingTheDisplayKeepsTheSystemLog();
    void loginLoadsTheWindowsLibraryAndOpensItsWindow_data();
    void loginLoadsTheWindowsLibraryAndOpensItsWindow();
    void aCopiedToolRunsOnItsOwnLibraries();
    void aMissingWindowsLibraryIsToldOnTheLoginPage();
    void aMissingApplicationLibraryIsToldInTheLog();

private:
    // Accounts of a user-role window, "someone" / "secret", in `box`.
    static bool addUserAccount(const Sandbox& box);
};

bool tst_Startup::addUserAccount(const Sandbox& box)
{
    using corvane::hmi::AccountTable;
    AccountTable table;
    table.addEntry(AccountTable::makeEntry(QStringLiteral("someone"), QStringLiteral("secret"),
                                           corvane::hmi::LoginTarget::UserWindow, AccountTable::kMinIterations));
    return table.save(box.accountTablePath());
}

void tst_Startup::refusedWithin1500ms()
{
    // The real tool: refused before it shows anything, stamp untouched. A slow
    // start (sanitizer builds, a loaded machine) can pass the window; the stamp
    // it wrote tells, and the next attempt leaves it more time.
    for (const qint64 age : {1000, 400, 0}) {
        Sandbox box;
        const QByteArray stamp = QByteArray::number(nowMs() - age);
        box.writeStamp(stamp);
        const Run r = box.run(kTool, {}, 10000);
        if (r.exitCode == 0 && box.stamp() == stamp) {
            QVERIFY(!QFile::exists(box.logPath()));
            return;
        }
        const qint64 rewritten = box.stamp().toLongLong();
        QVERIFY2(rewritten - stamp.toLongLong() >= 1500,
                 qPrintable(QStringLiteral("admitted %1 ms after the stamp").arg(rewritten - stamp.toLongLong())));
    }
    QFAIL("the tool never got to its guard within 1500 ms");
}

void tst_Startup::admittedAt1500ms()
{
    Sandbox box;
    const qint64 before = nowMs();
    box.writeStamp(QByteArray::number(before - 1500));
    const Run r = box.run(kProbe, kBrokenPage);
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, kAdmitted);
    const qint64 stamp = box.stamp().toLongLong();
    QVERIFY(stamp >= before && stamp <= nowMs());
    QVERIFY(!box.stamp().endsWith('\n'));
    QFile log(box.logPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("] [DEBUG] [main] LoginPage.qml loaded, rootObjects count= 0\n"));
}

void tst_Startup::oddStampsAreAdmitted_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("future") << QByteArray::number(nowMs() + 60000);
    QTest::newRow("zero") << QByteArray("0");
    QTest::newRow("negative") << QByteArray("-5");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a number") << QByteArray("soon");
    QTest::newRow("number with text") << QByteArray("12ab");
    QTest::newRow("missing file") << QByteArray("<none>");
}

void tst_Startup::oddStampsAreAdmitted()
{
    QFETCH(QByteArray, content);
    Sandbox box;
    if (content != "<none>")
        box.writeStamp(content);
    const qint64 before = nowMs();
    const Run r = box.run(kProbe, kBrokenPage);
    QCOMPARE(r.exitCode, kAdmitted);
    const qint64 stamp = box.stamp().toLongLong();
    QVERIFY(stamp >= before && stamp <= nowMs());
}

void tst_Startup::refusedStartsDoNotMoveTheStamp()
{
    // Two starts right after a stamp are both refused and leave it as it was.
    // A start slow enough to pass the guard window (sanitizer builds, a loaded
    // machine) is admitted, as it should be; the pair is then tried again
    // with a fresh stamp.
    for (int attempt = 0; attempt < 5; ++attempt) {
        Sandbox box;
        // Surrounding white space is ignored when reading.
        const QByteArray stamp = " " + QByteArray::number(nowMs()) + "\n";
        box.writeStamp(stamp);
        bool bothRefused = true;
        for (int i = 0; i < 2 && bothRefused; ++i) {
            const Run r = box.run(kProbe, kBrokenPage);
            if (r.exitCode == 0) {
                QCOMPARE(box.stamp(), stamp);
                continue;
            }
            QCOMPARE(r.exitCode, kAdmitted);
            const qint64 admittedAfter = box.stamp().toLongLong() - stamp.trimmed().toLongLong();
            QVERIFY2(admittedAfter >= 1500, qPrintable(QStringLiteral("admitted %1 ms after the stamp").arg(admittedAfter)));
            bothRefused = false;
        }
        if (bothRefused)
            return;
    }
    QFAIL("no two starts got to their guard within 1500 ms of the stamp");
}

void tst_Startup::runningMarkerRefusesNothing()
{
    // This process holds the running marker the whole time.
    QVERIFY(corvane::os::createRunningMarker(QStringLiteral("KaldorBenchRunningMutex")));
    Sandbox box;
    const Run r = box.run(kProbe, kBrokenPage);
    QCOMPARE(r.exitCode, kAdmitted);
}

void tst_Startup::normalStartAndQuit()
{
    Sandbox box;
    const Run r = box.run(kProbe, {QStringLiteral("--quit-after-start")});
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 0);
    QVERIFY(box.stamp().toLongLong() > 0);
    QFile log(box.logPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(text.contains("] [DEBUG] [main] loading LoginPage.qml, engine="));
    QVERIFY(text.contains("] [DEBUG] [main] LoginPage.qml loaded, rootObjects count= 1\n"));
    QVERIFY(text.contains("[LoginBackend] ctor this="));
}

void tst_Startup::logLinesWaitForASlowDisk()
{
#ifdef Q_OS_UNIX
    // A named pipe in place of app.log: the writer's opening of the file
    // blocks until this test opens the other end, as a loaded disk can hold
    // it up. The process must still write its lines before it ends.
    Sandbox box;
    const QString logs = QFileInfo(box.logPath()).absolutePath();
    QVERIFY(QDir().mkpath(logs));
    QCOMPARE(::mkfifo(QFile::encodeName(box.logPath()).constData(), 0600), 0);

    QProcess p;
    box.prepare(p);
    p.start(kProbe, kBrokenPage);
    QVERIFY(p.waitForStarted());
    // Longer than the bounded flush at quit: only a wait for the writer
    // itself gets the lines out.
    QTest::qWait(2500);
    const int fd = ::open(QFile::encodeName(box.logPath()).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    QVERIFY(p.state() == QProcess::NotRunning || p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), kAdmitted);

    QByteArray text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fd);
    QVERIFY2(text.contains("] [DEBUG] [main] LoginPage.qml loaded, rootObjects count= 0\n"), text.constData());
#else
    QSKIP("needs a named pipe");
#endif
}

void tst_Startup::quitWatchdogEndsHungShutdown_data()
{
    QTest::addColumn<int>("signalNumber"); // 0: the application quits by itself
    QTest::newRow("quit") << 0;
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void tst_Startup::quitWatchdogEndsHungShutdown()
{
    QFETCH(int, signalNumber);
    Sandbox box;
    Run r;
    if (signalNumber == 0)
        r = box.run(kProbe, {QStringLiteral("--quit-after-start"), QStringLiteral("--hang-on-quit")}, 40000);
    else
        r = box.runUntil(kProbe, {QStringLiteral("--say-running"), QStringLiteral("--hang-on-quit")}, "running\n",
                         signalNumber, 40000);
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.elapsedMs >= 7900, qPrintable(QString::number(r.elapsedMs)));
    QVERIFY2(r.elapsedMs < 30000, qPrintable(QString::number(r.elapsedMs)));
    // The log's last line says why the process ended there.
    const QList<QByteArray> lines = box.log().trimmed().split('\n');
    QVERIFY2(lines.last().contains("] [ERROR] [QuitWatchdog] the quit did not end within 8 s: ending the process"),
             lines.last().constData());
}

void tst_Startup::signalsQuitTheNormalWay_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("SIGTERM") << int(SIGTERM) << QByteArray("SIGTERM");
    QTest::newRow("SIGINT") << int(SIGINT) << QByteArray("SIGINT");
    QTest::newRow("SIGHUP") << int(SIGHUP) << QByteArray("SIGHUP");
}

void tst_Startup::signalsQuitTheNormalWay()
{
    // A kill, Ctrl+C or the end of the session: the event loop ends, the
    // quit's flush runs, and the process ends as after any quit.
    QFETCH(int, signalNumber);
    QFETCH(QByteArray, name);
    Sandbox box;
    const Run r = box.runUntil(kProbe, {QStringLiteral("--say-running")}, "running\n", signalNumber);
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.elapsedMs < 7900, qPrintable(QString::number(r.elapsedMs)));
    const QByteArray text = box.log();
    QVERIFY2(text.contains("] [DEBUG] [QuitSignals] " + name + " received: quitting\n"), text.right(500).constData());
    QVERIFY(!text.contains("[QuitWatchdog]"));
}

void tst_Startup::anIgnoredHangUpStaysIgnored()
{
    // Started under nohup: the end of the session does not end a long run.
    // The hang-up goes before the kill, and only the kill quits.
    Sandbox box;
    QProcess p;
    box.prepare(p, true);
    QByteArray output;
    QVERIFY(box.startUntil(p, kProbe, {QStringLiteral("--say-running")}, "running\n", QDeadlineTimer(30000), &output));
    ::kill(pid_t(p.processId()), SIGHUP);
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QByteArray text = box.log();
    QVERIFY2(!text.contains("SIGHUP received"), text.right(500).constData());
    QVERIFY2(text.contains("] [DEBUG] [QuitSignals] SIGTERM received: quitting\n"), text.right(500).constData());
}

void tst_Startup::aSecondSignalEndsABusyProcess()
{
    // The UI thread is busy and never reads the first kill: a second one
    // ends the process at once.
    Sandbox box;
    QProcess p;
    box.prepare(p);
    QByteArray output;
    QVERIFY(box.startUntil(p, kProbe, {QStringLiteral("--say-running"), QStringLiteral("--busy")}, "running\n",
                           QDeadlineTimer(30000), &output));
    const qint64 pid = p.processId();
    ::kill(pid_t(pid), SIGTERM);
    // Delivered, not merged with the second one while still pending.
    QTRY_VERIFY_WITH_TIMEOUT(!inSignalMask(pid, "ShdPnd", SIGTERM) && !inSignalMask(pid, "SigPnd", SIGTERM), 10000);
    ::kill(pid_t(pid), SIGTERM);
    const bool ended = p.waitForFinished(20000);
    if (!ended) {
        p.kill();
        p.waitForFinished();
    }
    QVERIFY2(ended, "a second SIGTERM left the busy process running");
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    QCOMPARE(p.exitCode(), int(SIGTERM));
}

void tst_Startup::signalOnTheUserWindowKeepsItsSystemLog()
{
    // SIGTERM on the open user window: its shutdown runs, and the system log
    // lines it holds reach their file.
    using corvane::hmi::AccountTable;
    Sandbox box;
    AccountTable table;
    table.addEntry(AccountTable::makeEntry(QStringLiteral("someone"), QStringLiteral("secret"),
                                           corvane::hmi::LoginTarget::UserWindow, AccountTable::kMinIterations));
    QVERIFY(table.save(box.accountTablePath()));
    const Run r = box.runUntil(kProbe,
                               {QStringLiteral("--login"), QStringLiteral("someone"), QStringLiteral("secret"),
                                QStringLiteral("--stay")},
                               "opened: UserMainPage\n", SIGTERM, 60000);
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 0);
    const QStringList files = box.systemLogFiles();
    QCOMPARE(files.size(), 1);
    const QString text = box.systemLogText(files.first());
    QVERIFY2(text.contains(QStringLiteral("系统启动完成")), qPrintable(text));
}

void tst_Startup::losingTheDisplayKeepsTheSystemLog()
{
    // A logout under the connected user window with "Com" on: the X server
    // goes, and Qt's X11 plugin ends the process from the event loop or the
    // render thread, past the window's shutdown. The system log's waiting
    // lines still reach their file; the link is let go, or, where the UI
    // thread waits for the render thread that ended the process, named in the
    // log as left; all well within the quit watchdog.
    QProcess server;
    server.setProgram(QStringLiteral(KB_XVFB_EXECUTABLE));
    // The server picks a free display itself and names it once it is ready.
    server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start();
    QVERIFY(server.waitForStarted());
    QByteArray display;
    QDeadlineTimer ready(30000);
    while (!display.contains('\n') && server.state() == QProcess::Running && !ready.hasExpired()) {
        server.waitForReadyRead(int(std::max<qint64>(1, ready.remainingTime())));
        display += server.readAllStandardOutput();
    }
    QVERIFY2(display.contains('\n'), "Xvfb named no display");

    Sandbox box;
    QVERIFY(addUserAccount(box));
    QProcess tool;
    box.prepare(tool);
    QProcessEnvironment env = tool.processEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(display.trimmed()));
    tool.setProcessEnvironment(env);
    QByteArray output;
    const bool marked = box.startUntil(tool, kProbe,
                                       {QStringLiteral("--login"), QStringLiteral("someone"), QStringLiteral("secret"),
                                        QStringLiteral("--stay"), QStringLiteral("--connect-com-log")},
                                       "marked\n", QDeadlineTimer(90000), &output);
    server.terminate();
    QVERIFY(server.waitForFinished(30000));
    QVERIFY2(marked, output.constData());
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 1);

    const QByteArray log = box.log();
    QVERIFY2(log.contains("The X11 connection broke"), log.right(2000).constData());
    const QStringList files = box.systemLogFiles();
    QCOMPARE(files.size(), 1);
    const QString text = box.systemLogText(files.first());
    QVERIFY2(text.contains(QStringLiteral("系统启动完成")), qPrintable(text));
    QVERIFY2(text.count(QStringLiteral("[kaldor] ")) >= 20, qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\n[probe] mark\n")), qPrintable(text.right(2000)));
    QVERIFY2(log.contains("] [DEBUG] [UserMainWindow] no link stays open at the end of the process\n")
                 || log.contains("; not done: the user window's link\n"),
             log.right(2000).constData());
    QVERIFY2(!log.contains("[QuitWatchdog]"), log.right(2000).constData());
}

Q_DECLARE_METATYPE(corvane::hmi::LoginTarget)

void tst_Startup::loginLoadsTheWindowsLibraryAndOpensItsWindow_data()
{
    QTest::addColumn<corvane::hmi::LoginTarget>("target");
    QTest::addColumn<QByteArray>("windowClass");
    using corvane::hmi::LoginTarget;
    QTest::newRow("user") << LoginTarget::UserWindow << QByteArray("UserMainPage");
    QTest::newRow("engineering") << LoginTarget::EngineeringWindow << QByteArray("CorvMainPage");
    QTest::newRow("serial 10") << LoginTarget::Serial10 << QByteArray("InterfanceNewWidge");
    QTest::newRow("can-fd 2") << LoginTarget::CanFd2 << QByteArray("CanFdInterfaceWidget");
    QTest::newRow("keystone") << LoginTarget::Keystone << QByteArray("KeystoneInterfanceWidget");
}

void tst_Startup::loginLoadsTheWindowsLibraryAndOpensItsWindow()
{
    // The probe starts as the tool does, with the start-up library alone, and
    // logs in: the window, its pages, their types and pictures all come from
    // the windows library, loaded by the login.
    QFETCH(corvane::hmi::LoginTarget, target);
    QFETCH(QByteArray, windowClass);
    using corvane::hmi::AccountTable;
    Sandbox box;
    AccountTable table;
    table.addEntry(AccountTable::makeEntry(QStringLiteral("someone"), QStringLiteral("secret"), target,
                                           AccountTable::kMinIterations));
    QVERIFY(table.save(box.accountTablePath()));

    const Run r = box.run(kProbe, {QStringLiteral("--login"), QStringLiteral("someone"), QStringLiteral("secret")}, 60000);
    QCOMPARE(r.status, QProcess::NormalExit);
    QVERIFY2(r.exitCode == 0, r.output.constData());
    QCOMPARE(r.output, QByteArray("windows library loaded: no\nopened: " + windowClass + "\nwindows library loaded: yes\n"));
}

void tst_Startup::aCopiedToolRunsOnItsOwnLibraries()
{
    // The build's parts copied elsewhere: the login's window comes up, and
    // every library of the tool is mapped from the copy, none from the
    // folder it was copied from.
    QTemporaryDir copy(QDir::homePath() + QStringLiteral("/copied-build-XXXXXX"));
    const QString probe = copyProbe(copy.path(), {});
    QVERIFY(!probe.isEmpty());
    Sandbox box;
    QVERIFY(addUserAccount(box));
    const Run r = box.run(probe, {QStringLiteral("--login"), QStringLiteral("someone"), QStringLiteral("secret"),
                                  QStringLiteral("--library-folders")}, 60000);
    QVERIFY2(r.exitCode == 0, r.output.constData());
    QCOMPARE(r.output, QByteArray("windows library loaded: no\nopened: UserMainPage\nwindows library loaded: yes\n"
                                  "libraries from: " + QFile::encodeName(copy.path()) + "/bin\n"));
}

void tst_Startup::aMissingWindowsLibraryIsToldOnTheLoginPage()
{
    // A matched login whose window cannot come: the page says so in its own
    // words, the log has the loader's, and nothing else opens.
    QTemporaryDir copy(QDir::homePath() + QStringLiteral("/copied-build-XXXXXX"));
    const QString probe = copyProbe(copy.path(), {QStringLiteral("libkaldorbench_windows.so")});
    QVERIFY(!probe.isEmpty());
    Sandbox box;
    QVERIFY(addUserAccount(box));
    const Run r = box.run(probe, {QStringLiteral("--login"), QStringLiteral("someone"), QStringLiteral("secret")}, 60000);
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 5);
    QCOMPARE(QString::fromUtf8(r.output), QStringLiteral("windows library loaded: no\n"
                                                         "login page: 无法加载窗口程序库，请重新安装本工具（详情见日志）\n"));
    QFile log(box.logPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY2(text.contains("] [ERROR] [LoginBackend] the windows library cannot be loaded: "
                           + QFile::encodeName(copy.path()) + "/bin/libkaldorbench_windows.so: cannot open shared object file"),
             text.constData());
}

void tst_Startup::aMissingApplicationLibraryIsToldInTheLog()
{
    // The executable alone: no window can show it, so the terminal and the
    // tool's log say what is missing.
    QTemporaryDir copy(QDir::homePath() + QStringLiteral("/copied-build-XXXXXX"));
    const QString tool = copy.path() + QStringLiteral("/bin/kaldor-bench");
    QVERIFY(QDir().mkpath(copy.path() + QStringLiteral("/bin")));
    QVERIFY(placeFile(kTool, tool));
    Sandbox box;
    QProcess p;
    box.prepare(p);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(tool, {});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QByteArray line = "[main] cannot load the application library: " + QFile::encodeName(copy.path())
                            + "/bin/libkaldorbench.so: cannot open shared object file";
    QVERIFY2(p.readAllStandardError().startsWith(line), qPrintable(line));
    QFile log(box.logPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY2(text.startsWith('[') && text.contains("] [ERROR] " + line) && text.endsWith('\n'), text.constData());
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
