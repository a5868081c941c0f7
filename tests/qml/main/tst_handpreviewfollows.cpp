// The 3D hand of the user main page follows the simulated hand: one joint
// moved on the hand turns the model's matching joint, and the joints it drives,
// and nothing else, for each hand that has a model; a KaldorM2 at rest shows
// the open hand. Its camera follows the preview's drag and reset buttons.

#include "app/AppContext.h"
#include "backends/control/ControlPanelBackend.h"
#include "backends/handmodel/HandModelBackend.h"
#include "backends/user/UserMainWindow.h"
#include "support/WindowHarness.h"
#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QQuickItem>
#include <QVector3D>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>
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

// A user main window on a simulated hand, polling, with the preview's model
// loaded.
struct PreviewRig {
    std::unique_ptr<usertest::WindowHarness> harness;
    QObject* model = nullptr;

    // Waits for a few polls, so the model shows what the hand reports.
    static bool settle(QSignalSpy& polls)
    {
        polls.clear();
        return QTest::qWaitFor([&] { return polls.count() >= 3; }, 5000);
    }

    QMap<QString, double> read(const QStringList& angles) const
    {
        QMap<QString, double> values;
        for (const QString& name : angles) {
            const QVariant v = model->property(qPrintable(name));
            values.insert(name, v.isValid() ? v.toDouble() : qQNaN());
        }
        return values;
    }
};

// Opens the window for `product`, connects it on the given side and waits for
// the preview's model; false (with the test failed) when any step does not
// come.
bool openRig(PreviewRig& rig, int product, int productIndex, bool rightHand)
{
    rig.harness = std::make_unique<usertest::WindowHarness>(static_cast<kal::ProductType>(product));
    usertest::WindowHarness& h = *rig.harness;
    QQuickWindow* page = usertest::showPage(*h.window);
    if (!page) {
        QTest::qFail("the page did not show", __FILE__, __LINE__);
        return false;
    }
    h.connection()->setHandTypeIndex(rightHand ? 0 : 1);
    if (!h.openPolling(productIndex, 40) || h.window->handModelBackend()->rightHand() != rightHand) {
        QTest::qFail("the hand did not connect on the chosen side", __FILE__, __LINE__);
        return false;
    }
    // The scene is loaded after the page.
    QQuickItem* view = nullptr;
    QTest::qWaitFor([&] { return (view = kbtest::itemNamed(page->contentItem(), "handView3D")) != nullptr; }, 5000);
    QObject* loader = view ? kbtest::objectNamed(view, "handModelLoader") : nullptr;
    if (!loader || !QTest::qWaitFor([&] { return loader->property("item").value<QObject*>() != nullptr; }, 5000)) {
        QTest::qFail("the preview loaded no model", __FILE__, __LINE__);
        return false;
    }
    rig.model = loader->property("item").value<QObject*>();
    return true;
}

// Moves one joint of the simulated hand and waits until it stands there.
bool moveJoint(kal::Kaldor& hand, int joint, int position)
{
    hand.SetJointPosition(uint8_t(joint), uint16_t(position));
    return QTest::qWaitFor(
        [&] { return hand.GetAllJointPositions()[std::size_t(joint - 1)] == int16_t(position); }, 5000);
}

} // namespace

class tst_HandPreviewFollows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void modelFollowsOneJoint_data();
    void modelFollowsOneJoint();
    void m2RestShowsOpenHand_data();
    void m2RestShowsOpenHand();
    void sceneFollowsThePanelsCamera();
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
    QTest::addColumn<int>("target"); // a position well into the joint's travel from its rest
    QTest::addColumn<QStringList>("moved");

    const int m1 = int(kal::ProductType::KaldorM1);
    const int m2 = int(kal::ProductType::KaldorM2);
    const int m4 = int(kal::ProductType::KaldorM4);
    // The ten- and twenty-joint hands rest at 0 and move up; KaldorM2 rests at
    // the top of its 0..2000 and moves down.
    QTest::newRow("M1 thumb roll") << m1 << usertest::kIndexKaldorM1 << true << kK10Angles << 1 << 2000
                                   << QStringList{"thumbRoll"};
    QTest::newRow("M1 thumb bend") << m1 << usertest::kIndexKaldorM1 << true << kK10Angles << 3 << 2000
                                   << QStringList{"thumbMCP", "thumbPIP", "thumbDIP"};
    QTest::newRow("M1 index swing") << m1 << usertest::kIndexKaldorM1 << true << kK10Angles << 4 << 2000
                                    << QStringList{"indexAbAd"};
    QTest::newRow("M1 index bend") << m1 << usertest::kIndexKaldorM1 << true << kK10Angles << 5 << 2000
                                   << QStringList{"indexPIP", "indexDIP"};
    QTest::newRow("M1 ring bend") << m1 << usertest::kIndexKaldorM1 << true << kK10Angles << 8 << 2000
                                  << QStringList{"ringPIP", "ringDIP"};
    QTest::newRow("M1 pinky bend") << m1 << usertest::kIndexKaldorM1 << true << kK10Angles << 10 << 2000
                                   << QStringList{"pinkyPIP", "pinkyDIP"};
    QTest::newRow("M1 left middle bend") << m1 << usertest::kIndexKaldorM1 << false << kK10Angles << 6 << 2000
                                         << QStringList{"middlePIP", "middleDIP"};
    QTest::newRow("M2 index root") << m2 << usertest::kIndexKaldorM2 << true << kK12Angles << 2 << 0
                                   << QStringList{"indexMCP"};
    QTest::newRow("M2 thumb swing") << m2 << usertest::kIndexKaldorM2 << true << kK12Angles << 5 << 0
                                    << QStringList{"thumbAbAd"};
    QTest::newRow("M2 index bend") << m2 << usertest::kIndexKaldorM2 << true << kK12Angles << 7 << 0
                                   << QStringList{"indexPIP", "indexDIP"};
    QTest::newRow("M2 ring root") << m2 << usertest::kIndexKaldorM2 << true << kK12Angles << 9 << 0
                                  << QStringList{"ringMCP", "ringPIP", "ringDIP"};
    QTest::newRow("M2 thumb bend") << m2 << usertest::kIndexKaldorM2 << true << kK12Angles << 11 << 0
                                   << QStringList{"thumbPIP", "thumbDIP"};
    QTest::newRow("M4 ring root") << m4 << usertest::kIndexKaldorM4 << true << k20Angles() << 6 << 2000
                                  << QStringList{"ringMCP"};
    QTest::newRow("M4 thumb swing") << m4 << usertest::kIndexKaldorM4 << true << k20Angles() << 17 << 2000
                                    << QStringList{"thumbAbAd"};
}

void tst_HandPreviewFollows::modelFollowsOneJoint()
{
    QFETCH(int, product);
    QFETCH(int, productIndex);
    QFETCH(bool, rightHand);
    QFETCH(QStringList, angles);
    QFETCH(int, joint);
    QFETCH(int, target);
    QFETCH(QStringList, moved);

    sim::reset();
    PreviewRig rig;
    if (!openRig(rig, product, productIndex, rightHand))
        return;
    QSignalSpy polls(rig.harness->window.get(), &UserMainWindow::requestPoll);
    QVERIFY(PreviewRig::settle(polls));
    const QMap<QString, double> before = rig.read(angles);
    for (const QString& name : angles)
        QVERIFY2(!std::isnan(before.value(name)), qPrintable(name));

    kal::Kaldor* hand = rig.harness->hand();
    QVERIFY(hand);
    QVERIFY(moveJoint(*hand, joint, target));
    QVERIFY(PreviewRig::settle(polls));

    const QMap<QString, double> after = rig.read(angles);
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

void tst_HandPreviewFollows::m2RestShowsOpenHand_data()
{
    QTest::addColumn<bool>("rightHand");
    QTest::addColumn<double>("swungDegrees"); // the thumb's ab/ad with its joint at 0
    QTest::newRow("right") << true << -79.4;
    QTest::newRow("left") << false << 79.4;
}

// A KaldorM2 as it comes up shows an open hand, thumb beside the palm; its
// thumb swings across as its joint runs down toward 0.
void tst_HandPreviewFollows::m2RestShowsOpenHand()
{
    QFETCH(bool, rightHand);
    QFETCH(double, swungDegrees);

    sim::reset();
    PreviewRig rig;
    if (!openRig(rig, int(kal::ProductType::KaldorM2), usertest::kIndexKaldorM2, rightHand))
        return;
    usertest::WindowHarness& h = *rig.harness;
    QSignalSpy polls(h.window.get(), &UserMainWindow::requestPoll);
    QVERIFY(PreviewRig::settle(polls));

    const QMap<QString, double> open = rig.read(kK12Angles);
    for (const QString& name : kK12Angles)
        QVERIFY2(std::abs(open.value(name)) <= 0.5, qPrintable(QStringLiteral("%1 = %2").arg(name).arg(open.value(name))));

    // The hub offers the hand's own range and its sliders show the hand at rest.
    QCOMPARE(h.hub().positionMin(), 0);
    QCOMPARE(h.hub().positionMax(), 2000);
    QVariantList rest;
    for (int j = 0; j < 12; ++j)
        rest << 2000;
    QTRY_COMPARE(h.hub().sliderValues(), rest);

    kal::Kaldor* hand = h.hand();
    QVERIFY(hand);
    QVERIFY(moveJoint(*hand, 5, 1000));
    QVERIFY(PreviewRig::settle(polls));
    const double half = rig.read({"thumbAbAd"}).value("thumbAbAd");
    // Half way down is half the thumb's swing (1.39 rad at full travel); the
    // preview keeps a stored angle until the joint moves more than half a degree.
    QVERIFY2(std::abs(half - (rightHand ? -39.82 : 39.82)) <= 0.51, qPrintable(QString::number(half)));

    QVERIFY(moveJoint(*hand, 5, 0));
    QVERIFY(PreviewRig::settle(polls));
    const QMap<QString, double> swung = rig.read(kK12Angles);
    QVERIFY2(std::abs(swung.value("thumbAbAd") - swungDegrees) <= 0.51, qPrintable(QString::number(swung.value("thumbAbAd"))));
    for (const QString& name : kK12Angles) {
        if (name != QLatin1String("thumbAbAd"))
            QVERIFY2(std::abs(swung.value(name) - open.value(name)) <= 0.5, qPrintable(name));
    }
}

// The scene, a file of its own loaded after the page, turns, pans and moves
// its camera as the preview's drag and reset buttons set the panel's camera.
void tst_HandPreviewFollows::sceneFollowsThePanelsCamera()
{
    sim::reset();
    usertest::WindowHarness h(kal::ProductType::KaldorM1);
    QQuickWindow* page = usertest::showPage(*h.window);
    QVERIFY(page);
    QQuickItem* view = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((view = kbtest::itemNamed(page->contentItem(), "handView3D")) != nullptr, 5000);
    QQuickItem* panel = view->property("panel").value<QQuickItem*>();
    QVERIFY(panel);
    QVERIFY(kbtest::itemNamed(panel, "modelSceneLoader"));
    QVERIFY(view->isVisible());
    QObject* orbit = kbtest::objectNamed(view, "cameraOrbit");
    QObject* camera = kbtest::objectNamed(view, "handCamera");
    QVERIFY(orbit);
    QVERIFY(camera);
    const auto shows = [&](double rotX, double rotY, double distance) {
        const QVector3D turn = orbit->property("eulerRotation").value<QVector3D>();
        return qFuzzyCompare(turn.x() + 1.0, rotX + 1.0) && qFuzzyCompare(turn.y() + 1.0, rotY + 1.0)
            && qFuzzyCompare(camera->property("z").toDouble(), distance);
    };
    QVERIFY(shows(0, 0, 30));

    panel->setProperty("cameraRotX", 25.0);
    panel->setProperty("cameraRotY", -40.0);
    panel->setProperty("cameraDistance", 55.0);
    panel->setProperty("cameraPanX", 3.0);
    panel->setProperty("cameraPanY", -2.0);
    QVERIFY(shows(25, -40, 55));
    QObject* pan = camera->parent();
    QVERIFY(pan);
    QCOMPARE(pan->property("position").value<QVector3D>(), QVector3D(3, -2, 0));

    QMetaObject::invokeMethod(kbtest::itemNamed(panel, "resetViewButton"), "clicked");
    QVERIFY(shows(0, 0, 30));
    QCOMPARE(pan->property("position").value<QVector3D>(), QVector3D(0, 0, 0));
}

QTEST_MAIN(tst_HandPreviewFollows)
#include "tst_handpreviewfollows.moc"
