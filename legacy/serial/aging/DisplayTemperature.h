#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class QLabel;
class QTextEdit;

// The aging page's companion window: ten motor temperatures, the serial
// number and the test's log lines.
class DisplayTemperature : public QWidget {
    Q_OBJECT

public:
    explicit DisplayTemperature(QWidget* parent = nullptr);

    void setTemperatures(std::vector<int8_t> temps, QString serialNumber);
    void appendLog(const QString& line);

private:
    QLabel* label_SN = nullptr;
    QTextEdit* textEdit = nullptr;
};
