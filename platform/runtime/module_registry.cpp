/*
 * Keeps the registered module classes in one process-wide vector and looks them up by JavaScript
 * name, component name or method name; each lookup returns the first match in registration order,
 * or null.
 */
#include "platform/runtime/module_registry.h"

namespace runtime {

namespace {
std::vector<ModuleClass>& registered() {
    // Constructed on first use, so a registration from any static initialiser finds it ready; it
    // is never freed.
    static auto* classes = new std::vector<ModuleClass>; // filled by static initialisers in any order
    return *classes;
}
} // namespace

std::string ModuleClass::componentName() const {
    const std::string name = jsName();
    const std::string suffix = "Manager";
    // Strips only a true ending: "MapViewManager" gives "MapView", while "Manager" alone stays as
    // it is.
    if (name.size() > suffix.size() && name.ends_with(suffix))
        return name.substr(0, name.size() - suffix.size());
    return name;
}

const MethodRecord* ModuleClass::findMethod(const std::string& jsMethodName) const {
    for (const auto& method : methods)
        if (method.effectiveJsName() == jsMethodName)
            return &method;
    return nullptr;
}

void ModuleRegistry::registerClass(ModuleClass moduleClass) {
    // Pointers returned by the finders point into this vector and stay valid only while no further
    // class registers.
    registered().push_back(std::move(moduleClass));
}

const std::vector<ModuleClass>& ModuleRegistry::classes() {
    return registered();
}

const ModuleClass* ModuleRegistry::find(const std::string& jsName) {
    for (const auto& moduleClass : registered())
        if (moduleClass.jsName() == jsName)
            return &moduleClass;
    return nullptr;
}

const ModuleClass* ModuleRegistry::findComponent(const std::string& componentName) {
    for (const auto& moduleClass : registered())
        if (moduleClass.isViewManager && moduleClass.componentName() == componentName)
            return &moduleClass;
    return nullptr;
}

} // namespace runtime
