// The engineering window's device commands from its main page: positions,
// mixed control, control mode, power, saving the configuration, gestures and
// the main page's resistance test.
#include "backends/engineering/CorvMainWindow.h"

#include "app/AppContext.h"
#include "backends/engineering/CorvHandCall.h"
#include "backends/tests/ResistanceTestBackend.h"
#include "connection/ConnectionBackend.h"
#include "poll/PollManager.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

using corvdetail::handCall;

void CorvMainWindow::onCurrentJointClicked(int) {}

// Receives the feedback of an all-joint write done by the poll worker, the second half of the
// private path in onAllPositionClicked(). The positions go into the shared cache, and the page is
// redrawn with them and the cached temperatures, currents and loads.
void CorvMainWindow::onAllAxisSetCompleted(const std::vector<uint16_t>& feedback)
{
    if (!pollManager_ || !main_page_backend_)
        return;
    std::vector<int16_t>& cached = pollManager_->jointPositions;
    // The shorter list sets the limit, so joints without feedback keep their cached value. The
    // cast brings back the sign: 65531 becomes -5.
    for (std::size_t i = 0; i < feedback.size() && i < cached.size(); ++i)
        cached[i] = int16_t(feedback[i]);
    main_page_backend_->updateJointFeedback(cached, pollManager_->jointTemperatures, pollManager_->jointCurrents);
    main_page_backend_->updateJointLoads(pollManager_->jointLoads);
}

// Sends one position per joint by one of two ways. A hand with the private interface is served by
// the poll worker, and its feedback comes back later through onAllAxisSetCompleted(); any other
// hand is called directly on the UI thread and answers at once.
void CorvMainWindow::onAllPositionClicked(std::vector<uint16_t> pos)
{
    if (!appContext_->isHandConnected()) {
        emit showWarning(tr("动作播放"), tr("未连接设备，请先连接"));
        return;
    }
    const std::size_t n = std::size_t(jointCountForProductType(appContext_->productType()));
    if (appContext_->privateHand()) {
        if (!pollManager_)
            return;
        // A list that is too short is filled from the cache so that the remaining joints hold
        // their place. With 10 joints, 6 given positions and a cached -5 at index 6, index 6 is
        // sent as 0 and indexes 7 to 9 as last read.
        std::vector<uint16_t> list = pos;
        const std::vector<int16_t>& cached = pollManager_->jointPositions;
        // A joint pushed past its end stop reads below 0: it is completed
        // with 0, never wrapped to the far end.
        for (std::size_t i = list.size(); i < n; ++i)
            list.push_back(i < cached.size() ? uint16_t(std::max<int16_t>(cached[i], 0)) : 0);
        // The loop above guarantees at least n entries, so this only cuts a list that is too long:
        // 20 positions for a 10-joint hand lose the last 10.
        list.resize(n);
        emit pollManager_->requestSetAllAxisPosition(std::move(list));
        return;
    }
    sdk::Kaldor* hand = appContext_->hand();
    if (!hand) {
        emit showWarning(tr("动作播放"), tr("当前手柄类型不支持位置下发"));
        return;
    }
    if (!pollManager_)
        return;
    std::vector<uint16_t> list(n, 0);
    for (std::size_t i = 0; i < n && i < pos.size(); ++i)
        list[i] = pos[i];
    std::vector<int16_t> answer;
    QString failure;
    if (!handCall("SetAllJointPositions", [&] { answer = hand->SetAllJointPositions(list); }, &failure)) {
        emit showWarning(tr("动作播放"), failure);
        return;
    }
    // Reached only when the call succeeded. The hand's answer replaces the cached positions, and a
    // shorter answer leaves the later joints as they were.
    std::vector<int16_t>& cached = pollManager_->jointPositions;
    for (std::size_t i = 0; i < answer.size() && i < cached.size(); ++i)
        cached[i] = int16_t(uint16_t(answer[i]));
}

// Drives the joints with position, speed and torque together. As with plain positions, a private
// hand gets the request through the poll worker, while others are called here and any failure is
// shown as a warning.
void CorvMainWindow::onPosSpeedTorqueSetRequested(std::vector<uint16_t> pos, std::vector<int16_t> speed,
                                                  std::vector<uint16_t> torques)
{
    if (!appContext_->isHandConnected() || !pollManager_)
        return;
    if (appContext_->privateHand()) {
        emit pollManager_->requestSetPosSpeedTorque(std::move(pos), std::move(speed), std::move(torques));
        return;
    }
    sdk::Kaldor* hand = appContext_->hand();
    if (!hand) {
        emit showWarning(tr("老化测试"), tr("当前连接不支持位置+速度+力矩下发"));
        return;
    }
    // The position list sets the length, and the other two are cut or filled with 0 to match it: 3
    // positions with 2 speeds give the third joint speed 0.
    const std::size_t n = pos.size();
    std::vector<int16_t> speeds(n, 0);
    std::vector<uint16_t> torqueList(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (i < speed.size())
            speeds[i] = speed[i];
        if (i < torques.size())
            torqueList[i] = torques[i];
    }
    const ProductType product = appContext_->productType();
    QString failure;
    const bool sent = handCall("mixed control", [&] {
        // Products with this catalogue flag take position and torque only, so the speeds are left
        // out for them.
        if (productFacts(product).mixByTorqueOnly)
            hand->MixControlByPT(pos, torqueList);
        else
            hand->MixControlByPVT(pos, speeds, torqueList);
    }, &failure);
    if (!sent) {
        emit showWarning(tr("老化测试"), failure);
        return;
    }
    // No feedback is read from this call, so the cache takes the commanded positions. They are
    // stored only after success; a failed command returns above and leaves the cache alone.
    std::vector<int16_t>& cached = pollManager_->jointPositions;
    for (std::size_t i = 0; i < n && i < cached.size(); ++i)
        cached[i] = int16_t(pos[i]);
}

// Common end of both single-joint slots, counting from 0. Negative indexes and those beyond the
// position cache are ignored without a message, which also protects the cache write at the end.
void CorvMainWindow::setSingleJoint(int zeroBased, uint16_t pos)
{
    if (!appContext_->isHandConnected() || zeroBased < 0 || !pollManager_ ||
        std::size_t(zeroBased) >= pollManager_->jointPositions.size())
        return;
    if (appContext_->privateHand()) {
        emit pollManager_->requestSetSingleAxisPosition(zeroBased, pos);
        return;
    }
    sdk::Kaldor* hand = appContext_->hand();
    if (!hand)
        return;
    // The library counts joints from 1, so index 0 is sent as joint 1, whereas the poll worker's
    // request above keeps the 0-based index. A negative feedback value is not stored, and the
    // cached position then stays.
    int16_t feedback = -1;
    QString failure;
    if (!handCall("SetJointPosition", [&] { feedback = hand->SetJointPosition(uint8_t(zeroBased + 1), pos); },
                  &failure)) {
        emit showWarning(tr("提示"), failure);
        return;
    }
    if (feedback >= 0)
        pollManager_->jointPositions[std::size_t(zeroBased)] = feedback;
}

// The page's tiles count from 1: tile 1 becomes index 0, and a 0 becomes -1, which
// setSingleJoint() refuses.
void CorvMainWindow::onMainPagePositionSetRequested(int index, uint16_t pos) { setSingleJoint(index - 1, pos); }

void CorvMainWindow::onPositionClicked(int index, int pos) { setSingleJoint(index, uint16_t(pos)); }

void CorvMainWindow::setControlMode(std::vector<uint8_t> modes)
{
    // The cast gives null both when no hand is connected and when the hand lacks this interface;
    // either way the request ends without a message.
    auto* control = dynamic_cast<sdk::IControlMode*>(appContext_->hand());
    if (!control)
        return;
    // Failures are only logged here, unlike the other commands, which show a warning.
    try {
        control->SetAllJointControlMode(modes);
        qDebug() << "[CorvMainWindow] setControlMode: set" << modes.size() << "joints to mode"
                 << (modes.empty() ? 0 : int(modes.front()));
    } catch (const std::exception& e) {
        qWarning() << "[CorvMainWindow] setControlMode failed:" << e.what();
    } catch (...) {
        qWarning() << "[CorvMainWindow] setControlMode failed: unknown exception";
    }
}

void CorvMainWindow::onPowerStateRequested(bool enable)
{
    if (!appContext_->isHandConnected())
        return;
    sdk::PrivateKaldor* hand = appContext_->privateHand();
    if (!hand) {
        emit showWarning(tr("提示"), tr("当前产品不支持使能/失能"));
        return;
    }
    QString failure;
    if (!handCall("SetMotorEnable", [&] { hand->SetMotorEnable(enable); }, &failure)) {
        emit showWarning(tr("提示"), failure);
        return;
    }
    // The display follows only after the hand has accepted the command, so a failure leaves the
    // old state showing. The main and calibration pages keep separate highlights, and both have to
    // be set.
    if (main_page_backend_) {
        main_page_backend_->updateEnableState(enable);
        main_page_backend_->setEnableHighlighted(enable);
    }
    if (calibration_backend_)
        calibration_backend_->setEnableHighlighted(enable);
}

void CorvMainWindow::onSaveConfigRequested()
{
    if (!appContext_->isHandConnected())
        return;
    sdk::PrivateKaldor* hand = appContext_->privateHand();
    if (!hand)
        return;
    // Starting from false lets a thrown error and a refusal by the hand end in the same warning,
    // so the result of handCall() is not needed.
    bool saved = false;
    handCall("SaveConfig", [&] { saved = hand->SaveConfig(); });
    if (saved)
        emit showInfo(tr("提示"), tr("保存成功"));
    else
        emit showWarning(tr("保存"), tr("保存失败"));
}

void CorvMainWindow::onSetHandGestureRequest(int gestureId)
{
    if (!appContext_->isHandConnected()) {
        emit showWarning(tr("预设动作"), tr("未连接设备，请先连接"));
        return;
    }
    sdk::Kaldor* hand = appContext_->hand();
    if (!hand) {
        emit showWarning(tr("预设动作"), tr("当前手柄类型不支持预设动作播放"));
        return;
    }
    // The library call runs on the UI thread and returns before the slot does; the text of a
    // failure goes straight into the warning.
    QString failure;
    if (!handCall("SetHandGesture", [&] { hand->SetHandGesture(gestureId); }, &failure))
        emit showWarning(tr("预设动作"), failure);
}

// Opens the resistance test popup on the connected hand. Every refusal returns before polling is
// paused, so a test that does not start leaves polling as it was.
void CorvMainWindow::onMainPageResistanceTestRequested()
{
    ConnectionBackend* connection = connection_backend();
    if (!appContext_->connected() || !connection)
        return;
    const ProductEntry* entry = findProduct(connection->productType());
    // A product outside the catalogue is treated as having 10 joints and passes the next check,
    // which refuses only catalogued products without the test.
    const int n = entry ? entry->jointCount : 10;
    if (entry && !entry->resistanceTest) {
        emit showInfo(tr("提示"), tr("阻力测试仅支持 10 轴（Kaldor M1）与 20 轴（KM4 M）产品。"));
        return;
    }
    ResistanceTestBackend* test = main_resistance_backend_;
    if (!test)
        return;
    // The test takes the hand from polling, and with it from the aging run's
    // steps: those would be counted without reaching the hand.
    if (main_page_backend_ && main_page_backend_->agingRunning()) {
        emit showWarning(tr("提示"), tr("老化测试进行中，请先停止老化测试。"));
        return;
    }
    const bool right = connection->handTypeIndex() == 0;
    // The test holds the lease of this link; it calls the hand only once the
    // poll has left it (its start shows as running until then), and the UI
    // thread waits for neither.
    const HandLease lease = connection->lease();
    // The two variants need different interfaces: the 20-joint test works on a KaldorM4 object,
    // the other on the private interface. Both are checked on the lease taken above, the same one
    // the test is given.
    if (n == 20) {
        if (!dynamic_cast<sdk::KaldorM4*>(lease.hand())) {
            emit showWarning(tr("提示"), tr("无法获取 KM4_M 设备句柄。"));
            return;
        }
    } else if (!lease.privateHand()) {
        emit showWarning(tr("提示"), tr("当前连接不支持 Private 接口。"));
        return;
    }
    if (pollManager_)
        pollManager_->pausePolling();
    test->setRightHand(right);
    // The lease and the joint count are set before the popup opens, so the hand is in place when
    // it becomes visible. Anything other than 20 joints is passed as 10.
    test->setLease(lease, n == 20 ? 20 : 10);
    test->setVisible(true);
    // Made after the popup became visible: only its closing reaches the
    // handler, once per opening.
    disconnect(test, &ResistanceTestBackend::visibleChanged, this, nullptr);
    connect(test, &ResistanceTestBackend::visibleChanged, this, &CorvMainWindow::onResistanceVisibleChanged);
}

} // namespace corvane::hmi
