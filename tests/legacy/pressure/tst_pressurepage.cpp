// The pressure page: the hand outline view (picture placement, spot sizes and
// alphas, region values, hand switching, a picture that does not load) and
// the page around it (totals in Chinese and English, hand type changes).
#include "legacy/pressure/PressureNewWidget.h"
#include "legacy/pressure/PressureVessel.h"

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

namespace {
using Regions = QList<QList<PressureNewWidget::PressurePoint>>;

// Holds the arguments of one drawPressurePoint() call. The members are filled by position, so
// their order must stay that of the arguments.
struct DrawnSpot {
    QPointF centre;
    int radius;
    double value;
};

// Records every spot the view draws; can be told that its pictures are missing.
class RecordingHand : public PressureNewWidget {
public:
    using PressureNewWidget::PressureNewWidget;
    QList<DrawnSpot> spots;
    // Read in picturePath(), so a change takes effect only when the view next asks for a path, as
    // it does on a hand switch.
    bool missingPictures = false;

protected:
    // While the base constructor runs, a virtual call does not reach this override. A test must
    // therefore set the flag and then switch hands to get the missing picture.
    QString picturePath(int handType) const override
    {
        return missingPictures ? QStringLiteral(":/image/no-such-hand.png")
                               : PressureNewWidget::picturePath(handType);
    }
    void drawPressurePoint(QPainter* painter, QPointF centre, int radius, double value) override
    {
        // The call is recorded and then passed on, so the view still paints as it would without
        // the recorder.
        spots.append({centre, radius, value});
        PressureNewWidget::drawPressurePoint(painter, centre, radius, value);
    }
};

// Here the region is an index from 0, while the keys of setRegionValues() start at 1: key 6, the
// palm, is region 5.
QList<double> valuesOf(const Regions& regions, int region)
{
    QList<double> v;
    for (const auto& p : regions[region])
        v.append(p.value);
    return v;
}

QStringList labelTexts(const PressureVessel& page)
{
    QStringList texts;
    for (QLabel* l : page.totalLabels())
        texts << l->text();
    return texts;
}

// Shared by the tests for a new page and for totals set back to 0, so both must give the same
// texts.
const QStringList kStartTexts{"拇指: 0 g", "食指: 0 g", "中指: 0 g", "无名指: 0 g",
                              "小指: 0 g", "手心: 0 g", "手背: 0 g"};
} // namespace

class TestPressurePage : public QObject {
    Q_OBJECT

private slots:
    void imageRect_data()
    {
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<QRectF>("expected");
        // The height limits here: 4646 * 400 / 2461 = 755.1, cut to 755, and the left edge is
        // (1000 - 755) / 2 = 122.5, cut to 122.
        QTest::newRow("wide 1000x400") << QSize(1000, 400) << QRectF(122, 0, 755, 400);
        // The width limits here: 2461 * 1000 / 4646 = 529.7, cut to 529 and not rounded up, and
        // the top is (700 - 529) / 2 = 85.5, cut to 85.
        QTest::newRow("tall 1000x700") << QSize(1000, 700) << QRectF(0, 85, 1000, 529);
        QTest::newRow("odd 801x301") << QSize(801, 301) << QRectF(116, 0, 568, 301);
        QTest::newRow("narrow 300x900") << QSize(300, 900) << QRectF(0, 371, 300, 158);
    }
    void imageRect()
    {
        QFETCH(QSize, widget);
        QFETCH(QRectF, expected);
        // The sum is checked on its own first; the shown widget must then arrive at the same
        // rectangle from its real picture.
        QCOMPARE(PressureNewWidget::imageRectFor(widget, QSize(4646, 2461)), expected);

        PressureNewWidget view;
        view.resize(widget);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Retries for a while, because the window system may deliver the final size after the
        // window is exposed.
        QTRY_COMPARE(view.imageRect(), expected);
    }

    void imageRectWithoutPicture()
    {
        // A default QSize is invalid (-1 x -1), as for a picture that did not load. The result is
        // a null rectangle, not one worked out from a negative size.
        QCOMPARE(PressureNewWidget::imageRectFor(QSize(1000, 400), QSize()), QRectF());
    }

    void spotStyle_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("glowAlpha");
        QTest::addColumn<double>("glowRadius");
        QTest::addColumn<int>("coreAlpha");
        QTest::addColumn<double>("coreRadius");
        QTest::newRow("faint 1") << 1.0 << 10 << 10 << 10.026 << 100 << 5.0;
        // At half of 500 the figures fit 10 + 255 / 2 = 137 for the glow's alpha, 100 + 155 / 2 =
        // 177 for the core's, and 10 * (1 + 1.3 / 2) = 16.5 for the glow's radius. Fractions of an
        // alpha are cut off.
        QTest::newRow("half 250") << 250.0 << 10 << 137 << 16.5 << 177 << 5.0;
        QTest::newRow("full 500") << 500.0 << 6 << 255 << 13.8 << 255 << 3.0;
        // Above 500 both alphas stay at 255, but the glow goes on growing: 6 * (1 + 1.3 * 2) =
        // 21.6. The core stays at half the given radius.
        QTest::newRow("over 1000") << 1000.0 << 6 << 255 << 21.6 << 255 << 3.0;
    }
    void spotStyle()
    {
        QFETCH(double, value);
        QFETCH(int, radius);
        QFETCH(int, glowAlpha);
        QFETCH(double, glowRadius);
        QFETCH(int, coreAlpha);
        QFETCH(double, coreRadius);
        const auto s = PressureNewWidget::spotStyle(value, radius);
        QCOMPARE(s.glowAlpha, glowAlpha);
        // The glow's radius comes from floating point sums, so a tiny difference is allowed.
        QVERIFY(qAbs(s.glowRadius - glowRadius) < 1e-9);
        QCOMPARE(s.coreAlpha, coreAlpha);
        QCOMPARE(s.coreRadius, coreRadius);
    }

    void pointTables()
    {
        PressureNewWidget view;
        const Regions& right = view.regions();
        QCOMPARE(right.size(), 7);
        // Five fingers with three points each, nine on the palm and five on the back make 29
        // points.
        const QList<int> counts{3, 3, 3, 3, 3, 9, 5};
        for (int r = 0; r < 7; ++r) {
            QCOMPARE(right[r].size(), counts[r]);
            for (const auto& p : right[r])
                QCOMPARE(p.value, 0.0);
        }
        QCOMPARE(right[0][0].name, QString("Thumb Tip"));
        QCOMPARE(right[0][0].position, QPointF(0.97, 0.41));
        // The space at the end belongs to the name, and more than one palm point bears it, so a
        // name does not identify a point.
        QCOMPARE(right[5][2].name, QString("Palm "));
        QCOMPARE(right[5][5].name, QString("Palm "));
        QCOMPARE(right[5][8].name, QString("Palm LEF"));
        QCOMPARE(right[5][8].radius, 50);
        QCOMPARE(right[5][0].radius, 40);
        QCOMPARE(right[1][0].radius, 30);
        QCOMPARE(right[6][2].name, QString("Back Cen"));
        QCOMPARE(right[6][4].position, QPointF(0.42, 0.70));

        view.switchHandType();
        const Regions& left = view.regions();
        // The left hand has a table of its own, not a mirror image: 1 - 0.97 would give 0.03, not
        // 0.025.
        QCOMPARE(left[0][0].position, QPointF(0.025, 0.42));
        QCOMPARE(left[0][1].position, QPointF(0.05, 0.41));
        QCOMPARE(left[5][0].position, QPointF(0.27, 0.50));
        QCOMPARE(left[6][0].position, QPointF(0.58, 0.62));
        QCOMPARE(left[6][0].name, QString("Back Center"));
    }

    void regionValuesByKey()
    {
        PressureNewWidget view;
        // Fills three regions first, so the next call can show both what is overwritten and what
        // is kept.
        view.setRegionValues({{1, {5, 6, 7}}, {7, {1, 2, 3, 4, 5}}, {6, QList<int>(9, 8)}});
        // Key 6 with three values: three palm points lit, the other six 0.
        view.setRegionValues({{6, {100, 200, 300}}});
        // The eights from the first call are gone: a present key rewrites its whole region, and
        // points without a value get 0. Regions whose key is absent keep theirs.
        QCOMPARE(valuesOf(view.regions(), 5), (QList<double>{100, 200, 300, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(valuesOf(view.regions(), 0), (QList<double>{5, 6, 7}));
        QCOMPARE(valuesOf(view.regions(), 6), (QList<double>{1, 2, 3, 4, 5}));

        // A longer list is cut; unknown keys are ignored; an empty map changes nothing.
        view.setRegionValues({{2, {9, 9, 9, 9, 9}}, {0, {1, 1, 1}}, {8, {1, 1, 1}}});
        QCOMPARE(valuesOf(view.regions(), 1), (QList<double>{9, 9, 9}));
        // Keys run from 1 to 7, so 0 and 8 fall outside. Key 0 in particular must not reach region
        // 0, the thumb.
        QCOMPARE(valuesOf(view.regions(), 0), (QList<double>{5, 6, 7}));
        view.setRegionValues({});
        QCOMPARE(valuesOf(view.regions(), 1), (QList<double>{9, 9, 9}));
        // An empty list for a present key clears that region.
        view.setRegionValues({{1, {}}});
        QCOMPARE(valuesOf(view.regions(), 0), (QList<double>{0, 0, 0}));
    }

    void spotsDrawnWhereAndHowLarge()
    {
        RecordingHand view;
        view.resize(1000, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The expected centres are worked out from this rectangle, so it has to be settled before
        // anything is drawn for the check.
        QTRY_COMPARE(view.imageRect(), QRectF(122, 0, 755, 400));
        view.setRegionValues({{6, {100, 0, -5, 0, 0, 0, 0, 0, 500}}, {2, {1}}});
        // Drops the spots of earlier paints. grab() paints at once, without returning to the event
        // loop, so the list then holds that single paint.
        view.spots.clear();
        view.grab();
        // Points with values 0 or below are skipped; region order, then table order.
        QCOMPARE(view.spots.size(), 3);
        // The radii in the table are in pixels of the full picture and shrink with it. At 755 /
        // 4646 = 0.1625, a radius of 30 becomes 4, 40 becomes 6 and 50 becomes 8, each cut to a
        // whole number.
        const double scale = 755.0 / 4646.0;
        // The index finger comes first although its key stands second in the map, as drawing
        // follows the regions. Its x is 122 + 543.6 = 665.6 and its y is 64.
        QCOMPARE(view.spots[0].centre, QPointF(122 + 755 * 0.72, 400 * 0.16));
        QCOMPARE(view.spots[0].radius, int(30 * scale));
        QCOMPARE(view.spots[0].value, 1.0);
        QCOMPARE(view.spots[1].centre, QPointF(122 + 755 * 0.72, 400 * 0.50));
        QCOMPARE(view.spots[1].radius, int(40 * scale));
        QCOMPARE(view.spots[2].centre, QPointF(122 + 755 * 0.62, 400 * 0.77));
        QCOMPARE(view.spots[2].radius, int(50 * scale));
        QCOMPARE(view.spots[2].radius, 8);
    }

    void spotIsGreenOnThePicture()
    {
        PressureNewWidget view;
        // At this size the picture is 1000 x 529 and fills nearly the whole widget.
        view.resize(1000, 530);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Positions are fractions of the picture, not of the widget, so the rectangle's corner has
        // to be added.
        const QPoint palm = QPointF(view.imageRect().left() + view.imageRect().width() * 0.66,
                                    view.imageRect().top() + view.imageRect().height() * 0.55)
                                .toPoint();
        const QColor before = view.grab().toImage().pixelColor(palm);
        // Only the fifth palm value is set, the point under the sampled pixel. At 500 the core's
        // alpha is 255, so the picture beneath should not tint the green.
        view.setRegionValues({{6, {0, 0, 0, 0, 500}}});
        const QColor after = view.grab().toImage().pixelColor(palm);
        QVERIFY2(after != before && after.green() > 200 && after.red() < 80 && after.blue() < 80,
                 qPrintable(before.name() + " -> " + after.name()));
    }

    void handSwitchResetsValues()
    {
        PressureNewWidget view;
        QCOMPARE(view.handType(), 0);
        QCOMPARE(view.picture().size(), QSize(4646, 2461));
        // Kept as an image so that the pixels can be compared; both hands' pictures have the same
        // size, which alone would not tell them apart.
        const QImage rightPicture = view.picture().toImage();
        view.setRegionValues({{1, {10, 20, 30}}, {6, QList<int>(9, 40)}});

        // This slot switches the hand: type, picture and point table change together, and the
        // values go back to 0.
        view.onUpdateImageClicket();
        QCOMPARE(view.handType(), 1);
        QCOMPARE(view.picture().size(), QSize(4646, 2461));
        QVERIFY(view.picture().toImage() != rightPicture);
        QCOMPARE(view.regions()[0][0].position, QPointF(0.025, 0.42));
        for (int r = 0; r < 7; ++r)
            for (double v : valuesOf(view.regions(), r))
                QCOMPARE(v, 0.0);

        // Sets values again before switching back; otherwise the zeros checked below could be left
        // over from the first switch.
        view.setRegionValues({{1, {10, 20, 30}}});
        view.onUpdateImageClicket();
        QCOMPARE(view.handType(), 0);
        QCOMPARE(view.picture().toImage(), rightPicture);
        QCOMPARE(view.regions()[0][0].position, QPointF(0.97, 0.41));
        QCOMPARE(valuesOf(view.regions(), 0), (QList<double>{0, 0, 0}));
    }

    void pointsFallOnTheHand()
    {
        // Every tactile point of both tables lies on the drawn hand (an opaque
        // pixel of the picture), not on the transparent background.
        PressureNewWidget view;
        // The view starts with hand 0 and is switched at the end of each pass, so pass 0 checks
        // the right hand and pass 1 the left.
        for (int hand = 0; hand < 2; ++hand) {
            const QImage picture = view.picture().toImage();
            QCOMPARE(picture.size(), QSize(4646, 2461));
            for (const auto& points : view.regions())
                for (const auto& p : points) {
                    // Turns fractions into picture pixels: the right thumb tip at (0.97, 0.41)
                    // falls on pixel (4506, 1009).
                    const QPoint at(int(p.position.x() * picture.width()), int(p.position.y() * picture.height()));
                    QVERIFY2(picture.pixelColor(at).alpha() == 255,
                             qPrintable(QString("hand %1 point %2").arg(hand).arg(p.name)));
                }
            view.switchHandType();
        }
    }

    void missingPictureDrawsNoSpots()
    {
        RecordingHand view;
        view.resize(1000, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The view has already loaded its picture by now, so the flag matters only for the
        // switches that follow.
        view.missingPictures = true;
        view.switchHandType();
        // The second switch returns to hand 0, which must not bring the earlier picture back.
        view.switchHandType();
        QVERIFY(view.picture().isNull());
        // These values would all be drawn if there were a picture, so an empty record can only
        // come from its absence.
        view.setRegionValues({{1, {500, 500, 500}}, {6, QList<int>(9, 500)}});
        view.spots.clear();
        const QImage shot = view.grab().toImage();
        QVERIFY(view.spots.isEmpty());
        // Painting without a picture must still finish and give an image of the widget.
        QVERIFY(!shot.isNull());
    }

    void demonstrationValues()
    {
        PressureNewWidget view;
        view.updateData();
        int lit = 0;
        for (const auto& points : view.regions())
            for (const auto& p : points) {
                // Only the range and at least one lit point are required, so the test does not
                // depend on particular values.
                QVERIFY(p.value >= 0.0 && p.value <= 500.0);
                lit += p.value > 0 ? 1 : 0;
            }
        QVERIFY(lit > 0);
    }

    // ---- the page ----

    void newPage()
    {
        PressureVessel page;
        QCOMPARE(labelTexts(page), kStartTexts);
        QCOMPARE(page.handView()->handType(), 0);
        // The page is the view's parent, so the view is deleted along with it.
        QCOMPARE(page.handView()->parentWidget(), &page);
        QLabel* thumb = page.totalLabels().first();
        QCOMPARE(thumb->alignment(), Qt::AlignCenter);
        QVERIFY(thumb->styleSheet().contains("min-width: 80px;"));
        const auto captions = page.findChildren<QLabel*>();
        // The caption is searched for by its text among all the labels of the page.
        bool found = false;
        for (QLabel* l : captions)
            found |= l->text() == QString("实时压力监控 - 所有压力值实时更新");
        QVERIFY(found);
    }

    void totals()
    {
        PressureVessel page;
        page.updateTotals({1275, 1, 2, 3, 4, 5, 6});
        QCOMPARE(labelTexts(page), (QStringList{"拇指: 1275 g", "食指: 1 g", "中指: 2 g", "无名指: 3 g",
                                                "小指: 4 g", "手心: 5 g", "手背: 6 g"}));
        page.updateTotals(QList<int>(7, 0));
        QCOMPARE(labelTexts(page), kStartTexts);
        // Extra entries are ignored.
        page.updateTotals({1, 1, 1, 1, 1, 1, -7, 99});
        // The eighth entry has no label, so the last label shows the seventh value; a negative
        // total is shown with its sign.
        QCOMPARE(page.totalLabels().last()->text(), QString("手背: -7 g"));
    }

    void shortTotalsSetOnlyTheirLabels()
    {
        PressureVessel page;
        page.updateTotals({10, 20, 30, 40, 50, 60, 70});
        page.updateTotals({1, 2, 3});
        // The last four labels keep 40 to 70. This differs from region values, where points
        // without a value are set to 0.
        QCOMPARE(labelTexts(page), (QStringList{"拇指: 1 g", "食指: 2 g", "中指: 3 g", "无名指: 40 g",
                                                "小指: 50 g", "手心: 60 g", "手背: 70 g"}));
        page.updateTotals({});
        QCOMPARE(page.totalLabels().first()->text(), QString("拇指: 1 g"));
    }

    void englishTexts()
    {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/i18n/app_en_US.qm")));
        // Installed before the page is built, because the labels take their texts in the language
        // that is active at that moment.
        QVERIFY(QCoreApplication::installTranslator(&translator));
        {
            // The inner block ends the page's life before the translator is taken away, so the
            // page never sees the language change back.
            PressureVessel page;
            QCOMPARE(labelTexts(page), (QStringList{"Thumb: 0 g", "Index: 0 g", "Middle: 0 g", "Ring: 0 g",
                                                    "Pinky: 0 g", "Palm: 0 g", "Dorsum: 0 g"}));
            // New totals must come out in English too, not only the texts set when the page was
            // built.
            page.updateTotals({1275, 0, 0, 0, 0, 330, 12});
            QCOMPARE(page.totalLabels()[0]->text(), QString("Thumb: 1275 g"));
            QCOMPARE(page.totalLabels()[5]->text(), QString("Palm: 330 g"));
            QCOMPARE(page.totalLabels()[6]->text(), QString("Dorsum: 12 g"));
            bool found = false;
            for (QLabel* l : page.findChildren<QLabel*>())
                found |= l->text()
                         == QString("Real-time Pressure Monitoring - All pressure values update in real time");
            QVERIFY(found);
        }
        // Later tests expect the Chinese texts. If a check above fails and returns early, the
        // translator's destructor removes it as well.
        QCoreApplication::removeTranslator(&translator);
    }

    void handTypeChanges()
    {
        PressureVessel page;
        QSignalSpy spy(&page, &PressureVessel::sendUpdateImageSingnal);
        page.setRegionData({{1, {10, 10, 10}}});
        // The type is already 0, so nothing happens: no signal, and the values set just before
        // survive.
        page.setHandType(0);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(valuesOf(page.handView()->regions(), 0), (QList<double>{10, 10, 10}));

        page.setHandType(1);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(page.handView()->handType(), 1);
        // A real change passes through the view's hand switch, which clears the values.
        QCOMPARE(valuesOf(page.handView()->regions(), 0), (QList<double>{0, 0, 0}));
        page.setHandType(1);
        // Asking for the same hand a second time does not count as a change, so there is still one
        // signal.
        QCOMPARE(spy.count(), 1);
        page.setHandType(0);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(page.handView()->handType(), 0);
    }

    void regionDataReachesTheView()
    {
        PressureVessel page;
        page.setRegionData({{7, {1, 2, 3, 4, 5}}, {3, {7}}});
        QCOMPARE(valuesOf(page.handView()->regions(), 6), (QList<double>{1, 2, 3, 4, 5}));
        // The page hands the map on unchanged, so the view's own rule holds: one value for three
        // points leaves the other two at 0.
        QCOMPARE(valuesOf(page.handView()->regions(), 2), (QList<double>{7, 0, 0}));
        page.setRegionData({});
        // An empty map has no keys, so no region is rewritten.
        QCOMPARE(valuesOf(page.handView()->regions(), 6), (QList<double>{1, 2, 3, 4, 5}));
    }
};

QTEST_MAIN(TestPressurePage)
#include "tst_pressurepage.moc"
