#pragma once
// Drawing of one-line text fields: layout (insets and horizontal scrolling), the standard painter of a field, and
// the selection state that drawing shows (the anchor and the listeners told about selection changes).
#include <cstdint>
#include <vector>

#include "foundation/wide_string.h"

class cAIButton;
class cAIRequester;
struct cAITextRecord;

// True when the field can be drawn; sets its insets and scrolls so the caret stays visible.
bool LayoutStringGadget(cAIRequester* requester, cAIButton* gadget);
// Paints the field into the requester's back buffer: background, text, second text, and for the active field the
// selection and the blinking caret.
void DrawStringGadget(cAIRequester* requester, cAIButton* gadget);
// Re-clamps caret and scrolling after the text was replaced.
void AdjustStringGadgetScroll(cAIButton* gadget);
// Scrolls so that the characters from the first visible one to the caret fit the field's inner width.
void ScrollStringGadgetToCaret(cAIButton* gadget);
// The text as the field shows it: a protected field shows one asterisk per character.
cWString StringGadgetShownText(const cAITextRecord& record);
// The caret index for a point x pixels right of where the first visible character is drawn: before the first
// character, from the first visible one on, whose midpoint lies at or beyond x, else the end of the text.
int32_t StringGadgetCaretAt(const cAITextRecord& record, int32_t x);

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
