// The x-sheet grid gadget on a headless screen: its layout and geometry, the pictures of its columns and ruler, the
// hit test, and the gestures on the columns through the toolkit's own input dispatch, each with its undo.
#include "timeline/xsheet_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/color_groups.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "platform/display_headless.h"
#include "shell/input_queue.h"
#include "sound/track_mixer.h"
#include "timeline/internal/xsheet_test_support.h"
#include "timeline/timeline_view_drags.h"
#include "timeline/xsheet_gestures.h"
#include "timeline/xsheet_model.h"

namespace {

// Answers the repeat menu of a drop with a fixed choice and counts the warning sounds.
class cXGridToolkit : public nToolkit::cToolkitHooks {
public:
    int32_t ShowPopupMenu(const cWStringList& names, const cPointerArray&, int32_t) override {
        menus.push_back(names.Count());
        return choice;
    }
    void PlayFeedbackSound(int32_t kind) override {
        (void)kind;
        ++beeps;
    }
    int32_t choice = -1;
    std::vector<int32_t> menus;
    int32_t beeps = 0;
};

std::vector<std::u16string>& XGridInfoTexts() {
    static std::vector<std::u16string> texts;
    return texts;
}

void XGridShowInfo(const cWString& text, const cWString&, bool) {
    XGridInfoTexts().emplace_back(text.View());
}

bool XGridInfoShown(const std::u16string& part) {
    for (const std::u16string& text : XGridInfoTexts()) {
        if (text.find(part) != std::u16string::npos) {
            return true;
        }
    }
    return false;
}

uint32_t XGridArgb(const cRGBABlock& image, int32_t x, int32_t y) {
    const cRGBAPixel& p = image.mPixels[int64_t(y) * image.mWidth + x];
    return (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
}

bool XGridRowHas(const cRGBABlock& image, int32_t y0, int32_t y1, uint32_t colour) {
    for (int32_t y = std::max(y0, 0); y <= std::min(y1, image.mHeight - 1); ++y) {
        for (int32_t x = 0; x < image.mWidth; ++x) {
            if (XGridArgb(image, x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

// A clip of XSheet layers shown by a grid gadget of 600 x 400 units in a window on a headless screen, scale 1.
class XSheetGrid : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        // Each test's clock starts well after the last one's, so that no click of an earlier test makes a double
        // click with the first press of this one.
        static int64_t sClockStart = 1000000;
        sClockStart += 1000000000;
        mDisplay->UseManualClock(sClockStart);
        ASSERT_TRUE(mDiskMap.IsOpen());
        nToolkit::InstallHooks(&mToolkit);
        mDocument = std::make_unique<cStoryboard>(kSize, kSize, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(kSize, kSize, cWString(u"sheet"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        RemoveAllLayers(mClip);
        mClip->mCurrentLayer = nullptr;
        SetSelectionKind(kSelectionNone);
        mWindow = Window(10, 10, 700, 450, 0xff303030);
    }
    void TearDown() override {
        mGadget.reset();
        nXSheetGrid::GridDragMode() = nullptr;
        SetSelectionKind(kSelectionNone);
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        ResetInputQueue();
        nToolkit::InstallHooks(nullptr);
        cRequesterScreenTest::TearDown();
    }

    cLayer* AddSheet(const char* name, int32_t first, const tCellTexts& cells) {
        auto* layer = new cLayer(mClip, kSize, kSize, cLayer::kTypeXSheet);
        layer->SetNameNarrow(name);
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        SetCellTexts(*layer, first, cells);
        layer->mDefaultSourceName = cWString(u"A");
        if (mClip->mCurrentLayer == nullptr) {
            mClip->mCurrentLayer = layer;
        }
        return layer;
    }
    cLayer* AddOther(int32_t type, int32_t first, int32_t last) {
        auto* layer = new cLayer(mClip, kSize, kSize, type);
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        layer->mFirstFrame = first;
        layer->mLastFrame = last;
        return layer;
    }
    void MakeGadget(uint8_t thumbnails = 0) {
        cIntRect rect;
        rect.Set(0, 0, 600, 400);
        mGadget = std::make_unique<cXSheetGadget3>(&GetXSheetColumns(*mClip), mWindow, 1000, rect, thumbnails);
        ASSERT_NE(mGadget->GetGridWindow(), nullptr);
    }
    cRGBABlock& ColumnImage(int32_t column) {
        cRGBABlock* image = mGadget->ColumnImage(column);
        EXPECT_NE(image, nullptr) << column;
        static cRGBABlock none(1, 1);
        return image != nullptr ? *image : none;
    }
    void ApplyPending() {
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0) {
            PollInput(0);
        }
    }
    // A left-button press at (x, y) of a column's image, the pointer moving through the points (column-relative),
    // and the release at the last one, all dispatched by the toolkit, with the modifiers held throughout.
    void Drag(int32_t column, int32_t x, int32_t y, const std::vector<std::pair<int32_t, int32_t>>& moves,
              uint32_t modifiers = 0) {
        cAIRequester* grid = mGadget->GetGridWindow();
        const int32_t id = cXSheetGadget3::kColumnBaseId + column;
        int32_t sx = 0;
        int32_t sy = 0;
        ASSERT_EQ(grid->GadgetToScreen(id, x, y, &sx, &sy), 1);
        mDisplay->PushMotion(sx, sy, modifiers);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, sx, sy, modifiers);
        ApplyPending();
        int32_t ex = sx;
        int32_t ey = sy;
        for (const auto& [mx, my] : moves) {
            ex = sx + mx - x;
            ey = sy + my - y;
            mDisplay->PushMotion(ex, ey, modifiers);
        }
        mDisplay->PushButton(nPlatform::kButtonLeft, false, ex, ey, modifiers);
        mDisplay->AdvanceClock(500000);
        cAIButton* gadget = cAIRequester::FindGadget(grid, id);
        ASSERT_NE(gadget, nullptr);
        cAIRequester::DispatchInput(grid, gadget, kAIInputLeftPress);
        ApplyPending();
        GetInputState().ctrlDown = GetInputState().shiftDown = 0;
    }

    static constexpr int32_t kSize = 8;
    cScopedDiskMap mDiskMap;
    cXGridToolkit mToolkit;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cAIRequester* mWindow = nullptr;
    std::unique_ptr<cXSheetGadget3> mGadget;
};

TEST_F(XSheetGrid, LayoutPlacesHeadersGridRulerAndSoundColumn) {
    AddSheet("a", 0, {u"1", u"-", u"2"});
    MakeGadget();
    EXPECT_EQ(mGadget->GetHeaderRect().x, 101);
    EXPECT_EQ(mGadget->GetHeaderRect().y, 1);
    EXPECT_EQ(mGadget->GetHeaderRect().height, 40);
    EXPECT_EQ(mGadget->GetGridRect().x, 101);
    EXPECT_EQ(mGadget->GetGridRect().y, 41);
    // The frame box is 600 - 17 wide and 400 - 17 high; the grid ends 1 inside it.
    EXPECT_EQ(mGadget->GetGridRect().Right(), 600 - 17 - 2);
    EXPECT_EQ(mGadget->GetGridRect().Bottom(), 400 - 17 - 2);
    EXPECT_EQ(mGadget->GetLeftStripRect().width, 100);
    cAIRequester* area = mGadget->GetAreaWindow();
    int32_t w = 0;
    int32_t h = 0;
    ASSERT_EQ(cAIRequester::GetGadgetSize(area, cXSheetGadget3::kRulerId, &w, &h), 1);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, mGadget->GetLeftStripRect().height);
    ASSERT_EQ(cAIRequester::GetGadgetSize(area, cXSheetGadget3::kSoundColumnId, &w, &h), 1);
    EXPECT_EQ(w, 60);
    for (const int32_t id : {cXSheetGadget3::kFrameBoxId, cXSheetGadget3::kCornerBoxId,
                             cXSheetGadget3::kVerticalScrollerId, cXSheetGadget3::kHorizontalScrollerId,
                             cXSheetGadget3::kScrollDownId, cXSheetGadget3::kScrollUpId, cXSheetGadget3::kScrollLeftId,
                             cXSheetGadget3::kScrollRightId}) {
        EXPECT_TRUE(area->HasGadget(id)) << id;
    }
    // One column gadget and its header gadgets; the column as tall as the grid.
    cAIRequester* grid = mGadget->GetGridWindow();
    ASSERT_EQ(cAIRequester::GetGadgetSize(grid, cXSheetGadget3::kColumnBaseId, &w, &h), 1);
    EXPECT_EQ(w, 70);
    EXPECT_EQ(h, mGadget->GetGridHeight());
    EXPECT_FALSE(grid->HasGadget(cXSheetGadget3::kColumnBaseId + 1));
    for (const int32_t k : {0, 1, 2, 3, 4, 8, 9}) {
        EXPECT_TRUE(mGadget->GetHeaderWindow()->HasGadget(cXSheetGadget3::kColumnBaseId + k)) << k;
    }
    // No light-table switch on an x-sheet layer.
    EXPECT_FALSE(mGadget->GetHeaderWindow()->HasGadget(cXSheetGadget3::kColumnBaseId + 5));
    // The gadget goes with its area.
    mGadget.reset();
    EXPECT_FALSE(mWindow->HasGadget(1000));
}

// The panel makes its grid again on every rebuild while its window stays: the grid's windows go with the grid.
TEST_F(XSheetGrid, DeletedItTakesItsWindowsWithIt) {
    AddSheet("a", 0, {u"1"});
    MakeGadget();
    const cAIRequester* windows[] = {mGadget->GetAreaWindow(), mGadget->GetHeaderWindow(), mGadget->GetGridWindow()};
    for (const cAIRequester* window : windows) {
        ASSERT_TRUE(IsRequesterValid(window));
    }
    mGadget.reset();
    for (const cAIRequester* window : windows) {
        EXPECT_FALSE(IsRequesterValid(window));
    }
    EXPECT_FALSE(mWindow->HasGadget(1000));
}

TEST_F(XSheetGrid, ColumnAndRowSizesFollowThumbnailsCollapseAndSheetOnly) {
    cLayer* sheet = AddSheet("a", 0, {u"1"});
    cLayer* sequence = AddOther(cLayer::kTypeSequence, 0, 3);
    MakeGadget();
    struct cCase {
        const char* what;
        uint8_t thumbnails;
        uint8_t collapsed;
        uint8_t sheetOnly;
        int32_t sheetWidth;
        int32_t sequenceWidth;
        int32_t row;
    } cases[] = {
        {"plain", 0, 0, 0, 70, 70, 17},
        {"thumbnails of size 60", 1, 0, 0, 70, 70, 55},
        {"collapsed", 0, 1, 0, 35, 35, 17},
        {"x-sheet layers only", 0, 0, 1, 70, 0, 17},
    };
    for (const cCase& c : cases) {
        sheet->mSmall = sequence->mSmall = c.collapsed;
        mGadget->SetShowThumbnails(c.thumbnails != 0);
        mGadget->SetShowXSheetOnly(c.sheetOnly != 0);
        EXPECT_EQ(mGadget->GetColumnWidth(0), c.sheetWidth) << c.what;
        EXPECT_EQ(mGadget->GetColumnWidth(1), c.sequenceWidth) << c.what;
        EXPECT_EQ(mGadget->GetRowHeight(), c.row) << c.what;
        EXPECT_EQ(mGadget->GetContentWidth(), c.sheetWidth + c.sequenceWidth) << c.what;
        // A hidden column has no gadget and no header.
        EXPECT_EQ(mGadget->GetGridWindow()->HasGadget(cXSheetGadget3::kColumnBaseId + 1), c.sequenceWidth > 0)
            << c.what;
        EXPECT_EQ(mGadget->GetHeaderWindow()->HasGadget(cXSheetGadget3::kColumnBaseId + 10 + 8),
                  c.sequenceWidth > 0)
            << c.what;
    }
}

TEST_F(XSheetGrid, ContentHeightKeepsTwoRowsAndTheScrollerStartsAtTheEarliestFrame) {
    cLayer* sheet = AddSheet("a", 0, {u"1", u"2", u"3"});
    MakeGadget();
    const int32_t h = mGadget->GetRowHeight();
    EXPECT_EQ(mGadget->GetContentHeight(), (2 - 0 + 3) * h);
    // Column images stay as wide as their columns and as tall as the grid.
    EXPECT_EQ(ColumnImage(0).mWidth, 70);
    EXPECT_EQ(ColumnImage(0).mHeight, mGadget->GetGridHeight());
    // The current frame and the edit frame outside every layer count.
    mClip->mCurrentFrame = 9;
    EXPECT_EQ(mGadget->GetContentHeight(), (9 + 3) * h);
    mClip->mXSheetViewState.mEditFrame = 14;
    EXPECT_EQ(mGadget->GetContentHeight(), (14 + 3) * h);
    mClip->mXSheetViewState.mEditFrame = -1;
    mClip->mCurrentFrame = 0;
    // A layer that begins before frame 0: the scroller's zero is that frame.
    SetCellTexts(*sheet, -4, tCellTexts(40, u"-"));
    mClip->mXSheetViewState.mSheetScrollY = 0;
    mGadget->Refresh(true);
    int32_t total = 0;
    int32_t visible = 0;
    int32_t position = 0;
    mGadget->GetAreaWindow()->GetScrollerValues(cXSheetGadget3::kVerticalScrollerId, &total, &visible, &position);
    EXPECT_EQ(position, 4 * h);
    EXPECT_EQ(mGadget->FrameToY(-4), -4 * h);
    EXPECT_EQ(mGadget->YToFrame(2 * h + 3), 2);
}

TEST_F(XSheetGrid, ColumnShowsExposuresHoldsAndEmptyCells) {
    // Frames 0..5: a drawing, two holds, an empty cell, a hold after it, a drawing.
    AddSheet("a", 0, {u"1", u"-", u"-", u"", u"-", u"2"});
    mClip->mCurrentFrame = 7;
    MakeGadget();
    const cRGBABlock& image = ColumnImage(0);
    const int32_t h = mGadget->GetRowHeight();
    ASSERT_EQ(h, 17);
    // A new exposure's line at the top of frame 0 and frame 5 (the row above the line's end), solid.
    for (const int32_t frame : {0, 5}) {
        const int32_t y = mGadget->FrameToY(frame);
        for (int32_t x = 2; x <= 70 - 3 - 1; ++x) {
            EXPECT_EQ(XGridArgb(image, x, y), 0xFF000000u) << frame << " " << x;
        }
    }
    // A hold's line is dashed: two pixels drawn, two left out.
    const int32_t hold = mGadget->FrameToY(1);
    // The bar's colour shows between the dashes.
    ASSERT_NE(mClip->mColorGroups, nullptr);
    mClip->mColorGroups->SetColor(1, 0xFF204080u);
    cMultiProject::GetLayerAt(mClip, 0)->mColorGroup = 1;
    mGadget->Refresh(false);
    EXPECT_EQ(XGridArgb(image, 2, hold), 0xFF000000u);
    EXPECT_EQ(XGridArgb(image, 3, hold), 0xFF000000u);
    EXPECT_EQ(XGridArgb(image, 4, hold), XGridArgb(image, 4, hold + 3));
    EXPECT_EQ(XGridArgb(image, 5, hold), XGridArgb(image, 5, hold + 3));
    EXPECT_NE(XGridArgb(image, 4, hold), 0xFF000000u);
    EXPECT_EQ(XGridArgb(image, 6, hold), 0xFF000000u);
    // The held drawing's name in pink on the hold rows; the empty cell white; the hold after it pink "-"-less.
    EXPECT_TRUE(XGridRowHas(image, mGadget->FrameToY(1) + 1, mGadget->FrameToY(2) - 1, 0xFFFF64FFu));
    EXPECT_TRUE(XGridRowHas(image, mGadget->FrameToY(2) + 1, mGadget->FrameToY(3) - 1, 0xFFFF64FFu));
    EXPECT_EQ(XGridArgb(image, 35, mGadget->FrameToY(3) + 8), 0xFFFFFFFFu);
    EXPECT_EQ(XGridArgb(image, 3, mGadget->FrameToY(3) + 1), 0xFFFFFFFFu);
    EXPECT_FALSE(XGridRowHas(image, mGadget->FrameToY(4) + 1, mGadget->FrameToY(5) - 1, 0xFFFF64FFu));
    // Drawings in black.
    EXPECT_TRUE(XGridRowHas(image, mGadget->FrameToY(0) + 2, mGadget->FrameToY(1) - 2, 0xFF000000u));
    // The right edge and the two red lines of the current frame.
    EXPECT_EQ(XGridArgb(image, 69, 100), 0xFF333333u);
    EXPECT_EQ(XGridArgb(image, 30, mGadget->FrameToY(7)), 0xFFFF0000u);
    EXPECT_EQ(XGridArgb(image, 30, mGadget->FrameToY(8)), 0xFFFF0000u);
    // The current layer's column is light behind the bar.
    EXPECT_EQ(XGridArgb(image, 0, 200), 0xFFE9E7E3u);
}

TEST_F(XSheetGrid, RulerShowsNumbersCurrentFrameAndBookmarks) {
    AddSheet("a", 0, {u"1", u"2", u"3"});
    mClip->mCurrentFrame = 2;
    mClip->mMarks.Append(4);
    MakeGadget();
    const cRGBABlock* ruler = cAIRequester::GetGadgetImage(mGadget->GetAreaWindow(), cXSheetGadget3::kRulerId, false);
    ASSERT_NE(ruler, nullptr);
    const int32_t current = mGadget->FrameToY(2);
    EXPECT_EQ(XGridArgb(*ruler, 3, current + 3), 0xFFFFFFFFu);
    EXPECT_EQ(XGridArgb(*ruler, 3, current), 0xFFFF0000u);
    EXPECT_EQ(XGridArgb(*ruler, 3, current + 17), 0xFFFF0000u);
    // Bookmark bar 3 units wide at the left of frame 4's row.
    const int32_t mark = mGadget->FrameToY(4);
    EXPECT_EQ(XGridArgb(*ruler, 0, mark + 5), 0xFF0000FFu);
    EXPECT_EQ(XGridArgb(*ruler, 2, mark + 5), 0xFF0000FFu);
    EXPECT_NE(XGridArgb(*ruler, 3, mark + 5), 0xFF0000FFu);
    // Row lines and the number text in black, the right edge line.
    EXPECT_EQ(XGridArgb(*ruler, 10, mGadget->FrameToY(1) - 1), 0xFF000000u);
    EXPECT_TRUE(XGridRowHas(*ruler, mGadget->FrameToY(1), mGadget->FrameToY(2) - 2, 0xFF000000u));
    EXPECT_EQ(XGridArgb(*ruler, 39, 50), 0xFF333333u);
}

TEST_F(XSheetGrid, HitTestFindsBoundariesCellsAndBehaviourZones) {
    cLayer* sheet = AddSheet("a", 2, {u"1", u"-", u"2"});
    cLayer* image = AddOther(cLayer::kTypeImage, 0, 0);
    MakeGadget();
    const int32_t h = mGadget->GetRowHeight();
    const uint32_t all = cXSheetGadget3::WantedParts(sheet);
    EXPECT_EQ(cXSheetGadget3::WantedParts(image), cXSheetGadget3::kHitBehaviourZone);
    struct cCase {
        const char* what;
        int32_t x;
        int32_t y;
        uint32_t kind;
        int32_t frame;
    } cases[] = {
        {"top line of the first cell", 30, 2 * h, cXSheetGadget3::kHitFrameBoundary, 2},
        {"line under frame 3", 30, 4 * h + 1, cXSheetGadget3::kHitFrameBoundary, 4},
        {"line under the last cell", 30, 5 * h - 1, cXSheetGadget3::kHitFrameBoundary, 5},
        {"near the edge the line is a cell", 1, 4 * h, cXSheetGadget3::kHitCell, 4},
        {"inside frame 3", 30, 3 * h + 8, cXSheetGadget3::kHitCell, 3},
        {"row above the bar", 30, h + 8, cXSheetGadget3::kHitBehaviourZone, 0},
        {"row below the bar", 30, 5 * h + 8, cXSheetGadget3::kHitBehaviourZone, 1},
        {"far below", 30, 9 * h, 0, 0},
    };
    for (const cCase& c : cases) {
        int32_t frame = -7;
        EXPECT_EQ(mGadget->HitTestColumn(0, sheet, c.x, c.y, all, &frame), c.kind) << c.what;
        EXPECT_EQ(frame, c.frame) << c.what;
    }
    // A locked layer's zones do not answer.
    sheet->mFlags |= cLayer::kFlagLocked;
    int32_t frame = 0;
    EXPECT_EQ(mGadget->HitTestColumn(0, sheet, 30, h + 8, all, &frame), 0u);
}

TEST_F(XSheetGrid, DragOutInsertsHoldsAndUndoGivesTheCellsBack) {
    cLayer* sheet = AddSheet("a", 0, {u"1", u"-", u"2", u"3"});
    MakeGadget();
    const int32_t h = mGadget->GetRowHeight();
    nBase::nUserInteraction::cMainWindowHooks hooks;
    hooks.setInfoBarText = XGridShowInfo;
    nBase::nUserInteraction::SetMainWindowHooks(hooks);
    XGridInfoTexts().clear();
    // Drag the line under frame 1 (the top of frame 2) three rows down; the information line counts the cells.
    Drag(0, 30, 2 * h, {{30, 3 * h}, {30, 4 * h}, {30, 5 * h}});
    nBase::nUserInteraction::SetMainWindowHooks(nBase::nUserInteraction::cMainWindowHooks());
    EXPECT_TRUE(XGridInfoShown(u" : a [ 0 , 6  (4 + 3) ]"));
    EXPECT_EQ(CellTexts(*sheet), (tCellTexts{u"1", u"-", u"-", u"-", u"-", u"2", u"3"}));
    EXPECT_EQ(sheet->mLastFrame, 6);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(CellTexts(*sheet), (tCellTexts{u"1", u"-", u"2", u"3"}));
    EXPECT_EQ(sheet->mLastFrame, 3);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(sheet->mLastFrame, 6);
    // Upward past the held cell's own row stops at the held cell.
    FreeAllUndoRecords();
    mClip->mXSheetViewState.mSheetScrollY = 0;
    SetCellTexts(*sheet, 0, {u"1", u"-", u"2", u"3"});
    Drag(0, 30, 2 * h, {{30, h}, {30, 0}});
    EXPECT_EQ(CellTexts(*sheet), (tCellTexts{u"1", u"2", u"3"}));
    // The top line of the first cell arms nothing; a release without a move records a step that changes nothing.
    SetCellTexts(*sheet, 0, {u"1", u"-", u"2"});
    Drag(0, 30, 0, {{30, 2 * h}});
    EXPECT_EQ(CellTexts(*sheet), (tCellTexts{u"1", u"-", u"2"}));
    FreeAllUndoRecords();
    Drag(0, 30, 2 * h, {});
    EXPECT_EQ(CellTexts(*sheet), (tCellTexts{u"1", u"-", u"2"}));
    EXPECT_TRUE(CanUndo());
}

// A plain click on a sequence layer's cell goes to its frame; a release that no press of the grid began (the end of a
// click that chose a row of a menu over the grid) goes nowhere.
TEST_F(XSheetGrid, OnlyAReleaseAfterAPressOfTheGridGoesToItsFrame) {
    AddSheet("a", 0, {u"1", u"2", u"3", u"4"});
    AddOther(cLayer::kTypeSequence, 0, 5);
    MakeGadget();
    const int32_t h = mGadget->GetRowHeight();
    cAIRequester* grid = mGadget->GetGridWindow();
    cAIPointerEvent event;
    event.gadget = cXSheetGadget3::kColumnBaseId + 1;
    event.x = 30;
    event.y = 2 * h + 8;
    event.buttons = 1;
    grid->SendEvent(200, &event);
    grid->SendEvent(201, &event);
    EXPECT_EQ(mClip->mCurrentFrame, 2);
    event.y = 4 * h + 8;
    grid->SendEvent(201, &event);
    EXPECT_EQ(mClip->mCurrentFrame, 2);
}

TEST_F(XSheetGrid, CellDragCopiesMovesAndUndoRestores) {
    cLayer* a = AddSheet("a", 0, {u"1", u"2", u"3", u"4"});
    cLayer* b = AddSheet("b", 0, {u"7", u"8", u"9"});
    MakeGadget();
    const int32_t h = mGadget->GetRowHeight();
    const int32_t bx = mGadget->GetColumnLeft(1) - mGadget->GetColumnLeft(0);
    // A plain drag of frame 1's cell onto column b's frame 1 inserts a copy there.
    Drag(0, 30, h + 8, {{30, h + 12}, {bx + 30, h + 8}});
    EXPECT_EQ(CellTexts(*a), (tCellTexts{u"1", u"2", u"3", u"4"}));
    EXPECT_EQ(CellTexts(*b), (tCellTexts{u"7", u"2", u"8", u"9"}));
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(CellTexts(*b), (tCellTexts{u"7", u"8", u"9"}));
    // A selected range dragged with Ctrl moves: frames 1..2 of a to the end of b (the rightmost column).
    SetSelectionKind(kSelectionNone);
    Drag(0, 30, h + 8, {{30, 2 * h + 8}}, nPlatform::kModifierShift);
    ASSERT_TRUE(IsImageSelectionActive());
    EXPECT_EQ(std::min(GetImageSelectionStart(), GetImageSelectionEnd()), 1);
    EXPECT_EQ(std::max(GetImageSelectionStart(), GetImageSelectionEnd()), 2);
    Drag(0, 30, 2 * h + 8, {{30, 2 * h + 14}, {bx + 30, 3 * h + 8}}, nPlatform::kModifierControl);
    EXPECT_EQ(CellTexts(*a), (tCellTexts{u"1", u"4"}));
    EXPECT_EQ(CellTexts(*b), (tCellTexts{u"7", u"8", u"9", u"2", u"3"}));
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(CellTexts(*a), (tCellTexts{u"1", u"2", u"3", u"4"}));
    EXPECT_EQ(CellTexts(*b), (tCellTexts{u"7", u"8", u"9"}));
    // A drag released less than 3 pixels away is a click: nothing changes.
    FreeAllUndoRecords();
    SetSelectionKind(kSelectionNone);
    Drag(0, 30, 3 * h + 8, {{31, 3 * h + 9}});
    EXPECT_EQ(CellTexts(*a), (tCellTexts{u"1", u"2", u"3", u"4"}));
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(mClip->mCurrentFrame, 3);
}

TEST_F(XSheetGrid, DropWithCtrlAsksFramesPerCellAndShiftOverwrites) {
    AddSheet("a", 0, {u"1", u"2"});
    cLayer* b = AddSheet("b", 0, {u"7", u"8", u"9"});
    MakeGadget();
    const int32_t h = mGadget->GetRowHeight();
    cAIRequester* grid = mGadget->GetGridWindow();
    struct cCase {
        const char* what;
        int32_t modifiers;
        int32_t choice;
        tCellTexts want;
    } cases[] = {
        {"insert once", 0, -1, {u"7", u"1", u"8", u"9"}},
        {"three frames per cell", 2, 2, {u"7", u"1", u"-", u"-", u"8", u"9"}},
        {"a dismissed menu keeps one", 2, -1, {u"7", u"1", u"8", u"9"}},
        {"overwrite", 1, -1, {u"7", u"1", u"9"}},
    };
    for (const cCase& c : cases) {
        SetCellTexts(*b, 0, {u"7", u"8", u"9"});
        mGadget->Refresh(true);
        mToolkit.choice = c.choice;
        mToolkit.menus.clear();
        int32_t sx = 0;
        int32_t sy = 0;
        ASSERT_EQ(grid->GadgetToScreen(cXSheetGadget3::kColumnBaseId + 1, 30, h + 8, &sx, &sy), 1);
        cXSheetDragOver over;
        over.screenX = sx;
        over.screenY = sy;
        grid->SendEvent(nXSheetGrid::kEventDragOver, &over);
        EXPECT_EQ(over.accept, 1) << c.what;
        cXSheetDropEvent drop;
        drop.screenX = sx;
        drop.screenY = sy;
        drop.modifiers = c.modifiers;
        drop.cells.Append(cWString(u"1"));
        grid->SendEvent(nXSheetGrid::kEventDrop, &drop);
        EXPECT_EQ(CellTexts(*b), c.want) << c.what;
        EXPECT_EQ(mToolkit.menus.size(), size_t(c.modifiers == 2 ? 1 : 0)) << c.what;
        if (!mToolkit.menus.empty()) {
            EXPECT_EQ(mToolkit.menus[0], 5) << c.what;
        }
    }
}

TEST_F(XSheetGrid, TimeSlideStopsAtFrameZeroOnlyWithoutShift) {
    cLayer* a = AddSheet("a", 3, {u"1", u"2"});
    MakeGadget();
    const int32_t h = mGadget->GetRowHeight();
    const uint32_t both = nPlatform::kModifierShift | nPlatform::kModifierControl;
    // Two rows down.
    Drag(0, 30, 3 * h + 8, {{30, 4 * h + 8}, {30, 5 * h + 8}}, both);
    EXPECT_EQ(a->mFirstFrame, 5);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(a->mFirstFrame, 3);
    // Shift let go during the drag: moving up stops at frame 0.
    mGadget->Refresh(true);
    cAIRequester* grid = mGadget->GetGridWindow();
    cAIPointerEvent event;
    event.gadget = cXSheetGadget3::kColumnBaseId;
    event.x = 30;
    event.y = 3 * h + 8;
    event.buttons = 1;
    event.modifiers = 3;
    grid->SendEvent(200, &event);
    event.y = 3 * h + 8 - 6 * h;
    event.modifiers = 2;
    grid->SendEvent(209, &event);
    grid->SendEvent(201, &event);
    EXPECT_EQ(a->mFirstFrame, 0);
    // With Shift held it goes before frame 0.
    event.y = 8;
    event.modifiers = 3;
    grid->SendEvent(200, &event);
    event.y = 8 - 2 * h;
    grid->SendEvent(209, &event);
    grid->SendEvent(201, &event);
    EXPECT_EQ(a->mFirstFrame, -2);
}

// The active animation panel as the slide sees it: one track whose keys it records, and the open change.
class cXgSlidePanel final : public nAnimPanels::cAnimPanel {
public:
    double GetTime() override { return 0.0; }
    void SetTime(double) override {}
    int32_t GetTrackCount() override { return 1; }
    int32_t GetKeyCount(int32_t) override { return int32_t(mKeys.size()); }
    double GetKeyTime(int32_t, int32_t key) override { return mKeys[size_t(key)]; }
    bool IsKeySelected(int32_t, int32_t) override { return false; }
    void SelectKey(int32_t, int32_t, int32_t) override {}
    void BeginUpdate() override { ++mOpened; }
    void EndUpdate() override { ++mClosed; }
    void ShiftKeys(int32_t track, double delta) override {
        EXPECT_EQ(track, 0);
        for (double& key : mKeys) {
            key += delta;
        }
        // What the keys looked like while the columns showed the preview.
        mSeen.push_back(mKeys.front());
    }

    std::vector<double> mKeys = {3.0, 7.0};
    std::vector<double> mSeen;
    int32_t mOpened = 0;
    int32_t mClosed = 0;
};

// A slide of the current layer, Ctrl let go after the press, shifts the panel's keys for the preview and back, then
// applies the slide to them; a slide of another layer, or one released with Ctrl held, leaves them where they are.
TEST_F(XSheetGrid, TimeSlideMovesTheAnimationPanelsKeysWithTheCurrentLayer) {
    cLayer* a = AddSheet("a", 3, {u"1", u"2"});
    AddSheet("b", 3, {u"1", u"2"});
    MakeGadget();
    cXgSlidePanel panel;
    nAnimPanels::SetActiveAnimPanel(&panel);
    const int32_t h = mGadget->GetRowHeight();
    cAIRequester* grid = mGadget->GetGridWindow();
    struct cCase {
        int32_t column;
        int32_t releaseModifiers;
        std::vector<double> keys;
        int32_t opened;
    };
    const cCase cases[] = {
        {0, 1, {5.0, 9.0}, 1}, // the current layer, two rows down: previews at +1 and +2, then +2 kept
        {1, 1, {5.0, 9.0}, 1}, // another layer: the keys stay
        {0, 3, {5.0, 9.0}, 2}, // Ctrl held again at the release: previewed, not applied
    };
    for (const cCase& test : cases) {
        panel.mSeen.clear();
        cAIPointerEvent event;
        event.gadget = cXSheetGadget3::kColumnBaseId + test.column;
        event.x = 30;
        event.y = 3 * h + 8;
        event.buttons = 1;
        event.modifiers = 3;
        grid->SendEvent(200, &event);
        // The moves hold Shift only: Ctrl held while moving keeps the panel out of the slide.
        event.modifiers = 1;
        for (const int32_t rows : {1, 2}) {
            event.y = (3 + rows) * h + 8;
            grid->SendEvent(209, &event);
        }
        event.modifiers = test.releaseModifiers;
        grid->SendEvent(201, &event);
        EXPECT_EQ(panel.mKeys, test.keys) << test.column << " " << test.releaseModifiers;
        EXPECT_EQ(panel.mOpened, test.opened);
        EXPECT_EQ(panel.mClosed, test.opened);
        if (test.column == 0) {
            const double from = test.opened == 1 ? 3.0 : 5.0;
            std::vector<double> seen = {from + 1, from, from + 2, from};
            if (test.releaseModifiers == 1) {
                seen.push_back(from + 2);
            }
            EXPECT_EQ(panel.mSeen, seen);
        } else {
            EXPECT_TRUE(panel.mSeen.empty());
        }
    }
    EXPECT_EQ(a->mFirstFrame, 5 + 2);
    nAnimPanels::SetActiveAnimPanel(nullptr);
}

TEST_F(XSheetGrid, CellEditorWritesTheCellAndMovesOnByItsEnd) {
    cLayer* a = AddSheet("a", 0, {u"1", u"2"});
    AddOther(cLayer::kTypeSequence, 0, 2);
    MakeGadget();
    cAIRequester* grid = mGadget->GetGridWindow();
    cXSheetViewState& view = mClip->mXSheetViewState;
    view.mEditColumn = 0;
    view.mEditFrame = 1;
    mGadget->OpenCellEditor(0, 1);
    ASSERT_TRUE(grid->HasGadget(cXSheetGadget3::kCellEditorId));
    EXPECT_EQ(cAIRequester::GetGadgetText(grid, cXSheetGadget3::kCellEditorId), cWString(u"2"));
    cAIRequester::SetStringGadgetText(grid, cXSheetGadget3::kCellEditorId, cWString(u"5"));
    mGadget->EndCellEditor(4);
    EXPECT_EQ(CellTexts(*a), (tCellTexts{u"1", u"5"}));
    EXPECT_EQ(view.mEditFrame, 2);
    EXPECT_TRUE(mGadget->IsCellEditorOpen());
    // Tab with one x-sheet column stays on it; Escape closes the editor and forgets the cell.
    mGadget->EndCellEditor(5);
    EXPECT_EQ(view.mEditColumn, 0);
    EXPECT_TRUE(mGadget->IsCellEditorOpen());
    mGadget->EndCellEditor(11);
    EXPECT_FALSE(mGadget->IsCellEditorOpen());
    EXPECT_EQ(view.mEditColumn, -1);
    EXPECT_EQ(view.mEditFrame, -1);
    EXPECT_FALSE(grid->HasGadget(cXSheetGadget3::kCellEditorId));
    // Unchanged text records nothing.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(CellTexts(*a), (tCellTexts{u"1", u"2"}));
    EXPECT_FALSE(CanUndo());
}

TEST_F(XSheetGrid, ArrowsWheelAndScrollersKeepTheirLimits) {
    cLayer* a = AddSheet("a", -5, tCellTexts(200, u"-"));
    a->mCells[0] = cWString(u"1");
    for (int32_t i = 0; i < 12; ++i) {
        AddSheet("b", 0, {u"1"});
    }
    MakeGadget();
    cAIRequester* area = mGadget->GetAreaWindow();
    cXSheetViewState& view = mClip->mXSheetViewState;
    const int32_t h = mGadget->GetRowHeight();
    cAIPointerEvent event;
    view.mSheetScrollY = 0;
    // The wheel stops at frame 0, the arrows at the earliest frame.
    event.value = 5;
    EXPECT_EQ(area->SendEvent(260, &event), 42);
    EXPECT_EQ(view.mSheetScrollY, 0);
    // A press of the up arrow through the toolkit's dispatch scrolls at once.
    PressGadgetAt(area, cXSheetGadget3::kScrollUpId, 5, 5);
    EXPECT_EQ(view.mSheetScrollY, -30);
    event.gadget = cXSheetGadget3::kScrollUpId;
    for (int32_t i = 0; i < 10; ++i) {
        area->SendEvent(200, &event);
    }
    EXPECT_EQ(view.mSheetScrollY, -5 * h);
    // Down to the end of the content.
    event.gadget = cXSheetGadget3::kScrollDownId;
    for (int32_t i = 0; i < 400; ++i) {
        area->SendEvent(200, &event);
    }
    EXPECT_EQ(view.mSheetScrollY, mGadget->GetContentHeight() - mGadget->GetGridHeight());
    // Right with the arrows stops one pixel short of the content's right edge.
    event.gadget = cXSheetGadget3::kScrollRightId;
    for (int32_t i = 0; i < 100; ++i) {
        area->SendEvent(200, &event);
    }
    EXPECT_EQ(view.mSheetScrollX, mGadget->GetContentWidth() - mGadget->GetGridWidth() - 1);
    // The vertical scroller's value counts from the earliest frame.
    cAIScrollEvent scroll;
    scroll.gadget = cXSheetGadget3::kVerticalScrollerId;
    scroll.valueY = 2 * h;
    area->SendEvent(214, &scroll);
    EXPECT_EQ(view.mSheetScrollY, -3 * h);
}

TEST_F(XSheetGrid, SoundColumnShowsAnnotationsAndAPressNearOneSelectsItInsteadOfScrubbing) {
    AddSheet("a", 0, tCellTexts(40, u"-"));
    auto* mixer = new nSound::cTrackMixer();
    mixer->GetAnnotations().Set(0.5, cWString(u"Boom"));
    mClip->SetTrackMixer(mixer);
    MakeGadget();
    cAIRequester* area = mGadget->GetAreaWindow();
    const cRGBABlock* column = cAIRequester::GetGadgetImage(area, cXSheetGadget3::kSoundColumnId, false);
    ASSERT_NE(column, nullptr);
    // At 24 frames a second, 0.5 s is frame 12: the text's bottom on that row's top.
    const int32_t y = 12 * mGadget->GetRowHeight();
    EXPECT_TRUE(XGridRowHas(*column, y - 14, y, 0xFF000000u));
    EXPECT_FALSE(XGridRowHas(*column, y - 14, y, 0xFFFF0000u));
    cAIPointerEvent event;
    event.gadget = cXSheetGadget3::kSoundColumnId;
    event.buttons = 1;
    event.x = 30;
    event.y = y + 4;
    area->SendEvent(200, &event);
    EXPECT_EQ(mGadget->GetSelectedAnnotation(), 0.5);
    EXPECT_EQ(mClip->mCurrentFrame, 0) << "no scrub";
    EXPECT_TRUE(XGridRowHas(*column, y - 14, y, 0xFFFF0000u)) << "the selected text is red";
    area->SendEvent(201, &event);
    EXPECT_EQ(mGadget->GetSelectedAnnotation(), cXSheetGadget3::kNoAnnotation);
    EXPECT_FALSE(XGridRowHas(*column, y - 14, y, 0xFFFF0000u));
    // Farther than 6 pixels: the press scrubs like the ruler, and the moves follow.
    event.y = y + 12;
    area->SendEvent(200, &event);
    EXPECT_EQ(mGadget->GetSelectedAnnotation(), cXSheetGadget3::kNoAnnotation);
    EXPECT_EQ(mClip->mCurrentFrame, 12);
    event.y = 20 * mGadget->GetRowHeight() + 3;
    area->SendEvent(209, &event);
    EXPECT_EQ(mClip->mCurrentFrame, 20);
    area->SendEvent(201, &event);
    // With Alt the ruler ignores a press.
    event.gadget = cXSheetGadget3::kRulerId;
    event.modifiers = 4;
    event.y = 3;
    area->SendEvent(200, &event);
    EXPECT_EQ(mClip->mCurrentFrame, 20);
    event.modifiers = 0;
    const int32_t frame = mGadget->YToFrame(3);
    EXPECT_NE(frame, 20);
    area->SendEvent(200, &event);
    area->SendEvent(201, &event);
    EXPECT_EQ(mClip->mCurrentFrame, frame);
}

TEST_F(XSheetGrid, HeaderSwitchesToggleTheLayerAndTheNameMakesItCurrent) {
    cLayer* a = AddSheet("a", 0, {u"1"});
    cLayer* b = AddSheet("b", 0, {u"1"});
    MakeGadget();
    cAIRequester* header = mGadget->GetHeaderWindow();
    cAIPointerEvent event;
    event.buttons = 1;
    struct cCase {
        const char* what;
        int32_t k;
        uint32_t flag;
    } cases[] = {
        {"display", cXSheetGadget3::kHeaderDisplay, cLayer::kFlagHidden},
        {"lock", cXSheetGadget3::kHeaderLock, cLayer::kFlagLocked},
    };
    for (const cCase& c : cases) {
        event.gadget = cXSheetGadget3::kColumnBaseId + 10 + c.k;
        header->SendEvent(201, &event);
        EXPECT_NE(b->mFlags & c.flag, 0u) << c.what;
        header->SendEvent(201, &event);
        EXPECT_EQ(b->mFlags & c.flag, 0u) << c.what;
    }
    event.gadget = cXSheetGadget3::kColumnBaseId + 10 + cXSheetGadget3::kHeaderCollapse;
    header->SendEvent(201, &event);
    EXPECT_NE(b->mSmall, 0);
    EXPECT_EQ(mGadget->GetColumnWidth(1), 35);
    // A collapsed header has no name and no lock switch.
    EXPECT_FALSE(header->HasGadget(cXSheetGadget3::kColumnBaseId + 10 + cXSheetGadget3::kHeaderName));
    EXPECT_FALSE(header->HasGadget(cXSheetGadget3::kColumnBaseId + 10 + cXSheetGadget3::kHeaderLock));
    EXPECT_TRUE(header->HasGadget(cXSheetGadget3::kColumnBaseId + 10 + cXSheetGadget3::kHeaderDisplay));
    ASSERT_EQ(mClip->mCurrentLayer, a);
    // A press on the name, through the toolkit's dispatch, makes the layer current and selects its column.
    mClip->mCurrentLayer = b;
    mGadget->Refresh(true);
    PressGadgetAt(header, cXSheetGadget3::kColumnBaseId + cXSheetGadget3::kHeaderName, 5, 5);
    EXPECT_EQ(mClip->mCurrentLayer, a);
    EXPECT_EQ(GetXSheetColumns(*mClip).GetSelection().first, 0);
}

TEST_F(XSheetGrid, ThumbnailsShowTheCellsPicturesInTheirRows) {
    cLayer* painted = AddOther(cLayer::kTypeSequence, 0, 0);
    cRGBABlock picture(kSize, kSize);
    const uint32_t colour = 0xFF2846D2u;
    picture.Fill(&colour);
    ASSERT_EQ(painted->SetImage(picture, 0, nullptr), 1);
    painted->mFlags |= cLayer::kFlagHidden;
    cXSheetSource source;
    source.mName = cWString(u"A");
    source.mType = cXSheetSource::kTypeLayer;
    source.mLayerId = painted->mId;
    mClip->mXSheetSources.push_back(source);
    const cWString label = cWString::Format(u"%d", mClip->GetStartFrame());
    AddSheet("a", 0, {std::u16string(label.View()), u"-", u""});
    MakeGadget(1);
    const int32_t h = mGadget->GetRowHeight();
    ASSERT_EQ(h, 55);
    const cRGBABlock& image = ColumnImage(1);
    ASSERT_EQ(image.mWidth, 70);
    // The box of 60 x 48 units fitted to the clip's square picture: 48 x 48, centred in the row.
    const int32_t x = (70 - 48 - 1) / 2 + 24;
    for (const int32_t frame : {0, 1}) {
        const int32_t y = mGadget->FrameToY(frame) + (h - 48 - 1) / 2 + 24;
        EXPECT_EQ(XGridArgb(image, x, y), colour) << frame;
    }
    // The empty cell shows no picture.
    EXPECT_NE(XGridArgb(image, x, mGadget->FrameToY(2) + (h - 48 - 1) / 2 + 24), colour);
    // A hit inside the box is a cell hit; beside the box it is not.
    int32_t frame = -1;
    EXPECT_EQ(mGadget->HitTestColumn(1, cMultiProject::GetLayerAt(mClip, 1), x, mGadget->FrameToY(1) + 20,
                                     cXSheetGadget3::kHitCell, &frame),
              cXSheetGadget3::kHitCell);
    EXPECT_EQ(frame, 1);
    EXPECT_EQ(mGadget->HitTestColumn(1, cMultiProject::GetLayerAt(mClip, 1), 2, mGadget->FrameToY(1) + 20,
                                     cXSheetGadget3::kHitCell, &frame),
              0u);
}

TEST_F(XSheetGrid, AScrollMovesThePicturesItKeepsAndDrawsTheRowsItUncovers) {
    for (int32_t i = 0; i < 3; ++i) {
        tCellTexts cells;
        for (int32_t f = 0; f < 90; ++f) {
            cells.push_back(f % 3 == 0 ? std::u16string(cWString::Format(u"%d", f / 3 + i).View()) : u"-");
        }
        AddSheet("s", i - 1, cells);
    }
    mClip->mCurrentFrame = 4;
    mClip->mMarks.Append(9);
    MakeGadget();
    cAIRequester* area = mGadget->GetAreaWindow();
    auto pictures = [&] {
        std::vector<std::vector<uint32_t>> all;
        for (int32_t c = 0; c < 3; ++c) {
            const cRGBABlock& image = ColumnImage(c);
            all.emplace_back();
            for (int32_t i = 0; i < image.mWidth * image.mHeight; ++i) {
                const cRGBAPixel& p = image.mPixels[i];
                all.back().push_back(uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
            }
        }
        const cRGBABlock* ruler = cAIRequester::GetGadgetImage(area, cXSheetGadget3::kRulerId, false);
        all.emplace_back();
        for (int32_t i = 0; i < ruler->mWidth * ruler->mHeight; ++i) {
            const cRGBAPixel& p = ruler->mPixels[i];
            all.back().push_back(uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
        }
        return all;
    };
    cAIPointerEvent event;
    // Down by 30, 30 and a wheel step, up again by 30, and by the scroller far down: each picture equals one drawn
    // whole at the same scroll.
    const std::vector<std::pair<int32_t, int32_t>> steps = {
        {cXSheetGadget3::kScrollDownId, 0}, {cXSheetGadget3::kScrollDownId, 0}, {0, -1},
        {cXSheetGadget3::kScrollUpId, 0},   {-1, 700},
    };
    for (const auto& [gadget, value] : steps) {
        if (gadget > 0) {
            event.gadget = gadget;
            area->SendEvent(200, &event);
        } else if (gadget == 0) {
            event.value = value;
            area->SendEvent(260, &event);
        } else {
            cAIScrollEvent scroll;
            scroll.gadget = cXSheetGadget3::kVerticalScrollerId;
            scroll.valueY = value;
            area->SendEvent(213, &scroll);
        }
        const auto scrolled = pictures();
        // Drawn whole at the same scroll.
        mGadget->RedrawColumns(false);
        mGadget->DrawRuler();
        EXPECT_EQ(pictures(), scrolled) << gadget << " " << value << " at " << mClip->mXSheetViewState.mSheetScrollY;
    }
}

// The toolkit moves the grid window's composed picture with the scroll and composes only the uncovered rows, and an
// area whose child covers it is composed without its background: the window's pixels after each step equal those of
// the grid window painted again whole, with the last column cut by the window's right edge.
TEST_F(XSheetGrid, AScrolledGridComposesLikeAWholeRedraw) {
    for (int32_t i = 0; i < 8; ++i) {
        tCellTexts cells;
        for (int32_t f = 0; f < 120; ++f) {
            cells.push_back(f % (i + 2) == 0 ? std::u16string(cWString::Format(u"%d", f + i).View()) : u"-");
        }
        AddSheet("s", i % 3 - 1, cells);
    }
    mClip->mCurrentFrame = 2;
    MakeGadget();
    ASSERT_GT(mGadget->GetContentWidth(), mGadget->GetGridWidth());
    cAIRequester* area = mGadget->GetAreaWindow();
    cAIRequester* grid = mGadget->GetGridWindow();
    auto composed = [&] {
        std::vector<uint32_t> all;
        for (const cRGBABlock* image : {grid->mBackBuffer.Get(), mWindow->mBackBuffer.Get()}) {
            for (int32_t i = 0; i < image->mWidth * image->mHeight; ++i) {
                const cRGBAPixel& p = image->mPixels[i];
                all.push_back(uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
            }
        }
        return all;
    };
    cAIPointerEvent event;
    // Steps of every size down and up: an arrow (the usual step), wheel steps, a scroller jump of most of the view.
    const std::vector<std::pair<int32_t, int32_t>> steps = {
        {cXSheetGadget3::kScrollDownId, 0}, {0, -1}, {0, -3}, {cXSheetGadget3::kScrollUpId, 0},
        {0, 2}, {-1, 300}, {-1, 40}, {cXSheetGadget3::kScrollDownId, 0},
    };
    for (const auto& [gadget, value] : steps) {
        if (gadget > 0) {
            event.gadget = gadget;
            area->SendEvent(200, &event);
        } else if (gadget == 0) {
            event.value = value;
            area->SendEvent(260, &event);
        } else {
            cAIScrollEvent scroll;
            scroll.gadget = cXSheetGadget3::kVerticalScrollerId;
            scroll.valueY = value;
            area->SendEvent(213, &scroll);
        }
        const auto scrolled = composed();
        grid->Redraw();
        EXPECT_TRUE(composed() == scrolled) << gadget << " " << value << " at "
                                            << mClip->mXSheetViewState.mSheetScrollY;
    }
    // The column images are left behind while the grid window's picture moves: after many steps with nothing read
    // in between, the picture and the images brought up to date as they are read still equal a whole redraw.
    for (int32_t round = 0; round < 2; ++round) {
        for (const auto& [gadget, value] : steps) {
            if (gadget > 0) {
                event.gadget = gadget;
                area->SendEvent(200, &event);
            } else if (gadget == 0) {
                event.value = value;
                area->SendEvent(260, &event);
            }
        }
    }
    const auto scrolled = composed();
    const cRGBABlock& kept = ColumnImage(1);
    const std::vector<cRGBAPixel> keptPixels(kept.mPixels, kept.mPixels + kept.mWidth * kept.mHeight);
    mGadget->RedrawColumns(false);
    const cRGBABlock& drawn = ColumnImage(1);
    EXPECT_TRUE(std::equal(keptPixels.begin(), keptPixels.end(), drawn.mPixels,
                           [](const cRGBAPixel& a, const cRGBAPixel& b) { return a == b; }));
    grid->Redraw();
    EXPECT_TRUE(composed() == scrolled) << "at " << mClip->mXSheetViewState.mSheetScrollY;
}

TEST_F(XSheetGrid, ADoubleClickOnTheRulerSelectsBetweenTheBookmarks) {
    AddSheet("a", 0, tCellTexts(12, u"-"));
    mClip->mMarks.Append(3);
    mClip->mMarks.Append(8);
    mClip->mCurrentFrame = 5;
    MakeGadget();
    cAIRequester* area = mGadget->GetAreaWindow();
    cAIPointerEvent event;
    event.gadget = cXSheetGadget3::kRulerId;
    event.buttons = 1;
    event.doubleClick = true;
    event.y = mGadget->FrameToY(5) + 3;
    const std::pair<int32_t, int32_t> expected[] = {{3, 7}, {0, 11}};
    for (const auto& [first, last] : expected) {
        area->SendEvent(200, &event);
        area->SendEvent(201, &event);
        ASSERT_TRUE(IsImageSelectionActive());
        EXPECT_EQ(std::min(GetImageSelectionStart(), GetImageSelectionEnd()), first);
        EXPECT_EQ(std::max(GetImageSelectionStart(), GetImageSelectionEnd()), last);
    }
    EXPECT_EQ(mClip->mCurrentFrame, 5) << "no scrub";
}

// The transport as the playback controller would be: play frames are the clip's frames counted from 1000.
class cXGridTransport : public cTimelineTransport {
public:
    void StopPlayers() override { ++stops; }
    int32_t ToPlayFrame(int32_t frame) override { return frame + 1000; }
    void SetFrame(int32_t playFrame) override { shown.push_back(playFrame); }
    void Seek(int32_t playFrame) override { sought.push_back(playFrame); }
    int32_t stops = 0;
    std::vector<int32_t> shown;
    std::vector<int32_t> sought;
};

// A scrub on the ruler or the sound column stops playback at the press and takes the transport to each new frame
// under the pointer for good (doubled when the clip shows fields); a frame already current is not gone to again.
TEST_F(XSheetGrid, ScrubsOnTheRulerAndTheSoundColumnDriveTheTransport) {
    AddSheet("a", 0, tCellTexts(40, u"-"));
    MakeGadget();
    cXGridTransport transport;
    SetTimelineTransport(&transport);
    cAIRequester* area = mGadget->GetAreaWindow();
    const int32_t h = mGadget->GetRowHeight();
    struct cCase {
        int32_t gadget;
        int32_t fieldOrder;
        std::vector<int32_t> sought; // press on frame 4, moves to 4 again and to 9
    };
    const cCase cases[] = {
        {cXSheetGadget3::kRulerId, 0, {1004, 1009}},
        {cXSheetGadget3::kSoundColumnId, 0, {1004, 1009}},
        {cXSheetGadget3::kRulerId, 1, {2008, 2018}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.gadget);
        transport = cXGridTransport();
        mClip->mCurrentFrame = 0;
        mClip->mFieldOrder = c.fieldOrder;
        mClip->mFieldDisplayMode = c.fieldOrder != 0 ? 1 : 0;
        cAIPointerEvent event;
        event.gadget = c.gadget;
        event.buttons = 1;
        event.x = 10;
        event.y = 4 * h + 2;
        area->SendEvent(200, &event);
        EXPECT_EQ(transport.stops, 1);
        mClip->mCurrentFrame = 4; // where the transport took it
        area->SendEvent(209, &event);
        event.y = 9 * h + 2;
        area->SendEvent(209, &event);
        area->SendEvent(201, &event);
        EXPECT_EQ(transport.sought, c.sought);
        EXPECT_TRUE(transport.shown.empty());
    }
    mClip->mFieldOrder = 0;
    mClip->mFieldDisplayMode = 0;
    SetTimelineTransport(nullptr);
}

} // namespace
