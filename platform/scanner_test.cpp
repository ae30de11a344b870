/*
 * Checks AddScanFrame with frames built in memory, so no scanner and no ScannerInit are needed.
 * The tests cover the conversion of single frames, the merging of three colour passes, and the
 * refusal of frames that contradict their description or the picture they join.
 */
#include "platform/scanner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace nPlatform {
namespace {

// The first pixel as 0xAARRGGBB.
uint32_t First(const cScannedImage& image) {
    const uint8_t* p = image.pixels.data();
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

TEST(ScannerTest, FramesBecomePicturesInEveryFormat) {
    struct cCase {
        const char* what;
        // Fields are format, depth, pixels per line and bytes per line: {kFrameGray, 1, 9, 2} is
        // nine one-bit pixels in two bytes. The RGB row of 4 bytes for one pixel ends in a padding
        // byte, 0x99, that must not appear in the result.
        cScanFrame frame;
        std::vector<uint8_t> bytes;
        int32_t width, height;
        uint32_t first;
    } cases[] = {
        {"grey", {kFrameGray, 8, 2, 2}, {0x40, 0x80, 0x10, 0x20}, 2, 2, 0xFF404040},
        {"grey 16 bits (native order)", {kFrameGray, 16, 1, 2}, {0x34, 0x12}, 1, 1, 0xFF121212},
        {"line art: a set bit is black", {kFrameGray, 1, 9, 2}, {0x80, 0x00}, 9, 1, 0xFF000000},
        {"line art: a clear bit is white", {kFrameGray, 1, 9, 2}, {0x7F, 0x00}, 9, 1, 0xFFFFFFFF},
        {"RGB", {kFrameRGB, 8, 1, 4}, {0x11, 0x22, 0x33, 0x99}, 1, 1, 0xFF112233},
        {"RGB 16 bits", {kFrameRGB, 16, 1, 6}, {0, 0x11, 0, 0x22, 0, 0x33}, 1, 1, 0xFF112233},
        {"a part line at the end is left out", {kFrameGray, 8, 2, 2}, {1, 2, 3}, 2, 1, 0xFF010101},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        cScannedImage image;
        ASSERT_TRUE(AddScanFrame(c.frame, c.bytes.data(), c.bytes.size(), 1 << 20, image));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.pixels.size(), size_t(c.width) * size_t(c.height) * 4);
        EXPECT_EQ(First(image), c.first);
    }
}

TEST(ScannerTest, ThreePassFramesFillTheirChannels) {
    cScannedImage image;
    const std::vector<uint8_t> red = {0xA0, 0xA1}, green = {0xB0, 0xB1}, blue = {0xC0, 0xC1};
    ASSERT_TRUE(AddScanFrame({kFrameRed, 8, 2, 2}, red.data(), red.size(), 1 << 20, image));
    ASSERT_TRUE(AddScanFrame({kFrameGreen, 8, 2, 2}, green.data(), green.size(), 1 << 20, image));
    ASSERT_TRUE(AddScanFrame({kFrameBlue, 8, 2, 2}, blue.data(), blue.size(), 1 << 20, image));
    EXPECT_EQ(First(image), 0xFFA0B0C0u);
    // Byte 2 of the second pixel is its red, which shows that the output advances by four bytes
    // per pixel.
    EXPECT_EQ(image.pixels[4 + 2], 0xA1);
}

TEST(ScannerTest, FramesThatDoNotFitTheirDescriptionAreRefused) {
    const std::vector<uint8_t> bytes(64, 7);
    struct cCase {
        const char* what;
        cScanFrame frame;
        // Passed in place of the vector's length, so that 39 bytes can be offered for a 40-byte
        // line.
        size_t size;
    } cases[] = {
        {"lines shorter than their pixels", {kFrameRGB, 8, 4, 11}, 64},
        {"an unknown depth", {kFrameGray, 4, 4, 4}, 64},
        {"line-art colour", {kFrameRGB, 1, 4, 4}, 64},
        {"an unknown format", {7, 8, 4, 4}, 64},
        {"no pixels per line", {kFrameGray, 8, 0, 4}, 64},
        {"negative bytes per line", {kFrameGray, 8, 4, -4}, 64},
        {"less than one line", {kFrameGray, 8, 40, 40}, 39},
        {"over the pixel bound", {kFrameGray, 8, 8, 8}, 64},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        cScannedImage image;
        // The bound of 32 pixels matters only to the last case, where 8 x 8 gives 64; the others
        // fail on an earlier check. The first needs 4 * 3 * 8 = 96 bits but has 88.
        EXPECT_FALSE(AddScanFrame(c.frame, bytes.data(), c.size, 32, image));
        EXPECT_TRUE(image.pixels.empty());
    }
    // A second frame must be a colour frame of the same width.
    cScannedImage image;
    ASSERT_TRUE(AddScanFrame({kFrameRed, 8, 4, 4}, bytes.data(), 8, 1 << 20, image));
    // Ten bytes at five per line make two rows, as in the red frame, so the width alone causes the
    // refusal.
    EXPECT_FALSE(AddScanFrame({kFrameGreen, 8, 5, 5}, bytes.data(), 10, 1 << 20, image));
    EXPECT_FALSE(AddScanFrame({kFrameGray, 8, 4, 4}, bytes.data(), 8, 1 << 20, image));
    // The refused frames must leave the first frame's size in place.
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 2);
}

} // namespace
} // namespace nPlatform
