#pragma once

// The one object through which the tool opens and closes the link to a hand.
// It holds the user's choices (product, hand side, link kind and its
// parameters), lists serial ports, opens the link through a strategy and
// tells the main windows by signals when a link came up, failed or went down.
//
// The backend is the one owner of the main windows' link in the sense of
// connection/HandLease.h, which states the lease rule: it holds the open link
// and its session, hands out leases (lease()) to whatever calls the hand off
// the UI thread, and the pages' tasks follow the same session (handLink()). A
// disconnect announces itself first (disconnectRequested, while the hand is
// still there, so the windows stop what they run on it with their own lines),
// then ends the session, which stops and wakes every task bound to it, and
// lets go of the link, which closes after the last call on it.
//
// Threading rule. Runs on the UI thread; leases are dropped on any thread.

#include "connection/HandLease.h"
#include "connection/IHandConnection.h"
#include "connection/ProductCatalog.h"
#include "connection/QuickConnectScan.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace corvane::hmi {

// Which parameter area the connection pages show. Shares three enumerator
// names with ConnectionType, not their values.
enum class ParamsType : int {
    Can = 0,
    Usb = 1,
    Rs485 = 2,
    ZlgCanTcp = 3,
};

// Baud rate of a row of the baud boxes: 460800, 115200, 921600; any other
// index gives 460800.
int baudRateForIndex(int index);

// Serial port name as typed -> name handed to the library: trimmed; empty
// stays empty; "/dev/..." and "COM..." (any case) unchanged; else "/dev/" + name.
QString normalizePortName(const QString& text);

class ConnectionBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int productIndex READ productIndex WRITE setProductIndex NOTIFY productIndexChanged)
    Q_PROPERTY(QStringList productNames READ productNames CONSTANT)
    Q_PROPERTY(int handTypeIndex READ handTypeIndex WRITE setHandTypeIndex NOTIFY handTypeIndexChanged)
    Q_PROPERTY(int connectionTypeIndex READ connectionTypeIndex WRITE setConnectionTypeIndex NOTIFY connectionTypeIndexChanged)
    Q_PROPERTY(QStringList connectionTypeNames READ connectionTypeNames NOTIFY connectionTypeNamesChanged)
    Q_PROPERTY(int canFdIndex READ canFdIndex WRITE setCanFdIndex NOTIFY canFdIndexChanged)
    Q_PROPERTY(int canFdChannel READ canFdChannel WRITE setCanFdChannel NOTIFY canFdChannelChanged)
    Q_PROPERTY(int usbPortIndex READ usbPortIndex WRITE setUsbPortIndex NOTIFY usbPortIndexChanged)
    Q_PROPERTY(QStringList usbPortNames READ usbPortNames NOTIFY usbPortNamesChanged)
    Q_PROPERTY(int usbBaudIndex READ usbBaudIndex WRITE setUsbBaudIndex NOTIFY usbBaudIndexChanged)
    Q_PROPERTY(QString usbPortText READ usbPortText WRITE setUsbPortText NOTIFY usbPortTextChanged)
    Q_PROPERTY(int rs485PortIndex READ rs485PortIndex WRITE setRs485PortIndex NOTIFY rs485PortIndexChanged)
    Q_PROPERTY(QStringList rs485PortNames READ rs485PortNames NOTIFY rs485PortNamesChanged)
    Q_PROPERTY(int rs485BaudIndex READ rs485BaudIndex WRITE setRs485BaudIndex NOTIFY rs485BaudIndexChanged)
    Q_PROPERTY(QString rs485PortText READ rs485PortText WRITE setRs485PortText NOTIFY rs485PortTextChanged)
    Q_PROPERTY(QString zlgCanTcpHost READ zlgCanTcpHost WRITE setZlgCanTcpHost NOTIFY zlgCanTcpHostChanged)
    Q_PROPERTY(int zlgCanTcpPort READ zlgCanTcpPort WRITE setZlgCanTcpPort NOTIFY zlgCanTcpPortChanged)
    Q_PROPERTY(int zlgCanTcpChannel READ zlgCanTcpChannel WRITE setZlgCanTcpChannel NOTIFY zlgCanTcpChannelChanged)
    Q_PROPERTY(QStringList quickConnectDevices READ quickConnectDevices NOTIFY quickConnectDevicesChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)
    Q_PROPERTY(int quickConnectDeviceIndex READ quickConnectDeviceIndex WRITE setQuickConnectDeviceIndex NOTIFY quickConnectDeviceIndexChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(bool optionsEnabled READ optionsEnabled NOTIFY optionsEnabledChanged)
    Q_PROPERTY(bool comLogEnabled READ comLogEnabled WRITE setComLogEnabled NOTIFY comLogEnabledChanged)
    Q_PROPERTY(double sliderValue READ sliderValue WRITE setSliderValue NOTIFY sliderValueChanged)
    Q_PROPERTY(int visibleParamsType READ visibleParamsType NOTIFY visibleParamsTypeChanged)
    // The built-in default adapter address, shown as the host fields' placeholder.
    Q_PROPERTY(QString defaultZlgCanTcpHost READ defaultZlgCanTcpHost CONSTANT)

public:
    explicit ConnectionBackend(QObject* parent = nullptr);
    ~ConnectionBackend() override;

    int productIndex() const { return productIndex_; }
    void setProductIndex(int index);
    QStringList productNames() const { return productNames_; }
    int handTypeIndex() const { return handTypeIndex_; }
    void setHandTypeIndex(int index);
    int connectionTypeIndex() const { return connectionTypeIndex_; }
    void setConnectionTypeIndex(int index);
    QStringList connectionTypeNames() const { return connectionTypeNames_; }
    int canFdIndex() const { return canFdIndex_; }
    void setCanFdIndex(int index);
    int canFdChannel() const { return canFdChannel_; }
    void setCanFdChannel(int channel);
    int usbPortIndex() const { return usbPortIndex_; }
    void setUsbPortIndex(int index);
    QStringList usbPortNames() const { return usbPortNames_; }
    int usbBaudIndex() const { return usbBaudIndex_; }
    void setUsbBaudIndex(int index);
    QString usbPortText() const { return usbPortText_; }
    void setUsbPortText(const QString& text);
    int rs485PortIndex() const { return rs485PortIndex_; }
    void setRs485PortIndex(int index);
    QStringList rs485PortNames() const { return rs485PortNames_; }
    int rs485BaudIndex() const { return rs485BaudIndex_; }
    void setRs485BaudIndex(int index);
    QString rs485PortText() const { return rs485PortText_; }
    void setRs485PortText(const QString& text);
    QString zlgCanTcpHost() const { return zlgCanTcpHost_; }
    void setZlgCanTcpHost(const QString& host);
    int zlgCanTcpPort() const { return zlgCanTcpPort_; }
    void setZlgCanTcpPort(int port);
    int zlgCanTcpChannel() const { return zlgCanTcpChannel_; }
    void setZlgCanTcpChannel(int channel);
    QStringList quickConnectDevices() const { return quickConnectDevices_; }
    int quickConnectDeviceIndex() const { return quickConnectDeviceIndex_; }
    void setQuickConnectDeviceIndex(int index);
    bool connected() const { return connected_; }
    // A quick-connect scan is running (its list comes when it ends).
    bool scanning() const { return scanRunning_; }
    QString statusText() const { return statusText_; }
    bool optionsEnabled() const { return optionsEnabled_; }
    bool comLogEnabled() const { return comLogEnabled_; }
    void setComLogEnabled(bool enabled);
    double sliderValue() const { return sliderValue_; }
    void setSliderValue(double value);
    int visibleParamsType() const { return visibleParamsType_; }
    QString defaultZlgCanTcpHost() const;

    // For the other native objects.
    // The hand of the open link, owned by the link; null without one.
    sdk::Kaldor* hand() const;
    bool isPhysicallyConnected() const;
    ConnectionType connectionType() const;
    ProductType productType() const;
    bool isShowingConnectFeedback() const { return false; }
    // The open link with its session, for whoever calls the hand off the UI
    // thread; an empty lease without a link, one that is not live after a
    // disconnect that kept the link.
    HandLease lease() const { return leases_.lease(); }
    // The session the pages' tasks are bound to.
    const HandLink& handLink() const { return leases_.handLink(); }
    // Ends the session and lets go of the link: it closes now, or as its
    // last lease goes. No property or signal changes.
    void closePhysicalConnection();
    // Announces a disconnection and ends the session; the link stays held.
    void requestDisconnect();
    // Opens the link again with the current settings when none exists.
    void reconnect();
    void setCorvMode(int mode);
    int corvMode() const { return corvMode_; }
    // The main windows' report of the outcome of their connect handling.
    void setConnectionState(bool connected);
    void markConnectFailed(const QString& message = QString());
    // Receiver of the library's communication log lines; may be called from
    // any thread. Later connections get it; an open hand is not told.
    void setComLogCallback(ComLogSink sink);
    const ComLogSink& comLogCallback() const { return comLogSink_; }

    // The system's serial port list by default; tests put their own here.
    void setSerialPortEnumerator(std::function<QStringList()> enumerator);
    static QStringList availableSerialPortNames();

    Q_INVOKABLE void refreshQuickConnectDevices();
    Q_INVOKABLE void quickConnect();
    Q_INVOKABLE void quickDisconnect();

signals:
    void productIndexChanged();
    void handTypeIndexChanged();
    void connectionTypeIndexChanged();
    void connectionTypeNamesChanged();
    void canFdIndexChanged();
    void canFdChannelChanged();
    void usbPortIndexChanged();
    void usbPortNamesChanged();
    void usbBaudIndexChanged();
    void usbPortTextChanged();
    void rs485PortIndexChanged();
    void rs485PortNamesChanged();
    void rs485BaudIndexChanged();
    void rs485PortTextChanged();
    void zlgCanTcpHostChanged();
    void zlgCanTcpPortChanged();
    void zlgCanTcpChannelChanged();
    void connectedChanged();
    void statusTextChanged();
    void optionsEnabledChanged();
    void comLogEnabledChanged();
    void sliderValueChanged();
    void visibleParamsTypeChanged();
    void quickConnectDevicesChanged();
    void scanningChanged();
    void quickConnectDeviceIndexChanged();

    void productTypeChangedByUser(int index);
    void productTypeChanged(sdk::ProductType product);
    void connectionTypeChangedByUser(int index);
    void sliderConnectionChangedByUser(bool connected);
    void connectRequested();
    void disconnectRequested();
    void connectionStateChanged(bool connected);
    void connectFailed(const QString& message);
    void errorOccurred(const QString& source, const QString& message);

public slots:
    void onProductTypeChanged(int index);
    void onConnectionTypeChanged(int index);
    void onSliderConnectionChanged(bool connected);
    void onPortRefreshTimer();

private:
    enum class LinkAfterDisconnect { Keep, Close };

    // Stores a changed value and emits its change signal; false, and no
    // signal, when the value was unchanged.
    template <typename T>
    bool assign(T& member, const T& value, void (ConnectionBackend::*changed)());

    bool openPhysicalConnection();
    // How the log names a link of the current settings.
    QString linkName(ConnectionType kind) const;
    // "连接中..." while the link is opened.
    bool openWithStatus();
    // Shown state after a link this backend opened itself came up.
    void announceConnected();
    // Shown state and signals after an attempt to connect failed.
    void announceConnectFailed(const QString& message);
    // Announces the link as down; Close also releases it.
    void announceDisconnect(LinkAfterDisconnect link);
    static QString openFailedMessage();
    QString selectedConnectionTypeName() const;
    void refreshConnectionTypeNames();
    void updateVisibleParamsType();
    void updateConnectedState(bool connected);
    void setStatusText(const QString& text);
    void changeSliderValue(double value);
    void applySerialPortNames(const QStringList& names);
    void refreshPortsIfIdle();
    bool serialKindSelected() const;
    void onScanFinished(ScanResult result);
    void failQuickConnect(const QString& message);

    int productIndex_ = 0;
    QStringList productNames_;
    int handTypeIndex_ = 0;
    int connectionTypeIndex_ = 0;
    QStringList connectionTypeNames_;
    int canFdIndex_ = 0;
    int canFdChannel_ = 0;
    int usbPortIndex_ = -1;
    QStringList usbPortNames_;
    int usbBaudIndex_ = 0;
    QString usbPortText_;
    int rs485PortIndex_ = -1;
    QStringList rs485PortNames_;
    int rs485BaudIndex_ = 0;
    QString rs485PortText_;
    QString zlgCanTcpHost_;
    int zlgCanTcpPort_ = 8000;
    int zlgCanTcpChannel_ = 0;
    QStringList quickConnectDevices_;
    int quickConnectDeviceIndex_ = 0;
    bool connected_ = false;
    QString statusText_;
    bool optionsEnabled_ = true;
    bool comLogEnabled_ = false;
    double sliderValue_ = 0.0;
    int visibleParamsType_ = 0;

    int corvMode_ = UserRoleMode;
    ComLogSink comLogSink_;
    LinkLeases leases_;
    QTimer* portRefreshTimer_ = nullptr;
    std::function<QStringList()> portEnumerator_;
    bool scanRunning_ = false;
    std::vector<QuickConnectDevice> scannedDevices_;
};

} // namespace corvane::hmi
