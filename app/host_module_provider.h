// The host's module provider: tells the module framework which of its extension modules, application-delegate
// subscribers and runtime-delegate handlers this application uses. Stateless; any thread.
#pragma once

#include "platform/services/module_provider.h"

#include <string>
#include <utility>
#include <vector>

class AppModulesProvider final : public services::ModuleProvider {
  public:
    // The name the module framework looks the provider up by.
    static constexpr const char* className = services::ModuleProviderRegistry::providerClassName;

    std::vector<services::ClassDescriptor> moduleClasses() const override;
    std::vector<services::ClassDescriptor> appDelegateSubscribers() const override;
    std::vector<std::pair<std::string, services::ClassDescriptor>> runtimeDelegateHandlers() const override;
};
