// The Lighting filter on a real clip: its lights added, named, defaulted from the clip, copied with their keys,
// removed and reset; the picture as the lighting renderer shades it from the lights' records; the fields of a moving
// light at their own times; and the cone handles that pick their light.
#include "effects/filters/lighting_filter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "document/internal/clip_test_support.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/engines/light_source.h"
#include "effects/engines/render_lighting.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_profile.h"
#include "effects/values/profile.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFLighting;
using nFilterStack::cParameter;
using nFilterStack::cPathPoint2D;
using nFilterStack::nFSFLightingLOCAL::cLArray;

// The document and the picture share one size, 90 by 60, because the tests below expect the
// lights' starting points to be worked out from the clip, such as 45, 30 for a spot light.
class LightingFilterClip : public cClipTest {
protected:
    void SetUp() override {
        // Changing this size moves the defaults the first test expects: x is 90 / 2 = 45, and the
        // heights are 60 / 2 = 30, 60 / 3 = 20 and 2 * 60 / 3 = 40.
        OpenDocument(90, 60, u"Scene");
        mPicture = std::make_unique<cRGBABlock>(90, 60);
        nEngineTest::FillRandom(*mPicture, 31);
    }

    // Calls Render directly, with no stack in between, so that the block returned holds this
    // filter's work alone. Each call starts from the same mPicture, which makes two results
    // comparable pixel by pixel.
    std::unique_ptr<cRGBABlock> Light(cFSFLighting& filter, int32_t fieldMode = 0) {
        auto out = std::make_unique<cRGBABlock>(90, 60);
        cFilterRenderContext context(90, 60, 25.0, 1.0, fieldMode, 0, 10, 0, 1.0, false);
        filter.Render(mPicture.get(), out.get(), context);
        return out;
    }

    std::unique_ptr<cRGBABlock> mPicture;
};

// Joins the names with commas in element order, so one comparison checks count, order and
// numbering together. Each character is narrowed to a char; the expected text in the first test is
// narrowed the same way, so the two sides still agree for names outside ASCII.
std::string LightNames(const cLArray& lights) {
    std::string names;
    for (int32_t i = 0; i < lights.ChildCount(); ++i) {
        names += i > 0 ? "," : "";
        const cWString& name = lights.Child(i)->Name();
        for (int32_t k = 0; k < name.Length(); ++k)
            names += char(name[k]);
    }
    return names;
}

TEST_F(LightingFilterClip, LightsAreAddedNamedCopiedAndRemoved) {
    // The class must be registered before its name can be looked up by its identifier.
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFLighting::StaticClassAUID()), cWString(u"Lighting"));
    cFilterStack stack(cWString(u"lights"));
    auto* filter = new cFSFLighting(&stack);
    stack.AddFilter(filter);
    cLArray& lights = *filter->Lights();
    EXPECT_EQ(lights.ChildCount(), 0) << "a new filter has no light";
    lights.CreateItem(cLArray::kKindSpot);
    lights.CreateItem(cLArray::kKindTargeted);
    lights.CreateItem(cLArray::kKindAmbient);
    // 7 is none of the three kinds. The call must neither add a light nor use up a number: the
    // duplicate made further down is still number 4.
    lights.CreateItem(7);
    // The names are the kind's name and the light's number (the kinds' names as the program's text file gives them).
    const cWStringList kinds = lights.ElementTypeNames();
    ASSERT_EQ(kinds.Count(), 3);
    // Builds the expected list from pairs of kind and number, so {1, 1} gives the spot light's
    // name, a space and "1". Taking the kind names from the array keeps the test independent of
    // the language of the texts.
    auto named = [&](std::initializer_list<std::pair<int32_t, int32_t>> list) {
        std::string names;
        for (const auto& [kind, number] : list) {
            names += names.empty() ? "" : ",";
            for (int32_t k = 0; k < kinds[kind].Length(); ++k)
                names += char(kinds[kind][k]);
            names += " " + std::to_string(number);
        }
        return names;
    };
    EXPECT_EQ(LightNames(lights), named({{1, 1}, {2, 2}, {0, 3}}));
    EXPECT_EQ(lights.Value(), 2) << "the last light added is current";

    cParameter* spot = lights.Child(0);
    cParameter* targeted = lights.Child(1);
    cParameter* ambient = lights.Child(2);
    EXPECT_EQ(filter->Position(spot)->Value(), (cPathPoint2D{45, 30, 0}));
    // A targeted light starts a third of the way down, 60 / 3 = 20, and aims two thirds down at
    // 40, so its position and target never start on the same point.
    EXPECT_EQ(filter->Position(targeted)->Value(), (cPathPoint2D{45, 20, 0}));
    EXPECT_EQ(filter->Target(targeted)->Value(), (cPathPoint2D{45, 40, 0}));
    EXPECT_EQ(filter->Height(spot)->Value(), 100.0);
    EXPECT_EQ(filter->Cone(targeted)->Value(), 15.0);
    EXPECT_EQ(filter->Intensity(ambient)->Value(), 100.0);
    EXPECT_EQ(filter->Colour(ambient)->Value(), (cRGBAPixel{255, 255, 255, 255}));
    EXPECT_EQ(filter->Target(spot), nullptr);

    filter->Position(spot)->SetValue(cPathPoint2D{3, 4, 0});
    filter->Position(targeted)->SetValue(cPathPoint2D{5, 6, 0});
    // The parameter given is the target, yet the position, moved to 5, 6 just before, must go back
    // as well: a reset of either point restores the light that owns it.
    filter->ResetParameter(filter->Target(targeted), 0, 0);
    EXPECT_EQ(filter->Position(targeted)->Value(), (cPathPoint2D{45, 20, 0}));
    EXPECT_EQ(filter->Position(spot)->Value(), (cPathPoint2D{3, 4, 0})) << "only the light of that point";
    filter->ResetParameter(filter->Position(spot), 0, 0);
    EXPECT_EQ(filter->Position(spot)->Value(), (cPathPoint2D{45, 30, 0}));

    // A duplicate takes the values and the keys of its original and the next number.
    filter->KeyList()->SetTime(0, false);
    filter->Intensity(spot)->SetValue(50.0);
    // The key at time 0 makes the intensity animated; without it the value set at time 10 would
    // simply replace the 50.
    filter->Intensity(spot)->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    // On a parameter that already has a key, setting a value at another time adds a key there,
    // which gives the two keys counted on the copy.
    filter->Intensity(spot)->SetValue(150.0);
    filter->Cone(spot)->SetValue(33.0);
    // CopyItem fills a light that exists already, so the duplicate is created first. It keeps the
    // name and number it was created with; only the settings come from the original.
    lights.CreateItem(cLArray::kKindSpot);
    cParameter* copy = lights.Child(3);
    lights.CopyItem(copy, spot, cLArray::kKindSpot);
    EXPECT_EQ(LightNames(lights), named({{1, 1}, {2, 2}, {0, 3}, {1, 4}}));
    EXPECT_EQ(filter->Cone(copy)->Value(), 33.0);
    EXPECT_EQ(filter->Intensity(copy)->KeyCount(), 2);
    // Halfway between the keys: 50 + (150 - 50) * 5 / 10 = 100. This shows that the curve was
    // copied and not just the current value.
    EXPECT_DOUBLE_EQ(filter->Intensity(copy)->ValueAt(5), 100.0);

    // The duplicate is current after its creation, so the targeted light at index 1 has to be
    // picked before the removal. The remaining lights keep their numbers and leave a gap at 2.
    lights.SetValue(1);
    lights.RemoveCurrent();
    EXPECT_EQ(LightNames(lights), named({{1, 1}, {0, 3}, {1, 4}}));
    lights.RemoveAll();
    lights.CreateItem(cLArray::kKindAmbient);
    EXPECT_EQ(LightNames(lights), named({{0, 1}})) << "the numbering starts again";
    filter->Reset();
    EXPECT_EQ(lights.ChildCount(), 0) << "a reset filter has no light";
}

// Compares the filter with the lighting renderer run on records written by hand, which pins down
// how each setting is turned into a record.
TEST_F(LightingFilterClip, ThePictureIsShadedFromTheLightsRecords) {
    cFSFLighting filter(nullptr);
    // No light: black, the picture's alpha kept.
    std::unique_ptr<cRGBABlock> out = Light(filter);
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 90; ++x)
            ASSERT_EQ(out->At(x, y), (cRGBAPixel{0, 0, 0, mPicture->At(x, y).a})) << x << "," << y;

    cLArray& lights = *filter.Lights();
    lights.CreateItem(cLArray::kKindSpot);
    lights.CreateItem(cLArray::kKindTargeted);
    lights.CreateItem(cLArray::kKindAmbient);
    cParameter* spot = lights.Child(0);
    cParameter* targeted = lights.Child(1);
    cParameter* ambient = lights.Child(2);
    filter.Position(spot)->SetValue(cPathPoint2D{20, 25, 0});
    filter.Height(spot)->SetValue(40.0);
    filter.Cone(spot)->SetValue(70.0);
    filter.Colour(spot)->SetValue(cRGBAPixel{60, 160, 255, 255});
    filter.Target(targeted)->SetValue(cPathPoint2D{70, 50, 0});
    filter.Cone(targeted)->SetValue(90.0);
    filter.Intensity(targeted)->SetValue(140.0);
    filter.Intensity(ambient)->SetValue(-20.0);
    cProfile curve;
    curve.AddPoint(0.5, 0.9);
    filter.Falloff(targeted)->SetValue(curve);

    std::vector<cLightSource> records(3);
    // The second argument is the element's index and the third its light code, which is not its
    // kind: spot is 1 in both, but targeted is kind 2 and code 0, ambient kind 0 and code 2. The
    // cone of 70 goes in as the half angle 35.
    MakeSpotLightRecord(records[0], 0, 1, cProfile(), 20, 25, 40, 35.0f, 100.0f, cRGBAPixel{60, 160, 255, 255});
    // Position 45, 20 and height 100 were not set above, so they are the defaults; the cone of 90
    // is halved to 45.
    MakeTargetedSpotLightRecord(records[1], 1, 0, curve, 45, 20, 100, 70, 50, 0, 45.0f, 140.0f,
                                cRGBAPixel{255, 255, 255, 255});
    // A negative intensity is passed on as it is, so this ambient light darkens instead of being
    // cut off at 0.
    MakeAmbientLightRecord(records[2], 2, 2, -20.0f, cRGBAPixel{255, 255, 255, 255});
    cRGBABlock expected(90, 60);
    {
        const cRenderLighting shade(&expected, mPicture.get(), &expected, records, 0, 1.0);
    }
    out = Light(filter);
    // A tolerance of 0 asks for identical pixels. The check after it makes sure that the match is
    // not just the picture passed through unchanged.
    EXPECT_TRUE(ImagesWithin(*out, expected, 0));
    EXPECT_FALSE(ImagesWithin(*out, *mPicture, 0));
}

TEST_F(LightingFilterClip, FieldsOfAMovingLightAndTheConeHandles) {
    cFilterStack stack(cWString(u"fields"));
    auto* filter = new cFSFLighting(&stack);
    stack.AddFilter(filter);
    filter->Lights()->CreateItem(cLArray::kKindSpot);
    cParameter* spot = filter->Lights()->Child(0);
    filter->Cone(spot)->SetValue(60.0);
    filter->KeyList()->SetTime(0, false);
    // The light moves from x = 10 at time 0 to x = 70 at time 10, which is 6 pixels for each
    // frame.
    filter->Position(spot)->SetValue(cPathPoint2D{10, 30, 0});
    filter->Position(spot)->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Position(spot)->SetValue(cPathPoint2D{70, 30, 0});
    // Renders an unkeyed light standing at x, with the same cone as the moving one, as the
    // reference for one moment of the movement.
    auto at = [&](double x) {
        cFSFLighting still(nullptr);
        still.Lights()->CreateItem(cLArray::kKindSpot);
        still.Cone(still.Lights()->Child(0))->SetValue(60.0);
        still.Position(still.Lights()->Child(0))->SetValue(cPathPoint2D{x, 30, 0});
        return Light(still);
    };
    // At time 4 the light is at 10 + 4 * 6 = 34; the other field is half a frame later, at 10 +
    // 4.5 * 6 = 37.
    const std::unique_ptr<cRGBABlock> four = at(34.0), later = at(37.0);
    cRGBABlock out(90, 60);
    // Field mode 1 at time 4: the odd rows show time 4 and the even rows time 4.5, as the loop
    // below checks.
    cFilterRenderContext context(90, 60, 25.0, 1.0, 1, 0, 10, 4, 1.0, false);
    cRGBABlock input = cRGBABlock::CopyConstruct(*mPicture);
    ASSERT_EQ(stack.RenderImage(&input, &out, context), 0);
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 90; ++x)
            ASSERT_EQ(out.At(x, y), (y % 2 == 1 ? *four : *later).At(x, y)) << x << "," << y;

    // A spot light shows its position's path and its cone circle, a targeted one the paths of its position and
    // target, the line between them and the circle at the target; touching one makes its light current; lights added
    // or removed while the context is attached bring or take their handles.
    cFSFLighting handled(nullptr);
    // The spot light brings two handles and the ambient light none, hence the count of 2.
    handled.Lights()->CreateItem(cLArray::kKindSpot);
    handled.Lights()->CreateItem(cLArray::kKindAmbient);
    nFilterStack::cMetaHudContext* hud = handled.CreateHudContext();
    EXPECT_EQ(hud->ObjectCount(), 2);
    handled.AttachHud(hud);
    // Four more handles make 6. They follow element order: 0 and 1 are the spot light's path and
    // circle, 2 and 3 the paths of the targeted light's position and target.
    handled.Lights()->CreateItem(cLArray::kKindTargeted);
    EXPECT_EQ(hud->ObjectCount(), 6);
    EXPECT_EQ(handled.Lights()->Value(), 2);
    handled.SelectLightOfManipulator(*hud->Object(1));
    EXPECT_EQ(handled.Lights()->Value(), 0) << "the spot light's circle picks the spot light";
    handled.SelectLightOfManipulator(*hud->Object(3));
    EXPECT_EQ(handled.Lights()->Value(), 2) << "the target's path picks the targeted light";
    handled.Lights()->SetValue(0);
    handled.Lights()->RemoveCurrent();
    // Removing the spot light takes its two handles away, 6 - 2 = 4.
    EXPECT_EQ(hud->ObjectCount(), 4) << "the targeted light keeps its handles";
    handled.Reset();
    EXPECT_EQ(hud->ObjectCount(), 0);
    // The filter lets go of the context before the test, which owns it, deletes it; otherwise the
    // filter would be left holding a pointer to a deleted object.
    handled.DetachHud();
    delete hud;
}

} // namespace
