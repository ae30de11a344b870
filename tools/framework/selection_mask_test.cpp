// The clip's selection: its edits and their undo, the stencil that follows it, the stencil's pixel rules, the moving
// outline, and an airbrush stroke kept inside the selection.
#include "tools/framework/selection_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/neighbours.h"
#include "document/undo.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/brushes/airbrush.h"
#include "tools/brushes/brush_template.h"
#include "tools/framework/document_hooks.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/stencil_switch.h"

namespace {

// The stroke test takes a pixel for changed when it differs from this colour, so a stroke that
// painted this very colour would go uncounted.
constexpr cRGBAPixel kMaskPaper{200, 180, 160, 255};

// The program's neighbours answer the stencil state from the switch.
class cSwitchNeighbours : public cRecordingNeighbours {
public:
    // Reads the switch at each call, so an edit that turns the stencil on or off in the middle of
    // a test is seen by the next query.
    bool IsStencilOn() override { return IsPaintStencilOn(); }
};

using tMaskBytes = std::vector<uint8_t>;

// Copies row by row through Row, so the result holds exactly width x height bytes with pixel (x,
// y) at y * width + x. It is a snapshot that later edits of the mask do not touch.
tMaskBytes Bytes(const cMask8Block* mask) {
    tMaskBytes bytes;
    for (int32_t y = 0; y < mask->mHeight; ++y) {
        bytes.insert(bytes.end(), mask->Row(y), mask->Row(y) + mask->mWidth);
    }
    return bytes;
}

// Counts partly selected bytes the same as full ones: a byte of 128 adds one, just like 255.
int64_t CountSet(const cMask8Block* mask) {
    const tMaskBytes bytes = Bytes(mask);
    return std::count_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
}

class SelectionMask : public cPaintContextTest {
protected:
    void SetUp() override {
        // A fatal failure in the base only leaves the base's own function; this wrapper makes
        // SetUp stop as well, before Context() is used below.
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        nToolNeighbours::InstallHooks(&mSwitchNeighbours);
        mSwitchNeighbours.shapeContext = &Context();
        ResetPaintStencil();
        InstallDocumentToolHooks();
    }
    void TearDown() override {
        // The document hooks and the stencil go before the base's teardown, the reverse of SetUp,
        // so the next test starts without this one's stencil state.
        RemoveDocumentToolHooks();
        ResetPaintStencil();
        cPaintContextTest::TearDown();
    }

    // Writes a coverage rectangle of the value into the clip's coverage buffer (cleared first).
    static cMask16Block* Coverage(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t value) {
        // This is the clip's one shared buffer: each call wipes what the last one wrote, so the
        // result has to be applied before Coverage is called again.
        cMask16Block* coverage = GetCoverageBuffer();
        coverage->Clear();
        // FillRect takes its last column and row inclusively, hence the - 1: x = 10 with width 30
        // fills columns 10 to 39.
        coverage->FillRect(x, y, x + width - 1, y + height - 1, value);
        return coverage;
    }

    cSwitchNeighbours mSwitchNeighbours;
};

TEST_F(SelectionMask, MadeOnFirstUseClearedAndTrivialAndKeptByTheClip) {
    // Has to come before GetSelectionMask, which would make the selection that is expected to be
    // absent here.
    ASSERT_EQ(FindSelectionMask(mClip), nullptr);
    cSelectionMask* selection = GetSelectionMask();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(FindSelectionMask(mClip), selection);
    EXPECT_EQ(GetSelectionMask(), selection);
    EXPECT_EQ(selection->mask->mWidth, 320);
    EXPECT_EQ(selection->mask->mHeight, 256);
    EXPECT_EQ(CountSet(selection->mask), 0);
    EXPECT_EQ(selection->trivial, 1u);
    EXPECT_EQ(selection->mode, 0);
    EXPECT_EQ(selection->displayCopy, nullptr);
}

// A run of edits, each checked as it is made (the bytes set, trivial, the stencil switch and the stencil mask
// following the selection), then all undone back to the start and redone to the end, each step giving back its
// mask exactly.
TEST_F(SelectionMask, EditsSwitchTheStencilAndUndoAndRedoGiveBackEachMaskExactly) {
    cSelectionMask* selection = GetSelectionMask();
    ASSERT_NE(selection, nullptr);
    struct cEdit {
        const char* name;
        std::function<void(cSelectionMask*)> edit;
        // The count of non-zero bytes expected after the edit. The edits build on each other, so
        // it describes the whole mask and not the single edit's share.
        int64_t set;
        uint32_t trivial;
        bool stencilOn;
    };
    // The strip's columns 100 to 104 miss the rectangle's 10 to 39, so the counts add: 1200 + 1280
    // = 2480. Subtracting ten rows of 30 leaves 900 + 1280. Inverting turns the strip's 128 into
    // 127, still non-zero, so only the 900 bytes at 255 become 0 and 81920 - 900 stay set. "add
    // again" passes a rectangle starting at -5, which is clipped to the mask's first 5 x 5 pixels,
    // of which the coverage fills 2 x 2.
    const cEdit edits[] = {
        {"add a rectangle",
         [this](cSelectionMask* s) { s->ApplyCoverage(Coverage(10, 20, 30, 40, 65535), 0, 0, 320, 256); }, 30 * 40, 0,
         true},
        {"add a half-covered strip",
         [this](cSelectionMask* s) { s->ApplyCoverage(Coverage(100, 0, 5, 256, 32768), 100, 0, 5, 256); },
         30 * 40 + 5 * 256, 0, true},
        {"subtract part of the rectangle",
         [this](cSelectionMask* s) {
             s->SetMode(1);
             s->ApplyCoverage(Coverage(10, 20, 30, 10, 65535), 10, 20, 30, 10);
             // The mode stays with the selection after the call; left at 1, "add again" would
             // subtract from an empty mask and set nothing.
             s->SetMode(0);
         },
         30 * 30 + 5 * 256, 0, true},
        {"invert", [](cSelectionMask* s) { s->Invert(); }, 320 * 256 - 30 * 30, 0, true},
        {"fill", [](cSelectionMask* s) { s->Fill(1); }, 320 * 256, 1, false},
        {"clear", [](cSelectionMask* s) { s->Fill(0); }, 0, 1, false},
        {"add again", [this](cSelectionMask* s) { s->ApplyCoverage(Coverage(0, 0, 2, 2, 65535), -5, -5, 10, 10); }, 4,
         0, true},
        {"subtract everything",
         [this](cSelectionMask* s) {
             // Only four bytes are set at this point; the rest are already 0 and must stay there
             // instead of wrapping round to 1. The mask found empty makes the selection trivial
             // again, which switches the stencil off.
             s->SetMode(1);
             s->ApplyCoverage(Coverage(0, 0, 320, 256, 65535), 0, 0, 320, 256);
             s->SetMode(0);
         },
         0, 1, false},
    };
    // Holds the mask before the first edit, so masks[i] is the state after edits[i - 1] and there
    // is one more mask than there are edits.
    std::vector<tMaskBytes> masks = {Bytes(selection->mask)};
    for (const cEdit& e : edits) {
        SCOPED_TRACE(e.name);
        const int32_t count = selection->changeCount;
        e.edit(selection);
        // One edit counts as exactly one change, whatever its kind or size.
        EXPECT_EQ(selection->changeCount, count + 1);
        EXPECT_EQ(CountSet(selection->mask), e.set);
        EXPECT_EQ(selection->trivial, e.trivial);
        EXPECT_EQ(IsPaintStencilOn(), e.stencilOn);
        if (e.stencilOn) {
            ASSERT_NE(GetStencilMask(), nullptr);
            // The two are equal because no layer stencil scales the selection here.
            EXPECT_EQ(Bytes(GetStencilMask()), Bytes(selection->mask));
            EXPECT_EQ(Context().stencilMask, GetStencilMask());
        } else {
            EXPECT_EQ(Context().stencilMask, nullptr);
        }
        masks.push_back(Bytes(selection->mask));
    }
    // masks[2] follows the half-covered strip; the index is row 20, column 100, and the high byte
    // of 32768 is 128.
    EXPECT_EQ(masks[2][20 * 320 + 100], 128);

    // Walks from the newest edit to the oldest and stops at i = 1, because each step compares with
    // masks[i - 1]. A failed undo ends the test, as every later comparison would be one state off.
    for (size_t i = masks.size() - 1; i > 0; --i) {
        SCOPED_TRACE(testing::Message() << "undo of " << edits[i - 1].name);
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_TRUE(Bytes(selection->mask) == masks[i - 1]);
    }
    // Undo has to bring back the trivial flag and the switch along with the bytes, since the last
    // edit undone is the one that first turned the stencil on.
    EXPECT_EQ(selection->trivial, 1u);
    EXPECT_FALSE(IsPaintStencilOn());
    for (size_t i = 1; i < masks.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "redo of " << edits[i - 1].name);
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_TRUE(Bytes(selection->mask) == masks[i]);
    }
}

TEST_F(SelectionMask, AnEditRecordsOnlyItsRectangleRowPacked) {
    cSelectionMask* selection = GetSelectionMask();
    selection->ApplyCoverage(Coverage(50, 60, 7, 3, 65535), 50, 60, 7, 3);
    cUndoRecord* record = GetNthNewestUndoRecord(0);
    ASSERT_NE(record, nullptr);
    // The step may be stored as a group or as a bare record; the size below is that of the mask
    // record itself, so a group is opened first.
    cUndoRecord* member = IsUndoGroupRecord(record) ? GetUndoGroupMember(record, 0) : record;
    ASSERT_NE(member, nullptr);
    // Three rows of seven zero bytes pack into two bytes each; the record adds 24.
    EXPECT_EQ(member->size(member->object), 3 * 2 + 24);
}

TEST_F(SelectionMask, BoundsOfTheSetBytes) {
    cSelectionMask* selection = GetSelectionMask();
    // Starting at -1 shows that the outputs are written even when the answer is 0: left untouched
    // they would sum to -4.
    int32_t x = -1, y = -1, width = -1, height = -1;
    EXPECT_EQ(selection->GetBounds(&x, &y, &width, &height, 0), 0);
    EXPECT_EQ(x + y + width + height, 0);
    selection->ApplyCoverage(Coverage(5, 7, 1, 1, 65535), 0, 0, 320, 256);
    EXPECT_EQ(selection->GetBounds(&x, &y, &width, &height, 0), 1);
    EXPECT_EQ((std::vector<int32_t>{x, y, width, height}), (std::vector<int32_t>{5, 7, 1, 1}));
    // Coverage cleared the buffer, but the selection still holds the first pixel because the edit
    // adds. The box then spans columns 5 to 302, 298 wide, and rows 7 to 201, 195 high.
    selection->ApplyCoverage(Coverage(300, 200, 3, 2, 65535), 0, 0, 320, 256);
    EXPECT_EQ(selection->GetBounds(&x, &y, &width, &height, 0), 1);
    EXPECT_EQ((std::vector<int32_t>{x, y, width, height}), (std::vector<int32_t>{5, 7, 298, 195}));
    // A filled selection restricts nothing: no bounds.
    selection->Fill(1);
    EXPECT_EQ(selection->GetBounds(&x, &y, &width, &height, 0), 0);
}

// A drag: the start records the mask, each move renders the display copy shifted into the mask, the end records
// the display copy; undoing the end and the start gives back the mask before the drag.
TEST_F(SelectionMask, AMoveShiftsTheSelectionAndUndoesBack) {
    cSelectionMask* selection = GetSelectionMask();
    selection->ApplyCoverage(Coverage(10, 10, 4, 4, 65535), 0, 0, 320, 256);
    const tMaskBytes before = Bytes(selection->mask);
    // Brings the display copy in step before the drag, because the moves read their pixels from it
    // and not from the mask they write.
    ASSERT_NE(selection->BeginMove(), nullptr);
    selection->Move(0, 0, kSelectionMoveStart);
    selection->Move(5, 3, kSelectionMoveNoWrap);
    selection->Move(0, 0, kSelectionMoveEnd);
    EXPECT_EQ(CountSet(selection->mask), 16);
    // The square at columns and rows 10 to 13, moved by (5, 3), covers columns 15 to 18 and rows
    // 13 to 16. This is its new top left corner, and the next check is the pixel diagonally
    // outside it.
    EXPECT_EQ(selection->mask->Row(13)[15], 255);
    EXPECT_EQ(selection->mask->Row(12)[14], 0);
    EXPECT_EQ(Bytes(GetStencilMask()), Bytes(selection->mask));
    // Wrapping around the edge of the clip.
    selection->Move(-12, 0, 0);
    // The offset counts from the display copy, which still has the square at column 10, and not
    // from the last move's result. Columns 10 to 13 less 12 give -2 to 1, which wrap to 318, 319,
    // 0 and 1; row 13 is the square's last row.
    EXPECT_EQ(selection->mask->Row(13)[319], 255);
    EXPECT_EQ(selection->mask->Row(13)[1], 255);
    // BeginMove, the start and the end each record a step, so three undos lead back to the mask
    // before the drag; a fourth would take away the rectangle itself.
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(UndoLastChange(), 1);
    }
    EXPECT_TRUE(Bytes(selection->mask) == before);
}

// The stencil's pixel rules: protected pixels come back from the backup in proportion, and masks scale pixels and
// alphas with the same rounding.
TEST_F(SelectionMask, ProtectedPixelsComeBackAndMasksScaleWithRounding) {
    cSelectionMask* selection = GetSelectionMask();
    selection->ApplyCoverage(Coverage(0, 0, 3, 1, 65535), 0, 0, 320, 256);
    ASSERT_TRUE(IsPaintStencilOn());
    cMask8Block* stencil = GetStencilMask();
    ASSERT_NE(stencil, nullptr);
    // Written straight into the stencil to get a partial value; the selection keeps 255 in these
    // three columns. Another selection edit over them would overwrite these bytes.
    stencil->Row(0)[0] = 255;
    stencil->Row(0)[1] = 128;
    stencil->Row(0)[2] = 0;
    cRGBABlock* image = GetCurrentImage();
    cRGBABlock* backup = GetSavedCurrentImage();
    // The channels cover an increase, a decrease and no change against the backup. Column 3 lies
    // outside the selection, so its stencil byte is already 0.
    for (int32_t x = 0; x < 4; ++x) {
        backup->Row(0)[x] = cRGBAPixel{100, 100, 100, 255};
        image->Row(0)[x] = cRGBAPixel{200, 60, 100, 255};
    }
    RestoreStencilProtectedPixels();
    EXPECT_EQ(image->Row(0)[0], (cRGBAPixel{200, 60, 100, 255}));
    // 100 + trunc(100 x 128 / 255) = 150; 100 + trunc(-40 x 128 / 255) = 80.
    EXPECT_EQ(image->Row(0)[1], (cRGBAPixel{150, 80, 100, 255}));
    EXPECT_EQ(image->Row(0)[2], (cRGBAPixel{100, 100, 100, 255}));
    EXPECT_EQ(image->Row(0)[3], (cRGBAPixel{100, 100, 100, 255}));

    cRGBABlock pixels(3, 1);
    cMask8Block mask(3, 1, 1);
    const uint8_t values[] = {255, 128, 0};
    std::copy_n(values, 3, mask.Row(0));
    // 101 shows the rounding: 101 x 128 / 255 is about 50.7 and must give 51, where cutting off
    // would give 50.
    std::fill_n(pixels.Row(0), 3, cRGBAPixel{200, 101, 0, 255});
    ApplyMaskToImage(&pixels, &mask);
    EXPECT_EQ(pixels.Row(0)[0], (cRGBAPixel{200, 101, 0, 255}));
    // e = 200 x 128 + 128 = 25728: (100 + 25728) / 256 = 100; 101: 51; 255: 128.
    EXPECT_EQ(pixels.Row(0)[1], (cRGBAPixel{100, 51, 0, 128}));
    EXPECT_EQ(pixels.Row(0)[2], (cRGBAPixel{0, 0, 0, 0}));
    // Refilled because ApplyMaskToImage worked in place. This time the colours must stay as they
    // are and only the alpha is scaled.
    std::fill_n(pixels.Row(0), 3, cRGBAPixel{10, 20, 30, 255});
    MultiplyAlphaByMask(&pixels, &mask);
    EXPECT_EQ(pixels.Row(0)[1], (cRGBAPixel{10, 20, 30, 128}));
    EXPECT_EQ(pixels.Row(0)[2].a, 0);

    cMask8Block other(4, 1, 1);
    std::fill_n(other.Row(0), 4, uint8_t(200));
    // Scales by the selection and not by the stencil edited above: column 1 keeps 200, where the
    // stencil's 128 would have made it 100. Column 3 is unselected and becomes 0.
    MultiplyMaskBySelection(&other);
    EXPECT_EQ(tMaskBytes(other.Row(0), other.Row(0) + 4), (tMaskBytes{200, 200, 200, 0}));
}

// The outline: every edge of a selected cell that borders an unselected one, light or dark grey by the dashes'
// phase; nothing while the stencil is off.
class cLineRecorder : public cHudContext {
public:
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) override {
        // Turns each line into text so that a whole drawing compares as a list, order included. A
        // colour other than the two greys is marked "?" and fails the comparison.
        lines.push_back(std::to_string(int(from.x)) + "," + std::to_string(int(from.y)) + "-" +
                        std::to_string(int(to.x)) + "," + std::to_string(int(to.y)) +
                        (style.mColor == 0xFFF0F0F0u   ? " L"
                         : style.mColor == 0xFF101010u ? " D"
                                                       : " ?"));
    }
    std::vector<std::string> lines;
};

TEST_F(SelectionMask, TheOutlineDrawsTheBorderEdgesInMovingDashes) {
    cSelectionMask* selection = GetSelectionMask();
    // Two neighbouring cells, 15 and 16, on the mask's top row. The edge they share at x = 16 is
    // not drawn, while the mask's upper border counts as unselected, which leaves six edges.
    selection->ApplyCoverage(Coverage(15, 0, 2, 1, 65535), 0, 0, 320, 256);
    struct {
        int32_t phase;
        std::vector<std::string> lines;
    } cases[] = {
        // Cell 15: bit 4 of 15 clear (dark); cell 16 set (light).
        {0, {"15,0-16,0 D", "15,1-16,1 D", "15,0-15,1 D", "16,0-17,0 L", "16,1-17,1 L", "17,0-17,1 L"}},
        {1, {"15,0-16,0 L", "15,1-16,1 L", "15,0-15,1 L", "16,0-17,0 L", "16,1-17,1 L", "17,0-17,1 L"}},
    };
    for (const auto& c : cases) {
        cLineRecorder overlay;
        DrawSelectionOutline(&overlay, selection, 0, 256, c.phase);
        EXPECT_EQ(overlay.lines, c.lines);
    }
    cLineRecorder rows;
    // Row 0 is left out of the range, so even the lower edges of its cells at y = 1 are not drawn:
    // an edge belongs to the selected cell's row.
    DrawSelectionOutline(&rows, selection, 1, 256, 0);
    EXPECT_TRUE(rows.lines.empty());
    SetSelectionOutlineShownHook([] { return false; });
    DrawSelectionOutline(&rows, selection, 0, 256, 0);
    // Null brings back the default of showing the outline, so the last draw stays empty because of
    // the stencil alone, and later tests are not left with a hidden outline.
    SetSelectionOutlineShownHook(nullptr);
    SetPaintStencil(false);
    DrawSelectionOutline(&rows, selection, 0, 256, 0);
    EXPECT_TRUE(rows.lines.empty());
}

// An airbrush stroke across a selected rectangle changes exactly the pixels the same stroke changes without a
// selection that lie inside the rectangle, to the same values.
TEST_F(SelectionMask, AnAirbrushStrokeStaysInsideTheSelection) {
    cBrushTool* brush = NewAirbrush(nullptr);
    ASSERT_NE(brush, nullptr);
    cWString answer;
    brush->ParseScriptArgs(brush, cWString(u"size 30"), answer);
    // Columns 120 to 179 and rows 100 to 139. The stroke runs along y = 120.5 from x = 60.5 to
    // 260.5, so it enters and leaves through both sides.
    const int32_t left = 120, top = 100, width = 60, height = 40;
    // Runs the same stroke from the same starting state each time, so the two results differ only
    // by the selection. The caller owns the returned copy.
    auto stroke = [&]() {
        for (cRGBABlock* image : {GetCurrentImage(), GetSavedCurrentImage()}) {
            for (int32_t y = 0; y < image->Height(); ++y) {
                std::fill_n(image->Row(y), image->Width(), kMaskPaper);
            }
        }
        // Before the second run this buffer still holds the rectangle that Coverage filled for the
        // selection.
        GetCoverageBuffer()->Clear();
        Context().tool = brush;
        BindPaintContext(&Context());
        cPenEvent sample(60.5, 120.5);
        sample.buttons = 1;
        sample.pressureValid = 1;
        sample.pressure = 1.0;
        brush->BeginStroke(&Context(), sample, 0);
        for (double x = 70.5; x <= 260.5; x += 10.0) {
            cPenEvent next = sample;
            next.x = x;
            // The steps of 10 from 70.5 are exact in a double, so the comparison holds for the
            // first segment only and passes 1 just there.
            brush->Segment(&Context(), sample, next, x == 70.5 ? 1 : 0);
            sample = next;
        }
        brush->EndStroke(&Context(), sample, 0);
        // Pending changes are flushed before the image is cloned below.
        Context().FlushDirtyRect();
        Context().tool = &mTool;
        return cRGBABlock::Clone(GetCurrentImage());
    };
    // Has to run before the selection is made, since the edit below switches the stencil on.
    cRGBABlock* unrestricted = stroke();
    cSelectionMask* selection = GetSelectionMask();
    selection->ApplyCoverage(Coverage(left, top, width, height, 65535), 0, 0, 320, 256);
    ASSERT_TRUE(IsPaintStencilOn());
    cRGBABlock* kept = stroke();
    int64_t changedFree = 0, changedInside = 0, outside = 0, differ = 0;
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 320; ++x) {
            const bool inside = x >= left && x < left + width && y >= top && y < top + height;
            const bool changed = !(kept->Row(y)[x] == kMaskPaper);
            changedFree += !(unrestricted->Row(y)[x] == kMaskPaper) ? 1 : 0;
            outside += changed && !inside ? 1 : 0;
            changedInside += changed && inside ? 1 : 0;
            if (inside && !(kept->Row(y)[x] == unrestricted->Row(y)[x]))
                ++differ;
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(differ, 0);
    // Shows that the free stroke did paint beyond the rectangle; without that, finding nothing
    // outside would prove little.
    EXPECT_GT(changedFree, changedInside);
    // The stroke runs through the whole width of the rectangle, 30 pixels round its line.
    EXPECT_GE(changedInside, width * 30);
    delete unrestricted;
    delete kept;
    brush->Free(brush, 0);
}

} // namespace
