// The lighting renderer against a reference that sums the lights in double precision from their description: no
// light, ambient lights of several strengths, a spot light's disc, a targeted light, a cone of angle 0, a light on
// the image plane, transparent pixels, the fields, and the same picture whatever the number of workers.
#include "effects/engines/render_lighting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/engines/light_source.h"
#include "effects/values/profile.h"
#include "image/rgba_block.h"

namespace {

constexpr double kLitPi = 3.141592653589793;

// A light as the cases describe it, kept apart from the renderer's own records. tx and ty matter
// to a targeted light alone, and an ambient light uses just its intensity and colour.
struct cLitLight {
    int32_t kind; // 0 targeted, 1 spot, 2 ambient
    double x, y, z, tx, ty;
    double cone;      // full aperture, degrees
    double intensity; // percent
    cRGBAPixel colour;
};

// The weight of a light at (j, r): the linear default fall-off is 1 at the axis and 0 at the rim of the cone.
double LitWeight(const cLitLight& l, int32_t j, int32_t r, double aspect) {
    // 25500 is 100 percent times 255. At 100 % the factor is 1/255, which brings the product of
    // two colour bytes back to 0 .. 255: 200 * 255 / 255 = 200.
    const double factor = l.intensity / 25500.0;
    if (l.kind == 2)
        return factor;
    // The image lies at z = 0. A targeted light points at (tx, ty) on it, a spot light straight
    // down, so a spot light with z = 0 gets an axis of length 0.
    double axis[3] = {l.kind == 0 ? l.tx - l.x : 0.0, l.kind == 0 ? l.ty - l.y : 0.0, -l.z};
    const double axisLength = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    double v[3] = {j - l.x, (r - l.y) * aspect, -l.z};
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Without an axis the cosine stays at -1, which puts every pixel outside the cone. Skipping
    // the division also avoids 0 / 0 at the pixel directly under such a light, where length is 0
    // too.
    double cosine = -1.0;
    if (axisLength > 0)
        cosine = (v[0] * axis[0] + v[1] * axis[1] + v[2] * axis[2]) / (length * axisLength);
    const double half = l.cone / 2 * kLitPi / 180;
    // With a half-angle of 0 the division is impossible, so just an exact cosine of 1 counts as
    // lit. For a light at (24, 18, 50) that is pixel (24, 18): 2500 / (50 * 50) = 1, while its
    // neighbours come out slightly below 1.
    const double ratio = half == 0 ? (cosine >= 1 ? 0.0 : 1.0)
                                   : std::min(1.0, std::acos(std::clamp(cosine, -1.0, 1.0)) / half);
    return (1 - ratio) * factor;
}

// Computes the expected picture without any dither: the sums stay in double precision and are
// rounded once, at the end. Differences from the renderer's random rounding are left to the
// tolerance of the caller.
void LitReference(const cRGBABlock& source, cRGBABlock& expected, const std::vector<cLitLight>& lights,
                  double aspect) {
    for (int32_t r = 0; r < source.Height(); ++r)
        for (int32_t j = 0; j < source.Width(); ++j) {
            const cRGBAPixel p = source.At(j, r);
            if (p.a == 0) {
                expected.At(j, r) = cRGBAPixel{};
                continue;
            }
            const double s[3] = {p.r * 255.0 / p.a, p.g * 255.0 / p.a, p.b * 255.0 / p.a};
            double sum[3] = {0, 0, 0};
            for (const cLitLight& l : lights) {
                const double w = LitWeight(l, j, r, aspect);
                // The straight colour is rounded to a whole number first because the renderer
                // multiplies straight bytes. A premultiplied 50 at alpha 100 is 127.5 and counts
                // as 128.
                sum[0] += l.colour.r * std::round(s[0]) * w;
                sum[1] += l.colour.g * std::round(s[1]) * w;
                sum[2] += l.colour.b * std::round(s[2]) * w;
            }
            // The clamp comes before the alpha is applied, so an overbright sum ends at the alpha
            // and not above it: 400 at alpha 128 gives 255 * 128 / 255 = 128.
            auto byte = [&](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0) * p.a / 255.0)); };
            expected.At(j, r) = cRGBAPixel{byte(sum[2]), byte(sum[1]), byte(sum[0]), p.a};
        }
}

// Turns the descriptions into the renderer's records. The full aperture is halved on the way, and
// the default cProfile() is the linear fall-off that LitWeight assumes; another profile here would
// need another formula there.
std::vector<cLightSource> LitRecords(const std::vector<cLitLight>& lights) {
    std::vector<cLightSource> records;
    for (size_t i = 0; i < lights.size(); ++i) {
        const cLitLight& l = lights[i];
        cLightSource record;
        if (l.kind == 0)
            MakeTargetedSpotLightRecord(record, int32_t(i), 0, cProfile(), l.x, l.y, l.z, l.tx, l.ty, 0,
                                        float(l.cone / 2), float(l.intensity), l.colour);
        else if (l.kind == 1)
            MakeSpotLightRecord(record, int32_t(i), 1, cProfile(), l.x, l.y, l.z, float(l.cone / 2),
                                float(l.intensity), l.colour);
        else
            MakeAmbientLightRecord(record, int32_t(i), 2, float(l.intensity), l.colour);
        records.push_back(record);
    }
    return records;
}

// The tolerance of 2 leaves room for the dither, which can move a channel to either neighbouring
// whole number, and for rounding when premultiplying. The cases with tolerance 0 have sums of
// exactly 0, with no fraction to round.
TEST(RenderLighting, EachLightShadesAsItsReferenceSays) {
    cRGBABlock source(48, 36);
    nEngineTest::FillRandom(source, 12);
    const cRGBAPixel white{255, 255, 255, 255};
    struct {
        const char* name;
        std::vector<cLitLight> lights;
        double aspect;
        int32_t tolerance;
    } cases[] = {
        {"no light: black with the picture's alpha", {}, 1.0, 0},
        {"one white ambient light at 100 %", {{2, 0, 0, 0, 0, 0, 0, 100, white}}, 1.0, 2},
        {"an ambient light at 200 % doubles, clamped", {{2, 0, 0, 0, 0, 0, 0, 200, white}}, 1.0, 2},
        {"a negative ambient light takes away", {{2, 0, 0, 0, 0, 0, 0, 100, white}, {2, 0, 0, 0, 0, 0, 0, -60, white}},
         1.0, 2},
        {"a coloured ambient light", {{2, 0, 0, 0, 0, 0, 0, 100, cRGBAPixel{40, 128, 255, 255}}}, 1.0, 2},
        {"a spot light's disc", {{1, 24, 18, 60, 0, 0, 40, 100, white}}, 1.0, 2},
        {"a spot light of cone 15 at height 100", {{1, 24, 18, 100, 0, 0, 15, 100, white}}, 1.0, 2},
        {"a wide spot light at pixel aspect 2", {{1, 20, 10, 30, 0, 0, 60, 150, white}}, 2.0, 2},
        {"a targeted spot light", {{0, 24, 12, 40, 30, 30, 50, 100, cRGBAPixel{255, 200, 100, 255}}}, 1.0, 2},
        {"a spot light on the image plane lights nothing", {{1, 24, 18, 0, 0, 0, 40, 100, white}}, 1.0, 0},
        {"a cone of angle 0 lights only its axis", {{1, 24, 18, 50, 0, 0, 0, 100, white}}, 1.0, 2},
        {"three lights together",
         {{1, 10, 10, 60, 0, 0, 40, 80, white}, {0, 40, 5, 30, 30, 30, 70, 90, white},
          {2, 0, 0, 0, 0, 0, 0, 20, white}},
         1.0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock out(48, 36), expected(48, 36);
        LitReference(source, expected, c.lights, c.aspect);
        // Constructing the object does the whole render, so nothing is called on it afterwards.
        // Passing out as the rows block as well makes its full height the range.
        const cRenderLighting shade(&out, &source, &out, LitRecords(c.lights), 0, c.aspect);
        EXPECT_TRUE(nEngineTest::ImagesWithin(out, expected, c.tolerance));
    }
}

TEST(RenderLighting, TheSpotDiscTheFieldsAndTheWorkersAgree) {
    cRGBABlock source(64, 64);
    // Opaque grey: 0xC8 is 200, which a white light at 100 % leaves at 200 on its axis.
    const uint32_t grey = 0xFFC8C8C8u;
    source.Fill(&grey);
    const std::vector<cLitLight> spot = {{1, 32, 32, 100, 0, 0, 15, 100, cRGBAPixel{255, 255, 255, 255}}};
    cRGBABlock out(64, 64);
    {
        const cRenderLighting shade(&out, &source, &out, LitRecords(spot), 0, 1.0);
    }
    // The lit disc has a radius of 100 tan 7.5 degrees, about 13 pixels, and is brightest at its centre.
    EXPECT_NEAR(out.At(32, 32).r, 200, 1);
    // At 12 pixels the angle is about 6.8 degrees of the 7.5, leaving a weight near 0.09 and a
    // value of about 17. At 14 pixels it is about 8 degrees, past the rim, so the sum is 0.
    EXPECT_GT(out.At(32 + 12, 32).r, 0);
    EXPECT_EQ(out.At(32 + 14, 32).r, 0);
    EXPECT_GT(out.At(32, 32).r, out.At(38, 32).r);
    EXPECT_EQ(out.At(32 + 14, 32).a, 255);

    // Field 1 shades the odd rows only, field 2 the even ones.
    for (int32_t field : {1, 2}) {
        cRGBABlock rows(64, 64);
        const uint32_t marker = 0x11223344u;
        rows.Fill(&marker);
        const cRenderLighting shade(&rows, &source, &rows, LitRecords(spot), field, 1.0);
        for (int32_t r = 0; r < 64; ++r) {
            const bool shaded = (field == 1) == (r % 2 == 1);
            // Shaded rows can be compared with the full render because the dither depends on
            // column and row, not on the field. The others are compared with column 0 of a row
            // that the same field skips: row 0 for field 1, row 1 for field 2.
            EXPECT_EQ(rows.At(32, r), shaded ? out.At(32, r) : rows.At(0, field == 1 ? 0 : 1)) << r;
        }
    }

    // The dither is seeded per pixel: one worker or many give the same picture.
    cRGBABlock random(64, 64);
    nEngineTest::FillRandom(random, 4);
    cRGBABlock one(64, 64), many(64, 64);
    {
        // The workers object has to come before the renderer, which draws inside its constructor.
        nEngineTest::cWorkers workers(1);
        const cRenderLighting shade(&one, &random, &one, LitRecords(spot), 0, 1.0);
    }
    {
        nEngineTest::cWorkers workers(4);
        const cRenderLighting shade(&many, &random, &many, LitRecords(spot), 0, 1.0);
    }
    // Tolerance 0 is the point here: a generator carried on from pixel to pixel within a range
    // would give different bytes once the rows are split differently.
    EXPECT_TRUE(nEngineTest::ImagesWithin(one, many, 0));
}

} // namespace
