/*
 * Checks the cell edits through the undo history, comparing the sheet as text before and after a
 * change. Several tests run an edit through its entry point, check the cell texts and the frame
 * range, then undo and redo it twice. Others make records directly, to read their memory size or
 * to aim at a missing column. Removing a layer also clears the history, so the next case starts
 * without old records.
 */
#include "timeline/xsheet_cell_edits.h"

#include <gtest/gtest.h>

#include <string>

#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "image/rgba_block.h"
#include "timeline/internal/xsheet_test_support.h"
#include "timeline/xsheet_model.h"

namespace {

class XSheetCellEdits : public cXSheetTest {
protected:
    // Undo gives back the picture before, redo the picture after, twice over.
    void ExpectUndoRedoOfCells(const std::u16string& before, const std::u16string& after, const std::string& what) {
        // The change and drop records read the old state again in each Redo, so the second round
        // would expose a wrong rereading.
        for (int32_t round = 0; round < 2; ++round) {
            // A failed ASSERT leaves only this helper; the calling test goes on with its next
            // step.
            ASSERT_EQ(UndoLastChange(), 1) << what;
            EXPECT_EQ(SheetPicture(*mClip), before) << what;
            ASSERT_EQ(RedoLastChange(), 1) << what;
            EXPECT_EQ(SheetPicture(*mClip), after) << what;
        }
    }
    void RemoveLayer(cLayer* layer) {
        // Unlinked before deletion so that the clip does not keep a freed layer. The records go
        // too, since their column numbers could name other layers once this one is gone.
        cMultiProject::UnlinkLayer(mClip, layer);
        delete layer;
        FreeAllUndoRecords();
    }
};

TEST_F(XSheetCellEdits, ACellTypedAnywhereGrowsAndUndoGivesTheRangeBack) {
    struct cCase {
        const char* what;
        int32_t frame;
        const char16_t* text;
        int32_t wantFirst;
        tCellTexts want;
    };
    // The layer holds "1", "-", "2" on frames 4 to 6.
    const cCase cases[] = {
        {"retyped inside", 5, u"7", 4, {u"1", u"7", u"2"}},
        {"below the end", 9, u"B:3", 4, {u"1", u"-", u"2", u"", u"", u"B:3"}},
        {"above the start", 2, u"3", 2, {u"3", u"", u"1", u"-", u"2"}},
        {"emptied last cell trims", 6, u"", 4, {u"1", u"-"}},
    };
    // Typing at frame 9 fills 7 and 8 with empty cells, giving six cells and a last frame of 4 + 6
    // - 1 = 9. Typing at frame 2 moves the start back to 2 and leaves the end at 6. Emptying frame
    // 6 shortens the range to 4 to 5.
    for (const cCase& c : cases) {
        cLayer* layer = AddSheet(4, {u"1", u"-", u"2"});
        const std::u16string before = SheetPicture(*mClip);
        ChangeXSheetCell(Column(layer), c.frame, cWString(c.text));
        EXPECT_EQ(CellTexts(*layer), c.want) << c.what;
        EXPECT_EQ(layer->mFirstFrame, c.wantFirst) << c.what;
        EXPECT_EQ(layer->mLastFrame, c.wantFirst + int32_t(c.want.size()) - 1) << c.what;
        // Depth 0 shows that every batch the edit opened was closed again.
        EXPECT_EQ(GetXSheetCellBatchDepth(), 0) << c.what;
        ExpectUndoRedoOfCells(before, SheetPicture(*mClip), c.what);
        RemoveLayer(layer);
    }
}

TEST_F(XSheetCellEdits, AnUnchangedCellMakesNoRecordAndOtherLayersRefuse) {
    cLayer* layer = AddSheet(0, {u"1", u"-"});
    ChangeXSheetCell(Column(layer), 1, cWString(u"-"));
    // Frame 8 lies past the two cells, so the stored text is read as empty and equals the typed
    // one.
    ChangeXSheetCell(Column(layer), 8, cWString());
    EXPECT_EQ(UndoLastChange(), 0) << "typing what the cell holds (an absent cell is empty) records nothing";

    auto* painted = new cLayer(mClip, kWidth, kHeight, cLayer::kTypeSequence);
    cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), painted);
    const std::u16string before = SheetPicture(*mClip);
    ChangeXSheetCell(Column(painted), 0, cWString(u"3"));
    EXPECT_EQ(SheetPicture(*mClip), before);
    RemoveLayer(layer);
}

TEST_F(XSheetCellEdits, MemorySizesCountTheTexts) {
    cLayer* layer = AddSheet(0, {u"1", u""}, u"A");
    auto* change = new cXSheet3ChangeCellUndo(Column(layer), 3, cWString(u"abcd"));
    ASSERT_TRUE(change->WasPushed());
    change->Redo();
    // Redo found no text at frame 3, so the old one counts 0 and the sum is 8 + 52 = 60.
    EXPECT_EQ(change->MemorySize(), 2 * (4 + 0) + 52);

    cWStringList before;
    before.Append(cWString(u"12"));
    cWStringList after = before;
    after.Append(cWString(u"-"));
    // The history owns what it took.
    auto* dragout = new cXSheet3DragoutRepeatCellUndo(Column(layer), before, after);
    ASSERT_TRUE(dragout->WasPushed());
    // The list before holds one text of two characters, the list after holds that text and a hold:
    // 64 + 14 + 14 + 12 = 104.
    EXPECT_EQ(dragout->MemorySize(), 64 + (2 * 2 + 10) + (2 * 2 + 10) + (2 * 1 + 10));

    cXSheetDropRecord drop;
    drop.column = Column(layer);
    drop.cells.Append(cWString(u"B:1"));
    auto* dropUndo = new cXSheet3DropUndo(drop);
    ASSERT_TRUE(dropUndo->WasPushed());
    // Redo has not run and no source cells were given, so only "B:1" counts: 144 + 16 = 160.
    EXPECT_EQ(dropUndo->MemorySize(), 144 + (2 * 3 + 10));
    RemoveLayer(layer);
}

TEST_F(XSheetCellEdits, ADragoutSetsTheWholeColumnAndRefusesAMissingOne) {
    cLayer* layer = AddSheet(3, {u"1", u"2"});
    const std::u16string before = SheetPicture(*mClip);
    const cWStringList press = layer->mCells;
    cWStringList release = press;
    // Three holds put in at index 1 make five cells, so the column starting at 3 ends at 3 + 5 - 1
    // = 7.
    release.InsertAt(1, cWString(u"-"), 3);
    DragoutXSheetCells(Column(layer), press, release);
    EXPECT_EQ(CellTexts(*layer), (tCellTexts{u"1", u"-", u"-", u"-", u"2"}));
    EXPECT_EQ(layer->mLastFrame, 7);
    ExpectUndoRedoOfCells(before, SheetPicture(*mClip), "drag-out");

    // A column beyond the layer array finds no layer, so both directions return 0 and change
    // nothing.
    auto* missing = new cXSheet3DragoutRepeatCellUndo(mClip->mLayerCount + 3, press, release);
    EXPECT_EQ(missing->Redo(), 0);
    EXPECT_EQ(missing->Undo(), 0);
    if (!missing->WasPushed())
        delete missing;
    RemoveLayer(layer);
}

TEST_F(XSheetCellEdits, DropsInsertOverwriteAndMove) {
    struct cCase {
        const char* what;
        int32_t frame;
        int32_t repeat;
        uint8_t insert;
        uint8_t move;
        tCellTexts target; // from clip frame 8
        int32_t wantFirst;
        tCellTexts want;
        tCellTexts wantSource; // the second column, from clip frame 0: "C:1", "C:2", "C:3", "C:4"
    };
    const tCellTexts untouched{u"C:1", u"C:2", u"C:3", u"C:4"};
    const cCase cases[] = {
        {"insert three, two frames each",
         10,
         2,
         1,
         0,
         {u"1", u"2", u"3", u"4"},
         8,
         {u"1", u"2", u"B:1", u"-", u"B:2", u"-", u"B:3", u"-", u"3", u"4"},
         untouched},
        {"overwrite three, two frames each",
         10,
         2,
         0,
         0,
         {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"},
         8,
         {u"1", u"2", u"B:1", u"-", u"B:2", u"-", u"B:3", u"-", u"9"},
         untouched},
        {"overwrite past the end grows it", 11, 1, 0, 0, {u"1", u"2"}, 8, {u"1", u"2", u"", u"B:1", u"B:2", u"B:3"},
         untouched},
        {"insert after the end appends", 12, 1, 1, 0, {u"1"}, 8, {u"1", u"", u"", u"", u"B:1", u"B:2", u"B:3"},
         untouched},
        {"before the start grows it backwards", 4, 1, 0, 0, {u"1"}, 4, {u"B:1", u"B:2", u"B:3", u"", u"1"},
         untouched},
        {"a move closes the gap in the source", 9, 1, 1, 1, {u"1", u"2"}, 8, {u"1", u"B:1", u"B:2", u"B:3", u"2"},
         {u"C:1", u"C:4"}},
    };
    // The insert at frame 10 pushes "3" and "4" six frames down, to 16 and 17, while the overwrite
    // replaces frames 10 to 15 and leaves "9" on 16. Frame 12 lies past the last frame 8, so that
    // drop opens no gap: the cells are written on 12 to 14, with empty ones on 9 to 11. The drop
    // at frame 4 fills 4 to 6, leaves 7 empty and keeps "1" on 8.
    for (const cCase& c : cases) {
        cLayer* target = AddSheet(8, c.target, u"A");
        cLayer* source = AddSheet(0, untouched, u"A");
        const std::u16string before = SheetPicture(*mClip);
        cXSheetDropRecord drop;
        drop.column = Column(target);
        drop.frame = c.frame;
        drop.repeat = c.repeat;
        drop.insert = c.insert;
        drop.move = c.move;
        for (const char16_t* cell : {u"B:1", u"B:2", u"B:3"})
            drop.cells.Append(cWString(cell));
        // Set in the copying cases too, which shows that the source loses cells only when move is
        // set.
        drop.sourceLayerId = source->mId;
        drop.sourceFirst = 1;
        drop.sourceLast = 2;
        // Copied before the drop, because Undo puts this very list back into the source.
        drop.sourceBefore = source->mCells;
        DropXSheetCells(drop);
        EXPECT_EQ(CellTexts(*target), c.want) << c.what;
        EXPECT_EQ(target->mFirstFrame, c.wantFirst) << c.what;
        EXPECT_EQ(target->mLastFrame, c.wantFirst + int32_t(c.want.size()) - 1) << c.what;
        EXPECT_EQ(CellTexts(*source), c.wantSource) << c.what;
        EXPECT_EQ(source->mLastFrame, int32_t(c.wantSource.size()) - 1) << c.what;
        EXPECT_EQ(GetXSheetCellBatchDepth(), 0) << c.what;
        ExpectUndoRedoOfCells(before, SheetPicture(*mClip), c.what);
        RemoveLayer(source);
        RemoveLayer(target);
    }
}

TEST_F(XSheetCellEdits, DroppedCellsCompactAgainstTheColumn) {
    // A dropped drawing repeated over its frames shows as one exposure, and the default source's name is dropped.
    cLayer* layer = AddSheet(0, {u"1", u"2"}, u"B");
    cXSheetDropRecord drop;
    drop.column = Column(layer);
    drop.frame = 1;
    drop.repeat = 3;
    drop.insert = 1;
    drop.cells.Append(cWString(u"B:2"));
    drop.cells.Append(cWString(u"C:5"));
    // Six frames go in at frame 1, so the old "2" moves from frame 1 to 7. "B:2" loses its name
    // because B is the default source, while "C:5" keeps its own.
    DropXSheetCells(drop);
    EXPECT_EQ(CellTexts(*layer), (tCellTexts{u"1", u"2", u"-", u"-", u"C:5", u"-", u"-", u"2"}));
    RemoveLayer(layer);
}

TEST_F(XSheetCellEdits, AMoveDownItsOwnColumnTakesTheDraggedCells) {
    // Frames 3 and 4 ("D", "E") dragged with Ctrl to frame 1 in insert mode.
    cLayer* layer = AddSheet(0, {u"A:1", u"A:2", u"A:3", u"A:4", u"A:5", u"A:6"}, u"Z");
    const std::u16string before = SheetPicture(*mClip);
    cXSheetDropRecord drop;
    drop.column = Column(layer);
    drop.frame = 1;
    drop.insert = 1;
    drop.move = 1;
    drop.cells.Append(cWString(u"A:4"));
    drop.cells.Append(cWString(u"A:5"));
    drop.sourceLayerId = layer->mId;
    drop.sourceFirst = 3;
    drop.sourceLast = 4;
    drop.sourceBefore = layer->mCells;
    // With repeat left at 1, two cells go in at frame 1 and the column reads A:1, A:4, A:5, A:2,
    // A:3, A:4, A:5, A:6 until the old pair at indices 5 and 6 is taken out.
    DropXSheetCells(drop);
    EXPECT_EQ(CellTexts(*layer), (tCellTexts{u"A:1", u"A:4", u"A:5", u"A:2", u"A:3", u"A:6"}));
    EXPECT_EQ(layer->mLastFrame, 5);
    EXPECT_TRUE(IsImageSelectionActive());
    EXPECT_EQ(GetImageSelectionStart(), 3);
    EXPECT_EQ(GetImageSelectionEnd(), 4);
    // Source and target are one layer here, so undo rests on the target's saved cells alone.
    ExpectUndoRedoOfCells(before, SheetPicture(*mClip), "move within the column");
    RemoveLayer(layer);
}

TEST_F(XSheetCellEdits, TheCanvasImageFollowsACellOfTheCurrentSheetLayer) {
    // The document's painted layer holds four flat colours; the sheet layer, current, names them from source A.
    cLayer* painted = mClip->mCurrentLayer;
    ASSERT_NE(painted, nullptr);
    // Frame n gets the red value 0x30 * (n + 1), that is 0x30, 0x60, 0x90 and 0xc0, so a single
    // pixel tells which frame is shown.
    for (int32_t frame = 0; frame < 4; ++frame) {
        if (frame > 0) {
            ASSERT_TRUE(painted->InsertEmptyFrame(frame - 1));
        }
        cRGBABlock image(kWidth, kHeight);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                image.At(x, y) = ArgbPixel(0xff000000u | uint32_t(0x30 * (frame + 1)) << 16);
        ASSERT_EQ(painted->SetImage(image, frame, nullptr), 1) << frame;
    }
    AddSource(u"A", cXSheetSource::kTypeLayer).mLayerId = painted->mId;
    cLayer* layer = AddSheet(0, {u"1", u"-"});
    mClip->mCurrentLayer = layer;
    mClip->mCurrentFrame = 0;
    LoadCurrentImageBuffer();
    // The pointer is kept across the edit and the undo, so the later checks need the new image to
    // be loaded into this same block.
    cRGBABlock* current = GetCurrentImage();
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(current->HasPixels());
    EXPECT_EQ(current->At(4, 4).r, 0x60) << "cell 1 shows frame 1";
    ChangeXSheetCell(Column(layer), 0, cWString(u"3"));
    EXPECT_EQ(current->At(4, 4).r, 0xc0) << "cell 3 shows frame 3 at once";
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(current->At(4, 4).r, 0x60);
    // The sheet layer is deleted next, so it must not stay the clip's current layer.
    mClip->mCurrentLayer = painted;
    RemoveLayer(layer);
}

} // namespace
