// The joint curve window's OpenGL series on a real (Xvfb) display: the
// views get their GL layer, it renders, and the curves land on it.
#include "legacy/serial/plot/AxisPlot.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QTest>
#include <QtMath>

class TestAxisPlotGl : public QObject {
    Q_OBJECT

private slots:
    void seriesRenderThroughOpenGl()
    {
        AxisPlot plot;
        plot.resize(900, 700);
        plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        plot.setRunning(true);
        for (int i = 0; i < 400; ++i) {
            const double s = i / 20.0;
            plot.addSample(2048 + 1500 * qSin(s), 40 + 10 * qCos(s), 1500 + 1000 * qSin(s / 2));
            if (i % 20 == 0)
                QTest::qWait(20);
        }
        QTest::qWait(200);
        const auto layers = plot.findChildren<QOpenGLWidget*>();
        QCOMPARE(layers.size(), 3); // one per chart view
        for (QOpenGLWidget* layer : layers) {
            QTRY_VERIFY_WITH_TIMEOUT(layer->isValid(), 5000);
            QVERIFY(layer->context() && layer->context()->isValid());
            QTRY_VERIFY_WITH_TIMEOUT(layer->isVisible(), 5000);
        }
        // Each layer shows its curve: pixels of the series colours.
        int coloured = 0;
        for (QOpenGLWidget* layer : layers) {
            const QImage frame = layer->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
            QVERIFY(!frame.isNull());
            int hits = 0;
            for (int y = 0; y < frame.height(); y += 2)
                for (int x = 0; x < frame.width(); x += 2) {
                    const QColor c = frame.pixelColor(x, y);
                    if (c.alpha() > 0 && (c.red() > 150 || c.green() > 150 || c.blue() > 150)
                        && qMax(c.red(), qMax(c.green(), c.blue())) - qMin(c.red(), qMin(c.green(), c.blue())) > 100)
                        ++hits;
                }
            if (hits > 20)
                ++coloured;
        }
        QCOMPARE(coloured, 3);
        plot.prepareClose();
        plot.hide();
    }
};

QTEST_MAIN(TestAxisPlotGl)
#include "tst_axisplot_gl.moc"
