/*
 * Shows and edits text of several paragraphs inside a child requester that holds one text area
 * and, when the content is too tall, a scroller. The text is kept as paragraphs; Wrap cuts them
 * into lines and rebuilds mLines, a flat list of pointers that drawing, mouse hits and caret
 * movement read. Input arrives through HandleChildEvent and InvokeKeyHandler, changes text, caret
 * or scroll offset, and ends in Draw or, after a text change, Redraw, which wraps again and calls
 * Layout when the need for a scroller changes. Caret and anchor are text offsets; the span between
 * them is the selection.
 */
#include "gui/multiline_text.h"

#include <algorithm>

#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/gadget_ops.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "gui/string_gadget_draw.h"
#include "image/rgba_block.h"
#include "shell/clipboard.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"

namespace {

// Codes that HandleChildEvent answers beside the pointer and scroll events: 99 asks for leave to
// delete the child, 101 reports its deletion, and 280 and 281 carry a cAIMultiLineTextEvent in
// their data.
constexpr uint32_t kEventMayDelete = 99;
constexpr uint32_t kEventChildDeleted = 101;
constexpr uint32_t kEventSetContent = 280;
constexpr uint32_t kEventGetContent = 281;

constexpr int32_t kColorTextInside = 17;     // mGadgetTextInside
constexpr int32_t kColorTextBackground = 20; // mGadgetTextBackground
// Used unscaled, left of the text and above the first line. The 6 added to a line's width in
// WrapParagraph is this margin on both sides.
constexpr int32_t kMultilineMargin = 3;

constexpr uint32_t kCutText = 7411;
constexpr uint32_t kCopyText = 7412;
constexpr uint32_t kPasteText = 7413;

// Keys and modifier bits of the key handler.
constexpr int32_t kKeyPageUp = 33;
constexpr int32_t kKeyPageDown = 34;
constexpr int32_t kKeyUp = 38;
constexpr int32_t kKeyDown = 40;
constexpr int32_t kShift = 0x2;
constexpr int32_t kControl = 0x4;
constexpr int32_t kCommand = 0x10;

// Ctrl plus a letter types the control character with the letter's place in the alphabet: A gives
// 1, C 3, V 22, W 23 and X 24. HandleKey also accepts the plain letter with the Control or Command
// bit set.
constexpr char16_t kSelectAllChar = 1;
constexpr char16_t kCopyChar = 3;
constexpr char16_t kBackspaceChar = 8;
constexpr char16_t kTabChar = 9;
constexpr char16_t kEnterChar = 13;
constexpr char16_t kPasteChar = 22;
constexpr char16_t kWordChar = 23;
constexpr char16_t kCutChar = 24;
constexpr char16_t kEscapeChar = 27;
constexpr char16_t kDeleteChar = 127;

int32_t ScaledLineHeight() {
    return UiScale(17);
}

uint32_t SchemeColor(int32_t index) {
    return GetColorScheme().mColors[index];
}

void Beep() {
    PlayFeedbackSound(kWarningSound);
}

// Both ends are clamped, so a range that is out of bounds or reversed gives a shorter or empty
// string: from 3 to 2 of "hello" becomes 3 to 3, which is empty.
cWString Slice(const cWString& text, int32_t from, int32_t to) {
    from = std::clamp(from, 0, text.Length());
    to = std::clamp(to, from, text.Length());
    return cWString(text.Text() + from, to - from);
}

// Bridges the area's plain function pointer to the object given as callable in Layout. A call with
// end set closes the input and ignores the key; otherwise HandleKey's result is passed back.
int32_t InvokeKeyHandler(void* callable, cAIButton* gadget, const cWString& text, int32_t keyCode, int32_t modifiers,
                         bool end) {
    (void)gadget;
    auto* object = static_cast<cAIGadgetMultiLineText*>(callable);
    if (end) {
        object->EndInput();
        return 0;
    }
    return object->HandleKey(text, keyCode, modifiers);
}

bool IsBlank(char16_t c) {
    return c == u' ';
}

} // namespace

cAIGadgetMultiLineText::cAIGadgetMultiLineText(cAIRequester* parent, int32_t id, int32_t x, int32_t y, int32_t w,
                                               int32_t h, const cWString& text, bool editable)
    : mParent(parent), mId(id), mEditable(editable) {
    // Both positions point at this object's own paragraph vector, so a copy of the object would
    // still refer to the first one's text.
    mCaret.paragraphs = &mParagraphs;
    mAnchor.paragraphs = &mParagraphs;
    mTextColor = SchemeColor(kColorTextInside);
    // The text comes before the child and its layout, because Wrap calls PositionAt, which needs
    // at least one paragraph to index.
    SetText(text);
    mChild = parent->AddAreaWithCallbacksPx(id, x, y, w, h, HandleChildEvent, this);
    if (mChild != nullptr)
        Layout();
}

// Takes the object out of its child before that goes, so that no callback reaches freed memory.
// mAreaGone and mChildGoing tell which parts are already on their way out and must not be touched
// or removed a second time.
cAIGadgetMultiLineText::~cAIGadgetMultiLineText() {
    cAIRequester* child = mChild;
    mChild = nullptr;
    if (child == nullptr || !IsRequesterValid(child))
        return;
    // Without its object the child's handler only agrees to the deletion, and the text area no longer calls back.
    child->mUserData = nullptr;
    if (!mAreaGone) {
        if (cAIButton* area = cAIRequester::FindGadget(child, kAreaGadgetId); area != nullptr) {
            area->mDestroyCallback = nullptr;
            area->mInputHandler = cAIInputHandler{};
            area->mOwnerObject = nullptr;
        }
    }
    if (GetActiveInputRequester() == child)
        SetActiveInputGadget(nullptr, nullptr);
    // Deleted on its own: the area and its child go too.
    if (!mChildGoing && IsRequesterValid(mParent))
        mParent->RemoveGadget(mId);
}

// Destroy callback of the text area. Layout removes the area too, only to build a new one, and
// mLayingOut keeps the object alive through that.
void cAIGadgetMultiLineText::TextAreaGone(void* argument) {
    auto* object = static_cast<cAIGadgetMultiLineText*>(argument);
    if (object->mLayingOut)
        return;
    // The text area goes with its child requester (or was removed from it): the object goes too.
    object->mAreaGone = true;
    // Set before the delete, so that the destructor does not ask the parent to remove a gadget
    // that is already being taken down.
    object->mChildGoing = true;
    delete object;
}

// --- text model ---

void cAIGadgetMultiLineText::SetText(const cWString& text) {
    // Rebuilds the paragraphs and leaves mLines empty until the next Wrap, since its pointers led
    // into the old ones. Caret and anchor keep their old offsets, so callers set those and then
    // wrap.
    mParagraphs.clear();
    mLines.RemoveAt(0, mLines.Count());
    int32_t start = 0;
    // The loop runs one step past the last character to close the final paragraph. Empty text
    // therefore gives one empty paragraph, and "a\n" gives two, "a" and an empty one.
    for (int32_t i = 0; i <= text.Length(); ++i) {
        if (i == text.Length() || text[i] == u'\n') {
            cAIMultiLineParagraph paragraph;
            paragraph.text = Slice(text, start, i);
            mParagraphs.push_back(std::move(paragraph));
            start = i + 1;
        }
    }
}

// Joins the paragraphs with single line feeds, the inverse of SetText, so offsets into this string
// are the same offsets the caret and anchor use.
cWString cAIGadgetMultiLineText::GetText() const {
    cWString text;
    for (size_t i = 0; i < mParagraphs.size(); ++i) {
        if (i > 0)
            text += u'\n';
        text += mParagraphs[i].text;
    }
    return text;
}

int32_t cAIGadgetMultiLineText::TextLength() const {
    // There is one line feed fewer than there are paragraphs, so the count starts at -1: "ab\nc"
    // gives -1 + 3 + 2 = 4. With no paragraphs the result is raised to 0.
    int32_t length = -1;
    for (const cAIMultiLineParagraph& paragraph : mParagraphs)
        length += paragraph.text.Length() + 1;
    return std::max(length, 0);
}

// Offset in the whole text of a paragraph's first character; each earlier paragraph counts its
// length plus one for the line feed.
int32_t cAIGadgetMultiLineText::ParagraphStart(int32_t index) const {
    int32_t start = 0;
    for (int32_t i = 0; i < index; ++i)
        start += mParagraphs[size_t(i)].text.Length() + 1;
    return start;
}

// Turns a text offset into paragraph, line and column, clamping it to the text first. It reads the
// wrapped lines of the paragraphs, so the line fields are right only after WrapParagraph has run
// on them.
cAIMultiLinePosition cAIGadgetMultiLineText::PositionAt(int32_t offset) {
    cAIMultiLinePosition position;
    position.paragraphs = &mParagraphs;
    offset = std::clamp(offset, 0, TextLength());
    position.offset = offset;
    int32_t rest = offset;
    int32_t paragraph = 0;
    // An offset equal to the length stays at the end of its paragraph. In "ab\nc", offset 2 is the
    // end of the first paragraph, while 3 leaves 3 - (2 + 1) = 0, the start of the second.
    while (paragraph + 1 < int32_t(mParagraphs.size()) && rest > mParagraphs[size_t(paragraph)].text.Length()) {
        rest -= mParagraphs[size_t(paragraph)].text.Length() + 1;
        ++paragraph;
    }
    position.paragraph = paragraph;
    position.offsetInParagraph = std::min(rest, mParagraphs[size_t(paragraph)].text.Length());
    // The line view: the first line of the paragraph in the line list, then its lines by length plus 1.
    int32_t line = 0;
    for (int32_t i = 0; i < paragraph; ++i)
        line += int32_t(mParagraphs[size_t(i)].lines.size());
    const std::vector<cAIMultiLineLine>& lines = mParagraphs[size_t(paragraph)].lines;
    int32_t inLine = position.offsetInParagraph;
    size_t index = 0;
    // The blank at which a line wrapped belongs to neither line but still counts as one. With "aaa
    // bbb" cut into two lines, offset 3 is the end of the first, and 4 becomes 4 - (3 + 1) = 0 on
    // the second.
    while (index + 1 < lines.size() && inLine > lines[index].length) {
        inLine -= lines[index].length + 1;
        ++index;
    }
    position.line = line + int32_t(index);
    position.offsetInLine = lines.empty() ? inLine : std::min(inLine, lines[index].length);
    return position;
}

// Fills lines greedily, word by word, breaking only at blanks; a word wider than the area gets a
// line to itself and is not split. Each line starts one blank after the end of the one before,
// which PositionAt relies on to map offsets to lines.
void cAIGadgetMultiLineText::WrapParagraph(cAIMultiLineParagraph& paragraph, int32_t width) {
    paragraph.lines.clear();
    const cWString& text = paragraph.text;
    auto close = [&](const cWString& line, int32_t start) {
        cAIMultiLineLine record;
        record.text = line;
        record.length = line.Length();
        record.start = start;
        paragraph.lines.push_back(std::move(record));
    };
    if (text.IsEmpty()) {
        // An empty paragraph still gets one empty line, so it takes up height and has a place for
        // the caret.
        close(cWString(), 0);
    } else {
        cWString current;
        bool hasWord = false; // the current line holds a word, perhaps an empty one
        int32_t lineStart = 0;
        int32_t wordStart = 0;
        for (int32_t i = 0; i <= text.Length(); ++i) {
            // A word ends at a blank or at the end of the text. Two blanks in a row yield an empty
            // word between them, which keeps both blanks in the line and the offsets exact.
            if (i < text.Length() && !IsBlank(text[i]))
                continue;
            const cWString word = Slice(text, wordStart, i);
            cWString candidate = current;
            if (hasWord)
                candidate += u' ';
            candidate += word;
            // The comparison is strict: at a width of 100, text 93 wide fits because 99 is below
            // 100, but text 94 wide starts a new line.
            if (MeasureText(candidate.Text(), candidate.Length()) + 6 < width) {
                current = candidate;
            } else {
                // An empty current line that holds an empty word is closed too, so that no blank is lost.
                if (hasWord)
                    close(current, lineStart);
                else
                    hasWord = false;
                // The word that did not fit opens the next line, even if it is too wide for that
                // one as well.
                current = word;
                if (hasWord)
                    lineStart = wordStart;
            }
            hasWord = true;
            wordStart = i + 1;
        }
        close(current, lineStart);
    }
    paragraph.height = int32_t(paragraph.lines.size()) * ScaledLineHeight();
    paragraph.dirty = false;
}

// Brings lines, positions and content height up to date for a width. Only dirty paragraphs are cut
// again, but the line list, the y values and the caret are redone on each call, because a change
// in one paragraph moves those after it.
void cAIGadgetMultiLineText::Wrap(int32_t width) {
    if (width != mWrapWidth) {
        for (cAIMultiLineParagraph& paragraph : mParagraphs)
            paragraph.dirty = true;
        mWrapWidth = width;
    }
    for (cAIMultiLineParagraph& paragraph : mParagraphs)
        if (paragraph.dirty)
            WrapParagraph(paragraph, width);
    mLines.RemoveAt(0, mLines.Count());
    int32_t y = kMultilineMargin;
    for (size_t p = 0; p < mParagraphs.size(); ++p) {
        cAIMultiLineParagraph& paragraph = mParagraphs[p];
        paragraph.top = y;
        for (size_t i = 0; i < paragraph.lines.size(); ++i) {
            cAIMultiLineLine& line = paragraph.lines[i];
            line.x = kMultilineMargin;
            line.y = y;
            line.lastInParagraph = i + 1 == paragraph.lines.size();
            line.length = line.text.Length();
            line.width = MeasureText(line.text.Text(), line.length);
            line.paragraph = int32_t(p);
            // The list holds pointers into the paragraphs' line vectors. They stay good until a
            // paragraph is wrapped again or SetText replaces it, which is why the list is emptied
            // and refilled here.
            mLines.Append(&line);
            y += ScaledLineHeight();
        }
    }
    // Includes the top margin but none below: five lines of height 17 give 3 + 85 = 88.
    mContentHeight = y;
    const int32_t anchor = mAnchor.offset;
    // Runs after the lines are final, since a new wrap can put the same offset on another line.
    // Callers may set just the offset and let this step fill in the rest, clamped to the text.
    mCaret = PositionAt(mCaret.offset);
    mAnchor = PositionAt(anchor);
}

// --- layout and drawing ---

cAIButton* cAIGadgetMultiLineText::TextArea() const {
    // Looked up on each use rather than stored, because Layout replaces the gadget.
    return mChild != nullptr ? cAIRequester::FindGadget(mChild, kAreaGadgetId) : nullptr;
}

// Prefers the image's height, which is a little less than the child's because of the frame; before
// an image exists, the child's inner height stands in.
int32_t cAIGadgetMultiLineText::VisibleHeight() const {
    const cAIButton* area = TextArea();
    if (area != nullptr && area->mImage != nullptr)
        return area->mImage->Height();
    return mChild != nullptr ? std::max(mChild->mInnerHeight, UiScale(7)) : 0;
}

// Rebuilds the child's gadgets from its current inner size, deciding on the way whether a scroller
// is needed. Text, caret and focus survive; the area gadget and its image are new afterwards.
void cAIGadgetMultiLineText::Layout() {
    if (mChild == nullptr)
        return;
    const bool focused = mFocused;
    // Taking the gadgets away must not read as the end of the input.
    if (GetActiveInputRequester() == mChild)
        SetActiveInputGadget(nullptr, nullptr);
    // Held only around the removal, so that TextAreaGone ignores the loss of the old area but
    // still acts on later ones.
    mLayingOut = true;
    cAIRequester::RemoveAllGadgets(mChild);
    mLayingOut = false;
    const int32_t width = std::max(mChild->mInnerWidth, UiScale(7));
    const int32_t height = std::max(mChild->mInnerHeight, UiScale(7));
    // The first wrap uses the full width to find out whether the text fits without a scroller.
    Wrap(width);
    int32_t textWidth = width;
    mHasScroller = false;
    // A text exactly as tall as the area already gets a scroller: 88 against 88 does, 88 against
    // 89 does not. An area no wider than two scrollers gets none, as too little would be left for
    // the text.
    if (mContentHeight < height || width <= 2 * UiScale(17)) {
        mScrollOffset = 0;
    } else {
        const int32_t scrollerWidth = UiScale(17);
        textWidth = width - scrollerWidth;
        // The narrower width can add lines, so the text is wrapped again before the scroll range
        // is worked out from its height.
        Wrap(textWidth);
        mScrollOffset = std::clamp(mScrollOffset, 0, std::max(mContentHeight - height, 0));
        mHasScroller = mChild->AddScrollerPx(kScrollerId, textWidth, 0, scrollerWidth, height, cAIScroller::kVertical,
                                             0, 0, 0, mContentHeight, height, mScrollOffset) != 0;
    }
    if (mChild->AddInvertedTextPx(kAreaGadgetId, 0, 0, textWidth, height, cWString()) != 0) {
        cAIButton* area = TextArea();
        // The area takes presses of both buttons and reports drags while held.
        area->mFlags &= ~cAIButton::kDisabled;
        area->mFlags |= cAIButton::kCustomColor | cAIButton::kRightButton | cAIButton::kPressAndHold;
        area->mColor = SchemeColor(kColorTextBackground);
        // The framed area draws its content 2 units smaller in each direction.
        const int32_t inset = UiScale(2);
        auto* image = new cRGBABlock(std::max(textWidth - inset, 1), std::max(height - inset, 1));
        cAIRequester::SetGadgetImage(mChild, kAreaGadgetId, image, 0);
        area->mOwnerObject = this;
        area->mInputHandler = cAIInputHandler{InvokeKeyHandler, this};
        area->mDestroyCallback = TextAreaGone;
        area->mDestroyArgument = this;
    }
    Redraw();
    // Put back after the gadgets are rebuilt, and the new area is activated so that it takes over
    // the keyboard from the old one.
    mFocused = focused;
    if (focused)
        mChild->ActivateGadget(kAreaGadgetId);
}

void cAIGadgetMultiLineText::UpdateScroller() {
    if (mChild == nullptr || !mHasScroller)
        return;
    mChild->SetScrollerValuesXY(kScrollerId, 0, 0, 0, mContentHeight, VisibleHeight(), mScrollOffset);
}

// Needed after text changes, where Draw alone would miss dirty paragraphs. It compares the need
// for a scroller with what is there and hands over to Layout when they differ, using the same
// height and width test as Layout.
void cAIGadgetMultiLineText::Redraw() {
    if (mDrawing || mChild == nullptr)
        return;
    mDrawing = true;
    const int32_t height = std::max(mChild->mInnerHeight, UiScale(7));
    Wrap(mWrapWidth);
    const bool needsScroller = mContentHeight >= height && std::max(mChild->mInnerWidth, UiScale(7)) > 2 * UiScale(17);
    if (needsScroller != mHasScroller) {
        // Layout ends by calling Redraw, which would return at once if the flag were still set.
        mDrawing = false;
        Layout();
        return;
    }
    UpdateScroller();
    Draw();
    mDrawing = false;
}

// Paints the area's image from the lines as they stand, without wrapping, so it serves for
// scrolling and for caret or selection changes.
void cAIGadgetMultiLineText::Draw() {
    cAIButton* area = TextArea();
    if (area == nullptr || area->mImage == nullptr)
        return;
    cRGBABlock* image = area->mImage;
    const uint32_t background = SchemeColor(kColorTextBackground);
    const cRGBAPixel backgroundPixel = ArgbPixel(background);
    const cRGBAPixel textPixel = ArgbPixel(mTextColor);
    image->FillRect(0, 0, image->Width() - 1, image->Height() - 1, &backgroundPixel);
    const int32_t visible = image->Height();
    const int32_t lineHeight = ScaledLineHeight();
    const int32_t ascent = GetTextRendererAscent();
    const int32_t selectionStart = std::min(mCaret.offset, mAnchor.offset);
    const int32_t selectionEnd = std::max(mCaret.offset, mAnchor.offset);
    const bool hasSelection = selectionStart != selectionEnd;
    const int32_t right = image->Width() - 1;
    const int32_t bottom = image->Height() - 1;
    for (int32_t i = 0; i < mLines.Count(); ++i) {
        const auto* line = static_cast<const cAIMultiLineLine*>(mLines[i]);
        // Skips lines wholly above or below the view, with the margin as slack, so partly visible
        // ones are still painted and cut off by the clip limits.
        if (line->y + lineHeight + kMultilineMargin < mScrollOffset || line->y + kMultilineMargin > mScrollOffset + visible)
            continue;
        const int32_t top = line->y - mScrollOffset;
        DrawTextLine(line->text.Text(), image, mTextColor, kMultilineMargin, top + kMultilineMargin + ascent, 0, 0, right,
                     bottom);
        if (!mFocused || !hasSelection)
            continue;
        // The selection is moved into the line's own offsets and cut to it: for 12 to 30 on a line
        // that starts at 10 with length 8, from is 2 and to is min(20, 8) = 8.
        const int32_t lineStart = ParagraphStart(line->paragraph) + line->start;
        const int32_t from = std::max(selectionStart - lineStart, 0);
        const int32_t to = std::min(selectionEnd - lineStart, line->length);
        if (from >= to)
            continue;
        const int32_t x1 = kMultilineMargin + MeasureTextPrefix(line->text, from);
        const int32_t x2 = kMultilineMargin + MeasureTextPrefix(line->text, to);
        // The selected part is painted in swapped colors over the normal line: a bar in the text
        // color, then the characters in the background color. The right edge is x2 - 1 because
        // FillRect includes its last column.
        image->FillRect(x1, std::max(top, 0), x2 - 1, std::min(top + lineHeight - 1, bottom), &textPixel);
        const cWString part = Slice(line->text, from, to);
        DrawTextLine(part.Text(), image, background, x1, top + kMultilineMargin + ascent, 0, 0, right, bottom);
    }
    // The caret is a bar one pixel wide, shown only with the focus and without a selection.
    if (mFocused && !hasSelection && mCaret.line < mLines.Count()) {
        const auto* line = static_cast<const cAIMultiLineLine*>(mLines[mCaret.line]);
        const int32_t x = kMultilineMargin + MeasureTextPrefix(line->text, mCaret.offsetInLine);
        const int32_t top = line->y - mScrollOffset;
        if (x <= right && top + lineHeight - 1 >= 0 && top <= bottom)
            image->FillRect(x, std::max(top, 0), x, std::min(top + lineHeight - 1, bottom), &textPixel);
    }
    mChild->RedrawGadget(area);
}

// --- caret and selection ---

void cAIGadgetMultiLineText::SetCaretOffset(int32_t offset, bool keepAnchor) {
    // With keepAnchor the anchor stays put and the selection grows or shrinks; otherwise both meet
    // at the new place and the selection is gone.
    mCaret = PositionAt(offset);
    if (!keepAnchor)
        mAnchor = mCaret;
}

// Moves only the caret, so the caller decides whether the anchor follows, as for a click, or
// stays, as for a drag. A point below the last line gives the end of the text.
void cAIGadgetMultiLineText::CaretToPoint(int32_t x, int32_t y) {
    const int32_t lineHeight = ScaledLineHeight();
    for (int32_t i = 0; i < mLines.Count(); ++i) {
        const auto* line = static_cast<const cAIMultiLineLine*>(mLines[i]);
        // Takes the first line whose bottom is not above the point. With lines at 3 and 20 and a
        // height of 17, a y of 25 passes the first, as 20 is less than 25, and stops at the
        // second, as 37 is not.
        if (line->y + lineHeight < y + mScrollOffset)
            continue;
        const int32_t lineStart = ParagraphStart(line->paragraph) + line->start;
        const int32_t d = x - kMultilineMargin;
        int32_t n = line->length;
        if (d < line->width) {
            // The count of characters whose width is at most d while one more reaches d.
            int32_t low = 0;
            int32_t high = line->length;
            while (low < high) {
                // Rounding up is needed for the search to end: with low 0 and high 1 it tries 1,
                // whereas rounding down would try 0 and leave low unchanged forever.
                const int32_t middle = (low + high + 1) / 2;
                if (MeasureTextPrefix(line->text, middle) <= d)
                    low = middle;
                else
                    high = middle - 1;
            }
            n = low;
        }
        mCaret = PositionAt(lineStart + n);
        // The end of a line that wrapped stays on it rather than jumping to the next line's start.
        mCaret.line = i;
        mCaret.offsetInLine = n;
        return;
    }
    mCaret = PositionAt(TextLength());
}

// Selects around the caret within its displayed line, with only blanks as borders, so punctuation
// belongs to the word. In "one two", column 5 selects 4 to 7, and column 3, just before the blank,
// selects 0 to 3.
void cAIGadgetMultiLineText::SelectWord() {
    if (mCaret.line >= mLines.Count())
        return;
    const auto* line = static_cast<const cAIMultiLineLine*>(mLines[mCaret.line]);
    const int32_t lineStart = ParagraphStart(line->paragraph) + line->start;
    int32_t from = mCaret.offsetInLine;
    int32_t to = mCaret.offsetInLine;
    while (from > 0 && !IsBlank(line->text[from - 1]))
        --from;
    while (to < line->length && !IsBlank(line->text[to]))
        ++to;
    mAnchor = PositionAt(lineStart + from);
    mCaret = PositionAt(lineStart + to);
}

// Needs the line the caret was on before the move and does nothing if that is unchanged.
void cAIGadgetMultiLineText::KeepCaretVisible(int32_t oldLine) {
    if (mCaret.line == oldLine || mCaret.line >= mLines.Count())
        return;
    const auto* line = static_cast<const cAIMultiLineLine*>(mLines[mCaret.line]);
    const int32_t visible = VisibleHeight();
    if (line->y < mScrollOffset || line->y > mScrollOffset + visible - ScaledLineHeight()) {
        mScrollOffset = std::max(mScrollOffset + (mCaret.line - oldLine) * ScaledLineHeight(), 0);
        UpdateScroller();
    }
}

cWString cAIGadgetMultiLineText::SelectedText() const {
    const int32_t from = std::min(mCaret.offset, mAnchor.offset);
    const int32_t to = std::max(mCaret.offset, mAnchor.offset);
    return Slice(GetText(), from, to);
}

// Replaces the selection (or inserts at the caret) and puts the caret after the insertion.
void cAIGadgetMultiLineText::ReplaceSelection(const cWString& insert) {
    // Edits the joined text and splits it again, so line feeds in the insertion make paragraphs
    // and a deleted line feed merges two. Replacing 1 to 3 of "hello" with "X" gives "hXlo" and a
    // caret offset of 2.
    const cWString text = GetText();
    const int32_t from = std::min(mCaret.offset, mAnchor.offset);
    const int32_t to = std::max(mCaret.offset, mAnchor.offset);
    cWString edited = Slice(text, 0, from);
    edited += insert;
    edited += Slice(text, to, text.Length());
    SetText(edited);
    // Only the offsets are set here; Wrap fills in paragraph, line and column. Painting is left to
    // the caller.
    mCaret.offset = from + insert.Length();
    mAnchor.offset = mCaret.offset;
    Wrap(mWrapWidth);
}

// Listeners get the lower offset and a length, so they cannot tell which end is the caret. A
// length of 0 reports a plain caret position.
void cAIGadgetMultiLineText::NotifySelection() {
    cAIButton* area = TextArea();
    const int32_t from = std::min(mCaret.offset, mAnchor.offset);
    const int32_t length = std::abs(mCaret.offset - mAnchor.offset);
    // A copy: a listener may change the list.
    const std::vector<cAISelectionListener> listeners = GetSelectionListeners();
    for (const cAISelectionListener& listener : listeners)
        if (listener.function != nullptr)
            listener.function(listener.object, area, from, length);
}

// Gives the left end and top of the line where the selection begins, with scrolling taken off, so
// y is negative when that line lies above the view. Without wrapped lines the result is the left
// margin and 0.
void cAIGadgetMultiLineText::GetSelectionStartPosition(int32_t* x, int32_t* y) {
    const cAIMultiLinePosition& start = mCaret.offset <= mAnchor.offset ? mCaret : mAnchor;
    *x = kMultilineMargin;
    *y = 0;
    if (start.line >= mLines.Count())
        return;
    const auto* line = static_cast<const cAIMultiLineLine*>(mLines[start.line]);
    *x = kMultilineMargin + MeasureTextPrefix(line->text, start.offsetInLine);
    *y = line->y - mScrollOffset;
}

void cAIGadgetMultiLineText::Focus() {
    mFocused = true;
    if (mChild != nullptr)
        mChild->ActivateGadget(kAreaGadgetId);
}

void cAIGadgetMultiLineText::EndInput() {
    if (mChild == nullptr)
        return;
    cAIPointerEvent event;
    // The parent knows the whole control by mId, not by the id of the area inside the child.
    event.gadget = mId;
    event.modifiers = GetHeldModifiers();
    // Cleared before the redraw so that the caret and the selection bar vanish; the offsets
    // themselves are kept for the next focus.
    mFocused = false;
    Redraw();
    // Sent last, once flag and picture are settled; nothing of the object is used after it.
    if (IsRequesterValid(mParent))
        mParent->SendEvent(kEventGadgetUp, &event);
}

// --- keys ---

int32_t cAIGadgetMultiLineText::HandleKey(const cWString& text, int32_t keyCode, int32_t modifiers) {
    // Releases and read-only text are turned away here, so none of the keys below has an effect on
    // a read-only text, not even the scrolling ones.
    if ((keyCode & kKeyReleased) != 0 || !mEditable)
        return 0;
    const bool shift = (modifiers & kShift) != 0;
    const bool control = (modifiers & kControl) != 0;
    const bool command = (modifiers & kCommand) != 0;
    const int32_t oldLine = mCaret.line;
    // Taken before any edit; the movement keys and Select All use it as the offset of the text's
    // end.
    const int32_t length = TextLength();

    // Caret movements: Shift keeps the anchor.
    int32_t target = -1;
    bool moved = true;
    bool beep = false;
    const auto* line =
        mCaret.line < mLines.Count() ? static_cast<const cAIMultiLineLine*>(mLines[mCaret.line]) : nullptr;
    const int32_t lineStart = line != nullptr ? ParagraphStart(line->paragraph) + line->start : 0;
    switch (keyCode) {
    case kKeyPageUp:
    case kKeyPageDown: {
        const int32_t lastTop =
            mLines.Count() > 0 ? static_cast<const cAIMultiLineLine*>(mLines[mLines.Count() - 1])->y : 0;
        const int32_t step = keyCode == kKeyPageUp ? -VisibleHeight() : VisibleHeight();
        // The page keys move the view and leave the caret where it is. The limit is the top of the
        // last line, so paging can go further than the wheel, which stops when the end of the
        // content reaches the bottom.
        mScrollOffset = std::clamp(mScrollOffset + step, 0, std::max(lastTop, 0));
        UpdateScroller();
        Draw();
        return 0;
    }
    case kKeyEnd:
        target = control ? length : lineStart + (line != nullptr ? line->length : 0);
        break;
    case kKeyHome:
        target = control ? 0 : lineStart;
        break;
    case kKeyLeft:
        if (command)
            target = lineStart;
        else if (mCaret.offset == 0)
            beep = true;
        else
            target = mCaret.offset - 1;
        break;
    case kKeyRight:
        if (command)
            target = lineStart + (line != nullptr ? line->length : 0);
        else if (mCaret.offset >= length)
            beep = true;
        else
            target = mCaret.offset + 1;
        break;
    case kKeyUp:
        if (mCaret.offset == 0) {
            beep = true;
        } else if (mCaret.line == 0) {
            target = 0;
        } else {
            // Up and Down keep the column by counting characters, not pixels. It is cut to the
            // length of the new line and not remembered: from column 8 over a line of 3
            // characters, the caret goes on at column 3.
            const auto* previous = static_cast<const cAIMultiLineLine*>(mLines[mCaret.line - 1]);
            target =
                ParagraphStart(previous->paragraph) + previous->start + std::min(mCaret.offsetInLine, previous->length);
        }
        break;
    case kKeyDown:
        if (mCaret.offset >= length) {
            beep = true;
        } else if (mCaret.line + 1 >= mLines.Count()) {
            target = length;
        } else {
            const auto* next = static_cast<const cAIMultiLineLine*>(mLines[mCaret.line + 1]);
            target = ParagraphStart(next->paragraph) + next->start + std::min(mCaret.offsetInLine, next->length);
        }
        break;
    case kWheelUp:
    case kWheelDown:
        beep = true;
        break;
    default:
        moved = false;
        break;
    }
    if (moved) {
        if (beep) {
            Beep();
            return 0;
        }
        // All movements end here with a valid target; the cases that cannot move have set beep and
        // returned above. Left and Right count from the caret, even when a selection is dropped by
        // the move.
        SetCaretOffset(target, shift);
        KeepCaretVisible(oldLine);
        Draw();
        NotifySelection();
        return 0;
    }

    // A key without text (a letter's virtual key beside its typed character, a function key) does nothing.
    if (text.IsEmpty())
        return 0;
    const char16_t c = text[0];
    // Folds only A to Z, so that the shortcuts work with Shift or Caps Lock too.
    const char16_t letter = (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
    const bool shortcut = control || command;
    const bool hasSelection = mCaret.offset != mAnchor.offset;
    if (c == kEscapeChar && (modifiers & (kShift | kControl | 0x8 | kCommand)) == 0) {
        if (mChild != nullptr && GetActiveInputRequester() == mChild)
            SetActiveInputGadget(nullptr, nullptr);
        EndInput();
        return 0;
    }
    // Tab is not inserted; it is the one key answered with 2 instead of 0.
    if (c == kTabChar)
        return 2;
    // The clipboard shortcuts return straight away because RunContextCommand redraws and notifies
    // by itself.
    if (c == kCutChar || (shortcut && letter == u'x')) {
        RunContextCommand(kMenuCut);
        return 0;
    }
    if (c == kCopyChar || (shortcut && letter == u'c')) {
        RunContextCommand(kMenuCopy);
        return 0;
    }
    if (c == kPasteChar || (shortcut && letter == u'v')) {
        RunContextCommand(kMenuPaste);
        return 0;
    }
    if (c == kSelectAllChar || (shortcut && letter == u'a')) {
        // The caret goes to the end rather than the start, so the view may scroll down there.
        mAnchor = PositionAt(0);
        mCaret = PositionAt(length);
    } else if (c == kWordChar || (shortcut && letter == u'w')) {
        SelectWord();
    } else if (c == kDeleteChar) {
        if (!hasSelection) {
            if (mCaret.offset >= length) {
                Beep();
                return 0;
            }
            // With nothing selected, the next character is selected and then removed like any
            // selection. At the end of a paragraph that character is the line feed, so the next
            // paragraph is joined on.
            mAnchor = PositionAt(mCaret.offset + 1);
        }
        ReplaceSelection(cWString());
    } else if (c == kBackspaceChar) {
        if (!hasSelection) {
            if (mCaret.offset == 0) {
                Beep();
                return 0;
            }
            // The mirror case: at the start of a paragraph the selected character is the line feed
            // before it, and the two paragraphs merge.
            mAnchor = PositionAt(mCaret.offset - 1);
        }
        ReplaceSelection(cWString());
    } else if (c == kEnterChar) {
        ReplaceSelection(cWString(u"\n"));
    } else if (c >= 32) {
        // Inserts the whole string, not just the first character that was tested.
        ReplaceSelection(text);
    } else {
        Beep();
        return 0;
    }
    KeepCaretVisible(oldLine);
    Redraw();
    NotifySelection();
    return 0;
}

// --- context menu ---

void cAIGadgetMultiLineText::FillContextMenu(cAIMenu& menu) const {
    using nBase::nUserInteraction::LocalizedText;
    // Clicks and keys do not select anything in a read-only text, so its single entry copies all
    // of it.
    if (!mEditable) {
        menu.AddItem(LocalizedText(kCopyText), kMenuCopyAll, 0, nullptr, nullptr);
        return;
    }
    const uint32_t disabled = mCaret.offset == mAnchor.offset ? kMenuItemDisabled : 0;
    menu.AddItem(LocalizedText(kCutText), kMenuCut, disabled, nullptr, nullptr);
    menu.AddItem(LocalizedText(kCopyText), kMenuCopy, disabled, nullptr, nullptr);
    menu.AddItem(LocalizedText(kPasteText), kMenuPaste, 0, nullptr, nullptr);
}

// Shared by the menu and the keyboard shortcuts. A read-only text accepts only the copying of
// everything, and an editable one does not know that command.
void cAIGadgetMultiLineText::RunContextCommand(int32_t id) {
    if (!mEditable) {
        if (id == kMenuCopyAll)
            SetClipboardText(GetText());
        return;
    }
    const bool hasSelection = mCaret.offset != mAnchor.offset;
    if (id == kMenuCopy || id == kMenuCut) {
        if (!hasSelection)
            return;
        SetClipboardText(SelectedText());
        if (id == kMenuCopy)
            return;
        // Cut is a copy followed by replacing the selection with nothing, so the clipboard is
        // filled while the selection still exists.
        ReplaceSelection(cWString());
    } else if (id == kMenuPaste) {
        // Line feeds of the clipboard split paragraphs.
        ReplaceSelection(GetClipboardText());
    } else {
        return;
    }
    Redraw();
    NotifySelection();
}

// --- the child requester's events ---

int64_t cAIGadgetMultiLineText::HandleChildEvent(cAIRequester* child, uint32_t code, void* data) {
    // The child goes with its area gadget (removed, or with the parent) and agrees to it: refused, it would stay behind
    // registered as a window of its own, detached from the parent.
    if (code == kEventMayDelete)
        return 1;
    auto* object = static_cast<cAIGadgetMultiLineText*>(cAIRequester::GetUserData(child));
    // The user data is null once the destructor has detached the child, and mChild matches only
    // while the object is tied to this child. Deletion is still acknowledged; other events are
    // left unhandled.
    if (object == nullptr || object->mChild != child)
        return code == kEventChildDeleted ? 1 : 0;
    switch (code) {
    case kEventChildDeleted:
        // Tells the destructor that the child is already being deleted, so it leaves the parent's
        // gadget alone. The object must not be used after the delete.
        object->mChildGoing = true;
        delete object;
        return 1;
    case kEventGadgetDown: {
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        object->Focus();
        if (event == nullptr || event->gadget != kAreaGadgetId)
            return 1;
        if ((event->buttons & 2) != 0) {
            cAIMenu menu;
            object->FillContextMenu(menu);
            const int32_t chosen = menu.Popup(-1);
            // The object may be gone by the time the menu closes; the destructor clears the user
            // data, so the comparison shows whether it still exists.
            if (chosen > 0 && cAIRequester::GetUserData(child) == object)
                object->RunContextCommand(chosen);
            return 1;
        }
        if (object->mEditable) {
            // The area's image is 2 units smaller than the area, which leaves 1 on each side to
            // take off the pointer position.
            const int32_t inset = UiScale(1);
            object->CaretToPoint(int32_t(event->x) - inset, int32_t(event->y) - inset);
            object->mAnchor = object->mCaret;
            // Remembered until the button is released, because held events would otherwise pull
            // the caret back to the pointer and spoil the word selection.
            object->mClickWasDouble = event->doubleClick;
            if (event->doubleClick)
                object->SelectWord();
        }
        object->Draw();
        object->NotifySelection();
        return 1;
    }
    case kEventGadgetUp: {
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        if (event != nullptr && event->gadget == kAreaGadgetId && object->mEditable && !object->mFocused)
            object->Focus();
        object->mClickWasDouble = false;
        return 0;
    }
    case kEventGadgetHeld: {
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        if (event == nullptr || event->gadget != kAreaGadgetId || !object->mEditable || object->mClickWasDouble)
            return 0;
        const int32_t inset = UiScale(1);
        // The anchor stays where the press put it, so the drag stretches the selection from there.
        object->CaretToPoint(int32_t(event->x) - inset, int32_t(event->y) - inset);
        object->Draw();
        object->NotifySelection();
        return 0;
    }
    case kEventScrollMoved:
    case kEventScrollReleased: {
        const auto* event = static_cast<const cAIScrollEvent*>(data);
        if (event == nullptr || event->gadget != kScrollerId)
            return 0;
        // The value comes from the scroller itself, so only the text has to be painted again.
        object->mScrollOffset = event->valueY;
        object->Draw();
        return 0;
    }
    case kEventWheel: {
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        const int32_t delta = event != nullptr ? event->value : 0;
        const int32_t limit = std::max(object->mContentHeight - object->VisibleHeight(), 0);
        // A positive delta moves towards the start, 12 units per step: from 30, a delta of 1 gives
        // 18, and a delta of 3 gives -6, which is clamped to 0.
        object->mScrollOffset = std::clamp(object->mScrollOffset - 12 * delta, 0, limit);
        object->UpdateScroller();
        object->Draw();
        return kTaken;
    }
    case kEventSetContent: {
        const auto* event = static_cast<const cAIMultiLineTextEvent*>(data);
        if (event == nullptr)
            return 0;
        object->SetText(event->text);
        // Old offsets mean nothing in the new text, so both go to the start before Wrap works out
        // their lines.
        object->mCaret.offset = 0;
        object->mAnchor.offset = 0;
        object->Wrap(object->mWrapWidth);
        object->Redraw();
        return 1;
    }
    case kEventGetContent: {
        auto* event = static_cast<cAIMultiLineTextEvent*>(data);
        if (event != nullptr)
            event->text = object->GetText();
        return 1;
    }
    default:
        return 0;
    }
}

// Gets from a gadget id to the object through the first item attached to the gadget. The event
// callback serves as the type mark: a child with another handler is not one of these, and its user
// data must not be cast.
cAIGadgetMultiLineText* cAIGadgetMultiLineText::Find(const cAIRequester* parent, int32_t id) {
    const cAIButton* gadget = cAIRequester::FindGadget(parent, id);
    if (gadget == nullptr || gadget->mAttached.Count() == 0)
        return nullptr;
    auto* child = static_cast<cAIRequester*>(gadget->mAttached[0]);
    if (child->mEventCallback != HandleChildEvent)
        return nullptr;
    return static_cast<cAIGadgetMultiLineText*>(child->mUserData);
}

// --- creation ---

int32_t cAIRequester::AddMultiLineTextPx(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                         const cWString& text, bool editable) {
    // An id already in use is refused, since TextArea's owner is later found and removed by that
    // id.
    if (!IsRequesterValid(this) || FindGadget(this, id) != nullptr)
        return 0;
    // The pointer is not handed to the caller. The object lives through its child's user data and
    // deletes itself when the child or the area goes; Find gets it back by id.
    auto* object = new cAIGadgetMultiLineText(this, id, x, y, width, height, text, editable);
    // Without a child there is nothing that would ever delete the object, so it is freed here.
    if (object->mChild == nullptr) {
        delete object;
        return 0;
    }
    return 1;
}

// Scales the layout rectangle, leaving the caller's unchanged, and turns the result around: the
// pixel version returns 1 for success, this one 0, with kGadgetOpNull for failure.
int32_t cAIRequester::AddMultiLineText(int32_t id, const cIntRect& rect, const cWString& text, bool editable) {
    cIntRect scaled = rect;
    ScaleLayoutRect(scaled);
    return AddMultiLineTextPx(id, scaled.x, scaled.y, scaled.width, scaled.height, text, editable) != 0 ? 0
                                                                                                        : kGadgetOpNull;
}
