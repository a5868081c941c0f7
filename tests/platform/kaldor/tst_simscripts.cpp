// Scripted answers of the simulated hand library that the multi-device aging
// test leans on: a private serial number apart from the vendor one, faulty
// mixed-control and short position answers, tactile records of odd length,
// and the time and thread of each journal entry.

#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QTest>

#include <thread>

using namespace corvane::kaldor;

// A script given to sim::setNextHandScript() is taken by the next hand created, so it must be set
// before the create call; sim::apply() changes a hand that already exists. Qt Test calls init()
// before each test function, so each one starts from a reset simulator.
class TstSimScripts : public QObject {
    Q_OBJECT

private slots:
    void init() { sim::reset(); }

    void privateSerialIsApartFromVendorSerial()
    {
        sim::HandScript s;
        s.serialNumber = "VENDOR-1";
        s.productSerialNumber = "PRIVATE-9";
        sim::setNextHandScript(s);
        auto hand = KaldorM1::createHandByZlgcan(HandType::Right, 1, 0, 0);
        QCOMPARE(hand->GetVendorInfo().serialNumber, std::string("VENDOR-1"));
        QCOMPARE(hand->GetProductSerialNumber().ToString(), std::string("PRIVATE-9"));
        // Writing the private number leaves the vendor one alone.
        QVERIFY(hand->SetProductSerialNumber({'N', 'E', 'W'}));
        QCOMPARE(hand->GetProductSerialNumber().ToString(), std::string("NEW"));
        QCOMPARE(hand->GetVendorInfo().serialNumber, std::string("VENDOR-1"));

        // Unscripted, both read the same.
        auto plain = KaldorM1::createHandByZlgcan(HandType::Right, 2, 0, 1);
        // The script went to the first hand, so this second one shows the unscripted answer
        // without another reset.
        QCOMPARE(plain->GetProductSerialNumber().ToString(), plain->GetVendorInfo().serialNumber);
    }

    void scriptedMixedControlAnswer()
    {
        JointFeedback bad0;
        // 0xE0 is 1110 0000, so jointId() has to drop the top three bits to give 0. It must keep
        // the low four, since the 11 below (0000 1011) has to come back as 11.
        bad0.idByte = 0xE0; // id 0 in the low bits
        bad0.position = 111;
        JointFeedback beyond;
        // The id lies past the ten set-points sent. The simulator must hand it on unfiltered, so
        // that callers can be tested against it.
        beyond.idByte = 11;
        beyond.current = 5;
        JointFeedback partial;
        partial.idByte = 2;
        partial.velocity = -7; // position and current absent
        sim::HandScript s;
        s.mixControlAnswer = std::vector<JointFeedback>{bad0, beyond, partial};
        sim::setNextHandScript(s);
        auto hand = KaldorM1::createHandByZlgcan(HandType::Right, 1, 0, 0);
        const std::vector<uint16_t> pos(10, 500), tq(10, 300);
        const std::vector<int16_t> vel(10, 8000);
        // Both calls run while the list is built, before the first pass of the loop. The scripted
        // answer therefore has to serve two calls, not just one.
        for (const auto& fb : {hand->MixControlByPT(pos, tq), hand->MixControlByPVT(pos, vel, tq)}) {
            QCOMPARE(fb.size(), std::size_t(3));
            QCOMPARE(fb[0].jointId(), uint8_t(0));
            QCOMPARE(fb[1].jointId(), uint8_t(11));
            QCOMPARE(fb[2].jointId(), uint8_t(2));
            QVERIFY(!fb[2].position && !fb[2].current);
            QCOMPARE(*fb[2].velocity, int16_t(-7));
        }
        // The set-points still moved the joints.
        QCOMPARE(sim::state(*hand).targets[0], 500.0);
    }

    void shortPositionAnswer()
    {
        sim::HandScript s;
        // Ten positions are sent and three come back, so the answer's length is independent of the
        // request's.
        s.positionAnswerLength = 3;
        sim::setNextHandScript(s);
        auto hand = KaldorM1::createHandByZlgcan(HandType::Right, 1, 0, 0);
        QCOMPARE(hand->SetAllJointPositions(std::vector<uint16_t>(10, 100)).size(), std::size_t(3));
        sim::HandScript none;
        // Zero is a scripted length like any other: the answer must be empty, not the full ten.
        none.positionAnswerLength = 0;
        sim::apply(*hand, none);
        QVERIFY(hand->SetAllJointPositions(std::vector<uint16_t>(10, 100)).empty());
    }

    void tactileRecordLengths()
    {
        sim::HandScript s;
        // Lengths go by record index: record 0 gets 3 values and record 1 gets 40. Records past
        // the end of the list keep their own size, such as 16 for record 2 and 25 for record 6.
        s.tactileRecordLengths = std::vector<int>{3, 40};
        sim::setNextHandScript(s);
        auto hand = KaldorM1::createHandByZlgcan(HandType::Right, 1, 0, 0);
        const auto records = hand->GetAllTactileSensorData();
        QCOMPARE(records.size(), std::size_t(7));
        QCOMPARE(records[0].values.size(), std::size_t(3));
        QCOMPARE(records[1].values.size(), std::size_t(40));
        QCOMPARE(records[2].values.size(), std::size_t(16)); // unscripted
        QCOMPARE(records[6].values.size(), std::size_t(25));

        sim::HandScript g;
        // A length of 0 empties the first face's record but does not remove it, so there are still
        // two faces.
        g.tactileRecordLengths = std::vector<int>{0, 5};
        sim::setNextHandScript(g);
        auto grip = GrapnelG3::createHandByZlgcan(HandType::Right, 1, 0, 1);
        // The pointer is only another view of the object that grip owns, so grip must outlive it.
        auto* tactile = dynamic_cast<ITactileSensor1DU16*>(grip.get());
        QVERIFY(tactile);
        const auto faces = tactile->GetAllTactileDataU16();
        QCOMPARE(faces.size(), std::size_t(2));
        QVERIFY(faces[0].values.empty());
        QCOMPARE(faces[1].values.size(), std::size_t(5));
        // The reported point count stays the device's.
        QVERIFY(tactile->GetTactilePointCount(2) > 5);
    }

    void journalEntriesCarryTimeAndThread()
    {
        auto hand = KaldorM1::createHandByZlgcan(HandType::Right, 1, 0, 0);
        // Cleared after the hand is created, so that nothing its creation may have recorded counts
        // towards the two entries expected.
        sim::clearJournal();
        hand->GetAllJointPositions();
        std::thread other([&] { hand->GetAllJointMotorCurrent(); });
        // Joining before the journal is read makes sure the second entry is there and comes after
        // the first.
        other.join();
        const auto entries = sim::journal();
        QCOMPARE(entries.size(), std::size_t(2));
        QCOMPARE(entries[0].thread, std::this_thread::get_id());
        QVERIFY(entries[1].thread != std::this_thread::get_id());
        QVERIFY(entries[0].steadyMs > 0);
        // Equality is allowed because both calls can fall within the same millisecond.
        QVERIFY(entries[1].steadyMs >= entries[0].steadyMs);
    }
};

QTEST_GUILESS_MAIN(TstSimScripts)
#include "tst_simscripts.moc"
