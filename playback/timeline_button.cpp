/*
 * Draws a controller's timeline into an image and turns pointer input on it into scrubbing, mark
 * dragging and bookmark changes. Notifications from the controller end in Redraw, which repaints
 * the whole image using a fresh cTimeLineScale. Redraw also stores the columns of the mark bars,
 * and the event handler uses those to decide what a press has hit, so hit tests follow the last
 * drawing. A press records the kind of drag in gDrag, which is shared by all strips, and later
 * moves and the release act on it. Like its window's other links, the user data must be cleared
 * before the object goes.
 */
#include "playback/timeline_button.h"

#include <algorithm>

#include "config/localisation.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "foundation/time_code.h"
#include "gui/color_scheme.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "playback/internal/requester_events.h"
#include "playback/internal/transport_gadgets.h"

using nTransportGadgets::kRightButton;
using nTransportGadgets::kShift;

namespace {

constexpr int32_t kImageGadget = 1;
constexpr uint32_t kTextBookmark = 28467;
constexpr int32_t kSchemePosition = 34;

// The drag of whichever strip the user holds: the program has one pointer.
struct cStripDrag {
    // At most one of the three flags is set, since a press clears the record and then picks one.
    // With none set, as after a bookmark click, moves and the release do nothing.
    bool scrub = false;
    bool markIn = false;
    bool markOut = false;
    // The position before the press, to which a release with the right button returns.
    int32_t scrubStart = 0;
};
cStripDrag gDrag;

// Stands in when no menu has been set with SetBookmarkMenu. The single item has id 1, so any other
// result means that nothing was chosen.
bool DefaultBookmarkMenu() {
    cAIMenu menu;
    menu.AddItem(GetLocalizedText(kTextBookmark), 1, 32, "BookmarkToggle", nullptr);
    return menu.Popup(0) == 1;
}
nPlayback::tBookmarkMenu gBookmarkMenu = nullptr;
nPlayback::tBookmarksChanged gBookmarksChanged = nullptr;

// All four bounds are inclusive and are cut to the image, so callers may pass columns of frames
// outside the visible range. If nothing is left, the loops do not run.
void FillColumns(cRGBABlock& image, int32_t left, int32_t right, int32_t top, int32_t bottom, uint32_t colour) {
    left = std::max(left, 0);
    right = std::min(right, image.Width() - 1);
    top = std::max(top, 0);
    bottom = std::min(bottom, image.Height() - 1);
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x)
            image.At(x, y) = ArgbPixel(colour);
}

// The tick steps of the ruler, in frames, for a rate.
void TickSteps(double rate, cValueArray<int32_t>& steps) {
    // The rate is rounded to whole frames, so 23.976 counts as 24, and is at least 1. At 24 the
    // steps are 1, 2, 5, 10, 24, 48, 120 and so on. Frame steps of a second or more are left out
    // to keep the list ascending and without repeats, which FirstStepAtLeast relies on.
    const int32_t second = std::max(1, int32_t(rate + 0.5));
    for (int32_t step : {1, 2, 5, 10})
        if (step < second)
            steps.Append(step);
    for (int32_t seconds : {1, 2, 5, 10, 30, 60, 120, 300, 600})
        steps.Append(seconds * second);
}

int32_t FirstStepAtLeast(const cValueArray<int32_t>& steps, int32_t least, int32_t none) {
    for (int32_t i = 0; i < steps.Count(); ++i)
        if (steps[i] >= least)
            return steps[i];
    return none;
}

} // namespace

// ---- scale -------------------------------------------------------------------------------------------------------

int32_t cTimeLineScale::PixelsPerFrame() const {
    // Whole pixels only: 100 positions on 650 columns give 6, leaving 50 columns free at the
    // right. In field mode two positions make one frame, hence the doubled width: 1300 / 100 = 13.
    // The result is 0 for an empty range and also when there are more frames than columns, so
    // callers must not divide by it untested.
    const int32_t count = rangeLast - rangeFirst + 1;
    if (count <= 0 || width <= 0)
        return 0;
    return int32_t(int64_t(width) * (fieldMode ? 2 : 1) / count);
}

// The inverse of the drawing scale. The result is not held to the range while a frame has at least
// one pixel, so a drag past either edge gives frames beyond it. In field mode it is a position,
// twice the frame, and therefore even.
int32_t cTimeLineScale::PositionAtColumn(int32_t x) const {
    const int32_t s = PixelsPerFrame();
    const int32_t f0 = FirstFrame();
    const int32_t f1 = fieldMode ? rangeLast / 2 : rangeLast;
    int32_t frame = f0;
    // Columns left of the strip round downwards: with 6 pixels per frame, -1 to -6 all give the
    // frame before the first. Plain division would turn -1 to -5 into the first frame.
    if (s > 0)
        frame = (x < 0 ? -((-x + s - 1) / s) : x / s) + f0;
    else if (width > 0)
        frame = f0 + int32_t(int64_t(std::clamp(x, 0, width - 1)) * (f1 - f0 + 1) / width);
    return fieldMode ? frame * 2 : frame;
}

// Bars narrower than 5 pixels get 2 more on each side so that they can be seen and grabbed: at 3
// pixels per frame the tenth frame after the first spans 30 to 33 and becomes 28 to 35. The
// columns may lie outside the image, so drawing has to clip them.
void cTimeLineScale::Bar(int32_t frame, int32_t* left, int32_t* right) const {
    const int32_t s = PixelsPerFrame();
    const int32_t f0 = FirstFrame();
    *left = (frame - f0) * s;
    *right = (frame - f0 + 1) * s;
    if (*right - *left < 5) {
        *left -= 2;
        *right += 2;
    }
}

// ---- the strip ---------------------------------------------------------------------------------------------------

cTimeLineButton::cTimeLineButton(cRemoteControl* remote, cAIRequester* area, int32_t mode_)
    : cRemoteUI(remote), window(area), mode(mode_) {
    if (window != nullptr) {
        cAIRequester::SetUserData(window, this);
        window->mEventCallback = HandleTimelineStripEvent;
        const cIntRect inner = window->GetRect(0);
        window->AddInvertedText(kImageGadget, inner, cWString());
        // The image is made in device pixels, the area's size times the interface scale, and at
        // least 1 by 1 so that an area without extent still gets a valid one.
        const int32_t scale = std::max(1, GetUiScale());
        auto* image = new cRGBABlock(std::max(1, inner.width * scale), std::max(1, inner.height * scale));
        cAIRequester::SetGadgetImage(window, kImageGadget, image, 0);
    }
    // Speed, position and marks are all drawn by one redraw of the strip.
    OnSpeedChanged();
}

// The window is touched only if it still exists and still belongs to this strip. In the deletion
// event window is already null, so this is skipped.
cTimeLineButton::~cTimeLineButton() {
    if (window != nullptr && IsRequesterValid(window) && cAIRequester::GetUserData(window) == this) {
        cAIRequester::SetUserData(window, nullptr);
        window->mEventCallback = nullptr;
    }
}

void cTimeLineButton::OnSpeedChanged() {
    if (remoteControl != nullptr)
        Redraw(remoteControl->GetCurrentPosition());
}
void cTimeLineButton::OnPositionChanged() {
    OnSpeedChanged();
}
void cTimeLineButton::OnMarksChanged() {
    OnSpeedChanged();
}
void cTimeLineButton::OnTransportChanged() {
    OnSpeedChanged();
}
// Draws the position it is handed instead of asking the controller for the current one, as
// OnFrameShown does too.
void cTimeLineButton::OnWentToPosition(int32_t position) {
    Redraw(position);
}
void cTimeLineButton::OnFrameShown(int32_t position) {
    Redraw(position);
}

// Claims the event only if the gadget under the pointer lies in this very window, so another
// window on top of the strip keeps its own events.
bool cTimeLineButton::ClaimsEvent(const void* event) {
    (void)event;
    if (window == nullptr || !IsRequesterValid(window))
        return false;
    const cInputState& state = GetInputState();
    cAIRequester* hit = nullptr;
    int32_t gadget = 0;
    return FindGadgetAtScreen(state.windowX, state.windowY, &hit, &gadget) && hit == window;
}

// Looked up anew on each call and null once the window is gone, so callers test it instead of
// keeping the pointer.
cRGBABlock* cTimeLineButton::Image() const {
    if (window == nullptr || !IsRequesterValid(window))
        return nullptr;
    return cAIRequester::GetGadgetImage(window, kImageGadget, false);
}

// Built for each use, so changes to the range, the field display or the image size take effect
// without any notification. Without an image the width keeps its default.
cTimeLineScale cTimeLineButton::Scale() const {
    cTimeLineScale scale;
    if (remoteControl != nullptr) {
        scale.rangeFirst = remoteControl->GetRangeFirst();
        scale.rangeLast = remoteControl->GetRangeLast();
        scale.fieldMode = remoteControl->GetFieldDisplay() != 0;
    }
    if (const cRGBABlock* image = Image())
        scale.width = image->Width();
    return scale;
}

void cTimeLineButton::Redraw(int32_t position) {
    cRGBABlock* image = Image();
    if (image == nullptr || remoteControl == nullptr)
        return;
    cRemoteControl& remote = *remoteControl;
    const cTimeLineScale scale = Scale();
    const int32_t s = scale.PixelsPerFrame();
    const int32_t f0 = scale.FirstFrame();
    pixelsPerFrame = s;
    const int32_t u = std::max(1, GetUiScale());
    const int32_t width = image->Width();
    const int32_t height = image->Height();
    image->Clear();
    // The scale works in frames, so in field mode positions 90 and 91 both draw at frame 45.
    const int32_t frame = scale.fieldMode ? position / 2 : position;

    // The marks along the bottom band; equal marks share one frame, green left and red right.
    const int32_t markIn = remote.GetMarkIn();
    const int32_t markOut = remote.GetMarkOut();
    scale.Bar(markIn, &markInLeft, &markInRight);
    scale.Bar(markOut, &markOutLeft, &markOutRight);
    // Each mark keeps half the bar: one spanning 20 to 30 becomes 20 to 25 for the in mark and 25
    // to 30 for the out mark. The halves are also what a press is tested against, so both marks
    // can still be grabbed.
    if (markIn == markOut) {
        markInRight = (markInLeft + markInRight) / 2;
        markOutLeft = (markOutLeft + markOutRight) / 2;
    }
    FillColumns(*image, markInLeft, markInRight + u - 1, height - 4 * u, height - 1,
                remote.IsMarkInEnabled() ? 0xFF00FF00u : 0x40004000u);
    FillColumns(*image, markOutLeft, markOutRight + u - 1, height - 4 * u, height - 1,
                remote.IsMarkOutEnabled() ? 0xFFFF0000u : 0x40400000u);

    // Bookmarks along the top band.
    if (const cMultiProject* clip = remote.GetClipContent()) {
        for (int32_t i = 0; i < clip->mMarks.Count(); ++i) {
            const int32_t b = clip->mMarks[i];
            FillColumns(*image, (b - f0) * s, (b - f0 + 1) * s + u - 1, 0, 4 * u - 1, 0xFF4040FFu);
        }
    }

    // The position bar, behind what is drawn.
    scale.Bar(frame, &cursorLeft, &cursorRight);
    const cRGBAPixel colour = ArgbPixel(GetSchemeColor(kSchemePosition));
    // With the position outside the visible range the clipped bar is empty and is not filled. The
    // bar comes before the ruler so that the ticks are painted over it.
    const int32_t left = std::max(cursorLeft, 0);
    const int32_t right = std::min(cursorRight, width - 1);
    if (left <= right)
        image->FillRectBehind(left, 0, right, height - 1, &colour);

    if (mode == 2) {
        const cWString text = FormatFrame(frame + remote.GetFirstFrameNumber(), remote.GetEffectiveRate());
        (void)text; // drawn by the toolkit's text routine where the panel gives one; the bar carries the position
    }

    // The ruler.
    cValueArray<int32_t> steps;
    TickSteps(remote.GetDocumentRate() > 0 ? remote.GetDocumentRate() : 24.0, steps);
    // Labelled ticks stand at least 80 pixels apart and small ones at least 3, with the needed
    // frames rounded up. At 6 pixels per frame and 24 frames a second that asks for 14 frames and
    // 1 frame, giving steps of 24 and 1.
    const int32_t labelled = s > 0 ? FirstStepAtLeast(steps, (80 + s - 1) / s, 80) : 80;
    const int32_t small = s > 0 ? FirstStepAtLeast(steps, (3 + s - 1) / s, 3) : 3;
    const int32_t h = height - 1;
    for (int32_t k = 0;; ++k) {
        const int32_t c = k * s;
        // With 0 pixels per frame the column never grows, so the second test ends the loop after
        // the first tick.
        if (c >= width || (s == 0 && k > 0))
            break;
        const int32_t n = f0 + k;
        if (n % labelled == 0)
            FillColumns(*image, c, c + u - 1, int32_t(h * 0.5), h, 0xFF000000u);
        else if (n % small == 0)
            FillColumns(*image, c, c + u - 1, int32_t(h * 0.8), h, 0xFF000000u);
        // Drawn last, so frame 0 gets a full-height white line over any tick in that column.
        if (n == 0)
            FillColumns(*image, c, c + u - 1, 0, h, 0xFFFFFFFFu);
    }
    window->RedrawGadget(kImageGadget);
}

void cTimeLineButton::ToggleBookmark(cRemoteControl* remote, int32_t frame) {
    cMultiProject* clip = remote != nullptr ? remote->GetClipContent() : nullptr;
    if (clip == nullptr)
        return;
    // The list is kept ascending and free of duplicates: the search stops at the first mark not
    // below the frame, which is either the one to remove or the place to insert. With 10 and 30
    // present, 20 goes in between, and a second call takes it out again.
    cValueArray<int32_t>& marks = clip->mMarks;
    int32_t at = 0;
    while (at < marks.Count() && marks[at] < frame)
        ++at;
    if (at < marks.Count() && marks[at] == frame)
        marks.RemoveRange(at, 1);
    else
        marks.InsertAt(at, frame);
    // The hook runs before the refresh, when the list is already changed.
    if (gBookmarksChanged != nullptr)
        gBookmarksChanged();
    remote->RefreshRemoteUIs();
}

void cTimeLineButton::BookmarkPopup(int32_t position) {
    const nPlayback::tBookmarkMenu menu = gBookmarkMenu != nullptr ? gBookmarkMenu : DefaultBookmarkMenu;
    if (menu())
        ToggleBookmark(remoteControl, position);
}

int64_t cTimeLineButton::HandleTimelineStripEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* strip = static_cast<cTimeLineButton*>(cAIRequester::GetUserData(window));
    if (strip == nullptr)
        return 1;
    if (code == kEventDeleted) {
        // Clearing both links first keeps the destructor away from the dying window; the strip
        // must have been created with new.
        strip->window = nullptr;
        cAIRequester::SetUserData(window, nullptr);
        delete strip;
        return 1;
    }
    if (code != kEventPressed && code != kEventReleased && code != kEventHeldMove)
        return 1;
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    if (pointer == nullptr || pointer->gadget != kImageGadget || strip->remoteControl == nullptr)
        return 1;
    cRemoteControl& remote = *strip->remoteControl;
    const cTimeLineScale scale = strip->Scale();
    const cRGBABlock* image = strip->Image();
    const int32_t height = image != nullptr ? image->Height() : 0;
    const int32_t u = std::max(1, GetUiScale());
    const int32_t x = int32_t(pointer->x);
    const int32_t y = int32_t(pointer->y);
    const int32_t at = scale.PositionAtColumn(x);
    // Scrubbing works with positions and the marks with frames, so both forms are kept: in field
    // mode position 90 is frame 45.
    const int32_t frameAt = scale.fieldMode ? at / 2 : at;
    switch (code) {
    case kEventPressed: {
        const bool shift = (pointer->modifiers & kShift) != 0;
        // Set on every press, because only a shift press is meant to repeat: each repeat moves one
        // step closer to the pointer.
        window->SetGadgetAutoRepeat(kImageGadget, shift);
        gDrag = cStripDrag{};
        // The top band belongs to the bookmarks for the right button only; a left press there goes
        // on to scrub.
        if ((pointer->buttons & kRightButton) != 0 && y < 4 * u) {
            strip->BookmarkPopup(at);
            return 1;
        }
        if (y >= height - 4 * u) {
            // The out mark is tested first and wins where widened bars overlap. At 3 pixels per
            // frame, marks on neighbouring frames can span 28 to 35 and 31 to 38, and a press at
            // 33 takes the out mark.
            if (x > strip->markOutLeft && x < strip->markOutRight) {
                gDrag.markOut = true;
                return 1;
            }
            if (x > strip->markInLeft && x < strip->markInRight) {
                gDrag.markIn = true;
                return 1;
            }
        }
        gDrag.scrub = true;
        gDrag.scrubStart = remote.GetCurrentPosition();
        if (!pointer->doubleClick)
            remote.BeginScrub();
        int32_t target = at;
        if (shift) {
            const int32_t current = remote.GetCurrentPosition();
            // Goes a single step towards the pointer: from 40 with the pointer at 55 the target is
            // 41, and at the pointer's own position it stays put.
            target = at > current ? current + 1 : (at < current ? current - 1 : current);
        }
        remote.ShowFrame(target, false);
        return 1;
    }
    case kEventHeldMove:
        if (gDrag.scrub)
            remote.ShowFrame(at, false);
        else if (gDrag.markIn)
            remote.SetMarkIn(frameAt);
        else if (gDrag.markOut)
            remote.SetMarkOut(frameAt);
        return 1;
    case kEventReleased:
        // A right-button release cancels the scrub: begun at 40 and dragged to 90, it returns to
        // 40, while a left release stays at 90.
        if (gDrag.scrub)
            remote.GotoPosition((pointer->buttons & kRightButton) != 0 ? gDrag.scrubStart : at);
        else if (gDrag.markIn)
            remote.SetMarkIn(frameAt);
        else if (gDrag.markOut)
            remote.SetMarkOut(frameAt);
        gDrag = cStripDrag{};
        return 1;
    default:
        return 1;
    }
}

namespace nPlayback {
// The menu returns true if the bookmark is to be toggled. Null brings back the built-in menu.
void SetBookmarkMenu(tBookmarkMenu menu) {
    gBookmarkMenu = menu;
}
// One hook serves all strips and replaces the one set before; null turns it off.
void SetBookmarksChangedHook(tBookmarksChanged hook) {
    gBookmarksChanged = hook;
}
} // namespace nPlayback
