// A new temporary file whose name is taken from it before the fetch locks it, as another device's clean-up
// can do between the file's creation and its lock. This program links the update source with a flock of its
// own that, at its first call, first removes the file under its name or puts another file there, and keeps
// the removed file open to see what is written into it. The fetch must then neither write into the file that
// no name holds nor name the other file as the bundle.
#include "platform/services/sha256.h"
#include "platform/services/update_source.h"
#include "support/folder_contents.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

enum class Meddling { none, remove, replace };

Meddling meddling = Meddling::none; // what the next call does first
std::string taken;                  // the name taken from a file
int removed = -1;                   // that file, still open

const std::string othersText = "written by another device";

} // namespace

extern "C" int flock(int fd, int operation) noexcept {
    std::error_code unknown;
    const auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), unknown);
    const Meddling now = std::exchange(meddling, Meddling::none);
    if (now != Meddling::none && !unknown) {
        taken = path.filename().string();
        removed = ::dup(fd);
        ::unlink(path.c_str());
        if (now == Meddling::replace)
            std::ofstream(path, std::ios::binary) << othersText;
    }
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}

namespace {

using test::contentsOf;
using test::namesIn;

const std::string bundleText = "console.log('update');\n";

// The fetch sees that its new file lost its name. It may make another under a fresh name and store the
// bundle, byte for byte, or store nothing; it writes nothing into the file that lost its name, and leaves
// the other device's file as it is.
TEST(UpdateLockRaceTest, ATemporaryThatLosesItsNameBeforeItsLockIsNotWritten) {
    for (const Meddling first : {Meddling::remove, Meddling::replace}) {
        const bool replaced = first == Meddling::replace;
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        const test::TemporaryDirectory source, updates;
        const services::UpdateManifest found{"u1", "app.js",
                                             *services::sha256OfFile(source.writeFile("app.js", bundleText))};
        meddling = first;

        const auto stored = services::UpdateSource(source.path()).fetch(found, updates.path());
        const int orphan = std::exchange(removed, -1);
        ASSERT_GE(orphan, 0);
        struct stat status;
        EXPECT_EQ(::fstat(orphan, &status), 0);
        EXPECT_EQ(status.st_size, 0);
        ::close(orphan);
        EXPECT_EQ(taken.rfind(".download-", 0), 0u) << taken;
        std::vector<std::string> expected;
        if (replaced)
            expected.push_back(taken);
        if (stored) {
            EXPECT_EQ(stored, "u1.bundle");
            EXPECT_EQ(contentsOf(updates.pathOf("u1.bundle")), bundleText);
            expected.push_back("u1.bundle");
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(updates.path()), expected);
        if (replaced) {
            EXPECT_EQ(contentsOf(updates.pathOf(taken)), othersText);
        }
    }
}

} // namespace
