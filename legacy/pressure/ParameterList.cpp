/*
 * Shows one joint's parameters as a paged table. The combo box text is the key under which
 * loadJointParameters finds the joint's rows; it copies them into rows_ and derives the row and
 * page counts. updateTable then draws the slice that belongs to currentPage_ and finishes by
 * refreshing the pager. A change of joint, page or values ends in updateTable, so the state it
 * reads must be set before that call. New values go to rows_ and to the shared parameter table
 * alike.
 */
#include "ParameterList.h"

#include "IconItemDelegate.h"
#include "ParameterRow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The #paginationButton rules match the object name given to the page buttons in initUi, and the
// [checked="true"] rules match the property that updatePageButtons sets. Renaming either there
// without changing it here loses the highlight colours.
const char* const kStyleSheet = R"(
QWidget { background-color: #39393b; }
QComboBox {
    padding: 8px; border: 1px solid #191919; border-radius: 4px;
    background-color: #39393b; color: white; font-size: 14px; min-width: 150px; margin: 5px;
}
QComboBox:focus { border-color: #7bc0f1; outline: none; }
QComboBox::drop-down { border: none; width: 20px; }
QComboBox::down-arrow {
    image: none; border-left: 5px solid transparent; border-right: 5px solid transparent;
    border-top: 5px solid white; width: 0px; height: 0px;
}
QComboBox QAbstractItemView {
    background-color: #39393b; border: 1px solid #191919; color: white;
    selection-background-color: #7bc0f1;
}
QTableWidget {
    background-color: #1f1f1f; border: 1px solid #191919; border-radius: 4px;
    gridline-color: #191919; font-size: 12px; margin: 5px; color: white; outline: none;
}
QTableWidget::item {
    padding: 12px 8px; border-bottom: 1px solid #191919; color: white; background-color: #1f1f1f;
}
QTableWidget::item:selected { background-color: #7bc0f1; color: black; }
QTableWidget::item:alternate { background-color: #252525; }
QHeaderView::section {
    background-color: #39393b; padding: 8px 6px; border: none;
    border-right: 1px solid #191919; border-bottom: 2px solid #191919; font-weight: bold; color: white;
}
QPushButton {
    border: 1px solid #191919; border-radius: 4px; background-color: #39393b; padding: 8px;
    font-size: 14px; margin: 2px; min-width: 20px; color: white;
}
QPushButton:hover { background-color: #454547; border-color: #2a2a2c; }
QPushButton:pressed { background-color: #2a2a2c; }
QPushButton:disabled { background-color: #2a2a2c; color: #888888; border-color: #191919; }
QPushButton[checked="true"] { background-color: #7bc0f1; color: black; border-color: #7bc0f1; }
#paginationButton { background-color: #39393b; color: white; }
#paginationButton[checked="true"] { background-color: #7bc0f1; color: black; }
)";

const int kColumnWidths[] = {60, 60, 60, 60, 100, 100};

} // namespace

ParameterList::ParameterList(QWidget* parent) : QWidget(parent)
{
    currentPage_ = 1;
    rowsPerPage_ = 10;
    rowCount_ = 0;
    pageCount_ = 0;
    pageButtonCount_ = 5;
    // The order matters from here on: initUi reads pageButtonCount_ and creates the selector,
    // loadJointParameters reads the selector's text, and updateTable needs the counts which that
    // load computes.
    initUi();
    setStyleSheet(QString::fromUtf8(kStyleSheet));
    loadJointParameters();
    updateTable();
}

ParameterList::~ParameterList() = default;

void ParameterList::initUi()
{
    auto* headerBar = new QHBoxLayout;
    auto* title = new QLabel(tr("参数详情"), this);
    title->setStyleSheet("font-weight: bold; background-color: #141414; color: #495057; font-size: 13pt;");
    auto* jointLabel = new QLabel(tr("关节信息"), this);
    jointLabel->setStyleSheet("font-weight: bold; background-color: #141414; color: #495057; font-size: 12pt;");
    jointSelector_ = new QComboBox(this);
    jointSelector_->setFixedWidth(120);
    jointSelector_->setMinimumHeight(34);
    // The view does not take ownership of a delegate, so the selector is made its parent and
    // deletes it.
    jointSelector_->setItemDelegate(new IconItemDelegate(jointSelector_));
    // The item texts are the keys of the parameter table.
    for (const char* joint : {"1#大拇指侧摆", "2#大拇指自旋", "3#大拇指弯曲", "4#食指侧摆", "5#食指弯曲",
                              "6#中指弯曲", "7#无名指侧摆", "8#无名指弯曲", "9#小指侧摆", "10#小指弯曲"})
        jointSelector_->addItem(QIcon(), QString::fromUtf8(joint));
    headerBar->addWidget(title);
    headerBar->addStretch();
    headerBar->addWidget(jointLabel);
    headerBar->addWidget(jointSelector_);

    table_ = new QTableWidget(this);
    table_->setColumnCount(7);
    table_->setHorizontalHeaderLabels({tr("设备命令"), tr("设备定义"), tr("数值"), tr("单位"),
                                       tr("最小取值"), tr("最大取值"), tr("说明")});
    table_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QHeaderView* header = table_->horizontalHeader();
    for (int c = 0; c < 6; ++c)
        header->setSectionResizeMode(c, QHeaderView::Fixed);
    header->setSectionResizeMode(6, QHeaderView::Stretch);
    applyColumnWidths();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    pagerLayout_ = new QHBoxLayout;
    pagerLayout_->addStretch();
    prevButton_ = new QPushButton(QStringLiteral("◀"), this);
    pagerLayout_->addWidget(prevButton_);
    pageGroup_ = new QButtonGroup(this);
    for (int i = 0; i < pageButtonCount_; ++i) {
        auto* button = new QPushButton(this);
        button->setFixedSize(35, 35);
        button->setCheckable(true);
        button->setObjectName("paginationButton");
        // The group id is the button's position, 0 to 4, and not a page number; the number shown
        // on a button changes as the pager moves.
        pageGroup_->addButton(button, i);
        pagerLayout_->addWidget(button);
    }
    nextButton_ = new QPushButton(QStringLiteral("▶"), this);
    pagerLayout_->addWidget(nextButton_);

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->addLayout(headerBar);
    mainLayout->addWidget(table_, 1);
    mainLayout->addLayout(pagerLayout_);

    // Connected only after the items are in: adding the first item moves the current index from -1
    // to 0, and a slot connected earlier would have run while table_ was still null.
    connect(jointSelector_, &QComboBox::currentIndexChanged, this, &ParameterList::onComboBoxChanged);
    connect(prevButton_, &QPushButton::clicked, this, &ParameterList::onPrevPageClicked);
    connect(nextButton_, &QPushButton::clicked, this, &ParameterList::onNextPageClicked);
    connect(pageGroup_, &QButtonGroup::idClicked, this, &ParameterList::onPageButtonClicked);

    setWindowTitle(tr("舵机参数"));
    resize(800, 600);
}

void ParameterList::applyColumnWidths()
{
    for (int c = 0; c < 6; ++c)
        table_->setColumnWidth(c, kColumnWidths[c]);
}

void ParameterList::loadJointParameters()
{
    rows_ = QJsonArray();
    const auto& table = parameterTable();
    const auto it = table.constFind(jointSelector_->currentText());
    if (it != table.constEnd()) {
        for (const QStringList& row : it.value()) {
            // A row that is too short is left out, which keeps the lookups by field position below
            // within its bounds.
            if (row.size() < ParameterRow::FieldCount)
                continue;
            bool ok = false;
            // An address that is not a decimal number, or does not fit a short (above 32767),
            // fails to convert and is listed as 0.
            const short id = row[ParameterRow::Address].toShort(&ok);
            QJsonObject object;
            object.insert("id", ok ? int(id) : 0);
            object.insert("name", row[ParameterRow::Name]);
            object.insert("data", row[ParameterRow::Value]);
            object.insert("unit", row[ParameterRow::Unit]);
            object.insert("min", row[ParameterRow::Minimum]);
            object.insert("max", row[ParameterRow::Maximum]);
            object.insert("description", row[ParameterRow::Explanation]);
            rows_.append(object);
        }
    }
    rowCount_ = rows_.size();
    // Division rounded up: 23 rows at ten to a page give (23 + 9) / 10 = 3 pages, and no rows give
    // 0 pages.
    pageCount_ = (rowCount_ + rowsPerPage_ - 1) / rowsPerPage_;
}

void ParameterList::updateTable()
{
    // This deletes the old cell items; the table owns the items passed to setItem, so nothing here
    // frees them.
    table_->clearContents();
    // With 23 rows, page 3 covers the indexes 20 to 22: first is 20 and end is min(30, 23) = 23.
    // The table still gets its full ten rows, so its shape is the same on a short last page.
    const int first = (currentPage_ - 1) * rowsPerPage_;
    const int end = std::min(first + rowsPerPage_, rowCount_);
    table_->setRowCount(rowsPerPage_);

    const QColor grey(140, 142, 145);
    int tableRow = 0;
    for (int i = first; i < end; ++i, ++tableRow) {
        const QJsonObject object = rows_.at(i).toObject();
        auto cell = [&](const QString& text, Qt::Alignment alignment, bool setAlignment = true) {
            auto* item = new QTableWidgetItem(text);
            if (setAlignment)
                item->setTextAlignment(alignment);
            item->setForeground(grey);
            return item;
        };
        table_->setItem(tableRow, 0, cell(QString::number(object.value("id").toInt(0)), Qt::AlignCenter));
        // The name keeps the default alignment, which is why the empty alignment value is passed
        // along with false.
        table_->setItem(tableRow, 1, cell(object.value("name").toString(), {}, false));
        table_->setItem(tableRow, 2, cell(object.value("data").toString(), Qt::AlignCenter));
        table_->setItem(tableRow, 3, cell(object.value("unit").toString(), Qt::AlignCenter));
        table_->setItem(tableRow, 4, cell(object.value("min").toString(), Qt::AlignCenter));
        table_->setItem(tableRow, 5, cell(object.value("max").toString(), Qt::AlignCenter));
        const QString description = object.value("description").toString();
        QTableWidgetItem* descriptionItem = cell(description, Qt::AlignLeft | Qt::AlignVCenter);
        descriptionItem->setFlags(descriptionItem->flags() & ~Qt::ItemIsEditable);
        if (description.size() > 30)
            descriptionItem->setToolTip(description);
        table_->setItem(tableRow, 6, descriptionItem);
    }
    // tableRow carries on from the loop above, so exactly the rows left over on a short page get
    // blank items.
    for (; tableRow < rowsPerPage_; ++tableRow)
        for (int c = 0; c < 7; ++c)
            table_->setItem(tableRow, c, new QTableWidgetItem(QString()));

    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->setVisible(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setAlternatingRowColors(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    const int height = table_->viewport()->height() / rowsPerPage_;
    for (int r = 0; r < rowsPerPage_; ++r)
        table_->setRowHeight(r, height);

    updatePageButtons();
}

void ParameterList::updatePageButtons()
{
    prevButton_->setEnabled(currentPage_ > 1);
    nextButton_->setEnabled(currentPage_ < pageCount_);

    int first = 1;
    int last = pageCount_;
    // More pages than buttons: show a window centred on the current page. Of 9 pages, page 5 gives
    // 3 to 7. Page 8 first gives 6 to 9, one short, so the start is pulled back and the window
    // becomes 5 to 9. With no more pages than buttons, the window is simply 1 to pageCount_.
    if (pageCount_ > pageButtonCount_) {
        first = std::max(currentPage_ - pageButtonCount_ / 2, 1);
        last = std::min(pageCount_, first + pageButtonCount_ - 1);
        if (last - first + 1 < pageButtonCount_)
            first = std::max(last - pageButtonCount_ + 1, 1);
    }

    int n = first;
    for (int id = 0; id < pageButtonCount_; ++id) {
        QAbstractButton* button = pageGroup_->button(id);
        if (!button)
            continue;
        // Buttons past the end of the window are hidden; with 0 pages last is 0, so none is shown.
        if (n <= last) {
            button->setText(QString::number(n));
            button->show();
            button->setProperty("checked", n == currentPage_);
            // A style sheet selector on a property is matched when the widget is polished, so a
            // changed property needs this second polish to be looked at again.
            button->style()->unpolish(button);
            button->style()->polish(button);
            ++n;
        } else {
            button->hide();
        }
    }
}

void ParameterList::onComboBoxChanged(int index)
{
    // Back to page 1 before drawing, because the new joint may have fewer pages than the one being
    // left. The signal goes out last, so that a directly connected slot which answers with
    // updateDataColumn finds the new joint's rows in place.
    currentPage_ = 1;
    loadJointParameters();
    updateTable();
    emit sendSwitchSignal(index);
}

void ParameterList::onPrevPageClicked()
{
    if (currentPage_ > 1) {
        --currentPage_;
        updateTable();
    }
}

void ParameterList::onNextPageClicked()
{
    if (currentPage_ < pageCount_) {
        ++currentPage_;
        updateTable();
    }
}

// The argument is the button's group id, so the page has to be read from its text: while the
// window is 5 to 9, id 0 stands for page 5.
void ParameterList::onPageButtonClicked(int page)
{
    QAbstractButton* button = pageGroup_->button(page);
    if (!button)
        return;
    bool ok = false;
    const int number = button->text().toInt(&ok);
    // Text that is empty or outside the present page range changes nothing.
    if (!ok || number < 1 || number > pageCount_)
        return;
    currentPage_ = number;
    updateTable();
}

void ParameterList::updateDataColumn(const std::vector<int>& values)
{
    // The values cover the joint's rows on every page, not just the visible one: 23 rows need 23
    // values even while ten are shown.
    if (static_cast<qsizetype>(values.size()) != rows_.size())
        return;
    const QString joint = jointSelector_->currentText();
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const QString text = QString::number(values[static_cast<size_t>(i)]);
        // at() and toObject() yield a copy, so the changed object has to be put back with replace.
        QJsonObject object = rows_.at(i).toObject();
        object.insert("data", text);
        rows_.replace(i, object);
        // loadJointParameters rebuilds rows_ from the parameter table at each joint change; a
        // value kept in rows_ alone would be gone when the user comes back to this joint.
        storeParameterValue(joint, static_cast<int>(i), QStringLiteral("data"), text);
    }
    // currentPage_ is untouched, so fresh values do not move the user off the page being read.
    updateTable();
}

void ParameterList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (table_->rowCount() >= 1) {
        const int height = table_->viewport()->height() / rowsPerPage_;
        for (int r = 0; r < rowsPerPage_ && r < table_->rowCount(); ++r)
            table_->setRowHeight(r, height);
    }
    applyColumnWidths();
}
