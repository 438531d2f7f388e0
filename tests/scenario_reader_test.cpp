// The scenario reader: one line at a time, the room of a long line given back, and a line too long to take
// passed over to the next.
#include "support/temporary_directory.h"

#include "platform/device/context.h"
#include "platform/device/scenario_error.h"
#include "platform/device/scenario_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScenarioReaderTest, ALongLineLeavesNoRoomBehindForTheLinesAfterIt) {
    test::TemporaryDirectory folder;
    const std::string longLine(std::size_t{2} << 20, 'x');
    device::ScenarioReader reader(folder.writeFile("s.scenario", "#" + longLine + "\nwait 0\n"));
    std::string line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line.size(), longLine.size() + 1);
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, "wait 0");
    EXPECT_LT(line.capacity(), longLine.size());
    EXPECT_FALSE(reader.next(line));
}

TEST(ScenarioReaderTest, ALineTooLongToTakeIsAnErrorAndTheNextCallReadsTheLineAfterIt) {
    test::TemporaryDirectory folder;
    const std::string tooLong(device::maxLineBytes + (std::size_t{1} << 20), '#');
    device::ScenarioReader reader(folder.writeFile("s.scenario", "a\n" + tooLong + "\nlaunch"));
    std::string line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_THROW(reader.next(line), device::ScenarioError);
    EXPECT_EQ(reader.lineNumber(), 2u);
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, "launch");
    EXPECT_EQ(reader.lineNumber(), 3u);
    EXPECT_FALSE(reader.failed());
    EXPECT_FALSE(reader.next(line));
}

} // namespace
