// The orientation-lock component: the interface orientations the application currently allows. Any thread.
#pragma once

#include "platform/ui/application.h"

namespace services {

class OrientationLock {
  public:
    static ui::InterfaceOrientationMask supportedInterfaceOrientations();
    // Setting: what it allows (portrait until told otherwise).
    static void setSupportedInterfaceOrientations(ui::InterfaceOrientationMask mask);
};

} // namespace services
