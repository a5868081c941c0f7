// The engineering window over its real page: the debug page's first tab is
// the single-motor page, whose model the window finds and wires to the debug
// model (verdicts into the report) and to the dialog router (log saving).
// With KB_SCREENSHOTS set it leaves a picture of that tab, connected to the
// simulated hand, in the test's screenshots folder.
#include "CorvTestSupport.h"

#include "backends/engineering/DialogRouter.h"
#include "backends/tests/SingleMotorControlBackend.h"
#include "backends/tests/TableWidgetsBackend.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <iostream>

using namespace corvane::hmi;
using namespace corvtest;

class TstSingleMotorWiring : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        sim::reset();
        connection_ = openWindow(window_);
        QVERIFY(connection_);
    }
    void cleanup()
    {
        window_.reset();
        connection_ = nullptr;
    }

    void singleMotorTabIsFoundAndWired()
    {
        QQuickWindow* shell = pageWindow(*window_);
        QVERIFY(shell);
        auto* smc = qobject_cast<SingleMotorControlBackend*>(shell->property("smcBackend").value<QObject*>());
        auto* tw = qobject_cast<TableWidgetsBackend*>(shell->property("twBackend").value<QObject*>());
        QVERIFY(smc);
        QVERIFY(tw);
        QQuickItem* smcPage = itemNamed(shell->contentItem(), QStringLiteral("smcPage"));
        QVERIFY(smcPage);
        QCOMPARE(smcPage->property("smcBackend").value<QObject*>(), smc);

        // Verdicts reach the report's rows.
        emit smc->Aging_test_results(false);
        QCOMPARE(tw->tableModel()->cellText(21, 3), QStringLiteral("不合格"));
        emit smc->sendTestTimeFlag(true, 1);
        QCOMPARE(tw->tableModel()->cellText(14, 3), QStringLiteral("合格"));
        QVERIFY(tw->tableModel()->cellText(13, 3).isEmpty());
        emit smc->setTemperatureFlag(false);
        QCOMPARE(tw->tableModel()->cellText(19, 3), QStringLiteral("合格"));

        // Saving the log asks the window for a file; its answer writes the log.
        QSignalSpy saves(window_.get(), &CorvMainWindow::showSaveFileDialog);
        QSignalSpy infos(window_->dialogRouter(), &DialogRouter::showInfo);
        smc->agingSaveLog();
        QCOMPARE(saves.count(), 1);
        QCOMPARE(saves.first().at(0).toString(), QStringLiteral("smcAgingSaveLog"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("aging_log.txt"));
        window_->onFileDialogResult(QStringLiteral("smcAgingSaveLog"), path);
        QVERIFY(QFile::exists(path));
        QCOMPARE(infos.count(), 1);
        QCOMPARE(infos.first().at(1).toString(), QStringLiteral("日志保存成功"));
    }

    // The self check on the debug page, a disconnect and a connect at once:
    // the check ends with the first hand, the second gets none of its moves.
    void selfCheckEndsWithTheDisconnect_data()
    {
        QTest::addColumn<bool>("pageSwitch");
        QTest::newRow("disconnect and connect") << false;
        QTest::newRow("page switch and connect") << true;
    }
    void selfCheckEndsWithTheDisconnect()
    {
        QFETCH(bool, pageSwitch);
        QQuickWindow* shell = pageWindow(*window_);
        QVERIFY(shell);
        auto* smc = qobject_cast<SingleMotorControlBackend*>(shell->property("smcBackend").value<QObject*>());
        QVERIFY(smc);
        window_->setCurrentPageIndex(2);
        emit window_->pageNavigated(2);
        connection_->setSerialPortEnumerator([] { return QStringList{QStringLiteral("ttyUSB0")}; });
        selectProduct(*connection_, corvane::kaldor::ProductType::KaldorM1);
        emit connection_->sliderConnectionChangedByUser(true);
        QTRY_VERIFY(connection_->connected());
        QTRY_VERIFY(smc->handReady());
        smc->youCheck();
        QTRY_COMPARE(callCount("SetSingleActualAxisPos"), 1);
        if (pageSwitch) {
            window_->setCurrentPageIndex(3);
            emit window_->pageNavigated(3);
        } else {
            emit connection_->sliderConnectionChangedByUser(false);
        }
        QTRY_VERIFY(!connection_->connected());
        emit connection_->sliderConnectionChangedByUser(true);
        QTRY_VERIFY(connection_->connected());
        QTRY_VERIFY(smc->handReady());
        QTRY_VERIFY2(!smc->selfCheckRunning(),
                     qPrintable(QStringLiteral("moves sent: %1").arg(callCount("SetSingleActualAxisPos"))));
        QCoreApplication::processEvents();
        QCOMPARE(callCount("SetSingleActualAxisPos"), 1);
    }

    void screenshot()
    {
        if (qEnvironmentVariableIsEmpty("KB_SCREENSHOTS"))
            QSKIP("KB_SCREENSHOTS not set");
        sim::HandScript script;
        script.jointTemperatures = std::vector<int16_t>{36, 38, 41, 35, 37, 39, 40, 36, 34, 38};
        script.jointCurrents = std::vector<int16_t>{125, 80, 96, 40, 210, 64, 52, 77, 90, 33};
        sim::setEveryHandScript(script);
        QQuickWindow* shell = showPageWindow(*window_);
        QVERIFY(shell);
        QVERIFY(QMetaObject::invokeMethod(shell, "navigate", Q_ARG(QVariant, 2)));
        emit connection_->sliderConnectionChangedByUser(true);
        QTRY_VERIFY(connection_->connected());
        auto* smc = qobject_cast<SingleMotorControlBackend*>(shell->property("smcBackend").value<QObject*>());
        QVERIFY(smc);
        QTRY_VERIFY_WITH_TIMEOUT(smc->temperatures().value(2).toInt() == 41, 10000);
        // Joint 1 moves; its readouts follow the debug model's update.
        smc->setPercentagePosFromUi(1200);
        smc->setActualPosFromUi(2048);
        QTRY_VERIFY_WITH_TIMEOUT(smc->positionText().toInt() >= 2040, 10000);
        QObject* debug = shell->property("debugBackend").value<QObject*>();
        QVERIFY(debug);
        QVERIFY(QMetaObject::invokeMethod(debug, "readAllMotorIds"));
        std::cout << "测试开始\n";
        QTRY_VERIFY(!smc->agingLog().isEmpty());
        QTest::qWait(300);
        const QString dir = QDir::currentPath() + QStringLiteral("/screenshots/");
        QDir().mkpath(dir);
        QVERIFY(shell->grabWindow().save(dir + QStringLiteral("sdk_debug_single_motor.png")));
    }

private:
    std::unique_ptr<CorvMainWindow> window_;
    ConnectionBackend* connection_ = nullptr;
};

QTEST_MAIN(TstSingleMotorWiring)
#include "tst_singlemotorwiring.moc"
