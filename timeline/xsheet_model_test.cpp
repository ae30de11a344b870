/*
 * Exercises the exposure-sheet model at its limits: how cell texts are parsed and written back,
 * how new source names are chosen, and how cells, selections, sources and the source list react to
 * odd input. The two cell-text tests need no clip. The others run on the cXSheetTest fixture,
 * where AddSheet and AddSource fill mClip before the model's functions are called on it. Display
 * refreshes are observed by comparing the layer panel redraw count in mBeeping before and after a
 * call.
 */
#include "timeline/xsheet_model.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "document/layer.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"
#include "timeline/internal/xsheet_test_support.h"
#include "timeline/xsheet_cells.h"

namespace {

using nXSheet::eCellError;
using nXSheet::eCellKind;

// Parses a text, checks the parts, then formats the cell and expects the very same text. So a cell
// has to remember more than its number: "00" and "0" both give label 0 but must be written back
// differently, and "B:007" gives source "B" and label 7 yet keeps its zeros.
TEST(XSheetCellText, ParseAndFormatRoundTrip) {
    struct cCase {
        const char16_t* text;
        eCellKind kind;
        const char16_t* source;
        int32_t label;
    };
    const cCase cases[] = {
        {u"", eCellKind::kEmpty, u"", 0},
        {u"-", eCellKind::kHold, u"", 0},
        {u"12", eCellKind::kNumber, u"", 12},
        {u"0", eCellKind::kNumber, u"", 0},
        {u"00", eCellKind::kNumber, u"", 0}, // zeros before a label are kept as typed
        {u"B:007", eCellKind::kNamed, u"B", 7},
        {u"000000000002147483647", eCellKind::kNumber, u"", 2147483647},
        {u"B:12", eCellKind::kNamed, u"B", 12},
        {u":7", eCellKind::kNamed, u"", 7},
        {u"Ink 2:1", eCellKind::kNamed, u"Ink 2", 1},
        {u"2147483647", eCellKind::kNumber, u"", 2147483647},
    };
    // The streamed value is the length of the text, which is enough to find the failing row.
    for (const cCase& c : cases) {
        nXSheet::cCellText cell;
        ASSERT_EQ(nXSheet::ParseCellText(cWString(c.text), cell), eCellError::kNone) << std::u16string(c.text).size();
        EXPECT_EQ(cell.kind, c.kind);
        EXPECT_EQ(cell.source.View(), std::u16string_view(c.source));
        EXPECT_EQ(cell.label, c.label);
        EXPECT_EQ(nXSheet::FormatCellText(cell).View(), std::u16string_view(c.text));
    }
}

// A refused text must leave the caller's cell untouched. The limit lies between 2147483647,
// accepted in the test above, and 2147483648, refused here as too large for a 32-bit label.
TEST(XSheetCellText, RefusedTextsLeaveTheCell) {
    const std::pair<const char16_t*, eCellError> cases[] = {
        {u"A:B:1", eCellError::kTooManySeparators},
        {u"::", eCellError::kTooManySeparators},
        {u"A:", eCellError::kNoNumber},
        {u"x", eCellError::kNoNumber},
        {u"12a", eCellError::kNoNumber},
        {u"--", eCellError::kNoNumber},
        {u"-3", eCellError::kNoNumber},
        {u" 4", eCellError::kNoNumber},
        {u"2147483648", eCellError::kNumberTooLarge},
        {u"A:99999999999", eCellError::kNumberTooLarge},
    };
    for (const auto& [text, error] : cases) {
        nXSheet::cCellText cell;
        // The cell starts as number 5 so that a parser that clears or half fills it before failing
        // is noticed.
        cell.kind = eCellKind::kNumber;
        cell.label = 5;
        EXPECT_EQ(nXSheet::ParseCellText(cWString(text), cell), error);
        EXPECT_EQ(cell.kind, eCellKind::kNumber);
        EXPECT_EQ(cell.label, 5);
    }
}

class XSheetModel : public cXSheetTest {};

// Names run A to Z, then AA to AZ, BA and so on up to YZ, and the first free one is taken.
TEST_F(XSheetModel, NewSourceNamesFollowTheLettersAndFillGaps) {
    EXPECT_TRUE(mClip->mXSheetSources.empty()); // a new clip has no sources
    for (int32_t i = 0; i < 26; ++i) {
        AddSource(nXSheet::NewSourceName(*mClip).Text());
    }
    EXPECT_EQ(mClip->mXSheetSources[25].mName.View(), std::u16string_view(u"Z"));
    EXPECT_EQ(nXSheet::NewSourceName(*mClip).View(), std::u16string_view(u"AA")); // the 27th
    // AA was only asked for, not added, so the list still holds A to Z. Removing position 1 frees
    // B, and the gap is filled before the two-letter names go on.
    RemoveXSheetSources(*mClip, 1, 1);                                            // B
    EXPECT_EQ(nXSheet::NewSourceName(*mClip).View(), std::u16string_view(u"B"));
    // All 676 taken: the last candidate.
    mClip->mXSheetSources.clear();
    // 676 is 26 single letters plus 25 first letters (A to Y) times 26 second letters.
    for (int32_t i = 0; i < 676; ++i) {
        AddSource(nXSheet::NewSourceName(*mClip).Text());
    }
    // Position 52 follows A to Z (0 to 25) and AA to AZ (26 to 51), so it is BA. Position 675 is
    // the last of the 26th block of 26, so it is YZ.
    EXPECT_EQ(mClip->mXSheetSources[26 * 2].mName.View(), std::u16string_view(u"BA"));
    EXPECT_EQ(mClip->mXSheetSources[675].mName.View(), std::u16string_view(u"YZ"));
    // With no name left the function still returns one, a duplicate of the last. Callers cannot
    // take the result as unique once the list is this full.
    EXPECT_EQ(nXSheet::NewSourceName(*mClip).View(), std::u16string_view(u"YZ"));
}

// Setting a cell outside the layer fills the space between with empty cells, and emptying an end
// cell drops the empty ones beside it too. With "1", "", "2" on frames 5 to 7, emptying frame 5
// also drops frame 6, so the layer begins at 7. At least one cell remains, even when it is empty.
TEST_F(XSheetModel, SetCellGrowsAndTrimsTheLayer) {
    struct cCase {
        const char* what;
        int32_t first;
        tCellTexts cells;
        int32_t frame;
        const char16_t* text;
        int32_t wantFirst;
        tCellTexts want;
    };
    const cCase cases[] = {
        {"inside", 5, {u"1", u"-", u"2"}, 6, u"3", 5, {u"1", u"3", u"2"}},
        {"before the first frame", 5, {u"1"}, 2, u"7", 2, {u"7", u"", u"", u"1"}},
        {"after the last frame", 5, {u"1"}, 8, u"7", 5, {u"1", u"", u"", u"7"}},
        {"empty at the front shrinks", 5, {u"1", u"", u"2"}, 5, u"", 7, {u"2"}},
        {"empty at the end shrinks", 5, {u"1", u"", u"2"}, 7, u"", 5, {u"1"}},
        {"the last cell emptied stays", 5, {u"1"}, 5, u"", 5, {u""}},
        {"empty outside adds nothing", 5, {u"1"}, 9, u"", 5, {u"1"}},
    };
    for (const cCase& c : cases) {
        cLayer* layer = AddSheet(c.first, c.cells);
        EXPECT_TRUE(GetXSheetColumns(*mClip).SetCell(Column(layer), c.frame, cWString(c.text))) << c.what;
        EXPECT_EQ(layer->mFirstFrame, c.wantFirst) << c.what;
        EXPECT_EQ(CellTexts(*layer), c.want) << c.what;
        // The last frame is stored beside the cells, so it must move with them: first frame 2 and
        // four cells give last frame 5.
        EXPECT_EQ(layer->mLastFrame, c.wantFirst + int32_t(c.want.size()) - 1) << c.what;
    }
}

// Separates a refused call, which returns false, from one that has nothing to change, which
// returns true without a redraw.
TEST_F(XSheetModel, SetCellRefusesOtherColumnsAndSkipsEqualTexts) {
    cXSheetColumns3& columns = GetXSheetColumns(*mClip);
    cLayer* layer = AddSheet(0, {u"1", u"2"});
    EXPECT_FALSE(columns.SetCell(0, 0, cWString(u"1"))); // the clip's first layer is a Sequence layer
    EXPECT_FALSE(columns.SetCell(-1, 0, cWString(u"1")));
    EXPECT_FALSE(columns.SetCell(mClip->mLayerCount, 0, cWString(u"1")));
    const int32_t refreshes = mBeeping.layerPanelRedraws;
    EXPECT_TRUE(columns.SetCell(Column(layer), 1, cWString(u"2")));
    EXPECT_EQ(mBeeping.layerPanelRedraws, refreshes);
    // Inside a batch nothing is refreshed either.
    BeginXSheetCellBatch();
    EXPECT_TRUE(columns.SetCell(Column(layer), 1, cWString(u"3")));
    // Ending the batch brings no refresh of its own. The count below is still the old one, so the
    // caller has to refresh.
    EndXSheetCellBatch();
    EXPECT_EQ(GetXSheetCellBatchDepth(), 0);
    EXPECT_EQ(mBeeping.layerPanelRedraws, refreshes);
    EXPECT_EQ(CellTexts(*layer), (tCellTexts{u"1", u"3"}));
    // The same kind of change outside a batch does redraw. How many redraws it causes is left
    // open.
    EXPECT_TRUE(columns.SetCell(Column(layer), 0, cWString(u"4")));
    EXPECT_GT(mBeeping.layerPanelRedraws, refreshes);
}

// The sheet covers frames 3 to 5, so frame 4 is its second cell, and frames 2 and 6 are the
// nearest ones outside on either side.
TEST_F(XSheetModel, ColumnReadsAndInsertsAreBounded) {
    cXSheetColumns3& columns = GetXSheetColumns(*mClip);
    cLayer* layer = AddSheet(3, {u"1", u"-", u"2"});
    layer->mName = cWString(u"Sheet");
    const int32_t column = Column(layer);
    cWString text;
    EXPECT_TRUE(columns.GetCell(column, 4, text));
    EXPECT_EQ(text.View(), std::u16string_view(u"-"));
    EXPECT_FALSE(columns.GetCell(column, 2, text));
    EXPECT_FALSE(columns.GetCell(column, 6, text));
    EXPECT_FALSE(columns.GetCell(0, 0, text));
    EXPECT_EQ(columns.GetColumnName(column).View(), std::u16string_view(u"Sheet"));
    EXPECT_EQ(columns.GetColumnName(-1).View(), std::u16string_view(u"***"));
    EXPECT_EQ(columns.GetColumnName(99).View(), std::u16string_view(u"***"));
    EXPECT_EQ(columns.GetLayer(99), nullptr);

    // Two empty cells go in front of the "-" at frame 4, and the last frame moves from 5 to 7.
    columns.InsertEmptyCells(column, 4, 2);
    EXPECT_EQ(CellTexts(*layer), (tCellTexts{u"1", u"", u"", u"-", u"2"}));
    EXPECT_EQ(layer->mLastFrame, 7);
    // A count of 0, a negative count, the frame before the first (2) and the frame after the last
    // (8) must each change nothing.
    for (const auto& [frame, count] : {std::pair{4, 0}, {4, -3}, {2, 1}, {8, 1}}) {
        columns.InsertEmptyCells(column, frame, count);
    }
    EXPECT_EQ(CellTexts(*layer), (tCellTexts{u"1", u"", u"", u"-", u"2"}));
}

// Keeps the committed flag and a copy of the selection for every call, so order and content can be
// checked afterwards.
struct cHeard {
    std::vector<std::pair<int, cXSheetSelection>> calls;
};

void Listen(void* context, uint8_t committed, const cXSheetSelection& selection) {
    static_cast<cHeard*>(context)->calls.emplace_back(committed, selection);
}

// Counts in a global because the listener is also added with a null context, through which it
// could reach no object.
int32_t gContextless = 0;

void CountContextless(void* context, uint8_t committed, const cXSheetSelection& selection) {
    (void)context;
    (void)committed;
    (void)selection;
    ++gContextless;
}

// Selecting calls the listeners with 0 and committing calls them with 1, so a select followed by a
// commit is heard twice.
TEST_F(XSheetModel, SelectionsTellTheirListeners) {
    cXSheetColumns3& columns = GetXSheetColumns(*mClip);
    cHeard first;
    cHeard second;
    columns.AddListener(Listen, &first);
    columns.AddListener(Listen, &second);
    columns.Select(2);
    columns.CommitSelection();
    EXPECT_TRUE(columns.IsSelectionKind(1));
    ASSERT_EQ(first.calls.size(), 2u);
    EXPECT_EQ(first.calls[0].first, 0);
    EXPECT_EQ(first.calls[1].first, 1);
    EXPECT_EQ(first.calls[1].second.first, 2);
    EXPECT_EQ(first.calls[1].second.last, 2);
    columns.RemoveListener(Listen, &first);
    columns.ClearSelection();
    EXPECT_EQ(first.calls.size(), 2u);
    ASSERT_EQ(second.calls.size(), 3u);
    EXPECT_EQ(second.calls[2].second.kind, 0);
    EXPECT_EQ(second.calls[2].second.first, -1);
    // An entry without context is removed whatever context the removal names, before later entries.
    gContextless = 0;
    columns.AddListener(CountContextless, nullptr);
    columns.AddListener(CountContextless, &second);
    // No entry was added with &first as its context. The null-context entry stands first among
    // those of this function and matches, so it goes and the one for &second stays.
    columns.RemoveListener(CountContextless, &first);
    columns.CommitSelection();
    EXPECT_EQ(gContextless, 1);
    // Left are Listen and CountContextless, both with &second as context.
    EXPECT_EQ(columns.Listeners().Count(), 2);

    // The sources have a selection and a listener list apart from those of the columns, so only
    // the two calls made here are heard.
    cXSheetSources3& sources = GetXSheetSources(*mClip);
    cHeard heard;
    sources.AddListener(Listen, &heard);
    sources.Select(4);
    sources.CommitSelection();
    ASSERT_EQ(heard.calls.size(), 2u);
    EXPECT_EQ(heard.calls[1].second.first, 4);
    EXPECT_EQ(heard.calls[1].first, 1);
}

TEST_F(XSheetModel, SourceFramesLabelsAndImages) {
    // With start frame 1 a label is the frame index plus 1: frame 0 of source L reads "L:1" and
    // frame 3 reads "L:4".
    mClip->GetStoryboard()->SetStartFrame(1);
    auto* ink = new cLayer(mClip, kWidth, kHeight, cLayer::kTypeSequence);
    cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), ink);
    ASSERT_TRUE(ink->AddExposures(0, 3)); // frames 0..3
    ink->MakeExposure(1);
    cRGBABlock red(kWidth, kHeight);
    red.Clear();
    red.At(1, 1).r = 255;
    red.At(1, 1).a = 255;
    ASSERT_EQ(ink->SetImage(red, 2, nullptr), 1);

    SetXSheetSourceLayer(AddSource(u"L"), ink);
    AddSource(u"N");
    cXSheetSource& gone = AddSource(u"G", cXSheetSource::kTypeLayer);
    gone.mLayerId = 987654;
    cXSheetSource& movie = AddSource(u"M", cXSheetSource::kTypeVideo);
    movie.mVideoPath = cWString(u"/nowhere/movie.avi");
    SetXSheetSourceProject(AddSource(u"C", cXSheetSource::kTypeClip), mClip);

    struct cCase {
        int32_t source;
        int32_t frame;
        bool found;
        const char16_t* name;
    };
    // Sources 0 to 4 are a layer, None, a missing layer, a movie and the clip itself; 5 and -1 lie
    // outside the list. Frame 4 is the first one beyond the four frames of sources 0 and 4.
    const cCase cases[] = {
        {0, 0, true, u"L:1"}, {0, 3, true, u"L:4"}, {0, 4, false, u""},  {0, -1, false, u""},
        {1, 0, false, u""},   {2, 0, false, u""},   {3, 0, false, u""},  {4, 3, true, u"C:4"},
        {4, 4, false, u""},   {5, 0, false, u""},   {-1, 0, false, u""},
    };
    const cXSheetSources3& sources = GetXSheetSources(*mClip);
    EXPECT_EQ(sources.GetCount(), 5);
    for (const cCase& c : cases) {
        cWString name;
        EXPECT_EQ(sources.GetCellName(c.source, c.frame, name), c.found) << c.source << " " << c.frame;
        if (c.found) {
            EXPECT_EQ(name.View(), std::u16string_view(c.name));
        }
    }
    EXPECT_EQ(GetXSheetSourceFrameCount(*mClip, mClip->mXSheetSources[0]), 4);
    EXPECT_EQ(GetXSheetSourceFrameCount(*mClip, mClip->mXSheetSources[2]), 0);
    EXPECT_EQ(GetXSheetSourceFrameCount(*mClip, mClip->mXSheetSources[3]), 0);

    cRGBABlock image(kWidth, kHeight);
    EXPECT_TRUE(GetXSheetSourceFrameImage(*mClip, mClip->mXSheetSources[0], 2, image));
    EXPECT_EQ(image.At(1, 1).r, 255);
    // The image still holds the red pixel from the call before, so alpha 0 proves that a None
    // source clears it.
    EXPECT_TRUE(GetXSheetSourceFrameImage(*mClip, mClip->mXSheetSources[1], 0, image)); // None: cleared
    EXPECT_EQ(image.At(1, 1).a, 0);
    EXPECT_FALSE(GetXSheetSourceFrameImage(*mClip, mClip->mXSheetSources[2], 0, image));
    EXPECT_FALSE(GetXSheetSourceFrameImage(*mClip, mClip->mXSheetSources[3], 0, image)); // movies: not yet
    EXPECT_FALSE(EnsureXSheetSourceResolved(mClip->mXSheetSources[3]));
    EXPECT_FALSE(GetXSheetSourceFrameImage(*mClip, mClip->mXSheetSources[0], 9, image));

    // Cells of a layer resolve through the sources: label 1 is source frame 0 with start frame 1.
    cLayer* sheet = AddSheet(0, {u"3", u"-", u"L:3", u"Q:1", u"N:1", u"L:9", u"", u"-", u"L:x", u"L:1:2"}, u"L");
    struct cResolve {
        int32_t position;
        int32_t source; // -1: shows nothing
        int32_t frame;
    };
    // The sheet's default source is L. Cell 0, "3", is frame 2 of L; the "-" after it repeats
    // that, and "L:3" names the same frame outright. An unknown source, an empty cell, a "-"
    // following an empty cell and texts that do not parse show nothing.
    const cResolve resolves[] = {{0, 0, 2},  {1, 0, 2},  {2, 0, 2},  {3, -1, 0},
                                 {6, -1, 0}, {7, -1, 0}, {8, -1, 0}, {9, -1, 0}};
    for (const cResolve& r : resolves) {
        // A value that no case expects, so a frame left unwritten cannot pass for a result.
        int32_t frame = -100;
        const cXSheetSource* source = sheet->ResolveXSheetCell(r.position, frame);
        if (r.source < 0) {
            EXPECT_EQ(source, nullptr) << r.position;
        } else {
            EXPECT_EQ(source, &mClip->mXSheetSources[size_t(r.source)]) << r.position;
            EXPECT_EQ(frame, r.frame) << r.position;
        }
    }
}

TEST_F(XSheetModel, ClipSourcesAreFoundAgainByPath) {
    cXSheetSource& source = AddSource(u"C", cXSheetSource::kTypeClip);
    SetXSheetSourceProject(source, mClip);
    EXPECT_EQ(source.mClipId, mClip->mId);
    // An id that matches no clip, together with an empty path, leaves nothing to search by.
    source.mClipId = 123456789; // stale
    source.mProjectPath = cWString(u"");
    EXPECT_FALSE(EnsureXSheetSourceResolved(source));
    // The two paths differ only in case, so the clip is found and its id replaces the stale one.
    mClip->mDocument->GetPath().Set(cWString(u"/tmp/Some Project.crv"));
    source.mProjectPath = cWString(u"/TMP/some project.CRV");
    EXPECT_TRUE(EnsureXSheetSourceResolved(source));
    EXPECT_EQ(source.mClipId, mClip->mId);
    SetXSheetSourceProject(source, nullptr);
    EXPECT_EQ(source.mClipId, 0u);
    EXPECT_TRUE(source.mProjectPath.IsEmpty());
}

// Inserting turns A B into A X X B, and then A X X B X, as position 99 is clamped to the end. A
// count of 0 adds nothing.
TEST_F(XSheetModel, SourceListInsertAndRemoveStayInside) {
    AddSource(u"A");
    AddSource(u"B");
    cXSheetSource copy;
    copy.mName = cWString(u"X");
    InsertXSheetSources(*mClip, 1, 2, copy);
    InsertXSheetSources(*mClip, 99, 1, copy); // clamped to the end
    InsertXSheetSources(*mClip, 0, 0, copy);
    ASSERT_EQ(mClip->mXSheetSources.size(), 5u);
    EXPECT_EQ(mClip->mXSheetSources[1].mName.View(), std::u16string_view(u"X"));
    EXPECT_EQ(mClip->mXSheetSources[3].mName.View(), std::u16string_view(u"B"));
    // Of the 99 records asked for only two exist from position 3 on, B and the last X. The two
    // calls after this start outside the list and remove nothing.
    RemoveXSheetSources(*mClip, 3, 99);
    RemoveXSheetSources(*mClip, -1, 1);
    RemoveXSheetSources(*mClip, 9, 1);
    ASSERT_EQ(mClip->mXSheetSources.size(), 3u);
    EXPECT_EQ(mClip->mXSheetSources[2].mName.View(), std::u16string_view(u"X"));
}

} // namespace
