// The Center blur filter: identity and defaults, the line average on hand-worked lines, renders against a reference
// worked out from the blur's definition (distance, end point, Bresenham line, integer averages), the untouched
// inner disc, a keyed centre between keys, field and preview renders, and a stored stack read back.
#include "effects/filters/center_blur_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFSFCenterBlur;
using nFilterStack::cPathPoint2D;

// Copies the pixels row after row without gaps, so the pixel (x, y) is found at y * width + x in
// the vector.
std::vector<cRGBAPixel> CentrePixels(const cRGBABlock& image) {
    return std::vector<cRGBAPixel>(image.Pixels(), image.Pixels() + int64_t(image.Width()) * image.Height());
}

// Packs a pixel with alpha in the top byte, the same order as the hexadecimal constants expected
// below.
uint32_t CentreArgb(cRGBAPixel p) {
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

// Stops at the first difference and names its position. The width serves the message alone: index
// 43 in a picture 41 wide is reported as (2, 1). The position is written before std::hex, so it
// stays decimal while the colours are hexadecimal.
testing::AssertionResult CentreSame(const std::vector<cRGBAPixel>& got, const std::vector<cRGBAPixel>& want,
                                    int32_t width) {
    if (got.size() != want.size())
        return testing::AssertionFailure() << "sizes differ";
    for (size_t i = 0; i < got.size(); ++i)
        if (!(got[i] == want[i]))
            return testing::AssertionFailure()
                   << "pixel (" << i % size_t(width) << ", " << i / size_t(width) << ") is " << std::hex
                   << CentreArgb(got[i]) << ", expected " << CentreArgb(want[i]);
    return testing::AssertionSuccess();
}

// Fills the image with a noise that depends on the salt alone, so a failure can be repeated. The
// 32-bit state wraps around, which is well defined for unsigned values.
void CentrePaint(cRGBABlock& image, uint32_t salt) {
    uint32_t state = salt;
    for (int64_t i = 0; i < int64_t(image.Width()) * image.Height(); ++i) {
        state = state * 22695477u + 1u;
        // Some pixels are half transparent, and the colours are scaled by alpha to stay
        // premultiplied: a colour value of 200 with alpha 128 becomes 200 * 128 / 255 = 100.
        const uint32_t a = (state >> 16) % 4 == 0 ? 128u : 255u;
        image.Pixels()[i] = ArgbPixel(a << 24 | (((state >> 8) & 0xFF) * a / 255) << 16 |
                                      (((state >> 16) & 0xFF) * a / 255) << 8 | (((state >> 24) & 0xFF) * a / 255));
    }
}

// The sample positions of a line, listed point by point the slow way: for each step along the major axis, the minor
// coordinate is the rounding of the exact line with ties rounded away from the start (Bresenham's choice with a
// diagonal step on a zero error).
std::vector<std::pair<int32_t, int32_t>> LinePoints(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::vector<std::pair<int32_t, int32_t>> points;
    const int32_t dx = x1 - x0, dy = y1 - y0;
    const int32_t major = std::max(std::abs(dx), std::abs(dy));
    for (int32_t i = 0; i <= major; ++i) {
        // A line of one point has no major axis to divide by, so it is answered before the
        // division below.
        if (major == 0) {
            points.emplace_back(x0, y0);
            break;
        }
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        const int32_t minorDelta = xMajor ? std::abs(dy) : std::abs(dx);
        // minor offset = floor((i * minor * 2 + major) / (2 * major)) rounds halves up (away from the start).
        const int32_t minorStep = int32_t((int64_t(i) * minorDelta * 2 + major) / (2 * int64_t(major)));
        const int32_t sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
        if (xMajor)
            points.emplace_back(x0 + sx * i, y0 + sy * minorStep);
        else
            points.emplace_back(x0 + sx * minorStep, y0 + sy * i);
    }
    return points;
}

// Averages the listed points with the same whole-number division as the filter, but takes the
// positions from the closed formula and not from a running error, so a slip in the filter's
// stepping shows up as a difference.
cRGBAPixel ReferenceAverage(const cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const auto points = LinePoints(x0, y0, x1, y1);
    const bool inside = x0 >= 0 && y0 >= 0 && x1 >= 0 && y1 >= 0 && x0 < image.Width() && x1 < image.Width() &&
                        y0 < image.Height() && y1 < image.Height();
    uint32_t sum[4] = {};
    // Each point is copied into x and y, so clamping changes the copy and not the list. A clamped
    // position still counts as a sample, which gives the border pixels more weight on a line that
    // starts or ends outside.
    for (auto [x, y] : points) {
        if (!inside) {
            x = std::clamp(x, 0, image.Width() - 1);
            y = std::clamp(y, 0, image.Height() - 1);
        }
        const cRGBAPixel p = image.Pixels()[y * image.Width() + x];
        sum[0] += p.b;
        sum[1] += p.g;
        sum[2] += p.r;
        sum[3] += p.a;
    }
    // LinePoints returns at least one point, so this is not zero.
    const uint32_t n = uint32_t(points.size());
    cRGBAPixel result;
    result.b = uint8_t(sum[0] / n);
    result.g = uint8_t(sum[1] / n);
    result.r = uint8_t(sum[2] / n);
    result.a = uint8_t(sum[3] / n);
    return result;
}

// The whole blur worked out from its definition.
std::vector<cRGBAPixel> ReferenceBlur(const cRGBABlock& source, double cx, double cy, double radius, double amount,
                                      double aspect) {
    // No limit on the line length is applied here, so the result matches the filter as long as no
    // line is longer than the picture's diagonal. The longest one in these tests runs from (40, 0)
    // towards the centre at (-30, 50): about 49 pixels, against a diagonal of 50.2 for 41 by 29.
    std::vector<cRGBAPixel> result(size_t(source.Width()) * size_t(source.Height()));
    const double a = amount * 0.01;
    for (int32_t y = 0; y < source.Height(); ++y) {
        for (int32_t x = 0; x < source.Width(); ++x) {
            // The aspect goes into the distance alone; the end point below uses the unscaled
            // offsets, as in the filter.
            const double dy = (y - cy) * aspect;
            const double d2 = (x - cx) * (x - cx) + dy * dy;
            if (d2 <= radius * radius) {
                result[size_t(y * source.Width() + x)] = source.Pixels()[y * source.Width() + x];
                continue;
            }
            const double d = std::sqrt(d2);
            const double k = d / ((d - radius) * a + d);
            result[size_t(y * source.Width() + x)] =
                ReferenceAverage(source, x, y, int32_t(k * (x - cx) + cx), int32_t(k * (y - cy) + cy));
        }
    }
    return result;
}

// Renders one frame into a new image and returns its pixels. The frame is given twice: SetTime
// makes the parameters yield their values at that time, and the context's whole frame number is
// what a field render adds its half frame to.
std::vector<cRGBAPixel> CentreRender(cFSFCenterBlur& filter, const cRGBABlock& source, int32_t fieldMode, double frame,
                                     double aspect = 1.0, bool preview = false) {
    cRGBABlock destination(source.Width(), source.Height());
    cFilterRenderContext context(source.Width(), source.Height(), 25.0, aspect, fieldMode, 0, 10, int32_t(frame), 1.0,
                                 preview);
    filter.SetTime(frame);
    // Render takes a source that is not const, but the blur reads it through a const pointer, so
    // the caller's image is unchanged and can serve for several renders.
    filter.Render(const_cast<cRGBABlock*>(&source), &destination, context);
    return CentrePixels(destination);
}

TEST(CenterBlurFilter, IsRegisteredWithItsParametersAndDefaults) {
    // The filters have to be registered before the name, the bin and CreateFilter can be looked up
    // by id.
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFCenterBlur::StaticClassAUID()), cWString(u"CenterBlur"));
    EXPECT_EQ(cFSFCenterBlur::StaticClassAUID(), cGUID::Parse("3290a71a-bc40-11d7-9764-00105aafaaab"));
    EXPECT_EQ(cFSFCenterBlur::StaticBinAUID(), cGUID::Parse("32b1780a-bc40-11d7-857e-00105aafaaab"));
    EXPECT_NE(FindBin(cFSFCenterBlur::StaticBinAUID()), nullptr);
    cFilterStack stack(cWString(u"stack"));
    std::unique_ptr<nFilterStack::cFilter> made(
        CreateFilter(cFSFCenterBlur::StaticClassAUID(), cGUID(), &stack, nullptr));
    auto* filter = dynamic_cast<cFSFCenterBlur*>(made.get());
    // CreateFilter returns the base type; the cast proves that the id leads to this class, and the
    // ASSERT guards the uses that follow.
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(filter->IsInPlace());
    ASSERT_EQ(filter->ParameterCount(), 3);
    EXPECT_EQ(filter->Parameter(0), filter->Centre());
    EXPECT_EQ(filter->Parameter(1), filter->Amount());
    EXPECT_EQ(filter->Parameter(2), filter->Radius());
    EXPECT_EQ(filter->Amount()->Value(), 100.0);
    EXPECT_EQ(filter->Radius()->Value(), 200.0);
    // A value above the upper bound is not refused but set to the bound, 10000.
    filter->Amount()->SetValue(20000.0);
    EXPECT_EQ(filter->Amount()->Value(), 10000.0);
    filter->Radius()->SetValue(3.0);
    filter->Centre()->SetValue(cPathPoint2D{5, 6, 0});
    filter->Reset();
    EXPECT_EQ(filter->Amount()->Value(), 100.0);
    EXPECT_EQ(filter->Radius()->Value(), 200.0);
}

// Red is x * 50 + y and blue is y * 100, so each pixel tells its own position and the expected
// averages can be worked out by hand.
TEST(CenterBlurFilter, AveragesTheLineSamplesAsWholeNumbers) {
    cRGBABlock image(5, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            image.At(x, y) = ArgbPixel(0xFF000000u | uint32_t(x * 50 + y) << 16 | uint32_t(y * 100));
    // For the clamped line, red is 1 + 1 + 1 + 51 = 54, and 54 / 4 drops to 13, or 0x0D; blue is
    // 100 in all four samples, or 0x64.
    const struct {
        const char* name;
        int32_t x0, y0, x1, y1;
        uint32_t expected;
    } cases[] = {
        {"one sample", 2, 1, 2, 1, 0xFF650064u},
        // (0,0) (1,0) (2,0) (3,0): red 0 50 100 150 -> 75; blue 0.
        {"a row", 3, 0, 0, 0, 0xFF4B0000u},
        // (0,0) (1,1) (2,2): red 0, 51, 102 -> 51; blue 0, 100, 200 -> 100.
        {"a diagonal", 0, 0, 2, 2, 0xFF330064u},
        // (4,2) (3,1) (2,1) (1,0) (0,0), a diagonal step where the error is zero: red 202 151 101 50 0 -> 100;
        // blue 200 100 100 0 0 -> 80.
        {"a shallow line", 4, 2, 0, 0, 0xFF640050u},
        // Outside the image: every position clamped, (-2,1) (-1,1) (0,1) (1,1) read as (0,1) (0,1) (0,1) (1,1).
        {"clamped", -2, 1, 1, 1, 0xFF0D0064u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CentreArgb(cFSFCenterBlur::LineAverage(image, c.x0, c.y0, c.x1, c.y1)), c.expected);
        // The reference is held to the same hand-worked numbers, since the render tests below rely
        // on it.
        EXPECT_EQ(CentreArgb(ReferenceAverage(image, c.x0, c.y0, c.x1, c.y1)), c.expected);
    }
}

TEST(CenterBlurFilter, RendersTheRadialBlurOfItsDefinition) {
    // With odd sizes the middle, (20, 14), falls exactly on a pixel.
    cRGBABlock source(41, 29);
    CentrePaint(source, 99);
    // Two cases must leave the picture alone. The farthest corner is about 24.4 from the centre,
    // well within radius 200. With amount 0, k is 1, so a line ends where it starts; the centre
    // has whole coordinates, so no fraction is cut off on the way.
    const struct {
        const char* name;
        double cx, cy, amount, radius, aspect;
        bool changes;
    } cases[] = {
        {"defaults on a small picture: all within the radius", 20, 14, 100, 200, 1.0, false},
        {"amount 0 on a whole centre: one sample per line", 20, 14, 0, 0, 1.0, false},
        {"centre of the picture", 20, 14, 100, 5, 1.0, true},
        {"strong blur off centre", 7.5, 21.25, 700, 2, 1.0, true},
        {"centre outside the picture", -30, 50, 150, 10, 1.0, true},
        {"wide pixels", 20, 14, 100, 5, 1.4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cFSFCenterBlur filter(nullptr);
        filter.Centre()->SetValue(cPathPoint2D{c.cx, c.cy, 0});
        filter.Amount()->SetValue(c.amount);
        filter.Radius()->SetValue(c.radius);
        const std::vector<cRGBAPixel> rendered = CentreRender(filter, source, 0, 0, c.aspect);
        EXPECT_TRUE(CentreSame(rendered, (ReferenceBlur(source, c.cx, c.cy, c.radius, c.amount, c.aspect)), 41));
        // Agreement with the reference would also hold if both did nothing, so this checks
        // separately that the blur changes the picture where it should.
        EXPECT_EQ(rendered != CentrePixels(source), c.changes);
        if (c.changes) {
            // The inner disc keeps its pixels.
            for (int32_t y = 0; y < 29; ++y) {
                for (int32_t x = 0; x < 41; ++x) {
                    const double dy = (y - c.cy) * c.aspect;
                    // The disc is measured with the aspect as well. In the wide pixel case radius
                    // 5 reaches 5 / 1.4 = 3.57 rows, so the kept area extends three rows above and
                    // below the centre but five columns to each side.
                    if ((x - c.cx) * (x - c.cx) + dy * dy <= c.radius * c.radius) {
                        ASSERT_EQ(rendered[size_t(y * 41 + x)], source.At(x, y));
                    }
                }
            }
        }
    }
}

TEST(CenterBlurFilter, AKeyedCentreFieldsAndPreviewsRenderTheirOwnValues) {
    cRGBABlock source(36, 24);
    CentrePaint(source, 7);
    cFSFCenterBlur filter(nullptr);
    filter.Radius()->SetValue(3);
    filter.Amount()->SetValue(250);
    cKeyList* keys = filter.KeyList();
    keys->SetTime(0, false);
    // The value is set before keying is switched on, so the key at time 0 holds (4, 4). The value
    // set later at time 10 then becomes a second key.
    filter.Centre()->SetValue(cPathPoint2D{4, 4, 0});
    filter.Centre()->ToggleKey();
    keys->SetTime(10, false);
    filter.Centre()->SetValue(cPathPoint2D{30, 20, 0});
    const cPathPoint2D halfway = filter.Centre()->ValueAt(5);
    // The test asks for a position strictly between the keys and does not fix the shape of the
    // curve; the expected pictures are built from whatever ValueAt gives.
    EXPECT_GT(halfway.x, 4);
    EXPECT_LT(halfway.x, 30);
    EXPECT_TRUE(
        CentreSame(CentreRender(filter, source, 0, 5), (ReferenceBlur(source, halfway.x, halfway.y, 3, 250, 1.0)), 36));

    // Fields: each field's rows come from its own deinterlaced copy with the centre of its own time.
    for (int32_t fieldMode : {1, 2}) {
        SCOPED_TRACE(fieldMode);
        const int32_t other = fieldMode == 1 ? 2 : 1;
        const cPathPoint2D first = filter.Centre()->ValueAt(5);
        const cPathPoint2D second = filter.Centre()->ValueAt(5.5);
        cRGBABlock expected(36, 24);
        // Each field is paired with the centre of its own time: the field named by the mode with
        // frame 5, the other one with 5.5. Swapping the mode therefore swaps which rows show the
        // later centre.
        for (const auto& [field, centre] : {std::pair{fieldMode, first}, std::pair{other, second}}) {
            cRGBABlock work(36, 24);
            // The reference has to start from the same deinterlaced copy as the filter, since
            // lines cross rows and would otherwise mix in pixels of the other field.
            source.DeinterlaceTo(field, &work, 0);
            const std::vector<cRGBAPixel> blurred = ReferenceBlur(work, centre.x, centre.y, 3, 250, 1.0);
            // Field 1 fills the rows 1, 3, 5 and so on, field 2 the rows 0, 2, 4, so the two
            // rounds fill the expected picture completely.
            for (int32_t y = field == 1 ? 1 : 0; y < 24; y += 2)
                for (int32_t x = 0; x < 36; ++x)
                    expected.At(x, y) = blurred[size_t(y * 36 + x)];
        }
        EXPECT_TRUE(CentreSame(CentreRender(filter, source, fieldMode, 5), CentrePixels(expected), 36));
    }

    // A preview works out every second pixel and gives it to its left neighbour too.
    const std::vector<cRGBAPixel> full = ReferenceBlur(source, halfway.x, halfway.y, 3, 250, 1.0);
    const std::vector<cRGBAPixel> preview = CentreRender(filter, source, 0, 5, 1.0, true);
    // The width of 36 is even, so the pairs of columns cover the whole row. Both pixels of a pair
    // must equal the full render's right-hand one.
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 1; x < 36; x += 2) {
            ASSERT_EQ(preview[size_t(y * 36 + x)], full[size_t(y * 36 + x)]);
            ASSERT_EQ(preview[size_t(y * 36 + x - 1)], full[size_t(y * 36 + x)]);
        }
}

// Saves a stack with one keyed filter, loads it into another stack and compares both the values
// and the rendered pixels.
TEST(CenterBlurFilter, AStoredStackReadsBackItsKeyedCentre) {
    RegisterBuiltinFilters();
    cFilterStack saved(cWString(u"saved"));
    auto* filter = new cFSFCenterBlur(&saved);
    saved.AddFilter(filter);
    // Neither value is a default (100 and 200), so a load that lost them would be noticed. Both
    // have an exact binary form, which suits the exact comparisons below.
    filter->Amount()->SetValue(321);
    filter->Radius()->SetValue(4.5);
    filter->KeyList()->SetTime(0, false);
    filter->Centre()->SetValue(cPathPoint2D{3, 9, 0});
    filter->Centre()->ToggleKey();
    filter->KeyList()->SetTime(10, false);
    filter->Centre()->SetValue(cPathPoint2D{25, 2, 0});
    cConfigFile file;
    ASSERT_TRUE(saved.Save(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp"))));
    cFilterStack loaded(cWString(u"loaded"));
    ASSERT_TRUE(loaded.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/tmp")), false, true));
    // Checked first, because FilterAt(0) and the cast after it need a filter to be there.
    ASSERT_EQ(loaded.FilterCount(), 1);
    auto* read = dynamic_cast<cFSFCenterBlur*>(loaded.FilterAt(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Amount()->Value(), 321.0);
    EXPECT_EQ(read->Radius()->Value(), 4.5);
    cRGBABlock source(30, 20);
    CentrePaint(source, 3);
    // Frames 0 and 10 fall on the keys and frame 4 between them, so the path between the keys has
    // to survive the round trip as well as the key values.
    for (double frame : {0.0, 4.0, 10.0}) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(read->Centre()->ValueAt(frame) == filter->Centre()->ValueAt(frame));
        EXPECT_TRUE(CentreSame(CentreRender(*read, source, 0, frame), CentreRender(*filter, source, 0, frame), 30));
    }
}

} // namespace
