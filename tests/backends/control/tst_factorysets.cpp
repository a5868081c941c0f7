// The action and sequence sets installed beside the tool: every pose has one
// position per joint of its hand, each within that hand's travel, and the
// poses of a KaldorM2 are written on its own scale, where the open hand stands
// at 2000 and a bent finger at 0.

#include "kaldor/kaldor.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace corvane::kaldor;

namespace {

// One pose as read from a set. Index 0 holds joint 1. A value that is not a whole number is stored
// as -1, which the range check then rejects.
struct Pose {
    QString name;
    QList<int> positions;
};

// Every pose of a set: an action's "pos_axis_N" values, or a sequence step's
// "positions".
void collectPoses(const QJsonValue& value, QList<Pose>& out)
{
    // Action sets and step lists are arrays, so each element is searched in turn.
    if (value.isArray()) {
        for (const QJsonValue& v : value.toArray())
            collectPoses(v, out);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject o = value.toObject();
    Pose pose{o.value("name").toString(), {}};
    // Axes are read from 1 up to the first missing key. With pos_axis_1, pos_axis_2 and pos_axis_4
    // present, two values are collected, and the joint count check reports the gap.
    for (int axis = 1; o.contains(QStringLiteral("pos_axis_%1").arg(axis)); ++axis)
        pose.positions << o.value(QStringLiteral("pos_axis_%1").arg(axis)).toInt(-1);
    for (const QJsonValue& v : o.value("positions").toArray())
        pose.positions << v.toInt(-1);
    // An object without positions, such as the root of a sequence file or a step that holds none,
    // is not a pose. Adding it would fail the joint count.
    if (!pose.positions.isEmpty())
        out << pose;
    // This descends from a sequence file's root into its named step arrays. "positions" was read
    // above and holds plain values.
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.value().isArray() && it.key() != QLatin1String("positions"))
            collectPoses(it.value(), out);
    }
}

QList<Pose> posesOf(const QString& relativePath)
{
    // An unreadable file gives an empty list, not a failure, so callers must check that poses were
    // found.
    QFile file(qEnvironmentVariable("KB_SOURCE_DIR") + QLatin1Char('/') + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    QList<Pose> poses;
    collectPoses(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), poses);
    return poses;
}

} // namespace

class tst_FactorySets : public QObject {
    Q_OBJECT

private slots:
    void posesWithinTheHandsTravel_data();
    void posesWithinTheHandsTravel();
    void m2PosesOnItsOwnScale_data();
    void m2PosesOnItsOwnScale();
};

void tst_FactorySets::posesWithinTheHandsTravel_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("joints");
    QTest::addColumn<int>("maxPosition");

    // The limit of joint 1 is used for all twelve joints of the M2 rows.
    const int m2Max = KaldorM2::GetMinMaxMotorPosition(1).max;
    const int g3Max = GrapnelG3::GetMinMaxMotorPosition().max;
    QTest::newRow("M1 actions") << "assets/action/kaldor_m1/kaldor_m1_default_actions.json" << 10 << 4096;
    QTest::newRow("M2 actions") << "assets/action/kaldor_m2/kaldor_m2_default_actions.json" << 12 << m2Max;
    QTest::newRow("M3 actions") << "assets/action/kaldor_m3/kaldor_m3_default_actions.json" << 4 << 4096;
    QTest::newRow("M4 actions") << "assets/action/kaldor_m4/kaldor_m4_default_actions.json" << 20 << 4096;
    QTest::newRow("G3 actions") << "assets/action/grapnel_g3/grapnel_g3_default_actions.json" << 1 << g3Max;
    QTest::newRow("M1 sequences") << "assets/sequence/kaldor_m1/sequences.json" << 10 << 4096;
    // The M2 sequences lie under kaldor_k12, the folder the hub uses for 12 joints, while the M2
    // actions lie under kaldor_m2.
    QTest::newRow("M2 sequences") << "assets/sequence/kaldor_k12/sequences.json" << 12 << m2Max;
    QTest::newRow("M3 sequences") << "assets/sequence/kaldor_m3/sequences.json" << 4 << 4096;
    QTest::newRow("M4 sequences") << "assets/sequence/kaldor_m4/sequences.json" << 20 << 4096;
    QTest::newRow("G3 sequences") << "assets/sequence/grapnel_g3/sequences.json" << 1 << g3Max;
}

void tst_FactorySets::posesWithinTheHandsTravel()
{
    QFETCH(QString, path);
    QFETCH(int, joints);
    QFETCH(int, maxPosition);
    const QList<Pose> poses = posesOf(path);
    // Without this check a missing or broken file would pass, since the loop below would have
    // nothing to compare.
    QVERIFY2(!poses.isEmpty(), qPrintable(path));
    for (const Pose& pose : poses) {
        QCOMPARE(pose.positions.size(), joints);
        for (int p : pose.positions)
            QVERIFY2(p >= 0 && p <= maxPosition, qPrintable(QStringLiteral("%1: %2").arg(pose.name).arg(p)));
    }
}

void tst_FactorySets::m2PosesOnItsOwnScale_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("actions") << "assets/action/kaldor_m2/kaldor_m2_default_actions.json";
    QTest::newRow("sequences") << "assets/sequence/kaldor_k12/sequences.json";
}

// Joints 7 to 10 bend the index, middle, ring and pinky, 11 and 12 the thumb.
void tst_FactorySets::m2PosesOnItsOwnScale()
{
    QFETCH(QString, path);
    // Counts the poses recognised by name. If a set renamed them, the loop would compare nothing,
    // and the final check turns that into a failure.
    int open = 0, fist = 0;
    for (const Pose& pose : posesOf(path)) {
        if (pose.name == QStringLiteral("张开手")) {
            ++open;
            // mid(6) starts at joint 7, so the open hand needs 2000 on the six joints 7 to 12. A
            // shorter pose fails as well.
            QCOMPARE(pose.positions.mid(6), QList<int>(6, 2000));
        } else if (pose.name == QStringLiteral("握拳")) {
            ++fist;
            // A fist is held to 0 on joints 7 to 10 only. The thumb joints 11 and 12 may stand
            // anywhere within their travel.
            QCOMPARE(pose.positions.mid(6, 4), QList<int>(4, 0));
        }
    }
    QVERIFY(open > 0 && fist > 0);
}

QTEST_GUILESS_MAIN(tst_FactorySets)
#include "tst_factorysets.moc"
