/*
 * Registers the scenario commands that reach native modules through the runtime bridge, and the
 * settings for the main bundle's store receipt and the password extension. call splits
 * MODULE.METHOD, checks both names against the module registry and hands a JSON argument array to
 * the bridge, printing the answer only when the method takes a callback; constants prints a
 * module's constants the same way. Every answer passes through masked before it is printed, so
 * each value under a "password" key reads "***". modules prints what the application's module
 * provider declares.
 */
#include "platform/device/command_table.h"

#include "platform/device/context.h"
#include "platform/foundation/bundle.h"
#include "platform/runtime/bridge.h"
#include "platform/runtime/module_registry.h"
#include "platform/services/module_provider.h"
#include "platform/services/password_extension.h"

namespace device {

namespace {

// A copy of the value in which every entry under a "password" key reads "***".
foundation::Value masked(const foundation::Value& value) {
    // Arrays are rebuilt element by element so that objects nested inside them are masked too;
    // e.g. [{"password":"x"}] becomes [{"password":"***"}].
    if (value.is_array()) {
        auto copy = foundation::Value::array();
        for (const auto& element : value)
            copy.push_back(masked(element));
        return copy;
    }
    // Scalars such as strings, numbers and null come back unchanged.
    if (!value.is_object())
        return value;
    auto copy = foundation::Value::object();
    // Only a key spelled exactly "password" is masked, at any depth; its whole value is replaced,
    // even an object or array, without descending into it.
    for (const auto& [key, element] : value.items())
        copy[key] = key == "password" ? foundation::Value("***") : masked(element);
    return copy;
}

// Looks the native module class up by name; an unknown name is reported through context.fail.
const runtime::ModuleClass& moduleClass(Context& context, const std::string& name) {
    const runtime::ModuleClass* found = runtime::ModuleRegistry::find(name);
    if (!found)
        context.fail("unknown module (no native module of that name)");
    return *found;
}

void call(Context& context, const Arguments& args) {
    const std::string target = args.word(0, "MODULE.METHOD");
    const auto dot = target.find('.');
    // Rejects a target with no dot, an empty module name (".m") or an empty method name ("m.");
    // "A.b.c" splits at the first dot into module "A" and method "b.c".
    if (dot == std::string::npos || dot == 0 || dot + 1 == target.size())
        context.fail("malformed MODULE.METHOD (a module name, a dot and a method name)");
    const std::string moduleName = target.substr(0, dot);
    const std::string methodName = target.substr(dot + 1);
    const runtime::MethodRecord* method = moduleClass(context, moduleName).findMethod(methodName);
    if (!method)
        context.fail("unknown method (the module exports none of that name)");
    // Without a second argument the method is called with an empty array.
    const foundation::DroppableValue arguments =
        args.count() > 1 ? args.json(1, "arguments") : foundation::DroppableValue(foundation::Value::array());
    if (!arguments->is_array())
        context.fail("malformed arguments (not a JSON array)");
    runtime::Callback callback;
    // A method that takes no callback gets an empty one, so nothing is printed for it.
    if (method->takesCallback)
        callback = [target](const foundation::Value& answer) {
            Context::print(target + " -> " + foundation::toJson(masked(answer)));
        };
    context.bridge().callMethod(moduleName, methodName, *arguments, std::move(callback));
}

void constants(Context& context, const Arguments& args) {
    args.expectCount(1);
    const std::string name = args.word(0, "MODULE");
    // Called only for its check that the module is registered; the class it returns is not used.
    moduleClass(context, name);
    // An answer with no constants prints as an empty object, "{}".
    context.bridge().constantsOf(name, [name](const std::optional<foundation::Value>& constants) {
        Context::print(name + " constants -> " +
                       foundation::toJson(masked(constants.value_or(foundation::Value::object()))));
    });
}

// Collects the descriptors' names in the order the provider gives them.
foundation::Value names(const std::vector<services::ClassDescriptor>& classes) {
    auto list = foundation::Value::array();
    for (const auto& descriptor : classes)
        list.push_back(descriptor.name);
    return list;
}

void modules(Context& context, const Arguments& args) {
    args.expectCount(0);
    const auto provider = services::ModuleProviderRegistry::applicationProvider();
    if (!provider)
        context.fail("the application has no module provider");
    auto handlers = foundation::Value::array();
    // Each handler prints as a two-element [key, class name] array.
    for (const auto& [key, descriptor] : provider->runtimeDelegateHandlers())
        handlers.push_back(foundation::Value::array({key, descriptor.name}));
    Context::print("provider modules -> " + foundation::toJson(names(provider->moduleClasses())));
    Context::print("provider subscribers -> " +
                   foundation::toJson(names(provider->appDelegateSubscribers())));
    Context::print("provider handlers -> " + foundation::toJson(handlers));
}

void receipt(Context&, const Arguments& args) {
    args.expectCount(1);
    // "unsupported" makes the bundle refuse the receipt request and leaves the stored name alone;
    // "none" keeps the request answered but with no receipt; any other word becomes the receipt's
    // file name under StoreKit.
    const std::string name = args.word(0, "receipt name, none or unsupported");
    auto& bundle = foundation::Bundle::mainBundle();
    bundle.setAnswersStoreReceiptURL(name != "unsupported");
    if (name != "unsupported")
        bundle.setStoreReceiptName(name == "none" ? std::nullopt : std::optional<std::string>(name));
}

void passwordManager(Context& context, const Arguments& args) {
    // "available" and "unavailable" take no further argument; "login" takes a URL and a JSON
    // object.
    const std::string what = args.word(0, "available, unavailable or login");
    auto extension = services::PasswordExtension::shared();
    if (what == "available" || what == "unavailable") {
        args.expectCount(1);
        extension->setAvailable(what == "available");
    } else if (what == "login") {
        const std::string url = args.word(1, "URL");
        const auto login = args.json(2, "login dictionary");
        if (!login->is_object())
            context.fail("malformed login dictionary (not a JSON object)");
        extension->setLogin(url, *login);
    } else {
        context.fail("unknown password-manager setting (available, unavailable or login)");
    }
}

} // namespace

// call, constants and modules go in as commands; receipt and password-manager go in as settings
// through addSetting.
void registerModuleCommands(CommandTable& table) {
    table.add("call", call);
    table.add("constants", constants);
    table.add("modules", modules);
    table.addSetting("receipt", receipt);
    table.addSetting("password-manager", passwordManager);
}

} // namespace device
