#include "backends/engineering/ErrorData.h"

#include "app/AppPaths.h"
#include "app/ReadFile.h"
#include "app/SaveFile.h"

#include <QCheckBox>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include <mutex>

namespace corvane::hmi {

ErrorData::ErrorData(QWidget* parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ErrorData"));
    resize(507, 383);
    setWindowTitle(tr("故障"));

    auto* layout = new QVBoxLayout(this);
    tableWidget_ = new QTableWidget(0, 5, this);
    tableWidget_->setHorizontalHeaderLabels(
        {QStringLiteral(" "), QStringLiteral("时间"), QStringLiteral("错误码"), QStringLiteral("错误"),
         QStringLiteral("解决方案")});
    tableWidget_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget_->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: transparent; }"));
    tableWidget_->setAlternatingRowColors(true);

    auto* buttons = new QHBoxLayout;
    auto* deleteButton = new QPushButton(QStringLiteral("删除"), this);
    auto* saveButton = new QPushButton(QStringLiteral("保存"), this);
    auto* loadButton = new QPushButton(QStringLiteral("加载"), this);
    auto* markButton = new QPushButton(QStringLiteral("标记"), this);
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    saveButton->setObjectName(QStringLiteral("saveButton"));
    loadButton->setObjectName(QStringLiteral("loadButton"));
    markButton->setObjectName(QStringLiteral("markButton"));
    for (QPushButton* b : {deleteButton, saveButton, loadButton, markButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    layout->addWidget(tableWidget_);

    connect(deleteButton, &QPushButton::clicked, this, &ErrorData::deleteSelectedRows);
    connect(saveButton, &QPushButton::clicked, this, &ErrorData::recvErrorData);
    connect(loadButton, &QPushButton::clicked, this, &ErrorData::loadErrorData);

    QHeaderView* header = tableWidget_->horizontalHeader();
    tableWidget_->setColumnWidth(0, 40);
    for (int c = 1; c < 4; ++c)
        header->setSectionResizeMode(c, QHeaderView::Stretch);
    tableWidget_->setColumnWidth(4, 100);
}

ErrorData::~ErrorData() = default;

void ErrorData::appendErrorRow(const QStringList& fields)
{
    {
        std::unique_lock lock(rowMutex_);
        errorRows_.push_back(fields);
    }
    const int row = tableWidget_->rowCount();
    tableWidget_->insertRow(row);
    auto* check = new QTableWidgetItem;
    check->setFlags(check->flags() | Qt::ItemIsUserCheckable);
    check->setCheckState(Qt::Unchecked);
    tableWidget_->setItem(row, 0, check);
    for (int c = 0; c < 3; ++c) {
        auto* item = new QTableWidgetItem(c < fields.size() ? fields.at(c) : QString());
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        tableWidget_->setItem(row, c + 1, item);
    }
    auto* note = new QTableWidgetItem(QStringLiteral(" "));
    note->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    tableWidget_->setItem(row, 4, note);
}

std::vector<QStringList> ErrorData::records() const
{
    std::shared_lock lock(rowMutex_);
    return errorRows_;
}

void ErrorData::deleteSelectedRows()
{
    // The records go with their rows, so a later save writes only what the
    // table still shows.
    for (int row = tableWidget_->rowCount() - 1; row >= 0; --row) {
        QTableWidgetItem* item = tableWidget_->item(row, 0);
        if (!item || item->checkState() != Qt::Checked)
            continue;
        tableWidget_->removeRow(row);
        std::unique_lock lock(rowMutex_);
        if (std::size_t(row) < errorRows_.size())
            errorRows_.erase(errorRows_.begin() + row);
    }
}

QString ErrorData::formatLine(const QStringList& fields)
{
    QString line;
    for (const QString& field : fields) {
        if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
            field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))) {
            QString quoted = field;
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            line += QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            line += field;
        }
        line += QLatin1Char(',');
    }
    return line;
}

namespace {

// A field that opens with a quote is a quoted field only when its closing
// quote ends the field (a comma or the line's end follows): older files
// were written without quoting, and a text of theirs may well start with a
// quote. Gives the field's text and the index after its closing quote, or
// -1 when the quote is ordinary text.
qsizetype quotedField(const QString& line, qsizetype open, QString& text)
{
    text.clear();
    for (qsizetype i = open + 1; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (ch != QLatin1Char('"')) {
            text += ch;
            continue;
        }
        if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
            text += QLatin1Char('"');
            ++i;
            continue;
        }
        const qsizetype after = i + 1;
        return after == line.size() || line.at(after) == QLatin1Char(',') ? after : -1;
    }
    return -1;
}

} // namespace

QStringList ErrorData::parseLine(const QString& line)
{
    QStringList fields;
    qsizetype pos = 0;
    while (pos < line.size()) {
        qsizetype first = pos;
        while (first < line.size() && line.at(first).isSpace())
            ++first;
        if (first < line.size() && line.at(first) == QLatin1Char('"')) {
            QString text;
            const qsizetype after = quotedField(line, first, text);
            if (after >= 0) {
                fields.append(text);
                pos = after + 1; // past the comma, or past the end
                continue;
            }
        }
        const qsizetype comma = line.indexOf(QLatin1Char(','), pos);
        // Every written field ends with ",": the part after the last comma is
        // not a field. A line without the final comma keeps its last part.
        if (comma < 0) {
            const QString rest = line.mid(pos).trimmed();
            if (!rest.isEmpty())
                fields.append(rest);
            break;
        }
        fields.append(line.mid(pos, comma - pos).trimmed());
        pos = comma + 1;
    }
    return fields;
}

bool ErrorData::saveToFile(const QString& path) const
{
    QString text;
    {
        std::shared_lock lock(rowMutex_);
        for (const QStringList& record : errorRows_)
            text += formatLine(record) + QLatin1Char('\n');
    }
    // Replaced whole or not at all: a full disk leaves the older list as it was.
    const SaveResult saved = saveFileAtomically(path, text.toUtf8(), QIODevice::Text);
    if (!saved)
        qDebug() << "open file fail";
    return saved.ok;
}

bool ErrorData::loadFromFile(const QString& path)
{
    // Only a regular file, read with a bound: a link to a device or a pipe
    // is refused at once.
    const ReadResult read = readRegularFile(path, kMaxDocumentFileBytes);
    if (!read) {
        qWarning().noquote() << "[ErrorData]" << read.error;
        return false;
    }
    QTextStream in(read.data);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty())
            continue;
        appendErrorRow(parseLine(line));
    }
    return true;
}

void ErrorData::recvErrorData()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("保存表格"),
                                                      exportDir() + QStringLiteral("/ErrorData.csv"),
                                                      tr("csv File(*.csv)"));
    if (path.isEmpty())
        return;
    saveToFile(path);
}

void ErrorData::loadErrorData()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("打开表格"), exportDir(), tr("csv File(*.csv)"));
    if (path.isEmpty())
        return;
    loadFromFile(path);
}

} // namespace corvane::hmi
