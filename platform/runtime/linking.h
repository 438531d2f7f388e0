// The runtime's linking module: takes the URL opens and user activities the application hands it and
// answers whether it handled them. Main thread.
#pragma once

#include "platform/foundation/url.h"
#include "platform/foundation/value.h"
#include "platform/ui/application.h"

#include <memory>

namespace runtime {

class LinkingManager {
  public:
    static bool openURL(ui::Application& application, const foundation::URL& url,
                        const foundation::Value& options);
    static bool continueUserActivity(ui::Application& application,
                                     const std::shared_ptr<ui::UserActivity>& userActivity,
                                     ui::RestorationHandler restorationHandler);
    // Setting: what both entries answer (true until told otherwise).
    static void setAnswer(bool answer);
};

} // namespace runtime
