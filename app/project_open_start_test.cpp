// The built program opens the project files named on its command line and tells the user about the ones it could
// not read whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/internal/program_run_test_support.h"

namespace {

using namespace nProgramRunTest;

class ProgramProjectOpen : public cProgramRunTest {
protected:
    // A project file written by the program itself (the seeds of the project reader's fuzz target).
    std::string CopyProject(const std::string& seed, const std::string& name) {
        const std::string target = mBase + "/" + name;
        std::filesystem::copy_file(std::string(CORVANA_SOURCE_DIR) + "/fuzz/corpus/project_file/" + seed, target);
        return target;
    }

    static size_t Count(const std::string& text, const std::string& part) {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }
};

TEST_F(ProgramProjectOpen, NamedProjectsOpenAndDamagedOnesAreReported) {
    const std::string whole = CopyProject("two_shots", "whole.crvp");
    const std::string damaged = CopyProject("damaged_clip", "damaged.crvp");
    const std::string junk = mBase + "/junk.crvp";
    std::ofstream(junk) << "not a project at all";

    auto run = Start({mProgram, whole, damaged, junk}, Environment());
    ASSERT_TRUE(WaitFor([&] { return run->Out().find("CRV Studio 11 (") != std::string::npos; }, kPatience))
        << "out: " << run->Out() << "\nerr: " << run->Err();
    // The warnings come after the version line, when the files are opened; wait for the last one.
    EXPECT_TRUE(WaitFor([&] { return run->Err().find("junk.crvp") != std::string::npos; }, kPatience)) << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();

    const std::string err = run->Err();
    EXPECT_EQ(Count(err, "The project was opened incomplete"), 1u) << err;
    EXPECT_EQ(Count(err, "The project could not be opened: " + junk), 1u) << err;
    EXPECT_EQ(Count(err, "whole.crvp"), 0u) << err;
    EXPECT_EQ(Count(err, "could not be opened: " + damaged), 0u) << err;
}

} // namespace
