// A script run by the headless program: its text file, requester and host commands answer without a window, a
// write is refused when the console question gets no yes, and cv_quit ends the program with exit code 0.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/internal/program_run_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
namespace fs = std::filesystem;

class HostScriptProgram : public cProgramRunTest {};

TEST_F(HostScriptProgram, AScriptAsksOnTheConsoleAndQuits) {
    const std::string input = mBase + "/in.txt";
    ASSERT_TRUE(WriteTestFile(input, "first line\nsecond line\n"));
    const std::string made = mBase + "/made.txt";
    const std::string script = mBase + "/host.tlx";
    // Each word of a command line is an expression: the paths go in as quoted strings.
    const std::string quotedInput = "\"" + input + "\"";
    // Standard input is empty: the write question and the number requester count as refused and cancelled.
    ASSERT_TRUE(WriteTestFile(script, "cv_readtextfile 1 " + quotedInput +
                                          "\n"
                                          "print \"read:\" result\n"
                                          "cv_writetextfile Create \"" +
                                          made +
                                          "\" hello\n"
                                          "print \"write:\" result\n"
                                          "cv_writetextfile Exists " +
                                          quotedInput +
                                          "\n"
                                          "print \"exists:\" result\n"
                                          "cv_reqnum 5 0 10 \"How many\"\n"
                                          "print \"number:\" result\n"
                                          "cv_nop \"kept as it is\"\n"
                                          "print \"nop:\" result\n"
                                          "cv_background \"color\" 1 2 3\n"
                                          "cv_background\n"
                                          "print \"background:\" result\n"
                                          "cv_quit\n"));
    auto run = Start({mProgram, "script=" + script}, Environment());
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    const std::string err = run->Err();
    EXPECT_TRUE(InOrder(err, {"read: 1 second line", "write: Forbidden", "exists: " + input, "number: Cancel",
                              "nop: kept as it is", "background: color 1 2 3"}))
        << err;
    EXPECT_FALSE(fs::exists(made));
}

} // namespace
