#pragma once
// Drawing of one-line text fields: layout (insets and horizontal scrolling), the standard painter of a field, and
// the selection state that drawing shows (the anchor and the listeners told about selection changes).
#include <cstdint>
#include <vector>

class cAIButton;
class cAIRequester;

// True when the field can be drawn; sets its insets and scrolls so the caret stays visible.
bool LayoutStringGadget(cAIRequester* requester, cAIButton* gadget);
// Paints the field into the requester's back buffer: background, text, second text, and for the active field the
// selection and the blinking caret.
void DrawStringGadget(cAIRequester* requester, cAIButton* gadget);
// Re-clamps caret and scrolling after the text was replaced.
void AdjustStringGadgetScroll(cAIButton* gadget);

// The selection anchor of the active field: a character index, -1 for none. The selection runs between the anchor
// and the caret.
int32_t GetStringGadgetAnchor();
void SetStringGadgetAnchor(int32_t anchor);

// Told (gadget, selection start, selection length) whenever a field's selection or caret may have changed.
struct cAISelectionListener {
    void (*function)(void* object, cAIButton* gadget, int32_t start, int32_t length) = nullptr;
    void* object = nullptr;
};
std::vector<cAISelectionListener>& GetSelectionListeners();
// (caret, 0) without a selection, else the selected range from its lower end.
void NotifySelectionListeners(cAIButton* gadget);
