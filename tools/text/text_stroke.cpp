// The text tool's glyph geometry (the font transform, letter cells, advances, measuring) and the placement of text
// along a stroke: letter mode places the next letter at every step, string mode the whole text; coverage mode draws
// the letters into the paint context's coverage buffer, which the composite paints with the drawing mode.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "foundation/parallel.h"
#include "foundation/system_info.h"
#include "foundation/polygon_scan_converter.h"
#include "foundation/random.h"
#include "image/fast_gauss.h"
#include "image/image_dab.h"
#include "image/mask_block.h"
#include "image/outline_font.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"
#include "gui/cursor_shapes.h"
#include "shell/input_queue.h"
#include "tools/framework/connection.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/healing.h"
#include "tools/framework/paint_context.h"
#include "tools/text/text_tool.h"

namespace nTextToolStroke {

// In this mode TextToolEndStroke passes the box of all letters drawn into the coverage to HealArea
// once the stroke is over.
constexpr uint32_t kHealingMode = 36;
constexpr int32_t kSecondButtonMode = 6;
// Tested against the sample's buttons when a stroke begins and at no later point of it, so a
// button pressed or released on the way does not change the mode of the running stroke.
constexpr uint32_t kSecondButtonBit = 2;
// Outline points are kept within this many pixels of the origin when their pixel is taken.
constexpr double kFarAway = 1.0e9;
// The font cuts its curves into lines up to an eighth of a unit of what it draws off them, which at the letter's own
// size leaves a curve's edge pixels up to an eighth darker or lighter than its true share: the letters are drawn this
// many times their size and scaled back, which keeps the lines within a hundredth of a pixel of the curves.
constexpr double kGlyphOutlineScale = 16.0;
// The largest side of a rendered text image.
constexpr double kLargestImageSide = 16384.0;
// The wait cursor shown while the centred preview renders, and how long a preview keeps the pointer preview away.
constexpr int32_t kLetteringWaitCursor = 2;
constexpr double kLetteringPreviewSeconds = 1.5;

// Asked by the pointer preview for every sample; it may move the point. While it is null or
// answers false, the preview is not drawn and the feedback rectangle is cleared.
tTextGuideSnapHook gTextGuideSnapHook = nullptr;

// The part of a rectangle inside the canvas; false when nothing is left.
bool ClipToCanvas(const cPaintContext* ctx, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
    // The far edges come from the unclipped corner, so they must be taken before x and y are
    // raised to 0. With x = -5 and width = 20 on a canvas 100 wide, x1 is 15, x becomes 0 and
    // width 15. On a false result the outputs hold an empty or negative size.
    const int32_t x1 = std::min(x + width, ctx->width), y1 = std::min(y + height, ctx->height);
    x = std::max(x, 0), y = std::max(y, 0);
    width = x1 - x, height = y1 - y;
    return width > 0 && height > 0;
}

// The opacity setting as a strength, at most full.
double OpacityStrength(const cTextToolParams& p) {
    // The setting is cut at 100 before the connection's factor is applied: 150 with a factor of
    // 0.5 gives 0.5, not 0.75. With the opacity switched off the factor is ignored as well.
    return p.OpacityOn != 0 ? std::min<uint32_t>(p.Opacity, 100) * 0.01 * p.opacityFactor : 1.0;
}

// The result is above zero for a null context and for an unset or negative aspect too, so callers
// divide by it without a test.
double AspectOf(const cPaintContext* ctx) {
    return ctx != nullptr && ctx->pixelAspect > 0.0 ? ctx->pixelAspect : 1.0;
}

cTextTool* ContextTool(cPaintContext* ctx) {
    return AsTextTool(ctx != nullptr ? ctx->tool : nullptr);
}

// Rows are weighted by the pixel aspect, so lengths are in pixel widths whatever the stroke's
// direction. With an aspect of 2, a move of 3 columns and 2 rows measures sqrt(9 + 16) = 5.
double Distance(double x0, double y0, double x1, double y1, double aspect) {
    const double dx = x1 - x0;
    const double dy = (y1 - y0) * aspect;
    return std::sqrt(dx * dx + dy * dy);
}

// T((x, y)): the vector through the font transform at the tool's size.
void Transform(cTextTool* tool, double& x, double& y) {
    // The font keeps the transform that SetTextTransform last gave it, so the result is current
    // only after that has run for the present factors. The font is used without a null test;
    // callers make that test first.
    tool->text.font->TransformPoint(tool->text.Size, x, y);
}

// One letter's outline on its way into the coverage: points relative to the pen, y pointing down, into a scan
// converter as tall as the target, with the box of the whole pixels they touch.
struct cGlyphSink {
    // Borrowed from the caller and needed before the first outline point arrives.
    cPolygonScanConverter* converter = nullptr;
    double originX = 0, originY = 0;
    // One over the pixel aspect, which turns the font's vertical distances into rows.
    double verticalScale = 1;
    // Stays false for a letter without any outline point, such as a space; the box below means
    // nothing until it is true.
    bool any = false;
    // Inclusive pixel bounds, not clipped to the target: they may be negative or past its edge,
    // and whoever reads them must clip before touching a mask row.
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    // Points far outside any image (a huge size) are kept within reach, and a point of no value at the origin, so
    // that they still make whole pixel numbers.
    static double Tame(double v) { return v == v ? std::clamp(v, -kFarAway, kFarAway) : 0.0; }
    void Grow(double x, double y) {
        // Floor is needed because a plain conversion cuts towards zero and would put -0.5 into
        // pixel 0 instead of pixel -1. The conversion to 32 bits holds because Place has already
        // limited the point through Tame.
        const int32_t px = int32_t(std::floor(x));
        const int32_t py = int32_t(std::floor(y));
        if (!any) {
            x0 = x1 = px, y0 = y1 = py;
            any = true;
        } else {
            x0 = std::min(x0, px), x1 = std::max(x1, px);
            y0 = std::min(y0, py), y1 = std::max(y1, py);
        }
    }
    // A point the font drew at kGlyphOutlineScale times the size, in the sink's pixels.
    void Place(double& x, double& y) const {
        // The scales apply to the font's point alone and the origin is added afterwards, being in
        // target pixels already. With a pixel aspect of 2 and originY = 100, a font y of 320 gives
        // 320 / 16 * 0.5 + 100 = 110.
        x = Tame(x / kGlyphOutlineScale + originX);
        y = Tame(y / kGlyphOutlineScale * verticalScale + originY);
    }
    // Valid only inside OutlineGlyph's DrawGlyph call, the time during which mUserData points at a
    // sink.
    static cGlyphSink& Of(nWindowingSystem::cVectorialFont* font) { return *static_cast<cGlyphSink*>(font->mUserData); }
    static void MoveTo(nWindowingSystem::cVectorialFont* font, double x, double y) {
        cGlyphSink& sink = Of(font);
        sink.Place(x, y);
        sink.Grow(x, y);
        sink.converter->Restart();
        sink.converter->AddPoint(x, y);
    }
    static void LineTo(nWindowingSystem::cVectorialFont* font, double x, double y) {
        cGlyphSink& sink = Of(font);
        sink.Place(x, y);
        sink.Grow(x, y);
        sink.converter->AddPoint(x, y);
    }
    static void Close(nWindowingSystem::cVectorialFont* font) { Of(font).converter->CloseContour(); }
};

// Draws one letter's outline at `Size` into the sink's converter, with the pen at the sink's origin.
void OutlineGlyph(cTextTool* tool, cGlyphSink& sink, int32_t code) {
    nWindowingSystem::cVectorialFont* font = tool->text.font;
    font->mUserData = &sink;
    font->mMoveTo = cGlyphSink::MoveTo;
    font->mLineTo = cGlyphSink::LineTo;
    font->mClose = cGlyphSink::Close;
    double ax = 0, ay = 0;
    // The font's current transform applies here too, so the factors must be set before a letter is
    // drawn. The advance it returns is dropped, since callers move the pen by GetLetterAdvance.
    font->DrawGlyph(code, tool->text.Size * kGlyphOutlineScale, ax, ay);
    // The font outlives this call while the sink is a local of the caller, so the pointer and the
    // callbacks are taken out again at once.
    font->mUserData = nullptr;
    font->mMoveTo = nullptr;
    font->mLineTo = nullptr;
    font->mClose = nullptr;
}

// Adds strength x the converter's coverage of columns c0..c1 to rows r0..r1 of the mask, saturating; with a stencil
// each pixel's term is also multiplied by the stencil byte.
void AccumulateCoverage(const cPolygonScanConverter& converter, cMask16Block& mask, int32_t c0, int32_t c1, int32_t r0,
                        int32_t r1, double strength, const cMask8Block* stencil) {
    // Columns and rows are inclusive and must already be clipped to the mask, as nothing below
    // checks them. An empty column range ends here, an empty row range simply runs no loop.
    const int32_t count = c1 - c0 + 1;
    if (count < 1) {
        return;
    }
    std::vector<float> row(size_t(count), 0.0f);
    for (int32_t r = r0; r <= r1; ++r) {
        if (!converter.RowCoverage(r, c0, count, row.data(), true)) {
            continue;
        }
        uint16_t* samples = mask.Row(r) + c0;
        const uint8_t* stencilRow = stencil != nullptr ? stencil->Row(r) + c0 : nullptr;
        for (int32_t i = 0; i < count; ++i) {
            // The converter's share is limited to 0..1 before scaling, so one letter adds at most
            // `strength`, or `strength` times 255 under a full stencil byte.
            double term = strength * double(std::clamp(row[size_t(i)], 0.0f, 1.0f));
            if (stencilRow != nullptr) {
                term *= stencilRow[i];
            }
            // Terms add up, so overlapping letters and repeated dabs get denser until full: 40000
            // on top of 40000 stops at 65535 instead of wrapping round to 14465.
            samples[i] = uint16_t(std::clamp(int32_t(samples[i]) + int32_t(std::trunc(term)), 0, 65535));
        }
    }
}

// A letter's rows for the worker pool: each part of the range reads the converter with its own scratch and writes
// only its own rows of the mask.
struct cGlyphCoverageJob {
    // Both pointers lead to locals of RenderTextImage, so the parallel run has to be finished
    // before that loop moves on to its next letter.
    const cPolygonScanConverter* converter;
    cMask16Block* mask;
    int32_t c0, c1;
};

// The unstencilled, full strength counterpart of AccumulateCoverage. `last` is inclusive, matching
// the r0 and r1 handed to the pool, and rows belonging to one part are touched by no other, so the
// additions need no lock.
void AccumulateGlyphCoverage(nOS::cParallelProcess* process, int32_t first, int32_t last, void* user) {
    (void)process;
    const cGlyphCoverageJob& job = *static_cast<const cGlyphCoverageJob*>(user);
    const int32_t count = job.c1 - job.c0 + 1;
    if (count < 1) {
        return;
    }
    std::vector<float> row(size_t(count), 0.0f);
    std::vector<cPolygonScanConverter::cWeighted> scratch;
    for (int32_t r = first; r <= last; ++r) {
        if (!job.converter->RowCoverage(r, job.c0, count, row.data(), true, scratch)) {
            continue;
        }
        uint16_t* samples = job.mask->Row(r) + job.c0;
        for (int32_t i = 0; i < count; ++i) {
            const double term = 65535.0 * double(std::clamp(row[size_t(i)], 0.0f, 1.0f));
            samples[i] = uint16_t(std::min(int32_t(samples[i]) + int32_t(std::trunc(term)), 65535));
        }
    }
}

cRGBAPixel PixelOf(uint32_t colour) {
    // The lowest byte is blue and the highest alpha: 0x80FF0010 becomes blue 16, green 0, red 255,
    // alpha 128.
    return cRGBAPixel{uint8_t(colour & 0xFF), uint8_t((colour >> 8) & 0xFF), uint8_t((colour >> 16) & 0xFF),
                      uint8_t(colour >> 24)};
}

// Paints the colour over the image through the mask: full coverage sets the colour, partial coverage moves each
// channel towards it (the alpha towards 255).
void FillCoverageColour(cRGBABlock& image, const cMask16Block& mask, cRGBAPixel colour) {
    // The loops follow the image's size, so the mask must be at least as large.
    for (int32_t y = 0; y < image.Height(); ++y) {
        const uint16_t* m = mask.Row(y);
        cRGBAPixel* pixel = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            if (m[x] == 0) {
                continue;
            }
            if (m[x] == 65535) {
                pixel[x] = colour;
                continue;
            }
            if (pixel[x] == colour) {
                continue;
            }
            const double l = m[x] / 65535.0;
            const auto toward = [l](uint8_t from, uint8_t to) {
                // The signed difference is cut towards zero, so a step can fall short of its
                // target but not pass it. At a mask value of 32768, going from 200 to 100 gives
                // 150, and from 0 to 255 gives 127.
                return uint8_t(int32_t(from) + int32_t(std::trunc((int32_t(to) - int32_t(from)) * l)));
            };
            pixel[x] = {toward(pixel[x].b, colour.b), toward(pixel[x].g, colour.g), toward(pixel[x].r, colour.r),
                        toward(pixel[x].a, 255)};
        }
    }
}

// The mask grown by an ellipse of radii rx, ry: each sample the largest under the ellipse centred on it.
void DilateEllipse(const cMask16Block& mask, cMask16Block& grown, int32_t width, int32_t height, int32_t rx,
                   int32_t ry) {
    // `grown` must be a different block from `mask`: later samples still read the ungrown values
    // of their neighbours. The search of a pixel ends early once a row has brought full coverage,
    // which nothing can exceed.
    for (int32_t y = 0; y < height; ++y) {
        uint16_t* out = grown.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            uint16_t best = 0;
            for (int32_t dy = -ry; dy <= ry && best < 65535; ++dy) {
                const int32_t sy = y + dy;
                if (sy < 0 || sy >= height) {
                    continue;
                }
                const double fy = ry > 0 ? double(dy) / ry : 0.0;
                // Half the ellipse's width at this row. With rx = ry = 5 and dy = 2 it is floor(5
                // * sqrt(1 - 0.16)) = 4. A zero radius in one direction leaves a straight line in
                // the other, and neither is ever divided by.
                const int32_t reach = rx > 0 ? int32_t(std::floor(rx * std::sqrt(std::max(0.0, 1.0 - fy * fy)))) : 0;
                const uint16_t* in = mask.Row(sy);
                for (int32_t dx = -reach; dx <= reach; ++dx) {
                    const int32_t sx = x + dx;
                    if (sx >= 0 && sx < width) {
                        best = std::max(best, in[sx]);
                    }
                }
            }
            out[x] = best;
        }
    }
}

// Adds the colour under what the image leaves transparent, by the mask (gain 2).
void GlowUnderImage(cRGBABlock& image, const cMask16Block& mask, cRGBAPixel colour, double gain) {
    // With a gain of 2 a mask value at half its range already counts as full, which is why the
    // product is limited to 1 below.
    const double w = gain / 65535.0;
    for (int32_t y = 0; y < image.Height(); ++y) {
        const uint16_t* m = mask.Row(y);
        cRGBAPixel* pixel = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            if (pixel[x].a == 255 || m[x] == 0) {
                continue;
            }
            // The glow gets a share of the alpha still free, so it cannot push a pixel past
            // opaque. At alpha 55 and mask 16384 with gain 2 the share is about 0.5 of 200, so o
            // is 100 and the alpha becomes 155.
            const int32_t o = int32_t(std::trunc(std::min(m[x] * w, 1.0) * (255 - pixel[x].a)));
            const auto add = [o](uint8_t value, uint8_t byte) {
                // Whole-number form of byte * o / 255, rounded: for 200 and 100, v is 20000 and
                // the two divisions by 256 give 78, where the exact value is 78.4.
                const int32_t v = byte * o;
                return uint8_t(std::min(255, value + ((v + 128) / 256 + v + 128) / 256));
            };
            pixel[x] = {add(pixel[x].b, colour.b), add(pixel[x].g, colour.g), add(pixel[x].r, colour.r),
                        uint8_t(std::min(255, pixel[x].a + o))};
        }
    }
}

// Stamps the rendered image with its top left at (x, y) through the tool's image kernel (drawing mode 6's while the
// stroke began with the second button) and shows the rectangle.
void StampImageAt(cPaintContext* ctx, cTextTool* tool, const cRGBABlock& image, int32_t x, int32_t y) {
    const cTextToolParams& p = tool->text;
    const double opacity = OpacityStrength(p);
    tToolImageSpanKernel kernel = p.secondButton != 0 ? GetToolImageSpanKernel(kSecondButtonMode) : p.imageKernel;
    // TextToolContextChanged fills imageKernel only while Stamp is 0, and a kernel lookup may
    // yield null, so the kernel of the current drawing mode is the fallback.
    if (kernel == nullptr) {
        kernel = GetToolImageSpanKernel(int32_t(tool->drawingMode));
    }
    RunToolImageSpanKernel(image, 0, 0, ctx->GetSpanContext(), x, y, image.Width(), image.Height(), opacity, kernel);
    ctx->AddDirtyRect(x, y, image.Width(), image.Height());
}

// The extent of a letter along the stroke: its cell's length, or in vertical text the vertical cell's.
double LetterExtent(cTextTool* tool, int32_t code) {
    double x = 0, y = 0;
    if (tool->text.Vertical != 0) {
        GetVerticalCell(tool, code, x, y);
    } else {
        GetGlyphCell(tool, code, x, y);
    }
    // The length of the transformed cell rather than its width, so turning the text leaves the
    // spacing along the stroke as it was.
    return std::sqrt(x * x + y * y);
}

// The index of the letter after the current one, by the animation mode; past the end for a text used up.
int32_t NextLetterIndex(cTextToolParams& p, int32_t count) {
    // `count` must be at least 1, since the random mode divides by it; LetterDab has returned
    // before this for an empty text.
    const int32_t index = p.letterIndex;
    switch (p.Loop) {
    case kLetterLoopLoop:
        return index + 1 >= count ? 0 : index + 1;
    case kLetterLoopRandom:
        return count == 1 ? 0 : RuntimeRand() % count;
    case kLetterLoopPingPong:
        // The end letters are placed once per turn: three letters run 0, 1, 2, 1, 0, 1. At index 2
        // the direction flips and 1 is returned, at index 0 it flips back and 1 is returned again.
        // A single letter stays at 0.
        if (p.pingPongBackwards == 0) {
            if (index + 1 < count) {
                return index + 1;
            }
            p.pingPongBackwards = 1;
            return index > 0 ? index - 1 : 0;
        }
        if (index - 1 >= 0) {
            return index - 1;
        }
        p.pingPongBackwards = 0;
        return count > 1 ? 1 : 0;
    default:
        // After the last letter this equals the count, which LetterDab takes as a text used up.
        return index + 1;
    }
}

void LetterDab(cPaintContext* ctx, cTextTool* tool, const cPenEvent& sample, double distance, double aspect) {
    cTextToolParams& p = tool->text;
    const std::vector<int32_t> glyphs = tool->GetGlyphs();
    // TextToolSegment sets stepDistance to 0 before it calls, so this test holds back only dabs
    // that come by another way and are too close to the last one.
    if (distance < p.stepDistance) {
        return;
    }
    const int32_t count = int32_t(glyphs.size());
    // Reached for an empty text as well. stepDistance is left untouched, and the zero that
    // TextToolSegment put there tells its loop to stop.
    if (p.letterIndex >= count) {
        ctx->FlushDirtyRect();
        return;
    }
    const int32_t g = NextLetterIndex(p, count);
    const int32_t code = glyphs[size_t(p.letterIndex)];
    // A size factor too small to draw skips the stamp alone. The letter still counts as placed,
    // and the step below is measured with the transform just set.
    if (EvaluateTextConnections(tool, sample)) {
        double w = 0, h = 0;
        GetGlyphCell(tool, code, w, h);
        // The cell comes in the font's units of length while the sample is in rows, so the height
        // is divided by the aspect before half of it is taken off.
        h /= aspect;
        if (p.Vertical != 0) {
            StampTextGlyph(ctx, tool, sample.x, sample.y, code);
        } else {
            // Horizontal letters are drawn from the pen, so half a cell is taken off to centre the
            // letter on the stroke. Vertical ones are centred by StampTextGlyph itself.
            StampTextGlyph(ctx, tool, sample.x - w / 2, sample.y - h / 2, code);
        }
    }
    const int32_t nextCode = g < count ? glyphs[size_t(g)] : 0;
    const double l = LetterExtent(tool, code);
    const double o = nextCode != 0 ? LetterExtent(tool, nextCode) : 0.0;
    double ax = 0, ay = 0;
    const double a = GetLetterAdvance(tool, code, nextCode, ax, ay);
    // Letters sit centred on the stroke, so the step runs from centre to centre: half of this one
    // and half of the next. With an advance of 10, a cell of 10 and a next cell of 20 it is 10 + 5
    // = 15. The lower limit keeps TextToolSegment moving forward when kerning or negative spacing
    // would give zero or less.
    p.stepDistance = std::max(a + (o - l) * 0.5, 0.5);
    p.letterIndex = g;
    p.lastX = sample.x;
    p.lastY = sample.y;
}

void StringDab(cPaintContext* ctx, cTextTool* tool, const cPenEvent& sample, double distance, double aspect) {
    cTextToolParams& p = tool->text;
    if (p.StepON != 0 && distance < p.stepDistance) {
        return;
    }
    const std::vector<int32_t> glyphs = tool->GetGlyphs();
    // Leaves stepDistance at the zero set by TextToolSegment, which ends its loop.
    if (glyphs.empty()) {
        return;
    }
    // The answer is not used: a very small size is still drawn, and the call matters for the
    // factors and the transform it sets.
    EvaluateTextConnections(tool, sample);
    double width = 0, height = 0, left = 0, top = 0, endX = 0, endY = 0;
    // StampTextImage answers false only when no effect is switched on, so the letters are drawn
    // singly just in that case. If an effect image could not be made, nothing is drawn.
    if (!StampTextImage(ctx, tool, sample.x, sample.y) &&
        MeasureTextGlyphs(tool, glyphs, width, height, left, top, endX, endY)) {
        double penX = sample.x, penY = sample.y;
        // The pen goes back by half its whole travel, which puts the middle of the text on the
        // sample. Vertical text starts at the sample, each letter centred on its own pen point.
        if (p.Vertical == 0) {
            penX -= endX / 2;
            penY -= endY / aspect / 2;
        }
        for (size_t i = 0; i < glyphs.size(); ++i) {
            StampTextGlyph(ctx, tool, penX, penY, glyphs[i]);
            double dx = 0, dy = 0;
            GetLetterAdvance(tool, glyphs[i], i + 1 < glyphs.size() ? glyphs[i + 1] : 0, dx, dy);
            penX += dx;
            penY += dy / aspect;
        }
    }
    double cx = 0, cy = 0;
    if (p.Vertical != 0) {
        GetVerticalCell(tool, glyphs[0], cx, cy);
    } else {
        GetGlyphCell(tool, glyphs[0], cx, cy);
    }
    cy /= aspect;
    // The step is a percentage of the first letter's cell, not of the whole text: a cell of 30 by
    // 40 is 50 long, and a StepVAL of 200 gives 100 pixels. With the step off, the text repeats at
    // every pixel.
    p.stepDistance = p.StepON != 0 ? std::max(1.0, std::sqrt(cx * cx + cy * cy) * p.StepVAL * 0.01) : 1.0;
    p.lastX = sample.x;
    p.lastY = sample.y;
}

} // namespace nTextToolStroke

using namespace nTextToolStroke;

// --- glyph geometry
// ----------------------------------------------------------------------------------------------------

void ResetTextFactors(cTextTool* tool) {
    cTextToolParams& p = tool->text;
    // One is neutral for rotateFactor as well, because SetTextTransform reads it as a full turn.
    p.sizeFactor = p.xScaleFactor = p.spaceFactor = p.italicFactor = p.rotateFactor = p.trackFactor = 1.0;
    p.opacityFactor = p.outlineFactor = p.smoothFactor = p.borderFactor = p.glowFactor = 1.0;
}

void SetTextTransform(cTextTool* tool) {
    cTextToolParams& p = tool->text;
    if (p.font == nullptr) {
        return;
    }
    // Builds the font's matrix from size, rotation, slant and horizontal scale. It has to run
    // again after any change of these settings or factors, since measuring and drawing both use
    // what the font holds.
    const double k = p.sizeFactor;
    double theta = p.RotateOn != 0 ? p.Rotate * -0.017453292519943295 : 0.0;
    // The connection's factor counts in full turns: 0.25 adds a quarter turn, -1.5708 radians, to
    // the fixed rotation in degrees.
    theta -= p.rotateFactor * 6.283185307179586;
    const double i = p.ItalicOn != 0 ? p.Italic * 0.01 * p.italicFactor : 0.0;
    const double f = p.XScaleOn != 0 ? p.XScale * 0.01 * p.xScaleFactor : 1.0;
    const double s = std::sin(theta), c = std::cos(theta);
    // Without rotation and slant and with neutral factors this is (1, 0, 0, -1): the negative last
    // term turns the font's upward y into the downward y of image rows. The horizontal scale
    // enters the first pair only, so it stretches letters along their own baseline before they are
    // turned.
    p.font->SetTransform(c * f * k, s * f * k, (s + i * c) * k, (i * s - c) * k);
}

bool EvaluateTextConnections(cTextTool* tool, const cPenEvent& sample) {
    cTextToolParams& p = tool->text;
    // Resetting first leaves a switched-off setting at its neutral factor instead of the value
    // from an earlier sample. Border and glow are not evaluated here and stay at 1.
    ResetTextFactors(tool);
    p.sizeFactor = p.ConSize->Evaluate(sample);
    if (p.RotateOn != 0) {
        p.rotateFactor = p.ConRotate->Evaluate(sample);
    }
    if (p.TrackOn != 0) {
        p.trackFactor = p.ConTrack->Evaluate(sample);
    }
    if (p.SpaceOn != 0) {
        p.spaceFactor = p.ConSpace->Evaluate(sample);
    }
    if (p.XScaleOn != 0) {
        p.xScaleFactor = p.ConXScale->Evaluate(sample);
    }
    if (p.SmoothOn != 0) {
        p.smoothFactor = p.ConSmooth->Evaluate(sample);
    }
    if (p.ItalicOn != 0) {
        p.italicFactor = p.ConItalic->Evaluate(sample);
    }
    if (p.OpacityOn != 0) {
        p.opacityFactor = p.ConOpacity->Evaluate(sample);
    }
    if (p.OutlineOn != 0) {
        p.outlineFactor = p.ConOutline->Evaluate(sample);
    }
    // The transform is set even when the answer is false, because callers go on to measure steps
    // with it. The answer says whether the size factor is above 0.01.
    SetTextTransform(tool);
    return p.sizeFactor > 0.01;
}

void GetGlyphCell(cTextTool* tool, int32_t code, double& x, double& y) {
    // Code 0 stands for no letter and gives an empty cell, as does a tool without a font. The cell
    // is a vector after the transform, so turned text has parts in both directions, and y is not
    // yet corrected for the pixel aspect.
    x = y = 0;
    cTextToolParams& p = tool->text;
    if (code == 0 || p.font == nullptr) {
        return;
    }
    double ox = 0, oy = 0, w = 0, h = 0;
    p.font->GetGlyphMetrics(code, p.Size, ox, oy, x, y, w, h);
    if (p.SpaceOn != 0) {
        // Spacing is a percentage of the size along the baseline: with a size of 40, an unturned
        // unscaled font and Space at 50, x grows by 20.
        double sx = p.Space * 0.01, sy = 0;
        Transform(tool, sx, sy);
        x += sx, y += sy;
    }
}

void GetVerticalCell(cTextTool* tool, int32_t code, double& x, double& y) {
    x = y = 0;
    cTextToolParams& p = tool->text;
    if (code == 0 || p.font == nullptr) {
        return;
    }
    // Built from the line height, so all letters get the same cell; the code matters only for
    // being zero or not.
    p.font->GetLineHeight(p.Size, x, y);
    if (p.SpaceOn != 0) {
        double sx = 0, sy = p.Space * 0.01;
        Transform(tool, sx, sy);
        x += sx, y += sy;
    }
}

// The vector from one pen position to the next, and its length as the result. The parts are not
// divided by the pixel aspect; callers that place letters do that to y themselves.
double GetLetterAdvance(cTextTool* tool, int32_t code, int32_t next, double& x, double& y) {
    x = y = 0;
    cTextToolParams& p = tool->text;
    if (code == 0 || p.font == nullptr) {
        return 0.0;
    }
    if (p.Vertical != 0) {
        // In horizontal text the letter's own width counts only when another letter follows. For
        // the last one x and y stay 0 and just the extra spacing remains.
        GetVerticalCell(tool, code, x, y);
    } else if (next != 0) {
        double ox = 0, oy = 0, w = 0, h = 0, kx = 0, ky = 0;
        p.font->GetGlyphMetrics(code, p.Size, ox, oy, x, y, w, h);
        p.font->GetGlyphKerning(code, next, p.Size, kx, ky);
        // Kerning is subtracted, so a positive value pulls the pair together.
        x -= kx, y -= ky;
    }
    if (p.TrackOn != 0) {
        // Tracking scales the advance before the extra spacing is added: an advance of 20 at Track
        // 150 becomes 30. TextToolSegment's step and the pen of a whole text both follow from
        // this.
        const double t = p.Track * 0.01 * p.trackFactor;
        x *= t, y *= t;
    }
    if (p.SpaceOn != 0) {
        const double s = p.Space * 0.01 * p.spaceFactor;
        double sx = p.Vertical != 0 ? 0.0 : s, sy = p.Vertical != 0 ? -s : 0.0;
        Transform(tool, sx, sy);
        x += sx, y += sy;
    }
    return std::sqrt(x * x + y * y);
}

bool MeasureTextGlyphs(cTextTool* tool, const std::vector<int32_t>& glyphs, double& width, double& height, double& left,
                       double& top, double& endX, double& endY) {
    // All outputs are zero when the call fails. On success left and top are the box's corner
    // relative to the first pen position, and every value is before the pixel aspect correction.
    width = height = left = top = endX = endY = 0;
    cTextToolParams& p = tool->text;
    if (p.font == nullptr || glyphs.empty()) {
        return false;
    }
    const bool vertical = p.Vertical != 0;
    double gx = 0, gy = 0;
    if (p.SpaceOn != 0) {
        const double s = p.Space * 0.01 * p.spaceFactor;
        gx = vertical ? 0.0 : s;
        gy = vertical ? s : 0.0;
        Transform(tool, gx, gy);
    }
    double penX = 0, penY = 0, minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        double ox = 0, oy = 0, ax = 0, ay = 0, bw = 0, bh = 0;
        p.font->GetGlyphMetrics(glyphs[i], p.Size, ox, oy, ax, ay, bw, bh);
        if (vertical) {
            double cw = 0, ch = 0;
            GetGlyphCell(tool, glyphs[i], cw, ch);
            // Vertical letters are drawn centred on the pen, so the box moves back by half a cell
            // just as StampTextGlyph moves the outline.
            ox += cw / 2, oy += ch / 2;
            GetVerticalCell(tool, glyphs[i], ax, ay);
        }
        const double x0 = penX - ox, y0 = penY - oy;
        // The first letter sets the box, since starting from zeros would force the pen's origin
        // into it even where no letter reaches.
        if (i == 0) {
            minX = x0, minY = y0, maxX = x0 + bw, maxY = y0 + bh;
        } else {
            minX = std::min(minX, x0), minY = std::min(minY, y0);
            maxX = std::max(maxX, x0 + bw), maxY = std::max(maxY, y0 + bh);
        }
        double kx = 0, ky = 0;
        if (!vertical && i + 1 < glyphs.size()) {
            p.font->GetGlyphKerning(glyphs[i], glyphs[i + 1], p.Size, kx, ky);
        }
        double stepX = ax - kx, stepY = ay - ky;
        if (p.TrackOn != 0) {
            const double t = p.Track * p.trackFactor * 0.01;
            stepX *= t, stepY *= t;
        }
        penX += stepX + gx;
        penY += stepY + gy;
    }
    // Whole pixels touched, not the plain difference: from -1.2 to 10.1 the width is 11 - (-2) =
    // 13.
    width = std::ceil(maxX) - std::floor(minX);
    height = std::ceil(maxY) - std::floor(minY);
    left = minX;
    top = minY;
    if (vertical) {
        GetVerticalCell(tool, glyphs[0], endX, endY);
    } else {
        // Where the pen stands after the last letter. Callers halve it to find the middle of the
        // text, which is steadier than the box because it does not depend on how far single
        // letters overhang.
        endX = penX;
        endY = penY;
    }
    return true;
}

double GetTextLength(cTextTool* tool, const std::vector<int32_t>& glyphs) {
    cTextToolParams& p = tool->text;
    if (p.font == nullptr) {
        return 0.0;
    }
    const double count = double(glyphs.size());
    // Spacing is counted once per letter and added as a plain length, outside the vector sum: four
    // letters at Space 10 and size 50 add 4 * 0.1 * 50 = 20.
    const double spacing = p.SpaceOn != 0 ? count * p.Space * 0.01 * p.Size * p.spaceFactor : 0.0;
    if (p.Vertical != 0) {
        return count * p.Size + spacing;
    }
    double sumX = 0, sumY = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        double ox = 0, oy = 0, ax = 0, ay = 0, w = 0, h = 0, kx = 0, ky = 0;
        p.font->GetGlyphMetrics(glyphs[i], p.Size, ox, oy, ax, ay, w, h);
        // The kerning lookup gets the low 16 bits of each code, and the last letter is paired with
        // 0.
        const int32_t next = i + 1 < glyphs.size() ? glyphs[i + 1] & 0xFFFF : 0;
        p.font->GetCharKerning(glyphs[i] & 0xFFFF, next, p.Size, kx, ky);
        double stepX = ax - kx, stepY = ay - ky;
        if (p.TrackOn != 0) {
            const double t = p.Track * p.trackFactor * 0.01;
            stepX *= t, stepY *= t;
        }
        sumX += stepX, sumY += stepY;
    }
    return std::sqrt(sumX * sumX + sumY * sumY) + spacing;
}

// --- stroke
// ------------------------------------------------------------------------------------------------------------

void StampTextGlyph(cPaintContext* ctx, cTextTool* tool, double x, double y, int32_t code) {
    // Draws one letter by one of two ways: with an effect on, as a small image stamped at once,
    // otherwise as coverage the composite paints later. For horizontal text (x, y) is the pen, for
    // vertical text the cell's centre.
    cTextToolParams& p = tool->text;
    if (p.font == nullptr || ctx->width <= 0 || ctx->height <= 0) {
        return;
    }
    if (p.BorderOn != 0 || p.OutlineOn != 0 || p.SmoothOn != 0 || p.GlowOn != 0) {
        // Image mode: the letter rendered with its effects and stamped centred on its cell. The switches decide, not
        // the stamp mode, which a script setter may have left behind.
        if (p.Vertical == 0) {
            double w = 0, h = 0;
            GetGlyphCell(tool, code, w, h);
            x += w / 2;
            y += h / 2;
        }
        // Goes in as the fraction of a pixel and comes back as the anchor's place inside the
        // image, which the stamp then subtracts.
        double ax = x - std::floor(x), ay = y - std::floor(y);
        const cRGBAPixel colour = ctx->aPenColour != nullptr ? *ctx->aPenColour : cRGBAPixel{0, 0, 0, 255};
        cRGBABlock* image = RenderTextImage(tool, colour, {code}, ax, ay, 0, AspectOf(ctx));
        if (image != nullptr) {
            StampImageAt(ctx, tool, *image, int32_t(std::floor(x - ax)), int32_t(std::floor(y - ay)));
            delete image;
        }
        return;
    }
    if (ctx->coverage == nullptr) {
        return;
    }
    cPolygonScanConverter converter(ctx->height, 0);
    cGlyphSink sink;
    sink.converter = &converter;
    sink.originX = x;
    sink.originY = y;
    sink.verticalScale = 1.0 / AspectOf(ctx);
    if (p.Vertical != 0) {
        double w = 0, h = 0;
        GetGlyphCell(tool, code, w, h);
        sink.originX -= w / 2;
        sink.originY -= h / 2;
    }
    OutlineGlyph(tool, sink, code);
    // A letter without an outline leaves the coverage, the stroke box and the dirty area as they
    // were.
    if (!sink.any) {
        return;
    }
    const int32_t r0 = std::max(sink.y0, 0), r1 = std::min(sink.y1, ctx->height - 1);
    const int32_t c0 = std::max(sink.x0, 0), c1 = std::min(sink.x1, ctx->width - 1);
    if (r1 < 0 || c1 < 0 || c0 >= ctx->width || r0 >= ctx->height || r0 > r1 || c0 > c1) {
        return;
    }
    // The stencil byte multiplies the term later, so its 255 is divided out here: 65535 / 255 =
    // 257, and 257 * 255 is full coverage again.
    double t = 65535.0 * OpacityStrength(p);
    if (ctx->stencilMask != nullptr) {
        t /= 255.0;
    }
    AccumulateCoverage(converter, *ctx->coverage, c0, c1, r0, r1, t, ctx->stencilMask);
    // The box of everything this stroke put into the coverage, with inclusive corners.
    // TextToolContextChanged erases just this area and TextToolEndStroke heals it, so whatever
    // writes letters into the coverage must grow it too.
    if (p.strokeBoxValid == 0) {
        p.strokeX0 = c0, p.strokeY0 = r0, p.strokeX1 = c1, p.strokeY1 = r1;
        p.strokeBoxValid = 1;
    } else {
        p.strokeX0 = std::min(p.strokeX0, c0), p.strokeY0 = std::min(p.strokeY0, r0);
        p.strokeX1 = std::max(p.strokeX1, c1), p.strokeY1 = std::max(p.strokeY1, r1);
    }
    ctx->AddDirtyRect(c0, r0, c1 - c0 + 1, r1 - r0 + 1);
}

bool StampTextImage(cPaintContext* ctx, cTextTool* tool, double x, double y) {
    const cTextToolParams& p = tool->text;
    // False means there is no effect to render and the caller has to draw the letters itself. True
    // is returned even when the image could not be made.
    if (p.BorderOn == 0 && p.OutlineOn == 0 && p.SmoothOn == 0 && p.GlowOn == 0) {
        return false;
    }
    double fx = x - std::floor(x), fy = y - std::floor(y);
    const cRGBAPixel colour = ctx->aPenColour != nullptr ? *ctx->aPenColour : cRGBAPixel{0, 0, 0, 255};
    cRGBABlock* image = RenderTextImage(tool, colour, tool->GetGlyphs(), fx, fy, 0, AspectOf(ctx));
    if (image == nullptr) {
        return true;
    }
    // The renderer gave the anchor's place in the image: the image's corner lies that far before the sample.
    StampImageAt(ctx, tool, *image, int32_t(std::trunc(x - fx)), int32_t(std::trunc(y - fy)));
    delete image;
    return true;
}

// Collects the letters in a 16-bit mask, smooths it, paints the ring, then the letters or their
// cut-out, and the glow last. x and y bring the sub-pixel fraction and return the anchor's place
// in the image; on a null result they are unchanged. The caller owns the image and deletes it.
cRGBABlock* RenderTextImage(cTextTool* tool, cRGBAPixel colour, const std::vector<int32_t>& glyphs, double& x,
                            double& y, int32_t anchorMode, double pixelScale) {
    cTextToolParams& p = tool->text;
    const double s = pixelScale > 0.0 ? pixelScale : 1.0;
    const double F = 1.0 / s;
    double g = 0, k = 0;
    // The outline takes precedence over the border when both are on, and they share one margin.
    if (p.OutlineOn != 0) {
        g = p.Outline, k = p.outlineFactor;
    } else if (p.BorderOn != 0) {
        g = p.Border, k = p.borderFactor;
    }
    // The margins in reals first: a setting far out of its range (a script's, a damaged file's) gives an image
    // too large, refused before any of them becomes a whole number.
    const double cpReal = std::ceil(g * k), bpReal = std::ceil(g / s * k);
    const double fpReal = (p.SmoothOn != 0 ? std::ceil(p.Smooth * p.smoothFactor) : 0.0) +
                          (p.GlowOn != 0 ? std::ceil(p.Glow * p.glowFactor) : 0.0);
    // The same margin in rows; the blur and the ring use radii scaled the same way, so effects
    // look equally wide in both directions on non-square pixels.
    const double epReal = fpReal != 0 ? std::ceil(fpReal / s) : 0.0;
    double W = 0, H = 0, minX = 0, minY = 0, ax = 0, ay = 0;
    if (!MeasureTextGlyphs(tool, glyphs, W, H, minX, minY, ax, ay)) {
        return nullptr;
    }
    minY *= F, ay *= F, H *= F;
    // Written as a negated "smaller than" so that a size of no value fails it too and is refused.
    if (!(W + 2.0 * (fpReal + cpReal) < kLargestImageSide && H + 2.0 * (epReal + bpReal) < kLargestImageSide)) {
        return nullptr;
    }
    const int32_t cp = int32_t(cpReal), bp = int32_t(bpReal), fp = int32_t(fpReal), ep = int32_t(epReal);
    const int32_t width = int32_t(W) + int32_t(std::ceil(x)) + 2 * (fp + cp);
    const int32_t height = int32_t(std::ceil(H)) + int32_t(std::ceil(x)) + 2 * (ep + bp);
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    cMask16Block mask(width, height, 1);
    if (!mask.HasSamples()) {
        return nullptr;
    }
    // The letters are added to what the mask holds, so it has to start at zero.
    mask.Clear();
    const bool vertical = p.Vertical != 0;
    double u = 0, v = 0, AX = 0, AY = 0;
    if (anchorMode == 0 && !vertical) {
        // The shift is rounded up to whole pixels so that the fraction in x survives into the pen.
        // With ax = 100, minX = -1.2, margins of 3 and x = 0.25, tx is 52, the anchor 55.25 and
        // the pen 5.25; the leftmost edge then lies at 4.05, inside the margin.
        const double tx = std::ceil(ax / 2 - minX), ty = std::ceil(ay / 2 - minY);
        AX = fp + cp + tx + x;
        AY = ep + bp + ty + y;
        u = AX - ax / 2;
        v = AY - ay / 2;
    } else if (anchorMode == 0) {
        AX = u = fp + cp + std::ceil(-minX) + x;
        AY = v = ep + bp + std::ceil(-minY) + y;
    } else {
        // The other anchor modes start the pen on a whole pixel and leave the incoming fraction
        // out; the anchor is the text's middle, rounded down.
        u = fp + cp + std::ceil(-minX);
        v = ep + bp + std::ceil(-minY);
        AX = vertical ? u : std::floor(ax / 2) + u;
        AY = vertical ? v : std::floor(ay / 2) + v;
    }
    for (size_t i = 0; i < glyphs.size(); ++i) {
        // Each letter gets its own converter, so overlapping letters are added as separate
        // coverage rather than as contours of one shape.
        cPolygonScanConverter converter(height, 0);
        cGlyphSink sink;
        sink.converter = &converter;
        sink.originX = u;
        sink.originY = v;
        sink.verticalScale = F;
        if (vertical) {
            double w = 0, h = 0;
            GetGlyphCell(tool, glyphs[i], w, h);
            sink.originX -= w / 2;
            sink.originY -= h / 2;
        }
        OutlineGlyph(tool, sink, glyphs[i]);
        if (sink.any) {
            // Letters of 20 rows or more are accumulated by the worker pool, smaller ones here.
            const int32_t r0 = std::max(sink.y0, 0), r1 = std::min(sink.y1, height - 1);
            const int32_t c0 = std::max(sink.x0, 0), c1 = std::min(sink.x1, width - 1);
            // A letter wholly above or below the image has r1 below r0, lands in this branch and
            // draws nothing.
            if (r1 - r0 < 20) {
                AccumulateCoverage(converter, mask, c0, c1, r0, r1, 65535.0, nullptr);
            } else {
                cGlyphCoverageJob job{&converter, &mask, c0, c1};
                nOS::RunParallelCallback(AccumulateGlyphCoverage, r0, r1, &job);
            }
        }
        double dx = 0, dy = 0;
        GetLetterAdvance(tool, glyphs[i], i + 1 < glyphs.size() ? glyphs[i + 1] : 0, dx, dy);
        u += dx;
        v += dy * F;
    }
    auto* image = new (std::nothrow) cRGBABlock(width, height, 1);
    if (image == nullptr || !image->HasPixels()) {
        delete image;
        return nullptr;
    }
    if (p.SmoothOn != 0 && p.Smooth != 0) {
        const double n = p.Smooth * p.smoothFactor;
        if (n != 0.0 && n * F != 0.0) {
            // Creating the object is the whole operation; it works on the mask itself. It comes
            // before the ring and the fill, so both follow the smoothed letters.
            nImage8::cFastGaussMask blur(&mask, n, n * F, 0);
        }
    }
    if (cp > 0 || bp > 0) {
        cMask16Block grown(width, height, 1);
        // Without memory for the grown mask the ring is left out and the rest of the image is
        // still made.
        if (grown.HasSamples()) {
            DilateEllipse(mask, grown, width, height, cp, bp);
            FillCoverageColour(*image, grown, p.OutlineOn != 0 ? colour : PixelOf(p.BorderColor));
        }
    }
    if (p.OutlineOn != 0) {
        // A hollow outline: the letters themselves are cut out of the ring.
        for (int32_t r = 0; r < height; ++r) {
            const uint16_t* m = mask.Row(r);
            cRGBAPixel* pixel = image->Row(r);
            for (int32_t c = 0; c < width; ++c) {
                if (m[c] == 65535) {
                    pixel[c] = {0, 0, 0, 0};
                } else if (m[c] != 0 && pixel[c].a != 0) {
                    // Partly covered pixels fade the ring instead of cutting it hard: a mask value
                    // of 49151 keeps a quarter, so an alpha of 200 drops to 50. All four channels
                    // shrink together.
                    const double keep = 1.0 - m[c] / 65535.0;
                    pixel[c] = {uint8_t(pixel[c].b * keep), uint8_t(pixel[c].g * keep), uint8_t(pixel[c].r * keep),
                                uint8_t(pixel[c].a * keep)};
                }
            }
        }
    } else {
        FillCoverageColour(*image, mask, colour);
    }
    if (p.GlowOn != 0 && p.Glow != 0) {
        const double n = p.Glow * p.glowFactor;
        if (n != 0.0 && n * F != 0.0) {
            for (int32_t r = 0; r < height; ++r) {
                const cRGBAPixel* pixel = image->Row(r);
                uint16_t* m = mask.Row(r);
                for (int32_t c = 0; c < width; ++c) {
                    // The letters' mask is no longer needed and is reused for the alpha of
                    // everything painted so far, ring included. The factor spreads a byte over the
                    // full range: 255 * 257 = 65535.
                    m[c] = uint16_t(pixel[c].a * 257);
                }
            }
            { nImage8::cFastGaussMask blur(&mask, n, n * F, 0); }
            GlowUnderImage(*image, mask, PixelOf(p.GlowColor), 2.0);
        }
    }
    // The fraction is already drawn into the letters, so the anchor is given in whole pixels. An
    // anchor of 55.25 returns 55, and a sample at 100.25 puts the corner at 45; 45 + 55.25 is the
    // sample again.
    x = std::trunc(AX);
    y = std::trunc(AY);
    return image;
}

namespace nTextToolStroke {

// How far from the pen what one dab draws can reach: the whole text's box as the font measures it at full size (the
// connections only ever make it smaller), with its offsets from the pen, and the outline, border, smoothing and glow
// around it, taken twice over and stretched by the pixel aspect. Negative when the text cannot be measured.
double TextDabReach(cPaintContext* ctx, cTextTool* tool) {
    cTextToolParams& p = tool->text;
    const std::vector<int32_t> glyphs = tool->GetGlyphs();
    // Leaves the neutral factors and their transform in the tool; each dab evaluates its own
    // before drawing.
    ResetTextFactors(tool);
    SetTextTransform(tool);
    double width = 0, height = 0, left = 0, top = 0, endX = 0, endY = 0;
    if (!MeasureTextGlyphs(tool, glyphs, width, height, left, top, endX, endY)) {
        return -1.0;
    }
    const double around = (p.OutlineOn != 0 ? std::fabs(double(p.Outline)) : 0.0) +
                          (p.BorderOn != 0 ? std::fabs(double(p.Border)) : 0.0) +
                          (p.SmoothOn != 0 ? std::fabs(double(p.Smooth)) : 0.0) +
                          (p.GlowOn != 0 ? std::fabs(double(p.Glow)) : 0.0);
    const double reach = std::fabs(left) + std::fabs(top) + width + height + std::fabs(endX) + std::fabs(endY) + around;
    const double aspect = AspectOf(ctx);
    // With 98 pixels measured and an aspect of 0.5 the reach is 2 * 100 * 2 = 400. A result that
    // is not finite becomes -1, which makes TextToolSegment step along the whole segment.
    return std::isfinite(reach) ? 2.0 * (reach + 2.0) * std::max(1.0, 1.0 / aspect) : -1.0;
}

// The part of the segment from a to b inside the rectangle, as the fractions t0 <= t1 along it; false when none
// of it is (Liang-Barsky).
bool SegmentInside(double ax, double ay, double bx, double by, double left, double top, double right, double bottom,
                   double& t0, double& t1) {
    // Each of the four edges narrows the range. From (-10, 5) to (30, 5) with the rectangle
    // spanning 0 to 20, the left edge gives 10 / 40 = 0.25 and the right one 30 / 40 = 0.75.
    t0 = 0.0;
    t1 = 1.0;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - left, right - ax, ay - top, bottom - ay};
    for (int32_t i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so it is either wholly outside or not limited by
        // it. A segment of no length takes this way for all four edges and keeps 0 to 1 if the
        // point is inside.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;
            }
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}

} // namespace nTextToolStroke

void TextToolBeginStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    cTextTool* tool = ContextTool(ctx);
    if (tool == nullptr) {
        return;
    }
    cTextToolParams& p = tool->text;
    p.letterIndex = 0;
    p.lastX = sample.x;
    p.lastY = sample.y;
    // Zero makes the first segment place its first dab right at the start of the stroke.
    p.stepDistance = 0;
    p.carried = 0;
    // Measured once for the whole stroke, so the segments need not measure the text again to clip
    // themselves.
    p.strokeReach = TextDabReach(ctx, tool);
    BeginHealingStroke(sample);
    if ((sample.buttons & kSecondButtonBit) != 0) {
        // Notified only when the button state differs from the last stroke's, and before the flag
        // changes. TextToolCompositeRegion picks its kernel by that flag, so letters composited
        // during the notice still get the earlier stroke's mode.
        if (p.secondButton == 0) {
            ToolContextChanged(kContextDrawingMode);
        }
        p.secondButton = 1;
    } else {
        if (p.secondButton != 0) {
            ToolContextChanged(kContextDrawingMode);
        }
        p.secondButton = 0;
    }
}

// Walks the segment and places a dab whenever the path since the last one reaches stepDistance.
// What is left over is kept in `carried`, so the spacing does not depend on how the stroke is cut
// into segments.
void TextToolSegment(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& end, int32_t flags) {
    cTextTool* tool = ContextTool(ctx);
    if (tool == nullptr) {
        return;
    }
    cTextToolParams& p = tool->text;
    const double aspect = AspectOf(ctx);
    cPenEvent from = start;
    cPenEvent to = end;
    // Only the part of the stroke where a letter can still touch the page is stepped along: the rest would stamp
    // letters nobody sees, one after the other, however far the stroke runs (a script's line far off the page).
    if (const double reach = p.strokeReach; reach >= 0.0 && ctx->width > 0 && ctx->height > 0) {
        double t0 = 0.0, t1 = 1.0;
        if (!SegmentInside(start.x, start.y, end.x, end.y, -reach, -reach, ctx->width + reach, ctx->height + reach,
                           t0, t1)) {
            // The last position follows the pen, but the skipped length is not added to `carried`.
            p.lastX = end.x;
            p.lastY = end.y;
            return;
        }
        // An end is replaced only where it was really cut, so an unclipped sample keeps its exact
        // values.
        if (t0 > 0.0) {
            cPenEvent::Interpolate(from, start, end, t0);
        }
        if (t1 < 1.0) {
            cPenEvent::Interpolate(to, start, end, t1);
        }
    }
    double d = Distance(from.x, from.y, to.x, to.y, aspect);
    // A segment of no length does something only when the lowest bit of the flags asks for it.
    if (d == 0.0 && (flags & 1) == 0) {
        return;
    }
    // The direction is worked out only when a dab is due. It must be there before the
    // interpolation below, as the connections evaluate the interpolated sample.
    if (d + p.carried >= p.stepDistance) {
        from.ComputeDirection(to, aspect);
    }
    while (d + p.carried >= p.stepDistance) {
        // The fraction along the rest of the segment where the next dab falls. With a step of 10,
        // 4 carried and 20 to go, f is 6 / 20 = 0.3; 14 pixels remain, the next dab comes after 10
        // of them, and 4 are carried on.
        const double f = d > 0.0 ? (p.stepDistance - p.carried) / d : 0.0;
        cPenEvent s;
        cPenEvent::Interpolate(s, from, to, f);
        // Lets the dab pass its own distance test, and doubles as a signal: a dab that places
        // something sets a new step above zero.
        p.stepDistance = 0;
        TextToolDab(ctx, s, flags);
        p.carried = 0;
        from = s;
        d = Distance(from.x, from.y, to.x, to.y, aspect);
        // Nothing set a new step, because the text is empty or used up; without this exit the loop
        // would go on forever at the same point.
        if (p.stepDistance == 0.0) {
            break;
        }
    }
    p.lastX = from.x;
    p.lastY = from.y;
    p.carried += d;
}

void TextToolDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    cTextTool* tool = ContextTool(ctx);
    if (tool == nullptr) {
        return;
    }
    cTextToolParams& p = tool->text;
    const double aspect = AspectOf(ctx);
    // Measured from the last placed dab or segment end. Dabs called from TextToolSegment arrive
    // with a zero step and pass whatever this distance is.
    const double d = Distance(p.lastX, p.lastY, sample.x, sample.y, aspect);
    if (p.Letter != 0) {
        LetterDab(ctx, tool, sample, d, aspect);
    } else {
        StringDab(ctx, tool, sample, d, aspect);
    }
}

void TextToolEndStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)sample;
    (void)flags;
    cTextTool* tool = ContextTool(ctx);
    if (tool == nullptr) {
        return;
    }
    cTextToolParams& p = tool->text;
    // Only letters drawn as coverage grow the box; stamped effect images do not, so they are not
    // healed here.
    if (p.strokeBoxValid != 0 && tool->drawingMode == kHealingMode) {
        const int32_t w = p.strokeX1 - p.strokeX0 + 1, h = p.strokeY1 - p.strokeY0 + 1;
        HealArea(ctx, p.strokeX0, p.strokeY0, w, h);
        ctx->SetFeedbackRect(p.strokeX0, p.strokeY0, w, h);
        // Erases the healed letters from the coverage and drops the box. In other modes both stay
        // after the stroke until the next context change.
        TextToolContextChanged(ctx, kContextGeneral);
    }
    // A negative reach turns the clipping in TextToolSegment off until the next stroke measures it
    // again.
    p.strokeReach = -1.0;
    ResetTextFactors(tool);
}

void TextToolCompositeRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    cTextTool* tool = ContextTool(ctx);
    // Only Stamp 1 paints from the coverage. Effect images go straight into the picture and have
    // nothing to composite.
    if (tool == nullptr || ctx->coverage == nullptr || tool->text.Stamp != 1) {
        return;
    }
    const cTextToolParams& p = tool->text;
    tToolSpanKernel kernel = p.secondButton != 0 ? GetToolSpanKernel(kSecondButtonMode) : ctx->spanKernel;
    if (kernel == nullptr) {
        kernel = GetToolSpanKernel(int32_t(tool->drawingMode));
    }
    // Source and target share the same coordinates, since the coverage is laid out like the
    // canvas.
    RunToolSpanKernel(*ctx->coverage, x, y, x, y, width, height, ctx->GetSpanContext(),
                      p.Opacity2On != 0 ? p.opacity2Table : nullptr, kernel);
}

void TextToolContextChanged(cPaintContext* ctx, uint32_t reason) {
    cTextTool* tool = ContextTool(ctx);
    if (tool == nullptr) {
        return;
    }
    cTextToolParams& p = tool->text;
    if (p.Stamp == 0) {
        p.imageKernel = GetToolImageSpanKernel(int32_t(tool->drawingMode));
    }
    if (reason == kContextToolReplaced2) {
        delete p.previewImage;
        p.previewImage = nullptr;
    }
    // Has to come before the erasing below: letters waiting in the dirty region are painted from
    // the coverage, and would be lost if it were cleared first.
    CommitMainDirtyRegion(ctx);
    if (p.strokeBoxValid != 0) {
        if (ctx->coverage != nullptr && ctx->width > 0 && ctx->height > 0) {
            ctx->coverage->FillRect(std::max(p.strokeX0, 0), std::max(p.strokeY0, 0),
                                    std::min(p.strokeX1, ctx->width - 1), std::min(p.strokeY1, ctx->height - 1), 0);
        }
        p.strokeBoxValid = 0;
    }
}

void ShowTextPreview(cTextTool* tool, cPaintContext* ctx, const std::vector<int32_t>& glyphs) {
    if (tool == nullptr || ctx == nullptr || ctx->currentImage == nullptr || ctx->backupImage == nullptr) {
        return;
    }
    cTextToolParams& p = tool->text;
    int32_t cursor = 0;
    PushCursor(cursor, kLetteringWaitCursor);
    // Finishes letters still waiting from an earlier stroke before the preview draws over the
    // picture.
    TextToolContextChanged(ctx, kContextGeneral);
    ResetTextFactors(tool);
    SetTextTransform(tool);
    const cRGBAPixel colour = ctx->aPenColour != nullptr ? *ctx->aPenColour : cRGBAPixel{0, 0, 0, 255};
    double ax = 0, ay = 0;
    cRGBABlock* image = RenderTextImage(tool, colour, glyphs, ax, ay, 0, AspectOf(ctx));
    if (image != nullptr) {
        if (p.OpacityOn != 0) {
            // Every byte scaled by the opacity, in 256ths.
            image->ScaleByOpacity(int32_t(std::min<uint32_t>(p.Opacity, 100) * 2.56));
        }
        // Negative for an image larger than the canvas, which then shows its middle part.
        const int32_t x = (ctx->width - image->Width()) / 2, y = (ctx->height - image->Height()) / 2;
        int32_t cx = x, cy = y, cw = image->Width(), ch = image->Height();
        // Only the feedback and the restoring use the clipped rectangle; the kernel gets the full
        // image with its own corner.
        if (ClipToCanvas(ctx, cx, cy, cw, ch)) {
            LockTools();
            RunToolImageSpanKernel(*image, 0, 0, ctx->GetSpanContext(), x, y, image->Width(), image->Height(), 1.0,
                                   GetToolImageSpanKernel(0));
            ctx->SetFeedbackRect(cx, cy, cw, ch);
            // The preview is for show only: once the feedback rectangle is set, the pixels are put
            // back from the backup, so this copy must stay after the drawing and inside the lock.
            ctx->backupImage->CopyRectTo(cx, cy, ctx->currentImage, cx, cy, cw, ch);
            UnlockTools();
        }
        delete image;
        // Starts the time in which TextToolPointerPreview stays away; a failed rendering leaves it
        // as it was.
        p.previewTime = nOS::GetTime();
    }
    PopCursor(cursor);
}

void TextToolPointerPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    cTextTool* tool = ContextTool(ctx);
    if (tool == nullptr || ctx->currentImage == nullptr || IsBrushDrawDisplayed()) {
        return;
    }
    cTextToolParams& p = tool->text;
    // Zero means no centred preview is being shown. Once its time has run out the mark is cleared,
    // so later samples skip the clock.
    if (p.previewTime > 0.0) {
        if (nOS::GetTime() - p.previewTime < kLetteringPreviewSeconds) {
            return;
        }
        p.previewTime = 0.0;
    }
    double x = sample.x, y = sample.y;
    if (gTextGuideSnapHook == nullptr || !gTextGuideSnapHook(sample, x, y)) {
        ctx->ClearFeedbackRect();
        return;
    }
    EvaluateTextConnections(tool, sample);
    std::vector<int32_t> glyphs = tool->GetGlyphs();
    if (glyphs.empty()) {
        return;
    }
    // Letter mode shows just the first letter. The empty text has been turned away above, so this
    // can only shorten the list.
    if (p.Letter != 0) {
        glyphs.resize(1);
    }
    double width = 0, height = 0, left = 0, top = 0, endX = 0, endY = 0;
    const bool measured = MeasureTextGlyphs(tool, glyphs, width, height, left, top, endX, endY);
    const double boxX = x + left - endX / 2, boxY = y + top - endY / 2;
    // Turns away text lying wholly outside the canvas before the costly rendering.
    if (!measured || boxX >= ctx->width || boxY >= ctx->height || boxX + width <= 0 || boxY + height <= 0) {
        ctx->ClearFeedbackRect();
        return;
    }
    double fx = x - std::floor(x), fy = y - std::floor(y);
    const cRGBAPixel colour = ctx->aPenColour != nullptr ? *ctx->aPenColour : cRGBAPixel{0, 0, 0, 255};
    cRGBABlock* image = RenderTextImage(tool, colour, glyphs, fx, fy, 0, AspectOf(ctx));
    if (image == nullptr) {
        return;
    }
    // The image under the preview is kept in the tool, made anew only when the rendered size changes.
    if (p.previewImage == nullptr || p.previewImage->Width() != image->Width() ||
        p.previewImage->Height() != image->Height()) {
        delete p.previewImage;
        p.previewImage = new (std::nothrow) cRGBABlock(image->Width(), image->Height(), 1);
    }
    // The unclipped corner of the image, kept apart from cx and cy because the offsets into the
    // saved pixels are taken from it: with px = -5, cx is 0 and the copy starts at column 5.
    const int32_t px = int32_t(std::floor(x - fx)), py = int32_t(std::floor(y - fy));
    int32_t cx = px, cy = py, cw = image->Width(), ch = image->Height();
    if (p.previewImage != nullptr && p.previewImage->HasPixels() && ClipToCanvas(ctx, cx, cy, cw, ch)) {
        // Save, draw, show, restore: the pixels must be saved before the kernel touches them, and
        // they go back once the feedback rectangle is set, so the picture itself keeps no trace of
        // the preview.
        ctx->currentImage->CopyRectTo(cx, cy, p.previewImage, cx - px, cy - py, cw, ch);
        LockTools();
        RunToolImageSpanKernel(*image, 0, 0, ctx->GetSpanContext(), px, py, image->Width(), image->Height(),
                               OpacityStrength(p), GetToolImageSpanKernel(0));
        ctx->SetFeedbackRect(cx, cy, cw, ch);
        p.previewImage->CopyRectTo(cx - px, cy - py, ctx->currentImage, cx, cy, cw, ch);
        UnlockTools();
    }
    delete image;
}

void SetTextToolGuideSnapHook(tTextGuideSnapHook hook) {
    // Null is allowed and switches the pointer preview off.
    gTextGuideSnapHook = hook;
}
