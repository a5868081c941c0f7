// The joint matrix and joint curve backends as the main window feeds them:
// per-product joint counts, signed and unsigned values, single- and all-joint
// records, the poll-position gate and the tactile sums.
#include "backends/joints/JointCurveBackend.h"
#include "backends/joints/JointMatrixBackend.h"

#include <QSignalSpy>
#include <QTest>

using corvane::hmi::JointCurveBackend;
using corvane::hmi::JointMatrixBackend;

class tst_JointBackends : public QObject {
    Q_OBJECT

private slots:
    void matrixInitPerProduct_data();
    void matrixInitPerProduct();
    void matrixInitSignals();
    void matrixValuesSignedAndPadded();
    void curveInit();
    void commandRecords_data();
    void commandRecords();
    void feedbackIsSignedWithSourceOne();
    void pollSamplesAndGate();
    void tactileSumsInKeyOrder();
};

// Requests of zero or less are expected to give one row, so the matrix is not left without joints.
void tst_JointBackends::matrixInitPerProduct_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("rows");
    QTest::newRow("ten-joint hand") << 10 << 10;
    QTest::newRow("twelve-joint hand") << 12 << 12;
    QTest::newRow("four-joint hand") << 4 << 4;
    QTest::newRow("twenty-joint hand") << 20 << 20;
    QTest::newRow("gripper") << 1 << 1;
    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("negative") << -3 << 1;
}

void tst_JointBackends::matrixInitPerProduct()
{
    QFETCH(int, requested);
    JointMatrixBackend m;
    // Before init() the lists are empty, not filled with zeros.
    QVERIFY(m.allPositions().isEmpty());
    m.init(requested);
    // QTEST compares with the data column of the given name in the current row.
    QTEST(m.jointCount(), "rows");
    // All four lists must have one zero entry per joint, so a view can index any of them up to
    // jointCount().
    for (const QVariantList& list : {m.allPositions(), m.allTemperatures(), m.allCurrents(), m.allErrorCodes()}) {
        QCOMPARE(list.size(), m.jointCount());
        for (const QVariant& v : list)
            QCOMPARE(v.toInt(), 0);
    }
}

// Repeating init() with the same count does not announce the count again, but it does announce the
// data, since the values are set afresh. Repeating the same connection state is silent.
void tst_JointBackends::matrixInitSignals()
{
    JointMatrixBackend m;
    QSignalSpy count(&m, &JointMatrixBackend::jointCountChanged);
    QSignalSpy data(&m, &JointMatrixBackend::allJointDataChanged);
    m.init(12);
    m.init(12);
    QCOMPARE(count.count(), 1);
    QCOMPARE(data.count(), 2);
    QSignalSpy connected(&m, &JointMatrixBackend::connectedChanged);
    m.setConnected(true);
    m.setConnected(true);
    QCOMPARE(connected.count(), 1);
}

void tst_JointBackends::matrixValuesSignedAndPadded()
{
    JointMatrixBackend m;
    m.init(10);
    // The four lists are deliberately of different lengths, 6, 2, 1 and 2 for ten joints. The same
    // bits 0xFFFB are passed twice to show the types: as a signed position they read 65531 - 65536
    // = -5, as an unsigned error code 65531.
    m.updateJointData({int16_t(0xFFFB), 2, 3, 4, 5, 6}, {36, 37}, {-120}, {uint16_t(0xFFFB), 0});
    QCOMPARE(m.allPositions().at(0).toInt(), -5);
    QCOMPARE(m.allPositions().at(5).toInt(), 6);
    // Joint 10 got no value and reads 0.
    QCOMPARE(m.allPositions().at(9).toInt(), 0);
    QCOMPARE(m.allCurrents().at(0).toInt(), -120);
    QCOMPARE(m.allErrorCodes().at(0).toInt(), 65531);
    QCOMPARE(m.allTemperatures().size(), 10);

    std::vector<int16_t> twelve(12, 7);
    // Twelve values for ten joints: the surplus two are dropped and the matrix does not grow.
    m.updateJointData(twelve, twelve, twelve, std::vector<uint16_t>(12, 1));
    QCOMPARE(m.allPositions().size(), 10); // the count comes from init alone
}

// A fresh curve backend already counts ten joints, which is why init(10) emits nothing. The -5
// becomes 1, and that is the one change seen.
void tst_JointBackends::curveInit()
{
    JointCurveBackend c;
    QSignalSpy count(&c, &JointCurveBackend::jointCountChanged);
    c.init(10);
    QCOMPARE(count.count(), 0);
    c.init(-5);
    QCOMPARE(c.jointCount(), 1);
    QCOMPARE(count.count(), 1);
}

// In the single column a positive number names one joint, counted from 1, while 0 or a negative
// number means that the values belong to joints 1, 2, 3 and so on.
void tst_JointBackends::commandRecords_data()
{
    QTest::addColumn<int>("single");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("joints");
    QTest::addColumn<QList<int>>("emitted");
    // Only 700 is recorded, for joint 3; the 800 is ignored.
    QTest::newRow("single joint takes the first value") << 3 << QList<int>{700, 800} << QList<int>{3} << QList<int>{700};
    // A named joint is not checked against the count of ten, so joint 15 is passed on as it is.
    QTest::newRow("single joint beyond the count") << 15 << QList<int>{5} << QList<int>{15} << QList<int>{5};
    // Values 11 and 12 have no joint and are cut.
    QTest::newRow("all joints, surplus cut") << 0 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}
                                             << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // A short list is not padded with zeros as it is in the matrix: two values give two records.
    QTest::newRow("all joints, short") << -1 << QList<int>{9, 8} << QList<int>{1, 2} << QList<int>{9, 8};
    QTest::newRow("single joint, empty") << 2 << QList<int>{} << QList<int>{} << QList<int>{};
}

// Runs the same row through position, torque and velocity commands, which must all follow the same
// rules.
void tst_JointBackends::commandRecords()
{
    QFETCH(int, single);
    QFETCH(QList<int>, values);
    JointCurveBackend c;
    c.init(10);
    for (int kind = 0; kind < 3; ++kind) {
        QList<int> joints;
        QList<int> emitted;
        // Captures the two lists of this round by reference. A wrong time stamp fails the test and
        // leaves the lambda before anything is recorded.
        const auto record = [&](int joint, qlonglong t, int v) {
            QCOMPARE(t, 1234LL);
            joints << joint;
            emitted << v;
        };
        QMetaObject::Connection conn;
        std::vector<int> v(values.begin(), values.end());
        if (kind == 0) {
            // Both objects live in the same thread, so the lambda runs during the command call and
            // the lists are complete when that call returns.
            conn = connect(&c, &JointCurveBackend::positionCommandAppended, this, record);
            c.onPositionCommand(1234, single, v);
        } else if (kind == 1) {
            conn = connect(&c, &JointCurveBackend::torqueCommandAppended, this, record);
            c.onTorqueCommand(1234, single, v);
        } else {
            conn = connect(&c, &JointCurveBackend::velocityCommandAppended, this, record);
            c.onVelocityCommand(1234, single, v);
        }
        // The connection must go before the lists it refers to do, at the end of each round.
        disconnect(conn);
        QTEST(joints, "joints");
        QTEST(emitted, "emitted");
    }
}

// Immediate feedback follows the joint numbering of the commands. The signal carries joint, time,
// value and source, and the source is 1 here, against 0 for polled values.
void tst_JointBackends::feedbackIsSignedWithSourceOne()
{
    JointCurveBackend c;
    c.init(10);
    QSignalSpy torque(&c, &JointCurveBackend::torqueFeedbackAppended);
    QSignalSpy position(&c, &JointCurveBackend::positionFeedbackAppended);
    QSignalSpy velocity(&c, &JointCurveBackend::velocityFeedbackAppended);
    c.onTorqueFeedbackImmediate(55, 4, {-200});
    // Joint 0 spreads the list over the joints: -1 goes to joint 1 and 300 to joint 2, as two
    // signals.
    c.onPositionFeedbackImmediate(56, 0, {-1, 300});
    // The lowest 16-bit value must come through without losing its sign.
    c.onVelocityFeedbackImmediate(57, 0, {int16_t(-32768)});
    QCOMPARE(torque.count(), 1);
    QCOMPARE(torque.at(0), (QList<QVariant>{4, 55LL, -200, 1}));
    QCOMPARE(position.count(), 2);
    QCOMPARE(position.at(0), (QList<QVariant>{1, 56LL, -1, 1}));
    QCOMPARE(velocity.at(0).at(2).toInt(), -32768);
}

// One poll gives a single sample signal for the whole hand, plus one position feedback signal for
// each position received.
void tst_JointBackends::pollSamplesAndGate()
{
    JointCurveBackend c;
    c.init(10);
    QSignalSpy samples(&c, &JointCurveBackend::allJointSampleAppended);
    QSignalSpy feedback(&c, &JointCurveBackend::positionFeedbackAppended);
    // Six positions and one value in each of the other lists, for a hand of ten joints: the sample
    // is still expected to have ten entries.
    c.appendAllJointSamples({-1, 2, 3, 4, 5, 6}, {30}, {-7}, {uint16_t(0xFFFF)});
    QCOMPARE(samples.count(), 1);
    const QVariantList list = samples.at(0).at(0).toList();
    QCOMPARE(list.size(), 10);
    const QVariantMap first = list.at(0).toMap();
    // Joint numbers start at 1 in the map although the list starts at 0. The error stays unsigned,
    // so 0xFFFF reads 65535 and not -1.
    QCOMPARE(first, (QVariantMap{{"jointIndex", 1}, {"position", -1}, {"current", -7}, {"temperature", 30}, {"error", 65535}}));
    QCOMPARE(list.at(9).toMap().value("position").toInt(), 0);
    QCOMPARE(feedback.count(), 6); // joints 1..6 only, polled source
    // The poll brings no time of its own; the sample and its position signals must share one stamp
    // so that their points line up.
    const qlonglong t = samples.at(0).at(1).toLongLong();
    for (const auto& args : feedback) {
        QCOMPARE(args.at(1).toLongLong(), t);
        QCOMPARE(args.at(3).toInt(), 0);
    }

    // Closing the gate stops only the position feedback derived from polls. The combined sample is
    // still sent, so its count goes from 1 to 2.
    c.setAcceptPollPosition(false);
    feedback.clear();
    c.appendAllJointSamples({1}, {}, {}, {});
    QCOMPARE(samples.count(), 2);
    QCOMPARE(feedback.count(), 0);
    c.onPositionFeedbackImmediate(9, 2, {5}); // immediate feedback still flows
    QCOMPARE(feedback.count(), 1);
}

// Works without init(), as the sums go by their keys and not by the joint count. An empty set
// sends nothing.
void tst_JointBackends::tactileSumsInKeyOrder()
{
    JointCurveBackend c;
    QSignalSpy sums(&c, &JointCurveBackend::tactileSumAppended);
    c.updateTactileSums({}, 1);
    QCOMPARE(sums.count(), 0);
    // The keys are given as 6, 0, 3 and must come out as 0, 3, 6, each with the time 77.
    c.updateTactileSums({{6, 60}, {0, 10}, {3, 30}}, 77);
    QCOMPARE(sums.count(), 3);
    QCOMPARE(sums.at(0), (QList<QVariant>{0, 77LL, 10}));
    QCOMPARE(sums.at(1).at(0).toInt(), 3);
    QCOMPARE(sums.at(2).at(0).toInt(), 6);
}

// Only signals and values are tested, so a core application without a display is enough.
QTEST_GUILESS_MAIN(tst_JointBackends)
#include "tst_jointbackends.moc"
