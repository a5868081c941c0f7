/*
 * Forms the UI-thread side of the single-motor page: it turns user input into request signals,
 * publishes the periodic readouts and moves captured standard output into the log. A joint is
 * first selected, then made active by flashNode; position commands and the current readout follow
 * the active one. Joint and gesture commands leave only while handReady() holds. Temperatures and
 * the last error code are also kept in shared_, behind a mutex and an atomic, for the task
 * threads.
 */
#include "backends/tests/SingleMotorControlBackend.h"
#include "backends/tests/SingleMotorShared.h"

#include "app/SaveFile.h"
#include "backends/control/ActionConfigService.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace corvane::hmi {

// ---- Shared ----

QDateTime SingleMotorControlBackend::Shared::now() const
{
    return clock ? clock->now() : QDateTime::currentDateTime();
}

// Returns true if the task may carry on and false once it has been stopped, whether or not the
// full time has passed.
bool SingleMotorControlBackend::Shared::sleepMs(const TaskContext& context, qint64 ms) const
{
    // Without a test clock, a negative wait becomes 0 and one beyond the range of int is capped
    // before the cast.
    if (clock)
        clock->sleepMs(ms, [&context] { return context.stopped(); });
    else
        context.wait(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
    return !context.stopped();
}

// Copies under the lock, so the caller can walk the list while updateMotorData stores a new one.
std::vector<int8_t> SingleMotorControlBackend::Shared::temperatures() const
{
    std::lock_guard lock(temperaturesMutex);
    return jointTemperatures;
}

bool SingleMotorControlBackend::Shared::anyTemperatureAbove(int limit) const
{
    // A reading equal to the limit does not count, and an empty list gives false.
    std::lock_guard lock(temperaturesMutex);
    return std::any_of(jointTemperatures.begin(), jointTemperatures.end(), [limit](int8_t t) { return t > limit; });
}

// ---- construction ----

SingleMotorControlBackend::SingleMotorControlBackend(QObject* parent)
    : QObject(parent)
    , shared_(std::make_shared<Shared>())
    , captureBuffer_(std::make_unique<CaptureStreamBuf>())
{
    // A test's clock waits on its own: a stop or a lost hand makes it look
    // at the task again.
    tasks_.setWakeHook([shared = shared_] {
        // The clock is looked up at each call, so one set later through setClockForTests is woken
        // too.
        if (shared->clock)
            shared->clock->wake();
    });
    for (int i = 0; i < 10; ++i) {
        temperatures_.append(0);
        gesturePositions_.append(0);
    }
    refreshActionList();
    if (ActionConfigService* store = ActionConfigService::instance())
        connect(store, &ActionConfigService::actionMapChanged, this, &SingleMotorControlBackend::refreshActionList);
    captureTimer_ = new QTimer(this);
    captureTimer_->setInterval(kCaptureIntervalMs);
    connect(captureTimer_, &QTimer::timeout, this, &SingleMotorControlBackend::onCaptureTick);
    stdout_capture::install(captureBuffer_.get());
    captureTimer_->start();
}

SingleMotorControlBackend::~SingleMotorControlBackend()
{
    stopAgingTest(true);
    // Every wait ends now and nothing more is posted here; the tasks return
    // within one step of their loops.
    tasks_.shutdown();
    // The tasks print to standard output, so they are shut down first; the buffer then leaves the
    // stream before captureBuffer_ is destroyed with the members.
    captureTimer_->stop();
    stdout_capture::remove(captureBuffer_.get());
}

void SingleMotorControlBackend::setClockForTests(std::shared_ptr<SingleMotorClock> clock)
{
    // Assigned without a lock although task threads read the pointer, hence only before a test
    // starts.
    shared_->clock = std::move(clock);
}

QDateTime SingleMotorControlBackend::now() const { return shared_->now(); }

void SingleMotorControlBackend::setBool(bool& member, bool value, void (SingleMotorControlBackend::*changed)())
{
    if (member == value)
        return;
    member = value;
    emit(this->*changed)();
}

// ---- properties ----

void SingleMotorControlBackend::setCurrentJoint(int joint)
{
    if (joint == currentJoint_)
        return;
    // Selection only: commands keep going to activeJoint_ until flashNode takes this joint over.
    currentJoint_ = joint;
    emit currentJointChanged();
}

// Updates the shown value without sending anything; setActualPosFromUi is the path that commands
// the hand.
void SingleMotorControlBackend::setActualPosition(int pos)
{
    if (pos == actualPosition_)
        return;
    actualPosition_ = pos;
    emit actualPositionChanged();
}

void SingleMotorControlBackend::setPercentagePosition(int pos)
{
    if (pos == percentagePosition_)
        return;
    percentagePosition_ = pos;
    emit percentagePositionChanged();
}

void SingleMotorControlBackend::setVisibleAxisCount(int count)
{
    if (count == visibleAxisCount_)
        return;
    visibleAxisCount_ = count;
    emit visibleAxisCountChanged();
}

void SingleMotorControlBackend::setActionCheck(bool check)
{
    if (check == actionCheck_)
        return;
    actionCheck_ = check;
    emit actionCheckChanged();
}

void SingleMotorControlBackend::setTempTimerText(const QString& text)
{
    if (text == tempTimerText_)
        return;
    tempTimerText_ = text;
    emit tempTimerTextChanged();
}

void SingleMotorControlBackend::setTimerIntervalText(const QString& text)
{
    if (text == timerIntervalText_)
        return;
    timerIntervalText_ = text;
    emit timerIntervalTextChanged();
}

// The pointer to the active run doubles as the flag, so the two cannot disagree.
bool SingleMotorControlBackend::agingRunning() const { return agingRun_ != nullptr; }

std::vector<int8_t> SingleMotorControlBackend::jointTemperatures() const { return shared_->temperatures(); }

int SingleMotorControlBackend::lastErrorCode() const { return shared_->lastErrorCode.load(); }

// ---- joint control ----

void SingleMotorControlBackend::flashNode()
{
    if (!handReady())
        return;
    activeJoint_ = currentJoint_;
    // The last currents are still held, so the text switches to the new joint without waiting for
    // an update.
    refreshCurrentText();
    emit flashNodeSignal(activeJoint_);
}

void SingleMotorControlBackend::setActualPosFromUi(int pos)
{
    // Stored and signalled even when unchanged, so choosing the same position again repeats the
    // command.
    actualPosition_ = pos;
    emit actualPositionChanged();
    if (handReady())
        emit setActualPosSignal(uint8_t(activeJoint_), uint16_t(pos));
}

void SingleMotorControlBackend::setPercentagePosFromUi(int pos)
{
    percentagePosition_ = pos;
    emit percentagePositionChanged();
    if (handReady())
        emit setPercentagePosSignal(uint8_t(activeJoint_), uint16_t(pos));
}

void SingleMotorControlBackend::goToInitialPos() { emit send_initial_position_signal(); }

// ---- readouts ----

void SingleMotorControlBackend::updateMotorData(std::vector<int> motorValues, std::vector<uint16_t> jointPositions,
                                                std::vector<int8_t> jointTemperatures)
{
    const auto value = [&](std::size_t i) { return i < motorValues.size() ? motorValues[i] : 0; };
    positionText_ = QString::number(value(0));
    velocityText_ = QString::number(value(1));
    errorCode_ = value(2);
    loadText_ = QString::number(value(3));
    emit dataChanged();
    shared_->lastErrorCode = value(2);
    jointPositions_ = std::move(jointPositions);
    {
        // The block releases the lock before temperaturesChanged is emitted; a handler calling
        // jointTemperatures() would otherwise lock the same mutex twice on one thread.
        std::lock_guard lock(shared_->temperaturesMutex);
        shared_->jointTemperatures = jointTemperatures;
    }
    QVariantList temps;
    for (std::size_t i = 0; i < 10; ++i)
        temps.append(i < jointTemperatures.size() ? int(jointTemperatures[i]) : 0);
    temperatures_ = temps;
    emit temperaturesChanged();
    refreshCurrentText();
}

void SingleMotorControlBackend::updateCurrentValues(std::vector<int16_t> currents)
{
    jointCurrents_ = std::move(currents);
    refreshCurrentText();
}

void SingleMotorControlBackend::refreshCurrentText()
{
    const int j = activeJoint_;
    QString text = QStringLiteral("N/A");
    // Joints count from 1 and currents come in 0.01 A: joint 3 reads index 2, and 153 becomes
    // "1.53 A". A joint without a reading shows N/A.
    if (j >= 1 && std::size_t(j) <= jointCurrents_.size())
        text = QString::number(jointCurrents_[std::size_t(j - 1)] / 100.0, 'f', 2) + QStringLiteral(" A");
    if (text == currentText_)
        return;
    currentText_ = text;
    emit dataChanged();
}

// ---- captured log ----

void SingleMotorControlBackend::onCaptureTick()
{
    const std::string taken = captureBuffer_->take();
    if (taken.empty())
        return;
    stdout_capture::clearErrorState(captureBuffer_.get());
    // Both arguments go in with one call, so a "%1" inside the captured text stays as it is. The
    // time is that of this tick and covers everything taken at once.
    const QString entry = QStringLiteral("[%1] %2").arg(now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                                       QString::fromUtf8(taken.data(), qsizetype(taken.size())));
    agingLogLines_->appendLine(entry);
    emit agingLogChanged();
}

// Only asks for a file; the log is written when onAgingSaveLogFileSelected receives the path.
void SingleMotorControlBackend::agingSaveLog() { emit agingSaveLogFileRequested(); }

void SingleMotorControlBackend::agingClearLog()
{
    if (agingLogLines_->isEmpty())
        return;
    agingLogLines_->clear();
    emit agingLogChanged();
}

void SingleMotorControlBackend::onAgingSaveLogFileSelected(const QString& path)
{
    if (path.isEmpty())
        return;
    // Written beside the target and renamed over it at the end, so a failed
    // write never passes for a saved log nor spoils an older file.
    const SaveResult saved = saveFileAtomically(path, agingLog().toUtf8());
    if (!saved) {
        qWarning().noquote() << "[SingleMotorControlBackend] saving the log failed:" << saved.error;
        emit warningRequested(QStringLiteral("警告"), QStringLiteral("无法打开文件进行保存"));
        return;
    }
    emit infoRequested(QStringLiteral("提示"), QStringLiteral("日志保存成功"));
}

// ---- action names and the gesture check ----

void SingleMotorControlBackend::refreshActionList()
{
    ActionConfigService* store = ActionConfigService::instance();
    // With no store or an empty one, the list still offers a single "None".
    const QStringList list =
        (!store || store->isEmpty()) ? QStringList{QStringLiteral("None")} : store->actionNamesWithNone();
    if (list == actionList_)
        return;
    actionList_ = list;
    emit actionListChanged();
}

void SingleMotorControlBackend::loadGestureAction(const QString& name)
{
    ActionConfigService* store = ActionConfigService::instance();
    if (!store)
        return;
    const std::vector<uint16_t> positions = store->actionPositions(name);
    if (positions.empty())
        return;
    QVariantList list;
    // The result has ten entries: of twelve positions the last two are dropped, and six are
    // followed by four zeros.
    for (std::size_t i = 0; i < positions.size() && i < 10; ++i)
        list.append(int(positions[i]));
    while (list.size() < 10)
        list.append(0);
    // Stored first, so gesturePositions() already matches the list when gestureActionLoaded
    // arrives.
    gesturePositions_ = list;
    emit gesturePositionsChanged();
    emit gestureActionLoaded(list);
}

void SingleMotorControlBackend::playGestureAction(const QVariantList& positions)
{
    if (!handReady())
        return;
    // Sent at the length given, without the padding of loadGestureAction; an entry that does not
    // convert to a number goes out as 0.
    std::vector<uint16_t> pos;
    pos.reserve(std::size_t(positions.size()));
    for (const QVariant& v : positions)
        pos.push_back(uint16_t(v.toInt()));
    emit send_all_pos_signal(pos);
}

} // namespace corvane::hmi
