/*
 * Connects the debug page's tools to the connected hand. init() wires the page's models once; from
 * then on their signals arrive here as commands, pass the commandHand() check and run inside
 * guarded(), which turns exceptions into operator messages. A timer reads the motors and, on the
 * two tactile tabs, the sensors, and hands the values to the page models. Polling does nothing
 * until refreshFromConnection() has marked the device ready. A firmware update has the hand to
 * itself: while it runs, commands, polling and identity reads are turned away, and its end asks
 * for polling to resume.
 */
#include "backends/tests/DebugBackend.h"

#include "backends/ota/HandFirmwareUpdate.h"
#include "backends/ota/OtaBackend.h"
#include "backends/tests/SingleMotorControlBackend.h"
#include "connection/ConnectionBackend.h"
#include "poll/TactileReaders.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaType>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

namespace {

// Report rows the debug tools mark (counted from 0) and its result column.
constexpr int kReportResultColumn = 4;
constexpr int kRowCommunication1 = 2;
constexpr int kRowCommunication2 = 3;
constexpr int kRowPositionCommand = 4;
constexpr int kRowSupply1 = 5;
constexpr int kRowSupply3 = 7;
constexpr int kRowSupply4 = 8;
constexpr int kRowFingerTime1 = 13;
constexpr int kRowFingerTime2 = 14;
constexpr int kRowTemperature = 19;
constexpr int kRowGesture = 20;
constexpr int kRowAging = 21;

// Ten axis positions, one per axis in order; recv_initial_position_clicket() cuts or pads a copy
// to the connected hand's axis count.
const std::vector<uint16_t> kInitialPose{4087, 18, 3963, 2026, 4094, 4094, 2072, 4094, 39, 4093};

QString passText(bool pass) { return pass ? QStringLiteral("合格") : QStringLiteral("不合格"); }

QString versionText(const sdk::Version& v)
{
    return QStringLiteral("%1.%2.%3").arg(int(v[0])).arg(int(v[1])).arg(int(v[2]));
}

// Turns an update step into operator text. For status -1 the value in current is the error code:
// -1 means the link cannot update, anything lower is a failure code, and zero or more is the
// device's own code. An unlisted status gives an empty string, which onFirmwareProgress() does not
// log.
QString progressText(int current, int total, sdk::OtaProgressStatus status)
{
    switch (int(status)) {
    case 0:
        return DebugBackend::tr("升级成功！");
    case 1:
        return DebugBackend::tr("固件文件已加载，总包数: %1").arg(total);
    case 2:
        return DebugBackend::tr("正在请求升级...");
    case 3:
        return DebugBackend::tr("升级请求已接受，开始传输...");
    case 4:
        return DebugBackend::tr("传输进度: %1/%2").arg(current).arg(total);
    case 5:
        return DebugBackend::tr("正在发送完成请求...");
    case 6:
        return DebugBackend::tr("设备正在重启...");
    case 7:
        return DebugBackend::tr("正在验证升级结果...");
    case 8:
        return DebugBackend::tr("设备已重连");
    case 9:
        return DebugBackend::tr("第 %1 次请求未收到回复，正在重连...").arg(current);
    case -1:
        if (current == -1)
            return DebugBackend::tr("当前连接方式不支持 OTA");
        if (current < -1)
            return DebugBackend::tr("升级失败，错误码: %1").arg(current);
        return DebugBackend::tr("升级失败，设备错误码: %1").arg(current);
    default:
        return QString();
    }
}

} // namespace

DebugBackend::DebugBackend(QObject* parent)
    : QObject(parent)
    , timer_update_(new QTimer(this))
    , update_(new HandFirmwareUpdate(this))
{
    // A direct connection runs the update inside the timer's own timeout, on the timer's thread,
    // so hand reads and page updates of one tick finish before the next event is handled.
    connect(timer_update_, &QTimer::timeout, this, &DebugBackend::UpdateSlot2, Qt::DirectConnection);
    // Queued signal delivery copies arguments by their registered type; the pose vector of
    // send_all_pos_Clicked needs this entry if it is ever delivered that way.
    qRegisterMetaType<std::vector<uint16_t>>("std::vector<uint16_t>");
    connect(update_, &HandFirmwareUpdate::progress, this, &DebugBackend::onFirmwareProgress);
    connect(update_, &HandFirmwareUpdate::failed, this, [this](const QString& message) {
        const QString text = tr("升级异常: %1").arg(message);
        showOtaLog(text);
        emit errorOccurred(tr("固件升级"), text);
    });
    connect(update_, &HandFirmwareUpdate::finished, this, &DebugBackend::finishFirmwareUpdate);
    connect(update_, &HandFirmwareUpdate::abandoned, this, [this] {
        showOtaLog(tr("设备已断开"));
        qDebug() << "[DebugBackend::OTA] ABORT after delay: device disconnected";
        // Posted rather than called, so the update object has finished emitting its signal before
        // any receiver starts polling again.
        QMetaObject::invokeMethod(this, &DebugBackend::postResumePollingAfterOta, Qt::QueuedConnection);
    });
    update_->setStartDelay(kFirmwareStartDelayMs);
    // The poll leaves the hand first: announced, then waited for.
    update_->setPollPause([this](std::function<void()> idle) {
        emit pausePollingForOta();
        // With a wait installed, the continuation is moved into it and runs when the wait calls
        // it. Without one it runs at once, inside this call.
        if (pollIdleWait_)
            pollIdleWait_(std::move(idle));
        else
            idle();
    });
}

// An update whose thread has not called the library yet never does; one
// inside the call keeps its lease, and the link closes once the call has
// returned.
DebugBackend::~DebugBackend() = default;

void DebugBackend::setBeforeFirmwareCallForTests(std::function<void()> hook)
{
    update_->setBeforeCallForTests(std::move(hook));
}

// ---- properties ----

void DebugBackend::setCurrentTabIndex(int index)
{
    if (index == currentTabIndex_)
        return;
    currentTabIndex_ = index;
    emit currentTabIndexChanged();
}

void DebugBackend::setVisibleCount(int count)
{
    if (count == visibleCount_)
        return;
    visibleCount_ = count;
    emit visibleCountChanged();
}

int DebugBackend::firmwareThreadsRunning() { return HandFirmwareUpdate::callsRunning(); }

bool DebugBackend::firmwareUpdateRunning() const { return update_->isRunning(); }

bool DebugBackend::pollingActive() const { return timer_update_ && timer_update_->isActive(); }

void DebugBackend::setDeviceInfoValue(const QString& key, const QString& value)
{
    // An unchanged value raises no signal, so refreshing the same hand again does not make the
    // page re-evaluate its bindings.
    if (deviceInfo_.value(key) == QVariant(value))
        return;
    deviceInfo_.insert(key, value);
    emit deviceInfoChanged();
}

// ---- hand access ----

sdk::Kaldor* DebugBackend::hand() const { return conn_ ? conn_->hand() : nullptr; }

// Null in two cases: no hand is connected, or the connected one does not offer the private
// interface. Callers need not tell them apart.
sdk::PrivateKaldor* DebugBackend::privateHand() const { return dynamic_cast<sdk::PrivateKaldor*>(hand()); }

// Gate for operator commands. It returns null silently without a usable hand and with a warning
// during a firmware update, so a caller only has to return on null. The slot name serves the log
// alone. Polling and refreshFromConnection() make the same update check themselves.
sdk::PrivateKaldor* DebugBackend::commandHand(const char* slot) const
{
    sdk::PrivateKaldor* priv = privateHand();
    if (!priv)
        return nullptr;
    if (firmwareUpdateRunning()) {
        qWarning() << "[DebugBackend]" << slot << "refused: the firmware update holds the hand";
        return nullptr;
    }
    return priv;
}

// Runs fn at once on the calling thread and returns true only if it finished without throwing. The
// template needs a %1, which takes the reason of the failure. Callers that mark a report row do so
// on true, so a pass there means the library call returned normally.
template <typename Fn>
bool DebugBackend::guarded(const char* logPrefix, const QString& messageTemplate, Fn&& fn)
{
    QString reason;
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    } catch (...) {
        // A closed library may throw anything; the operator still hears of it.
        reason = QStringLiteral("unknown exception");
    }
    qWarning().noquote() << logPrefix << reason;
    emit errorOccurred(tr("调试"), messageTemplate.arg(reason));
    return false;
}

void DebugBackend::markReport(int row, int column, const QString& text)
{
    if (twBackend_)
        twBackend_->setMeasuredValue(row, column, text);
}

// ---- wiring ----

void DebugBackend::init(SingleMotorControlBackend* smc, SeleteWidgetBackend* sw, CurvedGraphBackend* cg,
                        TableWidgetsBackend* tw, OtaBackend* ota, PressureDisplayBackend* pdw,
                        PressureDisplayBackend* fpdw, ConnectionBackend* conn)
{
    // A second call would connect every signal again and each click would then send its command
    // twice. Models passed in a later call are therefore ignored.
    if (initialized_)
        return;
    initialized_ = true;
    conn_ = conn;
    smcBackend_ = smc;
    swBackend_ = sw;
    cgBackend_ = cg;
    twBackend_ = tw;
    otaSdk_ = ota;
    qDebug() << "[DebugBackend] init: otaSdk_=" << ota << "conn_=" << conn;
    if (ota) {
        ota->setConnectBackend(conn);
        // The firmware model keeps both callbacks and may outlive this object; the guarded pointer
        // makes them do nothing, or answer false, after its end.
        QPointer<DebugBackend> self(this);
        ota->setUpgradeCallback([self](const QString& path) {
            if (self)
                self->startFirmwareUpdateThread(path);
        });
        // The firmware tab's own hand calls (its version query) wait for the update too.
        ota->setUpdateRunningCheck([self] { return self && self->firmwareUpdateRunning(); });
        qDebug() << "[DebugBackend] init: OTA backend configured with conn and upgrade callback";
    } else {
        qWarning() << "[DebugBackend] init: otaSdk_ is NULL! OTA will not work!";
    }
    pdwBackend_ = pdw;
    fpdwBackend_ = fpdw;
    if (smc) {
        connect(smc, &SingleMotorControlBackend::setActualPosSignal, this, &DebugBackend::setActualPosClicked);
        connect(smc, &SingleMotorControlBackend::setPercentagePosSignal, this,
                &DebugBackend::setPercentagePosClicked);
        connect(smc, &SingleMotorControlBackend::flashNodeSignal, this, &DebugBackend::flashNodeClicked);
        connect(smc, &SingleMotorControlBackend::send_all_pos_signal, this, &DebugBackend::send_all_pos_Clicked);
        connect(smc, &SingleMotorControlBackend::recv_all_pos_signal, this, &DebugBackend::recv_all_pos_clicked);
        connect(smc, &SingleMotorControlBackend::setTemperatureFlag, this, &DebugBackend::setTemperatureFlagClicked);
        connect(smc, &SingleMotorControlBackend::stateTransitionSignal, this, &DebugBackend::stateTransitionClicked);
        connect(smc, &SingleMotorControlBackend::send_initial_position_signal, this,
                &DebugBackend::recv_initial_position_clicket);
        connect(smc, &SingleMotorControlBackend::Aging_test_results, this,
                &DebugBackend::Aging_test_results_cliecked);
        connect(smc, &SingleMotorControlBackend::sendTestTimeFlag, this, &DebugBackend::sendTestTimeFlagClicked);
    }
    if (sw) {
        connect(sw, &SeleteWidgetBackend::readOneNodeAllAttributeSignal, this, &DebugBackend::recv_switch_clicked);
        connect(sw, &SeleteWidgetBackend::SetUpModifications, this, &DebugBackend::selete_parameters_clicked);
    }
    // Passes on the count held so far, since setAxisCount() may have run before the motor model
    // was known here.
    setAxisCount(axisCount_);
}

void DebugBackend::setAxisCount(int count)
{
    // Limits the count to 1 to 12: 0 becomes 1 and 15 becomes 12. The motor model gets this
    // number, while the page's own visible count is capped further at kMaxAxisCount.
    axisCount_ = std::clamp(count, 1, 12);
    if (smcBackend_)
        smcBackend_->setVisibleAxisCount(axisCount_);
    setVisibleCount(std::min(axisCount_, kMaxAxisCount));
}

void DebugBackend::setPollingActive(bool active)
{
    qDebug() << "[DebugBackend] setPollingActive:" << active << "timer_update_=" << timer_update_
             << "wasActive=" << pollingActive();
    if (!timer_update_)
        return;
    if (!active) {
        timer_update_->stop();
        return;
    }
    // Without a usable hand the timer is not started, and the request is not remembered: polling
    // has to be switched on again after a hand connects.
    if (!privateHand())
        return;
    // Starting an active QTimer would restart its interval, so repeated requests leave a running
    // one alone.
    if (!timer_update_->isActive())
        timer_update_->start(kUpdateIntervalMs);
    // Updates at once, so the page does not show old values for a first full interval. This also
    // happens when the timer was already running.
    UpdateSlot2();
}

// Brings the page in line with the connection, whether a hand came or went. Without a usable hand
// it falls through to resetOnDisconnect(); otherwise it reads the identity, copies it to the
// report and motor models and marks the device ready for UpdateSlot2().
void DebugBackend::refreshFromConnection()
{
    sdk::Kaldor* h = hand();
    sdk::PrivateKaldor* priv = dynamic_cast<sdk::PrivateKaldor*>(h);
    if (!conn_ || !h || !priv) {
        resetOnDisconnect();
        return;
    }
    if (firmwareUpdateRunning()) {
        // The identity is read again after the update's reconnect.
        qWarning() << "[DebugBackend] refreshFromConnection: skipped, the firmware update holds the hand";
        return;
    }
    bool identified = false;
    try {
        const sdk::VendorInfo info = h->GetVendorInfo();
        const sdk::VersionInfo ver = priv->GetVersionInfo();
        int16_t voltage = info.voltage;
        // A missing or negative voltage is shown as 24000 mV for kind 2, a value that still fits
        // int16_t. For other kinds it becomes N/A below.
        if (voltage <= 0 && ver.kind == 2)
            voltage = 24000;
        const QString software = versionText(ver.softwareVersion);
        const QString hardware = versionText(ver.hardwareVersion);
        const QString voltageText = voltage > 0 ? QStringLiteral("%1 mV").arg(voltage) : QStringLiteral("N/A");
        const QString serial = QString::fromUtf8(priv->GetProductSerialNumber().ToString());
        // The hand reads are all done before this first write. If one of them throws, the shown
        // identity and the report fields stay as they were instead of mixing two hands.
        setDeviceInfoValue(QStringLiteral("softwareVersion"), software);
        setDeviceInfoValue(QStringLiteral("hardwareVersion"), hardware);
        setDeviceInfoValue(QStringLiteral("voltage"), voltageText);
        setDeviceInfoValue(QStringLiteral("serialNumber"), serial);
        const QString model = QString::number(ver.kind);
        if (twBackend_) {
            twBackend_->sn = serial;
            twBackend_->device = model;
            twBackend_->softwareVersion = software;
            twBackend_->hardwareVersion = hardware;
        }
        // The single-motor reports print the identity whether or not the
        // page has a report tab.
        if (smcBackend_) {
            smcBackend_->serialNumber = serial;
            smcBackend_->deviceModel = model;
            smcBackend_->softwareVersion = software;
            smcBackend_->hardwareVersion = hardware;
        }
        identified = true;
    } catch (const std::exception& e) {
        qWarning() << "[DebugBackend] refreshFromConnection:" << e.what();
        emit errorOccurred(tr("调试"), tr("刷新连接信息失败: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        qWarning() << "[DebugBackend] refreshFromConnection: unknown exception";
        emit errorOccurred(tr("调试"), tr("刷新连接信息失败: %1").arg(QStringLiteral("unknown exception")));
    }
    // Set after a failed identity read as well: the hand is still linked, so polling and commands
    // go on, and only the two communication rows stay unmarked.
    deviceReady_ = true;
    if (otaSdk_)
        otaSdk_->setConnectBackend(conn_);
    if (smcBackend_)
        smcBackend_->setHandSession(conn_->handLink().session());
    // The communication rows pass only when the hand did answer.
    if (identified) {
        markReport(kRowCommunication1, kReportResultColumn, passText(true));
        markReport(kRowCommunication2, kReportResultColumn, passText(true));
    }
}

// Ends what depends on a live hand: polling, the motor model's session and a running recording.
// Only the voltage is reset; versions and serial number keep showing the last hand read. The
// recorder is stopped only if it runs, so stopRequested is not emitted for nothing.
void DebugBackend::resetOnDisconnect()
{
    deviceReady_ = false;
    if (timer_update_)
        timer_update_->stop();
    setDeviceInfoValue(QStringLiteral("voltage"), QStringLiteral("N/A"));
    if (smcBackend_)
        smcBackend_->setHandSession(HandSession::ended());
    if (cgBackend_ && cgBackend_->isRunning())
        cgBackend_->stop();
}

void DebugBackend::switchTab(int index)
{
    setCurrentTabIndex(index);
    // Opening tab 1 reads the parameters of the last chosen node again, since they may have
    // changed while another tab was open.
    if (index == 1)
        recv_switch_clicked(currentServoNode_);
}

// ---- periodic update ----

QList<int> DebugBackend::fixedLengthList(const QMap<int, QList<int>>& map, int key, int count)
{
    // Gives exactly count values whatever the hand delivered. With count 16, a list of 30 is cut
    // to its first 16, a list of 3 gets 13 zeros, and a missing key gives 16 zeros.
    const QList<int> values = map.value(key);
    QList<int> out = values.mid(0, count);
    while (out.size() < count)
        out.append(0);
    return out;
}

namespace {

// The five finger lists of either tactile frame: sensors 0 to 4, 16 values each.
template <typename Frame>
void fillFingers(Frame& frame, const QMap<int, QList<int>>& map)
{
    QList<int>* fingers[] = {&frame.thumb, &frame.indexFinger, &frame.middleFinger, &frame.ringFinger,
                             &frame.pinkyFinger};
    for (int i = 0; i < 5; ++i)
        *fingers[i] = DebugBackend::fixedLengthList(map, i, 16);
}

} // namespace

HandTactileFrame DebugBackend::handFrame(const QMap<int, QList<int>>& map)
{
    HandTactileFrame frame;
    fillFingers(frame, map);
    // Keys 5 and 6 follow the five fingers in the same map; these two areas have 25 values each
    // instead of 16.
    frame.palm = fixedLengthList(map, 5, 25);
    frame.back = fixedLengthList(map, 6, 25);
    return frame;
}

FingertipTactileFrame DebugBackend::fingertipFrame(const QMap<int, QList<int>>& map)
{
    FingertipTactileFrame frame;
    fillFingers(frame, map);
    return frame;
}

// One polling step. The motor data is read on every tab, the tactile data only while its tab is
// open, which spares the link the larger read. Motor data goes first, so if it throws, the tactile
// view keeps its previous frame for this tick.
void DebugBackend::UpdateSlot2()
{
    if (!deviceReady_ || !conn_)
        return;
    sdk::PrivateKaldor* priv = privateHand();
    if (!priv || firmwareUpdateRunning())
        return;
    try {
        readMotorData(priv);
        if (currentTabIndex_ == 5 && pdwBackend_)
            pdwBackend_->setHandData(handFrame(readTactile1D(hand(), false)));
        else if (currentTabIndex_ == 6 && fpdwBackend_)
            fpdwBackend_->setFingertipData(fingertipFrame(readTactile1D(hand(), false)));
    } catch (const std::exception& e) {
        // Only logged, unlike a failed command: an errorOccurred here would reach the operator
        // again at every tick while the fault lasts.
        qWarning() << "[DebugBackend] UpdateSlot2:" << e.what();
    } catch (...) {
        qWarning() << "[DebugBackend] UpdateSlot2: unknown exception";
    }
}

void DebugBackend::readMotorData(sdk::PrivateKaldor* priv)
{
    const std::vector<uint16_t> positions = priv->GetAllAxisPos();
    const std::vector<int8_t> temperatures = priv->GetAllAxisTemperature();
    const std::vector<int16_t> currents = priv->GetAllAxisCurrent();
    // Axis numbers are counted from 1, and the selection comes unchecked from the page. Clamping
    // before the narrowing cast keeps 0 from becoming index -1 below and large numbers from
    // wrapping.
    const auto id = uint8_t(std::clamp(currentMotorId_, 1, kMaxAxisCount));

    std::vector<int> motor;
    motor.reserve(4);
    // The motor model receives these four by position, so their order must stay: position,
    // velocity, error code, load.
    motor.push_back(int(priv->GetSingleAxisPos(id)));
    motor.push_back(int(int16_t(priv->GetSingleAxisVelocity(id))));
    motor.push_back(int(priv->GetErrorCode()));
    const std::vector<int16_t> loads = priv->GetAllAxisLoad();
    // A list too short for the axis gives 0. The signed load is passed as its 16-bit pattern, so
    // -5 arrives as 65531.
    motor.push_back(loads.size() >= id ? int(uint16_t(loads[id - 1])) : 0);

    if (smcBackend_) {
        smcBackend_->updateMotorData(motor, positions, temperatures);
        smcBackend_->updateCurrentValues(currents);
    }

    QVariantList values;
    const std::size_t shown = std::min<std::size_t>(kMaxAxisCount, currents.size());
    for (std::size_t i = 0; i < shown; ++i)
        values.append(QString::number(int(currents[i])));
    currentValues_ = values;
    emit currentValuesChanged();

    // The curves follow the recorder's own joint, which may differ from the motor selected above.
    // The additional reads are made only while recording, as they lengthen every tick.
    if (cgBackend_ && cgBackend_->isRunning()) {
        const auto j = std::size_t(std::clamp(cgBackend_->jointIndex(), 1, kMaxAxisCount));
        const int16_t single = priv->GetSingleAxisVelocity(uint8_t(j));
        const std::vector<int16_t> velocities = priv->GetAllAxisVelocity();
        const std::vector<int16_t> currentsAgain = priv->GetAllAxisCurrent();
        // Picks joint j, counted from 1, and gives 0 where the list is too short. Negative values
        // wrap in the unsigned sample: -3 is recorded as 65533.
        const auto at = [j](const auto& list) { return list.size() >= j ? quint16(list[j - 1]) : quint16(0); };
        cgBackend_->appendSample(at(positions), quint16(single), at(velocities), at(currentsAgain));
    }
}

// ---- commands ----

void DebugBackend::readAllMotorIds()
{
    sdk::PrivateKaldor* priv = commandHand("GetAllElectricMotorId");
    if (!priv)
        return;
    guarded("[DebugBackend] GetAllElectricMotorId:", tr("获取电机ID失败: %1"), [&] {
        const std::vector<uint8_t> ids = priv->GetAllElectricMotorId();
        qDebug() << "vec = " << QList<int>(ids.begin(), ids.end());
        QVariantList list;
        // Ids are shown as signed bytes: 5 stays 5, while 255 appears as -1.
        for (uint8_t id : ids)
            list.append(QString::number(int(int8_t(id))));
        motorIds_ = list;
        emit motorIdsChanged();
    });
}

void DebugBackend::on_btn_all_motorId_clicked() { readAllMotorIds(); }

void DebugBackend::setActualPosClicked(uint8_t id, uint16_t pos)
{
    sdk::PrivateKaldor* priv = commandHand("SetSingleActualAxisPos");
    if (!priv)
        return;
    guarded("[DebugBackend] SetSingleActualAxisPos:", tr("设置实际轴位置失败: %1"),
            [&] { priv->SetSingleActualAxisPos(id, pos); });
}

// Sends nothing; the next readMotorData() uses the new id and brings it into range there, so any
// number may be stored here.
void DebugBackend::flashNodeClicked(int id) { currentMotorId_ = id; }

// Reads the motors outside the timer's rhythm, on the operator's request. Because it goes through
// guarded(), a failure is reported here, where the same failure during polling is only logged.
void DebugBackend::recv_all_pos_clicked()
{
    sdk::PrivateKaldor* priv = commandHand("recv_all_pos_clicked");
    if (!priv)
        return;
    guarded("[DebugBackend] recv_all_pos_clicked:", tr("获取所有轴位置失败: %1"), [&] {
        priv->GetAllAxisPos();
        readMotorData(priv);
    });
}

void DebugBackend::setTemperatureFlagClicked(bool ret)
{
    // ret: the temperature limit was exceeded.
    markReport(kRowTemperature, kReportResultColumn, passText(!ret));
}

void DebugBackend::setPercentagePosClicked(uint8_t id, uint16_t pos)
{
    sdk::PrivateKaldor* priv = commandHand("SetSingleAxisPos");
    if (!priv)
        return;
    if (guarded("[DebugBackend] SetSingleAxisPos:", tr("设置轴位置失败: %1"),
                [&] { priv->SetSingleAxisPos(id, pos); }))
        markReport(kRowPositionCommand, kReportResultColumn, passText(true));
}

void DebugBackend::send_all_pos_Clicked(std::vector<uint16_t> pos)
{
    sdk::PrivateKaldor* priv = commandHand("SetAllAxisPos");
    if (!priv)
        return;
    if (guarded("[DebugBackend] SetAllAxisPos:", tr("设置所有轴位置失败: %1"), [&] { priv->SetAllAxisPos(pos); }))
        markReport(kRowGesture, kReportResultColumn, passText(true));
}

void DebugBackend::stateTransitionClicked(int index, QList<int> values)
{
    // The fixed indexes below need exactly three values; any other size leaves the row untouched.
    // The values are hundredths: 120, 250, 480 fill columns 7 to 10 with 4.8, 2.5, 1.2 and the
    // span 3.6.
    if (values.size() != 3)
        return;
    const double a = values.at(0);
    const double b = values.at(1);
    const double c = values.at(2);
    markReport(index, 7, QString::number(c / 100.0, 'g', 6));
    markReport(index, 8, QString::number(b / 100.0, 'g', 6));
    markReport(index, 9, QString::number(a / 100.0, 'g', 6));
    markReport(index, 10, QString::number((c - a) / 100.0, 'g', 6));
}

void DebugBackend::selfCheckResult(QList<int>)
{
    markReport(kRowSupply1, kReportResultColumn, passText(true));
    markReport(kRowSupply3, kReportResultColumn, passText(true));
    markReport(kRowSupply4, kReportResultColumn, passText(true));
}

// The gesture row is shared with send_all_pos_Clicked(), which marks it passed after each sent
// pose. The last writer wins, so a failed run replaces an earlier pass there.
void DebugBackend::Aging_test_results_cliecked(bool ret)
{
    // A run ended by a device error or a lost hand must not read as a pass.
    markReport(kRowGesture, kReportResultColumn, passText(ret));
    markReport(kRowAging, kReportResultColumn, passText(ret));
}

void DebugBackend::sendTestTimeFlagClicked(bool ret, int flag)
{
    // Test 1 (the four fingers) has the report's first timing row, test 2
    // (the thumb) its second.
    if (flag == 0)
        markReport(kRowFingerTime1, kReportResultColumn, passText(ret));
    else if (flag == 1)
        markReport(kRowFingerTime2, kReportResultColumn, passText(ret));
}

void DebugBackend::recv_initial_position_clicket()
{
    sdk::PrivateKaldor* priv = commandHand("recv_initial_position");
    if (!priv)
        return;
    guarded("[DebugBackend] recv_initial_position:", tr("设置初始位置失败: %1"), [&] {
        std::vector<uint16_t> pose = kInitialPose;
        const std::size_t n = priv->GetAllAxisAngleRange().size();
        // Fits the pose to the hand's axis count, taken from the size of its angle range list. Six
        // axes get the first six values, twelve get all ten and then 2048 twice. An empty list
        // leaves the ten values as they are.
        if (n > 0 && n < pose.size())
            pose.resize(n);
        while (n > pose.size())
            pose.push_back(2048);
        priv->SetAllAxisPos(pose);
    });
}

void DebugBackend::recv_switch_clicked(int index)
{
    // Stored before the hand is checked, so a choice made without a hand or during an update is
    // what switchTab() reads later.
    currentServoNode_ = index;
    sdk::PrivateKaldor* priv = commandHand("recv_switch_clicked");
    if (!priv || !swBackend_)
        return;
    guarded("[DebugBackend] recv_switch_clicked read params:", tr("读取设备参数失败: %1"), [&] {
        const sdk::AxisLimitPos limits = priv->GetAxisLimitPos();
        // Nodes are counted from 1. For node 0 or less the limits are skipped, but the write lock,
        // which belongs to no single node, is still read.
        if (!limits.empty() && index >= 1) {
            const auto i = std::size_t(index);
            if (limits.lower.size() >= i)
                swBackend_->setParamValue(9, double(limits.lower[i - 1]));
            if (limits.upper.size() >= i)
                swBackend_->setParamValue(11, double(limits.upper[i - 1]));
        }
        // The numbers 9, 11 and 55 are the same parameter ids that selete_parameters_clicked()
        // writes, so a change here must be matched there.
        swBackend_->setParamValue(55, double(priv->GetWriteLock()));
    });
}

void DebugBackend::selete_parameters_clicked(int id, int pid, int value)
{
    sdk::PrivateKaldor* priv = commandHand("selete_parameters");
    if (!priv)
        return;
    // The values are narrowed without a range check: 300 as an 8-bit parameter becomes 44. The
    // page has to offer only values that fit the parameter's width.
    const auto joint = uint8_t(id);
    const auto v8 = uint8_t(value);
    const auto v16 = uint16_t(value);
    guarded("[DebugBackend] selete_parameters:", tr("设置设备参数失败: %1"), [&] {
        // The parameter id picks the library call and with it the 8-bit or 16-bit value. Ids 5 and
        // 55 ignore the joint. An unlisted id sends nothing and reports no error.
        switch (pid) {
        case 5:
            priv->SetMotorIdParam(v16);
            break;
        case 9:
            priv->SetMinAngleLimit(joint, v16);
            break;
        case 11:
            priv->SetMaxAngleLimit(joint, v16);
            break;
        case 16:
            priv->SetMaxTorque(joint, v16);
            break;
        case 24:
            priv->SetMinStartupForce(joint, v8);
            break;
        case 28:
            priv->SetProtectionCurrent(joint, v8);
            break;
        case 33:
            priv->SetRunMode(joint, v8);
            break;
        case 38:
            priv->SetOverCurrentProtectTime(joint, v16);
            break;
        case 39:
            priv->SetSpeedLoopI(joint, v16);
            break;
        case 55:
            priv->SetWriteLock(v8);
            break;
        default:
            break;
        }
    });
}

// ---- firmware update ----

void DebugBackend::showOtaLog(const QString& text)
{
    if (otaSdk_)
        otaSdk_->showLog(text);
}

// The start() call stands last in the condition, so it is reached only with a connection, a hand
// and a firmware model present and no update running. Each refusal gives the operator the same
// message and emits no further signal from here.
void DebugBackend::startFirmwareUpdateThread(const QString& path)
{
    qDebug() << "[DebugBackend::OTA] startFirmwareUpdateThread called, path=" << path;
    qDebug() << "[DebugBackend::OTA] conn_=" << conn_.data() << "hand=" << hand() << "otaSdk_=" << otaSdk_.data();
    // One update at a time: a second start while one holds the hand is
    // refused like a missing hand. The update holds the lease of this link:
    // the hand it was started on, or none, never a later one.
    if (!conn_ || !hand() || !otaSdk_ || firmwareUpdateRunning() || !update_->start(conn_->lease(), path)) {
        showOtaLog(tr("设备未连接"));
        qDebug() << "[DebugBackend::OTA] ABORT: conn or hand or otaSdk is null";
        return;
    }
    qDebug() << "[DebugBackend::OTA] pausePollingForOta emitted, starting 200ms delay...";
}

void DebugBackend::onFirmwareProgress(int current, int total, int status)
{
    const QString text = progressText(current, total, sdk::OtaProgressStatus(status));
    // Success is announced before its text is logged, so receivers of otaSucceeded run ahead of
    // the log line.
    if (status == int(sdk::OtaProgressStatus::Success))
        emit otaSucceeded();
    if (!text.isEmpty())
        showOtaLog(text);
}

void DebugBackend::finishFirmwareUpdate(bool cancelled)
{
    // A cancelled update ends like one whose hand went during the wait: the
    // start control comes back and polling resumes (or stays off without a hand).
    if (cancelled)
        showOtaLog(tr("设备已断开"));
    // The start control is given back whether the update succeeded, failed or was cancelled, and
    // before polling is asked to resume.
    if (otaSdk_)
        otaSdk_->setStartUpdateEnabled(true);
    postResumePollingAfterOta();
}

bool DebugBackend::endFirmwareUpdate(int timeoutMs) { return update_->end(timeoutMs); }

// A method of its own so the abandoned handler can post it to the event loop, while
// finishFirmwareUpdate() calls it directly.
void DebugBackend::postResumePollingAfterOta() { emit resumePollingAfterOta(); }

} // namespace corvane::hmi
