/*
 * Creates a folder unless the path is empty, and returns the path either way.
 */
#include "backends/engineering/DirectoryHelpers.h"

#include <QDir>

namespace corvane::hmi {

QString ensureDirectory(const QString& path)
{
    if (!path.isEmpty())
        QDir().mkpath(path);
    return path;
}

} // namespace corvane::hmi
