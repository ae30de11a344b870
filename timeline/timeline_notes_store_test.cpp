#include "timeline/timeline_notes_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/camera/camera_render.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/notes_tile_table.h"
#include "document/file/project_file.h"
#include "foundation/disk_block_store.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/interface_scale.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "timeline/timeline_notes.h"

namespace {

constexpr cRGBAPixel kNoteBlue{255, 150, 0, 255};
constexpr cRGBAPixel kNoteRed{0, 0, 255, 255};
constexpr cRGBAPixel kNoteBlack{0, 0, 0, 255};
constexpr cRGBAPixel kNoteClear{0, 0, 0, 0};

std::vector<std::string> gNotesWarnings;

void RecordNotesWarning(const cWString& message, const cWString&) {
    gNotesWarnings.push_back(Narrow(message));
}

std::string NotePixelText(cRGBAPixel p) {
    return "{b " + std::to_string(p.b) + " g " + std::to_string(p.g) + " r " + std::to_string(p.r) + " a " +
           std::to_string(p.a) + "}";
}

// A document whose first clip is current and bound to the program's notes object at zoom 1 (one note pixel per view
// pixel), unlocked, with the pencil in blue.
class NotesStore : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        const cTimelineNotes& notes = Notes();
        mKept = {notes.mPencilRadius, notes.mEraserRadius, notes.mTintRadius,
                 notes.mTool,         notes.mColorIndex,   notes.mDisplayProject};
        nBase::nUserInteraction::SetWarningHook(&RecordNotesWarning);
        gNotesWarnings.clear();
        mDocument = NewDocument(64, 48);
        mClip = mDocument->GetDrawingAt(0)->mContent;
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        ASSERT_NE(GetCurrentUndoHistory(), nullptr);
        Notes().SetView(mClip, 0.0, 40.0);
        Notes().mLock = false;
        Notes().mDisplayProject = false;
        Notes().SetColor(0);
        Notes().SelectTool(cTimelineNotes::kToolPencil);
    }
    void TearDown() override {
        Notes().FreeAreaImages();
        Notes().SetClip(nullptr);
        Notes().mLock = false;
        // The program's one notes object goes back to what the other tests of the run expect of it.
        Notes().mPencilRadius = mKept.pencil;
        Notes().mEraserRadius = mKept.eraser;
        Notes().mTintRadius = mKept.tint;
        Notes().mDisplayProject = mKept.shown;
        Notes().SetColor(mKept.color);
        Notes().SelectTool(mKept.tool);
        SetUiScale(1);
        cProjectTest::TearDown();
    }

    static cTimelineNotes& Notes() { return GetTimelineNotes(); }
    cNotesTileTable& Store() { return mClip->mNotesTiles; }

    // The notes of columns first .. first + width - 1, all 200 rows, as the canvas overlay reads them.
    std::unique_ptr<cRGBABlock> Columns(int64_t first, int32_t width) const {
        auto strip = std::make_unique<cRGBABlock>(width, cNotesTileTable::kTileHeight);
        DrawTimelineNotesColumns(mClip, first, *strip);
        return strip;
    }
    cRGBAPixel At(int64_t x, int32_t y) const { return Columns(x, 1)->Row(y)[0]; }
    static bool SamePixels(const cRGBABlock& a, const cRGBABlock& b) {
        return a.Width() == b.Width() && a.Height() == b.Height() &&
               std::memcmp(a.Pixels(), b.Pixels(), size_t(a.Width()) * size_t(a.Height()) * 4) == 0;
    }

    std::vector<int32_t> Keys() {
        std::vector<int32_t> keys;
        for (const auto& [key, entry] : Store().Tiles()) {
            keys.push_back(key);
        }
        return keys;
    }

    static int32_t UndoCount() {
        int32_t n = 0;
        while (GetNthNewestUndoRecord(n) != nullptr) {
            ++n;
        }
        return n;
    }

    // Every column x of 0 .. width - 1 gets its own opaque colour, rows 0 .. 199.
    static std::unique_ptr<cRGBABlock> ColumnPattern(int32_t width) {
        auto image = std::make_unique<cRGBABlock>(width, cNotesTileTable::kTileHeight);
        for (int32_t y = 0; y < image->Height(); ++y) {
            for (int32_t x = 0; x < width; ++x) {
                image->Row(y)[x] = ColumnColor(x);
            }
        }
        return image;
    }
    static cRGBAPixel ColumnColor(int32_t x) { return {7, uint8_t(x / 251), uint8_t(x % 251), 255}; }

    struct cKept {
        double pencil = 0, eraser = 0, tint = 0;
        int32_t tool = 0, color = 0;
        bool shown = false;
    };
    cKept mKept;
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
    cTempFolder mFolder;
};

TEST_F(NotesStore, TileKeysRoundTowardsMinusInfinity) {
    const struct {
        int64_t x;
        int32_t key;
    } cases[] = {{0, 0}, {511, 0}, {512, 1}, {-1, -1}, {-512, -1}, {-513, -2}, {int64_t(1) << 40, INT32_MAX}};
    for (const auto& c : cases) {
        EXPECT_EQ(NotesTileKey(c.x), c.key) << c.x;
    }
}

// Each edit changes exactly the pixels it names, leaves a tile under each key it covered, and pushes one record or
// none; the record's undo through the document's history gives back the keys and pixels from before.
TEST_F(NotesStore, EditsChangeTheirPixelsAndUndoThroughTheHistory) {
    const auto wide = ColumnPattern(600);
    const struct {
        const char* name;
        std::function<void()> edit;
        std::vector<int32_t> keys;
        bool recorded;
        std::vector<std::pair<std::pair<int64_t, int32_t>, cRGBAPixel>> pixels;
    } cases[] = {
        {"fill across tile -1 and 0",
         [] { Notes().FillRect(-10, 20, 5, 30, kNoteRed); },
         {-1, 0},
         true,
         {{{-10, 20}, kNoteRed},
          {{5, 30}, kNoteRed},
          {{-11, 20}, kNoteClear},
          {{6, 20}, kNoteClear},
          {{0, 19}, kNoteClear},
          {{0, 31}, kNoteClear}}},
        {"fill rows clamped to the strip",
         [] { Notes().FillRect(40, -50, 41, 300, kNoteBlack); },
         {0},
         true,
         {{{40, 0}, kNoteBlack}, {{41, 199}, kNoteBlack}, {{42, 100}, kNoteClear}}},
        {"fill below the strip does nothing", [] { Notes().FillRect(0, 250, 10, 260, kNoteBlack); }, {}, false, {}},
        {"fill above the strip does nothing", [] { Notes().FillRect(0, -20, 10, -1, kNoteBlack); }, {}, false, {}},
        {"blit 600 wide at 500 visits tiles 0 to 2",
         [&] { Notes().BlitImage(*wide, 500, 0); },
         {0, 1, 2},
         true,
         {{{500, 0}, ColumnColor(0)},
          {{1099, 199}, ColumnColor(599)},
          {{499, 0}, kNoteClear},
          {{1100, 0}, kNoteClear}}},
        {"blit wholly above the strip does nothing", [&] { Notes().BlitImage(*wide, 0, -200); }, {}, false, {}},
        {"locked notes take no edit",
         [] {
             Notes().mLock = true;
             Notes().FillRect(0, 0, 10, 10, kNoteBlack);
             Notes().mLock = false;
         },
         {},
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = UndoCount();
        c.edit();
        EXPECT_EQ(Keys(), c.keys);
        EXPECT_EQ(UndoCount(), before + (c.recorded ? 1 : 0));
        for (const auto& [at, pixel] : c.pixels) {
            EXPECT_EQ(At(at.first, at.second), pixel) << at.first << ", " << at.second;
        }
        if (c.recorded) {
            ASSERT_EQ(UndoLastChange(), 1);
            EXPECT_EQ(Keys(), std::vector<int32_t>{});
            ASSERT_EQ(RedoLastChange(), 1);
            EXPECT_EQ(Keys(), c.keys);
            for (const auto& [at, pixel] : c.pixels) {
                EXPECT_EQ(At(at.first, at.second), pixel) << "redone " << at.first << ", " << at.second;
            }
            ASSERT_EQ(UndoLastChange(), 1);
        }
        EXPECT_EQ(Keys(), std::vector<int32_t>{});
    }
}

// An erasing fill leaves transparent tiles in the store; undo and redo of a record also work while the notes are
// locked, whose edits are refused.
TEST_F(NotesStore, ErasingLeavesTilesAndUndoIgnoresTheLock) {
    Notes().FillRect(0, 0, 100, 100, kNoteBlue);
    Notes().FillRect(0, 0, 100, 100, kNoteClear);
    EXPECT_EQ(Keys(), std::vector<int32_t>{0});
    EXPECT_EQ(At(50, 50), kNoteClear);
    Notes().mLock = true;
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(At(50, 50), kNoteBlue);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(At(50, 50), kNoteClear);
}

// While the notes are shown over the canvas, every change of them, its undo and its redo redraw the clip's canvas,
// also with the notes strip closed; while they are not shown, none does.
TEST_F(NotesStore, ChangesRedrawTheCanvasWhileTheNotesAreShownThere) {
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"fill", [] { Notes().FillRect(0, 0, 10, 10, kNoteRed); }},
        {"blit", [] { Notes().BlitImage(*ColumnPattern(20), 30, 0); }},
        {"clear", [] { Notes().ClearAll(); }},
        {"ink", [] { Notes().InkAll(2); }},
        {"move", [] { Notes().MoveAll(80); }},
        {"time", [] { Notes().ShiftTime(5, 40); }},
        {"undo", [] { UndoLastChange(); }},
        {"redo", [] { RedoLastChange(); }},
    };
    for (const bool shown : {false, true}) {
        Notes().mDisplayProject = shown;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (shown ? " shown" : " not shown"));
            mClip->mRedrawPending = 0;
            c.change();
            EXPECT_EQ(mClip->mRedrawPending != 0, shown);
        }
    }
}

TEST_F(NotesStore, ClearAllAndItsUndo) {
    // An empty store still gives a record; its undo and redo change nothing.
    const int32_t before = UndoCount();
    Notes().ClearAll();
    EXPECT_EQ(UndoCount(), before + 1);
    ASSERT_EQ(UndoLastChange(), 1);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(Keys(), std::vector<int32_t>{});

    Notes().FillRect(-600, 10, 1200, 10, kNoteRed);
    const std::vector<int32_t> keys = Keys();
    ASSERT_EQ(keys, (std::vector<int32_t>{-2, -1, 0, 1, 2}));
    Notes().ClearAll();
    EXPECT_EQ(Keys(), std::vector<int32_t>{});
    EXPECT_EQ(At(0, 10), kNoteClear);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Keys(), keys);
    EXPECT_EQ(At(1200, 10), kNoteRed);
    EXPECT_EQ(At(-600, 10), kNoteRed);
}

// The panel's ink and cross buttons recolour every note or take the notes of one colour away.
TEST_F(NotesStore, InkAndRemoveColours) {
    const struct {
        const char* name;
        std::function<void()> action;
        cRGBAPixel blue, red, black;
    } cases[] = {
        {"remove blue", [] { Notes().RemoveColor(0); }, kNoteClear, kNoteRed, kNoteBlack},
        {"remove red", [] { Notes().RemoveColor(1); }, kNoteBlue, kNoteClear, kNoteBlack},
        {"remove black", [] { Notes().RemoveColor(2); }, kNoteBlue, kNoteRed, kNoteClear},
        {"ink blue", [] { Notes().InkAll(0); }, kNoteBlue, kNoteBlue, kNoteBlue},
        {"ink red", [] { Notes().InkAll(1); }, kNoteRed, kNoteRed, kNoteRed},
        {"ink black", [] { Notes().InkAll(2); }, kNoteBlack, kNoteBlack, kNoteBlack},
    };
    Notes().FillRect(0, 0, 9, 9, kNoteBlue);
    Notes().FillRect(600, 0, 609, 9, kNoteRed);
    Notes().FillRect(-600, 0, -591, 9, kNoteBlack);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.action();
        EXPECT_EQ(NotePixelText(At(5, 5)), NotePixelText(c.blue));
        EXPECT_EQ(NotePixelText(At(605, 5)), NotePixelText(c.red));
        EXPECT_EQ(NotePixelText(At(-595, 5)), NotePixelText(c.black));
        EXPECT_EQ(At(20, 5), kNoteClear);
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(At(5, 5), kNoteBlue);
        EXPECT_EQ(At(605, 5), kNoteRed);
        EXPECT_EQ(At(-595, 5), kNoteBlack);
    }
}

// The hand tool's move: pixels shift, tiles left all transparent disappear, and undo and redo through the history
// move back and forth.
TEST_F(NotesStore, MovingAllNotesAndItsUndo) {
    Notes().BlitImage(*ColumnPattern(100), 1000, 0);
    Notes().FillRect(0, 0, 5, 5, kNoteClear); // an all-transparent tile 0
    ASSERT_EQ(Keys(), (std::vector<int32_t>{0, 1, 2}));
    const auto before = Columns(0, 2048);

    // Tile 1 lands on columns -188 to 323 and tile 2 on 324 to 835, each pasted whole (transparent parts too); tile
    // 0 is gone.
    Notes().MoveAll(-700);
    EXPECT_EQ(Keys(), (std::vector<int32_t>{-1, 0, 1}));
    EXPECT_EQ(At(300, 4), ColumnColor(0));
    EXPECT_EQ(At(399, 4), ColumnColor(99));
    EXPECT_EQ(At(1000, 4), kNoteClear);
    // Back: only tile 0, which holds the pattern, is pasted (on 700 to 1211).
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Keys(), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(SamePixels(*Columns(0, 2048), *before));
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(At(300, 4), ColumnColor(0));

    Notes().mLock = true;
    const int32_t records = UndoCount();
    Notes().MoveAll(50);
    EXPECT_EQ(UndoCount(), records);
    EXPECT_EQ(At(300, 4), ColumnColor(0));
}

// The cut tool: time inserted or deleted at a column; the undo gives back exactly the tiles from before, also taking
// away tiles the shift made under keys that had none.
TEST_F(NotesStore, InsertingAndDeletingTime) {
    const int32_t width = 2048;
    const struct {
        int32_t at, amount;
        // Where column x of the pattern ends up; -1 when it is dropped.
        std::function<int64_t(int64_t)> place;
    } cases[] = {
        {1000, 300, [](int64_t x) { return x < 1000 ? x : x + 300; }},
        {1000, -300, [](int64_t x) { return x < 700 ? x : (x < 1000 ? -1 : x - 300); }},
        {1023, -600, [](int64_t x) { return x < 423 ? x : (x < 1023 ? -1 : x - 600); }},
        {0, 512, [](int64_t x) { return x + 512; }},
    };
    Notes().BlitImage(*ColumnPattern(width), 0, 0);
    const auto original = Columns(0, width);
    const std::vector<int32_t> keys = Keys();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + " by " + std::to_string(c.amount));
        Notes().ShiftTime(c.at, c.amount);
        const auto strip = Columns(-1024, width + 2048);
        const cRGBABlock& shifted = *strip;
        std::vector<int32_t> source(size_t(shifted.Width()), -1);
        for (int32_t x = 0; x < width; ++x) {
            const int64_t to = c.place(x);
            if (to >= 0) {
                source[size_t(to + 1024)] = x;
            }
        }
        int32_t wrong = 0;
        for (int32_t i = 0; i < shifted.Width(); ++i) {
            const cRGBAPixel expected = source[size_t(i)] >= 0 ? ColumnColor(source[size_t(i)]) : kNoteClear;
            for (int32_t y : {0, 199}) {
                if (shifted.Row(y)[i] != expected && wrong++ < 5) {
                    ADD_FAILURE() << "column " << i - 1024 << " row " << y << ": " << NotePixelText(shifted.Row(y)[i])
                                  << " instead of " << NotePixelText(expected);
                }
            }
        }
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(Keys(), keys);
        EXPECT_TRUE(SamePixels(*Columns(0, width), *original));
    }
}

// Notes drawn by the edits are saved with the project and come back under the same keys with the same pixels. A file
// whose notes are damaged still opens: the user is told which clip lost something, and the intact tiles are there.
TEST_F(NotesStore, SavedWithTheProjectAndReadBackDamaged) {
    const std::string path = mFolder.Path() + "/notes.crvp";
    mClip->mName = cWString(u"notes clip");
    Notes().FillRect(-20, 0, 30, 199, kNoteRed);
    Notes().BlitImage(*ColumnPattern(300), 2000, 0);
    Notes().FillRect(6000, 0, 6010, 10, kNoteClear); // a transparent tile is saved as it is
    const std::vector<int32_t> keys = Keys();
    ASSERT_EQ(keys, (std::vector<int32_t>{-1, 0, 3, 4, 11}));
    const auto written = Columns(-512, 7000);
    mDocument->SetFilePath(PathOf(path));
    ASSERT_EQ(mDocument->WriteFile(), 0);
    Notes().SetClip(nullptr);
    delete mDocument;
    mDocument = nullptr;
    const std::string bytes = ReadTestFile(path);

    cStoryboard* opened = OpenProject(PathOf(path));
    ASSERT_NE(opened, nullptr);
    mClip = opened->GetDrawingAt(0)->mContent;
    ASSERT_NE(mClip, nullptr);
    EXPECT_EQ(Keys(), keys);
    EXPECT_TRUE(SamePixels(*Columns(-512, 7000), *written));
    EXPECT_TRUE(gNotesWarnings.empty()) << ::testing::PrintToString(gNotesWarnings);
    delete opened;

    // The chunk: its id and size, the 80-byte header, then per tile its key, byte count and bytes. The first tile's
    // bytes are spoilt.
    const size_t chunk = bytes.find("TLNT");
    ASSERT_NE(chunk, std::string::npos);
    const size_t firstTile = chunk + 8 + 80;
    auto word = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    ASSERT_EQ(word(chunk + 8), 512u);
    ASSERT_EQ(word(chunk + 8 + 12), 5u);
    ASSERT_EQ(int32_t(word(firstTile)), -1);
    std::string damaged = bytes;
    std::fill_n(damaged.begin() + ptrdiff_t(firstTile + 8), 16, char(0x7F));
    const std::string damagedPath = mFolder.Path() + "/damaged.crvp";
    ASSERT_TRUE(WriteTestFile(damagedPath, damaged));
    gNotesWarnings.clear();
    opened = OpenProject(PathOf(damagedPath));
    ASSERT_NE(opened, nullptr);
    mClip = opened->GetDrawingAt(0)->mContent;
    ASSERT_NE(mClip, nullptr);
    EXPECT_EQ(Keys(), (std::vector<int32_t>{0, 3, 4, 11}));
    EXPECT_EQ(At(30, 100), kNoteRed);
    EXPECT_EQ(At(2299, 100), ColumnColor(299));
    ASSERT_EQ(gNotesWarnings.size(), 1u) << ::testing::PrintToString(gNotesWarnings);
    EXPECT_NE(gNotesWarnings[0].find("\"notes clip\""), std::string::npos) << gNotesWarnings[0];
    delete opened;
}

// ---- Strokes ----------------------------------------------------------------------------------------------------

cPenEvent NotePen(double x, double y, double pressure = -1.0, uint32_t buttons = 1) {
    cPenEvent p(x, y);
    p.buttons = buttons;
    if (pressure >= 0) {
        p.cursorId = 1; // a tablet's pen
        p.pressureValid = 1;
        p.pressure = pressure;
    }
    return p;
}

// A stroke as the panel draws it: the press, every move, and the release at the last sample.
void DrawNoteStroke(const std::vector<cPenEvent>& samples) {
    GetTimelineNotes().BeginStroke(samples.front());
    for (size_t i = 1; i < samples.size(); ++i) {
        GetTimelineNotes().StrokeTo(samples[i]);
    }
    GetTimelineNotes().EndStroke(samples.back());
}

std::vector<cPenEvent> NoteLine(double x0, double x1, double y, double pressure = -1.0, uint32_t buttons = 1) {
    std::vector<cPenEvent> samples;
    for (double x = x0; x <= x1; x += 7.0) {
        samples.push_back(NotePen(x + 0.5, y + 0.5, pressure, buttons));
    }
    return samples;
}

class NoteStrokes : public NotesStore {
protected:
    void SetUp() override {
        NotesStore::SetUp();
        ASSERT_TRUE(Notes().AllocateAreaImages(600));
    }
    // Blue notes on columns 100 to 199 and red ones on 300 to 399, rows 50 to 149.
    void DrawRectangles() {
        Notes().FillRect(100, 50, 199, 149, kNoteBlue);
        Notes().FillRect(300, 50, 399, 149, kNoteRed);
    }
};

// Each tool changes the pixels it should under the stroke and nothing beside it; the stroke is one record.
TEST_F(NoteStrokes, EachToolChangesTheRightPixels) {
    using tPixels = std::vector<std::pair<std::pair<int64_t, int32_t>, cRGBAPixel>>;
    const struct {
        const char* name;
        int32_t tool, color;
        double radius;
        std::vector<cPenEvent> samples;
        tPixels pixels;
    } cases[] = {
        {"pencil dot",
         cTimelineNotes::kToolPencil,
         0,
         4.0,
         {NotePen(50.5, 20.5)},
         {{{50, 20}, kNoteBlue},
          {{52, 22}, kNoteBlue},
          {{50, 26}, kNoteClear},
          {{56, 20}, kNoteClear},
          {{150, 100}, kNoteBlue}}},
        {"red pencil line",
         cTimelineNotes::kToolPencil,
         1,
         2.0,
         NoteLine(30, 250, 180),
         {{{40, 180}, kNoteRed},
          {{150, 180}, kNoteRed},
          {{240, 180}, kNoteRed},
          {{150, 176}, kNoteClear},
          {{260, 180}, kNoteClear}}},
        {"black pencil over blue",
         cTimelineNotes::kToolPencil,
         2,
         3.0,
         NoteLine(120, 180, 100),
         {{{150, 100}, kNoteBlack}, {{150, 110}, kNoteBlue}}},
        {"colour eraser in blue",
         cTimelineNotes::kToolColorEraser,
         0,
         10.0,
         NoteLine(80, 420, 100),
         {{{150, 100}, kNoteClear}, {{350, 100}, kNoteRed}, {{150, 60}, kNoteBlue}, {{250, 100}, kNoteClear}}},
        {"colour eraser in red",
         cTimelineNotes::kToolColorEraser,
         1,
         10.0,
         NoteLine(80, 420, 100),
         {{{150, 100}, kNoteBlue}, {{350, 100}, kNoteClear}, {{350, 60}, kNoteRed}}},
        {"tint in red",
         cTimelineNotes::kToolTint,
         1,
         10.0,
         NoteLine(80, 420, 100),
         {{{150, 100}, kNoteRed}, {{350, 100}, kNoteRed}, {{150, 60}, kNoteBlue}, {{250, 100}, kNoteClear}}},
        {"tint in black",
         cTimelineNotes::kToolTint,
         2,
         10.0,
         NoteLine(80, 420, 100),
         {{{150, 100}, kNoteBlack}, {{350, 100}, kNoteBlack}, {{350, 60}, kNoteRed}}},
        {"pen eraser",
         cTimelineNotes::kToolPenEraser,
         0,
         10.0,
         NoteLine(80, 420, 100),
         {{{150, 100}, kNoteClear}, {{350, 100}, kNoteClear}, {{150, 60}, kNoteBlue}, {{350, 140}, kNoteRed}}},
        {"pencil with the secondary button erases",
         cTimelineNotes::kToolPencil,
         0,
         10.0,
         NoteLine(80, 420, 100, -1.0, 2),
         {{{150, 100}, kNoteClear}, {{350, 100}, kNoteClear}, {{150, 60}, kNoteBlue}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Notes().ClearAll();
        DrawRectangles();
        Notes().SetColor(c.color);
        Notes().SelectTool(c.tool);
        Notes().SetRadius(c.radius);
        const int32_t records = UndoCount();
        DrawNoteStroke(c.samples);
        EXPECT_EQ(UndoCount(), records + 1);
        for (const auto& [at, pixel] : c.pixels) {
            EXPECT_EQ(NotePixelText(At(at.first, at.second)), NotePixelText(pixel)) << at.first << ", " << at.second;
        }
        // The mask is empty again for the next stroke.
        for (int32_t y = 0; y < Notes().mMask->mHeight; y += 7) {
            for (int32_t x = 0; x < Notes().mMask->mWidth; x += 3) {
                ASSERT_EQ(Notes().mMask->Row(y)[x], 0) << x << ", " << y;
            }
        }
    }
}

// The stroke shows in the preview while it is drawn, reaches the tiles at the release, and its record undoes and
// redoes it through the history; locked notes take no stroke.
TEST_F(NoteStrokes, PreviewCommitUndoAndLock) {
    Notes().SetRadius(4.0);
    Notes().BeginStroke(NotePen(50.5, 20.5));
    Notes().StrokeTo(NotePen(60.5, 20.5));
    Notes().StrokeTo(NotePen(70.5, 20.5));
    EXPECT_EQ(Notes().mWorkImage->Row(20)[kNotesMaskMargin + 55], kNoteBlue);
    EXPECT_EQ(At(55, 20), kNoteClear);
    Notes().EndStroke(NotePen(70.5, 20.5));
    EXPECT_EQ(At(55, 20), kNoteBlue);
    EXPECT_EQ(Keys(), std::vector<int32_t>{0});
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Keys(), std::vector<int32_t>{});
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(At(55, 20), kNoteBlue);

    Notes().mLock = true;
    const int32_t records = UndoCount();
    DrawNoteStroke(NoteLine(20, 200, 100));
    EXPECT_EQ(UndoCount(), records);
    EXPECT_EQ(At(100, 100), kNoteClear);
}

// The view's scroll and zoom place the stroke: at 20 view pixels a frame (2 note pixels a view pixel) scrolled by 100,
// view x 50 is note x 300; tile -1 and tile 0 both take a stroke across column 0.
TEST_F(NoteStrokes, TheViewPlacesTheStroke) {
    Notes().SetRadius(3.0);
    Notes().SetView(mClip, 100.0, 20.0);
    DrawNoteStroke({NotePen(50.5, 20.5)});
    EXPECT_EQ(At(298, 20), kNoteBlue);
    EXPECT_EQ(At(304, 20), kNoteBlue);
    EXPECT_EQ(At(290, 20), kNoteClear);
    EXPECT_EQ(At(312, 20), kNoteClear);

    Notes().SetView(mClip, -40.0, 40.0);
    DrawNoteStroke(NoteLine(20, 60, 150));
    EXPECT_EQ(Keys(), (std::vector<int32_t>{-1, 0}));
    EXPECT_EQ(At(-15, 150), kNoteBlue);
    EXPECT_EQ(At(15, 150), kNoteBlue);
}

// With pressure the stroke grows wider and more opaque: from 0.2 to 0.9 over 100 pixels the segment is cut into
// pieces whose ends differ by at most 0.05.
TEST_F(NoteStrokes, PressureWidensAndDarkensTheStroke) {
    Notes().SetRadius(8.0);
    DrawNoteStroke({NotePen(20.5, 100.5, 0.2), NotePen(120.5, 100.5, 0.9), NotePen(120.5, 100.5, 0.9)});
    const cRGBAPixel thin = At(30, 100);
    const cRGBAPixel thick = At(110, 100);
    EXPECT_GT(thin.a, 40);
    EXPECT_GT(thick.a, thin.a + 80);
    EXPECT_EQ(At(30, 105).a, 0);
    EXPECT_GT(At(110, 105).a, 150);
    // The colour is the pen's at every opacity.
    EXPECT_EQ(thick.r, 0);
    EXPECT_NEAR(thick.g * 255.0 / thick.a, 150.0, 2.0);
}

// The mouse's made-up pressure (from its speed, 0 at rest) is not the notes': a mouse stroke is drawn at full pressure.
TEST_F(NoteStrokes, TheMouseDrawsAtFullPressure) {
    Notes().SetRadius(4.0);
    cPenEvent mouse = NotePen(50.5, 20.5);
    mouse.pressureValid = 1;
    mouse.pressure = 0.0;
    DrawNoteStroke({mouse});
    EXPECT_EQ(At(50, 20), kNoteBlue);
}

// Overlapping pieces of one stroke never build up: going over the same line ten times in one stroke gives the pixels
// of one pass, also at half pressure (away from the ends, where the turns are rounded off).
TEST_F(NoteStrokes, OverlappingPiecesDoNotDarken) {
    Notes().SetRadius(6.0);
    DrawNoteStroke(NoteLine(20, 200, 40, 0.5));
    const auto once = Columns(40, 140);
    Notes().ClearAll();
    std::vector<cPenEvent> back;
    for (int32_t pass = 0; pass < 10; ++pass) {
        std::vector<cPenEvent> line = NoteLine(20, 200, 40, 0.5);
        if (pass % 2 == 1) {
            std::reverse(line.begin(), line.end());
        }
        back.insert(back.end(), line.begin(), line.end());
    }
    DrawNoteStroke(back);
    const cRGBAPixel middle = At(100, 40);
    EXPECT_GT(middle.a, 100);
    EXPECT_LT(middle.a, 160);
    EXPECT_TRUE(SamePixels(*Columns(40, 140), *once));
}

// At interface scale 2 each tile row takes two mask rows one after the other: a half-opacity dot comes out darker.
TEST_F(NoteStrokes, InterfaceScaleTwoAppliesEachRowTwice) {
    Notes().SetRadius(5.0);
    DrawNoteStroke({NotePen(50.5, 50.5, 0.5)});
    const uint8_t single = At(50, 50).a;
    Notes().ClearAll();
    SetUiScale(2);
    ASSERT_TRUE(Notes().AllocateAreaImages(600));
    Notes().SetView(mClip, 0.0, 80.0);
    DrawNoteStroke({NotePen(101, 101, 0.5)});
    const uint8_t twice = At(50, 50).a;
    EXPECT_GT(single, 100);
    EXPECT_LT(single, 140);
    EXPECT_GT(twice, single + 40);
}

TEST_F(NoteStrokes, ColourMatrixOfOnePixel) {
    const struct {
        const char* name;
        cRGBAPixel in;
        const double* matrix;
        cRGBAPixel out;
    } cases[] = {
        {"eraser blue takes blue", kNoteBlue, kNotesColorEraserMatrices[0], kNoteClear},
        {"eraser blue keeps red", kNoteRed, kNotesColorEraserMatrices[0], kNoteRed},
        {"eraser black takes black", kNoteBlack, kNotesColorEraserMatrices[2], kNoteClear},
        {"eraser black keeps blue", kNoteBlue, kNotesColorEraserMatrices[2], kNoteBlue},
        {"tint red of half blue", {128, 75, 0, 128}, kNotesTintMatrices[1], {0, 0, 128, 128}},
        {"tint of nothing", kNoteClear, kNotesTintMatrices[0], kNoteClear},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotePixelText(ApplyColorMatrixToPixel(c.in, c.matrix)), NotePixelText(c.out)) << c.name;
    }
}

} // namespace
