/*
 * Checks the named lock, the running marker and the immediate process end against real second
 * processes. A helper program is started with a mode and a name, and its printed lines tell the
 * test when it holds, has released or has marked something, so the steps follow those lines and
 * not fixed sleeps. The test then tries the same name from its own process or from another helper.
 * Helpers that stay alive wait for their input to close, which finish() does. The remaining tests
 * look at how names become lock file paths and at two lock objects within one process.
 */
#include "os/ProcessServices.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <memory>

using corvane::os::NamedMutex;

namespace {

// A name no other test process uses at the same time.
QString uniqueName(const char* tag)
{
    // For process 4242 and the tag "held" this gives "tst-4242-held". The same tag gives the same
    // name within a run, which the fallback test uses to make two objects compete for one lock.
    return QStringLiteral("tst-%1-%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(tag));
}

// Starts the helper and waits for its first line.
std::unique_ptr<QProcess> startHelper(const QStringList& args, const QByteArray& expectedLine)
{
    // Null stands for a failed start, an early end, a time-out or a different first line. The
    // QProcess is destroyed on those paths, which also kills a helper still running.
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral(KB_OS_HELPER), args);
    if (!process->waitForStarted(5000))
        return nullptr;
    QByteArray line;
    QDeadlineTimer deadline(10000);
    while (!line.endsWith('\n') && !deadline.hasExpired()) {
        // Giving up needs both conditions: a helper that has already ended may still have its line
        // waiting in the buffer.
        if (!process->canReadLine() && process->state() != QProcess::Running)
            break;
        // No event loop runs here, so output arrives only while a waitFor call is pumping it. The
        // 100 ms slices let the loop look at the deadline and the process state again.
        if (!process->canReadLine())
            process->waitForReadyRead(100);
        if (process->canReadLine())
            line = process->readLine();
    }
    if (line.trimmed() != expectedLine)
        return nullptr;
    return process;
}

bool waitForLine(QProcess& process, const QByteArray& expected, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // The first complete line decides: a different one gives false and is not skipped.
        if (process.canReadLine())
            return process.readLine().trimmed() == expected;
        process.waitForReadyRead(100);
    }
    return false;
}

// What another process gets when it waits `timeoutMs` for the lock.
QByteArray tryInAnotherProcess(const QString& name, int timeoutMs)
{
    QProcess process;
    process.start(QStringLiteral(KB_OS_HELPER), { QStringLiteral("try"), name, QString::number(timeoutMs) });
    // The extra 10 s cover starting and ending the helper, so a lock wait that runs its full time
    // still gets its answer read.
    if (!process.waitForFinished(timeoutMs + 10000))
        return "no answer";
    // Only the first line is the answer, because the helper returns from main and its clean-up
    // then prints further lines.
    return process.readAllStandardOutput().split('\n').first();
}

void finish(QProcess& process)
{
    // End of input is what a helper in hold or marker mode waits for before it returns.
    process.closeWriteChannel();
    if (!process.waitForFinished(5000))
        process.kill();
}

} // namespace

// Helpers are held by unique_ptr, so a failing check, which returns from the test function at
// once, still ends the child process through the QProcess destructor.
class tst_ProcessServices : public QObject {
    Q_OBJECT

private slots:
    void timedWaitFailsWhileAnotherProcessHoldsTheLock()
    {
        const QString name = uniqueName("held");
        auto holder = startHelper({ QStringLiteral("hold"), name }, "locked");
        QVERIFY(holder);

        NamedMutex mutex(name);
        QVERIFY(mutex.isValid());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!mutex.tryLock(300));
        // Shows that the lock was waited for and not refused at once; 290 leaves 10 ms of
        // tolerance below the 300 asked for.
        QVERIFY2(clock.elapsed() >= 290, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!mutex.isLocked());
        QVERIFY(!mutex.tryLock(0));

        holder->write("release\n");
        QVERIFY(waitForLine(*holder, "released"));
        // The holder is still alive: the release, not its exit, freed the lock.
        QCOMPARE(holder->state(), QProcess::Running);
        // Timed from after the "released" line. The lock is free by then, so taking it must need
        // far less than the 2000 ms allowed.
        clock.restart();
        QVERIFY(mutex.tryLock(2000));
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(mutex.isLocked());
        finish(*holder);
    }

    void timedWaitSucceedsWhenTheHolderReleasesDuringTheWait()
    {
        const QString name = uniqueName("handover");
        // Nothing is written to this helper, so it lets go by itself 400 ms after printing
        // "locked", while the 5000 ms wait below is normally under way.
        auto holder = startHelper({ QStringLiteral("hold"), name, QStringLiteral("400") }, "locked");
        QVERIFY(holder);

        NamedMutex mutex(name);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(mutex.tryLock(5000));
        // A wait that noticed the release only at its 5000 ms limit would fail here.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));

        // While we hold it, another process cannot take it; once we let go it can.
        QCOMPARE(tryInAnotherProcess(name, 200), QByteArray("timeout"));
        mutex.unlock();
        QCOMPARE(tryInAnotherProcess(name, 200), QByteArray("acquired"));
        finish(*holder);
    }

    void aKilledHolderDoesNotBlockTheLock()
    {
        const QString name = uniqueName("crash");
        auto holder = startHelper({ QStringLiteral("hold"), name }, "locked");
        QVERIFY(holder);
        NamedMutex mutex(name);
        QVERIFY(!mutex.tryLock(0));

        // The kill leaves the helper no chance to unlock or run destructors, so the system has to
        // free the lock. Waiting for the process to be gone comes first, as the lock may be held
        // until then.
        holder->kill();
        QVERIFY(holder->waitForFinished(5000));
        QVERIFY(mutex.tryLock(2000));
    }

    void lockIsExclusiveBetweenObjectsAndReleasedOnDestruction()
    {
        const QString name = uniqueName("local");
        // On the heap so that it can be destroyed mid-test. Both objects live in this process, so
        // a lock that counted per process would wrongly let the second one in.
        auto first = std::make_unique<NamedMutex>(name);
        NamedMutex second(name);
        NamedMutex other(uniqueName("other"));
        QVERIFY(first->tryLock(0));
        QVERIFY(first->tryLock(0)); // already held: stays held
        QVERIFY(!second.tryLock(50));
        QVERIFY(other.tryLock(0)); // another name is another lock
        first.reset();
        QVERIFY(second.tryLock(0));
        second.unlock();
        second.unlock(); // a second unlock is harmless
        QVERIFY(!second.isLocked());
    }

    void namesMapToFilesInsideThePrivateFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << "KaldorBenchLaunchGuard" << "kaldorbench-KaldorBenchLaunchGuard.lock";
        // Slashes and backslashes become underscores while dots inside a longer name stay, so
        // "../../etc/x" turns into the single file name part ".._.._etc_x". A bare ".." gets an
        // underscore in front, and an empty name becomes just the underscore.
        QTest::newRow("namespace prefix") << "Local\\Guard" << "kaldorbench-Local_Guard.lock";
        QTest::newRow("path attempt") << "../../etc/x" << "kaldorbench-.._.._etc_x.lock";
        QTest::newRow("dot dot") << ".." << "kaldorbench-_...lock";
        QTest::newRow("empty") << "" << "kaldorbench-_.lock";
    }

    void namesMapToFilesInsideThePrivateFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        const QString path = NamedMutex::lockFilePath(name);
        QCOMPARE(QFileInfo(path).fileName(), fileName);
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR")).absoluteFilePath());
    }

    void unsafeRuntimeFolderFallsBackToAPrivateTemporaryFolder()
    {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        // A relative path is enough to have the folder refused. The path is asked for and both
        // locks are made while this value is set, since the folder is chosen from the environment
        // at that time.
        qputenv("XDG_RUNTIME_DIR", "relative/runtime");
        const QString path = NamedMutex::lockFilePath(QStringLiteral("x"));
        {
            NamedMutex a(uniqueName("fallback"));
            NamedMutex b(uniqueName("fallback"));
            QVERIFY(a.tryLock(0));
            QVERIFY(!b.tryLock(0));
        }
        qputenv("XDG_RUNTIME_DIR", saved);
        const QFileInfo dir(QFileInfo(path).absolutePath());
        // For a folder, absolutePath() gives its parent, so this checks that the fallback sits
        // directly in the temporary folder.
        QCOMPARE(dir.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QVERIFY(dir.fileName().startsWith(QLatin1String("corvane-")));
        QCOMPARE(dir.permissions() & (QFile::WriteGroup | QFile::WriteOther | QFile::ReadOther), QFile::Permissions());
    }

    void runningMarkerRefusesNothing()
    {
        const QString name = uniqueName("running");
        auto other = startHelper({ QStringLiteral("marker"), name }, "marked");
        QVERIFY(other);
        QVERIFY(corvane::os::createRunningMarker(name));
        // The marker exists twice over by now, from the helper and from the line above, and
        // creating it must still report success.
        QVERIFY(corvane::os::createRunningMarker(name));
        // Nobody owns the marker: waiting on it succeeds at once.
        NamedMutex mutex(name);
        QVERIFY(mutex.tryLock(0));
        finish(*other);
    }

    void terminateProcessEndsAtOnceWithTheCode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("cleanupRuns");
        QTest::newRow("exit 0") << "exit" << 0 << false;
        QTest::newRow("exit 3") << "exit" << 3 << false;
        // The helper's main thread sleeps for good in this mode, so it finishes only if the call
        // from the second thread ends the whole process.
        QTest::newRow("from another thread") << "exit-thread" << 7 << false;
        // The control: a normal return does run the clean-up the helper shows.
        QTest::newRow("normal return") << "return" << 5 << true;
    }

    void terminateProcessEndsAtOnceWithTheCode()
    {
        QFETCH(QString, mode);
        QFETCH(int, code);
        QFETCH(bool, cleanupRuns);
        QProcess process;
        process.start(QStringLiteral(KB_OS_HELPER), { mode, QString::number(code) });
        QVERIFY(process.waitForFinished(10000));
        // The end must count as a normal exit and not a crash, because the exit code means
        // something only then.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), code);
        const QByteArray out = process.readAllStandardOutput();
        // The helper flushes this line before it ends, so it arrives even when the process stops
        // without clean-up.
        QVERIFY(out.startsWith("before\n"));
        QCOMPARE(out.contains("destructor"), cleanupRuns);
        QCOMPARE(out.contains("atexit"), cleanupRuns);
    }
};

QTEST_GUILESS_MAIN(tst_ProcessServices)
#include "tst_processservices.moc"
