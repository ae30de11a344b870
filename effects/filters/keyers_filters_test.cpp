// The Deinterlace, Fade, Erode and Expand filters and the two easy keyers: their names and identifiers, the defaults
// of a new and of a reset filter, renders probed against rows, bytes and keys worked out in the test (or against the
// engines run directly where the filter hands its frame to them), the preview's display modes, fields with an
// animated setting, a stack that stores each filter and renders the same after reading it back, and the keyers'
// preset lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "effects/bins/bin.h"
#include "effects/engines/add_border.h"
#include "effects/engines/chroma_eraser.h"
#include "effects/engines/chroma_key_mask.h"
#include "effects/engines/fast_erode.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/engines/nearest_colour.h"
#include "effects/filters/deinterlace_filter.h"
#include "effects/filters/easy_keyer_filters.h"
#include "effects/filters/erode_filter.h"
#include "effects/filters/expand_filter.h"
#include "effects/filters/fade_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/stack_panel/parameter_editor.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "image/fast_gauss.h"
#include "image/mask_block.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace nFilterStack;
using nEngineTest::ImagesWithin;

// A filter of another class gives null here, and the callers in KfFilters dereference the result
// without a check. The functions of one table entry must therefore be handed a filter made by that
// same entry.
template <class T> T* KfAs(cFilter* filter) {
    return dynamic_cast<T*>(filter);
}

// The image supplies the size, and the values this helper does not take are fixed, so two contexts
// for images of one size differ just in field mode, frame, preview and aspect. The order differs
// from the constructor's: aspect comes last here but goes in ahead of the field mode.
cFilterRenderContext KfContext(const cRGBABlock& image, int32_t fieldMode = 0, int32_t frame = 0, bool preview = false,
                               double aspect = 1.0) {
    return cFilterRenderContext(image.Width(), image.Height(), 25.0, aspect, fieldMode, 0, 10, frame, 1.0, preview);
}

// The filter's render of the source, from a destination holding a marker colour; the source must stay as it was.
std::unique_ptr<cRGBABlock> KfRender(cFilter& filter, const cRGBABlock& source, int32_t fieldMode = 0,
                                     int32_t frame = 0, bool preview = false, double aspect = 1.0) {
    // Render takes a non-const source, so the filter works on a copy. The comparison after the
    // render, with tolerance 0, then shows a single changed byte of the input.
    cRGBABlock input = cRGBABlock::CopyConstruct(source);
    auto destination = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    // The destination starts in a colour that the expected images do not normally hold, so a pixel
    // the filter leaves unwritten shows up as a difference. The test of an unknown deinterlace
    // mode relies on exactly these four bytes.
    const cRGBAPixel marker{1, 2, 3, 4};
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t x = 0; x < source.Width(); ++x)
            destination->At(x, y) = marker;
    cFilterRenderContext context = KfContext(source, fieldMode, frame, preview, aspect);
    // The filter is rendered directly here, without a stack around it, so its time has to be set
    // by hand before Render; animated settings would otherwise be read at whatever time was set
    // last.
    filter.SetTime(frame);
    filter.Render(&input, destination.get(), context);
    EXPECT_TRUE(ImagesWithin(input, source, 0)) << "the source is left alone";
    return destination;
}

// The bytes are stored as given, so a half-transparent colour has to be passed already
// premultiplied: half-transparent white is {128, 128, 128, 128}. The order is blue, green, red,
// alpha.
std::unique_ptr<cRGBABlock> KfSolid(int32_t width, int32_t height, cRGBAPixel p) {
    auto image = std::make_unique<cRGBABlock>(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image->At(x, y) = p;
    return image;
}

// ---- Registration and defaults

TEST(KeyerFilters, AreRegisteredUnderTheirNamesAndIdentifiers) {
    // The names and the creation by identifier below go through the registry, so it is filled
    // first. Three tests in this file do this for themselves, which keeps them independent of run
    // order and means that repeated calls in one process must do no harm.
    RegisterBuiltinFilters();
    const struct {
        const char16_t* registered;
        const char* classId;
        const char* binId;
        int32_t parameters;
        bool inPlace;
        std::function<cFilter*(cFilterStack*)> make;
    } cases[] = {
        {u"Deinterlace", "33703574-bc40-11d7-9d57-00105aafaaab", "3371247a-bc40-11d7-9d30-00105aafaaab", 1, false,
         [](cFilterStack* s) { return new cFSFDeinterlace(s); }},
        {u"EasyChromaKeyer", "673b11e0-c806-11d7-9267-00105aafaaab", "673bec78-c806-11d7-9246-00105aafaaab", 5, false,
         [](cFilterStack* s) { return new cFSFEasyChromaKeyer(s); }},
        // The luma keyer shares the chroma keyer's name; the identifiers tell them apart.
        {u"EasyChromaKeyer", "673dc07a-c806-11d7-8286-00105aafaaab", "673eb552-c806-11d7-8676-00105aafaaab", 3, false,
         [](cFilterStack* s) { return new cFSFEasyLumaKeyer(s); }},
        {u"Erode", "670e6d8e-c806-11d7-8136-00105aafaaab", "670fb220-c806-11d7-903a-00105aafaaab", 2, false,
         [](cFilterStack* s) { return new cFSFErode(s); }},
        {u"Expand", "2038422c-15c3-47ce-abd3-6b6f6abf8802", "8ce056fa-3165-4afd-8bd3-dbb952b92c96", 3, false,
         [](cFilterStack* s) { return new cFSFExpand(s); }},
        {u"Fade", "67486f0c-c806-11d7-927f-00105aafaaab", "67494d64-c806-11d7-9c8e-00105aafaaab", 1, true,
         [](cFilterStack* s) { return new cFSFFade(s); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classId);
        // The stack is declared ahead of the filters made for it. Locals are destroyed in reverse
        // order, so the filters, which hold a pointer to the stack, go first. They are not added
        // to the stack; the unique_ptrs own them.
        cFilterStack stack(cWString(u"stack"));
        std::unique_ptr<cFilter> own(c.make(&stack));
        const cGUID classId = cGUID::Parse(c.classId);
        EXPECT_EQ(own->ClassAUID(), classId);
        EXPECT_EQ(own->BinAUID(), cGUID::Parse(c.binId));
        EXPECT_EQ(RegisteredFilterName(classId), cWString(c.registered));
        EXPECT_TRUE(own->GetAutoKeyIDGeneration());
        // The same class is now made from its identifier alone, as opposed to the direct
        // construction above. Its name, field handling and parameter count are checked on this
        // object, so an identifier registered with the wrong class fails here.
        std::unique_ptr<cFilter> made(CreateFilter(classId, cGUID(), &stack, nullptr));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->ClassAUID(), classId);
        EXPECT_EQ(*made->Name(), cWString(c.registered));
        EXPECT_EQ(made->IsInPlace(), c.inPlace);
        EXPECT_EQ(made->ParameterCount(), c.parameters);
        // The new instance is made through the base pointer and is told nothing about the stack,
        // so the override has to pass on its own. The checks confirm both the class and the stack.
        std::unique_ptr<cFilter> fresh(made->NewInstance());
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->ClassAUID(), classId);
        EXPECT_EQ(fresh->Stack(), &stack);
    }
}

TEST(KeyerFilters, NewAndResetFiltersHoldTheirDefaults) {
    cFSFDeinterlace deinterlace(nullptr);
    EXPECT_EQ(deinterlace.Mode()->Value(), 5);
    EXPECT_FALSE(deinterlace.Mode()->IsAnimated());
    // EntryIndexOf turns a stored mode into its place in the list. The values start at 1 and the
    // places at 0, so mode 5, the default, is found at place 4. Mixing the two up would select the
    // neighbouring mode.
    EXPECT_EQ(deinterlace.Mode()->EntryIndexOf(1), 0) << "the even field is listed first";
    EXPECT_EQ(deinterlace.Mode()->EntryIndexOf(2), 1);
    EXPECT_EQ(deinterlace.Mode()->EntryIndexOf(5), 4);
    // The value is moved off its default before Reset; a Reset that did nothing would otherwise
    // pass. The other filters below are treated in the same way.
    deinterlace.Mode()->SetValue(2);
    deinterlace.Reset();
    EXPECT_EQ(deinterlace.Mode()->Value(), 5);

    cFSFFade fade(nullptr);
    EXPECT_EQ(fade.Amount()->Value(), 0.0);
    EXPECT_TRUE(fade.Amount()->IsAnimated());
    EXPECT_EQ(fade.Amount()->Minimum(), 0.0);
    EXPECT_EQ(fade.Amount()->Maximum(), 100.0);
    // Values beyond the limits are clamped when set, not refused: 140 is stored as 100. The erode
    // radius below shows the lower end, where -3 becomes 0.
    fade.Amount()->SetValue(140.0);
    EXPECT_EQ(fade.Amount()->Value(), 100.0);
    fade.Reset();
    EXPECT_EQ(fade.Amount()->Value(), 0.0);

    cFSFErode erode(nullptr);
    EXPECT_EQ(erode.RadiusX()->Value(), 2.0);
    EXPECT_EQ(erode.RadiusY()->Value(), 2.0);
    EXPECT_TRUE(erode.RadiusY()->IsAnimated());
    EXPECT_EQ(erode.RadiusX()->Maximum(), 200.0);
    erode.RadiusX()->SetValue(7.5);
    erode.RadiusY()->SetValue(-3.0);
    EXPECT_EQ(erode.RadiusY()->Value(), 0.0);
    erode.Reset();
    EXPECT_EQ(erode.RadiusX()->Value(), 2.0);
    EXPECT_EQ(erode.RadiusY()->Value(), 2.0);

    cFSFExpand expand(nullptr);
    EXPECT_EQ(expand.Radius()->Value(), 5.0);
    EXPECT_EQ(expand.Shape()->Value(), 1);
    EXPECT_TRUE(expand.Average()->Value());
    EXPECT_FALSE(expand.Shape()->IsAnimated());
    EXPECT_TRUE(expand.Average()->IsAnimated());
    expand.Radius()->SetValue(30.0);
    expand.Shape()->SetValue(0);
    expand.Average()->SetValue(false);
    expand.Reset();
    EXPECT_EQ(expand.Radius()->Value(), 5.0);
    EXPECT_EQ(expand.Shape()->Value(), 1);
    EXPECT_TRUE(expand.Average()->Value());

    // The two middle edges meet at 0.5, so this band weighs fully at a single point and falls off
    // to nothing at 0.3 and 0.7. At 0.4, halfway up the slope, a value weighs about one half.
    const cColorChannelRange triangle{0.3, 0.5, 0.5, 0.7, true};
    const cColorChannelRange moved{0.1, 0.2, 0.3, 0.4, true};
    cFSFEasyChromaKeyer chroma(nullptr);
    EXPECT_EQ(EasyKeyerDefaultRange(), triangle);
    EXPECT_EQ(chroma.Display()->Value(), 0);
    EXPECT_EQ(chroma.Hue()->Value(), triangle);
    EXPECT_EQ(chroma.Saturation()->Value(), triangle);
    EXPECT_FALSE(chroma.Spill()->Value());
    EXPECT_EQ(chroma.SpillHue()->Value(), triangle);
    EXPECT_TRUE(chroma.Hue()->IsAnimated());
    // The spill's picker and hue are children of the spill switch, not of the filter. That is why
    // the registration test counts five parameters for this keyer although seven can be reached
    // through its accessors.
    ASSERT_EQ(chroma.Spill()->ChildCount(), 2);
    EXPECT_EQ(chroma.Spill()->Child(0), chroma.SpillPicker());
    EXPECT_EQ(chroma.Spill()->Child(1), chroma.SpillHue());
    // The pickers' links: hue and saturation, and the spill hue alone, in the lightness model.
    EXPECT_EQ(chroma.Picker()->LinkedRange(0), chroma.Hue());
    // The slots follow the colour model: 0 is hue, 1 saturation and 2 lightness. An empty slot is
    // null, and a pick then has no band to change for that component.
    EXPECT_EQ(chroma.Picker()->LinkedRange(1), chroma.Saturation());
    EXPECT_EQ(chroma.Picker()->LinkedRange(2), nullptr);
    EXPECT_EQ(chroma.Picker()->ColorModel(), kColorModelHSL);
    EXPECT_EQ(chroma.SpillPicker()->LinkedRange(0), chroma.SpillHue());
    EXPECT_EQ(chroma.SpillPicker()->LinkedRange(1), nullptr);
    EXPECT_EQ(chroma.SpillPicker()->ColorModel(), kColorModelHSL);
    // Each setting that holds a value is changed before the reset, the two under the spill switch
    // included, so a reset that skipped the group's children would be noticed.
    chroma.Display()->SetValue(2);
    chroma.Hue()->SetValue(moved);
    chroma.Saturation()->SetValue(moved);
    chroma.Spill()->SetValue(true);
    chroma.SpillHue()->SetValue(moved);
    chroma.Reset();
    EXPECT_EQ(chroma.Display()->Value(), 0);
    EXPECT_EQ(chroma.Hue()->Value(), triangle);
    EXPECT_EQ(chroma.Saturation()->Value(), triangle);
    EXPECT_FALSE(chroma.Spill()->Value());
    EXPECT_EQ(chroma.SpillHue()->Value(), triangle);

    cFSFEasyLumaKeyer luma(nullptr);
    EXPECT_EQ(luma.Display()->Value(), 0);
    EXPECT_EQ(luma.Brightness()->Value(), triangle);
    EXPECT_EQ(luma.Picker()->LinkedRange(0), nullptr);
    EXPECT_EQ(luma.Picker()->LinkedRange(1), nullptr);
    // Brightness sits in the lightness slot and the other two are empty, so the hue and saturation
    // of a picked colour have no effect on the luma keyer.
    EXPECT_EQ(luma.Picker()->LinkedRange(2), luma.Brightness());
    EXPECT_EQ(luma.Picker()->ColorModel(), kColorModelHSL);
    luma.Display()->SetValue(1);
    luma.Brightness()->SetValue(moved);
    luma.Reset();
    EXPECT_EQ(luma.Display()->Value(), 0);
    EXPECT_EQ(luma.Brightness()->Value(), triangle);
}

// The effect-stack panel's editors of each parameter: hue and saturation strips for the chroma keyer's bands, a plain
// strip for the brightness band, the canvas pickers, the spill group's check box, number fields and choice lists.
TEST(KeyerFilters, TheirParametersGetTheirEditors) {
    // The filters are named locals because the table below keeps raw pointers to their parameters;
    // they have to outlive the loop.
    cFSFEasyChromaKeyer chroma(nullptr);
    cFSFEasyLumaKeyer luma(nullptr);
    cFSFDeinterlace deinterlace(nullptr);
    cFSFExpand expand(nullptr);
    cFSFFade fade(nullptr);
    const struct {
        cParameter* parameter;
        const char* editor;
    } cases[] = {
        {chroma.Display(), "cParameterEnumDefaultGUI"},
        {chroma.Picker(), "cParameterColorRangePickerDefaultGUI"},
        {chroma.Hue(), "cParameterColorChannelRangeHGUI"},
        {chroma.Saturation(), "cParameterColorChannelRangeSGUI"},
        {chroma.Spill(), "cParameterGUIGroupBool"},
        {chroma.SpillPicker(), "cParameterColorRangePickerDefaultGUI"},
        {chroma.SpillHue(), "cParameterColorChannelRangeHGUI"},
        {luma.Picker(), "cParameterColorRangePickerDefaultGUI"},
        {luma.Brightness(), "cParameterColorChannelRangeDefaultGUI"},
        {deinterlace.Mode(), "cParameterEnumDefaultGUI"},
        {expand.Shape(), "cParameterEnumDefaultGUI"},
        {expand.Radius(), ChooseParameterGUI(fade.Amount()->TypeCode(), 0).editorClass},
    };
    for (const auto& c : cases) {
        // The last row takes its expected name from another lookup, that of the fade amount with
        // style 0, and not from a literal. That lookup can yield null, and building a std::string
        // from null is undefined, so it is ruled out first.
        ASSERT_NE(c.editor, nullptr);
        // The choice sees nothing but the type code and the editor style, not the parameter or its
        // filter. The hue and brightness bands are objects of the same class, so the style is what
        // leads them to different editors.
        const cParameterGUIChoice choice = ChooseParameterGUI(c.parameter->TypeCode(), c.parameter->EditorStyle());
        ASSERT_NE(choice.editorClass, nullptr) << c.editor;
        EXPECT_EQ(std::string(choice.editorClass), std::string(c.editor));
    }
}

// A colour picked on the canvas sets what each keyer's picker is linked to: the luma keyer's brightness band takes
// the picked lightness.
TEST(KeyerFilters, PickedColoursSetTheLinkedBands) {
    cFSFEasyLumaKeyer luma(nullptr);
    cColorChannelRange narrow{0.8, 0.85, 0.9, 0.95, true};
    luma.Brightness()->SetValue(narrow);
    // Lightness of this red: (255 + 0) / 2 / 255 = 0.5.
    luma.Picker()->ApplyPickedColor(cRGBAPixel{0, 0, 255, 255}, kPickWidensTolerance);
    // The band was fully open from 0.85 to 0.9. A pick at 0.5 lies below it, so the lower edge has
    // to come down at least that far, while the upper edge must keep its 0.9.
    EXPECT_LE(luma.Brightness()->Value().toleranceIn, 0.5);
    EXPECT_EQ(luma.Brightness()->Value().toleranceOut, 0.9);

    cFSFEasyChromaKeyer chroma(nullptr);
    chroma.Hue()->SetValue(narrow);
    chroma.SpillHue()->SetValue(narrow);
    // Pure green: hue 1/3, saturation 1.
    chroma.SpillPicker()->ApplyPickedColor(cRGBAPixel{0, 255, 0, 255}, kPickWidensTolerance);
    EXPECT_NEAR(chroma.SpillHue()->Value().toleranceIn, 1.0 / 3.0, 1e-9);
    // The order matters: the spill picker is used first, while the key's hue still holds its
    // starting band. After the main picker has run on the same green, a wrong link between the two
    // could no longer be told apart.
    EXPECT_EQ(chroma.Hue()->Value(), narrow) << "the spill picker leaves the key bands alone";
    chroma.Picker()->ApplyPickedColor(cRGBAPixel{0, 255, 0, 255}, kPickWidensTolerance);
    EXPECT_NEAR(chroma.Hue()->Value().toleranceIn, 1.0 / 3.0, 1e-9);
}

// ---- Deinterlace

// Rows of the reference: whole rows of the source, rounded or truncated averages of two rows.
std::vector<cRGBAPixel> KfRow(const cRGBABlock& image, int32_t row) {
    // The row is copied into a vector, so rows can be compared with == and mixed without touching
    // the image. The row number is not checked; callers keep it within the height.
    return std::vector<cRGBAPixel>(image.Row(row), image.Row(row) + image.Width());
}

// The sums are worked out as int, so 255 + 255 + 1 does not wrap: 511 >> 1 is 255. Rounding
// decides odd sums: 100 and 101 give 101 when rounded and 100 when truncated. The second row must
// be at least as long as the first.
std::vector<cRGBAPixel> KfMix(const std::vector<cRGBAPixel>& a, const std::vector<cRGBAPixel>& b, bool rounded) {
    std::vector<cRGBAPixel> out(a.size());
    const int32_t add = rounded ? 1 : 0;
    for (size_t i = 0; i < a.size(); ++i)
        out[i] = cRGBAPixel{uint8_t((a[i].b + b[i].b + add) >> 1), uint8_t((a[i].g + b[i].g + add) >> 1),
                            uint8_t((a[i].r + b[i].r + add) >> 1), uint8_t((a[i].a + b[i].a + add) >> 1)};
    return out;
}

// The frame the mode makes of the source, row by row.
std::vector<std::vector<cRGBAPixel>> KfDeinterlaced(const cRGBABlock& s, int32_t mode) {
    // The height has to be 2 or more. With 7 rows the last odd row is 5 and the last even one 6;
    // with 8 rows they are 7 and 6. A single row would make lastOdd -1, which is why one-row
    // frames are checked separately, without this reference.
    const int32_t h = s.Height();
    const int32_t lastOdd = h % 2 == 0 ? h - 1 : h - 2;
    const int32_t lastEven = h % 2 == 0 ? h - 2 : h - 1;
    // Odd rows rebuilt from the even rows around them (the last even row below the last one).
    auto evenKept = [&](int32_t r) {
        // Even rows pass through and odd ones become the rounded average of their neighbours. In a
        // frame of 8 rows, row 7 has nothing below it: min(8, 6) gives row 6 twice, so it turns
        // into a copy of row 6.
        return r % 2 == 0 ? KfRow(s, r) : KfMix(KfRow(s, r - 1), KfRow(s, std::min(r + 1, lastEven)), true);
    };
    std::vector<std::vector<cRGBAPixel>> rows;
    for (int32_t r = 0; r < h; ++r) {
        // There is no default branch, so a mode outside 1 to 5 yields no rows at all and the
        // caller's indexing would run past the end. Pass just those five.
        switch (mode) {
        case 1:
            rows.push_back(KfRow(s, r % 2 == 0 ? r : r - 1));
            break;
        case 2:
            // Even rows copy the odd row above them, so row 2 takes row 1. Row 0 has no row above
            // it and takes row 1 from below instead.
            rows.push_back(KfRow(s, r == 0 ? 1 : r % 2 == 1 ? r : r - 1));
            break;
        case 3:
            // Both ends are held inside the odd rows. Row 0 averages row 1 with itself, and in a
            // frame of 7 rows the last row, 6, averages row 5 with itself, so both come out as
            // plain copies.
            rows.push_back(r % 2 == 1 ? KfRow(s, r)
                                      : KfMix(KfRow(s, std::max(1, r - 1)), KfRow(s, std::min(r + 1, lastOdd)), true));
            break;
        case 4:
            rows.push_back(evenKept(r));
            break;
        case 5:
            // This mode blends the frame with its own interpolation. An odd row is averaged with
            // its rebuilt version, which was rounded, but the blend itself truncates; an even row
            // truncates twice. With neighbours 100 and 101 and an own value of 101 an even row
            // gives 100, where rounding would give 101. Byte-exact comparison depends on keeping
            // this difference.
            if (r % 2 == 1)
                rows.push_back(KfMix(KfRow(s, r), evenKept(r), false));
            else
                rows.push_back(KfMix(KfMix(KfRow(s, std::max(1, r - 1)), KfRow(s, std::min(r + 1, lastOdd)), false),
                                     KfRow(s, r), false));
            break;
        }
    }
    return rows;
}

TEST(DeinterlaceFilter, EachModeRebuildsTheOtherFieldFromTheKeptOne) {
    cFSFDeinterlace filter(nullptr);
    // Height 2 is the smallest frame that holds both fields. Odd heights end on an even row and
    // even heights on an odd one, so between them both clamps at the bottom edge are used.
    for (const int32_t height : {2, 3, 4, 7, 8}) {
        cRGBABlock source(5, height);
        // The height serves as the seed, so a failing frame can be produced again, and the random
        // bytes give odd sums that expose a wrong rounding.
        nEngineTest::FillRandom(source, uint32_t(height));
        for (const int32_t mode : {1, 2, 3, 4, 5}) {
            SCOPED_TRACE(testing::Message() << "height " << height << ", mode " << mode);
            filter.Mode()->SetValue(mode);
            const std::unique_ptr<cRGBABlock> result = KfRender(filter, source);
            const std::vector<std::vector<cRGBAPixel>> want = KfDeinterlaced(source, mode);
            for (int32_t r = 0; r < height; ++r)
                ASSERT_EQ(KfRow(*result, r), want[size_t(r)]) << "row " << r;
        }
    }
}

TEST(DeinterlaceFilter, NamedFrames) {
    cFSFDeinterlace filter(nullptr);
    const cRGBAPixel line{200, 200, 200, 200};
    const cRGBAPixel none{0, 0, 0, 0};
    // A one-pixel line on row 2 of six.
    cRGBABlock lined(4, 6);
    lined.Clear();
    for (int32_t x = 0; x < 4; ++x)
        lined.At(x, 2) = line;
    // 200 halves to 100 and then to 50 without a remainder, so these named frames do not depend on
    // rounding; the random frames above cover that.
    const cRGBAPixel half{100, 100, 100, 100}, quarter{50, 50, 50, 50};
    // The columns can be followed by hand. In mode 5, row 1 is rebuilt as (0 + 200) / 2 = 100 and
    // blended with its own 0 to 50, while row 2 blends its own 200 with empty neighbours to 100.
    // Mode 3 has no entry: it would rebuild row 2 from the empty rows 1 and 3 and lose the line,
    // as mode 2 does.
    struct {
        const char* name;
        int32_t mode;
        std::vector<cRGBAPixel> column; // rows 0 to 5 of every column
    } cases[] = {
        {"duplicated onto the odd row below", 1, {none, none, line, line, none, none}},
        {"gone with the even field", 2, {none, none, none, none, none, none}},
        {"odd rows interpolated from the even line", 4, {none, half, line, half, none, none}},
        {"spread over three rows", 5, {none, quarter, half, quarter, none, none}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        filter.Mode()->SetValue(c.mode);
        const std::unique_ptr<cRGBABlock> result = KfRender(filter, lined);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 4; ++x)
                ASSERT_EQ(result->At(x, y), c.column[size_t(y)]) << x << "," << y;
    }

    // Two rows in mode 2: both become the odd row.
    cRGBABlock two(3, 2);
    nEngineTest::FillRandom(two, 5);
    filter.Mode()->SetValue(2);
    std::unique_ptr<cRGBABlock> result = KfRender(filter, two);
    EXPECT_EQ(KfRow(*result, 0), KfRow(two, 1));
    EXPECT_EQ(KfRow(*result, 1), KfRow(two, 1));

    // A uniform frame is unchanged by every mode; a frame of one row too.
    const std::unique_ptr<cRGBABlock> uniform = KfSolid(6, 5, cRGBAPixel{10, 90, 170, 250});
    // One row has no other field to rebuild from, and the edge handling would have to reach for a
    // row 1 that does not exist. Leaving the frame as it is counts as the right answer in each
    // mode.
    cRGBABlock single(6, 1);
    nEngineTest::FillRandom(single, 9);
    for (const int32_t mode : {1, 2, 3, 4, 5}) {
        filter.Mode()->SetValue(mode);
        EXPECT_TRUE(ImagesWithin(*KfRender(filter, *uniform), *uniform, 0)) << mode;
        EXPECT_TRUE(ImagesWithin(*KfRender(filter, single), single, 0)) << "one row, mode " << mode;
    }

    // A mode no editor offers (only an edited file holds one) writes nothing.
    filter.Mode()->SetValue(7);
    result = KfRender(filter, lined);
    // These are the marker bytes KfRender puts into the destination beforehand, so an exact match
    // means that not one pixel was written, not even cleared.
    EXPECT_TRUE(ImagesWithin(*result, *KfSolid(4, 6, cRGBAPixel{1, 2, 3, 4}), 0));
}

// ---- Fade

TEST(FadeFilter, AmountsScaleEveryByteOfThePremultipliedPixels) {
    cRGBABlock source(9, 6);
    nEngineTest::FillRandom(source, 17);
    cFSFFade filter(nullptr);
    // The factor is (1 - percent / 100) * 256, truncated: 25 gives 192, and 73.3 gives 68.35 and
    // so 68. The small amounts are a case of their own. By the formula 0.1 would give 255 and turn
    // a byte of 255 into 254, yet the frame must stay untouched. At 99.8 the formula gives 0.51,
    // which already truncates to 0.
    const struct {
        double percent;
        int32_t factor; // -1: unchanged
    } cases[] = {
        {0.0, -1}, {0.1, -1}, {0.2, 255}, {25.0, 192}, {50.0, 128}, {73.3, 68}, {99.8, 0}, {99.9, 0}, {100.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        filter.Amount()->SetValue(c.percent);
        // The amount is not animated here, so both fields get the same factor and the field mode
        // must make no difference to the result.
        for (const int32_t fieldMode : {0, 1, 2}) {
            const std::unique_ptr<cRGBABlock> result = KfRender(filter, source, fieldMode);
            for (int32_t y = 0; y < source.Height(); ++y)
                for (int32_t x = 0; x < source.Width(); ++x) {
                    const cRGBAPixel s = source.At(x, y);
                    // The product is formed as int before the division, so it does not wrap in a
                    // byte, and the quotient is truncated: 200 at factor 128 gives 100, and 3
                    // gives 1. Alpha is scaled like the colours, which keeps the pixels
                    // premultiplied.
                    auto scaled = [&](uint8_t v) { return c.factor < 0 ? v : uint8_t(v * c.factor / 256); };
                    const cRGBAPixel want{scaled(s.b), scaled(s.g), scaled(s.r), scaled(s.a)};
                    ASSERT_EQ(result->At(x, y), want) << x << "," << y << " field mode " << fieldMode;
                }
        }
    }
}

// With interlaced output the first field takes the amount at the frame and the other the amount half a frame later.
TEST(FadeFilter, AnAnimatedAmountFadesEachFieldAtItsOwnTime) {
    cRGBABlock source(4, 6);
    nEngineTest::FillRandom(source, 23, true);
    cFilterStack stack(cWString(u"fields"));
    auto* filter = new cFSFFade(&stack);
    stack.AddFilter(filter);
    filter->KeyList()->SetTime(0, false);
    filter->Amount()->SetValue(0.0);
    // ToggleKey comes after the value is set and turns it into the key at frame 0. From then on,
    // setting a value at another time adds a key, as the count of two below confirms; without the
    // toggle the 80 would simply replace the 0.
    filter->Amount()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Amount()->SetValue(80.0);
    ASSERT_EQ(filter->Amount()->KeyCount(), 2);
    // The expected amounts are read from the parameter's own curve and not worked out as a
    // straight line, so the test holds whatever way the keys are interpolated.
    const double atFrame = filter->Amount()->ValueAt(4.0);
    const double halfLater = filter->Amount()->ValueAt(4.5);
    // The two fields must differ in amount; with equal values a render that used one time for the
    // whole frame would pass as well.
    ASSERT_LT(atFrame, halfLater);
    for (const int32_t fieldMode : {1, 2}) {
        SCOPED_TRACE(fieldMode);
        cRGBABlock result(4, 6);
        cFilterRenderContext context = KfContext(source, fieldMode, 4);
        // Keying left the filter's time at 10 and nothing sets it back here, unlike in KfRender.
        // The stack has to take frame 4, and the half frame after it, from the context.
        ASSERT_EQ(stack.RenderImage(&source, &result, context), 0);
        for (int32_t y = 0; y < 6; ++y) {
            // In field mode 1 the odd rows come first, in mode 2 the even ones. For row 3 in mode
            // 2 the two sides are true and false, so row 3 belongs to the later field.
            const bool first = (y % 2 == 1) == (fieldMode == 1);
            // An amount of 32 gives 0.68 * 256 = 174.08, truncated to 174. The order of operations
            // copies the filter's arithmetic, since a different rounding would change single
            // bytes.
            const int32_t factor = int32_t((1.0 - (first ? atFrame : halfLater) * 0.01) * 256.0);
            for (int32_t x = 0; x < 4; ++x) {
                const cRGBAPixel s = source.At(x, y);
                const cRGBAPixel want{uint8_t(s.b * factor / 256), uint8_t(s.g * factor / 256),
                                      uint8_t(s.r * factor / 256), uint8_t(s.a * factor / 256)};
                ASSERT_EQ(result.At(x, y), want) << x << "," << y;
            }
        }
    }
}

// A first field faded away entirely takes the other field with it, even where that field's amount is lower.
TEST(FadeFilter, AFullFadeOfTheFirstFieldClearsTheFrame) {
    cRGBABlock source(4, 6);
    nEngineTest::FillRandom(source, 29, true);
    cFilterStack stack(cWString(u"cleared"));
    auto* filter = new cFSFFade(&stack);
    stack.AddFilter(filter);
    filter->KeyList()->SetTime(0, false);
    filter->Amount()->SetValue(100.0);
    filter->Amount()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Amount()->SetValue(0.0);
    // Half a frame later the amount has to lie below 99.9, so that it is the first field's full
    // fade that clears the second field's rows and not their own amount.
    ASSERT_LT(filter->Amount()->ValueAt(0.5), 99.9);
    for (const int32_t fieldMode : {1, 2}) {
        cRGBABlock result(4, 6);
        cFilterRenderContext context = KfContext(source, fieldMode, 0);
        ASSERT_EQ(stack.RenderImage(&source, &result, context), 0);
        EXPECT_TRUE(ImagesWithin(result, *KfSolid(4, 6, cRGBAPixel{0, 0, 0, 0}), 0)) << fieldMode;
    }
}

// ---- Erode

TEST(ErodeFilter, ErodesAsTheEngineWithTheTwoRadii) {
    cRGBABlock source(40, 30);
    nEngineTest::FillRandom(source, 31);
    cFSFErode filter(nullptr);
    // The pairs include unequal radii, so exchanged axes would show: 3 by 1 erodes differently
    // from 1 by 3. Fractions are included because a radius cut to whole pixels would turn 0.8 into
    // 0.
    const double radii[][2] = {{2.0, 2.0}, {3.0, 1.0}, {0.8, 4.5}, {6.2, 6.2}};
    for (const auto& r : radii) {
        SCOPED_TRACE(testing::Message() << r[0] << " x " << r[1]);
        filter.RadiusX()->SetValue(r[0]);
        filter.RadiusY()->SetValue(r[1]);
        cRGBABlock want(source.Width(), source.Height());
        // The engine run directly is the reference, byte for byte. This test therefore checks what
        // the filter hands on, both radii in their order and unrounded; what eroding itself should
        // look like is checked in the next test.
        nRender8::RenderFastErode(&want, &source, r[0], r[1]);
        EXPECT_TRUE(ImagesWithin(*KfRender(filter, source), want, 0));
    }
}

TEST(ErodeFilter, OpaquePartsShrinkAndNothingGainsOpacity) {
    cFSFErode filter(nullptr);
    // An opaque frame without transparent pixels is unchanged, whatever the radii.
    const std::unique_ptr<cRGBABlock> opaque = KfSolid(12, 10, cRGBAPixel{20, 120, 220, 255});
    // RadiusY keeps its default of 2. An unchanged result also means that the border of the frame
    // does not count as transparent, otherwise the rows and columns at the edge would shrink.
    filter.RadiusX()->SetValue(4.0);
    EXPECT_TRUE(ImagesWithin(*KfRender(filter, *opaque), *opaque, 0));
    // A transparent frame stays transparent.
    const std::unique_ptr<cRGBABlock> empty = KfSolid(12, 10, cRGBAPixel{0, 0, 0, 0});
    EXPECT_TRUE(ImagesWithin(*KfRender(filter, *empty), *empty, 0));

    // One transparent pixel in an opaque frame, eroded with different radii across and down.
    cRGBABlock holed = cRGBABlock::CopyConstruct(*opaque);
    holed.At(5, 5) = cRGBAPixel{0, 0, 0, 0};
    // Both probes lie three pixels from the hole, inside a radius of 4 and outside a radius of 1.
    // Each case thus tells the two directions apart, and exchanged radii would fail in both
    // columns.
    struct {
        double rx, ry;
        int32_t right3, below3; // alpha 3 pixels right of and 3 below the hole; -1: below 255
    } cases[] = {
        {4.0, 1.0, -1, 255},
        {1.0, 4.0, 255, -1},
        // A radius of 0 erodes nothing in its direction.
        {0.0, 4.0, 255, -1},
        {4.0, 0.0, -1, 255},
        {0.0, 0.0, 255, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rx << " x " << c.ry);
        filter.RadiusX()->SetValue(c.rx);
        filter.RadiusY()->SetValue(c.ry);
        const std::unique_ptr<cRGBABlock> result = KfRender(filter, holed);
        // A want of -1 accepts whatever alpha is below 255, because how far a soft brush lowers
        // the pixel is the engine's affair; a want of 255 demands that the pixel is untouched.
        const auto check = [](int32_t alpha, int32_t want) { return want < 0 ? alpha < 255 : alpha == want; };
        EXPECT_TRUE(check(result->At(8, 5).a, c.right3)) << int(result->At(8, 5).a);
        EXPECT_TRUE(check(result->At(5, 8).a, c.below3)) << int(result->At(5, 8).a);
        EXPECT_EQ(result->At(5, 5).a, 0);
        EXPECT_EQ(result->At(11, 9).a, 255) << "far from the hole";
    }

    // Small radii, whose brush leaves its own centre partly uncovered, never make a pixel more opaque.
    cRGBABlock mixed(16, 12);
    nEngineTest::FillRandom(mixed, 41);
    for (const double r : {0.0, 0.2, 0.45, 0.6}) {
        filter.RadiusX()->SetValue(r);
        filter.RadiusY()->SetValue(r);
        const std::unique_ptr<cRGBABlock> result = KfRender(filter, mixed);
        for (int32_t y = 0; y < 12; ++y) {
            for (int32_t x = 0; x < 16; ++x) {
                // Just an upper bound is asked for. A brush that covers its own centre in part
                // could otherwise be normalised in a way that lifts alpha above the source, and
                // this catches it at each pixel.
                ASSERT_LE(result->At(x, y).a, mixed.At(x, y).a) << r << " at " << x << "," << y;
            }
        }
        // At radius 0 the bound is not enough: the frame must come back byte for byte, colours
        // included.
        if (r == 0.0) {
            EXPECT_TRUE(ImagesWithin(*result, mixed, 0));
        }
    }
}

// ---- Expand

// A red disc of radius 6 and a blue bar on a transparent ground.
std::unique_ptr<cRGBABlock> KfExpandSource() {
    auto image = KfSolid(48, 40, cRGBAPixel{0, 0, 0, 0});
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 48; ++x) {
            // Distances are measured from pixel centres, hence the 0.5. Around the centre (14, 20)
            // the disc covers columns 8 to 19 on its middle rows, and the probes in the colour
            // test are counted from those edges.
            if (std::hypot(x + 0.5 - 14.0, y + 0.5 - 20.0) < 6.0)
                image->At(x, y) = cRGBAPixel{0, 0, 255, 255};
            // The bar covers columns 30 to 33 and rows 10 to 29. Its first column is half
            // transparent, with blue premultiplied to 128, so the tests also meet a picture edge
            // that is not fully opaque.
            if (x >= 30 && x < 34 && y >= 10 && y < 30)
                image->At(x, y) = x == 30 ? cRGBAPixel{128, 0, 0, 128} : cRGBAPixel{255, 0, 0, 255};
        }
    return image;
}

TEST(ExpandFilter, GrowsThePictureAndRecoloursItFromTheNearestColours) {
    const std::unique_ptr<cRGBABlock> source = KfExpandSource();
    cFSFExpand filter(nullptr);
    const struct {
        double radius;
        int32_t shape;
        bool average;
        int32_t fieldMode;
        double aspect;
    } cases[] = {
        {5.0, 1, true, 0, 1.0}, {5.0, 0, true, 0, 1.0},  {3.7, 1, false, 0, 1.0},
        {0.0, 1, true, 0, 1.0}, {6.0, 0, false, 2, 1.0}, {4.0, 1, true, 1, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << ", shape " << c.shape << ", average " << c.average
                                        << ", fields " << c.fieldMode << ", aspect " << c.aspect);
        filter.Radius()->SetValue(c.radius);
        filter.Shape()->SetValue(c.shape);
        filter.Average()->SetValue(c.average);
        // The two engines run directly: the silhouette grown behind the picture (each field from its own rows),
        // then recoloured from the source.
        cRGBABlock grown = cRGBABlock::CopyConstruct(*source);
        cMask16Block mask(source->Width(), source->Height(), 1);
        const cRGBAPixel black{0, 0, 0, 255};
        // Just zero or not zero matters here: both field modes run the same loop over the two
        // fields. The field image is refilled from the rows of one field, and its border is added
        // to the same grown image, so the second pass builds on the first and the halo of one
        // field is not derived from the rows of the other.
        if (c.fieldMode == 0) {
            nRender8::RenderAddBorder(source.get(), &grown, &mask, false, c.radius, &black, 0, c.aspect);
        } else {
            cRGBABlock field(source->Width(), source->Height());
            for (const int32_t kept : {2, 1}) {
                source->CopyScaledTo(kept, &field, 0);
                nRender8::RenderAddBorder(&field, &grown, &mask, false, c.radius, &black, kept, c.aspect);
            }
        }
        cRGBABlock want(source->Width(), source->Height());
        // The colours are looked up in the source, because the grown halo is plain black. The
        // search reaches two pixels past the whole part of the radius: 3.7 searches 5 pixels and 0
        // still searches 2. The engine's flag has the opposite sense to the filter's Average,
        // hence the negation.
        nRender8::RenderNearestColour(source.get(), &grown, &want, int32_t(c.radius) + 2, c.shape, !c.average);
        const std::unique_ptr<cRGBABlock> result = KfRender(filter, *source, c.fieldMode, 0, false, c.aspect);
        EXPECT_TRUE(ImagesWithin(*result, want, 0));
        // Opaque pixels of the source keep their own colour.
        EXPECT_EQ(result->At(14, 20), source->At(14, 20));
        EXPECT_EQ(result->At(32, 20), source->At(32, 20));
    }
}

TEST(ExpandFilter, TheBandTakesTheColourOfThePictureItGrewFrom) {
    const std::unique_ptr<cRGBABlock> source = KfExpandSource();
    cFSFExpand filter(nullptr);
    filter.Radius()->SetValue(5.0);
    std::unique_ptr<cRGBABlock> result = KfRender(filter, *source);
    // The halo is (nearly) opaque up to its soft outer edge and takes the colour of the nearest picture.
    const auto red = [](cRGBAPixel p) { return p.a >= 250 && p.r == p.a && p.g == 0 && p.b == 0; };
    const auto blue = [](cRGBAPixel p) { return p.a >= 250 && p.b == p.a && p.g == 0 && p.r == 0; };
    // Three pixels left of the disc (its edge at x = 8): red; beyond the radius: nothing.
    EXPECT_TRUE(red(result->At(5, 20))) << nEngineTest::Describe(result->At(5, 20));
    EXPECT_EQ(result->At(1, 20).a, 0);
    // Below the bar, inside the radius: blue.
    EXPECT_TRUE(blue(result->At(32, 32))) << nEngineTest::Describe(result->At(32, 32));
    // Between the disc and the bar the nearer colour wins.
    EXPECT_TRUE(red(result->At(22, 20))) << nEngineTest::Describe(result->At(22, 20));
    EXPECT_TRUE(blue(result->At(27, 20))) << nEngineTest::Describe(result->At(27, 20));
    // Three and a half pixels above the disc; with a pixel aspect of 2 the halo reaches half as far up and down.
    EXPECT_TRUE(red(result->At(14, 10))) << nEngineTest::Describe(result->At(14, 10));
    // The radius of 5 now reaches 2.5 rows up, short of the 3.5 rows between this pixel and the
    // top of the disc, while the reach across stays at 5 columns.
    result = KfRender(filter, *source, 0, 0, false, 2.0);
    EXPECT_EQ(result->At(14, 10).a, 0);
    EXPECT_TRUE(red(result->At(5, 20))) << "across, the halo keeps its width";

    // An empty source gives an empty frame.
    const std::unique_ptr<cRGBABlock> empty = KfSolid(10, 8, cRGBAPixel{0, 0, 0, 0});
    EXPECT_TRUE(ImagesWithin(*KfRender(filter, *empty), *empty, 0));
}

// ---- The easy keyers

// Hand-worked keys of one colour filling the frame (the softening blur leaves a uniform frame as it is).
TEST(EasyKeyers, UniformFramesKeyAsTheirBandsSay) {
    cFSFEasyChromaKeyer chroma(nullptr);
    cFSFEasyLumaKeyer luma(nullptr);
    // Both keyers are at their default band, which peaks at 0.5. Mid grey has level 128, or 0.502;
    // (0.7 - 0.502) / 0.2 is 0.99, a weight of 252. The key is what is left, (255 - 252) * 257 =
    // 771, and 771 * 255 / 65535 gives alpha 3. With a stored alpha of 128 the same key gives 1.5,
    // truncated to 1.
    const struct {
        const char* name;
        cFilter* filter;
        cRGBAPixel pixel;
        uint8_t alpha; // the keyed alpha of the straight colour
    } cases[] = {
        // Hue 0.5 and saturation 0.5: memberships 359 of 359 and 252 of 255, key 771 of 65535.
        {"half-saturated cyan", &chroma, {191, 191, 64, 255}, 3},
        // The saturation band ends at 0.7: fully saturated colours and greys stay, whatever their hue.
        {"saturated cyan", &chroma, {255, 255, 0, 255}, 255},
        {"saturated red", &chroma, {0, 0, 255, 255}, 255},
        {"grey", &chroma, {128, 128, 128, 255}, 255},
        // Brightness (B + 4 G + 2 R) / 7: mid grey 128 weighs 252 of 255; black and white stay.
        {"mid grey", &luma, {128, 128, 128, 255}, 3},
        {"black", &luma, {0, 0, 0, 255}, 255},
        {"white", &luma, {255, 255, 255, 255}, 255},
        // Premultiplied bytes are judged as stored: a half-transparent mid grey reads as dark and stays, a
        // half-transparent white reads as mid grey and goes.
        {"half-transparent mid grey", &luma, {64, 64, 64, 128}, 128},
        {"half-transparent white", &luma, {128, 128, 128, 128}, 1},
        {"transparent", &luma, {0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<cRGBABlock> source = KfSolid(7, 5, c.pixel);
        cRGBAPixel straight;
        // The expected pixel takes the route the keyed one has to take: back to straight colour,
        // new alpha, premultiplied again. Multiplying the stored bytes directly could round
        // differently and break the exact comparison.
        UnpremultiplySpan(&c.pixel, &straight, 1);
        straight.a = c.alpha;
        cRGBAPixel want;
        PremultiplySpan(&straight, &want, 1);
        const std::unique_ptr<cRGBABlock> result = KfRender(*c.filter, *source);
        for (int32_t i = 0; i < 35; ++i)
            ASSERT_EQ(result->At(i % 7, i / 7), want) << i;
    }
}

// The key worked out on the source softened by 1.5 pixels (the Gaussian run directly), applied pixel by pixel.
std::unique_ptr<cRGBABlock> KfKeyedReference(const cRGBABlock& source, const std::function<uint16_t(cRGBAPixel)>& key,
                                             bool matte, const cColorChannelRange* spill) {
    // The softened copy serves to find the key and nothing else; colour and alpha of the output
    // come from the sharp source. The inner block ends the blur object's life before the copy is
    // read.
    cRGBABlock soft = cRGBABlock::CopyConstruct(source);
    { nImage8::cFastGauss2 blur(&soft, 1.5, 1.5, nImage8::cFastGauss2::kBorderExtend, false); }
    auto out = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    const int32_t count = source.Width() * source.Height();
    // The colours are made straight first, so that a new alpha can be put in without darkening or
    // brightening them; the premultiplication at the end brings in the keyed alpha once.
    UnpremultiplySpan(source.Pixels(), out->Pixels(), count);
    for (int32_t i = 0; i < count; ++i) {
        cRGBAPixel& p = out->Pixels()[i];
        // The key is taken from the softened pixel as stored, still premultiplied. A
        // half-transparent pixel is therefore judged as darker than its straight colour.
        const uint32_t k = key(soft.Pixels()[i]);
        if (matte) {
            // The key runs from 0 to 65535, where 65535 keeps the pixel. It is multiplied by the
            // source's alpha, so transparent pixels are black in the matte as well. The largest
            // product, 65535 * 255, fits 32 bits with room to spare.
            const uint8_t grey = uint8_t(k * p.a / 65535);
            p = cRGBAPixel{grey, grey, grey, 255};
        } else {
            p.a = uint8_t(k * p.a / 65535);
        }
    }
    // The matte leaves before spill removal, which must not affect it. It needs no premultiplying
    // either, as its pixels are opaque.
    if (matte)
        return out;
    // The eraser works in place on straight colours, so it has to run before the
    // premultiplication. A null band means no spill removal, which is not the same as passing an
    // inactive one.
    if (spill != nullptr)
        nRender8::RenderChromaEraser(out.get(), out.get(), *spill, false);
    PremultiplySpanInPlace(out->Pixels(), count);
    return out;
}

// Bands of green and grey with soft edges between them, some pixels half transparent.
std::unique_ptr<cRGBABlock> KfKeyerSource() {
    auto image = std::make_unique<cRGBABlock>(32, 20);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const uint8_t a = y > 16 ? 128 : 255;
            // Six columns make a band and the pattern repeats after three: 0 to 5 green, 6 to 11
            // grey, 12 to 17 a gradient, then green again from 18. The gradients stay inside a
            // byte, with 8 * 31 = 248 for red and 255 - 7 * 19 = 122 for green.
            const int32_t band = (x / 6) % 3;
            const uint8_t r = band == 0 ? 60 : band == 1 ? 140 : uint8_t(8 * x);
            const uint8_t g = band == 0 ? 200 : band == 1 ? 140 : uint8_t(255 - 7 * y);
            const uint8_t b = band == 0 ? 70 : band == 1 ? 140 : 90;
            // This helper takes red first, while the braces of cRGBAPixel start with blue; the two
            // orders are easily mixed up.
            image->At(x, y) = nEngineTest::Premultiply(r, g, b, a);
        }
    return image;
}

TEST(EasyKeyers, KeyTheSoftenedSourceInEveryDisplayMode) {
    const std::unique_ptr<cRGBABlock> source = KfKeyerSource();
    const cColorChannelRange green{0.2, 0.3, 0.4, 0.5, true};
    const cColorChannelRange saturated{0.2, 0.5, 1.0, 1.0, true};
    const cColorChannelRange dark{0.0, 0.1, 0.45, 0.6, true};
    const cColorChannelRange spill{0.25, 0.33, 0.33, 0.45, true};

    cFSFEasyChromaKeyer chroma(nullptr);
    chroma.Hue()->SetValue(green);
    chroma.Saturation()->SetValue(saturated);
    const auto chromaKey = [&](cRGBAPixel p) {
        // The mask engine is run on an image of one pixel, which gives the engine's own key for a
        // single colour. What the comparison then tests is the filter around it: the softening,
        // the use of the key, spill removal and the display modes.
        cRGBABlock one(1, 1);
        one.At(0, 0) = p;
        cMask16Block mask(1, 1, 1);
        const cRenderChromaKeyerMask render(&mask, &one, &green, &saturated, nullptr, kChromaKeyHSL);
        return mask.Row(0)[0];
    };
    cFSFEasyLumaKeyer luma(nullptr);
    luma.Brightness()->SetValue(dark);
    const auto lumaKey = [&](cRGBAPixel p) {
        // The table holds the band's weight for the 256 levels. The weights 1, 4 and 2 add up to
        // 7, so the index does not pass 255. The weight is inverted: 255 becomes 0 and the pixel
        // goes, 0 becomes 65535 and it stays; 257 stretches a byte to 16 bits exactly.
        uint8_t table[256];
        dark.BuildLevelTable(table);
        return uint16_t(65535 - table[(p.b + 4 * p.g + 2 * p.r) / 7] * 257);
    };

    const std::unique_ptr<cRGBABlock> chromaResult = KfKeyedReference(*source, chromaKey, false, nullptr);
    const std::unique_ptr<cRGBABlock> chromaMatte = KfKeyedReference(*source, chromaKey, true, nullptr);
    const std::unique_ptr<cRGBABlock> lumaResult = KfKeyedReference(*source, lumaKey, false, nullptr);
    const std::unique_ptr<cRGBABlock> lumaMatte = KfKeyedReference(*source, lumaKey, true, nullptr);
    // This guards the comparisons below: if the bands missed the picture, the keyed result would
    // equal the source and a filter that merely copied its input would pass.
    EXPECT_FALSE(ImagesWithin(*chromaResult, *source, 0)) << "the key takes something away";
    EXPECT_FALSE(ImagesWithin(*lumaResult, *source, 0));

    // The two keyers share no base with a Display accessor, so each row brings its own way to set
    // the mode. The wanted images are borrowed from the pointers above and must not outlive them.
    struct {
        const char* name;
        cFilter* filter;
        std::function<void(int32_t)> display;
        int32_t mode;
        bool preview;
        const cRGBABlock* want;
    } cases[] = {
        {"chroma result", &chroma, [&](int32_t m) { chroma.Display()->SetValue(m); }, 0, true, chromaResult.get()},
        {"chroma source", &chroma, [&](int32_t m) { chroma.Display()->SetValue(m); }, 1, true, source.get()},
        {"chroma matte", &chroma, [&](int32_t m) { chroma.Display()->SetValue(m); }, 2, true, chromaMatte.get()},
        // Outside the panel's preview every display renders the keyed result.
        {"chroma source, applied", &chroma, [&](int32_t m) { chroma.Display()->SetValue(m); }, 1, false,
         chromaResult.get()},
        {"chroma matte, applied", &chroma, [&](int32_t m) { chroma.Display()->SetValue(m); }, 2, false,
         chromaResult.get()},
        {"luma result", &luma, [&](int32_t m) { luma.Display()->SetValue(m); }, 0, true, lumaResult.get()},
        {"luma source", &luma, [&](int32_t m) { luma.Display()->SetValue(m); }, 1, true, source.get()},
        {"luma matte", &luma, [&](int32_t m) { luma.Display()->SetValue(m); }, 2, true, lumaMatte.get()},
        {"luma matte, applied", &luma, [&](int32_t m) { luma.Display()->SetValue(m); }, 2, false, lumaResult.get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.display(c.mode);
        EXPECT_TRUE(ImagesWithin(*KfRender(*c.filter, *source, 0, 0, c.preview), *c.want, 0));
    }

    // Spill removal greys the kept pixels of the spill hue; the matte ignores it.
    chroma.Spill()->SetValue(true);
    // From here on the chroma keyer keeps its spill switch on. The comparison with chromaMatte,
    // which was made without a spill band, is what shows that the matte ignores it.
    chroma.SpillHue()->SetValue(spill);
    chroma.Display()->SetValue(0);
    EXPECT_TRUE(ImagesWithin(*KfRender(chroma, *source), *KfKeyedReference(*source, chromaKey, false, &spill), 0));
    chroma.Display()->SetValue(2);
    EXPECT_TRUE(ImagesWithin(*KfRender(chroma, *source, 0, 0, true), *chromaMatte, 0));
    // An inactive spill band changes nothing.
    cColorChannelRange inactive = spill;
    // The switch stays on and the four edges keep their values; just the band's own flag is
    // cleared. The result has to match the one worked out with no spill removal at all.
    inactive.active = false;
    chroma.SpillHue()->SetValue(inactive);
    chroma.Display()->SetValue(0);
    EXPECT_TRUE(ImagesWithin(*KfRender(chroma, *source), *chromaResult, 0));
}

TEST(EasyKeyers, SpillRemovalAndTheMatteOnNamedPixels) {
    cFSFEasyChromaKeyer chroma(nullptr);
    // The key bands sit on red, so cyan and grey stay; the spill band is centred on cyan.
    chroma.Hue()->SetValue(cColorChannelRange{0.9, 0.95, 0.05, 0.1, true});
    chroma.Spill()->SetValue(true);
    // A kept cyan of lightness 0.5 becomes grey of the same lightness.
    const std::unique_ptr<cRGBABlock> cyan = KfSolid(5, 5, cRGBAPixel{191, 191, 64, 255});
    // The pixel is copied out before the temporary image is destroyed at the end of the statement;
    // a reference to its storage would not do. In a uniform frame the choice of pixel does not
    // matter.
    const cRGBAPixel grey = KfRender(chroma, *cyan)->At(2, 2);
    EXPECT_EQ(grey.a, 255);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    // Lightness is the mean of the largest and smallest channel, (191 + 64) / 2 = 127.5, so 127 to
    // 129 is accepted and neither rounding is prescribed.
    EXPECT_NEAR(grey.r, 128, 1);
    // Greys are left alone.
    const std::unique_ptr<cRGBABlock> plain = KfSolid(5, 5, cRGBAPixel{90, 90, 90, 255});
    EXPECT_TRUE(ImagesWithin(*KfRender(chroma, *plain), *plain, 0));

    // The matte of a frame keyed out entirely is black; transparent pixels show black too, kept ones white.
    cFSFEasyLumaKeyer luma(nullptr);
    // The matte appears just in a preview render, so the call below passes preview as true;
    // without it the keyed result would come back.
    luma.Display()->SetValue(2);
    cRGBABlock frame(6, 6);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            frame.At(x, y) = x < 3 ? cRGBAPixel{255, 255, 255, 255} : cRGBAPixel{0, 0, 0, 0};
    const std::unique_ptr<cRGBABlock> matte = KfRender(luma, frame, 0, 0, true);
    // The probes sit in the outermost columns, as far as possible from the seam at column 3, where
    // the softening mixes white with transparent and gives in-between levels. The extra
    // parentheses are needed because the macro would otherwise split the braces at their commas.
    EXPECT_EQ(matte->At(0, 3), (cRGBAPixel{255, 255, 255, 255}));
    EXPECT_EQ(matte->At(5, 3), (cRGBAPixel{0, 0, 0, 255}));
    // In the result the transparent pixels stay transparent.
    luma.Display()->SetValue(0);
    EXPECT_EQ(KfRender(luma, frame)->At(5, 3), (cRGBAPixel{0, 0, 0, 0}));
}

// ---- Stored and animated

struct cKfFilter {
    // One entry is the recipe for testing one filter class, so the storing and animation tests can
    // loop over the classes. The functions get the base type and cast it back with KfAs, so the
    // functions of different entries must not be mixed.
    const char* name;
    // The result is a raw pointer which the tests hand to the stack with AddFilter and do not
    // delete themselves.
    std::function<cFilter*(cFilterStack*)> make;
    // The new settings have to change the picture painted by KfPaintStackSource, as the storing
    // test asserts that the render differs from the default one.
    std::function<void(cFilter*)> change;
    // Keys the first value at frame 0 and the second at frame 10, or sets the value in between on a still filter.
    std::function<void(cFilter*, int32_t which)> key;
    // Reads the animated parameter of the keyed filter at the given time and sets that value on
    // the unanimated one. It has to touch the same parameter that key animates. It is null where
    // key is null.
    std::function<void(cFilter* keyed, cFilter* still, double time)> between;
};

void KfKeyDouble(cParameterDouble* parameter, cFilter* filter, double first, double second) {
    // The filter has to be the one the parameter belongs to, since the time is set on its key
    // list. The toggle after the first value makes the key at frame 0; the second value then
    // becomes the key at frame 10. The key list is left at time 10, so a later SetValue would land
    // there.
    filter->KeyList()->SetTime(0, false);
    parameter->SetValue(first);
    parameter->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    parameter->SetValue(second);
}

void KfKeyRange(cParameterColorChannelRange* parameter, cFilter* filter, const cColorChannelRange& first,
                const cColorChannelRange& second) {
    // The same steps in the same order as for a number, with the four edges of a band animated
    // together as one value.
    filter->KeyList()->SetTime(0, false);
    parameter->SetValue(first);
    parameter->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    parameter->SetValue(second);
}

const cColorChannelRange kKfGreen{0.2, 0.3, 0.4, 0.5, true};
// The wide band moves each of the four edges outwards, from 0.2, 0.3, 0.4 and 0.5 to 0.1, 0.25,
// 0.45 and 0.6. Between the two keys the set of keyed greens therefore changes.
const cColorChannelRange kKfGreenWide{0.1, 0.25, 0.45, 0.6, true};

const std::vector<cKfFilter>& KfFilters() {
    // The table is built once, at the first call, and later calls share it. The lambdas capture
    // nothing and hold no filter, so the loops cannot affect each other through it.
    static const std::vector<cKfFilter> filters = {
        {"Deinterlace", [](cFilterStack* s) -> cFilter* { return new cFSFDeinterlace(s); },
         [](cFilter* f) { KfAs<cFSFDeinterlace>(f)->Mode()->SetValue(3); }, nullptr, nullptr},
        {"Fade", [](cFilterStack* s) -> cFilter* { return new cFSFFade(s); },
         [](cFilter* f) { KfAs<cFSFFade>(f)->Amount()->SetValue(35.0); },
         [](cFilter* f, int32_t) { KfKeyDouble(KfAs<cFSFFade>(f)->Amount(), f, 10.0, 90.0); },
         [](cFilter* keyed, cFilter* still, double t) {
             // The value comes from the keyed parameter's own curve, so the test does not assume
             // how 10 and 90 are interpolated.
             KfAs<cFSFFade>(still)->Amount()->SetValue(KfAs<cFSFFade>(keyed)->Amount()->ValueAt(t));
         }},
        {"Erode", [](cFilterStack* s) -> cFilter* { return new cFSFErode(s); },
         [](cFilter* f) {
             KfAs<cFSFErode>(f)->RadiusX()->SetValue(3.5);
             KfAs<cFSFErode>(f)->RadiusY()->SetValue(1.2);
         },
         [](cFilter* f, int32_t) { KfKeyDouble(KfAs<cFSFErode>(f)->RadiusX(), f, 1.0, 6.0); },
         [](cFilter* keyed, cFilter* still, double t) {
             KfAs<cFSFErode>(still)->RadiusX()->SetValue(KfAs<cFSFErode>(keyed)->RadiusX()->ValueAt(t));
         }},
        {"Expand", [](cFilterStack* s) -> cFilter* { return new cFSFExpand(s); },
         [](cFilter* f) {
             // In the animation test the radius set here is replaced by the keys or by the value
             // in between, but shape and average stay in force on both stacks, so the two renders
             // differ in nothing but the source of the radius.
             KfAs<cFSFExpand>(f)->Radius()->SetValue(8.0);
             KfAs<cFSFExpand>(f)->Shape()->SetValue(0);
             KfAs<cFSFExpand>(f)->Average()->SetValue(false);
         },
         [](cFilter* f, int32_t) { KfKeyDouble(KfAs<cFSFExpand>(f)->Radius(), f, 1.0, 11.0); },
         [](cFilter* keyed, cFilter* still, double t) {
             KfAs<cFSFExpand>(still)->Radius()->SetValue(KfAs<cFSFExpand>(keyed)->Radius()->ValueAt(t));
         }},
        {"EasyChromaKeyer", [](cFilterStack* s) -> cFilter* { return new cFSFEasyChromaKeyer(s); },
         [](cFilter* f) {
             KfAs<cFSFEasyChromaKeyer>(f)->Hue()->SetValue(kKfGreen);
             KfAs<cFSFEasyChromaKeyer>(f)->Saturation()->SetValue(cColorChannelRange{0.2, 0.5, 1.0, 1.0, true});
             KfAs<cFSFEasyChromaKeyer>(f)->Spill()->SetValue(true);
             KfAs<cFSFEasyChromaKeyer>(f)->SpillHue()->SetValue(cColorChannelRange{0.1, 0.2, 0.2, 0.3, true});
             // The matte display shows in a preview and not in a normal render. It is there for
             // the last comparison of the storing test, which would miss a display mode that was
             // not saved without it.
             KfAs<cFSFEasyChromaKeyer>(f)->Display()->SetValue(2);
         },
         [](cFilter* f, int32_t) { KfKeyRange(KfAs<cFSFEasyChromaKeyer>(f)->Hue(), f, kKfGreen, kKfGreenWide); },
         [](cFilter* keyed, cFilter* still, double t) {
             KfAs<cFSFEasyChromaKeyer>(still)->Hue()->SetValue(KfAs<cFSFEasyChromaKeyer>(keyed)->Hue()->ValueAt(t));
         }},
        {"EasyLumaKeyer", [](cFilterStack* s) -> cFilter* { return new cFSFEasyLumaKeyer(s); },
         [](cFilter* f) {
             KfAs<cFSFEasyLumaKeyer>(f)->Brightness()->SetValue(cColorChannelRange{0.0, 0.1, 0.45, 0.6, true});
         },
         [](cFilter* f, int32_t) {
             KfKeyRange(KfAs<cFSFEasyLumaKeyer>(f)->Brightness(), f, cColorChannelRange{0.0, 0.1, 0.3, 0.4, true},
                        cColorChannelRange{0.3, 0.6, 0.8, 1.0, true});
         },
         [](cFilter* keyed, cFilter* still, double t) {
             KfAs<cFSFEasyLumaKeyer>(still)->Brightness()->SetValue(
                 KfAs<cFSFEasyLumaKeyer>(keyed)->Brightness()->ValueAt(t));
         }},
    };
    return filters;
}

std::unique_ptr<cRGBABlock> KfRenderStack(cFilterStack& stack, cRGBABlock& source, int32_t frame,
                                          bool preview = false) {
    // Rendering goes through the stack, so the time is taken from the context and not set by hand.
    // The failure check does not stop the test, and the image is returned either way.
    auto destination = std::make_unique<cRGBABlock>(source.Width(), source.Height());
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, 1.0, 0, 0, 10, frame, 1.0, preview);
    EXPECT_EQ(stack.RenderImage(&source, destination.get(), context), 0);
    return destination;
}

// Interlaced-looking colours with a soft-edged opaque shape on a transparent ground.
void KfPaintStackSource(cRGBABlock& image) {
    // The colours are read at the same coordinates from an image of 32 by 20, so the image to
    // paint must not be larger than that. Both callers use exactly this size.
    const std::unique_ptr<cRGBABlock> keyed = KfKeyerSource();
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const double d = std::hypot(x + 0.5 - 16.0, y + 0.5 - 10.0);
            image.At(x, y) = d > 8.0 ? cRGBAPixel{0, 0, 0, 0} : keyed->At(x, y);
            // Odd rows inside the shape get full blue, so neighbouring rows differ and
            // deinterlacing has a visible effect. Blue is raised to alpha and not to 255, because
            // a half-transparent premultiplied pixel may not exceed its alpha.
            if (y % 2 == 1 && d <= 8.0)
                image.At(x, y).b = image.At(x, y).a;
        }
}

TEST(KeyerFilters, StoredWithChangedSettingsTheyReadBackAndRenderTheSame) {
    RegisterBuiltinFilters();
    cRGBABlock source(32, 20);
    KfPaintStackSource(source);
    for (const cKfFilter& entry : KfFilters()) {
        SCOPED_TRACE(entry.name);
        cFilterStack saved(cWString(u"saved"));
        cFilter* filter = entry.make(&saved);
        saved.AddFilter(filter);
        // This render has to come before the change: it is the yardstick that shows the new
        // settings are visible. If they were not, a file that lost them would pass.
        const std::unique_ptr<cRGBABlock> byDefault = KfRenderStack(saved, source, 0);
        entry.change(filter);
        const std::unique_ptr<cRGBABlock> changed = KfRenderStack(saved, source, 0);
        ASSERT_FALSE(ImagesWithin(*changed, *byDefault, 0)) << "the changes show";

        // The settings object is made without a path and handed straight to Load, so the round
        // trip stays in memory. The folder given for the stack is the same in both calls.
        cConfigFile file;
        ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
        cFilterStack loaded(cWString(u"loaded"));
        ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
        ASSERT_EQ(loaded.FilterCount(), 1);
        EXPECT_EQ(loaded.FilterAt(0)->ClassAUID(), filter->ClassAUID());
        EXPECT_TRUE(ImagesWithin(*KfRenderStack(loaded, source, 0), *changed, 0));
        // The display mode came back too: the panel's preview shows the same.
        EXPECT_TRUE(ImagesWithin(*KfRenderStack(loaded, source, 0, true), *KfRenderStack(saved, source, 0, true), 0));
    }
}

TEST(KeyerFilters, AnAnimatedSettingBetweenKeysRendersTheValueInBetween) {
    cRGBABlock source(32, 20);
    KfPaintStackSource(source);
    for (const cKfFilter& entry : KfFilters()) {
        // An entry without keys, here Deinterlace, whose mode cannot be animated, is left out.
        // Calling an empty std::function would throw.
        if (!entry.key)
            continue;
        SCOPED_TRACE(entry.name);
        cFilterStack keyed(cWString(u"keyed"));
        cFilter* filter = entry.make(&keyed);
        keyed.AddFilter(filter);
        // The changes are made on both stacks, so settings that are not animated agree. On the
        // keyed filter they must come before the keys, otherwise they would be written at the time
        // the keying left behind.
        entry.change(filter);
        entry.key(filter, 0);

        cFilterStack still(cWString(u"still"));
        cFilter* plain = entry.make(&still);
        still.AddFilter(plain);
        entry.change(plain);
        entry.between(filter, plain, 4.0);
        const std::unique_ptr<cRGBABlock> atFour = KfRenderStack(keyed, source, 4);
        // The still stack is rendered at frame 0 and the keyed one at 4. That is a fair comparison
        // because the still filter has no keys and looks the same at each frame.
        EXPECT_TRUE(ImagesWithin(*atFour, *KfRenderStack(still, source, 0), 0));
        // The picture must differ from those at both keys. Otherwise an animation stuck at either
        // end could have gone unnoticed.
        EXPECT_FALSE(ImagesWithin(*atFour, *KfRenderStack(keyed, source, 0), 0));
        EXPECT_FALSE(ImagesWithin(*atFour, *KfRenderStack(keyed, source, 10), 0));
    }
}

// The two keyers share their registered name, yet each keeps its presets in a list of its own: a preset saved from
// one is never offered by the other, and applying it sets the keyer it came from.
TEST(KeyerFilters, TheTwoEasyKeyersKeepTheirPresetsApart) {
    RegisterBuiltinFilters();
    cTempFolder folder;
    const std::string install = folder.Path() + "/install";
    ASSERT_TRUE(WriteTestFile(install + "/Default Config/config.ini", "[Main]\n"));
    std::filesystem::create_directories(folder.Path() + "/root");
    // The manager gets paths inside the temporary folder before the first bin is looked up, and
    // the default configuration it may need has been written by then.
    cConfigManager::Get()->Initialise(PathOf(install), Wide(folder.Path() + "/root"));

    cBin* chromaBin = FindBin(cFSFEasyChromaKeyer::StaticBinAUID());
    cBin* lumaBin = FindBin(cFSFEasyLumaKeyer::StaticBinAUID());
    ASSERT_NE(chromaBin, nullptr);
    ASSERT_NE(lumaBin, nullptr);
    EXPECT_EQ(chromaBin->Name(), cWString(u"EasyChromaKeyer"));
    EXPECT_EQ(lumaBin->Name(), cWString(u"EasyChromaKeyer"));
    // The shared name is not enough to tell the lists apart, so the folders have to differ. The
    // checks below show that the luma keyer's folder carries a name of its own although the bin is
    // shown under the chroma keyer's.
    EXPECT_NE(chromaBin->Folder().GetText(), lumaBin->Folder().GetText());
    const std::string chromaFolder = Narrow(chromaBin->Folder().GetText());
    const std::string lumaFolder = Narrow(lumaBin->Folder().GetText());
    EXPECT_NE(chromaFolder.find("/FSF/EasyChromaKeyer"), std::string::npos) << chromaFolder;
    EXPECT_NE(lumaFolder.find("/FSF/EasyLumaKeyer"), std::string::npos) << lumaFolder;

    cFilterStack stack(cWString(u"presets"));
    cFSFEasyChromaKeyer chroma(&stack);
    chroma.Hue()->SetValue(kKfGreen);
    cFSFEasyLumaKeyer luma(&stack);
    luma.Brightness()->SetValue(kKfGreenWide);
    // The lists may already hold presets, so the number before saving is noted and the later
    // checks ask for one more instead of a fixed count.
    const int32_t chromaItems = chromaBin->ItemCount();
    const int32_t lumaItems = lumaBin->ItemCount();
    // The preset is built from the filter together with its own bin. It gets its name before it is
    // added, as that name is what the search finds it by later. The bin is handed the raw pointer
    // and the test does not delete it.
    auto* chromaPreset = new cFilterBinable(chroma, *chromaBin);
    chromaPreset->SetName(cWString(u"green screen"));
    ASSERT_TRUE(chromaBin->AddItem(chromaPreset));
    auto* lumaPreset = new cFilterBinable(luma, *lumaBin);
    lumaPreset->SetName(cWString(u"mid tones"));
    ASSERT_TRUE(lumaBin->AddItem(lumaPreset));

    // Read back from the folders, each list holds its own preset only.
    cBin chromaAgain(cFSFEasyChromaKeyer::StaticBinAUID(), chromaBin->Name(), chromaBin->Folder());
    // A second bin object on the same folder has seen none of the additions above, so what it
    // finds must have been written to disk and read again.
    cBin lumaAgain(cFSFEasyLumaKeyer::StaticBinAUID(), lumaBin->Name(), lumaBin->Folder());
    EXPECT_EQ(chromaAgain.ItemCount(), chromaItems + 1);
    EXPECT_EQ(lumaAgain.ItemCount(), lumaItems + 1);
    EXPECT_NE(chromaAgain.FindItem(cWString(u"green screen")), nullptr);
    EXPECT_EQ(chromaAgain.FindItem(cWString(u"mid tones")), nullptr);
    // The result is null both when no preset has that name and when the item found is of another
    // class, so the check below covers both. The item belongs to lumaAgain and is used while that
    // list exists.
    auto* readLuma = dynamic_cast<cFilterBinable*>(lumaAgain.FindItem(cWString(u"mid tones")));
    ASSERT_NE(readLuma, nullptr);
    EXPECT_EQ(lumaAgain.FindItem(cWString(u"green screen")), nullptr);
    // A new keyer starts with the default band around 0.5, so the wide band found afterwards can
    // have come from nowhere but the preset.
    cFSFEasyLumaKeyer fresh(&stack);
    ASSERT_TRUE(readLuma->LoadInto(fresh));
    EXPECT_EQ(fresh.Brightness()->Value(), kKfGreenWide);
}

} // namespace
