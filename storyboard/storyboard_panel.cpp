/*
 * Builds the storyboard panel's window: a top row of view, lock, time code and zoom buttons, a
 * toolbox with shot and clip actions and document information at the left, and the current view in
 * the remaining area. Window events arrive in two callbacks, one for the panel and one for the
 * toolbox, which rebuild gadgets or pass the work to the document and the view. The view kind
 * lives in the main configuration and is read anew on each use, so a change of kind needs a
 * rebuild to become visible. A rebuild runs at once or is marked in mRefreshPending and done by
 * the idle callback, which also ticks the view.
 */
#include "storyboard/storyboard_panel.h"

#include <algorithm>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/layer_list.h"
#include "document/shot.h"
#include "document/storyboard_navigation.h"
#include "foundation/config_file.h"
#include "foundation/time_code.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "shell/input_queue.h"
#include "storyboard/storyboard_actions.h"
#include "storyboard/storyboard_view.h"

using namespace nStoryboardPanel;

namespace {

constexpr uint32_t kPanelRefresh = 100;
constexpr uint32_t kPanelGoing = 101;
constexpr uint32_t kPanelResized = 123;
constexpr uint32_t kPanelOpened = 128;
constexpr uint32_t kPanelClosed = 129;
constexpr uint32_t kPanelCapturePress = 160;
constexpr uint32_t kPanelCaptureMove = 161;
constexpr uint32_t kPanelCaptureRelease = 162;
constexpr uint32_t kPanelPress = 200;
constexpr uint32_t kPanelRelease = 201;
constexpr uint32_t kPanelReleaseAway = 202;
constexpr uint32_t kPanelTick = 211;
constexpr uint32_t kPanelDragStep = 212;
// Returned only when a press starts a pan drag; the other paths of both callbacks return 1.
constexpr int64_t kPanelTaken = 42;
constexpr uint32_t kPenAltBit = 4;

constexpr const char16_t* kSection = u"Storyboard";
constexpr const char16_t* kViewKey = u"CurrentView";

// Sizes in interface units.
constexpr int32_t kButton = 25;
constexpr int32_t kButtonGap = 3;
constexpr int32_t kRowTop = 2;
constexpr int32_t kSeparator = 2;
// Width of the toolbox. Its fullest row, six buttons in three groups, needs 3 + 6 * 25 + 2 * 3 =
// 159 units, so another group of two (53 more) would not fit.
constexpr int32_t kColumnWidth = 196;
constexpr int32_t kLabelHeight = 17;
constexpr int32_t kFieldHeight = 19;
constexpr int32_t kSpacing = 2;
// The lock of a protected document: red, alpha 200.
constexpr uint32_t kProtectedColour = 0xC8FF0000;
// The view area's child window: borderless.
constexpr uint32_t kViewWindowFlags = 0x40000E;

// Tooltip texts.
constexpr uint32_t kTextThumbnails = 9580032;
constexpr uint32_t kTextColumns = 9580033;
constexpr uint32_t kTextRows = 9580034;
constexpr uint32_t kTextTimeline = 9580035;
constexpr uint32_t kTextZoom = 9580036;
constexpr uint32_t kTextLock = 9580037;
constexpr uint32_t kTextTimeCode = 11080040;

// The one panel instance, with static lifetime. Its mWindow is null until a window is attached and
// again after that window goes, so functions that use it test it first.
cPanelStoryboard gPanel;

// The tool column's buttons: row, id, icon, action name (the tooltip's second line) and text; groups of two.
struct cToolButton {
    int32_t row;
    int32_t id;
    const char16_t* icon;
    const char16_t* action;
    uint32_t text;
    void (*run)();
};

// Wraps the view's member function, because the button table holds plain functions without
// arguments. Does nothing when the configured kind has no view.
void SplitClipAtCursor() {
    if (cPanelStoryboardView* view = GetCurrentStoryboardView())
        view->SplitAtCursor();
}

// The order is the layout. Buttons of one row must stand together, since a change of row restarts
// at the left edge and interleaved rows would overlap. Pairs are counted from the start of each
// row. The split button comes last, so leaving it out shifts no other button.
constexpr cToolButton kToolButtons[] = {
    {0, kShotNewBefore, u"NewSceneBefore.dip", u"StoryboardShotNewBefore", 9580022, StoryboardShotNewBefore},
    {0, kShotNew, u"NewScene.dip", u"StoryboardShotNew", 9580023, StoryboardShotNew},
    {0, kShotRemove, u"DeleteScene.dip", u"StoryboardShotRemove", 9580024, StoryboardShotRemove},
    {0, kShotDuplicate, u"DuplicateScene.dip", u"StoryboardShotDuplicate", 9580025, StoryboardShotDuplicate},
    {0, kShotSplit, u"SplitScene.dip", u"StoryboardShotSplit", 9580026, StoryboardShotSplit},
    {0, kShotJoin, u"JoinScene.dip", u"StoryboardShotJoin", 9580027, StoryboardShotJoin},
    {1, kDrawingNewBefore, u"NewClipBefore.dip", u"StoryboardDrawingNewBefore", 9580028, StoryboardDrawingNewBefore},
    {1, kDrawingNew, u"NewClip.dip", u"StoryboardDrawingNew", 9580029, StoryboardDrawingNew},
    {1, kDrawingRemove, u"DeleteClip.dip", u"StoryboardDrawingRemove", 9580030, StoryboardDrawingRemove},
    {1, kDrawingDuplicate, u"DuplicateClip.dip", u"StoryboardDrawingDuplicate", 9580031, StoryboardDrawingDuplicate},
    {1, kMergeClips, u"MergeClips.dip", u"MergeClips", 9580038, JoinCurrentClipWithNext},
    {1, kSplitClip, u"SplitClip.dip", u"StoryboardDrawingSplit", 11080039, SplitClipAtCursor},
};

// The information fields: label id and text, field id, and whether the user may edit it.
struct cInfoField {
    int32_t label;
    uint32_t text;
    int32_t field;
    bool editable;
    int32_t separator; // the separator above the block, 0 for none
};

// Drawn from top to bottom in this order. The notes must stay last: their box takes all the height
// that is left, and the step to the next field counts only a single-line field.
constexpr cInfoField kInfoFields[] = {
    {34, 9580006, kTitleField, false, 25},        {36, 9580007, kInfoField, true, 28},
    {40, 9580008, kAuthorField, true, 29},        {42, 9580009, kCreationDateField, false, 30},
    {44, 9580010, kLastChangeDateField, false, 0}, {38, 9580011, kNotesField, true, 31},
};

// Raises width and height to at least 1, so a window too small for the layout still yields a
// usable rectangle instead of a zero or negative size.
cIntRect PanelUnits(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, std::max(width, 1), std::max(height, 1));
    return rect;
}

cConfigFile* MainConfiguration() {
    return cConfigManager::Get()->ConfigFile();
}

// A window pointer alone is not enough: the window must still be valid and also open before the
// panel is drawn or ticked.
bool IsShown(const cPanelStoryboard* panel) {
    return panel->mWindow != nullptr && IsRequesterValid(panel->mWindow) && panel->mWindow->mOpen;
}

// Used for both adding and removing, so the two calls describe the same callback with the same
// function and object.
cCallbackFunctor IdleFunctor(cPanelStoryboard* panel) {
    return cCallbackFunctor{StoryboardPanelIdle, panel, nullptr};
}

// The window's area below the top row: its top in units.
int32_t BodyTop(const cIntRect& inner) {
    return inner.y + kRowTop + kButton + kSpacing + kSeparator + kSpacing;
}

// A state button keeps a selected look and toggles on a click; the other sort is a drag button,
// which the zoom button needs for its drag steps.
void AddIconButton(cAIRequester* window, int32_t id, const cIntRect& rect, const char16_t* icon, uint32_t text,
                   bool stateButton) {
    if (stateButton)
        window->AddStatButton(id, rect, cWString());
    else
        window->AddDragButton(id, rect, cWString());
    window->SetGadgetHighlight(id, true);
    cAIRequester::SetGadgetImage(window, id, LoadIconCopy(cWString(icon)), 0);
    window->SetGadgetHelp(id, GetLocalizedText(text), cWString());
}

void BuildTopRow(cAIRequester* window, cStoryboard* document) {
    const cIntRect inner = window->GetInnerRect();
    const int32_t kind = GetStoryboardViewKind();
    struct cTopButton {
        int32_t id;
        const char16_t* icon;
        uint32_t text;
        bool selected;
        bool state;
    };
    // The column button stands before the row button, yet column is kind 2 and row is kind 1. The
    // kind is therefore not the position in the row; KindOfButton holds the same mapping and must
    // agree with this table.
    const cTopButton buttons[] = {
        {kThumbnailsButton, u"ClipThumbnail.dip", kTextThumbnails, kind == 0, true},
        {kColumnButton, u"ClipColumn.dip", kTextColumns, kind == 2, true},
        {kRowButton, u"ClipRow.dip", kTextRows, kind == 1, true},
        {kTimelineButton, u"ClipTimeline.dip", kTextTimeline, kind == 3, true},
        {kLockButton, u"ClipLock.dip", kTextLock, document != nullptr && document->IsLocked(), true},
        {kTimeCodeButton, u"ProjectTimeCode.dip", kTextTimeCode, GetFrameDisplayMode() == 1, true},
        {kZoomButton, u"ProjectZoom.dip", kTextZoom, false, false},
    };
    // Buttons start at 3 and advance by 25 + 3, giving 3, 31, 59 and so on from the inner left
    // edge.
    int32_t x = inner.x + kButtonGap;
    const int32_t y = inner.y + kRowTop;
    for (const cTopButton& button : buttons) {
        AddIconButton(window, button.id, PanelUnits(x, y, kButton, kButton), button.icon, button.text, button.state);
        if (button.selected)
            cAIRequester::SelectGadget(window, button.id, true);
        x += kButton + kButtonGap;
    }
    // ReleaseLock tells a right click from a plain one, so this button has to accept the right
    // button too.
    window->SetGadgetRightButton(kLockButton, true);
    if (document != nullptr && document->IsProtected())
        window->SetGadgetColor(kLockButton, kProtectedColour, 0);
    window->AddSeparator(kTopSeparator, 0, PanelUnits(inner.x, y + kButton + kSpacing, inner.width, kSeparator), cWString());
}

// Rebuilds at once, whether or not the window is open; only a missing or invalid window is
// skipped.
void RebuildPanel(cPanelStoryboard* panel) {
    if (panel->mWindow != nullptr && IsRequesterValid(panel->mWindow))
        BuildStoryboardPanel(panel, panel->mWindow);
}

// The lock button's release: a right click on an unprotected document protects it with a new password; a plain
// click locks and unlocks; a protected document asks for its password to unlock.
void ReleaseLock(cPanelStoryboard* panel, int32_t buttons) {
    cStoryboard* document = GetCurrentStoryboard();
    // The click has already toggled the button, so even without a document the panel is rebuilt to
    // show the real state. The other paths end in a rebuild for the same reason.
    if (document == nullptr) {
        RebuildPanel(panel);
        return;
    }
    if (!document->IsProtected()) {
        if (buttons == 2) {
            // The document is locked only if the protection was really set; otherwise its lock
            // state stays as it was.
            if (document->ProtectWithPassword())
                document->SetLocked(true);
        } else {
            document->SetLocked(!document->IsLocked());
        }
        RebuildPanel(panel);
        return;
    }
    // A successful check removes the protection as well as the lock, so locking again with a plain
    // click sets no password. A failed check changes nothing, and the rebuild shows the lock
    // button selected again if the document is still locked.
    if (document->CheckPassword()) {
        document->ClearProtection();
        document->SetLocked(false);
    }
    RebuildPanel(panel);
}

// Picking the kind already shown returns early and spares a rebuild. Otherwise the kind is stored
// first, because the rebuild reads it back from the configuration.
void PickViewKind(cPanelStoryboard* panel, int32_t kind) {
    if (kind == GetStoryboardViewKind())
        return;
    SetStoryboardViewKind(kind);
    RebuildPanel(panel);
}

// Call it only with one of the four view buttons: any other id falls into the default and counts
// as the timeline, kind 3.
int32_t KindOfButton(int32_t id) {
    switch (id) {
    case kThumbnailsButton:
        return 0;
    case kColumnButton:
        return 2;
    case kRowButton:
        return 1;
    default:
        return 3;
    }
}

// The end of editing of an information field stores its text into the current document (not undoable).
void StoreInfoField(cAIRequester* toolbox, int32_t id) {
    cStoryboard* document = GetCurrentStoryboard();
    if (document == nullptr || document->IsLocked())
        return;
    // The title and the two dates are shown but not stored here. They reach the default branch, as
    // does any other gadget of the toolbox that is not a tool button.
    switch (id) {
    case kInfoField:
        document->SetInfo(cAIRequester::GetGadgetText(toolbox, id));
        break;
    case kAuthorField:
        document->SetAuthor(cAIRequester::GetGadgetText(toolbox, id));
        break;
    case kNotesField:
        document->SetNotes(cAIRequester::GetMultiLineText(toolbox, id));
        break;
    default:
        break;
    }
}

} // namespace

cPanelStoryboard::~cPanelStoryboard() = default;

cPanelStoryboard* GetStoryboardPanel() {
    return &gPanel;
}

// The callback finds its panel through the window's user data and returns early without it, so
// callback and user data are set before the refresh is sent and the window opens. The pending mark
// makes the next idle pass build the panel once it is shown.
void AttachStoryboardPanel(cPanelStoryboard* panel, cAIRequester* window) {
    if (panel == nullptr || window == nullptr)
        return;
    panel->mWindow = window;
    window->SetEventCallback(StoryboardPanelCallback);
    cAIRequester::SetUserData(window, panel);
    cAIRequester::SendRefresh(window);
    panel->mRefreshPending = true;
    window->Open();
}

// Without now, the request is only marked, so several requests before the next idle pass cost a
// single rebuild; the result is then 0. With now, the panel is built immediately if it is shown. A
// window that is not open is left alone and builds itself on the opened event.
int32_t RefreshStoryboardPanel(bool now) {
    cPanelStoryboard* panel = &gPanel;
    if (!now) {
        panel->mRefreshPending = true;
        return 0;
    }
    if (!IsShown(panel))
        return 0;
    panel->mRefreshPending = false;
    return BuildStoryboardPanel(panel, panel->mWindow);
}

// Replaces all gadgets, so pointers to gadgets or to the toolbox taken before the call must not be
// used afterwards. Returns 1 when it built the panel and 0 for a missing or invalid window. Works
// without a document too: the buttons and areas are still made, but toolbox and view stay empty.
int32_t BuildStoryboardPanel(cPanelStoryboard* panel, cAIRequester* window) {
    if (panel == nullptr || window == nullptr || !IsRequesterValid(window))
        return 0;
    cStoryboard* document = GetCurrentStoryboard();
    cAIRequester::BeginUpdate(window);
    cAIRequester::RemoveAllGadgets(window);
    // The toolbox belonged to the gadgets just removed, so the pointer is cleared before anything
    // else can use it.
    panel->mToolboxWindow = nullptr;
    BuildTopRow(window, document);
    const cIntRect inner = window->GetInnerRect();
    const int32_t top = BodyTop(inner);
    // The toolbox is at most 196 units wide and shrinks with a narrower window. It is filled by
    // its own callback on the refresh, opened and resized events, not here.
    cAIRequester* toolbox = window->AddAreaWithCallbacks(
        kToolboxArea, PanelUnits(inner.x, top, std::min(kColumnWidth, inner.width), inner.y + inner.height - top),
        StoryboardToolboxCallback, panel);
    panel->mToolboxWindow = toolbox;
    if (toolbox != nullptr) {
        cAIRequester::SendRefresh(toolbox);
        toolbox->Open();
    }
    BuildStoryboardViewArea(panel, window);
    // This build already shows the current state, so an earlier deferred request is dropped rather
    // than repeated on the next idle pass.
    panel->mRefreshPending = false;
    cAIRequester::EndUpdate(window);
    return 1;
}

// Replaces only the view area and leaves the top row and toolbox alone. That lets a zoom drag call
// it for every step without removing the zoom button that is being dragged.
void BuildStoryboardViewArea(cPanelStoryboard* panel, cAIRequester* window) {
    (void)panel;
    if (window == nullptr || !IsRequesterValid(window))
        return;
    window->RemoveGadget(kViewArea);
    const cIntRect inner = window->GetInnerRect();
    const int32_t top = BodyTop(inner);
    // Uses the same minimum as the toolbox width, so the two areas meet without overlap. In a
    // window 500 wide the view gets 304 units; in one 150 wide the toolbox takes everything and
    // the view is left with the minimum of 1.
    const int32_t left = inner.x + std::min(kColumnWidth, inner.width);
    // A result other than 0 counts as failure and leaves the panel without a view area.
    if (window->AddArea(kViewArea, PanelUnits(left, top, inner.x + inner.width - left, inner.y + inner.height - top)) != 0)
        return;
    cStoryboard* document = GetCurrentStoryboard();
    cPanelStoryboardView* view = GetCurrentStoryboardView();
    if (document == nullptr || view == nullptr)
        return;
    int32_t width = 0;
    int32_t height = 0;
    // The child window is sized from the gadget as actually made, not from the requested
    // rectangle.
    cAIRequester::GetGadgetSize(window, kViewArea, &width, &height);
    cAIRequester* child =
        CreateChildRequesterAt(0, 0, std::max(width, 1), std::max(height, 1), kViewWindowFlags, cWString(), nullptr);
    if (child == nullptr)
        return;
    // The view's background: scheme colour 0 darkened by 32 in each of red, green and blue, alpha kept.
    const uint32_t scheme = GetSchemeColor(0);
    // The subtraction is done on signed numbers and stops at 0: a channel of 80 becomes 48, while
    // 20 becomes 0 instead of wrapping round to a bright value.
    auto darker = [scheme](int32_t shift) { return uint32_t(std::max(int32_t((scheme >> shift) & 0xFF) - 32, 0)); };
    child->mBackgroundColor = (scheme & 0xFF000000u) | (darker(16) << 16) | (darker(8) << 8) | darker(0);
    child->mOwnBackground = true;
    // The child is put into the area before the view is attached to it, so the view starts in a
    // window that already has its place.
    cAIRequester::AttachChildRequester(window, kViewArea, child);
    cPanelStoryboardView::AttachStoryboardView(view, child, document);
}

// Fills the toolbox from the current document. The old gadgets go first, so without a document it
// stays empty. A locked document still shows everything, but with the buttons and the editable
// fields disabled.
void BuildStoryboardToolbox(cPanelStoryboard* panel, cAIRequester* toolbox) {
    (void)panel;
    if (toolbox == nullptr || !IsRequesterValid(toolbox))
        return;
    cAIRequester::BeginUpdate(toolbox);
    cAIRequester::RemoveAllGadgets(toolbox);
    cStoryboard* document = GetCurrentStoryboard();
    if (document == nullptr) {
        cAIRequester::EndUpdate(toolbox);
        return;
    }
    const bool locked = document->IsLocked();
    const cIntRect inner = toolbox->GetInnerRect();
    const int32_t width = inner.width;
    // Two rows of buttons that touch within a group of two, 3 units between groups.
    int32_t previousRow = -1;
    int32_t inGroup = 0;
    int32_t x = inner.x;
    for (const cToolButton& button : kToolButtons) {
        // Splitting at the cursor is offered only in the timeline, kind 3. In the other kinds the
        // merge button stands alone in its group.
        if (button.id == kSplitClip && GetStoryboardViewKind() != 3)
            continue;
        if (button.row != previousRow) {
            previousRow = button.row;
            x = inner.x + kButtonGap;
            inGroup = 0;
        } else if (inGroup == 2) {
            x += kButtonGap;
            inGroup = 0;
        }
        const int32_t y = inner.y + kSpacing + button.row * (kButton + kSpacing);
        toolbox->AddActionButton(button.id, PanelUnits(x, y, kButton, kButton), cWString());
        toolbox->SetGadgetHighlight(button.id, true);
        cAIRequester::SetGadgetImage(toolbox, button.id, LoadIconCopy(cWString(button.icon)), 0);
        toolbox->SetGadgetHelp(button.id, GetLocalizedText(button.text), cWString(button.action));
        if (locked)
            toolbox->EnableGadget(button.id, 0);
        x += kButton;
        ++inGroup;
    }

    // The document's information below the buttons.
    int32_t y = inner.y + kSpacing + 2 * kButton + kSpacing + kSpacing;
    const int32_t bottom = inner.y + inner.height;
    for (const cInfoField& info : kInfoFields) {
        if (info.separator != 0) {
            toolbox->AddSeparator(info.separator, 0, PanelUnits(inner.x, y, width, kSeparator), cWString());
            y += kSeparator + kSpacing;
        }
        toolbox->AddText(info.label, PanelUnits(inner.x + kButtonGap, y, width - kButtonGap, kLabelHeight),
                         GetLocalizedText(info.text));
        y += kLabelHeight + kSpacing;
        const int32_t fieldX = inner.x + kButtonGap;
        const int32_t fieldWidth = width - 2 * kButtonGap;
        switch (info.field) {
        case kNotesField:
            // The notes fill the rest of the toolbox. The blocks above end so that this box begins
            // 295 units below the inner top; a toolbox 500 high gives it 500 - 295 - 2 = 203, and
            // a too low one gives 1.
            toolbox->AddMultiLineText(info.field, PanelUnits(fieldX, y, fieldWidth, bottom - y - kSpacing),
                                      document->GetNotes(), !locked);
            break;
        case kTitleField:
        case kInfoField:
        case kAuthorField:
        case kCreationDateField:
        case kLastChangeDateField: {
            cWString text;
            if (info.field == kTitleField)
                text = document->GetTitle();
            else if (info.field == kInfoField)
                text = document->GetInfo();
            else if (info.field == kAuthorField)
                text = document->GetAuthor();
            else if (info.field == kCreationDateField)
                text = document->GetCreationDate();
            else
                text = document->GetLastChangeDate();
            toolbox->AddStringGadget(info.field, PanelUnits(fieldX, y, fieldWidth, kFieldHeight), text);
            // The title and the dates are read-only at all times but stay enabled. An editable
            // field in a locked document is made read-only and disabled as well.
            if (!info.editable || locked)
                cAIRequester::SetStringGadgetReadOnly(toolbox, info.field, true);
            if (info.editable && locked)
                toolbox->EnableGadget(info.field, 0);
            break;
        }
        default:
            break;
        }
        y += kFieldHeight + kSpacing;
    }
    // The notes branch above only passes the editable state, so disabling them is done here, once
    // the gadget exists.
    if (locked)
        toolbox->EnableGadget(kNotesField, 0);
    cAIRequester::EndUpdate(toolbox);
}

// Does nothing while the panel is not shown, which leaves a pending request marked until it is.
void StoryboardPanelIdle(void* object) {
    auto* panel = static_cast<cPanelStoryboard*>(object);
    if (panel == nullptr || !IsShown(panel))
        return;
    if (panel->mRefreshPending) {
        // The rebuild comes before the tick, so the view's window is fetched afterwards and the
        // tick goes to the new child rather than to the one just replaced.
        panel->mRefreshPending = false;
        BuildStoryboardPanel(panel, panel->mWindow);
    }
    // The toolkit sends no idle event of its own to the panel's windows: the view takes its tick from here.
    cAIRequester* area = nullptr;
    if (cAIButton* gadget = cAIRequester::FindGadget(panel->mWindow, kViewArea);
        gadget != nullptr && GetCurrentStoryboardView() != nullptr) {
        area = GetCurrentStoryboardView()->GetWindow();
        (void)gadget;
    }
    // The view may keep no window, or one that is closed or no longer valid, so all three are
    // tested before the event is sent.
    if (area != nullptr && IsRequesterValid(area) && area->mOpen)
        area->SendEvent(kPanelTick, nullptr);
}

// Handles the events of the panel window; data is read as a pointer event and may be null, so each
// branch tests it before use. The panel comes from the user data, without which the event is
// ignored.
int64_t StoryboardPanelCallback(cAIRequester* window, uint32_t code, void* data) {
    auto* panel = static_cast<cPanelStoryboard*>(cAIRequester::GetUserData(window));
    if (panel == nullptr)
        return 1;
    auto* pointer = static_cast<cAIPointerEvent*>(data);
    switch (code) {
    case kPanelRefresh:
        // The idle callback lives from here until the window goes, where it is removed before the
        // pointers are cleared.
        AddIdleCallback(IdleFunctor(panel), true);
        return 1;
    case kPanelGoing:
        // Only the window the panel currently holds may clear its state; the same event from
        // another window must not detach the panel from its present one.
        if (window == panel->mWindow) {
            RemoveIdleCallback(IdleFunctor(panel));
            panel->mWindow = nullptr;
            panel->mToolboxWindow = nullptr;
            panel->mPanelDrag = false;
        }
        return 1;
    case kPanelResized:
    case kPanelOpened:
        BuildStoryboardPanel(panel, window);
        return 1;
    case kPanelClosed:
        // Closing removes the gadgets but keeps the window attached, so the opened event can build
        // it again.
        cAIRequester::RemoveAllGadgets(window);
        return 1;
    case kPanelCapturePress:
        // A press with the Alt bit set starts moving the view, wherever it lands in the panel.
        // Without a view the press is passed on like an ordinary one.
        if (pointer != nullptr && pointer->pen != nullptr && (pointer->pen->modifiers & kPenAltBit) != 0) {
            if (cPanelStoryboardView* view = GetCurrentStoryboardView()) {
                panel->mPanelDrag = true;
                view->BeginPanDrag(pointer->pen);
                return kPanelTaken;
            }
        }
        return 1;
    case kPanelCaptureMove:
        if (panel->mPanelDrag && pointer != nullptr)
            if (cPanelStoryboardView* view = GetCurrentStoryboardView())
                view->PanDrag(pointer->pen);
        return 1;
    case kPanelCaptureRelease:
        if (panel->mPanelDrag) {
            // The mark is cleared even if the view has vanished or there is no pointer data, so
            // later moves cannot continue a finished drag.
            panel->mPanelDrag = false;
            if (cPanelStoryboardView* view = GetCurrentStoryboardView(); view != nullptr && pointer != nullptr)
                view->EndPanDrag(pointer->pen);
        }
        return 1;
    case kPanelPress:
        if (pointer != nullptr && pointer->gadget == kZoomButton) {
            // Pressing opens a zoom operation; it is closed by a release on the button or away
            // from it, and both branches are needed so that it does not stay open.
            BeginStoryboardViewZoom();
            window->RedrawGadget(kZoomButton);
        }
        return 1;
    case kPanelRelease:
        if (pointer == nullptr)
            return 1;
        switch (pointer->gadget) {
        case kThumbnailsButton:
        case kColumnButton:
        case kRowButton:
        case kTimelineButton:
            // A change of kind rebuilds the top row, so the selection after it applies to the new
            // button with the same id.
            PickViewKind(panel, KindOfButton(pointer->gadget));
            // A state button toggles itself: the shown kind stays selected.
            cAIRequester::SelectGadget(window, pointer->gadget, true);
            break;
        case kTimeCodeButton:
            // Any mode other than 1 switches to 1, and 1 switches to 0. The button is then set
            // from the mode read back, not from its own toggling.
            SetFrameDisplayMode(GetFrameDisplayMode() == 1 ? 0 : 1);
            cAIRequester::SelectGadget(window, kTimeCodeButton, GetFrameDisplayMode() == 1);
            RefreshLayerPanel(false);
            break;
        case kZoomButton:
            EndStoryboardViewZoom();
            break;
        case kLockButton:
            ReleaseLock(panel, pointer->buttons);
            break;
        default:
            break;
        }
        return 1;
    case kPanelReleaseAway:
        if (pointer != nullptr && pointer->gadget == kZoomButton)
            EndStoryboardViewZoom();
        return 1;
    case kPanelDragStep:
        if (pointer != nullptr && pointer->gadget == kZoomButton) {
            // The drag value acts as a percentage of the present zoom: 0.5 with a value of 10
            // gives 0.55, and with 150 gives 1.25, held to 1.0. The lower limit keeps zoom above
            // 0, from which multiplying could never bring it back.
            SetStoryboardViewZoom(std::clamp(GetStoryboardViewZoom() * (1.0 + pointer->value * 0.01), 0.001, 1.0));
            BuildStoryboardViewArea(panel, window);
        }
        return 1;
    default:
        return 1;
    }
}

// Handles the toolbox's own events. It shares the panel object with the panel callback through the
// user data, but clears only mToolboxWindow.
int64_t StoryboardToolboxCallback(cAIRequester* window, uint32_t code, void* data) {
    auto* panel = static_cast<cPanelStoryboard*>(cAIRequester::GetUserData(window));
    if (panel == nullptr)
        return 1;
    switch (code) {
    case kPanelRefresh:
    case kPanelResized:
    case kPanelOpened:
        BuildStoryboardToolbox(panel, window);
        return 1;
    case kPanelGoing:
        // A rebuild may already have put a new toolbox in place, so an old window going away must
        // not clear the new pointer.
        if (window == panel->mToolboxWindow)
            panel->mToolboxWindow = nullptr;
        return 1;
    case kPanelClosed:
        cAIRequester::RemoveAllGadgets(window);
        return 1;
    case kPanelRelease: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (pointer == nullptr)
            return 1;
        // Looks for the gadget among the tool buttons first. A match ends the search even when the
        // button is disabled, so it runs no action; an id not found is treated as an information
        // field whose editing has ended.
        for (const cToolButton& button : kToolButtons) {
            if (button.id == pointer->gadget) {
                if (window->IsGadgetEnabled(button.id))
                    button.run();
                return 1;
            }
        }
        StoreInfoField(window, pointer->gadget);
        return 1;
    }
    default:
        return 1;
    }
}

// Gives 0, the thumbnails, when there is no configuration or no stored value. A stored number is
// returned unchecked, so callers must expect kinds outside 0 to 3.
int32_t GetStoryboardViewKind() {
    const cConfigFile* file = MainConfiguration();
    return file != nullptr ? file->GetInt(cWString(kSection), cWString(kViewKey), 0) : 0;
}

// Only stores the number; the caller rebuilds the panel. Without a configuration the choice is
// dropped.
void SetStoryboardViewKind(int32_t kind) {
    if (cConfigFile* file = MainConfiguration())
        file->SetInt(cWString(kSection), cWString(kViewKey), kind);
}

// Returns null for a stored kind outside 0 to 3, which callers have to test.
cPanelStoryboardView* GetCurrentStoryboardView() {
    switch (GetStoryboardViewKind()) {
    case 0:
        return GetStoryboardThumbnailsView();
    case 1:
        return GetStoryboardRowView();
    case 2:
        return GetStoryboardColumnView();
    case 3:
        return GetStoryboardTimelineView();
    default:
        return nullptr;
    }
}

namespace {
// The view whose zoom the panel's zoom operations change: the thumbnails for an unknown kind.
cPanelStoryboardView* ZoomView() {
    cPanelStoryboardView* view = GetCurrentStoryboardView();
    return view != nullptr ? view : GetStoryboardThumbnailsView();
}
} // namespace

double GetStoryboardViewZoom() {
    return ZoomView()->GetZoom();
}

void SetStoryboardViewZoom(double zoom) {
    ZoomView()->SetZoom(zoom);
}

void BeginStoryboardViewZoom() {
    ZoomView()->BeginZoom();
}

void EndStoryboardViewZoom() {
    ZoomView()->EndZoom();
}

// Ignored while no window is attached, since there is no view on screen to move.
void SetStoryboardPanelFrame(int32_t frame) {
    if (gPanel.mWindow == nullptr)
        return;
    if (cPanelStoryboardView* view = GetCurrentStoryboardView())
        view->SetFrame(frame);
}

namespace {

enum class eStep { kUp, kDown, kLeft, kRight };

// Common to the four step functions. The view does the step itself, and its answer is returned;
// without a window or a view the result is false.
bool StepPanel(eStep direction, bool extend, bool byInstance) {
    if (gPanel.mWindow == nullptr)
        return false;
    cStoryboard* document = GetCurrentStoryboard();
    // Taken before the step, because the step may change the current drawing and the old one is
    // needed afterwards as the start of the range.
    cStoryboard::cDrawing* remembered = document != nullptr ? document->GetCurrentDrawing() : nullptr;
    if (!extend)
        SetSelectionKind(0);
    cPanelStoryboardView* view = GetCurrentStoryboardView();
    bool handled = false;
    if (view != nullptr) {
        switch (direction) {
        case eStep::kUp:
            handled = view->StepUp(extend, byInstance);
            break;
        case eStep::kDown:
            handled = view->StepDown(extend, byInstance);
            break;
        case eStep::kLeft:
            handled = view->StepLeft(extend, byInstance);
            break;
        case eStep::kRight:
            handled = view->StepRight(extend, byInstance);
            break;
        }
    }
    // When extending, selects from the drawing that was current before the step to the one that is
    // current now: stepping from the third drawing to the fourth passes the third as the start.
    // This also runs if the view reports the step as not handled.
    if (extend && document != nullptr && remembered != nullptr && document->GetCurrentDrawing() != nullptr)
        SelectDrawingRange(document, remembered);
    return handled;
}

} // namespace

bool StoryboardPanelStepUp(bool extend, bool byInstance) {
    return StepPanel(eStep::kUp, extend, byInstance);
}

bool StoryboardPanelStepDown(bool extend, bool byInstance) {
    return StepPanel(eStep::kDown, extend, byInstance);
}

bool StoryboardPanelStepLeft(bool extend, bool byInstance) {
    return StepPanel(eStep::kLeft, extend, byInstance);
}

bool StoryboardPanelStepRight(bool extend, bool byInstance) {
    return StepPanel(eStep::kRight, extend, byInstance);
}
