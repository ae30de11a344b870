#include "foundation/polygon_scan_converter.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace {

constexpr int32_t kNodesPerBlock = 1024;

// Truncates toward zero into a range wide enough for any real picture; keeps absurd or NaN inputs from being
// undefined conversions.
int64_t TruncWide(double v) {
    constexpr double kLimit = 4e15;
    if (!(v > -kLimit))
        return v != v ? 0 : -int64_t(kLimit);
    if (v > kLimit)
        return int64_t(kLimit);
    return int64_t(v);
}

int64_t FloorWide(double v) {
    return TruncWide(std::floor(v));
}

} // namespace

cPolygonScanConverter::cPolygonScanConverter(int32_t rows, int32_t subRows) {
    mRows = rows < 0 ? 0 : rows;
    mSubRows = subRows <= 0 ? 32 : subRows;
    int64_t count = (int64_t(mRows) + 1) * mSubRows;
    // A converter whose lists cannot be allocated records nothing and reports every row empty.
    mLists = new (std::nothrow) cNode*[size_t(count)]();
    mListCount = mLists ? count : 0;
}

cPolygonScanConverter::~cPolygonScanConverter() {
    for (int32_t i = 0; i < mBlocks.Count(); ++i)
        delete[] static_cast<cNode*>(mBlocks[i]);
    delete[] mLists;
}

void cPolygonScanConverter::AddPoint(double x, double y) {
    if (mRestart) {
        mRestart = false;
        mFirst = mLast = cPoint2D(x, y);
        AddEdge(x, y, x, y, kEdgeStart);
        return;
    }
    AddEdge(mLast.x, mLast.y, x, y, kEdgeNormal);
    mLast = cPoint2D(x, y);
}

void cPolygonScanConverter::CloseContour() {
    AddEdge(mLast.x, mLast.y, mFirst.x, mFirst.y, kEdgeClosing);
}

void cPolygonScanConverter::AddEdge(double x0, double y0, double x1, double y1, int32_t kind) {
    if (kind == kEdgeNormal && x0 == x1 && y0 == y1)
        return;
    int64_t s0 = TruncWide(mSubRows * y0 + 1e-10);
    int64_t s1 = TruncWide(mSubRows * y1 + 1e-10);
    int32_t dir = s0 < s1 ? 1 : (s0 > s1 ? -1 : 0);
    if (kind == kEdgeStart)
        mFirstEdgePending = true;
    if (dir == 0) {
        // A closing edge back to the start within one sub-row, when the contour leaves the start in the direction
        // it arrives, passes through that sub-row: the last edge and the first one each recorded a crossing there.
        // A second crossing at the last edge's end cancels it, leaving the one crossing of a passing vertex (also
        // when the closing edge runs sideways, as from the end of an arc back to its centre).
        // A contour that never left its sub-row recorded nothing and owes nothing.
        if (kind == kEdgeClosing && !mFirstEdgePending && mLastDirection == mFirstDirection)
            Insert(x0, s0);
        return;
    }
    if (mFirstEdgePending) {
        mFirstDirection = dir;
        mFirstEdgePending = false;
        mLastInserted = -1;
    } else {
        // A vertex the contour passes through was recorded by the previous edge; a turning vertex is recorded
        // by both edges, which keeps the even-odd pairing.
        mLastInserted = dir == mLastDirection ? s0 : -1;
    }
    mLastDirection = dir;

    int64_t n = s1 > s0 ? s1 - s0 : s0 - s1;
    double step = (x1 - x0) / double(n);
    if (kind == kEdgeClosing && dir == mFirstDirection)
        --n;
    // Only sub-rows that hold a list can receive crossings; walk just those.
    int64_t first = 0;
    int64_t last = n;
    if (dir > 0) {
        first = std::max<int64_t>(first, -s0);
        last = std::min<int64_t>(last, mListCount - 1 - s0);
    } else {
        first = std::max<int64_t>(first, s0 - (mListCount - 1));
        last = std::min<int64_t>(last, s0);
    }
    for (int64_t i = first; i <= last; ++i) {
        int64_t s = s0 + i * dir;
        if (s != mLastInserted) {
            Insert(x0 + double(i) * step, s);
            mLastInserted = s;
        }
    }
}

void cPolygonScanConverter::Insert(double x, int64_t subRow) {
    if (subRow < 0 || subRow >= mListCount)
        return;
    if (!mFree) {
        cNode* block = new cNode[kNodesPerBlock];
        mBlocks.Append(block);
        for (int32_t i = 0; i < kNodesPerBlock; ++i)
            block[i].next = i + 1 < kNodesPerBlock ? &block[i + 1] : nullptr;
        mFree = block;
    }
    cNode* node = mFree;
    mFree = node->next;
    node->x = x;
    mUsedFirst = std::min(mUsedFirst, subRow);
    mUsedLast = std::max(mUsedLast, subRow);

    cNode** head = &mLists[subRow];
    cNode* prev = nullptr;
    cNode* cur = *head;
    // Before the first node not smaller: among equal values the newer comes first.
    while (cur && cur->x < x) {
        prev = cur;
        cur = cur->next;
    }
    node->previous = prev;
    node->next = cur;
    if (cur)
        cur->previous = node;
    if (prev)
        prev->next = node;
    else
        *head = node;
}

void cPolygonScanConverter::AddEllipseArc(const cPoint2D& centre, double radius, double ratio, double rotation,
                                          double aspect, double startAngle, double endAngle, bool backwards) {
    double a = radius;
    double r = radius * ratio;
    if (a == 0 && r == 0)
        return;
    double larger = std::max({std::fabs(r), 16.0, std::fabs(a)});
    // Non-finite sizes or angles would never end the walk.
    if (!std::isfinite(larger) || !std::isfinite(startAngle) || !std::isfinite(endAngle))
        return;
    constexpr double kTwoPi = 2 * std::numbers::pi;
    double step = kTwoPi / larger;
    double cosRot = std::cos(rotation);
    double sinRot = std::sin(rotation);
    auto add = [&](double theta) {
        double c = std::cos(theta);
        double s = std::sin(theta);
        AddPoint(centre.x + a * c * cosRot + r * s * sinRot, centre.y + (r * s * cosRot - a * c * sinRot) / aspect);
    };
    double end = endAngle;
    if (backwards) {
        for (double theta = startAngle <= end ? startAngle + kTwoPi : startAngle; theta > end; theta -= step)
            add(theta);
    } else {
        if (startAngle >= end)
            end += kTwoPi;
        double theta = startAngle;
        do {
            add(theta);
            theta += step;
        } while (theta < end);
    }
    add(end);
}

void cPolygonScanConverter::Reset() {
    // Only the sub-rows that received crossings hold any.
    for (int64_t i = mUsedFirst; i <= mUsedLast; ++i) {
        cNode* node = mLists[i];
        while (node) {
            cNode* next = node->next;
            node->next = mFree;
            mFree = node;
            node = next;
        }
        mLists[i] = nullptr;
    }
    mUsedFirst = INT64_MAX;
    mUsedLast = -1;
}

bool cPolygonScanConverter::GetExtent(int32_t& left, int32_t& firstRow, int32_t& right, int32_t& lastRow) const {
    int64_t firstSub = -1;
    int64_t lastSub = -1;
    double minX = 0;
    double maxX = 0;
    for (int64_t i = 0; i < mListCount; ++i) {
        const cNode* node = mLists[i];
        if (!node)
            continue;
        const cNode* tail = node;
        while (tail->next)
            tail = tail->next;
        if (firstSub < 0) {
            firstSub = i;
            minX = node->x;
            maxX = tail->x;
        }
        lastSub = i;
        minX = std::min(minX, node->x);
        maxX = std::max(maxX, tail->x);
    }
    if (firstSub < 0)
        return false;
    left = int32_t(std::clamp<int64_t>(FloorWide(minX), INT32_MIN, INT32_MAX));
    right = int32_t(std::clamp<int64_t>(FloorWide(maxX), INT32_MIN, INT32_MAX));
    firstRow = int32_t(firstSub / mSubRows);
    lastRow = int32_t(lastSub / mSubRows);
    return true;
}

bool cPolygonScanConverter::HitTest(double x, double y) const {
    int64_t sub = TruncWide(mSubRows * y);
    if (sub < 0 || sub >= mListCount)
        return false;
    for (const cNode* node = mLists[sub]; node && node->next; node = node->next->next) {
        if (node->x <= x && x <= node->next->x)
            return true;
    }
    return false;
}

bool cPolygonScanConverter::RowInRange(int32_t row) const {
    return row >= 0 && (int64_t(row) + 1) * mSubRows <= mListCount;
}

bool cPolygonScanConverter::RowHasCrossings(int32_t row) const {
    for (int32_t k = 0; k < mSubRows; ++k) {
        if (mLists[int64_t(row) * mSubRows + k])
            return true;
    }
    return false;
}

bool cPolygonScanConverter::RowCoverage(int32_t row, int32_t xOffset, int32_t count, float* values, bool clear) const {
    return RowCoverage(row, xOffset, count, values, clear, mMerged);
}

bool cPolygonScanConverter::RowCoverage(int32_t row, int32_t xOffset, int32_t count, float* values, bool clear,
                                        std::vector<cWeighted>& merged) const {
    if (!RowInRange(row) || count < 1)
        return false;
    if (clear)
        std::fill(values, values + count, 0.0f);
    const double w = 1.0 / mSubRows;
    // Each sub-row contributes +w at its entering crossings and -w at its leaving ones.
    merged.clear();
    for (int32_t k = 0; k < mSubRows; ++k) {
        double weight = w;
        for (const cNode* node = mLists[int64_t(row) * mSubRows + k]; node; node = node->next) {
            merged.push_back({node->x - xOffset, weight});
            weight = -weight;
        }
    }
    if (merged.empty())
        return false;
    std::stable_sort(merged.begin(), merged.end(), [](const cWeighted& p, const cWeighted& q) { return p.x < q.x; });

    double sum = 0;
    int64_t f = 0;
    double g = 0;
    for (const cWeighted& c : merged) {
        double x = c.x;
        if (x >= 0) {
            int64_t k = TruncWide(x);
            if (k == f) {
                values[f] += float((x - g) * sum);
            } else {
                values[f] += float((1 - (g - double(f))) * sum);
                if (sum != 0) {
                    int64_t end = std::min<int64_t>(count, k);
                    for (int64_t p = f + 1; p < end; ++p)
                        values[p] += float(sum);
                }
                if (k >= count)
                    return true;
                f = k;
                values[k] += float((x - double(k)) * sum);
            }
            g = x;
        }
        sum += c.weight;
    }
    return true;
}

bool cPolygonScanConverter::RowCoverageDouble(int32_t row, int32_t xOffset, int32_t count, double* values,
                                              bool clear) const {
    if (!RowInRange(row) || count < 1 || !RowHasCrossings(row))
        return false;
    if (clear)
        std::fill(values, values + count, 0.0);
    const double w = 1.0 / mSubRows;
    // The pixels a sub-row's span covers whole are counted as runs (+1 where a run starts, -1 after it ends) and
    // added once per pixel at the end: the work is one pass over the row, not one per sub-row.
    if (mFullRuns.size() < size_t(count) + 1)
        mFullRuns.resize(size_t(count) + 1);
    int32_t* runs = mFullRuns.data();
    auto addRun = [runs, count](int64_t first, int64_t last) {
        first = std::max<int64_t>(first, 0);
        last = std::min<int64_t>(last, count - 1);
        if (first <= last) {
            ++runs[first];
            --runs[last + 1];
        }
    };
    for (int32_t k = 0; k < mSubRows; ++k) {
        for (const cNode* node = mLists[int64_t(row) * mSubRows + k]; node && node->next; node = node->next->next) {
            double xs = node->x - xOffset;
            double xe = node->next->x - xOffset;
            int64_t o = FloorWide(xs);
            int64_t e = FloorWide(xe);
            if (mSubRows <= 1) {
                addRun(o, e);
                continue;
            }
            if (o != e) {
                if (o >= 0 && o < count)
                    values[o] += (1 - (xs - double(o))) * w;
                ++o;
                if (e < 0)
                    continue;
                if (e < count) {
                    values[e] += (xe - double(e)) * w;
                    --e;
                }
            } else {
                if (o >= 0 && o < count)
                    values[o] += (xe - xs) * w;
                ++o;
                --e;
            }
            addRun(o, e);
        }
    }
    int32_t whole = 0;
    for (int32_t p = 0; p < count; ++p) {
        whole += runs[p];
        runs[p] = 0;
        if (whole != 0)
            values[p] += whole * w;
    }
    runs[count] = 0;
    return true;
}

cPolygon2D::cPolygon2D(int32_t room) {
    if (room > 0) {
        points = new cPoint2D[size_t(room)]();
        capacity = room;
    }
}

cPolygon2D::~cPolygon2D() {
    delete[] points;
}

void cPolygon2D::Append(const cPoint2D& point) {
    if (count >= capacity) {
        const int32_t room = count + 17;
        auto* grown = new cPoint2D[size_t(room)]();
        std::copy(points, points + count, grown);
        delete[] points;
        points = grown;
        capacity = room;
    }
    points[count++] = point;
}
