// The runtime's linking module: takes the URL opens and user activities the application hands it and
// answers whether it handled them. Keeps what the last of them handed over, for tests to read. Main thread.
#pragma once

#include "platform/foundation/url.h"
#include "platform/foundation/value.h"
#include "platform/ui/application.h"

#include <memory>
#include <optional>

namespace runtime {

class LinkingManager {
  public:
    // What the last URL open or user activity handed over; the fields the entry does not take stay empty.
    struct Handed {
        const ui::Application* application = nullptr;
        std::optional<foundation::URL> url;
        std::optional<foundation::Value> options;
        std::shared_ptr<ui::UserActivity> userActivity;
        ui::RestorationHandler restorationHandler;
    };

    static bool openURL(ui::Application& application, const foundation::URL& url,
                        const foundation::Value& options);
    static bool continueUserActivity(ui::Application& application,
                                     const std::shared_ptr<ui::UserActivity>& userActivity,
                                     ui::RestorationHandler restorationHandler);
    static const Handed& lastHanded();
    // Setting: what both entries answer (true until told otherwise).
    static void setAnswer(bool answer);
};

} // namespace runtime
