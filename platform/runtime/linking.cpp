#include "platform/runtime/linking.h"

#include "platform/foundation/console.h"

#include <atomic>

namespace runtime {

namespace {
std::atomic<bool> answer = true;
}

bool LinkingManager::openURL(ui::Application&, const foundation::URL& url, const foundation::Value&) {
    foundation::Trace::record("linking", "open URL " + url.absoluteString());
    return answer;
}

bool LinkingManager::continueUserActivity(ui::Application&,
                                          const std::shared_ptr<ui::UserActivity>& userActivity,
                                          ui::RestorationHandler) {
    const auto& url = userActivity->webpageURL;
    foundation::Trace::record("linking",
                              "continue activity " + (url ? url->absoluteString() : "without URL"));
    return answer;
}

void LinkingManager::setAnswer(bool newAnswer) {
    answer = newAnswer;
}

} // namespace runtime
