// Picture of the pressure page for the documentation: a right-hand and a
// left-hand page side by side with values on every region.
#include "legacy/pressure/PressureNewWidget.h"
#include "legacy/pressure/PressureVessel.h"

#include <QDir>
#include <QHBoxLayout>
#include <QtTest>

// Builds one window with two pressure pages side by side, switches the second to hand type 1, and
// gives both the same region values and totals. The data goes in before the window is shown. The
// picture is grabbed only once the window is exposed and the hand image has grown to its size,
// then saved as a PNG.
class TestPressurePageScreenshot : public QObject {
    Q_OBJECT

private slots:
    void bothHands()
    {
        QWidget window;
        window.setWindowTitle("Pressure page");
        auto* layout = new QHBoxLayout(&window);
        auto* right = new PressureVessel(&window);
        auto* left = new PressureVessel(&window);
        layout->addWidget(right);
        layout->addWidget(left);
        left->setHandType(1);
        QCOMPARE(left->handView()->handType(), 1);

        const QMap<int, QList<int>> values{
            {1, {480, 260, 120}},
            {2, {500, 300, 90}},
            {3, {350, 420, 60}},
            {4, {200, 150, 0}},
            {5, {90, 40, 20}},
            {6, {150, 320, 80, 260, 500, 140, 220, 380, 100}},
            {7, {120, 60, 300, 40, 180}},
        };
        QList<int> totals;
        // QMap iterates in ascending key order, so totals[0] belongs to region 1: 480 + 260 + 120
        // = 860.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            int sum = 0;
            for (int v : it.value())
                sum += v;
            totals.append(sum);
        }
        for (PressureVessel* page : {right, left}) {
            page->setRegionData(values);
            page->updateTotals(totals);
        }

        window.resize(1800, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Exposure alone doesn't mean the hand image is laid out, so this keeps the event loop
        // running until it is wide enough.
        QTRY_VERIFY(right->handView()->imageRect().width() > 500);
        const QImage shot = window.grab().toImage();
        QVERIFY(!shot.isNull());
        const QString dir = QDir::currentPath() + "/screenshots";
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + "/legacy_pressure_page.png"));
    }
};

QTEST_MAIN(TestPressurePageScreenshot)
#include "tst_pressurepage_screenshot.moc"
