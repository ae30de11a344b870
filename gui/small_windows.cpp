/*
 * Opens popup panels beside a point, a rectangle or a gadget, edits text in place in such a panel,
 * and wraps menus and question windows as plain calls. A panel's popup is built first, then placed
 * and run modally, so an open call that gets that far returns only when the run ends. Callbacks
 * find their panel through the requester's user data and end the run by deleting the popup. The
 * outcome stays in the panel object: mCancelled and, for the editor, mText.
 */
#include "gui/small_windows.h"

#include <algorithm>

#include "foundation/geometry.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/multiline_text.h"
#include "gui/notifications.h"
#include "gui/scroller.h"
#include "gui/string_gadget.h"
#include "gui/value_requester.h"

namespace {

constexpr uint32_t kEventContentDeleted = 99;
constexpr uint32_t kEventScroller = 213;
constexpr uint32_t kEventSetMultiLineContent = 280;

// Deletes the panel's popup (its content requester goes with it) and forgets both requesters, so the opener's
// modal run returns.
void DeletePopup(cAIPopupPanel* panel) {
    // Both pointers are cleared before the deletion, so a nested or second call finds null and
    // does nothing.
    cAIRequester* popup = panel->mRequester;
    panel->mRequester = nullptr;
    panel->mContent = nullptr;
    if (popup != nullptr && IsRequesterValid(popup)) {
        // Without user data, PopupPanelEventCallback leaves at its null check if the deletion
        // sends further events.
        cAIRequester::SetUserData(popup, nullptr);
        cAIRequester::Delete(popup);
    }
}

// Ends the panel on a press outside, Enter or Escape; only Escape counts as cancelled.
int64_t PopupPanelEventCallback(cAIRequester* requester, uint32_t code, void* data) {
    auto* panel = static_cast<cAIPopupPanel*>(cAIRequester::GetUserData(requester));
    if (panel == nullptr)
        return 1;
    if (code == kEventPressOutside) {
        // Polls until no button is held or the poll yields kPollNothing, so the press is normally
        // over before the popup goes.
        while (GetHeldButtons() != 0 && PollInput(1) != kPollNothing) {
        }
        panel->mCancelled = false;
        DeletePopup(panel);
    } else if (code == kEventTypedKeys && data != nullptr) {
        const cWString& text = static_cast<const cAITypedText*>(data)->text;
        // 27 is Escape and 13 is Enter; only the first character of the typed text is looked at.
        if (text.Length() > 0 && (text[0] == 27 || text[0] == 13)) {
            panel->mCancelled = text[0] == 27;
            DeletePopup(panel);
        }
    }
    return 1;
}

int64_t InlineEditorFieldCallback(cAIRequester* requester, uint32_t code, void* data) {
    auto* editor = static_cast<cAIInlineEditor*>(cAIRequester::GetUserData(requester));
    if (editor == nullptr)
        return 1;
    // Keeps the text when the popup goes without the field's entry ending, as after a press
    // outside.
    if (code == kEventContentDeleted) {
        editor->mText = cAIRequester::GetGadgetText(requester, cAIInlineEditor::kField);
    } else if (code == kEventGadgetUp && data != nullptr &&
               static_cast<const cAIPointerEvent*>(data)->gadget == cAIInlineEditor::kField) {
        // The modal loop gives keys to the active field first, so Escape arrives as the field's entry ending
        // with the Escape reason rather than as typed text.
        const bool escaped = static_cast<const cAIPointerEvent*>(data)->buttons == kEntryEndEscape;
        // The text is read before Close, which deletes the field, and is stored after Escape too,
        // so mCancelled tells the two endings apart.
        editor->mText = cAIRequester::GetGadgetText(requester, cAIInlineEditor::kField);
        editor->Close();
        // Set after Close because Close resets the flag to false.
        editor->mCancelled = escaped;
    }
    return 1;
}

cAIRequester* gAITestTarget = nullptr;

// A moving scroller sends its own record, not a pointer record.
int64_t AITestCallback(cAIRequester*, uint32_t code, void* data) {
    const auto* scroll = static_cast<const cAIScrollEvent*>(data);
    // The target is not owned here and may be gone, hence the validity test. A scroll value of 40
    // moves it to y = -40.
    if (code == kEventScroller && scroll != nullptr && scroll->gadget == 2 && gAITestTarget != nullptr &&
        IsRequesterValid(gAITestTarget))
        gAITestTarget->MoveToScreen(0, -scroll->valueY, false);
    return 1;
}

} // namespace

cAIPopupPanel::cAIPopupPanel() = default;

// Makes the popup at the content's size to learn its inner offsets, then enlarges it by them on
// both sides. Unscaled offsets of 4 and 20 turn a 200 by 100 content into a 208 by 140 popup with
// the content at 4, 20. Returns null when no popup could be made.
cAIPopupPanel* cAIPopupPanel::Create(int32_t width, int32_t height, tAIEventCallback callback, void* userData) {
    cIntRect rect;
    rect.Set(0, 0, width, height);
    cAIRequester* popup = CreateChildRequester(rect, 0xE, cWString(), PopupPanelEventCallback);
    if (popup == nullptr)
        return nullptr;
    mRequester = popup;
    mCancelled = false;
    cAIRequester::SetUserData(popup, this);
    const int32_t ox = UiUnscale(popup->mInnerLeft);
    const int32_t oy = UiUnscale(popup->mInnerTop);
    rect.Set(0, 0, width + 2 * ox, height + 2 * oy);
    popup->SetRect(rect);
    rect.Set(ox, oy, width, height);
    mContent = popup->AddAreaWithCallbacks(kContentGadget, rect, callback, userData);
    return this;
}

int32_t cAIPopupPanel::Build(int32_t width, int32_t height, tAIEventCallback callback, void* userData) {
    Create(width, height, callback, userData);
    return 0;
}

void cAIPopupPanel::OpenAtRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t placement) {
    cAIRequester* popup = mRequester;
    if (popup == nullptr || !IsRequesterValid(popup))
        return;
    int32_t px = 0;
    int32_t py = 0;
    // The placement PlaceCallout returns, not the requested one, is kept and decides the shift
    // below.
    mPlacement = PlaceCallout(x, y, width, height, placement, popup->mWidth, popup->mHeight, &px, &py);
    if (mPlacement == 5 || mPlacement == 15)
        py -= UiScale(7);
    else if (mPlacement == 7 || mPlacement == 13)
        py += UiScale(6);
    // The inner corner is passed: px 100 and py 50 with inner offsets 4 and 20 give 104 and 70.
    popup->MoveToScreen(px + popup->mInnerLeft, py + popup->mInnerTop, false);
    popup->Open();
    // The callbacks may delete the popup during this run, so the local pointer must not be used
    // afterwards.
    cAIRequester::RunModal(popup, 0);
}

void cAIPopupPanel::OpenAtPoint(int32_t x, int32_t y, int32_t placement) {
    OpenAtRect(x, y, 1, 1, placement);
}

void cAIPopupPanel::OpenAtGadget(cAIRequester* requester, int32_t id, int32_t placement) {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // These two calls report failure as 0. Nothing is opened then, and the popup stays in
    // mRequester for the caller to delete.
    if (requester == nullptr || requester->GadgetToScreen(id, 0, 0, &x, &y) == 0 ||
        cAIRequester::GetGadgetSize(requester, id, &width, &height) == 0)
        return;
    OpenAtRect(x, y, width, height, placement);
}

void cAIPopupPanel::Close() {
    mCancelled = false;
    DeletePopup(this);
}

// Forgets the requesters without deleting them, so it must not be called while a popup exists. The
// width -1 makes Open derive it from the gadget.
void cAIInlineEditor::Init(const cWString& text) {
    mRequester = nullptr;
    mContent = nullptr;
    mCancelled = false;
    mPlacement = 10;
    mText = text;
    mWidth = -1;
}

void cAIInlineEditor::Open(cAIRequester* requester, int32_t id, int32_t placement) {
    cIntRect gadgetRect;
    // Unlike the calls in OpenAtGadget, this one reports success as 0.
    if (requester == nullptr || requester->GetGadgetRect(id, &gadgetRect) != 0)
        return;
    // With no width set, a gadget 100 wide gives a content 112 wide.
    const int32_t width = mWidth > 0 ? mWidth : gadgetRect.width + 12;
    if (Create(width, 26, InlineEditorFieldCallback, this) == nullptr || mContent == nullptr) {
        DeletePopup(this);
        return;
    }
    cIntRect field = mContent->GetRect(3);
    field.height = 17;
    mContent->AddStringGadget(kField, field, mText);
    cAIRequester::SetStringGadgetText(mContent, kField, mText);
    // The field must be filled and active by now, since OpenAtGadget blocks for the whole edit.
    mContent->ActivateGadget(kField);
    OpenAtGadget(requester, id, placement);
    // A popup that could not be placed is not left behind.
    if (mRequester != nullptr)
        DeletePopup(this);
}

int32_t PopupMenuItems(const cAIMenuItem* tree, int32_t initial) {
    cAIMenu menu;
    menu.AddTree(tree, 0);
    const int32_t chosen = menu.Popup(initial);
    // The result is dropped, so keys typed during the menu don't reach the next reader.
    TakeTypedText();
    return chosen;
}

// With rebuild the tree goes through a fresh cAIMenu; otherwise it is shown directly, and no
// choice or a disabled item gives -1.
int32_t PopupMenuItemsEx(cAIMenuItem* tree, int32_t initial, bool rebuild) {
    if (rebuild)
        return PopupMenuItems(tree, initial);
    const cAIMenuItem* item = PopupMenuTreeAtPointer(tree, initial);
    TakeTypedText();
    if (item == nullptr || (item->flags & kMenuItemDisabled) != 0)
        return -1;
    return item->id;
}

int64_t ItemPanelEventCallback(cAIRequester* requester, uint32_t code, void* data) {
    auto* notification = static_cast<nAITools::cNotification*>(cAIRequester::GetUserData(requester));
    if (notification == nullptr)
        return 1;
    int32_t consumed = 0;
    // Each item gets the event, even after another has consumed it; one non-zero result is enough
    // to keep the notification open.
    for (int32_t i = 0; i < notification->mContent.Count(); ++i)
        consumed |= notification->mContent.Item(i)->Event(requester, code, data);
    if (consumed != 0)
        return 1;
    if (code == kEventInnerReleased || code == kEventGadgetUp)
        notification->Close();
    return 1;
}

int32_t GuiChoiceHook(const cWString& message, const cWString& option1, const cWString& option2,
                      const cWString& option3) {
    return AskButtons(message, option1, option2, option3);
}

bool GuiYesNoHook(const cWString& message, const cWString& yesLabel, const cWString& noLabel) {
    // Any answer other than 1 counts as no.
    return AskYesNoLabels(message, yesLabel, noLabel) == 1;
}

bool GuiTextHook(const cWString& message, cWString& value) {
    // RequestString's 0 becomes true here.
    return RequestString(message, &value) == 0;
}

void SetAITestTarget(cAIRequester* requester) {
    gAITestTarget = requester;
}

cAIRequester* OpenAITestWindow() {
    cIntRect rect;
    rect.Set(0, 0, 640, 480);
    cAIRequester* window = CreateRequester(rect, 0x10, cWString(u"AITest"), AITestCallback);
    if (window == nullptr)
        return nullptr;
    window->AddMultiLineTextPx(5, 22, 5, 180, 120, cWString(), false);
    const cAIButton* gadget = cAIRequester::FindGadget(window, 5);
    // The text goes as an event to the requester attached to the gadget; if there is none, the
    // window is returned with an empty area.
    if (gadget != nullptr && gadget->mAttached.Count() > 0) {
        cAIMultiLineTextEvent event;
        event.gadget = 5;
        event.text = cWString(u"This window tests the toolkit's gadgets: the text area wraps its lines at word "
                              u"boundaries and shows a scroller when the text is taller than the area.");
        static_cast<cAIRequester*>(gadget->mAttached[0])->SendEvent(kEventSetMultiLineContent, &event);
    }
    return window;
}
