/*
 * Initializes support chat by tracing the app identifier with the API key masked.
 */
#include "platform/services/customer_messaging.h"

#include "platform/foundation/console.h"

namespace services {

std::string CustomerMessaging::masked(const std::string& apiKey) {
    // Keys of four characters or fewer show only "****"; "abcdef12" shows "****ef12".
    return "****" + (apiKey.size() > 4 ? apiKey.substr(apiKey.size() - 4) : std::string());
}

void CustomerMessaging::initialize(const std::string& apiKey, const std::string& appId) {
    foundation::Trace::record("customer-messaging", "initialize key " + masked(apiKey) + " app " + appId);
}

} // namespace services
