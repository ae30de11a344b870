// The LensFlare filter on a real clip of 300 x 150 over an opaque black picture: a glow element adds its light
// centred on its place along the axis from the light point to the second point.
#include "effects/motion/lens_flare_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "config/localisation.h"
#include "document/internal/clip_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/stack_panel/filter_catalogue.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFSFLensFlare;
using nFilterStack::cParameterGroup;
using nFilterStack::nFSFLensFlareLOCAL::cLFArray;

constexpr int32_t kFlareWidth = 300;
constexpr int32_t kFlareHeight = 150;
constexpr cRGBAPixel kFlareBlack{0, 0, 0, 255};

// Creates an element of the given kind and sets its place on the axis. The new element is fetched
// as the last child, so this relies on CreateItem appending at the end.
cParameterGroup* AddElement(cFSFLensFlare& filter, int32_t kind, double position) {
    filter.Elements()->CreateItem(kind);
    cParameterGroup* element = filter.Elements()->Element(filter.Elements()->ChildCount() - 1);
    static_cast<nFilterStack::cParameterDouble*>(element->Child(cLFArray::kPositionChild))->SetValue(position);
    return element;
}

class LensFlareFilterClip : public cClipTest {
protected:
    // The clip has the size of the pictures rendered below. It must be open before a filter is
    // built, because the filter takes its default axis from the current clip.
    void SetUp() override { OpenDocument(kFlareWidth, kFlareHeight, u"Flare"); }

    // Renders one frame at time 0 over opaque black, so whatever is brighter in the result was
    // added by the flare. The output is a block of its own because the filter does not work in
    // place.
    static std::unique_ptr<cRGBABlock> Render(cFSFLensFlare& filter, int32_t fieldMode = 0) {
        cRGBABlock input(kFlareWidth, kFlareHeight);
        for (int32_t y = 0; y < kFlareHeight; ++y)
            for (int32_t x = 0; x < kFlareWidth; ++x)
                input.At(x, y) = kFlareBlack;
        auto out = std::make_unique<cRGBABlock>(kFlareWidth, kFlareHeight);
        cFilterRenderContext context(kFlareWidth, kFlareHeight, 25.0, 1.0, fieldMode, 0, 10, 0, 1.0, false);
        // The time is set before rendering so that keyed parameters stand at frame 0.
        filter.SetTime(0);
        filter.Render(&input, out.get(), context);
        return out;
    }
    static int32_t Lit(const cRGBABlock& image, int32_t x, int32_t y) { return image.At(x, y).r; }
};

TEST_F(LensFlareFilterClip, GlowsSitAlongTheAxisFromTheLightPoint) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFLensFlare::StaticClassAUID()), cWString(u"LensFlare"));
    bool listed = false;
    for (const nFilterStack::cCatalogueEntry& entry : nFilterStack::FilterCatalogue())
        listed = listed || entry.classAUID == cFSFLensFlare::StaticClassAUID();
    EXPECT_TRUE(listed) << "the add-filter catalogue offers it";

    cFSFLensFlare filter(nullptr);
    // The default axis runs from one third to two thirds of the clip: 300 / 3 = 100 and 150 / 3 =
    // 50, then twice that.
    EXPECT_EQ(filter.LightPoint()->Value().x, 100.0);
    EXPECT_EQ(filter.LightPoint()->Value().y, 50.0);
    EXPECT_EQ(filter.SecondPoint()->Value().x, 200.0);
    EXPECT_EQ(filter.SecondPoint()->Value().y, 100.0);
    std::unique_ptr<cRGBABlock> out = Render(filter);
    EXPECT_EQ(out->At(100, 50), kFlareBlack) << "no element, no flare";

    struct cCase {
        double position;
        int32_t x, y;
    };
    // An element lies at light + position x (second - light). Position 0.5 gives (150, 75);
    // position 2 gives (300, 150), one pixel beyond the last column and row, so the corner pixel
    // (299, 149) is probed instead.
    for (const cCase c : {cCase{0, 100, 50}, cCase{1, 200, 100}, cCase{0.5, 150, 75}, cCase{2, 300 - 1, 150 - 1}}) {
        SCOPED_TRACE(c.position);
        cFSFLensFlare one(nullptr);
        AddElement(one, cLFArray::kGlow, c.position);
        out = Render(one);
        EXPECT_GT(Lit(*out, c.x, c.y), 200);
        EXPECT_EQ(out->At(c.x, c.y).a, 255);
        // 25 pixels out the light is gone; the far corner stays black.
        EXPECT_EQ(Lit(*out, c.x - 30 < 0 ? c.x + 30 : c.x - 30, c.y), 0);
        EXPECT_EQ(out->At(0, 149), kFlareBlack);
    }
}

TEST_F(LensFlareFilterClip, LightDetectionDimsOrKeepsTheFlare) {
    struct cCase {
        const char* name;
        int32_t mode;
        bool detection;
        double lightX;
        bool lit;
    };
    // The glow has position 1 and so sits on the second point (200, 100) wherever the light point
    // is. The same pixel can therefore be probed in all four cases, even with the light at x -50.
    for (const cCase c :
         {cCase{"no detection", 0, false, 100, true}, cCase{"occluded by an opaque picture", 0, true, 100, false},
          cCase{"revealed by an opaque picture", 1, true, 100, true},
          cCase{"the light outside the picture", 1, true, -50, false}}) {
        SCOPED_TRACE(c.name);
        cFSFLensFlare filter(nullptr);
        AddElement(filter, cLFArray::kGlow, 1);
        filter.Detection()->SetValue(c.detection);
        filter.DetectionMode()->SetValue(c.mode);
        filter.LightPoint()->SetValue(nFilterStack::cPathPoint2D{c.lightX, 50, 0});
        const std::unique_ptr<cRGBABlock> out = Render(filter);
        EXPECT_EQ(Lit(*out, 200, 100) > 200, c.lit);
    }
}

TEST_F(LensFlareFilterClip, StreaksOfOneSeedDrawTheSamePattern) {
    // Builds a new filter for each picture, so that nothing but the seed can differ between two of
    // them. Child 8 of a starburst is its seed.
    auto streaks = [&](int32_t seed) {
        cFSFLensFlare filter(nullptr);
        cParameterGroup* element = AddElement(filter, cLFArray::kStreaks, 0);
        static_cast<nFilterStack::cParameterInteger*>(element->Child(8))->SetValue(seed);
        static_cast<nFilterStack::cParameterBoundedDouble*>(filter.Size())->SetValue(60);
        return Render(filter);
    };
    const std::unique_ptr<cRGBABlock> a = streaks(7);
    const std::unique_ptr<cRGBABlock> b = streaks(7);
    const std::unique_ptr<cRGBABlock> c = streaks(8);
    int32_t differentFromA = 0;
    for (int32_t y = 0; y < kFlareHeight; ++y)
        for (int32_t x = 0; x < kFlareWidth; ++x) {
            // Stops at the first differing pixel instead of reporting thousands of them.
            ASSERT_EQ(a->At(x, y), b->At(x, y)) << x << "," << y;
            differentFromA += a->At(x, y) == c->At(x, y) ? 0 : 1;
        }
    EXPECT_GT(differentFromA, 50) << "another seed, other streaks";
    // Makes sure that the compared picture has streaks in it; two black pictures would be equal as
    // well.
    EXPECT_GT(Lit(*a, 100, 50), 30);
}

TEST_F(LensFlareFilterClip, ElementsAreNamedCopiedAndResetAsTheirKindsSay) {
    cFilterStack stack(cWString(u"flare"));
    auto* filter = new cFSFLensFlare(&stack);
    stack.AddFilter(filter);
    for (int32_t kind : {cLFArray::kGlow, cLFArray::kStreaks, cLFArray::kImage})
        filter->Elements()->CreateItem(kind);
    // Kinds run from 0 to 2, so 3 has to be refused without adding a child.
    filter->Elements()->CreateItem(3);
    ASSERT_EQ(filter->Elements()->ChildCount(), 3) << "no fourth kind";
    // The number in a name counts the elements of all kinds together: the first starburst is
    // number 2, not number 1.
    EXPECT_EQ(filter->Elements()->Element(0)->Name(), GetLocalizedText(44324) + u" 1");
    EXPECT_EQ(filter->Elements()->Element(1)->Name(), GetLocalizedText(44325) + u" 2");
    EXPECT_EQ(filter->Elements()->Element(2)->Name(), GetLocalizedText(44326) + u" 3");

    // A starburst copied onto another takes its count and seed.
    cParameterGroup* source = filter->Elements()->Element(1);
    // Child 5 is the streak count and child 8 the seed. The casts are unchecked, so these indices
    // must follow the order in which a starburst's children are created.
    static_cast<nFilterStack::cParameterBoundedInteger*>(source->Child(5))->SetValue(12);
    static_cast<nFilterStack::cParameterInteger*>(source->Child(8))->SetValue(99);
    filter->Elements()->CreateItem(cLFArray::kStreaks);
    cParameterGroup* copy = filter->Elements()->Element(3);
    // The destination comes first, and both elements must be of the kind passed.
    filter->Elements()->CopyItem(copy, source, cLFArray::kStreaks);
    EXPECT_EQ(static_cast<nFilterStack::cParameterBoundedInteger*>(copy->Child(5))->Value(), 12);
    EXPECT_EQ(static_cast<nFilterStack::cParameterInteger*>(copy->Child(8))->Value(), 99);

    // Reset: no elements (the next is number 1), the axis and size back, the detection settings kept.
    filter->Detection()->SetValue(true);
    filter->Order()->SetValue(2);
    // A size other than the default 25, so that the reset can be seen.
    filter->Size()->SetValue(80);
    filter->Reset();
    EXPECT_EQ(filter->Elements()->ChildCount(), 0);
    EXPECT_EQ(filter->Size()->Value(), 25.0);
    EXPECT_TRUE(filter->Detection()->Value());
    EXPECT_EQ(filter->Order()->Value(), 2);
    // Four elements were made before the reset, so a counter that was not put back would give a
    // higher number than 1.
    filter->Elements()->CreateItem(cLFArray::kGlow);
    EXPECT_EQ(filter->Elements()->Element(0)->Name(), GetLocalizedText(44324) + u" 1");
}

// Field mode 1: the light point keyed from x 100 to 200 over a frame is drawn on the odd rows at the frame and on
// the even rows half a frame later.
TEST_F(LensFlareFilterClip, EachFieldTakesTheFlareAtItsOwnTime) {
    cFilterStack stack(cWString(u"fields"));
    auto* filter = new cFSFLensFlare(&stack);
    stack.AddFilter(filter);
    AddElement(*filter, cLFArray::kGlow, 0);
    // A small flare keeps the two fields' glows, 50 pixels apart, from reaching each other.
    filter->Size()->SetValue(10);
    filter->KeyList()->SetTime(0, false);
    // The key at time 0 holds the default light point (100, 50). Once the parameter has a key, the
    // value set at time 1 is keyed too, and half a frame in between gives x 150.
    filter->LightPoint()->ToggleKey();
    filter->KeyList()->SetTime(1, false);
    filter->LightPoint()->SetValue(nFilterStack::cPathPoint2D{200, 50, 0});
    const std::unique_ptr<cRGBABlock> out = Render(*filter, 1);
    // Rows 50 and 51 both pass through the glow's centre but belong to different fields. The odd
    // row shows the light at x 100 and is black at 150; the even row is the other way round.
    EXPECT_GT(Lit(*out, 100, 51), 200);
    EXPECT_EQ(Lit(*out, 150, 51), 0);
    EXPECT_GT(Lit(*out, 150, 50), 200);
    EXPECT_EQ(Lit(*out, 100, 50), 0);
}

// The canvas handles: the two axis paths, the size's radius and one line handle per element; dragging an element's
// handle makes it current, a new element gets its handle at once and a removal rebuilds them.
TEST_F(LensFlareFilterClip, TheHandlesFollowTheElements) {
    cFSFLensFlare filter(nullptr);
    AddElement(filter, cLFArray::kGlow, 0.2);
    AddElement(filter, cLFArray::kStreaks, 0.8);
    std::unique_ptr<nFilterStack::cMetaHudContext> context(filter.CreateHudContext());
    filter.AttachHud(context.get());
    // Two axis points, one size radius and two elements make five handles.
    EXPECT_EQ(filter.HandleCount(), 5);
    AddElement(filter, cLFArray::kGlow, 1.5);
    EXPECT_EQ(filter.HandleCount(), 6);
    // RemoveCurrent acts on the current element, so the first one is selected beforehand.
    filter.Elements()->SetValue(0);
    filter.Elements()->RemoveCurrent();
    EXPECT_EQ(filter.HandleCount(), 5);
    EXPECT_EQ(filter.Elements()->ChildCount(), 2);
    // The filter lets go of its handles while the context still exists; only then is the context
    // deleted.
    filter.DetachHud();
    context.reset();
    EXPECT_EQ(filter.HandleCount(), 0);
}

} // namespace
