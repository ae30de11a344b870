// The classic wipe against a per-pixel reference: for every pixel the half-wipes decide, each from the pixel's own
// position, whether it is cleared, tinted and by what factor it fades.
#include "effects/engines/wipe_classic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "image/rgba_block.h"

namespace {

// The tests fill this by position, so the order of the fields is part of every settings literal
// below.
struct ClassicSettings {
    double progress;
    int border, soft, cx, cy;
    double aspect;
    cRGBAPixel colour;
};

// What one half-wipe does to a pixel.
struct ClassicEffect {
    // A half-wipe may set clear together with tint and a fade: from the right, the column at the
    // edge itself passes all three tests. ClassicApply then lets clear win.
    bool clear = false;
    bool tint = false;
    std::vector<int> fades; // factors, applied in order
};

// Rounds towards zero, also for negative values: -51.2 becomes -51, not -52.
int ClassicTrunc(double v) {
    return int(std::trunc(v));
}

// Decides from the position alone and reads no pixel, so the caller can overwrite the image as it
// goes. The types 6..10 must be split into their halves first, because here they would fall into
// the diagonal branch.
ClassicEffect ClassicHalf(int type, int x, int y, int w, int h, const ClassicSettings& s) {
    const int m = std::max(s.border, s.soft);
    const double p = s.progress;
    ClassicEffect e;
    // The numerator is the distance from the edge: 0 gives factor 0 and a distance of soft gives
    // 256, which changes nothing. Every call sits behind soft > 0 because of the division.
    auto fade = [&](int numerator) { e.fades.push_back(ClassicTrunc(double(numerator) * 256.0 / s.soft)); };
    switch (type) {
    case 0:
    case 2: { // from the left (x) or the top (y)
        const int pos = type == 0 ? x : y;
        // With w 31, both widths 5 and progress 0.25 this is trunc(8.75) - 5 = 3: columns 0..2 are
        // cleared, 3..7 tinted and faded by 0, 51, 102, 153 and 204. At progress 0.001 the edge is
        // -5 and the whole band still lies outside the image.
        const int edge = ClassicTrunc(((type == 0 ? w : h) + m - 1.0) * p) - m;
        e.clear = pos < edge;
        e.tint = s.border > 0 && pos >= edge && pos < edge + s.border;
        if (s.soft > 0 && pos >= edge && pos < edge + s.soft)
            fade(pos - edge);
        break;
    }
    case 1:
    case 3: { // from the right (x) or the bottom (y)
        const int pos = type == 1 ? x : y;
        // Not the mirror of the branch above: with w 31, both widths 5 and progress 0.001, u is
        // 34, so column 30 is already tinted and faded by 204.
        const int u = ClassicTrunc(((type == 1 ? w : h) - 1.0 + m) * (1.0 - p));
        e.clear = pos >= u;
        e.tint = s.border > 0 && pos <= u && pos > u - s.border;
        // Rows reach one pixel further than columns, but the distance there equals soft, so the
        // factor is 256 and the extra row keeps its value.
        const int lowest = type == 1 ? u - s.soft + 1 : u - s.soft;
        if (s.soft > 0 && pos <= u && pos >= lowest)
            fade(u - pos);
        break;
    }
    case 4:
    case 5: { // towards the line through the centre
        const int pos = type == 4 ? x : y;
        const int c = type == 4 ? s.cx : s.cy;
        const int size = type == 4 ? w : h;
        // Half the span between the two edges. Measuring to the farther border lets an off-centre
        // line start with both edges at or beyond the borders: c 15, size 31, m 5 and progress
        // 0.25 give trunc(15.75) = 15, so lo is 0 and hi is 30.
        const int g = ClassicTrunc((m + std::max(c, size - c)) * (1.0 - p));
        const int lo = c - g;
        const int hi = c + g;
        e.clear = pos <= lo || pos >= hi;
        if (s.border > 0) {
            // Columns and rows have limits of their own: the near column band stops before the
            // centre, the near row band may include it, and the far row band starts one pixel
            // earlier.
            const bool near = type == 4 ? pos >= lo && pos < std::min(lo + s.border, c)
                                        : pos >= lo && pos <= std::min(lo + s.border - 1, c);
            const bool far = pos >= std::max(type == 4 ? hi - s.border + 1 : hi - s.border, c) && pos <= hi;
            e.tint = near || far;
        }
        // Once soft is at least g, both fades reach the centre column, which is then faded twice;
        // for rows the far fade starts after the centre. The far factor truncates a negative term,
        // so with soft 5 a distance of 4 gives 205 there and 204 on the near side.
        if (s.soft > 0) {
            if (pos >= lo && pos <= std::min(c, lo + s.soft))
                fade(pos - lo);
            if (pos >= std::max(hi - s.soft, type == 4 ? c : c + 1) && pos <= hi)
                e.fades.push_back(256 + ClassicTrunc(double(hi - s.soft - pos) * 256.0 / s.soft));
        }
        break;
    }
    case 11: {
        auto corner = [&](int px, int py) { return ClassicTrunc(std::hypot(double(s.cx - px), double(s.cy - py))); };
        // The farthest corner sets the starting radius, so a centre outside the image works too.
        // The pixel aspect plays no part here, only in the distance below.
        const int r0 = std::max({corner(0, 0), corner(0, h), corner(w, h), corner(w, 0)});
        const double mm = (r0 + m) * (1.0 - p);
        const double o = std::trunc(mm);
        const double r2 = o * o;
        // Squared inner radii of the tint and the fade. When the circle is smaller than a band
        // they become 0 and the band fills the whole disc; squaring the negative difference would
        // wrongly leave a hole.
        const double t = r2 < double(s.border) * s.border ? 0.0 : std::pow(std::trunc(mm - s.border), 2.0);
        const double u = r2 < double(s.soft) * s.soft ? 0.0 : std::pow(std::trunc(mm - s.soft), 2.0);
        const double a = std::pow(s.cx - x, 2.0) + std::pow((s.cy - y) * s.aspect, 2.0);
        e.clear = a > r2;
        if (!e.clear) {
            e.tint = s.border != 0 && a >= t;
            if (s.soft != 0 && a >= u)
                e.fades.push_back(ClassicTrunc(std::trunc(o - std::sqrt(a)) * 256.0 / s.soft));
        }
        break;
    }
    default: { // 12..15 diagonals
        const bool mirrored = type == 12 || type == 13;
        const bool bottom = type == 12 || type == 14;
        const int column = mirrored ? w - 1 - x : x;
        // From the bottom k runs 1..h, from the top 0..h - 1, so the two are one row apart and not
        // exact mirrors.
        const int k = bottom ? h - y : y;
        // With 31 x 21 pixels, both widths 5 and progress 0.25 the edge is trunc(16.25) - 5 = 11.
        // From the top-left, row 0 loses columns 0..10, row 7 only column 0 (11 - 10 = 1) and row
        // 8 none.
        const int edge = ClassicTrunc((std::max(w, h) + m + w - 2.0) * p) - m;
        const int q = edge - int(std::floor(double(k) * w / h));
        e.clear = column < q;
        e.tint = s.border > 0 && column >= q && column < q + s.border;
        if (s.soft > 0 && column >= q && column < q + s.soft)
            fade(column - q);
        break;
    }
    }
    return e;
}

// Tint comes before the fades, so the border colour fades along with the image.
cRGBAPixel ClassicApply(cRGBAPixel px, const ClassicEffect& e, const ClassicSettings& s) {
    if (e.clear)
        return cRGBAPixel{};
    // The colour is scaled by the pixel's alpha, which stays as it is: 200 at alpha 128 gives 100.
    // A pixel cleared by an earlier half therefore stays zero.
    if (e.tint) {
        px.b = uint8_t(std::floor(s.colour.b * px.a / 255.0));
        px.g = uint8_t(std::floor(s.colour.g * px.a / 255.0));
        px.r = uint8_t(std::floor(s.colour.r * px.a / 255.0));
    }
    for (int f : e.fades)
        if (px.a != 0) {
            const double k = std::clamp(f, 0, 256) / 256.0;
            px = {uint8_t(std::floor(px.b * k)), uint8_t(std::floor(px.g * k)), uint8_t(std::floor(px.r * k)),
                  uint8_t(std::floor(px.a * k))};
        }
    return px;
}

// Works for types 0..15 only, since the type indexes the table directly.
void ClassicReference(const cRGBABlock& before, int type, const ClassicSettings& s, cRGBABlock& out) {
    out.Assign(before);
    if (s.progress <= 0.0)
        return;
    if (s.progress >= 0.999) {
        out.Clear();
        return;
    }
    static const std::vector<int> halves[] = {{0},    {1},    {2},    {3},  {4},  {5},  {1, 3}, {1, 2},
                                              {0, 3}, {0, 2}, {4, 5}, {11}, {12}, {13}, {14},   {15}};
    // The second half works on the result of the first, so a pixel in both bands is tinted and
    // faded twice, the later tint using the alpha already faded.
    for (int half : halves[type])
        for (int y = 0; y < out.Height(); ++y)
            for (int x = 0; x < out.Width(); ++x)
                out.At(x, y) = ClassicApply(out.At(x, y), ClassicHalf(half, x, y, out.Width(), out.Height(), s), s);
}

// The engine's result on a copy of the image, kept by the caller.
struct ClassicRender {
    cRGBABlock image{1, 1};
    ClassicRender(const cRGBABlock& before, int type, const ClassicSettings& s) {
        image.Assign(before);
        nRender8::RenderWipeClassic(&image, nullptr, s.progress, type, &s.colour, s.border, s.soft, s.cx, s.cy,
                                    s.aspect);
    }
    // The reference lives only as long as this object; a temporary lasts to the end of the full
    // expression, which is enough inside an EXPECT.
    operator const cRGBABlock&() const { return image; }
};

TEST(WipeClassic, EdgeCasesOfTheWipes) {
    cRGBABlock image(40, 40);
    nEngineTest::FillRandom(image, 11, true);
    const cRGBAPixel red{0, 0, 255, 255};
    // Type 0 with border 5 and softness 5: unchanged at 0, all clear at 0.999.
    EXPECT_TRUE(nEngineTest::ImagesWithin(ClassicRender(image, 0, {0.0, 5, 5, 20, 20, 1.0, red}).image, image, 0));
    EXPECT_TRUE(ClassicRender(image, 0, {0.999, 5, 5, 20, 20, 1.0, red}).image.IsEmpty());

    // Circle centred in a square: a shrinking disc; with pixel aspect 2 it is half as tall in rows.
    auto extent = [](const ClassicRender& render, bool rows) {
        const cRGBABlock& picture = render.image;
        int count = 0;
        for (int i = 0; i < 40; ++i)
            count += (rows ? picture.At(20, i) : picture.At(i, 20)) != cRGBAPixel{};
        return count;
    };
    // The farthest corner is trunc(28.28) = 28 away, so the radius is 14 and the extent 29; at 0.7
    // it is 8 and 17. With aspect 2 only rows up to 7 from the centre remain, 15 in all.
    const ClassicRender round(image, 11, {0.5, 0, 0, 20, 20, 1.0, red});
    const ClassicRender smaller(image, 11, {0.7, 0, 0, 20, 20, 1.0, red});
    const ClassicRender tall(image, 11, {0.5, 0, 0, 20, 20, 2.0, red});
    EXPECT_EQ(extent(round, false), extent(round, true));
    EXPECT_LT(extent(smaller, false), extent(round, false));
    EXPECT_NEAR(extent(tall, true), extent(tall, false) / 2.0, 1.0);
    EXPECT_EQ(extent(tall, false), extent(round, false));

    // Types 6..9 clear the union of their two half-wipes: the image goes from a corner.
    const int pairs[4][2] = {{1, 3}, {1, 2}, {0, 3}, {0, 2}};
    for (int type = 6; type <= 9; ++type) {
        // Without border and softness a half-wipe only clears, so a zero pixel marks the cleared
        // area.
        const ClassicSettings s{0.3, 0, 0, 0, 0, 1.0, red};
        const ClassicRender both(image, type, s);
        const ClassicRender a(image, pairs[type - 6][0], s);
        const ClassicRender b(image, pairs[type - 6][1], s);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(both.image.At(x, y) == cRGBAPixel{},
                          a.image.At(x, y) == cRGBAPixel{} || b.image.At(x, y) == cRGBAPixel{})
                    << "type " << type << " at " << x << "," << y;
    }
}

TEST(WipeClassic, EveryTypeAgainstThePerPixelReference) {
    // The odd alpha would show up in the result if the engine used it.
    const cRGBAPixel colour{40, 200, 90, 17};
    // Covers each band alone, either one wider, progress next to both ends, a centre outside the
    // image and a border far wider than it. The unequal sides of the image expose any mix-up of
    // width and height.
    const ClassicSettings settings[] = {
        {0.25, 5, 5, 15, 10, 1.0, colour},  {0.5, 0, 0, 15, 10, 1.0, colour},     {0.5, 3, 0, 15, 10, 1.0, colour},
        {0.5, 0, 7, 15, 10, 1.0, colour},   {0.1, 4, 9, 4, 17, 1.0, colour},      {0.8, 9, 4, 27, 3, 1.0, colour},
        {0.001, 5, 5, 15, 10, 1.0, colour}, {0.998, 5, 5, 15, 10, 1.0, colour},   {0.6, 12, 12, 15, 10, 2.0, colour},
        {0.4, 2, 6, -5, 25, 0.5, colour},   {0.33, 1000, 1, 15, 10, 1.0, colour},
    };
    for (int type = 0; type < 16; ++type)
        for (const ClassicSettings& s : settings) {
            SCOPED_TRACE(testing::Message()
                         << "type " << type << " progress " << s.progress << " border " << s.border << " soft "
                         << s.soft << " centre " << s.cx << "," << s.cy << " aspect " << s.aspect);
            cRGBABlock image(31, 21);
            nEngineTest::FillRandom(image, uint32_t(type + 100));
            cRGBABlock expected(1, 1);
            ClassicReference(image, type, s, expected);
            EXPECT_TRUE(nEngineTest::ImagesWithin(ClassicRender(image, type, s).image, expected, 1));
        }
}

TEST(WipeClassic, UnknownTypesAndNoImageChangeNothing) {
    cRGBABlock image(9, 9);
    nEngineTest::FillRandom(image, 2);
    for (int type : {-1, 16, 99})
        EXPECT_TRUE(nEngineTest::ImagesWithin(ClassicRender(image, type, {0.5, 3, 3, 4, 4, 1.0, {}}).image, image, 0));
    // These two calls have no expectation: they pass by returning, with a null border colour as
    // well.
    nRender8::RenderWipeClassic(nullptr, nullptr, 0.5, 0, nullptr, 1, 1, 0, 0, 1.0);
    cRGBABlock empty(0, 0);
    nRender8::RenderWipeClassic(&empty, nullptr, 0.5, 11, nullptr, 1, 1, 0, 0, 1.0);
}

} // namespace
