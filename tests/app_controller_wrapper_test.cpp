// The wrapper's hand-over of the bridge, the one update check of the process and the fetch it asks for. The
// check happens once per process, so each case runs in a process of its own.
#include "app/app_controller_wrapper.h"
#include "platform/services/update_controller.h"
#include "support/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using services::UpdateController;
using Forced = services::UpdatesConfiguration::ForcedCheck;

// Runs `body` in a new process (the test binary run again), where the process-wide flag is still unset.
template <class Body> void inFreshProcess(Body body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectation failures inside the child are not seen by the parent, so the child turns them
    // into its exit code and the parent checks only for exit 0.
    EXPECT_EXIT(
        {
            body();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

std::shared_ptr<runtime::Bridge> makeBridge() {
    // An empty weak delegate and no launch options are enough for the wrapper to hand the bridge
    // over.
    return std::make_shared<runtime::Bridge>(std::weak_ptr<runtime::BridgeDelegate>(), std::nullopt);
}

// The update controller is configured before the wrapper starts updates with a local application
// object.
void initialize(services::UpdatesConfiguration configuration = {}) {
    UpdateController::configure(std::move(configuration));
    ui::Application application;
    AppControllerWrapper::startUpdatesWithApplication(application, std::nullopt);
}

// Each forced answer runs in its own process. Only available leads to a fetch, which the trace
// shows as rejected.
TEST(AppControllerWrapperTest, FetchesOnlyWhenAnUpdateIsAvailable) {
    const struct {
        Forced answer;
        std::vector<std::string> lines;
    } cases[] = {
        {Forced::available, {"updates: check -> available", "updates: fetch -> rejected"}},
        {Forced::none, {"updates: check -> none"}},
        {Forced::rollback, {"updates: check -> rollback"}},
        {Forced::error, {"updates: check -> error"}},
        {Forced::fail, {"updates: check -> fail"}},
    };
    for (const auto& c : cases) {
        // Failures are labelled with the case's first expected line.
        SCOPED_TRACE(c.lines.front());
        inFreshProcess([&] {
            test::Environment env;
            initialize({.forcedCheck = c.answer});
            AppControllerWrapper::setBridge(makeBridge());
            // Clearing the trace after setBridge keeps only what settling produces: the check and
            // any fetch.
            env.trace.clear();
            env.settle();
            EXPECT_EQ(env.trace.lines(), c.lines);
        });
    }
}

// The second setBridge replaces the bridge but adds no second start or check.
TEST(AppControllerWrapperTest, EverySetBridgeHandsOverButOnlyTheFirstSchedulesTheCheck) {
    inFreshProcess([] {
        test::Environment env;
        initialize({.forcedCheck = Forced::none});
        const auto first = makeBridge(), second = makeBridge();
        AppControllerWrapper::setBridge(first);
        env.settle();
        AppControllerWrapper::setBridge(second);
        env.settle();
        EXPECT_EQ(UpdateController::shared()->bridge(), second);
        EXPECT_EQ(env.trace.lines(),
                  (std::vector<std::string>{"updates: initialize", "updates: set bridge", "updates: start",
                                            "updates: check -> none", "updates: set bridge"}));
    });
}

// Either getLaunchAssetUrl or setBridge starts the controller, whichever comes first, and the
// other does not start it again. Both orders are checked, each in a fresh process.
TEST(AppControllerWrapperTest, TheControllerStartsOnceWhicheverComesFirst) {
    inFreshProcess([] {
        test::Environment env;
        initialize({.forcedCheck = Forced::none});
        AppControllerWrapper::getLaunchAssetUrl();
        AppControllerWrapper::setBridge(makeBridge());
        EXPECT_EQ(env.trace.lines(),
                  (std::vector<std::string>{"updates: initialize", "updates: start", "updates: set bridge"}));
    });
    inFreshProcess([] {
        test::Environment env;
        initialize({.forcedCheck = Forced::none});
        AppControllerWrapper::setBridge(makeBridge());
        AppControllerWrapper::getLaunchAssetUrl();
        EXPECT_EQ(env.trace.lines(),
                  (std::vector<std::string>{"updates: initialize", "updates: set bridge", "updates: start"}));
    });
}

TEST(AppControllerWrapperTest, TheCheckIsAskedForFromTheUtilityQueue) {
    inFreshProcess([] {
        test::Environment env;
        initialize({.forcedCheck = Forced::none});
        AppControllerWrapper::setBridge(makeBridge());
        // Nothing of the check has happened on the main thread: it waits for the background queues.
        EXPECT_EQ(env.trace.lines().back(), "updates: start");
        env.settle();
        EXPECT_EQ(env.trace.lines().back(), "updates: check -> none");
        // The controller records which queue asked for the check; it must be the utility queue.
        EXPECT_TRUE(services::UpdateController::shared()->lastCheckAskedOnUtilityQueue());
    });
}

} // namespace
