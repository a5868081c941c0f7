// The serial hand simulator as a program: however it is stopped it takes its
// announcement and its ports' links away, and the links are made in the
// user's private folder; when it cannot (it was killed), the list it left is
// not believed once its terminal numbers belong to others.
#include "serialsim/PtyPair.h"
#include "serialsim/SimAnnouncement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <csignal>

namespace {

// A simulator started with its own private and temporary folders.
class Simulator {
public:
    Simulator()
    {
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("TMPDIR"), shared.path());
        env.remove(QStringLiteral("KALDOR_SERIALSIM_PORTS_FILE"));
        process.setProcessEnvironment(env);
        process.setProgram(QStringLiteral(KB_SERIALSIM_EXE));
        process.setArguments({QStringLiteral("--announce-file"), file()});
        process.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~Simulator()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    QString file() const { return runtime.filePath(QStringLiteral("kaldor-serialsim.ports")); }

    // Started and its two ports announced.
    bool start()
    {
        process.start();
        if (!process.waitForStarted(30000))
            return false;
        return QTest::qWaitFor(
            [&] {
                process.waitForReadyRead(50);
                output += process.readAll();
                return process.state() != QProcess::Running || output.contains("[SerialSim] announced in ");
            },
            60000)
            && process.state() == QProcess::Running;
    }

    QTemporaryDir runtime;
    QTemporaryDir shared;
    QProcess process;
    QByteArray output;
};

} // namespace

class tst_SerialSimProcess : public QObject {
    Q_OBJECT

private slots:
    void stoppedItTakesItsPortsAway_data()
    {
        QTest::addColumn<int>("signal");
        // The terminal it ran in closed: it went without a word before.
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void stoppedItTakesItsPortsAway()
    {
        QFETCH(int, signal);
        Simulator sim;
        QVERIFY2(sim.start(), sim.output.constData());
        const auto ports = serialsim::announcedDevices(sim.file());
        QCOMPARE(ports.size(), 2);
        for (const auto& [kind, path] : ports) {
            // A link of its own in the private folder, none in the shared one.
            QVERIFY2(QFileInfo(path).isSymLink(), qPrintable(path));
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(sim.runtime.path()).absoluteFilePath());
        }
        QCOMPARE(QDir(sim.shared.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList());

        QCOMPARE(::kill(pid_t(sim.process.processId()), signal), 0);
        QVERIFY(sim.process.waitForFinished(30000));
        QCOMPARE(sim.process.exitStatus(), QProcess::NormalExit);
        QVERIFY(!QFile::exists(sim.file()));
        for (const auto& [kind, path] : ports)
            QVERIFY2(!QFileInfo(path).isSymLink(), qPrintable(path));
    }

    // Killed, it leaves its list and links behind; once another terminal
    // has one of its numbers, its list still offers nothing.
    void theListOfAKilledSimulatorIsNotBelieved()
    {
        Simulator sim;
        QVERIFY2(sim.start(), sim.output.constData());
        const auto ports = serialsim::announcedDevices(sim.file());
        QCOMPARE(ports.size(), 2);
        sim.process.kill();
        QVERIFY(sim.process.waitForFinished(30000));
        QVERIFY(QFile::exists(sim.file()));

        // Terminal numbers are taken again lowest first: new terminals until
        // one of the left links leads to a terminal again.
        const auto taken = [&] {
            for (const auto& [kind, path] : ports)
                if (!QFileInfo(path).canonicalFilePath().isEmpty())
                    return true;
            return false;
        };
        std::vector<std::unique_ptr<serialsim::PtyPair>> terminals;
        while (!taken() && terminals.size() < 128) {
            terminals.push_back(std::make_unique<serialsim::PtyPair>());
            QVERIFY2(terminals.back()->isOpen(), qPrintable(terminals.back()->errorString()));
        }
        QVERIFY2(taken(), "no terminal took a number of the killed simulator's");
        QCOMPARE(serialsim::announcedDevices(sim.file()), (QList<QPair<QString, QString>>()));
    }
};

QTEST_GUILESS_MAIN(tst_SerialSimProcess)
#include "tst_serialsimprocess.moc"
