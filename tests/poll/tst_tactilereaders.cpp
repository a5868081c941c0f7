// The two tactile readers: what each hand interface yields, how point lists
// are cut and padded, and how failures shrink the result.
#include "poll/TactileReaders.h"

#include "kaldor/SimControl.h"

#include <QtTest>

#include <map>
#include <memory>
#include <stdexcept>

namespace sdk = corvane::kaldor;
namespace sim = corvane::kaldor::sim;
using namespace corvane::hmi;

namespace {

// Each public field is set by hand and no check ties them together, so a test can make ids, point
// counts and records disagree. Handing this object straight to tactile::readK10Raw exercises the
// cutting and padding without a simulated hand.
class FakeK10Sensors : public sdk::IK10TactileSensor1D {
public:
    std::vector<uint8_t> ids;
    std::map<uint8_t, std::size_t> counts;
    std::vector<sdk::TactileSensorData> data;
    bool failData = false;

    std::vector<uint8_t> GetTactileSensorIds() override { return ids; }
    std::size_t GetTactilePointCount(uint8_t id) override
    {
        const auto it = counts.find(id);
        // An id without an entry reports 0, the same answer as an explicit 0, and the reader then
        // has to find the length elsewhere.
        return it == counts.end() ? 0 : it->second;
    }
    std::vector<sdk::TactileSensorData> GetAllTactileData() override
    {
        // Only the record read throws. Ids and counts still answer, so the reader can get partway
        // before it meets the failure.
        if (failData)
            throw std::runtime_error("link lost");
        return data;
    }
};

// The 16-bit counterpart, given straight to tactile::readU16. Its failure switch sits on the id
// query instead of the data query, so between them the two fakes cover a throw at either call.
class FakeU16Sensors : public sdk::ITactileSensor1DU16 {
public:
    std::vector<uint8_t> ids;
    std::map<uint8_t, std::size_t> counts;
    std::vector<sdk::TactileSensorDataU16> data;
    bool failIds = false;

    // Does nothing because the fake returns its records whether or not a start call came first.
    void StartTactileSensors() override {}
    std::vector<uint8_t> GetTactileSensorIds() override
    {
        if (failIds)
            throw std::runtime_error("link lost");
        return ids;
    }
    std::size_t GetTactilePointCount(uint8_t id) override { return counts.count(id) ? counts.at(id) : 0; }
    std::vector<sdk::TactileSensorDataU16> GetAllTactileDataU16() override { return data; }
};

// Builds consecutive byte values, so ramp(3) is 1, 2, 3. Starting at 1 keeps real values distinct
// from padding zeros; that holds up to 255 values, after which the byte wraps to 0.
std::vector<uint8_t> ramp(int count, int start = 1)
{
    std::vector<uint8_t> v;
    for (int i = 0; i < count; ++i)
        v.push_back(uint8_t(start + i));
    return v;
}

// Describes a simulator fault for calls named op: skip matching calls pass first, then count calls
// fail. With count 1 and skip 2, the third call is the one hit. The name must match the
// simulator's own operation name, as in the journal queries below.
sim::Fault fault(sim::FaultKind kind, const char* op, int count = 1, int skip = 0)
{
    sim::Fault f;
    f.kind = kind;
    f.operation = op;
    f.count = count;
    f.skip = skip;
    return f;
}

} // namespace

class TstTactileReaders : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before every test function and every data row, so faults and journal
    // entries from one case cannot distort the call counts of the next.
    void init() { sim::reset(); }

    void rawPointCount_data();
    void rawPointCount();
    void rawSkipsSensorsWithoutRecordAndKeysByPosition();
    void rawFailureGivesEmptyMap();
    void u16KeysByPositionAndPads();
    void u16FailureGivesEmptyMap();
    void nullHandGivesEmptyResults();
    void kaldorM1DownsampledUsesBulkRead();
    void kaldorM1FallsBackToPerSensorReads_data();
    void kaldorM1FallsBackToPerSensorReads();
    void downsampledOnOtherProductsIsEmpty();
    void rawOnKaldorM1FollowsPointCounts();
    void gripperFacesInBothModes();
    void kaldorM2ThreeD();
    void kaldorM2ThreeDFailureEmptiesFingers();
};

void TstTactileReaders::rawPointCount_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("reported");
    QTest::addColumn<int>("values");
    QTest::addColumn<int>("expectedLength");
    // Number of leading points that must come from the ramp; the points after them up to
    // expectedLength must be padding zeros.
    QTest::addColumn<int>("expectedNonZero");

    // No count from the interface: the size table, padded with zeros.
    QTest::newRow("back, table size 102") << 7 << 0 << 90 << 102 << 90;
    // The interface's count wins over the record and the table.
    QTest::newRow("palm cut to 40") << 6 << 40 << 78 << 40 << 40;
    // Here the count exceeds the record: points 0 to 9 carry 1 to 10, and points 10 to 19 must be
    // 0.
    QTest::newRow("thumb padded to 20") << 1 << 20 << 10 << 20 << 10;
    // An id outside the table keeps every value of its record.
    QTest::newRow("unknown id 9") << 9 << 0 << 33 << 33 << 33;
}

void TstTactileReaders::rawPointCount()
{
    QFETCH(int, id);
    QFETCH(int, reported);
    QFETCH(int, values);
    QFETCH(int, expectedLength);
    QFETCH(int, expectedNonZero);

    FakeK10Sensors sensors;
    sensors.ids = {uint8_t(id)};
    sensors.counts[uint8_t(id)] = std::size_t(reported);
    sensors.data = {{uint8_t(id), ramp(values)}};

    const QMap<int, QList<int>> map = tactile::readK10Raw(sensors);
    // The key is the sensor's position in the id list, so the only sensor gets key 0 even when its
    // id is 7.
    QCOMPARE(map.keys(), QList<int>{0});
    const QList<int> points = map.value(0);
    QCOMPARE(points.size(), expectedLength);
    // The ramp puts i + 1 at point i, so this checks order as well as length. In the palm row the
    // last kept point is 39 with value 40; values 41 to 78 must be gone.
    for (int i = 0; i < expectedLength; ++i)
        QCOMPARE(points.at(i), i < expectedNonZero ? i + 1 : 0);
}

void TstTactileReaders::rawSkipsSensorsWithoutRecordAndKeysByPosition()
{
    FakeK10Sensors sensors;
    sensors.ids = {3, 5, 6};
    sensors.counts = {{3, 2}, {5, 2}, {6, 2}};
    // Records out of id order, a duplicate id (the first one counts), none for 5.
    sensors.data = {{6, {60, 61}}, {3, {30, 31}}, {6, {99, 99}}};

    const QMap<int, QList<int>> map = tactile::readK10Raw(sensors);
    // Id 5 sits at position 1 and has no record, so key 1 is absent, not present with an empty
    // list. Id 6 keeps key 2 and does not move up.
    QCOMPARE(map.keys(), (QList<int>{0, 2}));
    QCOMPARE(map.value(0), (QList<int>{30, 31}));
    QCOMPARE(map.value(2), (QList<int>{60, 61}));
}

void TstTactileReaders::rawFailureGivesEmptyMap()
{
    FakeK10Sensors sensors;
    // An id is listed so that the empty result has to come from the failure and not from there
    // being no sensors.
    sensors.ids = {1};
    sensors.failData = true;
    QVERIFY(tactile::readK10Raw(sensors).isEmpty());
}

void TstTactileReaders::u16KeysByPositionAndPads()
{
    FakeU16Sensors sensors;
    sensors.ids = {1, 2};
    sensors.counts = {{1, 4}, {2, 4}};
    // Both values exceed a byte, and 40000 would turn negative in a signed 16-bit type, so
    // narrowing along the way would show. The record holds two values against a count of 4, which
    // calls for two zeros.
    sensors.data = {{2, {1000, 40000}}};

    const QMap<int, QList<int>> map = tactile::readU16(sensors);
    QCOMPARE(map.keys(), QList<int>{1});
    QCOMPARE(map.value(1), (QList<int>{1000, 40000, 0, 0}));
}

void TstTactileReaders::u16FailureGivesEmptyMap()
{
    FakeU16Sensors sensors;
    sensors.ids = {1};
    // A readable record is in place, so an empty map can only result from the throwing id query.
    sensors.data = {{1, {1}}};
    sensors.failIds = true;
    QVERIFY(tactile::readU16(sensors).isEmpty());
}

void TstTactileReaders::nullHandGivesEmptyResults()
{
    QVERIFY(readTactile1D(nullptr, false).isEmpty());
    QVERIFY(readTactile1D(nullptr, true).isEmpty());
    const Tactile3DReading reading = readTactileKaldorM2(nullptr);
    QVERIFY(reading.fingers.empty());
    // The palm must equal a value-initialised record, so callers get defined contents even without
    // a hand.
    QCOMPARE(reading.palm.raw, sdk::TactileSensor3DData{}.raw);
}

void TstTactileReaders::kaldorM1DownsampledUsesBulkRead()
{
    auto hand = sdk::KaldorM1::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0));
    QVERIFY(hand);
    // Journal counts are filtered by this id, which limits them to calls made on this hand.
    const int id = sim::handId(*hand);

    const QMap<int, QList<int>> map = readTactile1D(hand.get(), false);
    QCOMPARE(map.keys(), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    // The downsampled frames: 16 points per finger, 25 for palm and back.
    for (int key = 0; key < 5; ++key)
        QCOMPARE(map.value(key).size(), 16);
    QCOMPARE(map.value(5).size(), 25);
    QCOMPARE(map.value(6).size(), 25);
    // One bulk call must supply all seven keys; a single per-sensor call would mean the fallback
    // ran without need.
    QCOMPARE(sim::journalCount("GetAllTactileSensorData", id), 1);
    QCOMPARE(sim::journalCount("GetTactileSensorData", id), 0);
}

void TstTactileReaders::kaldorM1FallsBackToPerSensorReads_data()
{
    QTest::addColumn<int>("bulkFault");
    // A value of -1 means no per-sensor fault; 0 or more is the number of reads that succeed
    // before one throws.
    QTest::addColumn<int>("perSensorThrowSkip");
    QTest::addColumn<QList<int>>("expectedKeys");
    // The failing call counts too: the row that keeps two keys expects three calls.
    QTest::addColumn<int>("expectedPerSensorCalls");

    const int empty = int(sim::FaultKind::Empty);
    const int thrown = int(sim::FaultKind::Throw);
    QTest::newRow("bulk empty") << empty << -1 << QList<int>{0, 1, 2, 3, 4, 5, 6} << 7;
    QTest::newRow("bulk throws") << thrown << -1 << QList<int>{0, 1, 2, 3, 4, 5, 6} << 7;
    // The third per-sensor read fails: the reading stops, the first two stay.
    QTest::newRow("third sensor throws") << empty << 2 << QList<int>{0, 1} << 3;
}

void TstTactileReaders::kaldorM1FallsBackToPerSensorReads()
{
    QFETCH(int, bulkFault);
    QFETCH(int, perSensorThrowSkip);
    QFETCH(QList<int>, expectedKeys);
    QFETCH(int, expectedPerSensorCalls);

    auto hand = sdk::KaldorM1::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0));
    QVERIFY(hand);
    const int id = sim::handId(*hand);
    // The bulk read has to fail or come back empty first, since otherwise the per-sensor reads are
    // not reached and the second fault would never fire.
    sim::addFault(*hand, fault(sim::FaultKind(bulkFault), "GetAllTactileSensorData"));
    if (perSensorThrowSkip >= 0)
        sim::addFault(*hand, fault(sim::FaultKind::Throw, "GetTactileSensorData", 1, perSensorThrowSkip));

    const QMap<int, QList<int>> map = readTactile1D(hand.get(), false);
    QCOMPARE(map.keys(), expectedKeys);
    QCOMPARE(sim::journalCount("GetTactileSensorData", id), expectedPerSensorCalls);
    // Guards against the empty bulk reply being passed on as keys with empty lists.
    for (const QList<int>& points : map)
        QVERIFY(!points.isEmpty());
}

void TstTactileReaders::downsampledOnOtherProductsIsEmpty()
{
    // KaldorM3 offers the one-dimensional interface but not the KaldorM1 frames.
    auto hand = sdk::KaldorM3::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0));
    QVERIFY(hand);
    QVERIFY(readTactile1D(hand.get(), false).isEmpty());
    // Raw mode works on the same hand, which shows that the empty downsampled result depends on
    // the mode and not on a dead link.
    QVERIFY(!readTactile1D(hand.get(), true).isEmpty());

    auto m4 = sdk::KaldorM4::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0), "127.0.0.1", 9000);
    QVERIFY(m4);
    QVERIFY(readTactile1D(m4.get(), true).isEmpty());
}

void TstTactileReaders::rawOnKaldorM1FollowsPointCounts()
{
    auto hand = sdk::KaldorM1::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0));
    QVERIFY(hand);
    // Gives the test the hand's own ids and counts, so the expected lengths come from the same
    // interface and are not hard-coded.
    auto* sensors = dynamic_cast<sdk::IK10TactileSensor1D*>(hand.get());
    QVERIFY(sensors);

    const QMap<int, QList<int>> map = readTactile1D(hand.get(), true);
    const std::vector<uint8_t> ids = sensors->GetTactileSensorIds();
    QCOMPARE(map.size(), qsizetype(ids.size()));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::size_t expected = sensors->GetTactilePointCount(ids[i]);
        // Mirrors the reader's rule that a reported count of 0 means the size table decides the
        // length.
        if (expected == 0)
            expected = TactileSensorSizes.at(ids[i]);
        QCOMPARE(map.value(int(i)).size(), qsizetype(expected));
    }
}

void TstTactileReaders::gripperFacesInBothModes()
{
    auto hand = sdk::GrapnelG3::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0));
    QVERIFY(hand);
    const QMap<int, QList<int>> downsampled = readTactile1D(hand.get(), false);
    const QMap<int, QList<int>> raw = readTactile1D(hand.get(), true);
    QCOMPARE(downsampled.keys(), (QList<int>{0, 1}));
    QCOMPARE(raw.keys(), (QList<int>{0, 1}));
    // The mode must not change the number of points on a gripper face; only face 0 is compared.
    QCOMPARE(downsampled.value(0).size(), raw.value(0).size());
}

void TstTactileReaders::kaldorM2ThreeD()
{
    auto hand = sdk::KaldorM2::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0));
    QVERIFY(hand);
    const int id = sim::handId(*hand);
    const Tactile3DReading reading = readTactileKaldorM2(hand.get());
    QCOMPARE(reading.fingers.size(), std::size_t(5));
    const std::vector<std::string> calls = sim::journalTexts(id);
    QStringList sensors;
    for (const std::string& text : calls) {
        const QString call = QString::fromStdString(text);
        // Keeps the matching calls in journal order, so first() and last() below check the order
        // of the reads and not just their number.
        if (call.startsWith(QLatin1String("GetTactileSensor3DData")))
            sensors << call;
    }
    QCOMPARE(sensors.size(), 6);
    QVERIFY(sensors.first().contains(QLatin1String("sensor=1")));
    QVERIFY(sensors.last().contains(QLatin1String("sensor=6")));

    auto m1 = sdk::KaldorM1::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0));
    QVERIFY(readTactileKaldorM2(m1.get()).fingers.empty());
}

void TstTactileReaders::kaldorM2ThreeDFailureEmptiesFingers()
{
    auto hand = sdk::KaldorM2::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0));
    QVERIFY(hand);
    // Two reads succeed and the third throws. Unlike the one-dimensional fallback, which keeps
    // what it has read, this reader must drop the earlier fingers too.
    sim::addFault(*hand, fault(sim::FaultKind::Throw, "GetTactileSensor3DData", 1, 2));
    const Tactile3DReading reading = readTactileKaldorM2(hand.get());
    QVERIFY(reading.fingers.empty());
    QCOMPARE(reading.palm.raw, sdk::TactileSensor3DData{}.raw);
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstTactileReaders)
#include "tst_tactilereaders.moc"
