// The built program keeps its colour scheme in the configuration set: the default scheme is written when it ends,
// and a scheme found there is read at the next start and written back as read.
#include <gtest/gtest.h>

#include <string>

#include "app/internal/program_run_test_support.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"

namespace {

using namespace nProgramRunTest;

class ProgramColorScheme : public cProgramRunTest {
protected:
    cFilePath ConfigPath() const { return cFilePath(MultiByteToWString(ConfigSetFile().c_str(), 0)); }

    std::string Value(const char16_t* key) const {
        const cConfigFile config(ConfigPath());
        return cNarrowText(config.GetValue(u"SysColors", key)).Data();
    }
};

TEST_F(ProgramColorScheme, IsSavedAtExitAndReadAtTheNextStart) {
    RunOnce();
    EXPECT_EQ(Value(u"mDesktopBackground"), "72 72 72 255");
    EXPECT_EQ(Value(u"mTooltipBackground"), "137 168 168 255");

    {
        cConfigFile config(ConfigPath());
        config.SetString(u"SysColors", u"mDesktopBackground", u"10 20 30 255");
        ASSERT_EQ(config.Save(), 0);
    }
    RunOnce();
    EXPECT_EQ(Value(u"mDesktopBackground"), "10 20 30 255");
    EXPECT_EQ(Value(u"mTooltipBackground"), "137 168 168 255");
}

} // namespace
