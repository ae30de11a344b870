/*
 * Runs script argument strings through the custom brush tool's slot, then compares the answer text
 * and the brush parameters left behind with literal expectations. One fixture works on the tool
 * alone, with a brush painted from rectangles, one per frame. The other opens the tool's panel in
 * the tools panel and reads its fields and switches back as text and selection states. State
 * carries over from one parse to the next within a test, so the order of the calls matters: an
 * answer reports what the earlier calls left.
 */
#include "tools/custom_brush/custom_brush_script.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/internal/text_test_support.h"
#include "tools/custom_brush/custom_brush_panel.h"
#include "tools/custom_brush/internal/custom_brush_action_test_support.h"
#include "tools/framework/connection.h"
#include "tools/panel/internal/tool_panel_test_support.h"
#include "tools/panel/tools_panel.h"

namespace {

// The third value is the red channel and the last is alpha. Alpha must not be 0, because the
// preload test tells unpainted pixels by an alpha of 0.
constexpr cRGBAPixel kScriptRed{0, 0, 255, 255};

class CustomBrushScriptTest : public cCustomBrushActionTest {
protected:
    // The arguments through the tool's slot; the answer.
    std::string Parse(const char16_t* arguments) {
        // Starts non-empty on purpose: if the slot appended without emptying the answer first,
        // "left over" would show up in every exact comparison.
        cWString answer(u"left over");
        mBrushTool->ParseScriptArgs(mBrushTool, cWString(arguments), answer);
        return Narrow(answer);
    }
};

TEST_F(CustomBrushScriptTest, EachKeyAnswersItsFormerValueAndSetsTheSetting) {
    // The rectangles include both corners, so 0, 0, 7, 5 fills the whole 8 by 6 frame. Four frames
    // give the positions 0 to 3, which is why "position 99" below ends at 3.
    GiveBrush(8, 6,
              {{0, 0, 7, 5, kScriptRed}, {0, 0, 3, 3, kScriptRed}, {1, 1, 2, 2, kScriptRed}, {0, 0, 1, 1, kScriptRed}});
    ASSERT_EQ(mBrushTool->ParseScriptArgs, CustomBrushParseScriptArgs);
    struct cCase {
        const char16_t* arguments;
        const char* answer;
        // Compares doubles exactly. "smeary 20.3" therefore expects double(20.3f): the value
        // passes through a float, and plain 20.3 would not be equal.
        std::function<bool(const cCustomBrushParams&)> holds;
    };
    // The cases run in order on one tool without a reset between them, so each expected answer
    // depends on the cases above it. For example "size 9000" answers 50 because "sizex 50" came
    // before, and "colour 5 size 30" later answers the 2000 that 9000 was limited to. In the same
    // way "step 25" gives a Step of 3.0, which is 25 % of the height 12 set by the "width 0 height
    // 12" case. Inserting, moving or removing a case means working out the later answers again.
    const cCase cases[] = {
        {u"OPACITY 250", "opacity 100.000000 ", [](const cCustomBrushParams& p) { return p.Opacity == 100.0; }},
        {u"opacity -4", "opacity 100.000000 ", [](const cCustomBrushParams& p) { return p.Opacity == 1.0; }},
        // Only the first four characters of "size" are compared, and of "smear".
        {u"sizex 50", "size 100.000000 ", [](const cCustomBrushParams& p) { return p.Size == 50.0; }},
        {u"smeary 20.3", "smear 50.000000 ", [](const cCustomBrushParams& p) { return p.Smear == double(20.3f); }},
        {u"size 9000 shift 0", "size 50.000000 shift 0.000000 ",
         [](const cCustomBrushParams& p) { return p.Size == 2000.0 && p.Shift == 0.01; }},
        {u"width 0 height 12", "width 8 height 6 ",
         [](const cCustomBrushParams& p) { return p.Width == 1 && p.Height == 12; }},
        {u"step 0", "step 12.500000 ", [](const cCustomBrushParams& p) { return p.StepOn == 0 && p.Step == 0.0; }},
        {u"step 25", "step 0.000000 ",
         [](const cCustomBrushParams& p) { return p.StepOn == 1 && p.StepVal == 25.0 && p.Step == 3.0; }},
        {u"jitter -3 angle 33.5", "jitter 0.000000 angle 0.000000 ",
         [](const cCustomBrushParams& p) { return p.Jitter == 0.0 && p.Angle == 33.5; }},
        {u"origine 12 -7 handle 2.9 5.1", "origine 0 0 handle 0 6 ",
         [](const cCustomBrushParams& p) {
             // Fractions of the handle are cut off, not rounded: 2.9 becomes 2. The former handle
             // "0 6" is the middle of the 1 by 12 brush in whole numbers, 1 / 2 = 0 and 12 / 2 =
             // 6.
             return p.OrigineX == 12 && p.OrigineY == -7 && p.Handle == kCustomBrushHandleFree && p.CenterX == 2 &&
                    p.CenterY == 5;
         }},
        {u"rotate 45 flip_x 7 flip_y 0 optimize 1 opaque 2", "rotate 0.000000 flip_x 0 flip_y 0 optimize 0 opaque 0 ",
         [](const cCustomBrushParams& p) {
             // Switches are stored as 0 or 1 whatever number is given: the 7 for flip_x and the 2
             // for opaque both become 1.
             return p.Rotation == 45.0 && p.FlipX == 1 && p.FlipY == 0 && p.Optimize == 1 && p.Opaque == 1;
         }},
        // "border_color" is tried before "border"; each channel keeps its low 8 bits.
        // The border colour starts as the A-pen colour (red here).
        {u"border_color 300 2 3 border -5", "border_color 255 0 0 border 0 ",
         [](const cCustomBrushParams& p) { return (p.BorderColor & 0xFFFFFFu) == 0x2C0203u && p.BorderWidth == 0; }},
        {u"screenwrap 1 projection 1 dry 5 subpixel 3", "screenwrap 0 projection 0 dry 0 subpixel 0 ",
         [](const cCustomBrushParams& p) {
             // Dry is a switch, so 5 becomes 1, while SubPixel keeps the number itself, here 3.
             return p.WrapToScreen == 1 && p.Projection == 1 && p.Dry == 1 && p.SubPixel == 3;
         }},
        // "anim" needs the whole word; "animinvert" is compared on eight characters.
        {u"animx loop animinverted 1", "animinvert 0 ",
         [](const cCustomBrushParams& p) { return p.Anim == kCustomBrushAnimLoop && p.AnimInvert == 1; }},
        {u"anim fade", nullptr, [](const cCustomBrushParams& p) { return p.Anim == 1; }},
        {u"anim Random&Hold anim nonsense", nullptr, [](const cCustomBrushParams& p) { return p.Anim == 15; }},
        {u"position 99", "position 0 ", [](const cCustomBrushParams& p) { return p.CurrentImage == 3; }},
        {u"position -2", "position 3 ", [](const cCustomBrushParams& p) { return p.CurrentImage == 0; }},
        {u"stamp 5", "stamp 0 ", [](const cCustomBrushParams& p) { return p.Stamp == 5; }},
        // An unknown key is skipped with its value.
        {u"colour 5 size 30", "size 2000.000000 ", [](const cCustomBrushParams& p) { return p.Size == 30.0; }},
        // "reset" takes a value word: here "width", and then "10" is a key without a value.
        {u"reset width 10", "", [](const cCustomBrushParams& p) { return p.Size == 100.0 && p.Width == 8; }},
        {u"reset 0 width 10", "width 8 ", [](const cCustomBrushParams& p) { return p.Width == 10; }},
        {u"reset", "", [](const cCustomBrushParams& p) { return p.Width == 8 && p.Opacity == 100.0; }},
    };
    for (const cCase& c : cases) {
        // Names the arguments in a failure message, as all cases share the same two checks.
        SCOPED_TRACE(Narrow(cWString(c.arguments)));
        const std::string answer = Parse(c.arguments);
        // A null answer means that only the resulting setting is checked. The "anim" cases use it,
        // since a mode also has a localised name.
        if (c.answer != nullptr) {
            EXPECT_EQ(answer, c.answer);
        }
        EXPECT_TRUE(c.holds(Params()));
    }
}

TEST_F(CustomBrushScriptTest, TheCurvesAnswerTheirTextAndTakeTextOrChannelCode) {
    GiveBrush(8, 6, {{0, 0, 7, 5, kScriptRed}});
    // Taken before the parse, because the answer holds the former curve and the parse replaces it.
    const std::string before = Narrow(Params().ConSize->ToText());
    // "con_size" and "csize" reach the same curve, and the answer uses the short keyword. The text
    // is quoted because a curve contains spaces and must come back as one word.
    EXPECT_EQ(Parse(u"con_size p"), "csize \"" + before + "\" ");
    EXPECT_EQ(Params().ConSize->mChannel, 10);
    const std::string pressure = Narrow(Params().ConSize->ToText());
    // Here the value is curve text instead of a channel letter. The number before the semicolon is
    // the channel, and a minus sign inverts it: "-10;" gives channel 10 with mInverted 1. The
    // angle curve was untouched so far, so its former text is that of a connection built from an
    // empty string and 0.
    EXPECT_EQ(Parse(u"csize \"4;0 0 1 1\" cangle \"-10;\""),
              "csize \"" + pressure + "\" cangle \"" + Narrow(cConnection(cWString(), 0).ToText()) + "\" ");
    EXPECT_EQ(Params().ConSize->mChannel, 4);
    EXPECT_EQ(Params().ConAngle->mChannel, 10);
    EXPECT_EQ(Params().ConAngle->mInverted, 1);
}

TEST_F(CustomBrushScriptTest, TheBackupAnswerGivenBackRestoresEverySetting) {
    GiveBrush(8, 6, {{0, 0, 7, 5, kScriptRed}, {0, 0, 3, 3, kScriptRed}});
    Parse(u"opacity 40 size 150 shift 3 position 1 jitter 7 angle 12 stamp 2 handle 1 2 origine 5 6 rotate 30 "
          u"flip_x 1 optimize 1 border 3 border_color 1 2 3 dry 1 screenwrap 1 subpixel 2 anim ping-pong "
          u"animinvert 1 smear 20 step 40 con_opacity t");
    cWString backup;
    // Leading spaces and capitals must not keep "backup" from being recognised.
    mBrushTool->ParseScriptArgs(mBrushTool, cWString(u"  BACKUP"), backup);
    const std::string line = Narrow(backup);
    ASSERT_EQ(line.rfind("cv_restorebrush \"mode\"", 0), std::string::npos);
    // rfind with position 0 can only match at the start, so a result of 0 means that the line
    // begins with this text.
    ASSERT_EQ(line.rfind("cv_restorebrush mode \"", 0), 0u) << line;
    const cCustomBrushParams before = Params();
    // Kept as text because the curve is reached through a pointer: comparing pointers would say
    // nothing about the curve's content.
    const std::string curve = Narrow(Params().ConOpacity->ToText());

    Parse(u"reset 0 width 3 opacity 90 position 0 handle 0 0 origine 0 0 flip_x 0 optimize 0 border_color 9 9 9");
    // Makes sure the settings really moved away from the backup; otherwise the comparisons below
    // could pass with a restore that does nothing.
    ASSERT_NE(Params().Opacity, before.Opacity);
    cWString restored;
    // Skips the 16 characters of "cv_restorebrush " (15 letters and a space), since the slot takes
    // only the arguments, not the command name.
    mBrushTool->ParseScriptArgs(mBrushTool, cWString(backup.Text() + 16), restored);
    const cCustomBrushParams& after = Params();
    EXPECT_EQ(after.Opacity, before.Opacity);
    EXPECT_EQ(after.Size, before.Size);
    EXPECT_EQ(after.Shift, before.Shift);
    // Literal values, unlike comparisons with the earlier copy, also show that the first parse
    // applied its arguments: if "position 1" had been ignored, before and after would still agree.
    EXPECT_EQ(after.CurrentImage, 1);
    EXPECT_EQ(after.Jitter, before.Jitter);
    EXPECT_EQ(after.Angle, before.Angle);
    EXPECT_EQ(after.Stamp, before.Stamp);
    EXPECT_EQ(after.CenterX, 1);
    EXPECT_EQ(after.CenterY, 2);
    EXPECT_EQ(after.OrigineX, 5);
    EXPECT_EQ(after.OrigineY, 6);
    EXPECT_EQ(after.Rotation, before.Rotation);
    EXPECT_EQ(after.FlipX, 1);
    EXPECT_EQ(after.Optimize, 1);
    EXPECT_EQ(after.BorderWidth, 3);
    // The low three bytes hold red, green and blue, with red the highest; the mask leaves the top
    // byte out of the comparison.
    EXPECT_EQ(after.BorderColor & 0xFFFFFFu, 0x010203u);
    EXPECT_EQ(after.Dry, 1);
    EXPECT_EQ(after.WrapToScreen, 1);
    EXPECT_EQ(after.SubPixel, 2);
    EXPECT_EQ(after.Anim, 4);
    EXPECT_EQ(after.AnimInvert, 1);
    EXPECT_EQ(after.Smear, before.Smear);
    EXPECT_EQ(after.StepVal, 40.0);
    EXPECT_EQ(after.Width, before.Width);
    EXPECT_EQ(Narrow(after.ConOpacity->ToText()), curve);
}

// The limit lies between 20 and 21 pairs: twenty keep the shift at 5, and one more clears it
// unless a shift keyword is among them. The cleared value is a true 0.0, whereas the argument
// "shift 0" is raised to 0.01.
TEST_F(CustomBrushScriptTest, MoreThanTwentyPairsWithoutAShiftKeyClearTheShift) {
    GiveBrush(8, 6, {{0, 0, 7, 5, kScriptRed}});
    Parse(u"shift 5");
    const char16_t* twenty = u"dry 0 dry 0 dry 0 dry 0 dry 0 dry 0 dry 0 dry 0 dry 0 dry 0 "
                             u"dry 0 dry 0 dry 0 dry 0 dry 0 dry 0 dry 0 dry 0 dry 0 dry 0";
    Parse(twenty);
    EXPECT_EQ(Params().Shift, 5.0);
    Parse((std::u16string(twenty) + u" dry 0").c_str());
    EXPECT_EQ(Params().Shift, 0.0);
    Parse(u"shift 5");
    // Again 21 pairs, but the last is "cshift". The curve's keyword is enough to keep the shift,
    // even with an empty value.
    Parse((std::u16string(twenty) + u" cshift \"\"").c_str());
    EXPECT_EQ(Params().Shift, 5.0);
}

TEST_F(CustomBrushScriptTest, PreloadingCopiesEveryFrameIntoAnEditedBrushOnce) {
    GiveBrush(6, 4, {{0, 0, 1, 1, kScriptRed}, {4, 2, 5, 3, kScriptRed}});
    ASSERT_EQ(Params().editedBrush, nullptr);
    EXPECT_EQ(Parse(u"preload 0"), "");
    cCustomBrushImage* edited = Params().editedBrush;
    ASSERT_NE(edited, nullptr);
    EXPECT_NE(edited, Params().sourceBrush);
    EXPECT_EQ(edited->Width(), 6);
    EXPECT_EQ(edited->Height(), 4);
    EXPECT_EQ(cCustomBrushImage::GetFrameCount(edited), 2);
    // The bottom right corner of the second frame's rectangle. Together with the empty pixel at 0,
    // 0, which is red in the first frame, it shows that frame 1 is its own copy and not frame 0
    // repeated.
    EXPECT_EQ(GetCustomBrushFrame(edited, 1)->Row(3)[5], kScriptRed);
    EXPECT_EQ(GetCustomBrushFrame(edited, 1)->Row(0)[0].a, 0);
    // With an edited brush in place nothing is copied again.
    Parse(u"preload 0");
    // The same pointer, not merely equal content: a second preload must not replace an edited
    // brush that may already hold changes.
    EXPECT_EQ(Params().editedBrush, edited);
}

// The registry reaches the tools panel as the application wires it; there is always a current shape.
class cScriptPanelKindHooks : public nToolKindHooks::cKindHooks {
public:
    bool HasCurrentShape() override { return true; }
    // The leading :: is needed here and in the overrides below that share a name with the function
    // they forward to. Without it the call would find the member itself and recurse without end.
    bool ToolsPanelExists() override { return ::ToolsPanelExists(); }
    bool IsToolsPanelOpen() override { return ::IsToolsPanelOpen(); }
    void RemoveToolsPanelGadgets() override { ::RemoveToolsPanelGadgets(); }
    void SetToolsPanelModeLabel() override { ::RefreshToolsPanelModeLabel(); }
    int32_t GetToolsPanelTabs() override { return ::GetToolsPanelTabs(); }
    void ShowToolPanel() override { ::ShowToolPanel(); }
    void RefreshToolButtons() override { ::RefreshToolButtonsForCurrent(); }
};

// The arguments with the tool's panel open in the tools panel: the fields and switches they change show the values.
class CustomBrushScriptPanelTest : public cToolPanelTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        // The hooks must be in place before OpenPanel and ShowToolPanel, so that the tool registry
        // can reach the tools panel while the tool is being set up.
        nToolKindHooks::InstallHooks(&mHooks);
        ASSERT_NO_FATAL_FAILURE(OpenPanel(kToolKindCustomBrush, CreateCustomBrushTool,
                                          [](cAIRequester*, uint32_t, void*) -> int64_t { return 1; }));
        mBrushTool = AsCustomBrushTool(GetCurrentTool());
        ASSERT_NE(mBrushTool, nullptr);
        ShowToolPanel();
        // Read only after ShowToolPanel, and checked for null because the tests use it directly.
        mPanel = mBrushTool->brush.panel;
        ASSERT_NE(mPanel, nullptr);
    }
    void TearDown() override {
        // The base tears down first, while the hooks still answer. They are then uninstalled
        // before the fixture, which owns mHooks, is destroyed; otherwise the registry would keep a
        // dangling pointer.
        cToolPanelTest::TearDown();
        nToolKindHooks::InstallHooks(nullptr);
    }

    cScriptPanelKindHooks mHooks;
    cCustomBrushTool* mBrushTool = nullptr;
};

TEST_F(CustomBrushScriptPanelTest, TheOpenPanelShowsTheValuesTheArgumentsSet) {
    cWString answer;
    mBrushTool->ParseScriptArgs(mBrushTool,
                                cWString(u"size 50 opacity 40.5 shift 2 jitter 3 angle 12 smear 7 step 30 "
                                         u"dry 1 screenwrap 1 projection 1"),
                                answer);
    EXPECT_EQ(Field(kCbPanelSizeField), "50.00");
    EXPECT_EQ(Field(kCbPanelOpacityField), "40.50");
    EXPECT_EQ(Field(kCbPanelShiftField), "2.00");
    EXPECT_EQ(Field(kCbPanelJitterField), "3.00");
    EXPECT_EQ(Field(kCbPanelAngleField), "12.00");
    EXPECT_EQ(Field(kCbPanelStepField), "30.00");
    EXPECT_TRUE(mPanel->IsGadgetSelected(kCbPanelStepToggle));
    EXPECT_TRUE(mPanel->IsGadgetSelected(kCbPanelDryToggle));
    EXPECT_TRUE(mPanel->IsGadgetSelected(kCbPanelWrapToggle));
    EXPECT_TRUE(mPanel->IsGadgetSelected(kCbPanelProjectionToggle));
    // "step 0" turns the step switch off as well as setting the value, just as "step 30" turned it
    // on. The answer can be reused because the slot empties it.
    mBrushTool->ParseScriptArgs(mBrushTool, cWString(u"step 0 dry 0"), answer);
    EXPECT_FALSE(mPanel->IsGadgetSelected(kCbPanelStepToggle));
    EXPECT_FALSE(mPanel->IsGadgetSelected(kCbPanelDryToggle));
    // The smear row shows in the smear stamps: the stamp rebuilds the panel with it.
    mBrushTool->ParseScriptArgs(mBrushTool, cWString(u"stamp 6"), answer);
    // Fetched again because the stamp change rebuilt the panel; the pointer from before must not
    // be used any more.
    mPanel = mBrushTool->brush.panel;
    ASSERT_NE(mPanel, nullptr);
    mBrushTool->ParseScriptArgs(mBrushTool, cWString(u"smear 7"), answer);
    EXPECT_EQ(Field(kCbPanelSmearField), "7.00");
}

} // namespace
