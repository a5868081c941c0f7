#pragma once

#include "legacy/serial/protocol/ComPort.h"
#include "legacy/serial/protocol/VarkoProtocol.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace varko {

// Protocol engine for one ten-joint hand on the serial hand protocol. It
// keeps the hand's last reported readings (public members, read by the
// owners directly), sends one frame per operation through the attached port,
// and cuts and decodes the bytes the port delivers. The receive path takes no
// lock: it runs on the thread that owns the port, which is also the thread
// that calls the waiting operations. Senders are serialised by sendMutex.
class VarkoHandController {
public:
    // 100 ns ticks of the system clock; replaceable for tests of the online rule.
    using TickSource = std::function<int64_t()>;
    static constexpr int64_t kOfflineAfterTicks = 150000000; // 15 s
    static constexpr int kReplyTimeoutMs = 100;
    static constexpr int kStatusSlots = 243;

    VarkoHandController();
    ~VarkoHandController();
    VarkoHandController(const VarkoHandController&) = delete;
    VarkoHandController& operator=(const VarkoHandController&) = delete;

    int attachPort(ComPort* port);
    // Forgets the hand of an earlier connection, called each time the port
    // has been opened: the port may now lead to another hand, or one that
    // answered with a stray id. Back to the broadcast id, no identity
    // (model, versions, serial number), enable state and fault word cleared,
    // offline, and no bytes of the earlier link left to frame. Within one
    // connection the id adopted from the first reply stays.
    void beginConnection();

    bool setEnable(uint8_t enable);
    bool requestEnableState();
    bool save();
    bool setPosition(uint8_t joint, uint16_t position);
    bool setAllPositions(uint16_t positions[10]);
    bool requestPositions(bool wait);
    bool requestCurrents();
    bool requestTemperatures();
    bool requestErrorCode();
    bool requestLoads();
    bool requestTactileGroup1();
    bool requestTactileGroup2();
    bool requestTactileGroup3();
    bool playAction(uint8_t number);
    bool requestAngles();
    bool readJointParameters(int joint);
    bool readSerialNumber();
    bool requestVersion();
    bool setReportInterval(uint16_t interval);
    bool sendCompoundControl(std::vector<uint16_t> values);
    bool writeSerialNumber(std::vector<uint8_t> bytes);
    bool sendOtaPacket(const uint8_t data[65]);
    bool sendOtaPacketModbus(const uint8_t data[65]);
    bool sendOtaRequest(const uint8_t* data, int len);
    bool sendOtaRequestModbus(const uint8_t* data, int len);
    bool sendNoCheckRequest(int kind, const uint8_t* data);

    void updateOnlineState();
    std::vector<uint16_t> positions() const;
    std::vector<uint8_t> tactileRecord(uint8_t sensor);

    bool sendFrame(uint8_t cmd, const uint8_t* payload, size_t n);
    bool sendFrameModbus(uint8_t cmd, const uint8_t* payload, size_t n);
    bool sendFrameNoCrc(uint8_t cmd, const uint8_t* payload, size_t n);
    // Receive path: appends a chunk and decodes every whole frame in it.
    // One byte into room the buffer has, while the front is a frame still
    // coming (or less than a header), would leave the search where it ended
    // last time: it is appended here, without a call into the library.
    void onBytesReceived(const uint8_t* data, size_t count)
    {
        if (count == 1 && receiveBuffer.size() + 1 < receiveWaitFor
            && receiveBuffer.size() < receiveBuffer.capacity()) {
            receiveBuffer.push_back(*data);
            return;
        }
        receiveMore(data, count);
    }
    // Decodes one accepted frame of `size` bytes (length byte + 7).
    void handleFrame(const uint8_t* frame, size_t size);
    bool waitReply(uint8_t cmd, int timeoutMs);
    // Rebuilds registerValues from a joint-parameter reply; bytes past
    // `count` read as 0.
    void loadRegisterMap(const uint8_t* payload, size_t count);

    int replyStatus(uint8_t cmd) const;
    void setTickSource(TickSource source);
    size_t pendingReceiveBytes() const { return receiveBuffer.size(); }

    // Readings.
    uint16_t deviceId = UnknownDeviceId;
    std::atomic<bool> online {false};
    std::atomic<bool> attached {false};
    uint32_t enableState = 0;
    uint8_t deviceType = 0;
    uint16_t errorCode = 0;
    uint32_t versionTail = 0;
    std::array<uint16_t, 10> speeds {};
    std::array<uint16_t, 10> commandedPositions {};
    std::array<uint16_t, 10> jointPositions {};
    std::array<uint16_t, 10> secondaryPositions {};
    std::array<uint16_t, 10> positionReplySpeeds {};
    std::array<uint16_t, 10> currents {};
    std::array<uint8_t, 10> temperatures {};
    std::array<float, 10> angles {};
    std::array<float, 10> loads {};
    std::array<uint16_t, 10> extraValuesA {};
    std::array<uint16_t, 10> extraValuesB {};
    std::map<uint8_t, std::array<uint8_t, 25>> tactileRecords;
    std::array<uint8_t, 10> reply38Bytes {};
    std::array<uint8_t, 7> reply39Bytes {};
    std::vector<uint16_t> registerValues;
    std::string shortVersion;
    std::string softwareVersion;
    std::string hardwareVersion;
    std::string serialNumber;
    uint8_t resultByte = 0;
    std::atomic<int> otaStatus {0};
    std::atomic<int> parameterJoint {1};

private:
    bool sendWith(CheckForm form, uint8_t cmd, const uint8_t* payload, size_t n);
    // The arrivals onBytesReceived does not append in place.
    void receiveMore(const uint8_t* data, size_t count);
    // The arrival of any other number of bytes than one.
    void receiveChunk(const uint8_t* data, size_t count);
    // Cuts and decodes every whole frame the receive buffer holds.
    void cutFrames();
    // Defined (and only used) in the source file, inline so that each reply
    // does not call them through the library's symbol table.
    inline int64_t nowTicks() const;
    inline void setStatus(uint8_t cmd, int value);
    // handleFrame's replies, family by family: each checks its length byte
    // and takes nothing from a reply of another length.
    struct Reply;
    inline void takeOutcome(const Reply& r);
    inline void takeResult(const Reply& r);
    inline void takeEnableState(const Reply& r);
    inline void takeErrorCode(const Reply& r);
    inline void takeJointValue(const Reply& r, std::array<uint16_t, 10>& target);
    inline void takeTenValues(const Reply& r, std::array<uint16_t, 10>& target);
    inline void takeTenReadings(const Reply& r, std::array<float, 10>& target);
    inline void takeMotion(const Reply& r);
    inline void takeExtraValues(const Reply& r);
    inline void takeBytes(const Reply& r, uint8_t* target, size_t count);
    inline void takeTactileRecords(const Reply& r, uint8_t first, uint8_t count, size_t recordSize);
    inline void takeRecord17(const Reply& r);
    inline void takeSerialNumber(const Reply& r);
    inline void takeVersion(const Reply& r);
    inline void takeOtaStatus(const Reply& r);
    std::array<uint8_t, 25>& record(uint8_t key) { return tactileRecords[key]; }

    ComPort* port = nullptr;
    std::array<uint8_t, kSendBufferSize> sendBuffer {};
    std::vector<uint8_t> receiveBuffer;
    // Bytes the receive buffer must hold before its search can end
    // elsewhere than it last did.
    size_t receiveWaitFor = 0;
    std::mutex sendMutex;
    std::array<std::atomic<int>, kStatusSlots> replyStatusTable;
    std::atomic<int64_t> lastArrival {0};
    TickSource tickSource;
};

} // namespace varko
