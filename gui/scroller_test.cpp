/*
 * Checks scroll bars and sliders on a headless display: where the knob lands, what a press or a
 * drag does to the values, and which events the requester receives. The callback RecordScrollEvent
 * both logs events 200, 213 and 214 and feeds the next scripted input from inside the drag.
 * PressAt prepares that script, runs a press to its end and drains the queues, so a test reads the
 * final values and gScrollSeen afterwards. Script and log are globals: SetUp clears the log, and
 * PressAt resets the script before and after each use.
 */
#include "gui/scroller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/geometry.h"
#include "gui/button.h"
#include "gui/gadget_ops.h"
#include "gui/gadget_press.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "shell/input_queue.h"

namespace {

using B = cAIButton;
using nPlatform::kButtonLeft;
using nPlatform::kButtonRight;

constexpr uint32_t kH = cAIScroller::kHorizontal;
constexpr uint32_t kV = cAIScroller::kVertical;
constexpr uint32_t kSlider = cAIScroller::kSlider;

// Events the requester received, with the scroll records of 213 and 214 and the pointer record of 200.
struct cScrollSeen {
    uint32_t code;
    cAIScrollEvent scroll;
    cAIPointerEvent pointer;
};
std::vector<cScrollSeen> gScrollSeen;

// Scripted input fed one event per drag step, as a live pointer would deliver it: screen positions, and the button
// released at the last one.
struct cScrollerScript {
    // Null while no script is running, which turns FeedNext into a no-op.
    nPlatform::cHeadlessDisplay* display = nullptr;
    std::vector<std::pair<int32_t, int32_t>> moves;
    // Index of the next motion to send; once it equals moves.size(), only the release is left.
    size_t next = 0;
    int32_t button = 0;
    bool released = false;
};
cScrollerScript gScrollerScript;

// Sends one input per call: the next motion, or after the last motion the release at that same
// point. Once the release is out, further calls do nothing, so the event callback, BusyIdle and
// PressAt may all call it without causing a second release.
void FeedNext() {
    if (gScrollerScript.display == nullptr || gScrollerScript.released)
        return;
    if (gScrollerScript.next < gScrollerScript.moves.size()) {
        const auto [x, y] = gScrollerScript.moves[gScrollerScript.next++];
        gScrollerScript.display->PushMotion(x, y);
        return;
    }
    // back() needs at least one entry, so PressAt stores the press point when a test gives no
    // motion.
    const auto [x, y] = gScrollerScript.moves.back();
    gScrollerScript.display->PushButton(gScrollerScript.button, false, x, y);
    gScrollerScript.released = true;
}

// The press handler returns only when the drag is over, so the input that ends it has to come from
// inside: each 213 queues one more step. The records are copied because the log is read long after
// the callback has returned. Other codes are answered with 1 and not logged.
int64_t RecordScrollEvent(cAIRequester*, uint32_t code, void* data) {
    if (code == 213)
        FeedNext();
    if (code == 213 || code == 214)
        gScrollSeen.push_back({code, *static_cast<cAIScrollEvent*>(data), {}});
    else if (code == 200)
        gScrollSeen.push_back({code, {}, *static_cast<cAIPointerEvent*>(data)});
    return 1;
}

cIntRect ScrollerRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.x = x;
    rect.y = y;
    rect.width = width;
    rect.height = height;
    return rect;
}

std::vector<uint32_t> Codes() {
    std::vector<uint32_t> codes;
    for (const cScrollSeen& seen : gScrollSeen)
        codes.push_back(seen.code);
    return codes;
}

// A slider knob image of a known size.
cRGBABlock gKnob(9, 13);
// Knows one image name and answers null for the rest. The pointer leads to the global gKnob, so
// the receiver must not delete it.
cRGBABlock* LoadKnob(const cWString& name) {
    return name.View() == std::u16string_view(u"SliderHorizontalActive.dip") ? &gKnob : nullptr;
}

class ScrollerTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        // The clock is shared by the tests of a run and moves on by 100000 for each, so no test
        // starts at the starting time of an earlier one.
        sClock += 100000;
        mDisplay->UseManualClock(sClock);
        gScrollSeen.clear();
        mWindow = CreateRequesterXY(100, 100, 320, 300, 0, cWString(u"Scroll"), RecordScrollEvent);
        ASSERT_NE(mWindow, nullptr);
        // Drops anything logged while the window was being created, so a test sees its own events
        // only.
        gScrollSeen.clear();
    }
    void TearDown() override {
        // The loader is global; left in place it would give later tests the 9-pixel knob where
        // they count on the 3-pixel one.
        SetThemeIconLoader(nullptr);
        cRequesterScreenTest::TearDown();
    }

    // Puts the three values on the style's own axis and zeros on the other, so one case table can
    // serve both directions. A vertical 100, 20, 40 arrives as 0, 0, 0, 100, 20, 40. The gadget is
    // looked up afterwards, and callers test it for null before using it.
    cAIButton* Add(int32_t id, int32_t w, int32_t h, uint32_t style, int32_t total, int32_t visible, int32_t value) {
        const bool vertical = (style & kV) != 0;
        const int32_t made = vertical ? mWindow->AddScrollerPx(id, 10, 10, w, h, style, 0, 0, 0, total, visible, value)
                                      : mWindow->AddScrollerPx(id, 10, 10, w, h, style, total, visible, value, 0, 0, 0);
        EXPECT_EQ(made, 1);
        return cAIRequester::FindGadget(mWindow, id);
    }
    // Gadget rectangles are relative to the window's frame while the display takes screen
    // positions, so the window's own position is added.
    int32_t ScreenX(int32_t frameX) const { return mWindow->mX + frameX; }
    int32_t ScreenY(int32_t frameY) const { return mWindow->mY + frameY; }
    // Input passes through two queues, the display's and the input queue; the loop goes on until
    // both are empty.
    void Apply() {
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
    }
    // Presses at a frame point and runs the press; each drag step then receives the next motion of the script
    // (frame points), and the step after the last one the release.
    void PressAt(cAIButton* gadget, int32_t button, int32_t x, int32_t y,
                 const std::vector<std::pair<int, int>>& moves) {
        // The button goes down and is polled before the handler runs, so the input state already
        // has it pressed when the gadget asks.
        mDisplay->PushButton(button, true, ScreenX(x), ScreenY(y));
        Apply();
        gScrollerScript = cScrollerScript{};
        gScrollerScript.display = mDisplay;
        gScrollerScript.button = button;
        for (const auto& [mx, my] : moves)
            gScrollerScript.moves.emplace_back(ScreenX(mx), ScreenY(my));
        if (moves.empty()) {
            // Nothing to drag: the release is already waiting.
            gScrollerScript.moves.emplace_back(ScreenX(x), ScreenY(y));
            // Marks the single point as used, so the next FeedNext sends the release there and not
            // a motion.
            gScrollerScript.next = 1;
        }
        // A press that does not drag leaves the release for afterwards.
        if (moves.empty() && !DragsFrom(gadget, button, x, y))
            FeedNext();
        HandleGadgetPress(mWindow, gadget, button == kButtonLeft ? kGadgetPressLeft : kGadgetPressRight);
        // Sends what may still be due, or nothing if the release is already out. The queues are
        // then emptied so that no input spills into the next case.
        FeedNext();
        Apply();
        gScrollerScript = cScrollerScript{};
    }
    // Whether the press starts a drag: a knob press, a right press on a scroller or a left press on a slider.
    static bool DragsFrom(const cAIButton* gadget, int32_t button, int32_t x, int32_t y) {
        const cAIScroller* r = gadget->mScroller;
        const cAIButton& k = r->knob;
        const bool onKnob = x >= k.mX1 && x <= k.mX2 && y >= k.mY1 && y <= k.mY2;
        // The comparison covers two cases at once: left on a slider is true == true, right on a
        // scroller is false == false. The other two pairs page or step without a drag.
        return onKnob || r->isSlider == (button == kButtonLeft);
    }

    static inline int64_t sClock = 5000000;
    cAIRequester* mWindow = nullptr;
};

// --- layout: clamping, knob size and position, flags ---

TEST_F(ScrollerTest, LayoutClampsTheValueAndPlacesTheKnob) {
    // A value is held to 0..total - visible, so 95 with total 100 and visible 20 becomes 80. The
    // knob gets its share of the track, 199 * 20 / 100 = 39, plus one pixel when horizontal. The
    // free way is then 199 - 40 = 159: value 80 starts the knob at its end, value 40 halfway at
    // 79.
    struct cCase {
        const char* name;
        int32_t w, h;
        uint32_t style;
        // The largest case has 199 * 1000000000 as an intermediate product, which does not fit 32
        // bits, and still has to give a 99-pixel knob that starts 199 - 99 = 100 into the track.
        int32_t total, visible, value;
        int32_t storedValue;
        int32_t knobStart;  // along the gadget's own axis, relative to the gadget's first pixel
        int32_t knobLength; // along the own axis
    };
    // Track: 1 pixel in from the gadget's start, gadget length - 1 long (199 here).
    const std::vector<cCase> cases = {
        {"horizontal, value past the end shows the end", 200, 15, kH, 100, 20, 95, 80, 1 + 159, 40},
        {"horizontal, halfway", 200, 15, kH, 100, 20, 40, 40, 1 + 79, 40},
        {"horizontal, negative value", 200, 15, kH, 100, 20, -7, 0, 1, 40},
        {"vertical knob has no extra pixel", 15, 200, kV, 100, 20, 80, 80, 1 + 160, 39},
        {"visible equals total: knob fills the track", 200, 15, kH, 50, 50, 30, 0, 1, 199},
        {"visible above total", 15, 200, kV, 10, 40, 5, 0, 1, 199},
        {"no range at all", 200, 15, kH, 0, 0, 12, 0, 1, 199},
        {"tiny share keeps a 10-pixel knob", 200, 15, kH, 1000000, 10, 999990, 999990, 1 + 189, 10},
        {"huge values do not overflow", 15, 200, kV, 2000000000, 1000000000, 2000000000, 1000000000, 1 + 100, 99},
        {"slider: knob is 3 pixels without its image", 200, 15, kH | kSlider, 101, 1, 50, 50, 98, 3},
    };
    int32_t id = 1;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIButton* g = Add(id, c.w, c.h, c.style, c.total, c.visible, c.value);
        ASSERT_NE(g, nullptr);
        int32_t total = -1, visible = -1, value = -1;
        // Reads through the requester's entry and not from the record, so the choice of the
        // gadget's own axis is tested along with the clamping.
        EXPECT_EQ(mWindow->GetScrollerValues(id, &total, &visible, &value), 0);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(value, c.storedValue);
        const cAIButton& knob = g->mScroller->knob;
        const bool vertical = (c.style & kV) != 0;
        const int32_t start = vertical ? knob.mY1 - g->mY1 : knob.mX1 - g->mX1;
        // Both edges belong to the knob, hence the + 1.
        const int32_t length = vertical ? knob.mY2 - knob.mY1 + 1 : knob.mX2 - knob.mX1 + 1;
        EXPECT_EQ(start, c.knobStart);
        EXPECT_EQ(length, c.knobLength);
        // The cases all use the same spot in the window, so each gadget goes before the next one
        // comes.
        mWindow->RemoveGadget(id);
        ++id;
    }
}

// A share of 1 in 2000000000 rounds to no pixel at all, so the minimum decides: 10 units at scale
// 2 are 20 pixels. The track's inset scales as well, to 2 pixels, which leaves 300 - 2 = 298.
TEST_F(ScrollerTest, KnobNeverShorterThanTenUnitsAtScaleTwo) {
    SetUiScale(2);
    cAIButton* g = Add(1, 300, 30, kH, 2000000000, 1, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->mScroller->knob.mX2 - g->mScroller->knob.mX1 + 1, 20);
    EXPECT_EQ(g->mScroller->trackX, g->mX1 + 2);
    EXPECT_EQ(g->mScroller->trackWidth, 298);
}

// The 9-pixel image takes 9 / 2 = 4 pixels at each end, so the track is 200 - 8 = 192 long. The
// knob is centred on its value: the last value sits on the track's last pixel, 4 + 191 = 195, so
// the knob runs from 191 to 199.
TEST_F(ScrollerTest, SliderTrackLeavesHalfTheKnobImageAtEachEnd) {
    SetThemeIconLoader(&LoadKnob);
    cAIButton* g = Add(1, 200, 15, kH | kSlider, 101, 1, 100);
    ASSERT_NE(g, nullptr);
    const cAIScroller* r = g->mScroller;
    EXPECT_EQ(r->trackX, g->mX1 + 4);
    EXPECT_EQ(r->trackWidth, 192);
    EXPECT_EQ(r->trackY, g->mY1 + 1);
    EXPECT_EQ(r->trackHeight, 13);
    // At the last value the 9-pixel knob ends on the gadget's last pixel.
    EXPECT_EQ(r->knob.mX1, g->mX1 + 191);
    EXPECT_EQ(r->knob.mX2, g->mX2);
}

// Every bit of a Has mask must be set and no bit of a Lacks mask may be; a Lacks mask of 0 demands
// nothing. The knob of a slider carries kBackground and that of a plain scroller must not. On
// plain scrollers the gradient bit is on the gadget when horizontal and on the knob when vertical.
TEST_F(ScrollerTest, FlagsFollowTheStyle) {
    struct cCase {
        uint32_t style;
        uint32_t gadgetHas, gadgetLacks, knobHas, knobLacks;
    };
    const std::vector<cCase> cases = {
        {kH, 0x10A | B::kHorizontalGradient, 0, 0x2000000A, B::kHorizontalGradient | B::kBackground},
        {kV, 0x10A, B::kHorizontalGradient, 0x2000000A | B::kHorizontalGradient, B::kBackground},
        {kH | kSlider, 0x102 | B::kHorizontalGradient, 0, 0x2000000A | B::kBackground, 0},
        {kV | kSlider, 0x102, B::kHorizontalGradient, 0x2000000A | B::kBackground | B::kHorizontalGradient, 0},
    };
    int32_t id = 1;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.style);
        cAIButton* g = Add(id++, 100, 100, c.style, 100, 10, 0);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->mKind, B::kKindScroller);
        EXPECT_EQ(g->mFlags & c.gadgetHas, c.gadgetHas);
        EXPECT_EQ(g->mFlags & c.gadgetLacks, 0u);
        EXPECT_EQ(g->mScroller->knob.mFlags & c.knobHas, c.knobHas);
        EXPECT_EQ(g->mScroller->knob.mFlags & c.knobLacks, 0u);
    }
}

// The scheme changes after the gadget was made and nothing but DrawGadgets runs, so the new
// colours can only come from the redraw. Two different colours would also show a mix-up between
// gadget and knob.
TEST_F(ScrollerTest, RedrawTakesTheSchemeColoursAgain) {
    cAIButton* g = Add(1, 200, 15, kH, 100, 20, 0);
    ASSERT_NE(g, nullptr);
    GetColorScheme().SetColor(24, 0xff112233);
    GetColorScheme().SetColor(35, 0xff445566);
    mWindow->DrawGadgets();
    EXPECT_EQ(g->mColor, 0xff112233u);
    EXPECT_EQ(g->mScroller->knob.mColor, 0xff445566u);
}

// --- requester-level entries ---

TEST_F(ScrollerTest, EntriesCreateOnTheOwnAxisAndRefuseUsedIdentifiers) {
    EXPECT_EQ(mWindow->AddScroller(1, ScrollerRect(0, 0, 100, 0), false, 100, 10, 5), 0);
    EXPECT_EQ(mWindow->AddSlider(2, ScrollerRect(0, 20, 0, 100), true, 50, 1, 7), 0);
    EXPECT_EQ(mWindow->AddScroller(2, ScrollerRect(0, 40, 100, 15), false, 1, 1, 1), kGadgetOpNull);
    // The entries differ in their answers: AddScrollerPx gives 1 for success and 0 for refusal, so
    // this 0 means that identifier 1 is taken. For the entries around it 0 is success and
    // kGadgetOpNull the refusal.
    EXPECT_EQ(mWindow->AddScrollerPx(1, 0, 0, 10, 10, kH, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(mWindow->AddScrollerAt(2, 0, 0, 10, 10, kH, 0, 0, 0, 0, 0, 0), kGadgetOpNull);
    EXPECT_EQ(mWindow->AddScrollerAt(3, 0, 60, 0, 0, kV, 0, 0, 0, 9, 3, 2), 0);

    int32_t v[6];
    EXPECT_EQ(mWindow->GetScrollerValuesXY(1, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 6), (std::vector<int32_t>{100, 10, 5, 0, 0, 0}));
    EXPECT_EQ(mWindow->GetScrollerValuesXY(2, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 6), (std::vector<int32_t>{0, 0, 0, 50, 1, 7}));
    EXPECT_EQ(mWindow->GetScrollerVerticalTotal(2), 50);
    EXPECT_EQ(mWindow->GetScrollerVerticalTotal(1), 0);
    // An unknown identifier gives the same 0 as a horizontal scroller, so this answer alone cannot
    // tell whether the gadget exists.
    EXPECT_EQ(mWindow->GetScrollerVerticalTotal(99), 0);

    // Sizes of 0 or less become 15 pixels; the stored rectangle is in frame coordinates.
    const cAIButton* g1 = cAIRequester::FindGadget(mWindow, 1);
    EXPECT_EQ(g1->mX2 - g1->mX1 + 1, 100);
    EXPECT_EQ(g1->mY2 - g1->mY1 + 1, 15);
    const cAIButton* g3 = cAIRequester::FindGadget(mWindow, 3);
    // The position passed in counts from the window's inner area, while the stored rectangle has
    // the inner offset added: 60 becomes mInnerTop + 60.
    EXPECT_EQ(g3->mX1, mWindow->mInnerLeft);
    EXPECT_EQ(g3->mY1, mWindow->mInnerTop + 60);
    EXPECT_EQ(g3->mX2 - g3->mX1 + 1, 15);
    EXPECT_TRUE(cAIRequester::FindGadget(mWindow, 2)->mScroller->isSlider);

    // The scroll area of a scroller is its track, relative to the gadget.
    int32_t x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(cAIRequester::GetScrollAreaOffset(mWindow, 1, &x, &y, &w, &h), 0);
    EXPECT_EQ(std::vector<int32_t>({x, y, w, h}), (std::vector<int32_t>{1, 1, 99, 14}));
}

// The setters run one after another on the same two gadgets, so each expectation rests on the
// values left by the step before. Gadget 3 is a plain button without a scroll record and serves
// for the refusals.
TEST_F(ScrollerTest, OperationsByIdentifier) {
    ASSERT_EQ(mWindow->AddScrollerPx(1, 0, 0, 200, 15, kH, 100, 20, 0, 0, 0, 0), 1);
    ASSERT_EQ(mWindow->AddScrollerPx(2, 0, 20, 15, 200, kV, 0, 0, 0, 100, 20, 0), 1);
    ASSERT_EQ(mWindow->AddActionButtonPx(3, 0, 240, 50, 15, cWString(u"Plain")), 1);
    auto own = [&](int32_t id) {
        int32_t t = -1, v = -1, p = -1;
        mWindow->GetScrollerValues(id, &t, &v, &p);
        return std::vector<int32_t>{t, v, p};
    };

    EXPECT_EQ(mWindow->SetScrollerPosition(1, 95), 0);
    EXPECT_EQ(own(1), (std::vector<int32_t>{100, 20, 80}));
    EXPECT_EQ(mWindow->SetScrollerPosition(2, 30), 0);
    EXPECT_EQ(own(2), (std::vector<int32_t>{100, 20, 30}));
    // Total 40 with 10 visible allows 0..30, so 35 is stored as 30.
    EXPECT_EQ(mWindow->SetScrollerValues(2, 40, 10, 35), 0);
    EXPECT_EQ(own(2), (std::vector<int32_t>{40, 10, 30}));
    // With everything visible the range is empty and the position falls to 0.
    EXPECT_EQ(mWindow->SetScrollerValuesOwnAxis(1, 60, 60, 10), 0);
    EXPECT_EQ(own(1), (std::vector<int32_t>{60, 60, 0}));
    // Both axes are stored and clamped, even on a horizontal gadget. Vertically 7 of 7 leaves only
    // position 0, whatever is asked for; horizontally the later 500 is cut to 300 - 100 = 200.
    EXPECT_EQ(mWindow->SetScrollerValuesXY(1, 300, 100, 150, 7, 7, 7), 0);
    EXPECT_EQ(mWindow->SetScrollerPositions(1, 500, 3), 0);
    int32_t v[6];
    mWindow->GetScrollerValuesXY(1, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    EXPECT_EQ(std::vector<int32_t>(v, v + 6), (std::vector<int32_t>{300, 100, 200, 7, 7, 0}));
    // Null outputs are allowed.
    EXPECT_EQ(mWindow->GetScrollerValuesXY(1, nullptr, nullptr, &v[0], nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(v[0], 200);

    // A missing gadget and a gadget without a scroll record are refused and nothing is written.
    for (const int32_t id : {3, 99}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(mWindow->SetScrollerPosition(id, 1), kGadgetOpNull);
        EXPECT_EQ(mWindow->SetScrollerPositions(id, 1, 1), kGadgetOpNull);
        EXPECT_EQ(mWindow->SetScrollerValues(id, 1, 1, 1), kGadgetOpNull);
        EXPECT_EQ(mWindow->SetScrollerValuesXY(id, 1, 1, 1, 1, 1, 1), kGadgetOpNull);
        // The outputs start at 5, so the zeros below prove that a refused read clears them.
        int32_t t = 5, vis = 5, p = 5;
        EXPECT_EQ(mWindow->GetScrollerValues(id, &t, &vis, &p), kGadgetOpNull);
        EXPECT_EQ(std::vector<int32_t>({t, vis, p}), (std::vector<int32_t>{0, 0, 0}));
    }
    EXPECT_EQ(GetScrollValues(mWindow, cAIRequester::FindGadget(mWindow, 3), &v[0], nullptr, nullptr, nullptr, nullptr,
                              nullptr),
              0);
}

// Scrolling by (-6, 30) moves the gadget 6 pixels right and 30 up. Track and knob hold coordinates
// of their own and have to shift by the same amounts, or they would no longer lie on the gadget.
TEST_F(ScrollerTest, ScrolledGadgetsTakeTheirTrackAndKnobAlong) {
    ASSERT_EQ(mWindow->AddScrollerPx(1, 0, 100, 200, 15, kH, 100, 20, 40, 0, 0, 0), 1);
    const cAIButton* g = cAIRequester::FindGadget(mWindow, 1);
    const int32_t knobX = g->mScroller->knob.mX1;
    const int32_t knobY = g->mScroller->knob.mY1;
    EXPECT_EQ(mWindow->ScrollGadgets(-6, 30, 1, 1), 1);
    EXPECT_EQ(g->mScroller->trackX, g->mX1 + 1);
    EXPECT_EQ(g->mScroller->trackY, g->mY1 + 1);
    EXPECT_EQ(g->mScroller->knob.mX1, knobX + 6);
    EXPECT_EQ(g->mScroller->knob.mY1, knobY - 30);
}

// --- presses ---

TEST_F(ScrollerTest, PressesBesideTheKnobPageOrStep) {
    // Here the button goes down and up without motion. Left on a scroller moves by the visible
    // amount: 0 + 20, 40 - 20, and 75 + 20 cut to 80. Right on a slider moves by 1. At value 40
    // the vertical scroller's knob starts at 1 + 80 = 81, so a press at 5 lies before it.
    struct cCase {
        const char* name;
        uint32_t style;
        int32_t button;
        int32_t value;
        int32_t along; // press position along the own axis, relative to the gadget
        int32_t expected;
    };
    // Vertical gadgets 15 x 200, total 100, visible 20: the scroller's knob is 39 pixels long.
    const std::vector<cCase> cases = {
        {"left below a scroller's knob adds a page", kV, kButtonLeft, 0, 150, 20},
        {"left above it takes a page", kV, kButtonLeft, 40, 5, 20},
        {"paging stops at the end", kV, kButtonLeft, 75, 195, 80},
        {"left right of a horizontal knob", kH, kButtonLeft, 0, 150, 20},
        {"right beside a slider's knob steps by one", kV | kSlider, kButtonRight, 40, 190, 41},
        {"right before it steps back", kV | kSlider, kButtonRight, 40, 3, 39},
    };
    int32_t id = 1;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool vertical = (c.style & kV) != 0;
        cAIButton* g = Add(id, vertical ? 15 : 200, vertical ? 200 : 15, c.style, 100, 20, c.value);
        ASSERT_NE(g, nullptr);
        gScrollSeen.clear();
        const int32_t x = vertical ? g->mX1 + 7 : g->mX1 + c.along;
        const int32_t y = vertical ? g->mY1 + c.along : g->mY1 + 7;
        PressAt(g, c.button, x, y, {});
        int32_t value = -1;
        mWindow->GetScrollerValues(id, nullptr, nullptr, &value);
        EXPECT_EQ(value, c.expected);
        // No drag: the knob press and the release only.
        EXPECT_EQ(Codes(), (std::vector<uint32_t>{200, 214}));
        mWindow->RemoveGadget(id);
        ++id;
    }
}

// From the press at 10 to the last motion at 50 are 40 pixels, worth 40 * 80 / 160 = 20. The right
// press 90 pixels into the track jumps to 80 * 90 / (199 - 19) = 40, and the slider press 99
// pixels in gives 100 * 99 / 198 = 50.
TEST_F(ScrollerTest, DragsFollowOrJumpToThePointer) {
    struct cCase {
        const char* name;
        uint32_t style;
        int32_t button;
        int32_t pressAt; // along the own axis, relative to the gadget
        std::vector<int32_t> moves;
        int32_t expected;
    };
    // Vertical scroller 15 x 200, total 100, visible 20, value 0: knob 39 long at 1..39; following moves the value
    // by 80 / (199 - 39) per pixel, a jump puts it at 80 * (pointer - 1) / (199 - 39 / 2). Horizontal slider 200 x 15,
    // total 101, visible 1: its track is 198 long from pixel 1, and the jump maps it onto 0..100.
    const std::vector<cCase> cases = {
        {"scroller knob follows the motion", kV, kButtonLeft, 10, {20, 50}, 20},
        {"motion past the end stops at the end", kV, kButtonLeft, 10, {300}, 80},
        {"motion before the start stops at 0", kV, kButtonLeft, 10, {-50}, 0},
        {"right press on a scroller jumps", kV, kButtonRight, 1 + 90, {}, 40},
        {"left press on a slider jumps to the middle", kH | kSlider, kButtonLeft, 1 + 99, {}, 50},
        {"slider jump then motion to the far end", kH | kSlider, kButtonLeft, 1 + 99, {400}, 100},
    };
    int32_t id = 1;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool vertical = (c.style & kV) != 0;
        const bool slider = (c.style & kSlider) != 0;
        cAIButton* g =
            Add(id, vertical ? 15 : 200, vertical ? 200 : 15, c.style, slider ? 101 : 100, slider ? 1 : 20, 0);
        ASSERT_NE(g, nullptr);
        gScrollSeen.clear();
        auto point = [&](int32_t along) {
            return vertical ? std::pair<int, int>{g->mX1 + 7, g->mY1 + along}
                            : std::pair<int, int>{g->mX1 + along, g->mY1 + 7};
        };
        std::vector<std::pair<int, int>> moves;
        for (const int32_t m : c.moves)
            moves.push_back(point(m));
        const auto [x, y] = point(c.pressAt);
        PressAt(g, c.button, x, y, moves);
        int32_t value = -1;
        mWindow->GetScrollerValues(id, nullptr, nullptr, &value);
        EXPECT_EQ(value, c.expected);
        // A drag yields at least the press, one 213 and the closing 214, even when the pointer
        // never moves.
        ASSERT_GE(gScrollSeen.size(), 3u);
        EXPECT_EQ(gScrollSeen.front().code, 200u);
        EXPECT_EQ(gScrollSeen[1].code, 213u);
        EXPECT_EQ(gScrollSeen.back().code, 214u);
        EXPECT_EQ(vertical ? gScrollSeen.back().scroll.valueY : gScrollSeen.back().scroll.valueX, c.expected);
        EXPECT_FALSE(g->mScroller->dragging);
        mWindow->RemoveGadget(id);
        ++id;
    }
}

// The press lies near the bottom edge, below the knob, so it pages by the visible 21. The values
// stay in pixels and only the units fields are divided by the scale. The pointer is reported
// relative to the window's inner area, so the gadget's own offset of 4 is part of x.
TEST_F(ScrollerTest, EventRecordsCarryIdentifierPointerAndInterfaceUnits) {
    SetUiScale(2);
    ASSERT_EQ(mWindow->AddScrollerPx(7, 4, 6, 30, 400, kV, 0, 0, 0, 100, 21, 0), 1);
    cAIButton* g = cAIRequester::FindGadget(mWindow, 7);
    const int32_t pressY = g->mY2 - 3;
    PressAt(g, kButtonLeft, g->mX1 + 5, pressY, {});
    ASSERT_EQ(Codes(), (std::vector<uint32_t>{200, 214}));
    const cAIPointerEvent& press = gScrollSeen[0].pointer;
    EXPECT_EQ(press.gadget, 7);
    EXPECT_EQ(press.x, 4 + 5);
    EXPECT_EQ(press.y, pressY - mWindow->mInnerTop);
    EXPECT_EQ(press.buttons, 1);
    const cAIScrollEvent& released = gScrollSeen[1].scroll;
    EXPECT_EQ(released.gadget, 7);
    EXPECT_EQ(released.valueX, 0);
    EXPECT_EQ(released.valueY, 21);
    EXPECT_EQ(released.unitsX, 0);
    EXPECT_EQ(released.unitsY, 10); // 21 / 2, rounded down
}

// Deletes the window from the change callback.
void DeleteWindow(cAIRequester* window, cAIButton*, int64_t userData) {
    // The counter belongs to the test and is reached through userData, so it can still be read
    // when window and gadget are gone.
    ++*reinterpret_cast<int32_t*>(userData);
    delete window;
}

// The gadget and its scroll record go with the window in the first change callback, so the loop
// may touch neither after that call. The gadget is made with NewScrollGadget because it accepts a
// change callback of the test's own.
TEST_F(ScrollerTest, DestroyingTheWindowDuringADragEndsItAtOnce) {
    int32_t changes = 0;
    cAIButton* g = NewScrollGadget(mWindow, 5, mWindow->mInnerLeft, mWindow->mInnerTop, 15, 200, 0, 0, 0, 100, 20, 0,
                                   nullptr, DeleteWindow, nullptr, reinterpret_cast<int64_t>(&changes), kV);
    ASSERT_NE(g, nullptr);
    mDisplay->PushButton(kButtonLeft, true, ScreenX(g->mX1 + 5), ScreenY(g->mY1 + 10));
    Apply();
    mDisplay->PushMotion(ScreenX(g->mX1 + 5), ScreenY(g->mY1 + 60));
    mDisplay->PushMotion(ScreenX(g->mX1 + 5), ScreenY(g->mY1 + 90));
    // Two motions are waiting at this point. The same count after the press, together with a
    // single change, shows that the loop left without polling.
    const int32_t queued = mDisplay->PendingEventCount();
    EXPECT_EQ(PressScrollGadget(mWindow, g, kGadgetPressLeft, mWindow), 1);
    // The window was deleted in the callback, so the fixture must not keep its pointer.
    mWindow = nullptr;
    EXPECT_EQ(changes, 1);
    // The loop polled nothing after the window went.
    EXPECT_EQ(mDisplay->PendingEventCount(), queued);
    EXPECT_TRUE(gScrollSeen.empty());
}

// An idle callback that answers 0 (busy with work of its own) still lets the drag see the motion and the release.
int32_t gIdleCalls = 0;
// Feeds the script from the idle callback, so input arrives just before the poll that should pick
// it up.
int32_t BusyIdle(cAIRequester*, cAIButton*, int64_t) {
    ++gIdleCalls;
    FeedNext();
    return 0;
}

// The pointer goes from 10 to 30, and 20 pixels at 80 / 160 per pixel make 10. The idle callback
// is set on the record because NewScrollGadget has no parameter for it.
TEST_F(ScrollerTest, IdleCallbackRunsBeforeEachPollAndTheDragStillEnds) {
    gIdleCalls = 0;
    cAIButton* g = NewScrollGadget(mWindow, 5, mWindow->mInnerLeft, mWindow->mInnerTop, 15, 200, 0, 0, 0, 100, 20, 0,
                                   nullptr, nullptr, nullptr, 0, kV);
    ASSERT_NE(g, nullptr);
    g->mScroller->onIdle = BusyIdle;
    PressAt(g, kButtonLeft, g->mX1 + 5, g->mY1 + 10, {{g->mX1 + 5, g->mY1 + 30}});
    EXPECT_GE(gIdleCalls, 1);
    EXPECT_EQ(g->mScroller->valueY, 10);
    EXPECT_FALSE(g->mScroller->dragging);
}

} // namespace
