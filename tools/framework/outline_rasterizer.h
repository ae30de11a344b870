#pragma once
// Outlines to coverage: a sink that takes closed contours point by point and hands their edges to a polygon scan
// converter, so that a tool can read the anti-aliased coverage of what it outlined one pixel row at a time. The pen
// outlines its bands into one; the text and custom-brush tools outline glyphs the same way.
#include <cstdint>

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

private:
    cPolygonScanConverter* mConverter; // owned
};

// A rasterizer over a scan converter of that many pixel rows, each split into subRows sub-rows; null when memory runs
// out.
cOutlineRasterizer* NewOutlineRasterizer(int32_t rows, int32_t subRows);
