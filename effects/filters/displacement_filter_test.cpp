// The Displacement filter: identity, parameters and both resets, the map's brightness, hand-worked moves of a
// picture of one brightness (directional both ways, upwards, radial through the centre), renders against a reference
// built from the map's brightness and the field sampler (blurred maps, both modes, a black map, amount 0, a map of
// another size), fields with a keyed amount and a stored stack read back.
#include "effects/filters/displacement_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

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
#include "image/point_sampling.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFSFDisplacment;
using nFilterStack::cPathPoint2D;

// Both sizes are odd, so the middle of the clip, (14.5, 10.5), is the centre of pixel (14, 10).
// That gives the radial tests one pixel at distance 0.
constexpr int32_t kDisplaceW = 29;
constexpr int32_t kDisplaceH = 21;

// Packs the pixel as alpha, red, green, blue from the top byte down, so a failure message can show
// it as one hexadecimal number.
uint32_t DisplaceArgb(cRGBAPixel p) {
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

testing::AssertionResult DisplaceNear(cRGBAPixel got, cRGBAPixel want, int32_t tolerance) {
    // The bytes are promoted to int before the subtraction, so a negative difference is kept and
    // abs works. A difference equal to the tolerance still passes.
    if (std::abs(got.b - want.b) > tolerance || std::abs(got.g - want.g) > tolerance ||
        std::abs(got.r - want.r) > tolerance || std::abs(got.a - want.a) > tolerance)
        return testing::AssertionFailure() << std::hex << DisplaceArgb(got) << ", expected " << DisplaceArgb(want);
    return testing::AssertionSuccess();
}

testing::AssertionResult DisplaceSame(const cRGBABlock& got, const cRGBABlock& want, int32_t tolerance = 0) {
    // The sizes come first because the loop reads both images with the same coordinates.
    if (got.Width() != want.Width() || got.Height() != want.Height())
        return testing::AssertionFailure() << "sizes differ";
    for (int32_t y = 0; y < got.Height(); ++y)
        for (int32_t x = 0; x < got.Width(); ++x) {
            // The first pixel that differs ends the comparison, and its position is added to the
            // message. With the default tolerance of 0 the images must match byte for byte.
            testing::AssertionResult near = DisplaceNear(got.At(x, y), want.At(x, y), tolerance);
            if (!near)
                return near << " at (" << x << ", " << y << ")";
        }
    return testing::AssertionSuccess();
}

// Premultiplied noise with dark and bright parts and some transparency.
void DisplacePaint(cRGBABlock& image, uint32_t salt) {
    // The salt alone decides the noise, so the same salt and size give the same picture in each
    // run and different salts keep map and source apart.
    uint32_t state = salt;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            // The unsigned state wraps at 32 bits, which the generator relies on.
            state = state * 22695477u + 1u;
            // Every seventh diagonal is partly transparent, and blocks of 5 by 4 pixels are
            // darkened in a pattern of three. The colours are scaled by the alpha after that, so
            // none exceeds it: a byte of 200 becomes 70 at alpha 90.
            const uint32_t a = (x + y) % 7 == 0 ? 90u : 255u;
            const uint32_t scale = (x / 5 + y / 4) % 3 == 0 ? 40u : 255u;
            image.At(x, y) = ArgbPixel(a << 24 | (((state >> 8) & 0xFF) * scale / 255 * a / 255) << 16 |
                                       (((state >> 16) & 0xFF) * scale / 255 * a / 255) << 8 |
                                       (((state >> 24) & 0xFF) * scale / 255 * a / 255));
        }
}

// Opaque colours that all add up to 382 (B + G + R): one brightness, 382 x 65535 / 765 = 32724, everywhere.
void DisplacePaintLevel(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            // Blue runs from 100 to 227 and red from 32 to 95, which leaves green between 60 and
            // 250, so all three fit a byte. Blue changes from column to column and from row to
            // row, so a picture moved by a wrong distance shows.
            const int32_t b = (x * 53 + y * 29) % 128 + 100;
            const int32_t r = (x * 17 + y * 71) % 64 + 32;
            image.At(x, y) = cRGBAPixel{uint8_t(b), uint8_t(382 - b - r), uint8_t(r), 255};
        }
}

// The displacement worked out pixel by pixel from the fitted map W: its brightness (blurred by the fast Gaussian on a
// mask, edges repeated), then each pixel of the field read from the source where the brightness sends it.
void DisplaceReference(const cRGBABlock& source, const cRGBABlock& fitted, cRGBABlock& destination, double blur,
                       bool radial, double degrees, double amount, double cx, double cy, int32_t field) {
    cMask16Block level(fitted.Width(), fitted.Height(), 0);
    for (int32_t y = 0; y < fitted.Height(); ++y)
        for (int32_t x = 0; x < fitted.Width(); ++x) {
            const cRGBAPixel p = fitted.At(x, y);
            // The same whole-number division as in the filter. The largest product, 765 x 65535,
            // is about 50 million and fits an int.
            level.Row(y)[x] = uint16_t((p.b + p.g + p.r) * 65535 / 765);
        }
    // Blurs the mask in place; the object has no other use after this statement.
    if (blur != 0)
        nImage8::cFastGaussMask smooth(&level, blur, blur, nImage8::cFastGauss2::kBorderExtend);
    const double a = degrees * M_PI / 180.0;
    for (int32_t y = 0; y < source.Height(); ++y) {
        // Rows of the other field are left as they are, so two calls with fields 1 and 2 can fill
        // one destination together.
        if ((field == 1 && y % 2 == 0) || (field == 2 && y % 2 == 1))
            continue;
        for (int32_t x = 0; x < source.Width(); ++x) {
            const double l = level.Row(y)[x];
            // Has to copy as the filter does: the result is compared exactly, and a sampled pixel
            // could differ by rounding.
            if (l == 0) {
                destination.At(x, y) = source.At(x, y);
                continue;
            }
            // The distance in pixels. The filter folds the same division into its factors
            // beforehand; here it stays apart so the formula can be read directly.
            const double move = l / 65535.0 * amount;
            double sx, sy;
            if (radial) {
                const double tx = x + 0.5 - cx, ty = y + 0.5 - cy;
                const double r = std::hypot(tx, ty);
                // With a move longer than r the bracket turns negative and the position passes
                // through the centre to the other side. At r = 0 there is no direction, so the
                // centre itself is read.
                sx = r == 0 ? cx : cx + (r - move) * tx / r;
                sy = r == 0 ? cy : cy + (r - move) * ty / r;
            } else {
                sx = x + 0.5 - move * std::cos(a);
                // Plus, because rows count downwards: at 90 degrees the pixel reads from below and
                // the picture moves up.
                sy = y + 0.5 + move * std::sin(a);
            }
            // The sampler is the one the filter uses, so the comparison tests the positions and
            // the choice of rows, not the interpolation itself.
            destination.At(x, y) = SampleBilinearField(&source, sx, sy, field);
        }
    }
}

// The filter's input is as large as the current clip: a clip of the test pictures' size is current.
class DisplacementFilterTest : public cClipTest {
protected:
    // The document has to be open before a filter is made, because the constructor takes the
    // centre and the anchor from the current clip.
    void SetUp() override { OpenDocument(kDisplaceW, kDisplaceH, u"Displace"); }
    void TearDown() override {
        // The spare image outlives a filter, so it is dropped here to keep one test's map out of
        // the next.
        ReplaceSpareImage(nullptr);
        cClipTest::TearDown();
    }

    static void Render(cFSFDisplacment& filter, const cRGBABlock& source, cRGBABlock& destination, int32_t fieldMode,
                       double frame) {
        cFilterRenderContext context(source.Width(), source.Height(), 25.0, 1.0, fieldMode, 0, 10, int32_t(frame),
                                     1.0, false);
        // Render sets the time itself only for the second field, so the time of the first pass
        // must be set here. The context gets the frame as a whole number.
        filter.SetTime(frame);
        // The cast is there only because Render takes its source as a non-const pointer.
        filter.Render(const_cast<cRGBABlock*>(&source), &destination, context);
    }
};

TEST_F(DisplacementFilterTest, IsRegisteredWithItsParametersAndResets) {
    // Registration must come before the lookups by id and before CreateFilter below.
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFDisplacment::StaticClassAUID()), cWString(u"Displacement"));
    EXPECT_EQ(cFSFDisplacment::StaticClassAUID(), cGUID::Parse("32952826-bc40-11d7-91f8-00105aafaaab"));
    EXPECT_EQ(cFSFDisplacment::StaticBinAUID(), cGUID::Parse("32bb668a-bc40-11d7-8191-00105aafaaab"));
    EXPECT_NE(FindBin(cFSFDisplacment::StaticBinAUID()), nullptr);
    cFilterStack stack(cWString(u"stack"));
    std::unique_ptr<nFilterStack::cFilter> made(
        CreateFilter(cFSFDisplacment::StaticClassAUID(), cGUID(), &stack, nullptr));
    auto* filter = dynamic_cast<cFSFDisplacment*>(made.get());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(*filter->Name(), cWString(u"Displacement"));
    EXPECT_FALSE(filter->IsInPlace());
    // Centre and angle are not among the five: they are children of the mode's two pages, checked
    // further down.
    ASSERT_EQ(filter->ParameterCount(), 5);
    EXPECT_EQ(filter->Parameter(0), filter->Map());
    EXPECT_EQ(filter->Parameter(1), filter->Mode());
    EXPECT_EQ(filter->Parameter(2), filter->Amount());
    EXPECT_EQ(filter->Parameter(3), filter->BlurRadius());
    EXPECT_EQ(filter->Parameter(4), filter->HudPoint());
    // The mode's pages: the radial centre, then the direction.
    ASSERT_EQ(filter->Mode()->ChildCount(), 2);
    auto* radialPage = dynamic_cast<nFilterStack::cParameterGroup*>(filter->Mode()->Child(0));
    auto* directionalPage = dynamic_cast<nFilterStack::cParameterGroup*>(filter->Mode()->Child(1));
    ASSERT_NE(radialPage, nullptr);
    ASSERT_NE(directionalPage, nullptr);
    EXPECT_EQ(radialPage->Child(0), filter->Centre());
    EXPECT_EQ(directionalPage->Child(0), filter->Angle());
    EXPECT_EQ(filter->Mode()->Value(), cFSFDisplacment::kRadial);

    EXPECT_EQ(filter->Map()->Value().Type(), cImageSource::kTypeFilterInput);
    EXPECT_EQ(filter->Amount()->Value(), 5.0);
    EXPECT_EQ(filter->BlurRadius()->Value(), 5.0);
    EXPECT_EQ(filter->Angle()->Value(), 0.0);
    // Half of 29 and 21, so 14.5 and 10.5: the middle of the clip opened in SetUp.
    EXPECT_EQ(filter->Centre()->Value().x, kDisplaceW / 2.0);
    EXPECT_EQ(filter->Centre()->Value().y, kDisplaceH / 2.0);
    EXPECT_EQ(filter->HudPoint()->Value().x, kDisplaceW / 2.0);
    EXPECT_TRUE(filter->Centre()->IsAnimated());
    EXPECT_FALSE(filter->HudPoint()->IsAnimated());
    // Values beyond the limits are clamped, not refused: -250000 becomes -100000, and a blur of
    // 300 becomes 200.
    filter->Amount()->SetValue(-250000.0);
    EXPECT_EQ(filter->Amount()->Value(), -100000.0);
    filter->BlurRadius()->SetValue(300.0);
    EXPECT_EQ(filter->BlurRadius()->Value(), 200.0);

    // Only the centre has a default of the clip's.
    filter->Centre()->SetValue(cPathPoint2D{1, 2, 0});
    // Neither the default 5 nor the reset value 15, so a reset of the amount would be noticed.
    filter->Amount()->SetValue(7);
    filter->ResetParameter(filter->Amount(), 0, 0);
    EXPECT_EQ(filter->Amount()->Value(), 7.0);
    filter->ResetParameter(filter->Centre(), 0, 0);
    EXPECT_EQ(filter->Centre()->Value().x, kDisplaceW / 2.0);

    // The reset takes the spare image and a stronger amount; the mode and the anchor stay.
    filter->Mode()->SetValue(cFSFDisplacment::kDirectional);
    filter->HudPoint()->SetValue(cPathPoint2D{3, 4, 0});
    filter->Centre()->SetValue(cPathPoint2D{1, 2, 0});
    filter->Angle()->SetValue(45);
    filter->BlurRadius()->SetValue(0);
    filter->Reset();
    EXPECT_EQ(filter->Map()->Value().Type(), cImageSource::kTypeSpare);
    EXPECT_EQ(filter->Amount()->Value(), 15.0);
    EXPECT_EQ(filter->BlurRadius()->Value(), 5.0);
    EXPECT_EQ(filter->Angle()->Value(), 0.0);
    EXPECT_EQ(filter->Centre()->Value().x, kDisplaceW / 2.0);
    EXPECT_EQ(filter->Centre()->Value().y, kDisplaceH / 2.0);
    EXPECT_EQ(filter->Mode()->Value(), cFSFDisplacment::kDirectional);
    EXPECT_EQ(filter->HudPoint()->Value().x, 3.0);
}

TEST_F(DisplacementFilterTest, BrightnessIsTheColourSumOnSixteenBits) {
    cRGBABlock map(4, 1);
    map.At(0, 0) = cRGBAPixel{0, 0, 0, 255};
    map.At(1, 0) = cRGBAPixel{255, 255, 255, 255};
    map.At(2, 0) = cRGBAPixel{1, 0, 0, 255};
    // Half transparent: the stored (premultiplied) bytes count, alpha does not.
    map.At(3, 0) = cRGBAPixel{100, 50, 20, 128};
    // Radius 0 skips the blur, so each level can be checked by hand from its own pixel.
    const std::unique_ptr<cMask16Block> level(cFSFDisplacment::Brightness(map, 0));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Row(0)[0], 0);
    EXPECT_EQ(level->Row(0)[1], 65535);
    // 65535 / 765 is 85.67, and the division drops the fraction.
    EXPECT_EQ(level->Row(0)[2], 85);
    // 100 + 50 + 20 = 170, which gives 14563. Weighting by the alpha of 128 would give a different
    // level.
    EXPECT_EQ(level->Row(0)[3], 170 * 65535 / 765);
}

TEST_F(DisplacementFilterTest, ALevelMapMovesThePictureByTheAmount) {
    cRGBABlock source(kDisplaceW, kDisplaceH);
    DisplacePaintLevel(source);
    // Brightness 32724 everywhere: this amount moves every pixel by 4.
    const double amount = 4.0 * 65535.0 / 32724.0;
    struct cMove {
        const char* name;
        int32_t mode;
        double angle, amount;
    };
    const cMove moves[] = {
        {"right", cFSFDisplacment::kDirectional, 0, amount},
        {"left, by a negative amount", cFSFDisplacment::kDirectional, 0, -amount},
        {"up", cFSFDisplacment::kDirectional, 90, amount},
        {"away from the centre", cFSFDisplacment::kRadial, 0, amount},
    };
    for (const cMove& m : moves) {
        SCOPED_TRACE(m.name);
        // The map stays at its default, the filter's own input, so the level picture serves as
        // source and map at once.
        cFSFDisplacment filter(nullptr);
        filter.BlurRadius()->SetValue(0);
        filter.Mode()->SetValue(m.mode);
        filter.Angle()->SetValue(m.angle);
        filter.Amount()->SetValue(m.amount);
        // The centre of pixel (14, 10), so the middle row moves purely sideways and pixel 14 sits
        // at distance 0.
        filter.Centre()->SetValue(cPathPoint2D{14.5, 10.5, 0});
        cRGBABlock rendered(kDisplaceW, kDisplaceH);
        Render(filter, source, rendered, 0, 0);
        for (int32_t y = 0; y < kDisplaceH; ++y)
            for (int32_t x = 0; x < kDisplaceW; ++x) {
                SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
                const cRGBAPixel got = rendered.At(x, y);
                if (m.mode == cFSFDisplacment::kRadial) {
                    // Along the middle row: the pixel at the centre keeps its colour, the others come from 4 pixels
                    // nearer the centre (past it for the nearest ones).
                    if (y != 10)
                        continue;
                    // Pixel 20 is 6 from the centre and reads pixel 16. Pixel 16 is only 2 away,
                    // so its move of 4 passes the centre and it reads pixel 12.
                    const int32_t from = x == 14 ? 14 : x > 14 ? x - 4 : x + 4;
                    EXPECT_TRUE(DisplaceNear(got, source.At(from, y), 1));
                } else if (m.angle == 90) {
                    // Rows 0 to 16 read four rows below. Rows 18 to 20 fall clearly outside and
                    // must be transparent. Row 17 reads the first row past the edge and is left
                    // unchecked.
                    if (y + 4 < kDisplaceH) {
                        EXPECT_TRUE(DisplaceNear(got, source.At(x, y + 4), 1));
                    } else if (y + 3 >= kDisplaceH) {
                        EXPECT_EQ(got.a, 0) << "sampled below the picture";
                    }
                } else {
                    // A positive amount moves the picture right, so the colour comes from the
                    // left; a negative one turns this round.
                    const int32_t from = m.amount > 0 ? x - 4 : x + 4;
                    if (from >= 0 && from < kDisplaceW) {
                        EXPECT_TRUE(DisplaceNear(got, source.At(from, y), 1));
                    } else if (from <= -2 || from >= kDisplaceW + 1) {
                        EXPECT_EQ(got.a, 0) << "sampled beside the picture";
                    }
                }
            }
    }
}

TEST_F(DisplacementFilterTest, RendersThePictureMovedByTheMapsBrightness) {
    cRGBABlock source(kDisplaceW, kDisplaceH);
    DisplacePaint(source, 31);
    cRGBABlock* spare = EnsureSpareImage();
    ASSERT_NE(spare, nullptr);
    DisplacePaint(*spare, 5);
    // The cases cover both map types, both modes, both signs of the amount and blur on and off.
    // The centre is 0, 0 in the directional cases because that mode does not read it.
    const struct {
        const char* name;
        int32_t mapType, mode;
        double angle, amount, blur, cx, cy;
    } cases[] = {
        {"own input, directional", cImageSource::kTypeFilterInput, cFSFDisplacment::kDirectional, 30, 9, 5, 0, 0},
        {"own input, unblurred, backwards", cImageSource::kTypeFilterInput, cFSFDisplacment::kDirectional, 200, -14,
         0, 0, 0},
        {"spare image, radial", cImageSource::kTypeSpare, cFSFDisplacment::kRadial, 0, 12, 3, 10.25, 6.5},
        {"spare image, pulled in", cImageSource::kTypeSpare, cFSFDisplacment::kRadial, 0, -25, 1.5, 14.5, 10.5},
        {"huge amount opens gaps", cImageSource::kTypeSpare, cFSFDisplacment::kDirectional, 0, 400, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFDisplacment filter(nullptr);
        filter.Map()->SetValue(cImageSource(c.mapType));
        filter.Mode()->SetValue(c.mode);
        filter.Angle()->SetValue(c.angle);
        filter.Amount()->SetValue(c.amount);
        filter.BlurRadius()->SetValue(c.blur);
        filter.Centre()->SetValue(cPathPoint2D{c.cx, c.cy, 0});
        cRGBABlock rendered(kDisplaceW, kDisplaceH);
        Render(filter, source, rendered, 0, 0);
        cRGBABlock expected(kDisplaceW, kDisplaceH);
        // The spare image goes in unscaled as the fitted map, which relies on it having the size
        // of the clip.
        DisplaceReference(source, c.mapType == cImageSource::kTypeSpare ? *spare : source, expected, c.blur,
                          c.mode == cFSFDisplacment::kRadial, c.angle, c.amount, c.cx, c.cy, 0);
        EXPECT_TRUE(DisplaceSame(rendered, expected));
        // Guards against an empty success: a filter that merely copied its input would fail here.
        EXPECT_FALSE(DisplaceSame(rendered, source, 1));
    }

    {
        SCOPED_TRACE("a black map leaves the picture");
        // Opaque black: the alpha is set, but the colour sum is 0. The level is therefore 0
        // everywhere and the copy branch is taken, so even amount 500 must give the source back
        // exactly.
        const uint32_t black = 0xFF000000u;
        spare->Fill(&black);
        cFSFDisplacment filter(nullptr);
        filter.Map()->SetValue(cImageSource(cImageSource::kTypeSpare));
        filter.Amount()->SetValue(500);
        for (int32_t mode : {cFSFDisplacment::kRadial, cFSFDisplacment::kDirectional}) {
            filter.Mode()->SetValue(mode);
            cRGBABlock rendered(kDisplaceW, kDisplaceH);
            Render(filter, source, rendered, 0, 0);
            EXPECT_TRUE(DisplaceSame(rendered, source));
        }
    }
    {
        SCOPED_TRACE("amount 0 samples each pixel where it is");
        cFSFDisplacment filter(nullptr);
        // Where the map is not black the pixels still go through the sampler, at their own
        // centres. That is why a difference of 1 is allowed here but not for the black map.
        filter.Amount()->SetValue(0);
        for (int32_t mode : {cFSFDisplacment::kRadial, cFSFDisplacment::kDirectional}) {
            filter.Mode()->SetValue(mode);
            cRGBABlock rendered(kDisplaceW, kDisplaceH);
            Render(filter, source, rendered, 0, 0);
            EXPECT_TRUE(DisplaceSame(rendered, source, 1));
        }
    }
    {
        SCOPED_TRACE("a map of another size is fitted to the frame");
        // The case above filled the spare image with black, so it needs a new pattern before it
        // can move anything.
        DisplacePaint(*spare, 12);
        cRGBABlock small(15, 11);
        DisplacePaint(small, 4);
        cFSFDisplacment filter(nullptr);
        filter.Map()->SetValue(cImageSource(cImageSource::kTypeSpare));
        filter.Mode()->SetValue(cFSFDisplacment::kDirectional);
        filter.Angle()->SetValue(120);
        filter.Amount()->SetValue(6);
        filter.BlurRadius()->SetValue(1);
        cRGBABlock rendered(15, 11);
        Render(filter, small, rendered, 0, 0);
        cRGBABlock fitted(15, 11);
        // The same scaling call that Render makes when map and frame differ in size, so the
        // reference starts from the same fitted picture.
        spare->ScaleToRect(0, &fitted, 0, 0, 0, 15, 11, 0);
        cRGBABlock expected(15, 11);
        DisplaceReference(small, fitted, expected, 1, false, 120, 6, 0, 0, 0);
        EXPECT_TRUE(DisplaceSame(rendered, expected));
    }
}

TEST_F(DisplacementFilterTest, FieldsTakeTheKeyedAmountOfTheirOwnTime) {
    cRGBABlock source(kDisplaceW, kDisplaceH);
    DisplacePaint(source, 8);
    cFSFDisplacment filter(nullptr);
    filter.Mode()->SetValue(cFSFDisplacment::kDirectional);
    filter.Angle()->SetValue(-40);
    filter.BlurRadius()->SetValue(2);
    cKeyList* keys = filter.KeyList();
    // The key time must be set before the value it is meant for. ToggleKey makes the amount keyed
    // at 0, and the value set at time 10 then becomes a second key.
    keys->SetTime(0, false);
    filter.Amount()->SetValue(0);
    filter.Amount()->ToggleKey();
    keys->SetTime(10, false);
    filter.Amount()->SetValue(30);
    const double at5 = filter.Amount()->ValueAt(5);
    // Only the range is checked, so the test does not depend on the curve between the keys. The
    // value itself goes into the reference.
    EXPECT_GT(at5, 0.0);
    EXPECT_LT(at5, 30.0);
    cRGBABlock rendered(kDisplaceW, kDisplaceH), expected(kDisplaceW, kDisplaceH);
    Render(filter, source, rendered, 0, 5);
    DisplaceReference(source, source, expected, 2, false, -40, at5, 0, 0, 0);
    EXPECT_TRUE(DisplaceSame(rendered, expected));

    for (int32_t fieldMode : {1, 2}) {
        SCOPED_TRACE(fieldMode);
        // The mode names the field rendered first; the other one follows half a frame later.
        const int32_t other = fieldMode == 1 ? 2 : 1;
        // The map's picture is the input as the image source gives it for an interlaced render, taken once.
        cImageSource input(cImageSource::kTypeFilterInput);
        input.SetContext(1.0, fieldMode, 25.0);
        const std::unique_ptr<cRGBABlock, void (*)(cRGBABlock*)> picture(input.GetImage(&source, false, false),
                                                                         nImageSource::DeleteImage);
        ASSERT_NE(picture, nullptr);
        cRGBABlock want(kDisplaceW, kDisplaceH);
        // Both rounds write into the same picture, each only the rows of its field. With mode 1
        // the odd rows take the amount at 5 and the even rows that at 5.5.
        for (const auto& [field, frame] : {std::pair{fieldMode, 5.0}, std::pair{other, 5.5}}) {
            cRGBABlock fitted(kDisplaceW, kDisplaceH);
            // The picture is fetched once but deinterlaced per field, so the two fields get their
            // brightness from different maps.
            picture->DeinterlaceTo(field, &fitted, 0);
            DisplaceReference(source, fitted, want, 2, false, -40, filter.Amount()->ValueAt(frame), 0, 0, field);
        }
        cRGBABlock got(kDisplaceW, kDisplaceH);
        Render(filter, source, got, fieldMode, 5);
        EXPECT_TRUE(DisplaceSame(got, want));
    }
}

TEST_F(DisplacementFilterTest, AStoredStackReadsBackItsModeMapAndKeyedAngle) {
    // The filter class must be known before the stack is loaded, since loading has to create the
    // filter again.
    RegisterBuiltinFilters();
    cRGBABlock* spare = EnsureSpareImage();
    ASSERT_NE(spare, nullptr);
    DisplacePaint(*spare, 19);
    cFilterStack saved(cWString(u"saved"));
    auto* filter = new cFSFDisplacment(&saved);
    saved.AddFilter(filter);
    // Map, mode, amount and blur all differ from a new filter's values, so a load that only built
    // the filter and read nothing would fail the checks below.
    filter->Map()->SetValue(cImageSource(cImageSource::kTypeSpare));
    filter->Mode()->SetValue(cFSFDisplacment::kDirectional);
    filter->Amount()->SetValue(-11);
    filter->BlurRadius()->SetValue(2.5);
    filter->KeyList()->SetTime(0, false);
    // Two keys, 0 degrees at time 0 and 180 at time 10, so the angle differs at each of the frames
    // compared below.
    filter->Angle()->SetValue(0);
    filter->Angle()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Angle()->SetValue(180);
    cConfigFile file;
    ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
    ASSERT_EQ(loaded.FilterCount(), 1);
    auto* read = dynamic_cast<cFSFDisplacment*>(loaded.FilterAt(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Map()->Value().Type(), cImageSource::kTypeSpare);
    EXPECT_EQ(read->Mode()->Value(), cFSFDisplacment::kDirectional);
    EXPECT_EQ(read->Amount()->Value(), -11.0);
    EXPECT_EQ(read->BlurRadius()->Value(), 2.5);
    cRGBABlock source(kDisplaceW, kDisplaceH);
    DisplacePaint(source, 2);
    // The two key times and one between them, so the stored curve is compared as well as its end
    // points.
    for (double frame : {0.0, 5.0, 10.0}) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(read->Angle()->ValueAt(frame), filter->Angle()->ValueAt(frame));
        // The saved filter serves as reference here. Both filters read the same spare image and
        // source, so a difference can only come from what was stored.
        cRGBABlock got(kDisplaceW, kDisplaceH), want(kDisplaceW, kDisplaceH);
        Render(*read, source, got, 0, frame);
        Render(*filter, source, want, 0, frame);
        EXPECT_TRUE(DisplaceSame(got, want));
    }
}

} // namespace
