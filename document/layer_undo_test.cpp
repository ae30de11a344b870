/*
 * Runs layer and bookmark undo records against a clip in a test document and checks the state
 * after undo and again after redo. A test usually makes the edit directly on the layer or clip,
 * pushes the matching record, then steps the shared history with UndoLastChange and
 * RedoLastChange. The image name is the exception, since its push makes the edit as well. History
 * steps run newest first, so a test that pushes several records checks them in reverse on the way
 * back. Records hold plain layer pointers, so the tests that remove layers also follow who owns
 * the layer at each moment.
 */
#include "document/layer_undo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/image_list.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "foundation/user_data.h"
#include "image/rgba_block.h"

namespace {

// One document with one clip of 64 x 64 whose current layer is a Sequence of `frames` frames.
class LayerUndo : public cClipTest {
protected:
    // Builds the layer that the frame numbers in the tests rely on: it starts with frame 0, and
    // seven insertions, each after the frame before, make it run from 0 to 7.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(64, 64, u"clip"));
        mLayer = mClip->mCurrentLayer;
        for (int32_t f = 1; f < 8; ++f)
            ASSERT_TRUE(mLayer->InsertEmptyFrame(f - 1));
        ASSERT_EQ(mLayer->mLastFrame, 7);
    }

    // Gives every frame an image of its own (a grey level per frame).
    void PaintFrames() {
        // Each frame gets its own level so that no two images are alike: frame 0 gets 20 and frame
        // 7 gets 160. The level is cut to eight bits, so it keeps rising only up to frame 11
        // (240).
        cRGBABlock image(64, 64);
        for (int32_t f = mLayer->mFirstFrame; f <= mLayer->mLastFrame; ++f) {
            const uint8_t level = uint8_t(20 * (f + 1));
            FillPixel(image, cRGBAPixel{level, level, level, 255});
            ASSERT_EQ(mLayer->SetImage(image, f, nullptr), 1);
        }
    }

    // Borrowed from the clip. It keeps pointing to the first layer even when a test makes another
    // layer the current one.
    cLayer* mLayer = nullptr;
};

TEST_F(LayerUndo, SettingRecordsGoBackAndForth) {
    // One layer setting: push makes the record, write makes the edit, and read returns the setting
    // in the same form as the record's values, so the result compares directly with before and
    // after.
    struct cCase {
        const char* name;
        std::function<void(cLayer*, int32_t, int32_t)> push;
        std::function<int32_t(const cLayer*)> read;
        std::function<void(cLayer*, int32_t)> write;
        int32_t before;
        int32_t after;
    };
    const std::vector<cCase> cases = {
        {"auto break", [](cLayer* l, int32_t b, int32_t a) { PushAutoBreakInstanceUndo(l, uint8_t(b), uint8_t(a)); },
         [](const cLayer* l) { return int32_t(l->IsAutoBreakInstance()); },
         [](cLayer* l, int32_t v) { l->SetAutoBreakInstance(v != 0); }, 1, 0},
        {"auto stretch", [](cLayer* l, int32_t b, int32_t a) { PushAutoStretchLayerUndo(l, uint8_t(b), uint8_t(a)); },
         [](const cLayer* l) { return int32_t(l->IsAutoCreateInstance()); },
         [](cLayer* l, int32_t v) { l->SetAutoCreateInstance(v != 0); }, 1, 0},
        {"shown", [](cLayer* l, int32_t b, int32_t a) { PushLayerActiveUndo(l, uint8_t(b), uint8_t(a)); },
         [](const cLayer* l) { return int32_t((l->mFlags & cLayer::kFlagHidden) == 0); },
         [](cLayer* l, int32_t v) {
             // The flag means hidden while the record's value means shown, so 1 clears the flag
             // and 0 sets it.
             l->mFlags = v ? l->mFlags & ~cLayer::kFlagHidden : l->mFlags | cLayer::kFlagHidden;
         },
         1, 0},
        {"scribbles shown", [](cLayer* l, int32_t b, int32_t a) { PushShowScribblesUndo(l, uint8_t(b), uint8_t(a)); },
         [](const cLayer* l) { return int32_t((l->mFlags & cLayer::kFlagScribblesHidden) == 0); },
         [](cLayer* l, int32_t v) {
             // Inverted in the same way: value 1 clears the hidden flag of the scribbles.
             l->mFlags = v ? l->mFlags & ~cLayer::kFlagScribblesHidden : l->mFlags | cLayer::kFlagScribblesHidden;
         },
         1, 0},
        {"blending mode", [](cLayer* l, int32_t b, int32_t a) { PushLayerBlendingModeUndo(l, b, a); },
         [](const cLayer* l) { return l->GetBlendingMode(); }, [](cLayer* l, int32_t v) { l->SetBlendingMode(v); }, 0,
         7},
        {"preserve alpha",
         [](cLayer* l, int32_t b, int32_t a) { PushLayerPreserveAlphaUndo(l, uint8_t(b), uint8_t(a)); },
         [](const cLayer* l) { return int32_t(l->IsPreserveTransparency()); },
         [](cLayer* l, int32_t v) { l->SetPreserveTransparency(v != 0); }, 0, 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The old value is written first so that the case does not depend on what a new layer has
        // by default.
        c.write(mLayer, c.before);
        c.write(mLayer, c.after); // the edit, then its record
        c.push(mLayer, c.before, c.after);
        // Only the newest record is stepped here. Records of earlier cases stay below it in the
        // history and are left in their redone state.
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(c.read(mLayer), c.before);
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(c.read(mLayer), c.after);
    }
}

TEST_F(LayerUndo, SwapRecordsAlternateHoweverOftenTheyRun) {
    // Frame 1 becomes an exposure of frame 0, which gives frame 0 an instance whose mode and count
    // can be set.
    mLayer->MakeExposure(1);
    mLayer->SetInstanceMode(0, kInstancePingPong);
    // A swap record is given only the value from before the edit. It picks up the new one from the
    // layer when undo runs, so the edit has to be made before the undo.
    PushInstanceModeUndo(mLayer, 0, kInstanceRepeat);
    mLayer->SetInstanceCount(0, 3);
    PushInstanceRefCountUndo(mLayer, 0, 1);
    // The second round proves that each step stores what it replaced. The count record holds 1
    // while the layer has 3, then 3 while the layer has 1, and so on; a record that kept its first
    // value would fail at the first redo.
    for (int32_t round = 0; round < 2; ++round) {
        UndoLastChange();
        UndoLastChange();
        EXPECT_EQ(mLayer->GetInstanceMode(0), kInstanceRepeat);
        EXPECT_EQ(mLayer->GetInstanceCount(0), 1);
        RedoLastChange();
        RedoLastChange();
        EXPECT_EQ(mLayer->GetInstanceMode(0), kInstancePingPong);
        EXPECT_EQ(mLayer->GetInstanceCount(0), 3);
    }
}

TEST_F(LayerUndo, ExposureBreakUndoesToAnExposure) {
    mLayer->MakeExposure(3);
    ASSERT_TRUE(mLayer->IsExposure(3));
    mLayer->BreakExposure(3);
    PushBreakInstancesUndo(mLayer, 3);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(mLayer->IsExposure(3));
    // Breaking an exposure and restoring it change what frame 3 shows but not the number of
    // frames, so the range still ends at 7.
    EXPECT_EQ(mLayer->mLastFrame, 7);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_FALSE(mLayer->IsExposure(3));
}

TEST_F(LayerUndo, ImageNameIsChangedByItsCreator) {
    mLayer->SetImageName(2, cWString(u"old"));
    PushLayerImageNameUndo(mLayer, 2, cWString(u"newer"));
    // No SetImageName call stands between the push and this check: the push itself renamed the
    // image and took the old name from the layer.
    EXPECT_EQ(std::u16string(mLayer->GetImageName(2).View()), u"newer");
    cUndoRecord* record = GetNthNewestUndoRecord(0);
    ASSERT_NE(record, nullptr);
    // The size counts both names at two bytes per UTF-16 unit: 44 + 10 for "newer" + 6 for "old"
    // gives 60.
    EXPECT_EQ(record->size(record->object), 44 + 2 * 5 + 2 * 3);
    UndoLastChange();
    EXPECT_EQ(std::u16string(mLayer->GetImageName(2).View()), u"old");
    RedoLastChange();
    EXPECT_EQ(std::u16string(mLayer->GetImageName(2).View()), u"newer");
}

TEST_F(LayerUndo, SelectionChangesMergeIntoOneStep) {
    for (int32_t frame = 1; frame <= 3; ++frame) {
        // The steps 0 to 1, 1 to 2 and 2 to 3 are pushed one by one, and each starts where the one
        // before ended.
        PushLayerSelectionUndo(mLayer, mLayer, frame - 1, frame);
        mClip->mCurrentFrame = frame;
    }
    // Three pushes leave one record and count as one change. The merged record keeps the old frame
    // of the first push and the new frame of the last, so undo goes from 3 straight to 0 and redo
    // straight back to 3.
    EXPECT_EQ(History().GetUndoList().Count(), 1);
    EXPECT_EQ(History().GetChangeCounter(), 1);
    EXPECT_EQ(mClip->mUndoRefreshRequests, 2);
    EXPECT_TRUE(IsSelectionUndoFunction(GetNewestUndoFunction()));
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mClip->mCurrentFrame, 0);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(mClip->mCurrentFrame, 3);
}

TEST_F(LayerUndo, RemovedLayerComesBackAsTheSameObject) {
    auto* layer = new cLayer(mClip, 64, 64, cLayer::kTypeSequence);
    cMultiProject::InsertLayerAfter(mClip, mLayer, layer);
    // The id is kept apart because the layer is deleted before the last lookup, when the pointer
    // may no longer be read.
    const int32_t id = layer->mId;
    // The layer must be out of the clip before the push, because the record takes ownership of it
    // there; with the layer still linked, both the clip and the record would hold it.
    cMultiProject::UnlinkLayer(mClip, layer);
    PushLayerRemovedUndo(layer, mLayer);

    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(cMultiProject::FindLayerById(mClip, id), layer);
    EXPECT_EQ(GetPreviousLayer(mClip, layer), mLayer);
    // Freed while its layer is back in the clip, the record leaves the layer alone.
    History().Clear();
    EXPECT_EQ(cMultiProject::FindLayerById(mClip, id), layer);

    // Freed while the layer is out, the record deletes it (the leak checker sees the rest).
    cMultiProject::UnlinkLayer(mClip, layer);
    // This record is never undone, so it still owns the layer when the history is cleared.
    PushLayerRemovedUndo(layer, mLayer);
    History().Clear();
    EXPECT_EQ(cMultiProject::FindLayerById(mClip, id), nullptr);
}

TEST_F(LayerUndo, InsertedLayerTakenOutIsNoLongerCurrent) {
    auto* layer = new cLayer(mClip, 64, 64, cLayer::kTypeSequence);
    cMultiProject::InsertLayerAfter(mClip, mLayer, layer);
    mClip->mCurrentLayer = layer;
    PushLayerOrderUndo(layer);
    ASSERT_EQ(UndoLastChange(), 1);
    // Reading the layer's id is still valid here: after the undo the layer is out of the clip, but
    // the record keeps it alive for the redo.
    EXPECT_EQ(cMultiProject::FindLayerById(mClip, layer->mId), nullptr);
    // The layer taken out was the current one, so undo has to choose another; otherwise the clip
    // would point to a layer that is no longer in its list.
    EXPECT_EQ(mClip->mCurrentLayer, mLayer);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(GetPreviousLayer(mClip, layer), mLayer);
}

TEST_F(LayerUndo, PasteUndoRemovesTheFramesAndRedoPutsThemAtTheCurrentFrame) {
    PaintFrames();
    std::vector<cGUID> pasted;
    for (int32_t f = 5; f <= 7; ++f)
        pasted.push_back(mLayer->GetImageContentAuid(f));
    // Nothing is really pasted: the record needs only the range, so the painted frames 5 to 7
    // stand in for pasted ones.
    PushPasteImagesUndo(5, 7);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mLayer->mLastFrame, 4);
    // The current frame moves between undo and redo to show that redo inserts there and not at the
    // old place. The frames first numbered 0 to 7 end up in the order 0, 1, 5, 6, 7, 2, 3, 4.
    mClip->mCurrentFrame = 2;
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(mLayer->mLastFrame, 7);
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_EQ(mLayer->GetImageContentAuid(2 + k), pasted[size_t(k)]) << k;
}

TEST_F(LayerUndo, PasteRedoOnAnImageLayerGivesItsFramesBack) {
    auto* layer = new cLayer(mClip, 64, 64, cLayer::kTypeImage);
    ASSERT_NE(cMultiProject::InsertLayerAfter(mClip, nullptr, layer), nullptr);
    // The range of the image layer is set directly, without adding an image per frame. Undo of the
    // paste at 1 to 2 takes two frames off the end value, 3 to 1, and redo adds them again.
    layer->mLastFrame = 3;
    mClip->mCurrentLayer = layer;
    PushPasteImagesUndo(1, 2);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(layer->mLastFrame, 1);
    mClip->mCurrentFrame = 1;
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(layer->mLastFrame, 3);
}

TEST_F(LayerUndo, BookmarksMoveBackAndOneThatWouldLandBeforeTheFrameGoes) {
    mClip->mMarks.Append(10);
    mClip->mMarks.Append(20);
    // The shift moves the bookmarks 10 and 20 to 13 and 23.
    mClip->ShiftMarks(10, 3);
    PushMoveMarksUndo(10, 3);
    // Another change puts a bookmark at 11 in between.
    mClip->mMarks.InsertAt(0, 11);
    // Undo shifts by -3 from frame 10. The bookmark at 11 would land on 8, before the frame, and
    // is dropped; 13 and 23 return to 10 and 20.
    ASSERT_EQ(UndoLastChange(), 1);
    ASSERT_EQ(mClip->mMarks.Count(), 2);
    EXPECT_EQ(mClip->mMarks[0], 10);
    EXPECT_EQ(mClip->mMarks[1], 20);
}

TEST_F(LayerUndo, BookmarksThatAShiftRemovedComeBackExactly) {
    // Frames 10 to 14 go: the bookmarks on them are removed, the one at 20 moves to 15.
    for (int32_t mark : {3, 10, 12, 20})
        mClip->mMarks.Append(mark);
    cValueArray<int32_t> removed;
    // The bookmarks 10 and 12 would land on 5 and 7, before frame 10, so they are removed and
    // listed in removed. The one at 3 lies before the frame and does not move.
    mClip->ShiftMarks(10, -5, &removed);
    ASSERT_EQ(removed.Count(), 2);
    // The record needs the removed bookmarks from the caller, since they can no longer be worked
    // out from the shifted list.
    PushMoveMarksUndo(10, -5, &removed);
    // Compares the whole list in order, so a bookmark put back at the wrong place fails as well as
    // a missing one.
    auto marksAre = [&](std::vector<int32_t> expected) {
        std::vector<int32_t> actual;
        for (int32_t i = 0; i < mClip->mMarks.Count(); ++i)
            actual.push_back(mClip->mMarks[i]);
        return actual == expected;
    };
    ASSERT_TRUE(marksAre({3, 15}));
    for (int32_t round = 0; round < 2; ++round) {
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_TRUE(marksAre({3, 10, 12, 20})) << round;
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_TRUE(marksAre({3, 15})) << round;
    }

    // A bookmark that the undo of an insertion drops comes back with the redo.
    mClip->mMarks.Clear();
    mClip->mMarks.Append(20);
    mClip->ShiftMarks(10, 3);
    PushMoveMarksUndo(10, 3);
    mClip->mMarks.InsertAt(0, 11);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(marksAre({20}));
    ASSERT_EQ(RedoLastChange(), 1);
    // The bookmark that undo dropped returns at 11, where it was, and not shifted to 14, while 20
    // moves to 23 again.
    EXPECT_TRUE(marksAre({11, 23}));
}

TEST_F(LayerUndo, UserDataIsPutBackAndRemovedAgain) {
    cPointerArray* list = mLayer->GetImageUserData(0);
    ASSERT_NE(list, nullptr);
    nBase::cUserDataElement* element = nBase::cUserDataElement::Create(cWString(u"key"));
    UserDataSet(*list, element);
    // The null previous element says that the key was new, so undo removes the key instead of
    // putting an older element back.
    PushLayerSetUserDataUndo(mLayer, 0, nullptr, element);
    // The removal of the element is recorded next.
    PushLayerRemoveUserDataUndo(mLayer, 0, element, cWString(u"key"));
    UserDataRemove(*list, cWString(u"key"));
    // The test gives up its own reference here. The records hold references of their own, which
    // keep the element alive for the steps below.
    nBase::cRefCountObject::Release(element);

    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_NE(UserDataFind(*list, cWString(u"key")), nullptr);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(UserDataFind(*list, cWString(u"key")), nullptr);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_NE(UserDataFind(*list, cWString(u"key")), nullptr);
}

TEST_F(LayerUndo, RangeAndStartRecordsSwapTheLayerState) {
    PaintFrames();
    const cGUID third = mLayer->GetImageContentAuid(3);
    // The layer moved on by 5 frames.
    mLayer->mFirstFrame += 5;
    mLayer->mLastFrame += 5;
    // The record stores the old first frame, 0. Undo swaps it with 5 and moves the whole range, so
    // the length stays and the last frame goes from 12 to 7.
    PushLayerStartUndo(mLayer, 0);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mLayer->mFirstFrame, 0);
    EXPECT_EQ(mLayer->mLastFrame, 7);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(mLayer->mFirstFrame, 5);

    // A range record with the images before a trim to frames 5..7.
    cImageList* before = cImageList::Clone(mLayer->mSequenceImages);
    ASSERT_NE(before, nullptr);
    for (int32_t k = 0; k < 5; ++k)
        mLayer->DeleteFrame(mLayer->mLastFrame);
    PushLayerRangeUndo(mLayer, 5, 12, mClip->mCurrentFrame, before);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mLayer->mLastFrame, 12);
    // The image painted at frame 3 sits at frame 8 since the layer moved on by 5.
    EXPECT_EQ(mLayer->GetImageContentAuid(8), third);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(mLayer->mLastFrame, 7);
    // Redo swaps the trimmed list back in, so its three images again match the range 5 to 7.
    EXPECT_EQ(mLayer->mSequenceImages->Count(), 3);
}

// What a layer shows: its range and, per frame, the content identifier and whether the frame is an exposure.
std::string LayerState(const cLayer* layer) {
    // Writes the state as text so that a whole layer compares in one check. A layer with frames 0
    // and 1, the second an exposure, reads like "0..1 A B=", with the identifiers in place of A
    // and B.
    std::string state = std::to_string(layer->mFirstFrame) + ".." + std::to_string(layer->mLastFrame);
    for (int32_t f = layer->mFirstFrame; f <= layer->mLastFrame; ++f) {
        const cWString id = layer->GetImageContentAuid(f).ToString();
        state += " " + std::string(id.View().begin(), id.View().end()) + (layer->IsExposure(f) ? "=" : "");
    }
    return state;
}

TEST_F(LayerUndo, FrameEditsUndoToTheStateBeforeAndRedoToTheStateAfter) {
    PaintFrames();
    auto* second = new cLayer(mClip, 64, 64, cLayer::kTypeSequence);
    cMultiProject::InsertLayerAfter(mClip, mLayer, second);
    // The second layer gets two frames and is moved to 10 to 11, behind every frame edited below,
    // so the edits of listed layers only shift it and never cut into it.
    second->InsertEmptyFrame(0);
    second->mFirstFrame += 10;
    second->mLastFrame += 10;
    mClip->mCurrentFrame = 2;
    cValueArray<int32_t> positions;
    positions.Append(0);
    positions.Append(1);

    struct cCase {
        const char* name;
        std::function<void(cLayer*, cLayer*)> edit; // the change as the frame commands make it
        std::function<void()> push;
    };
    const std::vector<cCase> cases = {
        {"duplicates after the current frame",
         [](cLayer* a, cLayer*) {
             a->DuplicateFrame(2);
             a->DuplicateFrame(2);
         },
         [] { PushInsertFramesUndo(2, 1); }},
        {"empty frames at a frame",
         [](cLayer* a, cLayer*) {
             // InsertEmptyFrame adds after the given frame, so the new frames are 3 and 4, and the
             // record is told 3, the first of them.
             a->InsertEmptyFrame(2);
             a->InsertEmptyFrame(2);
         },
         [] { PushInsertEmptyFramesUndo(3, 2); }},
        {"duplicated range",
         [](cLayer* a, cLayer*) {
             // The first two copies push the original frame 2 to position 4, which is why the next
             // calls name 4. The record keeps the numbering from before the edit, 1 to 2.
             a->DuplicateFrame(1);
             a->DuplicateFrame(1);
             a->DuplicateFrame(4);
             a->DuplicateFrame(4);
         },
         [] { PushDuplicateRangeUndo(2, 1, 2); }},
        {"empty frames in listed layers",
         [](cLayer* a, cLayer* b) {
             a->InsertEmptyFrame(3);
             a->InsertEmptyFrame(3);
             // This layer starts after the insertion point, so it gains no frames but moves on by
             // the two that were inserted.
             b->mFirstFrame += 2;
             b->mLastFrame += 2;
         },
         [&] { PushListedLayersInsertEmptyUndo(4, 2, positions); }},
        {"exposures in listed layers",
         [](cLayer* a, cLayer* b) {
             // The exposures are added after frame 4 and take frames 5 and 6, so the record is
             // told 5.
             a->AddExposures(4, 2);
             b->mFirstFrame += 2;
             b->mLastFrame += 2;
         },
         [&] { PushListedLayersAddExposuresUndo(5, 2, positions); }},
        {"duplicates in listed layers",
         [](cLayer* a, cLayer* b) {
             // Here the record is given the duplicated frame itself, 4, and not the frame after
             // it.
             a->DuplicateFrame(4);
             b->mFirstFrame += 1;
             b->mLastFrame += 1;
         },
         [&] { PushListedLayersDuplicateUndo(4, 1, positions); }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = LayerState(mLayer) + " | " + LayerState(second);
        c.edit(mLayer, second);
        const std::string after = LayerState(mLayer) + " | " + LayerState(second);
        c.push();
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(LayerState(mLayer) + " | " + LayerState(second), before);
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(LayerState(mLayer) + " | " + LayerState(second), after);
        // Takes the edit out again so that the next case starts from the same frames; the frame
        // numbers in the cases count on that.
        ASSERT_EQ(UndoLastChange(), 1);
    }
}

TEST_F(LayerUndo, DeletingEveryFrameOfAListedLayerLeavesOneEmptyFrame) {
    cValueArray<int32_t> positions;
    positions.Append(0);
    // Three frames at 0..2 were added at frame 0 (the layer had five more before): undo deletes up to 3 of them.
    for (int32_t k = 0; k < 5; ++k)
        mLayer->DeleteFrame(mLayer->mLastFrame);
    ASSERT_EQ(mLayer->mLastFrame, 2);
    // The record counts five frames but the layer has only 0 to 2. Undo deletes the three that
    // exist and leaves one empty frame, since a layer is not left without frames.
    PushListedLayersInsertEmptyUndo(0, 5, positions);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mLayer->mFirstFrame, 0);
    EXPECT_EQ(mLayer->mLastFrame, 0);
    EXPECT_TRUE(mLayer->IsImageEmpty(0));
}

TEST_F(LayerUndo, ScribblesDataRecordsGoBackAndForth) {
    cLayer* layer = new cLayer(mClip, 64, 64, cLayer::kTypeScribbles);
    cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
    ASSERT_NE(layer->GetScribblesBackground(), nullptr);
    EXPECT_EQ(layer->GetScribblesBackground()->mColor, 0xff00ffffu); // opaque cyan
    EXPECT_EQ(mLayer->GetScribblesBackground(), nullptr);            // not a Scribbles layer

    // The listener counts through the address of this local, which outlives the layer because the
    // layer is deleted at the end of the test.
    int32_t notices = 0;
    layer->AddScribblesListener({[](cLayer*, void* data) { ++*static_cast<int32_t*>(data); }, &notices});

    // Background entry.
    const cScribblesColor oldEntry = *layer->GetScribblesBackground();
    cScribblesColor newEntry{cGUID(), 0xff112233, cWString(u"paper")};
    layer->SetScribblesBackground(newEntry);
    PushScribblesBackgroundUndo(layer, oldEntry, newEntry);
    // Colour list, with the listeners told of each change.
    const tScribblesColorList oldColors = {{cGUID(), 0xff0000ff, cWString(u"red")}};
    const tScribblesColorList newColors = {{cGUID(), 0xff00ff00, cWString(u"green")}, oldColors[0]};
    layer->SetScribblesColors(newColors);
    PushScribblesColorsUndo(layer, oldColors, newColors);
    // Sources: 1 and 2 before, 2 and 3 after; 9 was added by other means and stays.
    cValueArray<int32_t> oldIds;
    oldIds.Append(1);
    oldIds.Append(2);
    cValueArray<int32_t> newIds;
    newIds.Append(2);
    newIds.Append(3);
    for (int32_t id : {2, 3, 9, 3}) {
        layer->AddScribblesSource(id); // the second 3 is not added twice
    }
    PushScribblesSourcesUndo(layer, oldIds, newIds);
    const auto sources = [&] {
        cValueArray<int32_t> ids;
        layer->GetScribblesSources(ids);
        std::vector<int32_t> out;
        for (int32_t i = 0; i < ids.Count(); ++i)
            out.push_back(ids[i]);
        return out;
    };

    ASSERT_EQ(UndoLastChange(), 1);
    // Id 1 is only in the old list and 3 only in the new one, so undo takes 3 out of 2, 3, 9 and
    // appends 1. Id 2 is in both lists and 9 in neither, so they are not touched.
    EXPECT_EQ(sources(), (std::vector<int32_t>{2, 9, 1}));
    ASSERT_EQ(UndoLastChange(), 1);
    ASSERT_EQ(layer->GetScribblesColors()->size(), 1u);
    EXPECT_EQ((*layer->GetScribblesColors())[0].mName, cWString(u"red"));
    // The single notice comes from the undo of the colours. Setting the colours directly, and the
    // background and source changes so far, told the listener nothing.
    EXPECT_EQ(notices, 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(layer->GetScribblesBackground()->mColor, oldEntry.mColor);
    EXPECT_EQ(layer->GetScribblesBackground()->mAUID, oldEntry.mAUID);

    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(layer->GetScribblesBackground()->mName, cWString(u"paper"));
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(layer->GetScribblesColors()->size(), 2u);
    EXPECT_EQ(notices, 2);
    ASSERT_EQ(RedoLastChange(), 1);
    // Redo removes 1 and appends 3, so 3 now follows 9. The set of sources is as it was after the
    // edit, but not its order.
    EXPECT_EQ(sources(), (std::vector<int32_t>{2, 9, 3}));

    // A copy of the layer carries its own copy of the scribbles data.
    cLayer copy(*layer);
    copy.RemoveScribblesSource(9);
    EXPECT_EQ(sources(), (std::vector<int32_t>{2, 9, 3}));
    EXPECT_EQ(copy.GetScribblesColors()->size(), 2u);
    ASSERT_TRUE(layer->ConvertToSequence());
    EXPECT_EQ(layer->GetScribblesColors(), nullptr);
    // The records still name this layer without owning it, so they are freed first; deleting the
    // layer before them would leave them with dangling pointers.
    FreeAllUndoRecords();
    // The layer is unlinked before it is deleted, so the clip no longer lists it and the test is
    // its only owner.
    DeleteLayer(cMultiProject::UnlinkLayer(mClip, layer));
}

} // namespace
