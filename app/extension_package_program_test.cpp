// The built program handed extension packages on its command line: packages carry no signature, so one without, or
// with an entry of that name holding other bytes, is not refused but goes on to its item list (which a run without a
// screen leaves unanswered: nothing is installed).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/internal/program_run_test_support.h"
#include "foundation/file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/tar_archive.h"
#include "foundation/wide_string.h"

namespace {

namespace fs = std::filesystem;
using namespace nProgramRunTest;

class ExtensionPackageProgramTest : public cProgramRunTest {};

TEST_F(ExtensionPackageProgramTest, APackageWithoutASignatureGoesOnToItsItemListFromTheCommandLine) {
    const std::string cases[] = {"unsigned", "other-bytes"};
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        const std::string package = mBase + "/" + name + ".crvx";
        {
            cFileBasic output;
            ASSERT_EQ(output.OpenWrite(PathOf(package)), 0);
            cTarWriter writer(&output, true);
            cFileMemory config("[Papers]\nkind=Paper.Dir\n", 25);
            cFileMemory paper("paper", 5);
            // A signature of other bytes: valid Base64, wrong for this package.
            cFileMemory signature("QUJDRA==\n", 9);
            EXPECT_EQ(writer.AddFile(cWString(u"config.txt"), &config), 0);
            EXPECT_EQ(writer.AddDirectory(cWString(u"Papers")), 0);
            EXPECT_EQ(writer.AddFile(cWString(u"Papers/p.png"), &paper), 0);
            if (name == "other-bytes") {
                EXPECT_EQ(writer.AddFile(cWString(u"signature.sig"), &signature), 0);
            }
            EXPECT_EQ(writer.Finish(), 0);
        }
        auto run = Start({mProgram, package}, Environment());
        // The selection dialog's reinstall switch.
        ASSERT_TRUE(WaitFor(
            [&] {
                return (run->Out() + run->Err()).find("Remove and install the selected items again") !=
                       std::string::npos;
            },
            kPatience))
            << "out: " << run->Out() << "\nerr: " << run->Err();
        EXPECT_EQ((run->Out() + run->Err()).find("This extension package is not installed"), std::string::npos);
        EXPECT_EQ(run->Stop(), 0) << run->Err();
        EXPECT_FALSE(fs::exists(mConfigHome + "/crv studio 11/default/papers"));
        EXPECT_EQ(ReadTestFile(ConfigSetFile()).find("InstalledExtensions"), std::string::npos);
    }
}

} // namespace
