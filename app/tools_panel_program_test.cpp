// The built program and the tools panel's settings: the panel that the settings show at start is still there when the
// program closes, which writes "Display" = "ON" for the next start; a panel kept off at start writes nothing over the
// stored value. The panel's place and tabs are written in every case.
#include <gtest/gtest.h>

#include <string>

#include "app/internal/program_run_test_support.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/wide_string.h"

namespace {

using namespace nProgramRunTest;

class ProgramToolsPanel : public cProgramRunTest {
protected:
    std::string Saved(const char16_t* key) const {
        cConfigFile config(cFilePath(MultiByteToWString(ConfigSetFile().c_str(), 0)));
        return Narrow(config.GetString(u"ToolsReq", key, u"<missing>"));
    }
};

} // namespace

TEST_F(ProgramToolsPanel, ThePanelShownAtStartIsRememberedWhenTheProgramCloses) {
    const struct {
        const char* stored;  // the "ToolsReq" section before the run
        const char* display; // "Display" after it
    } cases[] = {
        // The first start shows the panel.
        {"", "ON"},
        // Letter case does not matter when reading; the program writes the value back in its own form, which it
        // only does when the panel that the start opened still exists at the end.
        {"[ToolsReq]\nDisplay=on\n", "ON"},
        {"[ToolsReq]\nDisplay=OFF\n", "OFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), std::string("[Main]\n") + c.stored));
        ASSERT_NO_FATAL_FAILURE(RunOnce());
        EXPECT_EQ(Saved(u"Display"), c.display);
        EXPECT_EQ(Saved(u"TABS"), "0");
        EXPECT_EQ(Saved(u"KeepToolBinMode"), "0");
        EXPECT_EQ(Saved(u"WIN_X"), "1");
        EXPECT_EQ(Saved(u"WIN_Y"), "415");
    }
}
