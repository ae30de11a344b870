// The Negative, Solarize, Posterize, Noise, MirrorClassic, Mosaic, Shaker and Tornado filters: their names and
// identifiers, defaults, stored settings read back, an animated setting between keys; then the four per-pixel
// filters' renders against bytes worked out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/mirror_mosaic_filters.h"
#include "effects/filters/pixel_filters.h"
#include "effects/filters/shaker_tornado_filters.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace {

using namespace nFilterStack;
using nEngineTest::ImagesWithin;

// Gives null when the filter is of another class. The callers use the result unchecked, because
// each table entry casts only to the class that its own make function creates.
template <class T> T* PxAs(cFilter* filter) {
    return dynamic_cast<T*>(filter);
}

// Reseeds the C generator before each render, because Noise draws from it on the calling thread.
// Two renders with equal settings then draw the same numbers and can be compared byte for byte. A
// result other than 0 from RenderImage is reported as a failure, but the picture is still
// returned.
std::unique_ptr<cRGBABlock> PxRenderStack(cFilterStack& stack, cRGBABlock& source, int32_t frame,
                                          int32_t fieldMode = 0) {
    auto destination = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, 1.0, fieldMode, 0, 10, frame, 1.0, false);
    std::srand(7);
    EXPECT_EQ(stack.RenderImage(&source, destination.get(), context), 0);
    return destination;
}

// One filter: how to make it, a change of its settings that shows in the render, and for the animated ones a key
// at frame 0 and 10 with the value in between at frame 4 set on a still copy.
struct cPxFilter {
    const char16_t* name;
    const char* classId;
    const char* binId;
    // Compared with ParameterCount of a filter that the registry made.
    int32_t parameters;
    bool inPlace;
    // Returns a raw pointer that the caller has to place: the registration test puts it in a
    // unique_ptr, the render tests pass it to AddFilter.
    std::function<cFilter*(cFilterStack*)> make;
    // Null for the filters without settings, which the stored-settings test then skips.
    std::function<void(cFilter*)> change;
    // Null where no animated case is checked; the test between keys skips those entries.
    std::function<void(cFilter* keyed, cFilter* still)> keyed;
};

// Leaves the parameter with first at frame 0 and last at frame 10. ToggleKey is needed only once:
// it makes the parameter animated, and the later SetValue at frame 10 then adds the second key.
// The time goes back to 0 at the end, so a render of frame 4 that failed to move the time would
// show the first value and be caught.
template <class P, class V> void PxKey(P* parameter, cFilter* filter, V first, V last) {
    filter->KeyList()->SetTime(0, false);
    parameter->SetValue(first);
    parameter->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    parameter->SetValue(last);
    filter->KeyList()->SetTime(0, false);
}

const std::vector<cPxFilter>& PxFilters() {
    // Built on the first call and shared by the tests that loop over it. The functions in it keep
    // no state, so each call of make gives an independent filter.
    static const std::vector<cPxFilter> filters = {
        {u"Negative", "329c2edc-bc40-11d7-8638-00105aafaaab", "32cb8650-bc40-11d7-9e90-00105aafaaab", 0, true,
         [](cFilterStack* s) { return new cFSFNegative(s); }, nullptr, nullptr},
        {u"Solarize", "32a35496-bc40-11d7-8a32-00105aafaaab", "32d7c096-bc40-11d7-908f-00105aafaaab", 0, false,
         [](cFilterStack* s) { return new cFSFSolarize(s); }, nullptr, nullptr},
        {u"Posterize", "329df780-bc40-11d7-9cbd-00105aafaaab", "32ce2d24-bc40-11d7-8c28-00105aafaaab", 1, false,
         [](cFilterStack* s) { return new cFSFPosterize(s); },
         [](cFilter* f) { PxAs<cFSFPosterize>(f)->Levels()->SetValue(3); },
         [](cFilter* keyed, cFilter* still) {
             auto* levels = PxAs<cFSFPosterize>(keyed)->Levels();
             PxKey(levels, keyed, 2, 22);
             // The still filter gets whatever the keyed parameter itself reports for frame 4. The
             // comparison therefore checks that rendering uses that value, without fixing how the
             // value between the keys is worked out.
             PxAs<cFSFPosterize>(still)->Levels()->SetValue(levels->ValueAt(4.0));
         }},
        {u"Noise", "329d1310-bc40-11d7-9da0-00105aafaaab", "32cd4e4a-bc40-11d7-88f9-00105aafaaab", 2, false,
         [](cFilterStack* s) { return new cFSFNoise(s); },
         [](cFilter* f) { PxAs<cFSFNoise>(f)->Radius()->SetValue(2); }, nullptr},
        {u"MirrorClassic", "3298aca8-bc40-11d7-8900-00105aafaaab", "32c3705a-bc40-11d7-94d0-00105aafaaab", 1, true,
         [](cFilterStack* s) { return new cFSFMirrorClassic(s); },
         [](cFilter* f) { PxAs<cFSFMirrorClassic>(f)->Mode()->SetValue(cFSFMirrorClassic::kTopToBottom); }, nullptr},
        {u"Mosaic", "32998c90-bc40-11d7-83f3-00105aafaaab", "32c53818-bc40-11d7-8bd1-00105aafaaab", 3, false,
         [](cFilterStack* s) { return new cFSFMosaic(s); },
         [](cFilter* f) {
             PxAs<cFSFMosaic>(f)->Soft()->SetValue(true);
             PxAs<cFSFMosaic>(f)->BlockWidth()->SetValue(3.0);
         },
         [](cFilter* keyed, cFilter* still) {
             auto* width = PxAs<cFSFMosaic>(keyed)->BlockWidth();
             PxKey(width, keyed, 2.0, 12.0);
             PxAs<cFSFMosaic>(still)->BlockWidth()->SetValue(width->ValueAt(4.0));
         }},
        {u"Shaker", "33e3555e-bc40-11d7-8423-00105aafaaab", "33e42e84-bc40-11d7-83ce-00105aafaaab", 4, false,
         [](cFilterStack* s) { return new cFSFShaker(s); },
         [](cFilter* f) {
             PxAs<cFSFShaker>(f)->Seed()->SetValue(99);
             PxAs<cFSFShaker>(f)->BorderMode()->SetValue(cFSFShaker::kBorderTiled);
         },
         [](cFilter* keyed, cFilter* still) {
             // The still copy renders frame 4 too: the frame seeds the shake, the key sets its reach.
             auto* amplitude = PxAs<cFSFShaker>(keyed)->HorizontalAmplitude();
             PxKey(amplitude, keyed, 0.0, 20.0);
             PxAs<cFSFShaker>(still)->HorizontalAmplitude()->SetValue(amplitude->ValueAt(4.0));
         }},
        {u"Tornado", "32a51696-bc40-11d7-92e5-00105aafaaab", "32db4540-bc40-11d7-9f4d-00105aafaaab", 3, false,
         [](cFilterStack* s) {
             // The class default radius of 200 is far larger than the 32 by 20 test picture. The
             // centre is put in the middle of it, and a radius of 9 keeps the circle inside, one
             // pixel short of the top and bottom edges.
             auto* tornado = new cFSFTornado(s);
             tornado->Centre()->SetValue(cPathPoint2D{16.0, 10.0});
             tornado->Radius()->SetValue(9.0);
             return tornado;
         },
         [](cFilter* f) { PxAs<cFSFTornado>(f)->Angle()->SetValue(90.0); },
         [](cFilter* keyed, cFilter* still) {
             auto* angle = PxAs<cFSFTornado>(keyed)->Angle();
             PxKey(angle, keyed, 0.0, 200.0);
             PxAs<cFSFTornado>(still)->Angle()->SetValue(angle->ValueAt(4.0));
         }},
    };
    return filters;
}

// Reaches each class by two routes: directly through make, for the identifiers, and through
// CreateFilter, for the name, the in-place flag and the parameter count. An entry that is
// registered under the wrong class therefore shows up as a mismatch.
TEST(PixelFilters, AreRegisteredUnderTheirNamesAndIdentifiers) {
    RegisterBuiltinFilters();
    for (const cPxFilter& c : PxFilters()) {
        SCOPED_TRACE(c.classId);
        // Declared before the filters, so it is destroyed after them; they hold a pointer to it.
        // None of them is added to the stack, which is why the unique_ptrs own them.
        cFilterStack stack(cWString(u"stack"));
        std::unique_ptr<cFilter> own(c.make(&stack));
        const cGUID classId = cGUID::Parse(c.classId);
        EXPECT_EQ(own->ClassAUID(), classId);
        EXPECT_EQ(own->BinAUID(), cGUID::Parse(c.binId));
        EXPECT_EQ(RegisteredFilterName(classId), cWString(c.name));
        std::unique_ptr<cFilter> made(CreateFilter(classId, cGUID(), &stack, nullptr));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(*made->Name(), cWString(c.name));
        EXPECT_EQ(made->IsInPlace(), c.inPlace);
        EXPECT_EQ(made->ParameterCount(), c.parameters);
        std::unique_ptr<cFilter> fresh(made->NewInstance());
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->ClassAUID(), classId);
    }
}

// The filters are built with a null stack, as no render takes place. Values are moved away from
// their defaults before most resets, so that a reset that does nothing would fail.
TEST(PixelFilters, NewAndResetFiltersHoldTheirDefaults) {
    cFSFPosterize posterize(nullptr);
    EXPECT_EQ(posterize.Levels()->Value(), 5);
    // Above the upper bound of 255, to show that SetValue clamps the number and does not reject
    // it; a rejected value would leave 5.
    posterize.Levels()->SetValue(300);
    EXPECT_EQ(posterize.Levels()->Value(), 255) << "held to its range";
    posterize.Levels()->SetValue(40);
    posterize.Reset();
    EXPECT_EQ(posterize.Levels()->Value(), 5);

    cFSFNoise noise(nullptr);
    EXPECT_EQ(noise.Radius()->Value(), 5);
    EXPECT_EQ(noise.Percentage()->Value(), 100);
    // Only the percentage can show the effect here, since the radius still has its default of 5
    // before the reset.
    noise.Reset();
    EXPECT_EQ(noise.Radius()->Value(), 5);
    EXPECT_EQ(noise.Percentage()->Value(), 5) << "a reset gives 5 %, not the 100 % of a new filter";

    cFSFMirrorClassic mirror(nullptr);
    EXPECT_EQ(mirror.Mode()->Value(), cFSFMirrorClassic::kLeftToRight);
    mirror.Mode()->SetValue(cFSFMirrorClassic::kBoth);
    mirror.Reset();
    EXPECT_EQ(mirror.Mode()->Value(), cFSFMirrorClassic::kLeftToRight);

    cFSFMosaic mosaic(nullptr);
    mosaic.Soft()->SetValue(true);
    mosaic.BlockWidth()->SetValue(50.0);
    mosaic.BlockHeight()->SetValue(150.0);
    EXPECT_EQ(mosaic.BlockHeight()->Value(), 100.0) << "held to its range";
    mosaic.Reset();
    EXPECT_FALSE(mosaic.Soft()->Value());
    EXPECT_EQ(mosaic.BlockWidth()->Value(), 5.0);
    EXPECT_EQ(mosaic.BlockHeight()->Value(), 5.0);

    cFSFShaker shaker(nullptr);
    shaker.HorizontalAmplitude()->SetValue(300.0);
    EXPECT_EQ(shaker.HorizontalAmplitude()->Value(), 200.0);
    shaker.Seed()->SetValue(3);
    shaker.BorderMode()->SetValue(cFSFShaker::kBorderTiled);
    shaker.Reset();
    EXPECT_EQ(shaker.HorizontalAmplitude()->Value(), 5.0);
    EXPECT_EQ(shaker.VerticalAmplitude()->Value(), 5.0);
    EXPECT_EQ(shaker.Seed()->Value(), 12345);
    EXPECT_EQ(shaker.BorderMode()->Value(), cFSFShaker::kBorderTransparent);

    cFSFTornado tornado(nullptr);
    EXPECT_EQ(tornado.Radius()->Value(), 200.0);
    EXPECT_EQ(tornado.Angle()->Value(), 360.0);
    tornado.Centre()->SetValue(cPathPoint2D{5.0, 7.0});
    tornado.Radius()->SetValue(3.0);
    // The radius stays at 3 after this call, whereas the same call for the centre moves it away
    // from x = 5. Only the full Reset further down brings the radius back to 200.
    tornado.ResetParameter(tornado.Radius(), 0, 0);
    EXPECT_EQ(tornado.Radius()->Value(), 3.0) << "only the centre has a reset of its own";
    tornado.ResetParameter(tornado.Centre(), 0, 0);
    const cPathPoint2D centre = tornado.Centre()->Value();
    // Tests just that x has changed; which point the centre goes back to is not fixed here.
    EXPECT_NE(centre.x, 5.0);
    tornado.Reset();
    EXPECT_EQ(tornado.Radius()->Value(), 200.0);
}

// Renders each filter three times: with the settings from make, after a change, and from a second
// stack loaded from the saved one. The last two have to agree in every byte. A failed ASSERT ends
// the whole test, so the entries after it are not run.
TEST(PixelFilters, StoredWithChangedSettingsTheyReadBackAndRenderTheSame) {
    RegisterBuiltinFilters();
    cRGBABlock source(32, 20);
    nEngineTest::FillRandom(source, 41);
    for (const cPxFilter& entry : PxFilters()) {
        if (!entry.change)
            continue;
        SCOPED_TRACE(entry.classId);
        cFilterStack saved(cWString(u"saved"));
        // The stack keeps this same object, so a change made through the pointer after AddFilter
        // shows in the stack's next render.
        cFilter* filter = entry.make(&saved);
        saved.AddFilter(filter);
        const std::unique_ptr<cRGBABlock> byDefault = PxRenderStack(saved, source, 3);
        entry.change(filter);
        const std::unique_ptr<cRGBABlock> changed = PxRenderStack(saved, source, 3);
        // Without a visible change, a setting lost in saving would still give equal pictures and
        // the test would prove nothing.
        ASSERT_FALSE(ImagesWithin(*changed, *byDefault, 0)) << "the change shows";

        cConfigFile file;
        ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
        cFilterStack loaded(cWString(u"loaded"));
        // The loaded stack never goes through make, so the Tornado's centre and radius have to
        // come from the stored data as well as its angle.
        ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
        ASSERT_EQ(loaded.FilterCount(), 1);
        EXPECT_EQ(loaded.FilterAt(0)->ClassAUID(), filter->ClassAUID());
        EXPECT_TRUE(ImagesWithin(*PxRenderStack(loaded, source, 3), *changed, 0));
    }
}

// Two stacks hold the same filter, one with keys at frames 0 and 10, the other with a constant
// value. At frame 4 they have to match exactly.
TEST(PixelFilters, AnAnimatedSettingBetweenKeysRendersTheValueInBetween) {
    cRGBABlock source(32, 20);
    nEngineTest::FillRandom(source, 43, true);
    for (const cPxFilter& entry : PxFilters()) {
        if (!entry.keyed)
            continue;
        SCOPED_TRACE(entry.classId);
        cFilterStack keyed(cWString(u"keyed"));
        cFilter* filter = entry.make(&keyed);
        keyed.AddFilter(filter);
        cFilterStack still(cWString(u"still"));
        cFilter* plain = entry.make(&still);
        still.AddFilter(plain);
        entry.keyed(filter, plain);
        const std::unique_ptr<cRGBABlock> atFour = PxRenderStack(keyed, source, 4);
        EXPECT_TRUE(ImagesWithin(*atFour, *PxRenderStack(still, source, 4), 0));
        // Frame 4 must also differ from both key frames; otherwise a render stuck at one key, or a
        // setting without effect, could pass.
        EXPECT_FALSE(ImagesWithin(*atFour, *PxRenderStack(keyed, source, 0), 0));
        EXPECT_FALSE(ImagesWithin(*atFour, *PxRenderStack(keyed, source, 10), 0));
    }
}

// ---- The per-pixel filters

std::unique_ptr<cRGBABlock> PxOnePixelRender(cFilter& filter, cRGBAPixel p) {
    // A single pixel rendered without a stack, so the bytes expected by the caller depend on the
    // filter alone. The field mode is 0, which takes the progressive path.
    cRGBABlock source(1, 1);
    source.At(0, 0) = p;
    auto destination = std::make_unique<cRGBABlock>(1, 1);
    cFilterRenderContext context(1, 1, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
    // Negative works in the block it gets, the others write to a second one. Copying the in-place
    // result across lets the caller read the destination either way.
    if (filter.IsInPlace()) {
        filter.RenderInPlace(&source, context);
        destination->At(0, 0) = source.At(0, 0);
    } else {
        filter.Render(&source, destination.get(), context);
    }
    return destination;
}

TEST(PixelFilters, NegativeSolarizeAndPosterizeOfNamedPixels) {
    cFSFNegative negative(nullptr);
    cFSFSolarize solarize(nullptr);
    cFSFPosterize posterize2(nullptr);
    posterize2.Levels()->SetValue(2);
    // Left untouched on purpose of its case: the five levels are the default.
    cFSFPosterize posterize5(nullptr);
    cFSFPosterize posterize49(nullptr);
    posterize49.Levels()->SetValue(49);
    cFSFPosterize posterize255(nullptr);
    posterize255.Levels()->SetValue(255);
    // Pixels are written blue, green, red, alpha. The posterize bytes fit a bucket of v x levels /
    // 256 and an output of bucket x 255 / (levels - 1), both rounded down. With five levels, 51
    // falls in bucket 0, 52 in bucket 1, which gives 63, and 204 in bucket 3, which gives 191.
    // With 49 levels, 254 and 255 share the top bucket 48 and become 255.
    const struct {
        const char* what;
        cFilter* filter;
        cRGBAPixel in;
        cRGBAPixel out;
    } cases[] = {
        {"negative opaque", &negative, {10, 20, 30, 255}, {245, 235, 225, 255}},
        {"negative half", &negative, {10, 20, 30, 128}, {118, 108, 98, 128}},
        {"negative transparent", &negative, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"solarize white", &solarize, {255, 255, 255, 255}, {1, 1, 1, 255}},
        {"solarize 127 and 128", &solarize, {127, 128, 200, 255}, {127, 128, 56, 255}},
        // Colour 78 at alpha 100 is straight 198, folded to 58 and premultiplied again to 23.
        {"solarize half", &solarize, {78, 20, 0, 100}, {23, 20, 0, 100}},
        {"solarize transparent", &solarize, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"posterize 2", &posterize2, {127, 128, 0, 255}, {0, 255, 0, 255}},
        {"posterize 5", &posterize5, {51, 52, 204, 255}, {0, 63, 191, 255}},
        {"posterize 49 keeps white", &posterize49, {255, 254, 0, 255}, {255, 255, 0, 255}},
        {"posterize 255", &posterize255, {0, 1, 2, 255}, {0, 0, 1, 255}},
        // Straight 255 x 60 / 120 = 127 goes to 0 with two levels; 61 is straight 129, which goes to 255.
        {"posterize 2 half", &posterize2, {60, 61, 120, 120}, {0, 120, 120, 120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<cRGBABlock> out = PxOnePixelRender(*c.filter, c.in);
        EXPECT_EQ(nEngineTest::Describe(out->At(0, 0)), nEngineTest::Describe(c.out));
    }
}

TEST(PixelFilters, InterlacedPosterizeTakesEachFieldsOwnLevels) {
    cRGBABlock source(4, 6);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 4; ++x)
            source.At(x, y) = cRGBAPixel{100, 100, 100, 255};
    cFilterStack stack(cWString(u"fields"));
    auto* filter = new cFSFPosterize(&stack);
    stack.AddFilter(filter);
    // Two levels at frame 0 and 255 at frame 10: grey 100 goes to 0 with two levels, not with the 14 half a frame
    // later.
    PxKey(filter->Levels(), filter, 2, 255);
    // 2 + 253 x 0.5 / 10 is 14.65, and the fraction is dropped. The check comes before the renders
    // because the expectations below rest on this count.
    ASSERT_EQ(filter->Levels()->ValueAt(0.5), 14);
    for (const int32_t fieldMode : {1, 2}) {
        SCOPED_TRACE(fieldMode);
        const std::unique_ptr<cRGBABlock> out = PxRenderStack(stack, source, 0, fieldMode);
        uint8_t firstField = 0, secondField = 0;
        for (int32_t y = 0; y < 6; ++y) {
            // In field mode 1 the odd rows come first in time, in mode 2 the even rows: row 1 in
            // mode 1 and row 0 in mode 2 both count as first. Each variable ends up with the last
            // row of its field, read in column 0.
            const bool first = (y % 2 == 1) == (fieldMode == 1);
            (first ? firstField : secondField) = out->At(0, y).r;
        }
        EXPECT_EQ(firstField, 0) << "two levels";
        EXPECT_NE(secondField, 0) << "the later field has more levels";
    }
}

// Every pixel of the picture tells where it came from.
void PxPaintPositions(cRGBABlock& image) {
    // Blue holds the column and green the row. A byte is enough only up to 255, which the 40 by 30
    // picture stays well below.
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.At(x, y) = cRGBAPixel{uint8_t(x), uint8_t(y), 7, 255};
}

// The largest distance, across and down, between a pixel of the render and the source pixel it was taken from.
void PxScatterReach(const cRGBABlock& out, int32_t& least, int32_t& most) {
    // Both start at 0, so least is never positive and most never negative, even if all pixels
    // moved the same way.
    least = 0;
    most = 0;
    for (int32_t y = 0; y < out.Height(); ++y)
        for (int32_t x = 0; x < out.Width(); ++x) {
            // The bytes are promoted to int before the subtraction, so offsets to the left and
            // upwards come out negative: blue 6 found at column 10 gives -4.
            const int32_t dx = out.At(x, y).b - x;
            const int32_t dy = out.At(x, y).g - y;
            least = std::min({least, dx, dy});
            most = std::max({most, dx, dy});
        }
}

// Offsets run from -radius to radius - 1, and the test expects both ends to be reached exactly.
// That depends on the fixed seed in PxRenderStack and on enough pixels to draw for, so another
// seed or a smaller picture could miss an end. In the three-pixel case a column offset cannot go
// beyond 2 either way, so the -3 has to come from the rows.
TEST(PixelFilters, NoiseScattersWithinItsRadius) {
    cRGBABlock source(40, 30);
    PxPaintPositions(source);
    const struct {
        int32_t width;
        int32_t radius;
        int32_t percentage;
        int32_t least;
        int32_t most;
    } cases[] = {
        {40, 0, 100, 0, 0},  // no radius: a copy
        {40, 5, 0, 0, 0},    // no share: a copy
        {40, 1, 100, -1, 0}, // offsets of -1 or 0, never +1
        {40, 4, 100, -4, 3},
        {3, 10, 100, -3, 2}, // the radius held to the width of a three-pixel picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        cRGBABlock picture(c.width, 30);
        // Takes the leftmost columns, starting at 0, so the painted numbers still equal the
        // positions in the narrower picture.
        source.CopyRectTo(0, 0, &picture, 0, 0, c.width, 30);
        cFilterStack stack(cWString(u"noise"));
        auto* filter = new cFSFNoise(&stack);
        stack.AddFilter(filter);
        filter->Radius()->SetValue(c.radius);
        filter->Percentage()->SetValue(c.percentage);
        const std::unique_ptr<cRGBABlock> out = PxRenderStack(stack, picture, 0);
        int32_t least = 0, most = 0;
        PxScatterReach(*out, least, most);
        EXPECT_EQ(least, c.least);
        EXPECT_EQ(most, c.most);
        // PxScatterReach looks only at blue and green; the comparison of whole pictures covers red
        // and alpha for the plain copies too.
        if (c.least == 0 && c.most == 0) {
            EXPECT_TRUE(ImagesWithin(*out, picture, 0));
        }
    }
}

} // namespace
