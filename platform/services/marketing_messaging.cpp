/*
 * Handles push events for marketing messages by tracing them. For the two notification events, it
 * posts the given completion handler to the main queue rather than calling it in place.
 */
#include "platform/services/marketing_messaging.h"

#include "platform/foundation/console.h"
#include "platform/foundation/main_queue.h"

namespace services {

void MarketingMessaging::setDeviceToken(const std::vector<std::uint8_t>& token) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (auto byte : token) {
        // Writes the high half of each byte first, then the low half, as lowercase hex: bytes
        // {0x0f, 0xa0} give "0fa0", and an empty token gives an empty string.
        text += hex[byte >> 4];
        text += hex[byte & 0xf];
    }
    foundation::Trace::record("marketing", "device token " + text);
}

void MarketingMessaging::didReceiveRemoteNotification(ui::Application&, const foundation::Value& userInfo,
                                                      ui::FetchCompletionHandler completionHandler) {
    foundation::Trace::record("marketing", "remote notification " + foundation::toJson(userInfo));
    // The handler is moved into the posted task and always reports noData.
    foundation::MainQueue::main().post([completionHandler = std::move(completionHandler)] {
        completionHandler(ui::BackgroundFetchResult::noData);
    });
}

void MarketingMessaging::didReceiveNotificationResponse(UserNotificationCenter&,
                                                        const NotificationResponse& response,
                                                        std::function<void()> completionHandler) {
    foundation::Trace::record("marketing", "notification response " + response.notification.identifier);
    foundation::MainQueue::main().post(std::move(completionHandler));
}

} // namespace services
