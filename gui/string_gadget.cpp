/*
 * Turns keys, control characters, clicks and menu choices into changes of a string gadget's text,
 * caret and selection. One field is active at a time, and the selection anchor, undo text and last
 * click are shared state that serves this field. Activation ends the former entry, saves the undo
 * text and makes the field active; keys then run through the editing routine, whose answer tells
 * the key router whether to end the entry and move to a neighbour. Handlers and events called on
 * the way may close the requester, so it is tested again after such calls.
 */
#include "gui/string_gadget.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/pointer_array.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/interface_text.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/string_gadget_draw.h"
#include "shell/clipboard.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"

namespace {

constexpr uint32_t kEventGadgetPressed = 200;

// Modifier bits of the editing routine: Shift (2, or 1 from the context menu), Control (4, or 0x10).
constexpr int32_t kShiftBits = 0x3;
constexpr int32_t kControlBits = 0x14;

// Characters that stand for editing commands.
constexpr char16_t kSelectAll = 1;
// These are the ASCII control codes of the letters: c = 3, v = 22, x = 24, z = 26. A key that
// arrives as such a code and one that arrives as the plain letter with a Control bit therefore
// reach the same branch in Edit.
constexpr char16_t kCopy = 3;
constexpr char16_t kBackspace = 8;
constexpr char16_t kTab = 9;
constexpr char16_t kEnter = 13;
constexpr char16_t kPaste = 22;
constexpr char16_t kCut = 24;
constexpr char16_t kUndo = 26;
constexpr char16_t kDelete = 127;

// A single slot for all fields. It is filled on activation and exchanged by undo and Escape, so
// undo goes back to a saved whole text and not by one keystroke.
cWString gUndoText;
tStringMenuHook gMenuHook = PopupStringGadgetMenu;

// The last click in the active field, for double clicks.
bool gHaveLastClick = false;
double gLastClickTime = 0.0;
int32_t gLastClickX = 0;
int32_t gLastClickY = 0;

// Negative identifiers mark system gadgets, which are still redrawn while their requester is
// collapsed.
bool IsSystemGadget(const cAIButton* gadget) {
    return gadget->mId < 0;
}

// Redraws and flushes the gadget when its requester shows it (RedrawGadget skips closed requesters and the
// ordinary gadgets of collapsed ones).
void Redraw(cAIRequester* requester, cAIButton* gadget) {
    if (requester != nullptr && IsRequesterValid(requester))
        requester->RedrawGadget(gadget);
}

// True when the gadget is listed in the requester (ordinary or system gadget).
bool IsListed(const cAIRequester* requester, const cAIButton* gadget) {
    return cAIRequester::FindGadgetBySerial(requester, gadget->mSerial) == gadget;
}

// Removes the characters from `from` up to but not including `to`. Needs 0 <= from <= to <=
// length; callers clamp the caret first.
cWString Erase(const cWString& text, int32_t from, int32_t to) {
    cWString result(text.Text(), from);
    result.Append(text.Text() + to, text.Length() - to);
    return result;
}

// Puts the characters before index `at`; with `at` equal to the length they are appended.
cWString Insert(const cWString& text, int32_t at, const char16_t* insert, int32_t count) {
    cWString result(text.Text(), at);
    result.Append(insert, count);
    result.Append(text.Text() + at, text.Length() - at);
    return result;
}

// Exchanges text and undo slot, so a second undo works as a redo: "abc" edited to "abcd" shows
// "abc" after one call and "abcd" after the next. The caret goes to the end because its old place
// belongs to the other text.
void SwapWithUndo(cAITextRecord& record) {
    cWString edited = record.mText;
    record.mText = gUndoText;
    gUndoText = edited;
    record.mCaret = record.mText.Length();
}

// The anchor is global and belongs to the active field, which this does not test; a caller that
// may hold another field's record must do so itself. An anchor equal to the caret is an empty
// selection and counts as none.
bool HasSelection(const cAITextRecord& record) {
    const int32_t anchor = GetStringGadgetAnchor();
    return anchor != -1 && anchor != record.mCaret;
}

// The pasted text as it is inserted: literally, without the control characters that would otherwise act as editing
// commands (Tab, Enter, Escape, cut, undo ...).
cWString PrintableText(const cWString& text) {
    // Line breaks are dropped too, so a clipboard text of two lines, "a" and "b", goes in as "ab".
    cWString result;
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text[i] > 31 && text[i] != kDelete)
            result += text[i];
    return result;
}

// The editing routine. Nested runs (cut) skip the gadget's own handler and the key filter, which already saw the key,
// and leave the change notification to the outermost run.
int32_t Edit(const cWString& typed, cAIButton* g, cAIRequester* r, int32_t key, int32_t flags, bool nested) {
    // Needs a text record; EditStringGadget has tested for it.
    cAITextRecord& record = *g->mText;
    if (!nested) {
        if (!g->mInputHandler.IsEmpty())
            return g->mInputHandler(g, typed, key, flags, false);
        record.mLastEditTime = nOS::GetTime();
        // A non-zero answer from the filter swallows the key: nothing is edited or notified, and
        // the caller sees 0 as for an ordinary key.
        if (record.mKeyFilter != nullptr && record.mKeyFilter(&record, r, g, key, flags) != 0)
            return 0;
    }
    // Compared by value at the end: typing "x" over a selected "x" leaves the text equal, so no
    // change is reported and the field is just redrawn for its moved caret.
    const cWString before = record.mText;
    const int32_t caretBefore = record.mCaret;
    const int32_t anchorBefore = GetStringGadgetAnchor();
    // Runs after every way out: the change notification, or a redraw when only the caret or selection moved.
    const auto finish = [&](int32_t answer) {
        if (nested)
            return answer;
        if (record.mText != before)
            StringGadgetChanged(r, g);
        else if (record.mCaret != caretBefore || GetStringGadgetAnchor() != anchorBefore)
            Redraw(r, g);
        return answer;
    };

    // The caret may be -1 from an ended entry, or lie beyond a text that was replaced meanwhile;
    // the code below uses it as an index.
    record.mCaret = std::clamp(record.mCaret, 0, record.mText.Length());
    if (key == kKeyHome || key == kKeyEnd || key == kKeyLeft || key == kKeyRight) {
        // With bit 2 set the anchor is put at the old caret before the caret moves: from caret 3,
        // Shift and Right give anchor 3 and caret 4, which selects one character. An anchor
        // already there stays, so the selection grows from its first end. Without the bit the
        // selection is dropped.
        if ((flags & 2) == 0)
            SetStringGadgetAnchor(-1);
        else if (GetStringGadgetAnchor() == -1)
            SetStringGadgetAnchor(record.mCaret);
        const int32_t length = record.mText.Length();
        if (key == kKeyHome)
            record.mCaret = 0;
        else if (key == kKeyEnd)
            record.mCaret = length;
        else if (key == kKeyLeft && record.mCaret > 0)
            --record.mCaret;
        else if (key == kKeyRight && record.mCaret < length)
            ++record.mCaret;
        NotifySelectionListeners(g);
        return finish(0);
    }

    const bool control = (flags & kControlBits) != 0;
    const bool readOnly = (record.mFlags & cAITextRecord::kReadOnly) != 0;
    const bool noCopy = (record.mFlags & cAITextRecord::kNoCopy) != 0;
    bool selectionDeleted = false;
    for (int32_t i = 0; i < typed.Length(); ++i) {
        const char16_t c = typed[i];
        // Folds A to Z so that Control with Shift still matches the commands. The unfolded
        // character is what gets inserted.
        const char16_t letter = (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
        record.mCaret = std::clamp(record.mCaret, 0, record.mText.Length());
        // Tab, Enter and Escape stop the run: characters before them in `typed` have taken effect,
        // those after them are dropped. Ending the entry is left to the caller, which acts on the
        // answer.
        if (c == kTab)
            return finish(kEditTab);
        if (c == kEnter)
            return finish(kEditEnter);
        if (c == kEscape) {
            // The rejected edit moves into the undo slot. Since the text changes here, finish also
            // reports it to the change callback.
            SwapWithUndo(record);
            NotifySelectionListeners(g);
            return finish(kEditEscape);
        }
        if (c == kSelectAll || (control && letter == u'a')) {
            SetStringGadgetAnchor(0);
            record.mCaret = record.mText.Length();
            NotifySelectionListeners(g);
            continue;
        }
        if (c == kCopy || (control && letter == u'c')) {
            // Ends the whole run, so characters following a refused copy are not processed either.
            if (noCopy)
                return finish(0);
            // Without a selection the clipboard keeps its content.
            if (HasSelection(record)) {
                const int32_t from = std::min(GetStringGadgetAnchor(), record.mCaret);
                const int32_t to = std::max(GetStringGadgetAnchor(), record.mCaret);
                SetClipboardText(cWString(record.mText.Text() + from, to - from));
            }
            continue;
        }
        if (c == kCut || (control && letter == u'x')) {
            if (noCopy)
                return finish(0);
            if (HasSelection(record)) {
                // The copy has to come first because the delete removes the selection it reads. In
                // a read-only field the copy still works and the nested delete just sounds the
                // warning.
                const char16_t copyAndDelete[] = {kCopy, kDelete};
                const int32_t answer = Edit(cWString(copyAndDelete, 2), g, r, 0, 0, true);
                if (answer != 0) {
                    Redraw(r, g);
                    return finish(answer);
                }
            }
            continue;
        }
        if (c == kUndo || (control && letter == u'z')) {
            SwapWithUndo(record);
            // The anchor is an offset into the text just swapped out, so it is dropped.
            SetStringGadgetAnchor(-1);
            NotifySelectionListeners(g);
            continue;
        }
        // Moving, selecting and copying were handled above and stay possible in a read-only field;
        // what follows would change the text.
        if (readOnly) {
            PlayFeedbackSound(kWarningSound);
            continue;
        }
        // Typing, pasting and deleting all remove the selection first. With "Layer 1" wholly
        // selected (anchor 0, caret 7), typing x erases 0 to 7 and inserts at 0, giving "x" with
        // the caret at 1.
        if (HasSelection(record)) {
            const int32_t from = std::min(GetStringGadgetAnchor(), record.mCaret);
            const int32_t to = std::min(std::max(GetStringGadgetAnchor(), record.mCaret), record.mText.Length());
            record.mText = Erase(record.mText, from, to);
            record.mCaret = from;
            // Stays set for the rest of this run, so a Backspace or Delete that removed the
            // selection takes no further character with it.
            selectionDeleted = true;
        }
        // Must happen before the caret moves on; a remaining anchor would make the newly typed
        // character a selection, and the next one would replace it.
        SetStringGadgetAnchor(-1);
        NotifySelectionListeners(g);
        const int32_t length = record.mText.Length();
        if (c == kPaste || (control && letter == u'v')) {
            // Inserted as one block and not passed through this loop, where a pasted "a" or "x"
            // would act as a command while Control is held.
            const cWString pasted = PrintableText(GetClipboardText());
            record.mText = Insert(record.mText, record.mCaret, pasted.Text(), pasted.Length());
            record.mCaret += pasted.Length();
        } else if (c == kBackspace) {
            if (!selectionDeleted && record.mCaret > 0) {
                // With "abcdef" and the caret at 4, Shift removes everything to the left and
                // leaves "ef" with the caret at 0; without it "abcef" remains with the caret at 3.
                if ((flags & kShiftBits) != 0) {
                    record.mText = Erase(record.mText, 0, record.mCaret);
                    record.mCaret = 0;
                } else {
                    record.mText = Erase(record.mText, record.mCaret - 1, record.mCaret);
                    --record.mCaret;
                }
            }
        } else if (c == kDelete) {
            if (!selectionDeleted && record.mCaret < length) {
                // From the same "abcdef" with the caret at 4, Shift leaves "abcd" and a plain
                // Delete leaves "abcdf". The caret does not move.
                if ((flags & kShiftBits) != 0)
                    record.mText = Erase(record.mText, record.mCaret, length);
                else
                    record.mText = Erase(record.mText, record.mCaret, record.mCaret + 1);
            }
        } else if (c > 31) {
            // Text and caret count UTF-16 units, so a character made of a surrogate pair goes in
            // as two successive units and moves the caret by 2.
            record.mText = Insert(record.mText, record.mCaret, &c, 1);
            ++record.mCaret;
        } else {
            PlayFeedbackSound(kWarningSound);
        }
    }
    return finish(0);
}

// The pointer in the requester's frame coordinates (through the parents of a child requester).
void PointerInRequester(const cAIRequester* requester, int32_t* x, int32_t* y) {
    int32_t px = 0;
    int32_t py = 0;
    GetPointerPosition(px, py);
    cAIRequester::ScreenToLocalInt(requester, px, py, x, y);
}

// Parses an optional sign and digits with at most one point. False for anything else or without digits.
bool ParseNumber(const cWString& text, bool* negative, int64_t* digits, int32_t* decimals) {
    // The digits are gathered without the point: "-1.25" gives negative, digits 125 and decimals
    // 2. "1." is accepted with no decimals, while a blank or a second point is refused.
    int32_t i = 0;
    *negative = false;
    if (text.Length() > 0 && (text[0] == u'-' || text[0] == u'+')) {
        *negative = text[0] == u'-';
        i = 1;
    }
    bool point = false;
    int32_t count = 0;
    *digits = 0;
    *decimals = 0;
    for (; i < text.Length(); ++i) {
        const char16_t c = text[i];
        if (c == u'.') {
            if (point)
                return false;
            point = true;
        } else if (c >= u'0' && c <= u'9') {
            // More digits than a 64-bit integer holds exactly cannot be stepped by one unit.
            if (++count > 18)
                return false;
            *digits = *digits * 10 + (c - u'0');
            if (point)
                ++*decimals;
        } else {
            return false;
        }
    }
    // A lone sign or point passes the loop and is refused here.
    return count > 0;
}

// The value (in units of the last decimal place) with that many decimals, as "%.<decimals>f" writes it.
cWString FormatFixed(int64_t units, int32_t decimals) {
    // Works on the digits as text, so no rounding takes place: -5 with 2 decimals becomes "5", is
    // padded to "005", gets its point as "0.05" and its sign as "-0.05".
    const bool negative = units < 0;
    // Negated as unsigned, because the most negative 64-bit value has no positive counterpart in
    // int64_t.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(units) : uint64_t(units);
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%llu", (unsigned long long)magnitude);
    std::string digits(buffer);
    if (decimals > 0) {
        if (int32_t(digits.size()) <= decimals)
            digits.insert(0, size_t(decimals + 1) - digits.size(), '0');
        digits.insert(digits.size() - size_t(decimals), 1, '.');
    }
    cWString result;
    // Zero carries no sign: "-0.1" stepped up gives "0.0".
    if (negative)
        result += u'-';
    for (const char c : digits)
        result += char16_t(c);
    return result;
}

} // namespace

// Clears the caret, and the anchor if this field owns it, makes no gadget active, redraws, and
// tells the requester's handler the reason. A gadget with its own input handler is told through
// the handler's last argument instead, and the reason is not passed on.
int64_t EndStringGadgetEdit(cAIButton* g, cAIRequester* r, int32_t reason) {
    if (g == nullptr || r == nullptr || !IsRequesterValid(r))
        return 0;
    if (!g->mInputHandler.IsEmpty()) {
        // Cleared before the handler runs, so a field that the handler activates stays active.
        SetActiveInputGadget(nullptr, nullptr);
        return g->mInputHandler(g, cWString(), 0, 0, true);
    }
    if (g->mText != nullptr)
        g->mText->mCaret = -1;
    if (GetActiveInputGadget() == g)
        SetStringGadgetAnchor(-1);
    SetActiveInputGadget(nullptr, nullptr);
    Redraw(r, g);
    if (!IsRequesterValid(r) || r->mInputHandler == nullptr)
        return 0;
    // Comes last because the handler may close the requester; neither r nor g is used after it.
    return r->mInputHandler(r, g, reason);
}

void EndActiveStringGadgetEdit() {
    cAIButton* gadget = GetActiveInputGadget();
    cAIRequester* requester = GetActiveInputRequester();
    if (gadget != nullptr && requester != nullptr)
        EndStringGadgetEdit(gadget, requester, kEntryEndLeft);
}

// Forgets the entry silently: no redraw, no handler call and no end reason. An entry in another
// requester is left alone.
void DropStringGadgetEdit(cAIRequester* requester) {
    if (requester == nullptr || GetActiveInputRequester() != requester)
        return;
    cAIButton* gadget = GetActiveInputGadget();
    if (gadget != nullptr && gadget->mText != nullptr)
        gadget->mText->mCaret = -1;
    SetStringGadgetAnchor(-1);
    SetActiveInputGadget(nullptr, nullptr);
}

// Runs the change callback, repairs the caret for what the callback did to the text, then notifies
// the listeners and redraws. The edit routine and the number stepping both end here.
void StringGadgetChanged(cAIRequester* r, cAIButton* g) {
    if (g == nullptr || g->mText == nullptr)
        return;
    if (g->mText->mChangeCallback != nullptr) {
        // The callback may close the requester or remove the gadget; what it leaves behind is not touched.
        const bool listed = r != nullptr && IsRequesterValid(r) && IsListed(r, g);
        const int32_t before = g->mText->mText.Length();
        const int32_t caretBefore = g->mText->mCaret;
        const int32_t answer = g->mText->mChangeCallback(r, g);
        if (r != nullptr && (!IsRequesterValid(r) || (listed && !IsListed(r, g))))
            return;
        cAITextRecord& record = *g->mText;
        const int32_t after = record.mText.Length();
        // A callback that shortened the text moves the caret back by as much, unless it placed the caret itself (the
        // requester's filter takes the edit position its owner gives back): moving it twice put typed characters
        // before the ones a filter kept.
        if (after < before && record.mCaret >= 0 && record.mCaret == caretBefore) {
            // Example: typing a letter makes "12a" with the caret at 3; a callback that cuts it
            // back to "12" moves the caret by 3 - 2 = 1, to 2.
            record.mCaret = std::max(record.mCaret - (before - after), 0);
            ScrollStringGadgetToCaret(g);
            record.mScroll = std::max(record.mScroll, 0);
        }
        // With the anchor at the end, the part behind the caret becomes selected: if the callback
        // extended "La" to "Layer" with the caret still at 2, "yer" is selected and the next typed
        // character replaces it.
        if (answer == 42 && g == GetActiveInputGadget())
            SetStringGadgetAnchor(after);
        record.mCaret = std::min(record.mCaret, after);
    }
    NotifySelectionListeners(g);
    Redraw(r, g);
}

// Handles a press in a field: the first one activates it, later ones place the caret, follow a
// drag until the button is released, and check for a double click.
void ClickInActiveStringGadget(cAIButton* g, cAIRequester* r) {
    if (g == nullptr || r == nullptr || g->mText == nullptr)
        return;
    if (g != GetActiveInputGadget()) {
        ActivateStringGadgetAt(g, r, kCaretAtEnd);
        // The activating click does not count as the first half of a double click.
        gHaveLastClick = false;
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    PointerInRequester(r, &x, &y);
    // Passes the position from the gadget's left edge; the left margin is taken off inside.
    ActivateStringGadgetAt(g, r, x - g->mX1);
    cAITextRecord& record = *g->mText;
    // The pressed place becomes the fixed end of the selection that the drag extends. Activation
    // in an already active field has just cleared the anchor.
    SetStringGadgetAnchor(record.mCaret);

    // Drags the caret (and so the selection) with the pointer until the button comes up; the position of the
    // release counts too.
    const int32_t serial = g->mSerial;
    for (;;) {
        PointerInRequester(r, &x, &y);
        x -= g->mX1 + record.mLeftMargin;
        const int32_t length = record.mText.Length();
        int32_t caret;
        if (length < record.mScroll)
            caret = length;
        else if (x < 0)
            caret = record.mScroll - 1; // scrolls left while the pointer is left of the field
        else
            caret = StringGadgetCaretAt(record, x);
        // Also catches the scroll-left case at the start of the text, where a scroll of 0 gives
        // -1.
        record.mCaret = std::clamp(caret, 0, length);
        Redraw(r, g);
        if ((GetHeldButtons() & 1) == 0)
            break;
        PollInput(1);
        // PollInput may run code that removes the gadget. The serial was copied before the loop,
        // so this lookup does not read through g.
        if (!IsRequesterValid(r) || cAIRequester::FindGadgetBySerial(r, serial) != g)
            return;
    }

    int32_t px = 0;
    int32_t py = 0;
    GetPointerPosition(px, py);
    const double now = ToolkitNow();
    // Both times are taken after the button came up. Two releases within the double-click time and
    // less than 4 pixels apart on each axis select the whole text.
    if (gHaveLastClick && now - gLastClickTime <= GetDoubleClickSeconds() && std::abs(px - gLastClickX) < 4 &&
        std::abs(py - gLastClickY) < 4) {
        SetStringGadgetAnchor(0);
        record.mCaret = record.mText.Length();
        Redraw(r, g);
    }
    NotifySelectionListeners(g);
    gHaveLastClick = true;
    gLastClickTime = now;
    gLastClickX = px;
    gLastClickY = py;
}

// Runs one key through the field's editor and carries out its answer: Escape, Enter and Tab end
// the entry with their own reason, and Tab goes on to a neighbouring field. The result is 0 in
// every case.
int32_t RouteKeyToStringGadget(cAIRequester* r, cAIButton* g, const cInputEvent& event) {
    // A gadget with its own input handler (multi-line text) takes keys without a text record.
    if (g == nullptr || r == nullptr || (g->mText == nullptr && g->mInputHandler.IsEmpty()))
        return 0;
    // Read before the edit, since handlers may remove the gadget; the Tab branch looks it up again
    // by this identifier.
    const int32_t id = g->mId;
    const int32_t answer = EditStringGadget(GetKeyEventText(&event), g, r, event.code, int32_t(event.modifiers));
    if (answer == kEditEscape) {
        EndStringGadgetEdit(g, r, kEntryEndEscape);
    } else if (answer == kEditEnter) {
        EndStringGadgetEdit(g, r, kEntryEndEnter);
    } else if (answer == kEditTab) {
        const bool back = (event.modifiers & kInputShift) != 0;
        EndStringGadgetEdit(g, r, back ? kEntryEndBackTab : kEntryEndTab);
        // Goes on only if the end handler left no field active; a field it chose itself keeps the
        // input.
        if (GetActiveInputGadget() == nullptr && IsRequesterValid(r)) {
            if (cAIButton* found = cAIRequester::FindGadget(r, id)) {
                cAIButton* next =
                    back ? cAIRequester::PreviousStringGadget(r, found) : cAIRequester::NextStringGadget(r, found);
                // The search does not wrap around, so Tab in the last field leaves none active.
                if (next != nullptr)
                    cAIButton::ActivateAtEnd(next, r);
            }
        }
    }
    return 0;
}

void RedrawActiveStringGadget() {
    cAIButton* gadget = GetActiveInputGadget();
    cAIRequester* requester = GetActiveInputRequester();
    if (gadget == nullptr || requester == nullptr || gadget->mText == nullptr || !IsRequesterValid(requester))
        return;
    if (requester->mOpen && (!requester->mCollapsed || IsSystemGadget(gadget)))
        requester->RedrawGadget(gadget);
}

// Steps the number in the field and reports the change; false means the text was left as it was,
// because of its flags or because it is not a plain number.
bool StepNumericText(cAIRequester* r, cAIButton* g, bool big, bool down) {
    if (g == nullptr || g->mText == nullptr)
        return false;
    cAITextRecord& record = *g->mText;
    if ((record.mFlags & (cAITextRecord::kReadOnly | cAITextRecord::kNoCopy)) != 0 || record.mText.IsEmpty())
        return false;
    const int32_t length = record.mText.Length();
    // With the caret inside the text only the part to its left is the number: "12px" with the
    // caret at 2 becomes "13px". With the caret at either end, or without one, the whole text must
    // be a number.
    const bool inside = record.mCaret > 0 && record.mCaret < length;
    const cWString number = inside ? cWString(record.mText.Text(), record.mCaret) : record.mText;
    const cWString rest = inside ? cWString(record.mText.Text() + record.mCaret) : cWString();

    bool negative = false;
    int64_t digits = 0;
    int32_t decimals = 0;
    if (!ParseNumber(number, &negative, &digits, &decimals))
        return false;
    // Whole numbers step by 1 (10 with big); with d decimals by one unit of the last place (ten units with big).
    const int64_t step = (big ? 10 : 1) * (down ? -1 : 1);
    // "1.25" is 125 units of the last place: one step up gives 126, written "1.26", and a big step
    // gives 135, written "1.35". The count of decimals is kept.
    const cWString stepped = FormatFixed((negative ? -digits : digits) + step, decimals);

    if (inside) {
        record.mText = stepped;
        record.mText += rest;
        record.mCaret = stepped.Length();
        // The anchor belongs to the active field, so it is moved just for that one; placed on the
        // caret, it selects nothing.
        if (g == GetActiveInputGadget())
            SetStringGadgetAnchor(record.mCaret);
        NotifySelectionListeners(g);
    } else {
        // A caret at the end stays at the end of the new number.
        if (record.mCaret == length)
            record.mCaret = stepped.Length();
        record.mText = stepped;
    }
    StringGadgetChanged(r, g);
    return true;
}

bool StepNumericTextUp(cAIRequester* requester, cAIButton* gadget, bool big) {
    return StepNumericText(requester, gadget, big, false);
}

bool StepNumericTextDown(cAIRequester* requester, cAIButton* gadget, bool big) {
    return StepNumericText(requester, gadget, big, true);
}

// Each round replaces the last two characters by one point, so the text gets shorter by one and
// ends in a single point: "Background", "Backgrou.", "Backgro.". When even the last character is
// too wide the answer is false and the text stays shortened.
bool TrimTextToWidth(cWString& text, int32_t width) {
    while (MeasureText(text.Text(), text.Length()) > width) {
        if (text.Length() < 2)
            return false;
        text = cWString(text.Text(), text.Length() - 2);
        text += u'.';
    }
    return true;
}

// The entry point for keys and menu commands. It hands back the editor's answer and does not end
// the entry itself; RouteKeyToStringGadget does that for keys.
int32_t EditStringGadget(const cWString& text, cAIButton* gadget, cAIRequester* requester, int32_t keyCode,
                         int32_t modifiers) {
    if (gadget == nullptr)
        return 0;
    if (!gadget->mInputHandler.IsEmpty())
        return gadget->mInputHandler(gadget, text, keyCode, modifiers, false);
    if (gadget->mText == nullptr)
        return 0;
    return Edit(text, gadget, requester, keyCode, modifiers, false);
}

// Makes the field active or, if it already is, moves its caret to x, counted from the gadget's
// left edge. A newly activated field ignores x and starts with its whole text selected.
void ActivateStringGadgetAt(cAIButton* g, cAIRequester* r, int32_t x) {
    if (g == nullptr || r == nullptr || g->mText == nullptr)
        return;
    bool fresh = false;
    if (g != GetActiveInputGadget()) {
        // The old entry has to end first: its end handlers run here and may close this requester.
        EndActiveStringGadgetEdit();
        if (!IsRequesterValid(r))
            return;
        // Remembered so that a gadget which was not listed to begin with is not taken for one
        // removed by the event.
        const bool listed = IsListed(r, g);
        int32_t px = 0;
        int32_t py = 0;
        PointerInRequester(r, &px, &py);
        cAIPointerEvent event;
        event.gadget = g->mId;
        event.x = px - g->mX1;
        event.y = py - g->mY1;
        event.buttons = GetHeldButtons();
        event.modifiers = GetHeldModifiers();
        event.pen = &GetInputState().currentPenEvent;
        r->SendEvent(kEventGadgetPressed, &event);
        if (!IsRequesterValid(r) || (listed && !IsListed(r, g)))
            return;
        x = kCaretAtEnd;
        fresh = true;
    }
    cAITextRecord& record = *g->mText;
    record.mLastEditTime = nOS::GetTime();
    // Also runs when a click moves the caret in the active field, so undo then returns to the text
    // as it was at that click.
    gUndoText = record.mText;
    record.mCaret = std::min(StringGadgetCaretAt(record, x - record.mLeftMargin), record.mText.Length());
    // Anchor 0 with the caret at the end selects everything, so the first typed character replaces
    // the old text.
    SetStringGadgetAnchor(fresh ? 0 : -1);
    SetActiveInputGadget(r, g);
    NotifySelectionListeners(g);
    Redraw(r, g);
}

int32_t StringGadgetContextMenu(cAIRequester* r, cAIButton* g) {
    if (g == nullptr || r == nullptr || g->mText == nullptr || gMenuHook == nullptr)
        return 0;
    const cAITextRecord& record = *g->mText;
    const bool readOnly = (record.mFlags & cAITextRecord::kReadOnly) != 0;
    const bool noCopy = (record.mFlags & cAITextRecord::kNoCopy) != 0;
    // The anchor says nothing about a field that is not active, hence the first test.
    const bool selection = g == GetActiveInputGadget() && HasSelection(record);
    // In menu order: undo, cut, copy, paste, delete, select all. The position plus 1 is the
    // identifier used in the switch below.
    const bool disabled[6] = {
        record.mText.EqualsNoCase(gUndoText) || readOnly,
        readOnly || noCopy || !selection,
        noCopy || !selection,
        readOnly,
        readOnly,
        false,
    };
    cStringMenuItem items[6];
    for (int32_t i = 0; i < 6; ++i) {
        items[i].id = disabled[i] ? kDisabledMenuItem : i + 1;
        items[i].label = nBase::nUserInteraction::LocalizedText(7410 + uint32_t(i));
        items[i].disabled = disabled[i];
    }
    const int32_t chosen = gMenuHook(r, items, 6);
    // The requester may have been closed while the menu was up.
    if (!IsRequesterValid(r))
        return 0;
    switch (chosen) {
    case 1:
        // Choices are replayed as control characters, so they pass the same key filter, flag tests
        // and change notification as typed commands.
        return EditStringGadget(cWString(u"\x1a"), g, r, 0, 0);
    case 2:
        return EditStringGadget(cWString(u"\x18"), g, r, 0, 0);
    case 3:
        return EditStringGadget(cWString(u"\x03"), g, r, 0, 0);
    case 4:
        return EditStringGadget(cWString(u"\x16"), g, r, 0, 0);
    case 5:
        // Modifier 3 sets the Shift bits. Without a selection, "abcdef" with the caret at 3 loses
        // "abc" to the first Backspace and "def" to the Delete, which empties the field. With a
        // selection the first Backspace removes just that, and the other characters then delete
        // nothing.
        return EditStringGadget(cWString(u"\x08\x08\x7f"), g, r, 0, 3);
    case 6:
        return EditStringGadget(cWString(u"\x01"), g, r, 0, 0);
    default:
        return 0;
    }
}

const cWString& GetStringGadgetUndoText() {
    return gUndoText;
}

void SetStringGadgetUndoText(const cWString& text) {
    gUndoText = text;
}

// A null hook turns the context menu off.
void SetStringGadgetMenuHook(tStringMenuHook hook) {
    gMenuHook = hook;
}

// Gives the selection in ascending order whichever way it was made: anchor 5 and caret 2 give
// start 2 and length 3. Without a selection the start is the caret, which is -1 in a field whose
// entry has ended, and the length is 0. Either output pointer may be null.
bool cAIButton::GetSelection(const cAIButton* gadget, int32_t* start, int32_t* length) {
    int32_t s = 0;
    int32_t l = 0;
    bool selection = false;
    if (gadget != nullptr && gadget->mText != nullptr) {
        const int32_t caret = gadget->mText->mCaret;
        const int32_t anchor = GetStringGadgetAnchor();
        s = caret;
        if (gadget == GetActiveInputGadget() && anchor != -1) {
            s = std::min(anchor, caret);
            l = std::abs(caret - anchor);
            selection = l != 0;
        }
    }
    if (start != nullptr)
        *start = s;
    if (length != nullptr)
        *length = l;
    return selection;
}

void cAIButton::ActivateAtEnd(cAIButton* gadget, cAIRequester* requester) {
    ActivateStringGadgetAt(gadget, requester, kCaretAtEnd);
}

namespace {

// The index of the gadget in the requester's gadget array, -1 when it is not there.
int32_t IndexOfGadget(const cAIRequester* requester, const cAIButton* gadget) {
    if (requester == nullptr || gadget == nullptr)
        return -1;
    for (int32_t i = 0; i < requester->mGadgets.Count(); ++i)
        if (requester->mGadgets[i] == gadget)
            return i;
    return -1;
}

} // namespace

// Follows the order of the gadget array and skips gadgets without a text record. Null means there
// is none after this one or the gadget is not in the requester.
cAIButton* cAIRequester::NextStringGadget(const cAIRequester* requester, const cAIButton* gadget) {
    const int32_t index = IndexOfGadget(requester, gadget);
    if (index < 0)
        return nullptr;
    for (int32_t i = index + 1; i < requester->mGadgets.Count(); ++i)
        if (auto* next = static_cast<cAIButton*>(requester->mGadgets[i]); next->mText != nullptr)
            return next;
    return nullptr;
}

cAIButton* cAIRequester::PreviousStringGadget(const cAIRequester* requester, const cAIButton* gadget) {
    // For a gadget that is not found the index -1 makes the loop start at -2, so it does not run.
    for (int32_t i = IndexOfGadget(requester, gadget) - 1; i >= 0; --i)
        if (auto* previous = static_cast<cAIButton*>(requester->mGadgets[i]); previous->mText != nullptr)
            return previous;
    return nullptr;
}
