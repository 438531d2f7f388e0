/*
 * create records the bridge as current, asks the delegate for the bundle URL and builds one entry
 * per registered module class, with its instance and the queue its methods run on. callMethod
 * moves to the JavaScript thread, resolves module and method, checks the argument count and posts
 * the invocation to the module's queue. A bad call answers the callback with an error instead.
 * constantsOf and the view helpers look up entries or component classes the same way.
 */
#include "platform/runtime/bridge.h"

#include "platform/foundation/console.h"
#include "platform/foundation/main_queue.h"
#include "platform/runtime/errors.h"

namespace runtime {

namespace {

std::weak_ptr<Bridge>& currentBridge() {
    static auto* bridge = new std::weak_ptr<Bridge>;
    return *bridge;
}

// Runs the work on the main queue: at once when already there, else on its next turn.
void onMainQueue(foundation::Task task) {
    auto& main = foundation::MainQueue::main();
    if (main.isCurrent())
        task();
    else
        main.post(std::move(task));
}

} // namespace

std::shared_ptr<Bridge> Bridge::create(std::weak_ptr<BridgeDelegate> delegate,
                                       std::optional<foundation::Value> launchOptions) {
    foundation::Trace::record("runtime",
                              launchOptions ? "create bridge with launch options" : "create bridge");
    auto bridge = std::make_shared<Bridge>(std::move(delegate), std::move(launchOptions));
    // Only a weak reference is kept, so current() turns null once callers release the bridge.
    currentBridge() = bridge;
    bridge->requestBundleURL();
    bridge->setUpModules();
    return bridge;
}

std::shared_ptr<Bridge> Bridge::current() {
    return currentBridge().lock();
}

Bridge::Bridge(std::weak_ptr<BridgeDelegate> delegate, std::optional<foundation::Value> launchOptions)
    : delegate_(std::move(delegate)), launchOptions_(std::move(launchOptions)) {
}

Bridge::~Bridge() {
    // Tasks posted by callMethod and constantsOf capture this, so waiting lets them finish before
    // the members go away.
    javaScriptThread_.waitUntilIdle();
}

void Bridge::reload() {
    foundation::Trace::record("runtime", "reload");
    requestBundleURL();
}

void Bridge::requestBundleURL() {
    auto delegate = delegate_.lock();
    bundleURL_ = delegate ? delegate->sourceURLForBridge(*this) : std::nullopt;
    foundation::Trace::record("runtime",
                              "bundle URL " + (bundleURL_ ? bundleURL_->absoluteString() : "none"));
}

void Bridge::setUpModules() {
    for (const auto& moduleClass : ModuleRegistry::classes()) {
        Entry entry{&moduleClass, moduleClass.create(), nullptr};
        entry.queue = entry.instance->methodQueue();
        // A module that names no queue gets a serial queue of its own, named after its JavaScript
        // name plus ".queue".
        if (!entry.queue)
            entry.queue = std::make_shared<foundation::SerialQueue>(moduleClass.jsName() + ".queue");
        modules_.emplace(moduleClass.jsName(), std::move(entry));
    }
}

const Bridge::Entry* Bridge::entry(const std::string& moduleName) const {
    auto found = modules_.find(moduleName);
    return found == modules_.end() ? nullptr : &found->second;
}

std::shared_ptr<Module> Bridge::module(const std::string& moduleName) const {
    const Entry* found = entry(moduleName);
    return found ? found->instance : nullptr;
}

void Bridge::callMethod(const std::string& moduleName, const std::string& methodName,
                        const foundation::Value& arguments, Callback callback) {
    javaScriptThread_.post([this, moduleName, methodName, arguments, callback = std::move(callback)] {
        const std::string call = moduleName + "." + methodName;
        // Every bad call answers the callback once with a one-element error array, or is only
        // traced when there is no callback.
        auto reject = [&](const std::string& message) {
            if (callback)
                callback(foundation::Value::array({makeError(message)}));
            else
                foundation::Trace::record("runtime", message);
        };
        const Entry* target = entry(moduleName);
        const MethodRecord* method = target ? target->moduleClass->findMethod(methodName) : nullptr;
        if (!method)
            return reject(call + " is not a method of a native module");
        // Arguments that are not an array count as 0 given and are always rejected, even for a
        // method taking 0.
        const std::size_t given = arguments.is_array() ? arguments.size() : 0;
        if (!arguments.is_array() || given != method->valueArgumentCount())
            return reject(call + " takes " + std::to_string(method->valueArgumentCount()) +
                          " argument(s), got " + std::to_string(given));
        std::vector<foundation::Value> values(arguments.begin(), arguments.end());
        // The instance is captured as a shared_ptr, so the module stays alive while the call waits
        // on its queue.
        auto instance = target->instance;
        target->queue->post([instance, method, values = std::move(values), callback] {
            // A no-op callback stands in when JavaScript gave none, so the method can always call
            // it.
            method->invoke(*instance, values,
                           callback ? callback : Callback([](const foundation::Value&) {}));
        });
    });
}

void Bridge::constantsOf(const std::string& moduleName,
                         std::function<void(std::optional<foundation::Value>)> done) {
    const Entry* target = entry(moduleName);
    // An unknown module answers at once, on the calling thread, with nothing.
    if (!target)
        return done(std::nullopt);
    auto instance = target->instance;
    auto gather = [instance, done = std::move(done)] { done(instance->constantsToExport()); };
    // Modules that do not say whether they need main-queue set-up are gathered on the JavaScript
    // thread.
    if (target->moduleClass->requiresMainQueueSetup.value_or(false))
        onMainQueue(std::move(gather));
    else
        javaScriptThread_.post(std::move(gather));
}

std::shared_ptr<ui::View> Bridge::createView(const std::string& componentName) {
    const ModuleClass* moduleClass = ModuleRegistry::findComponent(componentName);
    if (!moduleClass)
        return nullptr;
    auto manager = std::dynamic_pointer_cast<ViewManager>(module(moduleClass->jsName()));
    return manager ? manager->view() : nullptr;
}

bool Bridge::setViewProperty(const std::string& componentName, ui::View& view, const std::string& property,
                             const foundation::Value& value) {
    const ModuleClass* moduleClass = ModuleRegistry::findComponent(componentName);
    if (!moduleClass)
        return false;
    for (const auto& record : moduleClass->viewProperties) {
        if (record.name != property)
            continue;
        // Only strings and null reach the setter. Any other value is traced and dropped, yet the
        // call still returns true because the property exists.
        if (value.is_string())
            record.setString(view, value.get<std::string>());
        else if (value.is_null())
            record.setString(view, std::nullopt);
        else
            foundation::Trace::record("runtime",
                                      "property " + property + " expects a string or null; ignored");
        return true;
    }
    return false;
}

} // namespace runtime
