// The action configuration and cyclic tester window: the joint grid and its
// lists over the action store (files in a temporary folder, dialogs answered
// by a recording stand-in), saving one action into the current file, and the
// tester's runs, stops, faults and restarts.

#include "legacy/windows/SplitterWindow.h"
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
#include <QStackedWidget>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTest>
#include <QTextEdit>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QRegularExpression>
#include "legacy/serial/plot/RealPlot.h"

#include "legacy/windows/controls/OverlayNavBar.h"

using Positions = std::vector<uint16_t>;
// Lets a QVariant hold the vector. The tests depend on this when they take the argument of
// sendAllPosSignal out of a QSignalSpy with value<Positions>().
Q_DECLARE_METATYPE(Positions)

namespace {

// Keeps the order and any duplicates, so a comparison with a literal list also fails on an entry
// that is doubled or misplaced.
QStringList items(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Texts in joint order and counted from 0, so at(9) is joint 10. They are compared as text, which
// keeps an empty field apart from "0".
QStringList fieldTexts(const SplitterWindow& w)
{
    QStringList out;
    for (QLineEdit* f : w.jointFields)
        out << f->text();
    return out;
}

// One action as the store's files hold it, with position base + j for joint j: base 100 gives
// pos_axis_1 = 101 up to pos_axis_12 = 112. It returns the bare object, so callers add the commas
// and the square brackets of the array themselves.
QByteArray action12(const QString& name, int base)
{
    QJsonObject o;
    o.insert("name", name);
    for (int j = 1; j <= 12; ++j)
        o.insert(QStringLiteral("pos_axis_%1").arg(j), base + j);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The counterpart of action12(): the vector a run is expected to send for an action written with
// the same base, so 200 gives 201 to 212. Keep base + 12 within 65535, or the cast wraps.
Positions positions12(int base)
{
    Positions p;
    for (int j = 1; j <= 12; ++j)
        p.push_back(uint16_t(base + j));
    return p;
}

// Counts occurrences in the whole log, not whole lines, so a fragment is enough: "设备出错" also finds
// the longer line that ends with an error code.
int logCount(const SplitterWindow& w, const QString& text)
{
    return int(w.logView->toPlainText().count(text));
}

} // namespace

// Drives a real window through its slots and reads its widgets and state directly; the device is
// only the deviceConnected and deviceErrorCode members, set by hand. A tester run goes on after
// onStartTester() returns, so its results are awaited with QTRY macros, and a check that nothing
// more was sent first waits longer than one step interval. loadFile() has to come before
// chooseSteps(), since the step lists offer only loaded actions.
class tst_SplitterWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void buildsGridListsAndLog();
    void selectionAndRefresh();
    void executeReadsLow16_data();
    void executeReadsLow16();
    void saveActionUpsertsCurrentFile();
    void loadsAndTheirFailures();
    void navigationAndPlot();
    void runTwoStepsTwice();
    void startRefusals_data();
    void startRefusals();
    void stopInLongWaitEndsAtOnce();
    void faultAndDisconnectEndRun_data();
    void faultAndDisconnectEndRun();
    void endlessCountsOnUntilStopped();
    void restartRightAfterStopNeverOverlaps();
    void destroyedDuringRun();
    void saveAndClearLog();
    void testerTextsInEnglish();

private:
    QString writeFile(const QString& name, const QByteArray& json);
    void loadFile(SplitterWindow& w, const QByteArray& json);
    void chooseSteps(SplitterWindow& w, const QStringList& names, const QStringList& intervals);
    // Replaced for each test, which deletes the previous folder together with its files.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<kbtest::RecordingDialogs> dialogs;
};

// Qt Test calls this before each test function and again before each data row, so no row sees the
// files, dialogs or store contents of the one before.
void tst_SplitterWindow::init()
{
    dir = std::make_unique<QTemporaryDir>();
    dialogs.reset(); // restores the provider before the next one installs itself
    dialogs = std::make_unique<kbtest::RecordingDialogs>();
    // The store is a single instance that outlives the windows, so actions loaded by an earlier
    // test would still be in it. The joint count starts at 10 while the windows are built with 12,
    // which is how later checks for 12 show that a load has set it.
    TesterAction* store = TesterAction::instance();
    store->actionMap.clear();
    store->currentFilePath.clear();
    store->jointCount = 10;
    // Only the path is set here. The file does not exist until a test writes actions.json, so
    // until then onDefaultConfig() takes its failure path.
    store->defaultFilePath = dir->filePath("actions.json");
    store->conversionSourceFile.clear();
    store->conversionTargetFile = dir->filePath("converted.json");
}

// Returns the full path, or an empty string if the file cannot be opened. An existing file of that
// name is overwritten.
QString tst_SplitterWindow::writeFile(const QString& name, const QByteArray& json)
{
    const QString path = dir->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // The QFile closes and flushes as it goes out of scope, so the content is complete on disk
    // before the caller hands the path on.
    f.write(json);
    return path;
}

// The answer has to be queued before the slot runs, because the file question is asked inside
// onApplyConfig(). Each call reuses in.json, so a second load in one test replaces the file of the
// first.
void tst_SplitterWindow::loadFile(SplitterWindow& w, const QByteArray& json)
{
    dialogs->fileAnswers.enqueue(writeFile("in.json", json));
    w.onApplyConfig();
}

// Sets all four lists: those beyond the given names go back to "None", so no step is left over
// from an earlier call. Intervals beyond the given ones keep their text. With {"A"} and {"300"},
// step 1 plays A with 300 ms, steps 2 to 4 are off and their intervals stay as they were.
void tst_SplitterWindow::chooseSteps(SplitterWindow& w, const QStringList& names, const QStringList& intervals)
{
    for (int i = 0; i < 4; ++i) {
        w.stepLists.at(i)->setCurrentText(i < names.size() ? names.at(i) : QStringLiteral("None"));
        if (i < intervals.size())
            w.intervalFields.at(i)->setText(intervals.at(i));
    }
}

void tst_SplitterWindow::buildsGridListsAndLog()
{
    SplitterWindow w(12);
    QCOMPARE(w.jointFields.size(), 12);
    for (int j = 0; j < 12; ++j) {
        // Object names count joints from 1 while the list counts from 0, so the field at index 11
        // is pos_axis_12.
        QCOMPARE(w.jointFields.at(j)->objectName(), QStringLiteral("pos_axis_%1").arg(j + 1));
        QCOMPARE(w.jointFields.at(j)->text(), QStringLiteral("0"));
    }
    // Two rows of six: joint 7 sits below joint 1.
    QWidget* cell1 = w.jointFields.at(0)->parentWidget();
    QWidget* cell7 = w.jointFields.at(6)->parentWidget();
    QWidget* cell6 = w.jointFields.at(5)->parentWidget();
    // Cell positions mean something only once the layout has run, so the window gets its size and
    // page, is shown and is exposed before x() and y() are compared.
    w.resize(1400, 900);
    w.pages->setCurrentIndex(1);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(cell1->x(), cell7->x());
    QVERIFY(cell7->y() > cell1->y());
    QCOMPARE(cell6->y(), cell1->y());
    QStringList labels;
    for (QLabel* l : w.findChildren<QLabel*>())
        labels << l->text();
    // The list is searched for whole texts, so a label that merely contains "12#" would not
    // satisfy this.
    QVERIFY(labels.contains("12#"));
    QVERIFY(!labels.contains("13#"));

    QCOMPARE(w.parameterLabels.size(), 12);
    QCOMPARE(items(w.configList), QStringList{"None"});
    for (QComboBox* c : w.stepLists)
        QCOMPARE(items(c), QStringList{"None"});
    // The lists draw their entries' icons, at their own widths.
    for (QComboBox* list : QList<QComboBox*>{w.configList, w.stepLists.at(0)}) {
        QVERIFY(qobject_cast<IconItemDelegate*>(list->itemDelegate()));
        QCOMPARE(list->minimumHeight(), 34);
    }
    QCOMPARE(w.configList->width(), 120);
    QCOMPARE(w.stepLists.at(0)->width(), 100);
    for (QLineEdit* f : w.intervalFields)
        QCOMPARE(f->text(), QStringLiteral("1000"));
    QCOMPARE(w.runCounter->text(), QStringLiteral("0"));
    QCOMPARE(w.startButton->text(), QStringLiteral("开始"));
    // Exactly three lines also means that no empty line follows the last message.
    const QStringList lines = w.logView->toPlainText().split('\n');
    QCOMPARE(lines.size(), 3);
    // The time changes from run to run, so only its form [hh:mm:ss] is matched, and the messages
    // are compared by their line ends.
    const QRegularExpression stamp(R"(^\[\d\d:\d\d:\d\d\] )");
    QVERIFY(stamp.match(lines.at(0)).hasMatch());
    QVERIFY(lines.at(0).endsWith("系统启动完成"));
    QVERIFY(lines.at(1).endsWith("所有模块初始化成功"));
    QVERIFY(lines.at(2).endsWith("就绪等待用户操作"));

    // Six values for twelve labels: the first six take them in order, and the seventh still shows
    // its placeholder.
    w.showJointParameters({"a", "b", "c", "d", "e", "f"});
    QCOMPARE(w.parameterLabels.at(0)->text(), QStringLiteral("a"));
    QCOMPARE(w.parameterLabels.at(5)->text(), QStringLiteral("f"));
    QCOMPARE(w.parameterLabels.at(6)->text(), QStringLiteral("--")); // the copy on the first page
}

void tst_SplitterWindow::selectionAndRefresh()
{
    SplitterWindow w(12);
    // The second action carries the same name as the lists' own first entry, so "None" appears
    // twice and only the index tells the two apart.
    loadFile(w, "[" + action12("A", 100) + "," + action12("None", 500) + "]");
    QCOMPARE(TesterAction::instance()->jointCount, 12);
    QCOMPARE(items(w.configList), (QStringList{"None", "A", "None"}));
    QCOMPARE(items(w.stepLists.at(2)), (QStringList{"None", "A", "None"}));

    w.configList->setCurrentText("A");
    QCOMPARE(fieldTexts(w).first(), QStringLiteral("101"));
    QCOMPARE(fieldTexts(w).last(), QStringLiteral("112"));
    // The action named "None" cannot be shown: the text decides.
    w.configList->setCurrentIndex(2);
    QCOMPARE(fieldTexts(w), QStringList(12, "0"));

    // Selecting A again fills the fields with 101 to 112, so the zeros checked after the refresh
    // must come from the refresh itself.
    w.configList->setCurrentText("A");
    w.onRefreshConfig();
    // The refresh empties this list and clears the fields, but the step lists keep their entries,
    // as the check two lines down shows.
    QCOMPARE(items(w.configList), QStringList{"None"});
    QCOMPARE(fieldTexts(w), QStringList(12, "0"));
    QCOMPARE(items(w.stepLists.at(0)), (QStringList{"None", "A", "None"}));

    // An action of fewer positions fills only its own joints.
    TesterAction::instance()->jointCount = 10;
    // Joint 10 holds 9 and the others 7, so the check on the last filled field cannot pass with a
    // neighbour's value.
    QByteArray ten = R"([{"name":"T","pos_axis_1":7,"pos_axis_2":7,"pos_axis_3":7,"pos_axis_4":7,"pos_axis_5":7,)"
                     R"("pos_axis_6":7,"pos_axis_7":7,"pos_axis_8":7,"pos_axis_9":7,"pos_axis_10":9}])";
    QVERIFY(QFile::exists(writeFile("actions.json", ten)));
    w.onDefaultConfig();
    QCOMPARE(TesterAction::instance()->jointCount, 10);
    // Joint 11 is still 0 from the refresh and joint 12 now holds 33. Both lie beyond the ten
    // positions of T and must come through its selection unchanged.
    w.jointFields.at(11)->setText("33");
    w.configList->setCurrentText("T");
    QCOMPARE(fieldTexts(w).at(9), QStringLiteral("9"));
    QCOMPARE(fieldTexts(w).at(10), QStringLiteral("0"));
    QCOMPARE(fieldTexts(w).at(11), QStringLiteral("33"));
}

void tst_SplitterWindow::executeReadsLow16_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("sent");
    // A text that is no number is sent as 0, and -1 as its low 16 bits, 0xFFFF = 65535.
    QTest::newRow("number, text, negative") << QStringList{"100", "abc", "-1"} << QList<int>{100, 0, 65535};
    // An empty field also counts as 0, and 9999 goes out as typed, without being limited to 4095.
    QTest::newRow("empty and top") << QStringList{"", "4095", "9999"} << QList<int>{0, 4095, 9999};
}

void tst_SplitterWindow::executeReadsLow16()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, sent);
    SplitterWindow w(12);
    QSignalSpy spy(&w, &SplitterWindow::sendAllPosSignal);
    for (int i = 0; i < texts.size(); ++i)
        w.jointFields.at(i)->setText(texts.at(i));
    w.onLoadConfig();
    QCOMPARE(spy.count(), 1);
    const Positions p = spy.at(0).at(0).value<Positions>();
    // The vector has one entry for each of the twelve joints, although only three fields were
    // filled in.
    QCOMPARE(p.size(), size_t(12));
    for (int i = 0; i < sent.size(); ++i)
        QCOMPARE(int(p[size_t(i)]), sent.at(i));
    QCOMPARE(int(p[11]), 0);
}

void tst_SplitterWindow::saveActionUpsertsCurrentFile()
{
    SplitterWindow w(12);
    w.onExportConfig();
    QCOMPARE(dialogs->messageLines(), QStringList{"新动作名称|名称为空，请输入"});

    // Nothing loaded yet: there is no current file to update.
    w.nameField->setText("new");
    // A name alone is not enough: init() cleared currentFilePath and nothing has been loaded, so
    // the save reports failure.
    w.onExportConfig();
    QCOMPARE(dialogs->messageLines().last(), QStringLiteral("保存动作|保存失败"));

    loadFile(w, "[" + action12("A", 100) + "," + action12("B", 200) + "]");
    const QString path = TesterAction::instance()->currentFilePath;
    // Joint 1 gets 0, joint 2 gets 10 and joint 12 gets 110, all different from the 101 to 112
    // that A was loaded with.
    for (int j = 0; j < 12; ++j)
        w.jointFields.at(j)->setText(QString::number(j * 10));
    w.nameField->setText("A");
    w.onExportConfig();
    QCOMPARE(dialogs->messageLines().last(), QStringLiteral("保存动作|保存成功"));
    // C is not in the file yet, so this save appends it as the third entry. Its -1 is stored as
    // 65535, the same conversion as when positions are sent.
    w.jointFields.at(0)->setText("-1");
    w.nameField->setText("C");
    w.onExportConfig();

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonArray array = QJsonDocument::fromJson(f.readAll()).array();
    QCOMPARE(array.size(), 3);
    // A was replaced in place: it is still the first entry, ahead of B, and the array has grown
    // only by C.
    const QJsonObject replaced = array.at(0).toObject();
    QCOMPARE(replaced.value("name").toString(), QStringLiteral("A"));
    QCOMPARE(replaced.value("pos_axis_1").toInt(), 0);
    QCOMPARE(replaced.value("pos_axis_12").toInt(), 110);
    // The position has to be written as a JSON number, not as a string of digits.
    QVERIFY(replaced.value("pos_axis_12").isDouble());
    QCOMPARE(array.at(1).toObject().value("name").toString(), QStringLiteral("B"));
    QCOMPARE(array.at(2).toObject().value("pos_axis_1").toInt(), 65535);
    // The lists show the new name only after a reload.
    QCOMPARE(items(w.configList), (QStringList{"None", "A", "B"}));
}

void tst_SplitterWindow::loadsAndTheirFailures()
{
    SplitterWindow w(12);
    // Cancelled: the joint count is set all the same.
    w.onApplyConfig();
    // No file answer was queued, so the question counts as cancelled. The count has nevertheless
    // gone from the 10 set in init() to the window's 12, and no message box appears.
    QCOMPARE(TesterAction::instance()->jointCount, 12);
    QCOMPARE(dialogs->fileQuestions.size(), 1);
    QCOMPARE(dialogs->fileQuestions.at(0).caption, QStringLiteral("选择配置文件"));
    QCOMPARE(dialogs->fileQuestions.at(0).filter, QStringLiteral("JsonFile(*.json);AllFile (*.*)"));
    QVERIFY(dialogs->messages.isEmpty());

    loadFile(w, "[" + action12("A", 1) + "]");
    // Ten positions per action yield nothing at twelve joints.
    loadFile(w, R"([{"name":"short","pos_axis_1":1,"pos_axis_2":2,"pos_axis_3":3,"pos_axis_4":4,"pos_axis_5":5,)"
                R"("pos_axis_6":6,"pos_axis_7":7,"pos_axis_8":8,"pos_axis_9":9,"pos_axis_10":10}])");
    // A single message for two loads: the good one says nothing and the short one warns.
    QCOMPARE(dialogs->messageLines(), QStringList{"读取动作文件|读取失败,请检查配置文件"});
    // A failed load leaves the entries of the last good one in the lists.
    QCOMPARE(items(w.configList), (QStringList{"None", "A"}));

    w.onDefaultConfig(); // no default file
    QCOMPARE(dialogs->count("读取动作文件", "读取失败,请检查配置文件"), 2);
    QCOMPARE(items(w.stepLists.at(3)), (QStringList{"None", "A"}));
}

void tst_SplitterWindow::navigationAndPlot()
{
    SplitterWindow w(12);
    w.navBar->jointChooser()->setValue(7);
    QTest::mouseClick(w.navBar->switchJointButton(), Qt::LeftButton);
    // Switching the joint changes the selection at once, but the plot stays on joint 1 until its
    // window has been opened and closed below.
    QCOMPARE(w.selectedJoint, 7);
    QCOMPARE(w.plotJoint, 1);

    w.appendPlotValues({1, 2, 3}); // hidden plot: dropped
    QTest::mouseClick(w.navBar->curvesButton(), Qt::LeftButton);
    QVERIFY(w.plotWindow->isVisible());
    w.plotWindow->close();
    QVERIFY(w.plotWindow->isHidden());
    QCOMPARE(w.plotJoint, 7);

    // Emitted directly instead of clicking a tab, so this checks only that the page index follows
    // the number the signal carries.
    emit w.navBar->navGroup()->tabSelected(2);
    QCOMPARE(w.pages->currentIndex(), 2);
}

void tst_SplitterWindow::runTwoStepsTwice()
{
    SplitterWindow w(12);
    loadFile(w, "[" + action12("A", 100) + "," + action12("B", 200) + "]");
    // Steps 1 and 3; the 150 ms interval is too short and becomes 1000 ms.
    chooseSteps(w, {"A", "None", "B"}, {"200", "1000", "150"});
    w.repeatField->setText("2");
    // Stands in for a connected device; without it onStartTester() does nothing.
    w.deviceConnected = true;
    QSignalSpy sent(&w, &SplitterWindow::sendAllPosSignal);
    QSignalSpy counts(&w, &SplitterWindow::showTesterCount);
    QElapsedTimer clock;
    clock.start();
    w.onStartTester();
    QCOMPARE(w.startButton->text(), QStringLiteral("停止"));
    QCOMPARE(logCount(w, "动作开始执行..."), 1);
    QTRY_COMPARE_WITH_TIMEOUT(logCount(w, "执行次数已完成"), 1, 15000);
    // Two rounds of 200 ms and 1000 ms take at least 2400 ms. Had the 150 ms been used as typed,
    // the run could end after about 700 ms.
    QVERIFY(clock.elapsed() >= 2 * (200 + 1000));
    // The button may change back a little after the log line appears, so this is retried rather
    // than compared once.
    QTRY_COMPARE(w.startButton->text(), QStringLiteral("开始"));
    QVERIFY(!w.isTesterRunning());
    QCOMPARE(sent.count(), 4);
    // The "None" in step 2 is skipped without a send, which leaves A, B, A, B.
    const QList<Positions> expected{positions12(100), positions12(200), positions12(100), positions12(200)};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(sent.at(i).at(0).value<Positions>(), expected.at(i));
    // The counter goes up once for each round, not for each step: four sends but two counts.
    QCOMPARE(counts.count(), 2);
    QCOMPARE(w.runCounter->text(), QStringLiteral("2"));
    QCOMPARE(logCount(w, "设备出错"), 0);
}

// An empty logLine marks the row where the button must do nothing at all. In the other rows the
// start is taken, one line is logged and the window returns to "开始" without sending a position. A
// repeat text that is empty or not a number acts like 0.
void tst_SplitterWindow::startRefusals_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("chooseStep");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<int>("sends");
    QTest::newRow("not connected") << false << true << "3" << QString() << 0;
    QTest::newRow("no step") << true << false << "3" << "没有选择动作" << 0;
    QTest::newRow("empty repeat") << true << true << "" << "执行次数已完成" << 0;
    QTest::newRow("repeat not a number") << true << true << "x" << "执行次数已完成" << 0;
    QTest::newRow("repeat zero") << true << true << "0" << "执行次数已完成" << 0;
}

void tst_SplitterWindow::startRefusals()
{
    QFETCH(bool, connected);
    QFETCH(bool, chooseStep);
    QFETCH(QString, repeat);
    QFETCH(QString, logLine);
    QFETCH(int, sends);
    SplitterWindow w(12);
    loadFile(w, "[" + action12("A", 100) + "]");
    if (chooseStep)
        chooseSteps(w, {"A"}, {"300"});
    w.repeatField->setText(repeat);
    w.deviceConnected = connected;
    QSignalSpy sent(&w, &SplitterWindow::sendAllPosSignal);
    // Taken after the load and just before the start, so the comparison covers only what
    // onStartTester() adds.
    const QString before = w.logView->toPlainText();
    w.onStartTester();
    if (logLine.isEmpty()) {
        QCOMPARE(w.logView->toPlainText(), before);
        QVERIFY(!w.isTesterRunning());
    } else {
        QTRY_COMPARE(logCount(w, logLine), 1);
        QTRY_COMPARE(w.startButton->text(), QStringLiteral("开始"));
    }
    QCOMPARE(sent.count(), sends);
}

void tst_SplitterWindow::stopInLongWaitEndsAtOnce()
{
    SplitterWindow w(12);
    loadFile(w, "[" + action12("A", 100) + "," + action12("B", 200) + "]");
    // With both waits at ten seconds, the stop is sure to fall into the first one, before B could
    // be sent.
    chooseSteps(w, {"A", "B"}, {"10000", "10000"});
    w.repeatField->setText("5");
    w.deviceConnected = true;
    QSignalSpy sent(&w, &SplitterWindow::sendAllPosSignal);
    w.onStartTester();
    QTRY_COMPARE(sent.count(), 1);
    const QString before = w.logView->toPlainText();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(w.startButton, Qt::LeftButton); // "停止"
    QVERIFY(!w.isTesterRunning());
    QTRY_COMPARE(w.startButton->text(), QStringLiteral("开始"));
    // Restarting joins the stopped run: a wait that was not cut short would
    // hold this for ten seconds.
    w.deviceConnected = false;
    // Without a connection this call is ignored. The next one, connected and with a repeat count
    // of 0, starts a run that logs its end and sends nothing, so the send count stays at 1.
    w.onStartTester();
    w.deviceConnected = true;
    w.repeatField->setText("0");
    w.onStartTester();
    QTRY_COMPARE(logCount(w, "执行次数已完成"), 1);
    // Five seconds lies well below the ten-second wait, so a run that sat its wait out would fail
    // here.
    QVERIFY2(clock.elapsed() < 5000, "the stop did not cut the wait short");
    QCOMPARE(sent.count(), 1);
    // The log may only have grown: the text from before the stop is still there, unchanged, at the
    // start.
    QCOMPARE(w.logView->toPlainText().left(before.size()), before);
    QCOMPARE(logCount(w, "设备出错"), 0);
}

void tst_SplitterWindow::faultAndDisconnectEndRun_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("disconnect");
    QTest::addColumn<QString>("line");
    QTest::newRow("fault 3") << 3 << false << "设备出错或设备断线，测试停止。错误码: 3";
    QTest::newRow("disconnect") << 0 << true << "设备出错或设备断线，测试停止。错误码: 0";
}

void tst_SplitterWindow::faultAndDisconnectEndRun()
{
    QFETCH(int, fault);
    QFETCH(bool, disconnect);
    QFETCH(QString, line);
    SplitterWindow w(12);
    loadFile(w, "[" + action12("A", 100) + "]");
    chooseSteps(w, {"A"}, {"300"});
    // An endless run cannot finish by its count, so the end seen below can only come from the
    // fault or the lost connection.
    w.endlessBox->setChecked(true);
    w.deviceConnected = true;
    QSignalSpy sent(&w, &SplitterWindow::sendAllPosSignal);
    w.onStartTester();
    QTRY_VERIFY(sent.count() >= 1);
    w.deviceErrorCode = fault;
    if (disconnect) {
        w.deviceConnected = false;
        // The button does nothing without a connection, also during a run.
        w.onStartTester();
        QVERIFY(w.isTesterRunning());
    }
    QTRY_COMPARE_WITH_TIMEOUT(logCount(w, line), 1, 5000);
    QTRY_COMPARE(w.startButton->text(), QStringLiteral("开始"));
    // The following 400 ms are longer than the step's 300 ms, so a run that was still alive would
    // send again and change this count.
    const int after = sent.count();
    QTest::qWait(400);
    QCOMPARE(sent.count(), after);
}

void tst_SplitterWindow::endlessCountsOnUntilStopped()
{
    SplitterWindow w(12);
    loadFile(w, "[" + action12("A", 100) + "]");
    chooseSteps(w, {"A"}, {"200"});
    w.repeatField->setText("1");
    // A partially checked box counts as endless too: the repeat field says 1, yet at least three
    // rounds are counted.
    w.endlessBox->setCheckState(Qt::PartiallyChecked);
    w.deviceConnected = true;
    QSignalSpy counts(&w, &SplitterWindow::showTesterCount);
    w.onStartTester();
    QTRY_VERIFY_WITH_TIMEOUT(counts.count() >= 3, 10000);
    QCOMPARE(logCount(w, "执行次数已完成"), 0);
    // The same slot starts and stops: called during a run with the device connected, it ends the
    // run.
    w.onStartTester();
    QTRY_COMPARE(w.startButton->text(), QStringLiteral("开始"));
    const int last = counts.last().at(0).toInt();
    QVERIFY(last >= 3);
    // The label may follow the signal with a delay, so it is given time to catch up with the last
    // count reported.
    QTRY_COMPARE(w.runCounter->text(), QString::number(counts.last().at(0).toInt()));
}

void tst_SplitterWindow::restartRightAfterStopNeverOverlaps()
{
    SplitterWindow w(12);
    loadFile(w, "[" + action12("A", 100) + "," + action12("B", 200) + "]");
    w.deviceConnected = true;
    QSignalSpy sent(&w, &SplitterWindow::sendAllPosSignal);
    // Whether the stop comes before or after the first send depends on timing, so the sequence is
    // repeated five times.
    for (int round = 0; round < 5; ++round) {
        chooseSteps(w, {"A"}, {"300"});
        w.endlessBox->setChecked(true);
        w.onStartTester();
        w.onStartTester(); // stop
        chooseSteps(w, {"B"}, {"300"});
        w.endlessBox->setChecked(false);
        w.repeatField->setText("1");
        w.onStartTester(); // at once
        // Only the runs of B reach their count and log this line; a stopped endless run does not.
        // That makes it exactly one more in each round.
        QTRY_COMPARE(logCount(w, "执行次数已完成"), round + 1);
        QTRY_COMPARE(w.startButton->text(), QStringLiteral("开始"));
    }
    // A stopped endless run never plays on beside the next: it sends its
    // first step at most, each following run sends B once.
    QTest::qWait(700);
    int as = 0;
    int bs = 0;
    for (const QList<QVariant>& s : sent) {
        const Positions p = s.at(0).value<Positions>();
        as += p == positions12(100) ? 1 : 0;
        bs += p == positions12(200) ? 1 : 0;
    }
    // One B for each of the five rounds. A is only bounded from above, because a stop may come
    // before the run has sent its first step.
    QCOMPARE(bs, 5);
    QVERIFY2(as <= 5, qPrintable(QString::number(as)));
}

void tst_SplitterWindow::destroyedDuringRun()
{
    // Created with new so that the test can delete the window in the middle of the ten-second
    // wait.
    auto* w = new SplitterWindow(12);
    loadFile(*w, "[" + action12("A", 100) + "]");
    chooseSteps(*w, {"A"}, {"10000"});
    w->endlessBox->setChecked(true);
    w->deviceConnected = true;
    QSignalSpy sent(w, &SplitterWindow::sendAllPosSignal);
    w->onStartTester();
    QTRY_COMPARE(sent.count(), 1);
    QElapsedTimer clock;
    clock.start();
    delete w; // stops and joins the run
    QVERIFY(clock.elapsed() < 5000);
    // Handles events still pending after the deletion, so a late call into the destroyed window
    // would show up in this test.
    QCoreApplication::processEvents();
}

void tst_SplitterWindow::saveAndClearLog()
{
    SplitterWindow w(12);
    windowchecks::checkSaveAndClearLog(w, *dialogs, *dir);
}

void tst_SplitterWindow::testerTextsInEnglish()
{
    // The start button, the run's log line and the log's save come from
    // shared code that must still translate in this window's own context.
    SplitterWindow w(12);
    loadFile(w, "[" + action12("A", 100) + "]");
    // The long interval and the endless box keep the run going while the shared check looks at its
    // texts.
    chooseSteps(w, {"A"}, {"10000"});
    w.endlessBox->setChecked(true);
    w.deviceConnected = true;
    windowchecks::checkTesterTextsInEnglish(w, *dialogs, *dir);
}

QTEST_MAIN(tst_SplitterWindow)
#include "tst_splitterwindow.moc"
