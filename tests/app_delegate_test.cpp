// The application delegate: the launch sequence in its fixed order, the bundle URL, and the hand-on of the
// operating system's events.
#include "app/app_delegate.h"
#include "platform/foundation/bundle.h"
#include "platform/runtime/linking.h"
#include "platform/runtime/root_view.h"
#include "platform/services/orientation_lock.h"
#include "platform/services/update_controller.h"
#include "platform/ui/screen.h"
#include "support/environment.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using services::UpdateController;

// Installs a temporary directory as the main bundle and makes a fresh application, with this
// delegate, the shared one.
class AppDelegateTest : public ::testing::Test {
  protected:
    AppDelegateTest() {
        foundation::Bundle::setMainBundle(std::make_shared<foundation::Bundle>(resources.path()));
        ui::Application::setShared(application);
        application->setDelegate(delegate);
    }
    ~AppDelegateTest() override {
        // Pending work is settled first, so posted tasks run while the application and
        // configuration they expect are still installed. The process-wide settings changed by
        // these tests are then reset.
        env.settle();
        ui::Application::setShared(nullptr);
        UpdateController::configure({});
        foundation::Bundle::setMainBundle(std::make_shared<foundation::Bundle>("/"));
        runtime::LinkingManager::setAnswer(true);
        services::OrientationLock::setSupportedInterfaceOrientations(ui::interfaceOrientationMaskPortrait);
    }

    bool launch(services::UpdatesConfiguration configuration = {}) {
        // Whatever the caller passes, the check is forced to none so launch never waits on a real
        // answer.
        configuration.forcedCheck = services::UpdatesConfiguration::ForcedCheck::none;
        UpdateController::configure(std::move(configuration));
        return delegate->didFinishLaunchingWithOptions(*application, std::nullopt);
    }

    // Declared first, so it is built before the other members and destroyed after them.
    test::Environment env;
    test::TemporaryDirectory resources;
    std::shared_ptr<ui::Application> application = std::make_shared<ui::Application>();
    std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
};

// The full launch trace is pinned, so reordering any launch step fails here. With no launch asset,
// the bundle is found among the resources.
TEST_F(AppDelegateTest, LaunchRunsItsStepsInOrder) {
    resources.writeFile("main.jsbundle", "js");
    EXPECT_TRUE(launch());
    const std::string bundleURL =
        foundation::URL::fileURLWithPath(resources.pathOf("main.jsbundle")).absoluteString();
    EXPECT_EQ(env.trace.lines(), (std::vector<std::string>{
                                     "cloud: configure",
                                     "updates: initialize",
                                     "runtime: create bridge",
                                     "updates: start",
                                     "bundle: resource main.jsbundle -> found",
                                     "runtime: bundle URL " + bundleURL,
                                     "updates: set bridge",
                                     "runtime: root view for module main",
                                     "ui: view background systemBackground",
                                     "ui: window 0,0 390x844",
                                     "ui: view controller",
                                     "ui: view controller view set",
                                     "ui: window root view controller set",
                                     "ui: window make key and visible",
                                     "splash: show",
                                     "customer-messaging: initialize key ****0000 app "
                                     "0000000000000000000000000000000000000000",
                                     "notifications: delegate set",
                                 }));
}

// Checks the state launch leaves behind. The root view carries the bridge that the update
// controller also holds, and the background colour is set on the root view, not on the window.
TEST_F(AppDelegateTest, LaunchLeavesTheWindowKeyAndVisibleWithTheRootView) {
    EXPECT_TRUE(launch());
    const auto& window = delegate->window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->frame(), ui::Screen::mainScreen().bounds());
    EXPECT_FALSE(window->backgroundColor());
    auto rootView = std::dynamic_pointer_cast<runtime::RootView>(window->rootViewController()->view());
    ASSERT_TRUE(rootView);
    EXPECT_EQ(rootView->moduleName(), "main");
    EXPECT_EQ(rootView->initialProperties(), std::nullopt);
    EXPECT_EQ(rootView->backgroundColor(), ui::Color::systemBackground());
    EXPECT_EQ(rootView->bridge()->launchOptions(), std::nullopt);
    EXPECT_EQ(UpdateController::shared()->bridge(), rootView->bridge());
    EXPECT_EQ(services::UserNotificationCenter::current().delegate(), delegate);
}

// With a launch asset configured, the bundle URL is the asset's file URL and the resources are
// never searched, even though main.jsbundle exists there.
TEST_F(AppDelegateTest, BundleURLPrefersTheLaunchAssetThenTheResources) {
    const std::string asset = resources.writeFile("asset.js", "js");
    resources.writeFile("main.jsbundle", "js");
    launch({.launchAsset = asset});
    EXPECT_EQ(runtime::Bridge::current()->bundleURL(), foundation::URL::fileURLWithPath(asset));
    for (const auto& line : env.trace.lines())
        EXPECT_EQ(line.find("bundle: resource"), std::string::npos) << line;
}

// With neither an asset nor main.jsbundle, the bridge's bundle URL is empty, yet the window is
// still made key.
TEST_F(AppDelegateTest, WithoutAnyBundleTheAnswerIsNoneAndLaunchStillSucceeds) {
    EXPECT_TRUE(launch());
    EXPECT_EQ(runtime::Bridge::current()->bundleURL(), std::nullopt);
    EXPECT_TRUE(delegate->window()->isKeyWindow());
}

// The update file is written after launch, so reload must look up the bundle URL again rather than
// reuse the launch answer.
TEST_F(AppDelegateTest, EachReloadAsksAfresh) {
    test::TemporaryDirectory updates;
    resources.writeFile("main.jsbundle", "js");
    launch({.updatesDirectory = updates.path()});
    updates.writeFile("u.bundle", "js");
    runtime::Bridge::current()->reload();
    EXPECT_EQ(runtime::Bridge::current()->bundleURL(),
              foundation::URL::fileURLWithPath(updates.pathOf("u.bundle")));
}

// For both answers of the linking module, openURL and continueUserActivity hand on the
// application, URL, options, activity and restoration handler unchanged and return the module's
// answer.
TEST_F(AppDelegateTest, LinksGoToTheLinkingModuleUnchangedAndItsAnswerComesBack) {
    const auto url = *foundation::URL::fromString("myapp://x");
    const foundation::Value options{{"UIApplicationOpenURLOptionsSourceApplicationKey", "com.example.mail"}};
    auto activity = std::make_shared<ui::UserActivity>(ui::userActivityTypeBrowsingWeb, url);
    std::vector<std::size_t> restorations; // how many objects each restoration was given
    const ui::RestorationHandler restore = [&](const auto& objects) {
        restorations.push_back(objects.size());
    };
    for (bool answer : {true, false}) {
        runtime::LinkingManager::setAnswer(answer);
        EXPECT_EQ(delegate->openURL(*application, url, options), answer);
        const auto& opened = runtime::LinkingManager::lastHanded();
        EXPECT_EQ(opened.application, application.get());
        EXPECT_EQ(opened.url, url);
        EXPECT_EQ(opened.options, options);

        EXPECT_EQ(delegate->continueUserActivity(*application, activity, restore), answer);
        const auto& continued = runtime::LinkingManager::lastHanded();
        EXPECT_EQ(continued.application, application.get());
        EXPECT_EQ(continued.userActivity, activity);
        ASSERT_TRUE(continued.restorationHandler);
        EXPECT_TRUE(restorations.empty()); // the linking module answers it, not the delegate
        continued.restorationHandler({activity});
        EXPECT_EQ(restorations, std::vector<std::size_t>{1}); // it was ours
        restorations.clear();
    }
}

TEST_F(AppDelegateTest, OrientationsComeFromTheOrientationLockUnchanged) {
    // The mask set on the lock must come back as is, and a null window is accepted.
    services::OrientationLock::setSupportedInterfaceOrientations(24);
    EXPECT_EQ(delegate->supportedInterfaceOrientationsForWindow(*application, nullptr), 24u);
}

TEST_F(AppDelegateTest, PushEventsGoToTheMarketingSDKWhichAnswersTheHandlers) {
    // The token bytes appear in the trace as lowercase hex, 00ab.
    delegate->didRegisterForRemoteNotificationsWithDeviceToken(*application, {0x00, 0xab});
    int fetchAnswers = 0, responseAnswers = 0;
    delegate->didReceiveRemoteNotification(*application, {{"k", 1}},
                                           [&](ui::BackgroundFetchResult) { ++fetchAnswers; });
    delegate->didReceiveNotificationResponse(services::UserNotificationCenter::current(),
                                             {{"n-1", nullptr}, "default"}, [&] { ++responseAnswers; });
    // The SDK answers both handlers on a later turn: the delegate must not answer them itself.
    EXPECT_EQ(fetchAnswers, 0);
    EXPECT_EQ(responseAnswers, 0);
    // Settling runs the SDK's later turn, which answers each handler exactly once.
    env.settle();
    EXPECT_EQ(fetchAnswers, 1);
    EXPECT_EQ(responseAnswers, 1);
    EXPECT_EQ(env.trace.lines(), (std::vector<std::string>{"marketing: device token 00ab",
                                                           "marketing: remote notification {\"k\":1}",
                                                           "marketing: notification response n-1"}));
}

// Uses no fixture: the registry builds the delegate from its registered name alone.
TEST(AppDelegateRegistrationTest, TheDelegateClassIsRegisteredUnderItsName) {
    EXPECT_TRUE(
        std::dynamic_pointer_cast<AppDelegate>(ui::ApplicationDelegateRegistry::create("AppDelegate")));
}

} // namespace
