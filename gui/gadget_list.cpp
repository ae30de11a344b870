/*
 * Keeps a window's two gadget lists, one for the frame gadgets chosen by mask bits and one for the
 * gadgets the window's owner adds, and builds label, text-field and choice-bar gadgets on top of
 * them. The creation functions for the owner's gadgets go through NewGadget, which appends an
 * empty record that they then fill in. Both lists draw serials from one counter, and lookups and
 * hit tests ask the frame list before the owner's. Choice-bar changes store the new state, lay
 * out, draw and then call the owner, in that order.
 */
#include "gui/gadget_list.h"

#include <algorithm>

#include "gui/button.h"
#include "gui/choice_bar.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"

namespace {

// Shared by frame and owner gadgets and only ever counted up, so a serial tells apart two gadgets
// that have the same id, or a new gadget from a deleted one that had its id.
int32_t gGadgetSerial = 0;

// Frame gadgets in creation order: the mask bit that asks for each and its identifier.
struct cSystemGadgetEntry {
    uint32_t maskBit;
    int32_t id;
};
// The order matters beyond creation: HitIn searches from the end, so where two frame gadgets
// overlap, the one further down this table gets the pointer.
constexpr cSystemGadgetEntry kSystemGadgets[] = {
    {cAIRequester::kMaskTitleGadget, cAIRequester::kTitleGadget},
    {cAIRequester::kMaskClose, cAIRequester::kCloseGadget},
    {cAIRequester::kMaskInnerDrag, cAIRequester::kInnerDragGadget},
    {cAIRequester::kMaskMaximise, cAIRequester::kMaximiseGadget},
    {cAIRequester::kMaskRestore, cAIRequester::kRestoreGadget},
    {cAIRequester::kMaskTitleButton, cAIRequester::kTitleButtonGadget},
    {cAIRequester::kMaskCollapse, cAIRequester::kCollapseGadget},
    {cAIRequester::kMaskSizing, cAIRequester::kSizingGadget},
};

// Deletes through a cAIButton pointer because the array holds untyped pointers; nothing but
// cAIButton records may be appended to either gadget list.
void DeleteAll(cPointerArray& list) {
    // Emptied before the records go, so a destructor that looks the window up finds no dangling entry.
    cPointerArray doomed = list;
    list.RemoveAt(0, list.Count());
    for (int32_t i = 0; i < doomed.Count(); ++i)
        delete static_cast<cAIButton*>(doomed[i]);
}

// Returns the first match in creation order. NewGadget doesn't refuse an id already in use, so a
// later duplicate stays hidden until the earlier gadget is deleted.
cAIButton* FindIn(const cPointerArray& list, int32_t id) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        auto* gadget = static_cast<cAIButton*>(list[i]);
        if (gadget->mId == id)
            return gadget;
    }
    return nullptr;
}

cAIButton* FindSerialIn(const cPointerArray& list, int32_t serial) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        auto* gadget = static_cast<cAIButton*>(list[i]);
        if (gadget->mSerial == serial)
            return gadget;
    }
    return nullptr;
}

cAIButton* HitIn(const cPointerArray& list, int32_t x, int32_t y) {
    // Later gadgets are drawn above earlier ones, so the search runs from the end.
    for (int32_t i = list.Count() - 1; i >= 0; --i) {
        auto* gadget = static_cast<cAIButton*>(list[i]);
        if ((gadget->mFlags & cAIButton::kPointerTransparent) != 0)
            continue;
        // The left and top edges don't count as hits while the right and bottom ones do: with mX1
        // = 10 and mX2 = 20, x from 11 to 20 matches.
        if (gadget->mX1 < x && x <= gadget->mX2 && gadget->mY1 < y && y <= gadget->mY2)
            return gadget;
    }
    return nullptr;
}

void Flush(cAIRequester* window, const cAIButton* gadget) {
    // Both edges belong to the gadget, hence the + 1: 10 to 20 is 11 pixels wide. A window without
    // a handler is skipped.
    if (window->mFlushHandler != nullptr)
        window->mFlushHandler(window, gadget->mX1, gadget->mY1, gadget->mX2 - gadget->mX1 + 1,
                              gadget->mY2 - gadget->mY1 + 1);
}

// Fills the gadget's rectangle, cut to the back buffer, with the window's background colour.
void EraseGadget(cAIRequester* window, const cAIButton* gadget) {
    cRGBABlock* image = window->mBackBuffer;
    int32_t x1 = std::max(gadget->mX1, 0);
    int32_t y1 = std::max(gadget->mY1, 0);
    int32_t x2 = std::min(gadget->mX2, image->Width() - 1);
    int32_t y2 = std::min(gadget->mY2, image->Height() - 1);
    uint32_t colour = window->mBackgroundColor;
    // The lowest byte of the colour goes into the first pixel component, so 0x04030201 becomes 1,
    // 2, 3, 4.
    cRGBAPixel pixel{uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24)};
    // The inner maximum keeps the range from running backwards when the gadget lies wholly beside
    // the buffer. For a gadget at 30 to 40 in a buffer 20 wide, x2 is 19, and the fill runs from
    // 30 to 30 and writes nothing.
    for (int32_t y = y1; y <= y2; ++y)
        std::fill(image->Row(y) + x1, image->Row(y) + std::max(x1, x2 + 1), pixel);
}

} // namespace

int32_t NextGadgetSerial() {
    return gGadgetSerial++;
}

// The record comes back with only its window, id and serial passed in; the caller sets the
// rectangle, flags and contents before drawing it.
cAIButton* NewGadget(cAIRequester* window, int32_t id) {
    if (id == 0 || !IsRequesterValid(window))
        return nullptr;
    // A text field of this window that is being edited ends its entry first.
    const cAIButton* active = GetActiveInputGadget();
    if (active != nullptr && active->mText != nullptr && GetActiveInputRequester() == window)
        EndActiveStringGadgetEdit();
    auto* gadget = new cAIButton(window, id, NextGadgetSerial());
    window->mGadgets.Append(gadget);
    return gadget;
}

cAIButton* cAIRequester::FindGadget(const cAIRequester* window, int32_t id) {
    if (window == nullptr)
        return nullptr;
    // The frame list goes first, so an owner gadget that reuses the id of an existing frame gadget
    // can't be reached through this lookup.
    if (cAIButton* gadget = FindIn(window->mSystemGadgets, id))
        return gadget;
    return FindIn(window->mGadgets, id);
}

cAIButton* cAIRequester::FindGadgetBySerial(const cAIRequester* window, int32_t serial) {
    if (window == nullptr)
        return nullptr;
    if (cAIButton* gadget = FindSerialIn(window->mSystemGadgets, serial))
        return gadget;
    return FindSerialIn(window->mGadgets, serial);
}

cAIButton* cAIRequester::GadgetAt(const cAIRequester* window, int32_t x, int32_t y) {
    if (window == nullptr)
        return nullptr;
    // Frame gadgets win over the owner's gadgets at the same point, whatever the order in which
    // they were created.
    if (cAIButton* gadget = HitIn(window->mSystemGadgets, x, y))
        return gadget;
    return HitIn(window->mGadgets, x, y);
}

void cAIRequester::CreateSystemGadgets(cAIRequester* window, uint32_t frameFlags) {
    if (window == nullptr)
        return;
    // Clearing first makes a repeated call replace the frame gadgets rather than double them.
    // Pointers to the old ones are invalid afterwards, and the new ones have new serials.
    DeleteSystemGadgets(window);
    for (const cSystemGadgetEntry& entry : kSystemGadgets)
        if ((frameFlags & entry.maskBit) != 0)
            window->mSystemGadgets.Append(new cAIButton(window, entry.id, NextGadgetSerial()));
}

void cAIRequester::DeleteSystemGadgets(cAIRequester* window) {
    if (window != nullptr)
        DeleteAll(window->mSystemGadgets);
}

void cAIRequester::DeleteGadgets(cAIRequester* window) {
    if (window != nullptr)
        DeleteAll(window->mGadgets);
}

// Searches the owner's list alone, so a frame gadget's id gives false here unless an owner gadget
// shares it.
bool cAIRequester::DeleteGadget(cAIRequester* window, int32_t id) {
    if (window == nullptr)
        return false;
    cAIButton* gadget = FindIn(window->mGadgets, id);
    if (gadget == nullptr)
        return false;
    // Only the erasing depends on these conditions; a gadget in a closed or collapsed window is
    // still removed and deleted.
    if (window->mOpen && window->mBackBuffer != nullptr && window->mBackBuffer->HasPixels() && !window->mCollapsed) {
        // An outside label isn't covered by filling the gadget's rectangle, so the gadget draws
        // once more in erase mode while its record and label still exist.
        if (!gadget->mLabel.IsEmpty() && (gadget->mLabelFlags & cAIButton::kLabelOutside) != 0) {
            gadget->mLabelFlags |= cAIButton::kLabelErase;
            gadget->Draw();
            Flush(window, gadget);
        }
        EraseGadget(window, gadget);
        Flush(window, gadget);
    }
    // Taken off the list before the delete, for the same reason as in DeleteAll. The caller's
    // pointer to the gadget is dead after this.
    window->mGadgets.Remove(gadget);
    delete gadget;
    return true;
}

namespace {

// The line height of the interface font (0 when it cannot be made).
int32_t InterfaceLineHeight() {
    // The metrics are read only once the renderer is ready. On failure the 0 flows into the
    // callers' sums, so an automatic label height becomes 2.
    if (!InitTextRenderer())
        return 0;
    return GetTextRendererAscent() + GetTextRendererDescent();
}

} // namespace

cAIButton* NewLabelGadget(cAIRequester* window, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                          const cWString& label, bool drawn) {
    cAIButton* gadget = NewGadget(window, id);
    if (gadget == nullptr)
        return nullptr;
    gadget->mX1 = x;
    gadget->mY1 = y;
    gadget->SetLabel(label);
    gadget->mLabelFlags = cAIButton::kLabelLeftOutside;
    // Fitted to the text as the painter places a label inside: the margin on both sides, and the one-pixel edge
    // the label clip keeps above and below the line.
    if (width == 0)
        width = MeasureText(label.Text(), label.Length()) + 2 * UiScale(4);
    if (height == 0)
        height = InterfaceLineHeight() + 2;
    gadget->mX2 = x + width - 1;
    gadget->mY2 = y + height - 1;
    if (drawn)
        window->RedrawGadget(gadget);
    return gadget;
}

cAIButton* NewStringGadget(cAIRequester* window, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                           const cWString& text) {
    cAIButton* gadget = NewGadget(window, id);
    if (gadget == nullptr)
        return nullptr;
    // One text line inside the field's border and the one-pixel gap the text clip keeps within it.
    if (height <= 0)
        height = InterfaceLineHeight() + 2 * (UiScale(1) + 1);
    gadget->mX1 = x;
    gadget->mY1 = y;
    gadget->mX2 = x + width - 1;
    gadget->mY2 = y + height - 1;
    gadget->mFlags = cAIButton::kIsTextField | cAIButton::kInverted;
    // The text record is filled and attached before the redraw below. A non-null mText is also
    // what NewGadget checks to recognise a text field whose entry it must end.
    auto* record = new cAITextRecord;
    record->mFlags = 0;
    record->mLeftMargin = UiScale(4);
    record->mTopMargin = UiScale(3);
    record->mText = text;
    gadget->mText = record;
    gadget->mLabelFlags = cAIButton::kLabelLeftOutside;
    window->RedrawGadget(gadget);
    return gadget;
}

cAIButton* NewChoiceGadget(cAIRequester* window, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t current, const cWStringList& items, tAIGadgetChoiceCallback changed,
                           uint32_t style) {
    cAIButton* gadget = NewGadget(window, id);
    if (gadget == nullptr)
        return nullptr;
    gadget->mX1 = x;
    gadget->mY1 = y;
    gadget->mX2 = x + width - 1;
    gadget->mY2 = y + height - 1;
    gadget->mFlags = cAIButton::kBackground | cAIButton::kDisabled;
    gadget->mChoice = new cAIChoiceBar(items, current, style);
    // Presses go to the bar's own handler, while the owner's function is kept apart in
    // mChoiceCallback and is called by ChoiceChanged.
    gadget->mUserCallback = cAIChoiceBar::Press;
    gadget->mChoiceCallback = changed;
    // Bound last, when the rectangle, flags and callbacks are already in place for the bar to use.
    gadget->mChoice->Bind(window, gadget);
    return gadget;
}

int32_t GetChoiceIndex(const cAIButton* gadget) {
    if (gadget == nullptr || gadget->mChoice == nullptr)
        return -1;
    return gadget->mChoice->mCurrent;
}

int32_t GetChoiceIndexAt(cAIRequester*, cAIButton* gadget, int32_t x) {
    if (gadget == nullptr || gadget->mChoice == nullptr)
        return -1;
    return gadget->mChoice->TabAt(x);
}

namespace {

// After the current tab or the items changed: shows the bar as it now is (so the highlighted tab matches the index),
// then tells the owner. The callback comes last because it may remove the gadget.
void ChoiceChanged(cAIRequester* window, cAIButton* gadget) {
    // A null or collapsed window skips only the drawing; the owner is still told, with the window
    // pointer as it was passed.
    if (window != nullptr && !window->mCollapsed)
        gadget->mChoice->Draw();
    if (gadget->mChoiceCallback != nullptr)
        gadget->mChoiceCallback(window, gadget);
}

} // namespace

int32_t SetChoiceIndex(cAIRequester* window, cAIButton* gadget, int32_t index) {
    if (gadget == nullptr || gadget->mChoice == nullptr)
        return 0;
    // The index isn't compared with the old one, so setting the current tab again also calls the
    // owner. A change callback that calls this function without a condition of its own would
    // recurse without end.
    gadget->mChoice->mCurrent = index;
    gadget->mChoice->Layout(true);
    ChoiceChanged(window, gadget);
    // The gadget must not be touched from here on, since the callback may have deleted it.
    return 1;
}

int32_t SetChoiceItems(cAIRequester* window, cAIButton* gadget, int32_t index, const cWStringList& items) {
    if (gadget == nullptr || gadget->mChoice == nullptr)
        return 0;
    cAIChoiceBar* choice = gadget->mChoice;
    choice->mItems = items;
    // New texts make the earlier layout stale, so the bar is marked before Layout runs;
    // SetChoiceIndex keeps the items and leaves this mark alone.
    choice->mNeedsLayout = 1;
    choice->mCurrent = index;
    choice->Layout(true);
    ChoiceChanged(window, gadget);
    return 1;
}
