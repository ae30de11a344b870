// The custom brush tool's options panel in the tools panel of a headless main window: it opens when the tool's panel
// is asked for with kind 5 current, shows the tool's settings, and its fields, sliders, switches and menus write them
// within the panel's limits.
#include "tools/custom_brush/custom_brush_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/image_list.h"
#include "gui/color_scheme.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"
#include "tools/custom_brush/custom_brush_edit.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/connection.h"
#include "tools/panel/internal/tool_panel_test_support.h"
#include "tools/panel/tools_panel.h"
#include "tools/shapes/callback_tool.h"

namespace {

// Every frame holds the same solid red picture, so only the frame count tells an animated brush
// from a still one. With frames above 1 the brush gets an image list, otherwise a single still
// image. The caller gets a raw pointer and has to hand it on or release it.
cCustomBrushImage* CbPanelBrush(int32_t width, int32_t height, int32_t frames) {
    cCustomBrushImage* brush = cCustomBrushImage::Create(width, height, 1.0, frames > 1);
    cRGBABlock image(width, height);
    // The channels are listed blue first, so the third value is the red one and the fourth the
    // alpha.
    const cRGBAPixel red{0, 0, 255, 255};
    // The rectangle's corners are inclusive, hence width - 1 and height - 1.
    image.FillRect(0, 0, width - 1, height - 1, &red);
    if (frames > 1) {
        auto* list = new cImageList("Custom Brush", width, height, 1.0);
        for (int32_t i = 0; i < frames; ++i) {
            // The position passed is that of the last frame already in the list, -1 while it is
            // empty: three frames use -1, 0 and 1.
            list->InsertImage(&image, i - 1);
        }
        brush->SetFrames(list, nullptr);
    } else {
        // The brush gets its own clone because the local image is destroyed when this function
        // returns.
        brush->SetStillImage(cRGBABlock::Clone(&image));
    }
    return brush;
}

// The registry reaches the tools panel as the application wires it; there is always a current shape.
class cCbPanelKindHooks : public nToolKindHooks::cKindHooks {
public:
    bool HasCurrentShape() override { return true; }
    // The leading :: picks the tools panel's free function. Without it the call would find this
    // override again and recurse without end.
    bool ToolsPanelExists() override { return ::ToolsPanelExists(); }
    bool IsToolsPanelOpen() override { return ::IsToolsPanelOpen(); }
    void RemoveToolsPanelGadgets() override { ::RemoveToolsPanelGadgets(); }
    void SetToolsPanelModeLabel() override { ::RefreshToolsPanelModeLabel(); }
    int32_t GetToolsPanelTabs() override { return ::GetToolsPanelTabs(); }
    void ShowToolPanel() override { ::ShowToolPanel(); }
    void RefreshToolButtons() override { ::RefreshToolButtonsForCurrent(); }
};

// Kind 5 current with the real factory; its panel opened as the program opens it (the action "OpenToolPanel").
class CustomBrushPanelTest : public cToolPanelTest {
protected:
    // Runs cPaintContextTest's set-up directly and then opens the panel itself with the custom
    // brush kind. The hooks go in first, so that they are in place when the tool is made and its
    // panel opened. Each nested step is wrapped because a fatal assertion inside a called function
    // only leaves that function, and the set-up would run on with null pointers.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        nToolKindHooks::InstallHooks(&mHooks);
        // The fixture's own area goes when the tool's panel opens in its place.
        ASSERT_NO_FATAL_FAILURE(OpenPanel(kToolKindCustomBrush, CreateCustomBrushTool,
                                          [](cAIRequester*, uint32_t, void*) -> int64_t { return 1; }));
        mTool = AsCustomBrushTool(GetCurrentTool());
        ASSERT_NE(mTool, nullptr);
        ShowToolPanel();
        mPanel = mTool->brush.panel;
        ASSERT_NE(mPanel, nullptr);
        // The tool's panel and the tools panel's area must be the same requester, since the tests
        // send events through one and measure the other.
        ASSERT_EQ(mPanel, GetToolsPanelArea());
    }
    // The base class tears down while the hooks are still installed. They are removed afterwards
    // because mHooks is a member of this fixture and its address must not stay registered once the
    // fixture is destroyed.
    void TearDown() override {
        cToolPanelTest::TearDown();
        nToolKindHooks::InstallHooks(nullptr);
    }
    // The tool area's height in interface units.
    int32_t AreaHeight() const {
        // The size is read from the area gadget of the surrounding window, not from the tool's
        // panel, so a stamp mode that adds or drops a row has to have resized the area too.
        int32_t width = 0;
        int32_t height = 0;
        cAIRequester::GetGadgetSizeUnits(GetToolsPanelWindow(), kToolsPanelArea, &width, &height);
        return height;
    }
    // Expected labels are looked up by string id, so the comparisons hold whatever language the
    // texts are loaded in.
    std::string Text(uint32_t id) const { return std::string(cNarrowText(GetLocalizedText(id)).View()); }
    bool Selected(int32_t id) const { return mPanel->IsGadgetSelected(id); }
    // The position is a zero-based frame index: 2 selects the frame the counter shows as 3.
    void Scroll(uint32_t code, int32_t position) {
        cAIScrollEvent event;
        event.gadget = kCbPanelFrameScroller;
        event.valueX = position;
        mPanel->SendEvent(code, &event);
    }
    int32_t ScrollerTotal() const {
        int32_t total = 0;
        int32_t visible = 0;
        int32_t position = 0;
        mPanel->GetScrollerValues(kCbPanelFrameScroller, &total, &visible, &position);
        return total;
    }

    cCbPanelKindHooks mHooks;
    // Borrowed from GetCurrentTool in SetUp; the fixture never frees it.
    cCustomBrushTool* mTool = nullptr;
};

TEST_F(CustomBrushPanelTest, OpensWithTheToolsSettingsCurvesAndAStillBrushsCounter) {
    const cCustomBrushParams& p = mTool->brush;
    EXPECT_EQ(cAIRequester::GetUserData(mPanel), mTool);
    EXPECT_EQ(AreaHeight(), 387 + 19) << "stamp mode 0 has the shift row, not the smear row";
    EXPECT_TRUE(mPanel->HasGadget(kCbPanelShiftField));
    EXPECT_FALSE(mPanel->HasGadget(kCbPanelSmearField));
    EXPECT_EQ(Field(kCbPanelSizeField), "100.00");
    EXPECT_EQ(Field(kCbPanelOpacityField), "100.00");
    EXPECT_EQ(Field(kCbPanelStepField), "12.50");
    EXPECT_EQ(Field(kCbPanelAngleField), "0.00");
    EXPECT_EQ(Field(kCbPanelJitterField), "0.00");
    EXPECT_EQ(Field(kCbPanelShiftField), "0.00");
    EXPECT_TRUE(Selected(kCbPanelStepToggle));
    EXPECT_FALSE(Selected(kCbPanelDryToggle));
    // A still brush counts as one frame, not none, in the counter as well as in the scroller.
    EXPECT_EQ(Label(kCbPanelFrameCounter), "1 / 1");
    EXPECT_EQ(ScrollerTotal(), 1);
    EXPECT_EQ(Label(kCbPanelSubPixelChoice), Text(23646));
    EXPECT_EQ(Label(kCbPanelHandleChoice), Text(23605));
    EXPECT_EQ(Label(kCbPanelAnimChoice), std::string(cNarrowText(GetAnimModeName(3)).View()));
    EXPECT_EQ(Label(kCbPanelStampChoice), Text(11023640));
    // The smear connection is left out because stamp mode 0 has no smear row to bind it to; the
    // menu test checks it after switching to stamp mode 6.
    const struct {
        cConnection* curve;
        int32_t button;
    } curves[] = {{p.ConOpacity, kCbPanelOpacityCurve}, {p.ConSize, kCbPanelSizeCurve},
                  {p.ConAngle, kCbPanelAngleCurve},     {p.ConJitter, kCbPanelJitterCurve},
                  {p.ConShift, kCbPanelShiftCurve}};
    for (const auto& c : curves) {
        ASSERT_NE(c.curve, nullptr);
        // The connection points back to the panel and to its own curve button. These links have to
        // be cleared when the panel goes, which the closing test checks.
        EXPECT_EQ(c.curve->mPanel, mPanel) << c.button;
        EXPECT_EQ(c.curve->mGadget, c.button);
    }
    // Only the presence of the two pictures matters here; the preview's pixels are checked in
    // CustomBrushPanelImages.
    EXPECT_NE(cAIRequester::GetGadgetImage(mPanel, kCbPanelPreview, false), nullptr);
    EXPECT_NE(cAIRequester::GetGadgetImage(mPanel, kCbPanelProfile, false), nullptr);
    // Opening again only raises it.
    ShowToolPanel();
    // An unchanged pointer shows that the second request did not build another panel.
    EXPECT_EQ(mTool->brush.panel, mPanel);
}

// Two stages are covered. Typed shows the filter on characters: "-12a.5" becomes "12.5" for the
// size but keeps its minus for the angle. Enter commits the text, which is then limited, stored
// and shown with two decimals.
TEST_F(CustomBrushPanelTest, FieldsKeepTheirCharactersAndLimits) {
    EXPECT_EQ(Typed(kCbPanelSizeField, "-12a.5"), "12.5");
    EXPECT_EQ(Typed(kCbPanelAngleField, "-12a.5"), "-12.5");
    EXPECT_EQ(Typed(kCbPanelOpacityField, "7x"), "7");
    const cCustomBrushParams& p = mTool->brush;
    // The rows run in order on one tool and their values stay. The angle is not wrapped, so 725
    // remains 725, while a size above 1000000 is cut to it and text without a number becomes 0.
    const struct {
        int32_t field;
        const char* typed;
        const char* shown;
        // Points into the live tool record, so the comparison after each entry reads what the
        // panel has just written.
        const double* value;
        double expected;
    } cases[] = {
        {kCbPanelOpacityField, "150", "100.00", &p.Opacity, 100.0},
        {kCbPanelOpacityField, "42.5", "42.50", &p.Opacity, 42.5},
        {kCbPanelSizeField, "2000000", "1000000.00", &p.Size, 1000000.0},
        {kCbPanelAngleField, "-30", "-30.00", &p.Angle, -30.0},
        {kCbPanelAngleField, "725", "725.00", &p.Angle, 725.0},
        {kCbPanelJitterField, "12", "12.00", &p.Jitter, 12.0},
        {kCbPanelShiftField, "300", "100.00", &p.Shift, 100.0},
        {kCbPanelStepField, "50", "50.00", &p.StepVal, 50.0},
        {kCbPanelSizeField, "no number", "0.00", &p.Size, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Enter(c.field, c.typed);
        EXPECT_EQ(Field(c.field), c.shown);
        EXPECT_DOUBLE_EQ(*c.value, c.expected);
    }
    // The spacing follows the brush's larger side.
    EXPECT_DOUBLE_EQ(p.Step, 0.5);
}

TEST_F(CustomBrushPanelTest, EndingTheSpacingFieldWithEnterSwitchesSpacingOn) {
    cCustomBrushParams& p = mTool->brush;
    // Spacing starts switched on, so one release of the toggle turns it off, and the effective
    // step drops to 0.
    Send(kReleased, kCbPanelStepToggle);
    EXPECT_EQ(p.StepOn, 0);
    EXPECT_DOUBLE_EQ(p.Step, 0.0);
    cAIRequester::SetStringGadgetText(mPanel, kCbPanelStepField, cWString(u"20"));
    Send(kReleased, kCbPanelStepField, 0);
    EXPECT_EQ(p.StepOn, 0) << "left by a click elsewhere";
    cAIPointerEvent event;
    event.gadget = kCbPanelStepField;
    // This value in buttons is what sets the Enter case apart from the release above, which passed
    // 0 and left spacing off.
    event.buttons = 4;
    mPanel->SendEvent(kReleased, &event);
    EXPECT_EQ(p.StepOn, 1);
    EXPECT_TRUE(Selected(kCbPanelStepToggle));
    // The 20 in the field counts as a percentage, giving a step of 0.2.
    EXPECT_DOUBLE_EQ(p.Step, 0.2);
}

TEST_F(CustomBrushPanelTest, SlidersAndDialStepTheSettingsWithinTheirLimits) {
    cCustomBrushParams& p = mTool->brush;
    // Spacing is switched off first, so that StepOn being 1 at the end can only come from the
    // spacing slider.
    Send(kReleased, kCbPanelStepToggle);
    // The rows build on each other. Ten size steps take 100 to 102, so one step is 0.2; three
    // spacing steps take 12.5 to 14, so one is 0.5; the others move by 1. Limits apply to the
    // stored value: jitter stepped by -5 stays at 0, and 3 more steps then give 3, not -2.
    const struct {
        int32_t slider;
        int32_t steps;
        int32_t field;
        const char* shown;
    } cases[] = {
        {kCbPanelOpacitySlider, 5, kCbPanelOpacityField, "100.00"},
        {kCbPanelOpacitySlider, -30, kCbPanelOpacityField, "70.00"},
        {kCbPanelSizeSlider, 10, kCbPanelSizeField, "102.00"},
        {kCbPanelJitterSlider, -5, kCbPanelJitterField, "0.00"},
        {kCbPanelJitterSlider, 3, kCbPanelJitterField, "3.00"},
        {kCbPanelShiftSlider, 120, kCbPanelShiftField, "100.00"},
        {kCbPanelStepSlider, 3, kCbPanelStepField, "14.00"},
        {kCbPanelStepSlider, -100, kCbPanelStepField, "0.00"},
        {kCbPanelAngleDial, -10, kCbPanelAngleField, "-10.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slider);
        Send(kStepped, c.slider, c.steps);
        EXPECT_EQ(Field(c.field), c.shown);
    }
    // The last spacing row ends at 0.00, yet the switch stays on: a zero spacing does not turn it
    // off.
    EXPECT_EQ(p.StepOn, 1) << "the spacing slider switches spacing on";
    EXPECT_DOUBLE_EQ(p.Size, 102.0);
    EXPECT_DOUBLE_EQ(p.Angle, -10.0);
}

TEST_F(CustomBrushPanelTest, SwitchesFlipTheirSettings) {
    cCustomBrushParams& p = mTool->brush;
    Send(kReleased, kCbPanelDryToggle);
    Send(kReleased, kCbPanelWrapToggle);
    Send(kReleased, kCbPanelProjectionToggle);
    EXPECT_EQ(p.Dry, 1);
    EXPECT_EQ(p.WrapToScreen, 1);
    EXPECT_EQ(p.Projection, 1);
    // A second release turns the switch back, so the event flips the setting and does not merely
    // set it.
    Send(kReleased, kCbPanelWrapToggle);
    EXPECT_EQ(p.WrapToScreen, 0);
    // Reset puts the settings back and the panel shows them.
    Enter(kCbPanelOpacityField, "20");
    Send(kReleased, kCbPanelResetButton);
    ASSERT_NE(mTool->brush.panel, nullptr);
    // The panel pointer is fetched again because a reset may make the panel anew. The reference p
    // stays good, as it refers to the tool's own record.
    mPanel = mTool->brush.panel;
    EXPECT_DOUBLE_EQ(p.Opacity, 100.0);
    EXPECT_EQ(p.Dry, 0);
    EXPECT_EQ(Field(kCbPanelOpacityField), "100.00");
}

TEST_F(CustomBrushPanelTest, TheMenusSetStampHandleSubPixelAndAnimation) {
    cCustomBrushParams& p = mTool->brush;
    // The stamp menu lists 0, 1, 5, 2, 4, 3, 6, 7: the seventh row is the smear stamp, whose panel has a smear row.
    PressWithPopupChoice(kCbPanelStampChoice, 6);
    EXPECT_EQ(p.Stamp, 6);
    // Changing the stamp mode can change the rows and so rebuild the panel; the pointer held from
    // before must not be used after that.
    mPanel = mTool->brush.panel;
    ASSERT_NE(mPanel, nullptr);
    // Both extra rows are present: 387 + 2 * 19 = 425.
    EXPECT_EQ(AreaHeight(), 387 + 38);
    EXPECT_TRUE(mPanel->HasGadget(kCbPanelSmearField));
    EXPECT_EQ(Field(kCbPanelSmearField), "50.00");
    EXPECT_EQ(Label(kCbPanelStampChoice), Text(9523648));
    EXPECT_EQ(p.ConSmear->mGadget, kCbPanelSmearCurve);

    // The choice counts from the current entry, not from the top of the menu: from index 6, five
    // back is index 1, which holds stamp mode 1.
    PressWithPopupChoice(kCbPanelStampChoice, -5);
    EXPECT_EQ(p.Stamp, 1) << "the mask stamp has neither shift nor smear";
    mPanel = mTool->brush.panel;
    EXPECT_EQ(AreaHeight(), 387);
    EXPECT_FALSE(mPanel->HasGadget(kCbPanelShiftField));

    PressWithPopupChoice(kCbPanelSubPixelChoice, 2);
    EXPECT_EQ(p.SubPixel, 2);
    EXPECT_EQ(Label(kCbPanelSubPixelChoice), Text(23648));

    PressWithPopupChoice(kCbPanelHandleChoice, 2);
    EXPECT_EQ(p.Handle, 2);
    EXPECT_EQ(Label(kCbPanelHandleChoice), Text(23602));

    // One entry on from the initial mode 3 gives 4.
    PressWithPopupChoice(kCbPanelAnimChoice, 1);
    EXPECT_EQ(p.Anim, 4);
    EXPECT_EQ(Label(kCbPanelAnimChoice), std::string(cNarrowText(GetAnimModeName(4)).View()));
    // Dismissing the menu must leave the mode as it was.
    PressWithPopupChoice(kCbPanelAnimChoice, kDismiss);
    EXPECT_EQ(p.Anim, 4);
    // The inverted channel shows as a "-" before the mode's name; the angle as the tool keeps it.
    p.AnimInvert = 1;
    // Written straight into the record, so the open panel shows the old values until it is
    // refreshed.
    p.Angle = 12.5;
    RefreshCustomBrushPanel(mTool);
    EXPECT_EQ(Label(kCbPanelAnimChoice), "-" + std::string(cNarrowText(GetAnimModeName(4)).View()));
    // The refresh has already put 12.50 in the field. Overwriting it with 0 makes sure the text
    // checked below comes from ShowAngleInPanel.
    cAIRequester::SetStringGadgetText(mPanel, kCbPanelAngleField, cWString(u"0"));
    ShowAngleInPanel();
    EXPECT_EQ(Field(kCbPanelAngleField), "12.50");
}

TEST_F(CustomBrushPanelTest, TheFrameSelectorStepsThroughAnAnimatedBrush) {
    // The three-frame brush replaces the source brush while the panel is open, and the counter and
    // scroller must follow without the panel being opened again.
    ASSERT_EQ(ReplaceSourceBrush(mTool, CbPanelBrush(10, 6, 3), 1, 0, 0), 1);
    EXPECT_EQ(Label(kCbPanelFrameCounter), "1 / 3");
    EXPECT_EQ(ScrollerTotal(), 3);
    Scroll(213, 2);
    EXPECT_EQ(mTool->brush.CurrentImage, 2);
    EXPECT_EQ(Label(kCbPanelFrameCounter), "3 / 3");
    // Position 7 is past the last index, 2, and must not reach CurrentImage, which is used as a
    // frame index.
    Scroll(214, 7);
    EXPECT_EQ(mTool->brush.CurrentImage, 2) << "held within the frames";
    // With the handle at the top right of a 10 x 6 brush.
    PressWithPopupChoice(kCbPanelHandleChoice, 2);
    // The right column of a brush 10 wide is 10 - 1 = 9, and the top row is 0.
    EXPECT_EQ(mTool->brush.CenterX, 9);
    EXPECT_EQ(mTool->brush.CenterY, 0);
}

TEST_F(CustomBrushPanelTest, ThePanelGoingAwayLetsGoOfTheToolAndClosesTheEditPanel) {
    cCustomBrushParams& p = mTool->brush;
    // The edit button opens the brush edit panel.
    Send(kReleased, kCbPanelEditButton);
    ASSERT_NE(GetBrushEditPanelState().panel, nullptr);
    EXPECT_TRUE(IsRequesterValid(GetBrushEditPanelState().panel));
    cAIPointerEvent none;
    // Code 101 is the event that makes the panel let go of its tool. The requester itself still
    // exists afterwards, so the checks below may go on using mPanel.
    mPanel->SendEvent(101, &none);
    // The edit panel's state may either be cleared or still hold a pointer that is no longer
    // valid; both count as closed. The null test comes first so that validity is asked only of a
    // real pointer.
    EXPECT_TRUE(GetBrushEditPanelState().panel == nullptr || !IsRequesterValid(GetBrushEditPanelState().panel));
    EXPECT_EQ(p.panel, nullptr);
    // With the user data gone the callback has no tool to edit, which is why the later release
    // answers 1 and leaves Dry at 0.
    EXPECT_EQ(cAIRequester::GetUserData(mPanel), nullptr);
    EXPECT_EQ(p.ConSize->mPanel, nullptr);
    // Events after that reach no tool.
    EXPECT_EQ(Send(kReleased, kCbPanelDryToggle), 1);
    EXPECT_EQ(p.Dry, 0);
}

// The bodies are empty because only the function's address matters: it identifies which canvas
// tool is running.
void CbOtherCanvasTool(cShape*, cPenEvent&) {}
void CbOtherCanvasToolEnd(cShape*) {}

// Closing the panel ends the running canvas tool only if it belongs to this brush, here the
// rotation. GetCallbackToolData returns the running tool's drag function, or null when none runs,
// so it tells the two cases apart.
TEST_F(CustomBrushPanelTest, ABrushTurnedOnTheCanvasStopsWithThePanelAnotherCanvasToolGoesOn) {
    ASSERT_TRUE(StartCallbackToolQuiet(CustomBrushRotateDrag, EndRotate, nullptr));
    cAIPointerEvent none;
    mPanel->SendEvent(101, &none);
    EXPECT_EQ(GetCallbackToolData(), nullptr);

    ShowToolPanel();
    // The first closing detached the old panel, so the second half needs the newly opened one.
    mPanel = mTool->brush.panel;
    ASSERT_NE(mPanel, nullptr);
    ASSERT_TRUE(StartCallbackToolQuiet(CbOtherCanvasTool, CbOtherCanvasToolEnd, nullptr));
    mPanel->SendEvent(101, &none);
    EXPECT_EQ(GetCallbackToolData(), CbOtherCanvasTool);
    // The other tool survived the panel on purpose and has to be ended here, or it would still be
    // running when the test finishes.
    EndCallbackTool();
}

TEST(CustomBrushPanelImages, ThePreviewFitsTheFrameWithItsAspectAndWhitensTheMaskStamps) {
    // A 4 x 2 red frame of pixel aspect 2 shows 8 x 2 wide: fitted into 16 x 16 it fills the width, 4 rows high.
    cRGBABlock frame(4, 2);
    const cRGBAPixel red{0, 0, 255, 255};
    frame.FillRect(0, 0, 3, 1, &red);
    for (const int32_t stamp : {0, 1, 5, 6}) {
        SCOPED_TRACE(stamp);
        // The caller owns the returned image, so it is held in a unique_ptr.
        std::unique_ptr<cRGBABlock> image(MakeCustomBrushPreviewImage(&frame, 2.0, stamp, 16, 16));
        ASSERT_NE(image, nullptr);
        // The scale is 16 / 8 = 2, so the frame covers 16 x 4 pixels, centred on rows 6 to 9; row
        // 8 lies inside it, while rows 0 and 15 show only the background.
        const cRGBAPixel centre = image->At(8, 8);
        if (stamp == 0) {
            EXPECT_EQ(centre, red);
        } else {
            EXPECT_EQ(centre, (cRGBAPixel{255, 255, 255, 255}));
        }
        // Above the frame: the checkerboard's light and dark greys.
        EXPECT_EQ(image->At(0, 0), (cRGBAPixel{0x92, 0x92, 0x92, 255}));
        // One sample moves across and the next one down, so plain stripes in either direction
        // would not pass.
        EXPECT_EQ(image->At(8, 0), (cRGBAPixel{0x6E, 0x6E, 0x6E, 255}));
        EXPECT_EQ(image->At(0, 15), (cRGBAPixel{0x6E, 0x6E, 0x6E, 255}));
    }
    // Without a frame the result is still an image, showing just the checkerboard; a width of 0,
    // as below, gives null instead.
    std::unique_ptr<cRGBABlock> empty(MakeCustomBrushPreviewImage(nullptr, 1.0, 0, 4, 4));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->At(0, 0), (cRGBAPixel{0x92, 0x92, 0x92, 255}));
    EXPECT_EQ(MakeCustomBrushPreviewImage(&frame, 1.0, 0, 0, 4), nullptr);
}

TEST(CustomBrushPanelLayout, HeightsFollowTheStampMode) {
    // Indexed by stamp mode: 1 and 5 have no extra row (387), 0, 2, 3 and 4 have the shift row
    // (406), 6 and 7 have shift and smear (425).
    const int32_t expected[] = {406, 387, 406, 406, 406, 387, 425, 425};
    for (int32_t stamp = 0; stamp < 8; ++stamp) {
        EXPECT_EQ(CustomBrushPanelHeight(stamp), expected[stamp]) << stamp;
    }
}

} // namespace
