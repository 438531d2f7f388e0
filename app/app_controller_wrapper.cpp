#include "app/app_controller_wrapper.h"

#include "platform/foundation/date.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/serial_queue.h"
#include "platform/services/update_controller.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace {

using services::UpdateController;

// Set by the first setBridge, never reset: at most one update check per process.
bool updateCheckScheduled = false;

// The entry's modification date, when its attributes can be read and hold one.
std::optional<foundation::Date> modificationDate(const std::string& path) {
    const auto attributes = foundation::FileManager::defaultManager().attributesOfItemAtPath(path, nullptr);
    if (!attributes)
        return std::nullopt;
    const auto found = attributes->find(foundation::NSFileModificationDate);
    if (found == attributes->end())
        return std::nullopt;
    const auto* date = std::get_if<foundation::Date>(&found->second);
    return date ? std::optional(*date) : std::nullopt;
}

// The name of the newest listed entry that ends in `suffix` and has a modification date; among equal dates
// the first listed, since only a strictly later date replaces it. `path` holds the directory and a separator,
// and takes each name in turn behind them, so that no entry costs an allocation.
std::optional<std::string_view> newestWithSuffix(const foundation::DirectoryListing& names,
                                                 std::string_view suffix, std::string& path) {
    const std::size_t directoryLength = path.size();
    std::optional<std::string_view> newest;
    foundation::Date newestDate;
    for (const std::string_view name : names) {
        if (!name.ends_with(suffix))
            continue;
        path.resize(directoryLength);
        path.append(name);
        const auto date = modificationDate(path);
        if (date && (!newest || *date > newestDate)) {
            newest = name;
            newestDate = *date;
        }
    }
    path.resize(directoryLength);
    return newest;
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
    std::string path;
    path.reserve(directory.size() + 1 + foundation::longestFileName);
    path.append(directory).append("/");
    auto newest = newestWithSuffix(*names, ".bundle", path);
    if (!newest)
        newest = newestWithSuffix(*names, ".jsbundle", path);
    if (!newest)
        return std::nullopt;
    return foundation::URL::fileURLWithPath(path.append(*newest));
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
