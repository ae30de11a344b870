// The button lines that act on the program's own state: the light table and the line smoothing take their settings
// texts, a colour button is made from the pens (with an icon file in the set's "icons" folder, and a name asked when
// the line says so), a tool-box bin entry opens as a new panel each time, and identifiers that match nothing change
// nothing. The editor's descriptions name what the lines refer to.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/internal/screen_test_support.h"
#include "image/rgba_block.h"
#include "panels/custom/custom_panel.h"
#include "panels/lighttable/light_table_script.h"
#include "panels/lighttable/light_table_settings.h"
#include "platform/testing/temp_folder.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/line_smoothing.h"

namespace {

namespace fs = std::filesystem;
namespace nUI = nBase::nUserInteraction;

// The pens the colour buttons read.
class cLinePens : public nToolNeighbours::cNeighbourHooks {
public:
    const cRGBAPixel* GetAPenColour() override { return &a; }
    const cRGBAPixel* GetBPenColour() override { return &b; }
    cRGBAPixel a{10, 20, 200, 255}; // B, G, R, A: red 200
    cRGBAPixel b{150, 40, 5, 255};
};

const char* gLineName = nullptr; // the name typed, null for Cancel
bool AnswerLineName(const cWString&, cWString& value) {
    if (gLineName == nullptr)
        return false;
    value = Wide(gLineName);
    return true;
}

constexpr const char* kBinId = "0a1b2c3d-0000-4000-8000-00000000beef";

class CustomPanelLinesTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        fs::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        mSet = Narrow(cConfigManager::Get()->GetSetFolder().GetText());
        nToolNeighbours::InstallHooks(&mPens);
        nUI::SetTextHook(AnswerLineName);
        mPanel = new cCustomPanel();
    }
    void TearDown() override {
        while (!CustomPanelList().empty())
            delete CustomPanelList().front();
        nUI::SetTextHook(nullptr);
        nToolNeighbours::InstallHooks(nullptr);
        FreeToolKindTools();
        DestroyToolKinds();
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }

    bool RunLine(const char16_t* line) {
        cCustomPanelElement runner;
        runner.kind = kCustomPanelButton;
        return runner.Run(mPanel, cWString(line), 0);
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cLinePens mPens;
    cCustomPanel* mPanel = nullptr;
    std::string mSet;
};

TEST_F(CustomPanelLinesTest, SettingsLinesReachTheLightTableAndTheLineSmoothing) {
    EXPECT_FALSE(RunLine(u"LTable:Density 37 "));
    EXPECT_NE(Narrow(GetLightTableText(GetLightTableSettings())).find("Density 37 "), std::string::npos);
    // Lower case works as the capitalised prefix; the blank after the colon belongs to the prefix.
    EXPECT_FALSE(RunLine(u"line smoothing: Type pulledstring Value 6 IsActive 1"));
    EXPECT_EQ(GetDrawSmoothing().Type, kSmoothingPulledString);
    EXPECT_EQ(GetDrawSmoothing().Value, 6.0);
    EXPECT_EQ(GetDrawSmoothing().IsActive, 1);
    cWString restore;
    DrawSmoothingText(cWString(u"Type average Value 2 IsActive 0"), restore);
}

TEST_F(CustomPanelLinesTest, ColourButtonsComeFromThePens) {
    const struct {
        const char16_t* line;
        const char* name; // the answer to the name prompt (null: Cancel)
        size_t buttons;   // buttons of the panel afterwards
        std::vector<std::string> lines;
        std::string text;
    } cases[] = {
        {u"GrabColor:ABPen", nullptr, 1, {"ColorA: 200 20 10", "ColorB: 5 40 150"}, ""},
        {u"grabcolor:bpen", nullptr, 2, {"ColorB: 5 40 150"}, ""},
        {u"GrabColor:APenWithName", "Crimson", 3, {"ColorA: 200 20 10"}, "Crimson"},
        {u"GrabColor:ABPenWithName", nullptr, 3, {}, ""}, // cancelled: nothing more
        {u"GrabColor:Other", nullptr, 4, {}, ""},         // a button with a transparent icon and no lines
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(cWString(c.line)));
        gLineName = c.name;
        EXPECT_FALSE(RunLine(c.line));
        ASSERT_EQ(mPanel->elements.size(), c.buttons);
        const cCustomPanelElement& made = mPanel->elements.back();
        if (c.line == std::u16string_view(u"GrabColor:ABPenWithName"))
            continue;
        EXPECT_EQ(made.kind, kCustomPanelButton);
        EXPECT_EQ(Narrow(made.text), c.text);
        std::vector<std::string> lines;
        for (int32_t i = 0; i < made.commands.Count(); ++i)
            lines.push_back(Narrow(made.commands[i]));
        EXPECT_EQ(lines, c.lines);
        // The icon was written as a DEEP file of the set's icon folder and reads back through the icon cache.
        ASSERT_EQ(Narrow(made.iconName).rfind("_", 0), 0u);
        EXPECT_TRUE(fs::is_regular_file(mSet + "/icons/" + Narrow(made.iconName)));
        std::unique_ptr<cRGBABlock> icon(GetCustomPanelIcon(made.iconName));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->Width(), 23);
        EXPECT_EQ(icon->Height(), 23);
    }
    // ABPen: the A pen's disc in the middle, the B pen's colour in the corners.
    std::unique_ptr<cRGBABlock> both(GetCustomPanelIcon(mPanel->elements[0].iconName));
    EXPECT_EQ(both->At(11, 11), mPens.a);
    EXPECT_EQ(both->At(0, 0), mPens.b);
    std::unique_ptr<cRGBABlock> blank(GetCustomPanelIcon(mPanel->elements[3].iconName));
    EXPECT_EQ(blank->At(11, 11), (cRGBAPixel{0, 0, 0, 0}));
}

TEST_F(CustomPanelLinesTest, AToolBoxBinEntryOpensAsANewPanelEachTime) {
    ASSERT_TRUE(WriteTestFile(mSet + "/toolbox.bin",
                              std::string("[ToolBoxBin]\ncount=1\nauid 0=") + kBinId + "\nname 0=Inks\n[" + kBinId +
                                  "]\n_name=Ink Box\n_count=1\n0_type=1\n0_text=Ink\n0_count=1\n"
                                  "0_cmd0=Nop:x\n"));
    const cWString line = cWString(u"CustomBox:") + Wide(kBinId);
    cCustomPanelElement element;
    EXPECT_EQ(Narrow(DescribeCustomPanelCommand(element, line)), Narrow(GetLocalizedText(51050)) + "Inks");
    const size_t before = CustomPanelList().size();
    RunLine(line.Text());
    RunLine(line.Text());
    ASSERT_EQ(CustomPanelList().size(), before + 2) << "two runs, two panels";
    const cCustomPanel* opened = CustomPanelList().back();
    EXPECT_EQ(Narrow(opened->name), "Ink Box");
    ASSERT_EQ(opened->elements.size(), 1u);
    EXPECT_EQ(Narrow(opened->elements[0].text), "Ink");
    EXPECT_TRUE(opened->IsOpen());
    // An identifier the bin does not list opens nothing; its description is the text alone.
    const cWString other = cWString(u"CustomBox:0a1b2c3d-0000-4000-8000-000000000000");
    RunLine(other.Text());
    EXPECT_EQ(CustomPanelList().size(), before + 2);
    EXPECT_EQ(Narrow(DescribeCustomPanelCommand(element, other)), Narrow(GetLocalizedText(51050)));
}

TEST_F(CustomPanelLinesTest, ToolLinesSelectEvenWhenNothingMatches) {
    // A tool preset or brush preset that is not there changes nothing, but the lines still count as tool selections.
    EXPECT_TRUE(RunLine(u"CTool:0a1b2c3d-0000-4000-8000-000000000001"));
    EXPECT_TRUE(RunLine(u"CBTool:0a1b2c3d-0000-4000-8000-000000000002"));
    EXPECT_FALSE(RunLine(u"Stack:0a1b2c3d-0000-4000-8000-000000000003"));
    EXPECT_TRUE(fs::is_directory(mSet + "/CustomPanel"));
    cCustomPanelElement element;
    EXPECT_EQ(Narrow(DescribeCustomPanelCommand(element, cWString(u"Tool:cv_pen size 3 name Fine opacity 5"))),
              Narrow(GetLocalizedText(51045)) + "Fine");
}

} // namespace
