#pragma once
// The polygon span source: an outline accumulator that is fed shape point lists (each a closed outline, even-odd
// rule) and then answers, row by row, the anti-aliased coverage of the interior: the exact area of each pixel inside
// the outline. The custom brush cut, the fill and selection tools and the paint context's coverage operations
// rasterise outlines through it.
#include <cstdint>
#include <vector>

#include "foundation/area_rasterizer.h"

struct cShapePointList;

class cPolygonSpanSource {
public:
    using cSpan = cAreaRasterizer::cSpan;

    // Adds the list's points, in order, as one closed outline. Empty lists add nothing.
    void AddPointList(const cShapePointList* list);
    // False when row y holds nothing of the interior; otherwise values[0 .. count - 1] get the coverage (0 to 1) of
    // pixels x .. x + count - 1 of the row.
    bool GetRow(int32_t y, int32_t x, int32_t count, double* values) const;
    // The same row as runs of covered pixels, left to right (every pixel between them has coverage 0); false when
    // there are none.
    bool GetSpans(int32_t y, int32_t x, int32_t count, std::vector<cSpan>& spans) const;
    // The same row into 16-bit samples (trunc(coverage x 65535), or 65535 for any coverage when anyIsFull); pixels of
    // coverage 0 keep theirs. False when none is covered.
    bool GetSamples(int32_t y, int32_t x, int32_t count, uint16_t* samples, bool anyIsFull) const;
    // Frees the source.
    void Destroy();

private:
    friend cPolygonSpanSource* CreatePolygonSpanSource(int32_t height, int32_t flags);
    explicit cPolygonSpanSource(int32_t height) : mRasterizer(height) {}
    ~cPolygonSpanSource() = default;

    cAreaRasterizer mRasterizer;
};

// A source for rows 0 .. height - 1; flags are reserved (0). Null when memory runs out.
cPolygonSpanSource* CreatePolygonSpanSource(int32_t height, int32_t flags);
