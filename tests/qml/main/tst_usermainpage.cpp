// The user main page on a real display (Xvfb), as the user role sees it
// against the simulated hand: navigation, the device information and motor
// panels, the message dialog and toast, the firmware file dialog and the
// gripper layout. Also leaves a screenshot of the connected page.

#include "app/AppContext.h"
#include "backends/control/ControlPanelBackend.h"
#include "backends/ota/OtaBackend.h"
#include "backends/user/Gr1Backend.h"
#include "backends/user/UserMainWindow.h"
#include "support/WindowHarness.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFontMetricsF>
#include <QTest>
#include <QUrl>

#include <utility>
#include "support/QuickItems.h"

using namespace corvane::hmi;
namespace kal = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

namespace {

using kbtest::itemNamed;
using kbtest::itemsNamed;
using kbtest::shown;
using kbtest::textOf;

} // namespace

class tst_UserMainPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void windowAndNavigation();
    void deviceInformationFills();
    void previewColumnAtDesignSize();
    void motorPanelEnablesTheHand();
    void messagesArePlainText();
    void firmwareDialogPassesTheFileIntact();
    void gripperLayout();
    void motorPictureFollowsTheProduct_data();
    void motorPictureFollowsTheProduct();
    void areaSwitchesAndMatrixClicks();

private:
    QQuickItem* root() const { return window_->contentItem(); }
    QString rowValue(const QString& key) const
    {
        QQuickItem* row = itemNamed(root(), "deviceInfoRow_" + key);
        return textOf(itemNamed(row, "value"));
    }
    QStringList shownNavLabels() const;

    std::unique_ptr<UserMainWindow> main_;
    QQuickWindow* window_ = nullptr;
    ConnectionBackend* connection_ = nullptr;
};

void tst_UserMainPage::initTestCase()
{
    sim::reset();
    // The meshes the build generated beside the tool, for the 3D preview.
    AppContext::overrideMeshRoot(QStringLiteral(KB_MESH_DIR));
    // The first answer waits long enough to see the linked-but-silent rows.
    window_ = usertest::openPage(main_, 600, 200);
    QVERIFY(window_);
    QCOMPARE(main_->findChild<QQmlApplicationEngine*>()->rootObjects().size(), 1);
    connection_ = main_->connectionBackend();
}

void tst_UserMainPage::cleanupTestCase()
{
    main_.reset();
    UserMainWindow::setTimingsForTesting(UserMainWindow::Timings{});
}

QStringList tst_UserMainPage::shownNavLabels() const
{
    QStringList labels;
    QQuickItem* bar = itemNamed(root(), "navBar");
    for (QQuickItem* cell : itemsNamed(bar, "navCell_0") + itemsNamed(bar, "navCell_1") + itemsNamed(bar, "navCell_2")
                                + itemsNamed(bar, "navCell_3") + itemsNamed(bar, "navCell_4")) {
        if (shown(cell))
            labels << cell->property("label").toString();
    }
    return labels;
}

void tst_UserMainPage::windowAndNavigation()
{
    QCOMPARE(window_->title(), QStringLiteral("Kaldor-Bench v2.7.2"));
    QCOMPARE(window_->visibility(), QWindow::Maximized);
    // The pressure matrix entry stays hidden: the window reports it unsupported.
    QCOMPARE(shownNavLabels(), QStringList({"主界面", "系统日志", "固件升级", "设置"}));
    // A hand's window builds no gripper pages (they are built when the
    // gripper's layout is first shown, see gripperLayout).
    QVERIFY(itemNamed(root(), "gr1PageLoader"));
    QVERIFY(!itemNamed(root(), "gr1Page"));
    QVERIFY(!itemNamed(root(), "gr1SettingsPage"));
    // Nor the hand's pages but the first, until each is shown.
    for (const char* page : {"pressureMatrixPage", "logPage", "otaPage", "settingsPage"})
        QVERIFY2(!itemNamed(root(), page), page);
    // Nor, on the first page, what it does not show yet: the action panel's
    // other tabs, and the 3D tactile readings of a hand without them.
    QVERIFY(!shown(itemNamed(root(), "tactile3DArea")));
    for (const char* part : {"actionStrip", "seqStepArea", "previewPressure3DPage"})
        QVERIFY2(!itemNamed(root(), part), part);
    // A tab is built when it is chosen.
    QQuickItem* actions = itemNamed(root(), "actionConfigPanel");
    for (const auto& [tab, part] : {std::pair{1, "actionStrip"}, std::pair{2, "seqStepArea"}}) {
        actions->setProperty("currentTab", tab);
        QTRY_VERIFY2(shown(itemNamed(actions, part)), part);
    }
    actions->setProperty("currentTab", 0);

    QQuickItem* center = itemNamed(root(), "centerPanel");
    QVERIFY(shown(center));
    QTest::mouseClick(window_, Qt::LeftButton, {},
                      itemNamed(root(), "navCell_2")->mapToScene(QPointF(40, 30)).toPoint());
    QCOMPARE(main_->currentPageIndex(), 2);
    QVERIFY(!center->isVisible());
    QVERIFY(shown(itemNamed(root(), "logPage")));
    QTest::mouseClick(window_, Qt::LeftButton, {},
                      itemNamed(root(), "navCell_3")->mapToScene(QPointF(40, 30)).toPoint());
    QCOMPARE(main_->currentPageIndex(), 3);
    QVERIFY(center->isVisible());
    main_->setCurrentPageIndex(0);

    // The page keeps the theme's scale at the window's size.
    const qreal expected = std::min(window_->width() / 1200.0, window_->height() / 800.0);
    QVERIFY(qAbs(itemNamed(root(), "navBar")->width() - std::round(80 * expected)) <= 1.0);
}

void tst_UserMainPage::deviceInformationFills()
{
    for (const char* key : {"productModel", "upperComputer", "swVersion", "serialNumber"})
        QCOMPARE(rowValue(key), QStringLiteral("未连接"));

    kal::sim::HandScript script;
    script.productModel = "KALDOR-M1";
    script.serialNumber = "SN-2025-0042";
    script.softwareVersion = kal::Version{2, 4, 6, 0};
    sim::setNextHandScript(script);
    connection_->setProductIndex(0);
    emit connection_->sliderConnectionChangedByUser(true);
    QVERIFY(connection_->hand());

    // Linked, not yet answering: zeros, and the host version.
    QCOMPARE(rowValue("upperComputer"), QStringLiteral("2.7.2"));
    QCOMPARE(rowValue("productModel"), QStringLiteral("0"));
    QCOMPARE(rowValue("serialNumber"), QStringLiteral("0"));

    QTRY_COMPARE_WITH_TIMEOUT(rowValue("swVersion"), QStringLiteral("2.4.6"), 5000);
    QCOMPARE(rowValue("productModel"), QStringLiteral("KALDOR-M1"));
    QQuickItem* model = itemNamed(itemNamed(root(), "deviceInfoRow_productModel"), "value");
    QCOMPARE(model->property("textFormat").toInt(), 0); // Text.PlainText: device texts are never markup
    QCOMPARE(rowValue("serialNumber"), QStringLiteral("SN-2025-0042"));
    QCOMPARE(rowValue("voltage"), QStringLiteral("24000 mV"));

    // A value's tip, built the first time the pointer rests on it, shows the
    // whole value.
    QQuickItem* serial = itemNamed(itemNamed(root(), "deviceInfoRow_serialNumber"), "value");
    QVERIFY(!kbtest::objectNamed(serial, "valueToolTip"));
    QTest::mouseMove(window_, serial->mapToScene(QPointF(serial->width() / 2, serial->height() / 2)).toPoint());
    QObject* tip = nullptr;
    QTRY_VERIFY((tip = kbtest::objectNamed(serial, "valueToolTip")) && tip->property("opened").toBool());
    QCOMPARE(textOf(tip->property("contentItem").value<QQuickItem*>()), QStringLiteral("SN-2025-0042"));
    QTest::mouseMove(window_, QPoint(1, 1));
    QTRY_VERIFY(!tip->property("visible").toBool());
    QCOMPARE(rowValue("dof"), QStringLiteral("10"));

    // The joint matrix follows the poll.
    QQuickItem* matrix = itemNamed(root(), "jointStateMatrixPanel");
    QVERIFY(shown(matrix));
    connection_->hand()->SetJointPosition(1, 1500);
    QTRY_VERIFY_WITH_TIMEOUT(textOf(itemNamed(itemNamed(matrix, "cell_0_0"), "cellLabel")).toInt() > 100, 5000); // joint 1, position

    // A picture of the page with its hand, for the documentation, at the
    // size of a maximized window on a full-HD screen.
    window_->resize(1920, 1080);
    QTRY_COMPARE(itemNamed(root(), "navBar")->width(), 108.0); // scale min(1.6, 1.35)
    const QImage shot = window_->grabWindow();
    QVERIFY(!shot.isNull());
    const QString dir = QDir::currentPath() + "/screenshots";
    QDir().mkpath(dir);
    QVERIFY(shot.save(dir + "/user_main_page.png"));
}

void tst_UserMainPage::previewColumnAtDesignSize()
{
    // The window without a window manager: the design size. The curve column
    // and the hub keep their width, the preview column keeps room for its
    // views, and the row scrolls sideways under its bar.
    QVERIFY(connection_->hand());
    window_->resize(1200, 800);
    QTRY_COMPARE(itemNamed(root(), "navBar")->width(), 80.0);
    QCOMPARE(itemNamed(root(), "jointCurveColumn")->width(), 320.0);
    QCOMPARE(itemNamed(root(), "controlHubPanel")->width(), 320.0);
    QQuickItem* flick = itemNamed(root(), "mainPageFlick");
    QTRY_COMPARE(flick->property("contentWidth").toReal(), 320.0 + 8 + 320 + 8 + 360);
    QVERIFY(shown(itemNamed(root(), "mainPageScrollBar")));
    QCOMPARE(itemNamed(root(), "previewColumn")->width(), 360.0);

    const auto inside = [](QQuickItem* item, QQuickItem* frame) {
        const QRectF r = item->mapRectToItem(frame, QRectF(0, 0, item->width(), item->height()));
        return r.left() >= 0 && r.top() >= 0 && r.right() <= frame->width() + 0.5
            && r.bottom() <= frame->height() + 0.5;
    };

    // Scrolled to its end, the row shows the whole preview column.
    flick->setProperty("contentX", flick->property("contentWidth").toReal() - flick->width());
    QQuickItem* actions = itemNamed(root(), "actionConfigPanel");
    QTRY_VERIFY(inside(actions, root()));
    for (const char* name : {"tab0", "tab1", "tab2", "presetTile0"}) {
        QQuickItem* item = itemNamed(actions, name);
        QVERIFY(shown(item));
        QVERIFY2(inside(item, actions), name);
    }

    // The raw tactile picture of the connected KaldorM1 beside its seven force cards.
    QQuickItem* tactile = itemNamed(root(), "tactilePreviewPanel");
    QTRY_VERIFY_WITH_TIMEOUT(shown(tactile) && shown(itemNamed(tactile, "previewRawCanvas")), 5000);
    QVERIFY(inside(tactile, root()));
    const QList<QQuickItem*> cards = itemsNamed(itemNamed(tactile, "forceListCol"), "forceCard");
    QCOMPARE(cards.size(), 7);
    QTRY_VERIFY_WITH_TIMEOUT(itemNamed(tactile, "previewRawCanvas")->property("pressureData").toMap().value("5")
                                     .toList().size() == 78, 5000);

    // The 3D view shows the connected hand inside its area, with its whole status line.
    QQuickItem* modelArea = itemNamed(root(), "modelArea");
    QVERIFY(shown(modelArea));
    QVERIFY(inside(modelArea, root()));
    // The scene is loaded after the page.
    QQuickItem* view3d = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((view3d = itemNamed(modelArea, "handView3D")) != nullptr, 5000);
    QVERIFY2(shown(view3d), qPrintable(QStringLiteral("%1x%2").arg(view3d->width()).arg(view3d->height())));
    QVERIFY(inside(view3d, modelArea));
    QQuickItem* status = itemNamed(modelArea, "modelStatusText");
    QCOMPARE(textOf(status), QStringLiteral("● 已连接 · 实时同步中"));
    QVERIFY(!status->property("truncated").toBool());

    QTest::qWait(200); // the 3D view's frame at its new place
    const QImage shot = window_->grabWindow();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QDir::currentPath() + "/screenshots/user_main_page_1200x800.png"));
    flick->setProperty("contentX", 0);
}

void tst_UserMainPage::motorPanelEnablesTheHand()
{
    QVERIFY(connection_->hand());
    QQuickItem* panel = itemNamed(root(), "handMotorPanel");
    QCOMPARE(itemNamed(panel, "motorPicture")->property("source").toUrl(), QUrl("qrc:/images/hand.png"));
    QVERIFY(shown(itemNamed(panel, "motorPicture")));
    QQuickItem* enable = itemNamed(panel, "enableButton");
    QQuickItem* disable = itemNamed(panel, "disableButton");
    QVERIFY(shown(enable));
    const int id = sim::handId(*connection_->hand());

    QTest::mouseClick(window_, Qt::LeftButton, {}, enable->mapToScene(QPointF(10, 8)).toPoint());
    QTRY_VERIFY(sim::state(*connection_->hand()).motorsEnabled);
    QCOMPARE(enable->property("variant").toString(), QStringLiteral("primary"));
    QCOMPARE(disable->property("variant").toString(), QStringLiteral("secondary"));
    QTest::mouseClick(window_, Qt::LeftButton, {}, disable->mapToScene(QPointF(10, 8)).toPoint());
    QTRY_VERIFY(!sim::state(*connection_->hand()).motorsEnabled);
    QCOMPARE(enable->property("variant").toString(), QStringLiteral("secondary"));
    QVERIFY(sim::journalCount("SetMotorEnable", id) >= 2);
}

void tst_UserMainPage::messagesArePlainText()
{
    emit main_->showWarning("first", "one");
    emit main_->showInfo("连接失败", "<i>device</i> #2 & 100%");
    QQuickItem* text = itemNamed(window_->contentItem()->parentItem() ? window_->contentItem()->parentItem() : root(),
                                 "msgDialogText");
    QVERIFY(text);
    QTRY_VERIFY(shown(text));
    QCOMPARE(textOf(text), QStringLiteral("<i>device</i> #2 & 100%"));
    QCOMPARE(text->property("textFormat").toInt(), 0);

    emit main_->errorOccurred("ZLGCAN", "bus off");
    QQuickItem* toast = itemNamed(root(), "toastBar");
    QVERIFY(toast);

    QObject* dialog = window_->findChild<QObject*>("msgDialog");
    QVERIFY(dialog);
    QVERIFY(dialog->property("opened").toBool());
    QMetaObject::invokeMethod(dialog, "close");
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

void tst_UserMainPage::firmwareDialogPassesTheFileIntact()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("固件 v1 100%#a.bin");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(10, 'x'));
    f.close();

    // Stop the update before it starts: only the file hand-over is of interest.
    sim::addFault(*connection_->hand(), {sim::FaultKind::Throw, "UpdateFirmware", 1, 0, 0, "not now"});
    QObject* dialog = window_->findChild<QObject*>("otaFirmwareDialog");
    QVERIFY(dialog);
    dialog->setProperty("selectedFile", QUrl::fromLocalFile(path));
    QMetaObject::invokeMethod(dialog, "accepted");
    OtaBackend* ota = main_->otaBackend();
    QTRY_VERIFY(ota->logText().contains("已选择固件: " + path));
    QTRY_VERIFY_WITH_TIMEOUT(ota->logText().contains("升级异常: not now"), 5000);

    // The log is set in a monospaced font: narrow and wide letters take the
    // same room. (Fontconfig's fixed-pitch flag is not asked: some monospaced
    // fonts lack it.)
    main_->setCurrentPageIndex(3); // the firmware page is built when first shown
    QQuickItem* log = nullptr;
    QTRY_VERIFY((log = itemNamed(root(), "otaLog")));
    const QFont font = log->property("font").value<QFont>();
    const QFontMetricsF metrics(font);
    QVERIFY(metrics.horizontalAdvance("iiii") > 0);
    QCOMPARE(metrics.horizontalAdvance("iiii"), metrics.horizontalAdvance("WWWW"));
    main_->setCurrentPageIndex(0);
}

void tst_UserMainPage::gripperLayout()
{
    emit connection_->sliderConnectionChangedByUser(false);
    connection_->setProductIndex(6); // GrapnelG1
    QVERIFY(main_->isGr1Product());
    QTRY_COMPARE(shownNavLabels(), QStringList({"控制", "系统日志", "设置"}));
    QVERIFY(!itemNamed(root(), "jointStateMatrixPanel")->isVisible());
    QVERIFY(!itemNamed(root(), "areaControlsRow")->isVisible());
    QVERIFY(shown(itemNamed(root(), "centerPanel")));

    const int usb = connection_->connectionTypeNames().indexOf("USB");
    QVERIFY(usb >= 0);
    connection_->setSerialPortEnumerator([] { return QStringList{"ttySIM0"}; });
    connection_->setConnectionTypeIndex(usb);
    connection_->onPortRefreshTimer();
    emit connection_->sliderConnectionChangedByUser(true);
    QTRY_VERIFY_WITH_TIMEOUT(main_->gr1Backend()->supportsCalibration(), 5000);
    QTRY_COMPARE(shownNavLabels(), QStringList({"控制", "系统日志", "固件升级", "设置"}));

    QQuickItem* page = itemNamed(root(), "gr1Page");
    QVERIFY(shown(page));
    QTRY_COMPARE(itemsNamed(page, "slider").size(), 5);
    QCOMPARE(textOf(itemNamed(page, "modeLine")), QStringLiteral("USB 模式"));
    QVERIFY(shown(itemNamed(page, "calibrationButton")));
    QVERIFY(!itemNamed(page, "faultPanel")->isVisible());

    // Typed values are held to the slider's range; text without a number gives the minimum.
    const int id = sim::handId(*connection_->hand());
    QQuickItem* input = itemNamed(itemNamed(page, "sliderCard_0"), "valueInput");
    QVERIFY(input);
    const auto submit = [&](const QString& text) {
        input->setProperty("text", text);
        QMetaObject::invokeMethod(input, "accepted");
    };
    sim::clearJournal();
    submit("300");
    submit("abc");
    submit("12.5xyz");
    QStringList positions;
    for (const sim::JournalEntry& e : sim::journal()) {
        if (e.hand == id && e.operation == "SendUsbCommand")
            positions << QString::fromStdString(e.text).section(',', 0, 0);
    }
    QCOMPARE(positions, QStringList({"SendUsbCommand(position=100", "SendUsbCommand(position=0",
                                     "SendUsbCommand(position=12.5"}));
    QCOMPARE(textOf(input), QStringLiteral("12.5"));

    // The field shows the value sent after a clamp, also when the stored
    // value was already there.
    submit("300");
    QCOMPARE(textOf(input), QStringLiteral("100.0"));
    submit("500");
    QCOMPARE(textOf(input), QStringLiteral("100.0"));
    submit("-7");
    QCOMPARE(textOf(input), QStringLiteral("0.0"));
    submit("-9");
    QCOMPARE(textOf(input), QStringLiteral("0.0"));
}

void tst_UserMainPage::motorPictureFollowsTheProduct_data()
{
    QTest::addColumn<int>("productIndex");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("buttons");
    // Catalogue positions: M1, M2, M3, M4, M5, G3, G1.
    QTest::newRow("KaldorM2") << 1 << "qrc:/images/hand_k12_motors.png" << false;
    QTest::newRow("KaldorM3") << 2 << "qrc:/images/hand_m3.png" << true;
    QTest::newRow("KaldorM4") << 3 << "" << false;
    QTest::newRow("KaldorM5 shares k10 but has no picture") << 4 << "" << false;
    QTest::newRow("GrapnelG3") << 5 << "" << false;
    QTest::newRow("KaldorM1") << 0 << "qrc:/images/hand.png" << true;
}

void tst_UserMainPage::motorPictureFollowsTheProduct()
{
    QFETCH(int, productIndex);
    QFETCH(QString, picture);
    QFETCH(bool, buttons);
    if (connection_->isPhysicallyConnected())
        emit connection_->sliderConnectionChangedByUser(false);
    connection_->setProductIndex(productIndex);
    QQuickItem* panel = itemNamed(root(), "handMotorPanel");
    QQuickItem* image = itemNamed(panel, "motorPicture");
    QQuickItem* row = itemNamed(panel, "enableRow");
    QCOMPARE(image->property("source").toUrl(), QUrl(picture));
    QCOMPARE(image->isVisible(), !picture.isEmpty());
    QCOMPARE(row->isVisible(), buttons);
    QCOMPARE(row->height() > 0, buttons);
    if (!picture.isEmpty())
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready: the picture is in the resources
}

void tst_UserMainPage::areaSwitchesAndMatrixClicks()
{
    main_->setCurrentPageIndex(0);
    const QList<QQuickItem*> chips = itemsNamed(root(), "areaControlChip");
    QCOMPARE(chips.size(), 5);
    QQuickItem* tactile = nullptr;
    QQuickItem* curve = nullptr;
    for (QQuickItem* chip : chips) {
        if (chip->property("controlId").toString() == "tactile")
            tactile = chip;
        if (chip->property("controlId").toString() == "curve")
            curve = chip;
    }
    QVERIFY(tactile && curve);
    QVERIFY(main_->tactilePollEnabled());
    QTest::mouseClick(window_, Qt::LeftButton, {}, tactile->mapToScene(QPointF(20, 8)).toPoint());
    QVERIFY(!main_->tactilePollEnabled());
    main_->setTactilePollEnabled(true); // the switch follows the window
    QTRY_VERIFY(tactile->property("checked").toBool());
    QTest::mouseClick(window_, Qt::LeftButton, {}, curve->mapToScene(QPointF(20, 8)).toPoint());
    QQuickItem* column = itemNamed(root(), "jointCurveColumn");
    QVERIFY(!column->isVisible());
    QTest::mouseClick(window_, Qt::LeftButton, {}, curve->mapToScene(QPointF(20, 8)).toPoint());
    QVERIFY(column->isVisible());

    // A click on a matrix cell from the firmware page opens page 0 and its curve.
    main_->setCurrentPageIndex(3);
    QQuickItem* cell = itemNamed(itemNamed(root(), "jointStateMatrixPanel"), "cell_1_1"); // joint 2, current
    QVERIFY(shown(cell));
    QTest::mouseClick(window_, Qt::LeftButton, {}, cell->mapToScene(QPointF(5, 5)).toPoint());
    QCOMPARE(main_->currentPageIndex(), 0);
    QQuickItem* charts = itemNamed(column, "curveCharts");
    QTRY_COMPARE(charts->property("count").toInt(), 1);
    QTest::mouseClick(window_, Qt::LeftButton, {}, cell->mapToScene(QPointF(5, 5)).toPoint());
    QCOMPARE(charts->property("count").toInt(), 1); // the same cell adds no second chart
}

QTEST_MAIN(tst_UserMainPage)
#include "tst_usermainpage.moc"
