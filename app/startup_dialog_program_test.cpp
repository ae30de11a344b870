// The built program without a display: [Startup] Mode=1 asks for the start-up dialog, yet a headless run never shows
// it (nobody could answer it): the start goes on with a project of the page defaults, which a script reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/internal/program_run_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;

class StartupDialogHeadless : public cHandOverProgramTest {};

TEST_F(StartupDialogHeadless, ModeOneStartsWithoutTheDialog) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Startup]\nMode=1\n[Config]\nPageWidth=320\nPageHeight=240\n"
                                               "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"));
    auto first = StartFirst();
    const std::string answer = mBase + "/project.txt";
    RunByHandOver(*first, "info.tlx",
                  "cv_projectinfo\ninfo=result\ncv_writetextfile Create \"" + answer + "\" info\ncv_quit\n");
    const std::string info = ReadTestFile(answer);
    EXPECT_NE(info.find(" 320 240 "), std::string::npos) << info << "\n" << first->Err();
}

} // namespace
