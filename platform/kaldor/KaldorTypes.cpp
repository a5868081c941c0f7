/*
 * Turns versions, serial numbers and gripper codes into text, the device summary reusing the
 * version format.
 */
#include "kaldor/KaldorTypes.h"

#include <cstdio>

namespace corvane::kaldor {

std::string Version::ToString() const
{
    // Two versions differing only in build compare unequal yet give the same text.
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::string ProductSerialNumber::ToString() const
{
    std::string s;
    for (uint8_t b : bytes) {
        if (b == 0)
            break;
        // Bytes are copied without conversion, so a Latin-1 character above 0x7F stays one byte
        // and is not valid UTF-8.
        s += char(b);
    }
    return s;
}

std::string ToString(Gr1FaultCode code)
{
    switch (code) {
    case Gr1FaultCode::NoFault: return "NO_FAULT";
    case Gr1FaultCode::OverCurrent: return "OVER_CURRENT";
    case Gr1FaultCode::OverTemperature: return "OVER_TEMPERATURE";
    case Gr1FaultCode::UnderVoltage: return "UNDER_VOLTAGE";
    case Gr1FaultCode::OverVoltage: return "OVER_VOLTAGE";
    case Gr1FaultCode::Stall: return "STALL";
    case Gr1FaultCode::EncoderError: return "ENCODER_ERROR";
    case Gr1FaultCode::CommunicationLost: return "COMMUNICATION_LOST";
    }
    // The enum can hold any byte, so a value outside the list, say 9, ends here as
    // "UNKNOWN_FAULT(9)".
    return "UNKNOWN_FAULT(" + std::to_string(int(code)) + ")";
}

std::string ToString(Gr1State state)
{
    switch (state) {
    case Gr1State::Idle: return "IDLE";
    case Gr1State::Moving: return "MOVING";
    case Gr1State::Holding: return "HOLDING";
    case Gr1State::Calibrating: return "CALIBRATING";
    case Gr1State::Fault: return "FAULT";
    }
    return "UNKNOWN_STATE(" + std::to_string(int(state)) + ")";
}

std::string ToString(const Gr1DeviceInfo& info)
{
    // The serial number goes in whole, with no cut at a NUL as in ProductSerialNumber::ToString.
    return "ID: " + std::to_string(info.deviceId) + ", Model: " + info.model + ", SN: " + info.serialNumber
        + ", HW: " + info.hardwareVersion.ToString() + ", SW: " + info.softwareVersion.ToString()
        + ", Calibrated: " + (info.calibrated ? "yes" : "no");
}

} // namespace corvane::kaldor
