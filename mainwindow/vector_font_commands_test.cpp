#include "mainwindow/vector_font_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "document/custom_brush.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "image/vector_font_list.h"
#include "mainwindow/internal/test_helpers.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/text/text_font_settings.h"
#include "tools/text/text_tool.h"

namespace {

constexpr const char* kVectorFontCommandNames[] = {
    "cv_textbrush", "cv_vfgetfont",     "cv_vfgetscript", "cv_vfgetstyle", "cv_vftext",
    "cv_vfsetfont", "cv_vfstringsize",  "cv_vfrotate",    "cv_vfsize",     "cv_vfspace",
    "cv_vfitalic",  "cv_vftracking",    "cv_vfscale",     "cv_vfouline",   "cv_vfoutline",
    "cv_vfborder",  "cv_vfbordercolor", "cv_vfsmooth",    "cv_vfglow",     "cv_vfglowcolor"};

// Lets every kind onto the layer, or none.
class cVectorFontKindHooks : public nToolKindHooks::cKindHooks {
public:
    bool IsKindAllowedOnLayer(int32_t number) override {
        (void)number;
        return allowed;
    }
    bool allowed = true;
};

// The text tool registered as the program registers it, a plain pen current, and the commands installed.
void SetUpVectorFontCommands(cVectorFontKindHooks* hooks) {
    nToolKindHooks::InstallHooks(hooks);
    RegisterTextTool();
    RegisterToolFactory(kToolKindPen, MakePlainTool);
    InstallVectorFontCommands();
    ActivateToolKind(kToolKindPen, kActivateSwitch);
}

void TearDownVectorFontCommands() {
    for (const char* name : kVectorFontCommandNames) {
        SetCommandHandler(name, nullptr);
    }
    ReleaseCustomBrush();
    FreeToolKindTools();
    DestroyToolKinds();
    RegisterToolFactory(kToolKindTextTool, nullptr);
    RegisterToolFactory(kToolKindPen, nullptr);
    nToolKindHooks::InstallHooks(nullptr);
    GetMainPaintContext() = cPaintContext{};
}

class VectorFontCommands : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpVectorFontCommands(&mHooks);
        ASSERT_NE(GetCurrentTool(), nullptr);
    }
    void TearDown() override { TearDownVectorFontCommands(); }

    static std::string Run(const std::string& text) { return Cmd(text); }
    static cTextTool* Text() { return AsTextTool(GetCurrentTool()); }

    cVectorFontKindHooks mHooks;
};

// Each setter switches its setting on and answers the value before, times the switch before; the size answers its
// previous value and never falls below half a pixel; the colours keep the low byte of each number.
TEST_F(VectorFontCommands, TheSettersAnswerThePreviousValueAndSwitchTheirSettingOn) {
    struct cStep {
        const char* command;
        const char* answer;
    };
    const cStep steps[] = {
        {"cv_vfborder 5", "0"},
        {"cv_vfborder 8", "5"},
        {"cv_vfsize 0.2", "50.000000"},
        {"cv_vfsize 30", "0.500000"},
        {"cv_vfsize nan", "30.000000"}, // a number that is not one reads as 0
        {"cv_vfsize 30", "0.500000"},
        {"cv_vfrotate 90", "0.000000"},
        {"cv_vfrotate 0", "90.000000"},
        {"cv_vfspace 10", "0.000000"},
        {"cv_vfspace 12.5", "10.000000"},
        {"cv_vfitalic 20", "0.000000"},
        {"cv_vftracking 120", "0.000000"},
        {"cv_vftracking 80", "120.000000"},
        {"cv_vfscale 150", "0.000000"},
        {"cv_vfoutline 3", "0"},
        {"cv_vfouline 4.9", "3"},
        {"cv_vfoutline -2", "4"}, // a width is never negative
        {"cv_vfsmooth 2", "0"},
        {"cv_vfglow 6", "0"},
        {"cv_vfglow", "6"},
        {"cv_vfbordercolor 256 0 0", "255 0 0"},
        {"cv_vfbordercolor 300 -1 7", "0 0 0"},
        {"cv_vfbordercolor 1 2 3", "44 255 7"},
        {"cv_vfglowcolor 10 20 30", "0 255 0"},
        {"[cv_vfglowcolor 1 1 1][cv_vfsize 12]", "[10 20 30][30.000000]"},
    };
    for (const cStep& step : steps) {
        SCOPED_TRACE(step.command);
        EXPECT_EQ(Run(step.command), step.answer);
        ASSERT_NE(Text(), nullptr) << "the text tool is current";
    }
    const cTextToolParams& p = Text()->text;
    EXPECT_EQ(p.BorderOn, 1u);
    EXPECT_EQ(p.Border, 8u);
    EXPECT_EQ(p.BorderColor, 0xFF010203u);
    EXPECT_EQ(p.GlowColor, 0xFF010101u);
    EXPECT_EQ(p.Size, 12.0);
    EXPECT_EQ(p.RotateOn, 1);
    EXPECT_NEAR(p.Rotate, 0.0, 1e-12);
    EXPECT_EQ(p.SpaceOn, 1);
    EXPECT_EQ(p.Space, 12.5);
    EXPECT_EQ(p.ItalicOn, 1);
    EXPECT_EQ(p.Italic, 20.0);
    EXPECT_EQ(p.XScaleOn, 1);
    EXPECT_EQ(p.XScale, 150.0);
    EXPECT_EQ(p.OutlineOn, 1u);
    EXPECT_EQ(p.Outline, 0u);
    EXPECT_EQ(p.SmoothOn, 1u);
    EXPECT_EQ(p.GlowOn, 1u);
    EXPECT_EQ(p.Glow, 0u);
    EXPECT_EQ(p.Stamp, 1u) << "the setters leave the stamp mode alone";
}

// The font by name, and the length of a text in it: two letters spaced 10 % of the size apart add twice that.
TEST_F(VectorFontCommands, TheFontByNameAndTheLengthOfAText) {
    EXPECT_EQ(Run("cv_vfsetfont DejaVu Sans"), "");
    ASSERT_NE(Text(), nullptr);
    const int32_t family = FindFontFamily(cWString(u"DejaVu Sans"));
    ASSERT_GE(family, 0) << "the test font is installed";
    EXPECT_EQ(Text()->text.fontIndex, family);
    EXPECT_EQ(Run("cv_vfsetfont No Such Family Anywhere"), "");
    EXPECT_EQ(Text()->text.fontIndex, family) << "unchanged";
    EXPECT_EQ(Run("cv_vfsetfont"), "");
    EXPECT_EQ(Text()->text.fontIndex, family);

    Run("cv_vfsize 40");
    const double plain = std::stod(Run("cv_vfstringsize HI"));
    EXPECT_GT(plain, 40.0 * 0.5);
    EXPECT_LT(plain, 40.0 * 1.5);
    Run("cv_vfspace 10");
    EXPECT_NEAR(std::stod(Run("cv_vfstringsize HI")), plain + 2 * 0.1 * 40, 1e-5);
    // The length follows the x scale set just before.
    Run("cv_vfspace 0");
    Run("cv_vfscale 200");
    EXPECT_NEAR(std::stod(Run("cv_vfstringsize HI")), 2 * plain, 1e-4);
    EXPECT_EQ(Run("cv_vfstringsize"), "0.000000");
}

// The list readers answer names by position and empty texts outside the list; they leave the current tool alone.
TEST_F(VectorFontCommands, TheFontListAnswersNamesByPosition) {
    ASSERT_GT(GetVectorFontCount(), 0);
    const int32_t family = FindVectorFontIndex(nWindowingSystem::cVectorialFontInfo(cWString(u"DejaVu Sans"), 0, 0));
    ASSERT_GE(family, 0);
    const std::string f = std::to_string(family);
    EXPECT_EQ(Run("cv_vfgetfont " + f), "DejaVu Sans");
    EXPECT_EQ(Run("cv_vfgetfont -1"), "");
    EXPECT_EQ(Run("cv_vfgetfont " + std::to_string(GetVectorFontCount())), "");
    ASSERT_GT(GetVectorFontStyleCount(family), 0);
    ASSERT_GT(GetVectorFontScriptCount(family), 0);
    EXPECT_EQ(Run("cv_vfgetstyle " + f + " 0"), Narrow(GetVectorFontStyle(family, 0)));
    EXPECT_FALSE(Run("cv_vfgetstyle " + f + " 0").empty());
    EXPECT_EQ(Run("cv_vfgetstyle " + f + " " + std::to_string(GetVectorFontStyleCount(family))), "");
    EXPECT_EQ(Run("cv_vfgetscript " + f + " 0"), Narrow(GetVectorFontScript(family, 0)));
    EXPECT_EQ(Run("cv_vfgetscript " + f + " " + std::to_string(GetVectorFontScriptCount(family))), "");
    EXPECT_EQ(Run("cv_vfgetscript -3 0"), "");
    EXPECT_EQ(Text(), nullptr) << "the pen stays current";
}

// The text made into the custom brush; an empty text makes none. A layer that refuses the text tool answers
// "ERROR" to every command but the list readers, and nothing changes.
TEST_F(VectorFontCommands, ATextBecomesTheBrushAndARefusedToolAnswersError) {
    Run("cv_vfsetfont DejaVu Sans");
    EXPECT_EQ(Run("cv_textbrush"), "");
    int32_t width = 0, height = 0;
    EXPECT_FALSE(GetCustomBrushSize(width, height));
    EXPECT_EQ(Run("cv_vfsize 30"), "50.000000");
    EXPECT_EQ(Run("cv_vftext Hi there"), "");
    ASSERT_TRUE(GetCustomBrushSize(width, height));
    const double length = std::stod(Run("cv_vfstringsize Hi there"));
    EXPECT_NEAR(width, length, 6.0) << "the text's width, a few pixels of its letters' boxes besides";
    EXPECT_GT(height, 15);
    EXPECT_LT(height, 40);
    EXPECT_EQ(Run("cv_textbrush I"), "");
    int32_t narrow = 0;
    ASSERT_TRUE(GetCustomBrushSize(narrow, height));
    EXPECT_LT(narrow, width / 4);

    // Numbers far out of range are held to what the painting engines take from scripts: a text that would need an
    // image larger than any the program makes gives no brush, and the one made before stays.
    EXPECT_EQ(Run("cv_vfsize 1e300"), "30.000000");
    EXPECT_EQ(Text()->text.Size, kCommandCoordinateLimit);
    EXPECT_EQ(Run("cv_vfscale inf"), "0.000000");
    EXPECT_EQ(Run("cv_vfborder 1e12"), "0");
    EXPECT_EQ(Text()->text.Border, uint32_t(kCommandCoordinateLimit));
    EXPECT_EQ(Run("cv_vftext a rather long text"), "");
    ASSERT_TRUE(GetCustomBrushSize(width, height));
    EXPECT_EQ(width, narrow);

    ActivateToolKind(kToolKindPen, kActivateSwitch);
    mHooks.allowed = false;
    for (const char* command : {"cv_vfsize 10", "cv_vftext x", "cv_textbrush x", "cv_vfsetfont DejaVu Sans",
                                "cv_vfstringsize x", "cv_vfborder 3", "cv_vfglowcolor 1 2 3", "cv_vfrotate 5"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Run(command), "ERROR");
        EXPECT_EQ(Text(), nullptr);
    }
    EXPECT_EQ(Run("cv_vfgetfont -1"), "");
    ASSERT_TRUE(GetCustomBrushSize(width, height));
    EXPECT_EQ(width, narrow) << "the brush stays";
}

int64_t VectorFontPanelEvents(cAIRequester*, uint32_t, void*) {
    return 0;
}

// The same commands while the text tool's panel is open, on a headless screen: each shows its switch and value there
// and the length of the tool's text.
class VectorFontPanel : public cRequesterScreenTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cRequesterScreenTest::SetUp());
        SetUpVectorFontCommands(&mHooks);
        ASSERT_EQ(Cmd("cv_vfsetfont DejaVu Sans"), "");
        mTool = AsTextTool(GetCurrentTool());
        ASSERT_NE(mTool, nullptr);
        mPanel = CreateRequesterEx(400, 300, 10, 10, 0, u"Text", VectorFontPanelEvents, 0, 0);
        ASSERT_NE(mPanel, nullptr);
        int32_t y = 0;
        for (const int32_t check : {kToolTextPanelXScaleCheck, kToolTextPanelRotateCheck, kToolTextPanelBorderCheck,
                                    kToolTextPanelGlowCheck}) {
            mPanel->AddToggleGadgetPx(check, 0, y, 20, 14, u"", false);
            y += 16;
        }
        y = 0;
        for (const int32_t field :
             {kToolTextPanelSizeField, kToolTextPanelXScaleField, kToolTextPanelRotateField, kToolTextPanelBorderField,
              kToolTextPanelGlowField, kToolTextPanelBorderColour, kToolTextPanelGlowColour}) {
            mPanel->AddStringGadgetPx(field, 40, y, 80, 14, u"");
            y += 16;
        }
        mPanel->AddInvertedTextPx(kToolTextPanelLengthLabel, 200, 0, 80, 14, u"");
        mTool->text.panel = mPanel;
    }
    void TearDown() override {
        if (mTool != nullptr) {
            mTool->text.panel = nullptr;
        }
        TearDownVectorFontCommands();
        cRequesterScreenTest::TearDown();
    }

    std::string Shown(int32_t gadget) const { return Narrow(cAIRequester::GetGadgetText(mPanel, gadget)); }
    std::string LengthShown() const {
        const cAIButton* readout = cAIRequester::FindGadget(mPanel, kToolTextPanelLengthLabel);
        return readout != nullptr ? Narrow(readout->mLabel) : "<none>";
    }

    cVectorFontKindHooks mHooks;
    cTextTool* mTool = nullptr;
    cAIRequester* mPanel = nullptr;
};

TEST_F(VectorFontPanel, EachSetterShowsItsValueAndTheLengthOfTheText) {
    SetTextToolText(mTool, cWString(u"Hello"));
    EXPECT_EQ(Cmd("cv_vfsize 40"), "50.000000");
    EXPECT_EQ(Shown(kToolTextPanelSizeField), "40.0");
    const std::string length = Narrow(cWString::Format(u"%.1f", GetTextLength(mTool, mTool->GetGlyphs())));
    EXPECT_EQ(LengthShown(), length);

    EXPECT_FALSE(mPanel->IsGadgetSelected(kToolTextPanelXScaleCheck));
    EXPECT_EQ(Cmd("cv_vfscale 200"), "0.000000");
    EXPECT_TRUE(mPanel->IsGadgetSelected(kToolTextPanelXScaleCheck));
    EXPECT_EQ(Shown(kToolTextPanelXScaleField), "200.0");
    EXPECT_NE(LengthShown(), length) << "the wider text is longer";

    EXPECT_EQ(Cmd("cv_vfrotate 45"), "0.000000");
    EXPECT_EQ(Shown(kToolTextPanelRotateField), "45.0");
    EXPECT_EQ(Cmd("cv_vfborder 4"), "0");
    EXPECT_TRUE(mPanel->IsGadgetSelected(kToolTextPanelBorderCheck));
    EXPECT_EQ(Shown(kToolTextPanelBorderField), "4");
    // The colour setters show the colour and the width of their effect.
    EXPECT_EQ(Cmd("cv_vfglowcolor 1 2 3"), "0 255 0");
    EXPECT_TRUE(mPanel->IsGadgetSelected(kToolTextPanelGlowCheck));
    EXPECT_EQ(cAIRequester::GetGadgetColor(mPanel, kToolTextPanelGlowColour), 0xFF010203u);
    EXPECT_EQ(Shown(kToolTextPanelGlowField), std::to_string(mTool->text.Glow));
}

} // namespace
