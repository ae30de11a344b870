// The Chroma blur filter: registration and defaults, the colour-difference conversions on hand-worked pixels, renders
// against the blur of the work form run directly, luma and alpha kept, fields, a keyed radius, and a stored stack.
#include "effects/filters/chroma_blur_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/engines/engine.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_double.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/fast_gauss.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFSFChromaBlur;

// Takes alpha first, then red, green and blue. For a work pixel the same order reads alpha, luma,
// blue difference, red difference.
cRGBAPixel ChromaPixel(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    cRGBAPixel p;
    p.a = a;
    p.r = r;
    p.g = g;
    p.b = b;
    return p;
}

// Flattens the image row by row so that whole frames can be compared with one expectation.
std::vector<cRGBAPixel> ChromaPixels(const cRGBABlock& image) {
    return std::vector<cRGBAPixel>(image.Pixels(), image.Pixels() + int64_t(image.Width()) * image.Height());
}

// Stripes of strong colours with noise, some transparent and half transparent pixels.
void ChromaPaint(cRGBABlock& image) {
    // The fixed seed makes the picture the same in every run, and the unsigned multiplication
    // below wraps without harm.
    uint32_t state = 12345;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            state = state * 1103515245u + 12345u;
            // Keeps the top five bits, so the noise lies in 0..31. Red is then 189..220 on the
            // left and 30..61 on the right, and green 60..122, so none of the byte sums wraps.
            const uint8_t noise = uint8_t(state >> 27);
            // The transparent case is tested first: (4, 7) has sum 11 and gets alpha 0. Row 0 and
            // column 0 have product 0 and so get 140 wherever they are not transparent.
            uint8_t a = (x + y) % 11 == 0 ? 0 : (x * y) % 7 == 0 ? 140 : 255;
            const uint8_t r = uint8_t(x < image.Width() / 2 ? 220 - noise : 30 + noise);
            const uint8_t g = uint8_t(60 + noise * 2);
            const uint8_t b = uint8_t(y < image.Height() / 2 ? 40 : 200 - noise);
            // Stores premultiplied colour, as Render expects: red 200 at alpha 140 becomes 200 x
            // 140 / 255 = 109.
            image.At(x, y) = a == 0 ? ChromaPixel(0, 0, 0, 0)
                                    : ChromaPixel(a, uint8_t(r * a / 255), uint8_t(g * a / 255), uint8_t(b * a / 255));
        }
}

// The expected result: the un-premultiplied frame, each field's work form blurred by the fast Gaussian blur and its
// rows rebuilt from it, premultiplied again.
std::vector<cRGBAPixel> ExpectedChromaBlur(const cRGBABlock& source, int32_t fieldMode, double firstRadius,
                                           double secondRadius) {
    const int32_t w = source.Width(), h = source.Height();
    cRGBABlock straight(w, h);
    UnpremultiplySpan(source.Pixels(), straight.Pixels(), w * h);
    // The passes write to this copy while reading from the untouched straight image, so the second
    // field's expectation cannot depend on the first field's result.
    cRGBABlock result = cRGBABlock::CopyConstruct(straight);
    // The field named by the mode comes first, the other second. In mode 0 only the first entry is
    // used, as the loop then makes a single pass.
    const int32_t fields[2] = {fieldMode, fieldMode == 1 ? 2 : 1};
    const double radii[2] = {firstRadius, secondRadius};
    for (int32_t pass = 0; pass < (fieldMode == 0 ? 1 : 2); ++pass) {
        // A zero radius leaves this pass's rows as they were un-premultiplied, without the loss of
        // a trip through the work form.
        if (radii[pass] == 0)
            continue;
        cRGBABlock work(w, h);
        if (fieldMode == 0)
            straight.CopyRectTo(0, 0, &work, 0, 0, w, h);
        else
            straight.DeinterlaceTo(fields[pass], &work, 0);
        for (int32_t i = 0; i < w * h; ++i)
            work.Pixels()[i] = cFSFChromaBlur::ToWorkForm(work.Pixels()[i]);
        { nImage8::cFastGauss2 blur(&work, radii[pass], radii[pass], nImage8::cFastGauss2::kBorderExtend, false); }
        for (int32_t y = 0; y < h; ++y) {
            // Mode 0 takes every row; otherwise a row is rebuilt only in the pass of its own
            // field.
            if (fieldMode != 0 && !nRender8::RowInField(y, fields[pass]))
                continue;
            for (int32_t x = 0; x < w; ++x) {
                const cRGBAPixel own = straight.At(x, y);
                // Zero pixels keep their value in the copy; rebuilding them would give them colour
                // from their neighbours' blurred differences.
                if (!(own == ChromaPixel(0, 0, 0, 0)))
                    result.At(x, y) = cFSFChromaBlur::FromWorkForm(own, work.At(x, y));
            }
        }
    }
    PremultiplySpanInPlace(result.Pixels(), w * h);
    return ChromaPixels(result);
}

std::vector<cRGBAPixel> ChromaRender(cFSFChromaBlur& filter, const cRGBABlock& source, int32_t fieldMode,
                                     double frame) {
    cRGBABlock destination(source.Width(), source.Height());
    // The frame is passed twice: as a whole number in the context, from which Render derives the
    // second field's time, and through SetTime below, which sets the time for the first pass.
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, 1.0, fieldMode, 0, 10, int32_t(frame), 1.0,
                                 false);
    filter.SetTime(frame);
    // Render takes a non-const source, hence the cast; the tests go on using the same source for
    // their expected frames.
    filter.Render(const_cast<cRGBABlock*>(&source), &destination, context);
    return ChromaPixels(destination);
}

TEST(ChromaBlurFilter, IsRegisteredWithItsRadius) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFChromaBlur::StaticClassAUID()), cWString(u"ChromaBlur"));
    EXPECT_EQ(cFSFChromaBlur::StaticClassAUID(), cGUID::Parse("32919102-bc40-11d7-879f-00105aafaaab"));
    EXPECT_EQ(cFSFChromaBlur::StaticBinAUID(), cGUID::Parse("32b41bf0-bc40-11d7-84c6-00105aafaaab"));
    EXPECT_NE(FindBin(cFSFChromaBlur::StaticBinAUID()), nullptr);
    cFilterStack stack(cWString(u"stack"));
    // Created through the registry by class id, so the test also covers the registration and not
    // just the constructor.
    std::unique_ptr<nFilterStack::cFilter> made(
        CreateFilter(cFSFChromaBlur::StaticClassAUID(), cGUID(), &stack, nullptr));
    auto* filter = dynamic_cast<cFSFChromaBlur*>(made.get());
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(filter->IsInPlace());
    ASSERT_EQ(filter->ParameterCount(), 1);
    EXPECT_EQ(filter->Radius()->Value(), 5.0);
    // A value below the range is held at its lower bound 0 rather than refused.
    filter->Radius()->SetValue(-3);
    EXPECT_EQ(filter->Radius()->Value(), 0.0);
    // Moves the radius away from its default first, so that the check after Reset can only pass if
    // Reset sets it.
    filter->Radius()->SetValue(42);
    filter->Reset();
    EXPECT_EQ(filter->Radius()->Value(), 5.0);
}

TEST(ChromaBlurFilter, ConvertsPixelsThroughTheTruncatingColourDifferences) {
    const struct {
        const char* name;
        cRGBAPixel straight;
        cRGBAPixel work;
        // The result of converting there and straight back with no blur between, which shows the
        // truncation loss alone: orange has luma 124.2 and red difference 182 - 128 = 54, so red
        // is 124.2 + 1.403 x 54 = 199.96, cut to 199.
        cRGBAPixel back;
    } cases[] = {
        // Y = 124, Cb = 86, Cr = 182; back (199, 100, 49).
        {"an orange", ChromaPixel(255, 200, 100, 50), ChromaPixel(255, 124, 86, 182), ChromaPixel(255, 199, 100, 49)},
        {"transparent black is neutral", ChromaPixel(0, 0, 0, 0), ChromaPixel(0, 0, 128, 128), ChromaPixel(0, 0, 0, 0)},
        {"opaque black", ChromaPixel(255, 0, 0, 0), ChromaPixel(255, 0, 128, 128), ChromaPixel(255, 0, 0, 0)},
        // Y = 76, Cb = trunc(-76 x 0.565 + 128) = 85, Cr = trunc(179 x 0.713 + 128) = 255 (clamped from 255.6).
        {"pure red", ChromaPixel(255, 255, 0, 0), ChromaPixel(255, 76, 85, 255), ChromaPixel(255, 254, 0, 0)},
        {"white keeps its alpha", ChromaPixel(90, 255, 255, 255), ChromaPixel(90, 255, 128, 128),
         ChromaPixel(90, 255, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cRGBAPixel work = cFSFChromaBlur::ToWorkForm(c.straight);
        EXPECT_EQ(work, c.work) << int(work.a) << " " << int(work.r) << " " << int(work.g) << " " << int(work.b);
        const cRGBAPixel back = cFSFChromaBlur::FromWorkForm(c.straight, work);
        // Transparent black is checked in the forward direction only, since the filter never
        // rebuilds a zero pixel.
        if (!(c.straight == ChromaPixel(0, 0, 0, 0))) {
            EXPECT_EQ(back, c.back) << int(back.a) << " " << int(back.r) << " " << int(back.g) << " " << int(back.b);
        }
    }
}

TEST(ChromaBlurFilter, BlursOnlyTheColourDifferences) {
    cRGBABlock source(40, 26);
    ChromaPaint(source);
    // Radius 0 takes the early return, and the others run the blur from slight to wider than half
    // the 40 x 26 image, where the border handling matters.
    for (const double radius : {0.0, 1.0, 5.0, 30.0}) {
        for (const int32_t fieldMode : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "radius " << radius << ", field mode " << fieldMode);
            // A new filter for each case, because a field render leaves its time changed.
            cFSFChromaBlur filter(nullptr);
            filter.Radius()->SetValue(radius);
            const std::vector<cRGBAPixel> rendered = ChromaRender(filter, source, fieldMode, 0);
            EXPECT_EQ(rendered, ExpectedChromaBlur(source, fieldMode, radius, radius));
            // Alpha is never blurred; transparent pixels stay 0.
            for (size_t i = 0; i < rendered.size(); ++i) {
                // The premultiplied source can be compared directly, as premultiplying changes
                // colour but not alpha.
                ASSERT_EQ(rendered[i].a, source.Pixels()[i].a);
                if (source.Pixels()[i] == ChromaPixel(0, 0, 0, 0)) {
                    ASSERT_EQ(rendered[i], ChromaPixel(0, 0, 0, 0));
                }
            }
            if (radius == 0) {
                cRGBABlock roundTrip(40, 26);
                // With radius 0 the frame is still un-premultiplied and premultiplied, which can
                // change half transparent colours, so the expectation makes the same round trip
                // instead of using the source.
                UnpremultiplySpan(source.Pixels(), roundTrip.Pixels(), 40 * 26);
                PremultiplySpanInPlace(roundTrip.Pixels(), 40 * 26);
                EXPECT_EQ(rendered, ChromaPixels(roundTrip));
            } else {
                // Guards against a blur that does nothing both in the filter and in the
                // expectation, which the comparison above would not notice.
                EXPECT_NE(rendered, ChromaPixels(source));
            }
        }
    }
    // A uniform orange area keeps its chroma through the blur and comes back as (199, 100, 49).
    cRGBABlock orange(16, 16);
    // Alpha 255, red 200, green 100, blue 50: the orange of the conversion test.
    const uint32_t argb = 0xFFC86432u;
    orange.Fill(&argb);
    // Keeps the default radius 5, so the blur does run; equal differences everywhere average to
    // themselves, which leaves only the conversion loss.
    cFSFChromaBlur filter(nullptr);
    for (const cRGBAPixel& p : ChromaRender(filter, orange, 0, 0))
        ASSERT_EQ(p, ChromaPixel(255, 199, 100, 49));
}

TEST(ChromaBlurFilter, AKeyedRadiusBlursEachFrameAndFieldByItsValue) {
    cRGBABlock source(30, 20);
    ChromaPaint(source);
    cFSFChromaBlur filter(nullptr);
    filter.KeyList()->SetTime(0, false);
    filter.Radius()->SetValue(0);
    // Turns the radius 0 set at time 0 into a key, so the value set at time 10 becomes a second
    // key and the radius runs between them.
    filter.Radius()->ToggleKey();
    filter.KeyList()->SetTime(10, false);
    filter.Radius()->SetValue(20);
    const double middle = filter.Radius()->ValueAt(5);
    const double later = filter.Radius()->ValueAt(5.5);
    // Strictly between the two keys, so the radius is really interpolated at frame 5.
    ASSERT_GT(middle, 0);
    ASSERT_LT(middle, 20);
    // If the two values were equal, the field render below could not show that the second field
    // uses the later time.
    ASSERT_NE(middle, later);
    EXPECT_EQ(ChromaRender(filter, source, 0, 5), ExpectedChromaBlur(source, 0, middle, middle));
    // In mode 2 field 2 is rendered first, with the radius at 5, then field 1 with the radius at
    // 5.5.
    EXPECT_EQ(ChromaRender(filter, source, 2, 5), ExpectedChromaBlur(source, 2, middle, later));

    // Stored in a stack and read back, the keyed radius renders the same frames.
    RegisterBuiltinFilters();
    cFilterStack saved(cWString(u"saved"));
    // The new instance starts with the default radius and without the keys of the filter it was
    // made from, so it is keyed afresh below.
    auto* stored = static_cast<cFSFChromaBlur*>(filter.NewInstance());
    saved.AddFilter(stored);
    stored->KeyList()->SetTime(0, false);
    stored->Radius()->SetValue(2);
    stored->Radius()->ToggleKey();
    stored->KeyList()->SetTime(10, false);
    stored->Radius()->SetValue(12);
    cConfigFile file;
    // Saves into the config object in memory, which the second stack then loads from under the
    // same section name.
    ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
    auto* read = dynamic_cast<cFSFChromaBlur*>(loaded.FilterAt(0));
    ASSERT_NE(read, nullptr);
    // Both keys and a frame between them, so the stored curve is checked as well as its end
    // values.
    for (double frame : {0.0, 3.0, 10.0}) {
        SCOPED_TRACE(frame);
        // Compared exactly: the keys must come back from the file without any loss.
        EXPECT_EQ(read->Radius()->ValueAt(frame), stored->Radius()->ValueAt(frame));
        EXPECT_EQ(ChromaRender(*read, source, 0, frame), ChromaRender(*stored, source, 0, frame));
    }
}

} // namespace
