// The text tool's lean from a script, as the running program draws with it: a lean near 2^31 makes every letter reach
// across the page, and an outline stamped with such letters took seconds for each hundred pixels of it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/internal/program_run_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;

class TextLeanProgram : public cProgramRunTest {};

TEST_F(TextLeanProgram, AnOutlineDrawnWithTheLeanHeldEndsFast) {
    const std::string script = mBase + "/lean.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_vfsize 100\ncv_texttool italic 1e9\nprint \"Q start\"\n"
                                      "cv_circle 100 100 1000 0\nprint \"Q done\"\ncv_quit\n"));
    auto run = Start({mProgram, script}, Environment());
    ASSERT_TRUE(WaitFor([&] { return (run->Out() + run->Err()).find("Q start") != std::string::npos; }, kPatience, kQuickStep))
        << run->Out() << run->Err();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitFor([&] { return (run->Out() + run->Err()).find("Q done") != std::string::npos; }, std::chrono::seconds(2),
                        kQuickStep))
        << run->Out();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
}

} // namespace
