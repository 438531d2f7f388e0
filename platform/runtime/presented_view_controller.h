// The runtime's presented-view-controller function: the view controller currently shown on top of the key
// window. Main thread.
#pragma once

#include "platform/ui/view_controller.h"

#include <memory>

namespace runtime {

// From the key window's root view controller, follows the presented view controllers while the next one is
// not being dismissed. None when there is no key window or it has no root view controller.
std::shared_ptr<ui::ViewController> presentedViewController();

} // namespace runtime
