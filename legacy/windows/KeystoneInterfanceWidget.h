#pragma once

#include <QMainWindow>
#include <QString>

class QLabel;

// Main window of the serial tool that talks to the hand through the serial
// worker.
class KeystoneInterfanceWidget : public QMainWindow {
    Q_OBJECT

public:
    explicit KeystoneInterfanceWidget(const QString& version, QWidget* parent = nullptr);

    QString version() const { return version_; }

private:
    QString version_;
    QLabel* title_ = nullptr;
};
