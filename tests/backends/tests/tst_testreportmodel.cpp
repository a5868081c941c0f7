// The factory test report grid: the checklist it is built from, its merged
// blocks, the roles a view reads, the cell writes and their signals.
#include "backends/tests/TestReportTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using Span = TestReportTableModel::MergeSpan;

namespace {

// A model whose grid a test lays out itself before rebuilding the merges.
class FixtureModel : public TestReportTableModel {
public:
    // The grid must be in place before the merges are rebuilt, since they are derived from its
    // texts. The six headers match the six texts of each fixture row.
    void setGrid(const QList<QStringList>& gridRows)
    {
        setGridForTest({"a", "b", "c", "d", "e", "f"}, gridRows);
        rebuildMergeSpans();
    }
};

QVariant role(const TestReportTableModel& m, int r, int c, int role) { return m.data(m.index(r, c), role); }

} // namespace

Q_DECLARE_METATYPE(QList<Span>)

class TstTestReportModel : public QObject {
    Q_OBJECT

private slots:
    void templateGrid();
    void templateSpans();
    void passesTheItemModelTester();
    void rolesPerCellKind();
    void outOfRangeYieldsNothing();
    void writesAndTheirSignals();
    void rebuildMergeSpansOnFixtures_data();
    void rebuildMergeSpansOnFixtures();
};

void TstTestReportModel::templateGrid()
{
    TestReportTableModel m;
    QCOMPARE(m.rowCount(), 39);
    QCOMPARE(m.columnCount(), 10);
    QCOMPARE(m.headerLabels(), (QStringList{"序号", "分类", "测试项", "合格/不合格", "设置按钮", " ", "备注", "备注",
                                            "备注", "备注"}));
    // The 25 entries agree with the 39 rows: 23 with one row each, one with 5 rows (23 to 27) and
    // one with 11 (28 to 38).
    QCOMPARE(TestReportTableModel::buildTemplate().size(), 25);
    for (int r = 0; r < 39; ++r) {
        QCOMPARE(m.cellText(r, 3), QString());
        QCOMPARE(m.cellText(r, 4), QString());
    }
    QCOMPARE(m.cellText(0, 0), QString("1"));
    QCOMPARE(m.cellText(0, 1), QString("大拇指功能测试"));
    QCOMPARE(m.cellText(0, 2), QString("检查老化各自由度关节运动是否异常"));
    QCOMPARE(m.cellText(5, 2), QString("供电电压分别使用24V,27V"));
    QCOMPARE(m.cellText(12, 2).right(5), QString("直径矿泉水"));
    QCOMPARE(m.cellText(22, 2), m.cellText(0, 2));
    const QStringList servos{"3号", "5号", "6号", "8号", "10号"};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(m.cellText(23 + i, 0), QString("14"));
        QCOMPARE(m.cellText(23 + i, 1), QString("灵巧手手指力测试"));
        QCOMPARE(m.cellText(23 + i, 5), servos[i]);
    }
    QCOMPARE((QStringList{m.cellText(28, 5), m.cellText(28, 6), m.cellText(28, 7), m.cellText(28, 8), m.cellText(28, 9)}),
             (QStringList{"舵机", "最大值", "中间值", "最小值", "差值"}));
    // Rows 29 to 38 follow the heading in row 28. Their columns 6 to 9 start empty, ready for the
    // measured values.
    for (int i = 1; i <= 10; ++i) {
        QCOMPARE(m.cellText(28 + i, 5), QString("%1号").arg(i));
        QCOMPARE(m.cellText(28 + i, 0), QString("15"));
        for (int c = 6; c <= 9; ++c)
            QCOMPARE(m.cellText(28 + i, c), QString());
    }
    // The category rows of the workbooks sit where they are exported from.
    QCOMPARE(m.cellText(17, 1), QString("噪音异响测试"));
    QCOMPARE(m.cellText(19, 1), QString("高温/无故障"));
    QCOMPARE(m.cellText(20, 1), QString("手势检查"));
    QCOMPARE(m.cellText(21, 1), QString("老化测试"));
}

void TstTestReportModel::templateSpans()
{
    TestReportTableModel m;
    // A span is first row, column, number of rows, number of columns: {2, 0, 3, 1} covers rows 2
    // to 4 of column 0. The list is ordered by column, then by row, and the comparison holds that
    // order. A row that merges with no neighbour has no entry.
    const QList<Span> expected{{2, 0, 3, 1},   {5, 0, 4, 1},   {9, 0, 3, 1},  {13, 0, 2, 1}, {17, 0, 2, 1},
                               {21, 0, 2, 1},  {23, 0, 5, 1},  {28, 0, 11, 1}, {2, 1, 3, 1},  {5, 1, 4, 1},
                               {9, 1, 3, 1},   {13, 1, 2, 1},  {17, 1, 2, 1}, {21, 1, 2, 1}, {23, 1, 5, 1},
                               {28, 1, 11, 1}, {23, 2, 5, 1},  {28, 2, 11, 1}};
    QCOMPARE(m.mergeSpans(), expected);
}

void TstTestReportModel::passesTheItemModelTester()
{
    TestReportTableModel m;
    // Attached before the writes, so the tester checks the model at once and again on its signals.
    // A violation counts as a QtTest failure.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setCellValue(3, 3, "合格");
    m.testPass(30);
    m.setMeasuredValue(5, 7, "x");
    QVERIFY(m.setData(m.index(1, 6), "remark", Qt::EditRole));
}

void TstTestReportModel::rolesPerCellKind()
{
    TestReportTableModel m;
    // Numbers and names are both fixed here: 257 is Qt::UserRole + 1, and a QML delegate finds the
    // roles by name.
    const QHash<int, QByteArray> names = m.roleNames();
    QCOMPARE(names.value(0), QByteArray("display"));
    QCOMPARE(names.value(257), QByteArray("mergeRowSpan"));
    QCOMPARE(names.value(258), QByteArray("mergeColSpan"));
    QCOMPARE(names.value(259), QByteArray("isMergedAway"));
    QCOMPARE(names.value(260), QByteArray("isEditable"));
    QCOMPARE(names.value(261), QByteArray("hasTestButton"));

    // Anchor of a three-row block in column 1 and the two cells it covers.
    QCOMPARE(role(m, 2, 1, 257).toInt(), 3);
    QCOMPARE(role(m, 2, 1, 258).toInt(), 1);
    QCOMPARE(role(m, 2, 1, 259).toBool(), false);
    for (int r : {3, 4}) {
        QCOMPARE(role(m, r, 1, 257).toInt(), 1);
        QCOMPARE(role(m, r, 1, 258).toInt(), 1);
        QCOMPARE(role(m, r, 1, 259).toBool(), true);
        // A merged-away cell still has its own text.
        QCOMPARE(role(m, r, 1, Qt::DisplayRole).toString(), QString("通信接口测试"));
    }
    QCOMPARE(role(m, 0, 0, 257).toInt(), 1);
    QCOMPARE(role(m, 0, 0, 259).toBool(), false);

    // These rows are the edges: 0 and 38 bound the grid, 27 is the last row with a button and 28
    // the first without.
    for (int r : {0, 27, 28, 38}) {
        for (int c = 0; c < 10; ++c) {
            const bool editable = c == 3 || c >= 6;
            QCOMPARE(role(m, r, c, 260).toBool(), editable);
            // The editable role and the item flag must agree, as a view may ask for either.
            QCOMPARE(bool(m.flags(m.index(r, c)) & Qt::ItemIsEditable), editable);
            QCOMPARE(role(m, r, c, 261).toBool(), c == 4 && r < 28);
        }
    }
    QCOMPARE(m.flags(QModelIndex()), Qt::ItemFlags());
    // 1 and 3 are standard roles the model does not serve, 256 lies just before its own roles and
    // 262 just after them.
    for (int other : {1, 3, 256, 262})
        QVERIFY(!role(m, 0, 0, other).isValid());
    QCOMPARE(role(m, 0, 0, Qt::EditRole).toString(), QString("1"));
}

void TstTestReportModel::outOfRangeYieldsNothing()
{
    TestReportTableModel m;
    for (int r : {39, 0}) {
        // Gives the cells (39, 0) and (0, 10), each one step past an edge of the grid.
        const int c = r == 39 ? 0 : 10;
        for (int ro : {0, 2, 257, 259, 260, 261})
            QVERIFY(!m.data(m.index(r, c), ro).isValid());
    }
    QVERIFY(!m.data(QModelIndex()).isValid());
    QVERIFY(!m.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!m.headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
    QVERIFY(!m.headerData(10, Qt::Horizontal).isValid());
    QVERIFY(!m.headerData(-1, Qt::Horizontal).isValid());
    QCOMPARE(m.headerData(5, Qt::Horizontal).toString(), QString(" "));
    QVERIFY(m.cellText(-1, 0).isNull());
    QVERIFY(m.cellText(0, 10).isNull());
    // The table is flat: a cell must report no children, or a view could take it for a tree.
    QCOMPARE(m.rowCount(m.index(0, 0)), 0);
    QCOMPARE(m.columnCount(m.index(0, 0)), 0);
}

void TstTestReportModel::writesAndTheirSignals()
{
    TestReportTableModel m;
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    // Reads the third argument of the latest dataChanged, the roles. At least one signal must have
    // been recorded before the call.
    const auto lastRoles = [&] { return changed.last().at(2).value<QList<int>>(); };

    QVERIFY(!m.setData(m.index(0, 3), "x", Qt::DisplayRole));
    QCOMPARE(changed.count(), 0);
    // Column 0 is not editable by its flags, yet setData() writes it: the flags guide the view and
    // do not guard the write.
    QVERIFY(m.setData(m.index(0, 0), "renamed", Qt::EditRole));
    QCOMPARE(m.cellText(0, 0), QString("renamed"));
    QCOMPARE(lastRoles(), (QList<int>{Qt::DisplayRole, Qt::EditRole}));

    // A column-0 write keeps the blocks as built.
    const QList<Span> before = m.mergeSpans();
    // Row 2 is the anchor of the block of rows 2 to 4. Its text now differs from the rows below,
    // but a write does not work out the merges again.
    m.setCellValue(2, 0, "changed");
    QCOMPARE(m.cellText(2, 0), QString("changed"));
    QCOMPARE(m.mergeSpans(), before);
    QCOMPARE(lastRoles(), QList<int>{Qt::DisplayRole});
    QCOMPARE(changed.count(), 2);

    for (auto [row, col] : {std::pair{39, 0}, std::pair{0, 10}, std::pair{-1, 3}, std::pair{0, -1}})
        m.setCellValue(row, col, "no");
    // Measured columns count from 1: here 0 becomes -1, and 11 in the next call becomes 10, both
    // outside 0 to 9.
    m.setMeasuredValue(0, 0, "no");
    m.setMeasuredValue(0, 11, "no");
    m.setMeasuredValue(39, 4, "no");
    m.testPass(-1);
    m.testPass(39);
    QCOMPARE(changed.count(), 2);

    m.setMeasuredValue(1, 1, "first column");
    QCOMPARE(m.cellText(1, 0), QString("first column"));
    m.setMeasuredValue(6, 10, "last");
    QCOMPARE(m.cellText(6, 9), QString("last"));

    m.setCellValue(7, 3, "不合格");
    changed.clear();
    m.testPass(7);
    QCOMPARE(m.cellText(7, 3), QString("合格"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), m.index(7, 3));
    QCOMPARE(changed.first().at(1).toModelIndex(), m.index(7, 3));
    QCOMPARE(lastRoles(), QList<int>{Qt::DisplayRole});
    // The pass button's row bound is the page's, not the write's.
    m.testPass(35);
    QCOMPARE(m.cellText(35, 3), QString("合格"));
}

// Column 0 joins equal neighbours. Column 1 also stops where column 0 changes. Column 2 also stops
// where the text of column 1 changes, but does not look at column 0. A block of one row gives no
// span.
void TstTestReportModel::rebuildMergeSpansOnFixtures_data()
{
    QTest::addColumn<QList<QStringList>>("grid");
    QTest::addColumn<QList<Span>>("spans");
    QTest::newRow("no rows") << QList<QStringList>{} << QList<Span>{};
    QTest::newRow("one row") << QList<QStringList>{{"A", "x", "t", "", "", ""}} << QList<Span>{};
    // Column 1 is "x" throughout but is cut between A and B, so it covers 2 rows. Column 2 sees
    // the same "x" beside it and covers 3.
    QTest::newRow("column 2 crosses a column-0 change")
        << QList<QStringList>{{"A", "x", "t", "", "", ""}, {"A", "x", "t", "", "", ""}, {"B", "x", "t", "", "", ""}}
        << QList<Span>{{0, 0, 2, 1}, {0, 1, 2, 1}, {0, 2, 3, 1}};
    // Column 2 holds "t" three times. The step from "x" to "y" leaves row 0 alone and joins rows 1
    // and 2.
    QTest::newRow("column 2 stops at a column-1 change")
        << QList<QStringList>{{"A", "x", "t", "", "", ""}, {"A", "y", "t", "", "", ""}, {"A", "y", "t", "", "", ""}}
        << QList<Span>{{0, 0, 3, 1}, {1, 1, 2, 1}, {1, 2, 2, 1}};
    // Empty text is compared like any other. The two "q" join across A and C because column 1 is
    // empty on both rows.
    QTest::newRow("empty texts merge")
        << QList<QStringList>{{"A", "", "p", "", "", ""}, {"A", "", "q", "", "", ""}, {"C", "", "q", "", "", ""}}
        << QList<Span>{{0, 0, 2, 1}, {0, 1, 2, 1}, {1, 2, 2, 1}};
    // The "t" is equal on both rows, but "x" and "X" differ, which stops column 2 as well.
    QTest::newRow("case matters")
        << QList<QStringList>{{"a", "x", "t", "", "", ""}, {"A", "X", "t", "", "", ""}}
        << QList<Span>{};
}

void TstTestReportModel::rebuildMergeSpansOnFixtures()
{
    QFETCH(QList<QStringList>, grid);
    QFETCH(QList<Span>, spans);
    FixtureModel m;
    m.setGrid(grid);
    QCOMPARE(m.mergeSpans(), spans);
}

QTEST_GUILESS_MAIN(TstTestReportModel)
#include "tst_testreportmodel.moc"
