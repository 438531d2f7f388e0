// Stand-ins for the module framework's extension components that the host's module provider lists: five
// extension modules, two application-delegate subscribers and the update service's runtime-delegate
// handler. The subscribers record each event they receive. Main thread.
#pragma once

#include "platform/foundation/object.h"
#include "platform/services/module_framework_app_delegate.h"
#include "platform/services/module_provider.h"

#include <memory>
#include <string>

namespace services {

// How a provider's list names component class T.
template <class T> ClassDescriptor classDescriptor() {
    return {T::className, [] { return std::make_shared<T>(); }};
}

class ConstantsModule final : public foundation::Object {
  public:
    static constexpr const char* className = "ConstantsModule";
};

class InstallationIdentifierModule final : public foundation::Object {
  public:
    static constexpr const char* className = "InstallationIdentifierModule";
};

class FileSystemModule final : public foundation::Object {
  public:
    static constexpr const char* className = "FileSystemModule";
};

class KeepAwakeModule final : public foundation::Object {
  public:
    static constexpr const char* className = "KeepAwakeModule";
};

class UpdatesModule final : public foundation::Object {
  public:
    static constexpr const char* className = "UpdatesModule";
};

// Records each application event as "COMPONENT: EVENT" and answers as a delegate that does not handle it.
class RecordingAppDelegateSubscriber : public AppDelegateSubscriber {
  public:
    bool didFinishLaunchingWithOptions(ui::Application&, const ui::LaunchOptions&) override;
    ui::InterfaceOrientationMask
    supportedInterfaceOrientationsForWindow(ui::Application&, const std::shared_ptr<ui::Window>&) override;
    bool openURL(ui::Application&, const foundation::URL&, const foundation::Value& options) override;
    bool continueUserActivity(ui::Application&, const std::shared_ptr<ui::UserActivity>&,
                              ui::RestorationHandler) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&,
                                                          const std::vector<std::uint8_t>& token) override;
    void didReceiveRemoteNotification(ui::Application&, const foundation::Value& userInfo,
                                      ui::FetchCompletionHandler completionHandler) override;
    void applicationDidBecomeActive(ui::Application&) override;
    void applicationDidEnterBackground(ui::Application&) override;
    void applicationWillTerminate(ui::Application&) override;
    void handleEventsForBackgroundURLSession(ui::Application&, const std::string& identifier,
                                             std::function<void()> completionHandler) override;

  protected:
    explicit RecordingAppDelegateSubscriber(std::string component) : component_(std::move(component)) {}

  private:
    void record(const std::string& event) const;

    const std::string component_;
};

// The sign-in adapter's subscriber.
class SignInAppDelegateSubscriber final : public RecordingAppDelegateSubscriber {
  public:
    static constexpr const char* className = "SignInAppDelegateSubscriber";
    SignInAppDelegateSubscriber() : RecordingAppDelegateSubscriber("sign-in") {}
};

// The file-system module's handler of background transfer sessions.
class FileSystemBackgroundSessionHandler final : public RecordingAppDelegateSubscriber {
  public:
    static constexpr const char* className = "FileSystemBackgroundSessionHandler";
    FileSystemBackgroundSessionHandler() : RecordingAppDelegateSubscriber("file-system") {}
};

// The update service's handler of the runtime's delegate events; listed under the update service's package
// name.
class UpdatesRuntimeDelegateHandler final : public foundation::Object {
  public:
    static constexpr const char* className = "UpdatesRuntimeDelegateHandler";
};

} // namespace services
