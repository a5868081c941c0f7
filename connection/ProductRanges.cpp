/*
 * Picks set-point ranges by asking the library class that matches the product, with KaldorM1's
 * velocity and torque ranges as the fallback for types without their own case.
 */
#include "connection/ProductRanges.h"

namespace corvane::hmi {

using P = ProductType;

ProductControlRanges productControlRanges(ProductType type)
{
    ProductControlRanges r;
    // The cases below replace only what differs: KaldorM5 keeps this velocity and the zero voltage
    // of the struct. The record has one range per quantity, so joint 1 is the joint asked.
    r.velocity = sdk::KaldorM1::GetMinMaxDefaultMixCtrlVelocity(1);
    switch (type) {
    case P::KaldorM2:
        r.position = sdk::KaldorM2::GetMinMaxMotorPosition(1);
        r.velocity = sdk::KaldorM2::GetMinMaxDefaultMotorVelocity(1);
        r.voltage = sdk::KaldorM2::GetMinMaxDefaultMotorVoltage(1);
        break;
    case P::KaldorM5:
        r.position = sdk::KaldorM5::GetMinMaxMotorPosition(1);
        break;
    case P::KaldorM3:
        r.velocity = sdk::KaldorM3::GetMinMaxDefaultMixCtrlVelocity(1);
        break;
    case P::GrapnelG3:
        r.position = sdk::GrapnelG3::GetMinMaxMotorPosition();
        break;
    default:
        break;
    }
    return r;
}

sdk::Int16Range singleCtrlTorqueRange(ProductType product, uint8_t joint)
{
    switch (product) {
    case P::KaldorM2: return sdk::KaldorM2::GetMinMaxDefaultMotorTorque(joint);
    case P::KaldorM3: return sdk::KaldorM3::GetMinMaxDefaultMixCtrlTorque(joint);
    case P::GrapnelG3: return sdk::GrapnelG3::GetMinMaxMixCtrlTorque();
    default: return sdk::KaldorM1::GetMinMaxDefaultMixCtrlTorque(joint);
    }
}

sdk::Int16Range mixCtrlTorqueRange(ProductType product, uint8_t joint)
{
    // KaldorM2 is the one entry with motorSetPoints, so its mixed-control torque has its own
    // range; elsewhere the single-joint range serves both.
    if (productFacts(product).motorSetPoints)
        return sdk::KaldorM2::GetMinMaxDefaultMixCtrlTorque(joint);
    return singleCtrlTorqueRange(product, joint);
}

} // namespace corvane::hmi
