// The real main page inside the engineering window with a connected
// simulated hand: tiles per joint count, the action position fields and
// their reading, the fault list button. With KB_SCREENSHOTS set it leaves a
// picture of the connected page in the test's screenshots folder.
#include "CorvTestSupport.h"
#include "backends/engineering/AxisSimpleBackend.h"
#include "backends/engineering/ErrorData.h"
#include "backends/engineering/MainPageBackend.h"

#include <QDir>
#include <QQuickItem>

using namespace corvane::hmi;
using namespace corvtest;
namespace sdk = corvane::kaldor;

namespace {

// Tiles are numbered from 0, and 20 is the joint count of the largest product row below. A tile
// that is missing, hidden or under a hidden parent is left out.
int visibleTiles(QQuickItem* root)
{
    int n = 0;
    for (int i = 0; i < 20; ++i)
        if (QQuickItem* tile = itemNamed(root, QStringLiteral("mainTile%1").arg(i)); tile && tile->isVisible())
            ++n;
    return n;
}

// The fields are numbered from 1, unlike the tiles. isVisible() is also false under a hidden
// parent, so fieldsPerProduct switches to tab 1 before it counts.
int fieldCount(QQuickItem* root)
{
    int n = 0;
    for (int j = 1; j <= 20; ++j)
        if (QQuickItem* f = itemNamed(root, QStringLiteral("actionPos%1").arg(j)); f && f->isVisible())
            ++n;
    return n;
}

} // namespace

class TstMainPageView : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init before each test and before each data row, so every row starts from a
    // reset simulator.
    void init() { sim::reset(); }
    void connectedPage();
    void fieldsPerProduct_data();
    void fieldsPerProduct();
};

void TstMainPageView::connectedPage()
{
    CorvMainWindow window(0, nullptr, nullptr, QUrl());
    window.setVendorProbeIntervals(20, 40);
    ConnectionBackend* connection = AppContext::instance()->connectionBackend();
    QQuickWindow* shell = showPageWindow(window);
    QVERIFY(shell);
    QQuickItem* root = shell->contentItem();
    // Ten tiles are expected before any hand is connected.
    QCOMPARE(visibleTiles(root), 10);

    // Emitting the signal stands in for the user moving the slider. The connection completes
    // later, so its results are polled with QTRY before the page is read.
    emit connection->sliderConnectionChangedByUser(true);
    QTRY_VERIFY(connection->connected());
    MainPageBackend* page = window.mainPageBackend();
    QTRY_VERIFY(page->dataCache()->firstFeedbackDone());
    QCOMPARE(page->deviceInfo().value("connectState").toString(), QStringLiteral("设备在线"));
    QTRY_VERIFY(!page->detailAngle().isEmpty());

    // The detail tab switches the detail joint and shows its values.
    itemNamed(root, "spinDetailJoint")->setProperty("value", 3);
    QMetaObject::invokeMethod(itemNamed(root, "switchDetailButton"), "clicked");
    QCOMPARE(page->currentDetailJoint(), 3);
    QVERIFY(!page->detailPosRange().isEmpty());
    QTRY_COMPARE(itemNamed(root, "detailPosRange")->property("text").toString(), page->detailPosRange());
    // The axis list is 0-based and the spin box 1-based, so entry 6 must show as joint 7.
    window.mainAxisBackends()[6]->showDetails();
    QTRY_COMPARE(itemNamed(root, "spinDetailJoint")->property("value").toInt(), 7);

    // The fields read with parseInt, joint 1 first.
    const QStringList typed{"12abc", " 7", "1.9", "0x20", "abc", ""};
    // The six texts cover the parsing cases: trailing letters are dropped (12), leading blanks
    // skipped (7), the fraction cut (1), hex accepted (32), and text without a number or an empty
    // field gives 0.
    for (int j = 1; j <= typed.size(); ++j)
        itemNamed(root, QStringLiteral("actionPos%1").arg(j))->setProperty("text", typed[j - 1]);
    // The spy has to exist before the click, or the request would go uncounted.
    QSignalSpy all(page, &MainPageBackend::allPositionSetRequested);
    itemNamed(root, "tabBar")->setProperty("currentIndex", 1);
    QMetaObject::invokeMethod(itemNamed(root, "playActionButton"), "clicked");
    QCOMPARE(all.count(), 1);
    const auto sent = all.first().at(0).value<std::vector<uint16_t>>();
    // A request carries all ten joints, although six fields were typed into; the next check
    // therefore compares the first six values alone.
    QCOMPARE(sent.size(), std::size_t(10));
    QCOMPARE(std::vector<uint16_t>(sent.begin(), sent.begin() + 6), (std::vector<uint16_t>{12, 7, 1, 32, 0, 0}));
    // The played positions also reach the axis models: entry 3 is joint 4, whose field held 0x20,
    // so its command is 32.
    QCOMPARE(window.mainAxisBackends()[3]->commandPosition(), 32);

    // The preset button logs its line, then asks the hand for the gesture.
    itemNamed(root, "spinInternalAction")->setProperty("value", 3);
    // ignoreMessage must come before the click. It also makes the test fail if exactly this line
    // is not logged.
    QTest::ignoreMessage(QtDebugMsg, "[MainPage] preset play button clicked, presetGestureId= 3");
    QMetaObject::invokeMethod(itemNamed(root, "presetPlayButton"), "clicked");
    QTRY_VERIFY(callTexts("SetHandGesture").contains(QStringLiteral("SetHandGesture(gesture=3)")));

    // Loading an action writes its positions into the fields.
    emit page->actionPositionsLoaded(QVariantList{100, 200, 300});
    // A list shorter than the fields fills them from joint 1 and leaves the rest alone: three
    // values end at field 3, and field 4 keeps the typed 0x20.
    QCOMPARE(itemNamed(root, "actionPos3")->property("text").toString(), QStringLiteral("300"));
    QCOMPARE(itemNamed(root, "actionPos4")->property("text").toString(), QStringLiteral("0x20"));

    QMetaObject::invokeMethod(itemNamed(root, "faultListButton"), "clicked");
    QVERIFY(page->faultDialog()->isVisible());
    // The dialog is closed again so that it does not stay open during the remaining steps.
    page->faultDialog()->hide();

    if (!qEnvironmentVariableIsEmpty("KB_SCREENSHOTS")) {
        itemNamed(root, "tabBar")->setProperty("currentIndex", 0);
        // Waiting for a position above 0 keeps the picture from being taken before the first axis
        // has a reading to show.
        QTRY_VERIFY(window.mainAxisBackends()[0]->positionState() > 0);
        const QString dir = QDir::currentPath() + QStringLiteral("/screenshots/");
        QDir().mkpath(dir);
        // The folder lies under the working directory of the test run. save() returns false when
        // it cannot write, which fails the test.
        QVERIFY(shell->grabWindow().save(dir + QStringLiteral("engineering_main_page.png")));
    }

    // The status rows follow the device information across a disconnect.
    QTRY_COMPARE(itemNamed(root, "statusConnectValue")->property("text").toString(), QStringLiteral("设备在线"));
    QCOMPARE(itemNamed(root, "statusErrorValue")->property("text").toString(), QStringLiteral("0"));
    QCOMPARE(itemNamed(root, "statusModelValue")->property("text").toString(),
             page->deviceInfo().value("deviceType").toString());
    emit connection->sliderConnectionChangedByUser(false);
    // Only the connect row is polled. Once it reads offline, the other rows must already have
    // followed: error and model empty, motor shown as disabled, and the highlight on the disable
    // button.
    QTRY_COMPARE(itemNamed(root, "statusConnectValue")->property("text").toString(), QStringLiteral("设备离线"));
    QCOMPARE(itemNamed(root, "statusErrorValue")->property("text").toString(), QString());
    QCOMPARE(itemNamed(root, "statusModelValue")->property("text").toString(), QString());
    QCOMPARE(itemNamed(root, "statusMotorValue")->property("text").toString(), QStringLiteral("失能"));
    QVERIFY(itemNamed(root, "disableButton")->property("highlight").toBool());
    QVERIFY(!itemNamed(root, "enableButton")->property("highlight").toBool());
}

void TstMainPageView::fieldsPerProduct_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<int>("fields");
    QTest::newRow("M1, 10 joints") << int(sdk::ProductType::KaldorM1) << 10 << 10;
    // Tiles and fields are separate columns because they differ here: 20 joints give 20 tiles but
    // 12 action fields.
    QTest::newRow("M4, 20 joints") << int(sdk::ProductType::KaldorM4) << 20 << 12;
}

void TstMainPageView::fieldsPerProduct()
{
    QFETCH(int, product);
    QFETCH(int, tiles);
    QFETCH(int, fields);
    CorvMainWindow window(0, nullptr, nullptr, QUrl());
    ConnectionBackend* connection = AppContext::instance()->connectionBackend();
    // The product is chosen before the page is shown, and no connection is made, so the counts
    // depend on the selection and not on a hand.
    selectProduct(*connection, sdk::ProductType(product));
    QQuickWindow* shell = pageWindow(window);
    shell->show();
    QVERIFY(QTest::qWaitForWindowExposed(shell));
    QQuickItem* root = shell->contentItem();
    QTRY_COMPARE(visibleTiles(root), tiles);
    itemNamed(root, "tabBar")->setProperty("currentIndex", 1);
    QTRY_COMPARE(fieldCount(root), fields);
    QSignalSpy all(window.mainPageBackend(), &MainPageBackend::allPositionSetRequested);
    // The state is set on the page model directly, so the click meets a page that is surely
    // offline.
    window.mainPageBackend()->setConnected(false);
    QMetaObject::invokeMethod(itemNamed(root, "playActionButton"), "clicked");
    QCOMPARE(all.count(), 0); // no hand: the playback warns instead
}

QTEST_MAIN(TstMainPageView)
#include "tst_mainpageview.moc"
