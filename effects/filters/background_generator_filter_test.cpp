// The Background generator: the three gradient kinds probed against hand-worked values, transparent colours, an
// unknown kind, field rendering, the settings saved with a stack and an animated colour.
#include "effects/filters/background_generator_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"

namespace {

using nFilterStack::cFSFBackgroundGenerator;

constexpr int32_t kGradientW = 8;
constexpr int32_t kGradientH = 4;

// Renders the filter over a transparent image (the default mode, Color, then gives the gradient itself) or the image
// given.
cRGBABlock* RenderGradient(cFSFBackgroundGenerator& filter, double frame = 0, int32_t fieldMode = 0,
                           const cRGBAPixel* fill = nullptr) {
    auto* image = new cRGBABlock(kGradientW, kGradientH);
    if (fill != nullptr)
        for (int32_t y = 0; y < kGradientH; ++y)
            for (int32_t x = 0; x < kGradientW; ++x)
                image->At(x, y) = *fill;
    cFilterRenderContext context(kGradientW, kGradientH, 25.0, 1.0, fieldMode, 0, 10, int32_t(frame), 1.0, false);
    filter.SetTime(frame);
    filter.RenderInPlace(image, context);
    return image;
}

TEST(BackgroundGeneratorFilter, IsRegisteredUnderItsNameWithItsDefaults) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFBackgroundGenerator::StaticClassAUID()), cWString(u"BackgroundGenerator"));
    EXPECT_EQ(cFSFBackgroundGenerator::StaticClassAUID().ToString(),
              cWString(u"328d5326-bc40-11d7-9ea9-00105aafaaab"));
    EXPECT_EQ(cFSFBackgroundGenerator::StaticBinAUID().ToString(), cWString(u"32ac25ee-bc40-11d7-8822-00105aafaaab"));
    cFSFBackgroundGenerator filter(nullptr);
    EXPECT_TRUE(filter.IsInPlace());
    ASSERT_EQ(filter.ParameterCount(), 2);
    EXPECT_EQ(filter.Kind()->ChildCount(), 3);
    EXPECT_EQ(filter.BlendingMode()->Value(), kBlendColor);
    const cRGBAPixel red = {0, 0, 255, 255}, green = {0, 255, 0, 255}, blue = {255, 0, 0, 255},
                     yellow = {0, 255, 255, 255};
    const cRGBAPixel defaults[8] = {red, green, red, green, red, green, blue, yellow};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(filter.Colour(i)->Value(), defaults[i]) << i;
}

TEST(BackgroundGeneratorFilter, GradientsReachTheirColoursOneStepShort) {
    struct cProbe {
        int32_t x, y;
        cRGBAPixel expected;
    };
    struct cCase {
        const char* name;
        int32_t kind;
        std::vector<std::pair<int32_t, cRGBAPixel>> colours; // parameter index, straight colour
        std::vector<cProbe> probes;
    };
    const std::vector<cCase> cases = {
        // Top red to bottom green over 4 rows: v = 0, 64, 128, 192. Row 3: red 255 + (-255 x 192 >> 8) = 63, green
        // 255 x 192 >> 8 = 191.
        {"top to bottom", 0, {}, {{0, 0, {0, 0, 255, 255}}, {7, 0, {0, 0, 255, 255}}, {3, 3, {0, 191, 63, 255}}}},
        // Left red to right green over 8 columns: u = 128 at x = 4 gives 127 and 127; u = 224 at x = 7 gives 31 and 223.
        {"left to right", 1, {}, {{0, 2, {0, 0, 255, 255}}, {4, 1, {0, 127, 127, 255}}, {7, 3, {0, 223, 31, 255}}}},
        // Four corners: top left red, top right green, bottom right blue, bottom left yellow. At (4, 2), u = v = 128:
        // top row 127/127/0, bottom row blue 127, green 127, red 127 (yellow to blue); then halfway between them.
        {"four corners", 2, {}, {{0, 0, {0, 0, 255, 255}}, {4, 2, {63, 127, 127, 255}}}},
        // A transparent top fades colour and alpha together: transparent black to green.
        {"transparent top", 0, {{0, {0, 0, 255, 0}}}, {{0, 0, {0, 0, 0, 0}}, {2, 2, {0, 127, 0, 127}}}},
        // A kind outside 0..2 makes a transparent black gradient, which leaves the transparent image as it was.
        {"unknown kind", 3, {}, {{0, 0, {0, 0, 0, 0}}, {7, 3, {0, 0, 0, 0}}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFBackgroundGenerator filter(nullptr);
        filter.Kind()->SetValue(c.kind);
        for (const auto& [index, colour] : c.colours)
            filter.Colour(index)->SetValue(colour);
        std::unique_ptr<cRGBABlock> image(RenderGradient(filter));
        for (const cProbe& p : c.probes)
            EXPECT_EQ(image->At(p.x, p.y), p.expected) << p.x << "," << p.y;
    }
}

TEST(BackgroundGeneratorFilter, TheBlendingModeComposesTheGradientOntoTheImage) {
    cFSFBackgroundGenerator filter(nullptr);
    const cRGBAPixel grey = {100, 100, 100, 255};
    // Behind only fills what the image leaves uncovered: an opaque image keeps every pixel.
    filter.BlendingMode()->SetValue(kBlendBehind);
    std::unique_ptr<cRGBABlock> behind(RenderGradient(filter, 0, 0, &grey));
    EXPECT_EQ(behind->At(3, 1), grey);
    // Color paints the opaque gradient over it.
    filter.BlendingMode()->SetValue(kBlendColor);
    std::unique_ptr<cRGBABlock> over(RenderGradient(filter, 0, 0, &grey));
    EXPECT_EQ(over->At(0, 0), (cRGBAPixel{0, 0, 255, 255}));
}

TEST(BackgroundGeneratorFilter, SettingsComeBackFromASavedStackAndAKeyedColourIsBetweenItsKeys) {
    RegisterBuiltinFilters();
    cFilterStack saved(cWString(u"saved"));
    auto* filter = new cFSFBackgroundGenerator(&saved);
    saved.AddFilter(filter);
    filter->Kind()->SetValue(cFSFBackgroundGenerator::kFourCorners);
    filter->BlendingMode()->SetValue(kBlendMultiply);
    filter->Colour(5)->SetValue(cRGBAPixel{10, 20, 30, 200});
    filter->KeyList()->SetTime(0, false);
    filter->Colour(0)->SetValue(cRGBAPixel{0, 0, 0, 255});
    filter->Colour(0)->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Colour(0)->SetValue(cRGBAPixel{200, 200, 200, 255});
    ASSERT_EQ(filter->Colour(0)->KeyCount(), 2);

    cConfigFile file;
    const cWString section(u"Stack");
    ASSERT_TRUE(saved.Save(file, section, cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    ASSERT_TRUE(loaded.Load(file, section, cFilePath(cWString(u"/tmp")), false, true));
    ASSERT_EQ(loaded.FilterCount(), 1);
    auto* read = dynamic_cast<cFSFBackgroundGenerator*>(loaded.FilterAt(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Kind()->Value(), cFSFBackgroundGenerator::kFourCorners);
    EXPECT_EQ(read->BlendingMode()->Value(), kBlendMultiply);
    EXPECT_EQ(read->Colour(5)->Value(), (cRGBAPixel{10, 20, 30, 200}));
    EXPECT_EQ(read->Colour(0)->KeyCount(), 2);

    // Halfway the top colour lies between its keys, and the frame is the gradient of that colour.
    read->Kind()->SetValue(cFSFBackgroundGenerator::kTopToBottom);
    read->BlendingMode()->SetValue(kBlendColor);
    const cRGBAPixel between = read->Colour(0)->ValueAt(5);
    EXPECT_GT(between.r, 0);
    EXPECT_LT(between.r, 200);
    std::unique_ptr<cRGBABlock> frame(RenderGradient(*read, 5));
    EXPECT_EQ(frame->At(0, 0), between);

    // Field rendering: field 1 (the odd rows) at frame 5, the even rows at 5.5.
    std::unique_ptr<cRGBABlock> fields(RenderGradient(*read, 5, 1));
    EXPECT_EQ(fields->At(0, 0), read->Colour(0)->ValueAt(5.5));
    EXPECT_EQ(fields->At(0, 1).b, frame->At(0, 1).b);

    // Reset brings the colours back and keeps the kind and the mode.
    read->Reset();
    EXPECT_EQ(read->Colour(5)->Value(), (cRGBAPixel{0, 255, 0, 255}));
    EXPECT_EQ(read->Kind()->Value(), cFSFBackgroundGenerator::kTopToBottom);
}

} // namespace
