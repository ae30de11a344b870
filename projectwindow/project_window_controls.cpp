/*
 * Lays out the controls around a project window's canvas, turns the toolkit's events on them into
 * calls on the window's view, and composes the title, the information text and the rotation and
 * display options menus. LayoutGadgets rebuilds the gadgets and the canvas rectangle from the
 * requester's inner size; the update functions then copy state from the view and the clip into the
 * gadgets, so a button shows that state and does not own it. ProjectWindowControlEvent is the
 * entry for events and passes presses and releases on by gadget id. Menu choices mostly run named
 * actions through the installed hooks, which are the one piece of state shared by all windows
 * here.
 */
#include "projectwindow/project_window_controls.h"

#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "gui/value_requester.h"
#include "projectwindow/project_window.h"
#include "projectwindow/view_gesture.h"
#include "projectwindow/window_paint.h"

namespace {

// Toolkit events of the controls.
constexpr uint32_t kEventPressed = 200;
constexpr uint32_t kEventReleased = 201;
constexpr uint32_t kEventHideControls = 205;
constexpr uint32_t kEventScrollMoving = 213;
constexpr uint32_t kEventScrollReleased = 214;
constexpr uint32_t kEventHelpQuery = 219;

// Compared for equality with the event's buttons value, so any other value, a combination of
// buttons included, takes the path of an ordinary click.
constexpr int32_t kControlRightButton = 2;

// Texts of the controls.
constexpr uint32_t kTextPercentSuffix = 1050;
constexpr uint32_t kTextDegrees = 1051;
constexpr uint32_t kTextZoomOutHelp = 22352;
constexpr uint32_t kTextZoomInHelp = 22353;
constexpr uint32_t kTextZoomFieldHelp = 22354;
constexpr uint32_t kTextAutoFitHelp = 22356;
constexpr uint32_t kTextPanHelp = 22357;
constexpr uint32_t kTextAspectHelp = 22358;
constexpr uint32_t kTextVideoInHelp = 22359;
constexpr uint32_t kTextDisplayOptions = 22360;
constexpr uint32_t kTextDisplayOptionsHelp = 22361;
constexpr uint32_t kTextAllFieldsHelp = 22362;
constexpr uint32_t kTextFirstFieldHelp = 22363;
constexpr uint32_t kTextSecondFieldHelp = 22364;
constexpr uint32_t kTextRotationHelp = 22365;
constexpr uint32_t kTextShowControlsHelp = 22366;
constexpr uint32_t kTextHideControlsHelp = 22367;
constexpr uint32_t kTextHorizontalScrollHelp = 22370;
constexpr uint32_t kTextVerticalScrollHelp = 22371;
constexpr uint32_t kTextOneToOneHelp = 11023395;
// Title and information texts.
constexpr uint32_t kTextProject = 22190;
constexpr uint32_t kTextClip = 9522106;
constexpr uint32_t kTextLayer = 22189;
constexpr uint32_t kTextUntitledLayer = 28720;
constexpr uint32_t kTextCurrentFrame = 22187;
constexpr uint32_t kTextFlippedX = 122102;
constexpr uint32_t kTextFlippedY = 122103;
constexpr uint32_t kTextSize = 22198;
constexpr uint32_t kTextFrameRate = 22195;
constexpr uint32_t kTextPixelAspect = 22193;
constexpr uint32_t kTextFields = 22194;
constexpr uint32_t kTextNoFields = 22120;
constexpr uint32_t kTextLowerFieldFirst = 22121;
constexpr uint32_t kTextUpperFieldFirst = 22122;
constexpr uint32_t kTextShot = 9522105;
constexpr uint32_t kTextUnnamedClip = 25091;
constexpr uint32_t kTextRule = 40;
constexpr uint32_t kTextView = 22199;
constexpr uint32_t kTextSelectedImages = 22188;
constexpr uint32_t kTextCreatedBy = 122100;
constexpr uint32_t kTextLastChangedBy = 122101;
// The rotation menu.
constexpr uint32_t kTextResetRotation = 22301;
constexpr uint32_t kTextRotationAsked = 22302;
constexpr uint32_t kTextRotationTitle = 22303;
constexpr uint32_t kTextRotateUp = 22304;
constexpr uint32_t kTextRotateDown = 22305;
constexpr uint32_t kTextKeepPosition = 110122102;
constexpr uint32_t kTextFlipMenu = 110122103;
constexpr uint32_t kTextAngleMenu = 110122104;

// Sizes, interface units.
constexpr int32_t kButton = 17;
constexpr int32_t kStripHeight = 36;

// Shared by all windows. A null member means the feature is absent: actions do nothing, hooked
// options show no tick and the transport area stays unattached.
cProjectWindowControlHooks gControlHooks;

const cWString& Text(uint32_t id) {
    return GetLocalizedText(id);
}

// Compares addresses only and never reads through the pointer, so it may be asked about a window
// that was deleted in the meantime.
bool IsWindowOpen(const cProjectWindow* window) {
    for (int32_t i = 0; i < CountProjectWindows(); ++i)
        if (GetProjectWindowAt(i) == window)
            return true;
    return false;
}

// The common guard before gadgets are touched: null for a null window, for a window without a
// requester and for a requester the toolkit no longer knows.
cAIRequester* ValidRequester(const cProjectWindow* window) {
    cAIRequester* requester = window != nullptr ? window->mRequester : nullptr;
    return requester != nullptr && IsRequesterValid(requester) ? requester : nullptr;
}

// Any field order other than 0 counts, also one outside the values 0 to 2 that the information
// text can name.
bool HasFields(const cMultiProject* clip) {
    return clip != nullptr && clip->mFieldOrder != 0;
}

void SetHelp(cAIRequester* requester, int32_t id, uint32_t help, const char16_t* action) {
    requester->SetGadgetHelp(id, Text(help), action != nullptr ? cWString(action) : cWString());
}

// The icon of a button, or a short label while the icon is not installed.
void SetIcon(cAIRequester* requester, int32_t id, const char16_t* icon, const char16_t* label) {
    if (cRGBABlock* image = LoadIconCopy(cWString(icon)); image != nullptr)
        cAIRequester::SetGadgetImage(requester, id, image, 0);
    else
        requester->SetGadgetLabel(id, cWString(label));
}

// Layout rectangles are in interface units, not in the pixels that mCanvas uses.
cIntRect Rect(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, width, height};
}

// The bottom row from the right edge R leftwards, the scroll bars, the right column and the transport strip.
void LayoutControls(cProjectWindow* window, int32_t x, int32_t y, int32_t w, int32_t h) {
    cAIRequester* r = window->mRequester;
    const cProjectView& view = window->mView;
    // The transport strip appears from a height of 120; below that its 36 units go to the canvas.
    const int32_t c = h >= cProjectWindow::kControlsHeight ? kStripHeight : 0;
    // The 19 units are the 17 of the button row and a gap of 2. At h = 120 the canvas gets 120 -
    // 36 - 19 = 65, the row ends at 82 and the strip fills 84 to 120.
    const int32_t canvasHeight = h - c - 19;
    r->AddText(cProjectWindow::kCanvasGadget, Rect(x, y, w - kButton, canvasHeight), cWString());

    const int32_t row = y + canvasHeight;
    // The row is placed by fixed distances from the right edge that are built on the button side
    // of 17, so a change of kButton means changing these numbers too.
    const int32_t right = x + w;
    r->AddValueField(cProjectWindow::kDisplayOptionsGadget, Rect(right - 85, row, 85, kButton),
                     Text(kTextDisplayOptions));
    SetHelp(r, cProjectWindow::kDisplayOptionsGadget, kTextDisplayOptionsHelp, nullptr);
    // The left edge of what the row holds so far; the zoom, pan and rotation controls are placed
    // relative to it and move left together when field buttons are added.
    int32_t left = right - 85;
    if (HasFields(window->mClip)) {
        struct cField {
            int32_t id;
            int32_t x;
            const char16_t* label;
            uint32_t help;
            const char16_t* action;
        };
        // The distances are 17 apart, so the three buttons touch; the first one ends at 105 - 17 =
        // 88 from the right edge, 3 units before the display options field.
        static constexpr cField kFields[] = {
            {cProjectWindow::kAllFieldsGadget, 105, u"B", kTextAllFieldsHelp, u"AllField"},
            {cProjectWindow::kFirstFieldGadget, 122, u"1", kTextFirstFieldHelp, u"FirstField"},
            {cProjectWindow::kSecondFieldGadget, 139, u"2", kTextSecondFieldHelp, u"SecondField"},
        };
        for (const cField& field : kFields) {
            r->AddStatButton(field.id, Rect(right - field.x, row, kButton, kButton), cWString(field.label));
            r->SetGadgetHighlight(field.id, true);
            SetHelp(r, field.id, field.help, field.action);
        }
        // 139 is the distance of the leftmost field button, so the controls that follow start
        // beside it.
        left = right - 139;
    }
    r->AddDragButton(cProjectWindow::kZoomInGadget, Rect(left - 20, row, kButton, kButton), cWString(u"+"));
    r->SetGadgetHighlight(cProjectWindow::kZoomInGadget, true);
    SetHelp(r, cProjectWindow::kZoomInGadget, kTextZoomInHelp, u"ZoomIn");
    r->AddDragButton(cProjectWindow::kZoomOutGadget, Rect(left - 37, row, kButton, kButton), cWString(u"-"));
    r->SetGadgetHighlight(cProjectWindow::kZoomOutGadget, true);
    SetHelp(r, cProjectWindow::kZoomOutGadget, kTextZoomOutHelp, u"ZoomOut");
    r->AddGadgetKind14(cProjectWindow::kZoomJogGadget, Rect(left - 57, row, kButton, kButton), cWString());
    r->AddStringGadget(cProjectWindow::kZoomFieldGadget, Rect(left - 128, row, 68, kButton), cWString());
    r->SetStringGadgetSuffix(cProjectWindow::kZoomFieldGadget, Text(kTextPercentSuffix));
    SetHelp(r, cProjectWindow::kZoomFieldGadget, kTextZoomFieldHelp, nullptr);
    r->AddDragButton(cProjectWindow::kPanHandleGadget, Rect(left - 148, row, kButton, kButton), cWString());
    r->SetGadgetHighlight(cProjectWindow::kPanHandleGadget, true);
    SetIcon(r, cProjectWindow::kPanHandleGadget, u"ViewPanning.dip", u"P");
    SetHelp(r, cProjectWindow::kPanHandleGadget, kTextPanHelp, nullptr);
    r->AddDragButton(cProjectWindow::kRotationHandleGadget, Rect(left - 165, row, kButton, kButton), cWString());
    r->SetGadgetHighlight(cProjectWindow::kRotationHandleGadget, true);
    SetIcon(r, cProjectWindow::kRotationHandleGadget, u"ViewRotation.dip", u"R");
    SetHelp(r, cProjectWindow::kRotationHandleGadget, kTextRotationHelp, nullptr);

    // The bar takes what the row leaves, ending 4 units before the rotation handle. At the
    // smallest controls width of 350 that is 350 - 85 - 169 = 96 units, or 350 - 139 - 169 = 42
    // with field buttons.
    const cScrollBarState& sx = view.GetScrollBarX();
    r->AddScroller(cProjectWindow::kHorizontalScrollGadget, Rect(x, row, std::max(left - 165 - 4 - x, 1), kButton),
                   false, sx.total, sx.visible, sx.value);
    SetHelp(r, cProjectWindow::kHorizontalScrollGadget, kTextHorizontalScrollHelp, nullptr);

    // The area is added even when no hook is installed; the hook fills it and is called again at
    // every layout, because the gadgets are made anew each time.
    if (c == kStripHeight) {
        cAIRequester* area = r->AddAreaWithCallbacks(cProjectWindow::kTransportGadget,
                                                     Rect(x, row + kButton + 2, w, kStripHeight), nullptr, nullptr);
        if (area != nullptr && gControlHooks.attachTransportStrip != nullptr)
            gControlHooks.attachTransportStrip(window, area);
    }

    // The right column, from the bottom of the canvas upwards.
    const int32_t column = x + w - kButton;
    // The upper edge of the lowest free place in the column: each button moves it up by 17, and
    // the scroll bar takes the rest.
    int32_t top = row;
    // Four buttons need 68 units. At h = 180 the canvas is 180 - 36 - 19 = 125 high, which leaves
    // 57 for the scroll bar; in a lower window the bar has the whole column to itself.
    if (h > 179) {
        struct cColumnButton {
            int32_t id;
            bool state;
            const char16_t* icon;
            const char16_t* label;
            uint32_t help;
            const char16_t* action;
        };
        // Listed from the bottom upwards. The aspect button stands last, so leaving it out for
        // square pixels makes the scroll bar longer and opens no gap between the buttons.
        static constexpr cColumnButton kColumn[] = {
            {cProjectWindow::kVideoInGadget, true, u"ViewVideoIn.dip", u"V", kTextVideoInHelp, u"ZoomVideo"},
            {cProjectWindow::kAutoFitGadget, true, u"ViewStretch.dip", u"F", kTextAutoFitHelp, u"ZoomFit"},
            {cProjectWindow::kOneToOneGadget, false, u"View11.dip", u"1", kTextOneToOneHelp, u"ZoomOneOne"},
            {cProjectWindow::kAspectGadget, true, nullptr, u"A", kTextAspectHelp, u"ToggleAspect"},
        };
        const bool squarePixels = window->mClip == nullptr || window->mClip->mPixelAspect == 1.0;
        for (const cColumnButton& button : kColumn) {
            if (button.id == cProjectWindow::kAspectGadget && squarePixels)
                continue;
            top -= kButton;
            const cIntRect rect = Rect(column, top, kButton, kButton);
            // Buttons with a state show a setting that stays on or off; one-to-one is a single act
            // with nothing to show afterwards.
            if (button.state)
                r->AddStatButton(button.id, rect, cWString());
            else
                r->AddActionButton(button.id, rect, cWString());
            r->SetGadgetHighlight(button.id, true);
            if (button.icon != nullptr)
                SetIcon(r, button.id, button.icon, button.label);
            else
                r->SetGadgetLabel(button.id, cWString(button.label));
            SetHelp(r, button.id, button.help, button.action);
        }
    }
    const cScrollBarState& sy = view.GetScrollBarY();
    r->AddScroller(cProjectWindow::kVerticalScrollGadget, Rect(column, y, kButton, std::max(top - y, 1)), true,
                   sy.total, sy.visible, sy.value);
    SetHelp(r, cProjectWindow::kVerticalScrollGadget, kTextVerticalScrollHelp, nullptr);
}

// The rotation set from the menu keeps the centre: the view turns about the clip's centre.
void SetRotationKeepingCentre(cProjectView& view, double degrees) {
    // Both values are read before the turn, so the centre put back is the one the user saw. With
    // auto-fit on no centre is put back and the placement that SetRotation leaves stands.
    const cViewPoint centre = view.GetCentre();
    const bool autoFit = view.GetAutoFit();
    view.SetRotation(degrees);
    if (!autoFit)
        view.SetCentre(centre.x, centre.y);
}

void StepZoom(cProjectWindow* window, bool in) {
    cProjectView& view = window->mView;
    const double zoom =
        in ? cProjectView::NextZoomStepIn(view.GetZoom()) : cProjectView::NextZoomStepOut(view.GetZoom());
    // SetZoom sets the scroll bars, marks the title, switches auto-fit off and redraws with a fresh reduced copy.
    view.SetZoom(zoom);
}

// Handles what must happen while the button goes down: zoom steps and menus. A menu runs until the
// user has chosen and the window may be closed by then, so each case returns without touching the
// window after the menu call.
int64_t Pressed(cProjectWindow* window, const cAIPointerEvent& event) {
    switch (event.gadget) {
    case cProjectWindow::kZoomInGadget:
    case cProjectWindow::kZoomOutGadget:
        StepZoom(window, event.gadget == cProjectWindow::kZoomInGadget);
        return 1;
    // Only the right button opens the menu; an ordinary press on the handle is accepted and has no
    // effect here.
    case cProjectWindow::kRotationHandleGadget:
        if (event.buttons == kControlRightButton)
            ShowRotationMenu(window);
        return 1;
    case cProjectWindow::kDisplayOptionsGadget:
        ShowDisplayOptionsMenu(window->mClip, true, window->mRequester, cProjectWindow::kDisplayOptionsGadget);
        return 1;
    default:
        return 1;
    }
}

// Handles the buttons that act when let go. Toggles are computed from the view's or the window's
// own flag and not from how the button looks, so the two cannot drift apart through a click.
int64_t Released(cProjectWindow* window, const cAIPointerEvent& event) {
    cProjectView& view = window->mView;
    cAIRequester* requester = window->mRequester;
    switch (event.gadget) {
    case cProjectWindow::kZoomJogGadget:
        // The jog's steps redrew from the reduced copy; the last one draws it again.
        window->RedrawCanvas(true);
        return 1;
    case cProjectWindow::kZoomFieldGadget:
        ApplyZoomFieldText(window, cAIRequester::GetGadgetText(requester, cProjectWindow::kZoomFieldGadget));
        return 1;
    case cProjectWindow::kAutoFitGadget:
        // The right button fits the window to the picture, any other one toggles fitting the
        // picture to the window.
        if (event.buttons == kControlRightButton) {
            window->FitWindowToClip();
        } else {
            // The flag is flipped first and then read back, so AutoFit runs only when this click
            // has switched it on; the navigator has been told of the change by then.
            view.SetAutoFit(!view.GetAutoFit());
            window->UpdateNavigator();
            if (view.GetAutoFit())
                view.AutoFit();
        }
        return 1;
    case cProjectWindow::kOneToOneGadget:
        view.ResetView();
        return 1;
    case cProjectWindow::kAspectGadget:
        view.SetAspectDisplay(!view.GetAspectDisplay());
        return 1;
    case cProjectWindow::kVideoInGadget:
        if (event.buttons == kControlRightButton) {
            RunProjectWindowAction("ToggleVideoInPanel");
        } else {
            // The window's clip is made current before the live input is started or stopped.
            ActivateWindowClip(requester);
            if (window->mVideoIn)
                StopVideoIn(window);
            else
                StartVideoIn(window);
        }
        return 1;
    case cProjectWindow::kAllFieldsGadget:
    case cProjectWindow::kFirstFieldGadget:
    case cProjectWindow::kSecondFieldGadget:
        if (HasFields(window->mClip)) {
            ActivateWindowClip(requester);
            // Gadget ids 14, 15 and 16 become modes 0, 1 and 2, so the three ids must stay
            // consecutive and in this order.
            SetProjectWindowFieldDisplay(window, event.gadget - cProjectWindow::kAllFieldsGadget);
        }
        return 1;
    default:
        return 1;
    }
}

// These help texts depend on the state at the moment, so they are composed when the toolkit asks
// for them and not at layout time.
void AnswerHelpQuery(cProjectWindow* window, const cAIPointerEvent& event) {
    cAIRequester* requester = window->mRequester;
    if (event.gadget == cAIRequester::kTitleGadget)
        requester->SetGadgetHelp(cAIRequester::kTitleGadget, BuildInfoText(window), cWString());
    else if (event.gadget == cAIRequester::kTitleButtonGadget)
        requester->SetGadgetHelp(cAIRequester::kTitleButtonGadget,
                                 Text(window->mHideAllButtons ? kTextShowControlsHelp : kTextHideControlsHelp),
                                 cWString());
}

// A frame range as the information text shows it: " [ first , last  (count) ]".
cWString RangeText(int32_t first, int32_t last, const cWString& count) {
    // The count arrives as finished text because the callers differ: the clip's range gives it as
    // a frame label, the layer and the image selection as a plain number.
    return u" [ " + FrameText(first) + u" , " + FrameText(last) + u"  (" + count + u")" + u" ]";
}

// A row with id 0 is a separator. The second separator belongs to the window-only rows, so a menu
// built without them does not end in a line. The camera rows 92 and 93 hold two different action
// names, one handed to the menu entry and one that is run.
const cDisplayOptionItem kDisplayOptionItems[] = {
    {30, 22382, "ToggleShowStencil", "ToggleShowStencil", false},
    {40, 22383, "ToggleShowPaper", "ToggleShowPaper", false},
    {50, 22384, "ToggleShowSelection", "ToggleShowSelection", false},
    {0, 0, nullptr, nullptr, false},
    {90, 22388, "ToggleAnimatorDisk", "ToggleAnimatorDisk", false},
    {92, 9522389, "ToggleCamera", "ToggleShowCamera", false},
    {93, 11022389, "FollowCamera", "ToggleFollowCamera", false},
    {0, 0, nullptr, nullptr, true},
    {100, 22389, "TLNoteToggleHud", "TLNoteToggleHud", true},
};
// The clip's display flags shown by the menu.
constexpr uint32_t kClipShowsPaper = 0x20;
constexpr uint32_t kClipShowsStencil = 0x80;

} // namespace

// ---- hooks -----------------------------------------------------------------------------------------------------

void SetProjectWindowControlHooks(const cProjectWindowControlHooks& hooks) {
    // Hooks are merged: a null member keeps what was installed before, so different parts can each
    // install their own. Only the reset clears a hook.
    if (hooks.runAction != nullptr)
        gControlHooks.runAction = hooks.runAction;
    if (hooks.isDisplayOptionOn != nullptr)
        gControlHooks.isDisplayOptionOn = hooks.isDisplayOptionOn;
    if (hooks.attachTransportStrip != nullptr)
        gControlHooks.attachTransportStrip = hooks.attachTransportStrip;
}

void ResetProjectWindowControlHooks() {
    gControlHooks = cProjectWindowControlHooks();
}

void RunProjectWindowAction(const char* name) {
    // Without an installed hook the request is dropped silently, so the menu entries and buttons
    // that rely on named actions then do nothing.
    if (name != nullptr && gControlHooks.runAction != nullptr)
        gControlHooks.runAction(name);
}

// ---- layout ----------------------------------------------------------------------------------------------------

void LayoutGadgets(cProjectWindow* window) {
    cAIRequester* r = ValidRequester(window);
    if (r == nullptr)
        return;
    // The overlay has the size of the old canvas, so it goes before the gadgets do and is built
    // again below, once mCanvas holds the new rectangle.
    DeleteWindowOverlay(window);
    // The whole id range is cleared, so a repeated layout never adds a second gadget under the
    // same id and no control survives from a larger layout.
    r->RemoveGadgetRange(0, cProjectWindow::kLastGadget);
    const cIntRect inner = r->GetRect(0);
    const int32_t x = inner.x, y = inner.y, w = inner.width, h = inner.height;
    // Parked and docked windows show the bare canvas, as does a floating one that is too small or
    // has its controls hidden. Heights from 60 to 119 get the controls without the transport
    // strip; at 60 the canvas is 60 - 19 = 41 units high.
    const bool controls =
        window->mPlacement == cProjectWindow::kFloating && !window->mHideAllButtons && w >= 350 && h >= 60;
    if (controls)
        LayoutControls(window, x, y, w, h);
    else
        r->AddText(cProjectWindow::kCanvasGadget,
                   Rect(x, y, UiUnscaleCeil(r->mInnerWidth), UiUnscaleCeil(r->mInnerHeight)), cWString());

    int32_t* canvas = window->mCanvas;
    r->GetGadgetGeometry(cProjectWindow::kCanvasGadget, &canvas[0], &canvas[1], &canvas[2], &canvas[3], false);
    // Interface units were rounded up, so the gadget can reach past the requester by a pixel or
    // so. At a scale of 1.5, for example, 101 pixels become 68 units, which is 102 pixels again;
    // the canvas is cut back to 101.
    canvas[2] = std::min(canvas[2], r->mInnerWidth - canvas[0]);
    canvas[3] = std::min(canvas[3], r->mInnerHeight - canvas[1]);
    cProjectView& view = window->mView;
    // The view gets its size from the rectangle after the cut, and the centre set next is half of
    // that same rectangle: a canvas of 800 by 600 puts it at 400, 300.
    view.SetCanvasSize(canvas[2], canvas[3]);
    // Centring the picture is no choice of the user's: auto-fit stays as it was.
    const bool autoFit = view.GetAutoFit();
    view.SetCentre(canvas[2] / 2, canvas[3] / 2);
    view.SetAutoFit(autoFit);
    // A new overlay of the canvas size, filled with the background.
    RebuildWindowOverlay(window);
    // Gadgets just created know nothing of the view, so their states are filled in once all of
    // them exist.
    UpdateControlStates(window);
    r->SetGadgetUserValue(cProjectWindow::kCanvasGadget, 1);
}

void UpdateScrollBarGadgets(cProjectWindow* window) {
    cAIRequester* r = ValidRequester(window);
    if (r == nullptr)
        return;
    // A bare canvas has no scroll bars, hence the test for each gadget. Each call carries the
    // values of its own axis and zeros for the other one.
    const cScrollBarState& sx = window->mView.GetScrollBarX();
    const cScrollBarState& sy = window->mView.GetScrollBarY();
    if (r->HasGadget(cProjectWindow::kHorizontalScrollGadget))
        r->SetScrollerValuesXY(cProjectWindow::kHorizontalScrollGadget, sx.total, sx.visible, sx.value, 0, 0, 0);
    if (r->HasGadget(cProjectWindow::kVerticalScrollGadget))
        r->SetScrollerValuesXY(cProjectWindow::kVerticalScrollGadget, 0, 0, 0, sy.total, sy.visible, sy.value);
}

void UpdateFieldButtons(cProjectWindow* window) {
    cAIRequester* r = ValidRequester(window);
    if (r == nullptr || !HasFields(window->mClip))
        return;
    // The buttons act as a radio group: mode m belongs to gadget 14 + m, and the two that do not
    // match the clip's mode are deselected in the same pass.
    for (int32_t mode = 0; mode < 3; ++mode)
        cAIRequester::SelectGadget(r, cProjectWindow::kAllFieldsGadget + mode,
                                   window->mClip->mFieldDisplayMode == mode);
}

void UpdateControlStates(cProjectWindow* window) {
    cAIRequester* r = ValidRequester(window);
    if (r == nullptr)
        return;
    // Call this after a layout or after several states have changed; a single change of auto-fit
    // or aspect reaches its button through the view host functions below.
    cAIRequester::SelectGadget(r, cProjectWindow::kAutoFitGadget, window->mView.GetAutoFit());
    cAIRequester::SelectGadget(r, cProjectWindow::kAspectGadget, window->mView.GetAspectDisplay());
    cAIRequester::SelectGadget(r, cProjectWindow::kVideoInGadget, window->mVideoIn);
    UpdateFieldButtons(window);
    UpdateScrollBarGadgets(window);
}

void cProjectWindow::AutoFitChanged(bool on) {
    // Called by the view, so the button follows however the flag came to change. It only paints
    // the button and never calls back into the view.
    if (cAIRequester* r = ValidRequester(this))
        cAIRequester::SelectGadget(r, kAutoFitGadget, on);
}

void cProjectWindow::AspectDisplayChanged(bool on) {
    if (cAIRequester* r = ValidRequester(this))
        cAIRequester::SelectGadget(r, kAspectGadget, on);
}

// ---- title and information -------------------------------------------------------------------------------------

int32_t ShownRotation(double rotation) {
    // Gives whole degrees from -179 to 180, and 0 for a value that is not finite. The remainder is
    // taken before rounding, so a huge angle still fits the integer. 270 becomes -90, -180 becomes
    // 180, and 359.6 rounds to 360 and becomes 0.
    if (!std::isfinite(rotation))
        return 0;
    const int64_t rounded = std::llround(std::fmod(rotation, 360.0));
    int32_t r = int32_t(((rounded % 360) + 360) % 360);
    return r >= 181 ? r - 360 : r;
}

cWString FrameText(int32_t frame) {
    return FormatFrameLabel(frame);
}

cWString BuildTitleText(const cProjectWindow* window) {
    // Works without a clip as well: the quoted names stay empty, the layer reads as untitled and
    // the frame counts from 0.
    const cMultiProject* clip = window->mClip;
    const cProjectView& view = window->mView;
    cDocument* document = clip != nullptr ? clip->mDocument : nullptr;
    const int32_t start = clip != nullptr ? clip->GetStartFrame() : 0;
    cWString title = Text(kTextProject) + u" \"";
    if (document != nullptr)
        title += document->GetTitle();
    title += u"\"  ";
    title += Text(kTextClip) + u" \"";
    if (clip != nullptr)
        title += clip->mName;
    title += u"\"   ";
    title += cWString::Format(u"%.2f", view.GetZoom() * 100) + u"%   ";
    title += cWString::Format(u"%d", ShownRotation(view.GetRotation())) + Text(kTextDegrees) + u"  ";
    title += Text(kTextLayer) + u" \"";
    const cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    title += layer != nullptr && !layer->mName.IsEmpty() ? layer->mName : Text(kTextUntitledLayer);
    title += u"\"  ";
    // During playback the frame on the canvas is named instead of the clip's current one. The test
    // is for 0 or more because 0 is a real playback frame and -1 means none.
    const int32_t frame = window->mPlaybackFrame >= 0 ? window->mPlaybackFrame
                          : clip != nullptr                ? clip->mCurrentFrame
                                                           : 0;
    // Frames are kept relative to the clip; with a start frame of 1, frame 0 is shown as 1.
    title += Text(kTextCurrentFrame) + u" " + FrameText(frame + start);
    if (view.GetFlipX() == -1)
        title += u" " + Text(kTextFlippedX);
    if (view.GetFlipY() == -1)
        title += u" " + Text(kTextFlippedY);
    // The path is added only for a document whose file has exactly this extension; other documents
    // show their title alone.
    if (document != nullptr && document->GetPath().GetExtensionName().Compare(u"crvp") == 0)
        title += u" (" + document->GetPath().GetText() + u")";
    return title;
}

void UpdateTitle(cProjectWindow* window) {
    // Cleared before the requester is checked, so a window without one does not keep asking for a
    // rebuild.
    window->mTitleDirty = false;
    cAIRequester* r = ValidRequester(window);
    if (r == nullptr)
        return;
    cAIRequester::SetTitle(r, BuildTitleText(window));
    // The number goes in without a percent sign, because the field shows its own suffix: a zoom of
    // 0.5 is written as 50.00.
    cAIRequester::SetStringGadgetText(r, cProjectWindow::kZoomFieldGadget,
                                      cWString::Format(u"%.2f", window->mView.GetZoom() * 100));
    // Setting the title tells the requester's owner that its title changed: that is this very rebuild.
    window->mTitleDirty = false;
}

cWString BuildInfoText(const cProjectWindow* window) {
    const cMultiProject* clip = window->mClip;
    if (clip == nullptr)
        return cWString();
    const cProjectView& view = window->mView;
    cStoryboard* storyboard = clip->GetStoryboard();
    const int32_t start = clip->GetStartFrame();
    cWString text = Text(kTextProject) + u"\n  ";
    if (clip->mDocument != nullptr)
        text += clip->mDocument->GetTitle();
    text += u"\n";
    text += u"  " + Text(kTextSize) + cWString::Format(u"%d x %d\n", clip->mWidth, clip->mHeight);
    // A clip without a storyboard is described with 24 frames per second.
    text += u"  " + Text(kTextFrameRate) +
            cWString::Format(u"%0.03f\n", storyboard != nullptr ? storyboard->GetFrameRate() : 24.0);
    // The text shows the reciprocal of the stored value: a stored 0.5 reads 2.000.
    text += u"  " + Text(kTextPixelAspect) + cWString::Format(u"%0.03f\n", 1.0 / clip->mPixelAspect);
    text += u"  " + Text(kTextFields);
    // Guards the table index; for a field order outside 0 to 2 the line keeps its label and has no
    // value.
    if (clip->mFieldOrder >= 0 && clip->mFieldOrder <= 2) {
        static constexpr uint32_t kOrders[] = {kTextNoFields, kTextLowerFieldFirst, kTextUpperFieldFirst};
        text += Text(kOrders[clip->mFieldOrder]);
    }
    text += u"\n";

    // The clip's place in its document: its shot among the shots, the clip within its shot.
    const cStoryboard::cShot* shot = clip->mDrawing != nullptr ? clip->mDrawing->mShot : nullptr;
    // A missing shot or storyboard gives index -1 and count 0, which the text below shows as 0/0;
    // the third shot of five has index 2 and shows as 3/5.
    const int32_t shotIndex = storyboard != nullptr && shot != nullptr ? storyboard->GetShotIndex(shot) : -1;
    const int32_t shots = storyboard != nullptr ? storyboard->CountShots() : 0;
    const int32_t clipIndex = shot != nullptr ? shot->GetDrawingIndex(clip->mDrawing) : -1;
    const int32_t clips = shot != nullptr ? shot->CountDrawings() : 0;
    text += Text(kTextShot) + cWString::Format(u"\n  %d/%d\n", shotIndex + 1, shots);
    text += Text(kTextClip) + u"\n  " + cWString::Format(u" %d/%d", clipIndex + 1, clips) + u"\n  ";
    // The last frame is an index from 0, so the count is one more: with a start of 1 and a last
    // frame of 23 the range runs from 1 to 24 and counts 24.
    const int32_t last = clip->GetLastFrame();
    text += clip->mName.IsEmpty() ? Text(kTextUnnamedClip) : clip->mName;
    text += RangeText(start, last + start, FrameText(last + 1)) + u"\n";
    text += Text(kTextRule) + u"\n";
    // The conversion cuts off decimals, and the small addend keeps a product just under a whole
    // number from losing one: 0.29 * 100 comes out slightly below 29 and would show as 28.
    text += Text(kTextView) + u"\n  " + cWString::Format(u"%d", int32_t(view.GetZoom() * 100 + 0.0001)) + u"%  " +
            cWString::Format(u"%d", ShownRotation(view.GetRotation())) + Text(kTextDegrees) + u"\n";

    const cLayer* layer = clip->mCurrentLayer;
    text += u"\n" + Text(kTextLayer) + u"\n  ";
    text += layer != nullptr && !layer->mName.IsEmpty() ? layer->mName : Text(kTextUntitledLayer);
    // Both ends belong to the layer: frames 4 to 9 count 9 - 4 + 1 = 6.
    if (layer != nullptr)
        text += RangeText(layer->mFirstFrame + start, layer->mLastFrame + start,
                          cWString::Format(u"%d", layer->mLastFrame - layer->mFirstFrame + 1));
    text += u"\n\n";

    // The image selection is asked for without naming a clip, so it is reported only in the window
    // of the current clip.
    if (clip->mIsCurrent != 0 && IsImageSelectionActive()) {
        // The selection may have been made backwards; a start of 9 and an end of 4 are shown as 4
        // to 9.
        const int32_t first = std::min(GetImageSelectionStart(), GetImageSelectionEnd());
        const int32_t end = std::max(GetImageSelectionStart(), GetImageSelectionEnd());
        text += Text(kTextSelectedImages) + u"\n" +
                RangeText(first + start, end + start, cWString::Format(u"%d", end - first + 1)) + u"\n\n";
    }

    const cWString info(u"Info");
    // The name decides whether the block appears at all; a date stored without a name is not
    // shown.
    const cWString& createdBy = clip->mInformation.GetValue(info, cWString(u"CreateBy"));
    if (!createdBy.IsEmpty())
        text += Text(kTextCreatedBy) + u"\n" + createdBy + u"\n" +
                clip->mInformation.GetValue(info, cWString(u"CreationDate")) + u"\n\n";
    const cWString& changedBy = clip->mInformation.GetValue(info, cWString(u"LastChangeBy"));
    if (!changedBy.IsEmpty())
        text += Text(kTextLastChangedBy) + u"\n" + changedBy + u"\n" +
                clip->mInformation.GetValue(info, cWString(u"LastChangeDate")) + u"\n\n";

    text += Text(kTextCurrentFrame) + FrameText(clip->mCurrentFrame + start);
    return text;
}

// ---- buttons ---------------------------------------------------------------------------------------------------

void SetProjectWindowFieldDisplay(cProjectWindow* window, int32_t mode) {
    cMultiProject* clip = window != nullptr ? window->mClip : nullptr;
    if (!HasFields(clip))
        return;
    // The order matters: the buttons read the mode back from the clip, so it must be set before
    // they are updated.
    clip->SetFieldDisplay(mode);
    clip->UpdateAll();
    UpdateFieldButtons(window);
}

bool ApplyZoomFieldText(cProjectWindow* window, const cWString& text) {
    // The field holds percent and the view a factor: 250 becomes 2.5. Less than 1 percent is
    // refused, and more than 10000 percent is held at a factor of 100.
    const double zoom = text.ToDouble() * 0.01;
    if (zoom >= 0.01) {
        window->mView.SetZoomKeepingCentre(std::min(zoom, 100.0), false);
        return true;
    }
    // Refused text is replaced by the zoom in force, since the title rebuild also writes the
    // field.
    UpdateTitle(window);
    return false;
}

// Answers 1 in every case, also for events it does not know, for missing data and for a window
// whose requester is gone.
int64_t ProjectWindowControlEvent(cProjectWindow* window, uint32_t code, void* data) {
    if (window == nullptr || ValidRequester(window) == nullptr)
        return 1;
    switch (code) {
    case kEventPressed:
        return data != nullptr ? Pressed(window, *static_cast<const cAIPointerEvent*>(data)) : 1;
    case kEventReleased:
        return data != nullptr ? Released(window, *static_cast<const cAIPointerEvent*>(data)) : 1;
    // Moving and letting go are treated alike: the view takes the bar's position each time, so the
    // release needs no step of its own.
    case kEventScrollMoving:
    case kEventScrollReleased: {
        if (data == nullptr)
            return 1;
        const auto& scroll = *static_cast<const cAIScrollEvent*>(data);
        if (scroll.gadget == cProjectWindow::kHorizontalScrollGadget)
            window->mView.ScrollX(scroll.valueX, false);
        else if (scroll.gadget == cProjectWindow::kVerticalScrollGadget)
            window->mView.ScrollY(scroll.valueY, false);
        return 1;
    }
    case kEventHideControls:
        window->SetHideAllButtons(!window->mHideAllButtons);
        return 1;
    case kEventHelpQuery:
        if (data != nullptr)
            AnswerHelpQuery(window, *static_cast<const cAIPointerEvent*>(data));
        return 1;
    default:
        return 1;
    }
}

// ---- the rotation menu -----------------------------------------------------------------------------------------

void BuildRotationMenu(const cProjectWindow* window, cAIMenu& menu) {
    // The item numbers are the contract with ApplyRotationMenuChoice and must change in both
    // places. Ticks are read from the view when the menu is built.
    const cProjectView& view = window->mView;
    menu.AddItem(Text(kTextResetRotation), 1, 0, "ZoomRotateReset", nullptr);
    menu.AddItem(Text(kTextRotateUp), 2, 0, "ZoomRotateAdd15", nullptr);
    menu.AddItem(Text(kTextRotateDown), 3, 0, "ZoomRotateSub15", nullptr);
    menu.AddSeparator();
    menu.PushPath(Text(kTextFlipMenu));
    menu.AddItem(Text(kTextKeepPosition), kKeepPositionItem, view.GetKeepPosition() ? kMenuItemMarked : 0,
                 "ZoomFlipToggleKeepingPosition", nullptr);
    menu.AddSeparator();
    menu.AddItem(Text(kTextFlippedX), 6, view.GetFlipX() == -1 ? kMenuItemMarked : 0, "ZoomFlipX", nullptr);
    menu.AddItem(Text(kTextFlippedY), 7, view.GetFlipY() == -1 ? kMenuItemMarked : 0, "ZoomFlipY", nullptr);
    menu.PopPath();
    menu.AddSeparator();
    menu.AddItem(Text(kTextRotationAsked), 4, 0, nullptr, nullptr);
    menu.PushPath(Text(kTextAngleMenu));
    // Negative angles are stored as their positive equivalent, so -90 has item number 270. The
    // angle items start at 30 and so stay clear of the numbers 1 to 7 used above.
    static constexpr int32_t kAngles[] = {30, 45, 60, 90, 120, 135, 150, 180, -30, -45, -60, -90, -120, -135, -150};
    for (int32_t angle : kAngles)
        menu.AddItem(cWString::Format(u"%d", angle) + Text(kTextDegrees), angle < 0 ? angle + 360 : angle, 0, nullptr,
                     nullptr);
    menu.PopPath();
}

// The first three items go through named actions; the rest change this window's view directly.
void ApplyRotationMenuChoice(cProjectWindow* window, int32_t item) {
    cProjectView& view = window->mView;
    switch (item) {
    case 1:
        RunProjectWindowAction("ZoomRotateReset");
        return;
    case 2:
        RunProjectWindowAction("ZoomRotateAdd15");
        return;
    case 3:
        RunProjectWindowAction("ZoomRotateSub15");
        return;
    case 4: {
        // The request starts with the present rotation, and the angle is applied only when it
        // answers 0; with any other answer the view stays as it is.
        double degrees = view.GetRotation();
        if (RequestReal(Text(kTextRotationTitle), &degrees, -360000, 360000) == 0)
            SetRotationKeepingCentre(view, degrees);
        return;
    }
    case kKeepPositionItem:
        view.SetKeepPosition(!view.GetKeepPosition());
        return;
    case 6:
        // A flip is held as a sign, with -1 for flipped, so negating it toggles it.
        view.SetFlipX(-view.GetFlipX());
        return;
    case 7:
        view.SetFlipY(-view.GetFlipY());
        return;
    // Only multiples of 15 from 30 to 345 are taken as angles; any other number, such as 0 or a
    // negative result, changes nothing.
    default:
        // The angle submenu: the item is the angle, 0 to 359.
        if (item >= 30 && item < 360 && item % 15 == 0)
            SetRotationKeepingCentre(view, item);
        return;
    }
}

void ShowRotationMenu(cProjectWindow* window) {
    // The rotation disk shows while the menu is open.
    SetRotationDiskGestureBit(true);
    cAIMenu menu;
    BuildRotationMenu(window, menu);
    // The window can be closed while the menu is open, and again while the choice runs an action
    // or asks for an angle. It is therefore looked up among the open windows before each use,
    // while the disk bit and the gesture are cleared whether it still exists or not.
    const int32_t chosen = menu.Popup(-1);
    if (IsWindowOpen(window))
        ApplyRotationMenuChoice(window, chosen);
    SetRotationDiskGestureBit(false);
    if (IsWindowOpen(window)) {
        window->mView.UpdateScrollBars();
        window->mTitleDirty = true;
        window->RedrawCanvas(false);
    }
    ClearViewGesture();
}

// ---- the display options menu ----------------------------------------------------------------------------------

int32_t CountDisplayOptionItems() {
    // Separators are counted too, so an index runs over the rows of the table and not over the
    // choices of the menu.
    return int32_t(std::size(kDisplayOptionItems));
}

const cDisplayOptionItem& GetDisplayOptionItem(int32_t index) {
    // An index out of range is brought to the nearest row: -1 gives the first and 100 the last.
    return kDisplayOptionItems[std::clamp(index, 0, CountDisplayOptionItems() - 1)];
}

// The stencil and paper ticks belong to the clip and are off without one, the disk tick comes from
// the gesture flags, and the other options are asked of the hook and are off while none is
// installed.
bool IsDisplayOptionTicked(int32_t id, const cMultiProject* clip) {
    switch (id) {
    case 30:
        return clip != nullptr && (clip->mBackgroundFlags & kClipShowsStencil) != 0;
    case 40:
        return clip != nullptr && (clip->mBackgroundFlags & kClipShowsPaper) != 0;
    case 90:
        return GetRotationDiskFlags() != 0;
    default:
        return gControlHooks.isDisplayOptionOn != nullptr && gControlHooks.isDisplayOptionOn(id);
    }
}

void BuildDisplayOptionsMenu(cAIMenu& menu, const cMultiProject* clip, bool withWindowItems) {
    // The ticks are fixed when the menu is built, so it is built anew for each opening.
    for (const cDisplayOptionItem& item : kDisplayOptionItems) {
        if (item.windowOnly && !withWindowItems)
            continue;
        if (item.id == 0)
            menu.AddSeparator();
        else
            menu.AddItem(Text(item.label), item.id, IsDisplayOptionTicked(item.id, clip) ? kMenuItemMarked : 0,
                         item.shownAction, nullptr);
    }
}

bool RunDisplayOption(int32_t id) {
    for (const cDisplayOptionItem& item : kDisplayOptionItems) {
        // The test for 0 keeps a result of 0 from matching a separator row, which has no action to
        // run. The answer tells whether the id belongs to a row, not whether an action was carried
        // out.
        if (item.id != 0 && item.id == id) {
            RunProjectWindowAction(item.runAction);
            return true;
        }
    }
    return false;
}

void ShowDisplayOptionsMenu(const cMultiProject* clip, bool withWindowItems, cAIRequester* requester, int32_t gadget) {
    cAIMenu menu;
    BuildDisplayOptionsMenu(menu, clip, withWindowItems);
    // With a requester the menu opens at the gadget, otherwise on its own. Afterwards only the
    // chosen number is used, so it does not matter whether the clip or the requester still exists
    // by then.
    const int32_t chosen =
        requester != nullptr ? cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow, requester, gadget) : menu.Popup(-1);
    RunDisplayOption(chosen);
}
