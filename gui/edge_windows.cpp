/*
 * Keeps the edge windows in a doubly linked list sorted by order and works out the room each one
 * gets from the windows before it. Free areas are not stored: each query starts from the main area
 * and narrows it by the current geometry of the open windows on the way. A relayout walks the list
 * from front to back and sends an event to each window whose rectangle should change; the window's
 * answer then feeds the queries for the windows behind it. Adding, removing or reordering a window
 * ends in a relayout, which does nothing while the layout is suspended.
 */
#include "gui/edge_windows.h"

#include <algorithm>
#include <vector>

#include "gui/interface_scale.h"
#include "gui/internal/requester_ref.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/toolkit_seams.h"

namespace {

constexpr uint32_t kEdgeCreationFlags = 0x1290E;
constexpr int32_t kEdgeLevel = 10000;
constexpr int32_t kMinMainWidth = 320;
constexpr int32_t kMinMainHeight = 240;

// Both are null when the list is empty. Code that unlinks an entry for good also deletes it.
cAIEdgeWindow* gHead = nullptr;
cAIEdgeWindow* gTail = nullptr;
int32_t gSuspend = 0;
// When null, the screen area is used.
tEdgeMainArea gMainArea = nullptr;

// Spaces the edges 256 apart, so small keys sort by edge first: left with key 7 gives 775, right
// with key 5 gives 1029. A key of 256 or more leaves its group: top with 900 gives 1156 and sorts
// behind both. A fill window gets no offset and needs a large key of its own to come last.
int32_t GroupOffset(int32_t edge) {
    switch (edge) {
    case kEdgeTop:
        return 256;
    case kEdgeBottom:
        return 512;
    case kEdgeLeft:
        return 768;
    case kEdgeRight:
        return 1024;
    default:
        return 0;
    }
}

// The comparisons with head and tail leave the list alone when the entry is not in it. Clearing
// the links makes a second call harmless and readies the entry for reinsertion.
void Unlink(cAIEdgeWindow* entry) {
    if (entry->prev != nullptr)
        entry->prev->next = entry->next;
    else if (gHead == entry)
        gHead = entry->next;
    if (entry->next != nullptr)
        entry->next->prev = entry->prev;
    else if (gTail == entry)
        gTail = entry->prev;
    entry->next = nullptr;
    entry->prev = nullptr;
}

// Before the first entry whose order is at least the new one's; at the tail when there is none.
void InsertByOrder(cAIEdgeWindow* entry) {
    cAIEdgeWindow* at = gHead;
    // The strict comparison stops at an equal order, so a new entry goes before existing ones of
    // the same order.
    while (at != nullptr && at->order < entry->order)
        at = at->next;
    if (at == nullptr) {
        entry->prev = gTail;
        entry->next = nullptr;
        if (gTail != nullptr)
            gTail->next = entry;
        else
            gHead = entry;
        gTail = entry;
        return;
    }
    entry->next = at;
    entry->prev = at->prev;
    if (at->prev != nullptr)
        at->prev->next = entry;
    else
        gHead = entry;
    at->prev = entry;
}

bool Takes(const cAIEdgeWindow* entry) {
    const cAIRequester* w = entry->window;
    // The window is null while it is still being created. Validity is asked before the members are
    // read, because the entry holds only a plain pointer.
    return w != nullptr && IsRequesterValid(w) && w->mShown && w->mOpen;
}

// A window above the docked level floats over the free area instead of taking room from it.
bool TakesRoom(const cAIEdgeWindow* entry) {
    return Takes(entry) && entry->window->mLevel >= kDockedLevel;
}

// The four edges are inclusive; mainWidth and mainHeight are the main area's size before it is
// widened.
struct cBounds {
    int32_t left, top, right, bottom;
    int32_t mainWidth, mainHeight;
};

cBounds StartBounds() {
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (gMainArea != nullptr)
        gMainArea(&x, &y, &width, &height);
    else
        GetScreenArea(&x, &y, &width, &height);
    width = std::max(width, kMinMainWidth);
    height = std::max(height, kMinMainHeight);
    const int32_t u2 = UiScale(2);
    // At a scale where 2 units are 2 pixels, a main area at 0, 30 of 800 x 500 gives left -2, top
    // 28, right 801 and bottom 531.
    return {x - u2, y - u2, x + width + u2 - 1, y + height + u2 - 1, width, height};
}

// Narrows the bounds by the room one window takes; windows overlap the frame on their inner side.
void NarrowBounds(cBounds& b, const cAIEdgeWindow* entry) {
    const cAIRequester* w = entry->window;
    switch (entry->edge) {
    case kEdgeTop:
        // The maximum here, like the minimum for the far edges, means a window can only shrink the
        // area, never give room back.
        b.top = std::max(b.top, w->mY + w->mInnerTop + w->mInnerHeight);
        break;
    case kEdgeBottom:
        // A window at y 426, 106 high, with a 3-pixel frame and an inner height of 100, gives 426
        // + 106 - 3 - 100 - 1 = 428, the row just above its inner area.
        b.bottom = std::min(b.bottom, w->mY + w->mHeight - w->mInnerTop - w->mInnerHeight - 1);
        break;
    case kEdgeLeft:
        b.left = std::max(b.left, w->mX + w->mWidth - w->mInnerLeft);
        break;
    case kEdgeRight:
        b.right = std::min(b.right, w->mX + w->mWidth - w->mInnerLeft - w->mInnerWidth - 1);
        break;
    default:
        // A fill window narrows nothing, so entries after it see the same bounds.
        break;
    }
}

// Null outputs are skipped. The size is capped at the main area plus 4 units but has no lower
// limit: it can come out zero or negative when the windows take more than there is.
void Result(const cBounds& b, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    const int32_t u4 = UiScale(4);
    if (x != nullptr)
        *x = b.left;
    if (y != nullptr)
        *y = b.top;
    if (width != nullptr)
        *width = std::min(b.mainWidth + u4, b.right - b.left + 1);
    if (height != nullptr)
        *height = std::min(b.mainHeight + u4, b.bottom - b.top + 1);
}

void RemoveEntryOf(cAIRequester* window) {
    cAIEdgeWindow* entry = FindEdgeWindow(window);
    if (entry == nullptr)
        return;
    // Unlinked before the relayout, so that the others are placed as if the window were gone.
    Unlink(entry);
    delete entry;
    RelayoutEdgeWindows();
}

} // namespace

cAIEdgeWindow* FindEdgeWindow(const cAIRequester* window) {
    // The pointer is compared but never followed, so a window in teardown can still be looked up.
    for (cAIEdgeWindow* entry = gHead; entry != nullptr; entry = entry->next)
        if (entry->window == window)
            return entry;
    return nullptr;
}

cAIEdgeWindow* GetFirstEdgeWindow() {
    return gHead;
}

bool GetEdgeFreeArea(const cAIEdgeWindow* entry, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    if (IsToolkitQuitting())
        return false;
    cBounds b = StartBounds();
    // Stops at the entry itself, so its own size and those behind it do not count. With null the
    // walk covers the whole list.
    for (const cAIEdgeWindow* e = gHead; e != nullptr && e != entry; e = e->next)
        if (TakesRoom(e))
            NarrowBounds(b, e);
    Result(b, x, y, width, height);
    return true;
}

bool GetFreeMainArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    if (IsToolkitQuitting())
        return false;
    cBounds b = StartBounds();
    for (const cAIEdgeWindow* e = gHead; e != nullptr; e = e->next) {
        // Of a run of windows stacked at one edge in one group, the last one reaches furthest in.
        const cAIEdgeWindow* n = e->next;
        // The group is the order divided by 256: left windows with orders 768 and 769 both give 3,
        // so the first is passed over.
        if (n != nullptr && n->edge == e->edge && (n->order >> 8) == (e->order >> 8))
            continue;
        if (TakesRoom(e))
            NarrowBounds(b, e);
    }
    Result(b, x, y, width, height);
    return true;
}

void RelayoutEdgeWindows() {
    if (IsToolkitQuitting() || gSuspend > 0)
        return;
    // A window's answer may remove entries: the walk follows a snapshot and skips what went away.
    std::vector<cRequesterRef> windows;
    for (cAIEdgeWindow* e = gHead; e != nullptr; e = e->next)
        if (e->window != nullptr && IsRequesterValid(e->window))
            windows.push_back({e->window, e->window->mSerial});
    for (const cRequesterRef& ref : windows) {
        if (!ref.StillThere())
            continue;
        // Looked up anew, since an earlier window's handler may have freed or replaced the entry.
        cAIEdgeWindow* entry = FindEdgeWindow(ref.requester);
        if (entry == nullptr || !Takes(entry))
            continue;
        int32_t x = 0, y = 0, w = 0, h = 0;
        // Asked for each window in turn, because the ones before it may just have moved.
        if (!GetEdgeFreeArea(entry, &x, &y, &w, &h))
            return;
        cAIRequester* window = entry->window;
        // A window keeps its thickness and takes the free extent along its edge; bottom and right
        // ones are set against the far end. With y 28, h 504 and a height of 106, the bottom
        // window goes to 28 + 504 - 106 = 426. A fill window takes the whole area.
        int32_t nx = x, ny = y, nw = w, nh = h;
        switch (entry->edge) {
        case kEdgeTop:
            nh = window->mHeight;
            break;
        case kEdgeBottom:
            ny = y + h - window->mHeight;
            nh = window->mHeight;
            break;
        case kEdgeLeft:
            nw = window->mWidth;
            break;
        case kEdgeRight:
            nx = x + w - window->mWidth;
            nw = window->mWidth;
            break;
        default:
            break;
        }
        // Windows already in place hear nothing, so repeating a settled layout sends no events.
        if (nx == window->mX && ny == window->mY && nw == window->mWidth && nh == window->mHeight)
            continue;
        // The frame's size stays fixed, so the inner size changes by as much as the outer one:
        // growing from 46 to 804 turns an inner width of 40 into 798. The rectangle lives on this
        // stack, and a handler must copy what it wants to keep.
        cAILayoutRect rect(nx + window->mInnerLeft, ny + window->mInnerTop,
                           window->mInnerWidth + (nw - window->mWidth), window->mInnerHeight + (nh - window->mHeight),
                           0, x, y, x + w - 1, y + h - 1);
        window->SendEvent(kEventEdgeLayout, &rect);
    }
    // Comes after the loop, when the edge windows have had their chance to move.
    FitMaximisedRequesters();
}

cAIRequester* CreateEdgeWindow(int32_t edge, int32_t key, int32_t width, int32_t height, tAIEdgeCallback callback) {
    return CreateEdgeWindowEx(edge, key, width, height, callback, 0);
}

cAIRequester* CreateEdgeWindowEx(int32_t edge, int32_t key, int32_t width, int32_t height, tAIEdgeCallback callback,
                                 uint32_t extra) {
    auto* entry = new cAIEdgeWindow();
    entry->edge = edge;
    int32_t x = 0, y = 0, w = 0, h = 0;
    // Null asks for the room left by the whole list, a first position that the relayout below
    // corrects. Once quitting was requested, this fails before the entry is linked.
    if (!GetEdgeFreeArea(nullptr, &x, &y, &w, &h)) {
        delete entry;
        return nullptr;
    }
    entry->order = key + GroupOffset(edge);
    // Linked before its window exists; until the pointer is set below, layouts pass over the
    // entry.
    InsertByOrder(entry);

    const int32_t u = UiScale(1);
    int32_t px = x + u;
    int32_t py = y + u;
    // With scale 1, y 28, h 504 and height 100 this is 532 - 101 = 431, one unit clear of the far
    // end.
    if (edge == kEdgeBottom)
        py = y + h - (height + 1) * u;
    else if (edge == kEdgeRight)
        px = x + w - (width + 1) * u;
    const int32_t pw = width > 0 ? width * u : w - 2 * u;
    const int32_t ph = height > 0 ? height * u : h - 2 * u;

    cAIRequester* window = CreateRequesterXYEx(px, py, std::max(pw, 1), std::max(ph, 1), extra | kEdgeCreationFlags,
                                               cWString(), callback, extra, kEdgeLevel);
    if (window == nullptr) {
        // No relayout is needed here, as an entry without a window took no room.
        Unlink(entry);
        delete entry;
        return nullptr;
    }
    entry->window = window;
    RelayoutEdgeWindows();
    // The relayout runs window callbacks, which may destroy this window; validity is therefore
    // asked again before each use, and the caller gets null if it is gone.
    if (IsRequesterValid(window))
        cAIRequester::EndUpdate(window);
    return IsRequesterValid(window) ? window : nullptr;
}

void RemoveEdgeWindow(cAIRequester* window) {
    if (window == nullptr || FindEdgeWindow(window) == nullptr)
        return;
    RemoveEntryOf(window);
    // The relayout inside the removal can run callbacks too, so the window is checked again. It is
    // not destroyed here, only taken off the list.
    if (IsRequesterValid(window))
        SendActivationOnRemoval(window);
}

void SetEdgeWindowOrder(cAIRequester* window, int32_t key) {
    cAIEdgeWindow* entry = FindEdgeWindow(window);
    if (entry == nullptr)
        return;
    // Taken out before its order changes, so the list stays sorted while the new place is
    // searched.
    Unlink(entry);
    entry->order = key;
    InsertByOrder(entry);
    RelayoutEdgeWindows();
}

cAIRequester* CreateDockedRequester(int32_t edge, int32_t order, int32_t width, int32_t height,
                                    tAIEdgeCallback callback, uint32_t flags) {
    return CreateEdgeWindowEx(edge, order, width, height, callback, flags);
}

void SetDockedRequesterOrder(cAIRequester* window, int32_t order) {
    if (const cAIEdgeWindow* entry = FindEdgeWindow(window); entry != nullptr)
        SetEdgeWindowOrder(window, order + GroupOffset(entry->edge));
}

bool GetDockedRequesterFreeArea(const cAIRequester* window, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    const cAIEdgeWindow* entry = FindEdgeWindow(window);
    return entry != nullptr && GetEdgeFreeArea(entry, x, y, width, height);
}

void SuspendEdgeLayout() {
    ++gSuspend;
}

void ResumeEdgeLayout() {
    // Calls nest, and the count stops at 0. If a surplus resume left it at -1, the next suspend
    // would only bring it to 0 and the layout would keep running.
    gSuspend = std::max(0, gSuspend - 1);
}

bool IsEdgeLayoutSuspended() {
    return gSuspend > 0;
}

void SetEdgeMainAreaHook(tEdgeMainArea hook) {
    // Takes effect at the next query; windows already placed stay put until a relayout.
    gMainArea = hook;
}

void InstallEdgeWindowSeams() {
    cToolkitSeams seams;
    seams.relayoutEdgeWindows = RelayoutEdgeWindows;
    // The window's own teardown tells the maximise mode afterwards.
    seams.removeEdgeWindow = RemoveEntryOf;
    SetToolkitSeams(seams);
}

void ResetEdgeWindows() {
    // Frees the entries only: their windows live on, and no relayout is made.
    while (gHead != nullptr) {
        cAIEdgeWindow* entry = gHead;
        Unlink(entry);
        delete entry;
    }
    gSuspend = 0;
    gMainArea = nullptr;
}
