#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>

namespace corvane::hmi {

// The text as UTF-8, appended to `out`; plain ASCII, as nearly every log
// text is, without an encoded copy of its own.
inline void appendUtf8(QByteArray& out, const QString& text)
{
    const qsizetype n = text.size();
    const auto* const in = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] >= 0x80) {
            out += text.toUtf8();
            return;
        }
    }
    const qsizetype at = out.size();
    if (out.capacity() < at + n)
        out.reserve(std::max(2 * out.capacity(), at + n));
    out.resize(at + n);
    char* const to = out.data() + at;
    for (qsizetype i = 0; i < n; ++i)
        to[i] = char(in[i]);
}

} // namespace corvane::hmi
