#include "tools/custom_brush/custom_brush_stroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "document/custom_brush.h"
#include "document/image_list.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "foundation/random.h"
#include "image/rgba_block.h"
#include "tools/brushes/internal/brush_test_support.h"
#include "tools/custom_brush/custom_brush_rebuild.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/fill/fill_engine.h"
#include "tools/fill/flood_fill_tool.h"
#include "tools/framework/auto_paint_renderer.h"
#include "tools/framework/tool_registry.h"

namespace {

using nBrushTest::Sample;

constexpr cRGBAPixel kStrokeRed{0, 0, 255, 255};
constexpr cRGBAPixel kStrokeGreen{0, 255, 0, 255};
constexpr cRGBAPixel kStrokeBlue{255, 0, 0, 255};
constexpr cRGBAPixel kStrokeWhite{255, 255, 255, 255};

cCustomBrushTool* NewCustomBrushForStroke(cToolKind*) {
    return AsCustomBrushTool(CreateCustomBrushTool());
}

// The marker brush: 8 x 8, transparent but for the handle pixel (4, 4) in the frame's colour, and with a marker a
// second pixel two to the right of it, so that a dab shows where it landed and which frame and turn it took.
void DrawMarker(cRGBABlock& frame, cRGBAPixel colour, bool second) {
    frame.Clear();
    frame.At(4, 4) = colour;
    if (second)
        frame.At(6, 4) = kStrokeBlue;
}

class CustomBrushStroke : public nBrushTest::cBrushTest<cCustomBrushTool, NewCustomBrushForStroke> {
protected:
    // A still marker brush (or an animation of one frame per colour) given to the tool, with the settings reset.
    void GiveBrush(const std::vector<cRGBAPixel>& colours, bool second = false) {
        cCustomBrushImage* brush = cCustomBrushImage::Create(8, 8, 1.0, false);
        ASSERT_NE(brush, nullptr);
        if (colours.size() == 1) {
            auto* frame = new cRGBABlock(8, 8);
            DrawMarker(*frame, colours[0], second);
            brush->SetStillImage(frame);
        } else {
            auto* list = new cImageList("Custom Brush", 8, 8, 1.0);
            cRGBABlock frame(8, 8);
            for (size_t i = 0; i < colours.size(); ++i) {
                DrawMarker(frame, colours[i], second);
                ASSERT_NE(list->InsertImage(&frame, int32_t(i) - 1), 0u);
            }
            brush->SetFrames(list, nullptr);
        }
        ASSERT_EQ(ReplaceSourceBrush(mBrush, brush, 0, 0, 0), 1);
        EXPECT_EQ(mBrush->brush.CenterX, 4);
        EXPECT_EQ(mBrush->brush.CenterY, 4);
    }

    cCustomBrushParams& Brush() { return mBrush->brush; }

    void SetSpacing(int32_t stepOn, double stepVal) {
        Brush().StepOn = stepOn;
        Brush().StepVal = stepVal;
        UpdateStep(mBrush);
    }

    cRGBAPixel Pixel(int32_t x, int32_t y) { return Context().currentImage->At(x, y); }

    // The columns of row y that are not paper, left to right.
    std::vector<int32_t> MarkedColumns(int32_t y) {
        std::vector<int32_t> columns;
        for (int32_t x = 0; x < Context().width; ++x) {
            if (!(Pixel(x, y) == mPaper))
                columns.push_back(x);
        }
        return columns;
    }
};

// The dabs of a segment fall every step along it, the first at its start: the step is the spacing (StepVal percent
// of the brush's larger side) times Size, at least one pixel, and one pixel with spacing off. The reference positions
// walk the segment as the stroke does.
TEST_F(CustomBrushStroke, SegmentDabsFallAtTheSpacing) {
    struct cCase {
        const char* name;
        int32_t stepOn;
        double stepVal;
        double size;
    };
    const cCase cases[] = {
        {"half the side", 1, 50.0, 100.0}, {"the whole side", 1, 100.0, 100.0}, {"double size", 1, 50.0, 200.0},
        {"below a pixel", 1, 5.0, 100.0},  {"spacing off", 0, 50.0, 100.0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        GiveBrush({kStrokeRed});
        SetSpacing(c.stepOn, c.stepVal);
        Brush().Size = c.size;
        const double step = c.stepOn != 0 ? std::max(1.0, 8.0 * c.stepVal * 0.01 * c.size * 0.01) : 1.0;
        std::vector<int32_t> want = {10};
        for (double d = step; d <= 30.0; d += step)
            want.push_back(int32_t(std::floor(10.5 + d)));
        Stroke({Sample(10.5, 20.5), Sample(40.5, 20.5)});
        // At double size the marker covers two pixels each way from the dab's pixel.
        if (c.size == 200.0) {
            std::vector<int32_t> wide;
            for (int32_t x : want) {
                wide.push_back(x);
                wide.push_back(x + 1);
            }
            want = wide;
        }
        for (const int32_t row : {20, 21}) {
            EXPECT_EQ(MarkedColumns(row), c.size == 200.0 || row == 20 ? want : std::vector<int32_t>()) << row;
        }
        for (int32_t x : want)
            EXPECT_EQ(Pixel(x, 20), kStrokeRed) << x;
        EXPECT_TRUE(MarkedColumns(19).empty());
    }
}

// A segment shorter than the path owed to the next dab draws nothing and lowers what is owed by its length.
TEST_F(CustomBrushStroke, ShortSegmentsCarryTheDistance) {
    GiveBrush({kStrokeRed});
    SetSpacing(1, 50.0); // 4 pixels
    Context().tool = mBrush;
    mBrush->BeginStroke(&Context(), Sample(10.5, 20.5), 0);
    mBrush->Segment(&Context(), Sample(10.5, 20.5), Sample(12.5, 20.5), 1);
    EXPECT_DOUBLE_EQ(CustomBrushStrokeCarried(), 2.0);
    mBrush->Segment(&Context(), Sample(12.5, 20.5), Sample(13.5, 20.5), 0);
    EXPECT_DOUBLE_EQ(CustomBrushStrokeCarried(), 1.0);
    EXPECT_EQ(MarkedColumns(20), std::vector<int32_t>({10}));
    mBrush->Segment(&Context(), Sample(13.5, 20.5), Sample(20.5, 20.5), 0);
    EXPECT_DOUBLE_EQ(CustomBrushStrokeCarried(), 2.0);
    Context().FlushDirtyRect();
    mBrush->EndStroke(&Context(), Sample(20.5, 20.5), 0);
    EXPECT_EQ(MarkedColumns(20), std::vector<int32_t>({10, 14, 18}));
}

// Each dab of an animated brush takes the frame the animation mode gives: the marker's colour per dab along the
// stroke, from a brush of red, green and blue frames whose current frame is the green one.
TEST_F(CustomBrushStroke, AnimationModesChooseTheFramePerDab) {
    const cRGBAPixel r = kStrokeRed;
    const cRGBAPixel g = kStrokeGreen;
    const cRGBAPixel b = kStrokeWhite;
    struct cCase {
        int32_t anim;
        std::vector<cRGBAPixel> colours;
    };
    const cCase cases[] = {
        {0, {g, g, g, g, g}},  {3, {g, b, r, g, b, r}},    {1, {r, g, b, b, b}},
        {14, {r, g, b, r, g}}, {4, {g, b, g, r, g, b, g}}, {2, {g, b, b, b}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.anim);
        Restart();
        GiveBrush({r, g, b});
        SetSpacing(1, 50.0);
        Brush().Anim = c.anim;
        ASSERT_NE(SelectCustomBrushFrame(mBrush, 1), nullptr);
        EXPECT_EQ(Brush().CurrentImage, 1);
        const int32_t dabs = int32_t(c.colours.size());
        Stroke({Sample(10.5, 20.5), Sample(10.5 + 4.0 * (dabs - 1), 20.5)});
        for (int32_t i = 0; i < dabs; ++i)
            EXPECT_EQ(Pixel(10 + 4 * i, 20), c.colours[size_t(i)]) << "dab " << i;
    }
}

// The angle turns the brush about its handle point (the top-left corner of the handle pixel) and Size scales it from
// there: each marker pixel lands where its centre, turned and scaled, falls.
TEST_F(CustomBrushStroke, AngleAndSizeTurnAndScaleTheDab) {
    struct cCase {
        double angle;
        double size;
    };
    const cCase cases[] = {{0.0, 100.0}, {90.0, 100.0}, {180.0, 100.0}, {270.0, 100.0}, {0.0, 200.0}, {90.0, 200.0}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " degrees, size " << c.size);
        Restart();
        GiveBrush({kStrokeRed}, true);
        Brush().Angle = c.angle;
        Brush().Size = c.size;
        Context().tool = mBrush;
        mBrush->BeginStroke(&Context(), Sample(30.5, 30.5), 0);
        mBrush->Dab(&Context(), Sample(30.5, 30.5), kToolDabFirst);
        Context().FlushDirtyRect();
        mBrush->EndStroke(&Context(), Sample(30.5, 30.5), 0);
        const double a = c.angle * 3.14159265358979323846 / 180.0;
        const double s = c.size / 100.0;
        auto landing = [&](double X, double Y) {
            const double u = (std::cos(a) * X + std::sin(a) * Y) * s;
            const double v = (std::cos(a) * Y - std::sin(a) * X) * s;
            return std::pair<int32_t, int32_t>(int32_t(std::floor(30.0 + u)), int32_t(std::floor(30.0 + v)));
        };
        const auto [rx, ry] = landing(0.5, 0.5);
        const auto [bx, by] = landing(2.5, 0.5);
        EXPECT_EQ(Pixel(rx, ry), kStrokeRed) << rx << "," << ry;
        EXPECT_EQ(Pixel(bx, by), kStrokeBlue) << bx << "," << by;
    }
}

// A pen that stays: with spacing on, the first call dabs and then one call in Size x Step does (4 calls for a brush of
// 8 pixels at 50 %); with spacing off every call dabs. The frame of a 3-frame looping brush counts the dabs.
TEST_F(CustomBrushStroke, StationaryDabsCountTheCalls) {
    struct cCase {
        int32_t stepOn;
        int32_t calls;
        int32_t dabs;
    };
    for (const cCase& c : {cCase{1, 9, 3}, cCase{1, 4, 1}, cCase{0, 5, 5}}) {
        SCOPED_TRACE(testing::Message() << "step " << c.stepOn << ", " << c.calls << " calls");
        Restart();
        GiveBrush({kStrokeRed, kStrokeGreen, kStrokeWhite});
        SetSpacing(c.stepOn, 50.0);
        Context().tool = mBrush;
        mBrush->BeginStroke(&Context(), Sample(30.5, 30.5), 0);
        for (int32_t i = 0; i < c.calls; ++i)
            mBrush->Dab(&Context(), Sample(30.5, 30.5), i == 0 ? kToolDabFirst : 0);
        EXPECT_EQ(Brush().CurrentImage, c.dabs % 3);
        Context().FlushDirtyRect();
        mBrush->EndStroke(&Context(), Sample(30.5, 30.5), 0);
    }
}

// The stamp modes: the brush's own colours (0), the mask stamp painting the A-pen colour through the brush's alpha
// (1), and the recoloured copy taking the A-pen colour where the brush is light (2) and the B-pen colour there in the
// inverted mode (4).
TEST_F(CustomBrushStroke, StampModesColourTheDab) {
    const cRGBAPixel aPen = mNeighbours.aPen;
    const cRGBAPixel bPen = mNeighbours.bPen;
    struct cCase {
        int32_t stamp;
        cRGBAPixel want;
    };
    for (const cCase& c : {cCase{0, kStrokeWhite}, cCase{1, aPen}, cCase{2, aPen}, cCase{4, bPen}}) {
        SCOPED_TRACE(c.stamp);
        Restart();
        GiveBrush({kStrokeWhite});
        SetStampMode(mBrush, c.stamp);
        Context().tool = mBrush;
        BindPaintContext(&Context());
        mBrush->BeginStroke(&Context(), Sample(30.5, 30.5), 0);
        mBrush->Dab(&Context(), Sample(30.5, 30.5), kToolDabFirst);
        Context().FlushDirtyRect();
        mBrush->EndStroke(&Context(), Sample(30.5, 30.5), 0);
        mBrush->ContextChanged(&Context(), kContextGeneral);
        EXPECT_TRUE(nBrushTest::Near(Pixel(30, 30), c.want))
            << int(Pixel(30, 30).r) << " " << int(Pixel(30, 30).g) << " " << int(Pixel(30, 30).b);
        EXPECT_EQ(Pixel(31, 30), mPaper);
    }
}

// A temporary stroke shows its dabs and leaves the live image exactly as it was.
TEST_F(CustomBrushStroke, TemporaryStrokeLeavesTheImageAsItWas) {
    GiveBrush({kStrokeRed});
    SetSpacing(0, 50.0);
    Context().tool = mBrush;
    cRGBABlock before = cRGBABlock::CopyConstruct(*Context().currentImage);
    mBrush->PreviewSegment(&Context(), Sample(10.5, 20.5), Sample(30.5, 20.5), kToolDabFirst | kToolPreviewLast);
    EXPECT_TRUE(nBrushTest::Same(before, *Context().currentImage));
    EXPECT_EQ(Context().feedbackShown, 1);
}

// The end of a stroke picks the next stroke's frame: mode 14 starts again at frame 0, mode 3 keeps the frame.
TEST_F(CustomBrushStroke, EndOfStrokeChoosesTheNextFrame) {
    for (const int32_t anim : {14, 3}) {
        SCOPED_TRACE(anim);
        Restart();
        GiveBrush({kStrokeRed, kStrokeGreen, kStrokeWhite});
        Brush().Anim = anim;
        SelectCustomBrushFrame(mBrush, 2);
        Context().tool = mBrush;
        mBrush->EndStroke(&Context(), Sample(1, 1), 0);
        EXPECT_EQ(Brush().CurrentImage, anim == 14 ? 0 : 2);
    }
}

// An edit rebuilds the edited brush, which the dabs then draw: the 8 x 8 marker doubled (nearest) puts a 2 x 2 red
// block on the handle, now at (8, 8), and the spacing follows the new size. A preview of an edit leaves the live image
// as it was and starts the feedback time.
TEST_F(CustomBrushStroke, AnEditRebuildsTheBrushTheDabsDraw) {
    GiveBrush({kStrokeRed});
    Context().tool = mBrush;
    cCustomBrushEdit edit;
    edit.width = 16;
    edit.height = 16;
    edit.resampleQuality = 0;
    ASSERT_TRUE(ApplyCustomBrushEdit(&Context(), edit));
    ASSERT_NE(Brush().editedBrush, nullptr);
    EXPECT_EQ(Brush().editedBrush->Width(), 16);
    EXPECT_EQ(Brush().CenterX, 8);
    EXPECT_EQ(Brush().CenterY, 8);
    EXPECT_DOUBLE_EQ(Brush().Step, 2.0);
    int32_t w = 0;
    int32_t h = 0;
    GetRebuiltBrushSize(mBrush, 1.0, w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    mBrush->BeginStroke(&Context(), Sample(30.5, 30.5), 0);
    mBrush->Dab(&Context(), Sample(30.5, 30.5), kToolDabFirst);
    Context().FlushDirtyRect();
    mBrush->EndStroke(&Context(), Sample(30.5, 30.5), 0);
    for (const auto& [x, y] : {std::pair{30, 30}, std::pair{31, 30}, std::pair{30, 31}, std::pair{31, 31}})
        EXPECT_EQ(Pixel(x, y), kStrokeRed) << x << "," << y;
    EXPECT_EQ(Pixel(32, 30), mPaper);
    EXPECT_EQ(Pixel(29, 30), mPaper);

    cRGBABlock before = cRGBABlock::CopyConstruct(*Context().currentImage);
    Context().backupImage->CopyRectTo(0, 0, Context().currentImage, 0, 0, Context().width, Context().height);
    cRGBABlock clean = cRGBABlock::CopyConstruct(*Context().currentImage);
    edit.rotation = 45.0;
    edit.borderWidth = 2;
    ASSERT_TRUE(PreviewCustomBrushEdit(&Context(), edit));
    EXPECT_TRUE(nBrushTest::Same(clean, *Context().currentImage));
    EXPECT_EQ(Context().feedbackShown, 1);
    EXPECT_GT(Brush().feedbackTime, 0.0);
    EXPECT_EQ(Brush().Rotation, 45.0);
    (void)before;
}

// The guideline the hover test holds the pointer on: the column x = 40, within 3 pixels.
bool HoldOnColumn40(const cPenEvent& sample, double& x, double& y) {
    if (std::fabs(sample.x - 40.0) > 3.0)
        return false;
    x = 40.0;
    y = sample.y;
    return true;
}

// The hover preview shows the brush only while a guideline holds the pointer, at the point on the guideline, and
// leaves the live image as it was; away from the guideline it shows nothing and takes an earlier preview away.
TEST_F(CustomBrushStroke, HoverPreviewShowsOnAGuidelineOnly) {
    GiveBrush({kStrokeRed});
    Context().tool = mBrush;
    SetCustomBrushGuideSnapHook(HoldOnColumn40);
    cRGBABlock clean = cRGBABlock::CopyConstruct(*Context().currentImage);
    mBrush->Hover(&Context(), Sample(42.5, 30.5), 0);
    EXPECT_EQ(Context().feedbackShown, 1);
    EXPECT_LE(Context().feedbackX, 40);
    EXPECT_GE(Context().feedbackX + Context().feedbackWidth, 41);
    EXPECT_LE(Context().feedbackY, 30);
    EXPECT_TRUE(nBrushTest::Same(clean, *Context().currentImage));
    mBrush->Hover(&Context(), Sample(60.5, 30.5), 0);
    EXPECT_EQ(Context().feedbackShown, 0);
    SetCustomBrushGuideSnapHook(nullptr);
    mBrush->Hover(&Context(), Sample(40.5, 30.5), 0);
    EXPECT_EQ(Context().feedbackShown, 0);
}

// The smear stamps paint the colour they carry: the first smear (6) starts with the A-pen colour; the second (7)
// picks the colour up under its first dab before it paints, so on paper (at a smear strength of 100 %) its first dab
// is the paper's colour. A smear over transparent pixels picks nothing up and keeps its colour.
TEST_F(CustomBrushStroke, SmearStampsCarryThePickedColour) {
    const cRGBAPixel aPen = mNeighbours.aPen;
    struct cCase {
        int32_t stamp;
        bool transparentLayer;
        bool paintsPen;
    };
    for (const cCase& c : {cCase{6, false, true}, cCase{7, false, false}, cCase{7, true, true}}) {
        SCOPED_TRACE(testing::Message() << "stamp " << c.stamp << (c.transparentLayer ? ", transparent layer" : ""));
        Restart();
        if (c.transparentLayer)
            Fill(cRGBAPixel{});
        GiveBrush({kStrokeWhite});
        SetStampMode(mBrush, c.stamp);
        Brush().Smear = 100.0; // the colour picked up replaces the carried one
        Context().tool = mBrush;
        BindPaintContext(&Context());
        mBrush->BeginStroke(&Context(), Sample(30.5, 30.5), 0);
        EXPECT_EQ(Brush().smearRed, aPen.r);
        mBrush->Dab(&Context(), Sample(30.5, 30.5), kToolDabFirst);
        Context().FlushDirtyRect();
        const cRGBAPixel got = Pixel(30, 30);
        const cRGBAPixel want = c.paintsPen ? aPen : mPaper;
        EXPECT_TRUE(nBrushTest::Near(got, want))
            << int(got.r) << " " << int(got.g) << " " << int(got.b) << " " << int(got.a);
        if (c.transparentLayer) {
            EXPECT_EQ(Brush().smearRed, aPen.r);
            EXPECT_EQ(Brush().smearGreen, aPen.g);
            EXPECT_EQ(Brush().smearBlue, aPen.b);
        }
        mBrush->EndStroke(&Context(), Sample(30.5, 30.5), 0);
    }
}

// A stroke begun with the second button lays the brush as coverage instead of stamping it: with Dry set it erases
// through the brush's alpha (the layer turns transparent under the marker), and the coverage is cleared again when
// the stroke's context changes; the first button stamps straight into the layer.
TEST_F(CustomBrushStroke, SecondButtonStrokesLayCoverage) {
    struct cCase {
        uint32_t buttons;
        int32_t dry;
        cRGBAPixel want;
    };
    for (const cCase& c : {cCase{1, 1, kStrokeRed}, cCase{2, 1, cRGBAPixel{}}}) {
        SCOPED_TRACE(testing::Message() << "buttons " << c.buttons << ", dry " << c.dry);
        Restart();
        GiveBrush({kStrokeRed});
        Brush().Dry = c.dry;
        Context().tool = mBrush;
        BindPaintContext(&Context());
        const cPenEvent sample = Sample(30.5, 30.5, 1.0, c.buttons);
        mBrush->BeginStroke(&Context(), sample, 0);
        mBrush->Dab(&Context(), sample, kToolDabFirst);
        if (c.buttons == 2) {
            EXPECT_GT(Context().coverage->Row(30)[30], 0);
        }
        Context().FlushDirtyRect();
        mBrush->EndStroke(&Context(), sample, 0);
        EXPECT_TRUE(nBrushTest::Near(Pixel(30, 30), c.want)) << int(Pixel(30, 30).r) << " " << int(Pixel(30, 30).a);
        EXPECT_EQ(Pixel(31, 30), mPaper);
        EXPECT_EQ(Context().coverage->Row(30)[30], 0);
    }
}

// A fill with the brush map on steps the custom brush tool's animation at its end (the fill is the current tool, the
// custom brush tool of kind 5 holds the brush); without the brush map the frame stays.
TEST_F(CustomBrushStroke, AFillWithTheBrushMapStepsTheBrushFrame) {
    RegisterCustomBrushTool();
    cCustomBrushTool* shared = GetCustomBrushTool();
    ASSERT_NE(shared, nullptr);
    std::swap(mBrush, shared);
    GiveBrush({kStrokeRed, kStrokeGreen, kStrokeWhite});
    std::swap(mBrush, shared);
    cTool* fill = CreateFillTool();
    ASSERT_NE(fill, nullptr);
    Context().tool = fill;
    cFillMapState& map = GetFillMapState();
    const uint8_t mapWas = map.brushMapOn;
    for (const uint8_t on : {uint8_t(1), uint8_t(0), uint8_t(1)}) {
        map.brushMapOn = on;
        fill->EndStroke(&Context(), Sample(1, 1), 0);
    }
    EXPECT_EQ(shared->brush.CurrentImage, 2);
    map.brushMapOn = mapWas;
    Context().tool = &mTool;
    fill->Free(fill, 0);
    FreeToolKindTools();
    DestroyToolKinds();
    SetCustomBrushStoreHooks(nullptr);
    ReleaseCustomBrush();
    RegisterToolFactory(kToolKindCustomBrush, nullptr);
}

// An auto-paint render with the custom brush starts, in the random animation mode, on the image of the animation that
// the render's seeded generator picks first; in the loop mode the image stays.
TEST_F(CustomBrushStroke, AnAutoPaintRenderStartsARandomBrushOnARandomFrame) {
    GiveBrush({kStrokeRed, kStrokeGreen, kStrokeBlue, kStrokeWhite});
    constexpr int32_t kSpans = 7;
    constexpr int32_t kPath = 9;
    constexpr int32_t kSeed = 77;
    cKeyList* keys = CreateKeyList("auto", "auto");
    keys->CreateTrack(kSpans, "span", kKeyTypeReal, cKeyArgs::Real(0));
    keys->CreateTrack(kPath, "path", kKeyTypeReal, cKeyArgs::Real(0));
    // The path starts after the time rendered: no stroke, only the start of the render touches the brush.
    keys->SetTime(8.0, false);
    keys->AddKey(kPath);
    Context().tool = mBrush;
    for (const int32_t anim : {5, 3}) {
        Brush().Anim = anim;
        SelectCustomBrushFrame(mBrush, 0);
        cFilterRenderContext render(64, 64, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
        cRenderAutoPaint renderer(
            render, Context(), [](double) { return cAutoPaintSample{}; }, keys, kSpans, kPath, kAutoPaintUpToNow,
            kSeed);
        renderer.Render(5.0, 0.0);
        RuntimeSrand(kSeed);
        EXPECT_EQ(Brush().CurrentImage, anim == 5 ? RuntimeRand() % 4 : 0) << "anim " << anim;
    }
    Context().tool = &mTool;
    cKeyList::Destroy(keys);
}

} // namespace
