#include "platform/services/module_provider.h"

#include <map>
#include <mutex>

namespace services {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, ModuleProviderRegistry::Factory> factories;
};

Registry& registry() {
    static auto* providers = new Registry; // filled by static initialisers of other files
    return *providers;
}

} // namespace

bool ModuleProviderRegistry::registerProvider(std::string className, Factory factory) {
    std::lock_guard lock(registry().mutex);
    registry().factories[std::move(className)] = std::move(factory);
    return true;
}

std::shared_ptr<ModuleProvider> ModuleProviderRegistry::find(const std::string& className) {
    Factory factory;
    {
        std::lock_guard lock(registry().mutex);
        auto found = registry().factories.find(className);
        if (found == registry().factories.end())
            return nullptr;
        factory = found->second;
    }
    return factory();
}

} // namespace services
