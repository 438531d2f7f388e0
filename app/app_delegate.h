// The application delegate: brings the JavaScript UI runtime up at launch in a fixed order, owns the window,
// answers the bridge's bundle-URL request, and hands the operating system's events on. Main thread; the
// foreground-presentation answer is given on whatever thread asks.
#pragma once

#include "platform/foundation/url.h"
#include "platform/foundation/value.h"
#include "platform/runtime/bridge.h"
#include "platform/services/module_framework_app_delegate.h"
#include "platform/services/user_notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Plays three roles. As the framework's application delegate it receives launch, link and
// remote-notification events. As BridgeDelegate it supplies the source URL. As the notification
// center's delegate it answers foreground presentation and taps.
class AppDelegate final : public services::ModuleFrameworkAppDelegate,
                          public runtime::BridgeDelegate,
                          public services::UserNotificationCenterDelegate {
  public:
    // Serves as both the registry key and the name main hands to applicationMain; the two uses
    // must agree.
    static constexpr const char* className() { return "AppDelegate"; }

    ui::InterfaceOrientationMask
    supportedInterfaceOrientationsForWindow(ui::Application& application,
                                            const std::shared_ptr<ui::Window>& window) override;
    bool openURL(ui::Application& application, const foundation::URL& url,
                 const foundation::Value& options) override;
    bool continueUserActivity(ui::Application& application,
                              const std::shared_ptr<ui::UserActivity>& userActivity,
                              ui::RestorationHandler restorationHandler) override;
    bool didFinishLaunchingWithOptions(ui::Application& application,
                                       const ui::LaunchOptions& launchOptions) override;
    void
    didRegisterForRemoteNotificationsWithDeviceToken(ui::Application& application,
                                                     const std::vector<std::uint8_t>& deviceToken) override;
    void didReceiveRemoteNotification(ui::Application& application, const foundation::Value& userInfo,
                                      ui::FetchCompletionHandler completionHandler) override;
    void willPresentNotification(
        services::UserNotificationCenter& center, const services::UserNotification& notification,
        std::function<void(services::NotificationPresentationOptions)> completionHandler) override;
    void didReceiveNotificationResponse(services::UserNotificationCenter& center,
                                        const services::NotificationResponse& response,
                                        std::function<void()> completionHandler) override;
    // Called once, at the end of launch; it registers this object with the current notification
    // center.
    void setupNotifications();
    // Answers the update bundle's file URL, else the bundled main.jsbundle, else nothing.
    std::optional<foundation::URL> sourceURLForBridge(runtime::Bridge& bridge) override;

    const std::shared_ptr<ui::Window>& window() const { return window_; }
    // Replaces the window; the launch path calls this before it reads window_.
    void setWindow(std::shared_ptr<ui::Window> window) { window_ = std::move(window); }

  private:
    // Empty until didFinishLaunchingWithOptions assigns it through setWindow.
    std::shared_ptr<ui::Window> window_;
};
