/*
 * Writes a small JPEG and a text file with the same extension into a temporary folder, then checks
 * what the default splash loader of the run seams makes of each and of a missing path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/application_run.h"
#include "formats/codecs/jpeg_file.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// The splash and logo pictures shipped as ".jpg" load at their own size; a file that is no JPEG gives none.
TEST(SplashImage, LoadsJpegPictures) {
    cTempFolder folder;
    cRGBABlock picture(40, 24);
    // The largest values, 39 * 6 = 234 and 23 * 10 = 230, still fit a byte.
    for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t x = 0; x < picture.Width(); ++x)
            picture.At(x, y) = {uint8_t(x * 6), 120, uint8_t(y * 10), 255};
    ASSERT_EQ(WriteJpegFile(95, (folder / "splash.jpg").c_str(), &picture), 1);
    FILE* other = std::fopen((folder / "other.jpg").c_str(), "wb");
    ASSERT_NE(other, nullptr);
    std::fputs("not a picture", other);
    std::fclose(other);

    nApplicationRun::cRunSeams seams;
    std::unique_ptr<cRGBABlock> image(seams.LoadSplashImage(folder / "splash.jpg"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 40);
    EXPECT_EQ(image->Height(), 24);
    // JPEG is lossy, so the constant green is compared with a tolerance; it stores no alpha, so
    // the loaded pixels must come out opaque.
    EXPECT_NEAR(image->At(20, 12).g, 120, 6);
    EXPECT_EQ(image->At(39, 23).a, 255);
    EXPECT_EQ(seams.LoadSplashImage(folder / "other.jpg"), nullptr);
    EXPECT_EQ(seams.LoadSplashImage(folder / "missing.jpg"), nullptr);
}

} // namespace
