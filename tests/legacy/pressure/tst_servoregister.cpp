// Servo register editor and its register table: the joint pick, the
// writable gate, the requests it emits, and spot checks of both row sets.
#include "legacy/pressure/DBTableView.h"
#include "legacy/pressure/SeleteWidget.h"
#include "legacy/pressure/ServoRegisterTable.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTranslator>
#include <QtTest>

namespace {
// Looks the child up by object name at any depth. A missing child ends the program through qFatal,
// so callers use the result without a null check.
template <class T>
T* part(QWidget& w, const char* name)
{
    T* child = w.findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}

// Position matters here: entry i is the label of joint i + 1, and also the row of that joint in
// the tree. The same strings are the keys of servoRegisterTable(), so a label must match its key
// character for character.
const QStringList kJoints{"1#大拇指侧摆", "2#大拇指自旋", "3#大拇指弯曲", "4#食指侧摆", "5#食指弯曲",
                          "6#中指弯曲",   "7#无名指侧摆", "8#无名指弯曲", "9#小指侧摆", "10#小指弯曲"};

// Collects column 0 of each row, in row order. An empty row would break first().
QStringList addresses(const QList<QStringList>& rows)
{
    QStringList a;
    for (const auto& r : rows)
        a << r.first();
    return a;
}

// Presses the row whose command code is `code` in the editor's table.
bool pressRow(SeleteWidget& w, const QString& code)
{
    // The widget has to be shown before this runs, because the click goes to a real position in
    // the viewport. A false result means that the current joint has no row with that code.
    DBTableView* view = part<DBTableView>(w, "tableView");
    QStandardItemModel* m = view->standardModel();
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->item(r, 0)->text() == code) {
            // A row further down the table lies outside the viewport until it is scrolled in, and
            // its visualRect would then give a point where the click misses. The code is matched
            // in column 0, but the press lands in column 1.
            view->scrollTo(m->index(r, 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(m->index(r, 1)).center());
            return true;
        }
    }
    return false;
}

// Compared as an exact string with the button's style sheet, so spacing and the final semicolon
// count.
const QString kGrey = "background-color: rgb(128,128,128);";
} // namespace

// Covers the register table as plain data first, then the editor built on it. The editor tests
// share one path: a tree item picks the joint and refills the table, a pressed row sets the
// selected address and decides whether the modify button is enabled, and that button emits joint,
// address and value. Each test builds its own SeleteWidget, so no selection carries over from one
// to the next.
class TestServoRegister : public QObject {
    Q_OBJECT

private slots:
    void tableRowSets()
    {
        const auto& table = servoRegisterTable();
        // Compares addresses, not contents: both calls must return a reference to the same table
        // object.
        QCOMPARE(&table, &servoRegisterTable());
        QCOMPARE(table.keys().size(), 10);
        for (const QString& j : kJoints)
            QVERIFY2(table.contains(j), qPrintable(j));

        // Set A has 35 addresses and set B 21. Only set A has 23, 25 to 28, 30, 31, 33 to 35, 50
        // to 53 and 55; only set B has 48. The lists are compared in order, so the row order in
        // the table is fixed too.
        const QStringList setA{"5",  "6",  "7",  "8",  "9",  "11", "13", "14", "15", "16", "18", "19",
                               "20", "21", "22", "23", "24", "25", "26", "27", "28", "30", "31", "33",
                               "34", "35", "37", "38", "39", "40", "50", "51", "52", "53", "55"};
        const QStringList setB{"5",  "6",  "7",  "8",  "9",  "11", "13", "14", "15", "16", "18",
                               "19", "20", "21", "22", "24", "37", "38", "39", "40", "48"};
        int total = 0;
        for (const QString& j : kJoints) {
            // Joint 1 is labelled 侧摆 as well but uses set A, so the choice goes by joint number
            // and not by that word.
            const bool sideSwing = j.startsWith("4#") || j.startsWith("7#") || j.startsWith("9#");
            QCOMPARE(addresses(table[j]), sideSwing ? setB : setA);
            total += table[j].size();
            for (const QStringList& row : table[j]) {
                // Columns 0 to 8 run: address, name, a "0", access text, lower limit, upper limit,
                // unit, explanation, servo models. All are strings.
                QCOMPARE(row.size(), 9);
                QCOMPARE(row[2], QString("0"));
                QCOMPARE(row[3], QString("读写"));
            }
        }
        // Seven joints with set A and three with set B: 7 * 35 + 3 * 21 = 245 + 63 = 308.
        QCOMPARE(total, 308);
        QCOMPARE(table["1#大拇指侧摆"], table["10#小指弯曲"]);
        QCOMPARE(table["4#食指侧摆"], table["9#小指侧摆"]);
    }

    void tableTexts()
    {
        // The indexes below are row positions, not addresses: a[22] is address 31 and b[15] is
        // address 24. Adding or removing a row shifts every later index.
        const auto& a = servoRegisterTable()["3#大拇指弯曲"];
        const auto& b = servoRegisterTable()["7#无名指侧摆"];
        QCOMPARE(a[0], (QStringList{"5", "ID", "0", "读写", "0", "253", "号",
                                    "总线上唯一的身份识别码，同一总线不可出现重复ID号254号(OxFE)为广播ID，广播不返回应答包",
                                    "3606、2304"}));
        // A limit can hold one value per servo model in a single text, so limits can't be parsed
        // as plain integers.
        QCOMPARE(a[4][5], QString("1022（2304）4094（3606）"));
        QCOMPARE(a[5][4], QString("0（2304）1（3606）"));
        QCOMPARE(a[6][6], QString("°C"));
        QCOMPARE(a[22][4], QString("-4095"));           // 31 position offset
        QCOMPARE(a[22][6], QString("0.087度"));
        QCOMPARE(a[27][0], QString("38"));
        QCOMPARE(a[27][1], QString("过流保护时间"));
        QCOMPARE(a[27][7], QString());                  // empty explanation
        QCOMPARE(a[34][7], QString("写0关闭写入锁，写入EPROM地址的值掉电保存；写1打开写入锁，写入EPROM地址的值掉电不保存"));
        QCOMPARE(b[2], (QStringList{"7", "返回延时", "0", "读写", "0", "254", "2us",
                                    "最小单位为2us,最大可设置返回延时 254*2=508us", "2304"}));
        QCOMPARE(b[15][5], QString("1000"));             // 24 in set B
        // Unlike a[34] above, this text has no semicolon before 写1. The two lock rows are separate
        // texts and must not be merged into one shared row.
        QCOMPARE(b[20][7], QString("写0关闭写入锁，写入EPROM地址的值掉电保存写1打开写入锁，写入EPROM地址的值掉电不保存"));
        QCOMPARE(b[1], a[1]);                           // baud rate shared
        QCOMPARE(b[19], a[29]);                         // torque switch shared
        // The trailing blank makes this a different key, since the lookup is exact.
        // refreshAndUnknownJoint() uses the same label to get an empty table.
        QVERIFY(!servoRegisterTable().contains("4#食指侧摆 "));
    }

    void openingState()
    {
        SeleteWidget w;
        QCOMPARE(w.windowTitle(), QString("设置窗口"));
        QCOMPARE(w.size(), QSize(799, 678));
        QCOMPARE(part<QTreeWidget>(w, "treeWidget")->topLevelItemCount(), 10);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(part<QTreeWidget>(w, "treeWidget")->topLevelItem(i)->text(0), kJoints[i]);
        QCOMPARE(part<QTreeWidget>(w, "treeWidget")->currentItem()->text(0), QString("1#大拇指侧摆"));
        QCOMPARE(w.currentJoint(), 1);
        // Joint 1 is current from the start, so the table opens with the 35 rows of set A.
        QCOMPARE(part<DBTableView>(w, "tableView")->standardModel()->rowCount(), 35);
        QCOMPARE(part<DBTableView>(w, "tableView")->horizontalHeader()->sectionSize(1), 120);
        QCOMPARE(part<QLabel>(w, "lb_select")->text(), QString("当前选择"));
        QCOMPARE(part<QGroupBox>(w, "groupBox_2")->title(), QString("设置关节参数"));
        // No row has been picked yet, so there is no address to write and the button starts
        // disabled and grey.
        QVERIFY(!part<QPushButton>(w, "pb_select")->isEnabled());
        QCOMPARE(part<QPushButton>(w, "pb_select")->styleSheet(), kGrey);
        QCOMPARE(part<QTreeWidget>(w, "treeWidget")->minimumWidth(), 150);
        QCOMPARE(part<QTreeWidget>(w, "treeWidget")->maximumWidth(), 150);
        QCOMPARE(part<QWidget>(w, "widget")->height() <= 130, true);
    }

    void writableGate_data()
    {
        // Every row in the table says 读写, yet some are refused here, so the gate doesn't follow
        // the access column. Nor does the name decide: 锁标志 is writable at address 55 but not at
        // 48.
        QTest::addColumn<QString>("joint");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("writable");
        QTest::newRow("baud rate") << "1#大拇指侧摆" << "6" << "波特率" << false;
        QTest::newRow("id") << "1#大拇指侧摆" << "5" << "ID" << true;
        QTest::newRow("mode") << "2#大拇指自旋" << "33" << "运行模式" << true;
        QTest::newRow("lock A") << "3#大拇指弯曲" << "55" << "锁标志" << true;
        QTest::newRow("lock B") << "4#食指侧摆" << "48" << "锁标志" << false;
        QTest::newRow("overload B") << "9#小指侧摆" << "39" << "过载扭力" << true;
        QTest::newRow("offset") << "10#小指弯曲" << "31" << "位置偏移" << false;
    }
    void writableGate()
    {
        QFETCH(QString, joint);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, writable);
        SeleteWidget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The joint has to change before the row is pressed, because the change refills the table;
        // address 48, for example, exists only after switching to a set B joint. The index in
        // kJoints serves as the tree row.
        part<QTreeWidget>(w, "treeWidget")->setCurrentItem(part<QTreeWidget>(w, "treeWidget")->topLevelItem(kJoints.indexOf(joint)));
        QVERIFY(pressRow(w, code));
        QCOMPARE(part<QLabel>(w, "lb_select")->text(), name);
        QCOMPARE(w.selectedAddress(), code);
        QCOMPARE(part<QPushButton>(w, "pb_select")->isEnabled(), writable);
        QCOMPARE(part<QPushButton>(w, "pb_select")->styleSheet(), writable ? QString() : kGrey);
    }

    void jointSwitchKeepsSelection()
    {
        SeleteWidget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy switched(&w, &SeleteWidget::send_switch_signal);
        QSignalSpy writes(&w, &SeleteWidget::selete_parameters_signal);
        // Address 16 is in both row sets, so the same register still exists after the switch to
        // joint 7 below.
        QVERIFY(pressRow(w, "16"));
        QVERIFY(part<QPushButton>(w, "pb_select")->isEnabled());

        // Tree row 6 is joint 7, whose set B brings the table from 35 rows down to 21. The picked
        // register and the enabled button must survive that refill.
        part<QTreeWidget>(w, "treeWidget")->setCurrentItem(part<QTreeWidget>(w, "treeWidget")->topLevelItem(6));   // 7#无名指侧摆
        QCOMPARE(switched.count(), 1);
        QCOMPARE(switched.at(0).at(0).toInt(), 7);
        QCOMPARE(w.currentJoint(), 7);
        QCOMPARE(part<DBTableView>(w, "tableView")->standardModel()->rowCount(), 21);
        QCOMPARE(part<QLabel>(w, "lb_select")->text(), QString("最大扭矩"));
        QVERIFY(part<QPushButton>(w, "pb_select")->isEnabled());

        part<QLineEdit>(w, "le_selete")->setText("500");
        QTest::mouseClick(part<QPushButton>(w, "pb_select"), Qt::LeftButton);
        QCOMPARE(writes.count(), 1);
        // The request is put together at the moment of the click: the address was picked under
        // joint 1, but the joint sent is the current one, 7.
        QCOMPARE(writes.at(0), (QVariantList{7, 16, 500}));

        // Going back to a set A joint must bring back all 35 rows, with address 55 last, and leave
        // nothing over from the shorter set.
        part<QTreeWidget>(w, "treeWidget")->setCurrentItem(part<QTreeWidget>(w, "treeWidget")->topLevelItem(9));
        QCOMPARE(switched.last().at(0).toInt(), 10);
        QCOMPARE(part<DBTableView>(w, "tableView")->standardModel()->rowCount(), 35);
        QCOMPARE(part<DBTableView>(w, "tableView")->standardModel()->item(34, 0)->text(), QString("55"));
    }

    void modifyRefusesNonNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("value");
        // A refused text sends nothing, so its value column is only a filler. "1.5" is refused
        // rather than cut to 1, while a minus sign and surrounding blanks are accepted.
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("letters") << "abc" << false << 0;
        QTest::newRow("fraction") << "1.5" << false << 0;
        QTest::newRow("negative") << "-20" << true << -20;
        QTest::newRow("blanks around") << " 42 " << true << 42;
    }
    void modifyRefusesNonNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, sent);
        QFETCH(int, value);
        SeleteWidget w;
        // Picks the register by calling the slot directly, which enables the button without a
        // shown window or a pressed row. The joint stays at its opening value, hence the 1 in the
        // expected request.
        w.SetUpModifications_slots("40", "扭矩开关");
        QSignalSpy writes(&w, &SeleteWidget::selete_parameters_signal);
        part<QLineEdit>(w, "le_selete")->setText(text);
        // Has to be registered before the click that triggers the warning. Qt Test also fails the
        // test if the announced message doesn't arrive, so this checks that the refusal is
        // reported.
        if (!sent)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[SeleteWidget\\] value is not a whole number"));
        QTest::mouseClick(part<QPushButton>(w, "pb_select"), Qt::LeftButton);
        QCOMPARE(writes.count(), sent ? 1 : 0);
        if (sent)
            QCOMPARE(writes.at(0), (QVariantList{1, 40, value}));
    }

    void refreshAndUnknownJoint()
    {
        SeleteWidget w;
        QSignalSpy refresh(&w, &SeleteWidget::emit_flash_all_data);
        QTest::mouseClick(part<QPushButton>(w, "pb_flashselect"), Qt::LeftButton);
        QCOMPARE(refresh.count(), 1);

        // A label that is not a key empties the table; a label without a
        // number gives joint 0.
        QSignalSpy switched(&w, &SeleteWidget::send_switch_signal);
        QTreeWidgetItem odd(QStringList{"4#食指侧摆 "});
        w.handleTreeSelectionChanged(&odd, nullptr);
        QCOMPARE(part<DBTableView>(w, "tableView")->standardModel()->rowCount(), 0);
        // The joint number is read from the label separately from the table lookup, so it is 4
        // even though the table is now empty.
        QCOMPARE(w.currentJoint(), 4);
        QTreeWidgetItem none(QStringList{"拇指"});
        w.handleTreeSelectionChanged(&none, nullptr);
        QCOMPARE(w.currentJoint(), 0);
        QCOMPARE(switched.count(), 2);
        // A null current item is ignored: no signal goes out and the count stays at 2.
        w.handleTreeSelectionChanged(nullptr, nullptr);
        QCOMPARE(switched.count(), 2);
    }

    void englishTexts()
    {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/i18n/app_en_US.qm")));
        // The translator must be in place before the widget is built in the block below. The block
        // then destroys the widget before the translator is removed.
        QVERIFY(QCoreApplication::installTranslator(&translator));
        {
            SeleteWidget w;
            QCOMPARE(w.windowTitle(), QString("Settings"));
            QCOMPARE(part<QPushButton>(w, "pb_select")->text(), QString("Modify"));
            // Joint labels are the table's keys and stay as they are.
            QCOMPARE(part<QTreeWidget>(w, "treeWidget")->topLevelItem(0)->text(0), QString("1#大拇指侧摆"));
        }
        QCoreApplication::removeTranslator(&translator);
    }
};

// Creates the application object and runs the private slots; a slot with a matching _data function
// runs once per data row. The class is declared in a .cpp, so its moc output has to be included
// here.
QTEST_MAIN(TestServoRegister)
#include "tst_servoregister.moc"
