// The module framework's loader: finds the application's module provider by the framework's class name and,
// once per process, makes the application-delegate subscribers and runtime-delegate handlers it lists.
// Loaded on the main thread at process start, before the application delegate exists.
#pragma once

#include "platform/foundation/object.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace services {

class AppDelegateSubscriber;

class ModuleFramework {
  public:
    // Asks the provider for its subscribers and handlers and makes them; later calls do nothing.
    static void load();

    // What load() made, in the provider's order; nothing before it, or without a provider.
    static const std::vector<std::shared_ptr<AppDelegateSubscriber>>& subscribers();
    static const std::vector<std::pair<std::string, std::shared_ptr<foundation::Object>>>&
    runtimeDelegateHandlers();
};

} // namespace services
