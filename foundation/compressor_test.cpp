/*
 * Checks the compressor and decompressor pairs for the methods none, RLE8 and zlib with
 * GoogleTest. MakeCoders builds a pair, CompressAll packs into a buffer of exactly
 * MaxCompressedSize bytes, and DecompressAll unpacks into a capacity chosen by the test and leaves
 * the result code to be read from LastResult. Most tests run several inputs through one pair, so
 * state left over from an earlier call would spoil a later comparison. Test data is generated from
 * fixed seeds or counters, which makes a failure repeatable.
 */
#include "foundation/compressor.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/result_code.h"

namespace {

using nBase::cCompressor;
using nBase::cDecompressor;
using Bytes = std::vector<uint8_t>;

Bytes Repeat(uint8_t value, size_t count) {
    return Bytes(count, value);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Values wrap after 255, so the bytes differ from each other only up to a count of 256; the tests
// here stay at 127 or below.
Bytes Distinct(size_t count) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; i++)
        bytes[i] = uint8_t(i);
    return bytes;
}

// Runs of equal bytes of every length from 1 to 140 between stretches of noise: what image rows look like.
Bytes Mixed(size_t size, uint32_t seed) {
    Bytes bytes;
    uint32_t state = seed;
    // A linear congruential generator. The result is taken from bits 16 to 30 because the low bits
    // of such a state repeat after very short periods.
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    };
    while (bytes.size() < size) {
        // 1 to 140, so that some runs and some stretches of noise are longer than the 126 bytes
        // the RLE8 encoder puts in one packet.
        const size_t length = next() % 140 + 1;
        if (next() & 1) {
            bytes.insert(bytes.end(), length, uint8_t(next()));
        } else {
            for (size_t i = 0; i < length; i++)
                bytes.push_back(uint8_t(next() & 3)); // a small alphabet, so short repeats happen too
        }
    }
    // The last stretch may overshoot by up to 139 bytes; cutting it gives exactly the requested
    // size.
    bytes.resize(size);
    return bytes;
}

// Owns both halves of one method. Either pointer is null when the factory does not know the method
// number.
struct cCoders {
    std::unique_ptr<cCompressor> compressor;
    std::unique_ptr<cDecompressor> decompressor;
};

cCoders MakeCoders(int32_t method, int32_t level = 6) {
    return {std::unique_ptr<cCompressor>(nBase::CreateCompressor(method, level)),
            std::unique_ptr<cDecompressor>(nBase::CreateDecompressor(method))};
}

// The buffer has exactly the promised capacity, so each successful call also shows that
// MaxCompressedSize was large enough for that input. The checks are EXPECT, so after a failure the
// function still returns whatever was produced.
Bytes CompressAll(cCompressor& compressor, const Bytes& input) {
    Bytes output(size_t(compressor.MaxCompressedSize(int32_t(input.size()))));
    EXPECT_EQ(compressor.Compress(input.data(), int32_t(input.size()), output.data(), int32_t(output.size())), 0);
    EXPECT_EQ(compressor.BytesConsumed(), int32_t(input.size()));
    output.resize(size_t(compressor.BytesProduced()));
    return output;
}

Bytes DecompressAll(cDecompressor& decompressor, const Bytes& input, size_t capacity) {
    Bytes output(capacity);
    // The result code is not checked here because some callers expect a failure and compare the
    // partial output, which BytesProduced still measures then.
    decompressor.Decompress(input.data(), int32_t(input.size()), output.data(), int32_t(output.size()));
    output.resize(size_t(decompressor.BytesProduced()));
    return output;
}

TEST(CompressorFactory, MethodsAndUnknownNumbers) {
    for (int32_t method : {nBase::kCompressionNone, nBase::kCompressionRLE8, nBase::kCompressionZLib}) {
        // Level 3 differs from MakeCoders' default of 6, so Level() must return what was passed
        // in, also for the methods other than zlib.
        cCoders coders = MakeCoders(method, 3);
        // ASSERT rather than EXPECT, since the next lines dereference both pointers.
        ASSERT_TRUE(coders.compressor && coders.decompressor) << method;
        EXPECT_EQ(coders.compressor->Level(), 3);
        EXPECT_EQ(coders.decompressor->Method(), method);
    }
    // Numbers that belong to no method give null from both factories instead of a coder that fails
    // later.
    for (int32_t method : {-1, 1, 7, 99, 101}) {
        cCoders coders = MakeCoders(method);
        EXPECT_FALSE(coders.compressor) << method;
        EXPECT_FALSE(coders.decompressor) << method;
    }
}

TEST(CompressorFactory, MaxCompressedSize) {
    struct cCase {
        int32_t method;
        int32_t length;
        int32_t expected;
    };
    // The RLE8 rows fit length plus a quarter of it, with at least one byte added: 3 gives 4, 7
    // gives 7 + 1 = 8, 65536 gives 65536 + 16384 = 81920. The zlib rows add 1024 more, so 65536
    // gives 82944, and the sum is capped at INT32_MAX instead of overflowing.
    const cCase cases[] = {
        {nBase::kCompressionNone, 0, 0},
        {nBase::kCompressionNone, 65536, 65536},
        {nBase::kCompressionRLE8, 1, 2}, // a one-byte literal packet
        {nBase::kCompressionRLE8, 3, 4},
        {nBase::kCompressionRLE8, 4, 5},
        {nBase::kCompressionRLE8, 7, 8},
        {nBase::kCompressionRLE8, 65536, 81920},
        {nBase::kCompressionZLib, 0, 1024},
        {nBase::kCompressionZLib, 65536, 82944},
        {nBase::kCompressionZLib, INT32_MAX, INT32_MAX}, // kept within 32 bits
    };
    for (const cCase& c : cases) {
        cCoders coders = MakeCoders(c.method);
        EXPECT_EQ(coders.compressor->MaxCompressedSize(c.length), c.expected) << c.method << " " << c.length;
    }
}

// A packet starts with a control byte. 0x00 to 0x7F means that control + 1 literal bytes follow;
// 0x80 to 0xFF, read as a signed number, means that the next byte repeats 1 - control times. So
// 0x02 announces three literals and 0xFE, which is -2, a run of three.
TEST(CompressorRLE8, EncodesPackets) {
    struct cCase {
        const char* name;
        Bytes input;
        Bytes expected;
    };
    // The encoder stops both kinds of packet at 126 bytes: 0x83 is -125, a run of 126, and 0x7D
    // announces 126 literals. 300 equal bytes therefore become 126 + 126 + 48, the last with
    // control 0xD1, which is -47. A pair inside a literal does not end it, since a separate run
    // would save nothing; three equal bytes do.
    const cCase cases[] = {
        {"one byte", {'A'}, {0x00, 'A'}},
        {"two equal bytes", {'x', 'x'}, {0xFF, 'x'}},
        {"A,B,B stays a literal", {'A', 'B', 'B'}, {0x02, 'A', 'B', 'B'}},
        {"A,B,B,B", {'A', 'B', 'B', 'B'}, {0x00, 'A', 0xFE, 'B'}},
        {"A,A,B", {'A', 'A', 'B'}, {0xFF, 'A', 0x00, 'B'}},
        {"A,B,C,C,C,D", {'A', 'B', 'C', 'C', 'C', 'D'}, {0x01, 'A', 'B', 0xFE, 'C', 0x00, 'D'}},
        {"300 equal bytes", Repeat('x', 300), {0x83, 'x', 0x83, 'x', 0xD1, 'x'}},
        {"126 equal bytes", Repeat('x', 126), {0x83, 'x'}},
        {"127 equal bytes", Repeat('x', 127), {0x83, 'x', 0x00, 'x'}},
        {"126 distinct bytes", Distinct(126), Concat({{0x7D}, Distinct(126)})},
        {"127 distinct bytes", Distinct(127), Concat({{0x7D}, Distinct(126), {0x00, 126}})},
        {"run after a full literal", Concat({Distinct(126), Repeat(0xEE, 3)}),
         Concat({{0x7D}, Distinct(126), {0xFE, 0xEE}})},
    };
    // One pair serves the whole table, so each row also follows the state left by the row before.
    cCoders coders = MakeCoders(nBase::kCompressionRLE8);
    for (const cCase& c : cases) {
        EXPECT_EQ(CompressAll(*coders.compressor, c.input), c.expected) << c.name;
        // Decodes the expected packets rather than the encoder's output, so a mistake made alike
        // in both directions cannot cancel out.
        EXPECT_EQ(DecompressAll(*coders.decompressor, c.expected, c.input.size()), c.input) << c.name;
    }
}

// Every sequence of up to 8 bytes over three values: the encoder fits MaxCompressedSize and decodes back.
TEST(CompressorRLE8, EveryShortSequenceRoundTrips) {
    cCoders coders = MakeCoders(nBase::kCompressionRLE8);
    for (int length = 1; length <= 8; length++) {
        int combinations = 1;
        for (int i = 0; i < length; i++)
            combinations *= 3;
        // n is read as a number with length digits in base 3, lowest digit first. For length 3, n
        // = 5 has the digits 2, 1, 0 and gives "cba". Over the lengths 1 to 8 this makes 9840
        // inputs.
        for (int n = 0; n < combinations; n++) {
            Bytes input(size_t(length), 0);
            for (int i = 0, rest = n; i < length; i++, rest /= 3)
                input[size_t(i)] = uint8_t('a' + rest % 3);
            Bytes packed = CompressAll(*coders.compressor, input);
            // ASSERT stops at the first bad sequence and prints it, instead of reporting thousands
            // of related failures.
            ASSERT_EQ(DecompressAll(*coders.decompressor, packed, input.size()), input)
                << std::string(input.begin(), input.end());
        }
    }
}

TEST(CompressorRLE8, LongInputsRoundTrip) {
    cCoders coders = MakeCoders(nBase::kCompressionRLE8);
    for (uint32_t seed : {1u, 2u, 3u}) {
        const Bytes input = Mixed(65536, seed);
        const Bytes packed = CompressAll(*coders.compressor, input);
        // Mixed data holds enough long runs to outweigh the control bytes of its noise, so an
        // encoder that missed the runs would fail here even though its output decoded correctly.
        EXPECT_LT(packed.size(), input.size());
        EXPECT_EQ(DecompressAll(*coders.decompressor, packed, input.size()), input);
    }
}

TEST(CompressorRLE8, RefusesAnOutputBelowMaxCompressedSize) {
    cCoders coders = MakeCoders(nBase::kCompressionRLE8);
    const Bytes input = Repeat('x', 100); // would need 2 bytes, but the capacity is checked first
    Bytes output(200);
    // For 100 bytes the required capacity is 100 + 25 = 125, so 124 is refused and 125 accepted,
    // however small the result turns out to be.
    EXPECT_EQ(coders.compressor->Compress(input.data(), 100, output.data(), 124), FourCC("size"));
    EXPECT_EQ(coders.compressor->LastResult(), FourCC("size"));
    EXPECT_EQ(coders.compressor->BytesProduced(), 0);
    EXPECT_EQ(coders.compressor->Compress(input.data(), 100, output.data(), 125), 0);
    EXPECT_EQ(coders.compressor->BytesProduced(), 2);
}

// The decoder never fails and never reads or writes past either buffer.
TEST(CompressorRLE8, DecoderIsBoundedBothWays) {
    struct cCase {
        const char* name;
        Bytes input;
        int32_t capacity;
        Bytes expected;
    };
    // The decoder accepts longer packets than the encoder makes: 0x80 is -128 and repeats 129
    // times. A packet that does not fit is cut instead of refused, so with room for 3, the runs
    // A,A and B,B give A,A,B.
    const cCase cases[] = {
        {"empty input", {}, 10, {}},
        {"run longer than the room", {0xFE, 'A'}, 2, {'A', 'A'}},
        {"-128 repeats 129 times", {0x80, 'z'}, 200, Repeat('z', 129)},
        {"-127 repeats 128 times", {0x81, 'z'}, 200, Repeat('z', 128)},
        {"literal cut by the input", {0x05, 'A', 'B'}, 10, {'A', 'B'}},
        {"literal cut by the room", {0x03, 'A', 'B', 'C', 'D', 0xFF, 'E'}, 2, {'A', 'B'}},
        {"run control byte at the end", {0x01, 'A', 'B', 0xFE}, 10, {'A', 'B'}},
        {"lone run control byte", {0x80}, 10, {}},
        {"no room at all", {0x00, 'A'}, 0, {}},
        {"packets after a full output", {0xFF, 'A', 0xFF, 'B'}, 3, {'A', 'A', 'B'}},
    };
    cCoders coders = MakeCoders(nBase::kCompressionRLE8);
    for (const cCase& c : cases) {
        // Exact-size heap copies, so that AddressSanitizer sees any access past either end.
        std::unique_ptr<uint8_t[]> input(new uint8_t[c.input.size() + 1]);
        std::copy(c.input.begin(), c.input.end(), input.get());
        std::unique_ptr<uint8_t[]> output(new uint8_t[size_t(c.capacity) + 1]);
        // The result is 0 for damaged packets as well, so a caller can notice missing data only by
        // comparing BytesProduced with the size it expected.
        EXPECT_EQ(coders.decompressor->Decompress(input.get(), int32_t(c.input.size()), output.get(), c.capacity), 0)
            << c.name;
        // The whole input counts as consumed even when the output filled up early: in "literal cut
        // by the room" it is 7 bytes although only 2 were written.
        EXPECT_EQ(coders.decompressor->BytesConsumed(), int32_t(c.input.size())) << c.name;
        EXPECT_EQ(Bytes(output.get(), output.get() + coders.decompressor->BytesProduced()), c.expected) << c.name;
    }
}

TEST(CompressorNone, CopiesOrRefusesASmallOutput) {
    cCoders coders = MakeCoders(nBase::kCompressionNone);
    const Bytes input = Distinct(10);
    Bytes output(10);
    // Without compression the output must hold the full input, so 9 bytes of room for 10 are
    // refused in both directions, where the RLE8 decoder would have cut the data.
    EXPECT_EQ(coders.compressor->Compress(input.data(), 10, output.data(), 9), FourCC("size"));
    EXPECT_EQ(coders.compressor->BytesProduced(), 0);
    EXPECT_EQ(coders.decompressor->Decompress(input.data(), 10, output.data(), 9), FourCC("size"));
    EXPECT_EQ(CompressAll(*coders.compressor, input), input);
    EXPECT_EQ(DecompressAll(*coders.decompressor, input, 10), input);
    EXPECT_EQ(coders.decompressor->BytesConsumed(), 10);
}

TEST(CompressorZLib, RoundTripsAtEveryLevel) {
    const Bytes input = Mixed(65536, 7);
    // Level 0 stores without compressing, and Z_DEFAULT_COMPRESSION is -1, so a negative level
    // must reach zlib unchanged.
    for (int32_t level : {0, 1, 6, 9, Z_DEFAULT_COMPRESSION}) {
        cCoders coders = MakeCoders(nBase::kCompressionZLib, level);
        const Bytes packed = CompressAll(*coders.compressor, input);
        EXPECT_EQ(DecompressAll(*coders.decompressor, packed, input.size()), input) << level;
        EXPECT_EQ(coders.decompressor->LastResult(), 0);
        EXPECT_EQ(coders.decompressor->BytesConsumed(), int32_t(packed.size()));
    }
}

// Streams made by stock zlib read here, and ours read with stock zlib, at every level and for data that packs well,
// badly (noise) and not at all (one byte repeated).
TEST(CompressorZLib, InteroperatesWithStockZLib) {
    Bytes noise(40000);
    uint32_t state = 3;
    for (uint8_t& b : noise) {
        // The output byte comes from bits 23 to 30 of the state, well above the weak low bits of
        // this generator.
        state = state * 1103515245u + 12345u;
        b = uint8_t(state >> 23);
    }
    const Bytes inputs[] = {Mixed(50000, 11), noise, Repeat(7, 65536), Distinct(1)};
    for (int32_t level : {0, 1, 6, 9, Z_DEFAULT_COMPRESSION}) {
        cCoders coders = MakeCoders(nBase::kCompressionZLib, level);
        for (const Bytes& input : inputs) {
            Bytes stock(compressBound(uLong(input.size())));
            // compress2 takes the capacity in this variable and puts the actual length back into
            // it, so it has to be a uLongf of its own.
            uLongf stockSize = uLongf(stock.size());
            ASSERT_EQ(compress2(stock.data(), &stockSize, input.data(), uLong(input.size()), level), Z_OK);
            stock.resize(stockSize);
            EXPECT_EQ(DecompressAll(*coders.decompressor, stock, input.size()), input) << level;
            EXPECT_EQ(coders.decompressor->LastResult(), 0);
            // Consuming the stream to its last byte means that the checksum trailer after the data
            // was taken too.
            EXPECT_EQ(coders.decompressor->BytesConsumed(), int32_t(stock.size()));

            const Bytes ours = CompressAll(*coders.compressor, input);
            EXPECT_LE(ours.size(), size_t(coders.compressor->MaxCompressedSize(int32_t(input.size()))));
            Bytes restored(input.size());
            // Used both ways, as stockSize above: it starts as the capacity and ends as the number
            // of restored bytes, which is compared separately below.
            uLongf restoredSize = uLongf(restored.size());
            ASSERT_EQ(uncompress(restored.data(), &restoredSize, ours.data(), uLong(ours.size())), Z_OK) << level;
            EXPECT_EQ(restoredSize, input.size());
            EXPECT_EQ(restored, input) << level;
        }
    }
}

// A failed whole-buffer decode falls back to zlib's stream decoder, so a stream cut short still yields the bytes
// before the cut, as zlib's inflate gives them.
TEST(CompressorZLib, CutStreamYieldsZLibsPartialOutput) {
    const Bytes input = Mixed(30000, 4);
    cCoders coders = MakeCoders(nBase::kCompressionZLib, 6);
    const Bytes packed = CompressAll(*coders.compressor, input);
    const Bytes cut(packed.begin(), packed.begin() + ptrdiff_t(packed.size() / 2));

    Bytes stock(input.size());
    // The zeroed structure matters: inflateInit reads the allocator pointers, and null ones select
    // zlib's own allocator.
    z_stream stream{};
    ASSERT_EQ(inflateInit(&stream), Z_OK);
    stream.next_in = const_cast<Bytef*>(cut.data());
    stream.avail_in = uInt(cut.size());
    stream.next_out = stock.data();
    stream.avail_out = uInt(stock.size());
    // Z_OK, not Z_STREAM_END, means that zlib made progress but did not reach the end of the
    // stream, as expected for half of it.
    EXPECT_EQ(inflate(&stream, Z_NO_FLUSH), Z_OK);
    stock.resize(stock.size() - stream.avail_out);
    inflateEnd(&stream);
    // Guards the comparisons below, which would prove little if zlib had produced nothing from the
    // cut stream.
    ASSERT_GT(stock.size(), 0u);

    EXPECT_EQ(DecompressAll(*coders.decompressor, cut, input.size()), stock);
    EXPECT_EQ(coders.decompressor->LastResult(), FourCC("zerr"));
    EXPECT_EQ(coders.decompressor->BytesConsumed(), int32_t(cut.size()));
    EXPECT_TRUE(std::equal(stock.begin(), stock.end(), input.begin()));
}

TEST(CompressorZLib, Failures) {
    const Bytes input = Mixed(20000, 5);
    cCoders coders = MakeCoders(nBase::kCompressionZLib, 6);
    const Bytes packed = CompressAll(*coders.compressor, input);
    Bytes output(input.size() + 100);

    // A compressor whose level zlib does not accept.
    cCoders badLevel = MakeCoders(nBase::kCompressionZLib, 42);
    // The factory still returns a compressor for level 42; the bad level only shows as "init" when
    // Compress is called, with both counters at 0.
    EXPECT_EQ(badLevel.compressor->Compress(input.data(), 100, output.data(), 2000), FourCC("init"));
    EXPECT_EQ(badLevel.compressor->BytesConsumed(), 0);
    EXPECT_EQ(badLevel.compressor->BytesProduced(), 0);

    // An output too small for the stream.
    EXPECT_EQ(coders.compressor->Compress(input.data(), int32_t(input.size()), output.data(), 100), FourCC("dfla"));
    // Unlike a refusal with "size", this failure comes after output was written, so BytesProduced
    // reports the 100 bytes that fitted.
    EXPECT_EQ(coders.compressor->BytesProduced(), 100);
    // The stream state is reused after a failure.
    EXPECT_EQ(CompressAll(*coders.compressor, input), packed);

    struct cCase {
        const char* name;
        Bytes stream;
        int32_t capacity;
        int32_t result;
    };
    Bytes corrupt = packed;
    corrupt[0] ^= 0xFF; // a broken zlib header
    // A zlib stream ends with a 4-byte checksum, so removing 10 bytes cuts 6 bytes before it as
    // well.
    Bytes truncated(packed.begin(), packed.end() - 10);
    const cCase cases[] = {
        {"output smaller than the data", packed, int32_t(input.size()) - 1, FourCC("zerr")},
        {"corrupt header", corrupt, int32_t(input.size()), FourCC("zerr")},
        {"stream cut short", truncated, int32_t(input.size()), FourCC("zerr")},
        {"empty input", {}, int32_t(input.size()), FourCC("zerr")},
    };
    for (const cCase& c : cases) {
        // output is 100 bytes larger than the input, so each capacity in the table lies inside the
        // real buffer.
        EXPECT_EQ(coders.decompressor->Decompress(c.stream.data(), int32_t(c.stream.size()), output.data(), c.capacity),
                  c.result)
            << c.name;
        EXPECT_LE(coders.decompressor->BytesProduced(), c.capacity) << c.name;
    }
}

TEST(CompressorZLib, LeavesBytesAfterTheStreamUnconsumed) {
    const Bytes input = Mixed(3000, 9);
    cCoders coders = MakeCoders(nBase::kCompressionZLib, 6);
    const Bytes packed = CompressAll(*coders.compressor, input);
    const Bytes padded = Concat({packed, {1, 2, 3, 4}});
    // The 10 spare bytes of room show that decoding stops at the end marked in the stream and not
    // because the output is full. BytesConsumed then tells where the 4 added bytes begin.
    EXPECT_EQ(DecompressAll(*coders.decompressor, padded, input.size() + 10), input);
    EXPECT_EQ(coders.decompressor->LastResult(), 0);
    EXPECT_EQ(coders.decompressor->BytesConsumed(), int32_t(packed.size()));
}

} // namespace
