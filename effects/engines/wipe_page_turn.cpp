/*
 * Draws a page curl as a stack of anti-diagonal lines. PageTurn turns the progress into a curl
 * size, and RenderPageTurn clears the corner and then lays the bend, the curved back and the flat
 * back over it, in that order. Each line goes through DrawMappedLine, which fetches the matching
 * source pixels and leaves the blending to a span function. All geometry is worked out for the
 * top-left corner, and only the final coordinates are mirrored. The source has to be a separate
 * copy, because the page is overwritten while the source is still being read.
 */
#include "effects/engines/wipe_page_turn.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nRender8 {

namespace {

// The two values differ only in their last digits, but the line ends built from them are truncated
// to whole pixels, so merging them could move a line by one pixel.
constexpr double kHalfRoot2 = 0.707106781186595;
constexpr double kHalfRoot2Short = 0.7071067811865;
constexpr double kRoot2 = 1.41421356237319;

// Also keeps the table index within the 256 entries.
int32_t PageTurnClampByte(int32_t v) {
    return std::clamp(v, 0, 255);
}

// The destination coordinate mirrored for the corner.
void PageTurnMirror(int32_t corner, int32_t width, int32_t height, int32_t& x, int32_t& y) {
    // Any corner other than 1..3 is treated as 0. Coordinates outside the image stay outside after
    // mirroring, so bounds can be tested afterwards.
    if (corner == 2 || corner == 3)
        x = width - 1 - x;
    if (corner == 1 || corner == 2)
        y = height - 1 - y;
}

} // namespace

// Overwrites the destination without blending, so a zero source pixel leaves a hole in the page.
// Only the alpha of the colour is read.
void PageTurnBendSpan(cRGBAPixel* destination, cRGBAPixel source, cRGBAPixel colour) {
    const uint32_t h = colour.a;
    if (h == 0) {
        *destination = source;
    } else if (h < 255) {
        *destination = cRGBAPixel{uint8_t(source.b * (255 - h) / 255), uint8_t(source.g * (255 - h) / 255),
                                  uint8_t(source.r * (255 - h) / 255), source.a};
    } else {
        *destination = cRGBAPixel{0, 0, 0, source.a};
    }
}

void PageTurnBackSpan(cRGBAPixel* destination, cRGBAPixel source, cRGBAPixel colour) {
    const uint32_t ka = colour.a;
    const uint32_t wa = source.a;
    cRGBAPixel pixel = source;
    if (ka >= 1 && wa >= 1) {
        // The weights f and wa - f add up to wa, so no mixed byte exceeds the source alpha: wa 128
        // and ka 255 give f 128, and a colour byte of 200 becomes 100.
        const uint32_t f = wa * ka / 255;
        pixel.b = uint8_t((f * colour.b + (wa - f) * source.b) / 255);
        pixel.g = uint8_t((f * colour.g + (wa - f) * source.g) / 255);
        pixel.r = uint8_t((f * colour.r + (wa - f) * source.r) / 255);
        pixel.a = uint8_t(wa);
    }
    if (wa == 255) {
        *destination = pixel;
    } else if (wa > 0) {
        // The sums fit a byte as long as the pixel's bytes do not exceed its alpha, since the
        // destination adds at most 255 - wa. When ka is 0 that depends on the source itself.
        cRGBAPixel& d = *destination;
        d = cRGBAPixel{uint8_t(pixel.b + d.b * (255 - wa) / 255), uint8_t(pixel.g + d.g * (255 - wa) / 255),
                       uint8_t(pixel.r + d.r * (255 - wa) / 255), uint8_t(pixel.a + d.a * (255 - wa) / 255)};
    }
}

int32_t DrawMappedLine(cRGBABlock* page, int32_t x0, int32_t y0, int32_t x1, int32_t y1, cRGBAPixel colour,
                       const cRGBABlock* source, int32_t sourceOffsetX, int32_t sourceOffsetY, tPageTurnSpan span,
                       int32_t corner) {
    if (page == nullptr || !page->HasPixels() || span == nullptr)
        return 1;
    const int32_t width = page->Width();
    const int32_t height = page->Height();
    // Stepping in the unmirrored frame and mirroring each point visits the mirror of the same points.
    const int32_t dx = x1 - x0;
    const int32_t dy = y1 - y0;
    const int32_t adx = std::abs(dx);
    const int32_t ady = std::abs(dy);
    const int32_t steps = std::max(adx, ady);
    const int32_t m = 2 * std::min(adx, ady);
    const int32_t sx = dx < 0 ? -1 : 1;
    const int32_t sy = dy < 0 ? -1 : 1;
    const bool xMajor = adx >= ady;
    // For the lines of the curl adx equals ady, so the error never drops below 0 and each step is
    // diagonal, which keeps x + y constant.
    int32_t error = m - steps;
    int32_t x = x0;
    int32_t y = y0;
    // Both ends are included, so a line of length 0 still draws one point.
    for (int32_t i = 0; i <= steps; ++i) {
        int32_t px = x;
        int32_t py = y;
        int32_t qx = x - sourceOffsetX;
        int32_t qy = y - sourceOffsetY;
        // Only the copies are mirrored; x and y have to stay in the top-left frame for the
        // stepping.
        PageTurnMirror(corner, width, height, px, py);
        if (source != nullptr && source->HasPixels())
            PageTurnMirror(corner, source->Width(), source->Height(), qx, qy);
        if (px >= 0 && px < width && py >= 0 && py < height) {
            cRGBAPixel w{};
            if (source != nullptr && source->HasPixels() && qx >= 0 && qx < source->Width() && qy >= 0 &&
                qy < source->Height())
                w = source->At(qx, qy);
            // Also called with a zero pixel outside the source: the bend span then clears the
            // point, the back span leaves it alone.
            span(&page->At(px, py), w, colour);
        }
        if (error < 0) {
            if (xMajor)
                x += sx;
            else
                y += sy;
            error += m;
        } else {
            x += sx;
            y += sy;
            error += m - 2 * steps;
        }
    }
    return 1;
}

// With s = 30: p is 40, r 6.37, t 10 and q 20. The bend covers the diagonals x + y of about
// 34..41, the curved back 33..42 and the flat back 42..56.
int32_t RenderPageTurn(int32_t s, const cRGBABlock* source, cRGBABlock* page, const cRGBAPixel* table, int32_t corner) {
    if (s <= 1 || page == nullptr || !page->HasPixels() || table == nullptr)
        return 0;
    const int32_t width = page->Width();
    const int32_t height = page->Height();
    const int32_t p = 4 * s / 3;
    const double r = double(p) * 0.15915494309189535;
    const double t = double(s) / 3.0;
    const int32_t q = 2 * s / 3;
    const double twoThirds = 2.0 * double(s) / 3.0;

    // The triangle at the corner.
    const int32_t n = int32_t((double(s) - 2.0) * kHalfRoot2 * 2.0);
    // Has to run first: for s = 30 it clears up to x + y = 39, which overlaps the bands drawn
    // next.
    for (int32_t i = 0; i < std::min(n, height); ++i)
        for (int32_t x = 0; x <= std::min(n - i, width - 1); ++x) {
            int32_t px = x;
            int32_t py = i;
            PageTurnMirror(corner, width, height, px, py);
            page->At(px, py) = cRGBAPixel{};
        }

    // The band bending over the cylinder, darker towards the fold.
    const int32_t bendEnd = int32_t(double(s) * kRoot2);
    // Line k is centred on (k / 2, k / 2) and shows the source diagonal x + y of about 2b. At the
    // outer end v nears 1 and 2b nears bendEnd, so the bend joins the flat page without a jump.
    // For s = 30 alpha falls from 196 to 25.
    for (int32_t k = int32_t((double(s) - r) * kRoot2 + 1.0); k < bendEnd; ++k) {
        const double w = double(k) * kHalfRoot2Short;
        const double v = std::acos(std::clamp((double(s) - w) / r, -1.0, 1.0)) * 0.6366197723675814;
        const int32_t alpha = PageTurnClampByte(int32_t(255.0 - 255.0 * v));
        const double b = (t * v + double(q)) * kHalfRoot2;
        const int32_t d = int32_t(w * kHalfRoot2 + b);
        const int32_t e = int32_t((w - (t * v + double(q))) * kHalfRoot2);
        DrawMappedLine(page, d, e, e, d, cRGBAPixel{0, 0, 0, uint8_t(alpha)}, source, int32_t(double(d) - 2.0 * b), e,
                       PageTurnBendSpan, corner);
    }

    // The back of the page over the cylinder.
    for (int32_t l = int32_t((double(s) - r) * kRoot2); l <= bendEnd; ++l) {
        const double c = double(l) * kHalfRoot2Short;
        // The clamp is needed: for s = 30 the first line has the argument -1.05, for which acos
        // would give NaN.
        const double f = std::acos(std::clamp((c - double(s)) / r, -1.0, 1.0));
        const double f2 = f * 0.3183098861837907 * twoThirds;
        const int32_t index = PageTurnClampByte(q > 0 ? int32_t(f2 * 255.0 / double(q)) : 0);
        const double j = f2 * kHalfRoot2;
        const int32_t ll = int32_t(c * kHalfRoot2 + j);
        const int32_t mm = int32_t((c - f2) * kHalfRoot2);
        DrawMappedLine(page, ll, mm, mm, ll, table[index], source, int32_t(double(ll) - 2.0 * j), mm, PageTurnBackSpan,
                       corner);
    }

    // The flat back.
    const int32_t flatEnd = int32_t(double(p) * kHalfRoot2 * 2.0);
    // Takes over where the curved back ends: for s = 30 both passes use table index 131 on
    // diagonal 42. From there h shrinks to almost 0, so the source corner lands at the outer edge
    // of the flap, at index 5.
    for (int32_t jj = bendEnd; jj <= flatEnd; ++jj) {
        const double g = double(jj) * kHalfRoot2Short;
        const double h = double(s / 3) - (g - double(s));
        const int32_t index = PageTurnClampByte(q > 0 ? int32_t(h * 255.0 / double(q)) : 0);
        const double kk = h * kHalfRoot2;
        const int32_t ll = int32_t(g * kHalfRoot2 + kk);
        const int32_t nn = int32_t((g - h) * kHalfRoot2);
        DrawMappedLine(page, ll, nn, nn, ll, table[index], source, int32_t(double(ll) - 2.0 * kk), nn, PageTurnBackSpan,
                       corner);
    }
    return 1;
}

int32_t PageTurn(cRGBABlock* page, const cRGBABlock* source, double progress, int32_t corner, const cRGBAPixel* table) {
    if (page == nullptr || !page->HasPixels())
        return 0;
    const double size = double(std::max(page->Width(), page->Height()));
    // A 48 x 36 page gives s = 79 at progress 1. The first back line then lies near x + y = 88,
    // beyond the last pixel at 82, so the page ends up empty.
    const int32_t s = int32_t(double(int32_t(std::sqrt(2.0 * size * size) * 1.1666666666666665)) * progress);
    return RenderPageTurn(s, source, page, table, corner);
}

} // namespace nRender8
