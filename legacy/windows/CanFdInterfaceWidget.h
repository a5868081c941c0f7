#pragma once

#include "app/LongTasks.h"
#include "legacy/canfd/driver/CanFdFrame.h"
#include "legacy/windows/LegacyMainFrame.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CanFdControlManager;
class CanfdInformationWidget;
class ControlPanelWidget;
class K12_CanFdOta;
class ModernComboBox;
class PressureVessel;
class QLabel;
class QStackedWidget;
class QThread;
class QTimer;
class SliderConnectWidget;

// Main window of the direct CAN-FD tool for one hand model (1, 2 or 4): the
// driver runs on a thread of its own and hears the window only through
// queued signals, apart from opening, starting and closing the adapter and
// reading the driver's latest values.
//
// The open adapter has one session beside it (handLink): it opens when the
// operator's switch has opened and started the adapter, and ends when the
// operator switches off or on again (to whichever adapter is picked then).
// The firmware update and the action panel's tester are bound to it, so
// they end with it and nothing of them reaches a later connection; the
// update's own reset relay closes and reopens the same adapter within the
// session.
class CanFdInterfaceWidget : public QMainWindow {
    Q_OBJECT

public:
    CanFdInterfaceWidget(int model, QString version, QWidget* parent = nullptr);
    ~CanFdInterfaceWidget() override;

    int model() const { return model_; }
    QString version() const { return version_; }
    int jointCount() const { return joints; }
    bool isConnected() const { return connected; }

    // The parts of the window, for tests.
    CanFdControlManager* canFdManager = nullptr;
    QThread* canFdThread = nullptr;
    QTimer* updateTimer = nullptr;
    int currentPage = 0;
    int currentJoint = 1;
    QList<QLabel*> statusValueLabels;
    ModernComboBox* deviceTypeCombo = nullptr;
    ModernComboBox* deviceIndexCombo = nullptr;
    SliderConnectWidget* connectSwitch = nullptr;
    QLabel* statusTextLabel = nullptr;
    QLabel* statusIconLabel = nullptr;
    QWidget* sidePanel = nullptr;
    QStackedWidget* pageStack = nullptr;
    legacyframe::NavigationBar navBar;
    CanfdInformationWidget* informationPage = nullptr;
    ControlPanelWidget* controlPanel = nullptr;
    PressureVessel* pressurePage = nullptr;
    K12_CanFdOta* firmwarePage = nullptr;

signals:
    // A request; its payload bytes are copied before the signal returns, so
    // no pointer crosses to the driver's thread.
    void sendCanfdDataSignal(CanFdFrame cfd, uint8_t* data = nullptr, int len = 0);
    void sendCanfdDataSignal(CanFdFrame cfd, QByteArray data);
    void sendCanfdByteSignal(CanFdFrame cfd, QByteArray data, int len);
    void sendCanfdCopiedSignal(CanFdFrame cfd, QByteArray data);

public slots:
    void onSliderConnectionChanged(bool connected);
    void userMainUpdate();
    void canfdReponseClicked(int ret, int child_id);
    void canfdErrorClicket(int type, int data);
    void manufacturerInformationClicked(QStringList list);
    void onCurrentJointClicked(int index);
    void onPositionClicked(int index, int pos);
    void onAllPositionClicked(std::vector<uint16_t> pos);
    void sendOtaUpdateRequetClicked(int id, QByteArray data, int len);
    void sendOtaUpdatePacket(QByteArray data);
    void resert_clicked(int a, int b);
    void sendRecvSemaphoreClicket();
    void onNavButtonToggled(int id, bool checked);

private:
    void setupLayout();
    void createPages();
    void markConnected();
    void markDisconnected();
    void updatePressurePage();
    void updateNavIcons();
    void onNavButtonClicked(int page);
    void sendRead(uint8_t cmd, uint8_t childId);
    // Runs `send` on the driver's thread for the adapter open now.
    void toDriver(std::function<void(CanFdControlManager&)> send);

    int model_;
    int joints;
    QString version_;
    bool connected = false;
    legacyframe::TransferLinkCycle linkCycle;
    corvane::hmi::HandLink handLink;
    legacyframe::ConnectionGroup connection;
    legacyframe::StatusGroup status;
};
