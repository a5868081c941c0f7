// The simulated hands' tactile readings over a grasp cycle: pressure comes and
// goes, sits where the object touches, and the 3D sensors' forces and
// proximity follow the same grasp.
#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QtTest>

#include <algorithm>
#include <numeric>

using namespace corvane::kaldor;

namespace {

constexpr int kStepMs = 100;
constexpr int kCycleMs = 7000;

int peakOf(const std::vector<uint8_t>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

} // namespace

class TstSimTactile : public QObject {
    Q_OBJECT

private slots:
    void init() { sim::reset(); }

    void handRegionsGraspAndRelease()
    {
        auto m1 = KaldorM1::createHandByZlgcan(HandType::Right, 1, 0, 0);
        QVERIFY(m1);
        sim::useManualClock(*m1);
        auto* k10 = dynamic_cast<IK10TactileSensor1D*>(m1.get());
        QVERIFY(k10);

        int indexPeak = 0, palmPeak = 0, backPeak = 0, restFrames = 0;
        bool distal = true;
        // Two grasps: the hand's clock starts anywhere, and the palm's contact
        // spot wanders on a slower beat than the grasp, so in a rare grasp it
        // sits at the sensor's edge and the palm peaks under 100 (98 for a
        // start at 73 015 s of the clock); the next grasp presses it fully.
        for (int ms = 0; ms < 2 * kCycleMs; ms += kStepMs) {
            const auto frame = k10->GetAllTactileData();
            QCOMPARE(frame.size(), std::size_t(7));
            const auto& index = frame[1].values;
            QCOMPARE(index.size(), std::size_t(18));
            const int peak = peakOf(index);
            if (peak > 0) {
                // The fingertip presses: the strongest point is in the distal half.
                const auto at = std::max_element(index.begin(), index.end()) - index.begin();
                distal = distal && at >= 8;
            }
            indexPeak = std::max(indexPeak, peak);
            palmPeak = std::max(palmPeak, peakOf(frame[5].values));
            backPeak = std::max(backPeak, peakOf(frame[6].values));
            bool allZero = true;
            for (int r = 0; r < 6; ++r)
                allZero = allZero && peakOf(frame[r].values) == 0;
            restFrames += allZero ? 1 : 0;
            sim::advanceClock(*m1, kStepMs);
        }
        QVERIFY(distal);
        QVERIFY2(indexPeak > 150 && indexPeak <= 255, qPrintable(QString::number(indexPeak)));
        QVERIFY(palmPeak > 100);
        QVERIFY2(backPeak > 0 && backPeak < indexPeak, "the back only brushes the object");
        // Three resting frames for each of the two grasps watched.
        QVERIFY2(restFrames >= 2 * 3, "between grasps the hand rests with no pressure");

        // The downsampled frame presses in the same rhythm as the full one.
        const auto down = m1->GetAllTactileSensorData();
        QCOMPARE(down[1].values.size(), std::size_t(16));
        QCOMPARE(down[5].values.size(), std::size_t(25));
    }

    void pressureIsAPatchNotNoise()
    {
        auto m1 = KaldorM1::createHandByZlgcan(HandType::Right, 1, 0, 0);
        sim::useManualClock(*m1);
        auto* k10 = dynamic_cast<IK10TactileSensor1D*>(m1.get());
        // The hand's clock starts anywhere in the grasp cycle: wait for the palm to press.
        std::vector<uint8_t> palm;
        int pressed = 0;
        for (int ms = 0; ms < kCycleMs && pressed <= 5; ms += kStepMs) {
            palm = k10->GetAllTactileData()[5].values;
            pressed = int(std::count_if(palm.begin(), palm.end(), [](uint8_t v) { return v > 0; }));
            if (pressed <= 5)
                sim::advanceClock(*m1, kStepMs);
        }
        QCOMPARE(palm.size(), std::size_t(78));
        QVERIFY2(pressed > 5 && pressed < 78, qPrintable(QString::number(pressed)));

        // Moving on a little moves the values a little, not at random.
        sim::advanceClock(*m1, 100);
        const auto later = k10->GetAllTactileData()[5].values;
        QVERIFY(later != palm);
        int biggestJump = 0;
        for (std::size_t i = 0; i < palm.size(); ++i)
            biggestJump = std::max(biggestJump, std::abs(int(later[i]) - int(palm[i])));
        QVERIFY2(biggestJump < 60, qPrintable(QString::number(biggestJump)));
    }

    void gripperFacesUseTheWideRange()
    {
        auto g3 = GrapnelG3::createHandByZlgcan(HandType::Right, 1, 0, 0);
        sim::useManualClock(*g3);
        auto* u16 = dynamic_cast<ITactileSensor1DU16*>(g3.get());
        QVERIFY(u16);
        u16->StartTactileSensors();
        QCOMPARE(u16->GetTactilePointCount(1), std::size_t(92));
        int peak = 0;
        for (int ms = 0; ms < kCycleMs; ms += kStepMs) {
            const auto faces = u16->GetAllTactileDataU16();
            QCOMPARE(faces.size(), std::size_t(2));
            for (const auto& face : faces) {
                QCOMPARE(face.values.size(), std::size_t(92));
                peak = std::max(peak, int(*std::max_element(face.values.begin(), face.values.end())));
            }
            sim::advanceClock(*g3, kStepMs);
        }
        QVERIFY2(peak > 255 && peak < 4096, qPrintable(QString::number(peak)));
    }

    void threeDForcesFollowTheGrasp()
    {
        auto m2 = KaldorM2::createHandByZlgcan(HandType::Right, 1, 0, 0);
        sim::useManualClock(*m2);
        int maxNormal = 0, restNormal = -1, nearBeforeTouch = 0, farAtRest = 255, maxPalm = 0, maxPinky = 0;
        int previousNormal = -1, previousApproach = 0; // -1: no reading yet
        for (int ms = 0; ms < 2 * kCycleMs; ms += kStepMs) {
            const TactileSensor3DData index = m2->GetTactileSensor3DData(2);
            QCOMPARE(int(index.onlineState()), 1);
            QVERIFY(index.tangentForceAngle() < 360);
            QVERIFY(index.tangentForce() <= index.normalForce());
            const int normal = index.normalForce();
            const int approach = index.capaApproach(0);
            maxNormal = std::max(maxNormal, normal);
            if (normal == 0 && previousNormal == 0) {
                restNormal = 0;
                farAtRest = std::min(farAtRest, approach);
            }
            if (normal > 0 && previousNormal == 0 && nearBeforeTouch == 0)
                nearBeforeTouch = previousApproach; // the object was already near
            previousNormal = normal;
            previousApproach = approach;
            maxPalm = std::max(maxPalm, int(m2->GetTactileSensor3DData(6).normalForce()));
            maxPinky = std::max(maxPinky, int(m2->GetTactileSensor3DData(5).normalForce()));
            sim::advanceClock(*m2, kStepMs);
        }
        QVERIFY2(maxNormal >= 50 && maxNormal <= 120, qPrintable(QString::number(maxNormal))); // 5 to 12 N
        QCOMPARE(restNormal, 0);
        QVERIFY2(nearBeforeTouch > farAtRest + 50,
                 qPrintable(QStringLiteral("%1 vs %2").arg(nearBeforeTouch).arg(farAtRest)));
        QVERIFY2(maxPalm > maxPinky, "the palm takes more of the load than the little finger");
    }
};

QTEST_GUILESS_MAIN(TstSimTactile)
#include "tst_simtactile.moc"
