/*
 * Copies, blends, fills and recolours rectangles of 32-bit pixels. A rectangle call first turns
 * its arguments into a tArea (one image) or a tPlacement (source and destination) through the clip
 * helpers, and the row loops index pixels without further checks because they start after such a
 * helper has returned true. Copies end in CopyPlacement, blends in BlendPlacement or
 * ComposeRectPlacement, and backgrounds in a scaled-colour table or a per-pixel loop. Two things
 * outlive a call: the checkerboard tables, a pair per thread, and the process-wide lookup of the
 * clip colours, which starts with a function giving 0 and so needs no set-up.
 */
#include "image/rect_ops.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "foundation/byte_helpers.h"
#include "image/blending_modes.h"
#include "image/compositing.h"
#include "image/internal/blend_arithmetic.h"
#include "image/internal/row_copy.h"
#include "image/internal/sampling_support.h"

using nBlendArithmetic::Bytes;
using nBlendArithmetic::Mul255;
using nBlendArithmetic::Word;

namespace {

using nSampling::Usable;

// These words hold alpha in the top byte, then red, green and blue. On a little-endian machine
// they lie in memory as b, g, r, a, which is why byte 3 of a pixel is read as alpha further down.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// Up to this many pixels the fill behind works pixel by pixel; above it a table pays off.
constexpr int64_t kBehindTableThreshold = 256;
// Rows shorter than this are copied pixel by pixel, longer ones as a block.
constexpr int64_t kBlockCopyPixels = 8;

// No bounds are checked here, so x and y must already be clipped. With y in 64 bits the product y
// x mWidth is formed in 64 bits too. The block is const but its pixels are not, which lets one
// helper serve reading and writing.
cRGBAPixel* PixelAt(const cRGBABlock* image, int64_t x, int64_t y) {
    return image->mPixels + y * image->mWidth + x;
}

// memcpy moves the four bytes without treating a pixel as an integer through a cast pointer, which
// the aliasing rules of the language do not allow.
void StoreWord(cRGBAPixel* pixel, uint32_t word) {
    std::memcpy(pixel, &word, 4);
}

cRGBAPixel PixelOf(uint32_t word) {
    cRGBAPixel pixel;
    std::memcpy(&pixel, &word, 4);
    return pixel;
}

// A rectangle of one image, already clipped to it.
struct tArea {
    // Filled in when a clip helper returns true and unset before that. Width and height are then
    // at least 1, and the rectangle lies wholly inside the image.
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// A rectangle placed from a source onto a destination, clipped to both.
struct tPlacement {
    // One size serves both images, because clipping cuts the same pixels from the source and from
    // the destination.
    int32_t sx;
    int32_t sy;
    int32_t dx;
    int32_t dy;
    int32_t width;
    int32_t height;
};

// One axis of a placement: cuts [0, size) so that source start + i and destination start + i stay inside both
// images and inside [clipLow, clipHigh] of the destination. False when nothing is left.
bool ClipAxis(int64_t& sourceStart, int64_t& destinationStart, int64_t& size, int64_t sourceLimit,
              int64_t destinationLimit, int64_t clipLow, int64_t clipHigh) {
    // low and high are offsets from the two starts, so a cut on one side moves both starts alike.
    // With source start -3, destination start 2, size 4 and limits 9 and 11, low is 3 and high is
    // 4: source column 0 lands on destination column 5 and the size is 1. With size 3, high equals
    // low and nothing is left.
    int64_t low = std::max({int64_t(0), -sourceStart, -destinationStart, clipLow - destinationStart});
    int64_t high = std::min(
        {size, sourceLimit - sourceStart, destinationLimit - destinationStart, clipHigh + 1 - destinationStart});
    // A clip range given backwards ends here as well: clipLow 6 with clipHigh 2 makes low at least
    // 6 - start and high at most 3 - start.
    if (high <= low) {
        return false;
    }
    sourceStart += low;
    destinationStart += low;
    size = high - low;
    return true;
}

// Clips a placement to both images and to the inclusive clip rectangle of the destination.
bool ClipPlacement(const cRGBABlock* source, const cRGBABlock* destination, int64_t sx, int64_t sy, int64_t dx,
                   int64_t dy, int64_t width, int64_t height, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                   tPlacement& out) {
    if (!Usable(source) || !Usable(destination) || width <= 0 || height <= 0) {
        return false;
    }
    if (!ClipAxis(sx, dx, width, source->mWidth, destination->mWidth, x0, x1) ||
        !ClipAxis(sy, dy, height, source->mHeight, destination->mHeight, y0, y1)) {
        return false;
    }
    // Narrowing loses nothing here, since clipped starts and sizes lie between 0 and an image
    // dimension.
    out = {int32_t(sx), int32_t(sy), int32_t(dx), int32_t(dy), int32_t(width), int32_t(height)};
    return true;
}

bool ClipPlacement(const cRGBABlock* source, const cRGBABlock* destination, int64_t sx, int64_t sy, int64_t dx,
                   int64_t dy, int64_t width, int64_t height, tPlacement& out) {
    // A quarter of the 64-bit range stands for "no clip": far beyond any 32-bit position, yet with
    // room for ClipAxis to add 1 and subtract a start without overflow.
    return ClipPlacement(source, destination, sx, sy, dx, dy, width, height, INT64_MIN / 4, INT64_MIN / 4,
                         INT64_MAX / 4, INT64_MAX / 4, out);
}

// Clips the inclusive corners (x0, y0) - (x1, y1), already ordered, to the image.
bool ClipCorners(const cRGBABlock* image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, tArea& out) {
    if (!Usable(image)) {
        return false;
    }
    // The corners are inclusive, so the last valid column is mWidth - 1 and the size needs the + 1
    // below: corners -3 and 1 become 0 and 1, a width of 2.
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, image->mWidth - 1);
    y1 = std::min<int64_t>(y1, image->mHeight - 1);
    if (x0 > x1 || y0 > y1) {
        return false;
    }
    out = {int32_t(x0), int32_t(y0), int32_t(x1 - x0 + 1), int32_t(y1 - y0 + 1)};
    return true;
}

// Corners in any order.
bool ClipSortedCorners(const cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, tArea& out) {
    return ClipCorners(image, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), out);
}

bool ClipArea(const cRGBABlock* image, int32_t x, int32_t y, int32_t width, int32_t height, tArea& out) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    // The sum is formed in 64 bits because x + width may pass the 32-bit range, and the - 1 makes
    // an inclusive corner of it. In an image 24 wide, x 20 and width 9 give 28, which ClipCorners
    // cuts to 23.
    return ClipCorners(image, x, y, int64_t(x) + width - 1, int64_t(y) + height - 1, out);
}

// Calls work(row, y) for each row of the area, row pointing at its first pixel.
template <typename tWork> void ForEachAreaRow(const cRGBABlock* image, const tArea& area, tWork work) {
    // work gets the y of the image and not the row number within the area, since CheckerBehind
    // places its squares by image position.
    for (int32_t j = 0; j < area.height; ++j) {
        work(PixelAt(image, area.x, area.y + j), area.y + j);
    }
}

// Entry a holds the colour scaled by (255 - a) / 255, each byte rounded as mul255. For a premultiplied pixel P,
// P + entry[P.A] as 32-bit words is P with the colour laid behind it (no byte carries into the next).
struct tBehindTable {
    uint32_t color = 0;
    uint32_t entries[256] = {};

    const uint32_t* For(uint32_t newColor) {
        // The entries are kept while the colour repeats, so the products are paid for once per
        // colour change. A rebuild overwrites the array handed out earlier, which is why two
        // colours in use together need two tables.
        if (newColor != color) {
            const uint8_t* c = reinterpret_cast<const uint8_t*>(&newColor);
            for (int32_t a = 0; a < 256; ++a) {
                uint8_t e[4];
                for (int32_t i = 0; i < 4; ++i) {
                    e[i] = uint8_t(Mul255(c[i], 255 - a));
                }
                std::memcpy(&entries[a], e, 4);
            }
            color = newColor;
        }
        return entries;
    }
};

// The two checkerboard tables, one set per thread so that callers on several threads never rebuild each other's
// tables. Zero tables belong to colour 0, which is where they start.
tBehindTable& CheckerTable(int32_t which) {
    thread_local tBehindTable tables[2];
    return tables[which];
}

// One 32-bit addition does the work of four byte additions as long as the pixel is premultiplied:
// a byte of at most alpha plus an entry byte of at most 255 - alpha cannot pass 255. A larger byte
// would carry into its neighbour.
void AddBehind(cRGBAPixel* pixel, const uint32_t* table) {
    StoreWord(pixel, Word(pixel) + table[pixel->a]);
}

// True when rows of count pixels at a and at b share no byte.
bool RowsApart(const cRGBAPixel* a, const cRGBAPixel* b, int64_t count) {
    // Addresses are compared as integers because the order of pointers into different arrays is
    // not defined. Rows that merely touch count as apart.
    const uintptr_t x = reinterpret_cast<uintptr_t>(a);
    const uintptr_t y = reinterpret_cast<uintptr_t>(b);
    const uintptr_t bytes = uintptr_t(count) * 4;
    return x + bytes <= y || y + bytes <= x;
}

// The rows of a placement, source to destination. When both are the same pixels and the destination lies below,
// rows go bottom up and short rows backwards, so an overlapping copy reads every pixel before it is written.
void CopyPlacement(const cRGBABlock* source, cRGBABlock* destination, const tPlacement& p) {
    // The pixel pointers are compared and not the image objects, so two blocks over the same
    // pixels are recognised too.
    const bool sameImage = source->mPixels == destination->mPixels;
    const bool bottomUp = sameImage && p.dy > p.sy;
    const bool backwards = sameImage && p.dy == p.sy && p.dx > p.sx;
    for (int32_t k = 0; k < p.height; ++k) {
        // Moving 4 rows from y 0 to y 1 takes them in the order 3, 2, 1, 0, so row 1 is read
        // before row 0 is written over it. Top down, row 1 would already hold row 0 when its turn
        // came.
        const int32_t j = bottomUp ? p.height - 1 - k : k;
        const cRGBAPixel* from = PixelAt(source, p.sx, p.sy + j);
        cRGBAPixel* to = PixelAt(destination, p.dx, p.dy + j);
        // The vector copy is kept for rows that share no byte. Long rows that overlap go to
        // CopyBytes below, which therefore has to cope with overlap in both directions; backwards
        // is not consulted there.
        if (p.width >= 8 && HasAvx2() && RowsApart(to, from, p.width)) {
            CopyApartRowAvx2(to, from, p.width);
        } else if (p.width >= kBlockCopyPixels) {
            CopyBytes(to, from, int64_t(p.width) * 4);
        } else if (backwards) {
            // In a shift to the right the pixels still to be read lie to the left of the one being
            // written, so the walk starts at the right end. From the left, the first pixels would
            // be repeated along the row.
            for (int32_t i = p.width - 1; i >= 0; --i) {
                to[i] = from[i];
            }
        } else {
            for (int32_t i = 0; i < p.width; ++i) {
                to[i] = from[i];
            }
        }
    }
}

void BlendPlacement(const cRGBABlock* source, cRGBABlock* destination, const tPlacement& p, int32_t opacity) {
    tBlendSpanKernel kernel = GetBlendingModeSpanKernel(kBlendColor);
    for (int32_t j = 0; j < p.height; ++j) {
        kernel(PixelAt(source, p.sx, p.sy + j), PixelAt(destination, p.dx, p.dy + j), p.width, opacity);
    }
}

void ComposeRectPlacement(const cRGBABlock* source, cRGBABlock* destination, const tPlacement& p, int32_t opacity) {
    // The last two arguments are the pixels between the end of one rectangle row and the start of
    // the next: an image 11 wide with a rectangle 5 wide gives 6.
    ComposeRectOver(PixelAt(destination, p.dx, p.dy), PixelAt(source, p.sx, p.sy), p.width, p.height, opacity,
                    destination->mWidth - p.width, source->mWidth - p.width);
}

// The colour behind every pixel of the area, pixel by pixel: the small-area form of the fill behind.
void FillBehindPixels(cRGBABlock* image, const tArea& area, const cRGBAPixel& colour) {
    const uint8_t* c = Bytes(&colour);
    ForEachAreaRow(image, area, [&](cRGBAPixel* row, int32_t) {
        for (int32_t i = 0; i < area.width; ++i) {
            uint8_t* p = Bytes(row + i);
            const int32_t alpha = p[3];
            // A transparent pixel takes the colour whole and an opaque one hides it, so the
            // weights are needed just between these two. An opaque colour behind alpha 128 adds
            // 127 to the alpha byte, which makes 255.
            if (alpha == 0) {
                row[i] = colour;
            } else if (alpha != 255) {
                for (int32_t b = 0; b < 4; ++b) {
                    p[b] = uint8_t(std::min(255, p[b] + Mul255(c[b], 255 - alpha)));
                }
            }
        }
    });
}

// The colour behind every pixel of the area through the shared scaled-colour table.
void FillBehindThroughTable(cRGBABlock* image, const tArea& area, const cRGBAPixel& colour) {
    cRGBAPixel* first = PixelAt(image, area.x, area.y);
    const int32_t extra = image->mWidth - area.width;
    // Start and row gap are both passed twice, so the image is its own source and is changed in
    // place.
    FillColorThroughWeights(colour, first, first, area.width, area.height, extra, extra);
}

// The 16-pixel checkerboard of the two colours behind the pixels of the area (image coordinates decide the squares).
void CheckerBehind(cRGBABlock* image, const tArea& area, uint32_t color1, uint32_t color2) {
    const uint32_t* first = CheckerTable(0).For(color1);
    const uint32_t* second = CheckerTable(1).For(color2);
    ForEachAreaRow(image, area, [&](cRGBAPixel* row, int32_t y) {
        for (int32_t i = 0; i < area.width; ++i) {
            const int32_t x = area.x + i;
            // y & 16 shifts odd bands by one square. (0, 0) gives 0 and the first colour, (16, 0)
            // and (0, 16) give 16 and the second, and (16, 16) gives 32, whose bit 16 is clear, so
            // the first again.
            AddBehind(row + i, ((x + (y & 16)) & 16) != 0 ? second : first);
        }
    });
}

// Plain or checkerboard background behind the area; false when the flags name neither.
bool LayBackground(cRGBABlock* image, const tArea& area, int32_t flags, uint32_t color1, uint32_t color2) {
    // Flags with both background bits set match neither case and reach the default, just as flags
    // with none do.
    switch (flags & kBackgroundMask) {
    case kBackgroundPlain:
        FillBehindThroughTable(image, area, PixelOf(color1));
        return true;
    case kBackgroundCheckerboard:
        CheckerBehind(image, area, color1, color2);
        return true;
    default:
        return false;
    }
}

void NoClipBackground(uint32_t* color1, uint32_t* color2) {
    *color1 = 0;
    *color2 = 0;
}

// SetClipBackgroundLookup replaces null by NoClipBackground, so the stored pointer can be called
// without a test.
std::atomic<tClipBackgroundLookup> gClipBackgroundLookup{&NoClipBackground};

// A darkening fraction as a byte step: trunc(d x 255), kept within 0-255 (not-a-number gives 0).
int32_t DarkeningStep(double d) {
    const double k = d * 255.0;
    // The negated test also holds for not-a-number, where k <= 0.0 would not. Together with the
    // limit of 255 below it keeps the conversion to int32_t in range. A fraction of 0.5 gives
    // 127.5 and so 127.
    if (!(k > 0.0)) {
        return 0;
    }
    return k >= 255.0 ? 255 : int32_t(k);
}

} // namespace

void cRGBABlock::CopyRectTo(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width,
                            int32_t height) const {
    tPlacement p;
    if (ClipPlacement(this, destination, sx, sy, dx, dy, width, height, p)) {
        CopyPlacement(this, destination, p);
    }
}

void cRGBABlock::CopyRectClipDst(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width,
                                 int32_t height) const {
    CopyRectTo(sx, sy, destination, dx, dy, width, height);
}

void cRGBABlock::CopyRectUnclipped(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy,
                                   int32_t width, int32_t height) const {
    CopyRectTo(sx, sy, destination, dx, dy, width, height);
}

void cRGBABlock::CopyRectInClip(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width,
                                int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    tPlacement p;
    if (ClipPlacement(this, destination, sx, sy, dx, dy, width, height, x0, y0, x1, y1, p)) {
        CopyPlacement(this, destination, p);
    }
}

bool cRGBABlock::CopyTo(cRGBABlock* destination) const {
    if (destination == nullptr) {
        return false;
    }
    if (mWidth != destination->mWidth || mHeight != destination->mHeight) {
        ScaleToRect(0, destination, 0, 0, 0, destination->mWidth, destination->mHeight, 0);
        return true;
    }
    // An image copied onto its own pixels, or one without pixels, needs no work and still counts
    // as success. The pixel count is multiplied in 64 bits.
    if (mPixels != nullptr && destination->mPixels != nullptr && mPixels != destination->mPixels) {
        CopyPixels32(destination->mPixels, mPixels, int64_t(mWidth) * mHeight);
    }
    return true;
}

void cRGBABlock::BlendOnto(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width,
                           int32_t height, int32_t opacity) const {
    tPlacement p;
    if (ClipPlacement(this, destination, sx, sy, dx, dy, width, height, p)) {
        BlendPlacement(this, destination, p, opacity);
    }
}

void cRGBABlock::BlendOntoInClip(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width,
                                 int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                 int32_t opacity) const {
    tPlacement p;
    if (ClipPlacement(this, destination, sx, sy, dx, dy, width, height, x0, y0, x1, y1, p)) {
        BlendPlacement(this, destination, p, opacity);
    }
}

void cRGBABlock::BlendRectTo(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width,
                             int32_t height, int32_t opacity) const {
    tPlacement p;
    if (ClipPlacement(this, destination, sx, sy, dx, dy, width, height, p)) {
        ComposeRectPlacement(this, destination, p, opacity);
    }
}

void cRGBABlock::BlendRectToInClip(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy,
                                   int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                                   int32_t y1) const {
    tPlacement p;
    if (ClipPlacement(this, destination, sx, sy, dx, dy, width, height, x0, y0, x1, y1, p)) {
        ComposeRectPlacement(this, destination, p, 255);
    }
}

void ComposeRowOntoImage(const cRGBAPixel* span, cRGBABlock* image, int32_t x, int32_t y, int32_t count) {
    if (span == nullptr || !Usable(image) || y < 0 || y >= image->mHeight) {
        return;
    }
    // From x -3 with count 6, skip is 3, start is 0 and end is 3: span pixels 3 to 5 land on
    // columns 0 to 2. The negation needs 64 bits because -INT32_MIN does not fit in 32. A count of
    // 0 or less leaves end <= start.
    int64_t skip = x < 0 ? -int64_t(x) : 0;
    int64_t end = std::min<int64_t>(int64_t(x) + count, image->mWidth);
    int64_t start = int64_t(x) + skip;
    if (end <= start) {
        return;
    }
    GetBlendingModeSpanKernel(kBlendColor)(span + skip, PixelAt(image, start, y), int32_t(end - start), 255);
}

void cRGBABlock::FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel* value) {
    tArea area;
    if (value == nullptr || !ClipSortedCorners(this, x0, y0, x1, y1, area)) {
        return;
    }
    // The value is copied out before the first write, so it may point at a pixel inside the
    // rectangle being filled.
    const uint32_t word = Word(value);
    ForEachAreaRow(this, area, [&](cRGBAPixel* row, int32_t) { FillPixels32(row, area.width, &word); });
}

void cRGBABlock::FillRectInClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel* value, int32_t clipX0,
                                int32_t clipY0, int32_t clipX1, int32_t clipY1) {
    const int32_t ix0 = std::max(x0, clipX0);
    const int32_t iy0 = std::max(y0, clipY0);
    const int32_t ix1 = std::min(x1, clipX1);
    const int32_t iy1 = std::min(y1, clipY1);
    // Disjoint, or either rectangle given backwards: nothing (FillRect would sort the corners and fill elsewhere).
    if (ix0 > ix1 || iy0 > iy1) {
        return;
    }
    FillRect(ix0, iy0, ix1, iy1, value);
}

void cRGBABlock::FillRectOver(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel* value) {
    // Alpha 0 ends here even when the colour bytes are not 0, because the formula below would add
    // them to the pixels.
    if (value == nullptr || value->a == 0) {
        return;
    }
    if (value->a == 255) {
        FillRect(x0, y0, x1, y1, value);
        return;
    }
    tArea area;
    if (!ClipSortedCorners(this, x0, y0, x1, y1, area)) {
        return;
    }
    const uint8_t* c = Bytes(value);
    const int32_t keep = 255 - value->a;
    ForEachAreaRow(this, area, [&](cRGBAPixel* row, int32_t) {
        for (int32_t i = 0; i < area.width; ++i) {
            uint8_t* p = Bytes(row + i);
            for (int32_t b = 0; b < 4; ++b) {
                // With a value byte of 10 and value alpha 128, keep is 127 and a pixel byte of 255
                // becomes 10 + 127 = 137. The minimum stops a sum over 255 from wrapping to a dark
                // byte.
                p[b] = uint8_t(std::min(255, c[b] + Mul255(p[b], keep)));
            }
        }
    });
}

void cRGBABlock::FillRectBehind(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel* value) {
    tArea area;
    if (value == nullptr || !ClipSortedCorners(this, x0, y0, x1, y1, area)) {
        return;
    }
    // 16 x 16 is 256 pixels and still goes pixel by pixel; 17 x 16 is 272 and goes through the
    // table. Both forms must give the same bytes, or the result of a fill would depend on its
    // size.
    if (int64_t(area.width) * area.height <= kBehindTableThreshold) {
        FillBehindPixels(this, area, *value);
    } else {
        FillBehindThroughTable(this, area, *value);
    }
}

void SetClipBackgroundLookup(tClipBackgroundLookup lookup) {
    gClipBackgroundLookup.store(lookup != nullptr ? lookup : &NoClipBackground);
}

void ApplyClipBackground(cRGBABlock* image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t flags) {
    tArea area;
    if (!ClipArea(image, x, y, width, height, area)) {
        return;
    }
    uint32_t color1 = 0;
    uint32_t color2 = 0;
    // The lookup runs after clipping, so it is called when there are pixels to change. The colours
    // start at 0, so one that the lookup does not set lays nothing.
    gClipBackgroundLookup.load()(&color1, &color2);
    if (!LayBackground(image, area, flags, color1, color2)) {
        image->SetAlphaRect(area.x, area.y, area.width, area.height, 255);
    }
}

void ApplyBackground(cRGBABlock* image, int32_t x, int32_t y, int32_t width, int32_t height,
                     const cBackgroundSettings* settings) {
    tArea area;
    if (settings != nullptr && ClipArea(image, x, y, width, height, area)) {
        LayBackground(image, area, settings->mFlags, settings->mColor1, settings->mColor2);
    }
}

void cRGBABlock::SetAlpha(uint8_t value) {
    SetAlphaRect(0, 0, mWidth, mHeight, value);
}

void cRGBABlock::SetAlphaRect(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t value) {
    tArea area;
    if (!ClipArea(this, x, y, width, height, area)) {
        return;
    }
    ForEachAreaRow(this, area, [&](cRGBAPixel* row, int32_t) {
        for (int32_t i = 0; i < area.width; ++i) {
            row[i].a = value;
        }
    });
}

void cRGBABlock::InvertRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    tArea area;
    if (!ClipSortedCorners(this, x0, y0, x1, y1, area)) {
        return;
    }
    ForEachAreaRow(this, area, [&](cRGBAPixel* row, int32_t) {
        for (int32_t i = 0; i < area.width; ++i) {
            cRGBAPixel& p = row[i];
            // In premultiplied form alpha takes the part that 255 has for straight colours. With
            // alpha 128 a byte of 28 becomes 100, and a second call turns it back into 28.
            p.b = uint8_t(p.a - p.b);
            p.g = uint8_t(p.a - p.g);
            p.r = uint8_t(p.a - p.r);
        }
    });
}

void cRGBABlock::ThresholdRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    tArea area;
    if (!ClipSortedCorners(this, x0, y0, x1, y1, area)) {
        return;
    }
    ForEachAreaRow(this, area, [&](cRGBAPixel* row, int32_t) {
        for (int32_t i = 0; i < area.width; ++i) {
            const cRGBAPixel& p = row[i];
            // The bytes are added as int, so the sum does not wrap. Three times 127 is 381 and
            // gives white; three times 128 is 384 and gives black.
            StoreWord(row + i, p.b + p.g + p.r < 384 ? kOpaqueWhite : kOpaqueBlack);
        }
    });
}

void cRGBABlock::StampContrast(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width,
                               int32_t height) const {
    tPlacement p;
    if (!ClipPlacement(this, destination, sx, sy, dx, dy, width, height, p)) {
        return;
    }
    for (int32_t j = 0; j < p.height; ++j) {
        const cRGBAPixel* from = PixelAt(this, p.sx, p.sy + j);
        cRGBAPixel* to = PixelAt(destination, p.dx, p.dy + j);
        for (int32_t i = 0; i < p.width; ++i) {
            // The whole word is tested, so black with some alpha stamps too. The destination's
            // green is read before it is replaced, which makes a second stamp on the same place
            // turn white into black and black into white.
            if (Word(from + i) != 0) {
                StoreWord(to + i, to[i].g >= 128 ? kOpaqueBlack : kOpaqueWhite);
            }
        }
    }
}

void cRGBABlock::CompositeOnCheckerboard(uint32_t colorA, uint32_t colorB, int32_t n) {
    if (!Usable(this) || n <= 0) {
        return;
    }
    const uint32_t* tableA = CheckerTable(0).For(colorA);
    const uint32_t* tableB = CheckerTable(1).For(colorB);
    const int64_t size = n;
    for (int32_t y = 0; y < mHeight; ++y) {
        cRGBAPixel* row = PixelAt(this, 0, y);
        // With n 8, row 8 lies in an odd band: position starts at 8, the square at x 0 has index
        // 1, and so it takes colour B.
        const bool oddBand = (y / size) % 2 != 0;
        // Walk the row square by square: position in the shifted row, and how much of the square is left.
        int64_t position = oddBand ? size : 0;
        int32_t x = 0;
        while (x < mWidth) {
            const uint32_t* table = (position / size) % 2 != 0 ? tableB : tableA;
            const int64_t left = size - position % size;
            // x + left is formed in 64 bits, since n may be as large as INT32_MAX. The image edge
            // cuts the last square short.
            const int32_t end = int32_t(std::min<int64_t>(mWidth, x + left));
            for (; x < end; ++x) {
                AddBehind(row + x, table);
            }
            position += left;
        }
    }
}

void cRGBABlock::ComposeCheckeredTint(const cRGBABlock* source, int32_t x, int32_t y, int32_t width, int32_t height,
                                      double d, double e) {
    tPlacement p;
    // Both starts are passed as the same x and y and clipping moves them alike, so p.sx equals
    // p.dx and p.sy equals p.dy. That is why py serves both images below.
    if (!ClipPlacement(source, this, x, y, x, y, width, height, p)) {
        return;
    }
    const int32_t first = DarkeningStep(d);
    const int32_t second = DarkeningStep(e);
    for (int32_t j = 0; j < p.height; ++j) {
        const int32_t py = p.sy + j;
        const cRGBAPixel* from = PixelAt(source, p.sx, py);
        cRGBAPixel* to = PixelAt(this, p.dx, py);
        for (int32_t i = 0; i < p.width; ++i) {
            const int32_t px = p.sx + i;
            const uint8_t* s = Bytes(from + i);
            const int32_t alpha = s[3];
            // Besides keeping the destination pixel, this step keeps the division by alpha below
            // from meeting 0.
            if (alpha == 0) {
                continue;
            }
            const int32_t k = ((py / 5) % 2 != 0) == ((px / 5) % 2 != 0) ? first : second;
            uint8_t* out = Bytes(to + i);
            for (int32_t b = 0; b < 3; ++b) {
                // The darkening applies to the straight colour. A byte of 64 at alpha 128 is 127
                // straight, 76 after a step of 51, and 38 once multiplied by alpha again. The
                // minimum covers a byte larger than its alpha.
                int32_t c = alpha == 255 ? s[b] : std::min(255, s[b] * 255 / alpha);
                c = std::max(0, c - k);
                out[b] = uint8_t(alpha == 255 ? c : Mul255(c, alpha));
            }
            out[3] = uint8_t(alpha);
        }
    }
}
