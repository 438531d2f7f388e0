// The update controller stand-in and its update source: the check's answers, the safe store of a fetched
// bundle, and the thread the controller answers on.
#include "platform/foundation/serial_queue.h"
#include "platform/services/sha256.h"
#include "platform/services/update_controller.h"
#include "platform/services/update_source.h"
#include "support/environment.h"
#include "support/folder_contents.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <thread>
#include <type_traits>

namespace {

using services::UpdateCheckOutcome;
using services::UpdateController;
using services::UpdateSource;
using Forced = services::UpdatesConfiguration::ForcedCheck;
using test::contentsOf;
using test::namesIn;

const std::string bundleText = "console.log('update');\n";

class UpdateSourceTest : public ::testing::Test {
  protected:
    void manifest(const std::string& text) const { source.writeFile("manifest.json", text); }
    std::string manifestFor(const std::string& id, const std::string& bundle,
                            const std::string& digest) const {
        return R"({"id": ")" + id + R"(", "bundle": ")" + bundle + R"(", "sha256": ")" + digest + R"("})";
    }
    UpdateSource::Answer check() const { return UpdateSource(source.path()).check(updates.path()).answer; }
    // What a fetch stores after a check of `from`, from the manifest that the check read.
    static std::optional<std::string> checkThenFetch(const std::string& from,
                                                     const std::optional<std::string>& to) {
        const UpdateSource updateSource(from);
        const auto found = updateSource.check(to).manifest;
        return found ? updateSource.fetch(*found, to) : std::nullopt;
    }
    std::optional<std::string> checkThenFetch() const {
        return checkThenFetch(source.path(), updates.path());
    }

    test::TemporaryDirectory source;
    test::TemporaryDirectory updates;
    std::string digest = *services::sha256OfFile(source.writeFile("app.js", bundleText));
};

// A moved-from digest would keep going without a context.
static_assert(!std::is_move_constructible_v<services::Sha256> &&
              !std::is_move_assignable_v<services::Sha256>);

TEST(Sha256Test, MatchesTheStandardVectorAndAnswersNothingForAMissingFile) {
    test::TemporaryDirectory directory;
    EXPECT_EQ(services::sha256OfFile(directory.writeFile("abc", "abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(services::sha256OfFile(directory.pathOf("missing")), std::nullopt);
}

TEST_F(UpdateSourceTest, AnswersWhatTheManifestAndTheUpdatesDirectorySay) {
    using Answer = UpdateSource::Answer;
    EXPECT_EQ(check(), Answer::noUpdate) << "no manifest";
    source.writeFile("app\r.js", bundleText);
    source.writeFile("app\u2029.js", bundleText);
    // A well-formed manifest with one more member, nested `levels` deep in all.
    const auto nested = [&](std::size_t levels) {
        return R"({"id": "u1", "bundle": "app.js", "sha256": ")" + digest + R"(", "more": )" +
               std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
    };

    const struct {
        std::string manifest;
        Answer expected;
    } cases[] = {
        {manifestFor("u1", "app.js", digest), Answer::updateAvailable},
        {manifestFor("u1", "app.js", "ABCDEF" + digest.substr(6)),
         Answer::updateAvailable}, // the check reads only the form
        {manifestFor("u1", "missing.js", digest), Answer::error},
        {"{not json", Answer::error},
        // The whole file is the manifest: nothing but white space may follow it, a NUL included.
        {manifestFor("u1", "app.js", digest) + std::string("\0garbage", 8), Answer::error},
        {manifestFor("u1", "app.js", digest) + " \n", Answer::updateAvailable},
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
        // A plain file name holds no control character (C0, DEL, C1) nor line or paragraph separator, so no
        // id can forge a line.
        {manifestFor("u1\\nupdates: fetch -> stored x", "app.js", digest), Answer::error},
        {manifestFor("u1\\u2028updates: fetch -> stored x", "app.js", digest), Answer::error},
        {manifestFor("u1", "app\\u2029.js", digest), Answer::error},
        {manifestFor("u\\t1", "app.js", digest), Answer::error},
        {manifestFor("u1\\u0000", "app.js", digest), Answer::error},
        {manifestFor("u\\u007f1", "app.js", digest), Answer::error},
        {manifestFor("u\\u00851", "app.js", digest), Answer::error},
        {manifestFor("u\\u009b1", "app.js", digest), Answer::error},
        {manifestFor("u1", "app\\r.js", digest), Answer::error},
        // A bidirectional formatting character would show the name in another order than it holds.
        {manifestFor("u1\\u202ejs.exe", "app.js", digest), Answer::error},
        {manifestFor("u\\u00a01-\\u00e9\\u2027\\u2030", "app.js", digest), Answer::updateAvailable},
        // Nesting far deeper than a manifest needs is refused while it is read, without a crash.
        {std::string(UpdateSource::manifestSizeLimit / 2, '[') +
             std::string(UpdateSource::manifestSizeLimit / 2, ']'),
         Answer::error},
        {nested(257), Answer::error},
        {nested(256), Answer::updateAvailable},
    };
    for (const auto& c : cases) {
        manifest(c.manifest);
        EXPECT_EQ(check(), c.expected) << c.manifest;
    }
}

TEST_F(UpdateSourceTest, NoUpdateOnceTheBundleIsThereAndAnErrorWithoutUpdatesDirectory) {
    manifest(manifestFor("u1", "app.js", digest));
    const test::TemporaryDirectory places;
    places.writeFile("file", "");
    places.makeDirectory("folder");
    places.makeSymbolicLink("link", places.pathOf("folder"));
    ASSERT_EQ(::mkfifo(places.pathOf("fifo").c_str(), 0600), 0);
    const struct {
        std::optional<std::string> updates;
        UpdateSource::Answer expected;
    } cases[] = {
        {std::nullopt, UpdateSource::Answer::error},
        {places.pathOf("missing"), UpdateSource::Answer::error},
        {places.pathOf("file"), UpdateSource::Answer::error},
        {places.pathOf("fifo"), UpdateSource::Answer::error},
        {places.pathOf("link"), UpdateSource::Answer::updateAvailable},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateSource(source.path()).check(c.updates).answer, c.expected)
            << c.updates.value_or("none");
        const bool stores = c.expected == UpdateSource::Answer::updateAvailable;
        EXPECT_EQ(checkThenFetch(source.path(), c.updates),
                  stores ? std::optional<std::string>("u1.bundle") : std::nullopt)
            << c.updates.value_or("none");
    }
    updates.writeFile("u1.bundle", "old");
    EXPECT_EQ(check(), UpdateSource::Answer::noUpdate);
}

// The source's files are opened without blocking and only as regular files, and the manifest is read only up
// to its size limit: a FIFO, a device or an endless manifest make the check an error and the fetch store
// nothing, instead of hanging or filling memory or the disk. A manifest that is gone when it is opened is no
// manifest.
TEST_F(UpdateSourceTest, ReadsOnlySmallRegularFilesFromTheSource) {
    const auto fifo = [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); };
    const auto padded = [this](std::size_t size) {
        std::string text = manifestFor("u1", "app.js", digest);
        return text + std::string(size - text.size(), ' ');
    };
    const struct {
        std::string what;
        std::function<void(const test::TemporaryDirectory&)> lay;
        UpdateSource::Answer expected;
    } cases[] = {
        {"manifest is a FIFO", [&](const auto& dir) { fifo(dir.pathOf("manifest.json")); },
         UpdateSource::Answer::error},
        {"bundle is a FIFO",
         [&](const auto& dir) {
             dir.writeFile("manifest.json", manifestFor("u1", "pipe", digest));
             fifo(dir.pathOf("pipe"));
         },
         UpdateSource::Answer::error},
        {"manifest is /dev/zero", [](const auto& dir) { dir.makeSymbolicLink("manifest.json", "/dev/zero"); },
         UpdateSource::Answer::error},
        {"manifest is a folder", [](const auto& dir) { dir.makeDirectory("manifest.json"); },
         UpdateSource::Answer::error},
        {"manifest is a link to nothing",
         [](const auto& dir) { dir.makeSymbolicLink("manifest.json", dir.pathOf("gone.json")); },
         UpdateSource::Answer::noUpdate},
        {"bundle is /dev/zero",
         [&](const auto& dir) {
             dir.writeFile("manifest.json", manifestFor("u1", "zero", digest));
             dir.makeSymbolicLink("zero", "/dev/zero");
         },
         UpdateSource::Answer::error},
        {"manifest one byte over the limit",
         [&](const auto& dir) {
             dir.writeFile("app.js", bundleText);
             dir.writeFile("manifest.json", padded(UpdateSource::manifestSizeLimit + 1));
         },
         UpdateSource::Answer::error},
        {"manifest at the limit",
         [&](const auto& dir) {
             dir.writeFile("app.js", bundleText);
             dir.writeFile("manifest.json", padded(UpdateSource::manifestSizeLimit));
         },
         UpdateSource::Answer::updateAvailable},
    };
    for (const auto& c : cases) {
        const test::TemporaryDirectory from, to;
        c.lay(from);
        EXPECT_EQ(UpdateSource(from.path()).check(to.path()).answer, c.expected) << c.what;
        const bool stores = c.expected == UpdateSource::Answer::updateAvailable;
        EXPECT_EQ(checkThenFetch(from.path(), to.path()),
                  stores ? std::optional<std::string>("u1.bundle") : std::nullopt)
            << c.what;
        EXPECT_EQ(namesIn(to.path()).size(), stores ? 1u : 0u) << c.what;
    }
}

// <id>.bundle is storable exactly when it fits in a file name: a longer one is "too long", never "absent".
// The temporary name does not grow with the id.
TEST_F(UpdateSourceTest, AnIdIsOfferedOnlyWhenItsBundleCanBeStored) {
    const auto limit = static_cast<std::size_t>(::pathconf(updates.path().c_str(), _PC_NAME_MAX));
    const std::size_t bundleSuffix = std::string(".bundle").size();
    const struct {
        std::size_t length;
        bool storable;
    } cases[] = {
        {limit - bundleSuffix - 9, true}, // long enough that <id>.download-XXXXXX would not fit
        {limit - bundleSuffix, true},
        {limit - bundleSuffix + 1, false},
        {limit + 1, false},
    };
    for (const auto& c : cases) {
        const std::string id(c.length, 'u');
        manifest(manifestFor(id, "app.js", digest));
        EXPECT_EQ(check(), c.storable ? UpdateSource::Answer::updateAvailable : UpdateSource::Answer::error)
            << c.length;
        EXPECT_EQ(checkThenFetch(), c.storable ? std::optional<std::string>(id + ".bundle") : std::nullopt)
            << c.length;
        EXPECT_EQ(namesIn(updates.path()),
                  c.storable ? std::vector<std::string>{id + ".bundle"} : std::vector<std::string>{})
            << c.length;
        std::error_code tooLong;
        std::filesystem::remove(updates.pathOf(id + ".bundle"), tooLong);
    }
}

TEST_F(UpdateSourceTest, FetchStoresTheVerifiedCopyUnderTheId) {
    // The manifest may spell the digest in either case.
    std::string upper = digest, mixed = digest;
    std::transform(digest.begin(), digest.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    std::copy(upper.begin(), upper.begin() + 32, mixed.begin());
    for (const auto& spelled : {digest, upper, mixed}) {
        manifest(manifestFor("u1", "app.js", spelled));
        EXPECT_EQ(checkThenFetch(), "u1.bundle") << spelled;
        EXPECT_EQ(namesIn(updates.path()), std::vector<std::string>{"u1.bundle"});
        EXPECT_EQ(contentsOf(updates.pathOf("u1.bundle")), bundleText);
        EXPECT_EQ(check(), UpdateSource::Answer::noUpdate);
        std::filesystem::remove(updates.pathOf("u1.bundle"));
    }
}

// A bundle stored under the id, by an earlier fetch or by another device, stays byte for byte as it was.
TEST_F(UpdateSourceTest, AStoredBundleIsNeverReplaced) {
    updates.writeFile("u1.bundle", "stored before");
    EXPECT_EQ(UpdateSource(source.path()).fetch({"u1", "app.js", digest}, updates.path()), std::nullopt);
    EXPECT_EQ(namesIn(updates.path()), std::vector<std::string>{"u1.bundle"});
    EXPECT_EQ(contentsOf(updates.pathOf("u1.bundle")), "stored before");
}

// The stored bundle has the permissions of any file the application writes.
TEST_F(UpdateSourceTest, TheStoredBundleFollowsTheUmask) {
    manifest(manifestFor("u1", "app.js", digest));
    for (const mode_t mask : {022, 027, 002}) {
        const mode_t previous = ::umask(mask);
        const auto stored = checkThenFetch();
        ::umask(previous);
        ASSERT_EQ(stored, "u1.bundle");
        struct stat status;
        ASSERT_EQ(::stat(updates.pathOf("u1.bundle").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
        std::filesystem::remove(updates.pathOf("u1.bundle"));
    }
}

// A fetch cut short leaves its temporary file behind; the next fetch removes such files, of the current and
// the older form, and nothing else: no other name, no folder, no link nor what it points to, nothing outside,
// and no temporary file of a fetch still in progress, which holds it locked.
TEST_F(UpdateSourceTest, AFetchRemovesTheTemporaryFilesOfEarlierFetches) {
    const test::TemporaryDirectory outside;
    const std::vector<std::string> otherFiles = {".download-abc",      "a.download-Ab3dE",
                                                 "a.download-Ab3dE9x", "a.download-Ab3-E9",
                                                 "keep.bundle",        "keep.download-Ab3dE9.js"};
    const struct {
        std::string manifest;
        std::optional<std::string> stored;
    } cases[] = {
        {manifestFor("u1", "app.js", digest), "u1.bundle"},
        {manifestFor("u1", "app.js", std::string(64, '0')), std::nullopt},
    };
    for (const auto& c : cases) {
        updates.writeFile("u0.download-Ab3dE9", "left by an older version");
        updates.writeFile(".download-Zz9yX8", "left by this version");
        for (const auto& name : otherFiles)
            updates.writeFile(name, "keep");
        updates.makeDirectory("d.download-Ab3dE9");
        updates.writeFile("d.download-Ab3dE9/inner.download-Ab3dE9", "keep");
        updates.makeSymbolicLink("l.download-Ab3dE9", outside.writeFile("x.download-Ab3dE9", "keep"));
        source.writeFile("s.download-Ab3dE9", "keep");
        const int inProgress =
            ::open(updates.writeFile(".download-Held42", "being written").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(inProgress, LOCK_EX), 0);
        manifest(c.manifest);

        EXPECT_EQ(checkThenFetch(), c.stored) << c.manifest;
        ::close(inProgress);
        auto expected = otherFiles;
        expected.insert(expected.end(), {".download-Held42", "d.download-Ab3dE9", "l.download-Ab3dE9"});
        if (c.stored)
            expected.push_back(*c.stored);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(updates.path()), expected) << c.manifest;
        EXPECT_EQ(namesIn(updates.pathOf("d.download-Ab3dE9")),
                  std::vector<std::string>{"inner.download-Ab3dE9"});
        EXPECT_EQ(namesIn(outside.path()), std::vector<std::string>{"x.download-Ab3dE9"});
        EXPECT_TRUE(std::filesystem::exists(source.pathOf("s.download-Ab3dE9")));
        std::filesystem::remove(updates.pathOf("l.download-Ab3dE9"));
        std::filesystem::remove(updates.pathOf(".download-Held42"));
        std::filesystem::remove(updates.pathOf("u1.bundle"));
    }
}

// Only a bundle whose every digit matches is stored, and only under a plain name.
TEST_F(UpdateSourceTest, ATamperedOrMissingBundleStoresNothing) {
    const auto changedAt = [&](std::size_t at) {
        std::string near = digest;
        near[at] = near[at] == '0' ? '1' : '0';
        return near;
    };
    const services::UpdateManifest cases[] = {
        {"u1", "app.js", std::string(64, '0')},
        {"u1", "app.js", changedAt(0)},
        {"u1", "app.js", changedAt(31)},
        {"u1", "app.js", changedAt(63)},
        {"u1", "gone.js", digest},
        {"u/1", "app.js", digest},
        {"u1\nupdates: forged", "app.js", digest},
    };
    for (const auto& found : cases) {
        EXPECT_EQ(UpdateSource(source.path()).fetch(found, updates.path()), std::nullopt)
            << found.id << " " << found.bundle << " " << found.sha256;
        EXPECT_TRUE(namesIn(updates.path()).empty())
            << found.id << " " << found.bundle << " " << found.sha256;
    }
}

class UpdateControllerTest : public UpdateSourceTest {
  protected:
    ~UpdateControllerTest() override { UpdateController::configure({}); }

    std::shared_ptr<UpdateController> controller(services::UpdatesConfiguration configuration) {
        UpdateController::configure(std::move(configuration));
        UpdateController::initializeWithoutStarting();
        return UpdateController::shared();
    }
    // Checks, and answers what a fetch then stored (nothing when it was rejected).
    std::optional<std::string> fetchAfterACheck(UpdateController& updater) {
        updater.checkForUpdate([](const auto&) {}, [](const auto&) {});
        std::optional<std::string> stored;
        updater.fetchUpdate([&](const services::UpdateFetchResult& result) { stored = result.storedName; },
                            [](const services::UpdateError&) {});
        env.settle();
        return stored;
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
    auto checkThenFetch = [&] {
        updater->checkForUpdate([](const auto&) {}, [](const auto&) {});
        updater->fetchUpdate(
            [&](const services::UpdateFetchResult& result) { answers.push_back(result.storedName); },
            [&](const services::UpdateError&) { answers.push_back("error"); });
        env.settle();
    };
    checkThenFetch();
    manifest(manifestFor("u2", "app.js", std::string(64, 'a')));
    checkThenFetch();
    EXPECT_EQ(answers, (std::vector<std::string>{"u1.bundle", "error"}));
    EXPECT_EQ(env.trace.lines(),
              (std::vector<std::string>{"updates: initialize", "updates: check -> available",
                                        "updates: fetch -> stored u1.bundle", "updates: check -> available",
                                        "updates: fetch -> rejected"}));
    EXPECT_EQ(namesIn(updates.path()), std::vector<std::string>{"u1.bundle"});
}

// The host asks for the fetch with nothing but callbacks. The fetch stores the update that the check found,
// as the check read it, whatever the source or the updates directory say by then; a forced answer finds
// nothing to store.
TEST_F(UpdateControllerTest, AFetchStoresWhatTheCheckFound) {
    const std::string otherText = "console.log('other');\n";
    const std::string otherDigest = *services::sha256OfFile(source.writeFile("other.js", otherText));
    const struct {
        std::string what;
        std::optional<Forced> forced;
        std::function<void()> meanwhile; // between the check and the fetch
        std::optional<std::string> stored;
        std::string u1Bundle; // what <updates>/u1.bundle holds at the end; empty: there is none
    } cases[] = {
        {"the manifest names another update by then", std::nullopt,
         [&] { manifest(manifestFor("u2", "other.js", otherDigest)); }, "u1.bundle", bundleText},
        {"the check's bundle changed, and the manifest with it", std::nullopt,
         [&] {
             source.writeFile("app.js", otherText);
             manifest(manifestFor("u1", "app.js", otherDigest));
         },
         std::nullopt, ""},
        {"another device stored the update", std::nullopt,
         [&] { updates.writeFile("u1.bundle", "stored by another device"); }, std::nullopt,
         "stored by another device"},
        {"the answer was forced: the source's update", Forced::available, [] {}, "u1.bundle", bundleText},
    };
    for (const auto& c : cases) {
        source.writeFile("app.js", bundleText);
        manifest(manifestFor("u1", "app.js", digest));
        auto updater = controller(
            {.updatesDirectory = updates.path(), .updateSource = source.path(), .forcedCheck = c.forced});
        env.trace.clear();
        std::optional<std::string> stored;
        updater->checkForUpdate([](const auto&) {}, [](const auto&) {});
        env.settle();
        c.meanwhile();
        updater->fetchUpdate([&](const services::UpdateFetchResult& result) { stored = result.storedName; },
                             [](const services::UpdateError&) {});
        env.settle();
        EXPECT_EQ(stored, c.stored) << c.what;
        EXPECT_EQ(env.trace.lines(),
                  (std::vector<std::string>{"updates: check -> available",
                                            c.stored ? "updates: fetch -> stored " + *c.stored
                                                     : "updates: fetch -> rejected"}))
            << c.what;
        EXPECT_EQ(namesIn(updates.path()),
                  c.u1Bundle.empty() ? std::vector<std::string>{} : std::vector<std::string>{"u1.bundle"})
            << c.what;
        if (!c.u1Bundle.empty()) {
            EXPECT_EQ(contentsOf(updates.pathOf("u1.bundle")), c.u1Bundle) << c.what;
        }
        for (const auto& name : namesIn(updates.path()))
            std::filesystem::remove(updates.pathOf(name));
    }
}

// Only an "available" answer keeps the update for the fetch. A forced answer of any other kind is given
// though the source holds an update, and the fetch after it stores nothing.
TEST_F(UpdateControllerTest, AFetchAfterAForcedAnswerOtherThanAvailableStoresNothing) {
    manifest(manifestFor("u1", "app.js", digest));
    const struct {
        Forced forced;
        std::string line;
    } cases[] = {
        {Forced::none, "updates: check -> none"},
        {Forced::rollback, "updates: check -> rollback"},
        {Forced::error, "updates: check -> error"},
        {Forced::fail, "updates: check -> fail"},
    };
    for (const auto& c : cases) {
        auto updater = controller(
            {.updatesDirectory = updates.path(), .updateSource = source.path(), .forcedCheck = c.forced});
        env.trace.clear();
        EXPECT_EQ(fetchAfterACheck(*updater), std::nullopt) << c.line;
        EXPECT_EQ(env.trace.lines(), (std::vector<std::string>{c.line, "updates: fetch -> rejected"}));
        EXPECT_TRUE(namesIn(updates.path()).empty()) << c.line;
        std::filesystem::remove(updates.pathOf("u1.bundle")); // so that each case stands on its own
    }
}

// A check forgets what an earlier one found: once the source has no update, or a manifest that cannot be
// read, the fetch after the new check stores nothing.
TEST_F(UpdateControllerTest, ANewCheckClearsWhatAnEarlierOneFound) {
    const struct {
        std::string what;
        std::function<void()> change; // after the first check
        std::string line;
    } cases[] = {
        {"the manifest is gone", [&] { std::filesystem::remove(source.pathOf("manifest.json")); },
         "updates: check -> none"},
        {"the manifest is malformed", [&] { manifest("{not json"); }, "updates: check -> error"},
    };
    for (const auto& c : cases) {
        manifest(manifestFor("u1", "app.js", digest));
        auto updater = controller({.updatesDirectory = updates.path(), .updateSource = source.path()});
        env.trace.clear();
        updater->checkForUpdate([](const auto&) {}, [](const auto&) {});
        env.settle();
        c.change();
        EXPECT_EQ(fetchAfterACheck(*updater), std::nullopt) << c.what;
        EXPECT_EQ(env.trace.lines(), (std::vector<std::string>{"updates: check -> available", c.line,
                                                               "updates: fetch -> rejected"}))
            << c.what;
        EXPECT_TRUE(namesIn(updates.path()).empty()) << c.what;
        std::filesystem::remove(updates.pathOf("u1.bundle"));
    }
}

} // namespace
