// The Gaussian blur filter: identity, defaults and border entries, renders against a Gaussian worked out here from
// its weights (radius limits, the pixel aspect on the vertical radius, the three border modes) and against the fast
// Gaussian itself, fields with a keyed radius, a missing work image and a stored stack read back.
#include "effects/filters/gaussian_blur_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/fast_gauss.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFSFGaussianBlur;
using nImage8::cFastGauss2;

// Packs a pixel as alpha, red, green, blue from the top byte down, so failure messages read like
// the 0xFF808080 constants used in the tests.
uint32_t GaussArgb(cRGBAPixel p) {
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

// Equal within the tolerance in every channel.
testing::AssertionResult GaussNear(const cRGBABlock& got, const cRGBABlock& want, int32_t tolerance) {
    // The sizes are compared first, since the loops below index both images by the first one's
    // size.
    if (got.Width() != want.Width() || got.Height() != want.Height())
        return testing::AssertionFailure() << "sizes differ";
    for (int32_t y = 0; y < got.Height(); ++y)
        for (int32_t x = 0; x < got.Width(); ++x) {
            const cRGBAPixel a = got.At(x, y), b = want.At(x, y);
            // The channels are promoted to int before the subtraction, so a negative difference
            // reaches std::abs intact. Here a and b are the two pixels as well as the names of two
            // channels.
            if (std::abs(a.b - b.b) > tolerance || std::abs(a.g - b.g) > tolerance ||
                std::abs(a.r - b.r) > tolerance || std::abs(a.a - b.a) > tolerance)
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                   << GaussArgb(a) << ", expected " << GaussArgb(b);
        }
    return testing::AssertionSuccess();
}

// Fills the image with repeatable noise: the same salt and size give the same picture. Colours are
// scaled by alpha, so no colour channel exceeds it; a byte of 200 under alpha 100 becomes 200 *
// 100 / 255 = 78.
void GaussPaint(cRGBABlock& image, uint32_t salt) {
    uint32_t state = salt;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            // The unsigned arithmetic wraps at 32 bits by design. The lowest eight bits, the least
            // random of such a generator, are not used for the colours.
            state = state * 1664525u + 1013904223u;
            // Alpha varies in tiles 6 wide and 5 high. The tile at (0, 0) gives 0 and alpha 100,
            // the one starting at (6, 0) gives 1 and alpha 255, and the one at (6, 10) gives 1 + 2
            // = 3 and alpha 100 again.
            const uint32_t a = (x / 6 + y / 5) % 3 == 0 ? 100u : 255u;
            image.At(x, y) = ArgbPixel(a << 24 | (((state >> 8) & 0xFF) * a / 255) << 16 |
                                       (((state >> 16) & 0xFF) * a / 255) << 8 | (((state >> 24) & 0xFF) * a / 255));
        }
}

// One pass of the Gaussian along rows or columns the slow way: the radius cut to the size - 2, weights
// trunc(256 x 128^(-i^2 / r^2)) out to floor(r), the sum over the taps the border mode gives divided by the sum of all
// the weights, truncated.
void GaussReferencePass(cRGBABlock& image, double radius, int32_t border, bool rows) {
    const int32_t length = rows ? image.Width() : image.Height();
    const int32_t lines = rows ? image.Height() : image.Width();
    // A radius of 500 across 33 pixels becomes 31. With a length of 2 or less nothing remains, and
    // the pass leaves the image as it is.
    radius = std::min(radius, double(length - 2));
    if (radius <= 0)
        return;
    // A radius of 2.5 reaches 2 pixels to either side, while the weights below still use the full
    // 2.5.
    const int32_t taps = int32_t(std::floor(radius));
    std::vector<double> weight(size_t(taps) + 1);
    double total = 0;
    for (int32_t i = 0; i <= taps; ++i) {
        // For radius 3 the weights are 256, 149, 29 and 2, and the total is 256 + 2 * 180 = 616.
        // The centre counts once in the total, the others once for each side.
        weight[size_t(i)] = std::trunc(256.0 * std::pow(128.0, -double(i) * i / (radius * radius)));
        total += i == 0 ? weight[0] : 2 * weight[size_t(i)];
    }
    for (int32_t line = 0; line < lines; ++line) {
        // The line is copied before it is written, as the pass works in place and later pixels
        // must still see their unblurred neighbours.
        std::vector<cRGBAPixel> in(static_cast<size_t>(length));
        for (int32_t k = 0; k < length; ++k)
            in[size_t(k)] = rows ? image.At(k, line) : image.At(line, k);
        for (int32_t k = 0; k < length; ++k) {
            double sum[4] = {};
            for (int32_t i = -taps; i <= taps; ++i) {
                int32_t at = k + i;
                if (at < 0 || at >= length) {
                    // The skipped tap adds nothing to the sums but its weight stays in the total,
                    // so pixels near the border fade towards transparent.
                    if (border == cFastGauss2::kBorderZero)
                        continue;
                    // The remainder of a negative number is negative in C++, so the length is
                    // added and the remainder taken again: with length 20, position -3 gives -3,
                    // then 17. Wide radii stay in range too.
                    at = border == cFastGauss2::kBorderExtend ? std::clamp(at, 0, length - 1)
                                                              : (at % length + length) % length;
                }
                const double w = weight[size_t(std::abs(i))];
                sum[0] += w * in[size_t(at)].b;
                sum[1] += w * in[size_t(at)].g;
                sum[2] += w * in[size_t(at)].r;
                sum[3] += w * in[size_t(at)].a;
            }
            // The conversion to uint8_t cuts off the fraction. The weights used never sum to more
            // than the total, so the result can't pass 255.
            const cRGBAPixel out{uint8_t(sum[0] / total), uint8_t(sum[1] / total), uint8_t(sum[2] / total),
                                 uint8_t(sum[3] / total)};
            (rows ? image.At(k, line) : image.At(line, k)) = out;
        }
    }
}

// Rows go first and their truncated bytes feed the column pass, so swapping the two passes could
// change single units in the result.
std::unique_ptr<cRGBABlock> GaussReference(const cRGBABlock& source, double rx, double ry, int32_t border) {
    std::unique_ptr<cRGBABlock> result(cRGBABlock::Clone(&source));
    GaussReferencePass(*result, rx, border, true);
    GaussReferencePass(*result, ry, border, false);
    return result;
}

// The fast Gaussian run by itself on a copy.
std::unique_ptr<cRGBABlock> GaussEngine(const cRGBABlock& source, double rx, double ry, int32_t border) {
    std::unique_ptr<cRGBABlock> result(cRGBABlock::Clone(&source));
    // The constructor does the whole blur. No pixel aspect is applied on this path, so callers
    // pass the vertical radius already corrected.
    cFastGauss2 blur(result.get(), rx, ry, border, false);
    return result;
}

// Sets the filter's time before rendering, because Render reads the parameters at the time the
// filter holds. The context receives the frame as a whole number. Render takes a non-const source,
// hence the const_cast.
void GaussRender(cFSFGaussianBlur& filter, const cRGBABlock& source, cRGBABlock& destination, int32_t fieldMode,
                 double frame, double aspect = 1.0) {
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, aspect, fieldMode, 0, 10, int32_t(frame), 1.0,
                                 false);
    filter.SetTime(frame);
    filter.Render(const_cast<cRGBABlock*>(&source), &destination, context);
}

TEST(GaussianBlurFilter, IsRegisteredWithItsParametersAndDefaults) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFGaussianBlur::StaticClassAUID()), cWString(u"GaussianBlur"));
    EXPECT_EQ(cFSFGaussianBlur::StaticClassAUID(), cGUID::Parse("32960854-bc40-11d7-95d8-00105aafaaab"));
    EXPECT_EQ(cFSFGaussianBlur::StaticBinAUID(), cGUID::Parse("32bd8c08-bc40-11d7-9856-00105aafaaab"));
    EXPECT_NE(FindBin(cFSFGaussianBlur::StaticBinAUID()), nullptr);
    // Declared before the filter created for it, so it is destroyed after that filter.
    cFilterStack stack(cWString(u"stack"));
    std::unique_ptr<nFilterStack::cFilter> made(
        CreateFilter(cFSFGaussianBlur::StaticClassAUID(), cGUID(), &stack, nullptr));
    auto* filter = dynamic_cast<cFSFGaussianBlur*>(made.get());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(*filter->Name(), cWString(u"GaussianBlur"));
    EXPECT_FALSE(filter->IsInPlace());
    // Pins the parameter order as well as the count, by comparing the indexed parameters with the
    // named accessors.
    ASSERT_EQ(filter->ParameterCount(), 3);
    EXPECT_EQ(filter->Parameter(0), filter->RadiusX());
    EXPECT_EQ(filter->Parameter(1), filter->RadiusY());
    EXPECT_EQ(filter->Parameter(2), filter->Border());
    EXPECT_EQ(filter->RadiusX()->Value(), 5.0);
    EXPECT_EQ(filter->RadiusY()->Value(), 5.0);
    EXPECT_EQ(filter->Border()->Value(), cFastGauss2::kBorderExtend);
    ASSERT_EQ(filter->Border()->EntryValues().Count(), 3);
    // The entry values must equal 0, 1 and 2, because the filter adds the mode's value to its
    // first border text to find the name.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(filter->Border()->EntryValues()[i], i);
    // Values outside the range must be clamped to its ends. Together with the border change below,
    // this leaves all three settings away from their defaults, so the Reset that follows has
    // something to undo in each.
    filter->RadiusX()->SetValue(12000.0);
    EXPECT_EQ(filter->RadiusX()->Value(), 10000.0);
    filter->RadiusY()->SetValue(-1.0);
    EXPECT_EQ(filter->RadiusY()->Value(), 0.0);
    filter->Border()->SetValue(cFastGauss2::kBorderWrap);
    filter->Reset();
    EXPECT_EQ(filter->RadiusX()->Value(), 5.0);
    EXPECT_EQ(filter->RadiusY()->Value(), 5.0);
    EXPECT_EQ(filter->Border()->Value(), cFastGauss2::kBorderExtend);
}

TEST(GaussianBlurFilter, RendersTheGaussianOfItsRadiiAndBorder) {
    cRGBABlock source(33, 21);
    GaussPaint(source, 41);
    // The last two numbers of a case are the expected effective radii, written out by hand so that
    // the correction and the limit are really tested: 8 / 2.0 = 4 for wide pixels, and 33 - 2 = 31
    // and 21 - 2 = 19 for radii larger than the picture.
    const struct {
        const char* name;
        double rx, ry, aspect;
        int32_t border;
        // The radii the blur runs with.
        double runX, runY;
    } cases[] = {
        {"defaults", 5, 5, 1.0, cFastGauss2::kBorderExtend, 5, 5},
        {"whole radius with a tap of 2", 3, 2, 1.0, cFastGauss2::kBorderExtend, 3, 2},
        {"fractional radii", 2.5, 6.75, 1.0, cFastGauss2::kBorderExtend, 2.5, 6.75},
        {"only across", 4, 0, 1.0, cFastGauss2::kBorderExtend, 4, 0},
        {"only down", 0, 4, 1.0, cFastGauss2::kBorderExtend, 0, 4},
        {"transparent beyond the border", 6, 3, 1.0, cFastGauss2::kBorderZero, 6, 3},
        {"wrapping", 5, 7, 1.0, cFastGauss2::kBorderWrap, 5, 7},
        {"wide pixels halve the vertical radius", 3, 8, 2.0, cFastGauss2::kBorderExtend, 3, 4},
        {"radii beyond the picture", 500, 80, 1.0, cFastGauss2::kBorderExtend, 31, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each case, so no setting carries over from the one before.
        cFSFGaussianBlur filter(nullptr);
        filter.RadiusX()->SetValue(c.rx);
        filter.RadiusY()->SetValue(c.ry);
        filter.Border()->SetValue(c.border);
        cRGBABlock rendered(33, 21);
        GaussRender(filter, source, rendered, 0, 0, c.aspect);
        // The fast Gaussian's vector twin rounds where the plain form truncates: one unit a pass.
        EXPECT_TRUE(GaussNear(rendered, *GaussReference(source, c.runX, c.runY, c.border), 2));
        // Against the fast Gaussian itself no difference is allowed: the filter may choose the
        // radii but must not alter the pixels in any other way.
        EXPECT_TRUE(GaussNear(rendered, *GaussEngine(source, c.runX, c.runY, c.border), 0));
        // Rules out a render that merely copied the source, which the tolerance of 2 above might
        // not catch for a weak blur.
        EXPECT_FALSE(GaussNear(rendered, source, 0));
    }
}

// One filter serves all the blocks below, so their order matters: settings made in one block stay
// in force in the next.
TEST(GaussianBlurFilter, EdgesFollowTheBorderMode) {
    cFSFGaussianBlur filter(nullptr);
    {
        SCOPED_TRACE("no blur copies");
        cRGBABlock source(20, 14);
        GaussPaint(source, 2);
        // With both radii zero the filter still has to fill the destination, which must then match
        // the source exactly.
        filter.RadiusX()->SetValue(0);
        filter.RadiusY()->SetValue(0);
        cRGBABlock rendered(20, 14);
        GaussRender(filter, source, rendered, 0, 0);
        EXPECT_TRUE(GaussNear(rendered, source, 0));
    }
    // Radius 4 gives the weights 256, 189, 76, 16 and 2 and a total of 822. The thresholds below
    // can be checked against these.
    filter.RadiusX()->SetValue(4);
    filter.RadiusY()->SetValue(4);
    const uint32_t grey = 0xFF808080u;
    const cRGBABlock uniform = cRGBABlock::ConstructFilled(20, 14, &grey);
    {
        SCOPED_TRACE("repeated edges keep a uniform picture uniform");
        filter.Border()->SetValue(cFastGauss2::kBorderExtend);
        cRGBABlock rendered(20, 14);
        GaussRender(filter, uniform, rendered, 0, 0);
        EXPECT_TRUE(GaussNear(rendered, uniform, 1));
    }
    {
        SCOPED_TRACE("transparent beyond the border fades the edges");
        filter.Border()->SetValue(cFastGauss2::kBorderZero);
        cRGBABlock rendered(20, 14);
        GaussRender(filter, uniform, rendered, 0, 0);
        // From (10, 7) a reach of 4 stays inside the 20 by 14 picture, so no weight is lost.
        EXPECT_NEAR(rendered.At(10, 7).a, 255, 1);
        // At the left edge the four outer taps are missing: (256 + 283) / 822 of 255 is about 167.
        // The corner loses weight in both directions and drops to about 109.
        EXPECT_LT(rendered.At(0, 7).a, 200);
        EXPECT_LT(rendered.At(0, 0).a, rendered.At(0, 7).a);
        // Colour has to fade along with alpha, as it is stored scaled by it and may not exceed it.
        EXPECT_LE(rendered.At(0, 7).r, rendered.At(0, 7).a);
    }
    {
        SCOPED_TRACE("wrapping blends the left edge with the right");
        // Black on the left half, white on the right.
        cRGBABlock halves(20, 14);
        for (int32_t y = 0; y < 14; ++y)
            for (int32_t x = 0; x < 20; ++x)
                halves.At(x, y) = x < 10 ? cRGBAPixel{0, 0, 0, 255} : cRGBAPixel{255, 255, 255, 255};
        // Without a vertical blur the rows don't affect one another, so checking a single row is
        // enough.
        filter.RadiusY()->SetValue(0);
        filter.Border()->SetValue(cFastGauss2::kBorderWrap);
        cRGBABlock wrapped(20, 14);
        GaussRender(filter, halves, wrapped, 0, 0);
        filter.Border()->SetValue(cFastGauss2::kBorderExtend);
        cRGBABlock extended(20, 14);
        GaussRender(filter, halves, extended, 0, 0);
        // The taps left of the edge repeat black pixels, and the reach of 4 to the right stays
        // within the ten black columns.
        EXPECT_EQ(extended.At(0, 5).r, 0);
        // Here the four taps left of the edge land on white columns 16 to 19, giving 283 / 822 of
        // 255, about 87. On the right edge the same share turns black and leaves about 167.
        EXPECT_GT(wrapped.At(0, 5).r, 40);
        EXPECT_LT(wrapped.At(19, 5).r, 215);
    }
}

TEST(GaussianBlurFilter, FieldsTakeTheKeyedRadiusOfTheirOwnTime) {
    cRGBABlock source(28, 20);
    GaussPaint(source, 77);
    cFSFGaussianBlur filter(nullptr);
    filter.RadiusY()->SetValue(2);
    cKeyList* keys = filter.KeyList();
    // The key list's time decides where a key goes, so it is set before the value. ToggleKey
    // starts the animation with a key at 0; setting the value at time 10 then adds the second key.
    keys->SetTime(0, false);
    filter.RadiusX()->SetValue(1);
    filter.RadiusX()->ToggleKey();
    keys->SetTime(10, false);
    filter.RadiusX()->SetValue(11);
    // The value is asked for rather than assumed to be 7, so the test doesn't depend on the shape
    // of the curve between keys. The two checks below make sure it really lies strictly between
    // them.
    const double at6 = filter.RadiusX()->ValueAt(6);
    EXPECT_GT(at6, 1.0);
    EXPECT_LT(at6, 11.0);
    cRGBABlock rendered(28, 20);
    GaussRender(filter, source, rendered, 0, 6);
    EXPECT_TRUE(GaussNear(rendered, *GaussEngine(source, at6, 2, cFastGauss2::kBorderExtend), 0));

    // Field mode 2: the even rows with the radius at the frame, the odd ones half a frame later, each blurred whole
    // from its deinterlaced copy.
    for (int32_t fieldMode : {2, 1}) {
        SCOPED_TRACE(fieldMode);
        const int32_t other = fieldMode == 1 ? 2 : 1;
        cRGBABlock want(28, 20);
        // The field named by the mode comes first, at frame 6, and the other follows at 6.5. In
        // mode 1 that gives the odd rows the earlier radius and the even rows the later one.
        for (const auto& [field, frame] : {std::pair{fieldMode, 6.0}, std::pair{other, 6.5}}) {
            cRGBABlock work(28, 20);
            source.DeinterlaceTo(field, &work, 0);
            const std::unique_ptr<cRGBABlock> blurred =
                GaussEngine(work, filter.RadiusX()->ValueAt(frame), 2, cFastGauss2::kBorderExtend);
            // Field 1 owns the odd rows and field 2 the even ones. Just those rows are taken from
            // the blurred image, so the two passes together fill the wanted picture.
            for (int32_t y = field == 1 ? 1 : 0; y < 20; y += 2)
                for (int32_t x = 0; x < 28; ++x)
                    want.At(x, y) = blurred->At(x, y);
        }
        cRGBABlock got(28, 20);
        GaussRender(filter, source, got, fieldMode, 6);
        EXPECT_TRUE(GaussNear(got, want, 0));
    }

    // Without a work image the fields render nothing.
    const uint32_t marker = 0xFF00FF00u;
    cRGBABlock untouched = cRGBABlock::ConstructFilled(28, 20, &marker);
    // The width of -1 leaves the context without a usable work image, while the source and
    // destination are valid. The marker colour shows whether anything was written.
    cFilterRenderContext context(-1, 20, 25.0, 1.0, 2, 0, 10, 0, 1.0, false);
    filter.Render(&source, &untouched, context);
    EXPECT_TRUE(GaussNear(untouched, cRGBABlock::ConstructFilled(28, 20, &marker), 0));
}

TEST(GaussianBlurFilter, AStoredStackReadsBackItsKeyedRadiusAndBorder) {
    RegisterBuiltinFilters();
    cFilterStack saved(cWString(u"saved"));
    // The filter is created with new and handed to the stack by AddFilter; the test doesn't delete
    // it and goes on using it, so the stack has to stay alive to the end.
    auto* filter = new cFSFGaussianBlur(&saved);
    saved.AddFilter(filter);
    filter->Border()->SetValue(cFastGauss2::kBorderWrap);
    // The horizontal radius gets no key and the vertical one gets two, so both a constant and an
    // animated setting go through the file. The values differ from the defaults, so a setting lost
    // in storing can't pass by falling back to one.
    filter->RadiusX()->SetValue(1.5);
    filter->KeyList()->SetTime(0, false);
    filter->RadiusY()->SetValue(0.5);
    filter->RadiusY()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->RadiusY()->SetValue(9.25);
    cConfigFile file;
    ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    // The section name must be the one used for saving, or the stack's data would not be found.
    ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
    ASSERT_EQ(loaded.FilterCount(), 1);
    auto* read = dynamic_cast<cFSFGaussianBlur*>(loaded.FilterAt(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Border()->Value(), cFastGauss2::kBorderWrap);
    EXPECT_EQ(read->RadiusX()->Value(), 1.5);
    cRGBABlock source(26, 19);
    GaussPaint(source, 8);
    // The frames are the first key, a point between the keys and the last key, so the curve
    // between them is compared as well as the stored key values.
    for (double frame : {0.0, 3.0, 10.0}) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(read->RadiusY()->ValueAt(frame), filter->RadiusY()->ValueAt(frame));
        cRGBABlock got(26, 19), want(26, 19);
        // Both filters render the same source at the same frame and must agree exactly, which also
        // covers the border mode and the unkeyed radius.
        GaussRender(*read, source, got, 0, frame);
        GaussRender(*filter, source, want, 0, frame);
        EXPECT_TRUE(GaussNear(got, want, 0));
    }
}

} // namespace
