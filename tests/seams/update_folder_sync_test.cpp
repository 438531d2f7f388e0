// Whether a fetched bundle's name is made durable. Nothing on disk shows whether a folder was synced, so this
// program links the update source with an fsync of its own that records, at each call, whether it syncs a
// folder and whether the bundle already has its name, and that can make the folder's sync fail.
#include "platform/services/sha256.h"
#include "platform/services/update_source.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

namespace {

struct Sync {
    bool folder;
    bool bundleNamed;
    bool operator==(const Sync&) const = default;
};

std::vector<Sync> syncs;
std::string watchedBundle; // the path whose presence each sync records
bool folderSyncFails = false;

} // namespace

extern "C" int fsync(int fd) {
    struct stat status;
    const bool folder = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
    syncs.push_back({folder, ::access(watchedBundle.c_str(), F_OK) == 0});
    if (folder && folderSyncFails) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

class UpdateFolderSyncTest : public ::testing::Test {
  protected:
    UpdateFolderSyncTest() {
        watchedBundle = updates.pathOf("u1.bundle");
        syncs.clear();
    }
    ~UpdateFolderSyncTest() override { folderSyncFails = false; }

    std::optional<std::string> fetch() const {
        return services::UpdateSource(source.path()).fetch(found, updates.path());
    }

    test::TemporaryDirectory source, updates;
    const services::UpdateManifest found{
        "u1", "app.js", *services::sha256OfFile(source.writeFile("app.js", "console.log('update');\n"))};
};

// The copy is synced before it is named, and the folder once it holds the name.
TEST_F(UpdateFolderSyncTest, TheStoredNameIsMadeDurable) {
    EXPECT_EQ(fetch(), "u1.bundle");
    EXPECT_EQ(syncs, (std::vector<Sync>{{false, false}, {true, true}}));
}

// A name that may be lost in a crash is taken back: the fetch stores nothing.
TEST_F(UpdateFolderSyncTest, AFolderThatCannotBeSyncedKeepsNothing) {
    folderSyncFails = true;
    EXPECT_EQ(fetch(), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_empty(updates.path()));
}

} // namespace
