/*
 * Exercises the gadget list of a requester through real windows: making gadgets, system gadgets,
 * lookup, hit testing, deletion, and the label, string and choice gadgets. The fixture opens a
 * small frameless window for each test and tears down whatever the registry still holds, so tests
 * may create further windows freely. Drawing is observed in two ways, through a flush handler that
 * records rectangles and through pixels read from the back buffer. The interface scale, the active
 * input gadget and the recorded calls are shared between tests, so each test that uses them sets
 * or resets them itself or relies on the fixture.
 */
#include "gui/gadget_list.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "foundation/wide_string_list.h"
#include "gui/button.h"
#include "gui/choice_bar.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"

namespace {

using R = cAIRequester;

class GadgetListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Frameless, so frame and inner coordinates agree and no frame gadgets are made.
        window = CreateRequesterEx(40, 30, 0, 0, 0x40000E, cWString(), nullptr, 0, 0);
        // The list is static and outlives a test, so it is emptied for each one.
        flushes.clear();
    }
    // The scale is global and goes back to 1 for the next test. The loop ends because deleting a
    // requester takes it out of the registry; a destructor that did not unregister would make it
    // spin forever.
    void TearDown() override {
        SetUiScale(1);
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
    }

    // Makes a gadget and writes its corners directly, both inclusive: 10 to 20 is 11 pixels wide.
    // Nothing is drawn. The id must not be 0, since NewGadget answers null for it and the result
    // is used unchecked.
    cAIButton* Add(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        cAIButton* gadget = NewGadget(window, id);
        gadget->mX1 = x1;
        gadget->mY1 = y1;
        gadget->mX2 = x2;
        gadget->mY2 = y2;
        return gadget;
    }
    // Ids in list order, so that one comparison checks both the content and the order of a list.
    static std::vector<int32_t> Ids(const cPointerArray& list) {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < list.Count(); ++i)
            ids.push_back(static_cast<cAIButton*>(list[i])->mId);
        return ids;
    }
    // Matches the plain function pointer of mFlushHandler, which can carry no fixture instance;
    // this is why the record it fills is static.
    static void RecordFlush(cAIRequester*, int32_t x, int32_t y, int32_t w, int32_t h) {
        flushes.push_back({x, y, w, h});
    }

    cAIRequester* window = nullptr;
    static inline std::vector<std::vector<int32_t>> flushes;
};

// Id 0 is refused and leaves the list untouched, while negative ids are accepted. Serials run on
// by one per gadget, whatever the id.
TEST_F(GadgetListTest, NewGadgetAppendsWithFreshSerials) {
    EXPECT_EQ(NewGadget(window, 0), nullptr);
    EXPECT_EQ(window->mGadgets.Count(), 0);

    cAIButton* a = NewGadget(window, 7);
    cAIButton* b = NewGadget(window, -7);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->mOwner, window);
    EXPECT_EQ(b->mSerial, a->mSerial + 1);
    // Asking for a serial directly continues the same sequence the gadgets draw from.
    EXPECT_EQ(NextGadgetSerial(), b->mSerial + 1);
    EXPECT_EQ(Ids(window->mGadgets), (std::vector<int32_t>{7, -7}));
    EXPECT_EQ(R::FindGadgetBySerial(window, a->mSerial), a);
    EXPECT_EQ(R::FindGadgetBySerial(window, b->mSerial), b);
    EXPECT_EQ(R::FindGadgetBySerial(window, -100), nullptr);

    // The pointer is stale after the delete, so NewGadget has to recognise that the requester is
    // no longer registered instead of reading through it.
    cAIRequester* gone = CreateRequesterEx(10, 10, 0, 0, 0, cWString(), nullptr, 0, 0);
    delete gone;
    EXPECT_EQ(NewGadget(gone, 1), nullptr);
    EXPECT_EQ(NewGadget(nullptr, 1), nullptr);
}

TEST_F(GadgetListTest, NewGadgetEndsTheEntryOfAFieldOfItsWindow) {
    // Both windows count the entries that end through their input handlers.
    static int32_t sEnded = 0;
    sEnded = 0;
    // Captures nothing, so it converts to the handler's function pointer type; the counter has to
    // be static for that.
    const auto countEnd = [](cAIRequester*, cAIButton*, int32_t) -> int64_t {
        ++sEnded;
        return 0;
    };
    cAIButton* field = NewGadget(window, 1);
    // A text record is what makes a gadget a field; the plain gadget below has none.
    field->mText = new cAITextRecord;
    cAIButton* plain = NewGadget(window, 2);
    cAIRequester* other = CreateRequesterEx(10, 10, 0, 0, 0x40000E, cWString(), nullptr, 0, 0);
    window->mInputHandler = countEnd;
    other->mInputHandler = countEnd;
    struct cCase {
        const char* what;
        cAIRequester* requester;
        cAIButton* gadget;
        int32_t ended;
    };
    // An entry ends when the active gadget has text and its requester is the window that gets the
    // new gadget. In the other cases the active gadget must stay as it was.
    const cCase cases[] = {
        {"nothing edited", nullptr, nullptr, 0},
        {"a field of this window", window, field, 1},
        {"a field of another window", other, field, 0},
        {"an input gadget without text", window, plain, 0},
    };
    // Counts up so that each case adds a gadget under an id of its own.
    int32_t id = 10;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        sEnded = 0;
        SetActiveInputGadget(c.requester, c.gadget);
        EXPECT_NE(NewGadget(window, ++id), nullptr);
        EXPECT_EQ(sEnded, c.ended);
        EXPECT_EQ(GetActiveInputGadget(), c.ended != 0 ? nullptr : c.gadget);
    }
    // The last case leaves the plain gadget active; the shared pointer is cleared before teardown
    // deletes it.
    SetActiveInputGadget(nullptr, nullptr);
}

// Ids follow a fixed list order, not the order of the mask bits: 0x13 has bits 0, 1 and 4 and
// gives -2, -3, -4, yet in the full mask -4 comes last. Bit 2 alone (0x4) makes no gadget. The
// cases run on one window without a delete between them, so a call must replace the previous set.
TEST_F(GadgetListTest, SystemGadgetsComeFromTheMaskInTheirOwnOrder) {
    struct cCase {
        uint32_t mask;
        std::vector<int32_t> ids;
    };
    const cCase cases[] = {
        {0x0, {}}, {0x4, {}}, {0x1FF, {-2, -3, -7, -5, -6, -9, -10, -4}}, {0x13, {-2, -3, -4}}, {0x1A0, {-5, -9, -10}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask 0x" << std::hex << c.mask);
        R::CreateSystemGadgets(window, c.mask);
        EXPECT_EQ(Ids(window->mSystemGadgets), c.ids);
    }
    R::DeleteSystemGadgets(window);
    EXPECT_EQ(window->mSystemGadgets.Count(), 0);
}

// An ordinary gadget may share its id with a system gadget. Lookup then answers the system one,
// while deletion takes the ordinary one, so a found gadget is not necessarily the one DeleteGadget
// removes.
TEST_F(GadgetListTest, FindPrefersSystemGadgetsAndDeleteTakesTheOrdinaryOne) {
    R::CreateSystemGadgets(window, 0x3);
    cAIButton* system = R::FindGadget(window, -3);
    ASSERT_NE(system, nullptr);
    cAIButton* ordinary = NewGadget(window, -3);
    NewGadget(window, 4);

    EXPECT_EQ(R::FindGadget(window, -3), system);
    EXPECT_EQ(R::FindGadget(nullptr, -3), nullptr);
    EXPECT_EQ(R::FindGadget(window, 99), nullptr);
    EXPECT_EQ(R::FindGadgetBySerial(window, system->mSerial), system);

    EXPECT_TRUE(R::DeleteGadget(window, -3));
    EXPECT_EQ(Ids(window->mGadgets), std::vector<int32_t>{4});
    EXPECT_EQ(R::FindGadget(window, -3), system);
    // System gadgets are not searched by DeleteGadget.
    EXPECT_FALSE(R::DeleteGadget(window, -2));
    EXPECT_EQ(Ids(window->mSystemGadgets), (std::vector<int32_t>{-2, -3}));
    EXPECT_FALSE(R::DeleteGadget(nullptr, 4));
    (void)ordinary;

    // Empties the ordinary list and leaves both system gadgets alone.
    R::DeleteGadgets(window);
    EXPECT_EQ(window->mGadgets.Count(), 0);
    EXPECT_EQ(window->mSystemGadgets.Count(), 2);
}

// A point hits when x1 < x <= x2, and likewise for y. With corners 10 and 20, 11 and 20 hit while
// 10 and 21 miss.
TEST_F(GadgetListTest, HitTestingExcludesTheLeftAndTopEdges) {
    Add(1, 10, 10, 20, 20);
    struct cCase {
        int32_t x, y;
        int32_t id; // 0: nothing hit
    };
    const cCase cases[] = {
        {10, 15, 0}, {15, 10, 0}, {11, 11, 1}, {20, 20, 1}, {21, 15, 0}, {15, 21, 0}, {20, 11, 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        cAIButton* hit = R::GadgetAt(window, c.x, c.y);
        EXPECT_EQ(hit != nullptr ? hit->mId : 0, c.id);
    }
    EXPECT_EQ(R::GadgetAt(nullptr, 15, 15), nullptr);
}

// Later gadgets lie above earlier ones, so the search has to prefer the end of the list.
TEST_F(GadgetListTest, HitTestingFindsTheTopmostGadget) {
    Add(1, 0, 0, 30, 30);
    cAIButton* later = Add(2, 5, 5, 25, 25);
    EXPECT_EQ(R::GadgetAt(window, 10, 10)->mId, 2);
    EXPECT_EQ(R::GadgetAt(window, 28, 28)->mId, 1);

    // A pointer-transparent gadget lets the one below take the hit.
    later->mFlags |= cAIButton::kPointerTransparent;
    EXPECT_EQ(R::GadgetAt(window, 10, 10)->mId, 1);

    // System gadgets lie above every ordinary gadget.
    R::CreateSystemGadgets(window, 0x1);
    // Placed by hand over the same corner; 13,13 is one pixel past its inclusive corner at 12 and
    // falls through to gadget 1.
    cAIButton* title = R::FindGadget(window, -2);
    title->mX1 = 0;
    title->mY1 = 0;
    title->mX2 = 12;
    title->mY2 = 12;
    EXPECT_EQ(R::GadgetAt(window, 10, 10), title);
    EXPECT_EQ(R::GadgetAt(window, 13, 13)->mId, 1);
}

TEST_F(GadgetListTest, DeleteGadgetErasesItFromAnOpenWindow) {
    window->mFlushHandler = RecordFlush;
    window->mBackgroundColor = 0xFF102030;
    // The same colour as 0xFF102030 in the pixel's member order: blue 0x30, green 0x20, red 0x10,
    // alpha 0xFF.
    const cRGBAPixel background{0x30, 0x20, 0x10, 0xFF};
    const cRGBAPixel ink{1, 2, 3, 4};
    cRGBABlock* image = window->mBackBuffer;
    // Filling the whole buffer with another colour lets the check below tell erased pixels from
    // untouched ones.
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            image->At(x, y) = ink;

    // Partly outside the back buffer: the erase stays inside it.
    Add(3, 30, 5, 45, 8);
    ASSERT_TRUE(R::DeleteGadget(window, 3));
    // The flush carries the gadget's full rectangle, 45 - 30 + 1 = 16 by 8 - 5 + 1 = 4, although
    // the buffer ends at column 39 and just ten columns change.
    EXPECT_EQ(flushes, (std::vector<std::vector<int32_t>>{{30, 5, 16, 4}}));
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x) {
            const bool inside = x >= 30 && y >= 5 && y <= 8;
            ASSERT_EQ(image->At(x, y), inside ? background : ink) << x << "," << y;
        }

    // A label outside the gadget is erased by a redraw first: a second flush.
    flushes.clear();
    cAIButton* labelled = Add(4, 0, 0, 3, 3);
    labelled->mLabel = cWString(u"Size");
    labelled->mLabelFlags = 0x2;
    ASSERT_TRUE(R::DeleteGadget(window, 4));
    EXPECT_EQ(flushes.size(), 2u);
}

// Each case removes one condition for drawing; the record must still go, without a flush.
TEST_F(GadgetListTest, DeleteGadgetOnlyRemovesTheRecordWhenNothingIsShown) {
    window->mFlushHandler = RecordFlush;
    struct cCase {
        const char* what;
        bool open, collapsed, dropBuffer;
    };
    const cCase cases[] = {
        {"closed", false, false, false},
        {"collapsed", true, true, false},
        {"no back buffer", true, false, true},
    };
    cRGBABlock* buffer = window->mBackBuffer;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        window->mOpen = c.open;
        window->mCollapsed = c.collapsed;
        window->mBackBuffer = c.dropBuffer ? nullptr : buffer;
        Add(5, 0, 0, 10, 10);
        EXPECT_TRUE(R::DeleteGadget(window, 5));
        EXPECT_TRUE(flushes.empty());
        EXPECT_EQ(window->mGadgets.Count(), 0);
    }
    // The last case left the window without its buffer, so its normal state is put back before
    // teardown.
    window->mBackBuffer = buffer;
    window->mOpen = true;
    window->mCollapsed = false;
}

// Has to be called after SetUiScale, so that the expected height is measured under the scale the
// gadget was made with.
int32_t LineHeight() {
    InitTextRenderer();
    return GetTextRendererAscent() + GetTextRendererDescent();
}

cWStringList ItemList(std::initializer_list<const char16_t*> texts) {
    cWStringList items;
    for (const char16_t* text : texts)
        items.Append(cWString(text));
    return items;
}

// A size of 0 asks for a fit, separately for width and height: 40 by 0 keeps the width and fits
// the height. Fitted width is the text plus 8 pixels per scale step, fitted height the line plus
// 2.
TEST_F(GadgetListTest, LabelGadgetFitsItsTextUnlessSizesAreGiven) {
    window->mFlushHandler = RecordFlush;
    const cWString label(u"Opacity");
    const int32_t t = MeasureText(label.Text(), label.Length());
    struct cCase {
        int32_t scale, width, height;
        int32_t wantWidth, wantHeight; // -1: fitted
    };
    const cCase cases[] = {
        {1, 0, 0, -1, -1}, {2, 0, 0, -1, -1}, {1, 40, 0, 40, -1}, {1, 0, 9, -1, 9}, {2, 33, 12, 33, 12},
    };
    int32_t id = 10;
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " size " << c.width << "x" << c.height);
        SetUiScale(c.scale);
        flushes.clear();
        cAIButton* gadget = NewLabelGadget(window, ++id, 6, 4, c.width, c.height, label);
        ASSERT_NE(gadget, nullptr);
        // Measured again per case, because the scale may have changed the font since the last one.
        const int32_t width = c.wantWidth >= 0 ? c.wantWidth : MeasureText(label.Text(), label.Length()) + 8 * c.scale;
        const int32_t height = c.wantHeight >= 0 ? c.wantHeight : LineHeight() + 2;
        EXPECT_EQ(gadget->mX1, 6);
        EXPECT_EQ(gadget->mY1, 4);
        EXPECT_EQ(gadget->mX2 - gadget->mX1 + 1, width);
        EXPECT_EQ(gadget->mY2 - gadget->mY1 + 1, height);
        EXPECT_EQ(gadget->mLabel, label);
        EXPECT_EQ(gadget->mLabelFlags, cAIButton::kLabelLeftOutside);
        EXPECT_EQ(R::FindGadget(window, id), gadget);
        // Drawn and shown: the flushes start with the gadget's rectangle.
        ASSERT_FALSE(flushes.empty());
        EXPECT_EQ(flushes[0], (std::vector<int32_t>{6, 4, width, height}));
    }
    SetUiScale(1);
    // A text that measured nothing would make the fitted widths above prove little.
    EXPECT_GT(t, 0);
    EXPECT_EQ(NewLabelGadget(window, 0, 0, 0, 0, 0, label), nullptr);
}

// Width 30 from x 3 ends at 32, as corners are inclusive. A height of 0 becomes the line height
// plus 2 * (scale + 1), so scale 2 adds 6 pixels. Margins grow with the scale, a given height does
// not.
TEST_F(GadgetListTest, StringGadgetGetsAFreshTextRecord) {
    window->mFlushHandler = RecordFlush;
    struct cCase {
        int32_t scale, height;
        int32_t wantHeight; // -1: from the font
    };
    const cCase cases[] = {{1, 0, -1}, {2, 0, -1}, {1, 19, 19}, {3, 25, 25}};
    int32_t id = 20;
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " height " << c.height);
        SetUiScale(c.scale);
        flushes.clear();
        cAIButton* gadget = NewStringGadget(window, ++id, 3, 7, 30, c.height, cWString(u"12.5"));
        ASSERT_NE(gadget, nullptr);
        const int32_t height = c.wantHeight >= 0 ? c.wantHeight : LineHeight() + 2 * (c.scale + 1);
        EXPECT_EQ(gadget->mX1, 3);
        EXPECT_EQ(gadget->mX2, 32);
        EXPECT_EQ(gadget->mY1, 7);
        EXPECT_EQ(gadget->mY2, 7 + height - 1);
        EXPECT_EQ(gadget->mFlags, 0x180u);
        EXPECT_EQ(gadget->mLabelFlags, cAIButton::kLabelLeftOutside);
        ASSERT_NE(gadget->mText, nullptr);
        EXPECT_EQ(gadget->mText->mText, u"12.5");
        EXPECT_EQ(gadget->mText->mFlags, 0u);
        EXPECT_EQ(gadget->mText->mLeftMargin, 4 * c.scale);
        EXPECT_EQ(gadget->mText->mTopMargin, 3 * c.scale);
        EXPECT_EQ(gadget->mText->mCaret, -1);
        EXPECT_EQ(gadget->mText->mKeyFilter, nullptr);
        ASSERT_FALSE(flushes.empty());
        EXPECT_EQ(flushes[0], (std::vector<int32_t>{3, 7, 30, height}));
    }
    SetUiScale(1);
    EXPECT_EQ(NewStringGadget(window, 0, 0, 0, 10, 0, cWString()), nullptr);
}

// Change-callback records: the index the gadget held when its owner was told.
struct cChoiceCall {
    cAIRequester* window;
    int32_t id;
    int32_t index;
};
// Kept across tests, so each test that reads it clears it first.
std::vector<cChoiceCall> gChoiceCalls;
// Asks for the index at the moment of the call, which shows that the new index is stored before
// the owner is told.
void RecordChoice(cAIRequester* window, cAIButton* gadget) {
    gChoiceCalls.push_back({window, gadget->mId, GetChoiceIndex(gadget)});
}
// Records first, because the gadget is gone after the deletion.
void RemoveChoiceGadget(cAIRequester* window, cAIButton* gadget) {
    RecordChoice(window, gadget);
    R::DeleteGadget(window, gadget->mId);
}

TEST_F(GadgetListTest, ChoiceGadgetIsBoundAndLaidOut) {
    gChoiceCalls.clear();
    const cWStringList items = ItemList({u"One", u"Two", u"Three", u"Four", u"Five"});
    cAIButton* gadget = NewChoiceGadget(window, 4, 2, 3, 250, 17, 4, items, RecordChoice, 0x2);
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(gadget->mX1, 2);
    EXPECT_EQ(gadget->mY1, 3);
    EXPECT_EQ(gadget->mX2, 251);
    EXPECT_EQ(gadget->mY2, 19);
    EXPECT_EQ(gadget->mFlags, 0x808u);
    EXPECT_EQ(gadget->mChoiceCallback, RecordChoice);
    EXPECT_EQ(gadget->mUserCallback, cAIChoiceBar::Press);
    cAIChoiceBar* bar = gadget->mChoice;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->mRequester, window);
    EXPECT_EQ(bar->mGadget, gadget);
    EXPECT_EQ(bar->mItems.Count(), 5);
    EXPECT_EQ(bar->mItems[4], u"Five");
    // The bar adds 0x10 to the style 0x2 that was passed in.
    EXPECT_EQ(bar->mStyle, 0x12);
    // 250 - 44 leaves room for three tabs of 69; the current tab 4 is brought into view.
    EXPECT_EQ(bar->mTabWidth, 69);
    EXPECT_EQ(bar->mFirstVisible, 2);
    EXPECT_EQ(bar->mLastVisible, 4);
    EXPECT_TRUE(gChoiceCalls.empty());

    EXPECT_EQ(GetChoiceIndex(gadget), 4);
    // The position counts from the gadget's left edge, here at 2 in the window. Tabs start at 22,
    // so 21 is no tab, 22 is the first visible tab and 22 + 69 = 91 the first pixel of the next.
    EXPECT_EQ(GetChoiceIndexAt(window, gadget, 21), -1);
    EXPECT_EQ(GetChoiceIndexAt(window, gadget, 22), 2);
    EXPECT_EQ(GetChoiceIndexAt(window, gadget, 22 + 69), 3);

    EXPECT_EQ(NewChoiceGadget(window, 0, 0, 0, 10, 10, 0, items, nullptr, 0), nullptr);
    cAIButton* plain = NewGadget(window, 9);
    // Gadgets without a bar must be tolerated: queries answer -1 and setters 0.
    EXPECT_EQ(GetChoiceIndex(plain), -1);
    EXPECT_EQ(GetChoiceIndex(nullptr), -1);
    EXPECT_EQ(GetChoiceIndexAt(window, plain, 5), -1);
    EXPECT_EQ(SetChoiceIndex(window, plain, 1), 0);
    EXPECT_EQ(SetChoiceItems(window, plain, 1, items), 0);
    // The gadget frees its bar (the sanitizer reports a leak otherwise).
    EXPECT_TRUE(R::DeleteGadget(window, 4));
}

TEST_F(GadgetListTest, SettingTheIndexOrItemsLaysOutAndTellsTheOwner) {
    gChoiceCalls.clear();
    // A window wide enough for the bar.
    window = CreateRequesterEx(260, 20, 0, 0, 0x40000E, cWString(), nullptr, 0, 0);
    cAIButton* gadget =
        NewChoiceGadget(window, 4, 0, 0, 250, 17, 0, ItemList({u"a", u"b", u"c", u"d", u"e", u"f"}), RecordChoice, 0x2);
    ASSERT_NE(gadget, nullptr);
    cAIChoiceBar* bar = gadget->mChoice;
    ASSERT_EQ(bar->mLastVisible, 2);

    // The bar is shown again: the third visible tab (x 160 .. 228) turns from another tab into the current one.
    auto probe = [&] {
        // Packs the pixel as alpha, red, green, blue from the top byte down, the form
        // GetSchemeColor returns.
        const cRGBAPixel p = window->mBackBuffer->At(225, 8);
        return (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
    };
    // Draws the starting state, so the probe has a known colour to change from.
    bar->Draw();
    EXPECT_EQ(probe(), GetSchemeColor(37));
    // Tab 5 comes into view as the last of 3 to 5, which puts it in the third visible place under
    // the probe.
    EXPECT_EQ(SetChoiceIndex(window, gadget, 5), 1);
    EXPECT_EQ(probe(), GetSchemeColor(38));
    EXPECT_EQ(bar->mCurrent, 5);
    EXPECT_EQ(bar->mFirstVisible, 3);
    EXPECT_EQ(bar->mLastVisible, 5);
    ASSERT_EQ(gChoiceCalls.size(), 1u);
    EXPECT_EQ(gChoiceCalls[0].window, window);
    EXPECT_EQ(gChoiceCalls[0].id, 4);
    EXPECT_EQ(gChoiceCalls[0].index, 5);

    // Fewer items than the array holds: the array is kept; the range follows the new list.
    const cWString* storage = bar->mItems.Items();
    EXPECT_EQ(SetChoiceItems(window, gadget, 1, ItemList({u"x", u"y"})), 1);
    EXPECT_EQ(bar->mItems.Items(), storage);
    EXPECT_EQ(bar->mItems.Count(), 2);
    EXPECT_EQ(bar->mItems[1], u"y");
    EXPECT_EQ(bar->mCurrent, 1);
    EXPECT_EQ(bar->mAllFit, 1);
    EXPECT_EQ(bar->mFirstVisible, 0);
    EXPECT_EQ(bar->mLastVisible, 1);
    ASSERT_EQ(gChoiceCalls.size(), 2u);
    EXPECT_EQ(gChoiceCalls[1].index, 1);

    // More items than before; the current one is brought into view.
    cWStringList many;
    for (int32_t i = 0; i < 30; ++i)
        many.Append(cWString::Format(u"Page %d", i));
    EXPECT_EQ(SetChoiceItems(window, gadget, 20, many), 1);
    EXPECT_EQ(bar->mItems.Count(), 30);
    EXPECT_EQ(bar->mItems[29], u"Page 29");
    EXPECT_EQ(bar->mLastVisible, 20);
    EXPECT_EQ(gChoiceCalls.size(), 3u);

    // An owner may remove the gadget from its change callback.
    gadget->mChoiceCallback = RemoveChoiceGadget;
    // SetChoiceIndex must still answer 1 when the callback has deleted the gadget, so it may not
    // touch gadget or bar after telling the owner. Both pointers are stale from here on.
    EXPECT_EQ(SetChoiceIndex(window, gadget, 3), 1);
    EXPECT_EQ(R::FindGadget(window, 4), nullptr);
    EXPECT_EQ(gChoiceCalls.size(), 4u);
}

} // namespace
