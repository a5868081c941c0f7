// The 3D hand of the user main page follows the simulated hand: one joint
// moved on the hand turns the model's matching joint, and the joints it drives,
// and nothing else, for each hand that has a model.

#include "app/AppContext.h"
#include "backends/handmodel/HandModelBackend.h"
#include "backends/user/UserMainWindow.h"
#include "backends/user/WindowHarness.h"
#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include "support/QuickItems.h"

using namespace corvane::hmi;
namespace kal = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

namespace {

const QStringList kK10Angles = {"thumbRoll", "thumbAbAd", "thumbMCP", "indexAbAd", "indexPIP", "middlePIP",
                                "ringAbAd",  "ringPIP",   "pinkyAbAd", "pinkyPIP", "thumbPIP", "thumbDIP",
                                "indexDIP",  "middleDIP", "ringDIP",  "pinkyDIP"};
const QStringList kK12Angles = {"thumbRoll", "thumbAbAd", "thumbMCP", "thumbPIP", "thumbDIP", "indexAbAd", "indexMCP",
                                "indexPIP",  "indexDIP",  "middleAbAd", "middleMCP", "middlePIP", "middleDIP",
                                "ringMCP",   "ringPIP",   "ringDIP",  "pinkyMCP", "pinkyPIP", "pinkyDIP"};
QStringList k20Angles()
{
    QStringList out;
    for (const char* finger : {"thumb", "index", "middle", "ring", "pinky"})
        for (const char* joint : {"AbAd", "MCP", "PIP", "DIP"})
            out << QString::fromLatin1(finger) + QString::fromLatin1(joint);
    return out;
}

} // namespace

class tst_HandPreviewFollows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void modelFollowsOneJoint_data();
    void modelFollowsOneJoint();
};

void tst_HandPreviewFollows::initTestCase()
{
    // The meshes the build generated beside the tool: the preview loads a model only when they are there.
    AppContext::overrideMeshRoot(QStringLiteral(KB_MESH_DIR));
    UserMainWindow::setTimingsForTesting(usertest::fastTimings());
}

void tst_HandPreviewFollows::cleanupTestCase()
{
    UserMainWindow::setTimingsForTesting(UserMainWindow::Timings{});
}

void tst_HandPreviewFollows::modelFollowsOneJoint_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("productIndex");
    QTest::addColumn<bool>("rightHand");
    QTest::addColumn<QStringList>("angles");
    QTest::addColumn<int>("joint");
    QTest::addColumn<QStringList>("moved");

    const int m1 = int(kal::ProductType::KaldorM1);
    const int m2 = int(kal::ProductType::KaldorM2);
    const int m4 = int(kal::ProductType::KaldorM4);
    QTest::newRow("M1 thumb roll") << m1 << usertest::kIndexKaldorM1 << true << kK10Angles << 1
                                   << QStringList{"thumbRoll"};
    QTest::newRow("M1 thumb bend") << m1 << usertest::kIndexKaldorM1 << true << kK10Angles << 3
                                   << QStringList{"thumbMCP", "thumbPIP", "thumbDIP"};
    QTest::newRow("M1 index swing") << m1 << usertest::kIndexKaldorM1 << true << kK10Angles << 4
                                    << QStringList{"indexAbAd"};
    QTest::newRow("M1 index bend") << m1 << usertest::kIndexKaldorM1 << true << kK10Angles << 5
                                   << QStringList{"indexPIP", "indexDIP"};
    QTest::newRow("M1 ring bend") << m1 << usertest::kIndexKaldorM1 << true << kK10Angles << 8
                                  << QStringList{"ringPIP", "ringDIP"};
    QTest::newRow("M1 pinky bend") << m1 << usertest::kIndexKaldorM1 << true << kK10Angles << 10
                                   << QStringList{"pinkyPIP", "pinkyDIP"};
    QTest::newRow("M1 left middle bend") << m1 << usertest::kIndexKaldorM1 << false << kK10Angles << 6
                                         << QStringList{"middlePIP", "middleDIP"};
    QTest::newRow("M2 index root") << m2 << usertest::kIndexKaldorM2 << true << kK12Angles << 2
                                   << QStringList{"indexMCP"};
    QTest::newRow("M2 thumb swing") << m2 << usertest::kIndexKaldorM2 << true << kK12Angles << 5
                                    << QStringList{"thumbAbAd"};
    QTest::newRow("M2 index bend") << m2 << usertest::kIndexKaldorM2 << true << kK12Angles << 7
                                   << QStringList{"indexPIP", "indexDIP"};
    QTest::newRow("M2 ring root") << m2 << usertest::kIndexKaldorM2 << true << kK12Angles << 9
                                  << QStringList{"ringMCP", "ringPIP", "ringDIP"};
    QTest::newRow("M2 thumb bend") << m2 << usertest::kIndexKaldorM2 << true << kK12Angles << 11
                                   << QStringList{"thumbPIP", "thumbDIP"};
    QTest::newRow("M4 ring root") << m4 << usertest::kIndexKaldorM4 << true << k20Angles() << 6
                                  << QStringList{"ringMCP"};
    QTest::newRow("M4 thumb swing") << m4 << usertest::kIndexKaldorM4 << true << k20Angles() << 17
                                    << QStringList{"thumbAbAd"};
}

void tst_HandPreviewFollows::modelFollowsOneJoint()
{
    QFETCH(int, product);
    QFETCH(int, productIndex);
    QFETCH(bool, rightHand);
    QFETCH(QStringList, angles);
    QFETCH(int, joint);
    QFETCH(QStringList, moved);

    sim::reset();
    usertest::WindowHarness h(static_cast<kal::ProductType>(product));
    QQuickWindow* page = usertest::showPage(*h.window);
    QVERIFY(page);
    h.connection()->setHandTypeIndex(rightHand ? 0 : 1);
    QVERIFY(h.openPolling(productIndex, 40));
    QCOMPARE(h.window->handModelBackend()->rightHand(), rightHand);

    QQuickItem* view = kbtest::itemNamed(page->contentItem(), "handView3D");
    QVERIFY(view);
    QObject* loader = kbtest::objectNamed(view, "handModelLoader");
    QVERIFY(loader);
    QTRY_VERIFY(loader->property("item").value<QObject*>());
    QObject* model = loader->property("item").value<QObject*>();

    const auto read = [&] {
        QMap<QString, double> values;
        for (const QString& name : angles) {
            const QVariant v = model->property(qPrintable(name));
            values.insert(name, v.isValid() ? v.toDouble() : qQNaN());
        }
        return values;
    };
    // A few polls settle the resting pose.
    QSignalSpy polls(h.window.get(), &UserMainWindow::requestPoll);
    QTRY_VERIFY(polls.count() >= 3);
    const QMap<QString, double> before = read();
    for (const QString& name : angles)
        QVERIFY2(!std::isnan(before.value(name)), qPrintable(name));

    kal::Kaldor* hand = h.hand();
    QVERIFY(hand);
    hand->SetJointPosition(uint8_t(joint), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(hand->GetAllJointPositions()[std::size_t(joint - 1)] == 2000, 5000);
    polls.clear();
    QTRY_VERIFY(polls.count() >= 3);

    const QMap<QString, double> after = read();
    QStringList changed;
    for (const QString& name : angles) {
        if (std::abs(after.value(name) - before.value(name)) > 0.5)
            changed << name;
    }
    QCOMPARE(changed, moved);
    // A visible turn, not a rounding step.
    QVERIFY2(std::abs(after.value(moved.first()) - before.value(moved.first())) > 5.0,
             qPrintable(QStringLiteral("%1: %2 -> %3")
                            .arg(moved.first())
                            .arg(before.value(moved.first()))
                            .arg(after.value(moved.first()))));
}

QTEST_MAIN(tst_HandPreviewFollows)
#include "tst_handpreviewfollows.moc"
