/*
 * Exercises the DEEP writers, the frame reader, the still loaders and the probes on files in a
 * temporary folder. The files come from two sources: the writers, whose output is read back and
 * partly compared byte for byte, and small chunk builders, which assemble other layouts, codings
 * and damaged data by hand. The builders append to a byte vector that Form wraps and Store writes,
 * while Walk and Find take a finished file apart again. Each test gets a fresh fixture, so its
 * folder starts empty, and captured warnings pile up until the test clears them. Writers take a
 * narrow path and readers a cFilePath, so Path and FilePath give two forms of the same name.
 */
#include "formats/deep_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formats/internal/warning_test_support.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

using tBytes = std::vector<uint8_t>;

// Captures warnings; localised text 2350 reads "Damaged", 2364 "Cannot create".
struct cDeepWarnings : cReaderWarnings {
    cDeepWarnings() : cReaderWarnings({{2350, u"Damaged"}, {2364, u"Cannot create"}}) {}
};

// Does no bounds check: the caller must know that at + 3 lies inside the vector. The bytes are
// widened to uint32_t before the shift because a uint8_t would be promoted to signed int, where a
// high byte shifted by 24 reaches the sign bit.
uint32_t Big32(const tBytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
// Writes the low 16 bits and drops the rest. PutDeep32 depends on that when it passes its whole
// value for the lower half: 0x00012345 goes out as 0x0001, then 0x2345.
void PutDeep16(tBytes& out, uint32_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
void PutDeep32(tBytes& out, uint32_t v) {
    PutDeep16(out, v >> 16);
    PutDeep16(out, v);
}
// Appends the id, the size field, the data and a zero pad byte after odd data. The pad is not
// counted in the size field, so five data bytes take 14 bytes in the file and announce 5. A size
// of 0 or more replaces the real length in the field alone, which lets a test announce data that
// is not there.
void Chunk(tBytes& out, const char* id, const tBytes& data, int64_t size = -1) {
    out.insert(out.end(), id, id + 4);
    PutDeep32(out, uint32_t(size >= 0 ? size : int64_t(data.size())));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0)
        out.push_back(0);
}
// Eight bytes: a 640 x 480 display size, the compression number and two equal bytes of 16. The
// display size differs from the image sizes used with it on purpose of the tests' expectations,
// which take the frame's size from "DLOC".
tBytes Globals(uint16_t compression) {
    tBytes d;
    PutDeep16(d, 640);
    PutDeep16(d, 480);
    PutDeep16(d, compression);
    d.push_back(16);
    d.push_back(16);
    return d;
}
// Width, height and four zero bytes. The width given here is the stored row width, which may
// exceed that of the image loaded into.
tBytes Location(uint16_t w, uint16_t h) {
    tBytes d;
    PutDeep16(d, w);
    PutDeep16(d, h);
    PutDeep32(d, 0);
    return d;
}
// A 32-bit element count, then a type and a depth of 8 bits for each element, in the order the
// pixel's bytes are stored. Three elements give 4 + 3 * 4 = 16 bytes, four give 20.
tBytes Elements(std::initializer_list<uint16_t> types) {
    tBytes d;
    PutDeep32(d, uint32_t(types.size()));
    for (uint16_t t : types) {
        PutDeep16(d, t);
        PutDeep16(d, 8);
    }
    return d;
}
// "FORM", the size of what follows, the form type and the chunks.
tBytes Form(const char* type, const tBytes& chunks) {
    // The 4 added to the size is the form type, which counts as content; the first eight bytes do
    // not. The size field therefore equals the file's length minus 8.
    tBytes out = {'F', 'O', 'R', 'M'};
    PutDeep32(out, uint32_t(chunks.size() + 4));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

// The chunk ids and sizes of a file, in order.
std::vector<std::pair<std::string, uint32_t>> Walk(const tBytes& file) {
    // Starts at 12, behind "FORM", its size and the form type. Each step passes the 8-byte chunk
    // header, the data and the pad of an odd size: a chunk of size 9 moves on by 18. The loop
    // stops when fewer than eight bytes remain, so a cut-off header is not read.
    std::vector<std::pair<std::string, uint32_t>> chunks;
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint32_t size = Big32(file, at + 4);
        chunks.emplace_back(std::string(file.begin() + long(at), file.begin() + long(at) + 4), size);
        at += 8 + size + (size & 1);
    }
    return chunks;
}

// Gives the offset of the first matching chunk's id, so its size is at +4 and its data at +8. It
// steps from chunk to chunk instead of searching the bytes, so an id that happens to occur inside
// pixel data is not taken for a chunk. Without a match the result is npos, which must be ruled out
// before adding to it.
size_t Find(const tBytes& file, const char* id) {
    for (size_t at = 12; at + 8 <= file.size();) {
        if (std::memcmp(file.data() + at, id, 4) == 0)
            return at;
        const uint32_t size = Big32(file, at + 4);
        at += 8 + size + (size & 1);
    }
    return std::string::npos;
}

// Arguments come as red, green, blue, but the pixel is laid out blue, green, red, alpha, hence the
// swapped order.
cRGBAPixel OpaquePixel(uint8_t r, uint8_t g, uint8_t b) {
    return cRGBAPixel{b, g, r, 255};
}

// Premultiplied pixels from a few values in blocks, so that the codings meet runs, literals and unchanged areas.
void Paint(cRGBABlock& image, uint32_t seed, bool opaque) {
    // The seed alone decides the noise and the block pattern, so painting twice with one seed,
    // size and opacity gives equal images. Tests use this to make repeated frames.
    std::mt19937 random(seed);
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            // About one block in five holds random values; elsewhere v is 0 to 3 and depends on x
            // alone, which gives runs of nine equal pixels. The unsigned seed makes the sums
            // unsigned, so the remainders cannot be negative.
            const uint32_t v = (x / 7 + y / 3 + seed) % 5 == 0 ? random() : (x / 9 + seed) % 4;
            // Alpha without opaque runs from 100 to 255, since v % 156 is at most 155. A painted
            // pixel can therefore not be mistaken for a clear one.
            const uint8_t a = opaque ? 255 : uint8_t(100 + v % 156);
            // The remainder by a + 1 keeps each colour at or below alpha, as premultiplied pixels
            // require: with alpha 100 a colour is at most 100. The 1u keeps the sum unsigned, and
            // alpha 255 gives 256, which leaves the byte unchanged.
            image.At(x, y) =
                cRGBAPixel{uint8_t(v % (a + 1u)), uint8_t((v >> 8) % (a + 1u)), uint8_t((v >> 16) % (a + 1u)), a};
        }
    }
}

// Different sizes count as different images, which also keeps the loops below inside both blocks.
bool SameImage(const cRGBABlock& a, const cRGBABlock& b, bool colourOnly) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x) {
            cRGBAPixel p = a.At(x, y), q = b.At(x, y);
            // Works on copies of the two pixels. Overwriting both alphas takes alpha out of the
            // comparison for 24-bit files, which store three colour elements and no alpha.
            if (colourOnly)
                p.a = q.a = 255;
            if (!(p == q))
                return false;
        }
    return true;
}

// Owns the temporary folder and the warning capture for one test. Storing a file and reading it
// back go through raw bytes, so tests can place damaged data as easily as valid data.
class DeepFile : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return mFolder.Path() + "/" + name; }
    cFilePath FilePath(const char* name) const { return cFilePath(MultiByteToWString(Path(name).c_str(), 1)); }
    tBytes Bytes(const char* name) const {
        const std::string text = ReadTestFile(Path(name));
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        return tBytes(bytes, bytes + text.size());
    }
    void Store(const char* name, const tBytes& bytes) const {
        // A failed ASSERT here leaves Store but not the calling test, which goes on and fails at
        // its next read of the file.
        ASSERT_TRUE(WriteTestFile(Path(name), std::string(bytes.begin(), bytes.end())));
    }

    cDeepWarnings mWarnings;
    cTempFolder mFolder;
};

// Pins the still file's format down to single bytes, so a change in chunk order, element order or
// padding shows up here even when the writer and the loader change together and a round trip still
// succeeds.
TEST_F(DeepFile, SingleImageHeaderByteForByte) {
    cRGBABlock image(3, 1);
    image.At(0, 0) = OpaquePixel(1, 2, 3);
    image.At(1, 0) = OpaquePixel(4, 5, 6);
    image.At(2, 0) = OpaquePixel(7, 8, 9);
    ASSERT_EQ(SaveDeepImage(Path("one.dip").c_str(), &image), 0);
    const tBytes file = Bytes("one.dip");
    ASSERT_GE(file.size(), 12u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "FORM");
    EXPECT_EQ(Big32(file, 4), file.size() - 8);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "DEEP");
    // Three chunks of known length follow the 12-byte form header: 16 bytes of "DGBL", 28 of
    // "DPEL" and 16 of "DLOC". The element types 3, 2, 1, 17 are blue, green, red and
    // premultiplied alpha, the pixel's memory order.
    const tBytes head(file.begin() + 12, file.begin() + 12 + 16 + 28 + 16);
    const tBytes want = {'D', 'G', 'B', 'L', 0, 0, 0, 8,  0, 3, 0, 1, 0, 1, 16, 16,                         //
                         'D', 'P', 'E', 'L', 0, 0, 0, 20, 0, 0, 0, 4, 0, 3, 0,  8,  0, 2, 0, 8, 0, 1, 0, 8, //
                         0,   17,  0,   8,                                                                  //
                         'D', 'L', 'O', 'C', 0, 0, 0, 8,  0, 3, 0, 1, 0, 0, 0,  0};
    EXPECT_EQ(head, want);
    const size_t anno = Find(file, "ANNO");
    ASSERT_NE(anno, std::string::npos);
    // The text has 41 characters; the 42nd byte is its terminating zero, so the std::string below
    // is built with an explicit length to include it.
    EXPECT_EQ(Big32(file, anno + 4), 42u);
    EXPECT_EQ(std::string(file.begin() + long(anno) + 8, file.begin() + long(anno) + 50),
              std::string("Corvana sets each of your sketches free. ", 42));
    const auto chunks = Walk(file);
    // A still has neither "FRAT" nor "NIMA" nor a "BK64" link, which leaves six chunks with the
    // body last.
    ASSERT_EQ(chunks.size(), 6u);
    EXPECT_EQ(chunks[4], (std::pair<std::string, uint32_t>("XS24", 3 * (3 * 1 + 2) + 1)));
    EXPECT_EQ(chunks[5].first, "DBOD");
    EXPECT_EQ(chunks[5].second % 2, 0u);
    // Body: one literal group of three pixels in memory order, and the pad 0x80 counted in the size.
    const size_t body = Find(file, "DBOD") + 8;
    const tBytes code(file.begin() + long(body), file.end());
    // The count byte 2 announces 2 + 1 = 3 literal pixels of four bytes. That makes 13 bytes, and
    // the 0x80, which codes no pixels, brings the body to an even 14. Because this pad is part of
    // the size, no further pad byte follows the chunk.
    EXPECT_EQ(code, (tBytes{2, 3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 0x80}));
    EXPECT_EQ(Big32(file, body - 4), 14u);
}

TEST_F(DeepFile, AnimationHeaderAndOneFrameLink) {
    cRGBABlock image(5, 4);
    Paint(image, 1, true);
    // Depth 24 makes the writer declare three elements, red, green, blue, instead of the four that
    // a 32-bit file has.
    cDeepWriter* writer = OpenDeepWriter(Path("a.dip").c_str(), &image, 12.5, 24);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(WriteDeepFrame(writer, &image), 1);
    EXPECT_EQ(CloseDeepWriter(writer), 1);
    EXPECT_EQ(CloseDeepWriter(nullptr), 0);
    const tBytes file = Bytes("a.dip");
    EXPECT_EQ(Big32(file, 4), file.size() - 8);
    const auto chunks = Walk(file);
    std::vector<std::string> ids;
    for (const auto& c : chunks)
        ids.push_back(c.first);
    EXPECT_EQ(ids, (std::vector<std::string>{"DGBL", "FRAT", "NIMA", "DPEL", "DLOC", "ANNO", "XS24", "BK64", "DBOD"}));
    // The rate is stored in thousandths of a frame per second: 12.5 becomes 12500. The probe has
    // to divide again to return 12.5.
    EXPECT_EQ(Big32(file, Find(file, "FRAT") + 8), 12500u);
    EXPECT_EQ(Big32(file, Find(file, "NIMA") + 8), 1u);
    EXPECT_EQ(chunks[3].second, 16u);
    const size_t dpel = Find(file, "DPEL") + 8;
    EXPECT_EQ(tBytes(file.begin() + long(dpel), file.begin() + long(dpel) + 16),
              (tBytes{0, 0, 0, 3, 0, 1, 0, 8, 0, 2, 0, 8, 0, 3, 0, 8}));
    const size_t link = Find(file, "BK64");
    EXPECT_EQ(Big32(file, link + 4), 16u);
    // With one keyframe there is no later one to point at, so the 16 bytes of the link stay zero.
    EXPECT_EQ(tBytes(file.begin() + long(link) + 8, file.begin() + long(link) + 24), tBytes(16, 0));

    int32_t width = 0, height = 0, bits = 0, frames = 0;
    double rate = 0, aspect = 0;
    EXPECT_EQ(ProbeDeepFile(FilePath("a.dip"), &width, &height, &bits, &frames, &rate, &aspect), 1001);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(frames, 1);
    EXPECT_DOUBLE_EQ(rate, 12.5);
    EXPECT_DOUBLE_EQ(aspect, 1.0);
    // Passes null for all the out-parameters, which the interface allows, so the probe must test
    // each one before storing.
    EXPECT_TRUE(IsDeepAnimation(FilePath("a.dip"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(DeepFile, AnimationsRoundTripInAnyOrder) {
    for (int32_t depth : {24, 32}) {
        SCOPED_TRACE(depth);
        // A row of 130 pixels is longer than the 128 that one run or literal group can hold, so a
        // row may need more than one group.
        const int32_t w = 130, h = 11;
        std::vector<std::unique_ptr<cRGBABlock>> frames;
        for (uint32_t k = 0; k < 7; ++k) {
            frames.push_back(std::make_unique<cRGBABlock>(w, h));
            // Frames 3 and 4 repeat frame 2 (the delta is all skips).
            Paint(*frames.back(), k == 3 || k == 4 ? 2 : k, depth == 24);
        }
        cDeepWriter* writer = OpenDeepWriter(Path("anim.dip").c_str(), frames[0].get(), 25.0, depth);
        ASSERT_NE(writer, nullptr);
        for (const auto& frame : frames)
            ASSERT_EQ(WriteDeepFrame(writer, frame.get()), 1);
        cRGBABlock wrongSize(w + 1, h);
        // The refused frame must leave no trace: the frame count below is still 7 and the number
        // of deltas still 6.
        EXPECT_EQ(WriteDeepFrame(writer, &wrongSize), 0);
        CloseDeepWriter(writer);
        const tBytes file = Bytes("anim.dip");
        EXPECT_EQ(Big32(file, Find(file, "NIMA") + 8), 7u);
        size_t deltas = 0;
        for (const auto& c : Walk(file))
            deltas += c.first == "DBAN";
        // Frame 0 is the keyframe and frames 1 to 6 are deltas, since so small a file does not
        // reach the keyframe distance.
        EXPECT_EQ(deltas, 6u);

        cDeepReader* reader = OpenDeepReader(FilePath("anim.dip"));
        ASSERT_NE(reader, nullptr);
        cRGBABlock target(w, h);
        // The order covers a single step forward, jumps ahead, steps back and the same frame
        // twice. As deltas build on earlier frames, going back from 5 to 2 cannot simply continue
        // from the frame the reader holds.
        for (int32_t index : {0, 1, 5, 2, 6, 6, 3, 0}) {
            SCOPED_TRACE(index);
            cRGBABlock* got = ReadDeepFrame(reader, index, &target);
            ASSERT_NE(got, nullptr);
            EXPECT_NE(got, &target); // the native layout hands out the reader's frame
            EXPECT_TRUE(SameImage(*got, *frames[size_t(index)], depth == 24));
            if (depth == 24) {
                EXPECT_EQ(got->At(0, 0).a, 255);
            }
        }
        // A smaller caller's image receives the overlapping rectangle.
        cRGBABlock small(20, 3);
        // The caller's image is 20 x 3, so (19, 2) is its last pixel; a copy that ran by the
        // frame's row width instead of the image's would miss it.
        EXPECT_EQ(ReadDeepFrameInto(reader, 4, &small), 1);
        EXPECT_EQ(small.At(19, 2).r, frames[4]->At(19, 2).r);
        // Valid indices are 0 to 6. Both failures return null and leave the reader open, so it can
        // still be closed normally.
        EXPECT_EQ(ReadDeepFrame(reader, 8, &target), nullptr);
        EXPECT_EQ(ReadDeepFrame(reader, -1, &target), nullptr);
        CloseDeepReader(reader);
    }
}

TEST_F(DeepFile, LargeAnimationsGetLinkedKeyframes) {
    // Frames of 2048 x 1024 noise code to about 8 MiB each: the fifth frame passes 32 MiB and starts a keyframe.
    const int32_t w = 2048, h = 1024;
    std::vector<std::unique_ptr<cRGBABlock>> frames;
    for (uint32_t k = 0; k < 6; ++k) {
        frames.push_back(std::make_unique<cRGBABlock>(w, h));
        cRGBABlock& frame = *frames.back();
        std::mt19937 random(k);
        // One draw gives the three channels of a pixel.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t noise = random();
                frame.At(x, y) = cRGBAPixel{uint8_t(noise), uint8_t(noise >> 8), uint8_t(noise >> 16), 255};
            }
    }
    // The raw pixels of four frames come to 4 * 2048 * 1024 * 4 = 33554432 bytes, exactly the
    // keyframe distance. The distance must be exceeded, and the bytes the coding and the chunks
    // add to the raw pixels do that.
    cDeepWriter* writer = OpenDeepWriter32(Path("big.dip").c_str(), frames[0].get(), 30.0);
    ASSERT_NE(writer, nullptr);
    for (const auto& frame : frames)
        ASSERT_EQ(WriteDeepFrame(writer, frame.get()), 1);
    CloseDeepWriter(writer);
    const tBytes file = Bytes("big.dip");
    const size_t first = Find(file, "BK64");
    ASSERT_NE(first, std::string::npos);
    // The link's data holds the next keyframe's frame number at its start and that keyframe's file
    // offset in its last eight bytes, high half first. With the 8-byte chunk header this puts them
    // at +8, +16 and +20.
    const uint32_t index = Big32(file, first + 8);
    const uint64_t offset = uint64_t(Big32(file, first + 16)) << 32 | Big32(file, first + 20);
    EXPECT_EQ(index, 4u);
    ASSERT_LT(offset + 4, file.size());
    // The offset counts from the start of the file and points at the next "BK64" header. Its body
    // follows at +24, after 8 bytes of header and 16 of link, and its own link is zero because no
    // third keyframe exists.
    EXPECT_EQ(std::string(file.begin() + long(offset), file.begin() + long(offset) + 4), "BK64");
    EXPECT_EQ(std::string(file.begin() + long(offset) + 24, file.begin() + long(offset) + 28), "DBOD");
    EXPECT_EQ(tBytes(file.begin() + long(offset) + 8, file.begin() + long(offset) + 24), tBytes(16, 0));

    cDeepReader* reader = OpenDeepReader(FilePath("big.dip"));
    ASSERT_NE(reader, nullptr);
    // Frame 5 is a delta on keyframe 4, frame 4 is the keyframe itself, and frame 1 lies before
    // it, so the reader must go back to the first keyframe. The null image is accepted because the
    // native layout returns the reader's own frame.
    for (int32_t k : {5, 4, 1}) {
        cRGBABlock* got = ReadDeepFrame(reader, k, nullptr);
        ASSERT_NE(got, nullptr);
        EXPECT_TRUE(SameImage(*got, *frames[size_t(k)], false)) << k;
    }
    CloseDeepReader(reader);
}

TEST_F(DeepFile, RowsWiderThanTheWriteBufferRoundTrip) {
    // 40000 noise pixels code to about 160 KB a row, more than the writers' block buffer holds.
    const int32_t w = 40000, h = 2;
    cRGBABlock first(w, h), second(w, h);
    std::mt19937 random(5);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Setting the lowest bit keeps alpha from being 0. The colours are then drawn up to
            // that alpha, so the pixels stay premultiplied.
            const uint8_t a = uint8_t(random() | 1);
            first.At(x, y) = cRGBAPixel{uint8_t(random() % (a + 1u)), uint8_t(random() % (a + 1u)), 0, a};
            // Every third pixel repeats the first frame and the two after it are replaced, so the
            // delta keeps switching between unchanged and changed pixels over a row that is longer
            // than the buffer.
            second.At(x, y) = x % 3 == 0 ? first.At(x, y) : cRGBAPixel{0, uint8_t(x % 200), 0, 200};
        }
    ASSERT_EQ(SaveDeepImage(Path("wide.dip").c_str(), &first), 0);
    cRGBABlock loaded(w, h);
    ASSERT_EQ(LoadDeepImage(FilePath("wide.dip"), &loaded), 0);
    EXPECT_TRUE(SameImage(loaded, first, false));
    cDeepWriter* writer = OpenDeepWriter32(Path("wide_anim.dip").c_str(), &first, 10.0);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(WriteDeepFrame(writer, &first), 1);
    EXPECT_EQ(WriteDeepFrame(writer, &second), 1);
    CloseDeepWriter(writer);
    cDeepReader* reader = OpenDeepReader(FilePath("wide_anim.dip"));
    ASSERT_NE(reader, nullptr);
    cRGBABlock* frame = ReadDeepFrame(reader, 1, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(SameImage(*frame, second, false));
    CloseDeepReader(reader);
}

TEST_F(DeepFile, SingleImagesLoadIntoAnySize) {
    cRGBABlock image(70, 9);
    Paint(image, 9, false);
    ASSERT_EQ(SaveDeepImage(Path("still.dip").c_str(), &image), 0);
    // The same size, a smaller one that crops, and a larger one whose extra rows and columns must
    // stay clear. Painted alpha is at least 100, so a stray pixel outside the 70 x 9 area would be
    // noticed.
    for (auto [w, h] : {std::pair{70, 9}, std::pair{30, 4}, std::pair{90, 12}}) {
        cRGBABlock loaded(w, h);
        ASSERT_EQ(LoadDeepImage(FilePath("still.dip"), &loaded), 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const cRGBAPixel want = x < 70 && y < 9 ? image.At(x, y) : cRGBAPixel{0, 0, 0, 0};
                ASSERT_EQ(loaded.At(x, y), want) << x << "," << y;
            }
    }
    // A still file has no frame count and is no animation; the animation reader still reads its frame 0.
    EXPECT_EQ(ProbeDeepFile(FilePath("still.dip"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1001);
    cDeepReader* reader = OpenDeepReader(FilePath("still.dip"));
    ASSERT_NE(reader, nullptr);
    cRGBABlock* frame = ReadDeepFrame(reader, 0, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(SameImage(*frame, image, false));
    CloseDeepReader(reader);

    // Loaded as a new image of the file's size (the icon loader); a missing or foreign file gives null silently.
    std::unique_ptr<cRGBABlock> whole(LoadDeepImageFile(FilePath("still.dip")));
    // The loader hands over a new image that the caller must free, which the unique_ptr does.
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(SameImage(*whole, image, false));
    EXPECT_EQ(LoadDeepImageFile(FilePath("missing.dip")), nullptr);
    // Ten bytes are fewer than the 12 of a form header, and they do not begin with "FORM".
    Store("foreign.dip", tBytes{'n', 'o', 't', ' ', 'a', ' ', 'F', 'O', 'R', 'M'});
    EXPECT_EQ(LoadDeepImageFile(FilePath("foreign.dip")), nullptr);
    // No warnings were cleared in this test, so this also covers the loads and the reader above,
    // not just the two null results.
    EXPECT_TRUE(mWarnings.Messages().empty());
}

TEST_F(DeepFile, OtherLayoutsAndCodingsLoad) {
    // 2 x 2 pixels; stored rows are 3 pixels wide.
    const uint8_t straight[4] = {200, 100, 50, 128}; // red, green, blue, straight alpha
    struct cCase {
        const char* name;
        uint16_t compression;
        std::initializer_list<uint16_t> types;
        tBytes body;
        cRGBAPixel first;
    };
    tBytes raw32;
    for (int32_t k = 0; k < 6; ++k)
        raw32.insert(raw32.end(), straight, straight + 4);
    const cRGBAPixel straightPixel = {50, 100, 200, 128};
    cRGBAPixel premultiplied;
    // The expected pixel is computed with the library's own premultiplication, so the comparison
    // does not depend on how it rounds.
    PremultiplySpan(&straightPixel, &premultiplied, 1);
    tBytes raw24;
    for (int32_t k = 0; k < 6; ++k)
        raw24.insert(raw24.end(), {1, 2, 3});
    // Element types 1, 2 and 3 are red, green and blue; 4 is straight alpha, which has to be
    // multiplied in, and 17 is premultiplied alpha. A count byte of 0xFE repeats the next pixel
    // 257 - 254 = 3 times, one stored row, so each run-length body has two groups. The third pixel
    // of a row falls outside the 2 x 2 image and is dropped.
    const cCase cases[] = {
        {"uncompressed 24", 0, {1, 2, 3}, raw24, OpaquePixel(1, 2, 3)},
        {"run-length 24 blue first", 1, {3, 2, 1}, tBytes{0xFE, 3, 2, 1, 0xFE, 3, 2, 1}, OpaquePixel(1, 2, 3)},
        {"uncompressed straight alpha", 0, {1, 2, 3, 4}, raw32, premultiplied},
        {"run-length premultiplied red first",
         1,
         {1, 2, 3, 17},
         tBytes{0xFE, 100, 90, 80, 120, 0xFE, 100, 90, 80, 120},
         cRGBAPixel{80, 90, 100, 120}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        tBytes chunks;
        Chunk(chunks, "DGBL", Globals(c.compression));
        Chunk(chunks, "DPEL", Elements(c.types));
        Chunk(chunks, "DLOC", Location(3, 2));
        Chunk(chunks, "DBOD", c.body);
        Store("layout.dip", Form("DEEP", chunks));
        cRGBABlock image(2, 2);
        ASSERT_EQ(LoadDeepImage(FilePath("layout.dip"), &image), 0);
        EXPECT_EQ(image.At(0, 0), c.first);
        EXPECT_EQ(image.At(1, 1), c.first);
        // Compression 0 files are no animations.
        cDeepReader* reader = OpenDeepReader(FilePath("layout.dip"));
        // Uncompressed files give no reader and, as the check after the loop shows, no warning
        // either. CloseDeepReader then receives null.
        EXPECT_EQ(reader == nullptr, c.compression == 0);
        CloseDeepReader(reader);
    }
    EXPECT_TRUE(mWarnings.Messages().empty());
}

TEST_F(DeepFile, NibbleDeltaBodies) {
    // The table maps each 4-bit code to a signed step: 0 to 0, 1 to +1, 2 to -1 and 3 to +16.
    // Steps add up along a row from 0 and wrap at a byte, so -1, -1 gives 255, 254. After code 0
    // the next nibble is a run length minus one: 0x01 is a run of two.
    tBytes table;
    for (int16_t v : {0, 1, -1, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        PutDeep16(table, uint16_t(v));
    // One row of two pixels per plane: red +16 +1, green -1 -1, blue code 0 run of 2 (stays 0).
    const tBytes body = {0x31, 0x22, 0x01};
    // Compression 5 selects the nibble coding. The pass with 1 keeps the same table and bodies to
    // show that the table alone does not select it.
    for (uint16_t compression : {5, 1}) {
        tBytes chunks;
        Chunk(chunks, "DGBL", Globals(compression));
        Chunk(chunks, "NIMA", {0, 0, 0, 2});
        Chunk(chunks, "DPEL", Elements({1, 2, 3}));
        Chunk(chunks, "DLOC", Location(2, 1));
        Chunk(chunks, "CRDC", table);
        Chunk(chunks, "DBOD", body);
        // Two equal full bodies make two frames. Both must decode to the same pixels, which shows
        // that the second starts from 0 again and does not add to the first.
        Chunk(chunks, "DBOD", body);
        Store("nibble.dip", Form("DEEP", chunks));
        cRGBABlock image(2, 1);
        mWarnings.Messages().clear();
        if (compression == 5) {
            ASSERT_EQ(LoadDeepImage(FilePath("nibble.dip"), &image), 0);
            EXPECT_EQ(image.At(1, 0), OpaquePixel(17, 254, 0));
        }
        cDeepReader* reader = OpenDeepReader(FilePath("nibble.dip"));
        ASSERT_NE(reader, nullptr);
        for (int32_t k = 0; k < 2; ++k) {
            cRGBABlock* frame = ReadDeepFrame(reader, k, nullptr);
            ASSERT_NE(frame, nullptr);
            // With compression 1 the table is refused on every frame and the frame stays clear.
            const cRGBAPixel want = compression == 5 ? OpaquePixel(16, 255, 0) : cRGBAPixel{0, 0, 0, 0};
            EXPECT_EQ(frame->At(0, 0), want);
        }
        CloseDeepReader(reader);
        // The refusal is reported once per frame read, so two reads give two equal messages, while
        // the reads still return a frame.
        const std::vector<std::string> warned =
            compression == 5 ? std::vector<std::string>() : std::vector<std::string>(2, "Damaged (2800)");
        EXPECT_EQ(mWarnings.Messages(), warned);
    }
}

TEST_F(DeepFile, NibbleDeltaFramesOfOtherLayoutsStayInMemoryOrder) {
    tBytes table;
    for (int16_t v : {0, 1, -1, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        PutDeep16(table, uint16_t(v));
    // Red 16, 17; green 255, 254; blue 0, 0; alpha -1 then a run of one: 255, 255.
    const tBytes body = {0x31, 0x22, 0x01, 0x20, 0x00};
    tBytes chunks;
    Chunk(chunks, "DGBL", Globals(5));
    Chunk(chunks, "DPEL", Elements({1, 2, 3, 17}));
    Chunk(chunks, "DLOC", Location(2, 1));
    // The table has the id "DCRC" here and "CRDC" in the preceding test; both must be accepted.
    Chunk(chunks, "DCRC", table);
    Chunk(chunks, "DBOD", body);
    Store("nibble32.dip", Form("DEEP", chunks));
    cRGBABlock still(2, 1);
    ASSERT_EQ(LoadDeepImage(FilePath("nibble32.dip"), &still), 0);
    // Colours in memory order: blue 0, green 254, red 17, alpha 255. The file stores its planes as
    // red, green, blue, alpha, so copying the planes in file order would swap red and blue.
    EXPECT_EQ(still.At(1, 0), (cRGBAPixel{0, 254, 17, 255}));
    cDeepReader* reader = OpenDeepReader(FilePath("nibble32.dip"));
    ASSERT_NE(reader, nullptr);
    cRGBABlock other(3, 3);
    // The 3 x 3 image does not have the frame's 2 x 1 size, so the result must be the caller's
    // image and not the reader's frame.
    ASSERT_EQ(ReadDeepFrame(reader, 0, &other), &other);
    EXPECT_EQ(other.At(0, 0), (cRGBAPixel{0, 255, 16, 255}));
    EXPECT_EQ(other.At(1, 0), (cRGBAPixel{0, 254, 17, 255}));
    CloseDeepReader(reader);
}

TEST_F(DeepFile, ClipFormsProbeAndLoad) {
    tBytes chunks;
    // Nine bytes of data force a pad byte. A reader that forgot it would look for "DGBL" one byte
    // too early and lose the rest of the chunks.
    Chunk(chunks, "XS24", tBytes(9, 0));
    Chunk(chunks, "DGBL", Globals(1));
    Chunk(chunks, "DPEL", Elements({3, 2, 1, 17}));
    Chunk(chunks, "DLOC", Location(1, 1));
    Chunk(chunks, "DBOD", {0, 10, 20, 30, 40});
    Store("clip.dip", Form("CRVP", chunks));
    int32_t width = 0, height = 0;
    EXPECT_EQ(ProbeFormFileType(FilePath("clip.dip"), &width, &height), 1);
    EXPECT_EQ(width, 1);
    EXPECT_FALSE(IsDeepAnimation(FilePath("clip.dip"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    cRGBABlock image(1, 1);
    ASSERT_EQ(LoadDeepImage(FilePath("clip.dip"), &image), 0);
    EXPECT_EQ(image.At(0, 0), (cRGBAPixel{10, 20, 30, 40}));
    // A clip form can be loaded as a still but is not opened as an animation, in line with the
    // probe's different result for it.
    EXPECT_EQ(OpenDeepReader(FilePath("clip.dip")), nullptr);
}

TEST_F(DeepFile, DamagedFilesAreRefused) {
    // A valid header for 2 x 2 pixels without a body. Each case adds its own tail, and a later
    // "DPEL" in a tail takes the place of the one here.
    const tBytes good = [] {
        tBytes c;
        Chunk(c, "DGBL", Globals(1));
        Chunk(c, "NIMA", {0, 0, 0, 1});
        Chunk(c, "DPEL", Elements({3, 2, 1, 17}));
        Chunk(c, "DLOC", Location(2, 2));
        return c;
    }();
    auto with = [&](const tBytes& tail) {
        tBytes c = good;
        c.insert(c.end(), tail.begin(), tail.end());
        return Form("DEEP", c);
    };
    struct cCase {
        const char* name;
        tBytes file;
        const char* openWarning; // null: the reader opens
        const char* loadWarning; // of LoadDeepImage
    };
    // The count announces 200 elements, but the chunk has room for one.
    tBytes elementsPastData;
    Chunk(elementsPastData, "DPEL", {0, 0, 0, 200, 0, 1, 0, 8});
    Chunk(elementsPastData, "DBOD", {0xFD, 1, 2, 3, 4});
    tBytes bodyPastData;
    // Five bytes of data announce 5000. The count byte 0xFD stands for 257 - 253 = 4 pixels, so
    // what is present would fill the image.
    Chunk(bodyPastData, "DBOD", {0xFD, 1, 1, 1, 1}, 5000);
    tBytes rowsPastData;
    Chunk(rowsPastData, "DBOD", {3, 1, 1, 1, 1}); // four literal pixels announced, one present
    tBytes truncatedChunk = {'D', 'L', 'O', 'C', 0, 0};
    tBytes missingColour;
    // Types 2, 3, 17 and 9 include no red, so no complete pixel can be formed although there are
    // four elements.
    Chunk(missingColour, "DPEL", Elements({2, 3, 17, 9}));
    Chunk(missingColour, "DBOD", {0xFD, 1, 2, 3, 4});
    const cCase cases[] = {
        {"element count past the data", with(elementsPastData), "Damaged (2600)", "Damaged (670)\n"},
        {"truncated chunk", with(truncatedChunk), "Damaged (2600)", "Damaged (670)\n"},
        {"no body", with({}), "Damaged (2500)", "Damaged (670)\n"},
        {"missing colour element", with(missingColour), "Damaged (1100)", "Damaged (1100)"},
        {"not a FORM", tBytes{'L', 'I', 'S', 'T', 0, 0, 0, 4, 'D', 'E', 'E', 'P'}, "", "Damaged (600)"},
        {"another form type", Form("ILBM", good), "", "Damaged (650)"},
        {"body past the data", with(bodyPastData), nullptr, nullptr},
        {"row past the data", with(rowsPastData), nullptr, nullptr},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Store("bad.dip", c.file);
        mWarnings.Messages().clear();
        cDeepReader* reader = OpenDeepReader(FilePath("bad.dip"));
        if (c.openWarning != nullptr) {
            EXPECT_EQ(reader, nullptr);
            // An empty expected text means that the reader must be null, with the messages left
            // unchecked.
            if (c.openWarning[0] != '\0') {
                ASSERT_EQ(mWarnings.Messages().size(), 1u);
                EXPECT_EQ(mWarnings.Messages()[0], c.openWarning);
            }
        } else {
            ASSERT_NE(reader, nullptr);
            // A body announced past the data is refused; a group whose pixels are missing is not decoded.
            cRGBABlock* frame = ReadDeepFrame(reader, 0, nullptr);
            if (std::string(c.name) == "body past the data") {
                EXPECT_EQ(frame, nullptr);
            } else {
                ASSERT_NE(frame, nullptr);
                EXPECT_TRUE(frame->IsEmpty());
            }
            CloseDeepReader(reader);
        }
        mWarnings.Messages().clear();
        cRGBABlock image(2, 2);
        const int32_t loaded = LoadDeepImage(FilePath("bad.dip"), &image);
        if (c.loadWarning != nullptr) {
            EXPECT_EQ(loaded, -1);
            ASSERT_EQ(mWarnings.Messages().size(), 1u);
            // Searching backwards from position 0 tests whether the message begins with the
            // expected text; more may follow, such as the path after the line break.
            EXPECT_EQ(mWarnings.Messages()[0].rfind(c.loadWarning, 0), 0u) << mWarnings.Messages()[0];
        } else {
            EXPECT_EQ(loaded, 0);
            // The still loader is more lenient than the frame reader with the same two files: it
            // keeps what the data holds, here at least the first pixel, where the reader gives
            // null or an empty frame.
            EXPECT_EQ(image.At(0, 0), (cRGBAPixel{1, 1, 1, 1}));
        }
    }
}

// A frame is made only as large as the body present could fill (no coding gives more than 32 pixels a byte), whatever
// the header declares: a tiny file that names a frame of 2^28 pixels takes no gigabyte. The icon loader, which makes
// an image of the file's size, keeps to the same bound.
TEST_F(DeepFile, FramesAreMadeOnlyAsLargeAsTheirDataCouldFill) {
    struct cCase {
        uint16_t width, height;
        tBytes body;
        bool made;
    };
    const tBytes run = {0x81, 1, 1, 1, 1, 0x80};  // 128 pixels of one colour, padded
    const tBytes literal = {0, 1, 1, 1, 1, 0x80}; // one pixel, padded
    // Both bodies are 6 bytes, so a frame may have at most 6 * 32 = 192 pixels. 32 x 6 and 192 x 1
    // meet the limit exactly, 193 x 1 is one over and 64 x 4 has 256.
    const cCase cases[] = {
        {16384, 16384, run, false}, {65535, 65535, run, false}, {64, 4, run, false},   {193, 1, run, false},
        {32, 6, run, true},         {192, 1, run, true},        {2, 2, literal, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        tBytes chunks;
        Chunk(chunks, "DGBL", Globals(1));
        Chunk(chunks, "DPEL", Elements({3, 2, 1, 17}));
        Chunk(chunks, "DLOC", Location(c.width, c.height));
        Chunk(chunks, "DBOD", c.body);
        const tBytes file = Form("DEEP", chunks);
        Store("declared.dip", file);
        mWarnings.Messages().clear();
        cDeepReader* reader = OpenDeepReader(FilePath("declared.dip"));
        // The reader opens even for the huge sizes; the bound is applied when a frame is read.
        ASSERT_NE(reader, nullptr);
        cRGBABlock* frame = ReadDeepFrame(reader, 0, nullptr);
        EXPECT_EQ(frame != nullptr, c.made);
        if (frame != nullptr) {
            EXPECT_EQ(frame->Width(), c.width);
            EXPECT_EQ(frame->At(0, 0), (cRGBAPixel{1, 1, 1, 1}));
            EXPECT_TRUE(mWarnings.Messages().empty());
        } else {
            EXPECT_EQ(mWarnings.Messages(), std::vector<std::string>{"Damaged (760)"});
        }
        CloseDeepReader(reader);
        // The icon loader knows only the file's length.
        mWarnings.Messages().clear();
        // The file has 86 bytes, so the icon limit is 86 * 32 = 2752 pixels and 64 x 4 passes here
        // although the reader refuses it. The product is taken in 64 bits because 65535 * 65535
        // does not fit in 32 signed bits.
        const bool iconMade = int64_t(c.width) * c.height <= 32 * int64_t(file.size());
        std::unique_ptr<cRGBABlock> icon(LoadDeepImageFile(FilePath("declared.dip")));
        EXPECT_EQ(icon != nullptr, iconMade);
        if (icon != nullptr) {
            EXPECT_EQ(icon->Width(), c.width);
            EXPECT_EQ(icon->At(0, 0), (cRGBAPixel{1, 1, 1, 1}));
        } else {
            ASSERT_EQ(mWarnings.Messages().size(), 1u);
            EXPECT_EQ(mWarnings.Messages()[0], "Damaged (760)\n" + Path("declared.dip"));
        }
    }
}

// Each side is stored in 16 bits: the writers refuse a larger image (no file is left) instead of storing a size that
// reloads as another; the largest side that fits comes back whole, through the icon loader too.
TEST_F(DeepFile, SidesBeyondSixteenBitsAreRefused) {
    // Cut to 16 bits, 65537 would be stored as 1 and 65536 as 0.
    for (auto [w, h] : {std::pair{65537, 1}, std::pair{1, 65536}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        cRGBABlock image(w, h);
        Paint(image, 3, false);
        mWarnings.Messages().clear();
        EXPECT_EQ(SaveDeepImage(Path("big.dip").c_str(), &image), -1);
        EXPECT_EQ(OpenDeepWriter(Path("big_anim.dip").c_str(), &image, 25.0, 24), nullptr);
        ASSERT_EQ(mWarnings.Messages().size(), 2u);
        EXPECT_EQ(mWarnings.Messages()[0], "Cannot create\n" + Path("big.dip"));
        // Checks the whole folder, so a temporary file left beside the target would be found as
        // well.
        EXPECT_TRUE(mFolder.Names().empty());
    }
    mWarnings.Messages().clear();
    for (auto [w, h] : {std::pair{65535, 2}, std::pair{40000, 1}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        cRGBABlock image(w, h);
        Paint(image, 4, false);
        ASSERT_EQ(SaveDeepImage(Path("widest.dip").c_str(), &image), 0);
        std::unique_ptr<cRGBABlock> loaded(LoadDeepImageFile(FilePath("widest.dip")));
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(SameImage(*loaded, image, false));
    }
    EXPECT_EQ(mWarnings.Messages(), std::vector<std::string>{});
}

TEST_F(DeepFile, FailedSavesLeaveNoFileAndKeepTheOldOne) {
    cRGBABlock image(4, 4);
    Paint(image, 5, false);
    const std::string missing = Path("no/such/folder.dip");
    EXPECT_EQ(SaveDeepImage(missing.c_str(), &image), -1);
    EXPECT_EQ(OpenDeepWriter(missing.c_str(), &image, 25.0, 32), nullptr);
    // One message from each of the two calls: both writers report the failure themselves, and the
    // message names the target path.
    ASSERT_EQ(mWarnings.Messages().size(), 2u);
    EXPECT_EQ(mWarnings.Messages()[0], "Cannot create\n" + missing);
    // A replaced file appears whole; no temporary file stays in the folder.
    Store("keep.dip", tBytes{1, 2, 3});
    // The old three bytes are no valid image, so the load below succeeds only if the new file has
    // taken their place.
    ASSERT_EQ(SaveDeepImage(Path("keep.dip").c_str(), &image), 0);
    cRGBABlock loaded(4, 4);
    ASSERT_EQ(LoadDeepImage(FilePath("keep.dip"), &loaded), 0);
    EXPECT_TRUE(SameImage(loaded, image, false));
    EXPECT_EQ(mFolder.Names(), std::vector<std::string>{"keep.dip"});
}

} // namespace
