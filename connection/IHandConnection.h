#pragma once

// One physical link to a hand. A strategy is built with the product, the hand
// side and a parameter record; connect() creates the hand object through the
// hand library, keeps it only when the library reports the link up, and owns
// it until release() or destruction.

#include "connection/ConnectionSettings.h"
#include "connection/ProductCatalog.h"

#include <cstdint>
#include <functional>
#include <string>

namespace corvane::hmi {

using ComLogSink = std::function<void(const std::string& line)>;

struct CanFdParams {
    uint8_t deviceId = 1;
    uint8_t canIndex = 0;
    uint8_t canChannel = 0;
    std::string adapterId;  // when set it names the adapter instead of canIndex
    bool isWcan = false;
    ComLogSink comLogSink;
    bool comLogEnabled = false;
};

struct SerialPortParams {
    uint8_t deviceId = 1;
    std::string portName;
    int baudRate = 460800;
    ComLogSink comLogSink;
    bool comLogEnabled = false;
};

struct ZlgCanTcpParams {
    uint8_t deviceId = 1;
    std::string host = defaultZlgCanTcpHost().toStdString();
    uint16_t port = 8000;
    uint8_t channel = 0;
    ComLogSink comLogSink;
    bool comLogEnabled = false;
};

class IHandConnection {
public:
    virtual ~IHandConnection() = default;
    // Blocks for as long as the library's factory takes. Library exceptions
    // pass through to the caller.
    virtual bool connect() = 0;
    virtual void release() = 0;
    // True while a hand is held; the library is not asked again.
    virtual bool isConnected() const = 0;
    // The held hand (not owned by the caller), or null.
    virtual sdk::Kaldor* getHand() const = 0;
    virtual sdk::Kaldor* hand() const = 0;
};

} // namespace corvane::hmi
