// The password manager's app extension: says whether it is installed and looks up a stored login for a URL,
// answering on the main queue once its interface is done. The shared instance can be replaced (tests).
// Any thread; the settings come from the device or a test.
#pragma once

#include "platform/foundation/object.h"
#include "platform/foundation/value.h"
#include "platform/ui/view_controller.h"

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

    virtual ~PasswordExtension() = default;

    static std::shared_ptr<PasswordExtension> shared();
    // Puts `extension` in the shared instance's place; nullptr brings a fresh default back.
    static void setShared(std::shared_ptr<PasswordExtension> extension);

    virtual bool isAppExtensionAvailable() const;
    // Shows the extension over `viewController` (may be none) and answers through `completion` on a later
    // turn of the main queue: the login stored for the URL, the user-cancelled error when it holds none, or
    // the cannot-reach error when the extension is not installed. `sender` is not used.
    virtual void findLoginForURLString(const std::string& urlString,
                                       const std::shared_ptr<ui::ViewController>& viewController,
                                       const std::shared_ptr<foundation::Object>& sender,
                                       LoginCompletion completion);

    // Settings: whether the extension is installed (default no), and the login dictionary for a URL.
    void setAvailable(bool available);
    void setLogin(const std::string& urlString, foundation::Value loginDictionary);

  private:
    mutable std::mutex mutex_;
    bool available_ = false;
    std::map<std::string, foundation::Value> logins_;
};

} // namespace services
