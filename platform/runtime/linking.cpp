/*
 * Records what each URL open or user activity hands over into one process-wide Handed record, and
 * answers with a shared flag that setAnswer changes. Each entry replaces the whole record, so
 * lastHanded shows only the latest call, with the other entry's fields reset to empty.
 */
#include "platform/runtime/linking.h"

#include "platform/foundation/console.h"

#include <atomic>

namespace runtime {

namespace {

// Atomic so setAnswer and the entries may touch it from different threads; it starts true.
std::atomic<bool> answer = true;

LinkingManager::Handed& handed() {
    // Allocated once and never freed, so the record outlives static destruction.
    static auto* last = new LinkingManager::Handed;
    return *last;
}

} // namespace

bool LinkingManager::openURL(ui::Application& application, const foundation::URL& url,
                             const foundation::Value& options) {
    foundation::Trace::record("linking", "open URL " + url.absoluteString());
    handed() = {.application = &application,
                .url = url,
                .options = options,
                .userActivity = nullptr,
                .restorationHandler = nullptr};
    return answer;
}

bool LinkingManager::continueUserActivity(ui::Application& application,
                                          const std::shared_ptr<ui::UserActivity>& userActivity,
                                          ui::RestorationHandler restorationHandler) {
    // userActivity must not be null; webpageURL may be empty, which is traced as "without URL".
    const auto& url = userActivity->webpageURL;
    foundation::Trace::record("linking",
                              "continue activity " + (url ? url->absoluteString() : "without URL"));
    handed() = {.application = &application,
                .url = std::nullopt,
                .options = std::nullopt,
                .userActivity = userActivity,
                .restorationHandler = std::move(restorationHandler)};
    return answer;
}

const LinkingManager::Handed& LinkingManager::lastHanded() {
    return handed();
}

void LinkingManager::setAnswer(bool newAnswer) {
    answer = newAnswer;
}

} // namespace runtime
