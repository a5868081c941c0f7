// The user page's 3D preview as the tool starts it: after the start-up's own
// choice of scene graph, on this machine's display (Xvfb, OpenGL drawn by the
// processor), the preview draws the connected hand and its header says it
// follows it live. Built a second time with the software scene graph set in
// the environment, as a user may set it: there the preview says in its area
// that 3D needs OpenGL, and its header claims no live view. A product
// without a 3D model says so in the area, on either.

#include "app/AppContext.h"
#include "app/Startup.h"
#include "backends/user/UserMainWindow.h"
#include "support/WindowHarness.h"
#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include "support/QuickItems.h"

using namespace corvane::hmi;
namespace kal = corvane::kaldor;
namespace sim = corvane::kaldor::sim;
using kbtest::itemNamed;

namespace {

const QString kLive = QStringLiteral("● 已连接 · 实时同步中");
const QString kConnected = QStringLiteral("● 已连接");
const QString kNeedsOpenGl = QStringLiteral("3D 预览需要 OpenGL，当前的软件渲染无法绘制 3D 场景");
const QString kNoModel = QStringLiteral("该产品没有 3D 模型");

#ifdef KB_PREVIEW_SOFTWARE
constexpr bool kSoftware = true;
#else
constexpr bool kSoftware = false;
#endif

// Pixels of `area` in the window's picture that stand out from the
// preview's background clearly (the page's Theme.bg, #0D0D0F).
int drawnPixels(const QImage& shot, const QRect& area)
{
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (qAbs(c.red() - 0x0D) + qAbs(c.green() - 0x0D) + qAbs(c.blue() - 0x0F) > 48)
                ++n;
        }
    }
    return n;
}

QString textOf(QQuickItem* item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

bool shown(QQuickItem* item)
{
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

} // namespace

class tst_HandPreviewDrawn : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { sim::reset(); }
    void handOfTheConnectedProduct();
    void productWithoutAModel_data();
    void productWithoutAModel();
};

void tst_HandPreviewDrawn::initTestCase()
{
    AppContext::overrideMeshRoot(QStringLiteral(KB_MESH_DIR));
    UserMainWindow::setTimingsForTesting(usertest::fastTimings());
}

void tst_HandPreviewDrawn::cleanupTestCase()
{
    UserMainWindow::setTimingsForTesting(UserMainWindow::Timings{});
}

// A KaldorM1 connected and polled: the hand is drawn in the 3D area, or,
// where the scene graph cannot draw 3D, the area says why.
void tst_HandPreviewDrawn::handOfTheConnectedProduct()
{
    usertest::WindowHarness h(kal::ProductType::KaldorM1);
    QQuickWindow* page = usertest::showPage(*h.window);
    QVERIFY(page);
    if (kSoftware)
        QCOMPARE(page->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    // Wide enough for the preview column to show whole, unscrolled.
    page->resize(1920, 1080);
    QVERIFY(h.openPolling(usertest::kIndexKaldorM1, 40));
    QQuickItem* area = itemNamed(page->contentItem(), QStringLiteral("modelArea"));
    QVERIFY(shown(area));
    QQuickItem* status = itemNamed(area, QStringLiteral("modelStatusText"));
    QQuickItem* why = itemNamed(area, QStringLiteral("modelUnavailableText"));
    QVERIFY(why);

    if (kSoftware) {
        QTRY_COMPARE(textOf(status), kConnected);
        QVERIFY(shown(why));
        QCOMPARE(textOf(why), kNeedsOpenGl);
        QVERIFY(!itemNamed(area, QStringLiteral("handView3D")));
        return;
    }
    QTRY_COMPARE(textOf(status), kLive);
    QVERIFY(!shown(why));
    QQuickItem* view = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((view = itemNamed(area, QStringLiteral("handView3D"))) != nullptr, 10000);
    const QRect rect = view->mapRectToScene(QRectF(0, 0, view->width(), view->height())).toAlignedRect();
    QVERIFY(rect.width() > 100 && rect.height() > 100);
    // The scene loads its meshes after it shows: the hand comes within a few
    // frames, and covers a fair part of its view.
    int drawn = 0;
    const int least = rect.width() * rect.height() / 50;
    QTRY_VERIFY2_WITH_TIMEOUT((drawn = drawnPixels(page->grabWindow(), rect)) > least,
                              qPrintable(QStringLiteral("%1 of %2 x %3 pixels drawn, fewer than %4")
                                             .arg(drawn)
                                             .arg(rect.width())
                                             .arg(rect.height())
                                             .arg(least)),
                              15000);
}

void tst_HandPreviewDrawn::productWithoutAModel_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("productIndex");
    QTest::newRow("KaldorM3") << int(kal::ProductType::KaldorM3) << usertest::kIndexKaldorM3;
    QTest::newRow("GrapnelG3") << int(kal::ProductType::GrapnelG3) << usertest::kIndexGrapnelG3;
}

// A product without a model: the area says so instead of showing an empty
// pane, and the header claims no live view of it.
void tst_HandPreviewDrawn::productWithoutAModel()
{
    QFETCH(int, product);
    QFETCH(int, productIndex);
    usertest::WindowHarness h(static_cast<kal::ProductType>(product));
    QQuickWindow* page = usertest::showPage(*h.window);
    QVERIFY(page);
    QVERIFY(h.openPolling(productIndex, 40));
    QVERIFY(!AppContext::instance()->meshAvailable());
    QQuickItem* area = itemNamed(page->contentItem(), QStringLiteral("modelArea"));
    QVERIFY(shown(area));
    QTRY_COMPARE(textOf(itemNamed(area, QStringLiteral("modelStatusText"))), kConnected);
    QQuickItem* why = itemNamed(area, QStringLiteral("modelUnavailableText"));
    QVERIFY(shown(why));
    QCOMPARE(textOf(why), kNoModel);
    QVERIFY(!itemNamed(area, QStringLiteral("handView3D")));
}

int main(int argc, char** argv)
{
#ifdef KB_PREVIEW_SOFTWARE
    qputenv("QT_QUICK_BACKEND", "software");
#endif
    QApplication app(argc, argv);
    // As the tool's start-up, before its first window.
    qDebug().noquote() << "[tst_HandPreviewDrawn] scene graph:" << chooseSceneGraph();
    tst_HandPreviewDrawn test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_handpreviewdrawn.moc"
