#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>

namespace corvane::hmi {

// Copies the UTF-16 text `in` of `n` units to `to` as bytes; true when every
// unit was plain ASCII, so that the bytes are its UTF-8. One pass that the
// compiler turns into wide copies, as log texts are nearly always ASCII.
inline bool copyAscii(const char16_t* in, qsizetype n, char* to)
{
    char16_t seen = 0;
    for (qsizetype i = 0; i < n; ++i) {
        seen |= in[i];
        to[i] = char(in[i]);
    }
    return seen < 0x80;
}

// The text as UTF-8, appended to `out`; plain ASCII, as nearly every log
// text is, without an encoded copy of its own.
inline void appendUtf8(QByteArray& out, const QString& text)
{
    const qsizetype n = text.size();
    const qsizetype at = out.size();
    if (out.capacity() < at + n)
        out.reserve(std::max(2 * out.capacity(), at + n));
    out.resize(at + n);
    if (!copyAscii(reinterpret_cast<const char16_t*>(text.constData()), n, out.data() + at)) {
        out.resize(at);
        out += text.toUtf8();
    }
}

} // namespace corvane::hmi
