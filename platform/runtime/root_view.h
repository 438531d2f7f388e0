// The runtime's root view: shows the JavaScript module of the given name, run by a bridge. Main thread.
#pragma once

#include "platform/foundation/value.h"
#include "platform/runtime/bridge.h"
#include "platform/ui/view.h"

#include <memory>
#include <optional>
#include <string>

namespace runtime {

// Holds the bridge that runs it, the module name and the optional initial properties it was made
// with, none of which change after construction.
class RootView final : public ui::View {
  public:
    static std::shared_ptr<RootView> create(std::shared_ptr<Bridge> bridge, std::string moduleName,
                                            std::optional<foundation::Value> initialProperties);

    // Public so that make_shared in create can reach it; building a view directly skips the trace
    // that create records.
    RootView(std::shared_ptr<Bridge> bridge, std::string moduleName,
             std::optional<foundation::Value> initialProperties)
        : bridge_(std::move(bridge)), moduleName_(std::move(moduleName)),
          initialProperties_(std::move(initialProperties)) {}

    const std::shared_ptr<Bridge>& bridge() const { return bridge_; }
    const std::string& moduleName() const { return moduleName_; }
    const std::optional<foundation::Value>& initialProperties() const { return initialProperties_; }

  private:
    // Shared with its creator, so the bridge stays alive at least as long as this view does.
    std::shared_ptr<Bridge> bridge_;
    std::string moduleName_;
    std::optional<foundation::Value> initialProperties_;
};

} // namespace runtime
