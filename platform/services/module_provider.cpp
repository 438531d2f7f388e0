/*
 * Registers module-provider factories with the shared class registry under their class names, and
 * finds a provider by asking that registry to create one for a name.
 */
#include "platform/services/module_provider.h"

#include "platform/foundation/class_registry.h"

namespace services {

bool ModuleProviderRegistry::registerProvider(std::string className, Factory factory) {
    foundation::ClassRegistry<ModuleProvider>::shared().add(std::move(className), std::move(factory));
    return true;
}

std::shared_ptr<ModuleProvider> ModuleProviderRegistry::find(const std::string& className) {
    return foundation::ClassRegistry<ModuleProvider>::shared().create(className);
}

} // namespace services
