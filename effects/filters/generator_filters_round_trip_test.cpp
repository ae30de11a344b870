// The generators and lights in a stack: every one stored with changed settings and read back renders the same frame,
// and an animated setting between two keys renders as the filter set to the value in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "effects/filters/internal/round_trip_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/lighting_filter.h"
#include "effects/filters/perlin_noise_filter.h"
#include "effects/filters/plasma_filter.h"
#include "effects/filters/texture_bomber_filter.h"
#include "effects/filters/time_code_filter.h"
#include "effects/filters/volumetric_light_filter.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/values/image_source.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFilter;
using nFilterStack::cParameter;
using nFilterStack::cFSFLighting;
using nFilterStack::cFSFPerlinNoise;
using nFilterStack::cFSFPlasma;
using nFilterStack::cFSFTextureBomber;
using nFilterStack::cFSFTimeCodeGenerator;
using nFilterStack::cFSFVolumetricLight;
using nFilterStack::cParameterDouble;
using nFilterStack::cPathPoint2D;
using nFilterStack::cPathPoint3D;

// Runs two shared checks over one table, whose rows each describe a filter by a name, a function
// that makes it, one that changes its settings, one that picks a single number setting, and two
// values for that setting. The first test passes the table to the check for storing and reading
// back, the second to the check for keyed values. The functions get a plain filter pointer and
// cast it back here. The cast gives null for another class and its result is used unchecked, so a
// row must name the same class throughout.
template <class T> T* GeneratorAs(cFilter* filter) {
    return dynamic_cast<T*>(filter);
}

// The picked setting is left alone by its row's settings function, so its value comes from the
// default or from the pair at the end of the row. Keep that split when adding a row.
const nRoundTripTest::cRoundTripFilter kGeneratorFilters[] = {
    {"PerlinNoise",
     [](cFilterStack* s) -> cFilter* { return new cFSFPerlinNoise(s); },
     [](cFilter* f) {
         auto* p = GeneratorAs<cFSFPerlinNoise>(f);
         // The changes cover several kinds of value: a whole number, a 3D point, an enumeration
         // and a flag, so that more than one kind of parameter has to survive storing.
         p->Seed()->SetValue(77);
         p->Octaves()->SetValue(3);
         p->Offset()->SetValue(cPathPoint3D{0.5, 0.2, 0.3, 0});
         p->Mode()->SetValue(cFSFPerlinNoise::kModeGradient);
         p->AlphaFollows(1)->SetValue(false);
     },
     [](cFilter* f) { return GeneratorAs<cFSFPerlinNoise>(f)->ExtentX(); },
     {1.0, 5.0}},
    {"Plasma",
     [](cFilterStack* s) -> cFilter* { return new cFSFPlasma(s); },
     [](cFilter* f) {
         auto* p = GeneratorAs<cFSFPlasma>(f);
         p->SourceCount()->SetValue(1);
         p->Rule()->SetValue(cFSFPlasma::kCombineLength);
         // The two centres get different points, so swapping second index 0 and 1 while reading
         // back would change the settings. Wavelength and shape are each changed at one of these
         // indexes only.
         p->Centre(2, 0)->SetValue(cPathPoint2D{10, 8, 0});
         p->Centre(2, 1)->SetValue(cPathPoint2D{22, 16, 0});
         p->Wavelength(2, 0)->SetValue(9.0);
         p->Shape(2, 1)->SetValue(cFSFPlasma::kShapeTwoCubedSines);
         p->BlendingMode()->SetValue(kBlendMultiply);
     },
     [](cFilter* f) { return GeneratorAs<cFSFPlasma>(f)->Shift(); },
     {0.0, 0.5}},
    {"TimeCodeGenerator",
     [](cFilterStack* s) -> cFilter* {
         auto* f = new cFSFTimeCodeGenerator(s);
         // Set on creation and not among the changes below, so a filter fresh from this function
         // already has this position.
         f->Position()->SetValue(cPathPoint2D{15, 20, 0});
         return f;
     },
     [](cFilter* f) {
         auto* t = GeneratorAs<cFSFTimeCodeGenerator>(f);
         t->Source()->SetValue(cFSFTimeCodeGenerator::kSourceCounter);
         t->Start()->SetValue(1234);
         t->Mode(1)->SetValue(nFilterStack::kTimeCodeTimeCode);
         t->Rate(1)->SetValue(25.0);
         t->CountDown()->SetValue(true);
         // Pixel members run blue, green, red, alpha, so this is red 200, green 90, blue 0: an
         // opaque orange, not a blue.
         t->BoxColour()->SetValue(cRGBAPixel{0, 90, 200, 255});
     },
     [](cFilter* f) { return GeneratorAs<cFSFTimeCodeGenerator>(f)->Size(); },
     {8.0, 16.0}},
    {"TextureBomber",
     [](cFilterStack* s) -> cFilter* { return new cFSFTextureBomber(s); },
     [](cFilter* f) {
         auto* t = GeneratorAs<cFSFTextureBomber>(f);
         // The texture is given by type alone, with no file path, so this row names no picture on
         // disk.
         t->Texture()->SetValue(cImageSource(cImageSource::kTypeFilterInput));
         t->EdgeWidth()->SetValue(6.0);
         t->Smoothing()->SetValue(2.0);
     },
     [](cFilter* f) { return GeneratorAs<cFSFTextureBomber>(f)->Opacity(); },
     {0.2, 1.0}},
    {"VolumetricLight",
     [](cFilterStack* s) -> cFilter* { return new cFSFVolumetricLight(s); },
     [](cFilter* f) {
         auto* v = GeneratorAs<cFSFVolumetricLight>(f);
         v->LightPosition()->SetValue(cPathPoint2D{4, 6, 0});
         v->RayLength()->SetValue(80.0);
         v->ColourMode()->SetValue(cFSFVolumetricLight::kColourOne);
         // In blue, green, red order this is red 255, green 200, blue 0, a yellow. The colour mode
         // is changed along with it.
         v->Colour()->SetValue(cRGBAPixel{0, 200, 255, 255});
         v->BlendingMode()->SetValue(kBlendAdd);
         v->Rays()->SetValue(true);
         v->RayStrength()->SetValue(60.0);
         v->RaySeed()->SetValue(5);
     },
     [](cFilter* f) { return GeneratorAs<cFSFVolumetricLight>(f)->Intensity(); },
     {20.0, 120.0}},
    {"Lighting",
     [](cFilterStack* s) -> cFilter* { return new cFSFLighting(s); },
     [](cFilter* f) {
         auto* l = GeneratorAs<cFSFLighting>(f);
         // The children are addressed by position further down: 0 is the spot, 1 the targeted and
         // 2 the ambient light. This relies on creation order and on the list being empty
         // beforehand, so a light inserted earlier would shift the indexes.
         l->Lights()->CreateItem(nFilterStack::nFSFLightingLOCAL::cLArray::kKindSpot);
         l->Lights()->CreateItem(nFilterStack::nFSFLightingLOCAL::cLArray::kKindTargeted);
         l->Lights()->CreateItem(nFilterStack::nFSFLightingLOCAL::cLArray::kKindAmbient);
         cParameter* spot = l->Lights()->Child(0);
         l->Position(spot)->SetValue(cPathPoint2D{10, 12, 0});
         l->Cone(spot)->SetValue(80.0);
         l->Height(spot)->SetValue(20.0);
         l->Colour(spot)->SetValue(cRGBAPixel{255, 80, 0, 255});
         cParameter* targeted = l->Lights()->Child(1);
         l->Target(targeted)->SetValue(cPathPoint2D{22, 20, 0});
         l->Cone(targeted)->SetValue(100.0);
         // Only the ambient light's intensity is changed, because the spot's is the setting picked
         // below.
         l->Intensity(l->Lights()->Child(2))->SetValue(30.0);
     },
     [](cFilter* f) {
         auto* l = GeneratorAs<cFSFLighting>(f);
         // Child 0 is the spot light created by the settings function, so that function must have
         // run on the filter first. The static cast is not checked at run time: the intensity
         // parameter really has to be a double parameter.
         return static_cast<cParameterDouble*>(l->Intensity(l->Lights()->Child(0)));
     },
     {40.0, 160.0}},
};

TEST(GeneratorFilters, StoredWithChangedSettingsTheyReadBackAndRenderTheSame) {
    // Settings are changed first because a lost default would go unnoticed: a newly made filter
    // has it anyway.
    nRoundTripTest::ExpectStoredAndReadBack(kGeneratorFilters);
}

TEST(GeneratorFilters, AnAnimatedSettingBetweenKeysRendersTheValueInBetween) {
    // The two values of a row must differ. With equal ones the value in between would match both
    // ends, and a filter that ignored its keys would still pass.
    nRoundTripTest::ExpectKeyedInBetween(kGeneratorFilters, 5);
}

} // namespace
