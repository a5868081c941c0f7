#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

#include "legacy/windows/SerialHandWindow.h"

class ModernSidebar;
class ParameterList;
class QButtonGroup;
class QDockWidget;
class QGroupBox;
class QPushButton;
class QStackedWidget;
class SplitterWindow;

// Main window of a ten-joint serial hand built around the action
// configuration and tester page: the connection and refresh of the serial
// main window, six operation buttons, the servo parameter list, the
// pressure page, the firmware update page and a hidden dock of joint
// slider cards. No other window opens it.
class InterfanceWidget : public SerialHandWindow {
    Q_OBJECT

public:
    explicit InterfanceWidget(QWidget* parent);
    ~InterfanceWidget() override;

    // The initial position of button 3, joint 1 first.
    static const std::vector<uint16_t>& initialPosition();

    // The parts, for tests.
    SplitterWindow* configurationPage() const { return splitterWindow; }
    ParameterList* parameterPage() const { return parameterList; }
    QStackedWidget* pageStackWidget() const { return pageStack; }
    QDockWidget* dock() const { return controlDock; }
    ModernSidebar* jointSidebar() const { return sidebar; }

private slots:
    void onNavButtonClicked(QAbstractButton* button);
    void onIndependentButtonClicked();
    void recvAllPosClicked(std::vector<uint16_t> pos);
    void recvSwitchClicked(int in);
    void toggleSidebar();

private:
    void setupLayout();
    QGroupBox* createOperationButtons(QWidget* parent);
    QGroupBox* createStatusGroup(QWidget* parent);
    void createControlDock();
    void flashOperationButton(QPushButton* button);
    void saveCurrentPosition();
    void setTesterConnected(bool online) override;
    void setTesterHand(const corvane::hmi::HandSession& hand) override;
    void showReportedPositions(bool settling) override;
    void setTesterErrorCode(int code) override;
    void updateJointInformation() override;
    void clearJointInformation() override;
    int periodAfterUpdate() const override { return 500; }

    QHash<QPushButton*, QLabel*> operationIconLabels;
    QButtonGroup* independentGroup = nullptr;
    QStackedWidget* pageStack = nullptr;
    QDockWidget* controlDock = nullptr;
    ModernSidebar* sidebar = nullptr;
    SplitterWindow* splitterWindow = nullptr;
    ParameterList* parameterList = nullptr;
};
