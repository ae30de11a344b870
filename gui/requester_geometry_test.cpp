#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"
#include "shell/desktop_services.h"
#include "shell/internal/shell_test_support.h"

namespace {

struct cEvent {
    uint32_t code;
    int32_t x = 0, y = 0, width = 0, height = 0; // the rectangle of 105 and 122
    int32_t busy = 0;
    bool operator==(const cEvent&) const = default;
};
void PrintTo(const cEvent& e, std::ostream* os) {
    *os << e.code << " (" << e.x << "," << e.y << " " << e.width << "x" << e.height << ") busy " << e.busy;
}

std::vector<cEvent> gEvents;
// Answers by event code; every other code gets 1.
uint32_t gRefused = 0;
// Applied to the proposal of event 122 when set.
void (*gAdjust)(cAILayoutRect* rect) = nullptr;

int64_t Callback(cAIRequester* requester, uint32_t code, void* data) {
    cEvent event{code};
    event.busy = requester->mBusyCount;
    if (code == 105 || code == 122) {
        auto* rect = static_cast<cAILayoutRect*>(data);
        if (code == 122 && gAdjust != nullptr)
            gAdjust(rect);
        event.x = rect->x;
        event.y = rect->y;
        event.width = rect->width;
        event.height = rect->height;
    }
    if (code != 100)
        gEvents.push_back(event);
    return code == gRefused ? 0 : 1;
}

struct cDrawnRect {
    int32_t x, y, w, h;
    bool operator==(const cDrawnRect&) const = default;
};
std::vector<cDrawnRect> gDrawn;
void RecordDrawRect(cAIRequester*, cAIButton*, int32_t x, int32_t y, int32_t w, int32_t h) {
    gDrawn.push_back({x, y, w, h});
}

bool FreeArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    *x = 0;
    *y = 30;
    *width = 1200;
    *height = 400;
    return true;
}

class RequesterGeometryTest : public cHeadlessWindowTest {
protected:
    void SetUp() override {
        gEvents.clear();
        gDrawn.clear();
        gRefused = 0;
        gAdjust = nullptr;
        nPlatform::cHeadlessOptions options;
        options.monitors = {TestMonitor(0, 0, 1000, 800, true), TestMonitor(1000, 0, 1000, 800, false)};
        ASSERT_TRUE(OpenHeadlessWindow(options));
    }
    void TearDown() override {
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        ResetToolkitSeams();
        SetUiScale(1);
        CloseHeadlessWindow();
    }

    // Inner 200 x 100 at (50, 60): frame 202 x 125 at (49, 36) at scale 1.
    static cAIRequester* Make(uint32_t flags = 0, tAIEventCallback callback = Callback) {
        cAIRequester* r = CreateRequesterEx(200, 100, 50, 60, flags, cWString(u"T"), callback, 0, 0);
        gEvents.clear();
        return r;
    }
};

struct cGeometry {
    int32_t x, y, width, height, innerWidth, innerHeight, savedX, savedY, savedWidth, savedHeight;
    const cRGBABlock* back;
    const cRGBABlock* save;
    bool operator==(const cGeometry&) const = default;
};
cGeometry GeometryOf(const cAIRequester* r) {
    return {r->mX,      r->mY,      r->mWidth,      r->mHeight,      r->mInnerWidth, r->mInnerHeight,
            r->mSavedX, r->mSavedY, r->mSavedWidth, r->mSavedHeight, r->mBackBuffer, r->mSaveBuffer};
}

TEST_F(RequesterGeometryTest, ApplyBoundsAsksTheOwnerFirst) {
    cAIRequester* r = Make();
    ASSERT_EQ(r->mWidth, 202);
    ASSERT_EQ(r->mHeight, 125);
    const cGeometry before = GeometryOf(r);

    // Refused, or nobody to ask: nothing changes and no event 123 follows.
    gRefused = 122;
    EXPECT_FALSE(r->ApplyBounds(10, 20, 302, 225));
    EXPECT_EQ(GeometryOf(r), before);
    EXPECT_EQ(gEvents, (std::vector<cEvent>{{122, 11, 44, 300, 200}}));
    cAIRequester* silent = Make(0, nullptr);
    const cGeometry silentBefore = GeometryOf(silent);
    EXPECT_FALSE(silent->ApplyBounds(10, 20, 302, 225));
    EXPECT_EQ(GeometryOf(silent), silentBefore);

    // The owner enforces a minimum width and moves it down: the frame follows the changed proposal.
    gRefused = 0;
    gEvents.clear();
    gAdjust = [](cAILayoutRect* rect) {
        rect->width = std::max(rect->width, 150);
        rect->y += 5;
    };
    EXPECT_TRUE(r->ApplyBounds(10, 20, 52, 225));
    EXPECT_EQ(gEvents, (std::vector<cEvent>{{122, 11, 49, 150, 200}, {123}}));
    EXPECT_EQ(r->mX, 10);
    EXPECT_EQ(r->mY, 25);
    EXPECT_EQ(r->mWidth, 152);
    EXPECT_EQ(r->mHeight, 225);
    EXPECT_EQ(r->mInnerWidth, 150);
    EXPECT_EQ(r->mInnerHeight, 200);
    EXPECT_EQ(r->mInnerLeft, 1);
    EXPECT_EQ(r->mInnerTop, 24);
    EXPECT_EQ((std::vector<int32_t>{r->mSavedX, r->mSavedY, r->mSavedWidth, r->mSavedHeight}),
              (std::vector<int32_t>{11, 49, 150, 200}));
    ASSERT_NE(r->mBackBuffer, nullptr);
    ASSERT_NE(r->mSaveBuffer, nullptr);
    EXPECT_EQ(r->mBackBuffer->Width(), 152);
    EXPECT_EQ(r->mBackBuffer->Height(), 225);
    EXPECT_EQ(r->mSaveBuffer->Width(), 152);
    EXPECT_EQ(r->mSaveBuffer->Height(), 225);

    // A proposal the owner shrinks below nothing is refused rather than drawn.
    gAdjust = [](cAILayoutRect* rect) { rect->width = -10; };
    const cGeometry shrunk = GeometryOf(r);
    EXPECT_FALSE(r->ApplyBounds(10, 20, 52, 225));
    EXPECT_EQ(GeometryOf(r), shrunk);
}

TEST_F(RequesterGeometryTest, ApplyBoundsKeepsBuffersAndNormalRectWhereItShould) {
    struct cCase {
        const char* name;
        bool open, maximised, collapsed, sizeChanges;
    };
    const cCase cases[] = {
        {"open, moved only", true, false, false, false}, {"open, resized", true, false, false, true},
        {"closed, resized", false, false, false, true},  {"maximised", true, true, false, true},
        {"collapsed", true, false, true, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIRequester* r = Make();
        if (!c.open) {
            delete r->mBackBuffer;
            delete r->mSaveBuffer;
            r->mBackBuffer = nullptr;
            r->mSaveBuffer = nullptr;
            r->mOpen = false;
        }
        r->mMaximised = c.maximised;
        r->mCollapsed = c.collapsed;
        r->mSavedX = 1;
        r->mSavedY = 2;
        r->mSavedWidth = 3;
        r->mSavedHeight = 4;
        const cRGBABlock* back = r->mBackBuffer;
        const int32_t width = c.sizeChanges ? 252 : 202;
        EXPECT_TRUE(r->ApplyBounds(100, 120, width, 125));
        EXPECT_EQ(r->mX, 100);
        EXPECT_EQ(r->mInnerWidth, width - 2);
        if (!c.open) {
            EXPECT_EQ(r->mBackBuffer, nullptr);
            EXPECT_EQ(r->mSaveBuffer, nullptr);
        } else if (!c.sizeChanges) {
            EXPECT_EQ(r->mBackBuffer, back);
        } else {
            ASSERT_NE(r->mBackBuffer, nullptr);
            EXPECT_EQ(r->mBackBuffer->Width(), width);
        }
        const std::vector<int32_t> saved{r->mSavedX, r->mSavedY, r->mSavedWidth, r->mSavedHeight};
        if (c.maximised || c.collapsed) {
            EXPECT_EQ(saved, (std::vector<int32_t>{1, 2, 3, 4}));
        } else {
            EXPECT_EQ(saved, (std::vector<int32_t>{101, 144, width - 2, 100}));
        }
        delete r;
    }
}

TEST_F(RequesterGeometryTest, ApplyBoundsOfAChildRepaintsItsPlaceInTheParent) {
    cAIRequester* parent = Make();
    auto* host = new cAIButton(parent, 5, 5555);
    parent->mGadgets.Append(host);
    host->mX1 = 10;
    host->mY1 = 20;
    host->mX2 = 109;
    host->mY2 = 69; // 100 x 50
    host->mDrawRectCallback = RecordDrawRect;
    cAIRequester* child = CreateChildRequesterAt(0, 0, 30, 20, cAIRequester::kCreateFrameless, cWString(), Callback);
    cAIRequester::Unlink(child);
    host->AttachRequester(child);
    child->mOpen = true;
    child->mShown = true;
    child->mBackBuffer = new cRGBABlock(30, 20);
    child->mSaveBuffer = new cRGBABlock(30, 20);
    child->mX = 5;
    child->mY = 5;

    // The old and the new place joined, (5, 5)-(110, 60), cut to the host and given in the parent's frame.
    ASSERT_TRUE(child->ApplyBounds(80, 40, 30, 20));
    // (The child's own drawing may reach the parent too; only the joined area is looked for.)
    EXPECT_NE(std::find(gDrawn.begin(), gDrawn.end(), cDrawnRect{15, 25, 95, 45}), gDrawn.end());

    // Nothing is repainted while the parent collects its updates.
    gDrawn.clear();
    cAIRequester::BeginUpdate(parent);
    ASSERT_TRUE(child->ApplyBounds(60, 30, 30, 20));
    EXPECT_EQ(std::find(gDrawn.begin(), gDrawn.end(), cDrawnRect{70, 50, 40, 20}), gDrawn.end());
    cAIRequester::EndUpdate(parent);

    // A child is never clamped to the screen; its parent gadget repaints when it moves.
    gDrawn.clear();
    host->mDrawRectCallback = nullptr;
    host->mDrawCallback = [](cAIRequester*, cAIButton* gadget) { gDrawn.push_back({gadget->mX1, gadget->mY1, 0, 0}); };
    EXPECT_TRUE(child->MoveToClamped(-5000, 9000));
    EXPECT_EQ(child->mX, -5000);
    EXPECT_EQ(child->mY, 9000);
    EXPECT_NE(std::find(gDrawn.begin(), gDrawn.end(), cDrawnRect{10, 20, 0, 0}), gDrawn.end());
    delete child;
}

TEST_F(RequesterGeometryTest, MovesKeepAGraspOfTheFrameOnScreen) {
    const int32_t screenWidth = mRecord->width;
    const int32_t screenHeight = mRecord->height;
    ASSERT_GT(screenWidth, 0);
    ASSERT_GT(screenHeight, 0);
    struct cCase {
        int32_t scale;
        int32_t x, y;
        bool noClamp;
        int32_t expectX, expectY; // frame 202 x 125 at scale 1, 204 x 150 at scale 2
    };
    const cCase cases[] = {
        {1, 100000, 100000, false, screenWidth - 10, screenHeight - 5},
        {1, -100000, -100000, false, 10 - 202, 10 - 125},
        {2, 100000, 100000, false, screenWidth - 20, screenHeight - 10},
        {2, -100000, -100000, false, 20 - 204, 20 - 150},
        {1, 30, 40, false, 30, 40},
        {1, -100000, 100000, true, -100000, 100000},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << ": " << c.x << "," << c.y);
        SetUiScale(c.scale);
        cAIRequester* r = Make();
        const int32_t savedX = r->mSavedX;
        const int32_t savedY = r->mSavedY;
        EXPECT_TRUE(c.noClamp ? r->MoveToUnclamped(c.x, c.y, true) : r->MoveToClamped(c.x, c.y));
        EXPECT_EQ(r->mX, c.expectX);
        EXPECT_EQ(r->mY, c.expectY);
        EXPECT_EQ(r->mSavedX, savedX); // moves do not touch the normal rectangle
        EXPECT_EQ(r->mSavedY, savedY);
        EXPECT_TRUE(gEvents.empty());
        delete r;
    }
}

TEST_F(RequesterGeometryTest, StoreNormalRectOnlyForANormalRequester) {
    cAIRequester* r = Make();
    r->mX = 7;
    r->mY = 8;
    r->StoreNormalRect();
    EXPECT_EQ((std::vector<int32_t>{r->mSavedX, r->mSavedY, r->mSavedWidth, r->mSavedHeight}),
              (std::vector<int32_t>{8, 32, 200, 100}));
    for (bool maximised : {true, false}) {
        r->mMaximised = maximised;
        r->mCollapsed = !maximised;
        r->mX = 70;
        r->StoreNormalRect();
        EXPECT_EQ(r->mSavedX, 8);
    }
}

TEST_F(RequesterGeometryTest, MaximiseAtFillsTheMonitorPartOfTheFreeArea) {
    using R = cAIRequester;
    // The main window spans both monitors; the free area leaves a strip at the top and the bottom.
    SetMainClientSize(mRecord, 1200, 500);
    const nPlatform::cDisplayRect client = mDisplay->GetGeometry().client;
    ASSERT_EQ(client.width, 1200);
    cToolkitSeams seams;
    seams.getFreeMainArea = FreeArea;
    SetToolkitSeams(seams);
    const int32_t onSecond = 1000 - client.left + 10; // a client x on the second monitor
    int32_t mx, my, mw, mh;
    ASSERT_TRUE(GetMonitorArea(onSecond, 10, mx, my, mw, mh));
    ASSERT_EQ(mx, 1000 - client.left);

    cAIRequester* r = Make(R::kCreateMaximiseGadget);
    cAIRequester* other = Make();
    const int32_t savedX = r->mX + 1;
    const int32_t savedY = r->mY + 24;

    // Refused: nothing changes.
    gRefused = 120;
    EXPECT_EQ(r->MaximiseAt(onSecond, 10), 0);
    EXPECT_FALSE(r->mMaximised);
    EXPECT_NE(R::FindGadget(r, R::kMaximiseGadget), nullptr);
    EXPECT_EQ(gEvents, (std::vector<cEvent>{{120, 0, 0, 0, 0, 1}}));
    EXPECT_EQ(r->mBusyCount, 0);

    // Allowed: the owner is told the inner rectangle with the busy count raised; the gadget becomes restore.
    gRefused = 0;
    gEvents.clear();
    EXPECT_EQ(r->MaximiseAt(onSecond, 10), 1);
    EXPECT_TRUE(r->mMaximised);
    EXPECT_EQ(R::FindGadget(r, R::kMaximiseGadget), nullptr);
    EXPECT_NE(R::FindGadget(r, R::kRestoreGadget), nullptr);
    const int32_t top = std::max(my, 30);
    const int32_t bottom = std::min(my + mh, 430);
    const int32_t right = std::min(mx + mw, 1200);
    EXPECT_EQ(gEvents, (std::vector<cEvent>{{120, 0, 0, 0, 0, 1},
                                            {105, mx + 1, top + 24, right - mx - 2, bottom - top - 25, 1}}));
    EXPECT_EQ(r->mBusyCount, 0);
    EXPECT_EQ(GetFrontRequester(), r);
    EXPECT_EQ(r->mSavedX, savedX);
    EXPECT_EQ(r->mSavedY, savedY);

    // Already maximised: still asked, then nothing more.
    gEvents.clear();
    EXPECT_EQ(r->MaximiseAt(10, 10), 1);
    EXPECT_EQ(gEvents, (std::vector<cEvent>{{120, 0, 0, 0, 0, 1}}));

    // Restore: refused keeps it maximised; allowed sends the normal rectangle and swaps the gadget back.
    gEvents.clear();
    gRefused = 121;
    EXPECT_EQ(r->Restore(), 0);
    EXPECT_TRUE(r->mMaximised);
    gRefused = 0;
    r->mSavedWidth = 0; // sizes below 1 are given as 1
    EXPECT_EQ(r->Restore(), 1);
    EXPECT_FALSE(r->mMaximised);
    EXPECT_NE(R::FindGadget(r, R::kMaximiseGadget), nullptr);
    EXPECT_EQ(R::FindGadget(r, R::kRestoreGadget), nullptr);
    EXPECT_EQ(gEvents,
              (std::vector<cEvent>{{121, 0, 0, 0, 0, 1}, {121, 0, 0, 0, 0, 1}, {105, savedX, savedY, 1, 100}}));

    // Not maximised: asked, answer 1, nothing sent.
    gEvents.clear();
    EXPECT_EQ(r->Restore(), 1);
    EXPECT_EQ(gEvents, (std::vector<cEvent>{{121, 0, 0, 0, 0, 1}}));
    (void)other;
}

TEST_F(RequesterGeometryTest, MaximiseUsesTheFrameCentreAndTheDrawableAreaByDefault) {
    cAIRequester* r = Make(cAIRequester::kCreateMaximiseGadget);
    EXPECT_EQ(r->Maximise(), 1);
    ASSERT_EQ(gEvents.size(), 2u);
    int32_t mx, my, mw, mh;
    ASSERT_TRUE(GetMonitorArea(r->mX + r->mWidth / 2, r->mY + r->mHeight / 2, mx, my, mw, mh));
    const int32_t right = std::min(mx + mw, mRecord->width);
    const int32_t bottom = std::min(my + mh, mRecord->height);
    EXPECT_EQ(gEvents[1], (cEvent{105, mx + 1, my + 24, right - mx - 2, bottom - my - 25, 1}));

    // A requester without a callback cannot be maximised.
    cAIRequester* silent = Make(cAIRequester::kCreateMaximiseGadget, nullptr);
    EXPECT_EQ(silent->Maximise(), 0);
    EXPECT_FALSE(silent->mMaximised);
}

TEST_F(RequesterGeometryTest, MarkMaximisedAndRestoredSwapTheGadgetOnly) {
    using R = cAIRequester;
    cAIRequester* r = Make(R::kCreateMaximiseGadget);
    const cGeometry before = GeometryOf(r);
    EXPECT_EQ(r->MarkMaximised(), 1);
    const cAIButton* restore = R::FindGadget(r, R::kRestoreGadget);
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(R::FindGadget(r, R::kMaximiseGadget), nullptr);
    EXPECT_EQ(restore->mY1, 2); // laid out in the title bar
    EXPECT_EQ(GeometryOf(r), before);
    EXPECT_EQ(r->MarkRestored(), 1);
    EXPECT_NE(R::FindGadget(r, R::kMaximiseGadget), nullptr);
    EXPECT_EQ(R::FindGadget(r, R::kRestoreGadget), nullptr);
    EXPECT_EQ(GeometryOf(r), before);
    EXPECT_TRUE(gEvents.empty());
}

} // namespace
