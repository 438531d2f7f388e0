// The store of a fetched bundle on a file system without the exclusive rename. This program links the update
// source with a renameat2 of its own that records each call and refuses it, as such a file system does: the
// fetch then names its copy with a new link, which is never made in place of a stored bundle.
#include "platform/services/sha256.h"
#include "platform/services/update_source.h"
#include "support/folder_contents.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Rename {
    std::string from;
    std::string to;
    unsigned int flags;
};

std::vector<Rename> renames;
int refusal = EINVAL; // the error of every call

} // namespace

extern "C" int renameat2(int, const char* from, int, const char* to, unsigned int flags) noexcept {
    renames.push_back({from, to, flags});
    errno = refusal;
    return -1;
}

namespace {

using test::contentsOf;
using test::namesIn;

const std::string bundleText = "console.log('update');\n";

class UpdateRenameFallbackTest : public ::testing::Test {
  protected:
    UpdateRenameFallbackTest() { renames.clear(); }
    ~UpdateRenameFallbackTest() override { refusal = EINVAL; }

    std::optional<std::string> fetch() const {
        return services::UpdateSource(source.path()).fetch(found, updates.path());
    }
    // The fetch asked for the exclusive rename of a temporary name to the bundle's, once.
    void expectOneExclusiveRename() const {
        ASSERT_EQ(renames.size(), 1u);
        EXPECT_EQ(renames[0].from.rfind(".download-", 0), 0u) << renames[0].from;
        EXPECT_EQ(renames[0].to, "u1.bundle");
        EXPECT_EQ(renames[0].flags, unsigned{RENAME_NOREPLACE});
    }

    test::TemporaryDirectory source, updates;
    const services::UpdateManifest found{"u1", "app.js",
                                         *services::sha256OfFile(source.writeFile("app.js", bundleText))};
};

// Refused as unsupported (EINVAL, or ENOSYS from an older kernel), the rename is done by a link: the bundle
// is stored and its temporary name is gone. Any other refusal is no reason to link, and stores nothing.
TEST_F(UpdateRenameFallbackTest, AnUnsupportedExclusiveRenameStoresThroughALink) {
    const struct {
        int refusal;
        bool stores;
    } cases[] = {{EINVAL, true}, {ENOSYS, true}, {EIO, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.refusal));
        refusal = c.refusal;
        renames.clear();
        EXPECT_EQ(fetch(), c.stores ? std::optional<std::string>("u1.bundle") : std::nullopt);
        expectOneExclusiveRename();
        EXPECT_EQ(namesIn(updates.path()),
                  c.stores ? std::vector<std::string>{"u1.bundle"} : std::vector<std::string>{});
        if (c.stores) {
            EXPECT_EQ(contentsOf(updates.pathOf("u1.bundle")), bundleText);
        }
        std::filesystem::remove(updates.pathOf("u1.bundle"));
    }
}

// The link is refused where the name is taken: the stored bundle stays byte for byte, and the copy's
// temporary name goes.
TEST_F(UpdateRenameFallbackTest, TheLinkNeverReplacesAStoredBundle) {
    updates.writeFile("u1.bundle", "stored before");
    EXPECT_EQ(fetch(), std::nullopt);
    expectOneExclusiveRename();
    EXPECT_EQ(namesIn(updates.path()), std::vector<std::string>{"u1.bundle"});
    EXPECT_EQ(contentsOf(updates.pathOf("u1.bundle")), "stored before");
}

} // namespace
