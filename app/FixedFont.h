#pragma once

#include <QFontDatabase>
#include <QFontInfo>
#include <QString>

namespace corvane::hmi {

// The family of the system's fixed-pitch font, for logs whose columns line up.
// The system font may name an alias ("monospace"); the family it resolves to
// is the one that is there.
inline QString systemFixedFontFamily()
{
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
}

} // namespace corvane::hmi
