#pragma once

#include <QMainWindow>
#include <QString>

class QLabel;

// Main window of the direct CAN-FD tool for one hand model (1, 2 or 4).
// Closing it only hides it; it stays until the process ends.
class CanFdInterfaceWidget : public QMainWindow {
    Q_OBJECT

public:
    CanFdInterfaceWidget(int model, const QString& version, QWidget* parent = nullptr);

    int model() const { return model_; }
    QString version() const { return version_; }

private:
    int model_;
    QString version_;
    QLabel* title_ = nullptr;
};
