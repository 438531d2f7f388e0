/*
 * Holds, for the whole process, the subscribers and handlers made from the application provider's
 * lists. load fills them once and the accessors only read them, so the accessors return empty
 * lists until load runs.
 */
#include "platform/services/module_framework.h"

#include "platform/services/module_framework_app_delegate.h"
#include "platform/services/module_provider.h"

namespace services {

namespace {

struct Loaded {
    bool done = false;
    std::vector<std::shared_ptr<AppDelegateSubscriber>> subscribers;
    std::vector<std::pair<std::string, std::shared_ptr<foundation::Object>>> handlers;
};

Loaded& loaded() {
    static auto* state = new Loaded; // lives as long as the process, like the framework's registries
    return *state;
}

} // namespace

void ModuleFramework::load() {
    auto& state = loaded();
    if (state.done)
        return;
    // Marked done before the provider check, so a missing provider is not looked up again on later
    // calls.
    state.done = true;
    const auto provider = ModuleProviderRegistry::applicationProvider();
    if (!provider)
        return;
    // Objects that are not AppDelegateSubscriber instances are dropped without notice.
    for (const auto& descriptor : provider->appDelegateSubscribers())
        if (auto subscriber = std::dynamic_pointer_cast<AppDelegateSubscriber>(descriptor.create()))
            state.subscribers.push_back(std::move(subscriber));
    // Handlers keep their list key and are stored as made, with no type check.
    for (const auto& [key, descriptor] : provider->runtimeDelegateHandlers())
        state.handlers.emplace_back(key, descriptor.create());
}

const std::vector<std::shared_ptr<AppDelegateSubscriber>>& ModuleFramework::subscribers() {
    return loaded().subscribers;
}

const std::vector<std::pair<std::string, std::shared_ptr<foundation::Object>>>&
ModuleFramework::runtimeDelegateHandlers() {
    return loaded().handlers;
}

} // namespace services
