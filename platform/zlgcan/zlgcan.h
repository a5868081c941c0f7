#pragma once

// The CAN-FD adapter library as the driver calls it. Only what the driver
// passes and expects is fixed here: device types, setting paths, the records
// and the results taken as success. Behind every opened adapter answers a
// simulated multi-joint hand (see ZlgSimControl.h).

#include <cstdint>

using ZCAN_DEVICE_HANDLE = void*;
using ZCAN_CHANNEL_HANDLE = void*;

enum : uint32_t {
    ZCAN_USBCANFD_200U = 41,
    ZCAN_USBCANFD_100U = 42,
    ZCAN_USBCANFD_MINI = 43,
};

enum : uint32_t {
    ZCAN_TYPE_CAN = 0,
    ZCAN_TYPE_CANFD = 1,
};

// Flag bits of the identifier word.
inline constexpr uint32_t ZCAN_ID_EXTENDED = 0x80000000u;
inline constexpr uint32_t ZCAN_ID_ERROR = 0x20000000u;
inline constexpr uint32_t ZCAN_ID_MASK = 0x1FFFFFFFu;
// Flag bit of a frame: the data phase runs at the data rate.
inline constexpr uint8_t ZCAN_FLAG_BRS = 0x01;

#pragma pack(push, 1)
// Channel configuration: the frame type in the first word, the rest zero for
// normal (not listen-only) operation.
struct ZcanChannelConfig {
    uint32_t canType = ZCAN_TYPE_CANFD;
    uint8_t reserved[28] = {};
};

struct ZcanFdFrame {
    uint32_t id = 0; // identifier word: identifier and flag bits
    uint8_t len = 0;
    uint8_t flags = 0;
    uint8_t reserved0 = 0;
    uint8_t reserved1 = 0;
    uint8_t data[64] = {};
};

struct ZcanFdTransmitRecord {
    ZcanFdFrame frame;
    uint32_t transmitType = 0; // 0 = normal transmission
};

struct ZcanFdReceiveRecord {
    ZcanFdFrame frame;
    uint64_t timestamp = 0;
};
#pragma pack(pop)

static_assert(sizeof(ZcanChannelConfig) == 32);
static_assert(sizeof(ZcanFdTransmitRecord) == 76);
static_assert(sizeof(ZcanFdReceiveRecord) == 80);

// Null on failure.
ZCAN_DEVICE_HANDLE ZCAN_OpenDevice(uint32_t deviceType, uint32_t deviceIndex, uint32_t reserved);
// 1 on success. The handle is invalid afterwards.
uint32_t ZCAN_CloseDevice(ZCAN_DEVICE_HANDLE device);
// Non-zero on success.
uint32_t ZCAN_SetValue(ZCAN_DEVICE_HANDLE device, const char* path, const char* value);
// Null on failure.
ZCAN_CHANNEL_HANDLE ZCAN_InitCAN(ZCAN_DEVICE_HANDLE device, uint32_t channel, const ZcanChannelConfig* config);
// Non-zero on success.
uint32_t ZCAN_StartCAN(ZCAN_CHANNEL_HANDLE channel);
// Number of records sent.
uint32_t ZCAN_TransmitFD(ZCAN_DEVICE_HANDLE device, const ZcanFdTransmitRecord* records, uint32_t count);
// Frames waiting; type 0 = CAN, 1 = CAN-FD.
uint32_t ZCAN_GetReceiveNum(ZCAN_DEVICE_HANDLE device, uint8_t type);
// Number of records filled; waits up to waitMs for the first one.
uint32_t ZCAN_ReceiveFD(ZCAN_DEVICE_HANDLE device, ZcanFdReceiveRecord* records, uint32_t count, int waitMs);
