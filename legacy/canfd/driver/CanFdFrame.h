#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QStringList>

#include <cstdint>

// Request header of the multi-joint command set, shared by the CAN-FD driver
// and the multi-joint serial worker.
struct CanFdFrame {
    uint8_t cmd = 0;
    uint8_t childId = 0;   // joint or sensor, 1-based; 0 = all; the step kind of a firmware request
    uint8_t writeFlag = 0; // 1 write, 0 read
};
Q_DECLARE_METATYPE(CanFdFrame)

enum MultiJointCommand : uint8_t {
    FdCmdManufacturerInfo = 1,
    FdCmdDeviceInfo = 2,
    FdCmdCurrentThreshold = 3,
    FdCmdTemperatureThreshold = 4,
    FdCmdTactileData = 5,
    FdCmdControlMode = 16,
    FdCmdTorqueControl = 17,
    FdCmdSpeedControl = 18,
    FdCmdPositionControl = 19,
    FdCmd20 = 20,
    FdCmdErrorReport = 32,
    FdCmdTemperatureReport = 33,
    FdCmdCurrentReport = 34,
    FdCmdOtaPacket = 240,
    FdCmdOtaRequest = 241,
    FdCmdOtaReply = 242,
};

// Step kinds of FdCmdOtaRequest, carried in childId.
enum FdOtaStep : uint8_t {
    FdOtaUpdateRequest = 1,
    FdOtaPacketHeader = 2,
    FdOtaTransferFinished = 3,
    FdOtaRestart = 4,
};

inline constexpr int kManufacturerRecordSize = 41;

// The six entries of a manufacturer record: model, serial number, hardware
// version, software version, supply voltage in volts, degrees of freedom.
// A record shorter than 41 bytes gives an empty list (the caller drops it).
QStringList decodeManufacturerRecord(const QByteArray& payload);

// Registers CanFdFrame under its name for queued connections; idempotent.
void registerCanFdFrameType();
