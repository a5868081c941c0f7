/*
 * Holds the connection settings a window edits, builds a link to the hand from them and reports
 * each change of state through signals. Setters store a value and emit only when it differs; the
 * signals for a user's change of product, connection type or slider lead back into slots of this
 * same object. An opened link is handed to leases_, and hand() gives it out only while the link
 * reports itself connected. A timer keeps the serial port lists fresh while no link is up, and a
 * scan on a pool thread fills the quick connect list. Windows are told of a disconnect before the
 * session on the hand is ended.
 */
#include "connection/ConnectionBackend.h"

#include "connection/HandConnectionCanFd.h"
#include "connection/HandConnectionSerial.h"
#include "connection/HandConnectionZlgCanTcp.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QSerialPortInfo>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace corvane::hmi {

namespace {

constexpr int kPortRefreshIntervalMs = 500;

// The product names never change: built once for every backend of the process.
const QStringList& cachedProductNames()
{
    static const QStringList names = productDisplayNames();
    return names;
}

bool isSerial(ConnectionType kind)
{
    return kind == ConnectionType::Usb || kind == ConnectionType::Rs485;
}

} // namespace

// Index 0 and any index outside the list, such as -1 for no selection, give 460800, so there is a
// usable rate in every case.
int baudRateForIndex(int index)
{
    switch (index) {
    case 1: return 115200;
    case 2: return 921600;
    default: return 460800;
    }
}

// "ttyUSB0" becomes "/dev/ttyUSB0", while "/dev/ttyUSB0", "COM3" and "com3" only lose surrounding
// blanks. An empty name stays empty, so it never turns into a bare "/dev/".
QString normalizePortName(const QString& text)
{
    const QString name = text.trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1String("/dev/"))
        || name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return name;
    return QLatin1String("/dev/") + name;
}

ConnectionBackend::ConnectionBackend(QObject* parent)
    : QObject(parent),
      productNames_(cachedProductNames()),
      connectionTypeNames_(connectionTypeNameList(productCatalog().front().type, UserRoleMode)),
      zlgCanTcpHost_(hmi::defaultZlgCanTcpHost()),
      statusText_(tr("未连接")),
      portEnumerator_(&ConnectionBackend::availableSerialPortNames)
{
    // These signals are raised by the setters and also directly from outside, as a window does for
    // the slider. On the object's own thread the slot runs before the emit returns.
    connect(this, &ConnectionBackend::productTypeChangedByUser, this, &ConnectionBackend::onProductTypeChanged);
    connect(this, &ConnectionBackend::connectionTypeChangedByUser, this, &ConnectionBackend::onConnectionTypeChanged);
    connect(this, &ConnectionBackend::sliderConnectionChangedByUser, this,
            &ConnectionBackend::onSliderConnectionChanged);

    // Each tick may list the ports again; refreshPortsIfIdle decides whether that is wanted.
    portRefreshTimer_ = new QTimer(this);
    connect(portRefreshTimer_, &QTimer::timeout, this, &ConnectionBackend::onPortRefreshTimer);
    portRefreshTimer_->start(kPortRefreshIntervalMs);

    refreshConnectionTypeNames();
    // Fills the port list now instead of at the first tick, half a second later.
    refreshPortsIfIdle();
}

ConnectionBackend::~ConnectionBackend() = default;

// ---- settings ----

template <typename T>
bool ConnectionBackend::assign(T& member, const T& value, void (ConnectionBackend::*changed)())
{
    // An equal value emits nothing, which ends the round trip when a two-way binding writes back
    // what it has just read.
    if (member == value)
        return false;
    // Stored before the signal, so a handler that reads the property sees the new value. The
    // result tells the caller whether follow-up work is due.
    member = value;
    emit(this->*changed)();
    return true;
}

void ConnectionBackend::setProductIndex(int index)
{
    // The second signal runs onProductTypeChanged, which rebuilds the connection types and ports.
    // It comes from any change made through this setter, not only from a click.
    if (assign(productIndex_, index, &ConnectionBackend::productIndexChanged))
        emit productTypeChangedByUser(index);
}

void ConnectionBackend::setHandTypeIndex(int index)
{
    if (!assign(handTypeIndex_, index, &ConnectionBackend::handTypeIndexChanged))
        return;
    // Without a connected hand the choice is only stored; openPhysicalConnection passes it on at
    // the next opening.
    if (sdk::Kaldor* h = hand()) {
        // A library exception is logged here and must not unwind into the Qt code that called the
        // setter.
        try {
            h->SetHandType(index == 0 ? sdk::HandType::Right : sdk::HandType::Left);
        } catch (const std::exception& e) {
            qWarning() << "[ConnectionBackend] SetHandType exception:" << e.what();
        } catch (...) {
            qWarning() << "[ConnectionBackend] SetHandType unknown exception";
        }
    }
}

void ConnectionBackend::setConnectionTypeIndex(int index)
{
    if (!assign(connectionTypeIndex_, index, &ConnectionBackend::connectionTypeIndexChanged))
        return;
    // Done before the signal, so that its handlers already find the parameter page that fits the
    // new type.
    updateVisibleParamsType();
    emit connectionTypeChangedByUser(index);
}

void ConnectionBackend::setCanFdIndex(int index)
{
    assign(canFdIndex_, index, &ConnectionBackend::canFdIndexChanged);
}

void ConnectionBackend::setCanFdChannel(int channel)
{
    assign(canFdChannel_, channel, &ConnectionBackend::canFdChannelChanged);
}

void ConnectionBackend::setUsbPortIndex(int index)
{
    assign(usbPortIndex_, index, &ConnectionBackend::usbPortIndexChanged);
}

void ConnectionBackend::setUsbBaudIndex(int index)
{
    assign(usbBaudIndex_, index, &ConnectionBackend::usbBaudIndexChanged);
}

void ConnectionBackend::setUsbPortText(const QString& text)
{
    assign(usbPortText_, text, &ConnectionBackend::usbPortTextChanged);
}

void ConnectionBackend::setRs485PortIndex(int index)
{
    assign(rs485PortIndex_, index, &ConnectionBackend::rs485PortIndexChanged);
}

void ConnectionBackend::setRs485BaudIndex(int index)
{
    assign(rs485BaudIndex_, index, &ConnectionBackend::rs485BaudIndexChanged);
}

void ConnectionBackend::setRs485PortText(const QString& text)
{
    assign(rs485PortText_, text, &ConnectionBackend::rs485PortTextChanged);
}

void ConnectionBackend::setZlgCanTcpHost(const QString& host)
{
    assign(zlgCanTcpHost_, host, &ConnectionBackend::zlgCanTcpHostChanged);
}

void ConnectionBackend::setZlgCanTcpPort(int port)
{
    assign(zlgCanTcpPort_, port, &ConnectionBackend::zlgCanTcpPortChanged);
}

void ConnectionBackend::setZlgCanTcpChannel(int channel)
{
    assign(zlgCanTcpChannel_, channel, &ConnectionBackend::zlgCanTcpChannelChanged);
}

void ConnectionBackend::setQuickConnectDeviceIndex(int index)
{
    assign(quickConnectDeviceIndex_, index, &ConnectionBackend::quickConnectDeviceIndexChanged);
}

void ConnectionBackend::setComLogEnabled(bool enabled)
{
    if (!assign(comLogEnabled_, enabled, &ConnectionBackend::comLogEnabledChanged))
        return;
    // An open link takes the switch at once; otherwise the flag travels with the parameters of the
    // next opening.
    if (sdk::Kaldor* h = hand()) {
        try {
            h->SetComLog(comLogEnabled_, comLogSink_);
        } catch (const std::exception& e) {
            qWarning() << "[ConnectionBackend] SetComLog exception:" << e.what();
        } catch (...) {
            qWarning() << "[ConnectionBackend] SetComLog unknown exception";
        }
    }
}

void ConnectionBackend::setSliderValue(double value)
{
    // Moves the displayed slider only. Opening and closing start from
    // sliderConnectionChangedByUser.
    changeSliderValue(value);
}

QString ConnectionBackend::defaultZlgCanTcpHost() const
{
    return hmi::defaultZlgCanTcpHost();
}

// ---- the link ----

sdk::Kaldor* ConnectionBackend::hand() const
{
    // Null as soon as the link reports itself down, even while leases_ still holds it. Callers
    // have to test the pointer each time instead of keeping it.
    return isPhysicallyConnected() ? leases_.hand() : nullptr;
}

bool ConnectionBackend::isPhysicallyConnected() const
{
    return leases_.link() && leases_.link()->isConnected();
}

ConnectionType ConnectionBackend::connectionType() const
{
    // connectionTypeIndex_ indexes this list and connectionTypeNames_ alike, so the two must keep
    // the same order for the same product and role.
    const std::vector<ConnectionType> kinds = connectionTypesForProduct(productType(), corvMode_);
    // No selection (-1) or an index past the end counts as ZlgCan.
    if (connectionTypeIndex_ < 0 || connectionTypeIndex_ >= int(kinds.size()))
        return ConnectionType::ZlgCan;
    return kinds[std::size_t(connectionTypeIndex_)];
}

ProductType ConnectionBackend::productType() const
{
    const std::vector<ProductEntry>& catalog = productCatalog();
    // Falls back to the first product, which needs a catalog with at least one entry.
    if (productIndex_ < 0 || productIndex_ >= int(catalog.size()))
        return catalog.front().type;
    return catalog[std::size_t(productIndex_)].type;
}

// Builds the link for the selected type, connects it and passes it to leases_. It returns false on
// failure and leaves status text, slider and connected flag to the caller, which announces the
// outcome.
bool ConnectionBackend::openPhysicalConnection()
{
    // A link left open (after failed polls or an unanswered probe) is closed
    // before the adapter is opened again: a real adapter refuses a second
    // opening. The window stops polling on disconnectRequested first.
    if (leases_.holdsLink()) {
        qDebug() << "[ConnectionBackend] closing the previous link before opening a new one";
        emit disconnectRequested();
        closePhysicalConnection();
    }
    const ProductType product = productType();
    const uint8_t deviceId = productFacts(product).deviceId;
    // The links take 1 for right and 0 for left, the reverse of handTypeIndex_, where 0 is right.
    const uint8_t handType = handTypeIndex_ == 0 ? 1 : 0;
    // The role picks the class only for the CAN types; the serial types use the same class in
    // every role.
    const bool engineering = corvMode_ == EngineeringRoleMode;

    std::unique_ptr<IHandConnection> link;
    const ConnectionType kind = connectionType();
    switch (kind) {
    case ConnectionType::ZlgCan:
    case ConnectionType::Wcan: {
        CanFdParams params;
        params.deviceId = deviceId;
        params.canIndex = static_cast<uint8_t>(canFdIndex_);
        params.canChannel = static_cast<uint8_t>(canFdChannel_);
        params.isWcan = kind == ConnectionType::Wcan;
        params.comLogSink = comLogSink_;
        params.comLogEnabled = comLogEnabled_;
        if (engineering)
            link = std::make_unique<HandConnectionCanFdCorv>(product, handType, std::move(params));
        else
            link = std::make_unique<HandConnectionCanFd>(product, handType, std::move(params));
        break;
    }
    case ConnectionType::ZlgCanTcp: {
        ZlgCanTcpParams params;
        params.deviceId = deviceId;
        params.host = zlgCanTcpHost_.trimmed().toStdString();
        params.port = static_cast<uint16_t>(zlgCanTcpPort_);
        params.channel = static_cast<uint8_t>(zlgCanTcpChannel_);
        params.comLogSink = comLogSink_;
        params.comLogEnabled = comLogEnabled_;
        if (engineering)
            link = std::make_unique<HandConnectionZlgCanTcpCorv>(product, handType, std::move(params));
        else
            link = std::make_unique<HandConnectionZlgCanTcp>(product, handType, std::move(params));
        break;
    }
    case ConnectionType::Usb:
    case ConnectionType::Rs485: {
        const bool usb = kind == ConnectionType::Usb;
        SerialPortParams params;
        params.deviceId = deviceId;
        // The port comes from the text and not from the list index, so a name typed by hand can be
        // opened. With the text "ttyUSB0" and baud index 2 this opens /dev/ttyUSB0 at 921600.
        params.portName = normalizePortName(usb ? usbPortText_ : rs485PortText_).toStdString();
        params.baudRate = baudRateForIndex(usb ? usbBaudIndex_ : rs485BaudIndex_);
        params.comLogSink = comLogSink_;
        params.comLogEnabled = comLogEnabled_;
        if (usb)
            link = std::make_unique<HandConnectionUsbCorv>(product, handType, std::move(params));
        else
            link = std::make_unique<HandConnectionRs485Corv>(handType, std::move(params));
        break;
    }
    }
    if (!link)
        return false;

    // A library failure while opening is an open failure like any other; it
    // must not unwind into the QML handler that started it.
    bool opened = false;
    try {
        opened = link->connect();
    } catch (const std::exception& e) {
        qWarning() << "[ConnectionBackend] openPhysicalConnection exception:" << e.what();
    } catch (...) {
        qWarning() << "[ConnectionBackend] openPhysicalConnection unknown exception";
    }
    // The failed link is destroyed on return, and leases_ never sees it.
    if (!opened)
        return false;
    leases_.open(std::move(link), linkName(kind));
    return true;
}

QString ConnectionBackend::linkName(ConnectionType kind) const
{
    // Describes the link by product, type and address for leases_. A product not found in the
    // catalog is called "hand".
    const ProductEntry* product = findProduct(productType());
    const QString code = product ? product->code : QStringLiteral("hand");
    switch (kind) {
    case ConnectionType::ZlgCan:
    case ConnectionType::Wcan:
        // The first arg fills %1 and %2 in one pass, then each number takes the lowest place left:
        // index 0 and channel 1 end in "index 0 channel 1".
        return QStringLiteral("%1 over %2 index %3 channel %4")
            .arg(code, connectionTypeName(kind))
            .arg(canFdIndex_)
            .arg(canFdChannel_);
    case ConnectionType::ZlgCanTcp:
        return QStringLiteral("%1 over %2 %3:%4 channel %5")
            .arg(code, connectionTypeName(kind), zlgCanTcpHost_.trimmed())
            .arg(zlgCanTcpPort_)
            .arg(zlgCanTcpChannel_);
    case ConnectionType::Usb:
    case ConnectionType::Rs485:
        return QStringLiteral("%1 over %2 %3")
            .arg(code, connectionTypeName(kind),
                 normalizePortName(kind == ConnectionType::Usb ? usbPortText_ : rs485PortText_));
    }
    return code;
}

void ConnectionBackend::closePhysicalConnection()
{
    // Does nothing without a link, so it may be called again after a close. It emits no signal;
    // announceDisconnect does that.
    if (!leases_.holdsLink())
        return;
    qDebug() << "[ConnectionBackend] closePhysicalConnection";
    leases_.close();
}

void ConnectionBackend::requestDisconnect()
{
    // Ends the session but leaves the link open. If leases_ still holds it at the next opening,
    // openPhysicalConnection closes it first.
    if (leases_.holdsLink())
        announceDisconnect(LinkAfterDisconnect::Keep);
}

void ConnectionBackend::reconnect()
{
    // A link still held is left alone, even one that no longer reports itself connected.
    if (leases_.holdsLink())
        return;
    if (openWithStatus())
        announceConnected();
    else
        announceConnectFailed(tr("重连失败，请检查设备后重试。"));
}

bool ConnectionBackend::openWithStatus()
{
    // Set first, because the call below returns only when the attempt is over.
    setStatusText(tr("连接中..."));
    return openPhysicalConnection();
}

// For the paths that complete the connection themselves, reconnect and quickConnect. The connected
// state is set before connectRequested, so its handlers find the flag set and the options locked.
void ConnectionBackend::announceConnected()
{
    setStatusText(tr("已连接"));
    changeSliderValue(1.0);
    updateConnectedState(true);
    emit connectRequested();
    emit connectionStateChanged(true);
}

void ConnectionBackend::announceConnectFailed(const QString& message)
{
    // Brings the slider back to 0, since the user may have moved it to start the attempt.
    changeSliderValue(0.0);
    updateConnectedState(false);
    setStatusText(tr("未连接"));
    emit connectFailed(message);
    emit connectionStateChanged(false);
}

// Reached with no link as well, since moving the slider off leads here in every case. Handlers of
// disconnectRequested must therefore cope with hand() being null.
void ConnectionBackend::announceDisconnect(LinkAfterDisconnect link)
{
    // The windows hear of it while the hand is still there and stop what
    // they run on it; the session's end then stops whatever is left.
    emit disconnectRequested();
    leases_.endSession();
    if (link == LinkAfterDisconnect::Close)
        closePhysicalConnection();
    setStatusText(tr("未连接"));
    changeSliderValue(0.0);
    updateConnectedState(false);
    emit connectionStateChanged(false);
}

QString ConnectionBackend::openFailedMessage()
{
    return tr("创建或初始化设备失败。若需无硬件调试，请用 CMake -DBUILD_MOCK_SDK=ON 编译并确保 SDK 为带 mock 版本。");
}

void ConnectionBackend::setCorvMode(int mode)
{
    if (corvMode_ == mode)
        return;
    corvMode_ = mode;
    // Reads corvMode_, so the new role has to be stored first. The product stays as it is; only
    // the types offered for it may change.
    refreshConnectionTypeNames();
    refreshPortsIfIdle();
}

void ConnectionBackend::setConnectionState(bool connected)
{
    // Changes the displayed state only: passing false closes no link.
    updateConnectedState(connected);
    changeSliderValue(connected ? 1.0 : 0.0);
}

void ConnectionBackend::markConnectFailed(const QString& message)
{
    Q_UNUSED(message);
    // Shows a general text until the next status change; the message itself is not displayed here.
    setStatusText(tr("连接失败"));
}

void ConnectionBackend::setComLogCallback(ComLogSink sink)
{
    // Only stored: an open link gets the new sink when setComLogEnabled next changes the flag,
    // otherwise the next opening passes it on.
    comLogSink_ = std::move(sink);
}

void ConnectionBackend::setSerialPortEnumerator(std::function<QStringList()> enumerator)
{
    // An empty function brings back the system's own list, so portEnumerator_ can be called
    // without a test.
    portEnumerator_ = enumerator ? std::move(enumerator) : &ConnectionBackend::availableSerialPortNames;
}

QStringList ConnectionBackend::availableSerialPortNames()
{
    QStringList names;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports)
        names << port.portName();
    return names;
}

// ---- slots ----

void ConnectionBackend::onProductTypeChanged(int index)
{
    Q_UNUSED(index);
    refreshConnectionTypeNames();
    refreshPortsIfIdle();
    // Sent last, so listeners already see the connection types and ports of the new product.
    emit productTypeChanged(productType());
}

void ConnectionBackend::onConnectionTypeChanged(int index)
{
    Q_UNUSED(index);
    // Shows the ports of a newly chosen serial type at once instead of at the next tick.
    refreshPortsIfIdle();
}

void ConnectionBackend::onSliderConnectionChanged(bool connected)
{
    if (!connected) {
        announceDisconnect(LinkAfterDisconnect::Close);
        return;
    }

    const ConnectionType kind = connectionType();
    // Only the listed ports count: a typed port text alone does not.
    if (kind == ConnectionType::Usb && usbPortNames_.isEmpty()) {
        announceConnectFailed(tr("未检测到USB串口，请接入设备后重试。"));
        return;
    }
    if (kind == ConnectionType::Rs485 && rs485PortNames_.isEmpty()) {
        announceConnectFailed(tr("未检测到RS485串口，请接入设备后重试。"));
        return;
    }

    if (openWithStatus()) {
        // connected, optionsEnabled and the slider wait for the window's
        // setConnectionState(true) once it has taken over the hand.
        setStatusText(tr("已连接"));
        emit connectRequested();
        emit connectionStateChanged(true);
    } else {
        announceConnectFailed(openFailedMessage());
    }
}

void ConnectionBackend::onPortRefreshTimer()
{
    refreshPortsIfIdle();
}

// ---- internals ----

void ConnectionBackend::refreshConnectionTypeNames()
{
    // Read before the list is replaced, as the index belongs to the old list. If C was at index 2
    // of A, B, C and the new list is A, C, the name is found again at index 1.
    const QString selected = selectedConnectionTypeName();
    assign(connectionTypeNames_, connectionTypeNameList(productType(), corvMode_),
           &ConnectionBackend::connectionTypeNamesChanged);
    // The kind stays selected by its name; a kind the product no longer
    // offers falls back to the first one.
    const int position = connectionTypeNames_.indexOf(selected);
    if (position >= 0)
        setConnectionTypeIndex(position);
    else if (!connectionTypeNames_.isEmpty())
        setConnectionTypeIndex(0);
}

QString ConnectionBackend::selectedConnectionTypeName() const
{
    return connectionTypeIndex_ >= 0 && connectionTypeIndex_ < connectionTypeNames_.size()
               ? connectionTypeNames_.at(connectionTypeIndex_)
               : QString();
}

void ConnectionBackend::updateVisibleParamsType()
{
    const QString name = selectedConnectionTypeName();
    // Stays in force for ZlgCan, for Wcan and when nothing is selected.
    ParamsType type = ParamsType::Can;
    if (name == connectionTypeName(ConnectionType::Usb))
        type = ParamsType::Usb;
    else if (name == connectionTypeName(ConnectionType::Rs485))
        type = ParamsType::Rs485;
    else if (name == connectionTypeName(ConnectionType::ZlgCanTcp))
        type = ParamsType::ZlgCanTcp;
    assign(visibleParamsType_, int(type), &ConnectionBackend::visibleParamsTypeChanged);
}

void ConnectionBackend::updateConnectedState(bool connected)
{
    assign(connected_, connected, &ConnectionBackend::connectedChanged);
    setStatusText(connected ? tr("已连接") : tr("未连接"));
    // Kept as the opposite of connected_, so the settings are locked for as long as the state
    // shows connected.
    assign(optionsEnabled_, !connected, &ConnectionBackend::optionsEnabledChanged);
}

void ConnectionBackend::setStatusText(const QString& text)
{
    assign(statusText_, text, &ConnectionBackend::statusTextChanged);
}

// The slider holds 0 or 1 when set from this class, and the test works for both: 0 against 0 is 0
// <= 0, equal; 0 against 1 is 1e12 <= 0, different.
void ConnectionBackend::changeSliderValue(double value)
{
    // Relative comparison: equal when |a - b| * 1e12 <= min(|a|, |b|).
    if (qFuzzyCompare(sliderValue_, value))
        return;
    sliderValue_ = value;
    emit sliderValueChanged();
}

void ConnectionBackend::applySerialPortNames(const QStringList& names)
{
    using Signal = void (ConnectionBackend::*)();
    // Applies the one list of names to either side, USB or RS485, each with its own index, text
    // and signals.
    auto applySide = [this, &names](QStringList& sideNames, int& index, QString& text, Signal namesChanged,
                                    Signal indexChanged, Signal textChanged) {
        // While the ports stay the same nothing is touched, so a port name typed by hand survives
        // the timer's ticks.
        if (sideNames == names)
            return;
        // A copy, because text refers to the member and a handler of the names signal may change
        // it before the lookup below.
        const QString remembered = text;
        sideNames = names;
        emit(this->*namesChanged)();
        // Keeps the port by name: with ttyUSB0 and ttyUSB1 listed, a remembered ttyUSB1 gives 1. A
        // port that is gone gives 0, the first one, and an empty list gives -1 with an empty text.
        const int newIndex = names.isEmpty() ? -1 : qMax(0, names.indexOf(remembered));
        const QString newText = newIndex >= 0 ? names.at(newIndex) : QString();
        assign(index, newIndex, indexChanged);
        assign(text, newText, textChanged);
    };
    applySide(usbPortNames_, usbPortIndex_, usbPortText_, &ConnectionBackend::usbPortNamesChanged,
              &ConnectionBackend::usbPortIndexChanged, &ConnectionBackend::usbPortTextChanged);
    applySide(rs485PortNames_, rs485PortIndex_, rs485PortText_, &ConnectionBackend::rs485PortNamesChanged,
              &ConnectionBackend::rs485PortIndexChanged, &ConnectionBackend::rs485PortTextChanged);
}

bool ConnectionBackend::serialKindSelected() const
{
    return isSerial(connectionType());
}

void ConnectionBackend::refreshPortsIfIdle()
{
    // Nothing is listed while a link is up, so the port in use keeps its place and text.
    if (serialKindSelected() && !isPhysicallyConnected())
        applySerialPortNames(portEnumerator_());
}

// ---- quick connect ----

void ConnectionBackend::refreshQuickConnectDevices()
{
    // One scan at a time: the flag is set before the scan starts and cleared in onScanFinished.
    if (isPhysicallyConnected() || scanRunning_)
        return;
    scanRunning_ = true;
    emit scanningChanged();
    // Worked out here and captured as plain flags, so the pool thread does not touch this object.
    const bool offerUsb = connectionTypeNames_.contains(connectionTypeName(ConnectionType::Usb));
    const bool offerRs485 = connectionTypeNames_.contains(connectionTypeName(ConnectionType::Rs485));

    // Owned by the backend: if that is destroyed during a scan, the watcher goes too and the
    // callback no longer runs.
    auto* watcher = new QFutureWatcher<ScanResult>(this);
    // Connected before setFuture, so that even a scan that ends at once is noticed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // Deleted later because the watcher is still emitting its signal, and its result is read
        // on the next line.
        watcher->deleteLater();
        onScanFinished(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [offerUsb, offerRs485] {
        return scanQuickConnectDevices(offerUsb, offerRs485);
    }));
}

void ConnectionBackend::onScanFinished(ScanResult result)
{
    // Cleared before the signals, so a handler may start the next scan.
    scanRunning_ = false;
    scannedDevices_ = std::move(result.devices);
    quickConnectDevices_ = std::move(result.labels);
    emit quickConnectDevicesChanged();
    emit scanningChanged();

    const int count = int(scannedDevices_.size());
    // Keeps the selection within the new list: index 5 of 3 devices becomes 2, -1 with devices
    // present becomes 0, and an empty list gives -1.
    const int index = count == 0 ? -1 : qMax(0, qMin(quickConnectDeviceIndex_, count - 1));
    assign(quickConnectDeviceIndex_, index, &ConnectionBackend::quickConnectDeviceIndexChanged);
}

// For refusals before any opening was tried: status text, slider and connected flag stay as they
// are, unlike in announceConnectFailed.
void ConnectionBackend::failQuickConnect(const QString& message)
{
    emit connectFailed(message);
    emit connectionStateChanged(false);
}

void ConnectionBackend::quickConnect()
{
    if (isPhysicallyConnected())
        return;
    // Works from the last scan's result. With none at hand it starts a scan and reports a failure,
    // and the user has to ask again once devices are listed.
    if (scannedDevices_.empty()) {
        refreshQuickConnectDevices();
        failQuickConnect(tr("正在扫描设备，请稍候再试。"));
        return;
    }
    if (quickConnectDeviceIndex_ < 0 || quickConnectDeviceIndex_ >= int(scannedDevices_.size())) {
        failQuickConnect(tr("未扫描到设备，请检查设备连接后重试。"));
        return;
    }

    // A copy, so the entry stays whole even if a handler of the signals below brings in a new scan
    // result.
    const QuickConnectDevice device = scannedDevices_[std::size_t(quickConnectDeviceIndex_)];
    const auto kind = static_cast<ConnectionType>(device.connectionType);
    const bool canFd = kind == ConnectionType::ZlgCan || kind == ConnectionType::Wcan;
    // Only CAN and serial types are accepted; any other, or one the current product does not
    // offer, gives -1 and is refused.
    const int position = canFd || isSerial(kind) ? connectionTypeNames_.indexOf(connectionTypeName(kind)) : -1;
    if (position < 0) {
        failQuickConnect(tr("所选设备类型与当前产品不匹配，请在【设置】页检查产品型号。"));
        return;
    }

    // Set directly and not through setConnectionTypeIndex, so connectionTypeChangedByUser is not
    // sent and no port listing runs in between.
    connectionTypeIndex_ = position;
    emit connectionTypeIndexChanged();
    updateVisibleParamsType();

    if (canFd) {
        canFdIndex_ = device.deviceIndex;
        emit canFdIndexChanged();
        canFdChannel_ = device.channel;
        emit canFdChannelChanged();
    } else {
        const QString port = QString::fromStdString(device.portName);
        // Both sides get a list of this single port. If the opening fails, the next tick with a
        // serial type selected lists the ports again and keeps this one if it is there.
        applySerialPortNames({port});
        // A list that was this one port already is left as it stands, with
        // whatever was typed: the chosen entry's port is the one to open.
        setUsbPortIndex(0);
        setUsbPortText(port);
        setRs485PortIndex(0);
        setRs485PortText(port);
    }

    // Completes the connected state itself on success, without waiting for setConnectionState as
    // the slider's path does.
    if (openWithStatus())
        announceConnected();
    else
        announceConnectFailed(openFailedMessage());
}

void ConnectionBackend::quickDisconnect()
{
    // Acts only while the link reports itself connected, and closes it, whereas requestDisconnect
    // goes by a held link and leaves it open.
    if (isPhysicallyConnected())
        announceDisconnect(LinkAfterDisconnect::Close);
}

} // namespace corvane::hmi
