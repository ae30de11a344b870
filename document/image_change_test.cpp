/*
 * Exercises saving a painted change and undoing and redoing it, comparing images pixel by pixel.
 * The usual path is that a stroke paints the current image and marks its tiles, SaveImageForUndo
 * stores them into the layer and pushes a record, and undo and redo then swap the two versions.
 * The layer is read apart from the current image, so each can be checked on its own. Within a test
 * both clips share one document and one history. Order matters: a change must be marked before it
 * is saved, and records are cleared before the layer they refer to is deleted.
 */
#include "document/image_change.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "document/document.h"
#include "document/image_list.h"
#include "document/image_tiles.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/layer_test_constants.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {


// Paints a filled rectangle into an image.
void PaintRect(cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, cRGBAPixel pixel) {
    // Both corners are inclusive and must be ordered and inside the image: nothing is clamped
    // here, and a reversed pair paints nothing. MarkDirtyTiles accepts corners in any order, so a
    // stroke with swapped corners would mark tiles without painting them.
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x)
            image.At(x, y) = pixel;
    }
}

// One document with two clips of 200 x 200; the first is current.
class ImageChange : public cClipTest {
protected:
    void SetUp() override {
        // A fatal assertion inside a helper ends only that helper; the macro makes SetUp stop here
        // as well, before the second clip is built on a missing document.
        ASSERT_NO_FATAL_FAILURE(OpenDocument(200, 200, u"one"));
        mOther = new cMultiProject(200, 200, cWString(u"two"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(GetCurrentImage(), nullptr);
    }

    void TearDown() override {
        // Switched off first, so that a test that ended early with faults still on cannot affect
        // the closing of the clips or the next test.
        SetTileNodeFaultsForTesting(0);
        cMultiProject::Close(mClip);
        mClip = nullptr;
        cMultiProject::Close(mOther);
        cClipTest::TearDown();
    }

    // Paints a stroke into the current image and marks its tiles, as a tool does.
    void Stroke(int32_t x0, int32_t y0, int32_t x1, int32_t y1, cRGBAPixel pixel) {
        PaintRect(*GetCurrentImage(), x0, y0, x1, y1, pixel);
        // Painting alone is invisible to the save, which goes by the dirty map. Without this call
        // the stroke would stay in the current image and never reach the layer.
        MarkDirtyTiles(x0, y0, x1, y1);
    }

    // Reads frame 0 from the layer itself, the clip's current layer when none is given, into a new
    // image the caller owns. Later strokes and undos therefore cannot alter a snapshot taken
    // earlier.
    std::unique_ptr<cRGBABlock> LayerImage(cMultiProject* clip, cLayer* layer = nullptr) {
        auto image = std::make_unique<cRGBABlock>(200, 200);
        (layer ? layer : clip->mCurrentLayer)->GetEditImage(*image, 0);
        return image;
    }

    cMultiProject* mOther = nullptr;
};

// Compares the map tile by tile with an expected index list. 200 pixels need 4 tiles of 64 each
// way, so tile index = row * 4 + column.
TEST_F(ImageChange, MarkDirtyTilesCoversTheRectangle) {
    struct cCase {
        const char* name;
        int32_t x0, y0, x1, y1;
        std::vector<int32_t> marked; // tile indices, 4 across
        int32_t count;
    };
    // In the first case x runs from 5 to 70, columns 0 to 1, and y from 10 to 130, rows 0 to 2,
    // giving 0, 1, 4, 5, 8 and 9. In the third, 190 / 64 = 2, so columns and rows 2 to 3 are
    // marked. In the last, 256 / 64 = 4 is one past column 3.
    const std::vector<cCase> cases = {
        {"corners in any order", 70, 10, 5, 130, {0, 1, 4, 5, 8, 9}, 1},
        {"all negative", -70, -10, -5, -130, {}, 0},
        {"clamped at the far edges", 190, 190, 500, 500, {10, 11, 14, 15}, 1},
        {"left on the edge counts but marks nothing", 256, 0, 300, 10, {}, 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must start from an empty map and a count of 0, or the marks of the previous
        // case would add up.
        ClearDirtyTiles();
        MarkDirtyTiles(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(mClip->mDirtyTileCount, c.count);
        std::vector<int32_t> marked;
        for (int32_t i = 0; i < mClip->mTilesAcross * mClip->mTilesDown; ++i) {
            if (mClip->mDirtyTiles[i])
                marked.push_back(i);
        }
        EXPECT_EQ(marked, c.marked);
    }
    ClearDirtyTiles();
}

TEST_F(ImageChange, UndoAndRedoSwapTheImagesExactly) {
    const auto before = LayerImage(mClip);
    Stroke(10, 10, 80, 80, kRedPixel);
    cRGBABlock painted(200, 200);
    // The current image is rewritten by undo and redo, so the expected pixels need a copy of their
    // own.
    cRGBABlock::CopyIfSameSize(GetCurrentImage(), &painted);

    ASSERT_EQ(cMultiProject::SaveImageForUndo(mClip), 0);
    EXPECT_EQ(mClip->mDirtyTileCount, 0);
    // One save advances the change counter by one, however many tiles the stroke touched.
    EXPECT_EQ(History().GetChangeCounter(), 1);
    EXPECT_TRUE(SamePixels(*LayerImage(mClip), painted));
    EXPECT_EQ(History().GetUndoImages()->Count(), 1);

    // Each swap leaves the other version in the record. The second round shows that the first undo
    // and redo put both versions back where the next pair expects them.
    for (int32_t round = 0; round < 2; ++round) {
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_TRUE(SamePixels(*LayerImage(mClip), *before));
        EXPECT_TRUE(SamePixels(*GetCurrentImage(), *before));
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_TRUE(SamePixels(*LayerImage(mClip), painted));
        EXPECT_TRUE(SamePixels(*GetCurrentImage(), painted));
    }
    // The record holds the old image again; freeing it empties the store.
    History().Clear();
    EXPECT_EQ(History().GetUndoImages()->Count(), 0);
}

// A record measures exactly the store entries its copies went to, whatever was pushed, undone or freed around it.
TEST_F(ImageChange, RecordSizesAreTheirStoreEntriesSizes) {
    cImageList* store = History().GetUndoImages();
    // Gathers the size each record reports from both lists, then compares the sum with the store's
    // total. A copy that leaked, or one freed too early, would make the counts or the sums differ.
    auto check = [&](int32_t expectedRecords) {
        std::vector<int64_t> recorded;
        for (cIntrusiveList* list : {&History().GetUndoList(), &History().GetRedoList()}) {
            for (cIntrusiveNode* node = list->Head(); node; node = node->next) {
                // The list links are the nodes themselves, so the cast relies on the node lying at
                // the very start of cUndoRecord.
                auto* record = reinterpret_cast<cUndoRecord*>(node);
                recorded.push_back(record->size(record->object));
            }
        }
        ASSERT_EQ(int32_t(recorded.size()), expectedRecords);
        ASSERT_EQ(store->Count(), expectedRecords);
        // Each record has one copy; the undo list holds the older records, the redo list the newest undone first.
        int64_t sum = 0;
        for (int64_t size : recorded)
            sum += size;
        // Index -1 asks the store for the total of its entries; an index from 0 up asks for one
        // entry.
        EXPECT_EQ(sum, store->MemorySize(-1));
        int64_t largest = 0;
        for (int32_t i = 0; i < store->Count(); ++i)
            largest = std::max(largest, store->MemorySize(i));
        EXPECT_EQ(largest > 0, expectedRecords > 1); // the first copy is of the empty image
    };
    const cRGBAPixel colours[] = {kRedPixel, kGreenPixel, kBluePixel};
    for (int32_t i = 0; i < 9; ++i) {
        // The strokes overlap and shift, so successive copies cover different tiles. The last one,
        // i = 8, spans x 80 to 150 and y 40 to 130, still inside the clip.
        Stroke(10 * i, 5 * i, 10 * i + 70, 5 * i + 90, colours[i % 3]);
        ASSERT_EQ(cMultiProject::SaveImageForUndo(mClip), 0);
    }
    check(9);
    ASSERT_EQ(UndoLastChange(), 1);
    ASSERT_EQ(UndoLastChange(), 1);
    ASSERT_EQ(RedoLastChange(), 1);
    // Two undos and one redo leave 8 records to undo and 1 to redo. Undone records keep their
    // copies, so the total is still 9.
    check(9);
    // A new change frees the undone record and its copy.
    Stroke(0, 0, 199, 199, kGreenPixel);
    ASSERT_EQ(cMultiProject::SaveImageForUndo(mClip), 0);
    // The new change drops the 1 record waiting for redo and adds its own: 8 + 1 = 9 again.
    check(9);
    History().Clear();
    check(0);
}

TEST_F(ImageChange, NothingDirtyOrNotEditableRecordsNothing) {
    EXPECT_EQ(cMultiProject::SaveImageForUndo(mClip), 0);
    EXPECT_FALSE(CanUndo());

    // On a locked layer the save still returns 0, but it throws the marks away instead of keeping
    // them as a failed store does. The stroke is therefore not saved later, once the layer is
    // unlocked.
    mClip->mCurrentLayer->mFlags |= cLayer::kFlagLocked;
    Stroke(0, 0, 10, 10, kRedPixel);
    EXPECT_EQ(cMultiProject::SaveImageForUndo(mClip), 0);
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(mClip->mDirtyTileCount, 0);
    EXPECT_EQ(mClip->mDirtyTiles[0], 0);
    mClip->mCurrentLayer->mFlags &= ~cLayer::kFlagLocked;
}

// The history belongs to the document, not to a clip, so undo must find the clip from the record
// and not from what is current.
TEST_F(ImageChange, UndoAfterAClipSwitchRestoresTheClipThatChanged) {
    const auto before = LayerImage(mClip);
    Stroke(0, 0, 63, 63, kRedPixel);
    ASSERT_EQ(cMultiProject::SaveImageForUndo(mClip), 0);
    cRGBABlock painted(200, 200);
    cRGBABlock::CopyIfSameSize(LayerImage(mClip).get(), &painted);

    // Same document, other clip: its layer must not receive the first clip's image.
    ASSERT_NE(MakeProjectCurrent(mOther->mId), 0u);
    Stroke(100, 100, 120, 120, kBluePixel);
    ASSERT_EQ(cMultiProject::SaveImageForUndo(mOther), 0);
    cRGBABlock otherPainted(200, 200);
    cRGBABlock::CopyIfSameSize(LayerImage(mOther).get(), &otherPainted);

    ASSERT_EQ(UndoLastChange(), 1); // the blue stroke
    ASSERT_EQ(UndoLastChange(), 1); // the red stroke, of the other clip
    EXPECT_TRUE(SamePixels(*LayerImage(mClip), *before));
    // Both layers start out empty, so the first clip's snapshot also serves as the expected start
    // image of the other clip.
    EXPECT_TRUE(SamePixels(*LayerImage(mOther), *before));
    // Redo runs oldest first: the red stroke comes back while the other clip, although current,
    // must stay unchanged.
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_TRUE(SamePixels(*LayerImage(mClip), painted));
    EXPECT_TRUE(SamePixels(*LayerImage(mOther), *before));
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_TRUE(SamePixels(*LayerImage(mOther), otherPainted));
    EXPECT_TRUE(SamePixels(*GetCurrentImage(), otherPainted));
}

TEST_F(ImageChange, FailedStoreKeepsTheStrokeAndPushesNothing) {
    const auto before = LayerImage(mClip);
    Stroke(10, 10, 100, 100, kRedPixel);
    cRGBABlock painted(200, 200);
    cRGBABlock::CopyIfSameSize(GetCurrentImage(), &painted);
    // The map is copied by value, because the check after the failure needs its state from before
    // the save.
    std::vector<uint8_t> dirty(mClip->mDirtyTiles, mClip->mDirtyTiles + mClip->mTilesAcross * mClip->mTilesDown);

    // With -1 the faults last until they are reset with 0, so both the save and the direct commit
    // below fail.
    SetTileNodeFaultsForTesting(-1);
    EXPECT_EQ(cMultiProject::SaveImageForUndo(mClip), kImageChangeStoreFailed);
    EXPECT_EQ(mClip->CommitCurrentImage(0), kImageChangeStoreFailed);
    SetTileNodeFaultsForTesting(0);
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(History().GetChangeCounter(), 0);
    EXPECT_EQ(History().GetUndoImages()->Count(), 0);
    // The count is of changes, not tiles: this one stroke covers columns and rows 0 to 1, which is
    // 4 tiles.
    EXPECT_EQ(mClip->mDirtyTileCount, 1);
    EXPECT_EQ(std::vector<uint8_t>(mClip->mDirtyTiles, mClip->mDirtyTiles + dirty.size()), dirty);
    EXPECT_TRUE(SamePixels(*LayerImage(mClip), *before));
    EXPECT_TRUE(SamePixels(*GetCurrentImage(), painted));

    // The next save stores the kept stroke with its undo record.
    ASSERT_EQ(cMultiProject::SaveImageForUndo(mClip), 0);
    EXPECT_TRUE(SamePixels(*LayerImage(mClip), painted));
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(SamePixels(*LayerImage(mClip), *before));
}

// No save is called here. EndUndoGroup has to save the pending stroke before it closes the group;
// otherwise the group would lack the stroke and undoing it would not restore the layer.
TEST_F(ImageChange, ClosingAGroupSavesThePendingStrokeIntoIt) {
    const auto before = LayerImage(mClip);
    ASSERT_EQ(BeginUndoGroup(), 1);
    Stroke(0, 0, 30, 30, kRedPixel);
    EXPECT_EQ(EndUndoGroup(cWString(u"script")), 1);
    ASSERT_EQ(History().GetUndoList().Count(), 1);
    cUndoRecord* group = GetNthNewestUndoRecord(0);
    ASSERT_TRUE(IsUndoGroupRecord(group));
    EXPECT_NE(GetUndoGroupMember(group, 0), nullptr);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(SamePixels(*LayerImage(mClip), *before));
}

TEST_F(ImageChange, LayerVariantChangesTheGivenLayer) {
    auto* layer = new cLayer(mClip, 200, 200, cLayer::kTypeSequence);
    ASSERT_NE(cMultiProject::InsertLayerAfter(mClip, mClip->mCurrentLayer, layer), nullptr);
    const auto before = LayerImage(mClip, layer);
    cRGBABlock image(200, 200);
    PaintRect(image, 64, 64, 127, 127, kBluePixel);
    // The pixels come from the image passed in, but which tiles to store still comes from the
    // clip's map. The rectangle from 64 to 127 is exactly tile 1 * 4 + 1 = 5.
    MarkDirtyTiles(64, 64, 127, 127);

    ASSERT_EQ(cLayer::SaveImageForUndo(layer, 0, image), 0);
    EXPECT_TRUE(SamePixels(*LayerImage(mClip, layer), image));
    EXPECT_TRUE(SamePixels(*LayerImage(mClip), *before)); // the current layer is untouched
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(SamePixels(*LayerImage(mClip, layer), *before));
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_TRUE(SamePixels(*LayerImage(mClip, layer), image));
}

TEST_F(ImageChange, ScribbleResultIsSavedAndSwappedAtTheLayersOwnPosition) {
    auto* layer = new cLayer(mClip, 200, 200, cLayer::kTypeScribbles);
    ASSERT_NE(cMultiProject::InsertLayerAfter(mClip, mClip->mCurrentLayer, layer), nullptr);
    layer->InsertEmptyFrame(0);
    layer->InsertEmptyFrame(1);
    // Moves the three frames from 0 to 2 to 5 to 7, so that a frame number and a position in the
    // results list differ. Frame 7 is position 7 - 5 = 2; using 7 directly would miss the list of
    // 3.
    layer->mFirstFrame += 5;
    layer->mLastFrame += 5;
    cImageList* results = layer->GetScribbleImages();
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->Count(), 3);
    cRGBABlock result(200, 200);
    for (int32_t k = 0; k < 3; ++k) {
        // Each result gets its own shade, 0, 40 or 80, so that an entry swapped at the wrong
        // position shows.
        FillPixel(result, cRGBAPixel{uint8_t(40 * k), 0, 0, 255});
        ASSERT_EQ(results->SetImage(result, k), 1);
    }
    const cGUID saved = results->GetContentAUID(2);
    const cGUID first = results->GetContentAUID(0);
    mClip->mCurrentLayer = layer;
    mClip->mCurrentFrame = 7;

    Stroke(0, 0, 20, 20, kRedPixel);
    ASSERT_EQ(cMultiProject::SaveImageForUndo(mClip), 0);
    // Two copies for one stroke: the layer's image and the scribble result at the current frame.
    EXPECT_EQ(History().GetUndoImages()->Count(), 2);
    // The scribbles machinery recomputes the result at frame 7.
    FillPixel(result, kBluePixel);
    ASSERT_EQ(results->SetImage(result, 2), 1);
    const cGUID recomputed = results->GetContentAUID(2);

    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(results->GetContentAUID(2), saved);
    EXPECT_EQ(results->GetContentAUID(0), first);
    // The undo took the recomputed result into the record, so redo must bring back that one and
    // not the result present when the stroke was saved.
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(results->GetContentAUID(2), recomputed);
}

// Where a saved change lands on a Sequence layer with exposures, and that undo and redo swap exactly that entry.
TEST_F(ImageChange, SavedChangeLandsWhereTheStoreWritesAndUndoSwapsIt) {
    // Drawing A (green) at frame 0 with two exposures after it.
    auto drawingAndTwoExposures = [](cLayer* layer) {
        cRGBABlock drawing(200, 200);
        FillPixel(drawing, kGreenPixel);
        ASSERT_EQ(layer->SetImage(drawing, 0, nullptr), 1);
        ASSERT_TRUE(layer->AddExposures(0, 2));
    };
    struct cCase {
        const char* name;
        std::function<void(cLayer*)> build;
        bool autoBreak;
        int32_t paintedFrame;
        std::vector<bool> changed; // per frame: shows the stroke after the save
    };
    // With the switch off, painting at frame 2 changes the drawing at frame 0, which all three
    // frames show. With it on, frame 2 gets its own drawing and frames 0 and 1 stay green. In the
    // last case the exposures start at frame 3 and repeat every 3, so frame 6 shows drawing (6 -
    // 3) % 3 = 0, which frames 0 and 3 show too.
    const std::vector<cCase> cases = {
        {"switch off: the instance's drawing changes", drawingAndTwoExposures, false, 2, {true, true, true}},
        {"switch on: the exposure becomes a drawing", drawingAndTwoExposures, true, 2, {false, false, true}},
        {"switch off, no drawing before: the first frame",
         [&](cLayer* layer) {
             drawingAndTwoExposures(layer);
             layer->MakeExposure(0);
         },
         false,
         2,
         {true, true, true}},
        // Drawings A B C, then exposures cycling through them (count 3, repeat): A B C A. The exposure at frame 6
        // shows A, so painting there changes A, wherever A is shown.
        {"switch off, repeating exposures: the drawing shown",
         [](cLayer* layer) {
             cRGBABlock drawing(200, 200);
             for (int32_t f = 0; f < 3; ++f) {
                 if (f > 0) {
                     ASSERT_TRUE(layer->InsertEmptyFrame(f - 1));
                 }
                 FillPixel(drawing, cRGBAPixel{uint8_t(60 * f), 200, 0, 255});
                 ASSERT_EQ(layer->SetImage(drawing, f, nullptr), 1);
             }
             ASSERT_TRUE(layer->AddExposures(2, 4));
             layer->SetInstanceCount(3, 3);
             layer->SetInstanceMode(3, 1);
         },
         false,
         6,
         {true, false, false, true, false, false, true}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* layer = new cLayer(mClip, 200, 200, cLayer::kTypeSequence);
        ASSERT_NE(cMultiProject::InsertLayerAfter(mClip, nullptr, layer), nullptr);
        c.build(layer);
        const int32_t frameCount = int32_t(c.changed.size());
        ASSERT_EQ(layer->mLastFrame, frameCount - 1);
        layer->SetAutoBreakInstance(c.autoBreak);
        mClip->mCurrentLayer = layer;
        mClip->mCurrentFrame = c.paintedFrame;
        // Layer and frame were set directly on the clip, so the current image must be loaded
        // again. Otherwise the stroke would go over pixels of the layer shown before.
        LoadCurrentImageBuffer();

        // Takes what every frame shows, exposures included, so a change that lands on one drawing
        // is seen at each frame that repeats it.
        auto frames = [&] {
            std::vector<std::unique_ptr<cRGBABlock>> shown;
            for (int32_t f = 0; f < frameCount; ++f) {
                shown.push_back(std::make_unique<cRGBABlock>(200, 200));
                layer->GetImage(*shown.back(), f);
            }
            return shown;
        };
        auto same = [](const auto& a, const auto& b) {
            for (size_t i = 0; i < a.size(); ++i) {
                if (!SamePixels(*a[i], *b[i]))
                    return false;
            }
            return true;
        };
        const auto before = frames();
        Stroke(0, 0, 40, 40, kRedPixel);
        ASSERT_EQ(cMultiProject::SaveImageForUndo(mClip), 0);
        const auto after = frames();
        // Pixel (20, 20) lies inside the stroke, and no drawing built above is red, so red there
        // means the frame shows the stroke.
        for (int32_t f = 0; f < frameCount; ++f)
            EXPECT_EQ(after[size_t(f)]->At(20, 20) == kRedPixel, c.changed[size_t(f)]) << "frame " << f;

        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_TRUE(same(frames(), before));
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_TRUE(same(frames(), after));

        // The records refer to this layer, so they go first; then the clip is pointed at another
        // layer, and only then is this one unlinked and deleted.
        History().Clear();
        mClip->mCurrentLayer = mClip->LastLayer();
        mClip->mCurrentFrame = 0;
        DeleteLayer(cMultiProject::UnlinkLayer(mClip, layer));
    }
}

// The record's name comes from the tool framework; the video output hears of changes to the current image only.
class cToolAndOutputRecorder : public nTools::cToolHooks, public nComposition::cCompositionHooks {
public:
    cWString GetCurrentShapeName() override { return cWString(u"Line"); }
    cWString GetCurrentToolDisplayName() override { return cWString(u"Pencil"); }
    int32_t GetCurrentToolKind() override { return kind; }
    void InvalidateVideoOutput(cMultiProject* clip) override { invalidated.push_back(clip); }

    int32_t kind = 0;
    std::vector<cMultiProject*> invalidated;
};

// Installs the recorder and a text lookup for the life of a test, so that a failing assertion leaves no hook behind.
struct cScopedRecorder {
    // Keeps no copy of the recorder, only installs its address, so the recorder must be declared
    // before this object and so outlive it.
    cScopedRecorder(cToolAndOutputRecorder& recorder, nBase::nUserInteraction::tLocalizedTextHook texts) {
        nTools::InstallHooks(&recorder);
        nComposition::InstallHooks(&recorder);
        nBase::nUserInteraction::SetLocalizedTextHook(texts);
    }
    ~cScopedRecorder() {
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        nComposition::InstallHooks(nullptr);
        nTools::InstallHooks(nullptr);
    }
};

const cWString& GroupChangeText(uint32_t id) {
    // The result is returned by reference, so both texts are static and stay valid after the call.
    static const cWString text(u"Change in group");
    static const cWString none;
    return id == 23382 ? text : none;
}

TEST_F(ImageChange, RecordNameAndVideoOutputGoThroughTheNeighbours) {
    cToolAndOutputRecorder recorder;
    const cScopedRecorder installed(recorder, GroupChangeText);

    struct cCase {
        const char* name;
        int32_t kind;
        bool inGroup;
        const char16_t* recorded;
    };
    // Outside a group the name is shape, space, tool, and kind 1001 leaves the tool out. Inside a
    // group the looked-up text replaces both.
    const std::vector<cCase> cases = {
        {"shape and tool", 0, false, u"Line Pencil"},
        {"a tool of kind 1001 adds no name", 1001, false, u"Line"},
        {"inside a group", 0, true, u"Change in group"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.kind = c.kind;
        recorder.invalidated.clear();
        if (c.inGroup) {
            ASSERT_EQ(BeginUndoGroup(), 1);
        }
        Stroke(0, 0, 10, 10, kRedPixel);
        ASSERT_EQ(cMultiProject::SaveImageForUndo(mClip), 0);
        if (c.inGroup) {
            ASSERT_EQ(EndUndoGroup(cWString(u"group")), 1);
        }
        cUndoRecord* record = GetNthNewestUndoRecord(0);
        // Closing the group leaves the group record as the newest, with the image change as its
        // member 0.
        if (c.inGroup)
            record = GetUndoGroupMember(record, 0);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->name, c.recorded);
        // Comparing the whole list also shows that the clip was reported exactly once per save,
        // including when a group was closed afterwards.
        EXPECT_EQ(recorder.invalidated, std::vector<cMultiProject*>{mClip});
    }

    // A change of another layer than the current one is not the video output's business.
    auto* layer = new cLayer(mClip, 200, 200, cLayer::kTypeSequence);
    ASSERT_NE(cMultiProject::InsertLayerAfter(mClip, mClip->mCurrentLayer, layer), nullptr);
    recorder.invalidated.clear();
    cRGBABlock image(200, 200);
    // Without a marked tile the save would have nothing to do, and the empty list below would
    // prove nothing.
    MarkDirtyTiles(0, 0, 10, 10);
    ASSERT_EQ(cLayer::SaveImageForUndo(layer, 0, image), 0);
    EXPECT_TRUE(recorder.invalidated.empty());
}

} // namespace
