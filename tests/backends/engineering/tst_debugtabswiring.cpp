// The engineering window over its real page: the debug page's register,
// curve and report tabs are found by their published names and wired to the
// debug model and the dialog router; with a simulated hand the report gets
// the hand's identity and the browser its read-back values.
#include "CorvTestSupport.h"

#include "backends/engineering/DialogRouter.h"
#include "backends/tests/CurvedGraphBackend.h"
#include "backends/tests/DebugBackend.h"
#include "backends/tests/SeleteWidgetBackend.h"
#include "backends/tests/TableWidgetsBackend.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace corvane::hmi;
using namespace corvtest;

class TstDebugTabsWiring : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tabsAreFoundAndWired();
    void reportTabShowsTheReport();

private:
    std::unique_ptr<CorvMainWindow> window_;
    ConnectionBackend* connection_ = nullptr;
};

void TstDebugTabsWiring::init()
{
    sim::reset();
    connection_ = openWindow(window_);
    QVERIFY(connection_);
}

void TstDebugTabsWiring::cleanup()
{
    window_.reset();
    connection_ = nullptr;
}

void TstDebugTabsWiring::tabsAreFoundAndWired()
{
    QQuickWindow* page = pageWindow(*window_);
    QVERIFY(page);
    auto* sw = qobject_cast<SeleteWidgetBackend*>(page->property("swBackend").value<QObject*>());
    auto* cg = qobject_cast<CurvedGraphBackend*>(page->property("cgBackend").value<QObject*>());
    auto* tw = qobject_cast<TableWidgetsBackend*>(page->property("twBackend").value<QObject*>());
    QVERIFY(sw);
    QVERIFY(cg);
    QVERIFY(tw);

    // A report save becomes a dialog request, and its answer reaches the writer.
    QSignalSpy saves(window_.get(), &CorvMainWindow::showSaveFileDialog);
    QSignalSpy infos(window_->dialogRouter(), &DialogRouter::showInfo);
    QSignalSpy warnings(window_->dialogRouter(), &DialogRouter::showWarning);
    tw->saveCsv();
    QCOMPARE(warnings.count(), 1);
    tw->setUserName(QStringLiteral("测试员"));
    tw->setUserId(QStringLiteral("7"));
    tw->saveCsv();
    QCOMPARE(saves.count(), 1);
    QCOMPARE(saves.first().at(0).toString(), QStringLiteral("tableWidgetExportCsv"));
    QTemporaryDir dir;
    window_->onFileDialogResult(QStringLiteral("tableWidgetExportCsv"), dir.filePath(QStringLiteral("r.csv")));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("r.csv"))));
    QCOMPARE(infos.count(), 1);

    // With a hand: its identity reaches the report, and a joint choice in the
    // browser reads the limits and the lock back.
    emit connection_->sliderConnectionChangedByUser(true);
    QTRY_VERIFY(!tw->sn.isEmpty());
    QCOMPARE(tw->tableModel()->cellText(2, 3), QStringLiteral("合格"));
    QCOMPARE(tw->tableModel()->cellText(3, 3), QStringLiteral("合格"));
    sim::clearJournal();
    sw->selectNavItem(4);
    QCOMPARE(callCount("GetWriteLock"), 1);
    bool lockRead = false;
    for (const QVariant& row : sw->tableData()) {
        const QVariantList cells = row.toList();
        if (cells.value(0).toString() == QLatin1String("55"))
            lockRead = cells.value(2).typeId() == QMetaType::Double;
    }
    QVERIFY(lockRead);

    // Choosing the register tab reads its servo again.
    DebugBackend* debug = window_->debugBackend();
    QVERIFY(debug);
    sim::clearJournal();
    QVERIFY(QMetaObject::invokeMethod(debug, "switchTab", Q_ARG(int, 1)));
    QCOMPARE(callCount("GetWriteLock"), 1);
    QCOMPARE(callCount("GetAxisLimitPos"), 1);
    QVERIFY(QMetaObject::invokeMethod(debug, "switchTab", Q_ARG(int, 2)));
    QCOMPARE(callCount("GetWriteLock"), 1);

    // A disconnect stops a running recording.
    cg->start();
    emit connection_->sliderConnectionChangedByUser(false);
    QTRY_VERIFY(!cg->isRunning());
}

void TstDebugTabsWiring::reportTabShowsTheReport()
{
    QQuickWindow* shell = showPageWindow(*window_);
    QVERIFY(shell);
    QVERIFY(QMetaObject::invokeMethod(shell, "navigate", Q_ARG(QVariant, 2)));
    QCOMPARE(window_->currentPageIndex(), 2);
    emit connection_->sliderConnectionChangedByUser(true);
    auto* tw = qobject_cast<TableWidgetsBackend*>(shell->property("twBackend").value<QObject*>());
    QTRY_VERIFY(!tw->sn.isEmpty());

    QQuickItem* tabs = itemNamed(shell->contentItem(), QStringLiteral("debugTabBar"));
    QVERIFY(tabs);
    // The tab bar switches through the debug model.
    window_->debugBackend()->switchTab(3);
    QQuickItem* loader = itemNamed(shell->contentItem(), QStringLiteral("twLoader"));
    QVERIFY(loader);
    QTRY_VERIFY(loader->isVisible());
    QVERIFY(!itemNamed(shell->contentItem(), QStringLiteral("swPage"))->isVisible());
    // The report fills the tab.
    auto* report = loader->property("item").value<QQuickItem*>();
    QVERIFY(report);
    QTRY_COMPARE(report->width(), loader->width());
    QVERIFY(report->height() > 400);

    // What a tester would have on screen part way through.
    tw->setUserName(QStringLiteral("王工"));
    tw->setUserId(QStringLiteral("A1024"));
    tw->testPass(0);
    tw->testPass(1);
    tw->setCellValue(5, 6, QStringLiteral("24V/27V 正常"));
    tw->setCellValue(7, 3, QStringLiteral("不合格"));

    if (!qEnvironmentVariableIsEmpty("KB_SCREENSHOTS")) {
        QTest::qWait(200);
        const QString dir = QDir::currentPath() + QStringLiteral("/screenshots/");
        QDir().mkpath(dir);
        QVERIFY(shell->grabWindow().save(dir + QStringLiteral("test_report_tab.png")));
    }
}

QTEST_MAIN(TstDebugTabsWiring)
#include "tst_debugtabswiring.moc"
