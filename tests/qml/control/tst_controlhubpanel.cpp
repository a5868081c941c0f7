// The control hub panel and the log panel on a real display (Xvfb), inside
// the user main page against the simulated hand: the rows of every mode, the
// debounce field, the action combo with execute, the save, delete and import
// dialogs, the voltage fields, the log panel's buttons; and a screenshot of
// the page while a sequence plays.

#include "app/AppContext.h"
#include "backends/control/ActionConfigService.h"
#include "backends/control/ControlPanelBackend.h"
#include "backends/user/UserMainWindow.h"
#include "support/WindowHarness.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFontMetricsF>
#include <QTest>
#include "support/QuickItems.h"

using namespace corvane::hmi;
namespace kal = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

namespace {

using kbtest::anyItemNamed;
using kbtest::objectNamed;
using kbtest::shown;
using kbtest::shownLog;

// An item inside a dialog: dialogs live in the window overlay, not under the panel.
QQuickItem* inDialog(QObject* dialog, const QString& name)
{
    return anyItemNamed(dialog->property("contentItem").value<QQuickItem*>(), name);
}

// Splits the log into its non-empty lines, prefix included, so that messages can be filtered and
// counted. An empty log gives an empty list.
QStringList logLines(const ControlPanelBackend& hub)
{
    return hub.logText().split('\n', Qt::SkipEmptyParts);
}

} // namespace

// The tests share one window and run in the order declared. Those that depend on a product connect
// it themselves, except that saveAndDeleteDialogs and importConfirmation go on with the one from
// actionComboAndExecute. logPanel changes the page and has to return to page 0 for the test after
// it.
class tst_ControlHubPanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void rowsFollowTheMode();
    void debounceField();
    void actionComboAndExecute();
    void saveAndDeleteDialogs();
    void importConfirmation();
    void voltageFields();
    void logPanel();
    void playingASequence();

private:
    QQuickItem* root() const { return window_->contentItem(); }
    QQuickItem* panel() const { return anyItemNamed(root(), "controlHubPanel"); }
    ControlPanelBackend& hub() const { return *main_->controlPanelBackend(); }
    // Connects the product at this index, as if the user moved the switch. It gives false if there
    // is no hand right after the signal or if the vendor information does not arrive within 5 s.
    bool connectProduct(int index)
    {
        auto* connection = main_->connectionBackend();
        // A hand still connected is released first, so the product index changes only while
        // nothing is connected.
        if (connection->hand())
            emit connection->sliderConnectionChangedByUser(false);
        connection->setProductIndex(index);
        emit connection->sliderConnectionChangedByUser(true);
        return connection->hand() && QTest::qWaitFor([this] { return main_->vendorInfoReceived(); }, 5000);
    }
    void click(QQuickItem* item)
    {
        QVERIFY(shown(item));
        // The centre of the item is mapped to window coordinates, which is what mouseClick
        // expects.
        QTest::mouseClick(window_, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // The page's message dialog (outcomes of the hub's library operations) is
    // modal: read and close it before the next click.
    QString takeMessage()
    {
        // A dialog that is missing or does not open within 2 s gives an empty string, so the
        // caller's comparison with the expected title fails instead of the test hanging.
        QObject* dialog = objectNamed(root(), "msgDialog");
        if (!dialog || !QTest::qWaitFor([dialog] { return dialog->property("visible").toBool(); }, 2000))
            return QString();
        // The title is read before closing, while it still belongs to the outcome being checked.
        const QString text = dialog->property("title").toString();
        QMetaObject::invokeMethod(dialog, "close");
        // Waits for the dialog to be gone, as it would otherwise take the next click.
        QTest::qWaitFor([dialog] { return !dialog->property("visible").toBool(); }, 2000);
        return text;
    }
    // joint counts from 0 here, while the headers and the commands sent to the hand count from 1.
    QQuickItem* block(int joint) const { return anyItemNamed(panel(), QStringLiteral("jointBlock%1").arg(joint)); }
    // The rows of a mode are built the first time the mode needs them: one
    // not built yet is not shown either.
    bool rowShown(int joint, const char* name) const
    {
        // isVisible() is also false when a parent is hidden, so this answers whether the user can
        // see the row, provided that the panel's page is the current one.
        QQuickItem* row = anyItemNamed(block(joint), name);
        return row && row->isVisible();
    }

    std::unique_ptr<UserMainWindow> main_;
    QQuickWindow* window_ = nullptr;
};

void tst_ControlHubPanel::initTestCase()
{
    sim::reset();
    // The factory sets of the source tree stand for the ones beside the executable.
    setHubExecutableDirForTests(qEnvironmentVariable("KB_SOURCE_DIR"));
    // Actions and sequences saved by an earlier run are removed before the window opens; a
    // leftover 我的动作 or 新一 would upset the checks on saving and importing.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir(data + "/actions").removeRecursively();
    QDir(data + "/sequences").removeRecursively();
    // The meshes the build generated beside the tool, for the 3D preview of the picture.
    AppContext::overrideMeshRoot(QStringLiteral(KB_MESH_DIR));
    window_ = usertest::openPage(main_, 20, 150);
    QVERIFY(window_);
    // The same starting size for all tests; playingASequence enlarges the window for its picture
    // and then returns to it.
    window_->resize(1200, 800);
    QVERIFY(shown(panel()));
}

void tst_ControlHubPanel::cleanupTestCase()
{
    // The window is destroyed before the static settings go back to their defaults, so it never
    // runs with half of them changed.
    main_.reset();
    UserMainWindow::setTimingsForTesting(UserMainWindow::Timings{});
    setHubExecutableDirForTests(QString());
}

void tst_ControlHubPanel::rowsFollowTheMode()
{
    QVERIFY(connectProduct(1)); // KaldorM2: every single mode
    QTRY_COMPARE(anyItemNamed(panel(), "sliderColumn")->property("visible").toBool(), true);
    // Block 11 is the last of the twelve joints of this product, so waiting for it means that the
    // others can be looked up too.
    QTRY_VERIFY(block(11));
    QCOMPARE(anyItemNamed(block(0), "jointHeader")->property("text").toString(), QString("1#食指侧摆1"));
    struct Case {
        int id;
        bool position, velocity, torque, voltage;
        QString velocityName, torqueName;
    };
    // The position row stays in all modes but the voltage mode, which replaces it with its own
    // field. The two torque modes share a row whose label changes its unit, from mA to 0.01N.
    const QList<Case> cases{
        {ControlConfig::Position, true, false, false, false, "", ""},
        {ControlConfig::Velocity, true, true, false, false, "速度(tick/s)", ""},
        {ControlConfig::Torque, true, false, true, false, "", "力矩(mA)"},
        {ControlConfig::Voltage, false, false, false, true, "", ""},
        {ControlConfig::PositionTorque, true, false, true, false, "", "力矩(0.01N)"},
    };
    auto* combo = anyItemNamed(panel(), "hubModeCombo");
    // Opened in the position mode, the window has not built the rows of the others.
    QCOMPARE(hub().hubControlModeIds().value(hub().currentHubControlModeIndex()).toInt(), int(ControlConfig::Position));
    // This has to run before the first mode change, because a row once built stays and is merely
    // hidden. The second argument puts the name of the row in the failure message.
    for (const char* other : {"velocityRow", "torqueRow", "voltageInput"})
        QVERIFY2(!anyItemNamed(block(0), other), other);
    for (const Case& c : cases) {
        // The backend is set by position in the list and not by mode id, so the id is translated
        // first.
        const int index = hub().hubControlModeIds().indexOf(c.id);
        hub().setCurrentHubControlModeIndex(index);
        // The combo is polled until it has followed the backend; the rows are then read without
        // further waiting.
        QTRY_COMPARE(combo->property("currentIndex").toInt(), index);
        QCOMPARE(rowShown(0, "positionRow"), c.position);
        QCOMPARE(rowShown(0, "velocityRow"), c.velocity);
        QCOMPARE(rowShown(0, "torqueRow"), c.torque);
        QCOMPARE(rowShown(0, "voltageInput"), c.voltage);
        QCOMPARE(anyItemNamed(panel(), "confirmAllVoltagesButton")->isVisible(), c.voltage);
        if (c.velocity)
            QCOMPARE(anyItemNamed(block(0), "velocityRow")->property("name").toString(), c.velocityName);
        // The limit of the torque row depends on the mode as well as on the joint, so it is
        // compared with the backend's answer for this very mode.
        if (c.torque) {
            QCOMPARE(anyItemNamed(block(0), "torqueRow")->property("name").toString(), c.torqueName);
            QCOMPARE(anyItemNamed(block(0), "torqueRow")->property("maximumValue").toInt(),
                     hub().torqueMaxForMode(c.id, 0));
        }
    }
    // Leaves the combined torque mode, so that the position rows are checked in the mode the
    // window opened with.
    hub().setCurrentHubControlModeIndex(0);
    // The position row shows the slider value and the polled position.
    auto* row = anyItemNamed(block(2), "positionRow");
    QCOMPARE(row->property("maximumValue").toInt(), hub().positionMax());
    // One value for each of the twelve joints, as a poll of the hand would deliver. 321 must
    // appear as the polled position, which the row keeps apart from its slider value.
    hub().updateDataLabels(std::vector<uint16_t>(12, 321));
    QTRY_COMPARE(row->property("firmwareValue").toDouble(), 321.0);
}

// The field and the backend must agree after each step. 600 is cut to 500 and the field shows the
// corrected number, an empty field returns to the 500 in force, and a change made in the backend
// appears without a click.
void tst_ControlHubPanel::debounceField()
{
    auto* field = anyItemNamed(panel(), "debounceInput");
    QCOMPARE(field->property("text").toString(), QString::number(main_->debounceIntervalMs()));
    field->setProperty("text", "600");
    click(anyItemNamed(panel(), "debounceConfirmButton"));
    QCOMPARE(main_->debounceIntervalMs(), 500);
    QCOMPARE(field->property("text").toString(), QString("500"));
    field->setProperty("text", "");
    click(anyItemNamed(panel(), "debounceConfirmButton"));
    QCOMPARE(field->property("text").toString(), QString("500"));
    main_->setDebounceIntervalMs(80);
    QTRY_COMPARE(field->property("text").toString(), QString("80"));
}

void tst_ControlHubPanel::actionComboAndExecute()
{
    QVERIFY(connectProduct(0)); // KaldorM1 with its factory actions
    auto* combo = anyItemNamed(panel(), "hubActionCombo");
    // The model is read after this wait, so the list surely holds the factory actions when the
    // index is taken from it.
    QTRY_VERIFY(hub().actionNames().contains("握拳"));
    const QStringList names = combo->property("model").toStringList();
    QCOMPARE(names.first(), QString("None"));
    const int fist = names.indexOf("握拳");
    QVERIFY(fist > 0);
    // Emits the signal that a user's choice would emit. Setting currentIndex alone would not load
    // the action.
    QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, fist));
    const std::vector<uint16_t> pose = ActionConfigService::instance()->actionPositions("握拳");
    // Joint 4 stands for the whole pose: its slider must take the value stored for the action.
    QTRY_COMPARE(hub().sliderValues().at(4).toInt(), int(pose[4]));
    QCOMPARE(combo->property("lastSelectedAction").toString(), QString("握拳"));
    const int handId = sim::handId(*main_->connectionBackend()->hand());
    // Cleared after the action has been chosen, so that the positions found below come from the
    // execute button.
    sim::clearJournal();
    click(anyItemNamed(panel(), "executeButton"));
    QTRY_VERIFY(!sim::journalTexts(handId).empty());
    bool sent = false;
    // Compares just the start of the command, up to the first position, which must be the first
    // value of the pose.
    for (const std::string& line : sim::journalTexts(handId))
        sent = sent || QString::fromStdString(line).startsWith("SetAllJointPositions(positions=[" + QString::number(pose[0]));
    QVERIFY(sent);
    // Picking "None" changes no row.
    const QVariantList before = hub().sliderValues();
    QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 0));
    QCOMPARE(hub().sliderValues(), before);
}

void tst_ControlHubPanel::saveAndDeleteDialogs()
{
    // The dialogs are built the first time they open.
    QVERIFY(!objectNamed(panel(), "actionNameDialog"));
    // Has to be checked before anything opens the dialogs, because they are kept once they are
    // built.
    QVERIFY(!objectNamed(panel(), "deleteActionDialog"));
    click(anyItemNamed(panel(), "saveActionButton"));
    QObject* dialog = nullptr;
    // The pointer is set inside the retried expression, so the search is repeated until the dialog
    // exists and is visible.
    QTRY_VERIFY((dialog = objectNamed(panel(), "actionNameDialog")) && dialog->property("visible").toBool());
    auto* input = inDialog(dialog, "actionNameInput");
    QVERIFY(input);
    input->setProperty("text", "我的动作");
    QMetaObject::invokeMethod(dialog, "accept");
    QTRY_VERIFY(hub().actionNames().contains("我的动作"));
    // The input is emptied after saving, so the next opening does not offer the old name.
    QCOMPARE(input->property("text").toString(), QString());
    QCOMPARE(takeMessage(), QString("保存动作"));

    // A factory action cannot be deleted: the notice has a single button.
    auto* combo = anyItemNamed(panel(), "hubActionCombo");
    // Emits the combo's delete request with the name of a factory action, which must lead to a
    // notice instead of a question.
    QMetaObject::invokeMethod(combo, "itemDeleteRequested", Q_ARG(QString, QString("握拳")));
    QObject* del = nullptr;
    QTRY_VERIFY((del = objectNamed(panel(), "deleteActionDialog")) && del->property("visible").toBool());
    QCOMPARE(del->property("deletable").toBool(), false);
    QCOMPARE(del->property("showCancel").toBool(), false);
    QCOMPARE(del->property("okText").toString(), QString("知道了"));
    // Accepting the notice must do no more than close it: the action is still listed afterwards.
    QMetaObject::invokeMethod(del, "accept");
    QVERIFY(hub().actionNames().contains("握拳"));
    // A QML function without declared types takes its arguments as QVariant, hence the Q_ARG type.
    // For "None" the dialog must not open at all.
    QMetaObject::invokeMethod(del, "ask", Q_ARG(QVariant, QString("None")));
    QVERIFY(!del->property("visible").toBool());

    // Deleting the shown custom action puts the combo back on "None".
    QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, hub().actionNames().indexOf("我的动作")));
    // The custom action has to be the one shown before it is deleted, otherwise the return to
    // "None" would not be tested.
    QTRY_COMPARE(combo->property("currentText").toString(), QString("我的动作"));
    QMetaObject::invokeMethod(del, "ask", Q_ARG(QVariant, QString("我的动作")));
    QTRY_VERIFY(del->property("visible").toBool());
    QCOMPARE(del->property("okVariant").toString(), QString("danger"));
    QMetaObject::invokeMethod(del, "accept");
    QVERIFY(!hub().actionNames().contains("我的动作"));
    QCOMPARE(takeMessage(), QString("删除动作"));
    // Both the index and the remembered name are reset, so the combo no longer refers to an action
    // that is gone.
    QTRY_COMPARE(combo->property("currentIndex").toInt(), 0);
    QCOMPARE(combo->property("lastSelectedAction").toString(), QString());
}

void tst_ControlHubPanel::importConfirmation()
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/import.json";
    QJsonArray actions;
    // 握拳 exists already and the other two names are new, so the question has to count one action
    // to overwrite and two to add.
    for (const QString& name : {QStringLiteral("握拳"), QStringLiteral("新一"), QStringLiteral("新二")}) {
        QJsonObject o{{"name", name}};
        for (int i = 1; i <= 10; ++i)
            o.insert(QStringLiteral("pos_axis_%1").arg(i), 100);
        actions.append(o);
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(actions).toJson());
    f.close();
    QVERIFY(!objectNamed(panel(), "importConfirmDialog"));
    // The file is given as a URL here and as a plain path the second time; both forms have to
    // work.
    hub().loadActionsJson(QUrl::fromLocalFile(file).toString());
    QObject* confirm = nullptr;
    QTRY_VERIFY((confirm = objectNamed(panel(), "importConfirmDialog")) && confirm->property("visible").toBool());
    QCOMPARE(confirm->property("okVariant").toString(), QString("danger"));
    QCOMPARE(inDialog(confirm, "importHeadline")->property("text").toString(),
             QString("其中 1 个同名动作将被覆盖，且无法撤销。"));
    QCOMPARE(confirm->property("listText").toString(), QString("覆盖（1 个）\n  握拳\n\n新增（2 个）\n  新一\n  新二"));
    // Refusing must import nothing and must also drop the pending token, so the file has to be
    // loaded again before it can be accepted.
    QMetaObject::invokeMethod(confirm, "reject");
    QTRY_VERIFY(!confirm->property("visible").toBool());
    QVERIFY(!hub().actionNames().contains("新一"));
    QVERIFY(hub().pendingImportToken().isEmpty());
    hub().loadActionsJson(file);
    QTRY_VERIFY(confirm->property("visible").toBool());
    QMetaObject::invokeMethod(confirm, "accept");
    QTRY_VERIFY(hub().actionNames().contains("新一"));
    QCOMPARE(takeMessage(), QString("导入动作文件"));
}

void tst_ControlHubPanel::voltageFields()
{
    QVERIFY(connectProduct(1));
    QTRY_VERIFY(block(11));
    // The place of the voltage mode in the list is looked up by its id, as the setter takes an
    // index.
    hub().setCurrentHubControlModeIndex(hub().hubControlModeIds().indexOf(ControlConfig::Voltage));
    auto* field = anyItemNamed(block(0), "voltageInput");
    QTRY_VERIFY(field->isVisible());
    field->forceActiveFocus();
    field->setProperty("text", "");
    // The keys go to the item with the focus, one character at a time. The last 0 would make 1500,
    // which is above the limit, so field and backend both end at 1000.
    for (char c : QByteArray("1500"))
        QTest::keyClick(window_, c);
    QCOMPARE(field->property("text").toString(), QString("1000"));
    QCOMPARE(hub().singleCtrlVoltageValues().at(0).toInt(), 1000);
    const int handId = sim::handId(*main_->connectionBackend()->hand());
    sim::clearJournal();
    click(anyItemNamed(block(0), "voltageConfirmButton"));
    // The block with index 0 is joint 1 in the command. The journal is searched again at each try,
    // since the command may arrive after the click.
    const auto sentVoltage = [handId] {
        for (const std::string& line : sim::journalTexts(handId))
            if (line == "SetJointMotorVoltage(joint=1,voltage=1000)")
                return true;
        return false;
    };
    QTRY_VERIFY(sentVoltage());
    hub().setCurrentHubControlModeIndex(0);
}

void tst_ControlHubPanel::logPanel()
{
    main_->setCurrentPageIndex(2); // "系统日志" of the hand pages
    QQuickItem* logPanel = nullptr;
    // More than one page can hold an item named "logPanel", so all of them are collected and the
    // one on screen is taken.
    for (QObject* o : [&] {
             QList<QObject*> out;
             kbtest::collectObjects(root(), "logPanel", out);
             return out;
         }()) {
        auto* item = qobject_cast<QQuickItem*>(o);
        if (shown(item))
            logPanel = item;
    }
    QVERIFY(logPanel);
    auto* area = anyItemNamed(logPanel, "logTextArea");
    QTRY_VERIFY(shownLog(area).contains("就绪等待用户操作"));
    // The log and the CSV path are monospaced: narrow and wide letters take the same room.
    for (QQuickItem* text : {area, anyItemNamed(logPanel, "csvLogPath")}) {
        const QFont font = text->property("font").value<QFont>();
        QCOMPARE(font.family(), ControlPanelBackend::logFontFamily());
        const QFontMetricsF metrics(font);
        // A font without usable metrics could give 0 for both texts, and the comparison below
        // would then pass without meaning anything.
        QVERIFY(metrics.horizontalAdvance("iiii") > 0);
        QCOMPARE(metrics.horizontalAdvance("iiii"), metrics.horizontalAdvance("WWWW"));
    }
    click(anyItemNamed(logPanel, "clearLogButton"));
    QTRY_COMPARE(shownLog(area), QString());
    QCOMPARE(area->property("placeholderText").toString(), QString("系统日志将显示在这里..."));
    QVERIFY(shown(anyItemNamed(logPanel, "logPlaceholder")));
    // The log was just cleared, so this command must produce exactly one line, and what is shown
    // must equal the text in the backend.
    hub().gestureOpen();
    QTRY_VERIFY(shownLog(area).endsWith("已发送张开指令"));
    QCOMPARE(shownLog(area).split('\n').size(), 1);
    QCOMPARE(shownLog(area), hub().logText());

    click(anyItemNamed(logPanel, "saveLogButton"));
    auto* dialog = objectNamed(logPanel, "saveLogDialog");
    QTRY_VERIFY(dialog->property("visible").toBool());
    QCOMPARE(dialog->property("currentFolder").toUrl().toLocalFile(), hub().getSystemLogDirectory());
    QVERIFY(dialog->property("selectedFile").toUrl().toString().endsWith("_manual.txt"));
    // Closed without choosing a file: the test is about the folder and the name that are offered,
    // not about saving.
    QMetaObject::invokeMethod(dialog, "close");

    auto* csv = anyItemNamed(logPanel, "csvLogCheckBox");
    click(csv);
    QTRY_VERIFY(hub().csvLogEnabled());
    QTRY_VERIFY(!anyItemNamed(logPanel, "csvLogPath")->property("text").toString().isEmpty());
    // The second click turns the CSV log off again, and its path must disappear with it.
    click(csv);
    QTRY_VERIFY(!hub().csvLogEnabled());
    QCOMPARE(anyItemNamed(logPanel, "csvLogPath")->property("text").toString(), QString());
    // The next test reads the joint rows of the hub, which are not on the log page.
    main_->setCurrentPageIndex(0);
}

void tst_ControlHubPanel::playingASequence()
{
    QVERIFY(connectProduct(0));
    QTRY_VERIFY(hub().sequenceNames().contains("演示序列"));
    hub().setCurrentSequenceName("演示序列");
    // With at least four steps the play still has some way to go when step 2 is reached below,
    // which leaves time for the picture.
    QVERIFY(hub().sequenceSteps().size() >= 4);
    hub().seqTogglePlay(1, true);
    QTRY_VERIFY(hub().seqPlayerRunning());
    QTRY_VERIFY_WITH_TIMEOUT(hub().seqPlayerCurrentStep() >= 2, 8000);
    // The joint rows follow the play.
    const QVariantList sliders = hub().sliderValues();
    // The values were copied from the backend just before, and the row is polled until it shows
    // the same position for joint 4.
    QTRY_COMPARE(anyItemNamed(block(4), "positionRow")->property("value").toInt(), sliders.at(4).toInt());
    QVERIFY(logLines(hub()).filter("开始播放序列: 演示序列").size() == 1);
    // The whole page, the hand preview included, at the size of a maximized
    // window on a full-HD screen.
    window_->resize(1920, 1080);
    // The navigation bar is 108 wide in the large window and 80 in the small one, so its width
    // tells when the layout has followed the resize.
    QTRY_COMPARE(anyItemNamed(window_->contentItem(), "navBar")->width(), 108.0);
    QTest::mouseMove(window_, QPoint(window_->width() / 2, window_->height() - 2)); // no tool tip in the picture
    QTest::qWait(300);
    // The picture is taken before seqStopPlay, so that it shows the page with the sequence under
    // way.
    const QImage shot = window_->grabWindow();
    QVERIFY(!shot.isNull());
    QDir().mkpath(QDir::currentPath() + "/screenshots");
    QVERIFY(shot.save(QDir::currentPath() + "/screenshots/control_hub_sequence.png"));
    window_->resize(1200, 800);
    QTRY_COMPARE(anyItemNamed(window_->contentItem(), "navBar")->width(), 80.0);
    // Stops the play and waits for it to end, so that the window is not torn down in the middle of
    // a step.
    hub().seqStopPlay();
    QTRY_VERIFY(!hub().seqPlayerRunning());
}

QTEST_MAIN(tst_ControlHubPanel)
#include "tst_controlhubpanel.moc"
