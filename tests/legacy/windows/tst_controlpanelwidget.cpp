// The action control panel of the legacy windows: joint fields and sliders,
// actions saved, loaded and exported through the action store (files in a
// temporary folder, dialogs answered by a recording stand-in), and the cyclic
// tester's runs with short pauses.

#include "legacy/windows/ControlPanelWidget.h"
#include "legacy/pressure/IconItemDelegate.h"
#include "legacy/windows/TesterAction.h"
#include "support/RecordingDialogs.h"
#include "WindowChecks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTranslator>

using Positions = std::vector<uint16_t>;
// Lets a QVariant carry a Positions, which sent() needs to take the vector out of a recorded
// signal argument. The macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Positions)

namespace {

QStringList listItems(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Counts matches anywhere in the whole log, not whole lines. A short text is therefore also
// counted inside a longer message: "测试停止" occurs in the fault message as well as in the plain stop
// message, which matters when choosing the expected number.
int logCount(ControlPanelWidget& panel, const QString& text)
{
    return int(panel.logView->toPlainText().count(text));
}

Positions sent(const QSignalSpy& spy, int i)
{
    return spy.at(i).first().value<Positions>();
}

} // namespace

// Each test builds its own panel, but all panels share one TesterAction singleton, so init()
// resets it before every test function and every data row. Tests act through the panel's own slots
// and widgets, queue dialog answers in advance, and read the outcome from signals, the log and the
// recorded messages. Results that a running tester delivers later are awaited with the QTRY
// macros, which keep the event loop turning.
class tst_ControlPanelWidget : public QObject {
    Q_OBJECT

private slots:
    void init();
    void buildsColumnsAndStartupLog();
    void jointFieldReturnClamps_data();
    void jointFieldReturnClamps();
    void sliderAndExecution();
    void chooseAction();
    void saveLoadExport();
    void windowsOfEveryJointCountShareOneFile_data();
    void windowsOfEveryJointCountShareOneFile();
    void saveNeverReplacesAFileItCannotRead_data();
    void saveNeverReplacesAFileItCannotRead();
    void planRules_data();
    void planRules();
    void runSendsStepsInOrder();
    void endlessUntilStopped();
    void faultCodeEndsRun();
    void startRefusals();
    void restartRightAfterStopNeverOverlaps();
    void destroyedDuringRun();
    void saveAndClearLog();
    void testerTextsInEnglish();

private:
    void loadActions(ControlPanelWidget& panel, const QByteArray& json);
    // Replaced for each test; destroying the old folder deletes its files, so a saved actions.json
    // does not reach the next test.
    std::unique_ptr<QTemporaryDir> dir;
    // Answers must be queued before the click that opens the dialog; messages are read afterwards
    // as "title|text" lines.
    std::unique_ptr<kbtest::RecordingDialogs> dialogs;
};

void tst_ControlPanelWidget::init()
{
    dir = std::make_unique<QTemporaryDir>();
    dialogs.reset(); // restores the provider before the next one installs itself
    dialogs = std::make_unique<kbtest::RecordingDialogs>();
    // The store outlives every panel and test, so its actions and paths are cleared by hand, and
    // both default files are pointed into the new folder.
    TesterAction* store = TesterAction::instance();
    store->actionMap.clear();
    store->currentFilePath.clear();
    store->defaultFilePath = dir->filePath("actions.json");
    store->conversionSourceFile.clear();
    store->conversionTargetFile = dir->filePath("converted.json");
}

// Feeds the JSON through the panel's own load path: it is written to a file, the file's path is
// queued as the dialog's answer, and only then is the load slot called. The file is closed first
// so that the panel reads complete content. in.json is truncated each time, so a test may load
// several times.
void tst_ControlPanelWidget::loadActions(ControlPanelWidget& panel, const QByteArray& json)
{
    const QString path = dir->filePath("in.json");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(json);
    f.close();
    dialogs->fileAnswers.enqueue(path);
    panel.loadFileBtnClicked();
}

void tst_ControlPanelWidget::buildsColumnsAndStartupLog()
{
    ControlPanelWidget ten(10);
    QCOMPARE(ten.jointSliders.size(), 10);
    QCOMPARE(TesterAction::instance()->jointCount, 10);
    QCOMPARE(ten.objectName(), QStringLiteral("MainPanel"));
    QVERIFY(ten.findChild<QLabel*>() != nullptr);
    const QString log = ten.logView->toPlainText();
    QVERIFY(log.indexOf("系统启动完成") < log.indexOf("所有模块初始化成功"));
    QVERIFY(log.indexOf("所有模块初始化成功") < log.indexOf("就绪等待用户操作"));
    // Before any load the action list shows its own caption while the step lists show "None". A
    // load swaps the caption for "None" as well, as chooseAction() checks; a save leaves it.
    QCOMPARE(listItems(ten.actionList), QStringList{"动作列表"});
    QCOMPARE(listItems(ten.stepLists.at(3)), QStringList{"None"});
    // The lists draw their entries' icons, at their own widths.
    for (QComboBox* list : QList<QComboBox*>{ten.actionList, ten.stepLists.at(0)}) {
        QVERIFY(qobject_cast<IconItemDelegate*>(list->itemDelegate()));
        QCOMPARE(list->minimumHeight(), 34);
    }
    QCOMPARE(ten.actionList->width(), 200);
    QCOMPARE(ten.stepLists.at(0)->width(), 100);

    ControlPanelWidget twenty(20);
    QCOMPARE(twenty.jointSliders.size(), 20);
    QCOMPARE(TesterAction::instance()->jointCount, 20);
    QStringList labels;
    for (QLabel* l : twenty.findChildren<QLabel*>())
        labels << l->text();
    QVERIFY(labels.contains("20#拇指自旋"));
}

// Each row gives the typed text, the text the field shows after Return and the slider's value.
// 5000 is pulled down to 4095 and -1 up to 0, with the field rewritten to match; "abc" leaves the
// slider at 0 and stays in the field.
void tst_ControlPanelWidget::jointFieldReturnClamps_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("slider");
    QTest::newRow("5000") << "5000" << "4095" << 4095;
    QTest::newRow("-1") << "-1" << "0" << 0;
    QTest::newRow("1234") << "1234" << "1234" << 1234;
    QTest::newRow("abc") << "abc" << "abc" << 0;
}

void tst_ControlPanelWidget::jointFieldReturnClamps()
{
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(int, slider);
    ControlPanelWidget panel(4);
    QLineEdit* f = panel.jointValueFields.at(2);
    f->setText(typed);
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(panel.jointSliders.at(2)->value(), slider);
    QCOMPARE(f->text(), slider == 0 && typed == "abc" ? field : QString::number(slider));
}

void tst_ControlPanelWidget::sliderAndExecution()
{
    ControlPanelWidget panel(4);
    QSignalSpy one(&panel, &ControlPanelWidget::sendPositionSignal);
    QSignalSpy all(&panel, &ControlPanelWidget::sendAllPositionSignal);
    // List indexes start at 0 but the signal carries joint numbers from 1, so the slider at index
    // 1 reports joint 2.
    panel.jointSliders.at(1)->setValue(300);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.first().at(0).toInt(), 2);
    QCOMPARE(one.first().at(1).toInt(), 300);
    QCOMPARE(panel.jointValueFields.at(1)->text(), QStringLiteral("300"));

    // Execution reads the fields without Return having been pressed: 9999 is limited to 4095,
    // joint 2 keeps the 300 its slider wrote, joint 3 was not touched and "x" counts as 0.
    panel.jointValueFields.at(0)->setText("9999");
    panel.jointValueFields.at(3)->setText("x");
    panel.autoExecutionClicked();
    QCOMPARE(sent(all, 0), (Positions{4095, 300, 0, 0}));

    panel.initialPositionClicked(); // nothing remembered yet
    QCOMPARE(all.size(), 1);
    one.clear();
    // Five values go to a four-joint panel. The sliders of joints 1, 3 and 4 move to 10, 30 and 40
    // and each emits once; joint 2 is already at 300, and a QSlider signals nothing for an
    // unchanged value. The vector is remembered whole, so the later command still contains the 50.
    panel.setInitialPositions({10, 300, 30, 40, 50});
    QCOMPARE(one.size(), 3); // joint 2 did not change
    panel.initialPositionClicked();
    QCOMPARE(sent(all, 1), (Positions{10, 300, 30, 40, 50}));

    panel.showActualPositions({7, 8});
    QCOMPARE(panel.actualPositionLabels.at(1)->text(), QStringLiteral("8"));
    QCOMPARE(panel.actualPositionLabels.at(2)->text(), QStringLiteral("0"));
}

void tst_ControlPanelWidget::chooseAction()
{
    ControlPanelWidget panel(4);
    // The store reads a file at its own jointCount. Setting it to 2 for this load gives the
    // four-joint panel an action with only two positions, which choosing must ignore instead of
    // filling part of the fields.
    TesterAction::instance()->jointCount = 2;
    loadActions(panel, R"([{"name":"two","pos_axis_1":5,"pos_axis_2":6}])");
    TesterAction::instance()->jointCount = 4;
    QCOMPARE(listItems(panel.actionList), (QStringList{"None", "two"}));
    panel.actionList->setCurrentText("two"); // fewer positions than joints
    QCOMPARE(panel.jointValueFields.at(0)->text(), QStringLiteral("0"));

    loadActions(panel, R"([{"name":"four","pos_axis_1":1,"pos_axis_2":2,"pos_axis_3":3,"pos_axis_4":4}])");
    QSignalSpy all(&panel, &ControlPanelWidget::sendAllPositionSignal);
    panel.actionList->setCurrentText("four");
    QCOMPARE(panel.jointValueFields.at(3)->text(), QStringLiteral("4"));
    QCOMPARE(panel.jointSliders.at(3)->value(), 0); // fields only, nothing sent
    QCOMPARE(all.size(), 0);
}

void tst_ControlPanelWidget::saveLoadExport()
{
    ControlPanelWidget panel(4);
    // Export with nothing loaded refuses, even when the store holds actions.
    TesterAction::instance()->actionMap = {{"x", {1, 2, 3, 4}}};
    panel.exportFileBtnClicked();
    QCOMPARE(dialogs->messageLines().last(), QStringLiteral("导出文件|失败，无动作可导出"));
    TesterAction::instance()->actionMap.clear();

    // Save: -5 is stored as 65531, values above 4095 stay as typed.
    panel.jointValueFields.at(0)->setText("-5");
    panel.jointValueFields.at(1)->setText("5000");
    dialogs->textAnswers.enqueue("grip");
    panel.recvActionClicked();
    QCOMPARE(dialogs->messageLines().last(), QStringLiteral("保存动作|保存成功"));
    // The negative number wraps in 16 bits: 65536 - 5 = 65531. Saving keeps 5000 too, whereas
    // autoExecutionClicked() limits what it sends to 4095.
    QCOMPARE(TesterAction::instance()->actions().at("grip"), (Positions{65531, 5000, 0, 0}));
    QVERIFY(QFile::exists(dir->filePath("actions.json")));
    // The same name again replaces it and keeps one entry per list.
    panel.jointValueFields.at(0)->setText("7");
    dialogs->textAnswers.enqueue("grip");
    panel.recvActionClicked();
    QCOMPARE(TesterAction::instance()->actions().at("grip").at(0), uint16_t(7));
    QCOMPARE(listItems(panel.stepLists.at(0)), (QStringList{"None", "grip"}));
    QCOMPARE(listItems(panel.actionList), (QStringList{"动作列表", "grip"}));
    // A cancelled name saves nothing.
    dialogs->textAnswers.enqueue(QString());
    panel.recvActionClicked();
    QCOMPARE(dialogs->messageLines().last(), QStringLiteral("保存动作|失败，取消保存或动作名为空"));

    // Export writes the store.
    dialogs->fileAnswers.enqueue(dir->filePath("export.json"));
    panel.exportFileBtnClicked();
    QCOMPARE(dialogs->messageLines().last(), QStringLiteral("导出文件|导出成功"));
    QVERIFY(QFile(dir->filePath("export.json")).size() > 0);
    panel.exportFileBtnClicked(); // cancelled: the empty path fails
    QCOMPARE(dialogs->messageLines().last(), QStringLiteral("导出文件|文件导出失败"));

    // A failed load keeps the lists and the copy.
    loadActions(panel, "not json");
    QCOMPARE(dialogs->messageLines().last(), QStringLiteral("读取动作文件|读取失败,请检查配置文件"));
    QCOMPARE(listItems(panel.stepLists.at(0)), (QStringList{"None", "grip"}));
}

void tst_ControlPanelWidget::windowsOfEveryJointCountShareOneFile_data()
{
    // A new run of the tool starts with an empty store, which then reads the
    // file at its own joint count before its first save; within one run the
    // store keeps what windows of other joint counts saved.
    QTest::addColumn<bool>("newRunPerWindow");
    QTest::newRow("a run per window") << true;
    QTest::newRow("one run") << false;
}

// Plays six saving windows over one actions.json and checks the file first as raw JSON, then
// through the store. Round r of a window with n joints saves n * 100 + j + r at index j, so a
// value left over from an earlier round shows up as a mismatch: the 10-joint window writes 1002 to
// 1011 in round 2 and 1004 to 1013 in round 4.
void tst_ControlPanelWidget::windowsOfEveryJointCountShareOneFile()
{
    QFETCH(bool, newRunPerWindow);
    TesterAction* store = TesterAction::instance();
    const QString path = dir->filePath("actions.json");
    // Largest first: each smaller window reads the larger ones' actions and
    // must not write them back cut to its own joint count.
    const QList<int> counts{20, 12, 10, 4, 10, 20};
    std::map<int, Positions> expected;
    for (int round = 0; round < counts.size(); ++round) {
        const int joints = counts.at(round);
        if (newRunPerWindow) {
            store->actionMap.clear();
            store->currentFilePath.clear();
        }
        ControlPanelWidget panel(joints);
        Positions values;
        for (int j = 0; j < joints; ++j) {
            values.push_back(uint16_t(joints * 100 + j + round));
            panel.jointValueFields.at(j)->setText(QString::number(values.back()));
        }
        dialogs->textAnswers.enqueue(QStringLiteral("pose%1").arg(joints));
        panel.recvActionClicked();
        QCOMPARE(dialogs->messageLines().last(), QStringLiteral("保存动作|保存成功"));
        expected[joints] = values;
    }

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray array = QJsonDocument::fromJson(file.readAll()).array();
    // One element per window, each with exactly its own keys and the values
    // it saved last (the second saves of 10 and 20 replaced theirs in place).
    QCOMPARE(array.size(), 4);
    for (const QJsonValue& element : array) {
        const QJsonObject object = element.toObject();
        const QString name = object.value("name").toString();
        // Drops the four letters of "pose", so "pose12" gives 12. The count() check on the next
        // line must come before expected[joints], which would insert an empty vector for an
        // unknown number.
        const int joints = name.mid(4).toInt();
        QVERIFY2(expected.count(joints), qPrintable(name));
        QCOMPARE(object.size(), joints + 1);
        // Keys count from 1 and the vector from 0. The -1 default makes a missing key fail instead
        // of passing for a stored 0.
        for (int j = 1; j <= joints; ++j)
            QCOMPARE(object.value(QStringLiteral("pos_axis_%1").arg(j)).toInt(-1),
                     int(expected[joints][size_t(j - 1)]));
    }
    // And every window reads its own action back.
    for (const auto& [joints, values] : expected) {
        store->jointCount = joints;
        QVERIFY(store->loadFromFile(path));
        QCOMPARE(store->actions().at(QStringLiteral("pose%1").arg(joints)), values);
    }
}

// The two contents fail in different ways: the trailing comma is not valid JSON, while the object
// is valid JSON without the array that the store's files have at their root.
void tst_ControlPanelWidget::saveNeverReplacesAFileItCannotRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("stray comma")
        << QByteArray("[\n    {\"name\": \"fist\", \"pos_axis_1\": 1, \"pos_axis_2\": 2,"
                      " \"pos_axis_3\": 3, \"pos_axis_4\": 4},\n]\n");
    QTest::newRow("root is an object") << QByteArray("{\"fist\": [1, 2, 3, 4]}");
}

void tst_ControlPanelWidget::saveNeverReplacesAFileItCannotRead()
{
    QFETCH(QByteArray, content);
    const QString path = dir->filePath("actions.json");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    ControlPanelWidget panel(4);
    dialogs->textAnswers.enqueue(QStringLiteral("open"));
    panel.recvActionClicked();
    QCOMPARE(dialogs->messageLines().last(), QStringLiteral("保存动作|保存失败"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
}

// "150", an empty text and "abc" all plan the fallback pause of 1000 ms, while 200 is taken as
// typed. An empty repeat count, 0 and -3 plan one pass; " 3 " shows that surrounding blanks are
// accepted.
void tst_ControlPanelWidget::planRules_data()
{
    QTest::addColumn<QString>("pause");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<int>("plannedPause");
    QTest::addColumn<int>("plannedRepeat");
    QTest::newRow("150") << "150" << "" << 1000 << 1;
    QTest::newRow("empty") << "" << "0" << 1000 << 1;
    QTest::newRow("abc") << "abc" << "-3" << 1000 << 1;
    QTest::newRow("200") << "200" << " 3 " << 200 << 3;
}

void tst_ControlPanelWidget::planRules()
{
    QFETCH(QString, pause);
    QFETCH(QString, repeat);
    QFETCH(int, plannedPause);
    QFETCH(int, plannedRepeat);
    ControlPanelWidget panel(1);
    loadActions(panel, R"([{"name":"a","pos_axis_1":1}])");
    panel.stepLists.at(0)->setCurrentText("a");
    panel.pauseFields.at(0)->setText(pause);
    panel.repeatField->setText(repeat);
    panel.deviceConnected = true;
    panel.endlessBox->setChecked(true); // keep it running while we look
    panel.onStartTester();
    QVERIFY(panel.isTesterRunning());
    QCOMPARE(panel.plannedPauses(), QList<int>{plannedPause});
    QCOMPARE(panel.plannedRepeatCount(), plannedRepeat);
    panel.onStartTester();
    QVERIFY(!panel.isTesterRunning());
}

// Steps 0 and 2 are chosen and step 1 stays at "None", so one pass sends 11 and then 22. Two
// passes make four emissions in the order 11, 22, 11, 22.
void tst_ControlPanelWidget::runSendsStepsInOrder()
{
    ControlPanelWidget panel(1);
    loadActions(panel, R"([{"name":"a","pos_axis_1":11},{"name":"b","pos_axis_1":22}])");
    panel.stepLists.at(0)->setCurrentText("a");
    panel.stepLists.at(2)->setCurrentText("b");
    panel.pauseFields.at(0)->setText("200");
    panel.pauseFields.at(2)->setText("200");
    panel.repeatField->setText("2");
    panel.deviceConnected = true;
    QSignalSpy all(&panel, &ControlPanelWidget::sendAllPositionSignal);
    panel.onStartTester();
    QCOMPARE(panel.startButton->text(), QStringLiteral("停止"));
    QTRY_VERIFY_WITH_TIMEOUT(!panel.isTesterRunning(), 10000);
    // The button, the counter and the log may still lag behind isTesterRunning(), so they are
    // awaited rather than read once.
    QTRY_COMPARE(panel.startButton->text(), QStringLiteral("开始"));
    QCOMPARE(all.size(), 4);
    QCOMPARE(sent(all, 0), Positions{11});
    QCOMPARE(sent(all, 1), Positions{22});
    QCOMPARE(sent(all, 2), Positions{11});
    QCOMPARE(sent(all, 3), Positions{22});
    QTRY_COMPARE(panel.runCountLabel->text(), QStringLiteral("2"));
    QTRY_COMPARE(logCount(panel, "执行次数已完成"), 1);
    QCOMPARE(logCount(panel, "测试停止"), 1);
}

void tst_ControlPanelWidget::endlessUntilStopped()
{
    ControlPanelWidget panel(1);
    loadActions(panel, R"([{"name":"a","pos_axis_1":1}])");
    panel.stepLists.at(1)->setCurrentText("a");
    panel.pauseFields.at(1)->setText("200");
    // The checked endless box has to win over this repeat count of 1; reaching three passes proves
    // it.
    panel.repeatField->setText("1");
    panel.endlessBox->setChecked(true);
    panel.deviceConnected = true;
    panel.onStartTester();
    QTRY_VERIFY_WITH_TIMEOUT(panel.runCountLabel->text().toInt() >= 3, 10000);
    QVERIFY(panel.isTesterRunning());
    // Stop in the middle of a pause ends the run at once, logged once.
    panel.onStartTester();
    QVERIFY(!panel.isTesterRunning());
    QTRY_COMPARE(logCount(panel, "测试停止"), 1);
    QTRY_COMPARE(panel.startButton->text(), QStringLiteral("开始"));
    // Longer than the 200 ms pause, so a run that was still alive would have time to log a second
    // stop.
    QTest::qWait(300);
    QCOMPARE(logCount(panel, "测试停止"), 1);
}

void tst_ControlPanelWidget::faultCodeEndsRun()
{
    ControlPanelWidget panel(1);
    loadActions(panel, R"([{"name":"a","pos_axis_1":1}])");
    panel.stepLists.at(0)->setCurrentText("a");
    panel.pauseFields.at(0)->setText("200");
    panel.endlessBox->setChecked(true);
    panel.deviceConnected = true;
    panel.onStartTester();
    // Set after the start, so the running tester itself has to notice it; endless mode leaves the
    // fault as the reason for the run to end.
    panel.deviceErrorCode = 7;
    QTRY_VERIFY_WITH_TIMEOUT(!panel.isTesterRunning(), 5000);
    QTRY_COMPARE(logCount(panel, "设备出错或设备断线，测试停止。错误码:7"), 1);
    const QString log = panel.logView->toPlainText();
    // The fault message itself contains "测试停止" ahead of its code. lastIndexOf() therefore only
    // lies behind "错误码:7" when a separate stop line follows; indexOf() would find the match within
    // the fault message.
    QVERIFY(log.indexOf("错误码:7") < log.lastIndexOf("测试停止"));
}

// The checks come in order: a missing device is reported first, although no action is chosen
// either, and only a connected panel gets as far as the missing action.
void tst_ControlPanelWidget::startRefusals()
{
    ControlPanelWidget panel(1);
    panel.onStartTester();
    QCOMPARE(logCount(panel, "开始失败：设备未连接（s/s 控制面板）"), 1);
    QCOMPARE(panel.startButton->text(), QStringLiteral("开始"));
    panel.deviceConnected = true;
    panel.onStartTester();
    QCOMPARE(logCount(panel, "开始失败：没有选择任何动作"), 1);
    QVERIFY(!panel.isTesterRunning());

    // Saving while a run is active refuses and saves nothing.
    loadActions(panel, R"([{"name":"a","pos_axis_1":1}])");
    panel.stepLists.at(0)->setCurrentText("a");
    panel.endlessBox->setChecked(true);
    panel.onStartTester();
    dialogs->textAnswers.enqueue("never");
    panel.recvActionClicked();
    QCOMPARE(dialogs->messageLines().last(), QStringLiteral("保存失败|失败，请停止当前当前动作"));
    QVERIFY(!TesterAction::instance()->actions().count("never"));
    panel.exportFileBtnClicked();
    QCOMPARE(dialogs->messageLines().last(), QStringLiteral("导出文件|失败，请停止当前当前动作"));
}

// Each round starts an endless "old" run, stops it at once and starts a single "new" pass. The old
// run may be stopped before its first step, so it sends 100 once or not at all, while the new one
// sends 200 exactly once. Five rounds give five "new" steps, at most five "old" ones, five
// completions and ten stop messages, one for each run.
void tst_ControlPanelWidget::restartRightAfterStopNeverOverlaps()
{
    ControlPanelWidget panel(1);
    loadActions(panel, R"([{"name":"old","pos_axis_1":100},{"name":"new","pos_axis_1":200}])");
    panel.deviceConnected = true;
    QSignalSpy all(&panel, &ControlPanelWidget::sendAllPositionSignal);
    constexpr int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        panel.stepLists.at(0)->setCurrentText("old");
        panel.pauseFields.at(0)->setText("300");
        panel.endlessBox->setChecked(true);
        panel.onStartTester();
        panel.onStartTester(); // stop, the old run in its first pause
        panel.stepLists.at(0)->setCurrentText("new");
        panel.endlessBox->setChecked(false);
        panel.repeatField->setText("1");
        panel.onStartTester(); // and start again at once
        QTRY_COMPARE(logCount(panel, "执行次数已完成"), round + 1);
        QTRY_COMPARE(panel.startButton->text(), QStringLiteral("开始"));
    }
    // A stopped endless run never plays on beside the next one: it sends its
    // first step at most, each following run sends "new" once, and only the
    // runs that were started complete.
    QTest::qWait(700);
    int olds = 0;
    int news = 0;
    for (int i = 0; i < all.size(); ++i) {
        olds += sent(all, i) == Positions{100} ? 1 : 0;
        news += sent(all, i) == Positions{200} ? 1 : 0;
    }
    QCOMPARE(news, rounds);
    QVERIFY2(olds <= rounds, qPrintable(QString::number(olds)));
    QCOMPARE(olds + news, int(all.size()));
    QCOMPARE(logCount(panel, "执行次数已完成"), rounds);
    QCOMPARE(logCount(panel, "测试停止"), 2 * rounds);
}

void tst_ControlPanelWidget::destroyedDuringRun()
{
    // The panel is destroyed while its run sits in a 5000 ms pause. The 4000 ms limit below can
    // only be met when destruction wakes the pause instead of sitting it out.
    auto panel = std::make_unique<ControlPanelWidget>(1);
    loadActions(*panel, R"([{"name":"a","pos_axis_1":1}])");
    panel->stepLists.at(0)->setCurrentText("a");
    panel->pauseFields.at(0)->setText("5000");
    panel->endlessBox->setChecked(true);
    panel->deviceConnected = true;
    QSignalSpy all(panel.get(), &ControlPanelWidget::sendAllPositionSignal);
    panel->onStartTester();
    // The first step must be out before the panel goes, otherwise the run might not have reached
    // its pause yet.
    QTRY_COMPARE(all.size(), 1);
    QElapsedTimer timer;
    timer.start();
    panel.reset(); // stops and joins the run in its pause
    QVERIFY(timer.elapsed() < 4000);
    // Delivers whatever events are still queued, so one that touches the destroyed panel would
    // show up inside this test.
    QCoreApplication::processEvents();
}

void tst_ControlPanelWidget::saveAndClearLog()
{
    ControlPanelWidget panel(1);
    windowchecks::checkSaveAndClearLog(panel, *dialogs, *dir);
}

void tst_ControlPanelWidget::testerTextsInEnglish()
{
    // The start button, the run's log lines and the log's save come from
    // shared code that must still translate in this panel's own context.
    ControlPanelWidget panel(1);
    loadActions(panel, R"([{"name":"a","pos_axis_1":1}])");
    panel.stepLists.at(0)->setCurrentText("a");
    panel.endlessBox->setChecked(true);
    panel.deviceConnected = true;
    windowchecks::checkTesterTextsInEnglish(panel, *dialogs, *dir);
    QCOMPARE(logCount(panel, "Test Stopped"), 1);
}

QTEST_MAIN(tst_ControlPanelWidget)
#include "tst_controlpanelwidget.moc"
