#include "gui/multiline_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/event_routing.h"
#include "gui/gadget_ops.h"
#include "gui/input_state.h"
#include "gui/interface_text.h"
#include "gui/internal/screen_test_support.h"
#include "gui/internal/test_helpers.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/string_gadget_draw.h"
#include "platform/display.h"
#include "shell/clipboard.h"
#include "shell/input_queue.h"

namespace {

constexpr int32_t kTextId = 7;
// Modifier bits as the key handler takes them; they can be combined, as the caret table does with
// kControl | kShift.
constexpr int32_t kShift = 0x2;
constexpr int32_t kControl = 0x4;

// Hands over the length explicitly, so the result doesn't depend on finding a terminator.
cWString FromU16(const std::u16string& text) {
    return cWString(text.c_str(), int32_t(text.size()));
}

cIntRect Rect(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    return rect;
}

// Copies the paragraph texts out, so the result can still be compared after an edit changes the
// object.
std::vector<std::u16string> Paragraphs(const cAIGadgetMultiLineText* text) {
    std::vector<std::u16string> result;
    for (const cAIMultiLineParagraph& paragraph : text->mParagraphs)
        result.push_back(U16(paragraph.text));
    return result;
}

// Flattens the wrapped lines of all paragraphs in display order. The array holds untyped pointers
// into the paragraphs, hence the cast; the strings are copied because a new layout may replace
// those lines.
std::vector<std::u16string> Lines(const cAIGadgetMultiLineText* text) {
    std::vector<std::u16string> result;
    for (int32_t i = 0; i < text->mLines.Count(); ++i)
        result.push_back(U16(static_cast<const cAIMultiLineLine*>(text->mLines[i])->text));
    return result;
}

// What the parent requester heard.
std::vector<std::pair<uint32_t, int32_t>> gParentEvents;

// Keeps only event 201, so other traffic from the child or the parent's own gadgets doesn't
// disturb the checks. Every event is answered with 1.
int64_t RecordParent(cAIRequester*, uint32_t code, void* data) {
    if (code == 201 && data != nullptr)
        gParentEvents.emplace_back(code, static_cast<const cAIPointerEvent*>(data)->gadget);
    return 1;
}

// Owns the setting for each test: a parent requester, a recorder on it, and helpers that create a
// text and feed it input. Tests that delete the parent themselves set mParent to null afterwards.
class MultiLineTextTest : public cRequesterScreenTest {
protected:
    // The parent at (20, 20); the text's area at (10, 10) inside it, so at (30, 30) on the screen.
    static constexpr int32_t kAreaX = 30;
    static constexpr int32_t kAreaY = 30;

    // The recorder's list is global, so it is emptied here or a test would see events of the one
    // before. A renderer that fails to start aborts the setup, since wrapping and caret positions
    // need text measurement.
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ASSERT_TRUE(InitTextRenderer());
        gParentEvents.clear();
        mParent = Window(20, 20, 400, 300, 0xff808080);
        mParent->mEventCallback = RecordParent;
    }
    // The active input gadget and the input queue are shared state outside the fixture. They are
    // reset before the base class tears down the screen, so no focus or unread event carries over
    // into the next test.
    void TearDown() override {
        SetActiveInputGadget(nullptr, nullptr);
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    // Returns null when the gadget could not be made, because the failed expectation does not stop
    // the test; callers therefore assert on the result. The fixed position (10, 10) must agree
    // with kAreaX and kAreaY, which are the parent's 20 plus this 10.
    cAIGadgetMultiLineText* Make(const cWString& text, bool editable = true, int32_t width = 200,
                                 int32_t height = 100) {
        EXPECT_EQ(mParent->AddMultiLineTextPx(kTextId, 10, 10, width, height, text, editable), 1);
        return cAIGadgetMultiLineText::Find(mParent, kTextId);
    }

    // Runs until the queue yields no more events. Each popped event belongs to this loop and is
    // deleted after routing.
    void RouteAll() {
        while (cInputEvent* event = PumpAndPopInputEvent(1)) {
            RouteInputEvent(event);
            DeleteInputEvent(event);
        }
    }

    // Makes one key call per character, all with the same key code, so control characters act as
    // commands in sequence: "\x01z" first selects everything and then replaces it with z.
    void Type(cAIGadgetMultiLineText* text, const std::u16string& characters, int32_t modifiers = 0) {
        for (char16_t c : characters)
            text->HandleKey(cWString(&c, 1), kKeyCharacter, modifiers);
    }

    // A left press on the text area at a point of its content (line tops are 3 + 17 x line), with what follows it
    // while held (queued before), delivered as the press router does.
    void Press(int32_t x, int32_t y, const std::function<void(nPlatform::cHeadlessDisplay&)>& whileHeld) {
        // Content starts one pixel inside the area, hence the extra 1. Content point (190, 28)
        // becomes screen point (30 + 1 + 190, 30 + 1 + 28) = (221, 59).
        mDisplay->PushButton(nPlatform::kButtonLeft, true, kAreaX + 1 + x, kAreaY + 1 + y);
        // Both the display's events and the input queue must be drained before whileHeld runs.
        // Whatever it pushes is then still waiting when the press is dispatched, and the press
        // handler itself reads it as the drag and release.
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
        whileHeld(*mDisplay);
        cAIGadgetMultiLineText* text = cAIGadgetMultiLineText::Find(mParent, kTextId);
        cAIRequester::DispatchInput(text->mChild, text->TextArea(), kAIInputLeftPress);
    }
    // A press released at the same point, without motion between, so the caret is placed and
    // nothing is dragged over.
    void Click(int32_t x, int32_t y) {
        Press(x, y, [&](nPlatform::cHeadlessDisplay& d) {
            d.PushButton(nPlatform::kButtonLeft, false, kAreaX + 1 + x, kAreaY + 1 + y);
        });
    }

    // A running count; tests take it before an action and compare afterwards, rather than
    // expecting a fixed number.
    size_t Beeps() const { return mDisplay->GetBeeps().size(); }

    cAIRequester* mParent = nullptr;
};

// Every line feed separates two paragraphs, so n line feeds give n + 1 paragraphs, and even empty
// text has one. A final line feed therefore leaves an empty last paragraph, which is what lets the
// text join back exactly.
TEST_F(MultiLineTextTest, TextSplitsIntoParagraphsAndJoinsBack) {
    struct cCase {
        std::u16string text;
        std::vector<std::u16string> paragraphs;
    };
    const std::vector<cCase> cases = {
        {u"", {u""}},
        {u"a\n", {u"a", u""}},
        {u"one\ntwo", {u"one", u"two"}},
        {u"\n\n", {u"", u"", u""}},
    };
    for (const cCase& c : cases) {
        cAIGadgetMultiLineText* text = Make(FromU16(c.text));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(Paragraphs(text), c.paragraphs) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(U16(text->GetText()), c.text);
        EXPECT_EQ(U16(cAIRequester::GetMultiLineText(mParent, kTextId)), c.text);
        // The id has to be released before the next case, since adding a text under an id in use
        // is refused.
        EXPECT_EQ(mParent->RemoveGadget(kTextId), 1);
        EXPECT_EQ(cAIGadgetMultiLineText::Find(mParent, kTextId), nullptr);
    }
}

// Counts registered requesters, because each text brings its own child requester. The first count
// includes the parent, so after the second text is made and the parent deleted, both are gone and
// the total is one below the start.
TEST_F(MultiLineTextTest, TheTextsWindowGoesWithItsAreaOrItsParent) {
    const int32_t requesters = GetRequesterRegistry().Count();
    ASSERT_NE(Make(u"removed with its area"), nullptr);
    EXPECT_EQ(GetRequesterRegistry().Count(), requesters + 1);
    EXPECT_EQ(mParent->RemoveGadget(kTextId), 1);
    EXPECT_EQ(GetRequesterRegistry().Count(), requesters);
    ASSERT_NE(Make(u"deleted with its parent"), nullptr);
    delete mParent;
    mParent = nullptr;
    EXPECT_EQ(GetRequesterRegistry().Count(), requesters - 1);
}

// The two creation calls report differently: the Px one gives 1 for success and 0 for refusal,
// while the other gives 0 for success and kGadgetOpNull for refusal. A refused call must leave the
// first text as it was.
TEST_F(MultiLineTextTest, CreationRefusesAnIdentifierInUse) {
    ASSERT_NE(Make(u"first"), nullptr);
    EXPECT_EQ(mParent->AddMultiLineTextPx(kTextId, 0, 0, 50, 50, u"second", true), 0);
    EXPECT_EQ(mParent->AddMultiLineText(kTextId, Rect(0, 0, 50, 50), u"second", true), kGadgetOpNull);
    EXPECT_EQ(U16(cAIRequester::GetMultiLineText(mParent, kTextId)), u"first");
    EXPECT_EQ(mParent->AddMultiLineText(kTextId + 1, Rect(0, 120, 50, 50), u"x", false), 0);
}

TEST_F(MultiLineTextTest, WordsWrapAtTheAreaWidthAndALongWordStaysWhole) {
    cAIGadgetMultiLineText* text = Make(u"alpha beta gamma delta", true, 100, 200);
    ASSERT_NE(text, nullptr);
    // Every line fits with 6 pixels to spare, and no two neighbouring lines could have been joined.
    const std::vector<std::u16string> lines = Lines(text);
    ASSERT_GT(lines.size(), 1u);
    cWString joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LT(MeasureText(lines[i].c_str(), int32_t(lines[i].size())) + 6, 100);
        if (i + 1 < lines.size()) {
            // Joins the line with the first word of the next one. When that next line is a single
            // word, find gives npos and substr takes the whole line.
            const std::u16string both = lines[i] + u" " + lines[i + 1].substr(0, lines[i + 1].find(u' '));
            EXPECT_GE(MeasureText(both.c_str(), int32_t(both.size())) + 6, 100) << "line " << i << " could take more";
        }
    }
    EXPECT_EQ(static_cast<const cAIMultiLineLine*>(text->mLines[1])->y, 3 + 17);

    // Sixty letters are far wider than the 100 pixel area. The word must get a line of its own
    // without being split, and the spaces around it vanish from the wrapped lines at the breaks.
    const std::u16string word(60, u'w');
    text->SetText(FromU16(u"a " + word + u" b"));
    text->SetCaretOffset(0, false);
    text->HandleKey(u"x", kKeyCharacter, 0); // any change lays the text out again
    EXPECT_EQ(Lines(text), (std::vector<std::u16string>{u"xa", word, u"b"}));
}

TEST_F(MultiLineTextTest, ScrollerOnlyWhenTheTextIsNotLowerThanTheArea) {
    // Lines are 17 pixels from y = 3: n lines end at 3 + 17n.
    struct cCase {
        int32_t lines;
        int32_t areaHeight;
        bool scroller;
    };
    // The first two cases sit on the boundary: two lines end at 3 + 17 * 2 = 37, which fits a
    // height of 38 without a scroller, while a height of exactly 37 already gets one.
    const std::vector<cCase> cases = {{2, 38, false}, {2, 37, true}, {5, 40, true}, {1, 100, false}};
    for (const cCase& c : cases) {
        std::u16string content = u"l";
        // Starts at 1 because the content already holds its first line.
        for (int32_t i = 1; i < c.lines; ++i)
            content += u"\nl";
        cAIGadgetMultiLineText* text = Make(FromU16(content), true, 200, c.areaHeight);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->mContentHeight, 3 + 17 * c.lines);
        EXPECT_EQ(text->mHasScroller, c.scroller) << c.lines << " lines in " << c.areaHeight;
        EXPECT_EQ(text->mChild->HasGadget(cAIGadgetMultiLineText::kScrollerId), c.scroller);
        mParent->RemoveGadget(kTextId);
    }
}

TEST_F(MultiLineTextTest, EnteringTextGrowsTheScrollerAndWheelScrollsWithinTheContent) {
    cAIGadgetMultiLineText* text = Make(u"top", true, 200, 60);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->mHasScroller);
    // Offset 3 is the end of "top", so the five returns add five empty lines below it and the
    // content becomes six lines high.
    text->SetCaretOffset(3, false);
    Type(text, u"\r\r\r\r\r");
    EXPECT_TRUE(text->mHasScroller);
    int32_t total = 0;
    int32_t visible = 0;
    text->mChild->GetScrollerValuesXY(cAIGadgetMultiLineText::kScrollerId, nullptr, nullptr, nullptr, &total, &visible,
                                      nullptr);
    EXPECT_EQ(total, 3 + 17 * 6);
    // Wheel down by far too much clamps to the content's end, up by far too much to 0.
    const int32_t limit = text->mContentHeight - text->VisibleHeight();
    cAIPointerEvent wheel;
    wheel.value = -50;
    // A negative value scrolls down and a positive one up, 12 pixels for a value of 1. The handler
    // answers a wheel event with 42.
    EXPECT_EQ(text->mChild->SendEvent(260, &wheel), 42);
    EXPECT_EQ(text->mScrollOffset, limit);
    wheel.value = 1;
    text->mChild->SendEvent(260, &wheel);
    EXPECT_EQ(text->mScrollOffset, limit - 12);
    wheel.value = 50;
    text->mChild->SendEvent(260, &wheel);
    EXPECT_EQ(text->mScrollOffset, 0);
}

// The three paragraphs occupy offsets 0 to 3, 4 to 6 and 7 to 11. Up from 8 is column 1 of the
// third line and lands on 4 + 1 = 5; up from 11 is column 4, which "de" lacks, so it stops at 6.
// Up on the first line goes to offset 0 silently, and beeps only if the caret is already there;
// down mirrors this at the end.
TEST_F(MultiLineTextTest, CaretKeysMoveExtendAndBeepAtTheEnds) {
    // Paragraphs "abc", "de", "fghi" each on one line.
    struct cCase {
        const char* name;
        int32_t start;
        int32_t key;
        int32_t modifiers;
        int32_t caret;
        int32_t anchor;
        bool beep;
    };
    const std::vector<cCase> cases = {
        {"left", 4, 37, 0, 3, 3, false},
        {"left at the start", 0, 37, 0, 0, 0, true},
        {"shift right extends", 1, 39, kShift, 2, 1, false},
        {"right at the end", 11, 39, 0, 11, 11, true},
        {"up keeps the column", 8, 38, 0, 5, 5, false},
        {"up is limited by the line", 11, 38, 0, 6, 6, false},
        {"up on the first line", 2, 38, 0, 0, 0, false},
        {"up at the start", 0, 38, 0, 0, 0, true},
        {"down on the last line", 8, 40, 0, 11, 11, false},
        {"down at the end", 11, 40, 0, 11, 11, true},
        {"down with shift", 1, 40, kShift, 5, 1, false},
        {"home", 6, 36, 0, 4, 4, false},
        {"end", 4, 35, 0, 6, 6, false},
        {"control home", 6, 36, kControl, 0, 0, false},
        {"control end with shift", 1, 35, kControl | kShift, 11, 1, false},
        {"command left", 9, 37, 0x10, 7, 7, false},
        {"command right", 7, 39, 0x10, 11, 11, false},
        {"wheel code", 3, 3329, 0, 3, 3, true},
    };
    cAIGadgetMultiLineText* text = Make(u"abc\nde\nfghi");
    ASSERT_NE(text, nullptr);
    for (const cCase& c : cases) {
        // Collapses the selection onto the start offset. None of these keys changes the text, so
        // one object serves every row.
        text->SetCaretOffset(c.start, false);
        const size_t beeps = Beeps();
        // The result is 0 even when the key only beeps; 2 is reserved for Tab.
        EXPECT_EQ(text->HandleKey(cWString(), c.key, c.modifiers), 0) << c.name;
        EXPECT_EQ(text->mCaret.offset, c.caret) << c.name;
        EXPECT_EQ(text->mAnchor.offset, c.anchor) << c.name;
        EXPECT_EQ(Beeps() > beeps, c.beep) << c.name;
    }
}

// Rows give the caret before the anchor, and a selection may run either way: caret 3 with anchor 1
// removes the same "bc" as the reverse and leaves the caret at the lower offset, 1. Enter arrives
// as a carriage return but is stored as a line feed, so splitting "abcd" at 2 puts the caret at 3,
// behind the feed.
TEST_F(MultiLineTextTest, EditingKeysChangeTheTextAroundTheCaret) {
    struct cCase {
        const char* name;
        std::u16string text;
        int32_t caret;
        int32_t anchor;
        std::u16string typed;
        int32_t modifiers;
        std::u16string after;
        int32_t caretAfter;
        bool beep;
    };
    const std::vector<cCase> cases = {
        {"typing", u"ac", 1, 1, u"b", 0, u"abc", 2, false},
        {"typing replaces the selection", u"a123d", 1, 4, u"x", 0, u"axd", 2, false},
        {"enter splits", u"abcd", 2, 2, u"\r", 0, u"ab\ncd", 3, false},
        {"backspace joins paragraphs", u"ab\ncd", 3, 3, u"\b", 0, u"abcd", 2, false},
        {"backspace at the start", u"ab", 0, 0, u"\b", 0, u"ab", 0, true},
        {"delete joins paragraphs", u"ab\ncd", 2, 2, u"\x7f", 0, u"abcd", 2, false},
        {"delete at the end", u"ab", 2, 2, u"\x7f", 0, u"ab", 2, true},
        {"delete takes the selection", u"abcd", 3, 1, u"\x7f", 0, u"ad", 1, false},
        {"cut by character", u"abcd", 1, 3, u"\x18", 0, u"ad", 1, false},
        {"cut by control x", u"abcd", 1, 3, u"x", kControl, u"ad", 1, false},
        {"select all then type", u"ab\ncd", 1, 1, u"\x01z", 0, u"z", 1, false},
        {"select word then type", u"one two three", 5, 5, u"\x17X", 0, u"one X three", 5, false},
        {"other control character", u"ab", 1, 1, u"\x02", 0, u"ab", 1, true},
    };
    for (const cCase& c : cases) {
        cAIGadgetMultiLineText* text = Make(FromU16(c.text));
        ASSERT_NE(text, nullptr);
        // The anchor has to come first, since a call without keepAnchor moves both ends. The
        // second call then moves the caret alone.
        text->SetCaretOffset(c.anchor, false);
        text->SetCaretOffset(c.caret, true);
        const size_t beeps = Beeps();
        Type(text, c.typed, c.modifiers);
        EXPECT_EQ(U16(text->GetText()), c.after) << c.name;
        EXPECT_EQ(text->mCaret.offset, c.caretAfter) << c.name;
        EXPECT_EQ(Beeps() > beeps, c.beep) << c.name;
        mParent->RemoveGadget(kTextId);
    }
}

// Covers both ways a clipboard command arrives: as a control character, here "\x03" for copy, and
// as a letter with the control modifier, here v for paste.
TEST_F(MultiLineTextTest, CopyAndPasteGoThroughTheClipboard) {
    cAIGadgetMultiLineText* text = Make(u"hello world");
    ASSERT_NE(text, nullptr);
    text->SetCaretOffset(6, false);
    text->SetCaretOffset(11, true);
    Type(text, u"\x03");
    EXPECT_EQ(U16(GetClipboardText()), u"world");
    EXPECT_EQ(U16(text->GetText()), u"hello world") << "copy leaves the text";

    // Pasting line feeds into an empty text splits paragraphs, with an empty last one for the final line feed.
    SetClipboardText(u"x\ny\n");
    text->SetText(cWString());
    text->SetCaretOffset(0, false);
    Type(text, u"v", kControl);
    EXPECT_EQ(Paragraphs(text), (std::vector<std::u16string>{u"x", u"y", u""}));
    // "x\ny\n" is four positions long, so the caret after the paste is at offset 4, the start of
    // the empty third paragraph with index 2.
    EXPECT_EQ(text->mCaret.offset, 4);
    EXPECT_EQ(text->mCaret.paragraph, 2);
}

TEST_F(MultiLineTextTest, TypingPastTheLineEndMovesTheWordAndTheCaretToTheNextLine) {
    cAIGadgetMultiLineText* text = Make(u"aa ", true, 80, 200);
    ASSERT_NE(text, nullptr);
    text->SetCaretOffset(3, false);
    int32_t typed = 0;
    // The limit of 40 ends the loop if the line never wraps, and the assertion after it then fails
    // instead of the test hanging.
    while (Lines(text).size() == 1 && typed < 40) {
        Type(text, u"m");
        ++typed;
    }
    ASSERT_EQ(Lines(text).size(), 2u);
    EXPECT_EQ(Lines(text)[0], u"aa");
    EXPECT_EQ(Lines(text)[1], std::u16string(size_t(typed), u'm'));
    EXPECT_EQ(text->mCaret.line, 1);
    // The space at the break is missing from the first line's text but still counts in the
    // paragraph. The second line starts at offset 3, and the caret's column in it equals the
    // number of letters typed.
    EXPECT_EQ(text->mCaret.offsetInLine, typed);
}

// Sends a paste, letters, Enter, Backspace and the down key. Besides the unchanged text, the caret
// must stay at 0, so a read-only text ignores caret movement as well.
TEST_F(MultiLineTextTest, ReadOnlyTextIgnoresEditsAndOffersOnlyCopyingEverything) {
    cAIGadgetMultiLineText* text = Make(u"fixed\ntext", false);
    ASSERT_NE(text, nullptr);
    SetClipboardText(u"pasted");
    Type(text, u"\x16");
    Type(text, u"abc\r\b");
    text->HandleKey(cWString(), 40, 0);
    EXPECT_EQ(U16(text->GetText()), u"fixed\ntext");
    EXPECT_EQ(text->mCaret.offset, 0);

    cAIMenu menu;
    text->FillContextMenu(menu);
    ASSERT_EQ(menu.mCount, 1);
    // kMenuCopyAll has the same value as kMenuCut. The id alone doesn't identify a command;
    // whether the text is editable decides which one is run.
    EXPECT_EQ(menu.mItems[0].id, cAIGadgetMultiLineText::kMenuCopyAll);
    EXPECT_EQ(U16(*menu.mItems[0].label), U16(nBase::nUserInteraction::LocalizedText(7412)));
    text->RunContextCommand(menu.mItems[0].id);
    EXPECT_EQ(U16(GetClipboardText()), u"fixed\ntext");
}

TEST_F(MultiLineTextTest, EditableContextMenuDisablesCutAndCopyWithoutSelection) {
    cAIGadgetMultiLineText* text = Make(u"some words");
    ASSERT_NE(text, nullptr);
    // The selected pass must come last, because the cut after the loop works on the selection of
    // "some" that it leaves behind. Paste stays enabled in both passes.
    for (const bool selected : {false, true}) {
        text->SetCaretOffset(0, false);
        text->SetCaretOffset(selected ? 4 : 0, true);
        cAIMenu menu;
        text->FillContextMenu(menu);
        ASSERT_EQ(menu.mCount, 3);
        const int32_t ids[] = {1, 2, 3};
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(menu.mItems[i].id, ids[i]);
            EXPECT_EQ((menu.mItems[i].flags & kMenuItemDisabled) != 0, i < 2 && !selected) << i;
        }
    }
    // Cut through the menu: the selection goes to the clipboard and leaves the text.
    text->RunContextCommand(cAIGadgetMultiLineText::kMenuCut);
    EXPECT_EQ(U16(GetClipboardText()), u"some");
    EXPECT_EQ(U16(text->GetText()), u" words");
}

TEST_F(MultiLineTextTest, ClicksPlaceTheCaretDragsSelectAndKeysArriveThroughTheInputRoute) {
    cAIGadgetMultiLineText* text = Make(u"first line\nsecond");
    ASSERT_NE(text, nullptr);
    // The second line's top is at 3 + 17 = 20, and 8 more pixels aim at about its middle.
    const int32_t lineTwo = 3 + 17 + 8;
    // A click far right of the second line puts the caret at its end and makes the text the input gadget.
    Click(190, lineTwo);
    EXPECT_TRUE(text->mFocused);
    EXPECT_EQ(GetActiveInputGadget(), text->TextArea());
    EXPECT_EQ(text->mCaret.offset, 17);

    // A press before the first character, dragged to the middle of "second", selects across the paragraphs.
    const int32_t half = 3 + MeasureText(u"sec", 3) + 1;
    Press(1, 8, [&](nPlatform::cHeadlessDisplay& d) {
        d.PushMotion(kAreaX + 1 + half, kAreaY + 1 + lineTwo);
        d.PushButton(nPlatform::kButtonLeft, false, kAreaX + 1 + half, kAreaY + 1 + lineTwo);
    });
    EXPECT_EQ(text->mAnchor.offset, 0);
    EXPECT_EQ(text->mCaret.offset, 14);

    // Typed keys replace the selection; Escape ends the editing and the parent hears 201 for the area.
    mDisplay->PushKey('Z', true, "Z");
    mDisplay->PushKey('Z', false);
    RouteAll();
    EXPECT_EQ(U16(text->GetText()), u"Zond");
    mDisplay->PushKey(0xFF1B, true, "\x1b");
    RouteAll();
    EXPECT_FALSE(text->mFocused);
    EXPECT_EQ(GetActiveInputGadget(), nullptr);
    ASSERT_FALSE(gParentEvents.empty());
    EXPECT_EQ(gParentEvents.back(), (std::pair<uint32_t, int32_t>{201, kTextId}));
}

TEST_F(MultiLineTextTest, SelectionListenersHearEveryCaretChange) {
    // Static so that the listener can reach it without capturing, which lets the lambda convert to
    // a plain function pointer. It is cleared because it outlives a single run of the test.
    static std::vector<std::pair<int32_t, int32_t>> heard;
    heard.clear();
    GetSelectionListeners().push_back(
        {[](void*, cAIButton*, int32_t start, int32_t length) { heard.emplace_back(start, length); }, nullptr});
    cAIGadgetMultiLineText* text = Make(u"abcdef");
    ASSERT_NE(text, nullptr);
    // Placing the caret directly is not reported, so the first entry comes from the first key.
    text->SetCaretOffset(4, false);
    text->HandleKey(cWString(), 37, kShift);
    text->HandleKey(cWString(), 37, kShift);
    Type(text, u"Q");
    // Removes the last registered listener, which must still be this one, so that later tests
    // don't call it.
    GetSelectionListeners().pop_back();
    // Entries are start and length. Shift with left from 4 selects one and then two characters,
    // (3, 1) and (2, 2); Q replaces "cd" and leaves an empty selection behind it at (3, 0).
    EXPECT_EQ(heard, (std::vector<std::pair<int32_t, int32_t>>{{3, 1}, {2, 2}, {3, 0}}));
}

TEST_F(MultiLineTextTest, SetTextEventResetsTheCaretAndDeletingTheParentFreesTheText) {
    cAIGadgetMultiLineText* text = Make(u"old text");
    ASSERT_NE(text, nullptr);
    text->SetCaretOffset(5, false);
    cAIMultiLineTextEvent event{kTextId, cWString(u"new\ntext")};
    text->mChild->SendEvent(280, &event);
    EXPECT_EQ(U16(cAIRequester::GetMultiLineText(mParent, kTextId)), u"new\ntext");
    EXPECT_EQ(text->mCaret.offset, 0);
    EXPECT_EQ(text->mAnchor.offset, 0);
    int32_t x = 0;
    int32_t y = 0;
    // "text" starts at offset 4, so 6 lies after "te" on the second line. Caret and anchor
    // coincide here, which makes the selection's start the caret position.
    text->SetCaretOffset(6, false);
    text->GetSelectionStartPosition(&x, &y);
    EXPECT_EQ(x, 3 + MeasureText(u"te", 2));
    EXPECT_EQ(y, 3 + 17);
    // The object goes with its parent; the leak checker sees it otherwise.
    delete mParent;
    mParent = nullptr;
}

} // namespace
