/*
 * Builds small GIF files byte by byte, or has ImageMagick write them, and checks what the movie
 * reader, the LZW decoder and the format detector make of them. Test frames hold palette indices,
 * which EncodeIndices turns into codes, cCodeWriter packs into sub-blocks and MakeGif wraps in
 * headers, extensions and palettes; the fixture then writes the bytes to a temporary folder and
 * the reader opens them by path. Pixels are compared as 0xAARRGGBB numbers. Warnings gather in one
 * list behind cGifWarnings::Messages(), so a count covers whatever was shown since that list was
 * last empty.
 */
#include "formats/codecs/gif_movie.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "formats/internal/warning_test_support.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"

namespace {

using tBytes = std::vector<uint8_t>;

// Captures warnings; localised text 2350 reads "Damaged".
struct cGifWarnings : cReaderWarnings {
    // The shown message starts with this text, then comes the place number in brackets and the
    // path on the next line, as in "Damaged (1085)".
    cGifWarnings() : cReaderWarnings({{2350, u"Damaged"}}) {}
};

// Low byte first, as GIF stores its 16-bit fields: 300 goes out as 0x2C, 0x01. Higher bits are
// dropped, so sizes and positions have to stay within 65535.
void PutGif16(tBytes& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Codes packed least significant bit first into data sub-blocks, ended by a zero length.
class cCodeWriter {
public:
    // New codes go above the bits still waiting and whole bytes leave from the bottom, so fewer
    // than 8 bits remain after a call. Codes 4, 1, 6, 5 at 3 bits: after the 6 there are 9 bits,
    // 0x8C leaves and one bit stays; the 5 goes above it, and 0x0B waits for Blocks. A code must
    // fit its width, or it would spill into the bits of the next one.
    void Put(int32_t code, int32_t width) {
        mBits |= uint64_t(code) << mCount;
        mCount += width;
        while (mCount >= 8) {
            mBytes.push_back(uint8_t(mBits));
            mBits >>= 8;
            mCount -= 8;
        }
    }
    // Called once, after the last Put. The bits still waiting become a last byte whose upper bits
    // are zero.
    tBytes Blocks() {
        if (mCount > 0)
            mBytes.push_back(uint8_t(mBits));
        mCount = 0;
        tBytes out;
        // A sub-block's length is a single byte, so 255 is the most it can hold: 300 bytes become
        // blocks of 255 and 45. Without bytes the loop does not run and the zero length stands
        // alone.
        for (size_t at = 0; at < mBytes.size(); at += 255) {
            const size_t n = std::min<size_t>(255, mBytes.size() - at);
            out.push_back(uint8_t(n));
            out.insert(out.end(), mBytes.begin() + long(at), mBytes.begin() + long(at + n));
        }
        out.push_back(0);
        return out;
    }

private:
    tBytes mBytes;
    // The oldest bit is the lowest, and mCount tells how many are in use: at most 7 left over plus
    // a code of 12.
    uint64_t mBits = 0;
    int32_t mCount = 0;
};

// A valid LZW stream of plain indices only: the code width follows the table that the decoder builds, and a clear
// code comes before the table is full.
tBytes EncodeIndices(const std::vector<uint8_t>& indices, int32_t minimumSize, bool endCode = true) {
    cCodeWriter writer;
    // For a minimum size of 4, clear is 16, the end code 17, the first free code 18, and codes
    // start at 5 bits. Indices have to be below clear, or the decoder would take them for control
    // or table codes.
    const int32_t clear = 1 << minimumSize;
    int32_t width = minimumSize + 1, limit = 1 << width, freeCode = clear + 2;
    bool first = true;
    writer.Put(clear, width);
    for (const uint8_t index : indices) {
        writer.Put(index, width);
        // The decoder adds a table entry for each code except the first after a clear, which has
        // no string before it to extend. Those entries are counted here although no code ever
        // refers to them, because they decide the code width.
        if (!first && freeCode < limit) {
            ++freeCode;
            // The width grows as soon as the next free code needs another bit. From 18, fourteen
            // entries lead to 32, so the first fifteen indices take 5 bits and the sixteenth takes
            // 6. Growing one code earlier or later would shift the rest of the stream against the
            // decoder.
            if (freeCode == limit && width < 12) {
                ++width;
                limit <<= 1;
            }
        }
        first = false;
        // The clear code still goes out in the old width, since the decoder returns to the
        // starting width only after reading it. Starting over at 4000 keeps the table below 4096
        // entries, the most that 12-bit codes can name.
        if (freeCode >= 4000) {
            writer.Put(clear, width);
            width = minimumSize + 1;
            limit = 1 << width;
            freeCode = clear + 2;
            first = true;
        }
    }
    if (endCode)
        writer.Put(clear + 1, width);
    // The minimum code size stands before the sub-blocks; it is the byte at which DecodeGifImage
    // starts to read.
    tBytes out{uint8_t(minimumSize)};
    const tBytes blocks = writer.Blocks();
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

// One image for MakeGif. The constructor takes the rectangle and the indices, and a test sets the
// other fields afterwards where it needs them. There should be width * height indices, each below
// 16, because MakeGif encodes with a minimum code size of 4.
struct cTestFrame {
    cTestFrame(int32_t l, int32_t t, int32_t w, int32_t h, std::vector<uint8_t> i)
        : left(l), top(t), width(w), height(h), indices(std::move(i)) {}
    int32_t left = 0, top = 0, width = 0, height = 0;
    // In the order of the file: for an interlaced image the rows follow the passes, not the
    // picture from top to bottom.
    std::vector<uint8_t> indices;
    // What happens to this image before the next one is drawn: 2 clears its rectangle to
    // transparent, 3 brings back what was there before it.
    int32_t disposal = 0;
    // The palette index that is not drawn; -1 for none, since 0 is a valid index.
    int32_t transparent = -1;
    // In hundredths of a second; the first frame's value decides the frame rate, so 4 gives 25.
    int32_t delay = 0;
    bool interlaced = false;
    std::vector<uint32_t> localPalette; // 0xRRGGBB entries, a power of two in count
    // False leaves out the graphic control extension, and disposal, transparent and delay are then
    // not written at all.
    bool control = true;
};

// Three bytes per entry, red first. Nothing is filled up to a power of two, so any other count
// would disagree with the size in the flags and the reader would take the bytes that follow for
// colours.
void PutPalette(tBytes& out, const std::vector<uint32_t>& palette) {
    for (const uint32_t c : palette) {
        out.push_back(uint8_t(c >> 16));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c));
    }
}

// GIF declares a table as 2 << n entries, with n in three bits. This is the smallest n that holds
// them: 16 entries give 3, as 2 << 3 is 16; up to two entries give 0. More than 256 entries would
// not fit the field.
int32_t SizeField(size_t entries) {
    int32_t n = 0;
    while ((size_t(2) << n) < entries)
        ++n;
    return n;
}

// A GIF of the screen size, an optional global palette and the frames, each image data from EncodeIndices.
tBytes MakeGif(int32_t width, int32_t height, const std::vector<uint32_t>& global,
               const std::vector<cTestFrame>& frames, const char* signature = "GIF89a") {
    // The damage tests cut and change files by these lengths: signature and screen descriptor 13
    // bytes, a palette of 16 entries 48, the control extension 8, the image descriptor 10. With
    // kPalette and no local table, the first image's code size byte is therefore at offset 79.
    tBytes out(signature, signature + 6);
    PutGif16(out, uint32_t(width));
    PutGif16(out, uint32_t(height));
    // Bit 7 announces the global table and the low three bits give its size, so 16 entries make
    // 0x83. The two zeros after it are the background index and the pixel aspect.
    out.push_back(uint8_t(global.empty() ? 0 : 0x80 | SizeField(global.size())));
    out.push_back(0);
    out.push_back(0);
    PutPalette(out, global);
    for (const cTestFrame& f : frames) {
        if (f.control) {
            // Disposal starts at bit 2 and bit 0 says that the transparent index counts: disposal
            // 3 with a transparent index gives 13. Without that bit the index byte written below
            // is 0 and means nothing, which keeps it apart from a transparent index of 0.
            const uint8_t flags = uint8_t((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0));
            out.insert(out.end(), {0x21, 0xF9, 4, flags});
            PutGif16(out, uint32_t(f.delay));
            out.insert(out.end(), {uint8_t(f.transparent >= 0 ? f.transparent : 0), 0});
        }
        out.push_back(0x2C);
        PutGif16(out, uint32_t(f.left));
        PutGif16(out, uint32_t(f.top));
        PutGif16(out, uint32_t(f.width));
        PutGif16(out, uint32_t(f.height));
        // Bit 6 marks an interlaced image, bit 7 a local table whose size is in the low three
        // bits.
        uint8_t flags = f.interlaced ? 0x40 : 0;
        if (!f.localPalette.empty())
            flags |= uint8_t(0x80 | SizeField(f.localPalette.size()));
        out.push_back(flags);
        PutPalette(out, f.localPalette);
        const tBytes data = EncodeIndices(f.indices, 4);
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(0x3B);
    return out;
}

// Packs by field name, so the number reads 0xAARRGGBB however the pixel orders its channels in
// memory; opaque red is 0xFFFF0000.
uint32_t Argb(const cRGBAPixel& p) {
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

// GoogleTest builds a new fixture for each test, so files and the warning capture are set up anew
// each time.
class GifMovieTest : public ::testing::Test {
protected:
    // The check is the non-fatal EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that
    // returns a value.
    std::string Write(const std::string& name, const tBytes& bytes) {
        const std::string path = mFolder / name;
        EXPECT_TRUE(WriteTestFile(path, std::string(bytes.begin(), bytes.end())));
        return path;
    }

    cTempFolder mFolder;
    cGifWarnings mWarnings;
};

// Sixteen different colours, so that a pixel taken from a wrong index shows. Entry 0 drawn is
// opaque black, 0xFF000000, which differs from a cleared pixel, 0.
const std::vector<uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF,
                                        0x101010, 0x202020, 0x303030, 0x404040, 0x505050, 0x606060, 0x707070, 0x808080};

TEST_F(GifMovieTest, SignaturesAreTestedByTheirCharacters) {
    struct cCase {
        const char* signature;
        bool accepted;
    };
    // The last character is tried on both sides of its range: "@" comes just before "A" and "{"
    // just after "z". "GIF12Z" shows that any two digits will do, "GIF8xa" that a letter in their
    // place will not.
    const cCase cases[] = {{"GIF87a", true},  {"GIF89a", true},  {"GIF12Z", true}, {"GIF8xa", false},
                           {"GIF89{", false}, {"GIF89@", false}, {"GIX89a", false}};
    for (const cCase& c : cases) {
        const std::string path = Write("sig.gif", MakeGif(2, 1, kPalette, {{0, 0, 2, 1, {1, 2}}}, c.signature));
        EXPECT_EQ(ProbeGifMovie(path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), c.accepted ? 1 : 0)
            << c.signature;
        cGifMovie* movie = OpenGifMovie(path.c_str());
        EXPECT_EQ(movie != nullptr, c.accepted) << c.signature;
        // Null for the refused signatures, which CloseGifMovie accepts.
        CloseGifMovie(movie);
    }
}

TEST_F(GifMovieTest, InformationWalksEveryImage) {
    cTestFrame a{0, 0, 4, 3, std::vector<uint8_t>(12, 1)};
    a.delay = 4;
    // Reaches beyond the 4 x 3 screen: its right edge is 3 + 5 = 8 and its lower edge 2 + 4 = 6,
    // so the screen descriptor alone would give a wrong size.
    cTestFrame b{3, 2, 5, 4, std::vector<uint8_t>(20, 2)};
    b.delay = 50;
    const std::string path = Write("info.gif", MakeGif(4, 3, kPalette, {a, b}));
    int32_t width = 0, height = 0, frames = 0, fieldOrder = -1, bits = 0;
    double rate = 0, aspect = 0;
    ASSERT_EQ(ProbeGifMovie(path.c_str(), &width, &height, &frames, &fieldOrder, &rate, &aspect), 1);
    // The probe's size is the largest extent; the first delay gives the rate.
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 6);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(fieldOrder, 0);
    // 100 / 4 from the first frame; the second frame's delay of 50 would give 2.
    EXPECT_DOUBLE_EQ(rate, 25.0);
    EXPECT_DOUBLE_EQ(aspect, 1.0);
    EXPECT_EQ(ReadGifInfo(path.c_str(), &width, &height, &bits, nullptr, nullptr, false), 0);
    // Sixteen palette entries take 4 bits.
    EXPECT_EQ(bits, 4);
    // With oneFrame set the second image makes the call fail, even though the same file was read a
    // moment ago.
    EXPECT_EQ(ReadGifInfo(path.c_str(), nullptr, nullptr, nullptr, nullptr, &frames, true), -1);

    a.delay = 0;
    const std::string still = Write("still.gif", MakeGif(4, 3, kPalette, {a}));
    EXPECT_EQ(ProbeGifMovie(still.c_str(), nullptr, nullptr, &frames, nullptr, &rate, nullptr), 1);
    EXPECT_EQ(frames, 1);
    EXPECT_DOUBLE_EQ(rate, 100.0);

    cRGBAPixel palette[256] = {};
    EXPECT_EQ(ReadGifPalette(still.c_str(), palette), 16);
    EXPECT_EQ(Argb(palette[1]), 0xFFFF0000u);
    EXPECT_EQ(ReadGifPalette(Write("none.gif", MakeGif(2, 1, {}, {{0, 0, 2, 1, {0, 1}}})).c_str(), palette), 0);
}

TEST_F(GifMovieTest, InterlacedRowsFollowTheFourPasses) {
    // Index n is the nth row stored, so the colour found in a row tells when that row was decoded.
    cTestFrame frame{0, 0, 1, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
    frame.interlaced = true;
    const std::string path = Write("interlaced.gif", MakeGif(1, 10, kPalette, {frame}));
    cGifMovie* movie = OpenGifMovie(path.c_str());
    ASSERT_NE(movie, nullptr);
    cRGBABlock out(1, 10);
    ASSERT_EQ(movie->GetFrame(0, &out), 1);
    // Ten rows make uneven passes: 0 and 8, then 4 alone (12 would lie outside), then 2 and 6,
    // then the five odd rows.
    const int32_t order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    for (int32_t n = 0; n < 10; ++n)
        EXPECT_EQ(Argb(out.At(0, order[n])), 0xFF000000u | kPalette[size_t(n)]) << "decoded row " << n;
    CloseGifMovie(movie);
}

TEST_F(GifMovieTest, WithoutPalettesIndexZeroIsBlackAndOneWhite) {
    // With an empty global list and no local palette, no colour table is written, so the colours
    // have to come from the reader itself.
    const std::string path = Write("bare.gif", MakeGif(3, 1, {}, {{0, 0, 3, 1, {0, 1, 0}}}));
    cGifMovie* movie = OpenGifMovie(path.c_str());
    ASSERT_NE(movie, nullptr);
    cRGBABlock out(3, 1);
    ASSERT_EQ(movie->GetFrame(0, &out), 1);
    EXPECT_EQ(Argb(out.At(0, 0)), 0xFF000000u);
    EXPECT_EQ(Argb(out.At(1, 0)), 0xFFFFFFFFu);
    CloseGifMovie(movie);
}

// Frames: 0 fills the 4 x 2 screen red; 1 draws green at (1, 0) with disposal 2; 2 draws blue at (2, 1) with
// index 0 transparent, disposal 3; 3 draws yellow at (0, 1) over a transparent index.
TEST_F(GifMovieTest, DisposalsAndGoingBackReplayTheFrames) {
    cTestFrame f0{0, 0, 4, 2, std::vector<uint8_t>(8, 1)};
    cTestFrame f1{1, 0, 2, 2, std::vector<uint8_t>(4, 2)};
    // Clears columns 1 and 2 in both rows once frame 1 is done with, which shows in what frame 2
    // is drawn over.
    f1.disposal = 2;
    // Covers columns 1 to 3, but index 0 is transparent, so just (2, 1) and (3, 1) turn blue.
    cTestFrame f2{1, 0, 3, 2, {0, 0, 0, 0, 3, 3}};
    f2.disposal = 3;
    f2.transparent = 0;
    cTestFrame f3{0, 0, 4, 2, {0, 0, 0, 0, 4, 0, 0, 0}};
    f3.transparent = 0;
    const std::string path = Write("disposal.gif", MakeGif(4, 2, kPalette, {f0, f1, f2, f3}));
    const uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, Y = 0xFFFFFF00, _ = 0;
    const std::vector<std::vector<uint32_t>> expected = {
        {R, R, R, R, R, R, R, R},
        {R, G, G, R, R, G, G, R},
        // The rectangle of frame 1 is transparent again before frame 2 is drawn.
        {R, _, _, R, R, _, B, B},
        // Frame 2 is undone: the canvas still has the cleared rectangle of frame 1.
        {R, _, _, R, Y, _, _, R},
    };
    cGifMovie* movie = OpenGifMovie(path.c_str());
    ASSERT_NE(movie, nullptr);
    // A failing ASSERT_EQ leaves just this lambda; the test goes on with its next index.
    const auto check = [&](int32_t index, cRGBABlock& out) {
        ASSERT_EQ(movie->GetFrame(index, &out), 1) << index;
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(Argb(out.At(i % 4, i / 4)), expected[size_t(index)][size_t(i)]) << index << " pixel " << i;
    };
    cRGBABlock out(4, 2);
    for (int32_t index = 0; index < 4; ++index)
        check(index, out);
    // Past the end: nothing, and no warning.
    EXPECT_EQ(movie->GetFrame(4, &out), 0);
    EXPECT_TRUE(cGifWarnings::Messages().empty());
    // Going back rewinds and replays frames 0 to 1 into a fresh output.
    cRGBABlock again(4, 2);
    check(1, again);
    check(0, again);
    // Frames 1 and 2 are decoded on the way from 0 to 3. Their disposals must be carried out
    // although neither frame is asked for, or the cleared columns and the red at (3, 1) would be
    // missing.
    check(3, again);
    CloseGifMovie(movie);
}

// A first frame without a graphic control extension draws every index, also after a later frame made index 0
// transparent and the reader went back.
TEST_F(GifMovieTest, GoingBackForgetsTheLastTransparency) {
    cTestFrame f0{0, 0, 2, 1, {0, 1}};
    // No control extension, so nothing in the file says for this frame that index 0 is to be
    // drawn.
    f0.control = false;
    cTestFrame f1{0, 0, 2, 1, {0, 2}};
    f1.transparent = 0;
    const std::string path = Write("replay.gif", MakeGif(2, 1, kPalette, {f0, f1}));
    cGifMovie* movie = OpenGifMovie(path.c_str());
    ASSERT_NE(movie, nullptr);
    cRGBABlock out(2, 1);
    // Frame 0 is decoded first, and its black stays visible where frame 1 has the transparent
    // index.
    ASSERT_EQ(movie->GetFrame(1, &out), 1);
    EXPECT_EQ(Argb(out.At(0, 0)), 0xFF000000u);
    EXPECT_EQ(Argb(out.At(1, 0)), 0xFF00FF00u);
    cRGBABlock fresh(2, 1);
    // Going back must also drop the transparent index 0 of frame 1. If it stayed in force, frame 0
    // has no extension to replace it, and its first pixel would be skipped instead of drawn black.
    ASSERT_EQ(movie->GetFrame(0, &fresh), 1);
    EXPECT_EQ(Argb(fresh.At(0, 0)), 0xFF000000u);
    EXPECT_EQ(Argb(fresh.At(1, 0)), 0xFFFF0000u);
    CloseGifMovie(movie);
}

// Hand-made code streams for a 3 x 1 image of minimum code size 2 (clear 4, end 5, first free code 6, 3 bits).
TEST_F(GifMovieTest, CodesBeyondTheTableAreRefused) {
    struct cCase {
        const char* name;
        std::vector<int32_t> codes;
        int32_t damage; // 0: decodes to 1, 1, 1
    };
    // In the first case 1 gives one pixel, and 6 is the very code being defined: the last string
    // plus its own first index, so 1, 1, which completes the three pixels. After 4, 1 the next
    // free code is 6, so 7 is out of reach. Straight after a clear, 6 has no earlier string to
    // extend. Codes 4, 1, 5 stop after one pixel of three.
    const cCase cases[] = {
        {"the code being defined repeats the last string", {4, 1, 6, 5}, 0},
        {"no end code after a whole image", {4, 1, 6}, 0},
        {"a code above the next free code", {4, 1, 7, 5}, kGifDamageCode},
        {"a table code with no string before it", {4, 6, 5}, kGifDamageCode},
        {"the end code before the image is whole", {4, 1, 5}, kGifDamageDataEnds},
        {"data ending before the image is whole", {4, 1}, kGifDamageDataEnds},
    };
    for (const cCase& c : cases) {
        cCodeWriter writer;
        for (const int32_t code : c.codes)
            writer.Put(code, 3);
        // The file holds just the code size byte and the sub-blocks, with no GIF header, since
        // DecodeGifImage starts at that byte.
        tBytes data{2};
        const tBytes blocks = writer.Blocks();
        data.insert(data.end(), blocks.begin(), blocks.end());
        const std::string path = Write("codes.gif", data);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        cRGBABlock out(3, 1);
        cRGBAPixel palette[256] = {};
        // The fields stand in the order blue, green, red, alpha, so this is opaque red.
        palette[1] = cRGBAPixel{0, 0, 255, 255};
        // Starts at 0, so the comparison below also shows that a complete image leaves no place
        // number behind.
        int32_t damage = 0;
        const int32_t result = DecodeGifImage(file, &out, 0, 0, 3, 1, palette, -1, false, &damage);
        std::fclose(file);
        EXPECT_EQ(result, c.damage == 0 ? 1 : 0) << c.name;
        EXPECT_EQ(damage, c.damage) << c.name;
        if (c.damage == 0) {
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(Argb(out.At(x, 0)), 0xFFFF0000u) << c.name;
        }
    }
}

// Whole files that lie or end early: the frame is refused with the warning naming the file and the place.
TEST_F(GifMovieTest, DamagedFilesAreRefusedWithTheirNameAndPlace) {
    const tBytes good = MakeGif(8, 8, kPalette, {{0, 0, 8, 8, std::vector<uint8_t>(64, 3)}});
    struct cCase {
        const char* name;
        tBytes bytes;
        int32_t damage;
    };
    std::vector<cCase> cases;
    // Cut inside the image data: 13 + 48 + 8 (extension) + 10 (descriptor) + code size + a few data bytes.
    cases.push_back({"cut in the data", tBytes(good.begin(), good.begin() + 13 + 48 + 8 + 10 + 4), kGifDamageDataEnds});
    // Keeps 5 of the descriptor's 10 bytes: the separator, left and top.
    cases.push_back(
        {"cut in the descriptor", tBytes(good.begin(), good.begin() + 13 + 48 + 8 + 5), kGifDamageDescriptor});
    tBytes codeSize = good;
    // Offset 79, the code size byte; 11 lies above the largest accepted size of 9.
    codeSize[13 + 48 + 8 + 10] = 11;
    cases.push_back({"code size 11", codeSize, kGifDamageCodeSize});
    cTestFrame local{0, 0, 8, 8, std::vector<uint8_t>(64, 1)};
    local.localPalette = kPalette;
    const tBytes withLocal = MakeGif(8, 8, kPalette, {local});
    // The local table follows the descriptor and takes 48 bytes, of which 20 are kept.
    cases.push_back({"cut in the local palette", tBytes(withLocal.begin(), withLocal.begin() + 13 + 48 + 8 + 10 + 20),
                     kGifDamagePalette});
    for (const cCase& c : cases) {
        // The list outlives a single pass of the loop, and below exactly one message is expected
        // for each file.
        cGifWarnings::Messages().clear();
        const std::string path = Write("damaged.gif", c.bytes);
        cGifMovie* movie = OpenGifMovie(path.c_str());
        // Screen descriptor and global palette are whole in all four files, so opening succeeds
        // and the damage comes to light when the frame is decoded.
        ASSERT_NE(movie, nullptr) << c.name;
        cRGBABlock out(8, 8);
        EXPECT_EQ(movie->GetFrame(0, &out), 0) << c.name;
        ASSERT_EQ(cGifWarnings::Messages().size(), 1u) << c.name;
        EXPECT_EQ(cGifWarnings::Messages()[0], "Damaged (" + std::to_string(c.damage) + ")\n" + path) << c.name;
        CloseGifMovie(movie);
    }
}

TEST_F(GifMovieTest, DeclaredSizesAreBoundedBeforeAllocating) {
    // A 65535 x 65535 screen in a file of a few dozen bytes, and a screen within the limit that no data backs.
    for (const int32_t side : {65535, 6000}) {
        // 65535 x 65535 is about 4.29 billion pixels, against a limit of 67,108,864. 6000 x 6000
        // is 36,000,000 and passes that limit, but at 4096 pixels per byte it would take a file of
        // 8790 bytes, and this one has 86.
        const std::string path = Write("huge.gif", MakeGif(side, side, kPalette, {{0, 0, 2, 1, {1, 2}}}));
        EXPECT_EQ(ProbeGifMovie(path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0) << side;
        EXPECT_EQ(OpenGifMovie(path.c_str()), nullptr) << side;
    }
    // An image placed far out grows the probed size past the limit too.
    const std::string far = Write("far.gif", MakeGif(2, 1, kPalette, {{60000, 60000, 2, 1, {1, 2}}}));
    // The screen is just 2 x 1; the image's extent of 60002 x 60001 is what goes over the limit.
    EXPECT_EQ(ProbeGifMovie(far.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(OpenGifMovie(nullptr), nullptr);
    EXPECT_EQ(OpenGifMovie((mFolder / "missing.gif").c_str()), nullptr);
}

// The detector finds GIF files by their signature, with any extension, once movies are asked for.
// The detector's walk passes runs of full data sub-blocks several at a time: whatever the lengths of an image's
// sub-blocks (runs of full ones of every length, broken by a shorter one anywhere, their contents all 0xFF so that a
// misstep lands on a length byte that looks full), across the head's end and up to a file cut short, it counts the
// same images as the walk through the C library's stream, and the count the file holds.
TEST_F(GifMovieTest, TheDetectorWalksEverySubBlockLayout) {
    // The detector is asked for the format further down, so the formats have to be registered
    // first.
    RegisterImageFormats();
    // An image of 1 x 1 whose data is the sub-blocks of the given lengths, then the terminating empty one.
    const auto image = [](const std::vector<uint8_t>& lengths) {
        // Separator, left 0, top 0, width 1, height 1, no flags, code size 2. The 0xFF data is no
        // meant picture; the test walks the blocks and never asks for a frame.
        tBytes bytes = {',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2};
        for (const uint8_t length : lengths) {
            bytes.push_back(length);
            bytes.insert(bytes.end(), length, 0xFF);
        }
        bytes.push_back(0);
        return bytes;
    };
    const auto full = [](size_t count, std::vector<uint8_t> after = {}) {
        std::vector<uint8_t> lengths(count, 255);
        lengths.insert(lengths.end(), after.begin(), after.end());
        return lengths;
    };
    // A run of full blocks in which one, at position `at`, has another length; `at` has to be
    // below count.
    const auto broken = [&](size_t count, size_t at, uint8_t length) {
        std::vector<uint8_t> lengths = full(count);
        lengths[at] = length;
        return lengths;
    };
    struct {
        const char* name;
        std::vector<std::vector<uint8_t>> images;
        // Bytes cut from the end of the file (0: the whole file).
        size_t cut;
        // Counts images whose data runs through to the empty block. Cutting 1000 bytes ends inside
        // the second image's run, which leaves 1; cutting 1 byte removes just the trailer, which
        // leaves both.
        int32_t frames;
    } const cases[] = {
        {"no full block", {{10}}, 0, 1},
        {"seven full", {full(7, {3})}, 0, 1},
        {"eight full", {full(8)}, 0, 1},
        {"nine full", {full(9, {1})}, 0, 1},
        {"sixteen full", {full(16)}, 0, 1},
        {"forty full, three images", {full(40, {200}), full(17), full(8, {254})}, 0, 3},
        {"a short one first", {broken(20, 0, 254)}, 0, 1},
        {"a short one in the first eight", {broken(20, 3, 1)}, 0, 1},
        {"a short one at the eighth", {broken(20, 7, 128)}, 0, 1},
        {"a short one at the ninth", {broken(20, 8, 0xFE)}, 0, 1},
        {"a short one late", {broken(30, 27, 2), full(9)}, 0, 2},
        {"cut in a run of full ones", {full(12), full(30)}, 1000, 1},
        {"cut at the trailer", {full(12), full(30)}, 1, 2},
        {"cut in the first run", {full(30)}, 2000, 0},
    };
    for (const auto& c : cases) {
        // A 1 x 1 screen without a global table, so the first image follows directly after these
        // 13 bytes.
        tBytes bytes = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
        for (const auto& lengths : c.images) {
            const tBytes one = image(lengths);
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        bytes.push_back(';');
        bytes.resize(bytes.size() - c.cut);
        const std::string path = Write("walk.gif", bytes);
        int32_t streamFrames = -1;
        // A file cut inside its first image still counts as a GIF, with 0 frames, so the result
        // has to be 1 in each case.
        ASSERT_EQ(ProbeGifMovie(path.c_str(), nullptr, nullptr, &streamFrames, nullptr, nullptr, nullptr), 1) << c.name;
        EXPECT_EQ(streamFrames, c.frames) << c.name;
        // The same file through the detector, whose count must agree with the stream's.
        cImageFileInfo info;
        ASSERT_EQ(DetectImageFileFormat(cFilePath(MultiByteToWString(path.c_str(), 1)), &info, false), kImageFormatGif)
            << c.name;
        EXPECT_EQ(info.frameCount, c.frames) << c.name;
    }
}

TEST_F(GifMovieTest, TheDetectorRecognisesGifsWhateverTheirName) {
    RegisterImageFormats();
    cTestFrame first{0, 0, 3, 2, {1, 2, 3, 4, 5, 6}};
    // 100 / 10 gives the frame rate of 10 expected below.
    first.delay = 10;
    cTestFrame second{0, 0, 3, 2, std::vector<uint8_t>(6, 7)};
    const tBytes bytes = MakeGif(3, 2, kPalette, {first, second});
    // A matching extension, a misleading one and none at all have to give the same answer.
    for (const char* name : {"anim.gif", "anim.jpg", "anim"}) {
        const cFilePath path(MultiByteToWString(Write(name, bytes).c_str(), 1));
        cImageFileInfo info;
        // The last argument decides: with true the GIF stays unrecognised, with false it is found.
        EXPECT_EQ(DetectImageFileFormat(path, &info, true), kImageFormatUnknown) << name;
        ASSERT_EQ(DetectImageFileFormat(path, &info, false), kImageFormatGif) << name;
        EXPECT_EQ(info.width, 3);
        EXPECT_EQ(info.height, 2);
        EXPECT_EQ(info.frameCount, 2);
        EXPECT_DOUBLE_EQ(info.frameRate, 10.0);
        EXPECT_DOUBLE_EQ(info.pixelAspect, 1.0);
        // The preview is the first frame.
        cRGBABlock* preview = LoadPreviewImage(path);
        ASSERT_NE(preview, nullptr) << name;
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(Argb(preview->At(i % 3, i / 3)), 0xFF000000u | kPalette[size_t(i + 1)]) << name;
        // The preview belongs to the caller.
        delete preview;
    }
    // A damaged first frame gives no preview, with the warning.
    tBytes cut = bytes;
    // Ends after the code size, the first block's length and one byte of data, so the header is
    // whole and the image is not.
    cut.resize(13 + 48 + 8 + 10 + 3);
    const cFilePath damaged(MultiByteToWString(Write("cut.gif", cut).c_str(), 1));
    EXPECT_EQ(LoadPreviewImage(damaged), nullptr);
    // The list is not emptied in this test, so a single message also means that the detections and
    // previews above gave no warning.
    EXPECT_EQ(cGifWarnings::Messages().size(), 1u);
}

// --- files written by ImageMagick ---

// The frames as ImageMagick composes them, premultiplied (GIF alpha is 0 or 255).
std::vector<std::vector<uint32_t>> ImageMagickFrames(const std::string& path, int32_t width, int32_t height) {
    std::string rgba;
    // A failed run does not stop here; the list then comes back short or empty, and the caller's
    // comparison of frame counts reports it.
    EXPECT_EQ(RunProgram({"convert", path, "-coalesce", "-depth", "8", "rgba:-"}, &rgba), 0);
    const size_t frameBytes = size_t(width) * size_t(height) * 4;
    std::vector<std::vector<uint32_t>> frames;
    // The output is raw pixels without any header, so frames are told apart by their size alone.
    // Width and height must be above 0, or the loop would not advance; an incomplete frame at the
    // end is left out.
    for (size_t at = 0; at + frameBytes <= rgba.size(); at += frameBytes) {
        std::vector<uint32_t> frame;
        for (size_t i = at; i < at + frameBytes; i += 4) {
            // The cast to uint8_t comes first because char may be signed: 0xFF would otherwise
            // widen to 0xFFFFFFFF and spoil the other channels.
            const auto byte = [&](size_t k) { return uint32_t(uint8_t(rgba[i + k])); };
            // A transparent pixel becomes 0 whatever colour ImageMagick stores under it, which
            // matches the cleared pixels of the reader.
            frame.push_back(byte(3) == 0 ? 0u : byte(3) << 24 | byte(0) << 16 | byte(1) << 8 | byte(2));
        }
        frames.push_back(frame);
    }
    return frames;
}

void ExpectSameFrames(const std::string& path, const char* name) {
    int32_t width = 0, height = 0, count = 0;
    // The probed size also cuts ImageMagick's output into frames, so a wrong size shows as a wrong
    // frame count or as differing pixels.
    ASSERT_EQ(ProbeGifMovie(path.c_str(), &width, &height, &count, nullptr, nullptr, nullptr), 1) << name;
    const auto expected = ImageMagickFrames(path, width, height);
    ASSERT_EQ(int32_t(expected.size()), count) << name;
    cGifMovie* movie = OpenGifMovie(path.c_str());
    ASSERT_NE(movie, nullptr) << name;
    cRGBABlock out(width, height);
    for (int32_t index = 0; index < count; ++index) {
        ASSERT_EQ(movie->GetFrame(index, &out), 1) << name << " frame " << index;
        // Counting first gives one message per frame instead of one for each wrong pixel.
        int32_t differing = 0;
        for (int32_t i = 0; i < width * height; ++i)
            differing += Argb(out.At(i % width, i / width)) != expected[size_t(index)][size_t(i)];
        EXPECT_EQ(differing, 0) << name << " frame " << index;
    }
    CloseGifMovie(movie);
}

TEST_F(GifMovieTest, AnimationsWrittenByImageMagickReadTheSame) {
    struct cCase {
        const char* name;
        std::vector<std::string> arguments;
    };
    // Frames of each disposal, transparent parts, local palettes (each frame has colours of its own), interlace,
    // and a noisy frame of many colours whose codes reach 12 bits and clear the table.
    const std::vector<std::string> frames = {"-delay",
                                             "4",
                                             "-dispose",
                                             "none",
                                             "-size",
                                             "40x30",
                                             "xc:red",
                                             "-fill",
                                             "yellow",
                                             "-draw",
                                             "rectangle 3,3 12,12",
                                             "-dispose",
                                             "background",
                                             "-page",
                                             "40x30+5+5",
                                             "-size",
                                             "20x10",
                                             "xc:blue",
                                             "-dispose",
                                             "previous",
                                             "-page",
                                             "40x30+4+4",
                                             "(",
                                             "-size",
                                             "25x15",
                                             "xc:none",
                                             "-fill",
                                             "green",
                                             "-draw",
                                             "rectangle 2,2 12,9",
                                             ")",
                                             "-dispose",
                                             "none",
                                             "-page",
                                             "40x30+4+4",
                                             "(",
                                             "-size",
                                             "30x20",
                                             "xc:none",
                                             "-fill",
                                             "magenta",
                                             "-draw",
                                             "circle 10,8 4,4",
                                             ")",
                                             "-seed",
                                             "1",
                                             "-page",
                                             "40x30+0+0",
                                             "(",
                                             "-size",
                                             "40x30",
                                             "xc:",
                                             "+noise",
                                             "Random",
                                             ")",
                                             "-dispose",
                                             "background",
                                             "-page",
                                             "40x30+0+0",
                                             "(",
                                             "-size",
                                             "40x30",
                                             "xc:none",
                                             "-fill",
                                             "cyan",
                                             "-draw",
                                             "rectangle 0,0 19,29",
                                             ")",
                                             "-page",
                                             "40x30+0+0",
                                             "(",
                                             "-size",
                                             "40x30",
                                             "gradient:white-navy",
                                             ")"};
    const std::vector<cCase> cases = {
        {"plain", {}},
        {"interlaced", {"-interlace", "GIF"}},
    };
    for (const cCase& c : cases) {
        const std::string path = mFolder / (std::string(c.name) + ".gif");
        std::vector<std::string> arguments = {"convert"};
        arguments.insert(arguments.end(), frames.begin(), frames.end());
        // The interlace setting has to stand before the output path, as it acts on the file being
        // written.
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.push_back(path);
        ASSERT_EQ(RunProgram(arguments), 0) << c.name;
        ExpectSameFrames(path, c.name);
    }
    // A large still image of many colours.
    const std::string large = mFolder / "large.gif";
    // The fixed seed makes the random picture repeatable from run to run with the same program.
    ASSERT_EQ(RunProgram({"convert", "-seed", "7", "-size", "300x200", "plasma:", large}), 0);
    ExpectSameFrames(large, "large");
    // Covers all three files, since nothing empties the list in between.
    EXPECT_TRUE(cGifWarnings::Messages().empty());
}

} // namespace
