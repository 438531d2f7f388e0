// The one update check of the process crosses three threads: the main thread hands it to the utility queue,
// the controller answers on its own thread and the fetch is asked for from there.
#include "app/app_controller_wrapper.h"
#include "platform/services/sha256.h"
#include "platform/services/update_controller.h"
#include "support/environment.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

TEST(UpdateCheckThreadsTest, AnAvailableUpdateIsFetchedAndStoredOffTheMainThread) {
    test::Environment env;
    test::TemporaryDirectory source, updates;
    const std::string bundle = source.writeFile("app-2.js", "console.log('v2');\n");
    source.writeFile("manifest.json", R"({"id": "update-2", "bundle": "app-2.js", "sha256": ")" +
                                          *services::sha256OfFile(bundle) + R"("})");
    services::UpdateController::configure(
        {.updatesDirectory = updates.path(), .updateSource = source.path()});
    ui::Application application;
    AppControllerWrapper::startUpdatesWithApplication(application, std::nullopt);

    AppControllerWrapper::setBridge(
        std::make_shared<runtime::Bridge>(std::weak_ptr<runtime::BridgeDelegate>(), std::nullopt));
    env.settle();

    EXPECT_TRUE(services::UpdateController::shared()->lastCheckAskedOnUtilityQueue());
    const auto lines = env.trace.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "updates: check -> available"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "updates: fetch -> stored update-2.bundle"), lines.end());
    EXPECT_TRUE(std::filesystem::exists(updates.pathOf("update-2.bundle")));
    EXPECT_EQ(AppControllerWrapper::getLaunchAssetUrl()->path(), updates.pathOf("update-2.bundle"));
    services::UpdateController::configure({});
}

} // namespace
