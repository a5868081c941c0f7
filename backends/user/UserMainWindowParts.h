#pragma once

// What the user window's source files share: the worker's tactile read
// modes, the product facts asked of the catalogue and the small
// helpers around a hand call and a CSV log. Only the window's files include it.

#include "backends/user/UserMainWindow.h"
#include "connection/ProductCatalog.h"

#include <QDebug>
#include <QString>

#include <exception>
#include <utility>

namespace corvane::hmi {

class ConnectionBackend;
class RunLog;

namespace userwindow {

// The worker's tactile read modes.
inline constexpr int kTactileNone = 0;
inline constexpr int kTactileDownsampled = 1;
inline constexpr int kTactileRaw = 2;
inline constexpr int kTactileThreeD = 3;

struct TactileFlags {
    bool rawCapable = false;
    bool downsampledCapable = false;
    bool threeDCapable = false;
};

inline QString exceptionText(const std::exception& e)
{
    return QString::fromLocal8Bit(e.what());
}

// Runs one call into the hand library; a failure is logged as
// "[UserMainWindow] <what> failed: ..." and reported as false.
template <typename Call>
bool guardedHandCall(const char* what, Call&& call)
{
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("[UserMainWindow] %1 failed:").arg(QLatin1String(what))
                             << exceptionText(e);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("[UserMainWindow] %1 failed: unknown exception").arg(QLatin1String(what));
    }
    return false;
}

// Stores a value; true when it differs from the one it replaces.
template <typename T>
bool assignChanged(T& member, T value)
{
    if (member == value)
        return false;
    member = std::move(value);
    return true;
}

// Joints per group of both CSV logs.
int csvJointCount();
// Facts of the product the window serves now.
const ProductEntry& currentFacts();
bool jointAnglesOf(sdk::ProductType product);
TactileFlags tactileFlagsOf(const ProductEntry& product);
QString versionText(const sdk::Version& v);
// Ends a CSV log: its writer drains the queued rows before it is deleted.
void closeFileLog(RunLog*& log);
ConnectionBackend* currentConnection();

} // namespace userwindow

} // namespace corvane::hmi
