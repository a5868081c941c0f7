/*
 * Keeps the list of aging device slots for the page and handles everything around a device's link:
 * product rules, serial ports, action files, connecting and disconnecting. The page names a device
 * by its index, which slotAt turns into a slot or null. connectDevice stores its arguments in the
 * slot, has makeAgingConnection build the link from them, opens it, hands it to the slot's leases
 * and reads the identity. Log lines come from the backend and from the hand's sink; takeComLog
 * brings the sink's lines into the slot's view model.
 */
#include "backends/aging/MultiAgingBackend.h"

#include "app/RunLog.h"
#include "backends/control/ActionConfigService.h"
#include "connection/HandConnectionCanFd.h"
#include "connection/HandConnectionSerial.h"
#include "connection/HandConnectionZlgCanTcp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QSerialPortInfo>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace corvane::hmi {

namespace {

// Index 0, like any index without a case, gives 460800.
int baudForIndex(int baudIndex)
{
    switch (baudIndex) {
    case 1: return 115200;
    case 2: return 921600;
    default: return 460800;
    }
}

QString fromBytes(const std::string& text)
{
    // The size is passed along, so NUL bytes inside the text are kept; deviceText is the one that
    // cuts at the first.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Vendor texts may carry trailing NULs; they end the text.
QString deviceText(const std::string& text)
{
    // Going through c_str() rebuilds the string up to its first NUL: "SN7" followed by two NULs
    // gives three characters. trimmed() alone would not do, as NUL is not white space to it.
    return fromBytes(std::string(text.c_str())).trimmed();
}

} // namespace

MultiAgingBackend* MultiAgingBackend::s_instance = nullptr;

MultiAgingBackend::MultiAgingBackend(QObject* parent)
    : QObject(parent)
{
    // The newest backend takes the place of an earlier one.
    s_instance = this;
    if (auto* store = ActionConfigService::instance())
        connect(store, &ActionConfigService::actionMapChanged, this, &MultiAgingBackend::actionNamesChanged);

    portTimer_ = new QTimer(this);
    portTimer_->setInterval(kPortRefreshMs);
    connect(portTimer_, &QTimer::timeout, this, &MultiAgingBackend::refreshPorts);
    portTimer_->start();
    // The timer first fires after a whole interval, so the port list is filled once here.
    refreshPorts();
    for (int i = 0; i < kInitialDevices; ++i)
        addDevice();
}

MultiAgingBackend::~MultiAgingBackend()
{
    // A newer backend may have taken the pointer over, and it must stay reachable.
    if (s_instance == this)
        s_instance = nullptr;
    runs_.stopAll();
    // Links and writers go with the slots; a run still inside a hand call
    // keeps its slot and link until the call returns, and the runs end (each
    // is past its stop check after at most one call) before the object whose
    // posts they make is gone.
    for (SlotPtr& slot : slots_)
        destroySlot(std::move(slot));
    // The loop moved every pointer out and left nulls, which anyRunning and connectedCount would
    // dereference.
    slots_.clear();
    runs_.shutdown();
}

MultiAgingBackend* MultiAgingBackend::instance() { return s_instance; }

MultiAgingBackend* MultiAgingBackend::create(QQmlEngine*, QJSEngine*)
{
    // Without this mark the QML engine may take the singleton for its own and delete it. Before a
    // backend exists QML gets null.
    if (s_instance)
        QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}

// ---- properties ----

QStringList MultiAgingBackend::productNames() const
{
    // Built at the first call and reused, so the names stay fixed for the life of the process.
    static const QStringList names = productDisplayNames();
    return names;
}

QStringList MultiAgingBackend::agingProductNames() const
{
    // The order here is the product index: agingProductType must map 0, 1 and 2 to these same
    // three products.
    return {QString::fromStdString(productDisplayName(sdk::ProductType::KaldorM1)),
            QString::fromStdString(productDisplayName(sdk::ProductType::KaldorM3)),
            QString::fromStdString(productDisplayName(sdk::ProductType::GrapnelG3))};
}

QStringList MultiAgingBackend::actionNames() const
{
    auto* store = ActionConfigService::instance();
    // Without a store, or with nothing loaded, the page still gets one entry to show.
    if (!store || store->isEmpty())
        return {QStringLiteral("None")};
    return store->actionNamesWithNone();
}

bool MultiAgingBackend::anyRunning() const
{
    // The flag is atomic, so no slot mutex is needed to read it.
    return std::any_of(slots_.begin(), slots_.end(), [](const SlotPtr& s) { return s->running.load(); });
}

int MultiAgingBackend::connectedCount() const
{
    return int(std::count_if(slots_.begin(), slots_.end(), [](const SlotPtr& s) { return s->connected.load(); }));
}

QString MultiAgingBackend::defaultZlgCanTcpHost() const
{
    // The qualified name reaches the free function; a bare call would find this member and recurse
    // without end.
    return corvane::hmi::defaultZlgCanTcpHost();
}

// ---- product rules ----

sdk::ProductType MultiAgingBackend::agingProductType(int productIndex)
{
    // An index other than 1 and 2, a negative one too, counts as KaldorM1, so the product lookups
    // below need no range check.
    switch (productIndex) {
    case 1: return sdk::ProductType::KaldorM3;
    case 2: return sdk::ProductType::GrapnelG3;
    default: return sdk::ProductType::KaldorM1;
    }
}

int MultiAgingBackend::jointCountForType(sdk::ProductType type)
{
    return productJointCount(type);
}

int MultiAgingBackend::jointCountForProductIndex(int productIndex) const
{
    return jointCountForType(agingProductType(productIndex));
}

int MultiAgingBackend::mixCtrlTorqueMaxForProductIndex(int productIndex) const
{
    return productFacts(agingProductType(productIndex)).agingMixTorqueMax;
}

int MultiAgingBackend::mixCtrlTorqueDefaultForProductIndex(int productIndex) const
{
    return productFacts(agingProductType(productIndex)).agingMixTorqueDefault;
}

QStringList MultiAgingBackend::mixCtrlModeOptionsForProduct(int productIndex) const
{
    QStringList options{tr("None"), tr("位置 + 力矩")};
    // The velocity entry comes last, so leaving it out for a torque-only product does not move the
    // two before it.
    if (!productFacts(agingProductType(productIndex)).mixByTorqueOnly)
        options << tr("位置 + 速度 + 力矩");
    return options;
}

bool MultiAgingBackend::mixCtrlModeSupportedForProduct(int productIndex) const
{
    return mixCtrlModeOptionsForProduct(productIndex).size() > 1;
}

QStringList MultiAgingBackend::connectionTypeNamesForProduct(int productIndex) const
{
    QStringList names;
    // A name's position here is the connectionTypeIndex that connectDevice expects. Both ask
    // connectionTypesForProduct with the same role, so the two calls must change together.
    for (ConnectionType kind : connectionTypesForProduct(agingProductType(productIndex), EngineeringRoleMode))
        names << connectionTypeName(kind);
    return names;
}

// connTypeIndex counts within this product's own list, so one index can mean different links for
// two products. The result depends on the kind alone; 0 stands both for the remaining kinds and
// for an index outside the list.
int MultiAgingBackend::paramsTypeForConnection(int productIndex, int connTypeIndex) const
{
    const auto kinds = connectionTypesForProduct(agingProductType(productIndex), EngineeringRoleMode);
    if (connTypeIndex < 0 || connTypeIndex >= int(kinds.size()))
        return 0;
    switch (kinds[std::size_t(connTypeIndex)]) {
    case ConnectionType::ZlgCanTcp: return 3;
    case ConnectionType::Usb: return 1;
    case ConnectionType::Rs485: return 2;
    default: return 0;
    }
}

// ---- slots ----

AgingDeviceSlot* MultiAgingBackend::slotAt(int index) const
{
    // The pointer is borrowed: it is good while the slot stays in the list or a run shares it, so
    // it must not be kept across a removal.
    if (index < 0 || index >= int(slots_.size()))
        return nullptr;
    return slots_[std::size_t(index)].get();
}

// The reverse of slotAt, by address. The position shifts down when an earlier slot is removed, and
// is -1 once the slot has left the list.
int MultiAgingBackend::indexOf(const AgingDeviceSlot* slot) const
{
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].get() == slot)
            return int(i);
    }
    return -1;
}

MultiAgingBackend::SlotPtr MultiAgingBackend::newSlot()
{
    auto slot = std::make_shared<AgingDeviceSlot>();
    // The model is a child of the backend and the slot's destructor leaves it alone, so
    // destroySlot has to release it.
    slot->logLines = new LogLinesModel(DeviceLog::kMaxLines, this);
    // Handed to the page by an invokable: the page must not take it over.
    QJSEngine::setObjectOwnership(slot->logLines, QJSEngine::CppOwnership);
    return slot;
}

void MultiAgingBackend::addDevice()
{
    // A full list is reported here, while setDeviceCount clamps without a message.
    if (int(slots_.size()) >= kMaxDevices) {
        emit errorOccurred(tr("设备管理"), tr("已达最大设备数 %1").arg(kMaxDevices));
        return;
    }
    slots_.push_back(newSlot());
    emit deviceCountChanged();
}

void MultiAgingBackend::setDeviceCount(int count)
{
    // A count of 0 or less becomes 1, so this method cannot empty the list, though removeDevice
    // can.
    count = std::clamp(count, 1, kMaxDevices);
    if (count == int(slots_.size()))
        return;
    while (int(slots_.size()) < count)
        slots_.push_back(newSlot());
    while (int(slots_.size()) > count) {
        const SlotPtr& last = slots_.back();
        // Slots go from the end, and the first busy one stops the shrinking: with five slots, the
        // fourth connected and two asked for, the fifth goes and four stay.
        if (last->connected || last->running)
            break;
        SlotPtr gone = std::move(slots_.back());
        slots_.pop_back();
        destroySlot(std::move(gone));
    }
    // Sent even when a busy last slot left the count as it was, so listeners should read the count
    // and not assume the request was met.
    emit deviceCountChanged();
}

void MultiAgingBackend::removeDevice(int index)
{
    if (!slotAt(index))
        return;
    SlotPtr slot = std::move(slots_[std::size_t(index)]);
    // The slot leaves the list before it is torn down, so whatever the signals below trigger sees
    // only the remaining slots. Those after it move down by one index.
    slots_.erase(slots_.begin() + index);
    // Both flags are read now because destroySlot clears connected and takes the pointer away.
    const bool wasRunning = slot->running;
    const bool wasConnected = slot->connected;
    slot->run.stop();
    destroySlot(std::move(slot));
    emit deviceCountChanged();
    // The counts are taken over the list: a removed slot no longer counts.
    if (wasConnected)
        emit connectedCountChanged();
    if (wasRunning)
        emit anyRunningChanged();
}

// Lets go of a slot that has left the list: its link (and with it the hand)
// and its writer end now unless a run still holds them, in which case they
// end with that run. The slot mutex is not held while the link goes, since
// the hand's log thread may be waiting for it in the sink.
void MultiAgingBackend::destroySlot(SlotPtr slot)
{
    if (!slot)
        return;
    slot->connected = false;
    // Cleared before close(), as the pointer is only good while the leases hold the link.
    slot->privateHand = nullptr;
    slot->leases.close();
    // Its view may still be about to go with its device panel.
    if (LogLinesModel* lines = std::exchange(slot->logLines, nullptr)) {
        lines->clear();
        // Deletion waits for the event loop, so a view still bound to the model meanwhile sees an
        // empty list and not a dangling pointer.
        lines->deleteLater();
    }
    // A running task may still use the writer, so it is ended here only for an idle slot;
    // otherwise the slot's destructor frees it with the last share.
    if (!slot->running && slot->csvLog) {
        slot->csvLog->end();
        slot->csvLog.reset();
    }
}

// ---- serial ports ----

void MultiAgingBackend::refreshPorts()
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports)
        names << port.portName();
    // This runs at every timer tick. Without the comparison the page would rebuild its port list
    // each time, even with nothing plugged in or out.
    if (names == usbPortNames_)
        return;
    usbPortNames_ = names;
    emit usbPortNamesChanged();
}

// ---- actions ----

QUrl MultiAgingBackend::actionConfigDir(int productIndex) const
{
    QString dir = ActionConfigService::factoryActionDir(agingProductType(productIndex));
    // A product without a factory folder of its own falls back to the shared one beside the
    // executable.
    if (!QFileInfo(dir).isDir())
        dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/action"));
    return QUrl::fromLocalFile(dir);
}

void MultiAgingBackend::loadActionConfigForProduct(int productIndex)
{
    QString path = ActionConfigService::factoryActionsPath(agingProductType(productIndex));
    if (!QFileInfo::exists(path))
        path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/action/actions.json"));
    // With neither file present the call ends silently, and the actions loaded before stay in
    // place.
    if (QFileInfo::exists(path))
        loadActionConfigFromFile(path);
}

void MultiAgingBackend::loadActionConfigFromFile(const QString& filePath)
{
    auto* store = ActionConfigService::instance();
    if (!store) {
        emit errorOccurred(tr("动作配置"), tr("ActionConfigService 未初始化"));
        return;
    }
    // Only text starting with "file:" goes through QUrl. A plain path such as C:/a.json would have
    // its drive letter read as a URL scheme.
    const QString path = filePath.startsWith(QStringLiteral("file:")) ? QUrl(filePath).toLocalFile() : filePath;
    if (!store->loadFromFile(path)) {
        emit errorOccurred(tr("动作配置"), tr("加载失败: %1").arg(path));
        return;
    }
    // The store's own signal arrives only if the store existed when the constructor connected to
    // it; this one covers the other case, so listeners may hear it twice.
    emit actionNamesChanged();
    emit infoOccurred(tr("动作配置"),
                      tr("已加载 %1 个动作 (%2)").arg(int(store->actionMap().size())).arg(QFileInfo(path).fileName()));
}

// ---- device log ----

void MultiAgingBackend::takeComLog(AgingDeviceSlot& slot)
{
    QStringList added;
    {
        // The lines are taken under the mutex but shown after its release, so the library thread
        // in the sink waits only for the exchange and not for the view's update.
        std::lock_guard lock(slot.log->mutex);
        added = slot.log->takeUnreportedLocked();
    }
    slot.logLines->appendLines(added);
}

void MultiAgingBackend::appendDeviceLog(int index, const QString& message)
{
    AgingDeviceSlot* slot = slotAt(index);
    if (!slot)
        return;
    // Pending lines of the hand go in first, so this message lands after what the hand reported
    // before it.
    takeComLog(*slot);
    slot->logLines->appendLine(
        QStringLiteral("[%1] %2").arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")), message));
    emit deviceStateChanged(index, QStringLiteral("log"));
}

void MultiAgingBackend::clearAgingLog(int index)
{
    AgingDeviceSlot* slot = slotAt(index);
    if (!slot)
        return;
    {
        // Both places must be emptied: lines left pending here would come back with the next
        // takeComLog.
        std::lock_guard lock(slot->log->mutex);
        slot->log->clearLocked();
    }
    slot->logLines->clear();
    emit deviceStateChanged(index, QStringLiteral("log"));
}

QString MultiAgingBackend::agingLog(int index) const
{
    AgingDeviceSlot* slot = slotAt(index);
    if (!slot)
        return {};
    // Though the method is const, reading has an effect: it moves the pending lines into the
    // view's model.
    takeComLog(*slot);
    return slot->logLines->text();
}

QObject* MultiAgingBackend::deviceLogLines(int index) const
{
    AgingDeviceSlot* slot = slotAt(index);
    // The model is released when its slot is destroyed, so it has to be fetched anew after the
    // list changes.
    return slot ? slot->logLines : nullptr;
}

// ---- connections ----

namespace {

void applyAgingLinkTimings(sdk::Kaldor* hand, ConnectionType kind)
{
    if (!hand)
        return;
    try {
        // The calls stop at the first one that throws, so a failure here leaves the timeouts below
        // unset too.
        hand->SetRequestInterval(4);
        // Links other than USB get three times the receive timeout, 150 against 50, and a send
        // timeout as well.
        if (kind == ConnectionType::Usb) {
            hand->SetReceiveTimeout(50);
        } else {
            hand->SetReceiveTimeout(150);
            hand->SetSendTimeout(100);
        }
    } catch (...) {
        // Timing stays the library's default; the identity reads show
        // whether the hand answers.
    }
}

} // namespace

// Builds the connection without opening it. The index must be valid, since slotAt's result is
// dereferenced unchecked. The caller sets *unsupported to false beforehand, because it is written
// only for a kind without a case, together with a null result.
std::unique_ptr<IHandConnection> MultiAgingBackend::makeAgingConnection(int index, ConnectionType kind,
                                                                       sdk::ProductType type, uint8_t handType,
                                                                       bool* unsupported)
{
    const AgingDeviceSlot& s = *slotAt(index);
    std::unique_ptr<IHandConnection> conn;
    switch (kind) {
    case ConnectionType::ZlgCan:
    case ConnectionType::Wcan: {
        const bool wcan = kind == ConnectionType::Wcan;
        appendDeviceLog(index, tr("CAN 参数: devIdx=%1 ch=%2 wcan=%3").arg(s.canFdIndex).arg(s.canFdChannel).arg(wcan ? 1 : 0));
        CanFdParams p;
        p.deviceId = 1;
        // uint8_t holds 0 to 255, so the page's two numbers must stay in that range; 256 would
        // wrap to 0.
        p.canIndex = uint8_t(s.canFdIndex);
        p.canChannel = uint8_t(s.canFdChannel);
        p.isWcan = wcan;
        conn = std::make_unique<HandConnectionCanFdCorv>(type, handType, p);
        break;
    }
    case ConnectionType::ZlgCanTcp: {
        appendDeviceLog(index, tr("ZLG CAN TCP 使用默认参数"));
        ZlgCanTcpParams p;
        p.deviceId = 1;
        // Host, port and channel are fixed for this kind; the slot's own port and CAN arguments
        // play no part.
        p.host = corvane::hmi::defaultZlgCanTcpHost().toStdString();
        p.port = 8000;
        p.channel = 0;
        conn = std::make_unique<HandConnectionZlgCanTcpCorv>(type, handType, p);
        break;
    }
    case ConnectionType::Usb:
    case ConnectionType::Rs485: {
        const int baud = baudForIndex(s.baudIndex);
        if (kind == ConnectionType::Usb)
            appendDeviceLog(index, tr("USB 参数: port=%1 baud=%2").arg(s.portName).arg(baud));
        else
            appendDeviceLog(index, tr("RS485 参数: port=%1 baud=%2").arg(s.portName).arg(baud));
        SerialPortParams p;
        p.deviceId = 1;
        // The port name goes out in the local 8-bit encoding, unlike the hand's texts, which are
        // read as UTF-8.
        p.portName = s.portName.toLocal8Bit().toStdString();
        p.baudRate = baud;
        // The RS485 connection takes no product type, unlike the other three.
        if (kind == ConnectionType::Usb)
            conn = std::make_unique<HandConnectionUsbCorv>(type, handType, p);
        else
            conn = std::make_unique<HandConnectionRs485Corv>(handType, p);
        break;
    }
    default:
        *unsupported = true;
        return nullptr;
    }
    return conn;
}

// Each query has its own try block, so a hand that fails one is still asked the others. A failure
// here does not undo the connection; it shows only in the device log and in fields left unfilled.
void MultiAgingBackend::readAgingIdentity(int index, AgingDeviceSlot& slot, sdk::Kaldor* hand)
{
    try {
        const sdk::VendorInfo info = hand->GetVendorInfo();
        slot.vendorSerialNumber = deviceText(info.serialNumber);
        slot.firmwareVersion = fromBytes(info.softwareVersion.ToString());
        // The four texts fill %1 to %4 in one call, then the two numbers take %5 and %6 in turn.
        appendDeviceLog(index, tr("[VendorInfo] 型号=%1 SN=%2 HW=%3 SW=%4 电压=%5mV DOF=%6")
                                   .arg(deviceText(info.productModel),
                                        slot.vendorSerialNumber.isEmpty() ? tr("(空)") : slot.vendorSerialNumber,
                                        fromBytes(info.hardwareVersion.ToString()), slot.firmwareVersion)
                                   .arg(int(info.voltage))
                                   .arg(int(info.dof)));
    } catch (...) {
        appendDeviceLog(index, tr("[VendorInfo] 读取超时"));
    }
    // This number can be asked only of a hand for which the cast in connectDevice succeeded; for
    // another hand the field stays empty.
    if (slot.privateHand) {
        try {
            slot.c2SerialNumber = deviceText(slot.privateHand->GetProductSerialNumber().ToString());
            appendDeviceLog(index, QStringLiteral("[0xC2] sn=%1")
                                       .arg(slot.c2SerialNumber.isEmpty() ? tr("(空)") : slot.c2SerialNumber));
        } catch (...) {
            appendDeviceLog(index, tr("[0xC2] 读取超时"));
        }
    }
    // The device ID is only logged; nothing in the slot keeps it.
    try {
        const sdk::DeviceInfo info = hand->GetDeviceInfo();
        appendDeviceLog(index, QStringLiteral("[DeviceInfo] ID=%1").arg(int(info.deviceId)));
    } catch (...) {
        appendDeviceLog(index, tr("[DeviceInfo] 读取超时"));
    }
}

void MultiAgingBackend::connectDevice(int index, int productIndex, int handTypeIndex, int connectionTypeIndex,
                                      const QString& portName, int baudIndex, int canFdIndex, int canFdChannel)
{
    AgingDeviceSlot* slot = slotAt(index);
    if (!slot)
        return;
    // Messages count devices from 1, the slot list from 0.
    const int n = index + 1;
    // A live link is not replaced: the device has to be disconnected first.
    if (slot->connected) {
        emit errorOccurred(tr("连接"), tr("设备 %1 已连接").arg(n));
        return;
    }
    qDebug() << "[MultiAging] connectDevice:" << index << "product=" << productIndex << "hand=" << handTypeIndex
             << "connType=" << connectionTypeIndex << "port=" << portName << "baud=" << baudIndex
             << "canIdx=" << canFdIndex << "canCh=" << canFdChannel;
    appendDeviceLog(index, tr("连接参数: product=%1 hand=%2 connType=%3 port=%4 baud=%5 canIdx=%6 canCh=%7")
                               .arg(productIndex)
                               .arg(handTypeIndex)
                               .arg(connectionTypeIndex)
                               .arg(portName)
                               .arg(baudIndex)
                               .arg(canFdIndex)
                               .arg(canFdChannel));
    // The arguments stay stored when the attempt fails, so they tell what was tried last and not
    // what a live link uses.
    slot->productIndex = productIndex;
    slot->handTypeIndex = handTypeIndex;
    slot->connectionTypeIndex = connectionTypeIndex;
    slot->portName = portName;
    slot->baudIndex = baudIndex;
    slot->canFdIndex = canFdIndex;
    slot->canFdChannel = canFdChannel;

    const sdk::ProductType type = agingProductType(productIndex);
    const auto kinds = connectionTypesForProduct(type, EngineeringRoleMode);
    // An index left over from a product with a longer list is refused here and not read past the
    // end of kinds.
    if (connectionTypeIndex < 0 || connectionTypeIndex >= int(kinds.size())) {
        emit errorOccurred(tr("连接"), tr("设备 %1 连接类型无效").arg(n));
        return;
    }
    const ConnectionType kind = kinds[std::size_t(connectionTypeIndex)];
    appendDeviceLog(index, tr("连接类型: %1").arg(connectionTypeName(kind)));

    // The form's hand index is 0 for the right hand, the library's Right is 1.
    const uint8_t handType = handTypeIndex == 0 ? 1 : 0;
    bool unsupported = false;
    std::unique_ptr<IHandConnection> conn = makeAgingConnection(index, kind, type, handType, &unsupported);
    // An unsupported kind also returns null, so it has to be told apart before the plain null
    // check.
    if (unsupported) {
        emit errorOccurred(tr("连接"), tr("设备 %1 不支持的连接类型").arg(n));
        return;
    }
    if (!conn) {
        appendDeviceLog(index, tr("创建连接对象失败"));
        emit errorOccurred(tr("连接"), tr("设备 %1 创建连接失败").arg(n));
        return;
    }

    appendDeviceLog(index, tr("连接对象创建成功，正在连接..."));
    bool up = false;
    try {
        up = conn->connect();
    } catch (...) {
        // A library failure while opening counts as a failed connect.
        up = false;
    }
    // conn is still local here, so returning destroys it and leaves the slot's leases untouched.
    if (!up) {
        appendDeviceLog(index, tr("连接失败（conn->connect() 返回 false）"));
        emit errorOccurred(tr("连接"), tr("设备 %1 连接失败").arg(n));
        return;
    }

    // Fetched before conn is moved into the leases, since conn is empty afterwards. The hand lives
    // on in the object that the leases then hold.
    sdk::Kaldor* hand = conn->hand();
    applyAgingLinkTimings(hand, kind);

    // A link held before goes as this one takes its place, after its run's
    // last call.
    slot->leases.open(std::move(conn), QStringLiteral("aging device %1 over %2").arg(n).arg(connectionTypeName(kind)));
    // The cast gives null for a null hand as well as for one of another class, so no test is
    // needed first.
    slot->privateHand = dynamic_cast<sdk::PrivateKaldor*>(hand);
    slot->connected = true;
    // Emptied before the reads, so a query that fails cannot leave an earlier hand's number on
    // show.
    slot->vendorSerialNumber.clear();
    slot->c2SerialNumber.clear();

    if (hand)
        readAgingIdentity(index, *slot, hand);

    // These signals wait until the identity has been read, so a listener that asks for the serial
    // numbers gets the new ones.
    emit deviceStateChanged(index, QStringLiteral("connected"));
    emit connectedCountChanged();
    emit deviceStateChanged(index, QStringLiteral("sn"));
    appendDeviceLog(index, tr("连接成功"));
}

void MultiAgingBackend::disconnectDevice(int index)
{
    AgingDeviceSlot* slot = slotAt(index);
    // A slot that is already disconnected sends no signals a second time.
    if (!slot || !slot->connected)
        return;
    // The run ends with its session, at once from its wait; a run inside a
    // hand call keeps the link alive until the call returns; otherwise the
    // link closes here.
    slot->privateHand = nullptr;
    // Left at true, this flag would make setDeviceComLogEnabled(true) on the next link see no
    // change and return before giving the new hand its sink. The value in configured stays.
    slot->active.comLogEnabled = false;
    slot->connected = false;
    slot->vendorSerialNumber.clear();
    slot->c2SerialNumber.clear();
    // The flag, the pointer and the numbers are reset first, so the slot no longer reads as
    // connected while its link closes.
    slot->leases.close();
    emit deviceStateChanged(index, QStringLiteral("connected"));
    emit connectedCountChanged();
    emit deviceStateChanged(index, QStringLiteral("sn"));
    appendDeviceLog(index, tr("已断开连接"));
}

void MultiAgingBackend::setDeviceComLogEnabled(int index, bool enabled)
{
    AgingDeviceSlot* slot = slotAt(index);
    if (!slot || slot->active.comLogEnabled == enabled)
        return;
    // Both copies are set before the link is looked at, so the choice is recorded for an
    // unconnected device too.
    slot->active.comLogEnabled = enabled;
    slot->configured.comLogEnabled = enabled;
    if (!slot->connected)
        return;
    sdk::Kaldor* hand = slot->leases.hand();
    if (!hand)
        return;
    // The sink runs on a library thread and holds only the device log; its
    // lines show with the next logged event (or a read of the log), under
    // the same line cap.
    auto sink = [log = slot->log](const std::string& raw) {
        // trimmed() drops the line end that raw may carry, and text of blanks alone adds no line.
        const QString line = QString::fromLocal8Bit(raw.data(), qsizetype(raw.size())).trimmed();
        if (line.isEmpty())
            return;
        // The text is converted before the lock is taken, so the mutex is held only for the
        // append.
        std::lock_guard lock(log->mutex);
        log->appendLocked(line);
    };
    try {
        hand->SetComLog(enabled, sink);
    } catch (...) {
        qWarning() << "[MultiAgingBackend] SetComLog failed on device" << index + 1;
    }
}

bool MultiAgingBackend::isDeviceConnected(int index) const
{
    const AgingDeviceSlot* slot = slotAt(index);
    // An index outside the list reads as not connected.
    return slot && slot->connected;
}

QString MultiAgingBackend::deviceVendorSerialNumber(int index) const
{
    const AgingDeviceSlot* slot = slotAt(index);
    // Empty for a bad index, an unconnected device and a failed read alike, so an empty text does
    // not tell these apart.
    return slot ? slot->vendorSerialNumber : QString();
}

QString MultiAgingBackend::deviceC2SerialNumber(int index) const
{
    const AgingDeviceSlot* slot = slotAt(index);
    // A connected hand can have this empty while its vendor number is filled, as the two come from
    // separate queries.
    return slot ? slot->c2SerialNumber : QString();
}

} // namespace corvane::hmi
