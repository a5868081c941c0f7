// What the user window says about the state of its link: when the hand stops
// answering on an open link, the 3D preview says so and the joint table, the
// curves and the tactile view are marked as no longer live (and are not
// once its polls are answered again, a hand at rest included); while a
// device scan runs, the scanner's list says that it scans.

#include "app/AppContext.h"
#include "backends/user/UserMainWindow.h"
#include "support/WindowHarness.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/SimControl.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "support/QuickItems.h"

using namespace corvane::hmi;
namespace kal = corvane::kaldor;
namespace sim = corvane::kaldor::sim;
using kbtest::itemNamed;
using kbtest::shown;

class tst_UserPageLive : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { sim::reset(); }
    void silentHandIsMarked_data();
    void silentHandIsMarked();
    void scannerSaysItScans();
};

void tst_UserPageLive::initTestCase()
{
    AppContext::overrideMeshRoot(QStringLiteral(KB_MESH_DIR));
    UserMainWindow::setTimingsForTesting(usertest::fastTimings());
}

void tst_UserPageLive::cleanupTestCase()
{
    UserMainWindow::setTimingsForTesting(UserMainWindow::Timings{});
}

void tst_UserPageLive::silentHandIsMarked_data()
{
    QTest::addColumn<bool>("moves");
    QTest::newRow("moved when it answers") << true;
    QTest::newRow("at rest when it answers") << false;
}

void tst_UserPageLive::silentHandIsMarked()
{
    QFETCH(bool, moves);
    usertest::WindowHarness h;
    UserMainWindow& w = *h.window;
    QQuickWindow* page = usertest::showPage(w);
    QVERIFY(page);
    QVERIFY(h.openPolling(usertest::kIndexKaldorM1, 40));
    QQuickItem* root = page->contentItem();
    QQuickItem* status = itemNamed(root, "modelStatusText");
    QVERIFY(status);
    // A curve to watch.
    QQuickItem* cell = itemNamed(itemNamed(root, "jointStateMatrixPanel"), "cell_1_1");
    QTRY_VERIFY(shown(cell));
    QTest::mouseClick(page, Qt::LeftButton, {}, cell->mapToScene(QPointF(5, 5)).toPoint());
    QTRY_COMPARE(itemNamed(root, "curveCharts")->property("count").toInt(), 1);

    const auto marks = [&] {
        QStringList shownMarks;
        for (const char* name : {"jointTableNotLive", "curvesNotLive", "tactileNotLive"}) {
            if (shown(itemNamed(root, name)))
                shownMarks << name;
        }
        return shownMarks;
    };
    QTRY_COMPARE(status->property("text").toString(), QStringLiteral("● 已连接 · 实时同步中"));
    QTRY_VERIFY(shown(itemNamed(root, "tactilePreviewPanel")));
    QCOMPARE(marks(), QStringList());
    QCOMPARE(itemNamed(root, "jointStateTable")->opacity(), 1.0);

    // The link stays open; the hand answers no poll.
    sim::addFault(*h.hand(), {sim::FaultKind::Empty, "GetAllJointPositions", -1, 0, 0, {}});
    QTRY_VERIFY(!w.deviceResponding());
    QTRY_COMPARE(status->property("text").toString(), QStringLiteral("● 已连接 · 设备未响应"));
    QVERIFY(h.hand() != nullptr);
    QTRY_COMPARE(marks(), QStringList({"jointTableNotLive", "curvesNotLive", "tactileNotLive"}));
    QCOMPARE(itemNamed(itemNamed(root, "jointTableNotLive"), "notLiveText")->property("text").toString(),
             QStringLiteral("设备无响应 · 数值未更新"));
    QVERIFY(itemNamed(root, "jointStateTable")->opacity() < 1.0);

    // It answers again, with a joint on the move or with every position 0.
    sim::clearFaults(*h.hand());
    if (moves) {
        h.hand()->SetJointPosition(3, 800);
        QTRY_VERIFY_WITH_TIMEOUT(w.deviceResponding(), 3000);
    }
    QTRY_COMPARE(status->property("text").toString(), QStringLiteral("● 已连接 · 实时同步中"));
    QTRY_COMPARE(marks(), QStringList());
    QCOMPARE(itemNamed(root, "jointStateTable")->opacity(), 1.0);
    // At rest the hand still has to show a position off zero before the
    // all-joint position requests pass again.
    if (!moves)
        QVERIFY(!w.deviceResponding());

    // Closed by the user: not connected, and nothing claims to be live.
    emit h.connection()->sliderConnectionChangedByUser(false);
    QTRY_COMPARE(status->property("text").toString(), QStringLiteral("○ 未连接"));
}

void tst_UserPageLive::scannerSaysItScans()
{
    // No adapter and no port to find, and a scan that takes its time.
    sim::setZlgAdapters({});
    sim::setWcanAdapters({});
    sim::setSerialPorts({});
    usertest::WindowHarness h;
    QQuickWindow* page = usertest::showPage(*h.window);
    QVERIFY(page);
    QQuickItem* devices = itemNamed(page->contentItem(), "deviceCombo");
    QVERIFY(devices);
    QTRY_VERIFY(!h.connection()->scanning());
    QCOMPARE(devices->property("displayText").toString(), QStringLiteral("未发现设备"));

    sim::addLibraryFault({sim::FaultKind::Latency, "ScanZlgCanfdDevices", 1, 0, 800, {}});
    h.connection()->refreshQuickConnectDevices();
    QVERIFY(h.connection()->scanning());
    QTRY_COMPARE(devices->property("displayText").toString(), QStringLiteral("正在扫描设备…"));
    QTRY_VERIFY_WITH_TIMEOUT(!h.connection()->scanning(), 5000);
    QTRY_COMPARE(devices->property("displayText").toString(), QStringLiteral("未发现设备"));
}

QTEST_MAIN(tst_UserPageLive)
#include "tst_userpagelive.moc"
