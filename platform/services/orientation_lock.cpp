/*
 * Keeps the allowed orientation mask in one atomic, so any thread can read or replace it without a
 * lock.
 */
#include "platform/services/orientation_lock.h"

#include "platform/foundation/console.h"

#include <atomic>

namespace services {

namespace {
std::atomic<ui::InterfaceOrientationMask> allowed = ui::interfaceOrientationMaskPortrait;
}

ui::InterfaceOrientationMask OrientationLock::supportedInterfaceOrientations() {
    const auto mask = allowed.load();
    // Every read is traced with the mask's numeric value.
    foundation::Trace::record("orientation-lock", "supported orientations -> " + std::to_string(mask));
    return mask;
}

void OrientationLock::setSupportedInterfaceOrientations(ui::InterfaceOrientationMask mask) {
    // Replaces the whole mask; later reads see this value.
    allowed = mask;
}

} // namespace services
