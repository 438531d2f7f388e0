/*
 * Sets up the application at launch and passes the system's callbacks on to the services that
 * handle them. A registration in this file puts AppDelegate in the delegate registry under its
 * class name when the file's statics are initialized, which lets main name the class to
 * applicationMain. Launch runs in one fixed order: cloud services, the update controller, the
 * bridge, the bridge handed to the update wrapper, then the root view, window, splash screen,
 * customer messaging and the notification delegate. When the bridge asks for its source,
 * sourceURLForBridge prefers an update's bundle and falls back to the bundled one.
 */
#include "app/app_delegate.h"

#include "app/app_controller_wrapper.h"
#include "build_settings.h"
#include "platform/foundation/bundle.h"
#include "platform/runtime/linking.h"
#include "platform/runtime/root_view.h"
#include "platform/services/cloud_services.h"
#include "platform/services/customer_messaging.h"
#include "platform/services/marketing_messaging.h"
#include "platform/services/orientation_lock.h"
#include "platform/services/splash_screen.h"
#include "platform/ui/color.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_controller.h"

namespace {

// Nothing reads the flag. Its initializer does the work: it registers a factory that makes a fresh
// AppDelegate, keyed by the same name main passes on.
[[maybe_unused]] const bool registered = ui::ApplicationDelegateRegistry::registerClass(
    AppDelegate::className(), [] { return std::make_shared<AppDelegate>(); });

// Banner, list entry, sound and badge; never the alert option.
constexpr services::NotificationPresentationOptions foregroundPresentation =
    services::presentationOptions::badge | services::presentationOptions::sound |
    services::presentationOptions::list | services::presentationOptions::banner;
// Pins the combined value of the four options. A change to any option's value then stops the build
// here, instead of silently changing what foreground notifications show.
static_assert(foregroundPresentation == 27);

} // namespace

ui::InterfaceOrientationMask
AppDelegate::supportedInterfaceOrientationsForWindow(ui::Application&, const std::shared_ptr<ui::Window>&) {
    // Answers whatever OrientationLock allows at the moment of the call; the window argument plays
    // no part.
    return services::OrientationLock::supportedInterfaceOrientations();
}

bool AppDelegate::openURL(ui::Application& application, const foundation::URL& url,
                          const foundation::Value& options) {
    // The linking manager's answer goes back unchanged, so the system learns whether the URL was
    // taken.
    return runtime::LinkingManager::openURL(application, url, options);
}

bool AppDelegate::continueUserActivity(ui::Application& application,
                                       const std::shared_ptr<ui::UserActivity>& userActivity,
                                       ui::RestorationHandler restorationHandler) {
    return runtime::LinkingManager::continueUserActivity(application, userActivity,
                                                         std::move(restorationHandler));
}

// Steps depend on earlier ones. The update controller is initialized before setBridge starts it.
// The root view is built on the same bridge that was just handed to the controller. window_ is
// assigned before it is dereferenced. The method always answers true.
bool AppDelegate::didFinishLaunchingWithOptions(ui::Application& application,
                                                const ui::LaunchOptions& launchOptions) {
    services::CloudServices::configure();
    AppControllerWrapper::startUpdatesWithApplication(application, launchOptions);
    // The bridge is given this delegate through weakSelf, so it does not own the delegate.
    auto bridge = runtime::Bridge::create(weakSelf(this), launchOptions);
    AppControllerWrapper::setBridge(bridge);
    auto rootView = runtime::RootView::create(bridge, "main", std::nullopt);
    rootView->setBackgroundColor(ui::Color::systemBackground());
    // Must come before the window_ calls below; the new window covers the main screen's bounds.
    setWindow(ui::Window::create(ui::Screen::mainScreen().bounds()));
    auto rootViewController = ui::ViewController::create();
    rootViewController->setView(rootView);
    window_->setRootViewController(rootViewController);
    window_->makeKeyAndVisible();
    // The splash screen is shown only after the window is key and visible.
    services::SplashScreen::show();
    services::CustomerMessaging::initialize(build_settings::customerMessagingApiKey,
                                            build_settings::customerMessagingAppId);
    setupNotifications();
    return true;
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(
    ui::Application&, const std::vector<std::uint8_t>& deviceToken) {
    // The token bytes go to marketing messaging as they arrive.
    services::MarketingMessaging::setDeviceToken(deviceToken);
}

void AppDelegate::didReceiveRemoteNotification(ui::Application& application,
                                               const foundation::Value& userInfo,
                                               ui::FetchCompletionHandler completionHandler) {
    services::MarketingMessaging::didReceiveRemoteNotification(application, userInfo,
                                                               std::move(completionHandler));
}

void AppDelegate::willPresentNotification(
    services::UserNotificationCenter&, const services::UserNotification&,
    std::function<void(services::NotificationPresentationOptions)> completionHandler) {
    // Answers at once, with the same options for every notification; neither the center nor the
    // notification is read.
    completionHandler(foregroundPresentation);
}

void AppDelegate::didReceiveNotificationResponse(services::UserNotificationCenter& center,
                                                 const services::NotificationResponse& response,
                                                 std::function<void()> completionHandler) {
    services::MarketingMessaging::didReceiveNotificationResponse(center, response,
                                                                 std::move(completionHandler));
}

void AppDelegate::setupNotifications() {
    // From here on the notification center sends willPresentNotification and
    // didReceiveNotificationResponse to this delegate, which it gets through weakSelf.
    services::UserNotificationCenter::current().setDelegate(weakSelf(this));
}

std::optional<foundation::URL> AppDelegate::sourceURLForBridge(runtime::Bridge&) {
    // An update's bundle wins. Only when the controller and its updates directory offer none does
    // the bridge load main.jsbundle from the app bundle, and it gets nothing if that resource is
    // missing too.
    if (auto launchAsset = AppControllerWrapper::getLaunchAssetUrl())
        return launchAsset;
    return foundation::Bundle::mainBundle().URLForResource("main", "jsbundle");
}
