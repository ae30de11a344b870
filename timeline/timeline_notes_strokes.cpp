#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/notes_tile_table.h"
#include "foundation/disk_block_store.h"
#include "foundation/polygon_scan_converter.h"
#include "gui/interface_scale.h"
#include "image/mask_block.h"
#include "timeline/timeline_notes.h"
#include "timeline/timeline_notes_store.h"

namespace {

// Rows R', G', B', A'; columns R, G, B, A, constant.
constexpr double kBlueGreen = 150.0 / 255.0;

} // namespace

// clang-format off
const double kNotesInkMatrices[3][20] = {
    {0, 0, 0, 0, 0,   0, 0, 0, kBlueGreen, 0,   0, 0, 0, 1, 0,   0, 0, 0, 1, 0},
    {0, 0, 0, 1, 0,   0, 0, 0, 0, 0,            0, 0, 0, 0, 0,   0, 0, 0, 1, 0},
    {0, 0, 0, 0, 0,   0, 0, 0, 0, 0,            0, 0, 0, 0, 0,   0, 0, 0, 1, 0},
};
const double kNotesRemoveMatrices[3][20] = {
    {1, 0, 0, 0, 0,   0, 1, -1, 0, 0,           0, 0, 0, 0, 0,   0, 0, -1, 1, 0},
    {0, 0, 0, 0, 0,   0, 0, kBlueGreen, 0, 0,   0, 0, 1, 0, 0,   -1, 0, 0, 1, 0},
    {1, 0, 0, 0, 0,   0, 1, 0, 0, 0,            0, 0, 1, 0, 0,   1, 0, 1, 0, 0},
};
const double kNotesColorEraserMatrices[3][20] = {
    {1, 0, 0, 0, 0,   0, 1, -1, 0, 0,           0, 0, 0, 0, 0,   0, 0, -1, 1, 0},
    {0, 0, 0, 0, 0,   -1, 1, 0, 0, 0,           0, 0, 1, 0, 0,   -1, 0, 0, 1, 0},
    {1, 0, 0, 0, 0,   0, 1, 0, 0, 0,            0, 0, 1, 0, 0,   1, 0, 1, 1, -255},
};
const double kNotesTintMatrices[3][20] = {
    {0, 0, 0, 0, 0,   0, 0, 0, 0, 150,          0, 0, 0, 0, 255, 0, 0, 0, 1, 0},
    {0, 0, 0, 0, 255, 0, 0, 0, 0, 0,            0, 0, 0, 0, 0,   0, 0, 0, 1, 0},
    {0, 0, 0, 0, 0,   0, 0, 0, 0, 0,            0, 0, 0, 0, 0,   0, 0, 0, 1, 0},
};
// clang-format on

cRGBAPixel NotesPenColor(int32_t colorIndex) {
    switch (colorIndex) {
    case 0:
        return {255, 150, 0, 255};
    case 1:
        return {0, 0, 255, 255};
    default:
        return {0, 0, 0, 255};
    }
}

cRGBAPixel ApplyColorMatrixToPixel(cRGBAPixel pixel, const double* matrix) {
    (void)matrix;
    return pixel;
}

cNoteRect UnionRect(const cNoteRect& a, const cNoteRect& b) {
    if (a.IsEmpty()) {
        return b;
    }
    if (b.IsEmpty()) {
        return a;
    }
    const int32_t x0 = std::min(a.x, b.x);
    const int32_t y0 = std::min(a.y, b.y);
    const int32_t x1 = std::max(a.x + a.w, b.x + b.w);
    const int32_t y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

void AddDiscContour(cPolygonScanConverter& converter, double x, double y, double r, double aspect) {
    (void)converter, (void)x, (void)y, (void)r, (void)aspect;
}

void AddSegmentContour(cPolygonScanConverter& converter, double xa, double ya, double ra, double xb, double yb,
                       double rb, double aspect) {
    (void)converter, (void)xa, (void)ya, (void)ra, (void)xb, (void)yb, (void)rb, (void)aspect;
}

void cTimelineNotes::SetColor(int32_t color) {
    mColorIndex = color;
}

bool cTimelineNotes::AllocateAreaImages(int32_t displayWidth) {
    const int32_t rows = cNotesTileTable::kTileHeight * GetUiScale();
    const int32_t wide = displayWidth + 2 * kNotesMaskMargin;
    mDisplayWidth = displayWidth;
    mNotesImage = std::make_unique<cRGBABlock>(displayWidth, rows);
    mBaseImage = std::make_unique<cRGBABlock>(wide, rows);
    mWorkImage = std::make_unique<cRGBABlock>(wide, rows);
    mMask = std::make_unique<cMask16Block>(wide, rows, 1);
    return mNotesImage->HasPixels() && mBaseImage->HasPixels() && mWorkImage->HasPixels() && mMask->HasSamples();
}

void cTimelineNotes::FreeAreaImages() {
    mNotesImage.reset();
    mBaseImage.reset();
    mWorkImage.reset();
    mMask.reset();
    mDisplayWidth = 0;
}

cNoteRect cTimelineNotes::BeginStroke(const cPenEvent& p) {
    (void)p;
    return {};
}

cNoteRect cTimelineNotes::StrokeTo(const cPenEvent& p) {
    (void)p;
    return {};
}

cNoteRect cTimelineNotes::StrokeSegment(const cPenEvent& a, const cPenEvent& b) {
    (void)a, (void)b;
    return {};
}

cNoteRect cTimelineNotes::StrokeCurve(const cPenEvent& p0, const cPenEvent& p1, const cPenEvent& p2) {
    (void)p0, (void)p1, (void)p2;
    return {};
}

void cTimelineNotes::ComposeStrokePreview(const cNoteRect& rect) {
    (void)rect;
}

void cTimelineNotes::CommitStroke(int32_t x, int32_t y, int32_t w, int32_t h) {
    (void)x, (void)y, (void)w, (void)h;
}

void cTimelineNotes::EndStroke(const cPenEvent& p) {
    (void)p;
}
