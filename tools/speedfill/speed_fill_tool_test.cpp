/*
 * Drives the speed-fill brush and eraser through their tool slots on a test paint context and
 * checks the pixels, settings, script answers, presets and cursor preview that come out. The
 * fixture registers the two tool kinds and lays a flat paper image; a test then makes one kind
 * current with Use, strokes or hovers with it and reads the current image back. Stroke results are
 * compared with a reference capsule polygon rather than with stored pictures. The tool registry,
 * the current image and the neighbour hooks are shared between tests, so what a test or SetUp
 * installs has to be taken back before the fixture is torn down.
 */
#include "tools/speedfill/speed_fill_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/layer.h"
#include "document/clip_views.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "foundation/wide_string.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/tool_registry.h"
#include "tools/speedfill/internal/capsule_reference_test_support.h"

namespace {

// Differs from each stroke colour used here, transparent black included, so plain equality tells a
// painted pixel from an untouched one.
constexpr cRGBAPixel kPaper{200, 200, 200, 255};
constexpr cRGBAPixel kRed{0, 0, 255, 255};          // the test's current colour (blue, green, red, alpha)
constexpr cRGBAPixel kExcludeCyan{255, 255, 0, 255}; // a new scribbles layer's exclude colour 0xFF00FFFF

// Alpha counts as well: an erased pixel is {0, 0, 0, 0}, which differs from opaque black in alpha
// alone.
bool SamePixel(cRGBAPixel a, cRGBAPixel b) {
    return a.b == b.b && a.g == b.g && a.r == b.r && a.a == b.a;
}

// The speed-fill brush and eraser registered, the current image one flat colour; each test makes its kind current.
class SpeedFillToolTest : public cPaintContextTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp would only leave that function; the macro makes this
        // one stop too, before it uses the context.
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        RegisterSpeedFillTools();
        LayCurrentImage(Context(), kPaper);
    }

    void TearDown() override {
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindScribblesPen, nullptr);
        RegisterToolFactory(kToolKindScribblesEraser, nullptr);
        // During a test the context points at the tool that Use made current, and the kinds' tools
        // have just been freed. Pointing it back at the fixture's own tool keeps the base teardown
        // from meeting the old pointer.
        Context().tool = &mTool;
        cPaintContextTest::TearDown();
    }

    // The kind current, the context painting with its drawing mode's kernel as the program's mode switch leaves it.
    cSpeedFillTool* Use(int32_t kind) {
        ActivateToolKind(kind, kActivateForced);
        cSpeedFillTool* tool = AsSpeedFillTool(GetCurrentTool());
        // Fatal assertions need a void function, so a missing tool is only recorded here and null
        // is returned; callers assert on the result before they use it.
        EXPECT_NE(tool, nullptr);
        if (tool != nullptr) {
            Context().spanKernel = GetToolSpanKernel(int32_t(tool->drawingMode));
        }
        return tool;
    }

    // One stroke of two samples through the tool's slots, shown and ended.
    void Stroke(double ax, double ay, double bx, double by, uint32_t buttons) {
        cTool* tool = Context().tool;
        cPenEvent a(ax, ay);
        cPenEvent b(bx, by);
        // Both samples carry the same buttons, as if they were held for the whole stroke. For the
        // brush the bit of value 2 means erasing, with or without the bit of value 1: the cases
        // use both 3 and 2.
        a.buttons = buttons;
        b.buttons = buttons;
        tool->BeginStroke(&Context(), a, 0);
        tool->Segment(&Context(), a, b, 1);
        Context().FlushDirtyRect();
        tool->EndStroke(&Context(), b, 0);
    }

    // Fetches the current image on each call, so it follows a change of layer; x and y must lie
    // inside the image.
    cRGBAPixel Pixel(int32_t x, int32_t y) { return GetCurrentImage()->Row(y)[x]; }

    // Every pixel is either the stroke's colour or untouched: well inside the capsule the colour, well outside the
    // paper; the coverage buffer is all zero after the stroke.
    void ExpectHardStroke(double ax, double ay, double bx, double by, double r, cRGBAPixel colour) {
        // The expected shape has radius r at both ends; when the ends coincide, as for a dab, it
        // is a disc. A failed ASSERT in this helper leaves only the helper, and the calling test
        // goes on.
        const std::vector<cReferencePoint> polygon = ReferenceCapsulePolygon(ax, ay, r, bx, by, r, 1.0);
        int32_t painted = 0;
        double area = 0.0;
        for (int32_t y = 0; y < Context().height; ++y) {
            for (int32_t x = 0; x < Context().width; ++x) {
                const cRGBAPixel p = Pixel(x, y);
                // A blended value anywhere on the canvas fails here, which is what makes the edge
                // a hard one.
                ASSERT_TRUE(SamePixel(p, colour) || SamePixel(p, kPaper)) << x << "," << y;
                ASSERT_EQ(Context().coverage->Row(y)[x], 0) << x << "," << y;
                painted += SamePixel(p, colour) ? 1 : 0;
            }
        }
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ReferenceBounds(polygon, x0, y0, x1, y1);
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                const double reference = ReferencePixelShare(polygon, x, y);
                area += reference;
                // The reference gives the share of the pixel that lies inside the polygon. A share
                // of 0.7 must be painted and one of 0.3 must be paper, while those from 0.4 to 0.6
                // may go either way, as a hard edge has to round them to one side.
                if (reference > 0.6) {
                    ASSERT_TRUE(SamePixel(Pixel(x, y), colour)) << x << "," << y << " reference " << reference;
                } else if (reference < 0.4) {
                    ASSERT_TRUE(SamePixel(Pixel(x, y), kPaper)) << x << "," << y << " reference " << reference;
                }
            }
        }
        // Bounds the pixels left open above as a group. For a dab of radius 5 the area is about
        // 78.5, so between 71 and 86 painted pixels pass.
        EXPECT_NEAR(painted, area, area * 0.1);
    }
};

TEST_F(SpeedFillToolTest, StrokesLayHardEdgedCoverageInTheColourOfTheirGesture) {
    struct cCase {
        const char* gesture;
        int32_t kind;
        uint32_t buttons;
        bool exclude;
        bool scribblesLayer;
        cRGBAPixel colour;
    };
    // Erasing is expected to write transparent black and wins over exclude. The eraser gives the
    // same result with the exclude flag set on a scribbles layer as without either.
    const cCase cases[] = {
        {"brush, first button", kToolKindScribblesPen, 1, false, false, kRed},
        {"brush, second button erases", kToolKindScribblesPen, 3, false, false, cRGBAPixel{0, 0, 0, 0}},
        {"brush with exclude paints the layer's exclude colour", kToolKindScribblesPen, 1, true, true, kExcludeCyan},
        {"brush with exclude, second button still erases", kToolKindScribblesPen, 2, true, true,
         cRGBAPixel{0, 0, 0, 0}},
        {"eraser", kToolKindScribblesEraser, 1, false, false, cRGBAPixel{0, 0, 0, 0}},
        {"eraser has no exclude", kToolKindScribblesEraser, 1, true, true, cRGBAPixel{0, 0, 0, 0}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.gesture);
        // The stroke of the case before is still in the image, and the count of painted pixels
        // needs plain paper.
        LayCurrentImage(Context(), kPaper);
        if (c.scribblesLayer) {
            ASSERT_TRUE(MakeScribblesLayer(nullptr));
            // The new layer brings another current image, so the context is bound again first and
            // the paper is then laid on that image.
            BindPaintContext(&Context());
            LayCurrentImage(Context(), kPaper);
        }
        cSpeedFillTool* tool = Use(c.kind);
        ASSERT_NE(tool, nullptr);
        tool->Radius = 6.5;
        tool->ScribblesExclude = c.exclude ? 1 : 0;
        Stroke(40.3, 50.7, 120.2, 90.5, c.buttons);
        ExpectHardStroke(40.3, 50.7, 120.2, 90.5, 6.5, c.colour);
        // The tool pointer of this case must not be used after this; the next case gets its tool
        // through Use.
        FreeToolKindTools();
    }
}

TEST_F(SpeedFillToolTest, OnlyTheFirstOfRepeatedSamplesPaintsAndADabPaintsOnlyWhenFlagged) {
    cSpeedFillTool* tool = Use(kToolKindScribblesPen);
    ASSERT_NE(tool, nullptr);
    // Lies inside pixel 60, 60, so reading that one pixel is enough to notice a dab that should
    // not have been painted.
    const cPenEvent sample(60.5, 60.5);
    // No coverage may come from a segment between two equal samples, nor from a dab without
    // kToolDabFirst.
    tool->Segment(&Context(), sample, sample, 0);
    tool->Dab(&Context(), sample, 0);
    Context().FlushDirtyRect();
    EXPECT_TRUE(SamePixel(Pixel(60, 60), kPaper));

    tool->Dab(&Context(), sample, kToolDabFirst);
    Context().FlushDirtyRect();
    tool->EndStroke(&Context(), sample, 0);
    // Both ends are the same point, so the reference is a disc. The 5.0 is the tool's default
    // radius, as this test sets none.
    ExpectHardStroke(60.5, 60.5, 60.5, 60.5, 5.0, kRed);
}

TEST_F(SpeedFillToolTest, ATallerCanvasAndAToolReplacementGiveANewCoverageSink) {
    cSpeedFillTool* tool = Use(kToolKindScribblesPen);
    ASSERT_NE(tool, nullptr);
    Stroke(10.5, 10.5, 20.5, 10.5, 1);
    ASSERT_NE(tool->coverageSink, nullptr);
    // The stroke leaves its sink in the tool for later strokes; the replacement notice has to drop
    // it together with the preview cache, and the next stroke then has to do without either.
    tool->ContextChanged(&Context(), kContextToolReplaced2);
    EXPECT_EQ(tool->coverageSink, nullptr);
    EXPECT_EQ(tool->previewCache, nullptr);
    // The stroke after the replacement works as a first stroke.
    Stroke(10.5, 100.5, 20.5, 100.5, 1);
    // The stroke runs from x 10.5 to 20.5 along y 100.5, so this pixel sits in the middle of it,
    // well away from the edge.
    EXPECT_TRUE(SamePixel(Pixel(15, 100), kRed));
}

TEST_F(SpeedFillToolTest, TheCursorPreviewShowsTheDiscAndLeavesTheImageAsItWas) {
    cSpeedFillTool* tool = Use(kToolKindScribblesPen);
    ASSERT_NE(tool, nullptr);
    tool->Radius = 4.0;
    CallLog().clear();
    tool->Hover(&Context(), cPenEvent(100.0, 80.0), 0);
    // The image is put back; the views were shown the feedback rectangle over the disc: 12 x 12 pixels from 94, 74.
    for (int32_t y = 60; y < 100; ++y) {
        // The scanned square of 40 by 40 pixels is larger than the feedback rectangle, so paint
        // left just outside the rectangle is noticed as well.
        for (int32_t x = 80; x < 120; ++x) {
            ASSERT_TRUE(SamePixel(Pixel(x, y), kPaper)) << x << "," << y;
        }
    }
    EXPECT_EQ(Context().feedbackShown, 1);
    // Radius 4 around 100, 80 spans 96 to 104 across and 76 to 84 down. With two pixels of margin
    // on each side the rectangle starts at 94, 74 and is 8 + 4 = 12 pixels wide and high.
    EXPECT_EQ(Context().feedbackX, 94);
    EXPECT_EQ(Context().feedbackY, 74);
    EXPECT_EQ(Context().feedbackWidth, 12);
    EXPECT_EQ(Context().feedbackHeight, 12);
    ASSERT_NE(tool->previewCache, nullptr);
    // The address is compared, not the content: a second hover with the same radius has to keep
    // the block it already has.
    const cRGBABlock* cache = tool->previewCache;
    tool->Hover(&Context(), cPenEvent(10.0, 10.0), 0);
    EXPECT_EQ(tool->previewCache, cache) << "the same box size reuses the cache";
}

TEST_F(SpeedFillToolTest, RadiusKeysStepByHalfPixelsWithinTheLimitsAndTheLabelShowsOneDecimal) {
    cSpeedFillTool* tool = Use(kToolKindScribblesPen);
    ASSERT_NE(tool, nullptr);
    struct cCase {
        double from;
        bool increase;
        int32_t which;
        double radius;
    };
    // A step that would cross a limit stops on it: 0.3 - 0.5 gives 0.1, and 999999.8 + 0.5 gives
    // 1000000. Parameter 1 is not the radius, so the keys leave the radius alone.
    const cCase cases[] = {
        {5.0, true, 0, 5.5},           {5.0, false, 0, 4.5}, {0.3, false, 0, 0.1}, {999999.8, true, 0, 1000000.0},
        {5.0, true, 1, 5.0},           {5.0, false, 1, 5.0},
    };
    for (const cCase& c : cases) {
        tool->Radius = c.from;
        (c.increase ? tool->IncreaseParameter : tool->DecreaseParameter)(&Context(), c.which);
        EXPECT_DOUBLE_EQ(tool->Radius, c.radius) << c.from << " " << c.increase << " " << c.which;
    }
    // 12.25 has an exact binary form, so rounding to one decimal is a true tie, and the expected
    // text takes the even digit: 12.2, not 12.3.
    tool->Radius = 12.25;
    char label[16] = {};
    EXPECT_EQ(tool->GetLabel(tool, label, sizeof label), 1);
    EXPECT_STREQ(label, "12.2");
}

TEST_F(SpeedFillToolTest, TheDabMaskIsTheDiscOfTheRadius) {
    cSpeedFillTool* tool = Use(kToolKindScribblesPen);
    ASSERT_NE(tool, nullptr);
    tool->Radius = 4.0;
    cMask16Block* mask = tool->GetDabMask(tool);
    ASSERT_NE(mask, nullptr);
    // Radius 4 gives 2 * 4 + 3 = 11 pixels, with the centre at 5, 5. The corner is about 7 pixels
    // from it and the middle of the left edge 5, so both are outside the disc and must be 0.
    EXPECT_EQ(mask->mWidth, 11);
    EXPECT_EQ(mask->mHeight, 11);
    EXPECT_EQ(mask->Row(5)[5], 65535);
    EXPECT_EQ(mask->Row(0)[0], 0);
    EXPECT_EQ(mask->Row(5)[0], 0);
    // The mask belongs to the caller once GetDabMask has returned it.
    delete mask;
}

TEST_F(SpeedFillToolTest, EqualsClonesAndTheExcludeSwitchOfTheCurrentBrush) {
    cSpeedFillTool* brush = Use(kToolKindScribblesPen);
    ASSERT_NE(brush, nullptr);
    brush->Radius = 7.5;
    brush->ScribblesExclude = 1;
    cTool* copy = brush->Clone(brush);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(brush->Equals(brush, copy));
    EXPECT_EQ(AsSpeedFillTool(copy)->Radius, 7.5);
    // Each setting is changed alone, with the other one equal again, so each inequality can be
    // traced to a single setting.
    AsSpeedFillTool(copy)->ScribblesExclude = 0;
    EXPECT_FALSE(brush->Equals(brush, copy));
    AsSpeedFillTool(copy)->ScribblesExclude = 1;
    AsSpeedFillTool(copy)->Radius = 7.0;
    EXPECT_FALSE(brush->Equals(brush, copy));
    copy->Free(copy, 0);

    brush->ScribblesExclude = 0;
    // The flag goes 0, 1, 0, 1, 0; the second toggle is there so that SpeedFillExcludeOff has a
    // set flag to clear.
    SpeedFillExcludeOn();
    EXPECT_EQ(IsSpeedFillExclude(), 1);
    ToggleSpeedFillExclude();
    EXPECT_EQ(IsSpeedFillExclude(), 0);
    ToggleSpeedFillExclude();
    SpeedFillExcludeOff();
    EXPECT_EQ(brush->ScribblesExclude, 0);

    // With the eraser current nothing changes and the answer is 0.
    cSpeedFillTool* eraser = Use(kToolKindScribblesEraser);
    ASSERT_NE(eraser, nullptr);
    // The brush's tool outlives the switch to the eraser, so its flag can still be set and read. A
    // toggle that reached the eraser would leave the eraser's flag at 1.
    brush->ScribblesExclude = 1;
    SpeedFillExcludeOff();
    ToggleSpeedFillExclude();
    EXPECT_EQ(IsSpeedFillExclude(), 0);
    EXPECT_EQ(brush->ScribblesExclude, 1);
    EXPECT_EQ(eraser->ScribblesExclude, 0);
}

TEST_F(SpeedFillToolTest, ScriptArgumentsSetTheSettingsAndAnswerTheFormerOnes) {
    struct cCase {
        int32_t kind;
        const char16_t* arguments;
        double radius;
        int32_t exclude;
        // The whole answer, with its trailing space; a word that is not recognised adds nothing to
        // it.
        const char* answer;
    };
    // A bare leading number is kept within 0.5 to 100 and answered with two decimals; a named size
    // is kept within 0.1 to 1000000 and answered with six. Names match by their beginning: "exclu"
    // and "sizeXYZ" work, "excl" does not. Former values come in the order of the arguments, so a
    // second exclude reports what the first one set. The word reset restores the defaults and ends
    // the parsing, and backup answers with a complete command holding the current settings.
    const cCase cases[] = {
        {kToolKindScribblesPen, u"12", 12.0, 0, "size 5.00 "},
        {kToolKindScribblesPen, u"150", 100.0, 0, "size 5.00 "},
        {kToolKindScribblesPen, u"0", 0.5, 0, "size 5.00 "},
        {kToolKindScribblesPen, u"12.5 exclude 1", 12.5, 1, "size 5.00 exclude 0 "},
        {kToolKindScribblesPen, u"size 0.01", 0.1, 0, "size 5.000000 "},
        {kToolKindScribblesPen, u"sizeXYZ 3000000", 1000000.0, 0, "size 5.000000 "},
        {kToolKindScribblesPen, u"  exclu 7", 5.0, 1, "exclude 0 "},
        {kToolKindScribblesPen, u"exclude 1 size 8 exclude 0", 8.0, 0, "exclude 0 size 5.000000 exclude 1 "},
        {kToolKindScribblesPen, u"excl 1", 5.0, 0, ""},
        {kToolKindScribblesPen, u"size 9 reset size 3", 5.0, 0, "size 5.000000 "},
        {kToolKindScribblesPen, u"backup", 5.0, 0, "cv_speedfillbrush mode \"color\" size 5.000000 exclude 0 "},
        {kToolKindScribblesPen, u"7 backup", 7.0, 0, "cv_speedfillbrush mode \"color\" size 7.000000 exclude 0 "},
        {kToolKindScribblesPen, u"mode 0", 5.0, 0, "mode \"color\" "},
        {kToolKindScribblesEraser, u"exclude 1 size 4", 4.0, 0, "size 5.000000 "},
        {kToolKindScribblesEraser, u"BACKUP", 5.0, 0, "cv_speedfilleraser mode \"erase\" size 5.000000 "},
    };
    for (const cCase& c : cases) {
        cSpeedFillTool* tool = Use(c.kind);
        ASSERT_NE(tool, nullptr);
        // The tools are not freed between these cases, so the settings are put back to radius 5
        // and exclude 0, the former values the answers quote.
        tool->ResetDefaults(tool);
        // Starts with text in it, so the case that expects an empty answer also proves that old
        // content is removed.
        cWString answer(u"left over");
        tool->ParseScriptArgs(tool, cWString(c.arguments), answer);
        const std::string arguments(cNarrowText(cWString(c.arguments)).View());
        EXPECT_DOUBLE_EQ(tool->Radius, c.radius) << arguments;
        EXPECT_EQ(tool->ScribblesExclude, c.exclude) << arguments;
        EXPECT_EQ(std::string(cNarrowText(answer).View()), c.answer) << arguments;
    }
}

TEST_F(SpeedFillToolTest, TheAnswerPassedBackRestoresTheFormerSettings) {
    cSpeedFillTool* tool = Use(kToolKindScribblesPen);
    ASSERT_NE(tool, nullptr);
    tool->Radius = 3.25;
    tool->ScribblesExclude = 1;
    cWString answer;
    // The answer holds "size 3.250000" and "exclude 1". Six decimals hold 3.25 exactly, so the
    // radius can be compared without a tolerance.
    tool->ParseScriptArgs(tool, cWString(u"size 40 exclude 0"), answer);
    EXPECT_EQ(tool->Radius, 40.0);
    cWString again;
    tool->ParseScriptArgs(tool, answer, again);
    EXPECT_EQ(tool->Radius, 3.25);
    EXPECT_EQ(tool->ScribblesExclude, 1);
}

TEST_F(SpeedFillToolTest, PresetsKeepRadiusAndModeButNotExclude) {
    cSpeedFillTool* tool = Use(kToolKindScribblesPen);
    ASSERT_NE(tool, nullptr);
    const std::string path = ::testing::TempDir() + "speedfill_preset.ini";
    // A file left by an earlier run could supply keys that this test did not save.
    std::remove(path.c_str());
    tConfigFileHandle file = OpenConfigFile(MultiByteToWString(path.c_str(), 1));
    ASSERT_NE(file, nullptr);
    const cWString section(u"Tool");
    // The radius is stored with two decimals, so 12.345 comes back as 12.35.
    tool->Radius = 12.345;
    tool->drawingMode = 6;
    tool->ScribblesExclude = 1;
    EXPECT_EQ(tool->SavePreset(tool, file, section), 1);
    EXPECT_EQ(std::string(cNarrowText(GetConfigFileString(file, section, cWString(u"Radius"), cWString())).View()),
              "12.35");
    EXPECT_EQ(std::string(cNarrowText(GetConfigFileString(file, section, cWString(u"Mode"), cWString())).View()),
              "6");
    // Loading into a second, new tool shows that the values come from the file; its exclude stays
    // 0 although the saved tool had 1.
    cTool* other = CreateToolOfKind(kToolKindScribblesPen);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->LoadPreset(other, file, section), 1);
    EXPECT_DOUBLE_EQ(AsSpeedFillTool(other)->Radius, 12.35);
    EXPECT_EQ(other->drawingMode, 6u);
    EXPECT_EQ(AsSpeedFillTool(other)->ScribblesExclude, 0);
    // A radius beyond the limits is kept as read; a damaged one leaves the radius alone.
    SetConfigFileString(file, section, cWString(u"Radius"), cWString(u"0.01"));
    other->LoadPreset(other, file, section);
    // Unlike the script argument, where 0.01 becomes 0.1, a preset's radius is not brought within
    // the limits.
    EXPECT_DOUBLE_EQ(AsSpeedFillTool(other)->Radius, 0.01);
    other->Free(other, 0);
    // Closed before the removal, so that no handle is still open on the file when it is deleted.
    CloseConfigFile(file);
    std::remove(path.c_str());
}

// A view that reads the current image where the cursor preview shows, while the feedback rectangle is drawn.
class cPreviewSamplingView : public cClipView {
public:
    void RedrawRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) override {
        (void)x;
        (void)y;
        (void)width;
        (void)height;
        // The preview is in the image only while this call runs, because Hover puts the pixels
        // back before it returns; sampling afterwards would find plain paper.
        if ((flags & kUpdateFeedback) != 0) {
            centre = GetCurrentImage()->Row(sampleY)[sampleX];
            edge = GetCurrentImage()->Row(sampleY)[sampleX + 8];
            ++feedbacks;
        }
    }

    int32_t sampleX = 0, sampleY = 0;
    cRGBAPixel centre{}, edge{};
    // Tells a case without a preview from one with it, since centre and edge keep their values
    // from the case before.
    int32_t feedbacks = 0;
};

// Neighbours whose main setting "DisplayBrushDraw" can be switched on.
class cBrushDrawNeighbours : public cRecordingNeighbours {
public:
    bool IsBrushDrawDisplayed() override { return brushDraw; }
    bool brushDraw = false;
};

TEST_F(SpeedFillToolTest, TheCursorPreviewShowsTheDiscInTheColourTheStrokeWouldHave) {
    struct cCase {
        const char* what;
        int32_t kind;
        bool exclude;
        bool brushDraw;
        int32_t feedbacks;
        cRGBAPixel centre;
    };
    // The eraser previews in the current colour although its stroke leaves transparent pixels.
    // With DisplayBrushDraw on the view must not be asked for feedback at all, so the colour in
    // that row is not compared.
    const cCase cases[] = {
        {"brush", kToolKindScribblesPen, false, false, 1, kRed},
        {"brush with exclude", kToolKindScribblesPen, true, false, 1, kExcludeCyan},
        {"eraser: the current colour, exclude or not", kToolKindScribblesEraser, true, false, 1, kRed},
        {"DisplayBrushDraw on: no preview", kToolKindScribblesPen, false, true, 0, cRGBAPixel{}},
    };
    // The exclude colour belongs to a scribbles layer, so one has to be current before the brush
    // with exclude is previewed.
    ASSERT_TRUE(MakeScribblesLayer(nullptr));
    BindPaintContext(&Context());
    LayCurrentImage(Context(), kPaper);
    cBrushDrawNeighbours neighbours;
    neighbours.shapeContext = &Context();
    nToolNeighbours::InstallHooks(&neighbours);
    // Bound once more so that the binding runs with the new neighbours in place.
    BindPaintContext(&Context());
    cPreviewSamplingView view;
    view.mClip = mClip;
    AttachView(&view, true);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        cSpeedFillTool* tool = Use(c.kind);
        ASSERT_NE(tool, nullptr);
        tool->Radius = 5.0;
        tool->ScribblesExclude = c.exclude ? 1 : 0;
        neighbours.brushDraw = c.brushDraw;
        view.sampleX = 150;
        view.sampleY = 100;
        view.feedbacks = 0;
        // The centre lies inside pixel 150, 100, the one the view samples. With radius 5 the
        // second sample, 8 pixels to the right, falls outside the disc.
        tool->Hover(&Context(), cPenEvent(150.5, 100.5), 0);
        EXPECT_EQ(view.feedbacks, c.feedbacks);
        if (c.feedbacks > 0) {
            EXPECT_TRUE(SamePixel(view.centre, c.centre));
            EXPECT_TRUE(SamePixel(view.edge, kPaper)) << "beyond the radius";
        }
        // Whatever was shown, the image is as it was.
        EXPECT_TRUE(SamePixel(Pixel(150, 100), kPaper));
        Context().ClearFeedbackRect();
        FreeToolKindTools();
    }
    // The view and the neighbours are locals, while the fixture's teardown runs after they are
    // gone, so the view is detached and the fixture's own neighbours are installed again.
    DetachView(&view, 0);
    nToolNeighbours::InstallHooks(&mNeighbours);
}

} // namespace
