/*
 * Forwards each application event to the subscribers that ModuleFramework::load made, in their
 * order, and merges their answers. Launching succeeds only if all subscribers agree, URL opens and
 * user activities count as handled if any subscriber handles them, and orientations come from the
 * first subscriber alone. For events with completion handlers, each subscriber gets its own
 * handler, and the original runs once after every subscriber has answered.
 */
#include "platform/services/module_framework_app_delegate.h"

#include "platform/services/module_framework.h"

namespace services {

namespace {

// Hands each subscriber a handler of its own and answers `done` once with the combined answers, after the
// last of them (at once when there are no subscribers).
template <class Answer>
std::function<void(Answer)> gather(std::size_t expected, Answer initial,
                                   std::function<Answer(Answer, Answer)> combine,
                                   std::function<void(Answer)> done) {
    // Shared by every copy of the returned handler, so the answers from all subscribers land in
    // one count.
    struct State {
        std::size_t left;
        Answer answer;
    };
    auto state = std::make_shared<State>(State{expected, initial});
    // With no subscribers, the caller's handler runs at once, since no answer will ever arrive.
    if (expected == 0)
        done(initial);
    return [state, combine, done](Answer answer) {
        // Once the count reaches zero, further answers are ignored, so done runs at most once.
        if (state->left == 0)
            return;
        state->answer = combine(state->answer, answer);
        if (--state->left == 0)
            done(state->answer);
    };
}

// newData outranks failed, which outranks noData: failed with newData gives newData, and failed
// with noData gives failed.
ui::BackgroundFetchResult combined(ui::BackgroundFetchResult a, ui::BackgroundFetchResult b) {
    using R = ui::BackgroundFetchResult;
    if (a == R::newData || b == R::newData)
        return R::newData;
    if (a == R::failed || b == R::failed)
        return R::failed;
    return R::noData;
}

} // namespace

const std::vector<std::shared_ptr<AppDelegateSubscriber>>& ModuleFrameworkAppDelegate::subscribers() {
    return ModuleFramework::subscribers();
}

bool ModuleFrameworkAppDelegate::didFinishLaunchingWithOptions(ui::Application& application,
                                                               const ui::LaunchOptions& launchOptions) {
    bool result = true;
    // The call comes before &&, so every subscriber runs even after one returns false.
    for (const auto& subscriber : subscribers())
        result = subscriber->didFinishLaunchingWithOptions(application, launchOptions) && result;
    return result;
}

ui::InterfaceOrientationMask ModuleFrameworkAppDelegate::supportedInterfaceOrientationsForWindow(
    ui::Application& application, const std::shared_ptr<ui::Window>& window) {
    // With no subscribers, the base default answers.
    if (subscribers().empty())
        return ApplicationDelegate::supportedInterfaceOrientationsForWindow(application, window);
    return subscribers().front()->supportedInterfaceOrientationsForWindow(application, window);
}

bool ModuleFrameworkAppDelegate::openURL(ui::Application& application, const foundation::URL& url,
                                         const foundation::Value& options) {
    bool handled = false;
    // The call comes before ||, so each subscriber sees the URL even after one has handled it.
    for (const auto& subscriber : subscribers())
        handled = subscriber->openURL(application, url, options) || handled;
    return handled;
}

bool ModuleFrameworkAppDelegate::continueUserActivity(ui::Application& application,
                                                      const std::shared_ptr<ui::UserActivity>& userActivity,
                                                      ui::RestorationHandler restorationHandler) {
    bool handled = false;
    // As with openURL, every subscriber is asked.
    for (const auto& subscriber : subscribers())
        handled = subscriber->continueUserActivity(application, userActivity, restorationHandler) || handled;
    return handled;
}

void ModuleFrameworkAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(
    ui::Application& application, const std::vector<std::uint8_t>& token) {
    for (const auto& subscriber : subscribers())
        subscriber->didRegisterForRemoteNotificationsWithDeviceToken(application, token);
}

void ModuleFrameworkAppDelegate::didReceiveRemoteNotification(ui::Application& application,
                                                              const foundation::Value& userInfo,
                                                              ui::FetchCompletionHandler completionHandler) {
    // Starts from noData, so two subscribers answering noData and newData finish with newData.
    auto each = gather<ui::BackgroundFetchResult>(subscribers().size(), ui::BackgroundFetchResult::noData,
                                                  combined, std::move(completionHandler));
    for (const auto& subscriber : subscribers())
        subscriber->didReceiveRemoteNotification(application, userInfo, each);
}

void ModuleFrameworkAppDelegate::applicationDidBecomeActive(ui::Application& application) {
    for (const auto& subscriber : subscribers())
        subscriber->applicationDidBecomeActive(application);
}

void ModuleFrameworkAppDelegate::applicationDidEnterBackground(ui::Application& application) {
    for (const auto& subscriber : subscribers())
        subscriber->applicationDidEnterBackground(application);
}

void ModuleFrameworkAppDelegate::applicationWillTerminate(ui::Application& application) {
    for (const auto& subscriber : subscribers())
        subscriber->applicationWillTerminate(application);
}

void ModuleFrameworkAppDelegate::handleEventsForBackgroundURLSession(
    ui::Application& application, const std::string& identifier, std::function<void()> completionHandler) {
    // Only the count matters here: every answer is true, and the original handler runs after the
    // last subscriber finishes.
    auto each = gather<bool>(
        subscribers().size(), true, [](bool, bool) { return true; },
        [completionHandler = std::move(completionHandler)](bool) { completionHandler(); });
    // Each subscriber's own handler reports one finished session to the shared count.
    for (const auto& subscriber : subscribers())
        subscriber->handleEventsForBackgroundURLSession(application, identifier, [each] { each(true); });
}

} // namespace services
