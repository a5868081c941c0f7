/*
 * Queues setup hooks and runs them on an engine in registration order.
 */
#include "support/QuickTestSetup.h"

#include <vector>

namespace kbtest {

static std::vector<QmlSetupHook>& hooks()
{
    // Function-local so that static registrars in other files find it already constructed.
    static std::vector<QmlSetupHook> list;
    return list;
}

void registerQmlSetupHook(QmlSetupHook hook) { hooks().push_back(std::move(hook)); }

void runQmlSetupHooks(QQmlEngine* engine)
{
    for (const auto& hook : hooks())
        hook(engine);
}

} // namespace kbtest
