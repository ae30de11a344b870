// The Auto paint filter's parameters, its stroke settings at a time and its stored settings. What it paints is
// tested with the renderer in the tool framework and end to end from a script.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "effects/filters/auto_paint_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_stroke.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cAutoPaintSettings;
using nFilterStack::cFSFAutoPaint;
using nFilterStack::cParameter;
using nFilterStack::cPathPoint2D;

// Gives the first key-track id of a parameter, or 0 when it has none. The expected ids are all
// negative, so a parameter without a track fails its comparison instead of reading past the end of
// an empty array.
int32_t FirstTrackOf(const cParameter* parameter) {
    const cValueArray<int32_t> ids = parameter->KeyTrackIds();
    return ids.Count() > 0 ? ids[0] : 0;
}

TEST(AutoPaintFilter, IsRegisteredWithItsParametersOnTheirFixedTracks) {
    // CreateFilter below looks the filter up by its class id, so the registration has to come
    // first. The tests that construct cFSFAutoPaint directly and load nothing do without it.
    RegisterBuiltinFilters();
    const cGUID classId = cGUID::Parse("32b6e8a8-bc40-11d7-9d7c-00105aafaaab");
    const cGUID binId = cGUID::Parse("328c5ab6-bc40-11d7-9c76-00105aafaaab");
    cFilterStack stack(cWString(u"stack"));
    // The filter is owned here and is not added to the stack. It is declared after the stack it
    // points to, so it is destroyed before it.
    std::unique_ptr<nFilterStack::cFilter> made(CreateFilter(classId, cGUID(), &stack, nullptr));
    ASSERT_NE(made, nullptr);
    auto* filter = dynamic_cast<cFSFAutoPaint*>(made.get());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->BinAUID(), binId);
    EXPECT_EQ(*filter->Name(), cWString(u"AutoPaint"));
    EXPECT_TRUE(filter->IsInPlace());
    EXPECT_FALSE(filter->GetAutoKeyIDGeneration());
    // Stroke, position, pen down, the settings group, the mode and the extra value at the top level.
    ASSERT_EQ(filter->ParameterCount(), 6);
    // The count above takes in the top level only. The channel switches, the channel amounts and
    // the trail length are nested below it and are reached through the filter's accessors.
    EXPECT_EQ(filter->Parameter(0), filter->Stroke());
    EXPECT_TRUE(filter->Stroke()->PreserveTime());

    // The ids are written as signed decimals, independently of the header's hexadecimal constants.
    // For example, 0xFFFEFFEB is 2^32 - 65557, which becomes -65557 as an int32_t. The channel ids
    // go down as the index goes up, from -65547 for channel 0 to -65550 for channel 3.
    const struct {
        const char* name;
        const cParameter* parameter;
        int32_t track;
    } tracks[] = {
        {"position", filter->Position(), -65557},      {"pen down", filter->PenDown(), -65552},
        {"amount 1", filter->ChannelAmount(0), -65547}, {"amount 2", filter->ChannelAmount(1), -65548},
        {"amount 3", filter->ChannelAmount(2), -65549}, {"amount 4", filter->ChannelAmount(3), -65550},
        {"extra", filter->Extra(), -65554},
    };
    for (const auto& row : tracks) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FirstTrackOf(row.parameter), row.track);
    }
    // A fresh filter has the pen down, mode 0 and four channels that are off with amount 0.
    EXPECT_TRUE(filter->PenDown()->Value());
    EXPECT_DOUBLE_EQ(filter->TrailLength()->Value(), 5.0);
    EXPECT_EQ(filter->PaintMode(), 0);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(filter->ChannelEnabled(i)->Value());
        EXPECT_DOUBLE_EQ(filter->ChannelAmount(i)->Value(), 0.0);
    }
}

// Keys some parameters at times 0 and 10 and compares the settings record with what each parameter
// gives for the same time. The expected values come from ValueAt, so the test ties
// StrokeSettingsAt to the tracks without fixing the shape of the interpolation.
TEST(AutoPaintFilter, StrokeSettingsBetweenKeysFollowTheTracks) {
    cFilterStack stack(cWString(u"stack"));
    auto* filter = new cFSFAutoPaint(&stack);
    stack.AddFilter(filter);
    // Only channel 1 is switched on and it gets no key, so the record must show it enabled at
    // every time while channel 0 stays off.
    filter->ChannelEnabled(1)->SetValue(true);
    cKeyList* keys = filter->KeyList();
    // SetValue and ToggleKey work at the key list's current time, so the time is set before each
    // group of values.
    keys->SetTime(0, false);
    filter->Position()->SetValue(cPathPoint2D{10.0, 20.0, 0});
    filter->Position()->ToggleKey();
    filter->ChannelAmount(1)->SetValue(0.2);
    filter->ChannelAmount(1)->ToggleKey();
    filter->Extra()->SetValue(0.0);
    filter->Extra()->ToggleKey();
    keys->SetTime(10, false);
    // The position already has a key, so setting a value at another time adds a second one without
    // ToggleKey. The key count of 2 checked below depends on this.
    filter->Position()->SetValue(cPathPoint2D{50.0, 60.0, 0});
    filter->ChannelAmount(1)->SetValue(0.8);
    filter->Extra()->SetValue(8.0);
    filter->PenDown()->SetValue(false);
    // The pen had no key until now, so it needs the toggle. Its only key is at time 10 and holds
    // off, and the record must report off even at time 0.
    filter->PenDown()->ToggleKey();
    ASSERT_EQ(filter->Position()->KeyCount(), 2);

    // Times 0 and 10 fall on the keys, 2.5 and 5 between them.
    for (const double t : {0.0, 2.5, 5.0, 10.0}) {
        SCOPED_TRACE(t);
        const cAutoPaintSettings at = filter->StrokeSettingsAt(t);
        const cPathPoint2D expected = filter->Position()->ValueAt(t);
        EXPECT_DOUBLE_EQ(at.x, expected.x);
        EXPECT_DOUBLE_EQ(at.y, expected.y);
        // The second point of the record repeats the position at the same time; it is not a
        // neighbouring point of the path.
        EXPECT_DOUBLE_EQ(at.x2, expected.x);
        EXPECT_DOUBLE_EQ(at.y2, expected.y);
        EXPECT_DOUBLE_EQ(at.channels[1].amount, filter->ChannelAmount(1)->ValueAt(t));
        EXPECT_DOUBLE_EQ(at.extra, filter->Extra()->ValueAt(t));
        EXPECT_EQ(at.channels[1].enabled, 1);
        EXPECT_EQ(at.channels[0].enabled, 0);
        EXPECT_EQ(at.penDown, 0) << "one key, off, holds everywhere";
    }
    // Between the keys the values lie strictly between the keyed ones.
    const cAutoPaintSettings middle = filter->StrokeSettingsAt(5.0);
    // A linear track would give x = 30 and amount 0.5 here. The open bounds also accept a curved
    // one, but not a value held from either key.
    EXPECT_GT(middle.x, 10.0);
    EXPECT_LT(middle.x, 50.0);
    EXPECT_GT(middle.channels[1].amount, 0.2);
    EXPECT_LT(middle.channels[1].amount, 0.8);
}

// Saves a stack and loads it into a second one, then compares the two filters. The mode, trail
// length, channel switch and preserve-time option are all moved off their defaults first, so a
// setting lost on the way shows up as a default.
TEST(AutoPaintFilter, StoredSettingsReadBackWithTheirKeys) {
    RegisterBuiltinFilters();
    cFilterStack saved(cWString(u"saved"));
    auto* filter = new cFSFAutoPaint(&saved);
    saved.AddFilter(filter);
    filter->Mode()->SetValue(2);
    filter->TrailLength()->SetValue(12.0);
    filter->ChannelEnabled(3)->SetValue(true);
    filter->Stroke()->SetPreserveTime(false);
    filter->KeyList()->SetTime(0, false);
    filter->Position()->SetValue(cPathPoint2D{3.0, 4.0, 0});
    filter->Position()->ToggleKey();
    filter->KeyList()->SetTime(8, false);
    filter->Position()->SetValue(cPathPoint2D{30.0, 14.0, 0});
    // The amount is set without a ToggleKey call, unlike the position, whose value at time 8
    // becomes its second key.
    filter->ChannelAmount(3)->SetValue(0.75);

    cConfigFile file;
    ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    // The section name has to be the one given to Save.
    ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
    ASSERT_EQ(loaded.FilterCount(), 1);
    auto* back = dynamic_cast<cFSFAutoPaint*>(loaded.FilterAt(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PaintMode(), 2);
    EXPECT_DOUBLE_EQ(back->TrailLength()->Value(), 12.0);
    EXPECT_TRUE(back->ChannelEnabled(3)->Value());
    EXPECT_FALSE(back->Stroke()->PreserveTime());
    EXPECT_EQ(back->Position()->KeyCount(), 2);
    // Time 3 lies between the position keys at 0 and 8, so this compares the interpolation after
    // loading as well as the keyed values. Differences of up to 1e-4 are accepted.
    for (const double t : {0.0, 3.0, 8.0}) {
        SCOPED_TRACE(t);
        const cAutoPaintSettings a = filter->StrokeSettingsAt(t);
        const cAutoPaintSettings b = back->StrokeSettingsAt(t);
        EXPECT_NEAR(a.x, b.x, 1e-4);
        EXPECT_NEAR(a.y, b.y, 1e-4);
        EXPECT_NEAR(a.channels[3].amount, b.channels[3].amount, 1e-4);
    }
}

// Checks two separate things on one filter: what Reset restores and what it keeps, then that
// rendering without a hook changes no probed pixel.
TEST(AutoPaintFilter, ResetKeepsTheModeAndWithoutARendererTheFrameStays) {
    cFilterStack stack(cWString(u"stack"));
    auto* filter = new cFSFAutoPaint(&stack);
    stack.AddFilter(filter);
    // Each value differs from its default, so the checks after Reset can tell a restored value
    // from one that was kept. Mode 3 must survive, while a trail length of 40 must return to 5.
    filter->Mode()->SetValue(3);
    filter->TrailLength()->SetValue(40.0);
    filter->PenDown()->SetValue(false);
    filter->ChannelEnabled(0)->SetValue(true);
    filter->Extra()->SetValue(9.0);
    filter->Reset();
    EXPECT_EQ(filter->PaintMode(), 3);
    EXPECT_DOUBLE_EQ(filter->TrailLength()->Value(), 5.0);
    EXPECT_TRUE(filter->PenDown()->Value());
    EXPECT_FALSE(filter->ChannelEnabled(0)->Value());
    EXPECT_DOUBLE_EQ(filter->Extra()->Value(), 0.0);

    // The hook is set by a free function and not per filter, so it is cleared here in case one was
    // installed earlier in the same process.
    nFilterStack::SetAutoPaintRenderHook(nullptr);
    cRGBABlock image(6, 4);
    const cRGBAPixel marked{10, 20, 30, 255};
    // One marked pixel and one blank pixel are probed: clearing the frame would change the first,
    // and painting over the whole frame would change the second. The comparison covers all four
    // bytes, alpha included.
    image.At(2, 1) = marked;
    cFilterRenderContext context(6, 4, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
    filter->RenderInPlace(&image, context);
    EXPECT_EQ(std::memcmp(&image.At(2, 1), &marked, sizeof marked), 0);
    const cRGBAPixel clear{0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&image.At(0, 0), &clear, sizeof clear), 0);
}

} // namespace
