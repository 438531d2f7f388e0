// The JavaScript UI runtime's bridge: asks its delegate for the bundle URL when it is created and at each
// reload, sets the registered native modules up and passes JavaScript calls to them on their queues.
// Created and driven on the main thread; JavaScript work runs on a thread of its own.
#pragma once

#include "platform/foundation/object.h"
#include "platform/foundation/serial_queue.h"
#include "platform/foundation/url.h"
#include "platform/foundation/value.h"
#include "platform/runtime/module_registry.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace runtime {

class Bridge;

class BridgeDelegate {
  public:
    virtual ~BridgeDelegate() = default;
    virtual std::optional<foundation::URL> sourceURLForBridge(Bridge& bridge) = 0;
};

class Bridge final : public foundation::Object {
  public:
    // Asks the delegate for the bundle URL before it returns, then sets the modules up.
    static std::shared_ptr<Bridge> create(std::weak_ptr<BridgeDelegate> delegate,
                                          std::optional<foundation::Value> launchOptions);
    // The bridge created last, while it lives.
    static std::shared_ptr<Bridge> current();

    Bridge(std::weak_ptr<BridgeDelegate> delegate, std::optional<foundation::Value> launchOptions);
    ~Bridge() override;

    // The runtime sets itself up anew: asks the delegate for the bundle URL again.
    void reload();

    const std::optional<foundation::URL>& bundleURL() const { return bundleURL_; }
    const std::optional<foundation::Value>& launchOptions() const { return launchOptions_; }

    // A JavaScript call: `arguments` is the array JavaScript passes before the callback. The callback,
    // when the method takes one, is answered once: by the method, or with an error object for a bad call.
    void callMethod(const std::string& moduleName, const std::string& methodName,
                    const foundation::Value& arguments, Callback callback);
    // Gathers a module's constants on the thread the module's set-up calls for, and hands them to `done`.
    void constantsOf(const std::string& moduleName,
                     std::function<void(std::optional<foundation::Value>)> done);

    // Main thread: a new view for a component, from its view manager; nothing for an unknown component.
    std::shared_ptr<ui::View> createView(const std::string& componentName);
    // Main thread: sets a view property as JavaScript gives it. False when the component has no such
    // property.
    bool setViewProperty(const std::string& componentName, ui::View& view, const std::string& property,
                         const foundation::Value& value);

    std::shared_ptr<Module> module(const std::string& moduleName) const;

  private:
    struct Entry {
        const ModuleClass* moduleClass;
        std::shared_ptr<Module> instance;
        std::shared_ptr<foundation::TaskQueue> queue;
    };

    void requestBundleURL();
    void setUpModules();
    const Entry* entry(const std::string& moduleName) const;

    std::weak_ptr<BridgeDelegate> delegate_;
    std::optional<foundation::Value> launchOptions_;
    std::optional<foundation::URL> bundleURL_;
    foundation::SerialQueue javaScriptThread_{"runtime.javascript"};
    std::map<std::string, Entry> modules_; // written during set-up on the main thread, read-only afterwards
};

} // namespace runtime
