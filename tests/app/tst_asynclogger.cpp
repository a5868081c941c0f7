// The application log: line format, level names, where the file goes, rotation
// and the writer's behaviour under load, after failure and on fatal messages.
// Scenarios that need a fresh logger run in a child process of this executable.
#include "app/AppPaths.h"
#include "app/AsyncLogger.h"
#include "support/FileSizeLimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

using namespace corvane::hmi;

namespace {

void log(QtMsgType type, const QString& text)
{
    asyncLogMessageHandler(type, QMessageLogContext(), text);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList readLines(const QString& path)
{
    QStringList lines = QString::fromUtf8(readAll(path)).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void report(const QString& key, const QString& value)
{
    std::printf("%s=%s\n", qPrintable(key), qPrintable(value));
    std::fflush(stdout);
}

// ---- child scenarios ---------------------------------------------------------

// Logs one line where the environment points and reports the file used.
int scenarioWhere()
{
    QDir::setCurrent(logsDir());
    log(QtWarningMsg, QStringLiteral("where-line"));
    AsyncLogger::instance()->waitUntilWritten(5000);
    report(QStringLiteral("path"), AsyncLogger::instance()->currentFilePath());
    report(QStringLiteral("logsDir"), logsDir());
    return 0;
}

// Eight threads write numbered lines while the file rotates many times.
int scenarioThreads()
{
    AsyncLogger* logger = AsyncLogger::instance();
    logger->setMaxFileSize(128 * 1024);
    constexpr int kThreads = 8;
    constexpr int kLines = 1500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                log(QtDebugMsg, QStringLiteral("t%1 n%2").arg(t).arg(i));
        });
    }
    for (auto& th : threads)
        th.join();
    report(QStringLiteral("written"), logger->waitUntilWritten(20000) ? QStringLiteral("yes") : QStringLiteral("no"));
    report(QStringLiteral("path"), logger->currentFilePath());
    return 0;
}

// The log file cannot be opened: later entries are dropped, not kept.
int scenarioUnopenable()
{
    AsyncLogger* logger = AsyncLogger::instance();
    log(QtDebugMsg, QStringLiteral("first"));
    QElapsedTimer waited;
    waited.start();
    while (!logger->writerEnded() && waited.elapsed() < 5000)
        QThread::msleep(5);
    for (int i = 0; i < 1000; ++i)
        log(QtDebugMsg, QStringLiteral("lost %1").arg(i));
    QElapsedTimer flush;
    flush.start();
    logger->flushOnce(AsyncLogger::kQuitFlushMs);
    report(QStringLiteral("ended"), logger->writerEnded() ? QStringLiteral("yes") : QStringLiteral("no"));
    report(QStringLiteral("dropped"), QString::number(logger->droppedCount()));
    report(QStringLiteral("flushMs"), QString::number(flush.elapsed()));
    return 0;
}

// A fatal message reaches the file before the framework aborts the process.
int scenarioFatal()
{
    qInstallMessageHandler(asyncLogMessageHandler);
    for (int i = 0; i < 200; ++i)
        qDebug() << "before" << i;
    qFatal("fatal-line %d", 42);
    return 0; // not reached
}

// Rounds of many lines and one more right before the quit flush: after the
// flush nothing may still wait to be written. The process then ends at once,
// as the tool does after aboutToQuit.
int scenarioQuit()
{
    AsyncLogger* logger = AsyncLogger::instance();
    // Long lines keep the writer busy with a batch while more are queued.
    const QString payload(1000, QLatin1Char('x'));
    int unwritten = 0;
    logger->setMaxFileSize(0);
    for (int round = 0; round < 100; ++round) {
        for (int i = 0; i < 200; ++i)
            log(QtDebugMsg, payload);
        log(QtWarningMsg, QStringLiteral("last-before-quit %1").arg(round));
        flushLogOnQuit();
        if (!logger->waitUntilWritten(0))
            ++unwritten;
    }
    report(QStringLiteral("unwritten"), QString::number(unwritten));
    std::_Exit(0);
}

// The log file is a pipe that nobody reads: the writer gets stuck inside a
// write, as on a stalled disk, and then a fatal message comes.
int scenarioStall()
{
    qInstallMessageHandler(asyncLogMessageHandler);
    for (int i = 0; i < 10000; ++i)
        qDebug() << "stalled line" << i;
    qFatal("fatal-line %d", 42);
    return 0; // not reached
}

// Messages logged with no application object at all (before it exists or
// after it is gone) still reach the file.
int scenarioNoApplication()
{
    log(QtInfoMsg, QStringLiteral("no-app line"));
    report(QStringLiteral("written"), AsyncLogger::instance()->waitUntilWritten(5000) ? QStringLiteral("yes") : QStringLiteral("no"));
    return 0;
}

// A full disk cuts a batch: the cut line is taken back, so the lines logged
// once there is room again start on a line of their own.
int scenarioFullDisk()
{
    AsyncLogger* logger = AsyncLogger::instance();
    log(QtDebugMsg, QStringLiteral("before the full disk"));
    logger->waitUntilWritten(5000);
    const QString path = logger->currentFilePath();
    {
        kbtest::FileSizeLimit guard(QFileInfo(path).size() + 40);
        log(QtDebugMsg, QStringLiteral("cut ") + QString(200, QLatin1Char('x')));
        logger->waitUntilWritten(5000);
    }
    log(QtDebugMsg, QStringLiteral("after the full disk"));
    report(QStringLiteral("written"), logger->waitUntilWritten(5000) ? QStringLiteral("yes") : QStringLiteral("no"));
    report(QStringLiteral("path"), path);
    return 0;
}

int runScenario(const QString& name)
{
    if (name == QLatin1String("fulldisk"))
        return scenarioFullDisk();
    if (name == QLatin1String("noapp"))
        return scenarioNoApplication();
    if (name == QLatin1String("where"))
        return scenarioWhere();
    if (name == QLatin1String("threads"))
        return scenarioThreads();
    if (name == QLatin1String("unopenable"))
        return scenarioUnopenable();
    if (name == QLatin1String("fatal"))
        return scenarioFatal();
    if (name == QLatin1String("quit"))
        return scenarioQuit();
    if (name == QLatin1String("stall"))
        return scenarioStall();
    return 2;
}

struct ChildResult {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QMap<QString, QString> values;
};

QProcessEnvironment childEnvironment(const QTemporaryDir& home, const QString* logDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.remove(QStringLiteral("KALDOR_LOG_DIR"));
    if (logDir)
        env.insert(QStringLiteral("KALDOR_LOG_DIR"), *logDir);
    return env;
}

ChildResult runChild(const QString& scenario, const QTemporaryDir& home, const QString* logDir)
{
    QProcess p;
    p.setProcessEnvironment(childEnvironment(home, logDir));
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--scenario"), scenario});
    ChildResult r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitCode();
    r.status = p.exitStatus();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            r.values.insert(line.left(eq), line.mid(eq + 1));
    }
    return r;
}

} // namespace

class tst_AsyncLogger : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void levelNames_data();
    void levelNames();
    void lineFormat();
    void rotationShiftsBackups();
    void rotatesOnlyPastTheLimit();
    void flushReturnsAtOnceWhenIdle();
    void logFolder_data();
    void logFolder();
    void noLineLostAcrossRotations();
    void unopenableFileDropsEntries();
    void fatalMessageIsWrittenBeforeAbort();
    void lastLinesBeforeQuitAreWritten();
    void fatalLineOnAStalledDisk();
    void writesWithoutApplicationObject();
    void fullDiskLeavesNoCutLine();

private:
    QTemporaryDir logDir_;
};

void tst_AsyncLogger::initTestCase()
{
    QVERIFY(logDir_.isValid());
    qputenv("KALDOR_LOG_DIR", logDir_.path().toUtf8());
}

void tst_AsyncLogger::levelNames_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("name");
    QTest::newRow("debug") << int(QtDebugMsg) << "DEBUG";
    QTest::newRow("warning") << int(QtWarningMsg) << "WARN";
    QTest::newRow("critical") << int(QtCriticalMsg) << "ERROR";
    QTest::newRow("fatal") << int(QtFatalMsg) << "FATAL";
    QTest::newRow("info") << int(QtInfoMsg) << "INFO";
    QTest::newRow("other") << 17 << "UNKNOWN";
    QTest::newRow("negative") << -1 << "UNKNOWN";
}

void tst_AsyncLogger::levelNames()
{
    QFETCH(int, level);
    QFETCH(QString, name);
    QCOMPARE(AsyncLogger::levelName(level), name);
}

void tst_AsyncLogger::lineFormat()
{
    LogEntry e;
    e.level = QtCriticalMsg;
    e.message = QStringLiteral("[Probe] two\nlines");
    e.timeMs = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 45)).toMSecsSinceEpoch();
    QCOMPARE(AsyncLogger::formatLine(e), QStringLiteral("[2024-03-05 07:08:09.045] [ERROR] [Probe] two\nlines"));
    e.file = QStringLiteral("a.cpp");
    e.line = 12;
    e.function = QStringLiteral("f()");
    QCOMPARE(AsyncLogger::formatLine(e),
             QStringLiteral("[2024-03-05 07:08:09.045] [ERROR] [Probe] two\nlines  (a.cpp:12, f())"));

    // Through the handler: local time, level name, message unchanged.
    log(QtWarningMsg, QStringLiteral("[tst] 警告 line"));
    log(QtCriticalMsg, QStringLiteral("[tst] critical line"));
    QVERIFY(AsyncLogger::instance()->waitUntilWritten(5000));
    const QStringList lines = readLines(logDir_.filePath(QStringLiteral("app.log")));
    const QRegularExpression stamp(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] "));
    QVERIFY(lines.size() >= 2);
    QVERIFY(stamp.match(lines.at(lines.size() - 2)).hasMatch());
    QVERIFY(lines.at(lines.size() - 2).endsWith(QStringLiteral("] [WARN] [tst] 警告 line")));
    QVERIFY(lines.last().endsWith(QStringLiteral("] [ERROR] [tst] critical line")));
}

void tst_AsyncLogger::rotationShiftsBackups()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.log"));
    const auto write = [](const QString& p, const QByteArray& text) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(path, "current");
    write(path + ".1", "one");
    write(path + ".2", "two");
    // 3 is missing: the gap moves up with the files after it.
    write(path + ".4", "four");
    write(path + ".5", "five");
    AsyncLogger::rotateFiles(path);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(readAll(path + ".1"), QByteArray("current"));
    QCOMPARE(readAll(path + ".2"), QByteArray("one"));
    QCOMPARE(readAll(path + ".3"), QByteArray("two"));
    QVERIFY(!QFile::exists(path + ".4"));
    QCOMPARE(readAll(path + ".5"), QByteArray("four"));
    QVERIFY(!QFile::exists(path + ".6"));
}

void tst_AsyncLogger::rotatesOnlyPastTheLimit()
{
    AsyncLogger* logger = AsyncLogger::instance();
    const QString path = logDir_.filePath(QStringLiteral("app.log"));
    log(QtDebugMsg, QStringLiteral("settle"));
    QVERIFY(logger->waitUntilWritten(5000));
    QFile::remove(path + ".1");

    const qint64 before = QFileInfo(path).size();
    LogEntry probe;
    probe.level = QtDebugMsg;
    probe.timeMs = QDateTime::currentMSecsSinceEpoch();
    probe.message = QStringLiteral("exact-size line");
    const qint64 lineBytes = AsyncLogger::formatLine(probe).toUtf8().size() + 1;

    // A file of exactly the limit stays.
    logger->setMaxFileSize(before + lineBytes);
    log(QtDebugMsg, probe.message);
    QVERIFY(logger->waitUntilWritten(5000));
    QCOMPARE(QFileInfo(path).size(), before + lineBytes);
    QVERIFY(!QFile::exists(path + ".1"));

    // The next batch leaves it larger: it goes to backup 1 whole.
    log(QtDebugMsg, QStringLiteral("one more"));
    QVERIFY(logger->waitUntilWritten(5000));
    QTRY_VERIFY(QFile::exists(path + ".1"));
    const QStringList rotated = readLines(path + ".1");
    QVERIFY(rotated.last().endsWith(QStringLiteral("[DEBUG] one more")));
    QVERIFY(QFileInfo(path + ".1").size() > before + lineBytes);
    logger->setMaxFileSize(AsyncLogger::kDefaultMaxFileSize);

    // Writing goes on in a fresh file.
    log(QtDebugMsg, QStringLiteral("after rotation"));
    QVERIFY(logger->waitUntilWritten(5000));
    const QStringList fresh = readLines(path);
    QCOMPARE(fresh.size(), 1);
    QVERIFY(fresh.first().endsWith(QStringLiteral("[DEBUG] after rotation")));
}

void tst_AsyncLogger::flushReturnsAtOnceWhenIdle()
{
    QVERIFY(AsyncLogger::instance()->waitUntilWritten(5000));
    QElapsedTimer t;
    t.start();
    flushLogOnQuit();
    QVERIFY(t.elapsed() < 500);
}

void tst_AsyncLogger::logFolder_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("expectedBelowLogs"); // empty: compare with an absolute folder
    QTest::newRow("unset") << QString() << QString(".");
    QTest::newRow("empty") << QString("") << QString(".");
    QTest::newRow("relative") << QString("rel/sub") << QString("rel/sub");
    QTest::newRow("missing absolute") << QString("<abs>/not/yet") << QString();
}

void tst_AsyncLogger::logFolder()
{
    QFETCH(QString, setting);
    QFETCH(QString, expectedBelowLogs);
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    const QString absolute = elsewhere.path() + QStringLiteral("/not/yet");
    const QString value = QString(setting).replace(QStringLiteral("<abs>"), elsewhere.path());
    const ChildResult r = runChild(QStringLiteral("where"), home, setting.isNull() ? nullptr : &value);
    QCOMPARE(r.exitCode, 0);
    const QString logs = r.values.value(QStringLiteral("logsDir"));
    QVERIFY(logs.startsWith(home.path()));
    const QString expected = expectedBelowLogs.isEmpty()
        ? absolute + QStringLiteral("/app.log")
        : QDir::cleanPath(logs + QLatin1Char('/') + expectedBelowLogs) + QStringLiteral("/app.log");
    QCOMPARE(r.values.value(QStringLiteral("path")), expected);
    QVERIFY(readAll(expected).contains("] [WARN] where-line\n"));
}

void tst_AsyncLogger::noLineLostAcrossRotations()
{
    QTemporaryDir home;
    QTemporaryDir dir;
    const QString logPath = dir.path();
    const ChildResult r = runChild(QStringLiteral("threads"), home, &logPath);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.values.value(QStringLiteral("written")), QStringLiteral("yes"));
    const QString path = dir.filePath(QStringLiteral("app.log"));
    QVERIFY2(QFile::exists(path + ".1"), "the file never rotated");

    // Oldest backup first, the current file last: every thread's lines appear
    // once each, in the order that thread wrote them.
    QStringList all;
    for (int i = 5; i >= 1; --i)
        all << readLines(path + QLatin1Char('.') + QString::number(i));
    all << readLines(path);
    QList<int> next(8, 0);
    const QRegularExpression re(QStringLiteral("\\] \\[DEBUG\\] t(\\d) n(\\d+)$"));
    int count = 0;
    for (const QString& line : std::as_const(all)) {
        const auto m = re.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        const int t = m.captured(1).toInt();
        QCOMPARE(m.captured(2).toInt(), next[t]);
        ++next[t];
        ++count;
    }
    QCOMPARE(count, 8 * 1500);
}

void tst_AsyncLogger::unopenableFileDropsEntries()
{
    QTemporaryDir home;
    QTemporaryDir dir;
    // A regular file where the folder should be: nothing can be created below it.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString logPath = blocker.fileName() + QStringLiteral("/logs");
    const ChildResult r = runChild(QStringLiteral("unopenable"), home, &logPath);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.values.value(QStringLiteral("ended")), QStringLiteral("yes"));
    QVERIFY(r.values.value(QStringLiteral("dropped")).toInt() >= 1000);
    // Nothing stays queued, so the quit flush does not wait.
    QVERIFY(r.values.value(QStringLiteral("flushMs")).toInt() < 500);
}

void tst_AsyncLogger::fatalMessageIsWrittenBeforeAbort()
{
    QTemporaryDir home;
    QTemporaryDir dir;
    const QString logPath = dir.path();
    const ChildResult r = runChild(QStringLiteral("fatal"), home, &logPath);
    QCOMPARE(r.status, QProcess::CrashExit);
    const QStringList lines = readLines(dir.filePath(QStringLiteral("app.log")));
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.last().endsWith(QStringLiteral("[FATAL] fatal-line 42")), qPrintable(lines.last()));
    // Everything logged before it is there too, in order.
    int next = 0;
    for (const QString& line : lines) {
        if (line.endsWith(QStringLiteral("[DEBUG] before %1").arg(next)))
            ++next;
    }
    QCOMPARE(next, 200);
}

void tst_AsyncLogger::lastLinesBeforeQuitAreWritten()
{
    QTemporaryDir home;
    QTemporaryDir dir;
    const QString logPath = dir.path();
    const ChildResult r = runChild(QStringLiteral("quit"), home, &logPath);
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = readLines(dir.filePath(QStringLiteral("app.log")));
    QVERIFY(!lines.isEmpty());
    QCOMPARE(r.values.value(QStringLiteral("unwritten")), QStringLiteral("0"));
    QVERIFY2(lines.last().endsWith(QStringLiteral("[WARN] last-before-quit 99")), qPrintable(lines.last().left(80)));
    QCOMPARE(lines.size(), 100 * 201);
}

void tst_AsyncLogger::fatalLineOnAStalledDisk()
{
    QTemporaryDir home;
    QTemporaryDir dir;
    const QString logPath = dir.path();
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("app.log")));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    // A reader that never reads while the child runs: the writer's open
    // succeeds and its writes stop once the pipe is full.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);

    QProcess p;
    p.setProcessEnvironment(childEnvironment(home, &logPath));
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--scenario"), QStringLiteral("stall")});
    // The fatal path gives up on the stuck file after a few seconds and lets
    // the process abort; it never blocks on the file the writer holds.
    const bool ended = p.waitForFinished(30000);
    if (!ended) {
        p.kill();
        p.waitForFinished();
    }

    QByteArray text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, qsizetype(n));
    }
    ::close(reader);
    QVERIFY2(ended, "the fatal message blocked on the stalled file");
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);

    // What reached the pipe is whole lines from the writer, in order (the
    // last may be cut where the pipe filled), and no fatal line in between.
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    lines.removeLast();
    QVERIFY(!lines.isEmpty());
    // (QFile's own warnings about the pipe are lines of the log too.)
    const QRegularExpression any(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] \\[(DEBUG|WARN)\\] "));
    const QRegularExpression stalled(QStringLiteral("\\] \\[DEBUG\\] stalled line (\\d+)$"));
    int next = 0;
    for (const QString& line : std::as_const(lines)) {
        QVERIFY2(any.match(line).hasMatch(), qPrintable(line));
        const auto m = stalled.match(line);
        if (m.hasMatch())
            QCOMPARE(m.captured(1).toInt(), next++);
    }
    QVERIFY(next > 0);
    QVERIFY(!text.contains("FATAL"));
}

void tst_AsyncLogger::writesWithoutApplicationObject()
{
    QTemporaryDir home;
    QTemporaryDir dir;
    const QString logPath = dir.path();
    const ChildResult r = runChild(QStringLiteral("noapp"), home, &logPath);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.values.value(QStringLiteral("written")), QStringLiteral("yes"));
    QVERIFY(readAll(dir.filePath(QStringLiteral("app.log"))).contains("] [INFO] no-app line\n"));
}

void tst_AsyncLogger::fullDiskLeavesNoCutLine()
{
    QTemporaryDir home;
    QTemporaryDir dir;
    const QString logPath = dir.path();
    const ChildResult r = runChild(QStringLiteral("fulldisk"), home, &logPath);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.values.value(QStringLiteral("written")), QStringLiteral("yes"));
    const QStringList lines = readLines(dir.filePath(QStringLiteral("app.log")));
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].endsWith(QStringLiteral("] [DEBUG] before the full disk")), qPrintable(lines[0]));
    QVERIFY2(lines[1].endsWith(QStringLiteral("] [DEBUG] after the full disk")), qPrintable(lines[1]));
    QVERIFY2(lines[1].startsWith(QLatin1Char('[')), qPrintable(lines[1]));
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--scenario") == 0) {
        if (qstrcmp(argv[2], "noapp") == 0)
            return runScenario(QStringLiteral("noapp"));
        QCoreApplication app(argc, argv);
        app.setOrganizationName(QStringLiteral("CORVANE"));
        app.setApplicationName(QStringLiteral("Kaldor-Bench"));
        return runScenario(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    tst_AsyncLogger test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_asynclogger.moc"
