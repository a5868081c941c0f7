// The serial windows' reduction of the seven tactile records to region
// values and totals, on records whose bytes are their own index.

#include "legacy/windows/TactileReductions.h"

#include <QTest>

namespace {

// r[k] = k + 1, so every sum names the bytes it took.
std::vector<uint8_t> ramp(size_t n = 25)
{
    std::vector<uint8_t> r(n);
    for (size_t k = 0; k < n; ++k)
        r[k] = uint8_t(k + 1);
    return r;
}

int sum(int from, int to)
{
    int s = 0;
    for (int k = from; k <= to; ++k)
        s += k + 1;
    return s;
}

} // namespace

class tst_TactileReductions : public QObject {
    Q_OBJECT

private slots:
    void regions_data();
    void regions();
    void shortAndMissingRecords();
};

void tst_TactileReductions::regions_data()
{
    QTest::addColumn<int>("sensor");
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("thumb") << 1 << QList<int>{sum(9, 13), sum(14, 18), sum(19, 24)};
    QTest::newRow("little finger") << 5 << QList<int>{sum(9, 13), sum(14, 18), sum(19, 24)};
    QTest::newRow("palm") << 6
                          << QList<int>{sum(0, 2),   sum(3, 5),   sum(6, 8),   sum(9, 11), sum(12, 14),
                                        sum(15, 17), sum(18, 20), sum(21, 23), sum(24, 24)};
    QTest::newRow("back") << 7 << QList<int>{sum(0, 4), sum(5, 9), sum(10, 14), sum(15, 19), sum(20, 24)};
}

void tst_TactileReductions::regions()
{
    QFETCH(int, sensor);
    QFETCH(QList<int>, values);
    const tactile::RegionValues out = tactile::reduceSerialRecords(std::vector<std::vector<uint8_t>>(7, ramp()));
    QCOMPARE(out.regions.keys(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(out.regions.value(sensor), values);
    int total = 0;
    for (int v : values)
        total += v;
    QCOMPARE(out.totals.size(), 7);
    QCOMPARE(out.totals.at(sensor - 1), total);
}

void tst_TactileReductions::shortAndMissingRecords()
{
    // A finger's 16 received bytes land in r[9..24]; the rest are 0.
    std::vector<uint8_t> finger(25, 0);
    for (size_t k = 9; k < 25; ++k)
        finger[k] = 1;
    const tactile::RegionValues out = tactile::reduceSerialRecords({finger, ramp(10)});
    QCOMPARE(out.regions.value(1), (QList<int>{5, 5, 6}));
    QCOMPARE(out.regions.value(2), (QList<int>{10, 0, 0})); // only r[9] present
    QCOMPARE(out.regions.value(7), (QList<int>{0, 0, 0, 0, 0}));
    QCOMPARE(out.totals, (QList<int>{16, 10, 0, 0, 0, 0, 0}));
}

QTEST_GUILESS_MAIN(tst_TactileReductions)
#include "tst_tactilereductions.moc"
