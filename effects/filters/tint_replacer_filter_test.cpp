// The hue-range colour replacer: named pixels through the range with and without invert, greys that never change,
// the preview switch, the shifts a target colour sets, and what a reset keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/tint_replacer_filter.h"
#include "effects/params/color_channel_range.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "image/rgba_block.h"

namespace {

using namespace nFilterStack;

// Renders one pixel. The output starts as the marker 1, 2, 3, 4, so a render that writes nothing
// can be told from one that writes the source back.
cRGBAPixel TrRender(cFSFTintReplacer& filter, cRGBAPixel p, bool preview = false) {
    cRGBABlock source(1, 1);
    source.At(0, 0) = p;
    cRGBABlock out(1, 1);
    const cRGBAPixel marker{1, 2, 3, 4};
    out.At(0, 0) = marker;
    cFilterRenderContext context(1, 1, 25.0, 1.0, 0, 0, 10, 0, 1.0, preview);
    filter.Render(&source, &out, context);
    return out.At(0, 0);
}

TEST(TintReplacerFilter, IsRegisteredAsColorReplacerApartFromColorReplacer2) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFTintReplacer::StaticClassAUID()), cWString(u"ColorReplacer"));
    cFSFTintReplacer filter(nullptr);
    EXPECT_EQ(filter.BinAUID(), cGUID::Parse("67610b16-c806-11d7-919f-00105aafaaab"));
    // Display, picker, range group, invert, target and shift group; the parameters inside the two
    // groups are not counted.
    EXPECT_EQ(filter.ParameterCount(), 6);
    EXPECT_FALSE(filter.IsInPlace());
}

TEST(TintReplacerFilter, ShiftsTheHuesOfItsRange) {
    const cRGBAPixel cyan{255, 255, 0, 255};
    const cRGBAPixel red{0, 0, 255, 255};
    // The green of 2 fits a hue scale of 359 rather than 360: cyan at 179.5 plus 180 is 359.5,
    // which wraps to 0.5 / 359 = 0.0014 of a turn past red, and 0.0014 x 6 x 255 is about 2.
    const cRGBAPixel expectRed{0, 2, 255, 255};
    cFSFTintReplacer filter(nullptr);
    EXPECT_EQ(TrRender(filter, cyan), cyan) << "no shifts: the picture as it was";
    filter.HueShift()->SetValue(180.0);
    EXPECT_EQ(TrRender(filter, cyan), expectRed) << "cyan in the full part of the range turns red";
    EXPECT_EQ(TrRender(filter, red), red) << "red outside the range stays";
    filter.Invert()->SetValue(true);
    EXPECT_EQ(TrRender(filter, cyan), cyan);
    EXPECT_NE(TrRender(filter, red), red);
    // Invert and the hue shift of 180 stay on from above, so the greys meet three non-zero shifts
    // at once and still have to come back unchanged, the fully transparent pixel included.
    filter.SaturationShift()->SetValue(-100.0);
    filter.LightnessShift()->SetValue(80.0);
    for (const cRGBAPixel grey : {cRGBAPixel{0, 0, 0, 255}, cRGBAPixel{255, 255, 255, 255},
                                  cRGBAPixel{90, 90, 90, 255}, cRGBAPixel{0, 0, 0, 0}}) {
        SCOPED_TRACE(nEngineTest::Describe(grey));
        EXPECT_EQ(TrRender(filter, grey), grey);
    }
    // The hue range switched off renders the picture as it came.
    cColorChannelRange off = filter.HueRange()->Value();
    // The shifts and invert are still set, and red did change under invert earlier. The cleared
    // flag alone therefore accounts for red coming back as it was.
    off.active = false;
    filter.HueRange()->SetValue(off);
    EXPECT_EQ(TrRender(filter, red), red);
}

TEST(TintReplacerFilter, ThePreviewSwitchLeavesThePanelsPreviewAlone) {
    cFSFTintReplacer filter(nullptr);
    filter.HueShift()->SetValue(180.0);
    filter.Display()->SetValue(cFSFTintReplacer::kDisplayNotInPreview);
    const cRGBAPixel cyan{255, 255, 0, 255};
    // The marker survives, which shows that Render returned before touching the output and did not
    // copy the source.
    EXPECT_EQ(TrRender(filter, cyan, true), (cRGBAPixel{1, 2, 3, 4})) << "nothing written in the preview";
    EXPECT_EQ(TrRender(filter, cyan, false), (cRGBAPixel{0, 2, 255, 255})) << "an applied render recolours";
}

TEST(TintReplacerFilter, ATargetColourSetsTheShiftsAndAResetKeepsTheOtherRanges) {
    cFSFTintReplacer filter(nullptr);
    // Blue comes first in the pixel, so this target is pure blue. Setting it runs the hook, with
    // no call to OnColorChanged from the test.
    filter.Target()->SetValueNoKey(cRGBAPixel{255, 0, 0, 255});
    EXPECT_NEAR(filter.HueShift()->Value(), 2.0 / 3.0 * 359.0 - 179.5, 1e-9);
    EXPECT_NEAR(filter.SaturationShift()->Value(), 127.5, 1e-9);
    EXPECT_NEAR(filter.LightnessShift()->Value(), 0.0, 1e-9);
    EXPECT_EQ(filter.HueShift()->KeyCount(), 0) << "no keys made";

    // The edges stay in rising order, 0.3, 0.6, 0.6, 0.8. The value 0.6 differs from the default
    // 0.5, so a reset that touched this range would show.
    cColorChannelRange narrow = filter.SaturationRange()->Value();
    narrow.toleranceIn = 0.6;
    narrow.toleranceOut = 0.6;
    narrow.softnessOut = 0.8;
    filter.SaturationRange()->SetValue(narrow);
    filter.Invert()->SetValue(true);
    filter.Reset();
    // Exactly 0 although the reset also writes a new target, which would give other shifts if they
    // were not cleared after it.
    EXPECT_EQ(filter.HueShift()->Value(), 0.0);
    EXPECT_EQ(filter.Target()->Value(), (cRGBAPixel{0, 0, 0, 255}));
    EXPECT_EQ(filter.SaturationRange()->Value().toleranceIn, 0.6);
    EXPECT_TRUE(filter.Invert()->Value());
}

} // namespace
