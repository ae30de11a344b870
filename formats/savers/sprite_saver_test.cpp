#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/multi_project.h"
#include "formats/clip_structure_export.h"
#include "formats/codecs/png_file.h"
#include "formats/internal/clip_export_test_support.h"
#include "formats/savers/sprite_saver.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace {

class SpriteSheetExport : public cClipExportTest {
protected:
    // The PNG file read back (premultiplied, which keeps opaque and transparent pixels as they are); empty when it
    // cannot be read.
    static std::unique_ptr<cRGBABlock> ReadSheet(const cWString& path) {
        int32_t width = 0;
        int32_t height = 0;
        if (IsPngFile(cFilePath(path), &width, &height, nullptr) == 0)
            return std::make_unique<cRGBABlock>(0, 0);
        auto image = std::make_unique<cRGBABlock>(width, height);
        if (LoadPng(cFilePath(path), image.get(), 2) != 1)
            return std::make_unique<cRGBABlock>(0, 0);
        return image;
    }
};

// The grid of every layout and the cell of each frame, with the sheet sizes they give.
TEST_F(SpriteSheetExport, LayoutsPlaceTheFramesInTheirCells) {
    struct cCase {
        uint32_t layout;
        int32_t frames;
        int32_t columns, rows;
        std::vector<std::pair<int32_t, int32_t>> cells;
    };
    const cCase cases[] = {
        {0, 10, 4, 3, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2}}},
        {0, 1, 1, 1, {{0, 0}}},
        {0, 5, 3, 2, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
        {1, 5, 5, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {2, 3, 1, 3, {{0, 0}, {0, 1}, {0, 2}}},
        {3, 3, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {4, 3, 3, 3, {{0, 2}, {1, 1}, {2, 0}}},
        {4, 1, 1, 1, {{0, 0}}},
    };
    for (const cCase& c : cases) {
        cSaverSpriteGenerator saver;
        saver.SetLayout(c.layout);
        int32_t columns = 0;
        int32_t rows = 0;
        saver.GetGrid(c.frames, columns, rows);
        EXPECT_EQ(columns, c.columns) << c.layout << " " << c.frames;
        EXPECT_EQ(rows, c.rows) << c.layout << " " << c.frames;
        for (int32_t i = 0; i < c.frames; ++i) {
            int32_t column = -1;
            int32_t row = -1;
            saver.GetCell(c.frames, i, column, row);
            EXPECT_EQ(std::make_pair(column, row), c.cells[size_t(i)]) << c.layout << " frame " << i;
        }
    }
    // Layouts above 4 are ignored; spacing below 0 is none.
    cSaverSpriteGenerator saver;
    saver.SetLayout(2);
    saver.SetLayout(7);
    EXPECT_EQ(saver.GetLayout(), 2u);
    saver.SetSpacing(-3);
    EXPECT_EQ(saver.GetSpacing(), 0);
}

// The written sheet: its size from the layout and spacing, each cell holding its frame's pixels, cells no frame
// fills and the spacing transparent; one frame gives the clip's size in every layout.
TEST_F(SpriteSheetExport, TheSheetHoldsEveryFrameInItsCell) {
    cMultiProject* clip = MakeClip(10, 6);
    const std::vector<uint32_t> colours = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff};
    std::vector<cTestExposure> exposures;
    for (uint32_t colour : colours)
        exposures.push_back({u"", colour, 1});
    AddLayer(clip, u"Ink", 0, exposures);
    struct cCase {
        int32_t layout, spacing;
        int32_t width, height;
    };
    const cCase cases[] = {
        {1, 2, 5 * 10 + 4 * 2, 6}, {0, 0, 30, 12}, {2, 1, 10, 5 * 6 + 4}, {4, 3, 5 * 10 + 12, 5 * 6 + 12}};
    for (const cCase& c : cases) {
        const cWString path = PathText("sheet_" + std::to_string(c.layout) + ".bin");
        ASSERT_TRUE(ExportSpriteSheet(*clip, path, c.layout, c.spacing)) << c.layout;
        const cWString written = PathText("sheet_" + std::to_string(c.layout) + ".png");
        const std::unique_ptr<cRGBABlock> read = ReadSheet(written);
        const cRGBABlock& sheet = *read;
        ASSERT_EQ(sheet.Width(), c.width) << c.layout;
        ASSERT_EQ(sheet.Height(), c.height) << c.layout;
        cSaverSpriteGenerator layout;
        layout.SetLayout(uint32_t(c.layout));
        int32_t columns = 0;
        int32_t rows = 0;
        layout.GetGrid(5, columns, rows);
        std::vector<uint32_t> expected(size_t(c.width) * size_t(c.height), 0);
        for (int32_t i = 0; i < 5; ++i) {
            int32_t column = 0;
            int32_t row = 0;
            layout.GetCell(5, i, column, row);
            for (int32_t y = 0; y < 6; ++y)
                for (int32_t x = 0; x < 10; ++x)
                    expected[size_t(row * (6 + c.spacing) + y) * size_t(c.width) +
                             size_t(column * (10 + c.spacing) + x)] = colours[size_t(i)];
        }
        int32_t mismatches = 0;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                if (!(sheet.At(x, y) == Pixel(expected[size_t(y) * size_t(c.width) + size_t(x)])))
                    ++mismatches;
        EXPECT_EQ(mismatches, 0) << "layout " << c.layout;
    }
    EXPECT_TRUE(Warnings().empty());

    // One frame: the clip's size whatever the layout.
    cMultiProject* single = MakeClip(7, 3);
    AddLayer(single, u"Ink", 0, {{u"", 0x123456, 1}});
    for (int32_t layout = 0; layout <= 4; ++layout) {
        ASSERT_TRUE(ExportSpriteSheet(*single, PathText("one.png"), layout, 5));
        const std::unique_ptr<cRGBABlock> sheet = ReadSheet(PathText("one.png"));
        ASSERT_EQ(sheet->Width(), 7) << layout;
        ASSERT_EQ(sheet->Height(), 3) << layout;
        EXPECT_EQ(sheet->At(6, 2), Pixel(0x123456)) << layout;
    }
}

// A sheet beyond 50000 pixels either way is refused with the warning and nothing is written; so is a sheet within the
// sides of more pixels than one picture may hold, with a warning naming its size.
TEST_F(SpriteSheetExport, ATooLargeSheetIsRefused) {
    cMultiProject* clip = MakeClip(300, 2);
    AddLayer(clip, u"Ink", 0, {{u"", 0xff0000, 200}});
    EXPECT_FALSE(ExportSpriteSheet(*clip, PathText("wide.png"), 1, 0));
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "Too large");
    EXPECT_FALSE(cFilePath(PathText("wide.png")).Exists());
    // The rectangle layout of the same frames fits.
    EXPECT_TRUE(ExportSpriteSheet(*clip, PathText("square.png"), 0, 0));
    EXPECT_EQ(ReadSheet(PathText("square.png"))->Width(), 15 * 300);

    // 43 x 42 cells of 1000 x 1000: 7 gigabytes, more pixels than one picture may hold, refused with its size
    // before anything is made.
    cMultiProject* big = MakeClip(1000, 1000);
    AddLayer(big, u"Ink", 0, {{u"", 0xff0000, 1800}});
    Warnings().clear();
    EXPECT_FALSE(ExportSpriteSheet(*big, PathText("big.png"), 0, 0));
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "Too many pixels: 43000 x 42000");
    EXPECT_FALSE(cFilePath(PathText("big.png")).Exists());
}

// The space between the cells asks for no more than a sheet may hold: four small frames far apart are refused with
// the sheet's size, and a space beyond the largest side counts as that side.
TEST_F(SpriteSheetExport, TheSpaceBetweenCellsIsBounded) {
    cMultiProject* clip = MakeClip(24, 16);
    AddLayer(clip, u"Ink", 0, {{u"", 0xff0000, 4}});
    const struct {
        int32_t space;
        const char* warning;
    } cases[] = {
        {40000, "Too many pixels: 40048 x 40032"},
        {2147483647, "Too large"},
    };
    for (const auto& c : cases) {
        Warnings().clear();
        EXPECT_FALSE(ExportSpriteSheet(*clip, PathText("spaced.png"), 0, c.space)) << c.space;
        ASSERT_EQ(Warnings().size(), 1u) << c.space;
        EXPECT_EQ(Warnings()[0], c.warning);
        EXPECT_FALSE(cFilePath(PathText("spaced.png")).Exists());
    }
    cSaverSpriteGenerator saver;
    saver.SetSpacing(2147483647);
    EXPECT_EQ(saver.GetSpacing(), cSaverSpriteGenerator::kMaximumSide);
    // Side by side in one row the same space still fits a sheet.
    Warnings().clear();
    EXPECT_TRUE(ExportSpriteSheet(*clip, PathText("row.png"), 1, 1000));
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(ReadSheet(PathText("row.png"))->Width(), 4 * 24 + 3 * 1000);
}

} // namespace
