// The Dust cleaner on small drawn scenes: background by transparency or by paper colour, specks up to the speck size
// removed (8-connected regions), the settings saved with a stack and an animated tolerance.
#include "effects/filters/dust_cleaner_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"

namespace {

using nFilterStack::cFSFDustCleaner;

constexpr int32_t kDustW = 24;
constexpr int32_t kDustH = 12;

struct cDustRect {
    int32_t x0, y0, x1, y1; // inclusive
};

// The solid shapes: a 3 x 3 block (9 pixels), a 2 x 4 block (8 pixels), and two 3 x 2 blocks (6 pixels each) that
// touch only at a corner.
const cDustRect kNine = {2, 2, 4, 4};
const cDustRect kEight = {8, 2, 9, 5};
const cDustRect kCornerA = {14, 2, 16, 3};
const cDustRect kCornerB = {17, 4, 19, 5};

bool DustInside(const cDustRect& r, int32_t x, int32_t y) { return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1; }

// Solid shapes of the ink colour over a ground; one pixel of the 3 x 3 block takes the alpha given.
cRGBABlock* DustScene(cRGBAPixel ground, cRGBAPixel ink, uint8_t oddAlpha) {
    auto* image = new cRGBABlock(kDustW, kDustH);
    for (int32_t y = 0; y < kDustH; ++y)
        for (int32_t x = 0; x < kDustW; ++x) {
            const bool solid = DustInside(kNine, x, y) || DustInside(kEight, x, y) || DustInside(kCornerA, x, y) ||
                               DustInside(kCornerB, x, y);
            image->At(x, y) = solid ? ink : ground;
        }
    image->At(3, 3) = cRGBAPixel{0, 0, 0, oddAlpha};
    return image;
}

std::vector<cRGBAPixel> DustRender(cFSFDustCleaner& filter, const cRGBABlock& source, int32_t frame = 0) {
    cRGBABlock destination(kDustW, kDustH);
    cFilterRenderContext context(kDustW, kDustH, 25.0, 1.0, 0, 0, 10, frame, 1.0, false);
    filter.SetTime(frame);
    filter.Render(const_cast<cRGBABlock*>(&source), &destination, context);
    return std::vector<cRGBAPixel>(destination.Pixels(), destination.Pixels() + kDustW * kDustH);
}

TEST(DustCleanerFilter, IsRegisteredUnderItsNameWithItsDefaults) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFDustCleaner::StaticClassAUID()), cWString(u"DustCleaner"));
    EXPECT_EQ(cFSFDustCleaner::StaticClassAUID().ToString(), cWString(u"4717830f-431c-4b39-82df-718422cb9424"));
    EXPECT_EQ(cFSFDustCleaner::StaticBinAUID().ToString(), cWString(u"fd6d3c32-055a-4bb4-ab1b-14f8efe53e15"));
    cFSFDustCleaner filter(nullptr);
    EXPECT_FALSE(filter.IsInPlace());
    // The mode (holding both groups) and the speck size are the filter's own parameters.
    ASSERT_EQ(filter.ParameterCount(), 2);
    EXPECT_EQ(filter.Mode()->ChildCount(), 2);
    EXPECT_EQ(filter.Mode()->Value(), cFSFDustCleaner::kByTransparency);
    EXPECT_EQ(filter.AlphaThreshold()->Value(), 0.1);
    EXPECT_EQ(filter.Tolerance()->Value(), 0.1);
    EXPECT_EQ(filter.SpeckSize()->Value(), 8);
    EXPECT_EQ(filter.PaperColour()->Value(), (cRGBAPixel{255, 255, 255, 255}));
}

TEST(DustCleanerFilter, BackgroundAndSpecksBecomeTheReplacement) {
    const cRGBAPixel clear = {0, 0, 0, 0};
    const cRGBAPixel white = {255, 255, 255, 255};
    const cRGBAPixel ink = {10, 10, 10, 255};
    const cRGBAPixel faint = {20, 20, 20, 25};      // below 0.1 x 255 = 25.5: background
    const cRGBAPixel paperish = {230, 230, 230, 255}; // lightness 230: within 0.1 of white paper
    struct cCase {
        const char* name;
        int32_t mode;
        double tolerance;
        int32_t speck;
        cRGBAPixel ground;
        uint8_t oddAlpha;
        // What becomes of the ground, the 3 x 3 block, the 8-pixel block and the corner pair (true: replaced).
        bool ground_, nine, eight, corners;
        cRGBAPixel replacement;
    };
    const cCase cases[] = {
        // Alpha 26 is solid (26 >= 25.5): the 3 x 3 block keeps its 9 pixels and stays.
        {"transparency, specks of 8", 0, 0.1, 8, faint, 26, true, false, true, false, clear},
        // Alpha 25 is background: the block is down to 8 pixels and goes.
        {"transparency, a hole in the block", 0, 0.1, 8, faint, 25, true, true, true, false, clear},
        // The corner pair is one region of 12 pixels: with specks of 11 it stays, with 12 it goes.
        {"corner pair is one region", 0, 0.1, 11, faint, 255, true, true, true, false, clear},
        {"corner pair within the speck size", 0, 0.1, 12, faint, 255, true, true, true, true, clear},
        {"every region up to 1000", 0, 0.1, 1000, faint, 255, true, true, true, true, clear},
        // Paper mode: light ground becomes the paper colour, dark specks too.
        {"paper, specks of 8", 1, 0.1, 8, paperish, 255, true, false, true, false, white},
        // Tolerance 0: nothing is background, so the ground joins the shapes into one large solid region and
        // nothing goes.
        {"paper, tolerance 0", 1, 0.0, 8, paperish, 255, false, false, false, false, white},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<cRGBABlock> scene(DustScene(c.ground, ink, c.oddAlpha));
        cFSFDustCleaner filter(nullptr);
        filter.Mode()->SetValue(c.mode);
        filter.Tolerance()->SetValue(c.tolerance);
        filter.SpeckSize()->SetValue(c.speck);
        const std::vector<cRGBAPixel> out = DustRender(filter, *scene);
        for (int32_t y = 0; y < kDustH; ++y)
            for (int32_t x = 0; x < kDustW; ++x) {
                bool replaced = c.ground_;
                if (DustInside(kNine, x, y))
                    replaced = c.nine || (c.oddAlpha < 26 && x == 3 && y == 3 && c.mode == 0);
                else if (DustInside(kEight, x, y))
                    replaced = c.eight;
                else if (DustInside(kCornerA, x, y) || DustInside(kCornerB, x, y))
                    replaced = c.corners;
                const cRGBAPixel expected = replaced ? c.replacement : scene->At(x, y);
                ASSERT_EQ(out[size_t(y * kDustW + x)], expected) << x << "," << y;
            }
    }
}

TEST(DustCleanerFilter, LightnessIsOfTheStraightColour) {
    EXPECT_EQ(cFSFDustCleaner::Lightness({0, 0, 0, 0}), 0);
    EXPECT_EQ(cFSFDustCleaner::Lightness({255, 255, 255, 255}), 255);
    EXPECT_EQ(cFSFDustCleaner::Lightness({60, 120, 30, 255}), (3 * 120 + 2 * 30 + 60) / 6);
    // Half-transparent (128) mid grey 64 reads as 64 x 255 / 128 = 127.
    EXPECT_EQ(cFSFDustCleaner::Lightness({64, 64, 64, 128}), 127);
}

TEST(DustCleanerFilter, SettingsComeBackFromASavedStackAndAKeyedToleranceIsBetweenItsKeys) {
    RegisterBuiltinFilters();
    cFilterStack saved(cWString(u"saved"));
    auto* filter = new cFSFDustCleaner(&saved);
    saved.AddFilter(filter);
    filter->Mode()->SetValue(cFSFDustCleaner::kByPaperColour);
    const cRGBAPixel cream = {200, 240, 250, 255};
    filter->PaperColour()->SetValue(cream);
    filter->SpeckSize()->SetValue(20);
    filter->AlphaThreshold()->SetValue(0.4);
    filter->KeyList()->SetTime(0, false);
    filter->Tolerance()->SetValue(0.0);
    filter->Tolerance()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Tolerance()->SetValue(0.2);
    ASSERT_EQ(filter->Tolerance()->KeyCount(), 2);

    cConfigFile file;
    const cWString section(u"Stack");
    ASSERT_TRUE(saved.Save(file, section, cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    ASSERT_TRUE(loaded.Load(file, section, cFilePath(cWString(u"/tmp")), false, true));
    ASSERT_EQ(loaded.FilterCount(), 1);
    auto* read = dynamic_cast<cFSFDustCleaner*>(loaded.FilterAt(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Mode()->Value(), cFSFDustCleaner::kByPaperColour);
    EXPECT_EQ(read->PaperColour()->Value(), cream);
    EXPECT_EQ(read->SpeckSize()->Value(), 20);
    EXPECT_EQ(read->AlphaThreshold()->Value(), 0.4);
    EXPECT_EQ(read->Tolerance()->KeyCount(), 2);

    // Halfway the tolerance lies between the keys, and the frame is what that tolerance gives.
    const double between = read->Tolerance()->ValueAt(5);
    EXPECT_GT(between, 0.0);
    EXPECT_LT(between, 0.2);
    std::unique_ptr<cRGBABlock> scene(DustScene({215, 235, 245, 255}, {10, 10, 10, 255}, 255));
    cFSFDustCleaner fixed(nullptr);
    fixed.Mode()->SetValue(cFSFDustCleaner::kByPaperColour);
    fixed.PaperColour()->SetValue(cream);
    fixed.SpeckSize()->SetValue(20);
    fixed.Tolerance()->SetValue(between);
    EXPECT_EQ(DustRender(*read, *scene, 5), DustRender(fixed, *scene));
    // The scene's ground (lightness 235 against the cream's 236) is background at frame 10, not at frame 0.
    EXPECT_NE(DustRender(*read, *scene, 0), DustRender(*read, *scene, 10));

    // Reset brings the defaults back.
    read->Reset();
    EXPECT_EQ(read->Mode()->Value(), cFSFDustCleaner::kByTransparency);
    EXPECT_EQ(read->SpeckSize()->Value(), 8);
    EXPECT_EQ(read->PaperColour()->Value(), (cRGBAPixel{255, 255, 255, 255}));
}

} // namespace
