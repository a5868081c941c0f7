// Picture of the real-time curve window fed live values, tiled.
#include "legacy/serial/plot/RealPlot.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QtMath>

// Feeds the curve window sixty slowly varying samples with its tiles on and saves a picture of it
// under screenshots in the current directory, failing only when the window is not exposed or the
// picture cannot be written.
class TestRealPlotScreenshot : public QObject {
    Q_OBJECT

private slots:
    void liveTiled()
    {
        RealPlot plot;
        plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        const auto buttons = plot.findChildren<QPushButton*>();
        // The button is found by the word Tile, which its caption keeps in either state.
        for (QPushButton* b : buttons)
            if (b->text().contains(QStringLiteral("Tile")))
                b->click();
        for (int i = 0; i < 60; ++i) {
            const double s = i / 10.0;
            plot.appendValues({int(2048 + 1500 * qSin(s)), int(800 + 300 * qCos(s * 1.7)), int(40 + 5 * qSin(s / 3))});
            // Waiting lets the window repaint and spreads the samples over about 1.5 s of the time
            // axis.
            QTest::qWait(25);
        }
        const QString dir = QDir::currentPath() + "/screenshots";
        QDir().mkpath(dir);
        QVERIFY(plot.grab().save(dir + "/realplot_live_tiled.png"));
    }
};

QTEST_MAIN(TestRealPlotScreenshot)
#include "tst_realplot_screenshot.moc"
