#pragma once

// A temporary home for a benchmark of the windows, so that it writes nothing
// (logs, settings, reports, recordings) into the account's own folders.

#include <QString>
#include <QtGlobal>

namespace kbbench {

inline void useTemporaryHome(const QString& home)
{
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toLocal8Bit());
    qputenv("KALDOR_LOG_DIR", (home + QStringLiteral("/logs")).toLocal8Bit());
}

} // namespace kbbench
