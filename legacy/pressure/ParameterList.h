#pragma once

#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QTableWidget;

// Read-only page of the bus-servo parameters of one joint of a ten-joint
// hand, ten rows to a page with a pager. The rows come from the process-wide
// servo parameter table; the host supplies values through updateDataColumn.
class ParameterList : public QWidget {
    Q_OBJECT

public:
    explicit ParameterList(QWidget* parent = nullptr);
    ~ParameterList() override;

    // Takes one value per row of the current joint, in row order; a list of
    // another length is ignored as a whole.
    void updateDataColumn(const std::vector<int>& values);

    // The servo parameter table: joint name -> rows of nine texts (ParameterRow.h).
    static QMap<QString, QList<QStringList>>& parameterTable();
    // Writes `value` into the value field of one row; refuses an unknown
    // joint, a row out of range and any key other than "data".
    void storeParameterValue(const QString& joint, int row, const QString& key, const QString& value);

    QComboBox* jointSelector() const { return jointSelector_; }
    QTableWidget* table() const { return table_; }
    QPushButton* previousButton() const { return prevButton_; }
    QPushButton* nextButton() const { return nextButton_; }
    QButtonGroup* pageButtons() const { return pageGroup_; }
    int currentPage() const { return currentPage_; }
    int pageCount() const { return pageCount_; }
    int rowCount() const { return rowCount_; }
    const QJsonArray& rows() const { return rows_; }

signals:
    void sendSwitchSignal(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onComboBoxChanged(int index);
    void onPrevPageClicked();
    void onNextPageClicked();
    void onPageButtonClicked(int page);

private:
    void initUi();
    void loadJointParameters();
    void updateTable();
    void updatePageButtons();
    void applyColumnWidths();

    QComboBox* jointSelector_ = nullptr;
    QTableWidget* table_ = nullptr;
    QPushButton* prevButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QHBoxLayout* pagerLayout_ = nullptr;
    QButtonGroup* pageGroup_ = nullptr;
    QJsonArray rows_;
    int currentPage_ = 1;
    int rowsPerPage_ = 10;
    int rowCount_ = 0;
    int pageCount_ = 0;
    int pageButtonCount_ = 5;
};
