/*
 * Tests RNPasswordExtension with a services::PasswordExtension installed as the shared one and no
 * shared application at the start. The helper findLogin calls the module directly, then settles
 * the environment so the work the module queued runs, and collects every callback answer. The
 * tests cover the registry declaration, what isSupported and findLogin answer, and when, on which
 * thread and from which view controller the extension is asked. They also cover argument checks
 * through a bridge and whether passwords stay out of the trace and the console.
 */
#include "app/rn_password_extension.h"
#include "platform/runtime/bridge.h"
#include "platform/runtime/module_registry.h"
#include "platform/runtime/presented_view_controller.h"
#include "platform/services/password_extension.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "support/environment.h"

#include <gtest/gtest.h>

namespace {

using foundation::Value;

// Every failed findLogin answers this one-element array holding an object with only a message.
const Value loginError = Value::array({{{"message", "Error while getting login credentials."}}});

class RNPasswordExtensionTest : public testing::Test {
  protected:
    RNPasswordExtensionTest() {
        services::PasswordExtension::setShared(extension);
        // Clears any shared application so each test starts without one, and therefore without a
        // key window.
        ui::Application::setShared(nullptr);
    }
    ~RNPasswordExtensionTest() override {
        services::PasswordExtension::setShared(nullptr);
        ui::Application::setShared(nullptr);
    }

    // Calls the module directly, as the runtime does on the main queue, and collects every answer.
    std::vector<Value> findLogin(const Value& url) {
        std::vector<Value> answers;
        module.findLogin(url, [&answers](const Value& answer) { answers.push_back(answer); });
        // The module asks the extension only on a later turn of the main queue, so without
        // settling a findLogin that reaches the extension would return no answers.
        env.settle();
        return answers;
    }

    // Shows a key, visible window with a fresh root. The fixture's `windows` holds the window,
    // which keeps it and its root alive until that list is cleared.
    std::shared_ptr<ui::ViewController> showRootViewController() {
        auto window = ui::Window::create(ui::Rect{{0, 0}, {390, 844}});
        window->setRootViewController(ui::ViewController::create());
        window->makeKeyAndVisible();
        windows.push_back(window);
        return window->rootViewController();
    }

    test::Environment env;
    std::shared_ptr<services::PasswordExtension> extension = std::make_shared<services::PasswordExtension>();
    std::vector<std::shared_ptr<ui::Window>> windows;
    RNPasswordExtension module;
};

TEST_F(RNPasswordExtensionTest, DeclaresTwoAsynchronousMethodsOnTheMainQueueAndLeavesSetUpToTheRuntime) {
    const runtime::ModuleClass* declared = runtime::ModuleRegistry::find("RNPasswordExtension");
    ASSERT_NE(declared, nullptr);
    EXPECT_EQ(declared->moduleName, "");
    // Setup on the main queue is left unset, as opposed to false.
    EXPECT_FALSE(declared->requiresMainQueueSetup.has_value());
    ASSERT_EQ(declared->methods.size(), 2u);
    EXPECT_EQ(declared->methods[0].nativeName, "isSupported:");
    EXPECT_EQ(declared->methods[1].nativeName, "findLogin:callback:");
    for (const auto& method : declared->methods) {
        EXPECT_EQ(method.jsName, "") << method.nativeName;
        EXPECT_FALSE(method.isSynchronous) << method.nativeName;
        EXPECT_TRUE(method.takesCallback) << method.nativeName;
    }
    EXPECT_EQ(module.methodQueue(), foundation::MainQueue::mainTaskQueue());
    EXPECT_FALSE(module.constantsToExport().has_value());
}

// The ASSERT comes before any settle, so both answers arrive synchronously. The available answer
// is null followed by the integer 1, not true or 1.0.
TEST_F(RNPasswordExtensionTest, IsSupportedAnswersNullAndTheInteger1OrOneErrorObject) {
    for (bool available : {true, false}) {
        extension->setAvailable(available);
        std::vector<Value> answers;
        module.isSupported([&answers](const Value& answer) { answers.push_back(answer); });
        ASSERT_EQ(answers.size(), 1u) << available; // within the call
        if (available) {
            EXPECT_EQ(foundation::toJson(answers[0]), "[null,1]");
            EXPECT_TRUE(answers[0][1].is_number_integer());
        } else {
            EXPECT_EQ(foundation::toJson(answers[0]), R"([{"message":"OnePassword is not supported."}])");
        }
    }
}

// The answer is [null, object] holding only password and username, copied whatever their types; a
// missing password becomes null. An error given with a non-empty login is ignored. An empty login,
// or no login stored for the URL, gives loginError. Each case uses its own URL, so one case's
// stored login never answers another.
TEST_F(RNPasswordExtensionTest, FindLoginAnswersTheUsernameAndPasswordOrTheErrorObject) {
    const services::PasswordExtensionError cancelled{services::PasswordExtensionError::Code::cancelledByUser,
                                                     "The user cancelled the login."};
    struct Case {
        const char* name;
        std::optional<Value> login; // none: the user cancels
        Value answer;
        std::optional<services::PasswordExtensionError> errorWithLogin = std::nullopt;
    };
    const Case cases[] = {
        {"login", Value{{"username", "ann"}, {"password", "pw"}},
         Value::array({nullptr, {{"password", "pw"}, {"username", "ann"}}})},
        {"other entries dropped", Value{{"username", "ann"}, {"password", "pw"}, {"title", "Site"}},
         Value::array({nullptr, {{"password", "pw"}, {"username", "ann"}}})},
        {"partial login", Value{{"username", "ann"}, {"notes", "x"}},
         Value::array({nullptr, {{"password", nullptr}, {"username", "ann"}}})},
        {"values that are not strings", Value{{"username", 7}, {"password", {{"k", true}}}},
         Value::array({nullptr, {{"password", {{"k", true}}}, {"username", 7}}})},
        {"a login with an error: the error is not looked at", Value{{"username", "ann"}, {"password", "pw"}},
         Value::array({nullptr, {{"password", "pw"}, {"username", "ann"}}}), cancelled},
        {"empty login", Value::object(), loginError},
        {"empty login with an error", Value::object(), loginError, cancelled},
        {"cancelled", std::nullopt, loginError},
    };
    extension->setAvailable(true);
    for (const auto& c : cases) {
        const std::string url = std::string("https://example.com/") + c.name;
        if (c.login)
            extension->setLogin(url, *c.login, c.errorWithLogin);
        const auto answers = findLogin(url);
        ASSERT_EQ(answers.size(), 1u) << c.name;
        EXPECT_EQ(answers[0], c.answer) << c.name;
        ASSERT_TRUE(extension->lastRequest()) << c.name;
        EXPECT_EQ(extension->lastRequest()->urlString, url) << c.name;
    }
}

// Availability is left at its default here. The extension is still asked once, yet the stored
// login never reaches the answer.
TEST_F(RNPasswordExtensionTest, AnUnreachableExtensionGivesTheSameErrorObject) {
    extension->setLogin("https://example.com", Value{{"username", "ann"}, {"password", "pw"}});
    EXPECT_EQ(findLogin("https://example.com"), std::vector<Value>{loginError});
    EXPECT_EQ(extension->requestCount(), 1u);
}

TEST_F(RNPasswordExtensionTest, AURLThatIsNotAStringAnswersTheErrorWithoutAskingTheExtension) {
    extension->setAvailable(true);
    // Null, a number and an array are all rejected before any request is made.
    for (const Value& url : {Value(nullptr), Value(42), Value::array({"https://example.com"})}) {
        EXPECT_EQ(findLogin(url), std::vector<Value>{loginError}) << url;
    }
    EXPECT_EQ(extension->requestCount(), 0u);
}

TEST_F(RNPasswordExtensionTest, TheExtensionIsAskedOnTheMainThreadAfterTheCallHasReturned) {
    extension->setAvailable(true);
    extension->setLogin("https://example.com", Value{{"username", "ann"}, {"password", "pw"}});
    std::vector<Value> answers;
    module.findLogin("https://example.com", [&answers](const Value& answer) { answers.push_back(answer); });
    // Right after the call returns nothing has been asked; the request runs only when the queue
    // settles.
    EXPECT_EQ(extension->requestCount(), 0u);
    env.settle();
    EXPECT_EQ(extension->requestCount(), 1u);
    const auto request = extension->lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->urlString, "https://example.com");
    EXPECT_TRUE(request->onMainThread);
    EXPECT_FALSE(request->withSender);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(RNPasswordExtensionTest, TheExtensionPresentsFromTheTopmostViewControllerAtTheTimeOfTheCall) {
    // Reads the recorded view controller through its weak reference; value() throws if no request
    // was recorded.
    auto presentedFrom = [this] { return extension->lastRequest().value().viewController.lock(); };
    findLogin("https://example.com");
    EXPECT_EQ(presentedFrom(), nullptr); // no key window

    auto root = showRootViewController();
    findLogin("https://example.com");
    EXPECT_EQ(presentedFrom(), root);

    auto sheet = ui::ViewController::create();
    auto alert = ui::ViewController::create();
    root->presentViewController(sheet);
    sheet->presentViewController(alert);
    EXPECT_EQ(runtime::presentedViewController(), alert);
    findLogin("https://example.com");
    EXPECT_EQ(presentedFrom(), alert);

    // Another view controller comes on top after the call, before the main queue's next turn.
    module.findLogin("https://example.com", [](const Value&) {});
    alert->presentViewController(ui::ViewController::create());
    env.settle();
    EXPECT_EQ(presentedFrom(), alert);

    sheet->dismissViewController(); // the alert is leaving until the next turn
    EXPECT_EQ(runtime::presentedViewController(), sheet);
    // Dismissing from the root removes the sheet too, leaving the root on top.
    root->dismissViewController();
    EXPECT_EQ(runtime::presentedViewController(), root);
}

TEST_F(RNPasswordExtensionTest, TheExtensionRecordsTheViewControllerWithoutKeepingItAlive) {
    auto root = showRootViewController();
    findLogin("https://example.com");
    ASSERT_TRUE(extension->lastRequest());
    EXPECT_EQ(extension->lastRequest()->viewController.lock(), root);

    // The weak copy proves the root is really destroyed once the test's pointer and the window are
    // dropped.
    const std::weak_ptr<ui::ViewController> shown = root;
    root.reset();
    windows.clear(); // the window and its root view controller go
    EXPECT_TRUE(shown.expired());
    EXPECT_TRUE(extension->lastRequest()->viewController.expired());
}

TEST_F(RNPasswordExtensionTest, CallsWithMissingOrExtraArgumentsAnswerOneErrorObject) {
    extension->setAvailable(true);
    // Going through a bridge, rather than calling the module directly, exercises the
    // argument-count checks.
    auto bridge = runtime::Bridge::create({}, std::nullopt);
    struct Case {
        const char* method;
        Value arguments;
    };
    for (const auto& c : {Case{"findLogin", Value::array()},
                          Case{"findLogin", Value::array({"https://example.com", "extra"})},
                          Case{"isSupported", Value::array({"extra"})}}) {
        std::vector<Value> answers;
        bridge->callMethod("RNPasswordExtension", c.method, c.arguments,
                           [&answers](const Value& answer) { answers.push_back(answer); });
        env.settle();
        ASSERT_EQ(answers.size(), 1u) << c.method << c.arguments;
        // Each bad call answers one callback holding one object with a string message, and the
        // extension is never asked.
        ASSERT_EQ(answers[0].size(), 1u) << c.method << c.arguments;
        EXPECT_TRUE(answers[0][0]["message"].is_string()) << c.method << c.arguments;
    }
    EXPECT_EQ(extension->requestCount(), 0u);
}

TEST_F(RNPasswordExtensionTest, NoPasswordReachesTheTraceOrTheConsole) {
    extension->setAvailable(true);
    extension->setLogin("https://example.com", Value{{"username", "ann"}, {"password", "s3cr3t"}});
    findLogin("https://example.com");
    // The stored password must appear in no trace line, and the console must stay empty.
    for (const auto& line : env.trace.lines())
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
    EXPECT_TRUE(env.console.lines().empty());
}

} // namespace
