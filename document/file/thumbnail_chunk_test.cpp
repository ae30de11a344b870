/*
 * Checks the chunk bytes by sending small images through the writers and reading the result back.
 * One helper collects the output of the file object, another that of a real temporary file, and
 * ChunkBig decodes the header numbers. The fixture opens a document and clears the background mode
 * of its clip, so a test sees plain stored colours unless it sets a mode itself.
 */
#include "document/file/thumbnail_chunk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/multi_project.h"
#include "foundation/file.h"
#include "image/rgba_block.h"

namespace {

using tChunkBytes = std::vector<uint8_t>;

tChunkBytes ChunkThroughFileObject(const cRGBABlock& image) {
    cFileMemory file;
    EXPECT_TRUE(WriteThumbnailChunkToFile(&file, &image));
    EXPECT_EQ(file.Close(), 0);
    const auto* data = static_cast<const uint8_t*>(file.GetData());
    return tChunkBytes(data, data + file.Size());
}

// mkstemp replaces the X's in place, hence the writable array. The seek to the end yields the
// file's size, and pread then reads from offset 0 regardless of the position the seek left behind.
tChunkBytes ChunkThroughDescriptor(const cRGBABlock& image) {
    char name[] = "/tmp/thumbnail_chunk_XXXXXX";
    const int descriptor = mkstemp(name);
    EXPECT_GE(descriptor, 0);
    EXPECT_TRUE(WriteThumbnailChunk(descriptor, &image));
    tChunkBytes bytes(size_t(lseek(descriptor, 0, SEEK_END)));
    EXPECT_EQ(pread(descriptor, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    close(descriptor);
    unlink(name);
    return bytes;
}

// Reads `count` bytes, high byte first; up to four fit the result. The bytes 0, 0, 0, 16 give 16.
uint32_t ChunkBig(const tChunkBytes& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[at + size_t(i)];
    return value;
}

class ThumbnailChunkTest : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(32, 32, u"thumbnail");
        // Clears just the mode bits and leaves the clip's other background flags alone.
        mClip->mBackgroundFlags &= ~cMultiProject::kBackgroundModeMask;
    }
};

TEST_F(ThumbnailChunkTest, ThreePixelsByteForByteThroughBothWriters) {
    cRGBABlock image(3, 1);
    // The pixel's members are listed blue, green, red, alpha, so {3, 2, 1, 255} leaves the writer
    // as 1, 2, 3.
    image.At(0, 0) = cRGBAPixel{3, 2, 1, 255};
    image.At(1, 0) = cRGBAPixel{6, 5, 4, 255};
    // Premultiplied colour goes out as stored, alpha dropped.
    image.At(2, 0) = cRGBAPixel{9, 8, 7, 100};
    // Size 16 is 6 bytes of dimensions and zeros, 9 of colour and the final padding 0, since 15 is
    // odd.
    const tChunkBytes expected = {'X', 'S', '2', '4', 0, 0, 0, 16, 0, 3, 0, 1, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    EXPECT_EQ(ChunkThroughFileObject(image), expected);
    EXPECT_EQ(ChunkThroughDescriptor(image), expected);
}

TEST_F(ThumbnailChunkTest, PreviewFitsInto128WithTheAspectKept) {
    struct cCase {
        int32_t width, height, previewWidth, previewHeight;
    };
    // The shorter side is rounded down but never below 1: 256 * 128 / 257 is about 127.5 and gives
    // 127, while 1000 x 1 would give 0.128 and gets 1.
    const cCase cases[] = {
        {300, 150, 128, 64}, {150, 300, 64, 128}, {128, 128, 128, 128}, {129, 128, 128, 127},
        {1000, 1, 128, 1},   {1, 1000, 1, 128},   {2, 3, 2, 3},         {257, 256, 128, 127},
    };
    for (const cCase& c : cases) {
        cRGBABlock image(c.width, c.height);
        const uint32_t colour = 0xff3c3228; // red 60, green 50, blue 40
        image.Fill(&colour);
        const tChunkBytes bytes = ChunkThroughFileObject(image);
        const std::string label = std::to_string(c.width) + " x " + std::to_string(c.height);
        // An assertion that ends the test, because the checks below index into the 8 header and 6
        // dimension bytes.
        ASSERT_GE(bytes.size(), 14u) << label;
        EXPECT_EQ(ChunkBig(bytes, 8, 2), uint32_t(c.previewWidth)) << label;
        EXPECT_EQ(ChunkBig(bytes, 10, 2), uint32_t(c.previewHeight)) << label;
        const uint32_t pixels = uint32_t(c.previewWidth * c.previewHeight);
        // 3 * (pixels + 2) is the 6 leading bytes plus the colours; adding 1 and clearing the
        // lowest bit rounds up to even. For 2 x 3 that is 24, which stays 24.
        EXPECT_EQ(ChunkBig(bytes, 4, 4), (3 * (pixels + 2) + 1) & ~1u) << label;
        EXPECT_EQ(bytes.size(), 8 + size_t(ChunkBig(bytes, 4, 4))) << label;
        // An even colour is kept by every reduction.
        EXPECT_EQ(tChunkBytes(bytes.begin() + 14, bytes.begin() + 17), (tChunkBytes{60, 50, 40})) << label;
    }
}

TEST_F(ThumbnailChunkTest, TheCurrentClipsBackgroundIsLaidBehind) {
    // 40 transparent pixels, then one half-covered red one (premultiplied).
    cRGBABlock image(41, 1);
    image.At(40, 0) = cRGBAPixel{0, 0, 128, 128};
    mClip->mBackgroundColor1 = 0xff102030;
    mClip->mBackgroundColor2 = 0xff405060;
    struct cCase {
        const char* what;
        uint32_t mode;
        tChunkBytes first, seventeenth, last; // red, green, blue of pixels 0, 16 and 40
    };
    // The half-covered red pixel lets about half of the background through: 128 + 16 * 127 / 255
    // is about 136, and 32 and 48 become 16 and 24. The checkerboard values fit squares 16 pixels
    // wide: pixel 16 shows the second colour, pixel 40 the first again.
    const cCase cases[] = {
        {"no background", 0, {0, 0, 0}, {0, 0, 0}, {128, 0, 0}},
        {"plain colour", cMultiProject::kBackgroundPlain, {0x10, 0x20, 0x30}, {0x10, 0x20, 0x30}, {136, 16, 24}},
        {"checkerboard", cMultiProject::kBackgroundChecker, {0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {136, 16, 24}},
    };
    for (const cCase& c : cases) {
        mClip->mBackgroundFlags = (mClip->mBackgroundFlags & ~cMultiProject::kBackgroundModeMask) | c.mode;
        const tChunkBytes bytes = ChunkThroughFileObject(image);
        ASSERT_EQ(bytes.size(), 14u + 3 * 41 + 1) << c.what;
        EXPECT_EQ(tChunkBytes(bytes.begin() + 14, bytes.begin() + 17), c.first) << c.what;
        // Three bytes a pixel put pixel 16 at offset 48 and pixel 40 at offset 120 behind the 14
        // leading bytes.
        EXPECT_EQ(tChunkBytes(bytes.begin() + 14 + 48, bytes.begin() + 14 + 51), c.seventeenth) << c.what;
        const tChunkBytes last(bytes.begin() + 14 + 120, bytes.begin() + 14 + 123);
        // A tolerance of 1 leaves room for the rounding of the blend.
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(last[k], c.last[k], 1) << c.what << " channel " << k;
    }
    // The image handed in keeps its pixels.
    EXPECT_EQ(image.At(0, 0), (cRGBAPixel{0, 0, 0, 0}));
}

} // namespace
