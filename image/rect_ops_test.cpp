/*
 * Checks the rectangle operations against slow references that decide pixel by pixel whether a
 * pixel is inside and what it becomes. Tables of placements, corners and areas are crossed with
 * tables of operations, each pairing a call with the rule for one pixel. A test builds an image
 * from a seed, computes the expected pixels from it, then runs the operation and compares the
 * whole image, so pixels outside the rectangle are checked too. The expectation must come first,
 * because the operation changes the pixels it is computed from. Smaller tests cover overlap,
 * extreme numbers, null arguments and threads.
 */
#include "image/rect_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/internal/pixel_test_support.h"

namespace {

// An image over exactly width x height pixels, with no spare rows, so that any access outside it is caught by the
// address checker.
struct cRectOpsTestImage {
    cRectOpsTestImage(int32_t w, int32_t h, uint32_t seed)
        : pixels(MakePixels(w, h, seed)), image(cRGBABlock::ConstructWrapping(pixels.data(), w, h, 1)) {}

    // The generator is seeded afresh here, so equal sizes and seeds give equal pixels. The overlap
    // tests depend on that to get an untouched twin of an image.
    static std::vector<cRGBAPixel> MakePixels(int32_t w, int32_t h, uint32_t seed) {
        std::mt19937 random(seed);
        return RandomPremultiplied(random, w * h);
    }

    cRGBAPixel& At(int32_t x, int32_t y) { return pixels[size_t(y) * image.mWidth + x]; }

    // Declared before image because members are built in this order and image wraps the data of
    // this vector. The vector must keep its size afterwards, or image would point at freed memory.
    std::vector<cRGBAPixel> pixels;
    cRGBABlock image;
};

uint32_t RectOpsWord(cRGBAPixel p) {
    uint32_t w;
    std::memcpy(&w, &p, 4);
    return w;
}

cRGBAPixel RectOpsPixel(uint32_t w) {
    cRGBAPixel p;
    std::memcpy(&p, &w, 4);
    return p;
}

// Reports the first differing pixel by position.
void ExpectPixels(const std::vector<cRGBAPixel>& actual, const std::vector<cRGBAPixel>& expected, int32_t width,
                  const std::string& what) {
    // A fatal assertion leaves just this helper and not the calling test, but it does stop the
    // loop below from indexing past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        if (!(actual[i] == expected[i])) {
            ADD_FAILURE() << what << ": pixel (" << i % width << ", " << i / width << ") is " << PixelText(actual[i])
                          << ", expected " << PixelText(expected[i]);
            return;
        }
    }
}

// Divides x x y by 255 with rounding, using shifts. For 128 and 127 the product is 16256, t is
// 16384, and the result is 64 (63.75 rounded). 255 times 255 gives 255 exactly, so full weight
// changes nothing.
int32_t RectOpsMul255(int32_t x, int32_t y) {
    int32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// ---- Two-image operations: a table of placements against a per-pixel reference --------------------------------

struct cPlacement {
    // Plain signed numbers, taken as given: sizes may be 0 or negative and origins may lie
    // anywhere in the 32-bit range.
    const char* what;
    int32_t sx, sy, dx, dy, width, height;
};

// Both corners are inclusive, so equal corners mean one pixel, and a first corner beyond the
// second means an empty clip.
struct cClip {
    int32_t x0, y0, x1, y1;
};

// The full 32-bit range lets every destination position through, so operations with and without a
// clip rectangle can share one reference.
constexpr cClip kNoClip = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

// Source 9 x 7, destination 11 x 6.
constexpr int32_t kSourceW = 9, kSourceH = 7, kDestW = 11, kDestH = 6;

// Each side of each image is crossed in turn. "source right" starts at column 6 of 9, so 3 of its
// 8 columns remain. "past every side" loses 2 columns and 2 rows at its start and ends as 9 x 5
// pixels at (1, 1) of the destination. The last three would overflow if starts and sizes were
// added in 32 bits.
const cPlacement kPlacements[] = {
    {"inside", 1, 1, 2, 1, 5, 4},
    {"source left: 3 columns cut, nothing left", -3, 0, 2, 1, 3, 3},
    {"source left: one column left", -3, 0, 2, 1, 4, 3},
    {"source right", 6, 2, 0, 0, 8, 3},
    {"source top", 2, -2, 1, 1, 3, 4},
    {"source bottom", 2, 5, 1, 1, 3, 4},
    {"destination left", 0, 0, -4, 1, 6, 3},
    {"destination right", 0, 0, 8, 1, 6, 3},
    {"destination top", 0, 0, 1, -3, 4, 5},
    {"destination bottom", 0, 0, 1, 4, 4, 5},
    {"past every side", -2, -2, -1, -1, 20, 20},
    {"wide row (block copy)", 0, 3, 0, 2, 9, 2},
    {"zero width", 1, 1, 1, 1, 0, 3},
    {"zero height", 1, 1, 1, 1, 3, 0},
    {"negative width", 4, 1, 4, 1, -3, 3},
    {"negative height", 1, 4, 1, 4, 3, -3},
    {"source at its right edge", 9, 0, 0, 0, 4, 4},
    {"source below", 0, 7, 0, 0, 4, 4},
    {"source far outside", 100, 100, 0, 0, 4, 4},
    {"destination at its right edge", 0, 0, 11, 0, 4, 4},
    {"destination left of 0", 0, 0, -5, 0, 5, 4},
    {"destination below", 0, 0, 0, 6, 4, 4},
    {"largest size", 0, 0, 0, 0, INT32_MAX, INT32_MAX},
    {"largest offsets", INT32_MAX, 0, INT32_MIN, 0, INT32_MAX, 3},
    {"most negative origin", INT32_MIN, INT32_MIN, 0, 0, INT32_MAX, INT32_MAX},
};

const cClip kClips[] = {
    {2, 1, 6, 4},     {0, 0, 10, 5}, {-5, -5, 3, 2}, {6, 3, 2, 1}, // backwards: empty
    {11, 0, 20, 5},                                                // right of the destination
    {-9, -9, -1, -1},                                              // above and left of it
    {4, 2, 4, 2},                                                  // one pixel
};

using tPixelRule = std::function<cRGBAPixel(cRGBAPixel source, cRGBAPixel destination)>;

// Every destination pixel whose placed source pixel exists, lies inside both images and inside the clip gets
// rule(source, destination); every other pixel stays.
std::vector<cRGBAPixel> RectOpsExpected(const cRectOpsTestImage& source, const cRectOpsTestImage& destination,
                                        const cPlacement& p, const cClip& clip, const tPixelRule& rule) {
    // The reference starts from the destination as it is, so a pixel that no rule reaches is
    // expected to stay.
    std::vector<cRGBAPixel> out = destination.pixels;
    const int32_t sw = source.image.mWidth, sh = source.image.mHeight, dw = destination.image.mWidth;
    for (int64_t y = 0; y < destination.image.mHeight; ++y) {
        for (int64_t x = 0; x < dw; ++x) {
            // The question is asked from the destination's side: which source pixel would land
            // here? This shares no clipping arithmetic with the code under test. 64 bits keep x -
            // INT32_MIN in range.
            const int64_t i = x - p.dx, j = y - p.dy;
            const int64_t sx = p.sx + i, sy = p.sy + j;
            // A size of 0 or less needs no case of its own: i >= p.width then holds for any i that
            // is not negative, and the pixel is skipped.
            if (i < 0 || j < 0 || i >= p.width || j >= p.height || sx < 0 || sy < 0 || sx >= sw || sy >= sh ||
                x < clip.x0 || x > clip.x1 || y < clip.y0 || y > clip.y1) {
                continue;
            }
            out[y * dw + x] = rule(source.pixels[sy * sw + sx], out[y * dw + x]);
        }
    }
    return out;
}

// Runs the library's own Color kernel on a single pixel. The blend tests therefore check where
// pixels are composed and at what opacity, while the arithmetic of the kernel is taken as given.
cRGBAPixel ColorOver(cRGBAPixel source, cRGBAPixel destination, int32_t opacity) {
    GetBlendingModeSpanKernel(kBlendColor)(&source, &destination, 1, opacity);
    return destination;
}

// The test is on the whole source word, so a source pixel with just one byte other than 0 already
// stamps. The choice between black and white depends on the destination alone.
cRGBAPixel Contrast(cRGBAPixel source, cRGBAPixel destination) {
    if (RectOpsWord(source) == 0) {
        return destination;
    }
    return RectOpsPixel(destination.g >= 128 ? 0xFF000000u : 0xFFFFFFFFu);
}

// Pairs a call with the rule for one pixel. run always receives a clip, and operations with
// clipped false ignore it; such entries are tried with kNoClip alone, so the reference and the
// call agree.
struct cPlacementOperation {
    const char* what;
    bool clipped;   // takes a clip rectangle
    bool plainOnly; // compare with the plain kernel only (the vector Color kernel rounds otherwise below full)
    std::function<void(const cRGBABlock&, cRGBABlock*, const cPlacement&, const cClip&)> run;
    tPixelRule rule;
};

const tPixelRule kCopy = [](cRGBAPixel s, cRGBAPixel) { return s; };
const tPixelRule kOver = [](cRGBAPixel s, cRGBAPixel d) { return ColorOver(s, d, 255); };
// An opacity of 128 on the 0-256 scale is one half, which tells an operation that passes its
// opacity on from one that composes at full strength.
const tPixelRule kOverHalf = [](cRGBAPixel s, cRGBAPixel d) { return ColorOver(s, d, 128); };

// Built on the first call, which happens inside a test. By then kCopy, kOver and kOverHalf, which
// the entries copy, have been initialised.
const std::vector<cPlacementOperation>& PlacementOperations() {
    static const std::vector<cPlacementOperation> operations = {
        {"CopyRectTo", false, false,
         [](auto& s, auto d, auto& p, auto&) { s.CopyRectTo(p.sx, p.sy, d, p.dx, p.dy, p.width, p.height); }, kCopy},
        {"CopyRectClipDst", false, false,
         [](auto& s, auto d, auto& p, auto&) { s.CopyRectClipDst(p.sx, p.sy, d, p.dx, p.dy, p.width, p.height); },
         kCopy},
        {"CopyRectUnclipped", false, false,
         [](auto& s, auto d, auto& p, auto&) { s.CopyRectUnclipped(p.sx, p.sy, d, p.dx, p.dy, p.width, p.height); },
         kCopy},
        {"CopyRectInClip", true, false,
         [](auto& s, auto d, auto& p, auto& c) {
             s.CopyRectInClip(p.sx, p.sy, d, p.dx, p.dy, p.width, p.height, c.x0, c.y0, c.x1, c.y1);
         },
         kCopy},
        {"BlendOnto", false, false,
         [](auto& s, auto d, auto& p, auto&) { s.BlendOnto(p.sx, p.sy, d, p.dx, p.dy, p.width, p.height, 255); },
         kOver},
        {"BlendOnto half", false, true,
         [](auto& s, auto d, auto& p, auto&) { s.BlendOnto(p.sx, p.sy, d, p.dx, p.dy, p.width, p.height, 128); },
         kOverHalf},
        {"BlendOntoInClip half", true, true,
         [](auto& s, auto d, auto& p, auto& c) {
             // The opacity comes after the clip corners in this call, while BlendOnto takes it
             // straight after the size.
             s.BlendOntoInClip(p.sx, p.sy, d, p.dx, p.dy, p.width, p.height, c.x0, c.y0, c.x1, c.y1, 128);
         },
         kOverHalf},
        {"BlendRectTo", false, false,
         [](auto& s, auto d, auto& p, auto&) { s.BlendRectTo(p.sx, p.sy, d, p.dx, p.dy, p.width, p.height, 255); },
         kOver},
        {"BlendRectTo half", false, true,
         [](auto& s, auto d, auto& p, auto&) { s.BlendRectTo(p.sx, p.sy, d, p.dx, p.dy, p.width, p.height, 128); },
         kOverHalf},
        {"BlendRectToInClip", true, false,
         [](auto& s, auto d, auto& p, auto& c) {
             s.BlendRectToInClip(p.sx, p.sy, d, p.dx, p.dy, p.width, p.height, c.x0, c.y0, c.x1, c.y1);
         },
         kOver},
        {"StampContrast", false, false,
         [](auto& s, auto d, auto& p, auto&) { s.StampContrast(p.sx, p.sy, d, p.dx, p.dy, p.width, p.height); },
         Contrast},
    };
    return operations;
}

// Crosses the operations with the placements and, where an operation takes one, with the clip
// rectangles.
TEST(RectOpsPlacement, EveryOperationClipsToBothImagesAndTheClip) {
    cSwitchGuard guard;
    // Read before the loop, because the loop itself changes the switch. Each operation then starts
    // from the original setting and not from what the one before it left behind.
    const bool vectorAllowed = nOS::UseSSE();
    for (const cPlacementOperation& op : PlacementOperations()) {
        // Has to happen before the expectation is computed, since ColorOver asks for its kernel
        // too. Both sides must work under the same setting, or rounding differences would show up
        // as failures.
        nOS::SetUseSSE(vectorAllowed && !op.plainOnly);
        std::vector<cClip> clips = {kNoClip};
        if (op.clipped) {
            clips.insert(clips.end(), std::begin(kClips), std::end(kClips));
        }
        uint32_t seed = 1;
        for (const cPlacement& p : kPlacements) {
            for (const cClip& clip : clips) {
                // Source and destination get different seeds, so a pixel that was not copied is
                // unlikely to match by chance.
                cRectOpsTestImage source(kSourceW, kSourceH, seed++);
                cRectOpsTestImage destination(kDestW, kDestH, seed++);
                const std::vector<cRGBAPixel> expected = RectOpsExpected(source, destination, p, clip, op.rule);
                op.run(source.image, &destination.image, p, clip);
                ExpectPixels(destination.pixels, expected, kDestW,
                             std::string(op.what) + ", " + p.what + ", clip " + std::to_string(clip.x0) + "," +
                                 std::to_string(clip.y0) + "-" + std::to_string(clip.x1) + "," +
                                 std::to_string(clip.y1));
            }
        }
    }
}

// The three calls cover a null destination, a source without pixels and a destination without
// pixels. The 4 x 4 image is the source in the first and last and the destination in the second,
// and must come out unchanged from all of them.
TEST(RectOpsPlacement, NullImagesDoNothing) {
    cRectOpsTestImage image(4, 4, 7);
    const std::vector<cRGBAPixel> before = image.pixels;
    cRGBABlock empty(0, 0);
    for (const cPlacementOperation& op : PlacementOperations()) {
        const cPlacement p = {"whole", 0, 0, 0, 0, 4, 4};
        op.run(image.image, nullptr, p, kNoClip);
        op.run(empty, &image.image, p, kNoClip);
        op.run(image.image, &empty, p, kNoClip);
        ExpectPixels(image.pixels, before, 4, op.what);
    }
}

// Source columns -3 to -1 do not exist, so width 3 copies nothing. Width 4 adds column 0, which
// belongs at 1 + 3 = 4. Moving the source start to 0 without moving the destination as well would
// put it at 1.
TEST(RectOpsCopy, SourceLeftOfZeroCopiesOnlyWhatIsInside) {
    cRectOpsTestImage source(4, 2, 1);
    cRectOpsTestImage destination(8, 2, 2);
    const std::vector<cRGBAPixel> before = destination.pixels;
    source.image.CopyRectTo(-3, 0, &destination.image, 1, 0, 3, 2);
    ExpectPixels(destination.pixels, before, 8, "width 3");
    source.image.CopyRectTo(-3, 0, &destination.image, 1, 0, 4, 2);
    std::vector<cRGBAPixel> expected = before;
    expected[4] = source.At(0, 0);
    expected[8 + 4] = source.At(0, 1);
    ExpectPixels(destination.pixels, expected, 8, "width 4: source column 0 at destination x 4");
}

// Copies inside one image read every pixel before overwriting it, in every direction, short rows and long.
TEST(RectOpsCopy, OverlappingCopyWithinOneImage) {
    struct cShift {
        int32_t sx, sy, dx, dy, width, height;
    };
    // Widths of 5 and 7 take the loops that go pixel by pixel, and 10 and 12 the block copies. A
    // shift to the right in the same row needs the backward walk, a shift down needs the rows
    // bottom up, and their opposites need the plain order.
    const cShift shifts[] = {
        {0, 0, 1, 0, 5, 4},  {1, 0, 0, 0, 5, 4},  {0, 0, 0, 1, 5, 4},  {0, 1, 0, 0, 5, 4}, {0, 0, 2, 2, 12, 5},
        {2, 2, 0, 0, 12, 5}, {0, 0, 3, 0, 10, 3}, {3, 1, 0, 1, 10, 3}, {0, 0, 1, 1, 7, 6},
    };
    for (const cShift& s : shifts) {
        // The twin with the same seed is what the reference reads, so the expected pixels cannot
        // be affected by the copy overwriting its own source.
        cRectOpsTestImage image(16, 8, 3);
        cRectOpsTestImage snapshot(16, 8, 3);
        const cPlacement p = {"shift", s.sx, s.sy, s.dx, s.dy, s.width, s.height};
        const std::vector<cRGBAPixel> expected = RectOpsExpected(snapshot, image, p, kNoClip, kCopy);
        image.image.CopyRectTo(s.sx, s.sy, &image.image, s.dx, s.dy, s.width, s.height);
        ExpectPixels(image.pixels, expected, 16,
                     "shift " + std::to_string(s.dx - s.sx) + "," + std::to_string(s.dy - s.sy) + " width " +
                         std::to_string(s.width));
    }
}

// Rows of every length copy exactly, between two images and between rows of one image that do not overlap: short
// rows pixel by pixel, then moves of eight pixels with a last move ending at the row's end, then steps of 32.
TEST(RectOpsCopy, RowsOfEveryWidthCopyExactly) {
    // The widest row still fits: 5 + 80 is 85 and 7 + 80 is 87, both below the image width of 90.
    // No case is clipped, so the width in the table is the width copied.
    for (int32_t width = 1; width <= 80; ++width) {
        cRectOpsTestImage source(90, 3, uint32_t(width));
        cRectOpsTestImage destination(90, 3, uint32_t(width) + 100);
        const cPlacement between = {"between images", 3, 0, 5, 1, width, 2};
        const std::vector<cRGBAPixel> expected = RectOpsExpected(source, destination, between, kNoClip, kCopy);
        source.image.CopyRectTo(3, 0, &destination.image, 5, 1, width, 2);
        ExpectPixels(destination.pixels, expected, 90, "between images, width " + std::to_string(width));

        cRectOpsTestImage image(90, 3, uint32_t(width) + 200);
        cRectOpsTestImage snapshot(90, 3, uint32_t(width) + 200);
        // Row 0 goes to row 2 of the same image. The rows share no byte although both lie in one
        // image, so the fast copy may be used here too.
        const cPlacement within = {"within one image", 7, 0, 2, 2, width, 1};
        const std::vector<cRGBAPixel> moved = RectOpsExpected(snapshot, image, within, kNoClip, kCopy);
        image.image.CopyRectTo(7, 0, &image.image, 2, 2, width, 1);
        ExpectPixels(image.pixels, moved, 90, "within one image, width " + std::to_string(width));
    }
}

TEST(RectOpsCopy, CopyToCopiesEqualSizesAndScalesOtherSizes) {
    cRectOpsTestImage source(6, 5, 1);
    cRectOpsTestImage same(6, 5, 2);
    EXPECT_TRUE(source.image.CopyTo(&same.image));
    ExpectPixels(same.pixels, source.pixels, 6, "same size");

    // Another size: the whole destination gets the image scaled over it, exactly as ScaleTo makes it.
    cRectOpsTestImage other(5, 6, 3);
    // Seeded differently from the other target. Pixels that scaling failed to write would differ
    // between the two, so a match also shows that the whole destination was filled.
    cRectOpsTestImage scaled(5, 6, 4);
    EXPECT_TRUE(source.image.CopyTo(&other.image));
    source.image.ScaleTo(0, &scaled.image, 0);
    ExpectPixels(other.pixels, scaled.pixels, 5, "other size");

    // Scaling an image of one colour must give that colour at any size, which checks the result
    // without relying on ScaleTo.
    const uint32_t colour = 0x80402010;
    cRGBABlock flat = cRGBABlock::ConstructFilled(4, 4, &colour);
    cRectOpsTestImage smaller(2, 3, 5);
    EXPECT_TRUE(flat.CopyTo(&smaller.image));
    ExpectPixels(smaller.pixels, std::vector<cRGBAPixel>(6, RectOpsPixel(colour)), 2, "flat colour scaled");

    EXPECT_FALSE(source.image.CopyTo(nullptr));
}

// The expected row is built column by column: image column x takes span pixel x - c.x when that
// index exists. For x -2 and count 20 the image's 10 columns take span pixels 2 to 11.
TEST(RectOpsCompose, RowOntoImageIsClippedToTheImage) {
    struct cRowCase {
        const char* what;
        int32_t x, y, count;
    };
    const cRowCase cases[] = {
        {"inside", 2, 1, 5},
        {"left of 0", -3, 2, 6},
        {"past the right edge", 6, 0, 9},
        {"over both edges", -2, 3, 20},
        {"above", 1, -1, 5},
        {"below", 1, 4, 5},
        {"right of the image", 10, 0, 4},
        {"ends before 0", -6, 0, 6},
        {"zero count", 1, 1, 0},
        {"negative count", 1, 1, -4},
        {"far left, huge count", INT32_MIN, 2, INT32_MAX},
    };
    std::mt19937 random(11);
    const std::vector<cRGBAPixel> span = RandomPremultiplied(random, 24);
    for (const cRowCase& c : cases) {
        cRectOpsTestImage image(10, 4, 5);
        std::vector<cRGBAPixel> expected = image.pixels;
        // A row above or below the image leaves the loop at once through the y test, so expected
        // stays as the image was.
        for (int64_t x = 0; x < 10 && c.y >= 0 && c.y < 4; ++x) {
            const int64_t i = x - c.x;
            if (i >= 0 && i < c.count) {
                expected[c.y * 10 + x] = ColorOver(span[i], expected[c.y * 10 + x], 255);
            }
        }
        // The span has 24 pixels, so the count is held to that and the row cannot be read past its
        // end.
        ComposeRowOntoImage(span.data(), &image.image, c.x, c.y, std::min(c.count, 24));
        ExpectPixels(image.pixels, expected, 10, c.what);
    }
}

// ---- One-image operations on corners -----------------------------------------------------------------------

struct cCorners {
    const char* what;
    int32_t x0, y0, x1, y1;
};

// The image is 24 x 20: rectangles up to 256 pixels and larger ones (the fill behind switches forms there).
constexpr int32_t kImageW = 24, kImageH = 20;

// "16 x 16" has 256 pixels, the largest rectangle that FillRectBehind fills pixel by pixel, and
// "17 x 16" has 272 and goes through the table. Should kBehindTableThreshold change, these two
// need to change with it. The backwards entries name the same pixels as their sorted forms.
const cCorners kCorners[] = {
    {"inside", 2, 1, 9, 6},
    {"backwards", 9, 6, 2, 1},
    {"x backwards only", 9, 1, 2, 6},
    {"one pixel", 3, 3, 3, 3},
    {"left", -3, 2, 1, 4},
    {"right", 20, 2, 30, 4},
    {"top", 2, -5, 4, 1},
    {"bottom", 2, 17, 4, 40},
    {"16 x 16", 4, 2, 19, 17},
    {"17 x 16", 4, 2, 20, 17},
    {"past every side", -100, -100, 100, 100},
    {"right of the image", 24, 0, 30, 5},
    {"above and left", -5, -5, -1, -1},
    {"below", 0, 20, 5, 25},
    {"largest", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
    {"largest backwards", INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
};

using tOnePixelRule = std::function<cRGBAPixel(cRGBAPixel pixel, int32_t x, int32_t y)>;

// Corners are inclusive and must come in order; nothing is sorted here, and a backwards pair
// selects no pixel. They are 64 bits wide so that ExpectedInArea can pass ends worked out from
// large sizes. The rule gets image coordinates, which the checkerboards need.
std::vector<cRGBAPixel> ExpectedInCorners(const cRectOpsTestImage& image, int64_t x0, int64_t y0, int64_t x1,
                                          int64_t y1, const tOnePixelRule& rule) {
    std::vector<cRGBAPixel> out = image.pixels;
    const int32_t w = image.image.mWidth;
    for (int32_t y = 0; y < image.image.mHeight; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1) {
                out[size_t(y) * w + x] = rule(out[size_t(y) * w + x], x, y);
            }
        }
    }
    return out;
}

// Bytes in the order b, g, r, a. No colour byte is above the alpha of 128, so this is a proper
// premultiplied colour and sums with it stay within 255.
const cRGBAPixel kHalfRed = {10, 20, 128, 128};

// Each byte is the colour plus what the colour lets through. For kHalfRed over a blue of 255 that
// is 10 + 127 = 137. No limit to 255 is applied, as two premultiplied pixels cannot pass it.
cRGBAPixel OverRule(cRGBAPixel p, cRGBAPixel colour) {
    const uint8_t* c = reinterpret_cast<const uint8_t*>(&colour);
    uint8_t* b = reinterpret_cast<uint8_t*>(&p);
    for (int32_t i = 0; i < 4; ++i) {
        b[i] = uint8_t(c[i] + RectOpsMul255(b[i], 255 - colour.a));
    }
    return p;
}

// The mirror of OverRule: the pixel stays whole and the colour is scaled by 255 - a. An opaque
// colour behind alpha 128 adds 127 to the alpha, which gives 255.
cRGBAPixel BehindRule(cRGBAPixel p, cRGBAPixel colour) {
    const uint8_t* c = reinterpret_cast<const uint8_t*>(&colour);
    uint8_t* b = reinterpret_cast<uint8_t*>(&p);
    const int32_t a = p.a;
    for (int32_t i = 0; i < 4; ++i) {
        b[i] = uint8_t(b[i] + RectOpsMul255(c[i], 255 - a));
    }
    return p;
}

struct cCornerOperation {
    const char* what;
    std::function<void(cRGBABlock&, const cCorners&)> run;
    tOnePixelRule rule;
};

// The colours are static because the lambdas capture nothing, and a lambda without captures can
// still name a static variable. It also keeps the addresses passed to the fills valid for as long
// as the table is used.
const std::vector<cCornerOperation>& CornerOperations() {
    static const cRGBAPixel fill = {1, 2, 3, 200};
    // Alpha 0 with a red of 90 is not a premultiplied colour. It shows that FillRectOver stops at
    // alpha 0 and does not add the red byte.
    static const cRGBAPixel clearRed = {0, 0, 90, 0};
    static const cRGBAPixel opaque = {5, 6, 7, 255};
    static const std::vector<cCornerOperation> operations = {
        {"FillRect", [](auto& image, auto& c) { image.FillRect(c.x0, c.y0, c.x1, c.y1, &fill); },
         [](cRGBAPixel, int32_t, int32_t) { return fill; }},
        {"FillRectOver half", [](auto& image, auto& c) { image.FillRectOver(c.x0, c.y0, c.x1, c.y1, &kHalfRed); },
         [](cRGBAPixel p, int32_t, int32_t) { return OverRule(p, kHalfRed); }},
        {"FillRectOver opaque", [](auto& image, auto& c) { image.FillRectOver(c.x0, c.y0, c.x1, c.y1, &opaque); },
         [](cRGBAPixel, int32_t, int32_t) { return opaque; }},
        {"FillRectOver alpha 0 with colour bytes",
         [](auto& image, auto& c) { image.FillRectOver(c.x0, c.y0, c.x1, c.y1, &clearRed); },
         [](cRGBAPixel p, int32_t, int32_t) { return p; }},
        {"FillRectBehind", [](auto& image, auto& c) { image.FillRectBehind(c.x0, c.y0, c.x1, c.y1, &kHalfRed); },
         [](cRGBAPixel p, int32_t, int32_t) { return BehindRule(p, kHalfRed); }},
        {"FillRectBehind opaque", [](auto& image, auto& c) { image.FillRectBehind(c.x0, c.y0, c.x1, c.y1, &opaque); },
         [](cRGBAPixel p, int32_t, int32_t) { return BehindRule(p, opaque); }},
        {"InvertRect", [](auto& image, auto& c) { image.InvertRect(c.x0, c.y0, c.x1, c.y1); },
         [](cRGBAPixel p, int32_t, int32_t) {
             return cRGBAPixel{uint8_t(p.a - p.b), uint8_t(p.a - p.g), uint8_t(p.a - p.r), p.a};
         }},
        {"ThresholdRect", [](auto& image, auto& c) { image.ThresholdRect(c.x0, c.y0, c.x1, c.y1); },
         [](cRGBAPixel p, int32_t, int32_t) {
             return p.b + p.g + p.r < 384 ? cRGBAPixel{255, 255, 255, 255} : cRGBAPixel{0, 0, 0, 255};
         }},
    };
    return operations;
}

// The reference gets sorted corners while the operation gets them as listed, so the sorting itself
// is under test.
TEST(RectOpsCorners, EveryOperationSortsAndClipsItsCorners) {
    uint32_t seed = 100;
    for (const cCornerOperation& op : CornerOperations()) {
        for (const cCorners& c : kCorners) {
            cRectOpsTestImage image(kImageW, kImageH, seed++);
            const std::vector<cRGBAPixel> expected = ExpectedInCorners(
                image, std::min(c.x0, c.x1), std::min(c.y0, c.y1), std::max(c.x0, c.x1), std::max(c.y0, c.y1), op.rule);
            op.run(image.image, c);
            ExpectPixels(image.pixels, expected, kImageW, std::string(op.what) + ", " + c.what);
        }
        cRectOpsTestImage image(4, 4, 1);
        const std::vector<cRGBAPixel> before = image.pixels;
        // A 0 x 0 image has no pixel to address, so the operations must return without touching
        // memory.
        cRGBABlock empty(0, 0);
        op.run(empty, {"empty image", 0, 0, 3, 3});
        ExpectPixels(image.pixels, before, 4, op.what);
    }
}

// FillRectInClip has no null test of its own; it passes the value on to FillRect, which makes it.
TEST(RectOpsCorners, NullValueFillsNothing) {
    cRectOpsTestImage image(4, 4, 1);
    const std::vector<cRGBAPixel> before = image.pixels;
    image.image.FillRect(0, 0, 3, 3, nullptr);
    image.image.FillRectOver(0, 0, 3, 3, nullptr);
    image.image.FillRectBehind(0, 0, 3, 3, nullptr);
    image.image.FillRectInClip(0, 0, 3, 3, nullptr, 0, 0, 3, 3);
    ExpectPixels(image.pixels, before, 4, "null value");
}

// The per-pixel form (up to 256 pixels) and the table form give the same pixels where both rectangles lie.
TEST(RectOpsCorners, FillBehindFormsAgree) {
    // Runs once with the vector code as the machine allows it and once with it switched off, since
    // the table form may take another path in each.
    for (bool plain : {false, true}) {
        cSwitchGuard guard;
        if (plain) {
            nOS::SetUseSSE(false);
        }
        cRectOpsTestImage small(kImageW, kImageH, 9);
        cRectOpsTestImage large(kImageW, kImageH, 9);
        // 2 to 17 is 16 columns, so this fill has 256 pixels and goes pixel by pixel. The next one
        // is a column wider, has 272 and goes through the table. Column 18 is left out of the
        // comparison, because just one of them covers it.
        small.image.FillRectBehind(2, 2, 17, 17, &kHalfRed);
        large.image.FillRectBehind(2, 2, 18, 17, &kHalfRed);
        for (int32_t y = 2; y <= 17; ++y) {
            for (int32_t x = 2; x <= 17; ++x) {
                ASSERT_EQ(small.At(x, y), large.At(x, y)) << x << ", " << y;
            }
        }
    }
}

// The first pixel sums to 0 whatever its alpha, so it becomes white. The second sums to exactly
// 384, the first value that gives black.
TEST(RectOpsCorners, ThresholdTurnsTransparentIntoOpaqueWhite) {
    cRectOpsTestImage image(2, 1, 1);
    image.At(0, 0) = {0, 0, 0, 0};
    image.At(1, 0) = {128, 128, 128, 255};
    image.image.ThresholdRect(0, 0, 1, 0);
    EXPECT_EQ(RectOpsWord(image.At(0, 0)), 0xFFFFFFFFu);
    EXPECT_EQ(RectOpsWord(image.At(1, 0)), 0xFF000000u);
}

TEST(RectOpsCorners, FillInClipFillsTheIntersectionOnly) {
    struct cInClip {
        const char* what;
        cCorners rect;
        cClip clip;
        bool fills;
    };
    // "overlap" leaves (5, 2) - (10, 6), and "touching corners" the single pixel (5, 5). The
    // backwards cases must fill nothing, unlike FillRect, which would sort them. In the last case
    // columns 22 and 23 exist but row 22 does not, as the image has 20 rows.
    const cInClip cases[] = {
        {"overlap", {"", 2, 2, 10, 8}, {5, 0, 30, 6}, true},
        {"rect inside clip", {"", 3, 3, 6, 6}, {0, 0, 23, 19}, true},
        {"clip inside rect", {"", -5, -5, 40, 40}, {4, 5, 8, 9}, true},
        {"disjoint", {"", 0, 0, 3, 3}, {5, 5, 9, 9}, false},
        {"touching corners", {"", 0, 0, 5, 5}, {5, 5, 9, 9}, true},
        {"rect backwards", {"", 10, 8, 2, 2}, {0, 0, 23, 19}, false},
        {"clip backwards", {"", 2, 2, 10, 8}, {23, 19, 0, 0}, false},
        {"intersection outside the image", {"", 20, 20, 30, 30}, {22, 22, 40, 40}, false},
    };
    const cRGBAPixel value = {9, 9, 9, 9};
    for (const cInClip& c : cases) {
        cRectOpsTestImage image(kImageW, kImageH, 4);
        const std::vector<cRGBAPixel> expected =
            c.fills ? ExpectedInCorners(image, std::max(c.rect.x0, c.clip.x0), std::max(c.rect.y0, c.clip.y0),
                                        std::min(c.rect.x1, c.clip.x1), std::min(c.rect.y1, c.clip.y1),
                                        [&](cRGBAPixel, int32_t, int32_t) { return value; })
                    : image.pixels;
        image.image.FillRectInClip(c.rect.x0, c.rect.y0, c.rect.x1, c.rect.y1, &value, c.clip.x0, c.clip.y0, c.clip.x1,
                                   c.clip.y1);
        ExpectPixels(image.pixels, expected, kImageW, c.what);
    }
}

// ---- One-image operations on origin and size ---------------------------------------------------------------

struct cArea {
    const char* what;
    int32_t x, y, width, height;
};

// The same sides as in kCorners, now as origin and size, with sizes of 0 and below added. "ends
// before 0" covers columns -4 to -1 and so just misses the image.
const cArea kAreas[] = {
    {"inside", 3, 2, 6, 5},
    {"left", -4, 3, 7, 4},
    {"right", 20, 3, 9, 4},
    {"top", 2, -6, 5, 9},
    {"bottom", 2, 15, 5, 9},
    {"past every side", -50, -50, 200, 200},
    {"whole image, table form", 0, 0, kImageW, kImageH},
    {"zero width", 3, 3, 0, 4},
    {"zero height", 3, 3, 4, 0},
    {"negative width", 8, 3, -4, 4},
    {"negative height", 3, 8, 4, -4},
    {"right of the image", 24, 0, 4, 4},
    {"ends before 0", -4, -4, 4, 4},
    {"largest", 0, 0, INT32_MAX, INT32_MAX},
    {"largest from far left", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
};

// Turns origin and size into inclusive corners. The ends are formed in 64 bits, where x 20 and
// width 9 give 28; the walk over the image then stops at column 23 by itself.
std::vector<cRGBAPixel> ExpectedInArea(const cRectOpsTestImage& image, const cArea& a, const tOnePixelRule& rule) {
    if (a.width <= 0 || a.height <= 0) {
        return image.pixels;
    }
    return ExpectedInCorners(image, a.x, a.y, int64_t(a.x) + a.width - 1, int64_t(a.y) + a.height - 1, rule);
}

// One colour is opaque and the other has alpha 0x80 with no colour byte above it. Behind the
// opaque one any pixel ends at alpha 255, behind the other it may stay translucent, so a mix-up of
// the two shows in the alpha as well.
constexpr uint32_t kColor1 = 0xFF204060u;
constexpr uint32_t kColor2 = 0x80402010u;

// Colour 1 lies at (0, 0) and at (16, 16), colour 2 at (16, 0) and at (0, 16). Positions count
// from the image's corner, so a rectangle starting at (3, 2) continues the same pattern.
cRGBAPixel Checker(cRGBAPixel p, int32_t x, int32_t y) {
    return BehindRule(p, RectOpsPixel(((x + (y & 16)) & 16) != 0 ? kColor2 : kColor1));
}

void TestClipBackground(uint32_t* color1, uint32_t* color2) {
    *color1 = kColor1;
    *color2 = kColor2;
}

struct cAreaOperation {
    const char* what;
    std::function<void(cRGBABlock*, const cArea&)> run;
    tOnePixelRule rule;
};

const std::vector<cAreaOperation>& AreaOperations() {
    // The extra bits 0x21 lie outside kBackgroundMask: 0x29 masked with 0x18 leaves 0x08, so the
    // background must still be plain.
    static const cBackgroundSettings plain = {kColor1, kColor2, kBackgroundPlain | 0x21};
    static const cBackgroundSettings checker = {kColor1, kColor2, kBackgroundCheckerboard};
    static const cBackgroundSettings both = {kColor1, kColor2, kBackgroundMask};
    static const cBackgroundSettings none = {kColor1, kColor2, 0};
    // The local rules are copied into the static table, so they may go away when this function
    // returns.
    const tOnePixelRule keep = [](cRGBAPixel p, int32_t, int32_t) { return p; };
    const tOnePixelRule opaque = [](cRGBAPixel p, int32_t, int32_t) { return cRGBAPixel{p.b, p.g, p.r, 255}; };
    const tOnePixelRule behind1 = [](cRGBAPixel p, int32_t, int32_t) { return BehindRule(p, RectOpsPixel(kColor1)); };
    static const std::vector<cAreaOperation> operations = {
        // A member cannot be called on null; the null row below reaches only the free functions.
        {"SetAlphaRect",
         [](auto image, auto& a) {
             if (image != nullptr) {
                 image->SetAlphaRect(a.x, a.y, a.width, a.height, 77);
             }
         },
         [](cRGBAPixel p, int32_t, int32_t) {
             return cRGBAPixel{p.b, p.g, p.r, 77};
         }},
        {"ApplyBackground plain",
         [](auto image, auto& a) { ApplyBackground(image, a.x, a.y, a.width, a.height, &plain); }, behind1},
        {"ApplyBackground checkerboard",
         [](auto image, auto& a) { ApplyBackground(image, a.x, a.y, a.width, a.height, &checker); }, Checker},
        {"ApplyBackground both bits",
         [](auto image, auto& a) { ApplyBackground(image, a.x, a.y, a.width, a.height, &both); }, keep},
        {"ApplyBackground no bits",
         [](auto image, auto& a) { ApplyBackground(image, a.x, a.y, a.width, a.height, &none); }, keep},
        {"ApplyClipBackground plain",
         [](auto image, auto& a) { ApplyClipBackground(image, a.x, a.y, a.width, a.height, kBackgroundPlain); },
         behind1},
        {"ApplyClipBackground checkerboard",
         [](auto image, auto& a) {
             // 0x40 lies outside the mask as well and must not turn the checkerboard into the
             // opaque case.
             ApplyClipBackground(image, a.x, a.y, a.width, a.height, kBackgroundCheckerboard | 0x40);
         },
         Checker},
        {"ApplyClipBackground both bits",
         [](auto image, auto& a) { ApplyClipBackground(image, a.x, a.y, a.width, a.height, kBackgroundMask); }, opaque},
        {"ApplyClipBackground no bits",
         [](auto image, auto& a) { ApplyClipBackground(image, a.x, a.y, a.width, a.height, 0); }, opaque},
    };
    return operations;
}

// The lookup is shared by the whole process, so it is installed before each test of this fixture
// and taken out afterwards. Tests that run later then see the default colours of 0 again.
class RectOpsArea : public ::testing::Test {
protected:
    void SetUp() override { SetClipBackgroundLookup(&TestClipBackground); }
    void TearDown() override { SetClipBackgroundLookup(nullptr); }
};

TEST_F(RectOpsArea, EveryOperationClipsItsRectangle) {
    uint32_t seed = 500;
    for (const cAreaOperation& op : AreaOperations()) {
        for (const cArea& a : kAreas) {
            // 24 x 20: the checkerboard shows both colours on both kinds of band.
            cRectOpsTestImage image(kImageW, kImageH, seed++);
            // Computed from the untouched image, before the operation runs on it.
            const std::vector<cRGBAPixel> expected = ExpectedInArea(image, a, op.rule);
            op.run(&image.image, a);
            ExpectPixels(image.pixels, expected, kImageW, std::string(op.what) + ", " + a.what);
        }
        // The free functions must accept a null image; ClipArea turns it away before a pixel is
        // looked at.
        op.run(nullptr, {"null", 0, 0, 4, 4});
    }
}

TEST_F(RectOpsArea, ClipBackgroundWithoutLookupLeavesPixels) {
    // SetUp has already installed the test colours, so they have to be taken out here. Null stands
    // for the default lookup and colours of 0, which add nothing behind a pixel in either the
    // plain or the checkerboard form.
    SetClipBackgroundLookup(nullptr);
    cRectOpsTestImage image(20, 20, 8);
    const std::vector<cRGBAPixel> before = image.pixels;
    ApplyClipBackground(&image.image, 0, 0, 20, 20, kBackgroundPlain);
    ApplyClipBackground(&image.image, 0, 0, 20, 20, kBackgroundCheckerboard);
    ExpectPixels(image.pixels, before, 20, "no clip background");
}

// The colour bytes are expected to stay exactly as they are and are not rescaled to the new alpha.
// The call on the 0 x 0 image at the end must simply return.
TEST(RectOpsAlpha, SetAlphaTouchesEveryPixelsAlphaOnly) {
    cRectOpsTestImage image(7, 5, 3);
    std::vector<cRGBAPixel> expected = image.pixels;
    for (cRGBAPixel& p : expected) {
        p.a = 200;
    }
    image.image.SetAlpha(200);
    ExpectPixels(image.pixels, expected, 7, "SetAlpha");
    cRGBABlock empty(0, 0);
    empty.SetAlpha(1);
}

// ---- Two-image operations on the same rectangle ------------------------------------------------------------

cRGBAPixel TintRule(cRGBAPixel s, cRGBAPixel d, int32_t x, int32_t y, int32_t k1, int32_t k2) {
    if (s.a == 0) {
        return d;
    }
    const int32_t k = ((y / 5) % 2 == 1) == ((x / 5) % 2 == 1) ? k1 : k2;
    uint8_t* b = reinterpret_cast<uint8_t*>(&s);
    for (int32_t i = 0; i < 3; ++i) {
        int32_t c = s.a == 255 ? b[i] : b[i] * 255 / s.a;
        c = std::max(0, c - k);
        b[i] = uint8_t(s.a == 255 ? c : RectOpsMul255(c, s.a));
    }
    return s;
}

TEST(RectOpsTint, DarkensTheSameRectangleOfEachImage) {
    uint32_t seed = 900;
    for (const cArea& a : kAreas) {
        // The source is narrower and taller than the destination: the rectangle is cut to both.
        cRectOpsTestImage source(18, 24, seed++);
        cRectOpsTestImage destination(kImageW, kImageH, seed++);
        std::vector<cRGBAPixel> expected = destination.pixels;
        for (int64_t y = 0; y < kImageH; ++y) {
            // The source has 18 columns and the destination 20 rows, so the part common to both is
            // 18 x 20. Columns 18 to 23 of the destination must stay, even where the rectangle
            // covers them.
            for (int64_t x = 0; x < 18; ++x) {
                if (x >= a.x && y >= a.y && x < int64_t(a.x) + a.width && y < int64_t(a.y) + a.height) {
                    // 51 and 153 are the byte steps for the fractions 0.2 and 0.6 passed below, as
                    // 0.2 x 255 and 0.6 x 255.
                    expected[y * kImageW + x] = TintRule(source.At(int32_t(x), int32_t(y)), expected[y * kImageW + x],
                                                         int32_t(x), int32_t(y), 51, 153);
                }
            }
        }
        destination.image.ComposeCheckeredTint(&source.image, a.x, a.y, a.width, a.height, 0.2, 0.6);
        ExpectPixels(destination.pixels, expected, kImageW, a.what);
    }
}

// White drops to 255 - 51 = 204 on the squares that take the first step and to 255 - 153 = 102 on
// the others. (4, 4) is the last pixel of the first square, and (5, 5) opens the next square with
// matching parities.
TEST(RectOpsTint, SquareAtOriginTakesTheFirstDarkening) {
    cRectOpsTestImage source(10, 10, 1);
    cRectOpsTestImage destination(10, 10, 2);
    for (cRGBAPixel& p : source.pixels) {
        p = {255, 255, 255, 255};
    }
    source.At(9, 9) = {0, 0, 0, 0};
    // Saved before the call, since the destination is changed in place and this pixel has to be
    // compared with its earlier value.
    const cRGBAPixel kept = destination.At(9, 9);
    destination.image.ComposeCheckeredTint(&source.image, 0, 0, 10, 10, 0.2, 0.6);
    EXPECT_EQ(destination.At(0, 0), (cRGBAPixel{204, 204, 204, 255}));
    EXPECT_EQ(destination.At(4, 4), (cRGBAPixel{204, 204, 204, 255}));
    EXPECT_EQ(destination.At(5, 0), (cRGBAPixel{102, 102, 102, 255}));
    EXPECT_EQ(destination.At(0, 5), (cRGBAPixel{102, 102, 102, 255}));
    EXPECT_EQ(destination.At(5, 5), (cRGBAPixel{204, 204, 204, 255}));
    EXPECT_EQ(destination.At(9, 9), kept) << "a transparent source pixel leaves the destination";
}

// ---- Checkerboard composition ------------------------------------------------------------------------------

std::vector<cRGBAPixel> ExpectedCheckerboard(const cRectOpsTestImage& image, uint32_t a, uint32_t b, int32_t n) {
    return ExpectedInCorners(image, 0, 0, INT32_MAX, INT32_MAX, [&](cRGBAPixel p, int32_t x, int32_t y) {
        // An odd band is shifted by one square, so with n 8 the pixel (0, 8) counts as position 8,
        // square 1, colour b. The 64-bit type keeps x + shift in range for large n.
        const int64_t shift = (y / n) % 2 == 1 ? n : 0;
        return BehindRule(p, RectOpsPixel(((x + shift) / n) % 2 == 1 ? b : a));
    });
}

// Behind a fully transparent pixel the colour appears unchanged, so the four corner squares can be
// checked against plain numbers before random pixels are used.
TEST(RectOpsCheckerboard, SquaresAlternateAcrossRowsAndBands) {
    constexpr uint32_t kA = 0xFFFFFFFFu, kB = 0xFF000000u;
    cRectOpsTestImage clear(20, 20, 1);
    std::fill(clear.pixels.begin(), clear.pixels.end(), cRGBAPixel{0, 0, 0, 0});
    clear.image.CompositeOnCheckerboard(kA, kB, 8);
    EXPECT_EQ(RectOpsWord(clear.At(0, 0)), kA);
    EXPECT_EQ(RectOpsWord(clear.At(8, 0)), kB);
    EXPECT_EQ(RectOpsWord(clear.At(8, 8)), kA);
    EXPECT_EQ(RectOpsWord(clear.At(0, 8)), kB);

    uint32_t seed = 40;
    // 23 and 19 are not multiples of 3, 8 or 16, so squares are cut at the right and bottom edges.
    // From 25 upward the image fits into one square and takes just the first colour.
    for (int32_t n : {1, 3, 8, 16, 25, 1000, INT32_MAX}) {
        // The colours change from call to call on one thread, so the kept tables are rebuilt each
        // time. The pair of zeros follows other colours, so entries left over from them would
        // show.
        for (auto colours : {std::pair{kA, kB}, std::pair{0x80402010u, 0x40102030u}, std::pair{0u, 0u}}) {
            cRectOpsTestImage image(23, 19, seed++);
            const std::vector<cRGBAPixel> expected = ExpectedCheckerboard(image, colours.first, colours.second, n);
            image.image.CompositeOnCheckerboard(colours.first, colours.second, n);
            ExpectPixels(image.pixels, expected, 23, "square size " + std::to_string(n));
        }
    }
    cRectOpsTestImage image(5, 5, 2);
    const std::vector<cRGBAPixel> before = image.pixels;
    // A size of 0 must be turned away before it is used as a divisor.
    image.image.CompositeOnCheckerboard(kA, kB, 0);
    image.image.CompositeOnCheckerboard(kA, kB, -4);
    cRGBABlock empty(0, 0);
    empty.CompositeOnCheckerboard(kA, kB, 4);
    ExpectPixels(image.pixels, before, 5, "square size 0 or less");
}

// Callers on two threads with different colours each get their own colours.
TEST(RectOpsCheckerboard, ThreadsWithDifferentColoursDoNotMix) {
    // Each thread draws on images of its own, so the tables are what the two could share. With
    // shared tables, one thread could rebuild the entries while the other was adding them. The
    // work repeats up to 100 times to give such a clash a chance, and stops at the first wrong
    // image.
    auto work = [](uint32_t a, uint32_t b, uint32_t seed, bool* ok) {
        *ok = true;
        for (int32_t round = 0; round < 100 && *ok; ++round) {
            cRectOpsTestImage image(32, 16, seed + round);
            const std::vector<cRGBAPixel> expected = ExpectedCheckerboard(image, a, b, 4);
            image.image.CompositeOnCheckerboard(a, b, 4);
            *ok = image.pixels == expected;
        }
    };
    bool ok1 = false, ok2 = false;
    std::thread first(work, 0xFF102030u, 0xFF405060u, 1, &ok1);
    std::thread second(work, 0xFFA0B0C0u, 0x80000000u, 1000, &ok2);
    // Both threads must have ended before the flags are read, because they write to local
    // variables of this test.
    first.join();
    second.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}

} // namespace
