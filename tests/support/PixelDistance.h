#pragma once

#include <QRgb>

#include <algorithm>
#include <cstdlib>

namespace kbtest {

// How far apart two pixels are: the largest difference of a colour channel.
inline int channelDistance(QRgb p, QRgb q)
{
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
}

} // namespace kbtest
