/*
 * Shows a table of actions read from a JSON file, lets rows be ticked and edited, and turns the
 * ticked rows into timed steps. Loading parses the file into m_actions, one string list per
 * action, and hands the lists to the table model. The other two buttons work from the model's
 * checkedRows(), not from m_actions. The delegate draws and edits column 0 as a tick box followed
 * by text, and leaves the other columns to QStyledItemDelegate.
 */
#include "legacy/canfd/pages/ActionLoop.h"

#include "app/ReadFile.h"

#include "legacy/canfd/pages/CheckableTableModel.h"
#include "legacy/canfd/pages/K12ActionsPath.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

// QRect's right edge is inclusive, so left + 2 to left + 21 is 20 pixels wide: in a 40-pixel-high
// cell at 0,0 the box takes x 2 to 21 and y 2 to 37. Painting and the click test share this
// rectangle, so they must keep using the same one.
QRect EnhancedCheckBoxDelegate::checkBoxRect(const QRect& cell)
{
    QRect r = cell;
    r.setLeft(cell.left() + 2);
    r.setRight(cell.left() + 21);
    r.setTop(cell.top() + 2);
    r.setBottom(cell.bottom() - 2);
    return r;
}

// The text starts at x 25, three pixels clear of the box, which ends at 21. The editor code
// repeats the 25 as a literal, so a new offset has to be changed there too.
QRect EnhancedCheckBoxDelegate::textRect(const QRect& cell)
{
    return cell.adjusted(25, 0, -5, 0);
}

void EnhancedCheckBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() != 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionButton box;
    box.rect = checkBoxRect(option.rect);
    // Any non-zero check state counts as ticked, a partial one included; editorEvent reads the
    // state the same way.
    box.state = QStyle::State_Enabled | (index.data(Qt::CheckStateRole).toInt() ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter);
    painter->drawText(textRect(option.rect), Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
}

QWidget* EnhancedCheckBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
    const QModelIndex& index) const
{
    if (index.column() != 0)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* edit = new QLineEdit(parent);
    // The editor begins where the text does, so the tick box stays visible while the name is
    // edited.
    edit->setGeometry(option.rect.adjusted(25, 0, 0, 0));
    return edit;
}

void EnhancedCheckBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (index.column() != 0) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(index.data(Qt::DisplayRole).toString());
}

void EnhancedCheckBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (index.column() != 0) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // The text goes in under EditRole and the tick under CheckStateRole, which lets the model tell
    // the two changes to one cell apart.
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

void EnhancedCheckBoxDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
    const QModelIndex& index) const
{
    if (index.column() != 0) {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    // The view asks for the geometry again when the cell is laid out anew, so the offset from
    // createEditor has to be applied here as well.
    editor->setGeometry(option.rect.adjusted(25, 0, 0, 0));
}

bool EnhancedCheckBoxDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
    const QModelIndex& index)
{
    if (index.column() == 0 && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && checkBoxRect(option.rect).contains(mouse->position().toPoint())) {
            const bool on = index.data(Qt::CheckStateRole).toInt() != 0;
            model->setData(index, on ? int(Qt::Unchecked) : int(Qt::Checked), Qt::CheckStateRole);
            // Returning true ends the handling here; the base class can toggle a checkable item
            // itself and must not act on the same release.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

ActionLoop::ActionLoop(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ActionLoop"));
    resize(812, 651);
    setWindowTitle(tr("Form"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    auto* widget_2 = new QWidget(this);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setFixedHeight(30);
    auto* horizontalLayout = new QHBoxLayout(widget_2);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    const QMargins m = horizontalLayout->contentsMargins();
    // The row is only 30 pixels high, so the vertical margins are dropped to leave that height to
    // the buttons.
    horizontalLayout->setContentsMargins(m.left(), 0, m.right(), 0);
    const char* names[] = { "pushButton", "pushButton_2", "pushButton_3" };
    const QString texts[] = { tr("加载动作文件"), tr("保存动作文件"), tr("执行动作") };
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(texts[i], widget_2);
        // The object names are what connectSlotsByName matches: "pushButton_2" goes with
        // on_pushButton_2_clicked. Renaming one side alone breaks the connection.
        b->setObjectName(QString::fromLatin1(names[i]));
        horizontalLayout->addWidget(b);
    }
    horizontalLayout->addItem(new QSpacerItem(453, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addWidget(widget);
    verticalLayout->addWidget(widget_2);

    auto* tableLayout = new QVBoxLayout(widget);
    m_view = new QTableView(this);
    tableLayout->addWidget(m_view);
    m_model = new CheckableTableModel(this);
    m_view->setModel(m_model);
    // The view does not take ownership of a delegate or a model, so both get this widget as
    // parent.
    m_view->setItemDelegateForColumn(0, new EnhancedCheckBoxDelegate(this));
    m_view->verticalHeader()->setDefaultSectionSize(40);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Runs last because it only finds children that already exist.
    QMetaObject::connectSlotsByName(this);
}

void ActionLoop::showBox(bool warning, const QString& title, const QString& text)
{
    if (warning)
        QMessageBox::warning(this, title, text, QMessageBox::Ok);
    else
        QMessageBox::information(this, title, text, QMessageBox::Ok);
}

// Returns true only if at least one action was loaded. A failure up to the root check leaves the
// earlier m_actions untouched; after that the list is rebuilt, and bad entries are skipped one by
// one.
bool ActionLoop::loadActions()
{
    const QString path = k12pages::actionsPath();
    if (!QFile::exists(path)) {
        showBox(true, QStringLiteral("错误"), QStringLiteral("配置文件不存在: ") + path);
        return false;
    }
    // Only a regular file, read with a bound: a link to a device or a pipe
    // is refused at once.
    const corvane::hmi::ReadResult read = corvane::hmi::readRegularFile(path, corvane::hmi::kMaxDocumentFileBytes);
    if (!read) {
        qWarning().noquote() << "[ActionLoop]" << read.error;
        showBox(true, QStringLiteral("错误"), QStringLiteral("无法打开配置文件"));
        return false;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(read.data, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << "JSON parse error:" << error.errorString();
        return false;
    }
    if (!doc.isArray()) {
        showBox(true, QStringLiteral("格式错误"), QStringLiteral("根元素必须是数组"));
        return false;
    }
    m_actions.clear();
    for (const QJsonValue& element : doc.array()) {
        if (!element.isObject()) {
            qWarning().noquote() << QStringLiteral("跳过非对象元素");
            continue;
        }
        const QJsonObject o = element.toObject();
        if (!o.value(QStringLiteral("name")).isString()) {
            qWarning().noquote() << QStringLiteral("动作配置缺少name字段，已跳过");
            continue;
        }
        const QString name = o.value(QStringLiteral("name")).toString();
        QStringList entry { name };
        bool complete = true;
        for (int n = 1; n <= 12; ++n) {
            const QString key = QStringLiteral("pos_axis_%1").arg(n);
            const QJsonValue v = o.value(key);
            if (!v.isDouble()) {
                // The box is modal and the loop goes on to the next action afterwards, so three
                // incomplete actions give three boxes in turn.
                showBox(true, QStringLiteral("字段缺失"), QStringLiteral("动作'%1'缺少字段: %2").arg(name, key));
                complete = false;
                break;
            }
            // toInt(0) gives 0 for a number that is not whole, such as 12.5. The range is not
            // checked until the steps are built.
            entry.append(QString::number(v.toInt(0)));
        }
        if (!complete)
            continue;
        // Every loaded action gets an interval of 1000 as its last entry, which makes 14 strings:
        // name at 0, positions at 1 to 12, interval at 13.
        entry.append(QStringLiteral("1000"));
        m_actions.append(entry);
    }
    return !m_actions.isEmpty();
}

void ActionLoop::on_pushButton_clicked()
{
    // If nothing could be loaded, the model is not touched and the table keeps its rows.
    if (loadActions())
        m_model->setActions(m_actions);
}

void ActionLoop::on_pushButton_2_clicked()
{
    const QList<QStringList> rows = m_model->checkedRows();
    if (rows.isEmpty()) {
        showBox(false, QStringLiteral("提示"), QStringLiteral("没有选择任何行！"));
        return;
    }
    QString text = QStringLiteral("已保存以下行数据:\n");
    for (const QStringList& row : rows)
        text += QLatin1Char('[') + row.join(QStringLiteral(", ")) + QStringLiteral("]\n");
    qDebug().noquote() << text;
}

void ActionLoop::on_pushButton_3_clicked()
{
    // Each click builds the list afresh, so steps from an earlier click do not pile up.
    m_steps.clear();
    for (const QStringList& row : m_model->checkedRows()) {
        // Index 13 is read below, so a shorter row is left out whole.
        if (row.size() < 14)
            continue;
        Step step;
        for (int k = 1; k <= 12; ++k) {
            bool ok = false;
            const uint v = row[k].toUInt(&ok, 10);
            // Text that is no unsigned number, or one above 65535, becomes 0: "70000" and "-5"
            // both give 0, while "65535" is kept.
            step.positions.push_back(ok && v <= 0xFFFF ? uint16_t(v) : 0);
        }
        bool ok = false;
        const int interval = row[13].toInt(&ok, 10);
        // Only unreadable text falls back to 0; a negative interval passes through as it is.
        step.intervalMs = ok ? interval : 0;
        m_steps.append(step);
    }
    // Nothing here plays the steps; they stay built for a receiver to take.
}
