#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/system_info.h"
#include "gui/background_effect.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/internal/requester_test_support.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "platform/display_headless.h"
#include "shell/desktop_services.h"
#include "shell/main_window.h"
#include "shell/program_settings.h"

namespace {

// Every flush that reaches a requester's handler, with its rectangle (requester pixels).
struct cFlush {
    cAIRequester* requester;
    int32_t x, y, w, h;
    bool operator==(const cFlush&) const = default;
};
std::vector<cAIRequester*> gFlushed;
std::vector<cFlush> gStackFlushes;
void RecordStackFlush(cAIRequester* requester, int32_t x, int32_t y, int32_t w, int32_t h) {
    gFlushed.push_back(requester);
    gStackFlushes.push_back({requester, x, y, w, h});
}
void ClearFlushes() {
    gFlushed.clear();
    gStackFlushes.clear();
}

class RequesterStackingTest : public ::testing::Test {
protected:
    void SetUp() override { ClearFlushes(); }
    void TearDown() override {
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        ResetToolkitSeams();
    }
    // A shown, open free requester with its frame at (x, y), 100 x 50.
    static cAIRequester* Make(int32_t level, uint32_t requesterFlags = 0, int32_t x = 0, int32_t y = 0) {
        cAIRequester* r = CreateRequesterEx(90, 40, 0, 0, 0, cWString(u"T"), nullptr, 0, level);
        r->mFlags |= requesterFlags;
        r->mX = x;
        r->mY = y;
        r->mWidth = 100;
        r->mHeight = 50;
        r->mFlushHandler = RecordStackFlush;
        return r;
    }
};

TEST_F(RequesterStackingTest, InsertionKeepsTheListOrderedByLevel) {
    cAIRequester* a = Make(0);
    cAIRequester* b = Make(0);  // same level: in front of a
    cAIRequester* c = Make(-1); // lower level: in front of both
    cAIRequester* d = Make(5);  // higher level: behind all
    cAIRequester* e = Make(0);  // in front of its own level group, behind c
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{d, a, b, e, c}));

    // Entering a linked requester again, or a docked or child one, changes nothing.
    cAIRequester::InsertByLevel(a);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{d, a, b, e, c}));
    cAIRequester::Unlink(b);
    cAIButton host(nullptr, 1, 1);
    b->mParentGadget = &host;
    cAIRequester::InsertByLevel(b);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{d, a, e, c}));
    b->mParentGadget = nullptr;
    cAIRequester::InsertByLevel(b);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{d, a, e, b, c}));

    // Unlinking both ends and the last member keeps the ends right.
    for (cAIRequester* r : {d, c, a, e, b})
        cAIRequester::Unlink(r);
    EXPECT_EQ(WindowList(), std::vector<cAIRequester*>{});
    cAIRequester::Unlink(a); // not a member: nothing
    cAIRequester::InsertByLevel(c);
    EXPECT_EQ(WindowList(), std::vector<cAIRequester*>{c});
}

TEST_F(RequesterStackingTest, SetLevelMovesOnlyWhenTheOrderBreaks) {
    struct cCase {
        int32_t level;
        std::vector<int32_t> order;     // indices of the requesters, back to front
        std::vector<int32_t> repainted; // flushed by the repaint, front to back
    };
    // Levels 4, 2, 0 from back to front, all over the same rectangle; the middle one changes. The repaint runs from
    // the front down to the moved requester's new back neighbour.
    const cCase cases[] = {
        {2, {0, 1, 2}, {}},      {3, {0, 1, 2}, {}},        {4, {0, 1, 2}, {}}, {0, {0, 1, 2}, {}},
        {-1, {0, 2, 1}, {1, 2}}, {5, {1, 0, 2}, {2, 0, 1}}, {1, {0, 1, 2}, {}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.level);
        cAIRequester* r[] = {Make(4), Make(2), Make(0)};
        ClearFlushes();
        cAIRequester::SetLevel(r[1], c.level);
        EXPECT_EQ(r[1]->mLevel, c.level);
        std::vector<cAIRequester*> expected;
        for (int32_t i : c.order)
            expected.push_back(r[i]);
        EXPECT_EQ(WindowList(), expected);
        std::vector<cAIRequester*> repainted;
        for (int32_t i : c.repainted)
            repainted.push_back(r[i]);
        EXPECT_EQ(gFlushed, repainted);
        for (cAIRequester* each : r)
            delete each;
    }

    // A hidden requester moves without a repaint; a child keeps its level.
    cAIRequester* back = Make(1);
    cAIRequester* hidden = Make(0);
    hidden->mShown = false;
    ClearFlushes();
    cAIRequester::SetLevel(hidden, 3);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{hidden, back}));
    EXPECT_TRUE(gFlushed.empty());
    cAIButton host(nullptr, 1, 1);
    hidden->mParentGadget = &host;
    cAIRequester::SetLevel(hidden, -7);
    EXPECT_EQ(hidden->mLevel, 3);
    hidden->mParentGadget = nullptr;
}

TEST_F(RequesterStackingTest, BringToFrontAndSendToBackStayWithinTheLevelGroup) {
    cAIRequester* backdrop = Make(cAIRequester::kBackdropLevel, cAIRequester::kStaysBehind);
    cAIRequester* a = Make(0);
    cAIRequester* b = Make(0);
    cAIRequester* c = Make(0);
    cAIRequester* front = Make(-1);
    ClearFlushes();

    cAIRequester::BringToFront(a, false);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{backdrop, b, c, a, front}));
    EXPECT_EQ(gFlushed, std::vector<cAIRequester*>{a});

    // Already the front-most of its group, or the front-most of all: no flush.
    ClearFlushes();
    cAIRequester::BringToFront(a, false);
    cAIRequester::BringToFront(front, false);
    EXPECT_TRUE(gFlushed.empty());

    // A requester that stays behind is never raised, even when alone in its level.
    cAIRequester::BringToFront(backdrop, false);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{backdrop, b, c, a, front}));

    // Lowered: its rectangle is repainted from the front-most back to it, the backdrop behind it untouched.
    ClearFlushes();
    cAIRequester::SendToBack(a);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{backdrop, a, b, c, front}));
    EXPECT_EQ(gFlushed, (std::vector<cAIRequester*>{front, c, b, a}));

    // Already at the back of its group, or closed: nothing.
    ClearFlushes();
    cAIRequester::SendToBack(a);
    cAIRequester::SendToBack(backdrop);
    c->mOpen = false;
    cAIRequester::SendToBack(c);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{backdrop, a, b, c, front}));
    EXPECT_TRUE(gFlushed.empty());

    // The only member of its level is already the back of its group; within a group it goes behind the others.
    cAIRequester::SendToBack(front);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{backdrop, a, b, c, front}));
    cAIRequester::SendToBack(b);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{backdrop, b, a, c, front}));
}

TEST_F(RequesterStackingTest, ShowingOneShowsEveryHiddenMember) {
    cAIRequester* back = Make(1);
    cAIRequester* a = Make(0, 0, 10, 20);
    cAIRequester* b = Make(0);
    cAIRequester::Hide(a);
    EXPECT_FALSE(a->mShown);
    // What it uncovers is repainted behind it only: the overlapping part of `back`, not `b` in front.
    EXPECT_EQ(gStackFlushes, (std::vector<cFlush>{{back, 10, 20, 90, 30}}));

    // Hiding again, or an unregistered record, does nothing.
    ClearFlushes();
    cAIRequester::Hide(a);
    cAIRequester::Hide(nullptr);
    EXPECT_TRUE(gFlushed.empty());

    cAIRequester::Hide(back);
    cAIRequester::Hide(b);
    ClearFlushes();
    cAIRequester::ShowEx(b, true); // alone
    EXPECT_EQ(gFlushed, std::vector<cAIRequester*>{b});
    EXPECT_FALSE(a->mShown);
    EXPECT_FALSE(back->mShown);

    ClearFlushes();
    cAIRequester::Show(b); // already shown: nothing
    EXPECT_TRUE(gFlushed.empty());
    cAIRequester::Show(a);
    EXPECT_TRUE(a->mShown && back->mShown);
    EXPECT_EQ(gFlushed, (std::vector<cAIRequester*>{a, back})); // front to back

    // A requester that comes to the front when opened is raised by the show; under an update lock the default
    // flush collects the flush.
    cAIRequester::Hide(a);
    a->mFlags |= cAIRequester::kFrontOnOpen;
    a->mFlushHandler = DefaultFlushRect;
    cAIRequester::BeginUpdate(a);
    ClearFlushes();
    cAIRequester::Show(a);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{back, b, a}));
    EXPECT_TRUE(gFlushed.empty());
    EXPECT_TRUE(a->mFlushPending);
    EXPECT_EQ(a->mDirtyRight, 99);
    EXPECT_EQ(a->mDirtyBottom, 49);
}

TEST_F(RequesterStackingTest, HideAllAndToggleKeepPopupsAndHigherLevels) {
    cAIRequester* level1 = Make(1);
    cAIRequester* a = Make(0);
    cAIRequester* popup = Make(0, cAIRequester::kKeepOnHideAll);
    cAIRequester* front = Make(-3);
    cAIRequester* hiddenHigh = Make(2);
    cAIRequester::Hide(hiddenHigh);

    EXPECT_EQ(HideRequestersUpTo(0), 2);
    EXPECT_TRUE(level1->mShown);
    EXPECT_TRUE(popup->mShown);
    EXPECT_FALSE(a->mShown);
    EXPECT_FALSE(front->mShown);
    EXPECT_EQ(HideRequestersUpTo(0), 0);
    EXPECT_EQ(WindowList().size(), 5u); // hiding never leaves the list

    // Nothing of level 0 or below is shown, so the toggle shows every member, the other hidden one too.
    ToggleShownRequesters();
    for (cAIRequester* r : {level1, a, popup, front, hiddenHigh})
        EXPECT_TRUE(r->mShown);
    ToggleShownRequesters();
    EXPECT_FALSE(a->mShown);
    EXPECT_FALSE(front->mShown);
    EXPECT_TRUE(hiddenHigh->mShown);
    EXPECT_TRUE(popup->mShown);

    ClearFlushes();
    EXPECT_EQ(ShowAllRequesters(), 2);
    EXPECT_EQ(gFlushed, (std::vector<cAIRequester*>{a, front})); // back to front
    EXPECT_EQ(ShowAllRequesters(), 0);

    LockAllRequesterUpdates();
    for (cAIRequester* r : WindowList())
        EXPECT_EQ(r->mUpdateLock, 1);
}

TEST_F(RequesterStackingTest, RequesterAtTakesTheFrontMostHittableOne) {
    cAIRequester* back = Make(0, 0, 0, 0);
    cAIRequester* middle = Make(0, 0, 50, 20);
    cAIRequester* transparent = Make(0, cAIRequester::kPointerTransparent, 60, 30);
    struct cCase {
        int32_t x, y;
        cAIRequester* hit;
    };
    const cCase cases[] = {
        {0, 0, back},       {49, 19, back},     {99, 49, middle},  {70, 40, middle},   {149, 69, middle},
        {150, 69, nullptr}, {149, 70, nullptr}, {-1, 10, nullptr}, {155, 75, nullptr},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(RequesterAt(c.x, c.y), c.hit);
    }
    EXPECT_FALSE(cAIRequester::HitTest(transparent, 70, 40));

    // Hidden and closed requesters are not hit.
    cAIRequester::Hide(middle);
    EXPECT_EQ(RequesterAt(70, 40), back);
    back->mOpen = false;
    EXPECT_EQ(RequesterAt(70, 40), nullptr);
}

TEST_F(RequesterStackingTest, ScreenToLocalFollowsTheParents) {
    cAIRequester* outer = Make(0, 0, 100, 200);
    cAIRequester* child = Make(0, 0, 5, 6);
    cAIButton area(outer, 1, 1);
    area.mX1 = 10;
    area.mY1 = 20;
    cAIRequester::Unlink(child);
    child->mParentGadget = &area;
    child->mParent = outer;

    struct cCase {
        const cAIRequester* requester;
        double x, y;
        double localX, localY;
        bool inside;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const cCase cases[] = {
        {outer, 100, 200, 0, 0, true},       {outer, 199.5, 249.5, 99.5, 49.5, true}, {outer, 200, 210, 100, 10, false},
        {outer, 99.5, 210, -0.5, 10, false}, {child, 115, 226, 0, 0, true},           {child, 214, 275, 99, 49, true},
        {child, 114, 226, -1, 0, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        cPoint2D local;
        EXPECT_EQ(cAIRequester::ScreenToLocal(c.requester, cPoint2D(c.x, c.y), &local), c.inside);
        EXPECT_DOUBLE_EQ(local.x, c.localX);
        EXPECT_DOUBLE_EQ(local.y, c.localY);
        int32_t lx = 0;
        int32_t ly = 0;
        EXPECT_EQ(
            cAIRequester::ScreenToLocalInt(c.requester, int32_t(std::floor(c.x)), int32_t(std::floor(c.y)), &lx, &ly),
            c.inside);
        EXPECT_EQ(lx, int32_t(std::floor(c.localX)));
        EXPECT_EQ(ly, int32_t(std::floor(c.localY)));
    }
    EXPECT_FALSE(cAIRequester::ScreenToLocal(outer, cPoint2D(nan, 210), nullptr));
    EXPECT_FALSE(cAIRequester::ScreenToLocal(outer, cPoint2D(110, nan), nullptr));
    EXPECT_TRUE(cAIRequester::ScreenToLocalInt(outer, 150, 210, nullptr, nullptr));

    child->mParentGadget = nullptr;
    child->mParent = nullptr;
}

TEST_F(RequesterStackingTest, DestroyingTheActiveOneActivatesTheBackMost) {
    cAIRequester* backHidden = Make(3);
    cAIRequester* middle = Make(0);
    cAIRequester* active = Make(0);
    cAIRequester::Hide(backHidden);
    ASSERT_EQ(GetActiveRequester(), active);
    ClearFlushes();
    delete active;
    EXPECT_EQ(GetActiveRequester(), backHidden);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{backHidden, middle}));
    EXPECT_EQ(gFlushed, std::vector<cAIRequester*>{middle}); // a shown requester is hidden on its way out

    // Another requester going away leaves the active one alone.
    SetActiveRequester(middle);
    delete backHidden;
    EXPECT_EQ(GetActiveRequester(), middle);
    delete middle;
    EXPECT_EQ(GetActiveRequester(), nullptr);
    EXPECT_EQ(GetBackRequester(), nullptr);
}

TEST_F(RequesterStackingTest, ModalRequesterAndPanelState) {
    EXPECT_EQ(FindModalRequester(), nullptr);
    cAIRequester* modalBack = Make(1, cAIRequester::kModal);
    Make(0);
    EXPECT_EQ(FindModalRequester(), modalBack);
    cAIRequester* modalFront = Make(0, cAIRequester::kModal);
    EXPECT_EQ(FindModalRequester(), modalFront);

    struct cCase {
        uint32_t panelFlags;
        int32_t state;
    };
    const cCase cases[] = {{0x0, 1}, {0x18, 1}, {0x2, 1}, {0x12, 0}, {0x1A, 0}, {0xA, 2}, {0xE, 1}, {0x6, 1}};
    for (const cCase& c : cases) {
        modalFront->mPanelFlags = c.panelFlags;
        EXPECT_EQ(GetPanelState(modalFront), c.state) << c.panelFlags;
    }
}

struct cInputCall {
    cAIRequester* requester;
    int32_t kind;
};
std::vector<cInputCall> gInputs;
cAIRequester* gDeleteOnInput = nullptr;
int64_t RecordStackInput(cAIRequester* requester, cAIButton* gadget, int32_t kind) {
    EXPECT_EQ(gadget, nullptr);
    gInputs.push_back({requester, kind});
    if (gDeleteOnInput != nullptr) {
        cAIRequester* doomed = gDeleteOnInput;
        gDeleteOnInput = nullptr;
        delete doomed;
    }
    return 0;
}

std::vector<cAIRequester*> gTypedTo;
int32_t RecordText(const cWString& text, int32_t zero, cAIRequester* requester, int32_t keyCode, int32_t modifiers) {
    EXPECT_TRUE(text == cWString(u"q"));
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(keyCode, 81);
    EXPECT_EQ(modifiers, 4);
    gTypedTo.push_back(requester);
    return 1;
}

std::vector<int32_t> gListenerCalls;
void ListenerFunction(void* object) {
    gListenerCalls.push_back(*static_cast<int32_t*>(object));
}
void ListenerInvoker(const cAIRefreshListener& record) {
    record.function(record.object);
}

TEST_F(RequesterStackingTest, GroupInputReachesTheRequestersThatAskForIt) {
    gInputs.clear();
    cAIRequester* moves = Make(0);
    cAIRequester* sizing = Make(1);
    cAIRequester* both = Make(0);
    cAIRequester* none = Make(0);
    moves->mNotifyFlags = 0x1;
    sizing->mNotifyFlags = 0x4;
    both->mNotifyFlags = 0x3;
    for (cAIRequester* r : {moves, sizing, both, none})
        r->mInputHandler = RecordStackInput;

    SendPointerMoveInput(nullptr);
    SendSizingInput(nullptr);
    SendPointerMoveInput(none); // a named requester gets it whatever its flags
    ASSERT_EQ(gInputs.size(), 5u);
    const cInputCall expected[] = {{moves, 7}, {both, 7}, {sizing, 6}, {both, 6}, {none, 7}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(gInputs[i].requester, expected[i].requester) << i;
        EXPECT_EQ(gInputs[i].kind, expected[i].kind) << i;
    }

    // Refresh input goes to every requester in creation order, skipping one deleted on the way.
    gInputs.clear();
    gDeleteOnInput = sizing;
    NotifyRefresh();
    EXPECT_EQ(gInputs.size(), 3u);
    for (const cInputCall& call : gInputs) {
        EXPECT_NE(call.requester, sizing);
        EXPECT_EQ(call.kind, 12);
    }

    // Typed text goes front to back.
    for (cAIRequester* r : {moves, both, none})
        r->mTextHandler = RecordText;
    BroadcastTypedText(cWString(u"q"), 81, 4);
    EXPECT_EQ(gTypedTo, (std::vector<cAIRequester*>{none, both, moves}));
}

TEST_F(RequesterStackingTest, RefreshListenersRunInOrderAndRemoveOneAtATime) {
    gListenerCalls.clear();
    int32_t one = 1;
    int32_t two = 2;
    const cAIRefreshListener first{ListenerFunction, &one, ListenerInvoker};
    const cAIRefreshListener second{ListenerFunction, &two, ListenerInvoker};
    AddRefreshListener(first);
    AddRefreshListener(second);
    AddRefreshListener(first);
    NotifyRefresh();
    EXPECT_EQ(gListenerCalls, (std::vector<int32_t>{1, 2, 1}));

    gListenerCalls.clear();
    EXPECT_EQ(RemoveRefreshListener(first), 1);
    NotifyRefresh();
    EXPECT_EQ(gListenerCalls, (std::vector<int32_t>{2, 1}));
    RemoveRefreshListener(first);
    RemoveRefreshListener(second);
    EXPECT_EQ(RemoveRefreshListener(second), 1); // none left
    gListenerCalls.clear();
    NotifyRefresh();
    EXPECT_TRUE(gListenerCalls.empty());
}

std::vector<int32_t> gCursorShapes;
int32_t RecordCursorShape(int32_t shape) {
    const int32_t previous = gCursorShapes.empty() ? 0 : gCursorShapes.back();
    gCursorShapes.push_back(shape);
    return previous;
}

TEST_F(RequesterStackingTest, ToggleRunsUnderTheWaitCursor) {
    cDesktopSeams seams;
    seams.setCursorShape = RecordCursorShape;
    SetDesktopSeams(seams);
    gCursorShapes = {7};
    Make(0);
    ToggleShownRequesters();
    EXPECT_EQ(gCursorShapes, (std::vector<int32_t>{7, 2, 7}));
    SetDesktopSeams({});
}

TEST_F(RequesterStackingTest, ShowPullsTitleBarsBackFromBeyondTheVirtualScreen) {
    SetDisplayBackend(std::make_unique<nPlatform::cHeadlessDisplay>());
    cDisplayRecord* display = CreateMainWindow();
    ASSERT_NE(display, nullptr);
    display->width = 800;
    display->height = 600;
    display->virtualWidth = 1000;
    display->virtualHeight = 700;

    struct cCase {
        int32_t x, y;
        int32_t pulledX, pulledY;
    };
    const cCase cases[] = {
        {1000, 100, 790, 100}, // right of the virtual screen: to the drawable width - 10
        {500, 690, 500, 595},  // below it: to the drawable height - 5
        {970, 675, 970, 675},  // still within reach: left alone
        {-500, 900, -90, 595}, // never further left than 10 pixels of the frame in view
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // `behind` and `untitled` have no title gadget and stay where they are. Placed only once all are made, as
        // making one already shows the others.
        cAIRequester* behind = Make(1);
        cAIRequester::DeleteSystemGadgets(behind);
        cAIRequester* lost = Make(0);
        cAIRequester* untitled = Make(0);
        cAIRequester::DeleteSystemGadgets(untitled);
        cAIRequester* hidden = Make(0);
        for (cAIRequester* r : {behind, lost, untitled}) {
            r->mX = c.x;
            r->mY = c.y;
        }
        cAIRequester::Hide(hidden);
        ClearFlushes();
        cAIRequester::Show(hidden);
        EXPECT_EQ(lost->mX, c.pulledX);
        EXPECT_EQ(lost->mY, c.pulledY);
        EXPECT_EQ(untitled->mX, c.x);
        EXPECT_EQ(untitled->mY, c.y);
        // A pulled one is flushed at its new place and its old rectangle repainted behind it (not in front).
        std::vector<cFlush> expected{{hidden, 0, 0, 100, 50}};
        if (c.x != c.pulledX || c.y != c.pulledY)
            expected.insert(expected.end(), {{lost, 0, 0, 100, 50}, {behind, 0, 0, 100, 50}});
        EXPECT_EQ(gStackFlushes, expected);
        for (cAIRequester* r : {behind, lost, untitled, hidden})
            delete r;
    }
    DestroyMainWindow(display);
    SetDisplayBackend(nullptr);
}

// Events a requester's callback received, and how the callback answers.
struct cEventCall {
    cAIRequester* requester;
    uint32_t code;
    int32_t nesting; // the mode-message nesting while it ran
};
std::vector<cEventCall> gStackEvents;
uint32_t gRefusedCode = 0;      // answered with 0
uint32_t gDeleteOnCode = 0;     // the requester is deleted by the callback
uint32_t gClearPanelOnCode = 0; // the receiver leaves its maximised state (panel flags 0x8 and 0x10) unless it
                                // carries user data
int32_t gNesting = 0;
int64_t RecordStackEvent(cAIRequester* requester, uint32_t code, void*) {
    gStackEvents.push_back({requester, code, gNesting});
    if (code == gClearPanelOnCode && requester->mUserData == nullptr)
        requester->mPanelFlags &= ~0x18u;
    if (code == gDeleteOnCode) {
        delete requester;
        return 1;
    }
    return code == gRefusedCode ? 0 : 1;
}
std::vector<uint32_t> EventCodes() {
    std::vector<uint32_t> codes;
    for (const cEventCall& call : gStackEvents)
        codes.push_back(call.code);
    return codes;
}

// The seams of the input state and the maximise mode, as a test sets them.
bool gModeOn = false;
int32_t gTextEntriesEnded = 0;
bool ModeOn() {
    return gModeOn;
}
int32_t GetNesting() {
    return gNesting;
}
void AddNesting(int32_t delta) {
    gNesting += delta;
}
// The input handler of a requester holding a field being edited: counts the entries that end.
int64_t CountStackEntryEnd(cAIRequester*, cAIButton*, int32_t reason) {
    EXPECT_EQ(reason, 0);
    ++gTextEntriesEnded;
    return 0;
}

class RequesterLifetimeTest : public RequesterStackingTest {
protected:
    void SetUp() override {
        RequesterStackingTest::SetUp();
        gStackEvents.clear();
        gRefusedCode = gDeleteOnCode = gClearPanelOnCode = 0;
        gNesting = 0;
        gModeOn = false;
        ResetInputState();
        gTextEntriesEnded = 0;
        cToolkitSeams seams;
        seams.isMaximiseModeOn = ModeOn;
        seams.getModeMessageNesting = GetNesting;
        seams.addModeMessageNesting = AddNesting;
        SetToolkitSeams(seams);
    }
};

TEST_F(RequesterLifetimeTest, NewRecordStartsFromItsInitialState) {
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own);
        const int32_t registered = GetRequesterRegistry().Count();
        auto* r = new cAIRequester(120, 80, own);
        EXPECT_TRUE(IsRequesterValid(r));
        EXPECT_EQ(GetRequesterRegistry().Count(), registered + 1);
        EXPECT_EQ(r->mOpen, own);
        EXPECT_FALSE(r->mShown);
        EXPECT_EQ(r->mBackBuffer != nullptr, own);
        EXPECT_EQ(r->mSaveBuffer != nullptr, own);
        if (own) {
            EXPECT_EQ(r->mBackBuffer->Width(), 120);
            EXPECT_EQ(r->mSaveBuffer->Height(), 80);
            EXPECT_TRUE(r->mBackBuffer->IsEmpty());
        }
        EXPECT_EQ(r->mWidth, 120);
        EXPECT_EQ(r->mHeight, 80);
        EXPECT_EQ(r->mInnerWidth, 112);
        EXPECT_EQ(r->mInnerHeight, 72);
        EXPECT_EQ(r->mInnerLeft, 4);
        EXPECT_EQ(r->mInnerTop, 4);
        EXPECT_EQ(r->mSavedWidth, 120);
        EXPECT_EQ(r->mSavedHeight, 80);
        EXPECT_TRUE(r->mFlushHandler == DefaultFlushRect);
        EXPECT_TRUE(r->mCursorHandler == RequesterFrameCursor);
        EXPECT_EQ(r->mInputHandler, nullptr);
        EXPECT_EQ(WindowList(), std::vector<cAIRequester*>{}); // registered, not listed
        delete r;
    }
}

TEST_F(RequesterLifetimeTest, NewFrameIsCentredOnThePopupCentreOrTheScreen) {
    SetDisplayBackend(std::make_unique<nPlatform::cHeadlessDisplay>());
    cDisplayRecord* display = CreateMainWindow();
    ASSERT_NE(display, nullptr);
    // The screen counts as 600 x 300: the smaller of the drawable and the usable size, each way.
    display->width = 800;
    display->usableWidth = 600;
    display->height = 300;
    display->usableHeight = 500;

    struct cCase {
        const char* name;
        int32_t popupX, popupY;
        int32_t w, h;
        int32_t x, y;
    };
    const cCase cases[] = {
        {"no pop-up centre", 0, 0, 100, 60, 250, 120},
        {"on the pop-up centre", 200, 100, 100, 60, 150, 70},
        {"pop-up centre right of the usable width", 600, 100, 100, 60, 250, 120},
        {"pop-up centre below the drawable height", 200, 300, 100, 60, 250, 120},
        {"near the corner: not further than -4", 10, 20, 100, 60, -4, -4},
        {"larger than the screen", 0, 0, 700, 400, -4, -4},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetPopupCentre(c.popupX, c.popupY);
        cAIRequester r(c.w, c.h, false);
        EXPECT_EQ(r.mX, c.x);
        EXPECT_EQ(r.mY, c.y);
    }
    SetPopupCentre(0, 0);
    DestroyMainWindow(display);
    SetDisplayBackend(nullptr);
}

TEST_F(RequesterLifetimeTest, TopLevelAndSurfaceRequesters) {
    // A field being edited in an unlisted requester, edited again before each creation.
    auto* host = new cAIRequester(20, 20, false);
    host->mInputHandler = CountStackEntryEnd;
    cAIButton field(host, 1);
    field.mText = new cAITextRecord;
    const auto edit = [&] {
        field.mText->mCaret = 0;
        SetActiveInputGadget(host, &field);
    };
    edit();
    cAIRequester* back = NewTopLevelRequester(100, 60, 0, 2);
    edit();
    cAIRequester* front = NewTopLevelRequester(100, 60, 0x2, 0);
    EXPECT_EQ(GetActiveInputGadget(), &field);
    cAIRequester* middle = NewTopLevelRequester(80, 40, cAIRequester::kModal, 1);
    EXPECT_EQ(GetActiveInputGadget(), nullptr);
    EXPECT_EQ(field.mText->mCaret, -1);
    // Listed by level, each made active in turn; the flag 0x2 keeps the text entry going.
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{back, middle, front}));
    EXPECT_EQ(GetActiveRequester(), middle);
    EXPECT_EQ(gTextEntriesEnded, 2);
    EXPECT_EQ(middle->mFlags, cAIRequester::kModal);
    EXPECT_EQ(middle->mLevel, 1);
    EXPECT_TRUE(middle->mOpen);
    EXPECT_FALSE(middle->mShown); // shown later by whoever made it
    ASSERT_NE(middle->mBackBuffer, nullptr);
    EXPECT_EQ(middle->mBackBuffer->Width(), 80);

    cAIRequester* surface = NewSurfaceRequester(30, 20);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{back, middle, front}));
    EXPECT_EQ(GetActiveRequester(), middle);
    EXPECT_TRUE(surface->mShown && surface->mOpen);
    EXPECT_EQ(surface->mFlags, cAIRequester::kFrameless);
    EXPECT_EQ(surface->mX, 0);
    EXPECT_EQ(surface->mY, 0);
    EXPECT_EQ(surface->mWidth, 30);
    EXPECT_EQ(surface->mInnerWidth, 30);
    EXPECT_EQ(surface->mInnerHeight, 20);
    EXPECT_EQ(surface->mInnerLeft, 0);
    EXPECT_EQ(surface->mInnerTop, 0);
}

TEST_F(RequesterLifetimeTest, CollapseKeepsTheInnerRectangleForLater) {
    struct cCase {
        const char* name;
        uint32_t flags;
        bool callback;
        bool collapsed;
        bool maximised;
        uint32_t refused;
        std::vector<uint32_t> events;
        bool collapses;
    };
    const cCase cases[] = {
        {"collapsible", cAIRequester::kCollapsible, true, false, false, 0, {132, 122, 123, 134}, true},
        {"refused", cAIRequester::kCollapsible, true, false, false, 132, {132}, false},
        {"not collapsible", 0, true, false, false, 0, {}, false},
        {"no callback", cAIRequester::kCollapsible, false, false, false, 0, {}, false},
        {"already collapsed", cAIRequester::kCollapsible, true, true, false, 0, {}, false},
        {"maximised", cAIRequester::kCollapsible, true, false, true, 0, {132, 122, 123, 134}, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIRequester* r = NewTopLevelRequester(100, 60, c.flags, 0);
        r->mX = 30;
        r->mY = 40;
        r->mCollapsed = c.collapsed;
        r->mMaximised = c.maximised;
        r->mSavedX = r->mSavedY = 7;
        if (c.callback)
            r->SetEventCallback(RecordStackEvent);
        gStackEvents.clear();
        gRefusedCode = c.refused;
        r->Collapse();
        EXPECT_EQ(EventCodes(), c.events);
        EXPECT_EQ(r->mCollapsed, c.collapsed || c.collapses);
        EXPECT_EQ(r->mHeight, c.collapses ? 2 * UiScale(2) + UiScale(22) : 60);
        EXPECT_EQ(r->mWidth, 100);
        EXPECT_EQ(r->mX, 30);
        // The rectangle to expand to: the inner one before the collapse, unless maximised or nothing was asked.
        const bool saved = !c.maximised && !c.events.empty();
        EXPECT_EQ(r->mSavedX, saved ? 34 : 7);
        EXPECT_EQ(r->mSavedY, saved ? 44 : 7);
        if (saved) {
            EXPECT_EQ(r->mSavedWidth, 92);
            EXPECT_EQ(r->mSavedHeight, 52);
        }
        delete r;
    }

    // The callback may delete the requester while it is asked.
    cAIRequester* doomed = NewTopLevelRequester(100, 60, cAIRequester::kCollapsible, 0);
    doomed->SetEventCallback(RecordStackEvent);
    gDeleteOnCode = 132;
    doomed->Collapse();
    EXPECT_FALSE(IsRequesterValid(doomed));
}

int32_t gStackDraws = 0;
void CountStackDraw(cAIRequester*, cAIButton*) {
    ++gStackDraws;
}

TEST_F(RequesterLifetimeTest, DrawAllGadgetsDrawsEachOnceWithoutFlushing) {
    cAIRequester* r = Make(0);
    cAIButton* user = new cAIButton(r, 5, 100);
    r->mGadgets.Append(user);
    for (cPointerArray* list : {&r->mSystemGadgets, &r->mGadgets})
        for (int32_t i = 0; i < list->Count(); ++i)
            static_cast<cAIButton*>((*list)[i])->mDrawCallback = CountStackDraw;
    const int32_t gadgets = r->mSystemGadgets.Count() + r->mGadgets.Count();
    ASSERT_GT(r->mSystemGadgets.Count(), 0);

    gStackDraws = 0;
    r->DrawAllGadgets();
    EXPECT_EQ(gStackDraws, gadgets);
    EXPECT_TRUE(gFlushed.empty());

    r->mOpen = false;
    gStackDraws = 0;
    r->DrawAllGadgets();
    EXPECT_EQ(gStackDraws, 0);

    // The title's selected look is frame variant 2 cleared.
    r->mOpen = true;
    r->SetTitleSelected(false);
    EXPECT_NE(r->mFlags & cAIRequester::kFrameVariant2, 0u);
    r->SetTitleSelected(true);
    EXPECT_EQ(r->mFlags & cAIRequester::kFrameVariant2, 0u);
}

TEST_F(RequesterLifetimeTest, DimEffectOnlyBehindAnotherModalRequester) {
    // The blank effect makes the altered rectangle plain, so what was dimmed and what came back can be read off.
    cBackgroundEffect* effect = GetBackgroundEffect();
    const int32_t oldType = effect->mType;
    effect->mType = cBackgroundEffect::kBlank;
    const uint32_t blank = GetSchemeColor(10);
    const uint32_t paper = 0xff123456;
    auto argb = [](cAIRequester* r, int32_t x, int32_t y) {
        const cRGBAPixel p = r->mBackBuffer->Pixels()[y * r->mBackBuffer->Width() + x];
        return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
    };

    cAIRequester* modal = Make(0, cAIRequester::kModal);
    struct cCase {
        const char* name;
        int32_t level;
        uint32_t flags;
        bool open;
        bool saveBuffer;
        bool dimmed;
    };
    const cCase cases[] = {
        {"behind the modal one", 3, 0, true, true, true},
        {"at its level", 0, 0, true, true, true},
        {"without a save buffer yet", 0, 0, true, false, true},
        {"in front of it", -1, 0, true, true, false},
        {"flag 0x2", 0, 0x2, true, true, false},
        {"flag 0x8", 0, 0x8, true, true, false},
        {"closed", 0, 0, false, true, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIRequester* r = Make(c.level, c.flags);
        r->mOpen = c.open;
        if (!c.saveBuffer) {
            delete r->mSaveBuffer;
            r->mSaveBuffer = nullptr;
        }
        r->mBackBuffer->Fill(&paper);
        EXPECT_EQ(r->ApplyDimEffect(1, 2, 3, 4), c.dimmed);
        EXPECT_EQ(argb(r, 2, 3), c.dimmed ? blank : paper);
        EXPECT_EQ(argb(r, 4, 3), paper); // outside the rectangle
        if (c.dimmed) {
            ASSERT_NE(r->mSaveBuffer, nullptr);
            EXPECT_EQ(r->mSaveBuffer->Width(), r->mBackBuffer->Width());
            EXPECT_EQ(r->mSaveBuffer->Height(), r->mBackBuffer->Height());
        }
        if (c.open) {
            r->UndoDimEffect();
            EXPECT_EQ(argb(r, 2, 3), paper);
            // A second undo has no apply to match: the buffer drawn since stays as it is.
            const uint32_t redrawn = 0xff654321;
            r->mBackBuffer->Fill(&redrawn);
            r->UndoDimEffect();
            EXPECT_EQ(argb(r, 2, 3), redrawn);
        }
        delete r;
    }

    // The modal requester itself is never dimmed, and nothing is dimmed once it has gone.
    cAIRequester* other = Make(5);
    other->mBackBuffer->Fill(&paper);
    EXPECT_FALSE(modal->ApplyDimEffect(1, 2, 3, 4));
    delete modal;
    EXPECT_FALSE(other->ApplyDimEffect(1, 2, 3, 4));
    EXPECT_EQ(argb(other, 2, 3), paper);
    effect->mType = oldType;
}

TEST_F(RequesterLifetimeTest, DescendFindsTheChildRequesterUnderThePoint) {
    cAIRequester* host = Make(0, 0, 100, 100);
    cAIRequester::DeleteSystemGadgets(host);    // the area gadget alone under the points
    cAIRequester* cover = Make(1, 0, 100, 100); // behind the host: never hit where the host is
    auto* area = new cAIButton(host, 1, 1);
    area->mX1 = 10;
    area->mY1 = 10;
    area->mX2 = 89;
    area->mY2 = 39;
    host->mGadgets.Append(area);
    // Children in gadget coordinates: `under` is covered by `top` where they overlap; `transparent` and `hidden`
    // never count.
    cAIRequester* under = NewSurfaceRequester(40, 20);
    cAIRequester* top = NewSurfaceRequester(20, 20);
    cAIRequester* transparent = NewSurfaceRequester(60, 30);
    cAIRequester* hidden = NewSurfaceRequester(60, 30);
    transparent->mFlags |= cAIRequester::kPointerTransparent;
    hidden->mShown = false;
    top->mX = 20;
    for (cAIRequester* child : {under, top, transparent, hidden})
        area->AttachRequester(child);
    // A gadget of `top` hosts a grandchild at (2, 2) of it.
    auto* inner = new cAIButton(top, 2, 2);
    inner->mX1 = 0;
    inner->mY1 = 0;
    inner->mX2 = 19;
    inner->mY2 = 19;
    top->mGadgets.Append(inner);
    cAIRequester* grandchild = NewSurfaceRequester(5, 5);
    grandchild->mX = grandchild->mY = 2;
    inner->AttachRequester(grandchild);

    struct cCase {
        int32_t x, y;
        cAIRequester* plain;
        cAIRequester* descended;
    };
    const cCase cases[] = {
        {115, 115, host, under},      // in `under` only
        {145, 125, host, top},        // `top` lies over `under`, beside its own child
        {133, 113, host, grandchild}, // through `top` into its gadget's child
        {150, 115, host, host},       // only the transparent and hidden children are here
        {105, 105, host, host},       // outside the area gadget
        {250, 250, nullptr, nullptr},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(RequesterAt(c.x, c.y), c.plain);
        EXPECT_EQ(RequesterAt(c.x, c.y, true), c.descended);
        EXPECT_EQ(RequesterUnderPointer(c.x, c.y), c.descended);
    }
    EXPECT_TRUE(cAIRequester::HitTest(grandchild, 133, 113, true));
    EXPECT_FALSE(cAIRequester::HitTest(grandchild, 138, 113, true));

    // A grab takes every point.
    SetGrabRequester(cover);
    EXPECT_EQ(RequesterUnderPointer(115, 115), cover);
    EXPECT_EQ(RequesterUnderPointer(-50, -50), cover);
    SetGrabRequester(nullptr);

    for (cAIRequester* child : {grandchild, under, top, transparent, hidden})
        delete child;
}

TEST_F(RequesterLifetimeTest, HideLetsTheGrabGoAndRepaintsAChildsGadget) {
    cAIRequester* grabbed = Make(0);
    cAIRequester* other = Make(0);
    SetGrabRequester(grabbed);
    cAIRequester::Hide(other);
    EXPECT_EQ(GetGrabRequester(), grabbed);
    cAIRequester::Hide(grabbed);
    EXPECT_EQ(GetGrabRequester(), nullptr);

    cAIRequester* host = Make(0);
    auto* area = new cAIButton(host, 1, 1);
    area->mX2 = area->mY2 = 20;
    area->mDrawCallback = CountStackDraw;
    host->mGadgets.Append(area);
    cAIRequester* child = NewSurfaceRequester(10, 10);
    area->AttachRequester(child);
    gStackDraws = 0;
    ClearFlushes();
    cAIRequester::Hide(child);
    EXPECT_FALSE(child->mShown);
    EXPECT_EQ(gStackDraws, 1);
    delete child;
}

TEST_F(RequesterLifetimeTest, BringToFrontResortsAChildAmongItsSiblings) {
    cAIRequester* host = Make(0);
    auto* area = new cAIButton(host, 1, 1);
    host->mGadgets.Append(area);
    cAIRequester* low = NewSurfaceRequester(10, 10);
    cAIRequester* high = NewSurfaceRequester(10, 10);
    cAIRequester* moved = NewSurfaceRequester(10, 10);
    high->mLevel = 3;
    moved->mLevel = 1;
    for (cAIRequester* child : {high, moved, low})
        area->AttachRequester(child);
    moved->mFlushHandler = RecordStackFlush;
    ClearFlushes();
    cAIRequester::BringToFront(moved, false);
    // Before the first sibling of a lower level; flushed whole as it and its parent are open.
    ASSERT_EQ(area->mAttached.Count(), 3);
    EXPECT_EQ(area->mAttached[0], high);
    EXPECT_EQ(area->mAttached[1], moved);
    EXPECT_EQ(area->mAttached[2], low);
    EXPECT_EQ(gStackFlushes, (std::vector<cFlush>{{moved, 0, 0, 10, 10}}));
    EXPECT_EQ(WindowList(), std::vector<cAIRequester*>{host}); // children stay out of the window list

    // The lowest level goes last; with the parent closed nothing is flushed.
    moved->mLevel = -1;
    host->mOpen = false;
    ClearFlushes();
    cAIRequester::BringToFront(moved, false);
    EXPECT_EQ(area->mAttached[2], moved);
    EXPECT_TRUE(gFlushed.empty());
    for (cAIRequester* child : {low, high, moved})
        delete child;
}

TEST_F(RequesterLifetimeTest, TitleFlashBlinksAndLeavesTheTitleAsItWas) {
    cAIRequester* hidden = Make(1, 0, 300, 300);
    cAIRequester* r = Make(0);
    cAIRequester* front = Make(0, 0, 200, 0);
    cAIRequester::Hide(hidden);
    cAIButton* title = cAIRequester::FindGadget(r, cAIRequester::kTitleGadget);
    ASSERT_NE(title, nullptr);
    title->mX1 = 2;
    title->mY1 = 2;
    title->mX2 = 11;
    title->mY2 = 5;
    title->mLabel = cWString();
    const cRGBAPixel grey{0x40, 0x50, 0x60, 0xff};
    r->mBackBuffer->At(5, 3) = grey;

    ClearFlushes();
    const double start = nOS::GetMonotonicTime();
    cAIRequester::BringToFront(r, true);
    EXPECT_GE(nOS::GetMonotonicTime() - start, 0.2);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{hidden, front, r}));
    EXPECT_TRUE(hidden->mShown); // everything is shown first
    // Raised (one whole flush), the hidden one shown, then two title flushes per poll.
    ASSERT_GE(gStackFlushes.size(), 4u);
    EXPECT_EQ(gStackFlushes[0], (cFlush{r, 0, 0, 100, 50}));
    EXPECT_EQ(gStackFlushes[1], (cFlush{hidden, 0, 0, 100, 50}));
    EXPECT_EQ(gStackFlushes.size() % 2, 0u);
    for (size_t i = 2; i < gStackFlushes.size(); ++i)
        EXPECT_EQ(gStackFlushes[i], (cFlush{r, 2, 2, 10, 4})) << i;
    EXPECT_EQ(r->mBackBuffer->At(5, 3), grey); // inverted an even number of times

    // Without a title gadget, or closed, there is no flash.
    cAIRequester::DeleteSystemGadgets(front);
    r->mOpen = false;
    ClearFlushes();
    cAIRequester::BringToFront(front, true);
    cAIRequester::BringToFront(r, true);
    for (const cFlush& flush : gStackFlushes)
        EXPECT_NE(flush, (cFlush{r, 2, 2, 10, 4}));
}

TEST_F(RequesterLifetimeTest, MaximiseModeMessages) {
    // Activation: a window that may be maximised but is floating is asked to take the free area while the mode is
    // on; otherwise it is raised.
    struct cCase {
        const char* name;
        bool mode;
        int32_t nesting;
        uint32_t panelFlags;
        bool asked;
        bool raised;
    };
    const cCase cases[] = {
        {"floating, mode on", true, 0, 0x6, true, false},      {"already maximised", true, 0, 0xA, false, true},
        {"not a project window", true, 0, 0x0, false, true},   {"mode off", false, 0, 0x6, false, true},
        {"during a mode message", true, 1, 0x6, false, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIRequester* r = Make(0);
        r->SetEventCallback(RecordStackEvent);
        r->mPanelFlags = c.panelFlags;
        cAIRequester* front = Make(0);
        gModeOn = c.mode;
        gNesting = c.nesting;
        gStackEvents.clear();
        ActivateFloatingWindow(r, false);
        EXPECT_EQ(EventCodes(), c.asked ? std::vector<uint32_t>{114} : std::vector<uint32_t>{});
        EXPECT_EQ(GetFrontRequester() == r, c.raised);
        delete r;
        delete front;
    }
    gNesting = 0;
    ActivateFloatingWindow(nullptr, false);

    // Demoting asks every maximised or hidden project window, front to back, with the nesting raised during each
    // message; one that keeps its flags is asked only once.
    cAIRequester* stubborn = Make(0);
    cAIRequester* placeholder = Make(0);
    cAIRequester* floating = Make(0);
    cAIRequester* maximised = Make(0);
    cAIRequester* plain = Make(0);
    stubborn->mPanelFlags = 0xA;
    placeholder->mPanelFlags = 0x12;
    floating->mPanelFlags = 0x6;
    maximised->mPanelFlags = 0xA;
    plain->mPanelFlags = 0x8; // not a project window
    for (cAIRequester* r : {stubborn, placeholder, floating, maximised, plain})
        r->SetEventCallback(RecordStackEvent);
    int32_t keepsItsFlags = 0;
    cAIRequester::SetUserData(stubborn, &keepsItsFlags);
    gClearPanelOnCode = 113;
    gStackEvents.clear();
    DemoteMaximisedWindows();
    ASSERT_EQ(gStackEvents.size(), 3u);
    const cAIRequester* expected[] = {maximised, placeholder, stubborn};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(gStackEvents[i].requester, expected[i]) << i;
        EXPECT_EQ(gStackEvents[i].code, 113u) << i;
        EXPECT_EQ(gStackEvents[i].nesting, 1) << i;
    }
    EXPECT_EQ(gNesting, 0);
    EXPECT_EQ(placeholder->mPanelFlags, 0x2u);
    EXPECT_EQ(stubborn->mPanelFlags, 0xAu);
}

TEST_F(RequesterLifetimeTest, RemovalActivatesTheBackMostProjectWindow) {
    cAIRequester* front = Make(0);
    cAIRequester* project = Make(1);
    cAIRequester* backProject = Make(2);
    cAIRequester* removed = Make(3);
    front->mPanelFlags = 0x6;
    project->mPanelFlags = 0x6;
    removed->mPanelFlags = 0xA;
    for (cAIRequester* r : {front, project, removed})
        r->SetEventCallback(RecordStackEvent);

    struct cCase {
        const char* name;
        bool mode;
        int32_t nesting;
        uint32_t removedFlags;
        uint32_t backFlags;
        bool backCallback;
        cAIRequester* asked;
    };
    const cCase cases[] = {
        {"maximised one removed", true, 0, 0xA, 0x6, true, backProject},
        {"project one removed", true, 0, 0x2, 0x6, true, backProject},
        {"back-most is no project window", true, 0, 0xA, 0x0, true, project},
        {"back-most has no callback: nothing", true, 0, 0xA, 0x6, false, nullptr},
        {"ordinary window removed", true, 0, 0x0, 0x6, true, nullptr},
        {"mode off", false, 0, 0xA, 0x6, true, nullptr},
        {"during a mode message", true, 1, 0xA, 0x6, true, nullptr},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gModeOn = c.mode;
        gNesting = c.nesting;
        removed->mPanelFlags = c.removedFlags;
        backProject->mPanelFlags = c.backFlags;
        backProject->SetEventCallback(c.backCallback ? RecordStackEvent : nullptr);
        gStackEvents.clear();
        // The removed window has already left the list when it is asked for.
        cAIRequester::Unlink(removed);
        SendActivationOnRemoval(removed);
        InsertRequesterAtLevel(removed);
        if (c.asked == nullptr) {
            EXPECT_TRUE(gStackEvents.empty());
        } else {
            ASSERT_EQ(gStackEvents.size(), 1u);
            EXPECT_EQ(gStackEvents[0].requester, c.asked);
            EXPECT_EQ(gStackEvents[0].code, 114u);
        }
    }
}

} // namespace
