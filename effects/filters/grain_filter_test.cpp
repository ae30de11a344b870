// The Grain filter against a reference that draws the same run-time sequence on its own (the project generator's
// recurrence, written out here), scales it with the tested image scaler and adds it channel by channel; the cases
// where the grain must leave channels alone; and new grain on every render.
#include "effects/filters/grain_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_integer.h"
#include "foundation/random.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFGrain;

// One set of filter settings; the field order matters because the cases are written as plain brace
// lists.
struct cGrainCase {
    double size;
    int32_t amount, red, green, blue;
    bool monochrome, alpha;
};

// The grain as the settings describe it, drawn from the sequence seeded with the seed.
std::unique_ptr<cRGBABlock> ReferenceGrain(const cRGBABlock& source, const cGrainCase& c, uint32_t seed) {
    // The lambda holds the state by reference, so each call moves the sequence on by one. Seed
    // 4242 leads to state 910374157, whose upper half is 13891, and the byte kept is 67.
    uint32_t state = seed;
    auto draw = [&state] {
        state = state * 214013u + 2531011u;
        return uint8_t((state >> 16) & 0x7FFF);
    };
    const int32_t w = source.Width(), h = source.Height();
    auto out = std::make_unique<cRGBABlock>(w, h);
    // The field's sides are cut down to whole grains: 48 by 36 at size 2.5 becomes 19 by 14.
    cRGBABlock grain(int32_t(w / c.size), int32_t(h / c.size));
    for (int32_t y = 0; y < grain.Height(); ++y)
        for (int32_t x = 0; x < grain.Width(); ++x) {
            cRGBAPixel& p = grain.At(x, y);
            if (c.monochrome) {
                p = cRGBAPixel{0, 0, 0, draw()};
            } else {
                // Separate statements fix the order of the draws. Alpha comes first and takes a
                // draw only when alpha grain is on; an unconditional draw would shift all later
                // values.
                p.a = c.alpha ? draw() : 255;
                p.b = draw();
                p.g = draw();
                p.r = draw();
            }
        }
    grain.ScaleTo(0, out.get(), 0);
    const int32_t a = c.amount, r = a + c.red, g = a + c.green, b = a + c.blue;
    // Uses division instead of the filter's shift, so the rounding is checked by a second route.
    // Strength 10 and grain 67 give -610, and -((610 + 255) / 256) is -3, the same as -610 >> 8.
    auto add = [](int32_t strength, int32_t v, int32_t to) {
        // The strength's part of the grain around its middle, rounded toward minus infinity.
        const int32_t product = strength * (v - 128);
        const int32_t shifted = product >= 0 ? product / 256 : -((-product + 255) / 256);
        return uint8_t(std::clamp(shifted + to, 0, 255));
    };
    for (int32_t y = 0; y < h; ++y) {
        // The row buffer is fixed, so the source may be at most 64 pixels wide; the fixture's
        // picture is 48.
        cRGBAPixel straight[64];
        UnpremultiplySpan(source.Row(y), straight, w);
        for (int32_t x = 0; x < w; ++x) {
            const cRGBAPixel n = out->At(x, y), u = straight[x];
            const uint8_t nb = c.monochrome ? n.a : n.b, ng = c.monochrome ? n.a : n.g, nr = c.monochrome ? n.a : n.r;
            out->At(x, y) =
                cRGBAPixel{add(b, nb, u.b), add(g, ng, u.g), add(r, nr, u.r), c.alpha ? add(a, n.a, u.a) : u.a};
        }
    }
    PremultiplySpanInPlace(out->Pixels(), w * h);
    return out;
}

// The picture is filled from a fixed seed before each test, so the tests do not depend on their
// order.
class GrainFilterTest : public ::testing::Test {
protected:
    void SetUp() override { nEngineTest::FillRandom(mSource, 17); }

    // Writes all seven settings, so nothing remains from an earlier case.
    void Set(cFSFGrain& filter, const cGrainCase& c) {
        filter.Size()->SetValue(c.size);
        filter.Amount()->SetValue(c.amount);
        filter.RedOffset()->SetValue(c.red);
        filter.GreenOffset()->SetValue(c.green);
        filter.BlueOffset()->SetValue(c.blue);
        filter.Monochrome()->SetValue(c.monochrome);
        filter.AlphaGrain()->SetValue(c.alpha);
    }
    // The seed is set directly before the render, because any draw in between would put the filter
    // and the reference out of step.
    std::unique_ptr<cRGBABlock> Render(cFSFGrain& filter, uint32_t seed) {
        auto out = std::make_unique<cRGBABlock>(mSource.Width(), mSource.Height());
        cFilterRenderContext context(mSource.Width(), mSource.Height(), 25.0, 2.0, 1, 0, 10, 0, 1.0, false);
        RuntimeSrand(seed);
        filter.Render(&mSource, out.get(), context);
        return out;
    }

    cRGBABlock mSource{48, 36};
};

TEST_F(GrainFilterTest, TheGrainIsTheDrawnFieldScaledAndAddedPerChannel) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFGrain::StaticClassAUID()), cWString(u"Grain"));
    // The cases include strengths of mixed sign, fractional sizes and saturation. Amount 300 with
    // offsets -255, 0 and 255 gives strengths 45, 300 and 555. At 65536 a grain of 129 already
    // adds 256 and one of 127 takes 256 away, so a channel ends at 0, at 255 or, for grain 128,
    // unchanged.
    const cGrainCase cases[] = {
        {1.0, 10, 0, 0, 0, false, false}, // the defaults
        {1.0, 200, 30, -60, 0, false, false},      {1.0, 90, 0, 0, 0, true, false},
        {4.0, 120, 0, 0, 0, false, true},          {3.0, 300, -255, 0, 255, true, true},
        {2.5, 40, -100, -100, -100, false, false}, {1.0, 65536, 0, 0, 0, false, true},
    };
    for (const cGrainCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.amount << " " << c.red << " " << c.green << " " << c.blue
                                        << " " << c.monochrome << c.alpha);
        cFSFGrain filter(nullptr);
        Set(filter, c);
        const std::unique_ptr<cRGBABlock> out = Render(filter, 4242);
        EXPECT_TRUE(ImagesWithin(*out, *ReferenceGrain(mSource, c, 4242), 0));
        // Rules out a filter and a reference that agree merely because both left the picture as it
        // was.
        EXPECT_FALSE(ImagesWithin(*out, mSource, 0));
        // Alpha grain changes the alpha channel, so the checks below hold only for the other
        // cases.
        if (c.alpha)
            continue;
        for (int32_t y = 0; y < mSource.Height(); ++y)
            for (int32_t x = 0; x < mSource.Width(); ++x) {
                ASSERT_EQ(out->At(x, y).a, mSource.At(x, y).a) << "alpha stays without alpha grain";
                if (mSource.At(x, y).a == 0) {
                    ASSERT_EQ(out->At(x, y), cRGBAPixel{}) << "transparent stays transparent";
                }
            }
    }
    // A strength below 0 turns the grain round: red offset -2 x amount gives red the amount's grain inverted.
    cFSFGrain up(nullptr), down(nullptr);
    // Both filters render from seed 9 and so see the same field; red has strength 100 in one and
    // 100 - 200 = -100 in the other.
    Set(up, {1.0, 100, 0, 0, 0, false, false});
    Set(down, {1.0, 100, -200, 0, 0, false, false});
    const std::unique_ptr<cRGBABlock> brighter = Render(up, 9), darker = Render(down, 9);
    int32_t opposite = 0;
    for (int32_t y = 0; y < mSource.Height(); ++y)
        for (int32_t x = 0; x < mSource.Width(); ++x) {
            const cRGBAPixel s = mSource.At(x, y);
            // Strength 100 moves a channel by at most 50, so red values from 60 to 195 cannot be
            // clamped. Opaque pixels avoid the rounding of premultiplied colours.
            if (s.a != 255 || s.r < 60 || s.r > 195)
                continue;
            const int32_t a = brighter->At(x, y).r - s.r, b = darker->At(x, y).r - s.r;
            opposite += (a > 1 && b < 0) || (a < -1 && b > 0) ? 1 : 0;
            // Rounding toward minus infinity makes the two shifts differ by up to one: grain 200
            // gives 7200 >> 8 = 28 and -7200 >> 8 = -29, a sum of -1.
            ASSERT_LE(std::abs(a + b), 1) << x << "," << y;
        }
    // Without this count the loop would also pass if every pixel were skipped or no grain were
    // added.
    EXPECT_GT(opposite, 50);
}

TEST_F(GrainFilterTest, NoAmountOrNoGrainFieldLeavesThePicture) {
    cFSFGrain filter(nullptr);
    // All strengths are 0 here, yet the filter still converts to straight colours and back, so the
    // expected picture goes through the same two conversions.
    Set(filter, {1.0, 0, 0, 0, 0, false, true});
    cRGBABlock rounded(mSource.Width(), mSource.Height());
    UnpremultiplySpan(mSource.Pixels(), rounded.Pixels(), mSource.Width() * mSource.Height());
    PremultiplySpanInPlace(rounded.Pixels(), mSource.Width() * mSource.Height());
    EXPECT_TRUE(ImagesWithin(*Render(filter, 3), rounded, 0)) << "amount 0: only the rounding of the round trip";
    // 48 and 36 divided by 100 both come to 0 grains, so the filter copies the premultiplied
    // pixels directly and the comparison is with the source itself.
    Set(filter, {100.0, 500, 0, 0, 0, false, true});
    EXPECT_TRUE(ImagesWithin(*Render(filter, 3), mSource, 0)) << "a grain larger than the picture: a copy";

    // Every render draws on: two renders of one frame differ, and grain size 4 makes grains of about 4 pixels.
    filter.Reset();
    EXPECT_EQ(filter.Size()->Value(), 1.0);
    EXPECT_EQ(filter.Amount()->Value(), 10);
    EXPECT_FALSE(filter.AlphaGrain()->Value());
    filter.Amount()->SetValue(400);
    // Seeded once for both renders: the first takes 48 x 36 x 3 = 5184 draws and the second goes
    // on from there. Seeding again in between would make them equal.
    RuntimeSrand(5);
    cRGBABlock first(mSource.Width(), mSource.Height()), second(mSource.Width(), mSource.Height());
    cFilterRenderContext context(mSource.Width(), mSource.Height(), 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
    filter.Render(&mSource, &first, context);
    filter.Render(&mSource, &second, context);
    EXPECT_FALSE(ImagesWithin(first, second, 0));
}

} // namespace
