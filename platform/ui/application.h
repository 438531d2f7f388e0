// The application object, the application-delegate protocol with its events, and the registry of delegate
// classes by class name (filled when the classes load). Main thread, except registration at load.
#pragma once

#include "platform/foundation/object.h"
#include "platform/foundation/url.h"
#include "platform/foundation/value.h"
#include "platform/ui/responder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Window;
class Application;

using InterfaceOrientationMask = std::uint64_t;
inline constexpr InterfaceOrientationMask interfaceOrientationMaskPortrait = 1u << 1;

using LaunchOptions = std::optional<foundation::Value>;

// What the user was doing, handed over to continue it here (for example a universal link).
struct UserActivity : foundation::Object {
    UserActivity(std::string activityType, std::optional<foundation::URL> webpageURL)
        : activityType(std::move(activityType)), webpageURL(std::move(webpageURL)) {}
    std::string activityType;
    std::optional<foundation::URL> webpageURL;
};
inline constexpr const char* userActivityTypeBrowsingWeb = "NSUserActivityTypeBrowsingWeb";

using RestorationHandler = std::function<void(const std::vector<foundation::ObjectPtr>& restorableObjects)>;

enum class BackgroundFetchResult { newData, noData, failed };
using FetchCompletionHandler = std::function<void(BackgroundFetchResult)>;

// The events the application hands to its delegate. Each default is what happens when a delegate does not
// handle the event.
class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;

    virtual bool didFinishLaunchingWithOptions(Application&, const LaunchOptions&) { return true; }
    virtual InterfaceOrientationMask supportedInterfaceOrientationsForWindow(Application&,
                                                                             const std::shared_ptr<Window>&) {
        return interfaceOrientationMaskPortrait;
    }
    virtual bool openURL(Application&, const foundation::URL&, const foundation::Value& /*options*/) {
        return false;
    }
    virtual bool continueUserActivity(Application&, const std::shared_ptr<UserActivity>&,
                                      RestorationHandler) {
        return false;
    }
    virtual void
    didRegisterForRemoteNotificationsWithDeviceToken(Application&,
                                                     const std::vector<std::uint8_t>& /*token*/) {}
    virtual void didReceiveRemoteNotification(Application&, const foundation::Value& /*userInfo*/,
                                              FetchCompletionHandler completionHandler) {
        completionHandler(BackgroundFetchResult::noData);
    }
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void handleEventsForBackgroundURLSession(Application&, const std::string& /*identifier*/,
                                                     std::function<void()> completionHandler) {
        completionHandler();
    }
};

class Application final : public Responder {
  public:
    // The process's application; the application main loop installs it (a test may install its own).
    static std::shared_ptr<Application> shared();
    static void setShared(std::shared_ptr<Application> application);

    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    // The window that was last made key, while it lives.
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    void setKeyWindow(const std::shared_ptr<Window>& window) { keyWindow_ = window; }

  private:
    std::shared_ptr<ApplicationDelegate> delegate_;
    std::weak_ptr<Window> keyWindow_;
};

// Delegate classes by class name.
class ApplicationDelegateRegistry {
  public:
    using Factory = std::function<std::shared_ptr<ApplicationDelegate>()>;
    // Called while the class loads; answers true so that it can initialise a static.
    static bool registerClass(std::string className, Factory factory);
    // A new instance of the named class, or nothing for a name never registered.
    static std::shared_ptr<ApplicationDelegate> create(const std::string& className);
};

// Runs the application main loop: makes the application (of the standard class when no principal class is
// named), creates the delegate of the named class and delivers the operating system's events. Answers the
// process's exit status.
int applicationMain(int argc, char** argv, const std::optional<std::string>& principalClassName,
                    const std::optional<std::string>& delegateClassName);

} // namespace ui
