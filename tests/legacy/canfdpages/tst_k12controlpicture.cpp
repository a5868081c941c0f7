// The 12-joint control page on a real (Xvfb) display: the hand picture in its
// GL widget at 392 x 392, whatever the page's size; a screenshot of the page.
#include "legacy/canfd/pages/K12_UserControlNewWidget.h"

#include <QDir>
#include <QLabel>
#include <QOpenGLWidget>
#include <QtTest>

// Builds the control page on a real display and checks that the hand picture is a child of the GL
// widget and keeps its pixmap size when the page grows. The window must be exposed before the GL
// widget is asked whether it is valid. Positions and sliders are filled in last, so that the saved
// screenshot shows data.
class TstK12ControlPicture : public QObject {
    Q_OBJECT
private slots:
    void pictureInTheGlWidget()
    {
        K12_UserControlNewWidget page;
        auto* gl = page.findChild<QOpenGLWidget*>(QStringLiteral("openGLWidget"));
        QVERIFY(gl);
        QVERIFY(gl->testAttribute(Qt::WA_AlwaysStackOnTop));
        auto* picture = page.findChild<QLabel*>(QStringLiteral("handPicture"));
        QCOMPARE(picture->parentWidget(), gl);
        QCOMPARE(picture->pixmap().size(), QSize(392, 392));
        page.resize(1044, 785);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.resize(1400, 900);
        // The window system has a say in the final size, so it is polled before the pixmap is
        // compared.
        QTRY_COMPARE(page.size(), QSize(1400, 900));
        QCOMPARE(picture->pixmap().size(), QSize(392, 392));
        QVERIFY(gl->isValid());
        showJointPositions(&page, { 1200, 800, 2048, 4000, 3000, 100, 0, 500, 1500, 2500, 1000, 2000 });
        // Joint k is given k * 300, so 300 for joint 1 and 3600 for joint 12.
        for (int k = 1; k <= 12; ++k)
            page.setSliderSilently(k, uint16_t(k * 300));
        page.resize(1044, 785);
        // Events run for a while so that pending resize and paint work is done before the grab.
        QTest::qWait(200);
        const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        QVERIFY(page.grab().save(dir + QStringLiteral("/k12_control_page.png")));
    }
};

QTEST_MAIN(TstK12ControlPicture)
#include "tst_k12controlpicture.moc"
