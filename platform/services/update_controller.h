// The over-the-air update controller: one shared instance that knows the bundle to launch and the directory
// of downloaded updates, holds the runtime bridge, and checks for and fetches updates from the update
// source. Initialized, started and given the bridge on the main thread; checks and fetches run on a queue of
// its own and answer there.
#pragma once

#include "platform/foundation/object.h"
#include "platform/foundation/url.h"
#include "platform/foundation/value.h"
#include "platform/services/update_source.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace runtime {
class Bridge;
}

namespace services {

// The update service's package name.
inline constexpr const char* updatesPackageName = "app.updates";

enum class UpdateCheckOutcome { noUpdateAvailable, updateAvailable, rollBackToEmbedded, error };

struct UpdateCheckResult {
    UpdateCheckOutcome outcome;
    foundation::Value payload; // the manifest when one was read, else null
};

struct UpdateError {
    std::string message;
};

struct UpdateFetchResult {
    std::string storedName;
};

// What the device (or a test) lays out before the controller is initialized.
struct UpdatesConfiguration {
    std::optional<std::string> updatesDirectory = {}; // absolute path of a directory
    std::optional<std::string> launchAsset = {};      // absolute path of a bundle
    std::optional<std::string> updateSource = {};     // absolute path of the update source folder
    // Answers every check with this. The source is still read for every answer but "fail" (which calls the
    // error callback): the answer carries the manifest read, and only a forced "available" keeps the
    // source's update for the fetch.
    enum class ForcedCheck { none, available, rollback, error, fail };
    std::optional<ForcedCheck> forcedCheck = {};
};

class UpdateController final : public foundation::Object {
  public:
    using CheckHandler = std::function<void(const UpdateCheckResult&)>;
    using FetchHandler = std::function<void(const UpdateFetchResult&)>;
    using ErrorHandler = std::function<void(const UpdateError&)>;

    // Sets what the next initialization uses, and drops the shared controller.
    static void configure(UpdatesConfiguration configuration);
    // Changes only the forced check answer of the next initialization.
    static void forceCheck(std::optional<UpdatesConfiguration::ForcedCheck> answer);

    // Creates the shared controller, not started; nothing changes when it exists.
    static void initializeWithoutStarting();
    // The shared controller; nothing until initialized. Any thread.
    static std::shared_ptr<UpdateController> shared();

    explicit UpdateController(UpdatesConfiguration configuration);

    bool isStarted() const { return started_; }
    void start();
    // Absent until known, and nothing is known before the controller has started: the bundle the controller
    // itself wants launched.
    std::optional<foundation::URL> launchAssetURL() const;
    // Absent when the controller has none, or has not started yet.
    std::optional<foundation::URL> updatesDirectory() const;
    void setBridge(std::shared_ptr<runtime::Bridge> bridge);
    const std::shared_ptr<runtime::Bridge>& bridge() const { return bridge_; }

    // Answers on the controller's own queue, through exactly one of the handlers.
    void checkForUpdate(CheckHandler onResult, ErrorHandler onError);
    // Stores the update that the last check found, as that check read it (a forced "available" finds what
    // the source holds); rejected when it found none.
    void fetchUpdate(FetchHandler onResult, ErrorHandler onError);
    // Whether the last check was asked for from the utility-priority global queue (where the host asks).
    bool lastCheckAskedOnUtilityQueue() const { return lastCheckAskedOnUtilityQueue_; }

  private:
    UpdateCheckResult answerCheck();

    const UpdatesConfiguration configuration_;
    std::atomic<bool> started_ = false;
    std::atomic<bool> lastCheckAskedOnUtilityQueue_ = false;
    std::shared_ptr<runtime::Bridge> bridge_;
    // The update that the last check read from the update source and found available. Used only on the
    // controller's queue.
    std::optional<UpdateManifest> found_;
};

} // namespace services
