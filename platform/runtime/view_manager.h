// Base of the runtime's view managers: makes native views for a JavaScript component and declares the view
// properties the runtime may set on them. Main thread.
#pragma once

#include "platform/runtime/module.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace runtime {

// A view property: its name, the runtime's type name ("NSString"), and how the runtime sets it on a view.
// A string property receives the text, or nothing when JavaScript clears it.
struct ViewPropertyRecord {
    std::string name;
    std::vector<std::string> typeNames;
    std::function<void(ui::View&, const std::optional<std::string>&)> setString;
};

class ViewManager : public Module {
  public:
    virtual std::shared_ptr<ui::View> view() = 0;
};

} // namespace runtime
