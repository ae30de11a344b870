/*
 * Checks the shared image routines, mostly by running tables of small inputs and comparing with
 * results worked out by hand; the encoder and the chunky-to-planar split also get pseudo-random
 * data from fixed seeds. Output buffers are often filled with 0xEE first, so a byte that should
 * stay untouched shows when it is written. The ILBM tests build a whole file in memory: chunks are
 * appended one after another, Form puts the header in front, and the parser decodes into an image
 * created with the size given in the bitmap header. Warnings are collected by a capture object
 * that must exist before the call under test, and the ILBM fixture sets and restores the global
 * alpha load mode.
 */
#include "image/codec_helpers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/wide_string.h"
#include "image/alpha_load_mode.h"
#include "image/internal/codec_test_support.h"
#include "image/rgba_block.h"

namespace {

// Each value keeps its low eight bits. Negative run counts are therefore written in unsigned form
// in the tables: 0xFD is -3, which stands for 1 + 3 = 4 copies.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) {
        out.push_back(uint8_t(v));
    }
    return out;
}

std::vector<uint8_t> Encode(const std::vector<uint8_t>& row) {
    // The buffer is at least one byte larger than the documented bound, and an empty row still
    // gets two bytes. For 130 bytes it holds 130 + 1 + 2 = 133, while the bound is 132.
    std::vector<uint8_t> out(row.size() + row.size() / 126 + 2, 0xEE);
    const int32_t written = PackBitsEncodeRow(row.data(), out.data(), int32_t(row.size()));
    // Cuts off the unused tail, so that comparing vectors also checks the returned length.
    out.resize(size_t(written));
    return out;
}

// Neighbouring values differ, even where the byte wraps from 255 to 0, so the encoder finds no run
// in the result.
std::vector<uint8_t> Sequence(int32_t count) {
    std::vector<uint8_t> out;
    for (int32_t i = 0; i < count; ++i) {
        out.push_back(uint8_t(i));
    }
    return out;
}

// The first argument is taken by value because it is extended and returned; the caller's vector
// stays as it was.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// --- PackBits ---

TEST(PackBitsEncodeTest, WritesKnownRuns) {
    struct cCase {
        const char* what;
        std::vector<uint8_t> row;
        std::vector<uint8_t> expected;
    };
    // 0x83 is -125, a run of 126, and 0xB7 is -73, a run of 74; together they give the 200 equal
    // bytes. Among literals, 1 2 2 3 takes five bytes as one literal run, but would take six if
    // the pair were split off (0 1, 0xFF 2, 0 3).
    const std::vector<cCase> cases = {
        {"empty", {}, {}},
        {"single byte", Bytes({7}), Bytes({0, 7})},
        {"pair is a run", Bytes({7, 7}), Bytes({0xFF, 7})},
        {"literal then run of three", Bytes({1, 2, 2, 2}), Bytes({0, 1, 0xFE, 2})},
        {"pair inside a literal stays literal", Bytes({1, 2, 2, 3}), Bytes({3, 1, 2, 2, 3})},
        {"run then literal", Bytes({5, 5, 5, 1, 2}), Bytes({0xFE, 5, 1, 1, 2})},
        {"200 equal: runs of 126 and 74", std::vector<uint8_t>(200, 9), Bytes({0x83, 9, 0xB7, 9})},
        {"130 distinct: literals of 126 and 4", Sequence(130),
         Concat(Concat(Bytes({125}), Sequence(126)), Bytes({3, 126, 127, 128, 129}))},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Encode(c.row), c.expected) << c.what;
    }
}

// Random rows with runs of every length: the packed form decodes back, keeps its runs within 126 bytes, never writes
// -128 and stays within the documented bound.
TEST(PackBitsEncodeTest, RandomRowsRoundTripWithinLimits) {
    // The fixed seed gives the same rows on each execution, so a reported trial number can be
    // reproduced.
    std::mt19937 random(11);
    for (int32_t trial = 0; trial < 300; ++trial) {
        std::vector<uint8_t> row;
        const int32_t length = int32_t(random() % 700) + 1;
        while (int32_t(row.size()) < length) {
            // With only four values, separately drawn neighbours are often equal, which adds short
            // runs next to the long ones drawn below.
            const uint8_t value = uint8_t(random() % 4);
            // About one draw in three asks for a run of 1 to 300 bytes, enough to cross the
            // 126-byte limit twice; the others add a single byte.
            const int32_t run = random() % 3 == 0 ? int32_t(random() % 300) + 1 : 1;
            // The run is cut to the space left, so the row ends at exactly the chosen length.
            row.insert(row.end(), size_t(std::min<int32_t>(run, length - int32_t(row.size()))), value);
        }
        const std::vector<uint8_t> packed = Encode(row);
        ASSERT_LE(packed.size(), row.size() + (row.size() + 125) / 126);
        // Walks the packed bytes from count to count. The step depends on the kind of run, so it
        // is made in the body and not in the loop header.
        for (size_t at = 0; at < packed.size();) {
            // The cast to a signed byte is what makes 0x83 read as -125; without it every count
            // would look like a literal.
            const int32_t n = int8_t(packed[at]);
            ASSERT_NE(n, -128);
            ASSERT_LE(n < 0 ? 1 - n : n + 1, 126);
            // A run takes two bytes, count and value. A literal takes the count byte plus n + 1
            // data bytes, so n = 3 moves on by 5.
            at += n < 0 ? 2 : size_t(n) + 2;
        }
        std::vector<uint8_t> decoded(row.size());
        ASSERT_EQ(PackBitsDecode(packed.data(), int32_t(packed.size()), decoded.data(), int32_t(decoded.size())), 1);
        ASSERT_EQ(decoded, row) << "trial " << trial;
    }
}

// One table serves the memory decoder and the stream decoder, which keeps both to the same results
// on good and damaged input.
struct cDecodeCase {
    const char* what;
    std::vector<uint8_t> source;
    int32_t length;
    int32_t result;                // PackBitsDecode and PackBitsDecodeStream
    // Only this prefix is compared, so an empty list makes no statement about bytes left in the
    // output by a refused run.
    std::vector<uint8_t> produced; // the bytes decoded before the result
};

const std::vector<cDecodeCase>& DecodeCases() {
    // In "literal would overrun", 0 1 delivers one byte, then count 2 asks for three more with
    // only one still wanted, so the result is -1 and the first byte remains.
    static const std::vector<cDecodeCase> cases = {
        {"literal and run", Bytes({1, 4, 5, 0xFD, 6}), 6, 1, Bytes({4, 5, 6, 6, 6, 6})},
        {"-128 is skipped", Bytes({0x80, 0x80, 0, 9, 0x80, 0xFF, 3}), 3, 1, Bytes({9, 3, 3})},
        {"literal would overrun", Bytes({0, 1, 2, 7, 8, 9}), 2, -1, Bytes({1})},
        {"run would overrun", Bytes({0xFD, 1}), 3, -1, Bytes({})},
        {"source ends on a count", Bytes({0, 1}), 2, -1, Bytes({1})},
        {"source ends in a literal", Bytes({2, 1, 2}), 3, -1, Bytes({})},
        {"source ends before a run's value", Bytes({0xFF}), 2, -1, Bytes({})},
        {"empty source, nothing wanted", Bytes({}), 0, 1, Bytes({})},
    };
    return cases;
}

TEST(PackBitsDecodeTest, DecodesOrRefusesFromMemoryAndStream) {
    for (const cDecodeCase& c : DecodeCases()) {
        // Exact-size copies so that a read past the source is caught.
        const std::vector<uint8_t> source = c.source;
        // The extra bytes give a write past the wanted length a place to land, and keep the guard
        // index valid when the length is 0.
        std::vector<uint8_t> out(size_t(c.length) + 4, 0xEE);
        EXPECT_EQ(PackBitsDecode(source.data(), int32_t(source.size()), out.data(), c.length), c.result) << c.what;
        EXPECT_TRUE(std::equal(c.produced.begin(), c.produced.end(), out.begin())) << c.what;
        EXPECT_EQ(out[size_t(c.length)], 0xEE) << c.what;

        cFileMemory file(source.data(), int64_t(source.size()));
        std::vector<uint8_t> streamed(size_t(c.length) + 4, 0xEE);
        EXPECT_EQ(PackBitsDecodeStream(&file, streamed.data(), c.length), c.result) << c.what;
        EXPECT_TRUE(std::equal(c.produced.begin(), c.produced.end(), streamed.begin())) << c.what;
        EXPECT_EQ(streamed[size_t(c.length)], 0xEE) << c.what;
    }
}

TEST(PackBitsDecodeTest, ClippedDecoderCutsRunsAndReportsPosition) {
    struct cCase {
        const char* what;
        std::vector<uint8_t> source;
        int32_t length;
        std::vector<uint8_t> expected;
        int32_t consumed;
    };
    // 0xF0 is -16, a run of 17, cut here to 3 copies; its two bytes still count as consumed. The
    // cut literal has count 4 for five bytes, but with two wanted it consumes only 1 + 2 = 3. The
    // trailing 99 in the first two cases must stay unread.
    const std::vector<cCase> cases = {
        {"exact", Bytes({1, 4, 5, 0xFE, 6, 99}), 5, Bytes({4, 5, 6, 6, 6}), 5},
        {"run cut, its value consumed", Bytes({0xF0, 7, 99}), 3, Bytes({7, 7, 7}), 2},
        {"literal cut, only copied bytes consumed", Bytes({4, 1, 2, 3, 4, 5}), 2, Bytes({1, 2}), 3},
        {"-128 skipped", Bytes({0x80, 0, 8}), 1, Bytes({8}), 3},
        {"source ends: rest untouched", Bytes({3, 1, 2}), 4, Bytes({1, 2, 0xEE, 0xEE}), 3},
        {"source ends before a run's value", Bytes({0xFE}), 2, Bytes({0xEE, 0xEE}), 1},
    };
    for (const cCase& c : cases) {
        const std::vector<uint8_t> source = c.source;
        // The size is exactly the wanted length; bytes still 0xEE afterwards were not reached
        // before the source ended.
        std::vector<uint8_t> out(size_t(c.length), 0xEE);
        const uint8_t* end = source.data() + source.size();
        const uint8_t* after = PackBitsDecodeClipped(source.data(), end, out.data(), c.length);
        // The returned pointer is where a caller would read its next run, so its distance from the
        // start is checked as well as the pixels.
        EXPECT_EQ(after - source.data(), c.consumed) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

// --- bit planes and palettes ---

TEST(CodecBitPlaneTest, OrBitPlaneSetsMostSignificantBitFirstAndIgnoresRemainder) {
    // 0x81 has only its highest and lowest bits set, which are pixels 0 and 7 of the first byte.
    const std::vector<uint8_t> plane = Bytes({0x81, 0xFF});
    std::vector<uint32_t> pixels(16, 0x10);
    // A width of 15 covers 15 / 8 = 1 whole byte. The second plane byte is 0xFF, so pixels 8 to 15
    // would change if the remainder were processed.
    OrBitPlane(plane.data(), pixels.data(), 15, 0x400);
    std::vector<uint32_t> expected(16, 0x10);
    // 0x10 was there before and 0x400 is added, which shows that the bits are combined and not
    // overwritten.
    expected[0] = expected[7] = 0x410;
    EXPECT_EQ(pixels, expected);
}

// Every bit of every pixel byte lands in the right plane row, byte and bit.
TEST(CodecBitPlaneTest, ChunkyToPlanesPutsEachNibbleBitInItsRow) {
    std::mt19937 random(5);
    const int32_t groups = 3;
    // There are 48 pixels of four bytes each. All four bytes are random, so reading the wrong one
    // of them would show as wrong bits.
    std::vector<uint8_t> pixels(size_t(16 * groups * 4));
    for (uint8_t& b : pixels) {
        b = uint8_t(random());
    }
    for (int32_t shift : {0, 4}) {
        // Each row has one byte more than the 2 x groups written, as a guard against running over
        // its end.
        std::vector<std::vector<uint8_t>> rows(4, std::vector<uint8_t>(size_t(2 * groups + 1), 0xEE));
        uint8_t* const planes[4] = {rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data()};
        if (shift == 4) {
            PlanesFromChunkyHigh(pixels.data(), planes, groups);
        } else {
            PlanesFromChunkyLow(pixels.data(), planes, groups);
        }
        for (int32_t r = 0; r < 4; ++r) {
            EXPECT_EQ(rows[size_t(r)][size_t(2 * groups)], 0xEE);
            for (int32_t x = 0; x < 16 * groups; ++x) {
                // Row r holds bit r of the low nibble, or bit r + 4 in the high form: row 3 with
                // shift 4 holds bit 7.
                const int32_t expected = (pixels[size_t(4 * x)] >> (r + shift)) & 1;
                // The leftmost pixel is the highest bit of its byte, so pixel 10 is found in byte
                // 1 at bit 5.
                const int32_t actual = (rows[size_t(r)][size_t(x / 8)] >> (7 - x % 8)) & 1;
                ASSERT_EQ(actual, expected) << "shift " << shift << " row " << r << " pixel " << x;
            }
        }
    }
}

TEST(CodecPaletteTest, ExpandsIndicesToOpaqueColoursAndBlackBeyondTheEntries) {
    const std::vector<uint8_t> palette = Bytes({10, 20, 30, 200, 100, 51});
    // Value 2 is the first one beyond the two entries and 255 the largest byte value; both must
    // become black without a read past the six palette bytes.
    std::vector<uint32_t> values = {1, 0, 2, 255, 1};
    ExpandPaletteIndices(values.data(), palette.data(), 2, int32_t(values.size()));
    EXPECT_EQ(values, (std::vector<uint32_t>{0xFFC86433, 0xFF0A141E, 0xFF000000, 0xFF000000, 0xFFC86433}));
}

TEST(CodecPaletteTest, ColourWeightOrdersGreenOverRedOverBlue) {
    struct cCase {
        uint32_t a;
        uint32_t b;
        int32_t expected;
    };
    // Blue 255^2 weighs less than 16 x green 128^2; 4 x red 128^2 weighs as much as 16 x green 64^2; alpha does
    // not count.
    const std::vector<cCase> cases = {
        {0x000000FF, 0x00008000, 1}, {0x00008000, 0x000000FF, -1}, {0x00800000, 0x00004000, 0},
        {0xFF102030, 0x00102030, 0}, {0x00FFFFFF, 0x00FFFFFE, -1},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(CompareColoursByWeight(c.a, c.b), c.expected) << std::hex << c.a << " " << c.b;
    }
}

// --- reports ---

TEST(CodecReportTest, RuntimeErrorAndDamagedFileWarnings) {
    cWarningCapture warnings;
    // Set directly before the report, which takes its second line from the current error number; a
    // library call in between could change it.
    errno = ENOENT;
    ReportRuntimeError(cWString(u"Cannot write"));
    ReportDamagedFile(781);
    ASSERT_EQ(warnings.Messages().size(), 2u);
    EXPECT_EQ(warnings.Messages()[0], u"Cannot write\nNo such file or directory");
    EXPECT_EQ(warnings.Messages()[1], u"Damaged (781)");
}

// --- option words ---

TEST(PaletteOptionWordsTest, ReadsKindDitherAndCount) {
    struct cCase {
        const char16_t* text;
        bool result;
        int32_t kind;
        int32_t dither;
        int32_t count;
    };
    // Counts are brought into range, not refused: 300 becomes 256, 8 and 15 become 16, and a
    // number too long for 64 bits becomes 256 instead of wrapping. In "quantize user" both words
    // set the kind and the later one wins. "fi" and "lo" are too short to match, and "xdither"
    // does not match at its start.
    const std::vector<cCase> cases = {
        {u"local dither 64", true, 3, 1, 64},
        {u"  GLOBAL\tNoDither\n300 ", true, 2, 0, 256},
        {u"fix mat 8", true, 0, 2, 16},
        {u"b24", true, 4, -1, -1},
        {u"b32 tramage", true, 5, 2, -1},
        {u"quantize user", true, 1, -1, -1},
        {u"256", true, -1, -1, 256},
        {u"15x", true, -1, -1, 16},
        {u"99999999999999999999", true, -1, -1, 256},
        {u"fi lo xdither", false, -1, -1, -1},
        {u"", false, -1, -1, -1},
    };
    for (const cCase& c : cases) {
        // None of the words yields -1, so a value still at -1 proves that the parser left that
        // setting alone.
        int32_t kind = -1;
        int32_t dither = -1;
        int32_t count = -1;
        EXPECT_EQ(ParsePaletteOptionWords(cWString(c.text), kind, dither, count), c.result)
            << cNarrowText(c.text).Data();
        EXPECT_EQ(kind, c.kind) << cNarrowText(c.text).Data();
        EXPECT_EQ(dither, c.dither) << cNarrowText(c.text).Data();
        EXPECT_EQ(count, c.count) << cNarrowText(c.text).Data();
    }
}

// --- names ---

TEST(CodecNameTest, WideExtensionReplacementAndConcatenation) {
    struct cCase {
        const char16_t* text;
        const char16_t* extension;
        const char16_t* expected;
    };
    // A dot in a folder name is not an extension, with either kind of separator, so "/out.v2/shot"
    // gets the new one appended. In "a.b.c" only the last part is replaced.
    const std::vector<cCase> cases = {
        {u"/out/shot.tif", u".png", u"/out/shot.png"},
        {u"/out/shot", u".png", u"/out/shot.png"},
        {u"/out.v2/shot", u".png", u"/out.v2/shot.png"},
        {u"C:\\out.v2\\shot", u".png", u"C:\\out.v2\\shot.png"},
        {u"a.b.c", u".d", u"a.b.d"},
        {u"", u".x", u".x"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(ReplaceExtension(cWString(c.text), c.extension).View(), std::u16string_view(c.expected))
            << cNarrowText(c.text).Data();
    }
    // C3 BC is the UTF-8 form of U+00FC, so this expectation needs the narrow text to be read as
    // UTF-8.
    EXPECT_EQ(ConcatWStringNarrow(cWString(u"Farbe: "), "gr\xC3\xBCn").View(), u"Farbe: gr\u00FCn");
}

TEST(CodecNameTest, NarrowPathExtensionFitsOrLeavesTheBuffer) {
    struct cCase {
        const char* path;
        const char* extension;
        int32_t capacity;
        bool result;
        const char* expected;
    };
    // "mod.so" has six characters and a terminator: it fits in a capacity of 7 and is refused at
    // 6, where the old path must remain whole.
    const std::vector<cCase> cases = {
        {"/m/module.dll", ".so", 32, true, "/m/module.so"},
        {"/m.d/module", ".so", 32, true, "/m.d/module.so"},
        {"mod.x", ".so", 7, true, "mod.so"},
        {"mod.x", ".so", 6, false, "mod.x"},
        {"m\\n.d\\mod", ".so", 32, true, "m\\n.d\\mod.so"},
    };
    for (const cCase& c : cases) {
        // The real buffer is larger than the small capacities passed in, so the limit is tested
        // through the argument alone.
        char buffer[32];
        std::strcpy(buffer, c.path);
        EXPECT_EQ(SetNarrowPathExtension(buffer, c.capacity, c.extension), c.result) << c.path;
        EXPECT_STREQ(buffer, c.expected) << c.path;
    }
}

TEST(CodecNameTest, ShortExtensionsAreStripped) {
    struct cCase {
        const char* name;
        const char* expected;
    };
    // In "a.tiff" the dot is fifth from the end of six characters and is cut. In ".tiff" it is
    // also fifth from the end, but the name has only five characters, so it stays. In
    // "picture.abcde" the dot is sixth from the end, out of reach.
    const std::vector<cCase> cases = {
        {"picture.tiff", "picture"},
        {"picture.tif", "picture"},
        {"picture.x", "picture"},
        {"picture.", "picture"},
        {"picture.abcde", "picture.abcde"},
        {"a.tiff", "a"},
        {"a.b.c", "a.b"},
        {".tiff", ".tiff"},
        {".tif", ".tif"},
        {"noext", "noext"},
        {"", ""},
    };
    for (const cCase& c : cases) {
        char buffer[32];
        std::strcpy(buffer, c.name);
        StripShortExtension(buffer);
        EXPECT_STREQ(buffer, c.expected) << c.name;
    }
}

TEST(CodecNameTest, FileNamePartAndExtensionCompare) {
    EXPECT_STREQ(FileNamePart("/a/b/c.png"), "c.png");
    EXPECT_STREQ(FileNamePart("C:\\x\\y.tga"), "y.tga");
    EXPECT_STREQ(FileNamePart("C:name"), "name");
    EXPECT_STREQ(FileNamePart("plain"), "plain");
    // A trailing separator leaves an empty name, not the folder's name.
    EXPECT_STREQ(FileNamePart("folder/"), "");

    struct cCase {
        const char* path;
        const char* extension;
        bool equal;
    };
    // The dot belongs to the extension, so "so" does not match ".so". A path without an extension
    // matches the empty one, and the dot in "/x.so/module" belongs to the folder.
    const std::vector<cCase> cases = {
        {"/x/module.SO", ".so", true},  {"/x/module.so", ".s", false}, {"/x/module.so", ".sox", false},
        {"/x.so/module", ".so", false}, {"/x/module", "", true},       {"/x/a.b.ilbm", ".ILBM", true},
        {"/x/module.so", "so", false},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(HasExtension(c.path, c.extension) == 0, c.equal) << c.path << " " << c.extension;
    }
}

// --- in-memory ILBM ---

std::vector<uint8_t> Form(const char* type, const std::vector<uint8_t>& chunks) {
    std::vector<uint8_t> out = {'F', 'O', 'R', 'M'};
    // The size field counts the four type bytes and the chunks, but not the eight bytes of "FORM"
    // and the size itself.
    PutBig32(out, uint32_t(chunks.size() + 4));
    // Exactly four characters are copied, so the type needs at least four; the space in "PBM " is
    // part of it.
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

class IlbmInMemoryTest : public ::testing::Test {
protected:
    // The mode is global, so the previous value is kept and put back in TearDown, which also runs
    // after a failed ASSERT. Tests that run later then see the mode they expect.
    void SetUp() override { mOldMode = SetAlphaLoadMode(2); }
    void TearDown() override { SetAlphaLoadMode(mOldMode); }

    cWarningCapture mWarnings;
    int32_t mOldMode = 2;
};

TEST_F(IlbmInMemoryTest, RefusesDamagedFormsWithTheirPlaceNumbers) {
    const std::vector<uint8_t> header = BitmapHeaderBytes(16, 1, 1, 0, 0);
    // One row of 16 pixels in a single plane takes 16 / 8 = 2 bytes.
    const std::vector<uint8_t> body(2, 0xFF);
    std::vector<uint8_t> headerThenCmap;
    PutChunk(headerThenCmap, "BMHD", header);
    PutChunk(headerThenCmap, "CMAP", Bytes({0, 0, 0, 255, 255, 255}));
    std::vector<uint8_t> bodyFirst;
    PutChunk(bodyFirst, "BODY", body);
    PutChunk(bodyFirst, "BMHD", header);
    // A chunk that claims more bytes than the file holds ends the walk.
    std::vector<uint8_t> overlong = headerThenCmap;
    overlong.insert(overlong.end(), {'B', 'O', 'D', 'Y'});
    // As a signed 32-bit number this size would be -16, so the case also covers a length that must
    // not be taken as negative. No body bytes follow it.
    PutBig32(overlong, 0xFFFFFFF0u);

    struct cCase {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<std::u16string> warnings;
    };
    // A wrong or missing "FORM" id warns with 501, while another or missing form type is refused
    // silently. The cut header claims 20 bytes but has 2, so the walk ends without a body and
    // reports 601, the same as a file that has none.
    const std::vector<cCase> cases = {
        {"not a form", Bytes({'F', 'O', 'R', 'X', 0, 0, 0, 4, 'I', 'L', 'B', 'M'}), {u"Damaged (501)"}},
        {"too short for an id", Bytes({'F', 'O'}), {u"Damaged (501)"}},
        {"another form type", Form("ANIM", headerThenCmap), {}},
        {"no form type", Bytes({'F', 'O', 'R', 'M', 0, 0}), {}},
        {"body before header", Form("ILBM", bodyFirst), {u"Damaged (581)"}},
        {"no body", Form("ILBM", headerThenCmap), {u"Damaged (601)"}},
        {"header chunk cut short", Form("ILBM", {'B', 'M', 'H', 'D', 0, 0, 0, 20, 0, 16}), {u"Damaged (601)"}},
    };
    for (const cCase& c : cases) {
        // The capture collects over the whole test, so it is emptied before each case to compare
        // only that case's warnings.
        mWarnings.Messages().clear();
        cRGBABlock image(16, 1);
        const std::vector<uint8_t> file = c.file;
        EXPECT_EQ(ParseIlbmInMemory(file.data(), int64_t(file.size()), &image), -1) << c.what;
        EXPECT_EQ(mWarnings.Messages(), c.warnings) << c.what;
        EXPECT_TRUE(image.IsEmpty()) << c.what;
    }
    // The overlong body starts inside the data: its rows decode until the data ends.
    mWarnings.Messages().clear();
    cRGBABlock image(16, 1);
    const std::vector<uint8_t> file = Form("ILBM", overlong);
    // Running out of row data gives a warning, yet the result stays 0, unlike the body that is
    // missing altogether.
    EXPECT_EQ(ParseIlbmInMemory(file.data(), int64_t(file.size()), &image), 0);
    EXPECT_EQ(mWarnings.Messages(), std::vector<std::u16string>{u"Damaged (781)"});
}

// A 16 x 2 picture of 6 planes through the parser: the last palette wins, a short palette is stretched from its high
// nibbles, "CAMG" switches on extra half-brite, and the caller's bytes stay as they were.
TEST_F(IlbmInMemoryTest, DecodesWithPaletteDisplayModeAndUnknownChunks) {
    std::vector<uint32_t> row0(16, 0);
    // 33 is 32 + 1: with extra half-brite, values from 32 up mean entry value - 32 at half
    // brightness. In the same way 34 below means entry 2 halved.
    std::vector<uint32_t> row1(16, 33);
    row0[1] = 1;
    row0[2] = 34;
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "BMHD", BitmapHeaderBytes(16, 2, 6, 0, 0));
    // Three bytes is an odd length, and IFF puts a pad byte after such a chunk without counting it
    // in the size. The walk must step over it to find the next id.
    PutChunk(chunks, "ANNO", Bytes({'h', 'i', '!'}));
    PutChunk(chunks, "CMAP", Bytes({1, 2, 3}));
    // Each high nibble is doubled: 0x1F becomes 0x11, 0x80 becomes 0x88 and 0x47 becomes 0x44.
    // Entry 1 is therefore FF 88 44, and halved 7F 44 22.
    PutChunk(chunks, "CMAP", Bytes({0x1F, 0x2E, 0x3D, 0xF0, 0x80, 0x47, 0xA0, 0x60, 0x20}));
    PutChunk(chunks, "CAMG", Bytes({0, 0, 0, 0x80}));
    PutChunk(chunks, "BODY", PlanarRows({row0, row1}, 16, 6));
    const std::vector<uint8_t> file = Form("ILBM", chunks);
    const std::vector<uint8_t> original = file;

    cRGBABlock image(16, 2);
    ASSERT_EQ(ParseIlbmInMemory(file.data(), int64_t(file.size()), &image), 0);
    EXPECT_TRUE(mWarnings.Messages().empty());
    EXPECT_EQ(file, original);
    // Packs a pixel as 0xAARRGGBB, so the expected values read in the same order as the palette
    // bytes.
    const auto pixel = [&](int32_t x, int32_t y) {
        const cRGBAPixel p = image.At(x, y);
        return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
    };
    EXPECT_EQ(pixel(0, 0), 0xFF112233u);
    EXPECT_EQ(pixel(1, 0), 0xFFFF8844u);
    EXPECT_EQ(pixel(2, 0), 0xFF553311u); // entry 2 halved
    EXPECT_EQ(pixel(5, 1), 0xFF7F4422u); // entry 1 halved
}

// A longer palette keeps its low nibbles; a "PBM " form decodes chunky bytes.
TEST_F(IlbmInMemoryTest, LongPaletteKeptAndChunkyForm) {
    // 99 bytes are 33 entries. The bytes set below belong to entry 1; stretched from the high
    // nibbles they would read 11 33 55 instead of 12 34 56.
    std::vector<uint8_t> palette(99, 0);
    palette[3] = 0x12;
    palette[4] = 0x34;
    palette[5] = 0x56;
    // The chunky form has one byte per pixel, so body[3] is the palette index of pixel 3.
    std::vector<uint8_t> body(16, 0);
    body[3] = 1;
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "BMHD", BitmapHeaderBytes(16, 1, 8, 0, 0));
    PutChunk(chunks, "CMAP", palette);
    PutChunk(chunks, "BODY", body);
    const std::vector<uint8_t> file = Form("PBM ", chunks);
    cRGBABlock image(16, 1);
    ASSERT_EQ(ParseIlbmInMemory(file.data(), int64_t(file.size()), &image), 0);
    // The pixel's members start with blue, so the palette's red, green, blue 12 34 56 appears here
    // in reverse.
    EXPECT_EQ(image.At(3, 0), (cRGBAPixel{0x56, 0x34, 0x12, 255}));
    EXPECT_EQ(image.At(2, 0), (cRGBAPixel{0, 0, 0, 255}));
}

} // namespace
