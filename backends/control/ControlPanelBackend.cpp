/*
 * Holds the state behind the control panel: link state, the ranges, labels and values of the
 * current product, and the log. initForProduct() rebuilds the product state in dependency order,
 * with type, joint count and ranges first, since the value lists are computed from them.
 * setConnected() and setDeviceResponded() store the new state, stop the tester and player when the
 * link or the device is lost, wake waiting tasks, and only then notify the page. Log lines go
 * through logBuffer_ into logLines_ at once, while the change signal for the full text waits for a
 * timer.
 */
#include "backends/control/ControlPanelBackend.h"

#include "backends/control/ControlPanelHelpers.h"

#include "app/AppPaths.h"
#include "app/UserLogBuffer.h"
#include "backends/components/LogLinesModel.h"
#include "backends/control/ActionConfigService.h"
#include "backends/engineering/DirectoryHelpers.h"
#include "backends/ota/OtaBackend.h"
#include "connection/ProductCatalog.h"
#include "kaldor/kaldor.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QUrl>

#include <algorithm>

namespace corvane::hmi {

namespace kal = corvane::kaldor;
using kal::ProductType;
using namespace controlpanel;

namespace {

// Stores a property's new value and announces it only when it changed.
template <typename Owner, typename T>
void assignProperty(Owner* owner, T& field, const T& value, void (Owner::*changed)())
{
    if (field == value)
        return;
    field = value;
    emit(owner->*changed)();
}

} // namespace

// Returns true only when the vector was resized; false means either that it already fitted or that
// the input was unusable. For 10 joints, 12 positions lose their last two and 7 gain three zeros.
bool alignSequencePositionsToJointCount(std::vector<uint16_t>& positions, int jointCount)
{
    // An empty vector is refused instead of padded, since padding would invent a pose of nothing
    // but zeros.
    if (jointCount <= 0 || positions.empty()) {
        qWarning() << "alignSequencePositionsToJointCount: jointCount <= 0 or positions.empty";
        return false;
    }
    const size_t target = static_cast<size_t>(jointCount);
    if (positions.size() == target)
        return false;
    if (positions.size() > target) {
        qWarning() << "alignSequencePositionsToJointCount: positions.size() > target";
        positions.resize(target);
    } else {
        qWarning() << "alignSequencePositionsToJointCount: positions.size() < target";
        positions.resize(target, 0);
    }
    return true;
}

// ---- construction ----

ControlPanelBackend::ControlPanelBackend(QObject* parent)
    : QObject(parent)
{
    const QString logFolder = exportDir() + QStringLiteral("/system_logs");
    // The folder is made before the buffer receives its path.
    QDir().mkpath(logFolder);
    logBuffer_ = new UserLogBuffer(logFolder, this);
    logLines_ = new LogLinesModel(UserLogBuffer::kSlots, this);
    // Log lines arrive in bursts; the text is published at most every 100 ms.
    logNotifyTimer_ = new QTimer(this);
    logNotifyTimer_->setInterval(100);
    connect(logNotifyTimer_, &QTimer::timeout, this, &ControlPanelBackend::onLogNotifyTimeout);
    logNotifyTimer_->start();

    gestureWaitTimer_.setSingleShot(true);
    // Limits the wait for the hand's positions at the start of a play: after 3 seconds without
    // them the start goes on anyway.
    gestureWaitTimer_.setInterval(3000);
    connect(&gestureWaitTimer_, &QTimer::timeout, this, [this] {
        // The wait may have ended while the timer was still running; a late timeout must not start
        // the play again.
        if (!awaitingGesturePositions_)
            return;
        // Cleared before going on, so the start counts as no longer waiting while
        // continuePlayStart() runs.
        awaitingGesturePositions_ = false;
        continuePlayStart();
    });
}

ControlPanelBackend::~ControlPanelBackend()
{
    cancelActionsImport(QString());
    stopTester();
    seqStopPlay();
    logDirty_ = false;
    // The tester and the player only wait, and the stops above have woken
    // them: the members they read are declared before their groups, which end
    // first, waiting for them and dropping what they still post.
}

// ---- state ----

void ControlPanelBackend::setConnected(bool connected, HandSession session)
{
    // Taken before the early return, so a new session replaces the old one even when the state was
    // already connected.
    if (connected)
        session_ = std::move(session);
    if (connected_.load() == connected)
        return;
    connected_.store(connected);
    // Losing the link also means the device no longer answers. That is handled here, so
    // deviceRespondedChanged goes out before connectedChanged and a listener to the latter finds
    // both flags already false.
    if (!connected && deviceResponded_.load()) {
        deviceResponded_.store(false);
        stopTester();
        if (seqPlayerRunning_.load())
            seqStopPlay();
        emit deviceRespondedChanged();
    }
    // After the stops above, which keep their lines: a task they did not stop
    // (one waiting for a silent device) looks again now and ends as one that
    // lost its link; the connection's session, which ends right after a
    // disconnect, ends it too should the hand come back first.
    if (!connected) {
        session_ = HandSession::ended();
        tester_.notify();
        playTask_.notify();
    }
    emit connectedChanged();
}

void ControlPanelBackend::setDeviceResponded(bool responded)
{
    // A repeated report changes nothing, so it neither stops running tasks nor emits a signal.
    if (deviceResponded_.load() == responded)
        return;
    deviceResponded_.store(responded);
    // A silent device stops the tester and the player but leaves the connection and its session in
    // place, unlike a disconnect.
    if (!responded) {
        stopTester();
        if (seqPlayerRunning_.load())
            seqStopPlay();
    } else {
        // A task waiting for the device sees the answer at once.
        tester_.notify();
        playTask_.notify();
    }
    emit deviceRespondedChanged();
}

void ControlPanelBackend::setCsvLogEnabled(bool enabled)
{
    assignProperty(this, csvLogEnabled_, enabled, &ControlPanelBackend::csvLogEnabledChanged);
}

void ControlPanelBackend::setCsvLogPath(const QString& path)
{
    assignProperty(this, csvLogPath_, path, &ControlPanelBackend::csvLogPathChanged);
}

void ControlPanelBackend::setActionCsvLogEnabled(bool enabled)
{
    assignProperty(this, actionCsvLogEnabled_, enabled, &ControlPanelBackend::actionCsvLogEnabledChanged);
}

void ControlPanelBackend::setActionCsvLogPath(const QString& path)
{
    assignProperty(this, actionCsvLogPath_, path, &ControlPanelBackend::actionCsvLogPathChanged);
}

// ---- product setup ----

void ControlPanelBackend::initForProduct(ProductType type)
{
    cancelActionsImport(QString());
    // Type and joint count are set first because the steps below, refillValueLists() among them,
    // read the members and not the argument.
    productType_ = type;
    jointCount_ = productJointCount(type);

    const ProductControlRanges ranges = productControlRanges(type);
    const kal::Int16Bound position = ranges.position;
    const kal::Int16Range velocity = ranges.velocity;
    const kal::Int16Range voltage = ranges.voltage;
    positionMin_ = position.min;
    positionMax_ = position.max;
    velocityMin_ = velocity.min;
    velocityMax_ = velocity.max;
    velocityDefault_ = velocity.defaultValue;
    // Torque ranges are given per joint, and the lower limit shown for the product is the one of
    // joint 1. The position, velocity and voltage limits come from the product as a whole.
    torqueMin_ = singleCtrlTorqueRange(productType_, 1).min;
    voltageMin_ = voltage.min;
    voltageMax_ = voltage.max;
    voltageDefault_ = voltage.defaultValue;
    emit controlRangesChanged();

    lastPositions_.resize(static_cast<size_t>(jointCount_), static_cast<uint16_t>(positionMin_));

    jointLabels_.clear();
    switch (type) {
    case ProductType::KaldorM1:
    case ProductType::KaldorM5:
        jointLabels_ = {tr("1#拇指自旋"), tr("2#拇指侧摆"), tr("3#拇指弯曲"), tr("4#食指侧摆"), tr("5#食指弯曲"),
                        tr("6#中指弯曲"), tr("7#无名指侧摆"), tr("8#无名指弯曲"), tr("9#小指侧摆"), tr("10#小指弯曲")};
        break;
    case ProductType::KaldorM2:
        jointLabels_ = {tr("1#食指侧摆1"),     tr("2#食指侧摆2"),     tr("3#中指侧摆1"),     tr("4#中指侧摆2"),
                        tr("5#拇指侧摆"),      tr("6#拇指自旋"),      tr("7#食指指肚弯曲"),  tr("8#中指指肚弯曲"),
                        tr("9#无名指指根弯曲"), tr("10#小指指根弯曲"), tr("11#拇指指肚弯曲"), tr("12#拇指指根弯曲")};
        break;
    case ProductType::KaldorM3:
        jointLabels_ = {tr("1#关节1"), tr("2#关节2"), tr("3#关节3"), tr("4#关节4")};
        break;
    case ProductType::KaldorM4:
        jointLabels_ = {tr("小指侧摆"),     tr("小指指根弯曲"),   tr("小指指肚弯曲"),   tr("小指指尖弯曲"),
                        tr("无名指侧摆"),   tr("无名指指根弯曲"), tr("无名指指肚弯曲"), tr("无名指指尖弯曲"),
                        tr("中指侧摆"),     tr("中指指根弯曲"),   tr("中指指肚弯曲"),   tr("中指指尖弯曲"),
                        tr("食指侧摆"),     tr("食指指根弯曲"),   tr("食指指肚弯曲"),   tr("食指指尖弯曲"),
                        tr("大拇指侧摆"),   tr("大拇指指根弯曲"), tr("大拇指指肚弯曲"), tr("大拇指指尖弯曲")};
        break;
    case ProductType::GrapnelG1:
        jointLabels_ = {tr("1#夹爪")};
        break;
    default:
        for (int i = 1; i <= jointCount_; ++i)
            jointLabels_ << tr("%1#关节").arg(i);
        break;
    }
    // The label tables follow the catalogue; a catalogue with other counts still gets one label per joint.
    while (jointLabels_.size() < jointCount_)
        jointLabels_ << tr("%1#关节").arg(jointLabels_.size() + 1);
    // The opposite case: with 12 labels for 10 joints, the last two are dropped. After both loops
    // there is exactly one label per joint.
    while (jointLabels_.size() > jointCount_)
        jointLabels_.removeLast();

    sliderValues_.clear();
    dataLabels_.clear();
    for (int i = 0; i < jointCount_; ++i) {
        // Sliders start at the lower position limit, while the data labels show 0 until
        // updateDataLabels() receives positions.
        sliderValues_.append(positionMin_);
        dataLabels_.append(0);
    }
    emit jointCountChanged();
    emit sliderValuesChanged();
    emit dataLabelsChanged();

    // The mixed torque list serves as the measure because refillValueLists() gives it one entry
    // per joint for every product, whereas the single-motor lists stay empty without
    // motorSetPoints.
    if (jointCount_ != mixCtrlTorqueValues_.size()) {
        refillValueLists();
        emit mixCtrlTorqueValuesChanged();
        emit mixCtrlVelocityValuesChanged();
        if (productFacts(type).motorSetPoints) {
            emit singleCtrlVelocityValuesChanged();
            emit singleCtrlTorqueValuesChanged();
            emit singleCtrlVoltageValuesChanged();
        }
    }

    if (ActionConfigService* store = ActionConfigService::instance()) {
        // This method can run again for another product; the unique connection keeps the name
        // change from being announced once more per run. It is made before the load so that the
        // signals of that load already arrive.
        connect(store, &ActionConfigService::actionMapChanged, this, &ControlPanelBackend::actionNamesChanged,
                Qt::UniqueConnection);
        store->loadForProduct(productType_, jointCount_);
    }

    // Reset before the presets are rebuilt, so an index into the old list is never applied to the
    // new one.
    selectedBuiltinPresetIndex_ = -1;
    buildBuiltinPresets();
    emit builtinPresetListChanged();
    emit selectedBuiltinPresetIndexChanged();

    actionEntries_.clear();
    // The action table starts with four rows that have no action chosen and an interval of 1000
    // each.
    for (int i = 0; i < 4; ++i)
        actionEntries_.append(QVariantMap{{QStringLiteral("name"), QString()}, {QStringLiteral("interval"), 1000}});
    emit actionEntriesChanged();

    loadSequenceStore();

    appendLog(tr("机型初始化：%1，%2 轴").arg(QString::fromStdString(productDisplayName(productType_))).arg(jointCount_));
    appendLog(tr("系统启动完成"));
    appendLog(tr("所有模块初始化成功"));
    appendLog(tr("就绪等待用户操作"));
}

// Relies on productType_, jointCount_, velocityDefault_ and voltageDefault_ being set for the new
// product. It emits nothing; the caller announces the lists.
void ControlPanelBackend::refillValueLists()
{
    mixCtrlTorqueValues_.clear();
    mixCtrlVelocityValues_.clear();
    singleCtrlVelocityValues_.clear();
    singleCtrlTorqueValues_.clear();
    singleCtrlVoltageValues_.clear();
    // Counts from 1 because the torque ranges are looked up by joint number. Torque defaults may
    // differ from joint to joint, while velocity and voltage use one product-wide default.
    for (int j = 1; j <= jointCount_; ++j) {
        mixCtrlTorqueValues_.append(int(mixCtrlTorqueRange(productType_, uint8_t(j)).defaultValue));
        mixCtrlVelocityValues_.append(velocityDefault_);
        if (productFacts(productType_).motorSetPoints) {
            singleCtrlVelocityValues_.append(velocityDefault_);
            singleCtrlTorqueValues_.append(int(singleCtrlTorqueRange(productType_, uint8_t(j)).defaultValue));
            singleCtrlVoltageValues_.append(voltageDefault_);
        }
    }
}

// Takes only a set with exactly one position per joint. Any other size is dropped and the labels
// keep their last values, so they never mix two readings.
void ControlPanelBackend::updateDataLabels(const std::vector<uint16_t>& positions)
{
    if (static_cast<int>(positions.size()) != jointCount_)
        return;
    for (int i = 0; i < jointCount_; ++i)
        dataLabels_[i] = int(positions[static_cast<size_t>(i)]);
    emit dataLabelsChanged();
}

// Moves the sliders and also records the positions in lastPositions_. A longer vector is cut to
// the joint count, and a shorter one is refused, as it would leave lastPositions_ incomplete.
void ControlPanelBackend::syncSliders(const std::vector<uint16_t>& positions)
{
    if (static_cast<int>(positions.size()) < jointCount_)
        return;
    lastPositions_.assign(positions.begin(), positions.begin() + jointCount_);
    for (int i = 0; i < jointCount_ && i < sliderValues_.size(); ++i)
        sliderValues_[i] = int(positions[static_cast<size_t>(i)]);
    emit sliderValuesChanged();
}

// Changes only what the sliders show and leaves lastPositions_ alone, unlike syncSliders(). A
// short vector is accepted: 4 positions on a 10-joint hand move the first four sliders and the
// rest stay put.
void ControlPanelBackend::mirrorToSliders(const std::vector<uint16_t>& positions)
{
    const int n = std::min<int>(jointCount_, static_cast<int>(positions.size()));
    for (int i = 0; i < n && i < sliderValues_.size(); ++i)
        sliderValues_[i] = int(positions[static_cast<size_t>(i)]);
    emit sliderValuesChanged();
}

// ---- log and folders ----

QString ControlPanelBackend::logText() const
{
    return logBuffer_ ? logBuffer_->text() : QString();
}

void ControlPanelBackend::appendLog(const QString& message)
{
    appendLogLine(QStringLiteral("[") + QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"))
                  + QStringLiteral("] ") + message);
}

// Stores the line as given, without a time stamp; appendLog() adds one. Empty lines are dropped.
void ControlPanelBackend::appendLogLine(const QString& message)
{
    if (message.isEmpty())
        return;
    if (logBuffer_->appendLine(message))
        logBuffer_->flushBatch();
    // The line as the buffer keeps it (cut, with its notice).
    logLines_->appendLines(logBuffer_->linesSince(logPublished_));
    // Marks how far the model has been filled, so the next call fetches only the lines added after
    // this point.
    logPublished_ = logBuffer_->totalLines();
    // Only flagged here: 50 lines within one 100 ms interval lead to a single logTextChanged from
    // onLogNotifyTimeout().
    logDirty_ = true;
}

void ControlPanelBackend::onLogNotifyTimeout()
{
    if (!logDirty_)
        return;
    // Cleared before the signal, so a line logged by a slot during the emit sets the flag again
    // and is announced at the next tick.
    logDirty_ = false;
    emit logTextChanged();
}

void ControlPanelBackend::clearLog()
{
    logBuffer_->clear();
    logLines_->clear();
    // Read after the clearing, so the mark agrees with the buffer's count and the next append
    // publishes just its own lines.
    logPublished_ = logBuffer_->totalLines();
    // The signal follows directly, so the timer has nothing left to announce.
    logDirty_ = false;
    emit logTextChanged();
}

void ControlPanelBackend::saveLog(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString local = toLocalFilePath(path);
    // The buffer answers 0 for a saved file and 1 when there was nothing new to write; any other
    // value is treated as a write failure.
    switch (logBuffer_->saveTo(local)) {
    case 0:
        emit showInfo(tr("提示"), QStringLiteral("日志保存成功：%1").arg(local));
        break;
    case 1:
        emit showInfo(tr("提示"), QStringLiteral("暂无新日志内容可保存"));
        break;
    default:
        emit showWarning(tr("保存失败"), QStringLiteral("写入文件失败，请检查路径权限"));
        break;
    }
}

QString ControlPanelBackend::suggestManualSaveFileName() const
{
    // Handed out as a URL string, the form in which a QML file dialog takes its file.
    return toFileDialogUrl(logBuffer_->manualSaveFilePath());
}

QString ControlPanelBackend::getActionsDirectory() const
{
    return ensureDirectory(exportDir() + QStringLiteral("/Actions"));
}

QString ControlPanelBackend::getSequencesDirectory() const
{
    return ensureDirectory(exportDir() + QStringLiteral("/Sequences"));
}

QString ControlPanelBackend::getSystemLogDirectory() const
{
    // The same folder the constructor gave to logBuffer_; the two paths have to be changed
    // together.
    return ensureDirectory(exportDir() + QStringLiteral("/system_logs"));
}

QString ControlPanelBackend::toFileDialogUrl(const QString& local_dir) const
{
    if (local_dir.isEmpty())
        return QString();
    return QUrl::fromLocalFile(local_dir).toString();
}

void ControlPanelBackend::setLogDeviceInfo(const QString& product, const QString& serialNumber,
                                           const QString& firmware)
{
    logBuffer_->setDeviceInfo(product, serialNumber, firmware);
}

} // namespace corvane::hmi
