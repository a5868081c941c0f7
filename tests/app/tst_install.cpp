// The tool installed with `cmake --install` into a folder of its own: it
// starts from there and reaches its login window, and so does the serial
// hand simulator, using nothing of the build folder or the checkout (they
// are hidden from the started process, by a mount over them where the system
// lets a test mount, else by moving them away for the while as a user would;
// and no file mapped into it may come from them).
#include "ToolLibraries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// As the system names them in a process's maps: links resolved.
const QString kBuildDir = QFileInfo(QStringLiteral(KB_BUILD_DIR)).canonicalFilePath();
const QString kSourceDir = QFileInfo(QStringLiteral(KB_SOURCE_DIR)).canonicalFilePath();
const QString kCMake = QStringLiteral(KB_CMAKE_COMMAND);
const QString kToolFolder = QStringLiteral("/lib/kaldor-bench");

bool isBelow(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The files mapped into process `pid` (its executable and libraries).
QStringList mappedFiles(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList files;
    if (!maps.open(QIODevice::ReadOnly))
        return files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        const QString file = slash < 0 ? QString() : QFile::decodeName(line.mid(slash));
        if (!file.isEmpty() && !files.contains(file))
            files << file;
    }
    return files;
}

// The mapped files that come from the build folder or the checkout, or from
// where they were moved.
QStringList fromTheBuild(const QStringList& files, const QStringList& movedTo = {})
{
    QStringList found;
    for (const QString& file : files)
        if (isBelow(file, kBuildDir) || isBelow(file, kSourceDir)
            || std::any_of(movedTo.begin(), movedTo.end(), [&file](const QString& f) { return isBelow(file, f); }))
            found << file;
    return found;
}

// The checkout and the build folder moved away beside themselves for the
// life of this object, as a user moves a folder, and back at its end. Should
// this test end before (a crash, ctest's time limit), a process of its own
// moves them back the moment the test has gone: it waits on a pipe that only
// this process holds open. Nothing else may run from these folders
// meanwhile: ctest runs this test on its own.
class MovedAway {
public:
    MovedAway()
    {
        QStringList folders{kSourceDir};
        if (!isBelow(kBuildDir, kSourceDir))
            folders << kBuildDir;
        for (const QString& folder : folders) {
            const QString away = folder + QStringLiteral(".moved-away-%1").arg(::getpid());
            moves_.push_back({QFile::encodeName(folder), QFile::encodeName(away)});
            away_ << away;
        }
        if (!startRestorer())
            return;
        for (const Move& move : moves_) {
            if (::rename(move.from.constData(), move.to.constData()) != 0) {
                error_ = QStringLiteral("cannot move %1 away: %2").arg(QFile::decodeName(move.from), qt_error_string(errno));
                return;
            }
            ++moved_;
        }
        for (const Move& move : moves_) {
            struct stat info {};
            if (::stat(move.from.constData(), &info) == 0)
                error_ = QStringLiteral("%1 is still there after the move").arg(QFile::decodeName(move.from));
        }
    }
    ~MovedAway()
    {
        while (moved_ > 0) {
            const Move& move = moves_[size_t(--moved_)];
            if (::rename(move.to.constData(), move.from.constData()) != 0)
                std::fprintf(stderr, "[tst_install] cannot move %s back: %s\n", move.to.constData(), std::strerror(errno));
        }
        if (keepAlive_ >= 0)
            ::close(keepAlive_);
    }
    MovedAway(const MovedAway&) = delete;
    MovedAway& operator=(const MovedAway&) = delete;

    bool ok() const { return error_.isEmpty() && moved_ == int(moves_.size()); }
    QString error() const { return error_; }
    QStringList awayPaths() const { return away_; }

private:
    struct Move {
        QByteArray from;
        QByteArray to;
    };

    // Forks the process that moves the folders back once the pipe's other
    // end closes; only calls that are safe after a fork run in it.
    bool startRestorer()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            error_ = QStringLiteral("no pipe: %1").arg(qt_error_string(errno));
            return false;
        }
        const long maxFd = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
        const pid_t child = ::fork();
        if (child < 0) {
            error_ = QStringLiteral("cannot fork: %1").arg(qt_error_string(errno));
            ::close(ends[0]);
            ::close(ends[1]);
            return false;
        }
        if (child == 0) {
            // Out of this test's process group and parentage, so that ending
            // the test does not end it; holding none of its files.
            ::setsid();
            if (::fork() != 0)
                ::_exit(0);
            for (long fd = 0; fd < maxFd; ++fd) {
                if (fd != ends[0])
                    ::close(int(fd));
            }
            for (;;) {
                char byte;
                const ssize_t n = ::read(ends[0], &byte, 1);
                if (n == 0 || (n < 0 && errno != EINTR))
                    break;
            }
            for (size_t i = moves_.size(); i-- > 0;) {
                struct stat info {};
                if (::stat(moves_[i].from.constData(), &info) != 0)
                    ::rename(moves_[i].to.constData(), moves_[i].from.constData());
            }
            ::_exit(0);
        }
        ::close(ends[0]);
        keepAlive_ = ends[1];
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return true;
    }

    std::vector<Move> moves_;
    QStringList away_;
    int moved_ = 0;
    int keepAlive_ = -1;
    QString error_;
};

} // namespace

class tst_Install : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void installsTheToolsFolder();
    void theToolReachesItsLoginWindow_data();
    void theToolReachesItsLoginWindow();
    void theSerialSimulatorStarts();

private:
    // How the build folder and the checkout are out of the started process's
    // sight.
    enum class Hidden { No, ByMount, ByMove };
    // `program` set up to run in a home of its own below `home`, offscreen;
    // with Hidden::ByMount, the build folder and the checkout are mounted
    // over first.
    void prepare(QProcess& process, const QString& home, const QString& program, const QStringList& arguments,
                 Hidden hidden = Hidden::No) const;

    QTemporaryDir prefixDir_{QDir::tempPath() + QStringLiteral("/kb-install-XXXXXX")};
    QTemporaryDir work_{QDir::tempPath() + QStringLiteral("/kb-install-run-XXXXXX")};
    QString prefix_;
};

void tst_Install::initTestCase()
{
    QVERIFY(prefixDir_.isValid() && work_.isValid());
    prefix_ = QFileInfo(prefixDir_.path()).canonicalFilePath();
    QVERIFY(!isBelow(prefix_, kBuildDir) && !isBelow(prefix_, kSourceDir));
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(kCMake, {QStringLiteral("--install"), kBuildDir, QStringLiteral("--prefix"), prefix_});
    QVERIFY(install.waitForFinished(240000));
    const QByteArray output = install.readAll();
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, output.constData());
}

void tst_Install::installsTheToolsFolder()
{
    const QString folder = prefix_ + kToolFolder;
    for (const char* name : {"kaldor-bench", "kaldor-serialsim"}) {
        const QFileInfo link(prefix_ + QStringLiteral("/bin/") + QLatin1String(name));
        QVERIFY2(link.isExecutable(), qPrintable(link.filePath()));
        QCOMPARE(link.canonicalFilePath(), QFileInfo(folder + QLatin1Char('/') + QLatin1String(name)).canonicalFilePath());
    }
    for (const QString& library : toolLibraryNames())
        QVERIFY2(QFileInfo(folder + QLatin1Char('/') + library).isFile(), qPrintable(library));
    // The factory sets and the meshes, each as the build has them.
    const QString built = kBuildDir + QStringLiteral("/bin");
    for (const char* sub : {"assets", "meshes"}) {
        const QDir source(built + QLatin1Char('/') + QLatin1String(sub));
        QStringList missing;
        int count = 0;
        for (QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString relative = source.relativeFilePath(it.next());
            if (relative == QLatin1String(".generated"))
                continue;
            ++count;
            if (!QFileInfo(folder + QLatin1Char('/') + QLatin1String(sub) + QLatin1Char('/') + relative).isFile())
                missing << relative;
        }
        QVERIFY2(count > 0, sub);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(", "))));
    }
}

void tst_Install::prepare(QProcess& process, const QString& home, const QString& program,
                          const QStringList& arguments, Hidden hidden) const
{
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* name : {"KB_SOURCE_DIR", "KALDOR_LOG_DIR", "LD_LIBRARY_PATH", "QML_IMPORT_PATH", "QML2_IMPORT_PATH"})
        env.remove(QLatin1String(name));
    // Sanitized builds name suppression files in the checkout, which such a
    // process cannot read; it is killed before a leak check would want them.
    if (hidden != Hidden::No) {
        env.remove(QStringLiteral("LSAN_OPTIONS"));
        env.remove(QStringLiteral("TSAN_OPTIONS"));
    }
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (hidden != Hidden::ByMount) {
        process.setProgram(program);
        process.setArguments(arguments);
        return;
    }
    // A mount namespace of the process's own (as a user namespace's root
    // where this test is not root) with empty folders over both.
    process.setProgram(QStringLiteral("unshare"));
    process.setArguments(QStringList{geteuid() == 0 ? QStringLiteral("-m") : QStringLiteral("-rm"), QStringLiteral("--"),
                                     QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                     QStringLiteral("mount -t tmpfs none \"$1\" && mount -t tmpfs none \"$2\" "
                                                    "&& [ ! -e \"$1/CMakeCache.txt\" ] && shift 2 && exec \"$@\""),
                                     QStringLiteral("sh"), kBuildDir, kSourceDir, program}
                         + arguments);
}

void tst_Install::theToolReachesItsLoginWindow_data()
{
    QTest::addColumn<bool>("outOfSight");
    QTest::newRow("build folder out of sight") << true;
    QTest::newRow("nothing mapped from the build folder") << false;
}

void tst_Install::theToolReachesItsLoginWindow()
{
    QFETCH(bool, outOfSight);
    bool mounted = false;
    if (outOfSight) {
        QProcess probe;
        prepare(probe, work_.path() + QStringLiteral("/probe"), QStringLiteral("/bin/true"), {}, Hidden::ByMount);
        probe.start();
        mounted = probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }
    // Where the system lets no test mount over them, the folders go away
    // for the run instead.
    std::unique_ptr<MovedAway> moved;
    if (outOfSight && !mounted) {
        moved = std::make_unique<MovedAway>();
        QVERIFY2(moved->ok(), qPrintable(moved->error()));
    }
    const QString home = work_.path() + (outOfSight ? QStringLiteral("/hidden") : QStringLiteral("/mapped"));
    QProcess tool;
    prepare(tool, home, prefix_ + QStringLiteral("/bin/kaldor-bench"), {},
            mounted ? Hidden::ByMount : moved ? Hidden::ByMove : Hidden::No);
    tool.start();
    QVERIFY(tool.waitForStarted());
    const QString logPath = home + QStringLiteral("/data/CORVANE/Kaldor-Bench/logs/app.log");
    const auto logText = [&logPath] {
        QFile log(logPath);
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    };
    const bool loaded = QTest::qWaitFor([&] {
        return tool.state() != QProcess::Running
               || logText().contains("] [DEBUG] [main] LoginPage.qml loaded, rootObjects count= 1\n");
    }, 120000);
    const QStringList mapped = mappedFiles(tool.processId());
    const bool running = tool.state() == QProcess::Running;
    tool.kill();
    tool.waitForFinished();
    const QStringList movedTo = moved ? moved->awayPaths() : QStringList();
    moved.reset();
    QVERIFY2(loaded && running, (tool.readAll() + logText()).constData());
    QVERIFY2(mapped.contains(prefix_ + kToolFolder + QStringLiteral("/libkaldorbench.so")),
             qPrintable(mapped.join(QLatin1Char('\n'))));
    QVERIFY2(fromTheBuild(mapped, movedTo).isEmpty(), qPrintable(fromTheBuild(mapped, movedTo).join(QLatin1Char('\n'))));
}

void tst_Install::theSerialSimulatorStarts()
{
    const QString home = work_.path() + QStringLiteral("/serialsim");
    const QString ports = home + QStringLiteral("/ports");
    QProcess simulator;
    prepare(simulator, home, prefix_ + QStringLiteral("/bin/kaldor-serialsim"),
            {QStringLiteral("--announce-file"), ports});
    simulator.start();
    QVERIFY(simulator.waitForStarted());
    QByteArray output;
    const bool announced = QTest::qWaitFor([&] {
        simulator.waitForReadyRead(50);
        output += simulator.readAll();
        return simulator.state() != QProcess::Running || output.contains("[SerialSim] announced in ");
    }, 60000);
    const QStringList mapped = mappedFiles(simulator.processId());
    simulator.terminate();
    QVERIFY(simulator.waitForFinished(30000));
    QVERIFY2(announced && output.contains("[SerialSim] varko /"), output.constData());
    QCOMPARE(simulator.exitStatus(), QProcess::NormalExit);
    QVERIFY(!QFile::exists(ports));
    QVERIFY2(mapped.contains(prefix_ + kToolFolder + QStringLiteral("/libkb_serialsim.so")),
             qPrintable(mapped.join(QLatin1Char('\n'))));
    QVERIFY2(fromTheBuild(mapped).isEmpty(), qPrintable(fromTheBuild(mapped).join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(tst_Install)
#include "tst_install.moc"
