// The 3D tactile model: the 35-byte sensor record decoded field by field from
// its bytes, the six region maps, and which readings replace them.
#include "backends/pressure/Pressure3DBackend.h"

#include "poll/TactileReaders.h"

#include <QSignalSpy>
#include <QtTest>

using namespace corvane::hmi;
using Record = corvane::kaldor::TactileSensor3DData;

namespace {

// A record written byte by byte, as the hand library hands it over.
Record fromBytes(const QByteArray& hex)
{
    // The digits come in groups, one for each field, and two digits make a byte, so a full record
    // takes 70 of them.
    const QByteArray bytes = QByteArray::fromHex(hex);
    Record r;
    // The copy below takes its length from the input, so each row has to spell out exactly as many
    // bytes as the record holds.
    Q_ASSERT(bytes.size() == int(r.raw.size()));
    std::copy(bytes.begin(), bytes.end(), r.raw.begin());
    return r;
}

// Every finger gets the same record. The count is free so that tests can also build readings with
// the wrong number of fingers; a palm that is not given is a default record.
Tactile3DReading readingOf(int fingers, const Record& each, const Record& palm = {})
{
    Tactile3DReading reading;
    reading.fingers.assign(std::size_t(fingers), each);
    reading.palm = palm;
    return reading;
}

QVariantMap region(const Pressure3DBackend& b, int i)
{
    // Indices 0 to 4 are the fingers from the thumb on, and 5 is the palm.
    return b.fingerData().at(i).toMap();
}

} // namespace

class TstPressure3DBackend : public QObject {
    Q_OBJECT

private slots:
    void startsWithSixZeroRegions()
    {
        Pressure3DBackend b;
        QCOMPARE(b.active(), false);
        const QVariantList data = b.fingerData();
        QCOMPARE(data.size(), 6);
        const QStringList names{"拇指", "食指", "中指", "无名指", "小指", "手心"};
        for (int i = 0; i < 6; ++i) {
            const QVariantMap m = data.at(i).toMap();
            // The name and six readings make seven keys, so a key added to the map fails here
            // until this test knows it.
            QCOMPARE(m.keys().size(), 7);
            QCOMPARE(m.value("name").toString(), names.at(i));
            QCOMPARE(m.value("onlineState"), QVariant(false));
            QCOMPARE(m.value("normalForce"), QVariant(0.0));
            QCOMPARE(m.value("tangentForce"), QVariant(0.0));
            QCOMPARE(m.value("tangentForceAngle"), QVariant(0));
            QCOMPARE(m.value("channelValues").toList(), QVariantList(6, QVariant(0u)));
            QCOMPARE(m.value("capaApproach").toList(), QVariantList(4, QVariant(0)));
        }
    }

    // Offsets: 0 online, 1..24 six uint32 channels, 25 normal, 27 tangential,
    // 29 angle (uint16 each), 31..34 proximity; little-endian, unaligned.
    void decodesTheRecord_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<bool>("online");
        QTest::addColumn<double>("normal");
        QTest::addColumn<double>("tangent");
        QTest::addColumn<int>("angle");
        QTest::addColumn<QVariantList>("channels");
        QTest::addColumn<QVariantList>("capa");

        // The low byte comes first: 44332211 is 0x11223344, 7b00 is 123 and gives 12.3, 2a00 is 42
        // and gives 4.2, and 0e01 is 0x010e, an angle of 270. Forces are stored in tenths, the
        // angle as it is.
        QTest::newRow("ordinary")
            << QByteArray("01" "44332211" "01000000" "02000000" "03000000" "04000000" "d0c0b0a0"
                          "7b00" "2a00" "0e01" "0a141e28")
            << true << 12.3 << 4.2 << 270
            << QVariantList{0x11223344u, 1u, 2u, 3u, 4u, 0xA0B0C0D0u} << QVariantList{10, 20, 30, 40};
        // Read as signed numbers, these fields would come out as -1 or -128. ffff has to give
        // 6553.5 as a force and 65535 as an angle. The online byte is 2 here: any value but zero
        // seen in these rows counts as online.
        QTest::newRow("extremes stay unsigned")
            << QByteArray("02" "ffffffff" "00000000" "00000000" "00000000" "00000000" "00000000"
                          "ffff" "0100" "ffff" "ff000080")
            << true << 6553.5 << 0.1 << 65535
            << QVariantList{4294967295u, 0u, 0u, 0u, 0u, 0u} << QVariantList{255, 0, 0, 128};
        QTest::newRow("offline")
            << QByteArray("00" "00000000" "00000000" "00000000" "00000000" "00000000" "00000000"
                          "0000" "0000" "0000" "00000000")
            << false << 0.0 << 0.0 << 0 << QVariantList(6, QVariant(0u)) << QVariantList(4, QVariant(0));
    }

    void decodesTheRecord()
    {
        QFETCH(QByteArray, hex);
        QFETCH(bool, online);
        QFETCH(double, normal);
        QFETCH(double, tangent);
        QFETCH(int, angle);
        QFETCH(QVariantList, channels);
        QFETCH(QVariantList, capa);

        Pressure3DBackend b;
        const Record r = fromBytes(hex);
        b.updateFingerData(readingOf(5, r, r));
        // The first finger, the last finger and the palm stand for all regions, since each of them
        // received the same record.
        for (int i : {0, 4, 5}) {
            const QVariantMap m = region(b, i);
            QCOMPARE(m.value("onlineState").toBool(), online);
            QCOMPARE(m.value("normalForce").typeId(), QMetaType::Double);
            QCOMPARE(m.value("normalForce").toDouble(), normal);
            QCOMPARE(m.value("tangentForce").toDouble(), tangent);
            QCOMPARE(m.value("tangentForceAngle").typeId(), QMetaType::Int);
            QCOMPARE(m.value("tangentForceAngle").toInt(), angle);
            QCOMPARE(m.value("channelValues").toList(), channels);
            QCOMPARE(m.value("capaApproach").toList(), capa);
        }
    }

    void fingersInOrderAndPalmLast()
    {
        Pressure3DBackend b;
        Tactile3DReading reading;
        for (int i = 0; i < 5; ++i) {
            Record r;
            // Each finger gets its own force, from 10 to 50 tenths, so two fingers in the wrong
            // order would show as 1.0 to 5.0 out of sequence.
            r.setNormalForce(uint16_t(10 * (i + 1)));
            reading.fingers.push_back(r);
        }
        // 600 tenths are 60.0, far from any finger value, so a palm mixed up with a finger stands
        // out.
        reading.palm.setNormalForce(600);
        reading.palm.setOnlineState(1);
        b.updateFingerData(reading);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(region(b, i).value("normalForce").toDouble(), double(i + 1));
        QCOMPARE(region(b, 5).value("normalForce").toDouble(), 60.0);
        QCOMPARE(region(b, 5).value("name").toString(), QStringLiteral("手心"));
        QCOMPARE(region(b, 5).value("onlineState").toBool(), true);
    }

    void onlyFiveFingerReadingsReplaceTheData()
    {
        Pressure3DBackend b;
        QSignalSpy changed(&b, &Pressure3DBackend::fingerDataChanged);
        Record r;
        r.setNormalForce(55);
        // No finger, one too few and one too many: such a reading is dropped as a whole, its palm
        // included, and nothing is announced.
        for (int count : {0, 4, 6}) {
            b.updateFingerData(readingOf(count, r, r));
            QCOMPARE(changed.count(), 0);
        }
        QCOMPARE(region(b, 0).value("normalForce").toDouble(), 0.0);

        b.updateFingerData(readingOf(5, r, r));
        b.updateFingerData(readingOf(5, r, r)); // the same reading still refreshes the cards
        QCOMPARE(changed.count(), 2);

        // An empty reading afterwards keeps the last complete one.
        b.updateFingerData(Tactile3DReading{});
        QCOMPARE(changed.count(), 2);
        // 55 tenths from the last complete reading are still there as 5.5.
        QCOMPARE(region(b, 3).value("normalForce").toDouble(), 5.5);
    }

    void activeAnnouncesOnlyChanges()
    {
        Pressure3DBackend b;
        QSignalSpy spy(&b, &Pressure3DBackend::activeChanged);
        // The backend starts inactive, so this call changes nothing and must stay silent.
        b.setActive(false);
        QCOMPARE(spy.count(), 0);
        b.setActive(true);
        b.setActive(true);
        // Two calls with true are one change, so there is one signal.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(b.active(), true);
    }
};

QTEST_GUILESS_MAIN(TstPressure3DBackend)
#include "tst_pressure3dbackend.moc"
