/*
 * Lets the operator pick stored actions from a JSON file and hands them over as a test run.
 * Loading fills the tree and the actions map and sets the columns; selecting tree items rebuilds
 * the step table, one row for each selected item; the run button gathers the table into runArgs
 * and emits it. Two members tie the steps together: selectedNames gives the name behind each row,
 * and columnKeys gives the key behind each column, with the wait time in the extra column after
 * the last key. The same button stops a run, depending on running.
 */
#include "legacy/serial/window/TripCycle.h"

#include "app/ReadFile.h"
#include "legacy/common/LegacyDialogs.h"
#include "legacy/serial/window/FixedPrefixLineEdit.h"

#include <QCheckBox>
#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kNameKey = QStringLiteral("name");
const QString kAxisPrefix = QStringLiteral("pos_axis_");
const QString kTimeHeader = QStringLiteral("时间(ms)");
// The colon at the end matters: onRunClicked() finds the typed number by splitting the text there.
const QString kLoopPrefix = QStringLiteral("循环次数:");
constexpr int kDefaultStepTimeMs = 1000;
constexpr int kDefaultLoopCount = 5;

const char* const kPageStyle = R"(
QPushButton {
    background-color: #4a90e2;
    color: white;
    border: none;
    padding: 6px 12px;
    border-radius: 4px;
    font-weight: bold;
    font-size: 8px;
    min-width: 60px;
}
QPushButton:hover { background-color: #357abd; }
QPushButton:pressed { background-color: #2c6399; }
QPushButton:disabled { background-color: #cccccc; color: #666666; }
QTreeWidget {
    background-color: white;
    border: 1px solid #d1d9e6;
    border-radius: 6px;
    outline: none;
    font-size: 10px;
}
QTreeWidget::item { border-bottom: 1px solid #f0f0f0; }
QTreeWidget::item:first { border-top: none; }
QTreeWidget::item:last { border-bottom: none; }
QTableWidget {
    background-color: white;
    border: 1px solid #d1d9e6;
    border-radius: 4px;
    gridline-color: #eaeaea;
    font-size: 10px;
    color: #2d2d2d;
}
QTableWidget::item { padding: 3px; border-bottom: 1px solid #f0f0f0; }
QTableWidget::item:selected { background-color: #e3f2fd; color: #1976d2; }
QHeaderView::section {
    background-color: #4a90e2;
    color: white;
    padding: 3px;
    border: none;
    font-weight: bold;
    font-size: 10px;
}
QSplitter::handle { background-color: #d1d9e6; width: 3px; border-radius: 2px; }
QSplitter::handle:hover { background-color: #b8c2d1; }
)";

// Used for the cells that come from the file, so that a double click opens an editor only in the
// time column. The table owns the item once setItem() has taken it.
QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QFont boldFont()
{
    QFont f;
    f.setWeight(QFont::Weight(700));
    return f;
}

} // namespace

// ---- ModernTreeDelegate ---------------------------------------------------

ModernTreeDelegate::ModernTreeDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// Draws background and text itself and does not call the base class, so icons, check marks or a
// focus frame in the model would not show.
void ModernTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    // Fills opt with the index's own data; opt.text, drawn below, comes from here.
    initStyleOption(&opt, index);
    // The painter is shared with the view's other items, so the pen, brush, font and render hint
    // set below have to be undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = opt.rect;
    QColor textColor;
    // Selection is tested before hover, so a selected row keeps its look under the mouse.
    if (opt.state & QStyle::State_Selected) {
        QLinearGradient gradient(r.topLeft(), r.bottomLeft());
        gradient.setColorAt(0, QColor(74, 144, 226));
        gradient.setColorAt(1, QColor(58, 120, 200));
        painter->fillRect(r, gradient);
        painter->setPen(QPen(QColor(42, 100, 180), 2));
        painter->setBrush(Qt::NoBrush);
        // Drawn one pixel inside the row, so that the two pixel wide pen does not spill over into
        // the neighbouring rows.
        painter->drawRect(r.adjusted(1, 1, -1, -1));
        textColor = Qt::white;
    } else if (opt.state & QStyle::State_MouseOver) {
        painter->fillRect(r, QColor(240, 245, 255));
        textColor = QColor(58, 120, 200);
    } else {
        painter->fillRect(r, (index.row() % 2) ? QColor(250, 250, 250) : QColor(Qt::white));
        textColor = QColor(60, 60, 60);
    }
    QFont f = painter->font();
    f.setPointSize(10);
    painter->setFont(f);
    painter->setPen(textColor);
    painter->drawText(r.adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, opt.text);
    painter->restore();
}

QSize ModernTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(30);
    return size;
}

// ---- TripCycle ------------------------------------------------------------

TripCycle::TripCycle(QWidget* parent)
    : QWidget(parent)
{
    setStyleSheet(QString::fromLatin1(kPageStyle));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(7);
    layout->setContentsMargins(10, 10, 10, 10);

    auto* top = new QHBoxLayout;
    loadButton = new QPushButton(QStringLiteral("读取JSON文件"), this);
    loadButton->setObjectName(QStringLiteral("loadButton"));
    top->addWidget(loadButton);
    top->addStretch();
    loopEdit = new FixedPrefixLineEdit(kLoopPrefix, this);
    loopEdit->setObjectName(QStringLiteral("loopEdit"));
    // The limit counts the prefix too: its 5 characters leave 7 for the number, so even 9999999
    // still fits an int.
    loopEdit->setMaxLength(12);
    loopEdit->setMaximumWidth(130);
    top->addWidget(loopEdit);
    infiniteCheck = new QCheckBox(QStringLiteral("无限循环"), this);
    infiniteCheck->setObjectName(QStringLiteral("infiniteCheck"));
    top->addWidget(infiniteCheck);
    runButton = new QPushButton(QStringLiteral("开始测试"), this);
    runButton->setObjectName(QStringLiteral("runButton"));
    top->addWidget(runButton);
    layout->addLayout(top);

    splitter = new QSplitter(Qt::Horizontal, this);
    actionTree = new QTreeWidget(splitter);
    actionTree->setObjectName(QStringLiteral("actionTree"));
    actionTree->setColumnCount(1);
    actionTree->setHeaderLabel(QStringLiteral("动作列表"));
    actionTree->setMinimumWidth(70);
    treeDelegate = new ModernTreeDelegate(this);
    actionTree->setItemDelegate(treeDelegate);
    // Each click toggles one item without clearing the others, which is how several actions are
    // gathered for a run.
    actionTree->setSelectionMode(QAbstractItemView::MultiSelection);
    actionTree->verticalScrollBar()->setSingleStep(80);
    stepTable = new QTableWidget(splitter);
    stepTable->setObjectName(QStringLiteral("stepTable"));
    stepTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    stepTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    stepTable->horizontalHeader()->setStretchLastSection(false);
    stepTable->verticalHeader()->setVisible(false);
    stepTable->setSortingEnabled(false);
    splitter->addWidget(actionTree);
    splitter->addWidget(stepTable);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 8);
    layout->addWidget(splitter);

    runArgs.clear();
    running = false;

    connect(loadButton, &QPushButton::clicked, this, &TripCycle::onLoadJsonClicked);
    connect(runButton, &QPushButton::clicked, this, &TripCycle::onRunClicked);
    connect(actionTree, &QTreeWidget::itemSelectionChanged, this, &TripCycle::onTreeItemSelectionChanged);
    connect(stepTable, &QTableWidget::itemChanged, this, &TripCycle::onTableItemChanged);
}

void TripCycle::onLoadJsonClicked()
{
    const QString path = LegacyDialogs::getOpenFileName(this, QStringLiteral("选择JSON文件"), QString(),
                                                        QStringLiteral("JSON文件 (*.json);;所有文件 (*)"));
    if (!path.isEmpty())
        loadJsonFile(path);
}

// Sets one column more than there are keys. The time column therefore has the index
// columnKeys.size(), which the other methods rely on to find it.
void TripCycle::setColumns(const QStringList& keys)
{
    columnKeys = keys;
    stepTable->setColumnCount(int(columnKeys.size()) + 1);
    QStringList headers = columnKeys;
    headers.append(kTimeHeader);
    stepTable->setHorizontalHeaderLabels(headers);
}

void TripCycle::loadJsonFile(const QString& path)
{
    // Only a regular file, read with a bound: a link to a device or a pipe
    // is refused at once.
    const corvane::hmi::ReadResult read = corvane::hmi::readRegularFile(path, corvane::hmi::kMaxDocumentFileBytes);
    if (!read) {
        qWarning().noquote() << "[TripCycle]" << read.error;
        LegacyDialogs::warning(this, QStringLiteral("错误"), QStringLiteral("无法打开文件: ") + read.error);
        return;
    }
    const QByteArray& bytes = read.data;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        LegacyDialogs::warning(this, QStringLiteral("JSON解析错误"), error.errorString());
        return;
    }

    // The old content goes only after the new file has been read and parsed, so a file that fails
    // either step leaves the page as it was.
    actionTree->clear();
    actions.clear();
    selectedNames.clear();
    stepTable->clearContents();
    stepTable->setRowCount(0);

    if (doc.isArray()) {
        const QJsonArray array = doc.array();
        setColumns(orderedKeys(array));
        for (const QJsonValue& value : array) {
            if (!value.isObject())
                continue;
            const QJsonObject object = value.toObject();
            // An object without a name could not be selected or looked up, so it gets no tree
            // item, though its keys still count towards the columns.
            if (!object.contains(kNameKey))
                continue;
            const QString name = object.value(kNameKey).toString();
            new QTreeWidgetItem(actionTree, QStringList {name});
            // If a name occurs twice, the tree shows both items but the map keeps the later
            // object, as read() in ActionsFile does.
            actions[name] = object;
        }
    } else if (doc.isObject()) {
        const QJsonObject object = doc.object();
        if (object.contains(kNameKey)) {
            QStringList keys = object.keys();
            keys.removeAll(kNameKey);
            // The name has to be column 0, because onRunClicked() takes the step values from
            // column 1 on.
            keys.prepend(kNameKey);
            setColumns(keys);
            const QString name = object.value(kNameKey).toString();
            new QTreeWidgetItem(actionTree, QStringList {name});
            actions[name] = object;
        }
    } else {
        LegacyDialogs::warning(this, QStringLiteral("错误"), QStringLiteral("不支持的JSON格式"));
        return;
    }
    // The bound is inclusive to take in the time column behind the last key.
    for (int c = 0; c <= columnKeys.size(); ++c)
        stepTable->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
}

// Collects the keys of all objects once each and puts them in three groups: the name, the axis
// keys by number, then the rest by text. For example hand, name, pos_axis_10 and pos_axis_2 become
// name, pos_axis_2, pos_axis_10, hand. This order also decides the order of the values in each
// step of a run.
QStringList TripCycle::orderedKeys(const QJsonArray& array)
{
    QStringList all;
    for (const QJsonValue& value : array) {
        if (!value.isObject())
            continue;
        const QStringList keys = value.toObject().keys();
        for (const QString& key : keys) {
            if (!all.contains(key))
                all.append(key);
        }
    }
    bool hasName = false;
    QStringList axisKeys;
    QStringList others;
    for (const QString& key : std::as_const(all)) {
        if (key == kNameKey)
            hasName = true;
        else if (key.startsWith(kAxisPrefix))
            axisKeys.append(key);
        else
            others.append(key);
    }
    std::sort(axisKeys.begin(), axisKeys.end(), &TripCycle::axisKeyLess);
    std::sort(others.begin(), others.end());
    QStringList ordered;
    if (hasName)
        ordered.append(kNameKey);
    ordered += axisKeys;
    ordered += others;
    return ordered;
}

// Compares by the number after the prefix, since as text "10" would sort before "2". Tails that
// are not numbers come after all numbers and are compared as text among themselves, which gives
// std::sort the consistent order it requires. Both keys must begin with kAxisPrefix, because its
// length is cut off unchecked.
bool TripCycle::axisKeyLess(const QString& a, const QString& b)
{
    const QString tailA = a.mid(kAxisPrefix.size());
    const QString tailB = b.mid(kAxisPrefix.size());
    bool okA = false;
    bool okB = false;
    const int numberA = tailA.toInt(&okA, 10);
    const int numberB = tailB.toInt(&okB, 10);
    if (okA && okB)
        return numberA < numberB;
    if (okA)
        return true;
    if (okB)
        return false;
    return tailA < tailB;
}

void TripCycle::onTreeItemSelectionChanged()
{
    selectedNames.clear();
    const QList<QTreeWidgetItem*> items = actionTree->selectedItems();
    for (const QTreeWidgetItem* item : items)
        selectedNames.append(item->text(0));
    rebuildTable();
}

// Builds the rows anew from selectedNames on each selection change. The times start again from
// kDefaultStepTimeMs, in the cells and in stepTimes alike, so the two agree after a rebuild.
void TripCycle::rebuildTable()
{
    stepTable->clearContents();
    stepTable->setRowCount(int(selectedNames.size()));
    const int timeColumn = int(columnKeys.size());
    for (int row = 0; row < selectedNames.size(); ++row) {
        const QString& name = selectedNames[row];
        const QJsonObject object = actions.value(name);
        stepTimes[name] = kDefaultStepTimeMs;
        for (int c = 0; c < columnKeys.size(); ++c) {
            // A key the action does not have gives an empty cell, which onRunClicked() later reads
            // as 0.
            QTableWidgetItem* cell = readOnlyItem(object.value(columnKeys[c]).toVariant().toString());
            if (columnKeys[c] == kNameKey) {
                cell->setBackground(QColor(230, 245, 255));
                cell->setFont(boldFont());
            }
            stepTable->setItem(row, c, cell);
        }
        auto* time = new QTableWidgetItem(QString::number(kDefaultStepTimeMs));
        time->setBackground(QColor(255, 250, 230));
        time->setFont(boldFont());
        time->setTextAlignment(Qt::AlignCenter);
        // Placing an item makes the table emit itemChanged, so onTableItemChanged() already runs
        // during the rebuild. It finds the valid default there and changes nothing.
        stepTable->setItem(row, timeColumn, time);
    }
}

void TripCycle::onTableItemChanged(QTableWidgetItem* item)
{
    // Only the time column is of interest; the signal also arrives for the other cells while
    // rebuildTable() fills them. The row check protects the lookup in selectedNames below.
    if (!item || item->column() != columnKeys.size() || item->row() >= selectedNames.size())
        return;
    const QString& name = selectedNames[item->row()];
    bool ok = false;
    const int value = item->text().toInt(&ok, 10);
    if (ok && value > 0) {
        stepTimes[name] = value;
        // Brings the text into plain form, so "007" becomes "7". The change calls this slot once
        // more, and the recursion ends there because setting equal text on an item emits nothing.
        item->setText(QString::number(value));
        return;
    }
    // Puts back the last accepted time. stepTimes receives only positive values, so the nested
    // call caused by setText() takes the valid branch and shows no second warning. The cell is
    // already right when the dialog opens.
    item->setText(QString::number(stepTimes.value(name, kDefaultStepTimeMs)));
    LegacyDialogs::warning(this, QStringLiteral("输入错误"), QStringLiteral("请输入有效的正整数作为时间值"));
}

void TripCycle::onRunClicked()
{
    if (running) {
        // Gives the tree back the mode that was saved when the run started, so actions can be
        // selected again.
        actionTree->setSelectionMode(QAbstractItemView::SelectionMode(savedSelectionMode));
        runButton->setText(QStringLiteral("开始测试"));
        running = false;
        emit sendTesterStopSignal();
        return;
    }
    if (selectedNames.isEmpty()) {
        LegacyDialogs::information(this, QStringLiteral("提示"), QStringLiteral("请先选择要运行的动作"));
        return;
    }
    runArgs.clear();
    bool ok = false;
    // Takes the part after the first colon: a text ending in ":12" gives 12. If nothing or no
    // number follows, ok is false, and like a typed 0 this leads to kDefaultLoopCount.
    const int loops = loopEdit->text().section(QLatin1Char(':'), 1, 1).toInt(&ok, 10);
    runArgs.loopCount = (!ok || loops == 0) ? kDefaultLoopCount : loops;
    runArgs.infinite = infiniteCheck->isChecked();
    const int timeColumn = int(columnKeys.size());
    for (int row = 0; row < selectedNames.size(); ++row) {
        std::vector<uint16_t> step;
        // Starts at 1 to leave out the name. Column 0 is the name whenever a row exists, since
        // only objects with a name get a tree item. Columns of other keys are included and follow
        // the axis values.
        for (int c = 1; c < timeColumn; ++c) {
            const QTableWidgetItem* cell = stepTable->item(row, c);
            bool valueOk = false;
            const int value = cell ? cell->text().toInt(&valueOk, 10) : 0;
            // Text that is not a whole number counts as 0, so each step has the same number of
            // values; larger numbers keep their low 16 bits, for example 70000 becomes 4464.
            step.push_back(uint16_t(valueOk ? value & 0xFFFF : 0));
        }
        runArgs.positions.push_back(std::move(step));
        const QTableWidgetItem* time = stepTable->item(row, timeColumn);
        // One time is added for each step, so positions and stepTimesMs have equal length and
        // share their index. The text needs no check here, because onTableItemChanged() has
        // already replaced invalid entries.
        runArgs.stepTimesMs.push_back(time ? time->text().toInt() : 0);
    }
    emit sendTesterDataSignal(runArgs);
    running = true;
    // Has to be read before the next line overwrites it. With selection switched off, clicks in
    // the tree cannot rebuild the table while the run lasts.
    savedSelectionMode = int(actionTree->selectionMode());
    actionTree->setSelectionMode(QAbstractItemView::NoSelection);
    runButton->setText(QStringLiteral("停止测试"));
}
