// The simulated hand library: motion, interfaces per class, fault injection,
// journal, scripts and scans.

#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QElapsedTimer>
#include <QList>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <thread>

#include <functional>

using namespace corvane::kaldor;

// Data columns carry their values in a QVariant, which needs these declarations. They must stand
// outside any namespace, hence the full names.
Q_DECLARE_METATYPE(std::function<std::unique_ptr<corvane::kaldor::Kaldor>()>)
Q_DECLARE_METATYPE(corvane::kaldor::sim::FaultKind)

namespace {

using Factory = std::function<std::unique_ptr<Kaldor>()>;

// Gives null when a matching factory fault is waiting, as factoryFaults shows. Tests that set no
// such fault use the result directly.
std::unique_ptr<KaldorM1> openM1()
{
    return KaldorM1::createHandByZlgcan(HandType::Right, 1, 0, 0);
}

// Compares whole lines, so the arguments of a journalled call have to agree as well as its name.
bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

class TstKaldorHand : public QObject {
    Q_OBJECT

private slots:
    // Scripts, faults and the journal belong to the simulator and not to a hand, so a test would
    // otherwise start with what the one before it left.
    void init() { sim::reset(); }

    void positionSetpointMovesAtFiniteSpeed()
    {
        auto hand = openM1();
        // From here on time passes for this hand in advanceClock alone, so positions on the way to
        // a target can be checked exactly.
        sim::useManualClock(*hand);
        QCOMPARE(hand->GetAllJointPositions(), std::vector<int16_t>(10, 0));

        QCOMPARE(hand->SetJointPosition(1, 2000), int16_t(0)); // feedback: where the joint was
        // Joint 1 travels 2000 positions per second when no speed is given, so 250 ms bring it to
        // 500.
        sim::advanceClock(*hand, 250);
        QCOMPARE(hand->GetAllJointPositions()[0], int16_t(500));
        QVERIFY(hand->GetAllJointMotorVelocity()[0] > 0);
        // Kept for the check below that a joint at rest draws less current than a moving one.
        const int16_t movingCurrent = hand->GetAllJointMotorCurrent()[0];
        QCOMPARE(hand->GetAllJointPositions()[1], int16_t(0));

        // The remaining 1500 positions take 750 ms; the rest of the time shows that the joint
        // stops at its target and does not run past it.
        sim::advanceClock(*hand, 5000);
        QCOMPARE(hand->GetAllJointPositions()[0], int16_t(2000));
        QCOMPARE(hand->GetAllJointMotorVelocity()[0], int16_t(0));
        QVERIFY(hand->GetAllJointMotorCurrent()[0] < movingCurrent);

        // Back down at the speed a mixed command asks for: 4000 units = 1000 positions per second.
        hand->MixControlByPVT({1000}, {4000}, {300});
        // Half a second at 1000 positions per second takes the joint from 2000 down to 1500, not
        // yet to its target of 1000.
        sim::advanceClock(*hand, 500);
        QCOMPARE(hand->GetAllJointPositions()[0], int16_t(1500));

        // Targets are held to the travel and to the soft limits.
        auto* cal = dynamic_cast<IKaldorCalibrator*>(hand.get());
        // The limit is set for joint 2 alone. Joints are numbered from 1, so 11 does not exist on
        // this hand and is refused.
        QVERIFY(cal->SetMaxLimit(2, 3000));
        QVERIFY(!cal->SetMaxLimit(11, 3000));
        // Four values for ten joints are accepted. Joint 2 asks for 5000 and is held at its soft
        // limit of 3000; joint 4 asks for 9000 and is held at the end of travel, 4095.
        hand->SetAllJointPositions({0, 5000, 0, 9000});
        sim::advanceClock(*hand, 10000);
        const auto p = hand->GetAllJointPositions();
        QCOMPARE(p[1], int16_t(3000));
        QCOMPARE(p[3], int16_t(4095));
        // A joint that does not exist gives -1 as its feedback.
        QCOMPARE(hand->SetJointPosition(11, 100), int16_t(-1));
    }

    // Checks that a velocity command runs until it is replaced, and that a position command given
    // while the motors are off is carried out once they are on again.
    void velocityDriveAndDisabledMotors()
    {
        auto hand = openM1();
        sim::useManualClock(*hand);
        auto* priv = dynamic_cast<PrivateKaldor*>(hand.get());

        // 4000 units are 1000 positions per second. Joint 1 gets to 1000 in one second, while
        // joint 2 is driven downward from 0 and has nowhere to go.
        hand->SetAllJointMotorVelocity({4000, -4000});
        sim::advanceClock(*hand, 1000);
        QCOMPARE(hand->GetAllJointPositions()[0], int16_t(1000));
        QCOMPARE(hand->GetAllJointPositions()[1], int16_t(0)); // stopped at its end of travel
        // Zero velocity stops the drive, so the next second adds nothing to the 1000 already
        // reached.
        hand->SetAllJointMotorVelocity(std::vector<int16_t>(10, 0));
        sim::advanceClock(*hand, 1000);
        QCOMPARE(hand->GetAllJointPositions()[0], int16_t(1000));

        priv->SetMotorEnable(false);
        QVERIFY(!priv->GetMotorEnable());
        // The target is taken but the joint stays at 1000 and draws no current as long as the
        // motors are off.
        hand->SetJointPosition(1, 3000);
        sim::advanceClock(*hand, 2000);
        QCOMPARE(hand->GetAllJointPositions()[0], int16_t(1000));
        QCOMPARE(hand->GetAllJointMotorCurrent()[0], int16_t(0));
        priv->SetMotorEnable(true);
        // The 2000 positions from 1000 to 3000 need one second, half of the time given.
        sim::advanceClock(*hand, 2000);
        QCOMPARE(hand->GetAllJointPositions()[0], int16_t(3000));
    }

    void libraryWideManualClock()
    {
        // Set before any hand exists, so that the hands opened afterwards start on the manual
        // clock.
        sim::useManualClock(true);
        auto a = openM1();
        auto b = KaldorM2::createHandByZlgcan(HandType::Left, 2, 0, 1);
        a->SetJointPosition(1, 1000);
        b->SetJointPosition(12, 1000); // down from the M2's rest at 2000
        // Without a hand as argument the step reaches both hands: 500 positions in 250 ms, upward
        // for the one and downward for the other.
        sim::advanceClock(250);
        QCOMPARE(a->GetAllJointPositions()[0], int16_t(500));
        QCOMPARE(b->GetAllJointPositions()[11], int16_t(1500));
    }

    void classesOfferTheirInterfaces_data()
    {
        // A row holds a function that opens the hand and not the hand itself. The rows are built
        // before init runs for them, so a hand made here would come before the reset.
        QTest::addColumn<Factory>("open");
        QTest::addColumn<int>("joints");
        QTest::addColumn<bool>("priv");
        QTest::addColumn<bool>("calibrator");
        QTest::addColumn<bool>("controlMode");
        QTest::addColumn<bool>("k10");
        QTest::addColumn<bool>("u16");
        QTest::addColumn<QString>("model");

        QTest::newRow("M1") << Factory([] { return KaldorM1::createHandByZlgcan(HandType::Right, 1, 0, 0); })
                            << 10 << true << true << false << true << false << "KALDOR-M1";
        QTest::newRow("M2") << Factory([] { return KaldorM2::createHandByWcan(HandType::Right, 1, 0, 0); })
                            << 12 << true << true << true << false << false << "KALDOR-M2";
        QTest::newRow("M3") << Factory([] { return KaldorM3::createHandByZlgCanTcp(HandType::Right, 1, "192.168.0.178", 8000, 0); })
                            << 4 << true << true << false << true << false << "KALDOR-M3";
        QTest::newRow("M4") << Factory([] { return KaldorM4::createHandByZlgcan(HandType::Right, 1, 0, 0, "192.168.1.30", 19009); })
                            << 20 << true << true << true << false << false << "KALDOR-M4";
        QTest::newRow("M5") << Factory([] { return KaldorM5::createHandByWcan(HandType::Left, 1, std::string("W1"), 0); })
                            << 10 << true << true << false << false << false << "KALDOR-M5";
        QTest::newRow("G3") << Factory([] { return GrapnelG3::createHandByZlgcan(HandType::Right, 1, 0, 1); })
                            << 1 << true << false << false << false << true << "GRAPNEL-G3";
        QTest::newRow("G1") << Factory([] { return GrapnelG1::createHandByUSB(); })
                            << 1 << false << false << false << false << false << "GRAPNEL-G1";
        // The same class over another link, with the same expectations as the first row: the link
        // must not change what the hand offers.
        QTest::newRow("M1 over RS485") << Factory([] { return KaldorM1::createHandByRs485(HandType::Right, 3, "ttySIM1", 460800); })
                                       << 10 << true << true << false << true << false << "KALDOR-M1";
    }

    void classesOfferTheirInterfaces()
    {
        QFETCH(Factory, open);
        QFETCH(int, joints);
        auto hand = open();
        QVERIFY(hand);
        QCOMPARE(int(hand->connected), 1);
        QCOMPARE(int(hand->GetAllJointPositions().size()), joints);
        QCOMPARE(int(hand->GetAllJointMotorTemperature().size()), joints);
        QCOMPARE(int(hand->GetAllJointMotorErrorReport().size()), joints);
        QFETCH(bool, priv);
        QFETCH(bool, calibrator);
        QFETCH(bool, controlMode);
        QFETCH(bool, k10);
        QFETCH(bool, u16);
        // dynamic_cast gives null when the object does not implement the interface, so each
        // comparison turns into the bool that the row expects.
        QCOMPARE(dynamic_cast<PrivateKaldor*>(hand.get()) != nullptr, priv);
        QCOMPARE(dynamic_cast<IKaldorCalibrator*>(hand.get()) != nullptr, calibrator);
        QCOMPARE(dynamic_cast<IControlMode*>(hand.get()) != nullptr, controlMode);
        QCOMPARE(dynamic_cast<IK10TactileSensor1D*>(hand.get()) != nullptr, k10);
        QCOMPARE(dynamic_cast<ITactileSensor1DU16*>(hand.get()) != nullptr, u16);

        const auto v = hand->GetVendorInfo();
        // QTEST compares with the model column of the current row.
        QTEST(QString::fromStdString(v.productModel), "model");
        QCOMPARE(int(v.dof), joints);
        QCOMPARE(v.serialNumber.size(), std::size_t(19));
        // The single-joint gripper of the G1 row has no such interface, so these checks are passed
        // over there.
        if (auto* p = dynamic_cast<PrivateKaldor*>(hand.get())) {
            QCOMPARE(p->GetProductSerialNumber().ToString(), v.serialNumber);
            QCOMPARE(int(p->GetAllAxisPos().size()), joints);
            QCOMPARE(int(p->GetAllAxisAngleRange().size()), joints);
        }
    }

    void deviceIdentity()
    {
        auto hand = KaldorM2::createHandByZlgcan(HandType::Left, 7, 0, 1);
        QCOMPARE(int(hand->GetDeviceId()), 7);
        const auto d = hand->GetDeviceInfo();
        QCOMPARE(int(d.deviceId), 7);
        QCOMPARE(d.handType, HandType::Left);
        // The side can be changed after creation, and the device info must follow it.
        hand->SetHandType(HandType::Right);
        QCOMPARE(hand->GetDeviceInfo().handType, HandType::Right);
        QCOMPARE(hand->GetVendorInfo().softwareVersion.ToString(), std::string("1.8.4"));
        // ToString writes three of the four parts and leaves out the last, here 7.
        QCOMPARE((Version{4, 5, 6, 7}).ToString(), std::string("4.5.6"));
        QCOMPARE(int(hand->GetVendorInfo().voltage), 24000);

        auto* priv = dynamic_cast<PrivateKaldor*>(hand.get());
        // 19 characters, the length that classesOfferTheirInterfaces expects of a serial number.
        const std::string sn = "KM2TEST000000000042";
        QVERIFY(priv->SetProductSerialNumber({sn.begin(), sn.end()}));
        QCOMPARE(priv->GetProductSerialNumber().ToString(), sn);
        QCOMPARE(int(priv->GetVersionInfo().kind), int(ProductType::KaldorM2));
        // The text ends at the first zero byte, so the C behind it does not appear.
        QCOMPARE((ProductSerialNumber{{'A', 'B', 0, 'C'}}).ToString(), std::string("AB"));

        hand->SetRequestInterval(4);
        hand->SetReceiveTimeout(250);
        hand->SetSendTimeout(100);
        QCOMPARE(hand->GetRequestInterval(), 4);
        // The two timeouts are checked through the simulator's view of the hand, which also shows
        // the link as text.
        const auto st = sim::state(*hand);
        QCOMPARE(st.receiveTimeoutMs, 250);
        QCOMPARE(st.sendTimeoutMs, 100);
        QCOMPARE(st.link, std::string("zlgcan index=0 channel=1"));
    }

    void faultsDoWhatTheySay_data()
    {
        QTest::addColumn<sim::FaultKind>("kind");
        QTest::newRow("throw") << sim::FaultKind::Throw;
        QTest::newRow("empty") << sim::FaultKind::Empty;
        QTest::newRow("latency") << sim::FaultKind::Latency;
    }

    // Runs one plan for each kind of fault: of four position reads the first is skipped, the next
    // two are hit and the last is normal again.
    void faultsDoWhatTheySay()
    {
        QFETCH(sim::FaultKind, kind);
        auto hand = openM1();
        sim::Fault f;
        f.kind = kind;
        f.operation = "GetAllJointPositions";
        // count is the number of calls hit, and skip the number of matching calls let through
        // before that.
        f.count = 2;
        f.skip = 1;
        f.latencyMs = 60;
        f.message = "bus off";
        sim::addFault(*hand, f);

        QCOMPARE(hand->GetAllJointPositions().size(), std::size_t(10)); // skipped
        // A call of another name is not affected and does not use up the count either, or the loop
        // below would see one hit too few.
        QCOMPARE(hand->GetAllJointMotorCurrent().size(), std::size_t(10)); // other calls untouched
        for (int i = 0; i < 2; ++i) {
            QElapsedTimer timer;
            timer.start();
            switch (kind) {
            case sim::FaultKind::Throw:
                try {
                    hand->GetAllJointPositions();
                    QFAIL("no exception");
                } catch (const std::exception& e) {
                    // The message set in the fault is what the exception carries.
                    QCOMPARE(std::string(e.what()), std::string("bus off"));
                }
                break;
            case sim::FaultKind::Empty:
                QVERIFY(hand->GetAllJointPositions().empty());
                break;
            default:
                QCOMPARE(hand->GetAllJointPositions().size(), std::size_t(10));
                // A delayed call still gives its full answer. The limit is 5 ms below the 60 asked
                // for, to leave the timer some room.
                QVERIFY(timer.elapsed() >= 55);
                break;
            }
        }
        QCOMPARE(hand->GetAllJointPositions().size(), std::size_t(10)); // count used up
        // None of the three kinds takes the link down; the Drop kind does that, see droppedLink.
        QCOMPARE(int(hand->connected), 1);
    }

    void emptyFaultDropsCommandsAndAnyCallFaultHitsEverything()
    {
        auto hand = openM1();
        sim::useManualClock(*hand);
        // The fields are kind, operation and count, followed by zeros for no skipping and no
        // delay, and an empty message.
        sim::addFault(*hand, {sim::FaultKind::Empty, "SetAllJointPositions", 1, 0, 0, {}});
        QVERIFY(hand->SetAllJointPositions({1000}).empty());
        sim::advanceClock(*hand, 5000);
        QCOMPARE(hand->GetAllJointPositions()[0], int16_t(0)); // the command never arrived

        // An empty operation name matches any call, and a count of -1 does not run out, so both
        // calls below throw until clearFaults is called.
        sim::addFault(*hand, {sim::FaultKind::Throw, "", -1, 0, 0, {}});
        QVERIFY_THROWS_EXCEPTION(std::exception, hand->GetVendorInfo());
        QVERIFY_THROWS_EXCEPTION(std::exception, hand->SetJointPosition(1, 5));
        sim::clearFaults(*hand);
        QCOMPARE(hand->GetAllJointPositions().size(), std::size_t(10));
    }

    void droppedLink()
    {
        auto hand = openM1();
        // The fault is tied to the temperature read, so the link goes down in the middle of normal
        // use: the position read before it still works.
        sim::addFault(*hand, {sim::FaultKind::Drop, "GetAllJointMotorTemperature", 1, 0, 0, {}});
        QCOMPARE(hand->GetAllJointPositions().size(), std::size_t(10));
        // The call that drops the link comes back empty itself and does not throw.
        QVERIFY(hand->GetAllJointMotorTemperature().empty());
        QCOMPARE(int(hand->connected), 0);
        QVERIFY(hand->GetAllJointPositions().empty());
        QVERIFY(hand->GetVendorInfo().productModel.empty());
        QVERIFY(!hand->ExitUpgradeMode(0)); // no answer, no exception
        // On a dead link the reads above come back empty, while these two commands throw. A caller
        // has to be ready for both forms of failure.
        QVERIFY_THROWS_EXCEPTION(std::exception, hand->SetAllJointPositions({100}));
        QVERIFY_THROWS_EXCEPTION(std::exception, dynamic_cast<PrivateKaldor*>(hand.get())->SetMotorEnable(true));
        hand->SetReceiveTimeout(30); // local settings still work

        // The same hand object becomes usable again; it need not be reopened.
        sim::restoreLink(*hand);
        QCOMPARE(int(hand->connected), 1);
        QCOMPARE(hand->GetAllJointPositions().size(), std::size_t(10));
    }

    void factoryFaults()
    {
        // The name without a class matches the factory of any class. With a count of 1 the first
        // open gives null and the second one succeeds.
        sim::addLibraryFault({sim::FaultKind::Empty, "createHandByZlgcan", 1, 0, 0, {}});
        QVERIFY(!openM1());
        QVERIFY(openM1());

        // A class-qualified fault hits that class only.
        sim::addLibraryFault({sim::FaultKind::Drop, "KaldorM2::createHandByZlgcan", 1, 0, 0, {}});
        // The M1 uses a factory of the same name and must neither be hit by the fault nor use it
        // up.
        auto m1 = openM1();
        QCOMPARE(int(m1->connected), 1);
        auto m2 = KaldorM2::createHandByZlgcan(HandType::Right, 1, 0, 0);
        QVERIFY(m2);
        // Drop in a factory gives a hand that exists but is not connected, unlike Empty, which
        // gives no hand at all.
        QCOMPARE(int(m2->connected), 0);

        sim::addLibraryFault({sim::FaultKind::Throw, "createHandByUsb", 1, 0, 0, "port busy"});
        QVERIFY_THROWS_EXCEPTION(std::exception, KaldorM1::createHandByUsb(HandType::Right, 1, "ttySIM0", 460800));
        // A factory call that throws is still journalled, under its class name.
        QCOMPARE(sim::journalCount("KaldorM1::createHandByUsb"), 1);
    }

    void journalRecordsCallsWithArguments()
    {
        auto a = KaldorM1::createHandByZlgcan(HandType::Right, 1, 0, 0);
        auto b = KaldorM4::createHandByWcan(HandType::Left, 2, std::string("WCAN-7"), 1, "10.0.0.5", 19009);
        auto c = KaldorM3::createHandByZlgCanTcp(HandType::Right, 3, "192.168.0.178", 8000, 1);
        auto d = GrapnelG1::createHandByUSB();
        a->SetAllJointPositions({1, 2, 3});
        b->MixControlByPT({10, 20}, {300, 300});
        dynamic_cast<IControlMode*>(b.get())->SetAllJointControlMode({7, 7});
        // Logging is switched on with an empty function as its sink, which the journal shows as
        // sink=empty.
        a->SetComLog(true, {});
        ScanSerialDevices();
        KaldorM2::GetMinMaxMotorPosition(1);

        // Without a hand id the journal gives the calls of all hands along with factories, scans
        // and static getters. In the factory lines type=1 is the right hand and type=0 the left.
        const auto all = sim::journalTexts();
        for (const char* line : {
                 "KaldorM1::createHandByZlgcan(type=1,id=1,index=0,channel=0)",
                 "KaldorM4::createHandByWcan(type=0,id=2,adapter=WCAN-7,channel=1,host=10.0.0.5,port=19009)",
                 "KaldorM3::createHandByZlgCanTcp(type=1,id=3,host=192.168.0.178,port=8000,channel=1)",
                 "GrapnelG1::createHandByUSB()",
                 "SetAllJointPositions(positions=[1 2 3])",
                 "MixControlByPT(positions=[10 20],torques=[300 300])",
                 "SetAllJointControlMode(modes=[7 7])",
                 "SetComLog(enable=true,sink=empty)",
                 "ScanSerialDevices()",
                 "KaldorM2::GetMinMaxMotorPosition(joint=1)",
             })
            QVERIFY2(contains(all, line), line);

        // Per-hand view, in call order.
        const auto ofA = sim::journalTexts(sim::handId(*a));
        // The factory call that made the hand is not part of this view, which starts with the
        // first call on the hand itself.
        QCOMPARE(ofA, (std::vector<std::string>{"SetAllJointPositions(positions=[1 2 3])",
                                                "SetComLog(enable=true,sink=empty)"}));
        QCOMPARE(sim::journalCount("SetAllJointControlMode", sim::handId(*b)), 1);
        // Sequence numbers rise strictly across hands, so two entries never share one.
        const auto entries = sim::journal();
        for (std::size_t i = 1; i < entries.size(); ++i)
            QVERIFY(entries[i].seq > entries[i - 1].seq);

        // The id is fetched while the hand exists, because it is still needed to ask the journal
        // after the hand is gone.
        const int id = sim::handId(*a);
        a.reset();
        // Destroying a hand records a Close call, and its journal outlives it.
        QCOMPARE(sim::journalTexts(id).back(), std::string("Close()"));
        sim::clearJournal();
        QVERIFY(sim::journal().empty());
    }

    void comLogSink()
    {
        // The library delivers the lines from a thread of its own.
        auto hand = openM1();
        // Guards lines and threads, which the sink fills on the delivery thread.
        std::mutex m;
        std::vector<std::string> lines;
        std::set<std::thread::id> threads;
        auto sink = [&](const std::string& l) {
            std::lock_guard g(m);
            lines.push_back(l);
            threads.insert(std::this_thread::get_id());
        };
        // Takes the lock for the size alone, so that QTRY_COMPARE can poll it while lines come in.
        auto count = [&] {
            std::lock_guard g(m);
            return lines.size();
        };
        hand->SetComLog(true, sink);
        hand->GetAllJointPositions();
        // The line may arrive some time after the call returns, hence the polling. A count of 1
        // also shows that the call which turned the log on is not delivered.
        QTRY_COMPARE(count(), std::size_t(1));
        QVERIFY(lines[0].find("GetAllJointPositions()") != std::string::npos);
        // This call is delivered as the second line, and the read after it is no longer logged,
        // which makes two in all.
        hand->SetComLog(false, sink);
        hand->GetAllJointPositions();
        hand.reset(); // delivers what is queued and ends the thread
        QCOMPARE(count(), std::size_t(2)); // the switching call itself is logged last
        QCOMPARE(threads.size(), std::size_t(1));
        QVERIFY(*threads.begin() != std::this_thread::get_id());
    }

    // Scripts come in three scopes: for the next hand only, for every hand and for one product.
    // The first hand gets its faults from the first scope and its serial number from the second,
    // so the scopes add up field by field.
    void handScripts()
    {
        sim::HandScript next;
        next.vendorEmptyTries = 2;
        // Two values for a hand with ten joints: joint 2 has an error and the joints beyond the
        // list have none.
        next.motorErrors = std::vector<uint16_t>{0, 0x0010};
        next.errorWord = 0x0102;
        sim::setNextHandScript(next);
        sim::HandScript every;
        every.serialNumber = "SCRIPTED-SERIAL-001";
        sim::setEveryHandScript(every);
        sim::HandScript m4;
        // Overrides the 20 joints that an M4 otherwise has.
        m4.jointCount = 6;
        sim::setProductScript(ProductType::KaldorM4, m4);

        auto first = openM1();
        // The first two requests for vendor info come back empty, as scripted, and the third is
        // answered. Code that identifies a hand has to ask more than once.
        QVERIFY(first->GetVendorInfo().productModel.empty());
        QVERIFY(first->GetVendorInfo().productModel.empty());
        const auto v = first->GetVendorInfo();
        QCOMPARE(v.productModel, std::string("KALDOR-M1"));
        QCOMPARE(v.serialNumber, std::string("SCRIPTED-SERIAL-001"));
        const auto errors = first->GetAllJointMotorErrorReport();
        QCOMPARE(errors.size(), std::size_t(10));
        QCOMPARE(uint16_t(errors[1]), uint16_t(0x0010));
        QCOMPARE(errors[0].errorCode, uint16_t(0));
        QCOMPARE(dynamic_cast<PrivateKaldor*>(first.get())->GetErrorCode(), uint16_t(0x0102));

        auto second = openM1(); // the next-hand script was used up
        QCOMPARE(second->GetVendorInfo().productModel, std::string("KALDOR-M1"));
        // The script for every hand still applies to the second one, while the errors of the
        // used-up script are gone.
        QCOMPARE(second->GetVendorInfo().serialNumber, std::string("SCRIPTED-SERIAL-001"));
        QCOMPARE(uint16_t(second->GetAllJointMotorErrorReport()[1]), uint16_t(0));

        auto m4hand = KaldorM4::createHandByZlgcan(HandType::Right, 1, 0, 0, "10.0.0.5", 19009);
        QCOMPARE(m4hand->GetAllJointPositions().size(), std::size_t(6));
        // Sets errors on a hand that is already open; the three values go to joints 1 to 3.
        sim::setMotorErrors(*m4hand, {1, 2, 3});
        QCOMPARE(uint16_t(m4hand->GetAllJointMotorErrorReport()[2]), uint16_t(3));
        m4hand->ClearAllErrors();
        // Clearing must leave a report for each of the 6 joints, with no error in it, rather than
        // an empty list.
        QCOMPARE(m4hand->GetAllJointMotorErrorReport(), JointMotorErrorReports(6));
    }

    void scans()
    {
        auto zlg = ScanZlgCanfdDevices();
        QCOMPARE(zlg.size(), std::size_t(1));
        QCOMPARE(int(zlg[0].channelCount), 2);
        QCOMPARE(ScanWcanDevices().size(), std::size_t(1));
        const auto ports = ScanSerialDevices();
        QVERIFY(ports.size() >= 2);
        QCOMPARE(ports[0].portName, std::string("ttySIM0"));

        // The new list replaces the built-in adapter and does not add to it: the scan then finds 2
        // and not 3.
        sim::setZlgAdapters({{0, 1, ""}, {1, 0, "ZLG-B"}});
        QCOMPARE(ScanZlgCanfdDevices().size(), std::size_t(2));
        // Scans belong to no hand, so their faults are set on the library.
        sim::addLibraryFault({sim::FaultKind::Throw, "ScanWcanDevices", 1, 0, 0, {}});
        QVERIFY_THROWS_EXCEPTION(std::exception, ScanWcanDevices());
        sim::addLibraryFault({sim::FaultKind::Empty, "ScanSerialDevices", 1, 0, 0, {}});
        QVERIFY(ScanSerialDevices().empty());
        // The fault had a count of 1, so the next scan finds the ports again.
        QVERIFY(!ScanSerialDevices().empty());
    }

    void controlModesAndGestures()
    {
        auto hand = KaldorM2::createHandByZlgcan(HandType::Right, 1, 0, 0);
        sim::useManualClock(*hand);
        auto* cm = dynamic_cast<IControlMode*>(hand.get());
        // The M2 has 12 joints, so a full set of modes has 12 entries.
        cm->SetAllJointControlMode(std::vector<uint8_t>(12, 2));
        QCOMPARE(cm->GetAllJointControlMode(), std::vector<uint8_t>(12, 2));
        cm->SetJointControlMode(3, 4);
        QCOMPARE(int(cm->GetJointControlMode(3)), 4);
        cm->SetJointControlMode(13, 4); // no such joint: ignored
        QCOMPARE(cm->GetAllJointControlMode().size(), std::size_t(12));
        // The mode shows in no answer of the hand here, so it is read from the simulator's state.
        hand->SetPositionFineTuneMode(true);
        QVERIFY(sim::state(*hand).fineTune);

        const auto g = hand->GetHandGesturePositions(2);
        QCOMPARE(g.size(), std::size_t(12));
        // A number without a gesture gives an empty list, not an exception.
        QVERIFY(hand->GetHandGesturePositions(18).empty());
        // A gesture is a set of targets: the joints travel to them over time and end up exactly at
        // the positions that were listed.
        hand->SetHandGesture(2);
        sim::advanceClock(*hand, 5000);
        QCOMPARE(hand->GetAllJointPositions(), g);
        hand->SetHandGesture(-1); // unknown: ignored, nothing moves
        sim::advanceClock(*hand, 5000);
        QCOMPARE(hand->GetAllJointPositions(), g);
        hand->SetHandGesture(0); // the zero position of this hand is its open hand at 2000
        sim::advanceClock(*hand, 5000);
        QCOMPARE(hand->GetAllJointPositions(), std::vector<int16_t>(12, 2000));
    }

    // Built-in gestures are poses a user recognises, in each product's ranges.
    void gesturesAreRecognisablePoses()
    {
        auto m1 = openM1();
        // These are vector indexes; as joint numbers they would be 3, 5, 6, 8 and 10.
        const std::vector<int> bends{2, 4, 5, 7, 9}; // thumb, index, middle, ring, pinky bend (0-based)
        const auto open = m1->GetHandGesturePositions(1);
        const auto fist = m1->GetHandGesturePositions(2);
        const auto one = m1->GetHandGesturePositions(8);
        QCOMPARE(m1->GetHandGesturePositions(0), std::vector<int16_t>(10, 0));
        for (int j : bends)
            QCOMPARE(open[std::size_t(j)], int16_t(0));
        // The thumb is left out, since its bend need not reach the end of travel in a fist.
        for (int j : {4, 5, 7, 9})
            QCOMPARE(fist[std::size_t(j)], int16_t(4095));
        // The same finger stands at 4095 in the fist, while here the other three fingers stay
        // bent.
        QCOMPARE(one[4], int16_t(0)); // the index points
        for (int j : {5, 7, 9})
            QCOMPARE(one[std::size_t(j)], int16_t(4095));
        QVERIFY(open[1] > fist[1]); // the thumb swings out to open the hand
        QVERIFY(m1->GetHandGesturePositions(18).empty());

        auto m4 = KaldorM4::createHandByZlgcan(HandType::Right, 1, 0, 0, "192.168.1.30", 19009);
        const auto m4fist = m4->GetHandGesturePositions(2);
        QCOMPARE(m4fist.size(), std::size_t(20));
        // Each finger takes four joints and its root bend is the second of them, which gives
        // indexes 1, 5, 9 and 13.
        for (int finger = 0; finger < 4; ++finger)
            QCOMPARE(m4fist[std::size_t(finger * 4 + 1)], int16_t(4095)); // root bend of each finger
        // Gesture numbers are not the same across products: pointing is 4 here and 8 on the M1.
        const auto point = m4->GetHandGesturePositions(4);
        QCOMPARE(point[13], int16_t(0)); // index root stays straight

        // KaldorM2 counts down from its open hand at 2000: a bent finger stands at 0.
        auto m2 = KaldorM2::createHandByZlgcan(HandType::Right, 1, 0, 0);
        QCOMPARE(m2->GetHandGesturePositions(0), std::vector<int16_t>(12, 2000));
        const auto m2open = m2->GetHandGesturePositions(1);
        const auto m2fist = m2->GetHandGesturePositions(2);
        for (int j = 6; j < 12; ++j) // index, middle, ring, pinky and thumb bends
            QCOMPARE(m2open[std::size_t(j)], int16_t(2000));
        // Just the four fingers reach 0. Indexes 10 and 11 are the thumb, which the next check
        // only requires to leave its open position.
        for (int j = 6; j < 10; ++j)
            QCOMPARE(m2fist[std::size_t(j)], int16_t(0));
        QVERIFY(m2fist[10] < 2000 && m2fist[11] < 2000); // the thumb folds over
        QVERIFY(m2open[4] < m2fist[4]);                   // and swings out further to open the hand
        // Positions taken from a product with a range up to 4095 would show up here as values
        // above 2000.
        for (int number : {1, 2, 4})
            for (int16_t p : m2->GetHandGesturePositions(number))
                QVERIFY(p >= 0 && p <= 2000);

        auto g3 = GrapnelG3::createHandByZlgcan(HandType::Right, 1, 0, 1);
        // The gripper has one joint, so a gesture is a single position: 4095 for number 2 and
        // about half of that for number 1.
        QCOMPARE(g3->GetHandGesturePositions(2), std::vector<int16_t>{4095});
        QCOMPARE(g3->GetHandGesturePositions(1), std::vector<int16_t>{2048});
        QVERIFY(g3->GetHandGesturePositions(3).empty());
    }

    // Joint angles come in the library's own order, coupled joints included:
    // moving one joint changes exactly its own angle and those of the joints
    // it drives, and a full travel reaches the joint's range.
    void jointAnglesInLibraryOrder_data()
    {
        QTest::addColumn<Factory>("open");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("joint");
        QTest::addColumn<int>("end");            // the joint's position at the end of its travel
        QTest::addColumn<QList<int>>("changed"); // library indexes, the moved joint's own first
        QTest::addColumn<double>("fullDegrees"); // its angle at full travel

        // Named once because the rows share them. As in classesOfferTheirInterfaces, the hand
        // itself is opened in the test.
        const Factory m1Right([] { return KaldorM1::createHandByZlgcan(HandType::Right, 1, 0, 0); });
        const Factory m1Left([] { return KaldorM1::createHandByZlgcan(HandType::Left, 1, 0, 0); });
        const Factory m5([] { return KaldorM5::createHandByWcan(HandType::Right, 1, std::string("W1"), 0); });
        const Factory m2([] { return KaldorM2::createHandByWcan(HandType::Right, 1, 0, 0); });
        const Factory m2Left([] { return KaldorM2::createHandByWcan(HandType::Left, 1, 0, 0); });
        const Factory m4([] { return KaldorM4::createHandByZlgcan(HandType::Right, 1, 0, 0, "192.168.1.30", 19009); });

        // Joints are counted from 1, angles from 0. The M1 has 10 joints but gives 16 angles,
        // because the coupled joints have angles of their own.
        QTest::newRow("M1 thumb roll") << m1Right << 16 << 1 << 4095 << QList<int>{0} << 69.31;
        // Joint 3 moves its own angle at index 2 and takes the two coupled ones at 3 and 4 along.
        QTest::newRow("M1 thumb bend drives PIP and DIP") << m1Right << 16 << 3 << 4095 << QList<int>{2, 3, 4} << 48.28;
        // The angle ends at 0 but is still expected in the list of changes, so this swing must
        // start away from 0.
        QTest::newRow("M1 index swing") << m1Right << 16 << 4 << 4095 << QList<int>{5} << 0.0;
        QTest::newRow("M1 index bend drives DIP") << m1Right << 16 << 5 << 4095 << QList<int>{6, 7} << 84.93;
        QTest::newRow("M1 middle bend drives DIP") << m1Right << 16 << 6 << 4095 << QList<int>{8, 9} << 84.93;
        QTest::newRow("M1 ring swing") << m1Right << 16 << 7 << 4095 << QList<int>{10} << 9.7;
        QTest::newRow("M1 ring bend drives DIP") << m1Right << 16 << 8 << 4095 << QList<int>{11, 12} << 84.93;
        QTest::newRow("M1 pinky swing") << m1Right << 16 << 9 << 4095 << QList<int>{13} << 10.6;
        QTest::newRow("M1 pinky bend drives DIP") << m1Right << 16 << 10 << 4095 << QList<int>{14, 15} << 84.93;
        // On the left hand the same travel ends at 0, where the right hand ends at 48.28 degrees.
        // Angles can therefore not be carried over from one side to the other.
        QTest::newRow("M1 left thumb bend") << m1Left << 16 << 3 << 4095 << QList<int>{2, 3, 4} << 0.0;
        QTest::newRow("M1 left thumb roll") << m1Left << 16 << 1 << 4095 << QList<int>{0} << 1.69;
        QTest::newRow("M5 pinky bend") << m5 << 16 << 10 << 4095 << QList<int>{14, 15} << 84.93;
        // The M2 rests at 2000, so its full travel ends at 0.
        QTest::newRow("M2 index swing") << m2 << 19 << 1 << 0 << QList<int>{5} << 14.9;
        QTest::newRow("M2 index root") << m2 << 19 << 2 << 0 << QList<int>{6} << 85.9;
        // On the M2 some thumb angles run negative, so a range check must not assume that bending
        // gives a positive angle.
        QTest::newRow("M2 thumb swing") << m2 << 19 << 5 << 0 << QList<int>{1} << -79.4;
        QTest::newRow("M2 thumb roll") << m2 << 19 << 6 << 0 << QList<int>{0} << 69.6;
        QTest::newRow("M2 left thumb roll") << m2Left << 19 << 6 << 0 << QList<int>{0} << 69.6;
        QTest::newRow("M2 index bend drives DIP") << m2 << 19 << 7 << 0 << QList<int>{7, 8} << 89.9;
        // One root joint turns three angles: its own at index 13 and two coupled ones.
        QTest::newRow("M2 ring root curls the ring") << m2 << 19 << 9 << 0 << QList<int>{13, 14, 15} << 89.3;
        QTest::newRow("M2 pinky root curls the pinky") << m2 << 19 << 10 << 0 << QList<int>{16, 17, 18} << 89.3;
        QTest::newRow("M2 thumb bend drives DIP") << m2 << 19 << 11 << 0 << QList<int>{3, 4} << -74.5;
        QTest::newRow("M2 thumb root") << m2 << 19 << 12 << 0 << QList<int>{2} << -47.6;
        // The M4 has no coupled joints: 20 joints give 20 angles, and joint 6 changes index 5 and
        // nothing else.
        QTest::newRow("M4 one per joint") << m4 << 20 << 6 << 4095 << QList<int>{5} << 90.0;
        // The side swings spread the fingers by a plausible angle, not by as
        // much as a finger bends.
        QTest::newRow("M4 pinky swing") << m4 << 20 << 1 << 4095 << QList<int>{0} << 25.0;
        QTest::newRow("M4 middle swing") << m4 << 20 << 9 << 4095 << QList<int>{8} << 25.0;
        QTest::newRow("M4 index swing") << m4 << 20 << 13 << 4095 << QList<int>{12} << 25.0;
        QTest::newRow("M4 thumb swing") << m4 << 20 << 17 << 4095 << QList<int>{16} << 60.0;
        QTest::newRow("M4 index root") << m4 << 20 << 14 << 4095 << QList<int>{13} << 105.0;
    }

    void jointAnglesInLibraryOrder()
    {
        QFETCH(Factory, open);
        QFETCH(int, length);
        QFETCH(int, joint);
        QFETCH(int, end);
        QFETCH(QList<int>, changed);
        QFETCH(double, fullDegrees);
        auto hand = open();
        sim::useManualClock(*hand);
        // The angles at rest are the base for finding which ones moved.
        const std::vector<double> before = hand->GetAllJointAngles();
        QCOMPARE(int(before.size()), length);

        hand->SetJointPosition(uint8_t(joint), uint16_t(end));
        // The longest travel, 4095 positions, takes about two seconds at the normal speed, so ten
        // seconds leave the joint standing at its end.
        sim::advanceClock(*hand, 10000);
        QCOMPARE(hand->GetAllJointPositions()[std::size_t(joint - 1)], int16_t(end));
        const std::vector<double> after = hand->GetAllJointAngles();
        QCOMPARE(int(after.size()), length);
        QList<int> moved;
        for (int k = 0; k < length; ++k) {
            // Angles that are not driven should not change at all; the tiny margin just absorbs
            // rounding.
            if (std::abs(after[std::size_t(k)] - before[std::size_t(k)]) > 1e-9)
                moved << k;
        }
        // moved is filled in rising order, so the expected list has to be sorted before the two
        // are compared.
        std::sort(changed.begin(), changed.end());
        QCOMPARE(moved, changed);
        // After the sort, first is the smallest index. In the rows above the moved joint's own
        // index is also the smallest of its list, and a new row has to keep to that.
        const double degrees = after[std::size_t(changed.first())] * 180.0 / 3.14159265358979323846;
        // The table gives the degrees to one or two decimals, so an exact comparison would fail.
        QVERIFY2(std::abs(degrees - fullDegrees) < 0.05, qPrintable(QString::number(degrees)));
    }

    // The coupled joints follow their drivers by the hand's coupling curves.
    void coupledJointsFollowTheirDrivers()
    {
        auto m1 = openM1();
        sim::useManualClock(*m1);
        // Drives joint 3, the thumb bend, and joint 5, the index bend, to about half of their
        // travel, where a wrong curve shows more clearly than at rest.
        m1->SetAllJointPositions({0, 0, 2048, 0, 2048, 0, 0, 0, 0, 0});
        sim::advanceClock(*m1, 10000);
        const auto a = m1->GetAllJointAngles();
        // The angles of joints 3 and 5 in library order, in radians. The curves below take them as
        // their input.
        const double mcp = a[2], pip = a[6];
        // The curves have no constant term, so with a driver at 0 the checks below would hold for
        // any coefficients. This makes sure that both are really bent.
        QVERIFY(mcp > 0.3 && pip > 0.9);
        QCOMPARE(a[3], 1.33 * mcp);                                                    // thumb PIP
        QCOMPARE(a[4], 1.846 * mcp - 0.853 * mcp * mcp + 0.28 * mcp * mcp * mcp);       // thumb DIP
        // Index 7 is the DIP joint that the index bend drives.
        QCOMPARE(a[7], 2.192 * pip - 1.425 * pip * pip + 0.747 * std::pow(pip, 3) - 0.167 * std::pow(pip, 4));

        auto m2 = KaldorM2::createHandByWcan(HandType::Right, 1, 0, 0);
        sim::useManualClock(*m2);
        m2->SetJointPosition(9, 1000); // ring root, half way down from its rest at 2000
        sim::advanceClock(*m2, 10000);
        const auto b = m2->GetAllJointAngles();
        const double ring = b[13];
        // Position 1000 is half of the 2000 travel, so the root has to stand at half of its 89.3
        // degrees, which is 44.65.
        QVERIFY(std::abs(ring * 180.0 / 3.14159265358979323846 - 89.3 / 2) < 1e-6);
        // Indexes 14 and 15 are the two ring joints that the root at 13 drives, each by a curve of
        // its own.
        QCOMPARE(b[14], 0.7869 * ring + 0.3884 * ring * ring - 0.4545 * std::pow(ring, 3) + 0.1578 * std::pow(ring, 4));
        QCOMPARE(b[15], 0.899 * ring + 0.3138 * ring * ring - 0.1728 * std::pow(ring, 3) - 0.03666 * std::pow(ring, 4));
    }

    void tactileFrames()
    {
        auto m1 = openM1();
        sim::useManualClock(*m1);
        auto* k10 = dynamic_cast<IK10TactileSensor1D*>(m1.get());
        QCOMPARE(k10->GetTactileSensorIds(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7}));
        // Number of points of sensors 1 to 7, in the order of their ids.
        const std::size_t full[] = {16, 18, 18, 18, 18, 78, 102};
        const auto raw = k10->GetAllTactileData();
        QCOMPARE(raw.size(), std::size_t(7));
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(int(raw[i].sensorId), i + 1);
            QCOMPARE(raw[i].values.size(), full[i]);
            QCOMPARE(k10->GetTactilePointCount(uint8_t(i + 1)), full[i]);
        }
        // An id without a sensor has 0 points here and gives an empty reading below, with no
        // exception.
        QCOMPARE(k10->GetTactilePointCount(9), std::size_t(0));
        // The general interface gives reduced frames: the sensors with 78 and 102 points come down
        // to 25 values, while the one with 16 keeps them all.
        const auto down = m1->GetAllTactileSensorData();
        QCOMPARE(down[0].values.size(), std::size_t(16));
        QCOMPARE(down[6].values.size(), std::size_t(25));
        QCOMPARE(m1->GetTactileSensorData(6).values.size(), std::size_t(25));
        QVERIFY(m1->GetTactileSensorData(9).values.empty());

        // The pressure moves: the same sensor reads differently later. The hand
        // rests between grasps, so wait for a reading under pressure first.
        auto before = k10->GetAllTactileData()[5].values;
        // Steps through at most 7 seconds of simulated time, in 70 steps of 100 ms. On the manual
        // clock this costs next to no real time.
        for (int ms = 0; ms < 7000 && std::none_of(before.begin(), before.end(), [](uint8_t v) { return v > 0; });
             ms += 100) {
            sim::advanceClock(*m1, 100);
            before = k10->GetAllTactileData()[5].values;
        }
        // Separates the two ways in which the loop can end: pressure found, or time used up.
        QVERIFY(std::any_of(before.begin(), before.end(), [](uint8_t v) { return v > 0; }));
        sim::advanceClock(*m1, 700);
        QVERIFY(k10->GetAllTactileData()[5].values != before);

        auto g3 = GrapnelG3::createHandByZlgcan(HandType::Right, 1, 0, 0);
        auto* u16 = dynamic_cast<ITactileSensor1DU16*>(g3.get());
        u16->StartTactileSensors();
        QCOMPARE(u16->GetTactileSensorIds(), (std::vector<uint8_t>{1, 2}));
        const auto faces = u16->GetAllTactileDataU16();
        QCOMPARE(faces.size(), std::size_t(2));
        // The frame must be as long as the count that the sensor states for itself.
        QCOMPARE(faces[1].values.size(), u16->GetTactilePointCount(2));
        QVERIFY(std::all_of(faces[0].values.begin(), faces[0].values.end(), [](uint16_t v) { return v <= 4095; }));

        auto m2 = KaldorM2::createHandByZlgcan(HandType::Right, 1, 0, 0);
        // Sensor 6 is online, while 7 does not exist and gives a record whose online state is 0.
        const auto palm = m2->GetTactileSensor3DData(6);
        QCOMPARE(int(palm.onlineState()), 1);
        QVERIFY(palm.tangentForceAngle() < 360);
        QCOMPARE(int(m2->GetTactileSensor3DData(7).onlineState()), 0);
    }

    // The record is a row of bytes without padding: the state at 0, six channels of 4 bytes from
    // 1, the normal force at 25, the tangential force at 27, its angle at 29 and the approach
    // values from 31.
    void tactile3DRecordLayout()
    {
        TactileSensor3DData d;
        d.setOnlineState(2);
        d.setChannelValue(0, 0x11223344);
        d.setChannelValue(5, 0xA0B0C0D0);
        d.setNormalForce(65535);
        d.setTangentForce(0x0102);
        d.setTangentForceAngle(359);
        d.setCapaApproach(3, 200);
        QCOMPARE(int(d.raw[0]), 2);
        // The lowest byte of 0x11223344 comes first, at 1, and the highest last, at 4.
        QCOMPARE(int(d.raw[1]), 0x44); // little-endian
        QCOMPARE(int(d.raw[4]), 0x11);
        // Channel 5 starts at 1 + 5 * 4 = 21, with the low byte of its value.
        QCOMPARE(int(d.raw[21]), 0xD0);
        QCOMPARE(int(d.raw[25]), 0xFF);
        QCOMPARE(int(d.raw[27]), 0x02);
        QCOMPARE(int(d.raw[28]), 0x01);
        // The approach values take one byte each, so number 3 is at 31 + 3 = 34.
        QCOMPARE(int(d.raw[34]), 200);
        QCOMPARE(d.channelValue(5), 0xA0B0C0D0u);
        QCOMPARE(d.normalForce(), uint16_t(65535));
        QCOMPARE(d.tangentForceAngle(), uint16_t(359));
    }

    void privateInterface()
    {
        auto hand = openM1();
        sim::useManualClock(*hand);
        auto* priv = dynamic_cast<PrivateKaldor*>(hand.get());
        // As with SetJointPosition, the answer is where the joint was before the command.
        QCOMPARE(priv->SetSingleAxisPos(3, 1000), uint16_t(0));
        // Replaces the target of 1000 just given to joint 3. The clock has not moved in between,
        // so that joint never starts toward it.
        const auto r = priv->SetAllAxisPos(std::vector<uint16_t>(10, 400));
        QCOMPARE(r.positions.size(), std::size_t(10));
        // 400 positions take 200 ms, so the joints have long arrived.
        sim::advanceClock(*hand, 1000);
        QCOMPARE(priv->GetAllAxisPos(), std::vector<uint16_t>(10, 400));
        QCOMPARE(priv->GetSingleAxisPos(3), uint16_t(400));

        // Report: positions, velocities, currents, int16 little-endian, 2 bytes per joint.
        QVERIFY(priv->SetCvpReportInterval(2));
        // Sets the actual position at once; the clock need not move for it to show in the report.
        // Joint 2 has bytes 2 and 3, which hold 0x0ABC with the low byte first.
        priv->SetSingleActualAxisPos(2, 0x0ABC);
        const auto cvp = priv->GetCvpReport();
        // Three blocks of ten joints with 2 bytes each: positions from byte 0, velocities from 20,
        // currents from 40.
        QCOMPARE(cvp.size(), std::size_t(60));
        QCOMPARE(int(cvp[2]), 0xBC);
        QCOMPARE(int(cvp[3]), 0x0A);
        QCOMPARE(int(cvp[20]), 0); // joint 1 at rest

        priv->SetMinAngleLimit(1, 100);
        priv->SetMaxAngleLimit(1, 3900);
        const auto limits = priv->GetAxisLimitPos();
        QCOMPARE(limits.lower[0], int16_t(100));
        QCOMPARE(limits.upper[0], int16_t(3900));
        auto* cal = dynamic_cast<IKaldorCalibrator*>(hand.get());
        // The calibrator interface clears limits that were set through the private one, so both
        // work on the same values: the lower limit goes from 100 back to 0.
        QVERIFY(cal->ClearAllLimits());
        QCOMPARE(cal->GetAxisLimitPos().lower[0], int16_t(0));
        priv->SetWriteLock(1);
        QCOMPARE(int(priv->GetWriteLock()), 1);
        QCOMPARE(priv->GetAllElectricMotorId().size(), std::size_t(10));
        QCOMPARE(priv->GetAllAxisTemperature().size(), std::size_t(10));
        QCOMPARE(priv->SetSingleAxisPos(0, 1), uint16_t(0)); // no joint 0: refused, no exception

        // Homing brings the joints back to 0 from wherever they stand, including joint 2, which
        // was placed by hand above.
        cal->Homing(0, 0);
        sim::advanceClock(*hand, 5000);
        QCOMPARE(cal->GetAllActualPositions(), std::vector<uint16_t>(10, 0));
    }

    void heldTemperaturesCurrentsAndMotorIds()
    {
        auto hand = openM1();
        sim::useManualClock(*hand);
        auto* priv = dynamic_cast<PrivateKaldor*>(hand.get());
        // Readings from before any value is held, to compare with later.
        const auto simTemp = priv->GetAllAxisTemperature();
        const auto simCurrent = priv->GetAllAxisCurrent();

        // Held values cover joints 1..size; the rest keep simulating, also
        // through the public reads and the CVP report.
        sim::setJointTemperatures(*hand, {61, -5, 200});
        sim::setJointCurrents(*hand, {-1234, 300});
        // A minute passes so that a held value that drifts along with the simulation would show.
        sim::advanceClock(*hand, 60000);
        const auto t = priv->GetAllAxisTemperature();
        QCOMPARE(t.size(), std::size_t(10));
        QCOMPARE(int(t[0]), 61);
        QCOMPARE(int(t[1]), -5);
        // 200 is cut to the largest value of a signed byte; a plain conversion would have wrapped
        // it to -56.
        QCOMPARE(int(t[2]), 127); // a signed byte cannot carry more
        // The public read has 16 bits per joint and gives the held value whole.
        QCOMPARE(hand->GetAllJointMotorTemperature()[2], int16_t(200));
        QVERIFY(t[3] != 0);
        const auto c = priv->GetAllAxisCurrent();
        QCOMPARE(c[0], int16_t(-1234));
        QCOMPARE(c[1], int16_t(300));
        // Joint 3 is beyond the two held currents and still reads as it did before they were set.
        QCOMPARE(c[2], simCurrent[2]);
        QCOMPARE(hand->GetAllJointMotorCurrent()[0], int16_t(-1234));
        QVERIFY(priv->SetCvpReportInterval(2));
        const auto cvp = priv->GetCvpReport();
        // Currents are the third block, so joint 1 is at byte 40. The two bytes are put together
        // low byte first and then read as signed.
        QCOMPARE(int16_t(uint16_t(cvp[40]) | uint16_t(cvp[41]) << 8), int16_t(-1234));

        // An empty list ends the hold, so joint 2 goes back from -5 to its simulated temperature.
        sim::setJointTemperatures(*hand, {});
        const int back = priv->GetAllAxisTemperature()[1]; // drifted a little since
        // The lower bound is the reading from the start, because the simulated temperature rises
        // with time; the upper one allows for a little less than 10 degrees of it.
        QVERIFY2(back >= simTemp[1] && back < simTemp[1] + 10, std::to_string(back).c_str());

        QCOMPARE(priv->GetAllElectricMotorId(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        // Motor ids work differently from the held values: the list replaces the whole answer, so
        // three ids come back for ten joints.
        sim::setMotorIds(*hand, {3, 200, 255});
        QCOMPARE(priv->GetAllElectricMotorId(), (std::vector<uint8_t>{3, 200, 255}));

        // The same through a script.
        sim::HandScript script;
        script.jointTemperatures = std::vector<int16_t>{70};
        // An empty list in a script leaves the ids as they are, and the hand still reports all
        // ten.
        script.motorIds = std::vector<uint8_t>{};
        sim::setNextHandScript(script);
        auto other = openM1();
        auto* p2 = dynamic_cast<PrivateKaldor*>(other.get());
        QCOMPARE(int(p2->GetAllAxisTemperature()[0]), 70);
        QCOMPARE(p2->GetAllElectricMotorId().size(), std::size_t(10));
        // The scenario is JSON text, and its hand entry applies to a hand opened after it is
        // loaded.
        QVERIFY(sim::loadScenario(R"({"hand": {"jointCurrents": [5], "motorIds": [9, 8]}})"));
        auto third = openM1();
        auto* p3 = dynamic_cast<PrivateKaldor*>(third.get());
        QCOMPARE(p3->GetAllAxisCurrent()[0], int16_t(5));
        QCOMPARE(p3->GetAllElectricMotorId(), (std::vector<uint8_t>{9, 8}));
        std::string error;
        // A value of the wrong type makes the load fail: here a number in place of a list, below a
        // string inside one.
        QVERIFY(!sim::loadScenario(R"({"hand": {"motorIds": 3}})", &error));
        QVERIFY(!sim::loadScenario(R"({"hand": {"jointTemperatures": ["hot"]}})", &error));
    }

    void rangeGetters()
    {
        QCOMPARE(KaldorM1::GetMinMaxDefaultMixCtrlTorque(1).defaultValue, int16_t(300));
        // 8000 units are 2000 positions per second at the 4 to 1 scale used in
        // positionSetpointMovesAtFiniteSpeed, the speed of a command that names none.
        QCOMPARE(KaldorM1::GetMinMaxDefaultMixCtrlVelocity(1).defaultValue, int16_t(8000));
        const auto v = KaldorM2::GetMinMaxDefaultMotorVoltage(1);
        QVERIFY(v.min < v.defaultValue && v.defaultValue < v.max);
        QCOMPARE(KaldorM5::GetMinMaxMotorPosition(1).max, int16_t(4095));
        QCOMPARE(GrapnelG3::GetMinMaxMotorPosition().min, int16_t(0));
    }

    // KaldorM2 runs on a scale of its own: 0..2000, standing open at 2000; a
    // joint bends as its position runs down toward 0 and is held to that travel.
    void m2OwnPositionScale()
    {
        // The first and the last joint stand for the twelve.
        for (uint8_t joint : {uint8_t(1), uint8_t(12)}) {
            const Int16Bound range = KaldorM2::GetMinMaxMotorPosition(joint);
            QCOMPARE(range.min, int16_t(0));
            QCOMPARE(range.max, int16_t(2000));
        }
        for (HandType side : {HandType::Right, HandType::Left}) {
            auto hand = KaldorM2::createHandByZlgcan(side, 1, 0, 0);
            sim::useManualClock(*hand);
            // A new M2 stands at 2000 on both sides, not at 0 like the M1, and its 19 angles are 0
            // there.
            QCOMPARE(hand->GetAllJointPositions(), std::vector<int16_t>(12, 2000));
            QCOMPARE(hand->GetAllJointAngles(), std::vector<double>(19, 0.0)); // every joint straight
        }

        auto hand = KaldorM2::createHandByZlgcan(HandType::Right, 1, 0, 0);
        sim::useManualClock(*hand);
        auto* cal = dynamic_cast<IKaldorCalibrator*>(hand.get());
        // With no soft limit set, the upper limit is the end of the product's own travel.
        QCOMPARE(cal->GetAxisLimitPos().upper, std::vector<int16_t>(12, 2000));
        hand->SetJointPosition(7, 3000); // past the open end: held there
        hand->SetJointPosition(8, 500);  // middle finger three quarters bent
        sim::advanceClock(*hand, 5000);
        const auto p = hand->GetAllJointPositions();
        QCOMPARE(p[6], int16_t(2000));
        QCOMPARE(p[7], int16_t(500));
        const auto a = hand->GetAllJointAngles();
        // The target past the end left this finger at 2000, where its angle is exactly 0.
        QCOMPARE(a[7], 0.0); // index PIP
        // From 2000 down to 500 is 1500 of 2000 positions, so the joint has three quarters of its
        // 89.9 degrees, about 67.4.
        QVERIFY2(std::abs(a[11] * 180.0 / 3.14159265358979323846 - 89.9 * 0.75) < 1e-6, // middle PIP
                 qPrintable(QString::number(a[11])));

        // Driven by torque a joint stops at either end of its travel.
        hand->SetJointMotorTorque(1, -500);
        sim::advanceClock(*hand, 10000);
        QCOMPARE(hand->GetAllJointPositions()[0], int16_t(0));
        // Positive torque raises the position, which on this hand means toward the open end.
        hand->SetJointMotorTorque(1, 500);
        sim::advanceClock(*hand, 10000);
        QCOMPARE(hand->GetAllJointPositions()[0], int16_t(2000));
    }

    void gripper()
    {
        sim::HandScript s;
        // StartCalibration blocks for this long in real time; with 0 the test does not have to
        // wait for it.
        s.calibrationMs = 0;
        sim::setNextHandScript(s);
        auto g = GrapnelG1::createHandByUSB();
        sim::useManualClock(*g);
        const auto lim = g->GetCanfdCommandLimits();
        // The CAN FD commands and the positions read back count the travel from 0 to 255, while
        // the USB commands have a scale of their own.
        QCOMPARE(int(lim.positionMax), 255);
        QVERIFY(lim.torqueDefault <= lim.torqueMax);
        const auto ranges = g->GetUsbCommandRanges();
        QVERIFY(ranges.position.max > ranges.position.min);

        auto fb = g->SendCanfdCommand({200, 100, 80, 50, 50});
        QVERIFY(fb.valid);
        QCOMPARE(ToString(fb.fault), std::string("NO_FAULT"));
        // The feedback is taken before any time has passed, so the gripper has its target but has
        // not reached it.
        QCOMPARE(fb.state, Gr1State::Moving);
        sim::advanceClock(*g, 10000);
        // Feedback comes only as the answer to a command, so the same one is sent again to learn
        // where the gripper is.
        fb = g->SendCanfdCommand({200, 100, 80, 50, 50});
        QCOMPARE(int(fb.position), 200);
        QCOMPARE(fb.state, Gr1State::Holding);

        // The gripper has a single motor. Its error value 2 comes back as the fault code, and the
        // state turns to FAULT along with it.
        sim::setMotorErrors(*g, {2});
        fb = g->SendCanfdCommand({200, 100, 80, 50, 50});
        QCOMPARE(ToString(fb.fault), std::string("OVER_TEMPERATURE"));
        QCOMPARE(ToString(fb.state), std::string("FAULT"));
        sim::addFault(*g, {sim::FaultKind::Empty, "SendCanfdCommand", 1, 0, 0, {}});
        // A lost answer shows in the valid flag, which a caller has to check before using the
        // other fields.
        QVERIFY(!g->SendCanfdCommand({0, 0, 0, 0, 0}).valid);

        g->SendUsbCommand({50.0f, 100.0f, 5.0f, 10.0f, 1.0f});
        sim::advanceClock(*g, 10000);
        // Half of 255 is 127.5, which comes out as 128.
        QCOMPARE(g->GetAllJointPositions()[0], int16_t(128)); // half of the travel
        g->StartCalibration();
        QVERIFY(g->GetGr1DeviceInfo().calibrated);
        // Calibration leaves the gripper at 0 by itself: the clock was not moved since the
        // position of 128 was read.
        QCOMPARE(g->GetAllJointPositions()[0], int16_t(0));
        const auto text = ToString(g->GetGr1DeviceInfo());
        QVERIFY(text.find("GRAPNEL-G1") != std::string::npos);
        // A code outside the known ones is printed with its number, so it is not lost from a log.
        QCOMPARE(ToString(Gr1FaultCode(99)), std::string("UNKNOWN_FAULT(99)"));
    }
};

QTEST_GUILESS_MAIN(TstKaldorHand)
#include "tst_kaldorhand.moc"
