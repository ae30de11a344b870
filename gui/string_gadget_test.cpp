/*
 * Tests the editing of text fields on a headless screen: typed keys, selection, clipboard, undo,
 * the ways an entry ends, clicks, number stepping and the context menu. The fixture builds a
 * requester with a row of fields, and plain callbacks log in gHeard what it is told. Many tests
 * prepare a field with Edit, call one function and check text, caret and anchor; those about
 * activation use ActivateStringGadgetAt, which also raises the press event and selects the text.
 * Active gadget, anchor, undo copy and menu hook live outside the fixture, so SetUp and TearDown
 * between them reset these.
 */
#include "gui/string_gadget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/localisation.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "gui/button.h"
#include "gui/gadget_list.h"
#include "gui/input_state.h"
#include "gui/interface_text.h"
#include "gui/internal/screen_test_support.h"
#include "gui/internal/test_helpers.h"
#include "gui/requester.h"
#include "gui/string_gadget_draw.h"
#include "shell/clipboard.h"
#include "shell/input_queue.h"

namespace {

using B = cAIButton;

// Lets expectations compare and print plain narrow strings. Characters from 128 up all become '?',
// so two texts that differ only in such characters would compare equal; the texts used here stay
// below 128.
std::string NarrowOrQuestionMark(const cWString& text) {
    std::string result;
    for (int32_t i = 0; i < text.Length(); ++i)
        result += text[i] < 128 ? char(text[i]) : '?';
    return result;
}

// Measures with the font in use, so expected pixel positions follow from the font that was found
// instead of being fixed numbers.
int32_t WidthOf(const char16_t* text) {
    return MeasureText(text, cWString(text).Length());
}

// What the requester heard: gadget presses (event 200) and entries that ended, with their reasons.
struct cHeard {
    // Filled by RecordEvent in the order of the presses.
    std::vector<int32_t> pressed;
    // A null gadget is logged with id 0.
    std::vector<std::pair<int32_t, int32_t>> ended; // gadget id, reason
    // Counts only the fields that still have CountChange as their change callback; some tests put
    // their own in its place.
    int32_t changes = 0;
};
// Global because the callbacks are plain functions with no context argument. A test that wants to
// count from zero partway through resets it.
cHeard gHeard;

// The type of data depends on the code, so it is cast only once the code is known to be 200; event
// 106, for one, carries a cStringChangeRecord.
int64_t RecordEvent(cAIRequester*, uint32_t code, void* data) {
    if (code == 200)
        gHeard.pressed.push_back(static_cast<cAIPointerEvent*>(data)->gadget);
    return 1;
}

int64_t RecordEnd(cAIRequester*, cAIButton* gadget, int32_t reason) {
    // The reason is logged as passed, so a test can tell Enter, Escape, Tab and leaving the field
    // apart.
    gHeard.ended.push_back({gadget != nullptr ? gadget->mId : 0, reason});
    // An unusual number, so that a test can recognise it when EndStringGadgetEdit hands the
    // requester's answer back.
    return 7;
}

int32_t CountChange(cAIRequester*, cAIButton*) {
    ++gHeard.changes;
    // Zero asks for nothing more; a non-zero answer makes the field select the text after the
    // caret, as the completion test shows.
    return 0;
}

// A frameless requester at (100, 50) on the headless screen holding text fields 1, 2 and 4 in a row 20 pixels
// high, with a plain button 3 between the second and the third.
class StringGadgetTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        // Both texts are in place before the renderer is released and initialised again, so the
        // initialisation runs with them and not with a state left from before.
        SetText(30, "DejaVu Sans\nLiberation Sans");
        SetText(31, "12");
        ReleaseTextRenderer();
        ASSERT_TRUE(InitTextRenderer());
        // Drops what an earlier test logged; the counts below start from zero.
        gHeard = cHeard();
        // A gadget position (x, y) in this requester is the screen position (100 + x, 50 + y),
        // which the click and redraw tests rely on.
        window = Window(100, 50, 300, 40, kBackground);
        window->mEventCallback = RecordEvent;
        window->mInputHandler = RecordEnd;
        // The order of creation is the order that Tab and NextStringGadget follow: 1, 2, 3, 4.
        first = Field(1, 10);
        second = Field(2, 80);
        plain = NewGadget(window, 3);
        third = Field(4, 220);
        // An undo copy from another test would otherwise still be there, as it belongs to no
        // field.
        SetStringGadgetUndoText(cWString());
        SetStringGadgetMenuHook(nullptr);
    }
    void TearDown() override {
        // Active gadget, anchor, listeners and hook are cleared while the base fixture is still
        // up; the renderer goes last, after the base has finished with the screen.
        SetActiveInputGadget(nullptr, nullptr);
        SetStringGadgetAnchor(-1);
        GetSelectionListeners().clear();
        SetStringGadgetMenuHook(nullptr);
        ResetInputState();
        cRequesterScreenTest::TearDown();
        ReleaseTextRenderer();
    }

    // Builds a field 60 pixels wide, both edges included: x = 10 covers 10 to 69, so the fields at
    // 10, 80 and 220 do not overlap.
    B* Field(int32_t id, int32_t x) {
        B* gadget = NewGadget(window, id);
        gadget->mFlags = B::kIsTextField;
        gadget->mKind = B::kKindTextField;
        gadget->mX1 = x;
        gadget->mY1 = 10;
        gadget->mX2 = x + 59;
        gadget->mY2 = 29;
        gadget->mText = new cAITextRecord;
        // Lets a test see whether an edit was reported, and how often; a refused edit must leave
        // the count alone.
        gadget->mText->mChangeCallback = CountChange;
        return gadget;
    }

    // The field edited with this text, caret and anchor.
    void Edit(B* gadget, const char16_t* text, int32_t caret, int32_t anchor = -1) {
        // Sets the state directly instead of activating the field by a press: no event 200 is
        // logged, nothing gets selected and the undo copy stays as it was. An anchor of -1 means
        // no selection.
        gadget->mText->mText = text;
        gadget->mText->mCaret = caret;
        SetActiveInputGadget(window, gadget);
        // Set last, so the wanted anchor stands whatever the change of the active gadget does to
        // it.
        SetStringGadgetAnchor(anchor);
    }

    // Takes queued input until the queue is empty (the state follows it).
    static void Drain() {
        // The argument 0 asks for no waiting; the loop ends at the first poll that finds nothing.
        while (PollInput(0) != kPollNothing) {
        }
    }

    static cInputEvent Key(int32_t code, int32_t character, uint32_t modifiers = 0) {
        // Value initialisation zeroes the fields that are not set below.
        cInputEvent event{};
        event.kind = kInputKey;
        event.code = code;
        event.character = character;
        event.modifiers = modifiers;
        return event;
    }

    cAIRequester* window = nullptr;
    B* first = nullptr;
    B* second = nullptr;
    B* plain = nullptr;
    B* third = nullptr;
};

// Each case starts from its own text, caret and anchor, so the cases do not depend on their order.
TEST_F(StringGadgetTest, KeysEditTheTextCaretAndSelection) {
    struct cCase {
        const char* what;
        const char16_t* text;
        // The selection lies between caret and anchor, whichever is greater: caret 4 and anchor 1
        // in "abcdef" select "bcd".
        int32_t caret, anchor;
        const char16_t* typed;
        // Key 0x10000 goes with cases in which the typed characters alone decide; navigation is
        // chosen by the key code instead.
        int32_t key, modifiers;
        const char* text2;
        // 0 means that the entry goes on, 1 that Enter ended it and 2 that Tab did. The caller has
        // to end the entry; EditStringGadget only reports it.
        int32_t caret2, anchor2, answer;
    };
    // Typing X over "bcd" in "abcdef" gives "aXef", with the caret after the X at 2 and no anchor.
    // Shift with a navigation key sets the anchor where the caret stood, so Shift+Home from 3
    // gives caret 0 and anchor 3, but an anchor that is already set stays, as with Shift+Right. In
    // "c\td" the c is typed, the Tab ends the processing and the d is lost.
    const cCase cases[] = {
        {"typing inserts at the caret", u"ab", 1, -1, u"xy", 0x10000, 0, "axyb", 3, -1, 0},
        {"typing replaces the selection", u"abcdef", 4, 1, u"X", 0x10000, 0, "aXef", 2, -1, 0},
        {"Backspace", u"abc", 2, -1, u"\b", 8, 0, "ac", 1, -1, 0},
        {"Backspace at the start", u"abc", 0, -1, u"\b", 8, 0, "abc", 0, -1, 0},
        {"Shift+Backspace clears before the caret", u"abcd", 2, -1, u"\b", 8, 2, "cd", 0, -1, 0},
        {"Backspace deletes only the selection", u"abcdef", 4, 1, u"\b\b", 8, 0, "aef", 1, -1, 0},
        {"Delete", u"abc", 1, -1, u"\x7f", 46, 0, "ac", 1, -1, 0},
        {"Delete at the end", u"abc", 3, -1, u"\x7f", 46, 0, "abc", 3, -1, 0},
        {"Shift+Delete clears after the caret", u"abcd", 1, -1, u"\x7f", 46, 2, "a", 1, -1, 0},
        {"Home", u"abcdef", 3, -1, u"", 0x24, 0, "abcdef", 0, -1, 0},
        {"Shift+Home selects back to the start", u"abcdef", 3, -1, u"", 0x24, 2, "abcdef", 0, 3, 0},
        {"End drops the selection", u"abcdef", 3, 1, u"", 0x23, 0, "abcdef", 6, -1, 0},
        {"Shift+Right extends the selection", u"abcdef", 3, 1, u"", 0x27, 2, "abcdef", 4, 1, 0},
        {"Left at the start", u"abc", 0, -1, u"", 0x25, 0, "abc", 0, -1, 0},
        {"Right at the end", u"abc", 3, -1, u"", 0x27, 0, "abc", 3, -1, 0},
        {"navigation ignores the typed text", u"abc", 1, -1, u"zz", 0x25, 0, "abc", 0, -1, 0},
        {"character 1 selects all", u"abc", 1, -1, u"\x01", 0, 0, "abc", 3, 0, 0},
        {"Control+a selects all", u"abc", 1, -1, u"a", 0x41, 4, "abc", 3, 0, 0},
        {"Control as flag 0x10", u"abc", 1, -1, u"A", 0x41, 0x10, "abc", 3, 0, 0},
        {"a caret beyond the text comes back", u"abc", 9, -1, u"d", 0x10000, 0, "abcd", 4, -1, 0},
        {"Tab stops the typed text", u"ab", 2, -1, u"c\td", 0x10000, 0, "abc", 3, -1, 2},
        {"Enter", u"ab", 2, -1, u"\r", 0x10000, 0, "ab", 2, -1, 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        Edit(first, c.text, c.caret, c.anchor);
        EXPECT_EQ(EditStringGadget(cWString(c.typed), first, window, c.key, c.modifiers), c.answer);
        EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), c.text2);
        EXPECT_EQ(first->mText->mCaret, c.caret2);
        EXPECT_EQ(GetStringGadgetAnchor(), c.anchor2);
    }
    // Keys with nothing to do, such as Backspace at the start or Right at the end, are silent too.
    EXPECT_TRUE(mDisplay->GetBeeps().empty());
}

// Read-only stops changes but not selecting: select all neither beeps nor fails, and moves the
// caret to 3.
TEST_F(StringGadgetTest, RefusedInputBeepsAndChangesNothing) {
    struct cCase {
        const char* what;
        uint32_t flags;
        const char16_t* typed;
        // One beep for each refused character, so "xy" gives two: a refusal does not stop the
        // characters after it.
        size_t beeps;
        int32_t caret2;
    };
    const cCase cases[] = {
        {"a control character without a meaning", 0, u"\x02", 1, 1},
        {"typing into a read-only field", cAITextRecord::kReadOnly, u"xy", 2, 1},
        {"Backspace and Delete in a read-only field", cAITextRecord::kReadOnly, u"\b\x7f", 2, 1},
        {"pasting into a read-only field", cAITextRecord::kReadOnly, u"\x16", 1, 1},
        {"select all in a read-only field", cAITextRecord::kReadOnly, u"\x01", 0, 3},
    };
    // With text on the clipboard, a refused paste can only be due to the read-only flag.
    SetClipboardText(u"pasted");
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The display collects beeps over the whole test, so they are cleared to count those of
        // one case.
        mDisplay->ClearRecords();
        gHeard.changes = 0;
        first->mText->mFlags = c.flags;
        Edit(first, u"abc", 1);
        EXPECT_EQ(EditStringGadget(cWString(c.typed), first, window, 0x10000, 0), 0);
        EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "abc");
        EXPECT_EQ(first->mText->mCaret, c.caret2);
        EXPECT_EQ(mDisplay->GetBeeps().size(), c.beeps);
        EXPECT_EQ(gHeard.changes, 0);
    }
}

// A requester's filter (event 106) that keeps only digits and leaves the edit position where it was.
int64_t DigitsOnly(cAIRequester*, uint32_t code, void* data) {
    // The same callback hears the requester's other events, whose data is not a change record.
    if (code == 106) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        cWString digits;
        for (int32_t i = 0; i < change->text.Length(); ++i)
            if (change->text.Text()[i] >= u'0' && change->text.Text()[i] <= u'9')
                digits.Append(change->text.Text() + i, 1);
        // The filter answers through the record itself: the field takes over the text left in it.
        change->text = digits;
    }
    return 1;
}

// When "a" is typed after "1", the field offers "1a" and gets "1" back. The caret must then stay
// at 1, since a caret moved on regardless would stand beyond the text or put later digits in the
// wrong place.
TEST_F(StringGadgetTest, AFilterThatDropsACharacterKeepsTheCaretAfterTheTypedText) {
    cAIRequester* filtered = Window(100, 120, 300, 40, kBackground);
    filtered->mEventCallback = DigitsOnly;
    // Created through the requester's own method, not through Field, and empty at first.
    ASSERT_EQ(filtered->AddStringGadgetPx(7, 10, 10, 100, 0, u""), 1);
    B* field = cAIRequester::FindGadget(filtered, 7);
    ASSERT_NE(field, nullptr);
    field->mText->mCaret = 0;
    SetActiveInputGadget(filtered, field);
    // One call for each character, as when a user types. The caret goes 1, 1, 2, 2, 3, as the
    // letters leave no trace.
    for (const char16_t* typed : {u"1", u"a", u"2", u"b", u"3"})
        EditStringGadget(cWString(typed), field, filtered, 0x10000, 0);
    EXPECT_EQ(NarrowOrQuestionMark(field->mText->mText), "123");
    EXPECT_EQ(field->mText->mCaret, 3);
}

TEST_F(StringGadgetTest, ClipboardCutCopyAndPaste) {
    // Copy puts the selection on the clipboard and leaves the text alone.
    SetClipboardText(u"old");
    // Caret 8 and anchor 6 select the characters 6 and 7, "wo".
    Edit(first, u"hello world", 8, 6);
    // Modifier 4 is Control, so the c is a command here and is not typed over the selection.
    EXPECT_EQ(EditStringGadget(cWString(u"c"), first, window, 0x43, 4), 0);
    EXPECT_EQ(NarrowOrQuestionMark(GetClipboardText()), "wo");
    EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "hello world");
    EXPECT_EQ(gHeard.changes, 0);

    // Without a selection copy and cut leave the clipboard as it was.
    Edit(first, u"hello", 2);
    // The control characters 3 and 24 mean copy and cut without any modifier. Both come in one
    // call, so the cut is still looked at after a copy that had nothing to do.
    EXPECT_EQ(EditStringGadget(cWString(u"\x03\x18"), first, window, 0, 0), 0);
    EXPECT_EQ(NarrowOrQuestionMark(GetClipboardText()), "wo");
    EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "hello");

    // Cut copies and deletes the selection, telling the change callback once.
    Edit(first, u"hello world", 0, 6);
    // Here the caret stands before the anchor; the selection is 0 to 6, just as it would be the
    // other way round.
    EXPECT_EQ(EditStringGadget(cWString(u"x"), first, window, 0x58, 4), 0);
    EXPECT_EQ(NarrowOrQuestionMark(GetClipboardText()), "hello ");
    EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "world");
    EXPECT_EQ(first->mText->mCaret, 0);
    EXPECT_EQ(GetStringGadgetAnchor(), -1);
    EXPECT_EQ(gHeard.changes, 1);

    // Paste replaces the selection and leaves the caret after the pasted text.
    SetClipboardText(u"big ");
    // The selection from 2 to 8 is "small " with its space. The four characters of "big " take its
    // place, so the caret ends at 2 + 4 = 6.
    Edit(first, u"a small cat", 8, 2);
    EXPECT_EQ(EditStringGadget(cWString(u"\x16"), first, window, 0, 0), 0);
    EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "a big cat");
    EXPECT_EQ(first->mText->mCaret, 6);
    // The count still holds the cut from above. The paste adds just one, although it both removes
    // and inserts text.
    EXPECT_EQ(gHeard.changes, 2);
}

// Pasted text must not go through the handling of typed characters, where a Tab or Enter from the
// clipboard would end the entry.
TEST_F(StringGadgetTest, PastedTextIsInsertedLiterally) {
    // Control characters on the clipboard neither end the entry nor act as commands (Tab, Escape, undo, select
    // all, cut, paste); they are left out and the rest is inserted.
    SetStringGadgetUndoText(u"undo copy");
    SetClipboardText(u"ab\tcd\x1b\x1a\x01\x18\x16\r\nef\x7f");
    Edit(first, u"[]", 1);
    EXPECT_EQ(EditStringGadget(cWString(u"v"), first, window, 0x56, 4), 0);
    EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "[abcdef]");
    // Six characters are left, inserted at 1 between the brackets: 1 + 6 = 7.
    EXPECT_EQ(first->mText->mCaret, 7);
    EXPECT_EQ(GetActiveInputGadget(), first);
    EXPECT_EQ(NarrowOrQuestionMark(GetStringGadgetUndoText()), "undo copy");
    // A typed control character without a meaning beeps, but pasted ones are dropped in silence.
    EXPECT_TRUE(mDisplay->GetBeeps().empty());
}

// The protection is about the text getting out to the clipboard, so the refused cut must not
// delete anything either.
TEST_F(StringGadgetTest, ProtectedFieldIsNeitherCopiedNorCut) {
    SetClipboardText(u"keep");
    first->mText->mFlags = cAITextRecord::kNoCopy;
    for (const char16_t* typed : {u"\x03z", u"\x18z"}) {
        SCOPED_TRACE(NarrowOrQuestionMark(cWString(typed)));
        // Everything is selected, so only the flag can be what keeps the clipboard unchanged.
        Edit(first, u"secret", 6, 0);
        // The command ends the processing: the following character is not typed.
        EXPECT_EQ(EditStringGadget(cWString(typed), first, window, 0, 0), 0);
        EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "secret");
        EXPECT_EQ(NarrowOrQuestionMark(GetClipboardText()), "keep");
    }
    // Typing and pasting still work.
    Edit(first, u"secret", 6);
    // The "!" goes in at the end first, then the paste adds "keep" after it.
    EXPECT_EQ(EditStringGadget(cWString(u"!\x16"), first, window, 0, 0), 0);
    EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "secret!keep");
}

TEST_F(StringGadgetTest, UndoAndEscapeSwapWithTheTextOfTheActivation) {
    first->mText->mText = u"start";
    // Activation stores the current text as the undo copy and selects all of it; the steps below
    // build on both.
    ActivateStringGadgetAt(first, window, kCaretAtEnd);
    EXPECT_EQ(NarrowOrQuestionMark(GetStringGadgetUndoText()), "start");
    // The e replaces the selected "start" and the d follows it.
    EXPECT_EQ(EditStringGadget(cWString(u"ed"), first, window, 0x10000, 0), 0);
    EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "ed"); // typing replaced the whole selected text

    // Undo swaps back and forth, caret at the end.
    EXPECT_EQ(EditStringGadget(cWString(u"z"), first, window, 0x5a, 4), 0);
    EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "start");
    EXPECT_EQ(first->mText->mCaret, 5);
    // The control character 26 does the same as Control+z above. Undo swaps text and copy, so a
    // second undo brings "ed" back and leaves "start" as the copy.
    EXPECT_EQ(EditStringGadget(cWString(u"\x1a"), first, window, 0, 0), 0);
    EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "ed");
    EXPECT_EQ(first->mText->mCaret, 2);

    // Escape restores the text of the activation and keeps the typed one as the undo copy.
    const int32_t changes = gHeard.changes;
    // The answer -1 stands for Escape. The text is already swapped back when the call returns, so
    // the caller only has to end the entry.
    EXPECT_EQ(EditStringGadget(cWString(u"\x1b"), first, window, 0x1b, 0), -1);
    EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "start");
    EXPECT_EQ(NarrowOrQuestionMark(GetStringGadgetUndoText()), "ed");
    EXPECT_EQ(gHeard.changes, changes + 1);
}

TEST_F(StringGadgetTest, ChangeCallbackKeyFilterAndOwnHandler) {
    // A change callback that completes the text and selects the completion, and one that shortens it.
    first->mText->mChangeCallback = [](cAIRequester*, B* g) -> int32_t {
        // The non-zero answer selects from the caret to the end of the new text: after "ap" the
        // caret is 2 and the anchor 5, so the next letter typed would replace "ple".
        if (g->mText->mText == u"ap") {
            g->mText->mText = u"apple";
            return 42;
        }
        // The callback may shorten the text under the caret. Typing after "abcd" moves the caret
        // past 4 while the text is cut back to four characters, so the field has to bring the
        // caret back to 4.
        if (g->mText->mText.Length() > 4)
            g->mText->mText = cWString(g->mText->mText.Text(), 4);
        return 0;
    };
    Edit(first, u"a", 1);
    EditStringGadget(cWString(u"p"), first, window, 0x10000, 0);
    EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "apple");
    EXPECT_EQ(first->mText->mCaret, 2);
    EXPECT_EQ(GetStringGadgetAnchor(), 5);
    Edit(first, u"abcd", 4);
    EditStringGadget(cWString(u"xy"), first, window, 0x10000, 0);
    EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "abcd");
    EXPECT_EQ(first->mText->mCaret, 4);

    // The key filter sees the key with its modifiers first and consumes it.
    static std::vector<std::pair<int32_t, int32_t>> seen;
    // Static so that the lambda can use it without a capture; a static keeps its content when the
    // test is repeated, hence the clearing.
    seen.clear();
    first->mText->mKeyFilter = [](cAITextRecord* record, cAIRequester*, B*, int32_t key, int32_t modifiers) {
        seen.push_back({key, modifiers});
        return record->mText == u"abcd" ? 1 : 0;
    };
    // Enter would answer 1; the 0 shows that the filter's non-zero result swallowed the key before
    // it was looked at.
    EXPECT_EQ(EditStringGadget(cWString(u"\r"), first, window, 13, 2), 0);
    EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "abcd");
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{13, 2}}));

    // A gadget with its own handler gets the keys instead, and the end of the entry.
    struct cLog {
        std::vector<std::string> calls;
    };
    static cLog log;
    log.calls.clear();
    second->mInputHandler.invoke = [](void*, B*, const cWString& text, int32_t key, int32_t modifiers, bool end) {
        log.calls.push_back(NarrowOrQuestionMark(text) + "/" + std::to_string(key) + "/" + std::to_string(modifiers) +
                            (end ? "/end" : ""));
        // Different numbers for a key and for the end of the entry, so the checks below can tell
        // which call's answer was handed back.
        return end ? 5 : 3;
    };
    // Made active so that the check further down can see the end of the entry clear it.
    SetActiveInputGadget(window, second);
    EXPECT_EQ(EditStringGadget(cWString(u"q"), second, window, 0x51, 2), 3);
    EXPECT_EQ(EndStringGadgetEdit(second, window, kEntryEndEnter), 5);
    // Key 0x51 is 81 in decimal. The end of the entry comes as a call with empty text, key 0 and
    // no modifiers, marked only by the last argument.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"q/81/2", "/0/0/end"}));
    EXPECT_EQ(GetActiveInputGadget(), nullptr);
    EXPECT_TRUE(gHeard.ended.empty()); // the requester is not told
}

// Unlike the tests that call EditStringGadget, this one goes through RouteKeyToStringGadget, which
// also ends the entry and moves on to the next field.
TEST_F(StringGadgetTest, KeysEndTheEntryWithTheirReasonAndMoveOn) {
    struct cCase {
        const char* what;
        int32_t code, character;
        uint32_t modifiers;
        int32_t from;        // field index: 0 first, 1 second, 2 third
        int32_t reason;      // -1: the entry goes on
        int32_t activeAfter; // field index, -1 for none
    };
    const cCase cases[] = {
        {"Enter", 0x10000, 13, 0, 1, kEntryEndEnter, -1},
        {"Escape", 0x10000, 27, 0, 1, kEntryEndEscape, -1},
        {"Tab moves to the next field, skipping other gadgets", 0x10000, 9, 0, 1, kEntryEndTab, 2},
        {"Shift+Tab moves to the previous field", 0x10000, 9, kInputShift, 1, kEntryEndBackTab, 0},
        {"Tab on the last field", 0x10000, 9, 0, 2, kEntryEndTab, -1},
        {"Shift+Tab on the first field", 0x10000, 9, kInputShift, 0, kEntryEndBackTab, -1},
        {"a letter", 0x10000, 'k', 0, 1, -1, 1},
        {"Delete key", 46, 0, 0, 1, -1, 1},
    };
    B* fields[] = {first, second, third};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset before the activation, so each case sees the ends of its own entry only.
        gHeard = cHeard();
        for (B* field : fields)
            field->mText->mText = u"text";
        ActivateStringGadgetAt(fields[c.from], window, kCaretAtEnd);
        // Activation selects the whole text, and with that the letter would replace it and the
        // Delete key would empty the field.
        SetStringGadgetAnchor(-1);
        // The activation above logged a press of its own; only a press caused by the key may
        // count.
        gHeard.pressed.clear();
        const cInputEvent event = Key(c.code, c.character, c.modifiers);
        // The answer is 0 for every key here, so the end of an entry shows only in the log and in
        // the active gadget.
        EXPECT_EQ(RouteKeyToStringGadget(window, fields[c.from], event), 0);
        if (c.reason < 0) {
            EXPECT_TRUE(gHeard.ended.empty());
        } else {
            ASSERT_EQ(gHeard.ended.size(), 1u);
            EXPECT_EQ(gHeard.ended[0], std::make_pair(fields[c.from]->mId, c.reason));
        }
        B* expected = c.activeAfter < 0 ? nullptr : fields[c.activeAfter];
        EXPECT_EQ(GetActiveInputGadget(), expected);
        if (c.reason >= 0) {
            EXPECT_EQ(fields[c.from]->mText->mCaret, -1); // the caret is hidden
        }
        // Only a move to another field counts as an entry; after a letter the same field simply
        // stays active.
        if (expected != nullptr && expected != fields[c.from]) {
            // The next field is entered as by a press: event 200, caret at the end, the whole text selected.
            EXPECT_EQ(gHeard.pressed, std::vector<int32_t>{expected->mId});
            EXPECT_EQ(expected->mText->mCaret, 4);
            EXPECT_EQ(GetStringGadgetAnchor(), 0);
        }
        // A field left active would be ended by the next activation, and that end would be logged
        // as an extra entry in the next case.
        SetActiveInputGadget(nullptr, nullptr);
    }
    EXPECT_EQ(NarrowOrQuestionMark(second->mText->mText), "text"); // Delete at the end removed nothing
}

TEST_F(StringGadgetTest, EndingAnEntryTellsTheRequesterAndDrawsTheFieldInactive) {
    // Starts with a selection, so the check for anchor -1 below shows that the end of the entry
    // drops it.
    Edit(first, u"abc", 2, 0);
    // 7 is what RecordEnd returned.
    EXPECT_EQ(EndStringGadgetEdit(first, window, kEntryEndEnter), 7);
    EXPECT_EQ(gHeard.ended, (std::vector<std::pair<int32_t, int32_t>>{{1, kEntryEndEnter}}));
    EXPECT_EQ(first->mText->mCaret, -1);
    EXPECT_EQ(GetActiveInputGadget(), nullptr);
    EXPECT_EQ(GetActiveInputRequester(), nullptr);
    EXPECT_EQ(GetStringGadgetAnchor(), -1);
    // Without a gadget or a requester the answer is 0 instead of the 7 that a requester would
    // give.
    EXPECT_EQ(EndStringGadgetEdit(nullptr, window, 4), 0);
    EXPECT_EQ(EndStringGadgetEdit(first, nullptr, 4), 0);

    // Activating another field ends the active one with reason 0.
    gHeard = cHeard();
    ActivateStringGadgetAt(first, window, kCaretAtEnd);
    ActivateStringGadgetAt(second, window, kCaretAtEnd);
    // Only the first field has ended; the second is still being edited. Its activation alone
    // causes this end, with no separate call for the first.
    EXPECT_EQ(gHeard.ended, (std::vector<std::pair<int32_t, int32_t>>{{1, kEntryEndLeft}}));
    EXPECT_EQ(gHeard.pressed, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(GetActiveInputGadget(), second);
}

TEST_F(StringGadgetTest, ActivationPlacesTheCaretUnderThePointer) {
    const cWString text(u"WWWW");
    first->mText->mText = text;
    const int32_t w = WidthOf(u"W");
    // A new activation puts the caret at the end and selects everything.
    ActivateStringGadgetAt(first, window, 5);
    EXPECT_EQ(first->mText->mCaret, 4);
    EXPECT_EQ(GetStringGadgetAnchor(), 0);
    // In the active field the caret goes before the character whose middle is at or right of x.
    const struct {
        // x counts from the field's left edge and the text starts 4 pixels in, so the middle of
        // the first W is at 4 + w / 2: one pixel less gives caret 0, one more gives 1. The
        // distance of a pixel keeps the rounding of w / 2 out of the result.
        int32_t x, caret;
    } cases[] = {{0, 0}, {4 + w / 2 - 1, 0}, {4 + w / 2 + 1, 1}, {4 + 2 * w + w / 2 + 1, 3}, {1000, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        ActivateStringGadgetAt(first, window, c.x);
        EXPECT_EQ(first->mText->mCaret, c.caret);
        EXPECT_EQ(GetStringGadgetAnchor(), -1);
    }
    // Placing the caret in the field that is already active raises no further press event.
    EXPECT_EQ(gHeard.pressed, std::vector<int32_t>{1});
}

TEST_F(StringGadgetTest, ClicksPlaceTheCaretDragASelectionAndDoubleClickSelectAll) {
    // With a manual clock the time between two clicks is what AdvanceClock says, not how fast the
    // test runs.
    mDisplay->UseManualClock(1000000);
    first->mText->mText = u"WWWWW";
    const int32_t w = WidthOf(u"W");
    const int32_t left = 100 + 10 + 4; // screen x of the text origin
    const int32_t y = 50 + 20;
    // A press at a screen point, taken from the queue as the press handler does, then the click (released at
    // another x for a drag).
    const auto click = [&](int32_t pressX, int32_t releaseX, int32_t dy = 0) {
        // dy moves press and release together, so it changes the distance to the previous click
        // without making this one a drag.
        mDisplay->PushButton(1, true, pressX, y + dy);
        Drain();
        if (releaseX != pressX)
            mDisplay->PushMotion(releaseX, y + dy);
        // Motion and release are queued before ClickInActiveStringGadget runs, so it finds the
        // whole gesture and does not depend on input that arrives later.
        mDisplay->PushButton(1, false, releaseX, y + dy);
        ClickInActiveStringGadget(first, window);
        Drain();
    };

    // The first click activates the field with everything selected.
    click(left + w + 1, left + w + 1);
    EXPECT_EQ(GetActiveInputGadget(), first);
    EXPECT_EQ(first->mText->mCaret, 5);
    EXPECT_EQ(GetStringGadgetAnchor(), 0);

    // A second click inside places the caret without a selection.
    mDisplay->AdvanceClock(2000);
    // Enough time has passed for this to be a new single click. The point is one pixel into the
    // second W, left of its middle, so the caret goes to 1.
    click(left + w + 1, left + w + 1);
    EXPECT_EQ(first->mText->mCaret, 1);
    // The click leaves the anchor at the caret, ready for a drag. That is an empty selection:
    // GetSelection answers false but still gives the start.
    EXPECT_EQ(GetStringGadgetAnchor(), 1);
    int32_t start = 0, length = 0;
    EXPECT_FALSE(B::GetSelection(first, &start, &length));
    EXPECT_EQ(start, 1);

    // Quickly again, 3 pixels away: a double click selects everything.
    mDisplay->AdvanceClock(100);
    // The same x, but y is 3 greater, which still counts as the same place.
    click(left + w + 1, left + w + 1, 3);
    EXPECT_TRUE(B::GetSelection(first, &start, &length));
    EXPECT_EQ(std::make_pair(start, length), std::make_pair(0, 5));

    // Quickly again but 4 pixels away: a single click.
    mDisplay->AdvanceClock(2000);
    click(left + 2 * w + 1, left + 2 * w + 1);
    mDisplay->AdvanceClock(100);
    // The time is short enough for a double click, so the 4 pixels in y alone make it a single
    // one.
    click(left + 2 * w + 1, left + 2 * w + 1, 4);
    EXPECT_FALSE(B::GetSelection(first, &start, &length));
    EXPECT_EQ(first->mText->mCaret, 2);

    // A drag from the second character to the fourth selects between them.
    mDisplay->AdvanceClock(2000);
    // The press gives position 1 and the release position 3: start 1, length 2, with the caret at
    // the released end.
    click(left + w + 1, left + 3 * w + 1);
    EXPECT_TRUE(B::GetSelection(first, &start, &length));
    EXPECT_EQ(std::make_pair(start, length), std::make_pair(1, 2));
    EXPECT_EQ(first->mText->mCaret, 3);
}

// A step is one unit of the last decimal place written, or ten units if big: "1.50" goes up to
// "1.51" and big down to "1.40". The number of decimals is kept, so "0.01" down gives "0.00".
TEST_F(StringGadgetTest, NumericStepping) {
    struct cCase {
        const char16_t* text;
        // With -1 the field shows no caret; the whole text must then be a number, and the caret
        // stays at -1.
        int32_t caret;
        bool big, down;
        bool changed;
        const char* text2;
        int32_t caret2;
    };
    // "12." has no decimals and steps to "13"; the plus sign of "+5" is not written again. With
    // caret 3 in "1.2.3" only "1.2" is stepped, by 0.1, and the rest stays: "1.3.3". The caret
    // moves with the length of the number: "99 px" becomes "100 px" and 2 becomes 3.
    const cCase cases[] = {
        {u"12", -1, false, false, true, "13", -1},
        {u"12", -1, true, false, true, "22", -1},
        {u"-0.25", -1, false, true, true, "-0.26", -1},
        {u"1.50", -1, false, false, true, "1.51", -1},
        {u"1.50", -1, true, true, true, "1.40", -1},
        {u"12.", -1, false, false, true, "13", -1},
        {u"+5", -1, false, false, true, "6", -1},
        {u"-1", -1, false, false, true, "0", -1},
        {u"0.01", -1, false, true, true, "0.00", -1},
        {u"0.05", -1, true, true, true, "-0.05", -1},
        {u"1.2.3", -1, false, false, false, "1.2.3", -1},
        {u"12a", -1, false, false, false, "12a", -1},
        {u"-", -1, false, false, false, "-", -1},
        {u"", -1, false, false, false, "", -1},
        // With the caret inside only the part before it is stepped; the caret follows the new number.
        {u"10 px", 2, false, false, true, "11 px", 2},
        {u"99 px", 2, false, false, true, "100 px", 3},
        {u"1.2.3", 3, false, false, true, "1.3.3", 3},
        // A caret at the end stays at the end.
        {u"9", 1, false, false, true, "10", 2},
        {u"10", 2, false, true, true, "9", 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << NarrowOrQuestionMark(cWString(c.text)) << " caret " << c.caret
                                        << (c.big ? " big" : "") << (c.down ? " down" : " up"));
        first->mText->mText = c.text;
        first->mText->mCaret = c.caret;
        gHeard.changes = 0;
        EXPECT_EQ(StepNumericText(window, first, c.big, c.down), c.changed);
        EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), c.text2);
        EXPECT_EQ(first->mText->mCaret, c.caret2);
        // A text that is no number is left alone and not reported.
        EXPECT_EQ(gHeard.changes, c.changed ? 1 : 0);
    }
    // The active field's caret inside: the anchor joins the caret.
    Edit(first, u"10 px", 2, 0);
    // The text becomes "11 px". The anchor moves from 0 to the caret at 2, so no selection
    // remains.
    EXPECT_TRUE(StepNumericTextUp(window, first, false));
    EXPECT_EQ(GetStringGadgetAnchor(), 2);
    // The big step takes ten from 11 and leaves "1".
    EXPECT_TRUE(StepNumericTextDown(window, first, true));
    EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "1 px");

    // A protected field refuses to step just as a read-only one does.
    for (const uint32_t flags : {cAITextRecord::kReadOnly, cAITextRecord::kNoCopy}) {
        first->mText->mFlags = flags;
        first->mText->mText = u"12";
        EXPECT_FALSE(StepNumericTextUp(window, first, false));
        EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "12");
    }
    // A gadget that was not set up as a text field is refused as well.
    EXPECT_FALSE(StepNumericTextUp(window, plain, false));
}

TEST_F(StringGadgetTest, TrimTextToWidthShortensStepByStep) {
    // The first shortening takes two characters for the added dot, so there is no "abcde." between
    // "abcdef" and "abcd.".
    const char16_t* const forms[] = {u"abcdef", u"abcd.", u"abc.", u"ab.", u"a.", u"."};
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(NarrowOrQuestionMark(cWString(forms[i])));
        // The widest width at which this form is the answer.
        const int32_t width = i == 0 ? 1000 : WidthOf(forms[i - 1]) - 1;
        // The width is one pixel too narrow for the form before. This checks that the next form
        // does fit there, as the expectation would make no sense with a font where it does not.
        ASSERT_LE(WidthOf(forms[i]), width);
        cWString text(u"abcdef");
        EXPECT_TRUE(TrimTextToWidth(text, width));
        EXPECT_EQ(NarrowOrQuestionMark(text), NarrowOrQuestionMark(cWString(forms[i])));
    }
    cWString text(u"abcdef");
    // Even the dot alone does not fit, which is the only way to get false here.
    EXPECT_FALSE(TrimTextToWidth(text, WidthOf(u".") - 1));
    cWString empty;
    EXPECT_TRUE(TrimTextToWidth(empty, 0));
}

TEST_F(StringGadgetTest, NextAndPreviousFieldsInTheGadgetArray) {
    // Belongs to the requester by its constructor argument but is not in its gadget array, so it
    // has no neighbours.
    B stranger(window, 9);
    stranger.mText = new cAITextRecord;
    // The plain button can be a starting point although it is never a result: from it the search
    // gives the fields on both sides.
    const struct {
        B* from;
        B* next;
        B* previous;
    } cases[] = {
        {first, second, nullptr}, {second, third, first},        {plain, third, second},
        {third, nullptr, second}, {&stranger, nullptr, nullptr}, {nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cAIRequester::NextStringGadget(window, c.from), c.next);
        EXPECT_EQ(cAIRequester::PreviousStringGadget(window, c.from), c.previous);
    }
}

TEST_F(StringGadgetTest, SelectionListenersHearEveryCaretChange) {
    static std::vector<std::pair<int32_t, int32_t>> heard;
    heard.clear();
    // A listener is a function with a context pointer; the context is not needed here, so it is
    // null.
    GetSelectionListeners().push_back({[](void*, B*, int32_t start, int32_t length) {
                                           heard.push_back({start, length});
                                       },
                                       nullptr});
    Edit(first, u"abcdef", 4);
    // The caret goes from 4 to 3 and the anchor stays at 4. Listeners get start and length, never
    // caret and anchor, so this is (3, 1).
    EditStringGadget(cWString(), first, window, 0x25, 2); // Shift+Left
    EXPECT_EQ(heard.back(), std::make_pair(3, 1));
    // The anchor is still 4 and the caret goes to 0, hence (0, 4).
    EditStringGadget(cWString(), first, window, 0x24, 2); // Shift+Home
    EXPECT_EQ(heard.back(), std::make_pair(0, 4));
    heard.clear();
    EditStringGadget(cWString(u"x"), first, window, 0x10000, 0);
    ASSERT_FALSE(heard.empty());
    // The x replaced "abcd", so the caret is at 1 with nothing selected. Only the last call is
    // checked; how many came before it is left open.
    EXPECT_EQ(heard.back(), std::make_pair(1, 0));
    EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), "xef");
}

TEST_F(StringGadgetTest, ContextMenuItemsAndCommands) {
    static std::vector<int32_t> shown;
    static int32_t choice = 0;
    // The hook stands in for the menu: it notes the items offered and returns the id of the one to
    // choose, or 0 for none.
    SetStringGadgetMenuHook([](cAIRequester*, const cStringMenuItem* items, int32_t count) {
        shown.clear();
        for (int32_t i = 0; i < count; ++i)
            shown.push_back(items[i].id);
        return choice;
    });
    constexpr int32_t X = kDisabledMenuItem;
    struct cCase {
        const char* what;
        uint32_t flags;
        // "HELLO" differs from the field's text only in case, which counts as the same, so undo is
        // not offered.
        const char16_t* undo;
        int32_t anchor;
        int32_t choice;
        // In the order of the menu: undo 1, cut 2, copy 3, paste 4, delete 5, select all 6. A
        // disabled item keeps its place, but its id is replaced by X. With anchor 1 and the caret
        // at 3 the selection is "el".
        std::vector<int32_t> ids;
        const char* text2;
        const char* clipboard2;
    };
    // The field holds "Hello" with the caret at 3.
    const std::vector<cCase> cases = {
        {"nothing selected, undo like the text", 0, u"HELLO", -1, 0, {X, X, X, 4, 5, 6}, "Hello", "clip"},
        {"a selection, copy", 0, u"Hi", 1, 3, {1, 2, 3, 4, 5, 6}, "Hello", "el"},
        {"cut", 0, u"Hi", 1, 2, {1, 2, 3, 4, 5, 6}, "Hlo", "el"},
        {"undo", 0, u"Hi", -1, 1, {1, X, X, 4, 5, 6}, "Hi", "clip"},
        {"paste", 0, u"Hi", -1, 4, {1, X, X, 4, 5, 6}, "Helcliplo", "clip"},
        {"delete without a selection clears the field", 0, u"Hi", -1, 5, {1, X, X, 4, 5, 6}, "", "clip"},
        {"delete the selection", 0, u"Hi", 1, 5, {1, 2, 3, 4, 5, 6}, "Hlo", "clip"},
        {"protected", cAITextRecord::kNoCopy, u"Hi", 1, 0, {1, X, X, 4, 5, 6}, "Hello", "clip"},
        {"read-only", cAITextRecord::kReadOnly, u"Hi", 1, 0, {X, X, 3, X, X, 6}, "Hello", "clip"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetClipboardText(u"clip");
        first->mText->mFlags = c.flags;
        Edit(first, u"Hello", 3, c.anchor);
        // Set after Edit, so that this copy is the one the menu compares with the text.
        SetStringGadgetUndoText(c.undo);
        choice = c.choice;
        // The answer is 0 whichever item was chosen; the effect shows only in the text and the
        // clipboard.
        EXPECT_EQ(StringGadgetContextMenu(window, first), 0);
        EXPECT_EQ(shown, c.ids);
        EXPECT_EQ(NarrowOrQuestionMark(first->mText->mText), c.text2);
        EXPECT_EQ(NarrowOrQuestionMark(GetClipboardText()), c.clipboard2);
    }
    // Select all.
    first->mText->mFlags = 0;
    Edit(first, u"Hello", 3);
    choice = 6;
    EXPECT_EQ(StringGadgetContextMenu(window, first), 0);
    EXPECT_EQ(GetStringGadgetAnchor(), 0);
    EXPECT_EQ(first->mText->mCaret, 5);
}

TEST_F(StringGadgetTest, ChangeCallbackThatDeletesTheRequesterEndsQuietly) {
    first->mText->mChangeCallback = [](cAIRequester* r, B*) -> int32_t {
        // The gadget and its requester go away in the middle of the step, so nothing of either may
        // be touched once the callback has returned.
        delete r;
        return 0;
    };
    Edit(first, u"1", 1);
    // Still true, because the number had been stepped before the callback ran.
    EXPECT_TRUE(StepNumericTextUp(window, first, false));
    // The pointer now leads to a deleted requester; the test only asks about it and reads nothing
    // through it.
    EXPECT_FALSE(IsRequesterValid(window));
    EXPECT_EQ(GetActiveInputGadget(), nullptr);
}

TEST_F(StringGadgetTest, RedrawOfTheActiveFieldShowsTheCaret) {
    Edit(first, u"", 0);
    // The caret shows in the first half of each second after the last edit (the system clock).
    first->mText->mLastEditTime = nOS::GetTime();
    RedrawActiveStringGadget();
    // The field is empty, so the caret is at the text origin, 4 pixels inside the field; its
    // pixels are 0.
    EXPECT_EQ(Screen(100 + 10 + 4, 50 + 10), 0u);
    // 0.75 is the middle of the hidden half, a quarter of a second away from either change.
    first->mText->mLastEditTime = nOS::GetTime() - 0.75;
    RedrawActiveStringGadget();
    EXPECT_NE(Screen(100 + 10 + 4, 50 + 10), 0u);
    SetActiveInputGadget(nullptr, nullptr);
    RedrawActiveStringGadget(); // nothing active: nothing happens
}

} // namespace
