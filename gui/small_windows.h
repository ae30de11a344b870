#pragma once
// Small windows built on requesters and gadgets: the popup panel (a borderless modal popup around an embedded
// requester, placed next to a point, rectangle or gadget), the inline editor that renames things in place over a
// gadget, the event handler of the item popups (notifications), the menu popup helpers, the graphical versions of
// the user-interaction hooks, the abstract sound-sequence interface (which lives with the audio output that implements
// it) and the diagnostics test window.
#include <cstdint>

#include "foundation/wide_string.h"
#include "gui/requester.h"
#include "sound/ai_sound_sequence.h"

struct cAIMenuItem;

// A borderless modal popup that embeds a content requester in its area gadget 100.
class cAIPopupPanel {
public:
    static constexpr int32_t kContentGadget = 100;

    cAIPopupPanel();

    // Creates the popup with an inner content area of width x height interface units running `callback` with
    // `userData`; returns the panel (null when the popup could not be made). Build does the same and answers 0.
    cAIPopupPanel* Create(int32_t width, int32_t height, tAIEventCallback callback, void* userData);
    int32_t Build(int32_t width, int32_t height, tAIEventCallback callback, void* userData);
    // Places the popup next to a screen rectangle (placements of PlaceCallout), opens it and runs it modally until
    // it is deleted.
    void OpenAtRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t placement);
    void OpenAtPoint(int32_t x, int32_t y, int32_t placement);
    void OpenAtGadget(cAIRequester* requester, int32_t id, int32_t placement);
    // Deletes the popup (not cancelled) and forgets both requesters.
    void Close();

    cAIRequester* mRequester = nullptr;
    cAIRequester* mContent = nullptr;
    bool mCancelled = false;
    int32_t mPlacement = 10;
};

// Edits a text in place over a gadget: Enter or a click elsewhere keeps the edit, Escape cancels it. A stack object
// of its owner: Init, Open (returns when editing ended), WasCancelled, then the owner reads mText.
class cAIInlineEditor : public cAIPopupPanel {
public:
    static constexpr int32_t kField = 1000;

    void Init(const cWString& text);
    void Open(cAIRequester* requester, int32_t id, int32_t placement);
    bool WasCancelled() const { return mCancelled; }

    cWString mText;
    int32_t mWidth = -1; // interface units; -1 or less: the gadget's width + 12
};

// Pops a temporary menu built from the item tree at the pointer: the chosen identifier, -1 for nothing or a
// disabled item. Text typed meanwhile is discarded. The Ex form pops the given tree directly unless `rebuild` is set.
int32_t PopupMenuItems(const cAIMenuItem* tree, int32_t initial);
int32_t PopupMenuItemsEx(cAIMenuItem* tree, int32_t initial, bool rebuild);

// Event callback of the item popups (notifications): the panel's user data is its notification.
int64_t ItemPanelEventCallback(cAIRequester* requester, uint32_t code, void* data);

// Graphical forms of the user-interaction hooks.
int32_t GuiChoiceHook(const cWString& message, const cWString& option1, const cWString& option2,
                      const cWString& option3);
bool GuiYesNoHook(const cWString& message, const cWString& yesLabel, const cWString& noLabel);
bool GuiTextHook(const cWString& message, cWString& value);

// The "AITest" window of the diagnostics menu.
// Its scroller 2 moves the test requester set here (kept by the diagnostics code).
cAIRequester* OpenAITestWindow();
void SetAITestTarget(cAIRequester* requester);
