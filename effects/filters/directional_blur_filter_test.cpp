// The Directional blur filter: identity and defaults, hand-worked averages along a row, renders against a reference
// that gathers each pixel's samples one by one (lengths cut to whole pixels and to the width, angles, pixel aspect,
// edge repetition), fields with a keyed length, an aborted render, a missing work image and a stored stack read back.
#include "effects/filters/directional_blur_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFSFDirectionalBlur;
using nFilterStack::cPathPoint2D;

// Packs a pixel in the order of the hexadecimal literals used in these tests, so a failure message
// can be compared with them directly. The channels are widened before shifting, because an alpha
// of 128 or more shifted by 24 would not fit a signed int.
uint32_t DirectionalArgb(cRGBAPixel p) {
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

// Compares the sizes before touching pixels, so no access leaves either image, then reports the
// first difference in row order. Returning an AssertionResult lets the tests expect a difference
// as well as equality.
testing::AssertionResult DirectionalSame(const cRGBABlock& got, const cRGBABlock& want) {
    if (got.Width() != want.Width() || got.Height() != want.Height())
        return testing::AssertionFailure() << "sizes differ";
    for (int32_t y = 0; y < got.Height(); ++y)
        for (int32_t x = 0; x < got.Width(); ++x)
            if (!(got.At(x, y) == want.At(x, y)))
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                   << DirectionalArgb(got.At(x, y)) << ", expected "
                                                   << DirectionalArgb(want.At(x, y));
    return testing::AssertionSuccess();
}

// Premultiplied noise, a quarter of it half transparent.
void DirectionalPaint(cRGBABlock& image, uint32_t salt) {
    // The sequence depends on the salt alone, so a test sees the same picture on every run. The
    // unsigned arithmetic wraps by definition.
    uint32_t state = salt;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            state = state * 1103515245u + 12345u;
            // The top three bits give 0 to 7, of which 0 and 4 pass the test: two values out of
            // eight, the wanted quarter.
            const uint32_t a = (state >> 29) % 4 == 0 ? 128u : 255u;
            // Scaling by alpha keeps each colour at or below it, as premultiplied pixels require.
            // A raw 200 with alpha 128 becomes 200 * 128 / 255 = 100.
            image.At(x, y) = ArgbPixel(a << 24 | (((state >> 8) & 0xFF) * a / 255) << 16 |
                                       (((state >> 16) & 0xFF) * a / 255) << 8 | (((state >> 3) & 0xFF) * a / 255));
        }
}

// The blur of one pixel gathered sample by sample: n + 1 positions from -d/2 to +d/2 in n equal steps, the row of
// each the truncated y + offset kept inside the picture, the column x plus the truncated x offset kept inside it.
cRGBAPixel DirectionalReferencePixel(const cRGBABlock& source, int32_t x, int32_t y, double degrees, double length,
                                     double aspect) {
    const int32_t w = source.Width();
    const int32_t h = source.Height();
    // The same cut as in the filter, expressed as truncate and then limit: 9.5 becomes 9, and 1000
    // on a picture 37 wide becomes 37.
    const int32_t n = std::min(int32_t(std::trunc(length)), w);
    const double a = degrees * M_PI / 180.0;
    const double dx = std::cos(a) * n;
    const double dy = -std::sin(a) * n / aspect;
    uint32_t sum[4] = {};
    double ox = -dx / 2, oy = -dy / 2;
    for (int32_t k = 0; k <= n; ++k) {
        // Truncating before clamping picks the same row as the filter's clamping before
        // truncating: -0.5 becomes 0 either way, and anything from h - 1 upwards ends at h - 1.
        const int32_t row = std::clamp(int32_t(std::trunc(y + oy)), 0, h - 1);
        const int32_t column = std::clamp(x + int32_t(std::trunc(ox)), 0, w - 1);
        const cRGBAPixel p = source.At(column, row);
        sum[0] += p.b;
        sum[1] += p.g;
        sum[2] += p.r;
        sum[3] += p.a;
        // The offsets grow by repeated addition, as they do in the filter. Computing each from k
        // directly could round differently, and near a whole number that would truncate to another
        // row or column.
        if (n > 0) {
            ox += dx / n;
            oy += dy / n;
        }
    }
    const uint32_t count = uint32_t(n) + 1;
    return cRGBAPixel{uint8_t(sum[0] / count), uint8_t(sum[1] / count), uint8_t(sum[2] / count),
                      uint8_t(sum[3] / count)};
}

// The reference for the rows of the field (0 all) written over a copy of the destination.
void DirectionalReference(const cRGBABlock& source, cRGBABlock& destination, double degrees, double length,
                          double aspect, int32_t field) {
    // Skips the rows outside the field without writing them, so two calls with fields 1 and 2 can
    // fill one picture between them.
    for (int32_t y = 0; y < source.Height(); ++y) {
        if ((field == 1 && y % 2 == 0) || (field == 2 && y % 2 == 1))
            continue;
        for (int32_t x = 0; x < source.Width(); ++x)
            destination.At(x, y) = DirectionalReferencePixel(source, x, y, degrees, length, aspect);
    }
}

// Renders one frame through a context of the source's size. Render takes a non-const source
// although the blur reads it through a const pointer, hence the cast.
void DirectionalRender(cFSFDirectionalBlur& filter, const cRGBABlock& source, cRGBABlock& destination,
                       int32_t fieldMode, double frame, double aspect = 1.0) {
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, aspect, fieldMode, 0, 10, int32_t(frame), 1.0,
                                 false);
    // The filter's own time decides the values of a progressive render and of the first field; the
    // frame in the context serves the second field. Both must therefore be set to the same frame.
    filter.SetTime(frame);
    filter.Render(const_cast<cRGBABlock*>(&source), &destination, context);
}

TEST(DirectionalBlurFilter, IsRegisteredWithItsParametersAndDefaults) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFDirectionalBlur::StaticClassAUID()), cWString(u"DirectionalBlur"));
    EXPECT_EQ(cFSFDirectionalBlur::StaticClassAUID(), cGUID::Parse("32944550-bc40-11d7-885b-00105aafaaab"));
    EXPECT_EQ(cFSFDirectionalBlur::StaticBinAUID(), cGUID::Parse("32ba8116-bc40-11d7-8696-00105aafaaab"));
    EXPECT_NE(FindBin(cFSFDirectionalBlur::StaticBinAUID()), nullptr);
    cFilterStack stack(cWString(u"stack"));
    // Goes through the registry rather than the constructor, so the test also shows that the class
    // identifier leads to this type.
    std::unique_ptr<nFilterStack::cFilter> made(
        CreateFilter(cFSFDirectionalBlur::StaticClassAUID(), cGUID(), &stack, nullptr));
    auto* filter = dynamic_cast<cFSFDirectionalBlur*>(made.get());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(*filter->Name(), cWString(u"DirectionalBlur"));
    EXPECT_FALSE(filter->IsInPlace());
    ASSERT_EQ(filter->ParameterCount(), 3);
    // The order of the parameters is checked along with their number: length, angle, then the
    // canvas anchor.
    EXPECT_EQ(filter->Parameter(0), filter->Length());
    EXPECT_EQ(filter->Parameter(1), filter->Angle());
    EXPECT_EQ(filter->Parameter(2), filter->HudPoint());
    EXPECT_EQ(filter->Length()->Value(), 5.0);
    EXPECT_EQ(filter->Angle()->Value(), 0.0);
    // Values outside the range are clamped rather than refused: 20000 ends at 10000 and -3 at 0.
    filter->Length()->SetValue(20000.0);
    EXPECT_EQ(filter->Length()->Value(), 10000.0);
    filter->Length()->SetValue(-3.0);
    EXPECT_EQ(filter->Length()->Value(), 0.0);
    filter->Angle()->SetValue(33.0);
    // The anchor gets a recognisable position before the reset, since the checks below expect it
    // to survive while length and angle return to their defaults.
    filter->HudPoint()->SetValue(cPathPoint2D{7, 8, 0});
    filter->Reset();
    EXPECT_EQ(filter->Length()->Value(), 5.0);
    EXPECT_EQ(filter->Angle()->Value(), 0.0);
    EXPECT_EQ(filter->HudPoint()->Value().x, 7.0);
    EXPECT_EQ(filter->HudPoint()->Value().y, 8.0);
    std::unique_ptr<nFilterStack::cFilter> copy(filter->NewInstance());
    ASSERT_NE(dynamic_cast<cFSFDirectionalBlur*>(copy.get()), nullptr);
}

TEST(DirectionalBlurFilter, AveragesWholePixelOffsetsAlongARow) {
    // One row of red values 0, 40, 80, 120, 200.
    cRGBABlock source(5, 1);
    const uint8_t reds[] = {0, 40, 80, 120, 200};
    for (int32_t x = 0; x < 5; ++x)
        source.At(x, 0) = cRGBAPixel{0, 0, reds[x], 255};
    const struct {
        const char* name;
        double length, angle;
        uint8_t expected[5];
    } cases[] = {
        {"length 0 copies", 0, 0, {0, 40, 80, 120, 200}},
        {"below one pixel copies", 0.9, 0, {0, 40, 80, 120, 200}},
        // Offsets -1, 0, 1, the edge pixels repeated: (0 + 0 + 40) / 3 = 13, ..., (120 + 200 + 200) / 3 = 173.
        {"length 2", 2, 0, {13, 40, 80, 133, 173}},
        {"length 2.9 is cut to 2", 2.9, 0, {13, 40, 80, 133, 173}},
        // Offsets -1.5, -0.5, 0.5, 1.5 truncate to -1, 0, 0, 1: the pixel counts twice.
        {"length 3", 3, 0, {10, 40, 80, 130, 180}},
        // Pointing left, the offsets run from +1.5 to -1.5: the same samples.
        {"angle 180", 3, 180, {10, 40, 80, 130, 180}},
        // Straight up on a single row: every sample is the pixel itself.
        {"angle 90 on one row", 4, 90, {0, 40, 80, 120, 200}},
    };
    // Expected values follow from the truncating division. For length 3 the first pixel is (0 + 0
    // + 0 + 40) / 4 = 10 and the last (120 + 200 + 200 + 200) / 4 = 180.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new filter without a stack, so no value carries over from the case
        // before.
        cFSFDirectionalBlur filter(nullptr);
        filter.Length()->SetValue(c.length);
        filter.Angle()->SetValue(c.angle);
        cRGBABlock destination(5, 1);
        DirectionalRender(filter, source, destination, 0, 0);
        for (int32_t x = 0; x < 5; ++x) {
            // Red shows the averaging. Alpha is 255 in every sample, so its mean has to be exactly
            // 255 again.
            EXPECT_EQ(destination.At(x, 0).r, c.expected[x]) << x;
            EXPECT_EQ(destination.At(x, 0).a, 255);
        }
    }
}

TEST(DirectionalBlurFilter, RendersTheAverageOfItsSegment) {
    // Width and height differ, so a mix-up of rows and columns or of their limits would show in
    // the comparison.
    cRGBABlock source(37, 23);
    DirectionalPaint(source, 17);
    const struct {
        const char* name;
        double length, angle, aspect;
    } cases[] = {
        {"default", 5, 0, 1.0},
        {"vertical", 6, 90, 1.0},
        {"vertical on wide pixels: half the rows", 8, 90, 2.0},
        {"oblique", 7, 30, 1.0},
        {"oblique backwards", 9.5, -135, 1.0},
        {"steep on tall pixels", 11, 250, 0.75},
        {"longer than the width", 1000, 20, 1.0},
        {"exactly the width", 37, 0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFDirectionalBlur filter(nullptr);
        filter.Length()->SetValue(c.length);
        filter.Angle()->SetValue(c.angle);
        cRGBABlock rendered(37, 23);
        DirectionalRender(filter, source, rendered, 0, 0, c.aspect);
        cRGBABlock expected(37, 23);
        DirectionalReference(source, expected, c.angle, c.length, c.aspect, 0);
        EXPECT_TRUE(DirectionalSame(rendered, expected));
        // A render that merely copied the source is ruled out here. All the lengths above give at
        // least 5 steps, so on noise the picture has to change.
        EXPECT_FALSE(DirectionalSame(rendered, source));
    }
    // Past the width the length no longer matters.
    cFSFDirectionalBlur wide(nullptr);
    // Both 37 and 5000 are cut to 37 steps on this picture, which gives the same segment and so
    // identical pixels.
    wide.Length()->SetValue(37);
    wide.Angle()->SetValue(20);
    cFSFDirectionalBlur wider(nullptr);
    wider.Length()->SetValue(5000);
    wider.Angle()->SetValue(20);
    cRGBABlock first(37, 23), second(37, 23);
    DirectionalRender(wide, source, first, 0, 0);
    DirectionalRender(wider, source, second, 0, 0);
    EXPECT_TRUE(DirectionalSame(first, second));

    // The edges repeat, so a uniform picture stays uniform whatever the direction.
    const uint32_t grey = 0xC0606060u;
    cRGBABlock uniform = cRGBABlock::ConstructFilled(19, 13, &grey);
    // Length 15 takes 16 samples of one colour; the sum is 16 times the value and divides back
    // without a remainder, so not even rounding may alter a pixel.
    for (double angle : {0.0, 45.0, 90.0, 200.0}) {
        SCOPED_TRACE(angle);
        cFSFDirectionalBlur filter(nullptr);
        filter.Length()->SetValue(15);
        filter.Angle()->SetValue(angle);
        cRGBABlock rendered(19, 13);
        DirectionalRender(filter, uniform, rendered, 0, 0);
        EXPECT_TRUE(DirectionalSame(rendered, uniform));
    }
}

TEST(DirectionalBlurFilter, FieldsTakeTheKeyedLengthOfTheirOwnTime) {
    cRGBABlock source(30, 20);
    DirectionalPaint(source, 5);
    cFSFDirectionalBlur filter(nullptr);
    filter.Angle()->SetValue(60);
    cKeyList* keys = filter.KeyList();
    // The key is switched on at time 0 with length 2; setting 22 at time 10 then gives the other
    // end of the animation.
    keys->SetTime(0, false);
    filter.Length()->SetValue(2);
    filter.Length()->ToggleKey();
    keys->SetTime(10, false);
    filter.Length()->SetValue(22);
    // Between the keys the length lies between theirs, and the render follows it.
    const double at4 = filter.Length()->ValueAt(4);
    // The checks demand a value strictly between the keys but no particular one, so they do not
    // depend on the shape of the interpolation. The reference then uses whatever ValueAt returned.
    EXPECT_GT(at4, 2.0);
    EXPECT_LT(at4, 22.0);
    cRGBABlock rendered(30, 20), expected(30, 20);
    DirectionalRender(filter, source, rendered, 0, 4);
    DirectionalReference(source, expected, 60, at4, 1.0, 0);
    EXPECT_TRUE(DirectionalSame(rendered, expected));

    // Each field: its rows blurred from its own deinterlaced copy, the second with the length half a frame later.
    for (int32_t fieldMode : {1, 2}) {
        SCOPED_TRACE(fieldMode);
        const int32_t other = fieldMode == 1 ? 2 : 1;
        const double firstLength = filter.Length()->ValueAt(3);
        const double secondLength = filter.Length()->ValueAt(3.5);
        // Lengths are cut to whole pixels. If both fields were cut to the same number, a render
        // ignoring the half frame would still pass, so the test insists on different ones.
        ASSERT_NE(int32_t(firstLength), int32_t(secondLength));
        cRGBABlock want(30, 20);
        for (const auto& [field, length] : {std::pair{fieldMode, firstLength}, std::pair{other, secondLength}}) {
            cRGBABlock work(30, 20);
            // Each field is extracted into an image of its own, and its reference writes just the
            // rows of that field. After both passes every row of the expected picture is filled.
            source.DeinterlaceTo(field, &work, 0);
            DirectionalReference(work, want, 60, length, 1.0, field);
        }
        cRGBABlock got(30, 20);
        DirectionalRender(filter, source, got, fieldMode, 3);
        EXPECT_TRUE(DirectionalSame(got, want));
    }
}

TEST(DirectionalBlurFilter, AnAbortOrAMissingWorkImageLeavesTheDestination) {
    cRGBABlock source(16, 12);
    DirectionalPaint(source, 9);
    const uint32_t marker = 0xFF123456u;
    cFSFDirectionalBlur filter(nullptr);
    // A length of 6 on noise would change the picture visibly, so an untouched marker colour
    // proves that no row was written.
    filter.Length()->SetValue(6);
    {
        SCOPED_TRACE("aborted");
        cRGBABlock destination = cRGBABlock::ConstructFilled(16, 12, &marker);
        cFilterRenderContext context(16, 12, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
        // The abort is raised before the render starts, so every row worker returns at its first
        // check.
        context.Abort.store(1);
        filter.Render(&source, &destination, context);
        EXPECT_TRUE(DirectionalSame(destination, cRGBABlock::ConstructFilled(16, 12, &marker)));
    }
    {
        SCOPED_TRACE("fields without a work image");
        cRGBABlock destination = cRGBABlock::ConstructFilled(16, 12, &marker);
        // The width of -1 yields a context without a work image, which the next line confirms.
        // Field mode 1 makes the render ask for it, while source and destination are valid, so the
        // missing image is what stops it.
        cFilterRenderContext context(-1, 12, 25.0, 1.0, 1, 0, 10, 0, 1.0, false);
        ASSERT_EQ(context.WorkImage(), nullptr);
        filter.Render(&source, &destination, context);
        EXPECT_TRUE(DirectionalSame(destination, cRGBABlock::ConstructFilled(16, 12, &marker)));
    }
}

TEST(DirectionalBlurFilter, AStoredStackReadsBackItsKeyedAngle) {
    // Needed before loading, as the stack has to create the filter again from its stored class.
    RegisterBuiltinFilters();
    cFilterStack saved(cWString(u"saved"));
    // The test never deletes this object and goes on using the pointer after AddFilter, so the
    // stack has to keep it alive to the end of the test.
    auto* filter = new cFSFDirectionalBlur(&saved);
    saved.AddFilter(filter);
    // 12.5 has an exact binary form, so it can be compared for equality after the round trip.
    // Rendering cuts it to 12 steps, below the picture's width of 24.
    filter->Length()->SetValue(12.5);
    filter->HudPoint()->SetValue(cPathPoint2D{11, 4, 0});
    filter->KeyList()->SetTime(0, false);
    filter->Angle()->SetValue(10);
    filter->Angle()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Angle()->SetValue(170);
    cConfigFile file;
    ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
    // A fatal check, because the next line would otherwise ask for a filter that is not there.
    ASSERT_EQ(loaded.FilterCount(), 1);
    auto* read = dynamic_cast<cFSFDirectionalBlur*>(loaded.FilterAt(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Length()->Value(), 12.5);
    // The render never reads the anchor, so comparing pictures could not reveal a lost position;
    // it needs checks of its own.
    EXPECT_EQ(read->HudPoint()->Value().x, 11.0);
    EXPECT_EQ(read->HudPoint()->Value().y, 4.0);
    cRGBABlock source(24, 18);
    DirectionalPaint(source, 3);
    // Covers both keys and the middle between them, so the interpolation has to survive storing as
    // well as the key values. Each frame compares the angle first and then the rendered pictures.
    for (double frame : {0.0, 5.0, 10.0}) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(read->Angle()->ValueAt(frame), filter->Angle()->ValueAt(frame));
        cRGBABlock got(24, 18), want(24, 18);
        DirectionalRender(*read, source, got, 0, frame);
        DirectionalRender(*filter, source, want, 0, frame);
        EXPECT_TRUE(DirectionalSame(got, want));
    }
    // Confirms that the angle really moves between the keys; with a constant 10 the frames above
    // would all test the same thing.
    EXPECT_NE(filter->Angle()->ValueAt(5), 10.0);
}

} // namespace
