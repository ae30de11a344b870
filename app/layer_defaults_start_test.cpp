// The built program keeps the defaults of new layers in its configuration set: it writes them when it ends and
// reads them when it starts again.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/internal/program_run_test_support.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"

namespace {

using namespace nProgramRunTest;

class ProgramLayerDefaults : public cProgramRunTest {
protected:
    cFilePath ConfigPath() const { return cFilePath(MultiByteToWString(ConfigSetFile().c_str(), 0)); }

    std::map<std::string, std::string> LayerDefaults() const {
        const cConfigFile config(ConfigPath());
        std::map<std::string, std::string> values;
        for (const char* key :
             {"AutoBreakInstance", "AutoStretchLayer", "Group", "PreBehavior", "PostBehavior", "LockPosition"}) {
            values[key] = cNarrowText(config.GetValue(u"LayerDefault", MultiByteToWString(key, 0))).Data();
        }
        return values;
    }
};

TEST_F(ProgramLayerDefaults, AreSavedAtExitAndReadAtTheNextStart) {
    RunOnce();
    const std::map<std::string, std::string> builtIn = {
        {"AutoBreakInstance", "1"}, {"AutoStretchLayer", "1"}, {"Group", "0"},
        {"PreBehavior", "0"},       {"PostBehavior", "3"},     {"LockPosition", "1"}};
    EXPECT_EQ(LayerDefaults(), builtIn);

    // The user's values are read at the next start: they are what that run writes back at its end.
    const std::map<std::string, std::string> chosen = {
        {"AutoBreakInstance", "0"}, {"AutoStretchLayer", "1"}, {"Group", "5"},
        {"PreBehavior", "2"},       {"PostBehavior", "1"},     {"LockPosition", "0"}};
    {
        cConfigFile config(ConfigPath());
        for (const auto& [key, value] : chosen) {
            config.SetString(u"LayerDefault", MultiByteToWString(key.c_str(), 0), MultiByteToWString(value.c_str(), 0));
        }
        ASSERT_EQ(config.Save(), 0);
    }
    RunOnce();
    EXPECT_EQ(LayerDefaults(), chosen);
}

} // namespace
