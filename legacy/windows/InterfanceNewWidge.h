#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "legacy/windows/LegacyMainFrame.h"

class ComPortSerial;
class ControlPanelWidget;
class InformationWidget;
class ModernComboBox;
class PressureVessel;
class QLabel;
class QStackedWidget;
class QTimer;
class UsbOtaUpdate;
namespace varko {
class VarkoHandController;
}

// Main window of the serial hand tool for 10 or 4 joints (a model below 1
// counts as 10). All hand I/O runs on the UI thread from a 150 ms refresh
// tick that sends its requests without waiting and reads the controller's
// state as the replies arrive.
class InterfanceNewWidge : public QMainWindow {
    Q_OBJECT

public:
    InterfanceNewWidge(const QString& version, int model, QWidget* parent = nullptr);
    ~InterfanceNewWidge() override;

    int model() const { return model_; }
    QString version() const { return version_; }

    int checkSWVersion(const QString& sw);

    // Degrees of joint j (1..10) at position p (0..4096).
    static double jointDegrees(int joint, int position);

    // The parts the logic drives, for tests.
    bool isConnected() const { return connected; }
    int currentPageIndex() const { return currentPage; }
    std::shared_ptr<varko::VarkoHandController> controller() const { return handController; }
    ModernComboBox* portSelector() const { return portSelector_; }
    SliderConnectWidget* connectSwitch() const { return connection.connectSwitch; }
    QList<QLabel*> statusValues() const { return statusValueLabels; }
    QLabel* statusText() const { return connection.statusText; }
    InformationWidget* informationPage() const { return informationWidget; }
    ControlPanelWidget* controlPanel() const { return controlPanelWidget; }
    PressureVessel* pressurePage() const { return pressureVessel; }
    UsbOtaUpdate* updatePage() const { return otaPage; }
    QTimer* refreshTimer() const { return updateTimer; }
    const legacyframe::NavigationBar& navigation() const { return navBar; }
    const legacyframe::OperationButtons& operations() const { return status.operations; }
    QWidget* leftPanelWidget() const { return leftPanel; }

private slots:
    void userMainUpdate();
    void onNavButtonToggled(int id, bool checked);
    void onSliderConnectionChanged(bool connected);
    void onExclusiveButtonToggled(bool checked);
    void onCurrentJointClicked(int index);
    void onPositionClicked(int index, int pos);
    void onAllPositionClicked(std::vector<uint16_t> pos);
    void sendOtaUpdateRequetClicked(QByteArray data, int len);
    void sendOtaUpdatePacket(QByteArray data);
    void obtain_upgrade_return_value_clicked(bool ret);
    void resert_clicked(int a, int b);
    void sendOtaNoCheckClicked(QByteArray data, int len);

private:
    void setupLayout();
    void showPage(int page);
    void markConnected();
    void refreshPortList();
    void refreshDeviceState();
    void updateJointInformation();
    void updatePressurePage();
    void turnSwitchOff();

    QString version_;
    int model_;
    std::shared_ptr<ComPortSerial> serialPort;
    std::shared_ptr<varko::VarkoHandController> handController;
    QTimer* updateTimer = nullptr;
    bool connected = false;
    QString portName;
    int currentPage = 0;
    int currentJoint = 1;
    std::atomic<int> connectTicks{0};
    std::atomic<int> checksumMode{0};
    QList<QLabel*> statusValueLabels;

    legacyframe::NavigationBar navBar;
    legacyframe::ConnectionGroup connection;
    legacyframe::StatusGroup status;
    QWidget* leftPanel = nullptr;
    ModernComboBox* portSelector_ = nullptr;
    ModernComboBox* baudSelector = nullptr;
    QStackedWidget* pages = nullptr;
    InformationWidget* informationWidget = nullptr;
    ControlPanelWidget* controlPanelWidget = nullptr;
    PressureVessel* pressureVessel = nullptr;
    UsbOtaUpdate* otaPage = nullptr;
};
