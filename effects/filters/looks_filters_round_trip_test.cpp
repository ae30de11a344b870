// Glow, Grain, Histogram, MatteControl, Shadow and Radial blur in a stack: each stored with changed settings and read
// back renders the same frame, and an animated setting between two keys renders at the middle frame as the filter
// set to the value in between. (Grain draws from the run-time sequence: each render starts it from one seed.)
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/glow_filter.h"
#include "effects/filters/grain_filter.h"
#include "effects/filters/histogram_filter.h"
#include "effects/filters/internal/round_trip_test_support.h"
#include "effects/filters/matte_control_filter.h"
#include "effects/filters/radial_blur_filter.h"
#include "effects/filters/shadow_filter.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_histogram.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_tonal_range.h"
#include "effects/values/histogram_levels.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/random.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFilter;
using nFilterStack::cParameterDouble;

// The result is null when the filter is of another class, and the callers below dereference it at
// once. Each table entry must therefore ask for the very class that its own make function creates.
template <class T> T* LooksAs(cFilter* filter) {
    return dynamic_cast<T*>(filter);
}

using cLooksFilter = nRoundTripTest::cRoundTripFilter;

// One entry per filter: its registered name, a function that makes it, one that changes its
// settings, one that finds the setting to animate, and a pair of values for that setting. The
// order follows the fields of cRoundTripFilter, since the braces fill them by position. Both tests
// walk the whole table, so an entry added here is covered by the two of them.
const cLooksFilter kLooksFilters[] = {
    {"Glow",
     [](cFilterStack* s) -> cFilter* { return new nFilterStack::cFSFGlow(s); },
     [](cFilter* f) {
         auto* glow = LooksAs<nFilterStack::cFSFGlow>(f);
         // The two radii differ, so a read back that mixed them up would not pass as equal
         // settings.
         glow->RadiusX()->SetValue(4.5);
         glow->RadiusY()->SetValue(9.0);
         glow->Colour()->SetValue(ArgbPixel(0xC020F080u));
     },
     [](cFilter* f) { return static_cast<cParameterDouble*>(LooksAs<nFilterStack::cFSFGlow>(f)->RadiusX()); },
     {1.0, 15.0}},
    {"Grain",
     [](cFilterStack* s) -> cFilter* { return new nFilterStack::cFSFGrain(s); },
     [](cFilter* f) {
         auto* grain = LooksAs<nFilterStack::cFSFGrain>(f);
         grain->Size()->SetValue(2.5);
         grain->Amount()->SetValue(150);
         // A negative offset, so that the sign has to survive storing as well.
         grain->GreenOffset()->SetValue(-40);
         grain->AlphaGrain()->SetValue(true);
     },
     [](cFilter* f) { return static_cast<cParameterDouble*>(LooksAs<nFilterStack::cFSFGrain>(f)->Size()); },
     {1.0, 6.0}},
    {"Shadow",
     [](cFilterStack* s) -> cFilter* { return new nFilterStack::cFSFShadow(s); },
     [](cFilter* f) {
         auto* shadow = LooksAs<nFilterStack::cFSFShadow>(f);
         shadow->Colour()->SetValue(ArgbPixel(0xFF2040A0u));
         shadow->Direction()->SetValue(120.0);
         shadow->Distance()->SetValue(6.0);
         shadow->Opacity()->SetValue(70.0);
         shadow->Softness()->SetValue(1.5);
         shadow->ShadowOnly()->SetValue(true);
     },
     [](cFilter* f) { return static_cast<cParameterDouble*>(LooksAs<nFilterStack::cFSFShadow>(f)->Distance()); },
     {2.0, 12.0}},
    {"MatteControl",
     [](cFilterStack* s) -> cFilter* { return new nFilterStack::cFSFMatteControl(s); },
     [](cFilter* f) {
         auto* matte = LooksAs<nFilterStack::cFSFMatteControl>(f);
         cHistogram curve;
         // One changed output level is enough to make this curve differ from a freshly built
         // cHistogram.
         curve.SetOutputLevel(1, 70);
         matte->Curve()->SetValue(curve);
         matte->Gain()->SetValue(140.0);
         matte->Lift()->SetValue(12);
         matte->Choke()->SetValue(1.5);
         matte->InnerSoftness()->SetValue(2.0);
         matte->BlurY()->SetValue(1.5);
     },
     [](cFilter* f) { return static_cast<cParameterDouble*>(LooksAs<nFilterStack::cFSFMatteControl>(f)->Gain()); },
     {30.0, 170.0}},
    {"RadialBlur",
     [](cFilterStack* s) -> cFilter* { return new nFilterStack::cFSFRadialBlur(s); },
     [](cFilter* f) {
         auto* blur = LooksAs<nFilterStack::cFSFRadialBlur>(f);
         blur->Centre()->SetValue(nFilterStack::cPathPoint2D{12.5, 20.0, 0});
         blur->Amount()->SetValue(140.0);
     },
     [](cFilter* f) { return static_cast<cParameterDouble*>(LooksAs<nFilterStack::cFSFRadialBlur>(f)->Amount()); },
     {10.0, 200.0}},
    // Its settings are curves and ranges: a keyed curve point has a test of its own.
    {"Histogram",
     [](cFilterStack* s) -> cFilter* { return new nFilterStack::cFSFHistogram(s); },
     [](cFilter* f) {
         // This entry ends in a null getter and two equal values, because it offers no single
         // number to animate. The code that takes the entries has to check the getter before it
         // calls it.
         auto* histogram = LooksAs<nFilterStack::cFSFHistogram>(f);
         cHistogram curve;
         curve.SetOutputLevel(1, 180);
         histogram->Curve(2, 3)->SetValue(curve);
         // The same local curve is changed and handed over again: Curve(2, 3) is given level 180
         // and Curve(0, 0) level 60, so exchanging the two slots would change the settings.
         curve.SetOutputLevel(1, 60);
         histogram->Curve(0, 0)->SetValue(curve);
         // The four limits rise from 0.1 to 0.9; keep them in ascending order when changing them.
         histogram->Ranges()->SetValue(nFilterStack::cSMHRange{0.1, 0.3, 0.6, 0.9});
         histogram->Tabs()->SetValue(2);
     },
     nullptr,
     {0.0, 0.0}},
};

// Random colours; a transparent band and a half-transparent one, so that silhouettes and mattes have edges.
void PaintLooksSource(cRGBABlock& image) {
    // The random fill has to come first: the loop below clears part of it and reads the colours of
    // another part to build the half-transparent band.
    nEngineTest::FillRandom(image, 33, true);
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            // A reference, so the assignments below write straight into the image.
            cRGBAPixel& p = image.At(x, y);
            // The transparent test comes first and wins where the bands cross: columns 0 to 7 and
            // rows 0 to 4 are cleared, and only columns 8 to 11 from row 5 down get a partial
            // alpha. That alpha depends on the row, 85 in row 5 and 130 in row 10, and the colours
            // are premultiplied to match it.
            if (x < 8 || y < 5)
                p = cRGBAPixel{};
            else if (x < 12)
                p = nEngineTest::Premultiply(p.r, p.g, p.b, uint8_t(40 + 9 * y));
        }
}

// Registration goes first because the name lookup in the loop finds a filter by its class AUID.
TEST(LooksFilters, StoredWithChangedSettingsTheyReadBackAndRenderTheSame) {
    RegisterBuiltinFilters();
    // At 36 by 28, columns 12 to 35 of rows 5 to 27 keep their random pixels, which leaves a solid
    // area beside the two bands.
    cRGBABlock source(36, 28);
    PaintLooksSource(source);
    for (const cLooksFilter& entry : kLooksFilters) {
        // A filter made without a stack, used just for the name check; the unique_ptr deletes it
        // at the end of each pass.
        const std::unique_ptr<cFilter> alone(entry.make(nullptr));
        // EXPECT rather than ASSERT, so a wrong name in one entry does not keep the later filters
        // from being tested.
        EXPECT_EQ(Narrow(RegisteredFilterName(alone->ClassAUID())), entry.name);
        nRoundTripTest::ExpectStoredAndReadBack(entry, source);
    }
}

TEST(LooksFilters, AnAnimatedSettingRendersTheValueInBetweenAtTheMiddleFrame) {
    cRGBABlock source(36, 28);
    PaintLooksSource(source);
    // The Histogram entry is passed as well, although its getter is null, so the helper has to
    // accept an entry that has nothing to animate.
    for (const cLooksFilter& entry : kLooksFilters)
        nRoundTripTest::ExpectKeyedInBetween(entry, source, 5);
}

} // namespace
