#pragma once

#include "app/SaveFile.h"

#include <QString>
#include <QTime>

// The log views of the legacy panels: their line form and their save.
namespace legacylog {

// "[hh:mm:ss] message", in local time.
inline QString stamped(const QString& message)
{
    return QStringLiteral("[") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("] ")
        + message;
}

// Writes the log's text as UTF-8, replacing the file; false unless every
// byte reached the disk (the old file then stays as it was).
inline bool save(const QString& path, const QString& text)
{
    return corvane::hmi::saveFileAtomically(path, text.toUtf8(), QIODevice::Text).ok;
}

} // namespace legacylog
