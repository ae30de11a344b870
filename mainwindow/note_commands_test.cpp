// The notes strip's script commands through the dispatcher: text, rectangles and pictures land in the current clip's
// notes at 40 note pixels a frame, within the strip's 200 rows, and nothing is drawn while the strip is locked.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/notes_tile_table.h"
#include "formats/codecs/png_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/image_text_hooks.h"
#include "image/draw_on_image.h"
#include "image/rgba_block.h"
#include "mainwindow/mark_commands.h"
#include "platform/testing/temp_folder.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/command_table.h"
#include "timeline/timeline_notes.h"
#include "timeline/timeline_notes_store.h"

namespace {

class NoteCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDiskMap.IsOpen());
        for (int32_t i = 0; i < kCommandRowCount; ++i)
            mHandlers[i] = CommandTable[i].handler;
        mDocument = new cStoryboard(64, 48, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
        RegisterPngFormat();
        // Text is drawn with the interface font, as in the program.
        InstallImageTextRenderer();
        InstallMarkCommands();
    }
    void TearDown() override {
        SetImageTextRenderer(nullptr);
        GetTimelineNotes().mLock = false;
        GetTimelineNotes().SetClip(nullptr);
        for (int32_t i = 0; i < kCommandRowCount; ++i)
            CommandTable[i].handler = mHandlers[i];
        CloseDocumentsOpenedSince(mDocumentsBefore);
    }
    static std::string Run(const std::string& text) {
        const cWString answer = RunCommandToString(Wide(text));
        return std::string(answer.View().begin(), answer.View().end());
    }
    // The first tile of the notes (columns 0 to 511), decoded; transparent where there is none.
    static std::unique_ptr<cRGBABlock> Tile() {
        auto tile = std::make_unique<cRGBABlock>(512, 200);
        std::vector<uint8_t> buffer;
        const cDiskMapEntry* entry = GetCurrentProject()->mNotesTiles.Get(0);
        if (entry == nullptr || !DecodeNotesTile(entry, *tile, buffer))
            tile->Clear();
        return tile;
    }
    // The note pixel at column x, row y, as ARGB.
    static uint32_t Pixel(int32_t x, int32_t y) { return Argb(*Tile(), x, y); }
    static uint32_t Argb(const cRGBABlock& tile, int32_t x, int32_t y) {
        const cRGBAPixel p = tile.Pixels()[y * tile.Width() + x];
        return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
    }
    // How many pixels of the column range and row range are not transparent.
    static int32_t Painted(int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
        const auto tile = Tile();
        int32_t count = 0;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                count += (Argb(*tile, x, y) >> 24) != 0 ? 1 : 0;
        return count;
    }

    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cStoryboard* mDocument = nullptr;
    tCommandHandler mHandlers[kCommandRowCount] = {};
    cTempFolder mFolder;
};

TEST_F(NoteCommands, RectanglesFillFramesAndRowsOfTheStripUnlessLocked) {
    // Frames 0 to 2, rows 10 to 20, blue; the corners may come in any order.
    EXPECT_EQ(Run("cv_noterect 1 2 20 0 10"), "");
    EXPECT_EQ(Pixel(0, 10), 0xff0096ffu);
    EXPECT_EQ(Pixel(80, 20), 0xff0096ffu);
    EXPECT_EQ(Pixel(81, 15), 0u);
    EXPECT_EQ(Pixel(40, 21), 0u);
    // Colour 0 erases, colour 2 is red, any other black.
    Run("cv_noterect 0 1 12 2 14");
    EXPECT_EQ(Pixel(50, 13), 0u);
    EXPECT_EQ(Pixel(30, 13), 0xff0096ffu);
    Run("cv_noterect 2 3 0 4 1");
    EXPECT_EQ(Pixel(150, 0), 0xffff0000u);
    Run("cv_noterect 7 5 0 6 1");
    EXPECT_EQ(Pixel(230, 1), 0xff000000u);
    // Rows beyond the strip are cut; a rectangle wholly above or below it draws nothing.
    Run("cv_noterect 2 8 190 9 400");
    EXPECT_EQ(Pixel(330, 199), 0xffff0000u);
    EXPECT_EQ(Pixel(330, 189), 0u);
    Run("cv_noterect 2 10 -50 11 -1");
    Run("cv_noterect 2 10 200 11 300");
    EXPECT_EQ(Painted(400, 440, 0, 199), 0);
    // Locked, nothing is drawn; unlocked again, it is.
    EXPECT_EQ(Run("cv_notelock lock"), "Off");
    Run("cv_noterect 2 12 50 13 60");
    EXPECT_EQ(Pixel(500, 55), 0u);
    EXPECT_EQ(Run("cv_notelock unlock"), "On");
    Run("cv_noterect 2 12 50 13 60");
    EXPECT_EQ(Pixel(500, 55), 0xffff0000u);
}

// The strip reaches as far before and past the clip as a script may make a frame current there: a rectangle over a
// million frames fills the tiles of those frames only, and a frame that is no number draws nothing.
TEST_F(NoteCommands, FramesFarFromTheClipAreHeldToIt) {
    const cMultiProject* clip = GetCurrentProject();
    const int32_t first = clip->GetFirstFrame() - kCommandFramesPastClip;
    const int32_t last = clip->GetLastFrame() + kCommandFramesPastClip;
    EXPECT_EQ(Run("cv_noterect 1 -1000000 0 1000000 199"), "");
    const std::map<int32_t, cDiskMapEntry*>& tiles = clip->mNotesTiles.Tiles();
    ASSERT_FALSE(tiles.empty());
    EXPECT_EQ(tiles.begin()->first, int32_t(std::floor(first * 40 / 512.0)));
    EXPECT_EQ(tiles.rbegin()->first, int32_t(std::floor(last * 40 / 512.0)));
    EXPECT_EQ(Pixel(0, 0), 0xff0096ffu);
    // Text and pictures at frames far away land at the held frame; a frame that is no number is refused.
    const int32_t count = clip->mNotesTiles.Count();
    for (const char* text : {"cv_noterect 2 nan 0 1 199", "cv_noterect 2 0 0 inf 199", "cv_notetext 2 nan 0 Hello",
                             "cv_notetext 2 1e300 2147483647 Hello", "cv_noteblitimage -inf 0 nothing.png"})
        Run(text);
    EXPECT_EQ(clip->mNotesTiles.Count(), count);
    EXPECT_EQ(Pixel(0, 0), 0xff0096ffu);
}

TEST_F(NoteCommands, TextAndPicturesLandAtTheirFrameAndRow) {
    // Colour 0 writes black text into a box of 22 rows from row 30 at frame 3 (column 120).
    EXPECT_EQ(Run("cv_notetext 0 3 30 Hello"), "");
    EXPECT_GT(Painted(120, 200, 30, 51), 0);
    EXPECT_EQ(Painted(0, 119, 0, 199), 0);
    EXPECT_EQ(Painted(120, 200, 52, 199), 0);
    const auto tile = Tile();
    for (int32_t x = 120; x < 200; ++x)
        for (int32_t y = 30; y < 52; ++y) {
            const uint32_t p = Argb(*tile, x, y);
            if ((p >> 24) == 0xff) {
                EXPECT_EQ(p, 0xff000000u) << x << "," << y;
            }
        }
    // An empty text draws nothing.
    EXPECT_EQ(Run("cv_notetext 1 8 30   "), "");
    EXPECT_EQ(Painted(320, 400, 0, 199), 0);

    // A picture file at frame 8, row 100; a missing file and a file that is no picture answer the errors.
    cRGBABlock picture(10, 5);
    const cRGBAPixel green = ArgbPixel(0xff00ff00u);
    picture.FillRect(0, 0, 9, 4, &green);
    const std::string png = mFolder.Path() + "/note.png";
    ASSERT_NE(SavePng32(PathOf(png), &picture, 6), 0);
    EXPECT_EQ(Run("cv_noteblitimage 8 100 " + png), "");
    EXPECT_EQ(Pixel(320, 100), 0xff00ff00u);
    EXPECT_EQ(Pixel(329, 104), 0xff00ff00u);
    EXPECT_EQ(Pixel(330, 104), 0u);
    EXPECT_EQ(Run("cv_noteblitimage 8 100 " + mFolder.Path() + "/missing.png"), "ERROR -1");
    const std::string text = mFolder.Path() + "/not-a-picture.png";
    WriteTestFile(text, "no picture here");
    EXPECT_EQ(Run("cv_noteblitimage 8 100 " + text), "ERROR -2");
}

} // namespace
