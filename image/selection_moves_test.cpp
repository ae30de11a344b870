// Selection moves: the masked composition (its cases, then seeded masks and images against an "over" worked out in
// doubles, within one unit), the mask pastes with and without tiling, the move of the selected pixels, and the
// whole-image shift's choice of sampling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

// Fills the image row by row from a seeded generator whose sequence the C++ standard fixes, so one
// seed gives the same pixels on every run and a failure can be repeated.
void SelectionRandomImage(cRGBABlock& image, uint32_t seed) {
    std::mt19937 random(seed);
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const uint32_t v = random();
            // The top byte picks the kind of pixel by its remainder by 3: 0 makes it clear, 1
            // opaque, 2 keeps the byte as alpha. So 6 gives 0, 7 gives 255 and 5 stays 5, and the
            // two special alphas come up often.
            const uint32_t a = (v >> 24) % 3 == 0 ? 0 : (v >> 24) % 3 == 1 ? 255 : (v >> 24);
            // Colours are stored premultiplied: a byte of 200 under alpha 128 becomes 200 * 128 /
            // 255 = 100. No colour can exceed its alpha, and the sums in the composition test rely
            // on that to stay within a byte.
            auto c = [&](uint32_t s) { return uint8_t((s & 0xFF) * a / 255); };
            image.At(x, y) = cRGBAPixel{c(v), c(v >> 8), c(v >> 16), uint8_t(a)};
        }
}

void SelectionRandomMask(cMask8Block& mask, uint32_t seed) {
    std::mt19937 random(seed);
    for (int32_t y = 0; y < mask.mHeight; ++y)
        for (int32_t x = 0; x < mask.mWidth; ++x) {
            const uint32_t v = random();
            // About a third of the mask is 0 and a third 255, the ends where composition takes its
            // special cases; the rest takes bits 8 to 15, apart from the low bits that largely
            // steer the remainder.
            mask.Row(y)[x] = v % 3 == 0 ? 0 : v % 3 == 1 ? 255 : uint8_t(v >> 8);
        }
}

// The channels are promoted to int before the subtraction, so a difference may be negative and
// does not wrap.
bool SelectionNear(cRGBAPixel a, cRGBAPixel b, int32_t tolerance) {
    return std::abs(a.b - b.b) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.r - b.r) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

TEST(SelectionMoves, ComposeMaskedCases) {
    struct cCase {
        const char* name;
        uint8_t mask;
        uint32_t source, destination, expected;
    };
    // Pixels are written as alpha, red, green, blue. Second case: mask 128 scales the source to
    // alpha 128, red 64, green 32, blue 16; the remaining 127/255 of the opaque blue adds 127 to
    // blue and to alpha, which gives 143 (0x8F) and 255.
    const cCase cases[] = {
        {"full mask, opaque source: replaced", 255, 0xFF804020, 0xFF0000FF, 0xFF804020},
        {"mask 128 over opaque blue: half the source over the rest", 128, 0xFF804020, 0xFF0000FF, 0xFF40208F},
        {"mask 0: left alone", 0, 0xFF804020, 0xFF0000FF, 0xFF0000FF},
        {"transparent destination takes the scaled source", 128, 0xFF804020, 0x00000000, 0x80402010},
        {"transparent source over something: left alone", 255, 0x00000000, 0xFF0000FF, 0xFF0000FF},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cMask8Block mask(1, 1, 1);
        mask.Row(0)[0] = c.mask;
        cRGBABlock source(1, 1), destination(1, 1);
        source.At(0, 0) = ArgbPixel(c.source);
        destination.At(0, 0) = ArgbPixel(c.destination);
        mask.ComposeMasked(0, 0, &source, 0, 0, &destination, 0, 0, 1, 1);
        EXPECT_EQ(destination.At(0, 0), ArgbPixel(c.expected));
    }
}

TEST(SelectionMoves, ComposeMaskedMatchesOverInDoublesAndClipsTogether) {
    cMask8Block mask(30, 20, 1);
    SelectionRandomMask(mask, 1);
    // The destination is smaller than the mask and source, so even the first case, with no
    // offsets, has to be clipped on the right and at the bottom.
    cRGBABlock source(30, 20), original(25, 18);
    SelectionRandomImage(source, 2);
    SelectionRandomImage(original, 3);
    struct cCase {
        int32_t mx, my, sx, sy, dx, dy, width, height;
    };
    // The last case starts left of the mask and above the source. Its first three columns and
    // first two rows drop out, so the first pixel touched is (5, 4) and not (2, 2); shifting one
    // start without the others would pair the wrong pixels.
    const cCase cases[] = {{0, 0, 0, 0, 0, 0, 30, 20}, {0, 0, 0, 0, -4, 3, 30, 20}, {5, 2, 1, 0, 7, -6, 40, 40},
                           {-3, 0, 0, -2, 2, 2, 12, 9}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        // Each case composes onto a fresh copy, because the original is still needed below to work
        // out the expected pixel.
        cRGBABlock destination = cRGBABlock::CopyConstruct(original);
        mask.ComposeMasked(c.mx, c.my, &source, c.sx, c.sy, &destination, c.dx, c.dy, c.width, c.height);
        for (int32_t y = 0; y < 18; ++y)
            for (int32_t x = 0; x < 25; ++x) {
                // The same offset from each start: mask and source positions of this destination pixel.
                const int32_t i = x - c.dx, j = y - c.dy;
                const int32_t mx = c.mx + i, my = c.my + j, sx = c.sx + i, sy = c.sy + j;
                const bool inside = i >= 0 && j >= 0 && i < c.width && j < c.height && mx >= 0 && my >= 0 &&
                                    sx >= 0 && sy >= 0 && mx < 30 && my < 20 && sx < 30 && sy < 20;
                cRGBAPixel expected = original.At(x, y);
                if (inside && mask.Row(my)[mx] != 0) {
                    const double k = mask.Row(my)[mx] / 255.0;
                    const cRGBAPixel s = source.At(sx, sy);
                    const double p[4] = {s.b * k, s.g * k, s.r * k, s.a * k};
                    const cRGBAPixel d = original.At(x, y);
                    // The scaled source stands alone when the destination pixel is all zero or the
                    // scaled alpha rounds to 255.
                    const bool plain = (d.a | d.r | d.g | d.b) == 0 || std::floor(p[3] + 0.5) == 255;
                    // The destination's share comes from the rounded alpha, not from p[3].
                    // Together with the premultiplied colours this keeps source plus rest at 255
                    // or below, so the cast to a byte cannot wrap.
                    const double rest = 1.0 - std::floor(p[3] + 0.5) / 255.0;
                    auto over = [&](double pc, uint8_t dc) {
                        return uint8_t(std::floor(pc + 0.5) + (plain ? 0.0 : std::floor(dc * rest + 0.5)));
                    };
                    if (plain || p[3] > 0.0 || p[0] > 0.0 || p[1] > 0.0 || p[2] > 0.0)
                        expected = cRGBAPixel{over(p[0], d.b), over(p[1], d.g), over(p[2], d.r), over(p[3], d.a)};
                }
                // The assertion ends the whole test at the first wrong pixel, so later cases do
                // not run after a failure.
                ASSERT_TRUE(SelectionNear(destination.At(x, y), expected, 1))
                    << "at " << x << ", " << y << ": " << std::hex << *reinterpret_cast<uint32_t*>(&destination.At(x, y))
                    << " vs " << *reinterpret_cast<uint32_t*>(&expected);
            }
    }
}

TEST(SelectionMoves, PasteAtWithAndWithoutTiling) {
    cMask8Block mask(7, 5, 1);
    // Every cell gets its own value, from 1 to 47, so a wrong offset shows up, and neither 0
    // (cleared) nor 200 (the target's filling) can be mistaken for a pasted value.
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x)
            mask.Row(y)[x] = uint8_t(1 + x + 10 * y);
    struct cCase {
        const char* name;
        int32_t x, y;
        bool tile;
    };
    const cCase cases[] = {
        {"plain, moved right and up", 3, -2, false}, {"plain, in place", 0, 0, false},
        {"tiled by 3, 2", 3, 2, true},              {"tiled by minus 9, 12", -9, 12, true},
        {"tiled by the width", 7, 0, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cMask8Block target(7, 5, 1);
        // The target starts at 200 to prove that cells the moved mask does not reach are set to 0
        // rather than left as they were.
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x)
                target.Row(y)[x] = 200;
        mask.PasteAt(&target, c.x, c.y, c.tile);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                // Works backwards from the target: with the offset (3, -2), target cell (3, 0)
                // takes mask cell (0, 2).
                int32_t sx = x - c.x, sy = y - c.y;
                if (c.tile) {
                    // The remainder keeps the sign of a negative number in C++, hence the second
                    // step: column 0 with offset 3 gives -3, then 4.
                    sx = ((sx % 7) + 7) % 7;
                    sy = ((sy % 5) + 5) % 5;
                }
                const bool inside = sx >= 0 && sy >= 0 && sx < 7 && sy < 5;
                EXPECT_EQ(target.Row(y)[x], inside ? mask.Row(sy)[sx] : 0) << "at " << x << ", " << y;
            }
    }
}

TEST(SelectionMoves, MoveSelectionCutsAndComposesAtTheOffset) {
    cRGBABlock source(12, 9);
    SelectionRandomImage(source, 7);
    // The selection is columns 3 to 6 of rows 2 to 4; the expectations below need the rest of the
    // mask to be 0.
    cMask8Block selection(12, 9, 1);
    for (int32_t y = 2; y < 5; ++y)
        for (int32_t x = 3; x < 7; ++x)
            selection.Row(y)[x] = 255;
    for (bool tile : {false, true}) {
        SCOPED_TRACE(tile ? "tiled" : "plain");
        cMask8Block moved(12, 9, 1);
        cRGBABlock destination(12, 9);
        // With tiling an offset of a whole width and more lands where the remainder does.
        selection.MoveSelection(&moved, &source, &destination, tile ? 12 + 6 : 6, 3, true, tile, true);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                // The rectangle lands on columns 9 to 12 of rows 5 to 7. Column 12 is past the
                // right edge: tiling brings it back at column 0, where fx is 6, and the plain move
                // loses it. The rows stay inside, so fy needs no wrapping.
                const int32_t fx = ((x - 6) % 12 + 12) % 12, fy = y - 3;
                const bool movedHere = fx >= 3 && fx < 7 && fy >= 2 && fy < 5;
                const bool cut = x >= 3 && x < 7 && y >= 2 && y < 5;
                EXPECT_EQ(moved.Row(y)[x], movedHere && (tile || x >= 6) ? 255 : 0) << x << ", " << y;
                if (movedHere && (tile || x - 6 >= 0)) {
                    const cRGBAPixel s = source.At(fx, fy);
                    // A partly transparent pixel mixes with what lies under it, so only opaque
                    // ones can be compared directly with the source.
                    if (s.a == 255 || cut) {
                        EXPECT_EQ(destination.At(x, y), s) << x << ", " << y;
                    }
                } else {
                    EXPECT_EQ(destination.At(x, y), cut ? cRGBAPixel{} : source.At(x, y)) << x << ", " << y;
                }
            }
    }
}

TEST(SelectionMoves, ShiftImageChoosesItsSampling) {
    cRGBABlock ramp(40, 12);
    // Blue rises by 6 a column, up to 234, so its value tells which column was read, fractions
    // included: position 6.5 should give 39.
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 40; ++x)
            ramp.At(x, y) = cRGBAPixel{uint8_t(x * 6), uint8_t(x * 6), uint8_t(200 - x * 4), 255};
    struct cCase {
        const char* name;
        double dx, dy;
        int32_t tile, quality;
        double expectedShift; // where column x reads from: x - expectedShift
        int32_t tolerance;
    };
    const cCase cases[] = {
        {"(3.004, 2): nearest at (3.01, 2.01)", 3.004, 2.0, 0, 1, 3.0, 0},
        {"(3.5, 2) without quality: nearest at (3.01, 2.01)", 3.5, 2.0, 0, 0, 3.0, 0},
        {"(3.5, 2) with quality: the windowed sinc between columns", 3.5, 2.0, 0, 1, 3.5, 2},
        {"(3.004, 2) tiled: wraps", 3.004, 2.0, 1, 0, 3.0, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock destination(40, 12);
        // Filling with a nonzero value first makes a pixel that should be cleared, but was never
        // written, fail the check.
        const uint32_t junk = 0x11111111;
        destination.Fill(&junk);
        ramp.ShiftImage(&destination, c.dx, c.dy, c.tile, c.quality);
        // Rows 0 and 1 would read from above the image with a vertical shift of 2, so the checks
        // begin at row 2.
        for (int32_t y = 2; y < 12; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                const double from = x - c.expectedShift;
                // A column half over the image's edge is half covered (anti-aliased); wholly outside is cleared.
                if (c.tile == 0 && from < 0.0) {
                    // With a shift of 3.5, column 2 reads from -1.5 and must be clear, while
                    // column 3 reads from -0.5 and is skipped.
                    if (from <= -1.0) {
                        EXPECT_EQ(destination.At(x, y), cRGBAPixel{}) << "cleared outside at " << x;
                    }
                    continue;
                }
                // For the shift of 3.5 the first column compared is 7, which reads from 3.5. Cases
                // with tolerance 0 are compared right up to the edge.
                if (c.tile == 0 && (from < 3.0 || from > 36.0) && c.tolerance > 0)
                    continue; // the sinc's reach of the image's own edge
                // The width is added first because fmod keeps a negative sign: column 0 shifted by
                // 3 reads from 37, so blue 222 is expected.
                const double wrapped = c.tile ? std::fmod(from + 40.0, 40.0) : from;
                const double expectedBlue = 6.0 * wrapped;
                EXPECT_NEAR(destination.At(x, y).b, expectedBlue, c.tolerance + 0.0) << "at " << x << ", " << y;
            }
    }
}

} // namespace
