// The engineering main window over its real page and the simulated hand:
// the models it reads back (of a partial page too), the curve window, the
// shell's file dialogs and its English texts. Its links and polling, its
// firmware pauses and its ends inside a call are tst_corvwindowpolling,
// tst_corvwindowfirmware and tst_corvwindowslowcalls; its navigation bar
// tst_corvnavlabels.
#include "CorvWindowFixture.h"

#include "backends/engineering/AxisActualBackend.h"
#include "backends/engineering/AxisPlotBackend.h"
#include "backends/engineering/AxisSimpleBackend.h"
#include "backends/engineering/MainPageBackend.h"
#include "backends/tests/CalibrationBackend.h"
#include "backends/tests/DebugBackend.h"

#include <QQuickItem>
#include <QTemporaryDir>
#include <QTranslator>

using namespace corvane::hmi;
using namespace corvtest;
namespace sdk = corvane::kaldor;

// Builds the window over its QML page and checks both directions between them: the models which
// the window finds in the page and drives, and the window's signals that set the page's dialogs,
// messages and texts. No hand is connected after init(), so tests that need samples call
// connectHand() and wait with the QTRY_ macros while polling delivers them. Page items are found
// by object name, which makes those names in the QML part of what is tested. A test that wants
// another page has to drop the present window first.
class TstCorvMainWindow : public QObject, CorvWindowFixture {
    Q_OBJECT

private slots:
    void init() { openCorvWindow(); }
    void cleanup() { closeCorvWindow(); }

    void loadsPageAndReadsBackendsBack();
    void partialPageKeepsOnlyValidModels();
    void unsupportedPageIsReported();
    void curveWindowFollowsTheDetailJoint();
    void shellDefaultSuffix_data();
    void shellDefaultSuffix();
    void shellDialogsKeepTagsAndPaths();
    void englishTexts();
};

void TstCorvMainWindow::loadsPageAndReadsBackendsBack()
{
    QQuickWindow* page = pageWindow(*window_);
    QVERIFY(page);
    // QVERIFY leaves the test function on failure, so these checks also guard the uses of the same
    // pointers below.
    QVERIFY(window_->mainPageBackend());
    QVERIFY(window_->calibrationBackend());
    QVERIFY(window_->debugBackend());
    QVERIFY(window_->resistanceBackend());
    QVERIFY(window_->otaBackend());
    QVERIFY(window_->dialogRouter());
    QCOMPARE(connection_->corvMode(), 1);
    QVERIFY(window_->debugPageSupported());
    QVERIFY(!window_->agingPageSupported());

    // Twenty tiles each, numbered 1 to 20 in creation order.
    const QList<AxisSimpleBackend*> tiles = window_->mainAxisBackends();
    QCOMPARE(tiles.size(), 20);
    // The list index runs from 0 and the joint number from 1, so tiles[0] has to be joint 1 and
    // tiles[19] joint 20.
    for (int i = 0; i < tiles.size(); ++i)
        QCOMPARE(tiles[i]->axisIndex(), i + 1);
    const QList<AxisActualBackend*> calibrationTiles = window_->calibrationAxisBackends();
    QCOMPARE(calibrationTiles.size(), 20);
    QCOMPARE(calibrationTiles.last()->axisTitle(), QStringLiteral("#20"));

    // Set-up ran: a 10-joint product, tiles capped at 4095, calibration
    // ranges by joint, the poll stack sized.
    QCOMPARE(window_->pollManager()->jointPositions.size(), std::size_t(10));
    // The page makes twenty tiles whatever the product, so the number of joints in use is this
    // count and not the length of a tile list.
    QCOMPARE(window_->mainPageBackend()->jointCount(), 10);
    QCOMPARE(tiles[0]->maxPosition(), 4095);
    QCOMPARE(tiles[0]->axisTitle(), QStringLiteral("#1"));
    QCOMPARE(window_->calibrationBackend()->jointMax(), 10);
    // The two tiles on either side of the change in range: index 3 is joint 4 with 1024, index 4
    // is joint 5 with 4095. A mapping shifted by one joint would fail on one of them.
    QCOMPARE(calibrationTiles[3]->maxPosition(), 1024);
    QCOMPARE(calibrationTiles[4]->maxPosition(), 4095);
    QVERIFY(!calibrationTiles[0]->showButtonVisible());

    QCOMPARE(CorvMainWindow::instance(), window_.get());
    // create() has the form of a QML singleton factory but makes nothing new: it hands out the
    // existing window, so QML and C++ share one object.
    QCOMPARE(CorvMainWindow::create(nullptr, nullptr), window_.get());

    QSignalSpy closed(window_.get(), &CorvMainWindow::windowClosed);
    window_->show();
    QVERIFY(page->isVisible());
    // Closing the page's window directly, as the operator would, has to reach the outer object as
    // a single windowClosed.
    page->close();
    QCOMPARE(closed.count(), 1);
}

void TstCorvMainWindow::partialPageKeepsOnlyValidModels()
{
    // The window from init() goes first. With none alive, create() gives null instead of building
    // one.
    window_.reset();
    QVERIFY(CorvMainWindow::create(nullptr, nullptr) == nullptr);
    // Expected messages are registered before the window is built. Qt Test fails the test if one
    // of them never arrives, so these lines also check that each missing model is reported.
    QTest::ignoreMessage(QtWarningMsg, "[CorvMainWindow] CalibrationBackend is null!");
    QTest::ignoreMessage(QtWarningMsg, "[CorvMainWindow] DebugBackend is null!");
    makeWindow(QUrl::fromLocalFile(QStringLiteral(KB_PARTIAL_PAGE)));
    QVERIFY(connection_);
    QVERIFY(window_->mainPageBackend());
    QVERIFY(!window_->calibrationBackend());
    QVERIFY(!window_->debugBackend());
    const QList<AxisSimpleBackend*> tiles = window_->mainAxisBackends();
    // The window takes as many tiles as the page offers, here two and one calibration tile, and
    // still numbers them from 1.
    QCOMPARE(tiles.size(), 2);
    QCOMPARE(tiles[0]->axisIndex(), 1);
    QCOMPARE(tiles[1]->axisIndex(), 2);
    QCOMPARE(window_->calibrationAxisBackends().size(), 1);
    QVERIFY(window_->pollManager());

    // The window still connects, probes and polls without the missing models.
    connectHand();
    QTRY_VERIFY(window_->pollManager()->isPollTimerActive());
    // Joint 2 is commanded through its tile, and its position has to come back by polling. Any
    // reading above 100 proves the round trip; the hand need not have reached 1500.
    tiles[1]->setPositionFromUi(1500);
    QTRY_VERIFY(tiles[1]->positionState() > 100);
}

void TstCorvMainWindow::unsupportedPageIsReported()
{
    QSignalSpy infos(window_.get(), &CorvMainWindow::showInfo);
    // The signal carries only the page's title; the window adds the rest of the sentence, so
    // "调试界面" becomes "调试界面暂不支持".
    emit window_->unsupportedPageClicked(QStringLiteral("调试界面"));
    QCOMPARE(infos.count(), 1);
    QCOMPARE(infos.first().at(0).toString(), QStringLiteral("提示"));
    QCOMPARE(infos.first().at(1).toString(), QStringLiteral("调试界面暂不支持"));
}

void TstCorvMainWindow::curveWindowFollowsTheDetailJoint()
{
    connectHand();
    MainPageBackend* mainPage = window_->mainPageBackend();
    AxisPlotBackend* plot = mainPage->axisPlotBackend();
    QVERIFY(plot);
    QQuickWindow* page = pageWindow(*window_);
    QObject* loader = page->findChild<QObject*>("axisPlotLoader");
    QVERIFY(loader);
    // Index 2 is joint 3. The detail joint is set before the curve window is asked for, as that
    // request names no joint itself.
    window_->mainAxisBackends()[2]->showDetails();
    QCOMPARE(mainPage->currentDetailJoint(), 3);
    mainPage->realtimePlotClicked();
    QVERIFY(plot->isVisible());
    // The loader has no item until the curve page is built, so the series can be looked up only
    // after this wait.
    QTRY_VERIFY(loader->property("item").value<QObject*>() != nullptr);
    // Samples arrive with the polls, hence a wait for at least two points rather than a check at
    // once.
    QTRY_VERIFY(plot->points(0).size() >= 2);
    auto* series = loader->property("item").value<QObject*>()->findChild<QObject*>("positionChart");
    QVERIFY(series);

    // The operator closes the window: the page and its series go, the
    // history stays; samples fed later touch nothing of the old page.
    plot->onWindowClosing();
    QTRY_VERIFY(loader->property("item").value<QObject*>() == nullptr);
    // Counted after the page has gone, so the growth below can only come from samples fed without
    // a page.
    const qsizetype kept = plot->points(0).size();
    // Sampling is started again with no series to draw into: the history has to grow all the same.
    plot->start();
    QTRY_VERIFY(plot->points(0).size() > kept);
    // A smaller limit trims the stored points at once: the size is checked before the event loop
    // could deliver another sample.
    plot->setCacheSize(2);
    QCOMPARE(plot->points(0).size(), 2);
    plot->stop();
}

void TstCorvMainWindow::shellDefaultSuffix_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("csv") << "CSV 文件 (*.csv)" << "csv";
    QTest::newRow("xlsx") << "Excel 文件 (*.xlsx)" << "xlsx";
    // With several filters the first one decides: "*.txt" gives txt and the later "(*)" is passed
    // over.
    QTest::newRow("text and all") << "Text Files (*.txt);;All Files (*)" << "txt";
    // An empty filter and a bare "*" both name no extension, and both fall back to txt.
    QTest::newRow("none") << "" << "txt";
    QTest::newRow("all only") << "All Files (*)" << "txt";
}

void TstCorvMainWindow::shellDefaultSuffix()
{
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    QVariant result;
    // An untyped QML function takes and returns QVariant. With QString arguments here invokeMethod
    // would not find it.
    QVERIFY(QMetaObject::invokeMethod(pageWindow(*window_), "defaultSuffix", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, filter)));
    QCOMPARE(result.toString(), suffix);
}

void TstCorvMainWindow::shellDialogsKeepTagsAndPaths()
{
    QQuickWindow* page = pageWindow(*window_);
    QObject* save = page->findChild<QObject*>("saveFileDialog");
    QVERIFY(save);
    // Blanks, '%', '#' and Chinese survive the trip into a URL and back.
    const QString folder = QStringLiteral("/tmp/a b/数据 #1%20");
    // The "%20" in the folder is literal text: decoding once too often would turn it into a blank,
    // and an unescaped "#" would cut the path off there.
    emit window_->showSaveFileDialog("first", "T", "CSV 文件 (*.csv)", folder, "r.csv");
    emit window_->showSaveFileDialog("second", "T2", "CSV 文件 (*.csv)", folder, "r.csv");
    // Only the latest request's tag is kept. The answer is routed by this tag, so keeping "first"
    // would send the chosen path to the wrong receiver.
    QCOMPARE(page->property("_saveFileTag").toString(), QStringLiteral("second"));
    QCOMPARE(save->property("title").toString(), QStringLiteral("T2"));
    QCOMPARE(save->property("defaultSuffix").toString(), QStringLiteral("csv"));
    const QUrl selected = save->property("selectedFile").toUrl();
    QCOMPARE(window_->fileUrlToLocalPath(selected), folder + "/r.csv");
    // Backslashes of a Windows-style folder become slashes.
    QCOMPARE(window_->localPathToFileUrl(QStringLiteral("/tmp\\a b\\x.txt")),
             QUrl::fromLocalFile(QStringLiteral("/tmp/a b/x.txt")));
    // Without a folder nothing is preselected.
    emit window_->showSaveFileDialog("third", "T3", "Text Files (*.txt);;All Files (*)", QString(), "r.txt");
    // The name r.txt differs from the r.csv used above, so a selection left from an earlier
    // request cannot be taken for this one.
    QVERIFY(!save->property("selectedFile").toUrl().toString().endsWith(QStringLiteral("r.txt")));
    QMetaObject::invokeMethod(save, "close");

    // An answer goes to the router with the kept tag: here the aging log.
    QTemporaryDir dir;
    // The request starts at the model this time: the window has to pass it on as a save dialog
    // with the log's own tag.
    emit window_->mainPageBackend()->saveLogFileRequested(QStringLiteral("log text"));
    QCOMPARE(page->property("_saveFileTag").toString(), QStringLiteral("mainPageSaveLog"));
    QMetaObject::invokeMethod(save, "close");
    const QString target = dir.filePath(QStringLiteral("日志 #1.txt"));
    // The dialog's answer is given by hand, with the tag which the page kept and a path that went
    // through the same URL conversion. The text must be in the file when this returns, as it is
    // read back straight away.
    window_->onFileDialogResult(page->property("_saveFileTag").toString(),
                                window_->fileUrlToLocalPath(QUrl::fromLocalFile(target)));
    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("log text"));

    // Messages and the toast.
    emit window_->showWarning("Title", "Body");
    QCOMPARE(page->property("_msgDialogTitle").toString(), QStringLiteral("Title"));
    QCOMPARE(page->property("_msgDialogMessage").toString(), QStringLiteral("Body"));
    // The first argument is shown in brackets before the message; an empty one still leaves the
    // "[]".
    emit window_->errorOccurred(QString(), QStringLiteral("lost"));
    // The window's own toast: the multi-device aging page has one too.
    QQuickItem* toast = itemNamed(itemNamed(page->contentItem(), QStringLiteral("toastBar")), QStringLiteral("toastLabel"));
    // The named bar is tried first and the whole page only as a fallback, which could find the
    // label of another toast.
    if (!toast)
        toast = page->findChild<QQuickItem*>("toastLabel");
    QVERIFY(toast);
    QCOMPARE(toast->property("text").toString(), QStringLiteral("[] lost"));

    // The text input opens empty with the request's placeholder.
    QObject* field = page->findChild<QObject*>("textInputField");
    QVERIFY(field);
    // Old text is put in beforehand, so an empty field afterwards proves that the request cleared
    // it.
    field->setProperty("text", "old");
    emit window_->showTextInputDialog("输入弹窗", "请输入动作名称:", "hint");
    QCOMPARE(field->property("text").toString(), QString());
    QCOMPARE(field->property("placeholderText").toString(), QStringLiteral("hint"));
}

void TstCorvMainWindow::englishTexts()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/app_en_US.qm")));
    // The translator has to be installed before retranslate(), which evaluates the QML texts
    // again; texts already on the page would otherwise stay Chinese.
    QCoreApplication::installTranslator(&english);
    window_->engine()->retranslate();
    QQuickItem* nav = itemNamed(pageWindow(*window_)->contentItem(), QStringLiteral("navButton1"));
    QVERIFY(nav);
    QCOMPARE(nav->property("text").toString(), QStringLiteral("Calibration"));
    QQuickItem* aging = itemNamed(pageWindow(*window_)->contentItem(), QStringLiteral("navButton3"));
    QVERIFY(aging);
    QCOMPARE(aging->property("text").toString(), QStringLiteral("Multi-Device Aging Test"));
    QQuickItem* tile = itemNamed(pageWindow(*window_)->contentItem(), QStringLiteral("calibrationTile0"));
    QVERIFY(tile);
    // Searched inside the first tile, so that a button of the same name elsewhere cannot answer
    // for it.
    QQuickItem* homing = itemNamed(tile, QStringLiteral("homingButton"));
    QVERIFY(homing);
    QCOMPARE(homing->property("text").toString(), QStringLiteral("Zero Calibration"));
    // The window's own messages are translated when they are raised.
    QSignalSpy warnings(window_.get(), &CorvMainWindow::showWarning);
    // With no hand connected the request is refused, which raises a message after the language has
    // changed.
    emit window_->mainPageBackend()->allPositionSetRequested({1, 2});
    QCOMPARE(warnings.first().at(1).toString(), QStringLiteral("No device connected, please connect first"));
    // The refusals that keep aging and the resistance test apart.
    QCOMPARE(english.translate("corvane::hmi::CorvMainWindow", "老化测试进行中，请先停止老化测试。"),
             QStringLiteral("An aging test is running; please stop it first."));
    // Looked up directly by class and source text, without opening either window. The Chinese text
    // must match the catalogue to the last punctuation mark, or translate() finds nothing and the
    // comparison fails.
    QCOMPARE(english.translate("corvane::hmi::MainPageBackend", "阻力测试窗口已打开，请先关闭阻力测试窗口。"),
             QStringLiteral("The resistance test window is open; please close it first."));
    QCOMPARE(english.translate("corvane::hmi::MainPageBackend", "老化测试"), QStringLiteral("Aging Test"));
    // The translator belongs to the whole application, so it is taken out again before the next
    // test expects Chinese texts.
    QCoreApplication::removeTranslator(&english);
}

QTEST_MAIN(TstCorvMainWindow)
#include "tst_corvmainwindow.moc"
