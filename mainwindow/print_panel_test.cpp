/*
 * Drives the print panel from layout settings to paper and checks the result in pixels: a clip of
 * flat-coloured frames is printed into a PDF file, pdfinfo and pdftoppm count and render its
 * pages, and sampled colours tell which frame landed where. The chosen printer, the print layout,
 * the interaction hooks and the open documents outlive a single test, so the fixture resets them.
 * A printing test builds its clip, chooses the printer, sets the layout and opens the panel before
 * it prints.
 */
#include "mainwindow/print_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/internal/screen_test_support.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/printing.h"

namespace {

namespace fs = std::filesystem;

// Frame f is flat: red 10 + 12 f, green 200 - 9 f, blue 90.
uint32_t PrintFrameColour(int32_t f) {
    // Each channel has to fit a byte, which holds for frames 0 to 20: frame 20 gives red 250,
    // frame 21 would give 262. Neighbouring frames differ by 12 in red and 9 in green, more than
    // NearColour forgives.
    return uint32_t(10 + 12 * f) << 16 | uint32_t(200 - 9 * f) << 8 | 90u;
}

// A page rendered by pdftoppm: its pixels as 0xRRGGBB.
struct cPrintedPage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    // Takes fractions of the page, measured from the top left, so a test need not know the
    // rendered size. A fraction of 1.0 would land one past the end and is held to the last pixel.
    // The page must not be empty.
    uint32_t At(double fx, double fy) const {
        const int32_t x = std::min(width - 1, int32_t(fx * width)), y = std::min(height - 1, int32_t(fy * height));
        return pixels[size_t(y) * size_t(width) + size_t(x)];
    }
};

bool ReadPpm(const std::string& path, cPrintedPage& page) {
    const std::string data = ReadTestFile(path);
    std::istringstream in(data);
    std::string magic;
    int maxValue = 0;
    if (!(in >> magic >> page.width >> page.height >> maxValue) || magic != "P6")
        return false;
    // One whitespace byte follows the maximum value and the stream stops in front of it, so the
    // pixels begin one byte further on. Skipping blanks instead could swallow pixel bytes.
    size_t at = size_t(in.tellg()) + 1;
    if (data.size() < at + size_t(page.width) * size_t(page.height) * 3)
        return false;
    page.pixels.clear();
    // The uint8_t casts matter where char is signed: a byte of 200 would otherwise be
    // sign-extended into the higher channels.
    for (int64_t i = 0; i < int64_t(page.width) * page.height; ++i, at += 3)
        page.pixels.push_back(uint32_t(uint8_t(data[at])) << 16 | uint32_t(uint8_t(data[at + 1])) << 8 |
                              uint8_t(data[at + 2]));
    return true;
}

// Each channel may be off by up to 6, so small rounding differences from rendering still pass.
bool NearColour(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int32_t((a >> shift) & 255) - int32_t((b >> shift) & 255)) > 6)
            return false;
    return true;
}

class PrintPanelTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ASSERT_TRUE(mDiskMap.IsOpen());
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        fs::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ForgetPrinter();
        GetPrintLayout() = cPrintLayout();
    }
    // The panel is closed while the documents still exist, and the configuration goes after both.
    void TearDown() override {
        ClosePrintPanel();
        ForgetPrinter();
        GetPrintLayout() = cPrintLayout();
        nBase::nUserInteraction::SetTextHook(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        // The loop ends because deleting a document takes it off the open list.
        while (CountOpenDocuments() > mDocumentsBefore)
            delete GetOpenDocument(0);
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }

    // A current document of `frames` frames of 64 x 40, each flat in its colour.
    cMultiProject* FramesClip(int32_t frames) {
        // Nobody keeps this pointer: the loop in TearDown deletes the document.
        auto* document = new cStoryboard(64, 40, 24.0, 1.0, 0, 0, false);
        document->Activate();
        cMultiProject* clip = GetCurrentProject();
        cLayer* layer = clip->mCurrentLayer;
        cRGBABlock image(64, 40);
        for (int32_t f = 0; f < frames; ++f) {
            if (f > 0) {
                EXPECT_TRUE(layer->InsertEmptyFrame(f - 1));
            }
            const uint32_t c = PrintFrameColour(f);
            // The pixel is filled in the order blue, green, red, alpha, the reverse of how
            // 0xRRGGBB reads.
            const cRGBAPixel p{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255};
            image.FillRect(0, 0, 63, 39, &p);
            EXPECT_EQ(layer->SetImage(image, f, nullptr), 1);
        }
        clip->mCurrentFrame = 0;
        return clip;
    }

    // The printer is this PDF file (no print server is asked).
    std::string ChooseFilePrinter(const std::string& name) {
        // The hook captures nothing, so the answer has to be static to be reachable from it. The
        // path is widened byte by byte, which suits ASCII paths.
        static std::u16string answer;
        const std::string pdf = mBase + "/" + name;
        answer = std::u16string(pdf.begin(), pdf.end());
        nBase::nUserInteraction::SetTextHook([](const cWString&, cWString& value) {
            value = answer.c_str();
            return true;
        });
        SetupPrinter();
        EXPECT_EQ(GetChosenPrinter(), pdf);
        return pdf;
    }

    // Skips the six characters of "Pages:"; stoi then passes over the padding before the number.
    // Answers -1 when pdfinfo prints no such line.
    int32_t PageCount(const std::string& pdf) {
        std::string info;
        EXPECT_EQ(RunProgram({"pdfinfo", pdf}, &info), 0);
        const size_t at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
    }

    // Page numbers start at 1. With -singlefile the output is named exactly stem.ppm, without a
    // page suffix, which is the name read back below.
    cPrintedPage Page(const std::string& pdf, int32_t number) {
        cPrintedPage page;
        const std::string stem = mBase + "/page" + std::to_string(number);
        EXPECT_EQ(RunProgram({"pdftoppm", "-r", "30", "-singlefile", "-f", std::to_string(number), "-l",
                              std::to_string(number), pdf, stem}),
                  0);
        EXPECT_TRUE(ReadPpm(stem + ".ppm", page));
        return page;
    }

    cTempFolder mFolder;
    // Initialised from mFolder, so it must stay declared after it.
    const std::string mBase = mFolder.Path();
    // Keeps printers set up on the machine out of the tests; one of them would spoil the case
    // without a printer.
    cScopedEnv mNoServer{"CUPS_SERVER", "/nonexistent/cups.sock"};
    cScopedDiskMap mDiskMap;
    const int32_t mDocumentsBefore = CountOpenDocuments();
};

TEST_F(PrintPanelTest, WithoutAPrinterThePanelSaysSoAndStaysClosed) {
    FramesClip(2);
    static std::vector<std::string> told;
    told.clear();
    nBase::nUserInteraction::SetLocalizedTextHook([](uint32_t id) -> const cWString& {
        static cWString text;
        text = id == 21372 ? cWString(u"No printer is available.") : cWString();
        return text;
    });
    nBase::nUserInteraction::SetWarningHook([](const cWString& m, const cWString&) { told.push_back(Narrow(m)); });
    OpenPrintPanel();
    EXPECT_FALSE(IsPrintPanelOpen());
    EXPECT_EQ(told, (std::vector<std::string>{"No printer is available."}));
}

TEST_F(PrintPanelTest, SheetModePrintsEveryStepthFrameRowByRowOnEachPage) {
    cMultiProject* clip = FramesClip(20);
    const std::string pdf = ChooseFilePrinter("sheet.pdf");
    cPrintLayout& layout = GetPrintLayout();
    layout.mode = 1;
    layout.row = 3;
    layout.step = 2;
    OpenPrintPanel();
    ASSERT_TRUE(IsPrintPanelOpen());
    UpdatePageCount();
    EXPECT_EQ(GetPrintPageCount(), 2);
    PrintPages();
    ASSERT_EQ(PageCount(pdf), 2);
    // Page 1: frames 0, 2, ... 16 in the cells row by row; page 2: frame 18 in the first cell, the rest paper.
    for (int32_t number = 1; number <= 2; ++number) {
        const cPrintedPage page = Page(pdf, number);
        for (int32_t cell = 0; cell < 9; ++cell) {
            const double x = (2 * (cell % 3) + 1) / 6.0, y = (2 * (cell / 3) + 1) / 6.0;
            // A page covers 9 cells times step 2, or 18 frames. Page 1 cell 4 expects frame 8,
            // page 2 cell 0 frame 18, and page 2 cell 1 would be frame 20, past the clip's 20
            // frames, so paper.
            const int32_t frame = (number - 1) * 18 + 2 * cell;
            const uint32_t expected = frame < 20 ? PrintFrameColour(frame) : 0xFFFFFFu;
            EXPECT_TRUE(NearColour(page.At(x, y), expected))
                << "page " << number << " cell " << cell << ": " << std::hex << page.At(x, y) << " not " << expected;
        }
        // Between two cells lies paper.
        EXPECT_TRUE(NearColour(page.At(1 / 3.0, 1 / 6.0), 0xFFFFFFu));
    }
    (void)clip;
}

TEST_F(PrintPanelTest, SingleModePlacesTheCurrentFrameAtItsPositionAndScale) {
    cMultiProject* clip = FramesClip(3);
    clip->mCurrentFrame = 1;
    const std::string pdf = ChooseFilePrinter("single.pdf");
    cPrintLayout& layout = GetPrintLayout();
    layout.mode = 0;
    layout.ratio = 0.5;
    layout.posX = 1;  // the left edge of the free space
    layout.posY = -1; // the bottom
    OpenPrintPanel();
    ComputePicture();
    // An A4 page (width / height 210 / 297) is narrower than the clip (64 / 40): the picture takes half the page's
    // width.
    EXPECT_DOUBLE_EQ(layout.mapX, 0.5);
    // Half the page width divided by the clip's 1.6 is the picture height, here rescaled to a
    // fraction of the page height: about 0.221.
    EXPECT_NEAR(layout.mapY, 0.5 * (210.0 / 297.0) / 1.6, 1e-9);
    PrintPages();
    ASSERT_EQ(PageCount(pdf), 1);
    const cPrintedPage page = Page(pdf, 1);
    const double h = layout.mapY;
    const uint32_t colour = PrintFrameColour(1);
    EXPECT_TRUE(NearColour(page.At(0.25, 1 - h / 2), colour)) << std::hex << page.At(0.25, 1 - h / 2);
    EXPECT_TRUE(NearColour(page.At(0.02, 1 - 0.02), colour));
    EXPECT_TRUE(NearColour(page.At(0.48, 1 - h + 0.01), colour));
    // Points just right of the picture, just above it and at the page centre must all be paper.
    for (const auto& [x, y] : {std::pair{0.52, 1 - h / 2}, std::pair{0.25, 1 - h - 0.02}, std::pair{0.5, 0.5}})
        EXPECT_TRUE(NearColour(page.At(x, y), 0xFFFFFFu)) << x << "," << y;
}

} // namespace
