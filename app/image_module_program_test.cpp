// TIFF and SGI files reach the real program through a Tolvex script run headless: a picture ImageMagick wrote in each
// format is loaded into the current layer with cv_loadimage, and the layer saved in the other format after
// cv_savemode, and cv_savesequence writes the project's frame as TIFF. ImageMagick reads what the program wrote with
// the loaded picture's pixels (top left in the layer).
#include <gtest/gtest.h>

#include <string>

#include "app/internal/program_run_test_support.h"
#include "formats/internal/codec_image_test_support.h"
#include "image/rgba_block.h"

namespace {

using namespace nProgramRunTest;

class ImageModuleProgramTest : public cProgramRunTest {};

// The top left width x height pixels of the file as ImageMagick reads them, compared with the expected ones.
int32_t LargestCornerDifference(const cStraightPixels& file, const cStraightPixels& expected) {
    if (file.width < expected.width || file.height < expected.height)
        return 256;
    int32_t largest = 0;
    for (int32_t y = 0; y < expected.height; ++y)
        for (int32_t x = 0; x < expected.width; ++x)
            for (int32_t c = 0; c < 4; ++c) {
                const int32_t a = file.rgba[(size_t(y) * file.width + x) * 4 + c];
                const int32_t b = expected.rgba[(size_t(y) * expected.width + x) * 4 + c];
                largest = std::max(largest, std::abs(a - b));
            }
    return largest;
}

TEST_F(ImageModuleProgramTest, LoadsImageMagicksTiffAndSgiFilesAndSavesBoth) {
    cRGBABlock opaque(40, 30);
    FillGradient(opaque);
    // Each colour 0 or alpha, so that straight and premultiplied forms convert without rounding.
    cRGBABlock translucent(36, 24);
    FillPattern(translucent, {{0, 0, 0, 0}, {0, 102, 0, 102}, {200, 0, 200, 200}, {255, 255, 255, 255}});
    const std::string tiff = mBase + "/magick.tif", sgi = mBase + "/magick.sgi";
    ASSERT_TRUE(WriteWithImageMagick(Straight(opaque), mBase + "/a.rgba",
                                     {"-alpha", "off", "-type", "TrueColor", "-compress", "LZW"}, tiff));
    ASSERT_TRUE(WriteWithImageMagick(Straight(translucent), mBase + "/b.rgba",
                                     {"-type", "TrueColorAlpha", "-compress", "RLE"}, sgi));
    const std::string script = mBase + "/modules.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_loadimage \"" + tiff + "\"\nprint \"Q tiff load:\" result\n" +
                                          "cv_savemode \"sgi\"\ncv_saveimage \"" + mBase +
                                          "/from-tiff.png\"\nprint \"Q sgi save:\" result\n" + "cv_loadimage \"" +
                                          sgi + "\"\nprint \"Q sgi load:\" result\n" +
                                          "cv_savemode \"tiff\"\ncv_saveimage \"" + mBase +
                                          "/from-sgi\"\nprint \"Q tiff save:\" result\n" + "cv_savesequence \"" + mBase +
                                          "/take_0001.tif\"\nprint \"Q sequence:\" result\ncv_quit\n"));
    auto run = Start({mProgram, "script=" + script}, Environment());
    ASSERT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
    EXPECT_TRUE(InOrder(run->Err() + run->Out(), {"Q tiff load: \n", "Q sgi save: " + mBase + "/from-tiff.rgb",
                                                  "Q sgi load: \n", "Q tiff save: " + mBase + "/from-sgi.tif"}))
        << run->Out() << run->Err();
    EXPECT_EQ(LargestCornerDifference(ReadWithImageMagick(mBase + "/from-tiff.rgb"), Straight(opaque)), 0);
    // The sequence of the project's one frame, in the same save mode.
    const cStraightPixels take = ReadWithImageMagick(mBase + "/take_0001.tif");
    EXPECT_GE(take.width, 36) << run->Err();
    EXPECT_GE(take.height, 24);
    // The TIFF saver's options say RGB at first: three samples of the colours as the layer holds them (premultiplied).
    cRGBABlock flattened = cRGBABlock::CopyConstruct(translucent);
    for (int32_t y = 0; y < flattened.Height(); ++y)
        for (int32_t x = 0; x < flattened.Width(); ++x)
            flattened.At(x, y).a = 255;
    EXPECT_EQ(LargestCornerDifference(ReadWithImageMagick(mBase + "/from-sgi.tif"), Straight(flattened)), 0);
}

} // namespace
