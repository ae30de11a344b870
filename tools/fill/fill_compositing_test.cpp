// Fill compositing on a real clip: the opacity table, the plain colour, a ramp of one colour against a real gradient,
// the erase that overrides both, and the fill vector with its handle kinds as the shapes see them.
#include "tools/fill/fill_compositing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/fill/fill_engine.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/shape_seams.h"

namespace {

// Reset writes this many pixels straight into the image rows, so the fixture's images must be at
// least this large.
constexpr int32_t kCompositingWidth = 320;
constexpr int32_t kCompositingHeight = 256;
constexpr cRGBAPixel kWhite{255, 255, 255, 255};

// Puts a fill tool of its own into the paint context and composes over white images, so each
// expected pixel follows from the tool, the ramp and the map state. Reset leaves the tool's erase,
// Opacity and usesGradient as they are.
class FillCompositing : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        InitToolBase(&mFill);
        SetFillToolDefaults(&mFill);
        InstallFillEngineSlots(&mFill);
        mFill.kind = GetToolKind(kToolKindFloodFill);
        // CompositeFill finds its tool through this pointer and returns without painting when it
        // is no fill tool.
        Context().tool = &mFill;
        Reset();
    }
    // White images, no ramp, the map state reset, full coverage over rows 10..19, columns 0..255.
    void Reset() {
        Context().gradientValues = nullptr;
        // The map state is shared and outlives a test, so a shape or brush map set earlier would
        // otherwise carry over.
        GetFillMapState() = cFillMapState{};
        for (int32_t y = 0; y < kCompositingHeight; ++y) {
            for (int32_t x = 0; x < kCompositingWidth; ++x) {
                GetCurrentImage()->Row(y)[x] = kWhite;
                GetSavedCurrentImage()->Row(y)[x] = kWhite;
            }
        }
        Context().coverage->Clear();
        Context().coverage->FillRect(0, 10, 255, 19, 0xFFFF);
        mFill.fillX0 = 0;
        mFill.fillY0 = 10;
        mFill.fillX1 = 255;
        mFill.fillY1 = 19;
        mFill.vectorStartX = 0;
        // One past the last covered column, so the vector is 256 long and column x falls near ramp
        // entry x.
        mFill.vectorEndX = 256;
    }
    void TearDown() override {
        // The base fixture is taken down while the tool kinds still exist.
        cPaintContextTest::TearDown();
        DestroyToolKinds();
    }
    cRGBAPixel Pixel(int32_t x, int32_t y) const { return GetCurrentImage()->Row(y)[x]; }
    // Asks for the whole image; the coverage confines the paint to rows 10 to 19.
    void Compose() { CompositeFill(&Context(), 0, 0, kCompositingWidth, kCompositingHeight); }

    cFillTool mFill{};
    uint32_t mRamp[256] = {};
};

TEST(FillOpacityTable, FollowsOpacity) {
    cFillTool tool{};
    const struct {
        double opacity;
        int32_t index;
        // The products are rounded down, not to nearest: 255 at 50 is 127.5 and gives 127, and 99
        // at 1 is 0.99 and gives 0.
        uint8_t entry;
    } cases[] = {{100, 255, 255}, {100, 128, 128}, {50, 255, 127}, {50, 128, 64}, {1, 255, 2}, {1, 99, 0}};
    for (const auto& c : cases) {
        tool.Opacity = c.opacity;
        RebuildOpacityTable(&tool);
        EXPECT_EQ(tool.opacityTable[c.index], c.entry) << c.opacity << " at " << c.index;
    }
}

TEST_F(FillCompositing, PlainColourThroughTheTable) {
    mFill.Opacity = 50;
    RebuildOpacityTable(&mFill);
    Compose();
    const cRGBAPixel p = Pixel(20, 15);
    EXPECT_NEAR(p.r, 255, 1);
    // Full coverage takes table entry 127, about half, so a channel the colour lacks drops from
    // 255 to about 128 while red stays full. Row 25 below lies outside the coverage.
    EXPECT_NEAR(p.b, 128, 2);
    EXPECT_EQ(Pixel(20, 25), kWhite);
}

// A ramp of 256 equal opaque colours paints that colour flat; one translucent or differing entry makes it a gradient
// along the vector.
TEST_F(FillCompositing, RampOfOneColourPaintsFlat) {
    const struct {
        const char* name;
        // The first ramp entry to overwrite, through to the end; -1 leaves the ramp uniform.
        int32_t changed;
        uint32_t value;
        bool flat;
    } cases[] = {
        {"all equal", -1, 0, true},
        {"upper half differs", 128, 0xFF000000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        for (uint32_t& v : mRamp) {
            v = 0xFF00FF00u;
        }
        if (c.changed >= 0) {
            for (int32_t i = c.changed; i < 256; ++i) {
                mRamp[i] = c.value;
            }
        }
        Context().gradientValues = mRamp;
        Compose();
        // The columns lie on either side of the change at entry 128: near entry 10 the ramp is
        // still green, near entry 250 it is black.
        const bool same = Pixel(10, 15) == Pixel(250, 15);
        EXPECT_EQ(same, c.flat);
        if (c.flat) {
            EXPECT_EQ(Pixel(10, 15), (cRGBAPixel{0, 255, 0, 255}));
        }
    }
}

TEST_F(FillCompositing, GradientShapesFollowTheVector) {
    for (int32_t i = 0; i < 256; ++i) {
        mRamp[i] = 0xFF000000u | uint32_t(i) << 16; // black to red
    }
    Context().gradientValues = mRamp;
    GetFillMapState().gradientShape = 0;
    Compose();
    // Column 10 takes a red value near 10 and column 250 one near 250; the bounds leave room for
    // rounding.
    EXPECT_LT(Pixel(10, 15).r, 20);
    EXPECT_GT(Pixel(250, 15).r, 230);
    EXPECT_LT(Pixel(10, 15).r, Pixel(128, 15).r);

    Reset();
    // Reset has cleared the ramp pointer. Without a ramp the plain colour would be painted before
    // the shape is looked at, and the unknown shape would go untested.
    Context().gradientValues = mRamp;
    GetFillMapState().gradientShape = 7;
    Compose();
    EXPECT_EQ(Pixel(128, 15), kWhite) << "an unknown shape draws nothing";
}

TEST_F(FillCompositing, EraseOverridesGradientAndMaps) {
    // The uniform ramp and the brush map would each paint by themselves, so an alpha of 0 shows
    // that erase is decided before both.
    for (uint32_t& v : mRamp) {
        v = 0xFF0000FFu;
    }
    Context().gradientValues = mRamp;
    GetFillMapState().brushMapOn = 1;
    mFill.erase = 1;
    Compose();
    EXPECT_EQ(Pixel(20, 15).a, 0);
    EXPECT_EQ(Pixel(20, 25), kWhite);
}

TEST_F(FillCompositing, VectorKindsAndHooks) {
    cPenEvent right{};
    right.buttons = 2;
    // Shape 5 is unknown and gives 0, as does button bit 2 on a shape that otherwise gives 2. In
    // the last row the gradient is off, so the shape no longer matters.
    const struct {
        int32_t gradient, shape;
        bool second;
        int32_t kind;
    } cases[] = {{1, 0, false, 1}, {1, 1, false, 2}, {1, 2, false, 1}, {1, 3, false, 3},
                 {1, 4, false, 1}, {1, 5, false, 0}, {1, 1, true, 0},  {0, 1, false, 0}};
    for (const auto& c : cases) {
        mFill.usesGradient = c.gradient;
        GetFillMapState().gradientShape = c.shape;
        EXPECT_EQ(GetFillVectorKind(&Context(), c.second ? &right : nullptr), c.kind)
            << "shape " << c.shape << " second " << c.second;
    }
    mFill.usesGradient = 1;
    GetFillMapState().gradientShape = 3;
    InstallFillVectorHooks();
    // The shapes' call arrives at GetFillVectorKind through the installed hook, so shape 3 comes
    // back as kind 3.
    EXPECT_EQ(GetShapeFillVectorMode(&Context(), cPenEvent{}), 3);
    cPenEvent start{}, end{};
    start.x = 3;
    end.y = 7;
    end.pressure = 0.5;
    // Stored through the shapes' hook and read back directly, which shows that both ways reach the
    // same vector. The pressure shows that more than the coordinates is copied.
    ASSERT_TRUE(StoreShapeFillVector(start, end));
    cPenEvent a{}, b{};
    GetFillVector(a, b);
    EXPECT_EQ(a.x, 3);
    EXPECT_EQ(b.y, 7);
    EXPECT_EQ(b.pressure, 0.5);
    mFill.AutoPickColor = 1;
    EXPECT_EQ(GetFillAutoPickColor(&Context()), 1);
    // Empty hooks go back in, so that later tests do not call into the fill.
    SetFillVectorHooks(cFillVectorHooks{});
}

} // namespace
