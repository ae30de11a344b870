// The polygon fill engine. The coverage it composes comes from the scan converter (tested with the foundation
// library); these cases check what the engine does with it: the rectangle it works on, the composition of the
// colour (inside, or outside when inverted), the mask's maximum and the field rows. The reference reads the coverage
// through the converter's other reader (double precision, run-based) and composes each pixel in doubles.
#include "image/polygon_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/polygon_scan_converter.h"
#include "foundation/system_info.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

using tContour = std::vector<cPoint2D>;

bool PolygonTestInField(int32_t row, int32_t field) {
    return field == 0 || (field == 1 ? (row & 1) == 1 : field == 2 && (row & 1) == 0);
}

void AddPolygonContours(cPolygonScanConverter& converter, const std::vector<tContour>& contours) {
    for (const tContour& contour : contours) {
        converter.Restart();
        for (const cPoint2D& p : contour)
            converter.AddPoint(p.x, p.y);
        converter.CloseContour();
    }
}

uint32_t PolygonWordOf(cRGBAPixel p) {
    return uint32_t(p.b) | uint32_t(p.g) << 8 | uint32_t(p.r) << 16 | uint32_t(p.a) << 24;
}

// A background of varied premultiplied pixels, some transparent.
void PaintPolygonBackground(cRGBABlock& image, uint32_t salt) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const uint32_t h = (uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ salt) * 2654435761u;
            const uint8_t a = (h >> 7) % 5 == 0 ? 0 : uint8_t(h >> 24);
            cRGBAPixel& p = image.Pixels()[int64_t(y) * image.Width() + x];
            p = {uint8_t(a == 0 ? 0 : (h & 0xFF) % (a + 1u)), uint8_t(a == 0 ? 0 : ((h >> 8) & 0xFF) % (a + 1u)),
                 uint8_t(a == 0 ? 0 : ((h >> 16) & 0xFF) % (a + 1u)), a};
        }
}

// One channel of colour-at-weight composed over the destination, in doubles with the engine's rounding rules:
// the weighted colour truncated, the destination scaled by (255 - Sa) / 255 and rounded, the sum modulo 256.
double ComposePolygonChannel(double colour, double colourAlpha, double weight, double destination) {
    const double s = std::floor(colour * weight / 256.0);
    const double sa = std::floor(colourAlpha * weight / 256.0);
    return std::fmod(s + std::floor(destination * (255.0 - sa) / 255.0 + 0.5), 256.0);
}

// The expected image, composed into `out` (a copy of the image before the fill) per the fill rules.
void ReferencePolygonFill(cRGBABlock& out, const cPolygonScanConverter& converter, cRGBAPixel colour, int32_t field,
                   bool invert) {
    const cRGBABlock& before = out;
    const int32_t w = before.Width();
    std::vector<double> coverage(static_cast<size_t>(w));
    for (int32_t y = 0; y < before.Height(); ++y) {
        if (!PolygonTestInField(y, field))
            continue;
        const bool any = converter.RowCoverageDouble(y, 0, w, coverage.data(), true);
        if (!any)
            std::fill(coverage.begin(), coverage.end(), 0.0);
        for (int32_t x = 0; x < w; ++x) {
            const double c = double(float(coverage[size_t(x)]));
            cRGBAPixel& d = out.Pixels()[int64_t(y) * w + x];
            double weight = -1;
            if (!invert && c != 0)
                weight = std::floor(c * 256.0);
            if (invert && any && c != 1)
                weight = std::floor((1.0 - c) * 256.0);
            if (invert && !any) {
                if (PolygonWordOf(d) == 0 || colour.a == 255)
                    d = colour;
                else if (PolygonWordOf(colour) != 0)
                    weight = 256;
            }
            if (weight < 0)
                continue;
            d = {uint8_t(ComposePolygonChannel(colour.b, colour.a, weight, d.b)), uint8_t(ComposePolygonChannel(colour.g, colour.a, weight, d.g)),
                 uint8_t(ComposePolygonChannel(colour.r, colour.a, weight, d.r)), uint8_t(ComposePolygonChannel(colour.a, colour.a, weight, d.a))};
        }
    }
}

void ExpectPolygonWithinOne(const cRGBABlock& got, const cRGBABlock& want, const char* name) {
    int32_t reported = 0;
    for (int64_t i = 0; i < int64_t(got.Width()) * got.Height() && reported < 5; ++i) {
        const cRGBAPixel g = got.Pixels()[i];
        const cRGBAPixel e = want.Pixels()[i];
        const uint8_t gb[4] = {g.b, g.g, g.r, g.a};
        const uint8_t eb[4] = {e.b, e.g, e.r, e.a};
        for (int32_t k = 0; k < 4; ++k)
            if (std::abs(int32_t(gb[k]) - int32_t(eb[k])) > 1) {
                ADD_FAILURE() << name << ": pixel " << i % got.Width() << "," << i / got.Width() << " byte " << k
                              << " is " << int32_t(gb[k]) << ", expected " << int32_t(eb[k]);
                ++reported;
                break;
            }
    }
}

class PolygonEngine : public testing::Test {
protected:
    void TearDown() override { nOS::SetProcessorOverride(0); }
};

const std::vector<tContour> kPolygonSquare = {{{2, 2}, {6, 2}, {6, 6}, {2, 6}}};

TEST_F(PolygonEngine, EdgeCases) {
    const cRGBAPixel red = {0, 0, 255, 255};
    const cRGBAPixel halfBlue = {128, 0, 0, 128};
    struct {
        const char* name;
        std::vector<tContour> contours;
        cRGBAPixel colour;
        bool invert;
        bool done;
        int32_t rect[4];
        // Probe: pixel, its value before, its value after.
        int32_t px, py;
        uint32_t before, after;
    } cases[] = {
        {"left of the target", {{{-9, 1}, {-3, 1}, {-3, 5}, {-9, 5}}}, red, false, false, {0, 0, 0, 0}, 0, 2,
         0xFF102030u, 0xFF102030u},
        {"above the target", {{{1, -9}, {5, -9}, {5, -2}, {1, -2}}}, red, false, false, {0, 0, 0, 0}, 2, 0,
         0xFF102030u, 0xFF102030u},
        {"larger than the target", {{{-20, -20}, {40, -20}, {40, 40}, {-20, 40}}}, red, false, true, {0, 0, 9, 7},
         9, 7, 0xFF102030u, 0xFFFF0000u},
        // Full coverage: the colour at weight 256 over the pixel, 0x80 + 0x40 x 127 / 255 in blue and alpha.
        {"full coverage composes the whole colour", kPolygonSquare, halfBlue, false, true, {2, 2, 6, 6}, 3, 3, 0x40000040u,
         0xA00000A0u},
        {"inverted empty polygon colours everything", {}, red, true, true, {0, 0, 9, 7}, 5, 5, 0x40000040u,
         0xFFFF0000u},
        {"inverted fill leaves full coverage alone", kPolygonSquare, red, true, true, {0, 0, 9, 7}, 3, 3, 0x40000040u,
         0x40000040u},
        {"inverted fill colours outside", kPolygonSquare, red, true, true, {0, 0, 9, 7}, 0, 0, 0x40000040u, 0xFFFF0000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock image(10, 8);
        const cRGBAPixel before = ArgbPixel(c.before);
        image.Fill(&c.before);
        cPolygonScanConverter converter(8, 32);
        AddPolygonContours(converter, c.contours);
        nRender8::cPolygon engine(&image, &converter, &c.colour, 0, c.invert);
        int32_t r[4] = {-1, -1, -1, -1};
        EXPECT_EQ(engine.GetDirtyRect(r[0], r[1], r[2], r[3]), c.done);
        if (c.done) {
            EXPECT_EQ(std::vector<int32_t>(r, r + 4), std::vector<int32_t>(c.rect, c.rect + 4));
        }
        EXPECT_EQ(PolygonWordOf(image.Pixels()[c.py * 10 + c.px]), c.after);
        if (!c.done) {
            for (int64_t i = 0; i < 80; ++i)
                ASSERT_EQ(image.Pixels()[i], before);
        }
    }
}

TEST_F(PolygonEngine, MaskKeepsTheLargerCoverage) {
    cMask16Block mask(10, 8, 1);
    mask.Fill(0);
    mask.Row(3)[3] = 65535;  // inside, already full
    mask.Row(3)[8] = 40000;  // outside the square: untouched
    mask.Row(2)[4] = 100;    // on the top edge: raised
    cPolygonScanConverter converter(8, 32);
    AddPolygonContours(converter, {{{2, 2.5}, {6, 2.5}, {6, 6}, {2, 6}}});
    nRender8::FillPolygonMask(&mask, &converter, 0);
    EXPECT_EQ(mask.Row(3)[3], 65535);
    EXPECT_EQ(mask.Row(3)[8], 40000);
    EXPECT_EQ(mask.Row(4)[4], 65535);
    EXPECT_EQ(mask.Row(2)[4], 32767); // half the row covered: (int)(0.5 x 65535)
    nRender8::FillPolygonMask(&mask, &converter, 0);
    EXPECT_EQ(mask.Row(2)[4], 32767); // a second fill does not add up
    // Raising only: a lower coverage never replaces a higher one.
    mask.Row(2)[5] = 60000;
    nRender8::FillPolygonMask(&mask, &converter, 0);
    EXPECT_EQ(mask.Row(2)[5], 60000);
}

TEST_F(PolygonEngine, MaskFieldsTouchOnlyTheirRows) {
    for (int32_t field : {1, 2}) {
        cMask16Block mask(10, 8, 1);
        mask.Fill(0);
        cPolygonScanConverter converter(8, 32);
        AddPolygonContours(converter, {{{0, 0}, {10, 0}, {10, 8}, {0, 8}}});
        nRender8::FillPolygonMask(&mask, &converter, field);
        for (int32_t y = 0; y < 8; ++y)
            EXPECT_EQ(mask.Row(y)[5], PolygonTestInField(y, field) ? 65535 : 0) << field << " row " << y;
    }
}

// Shapes against the reference: convex, concave, self-intersecting, with a hole, partly off the image, composed in
// opaque and translucent colours, plain and inverted, on all rows or one field.
TEST_F(PolygonEngine, MatchesThePerPixelReference) {
    const std::vector<std::vector<tContour>> shapes = {
        {{{3.3, 1.7}, {40.2, 9.1}, {12.6, 30.4}}},
        {{{5, 5}, {55, 8}, {30, 18}, {58, 36}, {4, 33}}},
        {{{30, -6}, {36.5, 30}, {2.2, 9}, {60, 9.7}, {20.1, 34}}},
        {{{4, 4}, {56, 4}, {56, 36}, {4, 36}}, {{20.5, 12.25}, {40.75, 12.25}, {40.75, 28.1}, {20.5, 28.1}}},
        {{{-15.5, -7.2}, {25.3, 12.8}, {-3, 50}}},
    };
    const cRGBAPixel colours[] = {{10, 200, 90, 255}, {40, 0, 100, 128}, {0, 0, 0, 0}};
    int32_t index = 0;
    for (const auto& shape : shapes)
        for (const cRGBAPixel& colour : colours)
            for (bool invert : {false, true})
                for (int32_t field : {0, 1, 2}) {
                    ++index;
                    cRGBABlock before(61, 40);
                    PaintPolygonBackground(before, uint32_t(index));
                    cPolygonScanConverter converter(40, 32);
                    AddPolygonContours(converter, shape);
                    cRGBABlock want = cRGBABlock::CopyConstruct(before);
                    ReferencePolygonFill(want, converter, colour, field, invert);
                    cRGBABlock got = cRGBABlock::CopyConstruct(before);
                    nRender8::cPolygon engine(&got, &converter, &colour, field, invert);
                    const std::string name = "case " + std::to_string(index);
                    ExpectPolygonWithinOne(got, want, name.c_str());
                }
}

TEST_F(PolygonEngine, OneWorkerAndAllGiveTheSameBytes) {
    const cRGBAPixel colour = {40, 90, 100, 160};
    for (bool invert : {false, true}) {
        cRGBABlock images[2] = {cRGBABlock(300, 200), cRGBABlock(300, 200)};
        cMask16Block masks[2] = {cMask16Block(300, 200, 1), cMask16Block(300, 200, 1)};
        for (int32_t run = 0; run < 2; ++run) {
            nOS::SetProcessorOverride(run == 0 ? 1 : 8);
            PaintPolygonBackground(images[run], 7);
            masks[run].Fill(1234);
            cPolygonScanConverter converter(200, 32);
            AddPolygonContours(converter, {{{10.5, 3}, {290, 40.2}, {150, 197.7}, {160, 60}, {20, 190}}});
            nRender8::cPolygon engine(&images[run], &converter, &colour, 0, invert);
            nRender8::FillPolygonMask(&masks[run], &converter, 0);
        }
        for (int32_t y = 0; y < 200; ++y) {
            ASSERT_EQ(0, std::memcmp(images[0].Pixels() + y * 300, images[1].Pixels() + y * 300, 300 * 4)) << y;
            ASSERT_EQ(0, std::memcmp(masks[0].Row(y), masks[1].Row(y), 300 * 2)) << y;
        }
    }
}

} // namespace
