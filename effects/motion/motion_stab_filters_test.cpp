// The motion stabilisation filters on a real clip: their registrations and defaults, a shaky square steadied on one
// keyed point, the frame moved with and without tiling, the two-point filter's rotation and scale, coincident points,
// and the interlaced passes.
#include "effects/motion/motion_stab_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/internal/clip_test_support.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_point.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFilter;
using nFilterStack::cFSFMotionStab1Pts;
using nFilterStack::cFSFMotionStab2Pts;
using nFilterStack::cParameterPoint2;
using nFilterStack::cPathPoint2D;

constexpr int32_t kStabWidth = 96;
constexpr int32_t kStabHeight = 72;
const cRGBAPixel kStabRed{0, 0, 255, 255};
const cRGBAPixel kStabGrey{100, 100, 100, 255};

// A grey frame with a red square of the side whose top-left corner is at (x, y) (fractions are covered in part).
std::unique_ptr<cRGBABlock> StabSquareFrame(double x, double y, int32_t side) {
    auto image = std::make_unique<cRGBABlock>(kStabWidth, kStabHeight);
    for (int32_t j = 0; j < kStabHeight; ++j)
        for (int32_t i = 0; i < kStabWidth; ++i) {
            const double cx = std::max(0.0, std::min(i + 1.0, x + side) - std::max(double(i), x));
            const double cy = std::max(0.0, std::min(j + 1.0, y + side) - std::max(double(j), y));
            const double c = cx * cy;
            image->At(i, j) = cRGBAPixel{uint8_t(100 * (1 - c)), uint8_t(100 * (1 - c)),
                                         uint8_t(std::lround(100 + 155 * c)), 255};
        }
    return image;
}

// The centre of the red weight of the image (redness = red - green over the pixels).
cPoint2D StabRedCentre(const cRGBABlock& image) {
    double sx = 0, sy = 0, s = 0;
    for (int32_t j = 0; j < image.Height(); ++j)
        for (int32_t i = 0; i < image.Width(); ++i) {
            const cRGBAPixel p = image.At(i, j);
            const double w = std::max(0, int32_t(p.r) - int32_t(p.g));
            sx += w * (i + 0.5);
            sy += w * (j + 0.5);
            s += w;
        }
    return s > 0 ? cPoint2D(sx / s, sy / s) : cPoint2D(-1, -1);
}

// Sets the point at the time, keying it.
void StabKey(cFilter& filter, cParameterPoint2* point, double time, double x, double y) {
    filter.KeyList()->SetTime(time, false);
    point->SetValue(cPathPoint2D{x, y, 0});
    if (point->KeyCount() == 0)
        point->ToggleKey();
}

class MotionStabClip : public cClipTest {
protected:
    void SetUp() override { OpenDocument(kStabWidth, kStabHeight, u"Shaky"); }

    static std::unique_ptr<cRGBABlock> Render(cFilter& filter, const cRGBABlock& source, double time,
                                              int32_t fieldMode = 0, double quality = 1.0) {
        auto out = std::make_unique<cRGBABlock>(kStabWidth, kStabHeight);
        const uint32_t junk = 0xFF00FF00u;
        out->Fill(&junk);
        cFilterRenderContext context(kStabWidth, kStabHeight, 25.0, 1.0, fieldMode, 0, 10, int32_t(time), quality,
                                     quality < 1.0);
        filter.SetTime(time);
        filter.Render(const_cast<cRGBABlock*>(&source), out.get(), context);
        return out;
    }
};

TEST_F(MotionStabClip, RegistrationsDefaultsAndReset) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFMotionStab1Pts::StaticClassAUID()), cWString(u"MotionStab1Pts"));
    EXPECT_EQ(RegisteredFilterName(cFSFMotionStab2Pts::StaticClassAUID()), cWString(u"MotionStab2Pts"));
    cFSFMotionStab1Pts one(nullptr);
    cFSFMotionStab2Pts two(nullptr);
    EXPECT_EQ(one.BinAUID(), cGUID::Parse("32c7f9f4-bc40-11d7-8d25-00105aafaaab"));
    EXPECT_EQ(two.BinAUID(), cGUID::Parse("32c9c022-bc40-11d7-9853-00105aafaaab"));
    ASSERT_EQ(one.ParameterCount(), 3);
    ASSERT_EQ(two.ParameterCount(), 7);
    const struct {
        cParameterPoint2* point;
        double x, y;
    } defaults[] = {
        {one.Tracked(), 48, 36}, {one.Reference(), 48, 36}, {two.Point(0), 32, 36},
        {two.Point(1), 64, 36},  {two.Point(2), 32, 36},    {two.Point(3), 64, 36},
    };
    for (const auto& d : defaults) {
        EXPECT_DOUBLE_EQ(d.point->Value().x, d.x);
        EXPECT_DOUBLE_EQ(d.point->Value().y, d.y);
        d.point->SetValue(cPathPoint2D{1, 2, 0});
    }
    EXPECT_TRUE(two.CompensateScale()->Value());
    EXPECT_TRUE(two.CompensateRotation()->Value());
    one.ResetParameter(one.Tracked(), 0, 0);
    EXPECT_DOUBLE_EQ(one.Tracked()->Value().x, 48);
    EXPECT_DOUBLE_EQ(one.Reference()->Value().x, 1) << "another parameter is left alone";
    two.ResetParameter(two.Point(3), 0, 0);
    EXPECT_DOUBLE_EQ(two.Point(3)->Value().x, 64);
    one.Tile()->SetValue(true);
    two.CompensateScale()->SetValue(false);
    one.Reset();
    two.Reset();
    EXPECT_FALSE(one.Tile()->Value());
    EXPECT_TRUE(two.CompensateScale()->Value());
    for (const auto& d : defaults) {
        EXPECT_DOUBLE_EQ(d.point->Value().x, d.x);
        EXPECT_DOUBLE_EQ(d.point->Value().y, d.y);
    }
    // One path per point on the canvas.
    std::unique_ptr<nFilterStack::cMetaHudContext> hud1(one.CreateHudContext());
    std::unique_ptr<nFilterStack::cMetaHudContext> hud2(two.CreateHudContext());
    EXPECT_EQ(hud1->ObjectCount(), 2);
    EXPECT_EQ(hud2->ObjectCount(), 4);
}

// A shaky clip: the square's corner moves by known offsets from (40, 30). The tracked point keyed at the square's
// centre in each frame, the reference at its steady place: every rendered frame has the square back within a pixel.
TEST_F(MotionStabClip, AShakySquareKeyedOnOnePointStaysInItsPlace) {
    const struct {
        double dx, dy;
    } shake[] = {{0, 0}, {3, -2}, {-4, 1}, {5.5, 4}, {-2, -5.25}, {1.5, 3}, {-3, 0.5}, {2, -1}, {-6, 6}, {4, -4.5}};
    constexpr int32_t kSide = 12;
    const cPoint2D steady(40 + kSide / 2.0, 30 + kSide / 2.0);
    cFSFMotionStab1Pts filter(nullptr);
    filter.Reference()->SetValue(cPathPoint2D{steady.x, steady.y, 0});
    for (int32_t f = 0; f < int32_t(std::size(shake)); ++f)
        StabKey(filter, filter.Tracked(), f, steady.x + shake[f].dx, steady.y + shake[f].dy);
    ASSERT_EQ(filter.Tracked()->KeyCount(), int32_t(std::size(shake)));
    for (int32_t f = 0; f < int32_t(std::size(shake)); ++f) {
        SCOPED_TRACE(f);
        const auto frame = StabSquareFrame(40 + shake[f].dx, 30 + shake[f].dy, kSide);
        for (const double quality : {1.0, 0.1}) {
            const cPoint2D centre = StabRedCentre(*Render(filter, *frame, f, 0, quality));
            EXPECT_NEAR(centre.x, steady.x, 1.0) << "quality " << quality;
            EXPECT_NEAR(centre.y, steady.y, 1.0) << "quality " << quality;
        }
    }
}

TEST_F(MotionStabClip, OnePointMovesTheFrameAndTilesWhatItUncovers) {
    cRGBABlock source(kStabWidth, kStabHeight);
    nEngineTest::FillRandom(source, 7, true);
    cFSFMotionStab1Pts filter(nullptr);
    // T = R: the frame unchanged.
    EXPECT_TRUE(ImagesWithin(*Render(filter, source, 0), source, 1));
    filter.Reference()->SetValue(cPathPoint2D{58, 36, 0});
    for (const bool tile : {false, true}) {
        SCOPED_TRACE(tile);
        filter.Tile()->SetValue(tile);
        const auto out = Render(filter, source, 0);
        for (int32_t y = 0; y < kStabHeight; y += 7)
            for (int32_t x = 0; x < kStabWidth; ++x) {
                const cRGBAPixel expected =
                    x >= 10 ? source.At(x - 10, y) : tile ? source.At(kStabWidth - 10 + x, y) : cRGBAPixel{};
                ASSERT_EQ(out->At(x, y), expected) << x << ", " << y;
            }
    }
}

TEST_F(MotionStabClip, TwoPointsTurnAndScaleThePairOntoTheReferences) {
    cRGBABlock source(kStabWidth, kStabHeight);
    nEngineTest::FillRandom(source, 3, true);
    cFSFMotionStab2Pts filter(nullptr);
    EXPECT_TRUE(ImagesWithin(*Render(filter, source, 0), source, 1)) << "tracked on the references";

    // T2 - T1 is R2 - R1 turned by 90 degrees and doubled: the frame is turned back and halved.
    filter.Point(0)->SetValue(cPathPoint2D{48, 20, 0});
    filter.Point(1)->SetValue(cPathPoint2D{48, 60, 0});
    filter.Point(2)->SetValue(cPathPoint2D{40, 36, 0});
    filter.Point(3)->SetValue(cPathPoint2D{20, 36, 0});
    const struct {
        const char* name;
        bool rotate, scale;
        cPoint2D corner0, corner2;
    } cases[] = {
        // θ = aT - aR = -90°: corner (0, 0) is (u, v) = (-48, -20) from T1, turned to (20, -48), halved to
        // (10, -24); corner (96, 72) is (48, 52), turned to (-52, 48), halved to (-26, 24); each then from R1.
        {"both", true, true, {50, 12}, {14, 60}},
        {"rotation only", true, false, {60, -12}, {-12, 84}},
        {"scale only", false, true, {16, 26}, {40 + 24, 36 + 26}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        filter.CompensateRotation()->SetValue(c.rotate);
        filter.CompensateScale()->SetValue(c.scale);
        cPoint2D corners[4];
        ASSERT_TRUE(filter.DestinationCorners(kStabWidth, kStabHeight, corners));
        EXPECT_NEAR(corners[0].x, c.corner0.x, 1e-9);
        EXPECT_NEAR(corners[0].y, c.corner0.y, 1e-9);
        EXPECT_NEAR(corners[2].x, c.corner2.x, 1e-9);
        EXPECT_NEAR(corners[2].y, c.corner2.y, 1e-9);
    }
    // With both on, T1 lands on R1 and T2 on R2: a square drawn at T2 shows at R2.
    filter.CompensateRotation()->SetValue(true);
    filter.CompensateScale()->SetValue(true);
    const auto square = StabSquareFrame(44, 56, 8);
    const cPoint2D centre = StabRedCentre(*Render(filter, *square, 0));
    EXPECT_NEAR(centre.x, 20, 1.0);
    EXPECT_NEAR(centre.y, 36, 1.0);

    // Coincident tracked points: a transparent frame.
    filter.Point(1)->SetValue(cPathPoint2D{48, 20, 0});
    cRGBABlock clear(kStabWidth, kStabHeight);
    EXPECT_TRUE(ImagesWithin(*Render(filter, source, 0), clear, 0));
    cPoint2D unused[4];
    EXPECT_FALSE(filter.DestinationCorners(kStabWidth, kStabHeight, unused));
}

// Field mode 2: the even rows at the frame, the odd rows half a frame later, when the tracked point has moved a
// pixel further.
TEST_F(MotionStabClip, InterlacedPassesTakeTheSecondFieldHalfAFrameLater) {
    cRGBABlock source(kStabWidth, kStabHeight);
    for (int32_t y = 0; y < kStabHeight; ++y)
        for (int32_t x = 0; x < kStabWidth; ++x)
            source.At(x, y) = x < 50 ? kStabGrey : kStabRed;
    cFSFMotionStab1Pts filter(nullptr);
    filter.Reference()->SetValue(cPathPoint2D{30, 30, 0});
    StabKey(filter, filter.Tracked(), 0, 30, 30);
    StabKey(filter, filter.Tracked(), 1, 32, 30);
    ASSERT_DOUBLE_EQ(filter.Tracked()->ValueAt(0.5).x, 31);
    const auto out = Render(filter, source, 0, 2);
    for (int32_t y = 0; y < 8; ++y) {
        SCOPED_TRACE(y);
        const int32_t edge = y % 2 == 0 ? 50 : 49;
        EXPECT_EQ(out->At(edge - 1, y), kStabGrey);
        EXPECT_EQ(out->At(edge, y), kStabRed);
    }
}

} // namespace
