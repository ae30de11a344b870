/*
 * Runs the x-sheet edits on layers and source lists built in a test clip and checks both the cells
 * and the undo records they leave. The tests share one pattern: take a SheetPicture string, do the
 * edit, take another, then let ExpectUndoRedo step between the two. Table-driven tests rebuild
 * their layer or source list for each case and free the undo records at its end, so no case sees
 * the one before. Others check record sizes, positions that must record nothing, and paste, copy
 * and select-all as reached through the installed timeline hooks.
 */
#include "timeline/xsheet_edits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "document/copy_paste_actions.h"
#include "document/frame_scope.h"
#include "document/internal_clipboard.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/selection.h"
#include "document/undo.h"
#include "foundation/random.h"
#include "timeline/internal/xsheet_test_support.h"
#include "timeline/timeline_hooks.h"
#include "timeline/xsheet_model.h"

namespace {

class XSheetEdits : public cXSheetTest {
protected:
    // Undo gives back the picture before, redo the picture after, twice over.
    void ExpectUndoRedo(const std::u16string& before, const std::u16string& after, const std::string& what) {
        // The second round runs the same record again, so an undo or redo that loses something the
        // next step needs fails there even when the first round passes. A failed ASSERT leaves
        // this helper but not the test that called it.
        for (int32_t round = 0; round < 2; ++round) {
            ASSERT_EQ(UndoLastChange(), 1) << what;
            EXPECT_EQ(SheetPicture(*mClip), before) << what;
            ASSERT_EQ(RedoLastChange(), 1) << what;
            EXPECT_EQ(SheetPicture(*mClip), after) << what;
        }
    }
};

TEST_F(XSheetEdits, TweensAddedAndRemovedUndoExactly) {
    struct cCase {
        const char* what;
        bool add;
        tCellTexts cells; // from clip frame 2
        // Range in clip frames, not cell indices: with the layer at frame 2, first = 3 means the
        // second cell. A last of -1 is passed on as it is, and the cases show it acting on the
        // first frame alone.
        int32_t first;
        int32_t last;
        // Holds to add after each drawing, or to take from each drawing's run. Asking for three
        // where two exist removes two.
        int32_t count;
        tCellTexts want;
        int32_t changed; // holds inserted or removed
    };
    // In "one removed" the cells sit on frames 2 to 6: A:1 gives up one of its two holds and A:2
    // its single one, so five cells become three and changed is 2. Cases with changed = 0 still
    // expect one record to undo.
    const cCase cases[] = {
        {"one tween each", true, {u"A:1", u"-", u"A:2"}, 2, 4, 1, {u"A:1", u"-", u"-", u"A:2", u"-"}, 2},
        {"first frame only", true, {u"1", u"2", u"3"}, 3, -1, 2, {u"1", u"2", u"-", u"-", u"3"}, 2},
        {"holds and empties get none", true, {u"1", u"-", u"", u"-"}, 2, 5, 1, {u"1", u"-", u"-", u"", u"-"}, 1},
        {"range from before the layer", true, {u"1", u"2"}, 0, 2, 1, {u"1", u"-", u"2"}, 1},
        {"range past the layer", true, {u"1", u"2"}, 3, 30, 1, {u"1", u"2", u"-"}, 1},
        {"one removed", false, {u"A:1", u"-", u"-", u"A:2", u"-"}, 2, 6, 1, {u"A:1", u"-", u"A:2"}, 2},
        {"three from two holds", false, {u"1", u"-", u"-", u"2"}, 2, 5, 3, {u"1", u"2"}, 2},
        {"holds after an empty stay", false, {u"1", u"", u"-", u"-"}, 2, 5, 1, {u"1", u"", u"-", u"-"}, 0},
        {"outside the range stays", false, {u"1", u"-", u"2", u"-"}, 4, 5, 1, {u"1", u"-", u"2"}, 1},
        {"last -1 removes nothing", false, {u"1", u"-"}, 2, -1, 1, {u"1", u"-"}, 0},
    };
    for (const cCase& c : cases) {
        cLayer* layer = AddSheet(2, c.cells);
        SetSelectionKind(kSelectionImages);
        SetImageSelectionStart(c.first);
        // An end beyond most of the ranges shows how the edit shifts the selection: two holds
        // added move it from 10 to 12, two removed move it to 8.
        SetImageSelectionEnd(10);
        const std::u16string before = SheetPicture(*mClip);
        if (c.add) {
            AddXSheetTweens(layer, c.first, c.last, c.count);
        } else {
            RemoveXSheetTweens(layer, c.first, c.last, c.count);
        }
        EXPECT_EQ(CellTexts(*layer), c.want) << c.what;
        EXPECT_EQ(layer->mFirstFrame, 2) << c.what;
        // The last frame is inclusive, so five cells from frame 2 end on frame 6.
        EXPECT_EQ(layer->mLastFrame, 2 + int32_t(c.want.size()) - 1) << c.what;
        EXPECT_EQ(GetImageSelectionEnd(), c.add ? 10 + c.changed : 10 - c.changed) << c.what;
        ExpectUndoRedo(before, SheetPicture(*mClip), c.what);
        // Undo selects the range.
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_TRUE(IsImageSelectionActive()) << c.what;
        EXPECT_EQ(GetImageSelectionStart(), c.first) << c.what;
        // An open range comes back as one frame: first = 3 with last = -1 gives a selection from 3
        // to 3.
        EXPECT_EQ(GetImageSelectionEnd(), c.last < 0 ? c.first : c.last) << c.what;
        // The layer has to leave the clip's list before it is deleted. Freeing the records
        // afterwards keeps the next case's undo from reaching an edit of a layer that is gone.
        cMultiProject::UnlinkLayer(mClip, layer);
        delete layer;
        FreeAllUndoRecords();
    }
}

// Pins the size formula of each record: a saved cell costs 10 plus 2 for each character, on top of
// a fixed part. The records are built one after another on the same layer, so the expected numbers
// depend on this order.
TEST_F(XSheetEdits, RecordSizesFollowTheSavedCells) {
    cLayer* layer = AddSheet(0, {u"A:1", u"-", u""});
    auto* add = new cXSheet3AddTweenUndo(layer, 0, 2, 1);
    ASSERT_TRUE(add->WasPushed());
    // Three cells of 3, 1 and 0 characters cost 16 + 12 + 10, which with the fixed 64 makes 102.
    EXPECT_EQ(add->MemorySize(), 64 + (2 * 3 + 10) + (2 * 1 + 10) + 10);
    auto* shuffle = new cXSheet3ShuffleSelectionUndo(layer, 0, 0, 0);
    ASSERT_TRUE(shuffle->WasPushed());
    // Four cells are counted here, since building the tween record has already put one more hold
    // into the layer: 56 + 16 + 24 + 10 = 106.
    EXPECT_EQ(shuffle->MemorySize(), 56 + (2 * 3 + 10) + 2 * (2 * 1 + 10) + 10);
    AddSource(u"B");
    auto* rename = new cXSheet3RenameSourceUndo(0, cWString(u"Long"));
    ASSERT_TRUE(rename->WasPushed());
    EXPECT_EQ(rename->MemorySize(), 58 + 2 * 1 + 16 + 3 * (2 * 1 + 10) + 10); // the shuffle left "1", "-", "-", ""
    auto* source = new cXSheet3AddSourceUndo(cWString(u"CD"));
    ASSERT_TRUE(source->WasPushed());
    EXPECT_EQ(source->MemorySize(), 2 * 2 + 18);
    auto* name = new cXSheet3ChangeDefaultSourceNameUndo(Column(layer), cWString(u"XYZ"));
    ASSERT_TRUE(name->WasPushed());
    EXPECT_EQ(name->MemorySize(), 2 * (3 + 1) + 36);
}

TEST_F(XSheetEdits, ShuffleKeepsTheCellsAndUndoRestoresTheOrder) {
    // A fixed seed makes the order repeatable. With a changing one the shuffle could now and then
    // give back the starting order and fail the check that the picture differs.
    RuntimeSrand(7);
    cLayer* single = AddSheet(0, {u"1", u"2", u"3"});
    const std::u16string untouched = SheetPicture(*mClip);
    // A range of one frame has nothing to swap, so the picture must stay as it was.
    ShuffleXSheetCells(single, 1, 1, 0);
    EXPECT_EQ(SheetPicture(*mClip), untouched);

    cLayer* layer = AddSheet(4, {u"1", u"-", u"2", u"-", u"3", u"B:4", u"5", u"6"});
    const std::u16string before = SheetPicture(*mClip);
    SetSelectionKind(kSelectionImages);
    SetImageSelectionStart(4);
    SetImageSelectionEnd(11);
    ShuffleXSheetCells(layer, 4, 11, 1);
    const std::u16string after = SheetPicture(*mClip);
    EXPECT_NE(after, before);
    // The same drawings, each as often as before, neighbours that are equal held.
    layer->ExpandXSheetCells();
    // Expanded, each hold carries its drawing's full name: "1", "-" becomes A:1, A:1. Sorting
    // removes the order from the comparison and puts A:5 and A:6 ahead of B:4.
    tCellTexts shuffled = CellTexts(*layer);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, (tCellTexts{u"A:1", u"A:1", u"A:2", u"A:2", u"A:3", u"A:5", u"A:6", u"B:4"}));
    layer->NormalizeXSheetCells();
    EXPECT_EQ(SheetPicture(*mClip), after);
    // Equal neighbours are allowed as holds; two equal drawings side by side would mean the
    // shuffle skipped compacting its result.
    for (int32_t i = 1; i < layer->mCells.Count(); ++i) {
        EXPECT_FALSE(layer->mCells[i] == layer->mCells[i - 1] && layer->mCells[i].View() != u"-") << i;
    }

    SetSelectionKind(kSelectionNone);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(SheetPicture(*mClip), before);
    EXPECT_TRUE(IsImageSelectionActive()); // the range came from the image selection
    ASSERT_EQ(RedoLastChange(), 1);        // a new order, same drawings
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(SheetPicture(*mClip), before);
}

TEST_F(XSheetEdits, RenameRewritesCellsAndDefaultNames) {
    AddSource(u"A");
    AddSource(u"B");
    // Near misses for renaming B: "5" takes its source from the default name, "B:1:2" has a second
    // colon, and "BB:3" merely starts with the same letter. Just "B:5" and the default name may
    // change.
    cLayer* first = AddSheet(0, {u"B:5", u"5", u"A:1", u"B:1:2", u"BB:3"}, u"B");
    cLayer* second = AddSheet(0, {u"B:2", u"-", u"7"}, u"A");
    const std::u16string before = SheetPicture(*mClip);
    RenameXSheetSource(1, cWString(u"C"));
    EXPECT_EQ(CellTexts(*first), (tCellTexts{u"C:5", u"5", u"A:1", u"B:1:2", u"BB:3"}));
    EXPECT_EQ(first->mDefaultSourceName.View(), std::u16string_view(u"C"));
    EXPECT_EQ(CellTexts(*second), (tCellTexts{u"C:2", u"-", u"7"}));
    EXPECT_EQ(second->mDefaultSourceName.View(), std::u16string_view(u"A"));
    EXPECT_EQ(mClip->mXSheetSources[1].mName.View(), std::u16string_view(u"C"));
    ExpectUndoRedo(before, SheetPicture(*mClip), "rename");

    // A position outside the list records nothing.
    FreeAllUndoRecords();
    // The list has two sources, so 2 is the first position past its end.
    RenameXSheetSource(2, cWString(u"D"));
    RenameXSheetSource(-1, cWString(u"D"));
    EXPECT_FALSE(CanUndo());
}

TEST_F(XSheetEdits, SourceEditsUndoExactly) {
    auto* other = new cLayer(mClip, kWidth, kHeight, cLayer::kTypeSequence);
    cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), other);
    cLayer* sheet = AddSheet(0, {u"1", u"B:1"}, u"A");
    struct cCase {
        const char* what;
        std::function<void()> edit;
    };
    const cCase cases[] = {
        {"add", [] { AddXSheetSource(cWString(u"N")); }},
        {"remove the middle", [] { RemoveXSheetSource(1); }},
        {"type", [] { ChangeXSheetSourceType(0, cXSheetSource::kTypeClip); }},
        {"layer", [other] { ChangeXSheetSourceLayer(2, other); }},
        {"layer of a layerless source", [other] { ChangeXSheetSourceLayer(1, other); }},
        {"layer to none", [] { ChangeXSheetSourceLayer(2, nullptr); }},
        {"clip", [this] { ChangeXSheetSourceProject(1, mClip); }},
        {"clip to none", [] { ChangeXSheetSourceProject(3, nullptr); }},
        {"default source name", [this, sheet] { ChangeXSheetDefaultSourceName(Column(sheet), cWString(u"B")); }},
    };
    for (const cCase& c : cases) {
        // Each case starts from the same four sources: A with no type, B of layer type without a
        // layer, C pointing at the sheet, D pointing at the clip. The positions in the table refer
        // to this order.
        mClip->mXSheetSources.clear();
        AddSource(u"A", cXSheetSource::kTypeNone);
        AddSource(u"B", cXSheetSource::kTypeLayer);
        SetXSheetSourceLayer(AddSource(u"C"), sheet);
        cXSheetSource& clip = AddSource(u"D", cXSheetSource::kTypeClip);
        SetXSheetSourceProject(clip, mClip);
        clip.mVideoPath = cWString(u"kept");
        mClip->mXSheetViewState.mRangeSource = 1;
        const std::u16string before = SheetPicture(*mClip);
        c.edit();
        const std::u16string after = SheetPicture(*mClip);
        // Without this check an edit that did nothing would pass the undo test below, because
        // before and after would be equal.
        EXPECT_NE(after, before) << c.what;
        ExpectUndoRedo(before, after, c.what);
        FreeAllUndoRecords();
    }
}

TEST_F(XSheetEdits, SourceEditsSelectAndResetTheRange) {
    AddSource(u"A");
    AddXSheetSource(cWString(u"B"));
    const cXSheetSources3& sources = GetXSheetSources(*mClip);
    // A new source is selected at its position, here 1 behind A. Undoing the add leaves no
    // selection, while undoing a removal selects the source that came back.
    EXPECT_EQ(sources.GetSelection().first, 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_TRUE(sources.IsSelectionKind(0));
    RemoveXSheetSource(0);
    EXPECT_TRUE(mClip->mXSheetSources.empty());
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(sources.GetSelection().first, 0);
    mClip->mXSheetViewState.mRangeSource = 0;
    mClip->mXSheetViewState.mRangeFirst = 2;
    // Changing the type of the source that owns the frame range drops the range, since its frames
    // belong to the old type.
    ChangeXSheetSourceType(0, cXSheetSource::kTypeLayer);
    EXPECT_EQ(mClip->mXSheetViewState.mRangeSource, -1);
    EXPECT_EQ(mClip->mXSheetViewState.mRangeFirst, -1);
    // Positions outside the list record nothing.
    FreeAllUndoRecords();
    // After the undos above just A is left at position 0, so 1 is already outside the list.
    RemoveXSheetSource(1);
    ChangeXSheetSourceType(5, 1);
    ChangeXSheetSourceLayer(-1, nullptr);
    ChangeXSheetSourceProject(1, mClip);
    EXPECT_FALSE(CanUndo());
}

TEST_F(XSheetEdits, PasteSourceFramesInsertsOrReplaces) {
    InstallTimelineHooks();
    struct cCase {
        const char* what;
        int32_t current;
        int32_t selectFirst; // -1: no image selection
        int32_t selectLast;
        int32_t wantFirst;
        tCellTexts want;
    };
    // The layer spans frames 5 to 9, default source A.
    const tCellTexts cells = {u"1", u"-", u"B:3", u"4", u"5"};
    // The clipboard's S:1, S:1, S:2 arrives as S:1, "-", S:2. With a selection, given here in
    // reverse order, frames 7 and 8 are replaced; without one the cells go in at the current
    // frame. Past the end, frame 10 is filled with an empty cell before the paste at 11, and a
    // hold cut in two gets its drawing written out again behind the pasted cells.
    const cCase cases[] = {
        {"insert at frame 7", 7, -1, -1, 5, {u"1", u"-", u"S:1", u"-", u"S:2", u"B:3", u"4", u"5"}},
        {"replace 7 to 8", 0, 8, 7, 5, {u"1", u"-", u"S:1", u"-", u"S:2", u"5"}},
        {"past the end", 11, -1, -1, 5, {u"1", u"-", u"B:3", u"4", u"5", u"", u"S:1", u"-", u"S:2"}},
        {"before the first frame", 2, -1, -1, 5, {u"S:1", u"-", u"S:2", u"1", u"-", u"B:3", u"4", u"5"}},
        {"inside a hold", 6, -1, -1, 5, {u"1", u"S:1", u"-", u"S:2", u"1", u"B:3", u"4", u"5"}},
    };
    for (const cCase& c : cases) {
        cLayer* layer = AddSheet(5, cells, u"A");
        mClip->mCurrentLayer = layer;
        mClip->mCurrentFrame = c.current;
        XSheetSourceFrameClipboard().Clear();
        for (const char16_t* text : {u"S:1", u"S:1", u"S:2"}) {
            XSheetSourceFrameClipboard().Append(cWString(text));
        }
        // The clipboard call sets just the kind, with no data: the cells themselves wait in the
        // source frame list filled above.
        ASSERT_TRUE(SetClipboardData(kClipboardKindSheetCells, nullptr, nullptr));
        SetSelectionKind(kSelectionNone);
        if (c.selectFirst >= 0) {
            SetSelectionKind(kSelectionImages);
            SetImageSelectionStart(c.selectFirst);
            SetImageSelectionEnd(c.selectLast);
        }
        const std::u16string before = SheetPicture(*mClip);
        ASSERT_TRUE(Paste()) << c.what; // the program's Paste reaches the source frames through the seam
        EXPECT_EQ(CellTexts(*layer), c.want) << c.what;
        EXPECT_EQ(layer->mFirstFrame, c.wantFirst) << c.what;
        EXPECT_EQ(layer->mLastFrame, c.wantFirst + int32_t(c.want.size()) - 1) << c.what;
        EXPECT_FALSE(IsImageSelectionActive()) << c.what;
        ExpectUndoRedo(before, SheetPicture(*mClip), c.what);
        ASSERT_EQ(UndoLastChange(), 1);
        // The pasted layer is the clip's current one, so another layer takes that place before it
        // is unlinked and deleted.
        mClip->mCurrentLayer = mClip->FirstLayer();
        cLayer* pasted = cMultiProject::UnlinkLayer(mClip, mClip->LastLayer());
        FreeAllUndoRecords();
        delete pasted;
    }
}

TEST_F(XSheetEdits, PasteCopyAndSelectAllBeepWithoutTheirTarget) {
    InstallTimelineHooks();
    // A baseline count, as the fixture may have beeped before. Four refusals follow: paste on a
    // Sequence layer, paste on a locked sheet, copy without a range and select-all without a
    // range.
    const int32_t beeps = mBeeping.beeps;
    mClip->mCurrentLayer = mClip->FirstLayer(); // a Sequence layer
    PasteXSheetSourceFrames();
    cLayer* locked = AddSheet(0, {u"1"});
    locked->mFlags |= cLayer::kFlagLocked;
    mClip->mCurrentLayer = locked;
    PasteXSheetSourceFrames();
    EXPECT_EQ(CellTexts(*locked), (tCellTexts{u"1"}));
    SelectionCopy(kSelectionCells);      // no source frame range
    SelectionSelectAll(kSelectionCells); // the same
    EXPECT_EQ(mBeeping.beeps, beeps + 4);
    EXPECT_FALSE(CanUndo());
}

TEST_F(XSheetEdits, CopyAndSelectAllTakeTheSourceFrameRange) {
    InstallTimelineHooks();
    auto* ink = new cLayer(mClip, kWidth, kHeight, cLayer::kTypeSequence);
    cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), ink);
    ASSERT_TRUE(ink->AddExposures(0, 2)); // 3 frames
    AddSource(u"A");
    SetXSheetSourceLayer(AddSource(u"Ink"), ink);
    cXSheetViewState& view = mClip->mXSheetViewState;
    view.mRangeSource = 1;
    view.mRangeFirst = 3; // either order; frame 3 has no name
    view.mRangeLast = 1;
    SelectionCopy(kSelectionCells);
    EXPECT_EQ(GetClipboardKind(), kClipboardKindSheetCells);
    const cWStringList& copied = XSheetSourceFrameClipboard();
    // The reversed range 3 to 1 is read upwards as frames 1, 2, 3. The layer has frames 0 to 2, so
    // the third entry is empty but still takes its place.
    ASSERT_EQ(copied.Count(), 3);
    EXPECT_EQ(copied[0].View(), std::u16string_view(u"Ink:1"));
    EXPECT_EQ(copied[1].View(), std::u16string_view(u"Ink:2"));
    EXPECT_TRUE(copied[2].IsEmpty());

    SelectionSelectAll(kSelectionCells);
    EXPECT_EQ(GetSelectionKind(), kSelectionCells);
    EXPECT_EQ(view.mRangeFirst, 0);
    EXPECT_EQ(view.mRangeLast, 2);
}

} // namespace
