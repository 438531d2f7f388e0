/*
 * Implements the password extension's shared instance, its settings and its lookup of stored
 * logins. Every member reads or writes its fields under the instance's mutex. The lookup takes a
 * snapshot of what it needs under that lock, decides the answer outside it, and posts the
 * completion to the completion queue.
 */
#include "platform/services/password_extension.h"

#include "platform/foundation/console.h"

namespace services {

namespace {

std::mutex& sharedMutex() {
    // Allocated and not freed, so the mutex's destructor is never run and the mutex stays usable
    // for calls made while the process exits.
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::shared_ptr<PasswordExtension>& installed() {
    // Leaked for the same reason as the mutex; it is empty until the first shared() call or after
    // setShared(nullptr).
    static auto* extension = new std::shared_ptr<PasswordExtension>;
    return *extension;
}

// Names the login's keys only: its values may be secret.
std::string describe(const foundation::Value& login) {
    std::string keys;
    for (const auto& [key, value] : login.items())
        keys += (keys.empty() ? "" : ", ") + key;
    return keys.empty() ? "login with no keys" : "login with keys " + keys;
}

} // namespace

std::shared_ptr<PasswordExtension> PasswordExtension::shared() {
    std::lock_guard lock(sharedMutex());
    auto& extension = installed();
    // Filling an empty slot here is what makes setShared(nullptr) bring back a fresh default on
    // the next call.
    if (!extension)
        extension = std::make_shared<PasswordExtension>();
    return extension;
}

void PasswordExtension::setShared(std::shared_ptr<PasswordExtension> extension) {
    std::lock_guard lock(sharedMutex());
    installed() = std::move(extension);
}

bool PasswordExtension::isAppExtensionAvailable() const {
    bool available = false;
    {
        std::lock_guard lock(mutex_);
        available = available_;
    }
    // Traced after the lock is released, so tracing never runs while the mutex is held.
    foundation::Trace::record("password-manager", available ? "available -> yes" : "available -> no");
    return available;
}

void PasswordExtension::findLoginForURLString(const std::string& urlString,
                                              const std::shared_ptr<ui::ViewController>& viewController,
                                              const std::shared_ptr<foundation::Object>& sender,
                                              LoginCompletion completion) {
    bool available = false;
    std::optional<StoredLogin> stored;
    std::shared_ptr<foundation::TaskQueue> queue;
    {
        std::lock_guard lock(mutex_);
        // Overwrites the previous request, so only the latest is kept; the view controller is
        // stored through the weak pointer that Request declares.
        lastRequest_ =
            Request{urlString, viewController, sender != nullptr, foundation::MainQueue::main().isCurrent()};
        ++requestCount_;
        available = available_;
        // The stored login is looked up only when the extension is available, so an unavailable
        // extension answers cannot-reach even for a URL that has one.
        if (auto found = logins_.find(urlString); available && found != logins_.end())
            stored = found->second;
        // The queue is copied under the lock, so a concurrent setCompletionQueue cannot change
        // where this answer goes.
        queue = completionQueue_;
    }
    std::optional<foundation::Value> login;
    std::optional<PasswordExtensionError> error;
    // Unavailable gives cannot-reach; available with no login gives user-cancelled; otherwise the
    // stored dictionary and any error set with it, both possibly present at once.
    if (!available) {
        error = PasswordExtensionError{PasswordExtensionError::Code::cannotReachExtension,
                                       "The password manager is not installed."};
    } else if (!stored) {
        error = PasswordExtensionError{PasswordExtensionError::Code::cancelledByUser,
                                       "The user cancelled the login."};
    } else {
        login = std::move(stored->dictionary);
        error = std::move(stored->error);
    }
    // For example, a login with keys "user" and "password" and an error gives "login with keys
    // user, password and " followed by the error's description. Values never reach the trace.
    std::string outcome = login ? describe(*login) : "";
    if (error)
        outcome += (login ? " and " : "") + error->description;
    foundation::Trace::record("password-manager", "find login for " + urlString +
                                                      (viewController ? " over the presented view controller"
                                                                      : " with no view controller") +
                                                      " -> " + outcome);
    // Posting rather than calling means the completion never runs inside this call, even when the
    // caller is on the completion queue.
    queue->post([login = std::move(login), error = std::move(error), completion = std::move(completion)] {
        completion(login, error);
    });
}

std::optional<PasswordExtension::Request> PasswordExtension::lastRequest() const {
    std::lock_guard lock(mutex_);
    return lastRequest_;
}

std::size_t PasswordExtension::requestCount() const {
    std::lock_guard lock(mutex_);
    return requestCount_;
}

void PasswordExtension::setAvailable(bool available) {
    std::lock_guard lock(mutex_);
    available_ = available;
}

void PasswordExtension::setLogin(const std::string& urlString, foundation::Value loginDictionary,
                                 std::optional<PasswordExtensionError> errorWithLogin) {
    std::lock_guard lock(mutex_);
    // A second setLogin for the same URL replaces the first dictionary and error.
    logins_[urlString] = {std::move(loginDictionary), std::move(errorWithLogin)};
}

void PasswordExtension::setCompletionQueue(std::shared_ptr<foundation::TaskQueue> queue) {
    std::lock_guard lock(mutex_);
    completionQueue_ = std::move(queue);
}

} // namespace services
