/*
 * Passes notifications that arrive in the foreground, and the user's responses, to a weakly held
 * delegate. When no delegate is alive, it answers the system itself. The delegate is locked on
 * each call, so a delegate released between calls simply stops getting events.
 */
#include "platform/services/user_notification_center.h"

#include "platform/foundation/console.h"

namespace services {

UserNotificationCenter& UserNotificationCenter::current() {
    // Created on first call and never destroyed, so it stays usable during static destruction.
    static auto* center = new UserNotificationCenter;
    return *center;
}

void UserNotificationCenter::setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) {
    foundation::Trace::record("notifications", delegate.expired() ? "delegate cleared" : "delegate set");
    delegate_ = std::move(delegate);
}

void UserNotificationCenter::presentNotification(
    const UserNotification& notification,
    std::function<void(NotificationPresentationOptions)> completionHandler) {
    // The locked pointer keeps the delegate alive for the whole call, even if its owner drops it
    // meanwhile.
    if (auto delegate = delegate_.lock())
        delegate->willPresentNotification(*this, notification, std::move(completionHandler));
    else
        completionHandler(presentationOptions::none);
}

void UserNotificationCenter::receiveResponse(const NotificationResponse& response,
                                             std::function<void()> completionHandler) {
    if (auto delegate = delegate_.lock())
        delegate->didReceiveNotificationResponse(*this, response, std::move(completionHandler));
    else
        completionHandler();
}

} // namespace services
