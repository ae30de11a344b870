#pragma once
#include <cstdint>

#include "gui/button.h"

class cAIRequester;
class cWString;
class cWStringList;

// Creates a gadget record with this id and appends it to the window's gadget list, ending the entry of a text field
// of the window that is being edited. Null when the id is 0 or the window no longer exists.
cAIButton* NewGadget(cAIRequester* window, int32_t id);
// Returns the gadget creation counter, then increments it.
int32_t NextGadgetSerial();

// Creation cores of the label, text-field and choice-bar gadgets, in the window's coordinates. Each appends the
// gadget through NewGadget and answers null when that fails.
// A label placed left of its point, sized to fit its text; a nonzero width or height replaces that size. Drawn at
// once unless the caller gives it another look first and draws it then (`drawn` false).
cAIButton* NewLabelGadget(cAIRequester* window, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                          const cWString& label, bool drawn = true);
// A one-line text field x .. x + width - 1 wide, as high as the font needs unless a height is given.
cAIButton* NewStringGadget(cAIRequester* window, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                           const cWString& text);
// A choice bar over the rectangle with the items, the current index and the style bits of cAIChoiceBar; `changed`
// is called whenever the current tab changes.
cAIButton* NewChoiceGadget(cAIRequester* window, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t current, const cWStringList& items, tAIGadgetChoiceCallback changed, uint32_t style);

// The choice bar's current index (-1 for a gadget without one).
int32_t GetChoiceIndex(const cAIButton* gadget);
// The tab at x (relative to the gadget's left edge), -1 for none.
int32_t GetChoiceIndexAt(cAIRequester* window, cAIButton* gadget, int32_t x);
// Makes the index current, lays out, redraws the bar and calls the change callback; 1 (0 for a gadget without a
// choice bar).
int32_t SetChoiceIndex(cAIRequester* window, cAIButton* gadget, int32_t index);
// Replaces the item texts with copies, makes the index current, lays out, redraws the bar and calls the change
// callback; 1 (0 for a gadget without a choice bar).
int32_t SetChoiceItems(cAIRequester* window, cAIButton* gadget, int32_t index, const cWStringList& items);
