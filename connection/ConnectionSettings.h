#pragma once

// Addresses the connection code needs before anything was typed. Each is a
// setting with a built-in default, so a site can change it without a build.

#include <QString>

#include <string>

namespace corvane::hmi {

// Default host of the CAN-over-Ethernet adapter; also the placeholder of the
// host fields of the connection pages.
QString defaultZlgCanTcpHost();

// Auxiliary endpoint that the KaldorM4 CAN-FD factories are given.
std::string kaldorM4AuxHost();
inline constexpr uint16_t kKaldorM4AuxPort = 19009;

} // namespace corvane::hmi
