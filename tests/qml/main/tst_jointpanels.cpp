// The joint state matrix and the joint curve column on the user main page,
// on a real display (Xvfb), against a simulated hand that moves: the matrix
// rows and values, the poll interval field, curves opened from the matrix and
// from the add popup following the hand, pause all, close and clear. Leaves a
// screenshot of the page with three live curves.

#include "app/AppContext.h"
#include "backends/joints/JointCurveBackend.h"
#include "backends/joints/JointMatrixBackend.h"
#include "backends/charts/CurveChartBackend.h"
#include "backends/charts/UniversalMatrixChartBackend.h"
#include "backends/user/UserMainWindow.h"
#include "support/WindowHarness.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <cmath>
#include "support/QuickItems.h"

using namespace corvane::hmi;
namespace kal = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

namespace {

using kbtest::itemNamed;
using kbtest::textOf;

} // namespace

class tst_JointPanels : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void matrixShowsEveryJoint();
    void matrixBuildsItsRowsInTheirFinalLook();
    void signedValuesAndErrorStatus();
    void intervalConfirmNeverSetsOneMillisecond_data();
    void intervalConfirmNeverSetsOneMillisecond();
    void curvesFollowTheMovingHand();
    void dragHandleReordersCards();
    void popupAddsCommandFeedbackAndTactileCharts();
    void pauseAllCloseAndClear();

private:
    QQuickItem* root() const { return window_->contentItem(); }
    QQuickItem* matrix() const { return itemNamed(root(), "jointStateMatrixPanel"); }
    QQuickItem* column() const { return itemNamed(root(), "jointCurveColumn"); }
    QString cellText(int row, int column) const
    {
        return textOf(itemNamed(itemNamed(matrix(), QStringLiteral("cell_%1_%2").arg(row).arg(column)), "cellLabel"));
    }
    void clickCell(int row, int column)
    {
        QQuickItem* cell = itemNamed(matrix(), QStringLiteral("cell_%1_%2").arg(row).arg(column));
        QVERIFY(cell && cell->isVisible());
        QTest::mouseClick(window_, Qt::LeftButton, {}, cell->mapToScene(QPointF(5, 5)).toPoint());
    }
    int chartCount() const { return itemNamed(column(), "curveCharts")->property("count").toInt(); }
    CurveChartBackend* chartBackend(const QString& key) const
    {
        QQuickItem* card = itemNamed(column(), "curveCard_" + key);
        return card ? qobject_cast<CurveChartBackend*>(card->property("model").value<QObject*>()) : nullptr;
    }

    std::unique_ptr<UserMainWindow> main_;
    QQuickWindow* window_ = nullptr;
    ConnectionBackend* connection_ = nullptr;
};

void tst_JointPanels::initTestCase()
{
    sim::reset();
    // The meshes the build generated beside the tool, for the 3D preview.
    AppContext::overrideMeshRoot(QStringLiteral(KB_MESH_DIR));
    window_ = usertest::openPage(main_, 50, 200);
    QVERIFY(window_);
    window_->resize(1200, 800);
    connection_ = main_->connectionBackend();

    // Before any hand: ten rows of "--".
    QTRY_COMPARE(cellText(0, 0), QStringLiteral("--"));
    connection_->setProductIndex(0);
    emit connection_->sliderConnectionChangedByUser(true);
    QVERIFY(connection_->hand());
    main_->setMainPollIntervalMs(100);
    QTRY_VERIFY_WITH_TIMEOUT(cellText(0, 0) != QStringLiteral("--"), 5000);
}

void tst_JointPanels::cleanupTestCase()
{
    main_.reset();
    UserMainWindow::setTimingsForTesting(UserMainWindow::Timings{});
}

void tst_JointPanels::matrixShowsEveryJoint()
{
    QCOMPARE(main_->jointMatrixBackend()->jointCount(), 10);
    QVERIFY(itemNamed(matrix(), "cell_9_3"));
    QVERIFY(!itemNamed(matrix(), "cell_10_0"));
    QCOMPARE(textOf(itemNamed(itemNamed(matrix(), "rowHeader2"), "rowHeaderText")), QStringLiteral("关节3"));
    QCOMPARE(textOf(itemNamed(matrix(), "cornerText")), QStringLiteral("关节"));
    // Its texts are set in the tool's face, as the pages around it are: left
    // to the default face, their Chinese came from the machine's fallback,
    // in Japanese glyph forms where the machine's language is not Chinese.
    for (QQuickItem* text : {itemNamed(itemNamed(matrix(), "rowHeader2"), "rowHeaderText"),
                             itemNamed(matrix(), "cornerText"),
                             itemNamed(itemNamed(matrix(), "cell_0_0"), "cellLabel")})
        QCOMPARE(text->property("font").value<QFont>().family(), QStringLiteral("Microsoft YaHei"));

    connection_->hand()->SetJointPosition(1, 1500);
    QTRY_VERIFY_WITH_TIMEOUT(cellText(0, 0).toInt() > 100, 5000);
}

// Every change of the chart's look makes each cell ask the model again for
// its text and colours: a panel that set the look after building its rows
// re-read every cell once for each look setting while its window opened.
void tst_JointPanels::matrixBuildsItsRowsInTheirFinalLook()
{
    auto* engine = main_->findChild<QQmlApplicationEngine*>();
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/KaldorBench/main/JointStateMatrixPanel.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // Declared before the panel, so it outlives the model that writes to it.
    QList<int> rowsAtEachRevision;
    std::unique_ptr<QObject> panel(component.beginCreate(engine->rootContext()));
    QVERIFY(panel);
    panel->setProperty("backend", QVariant::fromValue(main_->jointMatrixBackend()));
    auto* model = panel->findChild<UniversalMatrixChartBackend*>();
    QVERIFY(model);
    connect(model, &UniversalMatrixChartBackend::revisionChanged, model,
            [&] { rowsAtEachRevision << int(model->yAxisItems().size()); });
    component.completeCreate();

    QCOMPARE(model->yAxisItems().size(), 10);
    QCOMPARE(model->cells().size(), 40);
    // The look came while there were no rows; then the columns, the rows and
    // their cells, in one step (a later poll may add more).
    QCOMPARE(rowsAtEachRevision.mid(0, 2), (QList<int>{0, 10}));
    QCOMPARE(rowsAtEachRevision.last(), 10);
    QCOMPARE(model->displayMode(), QStringLiteral("value"));
    QCOMPARE(model->emptyCellText(), QStringLiteral("--"));
}

void tst_JointPanels::signedValuesAndErrorStatus()
{
    // With the poll off, a snapshot the window would hand over is drawn as it is.
    main_->setPollTimerEnabled(false);
    QVERIFY(!itemNamed(matrix(), "pollTimerSwitch")->property("checked").toBool());
    JointMatrixBackend* m = main_->jointMatrixBackend();
    m->updateJointData({int16_t(0xFFFB)}, {int16_t(-3)}, {int16_t(-250)}, {uint16_t(0xFFFB)});
    QTRY_COMPARE(cellText(0, 0), QStringLiteral("-5"));
    QCOMPARE(cellText(0, 1), QStringLiteral("-250"));
    QCOMPARE(cellText(0, 2), QStringLiteral("-3"));
    QCOMPARE(cellText(0, 3), QStringLiteral("65531"));
    QCOMPARE(cellText(1, 0), QStringLiteral("0"));
    QVERIFY(itemNamed(matrix(), "cell_0_3")->property("tooltipText").toString().endsWith("Status: error"));
    main_->setPollTimerEnabled(true);
    QVERIFY(itemNamed(matrix(), "pollTimerSwitch")->property("checked").toBool());
}

void tst_JointPanels::intervalConfirmNeverSetsOneMillisecond_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<int>("interval");
    QTest::newRow("empty field, button") << "" << false << 300;
    QTest::newRow("no number, button") << "abc" << false << 300;
    QTest::newRow("below the range, button") << "10" << false << 50;
    QTest::newRow("above the range, button") << "5000" << false << 2000;
    QTest::newRow("in range, button") << "250" << false << 250;
    QTest::newRow("in range, Enter") << "400" << true << 400;
    QTest::newRow("below the range, Enter") << "40" << true << 300;
}

void tst_JointPanels::intervalConfirmNeverSetsOneMillisecond()
{
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    main_->setMainPollIntervalMs(300);
    QQuickItem* field = itemNamed(matrix(), "pollIntervalEdit");
    QQuickItem* button = itemNamed(matrix(), "pollIntervalConfirmBtn");
    QVERIFY(field && button);
    if (byEnter) {
        field->forceActiveFocus();
        field->setProperty("text", QString());
        for (const QChar c : typed)
            QTest::keyClick(window_, c.toLatin1());
        QTest::keyClick(window_, Qt::Key_Return);
    } else {
        field->setProperty("text", typed);
        QTest::mouseClick(window_, Qt::LeftButton, {}, button->mapToScene(QPointF(5, 5)).toPoint());
    }
    QTEST(main_->mainPollIntervalMs(), "interval");
    if (!byEnter)
        QCOMPARE(textOf(field), QString::number(main_->mainPollIntervalMs()));
    field->setFocus(false); // a value set elsewhere shows once the field is left
    main_->setMainPollIntervalMs(100);
    QCOMPARE(textOf(field), QStringLiteral("100"));
}

void tst_JointPanels::curvesFollowTheMovingHand()
{
    clickCell(0, 0); // joint 1 position
    clickCell(1, 0); // joint 2 position
    clickCell(0, 1); // joint 1 current
    QTRY_COMPARE(chartCount(), 3);
    clickCell(0, 0);
    QCOMPARE(chartCount(), 3); // the same cell opens no second chart
    QCOMPARE(column()->property("selectedCurveKey").toString(), QStringLiteral("j1:position"));

    CurveChartBackend* j1 = chartBackend("j1:position");
    CurveChartBackend* j2 = chartBackend("j2:position");
    QVERIFY(j1 && j2 && chartBackend("j1:current"));

    // The hand sweeps two joints in opposite directions; the curves follow.
    int step = 0;
    QTimer mover;
    connect(&mover, &QTimer::timeout, this, [&] {
        ++step;
        const int a = 200 + int(800 * (0.5 + 0.5 * std::sin(step * 0.25)));
        connection_->hand()->SetJointPosition(1, uint16_t(a));
        connection_->hand()->SetJointPosition(2, uint16_t(1200 - a));
    });
    mover.start(60);
    QTRY_VERIFY_WITH_TIMEOUT(j1->pointsForSeries("j1:position").size() >= 15, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(j2->pointsForSeries("j2:position").size() >= 15, 15000);
    mover.stop();

    const auto spread = [](CurveChartBackend* b, const QString& id) {
        double lo = 1e9, hi = -1e9;
        for (const QVariant& p : b->pointsForSeries(id)) {
            lo = std::min(lo, p.toMap().value("y").toDouble());
            hi = std::max(hi, p.toMap().value("y").toDouble());
        }
        return hi - lo;
    };
    QVERIFY2(spread(j1, "j1:position") > 100, "joint 1's curve does not move");
    QVERIFY2(spread(j2, "j2:position") > 100, "joint 2's curve does not move");

    // Let the last frame land, then compare the latest drawn value with the matrix.
    QTRY_VERIFY_WITH_TIMEOUT(int(j1->latestValue("j1:position")) == cellText(0, 0).toInt(), 5000);

    QQuickItem* card = itemNamed(column(), "curveCard_j1:position");
    QVERIFY(card);
    QCOMPARE(card->property("title").toString(), QStringLiteral("关节1 - 位置"));

    // The picture shows the whole page, the hand preview included: the size
    // of a maximized window on a full-HD screen.
    window_->resize(1920, 1080);
    QTRY_COMPARE(itemNamed(root(), "navBar")->width(), 108.0);
    QTest::qWait(300); // the curves and the 3D view at their new size
    const QImage shot = window_->grabWindow();
    QVERIFY(!shot.isNull());
    const QString dir = QDir::currentPath() + "/screenshots";
    QDir().mkpath(dir);
    QVERIFY(shot.save(dir + "/user_main_curves.png"));
    window_->resize(1200, 800);
    QTRY_COMPARE(itemNamed(root(), "navBar")->width(), 80.0);
}

void tst_JointPanels::dragHandleReordersCards()
{
    const auto indexOf = [&](const QString& key) {
        QQuickItem* card = itemNamed(column(), "curveCard_" + key);
        return card ? card->property("index").toInt() : -1;
    };
    QCOMPARE(indexOf("j1:position"), 0);
    QCOMPARE(indexOf("j2:position"), 1);
    QCOMPARE(indexOf("j1:current"), 2);

    // Drag the top card's handle down into the third slot and let go.
    QQuickItem* top = itemNamed(column(), "curveCard_j1:position");
    QQuickItem* handle = itemNamed(top, "tool_drag");
    QVERIFY(handle && handle->isVisible());
    const QPoint grab = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    const int pitch = column()->property("curveChartHeight").toInt() + itemNamed(column(), "curveColumn")->property("spacing").toInt();
    QTest::mousePress(window_, Qt::LeftButton, {}, grab);
    for (int dy = 10; dy <= 2 * pitch + 20; dy += 10)
        QTest::mouseMove(window_, grab + QPoint(0, dy));
    QTest::mouseRelease(window_, Qt::LeftButton, {}, grab + QPoint(0, 2 * pitch + 20));
    QTRY_COMPARE(indexOf("j1:position"), 2);
    QCOMPARE(indexOf("j2:position"), 0);
    QCOMPARE(indexOf("j1:current"), 1);
    QCOMPARE(top->property("dragYOffset").toDouble(), 0.0);
}

void tst_JointPanels::popupAddsCommandFeedbackAndTactileCharts()
{
    // The popup is built the first time it opens.
    QVERIFY(!column()->findChild<QObject*>("addCurvePopup"));
    QQuickItem* add = itemNamed(column(), "addCurveButton");
    QTest::mouseClick(window_, Qt::LeftButton, {}, add->mapToScene(QPointF(5, 5)).toPoint());
    QObject* popup = nullptr;
    QTRY_VERIFY((popup = column()->findChild<QObject*>("addCurvePopup")) && popup->property("opened").toBool());
    // Placed in the column, over its chart list, not in the window's corner.
    auto* placedIn = popup->property("parent").value<QQuickItem*>();
    QVERIFY(placedIn && column()->isAncestorOf(placedIn));
    QCOMPARE(popup->property("selectedJoint").toInt(), 1);
    popup->setProperty("selectedJoint", 2);
    popup->setProperty("selectedParamIndex", 1); // position command and feedback
    QVERIFY(QMetaObject::invokeMethod(popup, "confirm"));
    QTRY_VERIFY(!popup->property("opened").toBool());
    QTRY_VERIFY(chartBackend("j2_position-cmdfb"));
    CurveChartBackend* cmdfb = chartBackend("j2_position-cmdfb");
    QCOMPARE(cmdfb->seriesModel().size(), 2);
    QCOMPARE(cmdfb->seriesModel().at(0).toMap().value("source").toString(), QStringLiteral("position-fb"));

    // Commands and immediate feedback of joint 2 land in their series, in time order.
    JointCurveBackend* curves = main_->jointCurveBackend();
    const qlonglong now = QDateTime::currentMSecsSinceEpoch();
    curves->onPositionCommand(now, 2, {640});
    curves->onPositionFeedbackImmediate(now + 5, 2, {int16_t(630)});
    curves->onPositionCommand(now, 3, {999}); // another joint's command stays out
    QTRY_COMPARE(cmdfb->latestValue("j2_position-cmdfb_cmd"), 640.0);
    QTRY_VERIFY(cmdfb->pointsForSeries("j2_position-cmdfb_fb").size() >= 1);
    for (const QVariant& p : cmdfb->pointsForSeries("j2_position-cmdfb_cmd"))
        QCOMPARE(p.toMap().value("y").toDouble(), 640.0);

    // Reopening starts at joint 1; the tactile option picks a region instead.
    QTest::mouseClick(window_, Qt::LeftButton, {}, add->mapToScene(QPointF(5, 5)).toPoint());
    QTRY_VERIFY(popup->property("opened").toBool());
    QCOMPARE(popup->property("selectedJoint").toInt(), 1);
    QCOMPARE(popup->property("selectedParamIndex").toInt(), 0);
    popup->setProperty("selectedParamIndex", 7);
    QVERIFY(popup->property("isTactileParam").toBool());
    popup->setProperty("selectedTactileRegion", 6);
    QVERIFY(QMetaObject::invokeMethod(popup, "confirm"));
    QTRY_VERIFY(chartBackend("tactile:dorsum"));
    // The polled sums of the back of the hand flow in too; ours is among them.
    curves->updateTactileSums({{6, 987654}}, QDateTime::currentMSecsSinceEpoch());
    const auto hasOurs = [&] {
        for (const QVariant& p : chartBackend("tactile:dorsum")->pointsForSeries("tactile:dorsum"))
            if (p.toMap().value("y").toDouble() == 987654.0)
                return true;
        return false;
    };
    QTRY_VERIFY(hasOurs());
}

void tst_JointPanels::pauseAllCloseAndClear()
{
    const int before = chartCount();
    QVERIFY(before >= 3);
    QQuickItem* pauseAll = itemNamed(column(), "pauseAllButton");
    QTest::mouseClick(window_, Qt::LeftButton, {}, pauseAll->mapToScene(QPointF(5, 5)).toPoint());
    QCOMPARE(textOf(pauseAll), QStringLiteral("继续全部"));
    QQuickItem* card = itemNamed(column(), "curveCard_j1:current");
    QVERIFY(card->property("paused").toBool());

    // Closing the selected card selects the one that moved into its place.
    column()->setProperty("selectedCurveKey", QStringLiteral("j1:current"));
    QQuickItem* close = itemNamed(card, "closeButton");
    QTest::mouseClick(window_, Qt::LeftButton, {}, close->mapToScene(QPointF(5, 5)).toPoint());
    QTRY_COMPARE(chartCount(), before - 1);
    QVERIFY(!chartBackend("j1:current"));
    QVERIFY(!column()->property("selectedCurveKey").toString().isEmpty());

    QQuickItem* clear = itemNamed(column(), "clearAllButton");
    QTest::mouseClick(window_, Qt::LeftButton, {}, clear->mapToScene(QPointF(5, 5)).toPoint());
    QTRY_COMPARE(chartCount(), 0);
    QCOMPARE(column()->property("selectedCurveKey").toString(), QString());
    QCOMPARE(textOf(pauseAll), QStringLiteral("继续全部")); // pause all survives a clear
    clickCell(2, 2);
    QTRY_COMPARE(chartCount(), 1);
    QTRY_VERIFY(itemNamed(column(), "curveCard_j3:temperature"));
    QVERIFY(itemNamed(column(), "curveCard_j3:temperature")->property("paused").toBool());
}

QTEST_MAIN(tst_JointPanels)
#include "tst_jointpanels.moc"
