#include "gui/gadget_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/button.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace {

using R = cAIRequester;

class GadgetListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Frameless, so frame and inner coordinates agree and no frame gadgets are made.
        window = CreateRequesterEx(40, 30, 0, 0, 0x40000E, cWString(), nullptr, 0, 0);
        flushes.clear();
    }
    void TearDown() override {
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
    }

    cAIButton* Add(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        cAIButton* gadget = NewGadget(window, id);
        gadget->mX1 = x1;
        gadget->mY1 = y1;
        gadget->mX2 = x2;
        gadget->mY2 = y2;
        return gadget;
    }
    static std::vector<int32_t> Ids(const cPointerArray& list) {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < list.Count(); ++i)
            ids.push_back(static_cast<cAIButton*>(list[i])->mId);
        return ids;
    }
    static void RecordFlush(cAIRequester*, int32_t x, int32_t y, int32_t w, int32_t h) {
        flushes.push_back({x, y, w, h});
    }

    cAIRequester* window = nullptr;
    static inline std::vector<std::vector<int32_t>> flushes;
};

TEST_F(GadgetListTest, NewGadgetAppendsWithFreshSerials) {
    EXPECT_EQ(NewGadget(window, 0), nullptr);
    EXPECT_EQ(window->mGadgets.Count(), 0);

    cAIButton* a = NewGadget(window, 7);
    cAIButton* b = NewGadget(window, -7);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->mOwner, window);
    EXPECT_EQ(b->mSerial, a->mSerial + 1);
    EXPECT_EQ(NextGadgetSerial(), b->mSerial + 1);
    EXPECT_EQ(Ids(window->mGadgets), (std::vector<int32_t>{7, -7}));
    EXPECT_EQ(R::FindGadgetBySerial(window, a->mSerial), a);
    EXPECT_EQ(R::FindGadgetBySerial(window, b->mSerial), b);
    EXPECT_EQ(R::FindGadgetBySerial(window, -100), nullptr);

    cAIRequester* gone = CreateRequesterEx(10, 10, 0, 0, 0, cWString(), nullptr, 0, 0);
    delete gone;
    EXPECT_EQ(NewGadget(gone, 1), nullptr);
    EXPECT_EQ(NewGadget(nullptr, 1), nullptr);
}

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

    R::DeleteGadgets(window);
    EXPECT_EQ(window->mGadgets.Count(), 0);
    EXPECT_EQ(window->mSystemGadgets.Count(), 2);
}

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
    const cRGBAPixel background{0x30, 0x20, 0x10, 0xFF};
    const cRGBAPixel ink{1, 2, 3, 4};
    cRGBABlock* image = window->mBackBuffer;
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            image->At(x, y) = ink;

    // Partly outside the back buffer: the erase stays inside it.
    Add(3, 30, 5, 45, 8);
    ASSERT_TRUE(R::DeleteGadget(window, 3));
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
    window->mBackBuffer = buffer;
    window->mOpen = true;
    window->mCollapsed = false;
}

} // namespace
