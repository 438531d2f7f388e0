/*
 * Each subscriber event is recorded under the subscriber's component name and then handed to the
 * ApplicationDelegate base, so every answer and completion is whatever the base gives by default.
 * Recording always comes first, so the trace shows the event even when the base does nothing with
 * it. The sign-in and file-system subclasses differ only in that name.
 */
#include "platform/services/extension_components.h"

#include "platform/foundation/console.h"

namespace services {

// The component becomes the trace category and the event becomes the text, for example "sign-in"
// with "did finish launching".
void RecordingAppDelegateSubscriber::record(const std::string& event) const {
    foundation::Trace::record(component_, event);
}

bool RecordingAppDelegateSubscriber::didFinishLaunchingWithOptions(ui::Application& application,
                                                                   const ui::LaunchOptions& launchOptions) {
    record("did finish launching");
    // Calling the base by its qualified name skips virtual dispatch, so it reaches the default
    // rather than recursing into this override.
    return ApplicationDelegate::didFinishLaunchingWithOptions(application, launchOptions);
}

ui::InterfaceOrientationMask RecordingAppDelegateSubscriber::supportedInterfaceOrientationsForWindow(
    ui::Application& application, const std::shared_ptr<ui::Window>& window) {
    record("supported interface orientations");
    return ApplicationDelegate::supportedInterfaceOrientationsForWindow(application, window);
}

bool RecordingAppDelegateSubscriber::openURL(ui::Application& application, const foundation::URL& url,
                                             const foundation::Value& options) {
    record("open URL " + url.absoluteString());
    return ApplicationDelegate::openURL(application, url, options);
}

bool RecordingAppDelegateSubscriber::continueUserActivity(
    ui::Application& application, const std::shared_ptr<ui::UserActivity>& userActivity,
    ui::RestorationHandler restorationHandler) {
    record("continue user activity");
    // The restoration handler is moved into the base call and is not used here after that.
    return ApplicationDelegate::continueUserActivity(application, userActivity,
                                                     std::move(restorationHandler));
}

void RecordingAppDelegateSubscriber::didRegisterForRemoteNotificationsWithDeviceToken(
    ui::Application& application, const std::vector<std::uint8_t>& token) {
    record("device token");
    ApplicationDelegate::didRegisterForRemoteNotificationsWithDeviceToken(application, token);
}

void RecordingAppDelegateSubscriber::didReceiveRemoteNotification(
    ui::Application& application, const foundation::Value& userInfo,
    ui::FetchCompletionHandler completionHandler) {
    record("remote notification");
    // The completion handler goes to the base unchanged, so whether and when it runs is up to the
    // base.
    ApplicationDelegate::didReceiveRemoteNotification(application, userInfo, std::move(completionHandler));
}

void RecordingAppDelegateSubscriber::applicationDidBecomeActive(ui::Application& application) {
    record("did become active");
    ApplicationDelegate::applicationDidBecomeActive(application);
}

void RecordingAppDelegateSubscriber::applicationDidEnterBackground(ui::Application& application) {
    record("did enter background");
    ApplicationDelegate::applicationDidEnterBackground(application);
}

void RecordingAppDelegateSubscriber::applicationWillTerminate(ui::Application& application) {
    record("will terminate");
    ApplicationDelegate::applicationWillTerminate(application);
}

void RecordingAppDelegateSubscriber::handleEventsForBackgroundURLSession(
    ui::Application& application, const std::string& identifier, std::function<void()> completionHandler) {
    // The session identifier joins the event text, so separate background sessions show up apart
    // in the trace.
    record("background session " + identifier);
    ApplicationDelegate::handleEventsForBackgroundURLSession(application, identifier,
                                                             std::move(completionHandler));
}

} // namespace services
