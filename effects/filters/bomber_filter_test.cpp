// The Bomber filter: registration, the parameter tree, defaults and reset; the grid points, the direction window and
// the tint against values worked out by hand; one element placed on a hand-made edge against the bomber engine's
// probe there; how the frame starts for each element source; a keyed opacity between keys and a stored stack read
// back.
#include "effects/filters/bomber_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "document/custom_brush.h"
#include "effects/engines/bomber.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_profile.h"
#include "effects/params/parameter_separator.h"
#include "effects/values/image_source.h"
#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFSFBomber;

// A pixel no element reached when the frame starts empty. The checks against it are exact, so a
// faint trace of an element fails them.
constexpr cRGBAPixel kBomberClear{0, 0, 0, 0};

// The copy takes width x height pixels in one run, so it relies on rows lying back to back with no
// padding; pixel (x, y) is then at y * width + x. The product is widened to 64 bits first so a
// large image can't overflow it. Vectors let whole renders be compared with one ==.
std::vector<cRGBAPixel> BomberPixels(const cRGBABlock& image) {
    return std::vector<cRGBAPixel>(image.Pixels(), image.Pixels() + int64_t(image.Width()) * image.Height());
}

// The colour is packed as alpha, red, green, blue from the top byte down: 0xFFFF0000 is opaque
// red. The caller owns the result; the tests that make a brush from it give up that ownership with
// release().
std::unique_ptr<cRGBABlock> BomberSolid(int32_t width, int32_t height, uint32_t argb) {
    auto image = std::make_unique<cRGBABlock>(width, height);
    image->Fill(&argb);
    return image;
}

// Renders into a separate block, because the filter does not work in place. Render takes a
// non-const source, hence the cast; callers pass the same source to several renders and compare
// the results, so they depend on it staying unchanged. SetTime has to come before Render so that
// keyed settings stand at the wanted frame. It takes the fractional frame, while the context gets
// the whole number. The filter is left at that frame afterwards.
std::vector<cRGBAPixel> BomberRender(cFSFBomber& filter, const cRGBABlock& source, double frame) {
    cRGBABlock destination(source.Width(), source.Height());
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, 1.0, 0, 0, 10, int32_t(frame), 1.0, false);
    filter.SetTime(frame);
    filter.Render(const_cast<cRGBABlock*>(&source), &destination, context);
    return BomberPixels(destination);
}

TEST(BomberFilter, IsRegisteredWithItsParameterTreeDefaultsAndReset) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFBomber::StaticClassAUID()), cWString(u"Bomber"));
    EXPECT_EQ(cFSFBomber::StaticClassAUID(), cGUID::Parse("5cbc7873-836d-4aab-9703-446af1418df4"));
    EXPECT_EQ(cFSFBomber::StaticBinAUID(), cGUID::Parse("b13687b1-4542-4b47-9dd7-9f1a542fb3e2"));
    EXPECT_NE(FindBin(cFSFBomber::StaticBinAUID()), nullptr);
    cFilterStack stack(cWString(u"stack"));
    // Declared after the stack, so it is destroyed before the stack it was made with.
    std::unique_ptr<nFilterStack::cFilter> made(CreateFilter(cFSFBomber::StaticClassAUID(), cGUID(), &stack, nullptr));
    auto* filter = dynamic_cast<cFSFBomber*>(made.get());
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(filter->IsInPlace());

    // One tab group in the list; two pages; the element page with its separators and three sections.
    ASSERT_EQ(filter->ParameterCount(), 1);
    nFilterStack::cParameterGroupEnum* tabs = filter->Tabs();
    EXPECT_EQ(filter->Parameter(0), tabs);
    ASSERT_EQ(tabs->ChildCount(), 2);
    auto* placement = dynamic_cast<nFilterStack::cParameterGroup*>(tabs->Child(0));
    auto* elements = dynamic_cast<nFilterStack::cParameterGroup*>(tabs->Child(1));
    ASSERT_NE(placement, nullptr);
    ASSERT_NE(elements, nullptr);
    ASSERT_EQ(placement->ChildCount(), 12);
    EXPECT_EQ(placement->Child(0), filter->Profile());
    EXPECT_EQ(placement->Child(1), filter->Radius());
    EXPECT_EQ(placement->Child(6), filter->WindowAngle());
    EXPECT_EQ(placement->Child(11), filter->GridType());
    ASSERT_EQ(elements->ChildCount(), 7);
    EXPECT_EQ(elements->Child(0), filter->Element());
    // The separators take the odd places, each just before one of the three sections at 2, 4 and
    // 6.
    for (int32_t i : {1, 3, 5})
        EXPECT_NE(dynamic_cast<nFilterStack::cParameterSeparator*>(elements->Child(i)), nullptr) << i;
    auto* rotation = dynamic_cast<nFilterStack::cParameterGroup*>(elements->Child(6));
    ASSERT_NE(rotation, nullptr);
    ASSERT_EQ(rotation->ChildCount(), 4);
    EXPECT_EQ(rotation->Child(3), filter->FollowSlope());

    EXPECT_EQ(filter->GridType()->Value(), cFSFBomber::kGridHoneycomb);
    EXPECT_FALSE(filter->Profile()->Value().Differs(cProfile(12)));
    EXPECT_EQ(filter->Radius()->Value(), 25.0);
    EXPECT_EQ(filter->Spacing()->Value(), 10.0);
    EXPECT_EQ(filter->Jitter()->Value(), 0.0);
    EXPECT_EQ(filter->JitterSeed()->Value(), 12345);
    EXPECT_EQ(filter->OrderSeed()->Value(), 12345);
    EXPECT_EQ(filter->WindowWidth()->Value(), 360.0);
    EXPECT_EQ(filter->Tinting()->Value(), 1.0);
    EXPECT_EQ(filter->PaintMode()->Value(), kBlendColor);
    EXPECT_FALSE(filter->ElementsOnly()->Value());
    EXPECT_EQ(filter->Element()->Value().Type(), cImageSource::kTypeCustomBrush);
    EXPECT_EQ(filter->Scale()->Value(), 0.25);
    EXPECT_EQ(filter->Opacity()->Value(), 1.0);
    EXPECT_EQ(filter->RotationSeed()->Value(), 12345);
    EXPECT_TRUE(filter->HudPoint()->Value() == (nFilterStack::cPathPoint2D{200, 200, 0}));

    // The ranges clamp.
    filter->Spacing()->SetValue(1);
    EXPECT_EQ(filter->Spacing()->Value(), 3.0);
    filter->Scale()->SetValue(0);
    EXPECT_EQ(filter->Scale()->Value(), 0.005);
    filter->WindowWidth()->SetValue(500);
    EXPECT_EQ(filter->WindowWidth()->Value(), 360.0);

    // Everything but the tab selection and the canvas anchor goes back.
    tabs->SetValue(1);
    filter->HudPoint()->SetValue(nFilterStack::cPathPoint2D{5, 6, 0});
    // From here each setting is moved off its default first; otherwise the checks after Reset
    // would hold even if Reset left it alone.
    filter->GridType()->SetValue(cFSFBomber::kGridSquare);
    filter->Profile()->SetValue(cProfile(3));
    filter->Radius()->SetValue(70);
    filter->Jitter()->SetValue(4);
    filter->OrderSeed()->SetValue(7);
    filter->Tinting()->SetValue(0.5);
    filter->PaintMode()->SetValue(kBlendMultiply);
    filter->ElementsOnly()->SetValue(true);
    filter->Element()->SetValue(cImageSource(cImageSource::kTypeFilterInput));
    filter->Rotation()->SetValue(30);
    filter->FollowSlope()->SetValue(true);
    filter->Reset();
    EXPECT_EQ(tabs->Value(), 1);
    EXPECT_TRUE(filter->HudPoint()->Value() == (nFilterStack::cPathPoint2D{5, 6, 0}));
    EXPECT_EQ(filter->GridType()->Value(), cFSFBomber::kGridHoneycomb);
    EXPECT_FALSE(filter->Profile()->Value().Differs(cProfile(12)));
    EXPECT_EQ(filter->Radius()->Value(), 25.0);
    EXPECT_EQ(filter->Jitter()->Value(), 0.0);
    EXPECT_EQ(filter->OrderSeed()->Value(), 12345);
    EXPECT_EQ(filter->Tinting()->Value(), 1.0);
    EXPECT_EQ(filter->PaintMode()->Value(), kBlendColor);
    EXPECT_FALSE(filter->ElementsOnly()->Value());
    EXPECT_EQ(filter->Element()->Value().Type(), cImageSource::kTypeCustomBrush);
    EXPECT_EQ(filter->Rotation()->Value(), 0.0);
    EXPECT_FALSE(filter->FollowSlope()->Value());
}

TEST(BomberFilter, PlacesGridPointsInSeededOrder) {
    using tPoint = std::pair<int32_t, int32_t>;
    // The frame's far sides are exclusive: in the last case, width 8 with spacing 4 gives columns
    // 0 and 4 but not 8. In the first, 10.7 counts as 10, so a 25 wide frame has columns 0, 10 and
    // 20, where 10.7 itself would put the third point at 21.4.
    const struct {
        const char* name;
        int32_t width, height;
        double spacing;
        int32_t grid;
        std::set<tPoint> expected;
    } cases[] = {
        {"square, the spacing's integer part", 25, 12, 10.7, cFSFBomber::kGridSquare,
         {{0, 0}, {10, 0}, {20, 0}, {0, 10}, {10, 10}, {20, 10}}},
        // Row 0 from 0 with every third point left out; row 1 starts 1.5 spacings in; row 2 as row 0.
        {"honeycomb", 50, 21, 10, cFSFBomber::kGridHoneycomb,
         {{0, 0}, {10, 0}, {30, 0}, {40, 0}, {15, 10}, {25, 10}, {45, 10}, {0, 20}, {10, 20}, {30, 20}, {40, 20}}},
        {"any other type is square", 8, 5, 4, 7, {{0, 0}, {4, 0}, {0, 4}, {4, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<cFSFBomber::cPlacement> placed =
            cFSFBomber::Placements(c.width, c.height, c.spacing, c.grid, 0, 12345, 12345);
        std::set<tPoint> points;
        for (const auto& p : placed) {
            // Without jitter the points are whole numbers even for a fractional spacing. This is
            // checked before the cast on the next line, which would hide a fraction.
            EXPECT_EQ(p.x, std::trunc(p.x));
            points.insert({int32_t(p.x), int32_t(p.y)});
        }
        // The set merges equal points, so a point placed twice shows up in this count and not in
        // the comparison of the sets.
        EXPECT_EQ(placed.size(), c.expected.size());
        EXPECT_EQ(points, c.expected);
        EXPECT_TRUE(std::is_sorted(placed.begin(), placed.end(),
                                   [](const auto& a, const auto& b) { return a.key < b.key; }));
    }

    // The same seeds give the same list; another order seed orders the same points otherwise; the jitter stays
    // within its amplitude and follows its own seed.
    const auto list = [](double jitter, int32_t jitterSeed, int32_t orderSeed) {
        std::vector<std::pair<double, double>> out;
        for (const auto& p : cFSFBomber::Placements(120, 90, 10, cFSFBomber::kGridHoneycomb, jitter, jitterSeed,
                                                    orderSeed))
            out.emplace_back(p.x, p.y);
        return out;
    };
    EXPECT_EQ(list(3, 1, 2), list(3, 1, 2));
    const auto reordered = list(0, 1, 99);
    const auto ordered = list(0, 1, 2);
    EXPECT_NE(reordered, ordered);
    // As sets the order drops out, which shows that the order seed moves no point and loses none.
    EXPECT_EQ(std::set(reordered.begin(), reordered.end()), std::set(ordered.begin(), ordered.end()));
    const auto jittered = list(3, 1, 2);
    ASSERT_EQ(jittered.size(), ordered.size());
    bool moved = false;
    // Pairing by index works because both lists use order seed 2: the jitter has its own stream
    // and leaves the keys, and so the order, as they were. The size check above keeps the index in
    // range. The limit holds for x and y separately, so a point moved by 3 on both axes, about 4.2
    // away, still passes.
    for (size_t i = 0; i < ordered.size(); ++i) {
        EXPECT_LE(std::abs(jittered[i].first - ordered[i].first), 3.0);
        EXPECT_LE(std::abs(jittered[i].second - ordered[i].second), 3.0);
        // One moved point is enough; without this the limits would also hold if the jitter did
        // nothing.
        moved = moved || jittered[i] != ordered[i];
    }
    EXPECT_TRUE(moved);
    EXPECT_NE(list(3, 5, 2), jittered);
}

TEST(BomberFilter, DirectionWindowAndTint) {
    // The window's angle is measured from a quarter turn: a slope direction of pi / 2 matches
    // centre 0. The cases add this to the angle they mean, so kQuarter + 0.2 stands for 0.2
    // radians, or 11.5 degrees, which is outside a half width of 10, while 0.17 radians, or 9.7
    // degrees, is inside.
    constexpr double kQuarter = std::numbers::pi / 2;
    const struct {
        const char* name;
        double direction, centre, width;
        bool inside;
    } windows[] = {
        {"full width takes any direction", 0.3, 0, 360, true},
        {"full width takes the far side", kQuarter + std::numbers::pi, 0, 360, true},
        {"the window's middle", kQuarter + 1, 57.29577951308232, 10, true},
        {"beyond the half width", kQuarter + 0.2, 0, 20, false},
        {"within the half width", kQuarter + 0.17, 0, 20, true},
        {"width 0 takes the exact middle", kQuarter, 0, 0, true},
        {"width 0 refuses anything else", kQuarter + 1e-9, 0, 0, false},
        // e = 3.1 (177.6 degrees) lies outside -185 .. -165 degrees, but one turn down (-182.4) inside.
        {"a window across the half turn", kQuarter + 3.1, -175, 20, true},
        {"a window short of the half turn", kQuarter + 3.1, -170, 20, false},
    };
    // The two cases of width 0 show that the ends of the window belong to it and that there is no
    // tolerance around them.
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(cFSFBomber::InDirectionWindow(w.direction, w.centre, w.width), w.inside);
    }

    // An element with an opaque red pixel, a half-covered green one and a transparent one.
    cRGBABlock element(3, 1);
    // Colours are stored multiplied by their alpha, so 0x80008000 is full green at half cover, not
    // a dark green. The third pixel is not written and relies on a new block starting empty.
    element.At(0, 0) = ArgbPixel(0xFFFF0000u);
    element.At(1, 0) = ArgbPixel(0x80008000u);
    // The k in the traces is the amount times 255, cut to a whole number: 0.5 gives 127. For the
    // half-covered pixel under half tint, green is 128 x 128 / 255 = 64 (0x40) and blue is 127 x
    // 128 / 255 = 63 (0x3F); the alpha stays the element's own 128.
    const struct {
        const char* name;
        cRGBAPixel under;
        double amount;
        cRGBAPixel first, second;
    } tints[] = {
        {"no tint copies", ArgbPixel(0xFF0000FFu), 0.0, ArgbPixel(0xFFFF0000u), ArgbPixel(0x80008000u)},
        // k = 255: the colour under it, scaled to the element's alpha: 255 x 255 x 128 / 255 / 255 = 128.
        {"full tint takes the colour under", ArgbPixel(0xFF0000FFu), 1.0, ArgbPixel(0xFF0000FFu),
         ArgbPixel(0x80000080u)},
        // k = 127: red (255 x 128 + 0) / 255 = 128; blue (0 + 255 x 127 x 255 / 255) / 255 = 127.
        {"half tint", ArgbPixel(0xFF0000FFu), 0.5, ArgbPixel(0xFF80007Fu), ArgbPixel(0x8000403Fu)},
        // A half-covered blue under: its straight colour counts, 128 x 255 x 255 / 128 / 255 = 255.
        {"the colour under is taken straight", ArgbPixel(0x80000080u), 1.0, ArgbPixel(0xFF0000FFu),
         ArgbPixel(0x80000080u)},
    };
    for (const auto& t : tints) {
        SCOPED_TRACE(t.name);
        cRGBABlock tinted(3, 1);
        // The buffer starts with junk because Tint must write each pixel, the transparent ones
        // too. If it skipped those, what the buffer held before would show through around the next
        // element.
        const uint32_t junk = 0x12345678u;
        tinted.Fill(&junk);
        cFSFBomber::Tint(element, t.under, t.amount, tinted);
        EXPECT_EQ(tinted.At(0, 0), t.first);
        EXPECT_EQ(tinted.At(1, 0), t.second);
        EXPECT_EQ(tinted.At(2, 0), (cRGBAPixel{0, 0, 0, 0})) << "a transparent pixel stays empty";
    }
}

// A 64 x 64 frame, opaque blue in the columns left of 10, transparent to the right: the one grid point (0, 0) of a
// square grid of spacing 4000 lies 10 pixels in from the edge. The custom brush is an 8 x 8 red square.
class BomberFilterEdge : public ::testing::Test {
protected:
    void SetUp() override {
        mSource = std::make_unique<cRGBABlock>(64, 64);
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 10; ++x)
                mSource->At(x, y) = ArgbPixel(0xFF0000FFu);
        ASSERT_TRUE(SetCustomBrushFromImage(BomberSolid(8, 8, 0xFFFF0000u).release()));
        cMask16Block field(64, 64, 1);
        // The radius 25 is the filter's default, which these tests leave alone. The probe
        // describes the slope the filter meets at the point only while the two agree.
        const nRender8::cBomber engine(&field, mSource.get(), 25, 1.0, 0);
        double vertical = 0;
        double horizontal = 0;
        ASSERT_EQ(engine.Probe(0, 0, &mDirection, &vertical, &horizontal, &mLevel), nRender8::cBomber::kSlope);
        // 4096 steps need 4097 entries, because a level of 0 reads the very last one, at index
        // 4096.
        std::vector<float> table(4097);
        cProfile(12).EvaluateTableFloat(table.data(), 4096);
        // The table is read backwards from the level: level 1 takes entry 0, and level 0.75 takes
        // entry 0.25 x 4096 = 1024. The profile must be the filter's default one for the expected
        // opacity to hold.
        mProfileFactor = table[size_t(std::trunc((1 - mLevel) * 4096))];
        ASSERT_GT(mProfileFactor, 0.25f) << "the element shows clearly enough to be measured";
    }
    // The custom brush is shared by the whole process, so it is released here to keep it from
    // reaching the next test. GoogleTest calls TearDown even when SetUp fails.
    void TearDown() override { ReleaseCustomBrush(); }

    // A spacing larger than the frame leaves just the point (0, 0). Scale 1 keeps the element at
    // the brush's own 8 x 8 pixels, and no tint keeps it red. A test that wants another scale or
    // tint has to set it after this call, which overwrites both.
    void OneGridPoint(cFSFBomber& filter) {
        filter.GridType()->SetValue(cFSFBomber::kGridSquare);
        filter.Spacing()->SetValue(4000);
        filter.Scale()->SetValue(1);
        filter.Tinting()->SetValue(0);
    }
    // The element's opacity as the mapper gets it, 0 .. 255.
    int32_t ElementOpacity(double opacity) const { return int32_t(std::trunc(opacity * mProfileFactor * 255)); }

    std::unique_ptr<cRGBABlock> mSource;
    // What the engine's probe reports at (0, 0): the slope's direction in radians, and its level,
    // from which the profile factor below is looked up.
    double mDirection = 0;
    double mLevel = 0;
    float mProfileFactor = 0;
};

// Allows 3 steps per channel for rounding while the element is mapped and blended. Pixels that no
// element touches are compared exactly instead.
void ExpectNear(cRGBAPixel actual, int32_t r, int32_t g, int32_t b, int32_t a) {
    EXPECT_NEAR(actual.r, r, 3);
    EXPECT_NEAR(actual.g, g, 3);
    EXPECT_NEAR(actual.b, b, 3);
    EXPECT_NEAR(actual.a, a, 3);
}

TEST_F(BomberFilterEdge, PlacesOneElementWhereTheEngineFindsTheSlope) {
    constexpr int32_t kFullWindow = 0;
    constexpr int32_t kFacingWindow = 1;
    constexpr int32_t kAwayWindow = 2;
    // Turns the engine's direction into the filter's window angle, the way InDirectionWindow reads
    // it: take off a quarter turn, then go to degrees. A direction of pi gives 90.
    const double facing = (mDirection - std::numbers::pi / 2) * 180 / std::numbers::pi;
    const struct {
        const char* name;
        double tint, opacity, scale;
        bool elementsOnly;
        int32_t window;
        bool holeUnderPoint;
        bool placed;
        bool blueElement;
    } cases[] = {
        {"an element over the frame", 0, 1, 1, false, kFullWindow, false, true, false},
        {"elements only, on a clear frame", 0, 1, 1, true, kFullWindow, false, true, false},
        {"full tint takes the colour under the point", 1, 1, 1, true, kFullWindow, false, true, true},
        {"half opacity", 0, 0.5, 1, false, kFullWindow, false, true, false},
        {"scale 2 reaches further", 0, 1, 2, true, kFullWindow, false, true, false},
        {"a window facing the slope", 0, 1, 1, true, kFacingWindow, false, true, false},
        {"a window turned away", 0, 1, 1, true, kAwayWindow, false, false, false},
        {"a transparent pixel under the point", 0, 1, 1, true, kFullWindow, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own copy, since one of them clears a pixel and the fixture's frame
        // must stay whole for the others.
        cRGBABlock source = cRGBABlock::CopyConstruct(*mSource);
        if (c.holeUnderPoint)
            source.At(0, 0) = cRGBAPixel{0, 0, 0, 0};
        cFSFBomber filter(nullptr);
        OneGridPoint(filter);
        filter.Tinting()->SetValue(c.tint);
        filter.Opacity()->SetValue(c.opacity);
        filter.Scale()->SetValue(c.scale);
        filter.ElementsOnly()->SetValue(c.elementsOnly);
        if (c.window != kFullWindow) {
            // With a width of 2 the window reaches one degree to either side, so it takes the
            // slope when centred on it and refuses it half a turn away.
            filter.WindowAngle()->SetValue(c.window == kFacingWindow ? facing : facing + 180);
            filter.WindowWidth()->SetValue(2);
        }
        const std::vector<cRGBAPixel> out = BomberRender(filter, source, 0);
        const auto at = [&](int32_t x, int32_t y) { return out[size_t(y * 64 + x)]; };
        // What lies beneath the element. The pixels tested with it are all left of column 10, so
        // over the frame this is the opaque blue.
        const cRGBAPixel base = c.elementsOnly ? kBomberClear : ArgbPixel(0xFF0000FFu);
        // Far from the element the frame is as it started.
        EXPECT_EQ(at(30, 30), c.elementsOnly ? kBomberClear : source.At(30, 30));
        EXPECT_EQ(at(5, 40), c.elementsOnly ? kBomberClear : source.At(5, 40));
        // A refused point must leave the frame exactly as it started, even right where the element
        // would have been.
        if (!c.placed) {
            EXPECT_EQ(at(1, 1), c.elementsOnly ? kBomberClear : source.At(1, 1));
            continue;
        }
        // The expected pixel is the element laid over the base with opacity o. For o = 100 over
        // the blue frame that is red 100, blue 155 and alpha 255; on a clear frame it is red 100,
        // blue 0 and alpha 100, as colours are stored multiplied by alpha.
        const int32_t o = ElementOpacity(c.opacity);
        const int32_t red = c.blueElement ? 0 : 255 * o / 255;
        const int32_t blue = (c.blueElement ? 255 * o / 255 : 0) + base.b * (255 - o) / 255;
        const int32_t alpha = o + base.a * (255 - o) / 255;
        // The element's centre is the point: it covers 0 .. 3 (scale 1) or 0 .. 7 (scale 2).
        ExpectNear(at(1, 1), red, 0, blue, alpha);
        ExpectNear(at(3, 2), red, 0, blue, alpha);
        // This pixel tells the scales apart: the 8 x 8 element reaches 4 pixels from the point at
        // scale 1 and 8 at scale 2.
        if (c.scale == 2)
            ExpectNear(at(6, 6), red, 0, blue, alpha);
        else
            EXPECT_EQ(at(6, 6), base);
    }
}

TEST_F(BomberFilterEdge, AKeyedOpacityRendersItsValueBetweenKeys) {
    cFilterStack stack(cWString(u"keyed"));
    // Handed to the stack on the next line; the test itself does not delete it.
    auto* filter = new cFSFBomber(&stack);
    stack.AddFilter(filter);
    OneGridPoint(*filter);
    filter->ElementsOnly()->SetValue(true);
    // The time has to be moved before each value, as the value applies to the current time.
    // ToggleKey is needed just once, to make the first key; after that, setting a value at frame
    // 10 is enough to key it there.
    filter->KeyList()->SetTime(0, false);
    filter->Opacity()->SetValue(0.1);
    filter->Opacity()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Opacity()->SetValue(0.9);
    // The value between the keys is asked for rather than taken as 0.5, so the test does not
    // depend on the shape of the curve. The two limits make sure it is clearly neither key.
    const double middle = filter->Opacity()->ValueAt(5);
    ASSERT_GT(middle, 0.2);
    ASSERT_LT(middle, 0.8);
    const std::vector<cRGBAPixel> between = BomberRender(*filter, *mSource, 5);
    // Index 64 + 1 is pixel (1, 1), inside the element. On a clear frame its red and its alpha
    // both equal the opacity.
    ExpectNear(between[64 + 1], ElementOpacity(middle), 0, 0, ElementOpacity(middle));

    // An unkeyed filter given the same opacity must match pixel for pixel, although it renders at
    // frame 0 and the keyed one at frame 5: here the frame matters only through the keyed value.
    cFSFBomber still(nullptr);
    OneGridPoint(still);
    still.ElementsOnly()->SetValue(true);
    still.Opacity()->SetValue(middle);
    EXPECT_EQ(between, BomberRender(still, *mSource, 0));
    EXPECT_NE(between, BomberRender(*filter, *mSource, 0));
    EXPECT_NE(between, BomberRender(*filter, *mSource, 10));
}

// A 120 x 120 frame with an opaque green disc of radius 40 in the middle; the custom brush a 16 x 16 red square.
class BomberFilterDisc : public ::testing::Test {
protected:
    // Distances are taken from pixel centres, hence the 0.5, which makes the disc symmetric about
    // (60, 60): along the middle rows it fills columns 20 to 99.
    void SetUp() override {
        mSource = std::make_unique<cRGBABlock>(120, 120);
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 120; ++x)
                if (std::hypot(x + 0.5 - 60, y + 0.5 - 60) < 40)
                    mSource->At(x, y) = ArgbPixel(0xFF00C000u);
        ASSERT_TRUE(SetCustomBrushFromImage(BomberSolid(16, 16, 0xFFFF0000u).release()));
    }
    void TearDown() override { ReleaseCustomBrush(); }

    std::unique_ptr<cRGBABlock> mSource;
};

TEST_F(BomberFilterDisc, TheFrameStartsByTheElementSource) {
    const struct {
        const char* name;
        int32_t elementType;
        bool elementsOnly;
        bool keepsSource;
    } cases[] = {
        {"the custom brush over the frame", cImageSource::kTypeCustomBrush, false, true},
        {"the custom brush alone", cImageSource::kTypeCustomBrush, true, false},
        // The filter's own input as element: a clear frame even with elements only off.
        {"the frame itself as element", cImageSource::kTypeFilterInput, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFBomber filter(nullptr);
        // A radius of 10 keeps the slopes in a ring 30 to 40 pixels from the middle. At the
        // default scale of 0.25 even the whole frame used as element is 30 pixels wide, about 21
        // from centre to corner, so it can't reach the middle pixel.
        filter.Radius()->SetValue(10);
        filter.Tinting()->SetValue(0);
        filter.Element()->SetValue(cImageSource(c.elementType));
        filter.ElementsOnly()->SetValue(c.elementsOnly);
        const std::vector<cRGBAPixel> out = BomberRender(filter, *mSource, 0);
        // The disc's middle lies beyond the radius from its edge, and beyond the reach of any element.
        EXPECT_EQ(out[size_t(60 * 120 + 60)], c.keepsSource ? mSource->At(60, 60) : kBomberClear);
        // The index comes from the pixel's address, so the lambda has to take its argument by
        // reference; a copy would lie outside the vector.
        const int32_t changed = int32_t(std::count_if(out.begin(), out.end(), [&](const cRGBAPixel& p) {
            const size_t i = size_t(&p - out.data());
            return p != (c.keepsSource ? mSource->Pixels()[i] : kBomberClear);
        }));
        EXPECT_GT(changed, 100) << "elements were drawn near the edge";
    }
}

TEST_F(BomberFilterDisc, ElementsStayOnTheShapesAndRepeatForTheSameSeeds) {
    cFSFBomber filter(nullptr);
    filter.ElementsOnly()->SetValue(true);
    filter.Tinting()->SetValue(0);
    // The jitter and the three variations must be above zero, or changing their seeds further down
    // would change nothing.
    filter.Jitter()->SetValue(3);
    filter.ScaleVariation()->SetValue(0.1);
    filter.RotationVariation()->SetValue(90);
    filter.OpacityVariation()->SetValue(0.3);
    const std::vector<cRGBAPixel> first = BomberRender(filter, *mSource, 0);
    EXPECT_EQ(BomberRender(filter, *mSource, 0), first);
    // Elements of at most 16 x 0.35 pixels, rotated, centred on disc pixels: nothing lands 6 pixels off the disc.
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 120; ++x)
            if (std::hypot(x + 0.5 - 60, y + 0.5 - 60) > 46) {
                ASSERT_EQ(first[size_t(y * 120 + x)], kBomberClear) << x << ", " << y;
            }
    // One seed changes at a time and goes back to its default before the next, so each difference
    // comes from that seed alone. The render after the loop shows that nothing is carried over
    // from the earlier ones.
    for (auto* seed : {filter.JitterSeed(), filter.ScaleSeed(), filter.RotationSeed(), filter.OpacitySeed()}) {
        seed->SetValue(777);
        EXPECT_NE(BomberRender(filter, *mSource, 0), first);
        seed->SetValue(12345);
    }
    EXPECT_EQ(BomberRender(filter, *mSource, 0), first);
}

TEST_F(BomberFilterDisc, AStoredStackReadsBackItsSettingsAndKeys) {
    // Called here as well, so that this test also works when it runs alone.
    RegisterBuiltinFilters();
    cFilterStack saved(cWString(u"saved"));
    auto* filter = new cFSFBomber(&saved);
    saved.AddFilter(filter);
    filter->Tabs()->SetValue(1);
    filter->GridType()->SetValue(cFSFBomber::kGridSquare);
    filter->Profile()->SetValue(cProfile(3));
    filter->Radius()->SetValue(12);
    filter->Spacing()->SetValue(7);
    filter->Jitter()->SetValue(2);
    filter->JitterSeed()->SetValue(4);
    filter->OrderSeed()->SetValue(5);
    filter->WindowAngle()->SetValue(30);
    filter->WindowWidth()->SetValue(200);
    filter->Tinting()->SetValue(0.3);
    filter->PaintMode()->SetValue(kBlendMultiply);
    filter->Scale()->SetValue(0.5);
    filter->ScaleVariation()->SetValue(0.2);
    filter->RotationVariation()->SetValue(45);
    filter->FollowSlope()->SetValue(true);
    // Two rotation keys, so that the file has to carry a curve and not just a single value.
    filter->KeyList()->SetTime(0, false);
    filter->Rotation()->SetValue(0);
    filter->Rotation()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Rotation()->SetValue(30);

    cConfigFile file;
    ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
    auto* read = dynamic_cast<cFSFBomber*>(loaded.FilterAt(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Tabs()->Value(), 1);
    EXPECT_EQ(read->GridType()->Value(), cFSFBomber::kGridSquare);
    // The profile's points are stored to six digits.
    std::vector<float> readTable(4097);
    std::vector<float> savedTable(4097);
    read->Profile()->Value().EvaluateTableFloat(readTable.data(), 4096);
    filter->Profile()->Value().EvaluateTableFloat(savedTable.data(), 4096);
    // Every 64th entry gives 65 samples, both ends of the curve included.
    for (size_t i = 0; i < readTable.size(); i += 64)
        EXPECT_NEAR(readTable[i], savedTable[i], 1e-4) << i;
    EXPECT_EQ(Narrow(read->Profile()->Value().GetName()), Narrow(filter->Profile()->Value().GetName()));
    EXPECT_EQ(read->Profile()->Value().PointCount(), 11);
    EXPECT_EQ(read->Radius()->Value(), 12.0);
    EXPECT_EQ(read->Spacing()->Value(), 7.0);
    EXPECT_EQ(read->JitterSeed()->Value(), 4);
    EXPECT_EQ(read->OrderSeed()->Value(), 5);
    EXPECT_EQ(read->WindowAngle()->Value(), 30.0);
    EXPECT_EQ(read->WindowWidth()->Value(), 200.0);
    EXPECT_EQ(read->PaintMode()->Value(), kBlendMultiply);
    EXPECT_EQ(read->Element()->Value().Type(), cImageSource::kTypeCustomBrush);
    EXPECT_EQ(read->ScaleVariation()->Value(), 0.2);
    EXPECT_TRUE(read->FollowSlope()->Value());
    // The two keys and a frame between them. The renders must agree exactly although the profile
    // only agrees to 1e-4, so the stored digits have to be fine enough not to change a pixel.
    for (double frame : {0.0, 5.0, 10.0}) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(read->Rotation()->ValueAt(frame), filter->Rotation()->ValueAt(frame));
        EXPECT_EQ(BomberRender(*read, *mSource, frame), BomberRender(*filter, *mSource, frame));
    }
    // These two rule out an empty agreement above: the filter does change the frame, and the keyed
    // rotation does show in the picture.
    EXPECT_NE(BomberRender(*read, *mSource, 0), BomberPixels(*mSource));
    EXPECT_NE(BomberRender(*read, *mSource, 0), BomberRender(*read, *mSource, 10));
}

// A 160 x 160 frame with an opaque 100 x 100 square in the middle: with radius 10 the slopes run in four bands along
// the square's sides, far apart in the middle of each side.
TEST(BomberFilter, ElementsTurnedAwayByTheWindowStillTakeTheirRandomDraws) {
    cRGBABlock source(160, 160);
    for (int32_t y = 30; y < 130; ++y)
        for (int32_t x = 30; x < 130; ++x)
            source.At(x, y) = ArgbPixel(0xFF3060A0u);
    // A brush that is not square, so a different random rotation gives different pixels.
    ASSERT_TRUE(SetCustomBrushFromImage(BomberSolid(16, 10, 0xFFFF0000u).release()));
    cMask16Block field(160, 160, 1);
    const nRender8::cBomber engine(&field, &source, 10, 1.0, 0);
    double direction = 0;
    double vertical = 0;
    double horizontal = 0;
    double level = 0;
    // The point lies 4 pixels inside the left side at mid height, well within the radius of 10 and
    // far from the corners, so its direction stands for that whole side.
    ASSERT_EQ(engine.Probe(34, 80, &direction, &vertical, &horizontal, &level), nRender8::cBomber::kSlope);
    const double leftSide = (direction - std::numbers::pi / 2) * 180 / std::numbers::pi;

    // A new filter each time with the default seeds, so the two renders differ in the window
    // alone. All three variations are on: a shifted random stream then shows as another size,
    // angle or opacity.
    const auto render = [&](double windowAngle, double windowWidth) {
        cFSFBomber filter(nullptr);
        filter.Radius()->SetValue(10);
        filter.Tinting()->SetValue(0);
        filter.ElementsOnly()->SetValue(true);
        filter.ScaleVariation()->SetValue(0.2);
        filter.RotationVariation()->SetValue(180);
        filter.OpacityVariation()->SetValue(0.5);
        filter.WindowAngle()->SetValue(windowAngle);
        filter.WindowWidth()->SetValue(windowWidth);
        return BomberRender(filter, source, 0);
    };
    const std::vector<cRGBAPixel> all = render(0, 360);
    // A width of 60 takes 30 degrees to either side of the left side's direction, which leaves out
    // the top and bottom, a quarter turn away, and the right side, half a turn away.
    const std::vector<cRGBAPixel> leftOnly = render(leftSide, 60);
    // Both renders are already copied into vectors, so the brush is no longer needed.
    ReleaseCustomBrush();
    // The middle of the left side looks the same; the other sides are empty with the narrow window.
    int32_t drawn = 0;
    // These rows stay 30 pixels clear of the corners, so only elements of the left side reach this
    // area. Points are visited in random key order, with those of all sides mixed. If a refused
    // point skipped its draws, the next accepted one would take its numbers and the left side
    // would look different here.
    for (int32_t y = 60; y < 100; ++y)
        for (int32_t x = 20; x < 50; ++x) {
            const size_t i = size_t(y * 160 + x);
            ASSERT_EQ(leftOnly[i], all[i]) << x << ", " << y;
            drawn += all[i] != kBomberClear ? 1 : 0;
        }
    EXPECT_GT(drawn, 50);
    // The same rows around the right edge at column 130: the full window may draw here, the narrow
    // one must leave each pixel empty.
    for (int32_t y = 60; y < 100; ++y)
        for (int32_t x = 110; x < 140; ++x) {
            const size_t i = size_t(y * 160 + x);
            ASSERT_EQ(leftOnly[i], kBomberClear) << x << ", " << y;
            drawn += all[i] != kBomberClear ? 1 : 0;
        }
    EXPECT_GT(drawn, 100) << "the full window draws on the right side too";
}

} // namespace
