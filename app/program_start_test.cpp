// The built program started as a user would start it (headless, with its own configuration and runtime folders):
// what the first start makes, and the starts that must stop before a window opens.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace nProgramRunTest;

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : mode_t(-1);
}

// The targets of the program's open descriptors.
std::vector<std::string> OpenFiles(pid_t pid) {
    std::vector<std::string> targets;
    std::error_code error;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        targets.push_back(fs::read_symlink(it->path(), ignored).string());
    }
    return targets;
}

class ProgramStartTest : public cProgramRunTest {
protected:
    std::unique_ptr<cProgramRun> Run(const std::string& program, const std::string& configHome,
                                     const std::string& temp) {
        return Start({program}, Environment(configHome, temp));
    }

    // A copy of the installation whose data folder the case changes; the program is linked (or copied) into it, so
    // that it finds that installation as its own.
    std::string PrivateInstallation(const std::function<void(const std::string& data)>& change) {
        const fs::path runtime = CORVANA_RUNTIME_DIR;
        // Beside the build's installation, so that the program can be linked rather than copied.
        if (!mInstallFolder) {
            cScopedEnv besideTheBuild("TMPDIR", runtime.parent_path().string());
            mInstallFolder = std::make_unique<cTempFolder>();
        }
        const std::string folder = mInstallFolder->Path() + "/install";
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder + "/data");
        std::error_code error;
        fs::copy(runtime / "Default Config", folder + "/Default Config", fs::copy_options::recursive, error);
        EXPECT_FALSE(error) << error.message();
        for (const char* name : {"signature_key.pem", "english.corvana.loc", "english.corvana.loc.sig"})
            fs::copy_file(runtime / "data" / name, folder + "/data/" + name, error);
        change(folder + "/data");
        const std::string program = folder + "/CorvanaStudio";
        fs::create_hard_link(mProgram, program, error);
        if (error)
            fs::copy_file(mProgram, program, error);
        EXPECT_FALSE(error) << error.message();
        return program;
    }

    std::unique_ptr<cTempFolder> mInstallFolder;
};

TEST_F(ProgramStartTest, FirstStartMakesThePrivateSettingsAndRunsUntilAskedToEnd) {
    auto run = Run(mProgram, mConfigHome, mTemp);
    ASSERT_TRUE(
        WaitFor([&] { return run->Out().find("CRV Studio 11 (11.0.8-64 bits)") != std::string::npos; }, kPatience))
        << "out: " << run->Out() << "\nerr: " << run->Err();
    ASSERT_TRUE(run->IsRunning());

    const std::string root = mConfigHome + "/crv studio 11";
    EXPECT_EQ(ModeOf(root), 0700u);
    EXPECT_EQ(ModeOf(root + "/default"), 0700u);
    EXPECT_TRUE(fs::is_regular_file(root + "/system.ini"));
    EXPECT_TRUE(fs::is_regular_file(root + "/default/config.ini"));

    // The disk block store is open: its backing file (unnamed) is held in the temporary folder.
    bool storeOpen = false;
    for (const std::string& target : OpenFiles(run->Pid()))
        storeOpen = storeOpen || target.rfind(mTemp + "/", 0) == 0;
    EXPECT_TRUE(storeOpen) << ::testing::PrintToString(OpenFiles(run->Pid()));

    ASSERT_EQ(kill(run->Pid(), SIGTERM), 0);
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
}

TEST_F(ProgramStartTest, StartsThatCannotGoOnEndBeforeTheWindow) {
    struct cCase {
        const char* name;
        std::function<std::string()> program; // prepares the case, gives the program to start
        std::string configHome;
        std::string temp;
        std::string message; // in standard error
    };
    const std::string plain = mProgram;
    const std::vector<cCase> cases = {
        {"no localisation file",
         [this] {
             return PrivateInstallation([](const std::string& data) { fs::remove(data + "/english.corvana.loc"); });
         },
         mConfigHome, mTemp, "file not found"},
        {"forged localisation file",
         [this] {
             return PrivateInstallation([](const std::string& data) {
                 const std::string file = data + "/english.corvana.loc";
                 WriteTestFile(file, ReadTestFile(file) + "$1001 \"Forged\"\n");
             });
         },
         mConfigHome, mTemp, "file not found"},
        {"configuration root on a read-only file system", [plain] { return plain; }, "/proc", mTemp,
         "cannot be made or written"},
        {"a file in place of the configuration root",
         [this, plain] {
             WriteTestFile(mBase + "/blocked/crv studio 11", "x");
             return plain;
         },
         mBase + "/blocked", mTemp, "cannot be made or written"},
        {"no folder takes the disk block store", [plain] { return plain; }, mConfigHome, "/proc", "disk cache"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove_all(mConfigHome, ignored);
        const std::string program = c.program();
        auto run = Run(program, c.configHome, c.temp);
        // It ends by itself: the main loop, which runs until it is asked to end, never started.
        EXPECT_EQ(run->WaitForExit(kPatience), 1) << run->Err();
        EXPECT_NE(run->Err().find(c.message), std::string::npos) << run->Err();
        EXPECT_EQ(run->Out().find("CRV Studio 11 ("), std::string::npos) << run->Out();
    }
}

} // namespace
