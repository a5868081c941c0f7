/*
 * Checks how the hand model turns library angles or raw motor positions into the joint and mimic
 * angles it stores, and how it runs its default pose sequence. Each test builds its own backend
 * and configures a product first, because joint count, travel, side and product decide the
 * mapping. It then feeds an update and reads the result through 1-based getters, while the input
 * vectors are 0-based. Small moves are not stored, so several tests first feed a distant value.
 * The pose tests shorten the step time and count the position requests, with the zero offset
 * capture as the last step.
 */
#include "backends/handmodel/HandModelBackend.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace corvane::hmi;
using corvane::kaldor::ProductType;

namespace {

// Degrees per radian. Library angles go in as radians, while angleAt and mimicAngleAt return
// degrees.
constexpr double kDeg = 57.29577951308232;

// A library angle vector of n values, all zero but the ones given.
std::vector<double> angles(int n, std::initializer_list<std::pair<int, double>> set = {})
{
    // The size must match the product: 16 angles for the M1 tests here, 19 for M2 and 20 for M4.
    // Keys are 0-based and not range checked, so they must stay below n.
    std::vector<double> v(size_t(n), 0.0);
    for (auto [k, a] : set)
        v[size_t(k)] = a;
    return v;
}

// The same for raw positions, one per joint. Values are narrowed to int16_t, so test values have
// to fit it; negative and over-travel ones are allowed.
std::vector<int16_t> positions(int n, std::initializer_list<std::pair<int, int>> set = {})
{
    std::vector<int16_t> v(size_t(n), 0);
    for (auto [i, p] : set)
        v[size_t(i)] = int16_t(p);
    return v;
}

// Expected PIP curve, radians in and out, with coefficients from the constant term upwards and p
// holding the running power of x. An input of 0.715 gives about 1.018 rad, or 58.4 degrees. At 0
// the constant term remains, about -0.015 degrees.
double polyB(double x)
{
    const double c[] = {-0.000257594494466942, 1.57144033291557, 0.217395210463076, -0.768328304426314,
                        0.248168989312469};
    double s = 0, p = 1;
    for (double k : c) {
        s += k * p;
        p *= x;
    }
    return s;
}

// Expected DIP angle for a PIP angle, both in radians. There is no constant term, so a straight
// PIP gives a straight DIP; 1.018 rad gives about 1.364 rad, or 78.1 degrees.
double polyD(double x)
{
    return 2.192 * x - 1.425 * x * x + 0.747 * x * x * x - 0.167 * x * x * x * x;
}

} // namespace

// A slot ending in _data supplies the rows for the test of the same name, which runs once per row
// with a new backend.
class tst_HandModelBackend : public QObject
{
    Q_OBJECT

private slots:
    void storeRuleKeepsSmallMoves();
    void positionsPath_data();
    void positionsPath();
    void abductionOverride_data();
    void abductionOverride();
    void ringFollowsPinky();
    void zeroOffsetRescale_data();
    void zeroOffsetRescale();
    void zeroOffsetNeverFlipsSign();
    void captureThenSameInputGivesZero();
    void k12ThumbAbAdFromPosition();
    void k20TakesAnglesAsTheyAre();
    void productsAndLists();
    void gettersAndDisconnect();
    void defaultPoseSequence();
    void defaultPoseCancelled_data();
    void defaultPoseCancelled();
    void secondPressRestartsTheSequence();
};

void tst_HandModelBackend::storeRuleKeepsSmallMoves()
{
    HandModelBackend b;
    b.configureForProduct(10, 4096, true, ProductType::KaldorM1);
    QSignalSpy changed(&b, &HandModelBackend::jointAnglesChanged);
    // Library index 6 (index PIP) feeds joint 4 with no offset, multiplier 1.
    b.updateFromJointAngles(angles(16, {{6, 10.0 / kDeg}}), positions(10, {{4, 111}}));
    QCOMPARE(changed.count(), 1);
    QVERIFY(qAbs(b.angleAt(5) - 10.0) < 1e-9);
    QCOMPARE(b.positionAt(5), 111);

    // 10.4 is 0.4 degrees from the stored 10.0, too little to store. The position 222 is dropped
    // with it and no signal is sent, so angle and position stay a matching pair.
    b.updateFromJointAngles(angles(16, {{6, 10.4 / kDeg}}), positions(10, {{4, 222}}));
    QCOMPARE(changed.count(), 1);
    QVERIFY(qAbs(b.angleAt(5) - 10.0) < 1e-9);
    QCOMPARE(b.positionAt(5), 111);

    // 10.6 is compared with the stored 10.0, not with the rejected 10.4. The difference is 0.6, so
    // the move is taken; slow drift therefore adds up until it is stored.
    b.updateFromJointAngles(angles(16, {{6, 10.6 / kDeg}}), positions(10, {{4, 333}}));
    QCOMPARE(changed.count(), 2);
    QVERIFY(qAbs(b.angleAt(5) - 10.6) < 1e-9);
    QCOMPARE(b.positionAt(5), 333);
}

void tst_HandModelBackend::positionsPath_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("joint"); // 0-based
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("degrees");

    // Half of the 4096 travel is half of the 1.43 input range, 0.715, which then goes through the
    // curve. The next two rows clamp to the ends of the travel: 5000 acts as 4096 and -20 as 0.
    QTest::newRow("index PIP at half travel") << true << 4 << 2048 << polyB(0.715) * kDeg;
    QTest::newRow("past the top counts as full") << true << 4 << 5000 << polyB(1.43) * kDeg;
    QTest::newRow("negative counts as zero") << true << 4 << -20 << polyB(0.0) * kDeg;
    // The linear joints skip the curve, and their end values depend on the side: 1.21 rad is about
    // 69.3 degrees, -1.1214 rad about -64.3.
    QTest::newRow("thumb roll linear, right") << true << 0 << 4096 << 1.21 * kDeg;
    QTest::newRow("thumb roll linear, left") << false << 0 << 0 << -1.1214 * kDeg;
    QTest::newRow("index ab/ad, left") << false << 3 << 4096 << 0.1641 * kDeg;
}

void tst_HandModelBackend::positionsPath()
{
    QFETCH(bool, right);
    QFETCH(int, joint);
    QFETCH(int, position);
    QFETCH(double, degrees);
    HandModelBackend b;
    b.configureForProduct(10, 4096, right, ProductType::KaldorM3);
    // From mid-travel, so that every expected angle is a visible move.
    b.updateFromPositions(positions(10, {{joint, 1500}}));
    b.updateFromPositions(positions(10, {{joint, position}}));
    // The row's joint is 0-based and the getter 1-based, hence the + 1.
    QVERIFY2(qAbs(b.angleAt(joint + 1) - degrees) < 1e-6, qPrintable(QString::number(b.angleAt(joint + 1))));
    QCOMPARE(b.positionAt(joint + 1), position); // the raw value, not the clamped one
    if (joint == 4) {
        // The index DIP mimic follows from the stored PIP angle.
        const double dip = polyD(b.angleAt(5) / kDeg) * kDeg;
        QVERIFY(qAbs(b.mimicAngleAt(3) - dip) < 1e-6);
    }
}

void tst_HandModelBackend::abductionOverride_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("degrees");
    // Position 70 gives 0 and 230 gives -15. Going on to 400 changes nothing, so the angle is held
    // at the end of its range.
    QTest::newRow("near the centre") << 70 << 0.0;
    QTest::newRow("at the top") << 230 << -15.0;
    QTest::newRow("past the top") << 400 << -15.0;
    QTest::newRow("at the bottom") << 0 << 1.0;
}

void tst_HandModelBackend::abductionOverride()
{
    QFETCH(int, position);
    QFETCH(double, degrees);
    HandModelBackend b;
    b.configureForProduct(10, 4096, true, ProductType::KaldorM1);
    // Start from a value far from every expected one, so the store rule takes the new one.
    b.updateFromJointAngles(angles(16), positions(10, {{3, 150}}));
    // The library angles are zero in both updates, so the change in joint 4 can only come from its
    // position.
    b.updateFromJointAngles(angles(16), positions(10, {{3, position}}));
    QVERIFY2(qAbs(b.angleAt(4) - degrees) < 1e-9, qPrintable(QString::number(b.angleAt(4))));
}

void tst_HandModelBackend::ringFollowsPinky()
{
    HandModelBackend b;
    b.configureForProduct(10, 4096, true, ProductType::KaldorM1);
    // Pinky ab/ad is library index 13, clamped to -2..12 on the right hand.
    b.updateFromJointAngles(angles(16, {{13, 5.0 / kDeg}}), positions(10, {{6, 173}}));
    // 5 degrees lies inside the pinky's range and is stored unchanged. Joint 7 reads 6 although
    // the pinky's is the only nonzero library angle given.
    QVERIFY(qAbs(b.angleAt(9) - 5.0) < 1e-9);
    QVERIFY2(qAbs(b.angleAt(7) - 6.0) < 1e-9, qPrintable(QString::number(b.angleAt(7))));
}

void tst_HandModelBackend::zeroOffsetRescale_data()
{
    QTest::addColumn<double>("raw");
    QTest::addColumn<double>("degrees");
    // With the zero at 0.2, raw 0.84 is a move of 0.64. The stretch left up to the bound 1.48 is
    // 1.28, so the move is scaled to 0.74 rad, about 42.4 degrees, and the full range stays
    // reachable.
    QTest::newRow("above the zero") << 0.84 << 1.48 * 0.64 / 1.28 * kDeg;
    // The move is -0.1 rad, about -5.7 degrees unscaled, and the result stops at the lower limit
    // of -5.
    QTest::newRow("below the zero, clamped") << 0.1 << -5.0;
}

void tst_HandModelBackend::zeroOffsetRescale()
{
    QFETCH(double, raw);
    QFETCH(double, degrees);
    HandModelBackend b;
    b.configureForProduct(10, 4096, true, ProductType::KaldorM1);
    b.updateFromJointAngles(angles(16, {{6, 0.2}}), positions(10));
    // The capture takes the angles of the latest update, so the 0.2 has to be fed first. The
    // offset shows in the next update.
    b.captureZeroOffset();
    QVERIFY(b.zeroOffsetValid());
    b.updateFromJointAngles(angles(16, {{6, raw}}), positions(10));
    QVERIFY2(qAbs(b.angleAt(5) - degrees) < 1e-6, qPrintable(QString::number(b.angleAt(5))));
}

void tst_HandModelBackend::zeroOffsetNeverFlipsSign()
{
    // A zero captured beyond the joint's upper bound (1.48 for the index PIP)
    // would scale a positive move by a negative stretch.
    HandModelBackend b;
    b.configureForProduct(10, 4096, true, ProductType::KaldorM1);
    b.updateFromJointAngles(angles(16, {{6, 1.6}}), positions(10));
    b.captureZeroOffset();
    b.updateFromJointAngles(angles(16, {{6, 1.7}}), positions(10));
    // Scaling would divide by 1.48 - 1.6 = -0.12 and turn the move of 0.1 into about -1.23 rad.
    // The plain difference is expected instead, 0.1 rad or about 5.7 degrees.
    QVERIFY2(b.angleAt(5) > 0, qPrintable(QString::number(b.angleAt(5))));
    QVERIFY(qAbs(b.angleAt(5) - 0.1 * kDeg) < 1e-6);
}

void tst_HandModelBackend::captureThenSameInputGivesZero()
{
    HandModelBackend b;
    b.configureForProduct(12, 2000, true, ProductType::KaldorM2);
    // Signs alternate and sizes grow from 0.02 to 0.38 rad, so each library index has its own
    // value and a mixed-up offset would show.
    std::vector<double> a(19);
    for (int k = 0; k < 19; ++k)
        a[size_t(k)] = 0.02 * (k + 1) * (k % 2 ? 1 : -1);
    const auto p = positions(12, {{4, 1000}});
    b.updateFromJointAngles(a, p);
    b.captureZeroOffset();
    b.updateFromJointAngles(a, p);
    // The limit is half a degree and not zero, because the store rule may keep an earlier angle
    // that was already that close.
    for (int i = 1; i <= 12; ++i)
        QVERIFY2(qAbs(b.angleAt(i)) <= 0.5, qPrintable(QStringLiteral("joint %1: %2").arg(i).arg(b.angleAt(i))));
    for (int j = 1; j <= 7; ++j)
        QVERIFY2(qAbs(b.mimicAngleAt(j)) <= 0.5, qPrintable(QStringLiteral("mimic %1: %2").arg(j).arg(b.mimicAngleAt(j))));
}

void tst_HandModelBackend::k12ThumbAbAdFromPosition()
{
    HandModelBackend b;
    b.configureForProduct(12, 2000, true, ProductType::KaldorM2);
    b.updateFromJointAngles(angles(19), positions(12, {{4, 0}}));
    // -1.39 rad is about -79.6 degrees, just beyond the limit. The library angles are zero, so the
    // value comes from position 0.
    QCOMPARE(b.angleAt(5), -79.4); // -1.39 rad, clamped to the right hand's minimum
    // 2500 is past the travel of 2000 and counts as full travel, where the angle is 0.
    b.updateFromJointAngles(angles(19), positions(12, {{4, 2500}}));
    QCOMPARE(b.angleAt(5), 0.0);
}

void tst_HandModelBackend::k20TakesAnglesAsTheyAre()
{
    HandModelBackend b;
    b.configureForProduct(20, 4095, false, ProductType::KaldorM4);
    QCOMPARE(b.mimicAngles().size(), 0);
    // List position 0 (thumb ab/ad) takes library index 16, position 19 index 3.
    b.updateFromJointAngles(angles(20, {{16, 2.0}, {3, -1.0}}), positions(20));
    // 2 rad is about 114.6 degrees and is stored without clamping or scaling.
    QVERIFY(qAbs(b.angleAt(1) - 2.0 * kDeg) < 1e-9);
    QVERIFY(qAbs(b.angleAt(20) + 1.0 * kDeg) < 1e-9);
    QSignalSpy changed(&b, &HandModelBackend::jointAnglesChanged);
    // For this product the angles come from the library alone: a position update stores nothing
    // and sends no signal.
    b.updateFromPositions(positions(20, {{0, 1000}}));
    QCOMPARE(changed.count(), 0);
}

void tst_HandModelBackend::productsAndLists()
{
    HandModelBackend b;
    QSignalSpy count(&b, &HandModelBackend::jointCountChanged);
    // Inside this test the name angles means the spy and hides the helper function, so updates
    // here go through positions().
    QSignalSpy angles(&b, &HandModelBackend::jointAnglesChanged);
    b.configureForProduct(10, 4096, true, ProductType::KaldorM1);
    // A nonzero angle is needed first; otherwise a list reset by the next configure call would
    // look the same as a kept one.
    b.updateFromPositions(positions(10, {{4, 3000}}));
    const QVariantList before = b.jointAngles();
    const int emitted = angles.count();
    b.configureForProduct(10, 4096, true, ProductType::KaldorM5);
    QCOMPARE(b.jointAngles(), before);
    // The spy was there before the first configure call, so neither ten-joint setup counts as a
    // change: a new backend already has ten joints.
    QCOMPARE(count.count(), 0);
    QCOMPARE(angles.count(), emitted);

    b.configureForProduct(12, 2000, true, ProductType::KaldorM2);
    QCOMPARE(count.count(), 1);
    QCOMPARE(b.jointAngles().size(), 12);
    QCOMPARE(b.mimicAngles().size(), 7);

    // Same joint count, another mimic count: the mimic list follows.
    b.configureForProduct(12, 4096, true, ProductType::KaldorM1);
    // The mimic count depends on the product and not just on the joint count: 12 joints have 7
    // mimics on M2 and 6 here.
    QCOMPARE(b.mimicAngles().size(), 6);
    QCOMPARE(count.count(), 1);
}

void tst_HandModelBackend::gettersAndDisconnect()
{
    HandModelBackend b;
    b.configureForProduct(10, 4096, true, ProductType::KaldorM3);
    b.updateFromPositions(positions(10, {{0, 4096}}));
    // Indexes 0 and 11 lie outside 1 to 10 and return 0 instead of failing, while joint 1 holds
    // about 69 degrees.
    QCOMPARE(b.angleAt(0), 0.0);
    QCOMPARE(b.angleAt(11), 0.0);
    QVERIFY(b.angleAt(1) > 60);
    QCOMPARE(b.mimicAngleAt(7), 0.0);

    b.setConnected(true);
    b.setDeviceResponded(true);
    // The listeners are attached after both flags are set, so the list holds the signals of the
    // disconnect alone. The responded flag must be cleared first.
    QStringList order;
    connect(&b, &HandModelBackend::deviceRespondedChanged, this, [&] { order << "responded"; });
    connect(&b, &HandModelBackend::connectedChanged, this, [&] { order << "connected"; });
    b.setConnected(false);
    QCOMPARE(order, (QStringList{"responded", "connected"}));
    QVERIFY(b.angleAt(1) > 60); // stored angles stay
}

void tst_HandModelBackend::defaultPoseSequence()
{
    HandModelBackend b;
    b.setDefaultPoseStepMs(20);
    b.configureForProduct(10, 4096, true, ProductType::KaldorM1);
    QSignalSpy sent(&b, &HandModelBackend::requestSetAllPositions);
    b.syncToDefaultPose();
    QCOMPARE(sent.count(), 0); // not connected
    b.setConnected(true);
    b.updateFromJointAngles(angles(16, {{6, 0.3}}), positions(10));
    b.syncToDefaultPose();
    // The first command goes out within the call itself. The second follows by timer, and the zero
    // is captured after that, so the order is command, command, capture.
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).value<std::vector<uint16_t>>(),
             (std::vector<uint16_t>{4095, 0, 4095, 0, 4095, 4095, 0, 4095, 4095, 4095}));
    QTRY_COMPARE(sent.count(), 2);
    QTRY_VERIFY(b.zeroOffsetValid());
    QVERIFY(!b.defaultPosePending());

    b.configureForProduct(10, 4096, true, ProductType::KaldorM3);
    b.syncToDefaultPose();
    QCOMPARE(sent.count(), 2); // no pose for this product
}

void tst_HandModelBackend::defaultPoseCancelled_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("disconnect") << "disconnect";
    QTest::newRow("product change") << "product";
    QTest::newRow("side change") << "side";
}

void tst_HandModelBackend::defaultPoseCancelled()
{
    QFETCH(QString, change);
    HandModelBackend b;
    b.setDefaultPoseStepMs(30);
    b.configureForProduct(10, 4096, true, ProductType::KaldorM1);
    b.setConnected(true);
    b.updateFromJointAngles(angles(16, {{6, 0.3}}), positions(10));
    QSignalSpy sent(&b, &HandModelBackend::requestSetAllPositions);
    b.syncToDefaultPose();
    QCOMPARE(sent.count(), 1);
    if (change == "disconnect") {
        // Reconnecting at once and feeding angles again gives a leftover step all it needs to run,
        // so the checks below prove the sequence was dropped and not merely held back by the
        // missing connection.
        b.setConnected(false);
        b.setConnected(true);
        b.updateFromJointAngles(angles(16, {{6, 0.3}}), positions(10));
    } else if (change == "product") {
        // The joint count and travel stay the same, so it is the change of product alone that has
        // to cancel.
        b.configureForProduct(10, 4096, true, ProductType::KaldorM5);
    } else {
        // The pose differs between right and left, so a sequence begun for one side must not go on
        // for the other.
        b.setHandSide(false);
    }
    QVERIFY(!b.defaultPosePending());
    // 150 ms is five steps of 30 ms, long enough for any surviving timer to send its command or
    // capture the zero.
    QTest::qWait(150);
    QCOMPARE(sent.count(), 1);
    QVERIFY(!b.zeroOffsetValid());
}

void tst_HandModelBackend::secondPressRestartsTheSequence()
{
    HandModelBackend b;
    b.setDefaultPoseStepMs(60);
    b.configureForProduct(10, 4096, false, ProductType::KaldorM1);
    b.setConnected(true);
    b.updateFromJointAngles(angles(16), positions(10));
    QSignalSpy sent(&b, &HandModelBackend::requestSetAllPositions);
    b.syncToDefaultPose();
    // The second press comes halfway through the first 60 ms step, while the second command of the
    // first sequence is still due.
    QTest::qWait(30);
    b.syncToDefaultPose();
    QCOMPARE(sent.count(), 2);
    // The left hand's first command: joint 9 is the one at 0, where the right hand has joints 2, 4
    // and 7 at 0.
    QCOMPARE(sent.at(1).at(0).value<std::vector<uint16_t>>(),
             (std::vector<uint16_t>{4095, 4095, 4095, 4095, 4095, 4095, 4095, 4095, 0, 4095}));
    QTRY_VERIFY(b.zeroOffsetValid());
    // One sequence's steps only: two first commands, one second.
    QCOMPARE(sent.count(), 3);
}

// The model needs an event loop for its timers but no window, so the test runs on a core
// application without a display.
QTEST_GUILESS_MAIN(tst_HandModelBackend)
#include "tst_handmodelbackend.moc"
