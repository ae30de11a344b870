#include "tools/fill/fill_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/multi_project.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "tools/fill/fill_engine.h"
#include "tools/fill/fill_script.h"
#include "tools/fill/flood_fill_tool.h"
#include "tools/framework/opacity_map.h"
#include "tools/panel/internal/tool_panel_test_support.h"

namespace {

std::vector<std::string> gActions;

int64_t IgnorePanelEvent(cAIRequester*, uint32_t, void*) {
    return 1;
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

class FillPanel : public cToolPanelTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cToolPanelTest::SetUp());
        RegisterFloodFillTool();
        GetFillMapState() = cFillMapState{};
        gActions.clear();
        cFillToolHooks hooks;
        hooks.runAction = [](const char* name) { gActions.push_back(name); };
        hooks.chooseStoredGradient = [] { gActions.push_back("stored gradients"); };
        SetFillToolHooks(hooks);
        ASSERT_NO_FATAL_FAILURE(OpenPanel(kToolKindFloodFill, CreateFillTool, IgnorePanelEvent));
        mFill = static_cast<cFillTool*>(GetCurrentTool());
        Build();
    }
    void TearDown() override {
        SetFillToolHooks({});
        GetFillMapState() = cFillMapState{};
        cToolPanelTest::TearDown();
    }
    // The panel built again from the tool's fields.
    void Build() {
        BuildFillPanel(mFill, 1);
        mPanel = mFill->panel;
        ASSERT_NE(mPanel, nullptr);
    }
    bool Has(int32_t id) const { return cAIRequester::FindGadget(mPanel, id) != nullptr; }
    bool Selected(int32_t id) const { return mPanel->IsGadgetSelected(id); }
    void AddColor(uint32_t color, uint8_t active) {
        const cBoundaryColor item{color, active};
        ASSERT_TRUE(AppendBoundaryColors(&mFill->boundaryColors, &item, 1));
    }
    // The lowest edge of the panel's gadgets in interface units.
    int32_t Bottom() const {
        int32_t bottom = 0;
        for (int32_t id = 0; id < 4000; ++id) {
            int32_t x = 0, y = 0, w = 0, h = 0;
            if (Has(id) && mPanel->GetGadgetPositionUnits(id, &x, &y) != 0 &&
                cAIRequester::GetGadgetSizeUnits(mPanel, id, &w, &h) != 0) {
                bottom = std::max(bottom, y + h);
            }
        }
        return bottom;
    }

    cFillTool* mFill = nullptr;
};

// The content height follows the variant and the open sections, and every row fits in it; the sections bring their
// gadgets and take them away again.
TEST_F(FillPanel, TheHeightAndRowsFollowTheSections) {
    struct cCase {
        const char* name;
        int32_t variant;
        uint8_t fillInside, boundary, gradient, brushMap, opacityMap;
        int32_t colors;
        int32_t height;
        std::vector<int32_t> present;
        std::vector<int32_t> absent;
    };
    const cCase cases[] = {
        {"every section closed", kFillVariantPath, 0, 0, 0, 0, 0, 0, 174,
         {kFillPanelFillInsideCheck, kFillPanelResetButton},
         {kFillPanelGapField, kFillPanelBoundaryCheck, kFillPanelGradientPreview, kFillPanelXMapMode,
          kFillPanelOpacityMapPreview}},
        {"flood, boundary, three colours", kFillVariantFlood, 0, 1, 0, 0, 0, 3, 274 - 38 - 85 + 160 + 57 + 57,
         {kFillPanelContiguousCheck, kFillPanelAutoPickCheck, kFillPanelBoundaryExpandField, kFillPanelFirstSwatch + 2,
          kFillPanelFirstDelete + 2, kFillPanelFirstActive + 2, kFillPanelAddColors},
         {kFillPanelFillInsideCheck, kFillPanelFirstSwatch + 3}},
        {"flood without boundary", kFillVariantFlood, 0, 0, 0, 0, 0, 2, 274 - 38 - 85 + 160,
         {kFillPanelGapField, kFillPanelBoundaryCheck},
         {kFillPanelBoundaryExpandField, kFillPanelFirstSwatch}},
        {"path, fill inside, boundary, two colours", kFillVariantPath, 1, 1, 0, 0, 0, 2,
         274 - 38 - 85 + 23 + 95 + 19 + 38,
         {kFillPanelGapField, kFillPanelSource, kFillPanelFirstSwatch + 1, kFillPanelAddColors},
         {kFillPanelBoundaryExpandField, kFillPanelContiguousCheck, kFillPanelFloodMode}},
        {"gradient, brush map and opacity map open", kFillVariantPath, 0, 0, 1, 1, 1, 0, 274 + 46 + 23,
         {kFillPanelGradientPreview, kFillPanelFirstShapeButton + 4, kFillPanelXMapMode, kFillPanelYMapMode,
          kFillPanelOpacityMapPreview},
         {}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearBoundaryColors(&mFill->boundaryColors);
        for (int32_t i = 0; i < c.colors; ++i) {
            AddColor(Argb(255, uint32_t(i), 0, 0), 1);
        }
        mFill->Flood = c.variant;
        mFill->FillInside = c.fillInside;
        mFill->FloodBoundary = c.boundary;
        mFill->usesGradient = c.gradient;
        GetFillMapState().brushMapOn = c.brushMap;
        mFill->opacityMapOn = c.opacityMap;
        EXPECT_EQ(GetFillPanelHeight(mFill), c.height);
        Build();
        for (const int32_t id : c.present) {
            EXPECT_TRUE(Has(id)) << id;
        }
        for (const int32_t id : c.absent) {
            EXPECT_FALSE(Has(id)) << id;
        }
        EXPECT_LE(Bottom(), c.height);
    }
}

// Typing keeps digits (and the sign or point where the field takes one); entering stores the value held to its
// limits and shows what was stored.
TEST_F(FillPanel, EntriesFilterTypingAndHoldTheirLimits) {
    mFill->Flood = kFillVariantFlood;
    mFill->FloodBoundary = 1;
    Build();
    EXPECT_EQ(Typed(kFillPanelGapField, "-5"), "5");
    EXPECT_EQ(Typed(kFillPanelExpandField, "-6x0"), "-60");
    EXPECT_EQ(Typed(kFillPanelSmoothField, "-2.5a"), "2.5");
    EXPECT_EQ(Typed(kFillPanelRangeField, "1.5"), "15");
    struct cCase {
        int32_t field;
        const char* typed;
        const char* shown;
    };
    const cCase cases[] = {
        {kFillPanelGapField, "5", "5"},         {kFillPanelGapField, "40", "25"},
        {kFillPanelExpandField, "-60", "-50"},  {kFillPanelRangeField, "300", "255"},
        {kFillPanelSmoothField, "251", "250.00"}, {kFillPanelOpacityField, "0", "1.00"},
        {kFillPanelBoundaryRangeField, "999", "255"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.typed);
        Enter(c.field, c.typed);
        EXPECT_EQ(Field(c.field), c.shown);
    }
    EXPECT_EQ(mFill->Gap, 25);
    EXPECT_EQ(mFill->Expand, -50);
    // The boundary expand refuses values below -Expand and above 50.
    Enter(kFillPanelExpandField, "20");
    Enter(kFillPanelBoundaryExpandField, "-30");
    EXPECT_EQ(mFill->BoundaryExpand, -20);
    Enter(kFillPanelBoundaryExpandField, "60");
    EXPECT_EQ(mFill->BoundaryExpand, 50);
    // A slider step goes through the same limits.
    Send(kStepped, kFillPanelGapSlider, 3);
    EXPECT_EQ(Field(kFillPanelGapField), "25");
    Enter(kFillPanelOpacityField, "100");
    Send(kStepped, kFillPanelOpacitySlider, -30);
    EXPECT_EQ(mFill->Opacity, 70);
    EXPECT_EQ(mFill->opacityTable[255], 178);
}

// Switches flip their setting; the sections' switches rebuild the panel; the gradient and the brush map exclude each
// other, and a shape button turns the gradient on.
TEST_F(FillPanel, SwitchesFlipTheirSettingsAndOpenSections) {
    Send(kReleased, kFillPanelAliasingCheck);
    EXPECT_EQ(mFill->Aliasing, 0);
    EXPECT_FALSE(Selected(kFillPanelAliasingCheck));
    Send(kReleased, kFillPanelFillInsideCheck);
    mPanel = mFill->panel;
    EXPECT_EQ(mFill->FillInside, 1);
    EXPECT_TRUE(Has(kFillPanelGapField));

    Send(kReleased, kFillPanelBrushMapCheck);
    mPanel = mFill->panel;
    EXPECT_EQ(GetFillMapState().brushMapOn, 1);
    EXPECT_TRUE(Has(kFillPanelXMapMode));
    Send(kReleased, kFillPanelFirstShapeButton);
    mPanel = mFill->panel;
    Send(kReleased, kFillPanelFirstShapeButton + 2);
    mPanel = mFill->panel;
    EXPECT_EQ(mFill->usesGradient, 1);
    EXPECT_EQ(GetFillMapState().brushMapOn, 0);
    EXPECT_EQ(GetFillMapState().gradientShape, 2);
    EXPECT_TRUE(Selected(kFillPanelFirstShapeButton + 2));
    EXPECT_FALSE(Selected(kFillPanelFirstShapeButton));
    EXPECT_FALSE(Has(kFillPanelXMapMode));
    EXPECT_NE(mFill->modeList, nullptr);

    // The preview opens the stored gradients with the left button and the gradient editor with the right one.
    cAIPointerEvent left;
    left.gadget = kFillPanelGradientPreview;
    left.buttons = 1;
    mPanel->SendEvent(kPressed, &left);
    mPanel->SendEvent(kReleased, &left);
    cAIPointerEvent right = left;
    right.buttons = 2;
    mPanel->SendEvent(kReleased, &right);
    EXPECT_EQ(gActions, (std::vector<std::string>{"stored gradients", "OpenGradient"}));

    Send(kReleased, kFillPanelResetButton);
    EXPECT_EQ(mFill->usesGradient, 0);
    EXPECT_EQ(mFill->FillInside, 0);
    EXPECT_EQ(mFill->Aliasing, 1);
}

// Boundary colour rows: the toggle flips its colour's flag, the delete icon removes the colour and the later ones move
// up, a colour chosen from a swatch's menu replaces it and keeps its flag.
TEST_F(FillPanel, BoundaryColourRowsEditTheList) {
    mFill->Flood = kFillVariantFlood;
    mFill->FloodBoundary = 1;
    AddColor(Argb(255, 255, 0, 0), 1);
    AddColor(Argb(255, 0, 255, 0), 0);
    AddColor(Argb(255, 0, 0, 255), 1);
    Build();
    Send(kReleased, kFillPanelFirstActive + 1);
    EXPECT_EQ(mFill->boundaryColors.items[1].active, 1);
    Send(kPressed, kFillPanelFirstDelete);
    mPanel = mFill->panel;
    ASSERT_EQ(mFill->boundaryColors.count, 2);
    EXPECT_EQ(mFill->boundaryColors.items[0].color, Argb(255, 0, 255, 0));
    EXPECT_FALSE(Has(kFillPanelFirstSwatch + 2));

    // The image holds one colour that is not in the list: the swatch's menu offers it as its only item.
    cRGBABlock* image = Context().currentImage;
    ASSERT_NE(image, nullptr);
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            image->Row(y)[x] = cRGBAPixel{10, 20, 30, 255};
        }
    }
    Context().AddDirtyArea(0, 0, 40, 40);
    cMultiProject::SaveImageForUndo(Context().clip);
    mFill->boundaryColors.items[1].active = 0;
    PressWithPopupChoice(kFillPanelFirstSwatch + 1, 0);
    EXPECT_EQ(mFill->boundaryColors.items[1].color, Argb(255, 30, 20, 10));
    EXPECT_EQ(mFill->boundaryColors.items[1].active, 0);
}

// While the panel is open the script arguments show their values in it; the flood rows only in a variant that has
// them; keys that open sections rebuild the panel.
TEST_F(FillPanel, ScriptArgumentsKeepTheOpenPanelInStep) {
    mFill->Flood = kFillVariantFlood;
    Build();
    cWString answer;
    ParseFillScriptArgs(mFill, cWString(u"gap 9 opacity 12.5 contiguous 0 floodboundary 1"), answer);
    mPanel = mFill->panel;
    EXPECT_EQ(Field(kFillPanelGapField), "9");
    EXPECT_EQ(Field(kFillPanelOpacityField), "12.50");
    EXPECT_FALSE(Selected(kFillPanelContiguousCheck));
    EXPECT_TRUE(Has(kFillPanelBoundaryRangeField));
    ParseFillScriptArgs(mFill, cWString(u"boundaryrange 300"), answer);
    EXPECT_EQ(Field(kFillPanelBoundaryRangeField), "255");
}

} // namespace
