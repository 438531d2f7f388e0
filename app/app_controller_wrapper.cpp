#include "app/app_controller_wrapper.h"

#include "platform/foundation/date.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/serial_queue.h"
#include "platform/services/update_controller.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

using services::UpdateController;

// Set by the first setBridge, never reset: at most one update check per process.
bool updateCheckScheduled = false;

// An entry that qualified. Its file URL is made from the path only for the entry that wins: the same URL,
// without the cost of one per entry.
struct Candidate {
    std::string path;
    foundation::Date modificationDate;
};

// The listed entries whose names end in `suffix` and whose modification date can be read, in listing order.
std::vector<Candidate> candidatesWithSuffix(const std::string& directory,
                                            const foundation::DirectoryListing& names,
                                            std::string_view suffix) {
    auto& fileManager = foundation::FileManager::defaultManager();
    std::vector<Candidate> candidates;
    for (const std::string_view name : names) {
        if (!name.ends_with(suffix))
            continue;
        std::string path;
        path.reserve(directory.size() + 1 + name.size());
        path.append(directory).append("/").append(name);
        const auto attributes = fileManager.attributesOfItemAtPath(path, nullptr);
        if (!attributes)
            continue;
        const auto found = attributes->find(foundation::NSFileModificationDate);
        if (found == attributes->end())
            continue;
        const auto* date = std::get_if<foundation::Date>(&found->second);
        if (!date)
            continue;
        candidates.push_back({std::move(path), *date});
    }
    return candidates;
}

} // namespace

void AppControllerWrapper::startUpdatesWithApplication(ui::Application&,
                                                       const std::optional<foundation::Value>&) {
    UpdateController::initializeWithoutStarting();
}

void AppControllerWrapper::setBridge(std::shared_ptr<runtime::Bridge> bridge) {
    UpdateController::shared()->setBridge(std::move(bridge));
    if (!UpdateController::shared()->isStarted())
        UpdateController::shared()->start();
    if (updateCheckScheduled)
        return;
    updateCheckScheduled = true;
    scheduleUpdateCheck();
}

std::optional<foundation::URL> AppControllerWrapper::getLaunchAssetUrl() {
    return launchBundleSelection();
}

std::optional<foundation::URL> AppControllerWrapper::launchBundleSelection() {
    if (!UpdateController::shared()->isStarted())
        UpdateController::shared()->start();
    if (auto launchAsset = UpdateController::shared()->launchAssetURL())
        return launchAsset;
    const auto updatesDirectory = UpdateController::shared()->updatesDirectory();
    if (!updatesDirectory)
        return std::nullopt;
    const std::string& directory = updatesDirectory->path();
    const auto names =
        foundation::FileManager::defaultManager().contentsOfDirectoryAtPath(directory, nullptr);
    if (!names)
        return std::nullopt;
    auto candidates = candidatesWithSuffix(directory, *names, ".bundle");
    if (candidates.empty())
        candidates = candidatesWithSuffix(directory, *names, ".jsbundle");
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& first, const Candidate& second) {
                         return first.modificationDate > second.modificationDate;
                     });
    if (candidates.empty())
        return std::nullopt;
    return foundation::URL::fileURLWithPath(candidates.front().path);
}

void AppControllerWrapper::scheduleUpdateCheck() {
    foundation::SerialQueue::globalUtility().post([] {
        UpdateController::shared()->checkForUpdate(
            [](const services::UpdateCheckResult& result) {
                if (result.outcome != services::UpdateCheckOutcome::updateAvailable)
                    return;
                UpdateController::shared()->fetchUpdate([](const services::UpdateFetchResult&) {},
                                                        [](const services::UpdateError&) {});
            },
            [](const services::UpdateError&) {});
    });
}
