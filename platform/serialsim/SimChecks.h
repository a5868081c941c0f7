#pragma once

#include <QByteArray>

#include <cstdint>

namespace serialsim {

// The device's own checks, computed bit by bit (independent of the tool's
// table-driven ones, so a fault in either shows up on the wire).
uint16_t simXmodem(const char* data, qsizetype count);
uint16_t simModbus(const char* data, qsizetype count);
inline uint16_t simXmodem(const QByteArray& b) { return simXmodem(b.constData(), b.size()); }
inline uint16_t simModbus(const QByteArray& b) { return simModbus(b.constData(), b.size()); }

inline void appendU16(QByteArray& b, unsigned v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
inline void appendU32(QByteArray& b, quint32 v)
{
    appendU16(b, v & 0xFFFF);
    appendU16(b, v >> 16);
}
inline unsigned u16At(const QByteArray& b, qsizetype at)
{
    return uint8_t(b[at]) | (unsigned(uint8_t(b[at + 1])) << 8);
}
inline quint32 u32At(const QByteArray& b, qsizetype at)
{
    return u16At(b, at) | (quint32(u16At(b, at + 2)) << 16);
}

} // namespace serialsim
