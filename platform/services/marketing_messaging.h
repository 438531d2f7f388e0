// The marketing-messaging SDK: registers the push device token and takes remote notifications and
// notification responses, answering the completion handlers it is handed on a later turn of the main queue,
// once it has dealt with them. Main thread.
#pragma once

#include "platform/foundation/value.h"
#include "platform/services/user_notification_center.h"
#include "platform/ui/application.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace services {

class MarketingMessaging {
  public:
    static void setDeviceToken(const std::vector<std::uint8_t>& token);
    static void didReceiveRemoteNotification(ui::Application& application, const foundation::Value& userInfo,
                                             ui::FetchCompletionHandler completionHandler);
    static void didReceiveNotificationResponse(UserNotificationCenter& center,
                                               const NotificationResponse& response,
                                               std::function<void()> completionHandler);
};

} // namespace services
