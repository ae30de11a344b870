/*
 * Drives the mirror, spare swap and acquired-image operations through the toolkit's entry points
 * on a small 8 x 6 clip and compares pixels before and after. The fixture installs a recording set
 * of tool hooks, so the tests can also check which flushes and dirty rectangles an operation asked
 * for. Hooks, seams, acquire mode and spare image are shared program state: set-up puts them in
 * place before a test and tear-down resets them, so tests don't affect each other. Placing into
 * layers is answered by a stub that accepts each request and counts it.
 */
#include "app/current_image_ops.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/shared_state.h"
#include "app/tool_seams.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "gui/event_routing.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"

namespace {

// Records what the operations ask of the tool framework.
class cCurrentImageOpsRecordingTools : public nToolFramework::cToolFrameworkHooks {
public:
    void ToolContextChanged(uint32_t reason) override { reasons.push_back(reason); }
    void AddMainDirtyRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override {
        dirty.push_back({x0, y0, x1, y1});
    }
    std::vector<uint32_t> reasons;
    std::vector<std::vector<int32_t>> dirty;
};

// Placing into layers with the layer editing answered by the test.
class cAcceptingAcquire : public cAcquireSeams {
public:
    // The comma expression counts the call and then answers true, so a chain of requests joined by
    // && runs to its end.
    bool MakeCurrentLayerAnimation() override { return ++calls, true; }
    bool InsertImageAtCurrentFrame() override { return ++calls, true; }
    bool NewLayerFromDefaultPreset() override { return ++calls, true; }
    bool NewStoryboardDrawing() override { return ++calls, true; }
    int32_t calls = 0;
};

// Packs alpha, red, green and blue from the high byte down, so opaque red gives 0xffff0000. Alpha
// is included, which keeps a cleared pixel (0) distinct from opaque black.
uint32_t Value(const cRGBAPixel& pixel) {
    return uint32_t(pixel.b) | uint32_t(pixel.g) << 8 | uint32_t(pixel.r) << 16 | uint32_t(pixel.a) << 24;
}

// Every pixel opaque and different: blue the column, green the row.
void FillCoordinates(cRGBABlock& image) {
    // Coordinates are cut to 8 bits: rows stay distinct up to row 36 (36 * 7 = 252) and columns up
    // to 255.
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.At(x, y) = cRGBAPixel{uint8_t(x), uint8_t(y * 7), 0, 255};
}

// Returns a copy in row order, pixel (x, y) at index y * width + x, so it is unaffected by later
// changes to the image.
std::vector<uint32_t> Pixels(const cRGBABlock& image) {
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            pixels.push_back(Value(image.At(x, y)));
    return pixels;
}

class CurrentImageOpsTest : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        nToolFramework::InstallHooks(&mTools);
        InstallCurrentImageOperations();
        mDocument = NewDocument(8, 6);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
        ASSERT_NE(GetCurrentImage(), nullptr);
        // Without a spare image left over, the first swap of a test has to make one.
        ReplaceSpareImage(nullptr);
    }
    void TearDown() override {
        ReplaceSpareImage(nullptr);
        // An installed stub may be a local of the test body, so the pointer to it must be dropped
        // before another test places an image.
        InstallAcquireSeams(nullptr);
        SetAcquireMode(0);
        nToolFramework::InstallHooks(nullptr);
        ResetToolkitSeams();
        cProjectTest::TearDown();
    }
    cCurrentImageOpsRecordingTools mTools;
    cStoryboard* mDocument = nullptr;
};

TEST_F(CurrentImageOpsTest, FlipsMirrorTheCurrentImageBetweenTwoFlushes) {
    cRGBABlock& image = *GetCurrentImage();
    FillCoordinates(image);
    FlipCurrentImageHorizontal();
    // Column 0 now holds what was in column 7. The vertical flip below then brings row 5 to the
    // top, with green 5 * 7 = 35.
    EXPECT_EQ(image.At(0, 0).b, 7);
    EXPECT_EQ(image.At(7, 5).b, 0);
    EXPECT_EQ(image.At(7, 5).g, 35);
    FlipCurrentImageVertical();
    EXPECT_EQ(image.At(0, 0).g, 35);
    EXPECT_EQ(image.At(0, 0).b, 7);
    // Each flip flushes with reason 0 before mirroring and again at its end. The dirty rectangle's
    // right and bottom are the width and height, not the last pixel.
    EXPECT_EQ(mTools.reasons, (std::vector<uint32_t>{0, 0, 0, 0}));
    EXPECT_EQ(mTools.dirty, (std::vector<std::vector<int32_t>>{{0, 0, 8, 6}, {0, 0, 8, 6}}));
}

TEST_F(CurrentImageOpsTest, AnInterlacedClipMirrorsOnlyTheSelectedFields) {
    // Field order and field selection -> which rows change (odd, even).
    struct cCase {
        int32_t fieldOrder;
        int32_t selection;
        bool oddRowsChange;
        bool evenRowsChange;
    };
    cMultiProject* clip = GetCurrentProject();
    // The odd rows are mirrored when selection and field order are equal, the even rows when they
    // differ; selection 0 takes both.
    for (const cCase& c : {cCase{1, 1, true, false}, cCase{1, 2, false, true}, cCase{2, 1, false, true},
                           cCase{2, 2, true, false}, cCase{1, 0, true, true}}) {
        clip->mFieldOrder = c.fieldOrder;
        clip->mFieldDisplayMode = c.selection;
        cRGBABlock& image = *GetCurrentImage();
        FillCoordinates(image);
        // The field-wise flip reads the stored copy and not the current image, so both need the
        // same pattern, refilled for each case.
        FillCoordinates(*GetSavedCurrentImage());
        const std::vector<uint32_t> before = Pixels(image);
        FlipCurrentImageVertical();
        const std::vector<uint32_t> after = Pixels(image);
        bool oddChanged = false;
        bool evenChanged = false;
        for (int32_t y = 0; y < image.Height(); ++y)
            for (int32_t x = 0; x < image.Width(); ++x) {
                const size_t i = size_t(y * image.Width() + x);
                if (before[i] != after[i])
                    (y % 2 == 1 ? oddChanged : evenChanged) = true;
            }
        EXPECT_EQ(oddChanged, c.oddRowsChange) << c.fieldOrder << "/" << c.selection;
        EXPECT_EQ(evenChanged, c.evenRowsChange) << c.fieldOrder << "/" << c.selection;
    }
}

TEST_F(CurrentImageOpsTest, SwappingTwiceGivesBothImagesBack) {
    cRGBABlock& image = *GetCurrentImage();
    FillCoordinates(image);
    const std::vector<uint32_t> painted = Pixels(image);
    // The first swap makes a cleared spare image of the clip's size.
    ASSERT_EQ(SwapSpareImage(), 0);
    ASSERT_NE(GetSpareImage(), nullptr);
    EXPECT_EQ(Pixels(*GetSpareImage()), painted);
    EXPECT_EQ(Pixels(image), std::vector<uint32_t>(painted.size(), 0));
    ASSERT_EQ(SwapSpareImage(), 0);
    EXPECT_EQ(Pixels(image), painted);
    EXPECT_EQ(mTools.reasons.size(), 4u);
}

TEST_F(CurrentImageOpsTest, AnAcquiredImagePlacedByModeAndIndex) {
    cRGBABlock scanned(4, 4);
    const cRGBAPixel red{0, 0, 255, 255};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            scanned.At(x, y) = red;

    // Mode 3 with index 0 opens a new document of the image's size holding the image.
    SetAcquireMode(3);
    // The fixture's own document is already open, so the count is compared relative to this value.
    const int32_t documents = CountOpenDocuments();
    PlaceAcquiredImage(&scanned, 0);
    ASSERT_EQ(CountOpenDocuments(), documents + 1);
    EXPECT_EQ(GetCurrentProject()->mWidth, 4);
    EXPECT_EQ(Value(GetCurrentImage()->At(3, 3)), Value(red));
    EXPECT_EQ(Value(GetSavedCurrentImage()->At(0, 0)), Value(red));

    // Back in the 8 x 6 clip, mode 0 with a later index places into a layer: without layer editing nothing happens;
    // with it the image is scaled into the centred 6 x 6 square over a cleared image.
    mDocument->Activate();
    SetAcquireMode(0);
    FillCoordinates(*GetCurrentImage());
    const std::vector<uint32_t> before = Pixels(*GetCurrentImage());
    // Index 1 turns mode 0 into the animation layer mode. The default seams refuse it before the
    // image is cleared, so the pixels stay as they were.
    PlaceAcquiredImage(&scanned, 1);
    EXPECT_EQ(Pixels(*GetCurrentImage()), before);
    cAcceptingAcquire acquire;
    InstallAcquireSeams(&acquire);
    PlaceAcquiredImage(&scanned, 1);
    // One call turns the layer into an animation layer and one inserts the image.
    EXPECT_EQ(acquire.calls, 2);
    // The 6 pixel wide result starts at x = (8 - 6) / 2 = 1 and covers columns 1 to 6. Columns 0
    // and 7 were opaque before, so 0 shows that they were cleared.
    EXPECT_EQ(Value(GetCurrentImage()->At(0, 3)), 0u);
    EXPECT_EQ(Value(GetCurrentImage()->At(7, 3)), 0u);
    EXPECT_EQ(Value(GetCurrentImage()->At(1, 0)), Value(red));
    EXPECT_EQ(Value(GetCurrentImage()->At(6, 5)), Value(red));
    // The stored copy receives the same scaled image as the current one.
    EXPECT_EQ(Value(GetSavedCurrentImage()->At(4, 2)), Value(red));
}

} // namespace
