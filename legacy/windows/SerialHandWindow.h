#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/LongTasks.h"
#include "legacy/windows/LegacyMainFrame.h"

class ComPortSerial;
class QAbstractButton;
class ModernComboBox;
class PressureVessel;
class QLabel;
class QTimer;
class UsbOtaUpdate;
namespace varko {
class VarkoHandController;
}

// What the two serial hand windows share: one hand through a serial port,
// the connection switch and its group, the seven status values, the 150 ms
// refresh tick that sends its requests without waiting, the pressure page
// feed and the firmware-update relays. A window builds its own frame and
// pages, then hands this class the parts it drives (startSession).
// Everything here runs on the UI thread.
//
// The open link has one session beside it (handLink): it opens when the
// operator's switch connects, and ends when the operator switches off or
// connects anew, or the refresh finds the link lost. The firmware transfer
// and the window's tester are bound to it, so they end with it and nothing
// of them reaches a later connection. The transfer's own reset relay closes
// and reopens the same port within the session.
class SerialHandWindow : public QMainWindow {
    Q_OBJECT

public:
    ~SerialHandWindow() override;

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
    PressureVessel* pressurePage() const { return pressureVessel; }
    UsbOtaUpdate* updatePage() const { return otaPage; }
    QTimer* refreshTimer() const { return updateTimer; }
    const legacyframe::NavigationBar& navigation() const { return navBar; }
    const legacyframe::OperationButtons& operations() const { return operationButtons; }
    QWidget* leftPanelWidget() const { return leftPanel; }

protected:
    explicit SerialHandWindow(QWidget* parent);
    // The window keeps its stated minimum, so its layout cannot raise it:
    // when the layout comes to need more (a status row grown for a longer
    // text), the window grows to it.
    bool event(QEvent* event) override;

    // The window skeleton with the given navigation captions, and in its
    // side panel the "设备连接" group with the port and baud selectors; the
    // window adds its other groups to the side layout.
    legacyframe::WindowSkeleton createFrame(const QStringList& captions,
                                            const legacyframe::NavigationGeometry& geometry = {});
    // Starts the refresh timer and connects the switch, the update page and
    // the enable and disable buttons (operationButtons); called once the
    // window's widgets exist.
    void startSession();
    // Stops the tick and the update transfer, then lets go of the controller
    // and the port; a window calls it first in its destructor, while its
    // pages are whole.
    void releaseLink();

    // The flag of the window's tester that says a hand is online.
    virtual void setTesterConnected(bool online) = 0;
    // The session the window's tester binds its next run to.
    virtual void setTesterHand(const corvane::hmi::HandSession& hand) = 0;
    // The reported positions to the window's joint controls; `settling` on
    // the first two ticks after a connection.
    virtual void showReportedPositions(bool settling) = 0;
    // The fault word the window's tester stops on.
    virtual void setTesterErrorCode(int code) = 0;
    virtual void updateJointInformation() = 0;
    // The joint values shown, once the link is down: no longer live.
    virtual void clearJointInformation() = 0;
    // The refresh period after an update's final reconnection.
    virtual int periodAfterUpdate() const { return 150; }

    // The all-joint command; a vector under ten values is completed with the
    // hand's reported positions, so a joint without a value holds where it is.
    void sendAllPositions(const std::vector<uint16_t>& pos);
    // Degrees, angle, temperature, speed, current, load and position of
    // joint j; zeros outside 1..10.
    QStringList jointTexts(int joint) const;
    // Requests the three tactile groups and shows the seven records' region
    // sums and totals.
    void requestAndShowPressure();
    void refreshPortList();
    void turnSwitchOff();
    // Positions, motor state, fault word and, on the pressure page, the
    // tactile requests and their page.
    void refreshDeviceState();

protected slots:
    void userMainUpdate();
    void onNavButtonToggled(int id, bool checked);
    void onSliderConnectionChanged(bool connected);
    void onExclusiveButtonToggled(bool checked);
    void sendOtaUpdateRequetClicked(QByteArray data, int len);
    void sendOtaUpdatePacket(QByteArray data);
    void obtain_upgrade_return_value_clicked(bool ret);
    void resert_clicked(int a, int b);
    void sendOtaNoCheckClicked(QByteArray data, int len);
    // The update page's start button: 0 once a transfer has ended, however
    // it ended.
    void onUpdateButtonStatus(int id);

protected:
    void markConnected();
    void showOpenFailure();
    // The reset relay's work; false when a reconnection is left without its port.
    bool cycleLink(int a, int b);
    // The enable and disable buttons as they were before a command the hand
    // did not confirm: `checked` (or none) checked.
    void restoreOperationButtons(QAbstractButton* checked);
    // Runs the refresh tick again (at its current period) when a transfer
    // had stopped it.
    void resumeRefresh();

    std::shared_ptr<ComPortSerial> serialPort;
    std::shared_ptr<varko::VarkoHandController> handController;
    QTimer* updateTimer = nullptr;
    bool connected = false;
    QString portName;
    int currentPage = 0;
    std::atomic<int> connectTicks{0};
    std::atomic<int> checksumMode{0};
    // Model, firmware, hardware, motor state, id, fault code, serial number.
    QList<QLabel*> statusValueLabels;

    legacyframe::NavigationBar navBar;
    legacyframe::ConnectionGroup connection;
    legacyframe::OperationButtons operationButtons;
    QWidget* leftPanel = nullptr;
    legacyframe::TransferLinkCycle linkCycle;
    corvane::hmi::HandLink handLink;
    // The enable or disable button whose command the hand last confirmed.
    QAbstractButton* confirmedOperation = nullptr;
    ModernComboBox* portSelector_ = nullptr;
    ModernComboBox* baudSelector = nullptr;
    PressureVessel* pressureVessel = nullptr;
    UsbOtaUpdate* otaPage = nullptr;
};
