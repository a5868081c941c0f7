// Which goals of a benchmark run are judged on the graphics path it took: a
// window measured on the software scene graph, which the tool never takes
// itself, leaves the goals on drawing unjudged, and those that hold on every
// path (memory) judged.
#include "bench/common/BenchEnv.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <memory>
#include <string>

class tst_BenchVerdict : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // As the off-screen runs of the benchmarks draw.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    void init() { kbbench::pathJudgement() = {}; }

    void verdictOnThePath_data()
    {
        QTest::addColumn<bool>("softwareWindow");
        QTest::addColumn<bool>("met");
        QTest::addColumn<QString>("drawing");   // the verdict of a goal on drawing
        QTest::addColumn<QString>("everyPath"); // the verdict of a goal on every path
        const QString notJudged = QStringLiteral(
            "not judged here: the software scene graph, not the tool's choice here (it keeps OpenGL)");
        QTest::newRow("software window, goal met") << true << true << notJudged << QStringLiteral("met");
        QTest::newRow("software window, goal missed") << true << false << notJudged << QStringLiteral("NOT met");
        QTest::newRow("no window measured, goal met") << false << true << QStringLiteral("met") << QStringLiteral("met");
        QTest::newRow("no window measured, goal missed")
            << false << false << QStringLiteral("NOT met") << QStringLiteral("NOT met");
    }
    void verdictOnThePath()
    {
        QFETCH(bool, softwareWindow);
        QFETCH(bool, met);
        QFETCH(QString, drawing);
        QFETCH(QString, everyPath);
        std::unique_ptr<QQuickWindow> window;
        if (softwareWindow) {
            window = std::make_unique<QQuickWindow>();
            window->resize(64, 48);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QVERIFY(window->rendererInterface());
            QCOMPARE(window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
        }
        kbbench::judgeOnlyTheToolsChoice(window.get());
        QCOMPARE(QString::fromStdString(kbbench::verdict(met)), drawing);
        QCOMPARE(QString::fromStdString(kbbench::verdictOnEveryPath(met)), everyPath);
    }
};

QTEST_MAIN(tst_BenchVerdict)
#include "tst_benchverdict.moc"
