// The runtime's application-delegate base: an application delegate that is also a responder. Main thread.
#pragma once

#include "platform/ui/application.h"
#include "platform/ui/responder.h"

namespace runtime {

class RuntimeAppDelegate : public ui::Responder, public ui::ApplicationDelegate {};

} // namespace runtime
