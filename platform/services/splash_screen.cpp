/*
 * Showing the splash screen only records a "show" line in the trace.
 */
#include "platform/services/splash_screen.h"

#include "platform/foundation/console.h"

namespace services {

void SplashScreen::show() {
    foundation::Trace::record("splash", "show");
}

} // namespace services
