// The Bump filter: registration, parameters and defaults, the shading of hand-worked slopes for both lights, renders
// with the filter's own input as height picture against the heights worked out and smoothed by hand, a keyed depth
// between keys, and a stored stack read back.
#include "effects/filters/bump_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_point.h"
#include "effects/values/image_source.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/fast_gauss.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFSFBump;
using nFilterStack::cPathPoint2D;

// Copies the pixels row by row into a vector, so two images can be compared with one EXPECT_EQ and
// a "before" state survives later changes to the image.
std::vector<cRGBAPixel> BumpPixels(const cRGBABlock& image) {
    return std::vector<cRGBAPixel>(image.Pixels(), image.Pixels() + int64_t(image.Width()) * image.Height());
}

void BumpPaint(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            // At most 199 + 50 = 249, so the value fits a byte. The second term switches on and
            // off in blocks of 5 x 4 pixels, which puts sharp steps into the otherwise sloping
            // pattern.
            const uint32_t v = uint32_t((x * 7 + y * 3) % 200 + ((x / 5 + y / 4) % 2) * 50);
            // Mixes transparent diagonals, half-transparent columns and opaque pixels, so that
            // both the skipping of alpha 0 and the limit at alpha come into play.
            const uint32_t a = (x + y) % 9 == 0 ? 0u : (x % 5 == 0 ? 160u : 255u);
            // Colours are multiplied by alpha, so none exceeds it. At (5, 0) v is 35 + 50 = 85 and
            // alpha is 160, which gives red 53, green 106 and blue 26.
            image.At(x, y) = ArgbPixel(a << 24 | (v * a / 255) << 16 | ((255 - v) * a / 255) << 8 | (v / 2 * a / 255));
        }
}

// The filter's render with its own input as height picture: heights ((B + G + R) / 3) x 257, smoothed by the mask
// blur with border mode 0, then shaded.
std::vector<cRGBAPixel> ExpectedBump(const cRGBABlock& source, double smoothing, int32_t lightType, double depth,
                                     double angleDegrees, double lightX, double lightY) {
    cRGBABlock image = cRGBABlock::CopyConstruct(source);
    cMask16Block heights(source.Width(), source.Height(), 0);
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t x = 0; x < source.Width(); ++x) {
            const cRGBAPixel p = source.At(x, y);
            heights.Row(y)[x] = uint16_t((p.b + p.g + p.r) / 3 * 257);
        }
    if (smoothing != 0)
        nImage8::cFastGaussMask blur(&heights, smoothing, smoothing, 0);
    // Calls the same Shade as the filter, so a comparison with this result checks the path around
    // it: heights, smoothing, unit conversions and parameter values. The formula itself is checked
    // by the hand-worked slopes.
    cFSFBump::Shade(image, heights, 0, lightType, depth * 0.01, angleDegrees * 0.017453292519943295, lightX, lightY);
    return BumpPixels(image);
}

std::vector<cRGBAPixel> BumpRender(cFSFBump& filter, const cRGBABlock& source, double frame) {
    cRGBABlock image = cRGBABlock::CopyConstruct(source);
    // The context takes the source's size because RenderInPlace returns without touching an image
    // whose size differs from it.
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, 1.0, 0, 0, 10, int32_t(frame), 1.0, false);
    // The filter's time has to be set separately: RenderInPlace does not take it from the context
    // for a progressive render, and a keyed depth would otherwise be read at an old time.
    filter.SetTime(frame);
    filter.RenderInPlace(&image, context);
    return BumpPixels(image);
}

// A filter reading its heights from its own input.
void UseOwnInput(cFSFBump& filter) {
    // Keeps the renders independent of any spare image, which is where a new filter would take its
    // heights from.
    filter.HeightSource()->SetValue(cImageSource(cImageSource::kTypeFilterInput));
}

TEST(BumpFilter, IsRegisteredWithItsParametersAndDefaults) {
    // Fills the registry for the lookups below. Other tests call it too, in any order, which the
    // once flag allows.
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFBump::StaticClassAUID()), cWString(u"Bump"));
    EXPECT_EQ(cFSFBump::StaticClassAUID(), cGUID::Parse("328fc2be-bc40-11d7-88a6-00105aafaaab"));
    EXPECT_EQ(cFSFBump::StaticBinAUID(), cGUID::Parse("32afb20e-bc40-11d7-8508-00105aafaaab"));
    EXPECT_NE(FindBin(cFSFBump::StaticBinAUID()), nullptr);
    cFilterStack stack(cWString(u"stack"));
    // Declared after the stack, so the filter is destroyed before the stack it was created for.
    std::unique_ptr<nFilterStack::cFilter> made(CreateFilter(cFSFBump::StaticClassAUID(), cGUID(), &stack, nullptr));
    auto* filter = dynamic_cast<cFSFBump*>(made.get());
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->IsInPlace());
    // Seven parameters exist, but position and angle sit inside the groups of the light type,
    // which leaves five at the top level.
    ASSERT_EQ(filter->ParameterCount(), 5);
    EXPECT_EQ(filter->Parameter(0), filter->HeightSource());
    EXPECT_EQ(filter->Parameter(1), filter->LightType());
    EXPECT_EQ(filter->Parameter(2), filter->Depth());
    EXPECT_EQ(filter->Parameter(3), filter->Smoothing());
    EXPECT_EQ(filter->Parameter(4), filter->HudPoint());
    EXPECT_EQ(filter->HudPoint()->Name(), cWString(u"HudPoint"));
    EXPECT_EQ(filter->LightType()->ChildCount(), 2);
    EXPECT_EQ(filter->HeightSource()->Value().Type(), cImageSource::kTypeSpare);
    EXPECT_EQ(filter->LightType()->Value(), cFSFBump::kPointLight);
    EXPECT_EQ(filter->LightAngle()->Value(), 0.0);
    EXPECT_EQ(filter->Depth()->Value(), 100.0);
    EXPECT_EQ(filter->Smoothing()->Value(), 2.0);
    // Values outside the range are moved to the nearest limit and not refused: -20000 becomes
    // -10000, and the smoothing of 500 below becomes 100.
    filter->Depth()->SetValue(-20000);
    EXPECT_EQ(filter->Depth()->Value(), -10000.0);
    filter->Smoothing()->SetValue(500);
    EXPECT_EQ(filter->Smoothing()->Value(), 100.0);
    // Together with the limits just set for depth and smoothing, these lines move the source,
    // light type, angle and anchor off their defaults, so the checks after Reset cannot pass by
    // accident.
    UseOwnInput(*filter);
    filter->LightType()->SetValue(cFSFBump::kDirectionalLight);
    filter->LightAngle()->SetValue(45);
    filter->HudPoint()->SetValue(cPathPoint2D{9, 9, 0});
    filter->Reset();
    EXPECT_EQ(filter->HeightSource()->Value().Type(), cImageSource::kTypeSpare);
    EXPECT_EQ(filter->LightType()->Value(), cFSFBump::kPointLight);
    EXPECT_EQ(filter->LightAngle()->Value(), 0.0);
    EXPECT_EQ(filter->Depth()->Value(), 100.0);
    EXPECT_EQ(filter->Smoothing()->Value(), 2.0);
    EXPECT_TRUE(filter->HudPoint()->Value() == (cPathPoint2D{9, 9, 0})) << "the canvas anchor keeps its place";
}

// A 3 x 2 grey image whose height rises by 30 steps from column 0 to column 1: the slope lights or shades pixel (0, 0)
// by the light; the last row and column are never changed.
TEST(BumpFilter, ShadesHandWorkedSlopes) {
    const struct {
        const char* name;
        int32_t lightType;
        double depth;
        double angle;
        double lightX, lightY;
        uint8_t expected;
    } cases[] = {
        // s = trunc(255 + 7710 / 65535 x 256) = 285: 100 -> 112.
        {"directional from the left", cFSFBump::kDirectionalLight, 1.0, 0.0, 0, 0, 112},
        // s = trunc(255 - 30.117) = 224: 100 -> 88.
        {"negative depth inverts", cFSFBump::kDirectionalLight, -1.0, 0.0, 0, 0, 88},
        {"depth 0 changes nothing", cFSFBump::kDirectionalLight, 0.0, 0.0, 0, 0, 100},
        // Light to the right on the same row: e = 0.5 - 10.5 = -10, d = 0, r = 10; s = trunc(255 - 30 x 10 / 10) = 225.
        {"point light to the right", cFSFBump::kPointLight, 1.0, 0.0, 10.5, 0.5, 88},
        // Light at the pixel's centre: r = 0, skipped.
        {"point light on the pixel", cFSFBump::kPointLight, 1.0, 0.0, 0.5, 0.5, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock image(3, 2);
        // Opaque grey with 0x64 = 100 in each colour. With alpha at 255 the upper limit stays out
        // of the way of the expected values.
        const uint32_t grey = 0xFF646464u;
        image.Fill(&grey);
        cMask16Block heights(3, 2, 0);
        heights.Fill(0);
        // Both rows get the same heights, so there is no vertical slope, and columns 1 and 2 are
        // equal, so the only step lies between columns 0 and 1. The factor 257 makes it 30 in
        // 8-bit units.
        heights.Row(0)[1] = 30 * 257;
        heights.Row(0)[2] = 30 * 257;
        heights.Row(1)[1] = 30 * 257;
        heights.Row(1)[2] = 30 * 257;
        // Shade takes the depth as a factor, so 1.0 here corresponds to 100 in the filter's
        // parameter.
        cFSFBump::Shade(image, heights, 0, c.lightType, c.depth, c.angle, c.lightX, c.lightY);
        EXPECT_EQ(image.At(0, 0).r, c.expected);
        EXPECT_EQ(image.At(0, 0).g, c.expected);
        EXPECT_EQ(image.At(0, 0).a, 255);
        // (1, 0) lies on flat ground; the last column and row stay.
        EXPECT_EQ(image.At(1, 0).r, 100);
        EXPECT_EQ(image.At(2, 0).r, 100);
        EXPECT_EQ(image.At(0, 1).r, 100);
    }
    // A flat height picture leaves every pixel.
    cRGBABlock image(5, 4);
    BumpPaint(image);
    const std::vector<cRGBAPixel> before = BumpPixels(image);
    cMask16Block flat(5, 4, 0);
    flat.Fill(1234);
    for (int32_t light : {cFSFBump::kPointLight, cFSFBump::kDirectionalLight}) {
        // The light at (2.2, 1.7) lies on no pixel centre, since those end in .5. The point light
        // case therefore really computes a factor of 255 from zero slopes and does not leave
        // through the r = 0 check.
        cFSFBump::Shade(image, flat, 0, light, 3.0, 1.0, 2.2, 1.7);
        EXPECT_EQ(BumpPixels(image), before);
    }
}

// The filter's own input is as large as the current clip: a clip of the test pictures' size is current.
class BumpFilterRender : public cClipTest {
protected:
    // Odd and unequal sides help to show up swapped coordinates, and they put the centre, (18.5,
    // 11.5), exactly on the centre of pixel (18, 11).
    void SetUp() override { OpenDocument(37, 23, u"Relief"); }
};

TEST_F(BumpFilterRender, RendersTheReliefOfItsHeightPicture) {
    cRGBABlock source(37, 23);
    BumpPaint(source);
    // The first case puts the light on a pixel centre, so the r = 0 branch is taken once inside a
    // full render. The second has the light outside the image and skips the blur, and the last
    // combines a negative depth with an angle beyond 180 degrees.
    const struct {
        const char* name;
        int32_t lightType;
        double depth, smoothing, angle, x, y;
    } cases[] = {
        {"point light, defaults", cFSFBump::kPointLight, 100, 2, 0, 18.5, 11.5},
        {"point light off the picture, unsmoothed", cFSFBump::kPointLight, 250, 0, 0, -40, 60},
        {"directional at 30 degrees", cFSFBump::kDirectionalLight, 100, 2, 30, 0, 0},
        {"directional, deep and negative", cFSFBump::kDirectionalLight, -400, 5, 200, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh filter for each case, so no setting carries over from the one before. It stands
        // alone, without a stack.
        cFSFBump filter(nullptr);
        UseOwnInput(filter);
        filter.LightType()->SetValue(c.lightType);
        filter.Depth()->SetValue(c.depth);
        filter.Smoothing()->SetValue(c.smoothing);
        filter.LightAngle()->SetValue(c.angle);
        filter.LightPosition()->SetValue(cPathPoint2D{c.x, c.y, 0});
        const std::vector<cRGBAPixel> rendered = BumpRender(filter, source, 0);
        EXPECT_EQ(rendered, ExpectedBump(source, c.smoothing, c.lightType, c.depth, c.angle, c.x, c.y));
        // Without this check a render that gave up early would go unnoticed if the expected
        // picture were unchanged as well.
        EXPECT_NE(rendered, BumpPixels(source));
    }
}

TEST_F(BumpFilterRender, AKeyedDepthAndAStoredStackRenderTheirValues) {
    cRGBABlock source(37, 23);
    BumpPaint(source);
    // Comes before the stack is loaded further down, which has to produce a cFSFBump of its own
    // from the stored data.
    RegisterBuiltinFilters();
    cFilterStack saved(cWString(u"saved"));
    auto* filter = new cFSFBump(&saved);
    // The filter is handed to the stack with a plain pointer, and the test does not delete it.
    saved.AddFilter(filter);
    UseOwnInput(*filter);
    filter->LightType()->SetValue(cFSFBump::kDirectionalLight);
    filter->LightAngle()->SetValue(60);
    // The order matters: the time is moved first, then the value is set and keyed. With the depth
    // keyed at time 0, setting 300 at time 10 makes the depth change over time.
    filter->KeyList()->SetTime(0, false);
    filter->Depth()->SetValue(0);
    filter->Depth()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Depth()->SetValue(300);
    // Read from the filter and not assumed to be 150, so the test does not depend on the shape of
    // the curve. The two asserts make sure that it lies strictly between the keys.
    const double middle = filter->Depth()->ValueAt(5);
    ASSERT_GT(middle, 0);
    ASSERT_LT(middle, 300);
    // Smoothing was never set, so the default of 2 is expected. The light position 0, 0 plays no
    // part for a directional light.
    EXPECT_EQ(BumpRender(*filter, source, 5), ExpectedBump(source, 2, cFSFBump::kDirectionalLight, middle, 60, 0, 0));
    // At depth 0 the factor is 255 for any slope, so the pixels must come back exactly as painted.
    EXPECT_EQ(BumpRender(*filter, source, 0), BumpPixels(source)) << "depth 0 changes nothing";

    cConfigFile file;
    // Load below uses the same section name and folder as this call, so it reads back what was
    // stored here.
    ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
    auto* read = dynamic_cast<cFSFBump*>(loaded.FilterAt(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->LightType()->Value(), cFSFBump::kDirectionalLight);
    EXPECT_EQ(read->HeightSource()->Value().Type(), cImageSource::kTypeFilterInput);
    // Covers both keys and a time between them, so a stored stack that kept the values but lost
    // the curve would fail at frame 5 or at one of the ends.
    for (double frame : {0.0, 5.0, 10.0}) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(read->Depth()->ValueAt(frame), filter->Depth()->ValueAt(frame));
        EXPECT_EQ(BumpRender(*read, source, frame), BumpRender(*filter, source, frame));
    }
}

} // namespace
