/*
 * Makes root views through one factory that traces the module name before building the view.
 */
#include "platform/runtime/root_view.h"

#include "platform/foundation/console.h"

namespace runtime {

std::shared_ptr<RootView> RootView::create(std::shared_ptr<Bridge> bridge, std::string moduleName,
                                           std::optional<foundation::Value> initialProperties) {
    // The trace notes initial properties only by whether they were given, never by their contents.
    foundation::Trace::record("runtime", "root view for module " + moduleName +
                                             (initialProperties ? " with initial properties" : ""));
    return std::make_shared<RootView>(std::move(bridge), std::move(moduleName), std::move(initialProperties));
}

} // namespace runtime
