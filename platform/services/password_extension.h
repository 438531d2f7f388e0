// The password manager's app extension: says whether it is installed and looks up a stored login for a URL,
// answering once its interface is done, on a later turn of the main queue or on the queue it is told to use.
// Keeps the last request it received and their number, for tests to read, holding no view controller alive
// (and nothing of the earlier requests, so that a device answering millions keeps one). The shared instance
// can be replaced (tests). Any thread; the settings come from the device or a test.
#pragma once

#include "platform/foundation/main_queue.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"
#include "platform/ui/view_controller.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace services {

struct PasswordExtensionError {
    enum class Code { cancelledByUser, cannotReachExtension };
    Code code;
    std::string description;
};

class PasswordExtension {
  public:
    // Called once with the login dictionary (absent when there is none) and an error (absent on success).
    using LoginCompletion = std::function<void(const std::optional<foundation::Value>& loginDictionary,
                                               const std::optional<PasswordExtensionError>& error)>;

    // What one find-login request was handed, and where it was made.
    struct Request {
        std::string urlString;
        std::weak_ptr<ui::ViewController> viewController; // expires with the view controller
        bool withSender = false;
        bool onMainThread = false;
    };

    static std::shared_ptr<PasswordExtension> shared();
    // Puts `extension` in the shared instance's place; nullptr brings a fresh default back.
    static void setShared(std::shared_ptr<PasswordExtension> extension);

    bool isAppExtensionAvailable() const;
    // Shows the extension over `viewController` (may be none) and answers through `completion`, posted to the
    // completion queue: the login stored for the URL (with the error set alongside it, if any), the
    // user-cancelled error when it holds none, or the cannot-reach error when the extension is not installed.
    // Of `sender`, only whether one was given is recorded.
    void findLoginForURLString(const std::string& urlString,
                               const std::shared_ptr<ui::ViewController>& viewController,
                               const std::shared_ptr<foundation::Object>& sender, LoginCompletion completion);
    // The latest find-login request, and how many there were so far.
    std::optional<Request> lastRequest() const;
    std::size_t requestCount() const;

    // Settings: whether the extension is installed (default no); the login dictionary for a URL, and an
    // error that the extension hands back together with it; the queue completions are posted to (the main
    // queue until one is set).
    void setAvailable(bool available);
    void setLogin(const std::string& urlString, foundation::Value loginDictionary,
                  std::optional<PasswordExtensionError> errorWithLogin = std::nullopt);
    void setCompletionQueue(std::shared_ptr<foundation::TaskQueue> queue);

  private:
    struct StoredLogin {
        foundation::Value dictionary;
        std::optional<PasswordExtensionError> error;
    };

    mutable std::mutex mutex_;
    bool available_ = false;
    std::map<std::string, StoredLogin> logins_;
    std::shared_ptr<foundation::TaskQueue> completionQueue_ = foundation::MainQueue::mainTaskQueue();
    std::optional<Request> lastRequest_;
    std::size_t requestCount_ = 0;
};

} // namespace services
