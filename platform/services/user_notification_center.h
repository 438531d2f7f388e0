// The user-notification centre: hands notifications that arrive in the foreground, and the user's responses,
// to its delegate (held weakly). Main thread.
#pragma once

#include "platform/foundation/value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace services {

struct UserNotification {
    std::string identifier;
    foundation::Value userInfo;
};

struct NotificationResponse {
    UserNotification notification;
    std::string actionIdentifier;
};

// How a notification that arrives in the foreground is shown (a bit set).
using NotificationPresentationOptions = std::uint64_t;
namespace presentationOptions {
inline constexpr NotificationPresentationOptions none = 0;
inline constexpr NotificationPresentationOptions badge = 1;
inline constexpr NotificationPresentationOptions sound = 2;
inline constexpr NotificationPresentationOptions alert = 4;
inline constexpr NotificationPresentationOptions list = 8;
inline constexpr NotificationPresentationOptions banner = 16;
} // namespace presentationOptions

class UserNotificationCenter;

class UserNotificationCenterDelegate {
  public:
    virtual ~UserNotificationCenterDelegate() = default;
    virtual void
    willPresentNotification(UserNotificationCenter&, const UserNotification&,
                            std::function<void(NotificationPresentationOptions)> completionHandler) {
        completionHandler(presentationOptions::none);
    }
    virtual void didReceiveNotificationResponse(UserNotificationCenter&, const NotificationResponse&,
                                                std::function<void()> completionHandler) {
        completionHandler();
    }
};

class UserNotificationCenter {
  public:
    static UserNotificationCenter& current();

    std::shared_ptr<UserNotificationCenterDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate);

    // The system's side: a notification arrives in the foreground; the user answers one. Without a
    // delegate, the notification is not shown and the response is answered at once.
    void presentNotification(const UserNotification& notification,
                             std::function<void(NotificationPresentationOptions)> completionHandler);
    void receiveResponse(const NotificationResponse& response, std::function<void()> completionHandler);

  private:
    std::weak_ptr<UserNotificationCenterDelegate> delegate_;
};

} // namespace services
