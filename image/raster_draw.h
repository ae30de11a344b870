#pragma once
#include <cstdint>

#include "foundation/matrix.h"
#include "image/rgba_block.h"

namespace nImage8 {
template <typename tPixel> class cPixelSource;
}

// Raster drawing primitives: one premultiplied pixel over another, and the textured triangle and quadrilateral
// rasteriser. The anti-aliased line and arc are methods of cRGBABlock (DrawSmoothLine, DrawArc, defined in
// raster_draw.cpp):
//
// DrawSmoothLine(x0, y0, x1, y1, colour): integer stepping along the longer axis, one main pixel per step from start
//   to end inclusive, the colour split between the main pixel and its neighbour across the line by weights 0..256;
//   pixels outside the image are skipped (a step whose column, or row for steep lines, is outside draws neither).
// DrawArc(cx, cy, radius, startAngle, endAngle, colour): about twenty smooth lines through the points
//   (cx - trunc(r cos t), cy - trunc(r sin t)); angle 0 is left of the centre and growing angles go upwards.

// S over D with the rounded division by 255; a zero D or an opaque S gives S, a zero S gives D.
cRGBAPixel ComposePixelOver(cRGBAPixel source, cRGBAPixel destination);

// The drawer of one textured triangle or quadrilateral: constructing it draws, and nothing but the record survives
// the construction (the destructor only drops the references). Screen vertices are (x, y, z) in target pixels and
// texture vertices (s, t, w) in source pixels; z and w are carried but not used. A pixel is drawn when its centre lies
// inside the triangle (the edge opposite vertex 1 excluded, so that neighbouring triangles of a quadrilateral share no
// pixel), sampled with the source's filtered read over the step from the previous column and composed with the kernel
// of the paint mode. Field selection: 0 every row, 1 only odd rows, 2 only even rows. Rows outside
// firstRow..lastRow are never touched.
class cTexturedTriangle {
public:
    // Draws one triangle.
    cTexturedTriangle(const cVector3& tex0, const cVector3& tex1, const cVector3& tex2, const cVector3& pos0,
                      const cVector3& pos1, const cVector3& pos2, nImage8::cPixelSource<cRGBAPixel>* source,
                      cRGBABlock* target, int32_t firstRow, int32_t lastRow, int32_t fieldSelect, int32_t mode);
    // Draws a quadrilateral as four triangles meeting at the average of its corners: (0, 1, centre), (1, 2, centre),
    // (2, 3, centre), (3, 0, centre).
    cTexturedTriangle(const cVector3& tex0, const cVector3& tex1, const cVector3& tex2, const cVector3& tex3,
                      const cVector3& pos0, const cVector3& pos1, const cVector3& pos2, const cVector3& pos3,
                      nImage8::cPixelSource<cRGBAPixel>* source, cRGBABlock* target, int32_t firstRow, int32_t lastRow,
                      int32_t fieldSelect, int32_t mode);
    ~cTexturedTriangle();
    cTexturedTriangle(const cTexturedTriangle&) = delete;
    cTexturedTriangle& operator=(const cTexturedTriangle&) = delete;

    cVector3 mScreen[3];
    cVector3 mTexture[3];
    nImage8::cPixelSource<cRGBAPixel>* mSource = nullptr;
    cRGBABlock* mTarget = nullptr;
    int32_t mFieldSelect = 0;
    // 1 / the doubled signed area, and the two constant terms of the first two barycentric weights.
    float mInverseDoubledArea = 0;
    float mEdgeConstant0 = 0;
    float mEdgeConstant1 = 0;
    int32_t mMode = 0;

private:
    // Loads the vertices and draws the current triangle over the bounded rows and columns.
    void DrawTriangle(const cVector3& tex0, const cVector3& tex1, const cVector3& tex2, const cVector3& pos0,
                      const cVector3& pos1, const cVector3& pos2, int32_t firstRow, int32_t lastRow);
    void FillTriangle(int32_t firstRow, int32_t lastRow, int32_t firstColumn, int32_t lastColumn);
};

void DrawTexturedTriangle(const cVector3& tex0, const cVector3& tex1, const cVector3& tex2, const cVector3& pos0,
                          const cVector3& pos1, const cVector3& pos2, nImage8::cPixelSource<cRGBAPixel>* source,
                          cRGBABlock* target, int32_t firstRow, int32_t lastRow, int32_t fieldSelect, int32_t mode);
// Over all rows of the target.
void DrawTexturedTriangle(const cVector3& tex0, const cVector3& tex1, const cVector3& tex2, const cVector3& pos0,
                          const cVector3& pos1, const cVector3& pos2, nImage8::cPixelSource<cRGBAPixel>* source,
                          cRGBABlock* target, int32_t fieldSelect, int32_t mode);
void DrawTexturedQuad(const cVector3& tex0, const cVector3& tex1, const cVector3& tex2, const cVector3& tex3,
                      const cVector3& pos0, const cVector3& pos1, const cVector3& pos2, const cVector3& pos3,
                      nImage8::cPixelSource<cRGBAPixel>* source, cRGBABlock* target, int32_t firstRow, int32_t lastRow,
                      int32_t fieldSelect, int32_t mode);
// Over all rows of the target.
void DrawTexturedQuad(const cVector3& tex0, const cVector3& tex1, const cVector3& tex2, const cVector3& tex3,
                      const cVector3& pos0, const cVector3& pos1, const cVector3& pos2, const cVector3& pos3,
                      nImage8::cPixelSource<cRGBAPixel>* source, cRGBABlock* target, int32_t fieldSelect, int32_t mode);
