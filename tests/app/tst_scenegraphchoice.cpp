// The scene graph the start-up chooses from what it finds on the machine:
// OpenGL whether a GPU or the processor draws it (the user window's 3D
// preview draws on nothing else), and whatever the user set in the
// environment regardless; and how it tells the processor draws.
#include "app/Startup.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using corvane::hmi::SceneGraphFacts;

// Checks the choice in layers: telling a software renderer by its name, deciding from a set of
// facts whether the processor draws, running the whole choice once, and gathering the facts from
// the environment. The first two work on fixed values from their tables. The other two change
// environment variables, which the whole process shares, so each clears the backend variables
// before it starts and removes the one it set before its checks.
class tst_SceneGraphChoice : public QObject {
    Q_OBJECT

private slots:
    void rendererNames_data()
    {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("Mesa llvmpipe") << QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::newRow("Mesa softpipe") << QStringLiteral("softpipe") << true;
        QTest::newRow("Mesa swrast") << QStringLiteral("Mesa X11 swrast") << true;
        QTest::newRow("Mesa SWR") << QStringLiteral("SWR (LLVM 12.0.0, 256 bits)") << true;
        QTest::newRow("Windows without a driver") << QStringLiteral("GDI Generic") << true;
        QTest::newRow("Windows basic display") << QStringLiteral("Microsoft Basic Render Driver") << true;
        QTest::newRow("Intel") << QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
        // "LLVM" in the name proves nothing: this GPU driver names it just as llvmpipe does, so a
        // match on that word alone would fail here.
        QTest::newRow("AMD") << QStringLiteral("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)") << false;
        QTest::newRow("NVIDIA") << QStringLiteral("NVIDIA GeForce RTX 3060/PCIe/SSE2") << false;
        QTest::newRow("virtual GPU") << QStringLiteral("virgl (AMD Radeon)") << false;
        // An empty name does not count as software. That no device means the processor draws is
        // decided in processorDrawsOpenGl, not here.
        QTest::newRow("no answer") << QString() << false;
    }
    void rendererNames()
    {
        QFETCH(QString, renderer);
        QFETCH(bool, software);
        QCOMPARE(corvane::hmi::isSoftwareGlRenderer(renderer), software);
    }

    void processorDraws_data()
    {
        QTest::addColumn<bool>("softwareForced");
        QTest::addColumn<bool>("gpuDevice");
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<bool>("processorDraws");
        const QString gpu = QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)");
        const QString llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
        QTest::newRow("a GPU draws") << false << true << gpu << false;
        // Differs from the last row only in gpuDevice: with no renderer name to go by, the missing
        // device alone makes the answer true.
        QTest::newRow("no graphics device") << false << false << QString() << true;
        QTest::newRow("a device, but the processor draws") << false << true << llvmpipe << true;
        // The forced flag wins over a renderer name that is a GPU's.
        QTest::newRow("Mesa told to draw with the processor") << true << true << gpu << true;
        QTest::newRow("a device, the driver not asked") << false << true << QString() << false;
    }
    void processorDraws()
    {
        QFETCH(bool, softwareForced);
        QFETCH(bool, gpuDevice);
        QFETCH(QString, renderer);
        QFETCH(bool, processorDraws);
        // Filled by position, so a change in the order of the struct's fields must be followed
        // here. The first field stays false in every row.
        const SceneGraphFacts facts {false, softwareForced, gpuDevice, renderer};
        QCOMPARE(corvane::hmi::processorDrawsOpenGl(facts), processorDraws);
    }

    // Where the processor draws OpenGL the windows keep it all the same: the
    // software scene graph draws no 3D scene. The log says what draws.
    void keepsOpenGlWhereTheProcessorDrawsIt()
    {
        // A backend set in the shell that runs the test would count as the user's choice and
        // change the outcome.
        for (const char* name : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND"})
            qunsetenv(name);
        // Brings about the processor case even on a machine with a GPU.
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
        const QString said = corvane::hmi::chooseSceneGraph();
        // Comes before the checks because a failed QVERIFY2 returns at once and would leave the
        // variable set for the tests that follow.
        qunsetenv("LIBGL_ALWAYS_SOFTWARE");
        QVERIFY2(QQuickWindow::graphicsApi() != QSGRendererInterface::Software, qPrintable(said));
        QCOMPARE(said, QStringLiteral("OpenGL, drawn by the processor (LIBGL_ALWAYS_SOFTWARE)"));
    }

    // What the machine's facts take from the environment: a scene graph the
    // user set, and Mesa told to draw with the processor.
    void factsFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("userChose");
        QTest::addColumn<bool>("softwareForced");
        QTest::newRow("QT_QUICK_BACKEND") << QByteArray("QT_QUICK_BACKEND") << QByteArray("software") << true << false;
        // Being set is what counts as the user's choice, even when the value asks for OpenGL
        // anyway.
        QTest::newRow("QSG_RHI_BACKEND") << QByteArray("QSG_RHI_BACKEND") << QByteArray("opengl") << true << false;
        QTest::newRow("LIBGL_ALWAYS_SOFTWARE=1") << QByteArray("LIBGL_ALWAYS_SOFTWARE") << QByteArray("1") << false << true;
        // Here the value matters, not just the presence: "0" and "false" both leave softwareForced
        // off.
        QTest::newRow("LIBGL_ALWAYS_SOFTWARE=0") << QByteArray("LIBGL_ALWAYS_SOFTWARE") << QByteArray("0") << false << false;
        QTest::newRow("LIBGL_ALWAYS_SOFTWARE=false") << QByteArray("LIBGL_ALWAYS_SOFTWARE") << QByteArray("false") << false << false;
    }
    void factsFromTheEnvironment()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(bool, userChose);
        QFETCH(bool, softwareForced);
        for (const char* name : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "LIBGL_ALWAYS_SOFTWARE"})
            qunsetenv(name);
        qputenv(variable.constData(), value);
        const SceneGraphFacts facts = corvane::hmi::machineSceneGraphFacts(false);
        qunsetenv(variable.constData());
        QCOMPARE(facts.userChose, userChose);
        QCOMPARE(facts.softwareForced, softwareForced);
        // Whatever device this machine has, the forced flag must be enough for the processor to be
        // named.
        if (softwareForced)
            QVERIFY(corvane::hmi::processorDrawsOpenGl(facts));
    }
};

// Creates no application object; the tests call the choice directly and open no window.
QTEST_APPLESS_MAIN(tst_SceneGraphChoice)
#include "tst_scenegraphchoice.moc"
