#include "projectwindow/canvas_drawing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "document/frame_composition.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/view/project_view.h"
#include "foundation/wide_string.h"
#include "image/blending_modes.h"
#include "image/draw_on_image.h"
#include "image/rgba_block.h"

namespace {

constexpr cRGBAPixel kBlue{255, 0, 0, 255};
constexpr cRGBAPixel kWhite{255, 255, 255, 255};
constexpr cRGBAPixel kBlack{0, 0, 0, 255};
constexpr uint32_t kSentinel = 0xFF123456;
constexpr uint32_t kBackground = 0xFF202020;

// The sub-pixel zoom ratio is the program's; each test sets what it needs and gets it back.
class cRatio {
public:
    explicit cRatio(double ratio) : mOld(GetSubPixelZoomRatio()) { StoreSubPixelZoomRatio(ratio); }
    ~cRatio() { StoreSubPixelZoomRatio(mOld); }

private:
    double mOld;
};

class cRecordingHost : public cCanvasHost {
public:
    bool IsUpdateLocked() override { return locked; }
    bool IsParked() override { return parked; }
    bool IsVideoIn() override { return videoIn; }
    double GetVideoInOpacity() override { return 0.5; }
    void RequestRecompose() override { ++recomposeRequests; }
    void FlushCanvasRect(int32_t x, int32_t y, int32_t width, int32_t height) override {
        flushes.push_back({x, y, width, height});
    }
    bool locked = false;
    bool parked = false;
    bool videoIn = false;
    int32_t recomposeRequests = 0;
    std::vector<std::array<int32_t, 4>> flushes;
};

struct cViewCase {
    const char* name;
    double zoom;
    double rotation;
    double flipX;
    double flipY;
};

// A clip of 200 x 128 with two layers: a bottom layer whose every pixel is different (red and green are the
// coordinates) and a blue layer over its left 50 columns, composed into the clip's display image.
class CanvasDrawing : public cClipTest {
protected:
    static constexpr int32_t kW = 200;
    static constexpr int32_t kH = 128;

    void SetUp() override {
        OpenDocument(kW, kH, u"clip");
        cLayer* bottom = mClip->mCurrentLayer;
        cRGBABlock pattern(kW, kH);
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x)
                pattern.At(x, y) = cRGBAPixel{uint8_t(x * 7 + y), uint8_t(y), uint8_t(x), 255};
        }
        ASSERT_EQ(bottom->SetImage(pattern, 0, nullptr), 1);
        auto* top = new cLayer(mClip, kW, kH, cLayer::kTypeSequence);
        cMultiProject::InsertLayerAfter(mClip, nullptr, top);
        top->SetBlendingMode(kBlendColor);
        cRGBABlock blue(kW, kH);
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < 50; ++x)
                blue.At(x, y) = kBlue;
        }
        ASSERT_EQ(top->SetImage(blue, 0, nullptr), 1);
        mDisplay = mClip->GetDisplayBuffer();
        ASSERT_NE(mDisplay, nullptr);
        ASSERT_EQ(ComposeProjectFrame(*mDisplay, mClip, 0, kComposeWithBackground), 1);
        ASSERT_EQ(mDisplay->At(10, 10), kBlue);
        ASSERT_EQ(mDisplay->At(60, 20), (cRGBAPixel{uint8_t(60 * 7 + 20), 20, 60, 255}));
        mDrawing.SetClipImage(mDisplay);
        mDrawing.SetBackground(kBackground);
        mDrawing.SetHost(&mHost);
    }

    // A canvas of the size with the clip centre at its centre, through the view of the case.
    void MakeCanvas(int32_t width, int32_t height, const cViewCase& c) {
        mCanvas = std::make_unique<cRGBABlock>(width, height);
        mCanvas->Fill(&kSentinel);
        mDrawing.SetCanvas(mCanvas.get());
        mView = cProjectView();
        mView.SetClipSize(kW, kH);
        mView.SetCanvasSize(width, height);
        mView.SetCentre(width / 2.0, height / 2.0);
        ASSERT_TRUE(mView.ZoomAtClipPoint(c.zoom, kW / 2.0, kH / 2.0));
        mView.SetRotation(c.rotation);
        mView.SetFlipX(c.flipX);
        mView.SetFlipY(c.flipY);
        mView.SetCentre(width / 2.0, height / 2.0);
        mDrawing.SetView(CanvasViewOf(mView));
    }

    int32_t CountPixels(const std::function<bool(int32_t, int32_t, cRGBAPixel)>& test) const {
        int32_t count = 0;
        for (int32_t y = 0; y < mCanvas->Height(); ++y) {
            for (int32_t x = 0; x < mCanvas->Width(); ++x)
                count += test(x, y, mCanvas->At(x, y)) ? 1 : 0;
        }
        return count;
    }
    int32_t CountChanged() const {
        return CountPixels([](int32_t, int32_t, cRGBAPixel p) { return !(p == ArgbPixel(kSentinel)); });
    }

    cRGBABlock* mDisplay = nullptr;
    cRecordingHost mHost;
    cCanvasDrawing mDrawing;
    cProjectView mView;
    std::unique_ptr<cRGBABlock> mCanvas;
};

// ---- Resampling through the view --------------------------------------------------------------------------------

TEST_F(CanvasDrawing, CanvasPixelsAreTheClipPixelsTheViewMapsThemTo) {
    cRatio nearest(0);
    struct cCase {
        cViewCase view;
        int32_t canvasW, canvasH;
        // The clip pixel shown at canvas pixel (x, y).
        int32_t (*clipX)(int32_t x, int32_t y);
        int32_t (*clipY)(int32_t x, int32_t y);
    };
    const cCase cases[] = {
        {{"1:1", 1, 0, 1, 1}, kW, kH, [](int32_t x, int32_t) { return x; }, [](int32_t, int32_t y) { return y; }},
        {{"zoom 3", 3, 0, 1, 1},
         3 * kW,
         3 * kH,
         [](int32_t x, int32_t) { return x / 3; },
         [](int32_t, int32_t y) { return y / 3; }},
        {{"turned 90", 1, 90, 1, 1},
         kH,
         kW,
         [](int32_t, int32_t y) { return kW - 1 - y; },
         [](int32_t x, int32_t) { return x; }},
        {{"turned -270", 1, -270, 1, 1},
         kH,
         kW,
         [](int32_t, int32_t y) { return kW - 1 - y; },
         [](int32_t x, int32_t) { return x; }},
        {{"flipped across", 1, 0, -1, 1},
         kW,
         kH,
         [](int32_t x, int32_t) { return kW - 1 - x; },
         [](int32_t, int32_t y) { return y; }},
        {{"flipped upside down, zoom 2", 2, 0, 1, -1},
         2 * kW,
         2 * kH,
         [](int32_t x, int32_t) { return x / 2; },
         [](int32_t, int32_t y) { return kH - 1 - y / 2; }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.view.name);
        MakeCanvas(c.canvasW, c.canvasH, c.view);
        mDrawing.RedrawAll(true);
        const int32_t wrong = CountPixels(
            [&](int32_t x, int32_t y, cRGBAPixel p) { return !(p == mDisplay->At(c.clipX(x, y), c.clipY(x, y))); });
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(mDrawing.GetReducedCopy(), nullptr);
    }
}

TEST_F(CanvasDrawing, AWholeRedrawPaintsEveryCanvasPixelWhateverItHeldBefore) {
    // The background goes only around what the clip's drawing covers: a canvas that held other pixels comes out as
    // one that held the background, nearest and smoothed, zoomed in and out (through the reduced copy), flipped,
    // turned, with the clip inside the canvas and the canvas inside the clip.
    struct cCase {
        cViewCase view;
        double ratio;
        int32_t canvasW, canvasH;
    };
    const cCase cases[] = {
        {{"1:1 in a larger canvas", 1, 0, 1, 1}, 0, 260, 170}, {{"zoom 0.37", 0.37, 0, 1, 1}, 1, 160, 90},
        {{"zoom 0.37 nearest", 0.37, 0, 1, 1}, 0, 160, 90},    {{"zoom 2.5", 2.5, 0, 1, 1}, 0, 160, 90},
        {{"zoom 0.6 smoothed", 0.6, 0, 1, 1}, 1, 160, 90},     {{"zoom 0.05", 0.05, 0, 1, 1}, 1, 40, 30},
        {{"flipped, zoom 1.3", 1.3, 0, -1, -1}, 1, 300, 100},  {{"turned 30", 1, 30, 1, 1}, 1, 260, 170},
        {{"turned 90, zoom 0.8", 0.8, 90, 1, 1}, 1, 130, 190},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.view.name);
        cRatio ratio(c.ratio);
        MakeCanvas(c.canvasW, c.canvasH, c.view);
        mDrawing.RedrawAll(true);
        const cRGBABlock fromOther = cRGBABlock::CopyConstruct(*mCanvas);
        mCanvas->Fill(&kBackground);
        mDrawing.RedrawAll(true);
        int32_t differing = 0;
        for (int32_t y = 0; y < mCanvas->Height(); ++y) {
            for (int32_t x = 0; x < mCanvas->Width(); ++x)
                differing += fromOther.At(x, y) == mCanvas->At(x, y) ? 0 : 1;
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(CanvasDrawing, ZoomedOutTheCanvasShowsTheBoxReducedCopy) {
    cRatio nearest(0);
    MakeCanvas(kW / 2, kH / 2, {"half", 0.5, 0, 1, 1});
    mDrawing.RedrawAll(true);
    ASSERT_NE(mDrawing.GetReducedCopy(), nullptr);
    EXPECT_EQ(mDrawing.GetReductionFactor(), 2);
    EXPECT_EQ(mDrawing.GetReducedCopy()->Width(), kW / 2);
    const int32_t wrong = CountPixels([&](int32_t x, int32_t y, cRGBAPixel p) {
        int32_t sum[4] = {0, 0, 0, 0};
        for (int32_t j = 0; j < 2; ++j) {
            for (int32_t i = 0; i < 2; ++i) {
                const cRGBAPixel s = mDisplay->At(2 * x + i, 2 * y + j);
                sum[0] += s.b;
                sum[1] += s.g;
                sum[2] += s.r;
                sum[3] += s.a;
            }
        }
        return !(p == cRGBAPixel{uint8_t(sum[0] / 4), uint8_t(sum[1] / 4), uint8_t(sum[2] / 4), uint8_t(sum[3] / 4)});
    });
    EXPECT_EQ(wrong, 0);
    // The blue layer and the pattern both come through the reduction.
    EXPECT_EQ(mCanvas->At(5, 5), kBlue);
}

TEST_F(CanvasDrawing, TheReducedCopyIsRebuiltWhollyOnlyWhenItsFactorChanges) {
    MakeCanvas(100, 80, {"0.3", 0.3, 0, 1, 1});
    mDrawing.RedrawAll(true);
    EXPECT_EQ(mDrawing.GetReductionFactor(), 3);
    EXPECT_EQ(mDrawing.CountWholeReductions(), 1);
    ASSERT_TRUE(mView.ZoomAtClipPoint(0.2, kW / 2.0, kH / 2.0));
    mDrawing.SetView(CanvasViewOf(mView));
    mDrawing.RedrawAll(true);
    mDrawing.RedrawClipRegion(10, 10, 5, 5, 0);
    EXPECT_EQ(mDrawing.GetReductionFactor(), 5);
    EXPECT_EQ(mDrawing.CountWholeReductions(), 2);
    EXPECT_EQ(mDrawing.GetReducedCopy()->Width(), 40);
    // A pan keeps the copy.
    mView.SetCentre(30, 30);
    mDrawing.SetView(CanvasViewOf(mView));
    mDrawing.RedrawAll(false);
    EXPECT_EQ(mDrawing.CountWholeReductions(), 2);
}

TEST(CanvasDrawingTiny, AOnePixelClipFarZoomedOutGetsACopyOfTwoByTwo) {
    cRGBABlock display(1, 1);
    display.At(0, 0) = kBlue;
    cRGBABlock canvas(4, 4);
    cProjectView view;
    view.SetClipSize(1, 1);
    view.SetCanvasSize(4, 4);
    view.SetCentre(2, 2);
    ASSERT_TRUE(view.ZoomAtClipPoint(0.01, 0.5, 0.5));
    cCanvasDrawing drawing;
    drawing.SetClipImage(&display);
    drawing.SetCanvas(&canvas);
    drawing.SetView(CanvasViewOf(view));
    EXPECT_TRUE(drawing.RedrawClipRegion(0, 0, 1, 1, 0));
    ASSERT_NE(drawing.GetReducedCopy(), nullptr);
    EXPECT_EQ(drawing.GetReductionFactor(), 100);
    EXPECT_EQ(drawing.GetReducedCopy()->Width(), 2);
    EXPECT_EQ(drawing.GetReducedCopy()->Height(), 2);
    EXPECT_EQ(drawing.GetReducedCopy()->At(0, 0), kBlue);
}

TEST(CanvasSmoothing, SmoothedBelowTheRatioExceptOneToOneAtRightAngles) {
    struct cCase {
        double zoom, zoomY, rotation, ratio;
        bool smoothed;
    };
    const cCase cases[] = {
        {1, 1, 0, 1.5, false},       {1, 1, 90, 1.5, false},       {1, 1, 270, 1.5, false},    {1, 1, 45, 1.5, true},
        {1, 1, 90.0005, 1.5, false}, {1, 1, -90.0005, 1.5, false}, {1, 1, 89.9995, 1.5, true}, {1.2, 1.2, 0, 1.5, true},
        {2, 2, 0, 1.5, false},       {2, 1.2, 0, 1.5, true},       {1, 1.1, 0, 1.5, true},     {0.3, 0.3, 30, 0, false},
        {1e-3, 1e-3, 45, 0, false},  {1.5, 1.5, 0, 1.5, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.zoomY << " " << c.rotation << " " << c.ratio);
        EXPECT_EQ(IsCanvasSmoothed(c.zoom, c.zoomY, c.rotation, c.ratio), c.smoothed);
    }
}

TEST_F(CanvasDrawing, SmoothingFollowsTheRatioInTheCanvas) {
    // At zoom 2 the canvas pixel between two clip columns is a mix when smoothed, one of them when not.
    const cViewCase view{"zoom 2", 2, 0, 1, 1};
    MakeCanvas(2 * kW, 2 * kH, view);
    {
        cRatio ratio(3);
        mDrawing.RedrawAll(true);
    }
    // Canvas pixel (161, 121) lies between clip pixels 80 and 81 of rows 60 and 61, whose blue is 108, 115, 109, 116.
    const cRGBAPixel smoothed = mCanvas->At(161, 121);
    {
        cRatio ratio(1.5);
        mDrawing.RedrawAll(true);
    }
    EXPECT_EQ(mCanvas->At(161, 121), mDisplay->At(80, 60));
    EXPECT_GT(smoothed.b, 108);
    EXPECT_LT(smoothed.b, 116);
}

// ---- Region redraws ---------------------------------------------------------------------------------------------

TEST_F(CanvasDrawing, AChangedRegionRedrawsOnlyItsOwnCanvasArea) {
    cRatio nearest(0);
    MakeCanvas(kW, kH, {"1:1", 1, 0, 1, 1});
    const int64_t before = mDrawing.CountPixelsResampled();
    mDrawing.ClearPendingRect();
    EXPECT_TRUE(mDrawing.RedrawClipRegion(64, 32, 64, 64, 0));
    // The region and one pixel around it for the smoothing, its canvas bounds taken inclusively.
    EXPECT_EQ(mDrawing.CountPixelsResampled() - before, 68 * 68);
    EXPECT_EQ(CountChanged(), 68 * 68);
    EXPECT_EQ(CountPixels([](int32_t x, int32_t y, cRGBAPixel p) {
                  const bool inside = x >= 62 && x < 130 && y >= 30 && y < 98;
                  return inside == (p == ArgbPixel(kSentinel));
              }),
              0);
    int32_t rect[4];
    ASSERT_TRUE(mDrawing.GetPendingRect(rect));
    EXPECT_EQ((std::array<int32_t, 4>{rect[0], rect[1], rect[2], rect[3]}), (std::array<int32_t, 4>{62, 30, 68, 68}));
}

TEST_F(CanvasDrawing, ARegionOutsideTheClipDrawsNothing) {
    struct cCase {
        const char* name;
        double zoom;
        int32_t x, y, w, h;
    };
    const cCase cases[] = {
        {"left, 1:1", 1, -100, 10, 50, 20},
        {"right, 1:1", 1, kW + 5, 0, 10, 10},
        {"below, 1:1", 1, 0, kH, kW, 40},
        {"left, reduced", 0.25, -100, 10, 50, 20},
        {"right, reduced", 0.25, kW + 5, 0, 10, 10},
        {"above, reduced", 0.25, 0, -60, 30, 50},
        {"empty", 1, 10, 10, 0, 5},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The canvas is larger than the clip, so the rectangle's canvas area exists.
        MakeCanvas(kW * 3, kH * 3, {c.name, c.zoom, 0, 1, 1});
        const int64_t before = mDrawing.CountPixelsResampled();
        EXPECT_FALSE(mDrawing.RedrawClipRegion(c.x, c.y, c.w, c.h, 0));
        EXPECT_EQ(mDrawing.CountPixelsResampled(), before);
        EXPECT_EQ(CountChanged(), 0);
    }
    // A rectangle across the corner draws only the part on the clip.
    MakeCanvas(kW, kH, {"1:1", 1, 0, 1, 1});
    EXPECT_TRUE(mDrawing.RedrawClipRegion(-10, -10, 20, 20, 0));
    EXPECT_EQ(CountChanged(), 12 * 12);
}

TEST_F(CanvasDrawing, ALockedWindowLeavesTheFullRedrawToTheIdleRefresh) {
    cRatio nearest(0);
    MakeCanvas(kW, kH, {"1:1", 1, 0, 1, 1});
    mHost.locked = true;
    mDrawing.RedrawAll(true);
    EXPECT_TRUE(mDrawing.IsFullRedrawPending());
    EXPECT_EQ(mHost.recomposeRequests, 1);
    mDrawing.IdleRefresh();
    EXPECT_TRUE(mDrawing.IsFullRedrawPending());
    EXPECT_TRUE(mHost.flushes.empty());
    mHost.locked = false;
    mDrawing.IdleRefresh();
    EXPECT_FALSE(mDrawing.IsFullRedrawPending());
    EXPECT_EQ(mCanvas->At(60, 20), mDisplay->At(60, 20));
    ASSERT_EQ(mHost.flushes.size(), 1u);
    EXPECT_EQ(mHost.flushes[0], (std::array<int32_t, 4>{0, 0, kW, kH}));
    // Nothing new is flushed.
    mDrawing.IdleRefresh();
    EXPECT_EQ(mHost.flushes.size(), 1u);
}

TEST_F(CanvasDrawing, WithVideoInTheClipIsDrawnAtItsVideoInOpacity) {
    cRatio nearest(0);
    MakeCanvas(kW, kH, {"1:1", 1, 0, 1, 1});
    mHost.videoIn = true;
    mDrawing.RedrawClipRegion(0, 0, kW, kH, 0);
    const cRGBAPixel p = mCanvas->At(60, 20);
    EXPECT_NEAR(p.a, 128, 1);
    EXPECT_NEAR(p.r, 30, 1);
    // The idle flush is left to the video frames.
    mDrawing.IdleRefresh();
    EXPECT_TRUE(mHost.flushes.empty());
}

// ---- Feedback drawing -------------------------------------------------------------------------------------------

TEST_F(CanvasDrawing, LinesAndBoxesDrawWhereTheViewMapsThem) {
    cRatio nearest(0);
    // Zoom 2 with the clip centre at the canvas centre: clip (x, y) is canvas (2x, 2y).
    MakeCanvas(2 * kW, 2 * kH, {"zoom 2", 2, 0, 1, 1});
    mDrawing.RedrawAll(true);
    mDrawing.DrawLine(60, 20, 70, 20, 0xFFFF0000);
    const cRGBAPixel red = ArgbPixel(0xFFFF0000);
    EXPECT_EQ(CountPixels([](int32_t, int32_t, cRGBAPixel p) { return p == ArgbPixel(0xFFFF0000); }), 21);
    EXPECT_EQ(mCanvas->At(120, 40), red);
    EXPECT_EQ(mCanvas->At(140, 40), red);

    // Erasing restores the clip pixels under the line.
    mDrawing.DrawLine(60, 20, 70, 20, 0);
    EXPECT_EQ(mCanvas->At(120, 40), mDisplay->At(60, 20));
    EXPECT_EQ(mCanvas->At(141, 41), mDisplay->At(70, 20));

    // Skipping the first point and contrasting: white over dark clip pixels, black over bright ones.
    mDrawing.DrawLine(10, 10, 10, 20, kLineSkipFirst | kLineContrast);
    EXPECT_EQ(mCanvas->At(20, 20), mDisplay->At(10, 10));
    for (int32_t y = 21; y <= 40; ++y)
        EXPECT_EQ(mCanvas->At(20, y), kWhite) << y; // over blue: 255 < 384
    mDrawing.DrawLine(190, 120, 192, 120, kLineContrast);
    const cRGBAPixel bright = mDisplay->At(190, 120);
    EXPECT_GE(bright.r + bright.g + bright.b, 384);
    EXPECT_EQ(mCanvas->At(380, 240), kBlack);

    // Dashed: four-pixel checks that move with the phase.
    mDrawing.DrawLine(0, 50, 20, 50, kLineDashed);
    for (int32_t x = 0; x <= 40; ++x) {
        const bool white = ((100 >> 2) & 1) ^ (((x + GetDashPhase()) >> 2) & 1);
        EXPECT_EQ(mCanvas->At(x, 100), white ? kWhite : kBlack) << x;
    }

    // A cross of half-size 3 canvas pixels whatever the zoom, and a square outline with each corner once.
    mDrawing.RedrawAll(true);
    mDrawing.DrawBox(100, 64, 3, 0xFF00FF08);
    EXPECT_EQ(CountPixels([](int32_t, int32_t, cRGBAPixel p) { return p == ArgbPixel(0xFF00FF08); }), 13);
    EXPECT_EQ(mCanvas->At(200, 125), ArgbPixel(0xFF00FF08));
    EXPECT_EQ(mCanvas->At(203, 128), ArgbPixel(0xFF00FF08));
    mDrawing.RedrawAll(true);
    mDrawing.DrawBox(100, 64, 3, kLineDashed);
    const int32_t outline = CountPixels([&](int32_t x, int32_t y, cRGBAPixel p) {
        const bool onSquare =
            (std::abs(x - 200) == 3 && std::abs(y - 128) <= 3) || (std::abs(y - 128) == 3 && std::abs(x - 200) <= 3);
        return onSquare && (p == kWhite || p == kBlack) && !(p == mDisplay->At(x / 2, y / 2));
    });
    EXPECT_EQ(outline, 24);

    // A line from far outside the canvas is clipped to it.
    mDrawing.RedrawAll(true);
    mDrawing.DrawLine(-1e6, 30, 1e6, 30, 0xFFFF0000);
    EXPECT_EQ(CountPixels([](int32_t, int32_t, cRGBAPixel p) { return p == ArgbPixel(0xFFFF0000); }), 2 * kW);
}

TEST_F(CanvasDrawing, LinesAreNotDrawnForAParkedWindow) {
    MakeCanvas(kW, kH, {"1:1", 1, 0, 1, 1});
    mHost.parked = true;
    mDrawing.DrawLine(0, 0, 50, 50, 0xFFFF0000);
    mDrawing.DrawBox(20, 20, 4, 0xFFFF0000);
    mDrawing.DrawEllipse(50, 50, 10, 10, 0, 0xFFFF0000);
    mDrawing.DrawText(50, 50, "x", kLabelBlend);
    EXPECT_EQ(CountChanged(), 0);
}

TEST_F(CanvasDrawing, EllipsesFollowTheViewAndTheirSegmentCount) {
    cRatio nearest(0);
    MakeCanvas(2 * kW, 2 * kH, {"zoom 2, turned 90", 2, 90, 1, 1});
    mDrawing.RedrawAll(true);
    mDrawing.DrawEllipse(100, 64, 0, 0, 0, 0xFFFF0000);
    EXPECT_EQ(CountPixels([](int32_t, int32_t, cRGBAPixel p) { return p == ArgbPixel(0xFFFF0000); }), 0);

    // Radii of 10 and 5 clip pixels are 20 and 10 canvas pixels at zoom 2; the centre lies where the view maps it.
    const cViewPoint c = mView.ClipToCanvas(120, 70);
    mDrawing.DrawEllipse(120, 70, 10, 5, 0, 0xFFFF0002);
    int32_t far = 0;
    const int32_t drawn = CountPixels([&](int32_t x, int32_t y, cRGBAPixel p) {
        if (!(p == ArgbPixel(0xFFFF0002)))
            return false;
        // The ellipse with 20 along canvas x and 10 along canvas y (the angle is in canvas terms).
        const double u = (x - c.x) / 20, v = (y - c.y) / 10;
        const double r = std::sqrt(u * u + v * v);
        far += r < 0.8 || r > 1.2 ? 1 : 0;
        return true;
    });
    EXPECT_GT(drawn, 40);
    EXPECT_EQ(far, 0);

    // Radii of 5 canvas pixels: at most 20 segments, so at most 20 corners; every pixel within a pixel of the circle.
    mDrawing.RedrawAll(true);
    mDrawing.DrawEllipse(50, 50, 2.5, 2.5, 30, 0xFF00FF02);
    const cViewPoint d = mView.ClipToCanvas(50, 50);
    int32_t off = 0;
    const int32_t small = CountPixels([&](int32_t x, int32_t y, cRGBAPixel p) {
        if (!(p == ArgbPixel(0xFF00FF02)))
            return false;
        off += std::fabs(std::hypot(x - d.x, y - d.y) - 5) > 2 ? 1 : 0;
        return true;
    });
    EXPECT_GT(small, 15);
    EXPECT_LE(small, 40);
    EXPECT_EQ(off, 0);
}

TEST_F(CanvasDrawing, TextBoxesArePlacedBesideThePoint) {
    // Without a text renderer every text is 0 pixels wide: its box is 6 x 22 pixels. The point lies left of the
    // clip on the canvas, so the erased box keeps the background colour.
    MakeCanvas(kW + 200, kH + 100, {"1:1", 1, 0, 1, 1});
    const cViewPoint p = mView.ClipToCanvas(-40, 40);
    const int32_t px = int32_t(std::floor(p.x)), py = int32_t(std::floor(p.y));
    const int32_t c = GetTextWidth(cWString(u"label"));
    struct cCase {
        const char* name;
        uint32_t flags;
        int32_t left, top;
    };
    const cCase cases[] = {
        {"centred", 0, px - c / 2, py - 10},
        {"above, left of the point", kLabelAbove | kLabelLeftOfPoint, px - c - 8, py - 18},
        {"below, right of the point", kLabelBelow | kLabelRightOfPoint, px + 6, py + 4},
    };
    for (const cCase& k : cases) {
        SCOPED_TRACE(k.name);
        mCanvas->Fill(&kSentinel);
        mDrawing.ClearPendingRect();
        mDrawing.DrawText(-40, 40, "label", k.flags);
        EXPECT_EQ(CountPixels([&](int32_t x, int32_t y, cRGBAPixel q) {
                      const bool inside = x >= k.left && x < k.left + c + 6 && y >= k.top && y < k.top + 22;
                      return inside != (q == ArgbPixel(kBackground));
                  }),
                  0);
        int32_t rect[4];
        ASSERT_TRUE(mDrawing.GetPendingRect(rect));
        EXPECT_EQ(rect[0], k.left);
        EXPECT_EQ(rect[1], k.top);
    }
    // Flag 0x40000 ends the box 2 pixels left of the point.
    EXPECT_EQ(cases[1].left + c + 6, px - 2);
    // An empty text draws nothing.
    mCanvas->Fill(&kSentinel);
    mDrawing.DrawText(-40, 40, "", 0);
    EXPECT_EQ(CountChanged(), 0);
}

TEST(DashPhase, AdvancesWhenTheClockMoves) {
    const int32_t before = GetDashPhase();
    const double t = AdvanceDashPhase();
    EXPECT_GT(t, 0);
    EXPECT_GE(GetDashPhase(), before);
    EXPECT_LE(GetDashPhase(), before + 1);
}

} // namespace
