/*
 * Checks the functions that find, order, select, draw and pick the layers of a clip, and the
 * refresh of the layer panel. The fixture keeps a disk map open, makes clips current through one
 * helper and closes in TearDown those still in its list, after which no project may be current.
 * Many calls take null for the clip or layer and fall back to the current one, so tests mix null
 * and explicit arguments. Image tests fill blocks with sample colours first, so that cleared,
 * copied and untouched results can be told apart.
 */
#include "document/layer_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/layer_test_constants.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"

namespace {


// Counts the redraws that reach the main window, which tells a request held back from one carried
// out.
class cPanelRecorder : public nMainWindow::cMainWindowObserver {
public:
    void RedrawLayerPanels(bool) override { ++redraws; }
    int32_t redraws = 0;
};

class LayerList : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mDiskMap.IsOpen()); }
    void TearDown() override {
        // Closes only clips still listed. A test that closes a clip itself must take it out of
        // mClips first, or it would be closed twice.
        for (cMultiProject* clip : mClips) {
            cMultiProject::Close(clip);
        }
        EXPECT_EQ(GetCurrentProject(), nullptr);
    }
    // A current clip whose layers, top first, are the first one it was made with and `extra` more.
    cMultiProject* CurrentClip(int32_t width, int32_t height, int32_t extra, int32_t fieldOrder = 0) {
        mClips.push_back(new cMultiProject(width, height, u"clip", 25.0, 1.0, fieldOrder, 0, nullptr));
        cMultiProject* clip = mClips.back();
        for (int32_t i = 0; i < extra; ++i) {
            cMultiProject::InsertLayerAfter(clip, clip->LastLayer(),
                                            new cLayer(clip, width, height, cLayer::kTypeSequence));
        }
        // Returns the id of the clip now current, so equality means the switch succeeded. Calls
        // with null arguments depend on it.
        EXPECT_EQ(MakeProjectCurrent(clip->mId), clip->mId);
        return clip;
    }
    // Follows the next links directly, so expected orders do not rest on the index and neighbour
    // lookups being tested.
    static std::vector<cLayer*> Layers(const cMultiProject* clip) {
        std::vector<cLayer*> layers;
        for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
            layers.push_back(layer);
        }
        return layers;
    }

    // Built with the fixture and destroyed after TearDown, so the map is still there while clips
    // are closed.
    cScopedDiskMap mDiskMap;
    std::vector<cMultiProject*> mClips;
};

TEST_F(LayerList, LookupsWalkTheListTopFirst) {
    cMultiProject* clip = CurrentClip(8, 8, 2);
    const std::vector<cLayer*> layers = Layers(clip);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(clip->mLayerCount, 3);
    // With the middle layer current, first, previous, current, next and last fall on known layers,
    // and a null argument resolved wrongly gives a different one.
    clip->mCurrentLayer = layers[1];

    EXPECT_EQ(GetClipAt(0), clip);
    // Positions run from 0 to the count less one; both neighbours of that range give null.
    EXPECT_EQ(GetClipAt(-1), nullptr);
    EXPECT_EQ(GetClipAt(GetClipList().Count()), nullptr);
    // Id 0 stands for the current clip, and below, in FindLayerById, for the current layer.
    EXPECT_EQ(FindClipById(0), clip);
    EXPECT_EQ(FindClipById(clip->mId), clip);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(cMultiProject::GetLayerAt(clip, i), layers[i]);
        EXPECT_EQ(cMultiProject::GetLayerIndex(clip, layers[i]), i);
        EXPECT_EQ(cMultiProject::FindLayerById(clip, layers[i]->mId), layers[i]);
    }
    EXPECT_EQ(cMultiProject::GetLayerAt(clip, 3), nullptr);
    EXPECT_EQ(cMultiProject::GetLayerAt(clip, -1), nullptr);
    EXPECT_EQ(cMultiProject::FindLayerById(clip, 0), layers[1]);
    // Null clip and layer mean the current ones, whose index is 1.
    EXPECT_EQ(cMultiProject::GetLayerIndex(nullptr, nullptr), 1);
    EXPECT_EQ(GetFirstLayer(nullptr), layers[0]);
    EXPECT_EQ(GetLastLayer(clip), layers[2]);
    EXPECT_EQ(GetNextLayer(nullptr, nullptr), layers[2]);
    EXPECT_EQ(GetPreviousLayer(nullptr, nullptr), layers[0]);
    EXPECT_EQ(GetCurrentLayer(nullptr), layers[1]);

    layers[1]->mDensity = 255;
    layers[1]->mLastFrame = 7;
    // Density is stored as 0 to 255 and read as a fraction, so 255 gives 1.0.
    EXPECT_EQ(GetLayerDensity(nullptr), 1.0);
    EXPECT_EQ(GetLayerLastFrame(nullptr), 7);
    EXPECT_EQ(GetLayerId(nullptr), layers[1]->mId);
    // Unlike GetLayerId, this one does not fall back to the current layer: null gives -1.
    EXPECT_EQ(GetLayerIdOrNone(nullptr), -1);
    EXPECT_EQ(GetLayerType(layers[2]), cLayer::kTypeSequence);

    // A layer of another clip is not taken out of this one.
    cLayer stray(clip, 8, 8, cLayer::kTypeSequence);
    // The stray was built for this clip but never inserted. Unlinking hands it back and must leave
    // the links and the count alone.
    EXPECT_EQ(cMultiProject::UnlinkLayer(clip, &stray), &stray);
    EXPECT_EQ(clip->mLayerCount, 3);
    // A layer not in the list gives index 0, the same as the first layer, so 0 does not prove
    // membership.
    EXPECT_EQ(cMultiProject::GetLayerIndex(clip, &stray), 0);

    layers[2]->mSelected = 1;
    cLayer* taken = cMultiProject::UnlinkLayer(clip, layers[2]);
    // Unlinking also clears the selection mark, so a layer taken out does not stay selected.
    EXPECT_EQ(taken->mSelected, 0);
    EXPECT_EQ(clip->mLayerCount, 2);
    EXPECT_EQ(clip->LastLayer(), layers[1]);
    // An unlinked layer is no longer reached through the clip's list, so the caller has to delete
    // it. Deleting null is allowed.
    DeleteLayer(taken);
    DeleteLayer(nullptr);
}

TEST_F(LayerList, DisplayedFrameRange) {
    EXPECT_EQ(GetFirstDisplayedFrame(), 0); // no current clip
    cMultiProject* clip = CurrentClip(8, 8, 2);
    const std::vector<cLayer*> layers = Layers(clip);
    // The third layer has the widest range, -4 to 20, and is hidden first, so it shows in the
    // result only once its flag is cleared.
    const int32_t ranges[3][2] = {{3, 9}, {5, 6}, {-4, 20}};
    for (int32_t i = 0; i < 3; ++i) {
        layers[size_t(i)]->mFirstFrame = ranges[i][0];
        layers[size_t(i)]->mLastFrame = ranges[i][1];
    }
    clip->mCurrentLayer = layers[1];
    layers[2]->mFlags |= cLayer::kFlagHidden;
    // All-layers display: the displayed layers and the current layer, which is no longer pinned to frame 0.
    EXPECT_EQ(GetFirstDisplayedFrame(), 3);
    EXPECT_EQ(GetLastDisplayedFrame(), 9);
    layers[2]->mFlags = 0;
    EXPECT_EQ(GetFirstDisplayedFrame(), -4);
    EXPECT_EQ(GetLastDisplayedFrame(), 20);

    // With all-layers display off, only the current layer counts, giving 5 to 6.
    clip->mAllLayersDisplay = 0;
    EXPECT_EQ(clip->GetFirstDisplayedFrame(), 5);
    EXPECT_EQ(clip->GetLastDisplayedFrame(), 6);

    // A clip without a current layer shows the current clip's current layer.
    cMultiProject other(8, 8, u"other", 25.0, 1.0, 0, 0, nullptr);
    other.mCurrentLayer = nullptr;
    other.mAllLayersDisplay = 0;
    EXPECT_EQ(other.GetLastDisplayedFrame(), 6);
    other.mAllLayersDisplay = 1;
    other.FirstLayer()->mFirstFrame = 2;
    // The clip's first layer starts at 2, yet the range begins at 0: without a current layer,
    // frame 0 stays part of the all-layers range.
    EXPECT_EQ(other.GetFirstDisplayedFrame(), 0);
}

TEST_F(LayerList, MoveCurrentLayer) {
    struct cCase {
        // The position is a gap in the original order, counted before the layer is taken out.
        // Moving layer 0 to gap 2 puts it before layer 2, giving 1, 0, 2, 3; gap 4 is below the
        // last layer.
        int32_t from, position;
        int32_t result;
        std::vector<int32_t> order; // original positions, top first, after the move
    };
    const std::vector<cCase> cases = {
        {0, 2, 1, {1, 0, 2, 3}}, {0, 4, 1, {1, 2, 3, 0}}, {1, 2, 1, {0, 1, 2, 3}}, {1, 1, 1, {0, 1, 2, 3}},
        {3, 0, 1, {3, 0, 1, 2}}, {2, 1, 1, {0, 2, 1, 3}}, {0, 5, 0, {0, 1, 2, 3}}, {2, -1, 0, {0, 1, 2, 3}},
    };
    for (const cCase& c : cases) {
        cMultiProject* clip = CurrentClip(8, 8, 3);
        const std::vector<cLayer*> before = Layers(clip);
        clip->mCurrentLayer = before[c.from];
        clip->mCurrentFrame = 4;
        // Gaps 1 and 2 both border layer 1, so those moves succeed with 1 but change nothing. Gaps
        // 5 and -1 lie outside the range of 0 to 4 and give 0.
        EXPECT_EQ(MoveCurrentLayer(c.position, 2), c.result) << c.from << " to " << c.position;
        std::vector<cLayer*> expected;
        for (int32_t index : c.order) {
            expected.push_back(before[index]);
        }
        EXPECT_EQ(Layers(clip), expected) << c.from << " to " << c.position;
        EXPECT_EQ(clip->mLayerCount, 4);
        // Judged by the expected order, because a move that stays in place also returns 1.
        const bool moved = c.order != std::vector<int32_t>{0, 1, 2, 3};
        // The second argument shifts the layer and the current frame by 2, from 4 to 6 and from 0
        // to 2, but only when the layer really moves.
        EXPECT_EQ(clip->mCurrentFrame, moved ? 6 : 4);
        EXPECT_EQ(before[c.from]->mFirstFrame, moved ? 2 : 0);
        // Taken off the list before closing, so TearDown does not close it again.
        mClips.pop_back();
        cMultiProject::Close(clip);
    }
}

TEST_F(LayerList, ImageAtClipFrame) {
    cMultiProject* clip = CurrentClip(16, 16, 0);
    cLayer* layer = clip->mCurrentLayer;
    layer->mFirstFrame = 10;
    layer->mLastFrame = 10;
    cRGBABlock painted(16, 16);
    FillPixel(painted, kSampleB);
    ASSERT_EQ(layer->SetImage(painted, 10, nullptr), 1);
    // Past its only frame, 10, the layer goes on showing that image, so frames 11 and 12 have
    // something to show.
    layer->mPostBehaviour = cLayer::kBehaviourRepeat;

    cRGBABlock image(16, 16);
    // Filled with another colour, so a call that wrote nothing would be noticed.
    FillPixel(image, kSampleA);
    EXPECT_EQ(GetLayerImageAtFrame(nullptr, nullptr, 12, image), 1);
    EXPECT_EQ(image.At(5, 5), kSampleB);
    EXPECT_EQ(GetLayerEditImageAtFrame(clip, layer, 10, image), 1);
    EXPECT_EQ(image.At(5, 5), kSampleB);
    // Before the layer (no pre-behaviour) nothing is shown: the image is cleared.
    EXPECT_EQ(GetLayerImageAtFrame(clip, layer, 9, image), 1);
    EXPECT_EQ(image.At(5, 5), cRGBAPixel{});
    // An image of another size is left alone.
    cRGBABlock small(8, 8);
    FillPixel(small, kSampleA);
    EXPECT_EQ(GetLayerImageAtFrame(clip, layer, 10, small), 0);
    EXPECT_EQ(small.At(1, 1), kSampleA);
    // Blending refuses a size mismatch in the same way.
    EXPECT_EQ(BlendLayerImageAtFrame(clip, layer, 10, small, 1.0), 0);

    // Blending: nothing shown leaves the target; full opacity over transparent gives the layer's pixels.
    FillPixel(image, kSampleA);
    EXPECT_EQ(BlendLayerImageAtFrame(clip, layer, 9, image, 1.0), 1);
    EXPECT_EQ(image.At(0, 0), kSampleA);
    image.Clear();
    EXPECT_EQ(BlendLayerImageAtFrame(clip, layer, 11, image, 1.0), 1);
    EXPECT_EQ(image.At(15, 15), kSampleB);
    image.Clear();
    // At zero opacity the call still succeeds but adds nothing, so the cleared target stays
    // transparent.
    EXPECT_EQ(BlendLayerImageAtFrame(clip, layer, 11, image, 0.0), 1);
    EXPECT_EQ(image.At(15, 15), cRGBAPixel{});
}

// Rows of distinct colours, so a field swap shows.
cRGBABlock StripedImage(int32_t width, int32_t height) {
    cRGBABlock image(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Red is ten times the row number, so a row can be identified by its colour. The
            // product fits a byte up to row 25; the rows used here end at 5.
            image.At(x, y) = cRGBAPixel{uint8_t(y * 10), 0, 0, 255};
        }
    }
    return cRGBABlock::CopyConstruct(image);
}

TEST_F(LayerList, ReversedFramesOfInterlacedClipsSwapFields) {
    // An even height pairs all rows; the odd one leaves the last row without a partner below.
    for (int32_t height : {6, 5}) {
        // The final argument is the field order; a nonzero one makes the clip interlaced, which
        // the swap depends on.
        cMultiProject* clip = CurrentClip(4, height, 0, 1);
        cLayer* layer = clip->mCurrentLayer;
        ASSERT_TRUE(layer->AddExposures(0, 3)); // frames 0..3
        const cRGBABlock striped = StripedImage(4, height);
        ASSERT_EQ(layer->SetImage(striped, 0, nullptr), 1);
        // Frames 0 to 3 play forwards, then turn back at the end: frame 4 shows 2 and frame 5
        // shows 1. By frame 6 playback runs forwards again.
        layer->mPostBehaviour = cLayer::kBehaviourPingPong;

        // Frame 4 plays frame 2 backwards.
        cRGBABlock image(4, height);
        EXPECT_EQ(GetLayerImageAtFrame(clip, layer, 4, image), 1);
        // Rows swap within pairs: 0 with 1, 2 with 3, 4 with 5. At height 5, row 4 has no row 5 to
        // take from and uses row 3, so row 3 appears twice.
        const std::vector<int32_t> partner =
            height == 6 ? std::vector<int32_t>{1, 0, 3, 2, 5, 4} : std::vector<int32_t>{1, 0, 3, 2, 3};
        for (int32_t y = 0; y < height; ++y) {
            EXPECT_EQ(image.At(2, y), striped.At(2, partner[y])) << "height " << height << " row " << y;
        }
        image.Clear();
        // The target is cleared first, so at full opacity the blend must give the same swapped
        // rows as the plain read.
        EXPECT_EQ(BlendLayerImageAtFrame(clip, layer, 4, image, 1.0), 1);
        for (int32_t y = 0; y < height; ++y) {
            EXPECT_EQ(image.At(0, y), striped.At(0, partner[y])) << "height " << height << " row " << y;
        }
        // Played forwards, the rows stay.
        EXPECT_EQ(GetLayerImageAtFrame(clip, layer, 6, image), 1);
        EXPECT_EQ(image.At(0, 1), striped.At(0, 1));
        mClips.pop_back();
        cMultiProject::Close(clip);
    }
}

TEST_F(LayerList, SelectionChangesAreUndoable) {
    // The clip is given this local storyboard, whose undo history the test reads. Because the
    // storyboard dies with the test body, the clip is closed at the end of the body and not left
    // to TearDown.
    cStoryboard storyboard(16, 16, 25.0, 1.0, 0, 0);
    mClips.push_back(new cMultiProject(16, 16, u"clip", 25.0, 1.0, 0, 0, &storyboard));
    cMultiProject* clip = mClips.back();
    cLayer* top = clip->mCurrentLayer;
    auto* bottom = new cLayer(clip, 16, 16, cLayer::kTypeSequence);
    cMultiProject::InsertLayerAfter(clip, top, bottom);
    cRGBABlock painted(16, 16);
    FillPixel(painted, kSampleB);
    ASSERT_EQ(bottom->SetImage(painted, 0, nullptr), 1);
    ASSERT_EQ(MakeProjectCurrent(clip->mId), clip->mId);
    cUndoHistory* history = storyboard.GetUndoHistory();
    ASSERT_NE(history, nullptr);

    // The current layer and frame again: no entry.
    EXPECT_EQ(SelectLayerAndFrame(top, 0), 1);
    EXPECT_EQ(history->GetUndoList().Count(), 0);

    EXPECT_EQ(SelectLayerAndFrame(bottom, 0), 1);
    EXPECT_EQ(clip->mCurrentLayer, bottom);
    // Selecting a layer loads its picture into the current image, not just the pointer and frame.
    EXPECT_EQ(GetCurrentImage()->At(3, 3), kSampleB);
    EXPECT_EQ(history->GetUndoList().Count(), 1);
    // A frame on which the layer shows nothing still becomes current, with a cleared image.
    EXPECT_EQ(SelectFrame(3), 0);
    EXPECT_EQ(clip->mCurrentFrame, 3);
    EXPECT_EQ(GetCurrentImage()->At(3, 3), cRGBAPixel{});

    // The run of selection changes undoes in one step.
    EXPECT_EQ(history->GetUndoList().Count(), 1);
    EXPECT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(clip->mCurrentLayer, top);
    EXPECT_EQ(clip->mCurrentFrame, 0);
    // Redo goes straight to the end of the run, bottom at frame 3, without stopping at bottom at
    // frame 0.
    EXPECT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(clip->mCurrentLayer, bottom);
    EXPECT_EQ(clip->mCurrentFrame, 3);

    // Null and foreign layers are refused.
    cLayer stray(clip, 16, 16, cLayer::kTypeSequence);
    EXPECT_EQ(SelectLayerAndFrame(nullptr, 0), 0);
    // The stray names this clip as its owner but is not in its list, so it must be refused and the
    // selection kept.
    EXPECT_EQ(SelectLayerAndFrame(&stray, 0), 0);
    EXPECT_EQ(clip->mCurrentLayer, bottom);
    mClips.pop_back();
    cMultiProject::Close(clip);
}

TEST_F(LayerList, ThumbnailImageIsMadeOnceAndReused) {
    cMultiProject* clip = CurrentClip(200, 100, 0);
    cLayer* layer = clip->mCurrentLayer;
    ASSERT_TRUE(layer->AddExposures(0, 2));
    cRGBABlock painted(200, 100);
    FillPixel(painted, kSampleB);
    ASSERT_EQ(layer->SetImage(painted, 0, nullptr), 1);
    // Frame 50 lies past the layer's frames 0 to 2, and a thumbnail is still made.
    cRGBABlock* thumbnail = GetLayerThumbnail(nullptr, nullptr, 50);
    ASSERT_NE(thumbnail, nullptr);
    // The 200 by 100 image is scaled to a width of 96 with its proportions kept: 100 * 96 / 200 =
    // 48.
    EXPECT_EQ(thumbnail->Width(), 96);
    EXPECT_EQ(thumbnail->Height(), 48);
    EXPECT_EQ(thumbnail->At(48, 24).a, 255);
    // The same pointer comes back for another frame outside the layer, so the stored thumbnail is
    // reused and not made for each frame.
    EXPECT_EQ(GetLayerThumbnail(clip, layer, -4), thumbnail);
}

// Takes the place of the popup menu: it keeps what was offered, inspects the icons during the call
// and answers with a preset choice.
class cMenuRecorder : public nToolkit::cToolkitHooks {
public:
    int32_t ShowPopupMenu(const cWStringList& shownNames, const cPointerArray& shownIcons, int32_t checked) override {
        ++menus;
        names = shownNames;
        checkedEntry = checked;
        // Starts true and is cleared by a missing icon or by one pixel that is not fully opaque.
        // With no icons it would stay true, so the width is recorded as well.
        iconsOpaque = true;
        iconWidth = 0;
        for (int32_t i = 0; i < shownIcons.Count(); ++i) {
            const auto* icon = static_cast<const cRGBABlock*>(shownIcons[i]);
            if (icon == nullptr) {
                iconsOpaque = false;
                continue;
            }
            iconWidth = icon->Width();
            for (int32_t y = 0; y < icon->Height(); ++y) {
                for (int32_t x = 0; x < icon->Width(); ++x) {
                    iconsOpaque = iconsOpaque && icon->At(x, y).a == 255;
                }
            }
        }
        return choice;
    }

    int32_t menus = 0;
    cWStringList names;
    // A value of -2 cannot be a list position, so it marks that no menu has been shown yet.
    int32_t checkedEntry = -2;
    bool iconsOpaque = false;
    int32_t iconWidth = 0;
    // An index into the offered names; -1 means the menu was dismissed.
    int32_t choice = -1;
};

TEST_F(LayerList, PickLayerAtPoint) {
    cMultiProject* clip = CurrentClip(16, 16, 4);
    const std::vector<cLayer*> layers = Layers(clip);
    layers[0]->mName = cWString(u"ink");
    // Stores a transparent image with a single painted pixel, so each layer can be hit at one
    // point only.
    auto paintAt = [](cLayer* layer, int32_t x, int32_t y, cRGBAPixel pixel) {
        cRGBABlock image(16, 16);
        image.At(x, y) = pixel;
        ASSERT_EQ(layer->SetImage(image, 0, nullptr), 1);
    };
    // The current layer is read from the current image.
    GetCurrentImage()->At(2, 2) = kSampleB;
    // Alpha 11 here counts as a hit, while alpha 10 on layers[4] does not, which fixes the
    // threshold between them.
    paintAt(layers[1], 5, 5, cRGBAPixel{11, 11, 11, 11});
    layers[1]->mName = cWString(u"faint");
    paintAt(layers[2], 2, 2, kSampleB);
    layers[2]->mFlags = cLayer::kFlagHidden;
    paintAt(layers[3], 2, 2, kSampleB);
    layers[3]->mFlags = cLayer::kFlagLocked;
    paintAt(layers[4], 2, 2, cRGBAPixel{10, 10, 10, 10});
    cMenuRecorder menu;
    nToolkit::InstallHooks(&menu);

    EXPECT_EQ(PickLayerAtPoint(5, 5), layers[1]);
    EXPECT_EQ(PickLayerAtPoint(2, 2), layers[0]); // alpha 10 is no hit; hidden and locked layers are skipped
    EXPECT_EQ(PickLayerAtPoint(9, 9), nullptr);
    // Valid coordinates are 0 to 15; points outside the image give null and must not be read.
    EXPECT_EQ(PickLayerAtPoint(-1, 0), nullptr);
    EXPECT_EQ(PickLayerAtPoint(0, 16), nullptr);
    // With one hit or none there is nothing to choose, so no menu may appear.
    EXPECT_EQ(menu.menus, 0);

    // Two hits: the user chooses.
    paintAt(layers[4], 2, 2, cRGBAPixel{0, 0, 40, 40});
    menu.choice = 1;
    // Hits are offered top first, so entry 0 is "ink" and choice 1 is layers[4]. The two skipped
    // layers take no entry.
    EXPECT_EQ(PickLayerAtPoint(2, 2), layers[4]);
    EXPECT_EQ(menu.menus, 1);
    ASSERT_EQ(menu.names.Count(), 2);
    EXPECT_EQ(menu.names[0], cWString(u"ink"));
    // The current layer's entry carries the check mark.
    EXPECT_EQ(menu.checkedEntry, 0);
    EXPECT_TRUE(menu.iconsOpaque);
    EXPECT_EQ(menu.iconWidth, 48);
    menu.choice = -1;
    // A dismissed menu picks nothing; it does not fall back to the topmost hit.
    EXPECT_EQ(PickLayerAtPoint(2, 2), nullptr);
    // The recorder is local to this test, so its pointer has to be removed before it goes.
    nToolkit::InstallHooks(nullptr);
}

TEST_F(LayerList, SuspendedLayerPanelRefreshesCollapse) {
    cPanelRecorder panels;
    nMainWindow::InstallHooks(&panels);
    RefreshLayerPanel(false);
    EXPECT_EQ(panels.redraws, 1);

    // Suspensions nest: after two of them the first resume must still hold the refresh back, and
    // only the second lets it through.
    SuspendLayerPanelRefresh();
    SuspendLayerPanelRefresh();
    for (int32_t i = 0; i < 3; ++i) {
        RefreshLayerPanel(false);
    }
    ResumeLayerPanelRefresh();
    EXPECT_EQ(panels.redraws, 1);
    ResumeLayerPanelRefresh();
    // Three requests made while suspended end in a single redraw, taking the count from 1 to 2.
    EXPECT_EQ(panels.redraws, 2);

    // A suspension with no request ends without a refresh; an extra resume changes nothing.
    SuspendLayerPanelRefresh();
    ResumeLayerPanelRefresh();
    // There is no suspension left to end here. The refresh that follows still redraws at once, so
    // the surplus resume has not upset the nesting count.
    ResumeLayerPanelRefresh();
    EXPECT_EQ(panels.redraws, 2);
    RefreshLayerPanel(true);
    EXPECT_EQ(panels.redraws, 3);
    nMainWindow::InstallHooks(nullptr);
}

TEST_F(LayerList, RefreshStepsReloadTheCurrentImage) {
    cMultiProject* clip = CurrentClip(16, 16, 0);
    cRGBABlock painted(16, 16);
    FillPixel(painted, kSampleA);
    ASSERT_EQ(clip->mCurrentLayer->SetImage(painted, 0, nullptr), 1);
    // Storing an image in the layer does not touch the current image, which stays empty until the
    // frame is loaded again.
    EXPECT_EQ(GetCurrentImage()->At(0, 0), cRGBAPixel{});
    SetCurrentImageIndex(0, 0);
    EXPECT_EQ(GetCurrentImage()->At(0, 0), kSampleA);
    // Loading fills the saved copy along with the current image, so the two start out equal.
    EXPECT_EQ(GetSavedCurrentImage()->At(0, 0), kSampleA);
    EXPECT_EQ(RefreshCurrentImage(true), 1);
    RenameCurrentClip(cWString(u"renamed"));
    EXPECT_EQ(clip->mName, cWString(u"renamed"));
}

} // namespace
