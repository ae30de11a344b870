// The selection tool on a real clip: flood selections of a line-art fixture (range, contiguity, gap closing, growing
// and shrinking, anti-aliasing and feathering) probed pixel by pixel, the preview that changes nothing, outline and
// ellipse selections in the three modes with the second button, their undo steps, the script arguments with their
// answers and the backup line, and the stencil that follows the tool.
#include "tools/selection/selection_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/undo.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/wide_string.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/stencil_switch.h"
#include "tools/shapes/shape_point_list.h"

namespace {

constexpr int32_t kSelectionWidth = 320;
constexpr int32_t kSelectionHeight = 256;
constexpr cRGBAPixel kSelectionRed{0, 0, 255, 255};
constexpr cRGBAPixel kNearRed{0, 0, 250, 255};

std::string Text(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

// Two red squares (x 40-99 and 110-169, y 40-99) joined by a passage 5 pixels high (x 100-109, y 68-72), one pixel of
// a slightly other red in the left square, a red square in the bottom left corner (x 0-19, y 236-255) and a red
// triangle with a staircase edge (y 150-229, x 200 to 200 + y - 150), on transparent ground.
cRGBAPixel FixturePixel(int32_t x, int32_t y) {
    const auto in = [x, y](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        return x >= x0 && x <= x1 && y >= y0 && y <= y1;
    };
    if (x == 50 && y == 50) {
        return kNearRed;
    }
    if (in(40, 40, 99, 99) || in(100, 68, 109, 72) || in(110, 40, 169, 99) || in(0, 236, 19, 255) ||
        (y >= 150 && y <= 229 && x >= 200 && x <= 200 + (y - 150))) {
        return kSelectionRed;
    }
    return cRGBAPixel{};
}

// The shipped English names of the three drawing modes go into the program's table.
void LoadShippedModeNames() {
    const std::filesystem::path english =
        std::filesystem::path(CORVANA_SOURCE_DIR) / "data" / "data" / "english.corvana.loc";
    cLocalizedTextTable* shipped = ParseLocalizedTextFile(PathOf(english.string()), nullptr, false);
    ASSERT_NE(shipped, nullptr);
    for (const uint32_t id : {23866u, 23867u, 23876u}) {
        const char* text = GetLocalizedTextFromTable(shipped, id);
        SetLocalizedText(nullptr, id, text, 0, MultiByteToWString(text, 1));
    }
    FreeLocalizedTextTable(shipped);
}

class SelectionToolTest : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        ResetPaintStencil();
        ASSERT_NO_FATAL_FAILURE(LoadShippedModeNames());
        for (cRGBABlock* image : {GetCurrentImage(), GetSavedCurrentImage()}) {
            ASSERT_NE(image, nullptr);
            for (int32_t y = 0; y < kSelectionHeight; ++y) {
                for (int32_t x = 0; x < kSelectionWidth; ++x) {
                    image->Row(y)[x] = FixturePixel(x, y);
                }
            }
        }
        ASSERT_NE(Context().coverage, nullptr);
        Context().coverage->Clear();
        mSelection = CreateSelectionTool();
        ASSERT_NE(mSelection, nullptr);
        Context().tool = mSelection;
        ASSERT_NE(GetSelectionMask(), nullptr);
    }
    void TearDown() override {
        Context().tool = &mTool;
        mSelection->Free(mSelection, 0);
        ResetPaintStencil();
        cPaintContextTest::TearDown();
    }

    cSelectionToolParams& Params() { return AsSelectionTool(mSelection)->params; }

    static cPenEvent At(double x, double y, uint32_t buttons = 0) {
        cPenEvent event;
        event.Clear();
        event.x = x;
        event.y = y;
        event.buttons = buttons;
        return event;
    }

    // A click of the flood shape: the stroke around the dab with flag 2.
    void FloodClick(double x, double y, uint32_t buttons = 1) {
        mSelection->BeginStroke(&Context(), At(x, y, buttons), 0);
        mSelection->Dab(&Context(), At(x, y), 2);
        Context().FlushDirtyRect();
        mSelection->EndStroke(&Context(), At(x, y), 0);
    }

    void SelectPolygon(std::initializer_list<std::pair<double, double>> points, uint32_t buttons = 1) {
        cShapePointList* list = CreatePointList(cWString(u"outline"));
        for (const auto& [x, y] : points) {
            AddPlainPoint(list, x, y);
        }
        mSelection->BeginStroke(&Context(), At(0, 0, buttons), 0);
        mSelection->FillPolygon(&Context(), list, 0, 0, 0, 0, 0);
        mSelection->EndStroke(&Context(), At(0, 0), 0);
        DeletePointList(list);
    }

    // The rectangle x0 .. x1 - 1, y0 .. y1 - 1 as an outline on pixel edges.
    void SelectRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t buttons = 1) {
        SelectPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, buttons);
    }

    static int32_t Byte(int32_t x, int32_t y) { return GetSelectionMask()->mask->Row(y)[x]; }
    static int32_t Count() {
        const cMask8Block* mask = GetSelectionMask()->mask;
        int32_t n = 0;
        for (int32_t y = 0; y < mask->mHeight; ++y) {
            n += int32_t(std::count_if(mask->Row(y), mask->Row(y) + mask->mWidth, [](uint8_t b) { return b != 0; }));
        }
        return n;
    }
    static std::vector<uint8_t> Snapshot() {
        const cMask8Block* mask = GetSelectionMask()->mask;
        return std::vector<uint8_t>(mask->mSamples, mask->mSamples + int64_t(mask->mWidth) * mask->mHeight);
    }
    static bool CoverageIsClear() {
        const cMask16Block* coverage = GetMainPaintContext().coverage;
        for (int32_t y = 0; y < kSelectionHeight; ++y) {
            for (int32_t x = 0; x < kSelectionWidth; ++x) {
                if (coverage->Row(y)[x] != 0) {
                    return false;
                }
            }
        }
        return true;
    }
    int32_t UndoSteps() {
        int32_t n = 0;
        while (GetNthNewestUndoRecord(n) != nullptr) {
            ++n;
        }
        return n;
    }
    std::string Parse(const char16_t* arguments) {
        cWString answer;
        mSelection->ParseScriptArgs(mSelection, cWString(arguments), answer);
        return Text(answer);
    }

    cTool* mSelection = nullptr;
};

struct cProbe {
    int32_t x, y;
    int32_t value; // the selection byte, or -1 for any non-zero value
};

TEST_F(SelectionToolTest, FloodSelectionsOfTheFixture) {
    const struct {
        const char* name;
        bool contiguous;
        int32_t range, gap, expand;
        int32_t x, y;
        int32_t minCount, maxCount;
        std::vector<cProbe> probes;
    } cases[] = {
        {"contiguous off and range 255 selects the whole clip",
         false,
         255,
         0,
         0,
         5,
         5,
         kSelectionWidth * kSelectionHeight,
         kSelectionWidth * kSelectionHeight,
         {{0, 0, 255}, {319, 255, 255}, {60, 60, 255}}},
        {"range 0 selects exactly the seed's colour",
         false,
         0,
         0,
         0,
         60,
         60,
         10889,
         10889,
         {{50, 50, 0}, {60, 60, 255}, {5, 250, 255}, {210, 225, 255}, {5, 5, 0}}},
        {"range 5 takes the near colour too", false, 5, 0, 0, 60, 60, 10890, 10890, {{50, 50, 255}}},
        {"contiguous keeps the region joined to the click",
         true,
         25,
         0,
         0,
         60,
         60,
         7250,
         7250,
         {{150, 60, 255}, {105, 70, 255}, {105, 67, 0}, {5, 250, 0}, {210, 225, 0}}},
        // The passage is 5 pixels high: narrowed by 3 it is gone, and the left square grows back to its own size
        // (its corners rounded).
        {"gap 3 cuts the passage and keeps the square's size",
         true,
         25,
         3,
         0,
         60,
         60,
         3590,
         3640,
         {{40, 60, 255},
          {99, 50, 255},
          {60, 99, 255},
          {60, 40, 255},
          {39, 60, 0},
          {60, 100, 0},
          {150, 60, 0},
          {106, 70, 0}}},
        // The gap narrows by 2, the shrink of expand + gap takes 3 more: 5 in all from the matching region.
        {"expand -5 with gap 2 shrinks by 5",
         true,
         25,
         2,
         -5,
         60,
         60,
         1,
         7250,
         {{45, 60, 255}, {44, 60, 0}, {60, 45, 255}, {60, 44, 0}, {164, 60, 255}, {165, 60, 0}, {105, 70, 0}}},
        {"expand 5 grows by 5, clipped to the clip",
         true,
         25,
         0,
         5,
         10,
         245,
         600,
         625,
         {{24, 245, 255}, {25, 245, 0}, {10, 231, 255}, {10, 230, 0}, {0, 255, 255}, {0, 231, 255}}},
        {"a click on transparent ground selects the ground",
         true,
         25,
         0,
         0,
         300,
         10,
         kSelectionWidth * kSelectionHeight - 7250 - 400 - 3240,
         kSelectionWidth * kSelectionHeight - 7250 - 400 - 3240,
         {{300, 10, 255}, {60, 60, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GetSelectionMask()->Fill(0);
        Params().contiguous = c.contiguous;
        Params().range = c.range;
        Params().gap = c.gap;
        Params().expand = c.expand;
        FloodClick(c.x, c.y);
        const int32_t count = Count();
        EXPECT_GE(count, c.minCount);
        EXPECT_LE(count, c.maxCount);
        for (const cProbe& probe : c.probes) {
            if (probe.value < 0) {
                EXPECT_NE(Byte(probe.x, probe.y), 0) << probe.x << "," << probe.y;
            } else {
                EXPECT_EQ(Byte(probe.x, probe.y), probe.value) << probe.x << "," << probe.y;
            }
        }
        EXPECT_TRUE(CoverageIsClear());
    }
}

// Anti-aliasing changes the hard selection only next to its edges; feathering keeps the inside of a flood selection
// full and fades outside it, while an outline's feathering fades on both sides of its edge.
TEST_F(SelectionToolTest, AntiAliasingAndFeathering) {
    FloodClick(210, 225);
    const std::vector<uint8_t> hard = Snapshot();
    GetSelectionMask()->Fill(0);
    Params().aliasing = true;
    FloodClick(210, 225);
    const std::vector<uint8_t> soft = Snapshot();
    int32_t differing = 0;
    for (int32_t y = 1; y < kSelectionHeight - 1; ++y) {
        for (int32_t x = 1; x < kSelectionWidth - 1; ++x) {
            const size_t i = size_t(y) * kSelectionWidth + size_t(x);
            if (soft[i] == hard[i]) {
                continue;
            }
            ++differing;
            const bool nearEdge = hard[i - 1] != hard[i] || hard[i + 1] != hard[i] ||
                                  hard[i - kSelectionWidth] != hard[i] || hard[i + kSelectionWidth] != hard[i] ||
                                  hard[i - 1] != hard[i + 1] || hard[i - kSelectionWidth] != hard[i + kSelectionWidth];
            EXPECT_TRUE(nearEdge) << x << "," << y;
        }
    }
    EXPECT_GT(differing, 0);
    EXPECT_TRUE(CoverageIsClear());

    // Flood feathering: the left square's edge column stays full; outside, the selection falls off toward the left
    // through values between 0 and 255 and ends within 10 pixels.
    GetSelectionMask()->Fill(0);
    Params().aliasing = false;
    Params().smooth = 10;
    FloodClick(60, 60);
    EXPECT_EQ(Byte(40, 60), 255);
    EXPECT_EQ(Byte(60, 40), 255);
    bool partial = false;
    for (int32_t x = 29; x < 40; ++x) {
        EXPECT_LE(Byte(x - 1, 60), Byte(x, 60)) << x;
        partial = partial || (Byte(x, 60) > 0 && Byte(x, 60) < 255);
    }
    EXPECT_TRUE(partial);
    EXPECT_EQ(Byte(28, 60), 0);
    EXPECT_TRUE(CoverageIsClear());

    // Outline feathering: soft on both sides of the edge at x = 100, full deep inside.
    GetSelectionMask()->Fill(0);
    SelectRect(100, 100, 200, 200);
    EXPECT_EQ(Byte(150, 150), 255);
    EXPECT_GT(Byte(100, 150), 0);
    EXPECT_LT(Byte(100, 150), 255);
    EXPECT_GT(Byte(99, 150), 0);
    EXPECT_EQ(Byte(85, 150), 0);
    EXPECT_TRUE(CoverageIsClear());
}

TEST_F(SelectionToolTest, ThePreviewShowsTheRegionAndChangesNothing) {
    const std::vector<uint8_t> before = Snapshot();
    CallLog().clear();
    mSelection->PreviewDab(&Context(), At(60, 60, 1), 1);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(CoverageIsClear());
    EXPECT_EQ(UndoSteps(), 0);
    for (int32_t y = 0; y < kSelectionHeight; ++y) {
        for (int32_t x = 0; x < kSelectionWidth; ++x) {
            ASSERT_EQ(GetCurrentImage()->Row(y)[x], FixturePixel(x, y)) << x << "," << y;
        }
    }
    // The region's box was shown as feedback (the views redraw the tiles under it).
    EXPECT_EQ(Context().feedbackShown, 1);
    EXPECT_EQ(Context().feedbackX, 40);
    EXPECT_EQ(Context().feedbackY, 40);
    EXPECT_EQ(Context().feedbackWidth, 130);
    EXPECT_EQ(Context().feedbackHeight, 60);
    const std::vector<std::string>& log = CallLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "view 0 0 192 128 2"), log.end());
    // Outside the clip there is nothing to show.
    CallLog().clear();
    mSelection->PreviewDab(&Context(), At(-3, 60, 1), 1);
    EXPECT_TRUE(CallLog().empty() || std::none_of(CallLog().begin(), CallLog().end(), [](const std::string& line) {
                    return line.rfind("view", 0) == 0 && line.size() > 2 && line.substr(line.size() - 2) == " 2";
                }));
}

// Starting from the rectangle x 10-49, y 10-49 selected, a second rectangle x 30-69, y 30-69 in each mode.
TEST_F(SelectionToolTest, OutlineSelectionsInTheThreeModes) {
    const struct {
        const char* name;
        uint32_t mode;
        uint32_t buttons;
        int32_t count;
        int32_t at20, at40, at60;
    } cases[] = {
        {"add", kSelectionModeAdd, 1, 2800, 255, 255, 255},
        {"subtract", kSelectionModeSubtract, 1, 1200, 255, 0, 0},
        {"the second button subtracts in add mode", kSelectionModeAdd, 2, 1200, 255, 0, 0},
        {"replace", kSelectionModeReplace, 1, 1600, 0, 255, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GetSelectionMask()->Fill(0);
        mSelection->drawingMode = kSelectionModeAdd;
        SelectRect(10, 10, 50, 50);
        ASSERT_EQ(Count(), 1600);
        mSelection->drawingMode = c.mode;
        const int32_t steps = UndoSteps();
        SelectRect(30, 30, 70, 70, c.buttons);
        EXPECT_EQ(Count(), c.count);
        EXPECT_EQ(Byte(20, 20), c.at20);
        EXPECT_EQ(Byte(40, 40), c.at40);
        EXPECT_EQ(Byte(60, 60), c.at60);
        // One undo step, the replace's clear included.
        EXPECT_EQ(UndoSteps(), steps + 1);
        EXPECT_TRUE(CoverageIsClear());
    }
    // Subtracting everything leaves the selection empty again.
    mSelection->drawingMode = kSelectionModeSubtract;
    SelectRect(0, 0, kSelectionWidth, kSelectionHeight);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(GetSelectionMask()->trivial, 1u);
}

TEST_F(SelectionToolTest, EllipsesAndTheUndoStepsOfReplacingSelections) {
    mSelection->drawingMode = kSelectionModeReplace;
    mSelection->EllipseOutline(&Context(), 100, 100, 30, 20, 0.0, At(0, 0));
    EXPECT_EQ(Byte(100, 100), 255);
    EXPECT_EQ(Byte(129, 100), 255);
    EXPECT_EQ(Byte(100, 119), 255);
    EXPECT_EQ(Byte(131, 100), 0);
    EXPECT_EQ(Byte(125, 118), 0);
    // Without anti-aliasing every pixel the outline touches is selected: the area and at most the rim.
    EXPECT_GT(Count(), 3.14159 * 30 * 20);
    EXPECT_LT(Count(), 3.14159 * 30 * 20 + 2 * 3.14159 * 30);
    EXPECT_TRUE(CoverageIsClear());

    // An ellipse of no size selects nothing, but the replace still clears: one step.
    int32_t steps = UndoSteps();
    mSelection->EllipseOutline(&Context(), 100, 100, 0, 0, 0.0, At(0, 0));
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(UndoSteps(), steps + 1);

    // A replacing flood click: the clear and the selection are two steps.
    SelectRect(10, 10, 20, 20);
    steps = UndoSteps();
    FloodClick(60, 60);
    EXPECT_EQ(Count(), 7250);
    EXPECT_EQ(UndoSteps(), steps + 2);
    ASSERT_NE(UndoLastChange(), 0);
    EXPECT_EQ(Count(), 0);
    ASSERT_NE(UndoLastChange(), 0);
    EXPECT_EQ(Count(), 100);

    // A replacing flood click outside the image only clears: one step.
    steps = UndoSteps();
    FloodClick(-4, 60);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(UndoSteps(), steps + 1);
    FloodClick(60, kSelectionHeight + 2);
    EXPECT_EQ(Count(), 0);
}

TEST_F(SelectionToolTest, ScriptArgumentsAnswerThePreviousValues) {
    const struct {
        const char16_t* arguments;
        const char* answer;
        int32_t smooth, gap, expand, range, floodMode;
        bool aliasing, contiguous, display;
    } cases[] = {
        {u"smooth 500", "smooth \"0\" ", 500, 0, 0, 25, 0, false, true, false},
        {u"SMOOTH -4 gap 30", "smooth \"500\" gap 0 ", 0, 25, 0, 25, 0, false, true, false},
        {u"expand -70 range 300", "expand 0 range 25 ", 0, 25, -50, 255, 0, false, true, false},
        {u"range -1 floodmode 7", "range 255 floodmode 0 ", 0, 25, -50, 0, 7, false, true, false},
        {u"  aliasing 2 contiguous 0 display 1", "aliasing 0 contiguous 1 display 0 ", 0, 25, -50, 0, 7, true, false,
         true},
        {u"unknown 5 gap \"12\"", "gap 25 ", 0, 12, -50, 0, 7, true, false, true},
        {u"gap x", "gap 12 ", 0, 0, -50, 0, 7, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(cWString(c.arguments)));
        EXPECT_EQ(Parse(c.arguments), c.answer);
        const cSelectionToolParams& p = Params();
        EXPECT_EQ(p.smooth, c.smooth);
        EXPECT_EQ(p.gap, c.gap);
        EXPECT_EQ(p.expand, c.expand);
        EXPECT_EQ(p.range, c.range);
        EXPECT_EQ(p.floodMode, c.floodMode);
        EXPECT_EQ(p.aliasing, c.aliasing);
        EXPECT_EQ(p.contiguous, c.contiguous);
        EXPECT_EQ(p.display, c.display);
    }
}

TEST_F(SelectionToolTest, TheBackupLineNamesTheShapeAndEverySetting) {
    cTool* fresh = CreateSelectionTool();
    ASSERT_NE(fresh, nullptr);
    cWString answer;
    AsSelectionTool(fresh)->params.floodShape = 1;
    fresh->ParseScriptArgs(fresh, cWString(u"Backup"), answer);
    EXPECT_EQ(Text(answer), "cv_setactiveshape selectflood mode \"Add\" smooth 0 aliasing 0 gap 0 contiguous 1 "
                            "expand 0 range 25 floodmode 0 display 0 ");
    // Driven by another shape, the line names the freehand selection.
    AsSelectionTool(fresh)->params.floodShape = 0;
    AsSelectionTool(fresh)->params.gap = 4;
    fresh->drawingMode = kSelectionModeReplace;
    fresh->ParseScriptArgs(fresh, cWString(u"backup"), answer);
    EXPECT_EQ(Text(answer), "cv_setactiveshape selectfreehand mode \"Replace\" smooth 0 aliasing 0 gap 4 "
                            "contiguous 1 expand 0 range 25 floodmode 0 display 0 ");
    // No preset keys: saving and reading a preset succeed and leave the settings alone.
    EXPECT_EQ(fresh->SavePreset(fresh, nullptr, cWString(u"Selection")), 1);
    EXPECT_EQ(fresh->LoadPreset(fresh, nullptr, cWString(u"Selection")), 1);
    EXPECT_EQ(AsSelectionTool(fresh)->params.gap, 4);
    // A clone starts from the defaults.
    cTool* clone = fresh->Clone(fresh);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(AsSelectionTool(clone)->params.gap, 0);
    EXPECT_EQ(clone->drawingMode, kSelectionModeAdd);
    clone->Free(clone, 0);
    fresh->Free(fresh, 0);
}

TEST_F(SelectionToolTest, TheStencilFollowsTheTool) {
    ASSERT_FALSE(IsPaintStencilOn());
    mSelection->ContextChanged(&Context(), kContextToolReplaced);
    EXPECT_TRUE(IsPaintStencilOn());
    mSelection->ContextChanged(&Context(), kContextToolReplaced);
    EXPECT_TRUE(IsPaintStencilOn());
    // Leaving with no stencil mask switches it off again; other reasons leave it.
    Context().stencilMask = nullptr;
    mSelection->ContextChanged(&Context(), kContextGeneral);
    EXPECT_TRUE(IsPaintStencilOn());
    mSelection->ContextChanged(&Context(), kContextToolReplaced2);
    EXPECT_FALSE(IsPaintStencilOn());
}

} // namespace
