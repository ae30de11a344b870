#include "gui/back_buffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace {

// An owner whose settling paints each owed rectangle of the back buffer in its colour and keeps what it was asked.
struct cOwedPainter {
    cRGBAPixel colour{255, 0, 0, 255}; // blue
    std::vector<cOwedRect> settled;
};

void PaintOwed(void* owner, cRGBABlock* pixels, const cOwedRect& rect) {
    auto* painter = static_cast<cOwedPainter*>(owner);
    painter->settled.push_back(rect);
    pixels->FillRect(rect.x, rect.y, rect.x + rect.width - 1, rect.y + rect.height - 1, &painter->colour);
}

bool SameRect(const cOwedRect& a, const cOwedRect& b) {
    return a.sourceX == b.sourceX && a.sourceY == b.sourceY && a.x == b.x && a.y == b.y && a.width == b.width &&
           a.height == b.height;
}

TEST(BackBufferTest, OwedRectanglesAreKeptMergedAndSettledOnUse) {
    struct cCase {
        const char* name;
        std::vector<cOwedRect> owed;
        std::vector<cOwedRect> kept;
    };
    const cOwedRect whole{0, 0, 10, 10, 40, 30};
    const cOwedRect inside{5, 5, 15, 15, 10, 10};
    const cOwedRect elsewhere{0, 0, 60, 50, 5, 5};
    // The same window rectangle taken from another place of the owner's image is not the same pixels.
    const cOwedRect shifted{6, 5, 15, 15, 10, 10};
    const std::vector<cCase> cases = {
        {"one", {whole}, {whole}},
        {"the same twice", {whole, whole}, {whole}},
        {"inside one owed", {whole, inside}, {whole}},
        {"covering one owed", {inside, whole}, {whole}},
        {"apart", {whole, elsewhere}, {whole, elsewhere}},
        {"inside but from elsewhere", {whole, shifted}, {whole, shifted}},
        {"empty", {{0, 0, 3, 3, 0, 4}}, {}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock pixels(80, 60);
        cBackBuffer buffer;
        buffer = &pixels;
        cOwedPainter painter;
        for (const cOwedRect& rect : c.owed)
            buffer.Owe(rect, PaintOwed, &painter);
        ASSERT_EQ(buffer.OwedCount(), int32_t(c.kept.size()));
        for (size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_TRUE(SameRect(buffer.OwedAt(int32_t(i)), c.kept[i])) << i;
        // Checks against null leave the debt; the pixels through the arrow take it in first, once.
        EXPECT_FALSE(buffer == nullptr);
        EXPECT_TRUE(painter.settled.empty());
        EXPECT_EQ(buffer->Width(), 80);
        EXPECT_EQ(painter.settled.size(), c.kept.size());
        EXPECT_EQ(buffer.OwedCount(), 0);
        for (const cOwedRect& rect : c.kept)
            EXPECT_EQ(pixels.At(rect.x, rect.y).b, 255);
        EXPECT_EQ(static_cast<cRGBABlock*>(buffer), &pixels);
        EXPECT_EQ(painter.settled.size(), c.kept.size());
        buffer = nullptr;
    }
}

TEST(BackBufferTest, AnotherOwnerAFullListAndNewPixelsSettleFirst) {
    cRGBABlock pixels(200, 20);
    cBackBuffer buffer;
    buffer = &pixels;
    cOwedPainter first;
    cOwedPainter second;
    buffer.Owe({0, 0, 0, 0, 4, 4}, PaintOwed, &first);
    buffer.Owe({0, 0, 10, 0, 4, 4}, PaintOwed, &second);
    EXPECT_EQ(first.settled.size(), 1u);
    EXPECT_TRUE(buffer.IsOwedBy(&second));
    buffer.SettleOwedBy(&first); // not the one owed: nothing happens
    EXPECT_EQ(buffer.OwedCount(), 1);
    buffer.SettleOwedBy(&second);
    EXPECT_EQ(second.settled.size(), 1u);

    // One more than the list holds: the others go in first, the new one stays owed.
    for (int32_t i = 0; i <= cBackBuffer::kMaxOwed; ++i)
        buffer.Owe({0, 0, i * 10, 10, 4, 4}, PaintOwed, &first);
    EXPECT_EQ(first.settled.size(), size_t(1 + cBackBuffer::kMaxOwed));
    EXPECT_EQ(buffer.OwedCount(), 1);

    // Other pixels: what was owed goes into the old ones.
    cRGBABlock other(200, 20);
    buffer = &other;
    EXPECT_EQ(pixels.At(cBackBuffer::kMaxOwed * 10, 10).b, 255);
    EXPECT_EQ(other.At(cBackBuffer::kMaxOwed * 10, 10).b, 0);
    EXPECT_EQ(buffer.OwedCount(), 0);
    buffer = nullptr;
}

// A use of one rectangle takes in only the owed rectangles that meet it.
TEST(BackBufferTest, AUseOfOneRectangleSettlesOnlyWhatMeetsIt) {
    struct cCase {
        const char* name;
        int32_t x1, y1, x2, y2;
        size_t settled; // of the two owed: (10, 10) - (19, 19) and (40, 10) - (49, 19)
    };
    const std::vector<cCase> cases = {
        {"apart from both", 20, 0, 39, 30, 0},      {"touching the first's corner", 0, 0, 10, 10, 1},
        {"inside the second", 42, 12, 44, 14, 1},   {"across both", 15, 15, 45, 15, 2},
        {"just past the first", 20, 10, 20, 19, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock pixels(60, 30);
        cBackBuffer buffer;
        buffer = &pixels;
        cOwedPainter painter;
        buffer.Owe({0, 0, 10, 10, 10, 10}, PaintOwed, &painter);
        buffer.Owe({0, 0, 40, 10, 10, 10}, PaintOwed, &painter);
        EXPECT_EQ(buffer.GetFor(c.x1, c.y1, c.x2, c.y2), &pixels);
        EXPECT_EQ(painter.settled.size(), c.settled);
        EXPECT_EQ(buffer.OwedCount(), int32_t(2 - c.settled));
        buffer.Settle();
        EXPECT_EQ(painter.settled.size(), 2u);
        buffer = nullptr;
    }
}

class BackBufferScreenTest : public cRequesterScreenTest {
protected:
    // An opaque image whose pixel (x, y) has red x and green y and blue 7.
    static std::unique_ptr<cRGBABlock> Gradient(int32_t width, int32_t height) {
        auto image = std::make_unique<cRGBABlock>(width, height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                image->At(x, y) = {7, uint8_t(y), uint8_t(x), 255};
        return image;
    }
    static uint32_t GradientAt(int32_t x, int32_t y) { return uint32_t(x) << 16 | uint32_t(y) << 8 | 7u; }
    // The settling of a straight show of the gradient: its rectangle copied into the back buffer.
    static void SettleGradient(void* owner, cRGBABlock* pixels, const cOwedRect& rect) {
        const auto* image = static_cast<const cRGBABlock*>(owner);
        for (int32_t y = 0; y < rect.height; ++y)
            for (int32_t x = 0; x < rect.width; ++x)
                pixels->At(rect.x + x, rect.y + y) = image->At(rect.sourceX + x, rect.sourceY + y);
    }
};

// A rectangle shown straight reaches the screen at once and the back buffer only when it is used; a window over it
// keeps its own pixels, and uncovering shows the shown ones again.
TEST_F(BackBufferScreenTest, AStraightShowIsOwedUntilTheBackBufferIsUsed) {
    auto image = Gradient(60, 40);
    cAIRequester* window = Window(10, 10, 80, 60, 0xffff0000);
    ASSERT_TRUE(window->ShowStraight(*image, nullptr, {2, 3, 5, 6, 40, 30}, SettleGradient, image.get()));
    EXPECT_EQ(Screen(15, 16), GradientAt(2, 3));
    EXPECT_EQ(Screen(10 + 5 + 39, 10 + 6 + 29), GradientAt(41, 32));
    EXPECT_EQ(Screen(10 + 5 + 40, 16), 0xff0000u);
    EXPECT_EQ(window->mBackBuffer.OwedCount(), 1);
    EXPECT_EQ(window->mBackBuffer.Unsettled()->At(5, 6).r, 255); // still the window's colour

    // A window over part of it: drawn over the shown pixels, and another straight show there is refused.
    cAIRequester* cover = Window(30, 30, 20, 20, 0xff00ff00);
    EXPECT_EQ(Screen(35, 35), 0x00ff00u);
    mDisplay->ClearRecords();
    EXPECT_FALSE(window->ShowStraight(*image, nullptr, {2, 3, 5, 6, 40, 30}, SettleGradient, image.get()));
    EXPECT_TRUE(mDisplay->GetPresentedRects().empty());
    EXPECT_EQ(Screen(35, 35), 0x00ff00u);
    // Beside the cover it is still taken.
    EXPECT_TRUE(window->ShowStraight(*image, nullptr, {0, 0, 60, 0, 10, 10}, SettleGradient, image.get()));

    // The cover goes: what lay under it comes from the back buffer, which takes what it was owed there first; the
    // rectangle beside it stays owed.
    delete cover;
    EXPECT_EQ(window->mBackBuffer.OwedCount(), 1);
    EXPECT_EQ(Screen(35, 35), GradientAt(35 - 15 + 2, 35 - 16 + 3));
    EXPECT_EQ(Screen(49, 45), GradientAt(49 - 15 + 2, 45 - 16 + 3));
    EXPECT_EQ(Screen(75, 15), GradientAt(5, 5));
    EXPECT_EQ(window->mBackBuffer->At(5, 6).g, 3);
    delete window;
}

TEST_F(BackBufferScreenTest, AStraightShowIsRefusedWhereAFlushWouldNotCopyItAsItIs) {
    auto image = Gradient(60, 40);
    struct cCase {
        const char* name;
        cOwedRect rect;
        void (*prepare)(cAIRequester*);
    };
    const std::vector<cCase> cases = {
        {"past the window's right edge", {0, 0, 70, 0, 20, 10}, nullptr},
        {"past the image", {50, 0, 0, 0, 20, 10}, nullptr},
        {"at a negative place", {0, 0, -1, 0, 20, 10}, nullptr},
        {"update lock", {0, 0, 0, 0, 20, 10}, [](cAIRequester* w) { cAIRequester::BeginUpdate(w); }},
        {"hidden", {0, 0, 0, 0, 20, 10}, [](cAIRequester* w) { w->mShown = false; }},
        {"a flush handler of its own",
         {0, 0, 0, 0, 20, 10},
         [](cAIRequester* w) { w->mFlushHandler = [](cAIRequester*, int32_t, int32_t, int32_t, int32_t) {}; }},
        {"partly off the screen", {0, 0, 0, 0, 20, 10}, [](cAIRequester* w) { w->mX = -5; }},
        {"the screen locked", {0, 0, 0, 0, 20, 10}, [](cAIRequester*) { LockScreenQuietly(); }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIRequester* window = Window(10, 10, 80, 60, 0xffff0000);
        if (c.prepare != nullptr)
            c.prepare(window);
        mDisplay->ClearRecords();
        EXPECT_FALSE(window->ShowStraight(*image, nullptr, c.rect, SettleGradient, image.get()));
        EXPECT_TRUE(mDisplay->GetPresentedRects().empty());
        EXPECT_EQ(window->mBackBuffer.OwedCount(), 0);
        if (IsScreenLocked())
            UnlockScreenQuietly();
        if (window->mUpdateLock != 0)
            cAIRequester::EndUpdate(window);
        delete window;
    }
}

// With an overlay the screen shows it composed over the base, as a flush of the composed pixels would.
TEST_F(BackBufferScreenTest, AStraightShowComposesTheOverlay) {
    auto base = Gradient(20, 20);
    cRGBABlock over(20, 20);
    over.At(3, 4) = {0, 0, 255, 255};
    over.At(5, 4) = {0, 0, 128, 128};
    cAIRequester* window = Window(0, 0, 40, 40, 0xff000000);
    ASSERT_TRUE(window->ShowStraight(*base, &over, {0, 0, 0, 0, 20, 20}, SettleGradient, base.get()));
    EXPECT_EQ(Screen(3, 4), 0xff0000u);
    EXPECT_EQ(Screen(6, 4), GradientAt(6, 4));
    const uint32_t half = Screen(5, 4);
    EXPECT_GE(half >> 16, 128u);
    EXPECT_LE((half >> 8) & 0xff, 3u);
    delete window; // before the images it is owed from
}

} // namespace
