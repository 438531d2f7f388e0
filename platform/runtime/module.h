// What the JavaScript UI runtime knows of a native module: the instance (method queue, constants) and the
// class-level declarations it reads at start. Instances are called on their method queue.
#pragma once

#include "platform/foundation/object.h"
#include "platform/foundation/task_queue.h"
#include "platform/foundation/value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace runtime {

using foundation::Value;
// A JavaScript callback: called once with an array whose first element is an error object or null.
using Callback = std::function<void(const Value& arguments)>;

class Module : public foundation::Object {
  public:
    // The queue the runtime calls the module on; none means the runtime gives it a queue of its own.
    virtual std::shared_ptr<foundation::TaskQueue> methodQueue() { return nullptr; }
    // Constants exported to JavaScript; none when the module exports none.
    virtual std::optional<Value> constantsToExport() { return std::nullopt; }
};

// One exported method. The native name spells its arguments ("findLogin:callback:"): one colon each.
struct MethodRecord {
    std::string jsName; // empty: derived from the native name
    std::string nativeName;
    bool isSynchronous = false;
    bool takesCallback = false; // the last argument is a callback
    std::function<void(Module&, const std::vector<Value>& arguments, const Callback& callback)> invoke;

    std::string effectiveJsName() const;
    std::size_t argumentCount() const;
    // How many arguments JavaScript passes before the callback.
    std::size_t valueArgumentCount() const { return argumentCount() - (takesCallback ? 1 : 0); }
};

} // namespace runtime
