/*
 * Holds the tester's identity for a test report, passes cell edits on to the table model, and
 * exports the table as CSV, as one workbook, or as one workbook per category. An export takes two
 * steps: a save method checks the required fields, copies the identity and emits a request signal;
 * the matching handler then receives the chosen path and writes the output. Thanks to the copies,
 * an identity edited between the steps does not change the export under way, while the serial
 * number, versions and cells are read at writing time. An empty path ends the export silently.
 */
#include "backends/tests/TableWidgetsBackend.h"

#include "app/AppPaths.h"
#include "app/SaveFile.h"
#include "app/xlsx/XlsxDocument.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>

namespace corvane::hmi {

using xlsx::CellRange;
using xlsx::Document;
using xlsx::Format;

// The model is created as a child of this object, so Qt deletes it and the destructor needs no
// code.
TableWidgetsBackend::TableWidgetsBackend(QObject* parent)
    : QObject(parent)
    , model(new TestReportTableModel(this))
{
}

TableWidgetsBackend::~TableWidgetsBackend() = default;

// Each entry gives a subfolder name, a heading and the model rows it covers. The rows are plain
// indexes, so reordering the model's rows means updating them here. Rows 12 to 16 belong to no
// category and do not appear in the split export.
QList<TableWidgetsBackend::ReportCategory> TableWidgetsBackend::reportCategories()
{
    return {
        {QStringLiteral("single_finger_function_test"), QStringLiteral("拇指功能测试"), {0, 1}},
        {QStringLiteral("comm_interface_test"), QStringLiteral("通信接口测试"), {2, 3, 4}},
        {QStringLiteral("power_supply_test"), QStringLiteral("供电测试"), {5, 6, 7, 8}},
        {QStringLiteral("finger_motion_test"), QStringLiteral("手指运动测试"), {9, 10, 11}},
        {QStringLiteral("noise_test"), QStringLiteral("噪音测试"), {17, 18}},
        {QStringLiteral("high_temp_test"), QStringLiteral("高温测试"), {19}},
        {QStringLiteral("finger_inspection"), QStringLiteral("手指检查"), {20}},
    };
}

void TableWidgetsBackend::setUserName(const QString& name)
{
    // An unchanged value emits nothing, which keeps a two-way binding from going round in circles.
    if (name == userName_)
        return;
    userName_ = name;
    emit userNameChanged();
}

void TableWidgetsBackend::setUserId(const QString& id)
{
    if (id == userId_)
        return;
    userId_ = id;
    emit userIdChanged();
}

void TableWidgetsBackend::saveCsv()
{
    // The serial number is not required here, unlike in saveXlsx: the CSV writes "test" in its
    // place when it is empty.
    if (!userName_.isEmpty() && !userId_.isEmpty()) {
        csvUserName = userName_;
        csvUserId = userId_;
        emit exportCsvFileRequested();
        return;
    }
    emit warningRequested(QStringLiteral("警告"), QStringLiteral("用户名或工号输入为空"));
}

void TableWidgetsBackend::saveXlsx()
{
    if (!userName_.isEmpty() && !userId_.isEmpty() && !sn.isEmpty()) {
        xlsxUserName = userName_;
        xlsxUserId = userId_;
        emit exportXlsxFileRequested();
        return;
    }
    emit warningRequested(QStringLiteral("导出报告"), QStringLiteral("失败，测试人/工号/sn为空"));
}

void TableWidgetsBackend::saveXlsxSplit()
{
    // Only the ID is needed, since the category workbooks carry no tester name.
    if (userId_.isEmpty()) {
        emit warningRequested(QStringLiteral("输入工号"), QStringLiteral("工号为空"));
        return;
    }
    splitUserId = userId_;
    emit exportXlsxSplitFolderRequested();
}

void TableWidgetsBackend::testPass(int row) { model->testPass(row); }

void TableWidgetsBackend::setCellValue(int row, int col, const QString& value) { model->setCellValue(row, col, value); }

void TableWidgetsBackend::setMeasuredValue(int row, int column, const QString& text)
{
    model->setMeasuredValue(row, column, text);
}

// Quotes a field only when it holds a quote, a comma or a line feed. Inner quotes are doubled
// before the outer pair is added, otherwise the outer pair would be doubled too: a,"b" becomes
// "a,""b""".
QString TableWidgetsBackend::csvLine(const QStringList& fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (QString field : fields) {
        if (field.contains(QLatin1Char('"')) || field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('\n'))) {
            field.replace(QLatin1String("\""), QLatin1String("\"\""));
            field = QLatin1Char('"') + field + QLatin1Char('"');
        }
        out.append(field);
    }
    return out.join(QLatin1Char(','));
}

void TableWidgetsBackend::onExportCsvFileSelected(const QString& chosenPath)
{
    if (chosenPath.isEmpty())
        return;
    QString path = chosenPath;
    // "report" becomes "report.csv", "report.CSV" stays as it is, and "report.txt" becomes
    // "report.txt.csv".
    if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        path += QLatin1String(".csv");

    const QStringList headers = model->headerLabels();
    const int columns = int(headers.size());
    const int rowCount = model->rowCount(QModelIndex());
    // The UTF-8 byte order mark lets spreadsheet programs such as Excel recognise the encoding;
    // without it the Chinese text may come out garbled.
    QByteArray bytes("\xEF\xBB\xBF");
    const auto addLine = [&bytes](const QStringList& fields) {
        bytes += csvLine(fields).toUtf8();
        bytes += '\n';
    };
    addLine({QStringLiteral("测试人"), csvUserName});
    addLine({QStringLiteral("工号"), csvUserId});
    addLine({QStringLiteral("sn"), sn.isEmpty() ? QStringLiteral("test") : sn});
    addLine(headers);
    for (int r = 0; r < rowCount; ++r) {
        QStringList fields;
        fields.reserve(columns);
        // The button column stays as an empty field, so the cells keep lining up with the header
        // line, which still includes that column.
        for (int c = 0; c < columns; ++c)
            fields.append(c == TestReportTableModel::kButtonColumn ? QString() : model->cellText(r, c));
        addLine(fields);
    }

    // Written whole or not at all: a failed write (a full disk) leaves an
    // existing report as it was and is reported as a failure.
    const SaveResult saved = saveFileAtomically(path, bytes, QIODevice::Text);
    if (!saved) {
        qWarning().noquote() << "[TableWidgetsBackend] CSV not written:" << saved.error;
        emit warningRequested(QStringLiteral("错误"), QStringLiteral("无法创建文件！"));
        return;
    }
    emit infoRequested(QStringLiteral("成功"), QStringLiteral("CSV文件已保存！"));
}

QList<QVariantMap> TableWidgetsBackend::mergeSpanMaps() const
{
    QList<QVariantMap> maps;
    for (const TestReportTableModel::MergeSpan& span : model->mergeSpans()) {
        maps.append(QVariantMap{{QStringLiteral("row"), span.row},
                                {QStringLiteral("col"), span.col},
                                {QStringLiteral("rowSpan"), span.rowSpan},
                                {QStringLiteral("colSpan"), span.colSpan}});
    }
    return maps;
}

void TableWidgetsBackend::onExportXlsxFileSelected(const QString& chosenPath)
{
    if (chosenPath.isEmpty())
        return;
    QString path = chosenPath;
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QLatin1String(".xlsx");

    Document doc;
    const QStringList headers = model->headerLabels();
    const int columns = int(headers.size());
    const int rowCount = model->rowCount(QModelIndex());
    // Model column 4 holds the page's button and no data.
    const auto sheetColumn = [](int modelColumn) { return modelColumn < 4 ? modelColumn + 1 : modelColumn; };

    Format title;
    title.setFontSize(16);
    title.setBold(true);
    title.setHorizontalAlignment(Format::HorizontalAlignment::Center);
    doc.write(1, 1, QStringLiteral("设备测试报告"), title);
    // One column fewer than the model has, because the button column is left out: 8 model columns
    // give a title across sheet columns 1 to 7.
    doc.mergeCells(CellRange(1, 1, 1, columns - 1));

    Format identity;
    identity.setFontSize(12);
    doc.write(2, 1, QStringLiteral("测试人员:"), identity);
    doc.write(2, 2, xlsxUserName, identity);
    doc.write(3, 1, QStringLiteral("工号:"), identity);
    doc.write(3, 2, xlsxUserId, identity);
    doc.write(4, 1, QStringLiteral("SN:"), identity);
    doc.write(4, 2, sn, identity);
    doc.write(2, 3, device, identity);
    doc.write(3, 3, QStringLiteral("软件版本"), identity);
    doc.write(3, 4, softwareVersion, identity);
    doc.write(4, 3, QStringLiteral("硬件版本"), identity);
    doc.write(4, 4, hardwareVersion, identity);
    // A thin spacer row between the identity block in rows 2 to 4 and the table, whose header is
    // in row 6 and whose data starts in row 7.
    doc.setRowHeight(5, 10);

    for (int k = 0; k < columns; ++k) {
        if (k == TestReportTableModel::kButtonColumn)
            continue;
        Format header;
        header.setBold(true);
        header.setFillColor(QColor(200, 200, 200));
        header.setHorizontalAlignment(Format::HorizontalAlignment::Center);
        // sheetColumn closes the gap left by the button: model column 3 goes to sheet column 4,
        // and model column 5 to sheet column 5.
        doc.write(6, sheetColumn(k), headers[k], header);
    }
    for (int r = 0; r < rowCount; ++r) {
        for (int k = 0; k < columns; ++k) {
            if (k == TestReportTableModel::kButtonColumn)
                continue;
            const QString text = model->cellText(r, k);
            if (!text.isEmpty())
                doc.write(r + 7, sheetColumn(k), text);
        }
    }
    for (const QVariantMap& span : mergeSpanMaps()) {
        const int row = span.value(QStringLiteral("row")).toInt();
        const int col = span.value(QStringLiteral("col")).toInt();
        const int rowSpan = span.value(QStringLiteral("rowSpan")).toInt();
        // Only vertical merges are carried over; colSpan is not used here. Model row 0 is sheet
        // row 7, so a span at row 2 with rowSpan 3 covers sheet rows 9 to 11, both ends included.
        if (rowSpan > 1)
            doc.mergeCells(CellRange(row + 7, sheetColumn(col), row + rowSpan + 6, sheetColumn(col)));
    }

    if (doc.saveAs(path)) {
        emit infoRequested(QStringLiteral("导出报告"), QStringLiteral("xlsx文件已保存！\n") + path);
    } else {
        qWarning() << "[TableWidgetsBackend] report workbook not saved:" << path << doc.errorString();
        emit warningRequested(QStringLiteral("导出报告"), QStringLiteral("导出失败！"));
    }
}

bool TableWidgetsBackend::writeCategoryWorkbook(const QString& folder, const QString& timestamp,
                                                const ReportCategory& category)
{
    const QString subfolder = folder + QLatin1Char('/') + category.key;
    // mkpath also succeeds when the folder already exists, so repeated exports into the same place
    // go through.
    if (!QDir().mkpath(subfolder)) {
        qWarning() << "[TableWidgetsBackend] cannot create" << subfolder;
        return false;
    }
    // The serial comes from the device: cleaned so that it cannot leave the
    // category's folder. An unknown serial keeps the bare "_<time>" name.
    const QString serialPart = sn.isEmpty() ? QString() : sanitizeFileComponent(sn);
    const QString file = subfolder + QLatin1Char('/') + serialPart + QLatin1Char('_') + timestamp
                         + QLatin1String(".xlsx");

    Document doc;
    const QStringList labels{QStringLiteral("测试人工号"), QStringLiteral("SN"),       QStringLiteral("测试项"),
                             QStringLiteral("设备"),       QStringLiteral("软件版本"), QStringLiteral("硬件版本"),
                             QStringLiteral("测试时间")};
    // Paired with labels by index in the loop below, so both lists must keep the same length and
    // order.
    const QStringList values{splitUserId, sn, category.name, device, softwareVersion, hardwareVersion, timestamp};
    for (int c = 0; c < labels.size(); ++c) {
        doc.write(1, c + 1, labels[c]);
        doc.write(2, c + 1, values[c]);
    }
    doc.write(3, 1, category.name);
    // Rows are packed from sheet row 4 on, whatever their place in the model: rows 5 to 8 of the
    // power supply category land in sheet rows 4 to 7. Model column 0 is left out, so columns 1 to
    // 3 fit the sheet's 1-based columns without a shift.
    for (int i = 0; i < category.rows.size(); ++i) {
        const int r = category.rows[i];
        for (int c = 1; c <= 3; ++c)
            doc.write(4 + i, c, model->cellText(r, c));
    }
    if (!doc.saveAs(file)) {
        qWarning() << "[TableWidgetsBackend] category workbook not saved:" << file << doc.errorString();
        return false;
    }
    return true;
}

void TableWidgetsBackend::onExportXlsxSplitFolderSelected(const QString& folder)
{
    if (folder.isEmpty())
        return;
    // Taken once, so the files of one export all carry the same time.
    const QString timestamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    bool allSaved = true;
    for (const ReportCategory& category : reportCategories()) {
        // A failure does not end the loop: the remaining categories are still written, and the
        // workbooks already saved stay in place. One failure is enough for the warning instead of
        // the success message.
        if (!writeCategoryWorkbook(folder, timestamp, category))
            allSaved = false;
    }
    if (allSaved)
        emit infoRequested(QStringLiteral("导出报告"), QStringLiteral("分类xlsx文件已全部保存！"));
    else
        emit warningRequested(QStringLiteral("导出报告"), QStringLiteral("部分分类导出失败，请检查！"));
}

} // namespace corvane::hmi
