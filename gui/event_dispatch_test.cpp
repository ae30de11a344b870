#include "gui/event_dispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/button.h"
#include "gui/gadget_list.h"
#include "gui/gadget_press.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "platform/display.h"

namespace {

// One event as the callback saw it.
struct cSeen {
    cAIRequester* requester = nullptr;
    uint32_t code = 0;
    int32_t gadget = 0;
    double x = 0;
    double y = 0;
    int32_t buttons = 0;
    bool doubleClick = false;
    int32_t repeat = 0;
    int32_t value = 0;
    std::u16string text;
};

std::vector<cSeen> gSeen;

// The whole-pixel part of an event position (positions carry the pointer's sub-pixel fraction).
int32_t Whole(double value) {
    return int32_t(std::floor(value));
}
// Answers by event code; codes not listed answer 1.
std::vector<std::pair<uint32_t, int64_t>> gAnswers;
// Called from the callback after recording (may delete things).
void (*gReaction)(cAIRequester* requester, uint32_t code) = nullptr;

bool IsPointerEvent(uint32_t code) {
    switch (code) {
    case 116:
    case 117:
    case 118:
    case 130:
    case 131:
    case 138:
    case 160:
    case 161:
    case 162:
    case 200:
    case 201:
    case 202:
    case 206:
    case 207:
    case 208:
    case 209:
    case 210:
    case 211:
    case 212:
    case 216:
        return true;
    default:
        return false;
    }
}

int64_t Record(cAIRequester* requester, uint32_t code, void* data) {
    cSeen seen;
    seen.requester = requester;
    seen.code = code;
    if (data != nullptr && IsPointerEvent(code)) {
        const auto* event = static_cast<const cAIPointerEvent*>(data);
        seen.gadget = event->gadget;
        seen.x = event->x;
        seen.y = event->y;
        seen.buttons = event->buttons;
        seen.doubleClick = event->doubleClick;
        seen.repeat = event->repeat;
        seen.value = event->value;
    } else if (data != nullptr && code == 231) {
        const auto* typed = static_cast<const cAITypedText*>(data);
        seen.text = std::u16string(typed->text.View());
        seen.buttons = typed->keyCode;
    } else if (data != nullptr && code == 124) {
        const auto* move = static_cast<const cAIMoveEvent*>(data);
        seen.x = move->x;
        seen.y = move->y;
        seen.buttons = move->final ? 1 : 0;
    }
    gSeen.push_back(seen);
    if (gReaction != nullptr)
        gReaction(requester, code);
    for (const auto& [answerCode, answer] : gAnswers)
        if (answerCode == code)
            return answer;
    return 1;
}

// The display, for callbacks that script more input.
nPlatform::cHeadlessDisplay* gScriptDisplay = nullptr;

class EventDispatchTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputState();
        // Each test starts far from the clicks of the one before, so no double click carries over.
        sClock += 100000;
        mDisplay->UseManualClock(sClock);
        gSeen.clear();
        gAnswers.clear();
        gReaction = nullptr;
        SetHoverGadget(nullptr);
        mRequester = CreateRequesterXY(100, 100, 200, 150, 0, cWString(u"Panel"), Record);
        ASSERT_NE(mRequester, nullptr);
        gSeen.clear();
    }
    void TearDown() override {
        SetPointerRequester(nullptr, 0, 0);
        SetHoverGadget(nullptr);
        cRequesterScreenTest::TearDown();
    }

    // A gadget of the requester at inner (x, y), w x h, with the behaviour flags.
    cAIButton* Gadget(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags,
                      cAIRequester* requester = nullptr) {
        requester = requester != nullptr ? requester : mRequester;
        cAIButton* gadget = NewGadget(requester, id);
        gadget->mX1 = requester->mInnerLeft + x;
        gadget->mY1 = requester->mInnerTop + y;
        gadget->mX2 = gadget->mX1 + w - 1;
        gadget->mY2 = gadget->mY1 + h - 1;
        gadget->mFlags = flags;
        return gadget;
    }
    // Screen position of a point relative to a gadget's top-left corner.
    int32_t ScreenX(const cAIButton* gadget, int32_t dx) const { return gadget->mOwner->mX + gadget->mX1 + dx; }
    int32_t ScreenY(const cAIButton* gadget, int32_t dy) const { return gadget->mOwner->mY + gadget->mY1 + dy; }

    // Applies everything queued so far to the input state.
    void Apply() {
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
    }
    // A button (1 left, 3 right) pressed at a screen point and applied, as the press router sees it.
    void Press(int32_t x, int32_t y, int32_t button = nPlatform::kButtonLeft) {
        mDisplay->PushButton(button, true, x, y);
        Apply();
    }
    void Release(int32_t x, int32_t y, int32_t button = nPlatform::kButtonLeft) {
        mDisplay->PushButton(button, false, x, y);
    }

    std::vector<uint32_t> Codes() const {
        std::vector<uint32_t> codes;
        for (const cSeen& seen : gSeen)
            if (seen.code != 208)
                codes.push_back(seen.code);
        return codes;
    }
    const cSeen* Find(uint32_t code) const {
        for (const cSeen& seen : gSeen)
            if (seen.code == code)
                return &seen;
        return nullptr;
    }

    static inline int64_t sClock = 1000000;
    cAIRequester* mRequester = nullptr;
};

using tCodes = std::vector<uint32_t>;

constexpr uint32_t kPressType = cAIButton::kActionClass;

// Press-and-hold gadgets: 200 at the press, 209 for each input while held, then 201 or 202 by where the button
// came up (16 pixels of slack around press-type buttons).
TEST_F(EventDispatchTest, HoldGadgetReleaseIsClassifiedWithSlack) {
    struct cCase {
        const char* name;
        uint32_t flags;
        int32_t releaseDX; // relative to the gadget's top-left pixel; the gadget is 40 x 20
        int32_t releaseDY;
        tCodes codes;
    };
    const cCase cases[] = {
        {"inside", cAIButton::kPressAndHold | kPressType, 10, 10, {200, 209, 201}},
        {"16 left", cAIButton::kPressAndHold | kPressType, -16, 5, {200, 209, 201}},
        {"17 left", cAIButton::kPressAndHold | kPressType, -17, 5, {200, 209, 202}},
        {"16 below", cAIButton::kPressAndHold | kPressType, 5, 19 + 16, {200, 209, 201}},
        {"17 below", cAIButton::kPressAndHold | kPressType, 5, 19 + 17, {200, 209, 202}},
        {"16 right", cAIButton::kPressAndHold | kPressType, 39 + 16, 5, {200, 209, 201}},
        {"17 right", cAIButton::kPressAndHold | kPressType, 39 + 17, 5, {200, 209, 202}},
        {"far, not press-type", cAIButton::kPressAndHold, -60, -60, {200, 209, 201}},
        {"far, auto-repeat", cAIButton::kPressAndHold | cAIButton::kAutoRepeat | kPressType, -60, 5, {200, 209}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gSeen.clear();
        cAIButton* gadget = Gadget(7, 20, 30, 40, 20, c.flags);
        Press(ScreenX(gadget, 5), ScreenY(gadget, 5));
        mDisplay->AdvanceClock(5000); // no double click with the case before
        Release(ScreenX(gadget, c.releaseDX), ScreenY(gadget, c.releaseDY));
        const int64_t answer = cAIRequester::DispatchInput(mRequester, gadget, 1);
        EXPECT_EQ(Codes(), c.codes);
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(gSeen.front().repeat, 1);
        EXPECT_EQ(gSeen.front().buttons, 1);
        EXPECT_EQ(Whole(gSeen.front().x), 5);
        EXPECT_EQ(Whole(gSeen.back().x), c.releaseDX);
        EXPECT_EQ(Whole(gSeen.back().y), c.releaseDY);
        if ((c.flags & cAIButton::kAutoRepeat) == 0) {
            EXPECT_EQ(gadget->mFlags & cAIButton::kPressed, 0u);
        }
        cAIRequester::DeleteGadget(mRequester, 7);
    }
}

// Gadget kinds that do not hold: the router's releases, clicks, right presses on gadgets that ignore the right
// button, auto-repeat steps.
TEST_F(EventDispatchTest, GadgetPressesGiveTheirEvents) {
    struct cCase {
        const char* name;
        uint32_t flags;
        std::vector<int32_t> kinds;
        tCodes codes;
        std::vector<int32_t> repeats;
    };
    const cCase cases[] = {
        {"release on a plain button", kPressType, {-1}, {201}, {0}},
        {"right release", cAIButton::kRightButton, {-2}, {201}, {0}},
        {"click gadget", cAIButton::kClick, {1}, {200, 201}, {0, 0}},
        {"right press without the right-button flag", cAIButton::kPressAndHold, {2}, {}, {}},
        {"auto-repeat steps then the release",
         cAIButton::kAutoRepeat,
         {1, 1, 1, -1},
         {200, 200, 200, 201},
         {1, 2, 3, 0}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gSeen.clear();
        cAIButton* gadget = Gadget(9, 10, 10, 30, 15, c.flags);
        const int32_t button = c.kinds.front() == 2 ? nPlatform::kButtonRight : nPlatform::kButtonLeft;
        Press(ScreenX(gadget, 3), ScreenY(gadget, 3), button);
        mDisplay->AdvanceClock(5000);
        Release(ScreenX(gadget, 3), ScreenY(gadget, 3), button);
        for (int32_t kind : c.kinds)
            EXPECT_EQ(cAIRequester::DispatchInput(mRequester, gadget, kind), 1);
        EXPECT_EQ(Codes(), c.codes);
        for (size_t i = 0; i < gSeen.size() && i < c.repeats.size(); ++i)
            EXPECT_EQ(gSeen[i].repeat, c.repeats[i]) << i;
        EXPECT_EQ(gadget->mFlags & cAIButton::kPressed, 0u);
        Apply();
        cAIRequester::DeleteGadget(mRequester, 9);
    }
}

TEST_F(EventDispatchTest, RightPressOnRightButtonGadgetHolds) {
    cAIButton* gadget = Gadget(3, 10, 10, 30, 15, cAIButton::kPressAndHold | cAIButton::kRightButton);
    Press(ScreenX(gadget, 2), ScreenY(gadget, 2), nPlatform::kButtonRight);
    Release(ScreenX(gadget, 4), ScreenY(gadget, 2), nPlatform::kButtonRight);
    EXPECT_EQ(cAIRequester::DispatchInput(mRequester, gadget, 2), 1);
    EXPECT_EQ(Codes(), (tCodes{200, 209, 201}));
    EXPECT_EQ(gSeen.front().buttons, 2);
}

// Typed text while a press-and-hold gadget is held arrives as 231.
TEST_F(EventDispatchTest, TypedTextWhileHeldIs231) {
    cAIButton* gadget = Gadget(3, 10, 10, 30, 15, cAIButton::kPressAndHold);
    Press(ScreenX(gadget, 2), ScreenY(gadget, 2));
    mDisplay->PushKey('x', true, "x");
    Release(ScreenX(gadget, 2), ScreenY(gadget, 2));
    EXPECT_EQ(cAIRequester::DispatchInput(mRequester, gadget, 1), 1);
    const tCodes codes = Codes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), 200u);
    EXPECT_EQ(codes.back(), 201u);
    std::u16string typed;
    for (const cSeen& seen : gSeen)
        if (seen.code == 231)
            typed += seen.text;
    EXPECT_EQ(typed, u"x");
}

// Double clicks: within 3 pixels and the double-click time; the press time is remembered when a press finishes, so
// a third quick press pairs with the second.
TEST_F(EventDispatchTest, DoubleClicksPairPressesCloseInPlaceAndTime) {
    cAIButton* gadget = Gadget(4, 10, 10, 60, 30, cAIButton::kPressAndHold);
    struct cStep {
        int32_t dx;
        int64_t waitMs;
        bool doubleClick;
    };
    const cStep steps[] = {
        {5, 0, false},    // first press
        {7, 100, true},   // 2 pixels away, quickly
        {8, 100, true},   // a third quick press pairs with the second
        {11, 100, false}, // 3 pixels away
        {11, 600, false}, // too late
        {11, 400, true},
    };
    for (const cStep& step : steps) {
        SCOPED_TRACE(step.dx);
        gSeen.clear();
        mDisplay->AdvanceClock(step.waitMs);
        Press(ScreenX(gadget, step.dx), ScreenY(gadget, 5));
        Release(ScreenX(gadget, step.dx), ScreenY(gadget, 5));
        cAIRequester::DispatchInput(mRequester, gadget, 1);
        ASSERT_FALSE(gSeen.empty());
        EXPECT_EQ(gSeen.front().doubleClick, step.doubleClick);
    }
}

// A callback that deletes the requester ends the press at once, with no further events.
TEST_F(EventDispatchTest, RequesterDeletedByCallbackEndsThePress) {
    cAIButton* gadget = Gadget(4, 10, 10, 60, 30, cAIButton::kPressAndHold | cAIButton::kClick);
    gReaction = [](cAIRequester* requester, uint32_t code) {
        if (code == 200)
            delete requester;
    };
    Press(ScreenX(gadget, 2), ScreenY(gadget, 2));
    Release(ScreenX(gadget, 2), ScreenY(gadget, 2));
    EXPECT_EQ(cAIRequester::DispatchInput(mRequester, gadget, 1), 0);
    EXPECT_EQ(Codes(), (tCodes{200, 129})); // 129: closed on the way out; no 201
    EXPECT_FALSE(IsRequesterValid(mRequester));
}

TEST_F(EventDispatchTest, CancelledHoldPressShowsTheGadgetReleased) {
    cAIButton* gadget = Gadget(4, 10, 10, 60, 30, cAIButton::kPressAndHold);
    gadget->mFlags |= cAIButton::kPressed; // as the router leaves it
    gAnswers = {{200, 0}};
    Press(ScreenX(gadget, 2), ScreenY(gadget, 2));
    Release(ScreenX(gadget, 2), ScreenY(gadget, 2));
    EXPECT_EQ(cAIRequester::DispatchInput(mRequester, gadget, 1), 0);
    EXPECT_EQ(Codes(), (tCodes{200}));
    EXPECT_EQ(gadget->mFlags & cAIButton::kPressed, 0u);
}

// Notifications and presses without a gadget.
TEST_F(EventDispatchTest, NotificationKindsGiveTheirEvents) {
    struct cCase {
        int32_t kind;
        tCodes codes;
    };
    const cCase cases[] = {{12, {110}}, {7, {210}}, {6, {211}}, {19, {118}}, {5, {}}, {-1, {}}};
    Press(mRequester->mX + mRequester->mInnerLeft + 30, mRequester->mY + mRequester->mInnerTop + 40);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.kind);
        gSeen.clear();
        EXPECT_EQ(cAIRequester::DispatchInput(mRequester, nullptr, c.kind), 1);
        EXPECT_EQ(Codes(), c.codes);
        if (c.kind == 7 || c.kind == 19) {
            EXPECT_EQ(Whole(gSeen[0].x), 30); // inner-area coordinates
            EXPECT_EQ(Whole(gSeen[0].y), 40);
            EXPECT_EQ(gSeen[0].buttons, 1);
        }
    }
}

// A press on the empty inner area (kind 18): 116, 117 while held, 118 at the release; answer 0 to 116 or 117 ends
// the tracking without 118.
TEST_F(EventDispatchTest, InnerAreaPressIsTracked) {
    struct cCase {
        const char* name;
        std::vector<std::pair<uint32_t, int64_t>> answers;
        tCodes codes;
        int64_t result;
    };
    const cCase cases[] = {
        {"tracked", {}, {116, 117, 118}, 1},
        {"refused at the press", {{116, 0}}, {116}, 0},
        {"refused while held", {{117, 0}}, {116, 117}, 0},
    };
    const int32_t innerX = mRequester->mX + mRequester->mInnerLeft;
    const int32_t innerY = mRequester->mY + mRequester->mInnerTop;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gSeen.clear();
        gAnswers = c.answers;
        Press(innerX + 50, innerY + 60);
        Release(innerX + 70, innerY + 65);
        EXPECT_EQ(cAIRequester::DispatchInput(mRequester, nullptr, 18), c.result);
        EXPECT_EQ(Codes(), c.codes);
        EXPECT_EQ(Whole(gSeen.front().x), 50);
        EXPECT_EQ(Whole(gSeen.front().y), 60);
        EXPECT_EQ(gSeen.front().buttons, 1);
        if (c.result == 1) {
            EXPECT_EQ(Whole(gSeen[1].x), 70);
            EXPECT_EQ(gSeen[1].buttons, 0);
        }
        Apply();
        mDisplay->AdvanceClock(5000);
    }
    // Over a gadget the frame press sends nothing.
    gSeen.clear();
    Gadget(2, 0, 0, 100, 100, 0);
    Press(innerX + 50, innerY + 60);
    Release(innerX + 50, innerY + 60);
    EXPECT_EQ(cAIRequester::DispatchInput(mRequester, nullptr, 18), 1);
    EXPECT_EQ(Codes(), tCodes{});
}

// A press no gadget takes (kind 17): 42 captures the pointer (160, 161 with buttons 17, 162); any other answer
// passes the press to the parent requester.
TEST_F(EventDispatchTest, CapturedPressAndHandOverToParent) {
    const int32_t x = mRequester->mX + 20;
    const int32_t y = mRequester->mY + 40;
    gAnswers = {{160, 42}};
    Press(x, y);
    mDisplay->PushMotion(x + 5, y + 1);
    Release(x + 5, y + 1);
    EXPECT_EQ(cAIRequester::DispatchInput(mRequester, nullptr, 17), 1);
    ASSERT_EQ(Codes(), (tCodes{160, 161, 162}));
    EXPECT_EQ(Whole(gSeen[0].x), 20); // frame coordinates
    EXPECT_EQ(Whole(gSeen[0].y), 40);
    EXPECT_EQ(gSeen[0].buttons, 1);
    EXPECT_EQ(gSeen[1].buttons, 17);
    EXPECT_EQ(Whole(gSeen[1].x), 25);
    EXPECT_EQ(Whole(gSeen[2].x), 25);

    // The child does not capture; its parent gets the press as kind 17 and captures it.
    cAIRequester* child = CreateRequesterXY(400, 300, 60, 40, 0, cWString(u"Child"), Record);
    child->mParent = mRequester;
    gSeen.clear();
    // Only the requester without a parent captures.
    gReaction = [](cAIRequester* requester, uint32_t) { gAnswers = {{160, requester->mParent == nullptr ? 42 : 0}}; };
    Press(410, 320);
    Release(410, 320);
    EXPECT_EQ(cAIRequester::DispatchInput(child, nullptr, 17), 1);
    ASSERT_EQ(Codes(), (tCodes{160, 160, 161, 162}));
    EXPECT_EQ(gSeen[0].requester, child);
    EXPECT_EQ(gSeen[1].requester, mRequester);
    EXPECT_EQ(gSeen[3].requester, mRequester);
    child->mParent = nullptr;
}

// Dragging a requester by its title bar: 138, a move step (108) per pointer position, 124 at the end.
TEST_F(EventDispatchTest, TitleDragMovesTheRequester) {
    cAIButton* title = cAIRequester::FindGadget(mRequester, cAIRequester::kTitleGadget);
    ASSERT_NE(title, nullptr);
    const int32_t startX = mRequester->mX;
    const int32_t startY = mRequester->mY;
    const int32_t x = ScreenX(title, 30);
    const int32_t y = ScreenY(title, 5);
    Press(x, y);
    mDisplay->PushMotion(x + 40, y + 30);
    mDisplay->PushMotion(x + 60, y + 50);
    Release(x + 60, y + 50);
    EXPECT_EQ(cAIRequester::DispatchInput(mRequester, title, 1), 1);
    EXPECT_EQ(mRequester->mX, startX + 60);
    EXPECT_EQ(mRequester->mY, startY + 50);
    const tCodes codes = Codes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), 138u);
    EXPECT_EQ(codes.back(), 124u);
    EXPECT_NE(Find(108), nullptr);
    EXPECT_EQ(gSeen.front().gadget, cAIRequester::kTitleGadget);
    EXPECT_EQ(Whole(gSeen.front().x), 30);
    const cSeen& finished = gSeen.back();
    EXPECT_EQ(finished.x, mRequester->mX + mRequester->mInnerLeft);
    EXPECT_EQ(finished.y, mRequester->mY + mRequester->mInnerTop);
    EXPECT_EQ(finished.buttons, 1); // final

    // Refused at 138: nothing moves, no 124.
    gSeen.clear();
    gAnswers = {{138, 0}};
    mDisplay->AdvanceClock(5000);
    Press(ScreenX(title, 30), ScreenY(title, 5));
    Release(ScreenX(title, 90), ScreenY(title, 5));
    EXPECT_EQ(cAIRequester::DispatchInput(mRequester, title, 1), 0);
    EXPECT_EQ(Codes(), tCodes{138});
    EXPECT_EQ(mRequester->mX, startX + 60);
}

TEST_F(EventDispatchTest, TypingGDuringTitleDragGrabsAndEndsIt) {
    cAIButton* title = cAIRequester::FindGadget(mRequester, cAIRequester::kTitleGadget);
    const int32_t startX = mRequester->mX;
    Press(ScreenX(title, 30), ScreenY(title, 5));
    mDisplay->PushKey('g', true, "g");
    mDisplay->PushMotion(ScreenX(title, 90), ScreenY(title, 5));
    Release(ScreenX(title, 90), ScreenY(title, 5));
    EXPECT_EQ(cAIRequester::DispatchInput(mRequester, title, 1), 1);
    tCodes codes;
    for (uint32_t code : Codes())
        if (code != 108) // steps without motion
            codes.push_back(code);
    EXPECT_EQ(codes, (tCodes{138, 103, 124}));
    EXPECT_EQ(mRequester->mX, startX);
}

// A double click on the title bar: collapses a collapsible requester, else 136 (answer 0 ends the press there).
TEST_F(EventDispatchTest, TitleDoubleClick) {
    struct cCase {
        const char* name;
        uint32_t flags;
        int64_t answer136;
        tCodes secondPress;
    };
    const cCase cases[] = {
        {"collapsible", cAIRequester::kCreateCollapsible, 1, {138, 132, 134, 124}},
        {"plain, drag allowed", 0, 1, {138, 136, 124}},
        {"plain, refused", 0, 0, {138, 136}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIRequester* requester = CreateRequesterXY(300, 200, 120, 80, c.flags, cWString(u"T"), Record);
        cAIButton* title = cAIRequester::FindGadget(requester, cAIRequester::kTitleGadget);
        ASSERT_NE(title, nullptr);
        gAnswers = {{136, c.answer136}};
        mDisplay->AdvanceClock(5000);
        Press(ScreenX(title, 20), ScreenY(title, 4));
        Release(ScreenX(title, 20), ScreenY(title, 4));
        cAIRequester::DispatchInput(requester, title, 1);
        Apply();
        gSeen.clear();
        mDisplay->AdvanceClock(200);
        Press(ScreenX(title, 21), ScreenY(title, 5));
        Release(ScreenX(title, 21), ScreenY(title, 5));
        cAIRequester::DispatchInput(requester, title, 1);
        std::vector<uint32_t> codes;
        for (const cSeen& seen : gSeen)
            if (seen.requester == requester &&
                (seen.code == 124 || seen.code == 132 || seen.code == 134 || seen.code == 136 || seen.code == 138))
                codes.push_back(seen.code);
        EXPECT_EQ(codes, c.secondPress);
        EXPECT_EQ(requester->mCollapsed, c.flags != 0);
        Apply();
        delete requester;
    }
}

// The title-bar button (-9) reports 205 only when released over it.
TEST_F(EventDispatchTest, TitleButtonClickNeedsReleaseOverIt) {
    cAIRequester* requester =
        CreateRequesterXY(300, 200, 160, 80, cAIRequester::kCreateTitleButton, cWString(u"T"), Record);
    cAIButton* button = cAIRequester::FindGadget(requester, cAIRequester::kTitleButtonGadget);
    ASSERT_NE(button, nullptr);
    const int32_t width = button->mX2 - button->mX1;
    for (const auto& [dx, codes] : {std::pair{width, tCodes{205}}, std::pair{width + 1, tCodes{}}}) {
        gSeen.clear();
        Press(ScreenX(button, 0), ScreenY(button, 0));
        Release(ScreenX(button, dx), ScreenY(button, 0));
        EXPECT_EQ(cAIRequester::DispatchInput(requester, button, 1), 1);
        EXPECT_EQ(Codes(), codes) << dx;
    }
}

// Hover tracking: 207 to the gadget left, 206 to the gadget entered (with its lit look), 208 offered to every
// requester until one answers 0.
TEST_F(EventDispatchTest, HoverEntersAndLeavesGadgets) {
    cAIButton* a = Gadget(1, 10, 10, 30, 20, cAIButton::kHighlight);
    cAIButton* b = Gadget(2, 60, 10, 30, 20, 0);
    struct cStep {
        const cAIButton* over;                            // null: the empty inner area
        std::vector<std::pair<uint32_t, int32_t>> events; // code, gadget
    };
    const cStep steps[] = {
        {a, {{206, 1}}},
        {a, {}},
        {b, {{207, 1}, {206, 2}}},
        {nullptr, {{207, 2}}},
    };
    for (const cStep& step : steps) {
        gSeen.clear();
        const int32_t x = step.over != nullptr ? ScreenX(step.over, 4) : mRequester->mX + mRequester->mInnerLeft + 150;
        const int32_t y = step.over != nullptr ? ScreenY(step.over, 4) : mRequester->mY + mRequester->mInnerTop + 100;
        mDisplay->PushMotion(x, y);
        Apply();
        TrackPointerHover(x, y, nullptr);
        std::vector<std::pair<uint32_t, int32_t>> events;
        for (const cSeen& seen : gSeen)
            if (seen.code != 208)
                events.push_back({seen.code, seen.gadget});
        EXPECT_EQ(events, step.events);
        ASSERT_NE(Find(208), nullptr);
        EXPECT_EQ(Find(208)->x, x); // screen coordinates
        EXPECT_EQ(GetHoverGadget(), step.over);
        EXPECT_EQ((a->mFlags & cAIButton::kLit) != 0, step.over == a);
    }
    // The enter event carries the frame-relative position.
    gSeen.clear();
    TrackPointerHover(ScreenX(a, 3), ScreenY(a, 2), nullptr);
    ASSERT_NE(Find(206), nullptr);
    EXPECT_EQ(Find(206)->x, a->mX1 + 3);
    EXPECT_EQ(Find(206)->y, a->mY1 + 2);
}

TEST_F(EventDispatchTest, MoveOfferStopsAtFirstRefusal) {
    cAIRequester* second = CreateRequesterXY(400, 300, 60, 40, 0, cWString(u"B"), Record);
    cAIRequester* third = CreateRequesterXY(500, 300, 60, 40, 0, cWString(u"C"), Record);
    gReaction = nullptr;
    gSeen.clear();
    TrackPointerHover(5, 5, nullptr);
    std::vector<cAIRequester*> offered;
    for (const cSeen& seen : gSeen)
        if (seen.code == 208)
            offered.push_back(seen.requester);
    EXPECT_EQ(offered, (std::vector<cAIRequester*>{mRequester, second, third}));

    gSeen.clear();
    gAnswers = {{208, 0}};
    TrackPointerHover(5, 5, nullptr);
    offered.clear();
    for (const cSeen& seen : gSeen)
        if (seen.code == 208)
            offered.push_back(seen.requester);
    EXPECT_EQ(offered, std::vector<cAIRequester*>{mRequester});
}

// The pointer requester: 130 on every call, 131 to the one left (not when it was deleted).
TEST_F(EventDispatchTest, PointerRequesterEnterAndLeave) {
    cAIRequester* other = CreateRequesterXY(400, 300, 60, 40, 0, cWString(u"B"), Record);
    gSeen.clear();
    SetPointerRequester(mRequester, 5, 6);
    SetPointerRequester(mRequester, 7, 8);
    SetPointerRequester(other, 1, 2);
    SetPointerRequester(nullptr, 0, 0);
    std::vector<std::pair<cAIRequester*, uint32_t>> events;
    for (const cSeen& seen : gSeen)
        events.push_back({seen.requester, seen.code});
    EXPECT_EQ(events, (std::vector<std::pair<cAIRequester*, uint32_t>>{
                          {mRequester, 130}, {mRequester, 130}, {mRequester, 131}, {other, 130}, {other, 131}}));
    EXPECT_EQ(Whole(gSeen[1].x), 7);

    SetPointerRequester(other, 1, 2);
    delete other;
    gSeen.clear();
    SetPointerRequester(mRequester, 3, 3);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].code, 130u);
}

// A value-drag gadget: shown pressed, 200, steps (212) with polls (216) between them, 201.
TEST_F(EventDispatchTest, ValueDragGadget) {
    static int32_t polls = 0;
    polls = 0;
    gScriptDisplay = mDisplay;
    cAIButton* gadget = Gadget(5, 10, 10, 40, 20, cAIButton::kValueDrag);
    static int32_t releaseX = 0;
    static int32_t releaseY = 0;
    releaseX = ScreenX(gadget, 13);
    releaseY = ScreenY(gadget, 5);
    // The button comes up after the first step (or, should no step come, after many polls).
    gReaction = [](cAIRequester* requester, uint32_t code) {
        if (code == 200) {
            EXPECT_NE(cAIRequester::FindGadget(requester, 5)->mFlags & cAIButton::kPressed, 0u);
        }
        if (code == 212 || (code == 216 && ++polls == 50))
            gScriptDisplay->PushButton(nPlatform::kButtonLeft, false, releaseX, releaseY);
    };
    Press(ScreenX(gadget, 5), ScreenY(gadget, 5));
    mDisplay->PushMotion(releaseX, releaseY);
    EXPECT_EQ(cAIRequester::DispatchInput(mRequester, gadget, 1), 1);
    const tCodes codes = Codes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), 200u);
    EXPECT_EQ(codes[1], 216u);
    EXPECT_EQ(codes.back(), 201u);
    const cSeen* step = Find(212);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->value, 2); // 8 pixels with the mouse
    EXPECT_EQ(gadget->mFlags & cAIButton::kPressed, 0u);
}

// A jog gadget (kind 14) pressed as the pointer router presses a gadget: 200, a 212 step for the sideways move,
// then 201 with the button up; the parameter editors' offsets and numbers are dragged this way.
TEST_F(EventDispatchTest, JogGadgetPressedByThePointerDragsItsValue) {
    gScriptDisplay = mDisplay;
    ASSERT_EQ(mRequester->AddGadgetKind14(7, cIntRect{false, 10, 10, 21, 17}, cWString()), 0);
    cAIButton* jog = cAIRequester::FindGadget(mRequester, 7);
    ASSERT_NE(jog, nullptr);
    static int32_t upX = 0;
    static int32_t upY = 0;
    upX = ScreenX(jog, 5 - 12);
    upY = ScreenY(jog, 5);
    gReaction = [](cAIRequester*, uint32_t code) {
        if (code == 212)
            gScriptDisplay->PushButton(nPlatform::kButtonLeft, false, upX, upY);
    };
    Press(ScreenX(jog, 5), ScreenY(jog, 5));
    mDisplay->PushMotion(upX, upY);
    HandleGadgetPress(mRequester, jog, kGadgetPressLeft);
    const tCodes codes = Codes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), 200u);
    EXPECT_EQ(codes.back(), 201u);
    const cSeen* step = Find(212);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->value, -3); // 12 pixels left with the mouse
}

} // namespace
