// Base of the objects that take part in the application's event handling: the application, its delegate,
// view controllers. Main thread.
#pragma once

#include "platform/foundation/object.h"

namespace ui {

class Responder : public foundation::Object {};

} // namespace ui
