#pragma once

#include <mutex>
#include <streambuf>
#include <string>

namespace corvane::hmi {

// A stream buffer that collects what is written into it. Writers and the
// taker share one lock, so a piece written in one call is never split
// between two takes.
class CaptureStreamBuf : public std::streambuf {
public:
    // Everything written since the last take; the buffer is left empty.
    std::string take();

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    std::mutex mutex_;
    std::string text_;
};

// The process's standard output stream and the capture buffers placed in it.
// Buffers stack: the newest one installed receives the output; removing a
// buffer gives the stream back the newest buffer still installed below it,
// and only while the removed one is the stream's current buffer, so no order
// of removal leaves the stream on a freed buffer.
namespace stdout_capture {

void install(CaptureStreamBuf* buffer);
void remove(CaptureStreamBuf* buffer);
bool isCurrent(const CaptureStreamBuf* buffer);
// Clears the stream's error state while `buffer` is its current buffer.
void clearErrorState(const CaptureStreamBuf* buffer);
// Writes `utf8` and a line end to the standard output stream in one piece;
// safe from any thread, also while buffers are installed or removed.
void writeLine(const std::string& utf8);

} // namespace stdout_capture

} // namespace corvane::hmi
