/*
 * Holding, fetching, pushing and popping are checked on a 16 by 12 clip whose pixels encode their
 * own position. Two recorders catch the side effects: gDirty collects the rectangles given to the
 * dirty-rectangle hook, and mTools collects the context-change reasons. The fixture installs these
 * hooks before each test and removes them afterwards. It also empties the stack and the held
 * image, which are globals and would otherwise leak into the next test.
 */
#include "document/frames/hold_fetch.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "document/frame_scope.h"
#include "document/image_change.h"
#include "document/image_list.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/layer_test_constants.h"
#include "document/internal/text_test_support.h"
#include "document/internal/timing_pattern_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "image/compositing.h"
#include "image/rgba_block.h"

namespace {

// At file level because the hook that fills it is a lambda without captures; SetUp empties it for
// each test.
std::vector<std::array<int32_t, 4>> gDirty;

class cRecordingTools : public nTools::cToolHooks {
public:
    void ToolContextChanged(uint32_t reason) override { reasons.push_back(reason); }
    std::vector<uint32_t> reasons;
};

// Every pixel gets a value of its own position, so that a shifted copy shows.
void Paint(cRGBABlock& image, uint32_t base) {
    // Values stay distinct for widths up to 256: pixel (5, 7) gets base + 7 * 256 + 5 = base +
    // 1797. At these sizes the sum stays in the low 16 bits, so the top byte still tells which
    // Paint call wrote the pixel.
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            reinterpret_cast<uint32_t*>(image.Row(y))[x] = base + uint32_t(y * 256 + x);
}

class HoldFetch : public cClipTest {
protected:
    void SetUp() override {
        // A fatal failure inside a helper returns from that helper alone; the wrapper makes SetUp
        // stop too.
        ASSERT_NO_FATAL_FAILURE(OpenDocument(16, 12, u"clip"));
        nTools::InstallHooks(&mTools);
        gDirty.clear();
        SetAddMainDirtyRectHook([](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
            gDirty.push_back({x0, y0, x1, y1});
        });
        ASSERT_NE(GetCurrentImage(), nullptr);
        // With this hook a localised name reads as its number, which lets the undo test compare
        // step names with "10085000".
        nBase::nUserInteraction::SetLocalizedTextHook(&NumberText);
    }
    void TearDown() override {
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        SetSelectionKind(kSelectionNone);
        ClearImageStack();
        ReleaseHeldImage();
        SetAddMainDirtyRectHook(nullptr);
        nTools::InstallHooks(nullptr);
        // These clips were built with a raw pointer to mDocument, so they are closed before the
        // base class tears down.
        for (cMultiProject* clip : mOtherClips)
            cMultiProject::Close(clip);
        cClipTest::TearDown();
    }
    // A second clip of the document, of another size, made current.
    cRGBABlock& SwitchToClip(int32_t width, int32_t height) {
        cMultiProject* clip = new cMultiProject(width, height, cWString(u"other"), 24.0, 1.0, 0, 0, mDocument.get());
        mOtherClips.push_back(clip);
        EXPECT_NE(MakeProjectCurrent(clip->mId), 0u);
        cRGBABlock* image = GetCurrentImage();
        EXPECT_EQ(image->Width(), width);
        EXPECT_EQ(image->Height(), height);
        return *image;
    }

    cRecordingTools mTools;
    std::vector<cMultiProject*> mOtherClips;
};

} // namespace

TEST_F(HoldFetch, FetchRestoresTheHeldImageMarksTheClipDirtyAndFlushes) {
    cRGBABlock& image = *GetCurrentImage();
    Paint(image, 0xff000000u);
    ASSERT_NE(HoldCurrentImage(), 0);
    const cImageList* held = GetHeldImageList();
    ASSERT_NE(held, nullptr);
    EXPECT_STREQ(held->Name(), "Hold&Fetch");
    EXPECT_EQ(held->Count(), 1);
    EXPECT_EQ(held->Width(), 16);
    EXPECT_EQ(held->Height(), 12);

    Paint(image, 0x80000000u); // painting changes every pixel
    // Reasons gathered so far are dropped, so the comparison below sees just those of the fetch.
    // gDirty is not cleared, so its single expected entry also shows that holding reports no
    // rectangle.
    mTools.reasons.clear();
    FetchHeldImage();
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(PixelAt(image, x, y), 0xff000000u + uint32_t(y * 256 + x)) << x << "," << y;
    EXPECT_EQ(gDirty, (std::vector<std::array<int32_t, 4>>{{0, 0, 16, 12}}));
    EXPECT_EQ(mTools.reasons, std::vector<uint32_t>{0});

    // A second hold replaces the first; fetching twice gives the same image.
    Paint(image, 0x40000000u);
    ASSERT_NE(HoldCurrentImage(), 0);
    // With the image cleared, the expected pixel can come from the held list alone. Its 0x40 top
    // byte belongs to the second hold, and the repeated fetch shows that fetching does not use the
    // list up.
    image.Clear();
    FetchHeldImage();
    FetchHeldImage();
    EXPECT_EQ(PixelAt(image, 5, 7), 0x40000000u + 7 * 256 + 5);
}

TEST_F(HoldFetch, NothingHeldFetchesNothing) {
    cRGBABlock& image = *GetCurrentImage();
    Paint(image, 0xff000000u);
    // The missing held list ends the call before the copy, the dirty rectangle and the flush, so
    // all three are checked for absence.
    FetchHeldImage();
    EXPECT_EQ(PixelAt(image, 3, 4), 0xff000000u + 4 * 256 + 3);
    EXPECT_TRUE(gDirty.empty());
    EXPECT_TRUE(mTools.reasons.empty());
}

// A held image of another size than the current image is centred: a smaller one leaves a border, a larger one gives
// its centre part.
TEST_F(HoldFetch, AnotherSizeIsCentred) {
    struct cCase {
        const char* name;
        int32_t width, height;
        int32_t offsetX, offsetY; // where the held image's origin lands
    };
    // Offsets are half the size difference, truncated toward zero: (20 - 16) / 2 = 2 and (18 - 12)
    // / 2 = 3; (10 - 16) / 2 = -3 and (8 - 12) / 2 = -2. For 17 by 13 both are 1 / 2 = 0, so the
    // spare column and row stay at the right and bottom.
    const cCase cases[] = {
        {"larger target", 20, 18, 2, 3},
        {"smaller target", 10, 8, -3, -2},
        {"odd difference", 17, 13, 0, 0},
    };
    Paint(*GetCurrentImage(), 0xff000000u);
    // One hold serves all cases, since the held list stays when another clip becomes current.
    ASSERT_NE(HoldCurrentImage(), 0);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock& image = SwitchToClip(c.width, c.height);
        // The top byte 0x11 differs from the painted 0xff, so an untouched pixel cannot pass for a
        // copied one.
        const uint32_t untouched = 0x11223344u;
        image.Fill(&untouched);
        FetchHeldImage();
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                // Maps a target pixel back to the held image. In the smaller target (0, 0) maps to
                // (3, 2) and expects 0xff000000 + 515; in the larger one x = 1 maps to -1, which
                // lies in the border.
                const int32_t hx = x - c.offsetX;
                const int32_t hy = y - c.offsetY;
                const bool inside = hx >= 0 && hx < 16 && hy >= 0 && hy < 12;
                ASSERT_EQ(PixelAt(image, x, y), inside ? 0xff000000u + uint32_t(hy * 256 + hx) : untouched)
                    << x << "," << y;
            }
        EXPECT_EQ(gDirty.back(), (std::array<int32_t, 4>{0, 0, c.width, c.height}));
    }
}

TEST_F(HoldFetch, WithoutACurrentClipNothingIsHeld) {
    // This hold must succeed first, so that the failing one further down has something to discard.
    ASSERT_NE(HoldCurrentImage(), 0);
    cMultiProject::Close(mClip);
    mClip = nullptr;
    ASSERT_EQ(GetCurrentProject(), nullptr);
    EXPECT_EQ(HoldCurrentImage(), 0);
    EXPECT_EQ(GetHeldImageList(), nullptr) << "the earlier hold is gone";
    FetchHeldImage(); // nothing to draw into
    EXPECT_TRUE(gDirty.empty());
}

// A popped image of another size than the current image is centred and clipped, as a fetched one; an empty stack
// pops nothing.
TEST_F(HoldFetch, APopIsCentredAndClipped) {
    Paint(*GetCurrentImage(), 0xff000000u);
    cRGBABlock& before = *GetCurrentImage();
    const uint32_t firstPixel = PixelAt(before, 0, 0);
    EXPECT_FALSE(PopImageStack()) << "nothing pushed yet";
    EXPECT_TRUE(gDirty.empty());
    EXPECT_EQ(PixelAt(before, 0, 0), firstPixel);

    struct cCase {
        const char* name;
        int32_t width, height;
        int32_t offsetX, offsetY; // where the pushed image's origin lands
    };
    const cCase cases[] = {{"larger target", 20, 18, 2, 3}, {"smaller target", 10, 8, -3, -2}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Paint(*GetCurrentImage(), 0xff000000u);
        // Pushed anew for each case because a pop consumes its entry, unlike a fetch.
        ASSERT_TRUE(PushImageStack());
        cRGBABlock& image = SwitchToClip(c.width, c.height);
        const uint32_t untouched = 0x11223344u;
        image.Fill(&untouched);
        ASSERT_EQ(SaveCurrentImageForUndo(), 0);
        ASSERT_TRUE(PopImageStack());
        EXPECT_EQ(GetImageStackDepth(), 0);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const int32_t hx = x - c.offsetX;
                const int32_t hy = y - c.offsetY;
                const bool inside = hx >= 0 && hx < 16 && hy >= 0 && hy < 12;
                ASSERT_EQ(PixelAt(image, x, y), inside ? 0xff000000u + uint32_t(hy * 256 + hx) : untouched)
                    << x << "," << y;
            }
        EXPECT_EQ(gDirty.back(), (std::array<int32_t, 4>{0, 0, c.width, c.height}));
        // Back to the 16 by 12 clip, so that the next case pushes from the original size.
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
    }
}

// A pop is one undo step named 10085000; with images of the current layer selected, the popped image goes into every
// frame of the range within that step.
TEST_F(HoldFetch, APopIsOneUndoStepAndFillsASelectedRange) {
    cLayer* layer = mClip->mCurrentLayer;
    ASSERT_NO_FATAL_FAILURE(LayPattern(layer, "abcde"));
    ASSERT_EQ(GoToFrame(layer, 1, kSelectPlain, false), 1);
    ASSERT_TRUE(PushImageStack()); // "b"
    cRGBABlock& image = *GetCurrentImage();
    FillPixel(image, cRGBAPixel{'x', 'x', 'x', 255});
    // The save returns early while the dirty count is 0, so the tiles must be marked for "x" to
    // reach the layer.
    MarkDirtyTiles(0, 0, image.Width() - 1, image.Height() - 1);
    ASSERT_EQ(SaveCurrentImageForUndo(), 0);
    ASSERT_EQ(PatternOf(layer), "axcde");
    ASSERT_TRUE(PushImageStack()); // "x"
    // Takes "x" off again with no range selected and leaves "b" on the stack for the second pop.
    ASSERT_TRUE(PopImageStack());
    EXPECT_EQ(NarrowChars(GetNthNewestUndoRecord(0)->name), "10085000");
    ASSERT_EQ(SelectImageRange(2, 3), 2);
    ASSERT_TRUE(PopImageStack());
    // Frame 1 is the current image and frames 2 and 3 are the selection; all three now show "b".
    EXPECT_EQ(PatternOf(layer), "abbbe");
    EXPECT_EQ(NarrowChars(GetNthNewestUndoRecord(0)->name), "10085000");
    // A single undo brings back "x", "c" and "d" together, which shows that the current image and
    // the range share one step.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(PatternOf(layer), "axcde");
}
