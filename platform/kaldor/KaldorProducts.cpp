/*
 * Creates the hand objects of the product classes and carries out their product-specific calls.
 * Every factory builds an argument list and a link text and ends in openHand, which asks the
 * library for an injected fault, makes the device and wraps it. The Kaldor base shares ownership
 * of the device, while the interface implementations get a plain pointer to that same device, so
 * all of them work on one state. Calls on a hand pass gate first and give an empty, zero or false
 * result, or do nothing, when it answers true. The fixed range queries only write a journal entry.
 */
#include "kaldor/KaldorProducts.h"

#include "SimJointAngles.h"
#include "SimLibrary.h"

#include <cmath>
#include <stdexcept>

namespace corvane::kaldor {

using detail::ArgList;
using detail::SimHand;
using Kind = SimHand::Kind;

namespace {

// Shared end of every factory. T is the product class to build and cls its ProductType; the two
// have to match, because settings and device are made from cls alone. args serves only the library
// call, and link only the device.
template <class T>
std::unique_ptr<T> openHand(ProductType cls, const char* factory, const ArgList& args, std::string link,
                            HandType type, uint8_t deviceId)
{
    const auto fault = detail::libraryCall(factory, detail::className(cls), args.str());
    // An Empty fault yields null, so callers of a factory must test the pointer. Returning here
    // also means newHandSettings is not asked for an id that no hand would use.
    if (fault && fault->kind == sim::FaultKind::Empty)
        return nullptr;
    auto settings = detail::newHandSettings(cls);
    auto device = std::make_shared<SimHand>(settings.id, cls, std::move(link), type, deviceId, settings.script);
    auto hand = std::make_unique<T>(device);
    // A Drop fault still returns a hand. The link goes down only after the hand's constructor has
    // attached its connected flag, so the loss can reach that flag; the caller gets a non-null
    // object whose link is down.
    if (fault && fault->kind == sim::FaultKind::Drop)
        device->setLinkUp(false);
    return hand;
}

// Family zlgcan, index 0 and channel 1 give "zlgcan index=0 channel=1". std::to_string takes the
// uint8_t values as int, so they come out as digits and not as characters.
std::string canLink(const char* family, uint8_t index, uint8_t channel)
{
    return std::string(family) + " index=" + std::to_string(index) + " channel=" + std::to_string(channel);
}

// Adapter form of the text: the key is adapter= instead of index=, which keeps the two ways of
// opening apart in the link text.
std::string canLink(const char* family, const std::string& adapter, uint8_t channel)
{
    return std::string(family) + " adapter=" + adapter + " channel=" + std::to_string(channel);
}

std::string tcpLink(const std::string& host, uint16_t port, uint8_t channel)
{
    return "zlgcantcp host=" + host + " port=" + std::to_string(port) + " channel=" + std::to_string(channel);
}

} // namespace

// ---- factories shared by the product classes ----

namespace {

// Product of each class with the shared factories.
template <class Cls> ProductType productOf();
// The primary template has no body, so using a shared factory with a class that lacks a
// specialization here fails the build and cannot pick a wrong product. KaldorM4 is absent because
// its factories name the product themselves.
template <> ProductType productOf<KaldorM1>() { return ProductType::KaldorM1; }
template <> ProductType productOf<KaldorM2>() { return ProductType::KaldorM2; }
template <> ProductType productOf<KaldorM3>() { return ProductType::KaldorM3; }
template <> ProductType productOf<KaldorM5>() { return ProductType::KaldorM5; }
template <> ProductType productOf<GrapnelG3>() { return ProductType::GrapnelG3; }
template <> ProductType productOf<GrapnelG1>() { return ProductType::GrapnelG1; }

} // namespace

// Gives openHand the class twice, as the template argument and as the ProductType from productOf,
// so the pair cannot drift apart. The argument list says index; the overload with an adapter id
// says adapter under the same factory name.
template <class Cls>
std::unique_ptr<Cls> detail::CanFdFactories<Cls>::createHandByZlgcan(HandType type, uint8_t deviceId,
                                                                     uint8_t canIndex, uint8_t channel)
{
    return openHand<Cls>(productOf<Cls>(), "createHandByZlgcan",
                         ArgList()("type", type)("id", deviceId)("index", canIndex)("channel", channel),
                         canLink("zlgcan", canIndex, channel), type, deviceId);
}

template <class Cls>
std::unique_ptr<Cls> detail::CanFdFactories<Cls>::createHandByZlgcan(HandType type, uint8_t deviceId,
                                                                     const std::string& adapterId, uint8_t channel)
{
    return openHand<Cls>(productOf<Cls>(), "createHandByZlgcan",
                         ArgList()("type", type)("id", deviceId)("adapter", adapterId)("channel", channel),
                         canLink("zlgcan", adapterId, channel), type, deviceId);
}

template <class Cls>
std::unique_ptr<Cls> detail::CanFdFactories<Cls>::createHandByWcan(HandType type, uint8_t deviceId,
                                                                   uint8_t canIndex, uint8_t channel)
{
    return openHand<Cls>(productOf<Cls>(), "createHandByWcan",
                         ArgList()("type", type)("id", deviceId)("index", canIndex)("channel", channel),
                         canLink("wcan", canIndex, channel), type, deviceId);
}

template <class Cls>
std::unique_ptr<Cls> detail::CanFdFactories<Cls>::createHandByWcan(HandType type, uint8_t deviceId,
                                                                   const std::string& adapterId, uint8_t channel)
{
    return openHand<Cls>(productOf<Cls>(), "createHandByWcan",
                         ArgList()("type", type)("id", deviceId)("adapter", adapterId)("channel", channel),
                         canLink("wcan", adapterId, channel), type, deviceId);
}

// Host and port appear in both the argument list and the link text. The template is separate so
// that a class can have the CAN FD factories without this one, as KaldorM5 and GrapnelG1 do.
template <class Cls>
std::unique_ptr<Cls> detail::ZlgCanTcpFactory<Cls>::createHandByZlgCanTcp(HandType type, uint8_t deviceId,
                                                                          const std::string& host, uint16_t port,
                                                                          uint8_t channel)
{
    return openHand<Cls>(productOf<Cls>(), "createHandByZlgCanTcp",
                         ArgList()("type", type)("id", deviceId)("host", host)("port", port)("channel", channel),
                         tcpLink(host, port, channel), type, deviceId);
}

// The factory bodies live in a source file, so other files can link only to the classes
// instantiated here. These lines must follow the bodies above, since an explicit instantiation
// covers the members defined up to that point. A new class also needs its productOf entry.
template class detail::CanFdFactories<KaldorM1>;
template class detail::CanFdFactories<KaldorM2>;
template class detail::CanFdFactories<KaldorM3>;
template class detail::CanFdFactories<KaldorM5>;
template class detail::CanFdFactories<GrapnelG3>;
template class detail::CanFdFactories<GrapnelG1>;
template class detail::ZlgCanTcpFactory<KaldorM1>;
template class detail::ZlgCanTcpFactory<KaldorM2>;
template class detail::ZlgCanTcpFactory<KaldorM3>;
template class detail::ZlgCanTcpFactory<GrapnelG3>;

// ---- KaldorM1 ----

KaldorM1::KaldorM1(std::shared_ptr<SimHand> s)
    : Kaldor(s), PrivateKaldorImpl(s.get()), CalibratorImpl(s.get()), K10TactileImpl(s.get())
{
}

// USB and RS485 take the same arguments; only the factory name and the first word of the link text
// tell them apart. Port P at 115200 baud gives "usb port=P baud=115200".
std::unique_ptr<KaldorM1> KaldorM1::createHandByUsb(HandType type, uint8_t deviceId, const std::string& portName,
                                                    int baudRate)
{
    return openHand<KaldorM1>(ProductType::KaldorM1, "createHandByUsb",
                              ArgList()("type", type)("id", deviceId)("port", portName)("baud", baudRate),
                              "usb port=" + portName + " baud=" + std::to_string(baudRate), type, deviceId);
}

std::unique_ptr<KaldorM1> KaldorM1::createHandByRs485(HandType type, uint8_t deviceId,
                                                      const std::string& portName, int baudRate)
{
    return openHand<KaldorM1>(ProductType::KaldorM1, "createHandByRs485",
                              ArgList()("type", type)("id", deviceId)("port", portName)("baud", baudRate),
                              "rs485 port=" + portName + " baud=" + std::to_string(baudRate), type, deviceId);
}

std::vector<TactileSensorData> KaldorM1::GetAllTactileSensorData()
{
    if (sim().gate("GetAllTactileSensorData", {}, Kind::Read))
        return {};
    // The flag is true here and false in K10TactileImpl::GetAllTactileData, the call whose
    // interface promises points at full resolution, so the two results should not be taken as
    // interchangeable.
    return sim().tactile8(true);
}

TactileSensorData KaldorM1::GetTactileSensorData(uint8_t sensorId)
{
    if (sim().gate("GetTactileSensorData", ArgList()("sensor", sensorId), Kind::Read))
        return {sensorId, {}};
    // Reads all sensors and copies out the one that matches. If none does, the answer carries the
    // requested id and no points, the same as for a call ended by gate.
    for (auto& d : sim().tactile8(true))
        if (d.sensorId == sensorId)
            return d;
    return {sensorId, {}};
}

// Queries like this one use no device: they write to the journal under the class name and return
// constants. The joint appears in the journal only, so every joint gets the same values.
Int16Range KaldorM1::GetMinMaxDefaultMixCtrlTorque(uint8_t joint)
{
    detail::journalStatic("KaldorM1", "GetMinMaxDefaultMixCtrlTorque", ArgList()("joint", joint).str());
    return {50, 1000, 300};
}

Int16Range KaldorM1::GetMinMaxDefaultMixCtrlVelocity(uint8_t joint)
{
    detail::journalStatic("KaldorM1", "GetMinMaxDefaultMixCtrlVelocity", ArgList()("joint", joint).str());
    // MixControlByPVT divides velocities by 4, so 8000 from this range stands for 2000 position
    // units per second.
    return {100, 10000, 8000};
}

// ---- KaldorM2 ----

KaldorM2::KaldorM2(std::shared_ptr<SimHand> s)
    : Kaldor(s), PrivateKaldorImpl(s.get()), CalibratorImpl(s.get()), ControlModeImpl(s.get())
{
}

void KaldorM2::SetPositionFineTuneMode(bool enable)
{
    if (!sim().gate("SetPositionFineTuneMode", ArgList()("enable", enable), Kind::Command))
        sim().setFineTune(enable);
}

// Torque and voltage drive a joint until it reaches its end of travel.
void KaldorM2::SetAllJointMotorTorque(const std::vector<int16_t>& torques)
{
    if (sim().gate("SetAllJointMotorTorque", ArgList()("torques", torques), Kind::Command))
        return;
    // Commands joints 1 to n, so a list shorter than the joint count leaves the later joints
    // without a new command, and surplus values are ignored.
    const int n = std::min<int>(sim().jointCount(), int(torques.size()));
    // The torque number is used as the speed without scaling, while SetJointMotorVelocity divides
    // by 4: torque 100 moves a joint as velocity 400 would.
    for (int j = 1; j <= n; ++j)
        sim().setJointVelocity(j, torques[j - 1]);
}

void KaldorM2::SetJointMotorTorque(uint8_t joint, int16_t torque)
{
    if (sim().gate("SetJointMotorTorque", ArgList()("joint", joint)("torque", torque), Kind::Command))
        return;
    if (!sim().validJoint(joint))
        return;
    sim().setJointVelocity(joint, torque);
}

void KaldorM2::SetAllJointMotorVoltage(const std::vector<int16_t>& voltages)
{
    if (sim().gate("SetAllJointMotorVoltage", ArgList()("voltages", voltages), Kind::Command))
        return;
    const int n = std::min<int>(sim().jointCount(), int(voltages.size()));
    // A tenth of the voltage number becomes the speed: 1000 gives 100.0 and -255 gives -25.5.
    // Dividing by 10.0 keeps the fraction that integer division would cut. SetJointMotorVoltage
    // uses the same scale, so the two must change together.
    for (int j = 1; j <= n; ++j)
        sim().setJointVelocity(j, voltages[j - 1] / 10.0);
}

void KaldorM2::SetJointMotorVoltage(uint8_t joint, int16_t voltage)
{
    if (sim().gate("SetJointMotorVoltage", ArgList()("joint", joint)("voltage", voltage), Kind::Command))
        return;
    if (!sim().validJoint(joint))
        return;
    sim().setJointVelocity(joint, voltage / 10.0);
}

TactileSensor3DData KaldorM2::GetTactileSensor3DData(uint8_t sensorId)
{
    if (sim().gate("GetTactileSensor3DData", ArgList()("sensor", sensorId), Kind::Read))
        return {};
    return sim().tactile3D(sensorId);
}

Int16Range KaldorM2::GetMinMaxDefaultMixCtrlTorque(uint8_t joint)
{
    detail::journalStatic("KaldorM2", "GetMinMaxDefaultMixCtrlTorque", ArgList()("joint", joint).str());
    return {0, 1000, 300};
}

Int16Range KaldorM2::GetMinMaxDefaultMotorTorque(uint8_t joint)
{
    detail::journalStatic("KaldorM2", "GetMinMaxDefaultMotorTorque", ArgList()("joint", joint).str());
    return {-500, 500, 100};
}

Int16Range KaldorM2::GetMinMaxDefaultMotorVelocity(uint8_t joint)
{
    detail::journalStatic("KaldorM2", "GetMinMaxDefaultMotorVelocity", ArgList()("joint", joint).str());
    return {1, 4000, 2000}; // tick/s
}

Int16Range KaldorM2::GetMinMaxDefaultMotorVoltage(uint8_t joint)
{
    detail::journalStatic("KaldorM2", "GetMinMaxDefaultMotorVoltage", ArgList()("joint", joint).str());
    return {-1000, 1000, 0}; // per mille of the supply
}

Int16Bound KaldorM2::GetMinMaxMotorPosition(uint8_t joint)
{
    detail::journalStatic("KaldorM2", "GetMinMaxMotorPosition", ArgList()("joint", joint).str());
    // Taken from classMaxPosition and not written out. The cast holds for a maximum up to 32767; a
    // larger one would turn negative.
    return {0, int16_t(detail::classMaxPosition(ProductType::KaldorM2))};
}

// ---- KaldorM3 ----

KaldorM3::KaldorM3(std::shared_ptr<SimHand> s)
    : Kaldor(s), PrivateKaldorImpl(s.get()), CalibratorImpl(s.get()), K10TactileImpl(s.get())
{
}

Int16Range KaldorM3::GetMinMaxDefaultMixCtrlTorque(uint8_t joint)
{
    detail::journalStatic("KaldorM3", "GetMinMaxDefaultMixCtrlTorque", ArgList()("joint", joint).str());
    return {50, 800, 300};
}

Int16Range KaldorM3::GetMinMaxDefaultMixCtrlVelocity(uint8_t joint)
{
    detail::journalStatic("KaldorM3", "GetMinMaxDefaultMixCtrlVelocity", ArgList()("joint", joint).str());
    return {100, 8000, 6000};
}

// ---- KaldorM4 ----

KaldorM4::KaldorM4(std::shared_ptr<SimHand> s)
    : Kaldor(s), PrivateKaldorImpl(s.get()), CalibratorImpl(s.get()), ControlModeImpl(s.get())
{
}

namespace {
// Appends the aux host and port to a finished CAN link text: host H and port 9000 add "
// aux=H:9000".
std::string auxLink(std::string link, const std::string& host, uint16_t port)
{
    return link + " aux=" + host + ":" + std::to_string(port);
}
} // namespace

// KaldorM4 has factories of its own since each needs the aux host and port, which the shared
// templates have no parameters for. Both go into the argument list and, through auxLink, into the
// link text.
std::unique_ptr<KaldorM4> KaldorM4::createHandByZlgcan(HandType type, uint8_t deviceId, uint8_t canIndex,
                                                       uint8_t channel, const std::string& auxHost, uint16_t auxPort)
{
    return openHand<KaldorM4>(ProductType::KaldorM4, "createHandByZlgcan",
                              ArgList()("type", type)("id", deviceId)("index", canIndex)("channel", channel)(
                                  "host", auxHost)("port", auxPort),
                              auxLink(canLink("zlgcan", canIndex, channel), auxHost, auxPort), type, deviceId);
}

std::unique_ptr<KaldorM4> KaldorM4::createHandByZlgcan(HandType type, uint8_t deviceId, const std::string& adapterId,
                                                       uint8_t channel, const std::string& auxHost, uint16_t auxPort)
{
    return openHand<KaldorM4>(ProductType::KaldorM4, "createHandByZlgcan",
                              ArgList()("type", type)("id", deviceId)("adapter", adapterId)("channel", channel)(
                                  "host", auxHost)("port", auxPort),
                              auxLink(canLink("zlgcan", adapterId, channel), auxHost, auxPort), type, deviceId);
}

// Differs from the Zlgcan factory in name and link family only, so a change to the aux handling
// has to be made in both pairs.
std::unique_ptr<KaldorM4> KaldorM4::createHandByWcan(HandType type, uint8_t deviceId, uint8_t canIndex,
                                                     uint8_t channel, const std::string& auxHost, uint16_t auxPort)
{
    return openHand<KaldorM4>(ProductType::KaldorM4, "createHandByWcan",
                              ArgList()("type", type)("id", deviceId)("index", canIndex)("channel", channel)(
                                  "host", auxHost)("port", auxPort),
                              auxLink(canLink("wcan", canIndex, channel), auxHost, auxPort), type, deviceId);
}

std::unique_ptr<KaldorM4> KaldorM4::createHandByWcan(HandType type, uint8_t deviceId, const std::string& adapterId,
                                                     uint8_t channel, const std::string& auxHost, uint16_t auxPort)
{
    return openHand<KaldorM4>(ProductType::KaldorM4, "createHandByWcan",
                              ArgList()("type", type)("id", deviceId)("adapter", adapterId)("channel", channel)(
                                  "host", auxHost)("port", auxPort),
                              auxLink(canLink("wcan", adapterId, channel), auxHost, auxPort), type, deviceId);
}

void KaldorM4::ClearAllErrors()
{
    if (!sim().gate("ClearAllErrors", {}, Kind::Command))
        sim().clearErrors();
}

// ---- KaldorM5 ----

KaldorM5::KaldorM5(std::shared_ptr<SimHand> s) : Kaldor(s), PrivateKaldorImpl(s.get()), CalibratorImpl(s.get()) {}

Int16Bound KaldorM5::GetMinMaxMotorPosition(uint8_t joint)
{
    detail::journalStatic("KaldorM5", "GetMinMaxMotorPosition", ArgList()("joint", joint).str());
    // A literal, whereas KaldorM2 asks classMaxPosition, so a change of range must be made here by
    // hand.
    return {0, 4095};
}

// ---- GrapnelG3 ----

GrapnelG3::GrapnelG3(std::shared_ptr<SimHand> s) : Kaldor(s), PrivateKaldorImpl(s.get()), U16TactileImpl(s.get()) {}

Int16Bound GrapnelG3::GetMinMaxMotorPosition()
{
    detail::journalStatic("GrapnelG3", "GetMinMaxMotorPosition", {});
    return {0, 4095};
}

Int16Range GrapnelG3::GetMinMaxMixCtrlTorque()
{
    detail::journalStatic("GrapnelG3", "GetMinMaxMixCtrlTorque", {});
    return {0, 1000, 300};
}

// ---- GrapnelG1 ----

GrapnelG1::GrapnelG1(std::shared_ptr<SimHand> s) : Kaldor(s) {}

std::unique_ptr<GrapnelG1> GrapnelG1::createHandByUSB()
{
    // The factory has no parameters, so openHand gets a fixed right-hand type and device id 1, and
    // the link text names no port.
    return openHand<GrapnelG1>(ProductType::GrapnelG1, "createHandByUSB", {}, "usb auto", HandType::Right, 1);
}

Gr1CanfdLimits GrapnelG1::GetCanfdCommandLimits()
{
    if (sim().gate("GetCanfdCommandLimits", {}, Kind::Read))
        return {};
    return sim().gr1Limits();
}

Gr1UsbRanges GrapnelG1::GetUsbCommandRanges()
{
    if (sim().gate("GetUsbCommandRanges", {}, Kind::Read))
        return {};
    return sim().gr1Ranges();
}

// Sends one complete command and returns its feedback in the same call, while SendUsbCommand gives
// none back. The fields differ too: acceleration and deceleration here, kp and kd there.
Gr1CanfdFeedback GrapnelG1::SendCanfdCommand(const Gr1CanfdCommand& c)
{
    if (sim().gate("SendCanfdCommand",
                   ArgList()("position", c.position)("velocity", c.velocity)("torque", c.torque)(
                       "acceleration", c.acceleration)("deceleration", c.deceleration),
                   Kind::Command))
        return {};
    return sim().gr1Canfd(c);
}

void GrapnelG1::SendUsbCommand(const Gr1UsbCommand& c)
{
    if (!sim().gate("SendUsbCommand",
                    ArgList()("position", c.position)("velocity", c.velocity)("torque", c.torque)("kp", c.kp)(
                        "kd", c.kd),
                    Kind::Command))
        sim().gr1Usb(c);
}

void GrapnelG1::StartCalibration()
{
    // The method returns nothing, so a start ended by gate looks the same to the caller as one
    // that went through.
    if (!sim().gate("StartCalibration", {}, Kind::Command))
        sim().gr1Calibrate();
}

Gr1DeviceInfo GrapnelG1::GetGr1DeviceInfo()
{
    if (sim().gate("GetGr1DeviceInfo", {}, Kind::Read))
        return {};
    return sim().gr1Info();
}

// ---- interface implementations ----

namespace detail {

std::vector<uint16_t> PrivateKaldorImpl::GetAllAxisPos()
{
    if (s().gate("GetAllAxisPos", {}, Kind::Read))
        return {};
    const auto p = s().positions();
    // The device gives signed positions and this interface hands out unsigned ones; the range
    // constructor converts each element, so -1 would come out as 65535.
    return {p.begin(), p.end()};
}

std::vector<int16_t> PrivateKaldorImpl::GetAllAxisCurrent()
{
    if (s().gate("GetAllAxisCurrent", {}, Kind::Read))
        return {};
    return s().currents();
}

std::vector<int16_t> PrivateKaldorImpl::GetAllAxisVelocity()
{
    if (s().gate("GetAllAxisVelocity", {}, Kind::Read))
        return {};
    return s().velocities();
}

std::vector<int16_t> PrivateKaldorImpl::GetAllAxisLoad()
{
    if (s().gate("GetAllAxisLoad", {}, Kind::Read))
        return {};
    return s().loads();
}

std::vector<int8_t> PrivateKaldorImpl::GetAllAxisTemperature()
{
    if (s().gate("GetAllAxisTemperature", {}, Kind::Read))
        return {};
    const auto t = s().temperatures();
    std::vector<int8_t> out;
    out.reserve(t.size());
    // Clamped before narrowing to int8_t: 130 becomes 127, where a bare cast would wrap to -126.
    for (int16_t v : t)
        out.push_back(int8_t(std::clamp<int>(v, -128, 127)));
    return out;
}

uint16_t PrivateKaldorImpl::GetErrorCode()
{
    if (s().gate("GetErrorCode", {}, Kind::Read))
        return 0;
    return s().errorWord();
}

// 0 stands for a call ended by gate, an unknown motor and a real position 0 alike, so callers
// cannot use it as an error code.
uint16_t PrivateKaldorImpl::GetSingleAxisPos(uint8_t motorId)
{
    if (s().gate("GetSingleAxisPos", ArgList()("motor", motorId), Kind::Read))
        return 0;
    if (!s().validJoint(motorId))
        return 0;
    // The motor id is used as a joint number, so motor 1 reads index 0. The list behind
    // GetAllElectricMotorId is not consulted.
    return uint16_t(s().positions()[motorId - 1]);
}

int16_t PrivateKaldorImpl::GetSingleAxisVelocity(uint8_t motorId)
{
    if (s().gate("GetSingleAxisVelocity", ArgList()("motor", motorId), Kind::Read))
        return 0;
    if (!s().validJoint(motorId))
        return 0;
    return s().velocities()[motorId - 1];
}

std::vector<uint16_t> PrivateKaldorImpl::GetAllAxisAngleRange()
{
    if (s().gate("GetAllAxisAngleRange", {}, Kind::Read))
        return {};
    return s().angleRanges();
}

std::vector<uint8_t> PrivateKaldorImpl::GetAllElectricMotorId()
{
    if (s().gate("GetAllElectricMotorId", {}, Kind::Read))
        return {};
    return s().motorIds();
}

AxisLimitPos PrivateKaldorImpl::GetAxisLimitPos()
{
    if (s().gate("GetAxisLimitPos", {}, Kind::Read))
        return {};
    // CalibratorImpl::GetAxisLimitPos reads the same limits() of the same device, so the two
    // interfaces agree.
    return s().limits();
}

uint16_t PrivateKaldorImpl::SetSingleAxisPos(uint8_t motorId, uint16_t position)
{
    if (s().gate("SetSingleAxisPos", ArgList()("motor", motorId)("position", position), Kind::Command))
        return 0;
    // A refusal is 0 here, since the unsigned result has no room for the -1 that
    // Kaldor::SetJointPosition returns.
    if (!s().validJoint(motorId))
        return 0;
    return uint16_t(s().setJointTarget(motorId, position));
}

SetAllAxisPosResponse PrivateKaldorImpl::SetAllAxisPos(const std::vector<uint16_t>& positions)
{
    if (s().gate("SetAllAxisPos", ArgList()("positions", positions), Kind::Command))
        return {};
    // The answer of setTargets is returned without the shortenPositionAnswer step that
    // Kaldor::SetAllJointPositions puts in between.
    const auto p = s().setTargets(positions);
    return {{p.begin(), p.end()}};
}

SetAllAxisPosResponse PrivateKaldorImpl::SetAllAxisPosSpeedTorque(const std::vector<uint16_t>& positions,
                                                                  const std::vector<int16_t>& speeds,
                                                                  const std::vector<uint16_t>& torques)
{
    if (s().gate("SetAllAxisPosSpeedTorque",
                 ArgList()("positions", positions)("speeds", speeds)("torques", torques), Kind::Command))
        return {};
    std::vector<double> sp;
    // Same conversion as in MixControlByPVT: speed -200 becomes 50.0, the sign dropped. The
    // torques end in gate's argument list.
    for (int16_t v : speeds)
        sp.push_back(std::abs(double(v)) / 4.0);
    const auto p = s().setTargets(positions, sp);
    return {{p.begin(), p.end()}};
}

void PrivateKaldorImpl::SetSingleActualAxisPos(uint8_t motorId, uint16_t position)
{
    if (s().gate("SetSingleActualAxisPos", ArgList()("motor", motorId)("position", position), Kind::Command))
        return;
    if (!s().validJoint(motorId))
        return;
    // Goes to redefinePosition and not to setJointTarget: the number given to the present position
    // changes, and this method sets no target.
    s().redefinePosition(motorId, position);
}

bool PrivateKaldorImpl::GetMotorEnable()
{
    if (s().gate("GetMotorEnable", {}, Kind::Read))
        return false;
    return s().motorEnable();
}

void PrivateKaldorImpl::SetMotorEnable(bool enable)
{
    if (!s().gate("SetMotorEnable", ArgList()("enable", enable), Kind::Command))
        s().setMotorEnable(enable);
}

bool PrivateKaldorImpl::SaveConfig()
{
    // Nothing else is done here: success means just that gate let the command through.
    return !s().gate("SaveConfig", {}, Kind::Command);
}

VersionInfo PrivateKaldorImpl::GetVersionInfo()
{
    if (s().gate("GetVersionInfo", {}, Kind::Read))
        return {};
    return s().versionInfo();
}

ProductSerialNumber PrivateKaldorImpl::GetProductSerialNumber()
{
    if (s().gate("GetProductSerialNumber", {}, Kind::Read))
        return {};
    return s().productSerial();
}

bool PrivateKaldorImpl::SetProductSerialNumber(const std::vector<uint8_t>& serialNumber)
{
    if (s().gate("SetProductSerialNumber", ArgList()("bytes", serialNumber), Kind::Command))
        return false;
    // False can mean either a call ended by gate or a refusal by the device.
    return s().setProductSerial(serialNumber);
}

bool PrivateKaldorImpl::SetCvpReportInterval(uint8_t intervalMs)
{
    if (s().gate("SetCvpReportInterval", ArgList()("ms", intervalMs), Kind::Command))
        return false;
    return s().setCvpInterval(intervalMs);
}

std::vector<uint8_t> PrivateKaldorImpl::GetCvpReport()
{
    if (s().gate("GetCvpReport", {}, Kind::Read))
        return {};
    return s().cvpReport();
}

// Generates a register setter: gate first, under the text that #Name makes from the method name,
// then setRegister with the joint, the fixed register and the value. Since that text comes from
// the token itself, a renamed method cannot pass gate a stale name.
#define KALDOR_REGISTER_WRITE(Name, Reg, ValueType)                                                            \
    void PrivateKaldorImpl::Name(uint8_t joint, ValueType value)                                               \
    {                                                                                                          \
        if (!s().gate(#Name, ArgList()("joint", joint)("value", value), Kind::Command))                        \
            s().setRegister(joint, Reg, value);                                                                \
    }

// For example, SetMaxTorque(3, 500) ends in setRegister(3, 16, 500). The type in the third column
// must equal the one in the class declaration, or the definition matches no declared method and
// the build fails.
KALDOR_REGISTER_WRITE(SetMinAngleLimit, 9, uint16_t)
KALDOR_REGISTER_WRITE(SetMaxAngleLimit, 11, uint16_t)
KALDOR_REGISTER_WRITE(SetMaxTorque, 16, uint16_t)
KALDOR_REGISTER_WRITE(SetMinStartupForce, 24, uint8_t)
KALDOR_REGISTER_WRITE(SetProtectionCurrent, 28, uint8_t)
KALDOR_REGISTER_WRITE(SetRunMode, 33, uint8_t)
KALDOR_REGISTER_WRITE(SetOverCurrentProtectTime, 38, uint16_t)
KALDOR_REGISTER_WRITE(SetSpeedLoopI, 39, uint16_t)

#undef KALDOR_REGISTER_WRITE

void PrivateKaldorImpl::SetMotorIdParam(uint16_t id)
{
    // Values for the whole hand are stored under joint 0, which is free because joints count from
    // 1.
    if (!s().gate("SetMotorIdParam", ArgList()("id", id), Kind::Command))
        s().setRegister(0, 5, id);
}

void PrivateKaldorImpl::SetWriteLock(uint8_t value)
{
    if (!s().gate("SetWriteLock", ArgList()("value", value), Kind::Command))
        s().setRegister(0, 55, value);
}

uint8_t PrivateKaldorImpl::GetWriteLock()
{
    if (s().gate("GetWriteLock", {}, Kind::Read))
        return 0;
    // Reads the slot that SetWriteLock fills, joint 0 and register 55, so both methods must keep
    // the same pair. The setter takes a uint8_t, so the cast loses nothing that it wrote.
    return uint8_t(s().reg(0, 55, 0));
}

void ControlModeImpl::SetAllJointControlMode(const std::vector<uint8_t>& modes)
{
    if (!s().gate("SetAllJointControlMode", ArgList()("modes", modes), Kind::Command))
        s().setControlModes(modes);
}

std::vector<uint8_t> ControlModeImpl::GetAllJointControlMode()
{
    if (s().gate("GetAllJointControlMode", {}, Kind::Read))
        return {};
    return s().controlModes();
}

void ControlModeImpl::SetJointControlMode(uint8_t joint, uint8_t mode)
{
    if (s().gate("SetJointControlMode", ArgList()("joint", joint)("mode", mode), Kind::Command))
        return;
    if (!s().validJoint(joint))
        return;
    s().setControlMode(joint, mode);
}

uint8_t ControlModeImpl::GetJointControlMode(uint8_t joint)
{
    if (s().gate("GetJointControlMode", ArgList()("joint", joint), Kind::Read))
        return 0;
    // 0 is also the mode byte for position control, so a 0 for an unknown joint or a call ended by
    // gate cannot be told from a real mode.
    if (!s().validJoint(joint))
        return 0;
    return s().controlMode(joint);
}

std::vector<uint8_t> K10TactileImpl::GetTactileSensorIds()
{
    if (s().gate("GetTactileSensorIds", {}, Kind::Read))
        return {};
    return s().tactileIds();
}

std::size_t K10TactileImpl::GetTactilePointCount(uint8_t sensorId)
{
    if (s().gate("GetTactilePointCount", ArgList()("sensor", sensorId), Kind::Read))
        return 0;
    return s().tactilePoints(sensorId);
}

std::vector<TactileSensorData> K10TactileImpl::GetAllTactileData()
{
    if (s().gate("GetAllTactileData", {}, Kind::Read))
        return {};
    return s().tactile8(false);
}

// The read methods of this class do not check that this has been called; what they give before a
// start is up to the device.
void U16TactileImpl::StartTactileSensors()
{
    if (!s().gate("StartTactileSensors", {}, Kind::Command))
        s().startTactile();
}

// The id and point count queries repeat those of K10TactileImpl because the 8-bit and 16-bit
// interfaces share no base.
std::vector<uint8_t> U16TactileImpl::GetTactileSensorIds()
{
    if (s().gate("GetTactileSensorIds", {}, Kind::Read))
        return {};
    return s().tactileIds();
}

std::size_t U16TactileImpl::GetTactilePointCount(uint8_t sensorId)
{
    if (s().gate("GetTactilePointCount", ArgList()("sensor", sensorId), Kind::Read))
        return 0;
    return s().tactilePoints(sensorId);
}

std::vector<TactileSensorDataU16> U16TactileImpl::GetAllTactileDataU16()
{
    if (s().gate("GetAllTactileDataU16", {}, Kind::Read))
        return {};
    return s().tactile16();
}

std::vector<uint16_t> CalibratorImpl::GetAllActualPositions()
{
    if (s().gate("GetAllActualPositions", {}, Kind::Read))
        return {};
    const auto p = s().positions();
    return {p.begin(), p.end()};
}

void CalibratorImpl::SetActualPosition(uint8_t joint, uint16_t position)
{
    if (s().gate("SetActualPosition", ArgList()("joint", joint)("position", position), Kind::Command))
        return;
    if (!s().validJoint(joint))
        return;
    s().setJointTarget(joint, position);
}

void CalibratorImpl::Homing(uint8_t joint, uint16_t value)
{
    if (s().gate("Homing", ArgList()("joint", joint)("value", value), Kind::Command))
        return;
    // Joint 0 asks for all joints and is not a joint number itself, so it is let past validJoint;
    // any other unknown number is dropped.
    if (joint != 0 && !s().validJoint(joint))
        return;
    s().homing(joint, value);
}

bool CalibratorImpl::SetMinLimit(uint8_t joint, int16_t limit)
{
    if (s().gate("SetMinLimit", ArgList()("joint", joint)("limit", limit), Kind::Command))
        return false;
    // Both limit setters end in setLimit; its last argument picks the side, false for the lower
    // limit and true for the upper one.
    return s().setLimit(joint, limit, false);
}

bool CalibratorImpl::SetMaxLimit(uint8_t joint, int16_t limit)
{
    if (s().gate("SetMaxLimit", ArgList()("joint", joint)("limit", limit), Kind::Command))
        return false;
    return s().setLimit(joint, limit, true);
}

AxisLimitPos CalibratorImpl::GetAxisLimitPos()
{
    if (s().gate("GetAxisLimitPos", {}, Kind::Read))
        return {};
    return s().limits();
}

bool CalibratorImpl::ClearAllLimits()
{
    if (s().gate("ClearAllLimits", {}, Kind::Command))
        return false;
    // clearLimits gives no result to check, so true means only that the command passed gate and
    // ran.
    s().clearLimits();
    return true;
}

} // namespace detail
} // namespace corvane::kaldor
