// The choice of the bundle to launch: the controller's launch asset, else the newest ".bundle", else the
// newest ".jsbundle" of the updates directory, else none.
#include "app/app_controller_wrapper.h"
#include "platform/foundation/file_manager.h"
#include "platform/services/update_controller.h"
#include "support/environment.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

namespace {

// A test name from a case's description.
const auto caseName = [](const auto& info) {
    // Every character other than a letter or digit becomes an underscore, as a test name needs, so
    // "a 255-byte name" becomes "a_255_byte_name". The cast to unsigned char keeps std::isalnum
    // defined for bytes above 127.
    std::string name = info.param.what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
};

using namespace std::chrono_literals;
using foundation::Date;
using foundation::FileAttributes;
using foundation::FileManager;
using services::UpdateController;

// A date of 2023, and dates shortly after it.
constexpr Date base(1'700'000'000s);
// Base seconds plus an offset that Date carries into whole seconds, so after(1000s) is 1000 s past
// base and after(300ms) is within base's second.
constexpr Date after(std::chrono::nanoseconds offset) {
    return Date(base.secondsSince1970(), offset);
}
// New Year 2264, past the reach of signed 64-bit nanoseconds since 1970 (April 2262), and 2446, near the end
// of what ext4 holds.
constexpr std::chrono::seconds start2264 = 9'277'718'400s;
constexpr std::chrono::seconds start2446 = 15'021'158'400s;

// The destructor undoes the default file manager and controller configuration a test installed
// through static calls, so neither leaks into the next test.
class LaunchBundleSelectionTest : public ::testing::Test {
  protected:
    ~LaunchBundleSelectionTest() override {
        FileManager::setDefaultManager(nullptr);
        UpdateController::configure({});
    }

    // Only configures and starts updates through the wrapper; the controller itself starts later,
    // on the first launch-asset request.
    void useController(services::UpdatesConfiguration configuration) {
        UpdateController::configure(std::move(configuration));
        ui::Application application;
        AppControllerWrapper::startUpdatesWithApplication(application, std::nullopt);
    }
    void useUpdatesDirectory() { useController({.updatesDirectory = updates.path()}); }

    void file(const std::string& name, Date modified) {
        updates.writeFile(name, "bundle");
        updates.setModificationTime(name, modified);
    }

    // Answers the chosen entry's name relative to the updates directory, after checking the URL is
    // a file URL whose path starts with that directory and a slash.
    std::optional<std::string> chosen() {
        auto url = AppControllerWrapper::getLaunchAssetUrl();
        if (!url)
            return std::nullopt;
        EXPECT_TRUE(url->isFileURL());
        EXPECT_EQ(url->path().rfind(updates.path() + "/", 0), 0u) << url->path();
        return url->path().substr(updates.path().size() + 1);
    }

    test::Environment env;
    test::TemporaryDirectory updates;
};

// Lists what the test says, in that order; answers attributes from a table (a missing entry fails).
class FakeFileManager : public FileManager {
  public:
    std::optional<foundation::DirectoryListing>
    contentsOfDirectoryAtPath(const std::string&, foundation::FileError*) const override {
        // Counted before the check, so a failed listing counts too.
        ++listings;
        if (!listing)
            return std::nullopt;
        foundation::DirectoryListing names;
        for (const auto& name : *listing)
            names.append(name);
        return names;
    }
    std::optional<FileAttributes> attributesOfItemAtPath(const std::string& path,
                                                         foundation::FileError*) const override {
        // The last path component is recorded and looked up; with no slash, rfind gives npos and
        // npos + 1 wraps to 0, so the whole path is used.
        reads.push_back(path.substr(path.rfind('/') + 1));
        auto found = attributes.find(reads.back());
        if (found == attributes.end())
            return std::nullopt;
        return found->second;
    }

    std::optional<std::vector<std::string>> listing;
    std::map<std::string, FileAttributes> attributes;
    // Mutable because the overridden methods are const.
    mutable int listings = 0;
    mutable std::vector<std::string> reads;
};

// Attributes holding only a modification date.
FileAttributes dated(Date modified) {
    return {{foundation::NSFileModificationDate, modified}};
}

TEST_F(LaunchBundleSelectionTest, LaunchAssetWinsAndTheDirectoryIsNotListed) {
    auto fake = std::make_shared<FakeFileManager>();
    fake->listing = std::vector<std::string>{"newer.bundle"};
    // The fake offers a newer bundle, so only the launch asset taking precedence explains the
    // answer below.
    fake->attributes["newer.bundle"] = dated(after(1000s));
    FileManager::setDefaultManager(fake);
    const std::string asset = updates.writeFile("asset file.js", "x");
    useController({.updatesDirectory = updates.path(), .launchAsset = asset});

    EXPECT_EQ(AppControllerWrapper::getLaunchAssetUrl(), foundation::URL::fileURLWithPath(asset));
    // The directory is never listed once a launch asset exists.
    EXPECT_EQ(fake->listings, 0);
}

TEST_F(LaunchBundleSelectionTest, StartsTheControllerBeforeReadingIt) {
    // The controller knows neither its launch asset nor its updates directory until it has started.
    const std::string asset = updates.writeFile("asset.js", "x");
    file("x.bundle", base);
    const struct {
        services::UpdatesConfiguration configuration;
        std::string answer;
    } cases[] = {
        {{.launchAsset = asset}, asset},
        {{.updatesDirectory = updates.path()}, updates.pathOf("x.bundle")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Cleared each case so the trace shows only this case's controller calls.
        env.trace.clear();
        useController(c.configuration);
        // Configuring and starting through the wrapper has not yet started the controller.
        ASSERT_FALSE(UpdateController::shared()->isStarted());
        EXPECT_EQ(AppControllerWrapper::getLaunchAssetUrl(), foundation::URL::fileURLWithPath(c.answer));
        EXPECT_TRUE(UpdateController::shared()->isStarted());
        AppControllerWrapper::getLaunchAssetUrl();
        // Two requests, yet the controller is initialized and started once.
        EXPECT_EQ(env.trace.lines(), (std::vector<std::string>{"updates: initialize", "updates: start"}));
    }
}

TEST_F(LaunchBundleSelectionTest, NoLaunchAssetAndNoUpdatesDirectoryAnswersNone) {
    useController({});
    EXPECT_EQ(AppControllerWrapper::getLaunchAssetUrl(), std::nullopt);
}

struct Entry {
    std::string name;
    Date modified;
    // Entries are plain files unless a case says otherwise.
    enum Kind { file, directory, link } kind = file;
};

struct DirectoryCase {
    const char* what;
    std::vector<Entry> entries;
    std::optional<std::string> expected;
};

class SelectionOnDiskTest : public LaunchBundleSelectionTest,
                            public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(SelectionOnDiskTest, ChoosesTheNewestOfThePassThatQualifies) {
    const auto& entries = GetParam().entries;
    for (const auto& entry : entries) {
        switch (entry.kind) {
        case Entry::file:
            updates.writeFile(entry.name, "bundle");
            break;
        case Entry::directory:
            updates.makeDirectory(entry.name);
            break;
        case Entry::link:
            // The link points to a missing target, so only the link's own date can count.
            updates.makeSymbolicLink(entry.name, updates.pathOf("missing-target"));
            break;
        }
    }
    // Dated once everything exists: making an entry inside a folder changes the folder's date.
    for (const auto& entry : entries)
        updates.setModificationTime(entry.name, entry.modified);
    useUpdatesDirectory();
    EXPECT_EQ(chosen(), GetParam().expected);
}

const std::string longName = std::string(248, 'n') + ".bundle"; // 255 bytes, the longest a name can be

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionOnDiskTest,
    ::testing::Values(
        DirectoryCase{
            "bundle before a newer jsbundle", {{"a.bundle", base}, {"b.jsbundle", after(100s)}}, "a.bundle"},
        DirectoryCase{"only a jsbundle", {{"b.jsbundle", base}, {"notes.txt", after(9s)}}, "b.jsbundle"},
        DirectoryCase{"newest bundle",
                      {{"old.bundle", base}, {"new.bundle", after(5s)}, {"mid.bundle", after(2s)}},
                      "new.bundle"},
        DirectoryCase{"upper-case suffix", {{"A.BUNDLE", base}}, std::nullopt},
        DirectoryCase{
            "suffix not at the end", {{"a.bundle.tmp", base}, {"a.jsbundle.part", base}}, std::nullopt},
        DirectoryCase{"only mixed-case suffixes", {{"a.Bundle", base}, {"b.JSBUNDLE", base}}, std::nullopt},
        DirectoryCase{"name exactly .bundle", {{".bundle", base}}, ".bundle"},
        DirectoryCase{
            "hidden names count", {{".hidden.bundle", after(1s)}, {"shown.bundle", base}}, ".hidden.bundle"},
        DirectoryCase{"a directory counts",
                      {{"x.bundle", base}, {"y.bundle", after(1s), Entry::directory}},
                      "y.bundle"},
        DirectoryCase{"the listing does not recurse",
                      {{"sub", base, Entry::directory},
                       {"sub/deeper.bundle", after(9s)},
                       {"x.bundle", after(1s), Entry::directory},
                       {"x.bundle/inner.bundle", after(9s)},
                       {"top.bundle", base}},
                      "x.bundle"},
        DirectoryCase{"a link is judged by itself",
                      {{"dangling.bundle", after(1s), Entry::link}, {"x.bundle", base}},
                      "dangling.bundle"},
        DirectoryCase{
            "a fraction of a second", {{"a.bundle", after(300ms)}, {"b.bundle", after(700ms)}}, "b.bundle"},
        DirectoryCase{"one nanosecond", {{"b.bundle", after(1ns)}, {"a.bundle", base}}, "b.bundle"},
        DirectoryCase{
            "a date after 2262", {{"old.bundle", base}, {"new.bundle", Date(start2264)}}, "new.bundle"},
        DirectoryCase{"one nanosecond in 2446",
                      {{"b.bundle", Date(start2446, 2ns)}, {"a.bundle", Date(start2446, 1ns)}},
                      "b.bundle"},
        DirectoryCase{"before 1970 and after",
                      {{"1960.bundle", Date(-315'619'200s)},
                       {"1969.bundle", Date(-1s, 999'999'999ns)},
                       {"1970.bundle", Date(0s)}},
                      "1970.bundle"},
        DirectoryCase{"names with spaces and odd bytes",
                      {{"with space.bundle", base}, {"caf\xe9\xff.bundle", after(1s)}},
                      "caf\xe9\xff.bundle"},
        DirectoryCase{"a 255-byte name", {{longName, after(1s)}, {"short.bundle", base}}, longName},
        DirectoryCase{"an empty directory", {}, std::nullopt}),
    caseName);

TEST_F(LaunchBundleSelectionTest, AnUnlistableDirectoryAnswersNone) {
    // Neither a missing path nor a plain file can be listed, and both answer none.
    for (const std::string& directory : {updates.pathOf("missing"), updates.writeFile("plain-file", "x")}) {
        useController({.updatesDirectory = directory});
        EXPECT_EQ(AppControllerWrapper::getLaunchAssetUrl(), std::nullopt) << directory;
    }
    auto fake = std::make_shared<FakeFileManager>(); // a listing that fails, however the test runs
    FileManager::setDefaultManager(fake);
    useUpdatesDirectory();
    EXPECT_EQ(AppControllerWrapper::getLaunchAssetUrl(), std::nullopt);
    // The listing was tried exactly once.
    EXPECT_EQ(fake->listings, 1);
}

TEST_F(LaunchBundleSelectionTest, AnEntryRemovedAfterTheListingIsSkipped) {
    // Lists the real directory, then removes one entry before its attributes are read.
    struct Racing : FileManager {
        std::string doomed;
        std::optional<foundation::DirectoryListing>
        contentsOfDirectoryAtPath(const std::string& path, foundation::FileError* error) const override {
            auto names = FileManager::contentsOfDirectoryAtPath(path, error);
            std::remove(doomed.c_str());
            return names;
        }
    };
    file("gone.bundle", after(10s));
    file("kept.bundle", base);
    auto racing = std::make_shared<Racing>();
    racing->doomed = updates.pathOf("gone.bundle");
    FileManager::setDefaultManager(racing);
    useUpdatesDirectory();
    // gone.bundle is the newer one, so kept.bundle wins only because the vanished entry is
    // skipped.
    EXPECT_EQ(chosen(), "kept.bundle");
}

struct FakeCase {
    std::string what;
    std::vector<std::string> listing;
    std::map<std::string, FileAttributes> attributes;
    std::optional<std::string> expected;
    // Names whose attributes were read, in the order read.
    std::vector<std::string> reads; // attribute reads, in order
};

class SelectionWithFakeTest : public LaunchBundleSelectionTest,
                              public ::testing::WithParamInterface<FakeCase> {};

TEST_P(SelectionWithFakeTest, FollowsTheListing) {
    auto fake = std::make_shared<FakeFileManager>();
    fake->listing = GetParam().listing;
    fake->attributes = GetParam().attributes;
    FileManager::setDefaultManager(fake);
    useUpdatesDirectory();
    EXPECT_EQ(chosen(), GetParam().expected);
    // One listing per request, and attribute reads exactly as the case expects.
    EXPECT_EQ(fake->listings, 1);
    EXPECT_EQ(fake->reads, GetParam().reads);
}

// The modification date is present but holds a string, not a Date.
const FileAttributes notADate{{foundation::NSFileModificationDate, std::string("yesterday")}};
// Attributes with a size and no modification date.
const FileAttributes noDate{{foundation::NSFileSize, std::uint64_t{6}}};

// An older bundle, then twenty-four of one date: enough of them that a sort that is not stable puts another
// of the ties first (two ties are too few to show it).
FakeCase manyEqualDates() {
    // old.bundle, listed first, is older, so the answer must come from the ties.
    FakeCase tie{"many equal dates: the first listed", {"old.bundle"}, {{"old.bundle", dated(base)}}, {}, {}};
    for (int i = 0; i < 24; ++i) {
        const std::string name = "tie" + std::to_string(i) + ".bundle";
        tie.listing.push_back(name);
        tie.attributes[name] = dated(after(1s));
    }
    // tie0.bundle, the first of the ties in listing order.
    tie.expected = tie.listing[1];
    // Every entry is a .bundle, so each is read once, in listing order.
    tie.reads = tie.listing;
    return tie;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionWithFakeTest,
    ::testing::Values(
        FakeCase{"ties go to the first listed",
                 {"b.bundle", "a.bundle"},
                 {{"a.bundle", dated(base)}, {"b.bundle", dated(base)}},
                 "b.bundle",
                 {"b.bundle", "a.bundle"}},
        FakeCase{"ties in the other order",
                 {"a.bundle", "b.bundle"},
                 {{"a.bundle", dated(base)}, {"b.bundle", dated(base)}},
                 "a.bundle",
                 {"a.bundle", "b.bundle"}},
        manyEqualDates(),
        FakeCase{"an unreadable bundle leaves the jsbundle",
                 {"a.bundle", "b.jsbundle"},
                 {{"b.jsbundle", dated(base)}},
                 "b.jsbundle",
                 {"a.bundle", "b.jsbundle"}},
        FakeCase{
            "no date, a value that is no date, or no attributes at all",
            {"a.bundle", "b.bundle", "c.bundle", "d.jsbundle"},
            {{"a.bundle", noDate}, {"b.bundle", notADate}, {"c.bundle", {}}, {"d.jsbundle", dated(base)}},
            "d.jsbundle",
            {"a.bundle", "b.bundle", "c.bundle", "d.jsbundle"}},
        FakeCase{"the second pass only when the first finds nothing",
                 {"x.jsbundle", "a.bundle"},
                 {{"x.jsbundle", dated(after(1s))}, {"a.bundle", dated(base)}},
                 "a.bundle",
                 {"a.bundle"}},
        FakeCase{
            "nothing qualifies", {"a.bundle", "b.jsbundle"}, {}, std::nullopt, {"a.bundle", "b.jsbundle"}}),
    caseName);

// Two candidates of one kind that share their second, the newer listed first or last: only the fraction can
// tell them apart, and a tie would go to the first listed.
struct SubSecondCase {
    // Which suffix both candidates share.
    std::string suffix;
    // How far the newer is past the older, always less than a second.
    std::chrono::nanoseconds apart;
};
const SubSecondCase subSecondCases[] = {
    {".bundle", 1ns},
    {".bundle", 999'999'998ns},
    {".jsbundle", 1ns},
    {".jsbundle", 400ms},
};

std::vector<FakeCase> subSecondFakeCases() {
    std::vector<FakeCase> cases;
    for (const auto& c : subSecondCases)
        for (const bool newerFirst : {true, false}) {
            const std::string older = "older" + c.suffix, newer = "newer" + c.suffix;
            const std::vector<std::string> listing =
                newerFirst ? std::vector{newer, older} : std::vector{older, newer};
            cases.push_back({c.suffix + " " + std::to_string(c.apart.count()) + " ns apart, newer listed " +
                                 (newerFirst ? "first" : "last"),
                             listing,
                             {{older, dated(after(1ns))}, {newer, dated(after(1ns + c.apart))}},
                             newer,
                             listing});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SubSecond, SelectionWithFakeTest, ::testing::ValuesIn(subSecondFakeCases()),
                         caseName);

// On disk the file system orders the listing: the candidate listed last is made the newer, so that only the
// nanoseconds the file system keeps can make it win.
TEST_F(LaunchBundleSelectionTest, OnDiskTheNanosecondsDecide) {
    // Each case makes its two files, reads the order the file system lists them in, and dates the
    // second listed newer, so winning needs the stored nanoseconds.
    for (const auto& c : subSecondCases) {
        SCOPED_TRACE(c.suffix + " " + std::to_string(c.apart.count()) + " ns apart");
        updates.writeFile("a" + c.suffix, "bundle");
        updates.writeFile("b" + c.suffix, "bundle");
        const auto listed = FileManager::defaultManager().contentsOfDirectoryAtPath(updates.path(), nullptr);
        ASSERT_TRUE(listed);
        ASSERT_EQ(listed->size(), 2u);
        const std::string first((*listed)[0]), last((*listed)[1]);
        updates.setModificationTime(first, after(1ns));
        updates.setModificationTime(last, after(1ns + c.apart));
        useUpdatesDirectory();
        EXPECT_EQ(chosen(), last);
        // Both files are removed so the next case starts from an empty directory.
        std::filesystem::remove(updates.pathOf(first));
        std::filesystem::remove(updates.pathOf(last));
    }
}

TEST_F(LaunchBundleSelectionTest, EachRequestLooksAgain) {
    file("first.bundle", base);
    useUpdatesDirectory();
    EXPECT_EQ(chosen(), "first.bundle");
    // Added after the first answer and without configuring again, it is still found: each request
    // lists and dates anew.
    file("second.bundle", after(1s));
    EXPECT_EQ(chosen(), "second.bundle");
}

} // namespace
