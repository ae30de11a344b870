// The border engine: its edge cases, then seeded shapes against a reference that grows the coverage cell by cell
// under the anti-aliased ellipse and composes the border per pixel in double precision.
#include "effects/engines/add_border.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "effects/engines/internal/engine_test_support.h"
#include "image/mask_block.h"
#include "image/mask_morphology.h"
#include "image/rgba_block.h"

namespace {

void BorderReference(const cRGBABlock& source, cRGBABlock& destination, bool borderOnly, double size, cRGBAPixel colour,
                     int32_t field, double aspect) {
    const int32_t width = source.Width();
    const int32_t height = source.Height();
    const double rx = size + 0.5;
    const double ry = rx / aspect;
    if (borderOnly && (rx < 0.001 || ry < 0.001))
        destination.Clear();
    std::unique_ptr<cMask8Block> element(EllipseCoverageMask(std::max(rx, 0.0), std::max(ry, 0.0)));
    ASSERT_TRUE(element);
    const int32_t hw = element->mWidth / 2;
    const int32_t hh = element->mHeight / 2;
    for (int32_t y = 0; y < height; ++y) {
        if (field == 1 ? y % 2 == 0 : field == 2 ? y % 2 == 1 : false)
            continue;
        for (int32_t x = 0; x < width; ++x) {
            // The grown coverage: the largest coverage x weight under the element, over 255.
            double grown = 0;
            for (int32_t i = 0; i < element->mHeight; ++i)
                for (int32_t j = 0; j < element->mWidth; ++j) {
                    const int32_t sx = x + j - hw;
                    const int32_t sy = y + i - hh;
                    const int32_t weight = element->Row(i)[j];
                    if (weight > 1 && sx >= 0 && sy >= 0 && sx < width && sy < height)
                        grown = std::max(grown, std::floor(source.At(sx, sy).a * 257.0 * weight / 255.0));
                }
            const cRGBAPixel s = source.At(x, y);
            const uint8_t c[4] = {colour.b, colour.g, colour.r, colour.a};
            const uint8_t in[4] = {s.b, s.g, s.r, s.a};
            uint8_t out[4];
            if (borderOnly) {
                const double h = std::floor(grown / 256.0);
                for (int32_t k = 0; k < 4; ++k)
                    out[k] = s.a < h ? uint8_t(std::lround(c[k] * (h - s.a) / 255.0)) : 0;
            } else {
                const double o = std::floor(grown * (1.0 + 1.0 / 65536.0) / 256.0);
                uint8_t m[4];
                for (int32_t k = 0; k < 4; ++k)
                    m[k] = uint8_t(std::floor(c[k] * o / 256.0));
                const bool noBorder = grown == 0 || (m[0] == 0 && m[1] == 0 && m[2] == 0 && m[3] == 0) || s.a == 255;
                for (int32_t k = 0; k < 4; ++k)
                    out[k] = noBorder ? in[k] : uint8_t(in[k] + std::lround(m[k] * (255.0 - s.a) / 255.0));
            }
            destination.At(x, y) = cRGBAPixel{out[0], out[1], out[2], out[3]};
        }
    }
}

// A disc of the given alpha in the middle of a transparent image, with a soft rim.
void BorderDisc(cRGBABlock& image, double radius, uint8_t alpha) {
    const double cx = image.Width() / 2.0;
    const double cy = image.Height() / 2.0;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double cover = std::clamp(radius - d + 0.5, 0.0, 1.0);
            image.At(x, y) = nEngineTest::Premultiply(200, 60, 20, uint8_t(alpha * cover));
        }
}

void RenderBorder(const cRGBABlock& source, cRGBABlock& destination, bool borderOnly, double size, uint32_t colour,
                  int32_t field, double aspect) {
    cMask16Block coverage(source.Width(), source.Height(), 0);
    const cRGBAPixel c = ArgbPixel(colour);
    nRender8::RenderAddBorder(&source, &destination, &coverage, borderOnly, size, &c, field, aspect);
    // The coverage plane is left holding the source alpha.
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t x = 0; x < source.Width(); ++x)
            ASSERT_EQ(coverage.Row(y)[x], source.At(x, y).a * 257);
}

TEST(BorderEngine, EdgeCases) {
    cRGBABlock disc(40, 30);
    BorderDisc(disc, 8, 255);
    const uint32_t marker = 0xFF0A0B0C;
    const uint32_t red = 0xFFFF0000;

    // Composed behind: opaque pixels never change; the transparent surroundings get the border colour scaled by
    // the grown coverage, so its outer edge is anti-aliased.
    cRGBABlock behind(40, 30);
    RenderBorder(disc, behind, false, 4, red, 0, 1.0);
    int32_t partial = 0, full = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const cRGBAPixel s = disc.At(x, y);
            const cRGBAPixel d = behind.At(x, y);
            if (s.a == 255) {
                ASSERT_EQ(d, s) << x << ", " << y;
            }
            if (s.a == 0 && d.a > 0) {
                ASSERT_EQ(d.r, d.a) << x << ", " << y;
                ASSERT_EQ(d.g, 0);
                ++(d.a == 254 || d.a == 255 ? full : partial);
            }
        }
    EXPECT_GT(full, 0);
    EXPECT_GT(partial, 0);
    // Far from the disc nothing is drawn.
    EXPECT_EQ(behind.At(0, 0), cRGBAPixel{});

    // Border only: inside the shape nothing is left unless the grown coverage exceeds the alpha there.
    cRGBABlock half(40, 30);
    BorderDisc(half, 8, 128);
    cRGBABlock ring(40, 30);
    RenderBorder(half, ring, true, 4, red, 0, 1.0);
    EXPECT_EQ(ring.At(20, 15), cRGBAPixel{}) << "the middle of the disc";
    // Just outside it the ring takes the grown coverage (about the disc's alpha 128) in the border colour.
    EXPECT_GT(ring.At(20 + 10, 15).a, 100);
    EXPECT_LE(ring.At(20 + 10, 15).a, 128);
    EXPECT_EQ(ring.At(20 + 10, 15).r, ring.At(20 + 10, 15).a);
    RenderBorder(disc, ring, true, 4, red, 0, 1.0);
    EXPECT_EQ(ring.At(20, 15), cRGBAPixel{});

    // Field 2 writes rows 0, 2, 4 ... only; field 1 the others.
    for (int32_t field : {1, 2}) {
        cRGBABlock rows(40, 30);
        rows.Fill(&marker);
        RenderBorder(disc, rows, false, 4, red, field, 1.0);
        for (int32_t y = 0; y < 30; ++y) {
            const bool written = field == 2 ? y % 2 == 0 : y % 2 == 1;
            EXPECT_EQ(rows.At(0, y) == ArgbPixel(marker), !written) << "field " << field << " row " << y;
            EXPECT_EQ(rows.At(20, y), written ? behind.At(20, y) : ArgbPixel(marker)) << field << " " << y;
        }
    }

    // Border only with no size at all: the whole destination is cleared, the other field's rows too.
    cRGBABlock cleared(40, 30);
    cleared.Fill(&marker);
    RenderBorder(disc, cleared, true, -0.5, red, 1, 1.0);
    EXPECT_TRUE(cleared.IsEmpty());
}

TEST(BorderEngine, MatchesTheReference) {
    struct {
        int32_t width, height;
        bool borderOnly;
        double size;
        uint32_t colour;
        int32_t field;
        double aspect;
    } cases[] = {
        {1, 1, false, 3, 0xFF00FF00, 0, 1.0},     {2, 9, true, 1, 0xFFFFFFFF, 0, 1.0},
        {37, 23, false, 2.5, 0x80402010, 0, 1.0}, {37, 23, true, 6, 0xFF336699, 2, 0.9},
        {64, 48, false, 0, 0xFF000000, 0, 1.0},   {64, 48, false, 9.3, 0xC0C00000, 1, 1.0 / 0.9},
        {90, 20, true, 0.2, 0xFF00FFFF, 0, 2.0},
    };
    uint32_t seed = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " size " << c.size << " border only "
                                        << c.borderOnly << " field " << c.field << " aspect " << c.aspect);
        // Sparse seeded shapes: mostly transparent, some opaque and half-transparent pixels in clusters.
        cRGBABlock source(c.width, c.height);
        std::mt19937 random(seed++);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                if ((x / 4 + y / 3) % 3 == 0 || random() % 7 == 0)
                    source.At(x, y) = nEngineTest::Premultiply(uint8_t(random()), uint8_t(random()), uint8_t(random()),
                                                               uint8_t(random() % 2 ? 255 : random()));
        const uint32_t marker = 0xFF0A0B0C;
        cRGBABlock expected(c.width, c.height);
        expected.Fill(&marker);
        BorderReference(source, expected, c.borderOnly, c.size, ArgbPixel(c.colour), c.field, c.aspect);
        cRGBABlock destination(c.width, c.height);
        destination.Fill(&marker);
        RenderBorder(source, destination, c.borderOnly, c.size, c.colour, c.field, c.aspect);
        EXPECT_TRUE(nEngineTest::ImagesWithin(destination, expected, 1));
    }
}

TEST(BorderEngine, MismatchedOrMissingImagesAreLeftAlone) {
    cRGBABlock source(8, 8);
    nEngineTest::FillRandom(source, 5);
    cRGBABlock destination(8, 7);
    const uint32_t marker = 0xFF0A0B0C;
    destination.Fill(&marker);
    cMask16Block coverage(8, 8, 1);
    const cRGBAPixel colour = ArgbPixel(0xFFFFFFFF);
    nRender8::RenderAddBorder(&source, &destination, &coverage, false, 3, &colour, 0, 1.0);
    nRender8::RenderAddBorder(&source, &destination, nullptr, false, 3, &colour, 0, 1.0);
    EXPECT_EQ(destination.At(3, 3), ArgbPixel(marker));
    // A border far too large for its element grows nothing: the source comes through unchanged.
    cRGBABlock same(8, 8);
    nRender8::RenderAddBorder(&source, &same, &coverage, false, 1e9, &colour, 0, 1.0);
    EXPECT_TRUE(nEngineTest::ImagesWithin(same, source, 0));
}

} // namespace
