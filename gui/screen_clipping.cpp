/*
 * Finds the parts of a screen rectangle that stay visible behind the windows in front of it, and
 * draws or reports just those. One walk along the mFrontLink chain cuts the rectangle around each
 * window and hands the pieces to a lambda that copies, fills or calls back. CollectVisibleRects
 * uses the callback to gather pieces in a list, which BlitToScreen copies from and ShowStraight
 * only inspects. Copies and fills cut each piece to the display last. The list functions must run
 * in the order init, append, free.
 */
#include "gui/screen_clipping.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <vector>

#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/input_state.h"
#include "gui/internal/requester_ref.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"

namespace {

// An area of the screen (destination) with the matching source position of a copy.
struct cCopyArea {
    int32_t sourceX;
    int32_t sourceY;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// Cuts the area around `window` and every requester in front of it and hands each uncovered part to output. With
// `sidesFirst` the strips are split off in the order left, right, top, bottom, otherwise top, left, right, bottom; the
// strips cover the same area either way. Each split-off strip only still has to be cut by the requesters after the
// one that produced it.
template <typename tOutput>
void SplitArea(const cAIRequester* window, cCopyArea area, bool sidesFirst, const tOutput& output) {
    // `area` is this call's own copy: cut-off strips go to a recursive call and the loop carries
    // on with the rest. Every strip starts at `next`, so the recursion is no deeper than the
    // number of windows in the chain. An area that is empty from the start produces no output.
    while (area.width > 0 && area.height > 0) {
        if (window == nullptr) {
            output(area);
            return;
        }
        const cAIRequester* next = window->mFrontLink;
        // Such a window covers nothing, but its link is still followed, since windows further in
        // front may cover the area.
        if (!TakesPart(window)) {
            window = next;
            continue;
        }
        // The window's edges, right and bottom exclusive, worked out in 64 bits against far-off positions.
        const int64_t left = window->mX;
        const int64_t top = window->mY;
        const int64_t right = left + window->mWidth;
        const int64_t bottom = top + window->mHeight;
        const int64_t areaRight = int64_t(area.x) + area.width;
        const int64_t areaBottom = int64_t(area.y) + area.height;
        // With exclusive edges, a window ending at right = 20 does not overlap an area starting at
        // x = 20. Past this test the overlap is at least one pixel each way, so every strip cut
        // below is smaller than the area and its size fits 32 bits.
        if (window->mWidth <= 0 || window->mHeight <= 0 || left >= areaRight || right <= area.x || top >= areaBottom ||
            bottom <= area.y) {
            window = next;
            continue;
        }
        // Both cuts change `area` by reference, so the first one decides who gets the corners. For
        // the area (20, 20) 60 x 40 and a window (40, 30) 20 x 10, top first gives a top strip 60
        // wide and side strips 30 high; sides first gives side strips 40 high and a top strip 20
        // wide.
        auto cutTop = [&]() {
            if (area.y < top) {
                const int32_t h = int32_t(top - area.y);
                SplitArea(next, cCopyArea{area.sourceX, area.sourceY, area.x, area.y, area.width, h}, sidesFirst,
                          output);
                area.sourceY += h;
                area.y += h;
                area.height -= h;
            }
        };
        auto cutSides = [&]() {
            if (area.x < left) {
                const int32_t w = int32_t(left - area.x);
                SplitArea(next, cCopyArea{area.sourceX, area.sourceY, area.x, area.y, w, area.height}, sidesFirst,
                          output);
                area.sourceX += w;
                area.x += w;
                area.width -= w;
            }
            // Measured after the left cut, which may have moved area.x. `keep` is what lies left
            // of the window's right edge, 60 - 40 = 20 in the example above.
            const int64_t currentRight = int64_t(area.x) + area.width;
            if (currentRight > right) {
                const int32_t keep = int32_t(right - area.x);
                SplitArea(
                    next,
                    cCopyArea{area.sourceX + keep, area.sourceY, area.x + keep, area.y, area.width - keep, area.height},
                    sidesFirst, output);
                area.width = keep;
            }
        };
        if (sidesFirst) {
            cutSides();
            cutTop();
        } else {
            cutTop();
            cutSides();
        }
        if (bottom >= int64_t(area.y) + area.height)
            return; // the rest lies under the window
        // The rows under the window are dropped without output. What remains below, rows 40 to 59
        // in the example, must still be cut by the windows after this one.
        const int32_t h = int32_t(bottom - area.y);
        area.sourceY += h;
        area.y += h;
        area.height -= h;
        window = next;
    }
}

// Cuts the area to the drawable area, moving the source start by as much as the destination; false when nothing
// is left.
bool ClipToScreen(const cDisplayRecord* display, cCopyArea& area) {
    // x = -5 with width 40 becomes x = 0, width 35 and a source start 5 further right, so each
    // remaining pixel keeps its source pixel.
    if (area.x < 0) {
        area.sourceX -= area.x;
        area.width += area.x;
        area.x = 0;
    }
    if (area.y < 0) {
        area.sourceY -= area.y;
        area.height += area.y;
        area.y = 0;
    }
    // An area starting at or past the far edge gets a size of zero or less. The caller must drop
    // the area when the result is false.
    area.width = int32_t(std::min<int64_t>(area.width, int64_t(display->width) - area.x));
    area.height = int32_t(std::min<int64_t>(area.height, int64_t(display->height) - area.y));
    return area.width > 0 && area.height > 0;
}

} // namespace

void BlitUncovered(cAIRequester* first, const cRGBABlock* source, int32_t sourceX, int32_t sourceY, int32_t destX,
                   int32_t destY, int32_t width, int32_t height) {
    cDisplayRecord* display = GetMainDisplay();
    if (display == nullptr || source == nullptr || !source->HasPixels() || IsScreenLocked())
        return;
    SplitArea(first, cCopyArea{sourceX, sourceY, destX, destY, width, height}, false, [&](cCopyArea area) {
        if (ClipToScreen(display, area))
            BlitImage(source, area.sourceX, area.sourceY, display, area.x, area.y, area.width, area.height);
    });
}

void FillUncovered(cAIRequester* first, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color) {
    cDisplayRecord* display = GetMainDisplay();
    if (display == nullptr || IsScreenLocked())
        return;
    const cRGBAPixel pixel = ArgbPixel(color);
    SplitArea(first, cCopyArea{0, 0, x, y, width, height}, false, [&](cCopyArea area) {
        if (ClipToScreen(display, area))
            FillScreenRect(display, area.x, area.y, area.x + area.width - 1, area.y + area.height - 1, pixel);
    });
}

void ForEachUncoveredRect(cAIRequester* first, int32_t x, int32_t y, int32_t width, int32_t height,
                          tUncoveredRectCallback callback, void* data) {
    const cDisplayRecord* display = GetMainDisplay();
    // The screen lock is not tested and pieces are not cut to the display, so the callback can
    // receive corners outside it. A missing display counts as not minimised.
    if (callback == nullptr || (display != nullptr && display->iconic != 0))
        return;
    SplitArea(first, cCopyArea{0, 0, x, y, width, height}, true, [&](const cCopyArea& area) {
        callback(area.x, area.y, area.x + area.width - 1, area.y + area.height - 1, data);
    });
}

void InitVisibleRectList(cFlushRectList& list) {
    list.count = 0;
    // The old pointer is overwritten without a delete, so the list must own no storage here. If
    // the allocation fails, capacity 0 makes the first append try an allocation of its own.
    list.items = new (std::nothrow) cFlushRect[16];
    list.capacity = list.items != nullptr ? 16 : 0;
}

void FreeVisibleRectList(cFlushRectList& list) {
    delete[] list.items;
    list.items = nullptr;
    list.count = 0;
    list.capacity = 0;
}

cFlushRect* AppendVisibleRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                              cVisibleRectCollection* collection) {
    if (collection == nullptr || collection->list == nullptr)
        return nullptr;
    cFlushRectList& list = *collection->list;
    if (list.capacity < list.count + 1) {
        const int32_t capacity = list.count + 17;
        auto* grown = new (std::nothrow) cFlushRect[size_t(capacity)];
        // The result is then the old storage, possibly null, so only list.count tells whether the
        // piece went in.
        if (grown == nullptr)
            return list.items;
        std::copy(list.items, list.items + list.count, grown);
        delete[] list.items;
        list.items = grown;
        list.capacity = capacity;
    }
    // With source start 3, screen corner 20 and a piece at 40, the piece reads from 3 + 20 = 23.
    // Inclusive corners 40 to 99 give a width of 60.
    list.items[list.count] = cFlushRect{collection->sourceX + (left - collection->screenX),
                                        collection->sourceY + (top - collection->screenY),
                                        left,
                                        top,
                                        right - left + 1,
                                        bottom - top + 1};
    ++list.count;
    return list.items;
}

namespace {

void AppendVisiblePiece(int32_t left, int32_t top, int32_t right, int32_t bottom, void* data) {
    AppendVisibleRect(left, top, right, bottom, static_cast<cVisibleRectCollection*>(data));
}

} // namespace

void CollectVisibleRects(cAIRequester* requester, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                         int32_t sourceY, cFlushRectList& list) {
    const cDisplayRecord* display = GetMainDisplay();
    if ((display != nullptr && display->iconic != 0) || !IsRequesterValid(requester) || !requester->mShown)
        return;
    // The list is added to, not emptied. The collection can live on the stack because all
    // callbacks have run when ForEachUncoveredRect returns.
    cVisibleRectCollection collection{sourceX, sourceY, requester->mX + x, requester->mY + y, width, height, &list};
    // Starts at the next window in front; starting at the requester itself would make it cover its
    // own rectangle.
    ForEachUncoveredRect(requester->mFrontLink, collection.screenX, collection.screenY, width, height,
                         AppendVisiblePiece, &collection);
}

void cAIRequester::BlitImageInGadget(cAIRequester* requester, int32_t id, int32_t x, int32_t y, const cRGBABlock* image,
                                     int32_t sourceX, int32_t sourceY, int32_t width, int32_t height) {
    if (!IsRequesterValid(requester) || image == nullptr || !image->HasPixels())
        return;
    const cAIButton* gadget = FindGadget(requester, id);
    if (gadget == nullptr)
        return;
    // The gadget supplies only the origin: with the window at 100 and mX1 = 10, offset 0 lands on
    // 111.
    int64_t destX = int64_t(requester->mX) + gadget->mX1 + 1 + x;
    int64_t destY = int64_t(requester->mY) + gadget->mY1 + 1 + y;
    // Only the image's own pixels are read: a rectangle reaching past the image is cut, the destination moving with
    // its start.
    int64_t sx = sourceX, sy = sourceY, w = width, h = height;
    // A source start of -3 moves the destination 3 to the right and takes 3 off the width.
    if (sx < 0) {
        destX -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        destY -= sy;
        h += sy;
        sy = 0;
    }
    w = std::min<int64_t>(w, image->Width() - sx);
    h = std::min<int64_t>(h, image->Height() - sy);
    if (w <= 0 || h <= 0 || destX < INT32_MIN || destX > INT32_MAX || destY < INT32_MIN || destY > INT32_MAX)
        return;
    BlitUncovered(requester->mFrontLink, image, int32_t(sx), int32_t(sy), int32_t(destX), int32_t(destY), int32_t(w),
                  int32_t(h));
}

void cAIRequester::BlitToScreen(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!TakesPart(this))
        return;
    // Under the update lock the rectangle is only noted, in inclusive corners and not yet cut to
    // the window.
    if (mUpdateLock != 0) {
        AddDirtyRect(x, y, x + width - 1, y + height - 1);
        return;
    }
    // Only the window's own pixels are copied.
    const int32_t left = std::max(x, 0);
    const int32_t top = std::max(y, 0);
    // `right` and `bottom` are exclusive: x = -5 with width 100 in a window 20 wide gives left 0
    // and right 20.
    const int32_t right = int32_t(std::min<int64_t>(int64_t(x) + width, mWidth));
    const int32_t bottom = int32_t(std::min<int64_t>(int64_t(y) + height, mHeight));
    if (right <= left || bottom <= top)
        return;
    // The visible pieces of the rectangle are listed first and each is then copied from the back buffer.
    cDisplayRecord* display = GetMainDisplay();
    if (display == nullptr || mBackBuffer == nullptr || IsScreenLocked())
        return;
    // Only the rectangle is read: what the back buffer is owed elsewhere stays owed.
    const cRGBABlock* pixels = mBackBuffer.GetFor(left, top, right - 1, bottom - 1);
    if (!pixels->HasPixels())
        return;
    cFlushRectList pieces;
    InitVisibleRectList(pieces);
    // The position in the window doubles as the source position, as the back buffer uses the
    // window's coordinates. With a minimised main window the list stays empty and nothing is
    // copied.
    CollectVisibleRects(this, left, top, right - left, bottom - top, left, top, pieces);
    for (int32_t i = 0; i < pieces.count; ++i) {
        const cFlushRect& piece = pieces.items[i];
        cCopyArea area{piece.sourceX, piece.sourceY, piece.destX, piece.destY, piece.width, piece.height};
        if (ClipToScreen(display, area))
            BlitImage(pixels, area.sourceX, area.sourceY, display, area.x, area.y, area.width, area.height);
    }
    FreeVisibleRectList(pieces);
}

// Draws the composed picture directly on the screen and records the rectangle as owed to the back
// buffer, with `settle` and `owner` to make it good. Whenever a condition fails it returns false
// and records no debt.
bool cAIRequester::ShowStraight(const cRGBABlock& base, const cRGBABlock* over, const cOwedRect& rect,
                                tSettleOwed settle, void* owner) {
    cRGBABlock* pixels = mBackBuffer.Unsettled();
    if (settle == nullptr || pixels == nullptr || !pixels->HasPixels() || !IsRequesterValid(this) || !mOpen ||
        !mShown || !TakesPart(this) || mUpdateLock != 0 || mFlushHandler != DefaultFlushRect || mBin != nullptr ||
        (mParent != nullptr && mParentGadget != nullptr) || IsDimmedByModal() || IsScreenLocked())
        return false;
    if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 || int64_t(rect.x) + rect.width > mWidth ||
        int64_t(rect.y) + rect.height > mHeight || pixels->Width() != mWidth || pixels->Height() != mHeight)
        return false;
    cDisplayRecord* display = GetMainDisplay();
    if (display == nullptr || display->iconic != 0)
        return false;
    // Straight only when no window lies over any of it: the one visible piece is then the whole rectangle.
    cFlushRectList pieces;
    InitVisibleRectList(pieces);
    CollectVisibleRects(this, rect.x, rect.y, rect.width, rect.height, rect.x, rect.y, pieces);
    cCopyArea area{rect.x,     rect.y,     int32_t(int64_t(mX) + rect.x), int32_t(int64_t(mY) + rect.y),
                   rect.width, rect.height};
    // A single piece is not proof enough: a window over the right half also leaves one piece, only
    // narrower. If the list got no memory, its count is 0 and the direct way is refused.
    const bool whole = pieces.count == 1 && pieces.items[0].destX == area.x && pieces.items[0].destY == area.y &&
                       pieces.items[0].width == rect.width && pieces.items[0].height == rect.height;
    FreeVisibleRectList(pieces);
    // The clip serves as a test here: a rectangle reaching past the display comes back smaller or
    // shifted and is refused.
    if (!whole || !ClipToScreen(display, area) || area.width != rect.width || area.height != rect.height ||
        area.sourceX != rect.x || area.sourceY != rect.y)
        return false;
    if (!BlitComposedWhole(base, over, rect.sourceX, rect.sourceY, display, area.x, area.y, rect.width, rect.height))
        return false;
    // Recorded only after the blit has succeeded, so that a false result never leaves a debt
    // behind.
    mBackBuffer.Owe(rect, settle, owner);
    return true;
}

void DrawDragFrame(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Skipped while the screen is locked, as the erasing repaint is, so the inverting outline never stays behind.
    cDisplayRecord* display = GetMainDisplay();
    if (display == nullptr || IsScreenLocked())
        return;
    DrawScreenFocusRect(display, x, y, x + width - 1, y + height - 1);
}

void EraseDragFrame(int32_t x, int32_t y, int32_t width, int32_t height) {
    // One band of two pixels for each side: a frame at x = 20 with width 90 has its right side in
    // column 109, and the band repaints columns 109 and 110. The bands share the corners, which is
    // fine for a repaint, whereas inverting twice would not be.
    UncoverArea(nullptr, x, y, width + 1, 2);
    UncoverArea(nullptr, x + width - 1, y, 2, height + 1);
    UncoverArea(nullptr, x, y + height - 1, width + 1, 2);
    UncoverArea(nullptr, x, y, 2, height + 1);
}
