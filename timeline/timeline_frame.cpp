// The frame of the layer-rows window: the buttons above the header column, the rulers above and below the time bars,
// the scroll bars, the current-frame field with its frame/time-code switch, the zoom button and the strip buttons,
// the window's own events and the drawing of the ruler.
#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "foundation/value_array.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "platform/display.h"
#include "timeline/layer_panel_popups.h"
#include "timeline/time_ruler.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_menus.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_view_drags.h"
#include "timeline/timeline_view_state.h"

namespace nF = nTimelineFrame;
namespace nG = nTimelineGeometry;

namespace {

// Side length in unscaled units of the square icon buttons, the height of the rulers and the
// horizontal scroller, and the width of the vertical scroller. ComputeFrameLayout stacks
// everything from it, so a change moves the rows as well; the 36 and 37 used there are 2 * 17 + 2
// and one more, and have to follow it.
constexpr int32_t kFrameLine = 17;
constexpr int32_t kFrameIconInset = 3;

// Window events of the layer-rows window. A wheel turn comes as a pointer event (260) naming the gadget under the
// pointer; a drag on the zoom button steps it (212).
constexpr uint32_t kFrameEventClose = 101;
constexpr uint32_t kFrameEventPeriodic = 110;
constexpr uint32_t kFrameEventPress = 200;
constexpr uint32_t kFrameEventRelease = 201;
constexpr uint32_t kFrameEventHeld = 209;
constexpr uint32_t kFrameEventGadgetWheel = 212;
constexpr uint32_t kFrameEventScrolling = 213;
constexpr uint32_t kFrameEventScrolled = 214;
constexpr uint32_t kFrameEventKey = 231;
constexpr uint32_t kFrameEventWheel = 260;
// Bit of the event's modifier mask that turns a press on a ruler or on the time bars into a
// navigation drag. It is tested before the mouse button, so it wins over the second button's
// menus.
constexpr int32_t kNavigationModifier = 4;

// Texts of the gadgets.
constexpr uint32_t kTextNewLayer = 25020;
constexpr uint32_t kHelpDisplay = 25303;
constexpr uint32_t kHelpNewLayer = 25304;
constexpr uint32_t kHelpMerge = 25306;
constexpr uint32_t kHelpRuler = 25320;
constexpr uint32_t kHelpZoom = 25331;
constexpr uint32_t kHelpStencil = 25332;
constexpr uint32_t kHelpLock = 28491;
constexpr uint32_t kHelpLightTable = 28492;
constexpr uint32_t kHelpPreserve = 28493;
constexpr uint32_t kTextFrameTitle = 11085130;
constexpr uint32_t kTextNotes = 11085132;
constexpr uint32_t kTextAudio = 11085133;
constexpr uint32_t kTextXSheet = 11085134;
constexpr uint32_t kTextBackground = 11085135;
constexpr uint32_t kTextFirstFrame = 11085136;
constexpr uint32_t kHelpNotes = 11085144;
constexpr uint32_t kHelpAudio = 11085145;
constexpr uint32_t kHelpXSheet = 11085146;
constexpr uint32_t kHelpBackground = 11085147;
constexpr uint32_t kHelpFirstFrame = 11085148;

// Scheme colour of the current frame's column.
constexpr int32_t kRulerCurrent = 20;

// Shared by the strip buttons' events and their selected state. A hook may be null: Toggle then
// does nothing and Query answers false.
nF::cStripHooks gStripHooks;

// Negative sizes become 0, so a window too small for the layout gives empty boxes instead of
// inverted ones.
cIntRect FrameBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, std::max(width, 0), std::max(height, 0));
    return rect;
}

// Fills the columns left..right and rows top..bottom (inclusive) that lie inside the image.
void FillClipped(cRGBABlock& image, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t argb) {
    // The edges are inclusive, so the last valid column is Width() - 1. A box wholly outside ends
    // up inverted, for example columns -50..-11 become 0..-11, and is dropped by the test below
    // before FillRect sees it.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image.Width() - 1);
    bottom = std::min(bottom, image.Height() - 1);
    if (left > right || top > bottom)
        return;
    const cRGBAPixel pixel = ArgbPixel(argb);
    image.FillRect(left, top, right, bottom, &pixel);
}

// Falls back to 24 frames per second when there is no clip, no document or no positive rate, so
// time-code formatting and the ruler get a usable rate.
double FrameRateOf(const cMultiProject* clip) {
    const cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    return document != nullptr && document->GetFrameRate() > 0.0 ? document->GetFrameRate() : 24.0;
}

// Converting a double outside the int32_t range is undefined in C++, hence the clamp to a range
// that fits; NaN and infinities become 0. The cast cuts toward zero, so -0.5 gives 0; callers that
// need the pixel to the left use std::floor first, which gives -1.
int32_t Whole(double v) {
    return std::isfinite(v) ? int32_t(std::clamp(v, -1.0e9, 1.0e9)) : 0;
}

// A strip button's toggle rebuilds the clip panel, which takes down this window: it runs once the input that asked
// for it was handled, not inside the window's own event.
void (*gPendingToggle)() = nullptr;

// Declared ahead because the functor below names the function, and the function in turn needs the
// functor to unregister itself.
void RunPendingToggle(void*);
const cCallbackFunctor kPendingToggle{&RunPendingToggle, nullptr, nullptr};

// Runs once per request: the pending pointer is cleared and the callback removed before the toggle
// is called, so a request made during the toggle is kept for the next round. The buttons are
// updated afterwards through GetTimelineLayers(), because the toggle may have replaced the window
// they were on.
void RunPendingToggle(void*) {
    void (*toggle)() = gPendingToggle;
    gPendingToggle = nullptr;
    RemoveAfterInputCallback(kPendingToggle);
    if (toggle != nullptr)
        toggle();
    GetTimelineLayers().UpdateStripButtons();
}

// Holds one request at a time: a second one before the callback has run replaces the first.
// Removing the callback before adding it keeps it from being registered twice.
void Toggle(void (*hook)()) {
    if (hook == nullptr)
        return;
    gPendingToggle = hook;
    RemoveAfterInputCallback(kPendingToggle);
    AddAfterInputCallback(kPendingToggle);
}

bool Query(bool (*hook)()) {
    return hook != nullptr && hook();
}

} // namespace

namespace nTimelineFrame {

cFrameLayout ComputeFrameLayout(const cIntRect& client, int32_t columnLeft) {
    cFrameLayout l;
    const int32_t x = client.x;
    const int32_t y = client.y;
    const int32_t right = client.x + client.width;
    const int32_t bottom = client.y + client.height;
    const int32_t a = columnLeft;
    // The rows: from one line below the top to 37 units above the bottom, inclusive.
    const int32_t rowsTop = y + kFrameLine;
    const int32_t rowsHeight = client.height - kFrameLine - 37 + 1;
    l.timeBars = FrameBox(a, rowsTop, right - a, rowsHeight);
    l.vertical = FrameBox(a - kFrameLine, rowsTop, kFrameLine, rowsHeight);
    l.headers = FrameBox(x, rowsTop, a - kFrameLine - x, rowsHeight);
    // The top line: the merge button, the new-layer button up to the five icon buttons, which end 3 units before the
    // header column's right edge; the zoom button over the scroller; the ruler over the time bars.
    const int32_t headersRight = a - kFrameLine;
    // The icons run from right to left, so icons[0] is the rightmost. With headersRight at 284
    // they start at 264, 247, 230, 213 and 196. The new-layer button takes its width from
    // icons[4], so this loop has to come first.
    for (int32_t i = 0; i < 5; ++i)
        l.icons[i] = FrameBox(headersRight - kFrameIconInset - (i + 1) * kFrameLine, y, kFrameLine, kFrameLine);
    l.merge = FrameBox(x, y, kFrameLine, kFrameLine);
    l.newLayer = FrameBox(x + kFrameLine, y, l.icons[4].x - x - kFrameLine, kFrameLine);
    l.zoom = FrameBox(a - kFrameLine, y, kFrameLine, kFrameLine);
    l.topRuler = FrameBox(a, y, right - a, kFrameLine);
    // Under the time bars: the lower ruler, then 2 units lower the horizontal scroller; left of them the frame field
    // and the time-code switch.
    const int32_t lowTop = bottom - 36;
    l.bottomRuler = FrameBox(a, lowTop, right - a, kFrameLine);
    l.horizontal = FrameBox(a, lowTop + kFrameLine + 2, right - a, kFrameLine);
    l.frameField = FrameBox(a - kFrameLine, lowTop, kFrameLine, kFrameLine);
    l.timeCode = FrameBox(a - kFrameLine, lowTop + kFrameLine + 2, kFrameLine, kFrameLine);
    // The bottom two lines of the header column: three strip buttons sharing its width less 9 units, then two popup
    // buttons sharing it less 6 units, each followed by a gap of 3 units; the remainder goes to the first buttons.
    const int32_t width = headersRight - x;
    // Divides the header column's width into equal buttons and gives the leftover units to the
    // first ones. With a width of 284 and three buttons the room is 275, so they get 92, 92 and 91
    // units at 0, 95 and 190; the last ends at 281 and its gap fills the rest.
    auto share = [&](cIntRect* out, int32_t count, int32_t top) {
        const int32_t room = std::max(width - 3 * count, 0);
        int32_t left = x;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t w = room / count + (i < room % count ? 1 : 0);
            out[i] = FrameBox(left, top, w, kFrameLine);
            left += w + 3;
        }
    };
    share(l.strips, 3, lowTop);
    share(l.popups, 2, lowTop + kFrameLine + 2);
    return l;
}

// Replaces the whole set, so hooks left null in the argument are cleared. The buttons keep their
// state until UpdateStripButtons runs, and a toggle already queued still runs with its old
// function.
void SetStripHooks(const cStripHooks& hooks) {
    gStripHooks = hooks;
}

} // namespace nTimelineFrame

// Puts the gadgets into the window and ties this object to it. Any earlier window is detached
// first, before mFrameWindow is overwritten. The order at the end matters too: the update methods
// look up gadgets through mFrameWindow, and the ruler can be drawn only once its images exist.
void cTimelineLayers::Build(cMultiProject* clip, cAIRequester* window, int32_t columnLeft) {
    (void)clip;
    if (window == nullptr)
        return;
    Detach();
    mFrameWindow = window;
    window->SetEventCallback(HandleEvent);
    // HandleEvent is static and finds its object through this pointer; without it, events are
    // answered with 1 and ignored.
    cAIRequester::SetUserData(window, this);
    const cIntRect client = window->GetInnerRect();
    const nF::cFrameLayout l = nF::ComputeFrameLayout(client, columnLeft);
    cAIRequester::BeginUpdate(window);
    window->AddArea(kTimelineHeaderArea, l.headers);
    window->AddArea(kTimelineTimeBarArea, l.timeBars);
    window->AddScroller(nF::kVerticalScroller, l.vertical, true, 1, 1, 0);
    window->AddScroller(nF::kHorizontalScroller, l.horizontal, false, 1, 1, 0);

    struct cIconButton {
        int32_t id;
        const cIntRect* rect;
        const char16_t* icon;
        uint32_t help;
    };
    // Rectangles and buttons are paired here by hand. As icons[0] is the rightmost box, the
    // stencil button lies next to the scroller column and the display button next to the new-layer
    // button.
    const cIconButton icons[] = {
        {nF::kMergeButton, &l.merge, u"LayerMerge.dip", kHelpMerge},
        {nF::kStencilButton, &l.icons[0], u"LayerStencil.dip", kHelpStencil},
        {nF::kPreserveButton, &l.icons[1], u"LayerPreserveTransparency.dip", kHelpPreserve},
        {nF::kLightTableButton, &l.icons[2], u"LayerLighttable.dip", kHelpLightTable},
        {nF::kLockButton, &l.icons[3], u"LayerLock.dip", kHelpLock},
        {nF::kDisplayButton, &l.icons[4], u"LayerActive.dip", kHelpDisplay},
    };
    for (const cIconButton& b : icons) {
        window->AddStatButton(b.id, *b.rect, cWString());
        // An icon that cannot be loaded leaves the button in place without a picture.
        if (cRGBABlock* image = LoadIconCopy(cWString(b.icon)))
            cAIRequester::SetGadgetImage(window, b.id, image, 0);
        window->SetGadgetHelp(b.id, GetLocalizedText(b.help), b.id == nF::kDisplayButton ? cWString(u"DisplayAllLayer")
                                                                                          : cWString());
    }
    window->AddValueField(nF::kNewLayerButton, l.newLayer, GetLocalizedText(kTextNewLayer));
    window->SetGadgetHelp(nF::kNewLayerButton, GetLocalizedText(kHelpNewLayer), cWString(u"NewLayer"));

    struct cTextButton {
        int32_t id;
        const cIntRect* rect;
        uint32_t label;
        uint32_t help;
        bool popup;
    };
    const cTextButton texts[] = {
        {nF::kNotesButton, &l.strips[0], kTextNotes, kHelpNotes, false},
        {nF::kAudioButton, &l.strips[1], kTextAudio, kHelpAudio, false},
        {nF::kXSheetButton, &l.strips[2], kTextXSheet, kHelpXSheet, false},
        {nF::kBackgroundButton, &l.popups[0], kTextBackground, kHelpBackground, true},
        {nF::kFirstFrameButton, &l.popups[1], kTextFirstFrame, kHelpFirstFrame, true},
    };
    for (const cTextButton& b : texts) {
        if (b.popup)
            window->AddValueField(b.id, *b.rect, GetLocalizedText(b.label));
        else
            window->AddDialogButton(b.id, *b.rect, GetLocalizedText(b.label));
        window->SetGadgetHelp(b.id, GetLocalizedText(b.help), cWString());
    }

    window->AddButton(nF::kFrameField, l.frameField, cWString(), 0);
    window->AddDialogButton(nF::kTimeCodeSwitch, l.timeCode, cWString());
    if (cRGBABlock* image = LoadIconCopy(cWString(u"LayerTimeCode.dip")))
        cAIRequester::SetGadgetImage(window, nF::kTimeCodeSwitch, image, 0);
    window->AddDragButton(nF::kZoomButton, l.zoom, cWString());
    if (cRGBABlock* image = LoadIconCopy(cWString(u"LayerZoomRatio.dip")))
        cAIRequester::SetGadgetImage(window, nF::kZoomButton, image, 0);
    window->SetGadgetHelp(nF::kZoomButton, GetLocalizedText(kHelpZoom), cWString());
    // Both rulers get an image of their own gadget's size, at least 1 by 1 so that it is never
    // empty. DrawRuler paints into the first and copies to the second only if the sizes match,
    // which holds because both boxes have the same width and height.
    for (const auto& [id, rect] : {std::pair{nF::kTopRuler, l.topRuler}, std::pair{nF::kBottomRuler, l.bottomRuler}}) {
        window->AddInvertedText(id, rect, cWString());
        window->SetGadgetHelp(id, GetLocalizedText(kHelpRuler), cWString());
        int32_t width = 0;
        int32_t height = 0;
        cAIRequester::GetGadgetSize(window, id, &width, &height);
        cAIRequester::SetGadgetImage(window, id, new cRGBABlock(std::max(width, 1), std::max(height, 1)), 0);
    }
    cAIRequester::EndUpdate(window);

    // Attach receives the size of the time bars in screen pixels, hence the scaling. The updates
    // after it bring the new gadgets in line with the current state, and UpdateFrameField also
    // draws the rulers for the first time.
    Attach(window, UiScale(l.timeBars.width), UiScale(l.timeBars.height));
    UpdateStripButtons();
    UpdateShowAllButton();
    UpdateFrameModeButton();
    UpdateFrameField();
}

int64_t cTimelineLayers::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    auto* rows = static_cast<cTimelineLayers*>(cAIRequester::GetUserData(window));
    return rows != nullptr ? rows->OnFrameEvent(window, code, data) : 1;
}

// The type behind data depends on the code: pointer event, scroll event or typed text. The cast to
// a pointer event is therefore read only in the press, held, release and wheel cases. The result
// is mostly 1; a first-button press on the zoom button gives 0, and a handled window wheel gives
// 42 or whatever Wheel returns.
int64_t cTimelineLayers::OnFrameEvent(cAIRequester* window, uint32_t code, void* data) {
    constexpr eTimelineDragSlot slot = eTimelineDragSlot::kRowsWindow;
    const auto* event = static_cast<const cAIPointerEvent*>(data);
    // Pointer positions of the time-bar column: the rulers and the time-bar area start at its left edge.
    auto columnX = [&](double x) { return Whole(std::floor(x)); };
    switch (code) {
    // Clearing the window pointer makes later calls of the update methods and DrawRuler return at
    // once.
    case kFrameEventClose:
        Detach();
        mFrameWindow = nullptr;
        return 1;
    case kFrameEventPeriodic:
        RequestCurrentLayer();
        return 1;
    case kFrameEventPress: {
        if (event == nullptr)
            return 1;
        // Bit 2 of the mask means the second button and wins if both are down; anything else
        // counts as the first.
        const int32_t button = (event->buttons & 2) != 0 ? 2 : 1;
        const int32_t modifiers = event->modifiers & 7;
        switch (event->gadget) {
        case nF::kTopRuler:
        case nF::kBottomRuler: {
            // The slot is emptied before the gesture is tried, because a press that opens a menu
            // or selects a range returns no drag. Held events that follow then find nothing to
            // move.
            SetRunningTimelineDrag(slot, nullptr);
            cTimelineDrag* drag =
                StartRulerGesture(columnX(event->x), Whole(event->y), button, modifiers, event->doubleClick);
            if (drag != nullptr)
                SetRunningTimelineDrag(slot, drag);
            return 1;
        }
        case nF::kNewLayerButton:
            ShowNewLayerMenu();
            return 1;
        case nF::kMergeButton:
            ShowMergeMenu();
            return 1;
        case nF::kDisplayButton:
            ShowDisplayMenu();
            // The menu can change which layers are displayed, and this button's selected state
            // reflects that.
            UpdateShowAllButton();
            return 1;
        case nF::kStencilButton:
            ShowStencilMenu();
            return 1;
        case nF::kPreserveButton:
            ShowPreserveTransparencyMenu();
            return 1;
        case nF::kLightTableButton:
            ShowLightTableMenu();
            return 1;
        case nF::kLockButton:
            ShowLockMenu();
            return 1;
        case nF::kZoomButton:
            if (button == 2) {
                ShowFitMenu();
                return 1;
            }
            // The pressed look is set by hand here, and this is the one press that is answered
            // with 0 instead of 1. Turning the wheel over the same button goes to WheelZoomButton
            // instead.
            PressZoomButton();
            window->SetGadgetPressed(nF::kZoomButton, true);
            window->RedrawGadget(nF::kZoomButton);
            return 0;
        case nF::kBackgroundButton:
            ShowBackgroundPopup(window, nF::kBackgroundButton);
            return 1;
        case nF::kFirstFrameButton:
            ShowStartFramePopup(window, nF::kFirstFrameButton);
            mRedrawAll = true;
            return 1;
        case kTimelineHeaderArea:
            SetSelectionKind(kSelectionNone);
            if (button == 2)
                ShowNewLayerMenu();
            return 1;
        case kTimelineTimeBarArea: {
            SetSelectionKind(kSelectionNone);
            if ((modifiers & kNavigationModifier) != 0) {
                SetRunningTimelineDrag(slot, nullptr);
                int32_t width = 0;
                int32_t height = 0;
                cAIRequester::GetGadgetSize(window, kTimelineTimeBarArea, &width, &height);
                cTimelineDrag* drag = StartNavigationDrag(columnX(event->x), Whole(event->y), button, width, height);
                if (drag != nullptr)
                    SetRunningTimelineDrag(slot, drag);
            } else if (button == 2) {
                ShowNewLayerMenu();
            }
            return 1;
        }
        default:
            return 1;
        }
    }
    case kFrameEventHeld:
        // Moves are passed on only from the gadgets whose press can start a drag in this window.
        // The slot may still be empty, for example when the press opened a menu.
        if (event != nullptr && (event->gadget == nF::kTopRuler || event->gadget == nF::kBottomRuler ||
                                 event->gadget == kTimelineTimeBarArea)) {
            if (cTimelineDrag* drag = GetRunningTimelineDrag(slot))
                drag->Move(columnX(event->x), Whole(event->y), (event->buttons & 2) != 0 ? 2 : 1,
                           event->modifiers & 7);
        }
        return 1;
    case kFrameEventRelease:
        if (event == nullptr)
            return 1;
        switch (event->gadget) {
        case nF::kTopRuler:
        case nF::kBottomRuler:
        case kTimelineTimeBarArea:
            EndRunningTimelineDrag(slot, columnX(event->x), Whole(event->y), (event->buttons & 2) != 0 ? 2 : 1,
                                   event->modifiers & 7);
            return 1;
        case nF::kFrameField:
            if ((event->buttons & 2) != 0)
                EditFrame();
            return 1;
        case nF::kTimeCodeSwitch:
            // Mode 1 is time code, and any other mode switches to it. The button and the field are
            // updated here because both show the mode; layout and refresh follow for the rows.
            SetFrameDisplayMode(GetFrameDisplayMode() == 1 ? 0 : 1);
            UpdateFrameModeButton();
            UpdateFrameField();
            RequestLayout();
            Refresh(true);
            return 1;
        case nF::kAudioButton:
            // Toggle merely queues the hook, so the update right after it puts the button back to
            // the strip's present state. The new state appears when RunPendingToggle updates the
            // buttons again.
            Toggle(gStripHooks.toggleAudio);
            UpdateStripButtons();
            return 1;
        case nF::kNotesButton:
            Toggle(gStripHooks.toggleNotes);
            UpdateStripButtons();
            return 1;
        case nF::kXSheetButton:
            Toggle(gStripHooks.toggleXSheet);
            UpdateStripButtons();
            return 1;
        default:
            return 1;
        }
    case kFrameEventGadgetWheel:
    case kFrameEventWheel: {
        if (event == nullptr)
            return 1;
        // With the second button held this branch is skipped, and a window wheel event then goes
        // on to Wheel like one over any other gadget.
        if (event->gadget == nF::kFrameField && event->buttons != 2) {
            cMultiProject* clip = GetClip();
            if (clip == nullptr)
                return 1;
            // The sum is made in double and clamped by Whole, so a large wheel value cannot
            // overflow. The frame counts from 0 here, without the clip's start frame: from frame 7
            // a turn of -20 gives -13, which the next test raises to 0.
            int32_t frame = Whole(double(clip->mCurrentFrame) + event->value);
            // Below frame 0 only while the pen event holds both Shift and Control.
            const bool below = event->pen != nullptr && (event->pen->modifiers & 3) == 3;
            if (frame <= 0 && !below)
                frame = 0;
            GoToFrame(nullptr, frame, kSelectPlain, true);
            UpdateFrameField();
        } else if (event->gadget == nF::kZoomButton) {
            WheelZoomButton(event->value);
        } else if (code == kFrameEventWheel) {
            return Wheel(0, event->value);
        }
        return code == kFrameEventWheel ? 42 : 1;
    }
    case kFrameEventScrolling:
    case kFrameEventScrolled: {
        const auto* scroll = static_cast<const cAIScrollEvent*>(data);
        if (scroll == nullptr)
            return 1;
        if (scroll->gadget == nF::kHorizontalScroller)
            ScrollHorizontalTo(scroll->valueX);
        else if (scroll->gadget == nF::kVerticalScroller)
            ScrollVerticalTo(scroll->valueY);
        return 1;
    }
    case kFrameEventKey: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        // Escape is recognised by its key code or, when the event carries no key code, by a text
        // of exactly one escape character.
        const bool escape =
            typed != nullptr && (typed->keyCode == nPlatform::kKeyEscape ||
                                 (typed->keyCode == 0 && typed->text.Length() == 1 && typed->text[0] == u'\x1b'));
        if (escape)
            CancelRunningTimelineDrag(slot);
        return 1;
    }
    default:
        return 1;
    }
}

// The user sees and types frame numbers counted from the clip's start frame, while mCurrentFrame
// counts from 0. With a start frame of 1 and current frame 4 the request offers 5, and the answer
// 13 goes to frame 12. In mode 1 the text is formatted and parsed as a time code at the same rate.
// A cancelled request leaves the frame alone.
void cTimelineLayers::EditFrame() {
    cMultiProject* clip = GetClip();
    if (clip == nullptr)
        return;
    const double rate = FrameRateOf(clip);
    const int32_t start = clip->GetStartFrame();
    cWString text = GetFrameDisplayMode() == 1 ? FormatFrameMode(clip->mCurrentFrame + start, rate, 1)
                                               : cWString::Format(u"%d", clip->mCurrentFrame + start);
    if (!nBase::nUserInteraction::AskText(GetLocalizedText(kTextFrameTitle), text))
        return;
    const int32_t frame = GetFrameDisplayMode() == 1 ? ParseTimeCode(text, rate) : text.ToInt();
    GoToFrame(nullptr, Whole(double(frame) - start), kSelectPlain, true);
    UpdateFrameField();
}

// Returns a drag for the caller to put into its slot, or null when the press is already dealt with
// or there is no clip or view. The order of the tests sets the priority: navigation modifier,
// second button, double click, then plain scrubbing of the current frame.
cTimelineDrag* cTimelineLayers::StartRulerGesture(int32_t x, int32_t y, int32_t button, int32_t modifiers,
                                                   bool doubleClick) {
    cMultiProject* clip = GetClip();
    const cTimelineViewState* view = GetView();
    if (clip == nullptr || view == nullptr)
        return nullptr;
    if ((modifiers & kNavigationModifier) != 0) {
        // Navigation from a ruler starts only if some row shows a layer; the first such row
        // settles it. The drag gets the size of the rows' view rather than that of the ruler.
        for (const cRowSlot& slot : mRows)
            if (slot.mLayerId != 0)
                return StartNavigationDrag(x, y, button, mColumnWidth, mVisibleHeight);
        return nullptr;
    }
    if (button == 2) {
        ShowFrameMenu(nG::FrameAtX(x, nG::FrameWidth(view->mZoom), view->mHorizontalScroll));
        return nullptr;
    }
    if (doubleClick) {
        // The images between the bookmarks around the current frame.
        int32_t low = 0;
        int32_t high = 0;
        nG::ClipFrameRange(clip, low, high);
        // From here on high is inclusive, like the bookmark minus one below. The loop stops at the
        // first bookmark after the current frame, so it relies on the bookmarks being in ascending
        // order. With a range of 0..29, bookmarks 5, 12 and 20 and current frame 14, it selects
        // 12..19; a bookmark on the current frame itself begins the range. Before the first or
        // after the last bookmark, the clip's own limit stays.
        high -= 1;
        const int32_t current = clip->mCurrentFrame;
        for (int32_t i = 0; i < clip->mMarks.Count(); ++i) {
            if (clip->mMarks[i] <= current)
                low = clip->mMarks[i];
            else {
                high = clip->mMarks[i] - 1;
                break;
            }
        }
        SelectImageRange(low, high);
        mRedrawAll = true;
        return nullptr;
    }
    return StartScrubDrag(x, y);
}

// Paints the top ruler from back to front: bookmarks, mark-in and mark-out, the current frame's
// column, then ticks and labels on top of the fills. Without a clip or view the image is just
// cleared, so no old picture stays behind.
void cTimelineLayers::DrawRuler(int32_t currentFrame) {
    cAIRequester* window = mFrameWindow;
    // The window pointer can outlive the window, so its validity is checked before any gadget is
    // asked for.
    if (window == nullptr || !IsRequesterValid(window) || !window->HasGadget(nF::kTopRuler))
        return;
    cRGBABlock* image = cAIRequester::GetGadgetImage(window, nF::kTopRuler, false);
    cMultiProject* clip = GetClip();
    const cTimelineViewState* view = GetView();
    if (image == nullptr || !image->HasPixels())
        return;
    image->Clear();
    if (clip != nullptr && view != nullptr) {
        const double w = nG::FrameWidth(view->mZoom);
        const int32_t s = view->mHorizontalScroll;
        const int32_t d = 3 * UiScale(1);
        const int32_t height = image->Height();
        // First pixel of a frame, which may be fractional. The scroll offset is in pixels and is
        // subtracted after rounding, so a frame's edges keep their widths while scrolling. At a
        // frame width of 40 and no scroll, frame 8 starts at 320 and its column is filled up to
        // 359, one pixel before frame 9.
        auto left = [&](double f) { return Whole(std::trunc(f * w)) - s; };
        for (int32_t i = 0; i < clip->mMarks.Count(); ++i) {
            const int32_t f = clip->mMarks[i];
            FillClipped(*image, left(f), 0, left(f + 1.0), d - 1, 0xff4040ffu);
            FillClipped(*image, left(f), d, left(f + 1.0), height - 1, 0x40101040u);
        }
        // Mark-in and mark-out along the bottom; when both are one frame each takes half of it.
        if (const cStoryboard::cDrawing* drawing = clip->mDrawing) {
            const int32_t in = drawing->GetMarkInPosition();
            const int32_t out = drawing->GetMarkOutFrame();
            // The dividing pixel for marks on one frame. With both on frame 5 at a width of 40,
            // mark-in fills 200..219 and mark-out starts at 220. An enabled mark is opaque, a
            // disabled one a dark translucent shade of the same colour.
            const int32_t middle = left(in + 0.5);
            FillClipped(*image, left(in), height - d, in == out ? middle - 1 : left(in + 1.0), height - 1,
                        drawing->IsMarkInEnabled() ? 0xff00ff00u : 0x40004000u);
            FillClipped(*image, in == out ? middle : left(out), height - d, left(out + 1.0), height - 1,
                        drawing->IsMarkOutEnabled() ? 0xffff0000u : 0x40400000u);
        }
        FillClipped(*image, left(currentFrame), 0, left(currentFrame + 1.0) - 1, height - 1,
                    GetSchemeColor(kRulerCurrent));
        // The ruler takes its left edge as a frame number, so the pixel scroll is divided by the
        // frame width: a scroll of 100 at width 40 starts at frame 2.5.
        DrawTimeRuler(*image, double(s) / w, height - 1, w, currentFrame, FrameRateOf(clip), clip->GetStartFrame());
    }
    window->RedrawGadget(nF::kTopRuler);
    if (cRGBABlock* copy = cAIRequester::GetGadgetImage(window, nF::kBottomRuler, false);
        copy != nullptr && copy->Width() == image->Width() && copy->Height() == image->Height()) {
        // The pixels are copied straight across, which is valid only for equal dimensions; with
        // other sizes the lower ruler keeps its picture.
        std::copy(image->Pixels(), image->Pixels() + int64_t(image->Width()) * image->Height(), copy->Pixels());
        window->RedrawGadget(nF::kBottomRuler);
    }
}

// Shows the frame as the user counts it, start frame included, but passes the frame counted from 0
// to DrawRuler. Without a clip both count as 0. As the rulers are redrawn here too, callers that
// change the current frame need this one call for both.
void cTimelineLayers::UpdateFrameField() {
    cAIRequester* window = mFrameWindow;
    cMultiProject* clip = GetClip();
    if (window == nullptr || !IsRequesterValid(window) || !window->HasGadget(nF::kFrameField))
        return;
    const int32_t frame = clip != nullptr ? clip->mCurrentFrame : 0;
    const int32_t start = clip != nullptr ? clip->GetStartFrame() : 0;
    window->SetGadgetTextIfChanged(nF::kFrameField, FormatFrame(frame + start, FrameRateOf(clip)));
    DrawRuler(frame);
}

// The selected state comes from the hooks, not from the click, so it stays right when a strip is
// shown or hidden elsewhere and this is called afterwards.
void cTimelineLayers::UpdateStripButtons() {
    cAIRequester* window = mFrameWindow;
    if (window == nullptr || !IsRequesterValid(window))
        return;
    cAIRequester::SelectGadget(window, nF::kAudioButton, Query(gStripHooks.isAudioShown));
    cAIRequester::SelectGadget(window, nF::kNotesButton, Query(gStripHooks.isNotesShown));
    cAIRequester::SelectGadget(window, nF::kXSheetButton, Query(gStripHooks.isXSheetOpen));
}

void cTimelineLayers::UpdateShowAllButton() {
    cAIRequester* window = mFrameWindow;
    const cMultiProject* clip = GetClip();
    if (window == nullptr || !IsRequesterValid(window))
        return;
    // Any value other than 0 counts as selected; without a clip the button is unselected.
    cAIRequester::SelectGadget(window, nF::kDisplayButton, clip != nullptr && clip->mAllLayersDisplay != 0);
}

void cTimelineLayers::UpdateFrameModeButton() {
    cAIRequester* window = mFrameWindow;
    if (window == nullptr || !IsRequesterValid(window))
        return;
    cAIRequester::SelectGadget(window, nF::kTimeCodeSwitch, GetFrameDisplayMode() == 1);
}
