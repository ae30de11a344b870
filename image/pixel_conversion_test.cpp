/*
 * Checks the span conversions byte by byte, on small hand-worked tables and on large generated
 * sets of pixels. Tests that compare the two paths set the process-wide nOS::SetUseSSE switch, run
 * the same input through both and compare the bytes; the fixture puts the switch back afterwards.
 * The narrower twins and the group kernels from yuv_kernels.h are also called directly, so that a
 * wide group cannot hide a fault in a narrow one. Many output buffers are longer than the count
 * and prefilled with marker values, so a write past the end shows up as a changed marker.
 */
#include "image/pixel_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/system_info.h"
#include "image/yuv_kernels.h"

// Prints the channels in the order the braces list them: b, g, r, a. The int casts matter because
// a uint8_t would be streamed as a character.
static std::ostream& operator<<(std::ostream& out, const cRGBAPixel& p) {
    return out << "(" << int(p.b) << ", " << int(p.g) << ", " << int(p.r) << ", " << int(p.a) << ")";
}

namespace {

// Restores the processor-feature switch after each test.
class PixelConversion : public testing::Test {
protected:
    // Saving here and writing back in TearDown lets a test flip the switch freely. TearDown also
    // runs after a failed ASSERT has left the test body early, so the setting does not leak into
    // the next test.
    void SetUp() override { mSaved = nOS::UseSSE(); }
    void TearDown() override { nOS::SetUseSSE(mSaved); }
    bool mSaved = false;
};

// Every (colour, alpha) byte pair (colour <= alpha for valid premultiplied pixels), in all three channels.
std::vector<cRGBAPixel> AllPairs(bool validOnly) {
    // Gives 65536 pixels, or 32896 (256 * 257 / 2) when validOnly drops colours above alpha. Alpha
    // changes slowest, so neighbouring pixels mostly share it while their colours differ.
    std::vector<cRGBAPixel> pixels;
    for (int a = 0; a < 256; ++a) {
        for (int c = 0; c < 256; ++c) {
            if (!validOnly || c <= a) {
                // Green runs against blue so that a mix-up of channels shows. Taking a - c keeps
                // green within 0 to a, and red at c / 2 cannot exceed blue, so a valid blue makes
                // the whole pixel valid: a = 100, c = 30 gives {30, 70, 15, 100}.
                const int other = validOnly ? a - c : 255 - c;
                pixels.push_back(cRGBAPixel{uint8_t(c), uint8_t(other), uint8_t(c / 2), uint8_t(a)});
            }
        }
    }
    return pixels;
}

// One input with the bytes expected when the switch is off (plain) and on (vector). The two differ
// where truncating and rounding part ways.
struct tPixelCase {
    cRGBAPixel in;
    cRGBAPixel plain;
    cRGBAPixel vector;
};

// Each case is run at every position of a 29-pixel span so that the lead-in and the widest groups (sixteen, eight
// and four with AVX-512; eight and four with AVX2) all see it.
void CheckSpanCases(const std::vector<tPixelCase>& cases, void (*convert)(const cRGBAPixel*, cRGBAPixel*, int32_t)) {
    // 29 is 16 + 8 + 4 + 1, so after the groups at least one pixel is left to be handled singly.
    constexpr int32_t kSpan = 29;
    for (bool sse : {false, true}) {
        nOS::SetUseSSE(sse);
        for (const tPixelCase& c : cases) {
            for (int32_t position = 0; position < kSpan; ++position) {
                SCOPED_TRACE(testing::Message() << "sse " << sse << " in " << c.in << " at " << position);
                // The other 28 pixels are all zero, which keeps the case under test the sole
                // source of colour. A value taken from a neighbouring lane would therefore show as
                // a wrong byte.
                std::vector<cRGBAPixel> span(kSpan, cRGBAPixel{0, 0, 0, 0});
                span[size_t(position)] = c.in;
                // The extra element past kSpan is a guard that must still hold the sevens after
                // the call.
                std::vector<cRGBAPixel> out(kSpan + 1, cRGBAPixel{7, 7, 7, 7});
                convert(span.data(), out.data(), kSpan);
                EXPECT_EQ(out[size_t(position)], sse ? c.vector : c.plain);
                EXPECT_EQ(out[kSpan], (cRGBAPixel{7, 7, 7, 7}));
            }
        }
    }
}

TEST_F(PixelConversion, PremultiplyExactValues) {
    // Products are c * a / 255 rounded to nearest. With alpha 128, 128 gives 64.25 and so 64,
    // while 1 gives 0.502 and so 1. With alpha 127, 1 gives 0.498 and so 0, which puts a case on
    // either side of the half.
    const std::vector<tPixelCase> cases = {
        {{255, 128, 1, 128}, {128, 64, 1, 128}, {128, 64, 1, 128}},
        {{200, 100, 50, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{200, 100, 50, 255}, {200, 100, 50, 255}, {200, 100, 50, 255}},
        {{255, 255, 255, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {{100, 50, 0, 200}, {78, 39, 0, 200}, {78, 39, 0, 200}},
        {{1, 2, 127, 127}, {0, 1, 63, 127}, {0, 1, 63, 127}},
    };
    CheckSpanCases(cases, &PremultiplySpan);
}

TEST_F(PixelConversion, UnpremultiplyExactValuesAndTheNamedTwinDifferences) {
    // The rows that differ sit at or near a half step. 1 * 255 / 2 is 127.5, truncated to 127 but
    // rounded to the even 128. 1 * 255 / 128 is 1.99, giving 1 and 2. 200 over alpha 100 would be
    // 510 and stops at 255.
    const std::vector<tPixelCase> cases = {
        {{1, 1, 1, 2}, {127, 127, 127, 2}, {128, 128, 128, 2}},
        {{9, 200, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{200, 100, 50, 255}, {200, 100, 50, 255}, {200, 100, 50, 255}},
        {{128, 64, 1, 128}, {255, 127, 1, 128}, {255, 128, 2, 128}},
        {{0, 3, 3, 3}, {0, 255, 255, 3}, {0, 255, 255, 3}},
        // Colour above alpha is not a valid premultiplied pixel: both saturate (the plain path does not wrap).
        {{200, 0, 0, 100}, {255, 0, 0, 100}, {255, 0, 0, 100}},
    };
    CheckSpanCases(cases, &UnpremultiplySpan);
}

TEST_F(PixelConversion, PremultiplyTwinsGiveTheSameBytesForEveryPixel) {
    // Straight colour may exceed alpha, so the full set of pairs is valid input here.
    const std::vector<cRGBAPixel> pixels = AllPairs(false);
    std::vector<cRGBAPixel> plain(pixels.size());
    PremultiplySpanPlain(pixels.data(), plain.data(), int32_t(pixels.size()));
    for (size_t i = 0; i < pixels.size(); ++i) {
        const cRGBAPixel& p = pixels[i];
        // The tie rule of lround has no influence: c * a / 255 can't land exactly on a half
        // because 255 is odd.
        auto expected = [&p](uint8_t c) { return uint8_t(std::lround(c * p.a / 255.0)); };
        ASSERT_EQ(plain[i], (cRGBAPixel{expected(p.b), expected(p.g), expected(p.r), p.a})) << p;
    }
    // Odd lengths and unaligned starts: lead-in plus groups of sixteen (AVX-512), eight (AVX2) and four in every
    // mix that a count leaves, then the narrower twins alone.
    std::vector<cRGBAPixel> buffer(pixels.size() + 4);
    // The 36 offsets give 36 consecutive counts, which covers each remainder modulo 32, and they
    // also shift every pixel to another lane. Starting at buffer + 1 moves the data one pixel away
    // from the start of the allocation.
    for (auto* twin : {&PremultiplySpanVector, &PremultiplySpanAvx2, &PremultiplySpanSse}) {
        for (int32_t offset = 0; offset < 36; ++offset) {
            const int32_t count = int32_t(pixels.size()) - offset;
            // The twin overwrites its input, so the straight pixels have to be copied in again
            // before each run.
            std::memcpy(buffer.data() + 1, pixels.data() + offset, size_t(count) * 4);
            twin(buffer.data() + 1, buffer.data() + 1, count);
            EXPECT_EQ(std::memcmp(buffer.data() + 1, plain.data() + offset, size_t(count) * 4), 0) << offset;
        }
    }
    // Both paths give the same bytes, so this comparison holds whichever way the switch is set.
    std::vector<cRGBAPixel> inPlace = pixels;
    PremultiplySpanInPlace(inPlace.data(), int32_t(inPlace.size()));
    EXPECT_EQ(std::memcmp(inPlace.data(), plain.data(), plain.size() * 4), 0);
}

TEST_F(PixelConversion, UnpremultiplyTwinsDifferOnlyByRounding) {
    // Only colours up to alpha are used, so in * 255 / a stays within 255 and the expected values
    // below need no saturation.
    const std::vector<cRGBAPixel> pixels = AllPairs(true);
    const int32_t count = int32_t(pixels.size());
    std::vector<cRGBAPixel> plain(pixels.size()), vector(pixels.size());
    UnpremultiplySpanPlain(pixels.data(), plain.data(), count);
    UnpremultiplySpanVector(pixels.data(), vector.data(), count);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const cRGBAPixel& p = pixels[i];
        SCOPED_TRACE(testing::Message() << p);
        // Handled apart because the formulas below divide by alpha.
        if (p.a == 0) {
            ASSERT_EQ(plain[i], (cRGBAPixel{0, 0, 0, 0}));
            ASSERT_EQ(vector[i], (cRGBAPixel{0, 0, 0, 0}));
            continue;
        }
        // Walking three bytes from b relies on b, g and r lying next to each other in the pixel.
        const uint8_t* in = &p.b;
        const uint8_t* truncated = &plain[i].b;
        const uint8_t* rounded = &vector[i].b;
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(truncated[k], in[k] * 255 / p.a);
            const double exact = in[k] * 255.0 / p.a;
            // Rounding to nearest may be off by exactly 0.5, as in 127.5 going to 128. The small
            // extra allows for the single-precision error in 255 / a and in the product.
            ASSERT_LE(std::fabs(rounded[k] - exact), 0.5 + 1e-4);
        }
        ASSERT_EQ(plain[i].a, p.a);
        ASSERT_EQ(vector[i].a, p.a);
    }
    std::vector<cRGBAPixel> inPlace = pixels;
    UnpremultiplySpanInPlace(inPlace.data(), count);
    EXPECT_EQ(std::memcmp(inPlace.data(), plain.data(), plain.size() * 4), 0);
}

// The vector twin's arithmetic, pixel by pixel: f = 255 / a in single precision, c * f rounded to nearest even and
// saturated, alpha 0 clearing the pixel. Every (colour, alpha) pair, colour above alpha included, through the groups
// of eight and of four and the lead-in (odd counts, unaligned starts) gives exactly these bytes.
TEST_F(PixelConversion, UnpremultiplyVectorGroupsGiveTheSinglePrecisionBytes) {
    const std::vector<cRGBAPixel> pixels = AllPairs(false);
    std::vector<cRGBAPixel> expected(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const cRGBAPixel& p = pixels[i];
        if (p.a == 0) {
            expected[i] = cRGBAPixel{0, 0, 0, 0};
            continue;
        }
        // The quotient is rounded to single precision before the multiplication. Computing c * 255
        // / a in one go would round at other places and could give another byte near a half.
        const float f = 255.0f / float(p.a);
        auto scale = [f](uint8_t c) {
            volatile float product = float(c) * f; // one rounding to single precision, as the lanes do
            // nearbyint follows the current rounding mode, which by default is nearest with ties
            // to even: 1 * 127.5 becomes 128.
            const float v = std::nearbyint(product);
            // The limit has to be applied while the value is still a float. Colour 255 over alpha
            // 1 gives 65025, and converting an out-of-range float to uint8_t is undefined.
            return uint8_t(v > 255.0f ? 255.0f : v);
        };
        expected[i] = cRGBAPixel{scale(p.b), scale(p.g), scale(p.r), p.a};
    }
    std::vector<cRGBAPixel> out(pixels.size() + 2);
    for (auto* twin : {&UnpremultiplySpanVector, &UnpremultiplySpanAvx2, &UnpremultiplySpanSse}) {
        // Source and destination start at different distances from their allocations, so for most
        // offsets the two are not aligned alike. The offsets also vary the remainder left after
        // the groups.
        for (int32_t offset : {0, 1, 3, 4, 7, 8, 12, 13, 21, 29}) {
            const int32_t count = int32_t(pixels.size()) - offset;
            twin(pixels.data() + offset, out.data() + 1, count);
            for (int32_t i = 0; i < count; ++i) {
                ASSERT_EQ(out[size_t(i) + 1], expected[size_t(i + offset)])
                    << pixels[size_t(i + offset)] << " offset " << offset;
            }
        }
    }
}

// Straight -> premultiplied -> straight and premultiplied -> straight -> premultiplied.
TEST_F(PixelConversion, RoundTrips) {
    const std::vector<cRGBAPixel> valid = AllPairs(true);
    const int32_t count = int32_t(valid.size());
    for (bool sse : {false, true}) {
        nOS::SetUseSSE(sse);
        SCOPED_TRACE(testing::Message() << "sse " << sse);
        std::vector<cRGBAPixel> straight(valid.size()), back(valid.size());
        UnpremultiplySpan(valid.data(), straight.data(), count);
        PremultiplySpan(straight.data(), back.data(), count);
        // Rounding un-premultiply restores every valid pixel; truncating may lose one step.
        for (size_t i = 0; i < valid.size(); ++i) {
            const uint8_t* a = &valid[i].b;
            const uint8_t* b = &back[i].b;
            for (int k = 0; k < 4; ++k) {
                // Colour 3 at alpha 200 shows the difference. The exact straight value is 3.825;
                // truncated to 3 it comes back as 2.35, so 2, while rounded to 4 it comes back as
                // 3.14, so 3. A rounding error of at most half a step shrinks by a / 255 on the
                // way back, too little to reach another byte.
                ASSERT_LE(std::abs(a[k] - b[k]), sse ? 0 : 1) << valid[i];
            }
        }
    }
    // Opaque straight colour survives both ways exactly.
    std::vector<cRGBAPixel> opaque = AllPairs(false);
    // At alpha 255 both directions multiply by one, so even the truncating path loses nothing.
    MakeSpanOpaque(opaque.data(), int32_t(opaque.size()));
    std::vector<cRGBAPixel> copy = opaque;
    // Source and destination are the same span here, which also covers in-place use of the
    // two-pointer routines.
    PremultiplySpan(copy.data(), copy.data(), int32_t(copy.size()));
    UnpremultiplySpan(copy.data(), copy.data(), int32_t(copy.size()));
    EXPECT_EQ(std::memcmp(copy.data(), opaque.data(), copy.size() * 4), 0);
}

TEST_F(PixelConversion, NonPositiveCountsConvertNothing) {
    for (bool sse : {false, true}) {
        nOS::SetUseSSE(sse);
        for (int32_t count : {0, -1, -7}) {
            // The pointers lead to real storage with recognisable contents, so a routine that
            // mishandles a negative count is likely to change something checked below.
            std::vector<cRGBAPixel> span(8, cRGBAPixel{10, 20, 30, 40});
            std::vector<uint8_t> bytes(32, 0x5A);
            PremultiplySpan(span.data(), span.data(), count);
            UnpremultiplySpan(span.data(), span.data(), count);
            PremultiplySpanInPlace(span.data(), count);
            UnpremultiplySpanInPlace(span.data(), count);
            MakeSpanOpaque(span.data(), count);
            ClampColorToAlpha(span.data(), span.data(), count);
            Yuv422ToSpan(bytes.data(), bytes.data(), span.data(), count);
            SpanToYuv422(span.data(), bytes.data(), count);
            // The second half of bytes stands in as a separate alpha plane, so the two outputs do
            // not overlap.
            SpanToYuv422WithAlpha(span.data(), bytes.data(), bytes.data() + 16, count);
            SpanToYuva444(span.data(), bytes.data(), count);
            SwapBytes16InPlace(bytes.data(), count);
            SwapBytes16(bytes.data() + 16, bytes.data(), count);
            for (const cRGBAPixel& p : span) {
                ASSERT_EQ(p, (cRGBAPixel{10, 20, 30, 40}));
            }
            for (uint8_t b : bytes) {
                ASSERT_EQ(b, 0x5A);
            }
        }
    }
}

TEST_F(PixelConversion, LumaChromaKernelsExactValues) {
    struct tCase {
        cRGBAPixel first;
        cRGBAPixel second;
        uint8_t packed[4]; // Cb, Y0, Cr, Y1
    };
    // The pair's chroma comes from its first pixel alone, not from an average. In the second row
    // red is followed by green, yet Cb 90 and Cr 240 are those of red; green contributes just its
    // luma, 144.
    const std::vector<tCase> cases = {
        {{255, 255, 255, 255}, {0, 0, 0, 255}, {128, 235, 128, 16}},
        {{0, 0, 255, 255}, {0, 255, 0, 255}, {90, 81, 240, 144}},
        {{255, 0, 0, 255}, {128, 128, 128, 255}, {240, 41, 110, 126}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.second);
        const cRGBAPixel pair[2] = {c.first, c.second};
        // Count 3 rounds down to one pair, which fills four bytes. The two 0x77 bytes must
        // survive, and pair has no third element to read.
        uint8_t row[6] = {0, 0, 0, 0, 0x77, 0x77};
        BgraToYuv422(row, pair, 3);
        EXPECT_EQ(std::vector<uint8_t>(row, row + 6),
                  std::vector<uint8_t>({c.packed[0], c.packed[1], c.packed[2], c.packed[3], 0x77, 0x77}));
        uint8_t row444[8];
        // Alpha 99 must be copied through without touching the colour: Cb, Y and Cr are expected
        // to equal those of the opaque pixel.
        const cRGBAPixel translucent[2] = {{c.first.b, c.first.g, c.first.r, 99}, c.second};
        BgraToYuva444(row444, translucent, 2);
        EXPECT_EQ(row444[0], c.packed[0]);
        EXPECT_EQ(row444[1], c.packed[1]);
        EXPECT_EQ(row444[2], c.packed[2]);
        EXPECT_EQ(row444[3], 99);
        // In this format the second pixel has chroma of its own in bytes 4 and 6. The table holds
        // no value for it, so just its luma and alpha are compared.
        EXPECT_EQ(row444[5], c.packed[3]);
        EXPECT_EQ(row444[7], 255);
    }
    // Studio white and black come back exactly.
    const uint8_t row[4] = {128, 235, 128, 16};
    // Three pixels are asked for but the row holds one pair, so the third must keep its ones.
    cRGBAPixel out[3] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    Yuv422ToBgra(out, row, 3);
    EXPECT_EQ(out[0], (cRGBAPixel{255, 255, 255, 255}));
    EXPECT_EQ(out[1], (cRGBAPixel{0, 0, 0, 255}));
    EXPECT_EQ(out[2], (cRGBAPixel{1, 1, 1, 1}));
    // Out-of-range chroma clamps.
    const uint8_t extreme[4] = {255, 255, 255, 0};
    Yuv422ToBgra(out, extreme, 2);
    EXPECT_EQ(out[0], (cRGBAPixel{255, 125, 255, 255}));
    EXPECT_EQ(out[1], (cRGBAPixel{237, 0, 184, 255}));
}

// Every (Y, Cb) pair with a spread of Cr, at odd counts: the vector twin gives the plain routine's bytes.
TEST_F(PixelConversion, Yuv422UnpackTwinsGiveTheSameBytes) {
    std::vector<uint8_t> packed;
    // The step of 17 gives 16 values of Cr and includes both ends, 0 and 255.
    for (int cr = 0; cr < 256; cr += 17) {
        for (int cb = 0; cb < 256; ++cb) {
            for (int y = 0; y < 256; y += 2) {
                // Each group carries the lumas y and y + 1, so stepping y by 2 still covers all
                // 256 of them.
                packed.insert(packed.end(), {uint8_t(cb), uint8_t(y), uint8_t(cr), uint8_t(y + 1)});
            }
        }
    }
    for (int32_t trim : {0, 1, 2, 3, 5, 8, 12}) {
        // Two packed bytes make one pixel. An odd trim leaves an odd last pixel, which both paths
        // must leave alone.
        const int32_t count = int32_t(packed.size() / 2) - trim;
        // Comparing whole vectors also compares the untouched odd pixel and the guard at index
        // count.
        std::vector<cRGBAPixel> plain(size_t(count) + 1, cRGBAPixel{1, 2, 3, 4});
        std::vector<cRGBAPixel> vector = plain;
        nOS::SetUseSSE(false);
        Yuv422ToBgra(plain.data(), packed.data(), count);
        nOS::SetUseSSE(true);
        Yuv422ToBgra(vector.data(), packed.data(), count);
        ASSERT_EQ(plain, vector) << trim;
        // Each width of vector group alone.
        const struct {
            // A group kernel converts as many full groups as fit and returns the number of pixels
            // done; the remainder is left to the caller.
            int32_t (*groups)(cRGBAPixel*, const uint8_t*, int32_t);
            int32_t width;
            bool present;
        } widths[] = {{&Yuv422ToBgraSse41, 4, true},
                      {&Yuv422ToBgraAvx2, 8, YuvKernelsHaveAvx2()},
                      {&Yuv422ToBgraAvx512, 16, YuvKernelsHaveAvx512()}};
        for (const auto& [groups, width, present] : widths) {
            // Running a kernel on a processor without its instructions would crash the test, so
            // absent widths are skipped.
            if (!present) {
                continue;
            }
            std::vector<cRGBAPixel> alone(plain.size(), cRGBAPixel{1, 2, 3, 4});
            const int32_t done = groups(alone.data(), packed.data(), count);
            // The widths are powers of two, so the mask rounds down to a multiple. With trim 5 the
            // count is 1048571: groups of four finish 1048568 pixels and groups of sixteen
            // 1048560.
            ASSERT_EQ(done, count & ~(width - 1));
            ASSERT_EQ(std::memcmp(alone.data(), plain.data(), size_t(done) * 4), 0) << trim;
            // done is at most count and the vector holds count + 1 pixels, so this index exists
            // even when nothing is left over.
            ASSERT_EQ(alone[size_t(done)], (cRGBAPixel{1, 2, 3, 4}));
        }
    }
}

// Every colour byte in each channel against a spread of the others, at odd counts: same bytes from both twins.
TEST_F(PixelConversion, Yuv422PackTwinsGiveTheSameBytes) {
    std::vector<cRGBAPixel> pixels;
    for (int r = 0; r < 256; r += 5) {
        for (int g = 0; g < 256; g += 3) {
            for (int b = 0; b < 256; ++b) {
                // Alpha varies with the colour although 4:2:2 has no place for it, so a twin that
                // let alpha leak into the result would stand out.
                pixels.push_back(cRGBAPixel{uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(b ^ g)});
            }
        }
    }
    for (int32_t trim : {0, 1, 2, 3, 6, 16, 24}) {
        const int32_t count = int32_t(pixels.size()) - trim;
        // Sized for the full set plus four bytes, so there is a tail of 0xEE at every trim and the
        // whole-vector comparison checks that neither path writes into it.
        std::vector<uint8_t> plain(pixels.size() * 2 + 4, 0xEE);
        std::vector<uint8_t> vector = plain;
        nOS::SetUseSSE(false);
        SpanToYuv422(pixels.data(), plain.data(), count);
        nOS::SetUseSSE(true);
        SpanToYuv422(pixels.data(), vector.data(), count);
        ASSERT_EQ(plain, vector) << trim;
        // Each width of vector group alone.
        const struct {
            int32_t (*groups)(uint8_t*, const cRGBAPixel*, int32_t);
            int32_t width;
            bool present;
        } widths[] = {{&BgraToYuv422Sse41, 8, true},
                      {&BgraToYuv422Avx2, 16, YuvKernelsHaveAvx2()},
                      {&BgraToYuv422Avx512, 32, YuvKernelsHaveAvx512()}};
        for (const auto& [groups, width, present] : widths) {
            if (!present) {
                continue;
            }
            std::vector<uint8_t> alone(plain.size(), 0xEE);
            const int32_t done = groups(alone.data(), pixels.data(), count);
            ASSERT_EQ(done, count & ~(width - 1));
            ASSERT_EQ(std::memcmp(alone.data(), plain.data(), size_t(done) * 2), 0) << trim;
            // A packed pixel takes two bytes, so this is the first byte after the finished groups.
            ASSERT_EQ(alone[size_t(done) * 2], 0xEE);
        }
    }
}

// Pairs of equal opaque pixels go to 4:2:2 and back within the fixed-point error.
TEST_F(PixelConversion, Yuv422RoundTripOfOpaquePairs) {
    std::vector<cRGBAPixel> pixels;
    for (int b = 0; b < 256; b += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int r = 0; r < 256; r += 15) {
                pixels.push_back(cRGBAPixel{uint8_t(b), uint8_t(g), uint8_t(r), 255});
                // The pair must be equal because its two pixels share one chroma sample; a
                // different second pixel would come back with the colour of the first.
                pixels.push_back(pixels.back());
            }
        }
    }
    const int32_t count = int32_t(pixels.size());
    std::vector<uint8_t> packed(size_t(count) * 2);
    SpanToYuv422(pixels.data(), packed.data(), count);
    std::vector<cRGBAPixel> back(pixels.size());
    // Without an alpha plane the pixels come back opaque, which matches the 255 they started with,
    // so the loop can include the alpha byte.
    Yuv422ToSpan(packed.data(), nullptr, back.data(), count);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* a = &pixels[i].b;
        const uint8_t* b = &back[i].b;
        for (int k = 0; k < 4; ++k) {
            ASSERT_LE(std::abs(a[k] - b[k]), 2) << pixels[i] << " -> " << back[i];
        }
    }
}

TEST_F(PixelConversion, Yuv422WithAlphaPlane) {
    for (bool sse : {false, true}) {
        nOS::SetUseSSE(sse);
        SCOPED_TRACE(testing::Message() << "sse " << sse);
        // Premultiplied source, odd count: the last pixel is not packed.
        const std::vector<cRGBAPixel> source = {
            {128, 64, 0, 128}, {128, 64, 0, 128}, {0, 0, 0, 0}, {0, 0, 0, 0}, {10, 20, 30, 255}};
        // Four packed pixels use eight bytes, which makes packed[8] the first that must stay 0xEE.
        // The alpha plane follows the same rounded-down count, so its fifth entry stays too.
        std::vector<uint8_t> packed(12, 0xEE);
        std::vector<uint8_t> alpha(6, 0xEE);
        SpanToYuv422WithAlpha(source.data(), packed.data(), alpha.data(), 5);
        EXPECT_EQ(alpha, std::vector<uint8_t>({128, 128, 0, 0, 0xEE, 0xEE}));
        EXPECT_EQ(packed[8], 0xEE);
        // The colour went out straight: unpacking with the plane restores the premultiplied pixels closely.
        std::vector<cRGBAPixel> back(5, cRGBAPixel{1, 2, 3, 4});
        // Packing wrote no alpha for the fifth pixel, so one is set by hand. Unpacking reads the
        // plane for every pixel below count, the odd one included.
        alpha[4] = 100;
        Yuv422ToSpan(packed.data(), alpha.data(), back.data(), 5);
        for (int i = 0; i < 4; ++i) {
            const uint8_t* a = &source[size_t(i)].b;
            const uint8_t* b = &back[size_t(i)].b;
            for (int k = 0; k < 4; ++k) {
                EXPECT_LE(std::abs(a[k] - b[k]), 2) << i;
            }
        }
        // The odd last pixel keeps its colour but takes the plane's alpha and is premultiplied.
        cRGBAPixel last = {1, 2, 3, 100};
        PremultiplySpanPlain(&last, &last, 1);
        EXPECT_EQ(back[4], last);

        // Without a plane: as SpanToYuv422, opaque unpacking.
        std::vector<uint8_t> plain(8), withNull(8);
        SpanToYuv422(source.data(), plain.data(), 4);
        SpanToYuv422WithAlpha(source.data(), withNull.data(), nullptr, 4);
        EXPECT_EQ(plain, withNull);
        std::vector<cRGBAPixel> opaque(4);
        Yuv422ToSpan(plain.data(), nullptr, opaque.data(), 4);
        for (const cRGBAPixel& p : opaque) {
            EXPECT_EQ(p.a, 255);
        }
    }
    // Longer than the scratch row.
    std::vector<cRGBAPixel> wide(1500, cRGBAPixel{50, 60, 70, 200});
    std::vector<uint8_t> packed(3000), alpha(1500);
    SpanToYuv422WithAlpha(wide.data(), packed.data(), alpha.data(), 1500);
    std::vector<cRGBAPixel> back(1500);
    Yuv422ToSpan(packed.data(), alpha.data(), back.data(), 1500);
    EXPECT_EQ(back[0], back[1499]);
    EXPECT_LE(std::abs(back[1499].r - 70), 2);
}

// With an alpha plane, every twin gives the bytes of the plain sequence: unpack opaque, store each alpha, premultiply.
TEST_F(PixelConversion, Yuv422WithAlphaPlaneTwinsGiveTheSameBytes) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(77);
    std::vector<uint8_t> packed(2100), alpha(1050);
    for (uint8_t& b : packed) {
        b = uint8_t(random());
    }
    for (size_t i = 0; i < alpha.size(); ++i) {
        // Fully transparent and fully opaque pixels are forced in because random bytes seldom hit
        // them. The period of 5 shares no factor with 8 or 16, so over the row both extremes reach
        // every lane.
        alpha[i] = i % 5 == 0 ? 0 : (i % 5 == 1 ? 255 : uint8_t(random()));
    }
    // Count 1 has no pair at all: no colour is unpacked, the pixel takes alpha[0], which is 0, and
    // premultiplying clears it to zeros.
    for (int32_t count : {1, 9, 16, 23, 31, 40, 1049}) {
        SCOPED_TRACE(testing::Message() << "count " << count);
        std::vector<cRGBAPixel> expected(size_t(count) + 1, cRGBAPixel{9, 8, 7, 6});
        nOS::SetUseSSE(false);
        Yuv422ToBgra(expected.data(), packed.data(), count);
        for (int32_t i = 0; i < count; ++i) {
            // Alpha must be stored after unpacking, since Yuv422ToBgra sets it to 255 in the
            // pixels it writes, and before premultiplying, which needs it.
            expected[size_t(i)].a = alpha[size_t(i)];
        }
        PremultiplySpanPlain(expected.data(), expected.data(), count);
        for (bool sse : {false, true}) {
            nOS::SetUseSSE(sse);
            std::vector<cRGBAPixel> out(size_t(count) + 1, cRGBAPixel{9, 8, 7, 6});
            Yuv422ToSpan(packed.data(), alpha.data(), out.data(), count);
            EXPECT_EQ(out, expected) << "sse " << sse;
        }
        // Each width of vector group alone, with nothing written past its groups.
        const struct {
            int32_t (*groups)(cRGBAPixel*, const uint8_t*, const uint8_t*, int32_t);
            int32_t width;
            bool present;
        } widths[] = {{&Yuv422ToPremultipliedBgraAvx2, 8, YuvKernelsHaveAvx2()},
                      {&Yuv422ToPremultipliedBgraAvx512, 16, YuvKernelsHaveAvx512()}};
        for (const auto& [groups, width, present] : widths) {
            if (!present) {
                continue;
            }
            std::vector<cRGBAPixel> alone(expected.size(), cRGBAPixel{9, 8, 7, 6});
            const int32_t done = groups(alone.data(), packed.data(), alpha.data(), count);
            // Counts below the width give 0 here. The comparison is then empty and the next check
            // demands that the very first pixel is untouched.
            ASSERT_EQ(done, count & ~(width - 1));
            EXPECT_EQ(std::memcmp(alone.data(), expected.data(), size_t(done) * 4), 0) << "width " << width;
            EXPECT_EQ(alone[size_t(done)], (cRGBAPixel{9, 8, 7, 6})) << "width " << width;
        }
    }
}

TEST_F(PixelConversion, SwapBytes16TwinsAndCounts) {
    struct tCase {
        int32_t count;
        int32_t swappedBytes;
    };
    // The count is in 16-bit units but whole 32-bit words are converted, so an odd unit is
    // dropped: 19 gives 9 words, or 36 bytes.
    const std::vector<tCase> cases = {{1, 0}, {2, 4}, {3, 4}, {8, 16}, {9, 16}, {19, 36}, {40, 80}};
    for (bool sse : {false, true}) {
        nOS::SetUseSSE(sse);
        for (const tCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "sse " << sse << " count " << c.count);
            std::vector<uint8_t> original(100);
            for (size_t i = 0; i < original.size(); ++i) {
                // Every byte holds its own index, so a misplaced one tells where it came from.
                original[i] = uint8_t(i);
            }
            std::vector<uint8_t> expected = original;
            // The +1 and +2 follow the one-byte offset of the row. For count 2, bytes 1, 2, 3, 4
            // become 2, 1, 4, 3 and byte 0 stays.
            for (int32_t i = 0; i + 1 < c.swappedBytes; i += 2) {
                std::swap(expected[size_t(i) + 1], expected[size_t(i) + 2]);
            }
            // Offset by one byte: rows need not be aligned.
            std::vector<uint8_t> inPlace = original;
            SwapBytes16InPlace(inPlace.data() + 1, c.count);
            EXPECT_EQ(inPlace, expected);
            // The destination starts as a copy of the source, so bytes outside the converted part
            // match expected as long as they are not written.
            std::vector<uint8_t> copied = original;
            SwapBytes16(copied.data() + 1, original.data() + 1, c.count);
            EXPECT_EQ(copied, expected);
            std::vector<uint8_t> same = original;
            SwapBytes16(same.data() + 1, same.data() + 1, c.count);
            EXPECT_EQ(same, expected);
        }
    }
}

TEST_F(PixelConversion, OpaqueAndClampHelpers) {
    // Colour 200 over alpha 100 is cut to 100, and alpha 0 brings all colour down to 0.
    // MakeSpanOpaque works the other way: {255, 255, 255, 0} keeps its colour and just gains alpha
    // 255.
    const std::vector<cRGBAPixel> source = {{10, 200, 30, 100}, {0, 0, 0, 0}, {255, 255, 255, 0}, {5, 6, 7, 255}};
    std::vector<cRGBAPixel> clamped(4);
    ClampColorToAlpha(source.data(), clamped.data(), 4);
    EXPECT_EQ(clamped, (std::vector<cRGBAPixel>{{10, 100, 30, 100}, {0, 0, 0, 0}, {0, 0, 0, 0}, {5, 6, 7, 255}}));
    std::vector<cRGBAPixel> opaque = source;
    MakeSpanOpaque(opaque.data(), 3);
    EXPECT_EQ(opaque,
              (std::vector<cRGBAPixel>{{10, 200, 30, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}, {5, 6, 7, 255}}));
}

} // namespace
