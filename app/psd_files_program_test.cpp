// Photoshop documents in the real program: a script opens a layered document ImageMagick wrote, which becomes a
// document of its layers; with the save mode "psd" it saves the display (every layer, as a layered document), the
// current layer (a flat document) and the clip (one layer per frame), and loads a flat document ImageMagick wrote
// into the current layer. ImageMagick and our reader read what the program wrote with the pixels it was given.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "formats/codecs/psd_file.h"
#include "formats/internal/codec_image_test_support.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"

namespace {

using namespace nProgramRunTest;
namespace fs = std::filesystem;

class PsdFilesProgram : public cHandOverProgramTest {
protected:
    std::string At(const std::string& name) const { return mBase + "/" + name; }
    // Image `index` of a file as ImageMagick reads it, placed on a transparent canvas of the given size.
    static cStraightPixels ImageMagickImage(const std::string& path, int32_t index, int32_t width, int32_t height) {
        cStraightPixels out{width, height, {}};
        std::string bytes;
        if (RunProgram({"convert", "-size", std::to_string(width) + "x" + std::to_string(height), "xc:none",
                        path + "[" + std::to_string(index) + "]", "-background", "none", "-layers", "flatten", "-depth",
                        "8", "rgba:-"},
                       &bytes) != 0)
            return out;
        out.rgba.assign(bytes.begin(), bytes.end());
        return out;
    }
};

TEST_F(PsdFilesProgram, OpensLayeredDocumentsAndSavesThemThroughTheScriptCommands) {
    if (RunProgram({"convert", "-version"}) != 0)
        GTEST_SKIP() << "ImageMagick (convert, identify) is not installed: it writes this test's documents";
    // The layers: an opaque pattern below, a blue square with transparency around it above.
    cRGBABlock under(24, 12), over(24, 12), flat(24, 12);
    FillPattern(under, kOpaqueColours);
    for (int32_t y = 2; y < 7; ++y)
        for (int32_t x = 3; x < 11; ++x)
            over.At(x, y) = {255, 0, 0, 255};
    FillGradient(flat);
    ASSERT_TRUE(WriteWithImageMagick(Straight(under), At("under.rgba"), {"-type", "TrueColorAlpha"}, At("under.png")));
    ASSERT_TRUE(WriteWithImageMagick(Straight(over), At("over.rgba"), {"-type", "TrueColorAlpha"}, At("over.png")));
    ASSERT_EQ(RunProgram({"convert", At("under.png"), At("under.png"), At("over.png"), "-type", "TrueColorAlpha",
                          "-compress", "RLE", At("layered.psd")}),
              0);
    ASSERT_TRUE(
        WriteWithImageMagick(Straight(flat), At("flat.rgba"), {"-alpha", "off", "-type", "TrueColor"}, At("flat.psd")));

    const std::string script =
        "cv_loadproject \"" + At("layered.psd") + "\"\nprint \"Q open:\" result\n" + "cv_savemode \"psd\"\n" +
        "cv_savedisplay \"" + At("display.psd") + "\"\nprint \"Q display:\" result\n" + "cv_saveimage \"" +
        At("layer.psd") + "\"\nprint \"Q layer:\" result\n" + "cv_savesequence \"" + At("clip.psd") +
        "\"\nprint \"Q sequence:\" result\n" + "cv_loadimage \"" + At("flat.psd") + "\"\nprint \"Q load:\" result\n" +
        "cv_saveimage \"" + At("loaded.psd") + "\"\nprint \"Q loaded:\" result\ncv_quit\n";
    auto first = StartFirst();
    ASSERT_NO_FATAL_FAILURE(RunByHandOver(*first, "psd.tlx", script));
    const std::vector<std::string> answers = Answers(first->Err());
    ASSERT_EQ(answers.size(), 6u) << first->Err();
    EXPECT_NE(answers[0], "Q open: -1") << first->Err();
    EXPECT_EQ(answers[1], "Q display: " + At("display.psd"));
    EXPECT_EQ(answers[2], "Q layer: " + At("layer.psd"));
    EXPECT_EQ(answers[3], "Q sequence: ");
    EXPECT_EQ(answers[4], "Q load: ");
    EXPECT_EQ(answers[5], "Q loaded: " + At("loaded.psd"));

    // The display: both layers, bottom first, each as it was.
    std::unique_ptr<cPSDReader> display(CreatePSDReader(PathOf(At("display.psd"))));
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(display->LayerCount(), 2);
    cRGBABlock frame(24, 12);
    ASSERT_EQ(display->ReadLayer(0, frame), 0);
    EXPECT_EQ(LargestDifference(under, frame), 0);
    ASSERT_EQ(display->ReadLayer(1, frame), 0);
    EXPECT_EQ(LargestDifference(over, frame), 0);
    EXPECT_EQ(LargestDifference(under, ImageMagickImage(At("display.psd"), 1, 24, 12)), 0);
    EXPECT_EQ(LargestDifference(over, ImageMagickImage(At("display.psd"), 2, 24, 12)), 0);

    // The current layer (the top one) flat: its premultiplied colours, opaque.
    cRGBABlock overOpaque(24, 12);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 24; ++x)
            overOpaque.At(x, y) = {over.At(x, y).b, over.At(x, y).g, over.At(x, y).r, 255};
    EXPECT_EQ(LargestDifference(overOpaque, ReadWithImageMagick(At("layer.psd"))), 0);
    // The clip's one frame as a layer of its own, the layers composed on the clip's checkerboard where nothing
    // covers it.
    std::unique_ptr<cPSDReader> clip(CreatePSDReader(PathOf(At("clip.psd"))));
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->LayerCount(), 1);
    ASSERT_EQ(clip->ReadLayer(0, frame), 0);
    EXPECT_EQ(frame.At(5, 4), (cRGBAPixel{255, 0, 0, 255}));
    EXPECT_EQ(frame.At(20, 10), under.At(20, 10));
    // The flat document ImageMagick wrote, loaded into the current layer and saved again.
    EXPECT_EQ(LargestDifference(flat, ReadWithImageMagick(At("loaded.psd"))), 0);
}

} // namespace
