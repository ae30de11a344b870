// The lens flare engine: placement and clipping of elements, the render orders, occlusion measured around the light
// (against a reference over every pixel of the image), and glows: shapes, the centre pixel, saturation and the
// circle against a per-pixel reference in doubles.
#include "effects/engines/lens_flare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using nRender8::cFlareGeneric;
using nRender8::cFlareImage;
using nRender8::cFlareStreaks;
using nRender8::cLensFlare;

// Checks the flare elements and the occlusion measurement by running them on small images and
// comparing with plain references computed here in doubles. The glow, streak and picture tests
// take an element through Place, Clip and Draw in that order, because Clip works on the box that
// Place sets and, for streaks, also draws the ray lengths that Draw uses. The references repeat
// the truncating table lookups and floors of the integer arithmetic, and pixel comparisons against
// them allow a difference of one level. Patterned backgrounds show both that light is added to
// what was there and that pixels out of reach stay as they were.
const cRGBAPixel kFlareWhite = {255, 255, 255, 255};

// Bright at the centre, dark at the rim.
cProfile CentreBright() {
    // The tests read this profile's 256-entry table backwards along the radius: entry 255 belongs
    // to the centre and entry 0 to the rim.
    cProfile profile;
    profile.FlipHorizontal();
    return profile;
}

// Compares raw pixel bytes over the dimensions of the first image only, so both must have the same
// size; a smaller second image would be read past its end.
bool SameFlareImage(const cRGBABlock& a, const cRGBABlock& b) {
    return std::memcmp(a.Pixels(), b.Pixels(), size_t(a.Width()) * a.Height() * 4) == 0;
}

// An element that records the order it was drawn in.
class cRecordingFlare : public nRender8::cFlare {
public:
    // Size 5 keeps the box inside the 60 x 40 test image for all the positions used; an element
    // whose box missed the image would not be drawn and would be absent from the record. The
    // vector is borrowed and must outlive the element.
    cRecordingFlare(double position, std::vector<double>* drawn)
        : cFlare(kFlareWhite, 1, 5, position, 0, 0, 0, 1), mDrawn(drawn) {}
    void Draw(cRGBABlock*, int32_t) override { mDrawn->push_back(Position()); }
    std::vector<double>* mDrawn;
};

// Each block stands alone with its own images. Those that check that nothing was drawn compare
// with a newly made block, which relies on new blocks starting with equal contents.
TEST(LensFlareEngine, EdgeCases) {
    const cProfile bright = CentreBright();
    // A box wholly outside is not drawn.
    {
        cRGBABlock image(60, 40);
        // At position 0 the element sits on the source itself, so its box spans -110 to -90 on
        // both axes and misses the image.
        cLensFlare flare(-100, -100, 30, 20, 1, nullptr, 0, 3, 0);
        flare.AddElement(new cFlareGeneric(kFlareWhite, 1, 10, 0, 0, 0, 0, kFlareWhite, bright, 1));
        flare.Render(&image, 0);
        cRGBABlock empty(60, 40);
        EXPECT_TRUE(SameFlareImage(image, empty));
        cFlareGeneric element(kFlareWhite, 1, 10, 0, 0, 0, 0, kFlareWhite, bright, 1);
        // A centre at x = 75 with half-extent 10 gives a box from 65 to 85, wholly right of an
        // image 60 wide. Moving the centre to 65 gives 55 to 75, which overlaps.
        element.Place(10, 75, 20, 0, 0);
        EXPECT_FALSE(element.Clip(60, 40));
        element.Place(10, 65, 20, 0, 0);
        EXPECT_TRUE(element.Clip(60, 40));
        double x0, y0, x1, y1;
        element.GetBox(x0, y0, x1, y1);
        EXPECT_EQ(x0, 55);
        // The clamped right edge is the image width, 60, and not the last column, 59.
        EXPECT_EQ(x1, 60);
    }
    // An opaque occluder over the source (mode 0) takes all the light away.
    {
        cRGBABlock occluder(60, 40);
        const uint32_t black = 0xFF000000u;
        occluder.Fill(&black);
        // Every pixel within radius 3 has alpha 255, so the mean alpha is exactly 1 and the factor
        // is 1 - 1 = 0. The intensity of 1 is multiplied by it, which allows an exact comparison.
        cLensFlare flare(30, 20, 50, 30, 1, &occluder, cLensFlare::kOccludedDims, 3, 0);
        EXPECT_EQ(flare.Intensity(), 0);
        cRGBABlock image(60, 40);
        // Intensity and colour are handed to an element when it is built, so the flare has to
        // exist, with its occlusion measured, before its elements are made.
        flare.AddElement(
            new cFlareGeneric(flare.FlareColour(), flare.Intensity(), 10, 0, 0, 0, 0, kFlareWhite, bright, 1));
        flare.Render(&image, 0);
        EXPECT_TRUE(SameFlareImage(image, cRGBABlock(60, 40)));
    }
    // The orders: list, reverse, nearest the source first, farthest first.
    {
        const double positions[] = {0.5, 0.1, 0.9, 0.3};
        // Row i is the sequence expected for render order i, so the rows must stay in step with
        // the values of eRenderOrder. No position occurs twice, which leaves a single right answer
        // for the two sorted orders.
        const std::vector<double> expected[] = {
            {0.5, 0.1, 0.9, 0.3}, {0.3, 0.9, 0.1, 0.5}, {0.1, 0.3, 0.5, 0.9}, {0.9, 0.5, 0.3, 0.1}};
        for (int32_t order = 0; order < 4; ++order) {
            // Declared before the flare so that it is destroyed after it: the flare owns the
            // recording elements, and they point into this vector.
            std::vector<double> drawn;
            cLensFlare flare(10, 10, 50, 30, 1, nullptr, 0, 3, order);
            for (double p : positions)
                flare.AddElement(new cRecordingFlare(p, &drawn));
            cRGBABlock image(60, 40);
            flare.Render(&image, 0);
            EXPECT_EQ(drawn, expected[order]) << order;
        }
    }
    // Roundness beyond 2 draws nothing; roundness 0 is a circle of the size whatever the sides.
    {
        cRGBABlock none(60, 40), circle(60, 40), rounded(60, 40);
        cFlareGeneric star(kFlareWhite, 1, 12, 0, 5, 2.5, 0.3, kFlareWhite, bright, 1);
        star.Place(12, 30, 20, 0, 0);
        // Clip has to succeed here, so that the empty image below is the result of Draw refusing
        // the shape and not of a box that missed.
        ASSERT_TRUE(star.Clip(60, 40));
        star.Draw(&none, 0);
        EXPECT_TRUE(SameFlareImage(none, cRGBABlock(60, 40)));
        cFlareGeneric round(kFlareWhite, 1, 12, 0, 0, 0, 0, kFlareWhite, bright, 1);
        cFlareGeneric pentagon(kFlareWhite, 1, 12, 0, 5, 0, 0.3, kFlareWhite, bright, 1);
        round.Place(12, 30.3, 20.6, 0, 0);
        pentagon.Place(12, 30.3, 20.6, 0, 0);
        ASSERT_TRUE(round.Clip(60, 40) && pentagon.Clip(60, 40));
        round.Draw(&circle, 0);
        pentagon.Draw(&rounded, 0);
        int32_t worst = 0;
        // Alpha alone is enough, since a white glow over an empty image gives all four channels
        // the same gain.
        for (int32_t i = 0; i < 60 * 40; ++i)
            worst = std::max(worst, std::abs(circle.Pixels()[i].a - rounded.Pixels()[i].a));
        EXPECT_LE(worst, 1);
        // Rules out the case in which both images are empty and so agree trivially. The pixel lies
        // about 0.67 from the centre (30.3, 20.6), near the brightest point.
        EXPECT_GT(circle.At(30, 20).a, 200);
    }
    // Light adds up and saturates.
    {
        cRGBABlock image(60, 40);
        cLensFlare flare(30, 20, 50, 30, 1, nullptr, 0, 3, 0);
        // With a centre table entry of 65535, one white glow already gives v = 256 and a gain of
        // 256 x 255 / 256 = 255. The second would take the sum to 510, which must stay at 255 and
        // not wrap to 254.
        for (int32_t i = 0; i < 2; ++i)
            flare.AddElement(new cFlareGeneric(kFlareWhite, 1, 10, 0, 6, 0.5, 0, kFlareWhite, bright, 1));
        flare.Render(&image, 0);
        EXPECT_EQ(image.At(30, 20), kFlareWhite);
    }
    // The exact centre of a polygonal glow takes the profile at c = 0 (table entry 255).
    {
        cRGBABlock image(60, 40);
        cFlareGeneric star(kFlareWhite, 0.5, 10, 0, 6, 1.5, 0.2, cRGBAPixel{0, 200, 0, 200}, bright, 1);
        // Whole coordinates put the centre exactly on pixel (30, 20), where the distance is zero
        // and the direction, which shapes a star elsewhere, is undefined.
        star.Place(10, 30, 20, 0, 0);
        ASSERT_TRUE(star.Clip(60, 40));
        star.Draw(&image, 0);
        uint16_t table[257];
        bright.EvaluateTable16(table, 256);
        // Truncated here and again after multiplying by the colour. If the entry is 65535, v = 256
        // x 0.5 = 128 and the green and alpha bytes become 128 x 200 / 256 = 100.
        const uint32_t v = uint32_t(table[255] * 256.0 / 65535.0 * 0.5);
        EXPECT_EQ(image.At(30, 20), (cRGBAPixel{0, uint8_t(v * 200 / 256), 0, uint8_t(v * 200 / 256)}));
    }
}

TEST(LensFlareEngine, OcclusionMatchesAReferenceOverTheWholeImage) {
    cRGBABlock image(50, 40);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 50; ++x) {
            // The three colour bytes are derived from alpha so that none exceeds it. The means
            // then keep that order, and in mode 2 the sum mean + 255 - mean alpha stays within a
            // byte.
            const uint8_t a = uint8_t((x * 37 + y * 11) % 256);
            image.At(x, y) = {uint8_t(a / 3), uint8_t(a / 2), uint8_t(a % (x + 1)), a};
        }
    // Besides plain discs, the cases cover discs cut by the bottom edge and by the top right
    // corner, radius 0 (one pixel), a source left of the image whose disc still reaches columns 0
    // and 1, a source too far right to reach any pixel, and a mode number outside the enumeration.
    struct {
        double sx, sy, radius;
        int32_t mode;
    } cases[] = {{20.7, 15.2, 3, 0}, {20.7, 15.2, 6.5, 1}, {2.1, 38.9, 5, 2}, {49.5, 0.2, 4, 3},
                 {25, 20, 0, 0},     {-3, 10, 4, 1},       {80, 10, 4, 1},    {25, 20, 3, 7}};
    for (const auto& c : cases) {
        double factor;
        cRGBAPixel colour;
        cLensFlare::MeasureOcclusion(image, c.sx, c.sy, c.mode, c.radius, factor, colour);
        int64_t count = 0, sums[4] = {0, 0, 0, 0};
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 50; ++x) {
                // The disc is centred on the source truncated to a whole pixel, so (20.7, 15.2)
                // measures around (20, 15).
                const double dy = y - std::trunc(c.sy), dx = x - std::trunc(c.sx);
                // The circle test alone decides, and it includes pixels exactly on the rim. The
                // two tests before it only reject pixels outside the surrounding square early.
                if (std::abs(dx) > c.radius + 1 || std::abs(dy) > c.radius + 1 || dx * dx + dy * dy > c.radius * c.radius)
                    continue;
                const cRGBAPixel p = image.At(x, y);
                sums[0] += p.b, sums[1] += p.g, sums[2] += p.r, sums[3] += p.a;
                ++count;
            }
        // These values stand when no pixel was counted or the mode is unknown: factor 0 and white.
        double wantFactor = 0;
        cRGBAPixel wantColour = kFlareWhite;
        if (count > 0) {
            // The factor uses the exact mean alpha, whereas the colour below uses integer means
            // rounded down. That is why the factor is compared with a tolerance and the colour
            // exactly.
            const double alpha = double(sums[3]) / double(count) / 255.0;
            const int32_t mean[4] = {int32_t(sums[0] / count), int32_t(sums[1] / count), int32_t(sums[2] / count),
                                     int32_t(sums[3] / count)};
            if (c.mode == 0)
                wantFactor = 1 - alpha;
            if (c.mode == 1 || c.mode == 3)
                wantFactor = alpha;
            // Puts the mean colour over white: a mean blue of 40 with a mean alpha of 200 gives 40
            // + 255 - 200 = 95. The intensity is left as it is, with factor 1.
            if (c.mode == 2) {
                wantFactor = 1;
                wantColour = {uint8_t(mean[0] + 255 - mean[3]), uint8_t(mean[1] + 255 - mean[3]),
                              uint8_t(mean[2] + 255 - mean[3]), 255};
            }
            // The mean alpha stays in the colour here, unlike mode 2, which makes it opaque.
            if (c.mode == 3)
                wantColour = {uint8_t(mean[0]), uint8_t(mean[1]), uint8_t(mean[2]), uint8_t(mean[3])};
        }
        EXPECT_NEAR(factor, wantFactor, 1e-12) << c.sx << "," << c.sy << " mode " << c.mode;
        EXPECT_EQ(colour, wantColour) << c.sx << "," << c.sy << " mode " << c.mode;
    }
}

// A round glow: each pixel (at its index, no half-pixel offset) within the radius gains v x colour / 256 with
// v = profile(1 - c) x 256 / 65535 x intensity and c its distance over the size.
TEST(LensFlareEngine, CircleGlowMatchesThePerPixelReference) {
    struct {
        double cx, cy, size, intensity, aspect;
        cRGBAPixel colour, flare;
    } cases[] = {
        {30.25, 20.5, 14, 1, 1, {255, 255, 255, 255}, {255, 255, 255, 255}},
        {10.7, 33.1, 22, 0.6, 1, {40, 180, 220, 230}, {200, 255, 100, 255}},
        {45, 12, 9.5, 3, 2, {255, 0, 0, 255}, {255, 255, 255, 255}},
    };
    const cProfile bright = CentreBright();
    uint16_t table[257];
    bright.EvaluateTable16(table, 256);
    for (const auto& c : cases) {
        cRGBABlock image(60, 45);
        // The periods 50, 70, 30 and 90 differ, so swapped channels show up. Alpha starts at 100
        // or more, so bright parts of a glow also reach the clamp at 255.
        for (int32_t i = 0; i < 60 * 45; ++i)
            image.Pixels()[i] = {uint8_t(i % 50), uint8_t(i % 70), uint8_t(i % 30), uint8_t(100 + i % 90)};
        cRGBABlock before = cRGBABlock::CopyConstruct(image);
        cFlareGeneric glow(c.flare, c.intensity, c.size, 0, 0, 0, 0, c.colour, bright, c.aspect);
        glow.Place(c.size, c.cx, c.cy, 0, 0);
        ASSERT_TRUE(glow.Clip(60, 45));
        glow.Draw(&image, 0);
        // The flare colour tints blue, green and red but leaves the glow's alpha alone. In the
        // second case blue is 40 x 200 / 255 = 31.4, so 31, red is 220 x 100 / 255 = 86.3, so 86,
        // and alpha stays 230.
        const double tinted[4] = {std::round(c.colour.b * c.flare.b / 255.0), std::round(c.colour.g * c.flare.g / 255.0),
                                  std::round(c.colour.r * c.flare.r / 255.0), double(c.colour.a)};
        int32_t worst = 0;
        for (int32_t y = 0; y < 45; ++y)
            for (int32_t x = 0; x < 60; ++x) {
                // The aspect stretches vertical distances before they are compared with the size,
                // so with aspect 2 the circle covers half as many rows as columns.
                const double distance = std::hypot(x - c.cx, (y - c.cy) * c.aspect);
                double add = 0;
                double gained[4] = {0, 0, 0, 0};
                if (distance <= c.size) {
                    // The table index is truncated: the centre gives 255, half the size gives
                    // 127.5 and so 127, and the rim gives 0. The level may pass 256; with
                    // intensity 3 a full entry gives 768 and a white channel gains 765, so the sum
                    // is limited only when added to the pixel.
                    const double level = std::floor(table[int32_t(255 - distance / c.size * 255)] * 256.0 / 65535.0 *
                                                    c.intensity);
                    add = level;
                    for (int32_t k = 0; k < 4; ++k)
                        gained[k] = std::floor(add * tinted[k] / 256);
                }
                const cRGBAPixel p = before.At(x, y), o = image.At(x, y);
                const double want[4] = {std::min(255.0, p.b + gained[0]), std::min(255.0, p.g + gained[1]),
                                        std::min(255.0, p.r + gained[2]), std::min(255.0, p.a + gained[3])};
                const uint8_t got[4] = {o.b, o.g, o.r, o.a};
                for (int32_t k = 0; k < 4; ++k)
                    worst = std::max(worst, int32_t(std::abs(got[k] - want[k])));
            }
        EXPECT_LE(worst, 1) << c.cx << "," << c.cy;
    }
}

// The ray lengths as the streak element draws them: a first pass of six-sample means from the seed, then (only with a
// variation) a second pass of offsets from the second seed.
std::vector<double> StreakLengths(int32_t rays, int32_t seed, int32_t secondSeed, double minimum, double variation) {
    // One generator feeds both passes, so the order of seeding, resetting and sampling is part of
    // the expected result. Changing it here or in the element alone breaks the exact comparison of
    // lengths.
    RNG::MLCG generator(0, 1);
    RNG::Uniform uniform(0, 1, &generator);
    generator.SetSeedOne(seed);
    generator.Reset();
    // Multiplied as unsigned so that large seeds wrap modulo 2^32 where a signed product would
    // overflow, as with the test seed 2147483647. A seed of 9 gives 9 x 7835 + 21493 = 92008.
    generator.SetSeedTwo(int32_t(uint32_t(seed) * 7835u + 21493u));
    generator.Reset();
    std::vector<double> lengths(size_t(rays), 0.0);
    for (double& length : lengths) {
        double sum = 0;
        for (int32_t k = 0; k < 6; ++k)
            sum += uniform.Sample();
        // Maps the mean of six samples from 0 .. 1 to minimum .. 1: with minimum 0.5 and a sum of
        // 3, the length is 0.5 + 3 x 0.5 / 6 = 0.75. Averaging gathers the lengths around the
        // middle of that range.
        length = minimum + sum * (1 - minimum) / 6;
    }
    if (variation > 0) {
        generator.SetSeedOne(int32_t(uint32_t(secondSeed) * 534u + 8365u));
        generator.Reset();
        // This value is derived from the first seed, not the second, so the offsets of the second
        // pass depend on both seeds. Reseeding also makes them independent of how many samples the
        // first pass took.
        generator.SetSeedTwo(int32_t(uint32_t(seed) * 21493u + 7835u));
        generator.Reset();
        // The offsets are never negative, so a length can only grow and the minimum still holds.
        // The clamp matters at the top: 0.75 + 0.8 x 0.5 = 1.15 becomes 1.
        for (double& length : lengths)
            length = std::clamp(length + uniform.Sample() * variation, 0.0, 1.0);
    }
    return lengths;
}

// The settings that vary between streak renderings. The second seed (1), the colours, the profile
// and the image size are fixed in the function that renders a case.
struct cStreakCase {
    double cx, cy, size, intensity, aspect, angle;
    int32_t rays, seed;
    double minimum, variation;
    bool gradient;
};

// Renders the case over a patterned 64 x 48 image and compares every pixel with the per-pixel reference in doubles;
// returns the largest difference of a byte. The rendered image is copied into out (64 x 48) when given.
int32_t StreakWorstDifference(const cStreakCase& c, cRGBABlock* out = nullptr) {
    const cProfile bright = CentreBright();
    uint16_t table[257];
    bright.EvaluateTable16(table, 256);
    cGradient gradient(1);
    gradient.SetColorStop(0, 0xFF2040E0u);
    cRGBAPixel ramp[256];
    gradient.EvaluateTable(nullptr, ramp, 256);
    const cRGBAPixel colour = {40, 180, 220, 230}, flare = {200, 255, 128, 255};
    cRGBABlock image(64, 48);
    for (int32_t i = 0; i < 64 * 48; ++i)
        image.Pixels()[i] = {uint8_t(i % 50), uint8_t(i % 70), uint8_t(i % 30), uint8_t(100 + i % 90)};
    const cRGBABlock before = cRGBABlock::CopyConstruct(image);
    std::unique_ptr<cFlareStreaks> streaks;
    if (c.gradient)
        streaks = std::make_unique<cFlareStreaks>(flare, c.intensity, c.size, 0, c.angle, c.rays, c.seed, 1, c.minimum,
                                                  c.variation, gradient, bright, c.aspect);
    else
        streaks = std::make_unique<cFlareStreaks>(flare, c.intensity, c.size, 0, c.angle, c.rays, c.seed, 1, c.minimum,
                                                  c.variation, colour, bright, c.aspect);
    streaks->Place(c.size, c.cx, c.cy, 0, 0);
    // No byte can differ by more than 255, so 1000 marks a burst that missed the image and fails
    // the callers' limit of 1.
    if (!streaks->Clip(64, 48))
        return 1000;
    streaks->Draw(&image, 0);
    const std::vector<double> lengths = StreakLengths(c.rays, c.seed, 1, c.minimum, c.variation);
    const auto tint = [&flare](cRGBAPixel g) {
        return std::array<double, 4>{std::round(g.b * flare.b / 255.0), std::round(g.g * flare.g / 255.0),
                                     std::round(g.r * flare.r / 255.0), double(g.a)};
    };
    int32_t worst = 0;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            double gained[4] = {0, 0, 0, 0};
            // Narrowed to single precision before any use, because the table index below is
            // truncated and a tiny change in the distance can select the neighbouring entry.
            const double k = double(float(std::hypot(c.cx - x, (c.cy - y) * c.aspect)));
            double m = c.size - k;
            // A pixel exactly on the rim gains nothing here, whereas the circle glow includes its
            // rim.
            if (m > 0) {
                // The horizontal difference is taken from pixel to centre and the vertical one
                // from centre to pixel, so angle 0 points left and a pixel straight to the right
                // has angle pi.
                const double dy = (y - c.cy) * c.aspect, dx = c.cx - x;
                const double phi = dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx);
                // fmod keeps the sign of its first argument, so negative results are lifted by a
                // full turn: -1 - 0.6 = -1.6 becomes about 4.68.
                double p = std::fmod(phi - c.angle, 2 * M_PI);
                if (p < 0)
                    p += 2 * M_PI;
                // Turns the angle into a place among the rays. The added 1.51 turns shift the
                // numbering by 0.51 of a turn and the whole turn vanishes in the modulo. With
                // angle 0 and 50 rays, a pixel straight to the right gives (0.5 + 1.51) x 50,
                // about 100.5, so it lies halfway between rays 0 and 1.
                p = (p / (2 * M_PI) + 1.51) * c.rays;
                const double u = std::floor(p), f = p - u;
                const int32_t ray = int32_t(u) % c.rays;
                // The last ray blends into ray 0, which closes the circle. With a single ray both
                // neighbours are ray 0, and the length is the same in every direction.
                const double l = (1 - f) * lengths[size_t(ray)] + f * lengths[size_t((ray + 1) % c.rays)];
                // The remaining distance to the rim is scaled by the length squared. With size 20,
                // k = 10 and length 0.5, m drops from 10 to 2.5 and w below becomes 1 - 2.5 / 20 =
                // 0.875.
                m *= l * l;
                if (m >= 0 && m <= c.size) {
                    const double profile = table[int32_t(255 - k / c.size * 255)] * 256.0 / 65535.0;
                    const double w = 1 - m / c.size;
                    // A solid colour has its brightness weighted by w. A gradient leaves the
                    // brightness to the profile and uses w to choose the colour instead: 0.875 x
                    // 255 selects ramp entry 223.
                    const double value = std::floor(c.gradient ? profile * c.intensity : profile * w * c.intensity);
                    const std::array<double, 4> g = tint(c.gradient ? ramp[int32_t(w * 255)] : colour);
                    for (int32_t b = 0; b < 4; ++b)
                        gained[b] = std::floor(value * g[size_t(b)] / 256);
                }
            }
            const cRGBAPixel p = before.At(x, y), o = image.At(x, y);
            const double want[4] = {std::min(255.0, p.b + gained[0]), std::min(255.0, p.g + gained[1]),
                                    std::min(255.0, p.r + gained[2]), std::min(255.0, p.a + gained[3])};
            const uint8_t got[4] = {o.b, o.g, o.r, o.a};
            for (int32_t b = 0; b < 4; ++b)
                worst = std::max(worst, int32_t(std::abs(got[b] - want[b])));
        }
    // Copies a fixed 64 x 48 pixels, so the caller's block must have at least that size.
    if (out != nullptr)
        std::memcpy(out->Pixels(), image.Pixels(), size_t(64) * 48 * 4);
    return worst;
}

TEST(LensFlareStreaks, RayLengthsFollowTheSeeds) {
    // Minimum length 1: every ray reaches the rim, whatever the seed.
    for (int32_t seed : {0, 123456, -77, 2147483647}) {
        // With minimum 1 the random part is multiplied by 1 - 1 = 0, and the clamp removes what
        // the variation of 0.5 adds, so each length is exactly 1.
        cFlareStreaks streaks(kFlareWhite, 1, 10, 0, 0, 50, seed, 1, 1.0, 0.5, kFlareWhite, CentreBright(), 1);
        streaks.Place(10, 20, 20, 0, 0);
        ASSERT_TRUE(streaks.Clip(40, 40));
        for (int32_t i = 0; i < 50; ++i)
            ASSERT_EQ(streaks.RayLength(i), 1.0) << seed << " " << i;
    }
    struct {
        int32_t rays, seed;
        double minimum, variation;
    } cases[] = {
        {50, 123456, 0.5, 0.5}, // the defaults
        {7, 99, 0.2, 0},        // no variation: the first pass alone
        {1000, 5, 0, 1},        // the most rays, lengths from 0
        {1, 42, 0.3, 0.25},     // one ray
    };
    for (const auto& c : cases) {
        cFlareStreaks streaks(kFlareWhite, 1, 10, 0, 0, c.rays, c.seed, 1, c.minimum, c.variation, kFlareWhite,
                              CentreBright(), 1);
        streaks.Place(10, 20, 20, 0, 0);
        ASSERT_TRUE(streaks.Clip(40, 40));
        const std::vector<double> want = StreakLengths(c.rays, c.seed, 1, c.minimum, c.variation);
        for (int32_t i = 0; i < c.rays; ++i) {
            // Compared without tolerance: the element has to take the same samples and do the same
            // arithmetic in the same order as the reference.
            ASSERT_EQ(streaks.RayLength(i), want[size_t(i)]) << c.rays << " " << i;
            ASSERT_GE(streaks.RayLength(i), c.minimum);
            ASSERT_LE(streaks.RayLength(i), 1.0);
        }
        // A second clip draws the same rays again.
        ASSERT_TRUE(streaks.Clip(40, 40));
        // The last ray depends on all the samples taken before it, so it would change if Clip went
        // on with the generator where it stopped instead of seeding it again.
        EXPECT_EQ(streaks.RayLength(c.rays - 1), want.back());
    }
    // Out-of-range counts are held to 1 .. 1000.
    EXPECT_EQ(cFlareStreaks(kFlareWhite, 1, 10, 0, 0, 0, 1, 1, 0, 0, kFlareWhite, CentreBright(), 1).RayCount(), 1);
    EXPECT_EQ(cFlareStreaks(kFlareWhite, 1, 10, 0, 0, 5000, 1, 1, 0, 0, kFlareWhite, CentreBright(), 1).RayCount(),
              1000);
}

TEST(LensFlareStreaks, BurstMatchesThePerPixelReference) {
    // The reference covers the whole image, not just the clipped box, so these cases also catch
    // light outside the burst. In the last one the disc of radius 30 around (60, 45) runs past the
    // right and bottom edges of the 64 x 48 image.
    const cStreakCase cases[] = {
        {31.5, 23.25, 20, 1, 1, 0, 50, 123456, 0.5, 0.5, false},
        {31.5, 23.25, 20, 1, 1, 0, 50, 123456, 1.0, 0.5, false}, // every ray full length: a round disc
        {20, 30, 26, 0.7, 1, 0.6, 12, 777, 0.1, 0, false},       // no variation
        {40.7, 18.2, 15, 2.5, 2, 1.2, 5, 31, 0.3, 0.8, true},    // gradient, pixel aspect 2
        {32, 24, 18, 1, 1, -2.0, 1, 9, 0.2, 0.4, true},          // one ray
        {60, 45, 30, 1, 1, 0, 300, 4, 0, 1, false},              // centre near the corner, clipped
    };
    for (const cStreakCase& c : cases)
        EXPECT_LE(StreakWorstDifference(c), 1) << c.cx << "," << c.cy << " rays " << c.rays;
}

TEST(LensFlareStreaks, SameSeedSameRaysAnotherSeedOthers) {
    const cStreakCase base = {31.5, 23.25, 20, 1, 1, 0.3, 40, 123456, 0.2, 0.5, false};
    cRGBABlock first(64, 48), second(64, 48), other(64, 48), single(64, 48);
    // Called only for the image it copies out; the returned difference is ignored here.
    StreakWorstDifference(base, &first);
    StreakWorstDifference(base, &second);
    EXPECT_TRUE(SameFlareImage(first, second));
    cStreakCase reseeded = base;
    reseeded.seed = 123457;
    StreakWorstDifference(reseeded, &other);
    EXPECT_FALSE(SameFlareImage(first, other));
    // One ray: every direction has the same length, so pixels mirrored about the centre match.
    const cStreakCase one = {32, 24, 18, 1, 1, 0.4, 1, 9, 0.2, 0.4, false};
    StreakWorstDifference(one, &single);
    cRGBABlock plain(64, 48);
    // Must stay the same pattern as the background in the rendering function, since the gain is
    // found by subtracting it.
    for (int32_t i = 0; i < 64 * 48; ++i)
        plain.Pixels()[i] = {uint8_t(i % 50), uint8_t(i % 70), uint8_t(i % 30), uint8_t(100 + i % 90)};
    // Red is a channel that cannot saturate here: the background is at most 29 and the tinted red
    // is 220 x 128 / 255, about 110. Clamping therefore cannot hide or create a difference between
    // mirrored pixels.
    const auto gain = [&](int32_t x, int32_t y) { return single.At(x, y).r - plain.At(x, y).r; };
    // The distances 1 to 16 lie inside the size of 18. Comparing across with down works because
    // the pixel aspect is 1 and the centre is on a whole pixel.
    for (int32_t d = 1; d < 17; d += 3) {
        EXPECT_EQ(gain(32 + d, 24), gain(32 - d, 24)) << d;
        EXPECT_EQ(gain(32 + d, 24), gain(32, 24 + d)) << d;
        EXPECT_EQ(gain(32 + d, 24), gain(32, 24 - d)) << d;
    }
    // The equalities above would also hold if nothing had been drawn.
    EXPECT_GT(gain(33, 24), 0);
}

TEST(LensFlareImage, PictureCoversItsTurnedRectangle) {
    cRGBABlock picture(40, 20); // twice as wide as high
    for (int32_t i = 0; i < 40 * 20; ++i)
        picture.Pixels()[i] = {30, 60, 240, 255};
    struct {
        // The half-width is 100 and the half-height 100 x 20 / 40 = 50. At 45 degrees the box
        // reaches (100 + 50) / sqrt 2, about 106, from the centre on both axes, which is where the
        // 150 / M_SQRT2 comes from.
        double angle, aspect;
        double x0, y0, x1, y1; // the box placed at (150, 120) with size 100
    } cases[] = {
        {0, 1, 50, 70, 250, 170},         // 200 x 100
        {M_PI / 2, 1, 100, 20, 200, 220}, // turned a quarter: 100 x 200
        {0, 2, 50, 95, 250, 145},         // pixel aspect 2 halves the height
        {M_PI / 4, 1, 150 - 150 / M_SQRT2, 120 - 150 / M_SQRT2, 150 + 150 / M_SQRT2, 120 + 150 / M_SQRT2},
    };
    for (const auto& c : cases) {
        cFlareImage element(kFlareWhite, 1, 100, 0.5, &picture, 12, c.angle, c.aspect);
        // Halfway along the line from (100, 100) to (200, 140) is (150, 120), the centre of all
        // four boxes.
        element.Place(100, 100, 100, 200, 140);
        double x0, y0, x1, y1;
        // Read before Clip, which clamps the box to the image.
        element.GetBox(x0, y0, x1, y1);
        EXPECT_NEAR(x0, c.x0, 1e-9) << c.angle;
        EXPECT_NEAR(y0, c.y0, 1e-9) << c.angle;
        EXPECT_NEAR(x1, c.x1, 1e-9) << c.angle;
        EXPECT_NEAR(y1, c.y1, 1e-9) << c.angle;
        // Drawn in copy mode: the picture's colour inside, the image untouched well outside.
        cRGBABlock image(300, 240);
        ASSERT_TRUE(element.Clip(300, 240));
        element.Draw(&image, 0);
        const cRGBAPixel inside = image.At(150, 120);
        EXPECT_EQ(inside.r, 240);
        EXPECT_EQ(inside.a, 255);
        // Near the box's corner: inside for a rectangle square to the axes, outside the turned diamond.
        const bool squareToAxes = c.angle != M_PI / 4;
        EXPECT_EQ(image.At(int32_t(c.x0) + 4, int32_t(c.y0) + 4).a, squareToAxes ? 255 : 0) << c.angle;
        EXPECT_EQ(image.At(int32_t(c.x0) - 3, 120).a, 0);
        // Three pixels beyond the box leave room for a softened edge. The limit of 239 keeps the
        // lookup inside the image, which is 240 high.
        EXPECT_EQ(image.At(150, std::min(239, int32_t(c.y1) + 3)).a, 0);
    }
    // Without a picture nothing is drawn.
    cFlareImage none(kFlareWhite, 1, 100, 0, nullptr, 12, 0, 1);
    // The half-height normally comes from the picture's proportions, so Place has to cope with a
    // null picture too, and not only Draw.
    none.Place(100, 50, 50, 0, 0);
    cRGBABlock image(100, 100);
    ASSERT_TRUE(none.Clip(100, 100));
    none.Draw(&image, 0);
    EXPECT_EQ(image.At(50, 50).a, 0);
}

} // namespace
