// The application host's paths that cross threads: the runtime gathers the environment constants on its own
// thread, a findLogin call from the JavaScript thread reaches the extension on the main thread and is
// answered where the extension completes, and a foreground notification is answered on the thread that
// delivers it.
#include "app/app_delegate.h"
#include "app/rn_password_extension.h"
#include "platform/foundation/serial_queue.h"
#include "platform/runtime/bridge.h"
#include "platform/services/password_extension.h"
#include "support/environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace {

using foundation::Value;

// The callback records whether it ran on the main queue; the test expects false, so the module's
// constants are gathered on the runtime's own thread, and it expects the answer to hold exactly
// three entries.
TEST(AppHostThreadsTest, TheRuntimeGathersTheEnvironmentConstantsOnItsOwnThread) {
    test::Environment env;
    auto bridge = runtime::Bridge::create({}, std::nullopt);
    std::optional<bool> onMainThread;
    std::optional<Value> constants;
    bridge->constantsOf("RNEnvironment", [&](std::optional<Value> answer) {
        onMainThread = foundation::MainQueue::main().isCurrent(); // the thread that asked the module
        constants = std::move(answer);
    });
    env.settle();
    EXPECT_EQ(onMainThread, std::optional<bool>(false));
    ASSERT_TRUE(constants);
    EXPECT_EQ(constants->size(), 3u);
}

class PasswordExtensionThreadsTest : public testing::Test {
  protected:
    // Before each test the shared extension is made available and given one login for the URL that
    // the calls ask for, so findLogin has something to answer.
    PasswordExtensionThreadsTest() {
        extension->setAvailable(true);
        extension->setLogin("https://example.com", Value{{"username", "ann"}, {"password", "pw"}});
        services::PasswordExtension::setShared(extension);
    }
    // Clearing the shared extension keeps this fixture's instance from reaching any later test.
    ~PasswordExtensionThreadsTest() override { services::PasswordExtension::setShared(nullptr); }

    test::Environment env;
    std::shared_ptr<services::PasswordExtension> extension = std::make_shared<services::PasswordExtension>();
};

TEST_F(PasswordExtensionThreadsTest, ACallFromTheJavaScriptThreadAsksTheExtensionOnTheMainThread) {
    auto bridge = runtime::Bridge::create({}, std::nullopt);
    std::vector<Value> answers;
    // The call goes through the bridge, so it starts on the JavaScript thread; the extension then
    // records whether its request came on the main thread.
    bridge->callMethod("RNPasswordExtension", "findLogin", Value::array({"https://example.com"}),
                       [&answers](const Value& answer) { answers.push_back(answer); });
    env.settle();
    EXPECT_EQ(extension->requestCount(), 1u);
    const auto request = extension->lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->urlString, "https://example.com");
    EXPECT_TRUE(request->onMainThread);
    ASSERT_EQ(answers.size(), 1u);
    // Element 1 of the answer holds the login dictionary that the fixture set up.
    EXPECT_EQ(answers[0][1]["username"], "ann");
}

TEST_F(PasswordExtensionThreadsTest, TheCallbackRunsOnTheThreadWhereTheExtensionCompletes) {
    auto completions = std::make_shared<foundation::SerialQueue>("password-manager.completions");
    // Completions are handed to this serial queue, so the callback's thread can be told apart from
    // both the main and the JavaScript threads.
    extension->setCompletionQueue(completions);
    // The module is called directly, without a bridge, so only the extension's completion decides
    // where the callback runs.
    RNPasswordExtension module;
    std::vector<Value> answers;
    std::optional<bool> onCompletionThread;
    module.findLogin("https://example.com", [&](const Value& answer) {
        onCompletionThread = completions->isCurrent();
        answers.push_back(answer);
    });
    env.settle();
    EXPECT_EQ(onCompletionThread, std::optional<bool>(true));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0][1]["username"], "ann");
}

TEST(AppHostThreadsTest, ForegroundNotificationsArePresentedAsBannerListSoundAndBadgeOnTheCallingThread) {
    test::Environment env;
    auto delegate = std::make_shared<AppDelegate>();
    std::optional<services::NotificationPresentationOptions> options;
    std::thread::id answeredOn;
    // The delegate is called from a thread of its own, and the answer must come back on that same
    // thread rather than being moved elsewhere.
    std::thread caller([&] {
        delegate->willPresentNotification(services::UserNotificationCenter::current(), {"n", nullptr},
                                          [&](services::NotificationPresentationOptions given) {
                                              options = given;
                                              answeredOn = std::this_thread::get_id();
                                          });
        EXPECT_EQ(answeredOn, std::this_thread::get_id());
    });
    caller.join();
    EXPECT_EQ(options, 27u); // banner 16, list 8, sound 2, badge 1
    // The alert option stays unset, and the presentation writes no trace lines.
    EXPECT_EQ(*options & services::presentationOptions::alert, 0u);
    EXPECT_TRUE(env.trace.lines().empty());
}

} // namespace
