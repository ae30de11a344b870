/*
 * Runs clips through construction, switching, closing, marks, frame ranges, sound, proxies and
 * settings, and checks both their own state and what they tell their neighbours. The fixture
 * installs one recorder as the toolkit, main window and composition hooks, so a test reads back
 * the calls that a switch or a setting caused. Clips made by the fixture's helper are listed and
 * closed in TearDown while those hooks are still installed; a clip closed earlier has to leave the
 * list first. Much of the state is global (current clip, shared images, layer defaults, display
 * mode, installed hooks), so a test that changes such a value puts it back before it ends.
 */
#include "document/multi_project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "document/document.h"
#include "document/image_list.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/layer_test_constants.h"
#include "document/layer.h"
#include "document/neighbours.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "sound/sound_data.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"
#include "sound/win32_sound.h"

namespace {


// Records what the clip tells its neighbours, in order.
class cClipNeighbourRecorder : public nToolkit::cToolkitHooks,
                           public nMainWindow::cMainWindowObserver,
                           public nComposition::cCompositionHooks {
public:
    void NotifyPanels(int32_t event) override { panelEvents.push_back(event); }
    void SetFieldDisplayFlags(uint32_t flags) override { fieldFlags.push_back(flags); }
    // Answering 0 makes the switch to that clip fail, which is how a test provokes the way back to
    // the previous clip. With failingClip left null, real clips get 1.
    int32_t PrepareCurrentFrame(cMultiProject* clip) override {
        prepared.push_back(clip);
        return clip == failingClip ? 0 : 1;
    }

    std::vector<int32_t> panelEvents;
    std::vector<uint32_t> fieldFlags;
    std::vector<cMultiProject*> prepared;
    cMultiProject* failingClip = nullptr;
};

// A view that logs the events it is sent. Tests create it on the stack and link it into a clip's
// view list, so it has to be unlinked before the test body ends: TearDown closes the clips after
// the body's locals are gone.
class cRecordingView : public cClipView {
public:
    explicit cRecordingView(uint32_t mask) { mEventMask = mask; }
    void Notify(uint32_t event, intptr_t) override { events.push_back(event); }
    void RedrawAll() override { ++redraws; }

    std::vector<uint32_t> events;
    int32_t redraws = 0;
};

class ClipContent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDiskMap.IsOpen());
        // A clip left current by an earlier test would lend its background to new clips and change
        // what a switch does, so the fixture refuses to start with one.
        ASSERT_EQ(GetCurrentProject(), nullptr);
        nToolkit::InstallHooks(&mRecorder);
        nMainWindow::InstallHooks(&mRecorder);
        nComposition::InstallHooks(&mRecorder);
    }
    void TearDown() override {
        // Closing comes before the hooks are removed, so whatever a closing clip reports still
        // reaches the recorder. The recorder is a member of the fixture, hence the null hooks
        // afterwards: no pointer to it may outlive the test.
        for (cMultiProject* clip : mClips) {
            cMultiProject::Close(clip);
        }
        mClips.clear();
        EXPECT_EQ(GetCurrentProject(), nullptr);
        nToolkit::InstallHooks(nullptr);
        nMainWindow::InstallHooks(nullptr);
        nComposition::InstallHooks(nullptr);
    }
    // The clip gets no document (the last argument), so it has no storyboard and no undo history,
    // and it keeps its own start frame. Tests that need a document build the clip themselves and
    // add it to mClips.
    cMultiProject* NewClip(int32_t width, int32_t height, int32_t fieldOrder = 0) {
        mClips.push_back(new cMultiProject(width, height, u"clip", 25.0, 1.0, fieldOrder, 0, nullptr));
        return mClips.back();
    }
    void CloseClip(cMultiProject* clip) {
        // The pointer leaves the list before the clip is deleted; otherwise TearDown would close
        // it a second time.
        std::erase(mClips, clip);
        cMultiProject::Close(clip);
    }
    // Writes straight into the current layer's stored images, not into the shared current image,
    // so the clip need not be current. A failing assertion ends only this helper; the calling test
    // goes on.
    static void Paint(cMultiProject* clip, int32_t frame, cRGBAPixel pixel) {
        cRGBABlock image(clip->mWidth, clip->mHeight);
        FillPixel(image, pixel);
        ASSERT_EQ(clip->mCurrentLayer->SetImage(image, frame, nullptr), 1);
    }

    cScopedDiskMap mDiskMap;
    cClipNeighbourRecorder mRecorder;
    std::vector<cMultiProject*> mClips;
};

TEST_F(ClipContent, ConstructionGivesOneSequenceLayerAndListsTheClip) {
    // The layer defaults are global and are read when the clip makes its first layer. They are
    // restored right after construction, before the first assertion, so that a failing check
    // cannot leave changed defaults to later tests.
    cLayerDefaults saved = LayerDefaults();
    LayerDefaults().lockPosition = true;
    LayerDefaults().preBehaviour = cLayer::kBehaviourHold;
    LayerDefaults().autoBreakInstance = false;
    cMultiProject* first = NewClip(130, 70);
    LayerDefaults() = saved;

    EXPECT_EQ(first->mLayerCount, 1);
    ASSERT_NE(first->mCurrentLayer, nullptr);
    EXPECT_EQ(first->FirstLayer(), first->mCurrentLayer);
    EXPECT_EQ(first->mCurrentLayer->mType, cLayer::kTypeSequence);
    EXPECT_EQ(first->mCurrentLayer->mClip, first);
    // The comparison is for the whole flag word: with automatic instance breaking switched off,
    // the position lock must be the one flag set.
    EXPECT_EQ(first->mCurrentLayer->mFlags, cLayer::kFlagLockPosition);
    EXPECT_EQ(first->mCurrentLayer->mPreBehaviour, cLayer::kBehaviourHold);
    EXPECT_FALSE(first->mCurrentLayer->IsAutoBreakInstance());
    // Tiles are 64 pixels wide and high, and a partial tile counts as a whole one: 130 = 2 * 64 +
    // 2 gives 3 across, 70 = 64 + 6 gives 2 down.
    EXPECT_EQ(first->mTilesAcross, 3);
    EXPECT_EQ(first->mTilesDown, 2);
    EXPECT_EQ(first->mBackgroundFlags, cMultiProject::kBackgroundPlain);
    EXPECT_EQ(first->mIsCurrent, 0);

    // A new clip takes the current clip's background colours and only its background mode bits.
    first->mBackgroundColor1 = 0xff102030;
    // The two extra bits lie outside kBackgroundModeMask (0x18). The flags are 0xb0 here, and 0xb0
    // & 0x18 leaves 0x10, the checker bit that the second clip must show.
    first->mBackgroundFlags = cMultiProject::kBackgroundChecker | 0x20 | 0x80;
    ASSERT_EQ(MakeProjectCurrent(first->mId), first->mId);
    cMultiProject* second = NewClip(8, 8);
    EXPECT_EQ(second->mBackgroundColor1, 0xff102030u);
    EXPECT_EQ(second->mBackgroundFlags, cMultiProject::kBackgroundChecker);
    EXPECT_NE(second->mId, first->mId);
    EXPECT_EQ(GetClipList()[0], second);
    EXPECT_EQ(GetClipList()[1], first);
    EXPECT_EQ(FindProjectById(first->mId), first);

    CloseClip(second);
    EXPECT_EQ(GetClipList().IndexOf(second), -1);
    EXPECT_EQ(FindProjectById(9999999), nullptr);
}

// The hook hands out references, so both texts are static and outlive the call.
const cWString& TestLocalizedText(uint32_t id) {
    static const cWString untitled(u"Untitled clip");
    static const cWString none;
    return id == 28720 ? untitled : none;
}

TEST_F(ClipContent, EmptyNameBecomesTheLocalisedDefault) {
    nBase::nUserInteraction::SetLocalizedTextHook(TestLocalizedText);
    // Built by hand because NewClip passes a fixed name. The hook is needed during construction
    // alone: the clip stores the text it gets, so the name is still there after the hook is
    // removed.
    mClips.push_back(new cMultiProject(8, 8, cWString(), 25.0, 1.0, 0, 0, nullptr));
    nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
    EXPECT_EQ(mClips.back()->mName, cWString(u"Untitled clip"));
    // The name lookup ignores case. Once the clip is current, the same search with includeCurrent
    // false skips it and finds nothing.
    EXPECT_EQ(FindProjectByName(cWString(u"UNTITLED CLIP"), true), mClips.back());
    ASSERT_EQ(MakeProjectCurrent(mClips.back()->mId), mClips.back()->mId);
    EXPECT_EQ(FindProjectByName(cWString(u"untitled clip"), false), nullptr);
}

TEST_F(ClipContent, SwitchLoadsTheCurrentLayerImage) {
    // At 70 pixels the image spans two 64-pixel tiles each way, so pixel (69, 69) lies in the last
    // tile and pixel (0, 0) in the first. Checking both corners shows that more than one tile was
    // loaded.
    cMultiProject* clip = NewClip(70, 70);
    Paint(clip, 0, kSampleB);
    ASSERT_EQ(MakeProjectCurrent(clip->mId), clip->mId);
    EXPECT_EQ(GetCurrentProject(), clip);
    EXPECT_EQ(clip->mIsCurrent, 1);
    ASSERT_NE(GetCurrentImage(), nullptr);
    ASSERT_NE(GetSavedCurrentImage(), nullptr);
    ASSERT_NE(GetCoverageBuffer(), nullptr);
    EXPECT_EQ(GetCurrentImage()->At(69, 69), kSampleB);
    EXPECT_EQ(GetSavedCurrentImage()->At(0, 0), kSampleB);
    // The frame was prepared exactly once during the switch, and for the clip that became current.
    EXPECT_EQ(mRecorder.prepared, std::vector<cMultiProject*>{clip});

    // A current frame on which the layer shows nothing loads a cleared image.
    cMultiProject* other = NewClip(70, 70);
    Paint(other, 0, kSampleA);
    other->mCurrentLayer->mPostBehaviour = cLayer::kBehaviourNone; // new layers hold their last image
    // The layer's picture is on frame 0 and nothing is held after it, so frame 5 is empty. The
    // shared image still holds the first clip's pixels at this point and must be cleared, not left
    // as it is.
    other->mCurrentFrame = 5;
    ASSERT_EQ(MakeProjectCurrent(other->mId), other->mId);
    EXPECT_EQ(GetCurrentImage()->At(0, 0), cRGBAPixel{});
    EXPECT_EQ(clip->mIsCurrent, 0);
}

TEST_F(ClipContent, SwitchToTheCurrentClipDoesNothing) {
    cMultiProject* clip = NewClip(16, 16);
    ASSERT_EQ(MakeProjectCurrent(clip->mId), clip->mId);
    // Drops what the first switch reported, so that the checks below see the repeated calls alone.
    mRecorder.panelEvents.clear();
    // A switch to the clip that is already current answers 1 and not the clip's id, unlike the
    // first switch above.
    EXPECT_EQ(MakeProjectCurrent(clip->mId), 1u);
    EXPECT_TRUE(mRecorder.panelEvents.empty());
    EXPECT_TRUE(clip->Activate());
    EXPECT_TRUE(mRecorder.panelEvents.empty());
}

TEST_F(ClipContent, SwitchToAnUnknownIdKeepsTheCurrentClip) {
    cMultiProject* clip = NewClip(16, 16);
    Paint(clip, 0, kSampleA);
    cRecordingView view(cClipView::kEventDeactivated);
    clip->mViews.Append(&view);
    view.mClip = clip;
    ASSERT_EQ(MakeProjectCurrent(clip->mId), clip->mId);
    // Kept to show that a failed lookup neither replaces nor repaints the shared image: the same
    // block with the same pixel must still be there afterwards.
    cRGBABlock* image = GetCurrentImage();
    mRecorder.panelEvents.clear();

    // The offset gives an id that no clip here has. The lookup has to fail before anything is
    // deactivated, which is why the view and the panels must have heard nothing.
    EXPECT_EQ(MakeProjectCurrent(clip->mId + 100000), 0u);
    EXPECT_EQ(GetCurrentProject(), clip);
    EXPECT_EQ(clip->mIsCurrent, 1);
    EXPECT_EQ(GetCurrentImage(), image);
    EXPECT_EQ(image->At(0, 0), kSampleA);
    // Nothing was deactivated.
    EXPECT_TRUE(mRecorder.panelEvents.empty());
    EXPECT_TRUE(view.events.empty());
    clip->mViews.Unlink(&view);
}

TEST_F(ClipContent, SharedImagesFollowTheClipSize) {
    cMultiProject* a = NewClip(32, 24);
    cMultiProject* b = NewClip(32, 24);
    cMultiProject* c = NewClip(40, 24);
    ASSERT_EQ(MakeProjectCurrent(a->mId), a->mId);
    // The pointers are kept because a and b have the same size: the switch between them must reuse
    // the very same blocks. Clip c is 40 wide instead of 32, which forces new ones.
    cRGBABlock* current = GetCurrentImage();
    cRGBABlock* saved = GetSavedCurrentImage();
    cMask16Block* coverage = GetCoverageBuffer();
    auto* stencil = new cMask8Block(32, 24, 1);
    auto* stencilWork = new cMask8Block(32, 24, 1);
    // The masks belong to the shared state from here on and the test does not delete them. The
    // switch to c drops them, so the old pointers must not be used after it.
    SetStencilMasks(stencil, stencilWork);

    ASSERT_EQ(MakeProjectCurrent(b->mId), b->mId);
    EXPECT_EQ(GetCurrentImage(), current);
    EXPECT_EQ(GetSavedCurrentImage(), saved);
    EXPECT_EQ(GetCoverageBuffer(), coverage);
    EXPECT_EQ(GetStencilMask(), stencil);

    ASSERT_EQ(MakeProjectCurrent(c->mId), c->mId);
    EXPECT_EQ(GetCurrentImage()->Width(), 40);
    EXPECT_EQ(GetSavedCurrentImage()->Width(), 40);
    EXPECT_EQ(GetCoverageBuffer()->mWidth, 40);
    // The stencil masks are made again only when the stencil code needs them.
    EXPECT_EQ(GetStencilMask(), nullptr);
    EXPECT_EQ(GetStencilWorkMask(), nullptr);
}

TEST_F(ClipContent, ViewsThatFollowTheCurrentClipMove) {
    cMultiProject* a = NewClip(16, 16);
    cMultiProject* b = NewClip(16, 16);
    cRecordingView window(cClipView::kEventBecameCurrent | cClipView::kEventDeactivated);
    // This mask makes the view one that moves along with the current clip, while the two windows
    // stay with the clip they were opened on.
    cRecordingView external(0x22);
    cRecordingView bWindow(cClipView::kEventBecameCurrent);
    // Linking has two halves, the clip's view list and the view's own mClip; a switch that moves a
    // view has to update both, as the checks on external show.
    for (auto [clip, view] : {std::pair{a, &window}, std::pair{a, &external}, std::pair{b, &bWindow}}) {
        clip->mViews.Append(view);
        view->mClip = clip;
    }
    ASSERT_EQ(MakeProjectCurrent(a->mId), a->mId);
    EXPECT_EQ(window.events, std::vector<uint32_t>{cClipView::kEventBecameCurrent});
    window.events.clear();

    ASSERT_EQ(MakeProjectCurrent(b->mId), b->mId);
    EXPECT_EQ(window.events, std::vector<uint32_t>{cClipView::kEventDeactivated});
    EXPECT_EQ(window.mClip, a);
    EXPECT_EQ(a->mViews.Contains(&window), &window);
    // This log is not cleared between the switches, so the single entry also shows that making a
    // current sent nothing to a view that was already in a's list.
    EXPECT_EQ(external.events, std::vector<uint32_t>{cClipView::kEventFollowsCurrent});
    EXPECT_EQ(external.mClip, b);
    EXPECT_EQ(external.redraws, 1);
    // The moved view is appended behind bWindow, which was in b's list first.
    EXPECT_EQ(b->mViews.Tail(), &external);
    EXPECT_EQ(a->mViews.Contains(&external), nullptr);
    EXPECT_EQ(bWindow.events, std::vector<uint32_t>{cClipView::kEventBecameCurrent});

    // Each view is unlinked from the list it is in now; external has moved to b.
    a->mViews.Unlink(&window);
    b->mViews.Unlink(&external);
    b->mViews.Unlink(&bWindow);
}

TEST_F(ClipContent, ClosingDetachesViewsAndTheCurrentClip) {
    cMultiProject* clip = NewClip(16, 16);
    cRecordingView view(cClipView::kEventDeactivated);
    clip->mViews.Append(&view);
    view.mClip = clip;
    ASSERT_EQ(MakeProjectCurrent(clip->mId), clip->mId);
    CloseClip(clip);
    EXPECT_EQ(GetCurrentProject(), nullptr);
    // Closing deactivates the current clip first, so the view hears of it, and then clears the
    // view's clip pointer. The view needs no unlinking at the end of this test.
    EXPECT_EQ(view.events, std::vector<uint32_t>{cClipView::kEventDeactivated});
    EXPECT_EQ(view.mClip, nullptr);

    // A current clip deleted without Close leaves no current clip behind either.
    cMultiProject* other = NewClip(16, 16);
    ASSERT_EQ(MakeProjectCurrent(other->mId), other->mId);
    // The clip is deleted directly, so it leaves the list first; TearDown would otherwise close a
    // dangling pointer.
    std::erase(mClips, other);
    delete other;
    EXPECT_EQ(GetCurrentProject(), nullptr);
}

TEST_F(ClipContent, FailedRecompositionReturnsToThePreviousClip) {
    cMultiProject* a = NewClip(16, 16);
    cMultiProject* b = NewClip(16, 16);
    ASSERT_EQ(MakeProjectCurrent(a->mId), a->mId);
    // The composition hook answers 0 for b, so the switch fails after it has begun. It must then
    // make a current again and return 0, not leave the program without a current clip.
    mRecorder.failingClip = b;
    EXPECT_EQ(MakeProjectCurrent(b->mId), 0u);
    EXPECT_EQ(GetCurrentProject(), a);
    EXPECT_EQ(a->mIsCurrent, 1);
    EXPECT_EQ(b->mIsCurrent, 0);
}

TEST_F(ClipContent, StoredSpareImageComesBackWithItsClip) {
    cMultiProject* a = NewClip(16, 16);
    cMultiProject* b = NewClip(16, 16);
    cRGBABlock spare(16, 16);
    FillPixel(spare, kSampleB);
    // The stored spare image is a one-image list at the clip's size. It is filled by hand here, as
    // if b had been deactivated earlier with this spare image.
    b->mStoredSpareImage = new cImageList("", 16, 16, 1.0);
    ASSERT_NE(b->mStoredSpareImage->InsertImage(&spare, 0), 0u);

    ASSERT_EQ(MakeProjectCurrent(b->mId), b->mId);
    ASSERT_NE(GetSpareImage(), nullptr);
    EXPECT_EQ(GetSpareImage()->At(3, 3), kSampleB);

    // The spare image as it is at deactivation is kept by a clip that holds none yet.
    ASSERT_EQ(MakeProjectCurrent(a->mId), a->mId);
    // Painting the shared spare image while a is current gives a something of its own to store.
    // Back on b, the spare must show b's stored colour and not this one.
    FillPixel(*GetSpareImage(), kSampleA);
    ASSERT_EQ(MakeProjectCurrent(b->mId), b->mId);
    ASSERT_NE(a->mStoredSpareImage, nullptr);
    cRGBABlock stored(16, 16);
    ASSERT_EQ(a->mStoredSpareImage->GetImage(&stored, 0), 1);
    EXPECT_EQ(stored.At(0, 0), kSampleA);
    EXPECT_EQ(GetSpareImage()->At(0, 0), kSampleB);

    // Works on the current clip, which is b here.
    DiscardStoredSpareImage();
    EXPECT_EQ(b->mStoredSpareImage, nullptr);
}

TEST_F(ClipContent, FieldDisplayFollowsTheFieldOrder) {
    struct cCase {
        int32_t fieldOrder, mode;
        uint32_t flags;
    };
    // Mode 1 shows the first field of the order and mode 2 the other, so orders 1 and 2 give
    // swapped flags: (1, 1) and (2, 2) both give 0x10. Without a field order a mode change still
    // makes one call, with 0. Mode 0 is what a new clip already has, so that row expects no call.
    const cCase cases[] = {{1, 1, 0x10}, {1, 2, 0x20}, {2, 1, 0x20}, {2, 2, 0x10}, {0, 1, 0}, {1, 0, 0}};
    for (const cCase& c : cases) {
        cMultiProject* clip = NewClip(8, 8, c.fieldOrder);
        ASSERT_EQ(MakeProjectCurrent(clip->mId), clip->mId);
        mRecorder.fieldFlags.clear();
        clip->SetFieldDisplay(c.mode);
        clip->SetFieldDisplay(c.mode); // unchanged: nothing
        const std::vector<uint32_t> expected = c.mode == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{c.flags};
        EXPECT_EQ(mRecorder.fieldFlags, expected) << "order " << c.fieldOrder << " mode " << c.mode;
        EXPECT_EQ(clip->mFieldDisplayMode, c.mode);
        CloseClip(clip);
    }
}

TEST_F(ClipContent, MarksShiftAndStep) {
    cMultiProject* clip = NewClip(8, 8);
    // Appended in ascending order, because the clip's marks are kept sorted and without
    // duplicates.
    for (int32_t mark : {3, 8, 12, 20}) {
        clip->mMarks.Append(mark);
    }
    // Marks before frame 10 stay. Of the others, 20 becomes 15, while 12 would become 7, before
    // the start of the shifted range, and is removed. That leaves 3, 8, 15; the second shift then
    // moves those from 4 on by 2, giving 3, 10, 17.
    clip->ShiftMarks(10, -5);
    ASSERT_EQ(clip->mMarks.Count(), 3);
    EXPECT_EQ(clip->mMarks[0], 3);
    EXPECT_EQ(clip->mMarks[1], 8);
    EXPECT_EQ(clip->mMarks[2], 15);
    clip->ShiftMarks(4, 2);
    EXPECT_EQ(clip->mMarks[1], 10);
    EXPECT_EQ(clip->mMarks[2], 17);

    struct cCase {
        int32_t frame;
        bool hasNext;
        int32_t next;
        bool hasPrevious;
        int32_t previous;
    };
    // Both searches are strict: a mark on the start frame itself is not a hit. From 10 the next is
    // 17 and the previous is 3; from 3 there is no previous. A start beyond the last mark, such as
    // 30, still finds 17 backwards.
    const cCase cases[] = {{0, true, 3, false, 0},  {3, true, 10, false, 0},  {5, true, 10, true, 3},
                           {10, true, 17, true, 3}, {17, false, 0, true, 10}, {30, false, 0, true, 17}};
    for (const cCase& c : cases) {
        int32_t mark = -1;
        EXPECT_EQ(clip->GetNextMark(c.frame, mark), c.hasNext) << c.frame;
        if (c.hasNext) {
            EXPECT_EQ(mark, c.next) << c.frame;
        }
        mark = -1;
        EXPECT_EQ(clip->GetPreviousMark(c.frame, mark), c.hasPrevious) << c.frame;
        if (c.hasPrevious) {
            EXPECT_EQ(mark, c.previous) << c.frame;
        }
    }
}

TEST_F(ClipContent, MarkedImagesOfTheCurrentLayer) {
    cMultiProject* clip = NewClip(8, 8);
    cLayer* layer = clip->mCurrentLayer;
    ASSERT_TRUE(layer->AddExposures(0, 5)); // frames 0..5
    // Breaks the exposure at each later frame, so that frames 0 to 5 are separate images and a
    // mark set on one does not count for its neighbours.
    for (int32_t f = 1; f <= 5; ++f) {
        layer->BreakExposure(f);
    }
    layer->SetImageMark(1, 3);
    layer->SetImageMark(4, 5);
    auto marks = [](std::initializer_list<uint32_t> values) {
        cValueArray<uint32_t> list;
        for (uint32_t value : values) {
            list.Append(value);
        }
        return list;
    };
    struct cCase {
        bool next;
        int32_t frame;
        cValueArray<uint32_t> marks;
        bool hit;
        int32_t found;
    };
    // Frame 1 carries mark 3 and frame 4 carries mark 5. The start frame is never a hit (next from
    // 1 gives 4), and a start outside the layer works (-3 finds 1, 40 finds 4). An empty list
    // accepts any mark; a longer list needs one match, so {7, 3} finds frame 1.
    const cCase cases[] = {
        {true, -3, marks({}), true, 1},    {true, 1, marks({}), true, 4},   {true, 0, marks({5}), true, 4},
        {true, 0, marks({7, 3}), true, 1}, {true, 4, marks({}), false, 0},  {true, 0, marks({9}), false, 0},
        {false, 5, marks({}), true, 4},    {false, 4, marks({3}), true, 1}, {false, 1, marks({}), false, 0},
        {false, 40, marks({}), true, 4},
    };
    for (const cCase& c : cases) {
        int32_t found = -1;
        const bool hit = c.next ? clip->FindNextMarkedImage(c.frame, found, c.marks)
                                : clip->FindPreviousMarkedImage(c.frame, found, c.marks);
        EXPECT_EQ(hit, c.hit) << (c.next ? "next from " : "previous from ") << c.frame;
        if (c.hit) {
            EXPECT_EQ(found, c.found) << c.frame;
        }
    }
    int32_t found = -1;
    // The form with a single mark takes 0 for any mark, as the empty list does above.
    EXPECT_TRUE(clip->FindNextImageMark(0, found, 0));
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(clip->FindNextImageMark(0, found, 5));
    EXPECT_EQ(found, 4);
    EXPECT_TRUE(clip->FindPreviousImageMark(5, found, 3));
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(clip->FindPreviousImageMark(5, found, 8));
}

TEST_F(ClipContent, EditabilityOfLayers) {
    cMultiProject* clip = NewClip(8, 8);
    cLayer* layer = clip->mCurrentLayer;
    layer->mFirstFrame = 2;
    layer->mLastFrame = 5;
    struct cCase {
        int32_t type;
        uint32_t flags;
        int32_t allLayers;
        int32_t frame;
        bool editable, unlocked;
    };
    // The layer covers frames 2 to 5, both included. Outside them it is not editable but still
    // counts as unlocked. Being hidden matters in all-layers display only, since otherwise the
    // current layer is shown anyway. Exposure-sheet and video layers count as locked whatever
    // their flags, and a locked position does not stop painting.
    const cCase cases[] = {
        {cLayer::kTypeSequence, 0, 1, 3, true, true},
        {cLayer::kTypeSequence, 0, 1, 1, false, true},
        {cLayer::kTypeSequence, 0, 1, 6, false, true},
        {cLayer::kTypeSequence, cLayer::kFlagLocked, 1, 3, false, false},
        {cLayer::kTypeSequence, cLayer::kFlagHidden, 1, 3, false, true},
        {cLayer::kTypeSequence, cLayer::kFlagHidden, 0, 3, true, true},
        {cLayer::kTypeXSheet, 0, 1, 3, false, false},
        {cLayer::kTypeVideo, 0, 0, 3, false, false},
        {cLayer::kTypeImage, cLayer::kFlagLockPosition, 1, 5, true, true},
    };
    const int32_t type = layer->mType;
    for (const cCase& c : cases) {
        layer->mType = c.type;
        layer->mFlags = c.flags;
        clip->mAllLayersDisplay = c.allLayers;
        clip->mCurrentFrame = c.frame;
        EXPECT_EQ(cMultiProject::IsLayerEditableAt(clip, layer, c.frame), c.editable)
            << "type " << c.type << " flags " << c.flags << " frame " << c.frame;
        // The layer is the current one and the current frame was set to the tested frame, so this
        // must agree with the static form.
        EXPECT_EQ(clip->IsCurrentImageEditable(), c.editable);
        EXPECT_EQ(clip->IsLayerUnlocked(layer), c.unlocked);
    }
    // The type was changed directly in the record without converting the layer, so the original is
    // put back before the clip is closed.
    layer->mType = type;
    layer->mFlags = 0;
    EXPECT_FALSE(cMultiProject::IsLayerEditableAt(nullptr, layer, 3));
    EXPECT_FALSE(cMultiProject::IsLayerEditableAt(clip, nullptr, 3));
}

TEST_F(ClipContent, FrameRangeOfTheClip) {
    cMultiProject* clip = NewClip(8, 8);
    cLayer* top = clip->mCurrentLayer;
    auto* bottom = new cLayer(clip, 8, 8, cLayer::kTypeVideo);
    // The clip owns the new layer from here on. The top layer stays current, which decides the
    // rows without all-layers display.
    cMultiProject::InsertLayerAfter(clip, top, bottom);
    struct cCase {
        int32_t topFirst, topLast, bottomFirst, bottomLast;
        uint32_t bottomFlags;
        int32_t allLayers;
        int32_t first, last, exportFirst, exportLast;
    };
    // The clip's range takes in frame 0: a layer on 3 to 9 gives 0 to 9, and one on -4 to -1 gives
    // -4 to 0. Hidden layers are left out. The export range does not go below 0 (first -2 exports
    // from 0), and in single-layer display it starts at the layer's own first frame, 3 in the
    // fourth row.
    const cCase cases[] = {
        {3, 9, 5, 12, 0, 1, 0, 12, 0, 12},
        {3, 9, -2, 12, 0, 1, -2, 12, 0, 12},
        {3, 9, -2, 12, cLayer::kFlagHidden, 1, 0, 9, 0, 9},
        {3, 9, -2, 12, 0, 0, 0, 9, 3, 9},
        {-4, -1, 5, 12, 0, 0, -4, 0, 0, 0},
    };
    for (const cCase& c : cases) {
        top->mFirstFrame = c.topFirst;
        top->mLastFrame = c.topLast;
        bottom->mFirstFrame = c.bottomFirst;
        bottom->mLastFrame = c.bottomLast;
        bottom->mFlags = c.bottomFlags;
        clip->mAllLayersDisplay = c.allLayers;
        EXPECT_EQ(clip->GetFirstFrame(), c.first);
        EXPECT_EQ(clip->GetLastFrame(), c.last);
        EXPECT_EQ(cMultiProject::GetExportFirstFrame(clip), c.exportFirst);
        EXPECT_EQ(cMultiProject::GetExportLastFrame(clip), c.exportLast);
    }
}

class cEffectPanelRecorder : public nEffectStackPanel::cEffectStackPanelHooks {
public:
    void SetTimeCodeDisplay(bool on) override { timeCodes.push_back(on); }
    void Refresh() override { ++refreshes; }
    std::vector<bool> timeCodes;
    int32_t refreshes = 0;
};

TEST_F(ClipContent, FrameNumbersAndTheirDisplay) {
    cEffectPanelRecorder panel;
    nEffectStackPanel::InstallHooks(&panel);
    // The display mode is global and the table below starts from plain numbers.
    ASSERT_EQ(GetFrameDisplayMode(), 0);
    struct cCase {
        int32_t mode;
        int32_t display;
        std::vector<bool> timeCodes; // what the parameter editors were told
    };
    // The rows run in order and each starts from the display the one before left. Asking for 1
    // twice tells the editors nothing the second time; -1 and 2 are toggles, so they turn 1 into 0
    // and then 0 into 1.
    const cCase cases[] = {{0, 0, {}}, {1, 1, {true}}, {1, 1, {}}, {-1, 0, {false}}, {2, 1, {false}}, {0, 0, {false}}};
    for (const cCase& c : cases) {
        panel.timeCodes.clear();
        SetDisplayMode(c.mode);
        EXPECT_EQ(GetFrameDisplayMode(), c.display) << "mode " << c.mode;
        EXPECT_EQ(panel.timeCodes, c.timeCodes) << "mode " << c.mode;
    }

    // The document starts at frame 1 while the clip is built with 0. Frame index 5 therefore shows
    // as 6, which proves that the document's start frame is the one added; the label form adds
    // nothing and shows 5.
    cStoryboard storyboard(8, 8, 25.0, 1.0, 0, 1);
    mClips.push_back(new cMultiProject(8, 8, u"clip", 25.0, 1.0, 0, 0, &storyboard));
    ASSERT_EQ(MakeProjectCurrent(mClips.back()->mId), mClips.back()->mId);
    EXPECT_EQ(FormatFrameNumber(5), "6");
    EXPECT_EQ(FormatFrameLabel(5), cWString(u"5"));
    SetDisplayMode(1);
    EXPECT_EQ(FormatFrameNumber(5), std::string(cNarrowText(FormatTimeCode(6, 25.0)).Data()));
    EXPECT_EQ(FormatFrameLabel(5), FormatTimeCode(5, 25.0));
    SetDisplayMode(0);
    nEffectStackPanel::InstallHooks(nullptr);
    // The storyboard is a local and dies before TearDown runs, so its clip is closed here and
    // taken off the list.
    cMultiProject::Close(mClips.back());
    mClips.pop_back();
}

TEST_F(ClipContent, SettingsAndDocument) {
    cStoryboard storyboard(8, 8, 25.0, 1.0, 0, 1);
    mClips.push_back(new cMultiProject(8, 8, u"clip", 25.0, 1.0, 0, 0, &storyboard));
    cMultiProject* clip = mClips.back();
    EXPECT_EQ(clip->GetStoryboard(), &storyboard);
    EXPECT_EQ(clip->GetUndoHistory(), storyboard.GetUndoHistory());
    // The clip was built with start frame 0 but belongs to a document that starts at 1, and the
    // document's value counts. Setting it through the clip changes the document as well; a clip
    // without a document keeps its own.
    EXPECT_EQ(clip->GetStartFrame(), 1);
    clip->SetStartFrame(0);
    EXPECT_EQ(storyboard.GetStartFrame(), 0);

    cMultiProject* loose = NewClip(8, 8);
    EXPECT_EQ(loose->GetStoryboard(), nullptr);
    EXPECT_EQ(loose->GetUndoHistory(), nullptr);
    loose->SetStartFrame(1);
    EXPECT_EQ(loose->GetStartFrame(), 1);

    // A width of 20 is refused and the initial 60 stays, while 90 is taken.
    loose->SetXSheetColumnWidth(20);
    EXPECT_EQ(loose->mXSheetColumnWidth, 60);
    loose->SetXSheetColumnWidth(90);
    EXPECT_EQ(loose->mXSheetColumnWidth, 90);
    // The aspect is stored without a check, NaN included. NaN differs from itself, so the test
    // asks isnan instead of comparing.
    loose->SetPixelAspect(std::nan(""));
    EXPECT_TRUE(std::isnan(loose->mPixelAspect));
    loose->SetPixelAspect(0.9);
    EXPECT_EQ(loose->mPixelAspect, 0.9);

    const int64_t layers = loose->mCurrentLayer->GetMemorySize();
    // The estimate is the layers' size plus a sixteenth of it in integer division. This clip has a
    // single layer, so its size is the whole sum.
    EXPECT_EQ(loose->EstimateMemory(), layers + layers / 16);
    mClips.pop_back();
    cMultiProject::Close(loose);
    mClips.pop_back();
    cMultiProject::Close(clip);
}

// ---- The clip's document, sound, proxies, views and settings ---------------------------------------------------

TEST_F(ClipContent, OpenDocumentsActivateInTurn) {
    // A width of 0 gives no document at all.
    EXPECT_EQ(CreateProjectDocument(0, 8, u"none", 25.0, 1.0, 0, 0), nullptr);
    ActivateNextDocument(); // nothing open: nothing happens
    EXPECT_EQ(GetCurrentProject(), nullptr);

    std::vector<cMultiProject*> clips;
    for (const char16_t* name : {u"A", u"B", u"C"}) {
        // These clips are not put into mClips: their documents own them and delete them at the end
        // of the test.
        cMultiProject* clip = CreateProjectDocument(16, 8, name, 24.0, 1.0, 0, 1);
        ASSERT_NE(clip, nullptr);
        ASSERT_NE(clip->GetStoryboard(), nullptr);
        EXPECT_EQ(clip->mName, cWString(name));
        EXPECT_EQ(clip->GetStoryboard()->GetClip(0), clip);
        EXPECT_EQ(clip->GetStoryboard()->GetFrameRate(), 24.0);
        EXPECT_EQ(clip->GetStartFrame(), 1);
        clips.push_back(clip);
    }
    // The open documents are newest first: C, B, A. No current document counts as before the first.
    SetCurrentStoryboard(nullptr);
    // The walk wraps at both ends: next from A goes to C, and previous from C goes to A and then
    // to B.
    const struct {
        bool next;
        const char16_t* expected;
    } steps[] = {{true, u"C"}, {true, u"B"}, {true, u"A"}, {true, u"C"}, {false, u"A"}, {false, u"B"}};
    for (const auto& step : steps) {
        step.next ? ActivateNextDocument() : ActivatePreviousDocument();
        ASSERT_NE(GetCurrentProject(), nullptr);
        EXPECT_EQ(GetCurrentProject()->mName, cWString(step.expected));
        EXPECT_EQ(GetCurrentStoryboard(), GetCurrentProject()->GetStoryboard());
    }
    SetCurrentStoryboard(nullptr);
    ActivatePreviousDocument();
    EXPECT_EQ(GetCurrentProject(), clips[0]);

    // A document deletes its clips (the current one deactivated first).
    for (cMultiProject* clip : clips) {
        // Each document holds one clip, so deleting it shortens the clip list by one. The clip
        // pointer is dangling after the delete and is not used again.
        const int32_t count = GetClipList().Count();
        delete clip->GetStoryboard();
        EXPECT_EQ(GetClipList().Count(), count - 1);
    }
    EXPECT_EQ(GetCurrentProject(), nullptr);
    EXPECT_EQ(GetCurrentStoryboard(), nullptr);
}

TEST_F(ClipContent, DocumentPartsReachedThroughTheClip) {
    // The playback code makes the document's controller; here a stand-in records which document asked and which
    // controller the document gives back when it goes.
    struct cRemoteRecorder : nPlayback::cRemoteControlHooks {
        cRemoteControl* CreateRemoteControl(cStoryboard* document) override {
            created = document;
            // The address of an int stands in for the controller. It may be compared but never
            // used as an object.
            return reinterpret_cast<cRemoteControl*>(&token);
        }
        void ReleaseRemoteControl(cRemoteControl* remote) override { released = remote; }
        int32_t token = 0;
        cStoryboard* created = nullptr;
        cRemoteControl* released = nullptr;
    } remotes;
    nPlayback::InstallRemoteControlHooks(&remotes);
    struct cUninstall {
        // Locals are destroyed in reverse order: the storyboard declared below goes first and can
        // still hand its controller back through the hooks, then this removes them, and the
        // recorder goes last. Moving the declarations would break that.
        ~cUninstall() { nPlayback::InstallRemoteControlHooks(nullptr); }
    } uninstall;
    // The document is 24 x 16 and the clip 20 x 10, so the size of the display image tells which
    // of the two it follows.
    cStoryboard storyboard(24, 16, 25.0, 1.0, 0, 0);
    mClips.push_back(new cMultiProject(20, 10, u"clip", 25.0, 1.0, 0, 0, &storyboard));
    cMultiProject* clip = mClips.back();
    cMultiProject* loose = NewClip(8, 8);

    ASSERT_NE(clip->GetRemoteControl(), nullptr);
    EXPECT_EQ(clip->GetRemoteControl(), storyboard.GetRemoteControl());
    EXPECT_EQ(remotes.created, &storyboard);
    EXPECT_EQ(loose->GetRemoteControl(), nullptr);

    cRGBABlock* display = clip->GetDisplayBuffer();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->Width(), 20);
    EXPECT_EQ(display->Height(), 10);
    EXPECT_EQ(clip->GetDisplayBuffer(), display);
    EXPECT_EQ(loose->GetDisplayBuffer(), nullptr);

    // Set by hand so that the change made by the invalidation can be seen: the document's proxy
    // thread must have work again.
    storyboard.GetProxyThread()->mIdle = 1;
    clip->InvalidateProxy();
    EXPECT_FALSE(storyboard.GetProxyThread()->IsIdle());

    EXPECT_EQ(clip->PeekVideoOutput(), nullptr);
    nVideoDevice::cVideoOutFeed* feed = clip->GetVideoOutput();
    ASSERT_NE(feed, nullptr);
    EXPECT_EQ(clip->GetVideoOutput(), feed);
    EXPECT_EQ(clip->PeekVideoOutput(), feed);

    // Closing the clip also takes it out of its document. It has to happen here, while the
    // storyboard still exists.
    CloseClip(clip);
    EXPECT_EQ(storyboard.CountClips(), 0);
}

// Sample data that counts its deletion: valid data is `length` seconds of silence at 100 frames per second, invalid
// data has no channel.
class cTestSamples : public nSound::cDataCache {
public:
    // The counter belongs to the recorder that made the data, so the recorder must outlive the
    // samples. Zero channels is what makes the data invalid.
    cTestSamples(bool valid, double length, int32_t& releases)
        : cDataCache(cFilePath(cWString(u"/sound/test.wav")), nSound::kChannelLayoutStereo, valid ? 2 : 0, 16, 100),
          mReleases(releases) {
        // Two 16-bit values per frame for stereo: 3.5 seconds at 100 frames per second are 350
        // frames and 700 values. AppendFrames is given the number of frames, not of values.
        const std::vector<int16_t> frames(size_t(length * 100) * 2, 0);
        if (valid) {
            AppendFrames(frames.data(), int32_t(length * 100));
        }
    }
    ~cTestSamples() override { ++mReleases; }

private:
    int32_t& mReleases;
};

class cTestPlayer : public cWin32Sound {
public:
    cTestPlayer() : cWin32Sound(nullptr) {}
    // The parameter hides the member of the same name, hence the explicit this.
    void SetMixer(nSound::cTrackMixer* mixer) override { this->mixer = mixer; }
    nSound::cTrackMixer* mixer = nullptr;
};

class cSoundRecorder : public nPlayback::cPlaybackHooks {
public:
    nSound::cDataCache* GetSoundDataCache(nSound::cSoundSource*, bool) override {
        // Each call makes new data that the caller must delete; the release counter shows whether
        // it did.
        return kind == 0 ? nullptr : new cTestSamples(kind == 2, 3.5, releases);
    }
    cWin32Sound* CreateSoundPlayer(nSound::cTrackMixer* mixer) override {
        // The clip owns the player; the recorder keeps the pointer just to look at its mixer.
        player = new cTestPlayer();
        player->mixer = mixer;
        return player;
    }
    int32_t kind = 0; // 0 no data, 1 invalid data, 2 valid data
    int32_t releases = 0;
    cTestPlayer* player = nullptr;
};

TEST_F(ClipContent, AudioTracksOfTheClip) {
    cSoundRecorder sound;
    // Installed before the clip is made, because the clip asks for its sound player during
    // construction.
    nPlayback::InstallHooks(&sound);
    cMultiProject* clip = NewClip(8, 8);
    ASSERT_NE(sound.player, nullptr);
    ASSERT_NE(clip->mAudioMixer, nullptr);
    EXPECT_EQ(sound.player->mixer, clip->mAudioMixer);
    EXPECT_FALSE(clip->HasAudioTracks());

    // The release count runs on across the rows. Without data there is nothing to release; invalid
    // data is deleted at once, giving 1; valid data is kept by the new track, so the count stays
    // at 1.
    const struct {
        int32_t kind;
        int32_t result;
        int32_t releases;
    } cases[] = {{0, kAudioNoData, 0}, {1, kAudioBadSamples, 1}, {2, 0, 1}};
    for (const auto& c : cases) {
        sound.kind = c.kind;
        EXPECT_EQ(clip->AddAudioTrack(nullptr, 2.0), c.result) << "kind " << c.kind;
        EXPECT_EQ(sound.releases, c.releases) << "kind " << c.kind;
    }
    ASSERT_TRUE(clip->HasAudioTracks());
    ASSERT_EQ(clip->mAudioMixer->CountTracks(), 1);
    auto* track = dynamic_cast<nSound::cTrackSimple*>(clip->mAudioMixer->GetTrack(0));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetStartTime(), 2.0);
    ASSERT_NE(track->GetEnvelope(), nullptr);
    const auto* envelope = dynamic_cast<const nSound::cEnvelopeSimple*>(track->GetEnvelope());
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->GetFadeInStart(), 0.0);
    // The envelope spans the whole sound: the fade-out ends at 3.5, the length of the samples,
    // counted from the track's start and not from the 2.0 seconds at which it begins in the clip.
    EXPECT_EQ(envelope->GetFadeOutEnd(), 3.5);

    // A new mixer replaces (and deletes) the old one, whose track gives its samples back.
    auto* mixer = new nSound::cTrackMixer();
    clip->SetTrackMixer(mixer);
    EXPECT_EQ(sound.releases, 2);
    EXPECT_EQ(sound.player->mixer, mixer);
    EXPECT_FALSE(clip->HasAudioTracks());
    // Without a mixer no track can be made; the samples are given back.
    clip->SetTrackMixer(nullptr);
    // The hook still delivers valid samples here, so this also covers data that was fetched and
    // then has no track to go to: the release count rises from 2 to 3.
    EXPECT_EQ(clip->AddAudioTrack(nullptr, 0.0), kAudioNoTrack);
    EXPECT_EQ(sound.releases, 3);
    EXPECT_FALSE(clip->HasAudioTracks());
    nPlayback::InstallHooks(nullptr);
}

class cRenderProxy : public cProxyClip {
public:
    void Invalidate() override { ++gInvalidations; }
    // Shared by all instances, so the count survives the replacement of a proxy. It also survives
    // the test, which is why it is set to 0 before use.
    static inline int32_t gInvalidations = 0;
};

TEST_F(ClipContent, ProxiesFollowTheProxyMode) {
    struct cProgress : nMainWindow::cMainWindowObserver {
        void RefreshProxyProgress() override { ++refreshes; }
        int32_t refreshes = 0;
    } progress;
    nMainWindow::InstallHooks(&progress);
    cMultiProject* a = NewClip(8, 8);
    cMultiProject* b = NewClip(8, 8);
    // Without a renderer every clip gets the real-time kind.
    EXPECT_NE(dynamic_cast<cProxyClipRT*>(a->mProxy), nullptr);

    SetClipProxyFactory([](cMultiProject*) -> cProxyClip* { return new cRenderProxy(); });
    cRenderProxy::gInvalidations = 0;
    // Two clips, so two invalidations, while the progress display is refreshed once for the whole
    // run.
    RebuildAllProxies(false); // real-time proxies are replaced
    auto* renderA = dynamic_cast<cRenderProxy*>(a->mProxy);
    ASSERT_NE(renderA, nullptr);
    ASSERT_NE(dynamic_cast<cRenderProxy*>(b->mProxy), nullptr);
    EXPECT_EQ(cRenderProxy::gInvalidations, 2);
    EXPECT_EQ(progress.refreshes, 1);

    RebuildAllProxies(false); // rendering proxies stay, invalidated
    EXPECT_EQ(a->mProxy, renderA);
    EXPECT_EQ(cRenderProxy::gInvalidations, 4);
    RebuildAllProxies(true);
    // Checks the kind and not the address, since a new proxy may be allocated where the deleted
    // one was.
    EXPECT_NE(dynamic_cast<cRenderProxy*>(a->mProxy), nullptr);

    // With proxy rendering off, rendering proxies are replaced even without force. The mode and
    // the factory are global and are put back below, followed by the fixture's own main window
    // hooks.
    SetProxyRenderingMode(0);
    RebuildAllProxies(false);
    EXPECT_NE(dynamic_cast<cProxyClipRT*>(a->mProxy), nullptr);
    EXPECT_NE(dynamic_cast<cProxyClipRT*>(b->mProxy), nullptr);
    SetProxyRenderingMode(1);
    SetClipProxyFactory(nullptr);
    nMainWindow::InstallHooks(&mRecorder);
}

TEST_F(ClipContent, DefaultViewUnlessSuppressed) {
    struct cWindows : nProjectWindow::cProjectWindowHooks {
        void OpenProjectWindow(cMultiProject* clip) override { opened.push_back(clip); }
        std::vector<cMultiProject*> opened;
    } windows;
    nProjectWindow::InstallHooks(&windows);
    cMultiProject* clip = NewClip(8, 8);
    SuppressAutomaticViews();
    OpenDefaultView(clip);
    EXPECT_TRUE(windows.opened.empty());
    // Takes back the suppression above; without it, later tests would run with automatic views
    // still off.
    AllowAutomaticViews();
    OpenDefaultView(clip);
    EXPECT_EQ(windows.opened, std::vector<cMultiProject*>{clip});
    nProjectWindow::InstallHooks(nullptr);
}

TEST_F(ClipContent, SwitchSavesAndLoadsClipSettings) {
    struct cStack : nEffectStackPanel::cEffectStackPanelHooks {
        void StoreStack(cConfigFile& settings) override {
            EXPECT_FALSE(settings.HasSection(u"Old")); // cleared first
            // Writes a running number, so a later load can tell which store filled the settings:
            // the first store writes 1, the second 2.
            settings.SetInt(u"Stack", u"Count", ++stored);
        }
        void LoadStack(const cConfigFile& settings) override {
            loaded.push_back(settings.GetInt(u"Stack", u"Count", 0));
        }
        std::vector<int32_t> loaded;
        int32_t stored = 0;
    } stack;
    nEffectStackPanel::InstallHooks(&stack);
    cMultiProject* a = NewClip(8, 8);
    ASSERT_EQ(MakeProjectCurrent(a->mId), a->mId);
    // A leftover section that must be gone when the panel stores its stack, since the settings are
    // cleared before each store.
    a->mSettings.SetInt(u"Old", u"Value", 1);
    a->mAttenuation = 0.75;
    cMultiProject* b = NewClip(8, 8); // made while a clip is current: its information is saved
    EXPECT_TRUE(b->mInformation.HasSection(u"Layers"));
    ASSERT_EQ(MakeProjectCurrent(b->mId), b->mId);
    // Leaving a stored its display values in its information file; coming back reads them from there.
    EXPECT_EQ(a->mInformation.GetDouble(u"Layers", u"Attenuation", 0.0), 0.75);
    // Changes the file but not the clip's own value, which is still 0.75. Getting 0.25 after the
    // switch back proves that the value is read from the file.
    a->mInformation.SetDouble(u"Layers", u"Attenuation", 0.25);
    ASSERT_EQ(MakeProjectCurrent(a->mId), a->mId);
    EXPECT_EQ(a->mAttenuation, 0.25);
    // Entering a for the first time loads an empty file, 0. Leaving it stores 1 there and b loads
    // its own empty file, 0. Leaving b stores 2 in b's file, and a then loads its 1.
    EXPECT_EQ(stack.loaded, (std::vector<int32_t>{0, 0, 1}));
    nEffectStackPanel::InstallHooks(nullptr);
}

TEST_F(ClipContent, ExposureSheetLayerSourcesFollowTheCopy) {
    cMultiProject* source = NewClip(8, 8);
    cMultiProject* copy = NewClip(8, 8);
    for (cMultiProject* clip : {source, copy}) {
        for (int32_t i = 0; i < 2; ++i) {
            // Two layers are added at the bottom of each clip, so both have three and positions 0
            // to 2 correspond between them.
            cMultiProject::InsertLayerAfter(clip, clip->LastLayer(), new cLayer(clip, 8, 8, cLayer::kTypeSequence));
        }
    }
    // A new clip has no sources; a new record names "<NONE>" and no layer.
    ASSERT_TRUE(copy->mXSheetSources.empty());
    copy->mXSheetSources.resize(4);
    EXPECT_EQ(copy->mXSheetSources[0].mName, cWString(u"<NONE>"));
    EXPECT_EQ(copy->mXSheetSources[0].mLayerId, 0);

    const cPointerArray& layers = source->RebuildLayerArray();
    const int32_t sourceThird = static_cast<cLayer*>(layers[2])->mId;
    const int32_t sourceFirst = static_cast<cLayer*>(layers[0])->mId;
    auto record = [](int32_t type, const char16_t* name, int32_t layerId) {
        cXSheetSource record;
        record.mType = type;
        record.mName = cWString(name);
        record.mLayerId = layerId;
        return record;
    };
    copy->mXSheetSources[0] = record(cXSheetSource::kTypeLayer, u"third", sourceThird);
    // No layer of the source clip has this id, so the record must keep it. The next record does
    // hold an id of the source but has another type and must stay as well; the fourth is left as
    // created.
    copy->mXSheetSources[1] = record(cXSheetSource::kTypeLayer, u"stranger", 999999);
    copy->mXSheetSources[2] = record(3, u"clip", sourceFirst); // not a layer source
    RemapXSheetLayerSources(copy, source);
    // The source's third layer is at position 2, so the record must now name the copy's layer at
    // position 2, which has a different id.
    EXPECT_EQ(copy->mXSheetSources[0].mLayerId, cMultiProject::GetLayerAt(copy, 2)->mId);
    EXPECT_EQ(copy->mXSheetSources[1].mLayerId, 999999);
    EXPECT_EQ(copy->mXSheetSources[2].mLayerId, sourceFirst);
    EXPECT_EQ(copy->mXSheetSources[3].mLayerId, 0);
}

} // namespace
