// The update controller stand-in and its update source: the check's answers, the safe store of a fetched
// bundle, and the thread the controller answers on.
#include "platform/foundation/serial_queue.h"
#include "platform/services/sha256.h"
#include "platform/services/update_controller.h"
#include "platform/services/update_source.h"
#include "support/environment.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using services::UpdateCheckOutcome;
using services::UpdateController;
using services::UpdateSource;
using Forced = services::UpdatesConfiguration::ForcedCheck;

const std::string bundleText = "console.log('update');\n";

std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class UpdateSourceTest : public ::testing::Test {
  protected:
    void manifest(const std::string& text) const { source.writeFile("manifest.json", text); }
    std::string manifestFor(const std::string& id, const std::string& bundle,
                            const std::string& digest) const {
        return R"({"id": ")" + id + R"(", "bundle": ")" + bundle + R"(", "sha256": ")" + digest + R"("})";
    }
    UpdateSource::Answer check() const { return UpdateSource(source.path()).check(updates.path()).answer; }

    test::TemporaryDirectory source;
    test::TemporaryDirectory updates;
    std::string digest = *services::sha256OfFile(source.writeFile("app.js", bundleText));
};

TEST(Sha256Test, MatchesTheStandardVectorAndAnswersNothingForAMissingFile) {
    test::TemporaryDirectory directory;
    EXPECT_EQ(services::sha256OfFile(directory.writeFile("abc", "abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(services::sha256OfFile(directory.pathOf("missing")), std::nullopt);
}

TEST_F(UpdateSourceTest, AnswersWhatTheManifestAndTheUpdatesDirectorySay) {
    using Answer = UpdateSource::Answer;
    EXPECT_EQ(check(), Answer::noUpdate) << "no manifest";

    const struct {
        std::string manifest;
        Answer expected;
    } cases[] = {
        {manifestFor("u1", "app.js", digest), Answer::updateAvailable},
        {manifestFor("u1", "app.js", "ABCDEF" + digest.substr(6)),
         Answer::updateAvailable}, // the check reads only the form
        {manifestFor("u1", "missing.js", digest), Answer::error},
        {"{not json", Answer::error},
        {"[]", Answer::error},
        {R"({"id": "u1", "bundle": "app.js"})", Answer::error},
        {R"({"id": 1, "bundle": "app.js", "sha256": ")" + digest + "\"}", Answer::error},
        {manifestFor("u1", "app.js", digest.substr(1)), Answer::error},
        {manifestFor("u1", "app.js", digest.substr(1) + "g"), Answer::error},
        {manifestFor("", "app.js", digest), Answer::error},
        {manifestFor("..", "app.js", digest), Answer::error},
        {manifestFor("a/b", "app.js", digest), Answer::error},
        {manifestFor("u1", ".", digest), Answer::error},
        {manifestFor("u1", "../app.js", digest), Answer::error},
        {manifestFor("u1", "/etc/passwd", digest), Answer::error},
    };
    for (const auto& c : cases) {
        manifest(c.manifest);
        EXPECT_EQ(check(), c.expected) << c.manifest;
    }
}

TEST_F(UpdateSourceTest, NoUpdateOnceTheBundleIsThereAndAnErrorWithoutUpdatesDirectory) {
    manifest(manifestFor("u1", "app.js", digest));
    EXPECT_EQ(UpdateSource(source.path()).check(std::nullopt).answer, UpdateSource::Answer::error);
    updates.writeFile("u1.bundle", "old");
    EXPECT_EQ(check(), UpdateSource::Answer::noUpdate);
}

TEST_F(UpdateSourceTest, FetchStoresTheVerifiedCopyUnderTheId) {
    manifest(manifestFor("u1", "app.js", digest));
    EXPECT_EQ(UpdateSource(source.path()).fetch(updates.path()), "u1.bundle");
    EXPECT_EQ(namesIn(updates.path()), std::vector<std::string>{"u1.bundle"});
    EXPECT_EQ(contentsOf(updates.pathOf("u1.bundle")), bundleText);
    EXPECT_EQ(check(), UpdateSource::Answer::noUpdate);
}

TEST_F(UpdateSourceTest, ATamperedOrMissingBundleStoresNothing) {
    for (const auto& m :
         {manifestFor("u1", "app.js", std::string(64, '0')), manifestFor("u1", "gone.js", digest),
          manifestFor("u/1", "app.js", digest), std::string("{")}) {
        manifest(m);
        EXPECT_EQ(UpdateSource(source.path()).fetch(updates.path()), std::nullopt) << m;
        EXPECT_TRUE(namesIn(updates.path()).empty()) << m;
    }
    manifest(manifestFor("u1", "app.js", digest));
    EXPECT_EQ(UpdateSource(source.path()).fetch(std::nullopt), std::nullopt);
    EXPECT_EQ(UpdateSource(source.path()).fetch(updates.pathOf("missing")), std::nullopt);
}

class UpdateControllerTest : public UpdateSourceTest {
  protected:
    ~UpdateControllerTest() override { UpdateController::configure({}); }

    std::shared_ptr<UpdateController> controller(services::UpdatesConfiguration configuration) {
        UpdateController::configure(std::move(configuration));
        UpdateController::initializeWithoutStarting();
        return UpdateController::shared();
    }

    test::Environment env;
};

TEST_F(UpdateControllerTest, InitializesOnceWithoutStarting) {
    EXPECT_EQ(UpdateController::shared(), nullptr);
    auto first = controller({.updatesDirectory = updates.path()});
    UpdateController::initializeWithoutStarting();
    EXPECT_EQ(UpdateController::shared(), first);
    EXPECT_FALSE(first->isStarted());
    first->start();
    EXPECT_TRUE(first->isStarted());
    EXPECT_EQ(first->updatesDirectory(), foundation::URL::fileURLWithPath(updates.path()));
    EXPECT_EQ(first->launchAssetURL(), std::nullopt);
}

TEST_F(UpdateControllerTest, AnswersEachCheckOnItsOwnThreadThroughOneCallback) {
    manifest(manifestFor("u1", "app.js", digest));
    const struct {
        std::optional<Forced> forced;
        std::optional<UpdateCheckOutcome> outcome; // nothing: the error callback
        std::string line;
    } cases[] = {
        {std::nullopt, UpdateCheckOutcome::updateAvailable, "updates: check -> available"},
        {Forced::none, UpdateCheckOutcome::noUpdateAvailable, "updates: check -> none"},
        {Forced::available, UpdateCheckOutcome::updateAvailable, "updates: check -> available"},
        {Forced::rollback, UpdateCheckOutcome::rollBackToEmbedded, "updates: check -> rollback"},
        {Forced::error, UpdateCheckOutcome::error, "updates: check -> error"},
        {Forced::fail, std::nullopt, "updates: check -> fail"},
    };
    for (const auto& c : cases) {
        auto updater = controller(
            {.updatesDirectory = updates.path(), .updateSource = source.path(), .forcedCheck = c.forced});
        env.trace.clear();
        std::vector<std::optional<UpdateCheckOutcome>> answers;
        std::thread::id answeredOn;
        updater->checkForUpdate(
            [&](const services::UpdateCheckResult& result) {
                answers.push_back(result.outcome);
                answeredOn = std::this_thread::get_id();
            },
            [&](const services::UpdateError&) {
                answers.push_back(std::nullopt);
                answeredOn = std::this_thread::get_id();
            });
        env.settle();
        EXPECT_EQ(answers, (std::vector<std::optional<UpdateCheckOutcome>>{c.outcome})) << c.line;
        EXPECT_NE(answeredOn, std::this_thread::get_id());
        EXPECT_EQ(env.trace.lines(), std::vector<std::string>{c.line});
    }
}

TEST_F(UpdateControllerTest, WithoutASourceThereIsNoUpdate) {
    auto updater = controller({.updatesDirectory = updates.path()});
    std::optional<UpdateCheckOutcome> answer;
    updater->checkForUpdate([&](const auto& result) { answer = result.outcome; }, [](const auto&) {});
    env.settle();
    EXPECT_EQ(answer, UpdateCheckOutcome::noUpdateAvailable);
}

TEST_F(UpdateControllerTest, FetchReportsWhatItStored) {
    manifest(manifestFor("u1", "app.js", digest));
    auto updater = controller({.updatesDirectory = updates.path(), .updateSource = source.path()});
    std::vector<std::string> answers;
    auto fetch = [&] {
        updater->fetchUpdate(
            [&](const services::UpdateFetchResult& result) { answers.push_back(result.storedName); },
            [&](const services::UpdateError&) { answers.push_back("error"); });
        env.settle();
    };
    fetch();
    manifest(manifestFor("u2", "app.js", std::string(64, 'a')));
    fetch();
    EXPECT_EQ(answers, (std::vector<std::string>{"u1.bundle", "error"}));
    EXPECT_EQ(env.trace.lines(),
              (std::vector<std::string>{"updates: initialize", "updates: fetch -> stored u1.bundle",
                                        "updates: fetch -> rejected"}));
    EXPECT_EQ(namesIn(updates.path()), std::vector<std::string>{"u1.bundle"});
}

} // namespace
