#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KB_ASCII_SSE2 1
#endif

namespace corvane::hmi {

// Copies the UTF-16 text `in` of `n` units to `to` as bytes; true when every
// unit was plain ASCII, so that the bytes are its UTF-8 (else `to` holds
// nothing of use). Log texts are nearly always ASCII: sixteen units at a
// time where the processor has the instructions, in the one pass that looks
// at them.
inline bool copyAscii(const char16_t* in, qsizetype n, char* to)
{
    qsizetype i = 0;
#ifdef KB_ASCII_SSE2
    __m128i seen = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        seen = _mm_or_si128(seen, _mm_or_si128(a, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(a, b));
    }
    const __m128i high = _mm_and_si128(seen, _mm_set1_epi16(short(0xFF80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
        return false;
#endif
    char16_t rest = 0;
    for (; i < n; ++i) {
        rest |= in[i];
        to[i] = char(in[i]);
    }
    return rest < 0x80;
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
