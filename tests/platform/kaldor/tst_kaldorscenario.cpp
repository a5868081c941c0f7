// The scenario file named by KALDOR_SIM_SCENARIO, loaded at the first use of
// the library (set to demo_scenario.json by the test's environment).

#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QTest>

using namespace corvane::kaldor;

// Qt Test runs the slots in declaration order, and loadedAtFirstUse has to stay first. It needs
// the state the environment's file gave the library, while the other tests call sim::reset(),
// after which the scan shows one default adapter instead of the file's two.
class TstKaldorScenario : public QObject {
    Q_OBJECT

private slots:
    void loadedAtFirstUse()
    {
        QVERIFY(qEnvironmentVariableIsSet("KALDOR_SIM_SCENARIO"));
        const auto zlg = ScanZlgCanfdDevices();
        QCOMPARE(zlg.size(), std::size_t(2));
        QCOMPARE(zlg[0].serial, std::string("ZLG-DEMO"));
        QCOMPARE(int(zlg[0].channelCount), 2);
        QCOMPARE(ScanSerialDevices()[1].description, std::string("bench"));

        // A failed connection still yields an object, with connected at 0. The same call repeated
        // gives 1, so the scripted loss is spent on one creation.
        auto lost = KaldorM2::createHandByZlgcan(HandType::Right, 1, 0, 0);
        QCOMPARE(int(lost->connected), 0);
        auto m2 = KaldorM2::createHandByZlgcan(HandType::Right, 1, 0, 0);
        QCOMPARE(int(m2->connected), 1);

        QVERIFY(m2->GetVendorInfo().productModel.empty());
        QCOMPARE(m2->GetVendorInfo().softwareVersion.ToString(), std::string("9.8.7"));
        // The order and number of these reads count: the first succeeds, the second throws, the
        // third succeeds again. One more read of the current before them would move the throw.
        QCOMPARE(m2->GetAllJointMotorCurrent().size(), std::size_t(12));
        QVERIFY_THROWS_EXCEPTION(std::exception, m2->GetAllJointMotorCurrent());
        QCOMPARE(m2->GetAllJointMotorCurrent().size(), std::size_t(12));

        auto m4 = KaldorM4::createHandByZlgcan(HandType::Right, 1, 0, 0, "10.0.0.5", 19009);
        const auto errors = m4->GetAllJointMotorErrorReport();
        QCOMPARE(errors.size(), std::size_t(8));
        QCOMPARE(uint16_t(errors[1]), uint16_t(5));
    }

    void badScenariosChangeNothing_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("not json") << "{ zlgAdapters: ";
        QTest::newRow("not an object") << "[1, 2]";
        // This row and the two below open with a valid empty adapter list. A loader that applied
        // parts before finding the bad one would leave 0 adapters, not the default 1 the test
        // expects.
        QTest::newRow("unknown fault kind") << R"({"zlgAdapters": [], "faults": [{"kind": "explode"}]})";
        QTest::newRow("unknown product") << R"({"zlgAdapters": [], "products": {"KaldorM9": {}}})";
        QTest::newRow("bad version") << R"({"zlgAdapters": [], "hand": {"softwareVersion": "1.x"}})";
    }

    void badScenariosChangeNothing()
    {
        QFETCH(QString, json);
        sim::reset();
        std::string error;
        QVERIFY(!sim::loadScenario(json.toStdString(), &error));
        QVERIFY(!error.empty());
        QCOMPARE(ScanZlgCanfdDevices().size(), std::size_t(1)); // defaults kept
        QVERIFY(!sim::loadScenarioFile("/no/such/scenario.json", &error));
    }

    void scenarioFromText()
    {
        sim::reset();
        QVERIFY(sim::loadScenario(R"({"manualClock": true, "hand": {"speed": 100},
                                      "faults": [{"operation": "ScanWcanDevices", "kind": "empty", "count": -1}]})"));
        // With a count of -1 the fault is not used up by the first scan, so the second is empty
        // too.
        QVERIFY(ScanWcanDevices().empty());
        QVERIFY(ScanWcanDevices().empty());
        auto hand = KaldorM3::createHandByZlgcan(HandType::Right, 1, 0, 0);
        hand->GetAllJointPositions();
        hand->SetJointPosition(4, 1000);
        sim::advanceClock(1000);
        // Joint 4 is index 3. At speed 100, after 1000 ms of the manual clock it has covered 100
        // of the 1000 asked for.
        QCOMPARE(hand->GetAllJointPositions()[3], int16_t(100));
    }
};

QTEST_GUILESS_MAIN(TstKaldorScenario)
#include "tst_kaldorscenario.moc"
