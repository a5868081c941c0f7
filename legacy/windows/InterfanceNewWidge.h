#pragma once

#include <QMainWindow>
#include <QString>

class QLabel;

// Main window of the serial hand tool for 10 or 4 joints (a model below 1
// counts as 10).
class InterfanceNewWidge : public QMainWindow {
    Q_OBJECT

public:
    InterfanceNewWidge(const QString& version, int model, QWidget* parent = nullptr);

    int model() const { return model_; }
    QString version() const { return version_; }

private:
    QString version_;
    int model_;
    QLabel* title_ = nullptr;
};
