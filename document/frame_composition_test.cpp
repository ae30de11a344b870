/*
 * Checks how a clip's frame is composed and how changed regions reach its views, with recorders
 * standing in for the rest of the program. The fixture installs one recorder behind three sets of
 * global hooks, opens a 200 by 100 clip and leaves it to the tests to attach views or add layers.
 * A test then drives an update or a composition and compares either the rectangles the recorders
 * collected or single pixels of the display buffer or result image. The hooks, the update callback
 * and the freeze state are global, so what a test installs has to be taken out again before its
 * recorder goes out of scope. The last tests need no clip and check background flattening and size
 * arithmetic directly.
 */
#include "document/frame_composition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/internal/clip_view_test_support.h"
#include "document/internal/layer_test_constants.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/view_overlay.h"
#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/mask_block.h"
#include "image/rect_ops.h"
#include "image/rgba_block.h"

namespace {

// The second checker colour the composed frames are expected to show. It also serves as a foreign
// value written into the display, since none of the layers painted there contains it.
constexpr cRGBAPixel kGrey{0xe9, 0xe9, 0xe9, 0xff};

// The neighbours the composition asks: display flags, quitting, the stencil and the tool notices.
class cNeighbourRecorder : public nMainWindow::cMainWindowObserver,
                           public nTools::cToolHooks,
                           public nImageFormats::cImageFormatHooks {
public:
    uint32_t GetDisplayFlags() override { return displayFlags; }
    bool IsQuitting() override { return quitting; }
    bool IsStencilDisplayOn() override { return stencilDisplay; }
    const cMask8Block* GetActivePaintedStencil(const cMultiProject*) override { return painted; }
    void ClearChangedArea() override { ++changedAreaClears; }
    void ToolContextChanged(uint32_t reason) override { notices.push_back(reason); }
    // Keeps the net state instead of a log of calls: bits set and later cleared leave 0, which is
    // how a dropped stencil is recognised.
    void SetImageFlags(uint32_t bits, bool on) override {
        imageFlags = on ? (imageFlags | bits) : (imageFlags & ~bits);
    }
    void RedrawClipOverlays(cMultiProject* clip) override { overlayRedraws.push_back(clip); }
    // Row and phase go into two parallel vectors, so the same index in both belongs to the same
    // call.
    void DrawStencilOverlayRow(cMultiProject*, int32_t row, int32_t phase) override {
        stencilRows.push_back(row);
        stencilPhases.push_back(phase);
    }
    bool IsMinimised() override { return minimised; }

    uint32_t displayFlags = 0;
    bool quitting = false;
    bool stencilDisplay = false;
    // Borrowed, not owned: a test points it at a mask on its own stack, which has to live for as
    // long as compositions may ask for it.
    const cMask8Block* painted = nullptr;
    int32_t changedAreaClears = 0;
    std::vector<uint32_t> notices;
    uint32_t imageFlags = 0;
    std::vector<cMultiProject*> overlayRedraws;
    std::vector<int32_t> stencilRows;
    std::vector<int32_t> stencilPhases;
    bool minimised = false;
};

// A layer blending stack that records what it is asked.
class cStackRecorder : public nLayerBlending::cLayerBlendingHooks {
public:
    // Answering true for any clip is what routes recomposition to the recorder instead of the
    // built-in path.
    bool HasStack(const cMultiProject*) override { return true; }
    void Rebuild(cMultiProject* clip, cRGBABlock* workImage) override {
        rebuilds.push_back(clip);
        work = workImage;
    }
    // Writes nothing into the destination, so a pixel put into the display beforehand survives
    // unless some other code composes there too. The call has no flags, hence the constant 0 in
    // the stored rectangle.
    void ComposeRect(cMultiProject* clip, cRGBABlock* destination, const cRGBABlock* currentImage, int32_t x, int32_t y,
                     int32_t width, int32_t height) override {
        composed.push_back(cRedraw{x, y, width, height, 0});
        target = destination;
        standIn = currentImage;
        (void)clip;
    }
    std::vector<cMultiProject*> rebuilds;
    std::vector<cRedraw> composed;
    cRGBABlock* work = nullptr;
    cRGBABlock* target = nullptr;
    const cRGBABlock* standIn = nullptr;
};

// Counts how often a feed is told that the whole clip changed. The number is kept here and not in
// the feed, so it can still be read after the clip has deleted its feed.
class cFeedRecorder : public nVideoDevice::cVideoDeviceHooks {
public:
    // The clip owns the feed it gets; this one outlives it, so it hands out a forwarding record.
    class cForward : public nVideoDevice::cVideoOutFeed {
    public:
        // Takes the counter by reference, so several feeds made by one recorder would add up in
        // the same number.
        explicit cForward(int32_t& count) : mCount(count) {}
        void WholeClipChanged() override { ++mCount; }
        int32_t& mCount;
    };
    nVideoDevice::cVideoOutFeed* CreateVideoOutFeed(cMultiProject*) override { return new cForward(resends); }
    int32_t resends = 0;
};

// The fixture for the tests that need a clip. After SetUp `mClip` has one layer, which is also its
// current layer, and no view is attached; a test attaches just the views whose redraws it wants to
// see.
class FrameComposition : public cClipTest {
protected:
    // The hooks go in before the document is opened, so whatever opening asks or reports already
    // lands in the recorder. Counters may therefore be above zero when a test body starts.
    void SetUp() override {
        nMainWindow::InstallHooks(&mNeighbours);
        nTools::InstallHooks(&mNeighbours);
        nImageFormats::InstallHooks(&mNeighbours);
        OpenDocument(200, 100, u"clip");
    }
    // The base class closes down first, while the recorder is still installed and can answer. Only
    // then are the globals reset, because `mNeighbours` dies with the fixture and the next test
    // must not inherit a callback, a freeze or a dangling hook.
    void TearDown() override {
        cClipTest::TearDown();
        SetUpdateCallback(nullptr);
        gCallbackUpdates.clear();
        // Undoes a freeze left by a test that ended early; one thaw is enough however often
        // updates were frozen.
        ThawViewUpdates();
        nMainWindow::InstallHooks(nullptr);
        nTools::InstallHooks(nullptr);
        nImageFormats::InstallHooks(nullptr);
    }

    // The view is given its clip before it is attached. It needs the open document, so it can't be
    // called before SetUp has run.
    cRecordingClipView& Attach(cRecordingClipView& view) {
        view.mClip = mClip;
        AttachView(&view, true);
        return view;
    }

    // A new layer on top of the clip, of the clip's size, showing `fill` at frame 0 (left `width` columns only when
    // width >= 0).
    cLayer* AddTopLayer(cRGBAPixel fill, int32_t width = -1, int32_t mode = kBlendColor) {
        auto* layer = new cLayer(mClip, mClip->mWidth, mClip->mHeight, cLayer::kTypeSequence);
        cMultiProject::InsertLayerAfter(mClip, nullptr, layer);
        layer->SetBlendingMode(mode);
        Paint(layer, fill, width);
        return layer;
    }

    // Columns from `width` on are left transparent, so width 0 stores an entirely transparent
    // image and a negative width fills everything. A width above the layer's own would write past
    // the row. The ASSERT leaves only this function, so a caller carries on after a failure.
    static void Paint(cLayer* layer, cRGBAPixel fill, int32_t width = -1) {
        cRGBABlock image(layer->mWidth, layer->mHeight);
        for (int32_t y = 0; y < image.Height(); ++y) {
            for (int32_t x = 0; x < (width < 0 ? image.Width() : width); ++x) {
                image.At(x, y) = fill;
            }
        }
        ASSERT_EQ(layer->SetImage(image, 0, nullptr), 1);
    }

    // Composes frame 0 into a fresh image of the clip's size. A failed composition is reported but
    // the image is still returned, so the caller's pixel checks run as well.
    cRGBABlock Compose(uint32_t flags) {
        cRGBABlock image(mClip->mWidth, mClip->mHeight);
        EXPECT_EQ(ComposeProjectFrame(image, mClip, 0, flags), 1);
        return cRGBABlock::CopyConstruct(image);
    }

    cNeighbourRecorder mNeighbours;
    // The three views differ in kind and event mask, the properties by which an update decides
    // whether a view is called at once, left out or only given an area to remember.
    cRecordingClipView mView{0, 0};
    cRecordingClipView mZoom{cClipView::kKindZoomWindow, cClipView::kMaskProjectWindow};
    cRecordingClipView mDeferred{0, cClipView::kMaskExternalDisplay | cClipView::kEventDeferred};
};

// ---- Region update ----------------------------------------------------------------------------------------------

TEST_F(FrameComposition, UpdateRegionWidensToTilesAndClipsToTheClip) {
    // `drawn` tells whether the view is called at all; `expected` is read only when it is true.
    struct cCase {
        int32_t x, y, width, height;
        bool drawn;
        cRedraw expected;
    };
    // Edges are widened outwards to multiples of 64 and then cut to 200 by 100. For 190, 90, 50,
    // 50 the left edge goes from 190 to 128 and the top from 90 to 64; the right edge 240 becomes
    // 256 and is cut to 200, the bottom 140 becomes 192 and is cut to 100. That leaves 72 by 36.
    const cCase cases[] = {
        {10, 10, 1, 1, true, {0, 0, 64, 64, 0}},
        {190, 90, 50, 50, true, {128, 64, 72, 36, 0}},
        {10, 10, 0, 5, true, {0, 0, 64, 64, 0}},     // width 0 still covers its tile
        {64, 0, 64, 64, true, {64, 0, 64, 64, 0}},   // already aligned
        {-10, -10, 20, 20, true, {0, 0, 64, 64, 0}}, // left and top clipped at 0
        {63, 63, 2, 2, true, {0, 0, 128, 100, 0}},   // straddles four tiles
        {-70, 0, 10, 10, false, {}},                 // right edge rounds down to 0
        {200, 0, 10, 10, true, {192, 0, 8, 64, 0}},  // its tile starts inside the clip
        {256, 0, 10, 10, false, {}},                 // starts past the right edge
        {0, 128, 10, 10, false, {}},                 // starts past the bottom edge
        {0, 0, -64, 10, false, {}},                  // empty after widening
        {INT32_MAX - 10, 0, 100, 10, false, {}},     // no overflow past the clip
        {INT32_MIN, INT32_MIN, 10, 10, false, {}},
    };
    Attach(mView);
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.width << ", " << c.height);
        // Without this a rectangle from an earlier case would still be in the list, and the
        // comparison with a single entry would fail.
        mView.redraws.clear();
        mClip->UpdateRegion(c.x, c.y, c.width, c.height, 0);
        if (c.drawn) {
            // Comparing the whole list also catches a second redraw of the same area.
            EXPECT_EQ(mView.redraws, std::vector<cRedraw>{c.expected});
        } else {
            EXPECT_TRUE(mView.redraws.empty());
        }
    }
}

TEST_F(FrameComposition, UpdateRegionFlagsReachTheViewsTheyConcern) {
    Attach(mView);
    Attach(mZoom);
    Attach(mDeferred);

    // Flags 4: zoom windows are not called directly, other views are; deferred views only collect the area.
    mClip->UpdateRegion(10, 10, 1, 1, 4);
    EXPECT_EQ(mView.redraws, (std::vector<cRedraw>{{0, 0, 64, 64, 4}}));
    EXPECT_TRUE(mZoom.redraws.empty());
    EXPECT_TRUE(mDeferred.redraws.empty());
    // Bit 8 does not hold back the zoom window, unlike bit 4. The region's right edge 210 widens
    // to 256 and is cut to 200, its bottom edge 71 widens to 128 and is cut to 100.
    mClip->UpdateRegion(150, 70, 60, 1, 8);
    EXPECT_EQ(mZoom.redraws, (std::vector<cRedraw>{{128, 64, 72, 36, 8}}));
    EXPECT_EQ(mDeferred.mPendingCount, 2);
    // The deferred view keeps one rectangle around both updates, with inclusive right and bottom
    // edges. The tile at 0, 0 joined with the one at 128, 64 of size 72 by 36 ends at 128 + 72 - 1
    // = 199 and 64 + 36 - 1 = 99.
    EXPECT_EQ((std::vector<int32_t>{mDeferred.mPendingLeft, mDeferred.mPendingTop, mDeferred.mPendingRight,
                                    mDeferred.mPendingBottom}),
              (std::vector<int32_t>{0, 0, 199, 99}));

    // Flags 1 (already composed): the views get 0.
    mView.redraws.clear();
    // Bit 1 wipes the other bits as far as the views are concerned: 1 | 4 arrives as 0, not as 4.
    mClip->UpdateRegion(0, 0, 1, 1, 1 | 4);
    EXPECT_EQ(mView.redraws, (std::vector<cRedraw>{{0, 0, 64, 64, 0}}));

    // Frozen: nothing at all until one thaw, whatever the number of freezes.
    mView.redraws.clear();
    // Freezing is a switch and not a nesting count, so the single thaw below ends both calls.
    FreezeViewUpdates();
    FreezeViewUpdates();
    mClip->UpdateRegion(0, 0, 1, 1, 0);
    EXPECT_TRUE(mView.redraws.empty());
    ThawViewUpdates();
    mClip->UpdateRegion(0, 0, 1, 1, 0);
    EXPECT_EQ(mView.redraws.size(), 1u);
}

// Follows an uncommitted stroke from the current image into the display. Stored red fills columns
// 0 to 99, the stroke sits at column 150, and the plain background shows where neither has a
// pixel.
TEST_F(FrameComposition, UpdateRegionComposesTheCurrentImageOverTheBackground) {
    // Painting has to come before loading the buffer: the current image is filled from the stored
    // layer, and the red would otherwise be missing from it.
    Paint(mClip->mCurrentLayer, kRedPixel, 100);
    ASSERT_EQ(LoadCurrentImageBuffer(), 1);
    // The refresh after a layer change rebuilds the blending stack; the next update then composes the whole clip.
    ASSERT_EQ(PrepareCurrentFrame(), 1);
    // A stroke not yet committed: the current image stands in for the current layer's stored image.
    GetCurrentImage()->At(150, 50) = kBluePixel;
    // The one-pixel region widens to the tile from 128, 0 to 192, 64. The corners checked below,
    // 0, 0 and 199, 99, lie outside it and are right only because the first update after preparing
    // composes the entire clip.
    mClip->UpdateRegion(150, 50, 1, 1, 0);
    const cRGBABlock* display = mClip->GetDisplayBuffer();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->At(0, 0), kRedPixel);
    EXPECT_EQ(display->At(150, 50), kBluePixel);
    EXPECT_EQ(display->At(199, 99), kWhitePixel);

    // With flags 1 the buffer is taken as composed and left alone.
    GetCurrentImage()->At(150, 50) = kRedPixel;
    // The current image now holds red at this pixel, so a display that stays blue proves that
    // nothing was composed again.
    mClip->UpdateRegion(150, 50, 1, 1, 1);
    EXPECT_EQ(display->At(150, 50), kBluePixel);
}

// A pixel of the picture is composed afresh, whatever the display holds there for a moment (a tool's preview):
// through the blending stack once it has one, with the current image standing in for the current layer.
TEST_F(FrameComposition, APicturePixelLeavesOutWhatOnlyTheDisplayShows) {
    Paint(mClip->mCurrentLayer, kRedPixel, 100);
    ASSERT_EQ(LoadCurrentImageBuffer(), 1);
    GetCurrentImage()->At(150, 50) = kBluePixel;
    // Brings the display up to date before it is spoiled. The frame has not been prepared yet, so
    // this runs without a blending stack.
    mClip->UpdateRegion(0, 0, 200, 100, 0);
    cRGBABlock* display = mClip->GetDisplayBuffer();
    ASSERT_NE(display, nullptr);
    // One grey pixel goes over each source of colour: stored red at 10, 20, the uncommitted blue
    // at 150, 50 and bare background at 190, 90. An answer read from the display would come back
    // grey.
    display->At(10, 20) = kGrey;
    display->At(150, 50) = kGrey;
    display->At(190, 90) = kGrey;
    // Run twice, before and after the stack exists, since both ways of composing have to give the
    // same picture.
    const auto expectPicture = [&](const char* how) {
        SCOPED_TRACE(how);
        const struct {
            int32_t x, y;
            cRGBAPixel expected;
        } pixels[] = {{10, 20, kRedPixel}, {150, 50, kBluePixel}, {190, 90, kWhitePixel}};
        for (const auto& p : pixels) {
            cRGBAPixel pixel{};
            EXPECT_TRUE(ComposePicturePixel(p.x, p.y, pixel));
            EXPECT_EQ(pixel, p.expected) << p.x << "," << p.y;
        }
        cRGBAPixel pixel{};
        // The first coordinates outside on each side: valid x ends at 199 and valid y at 99, so
        // 200 and 100 are refused just as -1 is.
        for (const auto& [x, y] : {std::pair{200, 0}, std::pair{0, 100}, std::pair{-1, 5}, std::pair{5, -1}}) {
            EXPECT_FALSE(ComposePicturePixel(x, y, pixel)) << x << "," << y;
        }
    };
    expectPicture("without a stack");
    // Preparing the frame builds the blending stack, which moves the second round of checks onto
    // the other path.
    ASSERT_EQ(PrepareCurrentFrame(), 1);
    expectPicture("through the stack");
    EXPECT_EQ(display->At(10, 20), kGrey) << "the display is left as it was";
}

// A clip that is not current has no current image to stand in for its layer, so the stored image
// has to be what appears.
TEST_F(FrameComposition, UpdateRegionOfAClipThatIsNotCurrentComposesItsStoredFrame) {
    auto* other = new cMultiProject(200, 100, cWString(u"other"), 24.0, 1.0, 0, 0, mDocument.get());
    // Closes the clip at the end of the scope. `view` is declared later and so is destroyed first,
    // after having been detached explicitly.
    std::unique_ptr<cMultiProject, int32_t (*)(cMultiProject*)> closer(other, &cMultiProject::Close);
    Paint(other->mCurrentLayer, kRedPixel, 10);
    cRecordingClipView view(0, 0);
    view.mClip = other;
    AttachView(&view, true);
    other->UpdateRegion(190, 90, 50, 50, 0);
    EXPECT_EQ(view.redraws, (std::vector<cRedraw>{{128, 64, 72, 36, 0}}));
    const cRGBABlock* display = other->GetDisplayBuffer();
    // This pixel and the next lie outside the 128, 64 tile the view was given: more of the frame
    // is composed than is redrawn.
    EXPECT_EQ(display->At(0, 99), kRedPixel);
    EXPECT_EQ(display->At(10, 0), kWhitePixel);
    DetachView(&view, 0);
}

// One field is shown by copying its rows over those of the other, in the display buffer itself and
// inside the widened rectangle only.
TEST_F(FrameComposition, FieldDisplayCopiesOneFieldOverTheOther) {
    cRGBABlock* display = mClip->GetDisplayBuffer();
    ASSERT_NE(display, nullptr);
    // Stores the row number in the blue byte, the first of a pixel, so a copied row can be told by
    // its value. The height of 100 fits into the byte. Rows have to be refilled for every case
    // because the field copy overwrites them.
    auto fillRows = [&] {
        for (int32_t y = 0; y < display->Height(); ++y) {
            for (int32_t x = 0; x < display->Width(); ++x) {
                display->At(x, y) = cRGBAPixel{uint8_t(y), 0, 0, 255};
            }
        }
    };
    struct cCase {
        uint32_t displayFlags;
        uint8_t row4, row5;
    };
    const cCase cases[] = {
        {0x10, 5, 5}, // odd rows over the even rows above them
        {0x20, 4, 4}, // even rows over the odd rows below them
        {0x30, 4, 5}, // both: no field view
        {0x00, 4, 5},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.displayFlags);
        fillRows();
        mNeighbours.displayFlags = c.displayFlags;
        // Flags 1 keep the composition from replacing the numbered rows, which leaves the field
        // copy as the only step that can change them.
        mClip->UpdateRegion(0, 0, 64, 64, 1);
        EXPECT_EQ(display->At(10, 4).b, c.row4);
        EXPECT_EQ(display->At(10, 5).b, c.row5);
        // Outside the tile rectangle nothing moves.
        EXPECT_EQ(display->At(100, 4).b, 4);
        EXPECT_EQ(display->At(100, 5).b, 5);
        EXPECT_EQ(display->At(10, 70).b, 70);
    }
    // Flags 8 skip the field display after composing.
    mNeighbours.displayFlags = 0x10;
    // With no background an uncovered pixel comes out transparent, so row 0 differs visibly from
    // the blue in row 1. Flag 0x10 copies odd rows upwards: with flags 8 row 0 stays clear,
    // without them it takes the blue pixel of row 1.
    mClip->mBackgroundFlags = 0;
    GetCurrentImage()->Clear();
    GetCurrentImage()->At(3, 1) = kBluePixel;
    mClip->UpdateRegion(0, 0, 1, 1, 8);
    EXPECT_EQ(display->At(3, 0), kClearPixel);
    mClip->UpdateRegion(0, 0, 1, 1, 0);
    EXPECT_EQ(display->At(3, 0), kBluePixel);
}

TEST_F(FrameComposition, UpdateAllGoesThroughTheCallbackWhenOneIsInstalled) {
    Attach(mView);
    // Counted relative to this value, because opening the document may already have cleared the
    // changed area.
    const int32_t clearsBefore = mNeighbours.changedAreaClears;
    mClip->mFullUpdatePending = 1;
    mClip->UpdateAll();
    EXPECT_EQ(mClip->mFullUpdatePending, 0);
    EXPECT_EQ(mView.redraws, (std::vector<cRedraw>{{0, 0, 200, 100, 0}}));
    EXPECT_EQ(mNeighbours.changedAreaClears, clearsBefore + 1);

    // From here on a full update goes to the callback in place of the views, so the rectangle has
    // to turn up in exactly one of the two lists.
    SetUpdateCallback(&RecordUpdate);
    mView.redraws.clear();
    mClip->UpdateAll();
    EXPECT_TRUE(mView.redraws.empty());
    EXPECT_EQ(gCallbackUpdates, (std::vector<cRedraw>{{0, 0, 200, 100, 0}}));

    // While quitting only the pending byte is cleared.
    mNeighbours.quitting = true;
    mClip->mFullUpdatePending = 1;
    mClip->UpdateAll();
    EXPECT_EQ(mClip->mFullUpdatePending, 0);
    EXPECT_EQ(gCallbackUpdates.size(), 1u);
    // One clear for the direct update and one for the update through the callback; the one made
    // while quitting adds none.
    EXPECT_EQ(mNeighbours.changedAreaClears, clearsBefore + 2);
}

TEST_F(FrameComposition, ALayerBlendingStackTakesOverTheRecomposition) {
    cStackRecorder stack;
    nLayerBlending::InstallHooks(&stack);
    cRGBABlock* display = mClip->GetDisplayBuffer();
    // A marker the recorder never overwrites. The default composition would replace it with the
    // background.
    display->At(0, 0) = kBluePixel;
    mClip->UpdateRegion(190, 90, 50, 50, 0);
    // The stack is handed the widened and clipped tile, not the region as requested.
    EXPECT_EQ(stack.composed, (std::vector<cRedraw>{{128, 64, 72, 36, 0}}));
    EXPECT_EQ(stack.target, display);
    EXPECT_EQ(stack.standIn, GetCurrentImage());
    // Only the stack wrote into the buffer.
    EXPECT_EQ(display->At(0, 0), kBluePixel);

    // Called without a region, this asks the stack for the full clip.
    mClip->RecomposeThroughStack();
    EXPECT_EQ(stack.composed.back(), (cRedraw{0, 0, 200, 100, 0}));
    EXPECT_EQ(PrepareCurrentFrame(), 1);
    EXPECT_EQ(stack.rebuilds, std::vector<cMultiProject*>{mClip});
    EXPECT_EQ(stack.work, display);
    // Taken out before `stack` leaves the scope, and so also before TearDown closes the clip.
    nLayerBlending::InstallHooks(nullptr);
}

TEST_F(FrameComposition, MainLoopAndIdleStepsOfAClip) {
    Attach(mView);
    mClip->mFullUpdatePending = 1;
    RunClipMainLoopStep(mClip);
    EXPECT_EQ(mView.redraws, (std::vector<cRedraw>{{0, 0, 200, 100, 0}}));
    // The first step cleared the pending byte, so a second one finds nothing to do and the count
    // stays at 1.
    RunClipMainLoopStep(mClip);
    EXPECT_EQ(mView.redraws.size(), 1u);

    mClip->SetRedrawPending();
    // An idle step serves a requested redraw: one invalidation of the view, one overlay redraw and
    // a stencil overlay call for each of the clip's 100 rows. No painted stencil is set here; the
    // animation in the main loop does require one.
    RunClipIdleStep(mClip);
    EXPECT_EQ(mClip->mRedrawPending, 0);
    EXPECT_EQ(mView.invalidations, 1);
    EXPECT_EQ(mNeighbours.overlayRedraws, std::vector<cMultiProject*>{mClip});
    EXPECT_EQ(mNeighbours.stencilRows.size(), 100u);
    // Without views nothing is drawn, and the request is dropped all the same.
    DetachView(&mView, 0);
    mClip->SetRedrawPending();
    RunClipIdleStep(mClip);
    EXPECT_EQ(mClip->mRedrawPending, 0);
    // The count is still that of the first idle step, which shows that the step without views drew
    // no overlays.
    EXPECT_EQ(mNeighbours.overlayRedraws.size(), 1u);
}

// The toolkit's main-loop and idle lists as a clip fills them.
class cTurnLists : public nToolkit::cToolkitHooks {
public:
    using tEntry = std::pair<void (*)(void*), void*>;
    // An entry is identified by function and data together, so the same callback can be listed for
    // several clips.
    void AddMainLoopCallback(void (*callback)(void*), void* data) override { mainLoop.push_back({callback, data}); }
    void RemoveMainLoopCallback(void (*callback)(void*), void* data) override { Remove(mainLoop, {callback, data}); }
    void AddIdleCallback(void (*callback)(void*), void* data) override { idle.push_back({callback, data}); }
    void RemoveIdleCallback(void (*callback)(void*), void* data) override { Remove(idle, {callback, data}); }
    // Walks the list itself and not a copy, so a callback must not add or remove entries of the
    // list that is being run.
    static void Run(const std::vector<tEntry>& list) {
        for (const auto& [callback, data] : list) {
            callback(data);
        }
    }
    // The entries of one object.
    static size_t Of(const std::vector<tEntry>& list, const void* data) {
        // Compares the data pointer only, which counts an object's entries whatever functions they
        // call.
        return size_t(std::count_if(list.begin(), list.end(), [data](const tEntry& e) { return e.second == data; }));
    }
    std::vector<tEntry> mainLoop;
    std::vector<tEntry> idle;

private:
    // Takes out the first match and ignores an unknown entry. Something registered twice and
    // removed once would leave an entry behind, which the count after closing would reveal.
    static void Remove(std::vector<tEntry>& list, const tEntry& entry) {
        const auto found = std::find(list.begin(), list.end(), entry);
        if (found != list.end()) {
            list.erase(found);
        }
    }
};

// A clip takes its turns from the program's lists while it exists: a redraw it asks for and a pending full update
// are carried out there without any other call.
TEST_F(FrameComposition, AClipTakesItsTurnsFromTheMainLoopAndTheIdleList) {
    // Installed before the new clip is constructed, since the clip registers itself on creation.
    // The fixture's own clip was opened earlier and is not in these lists.
    cTurnLists lists;
    nToolkit::InstallHooks(&lists);
    auto* clip = new cMultiProject(200, 100, cWString(u"second"), 24.0, 1.0, 0, 0, mDocument.get());
    EXPECT_EQ(cTurnLists::Of(lists.mainLoop, clip), 1u);
    EXPECT_EQ(cTurnLists::Of(lists.idle, clip), 1u);
    // The clip is made current before its turns are run, as the fixture's clip is in the other
    // tests.
    ASSERT_NE(MakeProjectCurrent(clip->mId), 0u);
    cRecordingClipView view{0, 0};
    view.mClip = clip;
    AttachView(&view, true);

    clip->SetRedrawPending();
    // Nothing but the list is run here: the clip has to be reached through the entry it registered
    // itself.
    cTurnLists::Run(lists.idle);
    EXPECT_EQ(clip->mRedrawPending, 0);
    EXPECT_EQ(view.invalidations, 1);
    EXPECT_EQ(mNeighbours.overlayRedraws, std::vector<cMultiProject*>{clip});

    view.redraws.clear();
    clip->mFullUpdatePending = 1;
    cTurnLists::Run(lists.mainLoop);
    EXPECT_EQ(view.redraws, (std::vector<cRedraw>{{0, 0, 200, 100, 0}}));

    DetachView(&view, 0);
    // Hands the current place back to the fixture's clip, so the clip being closed is not the
    // current one and TearDown finds the state it expects.
    ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
    cMultiProject::Close(clip);
    // After Close the pointer is used purely as an address to compare with the entries; it must
    // not be dereferenced any more.
    EXPECT_EQ(cTurnLists::Of(lists.mainLoop, clip), 0u);
    EXPECT_EQ(cTurnLists::Of(lists.idle, clip), 0u);
    nToolkit::InstallHooks(nullptr);
}

TEST_F(FrameComposition, TheStencilOverlayIsAnimatedRowByRow) {
    RunClipMainLoopStep(mClip);
    EXPECT_TRUE(mNeighbours.stencilRows.empty()); // no painted stencil
    cMask8Block painted(200, 100, 1);
    mNeighbours.painted = &painted;
    mNeighbours.stencilDisplay = true;
    // A due time 1000 seconds ahead isolates the timer: stencil and display are both on, so only
    // the clock can hold the rows back.
    mClip->mStencilNextTime = nOS::GetMonotonicTime() + 1000.0;
    RunClipMainLoopStep(mClip);
    EXPECT_TRUE(mNeighbours.stencilRows.empty()); // not yet time

    const double start = nOS::GetMonotonicTime() - 0.001;
    // A due time just in the past lets the pass begin on the next step, and it is also the base
    // for the check of the following due time.
    mClip->mStencilNextTime = start;
    // One step may draw only part of the rows, so steps are repeated until something has been
    // drawn and `mStencilRow` has wrapped to 0, the sign of a finished pass. The limit of 10000
    // turns makes a pass that never ends fail instead of hang.
    for (int32_t turn = 0; turn < 10000 && (mNeighbours.stencilRows.empty() || mClip->mStencilRow != 0); ++turn) {
        RunClipMainLoopStep(mClip);
    }
    // The expected order is 0 to 99, which also rules out rows that are skipped or drawn twice.
    std::vector<int32_t> everyRow(100);
    for (int32_t row = 0; row < 100; ++row) {
        everyRow[size_t(row)] = row;
    }
    EXPECT_EQ(mNeighbours.stencilRows, everyRow);
    // The phase has to be the same for a whole pass: all 100 rows of this first one carry 1.
    EXPECT_EQ(mNeighbours.stencilPhases, std::vector<int32_t>(100, 1));
    // The next pass waits 0.1 s from the one before.
    EXPECT_GE(mClip->mStencilNextTime, start + 0.1);
    RunClipMainLoopStep(mClip);
    EXPECT_EQ(mNeighbours.stencilRows.size(), 100u);

    // Minimised, or for a clip that is not current, nothing is drawn.
    mNeighbours.minimised = true;
    // A due time of 0 is long past, so being minimised is the only thing left that keeps the rows
    // from being drawn.
    mClip->mStencilNextTime = 0.0;
    RunClipMainLoopStep(mClip);
    EXPECT_EQ(mNeighbours.stencilRows.size(), 100u);
    mNeighbours.minimised = false;
    auto* other = new cMultiProject(200, 100, cWString(u"other"), 24.0, 1.0, 0, 0, mDocument.get());
    // `mClip` remains current when another clip is created, so this step is for a clip out of
    // focus although the window is no longer minimised.
    RunClipMainLoopStep(other);
    EXPECT_EQ(mNeighbours.stencilRows.size(), 100u);
    cMultiProject::Close(other);
}

TEST_F(FrameComposition, TheClipCoreReachesTheRegionUpdateThroughItsDefaults) {
    Attach(mView);
    // No composition hooks are installed by the test, so the call runs through the defaults and
    // has to end in the same full redraw as a direct UpdateAll.
    nComposition::Hooks().UpdateAll(mClip);
    EXPECT_EQ(mView.redraws, (std::vector<cRedraw>{{0, 0, 200, 100, 0}}));

    cFeedRecorder feeds;
    // Must precede GetVideoOutput, which obtains the feed from whatever hooks are installed at
    // that moment.
    nVideoDevice::InstallHooks(&feeds);
    ASSERT_NE(mClip->GetVideoOutput(), nullptr);
    nComposition::Hooks().InvalidateVideoOutput(mClip);
    EXPECT_EQ(feeds.resends, 1);
    nVideoDevice::InstallHooks(nullptr);

    // The image library finds the current clip's colours once the lookup is installed.
    mClip->mBackgroundColor1 = 0xff0000ff;
    InstallClipBackgroundLookup();
    cRGBABlock image(4, 4);
    ApplyClipBackground(&image, 0, 0, 4, 4, kBackgroundPlain);
    // The lookup is global as well and would otherwise serve image code in later tests.
    SetClipBackgroundLookup(nullptr);
    EXPECT_EQ(image.At(3, 3), kBluePixel);
}

// ---- Composition ------------------------------------------------------------------------------------------------

TEST_F(FrameComposition, BackgroundsOfTheComposedFrame) {
    mClip->mBackgroundFlags = cMultiProject::kBackgroundChecker;
    // Squares are 16 pixels wide, and one is white when x / 16 + y / 16 is even. At 47, 40 that is
    // 2 + 2 = 4, white; at 47, 50 it is 2 + 3 = 5, grey.
    cRGBABlock checker = Compose(kComposeWithBackground);
    EXPECT_EQ(checker.At(0, 0), kWhitePixel);
    EXPECT_EQ(checker.At(15, 15), kWhitePixel);
    EXPECT_EQ(checker.At(16, 0), kGrey);
    EXPECT_EQ(checker.At(0, 16), kGrey);
    EXPECT_EQ(checker.At(16, 16), kWhitePixel);
    EXPECT_EQ(checker.At(47, 40), kWhitePixel);
    EXPECT_EQ(checker.At(47, 50), kGrey);

    mClip->mBackgroundFlags = cMultiProject::kBackgroundPlain;
    EXPECT_EQ(Compose(kComposeWithBackground).At(16, 0), kWhitePixel);
    mClip->mBackgroundFlags = 0;
    EXPECT_EQ(Compose(kComposeWithBackground).At(16, 0), kClearPixel);
    mClip->mBackgroundFlags = cMultiProject::kBackgroundPlain;
    // The clip has a background here, but without the flag the caller gets the bare layers.
    EXPECT_EQ(Compose(0).At(16, 0), kClearPixel);
}

TEST_F(FrameComposition, LayersComposeBottomUpByTheVisibilityRule) {
    cLayer* bottom = mClip->mCurrentLayer;
    Paint(bottom, kRedPixel);
    // Blue covers columns 0 to 49, so the probe at x = 10 sees both layers and the one at x = 150
    // only the bottom one.
    cLayer* top = AddTopLayer(kBluePixel, 50);
    struct cCase {
        const char* name;
        uint32_t topFlags;
        int32_t topFirst, topLast, topPre;
        int32_t allLayers;
        cRGBAPixel left, right;
    };
    // Frame 0 is composed throughout. A top layer running from frame 1 to 1 is absent there unless
    // its behaviour before the first frame repeats the image. With all-layers display off the
    // current layer remains, which is the bottom one.
    const cCase cases[] = {
        {"top over bottom", 0, 0, 0, 0, 1, kBluePixel, kRedPixel},
        {"hidden top", cLayer::kFlagHidden, 0, 0, 0, 1, kRedPixel, kRedPixel},
        {"top starts later", 0, 1, 1, 0, 1, kRedPixel, kRedPixel},
        {"top starts later, repeated before", 0, 1, 1, cLayer::kBehaviourRepeat, 1, kBluePixel, kRedPixel},
        {"only the current layer", 0, 0, 0, 0, 0, kRedPixel, kRedPixel},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        top->mFlags = c.topFlags;
        top->mFirstFrame = c.topFirst;
        top->mLastFrame = c.topLast;
        top->mPreBehaviour = c.topPre;
        mClip->mAllLayersDisplay = c.allLayers;
        const cRGBABlock image = Compose(kComposeWithBackground);
        EXPECT_EQ(image.At(10, 10), c.left);
        EXPECT_EQ(image.At(150, 10), c.right);
    }
    // A layer at half density.
    top->mFlags = 0;
    top->mFirstFrame = top->mLastFrame = top->mPreBehaviour = 0;
    mClip->mAllLayersDisplay = 1;
    // 128 of 255 is about half: blue gets 128, and the red beneath keeps 255 - 128 = 127. The
    // bottom layer is opaque, so alpha stays 255.
    top->mDensity = 128;
    const cRGBAPixel mixed = Compose(kComposeWithBackground).At(10, 10);
    EXPECT_NEAR(mixed.b, 128, 1);
    EXPECT_NEAR(mixed.r, 127, 1);
    EXPECT_EQ(mixed.a, 255);
}

TEST_F(FrameComposition, StoredLayersComposeInOneRunAsTheyDoOneByOne) {
    // A fixed seed gives the same layer contents on every run, so a difference can be reproduced.
    std::mt19937 random(17);
    struct cLayerCase {
        int32_t type, mode, density;
    };
    const cLayerCase layers[] = {
        {cLayer::kTypeSequence, kBlendColor, 255}, // the clip's own first layer, at the bottom
        {cLayer::kTypeImage, kBlendMultiply, 200}, {cLayer::kTypeSequence, kBlendScreen, 90},
        {cLayer::kTypeSequence, kBlendErase, 160}, {cLayer::kTypeSequence, kBlendAdd, 255},
    };
    std::vector<cLayer*> bottomUp;
    for (const cLayerCase& c : layers) {
        // The first entry reuses the layer the clip was opened with. The others are put on top one
        // after another, which makes the vector's order the stacking order from the bottom up.
        cLayer* layer = bottomUp.empty() ? mClip->mCurrentLayer : new cLayer(mClip, 200, 100, c.type);
        if (!bottomUp.empty()) {
            cMultiProject::InsertLayerAfter(mClip, nullptr, layer);
        }
        layer->SetBlendingMode(c.mode);
        layer->mDensity = c.density;
        cRGBABlock content(200, 100);
        FillRandom(content, random);
        ASSERT_EQ(layer->SetImage(content, 0, nullptr), 1);
        bottomUp.push_back(layer);
    }
    // The same frame with each layer blended on its own.
    cRGBABlock expected(200, 100);
    // The order matters: modes such as multiply and erase work on what is already in the image, so
    // the layers have to be blended from the bottom.
    for (cLayer* layer : bottomUp) {
        ASSERT_EQ(BlendLayerImageAtFrame(mClip, layer, 0, expected, layer->mDensity / 255.0), 1);
    }
    EXPECT_TRUE(SamePixels(Compose(0), expected));
    // The current image standing in for the bottom layer changes nothing while it holds the same pixels.
    ASSERT_EQ(LoadCurrentImageBuffer(), 1);
    mClip->mBackgroundFlags = 0;
    // Makes the next update compose the whole clip. The one-pixel region alone would refresh a
    // single tile, while the comparison below covers the full display.
    ASSERT_EQ(PrepareCurrentFrame(), 1);
    mClip->UpdateRegion(0, 0, 1, 1, 0);
    EXPECT_TRUE(SamePixels(*mClip->GetDisplayBuffer(), expected));
}

TEST_F(FrameComposition, AnEraseLayerLetsTheBackgroundShowAgain) {
    Paint(mClip->mCurrentLayer, kRedPixel);
    // The erase layer takes away the red of its 50 columns but not the background: white shows
    // there when a background is requested, transparency when it is not.
    AddTopLayer(kBluePixel, 50, kBlendErase);
    const cRGBABlock withBackground = Compose(kComposeWithBackground);
    EXPECT_EQ(withBackground.At(10, 10), kWhitePixel);
    EXPECT_EQ(withBackground.At(150, 10), kRedPixel);
    const cRGBABlock without = Compose(0);
    EXPECT_EQ(without.At(10, 10), kClearPixel);
    EXPECT_EQ(without.At(150, 10), kRedPixel);

    mClip->mBackgroundFlags = cMultiProject::kBackgroundChecker;
    const cRGBABlock checker = Compose(kComposeWithBackground);
    // Both probes lie in the erased columns, so the checker pattern has to show with its squares
    // in their usual places.
    EXPECT_EQ(checker.At(16, 0), kGrey);
    EXPECT_EQ(checker.At(16, 16), kWhitePixel);
}

TEST_F(FrameComposition, TheStencilMasksTheComposedFrame) {
    Paint(mClip->mCurrentLayer, kRedPixel);
    // Builds three zones: columns 0 to 99 let everything through, column 150 half, and the rest
    // nothing.
    cMask8Block painted(200, 100, 1);
    for (int32_t y = 0; y < 100; ++y) {
        for (int32_t x = 0; x < 100; ++x) {
            painted.Row(y)[x] = 255;
        }
        painted.Row(y)[150] = 128;
    }
    mNeighbours.painted = &painted;

    // The stencil display is off: no stencil.
    EXPECT_EQ(Compose(kComposeApplyStencil).At(150, 0), kRedPixel);
    mNeighbours.stencilDisplay = true;
    cRGBABlock image = Compose(kComposeApplyStencil);
    EXPECT_EQ(image.At(10, 10), kRedPixel);
    EXPECT_EQ(image.At(199, 10), kClearPixel);
    // Half strength scales every byte, so the pixel stays premultiplied.
    EXPECT_EQ(image.At(150, 10), (cRGBAPixel{0, 0, 128, 128}));

    // A negative stencil layer (transparent everywhere) lets everything through; the painted stencil still applies.
    cLayer* stencil = AddTopLayer(kClearPixel, 0);
    stencil->mFlags = cLayer::kFlagHidden | cLayer::kFlagStencil | cLayer::kFlagStencilInverted;
    image.Assign(Compose(kComposeApplyStencil));
    EXPECT_EQ(image.At(10, 10), kRedPixel);
    EXPECT_EQ(image.At(199, 10), kClearPixel);
    mNeighbours.painted = nullptr;
    // With the painted stencil gone the inverted layer is the only mask left, and this pixel
    // passes; its clear value before came from the painted stencil.
    EXPECT_EQ(Compose(kComposeApplyStencil).At(199, 10), kRedPixel);
    // A positive stencil layer lets through only where it is opaque.
    stencil->mFlags = cLayer::kFlagStencil;
    Paint(stencil, kBluePixel, 20);
    image.Assign(Compose(kComposeApplyStencil));
    EXPECT_EQ(image.At(150, 10), kClearPixel);
    EXPECT_EQ(image.At(10, 10), kBluePixel);
}

TEST_F(FrameComposition, PreparingTheCurrentFrameBuildsOrDropsTheStencil) {
    cLayer* stencil = AddTopLayer(kBluePixel, 20);
    stencil->mFlags = cLayer::kFlagStencil;
    mNeighbours.stencilDisplay = true;
    EXPECT_EQ(PrepareCurrentFrame(), 1);
    ASSERT_NE(GetStencilMask(), nullptr);
    EXPECT_NE(GetStencilWorkMask(), nullptr);
    // The mask follows the layer's opacity: columns 0 to 19 are painted, so column 10 passes fully
    // and column 30 not at all.
    EXPECT_EQ(GetStencilMask()->Row(5)[10], 255);
    EXPECT_EQ(GetStencilMask()->Row(5)[30], 0);
    EXPECT_EQ(mNeighbours.imageFlags, nImageFormats::kImageFlagStencil);
    EXPECT_TRUE(IsStencilActive());

    mNeighbours.stencilDisplay = false;
    // Drops what building the stencil reported, so the list below holds only the notices of taking
    // it down.
    mNeighbours.notices.clear();
    EXPECT_EQ(PrepareCurrentFrame(), 1);
    EXPECT_EQ(GetStencilMask(), nullptr);
    EXPECT_EQ(GetStencilWorkMask(), nullptr);
    EXPECT_EQ(mNeighbours.imageFlags, 0u);
    // Both the values and their order are checked.
    EXPECT_EQ(mNeighbours.notices, (std::vector<uint32_t>{65547, 11}));
    EXPECT_FALSE(IsStencilActive());
    // Nothing left to drop: the tools hear nothing more.
    EXPECT_EQ(PrepareCurrentFrame(), 1);
    EXPECT_EQ(mNeighbours.notices.size(), 2u);
}

TEST_F(FrameComposition, LayersBelowAndAboveALayer) {
    cLayer* bottom = mClip->mCurrentLayer;
    Paint(bottom, kRedPixel, 100);
    cLayer* middle = AddTopLayer(kBluePixel, 10);
    cLayer* top = AddTopLayer(kWhitePixel, 5);
    // 51 / 255 is a fifth. White faded that far has 51 in every byte, so blue and alpha come out
    // equal.
    top->mDensity = 51;
    cRGBABlock image(200, 100);

    EXPECT_EQ(ComposeLayersBelow(image, mClip, 0, middle, 0), 1);
    EXPECT_EQ(image.At(0, 0), kRedPixel);
    EXPECT_EQ(image.At(150, 0), kClearPixel);
    EXPECT_EQ(ComposeLayersBelow(image, mClip, 0, middle, kComposeWithBackground), 1);
    EXPECT_EQ(image.At(150, 0), kWhitePixel);
    // The same image is used again: the red and white of the calls before have to be gone, so a
    // composition must not build on old content.
    EXPECT_EQ(ComposeLayersBelow(image, mClip, 0, bottom, 0), 1);
    EXPECT_EQ(image.At(0, 0), kClearPixel);

    // Above: only the top layer, faded by its density when it is the first one rendered.
    EXPECT_EQ(ComposeLayersAbove(image, mClip, 0, middle, 0), 1);
    EXPECT_NEAR(image.At(0, 0).a, 51, 1);
    EXPECT_EQ(image.At(0, 0).b, image.At(0, 0).a);
    // Column 7 lies inside the middle layer's 10 columns but outside the top layer's 5. Being
    // clear here shows that the named layer itself is left out; asked from the bottom layer, the
    // same pixel is blue.
    EXPECT_EQ(image.At(7, 0), kClearPixel);
    EXPECT_EQ(ComposeLayersAbove(image, mClip, 0, top, 0), 1);
    EXPECT_EQ(image.At(0, 0), kClearPixel);
    EXPECT_EQ(ComposeLayersAbove(image, mClip, 0, bottom, 0), 1);
    EXPECT_EQ(image.At(7, 0), kBluePixel);

    // With all-layers display off nothing is composed below the named layer, not even the current
    // layer, which does lie below it.
    mClip->mAllLayersDisplay = 0;
    EXPECT_EQ(ComposeLayersBelow(image, mClip, 0, top, 0), 1);
    EXPECT_EQ(image.At(0, 0), kClearPixel);

    // A destination that does not have the clip's size is refused with 0 instead of being scaled
    // or partly filled.
    cRGBABlock small(20, 10);
    EXPECT_EQ(ComposeLayersBelow(small, mClip, 0, top, 0), 0);
    EXPECT_EQ(ComposeProjectFrame(small, mClip, 0, 0), 0);
}

TEST_F(FrameComposition, ScaledAndPlaybackFrames) {
    Paint(mClip->mCurrentLayer, kRedPixel);
    cLayer* top = AddTopLayer(kBluePixel, 100);
    cRGBABlock half(100, 50);
    // The clip is halved, so the blue of source columns 0 to 99 ends at column 50 of the result.
    // The probe at 90, 40 corresponds to 180, 80 in the clip, where only red lies.
    EXPECT_EQ(ComposeFrameScaled(half, mClip, 0, kComposeWithBackground), 1);
    EXPECT_EQ(half.At(10, 10), kBluePixel);
    EXPECT_EQ(half.At(90, 40), kRedPixel);
    top->mFlags = cLayer::kFlagHidden;
    EXPECT_TRUE(ComposeClipFrameScaled(mClip, 0, half, 0));
    EXPECT_EQ(half.At(10, 10), kRedPixel);
    // The playback checks below need the top layer visible again.
    top->mFlags = 0;

    // Playback with all-layers display off: the other layers show only through the attenuation.
    cRGBABlock frame(200, 100);
    mClip->mAllLayersDisplay = 0;
    mClip->mAttenuationActive = 0;
    EXPECT_EQ(ComposePlaybackFrame(frame, mClip, 0, nullptr, false), 1);
    EXPECT_EQ(frame.At(10, 10), kRedPixel);
    mClip->mAttenuationActive = 1;
    // At 0.5 the blue layer is laid over the red current layer at half strength, giving about 128
    // blue and 127 red.
    mClip->mAttenuation = 0.5;
    EXPECT_EQ(ComposePlaybackFrame(frame, mClip, 0, nullptr, false), 1);
    EXPECT_NEAR(frame.At(10, 10).b, 128, 1);
    EXPECT_NEAR(frame.At(10, 10).r, 127, 1);
    // Attenuation is still active, but with all layers displayed it no longer applies and the top
    // layer is back at full strength.
    mClip->mAllLayersDisplay = 1;
    EXPECT_EQ(ComposePlaybackFrame(frame, mClip, 0, nullptr, false), 1);
    EXPECT_EQ(frame.At(10, 10), kBluePixel);
}

// ---- Backgrounds and sizes --------------------------------------------------------------------------------------

TEST(FrameBackground, FlatteningThresholdsDependOnTheBackground) {
    struct cCase {
        int32_t kind;
        uint8_t alpha;
        bool transparent;
    };
    // With flattening, alpha up to 3 becomes fully transparent on a plain background or none, and
    // up to 4 on the checker; the next higher value becomes opaque.
    const cCase cases[] = {
        {kBackgroundKindPlain, 3, true},
        {kBackgroundKindPlain, 4, false},
        {kBackgroundKindChecker, 4, true},
        {kBackgroundKindChecker, 5, false},
        {0, 3, true},
        {0, 4, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " alpha " << int(c.alpha));
        cRGBABlock image(40, 20);
        // A faint premultiplied blue, its colour byte no larger than its alpha. Column 20 lies in
        // the second checker square.
        image.At(20, 0) = cRGBAPixel{c.alpha, 0, 0, c.alpha};
        image.At(0, 0) = kRedPixel;
        EXPECT_EQ(ApplyBackgroundOfKind(image, c.kind, true, 0xffffffff, 0xff000000), 1);
        EXPECT_EQ(image.At(0, 0), kRedPixel);
        if (c.transparent) {
            EXPECT_EQ(image.At(20, 0), kClearPixel);
        } else {
            EXPECT_EQ(image.At(20, 0).a, 255);
        }
        // An empty pixel stays transparent.
        EXPECT_EQ(image.At(1, 1), kClearPixel);
    }
    // Without flattening the background goes behind: the second checker square is colour 2.
    cRGBABlock image(40, 20);
    image.At(0, 0) = kRedPixel;
    ApplyBackgroundOfKind(image, kBackgroundKindChecker, false, 0xffffffff, 0xff0000ff);
    EXPECT_EQ(image.At(0, 0), kRedPixel);
    EXPECT_EQ(image.At(1, 0), kWhitePixel);
    EXPECT_EQ(image.At(17, 0), kBluePixel);
    // Kind 0 without flattening is expected to leave the image alone: the pixel is still blue from
    // the checker of the call before.
    ApplyBackgroundOfKind(image, 0, false, 0xffffffff, 0xff0000ff);
    EXPECT_EQ(image.At(17, 0), kBluePixel);
}

TEST(FrameSizes, ScaledAndFittedSizes) {
    struct cCase {
        int32_t width, height;
        double aspect;
        int32_t size;
        int32_t outWidth, outHeight;
    };
    // The longer side gets the requested size and the other follows: 100 by 50 at 64 gives 50 * 64
    // / 100 = 32. An aspect of 2 doubles the effective height to 100, hence the square. A side
    // that would shrink to 0 is kept at 1, and an empty source gives a square of the requested
    // size.
    const cCase scaled[] = {
        {100, 50, 1.0, 64, 64, 32}, {50, 100, 1.0, 64, 32, 64}, {100, 100, 1.0, 64, 64, 64},
        {100, 50, 2.0, 64, 64, 64}, {1000, 1, 1.0, 64, 64, 1},  {0, 0, 1.0, 10, 10, 10},
    };
    for (const cCase& c : scaled) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " @" << c.aspect);
        // The created image belongs to the caller, so it is held by a smart pointer.
        std::unique_ptr<cRGBABlock> image(CreateScaledImage(c.width, c.height, c.aspect, c.size));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width(), c.outWidth);
        EXPECT_EQ(image->Height(), c.outHeight);
        EXPECT_TRUE(image->IsEmpty());
    }
    struct cFit {
        int32_t width, height;
        double aspect;
        int32_t boxWidth, boxHeight;
        int32_t outWidth, outHeight;
    };
    // The side that meets the box first decides: for 720 by 576 in 100 by 50 it is the height, and
    // 720 * 50 / 576 = 62.5 is cut to 62. With aspect 0.5 the effective height is 288, which gives
    // 288 * 100 / 720 = 40. The narrow 10 by 10000 would be 0.1 wide and is raised to 1.
    const cFit fits[] = {
        {1920, 1080, 1.0, 96, 96, 96, 54},  {1080, 1920, 1.0, 96, 96, 54, 96},  {720, 576, 1.0, 100, 50, 62, 50},
        {720, 576, 0.5, 100, 100, 100, 40}, {10, 10000, 1.0, 100, 100, 1, 100},
    };
    for (const cFit& c : fits) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.boxWidth << "x" << c.boxHeight);
        int32_t w = 0;
        int32_t h = 0;
        FitSize(c.width, c.height, c.aspect, c.boxWidth, c.boxHeight, w, h);
        EXPECT_EQ(w, c.outWidth);
        EXPECT_EQ(h, c.outHeight);
        // The image has to come out exactly as large as FitSize says, so code that lays out by one
        // can draw with the other.
        std::unique_ptr<cRGBABlock> image(CreateFittedImage(c.width, c.height, c.aspect, c.boxWidth, c.boxHeight));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width(), w);
        EXPECT_EQ(image->Height(), h);
    }
}

} // namespace
