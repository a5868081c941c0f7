// What a simulated hand says it is: vendor and device information, its
// version and product serial number.

#include "SimHand.h"

namespace corvane::kaldor::detail {

// Answers identity questions from fields that the constructor and script filled, each read or
// changed under m_. Vendor information can come back empty for a set number of calls, and the
// product serial number may be held apart from the vendor one.
void SimHand::setHandType(HandType t)
{
    std::lock_guard l(m_);
    handType_ = t;
}

VendorInfo SimHand::vendorInfo()
{
    std::lock_guard l(m_);
    // With 2 tries set, the first two calls return an empty record and the third the real one.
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

VersionInfo SimHand::versionInfo()
{
    std::lock_guard l(m_);
    return {versionKind_.value_or(uint8_t(cls_)), sw_, hw_};
}

ProductSerialNumber SimHand::productSerial()
{
    std::lock_guard l(m_);
    // Without a separate serial number, this is the same string that vendorInfo() reports.
    const std::string& sn = privateSerial_ ? *privateSerial_ : serial_;
    return {std::vector<uint8_t>(sn.begin(), sn.end())};
}

bool SimHand::setProductSerial(const std::vector<uint8_t>& bytes)
{
    std::lock_guard l(m_);
    // Accepts 1 to 32 bytes; other lengths change nothing.
    if (bytes.empty() || bytes.size() > 32)
        return false;
    // Writes to the string productSerial() reads, so a new value reads back. The vendor serial
    // changes only when no separate one exists.
    if (privateSerial_)
        privateSerial_->assign(bytes.begin(), bytes.end());
    else
        serial_.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace corvane::kaldor::detail
