#include "backends/control/ActionConfigService.h"

#include <atomic>

namespace corvane::hmi {

namespace {
std::atomic<ActionConfigService*> s_instance{nullptr};
}

ActionConfigService::ActionConfigService(QObject* parent)
    : QObject(parent)
{
}

ActionConfigService::~ActionConfigService()
{
    ActionConfigService* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

ActionConfigService* ActionConfigService::instance()
{
    return s_instance.load();
}

void ActionConfigService::ensureInstance(QObject* parent)
{
    if (s_instance.load())
        return;
    s_instance.store(new ActionConfigService(parent));
}

} // namespace corvane::hmi
