#include "connection/HandConnectionSerial.h"

namespace corvane::hmi {

HandConnectionUsbCorv::HandConnectionUsbCorv(ProductType product, uint8_t handType, SerialPortParams params)
    : product_(product), handType_(handType), params_(std::move(params))
{
}

HandConnectionUsbCorv::~HandConnectionUsbCorv() = default;

bool HandConnectionUsbCorv::connect()
{
    if (held_.holds())
        return true;
    if (product_ == ProductType::GrapnelG1)
        return held_.adopt(sdk::GrapnelG1::createHandByUSB());
    return held_.adopt(sdk::KaldorM1::createHandByUsb(static_cast<sdk::HandType>(handType_), params_.deviceId,
                                                       params_.portName, params_.baudRate));
}

void HandConnectionUsbCorv::release()
{
    held_.reset();
}

bool HandConnectionUsbCorv::isConnected() const
{
    return held_.holds();
}

sdk::Kaldor* HandConnectionUsbCorv::getHand() const
{
    return held_.get();
}

sdk::Kaldor* HandConnectionUsbCorv::hand() const
{
    return held_.get();
}

HandConnectionRs485Corv::HandConnectionRs485Corv(uint8_t handType, SerialPortParams params)
    : handType_(handType), params_(std::move(params))
{
}

HandConnectionRs485Corv::~HandConnectionRs485Corv() = default;

bool HandConnectionRs485Corv::connect()
{
    if (held_.holds())
        return true;
    return held_.adopt(sdk::KaldorM1::createHandByRs485(static_cast<sdk::HandType>(handType_), params_.deviceId,
                                                         params_.portName, params_.baudRate));
}

void HandConnectionRs485Corv::release()
{
    held_.reset();
}

bool HandConnectionRs485Corv::isConnected() const
{
    return held_.holds();
}

sdk::Kaldor* HandConnectionRs485Corv::getHand() const
{
    return held_.get();
}

sdk::Kaldor* HandConnectionRs485Corv::hand() const
{
    return held_.get();
}

} // namespace corvane::hmi
