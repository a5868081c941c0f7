/*
 * Expands a fixed checklist into a rectangular grid of strings, works out which equal neighbours
 * merge, and serves both to a view cell by cell. The constructor runs loadTemplate, which turns
 * buildTemplate's items into rows, pads them to the header width and ends with rebuildMergeSpans.
 * Reads go through data() or cellText() and writes through setData() or setCellValue(); all four
 * rely on inRange, which takes its column limit from the headers. The merges are derived from the
 * cell texts, so a change to the rows needs rebuildMergeSpans afterwards.
 */
#include "backends/tests/TestReportTableModel.h"

#include <QPair>

#include <algorithm>
#include <initializer_list>

namespace {

// Each sub row holds one cell, so "3号" lands in the servo column and loadTemplate fills the
// columns after it with blanks.
QList<QStringList> servoRows(std::initializer_list<int> servos)
{
    QList<QStringList> result;
    for (int servo : servos)
        result.append(QStringList{QStringLiteral("%1号").arg(servo)});
    return result;
}

// Gives eleven sub rows: a caption row of five cells, then servos 1 to 10 with just their label.
// The caption row is the widest sub row of the template and so sets the grid's column count.
QList<QStringList> precisionRows()
{
    QList<QStringList> result{{QStringLiteral("舵机"), QStringLiteral("最大值"), QStringLiteral("中间值"),
                               QStringLiteral("最小值"), QStringLiteral("差值")}};
    for (int servo = 1; servo <= 10; ++servo)
        result.append(QStringList{QStringLiteral("%1号").arg(servo)});
    return result;
}

// Runs of equal text in `col` over [first, last): each run as (start, length).
QList<QPair<int, int>> runsOf(const QList<QStringList>& rows, int col, int first, int last)
{
    // The runs cover the range without gaps and include those of length 1, which addRuns later
    // drops. Texts 1, 2, 3, 3, 3 give (0, 1), (1, 1), (2, 3). value() reads a cell that a short
    // row lacks as an empty string.
    QList<QPair<int, int>> runs;
    int start = first;
    while (start < last) {
        int end = start + 1;
        while (end < last && rows[end].value(col) == rows[start].value(col))
            ++end;
        runs.append({start, end - start});
        start = end;
    }
    return runs;
}

} // namespace

TestReportTableModel::TestReportTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    loadTemplate();
}

TestReportTableModel::~TestReportTableModel() = default;

// Each item becomes one grid row per sub row, so an item with a single blank sub row still yields
// one row, while an empty list would yield none. Items repeat their number and category word for
// word because the merges compare texts. The first 23 items give rows 0 to 22, the five servo rows
// 23 to 27 and the precision table 28 to 38; adding or removing a row before that table means
// adjusting kButtonRowLimit too.
QList<TestReportTableModel::TemplateItem> TestReportTableModel::buildTemplate()
{
    // The checklist's texts are the report's own and are never translated;
    // the two brackets left open (grasp and finger force) are as the factory
    // sheet has them.
    return {
        {{QStringLiteral("1"), QStringLiteral("大拇指功能测试"),
          QStringLiteral("检查老化各自由度关节运动是否异常")},
         {QStringList{QString()}}},
        {{QStringLiteral("2"), QStringLiteral("四指功能测试"),
          QStringLiteral("检查老化各自由度关节运动是否异常")},
         {QStringList{QString()}}},
        {{QStringLiteral("3"), QStringLiteral("通信接口测试"),
          QStringLiteral("使用定制上位机连接，连接成功读取状态正常")},
         {QStringList{QString()}}},
        {{QStringLiteral("3"), QStringLiteral("通信接口测试"),
          QStringLiteral("手指控制托条控制手指正常运动")},
         {QStringList{QString()}}},
        {{QStringLiteral("3"), QStringLiteral("通信接口测试"),
          QStringLiteral("位置指令控制手指运动正常")},
         {QStringList{QString()}}},
        {{QStringLiteral("4"), QStringLiteral("供电测试"),
          QStringLiteral("供电电压分别使用24V,27V")},
         {QStringList{QString()}}},
        {{QStringLiteral("4"), QStringLiteral("供电测试"),
          QStringLiteral("开关电源上电自检，确认动作是否正常，手指不卡顿，不回弹")},
         {QStringList{QString()}}},
        {{QStringLiteral("4"), QStringLiteral("供电测试"),
          QStringLiteral("上电后5个手指各自由度依次自检，自由度运行正常")},
         {QStringList{QString()}}},
        {{QStringLiteral("4"), QStringLiteral("供电测试"),
          QStringLiteral("供电电压，自检手指弯曲正常，判定合格")},
         {QStringList{QString()}}},
        {{QStringLiteral("5"), QStringLiteral("手指运动测试"),
          QStringLiteral("灵巧手的四指捏合，可以弯曲大于等于85度，判定合格")},
         {QStringList{QString()}}},
        {{QStringLiteral("5"), QStringLiteral("手指运动测试"),
          QStringLiteral("灵巧手的拇指捏合，可以与其他四指对指，判定合格")},
         {QStringList{QString()}}},
        {{QStringLiteral("5"), QStringLiteral("手指运动测试"),
          QStringLiteral("测试过程无卡顿，无报警，合格")},
         {QStringList{QString()}}},
        {{QStringLiteral("6"), QStringLiteral("抓取功能测试"),
          QStringLiteral("根据实际抓取的物品进行调试位置，确认抓取无异常（捏住2mm厚卡片，抓住60mm直径矿泉水")},
         {QStringList{QString()}}},
        {{QStringLiteral("7"), QStringLiteral("灵巧手手指运动时间测试"),
          QStringLiteral("将灵巧手通过CANFD串口工具连接电脑上位机，使用上位机四指抓握速度测试功能让四指从伸展状态运动到握拳状态从此控制方式运动10次，根据10次运动时间来计算运动平均时间，四指张握时间")},
         {QStringList{QString()}}},
        {{QStringLiteral("7"), QStringLiteral("灵巧手手指运动时间测试"),
          QStringLiteral("使用上位机四指抓握速度功能让大拇指从伸展状态运动到握拳状态，从此控制方式运动10次，根据10次运动时间来计算运动平均时间，四指张握时间")},
         {QStringList{QString()}}},
        {{QStringLiteral("8"), QStringLiteral("灵巧手抓握力测试"),
          QStringLiteral("准备测试用的500g负载（圆柱体）铁块；将灵巧手供电连接至上位机；负载放置在五指可抓握的范围；操作上位机使铁块抓取测试，抓握3次；抓取成功且无脱落，持续1min，即为合格；")},
         {QStringList{QString()}}},
        {{QStringLiteral("9"), QStringLiteral("灵巧手钩握力测试"),
          QStringLiteral("准备测试用的1kg负载哑铃；将灵巧手供电连接至上位机；负载放置在五指可抓握的范围；操作上位机使哑铃钩握抓取测试，抓取3次；抓取成功且无脱落，持续10s，即为合格；")},
         {QStringList{QString()}}},
        {{QStringLiteral("10"), QStringLiteral("噪音异响测试"),
          QStringLiteral("检测人员通过耳听运动声音，检测是否有异响，有显著异响（尖锐、刺耳、鸣叫等）的灵巧手需要检查原因。")},
         {QStringList{QString()}}},
        {{QStringLiteral("10"), QStringLiteral("噪音异响测试"),
          QStringLiteral("噪声传感器在灵巧手水平正前方100CM处；使用灵巧手的噪声测试功能，分别对11个主动自由度每一个项目测试时间大于10S，记录最大噪声值，使用停止按钮停止项目测试；每个手指标准≤50dB合格。")},
         {QStringList{QString()}}},
        {{QStringLiteral("11"), QStringLiteral("高温/无故障"),
          QStringLiteral("测试过程中不允许出现过温和功能异常；上位机如果出现过流、堵转等故障，先记录。")},
         {QStringList{QString()}}},
        {{QStringLiteral("12"), QStringLiteral("手势检查"),
          QStringLiteral("按手势动作清单，上位机定义特定手势动作，检查动作执行情况")},
         {QStringList{QString()}}},
        {{QStringLiteral("13"), QStringLiteral("老化测试"),
          QStringLiteral("进行全自由度空载老化2H,记录温度")},
         {QStringList{QString()}}},
        {{QStringLiteral("13"), QStringLiteral("老化测试"),
          QStringLiteral("检查老化各自由度关节运动是否异常")},
         {QStringList{QString()}}},
        {{QStringLiteral("14"), QStringLiteral("灵巧手手指力测试"),
          QStringLiteral("准备测试用的工装；将灵巧手供电连接至上位机；将灵巧手固定安装工装上；操作上位机使用手指力测试进行按压，确认测力计显示数值是否可以达到标准（四指≥4N，拇指≥4N")},
         servoRows({3, 5, 6, 8, 10})},
        {{QStringLiteral("15"), QStringLiteral("灵巧手手指运动精度测试"),
          QStringLiteral("准备测试工具千分尺（高度规）、测试工装等；将灵巧手供电连接至上位机；将灵巧手固定，运动到初始位置，千分尺复位到零点；将五指弯曲到指定位置，读取千分尺数值。每个点位操作测量3次，计算最大最小偏差值，得出重复定位精度。测试结果：手指重复定位精度±2")},
         precisionRows()},

    };
}

void TestReportTableModel::loadTemplate()
{
    const QList<TemplateItem> items = buildTemplate();
    // The widest sub row decides how many columns follow the five fixed ones.
    qsizetype widest = 0;
    for (const TemplateItem& item : items)
        for (const QStringList& sub : item.subRows)
            widest = std::max(widest, sub.size());

    headers = {QStringLiteral("序号"), QStringLiteral("分类"), QStringLiteral("测试项"), QStringLiteral("合格/不合格"),
               QStringLiteral("设置按钮")};
    // The first sub row column gets a blank caption and the rest get the remark caption. With a
    // widest sub row of 5 that is 5 + 1 + 4 = 10 headers.
    if (widest >= 1)
        headers.append(QStringLiteral(" "));
    for (qsizetype i = 1; i < widest; ++i)
        headers.append(QStringLiteral("备注"));

    rows.clear();
    for (const TemplateItem& item : items) {
        for (const QStringList& sub : item.subRows) {
            // The two empty strings hold the places of the result and button columns, so the sub
            // row starts at index 5, which is kServoColumn. value() yields an empty string should
            // an item have fewer than three key cells.
            QStringList row{item.keyCells.value(0), item.keyCells.value(1), item.keyCells.value(2), QString(),
                            QString()};
            row.append(sub);
            // A one-cell sub row makes a row of six, so four blanks are added. Cell access checks
            // the column against the headers and then indexes the row directly, which needs rows
            // of full width.
            while (row.size() < headers.size())
                row.append(QString());
            rows.append(row);
        }
    }
    // Comes last because the spans store row numbers of the finished grid.
    rebuildMergeSpans();
}

void TestReportTableModel::setGridForTest(const QStringList& headerLabels, const QList<QStringList>& gridRows)
{
    headers = headerLabels;
    rows = gridRows;
    // The old spans refer to rows that are gone, so the grid has no merges until rebuildMergeSpans
    // runs. Nothing is padded here: each given row must be at least as long as the header list.
    spans.clear();
}

// Works from the left column to the right, each pass bounded by the runs of the column before it.
// Item 3 fills rows 2 to 4 and gives spans of three rows in columns 0 and 1, but none in column 2,
// where its texts differ. Rows 0 and 1 share their test text, yet stay apart because their
// categories differ.
void TestReportTableModel::rebuildMergeSpans()
{
    spans.clear();
    const int n = int(rows.size());
    if (n == 0)
        return;
    // A single cell gets no span, since data() already answers 1 for a cell that starts none.
    const auto addRuns = [this](const QList<QPair<int, int>>& runs, int col) {
        for (const auto& [start, length] : runs)
            if (length >= 2)
                spans.append({start, col, length, 1});
    };
    const QList<QPair<int, int>> col0Runs = runsOf(rows, 0, 0, n);
    addRuns(col0Runs, 0);
    // A category merges only inside one item number.
    for (const auto& [start, length] : col0Runs)
        addRuns(runsOf(rows, 1, start, start + length), 1);
    // A test item merges inside one category, even across item numbers.
    for (const auto& [start, length] : runsOf(rows, 1, 0, n))
        addRuns(runsOf(rows, 2, start, start + length), 2);
}

// Compares the column with the header count, not with the length of the row itself, so it holds
// for direct indexing as long as rows are padded to the headers.
bool TestReportTableModel::inRange(int row, int col) const
{
    return row >= 0 && row < rows.size() && col >= 0 && col < headers.size();
}

int TestReportTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

int TestReportTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(headers.size());
}

QVariant TestReportTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !inRange(index.row(), index.column()))
        return {};
    const int r = index.row();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return rows[r][c];
    case MergeRowSpanRole:
    case MergeColSpanRole:
        // A span is found by its top cell alone. For the span at row 2, column 0 with three rows,
        // cell (2, 0) answers 3, while (3, 0) and (4, 0) fall through to 1 and are told apart by
        // IsMergedAwayRole.
        for (const MergeSpan& span : spans)
            if (span.row == r && span.col == c)
                return role == MergeRowSpanRole ? span.rowSpan : span.colSpan;
        return 1;
    case IsMergedAwayRole:
        // The first span covering the cell can decide, because the runs within a column never
        // overlap. The top cell stays visible and the others under the span count as merged away.
        for (const MergeSpan& span : spans) {
            if (r >= span.row && r < span.row + span.rowSpan && c >= span.col && c < span.col + span.colSpan)
                return !(span.row == r && span.col == c);
        }
        return false;
    case IsEditableRole:
        return isEditableColumn(c);
    case HasTestButtonRole:
        // Row 27, the last servo row, still has a button; row 28, the caption row of the precision
        // table, does not.
        return c == kButtonColumn && r < kButtonRowLimit;
    default:
        return {};
    }
}

// Accepts the edit role for a cell inside the grid and stores the value as text. The spans are
// left alone, which suits the editable columns, as merges are built from columns 0 to 2.
bool TestReportTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !inRange(index.row(), index.column()))
        return false;
    rows[index.row()][index.column()] = value.toString();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant TestReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < headers.size())
        return headers[section];
    return {};
}

Qt::ItemFlags TestReportTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Uses the same column test as IsEditableRole, so a view relying on flags and a delegate
    // relying on the role agree.
    if (index.isValid() && isEditableColumn(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QHash<int, QByteArray> TestReportTableModel::roleNames() const
{
    // Starts from the base names so that delegates can still use the standard ones, such as
    // display, beside the merge roles.
    QHash<int, QByteArray> names = QAbstractTableModel::roleNames();
    names.insert(MergeRowSpanRole, "mergeRowSpan");
    names.insert(MergeColSpanRole, "mergeColSpan");
    names.insert(IsMergedAwayRole, "isMergedAway");
    names.insert(IsEditableRole, "isEditable");
    names.insert(HasTestButtonRole, "hasTestButton");
    return names;
}

QString TestReportTableModel::cellText(int row, int col) const
{
    return inRange(row, col) ? rows[row][col] : QString();
}

// Writes from code rather than from a view's editor; a position outside the grid is ignored
// without a signal.
void TestReportTableModel::setCellValue(int row, int col, const QString& value)
{
    if (!inRange(row, col))
        return;
    rows[row][col] = value;
    const QModelIndex cell = index(row, col, QModelIndex());
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void TestReportTableModel::setMeasuredValue(int row, int column, const QString& value)
{
    if (row < 0 || row >= rows.size())
        return;
    // Column 7 becomes index 6, the maximum column of the precision table. Column 0 becomes -1,
    // which setCellValue drops.
    setCellValue(row, column - 1, value);
}

// Overwrites whatever result the row held. The button limit plays no part here, so a precision row
// is accepted as well.
void TestReportTableModel::testPass(int row)
{
    if (row < 0 || row >= rows.size())
        return;
    setCellValue(row, kResultColumn, QStringLiteral("合格"));
}
