// A simulated hand: how it is made from its product and script, the
// controls a test holds over it and the state a test reads back.

#include "SimHand.h"
#include "SimJointAngles.h"

#include <algorithm>
#include <cstdio>

namespace corvane::kaldor::detail {

namespace {

// Fills a hand with class defaults, lays the script over them and then serves the controls and the
// snapshot a test uses. The constructor fixes the joint count before anything else, because the
// per-joint vectors and later resizes depend on it. The setters store values under m_ for the
// device calls to pick up when they run. Time comes from the library clock until a test gives the
// hand its own, and state() catches up with that clock before copying.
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
    // Zero or a negative count gives 1 joint and 40 gives 31. The floor of 1 matters to the
    // gripper calls, which index joint 0 without a check.
    n_ = std::clamp(script.jointCount.value_or(classJointCount(cls)), 1, 31);
    maxPos_ = classMaxPosition(cls);
    if (cls == ProductType::GrapnelG1)
        defaultSpeed_ = 200;
    // A hand comes up standing in its zero position.
    pos_.assign(n_, restPosition(cls, maxPos_));
    // With the target equal to the position, a new hand has nowhere to move until a command
    // arrives.
    target_ = pos_;
    speed_.assign(n_, defaultSpeed_);
    vel_.assign(n_, 0.0);
    drive_.assign(n_, 0.0);
    torqueLimit_.assign(n_, 1000.0);
    temp_.resize(n_);
    // Joints start slightly apart in temperature: the first at 30.0, the eleventh at 33.0.
    for (int j = 0; j < n_; ++j)
        temp_[j] = 30.0 + 0.3 * j;
    lower_.assign(n_, 0);
    upper_.assign(n_, int16_t(maxPos_));
    modes_.assign(n_, 0);
    motorErrors_.assign(n_, 0);

    const bool gripper = cls == ProductType::GrapnelG3 || cls == ProductType::GrapnelG1;
    // The offsets skip the first 7 or 6 characters of the class name, so className() must return
    // at least that many for the class.
    model_ = gripper ? std::string("GRAPNEL-") + (className(cls) + 7) : std::string("KALDOR-") + (className(cls) + 6);
    char serial[32];
    // Class KaldorM1 with device id 5 and hand id 42 gives "KM1SIM2501005000042". The modulo keeps
    // the last field to six digits for large ids, so the text fits the buffer.
    std::snprintf(serial, sizeof serial, "%sSIM2501%03u%06d", classCode(cls), unsigned(deviceId), id % 1000000);
    serial_ = serial;
    sw_ = classSoftware(cls);
    hw_ = {1, 0, 0, 0};
    voltage_ = cls == ProductType::GrapnelG1 ? 12000 : 24000;
    // This runs last so that script values win over the defaults above. It takes m_ itself, so the
    // constructor must not hold that lock here.
    apply(script);
}

// Destroying a std::thread that is still joinable ends the program, so the log thread is told to
// stop and is joined or detached first.
SimHand::~SimHand() { stopComLogThread(); }

// A field the script leaves unset keeps its current value, so a later script can change one
// setting alone. Faults are added to those already waiting instead of replacing them. The joint
// count is not read here; it stays as constructed.
void SimHand::apply(const sim::HandScript& s)
{
    std::lock_guard l(m_);
    for (const auto& f : s.faults)
        faults_.push_back({f, std::max(0, f.skip), f.count});
    if (s.vendorEmptyTries)
        vendorEmptyTries_ = *s.vendorEmptyTries;
    if (s.motorErrors) {
        motorErrors_ = *s.motorErrors;
        // Keeps one code per joint: two codes on a six-joint hand are followed by four zeros, and
        // surplus codes are cut off.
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
    // Zero and negative speeds are ignored. A valid one also overwrites the speeds that earlier
    // commands gave single joints.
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

int SimHand::faultsLeft() const
{
    std::lock_guard l(m_);
    // Counts faults, not hits: one with three hits left counts once. Only a count of exactly zero
    // is spent, so a negative count is still included.
    return int(std::count_if(faults_.begin(), faults_.end(), [](const FaultSlot& s) { return s.countLeft != 0; }));
}

// Script faults and those from addFault() share one list, so both go.
void SimHand::clearFaults()
{
    std::lock_guard l(m_);
    faults_.clear();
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

// vendorInfo() counts this down, one per call; zero or less makes it answer in full at once.
void SimHand::setVendorEmptyTries(int tries)
{
    std::lock_guard l(m_);
    vendorEmptyTries_ = tries;
}

// A running update works on its own copy, so new steps apply from the next one. An empty list
// makes updates read the file again.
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

// A set list is returned at its own length, whatever the joint count. Setting an empty list brings
// back the numbering from 1.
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

// The first call starts from the current library time, so simulated time does not jump. Repeated
// calls leave the clock where it is.
void SimHand::useOwnManualClock()
{
    std::lock_guard l(m_);
    if (!ownManual_) {
        bool manual = false;
        ownNowMs_ = libraryNowMs(&manual);
        ownManual_ = true;
    }
}

// Has no effect before useOwnManualClock(). A negative step counts as zero, which keeps the clock
// from running backwards.
void SimHand::advanceOwnClock(int ms)
{
    std::lock_guard l(m_);
    if (ownManual_)
        ownNowMs_ += std::max(0, ms);
}

sim::HandState SimHand::state()
{
    std::lock_guard l(m_);
    // Needs m_ held. Without it the copied positions would be those of the last call that advanced
    // the hand.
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
    // Tells only whether a sink is stored; a sink can be present while the log is disabled.
    s.comLogHasSink = bool(comLog_);
    s.requestIntervalMs = requestIntervalMs_;
    s.receiveTimeoutMs = receiveTimeoutMs_;
    s.sendTimeoutMs = sendTimeoutMs_;
    return s;
}

} // namespace corvane::kaldor::detail
