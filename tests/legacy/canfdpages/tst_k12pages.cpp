// The 12-joint pages on their own, offscreen: the motor plot and its window,
// the parameter page, the control page's sliders and labels, the action
// player over the actions file, and the action-loop tester with short intervals.
#include "legacy/canfd/pages/K12ActionsPath.h"
#include "legacy/canfd/pages/K12_UserControlNewWidget.h"
#include "legacy/canfd/pages/K12_UserPlot.h"
#include "legacy/canfd/pages/K12_UserSeleteWidget.h"
#include "legacy/pressure/DBTableView.h"
#include "legacy/serial/plot/ChartView.h"
#include "support/LimitedSave.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QValueAxis>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QtTest>

// Tests the plot, parameter and control pages without a main page: the tests press widgets or call
// page methods and then read signal spies, labels and recorded boxes. The metatype declared here
// lets the spies store position vectors and the tests read them back. Tests that need actions
// write the shared actions file, load it into a page and compare what it sends with pose(). The
// action-loop tester runs in a worker, so its results are polled. Such tests set deviceOnline
// themselves, as playing and looping are refused while it is false.
Q_DECLARE_METATYPE(std::vector<uint16_t>)

namespace {

QStringList g_log;
QtMessageHandler g_previous = nullptr;
// Passes each message on to the handler installed before, when there was one, so that Qt Test
// still prints messages and matches the expected ones.
void capture(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    g_log.append(msg);
    if (g_previous)
        g_previous(type, ctx, msg);
}

// Control page with its message box and file dialog replaced, so that no modal window blocks the
// run. Boxes are stored as {kind, title, text} in the order shown.
class TestControl : public K12_UserControlNewWidget {
public:
    QList<QStringList> boxes;
    // Path the replaced file dialog returns; empty acts as a cancelled dialog.
    QString logFile;

protected:
    void showBox(bool warning, const QString& title, const QString& text) override
    {
        boxes.append({ warning ? QStringLiteral("warning") : QStringLiteral("information"), title, text });
    }
    QString chooseLogFile() override { return logFile; }
};

// Builds one entry of the actions file, with base + k for joint k. A keys value below 12 leaves
// out the last joints: 11 gives an entry without pos_axis_12.
QJsonObject action(const QString& name, int base, int keys = 12)
{
    QJsonObject o { { "name", name } };
    for (int k = 1; k <= keys; ++k)
        o.insert(QStringLiteral("pos_axis_%1").arg(k), base + k);
    return o;
}

// The twelve values that action() writes for the same base, so pose(30) is what an action built
// with base 30 must load as.
std::vector<uint16_t> pose(int base)
{
    std::vector<uint16_t> v;
    for (int k = 1; k <= 12; ++k)
        v.push_back(uint16_t(base + k));
    return v;
}

QStringList items(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out.append(c->itemText(i));
    return out;
}

// The tester log's texts without their "yyyy-MM-dd_HH-mm-ss: " stamps.
QStringList testerLog(QWidget& page)
{
    QStringList out;
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d: "));
    // The stamp takes 19 characters and ": " two more, so the text starts at 21. A line without a
    // stamp gets a prefix that makes comparisons fail, so the format is checked along with the
    // text.
    for (const QString& l : page.findChild<QTextBrowser*>("text_tester_log")->toPlainText().split('\n', Qt::SkipEmptyParts))
        out.append(stamp.match(l).hasMatch() ? l.mid(21) : QStringLiteral("unstamped: ") + l);
    return out;
}

} // namespace

// The tests share one actions file in the temporary directory, so each test that loads it first
// writes or removes it and does not rely on what an earlier test left.
class TstK12Pages : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path() const { return m_dir.filePath(QStringLiteral("actions.json")); }
    // Replaces the whole file. It is closed when f goes out of scope, so the contents are on disk
    // before a page loads them.
    void write(const QJsonArray& a)
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(a).toJson());
    }
    template <typename T> static T* child(QObject& o, const QString& name) { return o.findChild<T*>(name); }
    // Line edit of joint k in the action player, counted from 1 like the widget names.
    static QLineEdit* field(QObject& o, int k) { return child<QLineEdit>(o, QStringLiteral("line_action_player_axis_%1").arg(k)); }

private slots:
    void initTestCase()
    {
        // The former handler is kept for capture() to call.
        g_previous = qInstallMessageHandler(capture);
        k12pages::setActionsPathForTest(path());
        // Registered at run time under this name so that signals carrying the vector can also be
        // delivered through a queue between threads.
        qRegisterMetaType<std::vector<uint16_t>>("std::vector<uint16_t>");
    }

    // ---- motor plot ----

    void plotWindowAndPoints()
    {
        K12_UserPlot plot;
        QCOMPARE(plot.windowTitle(), QStringLiteral("关节曲线"));
        QCOMPARE(plot.temperatureChart()->title(), QStringLiteral("电机温度（温度/时间）"));
        QCOMPARE(plot.currentSeries()->color(), QColor(Qt::blue));
        qint64 now = 1'700'000'000'000;
        // The lambda captures now by reference: raising the variable moves the plot's clock, and
        // no real time has to pass.
        plot.setClockForTest([&now] { return now; });
        plot.addTemperaturePoint(150); // above the axis: stored unchanged
        auto* x = qobject_cast<QDateTimeAxis*>(plot.temperatureChart()->axes(Qt::Horizontal).first());
        QCOMPARE(x->max().toMSecsSinceEpoch(), now);
        // The time axis covers the last 100 s and ends at the newest point.
        QCOMPARE(x->min().toMSecsSinceEpoch(), now - 100000);
        QCOMPARE(plot.temperatureSeries()->at(0).y(), 150.0);
        auto* y = qobject_cast<QValueAxis*>(plot.temperatureChart()->axes(Qt::Vertical).first());
        QCOMPARE(y->max(), 100.0);
        // Three minutes of points 1 s apart: the window's 101 and the one before it stay.
        for (int i = 1; i <= 180; ++i) {
            now += 1000;
            plot.addTemperaturePoint(uint16_t(i));
        }
        // Points lie at 0 to 180 s and the window starts at 80 s, so 80 to 180 gives 101 points.
        // The one at 79 s is kept as well, which makes 102 and puts the first at now - 101000.
        QCOMPARE(plot.temperatureSeries()->count(), 102);
        QCOMPARE(plot.temperatureSeries()->at(0).x(), double(now - 101000));
        QCOMPARE(plot.temperatureSeries()->at(1).x(), double(now - 100000));
        QCOMPARE(plot.currentSeries()->count(), 0);
    }

    void plotClicksAndClose()
    {
        K12_UserPlot plot;
        QSignalSpy closing(&plot, &K12_UserPlot::aboutToClose);
        plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        // Emitting the series' own signal avoids aiming the mouse at a line. The second click must
        // leave the line thick rather than switch it back.
        emit plot.temperatureSeries()->clicked(QPointF());
        emit plot.temperatureSeries()->clicked(QPointF());
        QCOMPARE(plot.temperatureSeries()->pen().width(), 3);
        QVERIFY(plot.currentSeries()->pen().width() != 3);
        emit plot.currentSeries()->clicked(QPointF());
        QCOMPARE(plot.currentSeries()->pen().width(), 3);
        QVERIFY(plot.close());
        // Closing must announce itself exactly once.
        QCOMPARE(closing.size(), 1);
    }

    // ---- parameter page ----

    void parameterPage()
    {
        K12_UserSeleteWidget page;
        QCOMPARE(page.currentJoint(), 1);
        QCOMPARE(page.tree()->headerItem()->text(0), QStringLiteral("  所有关节信息"));
        QCOMPARE(page.tree()->topLevelItemCount(), 12);
        QCOMPARE(page.tree()->topLevelItem(11)->text(0), QStringLiteral("12#大拇指侧摆"));
        QCOMPARE(page.tree()->topLevelItem(11)->data(0, Qt::UserRole).toString(), QStringLiteral("t12"));
        QStandardItemModel* m = page.table()->standardModel();
        QCOMPARE(m->rowCount(), 5);
        QCOMPARE(m->item(2, 1)->text(), QStringLiteral("控制模式"));
        QCOMPARE(m->item(4, 5)->text(), QStringLiteral("1/65535"));
        QCOMPARE(m->item(0, 2)->text(), QStringLiteral("0"));
        QSignalSpy writes(&page, &K12_UserSeleteWidget::send_set_data_signal);
        QSignalSpy switches(&page, &K12_UserSeleteWidget::send_switch_signal);
        auto* edit = page.findChild<QLineEdit*>("lineEdit");
        auto* modify = page.findChild<QPushButton*>("pushButton");
        edit->setText("7");
        modify->click(); // no row pressed yet: command 1
        // The arguments are joint, command and value; joint 1 and command 1 are the defaults
        // before anything is chosen.
        QCOMPARE(writes.last(), (QVariantList { 1, 1, 7 }));
        page.tree()->setCurrentItem(page.tree()->topLevelItem(4));
        QCOMPARE(switches.last(), QVariantList { 5 });
        // Command numbers in the table are hexadecimal text: "10" stands for 16, as the write
        // below shows.
        emit page.table()->SetUpModificationsSignal("10", "控制模式");
        QCOMPARE(page.findChild<QLabel*>("label")->text(), QStringLiteral("控制模式"));
        edit->setText("3");
        modify->click();
        QCOMPARE(writes.last(), (QVariantList { 5, 16, 3 }));
        edit->clear();
        modify->click();
        // An empty field is written as 0 and does not hold the write back.
        QCOMPARE(writes.last(), (QVariantList { 5, 16, 0 }));
        page.setParamValue("10", 2);
        QCOMPARE(m->item(2, 2)->data(Qt::EditRole).toDouble(), 2.0);
        // No row has the command "99", so the value of the other row must stay as it was.
        page.setParamValue("99", 9);
        QCOMPARE(m->item(2, 2)->data(Qt::EditRole).toDouble(), 2.0);
        page.tree()->setCurrentItem(page.tree()->topLevelItem(6));
        QCOMPARE(switches.last(), QVariantList { 7 });
        // Choosing another joint clears the values, since those shown belonged to the previous
        // joint. The chosen parameter, and with it the label, is kept.
        QCOMPARE(m->item(2, 2)->text(), QStringLiteral("0"));
        QCOMPARE(page.findChild<QLabel*>("label")->text(), QStringLiteral("控制模式"));
        // Text that is not hexadecimal gives command 0.
        emit page.table()->SetUpModificationsSignal("zz", "x");
        QCOMPARE(page.currentCommand(), 0);
    }

    // ---- control page ----

    void slidersAndLabels()
    {
        TestControl page;
        QSignalSpy single(&page, &K12_UserControlNewWidget::send_set_pos_signal);
        QSignalSpy all(&page, &K12_UserControlNewWidget::send_all_pos_signal);
        // The sliders have different ranges: joint 11 ends at 2000 and joint 1 at 4096. Each move
        // by setValue() sends one single-joint signal.
        page.slider(11)->setValue(page.slider(11)->maximum());
        page.slider(1)->setValue(page.slider(1)->maximum());
        QCOMPARE(single.at(0), (QVariantList { 11, 2000 }));
        QCOMPARE(single.at(1), (QVariantList { 1, 4096 }));
        std::vector<uint16_t> values = pose(100);
        // 3000 is above the range of slider 12. The slider stops at 2000, while the signal for all
        // joints still carries 3000.
        values[11] = 3000;
        page.recv_sync_pos_clicked(values);
        // Still the two signals from the moves above: setting the sliders from a whole position
        // must not send each joint again.
        QCOMPARE(single.size(), 2);
        QCOMPARE(page.slider(12)->value(), 2000);
        QCOMPARE(page.slider(3)->value(), 103);
        QCOMPARE(all.size(), 1);
        QCOMPARE(all[0][0].value<std::vector<uint16_t>>(), values);
        // Joints are numbered 1 to 12, so 13 and 0 match no slider and the calls must simply
        // return.
        page.setSliderSilently(13, 5);
        page.setSliderSilently(0, 5);
        // With three positions for twelve labels, label 3 shows the last value and label 4 shows
        // 0.
        showJointPositions(&page, { 5, 6, 7 });
        QCOMPARE(child<QLabel>(page, "label_pos_3")->text(), QStringLiteral("7"));
        QCOMPARE(child<QLabel>(page, "label_pos_4")->text(), QStringLiteral("0"));
        QList<int> twelve;
        for (int i = 0; i < 12; ++i)
            twelve.append(1000 + i);
        showJointPositions(&page, twelve);
        QCOMPARE(child<QLabel>(page, "label_pos_12")->text(), QStringLiteral("1011"));
        QCOMPARE(child<QTabWidget>(page, "tab_function")->currentIndex(), 0);
        QCOMPARE(page.findChild<QLabel*>("handPicture")->pixmap().size(), QSize(392, 392));
    }

    void actionFileIntoTheLists()
    {
        TestControl page;
        QFile::remove(path());
        child<QPushButton>(page, "pb_read_action_file")->click();
        // A missing file gives two boxes: one from the reading itself and one from the button's
        // handler.
        QCOMPARE(page.boxes.size(), 2);
        QCOMPARE(page.boxes[0], (QStringList { "warning", "错误", "配置文件不存在: " + path() }));
        QCOMPARE(page.boxes[1], (QStringList { "warning", "警告", "配置文件读取失败" }));
        page.boxes.clear();
        QJsonArray a;
        a.append(action("b", 0));
        a.append(action("A", 10));
        a.append(action("a", 20));
        a.append(action("a", 30)); // the later one wins
        a.append(action("short", 0, 11));
        QJsonObject textual = action("t", 0);
        // A number written as text does not count as a position, so this action is reported as
        // lacking the field.
        textual.insert("pos_axis_3", "3");
        a.append(textual);
        QJsonObject big = action("big", 0);
        // 70000 does not fit 16 bits and is kept as 70000 - 65536 = 4464; the action itself is
        // accepted.
        big.insert("pos_axis_3", 70000);
        a.append(big);
        write(a);
        // Loading succeeds although two actions were dropped; each of those gives its own box.
        QVERIFY(page.loadActionFile());
        QCOMPARE(page.boxes, (QList<QStringList> { { "warning", "字段缺失", "动作'short'缺少字段: pos_axis_12" },
                                 { "warning", "字段缺失", "动作't'缺少字段: pos_axis_3" } }));
        // The names are sorted with capitals first and are case-sensitive, so "A" and "a" are two
        // actions.
        QCOMPARE(items(child<QComboBox>(page, "combo_action_player_list")), (QStringList { "A", "a", "b", "big" }));
        // The tester's lists start with "None", which stands for a step left out.
        QCOMPARE(items(child<QComboBox>(page, "combo_tester_action_list_3")), (QStringList { "None", "A", "a", "b", "big" }));
        QCOMPARE(page.actionTable["a"], pose(30));
        QCOMPARE(page.actionTable["big"][2], uint16_t(4464));
        // An empty array empties the lists.
        write(QJsonArray());
        page.boxes.clear();
        child<QPushButton>(page, "pb_read_action_file")->click();
        // An empty array can be read but holds no action, so only the button's own box appears and
        // the lists are emptied.
        QCOMPARE(page.boxes, (QList<QStringList> { { "warning", "警告", "配置文件读取失败" } }));
        QCOMPARE(child<QComboBox>(page, "combo_action_player_list")->count(), 0);
        QCOMPARE(items(child<QComboBox>(page, "combo_tester_action_list_1")), QStringList { "None" });
    }

    void playZeroAndSave()
    {
        TestControl page;
        QJsonArray a;
        a.append(action("p", 100));
        write(a);
        QVERIFY(page.loadActionFile());
        QSignalSpy all(&page, &K12_UserControlNewWidget::send_all_pos_signal);
        QSignalSpy single(&page, &K12_UserControlNewWidget::send_set_pos_signal);
        QSignalSpy saves(&page, &K12_UserControlNewWidget::send_save_json_file_signal);
        child<QPushButton>(page, "btn_action_player_load")->click();
        // Loading only fills the line edits: base 100 gives 112 for joint 12.
        QCOMPARE(field(page, 12)->text(), QStringLiteral("112"));
        child<QPushButton>(page, "btn_action_player_play")->click();
        child<QPushButton>(page, "btn_action_player_zero")->click();
        // Offline, both play and zero are refused with the same box, and nothing is sent.
        QCOMPARE(page.boxes, (QList<QStringList> { { "warning", "执行失败", "设备不在线" }, { "warning", "执行失败", "设备不在线" } }));
        QCOMPARE(all.size(), 0);
        page.deviceOnline = true;
        field(page, 2)->setText("-5");
        field(page, 3)->setText("abc");
        field(page, 4)->setText("70000");
        child<QPushButton>(page, "btn_action_player_play")->click();
        std::vector<uint16_t> expected = pose(100);
        // Playing turns both the negative -5 and the text "abc" into 0, while 70000 wraps to 4464.
        expected[1] = 0;
        expected[2] = 0;
        expected[3] = 4464;
        QCOMPARE(all.last()[0].value<std::vector<uint16_t>>(), expected);
        QCOMPARE(page.slider(12)->value(), 112);
        QCOMPARE(single.size(), 0);
        child<QPushButton>(page, "pb_save_action_file")->click();
        const auto saved = saves.last()[1].value<QList<uint16_t>>();
        QCOMPARE(saves.last()[0].toString(), QStringLiteral("p"));
        // Saving converts differently from playing: -5 wraps to 65536 - 5 = 65531 where play sent
        // 0. "abc" is 0 in both.
        QCOMPARE(saved[1], uint16_t(65531));
        QCOMPARE(saved[2], uint16_t(0));
        child<QPushButton>(page, "btn_action_player_zero")->click();
        QCOMPARE(all.last()[0].value<std::vector<uint16_t>>(), std::vector<uint16_t>(12, 0));
        QCOMPARE(page.slider(12)->value(), 0);
        // Zeroing sends twelve zeros and moves the sliders, but the line edits keep the loaded
        // action so that it can be played again.
        QCOMPARE(field(page, 12)->text(), QStringLiteral("112"));
        QCOMPARE(single.size(), 0);
    }

    // ---- action-loop tester ----

    void testerRunsItsCycles()
    {
        TestControl page;
        QJsonArray a;
        a.append(action("A", 0));
        a.append(action("B", 50));
        write(a);
        QVERIFY(page.loadActionFile());
        child<QComboBox>(page, "combo_tester_action_list_1")->setCurrentText("A");
        // List 2 stays at "None", so the run must go straight from A to B.
        child<QComboBox>(page, "combo_tester_action_list_3")->setCurrentText("B");
        for (int i = 1; i <= 4; ++i)
            child<QLineEdit>(page, QStringLiteral("line_tester_interval_%1").arg(i))->setText("10");
        child<QLineEdit>(page, "line_tester_repeat_time")->setText("2");
        QSignalSpy all(&page, &K12_UserControlNewWidget::send_all_pos_signal);
        QSignalSpy counts(&page, &K12_UserControlNewWidget::show_tester_count);
        auto* start = child<QPushButton>(page, "btn_tester_start");
        // Refused with a box. The same button works once deviceOnline is set, and it becomes the
        // stop button during a run.
        start->click(); // offline
        QCOMPARE(page.boxes.last(), (QStringList { "warning", "执行失败", "设备未连接" }));
        page.deviceOnline = true;
        start->click();
        QCOMPARE(start->text(), QStringLiteral("停止"));
        QTRY_VERIFY_WITH_TIMEOUT(!page.testerRunning(), 10000);
        QCOMPARE(start->text(), QStringLiteral("开始"));
        // Two chosen steps in two cycles make four sends: A, B, A, B.
        QCOMPARE(all.size(), 4);
        QCOMPARE(all[0][0].value<std::vector<uint16_t>>(), pose(0));
        QCOMPARE(all[1][0].value<std::vector<uint16_t>>(), pose(50));
        QCOMPARE(all[3][0].value<std::vector<uint16_t>>(), pose(50));
        // The count is announced once per cycle, not once per step.
        QCOMPARE(counts.size(), 2);
        QCOMPARE(child<QLabel>(page, "label_while_count")->text(), QStringLiteral("2"));
        QCOMPARE(testerLog(page), (QStringList { "动作开始执行...", "测试完成", "测试结束，共循环2次" }));
        // The sliders follow the run: the last action is B with base 50, so joint 2 stands at 52.
        QCOMPARE(page.slider(2)->value(), 52);
        // Repeat count 0: ends at once, the counter keeps its value, nothing is sent.
        child<QLineEdit>(page, "line_tester_repeat_time")->setText("0");
        child<QPushButton>(page, "btn_teseter_clear_log")->click();
        start->click();
        QTRY_VERIFY(!page.testerRunning());
        QCOMPARE(testerLog(page), (QStringList { "动作开始执行...", "测试完成", "测试结束，共循环0次" }));
        // Four is the total of the first run, so the run with count 0 added no send.
        QCOMPARE(all.size(), 4);
        QCOMPARE(child<QLabel>(page, "label_while_count")->text(), QStringLiteral("2"));
    }

    void testerStopRestartAndOffline()
    {
        TestControl page;
        QJsonArray a;
        a.append(action("A", 0));
        write(a);
        QVERIFY(page.loadActionFile());
        auto* start = child<QPushButton>(page, "btn_tester_start");
        page.deviceOnline = true;
        start->click(); // nothing chosen
        // With "None" in each list the start is logged and refused, and no worker is left running.
        QCOMPARE(testerLog(page), QStringList { "没有选择动作" });
        QVERIFY(!page.testerRunning());
        child<QComboBox>(page, "combo_tester_action_list_2")->setCurrentText("A");
        child<QLineEdit>(page, "line_tester_interval_1")->setText("1500");
        child<QLineEdit>(page, "line_tester_repeat_time")->setText("5");
        QSignalSpy all(&page, &K12_UserControlNewWidget::send_all_pos_signal);
        child<QPushButton>(page, "btn_teseter_clear_log")->click();
        start->click();
        QTRY_COMPARE(all.size(), 1); // the worker now pauses 1.5 s after the step
        start->click();              // stop during the pause: logged at once
        // Stopping gives no "测试完成" line; that one belongs to a run that reached its count. The
        // cycle in progress is counted as 1.
        QCOMPARE(testerLog(page), (QStringList { "动作开始执行...", "测试结束，共循环1次" }));
        QCOMPARE(start->text(), QStringLiteral("开始"));
        // Restart at once, with a short pause: the old worker keeps its own stop.
        child<QLineEdit>(page, "line_tester_interval_1")->setText("10");
        child<QCheckBox>(page, "check_tester_infinite_repeat")->setChecked(true);
        start->click();
        // The stopped run sent once, so 8 sends mean at least seven cycles of the new run with its
        // single action. That is more than the repeat count of 5, which the checkbox must
        // override.
        QTRY_VERIFY(all.size() >= 8); // past five cycles: endless
        QVERIFY(page.testerRunning());
        // Reading the file again changes nothing of the running sequence.
        QJsonArray b;
        b.append(action("A", 900));
        write(b);
        QVERIFY(page.loadActionFile());
        const int before = int(all.size());
        // Waits for two more sends, so that the last one was surely made after the file was loaded
        // again. It must still be pose(0) and not the new 900 values.
        QTRY_VERIFY(all.size() >= before + 2);
        QCOMPARE(all.last()[0].value<std::vector<uint16_t>>(), pose(0));
        // Offline: the box, and the run ends by itself at its next step.
        page.deviceOnline = false;
        start->click();
        QCOMPARE(page.boxes.last(), (QStringList { "warning", "执行失败", "设备未连接" }));
        QTRY_VERIFY(!page.testerRunning());
        const QStringList log = testerLog(page);
        // The reason comes next to last because the closing line with the cycle count is logged in
        // this case too.
        QCOMPARE(log.at(log.size() - 2), QStringLiteral("设备不在线或设备出错,停止测试"));
        QVERIFY(log.last().startsWith(QStringLiteral("测试结束，共循环")));
        QVERIFY(!log.contains(QStringLiteral("测试完成")));
    }

    void testerLogOnAFullDisk()
    {
        TestControl page;
        // Fills the log with enough lines to be longer than the old file, which is checked below.
        for (int i = 0; i < 300; ++i)
            page.recv_tester_log_clicked(QStringLiteral("第 %1 次循环").arg(i));
        auto* save = child<QPushButton>(page, "btn_tester_save_log");
        const QString path = m_dir.filePath("full disk tester log.txt");
        const QByteArray old("an older log\n");
        // The helper runs the lambda to make the page save. The lambda clears the boxes each time,
        // so only those of the latest save remain to be counted; value(0) gives an empty list if
        // no box was shown.
        const kbtest::LimitedSave result = kbtest::saveOverTheLimit(path, old, [&] {
            page.boxes.clear();
            page.logFile = path;
            save->click();
            return page.boxes.value(0).join(QLatin1Char('/'));
        });
        QVERIFY(result.fresh.size() > old.size());
        QCOMPARE(result.shown, QStringLiteral("warning/错误/无法保存文件！"));
        QCOMPARE(page.boxes.size(), 1);
        // A failed save must leave the older log exactly as it was, and the next check allows no
        // leftover files beside it.
        QCOMPARE(result.after, old);
        QCOMPARE(result.strays, QStringList());
    }

    void testerLogSaving()
    {
        TestControl page;
        page.recv_tester_log_clicked("line");
        auto* save = child<QPushButton>(page, "btn_tester_save_log");
        // logFile is still empty here, which acts as a cancelled dialog: no file and no box.
        save->click(); // cancelled
        QVERIFY(page.boxes.isEmpty());
        // The directory does not exist, so opening the file fails and the error box must appear.
        page.logFile = m_dir.filePath("missing/dir/log.txt");
        save->click();
        page.logFile = m_dir.filePath("log.txt");
        save->click();
        QCOMPARE(page.boxes, (QList<QStringList> { { "warning", "错误", "无法保存文件！" }, { "information", "成功", "文件保存成功！" } }));
        QFile f(page.logFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The saved text carries the time stamp before the message and no line break after it.
        QVERIFY(QString::fromUtf8(f.readAll()).endsWith(QStringLiteral(": line")));
    }

    // A page destroyed while its tester pauses joins the worker without waiting out the pause.
    void destroyedDuringARun()
    {
        // Held by pointer so that the test can destroy the page at a chosen moment, in the middle
        // of a run.
        auto page = std::make_unique<TestControl>();
        QJsonArray a;
        a.append(action("A", 0));
        write(a);
        QVERIFY(page->loadActionFile());
        child<QComboBox>(*page, "combo_tester_action_list_1")->setCurrentText("A");
        // The pause is 60 s and the limit checked below 30 s, so waiting out the pause would fail
        // the test even on a slow machine.
        child<QLineEdit>(*page, "line_tester_interval_1")->setText("60000");
        page->deviceOnline = true;
        QSignalSpy all(page.get(), &K12_UserControlNewWidget::send_all_pos_signal);
        child<QPushButton>(*page, "btn_tester_start")->click();
        // Once the first send has been seen, the worker is on its way into the long pause.
        QTRY_COMPARE(all.size(), 1);
        QElapsedTimer t;
        t.start();
        page.reset();
        QVERIFY(t.elapsed() < 30000);
    }
};

QTEST_MAIN(TstK12Pages)
#include "tst_k12pages.moc"
