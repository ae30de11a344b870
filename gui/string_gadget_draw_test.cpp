/*
 * Checks the layout and painting of text fields by drawing into a real requester's back buffer and
 * reading pixels back. The fixture builds one field and registers a listener that records each
 * notice. The active gadget, anchor, listeners, colours and scale are global, so TearDown puts
 * them back for the next test. Expected text positions are computed with the same text measuring
 * that the drawing uses, not written as fixed pixel numbers.
 */
#include "gui/string_gadget_draw.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "config/localisation.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/gadget_painter.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/internal/test_helpers.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace {

using B = cAIButton;

// A negative end means the end of the text. Nothing is clamped, so the range must lie inside the
// text.
int32_t MeasureRange(const cWString& text, int32_t from = 0, int32_t to = -1) {
    if (to < 0)
        to = text.Length();
    return MeasureText(text.Text() + from, to - from);
}

// One recorded call of the selection listener.
struct cNotice {
    B* gadget;
    int32_t start, length;
};
// Global because the listener below is a plain function without an object and so cannot reach the
// fixture.
std::vector<cNotice> gNotices;

// A frameless open requester with the shipped font at scale 1 and one text field at (10, 10) - (69, 29).
class StringGadgetDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetText(30, "DejaVu Sans\nLiberation Sans");
        SetText(31, "12");
        SetUiScale(1);
        // Drops a renderer left by an earlier test, so that InitTextRenderer below starts from the
        // texts and scale set here.
        ReleaseTextRenderer();
        GetColorScheme().ResetToDefaults();
        window = CreateRequesterEx(80, 40, 0, 0, 0x40000E, cWString(), nullptr, 0, 0);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(InitTextRenderer());
        field = std::make_unique<B>(window, 7);
        field->mFlags = B::kIsTextField;
        field->mX1 = 10;
        field->mY1 = 10;
        field->mX2 = 69;
        field->mY2 = 29;
        field->mText = new cAITextRecord;
        gNotices.clear();
        // The lambda captures nothing, which is what lets it convert to the function pointer in
        // cAISelectionListener.
        GetSelectionListeners().push_back({[](void*, B* g, int32_t start, int32_t length) {
                                               gNotices.push_back({g, start, length});
                                           },
                                           nullptr});
    }
    void TearDown() override {
        // Comes before the field is freed; otherwise the active gadget would be a dangling
        // pointer.
        SetActiveInputGadget(nullptr, nullptr);
        SetStringGadgetAnchor(-1);
        GetSelectionListeners().clear();
        field.reset();
        // Ends only because deleting a requester takes it out of the registry.
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        GetColorScheme().ResetToDefaults();
        SetUiScale(1);
        ReleaseTextRenderer();
    }

    cAITextRecord& Record() { return *field->mText; }
    uint32_t At(int32_t x, int32_t y) const { return Argb(window->mBackBuffer->At(x, y)); }
    // The same vertical centring as in DrawStringGadget, for the field's rows 10 to 29.
    static int32_t LineTop() { return (10 + 29 - GetTextRendererAscent() - GetTextRendererDescent()) / 2; }
    // True when every pixel of the columns x1..x2 over the text's rows has the colour.
    bool Plain(int32_t x1, int32_t x2, uint32_t color) const {
        // Rows 12 to 27 are the text's clip area at scale 1: the border and a one-pixel gap are
        // left out.
        for (int32_t y = 12; y <= 27; ++y)
            for (int32_t x = x1; x <= x2; ++x)
                if (At(x, y) != color)
                    return false;
        return true;
    }

    cAIRequester* window = nullptr;
    std::unique_ptr<B> field;
};

TEST_F(StringGadgetDrawTest, LayoutRefusesUnusableFieldsAndSetsInsets) {
    // Two fields end at -1, just left of and above the requester; two start at 80 and 40, the
    // first column and row beyond it; two have their edges swapped.
    const struct {
        int32_t x1, y1, x2, y2;
    } unusable[] = {{-20, 10, -1, 29}, {10, -20, 69, -1}, {80, 10, 90, 29},
                    {10, 40, 69, 50},  {69, 10, 10, 29},  {10, 29, 69, 10}};
    for (const auto& r : unusable) {
        field->mX1 = r.x1;
        field->mY1 = r.y1;
        field->mX2 = r.x2;
        field->mY2 = r.y2;
        EXPECT_FALSE(LayoutStringGadget(window, field.get())) << r.x1 << ", " << r.y1 << " - " << r.x2 << ", " << r.y2;
    }
    // Never gets a text record, which is reason enough for the layout to refuse it.
    B bare(window, 8);
    bare.mX2 = 20;
    bare.mY2 = 10;
    EXPECT_FALSE(LayoutStringGadget(window, &bare));

    field->mX1 = 10;
    field->mY1 = 10;
    field->mX2 = 69;
    field->mY2 = 29;
    // The insets of 4 and 3 units become 8 and 6 pixels at scale 2.
    SetUiScale(2);
    EXPECT_TRUE(LayoutStringGadget(window, field.get()));
    EXPECT_EQ(Record().mLeftMargin, 8);
    EXPECT_EQ(Record().mTopMargin, 6);
}

TEST_F(StringGadgetDrawTest, LayoutScrollsToKeepTheCaretVisible) {
    const cWString text(u"0123456789abcdefghij");
    Record().mText = text;
    // 59 pixels between the edges less a margin of 4 on both sides leaves 51. The assertion after
    // it makes sure the text is too wide, as a text that fits would never scroll.
    const int32_t available = (69 - 10) - 2 * 4;
    ASSERT_GT(MeasureRange(text), available);

    // Inactive: scrolled home.
    Record().mScroll = 5;
    ASSERT_TRUE(LayoutStringGadget(window, field.get()));
    EXPECT_EQ(Record().mScroll, 0);

    // Caret at the end: the least scrolling that shows the characters up to the caret.
    Record().mCaret = text.Length();
    ASSERT_TRUE(LayoutStringGadget(window, field.get()));
    const int32_t first = Record().mScroll;
    EXPECT_GT(first, 0);
    // The two width checks together pin down the least scrolling: from this character on the text
    // fits, from one earlier it does not.
    EXPECT_LE(MeasureRange(text, first), available);
    EXPECT_GT(MeasureRange(text, first - 1), available);
    // A caret exactly at the text's length is valid, and scrolling alone is not reported.
    EXPECT_TRUE(gNotices.empty());

    // Never past the caret; a short text is never scrolled.
    Record().mCaret = 2;
    ASSERT_TRUE(LayoutStringGadget(window, field.get()));
    // The view had scrolled past character 2, so the caret pulls it back and becomes the first
    // visible position.
    EXPECT_EQ(Record().mScroll, 2);
    Record().mText = u"short";
    Record().mCaret = 5;
    ASSERT_TRUE(LayoutStringGadget(window, field.get()));
    EXPECT_EQ(Record().mScroll, 0);

    // A caret beyond the text comes back to its end, and the listeners hear of it.
    Record().mCaret = 9;
    ASSERT_TRUE(LayoutStringGadget(window, field.get()));
    EXPECT_EQ(Record().mCaret, 5);
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].gadget, field.get());
    EXPECT_EQ(gNotices[0].start, 5);
    // The field is not active, so the notice carries the caret alone with length 0.
    EXPECT_EQ(gNotices[0].length, 0);

    // The active field keeps the start of its selection in view.
    Record().mText = text;
    Record().mCaret = text.Length();
    SetActiveInputGadget(window, field.get());
    // The caret at the end alone would scroll as far as before; the anchor brings the scroll back
    // to 1.
    SetStringGadgetAnchor(1);
    ASSERT_TRUE(LayoutStringGadget(window, field.get()));
    EXPECT_EQ(Record().mScroll, 1);
}

TEST_F(StringGadgetDrawTest, BackgroundBorderAndTextColour) {
    // Each text colour used here has one channel at 0xff and the others at 0x80, so the leading
    // channel shows which colour was chosen: green for read-only, red for the scheme's default,
    // blue for the record's own.
    GetColorScheme().mColors[18] = 0xff80ff80;
    GetColorScheme().mColors[19] = 0xffff8080;
    window->mBackgroundColor = 0xff000000;
    // The third case shows that read-only wins over the record's own colour. In the last one edge
    // and inside are equal, because a field with kBackground has no border.
    const struct {
        uint32_t gadgetFlags, recordFlags, textColor;
        uint32_t edge, inside; // at (30, 10) and (30, 11)
        int channel;           // 0 blue, 1 green, 2 red: the channel that leads the text colour
    } cases[] = {
        {B::kIsTextField, 0, 0, GetSchemeColor(16), GetSchemeColor(20), 2},
        {B::kIsTextField, 0, 0xff8080ff, GetSchemeColor(16), GetSchemeColor(20), 0},
        {B::kIsTextField, cAITextRecord::kReadOnly, 0xff8080ff, GetSchemeColor(16), GetSchemeColor(20), 1},
        {B::kIsTextField | B::kBackground, 0, 0, 0xff000000, 0xff000000, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << c.gadgetFlags << " record 0x" << c.recordFlags);
        field->mFlags = c.gadgetFlags;
        Record().mFlags = c.recordFlags;
        Record().mTextColor = c.textColor;
        Record().mText = u"MMMM";
        DrawStringGadget(window, field.get());
        EXPECT_EQ(At(30, 10), c.edge);
        // Row 11 lies between the border and the text's clip, which begins at row 12, so no glyph
        // can cover this pixel.
        EXPECT_EQ(At(30, 11), c.inside);
        EXPECT_EQ(At(69, 29), c.edge);
        // Glyph edges are blended with the background, so the test takes the strongest value of
        // each channel instead of looking for an exact colour.
        int32_t most[3] = {0, 0, 0};
        for (int32_t y = 12; y <= 27; ++y) {
            for (int32_t x = 12; x <= 67; ++x) {
                const cRGBAPixel p = window->mBackBuffer->At(x, y);
                most[0] = std::max(most[0], int32_t(p.b));
                most[1] = std::max(most[1], int32_t(p.g));
                most[2] = std::max(most[2], int32_t(p.r));
            }
        }
        EXPECT_GT(most[c.channel], 0xc0);
    }
}

TEST_F(StringGadgetDrawTest, ProtectedFieldShowsOneAsteriskPerCharacter) {
    const uint32_t zero = 0;
    // Both drawings start from the same cleared buffer, so any difference comes from the field
    // itself.
    window->mBackBuffer->Fill(&zero);
    Record().mText = u"***";
    DrawStringGadget(window, field.get());
    cRGBABlock stars(1, 1);
    // The first picture must be copied before the buffer is cleared and drawn again.
    stars.Assign(*window->mBackBuffer);
    window->mBackBuffer->Fill(&zero);
    Record().mText = u"abc";
    Record().mFlags = cAITextRecord::kNoCopy;
    DrawStringGadget(window, field.get());
    int32_t differences = 0;
    for (int32_t y = 0; y < stars.Height(); ++y)
        for (int32_t x = 0; x < stars.Width(); ++x)
            differences += stars.At(x, y) != window->mBackBuffer->At(x, y);
    EXPECT_EQ(differences, 0);
}

TEST_F(StringGadgetDrawTest, SecondTextFollowsTheVisibleText) {
    const uint32_t face = GetSchemeColor(20);
    Record().mText = u"12";
    // The field's left edge, the margin and the text's width: the first column after the text,
    // where the suffix has to begin.
    const int32_t end = 10 + 4 + MeasureRange(Record().mText);
    DrawStringGadget(window, field.get());
    EXPECT_FALSE(Plain(14, end - 1, face));
    EXPECT_TRUE(Plain(end, 67, face));
    Record().mSuffix = u" px";
    DrawStringGadget(window, field.get());
    // The suffix begins with a space, so the test looks for ink anywhere up to the clip's edge,
    // not right at its start.
    EXPECT_FALSE(Plain(end, 67, face));
}

TEST_F(StringGadgetDrawTest, ActiveFieldShowsItsSelectionAndABlinkingCaret) {
    const uint32_t face = GetSchemeColor(20), text = GetSchemeColor(19), border = GetSchemeColor(16);
    const cWString content(u"WWWWWW");
    Record().mText = content;
    Record().mCaret = 3;
    // Caret 3 stands before the fourth character, so its bar begins where the first three end.
    const int32_t caretX = 10 + 4 + MeasureRange(content, 0, 3);
    const int32_t top = LineTop();

    // Inactive: no caret and no selection, whatever the record holds.
    SetStringGadgetAnchor(0);
    Record().mLastEditTime = nOS::GetTime();
    DrawStringGadget(window, field.get());
    // Row 10 is the top border, which neither text nor selection box reaches, so a change of
    // colour there can only be the caret.
    EXPECT_EQ(At(caretX, 10), border);
    EXPECT_EQ(At(14, top + 1), face);

    // Active: the selection from the anchor to the caret is a box in the text colour; the caret bar is on for the
    // first half second after an edit, from the top to the bottom of the field.
    SetActiveInputGadget(window, field.get());
    DrawStringGadget(window, field.get());
    EXPECT_EQ(At(14, top + 1), text);
    // The last column of the selection box; the caret bar begins one pixel further right.
    EXPECT_EQ(At(caretX - 1, top + 1), text);
    EXPECT_EQ(At(caretX, 10), 0xff000000u);
    EXPECT_EQ(At(caretX, 29), 0xff000000u);
    // At scale 1 the bar is one pixel wide, so the next column shows the border again.
    EXPECT_EQ(At(caretX + 1, 10), border);

    // Off in the second half second; without an anchor no selection.
    SetStringGadgetAnchor(-1);
    // 0.75 s lies in the middle of the off phase, which leaves a slow run a quarter of a second
    // before the caret returns at 1.0 s. The 1.2 s below falls in the next on phase, which lasts
    // until 1.5 s.
    Record().mLastEditTime = nOS::GetTime() - 0.75;
    DrawStringGadget(window, field.get());
    EXPECT_EQ(At(caretX, 10), border);
    EXPECT_EQ(At(14, top + 1), face);
    Record().mLastEditTime = nOS::GetTime() - 1.2;
    DrawStringGadget(window, field.get());
    EXPECT_EQ(At(caretX, 10), 0xff000000u);

    // A scrolled field shows the caret where its character is drawn.
    Record().mText = u"WWWWWWWWWWWWWWWW";
    Record().mCaret = 16;
    Record().mLastEditTime = nOS::GetTime();
    DrawStringGadget(window, field.get());
    const int32_t scroll = Record().mScroll;
    ASSERT_GT(scroll, 0);
    // Measured from the first visible character: the full width of all sixteen would lie far
    // outside the field.
    const int32_t scrolledX = 10 + 4 + MeasureRange(Record().mText, scroll, 16);
    EXPECT_EQ(At(scrolledX, 10), 0xff000000u);
}

TEST_F(StringGadgetDrawTest, PainterUsesTheFieldDrawing) {
    Record().mText = u"MMMM";
    // Without a label, any ink found below must come from the field's text.
    field->mLabel = cWString();
    // Goes through the general gadget painter, which must give the same border, face and text as
    // calling DrawStringGadget directly.
    DrawGadget(window, field.get());
    EXPECT_EQ(At(30, 10), GetSchemeColor(16));
    EXPECT_EQ(At(30, 11), GetSchemeColor(20));
    EXPECT_FALSE(Plain(14, 30, GetSchemeColor(20)));
}

} // namespace
