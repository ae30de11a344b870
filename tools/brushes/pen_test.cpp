#include "tools/brushes/pen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/frame_composition.h"
#include "document/layer.h"
#include "document/layer_blending.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/config_file.h"
#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/brushes/internal/brush_test_support.h"
#include "tools/brushes/internal/pen_reference_model.h"
#include "image/tool_span.h"
#include "tools/framework/connection.h"
#include "tools/framework/healing.h"
#include "tools/framework/outline_rasterizer.h"

namespace {

using nPenReference::cPenModel;
using nPenReference::cPenSettings;

using nBrushTest::Narrow;
using nBrushTest::Same;
using nBrushTest::Sample;
using nBrushTest::Str;
using nBrushTest::WithButtons;

// A pen on a real clip whose layer is paper coloured.
class cPenTest : public nBrushTest::cBrushTest<cPenTool, NewPen> {
protected:
    // The pen takes the settings; the model's copy reads the pen's curves.
    void Apply(cPenSettings& s) {
        Params().Radius = s.radius;
        Params().Power = s.power;
        Params().Opacity = s.opacity;
        Params().Aliasing = s.aliasing;
        Params().ConSize->SetChannel(s.sizeOnPressure ? kConnectionPressure : kConnectionNone);
        Params().ConPower->SetChannel(s.powerOnPressure ? kConnectionPressure : kConnectionNone);
        BuildPenOpacityTable(Params());
        Context().tool = mBrush;
        s.sizeCurve = Params().ConSize;
        s.powerCurve = Params().ConPower;
    }

    // Every pixel of the layer within 1 of the model's over what the layer held before.
    void ExpectLayerAsModel(const cPenModel& model, const cRGBABlock& before) {
        ExpectLayer([&](int32_t x, int32_t y) { return model.Pixel(x, y, mNeighbours.aPen, before.Row(y)[x]); });
    }
};

void ExpectPenDefaults(const cPenTool& pen) {
    const cPenParams& p = pen.pen;
    EXPECT_EQ(p.Radius, 5.0);
    EXPECT_EQ(p.Power, 100);
    EXPECT_EQ(p.Opacity, 100);
    EXPECT_EQ(p.Dry, 0);
    EXPECT_EQ(p.Aliasing, 1);
    EXPECT_EQ(p.ConPower->mChannel, kConnectionNone);
    EXPECT_EQ(p.ConSize->mChannel, kConnectionPressure);
    EXPECT_EQ(p.ConSize->mInverted, 0);
    EXPECT_EQ(pen.usesGradient, 0);
    EXPECT_EQ(pen.hasLivePreview, 1);
    EXPECT_EQ(p.opacityTable[255], 255);
}

// Every pixel of strokes of each edge kind, pressure course and nib size is within 1 of the formulas; the dirty
// rectangle and the stroke box are the union of the segments' widened bounds.
TEST_F(cPenTest, StrokesPaintTheLayerAsTheFormulasSay) {
    struct cPressure {
        const char* name;
        std::vector<double> values;
    };
    const std::vector<cPressure> pressures = {
        {"full", {1.0, 1.0, 1.0, 1.0}}, {"light", {0.3, 0.3, 0.3, 0.3}}, {"rising", {0.15, 0.45, 0.75, 1.0}}};
    const double sizes[] = {1.5, 7.0, 24.0};
    const std::vector<double> xs = {30.3, 110.6, 190.5, 290.2};
    const std::vector<double> ys = {40.7, 90.5, 150.2, 170.9};
    int32_t run = 0;
    for (const int32_t aliasing : {1, 0}) {
        for (const cPressure& pressure : pressures) {
            for (const double size : sizes) {
                for (const bool powerOnPressure : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "aliasing " << aliasing << ", " << pressure.name << " pressure, radius " << size
                                 << ", power on pressure " << powerOnPressure);
                    if (run++ != 0) {
                        Restart();
                    }
                    cPenSettings settings{size, 80, 70, aliasing, true, powerOnPressure};
                    Apply(settings);
                    std::vector<cPenEvent> samples;
                    for (size_t k = 0; k < xs.size(); ++k) {
                        samples.push_back(Sample(xs[k], ys[k], pressure.values[k]));
                    }
                    cPenModel model(settings, Context().width, Context().height);
                    model.Stroke(samples);
                    const cRGBABlock before = CopyOfLayer();
                    Paint(samples);
                    const cPenModel::cRect box = model.BoxUnion();
                    EXPECT_EQ(Context().dirtyX, box.x);
                    EXPECT_EQ(Context().dirtyY, box.y);
                    EXPECT_EQ(Context().dirtyWidth, box.width);
                    EXPECT_EQ(Context().dirtyHeight, box.height);
                    EXPECT_EQ(Params().strokeBoxValid, 1);
                    EXPECT_EQ(Params().strokeX0, box.x);
                    EXPECT_EQ(Params().strokeY1, box.y + box.height - 1);
                    Context().FlushDirtyRect();
                    mBrush->EndStroke(&Context(), samples.back(), 0);
                    ExpectLayerAsModel(model, before);
                }
            }
        }
    }
}

// A single press paints one disc; strokes along and off the canvas edges paint only the canvas.
TEST_F(cPenTest, DiscsAndStrokesOverTheEdgesPaintAsTheFormulasSay) {
    struct cCase {
        const char* name;
        std::vector<cPenEvent> samples;
    };
    const std::vector<cCase> cases = {
        {"a disc", {Sample(100.4, 100.6, 0.8)}},
        {"over the left and top edges", {Sample(-20.5, 30.5), Sample(15.5, -12.5), Sample(40.5, 5.5)}},
        {"over the right and bottom edges", {Sample(300.5, 250.5, 0.5), Sample(340.5, 270.5), Sample(290.5, 280.5)}},
        {"wholly outside", {Sample(-60.5, -60.5), Sample(-40.5, -70.5)}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases.front()) {
            Restart();
        }
        cPenSettings settings{12.0, 100, 100, 1, true, false};
        Apply(settings);
        cPenModel model(settings, Context().width, Context().height);
        model.Stroke(c.samples);
        const cRGBABlock before = CopyOfLayer();
        Stroke(c.samples);
        ExpectLayerAsModel(model, before);
    }
}

// Coverage is the larger of what is there and the band's strength: going back over the same path, or over it again
// in a second stroke of the same wet coverage, changes nothing.
TEST_F(cPenTest, AStrokeNeverBuildsUpOverItself) {
    cPenSettings settings{6.0, 50, 100, 1, false, false};
    Apply(settings);
    Stroke({Sample(40.5, 60.5), Sample(200.5, 60.5)});
    const cRGBABlock once = CopyOfLayer();
    EXPECT_NEAR(Context().coverage->Row(60)[120], 32767, 1);
    Stroke({Sample(40.5, 60.5), Sample(200.5, 60.5), Sample(40.5, 60.5), Sample(200.5, 60.5)});
    EXPECT_TRUE(Same(CopyOfLayer(), once));
    EXPECT_NEAR(Context().coverage->Row(60)[120], 32767, 1);
}

// With the second button the band takes coverage away: all of it where the hard-edged nib covers a pixel, its share
// where the anti-aliased one does.
TEST_F(cPenTest, TheSecondButtonErasesTheWetCoverage) {
    for (const int32_t aliasing : {1, 0}) {
        SCOPED_TRACE(aliasing);
        if (aliasing == 0) {
            Restart();
        }
        cPenSettings settings{10.0, 100, 100, aliasing, false, false};
        Apply(settings);
        const std::vector<cPenEvent> paint = {Sample(40.5, 80.5), Sample(220.5, 80.5)};
        const std::vector<cPenEvent> erase = {Sample(130.3, 20.5, 1.0, 2), Sample(130.8, 140.5, 1.0, 2)};
        cPenModel model(settings, Context().width, Context().height);
        model.Stroke(paint);
        model.Stroke(erase, true);
        const cRGBABlock before = CopyOfLayer();
        Stroke(paint);
        Stroke(erase);
        ExpectLayerAsModel(model, before);
        EXPECT_EQ(Context().coverage->Row(80)[130], 0);
        EXPECT_EQ(Context().currentImage->Row(80)[130], mPaper);
        EXPECT_NE(Context().currentImage->Row(80)[60], mPaper);
    }
}

// Under a paper texture the band's coverage is scaled by the paper's byte, and the second button takes the byte's
// share away; the healing mode ignores the paper.
TEST_F(cPenTest, ThePaperTextureScalesTheBand) {
    cPenSettings settings{8.0, 100, 100, 0, false, false};
    Apply(settings);
    cMask8Block paper(Context().width, Context().height, 1);
    ASSERT_TRUE(paper.HasSamples());
    for (int32_t y = 0; y < paper.mHeight; ++y) {
        std::fill_n(paper.Row(y), paper.mWidth, uint8_t(y < 100 ? 128 : 40));
    }
    Context().paperMask = &paper;
    Paint({Sample(40.5, 60.5), Sample(120.5, 60.5)});
    EXPECT_EQ(Context().coverage->Row(60)[80], 128 * 256);
    Paint({Sample(40.5, 60.5, 1.0, 2), Sample(120.5, 60.5, 1.0, 2)});
    EXPECT_EQ(Context().coverage->Row(60)[80], 0) << "128 x 257 taken from 128 x 256";
    Params().Aliasing = 1;
    Paint({Sample(40.5, 160.5), Sample(120.5, 160.5)});
    EXPECT_NEAR(Context().coverage->Row(160)[80], 40 * 256, 1);
    mBrush->drawingMode = 36;
    Paint({Sample(40.5, 200.5), Sample(120.5, 200.5)});
    EXPECT_GE(Context().coverage->Row(200)[80], 65534);
    Context().FlushDirtyRect();
    mBrush->ContextChanged(&Context(), kContextGeneral);
    Context().paperMask = nullptr;
}

// A textured patch in a ground of its own around the pen's healing source; the rest is paper.
cRGBAPixel PenHealingPatch(int32_t x, int32_t y) {
    return cRGBAPixel{uint8_t(30 + x * 13 % 67), uint8_t(40 + y * 11 % 71), uint8_t(20 + (x * y) % 53), 255};
}

// A stroke in the healing mode takes its offset from the first sample and, when it ends, heals its box: the patch
// corrected by the difference of the surroundings (the paper here, the ground at the source), composed over the paper
// by the coverage; the stroke is then committed.
TEST_F(cPenTest, AStrokeInTheHealingModeHealsItsBoxWhenItEnds) {
    constexpr int32_t kSourceX = 40;
    constexpr int32_t kSourceY = 40;
    constexpr cRGBAPixel kGround{100, 100, 100, 255};
    for (cRGBABlock* image : {Context().currentImage, Context().backupImage}) {
        for (int32_t y = kSourceY - 16; y <= kSourceY + 16; ++y) {
            std::fill_n(image->Row(y) + kSourceX - 16, 33, kGround);
        }
        // Well inside the band's source, so that every ray ends on the ground there.
        for (int32_t y = kSourceY - 1; y <= kSourceY + 2; ++y) {
            for (int32_t x = kSourceX + 1; x <= kSourceX + 10; ++x) {
                image->Row(y)[x] = PenHealingPatch(x, y);
            }
        }
    }
    const std::unique_ptr<cRGBABlock> kept(cRGBABlock::Clone(Context().backupImage));
    ASSERT_NE(kept, nullptr);
    cPenSettings settings{4.0, 100, 100, 1, false, false};
    Apply(settings);
    mBrush->drawingMode = 36;
    Context().spanKernel = GetToolSpanKernel(36);
    SetHealingSourcePoint(kSourceX, kSourceY);

    Paint({Sample(150.7, 100.9), Sample(160.5, 100.5)});
    EXPECT_EQ(GetHealingOffsetX(), 110);
    EXPECT_EQ(GetHealingOffsetY(), 60);
    const cMask16Block* live = Context().coverage;
    std::vector<uint16_t> coverage(size_t(live->mWidth) * size_t(live->mHeight));
    for (int32_t y = 0; y < live->mHeight; ++y) {
        std::copy_n(live->Row(y), live->mWidth, coverage.begin() + int64_t(y) * live->mWidth);
    }
    Context().FlushDirtyRect();
    mBrush->EndStroke(&Context(), Sample(160.5, 100.5), 0);
    EXPECT_EQ(Params().strokeBoxValid, 0);

    int32_t healed = 0;
    for (int32_t y = 0; y < Context().height; ++y) {
        for (int32_t x = 0; x < Context().width; ++x) {
            const uint16_t m = coverage[size_t(y) * size_t(live->mWidth) + size_t(x)];
            const cRGBAPixel got = Context().currentImage->Row(y)[x];
            ASSERT_EQ(Context().backupImage->Row(y)[x], got) << "committed at " << x << "," << y;
            if (m == 0) {
                ASSERT_EQ(got, kept->Row(y)[x]) << x << "," << y;
                continue;
            }
            const cRGBAPixel q = kept->Row(y - 60)[x - 110];
            const auto u = int32_t(float(m) * 0.0039063096046447754f);
            auto over = [u](int32_t h, int32_t p) {
                const int32_t v = 255 - ((255 * u) >> 8);
                const int32_t t = p * v + 128;
                return ((h * u) >> 8) + ((t + (t >> 8)) >> 8);
            };
            auto heal = [](int32_t qk, int32_t pk, int32_t gk) { return std::clamp(pk + qk - gk, 0, 255); };
            const int32_t want[3] = {over(heal(q.b, mPaper.b, kGround.b), mPaper.b),
                                     over(heal(q.g, mPaper.g, kGround.g), mPaper.g),
                                     over(heal(q.r, mPaper.r, kGround.r), mPaper.r)};
            // The border means are truncated sums, so a healed pixel may come out a little under.
            ASSERT_TRUE(std::abs(got.b - want[0]) <= 3 && std::abs(got.g - want[1]) <= 3 &&
                        std::abs(got.r - want[2]) <= 3)
                << x << "," << y << ": got " << int(got.b) << " " << int(got.g) << " " << int(got.r) << ", want "
                << want[0] << " " << want[1] << " " << want[2];
            healed += u > 128 && q != kGround;
        }
    }
    EXPECT_GT(healed, 20);
    SetHealingSourcePoint(0, 0);
}

// The clips' stacks, with a count of the compositions of whole tiles and of windows.
struct cCountingStackHooks : nLayerBlending::cLayerBlendingHooks {
    bool HasStack(const cMultiProject* clip) override { return nLayerBlending::StackHooks().HasStack(clip); }
    void Rebuild(cMultiProject* clip, cRGBABlock* workImage) override {
        nLayerBlending::StackHooks().Rebuild(clip, workImage);
    }
    void ComposeRect(cMultiProject* clip, cRGBABlock* destination, const cRGBABlock* currentImage, int32_t x, int32_t y,
                     int32_t width, int32_t height) override {
        ++tiles;
        nLayerBlending::StackHooks().ComposeRect(clip, destination, currentImage, x, y, width, height);
    }
    bool ComposeWindow(cMultiProject* clip, cRGBABlock* destination, const cRGBABlock* currentImage, int32_t x,
                       int32_t y, int32_t width, int32_t height) override {
        ++windows;
        return nLayerBlending::StackHooks().ComposeWindow(clip, destination, currentImage, x, y, width, height);
    }
    bool ComposeWindows(cMultiProject* clip, cRGBABlock* destination, const cRGBABlock* currentImage,
                        const cPixelWindow* list, int32_t count) override {
        windows += count;
        return nLayerBlending::StackHooks().ComposeWindows(clip, destination, currentImage, list, count);
    }
    int32_t tiles = 0;
    int32_t windows = 0;
};

// A stroke flushed after every segment, as the freehand line flushes after every piece, leaves the layer and the
// display image as composing the whole coverage and recomposing the whole clip would: a flush that composites only
// the spans a band changed, and recomposes only their windows (or blocks) of the display image, misses none. Paths
// cross tile edges in every direction and come back over themselves; the hard and soft edges, pressure, the second
// button and a paper texture each take their own way into the coverage. In one case the layer is translucent over a
// checkerboard, under two layers whose stored tiles the blocks cut anywhere, in modes whose vector kernels give
// bytes that depend on where a run starts.
TEST_F(cPenTest, FlushesAfterEverySegmentMatchAWholeComposeAndRecompose) {
    struct cCase {
        const char* name;
        cPenSettings settings;
        uint32_t buttons;
        bool paper;
        bool layers;
    };
    const cCase cases[] = {
        {"soft", {14.0, 100, 100, 1, false, false}, 1, false, false},
        {"hard", {14.0, 100, 100, 0, false, false}, 1, false, false},
        {"pressure", {20.0, 70, 90, 1, true, true}, 1, false, false},
        {"small", {1.5, 100, 100, 1, false, false}, 1, false, false},
        {"large", {40.0, 100, 100, 1, false, false}, 1, false, false},
        {"large hard", {33.0, 80, 100, 0, true, true}, 1, false, false},
        {"second button", {12.0, 100, 100, 1, false, false}, 2, false, false},
        {"paper", {12.0, 100, 100, 1, false, false}, 1, true, false},
        {"layers above", {9.0, 100, 100, 1, true, false}, 1, false, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        cPenSettings settings = c.settings;
        Apply(settings);
        if (c.layers) {
            Fill([](int32_t x, int32_t y) {
                const uint8_t a = uint8_t(60 + (x / 3 + y / 5) % 4 * 40);
                return cRGBAPixel{uint8_t(a / 2), uint8_t(a / 3), uint8_t(a - 10), a};
            });
            mClip->mBackgroundFlags = cMultiProject::kBackgroundChecker;
            mClip->mAllLayersDisplay = 1;
            const int32_t modes[2][2] = {{kBlendMultiply, 150}, {kBlendCopy, 90}};
            for (int32_t k = 0; k < 2; ++k) {
                cRGBABlock image(mClip->mWidth, mClip->mHeight);
                for (int32_t y = 0; y < image.Height(); ++y) {
                    for (int32_t x = 0; x < image.Width(); ++x) {
                        // Literal runs of 3 to 11 pixels between transparent and flat ones.
                        const int32_t cell = (x + k * 5) / (3 + (y + k) % 9) + y / 7;
                        const uint8_t a = cell % 3 == 0 ? 0 : cell % 3 == 1 ? 255 : uint8_t(100 + x % 50);
                        image.At(x, y) =
                            cRGBAPixel{uint8_t(a * (cell % 5) / 4), uint8_t(a / 2), cell % 3 == 1 ? uint8_t(90) : a, a};
                    }
                }
                auto* layer = new cLayer(mClip, mClip->mWidth, mClip->mHeight, cLayer::kTypeSequence);
                cMultiProject::InsertLayerAfter(mClip, nullptr, layer);
                layer->SetBlendingMode(modes[k][0]);
                layer->mDensity = modes[k][1];
                ASSERT_EQ(layer->SetImage(image, 0, nullptr), 1);
            }
        }
        mClip->PrepareLayerBlending();
        cMask8Block paper(Context().width, Context().height, 1);
        ASSERT_TRUE(paper.HasSamples());
        for (int32_t y = 0; y < paper.mHeight; ++y) {
            for (int32_t x = 0; x < paper.mWidth; ++x) {
                paper.Row(y)[x] = uint8_t(60 + (x * 7 + y * 13) % 190);
            }
        }
        Context().paperMask = c.paper ? &paper : nullptr;
        cRGBABlock* display = mClip->GetDisplayBuffer();
        ASSERT_NE(display, nullptr);
        mClip->UpdateRegion(0, 0, mClip->mWidth, mClip->mHeight, 0);
        // A first stroke to take away from with the second button, shown whole.
        const auto loop = [](uint32_t buttons, double phase) {
            std::vector<cPenEvent> samples;
            for (int32_t i = 0; i <= 220; ++i) {
                const double t = i * 0.03 + phase;
                const double pressure = 0.35 + 0.3 * (1.0 + std::sin(3.1 * t));
                samples.push_back(
                    Sample(160.0 + 130.0 * std::sin(t), 128.0 + 100.0 * std::sin(1.7 * t + 0.4), pressure, buttons));
            }
            return samples;
        };
        if (c.buttons == 2) {
            Stroke(loop(1, 0.0));
        }
        const std::vector<cPenEvent> samples = loop(c.buttons, 0.5);
        Context().tool = mBrush;
        cCountingStackHooks counting;
        nLayerBlending::InstallHooks(&counting);
        mBrush->BeginStroke(&Context(), samples[0], 0);
        for (size_t k = 1; k < samples.size(); ++k) {
            mBrush->Segment(&Context(), samples[k - 1], samples[k], k == 1 ? 1 : 0);
            Context().FlushDirtyRect();
        }
        mBrush->EndStroke(&Context(), samples.back(), 0);
        nLayerBlending::InstallHooks(nullptr);
        EXPECT_GT(ChangedPixels(), 1000);
        EXPECT_GT(counting.windows, 200) << "the flushes recompose their blocks";
        EXPECT_EQ(counting.tiles, 0);

        const cRGBABlock layer = CopyOfLayer();
        mBrush->CompositeRegion(&Context(), 0, 0, Context().width, Context().height);
        EXPECT_TRUE(Same(CopyOfLayer(), layer)) << "a changed pixel was not composited";
        const cRGBABlock shown = cRGBABlock::CopyConstruct(*display);
        mClip->UpdateRegion(0, 0, mClip->mWidth, mClip->mHeight, 0);
        EXPECT_TRUE(Same(*display, shown)) << "a changed tile was not recomposed";
        Context().paperMask = nullptr;
    }
}

// A dry stroke is committed and its coverage cleared at the release; with the second button it is composed in the
// erase mode.
TEST_F(cPenTest, DryStrokesCommitAtTheRelease) {
    cPenSettings settings{8.0, 100, 100, 1, false, false};
    Apply(settings);
    Params().Dry = 1;
    const std::vector<cPenEvent> stroke = {Sample(60.5, 60.5), Sample(120.5, 60.5)};
    Stroke(stroke);
    EXPECT_EQ(Params().strokeBoxValid, 0);
    EXPECT_EQ(Context().coverage->Row(60)[90], 0);
    EXPECT_EQ(Context().backupImage->Row(60)[90], Context().currentImage->Row(60)[90]);
    EXPECT_EQ(Context().currentImage->Row(60)[90], mNeighbours.aPen);
    Stroke(WithButtons(stroke, 2));
    EXPECT_EQ(Context().currentImage->Row(60)[90].a, 0);
}

// The stroke saved for undo is taken back by one undo, bit for bit.
TEST_F(cPenTest, OneUndoRestoresTheLayerBitExactly) {
    cPenSettings settings{9.0, 90, 80, 1, true, true};
    Apply(settings);
    // The working images start as the layer holds them.
    cRGBABlock layer(mClip->mWidth, mClip->mHeight);
    ASSERT_EQ(mClip->mCurrentLayer->GetImage(layer, mClip->mCurrentFrame), 1);
    for (cRGBABlock* image : {Context().currentImage, Context().backupImage}) {
        layer.CopyRectTo(0, 0, image, 0, 0, layer.Width(), layer.Height());
    }
    ExpectOneUndoRestoresTheLayer([this] {
        Stroke({Sample(30.5, 30.5, 0.2), Sample(120.2, 90.7, 0.6), Sample(250.9, 60.1, 1.0)});
    });
}

// A segment of no length continues nothing; a first one paints the disc of its sample; the size curve at 0 fills
// nothing but still grows the dirty rectangle.
TEST_F(cPenTest, SegmentsOfNoLengthAndOfNoSize) {
    cPenSettings settings{5.0, 100, 100, 1, true, false};
    Apply(settings);
    mBrush->BeginStroke(&Context(), Sample(50.5, 50.5), 0);
    mBrush->Segment(&Context(), Sample(50.5, 50.5), Sample(50.5, 50.5), 0);
    EXPECT_EQ(Context().dirtyPending, 0);
    mBrush->Dab(&Context(), Sample(50.5, 50.5), 0);
    EXPECT_EQ(Context().dirtyPending, 0);
    mBrush->Dab(&Context(), Sample(50.5, 50.5), kToolDabFirst);
    EXPECT_EQ(Context().dirtyPending, 1);
    EXPECT_GE(Context().coverage->Row(50)[50], 65534);
    Context().FlushDirtyRect();
    mBrush->Segment(&Context(), Sample(150.5, 50.5, 0.0), Sample(170.5, 50.5, 0.0), 1);
    EXPECT_EQ(Context().dirtyPending, 1);
    EXPECT_EQ(Context().dirtyX, 149);
    EXPECT_EQ(Context().dirtyWidth, 24);
    EXPECT_EQ(Context().coverage->Row(50)[160], 0);
}

TEST_F(cPenTest, ContextChangesCommitAndClearTheStrokeBoxAndReasonNineDropsTheRasterizer) {
    cPenSettings settings{6.0, 100, 100, 1, false, false};
    Apply(settings);
    Paint({Sample(50.5, 50.5), Sample(70.5, 50.5)});
    Context().FlushDirtyRect();
    ASSERT_NE(Params().rasterizer, nullptr);
    Context().coverage->Row(200)[200] = 1234;
    mBrush->ContextChanged(&Context(), kContextBPenColour);
    EXPECT_EQ(Params().strokeBoxValid, 1) << "the B colour changes nothing";
    mBrush->ContextChanged(&Context(), kContextLayerOrFrame);
    EXPECT_EQ(Params().strokeBoxValid, 0);
    EXPECT_EQ(Context().coverage->Row(50)[60], 0);
    EXPECT_EQ(Context().coverage->Row(200)[200], 1234);
    EXPECT_EQ(Context().backupImage->Row(50)[60], Context().currentImage->Row(50)[60]);
    EXPECT_NE(Context().currentImage->Row(50)[60], mPaper);
    EXPECT_NE(Params().rasterizer, nullptr);
    mBrush->ContextChanged(&Context(), kContextToolReplaced2);
    EXPECT_EQ(Params().rasterizer, nullptr);
    // The next band makes a new one.
    Paint({Sample(50.5, 90.5), Sample(70.5, 90.5)});
    EXPECT_NE(Params().rasterizer, nullptr);
    EXPECT_GE(Context().coverage->Row(90)[60], 65534);
}

// The hover preview shows the nib in the pen colour and gives the image back.
TEST_F(cPenTest, TheHoverPreviewShowsTheNibAndRestoresTheImage) {
    cPenSettings settings{4.0, 100, 100, 1, true, false};
    Apply(settings);
    mBrush->Hover(&Context(), Sample(80.5, 80.5, 1.0), 0);
    EXPECT_EQ(Context().feedbackShown, 1);
    EXPECT_EQ(Context().feedbackX, 80 - 6);
    EXPECT_EQ(Context().feedbackWidth, 12);
    EXPECT_EQ(Context().currentImage->Row(80)[80], mPaper);
    ASSERT_NE(Params().previewImage, nullptr);
    EXPECT_EQ(Params().previewImage->Width(), 12);
    // A nib too large for any image shows nothing and leaves the image alone.
    Params().Radius = kPenMaximumRadius;
    const cRGBABlock before = CopyOfLayer();
    mBrush->Hover(&Context(), Sample(80.5, 80.5, 1.0), 0);
    EXPECT_TRUE(Same(CopyOfLayer(), before));
}

TEST_F(cPenTest, ANewPenAndAResetOneHaveThePenDefaults) {
    ExpectPenDefaults(*mBrush);
    Parse(mBrush, u"size 7 power 90 opacity 20 dry 1 aal 0 gradient 1 cpower 10 csize 0");
    EXPECT_EQ(Params().Power, 90);
    EXPECT_EQ(Params().Aliasing, 0);
    mBrush->drawingMode = 4;
    EXPECT_EQ(mBrush->ResetDefaults(mBrush), 1);
    ExpectPenDefaults(*mBrush);
    EXPECT_EQ(mBrush->drawingMode, 0u);
}

TEST_F(cPenTest, ACloneEqualsItsSourceUntilASettingDiffers) {
    Params().Radius = 14.0;
    Params().Opacity = 29;
    BuildPenOpacityTable(Params());
    Params().Aliasing = 0;
    mBrush->drawingMode = 3;
    cTool* clone = mBrush->Clone(mBrush);
    ASSERT_NE(clone, nullptr);
    auto* copy = static_cast<cPenTool*>(clone);
    EXPECT_TRUE(mBrush->Equals(mBrush, clone));
    EXPECT_NE(copy->pen.ConSize, Params().ConSize);
    EXPECT_NE(copy->uid, mBrush->uid);
    EXPECT_EQ(copy->drawingMode, 3u);
    EXPECT_EQ(copy->pen.opacityTable[100], 28);
    for (const std::function<void(cPenTool&)>& change : std::vector<std::function<void(cPenTool&)>>{
             [](cPenTool& t) { t.pen.Aliasing = 1; }, [](cPenTool& t) { t.pen.Dry = 1; },
             [](cPenTool& t) { t.pen.ConPower->SetChannel(kConnectionTilt); },
             [](cPenTool& t) { t.pen.Radius = 14.5; }}) {
        cTool* other = mBrush->Clone(mBrush);
        ASSERT_NE(other, nullptr);
        change(*static_cast<cPenTool*>(other));
        EXPECT_FALSE(mBrush->Equals(mBrush, other));
        other->Free(other, 0);
    }
    clone->Free(clone, 0);

    char label[16];
    EXPECT_EQ(mBrush->GetLabel(mBrush, label, sizeof label), 1);
    EXPECT_STREQ(label, "14.0");
}

// The opacity table is filled in reals, except by a preset read, which gives the integer formula's values.
TEST(PenOpacityTable, RealsExceptWhenReadFromAPreset) {
    cPenParams p;
    p.Opacity = 29;
    BuildPenOpacityTable(p);
    EXPECT_EQ(p.opacityTable[100], 28);
    EXPECT_EQ(p.opacityTable[255], 73);
    BuildPenPresetOpacityTable(p);
    EXPECT_EQ(p.opacityTable[100], 29);
    EXPECT_EQ(p.opacityTable[255], 73);
}

// The nib mask: a disc of the radius at full strength in a square of 2 x radius + 3.
TEST_F(cPenTest, TheDabMaskIsTheNibAtFullStrength) {
    Params().Radius = 6.0;
    cMask16Block* mask = mBrush->GetDabMask(mBrush);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->mWidth, 15);
    EXPECT_EQ(mask->mHeight, 15);
    EXPECT_EQ(mask->Row(7)[7], 65535);
    EXPECT_EQ(mask->Row(0)[0], 0);
    EXPECT_EQ(mask->Row(7)[0], 0);
    delete mask;
    Params().Radius = kPenMaximumRadius;
    EXPECT_EQ(mBrush->GetDabMask(mBrush), nullptr);
}

TEST_F(cPenTest, IncreaseAndDecreaseClampTheirSettings) {
    Context().tool = mBrush;
    Params().Radius = 0.4;
    mBrush->DecreaseParameter(&Context(), 0);
    EXPECT_EQ(Params().Radius, 0.1);
    mBrush->IncreaseParameter(&Context(), 0);
    EXPECT_DOUBLE_EQ(Params().Radius, 0.6);
    Params().Power = 1;
    mBrush->DecreaseParameter(&Context(), 1);
    mBrush->DecreaseParameter(&Context(), 1);
    EXPECT_EQ(Params().Power, 0);
    Params().Power = 100;
    mBrush->IncreaseParameter(&Context(), 1);
    EXPECT_EQ(Params().Power, 100);
    mBrush->IncreaseParameter(&Context(), 2);
    EXPECT_EQ(Params().Power, 100);
    Params().Radius = kPenMaximumRadius - 0.2;
    mBrush->IncreaseParameter(&Context(), 0);
    EXPECT_EQ(Params().Radius, kPenMaximumRadius);
}

// A preset section written by one pen and read by a fresh one gives an equal pen, its opacity table by the integer
// formula.
TEST_F(cPenTest, APresetReadBackGivesAnEqualPen) {
    Params().Radius = 33.33;
    Params().Power = 45;
    Params().Opacity = 29;
    Params().Dry = 1;
    Params().Aliasing = 0;
    Params().ConSize->SetChannel(-kConnectionTilt);
    Params().ConSize->mInverted = 1;
    Params().ConPower->SetChannel(kConnectionPressure);
    mBrush->usesGradient = 1;
    mBrush->drawingMode = 5;

    nBrushTest::cPresetFile file(u"Tool 2");
    EXPECT_EQ(file.Save(mBrush), 1);
    EXPECT_EQ(file.Get(u"Radius"), u"33.33");
    EXPECT_EQ(file.Get(u"Aliasing"), u"0");
    EXPECT_EQ(file.Get(u"ConSize2"), Str(Params().ConSize->ToText()));
    EXPECT_EQ(file.Get(u"Mode"), u"5");
    EXPECT_FALSE(file.Has(u"ConSize"));

    ExpectReadBackEqual(file, [&](cPenTool& copy) { EXPECT_EQ(copy.pen.opacityTable[100], 29); });
}

// Preset texts may hold anything: each value is read with the setting's current value as default and brought into
// the pen's limits; the older connection form is read before the current one.
TEST_F(cPenTest, PresetValuesAreClampedToThePensLimits) {
    using cCase = nBrushTest::cPresetCase<cPenTool>;
    using tRead = decltype(cCase::read);
    using R = nBrushTest::cRead<cPenTool>;
    const tRead aliasing = [](const cPenTool& t) { return double(t.pen.Aliasing); };
    const cCase cases[] = {
        {{u"Radius"}, {u"abc"}, R::Radius, 0.1},
        {{u"Radius"}, {u"-40"}, R::Radius, 0.1},
        {{u"Radius"}, {u"12.5xyz"}, R::Radius, 12.5},
        {{u"Radius"}, {u"9e9"}, R::Radius, 1000000.0},
        {{u"Power"}, {u"250"}, R::Power, 100.0},
        {{u"Power"}, {u"-7"}, R::Power, 0.0},
        {{u"Opacity"}, {u"0"}, R::Opacity, 1.0},
        {{u"Opacity"}, {u"900"}, R::Opacity, 100.0},
        {{u"Opacity"}, {u"900"}, R::TableTop, 255.0},
        {{u"Opacity"}, {u"-900"}, R::TableTop, 2.0},
        {{u"Dry"}, {u"7"}, R::Dry, 1.0},
        {{u"Aliasing"}, {u"-3"}, aliasing, 1.0},
        {{u"Aliasing"}, {u"0"}, aliasing, 0.0},
        {{u"Gradient"}, {u"12"}, R::Gradient, 1.0},
        {{u"Other"}, {u"1"}, R::Radius, 5.0},
        {{u"ConSize"}, {u"t"}, R::SizeChannel, double(kConnectionTilt)},
        {{u"ConSize", u"ConSize2"}, {u"t", u"12;"}, R::SizeChannel, double(kConnectionAzimuth)},
        {{u"ConPower"}, {u"p"}, R::PowerChannel, double(kConnectionPressure)},
    };
    ExpectPresetCases(u"Tool 2", cases, [](const cPenTool& pen, const cCase& c) { EXPECT_EQ(c.read(pen), c.want); });
}

// The script arguments: each case starts from a fresh pen; every value is clamped where its key clamps.
TEST_F(cPenTest, ScriptArgumentsSetTheSettingsWithinTheirLimits) {
    struct cWant {
        double radius = 5.0;
        int32_t power = 100;
        int32_t opacity = 100;
        int32_t dry = 0;
        int32_t aliasing = 1;
        int32_t gradient = 0;
    };
    const auto with = nBrushTest::With<cWant>;
    using cCase = nBrushTest::cScriptCase<cWant>;
    const cCase cases[] = {
        {u"12.5", u"size 5.00 ", with([](cWant& w) { w.radius = 12.5; })},
        {u"250 power 50", u"size 5.00 power 100 ", with([](cWant& w) {
             w.radius = 100.0;
             w.power = 50;
         })},
        {u"0.2", u"size 5.00 ", with([](cWant& w) { w.radius = 0.5; })},
        {u"size 0.2", u"size 5.000000 ", with([](cWant& w) { w.radius = 0.2; })},
        {u"SIZEX 2e7", u"size 5.000000 ", with([](cWant& w) { w.radius = 1000000.0; })},
        {u"size -3", u"size 5.000000 ", with([](cWant& w) { w.radius = 0.1; })},
        {u"siz 50", u"", with([](cWant&) {})},
        {u"POWER 0 opacity 250", u"power 100 opacity 100 ", with([](cWant& w) { w.power = 1; })},
        {u"power abc opacity -5", u"power 100 opacity 100 ", with([](cWant& w) {
             w.power = 1;
             w.opacity = 1;
         })},
        {u"dryness 5 gradual 1", u"dry 0 gradient 0 ", with([](cWant& w) {
             w.dry = 1;
             w.gradient = 1;
         })},
        {u"aaliasing 0", u"aaliasing 1 ", with([](cWant& w) { w.aliasing = 0; })},
        {u"aloha 0", u"", with([](cWant&) {})},
        {u"AALX 0 aal 3", u"aaliasing 1 aaliasing 0 ", with([](cWant&) {})},
        {u"profile 1 step 5 aspect 3 angle 9", u"", with([](cWant&) {})},
        {u"\"size\" \"40\" unknown 5 power", u"size 5.000000 power 100 ", with([](cWant& w) {
             w.radius = 40.0;
             w.power = 1;
         })},
        {u"backup now", u"", with([](cWant&) {})},
        {u"", u"", with([](cWant&) {})},
    };
    ExpectScriptCases(cases, [](const cPenTool& pen, const cCase& c, const std::u16string& answer) {
        EXPECT_EQ(answer, c.answer);
        const cPenParams& p = pen.pen;
        EXPECT_EQ(p.Radius, c.want.radius);
        EXPECT_EQ(p.Power, c.want.power);
        EXPECT_EQ(p.Opacity, c.want.opacity);
        EXPECT_EQ(p.opacityTable[255], uint8_t(255 * c.want.opacity / 100));
        EXPECT_EQ(p.Dry, c.want.dry);
        EXPECT_EQ(p.Aliasing, c.want.aliasing);
        EXPECT_EQ(pen.usesGradient, c.want.gradient);
    });
}

TEST_F(cPenTest, ConnectionAndModeKeysAnswerTheirFormerTexts) {
    const std::u16string power = Str(Params().ConPower->ToText());
    const std::u16string size = Str(Params().ConSize->ToText());
    EXPECT_EQ(Str(Parse(mBrush, u"con_powe t csize 12;")), u"cpower \"" + power + u"\" csize \"" + size + u"\" ");
    EXPECT_EQ(Params().ConPower->mChannel, kConnectionTilt);
    EXPECT_EQ(Params().ConSize->mChannel, kConnectionAzimuth);
    EXPECT_EQ(Str(Parse(mBrush, u"mode 5")), u"mode \"0\" ");
    EXPECT_EQ(mBrush->drawingMode, 5u);
    Params().Radius = 9.0;
    EXPECT_EQ(Str(Parse(mBrush, u"reset size 20")), u"");
    EXPECT_EQ(Params().Radius, 5.0);
}

// "backup" answers a command line that gives a fresh pen every setting back.
TEST_F(cPenTest, TheBackupLineRestoresThePen) {
    Parse(mBrush, u"size 42.5 power 55 opacity 66 dry 1 aaliasing 0 gradient 1 csize 11 cpower 10 mode 4");
    const std::u16string text = Str(Parse(mBrush, u"   BACKUP"));
    const std::u16string head =
        u"cv_penbrush mode \"4\" size 42.500000 power 55 opacity 66 dry 1 aaliasing 0 gradient 1 csize \"11;";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find(u"\" cpower \"10;"), std::u16string::npos);
    EXPECT_EQ(text.back(), u' ');

    cPenTool* copy = NewPen(nullptr);
    ASSERT_NE(copy, nullptr);
    Parse(copy, text.substr(std::u16string(u"cv_penbrush ").size()).c_str());
    EXPECT_TRUE(mBrush->Equals(mBrush, copy));
    Free(copy);
}

// The outline of a band is the hull of its two discs: inside it every pixel is covered, outside none, and a disc that
// holds the other gives that disc alone.
TEST(PenBandOutline, IsTheHullOfTheTwoDiscs) {
    struct cCase {
        const char* name;
        double x0, y0, r0, x1, y1, r1;
    };
    const cCase cases[] = {
        {"equal discs", 20.0, 30.0, 6.0, 60.0, 40.0, 6.0},
        {"growing", 20.0, 30.0, 3.0, 60.0, 20.0, 12.0},
        {"one holds the other", 40.0, 30.0, 15.0, 44.0, 31.0, 4.0},
        {"the same centre", 40.0, 30.0, 2.0, 40.0, 30.0, 9.0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<cOutlineRasterizer> outline(NewOutlineRasterizer(80, kPenSubRows));
        ASSERT_TRUE(outline);
        BuildCapsuleOutline(1.0, *outline, c.x0, c.y0, c.r0, c.x1, c.y1, c.r1);
        // Distance of a point to the hull's axis segment with the radius interpolated is inside when below it; the
        // polygon lies within half a pixel of the discs' edge for these radii.
        std::vector<double> row(100);
        for (int32_t y = 0; y < 80; ++y) {
            std::fill(row.begin(), row.end(), 0.0);
            outline->Converter().RowCoverageDouble(y, 0, 100, row.data(), true);
            for (int32_t x = 0; x < 100; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                double inside = -1e9;
                // Signed distance into the union of the discs and the swept discs between them.
                for (int32_t k = 0; k <= 64; ++k) {
                    const double t = k / 64.0;
                    const double cx = c.x0 + (c.x1 - c.x0) * t, cy = c.y0 + (c.y1 - c.y0) * t;
                    const double r = c.r0 + (c.r1 - c.r0) * t;
                    inside = std::max(inside, r - std::hypot(px - cx, py - cy));
                }
                if (inside > 1.5) {
                    EXPECT_NEAR(row[size_t(x)], 1.0, 1e-9) << x << "," << y;
                } else if (inside < -1.5) {
                    EXPECT_EQ(row[size_t(x)], 0.0) << x << "," << y;
                }
            }
        }
    }
}

// What a band sends to its span callback, pixel by pixel; a pixel sent twice is counted.
struct cSentBand {
    int32_t width = 0;
    std::vector<double> coverage;
    std::vector<int32_t> times;
};
cSentBand* gSent = nullptr;

void RecordSpan(int32_t column, int32_t row, int32_t count, const double* coverage, cPaintContext* /*ctx*/) {
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = size_t(row) * size_t(gSent->width) + size_t(column + i);
        gSent->coverage[at] = coverage[i];
        ++gSent->times[at];
    }
}

// A band's fill sends every pixel of the clip the coverage that the scan converter reads from the band's outline, each
// pixel at most once: bands of every shape, at whole, half and odd positions, over the clip's edges, on squashed
// pixels, from a tenth of a pixel to wider than the clip.
TEST_F(cPenTest, ABandsFillIsTheCoverageOfItsOutline) {
    struct cCase {
        const char* name;
        double x0, y0, r0, x1, y1, r1, aspect;
    };
    const cCase cases[] = {
        {"across", 40.3, 50.7, 16.0, 44.3, 50.7, 16.0, 1.0},
        {"down", 60.5, 40.5, 16.0, 60.5, 44.5, 16.0, 1.0},
        {"up and left", 90.25, 80.0, 9.0, 70.125, 61.0625, 9.0, 1.0},
        {"steep", 30.0, 20.0, 5.5, 31.0, 90.0, 5.5, 1.0},
        {"shallow", 10.0, 70.0, 3.0, 200.0, 72.5, 3.0, 1.0},
        {"growing", 50.0, 60.0, 2.0, 90.0, 40.0, 20.0, 1.0},
        {"shrinking", 150.9, 120.1, 30.0, 120.4, 100.6, 4.0, 1.0},
        {"one holds the other", 100.0, 100.0, 25.0, 104.0, 101.0, 6.0, 1.0},
        {"a disc", 77.77, 66.66, 64.0, 77.77, 66.66, 64.0, 1.0},
        {"a disc on whole pixels", 80.0, 80.0, 12.0, 80.0, 80.0, 12.0, 1.0},
        // Its last corner falls in the sub-row of its first, which the two edges there both cross.
        {"a disc closed in its first sub-row", 29.361191654147831, 16.639256755573069, 11.795446950539102,
         23.674863310315793, 21.270315663182934, 21.365928076573852, 1.0},
        {"a tenth of a pixel", 33.3, 44.4, 0.1, 33.5, 44.45, 0.1, 1.0},
        {"under a pixel", 12.6, 13.2, 0.6, 15.9, 13.7, 0.4, 1.0},
        {"over the top left corner", 3.0, -4.0, 20.0, -6.0, 9.0, 20.0, 1.0},
        {"over the bottom right corner", 310.0, 235.0, 18.0, 330.0, 250.0, 18.0, 1.0},
        {"wider than the clip", 160.0, 120.0, 400.0, 170.0, 125.0, 400.0, 1.0},
        {"squashed pixels", 100.5, 60.5, 30.0, 130.5, 75.5, 20.0, 2.0},
        {"stretched pixels", 100.5, 60.5, 10.0, 104.5, 61.5, 10.0, 0.5},
    };
    const int32_t width = Context().width;
    const int32_t height = Context().height;
    const double aspect = Context().pixelAspect;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cSentBand sent{width, std::vector<double>(size_t(width) * size_t(height), 0.0),
                       std::vector<int32_t>(size_t(width) * size_t(height), 0)};
        gSent = &sent;
        Context().pixelAspect = c.aspect;
        FillPenBand(c.x0, c.y0, c.r0, c.x1, c.y1, c.r1, &Context(), mBrush, RecordSpan);
        gSent = nullptr;
        std::unique_ptr<cOutlineRasterizer> outline(NewOutlineRasterizer(height, kPenSubRows));
        ASSERT_TRUE(outline);
        // The fill takes the band with its lower end second.
        if (c.y0 > c.y1) {
            BuildCapsuleOutline(c.aspect, *outline, c.x1, c.y1, c.r1, c.x0, c.y0, c.r0);
        } else {
            BuildCapsuleOutline(c.aspect, *outline, c.x0, c.y0, c.r0, c.x1, c.y1, c.r1);
        }
        std::vector<double> row(static_cast<size_t>(width));
        int32_t misses = 0;
        for (int32_t y = 0; y < height; ++y) {
            if (!outline->Converter().RowCoverageDouble(y, 0, width, row.data(), true)) {
                std::fill(row.begin(), row.end(), 0.0);
            }
            for (int32_t x = 0; x < width; ++x) {
                const size_t at = size_t(y) * size_t(width) + size_t(x);
                if ((std::fabs(sent.coverage[at] - row[size_t(x)]) > 1e-9 || sent.times[at] > 1) && ++misses <= 5) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": sent " << sent.coverage[at] << " "
                                  << sent.times[at] << " times, outline " << row[size_t(x)];
                }
            }
        }
        EXPECT_EQ(misses, 0);
    }
    Context().pixelAspect = aspect;
}

// The band fill's AVX2 forms (an edge's crossings stepped four at a time, a row's spans read four sub-rows a step, the
// edge pixels summed two at a time) give the coverage the 128-bit forms give, bit for bit. Strokes of overlapping bands
// along curves, which leave pixels at full strength for later bands to skip, at several sizes, pressure courses and
// sub-pixel offsets, soft and hard, some over the clip's edges; and single bands sent to a span callback.
TEST_F(cPenTest, TheVectorBandFillGivesThePlainFillsBits) {
    struct cSwitch {
        bool was = nOS::UseSSE();
        ~cSwitch() { nOS::SetUseSSE(was); }
    } restore;
    struct cCase {
        const char* name;
        double radius;
        int32_t aliasing;
        bool powerOnPressure;
        double cx, cy, spread; // the curve's centre and size
        double offset;         // added to every sample's x and y
    };
    const cCase cases[] = {
        {"small soft", 3.3, 1, false, 100.0, 90.0, 40.0, 0.0},
        {"the bench's nib", 16.0, 1, false, 160.0, 128.0, 70.0, 0.37},
        {"large soft, power on pressure", 41.5, 1, true, 150.0, 120.0, 60.0, 0.5},
        {"hard", 12.25, 0, false, 120.0, 110.0, 50.0, 0.81},
        {"over the edges", 20.0, 1, true, 40.0, 30.0, 90.0, 0.13},
        {"under a pixel", 0.4, 1, false, 200.0, 60.0, 30.0, 0.66},
    };
    const std::vector<double> pressureCourses[] = {{1.0}, {0.2, 1.0}, {0.9, 0.05, 0.6}};
    const auto curve = [](const cCase& c, const std::vector<double>& pressures) {
        std::vector<cPenEvent> samples;
        constexpr int32_t kSamples = 90;
        for (int32_t k = 0; k < kSamples; ++k) {
            const double t = double(k) / (kSamples - 1);
            const double angle = 5.0 * t;
            const double x = c.cx + c.spread * std::cos(angle) * (0.4 + 0.6 * t) + c.offset;
            const double y = c.cy + 0.7 * c.spread * std::sin(1.3 * angle) + c.offset;
            // The pressure runs through the course's values piece by piece.
            const double at = t * double(pressures.size() - 1);
            const auto piece = std::min(size_t(at), pressures.size() - 1);
            const double next = pressures[std::min(piece + 1, pressures.size() - 1)];
            const double pressure = pressures[piece] + (next - pressures[piece]) * (at - double(piece));
            samples.push_back(Sample(x, y, pressure));
        }
        return samples;
    };
    const int32_t width = Context().width;
    const int32_t height = Context().height;
    const auto coverageOf = [&] {
        std::vector<uint16_t> samples;
        for (int32_t y = 0; y < height; ++y) {
            samples.insert(samples.end(), Context().coverage->Row(y), Context().coverage->Row(y) + width);
        }
        return samples;
    };
    int32_t run = 0;
    for (const cCase& c : cases) {
        for (const std::vector<double>& pressures : pressureCourses) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << pressures.size() << " pressures");
            std::vector<uint16_t> coverage[2];
            cRGBABlock layer[2] = {cRGBABlock(1, 1), cRGBABlock(1, 1)};
            for (const bool vectors : {false, true}) {
                if (run++ != 0) {
                    Restart();
                }
                nOS::SetUseSSE(vectors);
                cPenSettings settings{c.radius, 90, 100, c.aliasing, true, c.powerOnPressure};
                Apply(settings);
                Stroke(curve(c, pressures));
                coverage[vectors ? 1 : 0] = coverageOf();
                layer[vectors ? 1 : 0].Assign(*Context().currentImage);
            }
            EXPECT_GT(std::count_if(coverage[0].begin(), coverage[0].end(), [](uint16_t v) { return v != 0; }), 0);
            EXPECT_TRUE(coverage[0] == coverage[1]);
            EXPECT_TRUE(Same(layer[0], layer[1]));
        }
    }
    // Single bands through the span callback: the values sent, compared as bits.
    const double bands[][6] = {{40.3, 50.7, 16.0, 44.3, 50.7, 16.0},     {90.25, 80.0, 9.0, 70.125, 61.0625, 9.0},
                               {50.0, 60.0, 2.0, 90.0, 40.0, 20.0},      {150.9, 120.1, 30.0, 120.4, 100.6, 4.0},
                               {3.0, -4.0, 20.0, -6.0, 9.0, 20.0},       {310.0, 235.0, 18.0, 330.0, 250.0, 18.0},
                               {77.77, 66.66, 64.0, 77.77, 66.66, 64.0}, {12.6, 13.2, 0.6, 15.9, 13.7, 0.4}};
    for (const auto& b : bands) {
        SCOPED_TRACE(testing::Message() << "band from " << b[0] << "," << b[1]);
        std::vector<double> sentBits[2];
        for (const bool vectors : {false, true}) {
            nOS::SetUseSSE(vectors);
            cSentBand sent{width, std::vector<double>(size_t(width) * size_t(height), 0.0),
                           std::vector<int32_t>(size_t(width) * size_t(height), 0)};
            gSent = &sent;
            FillPenBand(b[0], b[1], b[2], b[3], b[4], b[5], &Context(), mBrush, RecordSpan);
            gSent = nullptr;
            sentBits[vectors ? 1 : 0] = sent.coverage;
        }
        EXPECT_EQ(std::memcmp(sentBits[0].data(), sentBits[1].data(), sentBits[0].size() * sizeof(double)), 0);
    }
}

// The pixel aspect divides every vertical offset: a disc on a clip of aspect 2 is half as high as it is wide.
TEST(PenBandOutline, ThePixelAspectSquashesTheDiscs) {
    std::unique_ptr<cOutlineRasterizer> outline(NewOutlineRasterizer(60, kPenSubRows));
    ASSERT_TRUE(outline);
    BuildCapsuleOutline(2.0, *outline, 30.0, 30.0, 20.0, 30.0, 30.0, 20.0);
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(outline->Converter().GetExtent(left, top, right, bottom));
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 50);
    EXPECT_EQ(top, 20);
    EXPECT_EQ(bottom, 40);
}

} // namespace
