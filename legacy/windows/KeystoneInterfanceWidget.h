#pragma once

#include "app/LongTasks.h"
#include "legacy/serial/protocol/KeystoneFrame.h"
#include "legacy/windows/LegacyMainFrame.h"

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <vector>

class CanfdInformationWidget;
class ControlPanelWidget;
class KeyStoneOta;
class ModernComboBox;
class QLabel;
class QStackedWidget;
class QTimer;
class SerialWorker;
class SliderConnectWidget;

// Main window of the 20-joint hand on the multi-joint serial protocol: the
// serial worker runs on a thread of its own and hears the window only
// through queued signals; the window polls nothing.
//
// The open link has one session beside it (handLink): it opens when the port
// the operator's switch asked for is open, and ends when the operator
// switches off or on again, or the port is lost outside a firmware transfer.
// The transfer and the action panel's tester are bound to it, so they end
// with it and nothing of them reaches a later connection; the transfer's own
// reset relay closes and reopens the same port within the session.
class KeystoneInterfanceWidget : public QMainWindow {
    Q_OBJECT

public:
    explicit KeystoneInterfanceWidget(QString version, QWidget* parent = nullptr);
    ~KeystoneInterfanceWidget() override;

    QString version() const { return version_; }
    bool isConnected() const { return connected.load(); }

    // The parts of the window, for tests.
    SerialWorker* serialWorker = nullptr;
    QThread workerThread;
    QString portName;
    int currentPage = 0;
    int currentJoint = 1;
    QList<QLabel*> statusValueLabels;
    ModernComboBox* portCombo = nullptr;
    ModernComboBox* baudCombo = nullptr;
    SliderConnectWidget* connectSwitch = nullptr;
    QLabel* statusTextLabel = nullptr;
    QLabel* statusIconLabel = nullptr;
    QWidget* sidePanel = nullptr;
    QStackedWidget* pageStack = nullptr;
    legacyframe::NavigationBar navBar;
    CanfdInformationWidget* informationPage = nullptr;
    ControlPanelWidget* controlPanel = nullptr;
    QWidget* pressurePlaceholder = nullptr;
    KeyStoneOta* firmwarePage = nullptr;
    QTimer* updateTimer = nullptr;

signals:
    void sigOpenSerial(QString s, int baud);
    void sigCloseSerial();
    void sigSend(FrameData f);

public slots:
    void onSliderConnectionChanged(bool ret);
    void onOpenSerailResult(int ret);
    void manufacturerInformationClicked(QStringList list);
    void onOtaResponseStatus(int status);
    void onCurrentJointClicked(int index);
    void onSendPosition(int index, int pos);
    void onSendAllPosition(std::vector<uint16_t> pos);
    void sendOtaUpdateRequetClicked(FrameData fd);
    void onResertClicked(int a, int b);
    void onNavButtonToggled(int id, bool checked);
    void userMainUpdate();
    void onPortLost();

private:
    void setupLayout();
    void markConnected();
    void markDisconnected();
    void updateNavIcons();
    void onNavButtonClicked(int page);
    void refreshPortList();
    void resumeRefresh();
    // The reset relay's work; false when a reconnection is left without its port.
    bool cycleLink(int a, int b);
    void showOpenFailure();

    QString version_;
    std::atomic<bool> connected{false};
    // Openings asked of the worker whose result has not come back yet; only
    // the result of the last one says what the port is.
    int pendingOpens = 0;
    QString pendingPort;
    // Whether the last opening asked for was an update transfer's relink.
    bool pendingRelink = false;
    legacyframe::TransferLinkCycle linkCycle;
    corvane::hmi::HandLink handLink;
    legacyframe::ConnectionGroup connection;
    legacyframe::StatusGroup status;
};
