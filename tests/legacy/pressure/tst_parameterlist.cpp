// Paged servo parameter list and its parameter table: rows and pager per
// joint, the value column from the host, values kept across joint changes,
// and the table's refusals.
#include "legacy/pressure/IconItemDelegate.h"
#include "legacy/pressure/ParameterList.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

namespace {
// Reads column 0 of each row. An unknown joint gives an empty list, because value() returns a
// default without adding an entry.
QStringList addressesOf(const QString& joint)
{
    QStringList a;
    for (const auto& row : ParameterList::parameterTable().value(joint))
        a << row[0];
    return a;
}

QStringList column(const ParameterList& list, int c)
{
    QStringList texts;
    for (int r = 0; r < list.table()->rowCount(); ++r)
        texts << (list.table()->item(r, c) ? list.table()->item(r, c)->text() : QString("<none>"));
    return texts;
}

// Text of the visible page buttons, "*" marking the checked one.
QStringList pager(const ParameterList& list)
{
    // The test uses isHidden(), a button's own flag. These tests do not show the list, so
    // isVisible() would be false for its buttons.
    QStringList shown;
    for (QAbstractButton* b : list.pageButtons()->buttons())
        if (!b->isHidden())
            shown << b->text() + (b->property("checked").toBool() ? "*" : "");
    return shown;
}

// A list whose current joint holds `rows` rows (the table is shared, so the
// rows are added under a name of their own and the combo points at it).
void useJointWithRows(ParameterList& list, const QString& name, int rows)
{
    // Addresses count up from 100, so the row a cell shows can be worked out from its text: row 34
    // of the joint reads "134".
    QList<QStringList> table;
    for (int i = 0; i < rows; ++i)
        table.append({QString::number(100 + i), "P" + QString::number(i), "0", "读写", "0", "9", "无", "", "3606"});
    // The rows go in before the combo changes, because selecting a joint fills the list from this
    // table. An entry of the same name is replaced, so repeated cases start afresh.
    ParameterList::parameterTable().insert(name, table);
    // The name must be in the combo first: on a combo that is not editable, setCurrentText()
    // selects only a text it already holds.
    list.jointSelector()->addItem(name);
    list.jointSelector()->setCurrentText(name);
}
} // namespace

class TestParameterList : public QObject {
    Q_OBJECT

private slots:
    void tableLookups()
    {
        auto& table = ParameterList::parameterTable();
        // Equal addresses prove that callers get one shared table, not copies. Values written
        // through one list therefore show up in another, and tests that change a joint must put it
        // back.
        QCOMPARE(&table, &ParameterList::parameterTable());
        QCOMPARE(addressesOf("4#食指侧摆"), (QStringList{"5", "9", "11", "16", "24", "37", "38", "39", "40", "48"}));
        QCOMPARE(addressesOf("5#食指弯曲"), (QStringList{"5", "9", "11", "16", "24", "28", "33", "38", "40", "55"}));
        // Names match in full: a trailing space or the bare number finds nothing. contains() does
        // not insert the name it looks for, so the table stays as it was.
        for (const QString& missing : {QString(), QString("1#大拇指侧摆 "), QString("1")})
            QVERIFY(!table.contains(missing));
        int rows = 0;
        for (const QString& joint : {"1#大拇指侧摆", "2#大拇指自旋", "3#大拇指弯曲", "4#食指侧摆", "5#食指弯曲",
                                     "6#中指弯曲", "7#无名指侧摆", "8#无名指弯曲", "9#小指侧摆", "10#小指弯曲"}) {
            // Ten joints of ten rows each give the 100 checked after the loop.
            QCOMPARE(table.value(joint).size(), 10);
            for (const auto& row : table.value(joint)) {
                QCOMPARE(row.size(), 9);
                QCOMPARE(row[3], QString("读写"));
            }
            rows += table.value(joint).size();
        }
        QCOMPARE(rows, 100);
        const auto& a = table.value("1#大拇指侧摆");
        const auto& b = table.value("9#小指侧摆");
        // Where a limit has two variants, both sit in one cell, and the line break is part of the
        // stored text.
        QCOMPARE(a[1][5], QString("1022(2304)\n4094(3606)"));
        QCOMPARE(a[2][4], QString("0(2304)\n1(3606)"));
        QCOMPARE(a[7], (QStringList{"38", "过流保护时间", "0", "读写", "0", "254", "10ms", "", "3606"}));
        QCOMPARE(a[9][7], QString("写0关闭写入锁，写入EPROM地址的值掉电保存；写1打开写入锁，写入EPROM地址的值掉电不保存"));
        // This differs from joint 1's text by a single "；", so the two joints cannot share one
        // string here.
        QCOMPARE(b[9][7], QString("写0关闭写入锁，写入EPROM地址的值掉电保存写1打开写入锁，写入EPROM地址的值掉电不保存"));
        QCOMPARE(b[4], (QStringList{"24", "最小启动力", "0", "读写", "0", "1000", "0.001",
                                    "设置舵机的最小输出启动扭矩，设1000 = 100% * 堵转扭力", "2304"}));
        QCOMPARE(b[0], a[0]);
        QCOMPARE(a[0][7], QString("总线上唯一的身份识别码，同一总线不可出现重复ID号254号(OxFE)为广播ID，广播不返回应答包"));
    }

    void storeRefusals_data()
    {
        QTest::addColumn<QString>("joint");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("key");
        // Rows run from 0 to 9, so 10 is the first one past the end and -1 the last one before the
        // start.
        QTest::newRow("row 10") << "6#中指弯曲" << 10 << "data";
        QTest::newRow("row -1") << "6#中指弯曲" << -1 << "data";
        // The name is a prefix of a real joint, which shows that a partial match is refused too.
        QTest::newRow("unknown joint") << "6#中指" << 0 << "data";
        // The key is compared with its case; storing works with "data" in lower case.
        QTest::newRow("key case") << "6#中指弯曲" << 0 << "Data";
        QTest::newRow("other key") << "6#中指弯曲" << 0 << "name";
    }
    void storeRefusals()
    {
        QFETCH(QString, joint);
        QFETCH(int, row);
        QFETCH(QString, key);
        ParameterList list;
        // This is a copy, since auto drops the reference; a reference would compare the table with
        // itself. Comparing the whole table also catches a refused call that adds an entry for the
        // unknown joint.
        const auto before = ParameterList::parameterTable();
        list.storeParameterValue(joint, row, key, "77");
        QCOMPARE(ParameterList::parameterTable(), before);
    }

    void storeChangesOnlyThatJointsRow()
    {
        ParameterList list;
        list.storeParameterValue("8#无名指弯曲", 0, "data", "123");
        // Index 2 is the value cell. The next row and another joint are checked as well, so a
        // write that spreads would be noticed.
        QCOMPARE(ParameterList::parameterTable().value("8#无名指弯曲")[0][2], QString("123"));
        QCOMPARE(ParameterList::parameterTable().value("8#无名指弯曲")[1][2], QString("0"));
        QCOMPARE(ParameterList::parameterTable().value("6#中指弯曲")[0][2], QString("0"));
        // The table lives as long as the process, so the value is set back to "0" for the tests
        // that follow.
        list.storeParameterValue("8#无名指弯曲", 0, "data", "0");
    }

    void firstJointShown()
    {
        // Building the list is enough: the first joint is selected and its rows are shown with no
        // call from outside.
        ParameterList list;
        QCOMPARE(list.jointSelector()->count(), 10);
        QCOMPARE(list.jointSelector()->currentText(), QString("1#大拇指侧摆"));
        QVERIFY(qobject_cast<IconItemDelegate*>(list.jointSelector()->itemDelegate()));
        // The entry has no icon data at all, which the delegate paints as text without an icon.
        QVERIFY(!list.jointSelector()->itemData(0, Qt::UserRole).isValid());
        QCOMPARE(list.currentPage(), 1);
        QCOMPARE(list.rowCount(), 10);
        QCOMPARE(list.pageCount(), 1);
        QCOMPARE(list.table()->rowCount(), 10);
        QCOMPARE(column(list, 0), (QStringList{"5", "9", "11", "16", "24", "28", "33", "38", "40", "55"}));
        QCOMPARE(column(list, 1)[3], QString("最大扭矩"));
        // Round brackets make ten copies of "0"; braces would be read differently.
        QCOMPARE(column(list, 2), QStringList(10, "0"));
        QCOMPARE(column(list, 3)[6], QString("无"));
        QCOMPARE(column(list, 5)[1], QString("1022(2304)\n4094(3606)"));
        QCOMPARE(list.table()->horizontalHeaderItem(2)->text(), QString("数值"));
        QCOMPARE(list.table()->horizontalHeaderItem(6)->text(), QString("说明"));

        QTableWidgetItem* id = list.table()->item(0, 0);
        QCOMPARE(id->textAlignment(), int(Qt::AlignCenter));
        QCOMPARE(id->foreground().color(), QColor(140, 142, 145));
        QCOMPARE(list.table()->item(0, 6)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
        QVERIFY(!(list.table()->item(0, 6)->flags() & Qt::ItemIsEditable));
        // Tooltips only on descriptions longer than 30 characters; 38's is empty.
        QCOMPARE(list.table()->item(0, 6)->toolTip(), list.table()->item(0, 6)->text());
        // The comparison above would also hold for two empty strings. This check makes sure that
        // the text is there and long enough to need a tooltip.
        QVERIFY(list.table()->item(0, 6)->text().size() > 30);
        QCOMPARE(list.table()->item(7, 6)->text(), QString());
        QCOMPARE(list.table()->item(7, 6)->toolTip(), QString());
        QCOMPARE(list.table()->item(4, 6)->toolTip(), QString());   // 13 characters
        // Applies the rule to each row: more than 30 characters gives the full text as the
        // tooltip, otherwise the tooltip is empty.
        for (int r = 0; r < 10; ++r) {
            const QString text = list.table()->item(r, 6)->text();
            QCOMPARE(list.table()->item(r, 6)->toolTip(), text.size() > 30 ? text : QString());
        }
        // toInt() gives 0 for a JSON string, so this also shows that the address is held as a
        // number here, although the table keeps it as text.
        QCOMPARE(list.rows().at(7).toObject().value("id").toInt(), 38);

        QCOMPARE(pager(list), QStringList{"1*"});
        QVERIFY(!list.previousButton()->isEnabled());
        QVERIFY(!list.nextButton()->isEnabled());
    }

    void jointChangeShowsThenEmits()
    {
        ParameterList list;
        QStringList shownAtSignal;
        // The column is read while the signal is being delivered. Had the list emitted before
        // refilling the table, the old joint's addresses would be captured.
        connect(&list, &ParameterList::sendSwitchSignal, this, [&] { shownAtSignal = column(list, 0); });
        QSignalSpy spy(&list, &ParameterList::sendSwitchSignal);
        list.jointSelector()->setCurrentIndex(3);
        // One change of the index gives exactly one signal, carrying the new index.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 3);
        QCOMPARE(shownAtSignal, (QStringList{"5", "9", "11", "16", "24", "37", "38", "39", "40", "48"}));
    }

    void valuesFromTheHost()
    {
        ParameterList list;
        list.jointSelector()->setCurrentIndex(4);
        // The joint has ten rows, so lists of nine and eleven values are both refused whole; no
        // part of them is written.
        list.updateDataColumn({1, 2, 3, 4, 5, 6, 7, 8, 9});
        list.updateDataColumn(std::vector<int>(11, 7));
        QCOMPARE(column(list, 2), QStringList(10, "0"));

        list.updateDataColumn({12, -3, 4095, 0, 7, 8, 9, 10, 1, 0});
        const QStringList expected{"12", "-3", "4095", "0", "7", "8", "9", "10", "1", "0"};
        QCOMPARE(column(list, 2), expected);
        // The values are stored in the shared table as text, not just shown. That is why they
        // survive the change to another joint and back.
        QCOMPARE(ParameterList::parameterTable().value("5#食指弯曲")[1][2], QString("-3"));

        list.jointSelector()->setCurrentIndex(0);
        // Joint 1 still shows zeros, so the values went only to the joint that was selected when
        // they arrived.
        QCOMPARE(column(list, 2), QStringList(10, "0"));
        list.jointSelector()->setCurrentIndex(4);
        QCOMPARE(column(list, 2), expected);

        // Another list in the process sees them too.
        ParameterList other;
        other.jointSelector()->setCurrentIndex(4);
        QCOMPARE(column(other, 2), expected);
        // Puts the zeros back in the shared table, since it outlives both lists.
        list.updateDataColumn(std::vector<int>(10, 0));
    }

    void pagerWindow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("prev");
        QTest::addColumn<bool>("next");
        // Without rows there is no button at all, yet the current page is still 1.
        QTest::newRow("0 rows") << 0 << 1 << QStringList() << false << false;
        QTest::newRow("11 rows, page 2") << 11 << 2 << QStringList{"1", "2*"} << true << false;
        QTest::newRow("50 rows, page 3") << 50 << 3 << QStringList{"1", "2", "3*", "4", "5"} << true << true;
        QTest::newRow("120 rows, page 1") << 120 << 1 << QStringList{"1*", "2", "3", "4", "5"} << false << true;
        // At most five buttons are shown, with the current page in the middle: 6 - 2 = 4 up to 6 +
        // 2 = 8.
        QTest::newRow("120 rows, page 6") << 120 << 6 << QStringList{"4", "5", "6*", "7", "8"} << true << true;
        // Centred on 11 the window would run from 9 to 13. It is pushed back to end at the last
        // page, so it shows 8 to 12.
        QTest::newRow("120 rows, page 11") << 120 << 11 << QStringList{"8", "9", "10", "11*", "12"} << true << true;
        QTest::newRow("120 rows, page 12") << 120 << 12 << QStringList{"8", "9", "10", "11", "12*"} << true << false;
    }
    void pagerWindow()
    {
        QFETCH(int, rows);
        QFETCH(int, page);
        QFETCH(QStringList, buttons);
        QFETCH(bool, prev);
        QFETCH(bool, next);
        ParameterList list;
        useJointWithRows(list, QString("rows %1").arg(rows), rows);
        // Rounds up: 11 rows give 20 / 10 = 2 pages, 120 give 12, and 0 give 9 / 10 = 0.
        QCOMPARE(list.pageCount(), (rows + 9) / 10);
        // The page is reached only through the arrow. click() does nothing on a disabled button,
        // so an arrow switched off too early would end on the wrong page.
        for (int p = 1; p < page; ++p)
            list.nextButton()->click();
        QCOMPARE(list.currentPage(), page);
        QCOMPARE(pager(list), buttons);
        QCOMPARE(list.previousButton()->isEnabled(), prev);
        QCOMPARE(list.nextButton()->isEnabled(), next);
        // The table keeps ten rows whatever the page holds; those left over are blank.
        QCOMPARE(list.table()->rowCount(), 10);
        if (rows > 0) {
            // With 11 rows, page 2 shows min(10, 11 - 10) = 1 row. Its address is 100 + 10 = 110,
            // and table row 1 is the first blank one.
            const int shown = std::min(10, rows - (page - 1) * 10);
            QCOMPARE(list.table()->item(0, 0)->text(), QString::number(100 + (page - 1) * 10));
            if (shown < 10)
                QCOMPARE(list.table()->item(shown, 0)->text(), QString());
        }
    }

    void pageButtonsAndArrows()
    {
        ParameterList list;
        useJointWithRows(list, "rows 35", 35);
        list.pageButtons()->button(3)->click();   // "4"
        QCOMPARE(list.currentPage(), 4);
        // Page 4 begins at row 30, so its five rows read 130 to 134 in table rows 0 to 4, and row
        // 5 is blank.
        QCOMPARE(list.table()->item(4, 0)->text(), QString("134"));
        QCOMPARE(list.table()->item(5, 0)->text(), QString());
        // A blank cell has the flags of a newly made item, unlike the description cells of a
        // filled row, which cannot be edited.
        QCOMPARE(list.table()->item(5, 1)->flags(), QTableWidgetItem().flags());
        list.nextButton()->click();               // at the end: nothing
        QCOMPARE(list.currentPage(), 4);
        list.previousButton()->click();
        QCOMPARE(list.currentPage(), 3);
        // The current page's button repaints the same page.
        list.pageButtons()->button(2)->click();
        QCOMPARE(list.currentPage(), 3);
        QCOMPARE(pager(list), (QStringList{"1", "2", "3*", "4"}));
        // A joint change goes back to page 1.
        list.jointSelector()->setCurrentIndex(0);
        QCOMPARE(list.currentPage(), 1);
        QCOMPARE(pager(list), QStringList{"1*"});
    }

    void unknownJointShowsEmptyRows()
    {
        ParameterList list;
        list.jointSelector()->addItem("11#不存在");
        // The ten joints take indexes 0 to 9, so the added name is at 10. It has no entry in the
        // parameter table.
        list.jointSelector()->setCurrentIndex(10);
        QCOMPARE(list.rowCount(), 0);
        QCOMPARE(list.pageCount(), 0);
        QCOMPARE(list.table()->rowCount(), 10);
        QCOMPARE(column(list, 0), QStringList(10, QString()));
        QCOMPARE(pager(list), QStringList());
        // An empty list matches the row count of 0, and the call must leave the list as it is.
        list.updateDataColumn({});
        QCOMPARE(list.rowCount(), 0);
    }
};

QTEST_MAIN(TestParameterList)
#include "tst_parameterlist.moc"
