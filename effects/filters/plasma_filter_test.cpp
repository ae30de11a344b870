// The Plasma generator against a reference written from the description of its tables and rules: one to four
// sources of each shape, each combination rule, the wave shift, the phases, the pixel aspect and the blending mode;
// the fields at their own times; the handles following the number of sources; the resets.
#include "effects/filters/plasma_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_point.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFPlasma;
using nFilterStack::cPathPoint2D;

constexpr double kRefPi = 3.141592653589793;

// What one setting of the filter should draw, worked out pixel by pixel.
struct cPlasmaSetting {
    int32_t rule = 0;
    int32_t count = 1;
    int32_t shapes[4] = {0, 0, 0, 0};
    // All four lie inside the 56 by 44 test picture; only the first count of them are used.
    cPathPoint2D centres[4] = {{20, 15, 0}, {45, 10, 0}, {40, 40, 0}, {5, 30, 0}};
    // Shorter than the picture is wide or high, so that more than one wave can cross it.
    double wavelengths[4] = {16, 24, 11, 30};
    double shift = 0.0;
    double phases[4] = {0.177, 0.987, 0.8, 0.0};
    int32_t blending = 0;
    double aspect = 1.0;
};

// The remainder keeps the sign of k, so 2048 is added and a second remainder taken: -1 stays -1 at
// first and ends as 2047. The 64-bit argument leaves room for an index plus a large number of
// phase steps.
int32_t RefWrap(int64_t k) {
    return int32_t(((k % 2048) + 2048) % 2048);
}

double RefWave(int32_t shape, double f, double shift) {
    // The table's entry at trunc(f * 2048) holds the wave at i = entry - shift steps (the table is turned by it).
    const int32_t s = int32_t(std::trunc(2048 * shift));
    const int32_t entry = int32_t(f * 2048);
    auto pulse = [](int32_t i) { return (std::sin(i * kRefPi / 1024) + 1) / 2; };
    if (shape == 0)
        return pulse(RefWrap(entry - s));
    if (shape == 1)
        return RefWrap(entry - s) / 2048.0;
    // The second pulse turns the other way, hence entry + s. At shift 0.25, s is 512, so entry 0
    // reads one pulse at 1536, which is 0, and the other at 512, which is 1; the result is 1.
    const double u = std::pow(pulse(RefWrap(entry - s)), 3), d = std::pow(pulse(RefWrap(entry + s)), 3);
    return u + d - u * d;
}

cRGBAPixel RefColour(int32_t entry, const cPlasmaSetting& p) {
    // The filter writes colour k to entry k + s, so reading an entry means going back by s: at
    // shift 0.5, entry 0 shows colour 1024.
    const int32_t k = RefWrap(entry - int32_t(std::trunc(2048 * p.shift)));
    auto half = [&](double phase) {
        // Half a turn over 2048 steps keeps the sine from going negative, so the results fit
        // uint8_t without wrapping.
        return int32_t(255 * std::sin(RefWrap(k + int64_t(std::trunc(2048 * phase))) * kRefPi / 2048));
    };
    const int32_t a = half(p.phases[3]);
    // Truncated twice, once for the pulse and once after scaling by alpha. Both must match the
    // filter, since the images are compared with a tolerance of 0.
    auto channel = [&](double phase) { return uint8_t(int32_t(half(phase) * a / 255.0)); };
    return cRGBAPixel{channel(p.phases[2]), channel(p.phases[1]), channel(p.phases[0]), uint8_t(a)};
}

double RefCombine(const cPlasmaSetting& p, const double* s) {
    const int32_t n = p.count;
    // With one source the rule is not looked at, so rule 3 in the single ramp case changes
    // nothing.
    if (n == 1)
        return s[0];
    double v = 0;
    switch (p.rule) {
    case 0: for (int32_t i = 0; i < n; ++i) v += s[i]; return v;
    case 1: v = s[0]; for (int32_t i = 1; i < n; ++i) v -= s[i]; return v;
    case 2: v = 1; for (int32_t i = 0; i < n; ++i) v *= s[i]; return v;
    // Written out for each count instead of looped as in the filter, so a loop running in the
    // wrong direction would show as a difference.
    case 3:
        if (n == 2) return s[0] / std::max(s[1], 1e-6);
        if (n == 3) return s[0] / std::max(s[1] / std::max(s[2], 1e-6), 1e-6);
        return s[0] / std::max(s[1] / std::max(s[2] / std::max(s[3], 1e-6), 1e-6), 1e-6);
    case 4: return *std::max_element(s, s + n);
    case 5: return *std::min_element(s, s + n);
    case 6: for (int32_t i = 0; i < n; ++i) v += s[i]; return v * (n == 2 ? 0.5 : n == 3 ? 0.3333333333333333 : 0.25);
    // The pairs summed by hand: for three sources (s0 - s1) + (s0 - s2) + (s1 - s2) leaves 2 * s0
    // - 2 * s2, as the middle one cancels out.
    case 7:
        if (n == 2) return s[0] - s[1];
        if (n == 3) return 2 * s[0] - 2 * s[2];
        return 3 * s[0] + s[1] - s[2] - 3 * s[3];
    case 8: for (int32_t i = 0; i < n; ++i) v += s[i] * s[i]; return std::sqrt(v);
    // A result of 0 leads to palette entry 0 at every pixel, which the case with rule 11 checks.
    default: return 0;
    }
}

void PaintRefPicture(cRGBABlock& picture) {
    nEngineTest::FillRandom(picture, 8, true);
}

std::unique_ptr<cRGBABlock> RefPlasma(const cPlasmaSetting& p, const cRGBABlock& picture) {
    cRGBABlock work(picture.Width(), picture.Height());
    for (int32_t y = 0; y < work.Height(); ++y)
        for (int32_t x = 0; x < work.Width(); ++x) {
            double s[4];
            for (int32_t j = 0; j < p.count; ++j) {
                // Distance counted in waves. A wavelength of -0.5 becomes 1 here, so one pixel of
                // distance is a whole wave.
                const double d = std::hypot(p.centres[j].x - x, (p.centres[j].y - y) * p.aspect) /
                                 std::max(std::fabs(p.wavelengths[j]), 1.0);
                s[j] = RefWave(p.shapes[j], d - std::floor(d), p.shift);
            }
            const double v = std::trunc(RefCombine(p, s) * 2048);
            work.At(x, y) = RefColour(std::fabs(v) < 2e9 ? RefWrap(int64_t(v)) : 0, p);
        }
    // The span blends onto what the image already holds, so the picture has to be copied in first.
    auto out = std::make_unique<cRGBABlock>(picture.Width(), picture.Height());
    picture.CopyRectTo(0, 0, out.get(), 0, 0, picture.Width(), picture.Height());
    ApplyBlendingModeSpan(work.Pixels(), out->Pixels(), work.Width() * work.Height(), p.blending);
    return out;
}

void ApplyPlasmaSetting(cFSFPlasma& f, const cPlasmaSetting& p) {
    // The enum has int32_t as its fixed underlying type, so casting the unlisted value 11 is well
    // defined.
    f.Rule()->SetValue(static_cast<cFSFPlasma::eBlendingPlasmaModes>(p.rule));
    // The selection is one less than the count, while Shape, Centre and Wavelength below take the
    // count itself and subtract one on their own.
    f.SourceCount()->SetValue(p.count - 1);
    for (int32_t j = 0; j < p.count; ++j) {
        f.Shape(p.count, j)->SetValue(static_cast<cFSFPlasma::ePlasmaGenerator>(p.shapes[j]));
        f.Centre(p.count, j)->SetValue(p.centres[j]);
        f.Wavelength(p.count, j)->SetValue(p.wavelengths[j]);
    }
    f.Shift()->SetValue(p.shift);
    for (int32_t c = 0; c < 4; ++c)
        f.Phase(c)->SetValue(p.phases[c]);
    f.BlendingMode()->SetValue(static_cast<eBlendingModesRGBA>(p.blending));
}

std::unique_ptr<cRGBABlock> RenderPlasma(cFSFPlasma& filter, const cRGBABlock& picture, double aspect = 1.0,
                                         int32_t fieldMode = 0) {
    auto out = std::make_unique<cRGBABlock>(picture.Width(), picture.Height());
    cFilterRenderContext context(picture.Width(), picture.Height(), 25.0, aspect, fieldMode, 0, 10, 0, 1.0, false);
    // Render takes a source that is not const, so it gets a copy and the picture can serve for the
    // reference too.
    cRGBABlock input = cRGBABlock::CopyConstruct(picture);
    filter.Render(&input, out.get(), context);
    return out;
}

TEST(PlasmaFilter, EverySettingDrawsTheReferencePlasma) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFPlasma::StaticClassAUID()), cWString(u"Plasma"));
    cRGBABlock picture(56, 44);
    PaintRefPicture(picture);
    struct {
        const char* name;
        std::function<void(cPlasmaSetting&)> set;
    } cases[] = {
        {"one sine source", [](cPlasmaSetting&) {}},
        {"one ramp source, any rule", [](cPlasmaSetting& p) { p.shapes[0] = 1; p.rule = 3; }},
        {"one source of two cubed sines, shifted by a quarter", [](cPlasmaSetting& p) { p.shapes[0] = 2; p.shift = 0.25; }},
        {"a negative wavelength below one acts as one", [](cPlasmaSetting& p) { p.wavelengths[0] = -0.5; }},
        {"two sources added", [](cPlasmaSetting& p) { p.count = 2; p.shapes[1] = 1; }},
        {"two sources: pair differences", [](cPlasmaSetting& p) { p.count = 2; p.rule = 7; }},
        {"three sources divided", [](cPlasmaSetting& p) { p.count = 3; p.rule = 3; p.shapes[2] = 2; }},
        {"three sources: pair differences", [](cPlasmaSetting& p) { p.count = 3; p.rule = 7; }},
        {"three sources: smallest", [](cPlasmaSetting& p) { p.count = 3; p.rule = 5; }},
        {"four sources: length, multiplied over", [](cPlasmaSetting& p) { p.count = 4; p.rule = 8; p.blending = kBlendMultiply; }},
        {"four sources: average, largest phases moved", [](cPlasmaSetting& p) { p.count = 4; p.rule = 6; p.phases[3] = 0.3; p.phases[0] = -0.2; }},
        {"four sources: pair differences, half shift", [](cPlasmaSetting& p) { p.count = 4; p.rule = 7; p.shift = 0.5; }},
        {"four sources: product", [](cPlasmaSetting& p) { p.count = 4; p.rule = 2; p.shapes[3] = 1; }},
        {"two sources: largest at pixel aspect 2", [](cPlasmaSetting& p) { p.count = 2; p.rule = 4; p.aspect = 2.0; }},
        {"an unknown rule draws entry 0", [](cPlasmaSetting& p) { p.count = 2; p.rule = 11; p.phases[3] = 0.5; }},
    };
    // Each case starts from the default setting and a new filter, so nothing carries over from one
    // to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cPlasmaSetting setting;
        c.set(setting);
        cFSFPlasma filter(nullptr);
        ApplyPlasmaSetting(filter, setting);
        const std::unique_ptr<cRGBABlock> out = RenderPlasma(filter, picture, setting.aspect);
        EXPECT_TRUE(ImagesWithin(*out, *RefPlasma(setting, picture), 0));
        // Rules out an empty match: if filter and reference both left the picture alone, the check
        // above would still pass.
        EXPECT_FALSE(ImagesWithin(*out, picture, 0));
    }

    // Two sources: subtraction and the pair differences agree; a whole shift is no shift.
    cFSFPlasma minus(nullptr), pairs(nullptr), whole(nullptr), none(nullptr);
    cPlasmaSetting two;
    two.count = 2;
    two.rule = 1;
    ApplyPlasmaSetting(minus, two);
    // With two sources the only pair is s0 - s1, which is also what subtraction gives.
    two.rule = 7;
    ApplyPlasmaSetting(pairs, two);
    EXPECT_TRUE(ImagesWithin(*RenderPlasma(minus, picture), *RenderPlasma(pairs, picture), 0));
    // A shift of 1.0 is 2048 steps and wraps to 0 in the tables. Rule 7 is still set from before,
    // for both filters.
    two.shift = 1.0;
    ApplyPlasmaSetting(whole, two);
    two.shift = 0.0;
    ApplyPlasmaSetting(none, two);
    EXPECT_TRUE(ImagesWithin(*RenderPlasma(whole, picture), *RenderPlasma(none, picture), 0));
}

TEST(PlasmaFilter, FieldsHandlesAndResets) {
    cRGBABlock picture(56, 44);
    PaintRefPicture(picture);
    cFilterStack stack(cWString(u"fields"));
    auto* filter = new cFSFPlasma(&stack);
    stack.AddFilter(filter);
    cPlasmaSetting setting;
    ApplyPlasmaSetting(*filter, setting);
    // The time is set before each value so that the value belongs to that time: 0.0 at 0 and 1.0
    // at 10. In between, the shift is expected to be a tenth of the time.
    filter->KeyList()->SetTime(0, false);
    filter->Shift()->SetValue(0.0);
    filter->Shift()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Shift()->SetValue(1.0);
    cPlasmaSetting four = setting, later = setting;
    // The context is made for time 4, where the shift is 0.4; the second field comes half a frame
    // later, at 4.5, hence 0.45 below.
    four.shift = 0.4;
    later.shift = 0.45;
    const std::unique_ptr<cRGBABlock> atFour = RefPlasma(four, picture), atLater = RefPlasma(later, picture);
    cRGBABlock out(picture.Width(), picture.Height());
    cFilterRenderContext context(picture.Width(), picture.Height(), 25.0, 1.0, 1, 0, 10, 4, 1.0, false);
    cRGBABlock input = cRGBABlock::CopyConstruct(picture);
    ASSERT_EQ(stack.RenderImage(&input, &out, context), 0);
    // Odd rows belong to the earlier field and even rows to the later one.
    for (int32_t y = 0; y < out.Height(); ++y)
        for (int32_t x = 0; x < out.Width(); ++x)
            ASSERT_EQ(out.At(x, y), (y % 2 == 1 ? *atFour : *atLater).At(x, y)) << x << "," << y;

    // The handles: one wavelength circle per source, replaced when the number of sources changes.
    cFSFPlasma handled(nullptr);
    nFilterStack::cMetaHudContext* hud = handled.CreateHudContext();
    EXPECT_EQ(hud->ObjectCount(), 1);
    handled.AttachHud(hud);
    // SetValueNoKey runs the value hook, unlike the SetValue that Reset follows with its own call.
    // Selection 2 means three sources.
    handled.SourceCount()->SetValueNoKey(2);
    EXPECT_EQ(hud->ObjectCount(), 3);
    EXPECT_EQ(handled.HandledSourceCount(), 2);
    // Once detached, the filter has no context to update, so the three handles stay while the
    // stored count moves on.
    handled.DetachHud();
    handled.SourceCount()->SetValueNoKey(0);
    EXPECT_EQ(hud->ObjectCount(), 3) << "without an attached context only the count follows";
    EXPECT_EQ(handled.HandledSourceCount(), 0);
    delete hud;

    cFSFPlasma reset(nullptr);
    EXPECT_EQ(reset.Shape(3, 2)->Value(), cFSFPlasma::kShapeSine) << "a new filter has sine sources";
    reset.Centre(4, 3)->SetValue(cPathPoint2D{1, 2, 0});
    reset.ResetParameter(reset.Centre(4, 3), 0, 0);
    EXPECT_EQ(reset.Centre(4, 3)->Value(), (cPathPoint2D{240, 320, 0}));
    reset.Phase(1)->SetValue(0.5);
    // Four sources are selected, yet the shape checked after Reset is in the group for three, so
    // the reset must also reach groups not in use.
    reset.SourceCount()->SetValue(3);
    reset.Reset();
    EXPECT_EQ(reset.Shape(3, 2)->Value(), cFSFPlasma::kShapeRamp) << "a reset filter has ramp sources";
    EXPECT_EQ(reset.Phase(1)->Value(), 0.987);
    EXPECT_EQ(reset.SourceCount()->Value(), 0);
    EXPECT_EQ(reset.Wavelength(2, 1)->Value(), 128.0);
}

} // namespace
