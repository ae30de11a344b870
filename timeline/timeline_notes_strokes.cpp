/*
 * Turns pen events into ink on the notes tiles. SelectTool leaves its choice in mPenColor,
 * mToolMatrix and two flags, and BeginStroke adds the erase flag. BeginStroke, StrokeTo and
 * EndStroke must run in that order: each piece of the smoothed path is scan-converted into a
 * 16-bit coverage mask, and ComposeStrokePreview redraws the touched area from the untouched base
 * image. Only EndStroke writes to the store, where CommitStroke resamples the mask to tile
 * columns, blends it into the decoded tiles and hands the previous entries to undo. Pixels are
 * premultiplied and stored in blue, green, red, alpha order.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/notes_tile_table.h"
#include "foundation/disk_block_store.h"
#include "foundation/polygon_scan_converter.h"
#include "foundation/wide_string.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "image/mask_block.h"
#include "timeline/timeline_notes.h"
#include "timeline/timeline_notes_store.h"

namespace {

// Rows R', G', B', A'; columns R, G, B, A, constant.
constexpr double kBlueGreen = 150.0 / 255.0;

// The panel's gadgets that the tools and colours drive.
constexpr int32_t kColorButtons[3] = {6, 7, 8};
// The order matters, since SelectTool picks by index: pencil, colour eraser, tint, pen eraser,
// hand, cut.
constexpr int32_t kToolButtons[6] = {9, 10, 11, 14, 47, 48};
constexpr int32_t kInkButton = 12;
constexpr int32_t kCrossButton = 13;
constexpr int32_t kRadiusField = 29;
// Bounds the halving in NoteCurvePiece, so one curve can never produce more than 2^16 segments.
constexpr int32_t kMaxCurveDepth = 16;

const char16_t* const kPencilIcons[3] = {u"SketchPencilBlue.dip", u"SketchPencilRed.dip", u"SketchPencilBlack.dip"};
const char16_t* const kEraserIcons[3] = {u"SketchEraserBlue.dip", u"SketchEraserRed.dip", u"SketchEraserBlack.dip"};
const char16_t* const kTintIcons[3] = {u"SketchTintBlue.dip", u"SketchTintRed.dip", u"SketchTintBlack.dip"};
const char16_t* const kInkIcons[3] = {u"SketchInkBlue.dip", u"SketchInkRed.dip", u"SketchInkBlack.dip"};
const char16_t* const kCrossIcons[3] = {u"SketchCrossBlue.dip", u"SketchCrossRed.dip", u"SketchCrossBlack.dip"};

// The nearest integer to x / 255.
inline int32_t NoteDiv255(int32_t x) {
    // Rounds without a division: x = 19200 gives t = 19328, then (19328 + 75) >> 8 = 75, against
    // an exact 75.29.
    const int32_t t = x + 128;
    return (t + (t >> 8)) >> 8;
}

inline uint8_t NoteByte(int32_t v) {
    return uint8_t(std::clamp(v, 0, 255));
}

// Colour bytes never above alpha: a tile holding such a pixel would not decode again.
inline cRGBAPixel Premultiplied(int32_t b, int32_t g, int32_t r, int32_t a) {
    const uint8_t alpha = NoteByte(a);
    return {std::min(NoteByte(b), alpha), std::min(NoteByte(g), alpha), std::min(NoteByte(r), alpha), alpha};
}

inline bool IsZero(cRGBAPixel p) {
    return p.a == 0 && p.r == 0 && p.g == 0 && p.b == 0;
}

// A device that reports no pressure draws at full radius and full opacity.
double SamplePressure(const cPenEvent& p) {
    return p.pressureValid ? p.pressure : 1.0;
}

cPenEvent Midpoint(const cPenEvent& a, const cPenEvent& b) {
    cPenEvent m;
    cPenEvent::Interpolate(m, a, b, 0.5);
    return m;
}

// A piece from p0 to p2 with control point p1 is curved when the control point lies off the chord by more than half
// a pixel against the chord's longer side.
bool IsCurved(const cPenEvent& p0, const cPenEvent& p1, const cPenEvent& p2) {
    // The cross product equals the control point's distance from the chord times the chord length.
    // For a chord (10, 0), an offset of 1 gives 20 > 10 and is curved, while 0.4 gives 8 and is
    // flat. A zero-length chord compares 0 > 0, so it counts as straight and subdivision stops.
    const double ux = p1.x - p0.x;
    const double uy = p1.y - p0.y;
    const double vx = p2.x - p0.x;
    const double vy = p2.y - p0.y;
    return std::fabs(ux * vy - uy * vx) * 2.0 > std::max(std::fabs(vx), std::fabs(vy));
}

double AngleOf(double x, double y) {
    double a = std::atan2(y, x);
    if (a < 0) {
        a += 2.0 * std::numbers::pi;
    }
    return a;
}

// Takes the shorter way round, which requires both angles to lie in one turn as AngleOf returns
// them: 0.1 and 6.2 are about 0.18 apart, not 6.1.
double AngularDistance(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 2.0 * std::numbers::pi - d);
}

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
// Each matrix drives the alpha of its own pen colour to zero and leaves the other two pens alone.
// With the third, opaque black gets alpha 0 + 0 + 255 - 255 = 0, while opaque blue gets 0 + 255 +
// 255 - 255 = 255. This works on partly transparent ink because the colours are un-premultiplied
// before the matrix is applied.
const double kNotesColorEraserMatrices[3][20] = {
    {1, 0, 0, 0, 0,   0, 1, -1, 0, 0,           0, 0, 0, 0, 0,   0, 0, -1, 1, 0},
    {0, 0, 0, 0, 0,   -1, 1, 0, 0, 0,           0, 0, 1, 0, 0,   -1, 0, 0, 1, 0},
    {1, 0, 0, 0, 0,   0, 1, 0, 0, 0,            0, 0, 1, 0, 0,   1, 0, 1, 1, -255},
};
// The colour comes entirely from the constant column and alpha is passed through, so tinting
// recolours existing ink and leaves empty pixels empty.
const double kNotesTintMatrices[3][20] = {
    {0, 0, 0, 0, 0,   0, 0, 0, 0, 150,          0, 0, 0, 0, 255, 0, 0, 0, 1, 0},
    {0, 0, 0, 0, 255, 0, 0, 0, 0, 0,            0, 0, 0, 0, 0,   0, 0, 0, 1, 0},
    {0, 0, 0, 0, 0,   0, 0, 0, 0, 0,            0, 0, 0, 0, 0,   0, 0, 0, 1, 0},
};
// clang-format on

cRGBAPixel NotesPenColor(int32_t colorIndex) {
    // The values are in blue, green, red, alpha order, so index 0 is blue with some green. Any
    // index other than 0 or 1 gives black.
    switch (colorIndex) {
    case 0:
        return {255, 150, 0, 255};
    case 1:
        return {0, 0, 255, 255};
    default:
        return {0, 0, 0, 255};
    }
}

// Divides the colour by alpha, applies the 4 by 5 matrix, then multiplies by the new alpha.
// Tinting a black pixel of alpha 128 with the first tint matrix yields 255, 150, 0 for blue, green
// and red, stored as 128, 75, 0 with alpha 128.
cRGBAPixel ApplyColorMatrixToPixel(cRGBAPixel pixel, const double* matrix) {
    double in[4] = {0, 0, 0, 0};
    if (pixel.a == 255) {
        in[0] = pixel.r, in[1] = pixel.g, in[2] = pixel.b, in[3] = 255;
    } else if (pixel.a != 0) {
        in[0] = pixel.r * 255 / pixel.a, in[1] = pixel.g * 255 / pixel.a, in[2] = pixel.b * 255 / pixel.a;
        in[3] = pixel.a;
    }
    int32_t out[4];
    for (int32_t row = 0; row < 4; ++row) {
        const double* m = matrix + row * 5;
        const double v = m[0] * in[0] + m[1] * in[1] + m[2] * in[2] + m[3] * in[3] + m[4];
        // The clamp comes before the integer conversion because matrix rows with negative terms or
        // constants can leave the byte range.
        out[row] = int32_t(std::clamp(std::trunc(v), 0.0, 255.0));
    }
    const int32_t a = out[3];
    // A pixel with no alpha must be zero in all channels, or the blending code would not recognise
    // it as empty.
    if (a == 0) {
        return {0, 0, 0, 0};
    }
    if (a == 255) {
        return {uint8_t(out[2]), uint8_t(out[1]), uint8_t(out[0]), 255};
    }
    return Premultiplied(NoteDiv255(out[2] * a), NoteDiv255(out[1] * a), NoteDiv255(out[0] * a), a);
}

// An empty rectangle is ignored rather than merged, since its zero origin would otherwise stretch
// the result to the top left corner.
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
    // The polygon gets at least 8 sides and about r sides beyond that, which keeps each side near
    // 6.3 pixels long on large discs.
    const double step = 2.0 * std::numbers::pi / std::max(r, 8.0);
    converter.Restart();
    converter.AddPoint(x + r * aspect, y);
    for (double angle = 0; angle < 2.0 * std::numbers::pi; angle += step) {
        converter.AddPoint(x + std::cos(angle) * r * aspect, y + std::sin(angle) * r);
    }
    converter.CloseContour();
}

// Outlines a stroke piece whose radius changes from ra to rb: the two outer tangents of the end
// circles plus a round cap at b. The end at a is cut straight across, so it relies on an earlier
// piece having rounded that point. BeginStroke's disc does this for the first piece, and the cap
// of each piece does it for the next.
void AddSegmentContour(cPolygonScanConverter& converter, double xa, double ya, double ra, double xb, double yb,
                       double rb, double aspect) {
    if (ra == 0 && rb == 0) {
        return;
    }
    const double dx = xb - xa;
    const double dy = yb - ya;
    const double d = std::hypot(dx, dy);
    // When the ends coincide or one circle contains the other there are no outer tangents, so the
    // larger disc alone covers the shape. This also keeps the divisions by h below away from zero.
    if (d < 0.00001 || rb > d + ra || ra > d + rb) {
        if (ra > rb) {
            AddDiscContour(converter, xa, ya, ra, aspect);
        } else {
            AddDiscContour(converter, xb, yb, rb, aspect);
        }
        return;
    }
    // Finds the unit normals of the two tangents, shared by both circles. With d = (10, 0), ra = 3
    // and rb = 5, k is 2, c is -0.02 and s is about 0.098, giving normals (-0.2, 0.98) and (-0.2,
    // -0.98). One tangent then touches a at (-0.6, 2.94) and b at (9, 4.9), measured from a's
    // centre.
    const double h = d * d;
    const double k = rb - ra;
    double s = 0;
    double c = 0;
    if (h - k * k >= 0.00001) {
        s = std::sqrt(h - k * k) / h;
        c = -k / h;
    }
    const double tax = c * dx - s * dy;
    const double tay = s * dx + c * dy;
    const double tbx = c * dx + s * dy;
    const double tby = c * dy - s * dx;
    const double forward = AngleOf(dx, dy);
    // Half the sweep of the cap at b. It exceeds a quarter turn when b is the larger end and falls
    // below one when a is.
    const double half = std::min(AngularDistance(forward, AngleOf(tax, tay)), AngularDistance(forward, AngleOf(tbx, tby)));
    const double step = 2.0 * std::numbers::pi / std::max(rb, 8.0);
    converter.Restart();
    // The points must go round the outline in order: across a, along one tangent to b, round the
    // cap from forward - half to forward + half, then back along the other tangent when the
    // contour closes.
    converter.AddPoint(xa + ra * tax / aspect, ya + ra * tay);
    converter.AddPoint(xa + ra * tbx / aspect, ya + ra * tby);
    converter.AddPoint(xb + rb * tbx / aspect, yb + rb * tby);
    for (double angle = forward - half + step; angle < forward + half; angle += step) {
        converter.AddPoint(xb + std::cos(angle) * rb / aspect, yb + std::sin(angle) * rb);
    }
    converter.AddPoint(xb + rb * tax / aspect, yb + rb * tay);
    converter.CloseContour();
}

// ---------------------------------------------------------------------------------------------------------------
// Tools and colours.

void cTimelineNotes::SelectTool(int32_t tool) {
    // The stroke state is set even when the panel is closed; only the gadget calls depend on
    // mTools. The pressure flag is read by StrokeSegment, and the matrix flag by both the preview
    // and the commit.
    mTool = tool;
    const int32_t color = std::clamp(mColorIndex, 0, 2);
    if (mTools != nullptr) {
        // The buttons are all released first so that only the one chosen below ends up selected.
        for (int32_t id : kToolButtons) {
            cAIRequester::SelectGadget(mTools, id, false);
        }
        cAIRequester::SetStringGadgetReadOnly(mTools, kRadiusField, false);
        for (int32_t i = 0; i < 3; ++i) {
            cAIRequester::SelectGadget(mTools, kColorButtons[i], i == color);
        }
    }
    // Used by the tools that ignore the colour, to undo the colour selection made just above.
    auto unselectColors = [&] {
        if (mTools != nullptr) {
            for (int32_t id : kColorButtons) {
                cAIRequester::SelectGadget(mTools, id, false);
            }
        }
    };
    int32_t button = -1;
    switch (tool) {
    case kToolPencil: {
        const cRGBAPixel pen = NotesPenColor(color);
        // Blue goes in the lowest byte and alpha in the highest, so the blue pen packs to
        // 0xFF0096FF.
        mPenColor = uint32_t(pen.b) | uint32_t(pen.g) << 8 | uint32_t(pen.r) << 16 | uint32_t(pen.a) << 24;
        mPressureOpacity = 1;
        mMatrixFlag = 0;
        button = kToolButtons[0];
        break;
    }
    case kToolColorEraser:
        mPressureOpacity = 0;
        mMatrixFlag = 1;
        std::copy(kNotesColorEraserMatrices[color], kNotesColorEraserMatrices[color] + 20, mToolMatrix);
        button = kToolButtons[1];
        break;
    case kToolTint:
        mPressureOpacity = 1;
        mMatrixFlag = 1;
        std::copy(kNotesTintMatrices[color], kNotesTintMatrices[color] + 20, mToolMatrix);
        button = kToolButtons[2];
        break;
    // Neither flag makes this tool erase; BeginStroke does, by testing mTool when it sets
    // mEraseFlag.
    case kToolPenEraser:
        mPressureOpacity = 0;
        mMatrixFlag = 0;
        unselectColors();
        button = kToolButtons[3];
        break;
    case kToolHand:
    case kToolCut:
        if (mTools != nullptr) {
            cAIRequester::SetStringGadgetReadOnly(mTools, kRadiusField, true);
        }
        mMatrixFlag = 0;
        unselectColors();
        button = kToolButtons[tool == kToolHand ? 4 : 5];
        break;
    // An unknown tool selects no button and leaves the pen, matrix and flags as the previous tool
    // set them.
    default:
        break;
    }
    if (mTools != nullptr) {
        if (button >= 0) {
            cAIRequester::SelectGadget(mTools, button, true);
        }
        cAIRequester::SetStringGadgetText(mTools, kRadiusField, cWString::Format(u"%.2f", GetRadius()));
    }
}

void cTimelineNotes::SetColor(int32_t color) {
    // Only the index and the icons change here. mPenColor and mToolMatrix are filled in by
    // SelectTool, so the new colour reaches strokes once that runs again.
    mColorIndex = color;
    if (mTools == nullptr) {
        return;
    }
    const int32_t c = std::clamp(color, 0, 2);
    cAIRequester::BeginUpdate(mTools);
    const std::pair<int32_t, const char16_t*> icons[5] = {{kToolButtons[0], kPencilIcons[c]},
                                                          {kToolButtons[1], kEraserIcons[c]},
                                                          {kToolButtons[2], kTintIcons[c]},
                                                          {kInkButton, kInkIcons[c]},
                                                          {kCrossButton, kCrossIcons[c]}};
    for (const auto& [id, name] : icons) {
        // If an icon fails to load, its gadget is not given a new image and the others are still
        // updated.
        if (cRGBABlock* image = LoadIconCopy(cWString(name))) {
            cAIRequester::SetGadgetImage(mTools, id, image, 0);
        }
    }
    cAIRequester::EndUpdate(mTools);
}

// ---------------------------------------------------------------------------------------------------------------
// The stroke: coverage in the mask, a preview from the base image, and the commit into the tiles.

bool cTimelineNotes::AllocateAreaImages(int32_t displayWidth) {
    const int32_t rows = cNotesTileTable::kTileHeight * GetUiScale();
    // The base, work and mask images extend past the display on both sides, so a stroke that
    // leaves the visible columns still records coverage there. Display column 0 is therefore mask
    // column kNotesMaskMargin.
    const int32_t wide = displayWidth + 2 * kNotesMaskMargin;
    mDisplayWidth = displayWidth;
    mNotesImage = std::make_unique<cRGBABlock>(displayWidth, rows);
    mBaseImage = std::make_unique<cRGBABlock>(wide, rows);
    mWorkImage = std::make_unique<cRGBABlock>(wide, rows);
    mMask = std::make_unique<cMask16Block>(wide, rows, 1);
    // A block can exist without memory behind it, so success means that all four have their
    // samples. After a failure the blocks stay assigned, which is why the stroke code tests
    // HasPixels and HasSamples as well as the pointers.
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
    // The stroke erases when button bit 0 is clear, whatever the tool, or when the pen eraser is
    // selected. The choice holds until the next BeginStroke.
    mEraseFlag = (p.buttons & 1u) == 0 || mTool == kToolPenEraser ? 1 : 0;
    // A segment from p to itself has no length and so becomes a single disc, which makes a tap
    // visible.
    const cNoteRect r = StrokeSegment(p, p);
    mStrokeRect = r;
    ComposeStrokePreview(r);
    mStrokeStart = p;
    mStrokeLast = p;
    mFirstMove = true;
    mLastPenEvent = p;
    return r;
}

// Smooths the path with quadratic curves that run between midpoints of the samples and use the
// samples as control points. With samples at x = 0, 10, 20 and 30, the first move draws nothing,
// the second draws 0 to 15 and the third 15 to 25. Ink therefore trails the pen by half a sample
// interval.
cNoteRect cTimelineNotes::StrokeTo(const cPenEvent& p) {
    if (mFirstMove) {
        mStrokeLast = p;
        mFirstMove = false;
        return {};
    }
    const cPenEvent q = Midpoint(mStrokeLast, p);
    cNoteRect piece;
    if (IsCurved(mStrokeStart, mStrokeLast, q)) {
        // Splits the curve at its middle: m lies on it, and r1 and r2 are the control points of
        // the two halves.
        const cPenEvent r1 = Midpoint(mStrokeStart, mStrokeLast);
        const cPenEvent r2 = Midpoint(mStrokeLast, q);
        const cPenEvent m = Midpoint(r1, r2);
        piece = UnionRect(StrokeCurve(mStrokeStart, r1, m), StrokeCurve(m, r2, q));
    } else {
        piece = StrokeSegment(mStrokeStart, q);
    }
    mStrokeRect = UnionRect(mStrokeRect, piece);
    mStrokeStart = q;
    mStrokeLast = p;
    // Must follow the mask update, since the preview reads the coverage just added, and needs only
    // the new piece.
    ComposeStrokePreview(piece);
    return piece;
}

namespace {

// Halves the curve until each part is flat enough to draw as a straight segment, and returns the
// area they touched together.
cNoteRect NoteCurvePiece(cTimelineNotes& notes, const cPenEvent& p0, const cPenEvent& p1, const cPenEvent& p2,
                         int32_t depth) {
    if (depth >= kMaxCurveDepth || !IsCurved(p0, p1, p2)) {
        return notes.StrokeSegment(p0, p2);
    }
    const cPenEvent r1 = Midpoint(p0, p1);
    const cPenEvent r2 = Midpoint(p1, p2);
    const cPenEvent m = Midpoint(r1, r2);
    return UnionRect(NoteCurvePiece(notes, p0, r1, m, depth + 1), NoteCurvePiece(notes, m, r2, p2, depth + 1));
}

} // namespace

cNoteRect cTimelineNotes::StrokeCurve(const cPenEvent& p0, const cPenEvent& p1, const cPenEvent& p2) {
    return NoteCurvePiece(*this, p0, p1, p2, 0);
}

// Adds one straight piece to the mask and returns the touched area in mask coordinates, without
// refreshing the preview. Opacity is constant within a piece, so a pressure change above 0.05 is
// split into shorter pieces to fade in steps. Pieces of 2 pixels or less are not split, which ends
// the recursion.
cNoteRect cTimelineNotes::StrokeSegment(const cPenEvent& a, const cPenEvent& b) {
    const double pa = SamplePressure(a);
    const double pb = SamplePressure(b);
    if (std::fabs(pa - pb) > 0.05 && std::hypot(b.x - a.x, b.y - a.y) > 2.0) {
        const cPenEvent m = Midpoint(a, b);
        return UnionRect(StrokeSegment(a, m), StrokeSegment(m, b));
    }
    // The result when nothing can be drawn: a single pixel at the start point, which may lie
    // outside the mask, so users of the rectangle clip it.
    const cNoteRect dot{int32_t(std::floor(a.x)) + kNotesMaskMargin, int32_t(std::floor(a.y)), 1, 1};
    if (!mMask || !mMask->HasSamples()) {
        return dot;
    }
    const int32_t scale = GetUiScale();
    const double radius = GetRadius() * scale;
    const int32_t rows = cNotesTileTable::kTileHeight * scale;
    cPolygonScanConverter converter(rows, 32);
    AddSegmentContour(converter, a.x + kNotesMaskMargin, a.y, radius * pa, b.x + kNotesMaskMargin, b.y, radius * pb,
                      1.0);
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    const int32_t width = mMask->mWidth;
    const int32_t height = std::min(mMask->mHeight, rows);
    if (!converter.GetExtent(left, top, right, bottom) || right < 0 || left >= width || bottom < 0 || top >= height) {
        return dot;
    }
    left = std::max(left, 0);
    right = std::min(right, width - 1);
    top = std::max(top, 0);
    bottom = std::min(bottom, height - 1);
    // Full coverage is 65535. With pressure opacity the mean of the two ends scales it, so 0.48
    // and 0.52 give 32767.5.
    const double level = mPressureOpacity ? (pa + pb) * 32767.5 : 65535.0;
    std::vector<float> coverage(size_t(right - left + 1));
    for (int32_t y = top; y <= bottom; ++y) {
        if (!converter.RowCoverage(y, left, int32_t(coverage.size()), coverage.data(), true)) {
            continue;
        }
        uint16_t* row = mMask->Row(y) + left;
        for (size_t i = 0; i < coverage.size(); ++i) {
            const double c = std::clamp(double(coverage[i]), 0.0, 1.0);
            const int32_t v = int32_t(std::min(level * c, 65535.0));
            // Keeps the larger value instead of adding, so overlapping pieces, or a stroke that
            // crosses itself, do not become denser.
            if (v > row[i]) {
                row[i] = uint16_t(v);
            }
        }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

// Always blends from mBaseImage and never from the previous preview, so an area can be recomposed
// any number of times as its coverage grows without applying the tool twice.
void cTimelineNotes::ComposeStrokePreview(const cNoteRect& rect) {
    if (!mMask || !mBaseImage || !mWorkImage || !mMask->HasSamples() || !mBaseImage->HasPixels() ||
        !mWorkImage->HasPixels()) {
        return;
    }
    // Only the display columns are previewed. Coverage in the side margins stays in the mask,
    // where CommitStroke can still use it.
    const int32_t x0 = std::max(rect.x, kNotesMaskMargin);
    const int32_t x1 = std::min({rect.x + rect.w, mMask->mWidth - kNotesMaskMargin - 1 + 1, mBaseImage->Width(),
                                 mWorkImage->Width()});
    const int32_t y0 = std::max(rect.y, 0);
    const int32_t y1 = std::min({rect.y + rect.h, mMask->mHeight, mBaseImage->Height(), mWorkImage->Height()});
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const cRGBAPixel pen = ArgbPixel(mPenColor);
    for (int32_t y = y0; y < y1; ++y) {
        const cRGBAPixel* base = mBaseImage->Row(y);
        cRGBAPixel* work = mWorkImage->Row(y);
        const uint16_t* mask = mMask->Row(y);
        for (int32_t x = x0; x < x1; ++x) {
            const cRGBAPixel p = base[x];
            const int32_t v = mask[x] >> 8;
            if (mask[x] == 0) {
                work[x] = p;
            } else if (mEraseFlag) {
                work[x] = {uint8_t(NoteDiv255(p.b * (255 - v))), uint8_t(NoteDiv255(p.g * (255 - v))),
                           uint8_t(NoteDiv255(p.r * (255 - v))), uint8_t(NoteDiv255(p.a * (255 - v)))};
            } else if (mMatrixFlag) {
                const cRGBAPixel t = ApplyColorMatrixToPixel(p, mToolMatrix);
                // The shift rounds down, so at v = 255 a channel going from 255 to 0 arrives at 0,
                // while one going from 0 to 255 stops at 254.
                work[x] = Premultiplied(p.b + ((v * (t.b - p.b)) >> 8), p.g + ((v * (t.g - p.g)) >> 8),
                                        p.r + ((v * (t.r - p.r)) >> 8), p.a + ((v * (t.a - p.a)) >> 8));
            } else {
                // Scales the pen by coverage and lays it over the base. The blue pen at v = 128
                // becomes 128, 75, 0 with alpha 128; over opaque black, alpha is 128 + 127 = 255.
                const cRGBAPixel c{uint8_t(NoteDiv255(v * pen.b)), uint8_t(NoteDiv255(v * pen.g)),
                                   uint8_t(NoteDiv255(v * pen.r)), uint8_t(NoteDiv255(v * pen.a))};
                if (IsZero(p) || c.a == 255) {
                    work[x] = c;
                } else if (!IsZero(c)) {
                    work[x] = Premultiplied(c.b + NoteDiv255(p.b * (255 - c.a)), c.g + NoteDiv255(p.g * (255 - c.a)),
                                            c.r + NoteDiv255(p.r * (255 - c.a)), c.a + NoteDiv255(p.a * (255 - c.a)));
                } else {
                    work[x] = p;
                }
            }
        }
    }
    if (mDisplayImage != nullptr && mDisplayImage->HasPixels()) {
        // The background is added to the display image only, after the copy, so mWorkImage keeps
        // the ink's own transparency.
        mWorkImage->CopyRectTo(x0, y0, mDisplayImage, x0 - kNotesMaskMargin, y0, x1 - x0, y1 - y0);
        const cRGBAPixel background = ArgbPixel(GetSchemeColor(2));
        mDisplayImage->FillRectBehind(x0 - kNotesMaskMargin, y0, x1 - 1 - kNotesMaskMargin, y1 - 1, &background);
    }
}

// Takes the rectangle in mask coordinates and applies the covered part of the mask to every tile
// it spans. Nothing is stored or added to undo when the notes are locked or there is no clip.
void cTimelineNotes::CommitStroke(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (mLock || mClip == nullptr || !mMask || !mMask->HasSamples() || w <= 0 || h <= 0) {
        return;
    }
    const int32_t uiScale = GetUiScale();
    const double scale = mScale;
    // A mask column becomes a tile column by removing the margin, adding the scroll and
    // multiplying by the scale: with scroll 100 and scale 2, display column 10 is column 220.
    // Floor, unlike truncation, gives columns left of zero a negative tile.
    const double first = std::floor((x - kNotesMaskMargin + mScroll) * scale / cNotesTileTable::kTileWidth);
    const double last = std::floor((x + w - kNotesMaskMargin - 1 + mScroll) * scale / cNotesTileTable::kTileWidth);
    // Checked before the conversion to integer, and phrased as a negated condition so that a NaN
    // is rejected too.
    if (!(first >= INT32_MIN && last <= INT32_MAX && first <= last)) {
        return;
    }
    // One tile column covers f mask pixels. At scale 0.5 that is 2, and the window averages both.
    // At scale 4 it is 0.25, so the window is widened to one pixel and g centres it on the column.
    // The unit factor turns the window's sum into a weight from 0 to 256.
    const double f = 1.0 / scale;
    const double g = f >= 1.0 ? 0.0 : 0.5;
    const double span = std::max(f, 1.0);
    const double unit = 256.0 / 65535.0 / span;
    const int32_t maskWidth = mMask->mWidth;
    const int32_t maskRows = mMask->mHeight;
    auto sample = [&](const uint16_t* row, int64_t column) -> double {
        // A window can reach past either edge of the mask, where coverage counts as zero.
        return column >= 0 && column < maskWidth ? row[column] : 0.0;
    };
    const cRGBAPixel pen = ArgbPixel(mPenColor);
    cNotesTileTable& store = *Store();
    tNotesTileList tiles;
    for (int64_t k = int64_t(first); k <= int64_t(last); ++k) {
        const int32_t key = int32_t(k);
        cDiskMapEntry* old = store.Get(key);
        if (old != nullptr) {
            DecodeNotesTile(old, mWorkTile, mCodeBuffer);
            // The extra reference is taken before Set replaces the entry, because the undo list
            // still needs the old tile. A null entry records that there was no tile.
            cDiskMap::AddRef(old);
        } else {
            mWorkTile.Clear();
        }
        tiles.push_back({key, old});
        for (int32_t i = 0; i < cNotesTileTable::kTileWidth; ++i) {
            const double from = (double(k) * cNotesTileTable::kTileWidth + i + g) / scale - mScroll + kNotesMaskMargin - g;
            const double to = from + span;
            if (to <= x || from >= x + w) {
                continue;
            }
            const int64_t a = int64_t(std::floor(from));
            const int64_t b = int64_t(std::floor(to));
            for (int32_t j = 0; j < h; ++j) {
                const int32_t maskRow = y + j;
                const int32_t tileRow = y / uiScale + j / uiScale;
                if (maskRow < 0 || maskRow >= maskRows || tileRow < 0 || tileRow >= cNotesTileTable::kTileHeight) {
                    continue;
                }
                const uint16_t* row = mMask->Row(maskRow);
                double sum = 0;
                if (a == b) {
                    sum = sample(row, a) * span;
                } else {
                    // The pixels at both ends count by the fraction inside the window: from 3.5 to
                    // 5.5 takes half of pixel 3, all of 4 and half of 5.
                    sum = sample(row, a) * (1.0 - (from - double(a)));
                    for (int64_t c = a + 1; c < b; ++c) {
                        sum += sample(row, c);
                    }
                    sum += sample(row, b) * (to - double(b));
                }
                // The weight runs to 256, not 255, so that full coverage with a shift by 8 is
                // exact: 256 * 255 >> 8 is 255, and erasing leaves 0.
                const int32_t p = int32_t(std::min(sum * unit, 256.0));
                if (p <= 0) {
                    continue;
                }
                cRGBAPixel& t = mWorkTile.Row(tileRow)[i];
                if (mEraseFlag) {
                    t = {uint8_t((t.b * (256 - p)) >> 8), uint8_t((t.g * (256 - p)) >> 8),
                         uint8_t((t.r * (256 - p)) >> 8), uint8_t((t.a * (256 - p)) >> 8)};
                } else if (mMatrixFlag) {
                    const cRGBAPixel m = ApplyColorMatrixToPixel(t, mToolMatrix);
                    t = Premultiplied(t.b + ((p * (m.b - t.b)) >> 8), t.g + ((p * (m.g - t.g)) >> 8),
                                      t.r + ((p * (m.r - t.r)) >> 8), t.a + ((p * (m.a - t.a)) >> 8));
                } else {
                    const cRGBAPixel c = Premultiplied((p * pen.b) >> 8, (p * pen.g) >> 8, (p * pen.r) >> 8,
                                                       (p * pen.a) >> 8);
                    if (IsZero(t) || c.a == 255) {
                        t = c;
                    } else if (!IsZero(c)) {
                        t = Premultiplied(c.b + NoteDiv255(t.b * (255 - c.a)), c.g + NoteDiv255(t.g * (255 - c.a)),
                                          c.r + NoteDiv255(t.r * (255 - c.a)), c.a + NoteDiv255(t.a * (255 - c.a)));
                    }
                }
            }
        }
        store.Set(key, EncodeNotesTile(mWorkTile, mCodeBuffer));
    }
    // The tiles are handed over in one call, so the list covers the whole stroke.
    PushTilesUndo(std::move(tiles));
    if (mDisplayProject) {
        mClip->SetRedrawPending();
    }
}

void cTimelineNotes::EndStroke(const cPenEvent& p) {
    StrokeTo(p);
    mLastPenEvent = p;
    if (mBaseImage && mMask) {
        // The origin is zero, so the width and height also serve as the right and bottom limits
        // below.
        const cNoteRect bounds{0, 0, mBaseImage->Width(), mBaseImage->Height()};
        const int32_t x0 = std::max(mStrokeRect.x, bounds.x);
        const int32_t y0 = std::max(mStrokeRect.y, bounds.y);
        const int32_t x1 = std::min(mStrokeRect.x + mStrokeRect.w, bounds.w);
        const int32_t y1 = std::min(mStrokeRect.y + mStrokeRect.h, bounds.h);
        if (x0 < x1 && y0 < y1) {
            CommitStroke(x0, y0, x1 - x0, y1 - y0);
        }
        // StrokeSegment only ever raises mask values, so coverage left here would be committed
        // again with the next stroke. It is cleared even when nothing was committed.
        mMask->Clear();
    }
    mStrokeRect = {};
    mFullRedraw = 1;
}
