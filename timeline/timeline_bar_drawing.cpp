#include "timeline/timeline_bar_drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "config/localisation.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/image_list.h"
#include "document/image_tiles.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/process_lock.h"
#include "foundation/system_info.h"
#include "gui/color_scheme.h"
#include "gui/cursor_shapes.h"
#include "gui/icon_theme.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "image/rgba_block.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_layers_geometry.h"
#include "timeline/timeline_view_state.h"

namespace {

std::u16string NumberText(int32_t value) {
    const std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}

constexpr double kDetailZoom = 0.175;
constexpr uint32_t kBookmarkColour = 0x40101040;
constexpr uint32_t kMarkInColour = 0x40004000;
constexpr uint32_t kMarkOutColour = 0x40400000;
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kInsertColour = 0x80806060;
constexpr uint32_t kInsertTextColour = 0x80002020;
constexpr uint32_t kTextLockedLabel = 60365;
constexpr uint32_t kTextInsertCopy = 10086261;
constexpr uint32_t kTextInsertInsert = 10086260;
constexpr uint32_t kTextInsertMove = 10086262;

uint32_t Channel(uint32_t c, int32_t shift) {
    return (c >> shift) & 0xff;
}

uint32_t Compose(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

uint32_t Half(uint32_t c) {
    return (c >> 1) & 0x7f7f7f7f;
}

// Every channel scaled by o / 256.
uint32_t Scaled(uint32_t c, uint32_t o) {
    return Compose(Channel(c, 24) * o >> 8, Channel(c, 16) * o >> 8, Channel(c, 8) * o >> 8, Channel(c, 0) * o >> 8);
}

uint32_t Brightened(uint32_t c) {
    auto up = [](uint32_t v) { return std::min<uint32_t>(v + 24, 255); };
    return Compose(Channel(c, 24), up(Channel(c, 16)), up(Channel(c, 8)), up(Channel(c, 0)));
}

uint32_t Lightened(uint32_t c) {
    auto up = [](uint32_t v) { return v < 127 ? v + 128 : 255u; };
    return Compose(Channel(c, 24), up(Channel(c, 16)), up(Channel(c, 8)), up(Channel(c, 0)));
}

// The colour (taken as opaque) premultiplied at the alpha.
uint32_t AtAlpha(uint32_t c, uint32_t alpha) {
    auto mul = [alpha](uint32_t v) { return (v * alpha + 127) / 255; };
    return Compose(alpha, mul(Channel(c, 16)), mul(Channel(c, 8)), mul(Channel(c, 0)));
}

// Rectangles are inclusive and ordered: one whose right edge lies left of its left edge (or bottom above top) is
// empty, never the same rectangle with its corners swapped. Clipped to the image here and filled row by row: narrow
// rectangles (separators, handle outlines, one-pixel lines) are most of a row's rectangles and are written pixel by
// pixel; wider rows go to the vector row fill.
void Fill(cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, image.Width() - 1);
    y1 = std::min(y1, image.Height() - 1);
    if (x1 < x0 || y1 < y0 || !image.HasPixels()) {
        return;
    }
    const cRGBAPixel pixel = ArgbPixel(colour);
    uint32_t word;
    std::memcpy(&word, &pixel, sizeof(word));
    const int32_t width = x1 - x0 + 1;
    for (int32_t y = y0; y <= y1; ++y) {
        cRGBAPixel* row = image.Row(y) + x0;
        if (width < 16) {
            for (int32_t x = 0; x < width; ++x) {
                row[x] = pixel;
            }
        } else {
            FillPixels32(row, width, &word);
        }
    }
}

void FillOver(cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    if (x1 < x0 || y1 < y0) {
        return;
    }
    const cRGBAPixel pixel = ArgbPixel(colour);
    image.FillRectOver(x0, y0, x1, y1, &pixel);
}

// A frame of the thickness drawn on the border pixels of (x0, y0) - (x1, y1).
void FillFrame(cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness, uint32_t colour) {
    if (x1 < x0 || y1 < y0) {
        return;
    }
    Fill(image, x0, y0, x1, std::min(y0 + thickness - 1, y1), colour);
    Fill(image, x0, std::max(y1 - thickness + 1, y0), x1, y1, colour);
    Fill(image, x0, y0, std::min(x0 + thickness - 1, x1), y1, colour);
    Fill(image, std::max(x1 - thickness + 1, x0), y0, x1, y1, colour);
}

// A red square 2f x 2f centred in (x0, y0) - (x1, y1).
void RedSquare(cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t f) {
    const int32_t cx = (x0 + x1 + 1) / 2 - f;
    const int32_t cy = (y0 + y1 + 1) / 2 - f;
    Fill(image, cx, cy, cx + 2 * f - 1, cy + 2 * f - 1, kRed);
}

// Brightness of a colour, un-premultiplied: (3 green + 2 red + blue) / 6.
uint32_t Brightness(uint32_t c) {
    const uint32_t alpha = Channel(c, 24);
    auto plain = [alpha](uint32_t v) { return alpha == 0 ? 0u : std::min<uint32_t>(v * 255 / alpha, 255); };
    return (3 * plain(Channel(c, 8)) + 2 * plain(Channel(c, 16)) + plain(Channel(c, 0))) / 6;
}

// A number drawn in the colour with its left edge at x and its bottom (the descent's last row) at bottom.
void NumberAt(cRGBABlock& image, int32_t value, uint32_t colour, int32_t x, int32_t bottom, int32_t top,
              int32_t lowest) {
    const std::u16string text = NumberText(value);
    DrawTextLine(text.c_str(), &image, colour, x, bottom - GetTextRendererDescent(), 0, top, image.Width() - 1, lowest);
}

// The first step i >= 0 of a walk x = x0 + int(i x w) whose frame reaches into the image (x + w >= 0).
int32_t FirstVisibleStep(int32_t x0, double w) {
    if (w <= 0.0) {
        return 0;
    }
    double start = std::floor((-double(x0) - w) / w) - 1.0;
    start = std::max(start, 0.0);
    if (start > 2.0e9) {
        return 2000000000;
    }
    return int32_t(start);
}

// The exposures over the interior (x0, b) with height g.
int32_t DrawExposures(cRGBABlock& image, int32_t x0, int32_t b, int32_t g, const cBarRow& row,
                      const cBarFrameSource& frames) {
    const int32_t iw = image.Width();
    const double w = nTimelineGeometry::FrameWidth(row.mZoom);
    const int32_t f = UiScale(1);
    const int32_t e = UiScale(7);
    const int32_t l = b + g - 1;
    const int32_t count = row.mLastFrame - row.mFirstFrame + 1;
    const bool compact = row.mLocked || row.mZoom < kDetailZoom;
    const bool xsheet = row.mType == cLayer::kTypeXSheet;
    uint32_t separator = GetSchemeColor(16);
    if (compact) {
        const int32_t o = std::min(int32_t(row.mZoom * 256.0 / kDetailZoom), 256);
        separator = Scaled(separator, uint32_t(std::max(o, 0)));
    }
    uint32_t text = GetSchemeColor(17);
    if ((Brightness(row.mGroupColour) > 115) == (Brightness(text) > 115)) {
        text = 0xff000000u | (~text & 0x00ffffffu);
    }
    const bool labels = !row.mCollapsed;
    int32_t exposureStart = -1; // the running exposure's first frame, found on the first held frame when needed
    int32_t visited = 0;
    for (int32_t i = FirstVisibleStep(x0, w); i <= count; ++i) {
        const int32_t x = x0 + int32_t(i * w);
        if (x + w < 0) {
            continue;
        }
        if (x >= iw) {
            break;
        }
        const int32_t frame = row.mFirstFrame + i;
        const bool inside = i < count;
        if (inside) {
            ++visited;
        }
        const uint32_t mark = inside ? frames.Mark(frame) : 0;
        if (mark >= 1 && mark <= 12) {
            const int32_t right = compact ? std::max(int32_t(std::floor(x + w)) - 1, x + f)
                                          : std::max(x0 + int32_t((i + 1) * w) - 1, x + f);
            FillOver(image, x, b, right, l, AtAlpha(row.mMarkColours[mark], 0xb4));
        }
        const bool starts = !inside || i == 0 || !frames.HoldsPrevious(frame);
        if (compact) {
            if (starts && i > 0) {
                FillOver(image, x, b, x + f - 1, l, separator);
            }
            continue;
        }
        if (starts && i > 0) {
            // The end handle of the exposure that ends before this frame.
            Fill(image, x - e, l - e - f + 1, x + f - 1, l, separator);
            const bool hover = row.mHoverHere && row.mHoverPart == 0 && row.mHoverFrame == frame;
            Fill(image, x - e + f, l + 1 - e, x - 1, l - f, GetSchemeColor(hover ? 34 : 31));
            if (xsheet) {
                RedSquare(image, x - e + f, l + 1 - e, x - 1, l - f, f);
            }
        }
        if (!starts) {
            if (labels && (i + 1 >= count || !frames.HoldsPrevious(frame + 1))) {
                if (exposureStart < 0) {
                    exposureStart = frames.ExposureStart(frame);
                }
                const std::u16string length = NumberText(frame - exposureStart + 1);
                const int32_t right = x0 + int32_t((i + 1) * w) - 2 * f;
                const int32_t width = MeasureText(length.c_str(), int32_t(length.size()));
                DrawTextLine(length.c_str(), &image, text, right - width, b + 3 * f + GetTextRendererAscent() - 1, 0, b,
                             iw - 1, l);
            }
            const int32_t repeats = frames.RepeatCount(frame);
            if (repeats > 1) {
                Fill(image, x, b + g / 2, x + f - 1, l - 2 * f, GetSchemeColor(16));
                if (labels) {
                    NumberAt(image, repeats, text, x + f, l + 1 - 3 * f, b, l);
                }
            }
            continue;
        }
        exposureStart = frame;
        if (inside) {
            Fill(image, x, b, x + f + e - 1, b + f + e - 1, separator);
            const bool hover = row.mHoverHere && row.mHoverPart == 1 && row.mHoverFrame == frame;
            Fill(image, x + f, b + f, x + e - 1, b + e - 1, GetSchemeColor(hover ? 34 : 31));
            if (xsheet) {
                RedSquare(image, x + f, b + f, x + e - 1, b + e - 1, f);
            }
            if (labels && i + 1 < count && frames.HoldsPrevious(frame + 1)) {
                const int32_t repeats = frames.RepeatCount(frame);
                if (repeats > 1) {
                    NumberAt(image, repeats, text, x + 2 * f, l + 1 - 3 * f, b, l);
                }
            }
            Fill(image, x, b, x + f - 1, l, separator);
        }
    }
    return visited;
}

// Two grip lines, each v wide with their left edges 2v apart, centred in the columns x0..x1, over rows y0..y1.
void GripLines(cRGBABlock& image, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t v) {
    const int32_t gx = x0 + (x1 - x0 + 1 - 3 * v) / 2;
    Fill(image, gx, y0, gx + v - 1, y1, GetSchemeColor(16));
    Fill(image, gx + 2 * v, y0, gx + 3 * v - 1, y1, GetSchemeColor(16));
}

// A full-height tab over (x0, y0) - (x1, y1) outlined on its outer side (left for the start handle), top and bottom.
void TabHandle(cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool start, int32_t v) {
    Fill(image, x0, y0, x1, y1, GetSchemeColor(31));
    const uint32_t line = GetSchemeColor(16);
    Fill(image, x0, y0, x1, y0 + v - 1, line);
    Fill(image, x0, y1 - v + 1, x1, y1, line);
    if (start) {
        Fill(image, x0, y0, x0 + v - 1, y1, line);
    } else {
        Fill(image, x1 - v + 1, y0, x1, y1, line);
    }
    GripLines(image, x0, x1, y0 + UiScale(5), y1 - UiScale(5), v);
}

// The start handle of an expanded row: from the middle row down, a triangle whose slanted edge runs from the right
// column to the left one, then full rows to the bottom; outlined on the slanted edge, the left side and the bottom.
void StartHandleExpanded(cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t v) {
    const int32_t middle = y0 + (y1 - y0) / 2;
    const uint32_t line = GetSchemeColor(16);
    for (int32_t y = middle; y <= y1; ++y) {
        const int32_t left = std::max(x1 - (y - middle), x0);
        Fill(image, left, y, x1, y, GetSchemeColor(31));
        Fill(image, left, y, std::min(left + v - 1, x1), y, line);
    }
    Fill(image, x0, middle + (x1 - x0), x0 + v - 1, y1, line);
    Fill(image, x0, y1 - v + 1, x1, y1, line);
    const int32_t gripBottom = y1 - v - UiScale(3);
    GripLines(image, x0, x1, gripBottom - UiScale(5) + 1, gripBottom, v);
}

// The end handle of an expanded row: full rows from the top, then a triangle narrowing towards the middle row;
// outlined on the right side, the top and the slanted edge.
void EndHandleExpanded(cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t v) {
    const int32_t middle = y0 + (y1 - y0) / 2;
    const uint32_t line = GetSchemeColor(16);
    for (int32_t y = y0; y <= middle; ++y) {
        const int32_t right = std::min(x0 + (middle - y), x1);
        Fill(image, x0, y, right, y, GetSchemeColor(31));
        Fill(image, std::max(right - v + 1, x0), y, right, y, line);
    }
    Fill(image, x1 - v + 1, y0, x1, middle - (x1 - x0), line);
    Fill(image, x0, y0, x1, y0 + v - 1, line);
    const int32_t gripTop = y0 + v + UiScale(3);
    GripLines(image, x0, x1, gripTop, gripTop + UiScale(5) - 1, v);
}

// A rectangle of the image (left, top, width, height).
struct cPlacedRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// Copies the thumbnail with its top-left corner at (x, y), only the part inside (cx0, cy0) - (cx1, cy1); the part
// copied is added to the list.
void PlaceThumbnail(cRGBABlock& image, const cRGBABlock& thumbnail, int32_t x, int32_t y, int32_t cx0, int32_t cy0,
                    int32_t cx1, int32_t cy1, std::vector<cPlacedRect>& placed) {
    const int32_t left = std::max({x, cx0, 0});
    const int32_t top = std::max({y, cy0, 0});
    const int32_t right = std::min({x + thumbnail.Width() - 1, cx1, image.Width() - 1});
    const int32_t bottom = std::min({y + thumbnail.Height() - 1, cy1, image.Height() - 1});
    if (right < left || bottom < top) {
        return;
    }
    thumbnail.CopyRectTo(left - x, top - y, &image, left, top, right - left + 1, bottom - top + 1);
    placed.push_back({left, top, right - left + 1, bottom - top + 1});
}

// The thumbnails over the bar's interior (a, t) - (r, t + h - 1): the first and last frames' images at the ends,
// or with all icons one per exposure in view. Answers true when any was drawn.
bool DrawThumbnails(cRGBABlock& image, int32_t a, int32_t t, int32_t r, int32_t h, const cBarRow& row,
                    const cBarFrameSource& frames, std::vector<cPlacedRect>& placed) {
    const int32_t iw = image.Width();
    const int32_t tw = row.mThumbnailWidth;
    const int32_t th = row.mThumbnailHeight;
    if (tw <= 0 || th <= 0) {
        return false;
    }
    cRGBABlock thumbnail(tw, th);
    if (!thumbnail.HasPixels()) {
        return false;
    }
    const int32_t y = t + (h - th) / 2;
    const int32_t bottom = t + h - 1;
    const int32_t count = row.mLastFrame - row.mFirstFrame + 1;
    bool drawn = false;
    if (!row.mAllIcons) {
        const int32_t v = UiScale(1);
        const int32_t lastX = r - v - tw + 1;
        if (lastX <= r && lastX + tw - 1 >= a && lastX < iw && lastX + tw > 0 &&
            frames.Thumbnail(row.mLastFrame, thumbnail)) {
            PlaceThumbnail(image, thumbnail, lastX, y, a, t, r, bottom, placed);
            drawn = true;
        }
        if (a < iw && a + tw > 0 && frames.Thumbnail(row.mFirstFrame, thumbnail)) {
            PlaceThumbnail(image, thumbnail, a, y, a, t, r, bottom, placed);
            drawn = true;
        }
        return drawn;
    }
    if (row.mCollapsed) {
        return false;
    }
    // One per exposure start in view. Below the detail zoom a thumbnail that would start inside the one before is
    // left out; an exposure starting left of the image has none.
    const double unit = UiScale(40);
    const bool sparse = row.mZoom < kDetailZoom;
    const double start = nOS::GetMonotonicTime();
    int32_t busySlot = 0;
    bool busy = false;
    int32_t nextAllowed = INT32_MIN;
    for (int32_t i = FirstVisibleStep(a, nTimelineGeometry::FrameWidth(row.mZoom)); i < count; ++i) {
        const int32_t x = int32_t(unit * (i * row.mZoom)) + a;
        if (x >= iw) {
            break;
        }
        const int32_t frame = row.mFirstFrame + i;
        if (x < 0 || (i > 0 && frames.HoldsPrevious(frame))) {
            continue;
        }
        if (sparse && x < nextAllowed) {
            continue;
        }
        if (frames.Thumbnail(frame, thumbnail)) {
            PlaceThumbnail(image, thumbnail, x, y, a, t, r, bottom, placed);
            drawn = true;
        }
        if (sparse) {
            nextAllowed = x + tw;
        }
        if (!busy && nOS::GetMonotonicTime() - start > 0.5) {
            PushCursor(busySlot, 2);
            busy = true;
        }
    }
    if (busy) {
        PopCursor(busySlot);
    }
    return drawn;
}

// The exposure names in the bar line from the bar's left edge x0, top y0, line height L: a tick and the image's
// name (or the exposure's number with a dot) shortened to the exposure's width. Only exposures starting inside the
// image get a name. The walk stops at the right edge: an exposure that runs past it is named as far as it shows.
void DrawExposureNames(cRGBABlock& image, int32_t x0, int32_t y0, int32_t lineHeight, const cBarRow& row,
                       const cBarFrameSource& frames) {
    const int32_t iw = image.Width();
    const int32_t ih = image.Height();
    const double w = nTimelineGeometry::FrameWidth(row.mZoom);
    const int32_t e = UiScale(1);
    const int32_t count = row.mLastFrame - row.mFirstFrame + 1;
    // The running number of the exposures: counted from the layer's start when that is in view, else asked for
    // once when an unnamed exposure needs it.
    const int32_t first = FirstVisibleStep(x0, w);
    int32_t number = first == 0 ? 0 : -1;
    bool open = false; // an exposure starting inside the image waits for its end
    int32_t openX = 0;
    int32_t openFrame = 0;
    int32_t openNumber = -1;
    auto close = [&](int32_t endX) {
        open = false;
        if (endX - openX <= 3 * e) {
            return;
        }
        Fill(image, openX, y0, openX + e - 1, y0 + lineHeight / 2, GetSchemeColor(16));
        const int32_t room = endX - 2 * e - openX - 1;
        auto draw = [&](const char16_t* text) {
            DrawTextLine(text, &image, GetSchemeColor(17), openX + 2 * e, y0 + lineHeight / 2, openX, 0, endX - 1, ih);
        };
        const cWString name = frames.ImageName(openFrame);
        if (!name.IsEmpty()) {
            if (MeasureText(name.Text(), name.Length()) <= room) {
                draw(name.Text());
            } else {
                draw(FitTextWithEllipsis(name, room).Text());
            }
            return;
        }
        if (openNumber < 0) {
            openNumber = frames.ExposureNumber(openFrame);
            number = openNumber;
        }
        // The number with its dot, made in place: most labels fit and need no shortening.
        char narrow[16];
        const int32_t digits = int32_t(std::to_chars(narrow, narrow + 15, openNumber).ptr - narrow);
        char16_t text[17];
        for (int32_t k = 0; k < digits; ++k) {
            text[k] = char16_t(narrow[k]);
        }
        text[digits] = u'.';
        text[digits + 1] = 0;
        if (MeasureText(text, digits + 1) <= room) {
            draw(text);
        } else {
            draw(FitTextWithEllipsis(cWString(text, digits + 1), room).Text());
        }
    };
    for (int32_t i = first; i <= count; ++i) {
        const int32_t x = x0 + int32_t(i * w);
        if (x < 0) {
            // Frames left of the image are not looked at; the count of exposures before them is not known.
            number = -1;
            continue;
        }
        const bool starts = x >= iw || i == count || i == 0 || !frames.HoldsPrevious(row.mFirstFrame + i);
        if (!starts) {
            continue;
        }
        if (open) {
            close(x);
        }
        if (x >= iw || i == count) {
            break;
        }
        if (number >= 0) {
            ++number;
        }
        open = true;
        openX = x;
        openFrame = row.mFirstFrame + i;
        openNumber = number;
    }
}

// The insertion preview of dragged images at frame p over n frames: a shade with the mode's label, or the locked
// layer's message.
void DrawInsertionPreview(cRGBABlock& image, const cBarRow& row) {
    const double w = nTimelineGeometry::FrameWidth(row.mZoom);
    const int32_t v = UiScale(1);
    const int32_t z = UiScale(40);
    const int32_t lineHeight = UiScale(row.mType == cLayer::kTypeScribbles ? 38 : 19);
    const int32_t x0 = int32_t(row.mInsertFrame * w) - row.mScroll;
    const int32_t baseline = image.Height() - 1;
    auto label = [&](uint32_t id) {
        DrawTextLine(GetLocalizedText(id).Text(), &image, kInsertTextColour, x0 + 2 * v, baseline, 0, 0,
                     image.Width() - 1, image.Height() - 1);
    };
    if (row.mLocked) {
        label(kTextLockedLabel);
        return;
    }
    const int32_t x1 = int32_t((double(row.mInsertFrame) + row.mInsertCount) * w) - row.mScroll;
    FillOver(image, x0, 0, x1, z + lineHeight - 1, kInsertColour);
    auto redLine = [&] { Fill(image, x0, 0, x0 + 2, z + lineHeight - 1, kRed); };
    if (row.mDnDImagePopup) {
        redLine();
        return;
    }
    switch (row.mInsertMode) {
    case 0:
        label(kTextInsertCopy);
        break;
    case 1:
        redLine();
        label(kTextInsertInsert);
        break;
    case 2:
        label(kTextInsertMove);
        break;
    default:
        break;
    }
}

// The active animation panel's tracks from y down: the panel's time, the key summary with its bar and, with the
// tracks expanded, a line per track; the keys as plus signs. Keys before the image are not visited.
void DrawAnimationTracks(cRGBABlock& image, int32_t y, const cBarRow& row, cBarRowOutcome* outcome) {
    nAnimPanels::cAnimPanel* panel = row.mAnimPanel;
    const int32_t iw = image.Width();
    const double w = nTimelineGeometry::FrameWidth(row.mZoom);
    const int32_t s = row.mScroll;
    const int32_t lineHeight = UiScale(17);
    const int32_t pitch = UiScale(19);
    const int32_t trackCount = panel->GetTrackCount();
    bool any = false;
    double start = 0.0;
    double end = 0.0;
    int32_t visible = 0;
    for (int32_t track = 1; track <= trackCount; ++track) {
        const int32_t keys = panel->GetKeyCount(track);
        if (keys <= 0) {
            continue;
        }
        ++visible;
        const double firstKey = panel->GetKeyTime(track, 0);
        const double lastKey = std::max(firstKey, panel->GetKeyTime(track, keys - 1));
        start = any ? std::min(start, firstKey) : firstKey;
        end = any ? std::max(end, lastKey) : lastKey;
        any = true;
    }
    const bool several = trackCount > 1;
    const bool expanded = several && row.mTracksExpanded;
    const int32_t cursorX = int32_t((panel->GetTime() + 0.5) * w) - s;
    const int32_t cursorHeight = expanded ? lineHeight + visible * pitch : pitch;
    const int32_t d = UiScale(10);
    // The time cursor first: the track lines drawn next cover it, leaving it in the gaps between them.
    Fill(image, cursorX, y, cursorX + UiScale(1) - 1, y + cursorHeight - 1, GetSchemeColor(34));
    auto keep = [&](int32_t left, int32_t right) {
        if (outcome != nullptr) {
            outcome->mKeyBar = true;
            outcome->mKeyBarLeft = left;
            outcome->mKeyBarRight = right;
        }
    };
    if (!any) {
        const double c = (row.mCurrentFrame + 0.5) * w - s;
        keep(int32_t(c - d), int32_t(c + d + 1));
        return;
    }
    const int32_t barLeft = int32_t((start + 0.5) * w - s - d);
    const int32_t barRight = int32_t((end + 0.5) * w - s + d + 1);
    keep(barLeft, barRight);
    for (int32_t pass = 0; pass < 2; ++pass) {
        if (pass == 0) {
            Fill(image, 0, y, iw - 1, y + lineHeight - 1, GetSchemeColor(24));
            DrawLayerBar(image, barLeft, barRight, y, lineHeight, 0x14, nullptr, nullptr);
        }
        int32_t line = 0;
        for (int32_t track = 1; track <= trackCount; ++track) {
            const int32_t keys = panel->GetKeyCount(track);
            if (keys <= 0) {
                continue;
            }
            ++line;
            const int32_t trackTop = y + line * pitch;
            if (pass == 0 && expanded) {
                const double firstKey = panel->GetKeyTime(track, 0);
                const double lastKey = std::max(firstKey, panel->GetKeyTime(track, keys - 1));
                Fill(image, 0, trackTop, iw - 1, trackTop + lineHeight - 1, GetSchemeColor(24));
                DrawLayerBar(image, int32_t((firstKey + 0.5) * w - s - d), int32_t((lastKey + 0.5) * w - s + d + 1),
                             trackTop, lineHeight, 0x14, nullptr, nullptr);
            }
            // Keys come in time order: the first one that reaches into the image is found by halving.
            const double reach = -double(UiScale(3)) - 1.0;
            int32_t low = 0;
            int32_t high = keys;
            while (low < high) {
                const int32_t middle = low + (high - low) / 2;
                if (int32_t((panel->GetKeyTime(track, middle) + 0.5) * w) - s < reach) {
                    low = middle + 1;
                } else {
                    high = middle;
                }
            }
            for (int32_t key = low; key < keys; ++key) {
                if (!DrawKeyMarker(image, panel->GetKeyTime(track, key), panel->IsKeySelected(track, key), pass,
                                   y + lineHeight / 2, trackTop + lineHeight / 2, several, w, s)) {
                    break;
                }
            }
        }
    }
}

} // namespace

void cLayerBarFrames::Prepare(int32_t first, int32_t last) const {
    mPrepared.clear();
    first = std::max(first, mLayer->mFirstFrame);
    last = std::min(last, mLayer->mLastFrame);
    cImageList* list = mLayer->GetEditList();
    if ((mLayer->mType != cLayer::kTypeSequence && mLayer->mType != cLayer::kTypeScribbles) || list == nullptr ||
        last < first) {
        return;
    }
    mPreparedFirst = first;
    nOS::cProcessLockGuard hold(GetImageStoreLock());
    const cLayerImage* entry = list->GetEntry(mLayer->EntryIndex(first));
    mPrepared.reserve(size_t(last - first + 1));
    for (int32_t frame = first; frame <= last && entry != nullptr; ++frame, entry = entry->mNext) {
        mPrepared.push_back({entry->mMark, entry->mInstanceCount, entry->mLink != 0, !entry->mName.IsEmpty()});
    }
}

const cFrameFields* cLayerBarFrames::Prepared(int32_t frame) const {
    const int64_t at = int64_t(frame) - mPreparedFirst;
    return at >= 0 && at < int64_t(mPrepared.size()) ? &mPrepared[size_t(at)] : nullptr;
}

bool cLayerBarFrames::HoldsPrevious(int32_t frame) const {
    if (const cFrameFields* fields = Prepared(frame)) {
        return fields->mLink;
    }
    return mLayer->IsExposure(frame);
}

uint32_t cLayerBarFrames::Mark(int32_t frame) const {
    if (const cFrameFields* fields = Prepared(frame)) {
        return fields->mMark;
    }
    return mLayer->GetImageMark(frame);
}

int32_t cLayerBarFrames::RepeatCount(int32_t frame) const {
    if (const cFrameFields* fields = Prepared(frame)) {
        return fields->mRepeats;
    }
    return mLayer->GetInstanceCount(frame);
}

int32_t cLayerBarFrames::ExposureStart(int32_t frame) const {
    return mLayer->GetInstanceStart(frame);
}

cWString cLayerBarFrames::ImageName(int32_t frame) const {
    const cFrameFields* fields = Prepared(frame);
    if (fields != nullptr && !fields->mNamed) {
        return cWString();
    }
    return mLayer->GetImageName(frame);
}

int32_t cLayerBarFrames::ExposureNumber(int32_t frame) const {
    const int32_t index = mLayer->EntryIndex(frame);
    cImageList* list = mLayer->GetEditList();
    if ((mLayer->mType == cLayer::kTypeSequence || mLayer->mType == cLayer::kTypeScribbles) && list != nullptr &&
        index >= 0) {
        // Every entry that is not a link starts an exposure; the list keeps its last count, so the rows of a view
        // scrolled a page on walk a page of entries rather than the whole list again.
        return std::max(list->CountExposureStarts(index), 1);
    }
    int32_t number = 0;
    for (int32_t f = mLayer->mFirstFrame; f <= frame && f <= mLayer->mLastFrame; ++f) {
        if (f == mLayer->mFirstFrame || !mLayer->IsExposure(f)) {
            ++number;
        }
    }
    return std::max(number, 1);
}

bool cLayerBarFrames::Thumbnail(int32_t frame, cRGBABlock& thumbnail) const {
    // The layer keeps a small picture of each image; it comes scaled (fast trilinear) to the size asked for.
    return mLayer->GetThumbnail(frame, thumbnail);
}

void BarThumbnailSize(int32_t width, int32_t height, double aspect, int32_t side, int32_t& thumbnailWidth,
                      int32_t& thumbnailHeight) {
    const double tall = height * aspect;
    if (width > tall) {
        thumbnailWidth = side;
        thumbnailHeight = width > 0 ? int32_t(double(side) / width * height * aspect) : side;
    } else {
        thumbnailWidth = int32_t(double(side) / std::max(tall, 1.0) * width);
        thumbnailHeight = side;
    }
    thumbnailWidth = std::max(thumbnailWidth, 1);
    thumbnailHeight = std::max(thumbnailHeight, 1);
}

int32_t LayerBarFlags(const cLayer* layer) {
    int32_t flags = 0;
    switch (layer->mType) {
    case cLayer::kTypeVideo:
        flags = 1;
        break;
    case cLayer::kTypeXSheet:
        flags = nBarFlags::kThumbnails;
        break;
    case cLayer::kTypeSequence:
    case cLayer::kTypeScribbles:
        flags = 2 | nBarFlags::kEndHandles;
        break;
    default:
        flags = nBarFlags::kEndHandles;
        break;
    }
    if (layer->mType != cLayer::kTypeScribbles) {
        if (layer->mPostBehaviour != 0) {
            flags |= nBarFlags::kAfter;
        }
        if (layer->mPreBehaviour != 0) {
            flags |= nBarFlags::kBefore;
        }
    }
    return flags;
}

cBarRow MakeBarRow(const cMultiProject* clip, const cLayer* layer, const cTimelineViewState& view) {
    return MakeBarRow(clip, layer, view, GetTimelineLayers().GetTracks());
}

cBarRow MakeBarRow(const cMultiProject* clip, const cLayer* layer, const cTimelineViewState& view,
                   const cTimelineTracks& tracks) {
    cBarRow row;
    row.mType = layer->mType;
    row.mFlags = LayerBarFlags(layer);
    row.mFirstFrame = layer->mFirstFrame;
    row.mLastFrame = layer->mLastFrame;
    row.mPreBehaviour = layer->mPreBehaviour;
    row.mPostBehaviour = layer->mPostBehaviour;
    const cLayerColorGroups* groups = clip->mColorGroups;
    for (int32_t i = 0; i < 13; ++i) {
        row.mMarkColours[i] = groups != nullptr ? groups->GetColor(i) : GetSchemeColor(45);
    }
    row.mGroupColour = groups != nullptr ? groups->GetColor(layer->mColorGroup) : GetSchemeColor(45);
    row.mCurrent = clip->mCurrentLayer == layer;
    row.mCollapsed = layer->mSmall != 0;
    row.mGroupHidden = groups != nullptr && !groups->IsVisible(layer->mColorGroup);
    row.mLocked = (layer->mFlags & cLayer::kFlagLocked) != 0;
    row.mShown = (layer->mFlags & cLayer::kFlagHidden) == 0;
    row.mSelectionActive = IsImageSelectionActive();
    row.mSelectionStart = GetImageSelectionStart();
    row.mSelectionEnd = GetImageSelectionEnd();
    for (int32_t i = 0; i < clip->mMarks.Count(); ++i) {
        row.mBookmarks.push_back(clip->mMarks[i]);
    }
    if (clip->mDrawing != nullptr) {
        row.mMarkInEnabled = clip->mDrawing->IsMarkInEnabled();
        row.mMarkIn = clip->mDrawing->GetMarkInPosition();
        row.mMarkOutEnabled = clip->mDrawing->IsMarkOutEnabled();
        row.mMarkOut = clip->mDrawing->GetMarkOutFrame();
    }
    row.mZoom = view.mZoom;
    row.mScroll = view.mHorizontalScroll;
    row.mGuideLineFlags = view.mGuideLineFlags;
    for (int32_t i = 0; i < 3; ++i) {
        row.mGuideLines[i] = view.mGuideLines[i];
    }
    row.mHoverHere = view.mHoverLayer == layer;
    row.mHoverFrame = view.mHoverFrame;
    row.mHoverPart = view.mHoverPart;
    row.mAllIcons = layer->mAllIcons != 0;
    BarThumbnailSize(clip->mWidth, clip->mHeight, clip->mPixelAspect, UiScale(40), row.mThumbnailWidth,
                     row.mThumbnailHeight);
    row.mBackground.mColor1 = clip->mBackgroundColor1;
    row.mBackground.mColor2 = clip->mBackgroundColor2;
    row.mBackground.mFlags = int32_t(clip->mBackgroundFlags);
    row.mInsertHere = view.mInsertLayer == layer;
    row.mInsertFrame = view.mInsertFrame;
    row.mInsertCount = view.mInsertCount;
    row.mInsertMode = view.mInsertMode;
    row.mDnDImagePopup = IsTimelineDnDImagePopup();
    if (row.mCurrent && tracks.mPanelActive) {
        row.mAnimPanel = nAnimPanels::GetActiveAnimPanel();
    }
    row.mTracksExpanded = tracks.mExpanded;
    row.mCurrentFrame = clip->mCurrentFrame;
    return row;
}

void FillVerticalGradient(cRGBABlock& image, int32_t x1, int32_t x2, int32_t y1, int32_t y2, uint32_t from,
                          uint32_t to) {
    const int32_t step = y2 >= y1 ? 1 : -1;
    const int32_t n = std::abs(y2 - y1) + 1;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t factor = int32_t(int64_t(j) * 256 / n);
        auto mix = [&](int32_t shift) {
            const int32_t a = int32_t(Channel(from, shift));
            const int32_t b = int32_t(Channel(to, shift));
            return uint32_t(a + (((b - a) * factor) >> 8));
        };
        const int32_t y = y1 + j * step;
        Fill(image, x1, y, x2, y, Compose(mix(24), mix(16), mix(8), mix(0)));
    }
}

double GetKeyCentreX(int32_t frame, double frameWidth, int32_t scroll) {
    return (frame + 0.5) * frameWidth - scroll;
}

int32_t DrawLayerBar(cRGBABlock& image, int32_t left, int32_t right, int32_t top, int32_t height, int32_t flags,
                     const cBarRow* row, const cBarFrameSource* frames) {
    const int32_t iw = image.Width();
    const int32_t v = UiScale(1);
    const bool hasLayer = row != nullptr && row->mHasLayer;
    uint32_t c;
    if (hasLayer) {
        c = row->mGroupColour;
    } else {
        switch (flags & nBarFlags::kKindMask) {
        case 1:
            c = 0xffff0000;
            break;
        case 2:
            c = 0xffdca0a0;
            break;
        case 4:
            c = GetSchemeColor(45);
            break;
        default:
            c = 0xffa0a0dc;
            break;
        }
    }
    if ((flags & nBarFlags::kAfter) != 0) {
        FillOver(image, right + 1, top, iw - 1, top + height - 1, Half(c));
    }
    if ((flags & nBarFlags::kBefore) != 0) {
        FillOver(image, 0, top, left - 1, top + height - 1, Half(c));
    }
    if (hasLayer && row->mShown && row->mType != cLayer::kTypeScribbles) {
        // The loop icons: the behaviour after the end right of the bar, the one before the start left of it.
        static const char16_t* const kAfterIcons[4] = {u"LayerLoopNone.dip", u"LayerLoopRepeatAfter.dip",
                                                       u"LayerLoopPingPong.dip", u"LayerLoopHoldAfter.dip"};
        static const char16_t* const kBeforeIcons[4] = {u"LayerLoopNone.dip", u"LayerLoopRepeatBefore.dip",
                                                        u"LayerLoopPingPong.dip", u"LayerLoopHoldBefore.dip"};
        const int32_t gap = UiScale(15);
        auto icon = [&](const char16_t* name, bool after) {
            const cRGBABlock* picture = LoadIcon(cWString(name));
            if (picture == nullptr) {
                return;
            }
            const int32_t x = after ? right + gap : left - gap - picture->Width() + 1;
            const int32_t y = top + (height - picture->Height()) / 2;
            picture->BlendRectTo(0, 0, &image, x, y, picture->Width(), picture->Height(), 256);
        };
        icon(kAfterIcons[std::clamp(row->mPostBehaviour, 0, 3)], true);
        icon(kBeforeIcons[std::clamp(row->mPreBehaviour, 0, 3)], false);
    }
    FillFrame(image, left, top, right, top + height - 1, v, GetSchemeColor(16));
    int32_t a = left;
    int32_t r = right - v;
    int32_t t = top;
    int32_t h = height;
    FillFrame(image, a + v, t + v, r, t + h - 1 - v, v, hasLayer ? Lightened(c) : GetSchemeColor(20));
    a += 2 * v;
    r -= v;
    t += 2 * v;
    h -= 4 * v;
    if (h <= 0) {
        return 0;
    }
    if (!hasLayer) {
        Fill(image, a, t, r, t + h - 1, c);
    } else {
        // The bevel's rows cover the whole interior.
        const int32_t middle = t + (h - 1) / 2;
        FillVerticalGradient(image, a, r, t, middle, Brightened(c), c);
        if (middle + 1 <= t + h - 1) {
            FillVerticalGradient(image, a, r, middle + 1, t + h - 1, c, Brightened(c));
        }
    }
    int32_t visited = 0;
    const bool exposures = (flags & nBarFlags::kThumbnails) != 0 || (flags & nBarFlags::kKindMask) == 2;
    if (hasLayer && frames != nullptr && row->mShown && exposures && a < iw && r >= 0) {
        std::vector<cPlacedRect> placed;
        const bool thumbnails = DrawThumbnails(image, a, t, r, h, *row, *frames, placed);
        visited = DrawExposures(image, a, t, h, *row, *frames);
        if (thumbnails) {
            // The background goes behind the interior's transparent pixels. With opaque colours for the bar and
            // the exposure marks only the thumbnails can have any, so only their rectangles are visited.
            const bool opaque = (c >> 24) == 0xff && (GetSchemeColor(16) >> 24) == 0xff &&
                                (GetSchemeColor(31) >> 24) == 0xff && (GetSchemeColor(34) >> 24) == 0xff;
            if (!opaque) {
                const int32_t from = std::max(a, 0);
                placed.assign(1, {from, t, std::min(r, iw - 1) - from + 1, h});
            }
            for (const cPlacedRect& rect : placed) {
                ApplyBackground(&image, rect.x, rect.y, rect.width, rect.height, &row->mBackground);
            }
        }
    }
    // The trim handles beside the outline's inside.
    const bool handles = (flags & nBarFlags::kEndHandles) != 0 && (!hasLayer || (row->mShown && !row->mLocked));
    if (handles) {
        const int32_t e = UiScale(10);
        const int32_t start = left;
        const int32_t end = right - v;
        const int32_t bottom = top + height - 1;
        if (!hasLayer || row->mCollapsed) {
            TabHandle(image, start - e, top, start - 1, bottom, true, v);
            TabHandle(image, end + 1, top, end + e, bottom, false, v);
        } else {
            StartHandleExpanded(image, start - e, top, start - 1, bottom, v);
            EndHandleExpanded(image, end + 1, top, end + e, bottom, v);
        }
    }
    if (hasLayer && row->mInsertHere) {
        DrawInsertionPreview(image, *row);
    }
    return visited;
}

int32_t DrawLayerRow(cRGBABlock& image, const cBarRow& row, const cBarFrameSource* frames) {
    return DrawLayerRow(image, row, frames, nullptr);
}

int32_t DrawLayerRow(cRGBABlock& image, const cBarRow& row, const cBarFrameSource* frames, cBarRowOutcome* outcome) {
    const int32_t iw = image.Width();
    const int32_t ih = image.Height();
    const int32_t u = UiScale(1);
    const int32_t z = UiScale(40);
    const int32_t lineHeight = UiScale(row.mType == cLayer::kTypeScribbles ? 38 : 19);
    const double w = nTimelineGeometry::FrameWidth(row.mZoom);
    const int32_t s = row.mScroll;
    const int32_t barLeft = int32_t(row.mFirstFrame * w) - s;
    const int32_t barRight = int32_t((row.mLastFrame + 1.0) * w) + u - s - 1;
    if (frames != nullptr && w > 0.0) {
        // The frames in view (and one more each side, for the walks' neighbour questions), read ahead in one go.
        const int64_t first = std::max<int64_t>(int64_t(nTimelineGeometry::FrameAtX(0, w, s)) - 2, row.mFirstFrame);
        const int64_t last = std::min<int64_t>(int64_t(nTimelineGeometry::FrameAtX(iw, w, s)) + 2, row.mLastFrame);
        if (last >= first && last - first < (int64_t(1) << 20)) {
            frames->Prepare(int32_t(first), int32_t(last));
        }
    }
    // The background, except under the bar of a row with a group shown: its outlines and interior cover it.
    const uint32_t background = GetSchemeColor(row.mCurrent ? 44 : 45);
    const int32_t barTop = u;
    const int32_t barBottom = u + (row.mCollapsed ? ih - 3 * u : z) - 1;
    if (!row.mGroupHidden && barBottom - barTop + 1 > 4 * u && barRight - barLeft >= 4 * u) {
        Fill(image, 0, 0, iw - 1, barTop - 1, background);
        Fill(image, 0, barTop, barLeft - 1, barBottom, background);
        Fill(image, barRight + 1, barTop, iw - 1, barBottom, background);
        Fill(image, 0, barBottom + 1, iw - 1, ih - u - 1, background);
    } else {
        Fill(image, 0, 0, iw - 1, ih - u - 1, background);
    }
    Fill(image, 0, ih - u, iw - 1, ih - 1, GetSchemeColor(16));
    if (row.mGroupHidden) {
        const int32_t visited = DrawLayerBar(image, barLeft, barRight, 0, ih - u, row.mFlags, &row, frames);
        if (!row.mShown) {
            MakeDisabledIcon(&image);
        }
        if (outcome != nullptr) {
            outcome->mVisited = visited;
        }
        return visited;
    }
    int32_t visited = 0;
    const int32_t a = std::min(row.mSelectionStart, row.mSelectionEnd);
    const int32_t b = std::max(row.mSelectionStart, row.mSelectionEnd);
    const bool selection = row.mCurrent && row.mSelectionActive;
    const int32_t x0 = int32_t(a * w) - s;
    const int32_t x1 = int32_t((b + 1.0) * w) + u - s;
    if (row.mCollapsed) {
        visited = DrawLayerBar(image, barLeft, barRight, u, ih - 3 * u, row.mFlags, &row, frames);
        if (selection) {
            FillOver(image, x0, 0, x1, ih - u - 1, Half(GetSchemeColor(34)));
        }
    } else {
        visited = DrawLayerBar(image, barLeft, barRight, u, z, row.mFlags, &row, frames);
        if (selection) {
            Fill(image, x0, z, x1, z + lineHeight - 1, GetSchemeColor(34));
            FillOver(image, x0, 0, x1, z - 1, Half(GetSchemeColor(34)));
        }
        const bool named = row.mType == cLayer::kTypeSequence || row.mType == cLayer::kTypeXSheet ||
                           row.mType == cLayer::kTypeScribbles;
        if (named && frames != nullptr) {
            DrawExposureNames(image, barLeft, z, lineHeight, row, *frames);
        }
        if (row.mCurrent && row.mAnimPanel != nullptr) {
            DrawAnimationTracks(image, z + lineHeight, row, outcome);
        }
    }
    if (!row.mShown) {
        MakeDisabledIcon(&image);
    }
    auto markFrame = [&](int32_t frame, uint32_t colour) {
        const int32_t left = int32_t(frame * w) - s;
        const int32_t right = int32_t((frame + 1.0) * w) - s;
        if (right >= 0 && left < iw) {
            FillOver(image, left, 0, right, ih - u - 1, colour);
        }
    };
    for (const int32_t bookmark : row.mBookmarks) {
        markFrame(bookmark, kBookmarkColour);
    }
    if (row.mMarkInEnabled) {
        markFrame(row.mMarkIn, kMarkInColour);
    }
    if (row.mMarkOutEnabled) {
        markFrame(row.mMarkOut, kMarkOutColour);
    }
    const uint32_t guideColours[3] = {GetSchemeColor(16), GetSchemeColor(16), 0xff00ff00};
    for (int32_t i = 0; i < 3; ++i) {
        if ((row.mGuideLineFlags & (1 << i)) != 0) {
            const int32_t p = row.mGuideLines[i];
            Fill(image, p, 0, p + u - 1, ih - 1, guideColours[i]);
        }
    }
    if (outcome != nullptr) {
        outcome->mVisited = visited;
    }
    return visited;
}

int32_t RefreshLayerRowImage(cRGBABlock& image, const cMultiProject* clip, const cLayer* layer,
                             cTimelineViewState& view, const cTimelineTracks& tracks) {
    const cLayerBarFrames frames(layer);
    cBarRowOutcome outcome;
    DrawLayerRow(image, MakeBarRow(clip, layer, view, tracks), &frames, &outcome);
    if (outcome.mKeyBar) {
        view.mKeyBarLeft = outcome.mKeyBarLeft;
        view.mKeyBarRight = outcome.mKeyBarRight;
    }
    return outcome.mVisited;
}

bool DrawKeyMarker(cRGBABlock& image, double keyTime, bool selected, int32_t pass, int32_t y, int32_t trackY,
                   bool severalTracks, double frameWidth, int32_t scroll) {
    const int32_t x = int32_t((keyTime + 0.5) * frameWidth) - scroll;
    if (x >= image.Width() + 5) {
        return false;
    }
    if (selected != (pass == 1)) {
        return true;
    }
    const int32_t b = UiScale(3);
    const int32_t c = UiScale(1) / 2;
    const uint32_t colour = GetSchemeColor(selected ? 34 : 17);
    Fill(image, x - b, y - c, x + b, y + c, colour);
    Fill(image, x - c, y - b, x + c, y + b, colour);
    if (severalTracks) {
        Fill(image, x - b, trackY - c, x + b, trackY + c, colour);
    }
    Fill(image, x - c, trackY - b, x + c, trackY + b, colour);
    return true;
}
