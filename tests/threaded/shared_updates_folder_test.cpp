// Two devices share one updates folder: each fetch's clean-up runs while the other device's copy is being
// written.
#include "platform/services/sha256.h"
#include "platform/services/update_source.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

TEST(SharedUpdatesFolderTest, AFetchInProgressSurvivesTheOtherDevicesCleanUps) {
    const test::TemporaryDirectory source, updates;
    // Long enough to write and sync that the other device cleans up many times meanwhile.
    const std::string digest = *services::sha256OfFile(source.writeFile("big.js", std::string(4 << 20, 'x')));
    source.writeFile("small.js", "x");
    std::atomic<bool> done = false;
    std::atomic<int> cleanUps = 0;
    std::thread otherDevice([&] {
        // Its fetches store nothing, as the digest never matches, but each one cleans up first.
        const services::UpdateSource otherSource(source.path());
        while (!done) {
            otherSource.fetch({"other", "small.js", std::string(64, '0')}, updates.path());
            ++cleanUps;
        }
    });
    const services::UpdateSource thisSource(source.path());
    for (const std::string id : {"u1", "u2", "u3"})
        EXPECT_EQ(thisSource.fetch({id, "big.js", digest}, updates.path()), id + ".bundle");
    done = true;
    otherDevice.join();
    EXPECT_GT(cleanUps, 0);
    for (const std::string id : {"u1", "u2", "u3"})
        EXPECT_EQ(std::filesystem::file_size(updates.pathOf(id + ".bundle")), 4u << 20);
}

} // namespace
