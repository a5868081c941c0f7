#pragma once

#include <QString>

namespace corvane::hmi {

// Creates the folder with all missing parents and returns the path unchanged;
// a folder that cannot be created is not reported (the caller's file
// operation fails visibly instead).
QString ensureDirectory(const QString& path);

} // namespace corvane::hmi
