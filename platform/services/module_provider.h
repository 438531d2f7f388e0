// The module framework's module-provider base: lists the extension modules, application-delegate subscribers
// and runtime-delegate handlers an application uses. The framework finds the application's provider by a
// class name it fixes. Registration while classes load; lookups from any thread.
#pragma once

#include "platform/foundation/object.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace services {

// A class as a list names it: its name and how to make an instance.
struct ClassDescriptor {
    std::string name;
    std::function<std::shared_ptr<foundation::Object>()> create;
};

class ModuleProvider {
  public:
    virtual ~ModuleProvider() = default;
    virtual std::vector<ClassDescriptor> moduleClasses() const = 0;
    virtual std::vector<ClassDescriptor> appDelegateSubscribers() const = 0;
    // Pairs of a key and a handler class.
    virtual std::vector<std::pair<std::string, ClassDescriptor>> runtimeDelegateHandlers() const = 0;
};

class ModuleProviderRegistry {
  public:
    // The class name under which the framework looks for the application's provider.
    static constexpr const char* providerClassName = "AppModulesProvider";

    using Factory = std::function<std::shared_ptr<ModuleProvider>()>;
    // Called while the class loads; answers true so that it can initialise a static.
    static bool registerProvider(std::string className, Factory factory);
    // A new instance of the provider registered under the name, or nothing.
    static std::shared_ptr<ModuleProvider> find(const std::string& className);
    static std::shared_ptr<ModuleProvider> applicationProvider() { return find(providerClassName); }
};

} // namespace services
