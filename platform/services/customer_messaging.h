// The customer-messaging (support chat) SDK: initialized with its API key and app identifier. The key never
// shows beyond its last four characters. Main thread.
#pragma once

#include <string>

namespace services {

class CustomerMessaging {
  public:
    static void initialize(const std::string& apiKey, const std::string& appId);
    // The key as it may be shown: its last four characters behind a fixed mask.
    static std::string masked(const std::string& apiKey);
};

} // namespace services
