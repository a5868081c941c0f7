// Hand press-effect view: colour and diameter rules, easing driven by ticks
// the test makes itself (the item's own timer is stopped), spot items and
// the widget's labels, hand switch and zoom.
#include "legacy/pressure/HandWithPressEffect.h"
#include "legacy/pressure/WithPresseffect.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QRadialGradient>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {
// Points are fractions of the picture size, thumb first: on a 1000 x 500 picture the first one
// lies at (958, 215). The left hand mirrors x as 1 - x, so 0.958 becomes 0.042, and keeps y.
const QList<QPointF> kRightFingers{{0.958, 0.43}, {0.725, 0.11}, {0.665, 0.09}, {0.61, 0.09}, {0.55, 0.10}};
const QList<QPointF> kLeftFingers{{0.042, 0.43}, {0.275, 0.11}, {0.335, 0.09}, {0.39, 0.09}, {0.45, 0.10}};

// Calls the slot by name; a missing or renamed slot makes invokeMethod() return false. A failing
// QVERIFY here leaves only this helper, so the calling test is marked failed but runs on.
void tick(HandWithPressEffect* item, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QVERIFY(QMetaObject::invokeMethod(item, "updatePressureAnimation", Qt::DirectConnection));
}

QPixmap plainPicture()
{
    QPixmap p(1000, 500);
    p.fill(Qt::white);
    return p;
}

// A hand item whose animation advances only when the test ticks it.
HandWithPressEffect* makeItem(QGraphicsScene& scene)
{
    auto* item = new HandWithPressEffect(plainPicture(), kRightFingers);
    // With the timer running, any event processing in a test could add ticks and upset the exact
    // values expected after a given number of them.
    item->animationTimer()->stop();
    // The scene takes ownership, so tests do not delete the item and it lives as long as their
    // scene.
    scene.addItem(item);
    return item;
}

// The order is that of pressureLabels(): five fingers at 0 to 4, the palm at 5 and the back at 6.
const QStringList kStartLabels{"拇指: 0 g", "食指: 0 g", "中指: 0 g", "无名指: 0 g",
                               "小指: 0 g", "手心: 0 g", "手背: 0 g"};

QStringList texts(const QList<QLabel*>& labels)
{
    QStringList t;
    for (QLabel* l : labels)
        t << l->text();
    return t;
}

// A brush without a gradient gives an invalid QColor, so a comparison fails instead of
// dereferencing null. The caller must pass an existing stop index.
QColor stopColour(const QGraphicsEllipseItem* item, int stop)
{
    const QGradient* g = item->brush().gradient();
    return g ? g->stops().at(stop).second : QColor();
}
} // namespace

class TestHandPressEffect : public QObject {
    Q_OBJECT

private slots:
    // Diameter is 150 + 450 * p / 2040 up to 2040, then 150 + 450 * p / 3000 up to 6375, and a
    // flat 600 above. Zero and below count as 150 and blue. The rows sit on both sides of each
    // switch.
    void rules_data()
    {
        QTest::addColumn<double>("pressure");
        QTest::addColumn<double>("diameter");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("negative") << -5.0 << 150.0 << QColor(0, 0, 255);
        QTest::newRow("zero") << 0.0 << 150.0 << QColor(0, 0, 255);
        QTest::newRow("1020") << 1020.0 << 375.0 << QColor(34, 177, 76);
        QTest::newRow("2040") << 2040.0 << 600.0 << QColor(34, 177, 76);
        // The divisor changes from 2040 to 3000 here, so the diameter drops from 600 to 456.15.
        // The growth is not monotonic.
        QTest::newRow("2041 jumps back") << 2041.0 << 150 + 450 * 2041.0 / 3000 << QColor(34, 177, 76);
        QTest::newRow("3000") << 3000.0 << 600.0 << QColor(34, 177, 76);
        // Above 3000 the green part is p / 3000, here 4500 / 3000 = 1.5. It is not clamped to 1,
        // so QColor holds it as extended RGB.
        QTest::newRow("4500 extended green") << 4500.0 << 825.0 << QColor::fromRgbF(0, 1.5, 0, 1);
        QTest::newRow("6375") << 6375.0 << 1106.25 << QColor::fromRgbF(0, 2.125, 0, 1);
        QTest::newRow("6376 jumps to red") << 6376.0 << 600.0 << QColor::fromRgbF(1, 0, 0, 1);
        QTest::newRow("7000 red") << 7000.0 << 600.0 << QColor::fromRgbF(1, 0, 0, 1);
    }
    void rules()
    {
        QFETCH(double, pressure);
        QFETCH(double, diameter);
        QFETCH(QColor, colour);
        QGraphicsScene scene;
        HandWithPressEffect* item = makeItem(scene);
        QVERIFY(std::abs(item->spotDiameter(pressure) - diameter) < 1e-9);
        const QColor c = item->pressureColor(pressure);
        // The floating-point parts are compared because the 8-bit ones could not show a green
        // above 1, and QColor equality would also depend on the colour spec.
        QCOMPARE(c.redF(), colour.redF());
        QCOMPARE(c.greenF(), colour.greenF());
        QCOMPARE(c.blueF(), colour.blueF());
        QCOMPARE(c.alpha(), 255);
    }

    void spotItemsAtStart()
    {
        QGraphicsScene scene;
        HandWithPressEffect* item = makeItem(scene);
        QCOMPARE(item->boundingRect(), QRectF(0, 0, 1000, 500));
        QCOMPARE(item->fingerSpots().size(), 5);
        for (int i = 0; i < 5; ++i) {
            const auto& spot = item->fingerSpots()[i];
            QCOMPARE(spot.index, i);
            QVERIFY(spot.item);
            QCOMPARE(spot.item->parentItem(), item);
            // The rectangle is centred on the item's own origin, so pos() is the centre of the
            // spot and a change of diameter does not shift it.
            QCOMPARE(spot.item->rect(), QRectF(-75, -75, 150, 150));
            QCOMPARE(spot.item->pos(), QPointF(1000 * kRightFingers[i].x(), 500 * kRightFingers[i].y()));
            QCOMPARE(spot.item->zValue(), 1.0);
            QVERIFY(!spot.item->isVisible());
            QCOMPARE(spot.item->brush().color(), QColor(0, 0, 255));
            QCOMPARE(spot.item->pen().color(), QColor(0, 0, 255).darker(200));
            QCOMPARE(spot.item->pen().widthF(), 2.0);
        }
        // Entries 0 to 2 are the palm regions in the argument order of setPalmPressures(), and
        // entry 3 is the back of the hand. Their size starts at 500, not at the 150 of the
        // fingers.
        const auto regions = item->regionSpots();
        const QList<QPointF> places{{0.68, 0.53}, {0.631, 0.611}, {0.62, 0.73}, {0.394, 0.66}};
        for (int r = 0; r < 4; ++r) {
            QCOMPARE(regions[r]->item->rect(), QRectF(-250, -250, 500, 500));
            QCOMPARE(regions[r]->item->pos(), QPointF(1000 * places[r].x(), 500 * places[r].y()));
            QCOMPARE(regions[r]->item->pen().style(), Qt::NoPen);
            QVERIFY(!regions[r]->item->isVisible());
        }
        // A 16 ms interval makes about 60 ticks a second, which sets the real speed of the easing.
        QVERIFY(item->animationTimer()->interval() == 16);
    }

    void fingersEaseTowardsTheirTarget()
    {
        QGraphicsScene scene;
        HandWithPressEffect* item = makeItem(scene);
        QSignalSpy changed(item, &HandWithPressEffect::pressureChanged);
        item->setAllFingerPressures(1020);
        // The signals carry the target and come during the setter, one for each finger in index
        // order. The current value stays at 0 until the first tick.
        QCOMPARE(changed.count(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(changed.at(i), (QVariantList{i, 1020.0}));
        QCOMPARE(item->fingerSpots()[0].current, 0.0);

        tick(item);
        // This reference is read again after later ticks, so it has to refer to the item's own
        // record and not to a copy.
        const auto& spot = item->fingerSpots()[2];
        // Each tick covers a tenth of the remaining gap: 0 + 0.1 * 1020 = 102, and the next would
        // give 102 + 91.8 = 193.8.
        QCOMPARE(spot.current, 102.0);
        QVERIFY(spot.item->isVisible());
        // The size follows the current value, not the target: 150 + 450 * 102 / 2040 = 172.5.
        const double d1 = item->spotDiameter(102.0);
        QCOMPARE(spot.item->rect(), QRectF(-d1 / 2, -d1 / 2, d1, d1));
        QCOMPARE(spot.item->pen().style(), Qt::NoPen);

        // Makes 22 ticks in all. The gap left is 0.9^22, about 9.8 percent, so this is the first
        // tick past 90 percent of the target; after 21 it would still be about 10.9 percent.
        tick(item, 21);
        QVERIFY(std::abs(spot.current - 1020 * (1 - std::pow(0.9, 22))) < 1e-6);
        QVERIFY(spot.current > 0.9 * 1020);

        // Settles within 0.01 of the target, then a tick changes nothing.
        tick(item, 120);
        // The gap 1020 * 0.9^n falls below 0.01 at n = 110, so the 142 ticks made so far are
        // enough. Raising the target would need this count checked again.
        const double settled = spot.current;
        QVERIFY(std::abs(settled - 1020) <= 0.01);
        tick(item, 5);
        QCOMPARE(spot.current, settled);
        QVERIFY(std::abs(spot.item->rect().width() - 375) < 0.01);
        QCOMPARE(stopColour(spot.item, 0), QColor(34, 177, 76, 180));
        QCOMPARE(stopColour(spot.item, 1), QColor(34, 177, 76, 0));
    }

    void repaintOnlyWhileMoving()
    {
        QGraphicsScene scene;
        HandWithPressEffect* item = makeItem(scene);
        item->setBackPressure(100);
        QSignalSpy sceneChanged(&scene, &QGraphicsScene::changed);
        tick(item);
        // QGraphicsScene emits changed() later from the event loop, not inside the tick, so the
        // test has to wait for it.
        QTRY_VERIFY(sceneChanged.count() > 0);
        tick(item, 200);
        // Delivers the changes still pending from the easing. Without this they would arrive after
        // clear() and be counted against the idle ticks.
        QCoreApplication::processEvents();
        sceneChanged.clear();
        tick(item, 3);
        QCoreApplication::processEvents();
        QCOMPARE(sceneChanged.count(), 0);
    }

    void zeroHidesAtOnce()
    {
        QGraphicsScene scene;
        HandWithPressEffect* item = makeItem(scene);
        item->setAllFingerPressures(500);
        tick(item, 10);
        QVERIFY(item->fingerSpots()[0].item->isVisible());
        // Zero is not eased. Ten ticks had brought the value to about 326, and the setter alone
        // must reset it and hide the spot; the tick further down checks that it does not come
        // back.
        item->setAllFingerPressures(0);
        for (const auto& spot : item->fingerSpots()) {
            QCOMPARE(spot.current, 0.0);
            QVERIFY(!spot.item->isVisible());
        }
        tick(item);
        QCOMPARE(item->fingerSpots()[0].current, 0.0);
    }

    void palmAndBack()
    {
        QGraphicsScene scene;
        HandWithPressEffect* item = makeItem(scene);
        QSignalSpy palm(item, &HandWithPressEffect::palmPressureChanged);
        QSignalSpy back(item, &HandWithPressEffect::backPressureChanged);
        item->setPalmPressures(3, 0, 0);
        QCOMPARE(palm.count(), 1);
        // The signal carries the mean of the three palm values, (3 + 0 + 0) / 3 = 1, while each
        // region eases towards its own value.
        QCOMPARE(palm.at(0).at(0).toDouble(), 1.0);
        tick(item);
        const auto regions = item->regionSpots();
        // After one tick the value is 0.3, so the centre alpha is 0.3 * 75 + 180 = 202.5, cut to
        // 202. Near 3 the formula gives about 405, which is capped at 255.
        QCOMPARE(stopColour(regions[0]->item, 0).alpha(), int(0.3 * 75 + 180));
        tick(item, 100);
        QCOMPARE(stopColour(regions[0]->item, 0).alpha(), 255);
        QVERIFY(!regions[1]->item->isVisible());

        // A later zero target for A does not clear it at once when another
        // palm value is set; the next tick does.
        item->setPalmPressures(0, 5, 0);
        QVERIFY(regions[0]->current > 2.9);
        tick(item);
        // A tick with a zero target drops straight to 0. Ordinary easing would have left about
        // 2.7.
        QCOMPARE(regions[0]->current, 0.0);
        QVERIFY(!regions[0]->item->isVisible());
        QVERIFY(regions[1]->item->isVisible());

        // With all three values zero the setter clears the palm regions itself, so no tick is
        // needed here, unlike in the mixed case above.
        item->setPalmPressures(0, 0, 0);
        QCOMPARE(regions[1]->current, 0.0);
        QVERIFY(!regions[1]->item->isVisible());

        item->setBackPressure(2);
        QCOMPARE(back.count(), 1);
        QCOMPARE(back.at(0).at(0).toDouble(), 2.0);
        tick(item, 3);
        QVERIFY(regions[3]->item->isVisible());
        item->setBackPressure(0);
        QVERIFY(!regions[3]->item->isVisible());
    }

    void nullPictureIgnored()
    {
        QGraphicsScene scene;
        HandWithPressEffect* item = makeItem(scene);
        // Kept to compare pointers: a null picture must leave the existing spot items in place,
        // not just build equal ones.
        QGraphicsEllipseItem* before = item->fingerSpots()[0].item;
        item->setHandPixmap(QPixmap());
        QCOMPARE(item->boundingRect(), QRectF(0, 0, 1000, 500));
        QCOMPARE(item->fingerSpots()[0].item, before);
        QPixmap bigger(2000, 1000);
        bigger.fill(Qt::gray);
        item->setHandPixmap(bigger);
        QCOMPARE(item->boundingRect(), QRectF(0, 0, 2000, 1000));
        // The fractions are applied again to the new size, 2000 * 0.725 = 1450 and 1000 * 0.11 =
        // 110. The item is fetched anew instead of reusing the earlier pointer.
        QCOMPARE(item->fingerSpots()[1].item->pos(), QPointF(2000 * 0.725, 1000 * 0.11));
    }

    void pointsFallOnTheHand()
    {
        // The spot places of both hands lie on the drawn hand.
        const QList<QPointF> rightRegions{{0.68, 0.53}, {0.631, 0.611}, {0.62, 0.73}, {0.394, 0.66}};
        // These are the right-hand regions mirrored as 1 - x, for example 0.68 to 0.32 and 0.394
        // to 0.606.
        const QList<QPointF> leftRegions{{0.32, 0.53}, {0.369, 0.611}, {0.38, 0.73}, {0.606, 0.66}};
        const QImage right(":/image/righthand.png");
        const QImage left(":/image/lefthand.png");
        // The pictures come from the Qt resources, so the test program must have them built in. A
        // null image has no pixels to sample.
        QVERIFY(!right.isNull() && !left.isNull());
        // A point counts as on the hand when its pixel is fully opaque. Fractions below 1 keep the
        // truncated pixel position inside the picture, and a failure prints the point concerned.
        for (const auto& [picture, points] : {std::pair{right, kRightFingers + rightRegions},
                                              std::pair{left, kLeftFingers + leftRegions}})
            for (const QPointF& p : points)
                QVERIFY2(picture.pixelColor(int(p.x() * picture.width()), int(p.y() * picture.height())).alpha() == 255,
                         qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
    }

    // ---- the widget ----

    void widgetStart()
    {
        WithPresseffect w;
        QVERIFY(w.isRightHand());
        QCOMPARE(w.view()->transform().m11(), 0.18);
        QCOMPARE(w.view()->dragMode(), QGraphicsView::ScrollHandDrag);
        QCOMPARE(w.handItem()->scene(), w.scene());
        QCOMPARE(w.handItem()->handPixmap().size(), QSize(4646, 2461));
        QCOMPARE(texts(w.pressureLabels()), kStartLabels);
        QCOMPARE(w.switchButton()->text(), QString("切换左/右手"));
        // The widget leaves the item's timer running, which is why the tests that set pressures
        // stop it first.
        QVERIFY(w.handItem()->animationTimer()->isActive());
    }

    void labels()
    {
        WithPresseffect w;
        w.handItem()->animationTimer()->stop();
        w.handItem()->setAllFingerPressures(1020);
        // The labels follow the signals and show the target at once, although the timer is stopped
        // and no spot has moved.
        QCOMPARE(texts(w.pressureLabels()).mid(0, 5),
                 (QStringList{"拇指: 1020 g", "食指: 1020 g", "中指: 1020 g", "无名指: 1020 g", "小指: 1020 g"}));
        w.handItem()->setPalmPressures(3, 0, 0);
        QCOMPARE(w.pressureLabels()[5]->text(), QString("手心: 1 g"));
        w.handItem()->setPalmPressures(1, 1, 0.5);
        // The mean is 2.5 / 3, printed with the six significant digits that QString uses for a
        // double by default.
        QCOMPARE(w.pressureLabels()[5]->text(), QString("手心: 0.833333 g"));
        w.handItem()->setBackPressure(2.5);
        QCOMPARE(w.pressureLabels()[6]->text(), QString("手背: 2.5 g"));

        const QStringList before = texts(w.pressureLabels());
        // Index 5 is a valid position in the label list, the palm, but not a finger, so the slot
        // must ignore it and not overwrite that label. The QVERIFY only shows that the slot was
        // found.
        QVERIFY(QMetaObject::invokeMethod(&w, "onPressureChanged", Q_ARG(int, 5), Q_ARG(double, 10.0)));
        QVERIFY(QMetaObject::invokeMethod(&w, "onPressureChanged", Q_ARG(int, -1), Q_ARG(double, 10.0)));
        QCOMPARE(texts(w.pressureLabels()), before);
    }

    void switchHand()
    {
        WithPresseffect w;
        w.handItem()->animationTimer()->stop();
        w.handItem()->setAllFingerPressures(800);
        w.handItem()->setBackPressure(4);
        const QImage right = w.handItem()->handPixmap().toImage();

        w.switchButton()->click();
        QVERIFY(!w.isRightHand());
        // The same pointer is used after the second switch too, so switching must change the
        // picture and points of the existing item and not replace it.
        HandWithPressEffect* item = w.handItem();
        QVERIFY(item->handPixmap().toImage() != right);
        // QImage equality also depends on the pixel format, so the file is converted to the format
        // the pixmap gives back.
        QCOMPARE(item->handPixmap().toImage(), QImage(":/image/lefthand.png").convertToFormat(
                                                   item->handPixmap().toImage().format()));
        const double W = 4646, H = 2461;
        QCOMPARE(item->fingerSpots()[0].item->pos(), QPointF(W * 0.042, H * 0.43));
        QCOMPARE(item->regionSpots()[0]->item->pos(), QPointF(W * 0.32, H * 0.53));
        QCOMPARE(item->regionSpots()[3]->item->pos(), QPointF(W * 0.606, H * 0.66));
        // A switch clears targets as well as current values. A target left at 800 would let the
        // spots grow back on the other hand.
        for (const auto& spot : item->fingerSpots())
            QCOMPARE(spot.target, 0.0);
        QCOMPARE(item->regionSpots()[3]->current, 0.0);
        QCOMPARE(texts(w.pressureLabels()), kStartLabels);
        QCOMPARE(w.view()->transform().m11(), 0.18);

        w.switchHand();
        QVERIFY(w.isRightHand());
        QCOMPARE(item->fingerSpots()[0].item->pos(), QPointF(W * 0.958, H * 0.43));
        QCOMPARE(item->regionSpots()[3]->item->pos(), QPointF(W * 0.394, H * 0.66));
    }

    void zoomAndResize()
    {
        WithPresseffect w;
        QVERIFY(QMetaObject::invokeMethod(&w, "onZoomIn"));
        // Zoom starts from 1, not from the 0.18 scale in the view. The step sets the transform to
        // 1.2 outright; scaling the old one would have given 0.216.
        QCOMPARE(w.zoom(), 1.2);
        QCOMPARE(w.view()->transform().m11(), 1.2);
        QVERIFY(QMetaObject::invokeMethod(&w, "onZoomIn"));
        QVERIFY(std::abs(w.view()->transform().m22() - 1.44) < 1e-12);
        QVERIFY(QMetaObject::invokeMethod(&w, "onZoomOut"));
        // Compared with a tolerance because going up to 1.44 and back need not return exactly 1.2
        // in floating point.
        QVERIFY(std::abs(w.zoom() - 1.2) < 1e-12);
        w.resize(900, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Resizing and showing put the view's scale back to 0.18 but leave zoom() at 1.2. The two
        // are separate values, so one cannot be read from the other.
        QTRY_COMPARE(w.view()->transform().m11(), 0.18);
        QVERIFY(std::abs(w.zoom() - 1.2) < 1e-12);
    }
};

// Supplies main() with a QApplication, needed for the widgets, pixmaps and timers used here.
QTEST_MAIN(TestHandPressEffect)
#include "tst_handpresseffect.moc"
