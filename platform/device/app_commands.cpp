// Launch, reload and the operating system's events for the application delegate, and the settings of the
// stand-ins they reach.
#include "platform/device/command_table.h"
#include "platform/device/context.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/runtime/bridge.h"
#include "platform/runtime/linking.h"
#include "platform/services/orientation_lock.h"
#include "platform/services/update_controller.h"
#include "platform/services/user_notification_center.h"
#include "platform/ui/application.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace device {

namespace {

using Forced = services::UpdatesConfiguration::ForcedCheck;

// An absent path stays absent. A relative path is resolved against the working directory and
// normalised, which removes "." and ".." segments. Trailing slashes left by normalisation are
// trimmed, except for a lone "/". For example, "res/./a/" becomes "<cwd>/res/a".
std::optional<std::string> absolute(const std::optional<std::string>& path) {
    if (!path)
        return std::nullopt;
    std::string normal = std::filesystem::absolute(*path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

// A startup hook, so it runs once after the command line is read. The resources folder becomes the
// main bundle. Each update-related folder that was given gets a placeholder name through
// Context::nameFolder before the controller is configured with the normalised paths.
void applyCommandLine(Context& context) {
    const Options& options = context.options();
    const std::string resources = *absolute(options.resources);
    foundation::Bundle::setMainBundle(std::make_shared<foundation::Bundle>(resources));
    services::UpdatesConfiguration configuration;
    configuration.updatesDirectory = absolute(options.updates);
    configuration.launchAsset = absolute(options.launchAsset);
    configuration.updateSource = absolute(options.updateSource);
    if (configuration.updatesDirectory)
        Context::nameFolder(*configuration.updatesDirectory, "<updates>");
    if (configuration.updateSource)
        Context::nameFolder(*configuration.updateSource, "<update-source>");
    Context::nameFolder(resources, "<resources>");
    services::UpdateController::configure(std::move(configuration));
}

// The application that launch stores with setShared; the shutdown hook clears it.
ui::Application& application() {
    return *ui::Application::shared();
}

ui::ApplicationDelegate& delegate() {
    return *application().delegate();
}

// Prints, for example, "launch -> true" for the delegate's boolean answer.
void print(const std::string& command, bool answer) {
    Context::print(command + " -> " + (answer ? "true" : "false"));
}

// Takes exactly one word and fails the scenario when URL::fromString gives nothing.
foundation::URL url(Context& context, const Arguments& args) {
    const std::string text = args.word(0, "URL");
    args.expectCount(1);
    auto parsed = foundation::URL::fromString(text);
    if (!parsed)
        context.fail("malformed URL (not a valid URL reference)");
    return *parsed;
}

// Reads the word two hex digits at a time, in either case, and stops at the first pair with a
// non-hex digit. The length check then catches both a bad pair and an odd length. For example,
// "0aFF" gives {0x0a, 0xff}, while "abc" yields one byte, 2 != 3, and fails.
std::vector<std::uint8_t> bytes(Context& context, const Arguments& args) {
    const std::string hex = args.word(0, "device token");
    args.expectCount(1);
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::vector<std::uint8_t> token;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            break;
        token.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    if (token.size() * 2 != hex.size())
        context.fail("malformed device token (not hexadecimal bytes)");
    return token;
}

// The application is shared and the launch recorded before didFinishLaunchingWithOptions runs.
// Code in the delegate can therefore reach Application::shared(), and a second launch fails
// whatever the delegate answers.
void launch(Context& context, const Arguments& args) {
    args.expectCount(0);
    if (context.launched())
        context.fail("the application is already launched");
    auto made = ui::ApplicationDelegateRegistry::create(context.delegateClassName());
    if (!made)
        context.fail("no application delegate class " + context.delegateClassName());
    auto app = std::make_shared<ui::Application>();
    app->setDelegate(std::move(made));
    ui::Application::setShared(app);
    context.markLaunched();
    print("launch", app->delegate()->didFinishLaunchingWithOptions(*app, std::nullopt));
}

void reload(Context& context, const Arguments& args) {
    args.expectCount(0);
    context.bridge().reload();
}

// No expectCount here: the user info is the whole line read as JSON, which may span several words.
// The completion records the fetch result by its position in names.
void remoteNotification(Context& context, const Arguments& args) {
    const auto userInfo = args.json(0, "user info");
    if (!userInfo->is_object())
        context.fail("the user info must be a JSON object");
    delegate().didReceiveRemoteNotification(application(), *userInfo, [](ui::BackgroundFetchResult result) {
        const char* names[] = {"new data", "no data", "failed"};
        foundation::Trace::record("os", std::string("remote notification handled: ") +
                                            names[static_cast<int>(result)]);
    });
}

// Presents a notification with the identifier "notification" and an empty object, then prints the
// presentation options as a number.
void presentNotification(Context&, const Arguments& args) {
    args.expectCount(0);
    services::UserNotificationCenter::current().presentNotification(
        {"notification", foundation::Value::object()}, [](services::NotificationPresentationOptions options) {
            Context::print("present-notification -> " + std::to_string(options));
        });
}

// Delivers the response with the "default" action for a notification carrying the given
// identifier.
void notificationResponse(Context&, const Arguments& args) {
    const std::string identifier = args.word(0, "notification identifier");
    args.expectCount(1);
    services::UserNotificationCenter::current().receiveResponse(
        {{identifier, foundation::Value::object()}, "default"},
        [] { foundation::Trace::record("os", "notification response handled"); });
}

// Accepts only the exact lowercase words "true" and "false".
bool boolean(Context& context, const Arguments& args, const char* what) {
    args.expectCount(1);
    const std::string word = args.word(0, what);
    if (word != "true" && word != "false")
        context.fail(std::string("malformed ") + what + " (true or false)");
    return word == "true";
}

// Looks up the single word in a fixed table of the five ForcedCheck answers. Any other word fails
// the scenario.
Forced forcedCheck(Context& context, const Arguments& args) {
    args.expectCount(1);
    const std::string word = args.word(0, "update-check answer");
    const std::pair<const char*, Forced> answers[] = {
        {"none", Forced::none},   {"available", Forced::available}, {"rollback", Forced::rollback},
        {"error", Forced::error}, {"fail", Forced::fail},
    };
    for (const auto& [name, answer] : answers)
        if (word == name)
            return answer;
    context.fail("malformed update-check answer (none, available, rollback, error or fail)");
}

} // namespace

// The shutdown hook drops the shared application and resets the update controller to a default
// configuration, undoing launch and applyCommandLine.
void registerAppCommands(CommandTable& table) {
    table.addStartup(applyCommandLine);
    table.addShutdown([](Context&) {
        ui::Application::setShared(nullptr);
        services::UpdateController::configure({});
    });
    table.add("launch", launch);
    table.add("reload", reload);
    table.add("open-url", [](Context& context, const Arguments& args) {
        print("open-url", delegate().openURL(application(), url(context, args), foundation::Value::object()));
    });
    // Wraps the URL in a browsing-web user activity. The restoration handler passed to the
    // delegate does nothing.
    table.add("continue-activity", [](Context& context, const Arguments& args) {
        auto activity =
            std::make_shared<ui::UserActivity>(ui::userActivityTypeBrowsingWeb, url(context, args));
        print("continue-activity",
              delegate().continueUserActivity(application(), activity, [](const auto&) {}));
    });
    table.add("device-token", [](Context& context, const Arguments& args) {
        delegate().didRegisterForRemoteNotificationsWithDeviceToken(application(), bytes(context, args));
    });
    table.add("remote-notification", remoteNotification);
    table.add("present-notification", presentNotification);
    table.add("notification-response", notificationResponse);
    // Asks the delegate for the key window's orientations and prints the mask as a decimal
    // integer.
    table.add("orientations", [](Context&, const Arguments& args) {
        args.expectCount(0);
        const auto mask =
            delegate().supportedInterfaceOrientationsForWindow(application(), application().keyWindow());
        Context::print("orientations -> " + std::to_string(mask));
    });
    table.addSetting("linking", [](Context& context, const Arguments& args) {
        runtime::LinkingManager::setAnswer(boolean(context, args, "linking answer"));
    });
    // Rejects a negative mask before casting it to the platform's mask type.
    table.addSetting("orientations", [](Context& context, const Arguments& args) {
        args.expectCount(1);
        const auto mask = args.integer(0, "orientation mask");
        if (mask < 0)
            context.fail("malformed orientation mask (negative)");
        services::OrientationLock::setSupportedInterfaceOrientations(
            static_cast<ui::InterfaceOrientationMask>(mask));
    });
    // Makes the update controller's next check return the chosen answer.
    table.addSetting("update-check", [](Context& context, const Arguments& args) {
        services::UpdateController::forceCheck(forcedCheck(context, args));
    });
}

} // namespace device
