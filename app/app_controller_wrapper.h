// The host's only contact with the over-the-air update controller: initializes and starts it, hands it the
// runtime bridge, checks once per process for an update, and chooses the bundle to launch. Main thread; the
// update check runs on the utility queue.
#pragma once

#include "platform/foundation/object.h"
#include "platform/foundation/url.h"
#include "platform/foundation/value.h"
#include "platform/runtime/bridge.h"
#include "platform/ui/application.h"

#include <memory>
#include <optional>

class AppControllerWrapper : public foundation::Object {
  public:
    AppControllerWrapper() = delete;

    // Initializes the shared update controller without starting it. Neither argument is used.
    static void startUpdatesWithApplication(ui::Application& application,
                                            const std::optional<foundation::Value>& launchOptions);
    // Hands the bridge to the controller, starts the controller if needed, and schedules the one update
    // check of the process on the first call.
    static void setBridge(std::shared_ptr<runtime::Bridge> bridge);
    // The file URL of the bundle to launch, or nothing.
    static std::optional<foundation::URL> getLaunchAssetUrl();

  private:
    static std::optional<foundation::URL> launchBundleSelection();
    static void scheduleUpdateCheck();
};
