/*
 * Places a small popup around an anchor rectangle and fills it with text lines, link lines and an
 * optional arrow. ShowAt does the main work in a fixed order: clone the content, create the
 * requester, measure the lines, let PlaceCallout choose a side of the anchor, resize, open, then
 * add the gadgets. ShowAtGadget turns a gadget into an anchor, while Notify makes a one-pixel
 * anchor below the notifications already open; both end in ShowAt. Notify also enters the object
 * in the shared open list, and Close takes it out together with the requester and the lines.
 */
#include "gui/notifications.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry.h"
#include "foundation/wide_string_list.h"
#include "gui/color_scheme.h"
#include "gui/icon_theme.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/requester.h"
#include "gui/small_windows.h"
#include "image/rgba_block.h"
#include "shell/desktop_services.h"

namespace {

constexpr int32_t kItemHeight = 17;
// A line of 17 units plus a gap of 2; ShowAt's height sum counts on the same gap.
constexpr int32_t kItemStep = 19;
constexpr int32_t kArrowGadget = 10;
constexpr int32_t kFirstItemGadget = 1000;
constexpr int32_t kNotificationTextColor = 6;
constexpr int32_t kNotificationBackgroundColor = 5;

// Holds plain pointers it does not own: Notify adds an object, and Close or a ShowAt that cannot
// open takes it out, so a destroyed notification leaves no stale entry.
cPointerArray& OpenList() {
    static cPointerArray list;
    return list;
}

// A line's width in interface units: 5 % more than its text, so the centred text keeps a margin.
int32_t LineWidth(const cWString& text) {
    // The length is rounded up to whole units before the 5 % is added, and the product is cut
    // down: 100 units become 105, 50 become 52.
    const int32_t units = UiUnscaleCeil(MeasureText(text.Text(), text.Length()));
    return int32_t(units * 1.05);
}

void AddStaticLine(cAIRequester* requester, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                   const cWString& text) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    requester->AddTextAligned(id, rect, text, 0);
    requester->SetGadgetTextColor(id, GetColorScheme().GetColor(kNotificationTextColor), true);
}

// The candidates tried for each preferred placement, best first.
constexpr int8_t kCandidates[16][16] = {
    {0, 13, 14, 15, 12, 3, 2, 1, 4, 9, 10, 11, 8, 7, 6, 5}, {1, 3, 11, 9, -1},
    {2, 3, 0, 1, 4, 10, 9, 12, 11, 8, 14, 13, 15, 6, 7, 5}, {3, 1, 9, 11, -1},
    {4, 7, 6, 5, 8, 1, 2, 3, 0, 11, 10, 9, 12, 13, 14, 15}, {5, 7, 15, 13, -1},
    {6, 7, 4, 5, 8, 14, 13, 0, 15, 12, 2, 3, 1, 10, 9, 11}, {7, 5, 13, 15, -1},
    {8, 5, 6, 7, 4, 11, 10, 9, 12, 1, 2, 3, 0, 15, 14, 13}, {9, 11, 3, 1, -1},
    {10, 9, 12, 11, 8, 2, 3, 0, 1, 4, 14, 15, 13, 6, 5, 7}, {11, 9, 1, 3, -1},
    {12, 15, 14, 13, 0, 9, 10, 11, 8, 3, 2, 1, 4, 5, 6, 7}, {13, 15, 7, 5, -1},
    {14, 13, 0, 15, 12, 6, 7, 4, 5, 8, 2, 1, 3, 10, 11, 9}, {15, 13, 5, 7, -1},
};

// Whether a placement's position stays on the monitor on the sides that placement can leave.
bool Fits(int32_t placement, int32_t x, int32_t y, int32_t pw, int32_t ph, int32_t l, int32_t t, int32_t r, int32_t b) {
    const bool left = x >= l;
    const bool top = y >= t;
    const bool right = x + pw <= r;
    const bool bottom = y + ph - 1 <= b;
    // A side is tested only where the popup can stick out past the anchor. Placement 1 shares the
    // anchor's left edge and grows up and to the right, so top and right matter; placement 2 is
    // centred and can overhang on both sides, so left and right are both tested.
    switch (placement) {
    case 0:
    case 3:
    case 13:
        return left && top;
    case 1:
    case 4:
        return top && right;
    case 2:
        return top && left && right;
    case 5:
        return right && bottom;
    case 6:
        return right && top && bottom;
    case 7:
        return right && top;
    case 8:
    case 11:
        return bottom && right;
    case 9:
    case 12:
        return bottom && left;
    case 10:
        return bottom && left && right;
    case 14:
        return left && top && bottom;
    case 15:
        return left && bottom;
    default:
        return false;
    }
}

// Private arrow images: rotated about the centre (nearest pixel), or mirrored.
cRGBABlock* RotatedCopy(const cRGBABlock* source, double degrees) {
    auto* image = new cRGBABlock(source->Width(), source->Height());
    const double angle = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double cx = (source->Width() - 1) / 2.0;
    const double cy = (source->Height() - 1) / 2.0;
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x) {
            // The source pixel that lands on (x, y) under the rotation.
            const double dx = x - cx;
            const double dy = y - cy;
            // Works backwards from each target pixel to its source, so the rotated image has no
            // holes. With rows running downwards a positive angle turns clockwise: at 90 degrees
            // the target pixel just below the centre (dx 0, dy 1) reads the source pixel just
            // right of it.
            const int32_t sx = int32_t(std::lround(cx + c * dx + s * dy));
            const int32_t sy = int32_t(std::lround(cy - s * dx + c * dy));
            if (sx >= 0 && sy >= 0 && sx < source->Width() && sy < source->Height())
                image->Pixels()[int64_t(y) * image->Width() + x] = source->Pixels()[int64_t(sy) * source->Width() + sx];
        }
    return image;
}

cRGBABlock* MirroredCopy(const cRGBABlock* source, bool topToBottom) {
    auto* image = new cRGBABlock(source->Width(), source->Height());
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x) {
            const int32_t sx = topToBottom ? x : source->Width() - 1 - x;
            const int32_t sy = topToBottom ? source->Height() - 1 - y : y;
            image->Pixels()[int64_t(y) * image->Width() + x] = source->Pixels()[int64_t(sy) * source->Width() + sx];
        }
    return image;
}

// The arrow pointing from the callout toward its anchor, or null without the icons.
cRGBABlock* ArrowImage(int32_t placement) {
    const cRGBABlock* collapsed = LoadThemeIcon(cWString(u"SystemCollapsed.dip"));
    const cRGBABlock* expanded = LoadThemeIcon(cWString(u"SystemUncollapsed.dip"));
    // Two icons serve sixteen placements. Above the anchor the collapsed icon is used as it is,
    // below it upside down; to the left the expanded icon, to the right its mirror image; the four
    // corners turn the collapsed icon by 45 or 135 degrees either way.
    switch (placement) {
    case 0:
        return collapsed != nullptr ? RotatedCopy(collapsed, 45) : nullptr;
    case 4:
        return collapsed != nullptr ? RotatedCopy(collapsed, -45) : nullptr;
    case 8:
        return collapsed != nullptr ? RotatedCopy(collapsed, -135) : nullptr;
    case 12:
        return collapsed != nullptr ? RotatedCopy(collapsed, 135) : nullptr;
    case 1:
    case 2:
    case 3:
        return cRGBABlock::Clone(collapsed);
    case 9:
    case 10:
    case 11:
        return collapsed != nullptr ? MirroredCopy(collapsed, true) : nullptr;
    case 5:
    case 6:
    case 7:
        return expanded != nullptr ? MirroredCopy(expanded, false) : nullptr;
    default:
        return cRGBABlock::Clone(expanded);
    }
}

} // namespace

// The numbers run clockwise from the corner above left of the anchor: 1 to 3 lie above it from
// left to right, 5 to 7 at its right from top to bottom, 9 to 11 below it from right to left, 13
// to 15 at its left from bottom to top, and 0, 4, 8 and 12 are the corners. Another number puts
// the popup on the anchor's own top-left corner.
void CalloutPosition(int32_t placement, int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t pw, int32_t ph,
                     int32_t* x, int32_t* y) {
    int32_t px = 0;
    int32_t py = 0;
    switch (placement) {
    case 0:
        px = ax - pw;
        py = ay - ph;
        break;
    case 1:
        px = ax;
        py = ay - ph;
        break;
    case 2:
        px = ax + aw / 2 - pw / 2;
        py = ay - ph;
        break;
    case 3:
        px = ax + aw - pw;
        py = ay - ph;
        break;
    case 4:
        px = ax + aw;
        py = ay - ph;
        break;
    case 5:
        px = ax + aw;
        py = ay;
        break;
    case 6:
        px = ax + aw;
        py = ay + ah / 2 - ph / 2;
        break;
    case 7:
        px = ax + aw;
        py = ay + ah - ph;
        break;
    case 8:
        px = ax + aw;
        py = ay + ah;
        break;
    case 9:
        px = ax + aw - pw;
        py = ay + ah;
        break;
    case 10:
        px = ax + aw / 2 - pw / 2;
        py = ay + ah;
        break;
    case 11:
        px = ax;
        py = ay + ah;
        break;
    case 12:
        px = ax - pw;
        py = ay + ah;
        break;
    case 13:
        px = ax - pw;
        py = ay + ah - ph;
        break;
    case 14:
        px = ax - pw;
        py = ay + ah / 2 - ph / 2;
        break;
    case 15:
        px = ax - pw;
        py = ay;
        break;
    default:
        px = ax;
        py = ay;
        break;
    }
    *x = px;
    *y = py;
}

int32_t PlaceCallout(int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t preferred, int32_t pw, int32_t ph,
                     int32_t* x, int32_t* y) {
    int32_t l = 0;
    int32_t t = 0;
    int32_t w = 0;
    int32_t h = 0;
    GetMonitorArea(ax, ay, l, t, w, h);
    const int32_t r = l + w - 1;
    const int32_t b = t + h - 1;
    if (preferred >= 0 && preferred < 16)
        for (const int8_t candidate : kCandidates[preferred]) {
            // Ends a short row. The entries after the -1 are zero, so without this stop the loop
            // would go on to try placement 0.
            if (candidate < 0)
                break;
            CalloutPosition(candidate, ax, ay, aw, ah, pw, ph, x, y);
            if (Fits(candidate, *x, *y, pw, ph, l, t, r, b))
                return candidate;
        }
    // Nothing fitted, and x and y may still hold the last rejected trial, so the preferred
    // position is computed again.
    CalloutPosition(preferred, ax, ay, aw, ah, pw, ph, x, y);
    return preferred;
}

const cPointerArray& OpenNotifications() {
    return OpenList();
}

namespace nAITools {

cNotification::cContent::~cContent() {
    Clear();
}

void cNotification::cContent::AddText(const cWString& text) {
    cWStringList pieces;
    text.Split(pieces, cWString(u"\n"));
    for (int32_t i = 0; i < pieces.Count(); ++i)
        mItems.Append(new cInputText(pieces[i]));
}

void cNotification::cContent::AddUrl(const cWString& url, const cWString& label) {
    mItems.Append(new cInputUrl(url, label));
}

void cNotification::cContent::Clear() {
    for (int32_t i = 0; i < mItems.Count(); ++i)
        delete Item(i);
    mItems.RemoveAt(0, mItems.Count());
}

cNotification::~cNotification() {
    Close();
}

void cNotification::Close() {
    if (mRequester != nullptr) {
        // The member is cleared before the deletion starts, so code that runs during it finds the
        // notification already closed.
        cAIRequester* requester = mRequester;
        mRequester = nullptr;
        // The callback must not close us a second time while the requester goes away.
        cAIRequester::SetUserData(requester, nullptr);
        if (IsRequesterValid(requester))
            cAIRequester::Delete(requester);
    }
    mContent.Clear();
    OpenList().Remove(this);
}

// The anchor is in screen pixels, while the rectangles built here are in interface units, hence
// the UiScale calls on the pixel values. Success, empty content and a failed creation all return
// 0; mRequester tells whether a window is open.
int32_t cNotification::ShowAt(int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t preferred,
                              const cContent& content) {
    if (mRequester != nullptr)
        return 0;
    // Passing the object's own mContent is allowed: clearing it first would delete the very lines
    // to be shown. Other content is cloned, so the caller can discard it after the call.
    if (&content != &mContent) {
        mContent.Clear();
        for (int32_t i = 0; i < content.Count(); ++i)
            mContent.mItems.Append(content.Item(i)->Clone());
    }
    const int32_t count = mContent.Count();
    // Notify has listed the object before this point, so an exit without a window must take the
    // entry out again.
    if (count == 0) {
        OpenList().Remove(this);
        return 0;
    }

    cIntRect rect;
    rect.Set(0, 0, 191, 191);
    cAIRequester* requester = CreateChildRequester(rect, 0xE, cWString(), ItemPanelEventCallback);
    if (requester == nullptr) {
        OpenList().Remove(this);
        return 0;
    }
    mRequester = requester;
    cAIRequester::SetUserData(requester, this);
    cAIRequester::SetLevel(requester, -2);
    requester->mBackgroundColor = GetColorScheme().GetColor(kNotificationBackgroundColor);
    requester->mOwnBackground = true;

    int32_t widest = 0;
    int32_t heights = 0;
    for (int32_t i = 0; i < count; ++i) {
        widest = std::max(widest, mContent.Item(i)->Width());
        heights += mContent.Item(i)->Height();
    }
    // Two lines of 17 units give a height of 2 * 2 + 34 + 7 = 45. The gadgets are later set at a
    // fixed step of 19, so this sum matches them only as long as Height returns 17.
    rect.Set(0, 0, widest + 12, 2 * count + heights + 7);
    requester->SetRect(rect);

    int32_t x = 0;
    int32_t y = 0;
    // Needs the outer size in pixels, so it must come after SetRect. The arrow's strip is not
    // counted yet.
    const int32_t placement = PlaceCallout(ax, ay, aw, ah, preferred, requester->mWidth, requester->mHeight, &x, &y);
    int32_t width = requester->mInnerWidth;
    int32_t height = requester->mInnerHeight;
    // Placements that line up with an edge of the anchor are pushed a little past that edge: 1 and
    // 11 share the left edge and move left, 3 and 9 move right, 5 and 15 up, 7 and 13 down.
    if (placement == 1 || placement == 11)
        x -= UiScale(7);
    else if (placement == 3 || placement == 9)
        x += UiScale(7);
    else if (placement == 5 || placement == 15)
        y -= UiScale(6);
    else if (placement == 7 || placement == 13)
        y += UiScale(5);
    // Makes room for the arrow on the side facing the anchor. Below or to the right the popup just
    // grows away from the anchor; above or to the left it must also move by the same amount, or it
    // would grow over the anchor. The last branch takes 0 and 12 to 15.
    if (mArrow) {
        if (placement >= 1 && placement <= 3) {
            y -= UiScale(19);
            height += UiScale(19);
        } else if (placement >= 9 && placement <= 11) {
            height += UiScale(19);
        } else if (placement >= 4 && placement <= 8) {
            width += UiScale(20);
        } else {
            x -= UiScale(20);
            width += UiScale(20);
        }
    }
    mPlacement = placement;
    // The placement gave the outer corner, but this call takes the inner area, so the border
    // offsets are added.
    requester->SetBoundsChecked(x + requester->mInnerLeft, y + requester->mInnerTop, width, height);
    requester->Open();

    const cIntRect area = requester->GetRect(3);
    int32_t itemX = area.x;
    int32_t itemY = area.y;
    int32_t itemWidth = area.width;
    if (mArrow) {
        cIntRect arrow;
        const int32_t right = area.x + area.width - 17;
        const int32_t bottom = area.y + area.height - 17;
        // The arrow goes to the corner or edge nearest the anchor: a popup above left of it (0)
        // has the arrow at the bottom right. Lines beside the arrow lose 20 units of width, 17 for
        // the arrow and 3 as a gap.
        switch (placement) {
        case 0:
            arrow.Set(right, bottom, 17, 17);
            itemWidth -= 20;
            break;
        case 4:
            arrow.Set(area.x, bottom, 17, 17);
            itemX += 20;
            itemWidth -= 20;
            break;
        case 8:
            arrow.Set(area.x, area.y, 17, 17);
            itemX += 20;
            itemWidth -= 20;
            break;
        case 12:
            arrow.Set(right, area.y, 17, 17);
            itemWidth -= 20;
            break;
        // Above the anchor the arrow's row follows the lines: with two lines it starts 38 units
        // down. Placements 9 to 11 have the arrow first and shift the lines down by one step
        // instead.
        case 1:
            arrow.Set(area.x, area.y + count * kItemStep, 17, 17);
            break;
        case 2:
            arrow.Set(area.x, area.y + count * kItemStep, area.width, 17);
            break;
        case 3:
            arrow.Set(right, area.y + count * kItemStep, 17, 17);
            break;
        case 9:
            arrow.Set(right, area.y, 17, 17);
            itemY += kItemStep;
            break;
        case 10:
            arrow.Set(area.x, area.y, area.width, 17);
            itemY += kItemStep;
            break;
        case 11:
            arrow.Set(area.x, area.y, 17, 17);
            itemY += kItemStep;
            break;
        case 5:
            arrow.Set(area.x, area.y, 17, 17);
            itemX += 20;
            itemWidth -= 20;
            break;
        case 6:
            arrow.Set(area.x, area.y, 17, area.height);
            itemX += 20;
            itemWidth -= 20;
            break;
        case 7:
            arrow.Set(area.x, bottom, 17, 17);
            itemX += 20;
            itemWidth -= 20;
            break;
        case 13:
            arrow.Set(right, bottom, 17, 17);
            itemWidth -= 20;
            break;
        case 14:
            arrow.Set(right, area.y, 17, area.height);
            itemWidth -= 20;
            break;
        default:
            arrow.Set(right, area.y, 17, 17);
            itemWidth -= 20;
            break;
        }
        requester->AddText(kArrowGadget, arrow, cWString());
        if (cRGBABlock* image = ArrowImage(placement))
            cAIRequester::SetGadgetImage(requester, kArrowGadget, image, 0);
    }
    for (int32_t i = 0; i < count; ++i, itemY += kItemStep)
        mContent.Item(i)->CreateGadget(requester, kFirstItemGadget + i, itemX, itemY, itemWidth, kItemHeight);
    requester->FlushRect(0, 0, requester->mWidth, requester->mHeight);
    return 0;
}

int32_t cNotification::ShowAtGadget(cAIRequester* requester, int32_t id, int32_t preferred, const cContent& content) {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    if (requester == nullptr || requester->GadgetToScreen(id, 0, 0, &x, &y) == 0 ||
        cAIRequester::GetGadgetSize(requester, id, &width, &height) == 0)
        return 0;
    return ShowAt(x, y, width, height, preferred, content);
}

int32_t cNotification::Notify(int32_t preferred, const cContent& content) {
    int32_t px = 0;
    int32_t py = 0;
    GetPointerPosition(px, py);
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    GetMonitorArea(px, py, left, top, width, height);
    int32_t y = top;
    for (int32_t i = 0; i < OpenList().Count(); ++i) {
        const auto* other = static_cast<const cNotification*>(OpenList()[i]);
        if (other != this && other->mRequester != nullptr)
            y = std::max(y, other->mRequester->mY + other->mRequester->mHeight);
    }
    // A second Notify on an open notification must not list it twice; ShowAt then leaves its
    // window and lines unchanged. The entry is made first because ShowAt removes it again when
    // nothing can be shown.
    if (OpenList().IndexOf(this) < 0)
        OpenList().Append(this);
    mArrow = false;
    // The anchor is one pixel high, so with placement 10 the popup starts one pixel below y: if
    // the lowest one ends at 40, the next starts at 41.
    return ShowAt(left + width / 2, y, 1, 1, preferred, content);
}

cNotification::cContent::cInput* cInputText::Clone() const {
    auto* copy = new cInputText(mText);
    copy->mGadgetId = mGadgetId;
    return copy;
}

int32_t cInputText::Width() const {
    return LineWidth(mText);
}

void cInputText::CreateGadget(cAIRequester* requester, int32_t id, int32_t x, int32_t y, int32_t width,
                              int32_t height) {
    mGadgetId = id;
    AddStaticLine(requester, id, x, y, width, height, mText);
}

cNotification::cContent::cInput* cInputUrl::Clone() const {
    auto* copy = new cInputUrl(mUrl, mLabel);
    copy->mGadgetId = mGadgetId;
    return copy;
}

int32_t cInputUrl::Width() const {
    return LineWidth(mLabel);
}

void cInputUrl::CreateGadget(cAIRequester* requester, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    mGadgetId = id;
    AddStaticLine(requester, id, x, y, width, height, mLabel);
    requester->SetGadgetLabelAlign(id, 0x100, mLabel);
    requester->SetGadgetUserValue(id, 3);
}

// Opens the address when the pointer event names this line's gadget. It returns 0 even then, so
// the event does not count as consumed and the click can still close the notification.
int32_t cInputUrl::Event(cAIRequester*, uint32_t code, void* data) {
    if (code == 201 && data != nullptr && static_cast<const cAIPointerEvent*>(data)->gadget == mGadgetId)
        OpenWithShell(mUrl);
    return 0;
}

} // namespace nAITools
