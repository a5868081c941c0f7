// Register browser model: its register table lookups, the navigation and
// selection signals, the write requests it lets through or refuses, and the
// read-back values it shows.
#include "backends/tests/SeleteWidgetBackend.h"
#include "legacy/pressure/ServoRegisterTable.h"

#include <QSignalSpy>
#include <QtTest>

using corvane::hmi::SeleteWidgetBackend;

namespace {

// Records the names of the browser's signals in the order they arrive.
struct SignalLog {
    QStringList names;
    // The lambdas capture this and are connected without a receiver object, so the log's end does
    // not disconnect them. Declare a log after its backend, as the tests here do, and let the
    // backend emit nothing once the log is gone.
    explicit SignalLog(SeleteWidgetBackend& b)
    {
        QObject::connect(&b, &SeleteWidgetBackend::currentNavIndexChanged, [this] { names << "nav"; });
        QObject::connect(&b, &SeleteWidgetBackend::selectedParamChanged, [this] { names << "selected"; });
        QObject::connect(&b, &SeleteWidgetBackend::tableDataChanged, [this] { names << "table"; });
        QObject::connect(&b, &SeleteWidgetBackend::readOneNodeAllAttributeSignal,
                         [this](int id) { names << QStringLiteral("read%1").arg(id); });
        // Builds entries such as "write3/9=2000": servo 3, register address 9, value 2000.
        // modifyParam_data spells its expected results in this form.
        QObject::connect(&b, &SeleteWidgetBackend::SetUpModifications,
                         [this](int n, int id, int v) { names << QStringLiteral("write%1/%2=%3").arg(n).arg(id).arg(v); });
        QObject::connect(&b, &SeleteWidgetBackend::warningRequested, [this] { names << "warning"; });
    }
};

// Compares the address as text in column 0 and gives -1 when the current joint's table has no such
// register.
int rowOf(const SeleteWidgetBackend& b, const QString& address)
{
    for (int r = 0; r < b.tableRowCount(); ++r)
        if (b.tableData().at(r).toList().at(0).toString() == address)
            return r;
    return -1;
}

// The address must be in the table: rowOf()'s -1 would go straight into at(), which needs a valid
// index. Column 2 is the value, the one setParamValue() changes.
QVariant cell(const SeleteWidgetBackend& b, const QString& address, int column)
{
    return b.tableData().at(rowOf(b, address)).toList().at(column);
}

} // namespace

class TestSeleteWidgetBackend : public QObject {
    Q_OBJECT

private slots:
    void tableLookupsAndKeyOrder()
    {
        const auto& table = servoRegisterTable();
        // The keys sort as text, not by number: '#' comes before '0', so "1#" precedes "10#", and
        // "10#" precedes "2#". The navigation list is checked separately, with joint 10 last.
        const QStringList order{"1#大拇指侧摆", "10#小指弯曲", "2#大拇指自旋", "3#大拇指弯曲", "4#食指侧摆",
                                "5#食指弯曲",   "6#中指弯曲",  "7#无名指侧摆", "8#无名指弯曲", "9#小指侧摆"};
        QCOMPARE(table.keys(), order);
        QCOMPARE(table.value("1#大拇指侧摆").size(), 35);
        QCOMPARE(table.value("1#大拇指侧摆").first().mid(0, 2), (QStringList{"5", "ID"}));
        QCOMPARE(table.value("1#大拇指侧摆").last().mid(0, 2), (QStringList{"55", "锁标志"}));
        for (const char* side : {"4#食指侧摆", "7#无名指侧摆", "9#小指侧摆"}) {
            QCOMPARE(table.value(side).size(), 21);
            QCOMPARE(table.value(side).last().mid(0, 2), (QStringList{"48", "锁标志"}));
        }
        // Lookups take exact keys only: a trailing space, an empty key or a number outside 1 to 10
        // finds nothing.
        for (const char* missing : {"设备命令", "", "11#小指弯曲", "0#大拇指侧摆", "1#大拇指侧摆 "})
            QVERIFY2(table.find(missing) == table.end(), missing);
        // Bounds that differ per model are texts, not numbers.
        bool ok = true;
        table.value("2#大拇指自旋").at(4).at(5).toInt(&ok);
        QVERIFY(!ok);
        table.value("2#大拇指自旋").at(5).at(4).toInt(&ok);
        QVERIFY(!ok);
    }

    void initialState()
    {
        SeleteWidgetBackend b;
        QCOMPARE(b.navigationItems().size(), 10);
        // Index 9 is joint 10 here, although the same key is second in the table's own order.
        // Index plus one is therefore the node number.
        QCOMPARE(b.navigationItems().at(9), QString("10#小指弯曲"));
        QCOMPARE(b.tableHeaders(), (QStringList{"设备命令", "设备定义", "数据", "最小取值", "最大取值", "单位", "取值解析"}));
        QCOMPARE(b.tableRowCount(), 35);
        QCOMPARE(b.currentNavIndex(), 0);
        QCOMPARE(b.currentNode(), 1);
        QCOMPARE(b.selectedRowIndex(), -1);
        QVERIFY(!b.modifyEnabled());
        QCOMPARE(b.selectedParamName(), QString("Current Selection"));
        // Shown columns: address, name, value, min, max, unit, description.
        QCOMPARE(b.tableData().at(1).toList(),
                 (QVariantList{"6", "波特率", "0", "0", "7", "无",
                               "0-7分别代表波特率如下（出厂默认是0）1000000，500000，250000，128000，115200，76800，57600，38400"}));
        QCOMPARE(cell(b, "38", 6).toString(), QString());

        // Both signals are watched because a change without a chosen row has to do nothing at all:
        // no write goes out and no warning appears either.
        QSignalSpy writes(&b, &SeleteWidgetBackend::SetUpModifications);
        QSignalSpy warnings(&b, &SeleteWidgetBackend::warningRequested);
        b.modifyParam("5");   // no row chosen yet
        QCOMPARE(writes.size(), 0);
        QCOMPARE(warnings.size(), 0);
    }

    void navigationSignalOrder()
    {
        SeleteWidgetBackend b;
        SignalLog log(b);
        // The debug model answers the read request inside the emit.
        const auto readBack = connect(&b, &SeleteWidgetBackend::readOneNodeAllAttributeSignal, &b, [&b](int) {
            b.setParamValue(9, 100);
            b.setParamValue(11, 900);
            b.setParamValue(55, 1);
        });

        // With ten items the valid indexes are 0 to 9, so these two lie just outside on either
        // side and must not even cause a read request.
        b.selectNavItem(-1);
        b.selectNavItem(10);
        QVERIFY(log.names.isEmpty());

        b.selectNavItem(9);
        // The read request goes out only after the new table is in place, so values answered
        // inside the emit land in the new joint's rows. The three "table" entries after "read10"
        // are addresses 9, 11 and 55.
        QCOMPARE(log.names, (QStringList{"nav", "selected", "table", "read10", "table", "table", "table"}));
        QCOMPARE(b.currentNode(), 10);
        QCOMPARE(b.selectedParamName(), QString("当前选择"));
        QCOMPARE(cell(b, "55", 2).toDouble(), 1.0);

        // Side-swing joint: no address 55, so only two values land.
        log.names.clear();
        b.selectNavItem(3);
        QCOMPARE(log.names, (QStringList{"nav", "selected", "table", "read4", "table", "table"}));
        QCOMPARE(b.tableRowCount(), 21);
        QCOMPARE(cell(b, "7", 1).toString(), QString("返回延时"));

        // Choosing the current item again rebuilds the table and reads again.
        disconnect(readBack);
        log.names.clear();
        b.selectNavItem(3);
        // No "nav" entry, since the index stays at 3. With nobody answering the read, address 9 is
        // back at the text "0": the rebuild dropped the 100 read back before.
        QCOMPARE(log.names, (QStringList{"selected", "table", "read4"}));
        QCOMPARE(cell(b, "9", 2), QVariant(QString("0")));
    }

    void rowSelectionAndRefresh()
    {
        SeleteWidgetBackend b;
        SignalLog log(b);
        b.selectTableRow(-1);
        // The table has 35 rows, so 34 is the last valid index.
        b.selectTableRow(35);
        QVERIFY(log.names.isEmpty());

        b.selectTableRow(rowOf(b, "6"));
        QCOMPARE(log.names, QStringList{"selected"});
        QCOMPARE(b.selectedParamName(), QString("波特率"));
        QVERIFY(!b.modifyEnabled());
        b.selectTableRow(rowOf(b, "40"));
        QVERIFY(b.modifyEnabled());
        QCOMPARE(b.selectedRowIndex(), rowOf(b, "40"));

        log.names.clear();
        // Setting the index alone is not a selection: the table keeps joint 1's 35 rows and
        // currentNode() stays 1. refreshData() nevertheless reads node 5, index 4 plus one, so it
        // follows the index and not currentNode().
        b.setCurrentNavIndex(4);
        b.refreshData();
        QCOMPARE(log.names, (QStringList{"nav", "read5"}));
        QCOMPARE(b.tableRowCount(), 35);
        QCOMPARE(b.currentNode(), 1);
    }

    void setParamValue()
    {
        SeleteWidgetBackend b;
        b.selectTableRow(2);
        SignalLog log(b);
        b.setParamValue(9, 1022);
        QCOMPARE(log.names, QStringList{"table"});
        // A read-back value is stored as a double, while the table's start values are texts, so
        // comparisons of this column must allow for both types.
        QCOMPARE(cell(b, "9", 2).typeId(), QMetaType::Double);
        QCOMPARE(cell(b, "9", 2).toDouble(), 1022.0);
        QCOMPARE(b.selectedRowIndex(), 2);

        b.selectNavItem(6);   // 2304 servo: no address 55
        log.names.clear();
        const QVariantList before = b.tableData();
        b.setParamValue(55, 1);
        // Addresses match as text: "09" is not "9", although both are the same number. An address
        // that is not found changes nothing and signals nothing.
        b.setParamValue(QStringLiteral("09"), 1);
        QVERIFY(log.names.isEmpty());
        QCOMPARE(b.tableData(), before);
    }

    void modifyParam_data()
    {
        QTest::addColumn<int>("navIndex");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");   // the write sent, or "warning"

        QTest::newRow("limit on joint 3") << 2 << "9" << "2000" << "write3/9=2000";
        // 65535 is the largest value 16 bits hold. The next row's 65536 would wrap to 0 in a
        // 16-bit register, so it has to be refused before a write is requested.
        QTest::newRow("16-bit limit, compound bound") << 2 << "11" << "65535" << "write3/11=65535";
        QTest::newRow("limit wider than 16 bits") << 2 << "11" << "65536" << "warning";
        QTest::newRow("negative limit") << 2 << "9" << "-1" << "warning";
        QTest::newRow("id at max") << 0 << "5" << "253" << "write1/5=253";
        QTest::newRow("id above max") << 0 << "5" << "254" << "warning";
        QTest::newRow("id from letters") << 0 << "5" << "abc" << "warning";
        QTest::newRow("id from empty text") << 0 << "5" << "" << "warning";
        QTest::newRow("id from decimal") << 0 << "5" << "1.5" << "warning";
        QTest::newRow("id from hex") << 0 << "5" << "0x10" << "warning";
        QTest::newRow("lock from letters") << 0 << "55" << "abc" << "warning";
        QTest::newRow("lock on") << 0 << "55" << "1" << "write1/55=1";
        QTest::newRow("lock above max") << 0 << "55" << "2" << "warning";
        QTest::newRow("8-bit current at 255") << 0 << "28" << "255" << "write1/28=255";
        QTest::newRow("8-bit current beyond byte") << 0 << "28" << "256" << "warning";
        QTest::newRow("torque at max") << 4 << "16" << "1000" << "write5/16=1000";
        QTest::newRow("torque above max") << 4 << "16" << "1001" << "warning";
        QTest::newRow("2304 startup force 1000") << 3 << "24" << "1000" << "warning";
        QTest::newRow("3606 startup force 254") << 0 << "24" << "254" << "write1/24=254";
        QTest::newRow("torque switch, no operation") << 0 << "40" << "3" << "write1/40=3";
        QTest::newRow("torque switch above max") << 0 << "40" << "4" << "warning";
        // This number is beyond a 32-bit int, so it has to end in a warning and not in a write of
        // some wrapped value.
        QTest::newRow("overflowing text") << 0 << "38" << "99999999999" << "warning";
    }

    void modifyParam()
    {
        QFETCH(int, navIndex);
        QFETCH(QString, address);
        QFETCH(QString, text);
        QFETCH(QString, expected);

        SeleteWidgetBackend b;
        b.selectNavItem(navIndex);
        const int row = rowOf(b, address);
        QVERIFY(row >= 0);
        b.selectTableRow(row);
        QSignalSpy warnings(&b, &SeleteWidgetBackend::warningRequested);
        // Connected only after the joint and row are chosen, so the log holds nothing but what
        // modifyParam() emits, and the comparison below also proves that there was exactly one
        // signal.
        SignalLog log(b);
        const QVariantList before = b.tableData();

        b.modifyParam(text);

        QCOMPARE(log.names, QStringList{expected});
        if (expected == "warning") {
            QCOMPARE(warnings.first().at(0).toString(), QString("修改失败"));
            QVERIFY(!warnings.first().at(1).toString().isEmpty());
        }
        // A write request leaves the shown value alone, whether it was sent or refused. The table
        // changes only when a value is read back through setParamValue().
        QCOMPARE(b.tableData(), before);
    }
};

QTEST_GUILESS_MAIN(TestSeleteWidgetBackend)
#include "tst_seletewidgetbackend.moc"
