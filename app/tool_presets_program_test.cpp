// The built program and the tool presets: what a run finds in the settings for each tool (its current settings and
// its bin) is what the tool works with, and the end of the run writes it back; presets that the program cannot read
// stay in the settings and are named to the user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"

namespace {

using namespace nProgramRunTest;

std::string PresetValueText(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

class ProgramToolPresets : public cProgramRunTest {
protected:
    cFilePath SettingsPath() const { return cFilePath(MultiByteToWString(ConfigSetFile().c_str(), 0)); }
    std::string Saved(const std::string& section, const std::string& key) const {
        cConfigFile config(SettingsPath());
        return PresetValueText(
            config.GetString(MultiByteToWString(section.c_str(), 0), MultiByteToWString(key.c_str(), 0), u"<missing>"));
    }
    static std::string Current(int32_t kind) { return "tooltype " + std::to_string(kind) + "-0"; }
    static std::string Preset(int32_t kind, int32_t index) {
        return "tooltype " + std::to_string(kind) + "-" + std::to_string(index);
    }
};

// The tools and the one setting each test changes between two runs.
const struct cPresetCase {
    int32_t kind;
    const char* key;
    const char* value;
} kPresetCases[] = {
    {0, "Radius", "7.00"},      // airbrush
    {2, "Radius", "3.50"},      // pen, the tool current at start
    {3, "Radius", "12.00"},     // wet brush
    {13, "Radius", "4.00"},     // eraser
    {9, "Size", "37.50"},       // text tool
    {1001, "Gap", "3"},         // flood fill
    {1007, "ratio", "2.500000"} // crop
};

// Runs driven by scripts that the second start hands over, on the same settings from run to run.
class ProgramToolPresetsByScript : public cHandOverProgramTest {
protected:
    std::string ActiveShape() const {
        cConfigFile config(cFilePath(MultiByteToWString(ConfigSetFile().c_str(), 0)));
        return PresetValueText(config.GetString(u"MainPanel", u"ShapeInfoActive", u"<missing>"));
    }
};

} // namespace

// A first run writes each tool's settings; the test changes one setting of each, in the current settings and in a
// bin preset made from them; the next run reads both and writes them back, the other settings as they were.
TEST_F(ProgramToolPresets, EachToolsSettingsAndBinComeBackInTheNextRun) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\n"));
    ASSERT_NO_FATAL_FAILURE(RunOnce());
    std::string untouched[std::size(kPresetCases)];
    {
        cConfigFile config(SettingsPath());
        for (size_t i = 0; i < std::size(kPresetCases); ++i) {
            const cPresetCase& c = kPresetCases[i];
            SCOPED_TRACE(c.kind);
            const cWString current = MultiByteToWString(Current(c.kind).c_str(), 0);
            ASSERT_TRUE(config.HasSection(current));
            const cWString key = MultiByteToWString(c.key, 0);
            ASSERT_TRUE(config.HasKey(current, key));
            EXPECT_NE(PresetValueText(config.GetString(current, key, u"")), c.value);
            config.SetString(current, key, MultiByteToWString(c.value, 0));
            // A setting the test leaves alone: the mode, which every one of these tools writes.
            untouched[i] = PresetValueText(config.GetString(current, u"Mode", u"<missing>"));
            const cWString preset = MultiByteToWString(Preset(c.kind, 1).c_str(), 0);
            config.SetString(preset, key, MultiByteToWString(c.value, 0));
            config.SetString(MultiByteToWString(("tooltype " + std::to_string(c.kind)).c_str(), 0), u"num", u"1");
        }
        ASSERT_EQ(config.Save(), 0);
    }
    for (int32_t run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_NO_FATAL_FAILURE(RunOnce());
        for (size_t i = 0; i < std::size(kPresetCases); ++i) {
            const cPresetCase& c = kPresetCases[i];
            SCOPED_TRACE(c.kind);
            EXPECT_EQ(Saved(Current(c.kind), c.key), c.value);
            EXPECT_EQ(Saved(Current(c.kind), "Mode"), untouched[i]);
            EXPECT_EQ(Saved("tooltype " + std::to_string(c.kind), "num"), "1");
            EXPECT_EQ(Saved(Preset(c.kind, 1), c.key), c.value);
            // The bin preset was read into a whole tool, which writes all its settings.
            EXPECT_EQ(Saved(Preset(c.kind, 1), "Mode"), untouched[i]);
        }
    }
}

// The auto-paint tool's current settings and its bin preset come back through a run: what the settings give is read,
// every missing key keeps its default, and the end of the run writes all the keys back.
TEST_F(ProgramToolPresets, TheAutoPaintToolsSettingsComeBackThroughARun) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\n[tooltype 1010]\nnum=1\n"
                                               "[tooltype 1010-0]\nSquareSize=40\nScribblesOpacity=0.25\n"
                                               "[tooltype 1010-1]\nRigidity=60\nGridColor=10 20 30\n"));
    auto run = Start({mProgram}, Environment());
    ASSERT_TRUE(WaitFor([&] { return run->Out().find("CRV Studio 11 (") != std::string::npos; }, kPatience))
        << "out: " << run->Out() << "\nerr: " << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
    EXPECT_EQ(Saved("tooltype 1010", "num"), "1");
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"tooltype 1010-0", "SquareSize", "40"},
        {"tooltype 1010-0", "ScribblesOpacity", "0.250000"},
        {"tooltype 1010-0", "Rigidity", "25"},
        {"tooltype 1010-0", "ContentOpacity", "0.500000"},
        {"tooltype 1010-0", "RegisterLocked", "1"},
        {"tooltype 1010-0", "GridColor", "0 128 255"},
        {"tooltype 1010-0", "OutlinesColor", "0 128 0 255"},
        {"tooltype 1010-0", "DisplayOutlines", "0"},
        {"tooltype 1010-1", "Rigidity", "60"},
        {"tooltype 1010-1", "GridColor", "10 20 30"},
        {"tooltype 1010-1", "SquareSize", "16"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Saved(c.section, c.key), c.value) << c.section << " " << c.key;
    }
}

// A panel left on the tool bin comes back on the bin at the next start, which the end of that run writes back.
TEST_F(ProgramToolPresets, ThePanelLeftOnTheToolBinOpensOnItAtStart) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\n[ToolsReq]\nTABS=1\n"));
    ASSERT_NO_FATAL_FAILURE(RunOnce());
    EXPECT_EQ(Saved("ToolsReq", "Display"), "ON");
    EXPECT_EQ(Saved("ToolsReq", "TABS"), "1");
}

// The flood shape stays chosen in the main panel from one run to the next, while the tools' start makes the last
// brush kind (the pen) current: the fill tool must still be the one the next run's flood commands and clicks reach.
// Each run's script answers with the fill setting that the run before left, and sets another.
TEST_F(ProgramToolPresetsByScript, TheFloodShapeChosenInOneRunStillFillsInTheNext) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\n"));
    const struct {
        const char* set;
        const char* answer; // the fill tool's answer: the value before the change
    } runs[] = {
        {"includelines 1", "Q shape: includelines 0 "},
        {"includelines 0", "Q shape: includelines 1 "},
        {"includelines 1", "Q shape: includelines 0 "},
    };
    for (size_t i = 0; i < std::size(runs); ++i) {
        SCOPED_TRACE(i);
        auto first = StartFirst();
        ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "flood.tlx",
                                              std::string("cv_setactiveshape flood ") + runs[i].set +
                                                  "\nprint \"Q shape:\" result\ncv_quit\n"));
        EXPECT_EQ(Answers(first->Err()), std::vector<std::string>{runs[i].answer}) << first->Err();
        EXPECT_EQ(ActiveShape(), "19");
    }
}
