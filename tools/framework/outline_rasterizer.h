#pragma once
// Outlines to coverage: a sink that takes closed contours point by point and hands their edges to a polygon scan
// converter, so that a tool can read the anti-aliased coverage of what it outlined one pixel row at a time. The pen
// outlines its bands into one; the text and custom-brush tools outline glyphs the same way.
#include <cstdint>

class cPolygon2D;
class cPolygonScanConverter;

// What an outline is written into: contours of straight edges, each begun, extended and closed.
class cOutlineSink {
public:
    virtual ~cOutlineSink() = default;
    virtual void StartContour(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    // Joins the last point to the contour's first.
    virtual void CloseContour() = 0;
};

// The sink whose edges go into its own scan converter (y in pixel rows, even-odd rule).
class cOutlineRasterizer : public cOutlineSink {
public:
    explicit cOutlineRasterizer(cPolygonScanConverter* converter) : mConverter(converter) {}
    ~cOutlineRasterizer() override;
    cOutlineRasterizer(const cOutlineRasterizer&) = delete;
    cOutlineRasterizer& operator=(const cOutlineRasterizer&) = delete;

    void StartContour(double x, double y) override;
    void LineTo(double x, double y) override;
    void CloseContour() override;

    // The converter that holds the edges: its row coverage reads them, its Reset empties it for the next outline.
    cPolygonScanConverter& Converter() const { return *mConverter; }
    // The pixel rows the converter was made for.
    int32_t Rows() const;

    // The segment form of an outline (the coverage sink of the capsule, circle and polygon outlines): the four
    // coordinates are first rounded to single precision. Kind 1 starts a new contour with both points, kind 0 adds
    // both to the running contour, kind 2 adds both and closes the contour; any other kind adds nothing.
    void AddSegment(double x0, double y0, double x1, double y1, int32_t kind);
    // A whole polygon as one closed contour, each coordinate rounded to single precision; false for an empty one.
    bool AddPolygon(const cPolygon2D& points);
    // The coverage of pixels x0 .. x0 + count - 1 of the row (out cleared first); false, with out untouched, when the
    // row is outside the converter or holds no edge.
    bool RowCoverage(int32_t row, int32_t x0, int32_t count, double* out) const;
    // Empties the converter (its edges go back to its free list) for the next outline.
    void Reset();

private:
    cPolygonScanConverter* mConverter; // owned
};

// A rasterizer over a scan converter of that many pixel rows, each split into subRows sub-rows (0 or less: 32); null
// when memory runs out.
cOutlineRasterizer* NewOutlineRasterizer(int32_t rows, int32_t subRows);

// The outline coverage sink the outline producers write into and the span painters read: the rasterizer above. Users
// keep one, make a new one only when their image has more rows than Rows(), and Reset it after each use; delete frees
// it (null is ignored).
using cOutlineCoverageSink = cOutlineRasterizer;
inline cOutlineCoverageSink* CreateOutlineCoverageSink(int32_t rows, int32_t subRows) {
    return NewOutlineRasterizer(rows, subRows);
}
