#include "foundation/area_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr int32_t kShift = 8;
constexpr int32_t kOne = 1 << kShift; // positions per pixel
// A whole pixel in the cells' area unit (twice the area in positions squared).
constexpr uint32_t kFull = uint32_t(2 * kOne * kOne);
constexpr double kColumnLimit = double(1 << 22);
constexpr double kCoordinateLimit = 1e15;
constexpr int32_t kRowLimit = 1 << 22;

double Sane(double v) {
    if (!(v == v))
        return 0.0;
    return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

int32_t ToFixed(double v) {
    return int32_t(std::floor(v * kOne + 0.5));
}

// Floor of a / b for b > 0.
int64_t FloorDivide(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b) < 0 ? q - 1 : q;
}

// The coverage of a pixel, in whole pixels of kFull, from its doubled area under the even-odd rule: the area counts
// modulo two whole pixels, and the second whole pixel folds back onto the first.
uint32_t Fold(uint32_t doubled) {
    const uint32_t a = doubled & (2 * kFull - 1);
    return a > kFull ? 2 * kFull - a : a;
}

} // namespace

thread_local cAreaRasterizer::cStore cAreaRasterizer::sSpare;

cAreaRasterizer::cAreaRasterizer(int32_t rows) {
    mRows = std::clamp(rows, 0, kRowLimit);
    mStart = mLast = MakeVertex(0.0, 0.0);
    std::swap(mStore, sSpare);
    if (mStore.rowHead.size() < size_t(mRows))
        mStore.rowHead.resize(size_t(mRows), -1);
}

cAreaRasterizer::~cAreaRasterizer() {
    ClearRows();
    if (mStore.cells.size() + mStore.rowHead.size() > sSpare.cells.size() + sSpare.rowHead.size())
        std::swap(mStore, sSpare);
}

void cAreaRasterizer::ClearRows() {
    if (mFirstRow <= mLastRow)
        std::fill(mStore.rowHead.begin() + mFirstRow, mStore.rowHead.begin() + mLastRow + 1, -1);
    mFirstRow = 0;
    mLastRow = -1;
}

cAreaRasterizer::cVertex cAreaRasterizer::MakeVertex(double x, double y) const {
    cVertex v;
    v.x = Sane(x);
    v.y = Sane(y);
    v.inside = v.y >= 0.0 && v.y <= double(mRows) && v.x >= -kColumnLimit && v.x <= kColumnLimit;
    if (v.inside) {
        v.fx = ToFixed(v.x);
        v.fy = ToFixed(v.y);
    }
    return v;
}

void cAreaRasterizer::MoveTo(double x, double y) {
    if (mOpen)
        Close();
    mStart = mLast = MakeVertex(x, y);
    mOpen = true;
}

void cAreaRasterizer::LineTo(double x, double y) {
    const cVertex to = MakeVertex(x, y);
    AddEdge(mLast, to);
    mLast = to;
    mOpen = true;
}

void cAreaRasterizer::Close() {
    AddEdge(mLast, mStart);
    mLast = mStart;
    mOpen = false;
}

void cAreaRasterizer::Reset() {
    ClearRows();
    mCellCount = 0;
    mCellY = -1;
    mCellCover = mCellArea = 0;
    mStart = mLast = MakeVertex(0.0, 0.0);
    mOpen = false;
}

void cAreaRasterizer::Reserve(size_t n) {
    std::vector<cCell>& cells = mStore.cells;
    if (cells.size() - mCellCount < n)
        cells.resize(std::max(cells.size() * 2, mCellCount + n + 1024));
}

// The cell being added to and the room for the cells it leaves, held in registers while an edge is walked: kept
// in the rasterizer's members between edges only, because reading back a cell just stored piece by piece stalls.
struct cAreaRasterizer::cCursor {
    int32_t x;
    int32_t y;
    uint32_t cover;
    uint32_t area;
    cCell* cells;
    int32_t* rowHead;
    size_t count;
};

__attribute__((always_inline)) inline cAreaRasterizer::cCursor cAreaRasterizer::Cursor() {
    return cCursor{mCellX, mCellY, mCellCover, mCellArea, mStore.cells.data(), mStore.rowHead.data(), mCellCount};
}

__attribute__((always_inline)) inline void cAreaRasterizer::Keep(const cCursor& c) {
    mCellX = c.x;
    mCellY = c.y;
    mCellCover = c.cover;
    mCellArea = c.area;
    mCellCount = c.count;
}

__attribute__((always_inline)) inline void cAreaRasterizer::AddToCell(cCursor& c, int32_t x, int32_t y, uint32_t cover,
                                                                      uint32_t area) {
    if (x != c.x || y != c.y) {
        // Room for it was reserved by the edge that left it.
        if (c.cover != 0 || c.area != 0) {
            int32_t& head = c.rowHead[size_t(c.y)];
            c.cells[c.count] = cCell(c.x, head, c.cover, c.area);
            head = int32_t(c.count++);
        }
        c.x = x;
        c.y = y;
        c.cover = cover;
        c.area = area;
        return;
    }
    c.cover += cover;
    c.area += area;
}

void cAreaRasterizer::AddEdge(const cVertex& from, const cVertex& to) {
    if (from.inside && to.inside)
        AddFixedEdge(from.fx, from.fy, to.fx, to.fy);
    else
        AddClippedEdge(from.x, from.y, to.x, to.y);
}

// An edge with an end outside the rows or columns. It is cut in its downward direction, so that an edge and its
// reverse give the same pieces; its ends that lie inside become the same positions as in AddFixedEdge.
void cAreaRasterizer::AddClippedEdge(double x0, double y0, double x1, double y1) {
    if (y0 == y1)
        return;
    const bool upwards = y0 > y1;
    if (upwards) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const double bottom = mRows;
    if (y1 <= 0.0 || y0 >= bottom)
        return;
    double ax = x0, ay = y0, bx = x1, by = y1;
    if (y0 < 0.0) {
        ax = x0 + (x1 - x0) * ((0.0 - y0) / (y1 - y0));
        ay = 0.0;
    }
    if (y1 > bottom) {
        bx = x0 + (x1 - x0) * ((bottom - y0) / (y1 - y0));
        by = bottom;
    }
    // Beyond the outermost columns an edge only matters by its height: the parts out there run along the limit.
    double cuts[4] = {0.0, 1.0, 1.0, 1.0};
    int32_t n = 1;
    if (std::min(ax, bx) < -kColumnLimit || std::max(ax, bx) > kColumnLimit) {
        for (double limit : {-kColumnLimit, kColumnLimit}) {
            const double t = (limit - ax) / (bx - ax);
            if (t > 0.0 && t < 1.0)
                cuts[n++] = t;
        }
        if (n == 3 && cuts[2] < cuts[1])
            std::swap(cuts[1], cuts[2]);
    }
    cuts[n] = 1.0;
    auto at = [&](double t, int32_t& x, int32_t& y) {
        x = ToFixed(std::clamp(t == 0.0 ? ax : t == 1.0 ? bx : ax + (bx - ax) * t, -kColumnLimit, kColumnLimit));
        y = ToFixed(t == 0.0 ? ay : t == 1.0 ? by : ay + (by - ay) * t);
    };
    for (int32_t i = 0; i < n; ++i) {
        int32_t px, py, qx, qy;
        at(cuts[i], px, py);
        at(cuts[i + 1], qx, qy);
        if (upwards)
            AddFixedEdge(qx, qy, px, py);
        else
            AddFixedEdge(px, py, qx, qy);
    }
}

// Every edge is walked from its upper end to its lower one (an upward edge with its signs turned), so that an edge
// and its reverse leave exactly opposite cells; only the order in which the cells are visited follows the contour.
void cAreaRasterizer::AddFixedEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (y0 == y1)
        return;
    const bool upwards = y0 > y1;
    if (upwards) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int32_t firstRow = y0 >> kShift;
    const int32_t lastRow = (y1 - 1) >> kShift;
    mFirstRow = mFirstRow > mLastRow ? firstRow : std::min(mFirstRow, firstRow);
    mLastRow = std::max(mLastRow, lastRow);
    const int32_t column = x0 >> kShift;
    if (firstRow == lastRow && column == x1 >> kShift) {
        // Inside one pixel, as most edges of a finely divided outline are.
        Reserve(1);
        const uint32_t cover = uint32_t(y1 - y0);
        const uint32_t area = cover * uint32_t((x0 - column * kOne) + (x1 - column * kOne));
        cCursor c = Cursor();
        if (upwards)
            AddToCell(c, column, firstRow, 0u - cover, 0u - area);
        else
            AddToCell(c, column, firstRow, cover, area);
        Keep(c);
        return;
    }
    // Each cell the edge leaves holds some of its height.
    const int64_t dx = x1 >= x0 ? int64_t(x1) - x0 : int64_t(x0) - x1;
    const int64_t dy = int64_t(y1) - y0;
    Reserve(size_t(std::min((dx >> kShift) + (dy >> kShift) + 3, dy + 2)));
    cCursor c = Cursor();
    WalkLine(c, x0, y0, x1, y1, upwards);
    Keep(c);
}

// The line from (x0, y0) down to (x1, y1) in positions, cut at each row boundary it crosses. The crossings are the
// floors of their exact positions, stepped from one row to the next without dividing.
__attribute__((always_inline)) inline void cAreaRasterizer::WalkLine(cCursor& c, int32_t x0, int32_t y0, int32_t x1,
                                                                     int32_t y1, bool upwards) {
    const int32_t firstRow = y0 >> kShift;
    const int32_t lastRow = (y1 - 1) >> kShift;
    if (firstRow == lastRow) {
        const int32_t base = firstRow * kOne;
        WalkRow(c, firstRow, x0, y0 - base, x1, y1 - base, upwards);
        return;
    }
    const int64_t dx = int64_t(x1) - x0;
    const int64_t dy = int64_t(y1) - y0;
    if (lastRow == firstRow + 1 && dx > -(int64_t(1) << 20) && dx < (int64_t(1) << 20)) {
        // Across one row boundary, the common case: one division, small enough for 32 bits.
        const int32_t p = int32_t(dx) * (lastRow * kOne - y0);
        const int32_t q = p / int32_t(dy);
        const int32_t x = x0 + (p % int32_t(dy) < 0 ? q - 1 : q);
        if (!upwards) {
            WalkRow(c, firstRow, x0, y0 - firstRow * kOne, x, kOne, false);
            WalkRow(c, lastRow, x, 0, x1, y1 - lastRow * kOne, false);
        } else {
            WalkRow(c, lastRow, x, 0, x1, y1 - lastRow * kOne, true);
            WalkRow(c, firstRow, x0, y0 - firstRow * kOne, x, kOne, true);
        }
        return;
    }
    // x at the top of row r + 1 is x0 + floor(dx (256 (r + 1) - y0) / dy): a whole part and a remainder in 0 .. dy.
    const int64_t liftWhole = FloorDivide(dx * kOne, dy);
    const int64_t liftRest = dx * kOne - liftWhole * dy;
    if (!upwards) {
        const int64_t p = dx * ((int64_t(firstRow) + 1) * kOne - y0);
        int64_t whole = FloorDivide(p, dy);
        int64_t rest = p - whole * dy;
        int32_t xa = x0;
        int32_t ya = y0 - firstRow * kOne;
        for (int32_t row = firstRow; row < lastRow; ++row) {
            const int32_t xb = int32_t(x0 + whole);
            WalkRow(c, row, xa, ya, xb, kOne, false);
            xa = xb;
            ya = 0;
            whole += liftWhole;
            rest += liftRest;
            if (rest >= dy) {
                rest -= dy;
                ++whole;
            }
        }
        WalkRow(c, lastRow, xa, ya, x1, y1 - lastRow * kOne, false);
    } else {
        const int64_t p = dx * (int64_t(lastRow) * kOne - y0);
        int64_t whole = FloorDivide(p, dy);
        int64_t rest = p - whole * dy;
        int32_t xb = x1;
        int32_t yb = y1 - lastRow * kOne;
        for (int32_t row = lastRow; row > firstRow; --row) {
            const int32_t xa = int32_t(x0 + whole);
            WalkRow(c, row, xa, 0, xb, yb, true);
            xb = xa;
            yb = kOne;
            whole -= liftWhole;
            rest -= liftRest;
            if (rest < 0) {
                rest += dy;
                --whole;
            }
        }
        WalkRow(c, firstRow, x0, y0 - firstRow * kOne, xb, yb, true);
    }
}

// The piece of a line inside one row, from (xa, ya) down to (xb, yb) with 0 <= ya < yb <= one pixel, cut at each
// pixel boundary. Each pixel gets the piece's height there and its height times the sum of its entry and exit
// positions in the pixel (twice the area on its left).
__attribute__((always_inline)) inline void cAreaRasterizer::WalkRow(cCursor& c, int32_t row, int32_t xa, int32_t ya,
                                                                    int32_t xb, int32_t yb, bool upwards) {
    const int32_t ca = xa >> kShift;
    const int32_t cb = xb >> kShift;
    const int32_t fa = xa - ca * kOne;
    const int32_t fb = xb - cb * kOne;
    const uint32_t sign = upwards ? ~0u : 1u; // multiplying by it turns the signs of an upward edge
    if (ca == cb) {
        const uint32_t cover = uint32_t(yb - ya);
        AddToCell(c, ca, row, sign * cover, sign * (cover * uint32_t(fa + fb)));
        return;
    }
    // Pixel j (0 .. n) is column ca + j step; the piece enters it at boundary j and leaves at boundary j + 1,
    // boundary 0 being (xa, ya) and boundary n + 1 (xb, yb). Boundary k in 1 .. n lies at distance
    // d + 256 (k - 1) from xa along the piece, at y = ya + floor(height distance / width).
    const int32_t step = cb > ca ? 1 : -1;
    const int32_t n = (cb - ca) * step;
    const int64_t width = int64_t(xb - xa) * step;
    const int64_t height = yb - ya;
    const int32_t enter = step > 0 ? 0 : kOne;
    const int32_t leave = kOne - enter;
    const int64_t firstDistance = step > 0 ? int64_t(ca + 1) * kOne - xa : int64_t(xa) - int64_t(ca) * kOne;
    if (n == 1) {
        // Across one pixel boundary, the common case: one division, small enough for 32 bits.
        const int32_t y = ya + int32_t(uint32_t(height * firstDistance) / uint32_t(width));
        if (y != ya) {
            const uint32_t cover = uint32_t(y - ya);
            AddToCell(c, ca, row, sign * cover, sign * (cover * uint32_t(fa + leave)));
        }
        if (y != yb) {
            const uint32_t cover = uint32_t(yb - y);
            AddToCell(c, cb, row, sign * cover, sign * (cover * uint32_t(enter + fb)));
        }
        return;
    }
    const int64_t liftWhole = height * kOne / width;
    const int64_t liftRest = height * kOne - liftWhole * width;
    auto pixel = [&](int32_t j, int32_t y0, int32_t y1) {
        if (y0 == y1)
            return;
        const uint32_t cover = uint32_t(y1 - y0);
        const uint32_t area = cover * uint32_t((j == 0 ? fa : enter) + (j == n ? fb : leave));
        AddToCell(c, ca + j * step, row, sign * cover, sign * area);
    };
    if (!upwards) {
        int64_t whole = height * firstDistance / width;
        int64_t rest = height * firstDistance - whole * width;
        int32_t y0 = ya;
        for (int32_t j = 0; j < n; ++j) {
            const int32_t y1 = ya + int32_t(whole);
            pixel(j, y0, y1);
            y0 = y1;
            whole += liftWhole;
            rest += liftRest;
            if (rest >= width) {
                rest -= width;
                ++whole;
            }
        }
        pixel(n, y0, yb);
    } else {
        const int64_t lastDistance = firstDistance + int64_t(n - 1) * kOne;
        int64_t whole = height * lastDistance / width;
        int64_t rest = height * lastDistance - whole * width;
        int32_t y1 = yb;
        for (int32_t j = n; j > 0; --j) {
            const int32_t y0 = ya + int32_t(whole);
            pixel(j, y0, y1);
            y1 = y0;
            whole -= liftWhole;
            rest -= liftRest;
            if (rest < 0) {
                rest += width;
                --whole;
            }
        }
        pixel(0, ya, y1);
    }
}

// The row's cells, from its list (newest first) and the cell still being added to, sorted by column: they come in a
// few runs, one for each time the outline passes through the row, each in the order of its columns, and where the
// outline runs one way they all come in one order. Empty for a row without cells.
std::pair<const cAreaRasterizer::cCell*, const cAreaRasterizer::cCell*> cAreaRasterizer::SortedRow(int32_t row) const {
    std::vector<cCell>& cells = mStore.row;
    cells.clear();
    if (mCellY == row && (mCellCover != 0 || mCellArea != 0))
        cells.push_back(cCell(mCellX, -1, mCellCover, mCellArea));
    for (int32_t i = mStore.rowHead[size_t(row)]; i >= 0; i = mStore.cells[size_t(i)].next)
        cells.push_back(mStore.cells[size_t(i)]);
    cCell* const begin = cells.data();
    cCell* const end = begin + cells.size();
    if (cells.empty())
        return {begin, end};
    // Cut into its runs, each turned to rising columns, then merged two by two: linear in the cells for the few
    // runs a row has, where sorting them by insertion grew with their square. Cells of one column may come in any
    // order, since the sweep adds them up.
    const size_t n = size_t(end - begin);
    std::vector<size_t>& runs = mStore.runs;
    runs.clear();
    runs.push_back(0);
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        if (j < n && begin[j].x < begin[i].x) {
            while (j < n && begin[j].x <= begin[j - 1].x)
                ++j;
            std::reverse(begin + i, begin + j);
        } else {
            while (j < n && begin[j].x >= begin[j - 1].x)
                ++j;
        }
        runs.push_back(j);
        i = j;
    }
    if (runs.size() == 2)
        return {begin, end};
    if (mStore.merged.size() < n)
        mStore.merged.resize(std::max(n, mStore.merged.size() * 2));
    const auto byColumn = [](const cCell& l, const cCell& r) { return l.x < r.x; };
    cCell* from = begin;
    cCell* to = mStore.merged.data();
    while (runs.size() > 2) {
        size_t kept = 0;
        size_t r = 0;
        for (; r + 2 < runs.size(); r += 2) {
            std::merge(from + runs[r], from + runs[r + 1], from + runs[r + 1], from + runs[r + 2], to + runs[r],
                       byColumn);
            runs[kept++] = runs[r];
        }
        if (r + 1 < runs.size()) {
            std::copy(from + runs[r], from + runs[r + 1], to + runs[r]);
            runs[kept++] = runs[r];
        }
        runs[kept++] = n;
        runs.resize(kept);
        std::swap(from, to);
    }
    if (from != begin)
        std::copy(from, from + n, begin);
    return {begin, end};
}

// Calls run(from, to, doubled) for the pixels of x .. stop - 1 left to right, with the doubled area of each run of
// pixels of one cover: whole pixels between cells, then each cell's pixel on its own. A run may be empty or cover
// nothing.
template <class tRun>
__attribute__((always_inline)) inline void cAreaRasterizer::SweepRow(const cCell* cell, const cCell* end, int64_t x,
                                                                     int64_t stop, tRun&& run) {
    uint32_t cover = 0;
    int64_t next = x; // the first column not yet answered
    while (cell < end) {
        const int32_t column = cell->x;
        uint32_t cellCover = cell->cover;
        uint32_t cellArea = cell->area;
        for (++cell; cell < end && cell->x == column; ++cell) {
            cellCover += cell->cover;
            cellArea += cell->area;
        }
        if (column >= stop)
            break;
        if (column >= x) {
            run(next, column, cover * (2 * kOne));
            run(column, int64_t(column) + 1, (cover + cellCover) * (2 * kOne) - cellArea);
            next = int64_t(column) + 1;
        }
        cover += cellCover;
    }
    run(next, stop, cover * (2 * kOne));
}

bool cAreaRasterizer::RowSpans(int32_t row, int32_t x, int32_t count, std::vector<cSpan>& spans) const {
    spans.clear();
    if (row < 0 || row >= mRows || count < 1)
        return false;
    const auto [begin, end] = SortedRow(row);
    if (begin == end)
        return false;
    // Runs of equal coverage next to each other become one span.
    uint32_t lastFolded = 0;
    int64_t lastEnd = INT64_MIN;
    SweepRow(
        begin, end, x,
        int64_t(x) + count, [&](int64_t from, int64_t to, uint32_t doubled) __attribute__((always_inline)) {
            const uint32_t folded = Fold(doubled);
            if (folded == 0 || from >= to)
                return;
            if (folded == lastFolded && lastEnd == from) {
                spans.back().length += int32_t(to - from);
            } else {
                spans.push_back({int32_t(from), int32_t(to - from), double(folded) * (1.0 / kFull)});
                lastFolded = folded;
            }
            lastEnd = to;
        });
    return !spans.empty();
}

bool cAreaRasterizer::RowSamples(int32_t row, int32_t x, int32_t count, uint16_t* samples, bool anyIsFull) const {
    if (row < 0 || row >= mRows || count < 1)
        return false;
    const auto [begin, end] = SortedRow(row);
    if (begin == end)
        return false;
    bool covered = false;
    uint16_t* const origin = samples - x;
    SweepRow(
        begin, end, x,
        int64_t(x) + count, [&](int64_t from, int64_t to, uint32_t doubled) __attribute__((always_inline)) {
            const uint32_t folded = Fold(doubled);
            if (folded == 0 || from >= to)
                return;
            covered = true;
            // trunc(folded / kFull x 65535) in integers: the product is exact in doubles too, and kFull is 2^17.
            static_assert(kFull == 1u << 17);
            const uint16_t value = anyIsFull ? uint16_t(65535) : uint16_t((uint64_t(folded) * 65535u) >> 17);
            uint16_t* out = origin + from;
            const int64_t n = to - from;
            if (n == 1) {
                *out = value;
            } else if (value == 65535) {
                // The inside of every outline: as bytes.
                std::memset(out, 0xFF, size_t(n) * sizeof(uint16_t));
            } else {
                std::fill_n(out, n, value);
            }
        });
    return covered;
}

bool cAreaRasterizer::RowCoverage(int32_t row, int32_t x, int32_t count, double* values) const {
    thread_local std::vector<cSpan> spans;
    if (!RowSpans(row, x, count, spans))
        return false;
    std::fill(values, values + count, 0.0);
    for (const cSpan& s : spans)
        std::fill_n(values + (s.x - x), s.length, s.coverage);
    return true;
}
