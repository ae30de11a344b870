// The filters that hand a frame to one engine: Median blur, Color eraser, Color keyer, Color replacer and
// Convolution. Their names and identifiers, the parameter defaults of a new and of a reset filter, pixel probes of
// renders against hand-worked colours and against the engines run directly, an animated parameter between keys, field
// renders, and a stack that stores each filter and renders the same after reading it back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/engines/chroma_eraser.h"
#include "effects/engines/color_keyer.h"
#include "effects/engines/color_replacer.h"
#include "effects/engines/convolution.h"
#include "effects/engines/engine.h"
#include "effects/engines/median_blur.h"
#include "effects/filters/bump_filter.h"
#include "effects/filters/center_blur_filter.h"
#include "effects/filters/chroma_blur_filter.h"
#include "effects/filters/color_eraser_filter.h"
#include "effects/filters/color_keyer_filter.h"
#include "effects/filters/color_replacer_filter.h"
#include "effects/filters/convolution_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/median_blur_filter.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_convolve.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_integer.h"
#include "effects/stack_panel/filter_catalogue.h"
#include "effects/values/convolve_matrix.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "gui/menu.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace {

using namespace nFilterStack;

// Reads the block as one run of Width x Height pixels, so index y * width + x finds a pixel in the
// copy. The count is widened to 64 bits before the multiplication. Being a copy, the list stays as
// it is when the block is rendered into again.
std::vector<cRGBAPixel> EnginePixels(const cRGBABlock& image) {
    return std::vector<cRGBAPixel>(image.Pixels(), image.Pixels() + int64_t(image.Width()) * image.Height());
}

// Premultiplied pixels of every kind: opaque colours, half transparent ones, fully transparent ones.
void PaintMixed(cRGBABlock& image, uint32_t salt) {
    // The state wraps at 32 bits and depends on the salt alone, so one salt paints the same
    // picture in every run and a failing pixel can be reproduced.
    uint32_t state = salt;
    for (int64_t i = 0; i < int64_t(image.Width()) * image.Height(); ++i) {
        state = state * 1664525u + 1013904223u;
        // The top byte decides alpha: a multiple of 3 becomes 255, any other value is used as it
        // is. A byte of 96 gives an opaque pixel, 100 gives alpha 100.
        const uint32_t alpha = (state >> 24) % 3 == 0 ? 255u : (state >> 24);
        // Scaling by alpha keeps each channel at or below it, as premultiplied colour requires:
        // 200 at alpha 100 becomes 20000 / 255 = 78.
        const uint32_t r = ((state >> 16) & 0xFF) * alpha / 255;
        const uint32_t g = ((state >> 8) & 0xFF) * alpha / 255;
        // Blue is read from bits 4 to 11, so its upper four bits are the lower four of green
        // before scaling.
        const uint32_t b = ((state >> 4) & 0xFF) * alpha / 255;
        image.Pixels()[i] = ArgbPixel(alpha << 24 | r << 16 | g << 8 | b);
    }
}

// Fill takes the colour by address; the by-value argument gives a literal an address for the
// length of the call.
void FillWith(cRGBABlock& image, uint32_t argb) {
    image.Fill(&argb);
}

// Alpha and the other shifted bytes are widened first: a byte would otherwise be promoted to int,
// and 255 shifted left by 24 does not fit there. The result has the 0xAARRGGBB layout of the
// literals in these tests, so it can be compared with them directly.
uint32_t ArgbOf(cRGBAPixel p) {
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

// Only the size, field mode, frame and preview flag vary between tests; the other values are fixed
// so that renders stay comparable. The preview flag is off unless asked for, so a test sees the
// applied render by default.
cFilterRenderContext MakeContext(const cRGBABlock& image, int32_t fieldMode, int32_t frame, bool preview = false) {
    return cFilterRenderContext(image.Width(), image.Height(), 25.0, 1.0, fieldMode, 0, 10, frame, 1.0, preview);
}

// Renders one frame into a fresh destination and returns its pixels. The filter works on a copy of
// the source, which lets the test prove afterwards that the input was not written to, and one
// source can serve many renders.
std::vector<cRGBAPixel> RenderOnce(cFilter& filter, const cRGBABlock& source, int32_t fieldMode = 0, int32_t frame = 0,
                                   bool preview = false) {
    cRGBABlock input = cRGBABlock::CopyConstruct(source);
    cRGBABlock destination(source.Width(), source.Height());
    // A pixel the filter fails to write keeps this colour and shows up in the comparison. Its red
    // 0x34 exceeds its alpha 0x12, which no valid premultiplied pixel does, so it is not mistaken
    // for a rendered one.
    FillWith(destination, 0x12345678u);
    cFilterRenderContext context = MakeContext(source, fieldMode, frame, preview);
    // The filter and the context are given the same frame, so keyed parameters and the render
    // agree on the time.
    filter.SetTime(frame);
    filter.Render(&input, &destination, context);
    // An EXPECT is needed here: the ASSERT forms return without a value and do not compile in a
    // function that returns one.
    EXPECT_EQ(EnginePixels(input), EnginePixels(source)) << "the source is left alone";
    return EnginePixels(destination);
}

// Equal pixel lists; otherwise the first differing pixel.
testing::AssertionResult SamePixels(const std::vector<cRGBAPixel>& got, const std::vector<cRGBAPixel>& want) {
    // The sizes are compared first because the loop indexes both lists by the length of the first.
    if (got.size() != want.size())
        return testing::AssertionFailure() << got.size() << " pixels, expected " << want.size();
    // Stops at the first difference instead of printing two whole pictures. The index is written
    // before std::hex and so stays decimal, while both colours come out in hexadecimal.
    for (size_t i = 0; i < got.size(); ++i)
        if (!(got[i] == want[i]))
            return testing::AssertionFailure()
                   << "pixel " << i << " is " << std::hex << ArgbOf(got[i]) << ", expected " << ArgbOf(want[i]);
    return testing::AssertionSuccess();
}

template <class tFilter> std::unique_ptr<tFilter> MadeByRegistry(cFilterStack* stack) {
    RegisterBuiltinFilters();
    std::unique_ptr<cFilter> made(CreateFilter(tFilter::StaticClassAUID(), cGUID(), stack, nullptr));
    auto* typed = dynamic_cast<tFilter*>(made.get());
    EXPECT_NE(typed, nullptr);
    if (typed == nullptr)
        return nullptr;
    made.release();
    return std::unique_ptr<tFilter>(typed);
}

TEST(EngineFilters, AreRegisteredUnderTheirNamesAndIdentifiers) {
    RegisterBuiltinFilters();
    const struct {
        // The registered name and the name a filter carries are held apart because they can
        // differ: the convolution is registered as "Convolve" but names itself "Convolution".
        const char16_t* registered;
        const char16_t* saved;
        const char* classId;
        const char* binId;
        int32_t parameters;
        // Builds the filter directly, so that its identifiers can be checked without going through
        // the registry; the same class is then made by identifier and compared.
        std::function<cFilter*(cFilterStack*)> make;
    } cases[] = {
        {u"MedianBlur", u"MedianBlur", "32927ec8-bc40-11d7-9894-00105aafaaab", "32b500ba-bc40-11d7-9e0a-00105aafaaab",
         2, [](cFilterStack* s) { return new cFSFCrazyBlur(s); }},
        {u"ColorEraser", u"ColorEraser", "6737d9ee-c806-11d7-8c0e-00105aafaaab", "6738bb52-c806-11d7-8cbc-00105aafaaab",
         4, [](cFilterStack* s) { return new cFSFChromaEraser(s); }},
        {u"ColorKeyer", u"ColorKeyer", "673f8e64-c806-11d7-8353-00105aafaaab", "674061ae-c806-11d7-8e71-00105aafaaab",
         4, [](cFilterStack* s) { return new cFSFColorKeyer(s); }},
        {u"ColorReplacer2", u"ColorReplacer2", "8d2acbdc-c621-4c9c-b86e-d6d26ed4466b",
         "6f3fc0bd-f19a-451f-a880-dba2cea83fdf", 4, [](cFilterStack* s) { return new cFSFColorReplacer(s); }},
        {u"Convolve", u"Convolution", "83594d2a-03f9-11da-87c4-000f1f02191b", "835987cc-03f9-11da-9868-000f1f02191b", 4,
         [](cFilterStack* s) { return new cFSFConvolution(s); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters);
        cFilterStack stack(cWString(u"stack"));
        // Declared after the stack, like the two filters below, so all of them are destroyed
        // before the stack they were given.
        std::unique_ptr<cFilter> own(c.make(&stack));
        const cGUID classId = cGUID::Parse(c.classId);
        EXPECT_EQ(own->ClassAUID(), classId);
        EXPECT_EQ(own->BinAUID(), cGUID::Parse(c.binId));
        EXPECT_EQ(RegisteredFilterName(classId), cWString(c.registered));
        // Looks up the identifier the filter itself reports, which shows that the bin was
        // registered along with the class.
        EXPECT_NE(FindBin(own->BinAUID()), nullptr);
        std::unique_ptr<cFilter> made(CreateFilter(classId, cGUID(), &stack, nullptr));
        // An ASSERT, because the lines below dereference the pointer.
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->ClassAUID(), classId);
        EXPECT_EQ(*made->Name(), cWString(c.saved));
        // These filters need a destination apart from the source, which is how RenderOnce calls
        // them.
        EXPECT_FALSE(made->IsInPlace());
        EXPECT_EQ(made->ParameterCount(), c.parameters);
        // NewInstance is called through the base pointer and has to give the same class again, not
        // a plain base filter.
        std::unique_ptr<cFilter> fresh(made->NewInstance());
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->ClassAUID(), classId);
    }
}

// The filters are built without a stack, so their defaults cannot depend on one. Each value is
// moved away from its default before the reset; otherwise a reset that did nothing would pass as
// well.
TEST(EngineFilters, NewAndResetFiltersHoldTheirDefaults) {
    cFSFCrazyBlur median(nullptr);
    EXPECT_EQ(median.Mode()->Value(), 1);
    EXPECT_EQ(median.Radius()->Value(), 5);
    median.Mode()->SetValue(7);
    median.Radius()->SetValue(40);
    median.Reset();
    EXPECT_EQ(median.Mode()->Value(), 1);
    EXPECT_EQ(median.Radius()->Value(), 5);
    // The radius stays within its range, and mode values are those of the list (1 to 7).
    median.Radius()->SetValue(20000);
    EXPECT_EQ(median.Radius()->Value(), 10000);

    cFSFChromaEraser eraser(nullptr);
    EXPECT_EQ(eraser.Band()->Value(), cFSFChromaEraser::DefaultBand());
    EXPECT_EQ(eraser.Display()->Value(), 0);
    EXPECT_FALSE(eraser.Invert()->Value());
    // Compares pointers: the first link slot of the picker must be this filter's own band, not
    // merely one with equal values.
    EXPECT_EQ(eraser.Picker()->LinkedRange(0), eraser.Band());
    EXPECT_EQ(eraser.Picker()->ColorModel(), kColorModelHSL);
    cColorChannelRange narrow = cFSFChromaEraser::DefaultBand();
    // Only the active flag is changed; the four positions stay at the default. The check after the
    // reset is therefore about that flag coming back.
    narrow.active = false;
    eraser.Band()->SetValue(narrow);
    eraser.Display()->SetValue(1);
    eraser.Invert()->SetValue(true);
    eraser.Reset();
    EXPECT_EQ(eraser.Band()->Value(), cFSFChromaEraser::DefaultBand());
    EXPECT_EQ(eraser.Display()->Value(), 0);
    EXPECT_TRUE(eraser.Invert()->Value()) << "the invert flag survives a reset";

    cFSFColorKeyer keyer(nullptr);
    EXPECT_EQ(keyer.Key()->Value(), ArgbPixel(0xFFFF0000u));
    EXPECT_EQ(keyer.Tolerance()->Value(), 10);
    EXPECT_EQ(keyer.Softness()->Value(), 10);
    // True although no key has been set, so it tells that the parameter can carry keys; the invert
    // flag cannot.
    EXPECT_TRUE(keyer.Tolerance()->IsAnimated());
    EXPECT_FALSE(keyer.Invert()->IsAnimated());
    keyer.Key()->SetValue(ArgbPixel(0xFF00FF00u));
    // Out of range on purpose: the value is clamped to 255, not refused or wrapped.
    keyer.Tolerance()->SetValue(300);
    EXPECT_EQ(keyer.Tolerance()->Value(), 255);
    keyer.Invert()->SetValue(true);
    keyer.Reset();
    EXPECT_EQ(keyer.Key()->Value(), ArgbPixel(0xFFFF0000u));
    EXPECT_EQ(keyer.Tolerance()->Value(), 10);
    // Unlike the eraser above, the keyer clears its invert flag on a reset.
    EXPECT_FALSE(keyer.Invert()->Value());

    // A reset replacer differs from a new one: tolerance and softness 0 instead of 10.
    cFSFColorReplacer replacer(nullptr);
    EXPECT_EQ(replacer.Match()->Value(), ArgbPixel(0xFFFF0000u));
    // A new replacer matches and puts in the same red, so a test that wants to see a change has to
    // set the colours.
    EXPECT_EQ(replacer.Replacement()->Value(), ArgbPixel(0xFFFF0000u));
    EXPECT_EQ(replacer.Tolerance()->Value(), 10);
    EXPECT_EQ(replacer.Softness()->Value(), 10);
    replacer.Reset();
    EXPECT_EQ(replacer.Tolerance()->Value(), 0);
    EXPECT_EQ(replacer.Softness()->Value(), 0);

    // A reset convolution borders with zero, a new one mirrors.
    cFSFConvolution convolution(nullptr);
    EXPECT_EQ(convolution.Kernel()->Value().Size(), 13);
    // Row 6, column 6 is the middle of a 13 x 13 kernel, with six entries on either side. A weight
    // of 1 there, at scale 1, is what lets a new convolution reproduce the frame.
    EXPECT_EQ(convolution.Kernel()->Value().At(6, 6), 1.0);
    EXPECT_EQ(convolution.Border()->Value(), nRender8::cConvolution::kMirror);
    EXPECT_EQ(convolution.Scale()->Value(), 1.0);
    EXPECT_FALSE(convolution.Alpha()->Value());
    // A kernel of another size, so the reset has to bring back the 13 rows and columns and not
    // just the weights.
    nValue::cConvolveMatrix box(3);
    convolution.Kernel()->SetValue(box);
    convolution.Scale()->SetValue(3.0);
    convolution.Alpha()->SetValue(true);
    convolution.Reset();
    EXPECT_EQ(convolution.Kernel()->Value().Size(), 13);
    EXPECT_EQ(convolution.Border()->Value(), nRender8::cConvolution::kZero);
    EXPECT_EQ(convolution.Scale()->Value(), 1.0);
    EXPECT_FALSE(convolution.Alpha()->Value());
}

// The weights are left as ones and not divided by their number: size 3 sums to 9, size 5 to 25.
// The filter and the engine run directly are given the same kernel, so the comparison holds
// however the engine scales it.
nValue::cConvolveMatrix BoxKernel(int32_t size) {
    nValue::cConvolveMatrix kernel(size);
    for (int32_t r = 0; r < size; ++r)
        for (int32_t c = 0; c < size; ++c)
            kernel.Set(r, c, 1.0);
    return kernel;
}

// Each case sets the filter's parameters, renders a mixed picture progressively and field by field, and compares
// the result with the engine run directly with the same values (field renders: the engine's own field selector on
// the work image the filter must build).
TEST(EngineFilters, RendersMatchTheEnginesRunDirectly) {
    // The odd height makes the two fields unequal, 12 rows and 11, so a mix-up of the fields or a
    // wrong row count shows.
    cRGBABlock source(37, 23);
    PaintMixed(source, 0xC0FFEE);
    const struct {
        const char* name;
        // Makes a new filter for each field mode, so no state is carried from one render to the
        // next.
        std::function<cFilter*()> make;
        // The expected picture of a render for the field selector (0 progressive) on a destination holding `into`.
        std::function<void(const cRGBABlock& from, cRGBABlock& into, int32_t field)> expect;
        // True where the filter has to build a deinterlaced work image for each field and run the
        // engine on that. False where the engine reads the source itself, whether it is told the
        // field (the convolution) or takes no field at all (keyer, replacer, eraser).
        bool fieldsFromWorkImage;
    } cases[] = {
        {"median mean, radius 3",
         [] {
             auto* f = new cFSFCrazyBlur(nullptr);
             // The mode is left at its default 1, the value that follows the radius in the engine
             // call below.
             f->Radius()->SetValue(3);
             return f;
         },
         [](const cRGBABlock& from, cRGBABlock& into, int32_t field) {
             nRender8::RenderMedianBlur(&from, &into, 3, 1, field, 1.0);
         },
         true},
        {"median minimum, radius 4",
         [] {
             auto* f = new cFSFCrazyBlur(nullptr);
             f->Mode()->SetValue(5);
             f->Radius()->SetValue(4);
             return f;
         },
         [](const cRGBABlock& from, cRGBABlock& into, int32_t field) {
             nRender8::RenderMedianBlur(&from, &into, 4, 5, field, 1.0);
         },
         true},
        {"convolution box, extend, scale 2, alpha",
         [] {
             auto* f = new cFSFConvolution(nullptr);
             f->Kernel()->SetValue(BoxKernel(5));
             f->Border()->SetValue(nRender8::cConvolution::kExtend);
             f->Scale()->SetValue(2.0);
             f->Alpha()->SetValue(true);
             return f;
         },
         [](const cRGBABlock& from, cRGBABlock& into, int32_t field) {
             // The last argument 1 stands for the alpha flag the filter was given above.
             nRender8::RenderConvolution(&from, &into, BoxKernel(5), field, nRender8::cConvolution::kExtend, 2.0, 1);
         },
         false},
        {"keyer on a grey key, inverted",
         [] {
             auto* f = new cFSFColorKeyer(nullptr);
             f->Key()->SetValue(ArgbPixel(0xFF808080u));
             f->Tolerance()->SetValue(60);
             f->Softness()->SetValue(40);
             f->Invert()->SetValue(true);
             return f;
         },
         [](const cRGBABlock& from, cRGBABlock& into, int32_t) {
             // This engine takes the destination first, the opposite of the median and convolution
             // calls above. The field is ignored because the call has no argument for it.
             nRender8::RenderColorKeyer(&into, &from, ArgbPixel(0xFF808080u), 60, 40, true);
         },
         false},
        {"replacer, grey to blue",
         [] {
             auto* f = new cFSFColorReplacer(nullptr);
             f->Match()->SetValue(ArgbPixel(0xFF808080u));
             f->Replacement()->SetValue(ArgbPixel(0xFF0000FFu));
             f->Tolerance()->SetValue(90);
             f->Softness()->SetValue(30);
             return f;
         },
         [](const cRGBABlock& from, cRGBABlock& into, int32_t) {
             // The replacement comes before the match colour: blue is put in where grey is found.
             // The filter's setters above are called in the other order.
             nRender8::RenderColorReplacerBasic(&into, &from, ArgbPixel(0xFF0000FFu), ArgbPixel(0xFF808080u), 90, 30);
         },
         false},
        {"eraser, default band", [] { return new cFSFChromaEraser(nullptr); },
         [](const cRGBABlock& from, cRGBABlock& into, int32_t) {
             // The eraser is run on straight colour, so the source is unpremultiplied into the
             // target, erased there in place and premultiplied again. Skipping either conversion
             // would change the half transparent pixels.
             UnpremultiplySpan(from.Pixels(), into.Pixels(), from.Width() * from.Height());
             nRender8::RenderChromaEraser(&into, &into, cFSFChromaEraser::DefaultBand(), false);
             PremultiplySpanInPlace(into.Pixels(), from.Width() * from.Height());
         },
         false},
    };
    for (const auto& c : cases) {
        for (int32_t fieldMode : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.name) + ", field mode " + std::to_string(fieldMode));
            std::unique_ptr<cFilter> filter(c.make());
            cRGBABlock expected(source.Width(), source.Height());
            // The same filling RenderOnce gives its destination, so rows that neither side writes
            // still compare equal.
            FillWith(expected, 0x12345678u);
            if (fieldMode == 0 || !c.fieldsFromWorkImage) {
                // Among the cases without a work image the first letter of the name picks the
                // convolution, the one engine there that takes a field. The others must give the
                // progressive picture in every field mode. A new case whose name starts with c
                // would be expected field by field, so the names matter here.
                if (fieldMode == 0 || c.name[0] != 'c') {
                    c.expect(source, expected, 0);
                } else {
                    // Both fields go into the same expected picture, the one named by the field
                    // mode first and then the other: mode 2 renders field 2, then field 1.
                    c.expect(source, expected, fieldMode);
                    c.expect(source, expected, fieldMode == 1 ? 2 : 1);
                }
            } else {
                // Each field gets a work image of its own made from the untouched source, while
                // the results of both passes collect in one picture.
                for (int32_t field : {fieldMode, fieldMode == 1 ? 2 : 1}) {
                    cRGBABlock work(source.Width(), source.Height());
                    source.DeinterlaceTo(field, &work, 0);
                    c.expect(work, expected, field);
                }
            }
            const std::vector<cRGBAPixel> rendered = RenderOnce(*filter, source, fieldMode, 2);
            EXPECT_TRUE(SamePixels(rendered, EnginePixels(expected)));
            // Guards against an empty agreement: a filter and an engine that both merely copied
            // the source would pass the comparison above.
            EXPECT_NE(rendered, EnginePixels(source)) << "the filter changed something";
        }
    }
}

// Hand-worked colours: what the user sees each filter do.
TEST(EngineFilters, DoWhatTheUserExpectsOnPlainColours) {
    // Columns 0 and 1 are red, 2 and 3 green, 4 and 5 cyan, the same in each row, so a probe's x
    // tells the colour it started from.
    const uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kCyan = 0xFF00FFFFu, kBlue = 0xFF0000FFu;
    cRGBABlock stripes(6, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            stripes.At(x, y) = ArgbPixel(x < 2 ? kRed : x < 4 ? kGreen : kCyan);
    // The 6 is the width of the stripes, so this reads only renders of that picture; the flat
    // picture further down is checked without it.
    const auto at = [&](const std::vector<cRGBAPixel>& pixels, int32_t x, int32_t y) {
        return ArgbOf(pixels[size_t(y * 6 + x)]);
    };

    // The default keyer removes pure red; inverted it keeps only red.
    cFSFColorKeyer keyer(nullptr);
    std::vector<cRGBAPixel> out = RenderOnce(keyer, stripes);
    // Zero in all four bytes: a pixel keyed out has lost its colour together with its alpha, as
    // premultiplied output must.
    EXPECT_EQ(at(out, 0, 1), 0u);
    EXPECT_EQ(at(out, 2, 1), kGreen);
    keyer.Invert()->SetValue(true);
    out = RenderOnce(keyer, stripes);
    EXPECT_EQ(at(out, 0, 1), kRed);
    EXPECT_EQ(at(out, 2, 1), 0u);

    // A reset replacer swaps exactly the match colour.
    cFSFColorReplacer replacer(nullptr);
    // The reset is what makes the match exact, since it sets tolerance and softness to 0; a new
    // replacer starts with 10 for both.
    replacer.Reset();
    replacer.Match()->SetValue(ArgbPixel(kGreen));
    replacer.Replacement()->SetValue(ArgbPixel(kBlue));
    out = RenderOnce(replacer, stripes);
    EXPECT_EQ(at(out, 0, 0), kRed);
    EXPECT_EQ(at(out, 3, 3), kBlue);
    // Cyan has the same red and green as the match colour and differs in blue alone, so it shows
    // that all channels count.
    EXPECT_EQ(at(out, 5, 0), kCyan);

    // The default eraser greys cyan and keeps red; inverted, the reverse.
    cFSFChromaEraser eraser(nullptr);
    out = RenderOnce(eraser, stripes);
    EXPECT_EQ(at(out, 0, 0), kRed);
    // The level of the grey is left open; the checks ask only for full alpha and three equal
    // channels.
    const uint32_t grey = at(out, 5, 2);
    EXPECT_EQ(grey >> 24, 0xFFu);
    EXPECT_EQ((grey >> 16) & 0xFF, grey & 0xFF);
    EXPECT_EQ((grey >> 8) & 0xFF, grey & 0xFF);
    eraser.Invert()->SetValue(true);
    out = RenderOnce(eraser, stripes);
    EXPECT_EQ(at(out, 5, 2), kCyan);
    // Only a change is asked for here, whereas the cyan above must come through exactly.
    EXPECT_NE(at(out, 0, 0), kRed);
    // A preview set to show the source shows it; the applied render still erases.
    eraser.Display()->SetValue(cFSFChromaEraser::kDisplaySource);
    EXPECT_TRUE(SamePixels(RenderOnce(eraser, stripes, 0, 0, true), EnginePixels(stripes)));
    EXPECT_NE(RenderOnce(eraser, stripes, 0, 0, false), EnginePixels(stripes));

    // A new convolution keeps the frame; a median of radius 0 copies it; the most frequent colour keeps flat areas.
    cFSFConvolution convolution(nullptr);
    EXPECT_TRUE(SamePixels(RenderOnce(convolution, stripes), EnginePixels(stripes)));
    cFSFCrazyBlur median(nullptr);
    // The mode stays at 1, so a mean over radius 0 has nothing but the pixel itself to average.
    median.Radius()->SetValue(0);
    EXPECT_TRUE(SamePixels(RenderOnce(median, stripes), EnginePixels(stripes)));
    cRGBABlock flat(30, 30);
    FillWith(flat, 0xFF336699u);
    // The radius is set after the mode and replaces the 0 from above, which would make the mode
    // pointless.
    median.Mode()->SetValue(7);
    median.Radius()->SetValue(12);
    out = RenderOnce(median, flat);
    // Every pixel is looked at, those at the borders included, where the area round a pixel
    // reaches past the picture. The ASSERT stops at the first wrong one instead of reporting up to
    // 900.
    for (const cRGBAPixel& p : out)
        ASSERT_EQ(ArgbOf(p), 0xFF336699u);
}

template <class tParameter, class tValue>
void KeyAt(cFilter& filter, tParameter* parameter, double time, const tValue& value) {
    // The time has to be moved before the value is set, because the value is meant for the key at
    // that time.
    filter.KeyList()->SetTime(time, false);
    parameter->SetValue(value);
    // Only the first call on a parameter toggles a key. On the second the parameter already has
    // one, and setting the value at the new time is enough to add the next. A parameter keyed 0 at
    // frame 0 and 8 at frame 10 thus reads 4 at frame 5.
    if (parameter->KeyCount() == 0)
        parameter->ToggleKey();
}

// One animated parameter per filter, keyed at frames 0 and 10, renders at frame 5 as the value halfway.
TEST(EngineFilters, AnAnimatedParameterRendersItsValueBetweenKeys) {
    cRGBABlock source(31, 19);
    PaintMixed(source, 0xABCDEF);
    {
        cFSFCrazyBlur median(nullptr);
        KeyAt(median, median.Radius(), 0, 0);
        KeyAt(median, median.Radius(), 10, 8);
        // Checks the value between the keys before rendering, so a fault in the keys is not taken
        // for one in the blur.
        ASSERT_EQ(median.Radius()->ValueAt(5), 4);
        cRGBABlock expected(31, 19);
        nRender8::RenderMedianBlur(&source, &expected, 4, 1, 0, 1.0);
        EXPECT_TRUE(SamePixels(RenderOnce(median, source, 0, 5), EnginePixels(expected)));
    }
    {
        cFSFColorKeyer keyer(nullptr);
        keyer.Key()->SetValue(ArgbPixel(0xFF808080u));
        KeyAt(keyer, keyer.Tolerance(), 0, 0);
        KeyAt(keyer, keyer.Tolerance(), 10, 100);
        cRGBABlock expected(31, 19);
        // Tolerance runs from 0 to 100, so frame 5 gives 50. Softness was never set and is the 10
        // of a new keyer; the false is its invert flag.
        nRender8::RenderColorKeyer(&expected, &source, ArgbPixel(0xFF808080u), 50, 10, false);
        EXPECT_TRUE(SamePixels(RenderOnce(keyer, source, 0, 5), EnginePixels(expected)));
    }
    {
        cFSFColorReplacer replacer(nullptr);
        replacer.Match()->SetValue(ArgbPixel(0xFF808080u));
        replacer.Replacement()->SetValue(ArgbPixel(0xFF00FF00u));
        KeyAt(replacer, replacer.Tolerance(), 0, 20);
        KeyAt(replacer, replacer.Tolerance(), 10, 120);
        cRGBABlock expected(31, 19);
        // Halfway between 20 and 120 lies 70; the softness of 10 is again the default.
        nRender8::RenderColorReplacerBasic(&expected, &source, ArgbPixel(0xFF00FF00u), ArgbPixel(0xFF808080u), 70, 10);
        EXPECT_TRUE(SamePixels(RenderOnce(replacer, source, 0, 5), EnginePixels(expected)));
    }
    {
        cFSFConvolution convolution(nullptr);
        convolution.Kernel()->SetValue(BoxKernel(3));
        KeyAt(convolution, convolution.Scale(), 0, 1.0);
        KeyAt(convolution, convolution.Scale(), 10, 3.0);
        cRGBABlock expected(31, 19);
        // The scale is halfway between 1 and 3. The mirror border and the alpha flag 0 are those
        // of a new convolution; after a Reset the border would be a different one.
        nRender8::RenderConvolution(&source, &expected, BoxKernel(3), 0, nRender8::cConvolution::kMirror, 2.0, 0);
        EXPECT_TRUE(SamePixels(RenderOnce(convolution, source, 0, 5), EnginePixels(expected)));
        // In field rendering the second field's rows take the scale half a frame later.
        const double firstScale = convolution.Scale()->ValueAt(5);
        const double secondScale = convolution.Scale()->ValueAt(5.5);
        // With equal scales both passes would use the same number, and the comparison could not
        // tell which field took which time.
        ASSERT_NE(firstScale, secondScale);
        cRGBABlock fields(31, 19);
        FillWith(fields, 0x12345678u);
        // In field mode 2 field 2 comes first and takes the scale at frame 5; field 1 follows with
        // the scale at 5.5. Exchanging the two scales here would put them on the wrong rows.
        nRender8::RenderConvolution(&source, &fields, BoxKernel(3), 2, nRender8::cConvolution::kMirror, firstScale, 0);
        nRender8::RenderConvolution(&source, &fields, BoxKernel(3), 1, nRender8::cConvolution::kMirror, secondScale, 0);
        EXPECT_TRUE(SamePixels(RenderOnce(convolution, source, 2, 5), EnginePixels(fields)));
    }
    {
        cFSFChromaEraser eraser(nullptr);
        cColorChannelRange first = cFSFChromaEraser::DefaultBand();
        cColorChannelRange last = first;
        last.softnessIn = 0.1;
        last.toleranceIn = 0.2;
        last.toleranceOut = 0.4;
        last.softnessOut = 0.5;
        KeyAt(eraser, eraser.Band(), 0, first);
        KeyAt(eraser, eraser.Band(), 10, last);
        // Each of the band's positions is interpolated by itself: softness in goes from 0.3 to 0.1
        // and reads 0.2, softness out from 0.7 to 0.5 and reads 0.6. They are compared with a
        // small margin because such decimals have no exact binary form.
        const cColorChannelRange half = eraser.Band()->ValueAt(5);
        EXPECT_NEAR(half.softnessIn, 0.2, 1e-9);
        EXPECT_NEAR(half.softnessOut, 0.6, 1e-9);
        cRGBABlock expected(31, 19);
        UnpremultiplySpan(source.Pixels(), expected.Pixels(), 31 * 19);
        // The expected picture uses the band as read at frame 5, not the rounded figures checked
        // above.
        nRender8::RenderChromaEraser(&expected, &expected, half, false);
        PremultiplySpanInPlace(expected.Pixels(), 31 * 19);
        EXPECT_TRUE(SamePixels(RenderOnce(eraser, source, 0, 5), EnginePixels(expected)));
    }
}

// Each filter with changed values and one keyed parameter goes into a stack that is stored and read back: the filter
// read back has the same class, values and keys and renders the same frames.
TEST(EngineFilters, AStoredStackReadsBackTheSameSettings) {
    RegisterBuiltinFilters();
    cRGBABlock source(29, 17);
    PaintMixed(source, 0x777);
    // Each maker builds its filter for the stack it is given and leaves at least one setting away
    // from the default, so a value lost in storing changes the filter that is read back.
    const std::function<cFilter*(cFilterStack*)> makers[] = {
        [](cFilterStack* s) {
            auto* f = new cFSFCrazyBlur(s);
            f->Mode()->SetValue(6);
            // The keys lie at frames 0 and 10, the first and last of the frames compared below.
            KeyAt(*f, f->Radius(), 0, 1);
            KeyAt(*f, f->Radius(), 10, 6);
            return static_cast<cFilter*>(f);
        },
        [](cFilterStack* s) {
            auto* f = new cFSFChromaEraser(s);
            f->Invert()->SetValue(true);
            f->Display()->SetValue(1);
            cColorChannelRange band = cFSFChromaEraser::DefaultBand();
            band.softnessIn = 0.05;
            band.toleranceIn = 0.1;
            f->Band()->SetValue(band);
            return static_cast<cFilter*>(f);
        },
        [](cFilterStack* s) {
            auto* f = new cFSFColorKeyer(s);
            f->Key()->SetValue(ArgbPixel(0xFF8090A0u));
            f->Invert()->SetValue(true);
            KeyAt(*f, f->Softness(), 0, 5);
            KeyAt(*f, f->Softness(), 10, 105);
            return static_cast<cFilter*>(f);
        },
        [](cFilterStack* s) {
            auto* f = new cFSFColorReplacer(s);
            f->Match()->SetValue(ArgbPixel(0xFF8090A0u));
            f->Replacement()->SetValue(ArgbPixel(0xFF102030u));
            f->Tolerance()->SetValue(120);
            f->Softness()->SetValue(33);
            return static_cast<cFilter*>(f);
        },
        [](cFilterStack* s) {
            auto* f = new cFSFConvolution(s);
            nValue::cConvolveMatrix kernel = BoxKernel(3);
            // One negative, fractional weight in a corner: a kernel stored without signs or
            // fractions, or turned round when read back, would no longer be the same.
            kernel.Set(0, 0, -2.5);
            f->Kernel()->SetValue(kernel);
            f->Border()->SetValue(nRender8::cConvolution::kWrap);
            f->Alpha()->SetValue(true);
            KeyAt(*f, f->Scale(), 0, 1.5);
            KeyAt(*f, f->Scale(), 10, 4.0);
            return static_cast<cFilter*>(f);
        },
    };
    for (const auto& make : makers) {
        cFilterStack saved(cWString(u"saved"));
        // The filter goes to the stack right after it is made, and nothing here deletes it; the
        // raw pointer is used further on for comparison while the stack is alive.
        cFilter* filter = make(&saved);
        saved.AddFilter(filter);
        SCOPED_TRACE(filter->ParameterCount());
        cConfigFile file;
        const cWString section(u"Stack");
        ASSERT_TRUE(saved.Save(file, section, cFilePath(cWString(u"/tmp"))));
        cFilterStack loaded(cWString(u"loaded"));
        // Reads from the same file object, section and path the stack was saved with. The second
        // stack starts out empty, so what it holds afterwards came from the file.
        ASSERT_TRUE(loaded.Load(file, section, cFilePath(cWString(u"/tmp")), false, true));
        // Exactly one filter must come back, and the next line relies on it being there.
        ASSERT_EQ(loaded.FilterCount(), 1);
        cFilter* read = loaded.FilterAt(0);
        ASSERT_EQ(read->ClassAUID(), filter->ClassAUID());
        ASSERT_EQ(read->ParameterCount(), filter->ParameterCount());
        // Stored again, the read-back filter writes what the first one wrote.
        cConfigFile again;
        ASSERT_TRUE(loaded.Save(again, section, cFilePath(cWString(u"/tmp"))));
        cConfigFile first;
        ASSERT_TRUE(saved.Save(first, section, cFilePath(cWString(u"/tmp"))));
        // Both keys and the frame halfway between them: the ends show that the key values came
        // back, the middle that the interpolation does. A filter without keys simply renders alike
        // at all three.
        for (int32_t frame : {0, 5, 10}) {
            SCOPED_TRACE(frame);
            EXPECT_TRUE(SamePixels(RenderOnce(*read, source, 0, frame), RenderOnce(*filter, source, 0, frame)));
        }
    }
}

// The add-filter catalogue offers each of these filters as usable: its menu item is enabled in its submenu, and
// choosing it adds a filter of the class to the stack.
TEST(EngineFilters, TheAddFilterMenuOffersEachOfThem) {
    RegisterBuiltinFilters();
    // Besides the five filters tested above, the list takes in the centre blur, the chroma blur
    // and the bump filter.
    const cGUID classes[] = {cFSFCrazyBlur::StaticClassAUID(),   cFSFChromaEraser::StaticClassAUID(),
                             cFSFColorKeyer::StaticClassAUID(),  cFSFColorReplacer::StaticClassAUID(),
                             cFSFConvolution::StaticClassAUID(), cFSFCenterBlur::StaticClassAUID(),
                             cFSFChromaBlur::StaticClassAUID(),  cFSFBump::StaticClassAUID()};
    cFilterStack stack(cWString(u"menu"));
    std::unique_ptr<cAIMenu> menu(BuildAddFilterMenu(stack));
    ASSERT_NE(menu, nullptr);
    const cAIMenuItem* top = menu->BuildTree();
    for (const cGUID& classId : classes) {
        SCOPED_TRACE(testing::Message() << classId.ToString().Length());
        // Stays -1 when the catalogue has no entry of this class, which the ASSERT below catches
        // before the id is used. An entry has to match in kind as well as in class.
        int32_t id = -1;
        for (const cCatalogueEntry& entry : FilterCatalogue())
            if (entry.kind == kCatalogueFilter && entry.classAUID == classId)
                id = entry.id;
        ASSERT_GT(id, 0);
        int32_t found = 0;
        // Both levels are arrays ended by an entry without a label. A top item without children is
        // passed over, and nothing deeper than one submenu is searched.
        for (int32_t g = 0; top[g].label != nullptr; ++g)
            for (const cAIMenuItem* row = top[g].children; row != nullptr && row->label != nullptr; ++row)
                if (row->id == id) {
                    // Counts instead of stopping at the first hit, so an item offered twice, in
                    // one submenu or in two, fails as much as a missing one.
                    ++found;
                    EXPECT_EQ(row->flags & kMenuItemDisabled, 0u) << id;
                }
        EXPECT_EQ(found, 1) << id;
        // Adds by the id found on the menu row, which ties the row to the class it stands for.
        cFilter* added = AddFilterById(stack, id);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->ClassAUID(), classId);
    }
    // One filter for each of the eight classes: each call above added exactly one, and none
    // replaced an earlier one.
    EXPECT_EQ(stack.FilterCount(), 8);
}

} // namespace
