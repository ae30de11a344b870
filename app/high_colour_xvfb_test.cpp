// The built program on a 16-bit X server in the display's fast mode, opening a picture of horizontal gradients: the
// canvas shows each pixel reduced to 5-6-5 after the offset of the 16 x 16 ordered-dither matrix at its place on the
// screen was added to each channel, so the gradients show no bands. The picture is kept as a test artefact
// ("test-artefacts/high_colour_xvfb.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/xvfb_program_test_support.h"
#include "image/high_colour_dither.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

constexpr int32_t kGradientWidth = 256;
constexpr int32_t kGradientHeight = 96;

// Column x of the picture: red rises, green falls, blue rises twice as fast.
void GradientColour(int32_t x, uint8_t& red, uint8_t& green, uint8_t& blue) {
    red = uint8_t(x);
    green = uint8_t(255 - x);
    blue = uint8_t((x * 2) & 255);
}

// A 24-bit BMP of the gradients.
std::string GradientBmp() {
    const int32_t rowBytes = kGradientWidth * 3;
    const uint32_t size = 54 + uint32_t(rowBytes * kGradientHeight);
    std::string file(size, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, kGradientWidth);
    put32(22, kGradientHeight);
    file[26] = 1;
    file[28] = 24;
    for (int32_t y = 0; y < kGradientHeight; ++y)
        for (int32_t x = 0; x < kGradientWidth; ++x) {
            uint8_t r, g, b;
            GradientColour(x, r, g, b);
            const size_t at = 54 + size_t(y * rowBytes + x * 3);
            file[at] = char(b);
            file[at + 1] = char(g);
            file[at + 2] = char(r);
        }
    return file;
}

// One channel with L levels at screen point (sx, sy): the matrix value there scaled to the level spacing k is added,
// and the sum is mapped onto the levels in 16.16 steps.
int32_t Level(int32_t value, int32_t levels, int32_t sx, int32_t sy) {
    const int32_t k = 256 / levels;
    const int64_t step = int64_t(levels) * 65536 / (k + 255);
    const int32_t v = value + k * nHighColour::DitherMatrix(sy, sx) / 256;
    return int32_t(v * step / 65536);
}

uint32_t Expected565(int32_t column, int32_t sx, int32_t sy) {
    uint8_t r, g, b;
    GradientColour(column, r, g, b);
    return uint32_t(Level(r, 32, sx, sy) << 11 | Level(g, 64, sx, sy) << 5 | Level(b, 32, sx, sy));
}

class HighColourXvfb : public cXvfbProgramTest {};

TEST_F(HighColourXvfb, AGradientShowsTheOrderedDitherOfItsPlaceOnTheScreen) {
    if (!mServer.Start("1280x1024x16"))
        GTEST_SKIP() << "Xvfb is not available";
    // A headless run makes a project of the picture's size showing it.
    const std::string picture = mBase + "/gradient.bmp";
    const std::string project = mBase + "/gradient.crvp";
    ASSERT_TRUE(WriteTestFile(picture, GradientBmp()));
    {
        auto maker = Start({mProgram}, Environment());
        ASSERT_TRUE(WaitFor([&] { return maker->Out().find("LINUX64") != std::string::npos; }, kPatience));
        const std::string script = mBase + "/make.tlx";
        ASSERT_TRUE(WriteTestFile(script, "cv_projectnew \"" + project + "\" 256 96 1 24 none 0\ncv_loadsequence \"" +
                                              picture + "\"\ncv_saveproject \"" + project + "\"\ncv_quit\n"));
        auto second = Start({mProgram, "script=" + script}, Environment());
        EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
        EXPECT_EQ(maker->WaitForExit(kPatience), 0) << maker->Err();
        ASSERT_TRUE(std::filesystem::is_regular_file(project)) << maker->Err();
    }
    // The display's "Fast" mode asks for the dithered output ("Best" would reduce each channel to its top bits).
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayMode=Fast\n"));
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;
    // The gradient's place: the row and left edge where a whole row of the canvas shows the expected words.
    int32_t left = -1, top = -1, rows = 0;
    cWindowPicture shot;
    const bool shown = WaitForWindow(*run, [&] {
        shot = Shoot();
        left = top = -1;
        rows = 0;
        for (int32_t y = 0; y < shot.height && rows < 40; ++y) {
            if (top >= 0 && y > top + rows)
                break;
            for (int32_t x0 = (top >= 0 ? left : 0); x0 + kGradientWidth <= shot.width; ++x0) {
                bool all = true;
                for (int32_t column = 4; column < kGradientWidth - 4 && all; ++column)
                    all = shot.At(x0 + column, y) == Expected565(column, x0 + column, y);
                if (all) {
                    if (top < 0) {
                        top = y;
                        left = x0;
                    }
                    ++rows;
                    break;
                }
                if (top >= 0)
                    break;
            }
        }
        return rows >= 40;
    });
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("high_colour_xvfb.png"), shot));
    ASSERT_TRUE(shown) << "rows matching: " << rows << " err: " << run->Err();
    // The same colour a row of 16 further down shows the same words, and neighbouring pixels of one column differ
    // only by the dither (never more than one level per channel).
    for (int32_t x = left + 4; x < left + kGradientWidth - 4; ++x) {
        EXPECT_EQ(shot.At(x, top), shot.At(x, top + 16)) << x;
        const uint32_t a = shot.At(x, top), b = shot.At(x, top + 1);
        EXPECT_LE(std::abs(int32_t(a >> 11) - int32_t(b >> 11)), 1);
    }
}

} // namespace
