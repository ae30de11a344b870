#include "shell/printing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/internal/shell_test_support.h"

namespace {

// A rendered page: 8-bit RGB rows from a binary PPM file.
struct cPage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int32_t x, int32_t y) const {
        const uint8_t* p = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

bool ReadPpm(const std::string& path, cPage& page) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int32_t maximum = 0;
    file >> magic >> page.width >> page.height >> maximum;
    file.get();
    if (magic != "P6" || page.width <= 0 || page.height <= 0 || maximum != 255)
        return false;
    page.rgb.resize(size_t(page.width) * size_t(page.height) * 3);
    file.read(reinterpret_cast<char*>(page.rgb.data()), std::streamsize(page.rgb.size()));
    return bool(file);
}

class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetPrinter();
        nBase::nUserInteraction::SetTextHook(AnswerText);
        mFolder = mTemp.Path();
    }
    void TearDown() override {
        ForgetPrinter();
        nBase::nUserInteraction::SetTextHook(nullptr);
    }
    std::string Choose(const std::string& file) {
        gAnswer = std::u16string(file.begin(), file.end());
        std::string name;
        ChoosePrinter(name);
        return name;
    }

    // No print server: the tests see only the printers they name.
    cScopedEnv mServer{"CUPS_SERVER", "/nonexistent/cups.sock"};
    cTempFolder mTemp;
    std::string mFolder;
};

TEST_F(PrintingTest, WithoutAPrinterNothingPrints) {
    std::string name = "unchanged";
    EXPECT_FALSE(EnsurePrinter(name));
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(GetPrinterPageAspect(), 0.0);
    EXPECT_EQ(StartPrintJob(), nullptr);
    // Answers that name no printer change nothing.
    for (const char* answer : {"", "   ", "no-such-queue", "relative/file.pdf", "/tmp/not-a-pdf.txt"}) {
        EXPECT_EQ(Choose(answer), "") << answer;
        EXPECT_EQ(GetChosenPrinter(), "") << answer;
    }
}

TEST_F(PrintingTest, PagesPrintIntoAPdfFileThatOutsideReadersAccept) {
    const std::string pdf = mFolder + "/out.pdf";
    ASSERT_EQ(Choose(pdf), pdf);
    std::string name;
    ASSERT_TRUE(EnsurePrinter(name));
    EXPECT_EQ(name, pdf);
    EXPECT_NEAR(GetPrinterPageAspect(), 210.0 / 297.0, 1e-9);

    // The left half opaque red, the right half fully transparent (stored as zero).
    cRGBABlock image(40, 20);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 40; ++x)
            image.Row(y)[x] = x < 20 ? cRGBAPixel{0, 0, 255, 255} : cRGBAPixel{0, 0, 0, 0};

    cPrintJob* job = StartPrintJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->PageWidth(), 2480); // A4 at 300 dots per inch
    EXPECT_EQ(job->PageHeight(), 3508);
    ASSERT_EQ(job->StartPage(), 1);
    EXPECT_EQ(job->StartPage(), 0); // a page is already open
    job->DrawImage(&image, 0.5, 0.5, 0.5, 0.5);
    job->DrawText("Frame 1", 0.1, 0.9);
    ASSERT_EQ(job->EndPage(), 1);
    ASSERT_EQ(job->StartPage(), 1);
    job->DrawImage(&image, 1.0, 0.25, 0.5, 0.125);
    ASSERT_EQ(job->EndPage(), 1);
    ASSERT_TRUE(job->Finish());

    std::string info;
    ASSERT_EQ(RunProgram({"pdfinfo", pdf}, &info), 0) << info;
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;

    // The first page at 30 dots per inch: a tenth of the device pixels. The picture covers (620, 877) to
    // (1860, 2631): red on its left half, paper (white, not black) where it was transparent, and paper around it.
    ASSERT_EQ(RunProgram({"pdftoppm", "-r", "30", "-f", "1", "-l", "1", pdf, mFolder + "/page"}), 0);
    cPage page;
    std::string rendered;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder))
        if (entry.path().extension() == ".ppm")
            rendered = entry.path();
    ASSERT_TRUE(ReadPpm(rendered, page));
    ASSERT_GE(page.width, 248);
    ASSERT_LE(page.width, 249);
    ASSERT_GE(page.height, 350);
    ASSERT_LE(page.height, 351);
    struct cProbe {
        int32_t x, y;
        uint32_t colour;
    } probes[] = {
        {70, 100, 0xFF0000},  {120, 250, 0xFF0000}, // the opaque half
        {130, 100, 0xFFFFFF}, {180, 250, 0xFFFFFF}, // the transparent half
        {55, 80, 0xFFFFFF},   {195, 270, 0xFFFFFF}, // outside the picture
    };
    for (const cProbe& probe : probes)
        EXPECT_EQ(page.At(probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
    // The text left its mark near its corner.
    bool inked = false;
    for (int32_t y = 316; y < 330; ++y)
        for (int32_t x = 25; x < 60; ++x)
            inked = inked || page.At(x, y) < 0x808080;
    EXPECT_TRUE(inked);
}

TEST_F(PrintingTest, AJobWithoutPagesOrAnUnwritableFileFails) {
    const std::string pdf = mFolder + "/empty.pdf";
    ASSERT_EQ(Choose(pdf), pdf);
    cPrintJob* job = StartPrintJob();
    ASSERT_NE(job, nullptr);
    EXPECT_FALSE(job->Finish());
    EXPECT_FALSE(std::filesystem::exists(pdf));

    const std::string missing = mFolder + "/no-folder/out.pdf";
    ASSERT_EQ(Choose(missing), missing);
    job = StartPrintJob();
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(job->StartPage(), 1);
    ASSERT_EQ(job->EndPage(), 1);
    EXPECT_FALSE(job->Finish());
}

} // namespace
