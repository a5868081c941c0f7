/*
 * Reads the connection hosts from the application's QSettings on each call, so a changed setting
 * counts from the next call on.
 */
#include "connection/ConnectionSettings.h"

#include <QSettings>

namespace corvane::hmi {

namespace {

QString setting(const char* key, const char* fallback)
{
    const QSettings settings;
    const QString value = settings.value(QLatin1String(key)).toString().trimmed();
    // A missing or blank entry, even one of spaces only, gives the fallback.
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

QString defaultZlgCanTcpHost()
{
    return setting("connection/zlgCanTcpDefaultHost", "192.168.0.100");
}

std::string kaldorM4AuxHost()
{
    return setting("connection/kaldorM4AuxHost", "192.168.0.200").toStdString();
}

} // namespace corvane::hmi
