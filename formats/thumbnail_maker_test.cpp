/*
 * Exercises MakeThumbnail on real files written to a temporary folder, covering the three ways it
 * can answer: refusal, the preview stored in the file, and a decoded picture scaled down or up.
 * The fixture registers the image formats and empties the file info cache around each test, and
 * Make wraps the result so that it is freed. Colours and sizes are chosen so that the expected
 * pixels tell which route was taken.
 */
#include "formats/thumbnail_maker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/codecs/png_file.h"
#include "formats/deep_file.h"
#include "formats/internal/file_test_support.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// A clip content form holding only its stored preview: w x h pixels of red x, green y, blue 9.
std::vector<uint8_t> ThumbnailMakerClipForm(int32_t w, int32_t h) {
    // Width and height go high byte first, followed by two zero bytes and the pixels, the same
    // layout that WriteThumbnailChunkToFile produces.
    std::vector<uint8_t> payload = {uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 8), uint8_t(h), 0, 0};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            payload.insert(payload.end(), {uint8_t(x), uint8_t(y), 9});
    // Padding is needed when w x h is odd; 3 x 2 gives 6 + 18 = 24 bytes and needs none.
    if (payload.size() % 2 != 0)
        payload.push_back(0);
    const uint32_t chunk = uint32_t(payload.size());
    // The form size covers the 4-byte form type, the chunk's 8-byte head and the payload, but not
    // its own first 8 bytes: for 3 x 2 that is 4 + 8 + 24 = 36 in a file of 44 bytes.
    const uint32_t form = 4 + 8 + chunk;
    std::vector<uint8_t> bytes = {'F',
                                  'O',
                                  'R',
                                  'M',
                                  uint8_t(form >> 24),
                                  uint8_t(form >> 16),
                                  uint8_t(form >> 8),
                                  uint8_t(form),
                                  'C',
                                  'R',
                                  'V',
                                  'P',
                                  'X',
                                  'S',
                                  '2',
                                  '4',
                                  uint8_t(chunk >> 24),
                                  uint8_t(chunk >> 16),
                                  uint8_t(chunk >> 8),
                                  uint8_t(chunk)};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

class ThumbnailMakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterImageFormats();
        // The cache outlives a single test, so it is emptied here and again in TearDown to keep
        // file facts from passing between tests.
        ClearImageFileInfoCache();
    }
    void TearDown() override { ClearImageFileInfoCache(); }

    std::unique_ptr<cRGBABlock> Make(const std::string& name, int32_t frame) {
        return std::unique_ptr<cRGBABlock>(MakeThumbnail(PathOf(mFolder / name), frame));
    }

    // GoogleTest builds a new fixture object for each test, so each one works in its own folder.
    cTempFolder mFolder;
};

// The same valid clip bytes are written under each name, so the extension alone decides the
// outcome. The mixed-case names show that letter case does not matter, and walk.crvs shows that an
// unlisted extension is still looked into.
TEST_F(ThumbnailMakerTest, ExtensionsThatNeverHoldPicturesGiveNothing) {
    const std::vector<uint8_t> clip = ThumbnailMakerClipForm(3, 2);
    struct cCase {
        const char* name;
        bool made;
    };
    const cCase cases[] = {
        {"walk.crv", true}, {"walk.TXT", false},  {"walk.txt", false}, {"walk.Cpp", false},
        {"walk.o", false},  {"walk.html", false}, {"walk.zip", false}, {"walk.crvs", true},
    };
    for (const cCase& c : cases) {
        PutFile(mFolder / c.name, clip);
        const std::unique_ptr<cRGBABlock> thumbnail = Make(c.name, 0);
        ASSERT_EQ(thumbnail != nullptr, c.made) << c.name;
        if (!c.made)
            continue;
        // The preview stored in the file, as stored.
        EXPECT_EQ(thumbnail->Width(), 3) << c.name;
        EXPECT_EQ(thumbnail->Height(), 2) << c.name;
        // Pixel initialisers run blue, green, red, alpha: at x 2, y 1 the form stores red 2, green
        // 1, blue 9, which reads back as {9, 1, 2, 255}.
        EXPECT_EQ(thumbnail->At(2, 1), (cRGBAPixel{9, 1, 2, 255})) << c.name;
    }
    // The png extension is not on the list, so null here comes from the contents, and for the next
    // name from the absent file.
    PutFile(mFolder / "noise.png", std::vector<uint8_t>(64, 0x5a));
    EXPECT_EQ(Make("noise.png", 0), nullptr);
    EXPECT_EQ(Make("missing.png", 0), nullptr);
}

TEST_F(ThumbnailMakerTest, DecodedPicturesAreScaledToFit128) {
    struct cCase {
        int32_t width, height, thumbnailWidth, thumbnailHeight;
    };
    // The longer side becomes 128 and the other follows in proportion, rounded down: 3 x 1 is
    // enlarged to 128 x 42, since 128 / 3 is 42.67.
    const cCase cases[] = {{300, 150, 128, 64}, {150, 300, 64, 128}, {3, 1, 128, 42}, {128, 128, 128, 128}};
    for (const cCase& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        cRGBABlock image(c.width, c.height);
        // Left half red, right half blue.
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                image.At(x, y) = x < c.width / 2 ? cRGBAPixel{0, 0, 200, 255} : cRGBAPixel{200, 0, 0, 255};
        ASSERT_EQ(SavePng32(PathOf(mFolder / name), &image, 6), 1) << name;
        const std::unique_ptr<cRGBABlock> thumbnail = Make(name, 0);
        ASSERT_NE(thumbnail, nullptr) << name;
        EXPECT_EQ(thumbnail->Width(), c.thumbnailWidth) << name;
        EXPECT_EQ(thumbnail->Height(), c.thumbnailHeight) << name;
        // The corners lie away from the border between red and blue, so their colours must survive
        // scaling exactly.
        EXPECT_EQ(thumbnail->At(0, 0), image.At(0, 0)) << name;
        EXPECT_EQ(thumbnail->At(thumbnail->Width() - 1, thumbnail->Height() - 1), image.At(c.width - 1, c.height - 1))
            << name;
    }
}

TEST_F(ThumbnailMakerTest, AnimationsGiveTheStoredPreviewAtFrame0AndTheDecodedFrameLater) {
    // Read as little-endian bytes, 0xff00c800 is blue 0, green 200, red 0, alpha 255, and
    // 0xff0000c8 is blue 200 with the same alpha.
    const uint32_t green = 0xff00c800, blue = 0xff0000c8;
    cRGBABlock first(200, 100), second(200, 100);
    first.Fill(&green);
    second.Fill(&blue);
    const std::string path = mFolder / "anim.dip";
    cDeepWriter* writer = OpenDeepWriter(path.c_str(), &first, 24.0, 32);
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(WriteDeepFrame(writer, &first), 1);
    ASSERT_EQ(WriteDeepFrame(writer, &second), 1);
    // The file must be finished before Make opens it.
    ASSERT_EQ(CloseDeepWriter(writer), 1);

    const std::unique_ptr<cRGBABlock> stored = Make("anim.dip", 0);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Width(), 128);
    EXPECT_EQ(stored->Height(), 64);
    EXPECT_EQ(stored->At(60, 30), (cRGBAPixel{0, 200, 0, 255}));

    // Frame 1 skips the stored preview. Blue proves that the second frame was decoded, because
    // both the preview and the first frame are green.
    const std::unique_ptr<cRGBABlock> later = Make("anim.dip", 1);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->Width(), 128);
    EXPECT_EQ(later->Height(), 64);
    EXPECT_EQ(later->At(60, 30), (cRGBAPixel{200, 0, 0, 255}));
}

} // namespace
