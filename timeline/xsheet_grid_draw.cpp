// The drawing of the x-sheet grid's images: the frame ruler, the sound column and the columns, and the hit test of a
// column's image.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "document/color_groups.h"
#include "document/clip_frame_rate.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/hash_table.h"
#include "gui/icon_theme.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/requester.h"
#include "image/rect_ops.h"
#include "image/rgba_block.h"
#include "sound/sound_data.h"
#include "sound/track_mixer.h"
#include "timeline/timeline_notes.h"
#include "timeline/xsheet_grid.h"
#include "timeline/xsheet_model.h"

namespace {

// Paints images back to front from the clip's state, then asks the window to redraw the gadget.
// For the ruler and the columns a public method fetches the gadget's image and its Into variant
// paints, so the same code also serves an image that belongs to no gadget. Positions come from
// FrameToY and YToFrame, so a picture is right only for the scroll it was drawn at. The hit test
// repeats the geometry of the column painting: rows, margins and thumbnail places have to change
// in both together. Lengths are multiples of u, the pixels of one interface unit, at least 1.
constexpr uint32_t kXdBlack = 0xFF000000u;
constexpr uint32_t kXdWhite = 0xFFFFFFFFu;
constexpr uint32_t kXdRed = 0xFFFF0000u;
constexpr uint32_t kXdEdge = 0xFF333333u;
constexpr uint32_t kXdHeld = 0xFFFF64FFu;
constexpr uint32_t kXdCurrent = 0xFFE9E7E3u;
constexpr uint32_t kXdBookmark = 0xFF0000FFu;
// Indexed by a layer's behaviour number, 1 to 3. Slot 0 only keeps the numbers aligned, and
// DrawColumnInto checks the range before it indexes.
constexpr uint32_t kXdBehaviourTexts[] = {0, 25130, 25131, 25132};

// Fills the inclusive rectangle; nothing when it has no area.
void XdFill(cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    // Clipping here lets callers pass rows that are scrolled out of the image, negative ones
    // included. In an image 10 rows high, rows -5 to 3 become 0 to 3, while rows 12 to 15 become
    // 12 to 9 and nothing is drawn.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, image.mWidth - 1);
    y1 = std::min(y1, image.mHeight - 1);
    if (x1 < x0 || y1 < y0) {
        return;
    }
    const cRGBAPixel pixel = ArgbPixel(colour);
    // Both ends are inclusive, so a difference below 16 means runs of up to 16 pixels.
    if (x1 - x0 < 16) {
        // Narrow runs (edges, outlines, margins down the whole column) are written directly: a fill call per row
        // would cost more than the pixels.
        for (int32_t y = y0; y <= y1; ++y) {
            cRGBAPixel* row = image.mPixels + int64_t(y) * image.mWidth;
            std::fill(row + x0, row + x1 + 1, pixel);
        }
        return;
    }
    image.FillRect(x0, y0, x1, y1, &pixel);
}

// A horizontal line `thickness` pixels high whose last row is y (it "ends at" y).
void XdLineEndingAt(cRGBABlock& image, int32_t x0, int32_t x1, int32_t y, int32_t thickness, uint32_t colour) {
    // With y = 40 and a thickness of 2, rows 39 and 40 are set: a thicker line grows upwards and
    // its last row stays in place.
    XdFill(image, x0, y - thickness + 1, x1, y, colour);
}

// The same line dashed: dashes `dash` pixels long every `period` pixels from x0. Written directly: a column of
// holds has many short dashes.
void XdDashedLineEndingAt(cRGBABlock& image, int32_t x0, int32_t x1, int32_t y, int32_t thickness, int32_t dash,
                          int32_t period, uint32_t colour) {
    const int32_t right = std::min(x1, image.mWidth - 1);
    const cRGBAPixel pixel = ArgbPixel(colour);
    for (int32_t row = std::max(y - thickness + 1, 0); row <= std::min(y, image.mHeight - 1); ++row) {
        cRGBAPixel* line = image.mPixels + int64_t(row) * image.mWidth;
        // The period has to be positive or x would never pass the right end. Clipping shortens a
        // dash but x still steps from x0, so the pattern does not shift. With x0 = 2, dash 2 and
        // period 4 the pixels are 2, 3, 6, 7, 10, 11 and so on.
        for (int32_t x = x0; x <= right; x += period) {
            for (int32_t k = std::max(x, 0); k < x + dash && k <= right; ++k) {
                line[k] = pixel;
            }
        }
    }
}

void XdText(cRGBABlock& image, const cWString& text, uint32_t colour, int32_t x, int32_t baseline) {
    DrawTextLine(text.Text(), &image, colour, x, baseline, 0, 0, image.mWidth - 1, image.mHeight - 1);
}

int32_t XdTextWidth(const cWString& text) {
    return MeasureText(text.Text(), text.Length());
}

// The baseline that centres a line of text vertically in the row from top, h high.
int32_t XdCentredBaseline(int32_t top, int32_t h) {
    const int32_t ascent = GetTextRendererAscent();
    const int32_t descent = GetTextRendererDescent();
    // The descent counts as a positive height. For a row 20 high with ascent 11 and descent 3, 6
    // pixels are spare, so the baseline lies 3 + 11 = 14 below the top.
    return top + (h - (ascent + descent)) / 2 + ascent;
}

// The current frame's two red lines: one ending at its row's top, one at its bottom.
void XdCurrentLines(cRGBABlock& image, int32_t top, int32_t h, int32_t u) {
    XdLineEndingAt(image, 0, image.mWidth - 1, top, u, kXdRed);
    // This line ends on the first pixel row of the next frame: with top 40, h 20 and u 1 the two
    // lines are rows 40 and 60. Callers therefore draw them last, after the contents of both rows.
    XdLineEndingAt(image, 0, image.mWidth - 1, top + h, u, kXdRed);
}

// Moves each colour channel amount/256 of the way from one colour to the other and keeps the alpha
// of the first. With 200, 100 and an amount of 51 the step is -5100 / 256 = -19, giving 181.
uint32_t XdTowards(uint32_t from, uint32_t to, int32_t amount) {
    uint32_t out = from & 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t a = int32_t((from >> shift) & 0xFF);
        const int32_t b = int32_t((to >> shift) & 0xFF);
        out |= uint32_t(std::clamp(a + (b - a) * amount / 256, 0, 255)) << shift;
    }
    return out;
}

// Adds delta to red, green and blue and keeps the alpha. The clamp stops a channel from wrapping
// into its neighbour: 250 + 24 becomes 255.
uint32_t XdShift(uint32_t colour, int32_t delta) {
    uint32_t out = colour & 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t c = int32_t((colour >> shift) & 0xFF);
        out |= uint32_t(std::clamp(c + delta, 0, 255)) << shift;
    }
    return out;
}

void XdPopupIcon(cRGBABlock& image, int32_t centreX, int32_t centreY) {
    const cRGBABlock* icon = LoadThemeIcon(cWString(u"SystemPopup.dip"));
    if (icon != nullptr && icon->HasPixels()) {
        // Half the icon's size is taken off the centre, so icons of any size sit in the same
        // place.
        icon->BlendOnto(0, 0, &image, centreX - icon->mWidth / 2, centreY - icon->mHeight / 2, icon->mWidth,
                        icon->mHeight, 256);
        return;
    }
    // A small downward triangle where the theme has no icon.
    for (int32_t row = 0; row < 3; ++row) {
        // Each row loses one pixel at both ends, giving widths of 5, 3 and 1.
        XdFill(image, centreX - 2 + row, centreY - 1 + row, centreX + 2 - row, centreY - 1 + row, 0xFFB6B6B6u);
    }
}

} // namespace



void DrawXSheetShadedBar(cRGBABlock& image, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
    // One row of the bar is made, then copied into every row of it inside the image.
    const int32_t x0 = std::max(left, 0);
    // The clipped corners only limit what is written. Rim and shading are measured from the
    // corners as passed, so a bar that is partly scrolled out keeps its shading and gets no false
    // rim at the image's edge.
    const int32_t x1 = std::min(right, image.mWidth - 1);
    const int32_t y0 = std::max(top, 0);
    const int32_t y1 = std::min(bottom, image.mHeight - 1);
    if (x1 < x0 || y1 < y0 || !image.HasPixels()) {
        return;
    }
    uint32_t light = colour & 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t c = int32_t((colour >> shift) & 0xFF);
        // Adds 128 and stops at 255: a channel of 100 becomes 228, and 127 or more becomes 255.
        light |= uint32_t(c < 127 ? c + 128 : 255) << shift;
    }
    const int32_t u = std::max(UiScale(1), 1);
    const int32_t innerLeft = left + u;
    const int32_t innerRight = right - u;
    // At least 1, because the shading below divides by it.
    const int32_t span = std::max(innerRight - innerLeft, 1);
    std::vector<cRGBAPixel> row(size_t(x1 - x0 + 1));
    for (int32_t x = x0; x <= x1; ++x) {
        const bool inner = x >= innerLeft && x <= innerRight;
        // The product is taken before the division to keep the steps fine. With the inside from 4
        // to 94 the span is 90, so x = 49 gives -24 + 48 * 45 / 90 = 0, the plain colour in the
        // middle.
        row[size_t(x - x0)] = ArgbPixel(inner ? XdShift(colour, -24 + 48 * (x - innerLeft) / span) : light);
    }
    const cRGBAPixel lightPixel = ArgbPixel(light);
    const size_t bytes = row.size() * sizeof(cRGBAPixel);
    for (int32_t y = y0; y <= y1; ++y) {
        cRGBAPixel* target = image.mPixels + int64_t(y) * image.mWidth + x0;
        // The rim above and below the shading keeps the light colour.
        if (y < top + u || y > bottom - u || innerRight < innerLeft) {
            // A bar no wider than 2u has no inside, so all its rows end up here.
            std::fill(target, target + row.size(), lightPixel);
        } else {
            std::memcpy(target, row.data(), bytes);
        }
    }
}

void cXSheetGadget3::DrawRuler() {
    if (mArea == nullptr) {
        return;
    }
    cRGBABlock* image = cAIRequester::GetGadgetImage(mArea, kRulerId, false);
    if (image == nullptr || !image->HasPixels()) {
        return;
    }
    DrawRulerInto(*image);
    mArea->RedrawGadget(kRulerId);
}

void cXSheetGadget3::DrawRulerInto(cRGBABlock& target) const {
    cRGBABlock* image = &target;
    const cMultiProject* clip = GetClip();
    if (clip == nullptr) {
        return;
    }
    const int32_t u = std::max(UiScale(1), 1);
    const int32_t h = GetRowHeight();
    image->Clear();
    // The white row goes down first, so that the bookmark strips, the numbers and the lines that
    // follow stay visible on it.
    const int32_t current = FrameToY(clip->mCurrentFrame);
    XdFill(*image, 0, current, image->mWidth - 1, current + h - 1, kXdWhite);
    for (int32_t i = 0; i < clip->mMarks.Count(); ++i) {
        const int32_t top = FrameToY(clip->mMarks[i]);
        XdFill(*image, 0, top, 3 * u - 1, top + h - 1, kXdBookmark);
    }
    const int32_t start = clip->GetStartFrame();
    // Begins one row early so that a row cut by the top edge is not missed, and stops at the first
    // row that starts below the image. The loop ends only because the row height is positive. It
    // follows the visible rows, not the clip's length, so rows past the last frame are numbered
    // too.
    for (int32_t frame = YToFrame(0) - 1;; ++frame) {
        const int32_t top = FrameToY(frame);
        if (top >= image->mHeight) {
            break;
        }
        if (top + h <= 0) {
            continue;
        }
        // Frames count from 0 internally, and the clip's start frame is added for display only:
        // with a start of 1, frame 0 reads "1". Positions still use the plain frame.
        const cWString label = cWString::Format(u"%d", frame + start);
        // The text's width is subtracted so that numbers of different lengths line up at the
        // right, 2u from the image's edge.
        XdText(*image, label, kXdBlack, image->mWidth - 2 * u - XdTextWidth(label), XdCentredBaseline(top, h) + 1);
        XdLineEndingAt(*image, 0, image->mWidth - 1, top + h - 1, u, kXdBlack);
    }
    XdFill(*image, image->mWidth - u, 0, image->mWidth - 1, image->mHeight - 1, kXdEdge);
    XdCurrentLines(*image, current, h, u);
}

void cXSheetGadget3::DrawSoundColumn() {
    if (mArea == nullptr) {
        return;
    }
    cRGBABlock* image = cAIRequester::GetGadgetImage(mArea, kSoundColumnId, false);
    cMultiProject* clip = GetClip();
    const cXSheetViewState* view = GetView();
    if (image == nullptr || !image->HasPixels() || clip == nullptr || view == nullptr) {
        return;
    }
    const int32_t u = std::max(UiScale(1), 1);
    const int32_t h = GetRowHeight();
    const int32_t width = image->mWidth;
    const int32_t height = image->mHeight;
    // The notes strip, time running to the right, turned a quarter so that time runs down as in the grid; it sets
    // every pixel of the column (cleared only when the strip cannot be had).
    const int32_t stripWidth = std::max(height * 40 / h, 1);
    if (mNotesStrip == nullptr || mNotesStrip->mWidth != stripWidth) {
        mNotesStrip = std::make_unique<cRGBABlock>(stripWidth, 200);
    }
    cRGBABlock& strip = *mNotesStrip;
    if (!strip.HasPixels()) {
        image->Clear();
    } else {
        // The scroll is passed in frames and keeps its fraction, so the notes move smoothly with
        // the grid: a scroll of 50 with rows of 20 starts the strip at frame 2.5.
        RenderNotesStrip(strip, double(view->mSheetScrollY) / double(h), true, clip);
        // The strip's row for every x of the column, worked out once rather than per pixel.
        std::vector<int64_t> stripRows(size_t(width), 0);
        for (int32_t x = 0; x < width; ++x) {
            // The strip's top (row 0) comes out at the column's right edge.
            const int32_t sy = std::min(int32_t(int64_t(width - 1 - x) * 200 / width), 199);
            stripRows[size_t(x)] = int64_t(sy) * stripWidth;
        }
        for (int32_t y = 0; y < height; ++y) {
            const int32_t sx = std::min(int32_t(int64_t(y) * stripWidth / height), stripWidth - 1);
            cRGBAPixel* row = image->mPixels + int64_t(y) * width;
            const cRGBAPixel* column = strip.mPixels + sx;
            for (int32_t x = 0; x < width; ++x) {
                // The column pointer already stands at the strip's x for this row, so adding a row
                // offset walks down the strip while x walks across the column.
                row[x] = column[stripRows[size_t(x)]];
            }
        }
    }
    const int32_t current = FrameToY(clip->mCurrentFrame);
    // The strip has set every pixel, so the white of the current row has to come after it. This
    // call does not go through XdFill, so the row is clipped here and skipped when it lies wholly
    // outside.
    if (current + h > 0 && current < height) {
        const cRGBAPixel white = ArgbPixel(kXdWhite);
        image->FillRectBehind(0, std::max(current, 0), width - 1, std::min(current + h - 1, height - 1), &white);
    }
    nSound::cTrackMixer* mixer = clip->mAudioMixer;
    const double fps = GetClipFrameRate(clip);
    if (mixer != nullptr) {
        const uint32_t wave = XSheetSchemeColor(u"mGadgetStatSelected");
        // Puts the axis left of the middle so that both sides fit. With width 60 and u 1 it is 57
        // * 127 / 256 + 1 = 29, and a full reach of 28 pixels spans 1 to 57, clear of the dark
        // edge at 59.
        const int32_t centre = (width - 3 * u) * 127 / 256 + u;
        const nSound::cPeakArray& left = mixer->GetPeaksLeft();
        const nSound::cPeakArray& right = mixer->GetPeaksRight();
        if (left.Count() > 0) {
            XdFill(*image, centre, 0, centre, height - 1, wave);
            // The time one pixel row covers: rows of 20 at 25 frames a second give 1 / 500 = 0.002
            // seconds. Row height and frame rate must both be positive.
            const double secondsPerPixel = 1.0 / (double(h) * fps);
            for (int32_t j = 0; j < height; ++j) {
                const double from = (view->mSheetScrollY + j) * secondsPerPixel;
                const int64_t a = std::max<int64_t>(int64_t(std::floor(from * nSound::kPeaksPerSecond)), 0);
                int64_t b = int64_t(std::floor((from + secondsPerPixel) * nSound::kPeaksPerSecond));
                // Has to come before the clamp: only while a is below the count is a + 1 a valid
                // lower bound for it. Later rows lie further on in time, so the loop can end here.
                if (a >= left.Count()) {
                    break;
                }
                // At least one peak is read even when a pixel row is shorter than one peak's time.
                // Without this, rows of a high zoom would stay empty.
                b = std::clamp<int64_t>(b, a + 1, left.Count());
                int32_t peakLeft = 0;
                int32_t peakRight = 0;
                for (int64_t k = a; k < b; ++k) {
                    // The loudest peak of the span is kept, so a short sound stays visible when
                    // many peaks share a row. Widening to 32 bits first lets -128 become 128.
                    peakLeft = std::max(peakLeft, std::abs(int32_t(left[int32_t(k)])));
                    // A mix of one channel shows its only channel on both sides.
                    const int8_t r = k < right.Count() ? right[int32_t(k)] : left[int32_t(k)];
                    peakRight = std::max(peakRight, std::abs(int32_t(r)));
                }
                const int32_t reachLeft = peakLeft * (centre - u) / 128;
                const int32_t reachRight = peakRight * (centre - u) / 128;
                XdFill(*image, centre - reachLeft, j, centre, j, wave);
                XdFill(*image, centre, j, centre + reachRight, j, wave);
                // The white tips go over the finished bars. In silence both reaches are 0, so both
                // tips fall on the axis pixel.
                XdFill(*image, centre - reachLeft, j, centre - reachLeft, j, kXdWhite);
                XdFill(*image, centre + reachRight, j, centre + reachRight, j, kXdWhite);
            }
        }
        const double selected = mSelectedAnnotation;
        mixer->GetAnnotations().ForEach([&](const auto& entry) {
            const double time = entry.Key();
            // Turns seconds into frames and then into pixels: 2 seconds at 25 frames a second with
            // rows of 20 is 1000, less the scroll.
            const int32_t y = int32_t(fps * time * h) - view->mSheetScrollY;
            // The margin of 10u keeps a text that is only partly inside the column. The return
            // skips this one annotation and the walk goes on.
            if (y < -10 * u || y > height + 10 * u) {
                return;
            }
            const cWString& text = entry.Value();
            const int32_t x = std::max((width - XdTextWidth(text)) / 2, 0);
            // The selection is compared exactly, so it has to hold the entry's own key and not a
            // time worked out again from a position. Taking off the descent puts the bottom of the
            // text on the annotation's row.
            XdText(*image, text, time == selected ? kXdRed : kXdBlack, x, y - GetTextRendererDescent());
        });
    }
    XdFill(*image, width - u, 0, width - 1, height - 1, kXdEdge);
    XdCurrentLines(*image, current, h, u);
    mArea->RedrawGadget(kSoundColumnId);
}

// Marking comes before the image is fetched, because reading a column's image can trigger the
// catch-up drawing for an old scroll, which would be wasted here. With a null layer the picture
// keeps its old contents.
void cXSheetGadget3::DrawColumn(int32_t column, const cLayer* layer, int32_t offset) {
    // Drawn whole at the present scroll: the image is not brought up to date first.
    MarkColumnDrawn(column);
    cRGBABlock* image = ColumnImage(column);
    cMultiProject* clip = GetClip();
    if (image == nullptr || !image->HasPixels() || clip == nullptr) {
        return;
    }
    DrawColumnInto(*image, column, layer, offset);
    mGridWindow->RedrawGadget(kColumnBaseId + column);
}

void cXSheetGadget3::DrawColumnInto(cRGBABlock& image, int32_t column, const cLayer* layer, int32_t offset) const {
    cMultiProject* clip = GetClip();
    if (clip == nullptr || layer == nullptr) {
        return;
    }
    const int32_t u = std::max(UiScale(1), 1);
    const int32_t h = GetRowHeight();
    const int32_t w = image.mWidth;
    // The last pixel column of the bar's outline. For w = 100 and u = 1 the outline spans 2 to 96,
    // the bar 3 to 95, and the dark edge is 99.
    const int32_t e = w - 3 * u - 1;
    const bool collapsed = layer->mSmall != 0;
    const bool locked = (layer->mFlags & cLayer::kFlagLocked) != 0;
    const int32_t type = layer->mType;
    // Layers of other types get only the background, the edge and the current frame's lines.
    const bool drawn = type == cLayer::kTypeImage || type == cLayer::kTypeSequence ||
                       type == cLayer::kTypeScribbles || type == cLayer::kTypeXSheet;
    const uint32_t base =
        layer == clip->mCurrentLayer ? kXdCurrent : XSheetSchemeColor(u"mGadgetDefaultInvert");
    const int32_t first = layer->mFirstFrame;
    const int32_t last = layer->mLastFrame;
    const int32_t top = FrameToY(first + offset);
    // The row before the next frame's start, so it is the last pixel row of the layer's last
    // frame. An inclusive fill from top to bottom covers exactly first to last.
    const int32_t bottom = FrameToY(last + 1 + offset) - 1;
    if (!drawn || top - u >= image.mHeight || bottom < 0) {
        XdFill(image, 0, 0, w - 1, image.mHeight - 1, base);
    } else {
        // The bar covers the middle of its rows: the background goes only around it.
        XdFill(image, 0, 0, w - 1, top - 1, base);
        // The image is not cleared beforehand, so these four fills and the bar together have to
        // reach every pixel. The bar ends at bottom - u, which is why this one starts right after
        // it. A gap would show the previous drawing.
        XdFill(image, 0, bottom - u + 1, w - 1, image.mHeight - 1, base);
        XdFill(image, 0, top, 3 * u - 1, bottom - u, base);
        XdFill(image, w - 4 * u, top, w - 1, bottom - u, base);
    }
    if (drawn) {
        const uint32_t group = clip->mColorGroups != nullptr ? clip->mColorGroups->GetColor(layer->mColorGroup)
                                                              : 0xFF808080u;
        DrawXSheetShadedBar(image, 3 * u, top, w - 4 * u - 1, bottom - u, group);
        if (IsImageSelectionActive() && layer == clip->mCurrentLayer) {
            // The selection's two ends may come in either order, so they are sorted before they
            // become rows.
            const int32_t a = std::min(GetImageSelectionStart(), GetImageSelectionEnd()) + offset;
            const int32_t b = std::max(GetImageSelectionStart(), GetImageSelectionEnd()) + offset;
            const uint32_t selected = XSheetSchemeColor(u"mGadgetStatSelected");
            const int32_t y0 = FrameToY(a);
            const int32_t y1 = FrameToY(b + 1) - 1;
            if (collapsed || mThumbnails != 0) {
                XdFill(image, 2 * u, y0, e, y1, selected);
            } else {
                // Without thumbnails only two strips are marked and the middle keeps the bar's
                // colour: for w = 100 and u = 1 these are 2 to 13 and 85 to 96. The outline drawn
                // later covers their outer pixels.
                XdFill(image, 2 * u, y0, 2 * u + 12 * u - 1, y1, selected);
                XdFill(image, e - 12 * u + 1, y0, e, y1, selected);
            }
        }
        const uint32_t behaviour = XdTowards(XSheetSchemeColor(u"mGadgetElementBehavior"),
                                             clip->mColorGroups != nullptr ? group : 0xFF808080u, 51);
        // Any behaviour but 0 tints the column from the bar to the image's end, above for the one
        // before the layer and below for the one after it.
        if (layer->mPreBehaviour != 0) {
            XdFill(image, 2 * u, 0, e, top - u - 1, behaviour);
        }
        if (layer->mPostBehaviour != 0) {
            XdFill(image, 2 * u, bottom + 1, e, image.mHeight - 1, behaviour);
        }
        // The outline.
        XdFill(image, 2 * u, top - u, e, top - 1, kXdBlack);
        XdFill(image, 2 * u, bottom - u + 1, e, bottom, kXdBlack);
        XdFill(image, 2 * u, top - u, 3 * u - 1, bottom, kXdBlack);
        XdFill(image, e - u + 1, top - u, e, bottom, kXdBlack);
        // Comes before the frame lines and cell names, which would otherwise vanish under the
        // pictures.
        if (mThumbnails != 0 && !collapsed && type != cLayer::kTypeImage) {
            DrawThumbnails(image, layer, offset);
        }
        if (type == cLayer::kTypeSequence || type == cLayer::kTypeScribbles) {
            // Starts just above the visible part, so a long layer costs only its visible rows.
            // Going on to last + 1 also draws the boundary after the last frame.
            for (int32_t f = std::max(first, YToFrame(0) - offset - 1); f <= last + 1; ++f) {
                const int32_t r = FrameToY(f + offset);
                if (r - u >= image.mHeight) {
                    break;
                }
                XdLineEndingAt(image, 2 * u, e, r, u, kXdBlack);
            }
        }
        if (!locked) {
            // The rows directly above and below the bar are the behaviour zones. HitTestColumn
            // answers for the same two rows and, like this block, leaves out locked layers.
            const int32_t above = top - h;
            const int32_t below = bottom + 1;
            if (collapsed) {
                XdPopupIcon(image, (2 * u + e) / 2, above + h / 2);
                XdPopupIcon(image, (2 * u + e) / 2, below + h / 2);
            } else {
                const uint32_t inside = XSheetSchemeColor(u"mGadgetTextInside");
                const int32_t behaviours[2] = {layer->mPreBehaviour, layer->mPostBehaviour};
                const int32_t rows[2] = {above, below};
                for (int32_t i = 0; i < 2; ++i) {
                    // Guards the table index: a behaviour outside 1 to 3 gets its tint and icon
                    // but no text.
                    if (behaviours[i] > 0 && behaviours[i] <= 3) {
                        XdText(image, GetLocalizedText(kXdBehaviourTexts[behaviours[i]]), inside, 20 * u,
                               XdCentredBaseline(rows[i], h));
                    }
                    XdPopupIcon(image, 10 * u, rows[i] + h / 2);
                }
            }
        }
        if (type == cLayer::kTypeXSheet) {
            DrawCells(image, layer, offset);
        }
    }
    XdFill(image, w - u, 0, w - 1, image.mHeight - 1, kXdEdge);
    XdCurrentLines(image, FrameToY(clip->mCurrentFrame), h, u);
    (void)column;
}

void cXSheetGadget3::DrawCells(cRGBABlock& image, const cLayer* layer, int32_t offset) const {
    const int32_t u = std::max(UiScale(1), 1);
    const int32_t h = GetRowHeight();
    const int32_t w = image.mWidth;
    const int32_t e = w - 3 * u - 1;
    const int32_t first = layer->mFirstFrame;
    const int32_t last = layer->mLastFrame;
    const cWStringList& cells = layer->mCells;
    // One row of slack, so a cell cut by the image's top edge is still drawn.
    const int32_t firstVisible = std::max(first, YToFrame(0) - offset - 1);
    // The drawing held at the first visible row: the nearest cell above it that is not "-".
    cWString held;
    bool heldFound = false;
    // A hold at the top of the view needs the name of a drawing that is scrolled out. With the
    // cells A, -, -, B from frame 0 and frame 2 first in view, the walk passes frame 1 and finds
    // A. An empty cell ends the search as well.
    for (int32_t f = firstVisible - 1; f >= first && !heldFound; --f) {
        const int32_t i = f - first;
        if (i < cells.Count() && cells[i] != cWString(u"-")) {
            held = cells[i];
            heldFound = true;
        }
    }
    if (!heldFound) {
        // Holds with no drawing before them show the "-" itself.
        held = cWString(u"-");
    }
    const cWString hold(u"-");
    for (int32_t f = firstVisible; f <= last; ++f) {
        const int32_t r = FrameToY(f + offset);
        if (r >= image.mHeight) {
            break;
        }
        const int32_t i = f - first;
        // The layer can be longer than its cell list, and frames past the list's end count as
        // empty cells.
        const cWString text = i < cells.Count() ? cells[i] : cWString();
        const bool isHold = text == hold;
        if (!isHold) {
            // An empty cell also becomes what is held, so the holds after it show no name instead
            // of repeating an earlier drawing.
            held = text;
            XdLineEndingAt(image, 2 * u, e, r, u, kXdBlack);
        } else {
            XdDashedLineEndingAt(image, 2 * u, e, r, u, 2 * u, 4 * u, kXdBlack);
        }
        const cWString& name = isHold ? held : text;
        if (!name.IsEmpty()) {
            const int32_t x = (w - XdTextWidth(name)) / 2;
            // With thumbnails the name sits at the foot of the row, otherwise at its top.
            const int32_t baseline = mThumbnails != 0 ? r + h - 2 * u - GetTextRendererDescent()
                                                      : r + u + GetTextRendererAscent();
            XdText(image, name, isHold ? kXdHeld : kXdBlack, x, baseline);
        } else if (text.IsEmpty() && mThumbnails == 0) {
            XdFill(image, 3 * u, r, w - 4 * u - 1, r + h - u - 1, kXdWhite);
        }
    }
}

void cXSheetGadget3::ThumbnailBox(int32_t& boxWidth, int32_t& boxHeight) const {
    const int32_t size = GetThumbnailSize();
    // Starts from a box of 5 to 4, such as 60 by 48 units, and keeps it when the clip has no valid
    // size.
    boxWidth = std::max(UiScale(size), 1);
    boxHeight = std::max(UiScale(size * 4 / 5), 1);
    const cMultiProject* clip = GetClip();
    if (clip == nullptr || clip->mWidth <= 0 || clip->mHeight <= 0) {
        return;
    }
    // The picture's shape with the pixel aspect counted in. Its lower limit of 0.01 prevents a
    // division by zero.
    const double aspect = double(clip->mWidth) / (double(clip->mHeight) * std::max(clip->mPixelAspect, 0.01));
    if (aspect >= double(boxWidth) / double(boxHeight)) {
        // Only one side shrinks, so the picture fits inside the box. At scale 1 a 1920 by 1080
        // clip with square pixels has aspect 1.78, above 1.25, so 60 by 48 becomes 60 by 33.
        boxHeight = std::max(int32_t(boxWidth / aspect), 1);
    } else {
        boxWidth = std::max(int32_t(boxHeight * aspect), 1);
    }
}

void cXSheetGadget3::DrawThumbnails(cRGBABlock& image, const cLayer* layer, int32_t offset) const {
    cMultiProject* clip = GetClip();
    if (clip == nullptr || clip->mWidth <= 0 || clip->mHeight <= 0) {
        return;
    }
    const int32_t u = std::max(UiScale(1), 1);
    const int32_t h = GetRowHeight();
    int32_t boxWidth = 0;
    int32_t boxHeight = 0;
    ThumbnailBox(boxWidth, boxHeight);
    // One full-size frame and one small box serve all rows. Both are cleared for each frame so
    // nothing of the previous one shows through.
    cRGBABlock frameImage(clip->mWidth, clip->mHeight);
    cRGBABlock box(boxWidth, boxHeight);
    if (!frameImage.HasPixels() || !box.HasPixels()) {
        return;
    }
    for (int32_t f = std::max(layer->mFirstFrame, YToFrame(0) - offset - 1); f <= layer->mLastFrame; ++f) {
        const int32_t r = FrameToY(f + offset);
        if (r >= image.mHeight) {
            break;
        }
        frameImage.Clear();
        // A frame without a picture is skipped and the bar stays visible there.
        if (layer->GetImage(frameImage, f) == 0) {
            continue;
        }
        box.Clear();
        frameImage.ScaleToRect(0, &box, 0, 0, 0, boxWidth, boxHeight, 0);
        // The picture over the clip's background (plain colour, checkerboard, or just made opaque).
        ApplyClipBackground(&box, 0, 0, boxWidth, boxHeight, int32_t(clip->mBackgroundFlags));
        // HitTestColumn works out the same corner to decide whether a click lies on the picture.
        const int32_t x = (image.mWidth - boxWidth - u) / 2;
        const int32_t y = r + (h - boxHeight - u) / 2;
        box.CopyRectTo(0, 0, &image, x, y, boxWidth, boxHeight);
    }
}

uint32_t cXSheetGadget3::HitTestColumn(int32_t column, const cLayer* layer, int32_t x, int32_t y, uint32_t wanted,
                                       int32_t* frame) const {
    // Set at once, so a miss or a hit above the bar reports 0. A null frame pointer is allowed
    // throughout.
    if (frame != nullptr) {
        *frame = 0;
    }
    if (layer == nullptr) {
        return 0;
    }
    const int32_t u = std::max(UiScale(1), 1);
    const int32_t h = GetRowHeight();
    const int32_t w = GetColumnWidth(column);
    const bool nearEdge = x < 2 * u || x > w - 3 * u - 1;
    const int32_t first = layer->mFirstFrame;
    const int32_t last = layer->mLastFrame;
    if ((wanted & kHitFrameBoundary) != 0 && !nearEdge) {
        // Adding half a row finds the nearest boundary instead of the row under y. With rows of 20
        // and no scroll, y = 39 gives 59 / 20 = 2, whose boundary at 40 is 1 pixel away and hits;
        // y = 45 is 5 away and misses.
        const int32_t f = YToFrame(y + h / 2);
        // Boundary last + 1 counts too, so the lower end of the bar can be grabbed. This test goes
        // first, because pixels next to a boundary also belong to a cell.
        if (f >= first && f <= last + 1 && std::abs(y - FrameToY(f)) <= u) {
            if (frame != nullptr) {
                *frame = f;
            }
            return kHitFrameBoundary;
        }
    }
    if ((wanted & kHitCell) != 0) {
        const int32_t f = YToFrame(y);
        const int32_t top = FrameToY(f);
        if (y >= FrameToY(first) && f >= first && f <= last) {
            bool inside = true;
            if (mThumbnails != 0 && layer->mSmall == 0) {
                int32_t boxWidth = 0;
                int32_t boxHeight = 0;
                ThumbnailBox(boxWidth, boxHeight);
                const int32_t bx = (w - boxWidth - u) / 2;
                const int32_t by = top + (h - boxHeight - u) / 2;
                // With thumbnails only the picture itself counts as the cell. In a collapsed
                // column, or without thumbnails, the full width of the row does, margins included.
                inside = x >= bx && x < bx + boxWidth && y >= by && y < by + boxHeight;
            }
            if (inside) {
                if (frame != nullptr) {
                    *frame = f;
                }
                return kHitCell;
            }
        }
    }
    if ((wanted & kHitBehaviourZone) != 0 && (layer->mFlags & cLayer::kFlagLocked) == 0) {
        const int32_t above = FrameToY(first) - h;
        const int32_t below = FrameToY(last + 1);
        // The zone above leaves the frame at its initial 0, and only the zone below has to set 1.
        if (y >= above && y < above + h) {
            return kHitBehaviourZone;
        }
        if (y >= below && y < below + h) {
            if (frame != nullptr) {
                *frame = 1;
            }
            return kHitBehaviourZone;
        }
    }
    return 0;
}
