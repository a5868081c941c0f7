/*
 * Declares the link between the engineering backends and the dialogs shown by the page. A request
 * leaves through one of the show...Dialog signals and its answer returns through a public slot as
 * a separate call. What has to survive in between is the tag, which travels with the dialog, and
 * the main page's log text, which is kept here.
 */
#pragma once

#include "backends/engineering/DirectoryHelpers.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace corvane::hmi {

class CalibrationBackend;
class DebugBackend;
class MainPageBackend;
class OtaBackend;
class ResistanceTestBackend;
class SeleteWidgetBackend;
class SingleMotorControlBackend;
class TableWidgetsBackend;

// The engineering role's one way to dialogs: backends emit requests, the
// router turns each into a dialog request with its title, filter, default
// folder and file name and a tag naming the requester, and dispatches the
// page's answer by that tag. It writes the main page's aging log itself.
class DialogRouter : public QObject {
    Q_OBJECT

public:
    // Routing tags, compared exactly.
    static constexpr const char* kMainPageSaveLog = "mainPageSaveLog";
    static constexpr const char* kSmcAgingSaveLog = "smcAgingSaveLog";
    static constexpr const char* kTableWidgetExportCsv = "tableWidgetExportCsv";
    static constexpr const char* kTableWidgetExportXlsx = "tableWidgetExportXlsx";
    static constexpr const char* kOtaSaveLog = "otaSaveLog";
    static constexpr const char* kCalibrationLimitFile = "calibrationLimitFile";
    static constexpr const char* kOtaSelectFirmware = "otaSelectFirmware";
    // Answered through onFolderDialogResult(); the other tags belong to onFileDialogResult().
    static constexpr const char* kTableWidgetExportXlsxSplit = "tableWidgetExportXlsxSplit";

    explicit DialogRouter(QObject* parent = nullptr);

    // The router does not take ownership, and null is accepted for a backend that does not exist.
    // Call this before connectBackends().
    void setBackends(MainPageBackend* mainPage, CalibrationBackend* calibration, DebugBackend* debug,
                     SingleMotorControlBackend* smc, OtaBackend* ota, TableWidgetsBackend* tableWidgets,
                     ResistanceTestBackend* resistance, SeleteWidgetBackend* registers = nullptr);
    void connectBackends();

    // Text waiting for a file path; empty before the first request and after a successful save.
    QString pendingLogText() const { return pendingLogText_; }

    // "prefix" + local time "yyyyMMdd_HHmmss" + "extension".
    static QString defaultFileName(const QString& prefix, const QString& extension);

public slots:
    void onFileDialogResult(const QString& tag, const QString& filePath);
    void onFolderDialogResult(const QString& tag, const QString& folderPath);
    void onTextInputResult(const QString& text);

signals:
    void showWarning(QString title, QString message);
    void showInfo(QString title, QString message);
    // Filter comes before folder here but after it in showOpenFileDialog. All the parameters are
    // QString, so a handler that swaps them still compiles.
    void showSaveFileDialog(QString tag, QString title, QString filter, QString folder, QString defaultFileName);
    void showOpenFileDialog(QString tag, QString title, QString folder, QString filter);
    void showFolderDialog(QString tag, QString title, QString folder);
    void showTextInputDialog(QString title, QString label, QString placeholder);
    void errorOccurred(QString source, QString message);

private:
    void requestSave(const char* tag, const QString& title, const QString& filter, const QString& subFolder,
                     const QString& prefix, const QString& extension);
    void requestOpen(const char* tag, const QString& title, const QString& subFolder, const QString& filter);
    void writeMainPageLog(const QString& path);

    // QPointer turns null when its backend is destroyed, so an answer arriving after that is
    // dropped instead of reaching a dead object.
    QPointer<MainPageBackend> mainPage_;
    QPointer<CalibrationBackend> calibration_;
    QPointer<DebugBackend> debug_;
    QPointer<SingleMotorControlBackend> smc_;
    QPointer<OtaBackend> ota_;
    QPointer<TableWidgetsBackend> tableWidgets_;
    QPointer<ResistanceTestBackend> resistance_;
    QPointer<SeleteWidgetBackend> registers_;
    QString pendingLogText_;
};

} // namespace corvane::hmi
