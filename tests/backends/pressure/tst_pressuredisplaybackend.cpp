// The tactile display model: what each entry writes and announces, the
// totals of the gripper and the four-joint hand, and how one poll's tactile
// map (keyed by sensor position, counted from 0) reaches the seven lists.
#include "backends/pressure/PressureDisplayBackend.h"
#include "backends/pressure/TactileFeed.h"

#include "kaldor/kaldor.h"

#include <QtTest>

using namespace corvane::hmi;
using corvane::kaldor::ProductType;
using B = PressureDisplayBackend;
using TactileMap = QMap<int, QList<int>>;
using ListOfLists = QList<QList<int>>;

namespace {

// ramp(3, 10) gives 10, 11, 12. A different start for each list makes values that land in the
// wrong region visible.
QList<int> ramp(int count, int start = 1)
{
    QList<int> v;
    for (int i = 0; i < count; ++i)
        v.append(start + i);
    return v;
}

// The backend's lists hold variants, so the expected integers are wrapped the same way before they
// are compared.
QVariantList variants(const QList<int>& values)
{
    QVariantList v;
    for (int x : values)
        v.append(x);
    return v;
}

// Every signal of a backend, by short name, in the order emitted.
struct SignalLog {
    QStringList names;
    // The connections keep the address of this log, so it must not be copied or moved, and the
    // backend must not emit once the log is gone.
    explicit SignalLog(B& b)
    {
        const auto on = [&](auto signal, const char* name) {
            QObject::connect(&b, signal, &b, [this, name] { names << QString::fromLatin1(name); });
        };
        on(&B::thumbDataChanged, "thumb");
        on(&B::indexFingerDataChanged, "index");
        on(&B::middleFingerDataChanged, "middle");
        on(&B::ringFingerDataChanged, "ring");
        on(&B::pinkyFingerDataChanged, "pinky");
        on(&B::palmDataChanged, "palm");
        on(&B::backDataChanged, "back");
        on(&B::fingertipOnlyChanged, "fingertipOnly");
        on(&B::gr3TotalPointsChanged, "gr3");
        on(&B::km3TotalPointsChanged, "km3");
    }
    // Reading the log also empties it, so each check sees only the signals since the previous one.
    QStringList take() { return std::exchange(names, {}); }
};

const QStringList kFingers{"thumb", "index", "middle", "ring", "pinky"};
// The order matters: the tests compare the whole list, so a signal that is missing, doubled or out
// of turn fails them.
const QStringList kRegions = kFingers + QStringList{"palm", "back"};

QList<QVariantList> listsOf(const B& b)
{
    // The order is that of kRegions, so index 0 is the thumb, 1 the index finger, 5 the palm and 6
    // the back.
    return {b.thumbData(), b.indexFingerData(), b.middleFingerData(), b.ringFingerData(),
            b.pinkyFingerData(), b.palmData(), b.backData()};
}

} // namespace

class TstPressureDisplayBackend : public QObject {
    Q_OBJECT

private slots:
    void startsEmpty()
    {
        B b;
        for (const QVariantList& list : listsOf(b))
            QVERIFY(list.isEmpty());
        QCOMPARE(b.fingertipOnly(), false);
        QCOMPARE(b.gr3TotalPoints(), 0);
        QCOMPARE(b.km3TotalPoints(), 0);
    }

    void regionDataStoredAsGivenAndAlwaysAnnounced()
    {
        B b;
        SignalLog log(b);
        // Lengths that differ from the sensor sizes are kept as they are.
        const QList<int> thumb = ramp(3), palm = ramp(200, 10), back{};
        b.setRegionData(thumb, ramp(18), ramp(1), ramp(16), ramp(40), palm, back);
        // All seven signals come even though the list for the back is empty.
        QCOMPARE(log.take(), kRegions);
        QCOMPARE(b.thumbData(), variants(thumb));
        QCOMPARE(b.pinkyFingerData(), variants(ramp(40)));
        QCOMPARE(b.palmData(), variants(palm));
        QVERIFY(b.backData().isEmpty());
        // The elements stay integers inside the variants and are not turned into text or floating
        // point.
        QCOMPARE(b.thumbData().first().typeId(), QMetaType::Int);

        // The same values again still refresh every view.
        b.setRegionData(thumb, ramp(18), ramp(1), ramp(16), ramp(40), palm, back);
        QCOMPARE(log.take(), kRegions);
    }

    void handAndFingertipRecords()
    {
        B b;
        SignalLog log(b);
        // The lists start at 1 to 7 in turn, so each region can be told apart by its first value.
        TactileHandData hand{ramp(16, 1), ramp(16, 2), ramp(16, 3), ramp(16, 4), ramp(16, 5), ramp(25, 6), ramp(25, 7)};
        b.setHandData(hand);
        QCOMPARE(log.take(), kRegions);
        QCOMPARE(b.backData(), variants(ramp(25, 7)));

        // The second list is empty on purpose: it has to clear the index finger and not leave the
        // earlier values in place.
        TactileFingertipData tips{ramp(16, 100), {}, ramp(2), ramp(16), ramp(16)};
        b.setFingertipData(tips);
        // Only the five fingers are announced; palm and back are not part of this record.
        QCOMPARE(log.take(), kFingers);
        QCOMPARE(b.thumbData(), variants(ramp(16, 100)));
        QVERIFY(b.indexFingerData().isEmpty());
        // Palm and back keep what the whole-hand record gave them.
        QCOMPARE(b.palmData(), variants(ramp(25, 6)));
        QCOMPARE(b.backData(), variants(ramp(25, 7)));
    }

    void gripperFaces()
    {
        B b;
        SignalLog log(b);
        // Every region is filled first, so the following call has something to clear.
        b.setRegionData(ramp(16), ramp(18), ramp(18), ramp(18), ramp(18), ramp(78), ramp(102));
        // The signals of the preparation are thrown away here, or they would count in the next
        // check.
        log.take();

        // Two empty faces while the total is still 0: no total signal.
        b.setGripperFaceData({}, {});
        QCOMPARE(log.take(), kRegions);
        for (const QVariantList& list : listsOf(b))
            QVERIFY(list.isEmpty());

        b.setGripperFaceData(ramp(92, 1), ramp(92, 500));
        QCOMPARE(log.take(), kRegions + QStringList{"gr3"});
        // The two faces of 92 points add up to 184. They use the thumb and index lists, and the
        // other five lists are emptied.
        QCOMPARE(b.gr3TotalPoints(), 184);
        QCOMPARE(b.thumbData().size(), 92);
        QCOMPARE(b.indexFingerData().first().toInt(), 500); // 16-bit values unchanged
        for (int i = 2; i < 7; ++i)
            QVERIFY(listsOf(b)[i].isEmpty());

        b.setGripperFaceData(ramp(92, 1), ramp(92, 500));
        QCOMPARE(log.take(), kRegions); // same total: no total signal

        b.setGripperFaceData({}, {});
        // The total falls from 184 to 0, which is a change, so its signal follows those of the
        // regions.
        QCOMPARE(log.take(), kRegions + QStringList{"gr3"});
        QCOMPARE(b.gr3TotalPoints(), 0);
    }

    void flagAndKm3TotalAnnounceOnlyChanges()
    {
        B b;
        SignalLog log(b);
        // Both calls repeat the starting values, 0 and false, and so stay silent.
        b.setKm3TotalPoints(0);
        b.setFingertipOnly(false);
        QVERIFY(log.take().isEmpty());
        b.setKm3TotalPoints(70);
        b.setKm3TotalPoints(70);
        b.setFingertipOnly(true);
        b.setFingertipOnly(true);
        // Each value was set twice but announced once, in the order of the first calls.
        QCOMPARE(log.take(), (QStringList{"km3", "fingertipOnly"}));
        // The other entries never touch the totals.
        b.setGripperFaceData(ramp(3), ramp(3));
        b.setRegionData({}, {}, {}, {}, {}, {}, {});
        QCOMPARE(b.km3TotalPoints(), 70);
        // The total of 3 + 3 points survives setRegionData(), although that call has emptied the
        // lists it was counted from.
        QCOMPARE(b.gr3TotalPoints(), 6);
    }

    // One poll's map as the user window hands it over: keys are positions
    // in the hand's sensor list (0 = the first sensor, the thumb), never the
    // sensor ids 1 to 7 of the engineering records.
    void feedMapsPositionsToRegions_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<TactileMap>("map");
        QTest::addColumn<ListOfLists>("lists");
        QTest::addColumn<int>("gr3Total");
        QTest::addColumn<int>("km3Total");

        QMap<int, QList<int>> full;
        // Key k holds the values from 10k on, so key 2 carries 20, 21, 22 and has to arrive in the
        // third list.
        for (int k = 0; k < 7; ++k)
            full.insert(k, ramp(3, 10 * k));
        QList<QList<int>> fullLists;
        for (int k = 0; k < 7; ++k)
            fullLists << ramp(3, 10 * k);
        QTest::newRow("KaldorM1 keys 0-6") << int(ProductType::KaldorM1) << full << fullLists << 0 << 0;

        // Key 7 lies beyond the last position, 6, and is dropped. If keys were read as sensor ids,
        // key 1 would land on the thumb and key 7 on the back.
        QMap<int, QList<int>> shifted{{1, ramp(2, 1)}, {7, ramp(2, 7)}};
        QTest::newRow("key 1 is the index finger, key 7 unused")
            << int(ProductType::KaldorM1) << shifted
            << QList<QList<int>>{{}, ramp(2, 1), {}, {}, {}, {}, {}} << 0 << 0;

        // 16 + 18 + 78 makes 112. The 102 points of the back are shown but not counted, and the
        // absent keys 2 to 4 add nothing.
        QMap<int, QList<int>> km3{{0, ramp(16)}, {1, ramp(18)}, {5, ramp(78)}, {6, ramp(102)}};
        QTest::newRow("KaldorM3 counts thumb to palm, not the back")
            << int(ProductType::KaldorM3) << km3
            << QList<QList<int>>{ramp(16), ramp(18), {}, {}, {}, ramp(78), ramp(102)} << 0 << 16 + 18 + 78;

        // Only keys 0 and 1 are faces; the five values at key 2 reach neither a list nor the
        // total.
        QMap<int, QList<int>> faces{{0, ramp(92, 300)}, {1, ramp(92)}, {2, ramp(5)}};
        QTest::newRow("GrapnelG3 faces at keys 0 and 1")
            << int(ProductType::GrapnelG3) << faces
            << QList<QList<int>>{ramp(92, 300), ramp(92), {}, {}, {}, {}, {}} << 184 << 0;

        // A missing key stands for an empty face, so the total is 0 + 70 and the thumb list stays
        // empty.
        QMap<int, QList<int>> oneFace{{1, ramp(70)}};
        QTest::newRow("GrapnelG3 missing face A")
            << int(ProductType::GrapnelG3) << oneFace << QList<QList<int>>{{}, ramp(70), {}, {}, {}, {}, {}} << 70
            << 0;
    }

    void feedMapsPositionsToRegions()
    {
        QFETCH(int, product);
        QFETCH(TactileMap, map);
        QFETCH(ListOfLists, lists);
        QFETCH(int, gr3Total);
        QFETCH(int, km3Total);
        B b;
        // The product decides which total is written: the rows expect only the gripper total for
        // GrapnelG3, only the km3 total for KaldorM3 and neither for KaldorM1. The backend is new
        // for each row, so an untouched total reads 0.
        feedTactileMap(b, map, product);
        const QList<QVariantList> got = listsOf(b);
        for (int k = 0; k < 7; ++k)
            QCOMPARE(got[k], variants(lists[k]));
        QCOMPARE(b.gr3TotalPoints(), gr3Total);
        QCOMPARE(b.km3TotalPoints(), km3Total);
    }
};

QTEST_GUILESS_MAIN(TstPressureDisplayBackend)
#include "tst_pressuredisplaybackend.moc"
