// Shaker and Tornado: the shake repeats for the frame plus the seed and stays within its amplitudes, its borders;
// the twist against the twirl engine run on its own and its cases that change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/engines/twirl_wave.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/shaker_tornado_filters.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "image/rgba_block.h"

namespace {

using namespace nFilterStack;
using nEngineTest::ImagesWithin;

// Renders one frame through a fresh output image. The source is copied first because Render takes
// a non-const pointer, and the copy is compared with the original afterwards to catch a filter
// that writes to its input.
std::unique_ptr<cRGBABlock> StRender(cFilter& filter, const cRGBABlock& source, int32_t frame, int32_t fieldMode = 0,
                                     double aspect = 1.0) {
    auto out = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    cRGBABlock input = cRGBABlock::CopyConstruct(source);
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, aspect, fieldMode, 0, 100, frame, 1.0, false);
    // Set before every render because the parameters are read at the filter's current time, and an
    // interlaced render moves that time on by half a frame.
    filter.SetTime(frame);
    filter.Render(&input, out.get(), context);
    EXPECT_TRUE(ImagesWithin(input, source, 0)) << "the source is left alone";
    return out;
}

// An opaque picture with a bright square in the middle of a dark ground.
std::unique_ptr<cRGBABlock> StSquare() {
    auto image = std::make_unique<cRGBABlock>(60, 40);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            // Columns 20 to 39 and rows 10 to 29, so the middle lies at (30, 20) when measured
            // from pixel edges. The offset test measures from that point.
            const bool inside = x >= 20 && x < 40 && y >= 10 && y < 30;
            image->At(x, y) = inside ? cRGBAPixel{250, 250, 250, 255} : cRGBAPixel{20, 30, 40, 255};
        }
    return image;
}

// The middle of the bright square in the render: the mean of the columns and rows where it shows.
void StSquareCentre(const cRGBABlock& image, double& x, double& y) {
    double sx = 0, sy = 0, weight = 0;
    for (int32_t j = 0; j < image.Height(); ++j)
        for (int32_t i = 0; i < image.Width(); ++i) {
            // Each pixel counts fully or not at all: 100 lies between the ground, at most 40, and
            // the square at 250. An edge pixel blended by a fractional move is therefore rounded
            // in or out, and the centre found can be off by a fraction of a pixel.
            const double w = image.At(i, j).b > 100 ? 1.0 : 0.0;
            sx += w * (i + 0.5);
            sy += w * (j + 0.5);
            weight += w;
        }
    // With no bright pixel both results are -1, which a caller can tell from a real position
    // because those are positive.
    x = weight > 0 ? sx / weight : -1;
    y = weight > 0 ? sy / weight : -1;
}

TEST(ShakerFilter, TheShakeRepeatsForTheFramePlusTheSeed) {
    const std::unique_ptr<cRGBABlock> square = StSquare();
    const cRGBABlock& source = *square;
    cFSFShaker filter(nullptr);
    const std::unique_ptr<cRGBABlock> tenOnce = StRender(filter, source, 10);
    EXPECT_TRUE(ImagesWithin(*StRender(filter, source, 10), *tenOnce, 0)) << "the same frame shakes the same way";
    EXPECT_FALSE(ImagesWithin(*StRender(filter, source, 11), *tenOnce, 0)) << "another frame, another shake";
    // Frame 10 with seed 12346 adds up to 12356, the same sum as frame 11 with seed 12345, so
    // those two renders must match exactly.
    filter.Seed()->SetValue(12346);
    const std::unique_ptr<cRGBABlock> tenOtherSeed = StRender(filter, source, 10);
    EXPECT_FALSE(ImagesWithin(*tenOtherSeed, *tenOnce, 0)) << "another seed, another shake";
    filter.Seed()->SetValue(12345);
    EXPECT_TRUE(ImagesWithin(*StRender(filter, source, 11), *tenOtherSeed, 0)) << "only the sum seeds the shake";
}

// At these amplitudes the square stays whole inside the 60 by 40 picture, being 20 columns and 10
// rows from its edges. Its measured centre therefore follows the offset.
TEST(ShakerFilter, OffsetsStayWithinTheAmplitudesAndAreNotRounded) {
    const std::unique_ptr<cRGBABlock> square = StSquare();
    const cRGBABlock& source = *square;
    cFSFShaker filter(nullptr);
    filter.HorizontalAmplitude()->SetValue(5.0);
    filter.VerticalAmplitude()->SetValue(3.0);
    // Looked for along row 20, which crosses the square even after a vertical move of 3. The alpha
    // test leaves out the picture's own rim, where blending with the cleared destination also
    // gives in-between values.
    bool fraction = false;
    double mostX = 0, mostY = 0;
    for (int32_t frame = 0; frame < 30; ++frame) {
        double x = 0, y = 0;
        const std::unique_ptr<cRGBABlock> out = StRender(filter, source, frame);
        StSquareCentre(*out, x, y);
        // Stops the test if the square was not found, since the -1 marker would otherwise count as
        // a move of 31 pixels.
        ASSERT_GE(x, 0) << frame;
        mostX = std::max(mostX, std::abs(x - 30.0));
        mostY = std::max(mostY, std::abs(y - 20.0));
        // A move by a fraction of a pixel blends the square's edge into the ground.
        for (int32_t i = 0; i < 60 && !fraction; ++i)
            fraction = out->At(i, 20).b > 20 && out->At(i, 20).b < 250 && out->At(i, 20).a == 255;
    }
    // The amplitude plus half a pixel, which leaves room for the whole-pixel counting in
    // StSquareCentre.
    EXPECT_LE(mostX, 5.5);
    EXPECT_LE(mostY, 3.5);
    EXPECT_GT(mostX, 2.0) << "the picture does move across";
    EXPECT_TRUE(fraction);
}

TEST(ShakerFilter, BordersAndAmplitudesOfNothing) {
    const std::unique_ptr<cRGBABlock> square = StSquare();
    const cRGBABlock& source = *square;
    for (const int32_t border : {0, 1}) {
        SCOPED_TRACE(border);
        // Amplitudes of 0 cancel whatever the generator draws, so both mappers must give back the
        // source pixel for pixel.
        cFSFShaker still(nullptr);
        still.HorizontalAmplitude()->SetValue(0.0);
        still.VerticalAmplitude()->SetValue(0.0);
        still.BorderMode()->SetValue(cFSFShaker::eBorderMode(border));
        EXPECT_TRUE(ImagesWithin(*StRender(still, source, 4), source, 0)) << "drawn in its own place";

        cFSFShaker shaken(nullptr);
        shaken.HorizontalAmplitude()->SetValue(40.0);
        shaken.VerticalAmplitude()->SetValue(40.0);
        shaken.BorderMode()->SetValue(cFSFShaker::eBorderMode(border));
        const std::unique_ptr<cRGBABlock> out = StRender(shaken, source, 4);
        int32_t transparent = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 60; ++x)
                transparent += out->At(x, y).a == 0 ? 1 : 0;
        // Both border modes use the same frame, seed and amplitudes, so the move is the same and
        // only the filling differs. A move of 3 columns alone would bare 3 x 40 = 120 pixels,
        // enough to pass the limit of 100.
        if (border == 0)
            EXPECT_GT(transparent, 100) << "the band the picture moved away from stays transparent";
        else
            EXPECT_EQ(transparent, 0) << "the repeated picture covers the band";
    }
}

TEST(ShakerFilter, TheTwoFieldsOfAFrameShakeApart) {
    const std::unique_ptr<cRGBABlock> square = StSquare();
    const cRGBABlock& source = *square;
    cFSFShaker filter(nullptr);
    filter.HorizontalAmplitude()->SetValue(10.0);
    // No vertical move, so the square stays on rows 10 to 29 and both rows examined below cross
    // it.
    filter.VerticalAmplitude()->SetValue(0.0);
    const std::unique_ptr<cRGBABlock> out = StRender(filter, source, 6, 1);
    // Where the square's left edge falls on an odd row and on an even row.
    auto edge = [&](int32_t row) {
        // 135 is halfway between 20 and 250, so the edge is the first pixel that is mostly covered
        // by the square.
        for (int32_t x = 0; x < 60; ++x)
            if (out->At(x, row).b > 135)
                return x;
        return -1;
    };
    // Neighbouring rows belong to different fields, so they show the two separate horizontal
    // draws.
    EXPECT_NE(edge(15), edge(16));
}

TEST(TornadoFilter, TwistsAsTheTwirlEngineAndChangesNothingWithoutRadiusOrAngle) {
    cRGBABlock source(48, 40);
    nEngineTest::FillRandom(source, 17);
    // The centre at -5 lies outside the picture, but a radius of 20 still reaches to column 15, so
    // that twist must show. A radius of 0, a negative radius and an angle of 0 must each leave the
    // picture alone.
    const struct {
        double radius;
        double angle;
        double aspect;
        double cx;
        bool unchanged;
    } cases[] = {
        {15.0, 360.0, 1.0, 24.0, false}, {15.0, 90.0, 2.0, 24.0, false}, {20.0, 180.0, 1.0, -5.0, false},
        {0.0, 360.0, 1.0, 24.0, true},   {-3.0, 360.0, 1.0, 24.0, true}, {15.0, 0.0, 1.0, 24.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.radius << " " << c.angle << " " << c.aspect << " " << c.cx);
        cFSFTornado filter(nullptr);
        filter.Radius()->SetValue(c.radius);
        filter.Angle()->SetValue(c.angle);
        filter.Centre()->SetValue(cPathPoint2D{c.cx, 18.0});
        const std::unique_ptr<cRGBABlock> out = StRender(filter, source, 0, 0, c.aspect);
        if (c.unchanged) {
            EXPECT_TRUE(ImagesWithin(*out, source, 0));
            continue;
        }
        // Starts as a copy of the source because the filter also copies before it twists.
        cRGBABlock expected = cRGBABlock::CopyConstruct(source);
        nRender8::RenderTwirl(&source, &expected, c.radius, c.cx, 18.0, c.angle, 0, c.aspect);
        EXPECT_TRUE(ImagesWithin(*out, expected, 0));
        // Guards against a false match in which neither the engine nor the filter changed
        // anything.
        EXPECT_FALSE(ImagesWithin(*out, source, 0));
    }
}

} // namespace
