/*
 * Checks what the host application hands to the module framework and how AppDelegate passes events
 * on. AppModulesProvider lists module, subscriber and runtime-handler descriptors in a fixed
 * order, the same on every call, and each descriptor's create() makes an instance of the expected
 * kind. ModuleFramework::load builds the subscribers and handler, and a repeated load keeps those
 * same instances. The fixture loads the framework before each test, then settles the environment
 * and clears the update controller's configuration after it, and reads the environment's trace to
 * see which events reached the two subscribers.
 */
#include "app/app_delegate.h"
#include "app/host_module_provider.h"
#include "platform/services/extension_components.h"
#include "platform/services/module_framework.h"
#include "platform/services/update_controller.h"
#include "support/environment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Keeps only the names, in listed order, so a list of descriptors can be compared with a list of
// strings.
std::vector<std::string> names(const std::vector<services::ClassDescriptor>& classes) {
    std::vector<std::string> result;
    for (const auto& descriptor : classes)
        result.push_back(descriptor.name);
    return result;
}

TEST(HostModuleProviderTest, TheFrameworkFindsTheProviderByItsOwnClassName) {
    auto provider = services::ModuleProviderRegistry::applicationProvider();
    ASSERT_NE(provider, nullptr);
    EXPECT_NE(dynamic_cast<AppModulesProvider*>(provider.get()), nullptr);
}

TEST(HostModuleProviderTest, ListsTheModulesSubscribersAndHandlerInOrderAndAlike) {
    const AppModulesProvider provider;
    const std::vector<std::string> modules{"ConstantsModule", "InstallationIdentifierModule",
                                           "FileSystemModule", "KeepAwakeModule", "UpdatesModule"};
    const std::vector<std::string> subscribers{"SignInAppDelegateSubscriber",
                                               "FileSystemBackgroundSessionHandler"};
    // Asking twice gives the same lists, so they neither grow nor change between calls.
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(names(provider.moduleClasses()), modules);
        EXPECT_EQ(names(provider.appDelegateSubscribers()), subscribers);
        const auto handlers = provider.runtimeDelegateHandlers();
        ASSERT_EQ(handlers.size(), 1u);
        EXPECT_EQ(handlers[0].first, services::updatesPackageName);
        EXPECT_EQ(handlers[0].second.name, "UpdatesRuntimeDelegateHandler");
    }
}

TEST(HostModuleProviderTest, EachListedClassMakesAnInstanceOfItsKind) {
    const AppModulesProvider provider;
    for (const auto& descriptor : provider.moduleClasses())
        EXPECT_NE(descriptor.create(), nullptr) << descriptor.name;
    for (const auto& descriptor : provider.appDelegateSubscribers())
        EXPECT_NE(std::dynamic_pointer_cast<services::AppDelegateSubscriber>(descriptor.create()), nullptr)
            << descriptor.name;
    // at(0) throws rather than reading past an empty handler list.
    auto handler = provider.runtimeDelegateHandlers().at(0).second.create();
    EXPECT_NE(std::dynamic_pointer_cast<services::UpdatesRuntimeDelegateHandler>(handler), nullptr);
}

TEST(ModuleFrameworkTest, LoadsTheSubscribersAndTheHandlerOnce) {
    services::ModuleFramework::load();
    const auto subscribers = services::ModuleFramework::subscribers();
    const auto handlers = services::ModuleFramework::runtimeDelegateHandlers();
    // A second load after the lists were read; the checks below expect it to leave the same
    // instances.
    services::ModuleFramework::load();

    ASSERT_EQ(subscribers.size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<services::SignInAppDelegateSubscriber>(subscribers[0]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<services::FileSystemBackgroundSessionHandler>(subscribers[1]),
              nullptr);
    EXPECT_EQ(services::ModuleFramework::subscribers(), subscribers); // the same instances: made once
    ASSERT_EQ(handlers.size(), 1u);
    EXPECT_EQ(handlers[0].first, services::updatesPackageName);
    EXPECT_EQ(services::ModuleFramework::runtimeDelegateHandlers(), handlers);
}

class AppDelegateSubscribersTest : public testing::Test {
  protected:
    AppDelegateSubscribersTest() { services::ModuleFramework::load(); }
    // Runs any queued work before clearing the controller configuration, so nothing a test started
    // outlives it.
    ~AppDelegateSubscribersTest() override {
        env.settle();
        services::UpdateController::configure({});
    }

    // Keeps only the lines the two subscribers write, by their "sign-in: " and "file-system: "
    // prefixes, in trace order.
    std::vector<std::string> subscriberLines() const {
        std::vector<std::string> lines;
        for (const auto& line : env.trace.lines())
            if (line.starts_with("sign-in: ") || line.starts_with("file-system: "))
                lines.push_back(line);
        return lines;
    }

    test::Environment env;
    std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
    std::shared_ptr<ui::Application> application = ui::Application::shared();
};

TEST_F(AppDelegateSubscribersTest, AnEventAppDelegateLeavesToItsBaseReachesBothSubscribersInOrder) {
    int completions = 0;
    // The background-session event reaches the sign-in subscriber first, then the file-system one,
    // and the completion runs once, not once per subscriber.
    delegate->handleEventsForBackgroundURLSession(*application, "transfers", [&] { ++completions; });
    delegate->applicationDidBecomeActive(*application);
    EXPECT_EQ(subscriberLines(),
              (std::vector<std::string>{"sign-in: background session transfers",
                                        "file-system: background session transfers",
                                        "sign-in: did become active", "file-system: did become active"}));
    EXPECT_EQ(completions, 1);
}

TEST_F(AppDelegateSubscribersTest, TheEventsAppDelegateHandlesNeverReachTheSubscribers) {
    // Checked first so that the empty trace below cannot come from subscribers that were never
    // loaded.
    ASSERT_EQ(services::ModuleFramework::subscribers().size(), 2u);
    delegate->didFinishLaunchingWithOptions(*application, std::nullopt);
    delegate->supportedInterfaceOrientationsForWindow(*application, nullptr);
    delegate->openURL(*application, *foundation::URL::fromString("app://open"), foundation::Value::object());
    delegate->continueUserActivity(
        *application,
        std::make_shared<ui::UserActivity>(ui::userActivityTypeBrowsingWeb,
                                           foundation::URL::fromString("https://example.com/a")),
        [](const auto&) {});
    delegate->didRegisterForRemoteNotificationsWithDeviceToken(*application, {0x01, 0x02});
    delegate->didReceiveRemoteNotification(*application, foundation::Value::object(), [](auto) {});
    // Queued work is run before the trace is read, so a late forward to a subscriber would still
    // show up.
    env.settle();
    EXPECT_EQ(subscriberLines(), std::vector<std::string>{});
}

} // namespace
