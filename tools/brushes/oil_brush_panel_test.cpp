#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gui/requester.h"
#include "image/draw_on_image.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/internal/brush_panel_test_support.h"
#include "tools/brushes/oil_brush.h"
#include "tools/framework/connection.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tools_panel.h"

namespace {

// The oil panel's gadgets that are its own.
constexpr int32_t kOpacityField = 35;
constexpr int32_t kOpacityArrows = 36;
constexpr int32_t kStepCheck = 40;
constexpr int32_t kStepField = 42;
constexpr int32_t kStepArrows = 43;
constexpr int32_t kDryCheck = 50;
constexpr int32_t kLightField = 52;
constexpr int32_t kLightArrows = 53;
constexpr int32_t kResetButton = 60;

// A real clip with the main paint context as the current shape's, the main window on a headless display and the oil
// brush current, its panel shown in the tools panel.
class OilBrushPanelTest : public cBrushPanelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(&mHooks, {kToolKindOilBrush}));
        RegisterOilBrushTool();
        ActivateToolKind(kToolKindOilBrush, kActivateForced);
        mBrush = static_cast<cOilBrushTool*>(GetCurrentTool());
        ASSERT_NE(mBrush, nullptr);
        ShowToolPanel();
        ASSERT_NE(GetToolsPanelArea(), nullptr);
    }

    cPanelKindHooks mHooks;
    cOilBrushTool* mBrush = nullptr;
};

TEST_F(OilBrushPanelTest, OpensWithTheOilBrushsSettings) {
    cAIRequester* area = GetToolsPanelArea();
    EXPECT_EQ(mBrush->brush.panel, area);
    EXPECT_EQ(Field(kBrushPanelSizeField), "30.00");
    EXPECT_EQ(Field(kBrushPanelPowerField), "50");
    EXPECT_EQ(Field(kOpacityField), "100");
    EXPECT_EQ(Field(kLightField), "40.00");
    EXPECT_EQ(Field(kBrushPanelAspectField), "100");
    EXPECT_EQ(Field(kBrushPanelAngleField), "0");
    EXPECT_EQ(Field(kStepField), "12.50");
    EXPECT_FALSE(area->IsGadgetSelected(kStepCheck));
    EXPECT_FALSE(area->IsGadgetSelected(kDryCheck));
    EXPECT_EQ(mBrush->brush.ConSize->mPanel, area);
    EXPECT_EQ(mBrush->brush.ConSize->mGadget, kBrushPanelSizeConnection);
    EXPECT_EQ(mBrush->brush.ConPower->mGadget, kBrushPanelPowerConnection);
}

// Typed values and arrow steps are held to the panel's limits; the mask, the spacing and the tables follow.
TEST_F(OilBrushPanelTest, FieldsAndArrowsWriteTheSettingsWithinTheirLimits) {
    Enter(kBrushPanelSizeField, u"2500000");
    EXPECT_EQ(mBrush->brush.Radius, 1000000.0);
    Enter(kBrushPanelSizeField, u"12.5");
    EXPECT_EQ(mBrush->brush.Radius, 12.5);
    // The mask follows the size: bristles of radius 4 around a dab of radius 12.5.
    EXPECT_EQ(mBrush->brush.mask->mWidth, 2 * 4 + 2 * 13 + 2);
    Send(kEventValueStep, kBrushPanelSizeSlider, 3);
    EXPECT_EQ(mBrush->brush.Radius, 14.0);

    Enter(kLightField, u"900");
    EXPECT_EQ(mBrush->oil.Light, 500.0);
    EXPECT_EQ(Field(kLightField), "500.00");
    Enter(kLightField, u"0");
    EXPECT_EQ(mBrush->oil.Light, 1.0);
    Send(kEventValueStep, kLightArrows, 4);
    EXPECT_EQ(mBrush->oil.Light, 5.0);

    Send(kEventValueStep, kOpacityArrows, -200);
    EXPECT_EQ(mBrush->brush.Opacity, 1);
    EXPECT_EQ(mBrush->brush.opacityTable[255], 255 / 100) << "the ramp was built anew";
    Enter(kOpacityField, u"250");
    EXPECT_EQ(mBrush->brush.Opacity, 100);

    Send(kEventValueStep, kBrushPanelPowerSlider, -200);
    EXPECT_EQ(mBrush->brush.Power, 1);
    Enter(kBrushPanelAngleField, u"400");
    EXPECT_EQ(mBrush->brush.Angle, 40);

    // Stepping the spacing switches it on; the spacing follows.
    Send(kEventValueStep, kStepArrows, 3);
    EXPECT_EQ(mBrush->brush.StepOn, 1);
    EXPECT_EQ(mBrush->brush.StepVal, 14.0);
    EXPECT_DOUBLE_EQ(mBrush->brush.spacing, 14.0 * 14.0 * 0.01);
    EXPECT_TRUE(GetToolsPanelArea()->IsGadgetSelected(kStepCheck));

    Send(kEventReleased, kDryCheck);
    EXPECT_EQ(mBrush->brush.Dry, 1);
    Send(kEventReleased, kResetButton);
    EXPECT_EQ(mBrush->brush.Radius, 30.0);
    EXPECT_EQ(mBrush->oil.Light, 40.0);
    EXPECT_EQ(mBrush->brush.Dry, 0);
    EXPECT_EQ(Field(kBrushPanelSizeField), "30.00");
}

// Increase and decrease step the radius by half a pixel and the power by one, and the open panel shows them.
TEST_F(OilBrushPanelTest, IncreaseAndDecreaseShowInThePanel) {
    mBrush->IncreaseParameter(&Context(), 0);
    EXPECT_EQ(mBrush->brush.Radius, 30.5);
    EXPECT_EQ(Field(kBrushPanelSizeField), "30.50");
    mBrush->DecreaseParameter(&Context(), 1);
    EXPECT_EQ(mBrush->brush.Power, 49);
    EXPECT_EQ(Field(kBrushPanelPowerField), "49");
}

// The text the dab preview asks to be drawn, through a renderer standing in for the toolkit's.
struct cDrawnText {
    int32_t calls = 0;
    std::u16string text;
    uint32_t colour = 0;
    int32_t x = 0, baseline = 0;
} gDrawn;

// The dab preview: the dab grey on white, and a dab larger than the image scaled down with its scale written in red
// at the lower left.
TEST_F(OilBrushPanelTest, TheDabPreviewShowsTheDabAndTheScaleOfALargeOne) {
    cImageTextRenderer renderer;
    renderer.draw = [](const char16_t* text, cRGBABlock*, uint32_t colour, int32_t x, int32_t y, int32_t, int32_t,
                       int32_t, int32_t) {
        gDrawn = {gDrawn.calls + 1, text, colour, x, y};
    };
    renderer.scale = [](int32_t units) { return units; };
    SetImageTextRenderer(&renderer);
    gDrawn = {};
    Enter(kBrushPanelSizeField, u"20");
    const cRGBABlock* dab = cAIRequester::GetGadgetImage(GetToolsPanelArea(), kBrushPanelDabPreview, false);
    ASSERT_NE(dab, nullptr);
    const int32_t size = dab->Width();
    EXPECT_LT(dab->Row(size / 2)[size / 2].r, 255);
    EXPECT_EQ(dab->Row(0)[0], (cRGBAPixel{255, 255, 255, 255}));
    EXPECT_EQ(gDrawn.calls, 0);

    Enter(kBrushPanelSizeField, u"300");
    const int32_t m = std::max(mBrush->brush.mask->mWidth, mBrush->brush.mask->mHeight);
    EXPECT_EQ(gDrawn.calls, 1);
    EXPECT_EQ(gDrawn.text, u"1:" + std::u16string(cWString::Format(u"%d", (m + size - 1) / size).View()));
    EXPECT_EQ(gDrawn.colour, 0xFFFF0000u);
    EXPECT_EQ(gDrawn.x, 2);
    EXPECT_EQ(gDrawn.baseline, size - 2);
    SetImageTextRenderer(nullptr);
}

} // namespace
