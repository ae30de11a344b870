// A PNG whose header declares 30000 x 30000 pixels, more than the readers open, reaches the real program the ways a
// user names a file: on its command line, handed to the running program by a second start, and to cv_loadimage in a
// script. Each names the file as too large, with its size.
#include <gtest/gtest.h>

#include <string>

#include "app/internal/program_run_test_support.h"
#include "formats/internal/declared_size_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;

class TooLargePicture : public cHandOverProgramTest {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = mBase + "/" + name;
        EXPECT_TRUE(WriteTestFile(path, text));
        return path;
    }
};

// Before, the command line and the hand-over opened nothing without a word (the second start called the file
// unreadable), and cv_loadimage only answered an error.
TEST_F(TooLargePicture, IsNamedWithItsSizeWhicheverWayItComes) {
    const std::vector<uint8_t> bytes = nDeclaredSizeTest::DeclaredPng(30000, 30000);
    const std::string big = Write("big.png", std::string(bytes.begin(), bytes.end()));
    const std::string tooLarge = "The picture is too large to open: 30000 x 30000 pixels.";
    const std::string told = big + "\n" + tooLarge;
    const std::string quit = Write("quit.tlx", "cv_quit\n");
    {
        SCOPED_TRACE("command line");
        auto run = Start({mProgram, big, "script=" + quit}, Environment());
        EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
        EXPECT_NE(run->Err().find(told), std::string::npos) << run->Err();
    }
    {
        SCOPED_TRACE("cv_loadimage");
        const std::string script = Write("load.tlx", "cv_loadimage \"" + big + "\"\nprint \"Q load:\" result\ncv_quit\n");
        auto run = Start({mProgram, "script=" + script}, Environment());
        EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
        EXPECT_TRUE(InOrder(run->Err(), {told, "Q load: ERROR"})) << run->Err();
    }
    {
        SCOPED_TRACE("hand-over");
        auto first = StartFirst();
        auto second = Start({mProgram, big}, Environment());
        EXPECT_EQ(second->WaitForExit(kPatience), 1) << second->Err();
        EXPECT_NE(second->Err().find("did not open " + big + ": " + tooLarge), std::string::npos) << second->Err();
        EXPECT_NE(first->Err().find(told), std::string::npos) << first->Err();
        ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "end.tlx", "cv_quit\n"));
    }
}

} // namespace
