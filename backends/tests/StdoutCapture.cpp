#include "backends/tests/StdoutCapture.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace corvane::hmi {

std::string CaptureStreamBuf::take()
{
    std::lock_guard lock(mutex_);
    std::string out;
    out.swap(text_);
    return out;
}

CaptureStreamBuf::int_type CaptureStreamBuf::overflow(int_type ch)
{
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::not_eof(ch);
    std::lock_guard lock(mutex_);
    text_.push_back(traits_type::to_char_type(ch));
    return ch;
}

std::streamsize CaptureStreamBuf::xsputn(const char* s, std::streamsize n)
{
    if (n <= 0)
        return 0;
    std::lock_guard lock(mutex_);
    text_.append(s, std::size_t(n));
    return n;
}

namespace stdout_capture {

namespace {

// Guards the stream's buffer pointer and the stack; writeLine holds it too, so
// a line is never written through a buffer that is being swapped out.
std::mutex& stackMutex()
{
    static std::mutex m;
    return m;
}

// stack[0] is the stream's own buffer from before the first install.
std::vector<std::streambuf*>& stack()
{
    static std::vector<std::streambuf*> s;
    return s;
}

} // namespace

void install(CaptureStreamBuf* buffer)
{
    std::lock_guard lock(stackMutex());
    auto& s = stack();
    if (s.empty())
        s.push_back(std::cout.rdbuf());
    s.push_back(buffer);
    std::cout.rdbuf(buffer);
}

void remove(CaptureStreamBuf* buffer)
{
    std::lock_guard lock(stackMutex());
    auto& s = stack();
    const auto it = std::find(s.begin() + (s.empty() ? 0 : 1), s.end(), buffer);
    if (it == s.end())
        return;
    s.erase(it);
    if (std::cout.rdbuf() == buffer)
        std::cout.rdbuf(s.back());
    if (s.size() == 1)
        s.clear();
}

bool isCurrent(const CaptureStreamBuf* buffer)
{
    std::lock_guard lock(stackMutex());
    return std::cout.rdbuf() == buffer;
}

void clearErrorState(const CaptureStreamBuf* buffer)
{
    std::lock_guard lock(stackMutex());
    if (std::cout.rdbuf() == buffer)
        std::cout.clear();
}

void writeLine(const std::string& utf8)
{
    std::string line = utf8;
    line.push_back('\n');
    std::lock_guard lock(stackMutex());
    std::cout.write(line.data(), std::streamsize(line.size()));
    std::cout.flush();
}

} // namespace stdout_capture

} // namespace corvane::hmi
