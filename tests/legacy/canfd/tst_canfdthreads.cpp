// The CAN-FD driver's threads, driven from plain threads so the thread
// sanitizer pass sees every hand-off: requests sent as on the window's worker
// thread, the driver's receive thread decoding the simulated hand's answers
// into its lists and tactile records, the window's copies of those, and the
// adapter closed and opened again by the window meanwhile.
#include "legacy/canfd/driver/CanFdControlManager.h"
#include "zlgcan/ZlgSimControl.h"
#include "zlgcan/zlgcan.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

constexpr int kAdapter = 3;

bool openAndStart(CanFdControlManager& m)
{
    return m.openDevice(QStringLiteral("ZCAN_USBCANFD_200U"), kAdapter) && m.initChannel({});
}

// Runs `body` over and over on a thread of its own until destroyed.
class Loop {
public:
    template <typename Body>
    explicit Loop(Body body)
        : thread_([this, body] {
            while (!stop_.load())
                body();
        })
    {
    }
    ~Loop()
    {
        stop_.store(true);
        thread_.join();
    }

private:
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};

template <typename Condition>
bool spinUntil(Condition&& condition)
{
    const QDeadlineTimer deadline(20000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

class tst_CanFdThreads : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        zlgsim::reset();
        zlgsim::setJointCount(kAdapter, 12);
    }

    void sendDecodeCopyAndReopenAtOnce()
    {
        CanFdControlManager m(2);
        QVERIFY(openAndStart(m));
        std::atomic<int> rounds {0};
        std::atomic<int> decoded {0};
        std::atomic<bool> failed {false};
        {
            // The window's worker thread: every kind of request, through all three slots.
            Loop sender([&] {
                m.send_canfd_data_clicket_qbytearray(CanFdFrame {FdCmdPositionControl, 0, 0}, QByteArray(1, 0));
                m.send_canfd_data_clicket_copied(CanFdFrame {FdCmdTemperatureReport, 0, 0}, QByteArray());
                m.send_canfd_data_clicket_copied(CanFdFrame {FdCmdTactileData, uint8_t(1 + rounds % 7), 0},
                                                 QByteArray());
                m.send_canfd_btye_clicket(CanFdFrame {FdCmdOtaRequest, FdOtaRestart, 1}, QByteArray(4, 0), 4);
                m.send_canfd_data_clicket_qbytearray(CanFdFrame {250, 0, 0}, QByteArray(1, 0)); // past the table
                ++rounds;
            });
            // The window's thread: the copies it takes for its pages.
            Loop reader([&] {
                const QList<int> positions = m.positions();
                const QList<int> temperatures = m.commandValues(FdCmdTemperatureReport);
                const QList<int> joint = m.jointValues(3);
                const QMap<int, QList<int>> tactile = m.tactileRecordsCopy();
                QList<int> record;
                {
                    std::lock_guard lock(m.tactileMutex);
                    record = m.tactileRecords.value(0);
                }
                if (joint.size() != 4 || (!record.isEmpty() && record.size() != 25))
                    failed = true;
                for (const QList<int>& r : tactile)
                    failed = failed || r.size() != 25;
                if (positions.size() == 12 && temperatures.size() == 12 && m.replyState[FdCmdTemperatureReport] == 1
                    && m.otaStatus.load() == 0)
                    ++decoded;
            });
            // Meanwhile the adapter goes and comes back, as the window's
            // reconnect after a firmware update does.
            for (int i = 0; i < 20; ++i) {
                const int before = rounds.load();
                QVERIFY(spinUntil([&] { return rounds.load() > before + 5; }));
                m.closeDevice();
                QVERIFY(!m.started.load());
                QVERIFY(openAndStart(m));
            }
            QVERIFY(spinUntil([&] { return decoded.load() > 0 && m.tactileRecordsCopy().size() == 7; }));
        }
        QVERIFY(!failed.load());
        m.closeDevice();
    }

    // The receive thread decodes while another thread feeds the same
    // decoder (the fuzzer's way in) and the window copies the results.
    void twoDecodersAndACopier()
    {
        zlgsim::setJointCount(kAdapter, 10);
        CanFdControlManager m(1);
        QVERIFY(openAndStart(m));
        ZcanFdReceiveRecord records[3] {};
        records[0].frame.id = ZCAN_ID_EXTENDED | (uint32_t(FdCmdPositionControl) << 16) | 0x0101;
        records[0].frame.len = 20;
        records[1].frame.id = ZCAN_ID_EXTENDED | (3u << 24) | (uint32_t(FdCmdTactileData) << 16) | 0x0101;
        records[1].frame.len = 10;
        records[2].frame.id = 0x123;
        records[2].frame.len = 4;
        records[2].frame.data[0] = 0x07; // one joint's position in a standard frame
        records[2].frame.data[1] = 2;
        std::atomic<int> fed {0};
        {
            Loop feeder([&] {
                m.handleRecords(records, 3);
                ++fed;
            });
            Loop sender([&] {
                m.send_canfd_data_clicket_qbytearray(CanFdFrame {FdCmdCurrentReport, 0, 0}, QByteArray(1, 0));
            });
            QVERIFY(spinUntil([&] {
                return fed.load() > 200 && m.commandValues(FdCmdCurrentReport).size() == 10
                    && m.tactileRecordsCopy().value(2).size() == 25 && m.positions().size() == 10;
            }));
        }
        m.closeDevice();
    }
};

QTEST_GUILESS_MAIN(tst_CanFdThreads)
#include "tst_canfdthreads.moc"
