/*
 * Exposes two callback methods to JavaScript, isSupported and findLogin. exportedMethods maps each
 * native name to a lambda that casts the module back to RNPasswordExtension and passes the
 * callback on. findLogin checks that its argument is a string and takes the presented view
 * controller. On the main queue's next turn it asks the extension for a login for that URL, and
 * loginAnswer turns the reply into the callback's array. Each failure answers a one-element array
 * holding an error built from one of two fixed messages.
 */
#include "app/rn_password_extension.h"

#include "platform/foundation/main_queue.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/module_registry.h"
#include "platform/runtime/presented_view_controller.h"
#include "platform/services/password_extension.h"

namespace {

const char* const notSupportedMessage = "OnePassword is not supported.";
const char* const loginErrorMessage = "Error while getting login credentials.";

RNPasswordExtension& self(runtime::Module& module) {
    return static_cast<RNPasswordExtension&>(module);
}

runtime::Value failure(const char* message) {
    return runtime::Value::array({runtime::makeError(message)});
}

runtime::Value entry(const runtime::Value& login, const char* key) {
    // A missing key gives a default Value, so a login lacking one field still answers, with that
    // field empty.
    return login.contains(key) ? login.at(key) : runtime::Value();
}

// The callback's answer for what the extension handed back; its error does not matter.
runtime::Value loginAnswer(const std::optional<runtime::Value>& login) {
    // A missing reply, a non-object and an empty object all fail. For example, {} answers [error],
    // while {"username":"a"} answers [null, {"username":"a","password":default}].
    if (!login || !login->is_object() || login->empty())
        return failure(loginErrorMessage);
    return runtime::Value::array(
        {nullptr, {{"username", entry(*login, "username")}, {"password", entry(*login, "password")}}});
}

} // namespace

const bool registered = runtime::registerModule<RNPasswordExtension>();

// Neither record sets jsName. findLogin's lambda reads arguments.at(0), which throws
// std::out_of_range when JavaScript passes no argument.
std::vector<runtime::MethodRecord> RNPasswordExtension::exportedMethods() {
    return {
        {.jsName = "",
         .nativeName = "isSupported:",
         .takesCallback = true,
         .invoke = [](runtime::Module& module, const std::vector<runtime::Value>&,
                      const runtime::Callback& callback) { self(module).isSupported(callback); }},
        {.jsName = "",
         .nativeName = "findLogin:callback:",
         .takesCallback = true,
         .invoke =
             [](runtime::Module& module, const std::vector<runtime::Value>& arguments,
                const runtime::Callback& callback) { self(module).findLogin(arguments.at(0), callback); }},
    };
}

std::shared_ptr<foundation::TaskQueue> RNPasswordExtension::methodQueue() {
    return foundation::MainQueue::mainTaskQueue();
}

void RNPasswordExtension::isSupported(const runtime::Callback& callback) {
    if (services::PasswordExtension::shared()->isAppExtensionAvailable())
        callback(runtime::Value::array({nullptr, 1}));
    else
        callback(failure(notSupportedMessage));
}

void RNPasswordExtension::findLogin(const runtime::Value& url, const runtime::Callback& callback) {
    // A non-string URL answers the error at once, without calling the extension.
    if (!url.is_string())
        return callback(failure(loginErrorMessage));
    // The view controller is read during this call and carried into the posted work, along with a
    // copy of the URL text and the callback.
    auto viewController = runtime::presentedViewController();
    foundation::MainQueue::main().post([urlString = url.get<std::string>(), viewController, callback] {
        services::PasswordExtension::shared()->findLoginForURLString(
            urlString, viewController, nullptr,
            [callback](const std::optional<runtime::Value>& login, const auto&) {
                // The extension's second argument, its error, is not read; only the login decides
                // the answer.
                callback(loginAnswer(login));
            });
    });
}
