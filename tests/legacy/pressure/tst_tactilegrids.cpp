// Tactile grid widgets: the colour scale, the grid geometry and what each
// grid accepts, checked on the values and on the painted pixels.
#include "legacy/pressure/FingertipPressureDisplayWidget.h"
#include "legacy/pressure/PressureDisplayWidget.h"
#include "legacy/pressure/SensorGridWidget.h"

#include <QImage>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Returns n consecutive numbers, so ramp(16, 10) is 10 to 25 and ramp(0) is empty. As the values
// all differ, a shifted or swapped cell shows up in a comparison.
QList<int> ramp(int n, int start = 1)
{
    QList<int> v;
    for (int i = 0; i < n; ++i)
        v.append(start + i);
    return v;
}

QImage render(QWidget& w)
{
    QImage image(w.size(), QImage::Format_ARGB32);
    // Black is not a colour of the scale or the background, so a pixel the widget failed to paint
    // can't pass for a painted one.
    image.fill(Qt::black);
    w.render(&image);
    return image;
}

// Centre of cell (row, col) of a grid of the widget's size.
QPoint cellCentre(const SensorGridWidget& g, int row, int col)
{
    // Uses the same geometry function that cellArea() checks, so the sample point moves with the
    // layout. For a 4x4 grid of 200x220 the area is (5, 36, 190, 179), a cell is 47.5 x 44.75, and
    // cell (0, 1) gives 5 + 1.2 * 47.5 = 62 and 36 + 0.2 * 44.75 = 45 after rounding.
    const QRectF area = SensorGridWidget::cellArea(g.width(), g.height());
    const double cw = area.width() / g.cols();
    const double ch = area.height() / g.rows();
    // A quarter into the cell keeps clear of the number drawn in its middle.
    return QPointF(area.left() + (col + 0.2) * cw, area.top() + (row + 0.2) * ch).toPoint();
}
} // namespace

// Works from the inside out: the static colour and geometry functions first, then a single grid,
// then the two displays that hand one list to each of their grids. Painted results are checked by
// rendering into an image and reading a pixel per cell, so the pixel tests depend on the colour
// and geometry tests holding.
class TestTactileGrids : public QObject {
    Q_OBJECT

private slots:
    void colourScale_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QColor>("expected");
        // The scale has stops at 0, 25, 50, 75 and 100 percent of the maximum, and values outside
        // are clamped to the end colours. Between stops each channel is interpolated and cut to an
        // integer: 37 is 12/25 = 0.48 of the way from the 25 stop to the 50 stop, so red is 66 -
        // 28 * 0.48 = 52.56, giving 52.
        QTest::newRow("below 0") << -5 << 100 << QColor(13, 71, 161);
        QTest::newRow("0") << 0 << 100 << QColor(13, 71, 161);
        QTest::newRow("10") << 10 << 100 << QColor(34, 108, 194);
        QTest::newRow("25 stop") << 25 << 100 << QColor(66, 165, 245);
        QTest::newRow("37 between") << 37 << 100 << QColor(52, 165, 201);
        QTest::newRow("50 stop") << 50 << 100 << QColor(38, 166, 154);
        QTest::newRow("75 stop") << 75 << 100 << QColor(255, 202, 40);
        QTest::newRow("88 between") << 88 << 100 << QColor(232, 121, 43);
        QTest::newRow("100 top") << 100 << 100 << QColor(211, 47, 47);
        QTest::newRow("above top") << 255 << 100 << QColor(211, 47, 47);
        // Only the ratio counts: 128 of 256 is one half, the same colour as 50 of 100.
        QTest::newRow("other maximum") << 128 << 256 << QColor(38, 166, 154);
    }
    void colourScale()
    {
        QFETCH(int, value);
        QFETCH(int, maximum);
        QFETCH(QColor, expected);
        const QColor c = SensorGridWidget::colorForValue(value, maximum);
        QCOMPARE(c.rgba(), expected.rgba());
    }

    void cellArea_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRectF>("expected");
        // Minimum size: margins 2 and 2, title band 15.
        QTest::newRow("100x110") << QSize(100, 110) << QRectF(2, 17, 96, 91);
        // Larger: margins W/40, H/40 and band H/7 (integer division).
        QTest::newRow("400x350") << QSize(400, 350) << QRectF(10, 58, 380, 284);
        // Margins don't drop below 2 nor the title band below 15, so a tiny widget gets a negative
        // area: 3 - 4 = -1 wide and 10 - 4 - 15 = -9 high. The function returns it as it is,
        // without clamping to zero.
        QTest::newRow("too small") << QSize(3, 10) << QRectF(2, 17, -1, -9);
    }
    void cellArea()
    {
        QFETCH(QSize, size);
        QFETCH(QRectF, expected);
        QCOMPARE(SensorGridWidget::cellArea(size.width(), size.height()), expected);
    }

    void newGridIsZeroAndDarkBlue()
    {
        SensorGridWidget grid("拇指", 4, 4);
        grid.resize(200, 220);
        // The parentheses matter: QList<int>(16, 0) is sixteen zeros, while braces would make a
        // list of the two numbers 16 and 0.
        QCOMPARE(grid.values(), QList<int>(16, 0));
        QVERIFY(grid.minimumSize() == QSize(100, 110));
        QVERIFY(grid.testAttribute(Qt::WA_OpaquePaintEvent));
        const QImage img = render(grid);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                QCOMPARE(QColor(img.pixel(cellCentre(grid, r, c))), QColor(13, 71, 161));
        // Background outside the cells.
        QCOMPARE(QColor(img.pixel(1, grid.height() - 1)), QColor(239, 239, 239));
    }

    void gridPaintsEachCellInItsColour()
    {
        SensorGridWidget grid("手掌", 5, 5);
        grid.resize(250, 280);
        // Values are stored row by row, so the index is row * 5 + col: index 7 is row 1, column 2.
        QList<int> v(25, 0);
        v[0] = 100;   // row 0, col 0: red
        v[7] = 50;    // row 1, col 2: teal
        v[24] = 25;   // row 4, col 4: light blue
        grid.updateData(v);
        const QImage img = render(grid);
        QCOMPARE(QColor(img.pixel(cellCentre(grid, 0, 0))), QColor(211, 47, 47));
        QCOMPARE(QColor(img.pixel(cellCentre(grid, 1, 2))), QColor(38, 166, 154));
        QCOMPARE(QColor(img.pixel(cellCentre(grid, 4, 4))), QColor(66, 165, 245));
        QCOMPARE(QColor(img.pixel(cellCentre(grid, 2, 2))), QColor(13, 71, 161));
    }

    void wrongLengthListIsIgnored_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << 0;
        QTest::newRow("one short") << 15;
        QTest::newRow("one long") << 17;
        QTest::newRow("palm size") << 25;
    }
    void wrongLengthListIsIgnored()
    {
        QFETCH(int, count);
        SensorGridWidget grid("食指", 4, 4);
        grid.updateData(ramp(16));
        // The second list starts at 500 while the first holds 1 to 16, so even a partly copied
        // list would show. A list of the wrong length must leave all the old values in place.
        grid.updateData(ramp(count, 500));
        QCOMPARE(grid.values(), ramp(16));
    }

    void pressureDisplayLayoutAndOrder()
    {
        PressureDisplayWidget hand;
        const auto grids = hand.grids();
        QCOMPARE(grids.size(), 7);
        const QStringList titles{"拇指", "食指", "中指", "无名指", "小指", "手掌", "手背"};
        // The five fingers come first as 4x4 grids, followed by palm and back as 5x5. The readings
        // are handed out in this same order.
        for (int k = 0; k < 7; ++k) {
            QCOMPARE(grids[k]->title(), titles[k]);
            QCOMPARE(grids[k]->rows(), k < 5 ? 4 : 5);
            QCOMPARE(grids[k]->cols(), k < 5 ? 4 : 5);
            // With the display as their parent, the grids are deleted together with it.
            QCOMPARE(grids[k]->parentWidget(), &hand);
        }
        QCOMPARE(hand.styleSheet(), QString("PressureDisplayWidget { background-color: #EFEFEF; }"));
    }

    void pressureDisplayWrongPalmLeavesOnlyPalm()
    {
        PressureDisplayWidget hand;
        // Fills every grid first, so that a kept old value can be told from a grid that is still
        // at zero.
        PressureDisplayWidget::RobotHandData first{ramp(16, 1), ramp(16, 1), ramp(16, 1), ramp(16, 1),
                                                   ramp(16, 1), ramp(25, 1), ramp(25, 1)};
        hand.updateAllPressures(first);
        // Each list starts at a different number to expose mixed-up grids. The palm gets 24 values
        // instead of 25 and must keep its old ones, while the back, which comes after it, must
        // still be updated.
        PressureDisplayWidget::RobotHandData next{ramp(16, 10), ramp(16, 20), ramp(16, 30),
                                                  ramp(16, 40), ramp(16, 50), ramp(24, 60),
                                                  ramp(25, 70)};
        hand.updateAllPressures(next);
        const auto grids = hand.grids();
        QCOMPARE(grids[0]->values(), ramp(16, 10));
        QCOMPARE(grids[1]->values(), ramp(16, 20));
        QCOMPARE(grids[2]->values(), ramp(16, 30));
        QCOMPARE(grids[3]->values(), ramp(16, 40));
        QCOMPARE(grids[4]->values(), ramp(16, 50));
        QCOMPARE(grids[5]->values(), ramp(25, 1));   // 24 values: kept
        QCOMPARE(grids[6]->values(), ramp(25, 70));
    }

    void pressureDisplayThroughQueuedConnection()
    {
        // Pages hand readings over by signal; the type travels queued.
        PressureDisplayWidget hand;
        QObject sender;
        // A queued call copies its arguments and finds their type by name at run time, so the type
        // must be registered under exactly this name.
        const int type = QMetaType::fromName("PressureDisplayWidget::RobotHandData").id();
        QVERIFY(type != 0);
        // The empty lists have the wrong length for their grids, so those grids keep their zeros.
        PressureDisplayWidget::RobotHandData data{ramp(16, 5), {}, {}, {}, {}, ramp(25, 9), {}};
        QMetaObject::invokeMethod(&hand, "updateAllPressures", Qt::QueuedConnection,
                                  Q_ARG(PressureDisplayWidget::RobotHandData, data));
        // The call runs only when the event loop does, so the first check has to poll. One call
        // delivers all the lists, so the checks after it need no waiting.
        QTRY_COMPARE(hand.grids()[0]->values(), ramp(16, 5));
        QCOMPARE(hand.grids()[5]->values(), ramp(25, 9));
        QCOMPARE(hand.grids()[1]->values(), QList<int>(16, 0));
    }

    void fingertipDisplay()
    {
        FingertipPressureDisplayWidget tips;
        const auto grids = tips.grids();
        QCOMPARE(grids.size(), 5);
        const QStringList titles{"拇指", "食指", "中指", "无名指", "小指"};
        for (int k = 0; k < 5; ++k) {
            QCOMPARE(grids[k]->title(), titles[k]);
            // 8 x 2 holds 16 values, the same count as a 4x4 finger grid, so only the shape tells
            // the two apart.
            QCOMPARE(grids[k]->rows(), 8);
            QCOMPARE(grids[k]->cols(), 2);
        }
        // The third list is one value short, so the middle finger must stay at zero while the
        // grids around it are filled.
        FingertipPressureDisplayWidget::RobotHandData data{ramp(16, 1), ramp(16, 2), ramp(15, 3),
                                                           ramp(16, 4), ramp(16, 5)};
        tips.updateAllPressures(data);
        QCOMPARE(grids[0]->values(), ramp(16, 1));
        QCOMPARE(grids[1]->values(), ramp(16, 2));
        QCOMPARE(grids[2]->values(), QList<int>(16, 0));
        QCOMPARE(grids[4]->values(), ramp(16, 5));
        QVERIFY(QMetaType::fromName("FingertipPressureDisplayWidget::RobotHandData").isValid());
    }

    void wholeHandPaintsIntoImage()
    {
        PressureDisplayWidget hand;
        hand.resize(700, 500);
        hand.grab(); // lays the children out
        PressureDisplayWidget::RobotHandData data{QList<int>(16, 100), ramp(16, 0), ramp(16, 0),
                                                  ramp(16, 0), ramp(16, 0), QList<int>(25, 75),
                                                  QList<int>(25, 0)};
        hand.updateAllPressures(data);
        const QImage img = render(hand);
        // The image has the origin of the whole display, so a point inside a grid must be mapped
        // to the display's coordinates before the pixel is read.
        auto at = [&](int grid, int r, int c) {
            SensorGridWidget* g = hand.grids()[grid];
            return QColor(img.pixel(g->mapTo(&hand, cellCentre(*g, r, c))));
        };
        // Thumb cells hold 100 and give the top colour, palm cells 75 the stop at three quarters,
        // and back cells 0 the lowest colour.
        QCOMPARE(at(0, 3, 3), QColor(211, 47, 47));
        QCOMPARE(at(5, 2, 2), QColor(255, 202, 40));
        QCOMPARE(at(6, 4, 4), QColor(13, 71, 161));
    }
};

QTEST_MAIN(TestTactileGrids)
#include "tst_tactilegrids.moc"
