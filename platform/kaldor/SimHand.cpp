#include "SimHand.h"
#include "SimGestures.h"
#include "SimJointAngles.h"

#include "SimTactile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace corvane::kaldor::detail {

namespace {

constexpr double kPi = 3.14159265358979323846;

int16_t toI16(double v)
{
    return int16_t(std::clamp(std::lround(v), -32768L, 32767L));
}

uint16_t toU16(double v)
{
    return uint16_t(std::clamp(std::lround(v), 0L, 65535L));
}

const char* classCode(ProductType cls)
{
    switch (cls) {
    case ProductType::KaldorM1: return "KM1";
    case ProductType::KaldorM2: return "KM2";
    case ProductType::KaldorM5: return "KM5";
    case ProductType::KaldorM3: return "KM3";
    case ProductType::KaldorM4: return "KM4";
    case ProductType::GrapnelG3: return "KG3";
    case ProductType::GrapnelG1: return "KG1";
    }
    return "KXX";
}

Version classSoftware(ProductType cls)
{
    switch (cls) {
    case ProductType::KaldorM1: return {3, 2, 1, 0};
    case ProductType::KaldorM2: return {1, 8, 4, 0};
    case ProductType::KaldorM5: return {1, 0, 2, 0};
    case ProductType::KaldorM3: return {1, 1, 0, 0};
    case ProductType::KaldorM4: return {2, 0, 5, 0};
    case ProductType::GrapnelG3: return {1, 3, 0, 0};
    case ProductType::GrapnelG1: return {1, 0, 7, 0};
    }
    return {1, 0, 0, 0};
}

} // namespace

SimHand::SimHand(int id, ProductType cls, std::string link, HandType handType, uint8_t deviceId,
                 const sim::HandScript& script)
    : id_(id), cls_(cls), link_(std::move(link)), handType_(handType), deviceId_(deviceId)
{
    n_ = std::clamp(script.jointCount.value_or(classJointCount(cls)), 1, 31);
    maxPos_ = classMaxPosition(cls);
    if (cls == ProductType::GrapnelG1)
        defaultSpeed_ = 200;
    // A hand comes up standing in its zero position.
    pos_.assign(n_, restPosition(cls, maxPos_));
    target_ = pos_;
    speed_.assign(n_, defaultSpeed_);
    vel_.assign(n_, 0.0);
    drive_.assign(n_, 0.0);
    torqueLimit_.assign(n_, 1000.0);
    temp_.resize(n_);
    for (int j = 0; j < n_; ++j)
        temp_[j] = 30.0 + 0.3 * j;
    lower_.assign(n_, 0);
    upper_.assign(n_, int16_t(maxPos_));
    modes_.assign(n_, 0);
    motorErrors_.assign(n_, 0);

    const bool gripper = cls == ProductType::GrapnelG3 || cls == ProductType::GrapnelG1;
    model_ = gripper ? std::string("GRAPNEL-") + (className(cls) + 7) : std::string("KALDOR-") + (className(cls) + 6);
    char serial[32];
    std::snprintf(serial, sizeof serial, "%sSIM2501%03u%06d", classCode(cls), unsigned(deviceId), id % 1000000);
    serial_ = serial;
    sw_ = classSoftware(cls);
    hw_ = {1, 0, 0, 0};
    voltage_ = cls == ProductType::GrapnelG1 ? 12000 : 24000;
    apply(script);
}

SimHand::~SimHand() { stopComLogThread(); }

void SimHand::queueComLog(ComLogSink sink, std::string line)
{
    std::lock_guard g(logM_);
    if (logStop_)
        return;
    if (!logThread_.joinable()) {
        logThread_ = std::thread([this] {
            std::unique_lock lk(logM_);
            for (;;) {
                logCv_.wait(lk, [this] { return logStop_ || !logQueue_.empty(); });
                if (logQueue_.empty())
                    return;
                auto item = std::move(logQueue_.front());
                logQueue_.pop_front();
                lk.unlock();
                item.first(item.second);
                lk.lock();
            }
        });
    }
    logQueue_.emplace_back(std::move(sink), std::move(line));
    logCv_.notify_one();
}

// Delivers what is queued, then ends the thread; no line comes afterwards.
void SimHand::stopComLogThread()
{
    std::thread t;
    {
        std::lock_guard g(logM_);
        logStop_ = true;
        t = std::move(logThread_);
    }
    logCv_.notify_all();
    if (t.joinable() && t.get_id() != std::this_thread::get_id())
        t.join();
    else if (t.joinable())
        t.detach();
}

void SimHand::attach(std::atomic<uint8_t>* connectedFlag)
{
    std::lock_guard l(m_);
    connectedFlag_ = connectedFlag;
    if (connectedFlag_)
        *connectedFlag_ = linkUp_ ? 1 : 0;
}

void SimHand::detach()
{
    {
        std::lock_guard l(m_);
        connectedFlag_ = nullptr;
        linkUp_ = false;
    }
    exitUpgradeMode();
    stopComLogThread();
}

bool SimHand::gate(const char* op, const ArgList& args, Kind kind)
{
    const std::string text = std::string(op) + "(" + args.str() + ")";
    journal(id_, op, text);

    ComLogSink sink;
    sim::Fault fault;
    bool fired = false;
    {
        std::lock_guard l(m_);
        if (comLogEnabled_ && comLog_)
            sink = comLog_;
        fired = takeFault(faults_, op, className(cls_), fault) != nullptr;
    }
    if (sink)
        queueComLog(std::move(sink), "[kaldor] " + text);

    bool empty = false;
    if (fired) {
        switch (fault.kind) {
        case sim::FaultKind::Throw:
            throw std::runtime_error(fault.message.empty() ? std::string("simulated failure of ") + op
                                                           : fault.message);
        case sim::FaultKind::ThrowOther:
            throw fault.message.empty() ? std::string("simulated failure of ") + op : fault.message;
        case sim::FaultKind::Latency:
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, fault.latencyMs)));
            break;
        case sim::FaultKind::Empty:
            empty = true;
            break;
        case sim::FaultKind::Drop:
            setLinkUp(false);
            break;
        }
    }
    if (kind == Kind::Local)
        return empty;
    bool up;
    {
        std::lock_guard l(m_);
        up = linkUp_;
    }
    if (!up) {
        if (kind == Kind::Command)
            throw std::runtime_error(std::string("device link lost: ") + op);
        return true;
    }
    return empty;
}

// ---- controls ----

void SimHand::apply(const sim::HandScript& s)
{
    std::lock_guard l(m_);
    for (const auto& f : s.faults)
        faults_.push_back({f, std::max(0, f.skip), f.count});
    if (s.vendorEmptyTries)
        vendorEmptyTries_ = *s.vendorEmptyTries;
    if (s.motorErrors) {
        motorErrors_ = *s.motorErrors;
        motorErrors_.resize(n_, 0);
    }
    if (s.errorWord)
        errorWord_ = *s.errorWord;
    if (s.firmwareSteps)
        fwSteps_ = *s.firmwareSteps;
    if (s.firmwarePacketDelayMs)
        fwPacketDelayMs_ = std::max(0, *s.firmwarePacketDelayMs);
    if (s.productModel)
        model_ = *s.productModel;
    if (s.serialNumber)
        serial_ = *s.serialNumber;
    if (s.softwareVersion)
        sw_ = *s.softwareVersion;
    if (s.hardwareVersion)
        hw_ = *s.hardwareVersion;
    if (s.versionKind)
        versionKind_ = *s.versionKind;
    if (s.voltage)
        voltage_ = *s.voltage;
    if (s.speed && *s.speed > 0) {
        defaultSpeed_ = *s.speed;
        speed_.assign(n_, defaultSpeed_);
    }
    if (s.calibrationMs)
        calibrationMs_ = std::max(0, *s.calibrationMs);
    if (s.jointTemperatures)
        heldTemp_ = *s.jointTemperatures;
    if (s.jointCurrents)
        heldCurrent_ = *s.jointCurrents;
    if (s.motorIds)
        motorIds_ = *s.motorIds;
    if (s.productSerialNumber)
        privateSerial_ = *s.productSerialNumber;
    if (s.mixControlAnswer)
        mixAnswer_ = *s.mixControlAnswer;
    if (s.positionAnswerLength)
        positionAnswerLength_ = *s.positionAnswerLength;
    if (s.tactileRecordLengths)
        tactileLengths_ = *s.tactileRecordLengths;
}

void SimHand::addFault(const sim::Fault& f)
{
    std::lock_guard l(m_);
    faults_.push_back({f, std::max(0, f.skip), f.count});
}

void SimHand::clearFaults()
{
    std::lock_guard l(m_);
    faults_.clear();
}

void SimHand::setLinkUp(bool up)
{
    {
        std::lock_guard l(m_);
        linkUp_ = up;
        if (connectedFlag_)
            *connectedFlag_ = up ? 1 : 0;
    }
    if (!up) {
        // A running update cannot go on without the device.
        std::lock_guard f(fwM_);
        if (fwRunning_) {
            fwExit_ = true;
            fwCv_.notify_all();
        }
    }
}

void SimHand::setMotorErrors(std::vector<uint16_t> codes)
{
    std::lock_guard l(m_);
    motorErrors_ = std::move(codes);
    motorErrors_.resize(n_, 0);
}

void SimHand::setErrorWord(uint16_t word)
{
    std::lock_guard l(m_);
    errorWord_ = word;
}

void SimHand::setVendorEmptyTries(int tries)
{
    std::lock_guard l(m_);
    vendorEmptyTries_ = tries;
}

void SimHand::setFirmwareSteps(std::vector<sim::FirmwareStep> steps)
{
    std::lock_guard l(m_);
    fwSteps_ = std::move(steps);
}

void SimHand::setHeldTemperatures(std::vector<int16_t> values)
{
    std::lock_guard l(m_);
    heldTemp_ = std::move(values);
}

void SimHand::setHeldCurrents(std::vector<int16_t> values)
{
    std::lock_guard l(m_);
    heldCurrent_ = std::move(values);
}

void SimHand::setMotorIds(std::vector<uint8_t> ids)
{
    std::lock_guard l(m_);
    motorIds_ = std::move(ids);
}

std::vector<uint8_t> SimHand::motorIds()
{
    std::lock_guard l(m_);
    if (!motorIds_.empty())
        return motorIds_;
    std::vector<uint8_t> ids(n_);
    for (int i = 0; i < n_; ++i)
        ids[i] = uint8_t(i + 1);
    return ids;
}

void SimHand::useOwnManualClock()
{
    std::lock_guard l(m_);
    if (!ownManual_) {
        bool manual = false;
        ownNowMs_ = libraryNowMs(&manual);
        ownManual_ = true;
    }
}

void SimHand::advanceOwnClock(int ms)
{
    std::lock_guard l(m_);
    if (ownManual_)
        ownNowMs_ += std::max(0, ms);
}

sim::HandState SimHand::state()
{
    std::lock_guard l(m_);
    advanceLocked();
    sim::HandState s;
    s.id = id_;
    s.product = cls_;
    s.link = link_;
    s.handType = handType_;
    s.deviceId = deviceId_;
    s.linkUp = linkUp_;
    s.jointCount = n_;
    s.positions = pos_;
    s.targets = target_;
    s.controlModes = modes_;
    s.motorsEnabled = motorsOn_;
    s.fineTune = fineTune_;
    s.upgradeMode = upgradeMode_;
    s.comLogEnabled = comLogEnabled_;
    s.comLogHasSink = bool(comLog_);
    s.requestIntervalMs = requestIntervalMs_;
    s.receiveTimeoutMs = receiveTimeoutMs_;
    s.sendTimeoutMs = sendTimeoutMs_;
    return s;
}

// ---- clock and motion ----

int64_t SimHand::nowMs()
{
    if (ownManual_)
        return ownNowMs_;
    bool manual = false;
    return libraryNowMs(&manual);
}

void SimHand::advanceLocked()
{
    bool manual = false;
    int64_t now;
    int source;
    if (ownManual_) {
        now = ownNowMs_;
        source = 2;
    } else {
        now = libraryNowMs(&manual);
        source = manual ? 1 : 0;
    }
    if (source != clockSource_) {
        clockSource_ = source;
        lastMs_ = now;
        return;
    }
    if (now <= lastMs_)
        return;
    const double dt = double(now - lastMs_) / 1000.0;
    lastMs_ = now;
    for (int j = 0; j < n_; ++j) {
        if (!motorsOn_) {
            vel_[j] = 0;
        } else if (drive_[j] != 0) {
            double p = pos_[j] + drive_[j] * dt;
            const double lo = lower_[j], hi = upper_[j];
            vel_[j] = drive_[j];
            if (p <= lo || p >= hi) {
                p = std::clamp(p, lo, hi);
                drive_[j] = 0;
                vel_[j] = 0;
            }
            pos_[j] = p;
            target_[j] = p;
        } else {
            const double diff = target_[j] - pos_[j];
            const double step = speed_[j] * dt;
            if (std::abs(diff) <= step) {
                pos_[j] = target_[j];
                vel_[j] = 0;
            } else {
                pos_[j] += diff > 0 ? step : -step;
                vel_[j] = diff > 0 ? speed_[j] : -speed_[j];
            }
        }
        // Motors warm while they work and cool toward the ambient when idle.
        const double goal = 30.0 + 0.3 * j + (vel_[j] != 0 ? 12.0 : 0.0) + (motorsOn_ ? 3.0 : 0.0);
        temp_[j] += (goal - temp_[j]) * (1.0 - std::exp(-dt / 120.0));
    }
}

double SimHand::clampTarget(int j, double v) const
{
    const double lo = std::max<double>(0, lower_[j]);
    const double hi = std::min<double>(maxPos_, std::max<double>(lo, upper_[j]));
    return std::clamp(v, lo, hi);
}

// ---- identity and link ----

void SimHand::setHandType(HandType t)
{
    std::lock_guard l(m_);
    handType_ = t;
}

void SimHand::setComLog(bool enable, ComLogSink sink)
{
    std::lock_guard l(m_);
    comLogEnabled_ = enable;
    comLog_ = std::move(sink);
}

VendorInfo SimHand::vendorInfo()
{
    std::lock_guard l(m_);
    if (vendorEmptyTries_ > 0) {
        --vendorEmptyTries_;
        return {};
    }
    VendorInfo v;
    v.productModel = model_;
    v.serialNumber = serial_;
    v.hardwareVersion = hw_;
    v.softwareVersion = sw_;
    v.voltage = voltage_;
    v.dof = uint8_t(n_);
    return v;
}

DeviceInfo SimHand::deviceInfo()
{
    std::lock_guard l(m_);
    return {deviceId_, handType_, cls_, uint8_t(n_)};
}

uint8_t SimHand::deviceId()
{
    std::lock_guard l(m_);
    return deviceId_;
}

void SimHand::setRequestInterval(int ms)
{
    std::lock_guard l(m_);
    requestIntervalMs_ = ms;
}

int SimHand::requestInterval()
{
    std::lock_guard l(m_);
    return requestIntervalMs_;
}

void SimHand::setReceiveTimeout(int ms)
{
    std::lock_guard l(m_);
    receiveTimeoutMs_ = ms;
}

void SimHand::setSendTimeout(int ms)
{
    std::lock_guard l(m_);
    sendTimeoutMs_ = ms;
}

// ---- reads ----

template <typename Value>
std::vector<int16_t> SimHand::sampleJoints(Value value)
{
    std::lock_guard l(m_);
    advanceLocked();
    std::vector<int16_t> out(n_);
    for (int j = 0; j < n_; ++j)
        out[j] = toI16(value(j));
    return out;
}

std::vector<int16_t> SimHand::positions()
{
    return sampleJoints([this](int j) { return pos_[j]; });
}

std::vector<uint16_t> SimHand::angleRanges() const
{
    std::vector<uint16_t> r(n_);
    for (int j = 0; j < n_; ++j)
        r[j] = uint16_t(j % 5 == 0 ? 900 : 1000 + 50 * (j % 3)); // 0.1 degree
    // KaldorM4's fingers (pinky, ring, middle, index) start with their side
    // swing, the thumb with its own: a finger spreads by a fraction of the
    // angle it bends through, the thumb swings wider.
    if (cls_ == ProductType::KaldorM4) {
        for (int j = 0; j + 3 < n_; j += 4)
            r[j] = uint16_t(j < 16 ? 250 : 600);
    }
    return r;
}

std::vector<double> SimHand::angles()
{
    std::lock_guard l(m_);
    advanceLocked();
    // Hands with coupled joints answer in the library's own joint order.
    std::vector<double> library = libraryJointAngles(cls_, handType_ == HandType::Right, pos_, maxPos_);
    if (!library.empty())
        return library;
    const auto ranges = angleRanges();
    std::vector<double> out(n_);
    for (int j = 0; j < n_; ++j)
        out[j] = pos_[j] / maxPos_ * (ranges[j] / 10.0) * kPi / 180.0;
    return out;
}

std::vector<int16_t> SimHand::temperatures()
{
    return sampleJoints([this](int j) { return std::size_t(j) < heldTemp_.size() ? double(heldTemp_[j]) : temp_[j]; });
}

// Disabled motors draw no current and carry no load.
std::vector<int16_t> SimHand::currents()
{
    return sampleJoints([this](int j) {
        if (std::size_t(j) < heldCurrent_.size())
            return double(heldCurrent_[j]);
        return motorsOn_ ? 40.0 + std::abs(vel_[j]) * 0.05 + (j % 4) : 0.0;
    });
}

std::vector<int16_t> SimHand::velocities()
{
    // command units: 0.25 position units per second
    return sampleJoints([this](int j) { return vel_[j] * 4.0; });
}

std::vector<int16_t> SimHand::loads()
{
    return sampleJoints([this](int j) { return motorsOn_ ? std::abs(vel_[j]) * 0.1 + 5.0 * (j % 3) : 0.0; });
}

JointMotorErrorReports SimHand::errorReports()
{
    std::lock_guard l(m_);
    JointMotorErrorReports out(n_);
    for (int j = 0; j < n_; ++j)
        out[j].errorCode = motorErrors_[j];
    return out;
}

uint16_t SimHand::errorWord()
{
    std::lock_guard l(m_);
    return errorWord_;
}

// ---- set-points ----

int16_t SimHand::setJointTarget(int joint, double target, double speed)
{
    std::lock_guard l(m_);
    advanceLocked();
    const int j = joint - 1;
    const int16_t before = toI16(pos_[j]);
    drive_[j] = 0;
    target_[j] = clampTarget(j, target);
    speed_[j] = speed > 0 ? speed : defaultSpeed_;
    return before;
}

std::vector<int16_t> SimHand::setTargets(const std::vector<uint16_t>& targets, const std::vector<double>& speeds)
{
    std::lock_guard l(m_);
    advanceLocked();
    std::vector<int16_t> out(n_);
    for (int j = 0; j < n_; ++j) {
        out[j] = toI16(pos_[j]);
        if (std::size_t(j) >= targets.size())
            continue;
        drive_[j] = 0;
        target_[j] = clampTarget(j, targets[j]);
        speed_[j] = std::size_t(j) < speeds.size() && speeds[j] > 0 ? speeds[j] : defaultSpeed_;
    }
    return out;
}

std::vector<JointFeedback> SimHand::feedback(std::size_t count)
{
    std::lock_guard l(m_);
    advanceLocked();
    std::vector<JointFeedback> out;
    const int m = std::min<int>(n_, int(count));
    out.reserve(m);
    for (int j = 0; j < m; ++j) {
        JointFeedback f;
        f.idByte = uint8_t(j + 1);
        f.position = toI16(pos_[j]);
        f.velocity = toI16(vel_[j] * 4.0);
        f.current = motorsOn_ ? toI16(40.0 + std::abs(vel_[j]) * 0.05 + (j % 4)) : int16_t(0);
        out.push_back(f);
    }
    return out;
}

std::optional<std::vector<JointFeedback>> SimHand::scriptedMixAnswer()
{
    std::lock_guard l(m_);
    return mixAnswer_;
}

std::vector<int16_t> SimHand::shortenPositionAnswer(std::vector<int16_t> answer)
{
    std::lock_guard l(m_);
    if (positionAnswerLength_ >= 0 && answer.size() > std::size_t(positionAnswerLength_))
        answer.resize(std::size_t(positionAnswerLength_));
    return answer;
}

template <typename Record> void SimHand::applyRecordLengths(std::vector<Record>& records)
{
    std::vector<int> lengths;
    {
        std::lock_guard l(m_);
        lengths = tactileLengths_;
    }
    for (std::size_t i = 0; i < records.size() && i < lengths.size(); ++i) {
        auto& v = records[i].values;
        const std::size_t want = std::size_t(std::max(0, lengths[i]));
        // A longer record repeats its pattern so the extra points still move.
        const std::size_t had = v.size();
        v.resize(want);
        for (std::size_t k = had; k < want && had > 0; ++k)
            v[k] = v[k % had];
    }
}

JointFeedback SimHand::feedbackOf(int joint)
{
    auto all = feedback(std::size_t(n_));
    return all[joint - 1];
}

void SimHand::setJointVelocity(int joint, double unitsPerSecond)
{
    std::lock_guard l(m_);
    advanceLocked();
    const int j = joint - 1;
    drive_[j] = unitsPerSecond;
    target_[j] = pos_[j];
    if (unitsPerSecond == 0)
        vel_[j] = 0;
}

void SimHand::holdAll()
{
    std::lock_guard l(m_);
    advanceLocked();
    for (int j = 0; j < n_; ++j) {
        drive_[j] = 0;
        target_[j] = pos_[j];
        vel_[j] = 0;
    }
}

std::vector<int16_t> SimHand::gesturePositions(int number) const
{
    return gesturePositionsFor(cls_, n_, maxPos_, number);
}

bool SimHand::gesture(int number, std::vector<int16_t>* positions)
{
    auto target = gesturePositions(number);
    if (target.empty())
        return false;
    std::vector<uint16_t> t(target.begin(), target.end());
    setTargets(t);
    if (positions)
        *positions = std::move(target);
    return true;
}

// ---- private interface ----

bool SimHand::motorEnable()
{
    std::lock_guard l(m_);
    return motorsOn_;
}

void SimHand::setMotorEnable(bool on)
{
    std::lock_guard l(m_);
    advanceLocked();
    motorsOn_ = on;
    if (!on) {
        // Motors go limp: no set-point is kept.
        for (int j = 0; j < n_; ++j) {
            drive_[j] = 0;
            target_[j] = pos_[j];
            vel_[j] = 0;
        }
    }
}

ProductSerialNumber SimHand::productSerial()
{
    std::lock_guard l(m_);
    const std::string& sn = privateSerial_ ? *privateSerial_ : serial_;
    return {std::vector<uint8_t>(sn.begin(), sn.end())};
}

bool SimHand::setProductSerial(const std::vector<uint8_t>& bytes)
{
    std::lock_guard l(m_);
    if (bytes.empty() || bytes.size() > 32)
        return false;
    if (privateSerial_)
        privateSerial_->assign(bytes.begin(), bytes.end());
    else
        serial_.assign(bytes.begin(), bytes.end());
    return true;
}

VersionInfo SimHand::versionInfo()
{
    std::lock_guard l(m_);
    return {versionKind_.value_or(uint8_t(cls_)), sw_, hw_};
}

AxisLimitPos SimHand::limits()
{
    std::lock_guard l(m_);
    return {lower_, upper_};
}

bool SimHand::setLimit(int joint, int16_t value, bool upper)
{
    if (!validJoint(joint))
        return false;
    std::lock_guard l(m_);
    (upper ? upper_ : lower_)[joint - 1] = value;
    return true;
}

void SimHand::clearLimits()
{
    std::lock_guard l(m_);
    lower_.assign(n_, 0);
    upper_.assign(n_, int16_t(maxPos_));
}

void SimHand::redefinePosition(int joint, uint16_t pos)
{
    std::lock_guard l(m_);
    advanceLocked();
    const int j = joint - 1;
    pos_[j] = std::min<double>(pos, maxPos_);
    target_[j] = pos_[j];
    drive_[j] = 0;
    vel_[j] = 0;
}

void SimHand::homing(int joint, uint16_t value)
{
    std::lock_guard l(m_);
    advanceLocked();
    for (int j = 0; j < n_; ++j) {
        if (joint != 0 && j != joint - 1)
            continue;
        drive_[j] = 0;
        target_[j] = clampTarget(j, value);
        speed_[j] = defaultSpeed_;
    }
}

bool SimHand::setCvpInterval(uint8_t ms)
{
    std::lock_guard l(m_);
    cvpIntervalMs_ = ms;
    return true;
}

std::vector<uint8_t> SimHand::cvpReport()
{
    const auto p = positions();
    const auto v = velocities();
    const auto c = currents();
    std::vector<uint8_t> out;
    out.reserve(6 * p.size());
    for (const auto* block : {&p, &v, &c})
        for (int16_t x : *block) {
            out.push_back(uint8_t(uint16_t(x) & 0xFF));
            out.push_back(uint8_t(uint16_t(x) >> 8));
        }
    return out;
}

void SimHand::setRegister(int joint, int reg, int value)
{
    std::lock_guard l(m_);
    registers_[{joint, reg}] = value;
    if (joint >= 1 && joint <= n_) {
        if (reg == 9)
            lower_[joint - 1] = int16_t(value);
        else if (reg == 11)
            upper_[joint - 1] = int16_t(value);
    }
}

int SimHand::reg(int joint, int r, int fallback)
{
    std::lock_guard l(m_);
    auto it = registers_.find({joint, r});
    return it == registers_.end() ? fallback : it->second;
}

// ---- control modes ----

std::vector<uint8_t> SimHand::controlModes()
{
    std::lock_guard l(m_);
    return modes_;
}

void SimHand::setControlModes(const std::vector<uint8_t>& modes)
{
    std::lock_guard l(m_);
    for (int j = 0; j < n_ && std::size_t(j) < modes.size(); ++j)
        modes_[j] = modes[j];
}

void SimHand::setControlMode(int joint, uint8_t mode)
{
    std::lock_guard l(m_);
    modes_[joint - 1] = mode;
}

uint8_t SimHand::controlMode(int joint)
{
    std::lock_guard l(m_);
    return modes_[joint - 1];
}

void SimHand::setFineTune(bool on)
{
    std::lock_guard l(m_);
    fineTune_ = on;
}

void SimHand::clearErrors()
{
    std::lock_guard l(m_);
    motorErrors_.assign(n_, 0);
    errorWord_ = 0;
}

// ---- tactile ----

std::vector<uint8_t> SimHand::tactileIds() const
{
    switch (cls_) {
    case ProductType::KaldorM1: return {1, 2, 3, 4, 5, 6, 7};
    case ProductType::KaldorM3: return {1, 2, 3, 4, 5, 6};
    case ProductType::GrapnelG3: return {1, 2};
    case ProductType::KaldorM2: return {1, 2, 3, 4, 5, 6};
    default: return {};
    }
}

std::size_t SimHand::tactilePoints(uint8_t id) const
{
    const auto ids = tactileIds();
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        return 0;
    return cls_ == ProductType::GrapnelG3 ? simtactile::kGripperFacePoints : simtactile::regionPoints(id);
}

std::vector<TactileSensorData> SimHand::tactile8(bool downsampled)
{
    double t;
    {
        std::lock_guard l(m_);
        t = double(nowMs()) / 1000.0;
    }
    std::vector<TactileSensorData> out;
    for (uint8_t id : tactileIds()) {
        const std::size_t n = downsampled ? (id <= 5 ? 16 : 25) : tactilePoints(id);
        TactileSensorData d;
        d.sensorId = id;
        d.values = simtactile::handRegion(id, n, downsampled, t);
        out.push_back(std::move(d));
    }
    applyRecordLengths(out);
    return out;
}

std::vector<TactileSensorDataU16> SimHand::tactile16()
{
    double t;
    {
        std::lock_guard l(m_);
        t = double(nowMs()) / 1000.0;
    }
    std::vector<TactileSensorDataU16> out;
    for (uint8_t id : tactileIds()) {
        const std::size_t n = tactilePoints(id);
        TactileSensorDataU16 d;
        d.sensorId = id;
        d.values = simtactile::gripperFace(id, n, t);
        out.push_back(std::move(d));
    }
    applyRecordLengths(out);
    return out;
}

void SimHand::startTactile()
{
    std::lock_guard l(m_);
    tactileStarted_ = true;
}

TactileSensor3DData SimHand::tactile3D(uint8_t id)
{
    if (id < 1 || id > 6)
        return {}; // no such sensor: an offline, all-zero record
    double t;
    {
        std::lock_guard l(m_);
        t = double(nowMs()) / 1000.0;
    }
    return simtactile::record3D(id, t);
}

// ---- firmware ----

void SimHand::updateFirmware(const std::string& path, const OtaProgressCallback& progress)
{
    bool busy = false;
    {
        std::lock_guard f(fwM_);
        if (fwRunning_) {
            busy = true;
        } else {
            fwRunning_ = true;
            fwExit_ = false;
        }
    }
    if (busy) {
        if (progress)
            progress(OtaError::Busy, 0, OtaProgressStatus::Failed);
        return;
    }
    std::vector<sim::FirmwareStep> steps;
    int packetDelay;
    {
        std::lock_guard l(m_);
        steps = fwSteps_;
        packetDelay = fwPacketDelayMs_;
        upgradeMode_ = true;
    }
    struct Done {
        SimHand* h;
        ~Done()
        {
            {
                std::lock_guard l(h->m_);
                h->upgradeMode_ = false;
            }
            std::lock_guard f(h->fwM_);
            h->fwRunning_ = false;
            h->fwExit_ = false;
        }
    } done{this};

    auto report = [&](int current, int total, OtaProgressStatus status) {
        if (progress)
            progress(current, total, status);
    };
    // Waits without holding the device lock; false when asked to stop.
    auto wait = [&](int ms) {
        std::unique_lock f(fwM_);
        return !fwCv_.wait_for(f, std::chrono::milliseconds(std::max(0, ms)), [&] { return fwExit_; });
    };

    int total = 0;
    // Stopped on request, or the link went away mid-transfer.
    auto abort = [&] {
        bool up;
        {
            std::lock_guard l(m_);
            up = linkUp_;
        }
        report(up ? OtaError::Aborted : OtaError::TransferTimeout, total, OtaProgressStatus::Failed);
    };
    if (!steps.empty()) {
        for (const auto& s : steps) {
            total = s.total;
            if (!wait(s.delayMs))
                return abort();
            report(s.current, s.total, s.status);
        }
        return;
    }

    std::error_code ec;
    const std::filesystem::path file(path);
    if (path.empty() || !std::filesystem::is_regular_file(file, ec)) {
        report(OtaError::FileNotFound, 0, OtaProgressStatus::Failed);
        return;
    }
    const auto size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) {
        report(OtaError::FileNotFound, 0, OtaProgressStatus::Failed);
        return;
    }
    if (size == 0) {
        report(OtaError::FileEmpty, 0, OtaProgressStatus::Failed);
        return;
    }
    constexpr std::uintmax_t kPacket = 1024;
    total = int((size + kPacket - 1) / kPacket);

    report(0, total, OtaProgressStatus::FileLoaded);
    if (!wait(packetDelay)) return abort();
    report(0, total, OtaProgressStatus::Requesting);
    if (!wait(packetDelay)) return abort();
    report(0, total, OtaProgressStatus::RequestAccepted);
    std::vector<char> packet(kPacket);
    for (int i = 1; i <= total; ++i) {
        in.read(packet.data(), std::streamsize(kPacket));
        if (!wait(packetDelay)) return abort();
        report(i, total, OtaProgressStatus::Transferring);
    }
    report(total, total, OtaProgressStatus::FinishRequest);
    if (!wait(packetDelay)) return abort();
    report(total, total, OtaProgressStatus::Restarting);
    if (!wait(packetDelay * 5)) return abort();
    report(total, total, OtaProgressStatus::Verifying);
    if (!wait(packetDelay)) return abort();
    report(total, total, OtaProgressStatus::Reconnected);
    report(total, total, OtaProgressStatus::Success);
}

bool SimHand::exitUpgradeMode()
{
    {
        std::lock_guard f(fwM_);
        if (fwRunning_) {
            fwExit_ = true;
            fwCv_.notify_all();
        }
    }
    std::lock_guard l(m_);
    upgradeMode_ = false;
    return true;
}

// ---- gripper ----

Gr1CanfdLimits SimHand::gr1Limits() const
{
    Gr1CanfdLimits g;
    g.positionMin = 0;
    g.positionMax = 255;
    g.velocityMin = 1;
    g.velocityMax = 255;
    g.velocityDefault = 128;
    g.torqueMin = 0;
    g.torqueMax = 255;
    g.torqueDefault = 100;
    g.accelerationMin = 1;
    g.accelerationMax = 255;
    g.accelerationDefault = 50;
    g.decelerationMin = 1;
    g.decelerationMax = 255;
    g.decelerationDefault = 50;
    return g;
}

Gr1UsbRanges SimHand::gr1Ranges() const
{
    return {{0.0f, 100.0f}, {0.0f, 200.0f}, {0.0f, 10.0f}, {0.0f, 50.0f}, {0.0f, 5.0f}};
}

uint8_t SimHand::gr1Byte(double v) const
{
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

Gr1CanfdFeedback SimHand::gr1Canfd(const Gr1CanfdCommand& cmd)
{
    std::lock_guard l(m_);
    advanceLocked();
    drive_[0] = 0;
    target_[0] = clampTarget(0, cmd.position);
    speed_[0] = 10.0 + 2.0 * cmd.velocity;
    torqueLimit_[0] = cmd.torque;

    Gr1CanfdFeedback fb;
    const uint16_t err = motorErrors_.empty() ? 0 : motorErrors_[0];
    fb.fault = err == 0 ? Gr1FaultCode::NoFault
                        : (err <= 7 ? Gr1FaultCode(err) : Gr1FaultCode::OverCurrent);
    if (calibrating_)
        fb.state = Gr1State::Calibrating;
    else if (err != 0)
        fb.state = Gr1State::Fault;
    else if (target_[0] != pos_[0])
        fb.state = Gr1State::Moving;
    else
        fb.state = cmd.torque > 0 && pos_[0] > 0 ? Gr1State::Holding : Gr1State::Idle;
    fb.position = gr1Byte(pos_[0]);
    fb.velocity = gr1Byte(std::abs(vel_[0]) / 2.0);
    fb.torque = gr1Byte(std::min<double>(cmd.torque, 20.0 + std::abs(vel_[0]) * 0.2));
    fb.valid = true;
    return fb;
}

void SimHand::gr1Usb(const Gr1UsbCommand& cmd)
{
    std::lock_guard l(m_);
    advanceLocked();
    const auto r = gr1Ranges();
    const double span = r.position.max - r.position.min;
    const double frac = span > 0 ? (double(cmd.position) - r.position.min) / span : 0.0;
    drive_[0] = 0;
    target_[0] = clampTarget(0, frac * maxPos_);
    speed_[0] = 10.0 + 2.5 * std::max(0.0f, cmd.velocity);
    torqueLimit_[0] = cmd.torque;
}

void SimHand::gr1Calibrate()
{
    int ms;
    {
        std::lock_guard l(m_);
        calibrating_ = true;
        ms = calibrationMs_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    std::lock_guard l(m_);
    advanceLocked();
    calibrating_ = false;
    calibrated_ = true;
    for (int j = 0; j < n_; ++j) {
        pos_[j] = target_[j] = 0;
        vel_[j] = drive_[j] = 0;
    }
}

Gr1DeviceInfo SimHand::gr1Info()
{
    std::lock_guard l(m_);
    Gr1DeviceInfo i;
    i.deviceId = deviceId_;
    i.model = model_;
    i.serialNumber = serial_;
    i.hardwareVersion = hw_;
    i.softwareVersion = sw_;
    i.calibrated = calibrated_;
    return i;
}

} // namespace corvane::kaldor::detail
