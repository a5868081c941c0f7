// The sequence store of the control hub: the file per joint count, its
// seeding from the bundled samples, and the editing, import and export of the
// current sequence. Every change is written to the file first and replaces the
// store in memory only after the write succeeded.

#include "backends/control/ActionConfigService.h"
#include "backends/control/ControlPanelBackend.h"

#include "app/AppPaths.h"
#include "app/ReadFile.h"
#include "app/SaveFile.h"
#include "backends/ota/OtaBackend.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace corvane::hmi {

namespace {

// Keys of a step in the sequence files. Existing files depend on them, so a renamed key would no
// longer be found on reading.
const QString kSource = QStringLiteral("source");
const QString kName = QStringLiteral("name");
const QString kDelay = QStringLiteral("delay_ms");
const QString kPositions = QStringLiteral("positions");
const QString kGesture = QStringLiteral("gesture_id");
const QString kHandType = QStringLiteral("hand_type");

// Accepts a JSON number without a fraction that fits an int: 3.0 passes, 3.5 and the string "3" do
// not. On refusal *out keeps its value.
bool wholeInt32(const QJsonValue& v, int* out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The range is checked before the cast, because converting a double that does not fit into an
    // int is undefined.
    if (!std::isfinite(d) || std::floor(d) != d || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return false;
    *out = static_cast<int>(d);
    return true;
}

// One stored position: a whole number in 0..65535. Anything else is refused
// (false): a value outside that range instead of being wrapped into another
// pose, a fraction or a non-number instead of reading as 0, which would drive
// the joint to its end.
bool readPosition(const QJsonValue& v, uint16_t* out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || d < 0 || d > 65535)
        return false;
    *out = static_cast<uint16_t>(d);
    return true;
}

bool readPositions(const QJsonArray& array, std::vector<uint16_t>* out)
{
    // Collected in a local vector, so one bad value refuses the whole array and leaves *out as it
    // was. An empty array is accepted and gives no positions.
    std::vector<uint16_t> positions;
    positions.reserve(static_cast<size_t>(array.size()));
    for (const QJsonValue& v : array) {
        uint16_t p = 0;
        if (!readPosition(v, &p))
            return false;
        positions.push_back(p);
    }
    *out = std::move(positions);
    return true;
}

// Keeps a step delay within 0 and kMaxStepDelayMs; -20 becomes 0. Loading, adding, editing and
// importing steps go through it.
int holdDelay(int delayMs)
{
    return std::clamp(delayMs, 0, ControlPanelBackend::kMaxStepDelayMs);
}

// Creates the folder on the way, so callers can build paths below it without checking.
QString sequencesRootDir()
{
    const QString root = appDataDir() + QStringLiteral("/sequences");
    QDir().mkpath(root);
    return root;
}

} // namespace

// Joint counts without a folder of their own share the file directly under the root. The same
// relative path is used below the bundled samples, so both trees need the same layout.
QString ControlPanelBackend::sequenceFileRelativePath(int jointCount)
{
    switch (jointCount) {
    case 1: return QStringLiteral("grapnel_g3/sequences.json");
    case 4: return QStringLiteral("kaldor_m3/sequences.json");
    case 10: return QStringLiteral("kaldor_m1/sequences.json");
    case 12: return QStringLiteral("kaldor_k12/sequences.json");
    case 20: return QStringLiteral("kaldor_m4/sequences.json");
    default: return QStringLiteral("sequences.json");
    }
}

QString ControlPanelBackend::sequenceFilePath() const
{
    return sequencesRootDir() + QLatin1Char('/') + sequenceFileRelativePath(jointCount_);
}

bool ControlPanelBackend::isValidStepSource(const QString& source)
{
    return source == QLatin1String("action") || source == QLatin1String("preset") || source == QLatin1String("inline");
}

// Looks the positions up at the time of the call. An empty result covers an unknown name, a
// missing service, a preset known by gesture id alone, and the source "inline", which has nothing
// to look up.
std::vector<uint16_t> ControlPanelBackend::resolveStepPositions(const QString& source, const QString& name) const
{
    if (source == QLatin1String("action")) {
        ActionConfigService* store = ActionConfigService::instance();
        return store ? store->actionPositions(name) : std::vector<uint16_t>();
    }
    if (source == QLatin1String("preset")) {
        for (const BuiltinPreset& p : builtinPresets_)
            if (p.name == name && !p.positions.empty())
                return p.positions;
    }
    return {};
}

// Complements resolveStepPositions for presets without positions. -1 means either that the name is
// unknown or that the preset is a pose.
static int presetGesture(const std::vector<ControlPanelBackend::BuiltinPreset>& presets, const QString& name)
{
    for (const auto& p : presets)
        if (p.name == name)
            return p.gestureId;
    return -1;
}

// Returns a full copy made under the lock, so a caller can edit it or write it to disk without
// holding the mutex.
std::map<QString, ControlPanelBackend::Sequence> ControlPanelBackend::snapshotSequences() const
{
    std::lock_guard lock(seqStoreMutex_);
    return sequences_;
}

QJsonArray ControlPanelBackend::stepsToJson(const Sequence& sequence) const
{
    QJsonArray steps;
    for (const SeqStep& step : sequence.steps) {
        QJsonObject obj;
        obj.insert(kSource, step.source);
        obj.insert(kName, step.name);
        obj.insert(kDelay, step.delayMs);
        // A gesture step is written with its id and without positions, even if they were fetched
        // when it was added. After a reload such a step is back to its id, and the positions have
        // to be fetched again for playing.
        if (step.gestureId >= 0) {
            obj.insert(kGesture, step.gestureId);
        } else {
            QJsonArray positions;
            for (uint16_t p : step.positions)
                positions.append(int(p));
            obj.insert(kPositions, positions);
            // The hand type of a preset is the hand selected at the moment of writing; that of an
            // action comes from the action library and is left out when empty.
            if (step.source == QLatin1String("preset")) {
                obj.insert(kHandType, leftHand_ ? QStringLiteral("left") : QStringLiteral("right"));
            } else if (step.source == QLatin1String("action")) {
                if (ActionConfigService* store = ActionConfigService::instance()) {
                    const QString hand = store->actionHandType(step.name);
                    if (!hand.isEmpty())
                        obj.insert(kHandType, hand);
                }
            }
        }
        steps.append(obj);
    }
    return steps;
}

// Reads a sequence file strictly: the first bad sequence or step refuses the whole file, and out
// is replaced after the last check has passed. Names are resolved against builtinPresets_ and the
// action library, so the presets of the product must be built before this runs.
bool ControlPanelBackend::loadSequenceFile(const QString& path, std::map<QString, Sequence>& out,
                                           QString* error) const
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const ReadResult read = readRegularFile(toLocalFilePath(path), kMaxDocumentFileBytes);
    // The caller gets a general message; the exact read error goes to the log.
    if (!read) {
        qWarning().noquote() << "[ControlPanelBackend]" << read.error;
        return fail(tr("无法打开文件"));
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(read.data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(tr("JSON 解析失败：%1").arg(parseError.errorString()));
    if (!doc.isObject())
        return fail(tr("根节点不是对象"));
    const QJsonObject root = doc.object();
    std::map<QString, Sequence> store;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QString seqName = it.key();
        if (seqName.isEmpty())
            return fail(tr("存在空的序列名"));
        if (!it.value().isArray())
            return fail(tr("序列 \"%1\" 不是数组").arg(seqName));
        const QJsonArray array = it.value().toArray();
        Sequence sequence{seqName, {}};
        for (int i = 0; i < array.size(); ++i) {
            // Steps are counted from 1 in the messages.
            const int n = i + 1;
            if (!array.at(i).isObject())
                return fail(tr("序列 \"%1\" 第 %2 步不是对象").arg(seqName).arg(n));
            const QJsonObject obj = array.at(i).toObject();
            SeqStep step;
            step.source = obj.value(kSource).toString();
            if (!isValidStepSource(step.source))
                return fail(tr("序列 \"%1\" 第 %2 步 source 非法").arg(seqName).arg(n));
            step.name = obj.value(kName).toString();
            if (step.name.isEmpty())
                return fail(tr("序列 \"%1\" 第 %2 步缺少 name").arg(seqName).arg(n));
            // A missing delay_ms keeps the default of SeqStep. One that is present must be a whole
            // number of 0 or more: 250 passes, -1, 2.5 and "250" refuse the file.
            if (obj.contains(kDelay)) {
                const QJsonValue d = obj.value(kDelay);
                const double dv = d.toDouble();
                if (!d.isDouble() || !std::isfinite(dv) || dv < 0 || std::floor(dv) != dv)
                    return fail(tr("序列 \"%1\" 第 %2 步 delay_ms 不是非负整数").arg(seqName).arg(n));
                // The limit is applied to the double first, because a value such as 1e12 would not
                // fit the cast to int.
                step.delayMs = holdDelay(dv > kMaxStepDelayMs ? kMaxStepDelayMs : static_cast<int>(dv));
            }
            int gesture = -1;
            // A missing or unusable gesture_id does not refuse the file; the step then counts as
            // one without a gesture.
            step.gestureId = wholeInt32(obj.value(kGesture), &gesture) ? gesture : -1;
            // Stored positions win over the named source, so a step keeps its pose even if the
            // action was changed or deleted since.
            if (obj.value(kPositions).isArray()) {
                if (!readPositions(obj.value(kPositions).toArray(), &step.positions))
                    return fail(tr("序列 \"%1\" 第 %2 步 positions 超出 0-65535 范围").arg(seqName).arg(n));
            } else {
                step.positions = resolveStepPositions(step.source, step.name);
            }
            // Last resort for a preset step with neither positions nor an id: the id is taken from
            // the current preset of that name. If this fails too, the step is still kept.
            if (step.positions.empty() && step.gestureId < 0 && step.source == QLatin1String("preset"))
                step.gestureId = presetGesture(builtinPresets_, step.name);
            sequence.steps.push_back(std::move(step));
        }
        store[seqName] = std::move(sequence);
    }
    // Replaced in one go at the end, so a failed load does not leave out half filled.
    out = std::move(store);
    return true;
}

bool ControlPanelBackend::writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    // QIODevice::Text asks for the line endings of the platform.
    const SaveResult saved = saveFileAtomically(path, bytes, QIODevice::Text);
    if (!saved)
        qWarning().noquote() << "[ControlPanelBackend] Cannot save:" << saved.error;
    return saved.ok;
}

bool ControlPanelBackend::saveSequenceFile(const std::map<QString, Sequence>& store, QString* error)
{
    // Once loadSequenceStore has found the file unreadable, saving is refused so that the content
    // on disk can still be repaired. Saving cannot lift this state, as the check comes before the
    // line that sets Ok.
    if (seqFileState_ == SeqFileState::Corrupt) {
        if (error)
            *error = tr("序列文件已损坏，已停止自动保存以免覆盖。请修复或删除该文件后重启程序");
        return false;
    }
    const QString path = sequenceFilePath();
    // The product folder may not exist yet, for instance when no sample was copied into it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QJsonObject root;
    for (const auto& [name, sequence] : store)
        root.insert(name, stepsToJson(sequence));
    if (!writeFileAtomically(path, QJsonDocument(root).toJson(QJsonDocument::Indented))) {
        if (error)
            *error = tr("序列保存失败：无法写入 %1").arg(path);
        return false;
    }
    seqFileState_ = SeqFileState::Ok;
    return true;
}

// The common end of the edits: writes newStore, then swaps it in together with the current name.
// On failure it has already shown the warning, so callers just skip their signals.
bool ControlPanelBackend::commitSequences(std::map<QString, Sequence> newStore, const QString& currentName,
                                          const QString& title)
{
    QString message;
    if (!saveSequenceFile(newStore, &message)) {
        emit showWarning(title, message);
        appendLog(tr("%1失败：%2").arg(title, message));
        return false;
    }
    // Taken after the file is written, so readers of the store do not wait for the disk and the
    // warning above is emitted without the lock.
    std::lock_guard lock(seqStoreMutex_);
    sequences_ = std::move(newStore);
    currentSequenceName_ = currentName;
    return true;
}

// Copies the bundled samples of the current product into the user's folder. All *.json files next
// to the sample are taken, not just sequences.json.
void ControlPanelBackend::seedSequencesFromSamples()
{
    const QString relative = sequenceFileRelativePath(jointCount_);
    const QString sampleDir =
        QFileInfo(hubExecutableDir() + QStringLiteral("/assets/sequence/") + relative).absolutePath();
    const QString targetDir = QFileInfo(sequencesRootDir() + QLatin1Char('/') + relative).absolutePath();
    QDir().mkpath(targetDir);
    const QFileInfoList samples =
        QDir(sampleDir).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Unsorted);
    for (const QFileInfo& sample : samples) {
        const QString target = targetDir + QLatin1Char('/') + sample.fileName();
        // An existing file stays untouched, otherwise the user's edits would be lost at the next
        // start.
        if (QFileInfo::exists(target))
            continue;
        const SaveResult copied = copyFileAtomically(sample.absoluteFilePath(), target);
        if (!copied)
            qWarning().noquote() << "[ControlPanelBackend] Cannot copy bundled sequence sample:" << copied.error;
    }
}

// Loads the store for the current joint count. It ends in one of three states: Ok, Missing (no
// file, which the first save turns into Ok) or Corrupt (saving blocked). In each case the store
// holds at least one sequence afterwards.
void ControlPanelBackend::loadSequenceStore()
{
    {
        std::lock_guard lock(seqStoreMutex_);
        sequences_.clear();
        currentSequenceName_.clear();
    }
    // Has to come before the exists() check: on a first start it puts the sample in place, and the
    // file is then loaded as a normal one.
    seedSequencesFromSamples();
    const QString path = sequenceFilePath();
    std::map<QString, Sequence> loaded;
    bool saveDue = false;
    QString readError;
    if (QFileInfo::exists(path)) {
        if (loadSequenceFile(path, loaded, &readError)) {
            seqFileState_ = SeqFileState::Ok;
        } else {
            // The damaged file is replaced in memory alone, by the default sequence below. The
            // Corrupt state keeps that default from being written over it.
            loaded.clear();
            seqFileState_ = SeqFileState::Corrupt;
        }
    } else {
        // Reached when seeding put no file there, because there is no sample or the copy failed. A
        // sample that exists is then read directly from the program folder.
        seqFileState_ = SeqFileState::Missing;
        const QString sample = hubExecutableDir() + QStringLiteral("/assets/sequence/") + sequenceFileRelativePath(jointCount_);
        if (QFileInfo::exists(sample) && !loadSequenceFile(sample, loaded, nullptr))
            loaded.clear();
        saveDue = true;
    }
    {
        std::lock_guard lock(seqStoreMutex_);
        sequences_ = std::move(loaded);
        // Also covers a valid file whose root object is empty. The editing methods need a current
        // sequence to work on, so one empty sequence is created and saved.
        if (sequences_.empty()) {
            const QString name = tr("默认序列");
            sequences_[name] = Sequence{name, {}};
            saveDue = true;
        }
        // The first name in the order of the map, not the one used last. begin() is valid because
        // the store was just made non-empty.
        currentSequenceName_ = sequences_.begin()->first;
    }
    // Tested before saveDue, which the default sequence may have set even for a damaged file.
    if (seqFileState_ == SeqFileState::Corrupt) {
        appendLog(tr("序列文件损坏：%1（%2）。已停止自动保存以免覆盖原文件，请修复或删除该文件后重启程序")
                      .arg(path, readError));
    } else if (saveDue) {
        QString message;
        // The block above has released the mutex by now, which snapshotSequences needs to lock it
        // again.
        if (!saveSequenceFile(snapshotSequences(), &message))
            appendLog(tr("序列初始保存失败：%1").arg(message));
    }
    // Emitted without the lock, because handlers that read the names or steps take the same mutex.
    emit sequenceNamesChanged();
    emit currentSequenceNameChanged();
    emit sequenceStepsChanged();
}

// The names come in the order of the map, sorted by QString comparison rather than by time of
// creation.
QStringList ControlPanelBackend::sequenceNames() const
{
    std::lock_guard lock(seqStoreMutex_);
    QStringList names;
    for (const auto& entry : sequences_)
        names << entry.first;
    return names;
}

QString ControlPanelBackend::currentSequenceName() const
{
    std::lock_guard lock(seqStoreMutex_);
    return currentSequenceName_;
}

// The name is not checked against the store. For an unknown one, sequenceSteps gives an empty list
// and the editing methods change nothing.
void ControlPanelBackend::setCurrentSequenceName(const QString& name)
{
    {
        std::lock_guard lock(seqStoreMutex_);
        if (currentSequenceName_ == name)
            return;
        currentSequenceName_ = name;
    }
    emit currentSequenceNameChanged();
    emit sequenceStepsChanged();
}

// Gives source, name and delay of the steps; positions and gesture ids stay inside.
QVariantList ControlPanelBackend::sequenceSteps() const
{
    std::lock_guard lock(seqStoreMutex_);
    QVariantList list;
    const auto it = sequences_.find(currentSequenceName_);
    if (it == sequences_.end())
        return list;
    for (const SeqStep& step : it->second.steps)
        list.append(QVariantMap{{QStringLiteral("source"), step.source},
                                {QStringLiteral("name"), step.name},
                                {QStringLiteral("delay"), step.delayMs}});
    return list;
}

// ---- editing ----

void ControlPanelBackend::appendSequenceStep(const QString& source, const QString& name, int delayMs,
                                             std::vector<uint16_t> positions, int gestureId)
{
    const QString title = tr("添加步骤");
    // Positions are required even when there is a gesture id, so a gesture step must have been
    // fetched from the device before it gets here.
    if (positions.empty()) {
        emit showWarning(title, tr("步骤 \"%1\" 位置数据为空").arg(name));
        return;
    }
    auto store = snapshotSequences();
    const QString current = currentSequenceName();
    const auto it = store.find(current);
    if (it == store.end())
        return;
    // The message spells out 1024, so it has to change together with kMaxSequenceSteps.
    if (it->second.steps.size() >= static_cast<size_t>(kMaxSequenceSteps)) {
        emit showWarning(title, tr("序列步骤数已达上限（1024）"));
        return;
    }
    it->second.steps.push_back(SeqStep{source, name, holdDelay(delayMs), std::move(positions), gestureId});
    if (commitSequences(std::move(store), current, title))
        emit sequenceStepsChanged();
}

// Adds a step at once if its positions are known here. A preset known by gesture id takes a
// detour: its data is parked, the positions are requested from the device, and
// onHandGesturePositionsFetched completes the step.
void ControlPanelBackend::seqAddStep(const QString& source, const QString& name, int delayMs)
{
    const QString title = tr("添加步骤");
    // A negative delay means "use the default", so it has to be replaced before holdDelay, which
    // would turn it into 0.
    if (delayMs < 0)
        delayMs = 500;
    delayMs = holdDelay(delayMs);
    if (source == QLatin1String("preset")) {
        const BuiltinPreset* preset = nullptr;
        for (const BuiltinPreset& p : builtinPresets_) {
            if (p.name == name) {
                preset = &p;
                break;
            }
        }
        if (!preset || (preset->positions.empty() && preset->gestureId < 0)) {
            emit showWarning(title, tr("找不到来源 \"%1\"").arg(name));
            return;
        }
        if (!preset->positions.empty()) {
            // -1 marks a step stored by its positions, which stepsToJson then writes out in full.
            appendSequenceStep(source, name, delayMs, preset->positions, -1);
            return;
        }
        if (!connected()) {
            emit showWarning(title, tr("设备未连接，无法通过 SDK 获取手势位置"));
            return;
        }
        // Parked before the request goes out, because the answer may arrive while the signal is
        // still being handled.
        pendingStepSource_ = source;
        pendingStepName_ = name;
        pendingStepDelayMs_ = delayMs;
        pendingStepGestureId_ = preset->gestureId;
        pendingGestureStep_ = true;
        emit getHandGesturePositionsRequest(preset->gestureId);
        return;
    }
    std::vector<uint16_t> positions = resolveStepPositions(source, name);
    if (positions.empty()) {
        emit showWarning(title, tr("找不到来源 \"%1\"").arg(name));
        return;
    }
    appendSequenceStep(source, name, delayMs, std::move(positions), -1);
}

// One answer signal serves three purposes, tried in this order: completing a step from seqAddStep,
// supplying a step for the start of playback, and otherwise showing the positions on the sliders.
void ControlPanelBackend::onHandGesturePositionsFetched(const std::vector<uint16_t>& positions)
{
    if (pendingGestureStep_) {
        // Cleared before anything else, so the next answer is not taken for this step, also when
        // the fetch failed.
        pendingGestureStep_ = false;
        if (positions.empty()) {
            emit showWarning(tr("添加步骤"), tr("无法获取手势 \"%1\" 的位置数据").arg(pendingStepName_));
            return;
        }
        // Positions and gesture id are both kept: the positions for this session, the id for the
        // file.
        appendSequenceStep(pendingStepSource_, pendingStepName_, pendingStepDelayMs_, positions,
                           pendingStepGestureId_);
        return;
    }
    if (awaitingGesturePositions_) {
        awaitingGesturePositions_ = false;
        // The answer is here, so the timer is stopped before playback goes on; it must not fire
        // for a wait that is over.
        gestureWaitTimer_.stop();
        // The fetched pose goes into the copy of the steps held by playStart_, not into the stored
        // sequence.
        playStart_.steps[playStart_.next].positions = positions;
        emit handGesturePositionsResolved();
        continuePlayStart();
        return;
    }
    if (!positions.empty())
        mirrorToSliders(positions);
}

namespace {
// Finds the current sequence in a copied store and lets change edit its steps. change returns
// whether it altered something; on false, or without a current sequence, the callers write no file
// and emit no signal.
template <typename Fn>
bool editCurrent(std::map<QString, ControlPanelBackend::Sequence>& store, const QString& current, Fn change)
{
    const auto it = store.find(current);
    if (it == store.end())
        return false;
    return change(it->second.steps);
}
} // namespace

void ControlPanelBackend::seqRemoveStep(int index)
{
    auto store = snapshotSequences();
    const QString current = currentSequenceName();
    const bool changed = editCurrent(store, current, [index](std::vector<SeqStep>& steps) {
        // An index from a view may be out of date, so it is checked against the copy. A bad one
        // ends the call without a message.
        if (index < 0 || index >= static_cast<int>(steps.size()))
            return false;
        steps.erase(steps.begin() + index);
        return true;
    });
    if (changed && commitSequences(std::move(store), current, tr("删除步骤")))
        emit sequenceStepsChanged();
}

void ControlPanelBackend::seqSetStepDelay(int index, int delayMs)
{
    auto store = snapshotSequences();
    const QString current = currentSequenceName();
    const bool changed = editCurrent(store, current, [index, delayMs](std::vector<SeqStep>& steps) {
        if (index < 0 || index >= static_cast<int>(steps.size()))
            return false;
        // An index in range counts as a change even if the delay stays the same, so the file is
        // written again. Here a negative delay becomes 0, not the 500 of seqAddStep.
        steps[static_cast<size_t>(index)].delayMs = holdDelay(delayMs);
        return true;
    });
    if (changed && commitSequences(std::move(store), current, tr("修改间隔")))
        emit sequenceStepsChanged();
}

void ControlPanelBackend::seqMoveStepUp(int index)
{
    auto store = snapshotSequences();
    const QString current = currentSequenceName();
    const bool changed = editCurrent(store, current, [index](std::vector<SeqStep>& steps) {
        // Starts at 1, since the first step has nothing above it. Index 2 of A, B, C gives A, C,
        // B.
        if (index < 1 || index >= static_cast<int>(steps.size()))
            return false;
        std::swap(steps[static_cast<size_t>(index)], steps[static_cast<size_t>(index - 1)]);
        return true;
    });
    if (changed && commitSequences(std::move(store), current, tr("上移步骤")))
        emit sequenceStepsChanged();
}

void ControlPanelBackend::seqMoveStepDown(int index)
{
    auto store = snapshotSequences();
    const QString current = currentSequenceName();
    const bool changed = editCurrent(store, current, [index](std::vector<SeqStep>& steps) {
        // The size is cast to int before 1 is taken off: an empty list then gives -1 and index 0
        // is refused, whereas an unsigned 0 - 1 would wrap to a huge number.
        if (index < 0 || index >= static_cast<int>(steps.size()) - 1)
            return false;
        std::swap(steps[static_cast<size_t>(index)], steps[static_cast<size_t>(index + 1)]);
        return true;
    });
    if (changed && commitSequences(std::move(store), current, tr("下移步骤")))
        emit sequenceStepsChanged();
}

void ControlPanelBackend::seqClearSteps()
{
    auto store = snapshotSequences();
    const QString current = currentSequenceName();
    const bool changed = editCurrent(store, current, [](std::vector<SeqStep>& steps) {
        // An already empty sequence counts as unchanged, so there is neither a write nor a log
        // entry.
        if (steps.empty())
            return false;
        steps.clear();
        return true;
    });
    if (changed && commitSequences(std::move(store), current, tr("清空序列"))) {
        emit sequenceStepsChanged();
        appendLog(tr("序列 \"%1\" 已清空").arg(current));
    }
}

// Offers the actions of the selected hand first, then the presets. Source and name go back to
// seqAddStep as they are; the label is for display.
QVariantList ControlPanelBackend::seqGetAvailableSources() const
{
    QVariantList list;
    if (ActionConfigService* store = ActionConfigService::instance()) {
        for (const QString& name : store->actionNamesForHand(handSide()))
            list.append(QVariantMap{{QStringLiteral("source"), QStringLiteral("action")},
                                    {QStringLiteral("name"), name},
                                    {QStringLiteral("label"), tr("[动作] %1").arg(name)}});
    }
    for (const BuiltinPreset& p : builtinPresets_)
        list.append(QVariantMap{{QStringLiteral("source"), QStringLiteral("preset")},
                                {QStringLiteral("name"), p.name},
                                {QStringLiteral("label"), tr("[预设] %1").arg(p.name)}});
    return list;
}

void ControlPanelBackend::seqExportToFile(const QString& path)
{
    const QString title = tr("导出序列");
    QString local = toLocalFilePath(path);
    if (local.isEmpty())
        return;
    // The extension is added when the name has none: "wave" becomes "wave.json", while "wave.v2"
    // counts as having the suffix "v2" and stays as it is.
    if (QFileInfo(local).suffix().isEmpty())
        local += QStringLiteral(".json");
    QJsonObject root;
    QString name;
    {
        // A unique_lock, because the lock has to be released early on each path, before a warning
        // is emitted or stepsToJson asks the action library.
        std::unique_lock lock(seqStoreMutex_);
        const auto it = sequences_.find(currentSequenceName_);
        if (it == sequences_.end()) {
            lock.unlock();
            emit showWarning(title, tr("当前无选中序列"));
            return;
        }
        if (it->second.steps.empty()) {
            lock.unlock();
            emit showWarning(title, tr("当前序列为空"));
            return;
        }
        name = it->first;
        // Copied under the lock: once it is released, the iterator may point to a sequence that
        // another thread has replaced.
        const Sequence copy = it->second;
        lock.unlock();
        // Written as an object with one entry, the same format as the store file, so
        // seqImportFromFile can read it back.
        root.insert(name, stepsToJson(copy));
    }
    if (!writeFileAtomically(local, QJsonDocument(root).toJson(QJsonDocument::Indented))) {
        emit showWarning(title, tr("无法写入文件: %1").arg(local));
        return;
    }
    emit showInfo(title, tr("导出成功"));
    appendLog(tr("已导出序列 \"%1\" 到: %2").arg(name, local));
}

// Replaces the steps of the current sequence with those of a file. It is more lenient than
// loadSequenceFile: a bad step is logged and skipped, and the import fails if none is left.
void ControlPanelBackend::seqImportFromFile(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    const QString title = tr("导入序列");
    const QString local = toLocalFilePath(path);
    // Only a regular file, read with a bound: a link to a device or a pipe
    // is refused at once instead of filling the memory or waiting for ever.
    const ReadResult read = readRegularFile(local, kMaxDocumentFileBytes);
    if (!read) {
        qWarning().noquote() << "[ControlPanelBackend]" << read.error;
        emit showWarning(title, tr("无法打开文件: %1").arg(local));
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(read.data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        emit showWarning(title, tr("JSON解析错误: %1").arg(parseError.errorString()));
        return;
    }
    if (!doc.isObject()) {
        emit showWarning(title, tr("文件格式错误：根节点必须是JSON对象"));
        return;
    }
    QJsonArray array;
    bool found = false;
    const QJsonObject root = doc.object();
    // Takes the first array found in the order of the object. The key is not used, since the steps
    // go into the current sequence under its own name; further sequences in the file are ignored.
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.value().isArray()) {
            array = it.value().toArray();
            found = true;
            break;
        }
    }
    if (!found || array.isEmpty()) {
        emit showWarning(title, tr("导入失败：文件中无有效的步骤数组"));
        return;
    }
    std::vector<SeqStep> imported;
    // Joint count of the first step that has positions, -1 until one is found. Later steps are
    // compared with it.
    int reference = -1;
    bool axisMismatch = false;
    for (int i = 0; i < array.size(); ++i) {
        const int n = i + 1;
        if (!array.at(i).isObject()) {
            appendLog(tr("导入序列：跳过第%1步（非对象）").arg(n));
            continue;
        }
        const QJsonObject obj = array.at(i).toObject();
        SeqStep step;
        step.name = obj.value(kName).isString() ? obj.value(kName).toString() : tr("步骤%1").arg(n);
        int delay = 500;
        // A missing, fractional or non-numeric delay becomes 500, while a whole number is clamped:
        // -20 gives 0, 12.5 gives 500.
        step.delayMs = wholeInt32(obj.value(kDelay), &delay) ? holdDelay(delay) : 500;
        if (obj.value(kPositions).isArray()) {
            // A step with its own positions becomes "inline" whatever source the file names, so it
            // no longer depends on an action or preset of this machine.
            step.source = QStringLiteral("inline");
            if (!readPositions(obj.value(kPositions).toArray(), &step.positions)) {
                appendLog(tr("导入序列：第%1步 \"%2\" 位置超出 0-65535 范围，跳过").arg(n).arg(step.name));
                continue;
            }
            step.gestureId = -1;
            if (!step.positions.empty()) {
                const int count = static_cast<int>(step.positions.size());
                // A different joint count is reported but the step is kept. With 10 positions in
                // the first step and 6 in the third, the third is logged and still imported.
                if (reference < 0)
                    reference = count;
                else if (count != reference)
                    appendLog(tr("导入序列：第%1步 \"%2\" 位置数 %3，与首步 %4 轴不一致")
                                  .arg(n)
                                  .arg(step.name)
                                  .arg(count)
                                  .arg(reference));
                if (count != jointCount_)
                    axisMismatch = true;
            }
        } else {
            // Without positions the step has to refer to something known here. A missing source is
            // read as "action".
            step.source =
                obj.value(kSource).isString() ? obj.value(kSource).toString() : QStringLiteral("action");
            if (!isValidStepSource(step.source)) {
                appendLog(tr("导入序列：第%1步 \"%2\" source \"%3\" 不受支持，跳过").arg(n).arg(step.name, step.source));
                continue;
            }
            int gesture = -1;
            step.gestureId = wholeInt32(obj.value(kGesture), &gesture) ? gesture : -1;
            step.positions = resolveStepPositions(step.source, step.name);
            if (step.positions.empty() && step.gestureId < 0 && step.source == QLatin1String("preset"))
                step.gestureId = presetGesture(builtinPresets_, step.name);
            // A gesture id is enough, since its positions can be fetched from the device later. A
            // step with neither has no pose to play.
            if (step.positions.empty() && step.gestureId < 0) {
                appendLog(tr("导入序列：第%1步 \"%2\" 引用解析失败，跳过").arg(n).arg(step.name));
                continue;
            }
        }
        // Catches what the first branch lets through: an empty positions array is readable but
        // holds no pose.
        if (step.positions.empty() && step.gestureId < 0) {
            appendLog(tr("导入序列：第%1步 \"%2\" 位置数据为空，跳过").arg(n).arg(step.name));
            continue;
        }
        imported.push_back(std::move(step));
    }
    if (imported.empty()) {
        emit showWarning(title, tr("导入失败：没有有效的步骤数据"));
        return;
    }
    if (imported.size() > static_cast<size_t>(kMaxSequenceSteps)) {
        // Logged before the resize, as the message needs the original count. The text states 1024
        // and has to follow kMaxSequenceSteps.
        appendLog(tr("导入序列：步骤数超过上限，已截断至1024步（原%1步）").arg(imported.size()));
        imported.resize(static_cast<size_t>(kMaxSequenceSteps));
    }
    auto store = snapshotSequences();
    const QString current = currentSequenceName();
    const auto it = store.find(current);
    if (it == store.end()) {
        emit showWarning(title, tr("当前无选中序列"));
        return;
    }
    // Taken now, because imported is moved away on the next line and the log below still needs the
    // count.
    const size_t count = imported.size();
    it->second.steps = std::move(imported);
    if (!commitSequences(std::move(store), current, title))
        return;
    emit sequenceStepsChanged();
    appendLog(tr("导入序列成功：已覆盖序列 \"%1\"，共%2个步骤，耗时%3ms").arg(current).arg(count).arg(timer.elapsed()));
    // The hint comes after the import and does not block it. reference is set here, since
    // axisMismatch can only become true at a step that has positions; it gives the count of the
    // first such step.
    if (axisMismatch)
        appendLog(tr("导入提示：文件 %1 轴，当前机型 %2 轴；请确认机型正确").arg(reference).arg(jointCount_));
}

} // namespace corvane::hmi
