#include "mainwindow/diagnostic_timings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "mainwindow/display_demos.h"
#include "platform/testing/temp_folder.h"

namespace {

TEST(DiagnosticTimings, Double2IntRoundsToTheNearestInteger) {
    const struct {
        // 2.5 and 3.5 pin ties going to the even neighbour; 1.6 and -1.6 would fail if the
        // fraction were merely cut off.
        double x;
        int32_t expected;
    } cases[] = {{0.0, 0}, {1.4, 1}, {1.6, 2}, {-1.6, -2}, {2.5, 2}, {3.5, 4}, {123456.49, 123456}, {-0.4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Double2Int(c.x), c.expected) << c.x;
    EXPECT_FLOAT_EQ(FloatInv(4.0f), 0.25f);
}

std::vector<std::string> gTimingMessages;
std::string gTimingFolder; // the chooser's answer; empty for Cancel

bool ChooseTimingFolder(cWString& path, const cWString& title, const cWString&) {
    EXPECT_EQ(Narrow(title), "Set test folder");
    if (gTimingFolder.empty())
        return false;
    path = Wide(gTimingFolder);
    return true;
}

// The last run really writes and reads 1 GiB, so the temporary folder needs that much room.
TEST(DiagnosticTimings, TheDiskTimingWritesAndReadsInTheChosenFolderAndLeavesNothing) {
    cTempFolder folder;
    ASSERT_TRUE(WriteTestFile(folder.Path() + "/plain.txt", "x"));
    nBase::nUserInteraction::SetWarningHook(
        [](const cWString& message, const cWString&) { gTimingMessages.push_back(Narrow(message)); });
    SetTimingFolderChooser(ChooseTimingFolder);
    // Cancel, and a chosen path that is no folder, end the timing before any work.
    for (const std::string& answer : {std::string(), folder.Path() + "/plain.txt", folder.Path() + "/missing"}) {
        gTimingMessages.clear();
        gTimingFolder = answer;
        RunDiagnosticTiming(32);
        EXPECT_TRUE(gTimingMessages.empty()) << answer;
    }
    gTimingMessages.clear();
    gTimingFolder = folder.Path();
    RunDiagnosticTiming(32);
    // One notice and one result. The result starts with a folder path and holds measured speeds,
    // so only its fixed parts are compared.
    ASSERT_EQ(gTimingMessages.size(), 2u);
    EXPECT_EQ(gTimingMessages[0], "Bench read/write()");
    EXPECT_NE(gTimingMessages[1].find(":\nWrite() "), std::string::npos) << gTimingMessages[1];
    EXPECT_NE(gTimingMessages[1].find(" MB/s\nRead() "), std::string::npos) << gTimingMessages[1];
    int32_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        left += entry.path().filename() != "plain.txt" ? 1 : 0;
    EXPECT_EQ(left, 0) << "the scratch file goes when it is closed";
    // The hook and the chooser are global to the program and would otherwise carry over into later
    // tests.
    SetTimingFolderChooser(nullptr);
    nBase::nUserInteraction::SetWarningHook(nullptr);
}

} // namespace
