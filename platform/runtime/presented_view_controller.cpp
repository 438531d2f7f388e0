/*
 * Returns the topmost presentation that is not on its way out.
 */
#include "platform/runtime/presented_view_controller.h"

#include "platform/ui/application.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace runtime {

std::shared_ptr<ui::ViewController> presentedViewController() {
    auto window = ui::Application::shared()->keyWindow();
    auto controller = window ? window->rootViewController() : nullptr;
    while (controller) {
        auto next = controller->presentedViewController();
        // With the root presenting A, and A presenting B while B is being dismissed, the walk
        // stops at A and returns it.
        if (!next || next->isBeingDismissed())
            break;
        controller = std::move(next);
    }
    return controller;
}

} // namespace runtime
