#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace varko {

// The byte transport under the serial hand controller: it writes, waits for
// incoming bytes and hands every chunk that arrives to the read callback.
class ComPort {
public:
    virtual ~ComPort() = default;
    virtual bool write(const uint8_t* data, size_t len) = 0;
    // Blocks until received bytes are ready or `ms` passes; bytes that arrive
    // meanwhile reach the read callback inside this call.
    virtual bool wait(int ms) = 0;
    virtual void setReadCallback(std::function<void(uint8_t*, size_t)> callback) = 0;
};

} // namespace varko
