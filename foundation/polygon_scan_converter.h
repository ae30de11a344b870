#pragma once
#include <cstdint>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/pointer_array.h"

// Turns polygons (contours of floating-point points, y in pixel rows) into anti-aliased coverage one pixel row at a
// time under the even-odd rule, and answers point-in-polygon queries. Each pixel row is split into S sub-rows;
// every edge records the x positions where it crosses them. Several contours (holes included) may be added before
// coverage is read.
class cPolygonScanConverter {
public:
    enum eEdgeKind : int32_t { kEdgeNormal = 0, kEdgeStart = 1, kEdgeClosing = 2 };

    // subRows <= 0 selects 32.
    cPolygonScanConverter(int32_t rows, int32_t subRows);
    ~cPolygonScanConverter();
    cPolygonScanConverter(const cPolygonScanConverter&) = delete;
    cPolygonScanConverter& operator=(const cPolygonScanConverter&) = delete;

    // The next point starts a new contour.
    void Restart() { mRestart = true; }
    void AddPoint(double x, double y);
    void CloseContour();
    void AddEdge(double x0, double y0, double x1, double y1, int32_t kind);
    // Adds an ellipse arc as a polyline: radius along the first axis, ratio of the second to it, rotation of the
    // axes, pixel aspect (divides y), angles in radians.
    void AddEllipseArc(const cPoint2D& centre, double radius, double ratio, double rotation, double aspect,
                       double startAngle, double endAngle, bool backwards);
    // Returns every crossing to the pool; nothing goes back to the system until destruction.
    void Reset();

    bool GetExtent(int32_t& left, int32_t& firstRow, int32_t& right, int32_t& lastRow) const;
    bool HitTest(double x, double y) const;
    // Adds the coverage of pixels 0 .. count - 1 of `row` (pixel i covers [i + xOffset, i + xOffset + 1)). Rows 0 ..
    // rows are readable (the extra row holds the bottom edge ends); a count below 1 is refused.
    bool RowCoverage(int32_t row, int32_t xOffset, int32_t count, float* values, bool clear) const;
    // The same with the caller's scratch: threads reading rows of one converter at once each bring their own (the
    // form above keeps its scratch in the converter, so only one thread may use it at a time).
    struct cWeighted {
        double x;
        double weight;
    };
    bool RowCoverage(int32_t row, int32_t xOffset, int32_t count, float* values, bool clear,
                     std::vector<cWeighted>& scratch) const;
    bool RowCoverageDouble(int32_t row, int32_t xOffset, int32_t count, double* values, bool clear) const;

    int32_t Rows() const { return mRows; }
    int32_t SubRows() const { return mSubRows; }

private:
    struct cNode {
        cNode* next;
        cNode* previous;
        double x;
    };
    void Insert(double x, int64_t subRow);
    bool RowInRange(int32_t row) const;
    bool RowHasCrossings(int32_t row) const;

    bool mRestart = false;
    cPoint2D mFirst;
    cPoint2D mLast;
    cNode* mFree = nullptr;
    int32_t mRows = 0;
    int32_t mSubRows = 32;
    int64_t mLastInserted = -1;
    int32_t mFirstDirection = 0;
    int32_t mLastDirection = 0;
    bool mFirstEdgePending = false;
    cPointerArray mBlocks;
    cNode** mLists = nullptr; // (rows + 1) x S heads, each sorted by ascending x
    int64_t mListCount = 0;
    // The range of sub-rows that received crossings since the last Reset (empty when first > last).
    int64_t mUsedFirst = INT64_MAX;
    int64_t mUsedLast = -1;
    mutable std::vector<cWeighted> mMerged; // scratch of RowCoverage, kept to avoid allocating per row
    mutable std::vector<int32_t> mFullRuns; // scratch of RowCoverageDouble: run starts and ends, all 0 between calls
};

// A plain list of points that some callers keep their polygons in. It owns the points (allocated with new[]).
class cPolygon2D {
public:
    cPolygon2D() = default;
    // Empty, with zeroed room for that many points.
    explicit cPolygon2D(int32_t room);
    cPolygon2D(const cPolygon2D&) = delete;
    cPolygon2D& operator=(const cPolygon2D&) = delete;
    virtual ~cPolygon2D();

    // Adds the point at the end; when the room is full it grows to count + 17 (the new room zeroed).
    void Append(const cPoint2D& point);

    int32_t count = 0;
    int32_t capacity = 0;
    cPoint2D* points = nullptr;
};
