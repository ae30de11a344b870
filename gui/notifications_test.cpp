/*
 * Checks the popup geometry with plain numbers first, then the notifications themselves on a
 * headless screen. The CalloutPosition and PlaceCallout tests compare results with a table; the
 * others fill a content, show or clone it and look at the resulting items, requesters and gadgets.
 * Clicks are simulated by calling ItemPanelEventCallback directly, so no event queue takes part.
 * Expected positions build on a monitor that starts at 0, 0.
 */
#include "gui/notifications.h"

#include <gtest/gtest.h>

#include "foundation/geometry.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "gui/small_windows.h"
#include "shell/desktop_services.h"

namespace {

using nAITools::cInputText;
using nAITools::cInputUrl;
using nAITools::cNotification;

TEST(CalloutPositionTest, EachPlacementPutsThePopupAroundTheAnchor) {
    // Anchor (100, 200) 40 x 20, popup 30 x 10.
    struct cCase {
        int32_t placement;
        int32_t x;
        int32_t y;
    };
    // For placement 6 the popup starts at the anchor's right edge, 100 + 40 = 140, and is centred
    // vertically at 200 + 20 / 2 - 10 / 2 = 205.
    const cCase cases[] = {
        {0, 70, 190},  {1, 100, 190}, {2, 105, 190}, {3, 110, 190}, {4, 140, 190},  {5, 140, 200},
        {6, 140, 205}, {7, 140, 210}, {8, 140, 220}, {9, 110, 220}, {10, 105, 220}, {11, 100, 220},
        {12, 70, 220}, {13, 70, 210}, {14, 70, 205}, {15, 70, 200},
    };
    for (const cCase& c : cases) {
        // -1 occurs in no expected pair, so an output left unset fails the check.
        int32_t x = -1;
        int32_t y = -1;
        CalloutPosition(c.placement, 100, 200, 40, 20, 30, 10, &x, &y);
        EXPECT_EQ(x, c.x) << c.placement;
        EXPECT_EQ(y, c.y) << c.placement;
    }
    // Halves truncate.
    int32_t x = 0;
    int32_t y = 0;
    // An anchor of 5 and a popup of 3 give 5 / 2 - 3 / 2 = 2 - 1 = 1.
    CalloutPosition(10, 0, 0, 5, 5, 3, 3, &x, &y);
    EXPECT_EQ(x, 1);
    CalloutPosition(6, 0, 0, 5, 5, 3, 3, &x, &y);
    EXPECT_EQ(y, 1);
}

// The headless main window is the whole monitor area.
class NotificationTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        int32_t l = 0;
        int32_t t = 0;
        GetMonitorArea(0, 0, l, t, mScreenWidth, mScreenHeight);
        // The cases use popups 100 wide and 50 high at offsets of up to 70 from the edges; on a
        // much smaller monitor other candidates would win.
        ASSERT_GT(mScreenWidth, 300);
        ASSERT_GT(mScreenHeight, 200);
    }
    int32_t mScreenWidth = 0;
    int32_t mScreenHeight = 0;
};

TEST_F(NotificationTest, PlaceCalloutTakesTheFirstCandidateThatStaysOnTheMonitor) {
    const int32_t w = mScreenWidth;
    const int32_t h = mScreenHeight;
    struct cCase {
        const char* name;
        int32_t ax, ay, aw, ah, preferred, pw, ph;
        int32_t placement;
    };
    // At h - 70 the popup covers rows h - 50 to h - 1, the last row of the monitor; one row lower
    // every placement below the anchor fails and the list reaches 2. In the top-left case each
    // placement tried before 11 leaves the monitor at the left or the top.
    const cCase cases[] = {
        {"below centred fits", w / 2, 50, 40, 20, 10, 100, 50, 10},
        {"too close to the bottom: above centred", w / 2, h - 30, 40, 20, 10, 100, 50, 2},
        {"nothing fits: the preferred placement anyway", w / 2 - 20, 0, 40, h, 10, w + 10, h + 10, 10},
        {"at the right edge: right-aligned below", w - 50, 50, 40, 20, 11, 100, 50, 9},
        {"short list that fails entirely", 0, 0, w, h, 1, 100, 50, 1},
        {"above left at the top-left corner: below, left edges aligned", 5, 5, 10, 10, 0, 50, 50, 11},
        {"the last pixel row still fits", w / 2, h - 70, 40, 20, 10, 100, 50, 10},
        {"one row more does not", w / 2, h - 69, 40, 20, 10, 100, 50, 2},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t x = 0;
        int32_t y = 0;
        EXPECT_EQ(PlaceCallout(c.ax, c.ay, c.aw, c.ah, c.preferred, c.pw, c.ph, &x, &y), c.placement);
        // Compares with the position of the expected placement, so a leftover from a rejected
        // candidate would show.
        int32_t ex = 0;
        int32_t ey = 0;
        CalloutPosition(c.placement, c.ax, c.ay, c.aw, c.ah, c.pw, c.ph, &ex, &ey);
        EXPECT_EQ(x, ex);
        EXPECT_EQ(y, ey);
    }
}

TEST_F(NotificationTest, ContentSplitsTextIntoLinesAndClonesItsItems) {
    cNotification::cContent content;
    content.AddText(cWString(u"first\nsecond\nthird"));
    content.AddUrl(cWString(u"https://example.org/"), cWString(u"the link"));
    ASSERT_EQ(content.Count(), 4);
    EXPECT_EQ(static_cast<cInputText*>(content.Item(1))->mText, cWString(u"second"));
    EXPECT_EQ(content.Item(0)->Height(), 17);
    EXPECT_GT(content.Item(0)->Width(), 0);
    // Clone hands over a new item, which the content does not own, so the test deletes it.
    auto* clone = static_cast<cInputUrl*>(content.Item(3)->Clone());
    EXPECT_EQ(clone->mUrl, cWString(u"https://example.org/"));
    EXPECT_EQ(clone->mLabel, cWString(u"the link"));
    delete clone;
    content.Clear();
    EXPECT_EQ(content.Count(), 0);
}

TEST_F(NotificationTest, NotificationsStackFromTheTopAndAClickOnALineClosesOne) {
    cNotification first;
    cNotification second;
    cNotification::cContent content;
    content.AddText(cWString(u"A newer version is available.\nSecond line"));
    EXPECT_EQ(first.Notify(10, content), 0);
    ASSERT_NE(first.mRequester, nullptr);
    EXPECT_FALSE(first.mArrow);
    EXPECT_EQ(first.mContent.Count(), 2);
    EXPECT_EQ(first.mRequester->mY, 1); // below the 1-pixel anchor at the top
    // Kept to show later that this requester is gone; after the close it is passed to
    // IsRequesterValid but not dereferenced.
    cAIRequester* shown = first.mRequester;
    // Already open: nothing changes.
    cNotification::cContent other;
    other.AddText(cWString(u"other"));
    // ShowAt returns 0 whether it opens something or not, so the unchanged requester and line
    // count are what prove the refusal.
    EXPECT_EQ(first.ShowAt(10, 10, 5, 5, 2, other), 0);
    EXPECT_EQ(first.mRequester, shown);
    EXPECT_EQ(first.mContent.Count(), 2);

    EXPECT_EQ(second.Notify(10, other), 0);
    ASSERT_NE(second.mRequester, nullptr);
    // The second anchor lies at the first one's bottom edge and is one pixel high, hence the + 1.
    EXPECT_EQ(second.mRequester->mY, first.mRequester->mY + first.mRequester->mHeight + 1);
    EXPECT_EQ(OpenNotifications().Count(), 2);
    // Both centred on the monitor.
    EXPECT_NEAR(first.mRequester->mX + first.mRequester->mWidth / 2, mScreenWidth / 2, 1);

    // A release on the first line's gadget closes the notification and empties its content.
    ASSERT_TRUE(first.mRequester->HasGadget(1000));
    cAIPointerEvent event;
    event.gadget = 1000;
    EXPECT_EQ(ItemPanelEventCallback(first.mRequester, 201, &event), 1);
    EXPECT_EQ(first.mRequester, nullptr);
    EXPECT_EQ(first.mContent.Count(), 0);
    EXPECT_FALSE(IsRequesterValid(shown));
    EXPECT_EQ(OpenNotifications().Count(), 1);
    // Other events leave it open.
    cAIRequester* remaining = second.mRequester;
    EXPECT_EQ(ItemPanelEventCallback(remaining, 230, nullptr), 1);
    EXPECT_EQ(second.mRequester, remaining);
    second.Close();
    EXPECT_EQ(OpenNotifications().Count(), 0);
}

TEST_F(NotificationTest, AnAnchoredCalloutSitsBesideItsAnchorWithTheArrowBetween) {
    cNotification callout;
    cNotification::cContent content;
    content.AddText(cWString(u"3 new files"));
    EXPECT_EQ(callout.ShowAt(mScreenWidth / 2, 40, 30, 20, 10, content), 0);
    ASSERT_NE(callout.mRequester, nullptr);
    EXPECT_TRUE(callout.mArrow);
    EXPECT_EQ(callout.mPlacement, 10);
    // Below the anchor, the arrow gadget on top and the line under it.
    EXPECT_GE(callout.mRequester->mY, 60);
    ASSERT_TRUE(callout.mRequester->HasGadget(10));
    ASSERT_TRUE(callout.mRequester->HasGadget(1000));
    cIntRect arrow;
    cIntRect line;
    callout.mRequester->GetGadgetRect(10, &arrow);
    callout.mRequester->GetGadgetRect(1000, &line);
    // The arrow's row of 17 units and a gap of 2 come before the line.
    EXPECT_EQ(line.y, arrow.y + 19);
    // Not in the list of top-of-screen notifications.
    EXPECT_EQ(OpenNotifications().Count(), 0);
    callout.Close();
    EXPECT_EQ(callout.mRequester, nullptr);

    // Empty content shows nothing.
    cNotification::cContent empty;
    // The same object can be used again after Close; here the empty content stops it before a
    // requester is created.
    EXPECT_EQ(callout.ShowAt(10, 10, 5, 5, 10, empty), 0);
    EXPECT_EQ(callout.mRequester, nullptr);
}

} // namespace
