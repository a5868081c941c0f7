// The debug page's work for its register, curve and report tabs: register
// reads and writes for the browser, one recorder sample per update, and the
// test results and hand identity written into the report.
#include "backends/tests/DebugBackend.h"

#include "app/AppContext.h"
#include "backends/tests/CurvedGraphBackend.h"
#include "backends/tests/SeleteWidgetBackend.h"
#include "backends/tests/TableWidgetsBackend.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

namespace {

sdk::PrivateKaldor* privateHand()
{
    AppContext* context = AppContext::instance();
    return context ? context->privateHand() : nullptr;
}

// Report cells the debug tools fill: rows of the checklist, result column
// as the report's writers count it (from 1).
constexpr int kResultColumnArg = 4;
// The first two rows are filled together once a hand has given its serial number; the others wait
// for the results passed to the test slots below.
constexpr int kRowConnection = 2;
constexpr int kRowSliders = 3;
constexpr int kRowFourFingerTime = 13;
constexpr int kRowThumbTime = 14;
constexpr int kRowTemperature = 19;
constexpr int kRowGestures = 20;
constexpr int kRowAging = 21;

// The verdict is a plain literal rather than a tr() text, so the report reads the same whatever
// language the window uses.
QString passText(bool pass) { return pass ? QStringLiteral("合格") : QStringLiteral("不合格"); }

// Joints count from 1 and the list from 0, so joint 3 reads list[2]. Joint 0, or one past the end
// of a short or empty list, gives 0 instead of an out-of-range read. Signed entries keep their
// 16-bit pattern: a velocity of -5 comes out as 65531.
template <typename T>
quint16 entryAt(const std::vector<T>& list, int joint)
{
    return joint >= 1 && size_t(joint) <= list.size() ? quint16(list[size_t(joint - 1)]) : quint16(0);
}

QString versionText(const sdk::Version& v)
{
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.patch);
}

} // namespace

void DebugBackend::recv_switch_clicked(int index)
{
    // Stored before the checks below, so the choice of node is kept even when there is no hand to
    // read from.
    currentServoNode_ = index;
    sdk::PrivateKaldor* hand = privateHand();
    SeleteWidgetBackend* registers = registers_;
    if (!hand || !registers)
        return;
    try {
        const sdk::AxisLimitPos limits = hand->GetAxisLimitPos();
        // One call returns the limits of the whole hand, and node n uses entry n - 1. The test for
        // index >= 1 keeps 0 from wrapping to a huge size_t, and each list's length is checked on
        // its own.
        if (!limits.empty() && index >= 1) {
            const size_t at = size_t(index - 1);
            // The cast to int16_t shows a limit as a signed number: an entry of 65526 appears as
            // -10.
            if (at < limits.lower.size())
                registers->setParamValue(9, double(int16_t(limits.lower[at])));
            if (at < limits.upper.size())
                registers->setParamValue(11, double(int16_t(limits.upper[at])));
        }
        // The write lock does not depend on the node, so it is shown even when no limits matched;
        // an exception from the limit read skips it.
        registers->setParamValue(55, double(uint8_t(hand->GetWriteLock())));
    } catch (const std::exception& e) {
        qWarning() << "[DebugBackend] recv_switch_clicked read params:" << e.what();
        emit errorOccurred(tr("调试"), tr("读取设备参数失败: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        qWarning() << "[DebugBackend] recv_switch_clicked read params: unknown exception";
        emit errorOccurred(tr("调试"), tr("读取设备参数失败: %1").arg(QStringLiteral("unknown")));
    }
}

// Maps a register number to the hand call that writes it. Nothing is read back here, so a
// successful write leaves the browser's values untouched.
void DebugBackend::selete_parameters_clicked(int id, int pid, int value)
{
    sdk::PrivateKaldor* hand = privateHand();
    if (!hand)
        return;
    const auto node = uint8_t(id);
    try {
        switch (pid) {
        // Registers 5 and 55 are written without a node; the id passed in plays no part for them.
        case 5: hand->SetMotorIdParam(uint16_t(value)); break;
        // A negative limit travels as its 16-bit pattern, -10 as 65526, which the cast in
        // recv_switch_clicked turns back into -10.
        case 9: hand->SetMinAngleLimit(node, uint16_t(value)); break;
        case 11: hand->SetMaxAngleLimit(node, uint16_t(value)); break;
        case 16: hand->SetMaxTorque(node, uint16_t(value)); break;
        // Registers written as uint8_t keep only the low byte: 300 would be sent as 44.
        case 24: hand->SetMinStartupForce(node, uint8_t(value)); break;
        case 28: hand->SetProtectionCurrent(node, uint8_t(value)); break;
        case 33: hand->SetRunMode(node, uint8_t(value)); break;
        case 38: hand->SetOverCurrentProtectTime(node, uint16_t(value)); break;
        case 39: hand->SetSpeedLoopI(node, uint16_t(value)); break;
        case 55: hand->SetWriteLock(uint8_t(value)); break;
        default: break; // no hand operation for this register
        }
    } catch (const std::exception& e) {
        qWarning() << "[DebugBackend] selete_parameters:" << e.what();
        emit errorOccurred(tr("调试"), tr("设置设备参数失败: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        qWarning() << "[DebugBackend] selete_parameters: unknown exception";
        emit errorOccurred(tr("调试"), tr("设置设备参数失败: %1").arg(QStringLiteral("unknown")));
    }
}

// Hand exceptions are not caught here and reach the caller. The sample is appended only after all
// four reads have returned, so a failed read adds no partial point.
void DebugBackend::pushCurveSample(sdk::PrivateKaldor* hand)
{
    CurvedGraphBackend* curves = curves_;
    if (!hand || !curves || !curves->isRunning())
        return;
    // The joint is read at every sample, so the curves follow the selector.
    const int joint = std::clamp(curves->jointIndex(), 1, 10);
    const std::vector<uint16_t> positions = hand->GetAllAxisPos();
    // The selected joint's position is read a second time through the single-axis call, and both
    // readings go into the same sample.
    const uint16_t single = hand->GetSingleAxisPos(uint8_t(joint));
    const std::vector<int16_t> velocities = hand->GetAllAxisVelocity();
    const std::vector<int16_t> currents = hand->GetAllAxisCurrent();
    curves->appendSample(entryAt(positions, joint), single, entryAt(velocities, joint), entryAt(currents, joint));
}

void DebugBackend::writeReportIdentity()
{
    sdk::PrivateKaldor* hand = privateHand();
    TableWidgetsBackend* report = report_;
    if (!hand || !report)
        return;
    // Stays false when a read throws or the serial number is empty; the two rows at the end are
    // then left as they were, not marked as failed.
    bool identified = false;
    try {
        const QString serial = QString::fromLatin1(hand->GetProductSerialNumber().ToString());
        // Both reads come before the first assignment to the report, so a failure in either leaves
        // its earlier identity whole.
        const sdk::VersionInfo versions = hand->GetVersionInfo();
        report->sn = serial;
        report->device = QString::number(versions.kind);
        report->softwareVersion = versionText(versions.softwareVersion);
        report->hardwareVersion = versionText(versions.hardwareVersion);
        identified = !serial.isEmpty();
    } catch (const std::exception& e) {
        qWarning() << "[DebugBackend] refreshFromConnection:" << e.what();
        emit errorOccurred(tr("调试"), tr("刷新连接信息失败: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        qWarning() << "[DebugBackend] refreshFromConnection: unknown exception";
        emit errorOccurred(tr("调试"), tr("刷新连接信息失败: %1").arg(QStringLiteral("unknown")));
    }
    // The connection and slider items pass only for a hand that told who it is.
    if (identified) {
        report->setMeasuredValue(kRowConnection, kResultColumnArg, passText(true));
        report->setMeasuredValue(kRowSliders, kResultColumnArg, passText(true));
    }
}

// Each flag picks one row, and any other flag value changes nothing.
void DebugBackend::sendTestTimeFlagClicked(bool ret, int flag)
{
    if (!report_)
        return;
    // The four-finger speed run reports flag 0, the thumb run flag 1.
    if (flag == 0)
        report_->setMeasuredValue(kRowFourFingerTime, kResultColumnArg, passText(ret));
    else if (flag == 1)
        report_->setMeasuredValue(kRowThumbTime, kResultColumnArg, passText(ret));
}

// The argument is inverted: true writes the failing text, false the passing one.
void DebugBackend::setTemperatureFlagClicked(bool ret)
{
    if (report_)
        report_->setMeasuredValue(kRowTemperature, kResultColumnArg, passText(!ret));
}

void DebugBackend::Aging_test_results_cliecked(bool ret)
{
    if (!report_)
        return;
    // A single result fills both the gesture row and the aging row, so the two cannot differ after
    // this call.
    report_->setMeasuredValue(kRowGestures, kResultColumnArg, passText(ret));
    report_->setMeasuredValue(kRowAging, kResultColumnArg, passText(ret));
}

} // namespace corvane::hmi
