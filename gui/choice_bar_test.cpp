/*
 * Checks the choice bar in two ways: by reading its layout fields and the pixels it paints, and by
 * feeding it mouse input. The first fixture builds a gadget by hand, sets its frame, attaches a
 * bar and binds it, then samples a back buffer pre-filled with a marker colour. The second creates
 * the gadget through NewChoiceGadget on a headless screen, queues motion and button events, and
 * calls the installed press callback directly. What that callback reports lands in one global log,
 * which has to be cleared before each scenario. UI scale and colour scheme are global too, so the
 * first fixture restores both after each test.
 */
#include "gui/choice_bar.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/gadget_list.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "platform/display.h"

namespace {

using C = cAIChoiceBar;

// Names repeat after twelve, so any count works. The first three differ in length, which lets the
// variable-width checks tell one tab from another.
cWStringList Items(int32_t count) {
    static const char16_t* const kNames[] = {u"A", u"Bb", u"Ccc", u"D", u"E", u"F", u"G", u"H", u"I", u"J", u"K", u"L"};
    cWStringList items;
    for (int32_t i = 0; i < count; ++i)
        items.Append(cWString(kNames[i % 12]));
    return items;
}

// Measures with the toolkit's own text routine, so expected tab edges follow the font in use
// instead of fixed pixel numbers.
int32_t Width(const cWString& text) {
    return MeasureText(text.Text(), text.Length());
}

// A frameless open window whose back buffer the bar paints into; the gadget owns its bar, so deleting the window
// frees every record.
class ChoiceBarTest : public ::testing::Test {
protected:
    // The scale is set before anything is built because a bar takes its width limits from it at
    // construction. The window is marked open by hand since Draw does nothing for a closed owner.
    void SetUp() override {
        SetUiScale(1);
        window = CreateRequesterEx(360, 40, 0, 0, 0x40000E, cWString(), nullptr, 0, 0);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->mBackBuffer, nullptr);
        window->mOpen = true;
        window->mBackgroundColor = kBackground;
        // Untouched pixels keep this mark.
        const cRGBAPixel mark{0x03, 0x02, 0x01, 0x04};
        // FillRect takes inclusive corners, hence the minus one on both sides.
        cRGBABlock* image = window->mBackBuffer;
        image->FillRect(0, 0, image->Width() - 1, image->Height() - 1, &mark);
    }
    // The loop ends only because deleting a window also takes it out of the registry. Scheme and
    // scale are reset because tests change the flat and border switches, individual colours and
    // the scale.
    void TearDown() override {
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        GetColorScheme().ResetToDefaults();
        SetUiScale(1);
    }

    // A bar over (x, 5) .. (x + width - 1, 24), bound to its gadget.
    C* MakeBar(int32_t count, int32_t current, uint32_t style, int32_t width, int32_t x = 10) {
        // Each bar gets a fresh id, and lastId stays at the newest one, so a test can find or
        // delete the gadget it just made. The frame must be complete before Bind, which lays the
        // tabs out for the gadget's width.
        cAIButton* gadget = NewGadget(window, ++lastId);
        gadget->mX1 = x;
        gadget->mY1 = 5;
        gadget->mX2 = x + width - 1;
        gadget->mY2 = 24;
        gadget->mFlags = cAIButton::kBackground | cAIButton::kDisabled;
        gadget->mChoice = new C(Items(count), current, style);
        gadget->mChoice->Bind(window, gadget);
        return gadget->mChoice;
    }

    // Packs a pixel as alpha, red, green, blue from the top byte down, the same order as the
    // scheme colours it is compared with.
    uint32_t Pixel(int32_t x, int32_t y) const {
        const cRGBAPixel p = window->mBackBuffer->At(x, y);
        return (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
    }

    static constexpr uint32_t kBackground = 0xff203040;
    // The marker's alpha of 4 keeps it distinct from the opaque colours the tests expect the bar
    // to paint, so a pixel equal to it was not touched.
    static constexpr uint32_t kMark = 0x04010203;
    cAIRequester* window = nullptr;
    int32_t lastId = 0;
};

// Covers the state before any Bind or Layout: the visible range spans all items, and the tab width
// is a plain 200 that does not follow the scale, unlike the two limits.
TEST_F(ChoiceBarTest, ConstructorSetsTheInitialState) {
    struct cCase {
        uint32_t style;
        int32_t storedStyle;
        bool fixed, arrows;
    };
    // Either arrow bit pulls in the fixed-width bit, so 0x2 is stored as 0x12 and 0x4 as 0x14.
    // Only 0x4 shows arrows at once; 0x2 leaves that decision to Layout.
    const cCase cases[] = {
        {0x0, 0x0, false, false}, {0x1, 0x1, false, false},  {0x2, 0x12, true, false},
        {0x4, 0x14, true, true},  {0x10, 0x10, true, false}, {0x9, 0x9, false, false},
    };
    for (int32_t scale : {1, 2}) {
        SetUiScale(scale);
        for (const cCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style << " scale " << scale);
            C bar(Items(5), 3, c.style);
            EXPECT_EQ(bar.mRequester, nullptr);
            EXPECT_EQ(bar.mGadget, nullptr);
            EXPECT_EQ(bar.mItems.Count(), 5);
            EXPECT_EQ(bar.mItems[2], u"Ccc");
            EXPECT_EQ(bar.mCurrent, 3);
            EXPECT_EQ(bar.mStyle, c.storedStyle);
            EXPECT_EQ(bar.mMinimumWidth, 100 * scale);
            EXPECT_EQ(bar.mMaximumWidth, 200 * scale);
            EXPECT_EQ(bar.mArrowsShown != 0, c.arrows);
            EXPECT_EQ(bar.mFirstVisible, 0);
            EXPECT_EQ(bar.mLastVisible, 4);
            EXPECT_EQ(bar.mTabWidth, 200);
            EXPECT_EQ(bar.mAllFit, 1);
            EXPECT_EQ(bar.mFixedWidth != 0, c.fixed);
        }
    }
}

// Variable widths are an even share rounded down, capped at the maximum: 1000 / 2 gives 200, not
// 500. Fixed widths round up, so 350 / 3 gives 117. Each arrow and the pop-up button takes 22
// pixels at scale 1.
TEST_F(ChoiceBarTest, LayoutChoosesWidthsRangeAndArrows) {
    struct cCase {
        const char* what;
        int32_t scale, width, count, current;
        uint32_t style;
        bool keep;
        // The marker for "leave alone" is -2 because -1 is a real value: it is the last visible
        // index of an empty bar.
        int32_t first, last; // set before the layout (after Bind); -2 keeps Bind's
        bool allFit, arrows;
        int32_t tabWidth, wantFirst, wantLast;
    };
    // Traced for 300 pixels, ten items and arrows when needed: 300 - 44 leaves 256, which at a
    // minimum of 100 makes three tabs of 86. At scale 2, 600 - 88 leaves 512, and a minimum of 200
    // makes three tabs of 171. Three tabs in exactly 300 pixels count as not fitting, since the
    // share has to exceed the minimum.
    const cCase cases[] = {
        {"variable", 1, 300, 3, 0, 0x0, true, -2, -2, true, false, 100, 0, 2},
        {"variable, pop-up button", 1, 300, 3, 0, 0x8, true, -2, -2, true, false, 92, 0, 2},
        {"variable, capped at the maximum", 1, 1000, 2, 0, 0x1, true, -2, -2, true, false, 200, 0, 1},
        {"variable, narrow gadget counts as 10", 1, 4, 3, 0, 0x0, true, -2, -2, true, false, 3, 0, 2},
        {"variable, many items never scroll", 1, 300, 12, 11, 0x0, true, -2, -2, true, false, 25, 0, 11},
        {"fixed, fits", 1, 350, 3, 0, 0x10, true, -2, -2, true, false, 117, 0, 2},
        {"fixed, fits, arrows always", 1, 400, 3, 0, 0x4, true, -2, -2, true, true, 119, 0, 2},
        {"fixed, exactly the minimum does not fit", 1, 300, 3, 0, 0x10, true, -2, -2, false, false, 100, 0, 2},
        {"fixed, arrows when needed", 1, 300, 10, 0, 0x2, true, -2, -2, false, true, 86, 0, 2},
        {"fixed, arrows always and pop-up", 1, 400, 10, 0, 0xC, true, -2, -2, false, true, 84, 0, 3},
        {"scale 2", 2, 600, 10, 0, 0x2, true, -2, -2, false, true, 171, 0, 2},
        {"current kept visible to the right", 1, 300, 10, 7, 0x2, true, 0, 2, false, true, 86, 5, 7},
        {"current kept visible to the left", 1, 300, 10, 2, 0x2, true, 6, 8, false, true, 86, 2, 4},
        {"current not kept", 1, 300, 10, 7, 0x2, false, 0, 2, false, true, 86, 0, 2},
        {"current inside stays put", 1, 300, 10, 4, 0x2, true, 3, 5, false, true, 86, 3, 5},
        {"last past the end", 1, 300, 10, 0, 0x2, false, 8, 11, false, true, 86, 1, 3},
        {"list shrank under the range", 1, 300, 4, 0, 0x2, false, 7, 9, false, true, 86, 1, 3},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before MakeBar, as the bar fixes its minimum and maximum width when
        // constructed.
        SetUiScale(c.scale);
        C* bar = MakeBar(c.count, c.current, c.style, c.width);
        // Bind has already scrolled to the current tab, so a case that needs another starting
        // range overwrites it here, and the second Layout is the one under test.
        if (c.first != -2) {
            bar->mFirstVisible = c.first;
            bar->mLastVisible = c.last;
        }
        bar->Layout(c.keep);
        EXPECT_EQ(bar->mAllFit != 0, c.allFit);
        EXPECT_EQ(bar->mArrowsShown != 0, c.arrows);
        EXPECT_EQ(bar->mTabWidth, c.tabWidth);
        EXPECT_EQ(bar->mFirstVisible, c.wantFirst);
        EXPECT_EQ(bar->mLastVisible, c.wantLast);
    }
}

// Three of the ten tabs fit, so keeping tab 9 in view moves the range from the constructor's start
// at 0 to 7 .. 9.
TEST_F(ChoiceBarTest, BindKeepsTheCurrentTabVisible) {
    C* bar = MakeBar(10, 9, 0x2, 300);
    EXPECT_EQ(bar->mRequester, window);
    EXPECT_EQ(bar->mGadget, cAIRequester::FindGadget(window, lastId));
    EXPECT_EQ(bar->mFirstVisible, 7);
    EXPECT_EQ(bar->mLastVisible, 9);
}

// With no items the last visible index falls below the first, so no position hits a tab. Draw has
// nothing to assert here; it only has to get through an empty range in each width mode.
TEST_F(ChoiceBarTest, LayoutWithoutItemsShowsNothing) {
    for (uint32_t style : {0x0u, 0x2u, 0x10u}) {
        C* bar = MakeBar(0, 0, style, 300);
        bar->Layout(true);
        EXPECT_EQ(bar->mLastVisible, -1);
        EXPECT_EQ(bar->TabAt(50), -1);
        bar->Draw();
    }
}

TEST_F(ChoiceBarTest, FixedTabsStartAfterTheArrowAndCountFromTheFirstVisible) {
    C* bar = MakeBar(10, 0, 0x2, 300); // tabs of 86 after a 22-pixel arrow, 0 .. 2 visible
    struct cCase {
        int32_t x, tab;
    };
    // Probes both sides of every tab edge. Spans include their left pixel and exclude their right
    // end: tab 0 is 22 .. 107 and tab 1 starts at 108.
    const cCase cases[] = {{-1, -1}, {0, -1},  {21, -1}, {22, 0},  {107, 0},
                           {108, 1}, {193, 1}, {194, 2}, {279, 2}, {280, -1}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(bar->TabAt(c.x), c.tab);
    }
    EXPECT_EQ(bar->TabLeft(0), 22);
    // TabLeft does not clip to the visible range: tab 3 is hidden, yet it gets the position it
    // would have, 280.
    EXPECT_EQ(bar->TabLeft(3), 22 + 3 * 86);

    // Tab 8 becomes the last of three visible tabs, so tab 6 moves to the start and tab 5 gets a
    // negative left edge, 22 - 86 = -64. TabAt must still refuse x 21, although it lies within tab
    // 5's computed span.
    bar->mCurrent = 8;
    bar->Layout(true);
    ASSERT_EQ(bar->mFirstVisible, 6);
    EXPECT_EQ(bar->TabLeft(6), 22);
    EXPECT_EQ(bar->TabLeft(5), 22 - 86);
    EXPECT_EQ(bar->TabAt(22), 6);
    EXPECT_EQ(bar->TabAt(21), -1); // tab 5 lies left of the range

    // Without arrows the first visible tab starts at the gadget's edge.
    C* plain = MakeBar(3, 0, 0x10, 330);
    EXPECT_EQ(plain->TabLeft(1), 110);
    EXPECT_EQ(plain->TabAt(0), 0);
    EXPECT_EQ(plain->TabAt(329), 2);
    EXPECT_EQ(plain->TabAt(330), -1);
}

// In this mode a tab is as wide as its text plus 8 pixels, and 15 more with a close box. Positions
// are therefore running sums over the preceding items, not multiples of one width.
TEST_F(ChoiceBarTest, VariableTabsFollowTheirTexts) {
    for (uint32_t style : {0x0u, 0x1u}) {
        SCOPED_TRACE(style);
        const int32_t extra = style == 0x1 ? 8 + 15 : 8;
        C* bar = MakeBar(3, 0, style, 300);
        const cWStringList items = Items(3);
        const int32_t ends[] = {Width(items[0]) + extra, Width(items[0]) + Width(items[1]) + 2 * extra,
                                Width(items[0]) + Width(items[1]) + Width(items[2]) + 3 * extra};
        EXPECT_EQ(bar->TabLeft(0), 0);
        EXPECT_EQ(bar->TabLeft(1), ends[0]);
        EXPECT_EQ(bar->TabLeft(2), ends[1]);
        EXPECT_EQ(bar->TabLeft(3), ends[2]);
        EXPECT_EQ(bar->TabLeft(7), ends[2]); // no items past the end
        EXPECT_EQ(bar->TabAt(-1), -1);
        EXPECT_EQ(bar->TabAt(0), 0);
        EXPECT_EQ(bar->TabAt(ends[0] - 1), 0);
        EXPECT_EQ(bar->TabAt(ends[0]), 1);
        EXPECT_EQ(bar->TabAt(ends[2] - 1), 2);
        EXPECT_EQ(bar->TabAt(ends[2]), -1);
    }
}

// The scheme colours the bar paints with.
constexpr int32_t kTabs = 37;
constexpr int32_t kTabsSelected = 38;

// The three looks share a shape: the current tab fills rows 5 .. 24, while the others leave row 5
// as background, occupy rows 6 .. 22 and sit on a two-row strip in the current tab's colour. The
// flat and border switches change only the edge pixels.
TEST_F(ChoiceBarTest, DrawPaintsTheCurrentTabAndTheOthersInTheirLooks) {
    // Three fixed tabs of 110 over x 10 .. 339, y 5 .. 24; tab 1 (x 120 .. 229) is current. The probes keep clear
    // of the texts at the left of each tab.
    const uint32_t tabs = GetSchemeColor(kTabs);
    const uint32_t selected = GetSchemeColor(kTabsSelected);
    // Scales each colour channel by num / den with integer division and keeps alpha, as 0x80 at
    // 3/4 becomes 0x60. The comparison is exact, so the rounding matters.
    auto scaled = [](uint32_t c, int32_t num, int32_t den) {
        uint32_t r = c & 0xff000000;
        for (int32_t s = 0; s < 24; s += 8)
            r |= ((((c >> s) & 0xff) * uint32_t(num)) / uint32_t(den)) << s;
        return r;
    };
    // Averages each channel with 255, rounding down: 0x80 becomes (128 + 255) / 2 = 191, or 0xbf.
    auto halfwayToWhite = [](uint32_t c) {
        uint32_t r = c & 0xff000000;
        for (int32_t s = 0; s < 24; s += 8)
            r |= ((((c >> s) & 0xff) + 255) / 2) << s;
        return r;
    };
    struct cProbe {
        int32_t x, y;
        uint32_t color;
    };
    struct cCase {
        const char* what;
        bool flat, border;
        std::vector<cProbe> probes;
    };
    const cCase cases[] = {
        {"flat",
         true,
         false,
         {{200, 5, selected},
          {200, 24, selected},
          {229, 14, selected},
          {60, 5, kBackground},
          {60, 6, tabs},
          {60, 22, tabs},
          {10, 14, tabs},
          {119, 14, tabs},
          {60, 23, selected},
          {60, 24, selected},
          {300, 22, tabs},
          {339, 24, selected}}},
        {"bevelled",
         false,
         false,
         {{200, 5, selected},
          {229, 14, scaled(selected, 3, 4)},
          {60, 5, kBackground},
          {60, 6, scaled(tabs, 1, 2)},
          {10, 14, scaled(tabs, 1, 2)},
          {119, 14, halfwayToWhite(tabs)},
          {60, 22, 0xffffffff},
          {60, 14, tabs},
          {60, 23, selected}}},
        {"bordered",
         false,
         true,
         {{229, 14, scaled(selected, 3, 4)},
          {60, 6, 0xff000000},
          {10, 14, 0xff000000},
          {119, 14, 0xff000000},
          {60, 22, 0xff000000},
          {60, 14, tabs},
          {60, 23, selected}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The switches are set before the bar is drawn because the look is checked from the
        // painted pixels alone. The bordered case still expects the three-quarter shade on the
        // current tab's right edge, not black.
        GetColorScheme().mFlat = c.flat;
        GetColorScheme().mBorder = c.border;
        C* bar = MakeBar(3, 1, 0x10, 330);
        ASSERT_EQ(bar->mTabWidth, 110);
        bar->Draw();
        for (const cProbe& p : c.probes)
            EXPECT_EQ(Pixel(p.x, p.y), p.color) << p.x << "," << p.y;
        // Removes this case's gadget and the bar it owns, so only one bar occupies the frame at a
        // time.
        cAIRequester::DeleteGadget(window, lastId);
    }
}

// Of 330 pixels, two arrows and the pop-up button take 66, leaving 264 for three tabs of 88. Each
// 22-pixel slot is a 19-pixel box plus a 3-pixel gap.
TEST_F(ChoiceBarTest, DrawPlacesTheArrowAndPopupBoxes) {
    cColorScheme& scheme = GetColorScheme();
    scheme.SetColor(25, 0xff112233); // arrows
    scheme.SetColor(31, 0xff445566); // pop-up button
    // Ten items over x 10 .. 339 with close boxes, arrows when needed and the pop-up button: three tabs of 88 from
    // x 32; the current tab lies out of the range, so every drawn tab has the other tabs' look.
    C* bar = MakeBar(10, 9, 0xB, 330);
    // Bind scrolled to tab 9, so the range is put back to 0 .. 2. Layout must be told not to keep
    // the current tab visible, or it would scroll away again.
    bar->mFirstVisible = 0;
    bar->mLastVisible = 2;
    bar->Layout(false);
    ASSERT_EQ(bar->mTabWidth, 88);
    ASSERT_EQ(bar->mFirstVisible, 0);
    bar->Draw();
    const uint32_t tabs = GetSchemeColor(kTabs);
    struct cProbe {
        int32_t x, y;
        uint32_t color;
    };
    // The probes walk from left to right: left arrow 10 .. 28, gap, tabs 32 .. 295, gap, right
    // arrow 299 .. 317, gap, pop-up button 321 .. 339. The last two lie just outside the gadget
    // and must keep the marker.
    const cProbe probes[] = {
        {10, 5, 0xff112233},  {28, 24, 0xff112233},  {29, 14, kBackground},  {31, 14, kBackground},
        {70, 14, tabs},       {295, 14, tabs},       {296, 14, kBackground}, {298, 14, kBackground},
        {299, 5, 0xff112233}, {317, 24, 0xff112233}, {318, 14, kBackground}, {320, 14, kBackground},
        {321, 5, 0xff445566}, {339, 24, 0xff445566}, {340, 14, kMark},       {9, 14, kMark},
    };
    for (const cProbe& p : probes)
        EXPECT_EQ(Pixel(p.x, p.y), p.color) << p.x << "," << p.y;
}

TEST_F(ChoiceBarTest, DrawStaysInsideTheGadget) {
    // Variable tabs wider than a 60-pixel gadget, with long texts and bevels: nothing spills over its edges.
    GetColorScheme().mFlat = 0;
    GetColorScheme().mBorder = 1;
    cWStringList items;
    for (const char16_t* text : {u"Brushes and pencils", u"Layers", u"Timeline settings"})
        items.Append(cWString(text));
    cAIButton* gadget = NewGadget(window, 1);
    gadget->mX1 = 100;
    gadget->mY1 = 5;
    gadget->mX2 = 159;
    gadget->mY2 = 24;
    gadget->mFlags = cAIButton::kBackground | cAIButton::kDisabled;
    gadget->mChoice = new C(items, 2, 0x1);
    gadget->mChoice->Bind(window, gadget);
    // Guards the premise: unless the tabs together exceed the 60-pixel gadget, the clipping check
    // below would prove nothing.
    ASSERT_GT(gadget->mChoice->TabLeft(3), 60);
    gadget->mChoice->Draw();
    int32_t inside = 0;
    for (int32_t y = 0; y < window->mBackBuffer->Height(); ++y)
        for (int32_t x = 0; x < window->mBackBuffer->Width(); ++x) {
            const bool in = x >= 100 && x <= 159 && y >= 5 && y <= 24;
            if (in)
                inside += Pixel(x, y) != kMark;
            else
                ASSERT_EQ(Pixel(x, y), kMark) << x << "," << y;
        }
    // All 1200 pixels of the gadget must have been painted, so the bar also leaves no holes inside
    // its frame.
    EXPECT_EQ(inside, 60 * 20);
}

TEST_F(ChoiceBarTest, DrawNeedsAnOpenOwnerAndLaysOutChangedItems) {
    int32_t flushes = 0;
    // The flush handler captures nothing, so it reaches the local counter through a static
    // pointer, which is cleared before the counter goes out of scope.
    static int32_t* sFlushes = nullptr;
    sFlushes = &flushes;
    window->mFlushHandler = [](cAIRequester*, int32_t, int32_t, int32_t, int32_t) { ++*sFlushes; };

    C* bar = MakeBar(3, 0, 0x10, 330);
    window->mOpen = false;
    bar->Draw();
    // The marker also shows that binding alone paints nothing, since the window was still open
    // when MakeBar ran.
    EXPECT_EQ(Pixel(60, 14), kMark);
    EXPECT_EQ(flushes, 0);

    window->mOpen = true;
    // Replacing the items does not update the layout by itself; the flag makes the next Draw do it
    // and is cleared afterwards. Two items share 330 pixels, so the width goes from 110 to 165,
    // and the whole redraw costs one flush.
    bar->mItems = Items(2);
    bar->mNeedsLayout = 1;
    bar->Draw();
    EXPECT_EQ(bar->mNeedsLayout, 0);
    EXPECT_EQ(bar->mTabWidth, 165);
    EXPECT_EQ(flushes, 1);
    sFlushes = nullptr;
}

// --- presses, driven by scripted input on the headless main window ---

struct cPressLog {
    int32_t changes = 0;
    int32_t currentAtChange = -1;
    std::vector<std::pair<int32_t, int32_t>> closeRequests; // event 221: {gadget id, tab index}
};
cPressLog gPressLog;

// Stores the current tab as seen from inside the callback, which shows that the bar updates
// mCurrent before it reports the change.
void LogChange(cAIRequester*, cAIButton* gadget) {
    ++gPressLog.changes;
    gPressLog.currentAtChange = gadget->mChoice->mCurrent;
}

// The event data is read as two 32-bit integers, the gadget id and then the tab index. Other
// events are answered with 1 as well but leave no trace in the log.
int64_t LogCloseRequest(cAIRequester*, uint32_t code, void* data) {
    if (code == 221) {
        const auto* pair = static_cast<const int32_t*>(data);
        gPressLog.closeRequests.emplace_back(pair[0], pair[1]);
    }
    return 1;
}

class ChoiceBarPressTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        // The log is global and outlives a test, so it starts from a fresh value here.
        gPressLog = cPressLog{};
        window = Window(0, 0, 600, 40, 0xff405060);
        window->mEventCallback = LogCloseRequest;
    }

    // A bar of gadget 7 over frame (x, 5) .. (x + width - 1, 24); the window is at the screen origin.
    cAIButton* MakeBar(int32_t count, int32_t current, uint32_t style, int32_t width, int32_t x = 10) {
        // Takes a width and height where the other fixture sets inclusive right and bottom edges.
        // It also installs the press handler, which Drag calls through the gadget.
        cAIButton* gadget = NewChoiceGadget(window, 7, x, 5, width, 20, current, Items(count), LogChange, style);
        EXPECT_EQ(gadget->mUserCallback, cAIChoiceBar::Press);
        return gadget;
    }

    // Presses at the first x, moves through the others and releases at the last, all at y 15; the bar's press
    // handler runs as the toolkit runs it, once the press has been taken.
    void Drag(cAIButton* gadget, const std::vector<int32_t>& xs) {
        // Input is polled until the button counts as down, because the handler expects a press
        // already taken. The assertion ends the wait if the queue runs dry, which would otherwise
        // loop forever.
        const int32_t first = xs.front();
        mDisplay->PushMotion(first, 15);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, first, 15);
        while (GetInputState().leftDown == 0)
            ASSERT_NE(PollInput(0), kPollNothing);
        int32_t last = first;
        // All moves and the release are queued before the handler is called: it follows the drag
        // itself, and nothing else can feed it events while it runs.
        for (int32_t x : xs) {
            mDisplay->PushMotion(x, 15);
            last = x;
        }
        mDisplay->PushButton(nPlatform::kButtonLeft, false, last, 15);
        EXPECT_EQ(gadget->mUserCallback(window, gadget, 0, window), 1);
    }

    // The middle of tab i on screen, away from its close box.
    int32_t TabMiddle(const cAIButton* gadget, int32_t i) const {
        // Aims three pixels inside the tab's left edge. That is within even the narrowest tab,
        // which is at least 8 pixels wide, and far from the close box at the right end.
        return gadget->mX1 + gadget->mChoice->TabLeft(i) + 3;
    }

    cAIRequester* window = nullptr;
};

TEST_F(ChoiceBarPressTest, DraggingOverTabsShowsThemAtOnceAndReportsAChangeOnlyAtRelease) {
    struct cCase {
        const char* name;
        std::vector<int32_t> path; // tab indexes visited, the last one released over
        int32_t current;
        int32_t changes;
    };
    // A change is judged by comparing the tab at release with the one current before the press.
    // The path 0, 2, 0 passes over another tab but ends where it began, so nothing is reported.
    const cCase cases[] = {
        {"click on the second tab", {1}, 1, 1},
        {"from the first over the third and back", {0, 2, 0}, 0, 0},
        {"from the first to the third", {0, 1, 2}, 2, 1},
        {"click on the current tab", {0}, 0, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gPressLog = cPressLog{};
        // Every case reuses id 7, so the previous gadget has to go before a new one is made.
        window->RemoveGadget(7);
        cAIButton* gadget = MakeBar(3, 0, 0, 400);
        ASSERT_EQ(gadget->mChoice->mArrowsShown, 0);
        std::vector<int32_t> xs;
        for (int32_t tab : c.path)
            xs.push_back(TabMiddle(gadget, tab));
        Drag(gadget, xs);
        EXPECT_EQ(gadget->mChoice->mCurrent, c.current);
        EXPECT_EQ(gPressLog.changes, c.changes);
        if (c.changes > 0) {
            EXPECT_EQ(gPressLog.currentAtChange, c.current);
        }
        EXPECT_TRUE(gPressLog.closeRequests.empty());
    }
}

TEST_F(ChoiceBarPressTest, ReleasingOverACloseBoxAsksTheOwnerAndKeepsTheCurrentTab) {
    cAIButton* gadget = MakeBar(3, 0, cAIChoiceBar::kCloseBoxes, 400);
    // The left edge of tab 2 is also the first pixel past tab 1, so 10 less than it falls inside
    // tab 1's close box.
    const C* bar = gadget->mChoice;
    // The close box of tab 1 spans the last 19 to 4 pixels of the tab; start on tab 2 so the drag passes tab 1's body.
    const int32_t closeX = gadget->mX1 + bar->TabLeft(2) - 10;
    Drag(gadget, {TabMiddle(gadget, 2), TabMiddle(gadget, 1), closeX});
    // The drag passed over tabs 2 and 1, but a release on a close box brings back tab 0. The bar
    // only sends the request and leaves removing the tab to the owner.
    EXPECT_EQ(bar->mCurrent, 0);
    EXPECT_EQ(gPressLog.changes, 0);
    ASSERT_EQ(gPressLog.closeRequests.size(), 1u);
    EXPECT_EQ(gPressLog.closeRequests[0], std::make_pair(7, 1));

    // Four pixels before the tab's end is no longer the close box: the tab is chosen.
    gPressLog = cPressLog{};
    Drag(gadget, {gadget->mX1 + bar->TabLeft(2) - 3});
    EXPECT_EQ(bar->mCurrent, 1);
    EXPECT_EQ(gPressLog.changes, 1);
    EXPECT_TRUE(gPressLog.closeRequests.empty());
}

TEST_F(ChoiceBarPressTest, ArrowsScrollTheRangeByOneTabWithinTheItems) {
    // 240 pixels less 44 for the arrows leave 196: k = 2 tabs of 98.
    cAIButton* gadget = MakeBar(4, 0, cAIChoiceBar::kArrowsWhenNeeded, 240);
    C* bar = gadget->mChoice;
    ASSERT_EQ(bar->mArrowsShown, 1);
    ASSERT_EQ(bar->mFirstVisible, 0);
    ASSERT_EQ(bar->mLastVisible, 1);
    // Five pixels in from either end lands inside the 19-pixel arrow boxes.
    const int32_t left = gadget->mX1 + 5;
    const int32_t right = gadget->mX2 - 5;
    struct cStep {
        int32_t x;
        int32_t first;
    };
    // Left at the start changes nothing; right three times stops at the last item; left comes back.
    const cStep steps[] = {{left, 0}, {right, 1}, {right, 2}, {right, 2}, {left, 1}};
    for (const cStep& step : steps) {
        Drag(gadget, {step.x});
        EXPECT_EQ(bar->mFirstVisible, step.first) << step.x;
        EXPECT_EQ(bar->mLastVisible, step.first + 1) << step.x;
    }
    // A drag from a tab onto an arrow returns to the tab current before the press.
    Drag(gadget, {TabMiddle(gadget, 2), right});
    EXPECT_EQ(bar->mCurrent, 0);
    EXPECT_EQ(gPressLog.changes, 0);
}

} // namespace
