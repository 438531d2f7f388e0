/*
 * Registers AppModulesProvider with the module framework under the registry's provider name, and
 * answers the framework's three lookups with fixed lists. These are five extension modules, two
 * application-delegate subscribers, and one runtime-delegate handler keyed by the updates package
 * name.
 */
#include "app/host_module_provider.h"

#include "platform/services/extension_components.h"
#include "platform/services/update_controller.h"

#include <memory>

// Runs at static initialization; each lookup gets a new provider from the factory.
const bool registered = services::ModuleProviderRegistry::registerProvider(
    AppModulesProvider::className, [] { return std::make_shared<AppModulesProvider>(); });

std::vector<services::ClassDescriptor> AppModulesProvider::moduleClasses() const {
    return {
        services::classDescriptor<services::ConstantsModule>(),
        services::classDescriptor<services::InstallationIdentifierModule>(),
        services::classDescriptor<services::FileSystemModule>(),
        services::classDescriptor<services::KeepAwakeModule>(),
        services::classDescriptor<services::UpdatesModule>(),
    };
}

std::vector<services::ClassDescriptor> AppModulesProvider::appDelegateSubscribers() const {
    return {
        services::classDescriptor<services::SignInAppDelegateSubscriber>(),
        services::classDescriptor<services::FileSystemBackgroundSessionHandler>(),
    };
}

std::vector<std::pair<std::string, services::ClassDescriptor>>
AppModulesProvider::runtimeDelegateHandlers() const {
    // The handler is paired with the updates package name, so the framework can find it by that
    // name.
    return {
        {services::updatesPackageName, services::classDescriptor<services::UpdatesRuntimeDelegateHandler>()},
    };
}
