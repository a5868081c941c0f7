// Firmware update of the simulated hands, and one hand used from several
// threads at once.

#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>

using namespace corvane::kaldor;

namespace {

// One progress report. The status is kept as an int so that the tests can list expected reports as
// plain numbers.
struct Report {
    int current;
    int total;
    int status;
    // Memberwise equality is what lets QCOMPARE check a single report or a whole vector of them.
    bool operator==(const Report&) const = default;
};

// Collects progress reports from any thread.
struct Recorder {
    // Guards reports, which the updating thread fills while the test thread reads it.
    std::mutex m;
    std::vector<Report> reports;
    // The returned function holds this pointer, so the Recorder must outlive the update that it is
    // passed to.
    OtaProgressCallback callback()
    {
        return [this](int c, int t, OtaProgressStatus s) {
            std::lock_guard l(m);
            reports.push_back({c, t, int(s)});
        };
    }
    // Gives a copy and removes nothing, so it can be polled while reports still arrive.
    std::vector<Report> take()
    {
        std::lock_guard l(m);
        return reports;
    }
    // Works on the copy from take and must not lock m itself: the mutex is not recursive, and take
    // would then block forever.
    std::vector<int> statuses()
    {
        std::vector<int> s;
        for (const auto& r : take())
            s.push_back(r.status);
        return s;
    }
};

// The script applies to the next hand created, so it has to be set before the factory is called.
// Without the packet delay an update runs through at once.
std::unique_ptr<KaldorM2> openQuickHand()
{
    sim::HandScript s;
    s.firmwarePacketDelayMs = 0;
    sim::setNextHandScript(s);
    return KaldorM2::createHandByZlgcan(HandType::Right, 1, 0, 0);
}

// An update of "x.bin" on a thread of its own, so that the test acts on the
// hand meanwhile; the thread is joined at the latest when this goes.
struct UpdateInBackground {
    // The thread uses hand and rec by reference, so both have to be declared before this object
    // and outlive it.
    UpdateInBackground(KaldorM2& hand, Recorder& rec)
        : worker([this, &hand, &rec] {
              hand.UpdateFirmware("x.bin", rec.callback());
              done = true;
          })
    {
    }
    ~UpdateInBackground() { join(); }
    // May be called more than once: after the first join the thread is no longer joinable, and the
    // destructor then does nothing.
    void join()
    {
        if (worker.joinable())
            worker.join();
    }

    // Declared before worker because members are initialised in this order, and the thread may set
    // the flag as soon as it starts.
    std::atomic<bool> done{false};
    std::thread worker;
};

} // namespace

namespace QTest {
// Qt Test frees the returned text with delete[], so it has to be a copy made by qstrdup.
template <> char* toString(const Report& r)
{
    return qstrdup(QByteArray("(" + QByteArray::number(r.current) + ", " + QByteArray::number(r.total) + ", "
                              + QByteArray::number(r.status) + ")")
                       .constData());
}
} // namespace QTest

class TstKaldorFirmware : public QObject {
    Q_OBJECT

private slots:
    void init() { sim::reset(); }

    void fileErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("create");
        QTest::addColumn<int>("code");
        QTest::newRow("missing") << "absent.bin" << false << OtaError::FileNotFound;
        QTest::newRow("empty") << "empty.bin" << true << OtaError::FileEmpty;
        // With an empty name the path is that of the temporary folder itself, which must count as
        // not found.
        QTest::newRow("folder") << "" << false << OtaError::FileNotFound;
    }

    void fileErrors()
    {
        QFETCH(QString, name);
        QFETCH(bool, create);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (create) {
            // Opening for writing is enough to create the file with 0 bytes, and f closes it at
            // the end of the block.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        auto hand = openQuickHand();
        Recorder rec;
        hand->UpdateFirmware(path.toStdString(), rec.callback());
        QFETCH(int, code);
        // A file error gives exactly one report, with the error code in place of the progress, a
        // total of 0 and status -1.
        QCOMPARE(rec.take(), (std::vector<Report>{{code, 0, -1}}));
        QVERIFY(!sim::state(*hand).upgradeMode);
    }

    void runFromFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fw 固件.bin"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2500, '\x5a')); // three packets of 1024 bytes
        // Closing flushes the bytes, so the library finds the full size when it opens the path.
        f.close();

        auto hand = openQuickHand();
        Recorder rec;
        hand->UpdateFirmware(path.toUtf8().toStdString(), rec.callback());
        // Status 4 comes once for each packet: 2500 bytes at 1024 each round up to 3. Those
        // reports are at indexes 3 to 5 and count from 1 to 3.
        QCOMPARE(rec.statuses(), (std::vector<int>{1, 2, 3, 4, 4, 4, 5, 6, 7, 8, 0}));
        const auto reports = rec.take();
        QCOMPARE(reports[0], (Report{0, 3, 1}));
        QCOMPARE(reports[3], (Report{1, 3, 4}));
        QCOMPARE(reports[5], (Report{3, 3, 4}));
        for (const auto& r : reports)
            QCOMPARE(r.total, 3);
        QVERIFY(sim::journalCount("UpdateFirmware", sim::handId(*hand)) == 1);
        QVERIFY(!sim::state(*hand).upgradeMode);
    }

    void scriptedStatuses()
    {
        auto hand = openQuickHand();
        // Scripted steps take the place of a real file, so the path below need not exist. A step
        // gives status, progress, total and delay; in the failed one the progress field carries
        // the error code, -6.
        sim::setFirmwareSteps(*hand, {{OtaProgressStatus::FileLoaded, 0, 5, 0},
                                      {OtaProgressStatus::Transferring, 1, 5, 0},
                                      {OtaProgressStatus::Retrying, 2, 5, 0},
                                      {OtaProgressStatus::Failed, OtaError::TransferTimeout, 5, 0}});
        Recorder rec;
        hand->UpdateFirmware("/does/not/matter.bin", rec.callback());
        QCOMPARE(rec.take(), (std::vector<Report>{{0, 5, 1}, {1, 5, 4}, {2, 5, 9}, {-6, 5, -1}}));
    }

    void exitUpgradeModeWhileUpdateBlocks()
    {
        auto hand = openQuickHand();
        // The delay of a step passes before it is reported. The 60000 of the second step therefore
        // holds the update right after FileLoaded, far longer than this test runs.
        sim::setFirmwareSteps(*hand, {{OtaProgressStatus::FileLoaded, 0, 100, 0},
                                      {OtaProgressStatus::Transferring, 1, 100, 60000},
                                      {OtaProgressStatus::Success, 100, 100, 0}});
        Recorder rec;
        UpdateInBackground update(*hand, rec);
        // Once the first report is in, the update is known to be waiting in the long step.
        QTRY_COMPARE(rec.take().size(), std::size_t(1));
        QVERIFY(sim::state(*hand).upgradeMode);

        // The hand still answers other calls while the update waits.
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(hand->GetAllJointPositions().size(), std::size_t(12));
        Recorder second; // one update at a time
        hand->UpdateFirmware("y.bin", second.callback());
        QCOMPARE(second.take(), (std::vector<Report>{{OtaError::Busy, 0, -1}}));
        QVERIFY(hand->ExitUpgradeMode(0));
        // Had any of these calls waited for the running update, the time would be far above this
        // limit.
        QVERIFY(timer.elapsed() < 1000);

        QTRY_VERIFY_WITH_TIMEOUT(update.done.load(), 2000);
        update.join();
        // The waiting step is never reported: Aborted follows FileLoaded directly and keeps the
        // total of the running update.
        QCOMPARE(rec.take(), (std::vector<Report>{{0, 100, 1}, {OtaError::Aborted, 100, -1}}));
        QVERIFY(!sim::state(*hand).upgradeMode);
        QVERIFY(hand->ExitUpgradeMode(0)); // nothing running: already out of upgrade mode
    }

    void linkLostDuringUpdate()
    {
        auto hand = openQuickHand();
        sim::setFirmwareSteps(*hand, {{OtaProgressStatus::FileLoaded, 0, 10, 0},
                                      {OtaProgressStatus::Transferring, 1, 10, 60000}});
        Recorder rec;
        UpdateInBackground update(*hand, rec);
        QTRY_COMPARE(rec.take().size(), std::size_t(1));
        sim::dropLink(*hand);
        QTRY_VERIFY_WITH_TIMEOUT(update.done.load(), 2000);
        update.join();
        // The loss of the link ends the wait and is reported as a timeout through the callback.
        QCOMPARE(rec.take().back(), (Report{OtaError::TransferTimeout, 10, -1}));
        // Started with the link already down, an update throws instead of reporting.
        QVERIFY_THROWS_EXCEPTION(std::exception, hand->UpdateFirmware("x.bin", rec.callback()));
    }

    void twoThreadsOnOneHand()
    {
        auto hand = KaldorM1::createHandByZlgcan(HandType::Right, 1, 0, 0);
        Kaldor* k = hand.get();
        auto* priv = dynamic_cast<PrivateKaldor*>(k);
        auto* k10 = dynamic_cast<IK10TactileSensor1D*>(k);
        constexpr int kRounds = 1500;
        // The workers just count what went wrong, and the check is made on the test thread after
        // the joins.
        std::atomic<int> failures{0};
        auto poller = [&] {
            for (int i = 0; i < kRounds; ++i) {
                if (k->GetAllJointPositions().size() != 10 || k10->GetAllTactileData().size() != 7)
                    ++failures;
                priv->GetAllAxisCurrent();
                k->GetVendorInfo();
            }
        };
        // Moves the joints, switches the motors off in one round out of seven and reads the state,
        // all while the pollers read the same hand.
        auto commander = [&] {
            for (int i = 0; i < kRounds; ++i) {
                k->SetAllJointPositions(std::vector<uint16_t>(10, uint16_t(i % 4096)));
                k->MixControlByPT({uint16_t(i % 100)}, {300});
                priv->SetMotorEnable(i % 7 != 0);
                sim::state(*k);
            }
        };
        // Two pollers and one commander with 1500 rounds each must leave 3000 reads and 1500
        // writes in the journal; a smaller number would mean that an entry was lost.
        std::thread a(poller), b(commander), c(poller);
        a.join();
        b.join();
        c.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(sim::journalCount("GetAllJointPositions", sim::handId(*k)), 2 * kRounds);
        QCOMPARE(sim::journalCount("SetAllJointPositions", sim::handId(*k)), kRounds);
    }
};

QTEST_GUILESS_MAIN(TstKaldorFirmware)
#include "tst_kaldorfirmware.moc"
