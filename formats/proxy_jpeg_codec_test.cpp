/*
 * Stores images in JPEG proxy files and checks the coded strips from two sides: their headers
 * through the TurboJPEG API, and the picture drawn back through the proxy itself. The fixture
 * installs the codec before each test, because Store and Draw reach the JPEG code through the
 * installed hooks. Headers is the shared helper that turns a frame's strips into sizes and
 * subsampling.
 */
#include "formats/proxy_jpeg_codec.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "document/internal/image_store_test_support.h"
#include "document/proxy_file.h"
#include "foundation/disk_block_store.h"
#include "image/rgba_block.h"

namespace {

// Proxy strips coded by libjpeg-turbo: each strip a JPEG of its own rows in 4:2:0, read back by libjpeg-turbo itself.
class ProxyJpegStrips : public ::testing::Test {
protected:
    void SetUp() override { InstallProxyJpegCodec(); }
    // The hooks and the quality outlive a test, so both are put back here; the quality test would
    // otherwise leave 100 behind.
    void TearDown() override {
        nProxyFiles::InstallHooks(nullptr);
        SetProxyJPEGQuality(50);
    }
    cScopedDiskMap mDiskMap;
};

// Subsampling starts at -1 because 0 is a real value in TurboJPEG (4:4:4) and would hide a header
// that was not read.
struct cStripHeader {
    int width = 0, height = 0, subsampling = -1, size = 0;
};

std::vector<cStripHeader> Headers(cProxyFileJPEG& file, int32_t frame) {
    std::vector<cStripHeader> headers;
    tjhandle handle = tjInitDecompress();
    for (cDiskMapEntry* entry : file.GetStrips(frame)) {
        std::vector<uint8_t> bytes(size_t(cDiskMapEntry::Size(entry)));
        EXPECT_TRUE(cDiskMapEntry::Read(entry, bytes.data(), int32_t(bytes.size())));
        cStripHeader header;
        int colourspace = 0;
        EXPECT_EQ(tjDecompressHeader3(handle, bytes.data(), bytes.size(), &header.width, &header.height,
                                      &header.subsampling, &colourspace),
                  0);
        header.size = int(bytes.size());
        headers.push_back(header);
    }
    tjDestroy(handle);
    return headers;
}

TEST_F(ProxyJpegStrips, StripsAreJpegOfTheirRows) {
    // Strips hold 96 rows: 100 leaves a short strip of 4, 192 divides evenly and must not add an
    // empty third, and 5 fits in one short strip.
    struct {
        int32_t height;
        std::vector<int> rows;
    } cases[] = {{100, {96, 4}}, {192, {96, 96}}, {5, {5}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        cRGBABlock image(40, c.height);
        // Strips alternately red and blue: flat areas that JPEG keeps within a few levels, each in its own rows.
        for (int32_t y = 0; y < c.height; ++y) {
            const cRGBAPixel colour = (y / 96) % 2 == 0 ? cRGBAPixel{0, 0, 220, 255} : cRGBAPixel{200, 0, 0, 255};
            image.FillRect(0, y, 39, y, &colour);
        }
        cProxyFileJPEG file(40, c.height, 0, 1.0);
        ASSERT_TRUE(file.Store(0, image, cProxyFrameKey()));
        const std::vector<cStripHeader> headers = Headers(file, 0);
        ASSERT_EQ(headers.size(), c.rows.size());
        for (size_t s = 0; s < headers.size(); ++s) {
            EXPECT_EQ(headers[s].width, 40);
            EXPECT_EQ(headers[s].height, c.rows[s]);
            EXPECT_EQ(headers[s].subsampling, TJSAMP_420);
        }
        std::unique_ptr<cProxyFile::cProxyImage> proxy(file.GetImage(0));
        ASSERT_NE(proxy, nullptr);
        cRGBABlock shown(40, c.height);
        ASSERT_TRUE(proxy->Draw(&shown));
        // The first and last rows come from different strips when there are two. At height 100,
        // row 99 must be blue, so strips drawn in the wrong order would miss by far more than the
        // 12 levels allowed for coding loss.
        for (int32_t y : {0, c.height - 1}) {
            const cRGBAPixel expected = image.At(20, y);
            const cRGBAPixel got = shown.At(20, y);
            EXPECT_NEAR(got.r, expected.r, 12) << y;
            EXPECT_NEAR(got.b, expected.b, 12) << y;
            EXPECT_EQ(got.a, 255) << y;
        }
    }
}

// The quality setting reaches the coder unchanged at both ends of its range.
TEST_F(ProxyJpegStrips, QualityChangesTheCoding) {
    cRGBABlock image(64, 96);
    // Fixed-seed noise gives the same picture on each run, and its fine detail makes the coded
    // size depend strongly on quality. The unsigned state wraps on overflow by definition.
    uint32_t state = 12345;
    for (int32_t y = 0; y < 96; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            state = state * 214013 + 2531011;
            image.At(x, y) = cRGBAPixel{uint8_t(state >> 16), uint8_t(state >> 8), uint8_t(state >> 24), 255};
        }
    int sizes[2] = {0, 0};
    int index = 0;
    for (int32_t quality : {1, 100}) {
        SetProxyJPEGQuality(quality);
        cProxyFileJPEG file(64, 96, 0, 1.0);
        ASSERT_TRUE(file.Store(0, image, cProxyFrameKey()));
        // An image of 96 rows is a single strip, so strip 0 is the whole coded picture.
        sizes[index++] = Headers(file, 0).at(0).size;
    }
    EXPECT_LT(sizes[0] * 4, sizes[1]);
}

} // namespace
