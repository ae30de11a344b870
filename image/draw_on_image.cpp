/*
 * Draws lines, circles, discs, frames, text and gradient triangles into a cRGBABlock. Line drawing
 * goes through one Bresenham walk that hands points to a visitor, and the checked entry points
 * clip before pixels are written, while DrawLineRaw and DrawLineOver rely on their caller for
 * that. Text drawing and measuring go through one shared set of callbacks, installed by
 * SetImageTextRenderer; until then text draws nothing and measures zero. A gradient triangle is
 * split into small shaded polygons, filled into a scratch image and then blended onto the target.
 */
#include "image/draw_on_image.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "foundation/geometry.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"
#include "image/blend_span.h"
#include "image/capsule_scan.h"
#include "image/polygon_fill.h"
#include "image/scaled_blit.h"

namespace {

// Limits the inclusive rectangle (x0, y0)-(x1, y1) to the image; false when nothing of it is left.
bool LimitToImage(const cRGBABlock& image, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
    // The arguments are changed in place even when the result is false. On an image 100 wide,
    // -5..120 becomes 0..99, while 110..120 becomes 110..99 and is rejected as empty.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, image.mWidth - 1);
    y1 = std::min(y1, image.mHeight - 1);
    return x0 <= x1 && y0 <= y1;
}

// The Bresenham walk shared by every line drawer: max(|dx|, |dy|) + 1 points from (x0, y0) to (x1, y1).
template <typename tVisit> void Walk(int32_t x0, int32_t y0, int32_t x1, int32_t y1, tVisit&& visit) {
    // Widened before subtracting, so ends at opposite extremes of the 32-bit range do not
    // overflow.
    int64_t dx = std::llabs(int64_t(x1) - x0);
    int64_t dy = std::llabs(int64_t(y1) - y0);
    // Equal coordinates give a step of -1, which does no harm: with shorter at 0 the error stays
    // negative, so the minor axis does not move.
    int32_t stepX = x1 > x0 ? 1 : -1;
    int32_t stepY = y1 > y0 ? 1 : -1;
    bool majorX = dx >= dy;
    int64_t longer = majorX ? dx : dy;
    int64_t shorter = majorX ? dy : dx;
    // The sign of error decides whether the minor axis moves too; zero counts as a move. From
    // (0,0) to (4,2) it runs 0, -4, 0, -4 and the points are (0,0), (1,1), (2,1), (3,2), (4,2).
    int64_t error = 2 * shorter - longer;
    int32_t x = x0;
    int32_t y = y0;
    for (int64_t i = 0; i <= longer; ++i) {
        visit(x, y);
        if (error < 0) {
            if (majorX)
                x += stepX;
            else
                y += stepY;
            error += 2 * shorter;
        } else {
            x += stepX;
            y += stepY;
            error += 2 * shorter - 2 * longer;
        }
    }
}

bool Inside(const cRGBABlock* image, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < image->mWidth && y < image->mHeight;
}

// The colour over one pixel: a zero pixel or an opaque colour is replaced, a zero colour changes nothing, otherwise
// every byte is colour + pixel x (255 - a) / 255 rounded.
cRGBAPixel LineOver(cRGBAPixel pixel, cRGBAPixel colour) {
    // Packed into one word so that a single comparison tells whether all four bytes are zero.
    uint32_t p = uint32_t(pixel.b) | uint32_t(pixel.g) << 8 | uint32_t(pixel.r) << 16 | uint32_t(pixel.a) << 24;
    if (p == 0 || colour.a == 255)
        return colour;
    // Tests all four bytes, not alpha alone: a colour with zero alpha but non-zero channels goes
    // on to the mix, where its channels are added to the pixel.
    if (colour == cRGBAPixel{})
        return pixel;
    int32_t keep = 255 - colour.a;
    // The two shifts divide by 255 with rounding and no division. With d = 200 and keep = 127, t
    // is 25528, t >> 8 is 99, and 25627 >> 8 gives 100, for 99.6. The sum fits a byte as long as c
    // is not above the colour's alpha, because the pixel's share is at most keep.
    auto mix = [keep](uint8_t c, uint8_t d) {
        int32_t t = d * keep + 128;
        return uint8_t(c + ((t + (t >> 8)) >> 8));
    };
    return {mix(colour.b, pixel.b), mix(colour.g, pixel.g), mix(colour.r, pixel.r), mix(colour.a, pixel.a)};
}

// Shared by every image. A callback may be empty, so each use tests it first.
cImageTextRenderer gTextRenderer;

// Alpha goes in the top byte: a = 255, r = 16, g = 32, b = 48 gives 0xFF102030. The pointer is not
// tested here; DrawTextIn does that before calling.
uint32_t ArgbWord(const cRGBAPixel* colour) {
    return uint32_t(colour->b) | uint32_t(colour->g) << 8 | uint32_t(colour->r) << 16 | uint32_t(colour->a) << 24;
}

// The width functions below all end here, so null text, a count of zero or less, or a missing
// measure callback gives width 0 for each of them.
int32_t MeasureCount(const char16_t* text, int32_t count) {
    if (!text || count <= 0 || !gTextRenderer.measure)
        return 0;
    return gTextRenderer.measure(text, count);
}

// Draws the text with its baseline at y + the line height, clipped to the rectangle limited to the image.
void DrawTextIn(cRGBABlock* image, int32_t x, int32_t y, const char16_t* text, const cRGBAPixel* colour, int32_t x0,
                int32_t y0, int32_t x1, int32_t y1) {
    if (!image || !text || !colour || !image->HasPixels() || !gTextRenderer.draw)
        return;
    if (!LimitToImage(*image, x0, y0, x1, y1))
        return;
    // No length is passed, so the draw callback has to find the end of the text itself. The
    // rectangle it receives is inclusive and not empty.
    gTextRenderer.draw(text, image, ArgbWord(colour), x, y + GetTextLineHeight(), x0, y0, x1, y1);
}

// The box is filled before the text, which it would otherwise cover. With y = 10, a line height of
// 8, ascent 7 and descent 2, the baseline is 18 and the box is given rows 12 to 19.
void DrawTextOnBox(cRGBABlock* image, int32_t x, int32_t y, const cWString& text, const cRGBAPixel* colour,
                   const cRGBAPixel* background, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (!image || !image->HasPixels())
        return;
    if (!LimitToImage(*image, x0, y0, x1, y1))
        return;
    int32_t baseline = y + GetTextLineHeight();
    int32_t ascent = gTextRenderer.ascent ? gTextRenderer.ascent() : 0;
    int32_t descent = gTextRenderer.descent ? gTextRenderer.descent() : 0;
    image->FillRectInClip(x, baseline - ascent + 1, x + GetTextWidth(text), baseline + descent - 1, background, x0, y0,
                          x1, y1);
    DrawTextIn(image, x, y, text.Text(), colour, x0, y0, x1, y1);
}

// Splits the triangle at its edge midpoints until every edge is shorter than the limit, then queues the pieces.
struct cGradientCorner3 {
    // Measured from the scratch image's corner, not the target's; FillGradientTriangle subtracts
    // the origin before the first split.
    double x, y;
    cRGBAPixel colour;
};

// Swapping a and b gives the same result, so two pieces that share an edge compute the same point
// and colour for its middle. Channel averages round down: 254 and 255 give 254.
cGradientCorner3 Midpoint(const cGradientCorner3& a, const cGradientCorner3& b) {
    auto avg = [](uint8_t p, uint8_t q) { return uint8_t((p + q) >> 1); };
    return {(a.x + b.x) / 2, (a.y + b.y) / 2,
            {avg(a.colour.b, b.colour.b), avg(a.colour.g, b.colour.g), avg(a.colour.r, b.colour.r),
             avg(a.colour.a, b.colour.a)}};
}

// Left squared to spare a square root, which is why Subdivide takes the square of the limit.
double SquaredLength(const cGradientCorner3& a, const cGradientCorner3& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

void Subdivide(const cGradientCorner3& p0, const cGradientCorner3& p1, const cGradientCorner3& p2, double limit2,
               cPointerArray& polygons) {
    // One long edge is enough to split the whole triangle, and each split halves all three edges.
    // A longest edge of 10 with a limit of 3 goes to 5, then 2.5, which makes 16 pieces. The limit
    // must be above zero, or the recursion would not end.
    if (SquaredLength(p0, p1) >= limit2 || SquaredLength(p1, p2) >= limit2 || SquaredLength(p2, p0) >= limit2) {
        cGradientCorner3 m01 = Midpoint(p0, p1);
        cGradientCorner3 m12 = Midpoint(p1, p2);
        cGradientCorner3 m20 = Midpoint(p2, p0);
        Subdivide(p0, m01, m20, limit2, polygons);
        // This piece turns the opposite way from its parent; the winding test below is made per
        // piece, so the order of corners here does not matter.
        Subdivide(p1, m01, m12, limit2, polygons);
        Subdivide(p2, m20, m12, limit2, polygons);
        Subdivide(m01, m12, m20, limit2, polygons);
        return;
    }
    // The polygon filler walks its outline counter-clockwise on screen: a clockwise piece is given reversed.
    bool clockwise = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x) > 0;
    // Whole corners are swapped, so each colour stays with its position. For (0,0), (4,0), (0,4)
    // the cross product is 16, so the last two change places.
    const cGradientCorner3& b = clockwise ? p2 : p1;
    const cGradientCorner3& c = clockwise ? p1 : p2;
    // The array holds plain pointers; FillGradientTriangle deletes the polygons once they have
    // been filled.
    auto* polygon = new cShadedPolygon(p0.x, p0.y, p0.colour, b.x, b.y, b.colour, c.x, c.y, c.colour);
    polygon->mSpanKernel = BlendSpanAdd;
    polygons.Append(polygon);
}

} // namespace

// Does no clipping: the callback also receives points outside any image, and its result is
// ignored.
void WalkLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, tWalkLineCallback callback, void* user) {
    if (!callback)
        return;
    Walk(x0, y0, x1, y1, [&](int32_t x, int32_t y) { callback(x, y, user); });
}

void cRGBABlock::DrawLine(cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          const cRGBAPixel* colour) {
    if (image)
        DrawLineNoCheck(image, x0, y0, x1, y1, colour);
}

// Leaves out only the null test on the image; missing pixels or colour are still handled, and the
// line is still clipped.
void cRGBABlock::DrawLineNoCheck(cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                 const cRGBAPixel* colour) {
    if (!image->HasPixels() || !colour)
        return;
    struct cLine {
        cRGBABlock* image;
        const cRGBAPixel* colour;
    } line{image, colour};
    // Captures nothing, so that it can serve as a plain callback; the image and colour travel
    // through the user pointer instead.
    auto inside = [](int32_t ax, int32_t ay, int32_t bx, int32_t by, void* user) -> int32_t {
        auto* l = static_cast<cLine*>(user);
        DrawLineRaw(l->image, ax, ay, bx, by, l->colour);
        return 0;
    };
    ClipSegmentInt(x0, y0, x1, y1, 0, 0, image->mWidth - 1, image->mHeight - 1, inside, nullptr, &line);
}

void cRGBABlock::DrawLineRaw(cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                             const cRGBAPixel* colour) {
    // Unclipped: the caller keeps both ends inside the image.
    assert(Inside(image, x0, y0) && Inside(image, x1, y1));
    // Stores the colour as it is, alpha included, with no blending.
    Walk(x0, y0, x1, y1, [&](int32_t x, int32_t y) { image->At(x, y) = *colour; });
}

void cRGBABlock::DrawLineOver(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel* colour) {
    assert(Inside(this, x0, y0) && Inside(this, x1, y1));
    // The walk advances the longer axis at every step, so no pixel is blended twice within one
    // line. Two lines that share an end do blend that pixel twice.
    Walk(x0, y0, x1, y1, [&](int32_t x, int32_t y) { At(x, y) = LineOver(At(x, y), *colour); });
}

void cRGBABlock::DrawHLine(cRGBABlock* image, int32_t x0, int32_t x1, int32_t y, const cRGBAPixel* colour) {
    if (!image || !colour || !image->HasPixels() || y < 0 || y >= image->mHeight)
        return;
    // Ends may come in either order; DrawRectFrame passes some reversed.
    if (x0 > x1)
        std::swap(x0, x1);
    x0 = std::max(x0, 0);
    x1 = std::min(x1, image->mWidth - 1);
    cRGBAPixel* row = image->Row(y);
    for (int32_t x = x0; x <= x1; ++x)
        row[x] = *colour;
}

void cRGBABlock::DrawVLine(int32_t x, int32_t y0, int32_t y1, const cRGBAPixel* colour) {
    if (!colour || !HasPixels() || x < 0 || x >= mWidth)
        return;
    // Must come before the clipping. For 50 to -5, swapping first gives 0..50; clipping first
    // would leave -5 in y1, and the swap would then make it the starting row.
    if (y0 > y1)
        std::swap(y0, y1);
    y0 = std::max(y0, 0);
    y1 = std::min(y1, mHeight - 1);
    for (int32_t y = y0; y <= y1; ++y)
        At(x, y) = *colour;
}

// Points outside the image are dropped silently, which is all the clipping DrawCircle has.
void cRGBABlock::PutPixel(int32_t x, int32_t y, const cRGBAPixel* colour) {
    if (colour && HasPixels() && Inside(this, x, y))
        At(x, y) = *colour;
}

void cRGBABlock::DrawCircle(cRGBABlock* image, int32_t cx, int32_t cy, int32_t r, const cRGBAPixel* colour) {
    if (!image || r < 0)
        return;
    int32_t x = 0;
    int32_t y = r;
    // Walks one eighth of the circle and mirrors each point eight ways. For r = 3, d runs -3, 3, 5
    // and the points are (0,3), (1,3), (2,2). Mirrored points that coincide are simply written
    // again with the same colour.
    int64_t d = 3 - 2 * int64_t(r);
    while (y >= x) {
        image->PutPixel(cx + x, cy + y, colour);
        image->PutPixel(cx - x, cy + y, colour);
        image->PutPixel(cx + x, cy - y, colour);
        image->PutPixel(cx - x, cy - y, colour);
        image->PutPixel(cx + y, cy + x, colour);
        image->PutPixel(cx - y, cy + x, colour);
        image->PutPixel(cx + y, cy - x, colour);
        image->PutPixel(cx - y, cy - x, colour);
        if (d <= 0) {
            d += 4 * int64_t(x) + 6;
        } else {
            d += 4 * (int64_t(x) - y) + 10;
            --y;
        }
        ++x;
    }
}

void cRGBABlock::DrawDisc(cRGBABlock* image, int32_t cx, int32_t cy, int32_t r, const cRGBAPixel* colour) {
    if (!image || r < 0)
        return;
    if (r == 0) {
        image->PutPixel(cx, cy, colour);
        return;
    }
    // The general loop would fill a 3 by 3 square for this radius; here it is a plus shape.
    if (r == 1) {
        DrawHLine(image, cx - 1, cx + 1, cy, colour);
        image->PutPixel(cx, cy - 1, colour);
        image->PutPixel(cx, cy + 1, colour);
        return;
    }
    int32_t x = 0;
    int32_t y = r;
    // Starts one lower than in DrawCircle, so y can shrink a step later. With r = 4 the rows at cy
    // ± 2 reach 4 pixels out, where the circle is at 3.
    int64_t d = 2 - 2 * int64_t(r);
    do {
        DrawHLine(image, cx - y, cx + y, cy + x, colour);
        DrawHLine(image, cx - y, cx + y, cy - x, colour);
        if (d <= 0) {
            d += 4 * int64_t(x) + 6;
        } else {
            // The outer rows are drawn only when y is about to shrink, since x is then at its
            // widest for them. For r = 2 the five rows are 3, 5, 5, 5 and 3 pixels wide.
            DrawHLine(image, cx - x, cx + x, cy + y, colour);
            DrawHLine(image, cx - x, cx + x, cy - y, colour);
            d += 4 * (int64_t(x) - y) + 10;
            --y;
        }
        ++x;
    } while (y >= x);
}

void cRGBABlock::DrawRectFrame(cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               const cRGBAPixel* colour, int32_t thickness) {
    if (!image)
        return;
    if (thickness == 1) {
        DrawHLine(image, x0, x1, y0, colour);
        image->DrawVLine(x1, y0, y1, colour);
        DrawHLine(image, x1, x0, y1, colour);
        image->DrawVLine(x0, y1, y0, colour);
        return;
    }
    // The top strip takes the full width, the sides start below it and the bottom fits between
    // them, so the strips do not overlap on a large enough frame. For (0,0)-(9,9) and thickness 2
    // the bottom strip is columns 2 to 7, rows 8 to 9.
    int32_t t = thickness;
    image->FillRect(x0, y0, x1, y0 + t - 1, colour);
    image->FillRect(x0, y0 + t, x0 + t - 1, y1, colour);
    image->FillRect(x1 - t + 1, y0 + t, x1, y1, colour);
    image->FillRect(x0 + t, y1 - t + 1, x1 - t, y1, colour);
}

void cRGBABlock::DrawText(cRGBABlock* image, int32_t x, int32_t y, const cWString& text, const cRGBAPixel* colour) {
    if (image)
        DrawTextIn(image, x, y, text.Text(), colour, 0, 0, image->mWidth - 1, image->mHeight - 1);
}

void cRGBABlock::DrawTextClipped(cRGBABlock* image, int32_t x, int32_t y, const cWString& text,
                                 const cRGBAPixel* colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    DrawTextIn(image, x, y, text.Text(), colour, x0, y0, x1, y1);
}

void cRGBABlock::DrawTextClippedRaw(cRGBABlock* image, int32_t x, int32_t y, const char16_t* text,
                                    const cRGBAPixel* colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    DrawTextIn(image, x, y, text, colour, x0, y0, x1, y1);
}

void cRGBABlock::DrawTextOnBackground(cRGBABlock* image, int32_t x, int32_t y, const cWString& text,
                                      const cRGBAPixel* colour, const cRGBAPixel* background) {
    if (image)
        DrawTextOnBox(image, x, y, text, colour, background, 0, 0, image->mWidth - 1, image->mHeight - 1);
}

void cRGBABlock::DrawTextOnBackgroundClipped(cRGBABlock* image, int32_t x, int32_t y, const cWString& text,
                                             const cRGBAPixel* colour, const cRGBAPixel* background, int32_t x0,
                                             int32_t y0, int32_t x1, int32_t y1) {
    DrawTextOnBox(image, x, y, text, colour, background, x0, y0, x1, y1);
}

// The struct is copied, so the caller need not keep its own. Null clears the callbacks, which
// turns text off.
void SetImageTextRenderer(const cImageTextRenderer* renderer) {
    gTextRenderer = renderer ? *renderer : cImageTextRenderer{};
}

// The argument is ignored. Both the text and its background box take their baseline from this
// value, so they stay aligned.
int32_t GetTextLineHeight(int32_t) {
    return gTextRenderer.scale ? gTextRenderer.scale(8) : 8;
}

int32_t GetTextWidth(const cWString& text) {
    return MeasureCount(text.Text(), text.Length());
}

int32_t GetTextPrefixWidth(const cWString& text, int32_t count) {
    // Clamps the count to the text: for a text of length 3, a count of 10 measures 3 characters
    // and -1 measures none.
    return MeasureCount(text.Text(), std::min(std::max(count, 0), text.Length()));
}

int32_t GetWideTextWidth(const char16_t* text) {
    if (!text)
        return 0;
    int32_t length = 0;
    while (text[length])
        ++length;
    return MeasureCount(text, length);
}

// The count is not checked against the text, so the caller must have that many characters there.
int32_t GetWideTextCountWidth(const char16_t* text, int32_t count) {
    return MeasureCount(text, count);
}

int32_t GetTextPrefixWidthClamped(const cWString& text, int32_t count) {
    if (count < 0)
        return 0;
    return MeasureCount(text.Text(), std::min(count, text.Length()));
}

void FillGradientTriangle(cRGBABlock* image, const cGradientCorner& point0, cRGBAPixel colour0,
                          const cGradientCorner& point1, cRGBAPixel colour1, const cGradientCorner& point2,
                          cRGBAPixel colour2, double largestEdge) {
    if (!image || !image->HasPixels())
        return;
    // NaN or infinity must stop here, before the sizes and origins computed from the corners are
    // converted to integers.
    for (const cGradientCorner* p : {&point0, &point1, &point2})
        if (!std::isfinite(p->x) || !std::isfinite(p->y))
            return;
    double xMin = std::min({point0.x, point1.x, point2.x});
    double xMax = std::max({point0.x, point1.x, point2.x});
    double yMin = std::min({point0.y, point1.y, point2.y});
    double yMax = std::max({point0.y, point1.y, point2.y});
    // A box beyond any image size cannot be made; such a triangle is dropped rather than overflowing the sizes.
    const double width = std::ceil(xMax - xMin) + 1;
    // The extra one covers a fractional start: from 2.5 to 5.2 the height is 3 + 1 = 4, which is
    // rows 2 to 5.
    const double height = std::ceil(yMax - yMin) + 1;
    if (width > 65536 || height > 65536)
        return;
    // Only the part of the box that lies on the target is made and composed: the scratch image is never larger than
    // the target (and one row), and only positions on the target are turned into integers. The polygon filler leaves
    // the last sub-row of an image out, so a box that goes on below the target keeps one row more than it shows.
    const double originX = std::max(std::floor(xMin), 0.0);
    const double originY = std::max(std::floor(yMin), 0.0);
    // Counted from the floor of xMin, not from originX, so a part cut off on the left does not
    // widen the box. For x from -10.5 to 20.25 the width is 32, right is -11 + 32 = 21, and the
    // scratch image covers columns 0 to 20.
    const double right = std::min(std::floor(xMin) + width, double(image->mWidth));
    const double bottom = std::min(std::floor(yMin) + height, double(image->mHeight) + 1);
    if (!(originX < right) || !(originY < bottom))
        return;
    cRGBABlock scratch{static_cast<int32_t>(right - originX), static_cast<int32_t>(bottom - originY)};
    if (!scratch.HasPixels())
        return;
    // Zero, negative and NaN limits become one pixel, which gives Subdivide the positive limit it
    // needs to end.
    double limit = largestEdge > 0 ? largestEdge : 1;
    // Each split halves the edges and makes four pieces: the limit is kept within 1/256 of the longest edge so that
    // a tiny limit on a large triangle cannot ask for billions of pieces.
    double longest = std::sqrt(std::max({(point1.x - point0.x) * (point1.x - point0.x) +
                                             (point1.y - point0.y) * (point1.y - point0.y),
                                         (point2.x - point1.x) * (point2.x - point1.x) +
                                             (point2.y - point1.y) * (point2.y - point1.y),
                                         (point0.x - point2.x) * (point0.x - point2.x) +
                                             (point0.y - point2.y) * (point0.y - point2.y)}));
    // For a longest edge of 1000 and a limit of 1, the limit becomes about 3.9. An edge equal to
    // the limit is still split, so there can be nine levels, or 262144 pieces.
    limit = std::max(limit, longest / 256);
    cPointerArray polygons;
    Subdivide({point0.x - originX, point0.y - originY, colour0}, {point1.x - originX, point1.y - originY, colour1},
              {point2.x - originX, point2.y - originY, colour2}, limit * limit, polygons);
    {
        // The inner block ends the filler's life before the polygons it was given are deleted.
        nImage8::cMultiPolygon filler(&polygons);
        filler.Fill(&scratch);
    }
    for (int32_t i = 0; i < polygons.Count(); ++i)
        delete static_cast<cShadedPolygon*>(polygons[i]);
    // Placing the scratch image at the origin undoes the shift applied to the corners before the
    // split.
    BlendBilinear(&scratch, 0, image, 0, int32_t(originX), int32_t(originY), scratch.mWidth, scratch.mHeight, 255, 0,
                  0);
}
