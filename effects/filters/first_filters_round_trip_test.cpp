// The shape and tone filters in a stack: every one stored with changed settings and read back renders the same
// frame, and an animated setting between two keys renders as the filter set to the value in between.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/internal/round_trip_test_support.h"
#include "effects/filters/shape_filters.h"
#include "effects/filters/tone_filters.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_profile.h"
#include "effects/params/parameter_tonal_range.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFilter;
using nFilterStack::cFSFAddBorder;
using nFilterStack::cFSFBevel;
using nFilterStack::cFSFBlackAndWhite;
using nFilterStack::cFSFBloom;
using nFilterStack::cFSFCCorrect;
using nFilterStack::cFSFClone;
using nFilterStack::cFSFColorAdjust;
using nFilterStack::cFSFCurves;
using nFilterStack::cParameterDouble;
using nFilterStack::cPathPoint2D;
using nFilterStack::cSMHRange;

// Gives null when the filter is of another class. The entries below use the result without a
// check, so the class named in an entry's functions must be the one its maker creates.
template <class T> T* As(cFilter* filter) {
    return dynamic_cast<T*>(filter);
}

using cFirstFilter = nRoundTripTest::cRoundTripFilter;

// Each entry holds a name, a maker, a function that changes settings, a function that returns the
// setting to animate, and the two values for its keys. Returning cParameterDouble lets the table
// hold settings of different double-based classes. BlackAndWhite and Curves have no such setting,
// so they give nullptr and the unused pair {0, 0}. A new filter needs just another entry here, as
// both tests walk the whole table.
const cFirstFilter kFirstFilters[] = {
    {"AddBorder",
     [](cFilterStack* s) -> cFilter* { return new cFSFAddBorder(s); },
     [](cFilter* f) {
         As<cFSFAddBorder>(f)->Colour()->SetValue(ArgbPixel(0xFF20C040u));
         // This is also the setting the entry animates between 1 and 9; the other entries change
         // settings they don't animate. The fraction would expose a store that kept whole numbers.
         As<cFSFAddBorder>(f)->Size()->SetValue(5.5);
     },
     [](cFilter* f) { return static_cast<cParameterDouble*>(As<cFSFAddBorder>(f)->Size()); },
     {1.0, 9.0}},
    {"Clone",
     [](cFilterStack* s) -> cFilter* { return new cFSFClone(s); },
     [](cFilter* f) {
         As<cFSFClone>(f)->Point()->SetValue(cPathPoint2D{13.0, 9.0, 0});
         As<cFSFClone>(f)->Angle()->SetValue(25.0);
         As<cFSFClone>(f)->MirrorOnly()->SetValue(true);
     },
     [](cFilter* f) { return static_cast<cParameterDouble*>(As<cFSFClone>(f)->Opacity()); },
     {0.0, 100.0}},
    {"BlackAndWhite",
     [](cFilterStack* s) -> cFilter* { return new cFSFBlackAndWhite(s); },
     [](cFilter* f) {
         As<cFSFBlackAndWhite>(f)->Red()->SetValue(200);
         As<cFSFBlackAndWhite>(f)->Blue()->SetValue(3);
     },
     nullptr,
     {0, 0}},
    {"Bloom",
     [](cFilterStack* s) -> cFilter* { return new cFSFBloom(s); },
     [](cFilter* f) {
         // The settings are reached by index: 1, 4 and 6 change here, while the animated one below
         // is index 0.
         As<cFSFBloom>(f)->Value(1)->SetValue(40);
         As<cFSFBloom>(f)->Value(4)->SetValue(2);
         As<cFSFBloom>(f)->Value(6)->SetValue(300);
     },
     [](cFilter* f) { return static_cast<cParameterDouble*>(As<cFSFBloom>(f)->Value(0)); },
     {-60.0, 60.0}},
    {"Bevel",
     [](cFilterStack* s) -> cFilter* { return new cFSFBevel(s); },
     [](cFilter* f) {
         As<cFSFBevel>(f)->Mode()->SetValue(cFSFBevel::kInnerAndOuter);
         As<cFSFBevel>(f)->Azimuth()->SetValue(200.0);
         As<cFSFBevel>(f)->Colour2()->SetValue(ArgbPixel(0xFF3010A0u));
     },
     [](cFilter* f) { return static_cast<cParameterDouble*>(As<cFSFBevel>(f)->Width()); },
     {2.0, 12.0}},
    {"Curves",
     [](cFilterStack* s) -> cFilter* { return new cFSFCurves(s); },
     [](cFilter* f) {
         // The point is added to a local profile that already holds the curve's own points, and
         // SetValue then hands the whole profile back. Changing the local alone would not go
         // through the parameter.
         cProfile bent = As<cFSFCurves>(f)->Curve(1)->Value();
         bent.AddPoint(0.5, 0.8);
         As<cFSFCurves>(f)->Curve(1)->SetValue(bent);
     },
     nullptr,
     {0, 0}},
    {"Sliders",
     [](cFilterStack* s) -> cFilter* { return new cFSFCCorrect(s); },
     [](cFilter* f) {
         // Two sliders with different indices take values of opposite sign, so a mix-up of
         // positions or a lost sign in the stored form can show in the frame. The slider animated
         // below, (0, 3, 2), is a third one.
         As<cFSFCCorrect>(f)->Slider(2, 1, 3)->SetValue(0.7);
         As<cFSFCCorrect>(f)->Slider(0, 0, 0)->SetValue(-0.4);
         // The four limits rise from 0.1 to 0.9 and all differ, so two of them swapped on reading
         // back would not go unnoticed.
         As<cFSFCCorrect>(f)->Range()->SetValue(cSMHRange{0.1, 0.3, 0.6, 0.9});
     },
     [](cFilter* f) { return static_cast<cParameterDouble*>(As<cFSFCCorrect>(f)->Slider(0, 3, 2)); },
     {-1.0, 1.0}},
    {"ColorAdjust",
     [](cFilterStack* s) -> cFilter* { return new cFSFColorAdjust(s); },
     [](cFilter* f) {
         As<cFSFColorAdjust>(f)->Gamma()->SetValue(1.7);
         As<cFSFColorAdjust>(f)->Hue()->SetValue(75.0);
         As<cFSFColorAdjust>(f)->Saturation()->SetValue(-30.0);
     },
     [](cFilter* f) { return static_cast<cParameterDouble*>(As<cFSFColorAdjust>(f)->Brightness()); },
     {-80.0, 80.0}},
};

// Registration comes first because reading a stack back has to create filters from what was
// stored. The picture is painted once and shared by all entries; its unequal sides, 30 by 24, help
// to show a mix-up of width and height.
TEST(FirstFilters, StoredWithChangedSettingsTheyReadBackAndRenderTheSame) {
    RegisterBuiltinFilters();
    cRGBABlock source(30, 24);
    nRoundTripTest::PaintRoundTripSource(source);
    for (const cFirstFilter& entry : kFirstFilters)
        nRoundTripTest::ExpectStoredAndReadBack(entry, source);
}

// The makers in the table build the filters directly, so this test does no registration of its
// own. The two numbers that end an entry become the key values; for AddBorder, the size between
// the keys then lies between 1 and 9.
TEST(FirstFilters, AnAnimatedSettingBetweenKeysRendersTheValueInBetween) {
    cRGBABlock source(30, 24);
    nRoundTripTest::PaintRoundTripSource(source);
    for (const cFirstFilter& entry : kFirstFilters)
        nRoundTripTest::ExpectKeyedInBetween(entry, source, 4);
}

} // namespace
