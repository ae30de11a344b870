/*
 * Tests the tone curve, the per-pixel cleaning and the three operations, with fakes in place of
 * the driver, the layer composition and the render. The fakes are plain functions that reach their
 * state through gDriver, which the fixture points at its own record. A test installs the hooks,
 * lists its images, runs an operation and then compares the record and the pixels with what it
 * expects.
 */
#include "image/scan_cleaning.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/wide_string.h"
#include "image/compositing.h"
#include "image/internal/pixel_test_support.h"

namespace {

// A fake image-operation driver over a list of images, with records of what the operations asked for.
struct cFakeDriver {
    // Not owned: the tests keep the images as locals that outlive the run.
    std::vector<cRGBABlock*> images;
    // Set while a step runs and null again after the run, so FakeCurrentImage has an image to give
    // just during a step.
    cRGBABlock* current = nullptr;
    int32_t runs = 0;
    int32_t steps = 0;
    std::vector<std::vector<int32_t>> dirtyRects;
    int32_t curveSamples = 0;
    cRGBAPixel below{0, 0, 0, 0};
    std::vector<std::vector<int32_t>> renders;
    // The first source pixel is kept as a copy, because the source block is a local of the step
    // and is gone when the test checks it.
    uint32_t renderSourceWord = 0;
};
// The hooks are bare function pointers and cannot carry an object, so the fakes find theirs here.
// Valid between SetUp and TearDown.
cFakeDriver* gDriver = nullptr;

bool FakeRun(const cWString&, const cWString&, tImageOperationStep step, void* userData, int32_t) {
    if (gDriver->images.empty())
        return false;
    ++gDriver->runs;
    int32_t count = int32_t(gDriver->images.size());
    for (int32_t i = 0; i < count; ++i) {
        gDriver->current = gDriver->images[i];
        ++gDriver->steps;
        // A step that returns 0 ends the run early, yet the run still counts as done and returns
        // true.
        if (!step(i, count, userData))
            break;
    }
    gDriver->current = nullptr;
    return true;
}

cRGBABlock* FakeCurrentImage() {
    return gDriver->current;
}

void FakeDirtyRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    gDriver->dirtyRects.push_back({x0, y0, x1, y1});
}

// A rising curve, the mirror of the default: white stays opaque, black vanishes.
void FakeRisingCurve(uint16_t* table, int32_t count) {
    ++gDriver->curveSamples;
    // With 256 entries this is i x 257, from 0 at entry 0 to exactly 65535 at entry 255.
    for (int32_t i = 0; i < count; ++i)
        table[i] = uint16_t(i * 65535 / (count - 1));
}

void FakeComposeBelow(cRGBABlock* image) {
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            image->At(x, y) = gDriver->below;
}

void FakeManhattan(const cRGBABlock* source, cRGBABlock* input, cRGBABlock* output, int32_t s1, int32_t s2,
                   int32_t s3) {
    std::memcpy(&gDriver->renderSourceWord, &source->At(0, 0), 4);
    // Pointer identity is stored as 1 or 0, so one list comparison checks sizes, images and
    // settings together.
    gDriver->renders.push_back({source->Width(), source->Height(), input == gDriver->current ? 1 : 0,
                                output == gDriver->current ? 1 : 0, s1, s2, s3});
}

class ScanCleanerOperations : public ::testing::Test {
protected:
    void SetUp() override {
        gDriver = &mDriver;
        SetAddMainDirtyRectHook(FakeDirtyRect);
    }
    void TearDown() override {
        // The hooks go before gDriver is cleared, because the fakes use it without a null check.
        // Being global, they would otherwise stay in place for the next test.
        SetImageOperationHooks(cImageOperationHooks{});
        SetAddMainDirtyRectHook(nullptr);
        gDriver = nullptr;
    }
    // Without the curve hook, the cleaners use the default straight curve.
    void InstallDriver(bool withCurve) {
        cImageOperationHooks hooks;
        hooks.runCurrentImageOperation = FakeRun;
        hooks.currentImage = FakeCurrentImage;
        if (withCurve)
            hooks.sampleScanCleanerCurve = FakeRisingCurve;
        hooks.composeLayersBelowCurrent = FakeComposeBelow;
        hooks.runManhattanRender = FakeManhattan;
        SetImageOperationHooks(hooks);
    }
    cFakeDriver mDriver;
};

TEST(ScanCleanerCurve, DefaultIsTheMirroredStraightLine) {
    uint16_t curve[kScanCleanerCurveSize];
    BuildScanCleanerCurve(curve);
    EXPECT_EQ(curve[0], 65535);
    // 65535 x 128 / 256 is 32767.5 and rounds up.
    EXPECT_EQ(curve[128], 32768);
    EXPECT_EQ(curve[255], 256);
    for (int32_t i = 1; i < kScanCleanerCurveSize; ++i)
        ASSERT_LT(curve[i], curve[i - 1]) << i;
}

TEST(CleanScan, PixelsBecomeBlackWithAlphaFromTheirDarkness) {
    struct tCase {
        const char* name;
        cRGBAPixel pixel;
        cRGBAPixel expected;
    };
    // Pure green shows the weights: y = (2 x 255) >> 2 = 127, the curve entry there is 33023,
    // which scales to 128, and full alpha becomes 128. Mid grey has y = 128 and entry 32768, which
    // scales to 127.
    const tCase cases[] = {
        {"white paper vanishes", {255, 255, 255, 255}, {0, 0, 0, 0}},
        {"black line stays opaque", {0, 0, 0, 255}, {0, 0, 0, 255}},
        {"transparent stays 0", {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"mid grey", {128, 128, 128, 255}, {0, 0, 0, 127}},
        {"straight colour counts, green twice", {0, 255, 0, 255}, {0, 0, 0, 128}},
        {"translucent grey", {64, 64, 64, 128}, {0, 0, 0, 64}},
        {"translucent black keeps its alpha", {0, 0, 0, 90}, {0, 0, 0, 90}},
        // Colour above alpha (not premultiplied) has a straight colour far above 255: the last curve entry is used.
        {"colour above alpha reads within the curve", {255, 255, 255, 10}, {0, 0, 0, 0}},
    };
    for (const tCase& c : cases) {
        cRGBABlock image(1, 1);
        image.At(0, 0) = c.pixel;
        image.CleanScan();
        EXPECT_EQ(image.At(0, 0), c.expected) << c.name << ": " << PixelText(image.At(0, 0));
    }
    // An image without pixels has nothing to compare; the call just has to return.
    cRGBABlock empty(0, 0);
    empty.CleanScan();
}

TEST_F(ScanCleanerOperations, WithoutADriverNothingRuns) {
    cRGBABlock image(2, 2);
    image.At(1, 1) = {255, 255, 255, 255};
    mDriver.images = {&image};
    SetImageOperationHooks(cImageOperationHooks{}); // no driver installed
    EXPECT_FALSE(RunBasicScanCleaner());
    EXPECT_FALSE(RunFastScanCleaner());
    EXPECT_FALSE(RunManhattanOperation());
    // The white pixel would have vanished if a cleaner had run, so its survival shows that no step
    // touched the image.
    EXPECT_EQ(image.At(1, 1), (cRGBAPixel{255, 255, 255, 255}));
    EXPECT_TRUE(mDriver.dirtyRects.empty());
    // A driver with nothing to change answers false too.
    InstallDriver(false);
    // The driver is installed this time but its list is empty, so it returns false before the
    // first step.
    mDriver.images.clear();
    EXPECT_FALSE(RunBasicScanCleaner());
    EXPECT_EQ(mDriver.steps, 0);
}

TEST_F(ScanCleanerOperations, CleanersRunOverTheRangeAndMarkEachImageDirty) {
    struct tCase {
        const char* name;
        bool (*run)();
        int32_t curveSamplesForTwoImages;
    };
    // The basic cleaner builds its curve once per run, the fast one once per image.
    const tCase cases[] = {{"basic", RunBasicScanCleaner, 1}, {"fast", RunFastScanCleaner, 2}};
    for (const tCase& c : cases) {
        // Assigning a new record resets the counters between the cases and leaves gDriver valid,
        // since mDriver stays the same object.
        mDriver = cFakeDriver{};
        InstallDriver(true);
        cRGBABlock first(3, 2);
        cRGBABlock second(4, 5);
        first.At(0, 0) = {255, 255, 255, 255};
        // The last pixel of the 4 x 5 image, so the check fails if the walk over the pixels stops
        // early.
        second.At(3, 4) = {0, 0, 0, 255};
        mDriver.images = {&first, &second};
        EXPECT_TRUE(c.run()) << c.name;
        EXPECT_EQ(mDriver.steps, 2) << c.name;
        EXPECT_EQ(mDriver.curveSamples, c.curveSamplesForTwoImages) << c.name;
        // The installed rising curve keeps white opaque and removes black.
        EXPECT_EQ(first.At(0, 0), (cRGBAPixel{0, 0, 0, 255})) << c.name;
        EXPECT_EQ(second.At(3, 4), (cRGBAPixel{0, 0, 0, 0})) << c.name;
        // The right and bottom values equal the width and height, and the order shows that the
        // images were taken in list order.
        EXPECT_EQ(mDriver.dirtyRects, (std::vector<std::vector<int32_t>>{{0, 0, 3, 2}, {0, 0, 4, 5}})) << c.name;
    }
}

TEST_F(ScanCleanerOperations, ManhattanRendersFromTheLayersBelow) {
    InstallDriver(false);
    cRGBABlock image(6, 3);
    mDriver.images = {&image};
    mDriver.below = {1, 2, 3, 4};
    EXPECT_TRUE(RunManhattanOperation());
    // Source of the current image's size holding the layers below; the current image is input and output.
    EXPECT_EQ(mDriver.renders, (std::vector<std::vector<int32_t>>{{6, 3, 1, 1, 100, 1, 0}}));
    // The bytes b, g, r, a = 1, 2, 3, 4 read as one little-endian word, with alpha in the top
    // byte.
    EXPECT_EQ(mDriver.renderSourceWord, 0x04030201u);
}

} // namespace
