#pragma once

#include <QDialog>
#include <QStringList>

#include <shared_mutex>
#include <vector>

class QTableWidget;

namespace corvane::hmi {

// The fault list dialog of the engineering main page: a table of fault
// records (time, error code, error text) with a check box and a free-text
// solution note per row, which the operator can prune, save to a CSV file
// and load from one.
class ErrorData : public QDialog {
    Q_OBJECT

public:
    explicit ErrorData(QWidget* parent = nullptr);
    ~ErrorData() override;

    void appendErrorRow(const QStringList& fields);
    // The records shown, in table order.
    std::vector<QStringList> records() const;
    QTableWidget* table() const { return tableWidget_; }

    // File side of save and load, without the file dialogs.
    bool saveToFile(const QString& path) const;
    bool loadFromFile(const QString& path);

    // One record as a file line (without the line end): every field followed
    // by ",", a field holding a comma, a quote or a line break quoted.
    static QString formatLine(const QStringList& fields);
    // The inverse of formatLine; also reads the older unquoted lines.
    static QStringList parseLine(const QString& line);

public slots:
    void deleteSelectedRows();
    void recvErrorData();
    void loadErrorData();

private:
    QTableWidget* tableWidget_ = nullptr;
    std::vector<QStringList> errorRows_;
    mutable std::shared_mutex rowMutex_;
};

} // namespace corvane::hmi
