#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "legacy/windows/SerialHandWindow.h"

class ControlPanelWidget;
class InformationWidget;
class QStackedWidget;

// Main window of the serial hand tool for 10 or 4 joints (a model below 1
// counts as 10). All hand I/O runs on the UI thread from a 150 ms refresh
// tick that sends its requests without waiting and reads the controller's
// state as the replies arrive.
class InterfanceNewWidge : public SerialHandWindow {
    Q_OBJECT

public:
    InterfanceNewWidge(const QString& version, int model, QWidget* parent = nullptr);
    ~InterfanceNewWidge() override;

    int model() const { return model_; }
    QString version() const { return version_; }

    // The pages, for tests.
    InformationWidget* informationPage() const { return informationWidget; }
    ControlPanelWidget* controlPanel() const { return controlPanelWidget; }

private slots:
    void onCurrentJointClicked(int index);
    void onPositionClicked(int index, int pos);
    void onAllPositionClicked(std::vector<uint16_t> pos);

private:
    void setupLayout();
    void showPage(int page);
    void setTesterConnected(bool online) override;
    void setTesterHand(const corvane::hmi::HandSession& hand) override;
    void showReportedPositions(bool settling) override;
    void setTesterErrorCode(int code) override;
    void updateJointInformation() override;
    void clearJointInformation() override;

    QString version_;
    int model_;
    int currentJoint = 1;

    legacyframe::StatusGroup status;
    QStackedWidget* pages = nullptr;
    InformationWidget* informationWidget = nullptr;
    ControlPanelWidget* controlPanelWidget = nullptr;
};
