#include "storyboard/storyboard_pdf_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/color_groups.h"
#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "platform/testing/temp_folder.h"

namespace {

constexpr const char* kPdfTestFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The output of a command line of fixed programs and quoted test paths.
std::string PdfToolOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::string PdfQuoted(const std::string& path) {
    return "'" + path + "'";
}

int32_t PdfPageCount(const std::string& pdf) {
    const std::string info = PdfToolOutput("pdfinfo " + PdfQuoted(pdf) + " 2>&1");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

std::string PdfPageText(const std::string& pdf, int32_t page) {
    const std::string p = std::to_string(page);
    return PdfToolOutput("pdftotext -layout -f " + p + " -l " + p + " " + PdfQuoted(pdf) + " - 2>/dev/null");
}

// One page rendered at 72 dots per inch (one pixel a point), top row first.
struct cPdfRaster {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
};

cPdfRaster RenderPdfPage(const std::string& pdf, int32_t page, const std::string& stem) {
    const std::string p = std::to_string(page);
    PdfToolOutput("pdftoppm -r 72 -f " + p + " -l " + p + " -singlefile " + PdfQuoted(pdf) + " " + PdfQuoted(stem) +
                  " 2>/dev/null");
    cPdfRaster raster;
    std::ifstream in(stem + ".ppm", std::ios::binary);
    std::string magic;
    int32_t maxValue = 0;
    in >> magic >> raster.width >> raster.height >> maxValue;
    in.get();
    if (magic != "P6" || raster.width <= 0 || raster.height <= 0)
        return cPdfRaster();
    raster.rgb.resize(size_t(raster.width) * size_t(raster.height) * 3);
    in.read(reinterpret_cast<char*>(raster.rgb.data()), std::streamsize(raster.rgb.size()));
    return raster;
}

// Where a colour covers the page: pixel count and centre.
struct cPdfColourArea {
    int32_t pixels = 0;
    double x = 0;
    double y = 0;
};

cPdfColourArea FindPdfColour(const cPdfRaster& raster, uint32_t rgb) {
    cPdfColourArea area;
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    for (int32_t y = 0; y < raster.height; ++y) {
        for (int32_t x = 0; x < raster.width; ++x) {
            const uint8_t* p = &raster.rgb[(size_t(y) * size_t(raster.width) + size_t(x)) * 3];
            if (std::abs(p[0] - r) < 24 && std::abs(p[1] - g) < 24 && std::abs(p[2] - b) < 24) {
                ++area.pixels;
                area.x += x;
                area.y += y;
            }
        }
    }
    if (area.pixels > 0) {
        area.x /= area.pixels;
        area.y /= area.pixels;
    }
    return area;
}

const uint32_t kPdfClipColours[6] = {0xC83C3C, 0x3C3CC8, 0xC8C83C, 0x3CC8C8, 0xC83CC8, 0xF09628};
const char16_t* const kPdfClipNames[6] = {u"Alpha", u"Bravo", u"Charlie", u"Delta", u"Echo", u"Foxtrot"};

class StoryboardPdfExportTest : public cProjectTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        nBase::nUserInteraction::SetLocalizedTextHook(&Labels);
        // Three shots of two clips, each clip a plain colour over ten frames.
        mDocument = new cStoryboard(64, 48, 25.0, 1.0, 0, 0, false);
        mDocument->SetFilePath(PathOf(mFolder / "board.crvp"));
        mDocument->SetAuthor(cWString(u"Ann Author"));
        mDocument->GetCamera().width = 64;
        mDocument->GetCamera().height = 48;
        mDocument->GetCamera().frameRate = 25.0;
        mDocument->GetShot(0)->InsertNewDrawing(1);
        mDocument->InsertShot(1, true)->InsertNewDrawing(1);
        mDocument->InsertShot(2, true)->InsertNewDrawing(1);
        ASSERT_EQ(mDocument->GetDrawingCount(), 6);
        for (int32_t i = 0; i < 6; ++i) {
            cStoryboard::cDrawing* clip = mDocument->GetDrawingAt(i);
            clip->SetName(cWString(kPdfClipNames[i]));
            clip->GetContent()->mBackgroundColor1 = 0xFF000000u | kPdfClipColours[i];
            ASSERT_NO_FATAL_FAILURE(SetLength(clip, 10));
            clip->SetAction(cWString::Format(u"Action of %ls", kPdfClipNames[i]));
        }
    }

    static const cWString& Labels(uint32_t identifier) {
        static const std::map<uint32_t, cWString> texts = {
            {9580106, cWString(u"Shot")},    {9580105, cWString(u"Clip")},    {9580206, cWString(u"Duration: ")},
            {9580210, cWString(u"Action")},  {9580211, cWString(u"Dialog")},  {9580212, cWString(u"Note")},
            {9580214, cWString(u"Frame: ")}, {9580100, cWString(u"Untitled")}};
        static const cWString none;
        const auto found = texts.find(identifier);
        return found != texts.end() ? found->second : none;
    }

    // The banner the program installs (the tests run without an installation folder).
    static void UseShippedBanner(cStoryboard::cExportPDF& pdf) {
        pdf.mBannerImage = PathOf(std::string(CORVANA_RUNTIME_DIR) + "/storyboard/banner.png");
    }

    std::string Target(const std::string& name = "board.pdf") { return mFolder / name; }

    int32_t Export(cStoryboard::cExportPDF& pdf, const std::string& target) {
        pdf.SetOutputFile(PathOf(target));
        return pdf.Run();
    }

    cTempFolder mFolder;
    cStoryboard* mDocument = nullptr;
};

struct cPdfLayoutCase {
    const char* name;
    int32_t viewMode;
    int32_t thumbnailMode;
    int32_t thumbnailSize;
    int32_t pages;
    int32_t clipsPerPage;
};

// Every layout with three clips to a page: a cover page, then two clip pages. Each clip's name and numbering are on
// its page, and its picture shows its colour, in the order the layout fills the page (cells from left to right, rows
// from top to bottom).
TEST_F(StoryboardPdfExportTest, EveryLayoutPutsEachClipOnItsPageWithItsPicture) {
    const cPdfLayoutCase cases[] = {
        // The variable cells take one more unit to a row than the grid.
        {"cells full frame", 0, 0, 2, 3, 3},  {"cells variable", 0, 1, 2, 3, 4},   {"cells camera path", 0, 2, 2, 3, 3},
        {"cells camera view", 0, 3, 2, 3, 3}, {"rows full frame", 1, 0, 2, 3, 3},  {"rows variable", 1, 1, 2, 3, 3},
        {"rows camera path", 1, 2, 2, 3, 3},  {"rows camera view", 1, 3, 2, 3, 3}, {"cells at size 1", 0, 0, 1, 2, 6},
        {"rows at size 0", 1, 2, 0, 2, 6},
    };
    for (const cPdfLayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        cStoryboard::cExportPDF pdf(mDocument);
        UseShippedBanner(pdf);
        pdf.mViewMode = c.viewMode;
        pdf.mThumbnailMode = c.thumbnailMode;
        pdf.mThumbnailSize = c.thumbnailSize;
        pdf.mClipMode = 1;
        const std::string target = Target(std::string("layout ") + c.name + ".pdf");
        ASSERT_EQ(Export(pdf, target), 0) << std::hex << pdf.GetLibraryError() << " " << pdf.GetLibraryErrorDetail();
        ASSERT_EQ(PdfPageCount(target), c.pages);
        EXPECT_NE(PdfPageText(target, 1).find("Ann Author"), std::string::npos);
        for (int32_t page = 2; page <= c.pages; ++page) {
            const std::string text = PdfPageText(target, page);
            EXPECT_NE(text.find("Page"), std::string::npos);
            const cPdfRaster raster = RenderPdfPage(target, page, mFolder / "page");
            ASSERT_GT(raster.width, 0);
            double previous = -1;
            for (int32_t i = 0; i < 6; ++i) {
                const bool here = i / c.clipsPerPage == page - 2;
                const std::string name = Narrow(cWString(kPdfClipNames[i]));
                const std::string number = std::to_string(i / 2 + 1) + "-" + std::to_string(i % 2 + 1) + "/2";
                EXPECT_EQ(text.find(name) != std::string::npos, here) << name << " on page " << page;
                EXPECT_EQ(text.find(number) != std::string::npos, here) << number << " on page " << page;
                const cPdfColourArea area = FindPdfColour(raster, kPdfClipColours[i]);
                if (!here) {
                    // The camera overlay's lines blend into a few pixels of any colour.
                    EXPECT_LT(area.pixels, 400) << name << " pictured on page " << page;
                    continue;
                }
                EXPECT_GT(area.pixels, 2000) << name << " has no picture on page " << page;
                // One line of clips to a page: cells from left to right, rows from top to bottom.
                const double along = c.viewMode == 0 ? area.x : area.y;
                EXPECT_GT(along, previous) << name << " out of order";
                previous = along;
            }
        }
    }
}

TEST_F(StoryboardPdfExportTest, PageGeometryFollowsPageSizeOrientationAndDensity) {
    cStoryboard::cExportPDF pdf(mDocument);
    UseShippedBanner(pdf);
    ASSERT_EQ(pdf.InitDocument(), 0);
    // A4 landscape, thumbnail size 1, texts shown: six cells to a row, two rows.
    pdf.NewPage();
    EXPECT_NEAR(pdf.mPageWidth, 841.89f, 0.01f);
    EXPECT_NEAR(pdf.mPageHeight, 595.276f, 0.01f);
    EXPECT_EQ(pdf.mClipsPerLine, 6);
    EXPECT_EQ(pdf.mLinesPerPage, 2);
    EXPECT_NEAR(pdf.mTop, 595.276f - 28.346457f, 0.01f);
    EXPECT_NEAR(pdf.mRight, 841.89f - 28.346457f, 0.01f);
    // Letter portrait in rows without texts.
    pdf.mPageSize = 0;
    pdf.mPageOrientation = 0;
    pdf.mViewMode = 1;
    pdf.mShowAction = pdf.mShowDialog = false;
    pdf.NewPage();
    EXPECT_NEAR(pdf.mPageWidth, 612.0f, 0.01f);
    EXPECT_NEAR(pdf.mPageHeight, 792.0f, 0.01f);
    EXPECT_EQ(pdf.mClipsPerLine, 6);                        // trunc(792 / 132)
    EXPECT_EQ(pdf.mLinesPerPage, 612 / int32_t(132 * 1.5)); // unit trunc(132 x 1.5)
    EXPECT_FALSE(pdf.Failed());
}

TEST_F(StoryboardPdfExportTest, ClipEntriesFollowClipModeMarksAndHiddenClips) {
    cStoryboard::cDrawing* clip = mDocument->GetDrawingAt(0);
    ASSERT_NO_FATAL_FAILURE(SetLength(clip, 50));
    clip->GetContent()->mMarks.Append(3);
    clip->GetContent()->mMarks.Append(10);
    clip->GetContent()->mMarks.Append(40);
    clip->SetMarkInEnabled(true);
    clip->SetMarkInFrame(5);
    clip->SetMarkOutEnabled(true);
    clip->SetMarkOutFrame(30);
    cStoryboard::cDrawing* second = mDocument->GetDrawingAt(1);
    second->GetContent()->mMarks.Append(2);
    second->GetContent()->mMarks.Append(6);
    second->GetContent()->mCurrentFrame = 7;
    mDocument->GetDrawingAt(2)->SetHidden(true);
    cStoryboard::cDrawing* outside = mDocument->GetDrawingAt(3);
    outside->GetContent()->mMarks.Append(20);

    cStoryboard::cExportPDF pdf(mDocument);

    UseShippedBanner(pdf);
    std::vector<cStoryboard::cExportPDF::ClipEntry> entries;
    pdf.CollectClips(entries);
    // Marks 3 and 40 lie outside [5, 30]; the hidden clip and the clip whose only mark is past its end are left out.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].clip, clip);
    EXPECT_EQ(entries[0].frame, 10);
    EXPECT_EQ(entries[0].count, 1);
    EXPECT_EQ(entries[0].duration, 26);
    EXPECT_EQ(entries[1].frame, 2);
    EXPECT_EQ(entries[1].index, 0);
    EXPECT_EQ(entries[1].count, 2);
    EXPECT_EQ(entries[1].duration, 10);
    EXPECT_EQ(entries[2].frame, 6);
    EXPECT_EQ(entries[2].index, 1);
    EXPECT_EQ(entries[2].duration, 0);
    EXPECT_EQ(entries[3].clip, mDocument->GetDrawingAt(4));
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.span, 1);
        EXPECT_EQ(entry.kind, 0);
    }

    pdf.mClipMode = 0;
    pdf.mShowHiddenClips = true;
    entries.clear();
    pdf.CollectClips(entries);
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[1].frame, 7);
    EXPECT_TRUE(entries[2].clip->IsHidden());
    pdf.mClipMode = 1;
    entries.clear();
    pdf.CollectClips(entries);
    EXPECT_EQ(entries[0].frame, 5);
}

TEST_F(StoryboardPdfExportTest, VariableLayoutsWidenClipsWhoseCameraTravels) {
    cStoryboard::cExportPDF pdf(mDocument);
    UseShippedBanner(pdf);
    ASSERT_EQ(pdf.InitDocument(), 0);
    pdf.NewPage();
    const float a = (pdf.mRight - pdf.mLeft) / 3;
    const float b = pdf.mTop - pdf.mBottom;
    // A camera that stays where it is: one unit, picture over texts, in both view modes.
    cStoryboard::cDrawing* still = mDocument->GetDrawingAt(1);
    int32_t span = 0, kind = -1;
    pdf.ChooseCellLayout(still, span, kind, a, b);
    EXPECT_EQ(span, 1);
    EXPECT_EQ(kind, 0);
    pdf.ChooseRowLayout(still, span, kind, pdf.mRight - pdf.mLeft, b / 3);
    EXPECT_EQ(span, 1);
    EXPECT_EQ(kind, 0);
    // A pan over three camera widths takes three cells.
    cStoryboard::cDrawing* pan = mDocument->GetDrawingAt(0);
    cPlacement from, to;
    from.x = 32;
    from.y = 24;
    to.x = 160;
    to.y = 24;
    pan->GetContent()->mCameraPath.mPoints = {from, to};
    pdf.ChooseCellLayout(pan, span, kind, a, b);
    EXPECT_EQ(span, 3);
    EXPECT_EQ(kind, 1);
    // A hidden clip takes a unit only while hidden clips are shown.
    mDocument->GetDrawingAt(2)->SetHidden(true);
    pdf.ChooseCellLayout(mDocument->GetDrawingAt(2), span, kind, a, b);
    EXPECT_EQ(span, 0);
    EXPECT_EQ(kind, 4);
    pdf.mShowHiddenClips = true;
    pdf.ChooseRowLayout(mDocument->GetDrawingAt(2), span, kind, a, b);
    EXPECT_EQ(span, 1);
    EXPECT_EQ(kind, 4);

    // A zoom into the middle: the smallest frame is the one nearest the end (the search steps by 0.01 and its last
    // step lands just past 1, at half zoom plus a hundredth of the way).
    cStoryboard::cDrawing* zoom = mDocument->GetDrawingAt(3);
    cPlacement wide, close;
    wide.x = close.x = 32;
    wide.y = close.y = 24;
    close.zoom = 0.5;
    zoom->GetContent()->mCameraPath.mPoints = {wide, close};
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    pdf.FindSmallestCameraFrame(zoom, minX, minY, maxX, maxY);
    EXPECT_NEAR(minX, 16, 0.25);
    EXPECT_NEAR(minY, 12, 0.25);
    EXPECT_NEAR(maxX, 48, 0.25);
    EXPECT_NEAR(maxY, 36, 0.25);

    // The cell layout gives the pan three units of the first row, which holds it and one more clip; the hidden clip
    // is left out and the zoom takes two units of the second row with the last two clips.
    cStoryboard::cExportPDF cells(mDocument);
    UseShippedBanner(cells);
    cells.mThumbnailMode = 1;
    cells.mThumbnailSize = 2;
    const std::string target = Target();
    ASSERT_EQ(Export(cells, target), 0);
    ASSERT_EQ(PdfPageCount(target), 3);
    const std::string first = PdfPageText(target, 2);
    EXPECT_NE(first.find("Alpha"), std::string::npos);
    EXPECT_NE(first.find("Bravo"), std::string::npos);
    EXPECT_EQ(first.find("Delta"), std::string::npos);
    EXPECT_NE(PdfPageText(target, 3).find("Foxtrot"), std::string::npos);
    const cPdfColourArea panned = FindPdfColour(RenderPdfPage(target, 2, mFolder / "pan"), kPdfClipColours[0]);
    const cPdfColourArea next = FindPdfColour(RenderPdfPage(target, 2, mFolder / "pan"), kPdfClipColours[1]);
    EXPECT_GT(panned.pixels, 2000);
    EXPECT_GT(next.x, panned.x);
}

// A camera of no size gives no camera pictures and no measure of travel, but the clips are still listed.
TEST_F(StoryboardPdfExportTest, CameraOfNoSizeLeavesThePicturesEmpty) {
    mDocument->GetCamera().width = 0;
    mDocument->GetCamera().height = 0;
    for (const int32_t view : {0, 1}) {
        for (const int32_t thumbnails : {1, 3}) {
            SCOPED_TRACE(view * 10 + thumbnails);
            cStoryboard::cExportPDF pdf(mDocument);
            UseShippedBanner(pdf);
            pdf.mViewMode = view;
            pdf.mThumbnailMode = thumbnails;
            pdf.mShowAction = pdf.mShowDialog = false;
            const std::string target = Target();
            ASSERT_EQ(Export(pdf, target), 0);
            EXPECT_NE(PdfPageText(target, PdfPageCount(target)).find("Foxtrot"), std::string::npos);
        }
    }
}

TEST_F(StoryboardPdfExportTest, OutputNameTakesThePdfExtension) {
    cStoryboard::cExportPDF pdf(mDocument);
    UseShippedBanner(pdf);
    pdf.SetOutputFile(PathOf(mFolder / "notes.txt"));
    EXPECT_EQ(Narrow(pdf.mOutputFile.GetText()), mFolder / "notes.pdf");
    pdf.SetOutputFile(PathOf(mFolder / "board"));
    EXPECT_EQ(Narrow(pdf.mOutputFile.GetText()), mFolder / "board.pdf");
}

TEST_F(StoryboardPdfExportTest, EmbeddedTrueTypeFontPrintsNonLatinNames) {
    const cFilePath font = PathOf(kPdfTestFont);
    ASSERT_TRUE(font.Exists());
    EXPECT_EQ(Narrow(cStoryboard::cExportPDF::GetFontName(font, 0)).rfind("DejaVuSans", 0), 0u);
    // A face index above 0 needs a collection; a file that is no font gives no name.
    EXPECT_TRUE(cStoryboard::cExportPDF::GetFontName(font, 1).IsEmpty());
    const std::string notFont = mFolder / "fake.ttf";
    std::ofstream(notFont) << "not a font";
    EXPECT_TRUE(cStoryboard::cExportPDF::GetFontName(PathOf(notFont), 0).IsEmpty());

    mDocument->GetDrawingAt(1)->SetName(cWString(u"Кадр λόγος"));
    cStoryboard::cExportPDF pdf(mDocument);
    UseShippedBanner(pdf);
    pdf.SetFont(PathOf(notFont), 0);
    EXPECT_EQ(pdf.mFontFile.GetComponentCount(), 0);
    pdf.SetFont(font, 0);
    ASSERT_EQ(Narrow(pdf.mFontFile.GetText()), kPdfTestFont);
    pdf.mThumbnailSize = 2;
    const std::string target = Target();
    ASSERT_EQ(Export(pdf, target), 0);
    EXPECT_NE(PdfPageText(target, 2).find("Кадр λόγος"), std::string::npos) << PdfPageText(target, 2);
    EXPECT_NE(PdfToolOutput("pdffonts " + PdfQuoted(target)).find("DejaVuSans"), std::string::npos);
}

// Text in the embedded font copies back from the page as written: each font's map from its codes to Unicode is one
// readers take, and the offsets around the mended map still lead to their objects.
TEST_F(StoryboardPdfExportTest, EmbeddedFontTextCopiesBackThroughItsUnicodeMap) {
    const char16_t* const names[] = {u"Caf\u00e9 \u03a9", u"\u20ac5 \u2014 \u00bfQu\u00e9?",
                                     u"\u0416\u0451\u043b\u0443\u0434\u044c"};
    for (int32_t i = 0; i < 3; ++i)
        mDocument->GetDrawingAt(i)->SetName(cWString(names[i]));
    cStoryboard::cExportPDF pdf(mDocument);
    UseShippedBanner(pdf);
    pdf.SetFont(PathOf(kPdfTestFont), 0);
    ASSERT_EQ(Narrow(pdf.mFontFile.GetText()), kPdfTestFont);
    pdf.mThumbnailSize = 2;
    const std::string target = Target();
    ASSERT_EQ(Export(pdf, target), 0);
    const std::string textFile = mFolder / "board.txt";
    const std::string warnings =
        PdfToolOutput("pdftotext -layout " + PdfQuoted(target) + " " + PdfQuoted(textFile) + " 2>&1");
    EXPECT_EQ(warnings, "");
    std::ifstream in(textFile);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char16_t* name : names)
        EXPECT_NE(text.find(Narrow(cWString(name))), std::string::npos) << Narrow(cWString(name)) << "\n" << text;
    EXPECT_EQ(PdfPageCount(target), 3);
}

// The built-in Helvetica prints Western names as they are written: the apostrophe stays straight, accents and the
// dash come out, and a character it has no code for becomes '?'.
TEST_F(StoryboardPdfExportTest, BuiltInFontPrintsWesternNamesAsWritten) {
    mDocument->GetDrawingAt(1)->SetName(cWString(u"Tom's caf\u00e9 \u2014 \u201cOK\u201d \u041a"));
    cStoryboard::cExportPDF pdf(mDocument);
    UseShippedBanner(pdf);
    ASSERT_EQ(pdf.mFontFile.GetComponentCount(), 0);
    pdf.mThumbnailSize = 2;
    const std::string target = Target();
    ASSERT_EQ(Export(pdf, target), 0);
    EXPECT_NE(PdfPageText(target, 2).find("Tom's caf\u00e9 \u2014 \u201cOK\u201d ?"), std::string::npos)
        << PdfPageText(target, 2);
}

// A collection of one face made of a TrueType file: the collection header, then the font with its table offsets
// counted from the start of the collection.
void WritePdfTestCollection(const std::string& target) {
    std::ifstream in(kPdfTestFont, std::ios::binary);
    std::vector<uint8_t> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(font.size(), 12u);
    const auto read32 = [&font](size_t at) {
        return uint32_t(font[at]) << 24 | uint32_t(font[at + 1]) << 16 | uint32_t(font[at + 2]) << 8 | font[at + 3];
    };
    const auto write32 = [](std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
        for (int32_t i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
    };
    const size_t tables = size_t(font[4]) << 8 | font[5];
    for (size_t i = 0; i < tables; ++i)
        write32(font, 12 + i * 16 + 8, read32(12 + i * 16 + 8) + 16);
    std::vector<uint8_t> collection(16);
    write32(collection, 0, 0x74746366u); // "ttcf"
    write32(collection, 4, 0x00010000u);
    write32(collection, 8, 1);
    write32(collection, 12, 16);
    collection.insert(collection.end(), font.begin(), font.end());
    std::ofstream(target, std::ios::binary)
        .write(reinterpret_cast<const char*>(collection.data()), std::streamsize(collection.size()));
}

TEST_F(StoryboardPdfExportTest, CollectionFaceIsChosenByIndex) {
    const std::string collection = mFolder / "fonts.TTC";
    ASSERT_NO_FATAL_FAILURE(WritePdfTestCollection(collection));
    EXPECT_EQ(Narrow(cStoryboard::cExportPDF::GetFontName(PathOf(collection), 0)).rfind("DejaVuSans", 0), 0u);
    EXPECT_TRUE(cStoryboard::cExportPDF::GetFontName(PathOf(collection), 1).IsEmpty());
    cStoryboard::cExportPDF pdf(mDocument);
    UseShippedBanner(pdf);
    pdf.SetFont(PathOf(collection), 0);
    ASSERT_EQ(pdf.mFontFile.GetComponentCount() > 0, true);
    mDocument->GetDrawingAt(0)->SetName(cWString(u"Съёмка"));
    const std::string target = Target();
    ASSERT_EQ(Export(pdf, target), 0);
    EXPECT_NE(PdfPageText(target, 2).find("Съёмка"), std::string::npos);
}

TEST_F(StoryboardPdfExportTest, LongTextsAreBrokenAndMarkedWhenTheyOverflow) {
    std::string path(300, 'x');
    mDocument->GetDrawingAt(0)->SetDialog(cWString::Format(u"/very/long/%s/path", path.c_str()));
    cWString many;
    for (int32_t i = 0; i < 200; ++i)
        many += cWString::Format(u"line %d\n", i);
    mDocument->GetDrawingAt(1)->SetAction(many);
    cStoryboard::cExportPDF pdf(mDocument);
    UseShippedBanner(pdf);
    pdf.mThumbnailSize = 2;
    pdf.mShowNotes = true;
    const std::string target = Target();
    ASSERT_EQ(Export(pdf, target), 0);
    const std::string text = PdfPageText(target, 2);
    EXPECT_NE(text.find("line 0"), std::string::npos);
    EXPECT_EQ(text.find("line 199"), std::string::npos);
    EXPECT_NE(text.find("..."), std::string::npos);
    // The path went into pieces that each fit the box: its end is still printed.
    const size_t start = text.find("/very/long/xxx");
    ASSERT_NE(start, std::string::npos) << text;
    EXPECT_NE(text.find("path", start), std::string::npos) << text;
}

TEST_F(StoryboardPdfExportTest, FailedRunsLeaveNothingAtTheTarget) {
    // Not writable: the folder is a file.
    std::ofstream(mFolder / "plain") << "file";
    {
        cStoryboard::cExportPDF pdf(mDocument);
        UseShippedBanner(pdf);
        EXPECT_EQ(Export(pdf, mFolder / "plain/board.pdf"), FourCC("writ"));
        EXPECT_EQ(Export(pdf, mFolder / "missing/board.pdf"), FourCC("writ"));
    }
    // An existing file stays as it was when a run fails.
    const std::string target = Target();
    std::ofstream(target) << "old";
    const std::string badBanner = mFolder / "banner.png";
    std::ofstream(badBanner) << "no picture";
    {
        cStoryboard::cExportPDF pdf(mDocument);
        UseShippedBanner(pdf);
        pdf.mBannerImage = PathOf(badBanner);
        EXPECT_EQ(Export(pdf, target), FourCC("sjmp"));
        EXPECT_NE(pdf.GetLibraryError(), 0u);
    }
    {
        cStoryboard::cExportPDF pdf(mDocument);
        UseShippedBanner(pdf);
        pdf.mPageSize = 12;
        EXPECT_EQ(Export(pdf, target), FourCC("sjmp"));
    }
    {
        // A font that is gone by the time of the run.
        const std::string gone = mFolder / "gone.ttf";
        ASSERT_EQ(std::system(("cp " + PdfQuoted(kPdfTestFont) + " " + PdfQuoted(gone)).c_str()), 0);
        cStoryboard::cExportPDF pdf(mDocument);
        UseShippedBanner(pdf);
        pdf.SetFont(PathOf(gone), 0);
        ASSERT_EQ(pdf.mFontFile.GetComponentCount() > 0, true);
        std::remove(gone.c_str());
        EXPECT_EQ(Export(pdf, target), FourCC("sjmp"));
    }
    {
        cStoryboard::cExportPDF pdf(mDocument);
        UseShippedBanner(pdf);
        pdf.mViewMode = 2;
        EXPECT_EQ(Export(pdf, target), FourCC("badc"));
        pdf.mViewMode = 0;
        pdf.mThumbnailMode = 4;
        EXPECT_EQ(Export(pdf, target), FourCC("badc"));
        cStoryboard::cExportPDF unnamed(mDocument);
        EXPECT_EQ(unnamed.Run(), FourCC("path"));
    }
    std::ifstream in(target);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "old");
    std::vector<std::string> left = mFolder.Names();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"banner.png", "board.pdf", "plain"})) << "a temporary file stayed behind";
}

// A gauge that asks to stop at a position.
class cPdfStoppingGauge : public nBase::nUserInteraction::cProgressBarDefault {
public:
    bool SetPosition(int32_t position) override { return position >= stopAt; }
    static inline int32_t stopAt = 0;
};

nBase::nUserInteraction::cProgressBarInterface* MakePdfStoppingGauge() {
    return new cPdfStoppingGauge();
}

TEST_F(StoryboardPdfExportTest, CancelKeepsThePagesMadeSoFar) {
    cPdfStoppingGauge::stopAt = 4;
    nBase::nUserInteraction::SetProgressBarFactory(&MakePdfStoppingGauge);
    cStoryboard::cExportPDF pdf(mDocument);
    UseShippedBanner(pdf);
    pdf.mThumbnailSize = 2;
    const std::string target = Target();
    const int32_t result = Export(pdf, target);
    nBase::nUserInteraction::SetProgressBarFactory(nullptr);
    ASSERT_EQ(result, 0);
    // Cover, the first clip page and the page of the fourth clip.
    EXPECT_EQ(PdfPageCount(target), 3);
    const std::string text = PdfPageText(target, 3);
    EXPECT_NE(text.find("Delta"), std::string::npos);
    EXPECT_EQ(text.find("Echo"), std::string::npos);
}

TEST_F(StoryboardPdfExportTest, EmptyStoryboardGivesTheCoverPageOnly) {
    for (int32_t i = 0; i < 6; ++i)
        mDocument->GetDrawingAt(i)->SetHidden(true);
    cStoryboard::cExportPDF pdf(mDocument);
    UseShippedBanner(pdf);
    const std::string target = Target();
    ASSERT_EQ(Export(pdf, target), 0);
    EXPECT_EQ(PdfPageCount(target), 1);
    // Shown hidden clips are crossed out, with their band.
    pdf.mShowHiddenClips = true;
    ASSERT_EQ(Export(pdf, target), 0);
    EXPECT_EQ(PdfPageCount(target), 2);
    EXPECT_NE(PdfPageText(target, 2).find("Foxtrot"), std::string::npos);
}

TEST_F(StoryboardPdfExportTest, ClipColourFillsTheInformationBand) {
    mDocument->GetColorGroups()->SetColor(3, 0xFF2040A0u);
    mDocument->GetDrawingAt(0)->SetColorIdx(3);
    const uint32_t label = mDocument->GetDrawingAt(0)->GetLabelColor();
    cStoryboard::cExportPDF pdf(mDocument);
    UseShippedBanner(pdf);
    pdf.mThumbnailSize = 2;
    const std::string target = Target();
    ASSERT_EQ(Export(pdf, target), 0);
    const cPdfRaster raster = RenderPdfPage(target, 2, mFolder / "band");
    uint32_t lifted = 0;
    for (int32_t shift = 16; shift >= 0; shift -= 8) {
        const int32_t c = int32_t(label >> shift & 0xFF);
        lifted = lifted << 8 | uint32_t(255 + int32_t(std::floor(3.0 * (c - 255) / 4.0)));
    }
    EXPECT_GT(FindPdfColour(raster, lifted).pixels, 100) << std::hex << label << " " << lifted;
    pdf.mShowClipColor = false;
    ASSERT_EQ(Export(pdf, target), 0);
    EXPECT_EQ(FindPdfColour(RenderPdfPage(target, 2, mFolder / "band"), lifted).pixels, 0);
}

} // namespace
