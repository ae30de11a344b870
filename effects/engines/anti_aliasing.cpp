/*
 * Smooths jagged edges in three passes that RenderAntiAliasing runs in a fixed order. The first
 * flags contrast steps on the left (r) and top (g) border of each pixel, the second follows the
 * flagged lines and estimates how much area an ideal straight line would cut from the pixels
 * beside them, and the third mixes each pixel with one neighbour by those weights. Each pass reads
 * neighbouring pixels from images finished earlier and writes just its own row of its output. The
 * first two passes leave pixels without edges unwritten, so their images have to start out zeroed.
 */
#include "effects/engines/anti_aliasing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/geometry.h"

namespace nRender8 {

namespace {

// The 64-bit argument lets callers add offsets and search limits without overflow. A position
// outside the image becomes the nearest border pixel, and size has to be at least 1 for the clamp
// range to be valid.
inline int32_t ClampIndex(int64_t v, int32_t size) {
    return int32_t(std::clamp<int64_t>(v, 0, int64_t(size) - 1));
}

inline cRGBAPixel PixelAt(const cRGBABlock* image, int64_t x, int64_t y) {
    return image->At(ClampIndex(x, image->Width()), ClampIndex(y, image->Height()));
}

// Truncates rather than rounds: an area of 0.5 becomes 127.
inline int32_t ToByte(double v) {
    return int32_t(v * 255.0);
}

// The sum of two area pairs, byte by byte.
inline cAreaPair AddAreas(cAreaPair a, cAreaPair b) {
    return {std::min(a.first + b.first, 255), std::min(a.second + b.second, 255)};
}

// One square of the diagonal area: the distance from its corner (cx, cy) to the piece of the line inside it, over
// sqrt 2; 0 when the line gives fewer than two points on its sides.
double SquareDistance(const cLine2D& line, double left, double right, double bottom, double top, double cx, double cy) {
    cPoint2D points[2];
    int32_t count = 0;
    for (const double side : {top, bottom}) {
        if (count == 2)
            break;
        cPoint2D crossing;
        if (!line.Intersect(cLine2D{0.0, 1.0, -side}, crossing))
            continue;
        // The tolerance keeps a line that passes through a corner from being lost to rounding; the
        // clamp then puts the point back on the square.
        if (crossing.x < left - 1e-10 || crossing.x > right + 1e-10)
            continue;
        points[count++] = {std::clamp(crossing.x, left, right), side};
    }
    for (const double side : {left, right}) {
        if (count == 2)
            break;
        cPoint2D crossing;
        if (!line.Intersect(cLine2D{1.0, 0.0, -side}, crossing))
            continue;
        // Strict comparisons leave the corners to the horizontal sides handled above, so that one
        // corner is not counted as two points.
        if (crossing.y > bottom && crossing.y < top)
            points[count++] = {side, crossing.y};
    }
    if (count < 2)
        return 0.0;
    const cPoint2D corner{cx, cy};
    const cPoint2D nearest = cLine2D::ClosestPointOnSegment(points[0], points[1], corner);
    const double dx = nearest.x - cx;
    const double dy = nearest.y - cy;
    // The diagonal of a unit square is sqrt 2, so the result lies within 0 .. 1 and fits a byte
    // after scaling.
    return std::sqrt(dx * dx + dy * dy) / std::sqrt(2.0);
}

} // namespace

int32_t AntiAliasLuma(cRGBAPixel p) {
    if (p.a == 0 && p.r == 0 && p.g == 0 && p.b == 0)
        return 0;
    int32_t r = p.r, g = p.g, b = p.b;
    if (p.a == 0) {
        r = g = b = 0;
    } else if (p.a != 255) {
        // Luma is compared on colours with the alpha divided out, so a change in coverage alone
        // does not count as a change in brightness. A grey of 64 at alpha 128 becomes 127, and the
        // weights 2, 3 and 1 over 6 keep it at 127.
        r = r * 255 / p.a;
        g = g * 255 / p.a;
        b = b * 255 / p.a;
    }
    return (3 * g + 2 * r + b) / 6;
}

int32_t AntiAliasDelta(cRGBAPixel p, cRGBAPixel q) {
    const int32_t c = std::abs(AntiAliasLuma(p) - AntiAliasLuma(q));
    const int32_t a = std::abs(int32_t(p.a) - int32_t(q.a));
    // Combines the luma difference c and the alpha difference a roughly as c + a - c * a / 255, so
    // either one alone counts in full and the result stays within 0 .. 255. With c = 100, a = 0
    // gives 100 and a = 100 gives (100 + 100 + 60 + 60) / 2 = 160.
    return (c + a + (255 - a) * c / 255 + (255 - c) * a / 255) / 2;
}

cAreaPair AreaUnderLine(double x1, double y1, double x2, double y2, double l) {
    cAreaPair result;
    // The segment has to cover the start or the end of the pixel column l .. l + 1. Passing either
    // test also implies x1 < x2, which keeps the divisions below from dividing by zero.
    if (!((x1 <= l && l < x2) || (x1 < l + 1.0 && l + 1.0 <= x2)))
        return result;
    const double ya = y1 + (y2 - y1) * (l - x1) / (x2 - x1);
    const double yb = y1 + (y2 - y1) * (l + 1.0 - x1) / (x2 - x1);
    // Heights within 0.0001 of zero count as touching the axis and not as crossing it, so such a
    // pixel takes the trapezium path below.
    if (((ya > 0.0) != (yb > 0.0)) && std::fabs(ya) >= 0.0001 && std::fabs(yb) >= 0.0001) {
        // The segment crosses zero inside the pixel: two triangles.
        const double xc = x1 - y1 * (x2 - x1) / (y2 - y1);
        const double f = xc - std::trunc(xc);
        // A triangle beyond the end of the segment counts as zero. This matters for a middle pixel
        // where two half lines meet, since each call then contributes just its own half.
        const double a1 = x1 < xc ? f * ya / 2.0 : 0.0;
        const double a2 = xc < x2 ? (1.0 - f) * yb / 2.0 : 0.0;
        // The larger triangle decides the sign, as the other may be zero. Area on the negative
        // side goes to first and on the positive side to second, as in the trapezium case.
        if ((std::fabs(a1) > std::fabs(a2) ? a1 : -a2) >= 0.0) {
            result.first = ToByte(std::fabs(a2));
            result.second = ToByte(std::fabs(a1));
        } else {
            result.first = ToByte(std::fabs(a1));
            result.second = ToByte(std::fabs(a2));
        }
        return result;
    }
    const double a = (ya + yb) / 2.0;
    if (a >= 0.0)
        result.second = ToByte(std::fabs(a));
    else
        result.first = ToByte(std::fabs(a));
    return result;
}

cAreaPair AreaOrtho(int32_t p, int32_t l, int32_t r) {
    // l and r count the pixels between this one and the two ends of the line, so d is the line's
    // length and h its middle. For p = 1, l = 0, r = 3 the line runs from (0, -0.5) to (2, 0); its
    // mean height over the pixel is -0.375, giving first = 95. The pixel at l = 2, r = 1 lies past
    // the middle and gets nothing.
    const double d = double(l) + double(r) + 1.0;
    const double h = d / 2.0;
    const double at = double(l);
    // The bits of p are the crossing edges at the line's ends: 1 and 4 at the near end (l), 2 and
    // 8 at the far end (r), with 4 and 8 on the side of the lower coordinate. Crossings on
    // opposite sides give one line over the full length, and two on the same side give two half
    // lines. Patterns 0, 5, 10 and 15 favour neither side and yield no area.
    switch (p) {
    case 1:
        return l <= r ? AreaUnderLine(0.0, -0.5, h, 0.0, at) : cAreaPair{};
    case 2:
        return l >= r ? AreaUnderLine(h, 0.0, d, -0.5, at) : cAreaPair{};
    case 3:
        return AddAreas(AreaUnderLine(0.0, -0.5, h, 0.0, at), AreaUnderLine(h, 0.0, d, -0.5, at));
    case 4:
        return l <= r ? AreaUnderLine(0.0, 0.5, h, 0.0, at) : cAreaPair{};
    case 6:
    case 7:
    case 14:
        return AreaUnderLine(0.0, 0.5, d, -0.5, at);
    case 8:
        return l >= r ? AreaUnderLine(h, 0.0, d, 0.5, at) : cAreaPair{};
    case 9:
    case 11:
    case 13:
        return AreaUnderLine(0.0, -0.5, d, 0.5, at);
    case 12:
        return AddAreas(AreaUnderLine(0.0, 0.5, h, 0.0, at), AreaUnderLine(h, 0.0, d, 0.5, at));
    default:
        return {};
    }
}

void AreaDiagLine(double x1, double y1, double x2, double y2, double l, double& a, double& b) {
    // The two unit squares lie one above the other in the column l + 1 .. l + 2. Each is measured
    // from a different corner, on opposite sides of the diagonal, so a and b describe the two
    // pixels that the edge separates.
    const cLine2D line = cLine2D::Through({x1, y1}, {x2, y2});
    a = SquareDistance(line, l + 1.0, l + 2.0, l, l + 1.0, l + 1.0, l + 1.0);
    b = SquareDistance(line, l + 1.0, l + 2.0, l + 1.0, l + 2.0, l + 2.0, l + 1.0);
}

cAreaPair AreaDiag(int32_t p, int32_t l, int32_t r) {
    // The lines' end points as codes: 0 -> 0, 1 -> 1, 2 -> D, 3 -> D + 1; a second line of all zero codes is none.
    struct cLines {
        uint8_t first[4];
        uint8_t second[4];
    };
    static const cLines kLines[16] = {
        {{1, 1, 3, 3}, {1, 0, 3, 2}}, {{1, 0, 2, 2}, {1, 0, 3, 2}}, {{0, 0, 3, 2}, {1, 0, 3, 2}},
        {{1, 0, 3, 2}, {0, 0, 0, 0}}, {{1, 1, 2, 2}, {1, 1, 3, 2}}, {{1, 1, 2, 2}, {1, 0, 3, 2}},
        {{1, 1, 3, 2}, {0, 0, 0, 0}}, {{1, 1, 3, 2}, {1, 0, 3, 2}}, {{0, 0, 3, 3}, {1, 0, 3, 3}},
        {{1, 0, 3, 3}, {0, 0, 0, 0}}, {{0, 0, 3, 3}, {1, 0, 3, 2}}, {{1, 0, 3, 3}, {1, 0, 3, 2}},
        {{1, 1, 3, 3}, {0, 0, 0, 0}}, {{1, 1, 3, 3}, {1, 0, 3, 3}}, {{1, 1, 3, 3}, {1, 1, 3, 2}},
        {{1, 1, 3, 3}, {1, 0, 3, 2}},
    };
    if (p < 0 || p > 15)
        return {};
    // With p = 3 and l = r = 1, d is 3 and the line runs from (1, 0) to (4, 3). It cuts the first
    // square from corner to corner, a distance ratio of 0.5, and merely touches the second at a
    // corner, so the result is {127, 0}.
    const double d = double(l) + double(r) + 1.0;
    const double values[4] = {0.0, 1.0, d, d + 1.0};
    const auto lineValues = [&](const uint8_t* c, double& va, double& vb) {
        AreaDiagLine(values[c[0]], values[c[1]], values[c[2]], values[c[3]], double(l), va, vb);
    };
    const cLines& lines = kLines[p];
    double a1 = 0.0, b1 = 0.0;
    lineValues(lines.first, a1, b1);
    // Each real second line in the table has code 3 in this place, so a zero is enough to
    // recognise an absent one.
    if (lines.second[2] == 0)
        return {ToByte(a1), ToByte(b1)};
    double a2 = 0.0, b2 = 0.0;
    lineValues(lines.second, a2, b2);
    // Averages the two lines before truncating, so that no fraction is lost twice.
    return {int32_t((a1 + a2) * 255.0 * 0.5), int32_t((b1 + b2) * 255.0 * 0.5)};
}

// Pass 1 ---------------------------------------------------------------------------------------------------------

void cEdgeDetection::Run() {
    // The rows are independent: each writes its own part of mEdges and reads from mSource, which
    // stays unchanged.
    RunParallel(0, mSource->Height() - 1);
}

void cEdgeDetection::ProcessItem(int32_t row) {
    const int32_t y = row;
    cRGBAPixel* out = mEdges->Row(y);
    for (int32_t x = 0; x < mSource->Width(); ++x) {
        const cRGBAPixel p = mSource->At(x, y);
        // Outside the image the border pixel repeats, so a pixel in column 0 or row 0 has a
        // difference of 0 towards the outside.
        const int32_t dl = AntiAliasDelta(p, PixelAt(mSource, int64_t(x) - 1, y));
        const int32_t dt = AntiAliasDelta(p, PixelAt(mSource, x, int64_t(y) - 1));
        if (dl <= mThreshold && dt <= mThreshold)
            continue;
        const int32_t dr = AntiAliasDelta(p, PixelAt(mSource, int64_t(x) + 1, y));
        const int32_t db = AntiAliasDelta(p, PixelAt(mSource, x, int64_t(y) + 1));
        const int32_t m = std::max({dl, dt, dr, db});
        const int32_t dll = AntiAliasDelta(p, PixelAt(mSource, int64_t(x) - 2, y));
        const int32_t dtt = AntiAliasDelta(p, PixelAt(mSource, x, int64_t(y) - 2));
        // An edge is kept only if it exceeds half of the strongest difference found around the
        // pixel, which suppresses faint edges beside a strong one. With dl = 40 and dr = 90, 45 is
        // not below 40 and the left edge is dropped.
        if (dl > mThreshold && std::max(m, dll) / 2 < dl)
            out[x].r = 1;
        if (dt > mThreshold && std::max(m, dtt) / 2 < dt)
            out[x].g = 1;
    }
}

// Pass 2 ---------------------------------------------------------------------------------------------------------

void cBlendingWeightCalculation::Run() {
    RunParallel(0, mEdges->Height() - 1);
}

int32_t cBlendingWeightCalculation::ClampX(int64_t x) const {
    return ClampIndex(x, mEdges->Width());
}

int32_t cBlendingWeightCalculation::ClampY(int64_t y) const {
    return ClampIndex(y, mEdges->Height());
}

// The flag belongs to the border between x - 1 and x, so the right border of a pixel is the left
// flag of x + 1. Positions outside the image read the flags of the nearest pixel inside.
int32_t cBlendingWeightCalculation::LeftFlag(int32_t x, int32_t y) const {
    return mEdges->At(ClampX(x), ClampY(y)).r;
}

int32_t cBlendingWeightCalculation::TopFlag(int32_t x, int32_t y) const {
    return mEdges->At(ClampX(x), ClampY(y)).g;
}

cRGBAPixel cBlendingWeightCalculation::Weight(int32_t x, int32_t y) const {
    return mWeights->At(ClampX(x), ClampY(y));
}

int32_t cBlendingWeightCalculation::SearchXLeft(int32_t x, int32_t y, int32_t limit) const {
    // Goes two pixels at a time while both have a top edge and no vertical edge crosses the line
    // in the row above or below. The tests after the loop settle the exact end: for a line over
    // columns 3 to 6, a start at 5 stops at 3 and a start at 6 overshoots to 2, and both return 3.
    while (x >= limit + 2 && TopFlag(x, y) == 1 && TopFlag(x - 1, y) == 1 && LeftFlag(x, y) == 0 &&
           LeftFlag(x - 1, y) == 0 && LeftFlag(x, y - 1) == 0 && LeftFlag(x - 1, y - 1) == 0)
        x -= 2;
    if (TopFlag(x, y) == 0)
        return x + 1;
    if (TopFlag(x - 1, y) == 1 && LeftFlag(x, y - 1) == 0 && LeftFlag(x, y) == 0)
        return x - 1;
    return x;
}

int32_t cBlendingWeightCalculation::SearchXRight(int32_t x, int32_t y, int32_t limit) const {
    // The caller starts at x + 1. A crossing on the left border of a pixel already ends the line
    // before it, which is why the first test below returns x - 1, the last pixel of the line.
    while (x <= limit - 2 && TopFlag(x, y) == 1 && TopFlag(x + 1, y) == 1 && LeftFlag(x, y) == 0 &&
           LeftFlag(x + 1, y) == 0 && LeftFlag(x, y - 1) == 0 && LeftFlag(x + 1, y - 1) == 0)
        x += 2;
    if (TopFlag(x, y) == 0 || LeftFlag(x, y - 1) == 1 || LeftFlag(x, y) == 1)
        return x - 1;
    if (TopFlag(x + 1, y) == 0 || LeftFlag(x + 1, y - 1) == 1 || LeftFlag(x + 1, y) == 1)
        return x;
    return x + 1;
}

int32_t cBlendingWeightCalculation::SearchYUp(int32_t x, int32_t y, int32_t limit) const {
    // The same walk as SearchXLeft with the roles of the flags exchanged: left edges carry the
    // line, and top edges in columns x - 1 and x end it.
    while (y >= limit + 2 && LeftFlag(x, y) == 1 && LeftFlag(x, y - 1) == 1 && TopFlag(x, y) == 0 &&
           TopFlag(x, y - 1) == 0 && TopFlag(x - 1, y) == 0 && TopFlag(x - 1, y - 1) == 0)
        y -= 2;
    if (LeftFlag(x, y) == 0)
        return y + 1;
    if (LeftFlag(x, y - 1) == 1 && TopFlag(x - 1, y) == 0 && TopFlag(x, y) == 0)
        return y - 1;
    return y;
}

int32_t cBlendingWeightCalculation::SearchYDown(int32_t x, int32_t y, int32_t limit) const {
    // Mirrors SearchXRight: it starts one row below the pixel, and a crossing on the top border of
    // a row ends the line in the row above it.
    while (y <= limit - 2 && LeftFlag(x, y) == 1 && LeftFlag(x, y + 1) == 1 && TopFlag(x, y) == 0 &&
           TopFlag(x, y + 1) == 0 && TopFlag(x - 1, y) == 0 && TopFlag(x - 1, y + 1) == 0)
        y += 2;
    if (LeftFlag(x, y) == 0 || TopFlag(x - 1, y) == 1 || TopFlag(x, y) == 1)
        return y - 1;
    if (LeftFlag(x, y + 1) == 0 || TopFlag(x - 1, y + 1) == 1 || TopFlag(x, y + 1) == 1)
        return y;
    return y + 1;
}

// Steps from one position past (x, y) while the position lies on the diagonal line. A step that the clamping keeps
// in place would find the same flags again up to the limit, so the count goes straight to the limit.
int32_t cBlendingWeightCalculation::SearchDiag1(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t bonus) const {
    int32_t px = ClampX(int64_t(x) + dx), py = ClampY(int64_t(y) + dy);
    int32_t n = 0;
    while (n < mMaxDiagonalSteps && LeftFlag(px, py) == 1 && TopFlag(px, py) == 1) {
        const int32_t nx = ClampX(int64_t(px) + dx), ny = ClampY(int64_t(py) + dy);
        if (nx == px && ny == py) {
            n = mMaxDiagonalSteps;
            break;
        }
        px = nx;
        py = ny;
        ++n;
    }
    // A walk may stop at a pixel that still has its top edge but no left one; the bonus counts
    // that half step. After a walk up to the limit the result can therefore be mMaxDiagonalSteps +
    // 1.
    return n + (TopFlag(px, py) == 1 ? bonus : 0);
}

int32_t cBlendingWeightCalculation::SearchDiag2(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t bonus) const {
    int32_t px = ClampX(int64_t(x) + dx), py = ClampY(int64_t(y) + dy);
    int32_t n = 0;
    // On this diagonal the staircase uses the right border of each pixel, hence the left flag of
    // px + 1.
    while (n < mMaxDiagonalSteps && LeftFlag(px + 1, py) == 1 && TopFlag(px, py) == 1) {
        const int32_t nx = ClampX(int64_t(px) + dx), ny = ClampY(int64_t(py) + dy);
        if (nx == px && ny == py) {
            n = mMaxDiagonalSteps;
            break;
        }
        px = nx;
        py = ny;
        ++n;
    }
    return n + (TopFlag(px, py) == 1 ? bonus : 0);
}

void cBlendingWeightCalculation::DiagonalWeights(int32_t x, int32_t y, int32_t& red, int32_t& green) const {
    red = green = 0;
    const int32_t sd = mMaxDiagonalSteps;
    const int32_t d1 = LeftFlag(x, y) == 1 ? SearchDiag1(x, y, -1, 1, 1) : 0;
    const int32_t d2 = SearchDiag1(x, y, 1, -1, 0);
    // Shorter staircases are left to the horizontal and vertical searches, which the caller tries
    // when both weights stay zero.
    if (d1 + d2 > 2) {
        const int32_t cx = d1 < sd ? TopFlag(x - d1 - 1, y + d1) : 0;
        const int32_t cz = d1 < sd ? TopFlag(x + d2 + 1, y - d2) : 0;
        const int32_t cy = d2 < sd ? LeftFlag(x - d1, y + d1) : 0;
        const int32_t cw = d2 < sd ? LeftFlag(x + d2 + 1, y - d2 - 1) : 0;
        // The sum packs four edge flags from beyond the two ends into 0 .. 15, the index into the
        // line table of AreaDiag.
        const cAreaPair area = AreaDiag(cy + 2 * cz + 4 * cx + 8 * cw, d1, d2);
        red = area.first;
        green = area.second;
    }
    const int32_t e1 = SearchDiag2(x, y, -1, -1, 0);
    const int32_t e2 = LeftFlag(x + 1, y) == 1 ? SearchDiag2(x, y, 1, 1, 1) : 0;
    if (e1 + e2 > 2) {
        const int32_t cx = e1 < sd ? TopFlag(x - e1 - 1, y - e1) : 0;
        const int32_t cz = e1 < sd ? TopFlag(x + e2 + 1, y + e2) : 0;
        const int32_t cy = e2 < sd ? LeftFlag(x - e1, y - e1 - 1) : 0;
        const int32_t cw = e2 < sd ? LeftFlag(x + e2 + 1, y + e2) : 0;
        const cAreaPair area = AreaDiag(cy + 2 * cz + 4 * cx + 8 * cw, e1, e2);
        // The second diagonal leans the other way, so its two areas change places. The sums are
        // capped because the caller stores them as bytes.
        red = std::min(red + area.second, 255);
        green = std::min(green + area.first, 255);
    }
}

double cBlendingWeightCalculation::CornerFactor(int32_t flag) const {
    // Without an edge the factor is 1 for any rounding from 0 up; with one it is the rounding
    // itself, so 0.25 keeps a quarter of the area and 1 turns the correction off.
    return std::clamp(mCornerRounding + 1.0 - double(flag), 0.0, 1.0);
}

void cBlendingWeightCalculation::ProcessItem(int32_t row) {
    const int32_t y = row;
    const int32_t s = mMaxSearchSteps;
    cRGBAPixel* out = mWeights->Row(y);
    for (int32_t x = 0; x < mEdges->Width(); ++x) {
        const cRGBAPixel edge = mEdges->At(x, y);
        bool skipVertical = false;
        if (edge.g == 1) {
            int32_t red = 0, green = 0;
            DiagonalWeights(x, y, red, green);
            // A diagonal takes precedence. Its weights already cover the step, so the left edge of
            // the same pixel is then skipped as well.
            if (red == 0 && green == 0) {
                // A horizontal line through the top border of the pixel.
                const int32_t xl = SearchXLeft(x, y, ClampX(int64_t(x) - s));
                const int32_t xr = SearchXRight(x + 1, y, ClampX(int64_t(x) + s + 1));
                // The searches can end one position outside the image, so the ends are clamped
                // before distances are taken from them.
                const int32_t u = ClampX(xl), v = ClampX(xr);
                const int32_t p =
                    LeftFlag(u, y) + 2 * LeftFlag(v + 1, y) + 4 * LeftFlag(u, y - 1) + 8 * LeftFlag(v + 1, y - 1);
                const int32_t l = x - u, r = v - x;
                cAreaPair area = AreaOrtho(p, l, r);
                // Takes the column of the crossing at the nearer end: the line's first pixel, or
                // the one after its last. The flags tested lie one row further out than those in
                // p, so an edge there means the crossing continues as a real corner, whose
                // smoothing is reduced.
                const int32_t c = l < r ? x - l : x + r + 1;
                area.first = int32_t(area.first * CornerFactor(LeftFlag(c, y + 1)));
                area.second = int32_t(area.second * CornerFactor(LeftFlag(c, y - 2)));
                red = area.first;
                green = area.second;
            } else {
                skipVertical = true;
            }
            out[x].r = uint8_t(red);
            out[x].g = uint8_t(green);
        }
        if (edge.r == 1 && !skipVertical) {
            // A vertical line through the left border of the pixel.
            const int32_t yt = SearchYUp(x, y, ClampY(int64_t(y) - s));
            const int32_t yb = SearchYDown(x, y + 1, ClampY(int64_t(y) + s + 1));
            const int32_t u = ClampY(yt), v = ClampY(yb);
            // The same bit order as for the horizontal line, with column x in place of row y and
            // column x - 1 in place of row y - 1.
            const int32_t p = TopFlag(x, u) + 2 * TopFlag(x, v + 1) + 4 * TopFlag(x - 1, u) + 8 * TopFlag(x - 1, v + 1);
            const int32_t t = y - u, b = v - y;
            cAreaPair area = AreaOrtho(p, t, b);
            const int32_t c = t < b ? y - t : y + b + 1;
            area.first = int32_t(area.first * CornerFactor(TopFlag(x + 1, c)));
            area.second = int32_t(area.second * CornerFactor(TopFlag(x - 2, c)));
            out[x].b = uint8_t(area.first);
            out[x].a = uint8_t(area.second);
        }
    }
}

// Pass 3 ---------------------------------------------------------------------------------------------------------

void cNeighborhoodBlending::Run() {
    RunParallel(0, mSource->Height() - 1);
}

void cNeighborhoodBlending::ProcessItem(int32_t row) {
    const int32_t y = row;
    cRGBAPixel* out = mDestination->Row(y);
    for (int32_t x = 0; x < mSource->Width(); ++x) {
        const cRGBAPixel here = mSource->At(x, y);
        const cRGBAPixel w = mWeights->At(x, y);
        // Each border's two weights are stored in the pixel to its right or below it. This pixel
        // therefore finds its weights for the left and top borders in itself, and those for the
        // other two in the right and lower neighbours.
        const int32_t o = w.b;
        const int32_t t = PixelAt(mWeights, int64_t(x) + 1, y).a;
        const int32_t l = w.r;
        const int32_t m = PixelAt(mWeights, x, int64_t(y) + 1).g;
        if (o + t + l + m == 0) {
            out[x] = here;
            continue;
        }
        // Signs encode direction: positive means right or down. Only the strongest of the four
        // weights survives, and a tie between the axes goes to the vertical one. With o = 40 and m
        // = 90, h = -40 is dropped and the pixel is mixed with the one below.
        int32_t h = t > o ? t : -o;
        int32_t v = m > l ? m : -l;
        if (std::abs(h) > std::abs(v))
            v = 0;
        else
            h = 0;
        const int32_t sx = (h > 0) - (h < 0);
        const int32_t sy = (v > 0) - (v < 0);
        const cRGBAPixel n = PixelAt(mSource, int64_t(x) + sx, int64_t(y) + sy);
        const int32_t k = int32_t(std::max(std::abs(h), std::abs(v)) * mStrength);
        // The shifts divide by 255 with rounding: c = 100, nb = 200 and k = 128 give e = 12928 and
        // a result of 150. k has to stay within 0 .. 255, so the strength is expected in 0 .. 1;
        // beyond that the byte could wrap.
        const auto mix = [k](uint8_t c, uint8_t nb) {
            const int32_t e = (int32_t(nb) - int32_t(c)) * k + 128;
            return uint8_t(int32_t(c) + ((e + (e >> 8)) >> 8));
        };
        out[x] = cRGBAPixel{mix(here.b, n.b), mix(here.g, n.g), mix(here.r, n.r), mix(here.a, n.a)};
    }
}

void RenderAntiAliasing(const cRGBABlock* source, cRGBABlock* destination, double sensitivity, int32_t maxSearchSteps,
                        int32_t maxDiagonalSteps, double strength, double cornerRounding) {
    // Source and destination have to be different images, as the last pass still reads source
    // neighbours while it writes the destination.
    if (source == nullptr || destination == nullptr || source == destination || !source->HasPixels() ||
        !destination->HasPixels() || source->Width() != destination->Width() ||
        source->Height() != destination->Height())
        return;
    cRGBABlock edges(source->Width(), source->Height());
    cRGBABlock weights(source->Width(), source->Height());
    if (!edges.HasPixels() || !weights.HasPixels()) {
        // Without room for the passes the frame goes through unchanged.
        cRGBABlock::CopyPixelsTo(source, destination);
        return;
    }
    // Higher sensitivity lowers the threshold: 1 gives 0, so any difference can count, while 0
    // gives 255, which no difference exceeds, and the frame comes out unchanged.
    cEdgeDetection detection(source, &edges, int32_t((1.0 - sensitivity) * 255.0));
    detection.Run();
    cBlendingWeightCalculation calculation(&edges, &weights, maxSearchSteps, maxDiagonalSteps, cornerRounding);
    calculation.Run();
    cNeighborhoodBlending blending(source, &weights, destination, strength);
    blending.Run();
}

} // namespace nRender8
