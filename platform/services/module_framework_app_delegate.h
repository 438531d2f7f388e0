// The module framework's application-delegate base: hands every application event that a derived delegate
// does not handle itself to the application-delegate subscribers that the application's module provider
// lists (made once per process, when the framework loads). Main thread.
#pragma once

#include "platform/foundation/object.h"
#include "platform/runtime/runtime_app_delegate.h"
#include "platform/ui/application.h"

#include <memory>
#include <vector>

namespace services {

// An extension component that wants the application's events.
class AppDelegateSubscriber : public foundation::Object, public ui::ApplicationDelegate {};

class ModuleFrameworkAppDelegate : public runtime::RuntimeAppDelegate {
  public:
    // The subscribers the framework made when it loaded, in the provider's order.
    static const std::vector<std::shared_ptr<AppDelegateSubscriber>>& subscribers();

    // True unless a subscriber answers false.
    bool didFinishLaunchingWithOptions(ui::Application&, const ui::LaunchOptions&) override;
    // The first subscriber's answer.
    ui::InterfaceOrientationMask
    supportedInterfaceOrientationsForWindow(ui::Application&, const std::shared_ptr<ui::Window>&) override;
    // True when a subscriber handled it; every subscriber is asked.
    bool openURL(ui::Application&, const foundation::URL&, const foundation::Value& options) override;
    bool continueUserActivity(ui::Application&, const std::shared_ptr<ui::UserActivity>&,
                              ui::RestorationHandler) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&,
                                                          const std::vector<std::uint8_t>& token) override;
    // The handler is answered once, when every subscriber has answered: new data when one had some, else
    // failed when one failed, else no data.
    void didReceiveRemoteNotification(ui::Application&, const foundation::Value& userInfo,
                                      ui::FetchCompletionHandler completionHandler) override;
    void applicationDidBecomeActive(ui::Application&) override;
    void applicationDidEnterBackground(ui::Application&) override;
    void applicationWillTerminate(ui::Application&) override;
    // The handler is answered once, when every subscriber has answered.
    void handleEventsForBackgroundURLSession(ui::Application&, const std::string& identifier,
                                             std::function<void()> completionHandler) override;
};

} // namespace services
