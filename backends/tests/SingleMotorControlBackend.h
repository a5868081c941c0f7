#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "backends/tests/SeleteWidgetBackend.h"

namespace corvane::hmi {

// Model of the debug page's single-motor tab. The engineering window only
// routes its messages and its aging-log save dialog.
class SingleMotorControlBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SingleMotorControlBackend(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    QString lastAgingLogPath() const { return lastAgingLogPath_; }
    // The single-motor aging log arrives with its tab; the chosen path is kept.
    void onAgingSaveLogFileSelected(const QString& path) { lastAgingLogPath_ = path; }

signals:
    void warningRequested(QString title, QString message);
    void infoRequested(QString title, QString message);
    void agingSaveLogFileRequested();

private:
    QString lastAgingLogPath_;
};

// Model of the debug page's motor-curve tab; the engineering window only
// passes it on to the debug model.
class CurvedGraphBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit CurvedGraphBackend(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
};

// Model of the debug page's test report tab. The engineering window routes
// its messages and its export dialogs; the report writing arrives with the tab.
class TableWidgetsBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit TableWidgetsBackend(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    QString lastExportPath() const { return lastExportPath_; }
    void onExportCsvFileSelected(const QString& path) { lastExportPath_ = path; }
    void onExportXlsxFileSelected(const QString& path) { lastExportPath_ = path; }
    void onExportXlsxSplitFolderSelected(const QString& folderPath) { lastExportPath_ = folderPath; }

signals:
    void warningRequested(QString title, QString message);
    void infoRequested(QString title, QString message);
    void exportCsvFileRequested();
    void exportXlsxFileRequested();
    void exportXlsxSplitFolderRequested();

private:
    QString lastExportPath_;
};

} // namespace corvane::hmi
