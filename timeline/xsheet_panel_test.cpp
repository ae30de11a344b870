// The x-sheet panel and its source grid on a headless screen: the split between the grids and its limits, the tool
// bars and detail gadgets, the refusals of the buttons, the colon refused in a source name, the source grid's geometry
// and the cells a drag of source frames carries.
#include "timeline/xsheet_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/document.h"
#include "document/frame_scope.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "gui/internal/screen_test_support.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/input_state.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "platform/display_headless.h"
#include "shell/input_queue.h"
#include "timeline/internal/xsheet_test_support.h"
#include "timeline/xsheet_grid.h"
#include "timeline/xsheet_model.h"
#include "timeline/xsheet_sources.h"

namespace {

using namespace nXSheetPanelIds;

// Stands in for the toolkit's hooks and counts the feedback sounds asked for, so a test can tell a
// refusal by the beep it makes. The kind of sound plays no part.
class cXPanelToolkit : public nToolkit::cToolkitHooks {
public:
    void PlayFeedbackSound(int32_t kind) override {
        (void)kind;
        ++beeps;
    }
    // Grows through a test and is not set back in between, so the tests compare it with a value
    // taken just before the action.
    int32_t beeps = 0;
};

// A clip with a painted layer of four frames, an XSheet layer and a source A naming the painted layer, shown by the
// panel attached to a window of 1200 x 600 units on a headless screen, scale 1.
class XSheetPanel : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        // At scale 1 a unit is a pixel, which is why the tests can compare with plain numbers such
        // as 71 for a column or 17 for a row.
        SetUiScale(1);
        SetMainClientSize(mRecord, 1400, 800);
        mRecord->width = 1400;
        mRecord->height = 800;
        ASSERT_TRUE(mDiskMap.IsOpen());
        // The toolkit gets a pointer to a member of the fixture, so TearDown has to take the hooks
        // out again before the fixture is destroyed.
        nToolkit::InstallHooks(&mToolkit);
        mDocument = std::make_unique<cStoryboard>(kSize, kSize, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(kSize, kSize, cWString(u"sheet"), 24.0, 1.0, 0, 0, mDocument.get());
        // The source grid holds no clip of its own but asks for the current project at each call,
        // so the clip must be current before a grid is built or measured.
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        RemoveAllLayers(mClip);
        mPainted = new cLayer(mClip, kSize, kSize, cLayer::kTypeSequence);
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), mPainted);
        // Three frames are inserted, after frames 0, 1 and 2. With the one the layer starts with
        // that makes frames 0 to 3.
        for (int32_t frame = 1; frame < 4; ++frame) {
            ASSERT_TRUE(mPainted->InsertEmptyFrame(frame - 1));
        }
        mSheet = new cLayer(mClip, kSize, kSize, cLayer::kTypeXSheet);
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), mSheet);
        // Two cells, at frames 0 and 1. The tests on shuffling, tweens and drops compare their
        // results with these.
        SetCellTexts(*mSheet, 0, {u"1", u"-"});
        mSheet->mDefaultSourceName = cWString(u"A");
        mClip->mCurrentLayer = mSheet;
        cXSheetSource source;
        source.mName = cWString(u"A");
        source.mType = cXSheetSource::kTypeLayer;
        // The source refers to its layer by id, not by pointer, so it can outlive the layer; a
        // later test puts in an id that no layer has.
        source.mLayerId = mPainted->mId;
        mClip->mXSheetSources.push_back(source);
        // The kind of selection is shared state outside the fixture. It is cleared here and in
        // TearDown so that no test starts with another's selection.
        SetSelectionKind(kSelectionNone);
        mWindow = Window(10, 10, 1200, 600, 0xff303030);
        // The panel is made but not attached. Tests of the panel attach it themselves, while those
        // of the source grid build a grid of their own and leave the panel alone.
        mPanel = std::make_unique<cPanelXSheet3>();
    }
    // The order matters: the panel goes while its window and clip still exist, the clip is closed
    // before the document it was made with, and the hooks are removed while the counter they point
    // to is alive. The base class comes last because it set up the screen first.
    void TearDown() override {
        mPanel.reset();
        SetSelectionKind(kSelectionNone);
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        nToolkit::InstallHooks(nullptr);
        cRequesterScreenTest::TearDown();
    }
    cWString Label(int32_t id) const {
        const cAIButton* gadget = cAIRequester::FindGadget(mWindow, id);
        // A missing gadget gives a text of its own instead of an empty one, so a failed comparison
        // shows whether the gadget or its label was wrong.
        return gadget != nullptr ? gadget->mLabel : cWString(u"<no gadget>");
    }
    // Hands the panel a left button's release (code 201) on the given gadget directly, past the
    // toolkit's input dispatch. This is how the tests press a button of the panel.
    void Release(int32_t gadget) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.buttons = 1;
        mPanel->HandleEvent(201, &event);
    }

    // The clip is square with a pixel aspect of 1, so its thumbnail is limited by the height of
    // the box: 48 x 48 within 60 x 48.
    static constexpr int32_t kSize = 16;
    cScopedDiskMap mDiskMap;
    cXPanelToolkit mToolkit;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cLayer* mPainted = nullptr;
    cLayer* mSheet = nullptr;
    cAIRequester* mWindow = nullptr;
    std::unique_ptr<cPanelXSheet3> mPanel;
};

TEST_F(XSheetPanel, AttachedItBuildsBothGridsTheToolBarsAndTheSplitter) {
    mPanel->Attach(mWindow);
    EXPECT_EQ(GetOpenXSheetPanel(), mPanel.get()) << "the window's refresh makes it the open panel";
    ASSERT_NE(mPanel->GetSheetGrid(), nullptr);
    ASSERT_NE(mPanel->GetSourceGrid(), nullptr);
    EXPECT_EQ(mPanel->GetClip(), mClip);
    for (int32_t id : {kSplitter, kSheetGrid, kSourceGrid, kNewLayer, kShuffle, kCut, kCopy, kPaste, kShowXSheetOnly,
                       kSheetThumbnails, kAddSource, kRemoveSource, kCopySourceFrames, kSourceThumbnails})
        EXPECT_TRUE(mWindow->HasGadget(id)) << id;
    EXPECT_FALSE(mWindow->HasGadget(kDefaultSource)) << "no column is selected";
    EXPECT_FALSE(mWindow->HasGadget(kSourceName)) << "no source is selected";
    // The rectangles: tool bars 27 high at the top, the detail areas at the bottom, the splitter 11 wide between.
    const cIntRect inner = mWindow->GetInnerRect();
    EXPECT_EQ(mPanel->SheetToolBar().height, 27);
    EXPECT_EQ(mPanel->SheetDetail().height, 19);
    EXPECT_EQ(mPanel->SourceDetail().height, 57);
    // The splitter is 11 wide and centred on the split, hence 5 to the left of the middle; the
    // source side starts right after it.
    EXPECT_EQ(mPanel->Splitter().x, inner.x + int32_t(inner.width * 0.5) - 5);
    EXPECT_EQ(mPanel->SourceArea().x, mPanel->Splitter().x + 11);
    EXPECT_EQ(mPanel->SheetArea().y, inner.y + 27);
    // The grid gets what the tool bar above it and the detail area below it leave of the inner
    // height.
    EXPECT_EQ(mPanel->SheetArea().height, inner.height - 27 - 19);

    // Detaching takes away the grids, the gadgets and the panel's place as the open one, but the
    // panel object stays and can be attached again.
    mPanel->Detach();
    EXPECT_EQ(GetOpenXSheetPanel(), nullptr);
    EXPECT_EQ(mPanel->GetSheetGrid(), nullptr);
    EXPECT_FALSE(mWindow->HasGadget(kSheetGrid));
}

TEST_F(XSheetPanel, TheSplitKeepsBothGridsAtTheirLeastWidths) {
    struct cCase {
        double split;
        bool sheetLimited;
        bool sourceLimited;
    };
    // The first two ratios ask for a strip of about 2 percent of the window, far below the least
    // width of either grid; the third leaves room for both and must come through unchanged.
    for (const cCase c : {cCase{0.02, true, false}, cCase{0.98, false, true}, cCase{0.5, false, false}}) {
        // The ratio is set before attaching because the limits are applied while the panel lays
        // itself out.
        mClip->mXSheetSplitRatio = c.split;
        mPanel->Attach(mWindow);
        if (c.sheetLimited) {
            // The sheet grid may end up 410 or 411 wide, so the limit is met closely and not
            // merely exceeded. The source grid's limit is tested in the same way with 210 and 211.
            EXPECT_GE(mPanel->SheetArea().width, 410) << c.split;
            EXPECT_LT(mPanel->SheetArea().width, 412) << c.split;
        } else if (c.sourceLimited) {
            EXPECT_GE(mPanel->SourceArea().width, 210) << c.split;
            EXPECT_LT(mPanel->SourceArea().width, 212) << c.split;
        } else {
            EXPECT_DOUBLE_EQ(mClip->mXSheetSplitRatio, c.split);
        }
        // Each case needs a fresh layout, so the panel is detached before the next ratio is
        // attached.
        mPanel->Detach();
    }
}

TEST_F(XSheetPanel, DraggingTheSplitterMovesTheSplitByThePointersWay) {
    mPanel->Attach(mWindow);
    const int32_t width = mWindow->mInnerWidth;
    // The x passed in is relative to the splitter's gadget, as in the toolkit's own pointer
    // events. Code 200 is the press, 209 a move with the button held and 201 the release.
    const auto pointer = [this](uint32_t code, int32_t x) {
        cAIPointerEvent event;
        event.gadget = kSplitter;
        event.x = x;
        event.buttons = 1;
        mPanel->HandleEvent(code, &event);
    };
    pointer(200, 2);
    pointer(209, 2 + 60); // the bar follows while held
    // Pressed at 2 and moved to 62, the bar has gone 60 to the right, which adds 60 / width to the
    // ratio. The tight tolerance means the stored ratio is not rounded to whole pixels.
    EXPECT_NEAR(mClip->mXSheetSplitRatio, 0.5 + 60.0 / width, 1e-9);
    int32_t x = 0;
    int32_t y = 0;
    mWindow->GetGadgetPositionUnits(kSplitter, &x, &y);
    // The gadget stands 3 to the right of the splitter's rectangle, so its position shows that the
    // bar itself moved with the pointer and not just the stored ratio.
    EXPECT_EQ(x, mPanel->Splitter().x + 3);
    pointer(201, 2 + 40); // 40 more from where the bar stands now
    // The two steps add up: 60 from the move and 40 from the release make 100.
    EXPECT_NEAR(mClip->mXSheetSplitRatio, 0.5 + 100.0 / width, 1e-9);
    // The bar and the grids must still be there after the release, ready for the next drag.
    EXPECT_TRUE(mWindow->HasGadget(kSplitter));
    EXPECT_NE(mPanel->GetSheetGrid(), nullptr);
    // Far to the right the source grid keeps its least width.
    pointer(200, 2);
    // Pressed and released with no move between, so the release alone has to work out the new
    // split and apply the limit.
    pointer(201, 2 + width);
    EXPECT_GE(mPanel->SourceArea().width, 210);
    EXPECT_LT(mPanel->SourceArea().width, 212);
}

TEST_F(XSheetPanel, SelectionsBuildTheDetailsAndAMissingLayerShowsAsMissing) {
    mPanel->Attach(mWindow);
    cXSheetColumns3& columns = GetXSheetColumns(*mClip);
    // Columns are selected by the layer's index in the clip, whereas sources refer to layers by
    // id.
    columns.Select(cMultiProject::GetLayerIndex(mClip, mSheet));
    EXPECT_FALSE(mWindow->HasGadget(kDefaultSource)) << "an interim selection changes nothing";
    // The details follow the committed selection: Select alone leaves them as they are, and
    // CommitSelection builds them.
    columns.CommitSelection();
    ASSERT_TRUE(mWindow->HasGadget(kDefaultSource));
    EXPECT_EQ(Label(kDefaultSource).View(), u"A");

    cXSheetSources3& sources = GetXSheetSources(*mClip);
    sources.Select(0);
    sources.CommitSelection();
    ASSERT_TRUE(mWindow->HasGadget(kSourceLayer));
    EXPECT_EQ(Label(kSourceName).View(), u"A");
    EXPECT_EQ(Label(kSourceLayer).View(), mPainted->mName.View());
    // A source whose layer is gone: the layer row says so.
    mClip->mXSheetSources[0].mLayerId = 9999;
    // Writing the id straight into the source tells nobody, so the test has the details built
    // again itself.
    mPanel->BuildSourceDetails();
    EXPECT_EQ(Label(kSourceLayer).View(),
              nBase::nUserInteraction::LocalizedText(29710).View());
    // Clearing is a selection change like any other and takes effect in the details when it is
    // committed.
    sources.ClearSelection();
    sources.CommitSelection();
    EXPECT_FALSE(mWindow->HasGadget(kSourceName));
}

TEST_F(XSheetPanel, ButtonsThatNeedASheetLayerOrASelectionRefuse) {
    mPanel->Attach(mWindow);
    // The cells before any button is pressed; each refused button must leave them exactly so.
    const tCellTexts before = CellTexts(*mSheet);
    // No image selection: the tween buttons beep and change nothing; shuffle works on the whole layer.
    for (int32_t id : {kAddTween, kRemoveTween, kReverse}) {
        // Taken anew for each button, so that each one has to beep exactly once.
        const int32_t beeps = mToolkit.beeps;
        Release(id);
        EXPECT_EQ(mToolkit.beeps, beeps + 1) << id;
        EXPECT_EQ(CellTexts(*mSheet), before) << id;
    }
    // This count also serves the last check of the test. Between here and there the shuffle and
    // the accepted tween must stay silent, and the refused delete adds the single beep.
    const int32_t beeps = mToolkit.beeps;
    Release(kShuffle);
    EXPECT_EQ(mToolkit.beeps, beeps);
    // Apart from proving the record, this brings back the original order of the cells, which the
    // tween check below relies on.
    EXPECT_EQ(UndoLastChange(), 1) << "the shuffle made an undo record";
    // With a selection the tween is added.
    SetSelectionKind(kSelectionImages);
    // The image selection runs from frame 0 to frame 1, both ends included, and so covers the two
    // existing cells.
    SetImageSelectionStart(0);
    SetImageSelectionEnd(1);
    Release(kAddTween);
    // The sheet grows from two cells to three by one cell between the selected ones.
    EXPECT_EQ(CellTexts(*mSheet), (tCellTexts{u"1", u"-", u"-"}));
    // On a painted current layer even delete refuses.
    mClip->mCurrentLayer = mPainted;
    // The layer count is what a delete would change, so it tells whether the button kept its hands
    // off the painted layer.
    const int32_t layers = mClip->mLayerCount;
    Release(kDeleteLayer);
    EXPECT_EQ(mClip->mLayerCount, layers);
    EXPECT_EQ(mToolkit.beeps, beeps + 1);
}

// In cell names such as B:1 the colon parts the source's name from the frame number, so a name
// must not contain one.
TEST_F(XSheetPanel, AColonTypedIntoTheNameIsTakenOutWithABeepEach) {
    mPanel->Attach(mWindow);
    struct cCase {
        const char16_t* typed;
        const char16_t* kept;
        int32_t beeps;
    };
    // There is one beep for each colon removed, not one for each change: "::D:" loses three and
    // beeps three times, and a name without colons passes silently.
    for (const cCase c : {cCase{u"B:C", u"BC", 1}, cCase{u"::D:", u"D", 3}, cCase{u"EF", u"EF", 0}}) {
        const cWString typed(c.typed);
        // The position starts at the end of the typed text, the place that becomes invalid when
        // characters are taken out.
        cStringChangeRecord record{kSourceNameEntry, typed, typed.Length(), false};
        const int32_t beeps = mToolkit.beeps;
        // The handler corrects the record in place, so the checks read the text and position back
        // from it.
        mPanel->HandleEvent(106, &record);
        EXPECT_EQ(record.text.View(), std::u16string_view(c.kept)) << std::string(c.kept, c.kept + 1);
        EXPECT_EQ(mToolkit.beeps - beeps, c.beeps);
        // For "::D:" the position starts at 4 while one character remains, so it has to be pulled
        // back with the text.
        EXPECT_LE(record.position, record.text.Length());
    }
}

TEST_F(XSheetPanel, TheSourceGridMeasuresItsColumnsAndRows) {
    mClip->mXSheetSources.push_back(mClip->mXSheetSources[0]);
    mClip->mXSheetSources[1].mName = cWString(u"B");
    cIntRect rect;
    rect.Set(0, 0, 400, 300);
    // Built straight on the window, without the panel, and with thumbnails off, so the sizes
    // depend on nothing but the given rectangle and the clip.
    cXSheetSourcesGadget3 grid(&GetXSheetSources(*mClip), mWindow, 2000, rect, 0);
    ASSERT_NE(grid.GetArea(), nullptr);
    // 60 for the content plus 11 for the edges.
    EXPECT_EQ(grid.ColumnWidth(), 71);
    EXPECT_EQ(grid.RowHeight(), 17);
    EXPECT_EQ(grid.TotalWidth(), 2 * 71);
    // One row more than there are frames, so the scrolled range ends one row below the last frame.
    EXPECT_EQ(grid.TotalHeight(), (4 + 1) * 17) << "the longest source has four frames";
    // A column's span holds its right edge, not its left one.
    EXPECT_EQ(grid.ColumnAt(0), -1);
    EXPECT_EQ(grid.ColumnAt(1), 0);
    EXPECT_EQ(grid.ColumnAt(71), 0);
    // With columns 71 wide, 71 is still the right edge of the first and 72 is the first point of
    // the second.
    EXPECT_EQ(grid.ColumnAt(72), 1);
    EXPECT_EQ(grid.ColumnAt(500), 2) << "right of every column: the count";
    EXPECT_EQ(grid.RowAt(34), 2);
    // 3 * 17 + 2 is 53, which falls in row 3. One row lower, at 70, the row is 4 and the source
    // has no such frame.
    EXPECT_EQ(grid.HitFrame(nullptr, 0, 10, 3 * 17 + 2), 3);
    EXPECT_EQ(grid.HitFrame(nullptr, 0, 10, 4 * 17 + 2), -1) << "below the last frame";
    // Scrolled, rows and columns move up and left.
    mClip->mXSheetViewState.mSourceScrollY = 17;
    // The offsets live in the clip's view state, and the grid reads them at each call, so writing
    // them here is enough to scroll its geometry.
    mClip->mXSheetViewState.mSourceScrollX = 71;
    EXPECT_EQ(grid.RowY(1), 0);
    EXPECT_EQ(grid.ColumnX(1), 0);
    // The point 1 plus the offset 71 gives 72, inside the second column.
    EXPECT_EQ(grid.ColumnAt(1), 1);
    // With thumbnails the rows are taller and only a press on the thumbnail box hits.
    mClip->mXSheetViewState.mSourceScrollY = 0;
    mClip->mXSheetViewState.mSourceScrollX = 0;
    grid.SetThumbnails(1);
    // The clip's thumbnail width of 60 gives 48 for the picture and 7 for the space around it, 55
    // in all.
    EXPECT_EQ(grid.RowHeight(), 60 * 4 / 5 + 7);
    EXPECT_EQ(grid.ColumnWidth(), 71);
    // The 48 x 48 box starts at 11 across and 3 down in a cell of 71 x 55, so the point 35, 27 is
    // inside it and a point at 1 across is not.
    EXPECT_EQ(grid.HitFrame(nullptr, 0, 35, grid.RowHeight() / 2), 0);
    EXPECT_EQ(grid.HitFrame(nullptr, 0, 1, grid.RowHeight() / 2), -1) << "beside the thumbnail";
}

TEST_F(XSheetPanel, TheWheelAndTheArrowsScrollTheSourcesWithinTheirEnds) {
    // Sixty sources of four frames in a grid 400 x 120: both ways scroll.
    for (int32_t i = 1; i < 60; ++i)
        mClip->mXSheetSources.push_back(mClip->mXSheetSources[0]);
    // Brings the painted layer from four frames to forty, so the rows take (40 + 1) * 17 = 697
    // pixels, far more than the grid shows.
    for (int32_t frame = 4; frame < 40; ++frame) {
        ASSERT_TRUE(mPainted->InsertEmptyFrame(frame - 1));
    }
    cIntRect rect;
    rect.Set(0, 0, 400, 120);
    cXSheetSourcesGadget3 grid(&GetXSheetSources(*mClip), mWindow, 2000, rect, 0);
    const cXSheetViewState& view = mClip->mXSheetViewState;
    int32_t total = 0;
    int32_t visible = 0;
    int32_t position = 0;
    grid.GetArea()->GetScrollerValues(nXSheetSourceIds::kVerticalScroller, &total, &visible, &position);
    // The furthest offset is one less than the part that does not fit. It is worked out from the
    // scroller's own values because the visible height depends on the window's borders.
    const int32_t lastY = total - visible - 1;
    // Makes sure the step of 45 below is not cut short by the end of the rows.
    ASSERT_GT(lastY, 60);
    const auto wheel = [&grid](int32_t steps) {
        cAIPointerEvent event;
        event.value = steps;
        return grid.HandleAreaEvent(260, &event);
    };
    // Positive steps go up. At the top nothing can move, yet the event still counts as handled and
    // returns 42.
    EXPECT_EQ(wheel(2), 42) << "the wheel is taken";
    EXPECT_EQ(view.mSourceScrollY, 0) << "never above the first row";
    wheel(-3);
    // Three steps of 15 pixels each.
    EXPECT_EQ(view.mSourceScrollY, 45);
    wheel(-1000);
    EXPECT_EQ(view.mSourceScrollY, lastY) << "never past the end";
    const auto arrow = [&grid](int32_t id) {
        cAIPointerEvent event;
        event.gadget = id;
        event.buttons = 1;
        grid.HandleAreaEvent(200, &event);
    };
    arrow(nXSheetSourceIds::kScrollDown);
    EXPECT_EQ(view.mSourceScrollY, lastY);
    arrow(nXSheetSourceIds::kScrollUp);
    // An arrow moves by 15, the same distance as one step of the wheel; sideways it is 30.
    EXPECT_EQ(view.mSourceScrollY, lastY - 15);
    arrow(nXSheetSourceIds::kScrollLeft);
    EXPECT_EQ(view.mSourceScrollX, 0);
    arrow(nXSheetSourceIds::kScrollRight);
    EXPECT_EQ(view.mSourceScrollX, 30);
    grid.GetArea()->GetScrollerValues(nXSheetSourceIds::kHorizontalScroller, &total, &visible, &position);
    EXPECT_EQ(position, 30) << "the scroller follows";
}

TEST_F(XSheetPanel, ADragOfSourceFramesCarriesTheirCellNames) {
    mClip->mXSheetSources.push_back(mClip->mXSheetSources[0]);
    mClip->mXSheetSources[1].mName = cWString(u"B");
    cXSheetViewState& view = mClip->mXSheetViewState;
    struct cCase {
        int32_t source;
        int32_t first;
        int32_t last;
        tCellTexts want;
    };
    // The cases are a plain range, one stored from bottom to top, one that runs past the last
    // frame, and none at all. Frames the source lacks give empty texts and are not left out, so
    // the list stays as long as the range.
    for (const cCase& c : {cCase{1, 1, 3, {u"B:1", u"B:2", u"B:3"}}, cCase{0, 2, 0, {u"A:0", u"A:1", u"A:2"}},
                           cCase{1, 3, 5, {u"B:3", u"", u""}}, cCase{-1, 0, 2, {}}}) {
        view.mRangeSource = c.source;
        view.mRangeFirst = c.first;
        view.mRangeLast = c.last;
        const cWStringList cells = XSheetSourceRangeCells(*mClip);
        tCellTexts got;
        for (int32_t i = 0; i < cells.Count(); ++i)
            got.emplace_back(cells[i].View());
        EXPECT_EQ(got, c.want) << c.source << " " << c.first << ".." << c.last;
    }
}

// The toolkit asks the gadget under a resting pointer for its pointer shape with a record of its own, smaller than a
// pointer event's: the source columns answer with the default shape (the sanitizer sees any read past the record).
TEST_F(XSheetPanel, ThePointerShapeQueryOverTheSourceColumnsLeavesTheDefault) {
    // No press comes before the query, so the answer must come from a grid that is not in the
    // middle of a drag.
    cIntRect rect;
    rect.Set(0, 0, 400, 300);
    cXSheetSourcesGadget3 grid(&GetXSheetSources(*mClip), mWindow, 2000, rect, 0);
    ASSERT_NE(grid.GetColumnsWindow(), nullptr);
    EXPECT_EQ(RequesterFrameCursor(grid.GetColumnsWindow(), nullptr, 10, grid.RowY(1) + 3),
              int32_t(grid.GetColumnsWindow()->mDefaultCursor));
}

TEST_F(XSheetPanel, SourceColumnsShowLabelsAndWithThumbnailsTheFrames) {
    // The greens are 0x30, 0x60, 0x90 and 0xC0, one for each frame, so a thumbnail in the wrong
    // row would show in the check.
    for (int32_t frame = 0; frame < 4; ++frame) {
        cRGBABlock image(kSize, kSize);
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x)
                image.At(x, y) = ArgbPixel(0xff000000u | uint32_t(0x30 * (frame + 1)) << 8);
        ASSERT_EQ(mPainted->SetImage(image, frame, nullptr), 1) << frame;
    }
    cIntRect rect;
    rect.Set(0, 0, 400, 300);
    cXSheetSourcesGadget3 grid(&GetXSheetSources(*mClip), mWindow, 2000, rect, 0);
    const cRGBABlock* column = cAIRequester::GetGadgetImage(grid.GetColumnsWindow(), 10000, false);
    ASSERT_NE(column, nullptr);
    // Without thumbnails the frames bar runs down the column, no frame's colour in it.
    const int32_t middle = column->Width() / 2;
    for (int32_t row = 0; row < 4; ++row)
        EXPECT_NE(column->At(middle, grid.RowY(row) + 3).g, uint8_t(0x30 * (row + 1))) << row;
    grid.SetThumbnails(1);
    // Switching thumbnails on replaces the column gadgets and their images, so the image has to be
    // fetched again and the earlier pointer dropped.
    column = cAIRequester::GetGadgetImage(grid.GetColumnsWindow(), 10000, false);
    ASSERT_NE(column, nullptr);
    int32_t boxWidth = 0;
    int32_t boxHeight = 0;
    grid.ThumbnailBox(boxWidth, boxHeight);
    for (int32_t row = 0; row < 4; ++row) {
        // The middle of the thumbnail, found with the same offsets the drawing uses: 3 + 24 = 27
        // below the top of a 55 pixel row, clear of the label near the bottom.
        const int32_t y = grid.RowY(row) + (grid.RowHeight() - boxHeight - 1) / 2 + boxHeight / 2;
        EXPECT_EQ(column->At(middle, y).g, uint8_t(0x30 * (row + 1))) << row;
    }
}

// Presses, drags and releases on the source grid and the sheet grid through the toolkit's own input dispatch.
class XSheetPanelDrags : public XSheetPanel {
protected:
    void SetUp() override {
        XSheetPanel::SetUp();
        // Static, so the clock keeps rising from one test to the next and input of a later test is
        // not stamped with a time already used.
        static int64_t sClock = 5000000000;
        sClock += 1000000000;
        mDisplay->UseManualClock(sClock);
        mClip->mXSheetSources.push_back(mClip->mXSheetSources[0]);
        // The second source is added before the panel is attached, so the grid is built with both
        // columns.
        mClip->mXSheetSources[1].mName = cWString(u"B");
        mPanel->Attach(mWindow);
        ASSERT_NE(mPanel->GetSourceGrid(), nullptr);
        ASSERT_NE(mPanel->GetSheetGrid(), nullptr);
    }
    void TearDown() override {
        // The queue and the modifier keys are shared by the whole program and are put back before
        // the window goes.
        ResetInputQueue();
        GetInputState().ctrlDown = GetInputState().shiftDown = 0;
        XSheetPanel::TearDown();
    }
    void Apply() {
        // Events wait in two places, the display and the input queue, and both must be empty
        // before the state can be trusted to be settled.
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
    }
    // The screen point of a point of source column `source`.
    std::pair<int32_t, int32_t> SourcePoint(int32_t source, int32_t x, int32_t y) {
        int32_t sx = 0;
        int32_t sy = 0;
        EXPECT_EQ(mPanel->GetSourceGrid()->GetColumnsWindow()->GadgetToScreen(nXSheetSourceIds::kFirstColumn + source,
                                                                             x, y, &sx, &sy),
                  1);
        return {sx, sy};
    }
    // A left press on a source column's frame row, moves to the screen points, and the release at the last one.
    void DragFromSource(int32_t source, int32_t row, const std::vector<std::pair<int32_t, int32_t>>& to,
                        uint32_t modifiers = 0) {
        // Half-way across the 71 wide column and 8 into the 17 high row, so small rounding does
        // not reach a neighbour.
        const auto [fromX, fromY] = SourcePoint(source, 35, mPanel->GetSourceGrid()->RowY(row) + 8);
        mDisplay->PushMotion(fromX, fromY, modifiers);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, fromX, fromY, modifiers);
        Apply();
        // With no points to move to, the release falls on the press itself, which makes the call a
        // plain click.
        int32_t endX = fromX;
        int32_t endY = fromY;
        for (const auto& [x, y] : to) {
            mDisplay->PushMotion(x, y, modifiers);
            endX = x;
            endY = y;
        }
        // The moves and the release are queued before the press is dispatched, so the drag finds
        // its whole course waiting.
        mDisplay->PushButton(nPlatform::kButtonLeft, false, endX, endY, modifiers);
        mDisplay->AdvanceClock(500000);
        cAIRequester* columns = mPanel->GetSourceGrid()->GetColumnsWindow();
        cAIButton* gadget = cAIRequester::FindGadget(columns, nXSheetSourceIds::kFirstColumn + source);
        ASSERT_NE(gadget, nullptr);
        cAIRequester::DispatchInput(columns, gadget, kAIInputLeftPress);
        Apply();
    }
};

TEST_F(XSheetPanelDrags, SourceFramesDraggedOntoTheSheetBecomeItsCells) {
    // Frames 1 and 2 of source B are the range; a press inside it keeps it.
    cXSheetViewState& view = mClip->mXSheetViewState;
    view.mRangeSource = 1;
    view.mRangeFirst = 1;
    view.mRangeLast = 2;
    cXSheetGadget3* sheet = mPanel->GetSheetGrid();
    // The sheet's column gadgets are numbered by layer index, counted from the base id.
    const int32_t column = cMultiProject::GetLayerIndex(mClip, mSheet);
    int32_t toX = 0;
    int32_t toY = 0;
    ASSERT_EQ(sheet->GetGridWindow()->GadgetToScreen(cXSheetGadget3::kColumnBaseId + column, 20,
                                                     sheet->FrameToY(0) + sheet->GetRowHeight() / 2, &toX, &toY),
              1);
    const auto [fromX, fromY] = SourcePoint(1, 35, mPanel->GetSourceGrid()->RowY(1) + 8);
    std::vector<std::pair<int32_t, int32_t>> path;
    // Four even steps; at the fourth the factor is 4 / 4, so the path ends exactly on the target
    // in spite of integer division.
    for (int32_t step = 1; step <= 4; ++step)
        path.push_back({fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4});
    DragFromSource(1, 1, path);
    // Inserted at frame 0: B's frames 1 and 2, the former cells after them.
    EXPECT_EQ(CellTexts(*mSheet), (tCellTexts{u"B:1", u"B:2", u"1", u"-"}));
    // The last frame rises from 1 to 3 with the two inserted cells.
    EXPECT_EQ(mSheet->mLastFrame, 3);
    // The release must leave no drag behind, or later moves would still reach it.
    EXPECT_EQ(CurrentXSheetSourceDrag(), nullptr);
    EXPECT_EQ(GetXSheetSources(*mClip).GetSelection().first, 1) << "the pressed source is selected";
    // One undo takes back the whole drop, not one cell of it.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(CellTexts(*mSheet), (tCellTexts{u"1", u"-"}));
}

TEST_F(XSheetPanelDrags, AClickHidesTheRangeAndAShiftDragSelectsFramesDownToFrameZero) {
    cXSheetViewState& view = mClip->mXSheetViewState;
    // A click on frame 2 of B without moving: B is selected, the range hidden.
    DragFromSource(1, 2, {});
    EXPECT_EQ(GetXSheetSources(*mClip).GetSelection().first, 1);
    // The press had set the range to the frame; the release without movement sets its source to
    // -1, which means no range.
    EXPECT_EQ(view.mRangeSource, -1);
    EXPECT_TRUE(CellTexts(*mSheet) == (tCellTexts{u"1", u"-"})) << "nothing dropped";
    // Shift from frame 1 down to frame 3.
    const int32_t rowHeight = mPanel->GetSourceGrid()->RowHeight();
    const auto [x1, y1] = SourcePoint(1, 35, mPanel->GetSourceGrid()->RowY(1) + 8);
    DragFromSource(1, 1, {{x1, y1 + rowHeight}, {x1, y1 + 2 * rowHeight}}, 1);
    EXPECT_EQ(view.mRangeSource, 1);
    // The range keeps the anchor first and the pointer's row last, so its ends are compared by
    // size and not by name.
    EXPECT_EQ(std::min(view.mRangeFirst, view.mRangeLast), 1);
    EXPECT_EQ(std::max(view.mRangeFirst, view.mRangeLast), 3);
    // Shift from frame 2 to well above the column stops at frame 0.
    DragFromSource(1, 2, {{x1, y1 - 4 * rowHeight}}, 1);
    EXPECT_EQ(view.mRangeSource, 1);
    // The last point lies 25 - 68 = -43 from the column's top, which stops at frame 0 while the
    // anchor stays at 2.
    EXPECT_EQ(std::min(view.mRangeFirst, view.mRangeLast), 0);
    EXPECT_EQ(std::max(view.mRangeFirst, view.mRangeLast), 2);
}

} // namespace
