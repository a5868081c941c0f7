#pragma once

#include "backends/tests/TestReportTableModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace corvane::hmi {

// Model of the debug page's factory test report tab. It owns the report's
// table, checks the tester fields before a save, keeps a copy of them taken
// at the click for the export about to happen, and asks the window for a path
// by signal; the window's dialog router hands the chosen path back to one of
// the three writers. Every message leaves as a signal.
class TableWidgetsBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(TestReportTableModel* tableModel READ tableModel CONSTANT)

public:
    // One category workbook: its subfolder, the name written into it and
    // the report rows it carries.
    struct ReportCategory {
        QString key;
        QString name;
        QList<int> rows;
    };
    static QList<ReportCategory> reportCategories();

    explicit TableWidgetsBackend(QObject* parent = nullptr);
    ~TableWidgetsBackend() override;

    // The connected hand's identity, assigned by the debug tools once they
    // have read it; kept after a disconnect.
    QString sn;
    QString device;
    QString softwareVersion;
    QString hardwareVersion;

    QString userName() const { return userName_; }
    void setUserName(const QString& name);
    QString userId() const { return userId_; }
    void setUserId(const QString& id);
    TestReportTableModel* tableModel() const { return model; }

    Q_INVOKABLE void saveCsv();
    Q_INVOKABLE void saveXlsx();
    Q_INVOKABLE void saveXlsxSplit();
    Q_INVOKABLE void testPass(int row);
    Q_INVOKABLE void setCellValue(int row, int col, const QString& value);

    // The column is counted from 1.
    void setMeasuredValue(int row, int column, const QString& text);

    void onExportCsvFileSelected(const QString& path);
    void onExportXlsxFileSelected(const QString& path);
    void onExportXlsxSplitFolderSelected(const QString& folder);

    // Fields as one CSV line: a field holding a quote, comma or line feed is
    // quoted with its quotes doubled.
    static QString csvLine(const QStringList& fields);

signals:
    void userNameChanged();
    void userIdChanged();
    void warningRequested(QString title, QString message);
    void infoRequested(QString title, QString message);
    void exportCsvFileRequested();
    void exportXlsxFileRequested();
    void exportXlsxSplitFolderRequested();

private:
    QList<QVariantMap> mergeSpanMaps() const;
    bool writeCategoryWorkbook(const QString& folder, const QString& timestamp, const ReportCategory& category);

    QString userName_;
    QString userId_;
    QString csvUserName;
    QString csvUserId;
    QString xlsxUserName;
    QString xlsxUserId;
    QString splitUserId;
    TestReportTableModel* model = nullptr;
};

} // namespace corvane::hmi
