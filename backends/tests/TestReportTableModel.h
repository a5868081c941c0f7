#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The factory test report as a fixed grid of texts: 39 rows of 10 columns
// built from a fixed checklist. Equal neighbouring texts of the first three
// columns are merged vertically; the merges are published per cell through
// the roles below (a view asking span() sees none). Column 3 holds the
// result, column 4 the page's pass button, columns 3 and 6 on are editable.
class TestReportTableModel : public QAbstractTableModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Roles {
        MergeRowSpanRole = Qt::UserRole + 1,
        MergeColSpanRole,
        IsMergedAwayRole,
        IsEditableRole,
        HasTestButtonRole,
    };

    struct TemplateItem {
        QStringList keyCells;
        QList<QStringList> subRows;
    };

    struct MergeSpan {
        qint32 row = 0;
        qint32 col = 0;
        qint32 rowSpan = 1;
        qint32 colSpan = 1;
        bool operator==(const MergeSpan& o) const
        {
            return row == o.row && col == o.col && rowSpan == o.rowSpan && colSpan == o.colSpan;
        }
    };

    // Rows from this one on (the precision table) carry no pass button.
    static constexpr int kButtonRowLimit = 28;
    static constexpr int kResultColumn = 3;
    static constexpr int kButtonColumn = 4;
    static constexpr int kServoColumn = 5;

    explicit TestReportTableModel(QObject* parent = nullptr);
    ~TestReportTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QList<TemplateItem> buildTemplate();
    void loadTemplate();

    QString cellText(int row, int col) const;
    QStringList headerLabels() const { return headers; }
    QList<MergeSpan> mergeSpans() const { return spans; }

    void setCellValue(int row, int col, const QString& value);
    // The column is counted from 1, as the debug tools address it.
    void setMeasuredValue(int row, int column, const QString& value);
    void testPass(int row);

    void rebuildMergeSpans();

protected:
    // Test fixtures replace the grid with their own before rebuilding the
    // merges; the report itself never changes shape after construction.
    void setGridForTest(const QStringList& headerLabels, const QList<QStringList>& gridRows);

private:
    bool inRange(int row, int col) const;
    static bool isEditableColumn(int col) { return col >= 3 && col != kButtonColumn && col != kServoColumn; }

    QStringList headers;
    QList<QStringList> rows;
    QList<MergeSpan> spans;
};
