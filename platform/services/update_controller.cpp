/*
 * Keeps the shared update controller and the configuration it is made from behind one mutex.
 * configure() and forceCheck() change what the next initializeWithoutStarting() uses; a controller
 * copies its configuration and keeps it unchanged. Checks and fetches are posted through the main
 * queue to one serial queue, where a check records the update it found for the next fetch.
 */
#include "platform/services/update_controller.h"

#include "platform/foundation/console.h"
#include "platform/foundation/main_queue.h"
#include "platform/foundation/serial_queue.h"
#include "platform/services/update_source.h"

#include <mutex>

namespace services {

namespace {

struct Shared {
    std::mutex mutex;
    UpdatesConfiguration configuration;
    std::shared_ptr<UpdateController> controller;
};

Shared& state() {
    // Leaked, so the mutex and the shared controller stay usable during process exit.
    static auto* state = new Shared;
    return *state;
}

// Runs the controller's work on its own thread. The work starts from the main queue: it begins once the main
// thread's current work is done, so the controller's lines fall in the same place at every run (and its queue
// is made on the main thread).
void startWork(foundation::Task work) {
    foundation::MainQueue::main().post([work = std::move(work)]() mutable {
        // Made by the first posted work and reused, so the checks and fetches of every controller
        // run one at a time, in the order they were posted.
        static auto* queue = new foundation::SerialQueue("app.updates");
        queue->post(std::move(work));
    });
}

const char* checkLine(UpdateCheckOutcome outcome) {
    switch (outcome) {
    case UpdateCheckOutcome::noUpdateAvailable:
        return "none";
    case UpdateCheckOutcome::updateAvailable:
        return "available";
    case UpdateCheckOutcome::rollBackToEmbedded:
        return "rollback";
    case UpdateCheckOutcome::error:
        return "error";
    }
    // Reached only for a value outside the enumerators.
    return "error";
}

foundation::Value payloadOf(const std::optional<UpdateManifest>& manifest) {
    if (!manifest)
        return nullptr;
    // For example, an id "u1" with a bundle "u1.js" gives {"id":"u1","bundle":"u1.js","sha256":…};
    // no manifest gives null.
    return {{"id", manifest->id}, {"bundle", manifest->bundle}, {"sha256", manifest->sha256}};
}

UpdateCheckOutcome forcedOutcome(UpdatesConfiguration::ForcedCheck forced) {
    using Forced = UpdatesConfiguration::ForcedCheck;
    switch (forced) {
    case Forced::none:
        return UpdateCheckOutcome::noUpdateAvailable;
    case Forced::available:
        return UpdateCheckOutcome::updateAvailable;
    case Forced::rollback:
        return UpdateCheckOutcome::rollBackToEmbedded;
    case Forced::error:
    // "fail" is handled in checkForUpdate before any answer is made; here it is treated like
    // "error".
    case Forced::fail:
        break;
    }
    return UpdateCheckOutcome::error;
}

UpdateCheckOutcome sourceOutcome(UpdateSource::Answer answer) {
    switch (answer) {
    case UpdateSource::Answer::noUpdate:
        return UpdateCheckOutcome::noUpdateAvailable;
    case UpdateSource::Answer::updateAvailable:
        return UpdateCheckOutcome::updateAvailable;
    case UpdateSource::Answer::error:
        break;
    }
    return UpdateCheckOutcome::error;
}

} // namespace

void UpdateController::configure(UpdatesConfiguration configuration) {
    // Declared before the lock, so the old controller is destroyed after the lock is released and
    // its destructor never runs under the mutex.
    std::shared_ptr<UpdateController> dropped;
    std::lock_guard lock(state().mutex);
    state().configuration = std::move(configuration);
    dropped.swap(state().controller);
}

void UpdateController::forceCheck(std::optional<UpdatesConfiguration::ForcedCheck> answer) {
    std::lock_guard lock(state().mutex);
    // The existing controller keeps its own copy of the configuration, so it is not affected by
    // this change.
    state().configuration.forcedCheck = answer;
}

void UpdateController::initializeWithoutStarting() {
    foundation::Trace::record("updates", "initialize");
    std::lock_guard lock(state().mutex);
    // A controller that already exists is kept, even if configure() changed the configuration
    // since it was made.
    if (!state().controller)
        state().controller = std::make_shared<UpdateController>(state().configuration);
}

std::shared_ptr<UpdateController> UpdateController::shared() {
    std::lock_guard lock(state().mutex);
    return state().controller;
}

UpdateController::UpdateController(UpdatesConfiguration configuration)
    : configuration_(std::move(configuration)) {
}

void UpdateController::start() {
    foundation::Trace::record("updates", "start");
    // Until this runs, launchAssetURL() and updatesDirectory() answer nothing.
    started_ = true;
}

std::optional<foundation::URL> UpdateController::launchAssetURL() const {
    if (!started_ || !configuration_.launchAsset)
        return std::nullopt;
    return foundation::URL::fileURLWithPath(*configuration_.launchAsset);
}

std::optional<foundation::URL> UpdateController::updatesDirectory() const {
    if (!started_ || !configuration_.updatesDirectory)
        return std::nullopt;
    return foundation::URL::fileURLWithPath(*configuration_.updatesDirectory);
}

void UpdateController::setBridge(std::shared_ptr<runtime::Bridge> bridge) {
    foundation::Trace::record("updates", "set bridge");
    bridge_ = std::move(bridge);
}

UpdateCheckResult UpdateController::answerCheck() {
    // The source is read even when the answer is forced, so that a forced "available" finds the source's
    // update, and its fetch stores that one (or, when it is stored already, leaves it as it is).
    if (!configuration_.updateSource)
        return {configuration_.forcedCheck ? forcedOutcome(*configuration_.forcedCheck)
                                           : UpdateCheckOutcome::noUpdateAvailable,
                nullptr};
    // Reads the manifest and the updates folder, whatever answer is forced.
    const auto check = UpdateSource(*configuration_.updateSource).check(configuration_.updatesDirectory);
    const auto outcome =
        configuration_.forcedCheck ? forcedOutcome(*configuration_.forcedCheck) : sourceOutcome(check.answer);
    // Only an "available" answer keeps the manifest for the fetch. A forced "available" over a
    // missing manifest stores nothing, so the fetch is rejected.
    if (outcome == UpdateCheckOutcome::updateAvailable)
        found_ = check.manifest;
    // The payload is the manifest read even when a forced answer contradicts the source, such as
    // "error" with a valid manifest.
    return {outcome, payloadOf(check.manifest)};
}

void UpdateController::checkForUpdate(CheckHandler onResult, ErrorHandler onError) {
    // Evaluated on the caller's thread, before the work is posted.
    lastCheckAskedOnUtilityQueue_ = foundation::SerialQueue::globalUtility().isCurrent();
    // The work holds the controller, so it completes even if configure() drops the shared one
    // meanwhile.
    auto self = sharedSelf(this);
    startWork([self, onResult = std::move(onResult), onError = std::move(onError)] {
        // Cleared first, so a failed or unavailable check leaves nothing for a later fetch to
        // store.
        self->found_.reset();
        if (self->configuration_.forcedCheck == UpdatesConfiguration::ForcedCheck::fail) {
            foundation::Trace::record("updates", "check -> fail");
            onError({"the update server could not be reached"});
            return;
        }
        const auto result = self->answerCheck();
        foundation::Trace::record("updates", std::string("check -> ") + checkLine(result.outcome));
        onResult(result);
    });
}

void UpdateController::fetchUpdate(FetchHandler onResult, ErrorHandler onError) {
    auto self = sharedSelf(this);
    startWork([self, onResult = std::move(onResult), onError = std::move(onError)] {
        const auto& configuration = self->configuration_;
        std::optional<std::string> stored;
        // found_ is set only by answerCheck after it has checked that updateSource is present, so
        // dereferencing updateSource here is sound.
        if (self->found_)
            stored = UpdateSource(*configuration.updateSource)
                         .fetch(*self->found_, configuration.updatesDirectory);
        // Rejected both when no update was found and when storing it failed.
        if (!stored) {
            foundation::Trace::record("updates", "fetch -> rejected");
            onError({"the update could not be stored"});
            return;
        }
        foundation::Trace::record("updates", "fetch -> stored " + *stored);
        // The stored name is the one the source's fetch reports for the update it stored.
        onResult({*stored});
    });
}

} // namespace services
