/*
 * Configuring the cloud services here only records a trace entry.
 */
#include "platform/services/cloud_services.h"

#include "platform/foundation/console.h"

namespace services {

void CloudServices::configure() {
    foundation::Trace::record("cloud", "configure");
}

} // namespace services
