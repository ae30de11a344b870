// The captions burnt into rendered frames: the border of mode 1, the boxes of mode 2, the logo, the comment that
// falls back to the author, and the movie source of a clip that burns them in.
#include "formats/slate_captions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "document/camera/camera_render.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/notes_tile_table.h"
#include "formats/movie_source.h"
#include "foundation/config_file.h"
#include "foundation/disk_block_store.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kPicture = 0xFF3060F0;
constexpr uint32_t kText = 0xFFFFFF00;
constexpr uint32_t kBackground = 0xFF102030;

class SlateCaptions : public cProjectTest {
protected:
    cStoryboard::cDrawing* Clip() {
        cStoryboard* document = NewDocument(200, 120);
        document->Activate();
        return document->GetDrawingAt(0);
    }
    // A slate that shows nothing until a test turns its parts on.
    static cSlate Quiet(int32_t mode) {
        cSlate slate;
        slate.SetVisible(true);
        slate.SetLayout(mode);
        slate.SetFontInfo(nWindowingSystem::cVectorialFontInfo(cWString(u"DejaVu Sans"), 0, 0));
        slate.SetTextColor(kText);
        slate.SetBackgroundColor(kBackground);
        slate.SetTitleVisible(false);
        slate.SetFrameVisible(false);
        slate.SetDateVisible(false);
        slate.SetLogoVisible(false);
        slate.SetAuthorVisible(false);
        return slate;
    }
    // The 200 x 120 picture the captions are burnt into: all one colour.
    static void Paint(cRGBABlock& image) {
        const cRGBAPixel blue = ArgbPixel(kPicture);
        image.FillRect(0, 0, 199, 119, &blue);
    }
    // Pixels of the colour within the rectangle (inclusive).
    static int32_t Count(const cRGBABlock& image, uint32_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        int32_t count = 0;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                count += image.At(x, y) == ArgbPixel(colour) ? 1 : 0;
        return count;
    }
    // Pixels within the rectangle whose colour bytes all lie within `tolerance` of the colour's: text pixels that
    // the glyphs cover almost wholly (anti-aliasing gives the exact colour only to pixels wholly inside a glyph).
    static int32_t CountNear(const cRGBABlock& image, uint32_t colour, int32_t tolerance, int32_t x0, int32_t y0,
                             int32_t x1, int32_t y1) {
        const cRGBAPixel c = ArgbPixel(colour);
        int32_t count = 0;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) {
                const cRGBAPixel p = image.At(x, y);
                count += std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
                                 std::abs(p.b - c.b) <= tolerance && p.a == c.a
                             ? 1
                             : 0;
            }
        return count;
    }
};

// Mode 1 fills the top and bottom borders across the width and the side borders between them; the picture inside
// stays. Without borders nothing is filled.
TEST_F(SlateCaptions, ModeOneFillsTheBorders) {
    cStoryboard::cDrawing* clip = Clip();
    cRGBABlock image(200, 120);
    Paint(image);
    EXPECT_EQ(BurnCaptions(clip, Quiet(1), image, 0, 10, 30), 0);
    EXPECT_EQ(Count(image, kBackground, 0, 0, 199, 29), 200 * 30);
    EXPECT_EQ(Count(image, kBackground, 0, 90, 199, 119), 200 * 30);
    EXPECT_EQ(Count(image, kBackground, 0, 30, 9, 89), 10 * 60);
    EXPECT_EQ(Count(image, kBackground, 190, 30, 199, 89), 10 * 60);
    EXPECT_EQ(Count(image, kPicture, 10, 30, 189, 89), 180 * 60);

    cRGBABlock untouched(200, 120);
    Paint(untouched);
    BurnCaptions(clip, Quiet(1), untouched, 0, 0, 0);
    EXPECT_EQ(Count(untouched, kPicture, 0, 0, 199, 119), 200 * 120);
}

// Mode 2: the frame number stands on a box at the top right over the b rows of the border, from the right edge to
// just beyond the text; the rest of the picture stays. With a vertical border of 0 nothing is drawn.
TEST_F(SlateCaptions, ModeTwoPutsEachTextOnABox) {
    cStoryboard::cDrawing* clip = Clip();
    cSlate slate = Quiet(2);
    slate.SetFrameVisible(true);
    cRGBABlock image(200, 120);
    Paint(image);
    BurnCaptions(clip, slate, image, 7, 20, 30);
    // The box covers the top-right corner, the text in the text colour on it.
    EXPECT_EQ(image.At(199, 0), ArgbPixel(kBackground));
    EXPECT_EQ(image.At(199, 29), ArgbPixel(kBackground));
    EXPECT_EQ(image.At(199, 30), ArgbPixel(kPicture));
    EXPECT_GT(Count(image, kText, 100, 0, 199, 29), 0);
    EXPECT_GT(CountNear(image, kText, 25, 100, 0, 199, 29), 10);
    EXPECT_EQ(image.At(0, 0), ArgbPixel(kPicture));
    EXPECT_EQ(image.At(0, 29), ArgbPixel(kPicture));
    EXPECT_EQ(Count(image, kPicture, 0, 30, 199, 119), 200 * 90);

    cRGBABlock none(200, 120);
    Paint(none);
    BurnCaptions(clip, slate, none, 7, 20, 0);
    EXPECT_EQ(Count(none, kPicture, 0, 0, 199, 119), 200 * 120);
}

// An empty comment shows the document's author; with no author either, nothing is drawn.
TEST_F(SlateCaptions, AnEmptyCommentShowsTheAuthor) {
    cStoryboard::cDrawing* clip = Clip();
    cSlate slate = Quiet(2);
    slate.SetAuthorVisible(true);
    clip->GetStoryboard()->SetAuthor(cWString());
    cRGBABlock image(200, 120);
    Paint(image);
    BurnCaptions(clip, slate, image, 0, 20, 30);
    EXPECT_EQ(Count(image, kPicture, 0, 0, 199, 119), 200 * 120);

    clip->GetStoryboard()->SetAuthor(cWString(u"Ann"));
    BurnCaptions(clip, slate, image, 0, 20, 30);
    EXPECT_EQ(image.At(199, 119), ArgbPixel(kBackground));
    EXPECT_GT(Count(image, kText, 100, 90, 199, 119), 10);
    EXPECT_EQ(image.At(0, 119), ArgbPixel(kPicture));
}

// The title's parts: with parts 5 on the second of seven clips the title is the project's title, " - " and
// "(2/7)", without the clip's name; an unknown date format draws the date day first. Each is compared with the text
// drawn where the slate puts it.
TEST_F(SlateCaptions, TitlePartsAndTheDateFormatChooseTheTexts) {
    cStoryboard::cDrawing* first = Clip();
    cStoryboard* document = first->GetStoryboard();
    document->GetPath() = cFilePath(u"/films/Harbour.crvp");
    for (int32_t i = 1; i < 7; ++i)
        document->GetShot(0)->InsertNewDrawing(i);
    ASSERT_EQ(document->GetDrawingCount(), 7);
    cStoryboard::cDrawing* second = document->GetDrawingAt(1);
    second->GetContent()->mName = cWString(u"Quay");
    const int32_t a = 20;
    const int32_t b = 30;
    // What the slate draws in mode 1 with no text: the borders.
    const auto borders = [&](cRGBABlock& image) {
        Paint(image);
        BurnCaptions(second, Quiet(1), image, 0, a, b);
    };
    const auto same = [](const cRGBABlock& x, const cRGBABlock& y) {
        return std::equal(x.Pixels(), x.Pixels() + 200 * 120, y.Pixels());
    };
    const auto drawn = [&](const cWString& text, double y, cRGBABlock& image) {
        std::unique_ptr<nRender8::cEnhancedText> caption =
            MakeCaptionText(text, cWString(u"DejaVu Sans"), kText, a / 2, y, int32_t(b * 2.0 / 3.0), kCaptionAlignLeft);
        ASSERT_NE(caption, nullptr);
        DrawCaptionText(*caption, image);
    };

    cSlate title = Quiet(1);
    title.SetTitleVisible(true);
    title.SetTitleParts(5);
    cRGBABlock burnt(200, 120);
    Paint(burnt);
    BurnCaptions(second, title, burnt, 0, a, b);
    cRGBABlock expected(200, 120);
    borders(expected);
    drawn(cWString(u"Harbour - (2/7)"), 3 * b / 4, expected);
    EXPECT_GT(Count(burnt, kText, 0, 0, 199, b - 1), 10);
    EXPECT_TRUE(same(burnt, expected));

    cSlate date = Quiet(1);
    date.SetDateVisible(true);
    date.SetDateFormat(3);
    Paint(burnt);
    BurnCaptions(second, date, burnt, 0, a, b);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[32];
    today[std::strftime(today, sizeof(today), "%d/%m/%Y", &local)] = '\0';
    borders(expected);
    drawn(MultiByteToWString(today, 1), 120 - b / 4, expected);
    EXPECT_TRUE(same(burnt, expected));
}

// Without a logo file the built-in picture is scaled to the border's height and centred above the bottom edge.
TEST_F(SlateCaptions, TheBuiltInLogoSitsInTheBottomBorder) {
    cStoryboard::cDrawing* clip = Clip();
    cSlate slate = Quiet(2);
    slate.SetLogoVisible(true);
    slate.SetLogoPath(cFilePath(u"/nonexistent/logo.png"));
    cRGBABlock image(200, 120);
    Paint(image);
    BurnCaptions(clip, slate, image, 0, 20, 30);
    // 490 x 106 scaled to 30 rows: 138 columns from x = 31, rows 89 to 118.
    std::unique_ptr<cRGBABlock> logo = CreateBuiltInLogoImage();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(image.At(31 + 84, 89 + 15), logo->At(300, 53));
    EXPECT_EQ(image.At(30, 100), ArgbPixel(kPicture));
    EXPECT_EQ(image.At(31 + 138, 100), ArgbPixel(kPicture));
    EXPECT_EQ(image.At(100, 88), ArgbPixel(kPicture));
    EXPECT_EQ(image.At(100, 119), ArgbPixel(kPicture));
}

// The movie source of a clip burns the notes strip of each frame into its bottom 200 rows when asked, and the slate
// when it is on (in mode 1 around the picture); a default slate and no notes change nothing.
TEST_F(SlateCaptions, TheClipSourceBurnsTheNotesStripAndTheSlate) {
    cStoryboard* document = NewDocument(64, 250);
    document->Activate();
    cStoryboard::cDrawing* clip = document->GetDrawingAt(0);
    SetLength(clip, 4);
    // One notes tile: columns 0 to 49 red, the rest green, coded as repeated runs of at most 129 pixels.
    std::vector<uint8_t> coded;
    auto run = [&coded](int32_t count, uint32_t argb) {
        const cRGBAPixel p = ArgbPixel(argb);
        while (count > 0) {
            const int32_t n = std::min(count, 129);
            coded.push_back(uint8_t(int8_t(1 - n)));
            coded.insert(coded.end(), {p.b, p.g, p.r, p.a});
            count -= n;
        }
    };
    for (int32_t y = 0; y < cNotesTileTable::kTileHeight; ++y) {
        run(50, 0xFFFF0000);
        run(cNotesTileTable::kTileWidth - 50, 0xFF00FF00);
    }
    clip->GetContent()->mNotesTiles.Set(0, cDiskMap::CreateEntry(coded.data(), int32_t(coded.size())));

    cMovieSource* plain = CreateMovieProject(clip->GetContent(), 0, 0, false, false, cSlate());
    cMovieSource* noted = CreateMovieProject(clip->GetContent(), 0, 0, false, true, cSlate());
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(noted, nullptr);
    cRGBABlock image(64, 250);
    ASSERT_EQ(GetMovieSourceFrame(plain, 0, &image), 1);
    EXPECT_EQ(image.At(5, 200).a, 0);
    // Frame 1 begins at column 40 of the notes: 10 red columns, then green.
    ASSERT_EQ(GetMovieSourceFrame(noted, 1, &image), 1);
    EXPECT_EQ(image.At(5, 49).a, 0);
    EXPECT_EQ(image.At(5, 50), ArgbPixel(0xFFFF0000));
    EXPECT_EQ(image.At(9, 249), ArgbPixel(0xFFFF0000));
    EXPECT_EQ(image.At(10, 150), ArgbPixel(0xFF00FF00));
    EXPECT_EQ(image.At(63, 249), ArgbPixel(0xFF00FF00));
    ReleaseMovieSource(plain);
    ReleaseMovieSource(noted);

    cSlate slate = Quiet(1);
    slate.SetRatio(0.1);
    cMovieSource* slated = CreateMovieProject(clip->GetContent(), 0, 0, false, false, slate);
    ASSERT_NE(slated, nullptr);
    ASSERT_EQ(GetMovieSourceFrame(slated, 0, &image), 1);
    // A border of 6 pixels (a tenth of the 64 columns) all round.
    EXPECT_EQ(image.At(0, 0), ArgbPixel(kBackground));
    EXPECT_EQ(image.At(5, 125), ArgbPixel(kBackground));
    EXPECT_EQ(image.At(32, 249), ArgbPixel(kBackground));
    EXPECT_EQ(image.At(32, 125).a, 0);
    ReleaseMovieSource(slated);

    // The storyboard source burns the same strip (the clip's frame 1 at storyboard frame 1) and the same slate.
    cMovieSource* board = CreateMovieStoryboard(document, 0, true, slate);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(GetMovieSourceFrame(board, 1, &image), 1);
    EXPECT_EQ(image.At(0, 0), ArgbPixel(kBackground));
    EXPECT_EQ(image.At(32, 30).a, 0);
    // The strip is scaled into the picture inside the border: red at its left, green at its right.
    EXPECT_EQ(image.At(8, 240), ArgbPixel(0xFFFF0000));
    EXPECT_EQ(image.At(55, 240), ArgbPixel(0xFF00FF00));
    ReleaseMovieSource(board);
    cMovieSource* bare = CreateMovieStoryboard(document, 0, false, cSlate());
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(GetMovieSourceFrame(bare, 1, &image), 1);
    EXPECT_EQ(image.At(0, 0).a, 0);
    EXPECT_EQ(image.At(8, 240).a, 0);
    ReleaseMovieSource(bare);
}

} // namespace
