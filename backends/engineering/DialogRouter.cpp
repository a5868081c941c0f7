/*
 * Turns backend requests into dialog signals and carries the chosen path, folder or text back to
 * the backend that asked. connectBackends() wires the backend signals to small lambdas, which go
 * through requestSave() or requestOpen() and emit a dialog signal carrying a tag. The answer
 * arrives later in one of the on...Result() slots, which picks the receiver by comparing that tag.
 * Warnings, infos and errors pass straight through, signal to signal. setBackends() has to run
 * before connectBackends(), since only pointers that are set at that moment get wired.
 */
#include "backends/engineering/DialogRouter.h"

#include "app/AppPaths.h"
#include "app/SaveFile.h"
#include "backends/engineering/MainPageBackend.h"
#include "backends/ota/OtaBackend.h"
#include "backends/tests/CalibrationBackend.h"
#include "backends/tests/DebugBackend.h"
#include "backends/tests/ResistanceTestBackend.h"
#include "backends/tests/SingleMotorControlBackend.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>

namespace corvane::hmi {

DialogRouter::DialogRouter(QObject* parent)
    : QObject(parent)
{
}

// Only stores the pointers: it neither connects nor disconnects anything. A backend swapped in
// after connectBackends() would receive dialog answers, but its own requests would not reach the
// router.
void DialogRouter::setBackends(MainPageBackend* mainPage, CalibrationBackend* calibration, DebugBackend* debug,
                               SingleMotorControlBackend* smc, OtaBackend* ota, TableWidgetsBackend* tableWidgets,
                               ResistanceTestBackend* resistance, SeleteWidgetBackend* registers)
{
    mainPage_ = mainPage;
    calibration_ = calibration;
    debug_ = debug;
    smc_ = smc;
    ota_ = ota;
    tableWidgets_ = tableWidgets;
    resistance_ = resistance;
    registers_ = registers;
}

QString DialogRouter::defaultFileName(const QString& prefix, const QString& extension)
{
    // Local time to the second: prefix "aging_log_" and extension ".txt" at 14:07:09 on 5 March
    // 2024 give "aging_log_20240305_140709.txt". Two requests within the same second propose the
    // same name. The extension must bring its own dot.
    return prefix + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + extension;
}

void DialogRouter::requestSave(const char* tag, const QString& title, const QString& filter,
                               const QString& subFolder, const QString& prefix, const QString& extension)
{
    // subFolder is appended as plain text, so callers pass it with a leading slash, as in
    // "/aging_test".
    const QString folder = ensureDirectory(exportDir() + subFolder);
    emit showSaveFileDialog(QString::fromLatin1(tag), title, filter, folder, defaultFileName(prefix, extension));
}

void DialogRouter::requestOpen(const char* tag, const QString& title, const QString& subFolder,
                               const QString& filter)
{
    // Uses the same export root as saving, so files to be opened are looked for in a subfolder
    // next to the saved reports and logs.
    const QString folder = ensureDirectory(exportDir() + subFolder);
    emit showOpenFileDialog(QString::fromLatin1(tag), title, folder, filter);
}

// Call once per set of backends: the connections are not made unique, so a second call would open
// two dialogs for one request. A null backend is skipped, and the others still get wired. Each
// lambda has the router as its context object, so the connection ends when either the sender or
// the router is destroyed.
void DialogRouter::connectBackends()
{
    if (MainPageBackend* page = mainPage_) {
        connect(page, &MainPageBackend::warningRequested, this, &DialogRouter::showWarning);
        connect(page, &MainPageBackend::infoRequested, this, &DialogRouter::showInfo);
        connect(page, &MainPageBackend::saveLogFileRequested, this, [this](const QString& logText) {
            // Stored before the dialog is requested, because the answer brings back only a tag and
            // a path, and may come while the signal is still being emitted. The file therefore
            // gets the log as it was when saving was asked for, and a newer request replaces text
            // still pending.
            pendingLogText_ = logText;
            requestSave(kMainPageSaveLog, tr("保存日志文件"), QStringLiteral("Text Files (*.txt);;All Files (*)"),
                        QStringLiteral("/aging_test"), QStringLiteral("aging_log_"), QStringLiteral(".txt"));
        });
        // Text input carries no tag. This is the only place that asks for it, so
        // onTextInputResult() can hand the answer to the main page without a check; a second
        // requester would need a way to tell the answers apart.
        connect(page, &MainPageBackend::inputActionNameRequested, this,
                [this] { emit showTextInputDialog(tr("输入弹窗"), tr("请输入动作名称:"), QString()); });
    }
    if (CalibrationBackend* calibration = calibration_) {
        connect(calibration, &CalibrationBackend::warningRequested, this, &DialogRouter::showWarning);
        connect(calibration, &CalibrationBackend::infoRequested, this, &DialogRouter::showInfo);
        connect(calibration, &CalibrationBackend::openLimitFileRequested, this, [this] {
            requestOpen(kCalibrationLimitFile, tr("选择限位文件"), QStringLiteral("/calibration_files"),
                        QStringLiteral("Excel Files (*.xlsx)"));
        });
        connect(calibration, &CalibrationBackend::errorOccurred, this, &DialogRouter::errorOccurred);
    }
    if (DebugBackend* debug = debug_)
        connect(debug, &DebugBackend::errorOccurred, this, &DialogRouter::errorOccurred);
    if (SingleMotorControlBackend* smc = smc_) {
        connect(smc, &SingleMotorControlBackend::warningRequested, this, &DialogRouter::showWarning);
        connect(smc, &SingleMotorControlBackend::infoRequested, this, &DialogRouter::showInfo);
        // Same folder and name prefix as the main page's aging log, so only the tag separates the
        // two. No text comes with this signal: the backend gets the path back and deals with the
        // saving itself.
        connect(smc, &SingleMotorControlBackend::agingSaveLogFileRequested, this, [this] {
            requestSave(kSmcAgingSaveLog, tr("保存日志文件"), QStringLiteral("Text Files (*.txt);;All Files (*)"),
                        QStringLiteral("/aging_test"), QStringLiteral("aging_log_"), QStringLiteral(".txt"));
        });
    }
    if (SeleteWidgetBackend* registers = registers_)
        connect(registers, &SeleteWidgetBackend::warningRequested, this, &DialogRouter::showWarning);
    if (OtaBackend* ota = ota_) {
        connect(ota, &OtaBackend::selectFirmwareFileRequested, this, [this] {
            requestOpen(kOtaSelectFirmware, tr("选择固件文件"), QStringLiteral("/firmware"), tr("固件文件 (*.bin)"));
        });
        connect(ota, &OtaBackend::saveLogFileRequested, this, [this] {
            requestSave(kOtaSaveLog, tr("保存日志"), tr("文本文件 (*.txt)"), QStringLiteral("/OTA"),
                        QStringLiteral("ota_log_"), QStringLiteral(".txt"));
        });
        // The firmware page's own messages reach the page's dialog like the
        // other backends'.
        connect(ota, &OtaBackend::warningRequested, this, &DialogRouter::showWarning);
        connect(ota, &OtaBackend::infoRequested, this, &DialogRouter::showInfo);
    }
    if (TableWidgetsBackend* tables = tableWidgets_) {
        connect(tables, &TableWidgetsBackend::warningRequested, this, &DialogRouter::showWarning);
        connect(tables, &TableWidgetsBackend::infoRequested, this, &DialogRouter::showInfo);
        connect(tables, &TableWidgetsBackend::exportCsvFileRequested, this, [this] {
            requestSave(kTableWidgetExportCsv, tr("保存 CSV 文件"), tr("CSV 文件 (*.csv)"),
                        QStringLiteral("/test_reports"), QStringLiteral("test_report_"), QStringLiteral(".csv"));
        });
        // Differs from the CSV request in tag, title, filter and extension; both propose
        // "test_report_" names in the same folder.
        connect(tables, &TableWidgetsBackend::exportXlsxFileRequested, this, [this] {
            requestSave(kTableWidgetExportXlsx, tr("保存 XLSX 文件"), tr("Excel 文件 (*.xlsx)"),
                        QStringLiteral("/test_reports"), QStringLiteral("test_report_"), QStringLiteral(".xlsx"));
        });
        // The answer here is a folder, with no file name or filter to propose, so requestSave()
        // does not fit and the folder is prepared in place. The reply comes through
        // onFolderDialogResult().
        connect(tables, &TableWidgetsBackend::exportXlsxSplitFolderRequested, this, [this] {
            const QString folder = ensureDirectory(exportDir() + QStringLiteral("/test_reports"));
            emit showFolderDialog(QString::fromLatin1(kTableWidgetExportXlsxSplit), tr("选择分类 XLSX 保存文件夹"),
                                  folder);
        });
    }
    if (ResistanceTestBackend* resistance = resistance_)
        connect(resistance, &ResistanceTestBackend::errorOccurred, this, &DialogRouter::errorOccurred);
}

// Dispatches by exact tag. A tag that matches no branch is dropped without a message, so a new
// file dialog needs both a constant and a branch here. The backend pointer is tested again because
// the backend may have been destroyed while the dialog was open.
void DialogRouter::onFileDialogResult(const QString& tag, const QString& filePath)
{
    // An empty path means nothing was chosen. Pending log text is left as it is, so a later answer
    // with the main page's tag can still write it.
    if (filePath.isEmpty())
        return;
    if (tag == QLatin1String(kMainPageSaveLog)) {
        writeMainPageLog(filePath);
    } else if (tag == QLatin1String(kCalibrationLimitFile)) {
        if (calibration_)
            calibration_->onLimitFileSelected(filePath);
    } else if (tag == QLatin1String(kOtaSelectFirmware)) {
        if (ota_)
            ota_->onFirmwareFileSelected(filePath);
    } else if (tag == QLatin1String(kOtaSaveLog)) {
        if (ota_)
            ota_->onSaveLogFileSelected(filePath);
    } else if (tag == QLatin1String(kSmcAgingSaveLog)) {
        if (smc_)
            smc_->onAgingSaveLogFileSelected(filePath);
    } else if (tag == QLatin1String(kTableWidgetExportCsv)) {
        if (tableWidgets_)
            tableWidgets_->onExportCsvFileSelected(filePath);
    } else if (tag == QLatin1String(kTableWidgetExportXlsx)) {
        if (tableWidgets_)
            tableWidgets_->onExportXlsxFileSelected(filePath);
    }
}

void DialogRouter::onFolderDialogResult(const QString& tag, const QString& folderPath)
{
    if (folderPath.isEmpty())
        return;
    // Folder answers have their own slot, so this tag has no branch in onFileDialogResult() and
    // would be ignored there.
    if (tag == QLatin1String(kTableWidgetExportXlsxSplit) && tableWidgets_)
        tableWidgets_->onExportXlsxSplitFolderSelected(folderPath);
}

void DialogRouter::onTextInputResult(const QString& text)
{
    // Only a fully empty string is dropped; a name made of spaces still reaches the main page.
    if (text.isEmpty())
        return;
    if (mainPage_)
        mainPage_->onActionNameEntered(text);
}

void DialogRouter::writeMainPageLog(const QString& path)
{
    // A write that fails (a full disk) is a failed save like an open that
    // fails: the text stays pending for another try, the file as it was.
    const SaveResult saved = saveFileAtomically(path, pendingLogText_.toUtf8());
    if (!saved) {
        // The detailed reason goes to the log only, while the user sees a fixed message.
        qWarning().noquote() << "[DialogRouter] aging log not saved:" << saved.error;
        emit showWarning(tr("警告"), tr("无法打开文件进行保存"));
        return;
    }
    // Reached only after a successful write; from here pendingLogText() is empty until the next
    // save request.
    pendingLogText_.clear();
    emit showInfo(tr("提示"), tr("日志保存成功"));
}

} // namespace corvane::hmi
