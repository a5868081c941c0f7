// The tactile page inside the user main window, on a real display (Xvfb),
// fed by the simulated hands through the window's poll: region totals and
// glows of the downsampled tab, the raw grid, the view it reports to the
// window, the 3D fingertip force cards, and a screenshot of all three views.

#include "backends/pressure/Pressure3DBackend.h"
#include "backends/pressure/PressureDisplayBackend.h"
#include "support/WindowHarness.h"
#include "poll/MainPollWorker.h"
#include "poll/TactileReaders.h"

#include <QDir>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include "support/QuickItems.h"

using namespace corvane::hmi;
namespace kal = corvane::kaldor;

namespace {

using kbtest::itemNamed;
using kbtest::itemsNamed;
using kbtest::shown;

// Both ends of the range are inclusive, and the loop also stops at the end of the list, so a range
// that runs past the data adds only what exists. For the list 1 to 7, the range 5 to 9 gives 6 + 7
// = 13 and the range 10 to 15 gives 0. The default upper end is simply larger than the lists used
// here, which makes a call without a range sum the whole list.
int sumOf(const QVariantList& list, int from = 0, int to = 1 << 20)
{
    int s = 0;
    for (int i = from; i <= to && i < list.size(); ++i)
        s += list.at(i).toInt();
    return s;
}

// False for an empty list as well as for one of zeros, so a wait on it ends only when a region is
// really pressed, not merely when data has arrived.
bool anyPositive(const QVariantList& list)
{
    return std::any_of(list.begin(), list.end(), [](const QVariant& v) { return v.toInt() > 0; });
}

// Collects the texts in the order itemsNamed finds the items. Comparing the result with a whole
// list therefore checks the number and the order of the items along with their wording.
QStringList textsNamed(QQuickItem* root, const QString& name)
{
    QStringList out;
    for (QQuickItem* item : itemsNamed(root, name))
        out << item->property("text").toString();
    return out;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and all of them share one window. What a
// case leaves behind (page, tab, window size, connected product, values in the models) is what the
// next one starts from, so each case selects the page it needs and puts back what it changed for
// the checks alone.
class tst_TactilePage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void downsampledTabShowsTotalsAndGlows();
    void rawTabAndTheViewReported();
    void threeDCardsShowTheDecodedRecord();
    void previewPanelShowsTheTactileTabs();
    void liveViewsScreenshot();
    void gripperAndFourJointHandPictures();
    void englishTexts();

private:
    QQuickItem* root() const { return window_->contentItem(); }
    // Looked up at each call instead of being kept, because the item does not exist until the page
    // is first shown; before that the result is null.
    QQuickItem* page() const { return itemNamed(root(), "pressureMatrixPage"); }
    QImage grabPage();
    void feedFromPageZero(int previewTab, PressureDisplayBackend* backend);

    // Owns the main window. The two pointers below are borrowed from it and dangle once the
    // harness is reset, so nothing may use them after cleanupTestCase.
    std::unique_ptr<usertest::WindowHarness> harness_;
    UserMainWindow* main_ = nullptr;
    QQuickWindow* window_ = nullptr;
};

void tst_TactilePage::initTestCase()
{
    usertest::sim::reset();
    // The timings are static, so they are set before the harness is made and are already in place
    // when the window is built.
    UserMainWindow::setTimingsForTesting(usertest::fastTimings());
    harness_ = std::make_unique<usertest::WindowHarness>();
    main_ = harness_->window.get();
    auto* engine = main_->findChild<QQmlApplicationEngine*>();
    QVERIFY(engine);
    window_ = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    QVERIFY(window_);
    main_->show();
    // The page window opens maximized; it goes back to the normal state first so that the fixed
    // size can take effect. 1200 x 800 is the design scale, at which item positions are unscaled.
    window_->showNormal();
    window_->resize(1200, 800);
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    QVERIFY(harness_->openPolling(usertest::kIndexKaldorM1, 100));
    // The page loads the first time it is shown.
    QVERIFY(!page());
}

void tst_TactilePage::cleanupTestCase()
{
    // The window goes first, while the fast timings still hold; only then are the defaults
    // restored, since the static setting would outlive this object.
    harness_.reset();
    UserMainWindow::setTimingsForTesting(UserMainWindow::Timings{});
}

// The window reads tactile data while its main page shows a tactile view; the
// tactile page then shows what the models last received.
void tst_TactilePage::feedFromPageZero(int previewTab, PressureDisplayBackend* backend)
{
    // Page 0 has to be current and the matching preview tab chosen, because that choice decides
    // which tactile data the poll reads. The spy is made after the switch, so values left in the
    // model by an earlier case cannot end the wait alone: a new thumb update has to arrive too.
    // Page 0 is still current on return, and the caller moves on to page 1.
    main_->setCurrentPageIndex(0);
    main_->setPreviewPressureTabIndex(previewTab);
    QSignalSpy fed(backend, &PressureDisplayBackend::thumbDataChanged);
    // Wait for a frame taken mid-grasp, so that the pictures have something to show.
    QTRY_VERIFY_WITH_TIMEOUT(fed.count() > 0 && anyPositive(backend->thumbData()) && anyPositive(backend->palmData()),
                             10000);
}

// The page must have been shown before, as its item is used without a null check. Its rectangle is
// in scene units while the grabbed image is in device pixels, hence the scaling: at a ratio of 2,
// an item at x = 80 starts at pixel 160.
QImage tst_TactilePage::grabPage()
{
    QQuickItem* p = page();
    const QRectF r = p->mapRectToScene(QRectF(0, 0, p->width(), p->height()));
    const QImage shot = window_->grabWindow();
    const qreal dpr = shot.devicePixelRatio();
    return shot.copy(QRectF(r.topLeft() * dpr, r.size() * dpr).toRect());
}

void tst_TactilePage::downsampledTabShowsTotalsAndGlows()
{
    PressureDisplayBackend* down = main_->pressureDownsampledBackend();
    feedFromPageZero(1, down);
    // Sixteen points a finger is what the glow ranges 0-4, 5-9 and 10-15 below are built on.
    QCOMPARE(down->thumbData().size(), 16);

    main_->setCurrentPageIndex(1);
    QTRY_VERIFY(shown(page()));
    QQuickItem* hand = itemNamed(page(), "handCanvas");
    QVERIFY(shown(hand));

    // Totals of the labels and glow values, from the model as it stands now.
    const QList<QVariantList> lists{down->thumbData(),     down->indexFingerData(), down->middleFingerData(),
                                    down->ringFingerData(), down->pinkyFingerData(), down->palmData(),
                                    down->backData()};
    // Same order as the lists above, and the same region index is used for glows, cards and map
    // keys throughout: 0 to 4 are the fingers from the thumb, 5 is the palm, 6 is the back.
    const QStringList names{"拇指", "食指", "中指", "无名指", "小指", "手心", "手背"};
    QStringList expected;
    for (int r = 0; r < 7; ++r)
        expected << QStringLiteral("%1: %2 g").arg(names[r]).arg(sumOf(lists[r]));
    QCOMPARE(textsNamed(page(), "labelText"), expected);

    const QVariantList glows = hand->property("regionValues").toList();
    QCOMPARE(glows.size(), 7);
    const QVariantList thumbGlow = glows.at(0).toList();
    // A finger glows in three parts. The third takes six points, not five, so that 5 + 5 + 6
    // covers all sixteen.
    QCOMPARE(thumbGlow, (QVariantList{sumOf(lists[0], 0, 4), sumOf(lists[0], 5, 9), sumOf(lists[0], 10, 15)}));
    QCOMPARE(glows.at(5).toList().size(), 25); // palm: every point
    QCOMPARE(hand->property("isRightHand").toBool(), true);

    // Short and long finger lists: the glows sum what exists of points 0-15,
    // the label sums the whole list; an empty region has no glow and 0 g.
    // (This page is not fed by the poll, so the values stay as written.)
    QList<int> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty << i;
    // The glows are read straight after this call with no wait, so the canvas has to follow the
    // model at once. The thumb's seven values give 15 (1-5), 13 (6 + 7) and 0, together the 28 g
    // of its label. The index finger's glows come to 136; the values 17 to 20 add 74 and appear
    // only in the label, which reads 210 g.
    down->setRegionData({1, 2, 3, 4, 5, 6, 7}, twenty, {}, {}, {}, {9}, {});
    const QVariantList after = hand->property("regionValues").toList();
    QCOMPARE(after.at(0).toList(), (QVariantList{15, 13, 0}));
    QCOMPARE(after.at(1).toList(), (QVariantList{15, 40, 81})); // 1-5, 6-10, 11-16
    QVERIFY(after.at(2).toList().isEmpty());
    QCOMPARE(after.at(5).toList(), (QVariantList{9}));
    const QStringList labels = textsNamed(page(), "labelText");
    QCOMPARE(labels.at(0), QStringLiteral("拇指: 28 g"));
    QCOMPARE(labels.at(1), QStringLiteral("食指: 210 g"));
    QCOMPARE(labels.at(2), QStringLiteral("中指: 0 g"));
}

void tst_TactilePage::rawTabAndTheViewReported()
{
    PressureDisplayBackend* raw = main_->pressureRawBackend();
    feedFromPageZero(0, raw);
    QCOMPARE(raw->palmData().size(), 78);
    main_->setCurrentPageIndex(1);
    QTRY_VERIFY(shown(page()));

    // The spy takes the signal by its string form, as the page is handled as a plain QQuickItem,
    // which offers no C++ pointer to it. It lives for the whole case, so the counts below are
    // cumulative: 1 after the click, 2 and 3 around the 3D switch, 4 after the last click.
    QSignalSpy tabs(page(), SIGNAL(pressureTabChanged(int)));
    QQuickItem* rawTabButton = itemNamed(page(), "pressureTab1");
    QVERIFY(shown(rawTabButton));
    QTest::mouseClick(window_, Qt::LeftButton, {},
                      rawTabButton->mapToScene(QPointF(rawTabButton->width() / 2, 10)).toPoint());
    QTRY_COMPARE(tabs.count(), 1);
    QCOMPARE(tabs.at(0).at(0).toInt(), 1);
    QCOMPARE(page()->property("currentTabIndex").toInt(), 1);

    QQuickItem* canvas = itemNamed(page(), "rawCanvas");
    QVERIFY(shown(canvas));
    // The canvas gets the regions as a map keyed by the region index written as text, so "5" is
    // the palm and "6" the back.
    const QVariantMap data = canvas->property("pressureData").toMap();
    QCOMPARE(data.value("0").toList(), raw->thumbData());
    QCOMPARE(data.value("5").toList(), raw->palmData());
    QCOMPARE(data.value("6").toList(), raw->backData());
    QCOMPARE(canvas->property("productKind").toString(), QStringLiteral("k10"));

    // A link without raw data shows the notice; the tab is still tab 1.
    QQuickItem* notice = itemNamed(page(), "rawUnsupportedText");
    QVERIFY(!notice->isVisible());
    page()->setProperty("rawTactileSupported", false);
    QVERIFY(shown(notice));
    QVERIFY(!canvas->isVisible());
    // Set back by hand because the same page item serves the later cases, which need the raw
    // canvas visible.
    page()->setProperty("rawTactileSupported", true);

    // A hand with 3D sensors replaces the tabs by the force page, and back.
    Pressure3DBackend* threeD = main_->pressure3DBackend();
    // The report is compared without waiting, so it has to be emitted within setActive itself.
    // While the force page is up the reported tab is -1, meaning that neither tab is showing.
    threeD->setActive(true);
    QCOMPARE(tabs.count(), 2);
    QCOMPARE(tabs.at(1).at(0).toInt(), -1);
    QTRY_VERIFY(shown(itemNamed(page(), "pressure3DPage")));
    QVERIFY(!itemNamed(page(), "pressureTabBar")->isVisible());
    threeD->setActive(false);
    QCOMPARE(tabs.count(), 3);
    // Leaving the force page reports the tab that was selected before it, here 1, and not the
    // first one.
    QCOMPARE(tabs.at(2).at(0).toInt(), 1);
    QTRY_VERIFY(shown(canvas));

    QTest::mouseClick(window_, Qt::LeftButton, {},
                      itemNamed(page(), "pressureTab0")->mapToScene(QPointF(10, 10)).toPoint());
    QTRY_COMPARE(tabs.count(), 4);
    QCOMPARE(tabs.at(3).at(0).toInt(), 0);
}

void tst_TactilePage::threeDCardsShowTheDecodedRecord()
{
    Pressure3DBackend* threeD = main_->pressure3DBackend();
    main_->setCurrentPageIndex(1);
    QTRY_VERIFY(shown(page()));
    threeD->setActive(true);
    QQuickItem* forces = itemNamed(page(), "pressure3DPage");
    QTRY_VERIFY(shown(forces));

    // Before any reading: six offline cards with zeros.
    QTRY_COMPARE(itemsNamed(forces, "forceCard").size(), 6);
    // The comparison covers six cards at once; the next one looks inside the first normalRow found
    // and therefore expects a single value.
    QCOMPARE(textsNamed(forces, "onlineText"), QStringList(6, "离线"));
    QCOMPARE(textsNamed(itemNamed(forces, "normalRow"), "value"), QStringList{"0.0 N"});

    // Five equal fingers and a palm with nothing but a force. The values sit at the edges: forces
    // count in tenths of a newton, so 123 reads 12.3 N, and 65535, the largest 16-bit value, reads
    // 6553.5 N. 4294967295 is the largest unsigned 32-bit value and must come out in full, neither
    // negative nor rounded.
    Tactile3DReading reading;
    kal::TactileSensor3DData finger;
    finger.setOnlineState(1);
    finger.setNormalForce(123);
    finger.setTangentForce(0);
    finger.setTangentForceAngle(270);
    finger.setChannelValue(0, 4294967295u);
    finger.setCapaApproach(3, 200);
    reading.fingers.assign(5, finger);
    reading.palm.setNormalForce(65535);
    threeD->updateFingerData(reading);

    // The palm's online state was never set, so its card stays offline, yet it still shows its
    // force further down.
    QTRY_COMPARE(textsNamed(forces, "onlineText"), (QStringList{"在线", "在线", "在线", "在线", "在线", "离线"}));
    QQuickItem* thumbCard = itemsNamed(forces, "forceCard").at(0);
    QQuickItem* palmCard = itemsNamed(forces, "forceCard").at(5);
    QCOMPARE(textsNamed(itemNamed(thumbCard, "normalRow"), "value"), QStringList{"12.3 N"});
    QCOMPARE(textsNamed(itemNamed(thumbCard, "tangentRow"), "value"), QStringList{"0.0 N"});
    QCOMPARE(textsNamed(itemNamed(thumbCard, "angleRow"), "value"), QStringList{"270°"});
    // One row of ten cells holds both kinds of value: channel 0 comes first, and the approach
    // value with index 3 comes last.
    QCOMPARE(textsNamed(thumbCard, "cellText"),
             (QStringList{"4294967295", "0", "0", "0", "0", "0", "0", "0", "0", "200"}));
    QCOMPARE(textsNamed(itemNamed(palmCard, "normalRow"), "value"), QStringList{"6553.5 N"});
    QQuickItem* palmTitle = itemNamed(palmCard, "cardTitle");
    QCOMPARE(palmTitle->property("text").toString(), QStringLiteral("手心"));
    QCOMPARE(palmTitle->property("color").value<QColor>(), QColor("#1abc9c"));
    QCOMPARE(itemNamed(thumbCard, "onlineLamp")->property("color").value<QColor>(), QColor("#28a745"));
    QCOMPARE(itemNamed(palmCard, "onlineLamp")->property("color").value<QColor>(), QColor("#dc3545"));
    // Gives the tabs back to the shared page; left active, the force page would still cover them
    // in the next case.
    threeD->setActive(false);
}

// The main page's preview panel: where a user of the tool sees the tactile
// data. Force cards sum the regions; the tabs switch the picture and what
// the poll reads.
void tst_TactilePage::previewPanelShowsTheTactileTabs()
{
    main_->setCurrentPageIndex(0);
    main_->setPreviewPressureTabIndex(0);
    window_->resize(1920, 1080); // the preview column of a maximized window on a full-HD screen
    QQuickItem* panel = itemNamed(root(), "tactilePreviewPanel");
    // The resize reaches the layout later, so the new width is waited for before anything is
    // looked up or clicked by position.
    QTRY_VERIFY(panel->width() > 300);
    QTRY_VERIFY(shown(panel));
    PressureDisplayBackend* raw = main_->pressureRawBackend();
    QTRY_VERIFY_WITH_TIMEOUT(anyPositive(raw->palmData()), 10000);
    QQuickItem* canvas = itemNamed(panel, "previewRawCanvas");
    QVERIFY(shown(canvas));

    // Card sums follow the model on every update.
    const QList<QQuickItem*> cards = itemsNamed(itemNamed(panel, "forceListCol"), "forceCard");
    QCOMPARE(cards.size(), 7);
    // The poll keeps feeding this model, so both sides are read again at each try until they
    // agree. The text is then compared directly, as no event is handled in between that could
    // change the sum.
    QTRY_COMPARE(cards.at(5)->property("forceValue").toInt(), sumOf(raw->palmData()));
    QCOMPARE(textsNamed(cards.at(5), "forceValueText"), QStringList{QString::number(sumOf(raw->palmData())) + "g"});
    const auto bar = [](QQuickItem* card) { return itemNamed(card, "forceBar")->property("color").value<QColor>(); };
    // The live sum differs from run to run, so the colour is checked only when the sum has reached
    // the top of the scale. The scale itself is checked with fixed sums in
    // gripperAndFourJointHandPictures.
    if (sumOf(raw->palmData()) >= 2000)
        QCOMPARE(bar(cards.at(5)), QColor("#D32F2F"));

    QQuickItem* dsTab = itemNamed(panel, "previewTab1");
    QVERIFY(shown(dsTab));
    QTest::mouseClick(window_, Qt::LeftButton, {}, dsTab->mapToScene(QPointF(10, 5)).toPoint());
    QCOMPARE(main_->previewPressureTabIndex(), 1);
    QTRY_VERIFY(shown(itemNamed(panel, "previewDownsampledCanvas")));
    QVERIFY(!canvas->isVisible());
    // The window's tab changes at once, while the mode the poll worker reads is given time to
    // follow. Only in that mode does the downsampled model receive the values awaited next.
    QTRY_COMPARE_WITH_TIMEOUT(main_->pollWorker()->tactileMode.load(), int(TactilePollMode::Downsampled), 3000);
    PressureDisplayBackend* down = main_->pressureDownsampledBackend();
    QTRY_VERIFY_WITH_TIMEOUT(anyPositive(down->thumbData()), 10000);
    const QList<QQuickItem*> dsCards = itemsNamed(itemNamed(panel, "downsampledForceListCol"), "dsForceCard");
    QCOMPARE(dsCards.size(), 7);
    QTRY_COMPARE(dsCards.at(0)->property("forceValue").toInt(), sumOf(down->thumbData()));
    QTest::qWait(300); // let the strips paint
    const QRectF r = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
    const QImage shot = window_->grabWindow();
    const QString dir = QDir::currentPath() + "/screenshots";
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(shot.copy(QRectF(r.topLeft() * shot.devicePixelRatio(), r.size() * shot.devicePixelRatio()).toRect())
                .save(dir + "/tactile_preview_panel.png"));
    main_->setPreviewPressureTabIndex(0);
    // Later cases click and grab at the design size. The navigation bar's return to 80 shows that
    // the scale has followed, not just the window.
    window_->resize(1200, 800);
    QTRY_COMPARE(itemNamed(root(), "navBar")->width(), 80.0); // back at the design scale
}

// The three views with the simulated hands' data, side by side.
void tst_TactilePage::liveViewsScreenshot()
{
    // Each call feeds only the model of its own preview tab, so two are needed. The first model
    // keeps its last values while the second is fed, and both pictures can then be taken from page
    // 1.
    feedFromPageZero(1, main_->pressureDownsampledBackend());
    feedFromPageZero(0, main_->pressureRawBackend());
    main_->setCurrentPageIndex(1);
    QTRY_VERIFY(shown(page()));
    QMetaObject::invokeMethod(itemNamed(page(), "pressureTabBar"), "setCurrentIndex", Q_ARG(int, 0));
    QTRY_VERIFY(shown(itemNamed(page(), "handCanvas")));
    QTest::qWait(300); // let the canvases paint their frame
    const QImage hand = grabPage();
    QMetaObject::invokeMethod(itemNamed(page(), "pressureTabBar"), "setCurrentIndex", Q_ARG(int, 1));
    QTRY_VERIFY(shown(itemNamed(page(), "rawCanvas")));
    QTest::qWait(300);
    const QImage raw = grabPage();

    // A KaldorM2 on the same window: its 3D sensors follow the grasp.
    main_->setCurrentPageIndex(0);
    // The old hand must be gone before the next product is opened; otherwise the wait for a
    // connection could be met by the hand that is still there.
    emit harness_->connection()->sliderConnectionChangedByUser(false);
    QTRY_VERIFY(!harness_->hand());
    QVERIFY(harness_->openAndWait(usertest::kIndexKaldorM2));
    main_->setCurrentPageIndex(0);
    Pressure3DBackend* threeD = main_->pressure3DBackend();
    QTRY_VERIFY(threeD->active());
    // The palm sensor is online only in the hand's own readings, and a held grasp presses every fingertip.
    const auto live = [threeD] {
        // Read anew at each try. Index 5 is the palm and 0 to 4 are the fingers, as on the cards;
        // one finger below 2.0 is enough to keep waiting.
        const QVariantList data = threeD->fingerData();
        if (!data.at(5).toMap().value("onlineState").toBool())
            return false;
        for (int i = 0; i < 5; ++i)
            if (data.at(i).toMap().value("normalForce").toDouble() < 2.0)
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(live(), 10000);
    // On the main page the preview panel shows the same cards.
    QTRY_VERIFY(shown(itemNamed(root(), "tactile3DArea")));
    QVERIFY(!itemNamed(root(), "tactilePreviewPanel")->isVisible());
    QCOMPARE(itemsNamed(itemNamed(root(), "previewPressure3DPage"), "forceCard").size(), 6);
    main_->setCurrentPageIndex(1);
    QTRY_VERIFY(shown(itemNamed(page(), "pressure3DPage")));
    QTest::qWait(200);
    const QImage forces = grabPage();

    // The force cards sit at the top of their page: show that band twice as large.
    const int band = std::min(forces.height(), 190);
    // Two page pictures side by side give the width, and the force band at double size fills the
    // same width below them. With a band of 190 pixels the sheet is 380 pixels taller than one
    // page.
    QImage sheet(hand.width() * 2, hand.height() + 2 * band, QImage::Format_RGB32);
    sheet.fill(QColor("#0B0E14"));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(0, 0, hand);
    p.drawImage(hand.width(), 0, raw);
    p.drawImage(QRect(0, hand.height(), 2 * forces.width(), 2 * band), forces, QRect(0, 0, forces.width(), band));
    // The painter has to be finished before the image it draws on is saved.
    p.end();
    const QString dir = QDir::currentPath() + "/screenshots";
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(sheet.save(dir + "/tactile_page.png"));
}

// The two products with pictures of their own, through the window's feed.
void tst_TactilePage::gripperAndFourJointHandPictures()
{
    main_->setCurrentPageIndex(0);
    main_->setPreviewPressureTabIndex(0);
    // Closes the link, waits up to five seconds for the hand to disappear and only then opens the
    // product at the index. If the old hand stays, the second half is skipped and the result is
    // false.
    const auto reconnect = [this](int index) {
        emit harness_->connection()->sliderConnectionChangedByUser(false);
        return QTest::qWaitFor([this] { return !harness_->hand(); }, 5000) && harness_->openAndWait(index);
    };
    PressureDisplayBackend* raw = main_->pressureRawBackend();
    QQuickItem* panel = itemNamed(root(), "tactilePreviewPanel");

    QVERIFY(reconnect(usertest::kIndexGrapnelG3));
    QTRY_VERIFY(shown(panel));
    QQuickItem* canvas = itemNamed(panel, "previewRawCanvas");
    QTRY_COMPARE(canvas->property("productKind").toString(), QStringLiteral("gr3"));
    // The total covers both gripper faces, 2 x 92 = 184. The faces arrive in the thumb and index
    // finger lists, and the other fingers stay empty, which leaves two cards.
    QTRY_COMPARE_WITH_TIMEOUT(canvas->property("gr3TotalPoints").toInt(), 184, 5000);
    QCOMPARE(raw->thumbData().size(), 92);
    QVERIFY(raw->middleFingerData().isEmpty());
    QVERIFY(!shown(itemNamed(panel, "previewTab1"))); // no downsampled data on the gripper
    QList<QQuickItem*> cards = itemsNamed(itemNamed(panel, "forceListCol"), "forceCard");
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards.at(0)->property("modelData").toMap().value("name").toString(), QStringLiteral("夹爪面 A"));
    QTRY_VERIFY_WITH_TIMEOUT(anyPositive(raw->indexFingerData()), 10000);
    QTRY_COMPARE(cards.at(1)->property("forceValue").toInt(), sumOf(raw->indexFingerData()));

    QVERIFY(reconnect(usertest::kIndexKaldorM3));
    QTRY_COMPARE(canvas->property("productKind").toString(), QStringLiteral("km3"));
    // Thumb 16, four fingers of 18 and a palm of 78 make 166; the back adds no points.
    QTRY_COMPARE_WITH_TIMEOUT(canvas->property("km3TotalPoints").toInt(), 16 + 4 * 18 + 78, 5000);
    QCOMPARE(canvas->property("gr3TotalPoints").toInt(), 184); // kept from the gripper
    // Looked up again because the cards fetched before were the gripper's two, and this hand has
    // seven.
    cards = itemsNamed(itemNamed(panel, "forceListCol"), "forceCard");
    QCOMPARE(cards.size(), 7);
    // The back's card exists but has no reading: its text is one empty string rather than "0g",
    // and its bar takes a neutral colour instead of the scale's colour for 0.
    QCOMPARE(textsNamed(cards.at(6), "forceValueText"), QStringList{QString()});
    QCOMPARE(itemNamed(cards.at(6), "forceBar")->property("color").value<QColor>(), QColor("#31333A"));

    // The bar scale of the cards runs over 0..2000.
    QQuickItem* preview = itemNamed(root(), "handPreviewPanel");
    const auto colourOf = [preview](int sum) {
        QVariant c;
        // A QML function without declared types takes and returns QVariant, so both the argument
        // and the result have to be passed as that type for the call to match.
        QMetaObject::invokeMethod(preview, "forceColor", Q_RETURN_ARG(QVariant, c), Q_ARG(QVariant, sum));
        return c.value<QColor>();
    };
    QCOMPARE(colourOf(2000), QColor("#D32F2F"));
    QCOMPARE(colourOf(5000), QColor("#D32F2F"));
    QCOMPARE(colourOf(0), QColor("#0D47A1"));
    // Between its fixed colours the scale blends: red climbs from 13 at a sum of 0 to 39.5 at 250.
    // Half steps do not fit an 8-bit colour name, so the channels are compared as fractions times
    // 255, within 0.05.
    QVERIFY(qAbs(colourOf(250).redF() * 255 - 39.5) < 0.05 && qAbs(colourOf(250).greenF() * 255 - 118) < 0.05);
    QVERIFY(qAbs(colourOf(1750).greenF() * 255 - 124.5) < 0.05 && qAbs(colourOf(1750).blueF() * 255 - 43.5) < 0.05);
}

void tst_TactilePage::englishTexts()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/app_en_US.qm")));
    QCoreApplication::installTranslator(&english);
    auto* engine = main_->findChild<QQmlApplicationEngine*>();
    // Installing the translator does not by itself renew texts already on the page; retranslate
    // makes the engine evaluate the translated bindings again, so existing items change language
    // in place.
    engine->retranslate();

    main_->setCurrentPageIndex(1);
    QTRY_VERIFY(shown(page()));
    QCOMPARE(itemNamed(page(), "pressureTab0")->property("text").toString(), QStringLiteral("Downsampled Tactile"));
    // The label also carries a live sum, so only the part before the colon is compared.
    QCOMPARE(textsNamed(page(), "labelText").first().section(':', 0, 0), QStringLiteral("Thumb"));
    main_->pressure3DBackend()->setActive(true);
    QQuickItem* forces = itemNamed(page(), "pressure3DPage");
    QTRY_VERIFY(shown(forces));
    QCOMPARE(itemNamed(itemsNamed(forces, "forceCard").at(5), "cardTitle")->property("text").toString(),
             QStringLiteral("Palm"));
    // Whether the first finger is online depends on what the 3D model received last, so either
    // English word will do.
    QVERIFY(QStringList({"On", "Off"}).contains(textsNamed(forces, "onlineText").first()));
    main_->pressure3DBackend()->setActive(false);

    QCoreApplication::removeTranslator(&english);
    // The last check needs this second pass: it shows that the same items return to Chinese once
    // the translator is removed.
    engine->retranslate();
    QCOMPARE(itemNamed(page(), "pressureTab0")->property("text").toString(), QStringLiteral("降采样压力数据"));
}

QTEST_MAIN(tst_TactilePage)
#include "tst_tactilepage.moc"
