#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "foundation/geometry.h"
#include "gui/button.h"
#include "gui/internal/requester_test_support.h"
#include "gui/requester.h"
#include "platform/display_headless.h"
#include "shell/desktop_services.h"
#include "shell/main_window.h"

namespace {

struct cUncoverCall {
    cAIRequester* stop;
    int32_t x, y, w, h;
    bool fromFront;
};
std::vector<cUncoverCall> gUncovered;
void RecordUncover(cAIRequester* stop, int32_t x, int32_t y, int32_t w, int32_t h, bool fromFront) {
    gUncovered.push_back({stop, x, y, w, h, fromFront});
}

std::vector<cAIRequester*> gFlushed;
void RecordFlush(cAIRequester* requester, int32_t, int32_t, int32_t, int32_t) {
    gFlushed.push_back(requester);
}

class RequesterStackingTest : public ::testing::Test {
protected:
    void SetUp() override {
        gUncovered.clear();
        gFlushed.clear();
        SetUncoverAreaHook(RecordUncover);
    }
    void TearDown() override {
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        SetUncoverAreaHook(nullptr);
    }
    // A shown, open free requester with its frame at (x, y), 100 x 50.
    static cAIRequester* Make(int32_t level, uint32_t requesterFlags = 0, int32_t x = 0, int32_t y = 0) {
        cAIRequester* r = CreateRequesterEx(90, 40, 0, 0, 0, cWString(u"T"), nullptr, 0, level);
        r->mFlags |= requesterFlags;
        r->mX = x;
        r->mY = y;
        r->mWidth = 100;
        r->mHeight = 50;
        r->mFlushHandler = RecordFlush;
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
        std::vector<int32_t> order; // indices of the requesters, back to front
        bool repainted;
    };
    // Levels 4, 2, 0 from back to front; the middle one changes.
    const cCase cases[] = {
        {2, {0, 1, 2}, false}, {3, {0, 1, 2}, false}, {4, {0, 1, 2}, false}, {0, {0, 1, 2}, false},
        {-1, {0, 2, 1}, true}, {5, {1, 0, 2}, true},  {1, {0, 1, 2}, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.level);
        cAIRequester* r[] = {Make(4), Make(2), Make(0)};
        gUncovered.clear();
        cAIRequester::SetLevel(r[1], c.level);
        EXPECT_EQ(r[1]->mLevel, c.level);
        std::vector<cAIRequester*> expected;
        for (int32_t i : c.order)
            expected.push_back(r[i]);
        EXPECT_EQ(WindowList(), expected);
        ASSERT_EQ(gUncovered.size(), c.repainted ? 1u : 0u);
        if (c.repainted) {
            EXPECT_TRUE(gUncovered[0].fromFront);
            EXPECT_EQ(gUncovered[0].stop, r[1]->mBackLink);
        }
        for (cAIRequester* each : r)
            delete each;
    }

    // A hidden requester moves without a repaint; a child keeps its level.
    cAIRequester* back = Make(1);
    cAIRequester* hidden = Make(0);
    hidden->mShown = false;
    gUncovered.clear();
    cAIRequester::SetLevel(hidden, 3);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{hidden, back}));
    EXPECT_TRUE(gUncovered.empty());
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
    gFlushed.clear();

    cAIRequester::BringToFront(a, false);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{backdrop, b, c, a, front}));
    EXPECT_EQ(gFlushed, std::vector<cAIRequester*>{a});

    // Already the front-most of its group, or the front-most of all: no flush.
    gFlushed.clear();
    cAIRequester::BringToFront(a, false);
    cAIRequester::BringToFront(front, false);
    EXPECT_TRUE(gFlushed.empty());

    // A requester that stays behind is never raised, even when alone in its level.
    cAIRequester::BringToFront(backdrop, false);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{backdrop, b, c, a, front}));

    gUncovered.clear();
    cAIRequester::SendToBack(a);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{backdrop, a, b, c, front}));
    ASSERT_EQ(gUncovered.size(), 1u);
    EXPECT_EQ(gUncovered[0].stop, a);
    EXPECT_TRUE(gUncovered[0].fromFront);

    // Already at the back of its group, or closed: nothing.
    gUncovered.clear();
    cAIRequester::SendToBack(a);
    cAIRequester::SendToBack(backdrop);
    c->mOpen = false;
    cAIRequester::SendToBack(c);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{backdrop, a, b, c, front}));
    EXPECT_TRUE(gUncovered.empty());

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
    ASSERT_EQ(gUncovered.size(), 1u);
    EXPECT_EQ(gUncovered[0].stop, b); // repainted up to its front neighbour
    EXPECT_FALSE(gUncovered[0].fromFront);
    EXPECT_EQ(gUncovered[0].x, 10);
    EXPECT_EQ(gUncovered[0].y, 20);
    EXPECT_EQ(gUncovered[0].w, 100);
    EXPECT_EQ(gUncovered[0].h, 50);

    // Hiding again, or an unregistered record, does nothing.
    gUncovered.clear();
    cAIRequester::Hide(a);
    cAIRequester::Hide(nullptr);
    EXPECT_TRUE(gUncovered.empty());

    cAIRequester::Hide(back);
    cAIRequester::Hide(b);
    gFlushed.clear();
    cAIRequester::ShowEx(b, true); // alone
    EXPECT_EQ(gFlushed, std::vector<cAIRequester*>{b});
    EXPECT_FALSE(a->mShown);
    EXPECT_FALSE(back->mShown);

    gFlushed.clear();
    cAIRequester::Show(b); // already shown: nothing
    EXPECT_TRUE(gFlushed.empty());
    cAIRequester::Show(a);
    EXPECT_TRUE(a->mShown && back->mShown);
    EXPECT_EQ(gFlushed, (std::vector<cAIRequester*>{a, back})); // front to back

    // A requester that comes to the front when opened is raised by the show; an update lock collects the flush.
    cAIRequester::Hide(a);
    a->mFlags |= cAIRequester::kFrontOnOpen;
    cAIRequester::BeginUpdate(a);
    gFlushed.clear();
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

    gFlushed.clear();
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
    gUncovered.clear();
    delete active;
    EXPECT_EQ(GetActiveRequester(), backHidden);
    EXPECT_EQ(WindowList(), (std::vector<cAIRequester*>{backHidden, middle}));
    ASSERT_EQ(gUncovered.size(), 1u); // a shown requester is hidden on its way out
    EXPECT_EQ(gUncovered[0].stop, nullptr);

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
int64_t RecordInput(cAIRequester* requester, cAIButton* gadget, int32_t kind) {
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
        r->mInputHandler = RecordInput;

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
        cAIRequester* lost = Make(0, 0, c.x, c.y);
        cAIRequester* untitled = Make(0, 0, c.x, c.y);
        cAIRequester::DeleteSystemGadgets(untitled); // no title gadget: stays where it is
        cAIRequester* hidden = Make(0);
        cAIRequester::Hide(hidden);
        gUncovered.clear();
        gFlushed.clear();
        cAIRequester::Show(hidden);
        EXPECT_EQ(lost->mX, c.pulledX);
        EXPECT_EQ(lost->mY, c.pulledY);
        EXPECT_EQ(untitled->mX, c.x);
        EXPECT_EQ(untitled->mY, c.y);
        const bool moved = c.x != c.pulledX || c.y != c.pulledY;
        EXPECT_EQ(gFlushed, moved ? (std::vector<cAIRequester*>{hidden, lost}) : std::vector<cAIRequester*>{hidden});
        ASSERT_EQ(gUncovered.size(), moved ? 1u : 0u);
        if (moved) {
            EXPECT_EQ(gUncovered[0].stop, lost);
            EXPECT_EQ(gUncovered[0].x, c.x);
            EXPECT_EQ(gUncovered[0].y, c.y);
        }
        for (cAIRequester* r : {lost, untitled, hidden})
            delete r;
    }
    DestroyMainWindow(display);
    SetDisplayBackend(nullptr);
}

} // namespace
