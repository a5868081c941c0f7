// Aging runs of the multi-device test: starting and stopping, the task that
// drives one hand through its actions, and the CSV file of a run.

#include "backends/aging/MultiAgingBackend.h"

#include "app/AppPaths.h"
#include "app/FileLog.h"
#include "app/RunLog.h"
#include "backends/control/ActionConfigService.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>

#include <algorithm>
#include <exception>

namespace corvane::hmi {

namespace {

constexpr int kDefaultVelocity = 8000;
constexpr int kMaxVelocity = 32767;
constexpr int kDefaultInterval = 1000;
// Sends that fail one after another before a run counts its hand as gone.
constexpr int kMaxFailedSends = 3;

const char* const kHandRegionKeys[] = {"thumb", "index", "middle", "ring", "little", "palm", "dorsum"};
const char* const kHandRegionTitles[] = {"拇指", "食指", "中指", "无名指", "小指"};
// Values per region of a KaldorM1 row: five fingers of 16, palm and back of 25.
constexpr int kHandRegionSizes[] = {16, 16, 16, 16, 16, 25, 25};

QString productCode(sdk::ProductType type)
{
    const ProductEntry* entry = findProduct(type);
    return entry ? entry->code : QStringLiteral("unk");
}



QString exceptionText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

} // namespace

// Everything a run needs that the UI thread may change afterwards, copied
// when the run starts. Only the set-points are shared (under the slot mutex).
struct AgingRunPlan {
    sdk::ProductType type = sdk::ProductType::KaldorM1;
    int jointCount = 10;
    int torqueDefault = 300;
    QStringList actionNames;
    QList<int> stepIntervals;
    int repeatCount = 10;
    bool infiniteRepeat = false;
    int mixMode = 0;
    bool csv = false;
    bool tactile = false;
    bool current = true;
    bool error = true;
    int faceA = 0; // gripper tactile columns of the CSV header
    int faceB = 0;
};

namespace {

// Tactile cells of one CSV row: every region of the header gets exactly its
// header count of values, cut or padded with 0, so rows always match the
// header even when the device sends records of another length, fewer
// records, or none at all.
template <typename Record>
void appendTactileCells(QStringList& cells, const std::vector<Record>* records, const std::vector<int>& sizes)
{
    for (std::size_t r = 0; r < sizes.size(); ++r) {
        const auto* values = records && r < records->size() ? &(*records)[r].values : nullptr;
        for (int k = 0; k < sizes[r]; ++k)
            cells << QString::number(values && std::size_t(k) < values->size() ? int((*values)[std::size_t(k)]) : 0);
    }
}

std::vector<int> tactileSizes(const AgingRunPlan& plan)
{
    if (!plan.tactile)
        return {};
    const TactileKind tactile = productFacts(plan.type).tactile;
    if (tactile == TactileKind::Matrix)
        return std::vector<int>(std::begin(kHandRegionSizes), std::end(kHandRegionSizes));
    if (tactile == TactileKind::GripperFaces)
        return {plan.faceA, plan.faceB};
    return {};
}

} // namespace

// ---- set-points and header ----

void MultiAgingBackend::buildMixCtrlSetpoints(int jointCount, const QVariantList& torques,
                                              const QVariantList& velocities, int torqueMax, int torqueDefault,
                                              std::vector<int16_t>& torqueSetpoints,
                                              std::vector<int16_t>& velocitySetpoints)
{
    torqueSetpoints.clear();
    velocitySetpoints.clear();
    for (int j = 0; j < jointCount; ++j) {
        int torque = torqueDefault;
        if (j < torques.size())
            torque = std::clamp(torques.at(j).toInt(), 0, torqueMax);
        int velocity = kDefaultVelocity;
        if (j < velocities.size())
            velocity = std::clamp(velocities.at(j).toInt(), 0, kMaxVelocity);
        torqueSetpoints.push_back(int16_t(torque));
        velocitySetpoints.push_back(int16_t(velocity));
    }
}

QStringList MultiAgingBackend::csvHeader(sdk::ProductType type, int jointCount, int mixCtrlModeIndex,
                                         bool errorEnabled, bool tactileEnabled, int faceA, int faceB)
{
    QStringList header{QStringLiteral("时间"), QStringLiteral("循环次数"), QStringLiteral("动作序号")};
    const auto group = [&](const char* pattern) {
        for (int j = 1; j <= jointCount; ++j)
            header << QString::fromUtf8(pattern).arg(j);
    };
    group("%1#指令位置");
    group("%1#反馈位置");
    if (mixCtrlModeIndex == 2) {
        group("%1#指令速度");
        group("%1#反馈速度");
    }
    if (mixCtrlModeIndex == 1 || mixCtrlModeIndex == 2) {
        group("%1#指令电流");
        group("%1#反馈电流");
    }
    group("%1#电机电流");
    group("%1#温度");
    if (errorEnabled)
        group("%1#错误码");
    const TactileKind tactile = productFacts(type).tactile;
    if (tactileEnabled && tactile == TactileKind::Matrix) {
        for (const char* finger : kHandRegionTitles) {
            for (int k = 1; k <= 16; ++k)
                header << QStringLiteral("%1_%2").arg(QString::fromUtf8(finger)).arg(k);
        }
        for (int k = 1; k <= 25; ++k)
            header << QStringLiteral("掌心_%1").arg(k);
        for (int k = 1; k <= 25; ++k)
            header << QStringLiteral("手背_%1").arg(k);
    } else if (tactileEnabled && tactile == TactileKind::GripperFaces) {
        for (int k = 1; k <= faceA; ++k)
            header << QStringLiteral("夹爪面A_%1").arg(k);
        for (int k = 1; k <= faceB; ++k)
            header << QStringLiteral("夹爪面B_%1").arg(k);
    }
    return header;
}

// ---- configuration ----

void MultiAgingBackend::setDeviceActions(int index, const QStringList& actionNameList,
                                         const QVariantList& intervalList, int repeatCount, bool infiniteRepeat,
                                         int mixCtrlModeIndex, bool csvLogEnabled, bool tactileEnabled,
                                         bool currentEnabled, bool errorEnabled, const QVariantList& torques,
                                         const QVariantList& velocities)
{
    AgingDeviceSlot* slot = slotAt(index);
    if (!slot)
        return;
    AgingRunSettings& c = slot->configured;
    c.actionNames = actionNameList;
    c.intervals = intervalList;
    c.repeatCount = repeatCount;
    c.infiniteRepeat = infiniteRepeat;
    c.mixCtrlModeIndex = mixCtrlModeIndex;
    c.csvLogEnabled = csvLogEnabled;
    c.tactileEnabled = tactileEnabled;
    c.currentEnabled = currentEnabled;
    c.errorEnabled = errorEnabled;
    c.torques = torques;
    c.velocities = velocities;
    setRunSetpoints(*slot);
}

void MultiAgingBackend::applyDeviceMixCtrlInputs(int index, const QVariantList& torques,
                                                 const QVariantList& velocities)
{
    AgingDeviceSlot* slot = slotAt(index);
    if (!slot)
        return;
    slot->configured.torques = torques;
    slot->configured.velocities = velocities;
    setRunSetpoints(*slot);
}

// A running mixed-control test takes the configured set-points at its next
// step. They are built outside the lock and exchanged under it; the run
// copies them under the same lock at the start of every step.
void MultiAgingBackend::setRunSetpoints(AgingDeviceSlot& slot)
{
    if (!slot.running || (slot.active.mixCtrlModeIndex != 1 && slot.active.mixCtrlModeIndex != 2))
        return;
    const sdk::ProductType type = agingProductType(slot.productIndex);
    const ProductEntry& facts = productFacts(type);
    std::vector<int16_t> torques, velocities;
    buildMixCtrlSetpoints(facts.jointCount, slot.configured.torques, slot.configured.velocities,
                          facts.agingMixTorqueMax, facts.agingMixTorqueDefault, torques, velocities);
    std::lock_guard lock(slot.mutex);
    slot.active.torqueSetpoints.swap(torques);
    slot.active.velocitySetpoints.swap(velocities);
}

QVariantList MultiAgingBackend::deviceConfiguredTorques(int index) const
{
    const AgingDeviceSlot* slot = slotAt(index);
    return slot ? slot->configured.torques : QVariantList();
}

QVariantList MultiAgingBackend::deviceConfiguredVelocities(int index) const
{
    const AgingDeviceSlot* slot = slotAt(index);
    return slot ? slot->configured.velocities : QVariantList();
}

bool MultiAgingBackend::isAgingRunning(int index) const
{
    const AgingDeviceSlot* slot = slotAt(index);
    return slot && slot->running;
}

int MultiAgingBackend::agingCount(int index) const
{
    const AgingDeviceSlot* slot = slotAt(index);
    return slot ? slot->cycleCount.load() : 0;
}

QString MultiAgingBackend::deviceCsvFilePath(int index) const
{
    const AgingDeviceSlot* slot = slotAt(index);
    return slot && slot->csvLog ? slot->csvLog->filePath() : QString();
}

bool MultiAgingBackend::deviceCsvFileFailed(int index) const
{
    const AgingDeviceSlot* slot = slotAt(index);
    return slot && slot->csvLog && slot->csvLog->failed();
}

FileLog* MultiAgingBackend::deviceCsvWriter(int index) const
{
    const AgingDeviceSlot* slot = slotAt(index);
    return slot && slot->csvLog ? slot->csvLog->writer() : nullptr;
}

void MultiAgingBackend::startAll()
{
    for (int i = 0; i < int(slots_.size()); ++i) {
        AgingDeviceSlot* slot = slots_[std::size_t(i)].get();
        if (!slot->connected || slot->running)
            continue;
        const AgingRunSettings c = slot->configured;
        startStopAging(i, c.actionNames, c.intervals, c.repeatCount, c.infiniteRepeat, c.mixCtrlModeIndex,
                       c.csvLogEnabled, c.tactileEnabled, c.currentEnabled, c.errorEnabled, c.torques, c.velocities);
    }
}

void MultiAgingBackend::stopAll()
{
    for (const SlotPtr& slot : slots_)
        slot->run.stop();
}

// ---- start and stop ----

void MultiAgingBackend::startStopAging(int index, const QStringList& actionNameList, const QVariantList& intervalList,
                                       int repeatCount, bool infiniteRepeat, int mixCtrlModeIndex, bool csvLogEnabled,
                                       bool tactileEnabled, bool currentEnabled, bool errorEnabled,
                                       const QVariantList& torques, const QVariantList& velocities)
{
    AgingDeviceSlot* slot = slotAt(index);
    if (!slot)
        return;
    if (slot->running) {
        slot->run.stop();
        return;
    }
    const int n = index + 1;
    // The run holds a lease: the link stays open until its last call.
    const HandLease lease = slot->leases.lease();
    // A hand whose link was lost (its run ended with the disconnect line)
    // counts as not connected: a start would end at once and show the path of
    // a file that is never written.
    if (!slot->connected || !lease.isLive() || !lease.hand() || lease.hand()->connected.load() == 0) {
        emit errorOccurred(tr("老化测试"), tr("设备 %1 未连接").arg(n));
        return;
    }

    auto* store = ActionConfigService::instance();
    QList<int> stepIntervals;
    for (int i = 0; i < actionNameList.size(); ++i) {
        const QString& name = actionNameList.at(i);
        if (!store || name.isEmpty() || name == QLatin1String("None"))
            continue;
        if (store->actionPositions(name).empty())
            continue;
        stepIntervals << (i < intervalList.size() ? intervalList.at(i).toInt() : kDefaultInterval);
    }
    if (stepIntervals.isEmpty()) {
        emit errorOccurred(tr("老化测试"), tr("设备 %1 未选择任何动作").arg(n));
        return;
    }

    const sdk::ProductType type = agingProductType(slot->productIndex);
    const ProductEntry& facts = productFacts(type);
    AgingRunSettings& a = slot->active;
    a.actionNames = actionNameList;
    a.stepIntervals = stepIntervals;
    a.repeatCount = repeatCount;
    a.infiniteRepeat = infiniteRepeat;
    a.mixCtrlModeIndex = mixCtrlModeIndex;
    a.csvLogEnabled = csvLogEnabled;
    a.tactileEnabled = tactileEnabled;
    a.currentEnabled = currentEnabled;
    a.errorEnabled = errorEnabled;
    {
        std::vector<int16_t> tq, vel;
        buildMixCtrlSetpoints(facts.jointCount, torques, velocities, facts.agingMixTorqueMax,
                              facts.agingMixTorqueDefault, tq, vel);
        std::lock_guard lock(slot->mutex);
        a.torqueSetpoints.swap(tq);
        a.velocitySetpoints.swap(vel);
    }

    AgingRunPlan plan;
    plan.type = type;
    plan.jointCount = jointCountForType(type);
    plan.torqueDefault = facts.agingMixTorqueDefault;
    plan.actionNames = actionNameList;
    plan.stepIntervals = stepIntervals;
    plan.repeatCount = repeatCount;
    plan.infiniteRepeat = infiniteRepeat;
    plan.mixMode = mixCtrlModeIndex;
    plan.csv = csvLogEnabled;
    plan.tactile = tactileEnabled;
    plan.current = currentEnabled;
    plan.error = errorEnabled;

    slot->cycleCount = 0;
    slot->running = true;

    if (csvLogEnabled && slot->csvLog) {
        if (productFacts(type).tactile == TactileKind::GripperFaces && tactileEnabled) {
            if (auto* tactile = dynamic_cast<sdk::ITactileSensor1DU16*>(lease.hand())) {
                try {
                    plan.faceA = int(tactile->GetTactilePointCount(1));
                    plan.faceB = int(tactile->GetTactilePointCount(2));
                } catch (...) {
                    plan.faceA = plan.faceB = 0;
                }
            }
        }
        openCsvFile(index, *slot, plan);
    }

    emit deviceStateChanged(index, QStringLiteral("running"));
    emit anyRunningChanged();
    appendDeviceLog(index, tr("测试开始 [混合控制=%1, CSV日志=%2]").arg(mixCtrlModeIndex).arg(csvLogEnabled ? 1 : 0));

    SlotPtr owner = slots_[std::size_t(index)];
    slot->run = runs_.start(
        [this, owner, lease, plan](TaskContext& context) { runAgingLoop(context, owner, lease, plan); },
        lease.session());
}

// ---- CSV file ----

void MultiAgingBackend::openCsvFile(int index, AgingDeviceSlot& slot, const AgingRunPlan& plan)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString serial = slot.c2SerialNumber.trimmed();
    if (serial.isEmpty())
        serial = slot.vendorSerialNumber.trimmed();
    // Device texts may hold anything: the cleaning also takes out control
    // characters and leaves "unknown" for an empty text.
    serial = sanitizeFileComponent(serial);
    const QString firmware = sanitizeFileComponent(slot.firmwareVersion.trimmed());
    // One pass over all placeholders, so a "%" in a device text stays as it is.
    const QString base = QStringLiteral("%1_aging_dev%2_%3_f%4_%5")
                             .arg(productCode(plan.type), QString::number(index + 1), serial, firmware, stamp);
    const QString folder = exportDir() + QStringLiteral("/aging_test");
    QDir().mkpath(folder);
    // Two runs started within one second would otherwise share one file.
    const QString name = FileLog::freeBaseName(folder, base);

    // The run shows a failure of its file once: a device log line, a toast,
    // and the path no longer shown as good.
    std::weak_ptr<AgingDeviceSlot> weak = slots_[std::size_t(index)];
    slot.csvLog->setFailureReport(this, [this, weak](const QString& path, const QString& reason) {
        const SlotPtr s = weak.lock();
        const int at = s ? indexOf(s.get()) : -1;
        if (at < 0)
            return;
        qWarning().noquote() << "[MultiAgingBackend] device" << at + 1 << reason;
        const QString message = tr("CSV 写入失败: %1").arg(path);
        appendDeviceLog(at, message);
        emit deviceStateChanged(at, QStringLiteral("csvpath"));
        emit errorOccurred(tr("老化测试"), message);
    });
    // A writer still writing the previous run's last rows finishes on its own.
    slot.csvLog->begin(folder, name,
                       csvHeader(plan.type, plan.jointCount, plan.mixMode, plan.error, plan.tactile, plan.faceA,
                                 plan.faceB));
    slot.csvWriterRunning = true;
    emit deviceStateChanged(index, QStringLiteral("csvpath"));
}

// ---- posts to the UI thread ----

void MultiAgingBackend::post(TaskContext& context, const SlotPtr& slot, std::function<void(int index)> fn)
{
    // Pending posts die with this object. The slot is looked up again when
    // the post runs, so it reaches the slot's current index, and a slot
    // removed meanwhile drops it.
    std::weak_ptr<AgingDeviceSlot> weak = slot;
    context.post([this, weak, fn = std::move(fn)] {
        const SlotPtr s = weak.lock();
        const int index = s ? indexOf(s.get()) : -1;
        if (index >= 0)
            fn(index);
    });
}

void MultiAgingBackend::postLog(TaskContext& context, const SlotPtr& slot, const QString& line)
{
    post(context, slot, [this, line](int index) { appendDeviceLog(index, line); });
}

// ---- the run ----

namespace {

// The positions of the plan's actions, each fitted to the joint count;
// names without an action are left out.
std::vector<std::vector<uint16_t>> agingSequence(const AgingRunPlan& plan)
{
    std::vector<std::vector<uint16_t>> sequence;
    auto* store = ActionConfigService::instance();
    for (const QString& name : plan.actionNames) {
        if (!store)
            break;
        if (name.isEmpty() || name == QLatin1String("None"))
            continue;
        std::vector<uint16_t> positions = store->actionPositions(name);
        if (positions.empty())
            continue;
        positions.resize(std::size_t(plan.jointCount), 0);
        sequence.push_back(std::move(positions));
    }
    return sequence;
}

// What the hand answered to one step's command.
struct AgingFeedback {
    std::vector<int> position, velocity, current;
    bool hasFeedback = false;
};

// Sends one step in the plan's mixed-control mode; throws what the hand throws.
AgingFeedback sendAgingStep(sdk::Kaldor* hand, const AgingRunPlan& plan, const std::vector<uint16_t>& positions,
                            const std::vector<int16_t>& torques, const std::vector<int16_t>& velocities)
{
    const int n = plan.jointCount;
    AgingFeedback fb;
    fb.position.assign(std::size_t(n), 0);
    fb.velocity.assign(std::size_t(n), 0);
    fb.current.assign(std::size_t(n), 0);
    if (plan.mixMode == 0) {
        const std::vector<int16_t> answer = hand->SetAllJointPositions(positions);
        for (std::size_t j = 0; j < answer.size() && j < std::size_t(n); ++j)
            fb.position[j] = answer[j];
        return fb;
    }
    const std::vector<uint16_t> tq(torques.begin(), torques.end());
    const std::vector<sdk::JointFeedback> answer = plan.mixMode == 2 ? hand->MixControlByPVT(positions, velocities, tq)
                                                                     : hand->MixControlByPT(positions, tq);
    fb.hasFeedback = !answer.empty();
    for (const sdk::JointFeedback& joint : answer) {
        const int id = joint.jointId();
        if (id < 1 || id > n)
            continue;
        if (joint.position)
            fb.position[std::size_t(id - 1)] = *joint.position;
        if (joint.velocity)
            fb.velocity[std::size_t(id - 1)] = *joint.velocity;
        if (joint.current)
            fb.current[std::size_t(id - 1)] = *joint.current;
    }
    return fb;
}

// The row's command and feedback cells: cycle, step, positions sent and read,
// then velocities and torques with their feedback as the mode has them.
QStringList commandCells(int cycle, std::size_t step, const AgingRunPlan& plan, const std::vector<uint16_t>& positions,
                         const std::vector<int16_t>& torques, const std::vector<int16_t>& velocities,
                         const AgingFeedback& fb)
{
    QStringList cells;
    cells.reserve(3 + 12 * plan.jointCount);
    cells << QString::number(cycle) << QString::number(step);
    for (uint16_t p : positions)
        cells << QString::number(p);
    for (int v : fb.position)
        cells << QString::number(v);
    if (plan.mixMode == 2) {
        for (int16_t v : velocities)
            cells << QString::number(v);
        for (int v : fb.velocity)
            cells << QString::number(fb.hasFeedback ? v : 0);
    }
    if (plan.mixMode == 1 || plan.mixMode == 2) {
        for (int16_t v : torques)
            cells << QString::number(v);
        for (int v : fb.current)
            cells << QString::number(fb.hasFeedback ? v : 0);
    }
    return cells;
}

template <typename Values>
QVariantList toVariantList(const Values& values)
{
    QVariantList list;
    list.reserve(qsizetype(values.size()));
    for (const auto& v : values)
        list << int(v);
    return list;
}

// A read that throws counts as an empty answer.
template <typename Read>
auto readOrEmpty(Read read) -> decltype(read())
{
    try {
        return read();
    } catch (...) {
        return {};
    }
}

} // namespace

void MultiAgingBackend::appendAgingReadings(TaskContext& context, const SlotPtr& owner, const AgingRunPlan& plan,
                                            sdk::Kaldor* hand, QStringList& cells)
{
    const int n = plan.jointCount;
    const auto appendRead = [&](const auto& values) {
        for (int j = 0; j < n; ++j)
            cells << QString::number(std::size_t(j) < values.size() ? int(values[std::size_t(j)]) : 0);
    };

    std::vector<int16_t> currents;
    if (plan.current) {
        currents = readOrEmpty([hand] { return hand->GetAllJointMotorCurrent(); });
        if (!currents.empty())
            post(context, owner, [this, list = toVariantList(currents)](int index) { emit currentDataUpdated(index, list); });
    }
    appendRead(currents);

    const std::vector<int16_t> temperatures = readOrEmpty([hand] { return hand->GetAllJointMotorTemperature(); });
    if (!temperatures.empty())
        post(context, owner,
             [this, list = toVariantList(temperatures)](int index) { emit temperatureDataUpdated(index, list); });
    appendRead(temperatures);

    // With error codes off the header has no error columns, and the
    // row carries none either.
    if (plan.error) {
        const sdk::JointMotorErrorReports errors = readOrEmpty([hand] { return hand->GetAllJointMotorErrorReport(); });
        std::vector<uint16_t> codes(errors.begin(), errors.end());
        if (!codes.empty())
            post(context, owner, [this, list = toVariantList(codes)](int index) { emit errorDataUpdated(index, list); });
        appendRead(codes);
    }
}

void MultiAgingBackend::readAgingTactile(TaskContext& context, const SlotPtr& owner, const AgingRunPlan& plan,
                                         sdk::Kaldor* hand, QStringList* cells)
{
    auto* m1 = dynamic_cast<sdk::KaldorM1*>(hand);
    const bool faces = productFacts(plan.type).tactile == TactileKind::GripperFaces;
    auto* u16 = faces ? dynamic_cast<sdk::ITactileSensor1DU16*>(hand) : nullptr;

    QVariantMap map;
    bool read = true;
    std::vector<sdk::TactileSensorData> records8;
    std::vector<sdk::TactileSensorDataU16> records16;
    const auto insertRecords = [&map](auto& records, std::size_t most) {
        if (records.size() > most)
            records.resize(most);
        for (std::size_t r = 0; r < records.size(); ++r) {
            QVariantList values;
            for (auto v : records[r].values)
                values << int(v);
            map.insert(QString::fromLatin1(kHandRegionKeys[r]), values);
        }
    };
    try {
        if (m1) {
            records8 = m1->GetAllTactileSensorData();
            insertRecords(records8, 7);
        } else if (u16) {
            records16 = u16->GetAllTactileDataU16();
            insertRecords(records16, 2);
        }
    } catch (...) {
        read = false;
        records8.clear();
        records16.clear();
    }
    if (read)
        post(context, owner, [this, map](int index) { emit tactileDataUpdated(index, map); });
    if (!cells)
        return;
    const std::vector<int> tactileCells = tactileSizes(plan);
    if (faces)
        appendTactileCells(*cells, u16 && read ? &records16 : nullptr, tactileCells);
    else
        appendTactileCells(*cells, m1 && read ? &records8 : nullptr, tactileCells);
}

void MultiAgingBackend::runAgingLoop(TaskContext& context, const SlotPtr& owner,
                                     const HandLease& lease, const AgingRunPlan& plan)
{
    AgingDeviceSlot& slot = *owner;
    const int n = plan.jointCount;
    sdk::Kaldor* hand = lease.hand();
    const std::shared_ptr<FileLog> writer = slot.csvLog ? slot.csvLog->sharedWriter() : nullptr;

    const auto finishWriter = [&] {
        if (slot.csvWriterRunning && writer)
            writer->stop();
        slot.csvWriterRunning = false;
    };

    const std::vector<std::vector<uint16_t>> sequence = hand ? agingSequence(plan) : std::vector<std::vector<uint16_t>>{};
    if (sequence.empty()) {
        // The writer is stopped before the run counts as ended, so a new run
        // started at once never has its writer stopped by this one.
        finishWriter();
        slot.running = false;
        post(context, owner, [this](int index) {
            emit deviceStateChanged(index, QStringLiteral("running"));
            emit anyRunningChanged();
        });
        return;
    }

    // The slot's hand link only follows the user's disconnect, which ends
    // the run quietly as a stop does; a hand whose link is lost says so
    // itself, and a hand that refuses every send is gone as well. Either ends
    // the run rather than writing rows of zeros.
    const auto linkLost = [hand] { return hand->connected.load() == 0; };
    int failedSends = 0;
    std::size_t step = 0;
    for (;;) {
        if (context.stopped())
            break;
        if (linkLost()) {
            postLog(context, owner, tr("设备断线，测试停止"));
            break;
        }
        if (step == 0) {
            if (slot.cycleCount >= plan.repeatCount && !plan.infiniteRepeat) {
                postLog(context, owner, tr("执行次数已完成"));
                break;
            }
            ++slot.cycleCount;
            post(context, owner, [this](int index) { emit deviceStateChanged(index, QStringLiteral("count")); });
        }

        const std::vector<uint16_t>& positions = sequence[step];
        std::vector<int16_t> torques, velocities;
        {
            std::lock_guard lock(slot.mutex);
            torques = slot.active.torqueSetpoints;
            velocities = slot.active.velocitySetpoints;
        }
        torques.resize(std::size_t(n), int16_t(plan.torqueDefault));
        velocities.resize(std::size_t(n), int16_t(kDefaultVelocity));

        AgingFeedback feedback;
        try {
            feedback = sendAgingStep(hand, plan, positions, torques, velocities);
            failedSends = 0;
        } catch (...) {
            postLog(context, owner, tr("发送位置异常: %1").arg(exceptionText(std::current_exception())));
            ++failedSends;
            feedback.position.assign(std::size_t(n), 0);
            feedback.velocity.assign(std::size_t(n), 0);
            feedback.current.assign(std::size_t(n), 0);
        }
        if (linkLost() || failedSends >= kMaxFailedSends) {
            postLog(context, owner, tr("设备断线，测试停止"));
            break;
        }

        QStringList cells;
        const bool csvRow = plan.csv && slot.csvWriterRunning && writer;
        if (csvRow) {
            cells = commandCells(slot.cycleCount.load(), step, plan, positions, torques, velocities, feedback);
            appendAgingReadings(context, owner, plan, hand, cells);
        }
        if (plan.tactile)
            readAgingTactile(context, owner, plan, hand, csvRow ? &cells : nullptr);

        if (!cells.isEmpty() && plan.csv && slot.csvWriterRunning && writer)
            writer->enqueueRow(cells, QDateTime::currentMSecsSinceEpoch());

        const int interval = step < std::size_t(plan.stepIntervals.size()) ? plan.stepIntervals.at(qsizetype(step))
                                                                              : kDefaultInterval;
        context.wait(interval);
        step = (step + 1) % sequence.size();
    }

    finishWriter();
    const int cycles = slot.cycleCount;
    slot.running = false;
    post(context, owner, [this, cycles](int index) {
        appendDeviceLog(index, tr("测试结束, 共循环测试%1次").arg(cycles));
        emit deviceStateChanged(index, QStringLiteral("running"));
        emit anyRunningChanged();
    });
}

} // namespace corvane::hmi
