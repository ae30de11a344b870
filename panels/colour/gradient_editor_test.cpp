// The gradient library and editor: the library read from and written to the configuration with its limits, the
// actions that step through it, the editor's tables and interpolation, the strips' presses and drags, ".grd" files
// written, read back, refused when damaged and not written over without consent, and the range script commands.
#include "panels/colour/gradient_editor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/file/project_file.h"
#include "effects/values/gradient.h"
#include "effects/values/gradient_file.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "platform/testing/temp_folder.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"

namespace {

std::vector<std::string>& GradientWarnings() {
    static std::vector<std::string> warnings;
    return warnings;
}

void CatchGradientWarning(const cWString& message, const cWString&) {
    GradientWarnings().push_back(Narrow(message));
}

const cWString& GradientText(uint32_t id) {
    static std::map<uint32_t, cWString> texts;
    auto [at, added] = texts.try_emplace(id, id == 9582321 || id == 9582320 ? cWString::Format(u"text %d: %%ls", id)
                                                                            : cWString::Format(u"text %d", id));
    return at->second;
}

// Menus answer the queued choices; file questions answer the queued path.
class cGradientAnswers : public nGradientEditor::cGradientEditorHooks {
public:
    int32_t PopupMenu(cAIMenu& menu, int32_t current) override {
        (void)menu;
        lastCurrent = current;
        if (menuAnswers.empty())
            return -1;
        const int32_t answer = menuAnswers.front();
        menuAnswers.erase(menuAnswers.begin());
        return answer;
    }
    bool ChooseFile(const cWString& title, bool save, cWString& path) override {
        (void)title;
        saves.push_back(save);
        if (file.IsEmpty())
            return false;
        path = file;
        return true;
    }
    std::vector<int32_t> menuAnswers;
    int32_t lastCurrent = -2;
    cWString file;
    std::vector<bool> saves;
};

class cOverwriteAnswer : public nProjectFile::cProjectFileHooks {
public:
    bool ConfirmOverwrite(const cFilePath& path) override {
        asked.push_back(Narrow(path.GetText()));
        return allow;
    }
    bool allow = false;
    std::vector<std::string> asked;
};

class GradientEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        nBase::nUserInteraction::SetWarningHook(&CatchGradientWarning);
        nBase::nUserInteraction::SetLocalizedTextHook(&GradientText);
        nGradientEditor::InstallHooks(&mAnswers);
        nProjectFile::InstallHooks(&mOverwrite);
        GradientWarnings().clear();
        WriteTestFile(mFolder / "install/Default Config/config.ini", "[Main]\n");
        std::filesystem::create_directories(mFolder / "root");
        cConfigManager* manager = cConfigManager::Get();
        manager->Initialise(PathOf(mFolder / "install"), Wide(mFolder / "root"));
        ASSERT_NE(manager->ConfigFile(), nullptr);
    }
    void TearDown() override {
        SaveGradientSettings();
        for (const char* name : {"cv_rangegrab", "cv_rangeset", "cv_rangeclear", "cv_rangenoise"})
            SetCommandHandler(name, nullptr);
        cConfigManager::Destroy();
        nProjectFile::InstallHooks(nullptr);
        nGradientEditor::InstallHooks(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
    }
    static void Set(const char16_t* key, const char16_t* value) { SetConfigString(u"Gradient", key, value); }
    static std::string Get(const cWString& section, const char16_t* key) {
        return Narrow(GetConfigString(section, key, u"<none>"));
    }
    static cGradient& Current() { return *GetCurrentGradient(); }
    static std::string Run(const std::string& command) { return Narrow(RunCommandToString(Wide(command))); }
    // A gradient of two fixed stops, opaque at both ends.
    static cGradient TwoStops(uint32_t left, uint32_t right) {
        cGradient g(0);
        g.ColorStopAt(0) = {0.0, 0.5, cGradient::kStopFixed, left};
        g.ColorStopAt(1) = {1.0, 0.5, cGradient::kStopFixed, right};
        return g;
    }

    cTempFolder mFolder;
    cGradientAnswers mAnswers;
    cOverwriteAnswer mOverwrite;
};

// A first start yields the eight built-in gradients, the first current and the panel closed; stored values outside
// their ranges are brought back into them; the library written over a longer one leaves the old sections, and the
// next start reads only the stored number.
TEST_F(GradientEditorTest, TheLibraryIsReadAndWrittenWithinItsLimits) {
    LoadGradientSettings();
    ASSERT_NE(GetSharedGradientPanel(), nullptr);
    EXPECT_EQ(GetGradientList().size(), 8u);
    EXPECT_EQ(GetCurrentGradientIndex(), 0);
    EXPECT_FALSE(IsGradientPanelShown());
    EXPECT_EQ(GetGradientUserColor(), 0xFFFF0000u);

    // Three gradients written where eight were: sections 3 to 7 stay, the next start reads three.
    SelectNextGradient();
    SaveGradientSettings();
    EXPECT_EQ(Get(u"Gradient", u"NumGradient"), "8");
    EXPECT_EQ(Get(u"Gradient", u"PosGradient"), "1");
    EXPECT_EQ(Get(u"Gradient", u"Display"), "OFF");
    Set(u"NumGradient", u"3");
    Set(u"PosGradient", u"-3");
    Set(u"WIN_W", u"100");
    Set(u"WIN_X", u"-5");
    Set(u"Color", u"0 128 255");
    LoadGradientSettings();
    EXPECT_EQ(GetGradientList().size(), 3u);
    EXPECT_EQ(GetCurrentGradientIndex(), 0);
    EXPECT_EQ(GetSharedGradientPanel()->GetRect().width, kGradientEditorMinWidth);
    EXPECT_EQ(GetSharedGradientPanel()->GetRect().x, 10);
    EXPECT_EQ(GetGradientUserColor(), 0xFF0080FFu);
    SaveGradientSettings();
    EXPECT_NE(Get(u"Gradient 4", u"NumPC"), "<none>");
    EXPECT_EQ(Get(u"Gradient", u"NumGradient"), "3");

    // Stored at the end of the int range: the width held to 4096, the place moved back onto the screen.
    Set(u"WIN_W", u"2147483647");
    Set(u"WIN_X", u"2147483647");
    Set(u"WIN_Y", u"2147483647");
    LoadGradientSettings();
    EXPECT_EQ(GetSharedGradientPanel()->GetRect().width, 4096);
    EXPECT_LT(GetSharedGradientPanel()->GetRect().x, 2147483647);

    // A stored gradient that cannot be drawn is left out; a library with none left gets the built-in list.
    Set(u"NumGradient", u"1");
    SetConfigString(u"Gradient 0", u"NumPC", u"1");
    LoadGradientSettings();
    EXPECT_EQ(GetGradientList().size(), 8u);
}

// The step actions wrap round; the reset restores the built-in list; invert mirrors the current gradient.
TEST_F(GradientEditorTest, TheActionsStepThroughTheLibraryAndWrapRound) {
    // Without the shared panel nothing happens and the getters answer nothing.
    SelectNextGradient();
    EXPECT_EQ(GetGradientColorTable(), nullptr);
    EXPECT_EQ(GetGradientNoise(), 0);
    EXPECT_EQ(CloseGradientPanel(), 0);

    LoadGradientSettings();
    SelectPreviousGradient();
    EXPECT_EQ(GetCurrentGradientIndex(), 7);
    SelectNextGradient();
    EXPECT_EQ(GetCurrentGradientIndex(), 0);
    SelectNextGradient();
    SelectNextGradient();
    ResetGradientList();
    EXPECT_EQ(GetCurrentGradientIndex(), 0);
    EXPECT_EQ(GetGradientList().size(), 8u);

    Current() = TwoStops(0xFFFF0000u, 0xFF0000FFu);
    InvertCurrentGradient();
    const uint32_t* table = GetGradientColorTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0], 0xFF0000FFu);
    EXPECT_GE((table[255] >> 16) & 0xFF, 0xFEu);
    EXPECT_LE(table[255] & 0xFF, 1u);

    // The tools' menu: the current one preselected, a choice made current, a cancel changing nothing.
    mAnswers.menuAnswers = {3, -1};
    ChooseCurrentGradient();
    EXPECT_EQ(mAnswers.lastCurrent, 0);
    EXPECT_EQ(GetCurrentGradientIndex(), 3);
    ChooseCurrentGradient();
    EXPECT_EQ(GetCurrentGradientIndex(), 3);
}

// The editor's tables: fixed red ends give red everywhere with an alpha table equal to it; an opacity ramp from 255
// to 0 halves at the middle (127, then 126); a midpoint of 0 counts as 0.01.
TEST_F(GradientEditorTest, TheTablesFollowTheStopsAndMidpoints) {
    cGradient g = TwoStops(0xFFFF0000u, 0xFFFF0000u);
    std::unique_ptr<cPanelGradientEditor> editor(cPanelGradientEditor::MakeLibraryPanel());
    editor->SetGradient(&g);
    editor->ComputeTables();
    for (int32_t i : {0, 100, 255}) {
        EXPECT_EQ(editor->ColorTable()[i], 0xFFFF0000u) << i;
        const cRGBAPixel p = editor->AlphaTable()[i];
        EXPECT_EQ(p.r, 255);
        EXPECT_EQ(p.a, 255);
    }
    g.OpacityStopAt(1).opacity = 0;
    editor->ComputeTables();
    EXPECT_EQ(editor->AlphaTable()[127].a, 127);
    EXPECT_EQ(editor->AlphaTable()[128].a, 126);

    EXPECT_EQ(InterpolateAlpha(0.0, 255, 0.5, 1.0, 0, 0.5), 127);
    // Just past the left stop with midpoint 0 the colour is already the average of black and white.
    EXPECT_EQ(InterpolateColor(0.0, 0xFF000000u, 0.0, 1.0, 0xFFFFFFFFu, 0.011), 0xFF7F7F7Fu);
    EXPECT_EQ(InterpolateColor(0.0, 0xFF000000u, 0.5, 1.0, 0xFFFFFFFFu, 0.25) & 0xFF, 63u);
    EXPECT_EQ(InterpolateColor(0.2, 0xFF102030u, 0.5, 0.4, 0xFFFFFFFFu, 0.1), 0xFF102030u);
}

// The strips at the scale of 1, 286 pixels wide: a click in the stop band far from any stop adds one with the A pen
// colour (opacity 255 on the opacity strip), a click near two stops takes the nearer, a drag keeps a middle stop
// short of its neighbour, and a midpoint dragged to the far left becomes 0.
TEST_F(GradientEditorTest, TheStripsAddSelectAndDragStopsAndMidpoints) {
    SetUiScale(1);
    LoadGradientSettings();
    cPanelGradientEditor& panel = *GetSharedGradientPanel();
    Current() = TwoStops(0xFFFF0000u, 0xFF0000FFu);
    cGradient& g = Current();
    const double width = 286.0;
    auto pixelOf = [&](double t) { return 1.0 + t * (width - 2.0); };

    panel.PressStrip(false, pixelOf(0.5), 30.0, 1);
    ASSERT_EQ(g.ColorStopCount(), 3);
    EXPECT_DOUBLE_EQ(g.GetColorStop(1).position, 0.5);
    EXPECT_EQ(g.GetColorStop(1).color & 0xFFFFFFu, 0u); // the A pen is black
    EXPECT_EQ(g.GetCurrentKind(), cGradient::kCurrentColorStop);
    EXPECT_EQ(g.GetCurrent(), 1);
    panel.PressStrip(true, pixelOf(0.3), 30.0, 1);
    ASSERT_EQ(g.OpacityStopCount(), 3);
    EXPECT_EQ(g.GetOpacityStop(1).opacity, 255);

    // Stops at 0.5 and 0.52: a click at 0.515 selects the second.
    g.SetColorStop(0.52, 0xFF00FF00u);
    panel.PressStrip(false, pixelOf(0.5), 30.0, 1);
    EXPECT_EQ(g.GetCurrent(), 1);
    panel.PressStrip(false, pixelOf(0.515), 30.0, 1);
    EXPECT_EQ(g.GetCurrent(), 2);
    // Dragged beyond its right neighbour, 0.0001 before it; the end stops never move.
    panel.PressStrip(false, pixelOf(0.5), 30.0, 1);
    panel.DragStrip(false, pixelOf(0.9));
    EXPECT_DOUBLE_EQ(g.GetColorStop(1).position, 0.52 - 0.0001);
    panel.PressStrip(false, pixelOf(1.0), 30.0, 1);
    panel.DragStrip(false, pixelOf(0.6));
    EXPECT_DOUBLE_EQ(g.GetColorStop(3).position, 1.0);

    // The midpoint of the last segment, selected in the band above the bar, dragged to the far left.
    const double mid = 0.52 + (1.0 - 0.52) * 0.5;
    panel.PressStrip(false, pixelOf(mid), 2.0, 1);
    EXPECT_EQ(g.GetCurrentKind(), cGradient::kCurrentColorMidpoint);
    EXPECT_EQ(g.GetCurrent(), 2);
    panel.DragStrip(false, 0.0);
    EXPECT_DOUBLE_EQ(g.GetColorStop(2).midpoint, 0.0);
    // The second button on a stop opens its menu: "delete" removes it; on the bar nothing happens.
    mAnswers.menuAnswers = {0};
    panel.PressStrip(false, pixelOf(0.5), 30.0, 2);
    EXPECT_EQ(g.ColorStopCount(), 3);
    panel.PressStrip(false, pixelOf(0.7), 15.0, 1);
    EXPECT_EQ(g.ColorStopCount(), 3);
}

// A ".grd" file written and read back gives the same gradient, named after the file when it names none; a damaged
// or oversized file is refused, named, and leaves the gradient alone; saving over a file asks first.
TEST_F(GradientEditorTest, GradientFilesRoundTripAndDamagedOnesAreRefused) {
    LoadGradientSettings();
    Current() = TwoStops(0xFF112233u, 0xFF445566u);
    Current().SetColorStop(0.25, 0xFF778899u);
    Current().SetNoise(7);
    Current().SetName(u"Dusk");
    const std::string path = mFolder / "dusk.grd";
    mAnswers.file = Wide(mFolder / "dusk");
    SaveCurrentGradient();
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(mOverwrite.asked.empty());

    cConfigFile written;
    Current().Save(written, u"G", cWString());
    cGradient read;
    ASSERT_EQ(ReadGradientFile(cFilePath(Wide(path)), &read), kGradientFileRead);
    cConfigFile again;
    read.Save(again, u"G", cWString());
    for (const char16_t* key : {u"Name", u"NumPC", u"PointC1 Pos", u"PointC1 Color", u"NumPA", u"Noise"})
        EXPECT_EQ(Narrow(again.GetValue(u"G", key)), Narrow(written.GetValue(u"G", key))) << Narrow(key);

    // Saving again asks; refused, the file keeps what it held.
    mOverwrite.allow = false;
    Current().SetName(u"Changed");
    SaveCurrentGradient();
    EXPECT_EQ(mOverwrite.asked.size(), 1u);
    ASSERT_EQ(ReadGradientFile(cFilePath(Wide(path)), &read), kGradientFileRead);
    EXPECT_EQ(Narrow(read.GetName()), "Dusk");

    // A file without a name is named after itself.
    WriteTestFile(mFolder / "plain.grd", "[Gradient]\nNumPC=2\nPointC1 Pos=1\nNumPA=2\nPointA1 Pos=1\n");
    ASSERT_EQ(ReadGradientFile(cFilePath(Wide(mFolder / "plain.grd")), &read), kGradientFileRead);
    EXPECT_EQ(Narrow(read.GetName()), "plain");

    const struct {
        const char* name;
        std::string text;
    } damaged[] = {
        {"nosection.grd", "[Other]\nNumPC=2\n"},
        {"huge.grd", "[Gradient]\nNumPC=100000\nNumPA=2\nPointA1 Pos=1\n"},
        {"unsorted.grd", "[Gradient]\nNumPC=3\nPointC1 Pos=0.8\nPointC2 Pos=0.4\nNumPA=2\nPointA1 Pos=1\n"},
        {"open.grd", "[Gradient]\nNumPC=2\nPointC1 Pos=0.5\nNumPA=2\nPointA1 Pos=1\n"},
        {"alpha.grd", "[Gradient]\nNumPC=2\nPointC1 Pos=1\nNumPA=2\nPointA1 Pos=1\nPointA1 Alpha=999\n"},
        {"big.grd", "[Gradient]\n" + std::string(size_t(kGradientFileMaxBytes), ';') + "\n"},
    };
    for (const auto& file : damaged) {
        SCOPED_TRACE(file.name);
        WriteTestFile(mFolder / file.name, file.text);
        GradientWarnings().clear();
        mAnswers.file = Wide(mFolder / file.name);
        LoadCurrentGradient();
        EXPECT_EQ(Narrow(Current().GetName()), "Changed");
        ASSERT_EQ(GradientWarnings().size(), 1u);
        EXPECT_NE(GradientWarnings()[0].find(file.name), std::string::npos) << GradientWarnings()[0];
    }
    mAnswers.file = Wide(mFolder / "missing.grd");
    GradientWarnings().clear();
    LoadCurrentGradient();
    ASSERT_EQ(GradientWarnings().size(), 1u);
    EXPECT_NE(GradientWarnings()[0].find("text 9582320"), std::string::npos);

    // Loaded, the current gradient takes the file's stops.
    mAnswers.file = Wide(path);
    LoadCurrentGradient();
    EXPECT_EQ(Narrow(Current().GetName()), "Dusk");
    EXPECT_EQ(Current().ColorStopCount(), 3);
}

// The range commands: grab clamps its index and undoes the premultiplication, set clamps its colour and answers the
// colour there before, noise answers the former amount ("0" without the panel), clear restores the pen ramp.
TEST_F(GradientEditorTest, TheRangeCommandsReadAndChangeTheCurrentGradient) {
    InstallGradientCommands();
    EXPECT_EQ(Run("cv_rangenoise 5"), "0");
    EXPECT_EQ(Run("cv_rangegrab 3"), "0 0 0 0");
    LoadGradientSettings();
    Current() = TwoStops(0xFFFF0000u, 0xFF0000FFu);
    Current().OpacityStopAt(1).opacity = 0;
    EXPECT_EQ(Run("cv_rangegrab -7"), "255 0 0 255");
    EXPECT_EQ(Run("cv_rangegrab 400"), "0 0 0 0");
    // Half way red is half transparent: read back, it is red again, not the premultiplied half.
    Current().ColorStopAt(1).color = 0xFFFF0000u;
    int red = 0, green = 0, blue = 0, alpha = 0;
    ASSERT_EQ(std::sscanf(Run("cv_rangegrab 128").c_str(), "%d %d %d %d", &red, &green, &blue, &alpha), 4);
    EXPECT_GE(red, 253);
    EXPECT_GT(alpha, 100);
    EXPECT_LT(alpha, 150);
    Current().ColorStopAt(1).color = 0xFF0000FFu;

    EXPECT_EQ(Run("cv_rangeset 15 300 0 0 255").substr(0, 10), "15.000000 ");
    EXPECT_EQ(Run("cv_rangegrab 255"), "255 0 0 255");
    EXPECT_EQ(Run("cv_rangenoise 40"), "0");
    EXPECT_EQ(Run("cv_rangenoise 2"), "40");
    Run("cv_rangeclear");
    EXPECT_EQ(Current().ColorStopCount(), 2);
    EXPECT_EQ(Current().GetColorStop(0).kind, cGradient::kStopAPen);
}

} // namespace
