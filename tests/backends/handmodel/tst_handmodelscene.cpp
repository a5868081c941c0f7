// The three 3D hand models on a real display (Xvfb): their joint frames for
// either hand, and renders of two poses that must differ where joints moved.
// Leaves a picture of each posed model in the test's screenshots folder.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QUrl>
#include <QVector3D>

namespace {

// Builds the QML source for one hand model. The three-argument arg() fills %1, %2 and %3 in a
// single pass, so a percent sign inside the mesh path is not taken for another placeholder. The
// folder also picks the scale: k12 gets 71.25, the others 95.
QString sceneQml(const QString& type, const QString& folder)
{
    // KB_MESH_DIR is joined directly to the folder, so it has to end with a separator. The slash
    // added at the end lets the model append bare mesh file names to the prefix.
    const QString prefix = QUrl::fromLocalFile(QStringLiteral(KB_MESH_DIR) + folder + QLatin1Char('/')).toString();
    // The camera, lights and placement of the preview panel, on a plain background.
    return QStringLiteral(R"(
import QtQuick
import QtQuick3D
import KaldorBench
Item {
    width: 420; height: 420
    property alias hand: hand
    View3D {
        anchors.fill: parent
        environment: SceneEnvironment { clearColor: "#1E2230"; backgroundMode: SceneEnvironment.Color
                                        antialiasingMode: SceneEnvironment.MSAA }
        Node { position: Qt.vector3d(0, 5, 0)
            PerspectiveCamera { z: 30; clipNear: 0.1; clipFar: 500 } }
        DirectionalLight { eulerRotation.x: -45; eulerRotation.y: -30; brightness: 1.2; ambientColor: "#757575" }
        DirectionalLight { eulerRotation.x: 30; eulerRotation.y: 150; brightness: 0.8 }
        PointLight { position: Qt.vector3d(0, 20, 0); brightness: 0.3 }
        Node {
            scale: Qt.vector3d(%3, %3, %3)
            eulerRotation: Qt.vector3d(-90, 0, -90)
            position: Qt.vector3d(0, -4, 0)
            %1 { id: hand; objectName: "hand"; meshPrefix: "%2"; isRight: true }
        }
    }
})")
        .arg(type, prefix, folder == QLatin1String("k12") ? QStringLiteral("71.25") : QStringLiteral("95"));
}

// Searches the whole object tree below root by objectName, not by QML id, and yields null when
// nothing matches.
QObject* node(QObject* root, const char* name)
{
    return root->findChild<QObject*>(QLatin1String(name));
}

// A missing node gives (99, 99, 99), far from the expected offsets, which are all below 1, so the
// comparison fails instead of a null pointer being followed.
QVector3D position(QObject* root, const char* name)
{
    QObject* n = node(root, name);
    return n ? n->property("position").value<QVector3D>() : QVector3D(99, 99, 99);
}

// Same scheme as position(), with a fallback of 999 per axis because real angles here run into the
// tens of degrees.
QVector3D rotation(QObject* root, const char* name)
{
    QObject* n = node(root, name);
    return n ? n->property("eulerRotation").value<QVector3D>() : QVector3D(999, 999, 999);
}

// An absolute distance, so it also works where the expected components are zero. It is tight for
// angles: between 64 and 128 neighbouring floats lie about 7.6e-6 apart, which leaves room for
// roughly one rounding step.
bool near(const QVector3D& a, const QVector3D& b)
{
    return (a - b).length() < 1e-5f;
}

// Pixels that differ clearly between two renders, and pixels that are not background.
int differingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // The loops follow the size of a, so b must be at least as large.
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            // The channel differences are summed, so a shift of 20 in each of red, green and blue
            // gives 60 and is still ignored, while 61 counts. Slight shading changes stay out of
            // the result.
            if (qAbs(p.red() - q.red()) + qAbs(p.green() - q.green()) + qAbs(p.blue() - q.blue()) > 60)
                ++n;
        }
    return n;
}

// Relies on the dark background of sceneQml(): #1E2230 has a lightness of (48 + 30) / 2 = 39, well
// under the limit of 90. Dark parts of the hand are missed too, so the result is a lower bound.
int handPixels(const QImage& a)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (QColor(a.pixel(x, y)).lightness() > 90)
                ++n;
    return n;
}

} // namespace

class tst_HandModelScene : public QObject
{
    Q_OBJECT

private slots:
    void meshesWereGenerated_data();
    void meshesWereGenerated();
    void frames_data();
    void frames();
    void posesRenderDifferently_data();
    void posesRenderDifferently();

private:
    // Kept out of the private slots, because Qt Test runs those as test functions. The caller owns
    // the view and must keep it alive while it uses the hand object.
    std::unique_ptr<QQuickView> show(const QString& type, const QString& folder);
};

void tst_HandModelScene::meshesWereGenerated_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("count");
    QTest::newRow("10 joints") << "k10" << 11;
    QTest::newRow("12 joints") << "k12" << 50;
    QTest::newRow("20 joints") << "km4" << 14;
}

// The count must match exactly, so a leftover mesh fails as well as a lacking one. A folder that
// does not exist lists no files and fails with 0.
void tst_HandModelScene::meshesWereGenerated()
{
    QFETCH(QString, folder);
    QFETCH(int, count);
    const QDir dir(QStringLiteral(KB_MESH_DIR) + folder);
    QCOMPARE(dir.entryList({QStringLiteral("*.mesh")}, QDir::Files).size(), count);
}

// Compiles the scene from memory, puts it in a window and waits until that window is on screen.
// Any step that fails gives a null pointer, which the tests check before they go on.
std::unique_ptr<QQuickView> tst_HandModelScene::show(const QString& type, const QString& folder)
{
    auto view = std::make_unique<QQuickView>();
    // Lets the engine find the KaldorBench module among the resources built into the program.
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(view->engine());
    component.setData(sceneQml(type, folder).toUtf8(), QUrl(QStringLiteral("qrc:/scene.qml")));
    // Printing the error text here matters: the caller sees only a null view and could not tell a
    // QML error from a window that failed to appear.
    if (!component.isReady()) {
        qWarning() << component.errorString();
        return nullptr;
    }
    auto* root = qobject_cast<QQuickItem*>(component.create());
    if (!root)
        return nullptr;
    // The root object already exists, so the URL stays empty and the view has nothing to load. The
    // tests get the object back through rootObject().
    view->setContent(QUrl(), &component, root);
    view->resize(420, 420);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

// Pairs each QML type with its mesh folder; note that K20HandModel takes its meshes from km4.
// posesRenderDifferently_data() uses the same rows.
void tst_HandModelScene::frames_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("folder");
    QTest::newRow("K10") << "K10HandModel" << "k10";
    QTest::newRow("K12") << "K12HandModel" << "k12";
    QTest::newRow("K20") << "K20HandModel" << "km4";
}

// Each branch checks the right hand first, as the scene starts with isRight true, then switches
// the same object to the left. That also proves the bindings are evaluated again when isRight
// changes.
void tst_HandModelScene::frames()
{
    QFETCH(QString, type);
    QFETCH(QString, folder);
    auto view = show(type, folder);
    QVERIFY(view);
    QObject* hand = view->rootObject()->property("hand").value<QObject*>();
    QVERIFY(hand);
    QCOMPARE(hand->property("mirrorY").toDouble(), 1.0);

    if (type == QLatin1String("K10HandModel")) {
        // Mirroring changes only the sign of y: 0.018529 on the right becomes -0.018529 on the
        // left, with x and z untouched.
        QVERIFY(near(position(hand, "thumbRollNode"), {0, 0.018529f, 0.046851f}));
        hand->setProperty("isRight", false);
        QVERIFY(near(position(hand, "thumbRollNode"), {0, -0.018529f, 0.046851f}));
        QVERIFY(near(position(hand, "ringAbAdNode"), {-0.0021978f, 0.01105f, 0.094423f}));
        QVERIFY(near(position(hand, "pinkyAbAdNode"), {-0.00069782f, 0.03005f, 0.089423f}));
        QVERIFY(node(hand, "palm")->property("source").toUrl().toString().endsWith("l_palm.mesh"));
        QCOMPARE(node(hand, "thumbAbAdModel")->property("eulerRotation").value<QVector3D>().z(), 180.f);
        hand->setProperty("thumbAbAd", 12);
        hand->setProperty("indexAbAd", 7);
        // The K10 nodes have no rest angle on these axes, so the joint value arrives unchanged: 12
        // about z for the thumb, 7 about x for the index finger. The middle finger must stay at
        // zero.
        QCOMPARE(rotation(hand, "thumbAbAdNode").z(), 12.f);
        QCOMPARE(rotation(hand, "indexAbAdNode").x(), 7.f);
        QCOMPARE(rotation(hand, "middleAbAdNode"), QVector3D(0, 0, 0));
    } else if (type == QLatin1String("K12HandModel")) {
        QVERIFY(near(rotation(hand, "thumbAbAdNode"), {-11.654534510756076f, 11.541661825115304f, 44.127490507590615f}));
        // Adding the expected size tests for y = -36.4848, with a wider tolerance than near() and
        // without regard to x and z.
        QVERIFY(qAbs(rotation(hand, "thumbMCPNode").y() + 36.48480647834056f) < 1e-4f);
        QVERIFY(node(hand, "palm")->property("source").toUrl().toString().endsWith("/k12/r_hand_base_link.mesh"));
        hand->setProperty("isRight", false);
        hand->setProperty("thumbAbAd", 10);
        // For the left hand the rest angles about x and z change sign and y stays. The joint value
        // is added to z after that: -44.1275 + 10 = -34.1275.
        QVERIFY(near(rotation(hand, "thumbAbAdNode"), {11.654534510756076f, 11.541661825115304f, -34.127490507590615f}));
        QVERIFY(near(position(hand, "indexAbAdNode"), {-0.0103f, -0.030778f, 0.11935f}));
        QVERIFY(near(position(hand, "middleDIPNode"), {0.0035929f, 1.3238e-05f, 0.031617f}));
        QVERIFY(node(hand, "palm")->property("source").toUrl().toString().endsWith("/k12/l_hand_base_link.mesh"));
    } else {
        QVERIFY(near(rotation(hand, "thumbAbAdNode"), {-43.445670731384936f, -51.68193903639052f, -68.15905930876274f}));
        hand->setProperty("isRight", false);
        hand->setProperty("thumbAbAd", 10);
        // On this model the thumb value goes to x instead of z: the mirrored rest angle 43.4457
        // plus 10 gives 53.4457. The z angle is only mirrored, from -68.1591 to 68.1591.
        QVERIFY(near(rotation(hand, "thumbAbAdNode"), {53.445670731384936f, -51.68193903639052f, 68.15905930876274f}));
        QVERIFY(near(position(hand, "pinkyAbAdNode"), {0, 0.029503f, 0.07947f}));
        QVERIFY(near(position(hand, "thumbTipNode"), {-0.0051595f, 0, 0.041392f}));
        QVERIFY(near(position(hand, "ringTipNode"), {-0.0023539f, 0, 0.02642f}));
        QVERIFY(near(position(hand, "indexPIPNode"), {0, 0, 0.037f}));
        QVERIFY(near(position(hand, "thumbPIPNode"), {0, 0, 0.025f}));
    }
}

void tst_HandModelScene::posesRenderDifferently_data()
{
    frames_data();
}

// Takes three pictures of one window, open hand, fist and fist with the thumb moved, and compares
// each with the one before it.
void tst_HandModelScene::posesRenderDifferently()
{
    QFETCH(QString, type);
    QFETCH(QString, folder);
    auto view = show(type, folder);
    QVERIFY(view);
    QObject* hand = view->rootObject()->property("hand").value<QObject*>();
    // qWait() keeps the event loop running, so the scene can load its meshes and draw before the
    // grab.
    QTest::qWait(200);
    const QImage open = view->grabWindow();
    // Guards the later comparisons against an empty scene. At 420 by 420 there are 176400 pixels,
    // so 3000 is under two percent of the picture.
    QVERIFY2(handPixels(open) > 3000, "the hand is drawn");

    // A fist: every flexion joint bent well into its travel.
    const char* flex[] = {"indexPIP", "indexDIP", "middlePIP", "middleDIP", "ringPIP", "ringDIP", "pinkyPIP",
                          "pinkyDIP", "indexMCP", "middleMCP", "ringMCP", "pinkyMCP"};
    // setProperty() on a name the model does not declare merely adds a dynamic property, so one
    // list can serve all three models even if a joint is absent.
    for (const char* p : flex)
        hand->setProperty(p, 70);
    QTest::qWait(200);
    const QImage fist = view->grabWindow();
    const int moved = differingPixels(open, fist);
    QVERIFY2(moved > 2000, qPrintable(QString::number(moved)));

    // The thumb alone moves too.
    hand->setProperty(type == QLatin1String("K20HandModel") ? "thumbMCP" : "thumbRoll", 40);
    QTest::qWait(200);
    const QImage thumb = view->grabWindow();
    // Compared with the fist and not the open hand, so that only the thumb's movement counts. One
    // digit covers few pixels, hence the lower limit of 100.
    const int thumbMoved = differingPixels(fist, thumb);
    QVERIFY2(thumbMoved > 100, qPrintable(QString::number(thumbMoved)));

    // Beside the test's build output; docs/screenshots keeps a copy.
    const QString dir = QDir::currentPath() + QStringLiteral("/screenshots/");
    // The picture is a by-product: if the folder cannot be made, it is skipped and the test still
    // passes.
    if (QDir().mkpath(dir)) {
        // Twice the width for the open hand on the left and the fist on the right. The image
        // starts uninitialised, and the two drawings together cover it.
        QImage pair(open.width() * 2, open.height(), QImage::Format_RGB32);
        QPainter painter(&pair);
        painter.drawImage(0, 0, open);
        painter.drawImage(open.width(), 0, fist);
        // Ends painting on the image before it is saved.
        painter.end();
        pair.save(dir + QStringLiteral("hand_model_%1.png").arg(folder));
    }
}

// The test opens windows, so it needs the GUI application object that this macro creates.
QTEST_MAIN(tst_HandModelScene)
#include "tst_handmodelscene.moc"
