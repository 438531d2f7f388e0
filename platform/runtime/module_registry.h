// The runtime's list of native module classes, filled when the classes load (before main), read when a bridge
// sets its modules up. Registration at load; reads from any thread afterwards.
#pragma once

#include "platform/runtime/module.h"
#include "platform/runtime/view_manager.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace runtime {

struct ModuleClass {
    std::string className;
    std::string moduleName;                     // as declared; empty means the class name
    std::optional<bool> requiresMainQueueSetup; // not declared: the runtime's default (no)
    std::vector<MethodRecord> methods;
    bool isViewManager = false;
    std::vector<ViewPropertyRecord> viewProperties;
    std::function<std::shared_ptr<Module>()> create;

    // The name JavaScript reaches the module by.
    std::string jsName() const { return moduleName.empty() ? className : moduleName; }
    // For a view manager, the component JavaScript places: the name without its "Manager" ending.
    std::string componentName() const;
    const MethodRecord* findMethod(const std::string& jsMethodName) const;
};

class ModuleRegistry {
  public:
    static void registerClass(ModuleClass moduleClass);
    static const std::vector<ModuleClass>& classes();
    static const ModuleClass* find(const std::string& jsName);
    static const ModuleClass* findComponent(const std::string& componentName);
};

// Registers a class from its static declarations: `className`, `moduleName()`, and when present
// `requiresMainQueueSetup()`, `exportedMethods()`, `viewProperties()`. Use at namespace scope:
//   const bool registered = runtime::registerModule<MyModule>();
template <class M> bool registerModule() {
    ModuleClass moduleClass;
    moduleClass.className = M::className;
    moduleClass.moduleName = M::moduleName();
    if constexpr (requires { M::requiresMainQueueSetup(); })
        moduleClass.requiresMainQueueSetup = M::requiresMainQueueSetup();
    if constexpr (requires { M::exportedMethods(); })
        moduleClass.methods = M::exportedMethods();
    if constexpr (std::is_base_of_v<ViewManager, M>)
        moduleClass.isViewManager = true;
    if constexpr (requires { M::viewProperties(); })
        moduleClass.viewProperties = M::viewProperties();
    moduleClass.create = [] { return std::make_shared<M>(); };
    ModuleRegistry::registerClass(std::move(moduleClass));
    return true;
}

} // namespace runtime
