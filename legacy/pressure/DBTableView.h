#pragma once

#include <QPoint>
#include <QStringList>
#include <QTableView>

class QStandardItemModel;

// Read-only seven-column table of servo parameters. A press of any mouse
// button on a row reports its command code and name; hovering a cell shows
// its whole text as a tooltip.
class DBTableView : public QTableView {
    Q_OBJECT

public:
    explicit DBTableView(QWidget* parent = nullptr);

    QStandardItemModel* standardModel() const { return model_; }

    // Appends one row from a parameter row (see ParameterRow.h); a row of
    // fewer than eight fields is refused with a warning.
    void addParameterRow(const QStringList& row);
    void clearRows();
    void applyColumnWidths();
    // Sets the value column of the first row whose command code equals `name`.
    void setValueByName(const QString& name, double value);

signals:
    void SetUpModificationsSignal(QString s, QString s1);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QStandardItemModel* model_;
    QPoint lastMousePos_;
};
