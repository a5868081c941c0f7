#pragma once

// Small helpers the parts of the control hub share (ControlPanel*.cpp only).

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace corvane::hmi::controlpanel {

inline qlonglong nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// max(lo, min(v, hi)): the lower bound wins when the bounds cross.
inline int clampInt(int v, int lo, int hi)
{
    return std::max(lo, std::min(v, hi));
}

inline std::vector<int> toInts(const std::vector<uint16_t>& values)
{
    return std::vector<int>(values.begin(), values.end());
}

inline const QString kNone = QStringLiteral("None");

} // namespace corvane::hmi::controlpanel
