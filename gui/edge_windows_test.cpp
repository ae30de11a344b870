#include "gui/edge_windows.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/internal/screen_test_support.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"

namespace {

// Every event 111 a window heard, and the window applies it.
std::vector<cAIRequester*> gLaidOut;
int64_t ApplyLayout(cAIRequester* window, uint32_t code, void* data) {
    if (code == 111 && data != nullptr) {
        const auto* rect = static_cast<const cAILayoutRect*>(data);
        gLaidOut.push_back(window);
        window->SetBounds(rect->x, rect->y, rect->width, rect->height);
    }
    return 1;
}

void MainArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    *x = 0;
    *y = 30;
    *width = 800;
    *height = 500;
}

void TinyArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    *x = 0;
    *y = 0;
    *width = 100;
    *height = 90;
}

class EdgeWindowsTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetEdgeWindows();
        InstallEdgeWindowSeams();
        SetEdgeMainAreaHook(MainArea);
        gLaidOut.clear();
    }
    void TearDown() override {
        cRequesterScreenTest::TearDown();
        ResetEdgeWindows();
    }
    static cAIRequester* Open(int32_t edge, int32_t key, int32_t width, int32_t height) {
        cAIRequester* window = CreateEdgeWindow(edge, key, width, height, ApplyLayout);
        EXPECT_NE(window, nullptr);
        if (window != nullptr)
            window->Open();
        RelayoutEdgeWindows();
        return window;
    }
    // The inner right edge (exclusive) of a window.
    static int32_t InnerRight(const cAIRequester* w) { return w->mX + w->mInnerLeft + w->mInnerWidth; }
};

TEST_F(EdgeWindowsTest, EntriesAreSortedByKeyAndEdgeGroup) {
    struct cCase {
        int32_t edge;
        int32_t key;
    };
    // Created out of order: top windows come first, then bottom, left and right ones, fill windows last.
    const cCase cases[] = {{kEdgeFill, 0x60000}, {kEdgeRight, 5}, {kEdgeLeft, 7}, {kEdgeLeft, 7},
                           {kEdgeBottom, 1},     {kEdgeTop, 900}};
    std::vector<cAIRequester*> made;
    for (const cCase& c : cases)
        made.push_back(CreateEdgeWindow(c.edge, c.key, 40, 40, ApplyLayout));
    std::vector<int32_t> orders;
    std::vector<cAIRequester*> windows;
    for (const cAIEdgeWindow* e = GetFirstEdgeWindow(); e != nullptr; e = e->next) {
        orders.push_back(e->order);
        windows.push_back(e->window);
        if (e->next != nullptr) {
            EXPECT_EQ(e->next->prev, e);
        }
    }
    EXPECT_EQ(orders, (std::vector<int32_t>{512 + 1, 768 + 7, 768 + 7, 1024 + 5, 256 + 900, 0x60000}));
    // Ties go before the existing entry.
    EXPECT_EQ(windows[1], made[3]);
    EXPECT_EQ(windows[2], made[2]);

    // A new key re-sorts the entry without a group offset.
    SetEdgeWindowOrder(made[0], 1);
    EXPECT_EQ(GetFirstEdgeWindow()->window, made[0]);
    // Removing unlinks the entry, and the window is no longer found.
    RemoveEdgeWindow(made[0]);
    EXPECT_EQ(FindEdgeWindow(made[0]), nullptr);
    EXPECT_EQ(GetFirstEdgeWindow()->window, made[4]);
}

TEST_F(EdgeWindowsTest, TwoLeftWindowsStackAndTheSecondMovesOutWhenTheFirstGoes) {
    cAIRequester* first = Open(kEdgeLeft, 0, 60, 0);
    cAIRequester* second = Open(kEdgeLeft, 1, 40, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The second starts where the first's frame begins on its inner side: they overlap by the frame.
    EXPECT_EQ(second->mX, first->mX + first->mWidth - first->mInnerLeft);
    // Both span the main area's height (widened by 2 units at each end).
    EXPECT_EQ(first->mY, 30 - 2);
    EXPECT_EQ(first->mHeight, 500 + 4);
    EXPECT_EQ(second->mHeight, first->mHeight);

    int32_t x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(GetFreeMainArea(&x, &y, &w, &h));
    EXPECT_EQ(x, second->mX + second->mWidth - second->mInnerLeft);

    const int32_t edgeX = first->mX;
    cAIRequester::Delete(first);
    EXPECT_EQ(second->mX, edgeX);
}

TEST_F(EdgeWindowsTest, AFillWindowTakesTheSpaceBetweenTheBins) {
    cAIRequester* left = Open(kEdgeLeft, 0, 208, 0);
    cAIRequester* right = Open(kEdgeRight, 0, 17, 0);
    cAIRequester* fill = Open(kEdgeFill, 0x60000, 0, 0);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->mX, left->mX + left->mWidth - left->mInnerLeft);
    EXPECT_EQ(fill->mX + fill->mWidth - 1, right->mX + right->mWidth - right->mInnerLeft - right->mInnerWidth - 1);
    EXPECT_EQ(fill->mY, 28);
    EXPECT_EQ(fill->mHeight, 504);
    // The right window keeps its width at the right end of the widened area.
    EXPECT_EQ(right->mX + right->mWidth - 1, 800 + 2 - 1);
}

TEST_F(EdgeWindowsTest, NothingMovesWhileTheLayoutIsSuspended) {
    cAIRequester* first = Open(kEdgeLeft, 0, 60, 0);
    cAIRequester* second = Open(kEdgeLeft, 1, 40, 0);
    const int32_t edgeX = first->mX;
    const int32_t secondX = second->mX;
    SuspendEdgeLayout();
    gLaidOut.clear();
    cAIRequester::Delete(first);
    cAIRequester* top = Open(kEdgeTop, 0, 0, 25);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(gLaidOut.empty());
    EXPECT_EQ(second->mX, secondX);
    ResumeEdgeLayout();
    EXPECT_EQ(second->mX, secondX); // resuming does not lay out by itself
    RelayoutEdgeWindows();
    EXPECT_EQ(second->mX, edgeX);
    EXPECT_EQ(second->mY, top->mY + top->mInnerTop + top->mInnerHeight);
}

TEST_F(EdgeWindowsTest, ASmallScreenIsLaidOutAsThreeHundredTwentyByTwoHundredForty) {
    SetEdgeMainAreaHook(TinyArea);
    int32_t x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(GetFreeMainArea(&x, &y, &w, &h));
    EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{-2, -2, 324, 244}));
    // Quitting: no area is answered and nothing is created.
    SetToolkitQuitting(true);
    EXPECT_FALSE(GetFreeMainArea(&x, &y, &w, &h));
    EXPECT_EQ(CreateEdgeWindow(kEdgeLeft, 0, 20, 0, ApplyLayout), nullptr);
    EXPECT_EQ(GetFirstEdgeWindow(), nullptr);
    SetToolkitQuitting(false);
}

// Docked windows by order: a bottom dock ordered before the side columns spans the whole width and the columns stand
// on it; ordered after them it lies between them. A window brought above the docked level is still placed along its
// edge but floats over the free area.
TEST_F(EdgeWindowsTest, DockedRequestersTakeTheirPlaceByOrder) {
    struct cCase {
        const char* name;
        int32_t bottomOrder;
        bool spansTheWidth;
    } const cases[] = {{"before the columns", 0x30000, true}, {"after the columns", 0x50000, false}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEdgeWindows();
        InstallEdgeWindowSeams();
        SetEdgeMainAreaHook(MainArea);
        cAIRequester* left = CreateDockedRequester(kEdgeLeft, 0x40000, 60, 0, ApplyLayout, 0);
        cAIRequester* bottom = CreateDockedRequester(kEdgeBottom, c.bottomOrder, 0, 100, ApplyLayout, 0);
        ASSERT_TRUE(left != nullptr && bottom != nullptr);
        left->Open();
        bottom->Open();
        RelayoutEdgeWindows();
        EXPECT_EQ(FindEdgeWindow(bottom)->order, c.bottomOrder + 512);
        EXPECT_EQ(bottom->mInnerHeight, 100);
        EXPECT_EQ(bottom->mY + bottom->mHeight, 30 + 500 + 2);
        if (c.spansTheWidth) {
            EXPECT_EQ(bottom->mX, -2);
            EXPECT_EQ(bottom->mWidth, 804);
            EXPECT_EQ(left->mY + left->mHeight - 1, bottom->mY + bottom->mInnerTop - 1);
        } else {
            EXPECT_EQ(bottom->mX, left->mX + left->mWidth - left->mInnerLeft);
            EXPECT_EQ(left->mHeight, 504);
        }
        int32_t x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(GetFreeMainArea(&x, &y, &w, &h));
        EXPECT_EQ(y + h, bottom->mY + bottom->mInnerTop);
        EXPECT_EQ(x, left->mX + left->mWidth - left->mInnerLeft);

        // A new order keeps the edge's group: the bottom dock moves to the other side of the column.
        SetDockedRequesterOrder(bottom, c.spansTheWidth ? 0x50000 : 0x30000);
        EXPECT_EQ(FindEdgeWindow(bottom)->order, (c.spansTheWidth ? 0x50000 : 0x30000) + 512);
        EXPECT_EQ(bottom->mX == -2, !c.spansTheWidth);

        // Above the docked level the bottom window floats: the free area reaches the bottom again, and a new layout
        // still places it along its edge.
        cAIRequester::SetLevel(bottom, 0);
        RelayoutEdgeWindows();
        ASSERT_TRUE(GetFreeMainArea(&x, &y, &w, &h));
        EXPECT_EQ(y + h, 30 + 500 + 2);
        EXPECT_EQ(left->mHeight, 504);
        EXPECT_EQ(bottom->mY + bottom->mHeight, 30 + 500 + 2);
        ASSERT_TRUE(GetDockedRequesterFreeArea(bottom, &x, &y, &w, &h));
        EXPECT_FALSE(GetDockedRequesterFreeArea(nullptr, &x, &y, &w, &h));
        cAIRequester::SetLevel(bottom, kDockedLevel);
        RelayoutEdgeWindows();
        ASSERT_TRUE(GetFreeMainArea(&x, &y, &w, &h));
        EXPECT_EQ(y + h, bottom->mY + bottom->mInnerTop);
        cAIRequester::Delete(bottom);
        cAIRequester::Delete(left);
    }
}

} // namespace
