/*
 * Builds clip streams byte by byte in memory, reads them with ReadClipContent and checks the clip
 * that comes back. Small functions make single chunks, cStream joins them behind a fixed 12-byte
 * start, and the fixture reads the result, keeps the clip for closing and collects the warnings
 * shown meanwhile. The tests go from the container and clip-level chunks through layers and pixel
 * bodies to errors and damaged data, and the last ones call the packet routines directly. Many
 * streams end with a "BGP1" chunk of 1, 2, 3, 4: a background colour of 0x04010203 then proves
 * that reading got past whatever came before it.
 */
#include "document/file/clip_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/image_list.h"
#include "document/file/internal/clip_read_state.h"
#include "document/internal/clip_stream_test_support.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/compressor_multi_thread.h"
#include "foundation/config_file.h"
#include "foundation/disk_block_store.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/ref_count.h"
#include "foundation/tag_file.h"
#include "foundation/user_data.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

// A chunk: identifier, size, payload and a zero pad byte when the size is odd.
tBytes Chunk(const char* id, const tBytes& payload) {
    tBytes out(id, id + 4);
    // The size field leaves the pad byte out: a payload of 9 bytes is stored with size 9 but takes
    // 4 + 4 + 9 + 1 = 18 bytes.
    Put32(out, uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() % 2 != 0) {
        out.push_back(0);
    }
    return out;
}

tBytes WordBytes(uint32_t value) {
    tBytes out;
    Put32(out, value);
    return out;
}

tBytes Words(std::initializer_list<uint32_t> values) {
    tBytes out;
    for (uint32_t value : values) {
        Put32(out, value);
    }
    return out;
}

// Channel layouts of "DPEL": the byte of each of red, green, blue and alpha.
struct cLayout {
    // Byte offsets inside a four-byte pixel, each from 0 to 3. PutPixel uses them as array
    // indexes, so two equal offsets would leave one of its bytes unset.
    int32_t red, green, blue, alpha;
};
// In byte order this is blue, green, red, alpha.
constexpr cLayout kStandard{2, 1, 0, 3};

// The aspect bytes give the pixel aspect as Y over X, so 128 and 64 mean 0.5. A compression above
// 1 makes the reader refuse the pixel bodies, which the error tests rely on.
tBytes Globals(uint16_t compression = 1, uint8_t aspectX = 128, uint8_t aspectY = 128) {
    tBytes out;
    // The 1920 by 1080 here does not become the clip's size; that comes from "DLOC", as the clip
    // of 40 by 30 in ClipLevelChunksSetTheClip shows.
    Put16(out, 1920);
    Put16(out, 1080);
    Put16(out, compression);
    out.push_back(aspectX);
    out.push_back(aspectY);
    return Chunk("DGBL", out);
}

tBytes Elements(const cLayout& layout) {
    // Elements in byte order: the type whose position is 0 first.
    tBytes out;
    Put32(out, 4);
    for (int32_t position = 0; position < 4; ++position) {
        // Turns the layout round, from channel to position into position to type. The standard
        // layout gives the types 3, 2, 1, 17. A layout with red and green both on 0 and blue on 2
        // gives 1, 17, 3, 17: green is never announced, which is how the invalid layout is made.
        const uint32_t type = layout.red == position     ? 1
                              : layout.green == position ? 2
                              : layout.blue == position  ? 3
                                                         : 17;
        Put16(out, type);
        Put16(out, 8);
    }
    return Chunk("DPEL", out);
}

tBytes Location(uint16_t width, uint16_t height) {
    tBytes out;
    Put16(out, width);
    Put16(out, height);
    Put16(out, 0);
    Put16(out, 0);
    return Chunk("DLOC", out);
}

// One pixel's bytes in a layout.
void PutPixel(tBytes& out, cRGBAPixel pixel, const cLayout& layout) {
    uint8_t bytes[4];
    // The four offsets have to differ, otherwise a byte of the local array is written out without
    // ever having been set.
    bytes[layout.red] = pixel.r;
    bytes[layout.green] = pixel.g;
    bytes[layout.blue] = pixel.b;
    bytes[layout.alpha] = pixel.a;
    out.insert(out.end(), bytes, bytes + 4);
}

// Run-length codes rows: runs of two or more equal pixels as repeat packets, the rest as literal packets.
tBytes EncodeRows(const std::vector<cRGBAPixel>& pixels, int32_t width, int32_t height, const cLayout& layout) {
    tBytes out;
    // Packets never run across a row end, because the scan starts again at x = 0 in each row.
    for (int32_t y = 0; y < height; ++y) {
        const cRGBAPixel* row = pixels.data() + size_t(y) * size_t(width);
        int32_t x = 0;
        while (x < width) {
            int32_t run = 1;
            // A run stops at 128 pixels, which is coded as 1 - 128 = -127, the byte 0x81. The
            // control byte 0x80 is therefore never produced here and stays free for the padding
            // that Body adds.
            while (x + run < width && run < 128 && row[x + run] == row[x]) {
                ++run;
            }
            if (run >= 2) {
                // A repeat of n pixels has the control byte 1 - n as a signed byte: 2 pixels give
                // 0xFF, 6 give 0xFB. One pixel follows it.
                out.push_back(uint8_t(int8_t(1 - run)));
                PutPixel(out, row[x], layout);
                x += run;
                continue;
            }
            int32_t literal = 1;
            // Takes in the next pixel unless it begins a run, so that the run gets its own repeat
            // packet. For the row A B C C the literal grows to A B and stops, since C equals its
            // successor; C C is then a repeat of 2. The width test comes first and keeps the last
            // pixel of a row from being compared with one outside it.
            while (x + literal < width && literal < 128 &&
                   (x + literal + 1 >= width || !(row[x + literal] == row[x + literal + 1]))) {
                ++literal;
            }
            // A literal of n pixels has the control byte n - 1, from 0 for one pixel to 127 for
            // 128.
            out.push_back(uint8_t(literal - 1));
            for (int32_t i = 0; i < literal; ++i) {
                PutPixel(out, row[x + i], layout);
            }
            x += literal;
        }
    }
    return out;
}

// A body chunk: the coded rows and, for an odd length, the byte 0x80 counted in the size.
tBytes Body(const char* id, tBytes coded) {
    // A packet takes one control byte and a multiple of four pixel bytes, so the length is odd
    // exactly when the number of packets is odd. With the extra byte inside the payload, Chunk has
    // no pad of its own to add.
    if (coded.size() % 2 != 0) {
        coded.push_back(0x80);
    }
    return Chunk(id, coded);
}

// The defaults describe a layer on frame 0 alone, with full opacity and no images announced. An
// image count of 0 leads to an image layer, a larger one to a sequence. Some tests fill the struct
// by position, as in cHeader{0, 1} for first and last, so the order of the fields matters.
struct cHeader {
    int32_t first = 0;
    int32_t last = 0;
    int32_t imageCount = 0;
    uint32_t opacity = 255;
    uint32_t flags = 0;
    int16_t post = 0;
    uint16_t small = 0;
    int16_t pre = 0;
    uint16_t allIcons = 0;
    int16_t colorGroup = 0;
    int32_t blendingMode = 0;
    uint16_t instanceOff = 0;
    uint16_t autoBreakOff = 0;
};

tBytes HeaderBytes(const cHeader& h) {
    // Bytes that no field below covers stay zero. The length has to remain 104, because the
    // exposure-sheet tests append their texts directly behind the header.
    tBytes out(104, 0);
    auto at32 = [&](size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            // Highest byte first: i = 0 shifts by 24, i = 3 by 0. A first frame of -1 becomes
            // 0xFFFFFFFF through the cast and is stored as four bytes 0xFF.
            out[offset + size_t(i)] = uint8_t(value >> (24 - 8 * i));
        }
    };
    auto at16 = [&](size_t offset, uint32_t value) {
        out[offset] = uint8_t(value >> 8);
        out[offset + 1] = uint8_t(value);
    };
    at32(0, 1);
    at32(4, uint32_t(h.first));
    at32(8, uint32_t(h.last));
    at32(12, uint32_t(h.imageCount));
    at32(16, h.opacity);
    at32(28, h.flags);
    at16(44, uint16_t(h.post));
    at16(46, h.small);
    at16(52, uint16_t(h.pre));
    at16(54, h.allIcons);
    at16(56, uint16_t(h.colorGroup));
    at32(60, uint32_t(h.blendingMode));
    at16(64, h.instanceOff);
    at16(66, h.autoBreakOff);
    return out;
}

tBytes Name(const char* id, const std::string& name) {
    tBytes out(name.begin(), name.end());
    // The terminating zero, and the second zero that may follow, belong to the payload and are
    // counted in the size. "ansi" takes 5 bytes with its terminator and is stored with 6; "sheet"
    // takes 6 and gets no further byte.
    out.push_back(0);
    if (out.size() % 2 != 0) {
        out.push_back(0);
    }
    return Chunk(id, out);
}

// A stream: "FORM", a size, "CRVP" and the chunks.
struct cStream {
    // The four size bytes behind "FORM" stay zero whatever is added, and the streams are still
    // expected to be read, so the reader must not depend on that field.
    tBytes bytes{'F', 'O', 'R', 'M', 0, 0, 0, 0, 'C', 'R', 'V', 'P'};

    // Appends the bytes as they are, without looking at them, so incomplete records and empty
    // vectors can be added too. The reference returned may belong to a temporary: a chain that
    // begins with cStream() has to be copied or used up within the same statement.
    cStream& Add(const tBytes& chunk) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        return *this;
    }
    // The three records every clip starts with.
    cStream& Start(uint16_t width, uint16_t height, const cLayout& layout = kStandard) {
        // "DLOC" is the record the clip depends on: a stream without it gives no clip, and chunks
        // placed before it have no effect. Tests that need an incomplete start add the records one
        // by one instead.
        return Add(Globals()).Add(Elements(layout)).Add(Location(width, height));
    }
};

// Warnings shown while reading.
std::vector<std::string> gReadWarnings;

void RecordReadWarning(const cWString& message, const cWString&) {
    // The warning hook is a plain function without access to the fixture, which is why the texts
    // are gathered in a variable outside it. The second argument is dropped; the codes the tests
    // look for stand in the message.
    gReadWarnings.push_back(std::string(cNarrowText(message, true).View()));
}

bool Warned(const std::string& code) {
    for (const std::string& warning : gReadWarnings) {
        // The brackets are part of the search, so a code cannot match inside a longer number.
        if (warning.find("(" + code + ")") != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::vector<cRGBAPixel> Pattern(int32_t width, int32_t height, uint32_t seed) {
    // A fixed seed gives the same pixels on each run, and the braces below guarantee that the
    // random values are drawn from left to right.
    std::mt19937 random(seed);
    std::vector<cRGBAPixel> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Runs of equal pixels among single ones, every pixel premultiplied.
        if (i > 0 && random() % 3 == 0) {
            pixels[i] = pixels[i - 1];
            continue;
        }
        const uint8_t alpha = uint8_t(random() % 256);
        // The remainder by alpha + 1 keeps a colour from exceeding its alpha; with alpha 0 the
        // pixel is all zero. This matters because the reader lowers colours above the alpha, and
        // the image read would then differ from the pattern.
        pixels[i] = {uint8_t(random() % (alpha + 1)), uint8_t(random() % (alpha + 1)), uint8_t(random() % (alpha + 1)),
                     alpha};
    }
    return pixels;
}

bool ImageIs(const cRGBABlock& image, const std::vector<cRGBAPixel>& pixels) {
    // The image sets the size compared. The vector must hold at least width times height pixels in
    // row order, which is not checked here.
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            if (!(image.At(x, y) == pixels[size_t(y) * size_t(image.Width()) + size_t(x)])) {
                return false;
            }
        }
    }
    return true;
}

cLayer* LayerAt(cMultiProject* clip, int32_t position) {
    return cMultiProject::GetLayerAt(clip, position);
}

// Owns the clips its tests read: Read notes each clip it gets, and TearDown closes them. Since the
// warning list is shared by the whole program, SetUp empties it before every test.
class ClipContentReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDiskMap.IsOpen());
        gReadWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(&RecordReadWarning);
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the clips are closed while
        // mDiskMap still exists.
        for (cMultiProject* clip : mClips) {
            cMultiProject::Close(clip);
        }
        // Without this the hook would stay installed and go on recording warnings raised by tests
        // outside this fixture.
        nBase::nUserInteraction::SetWarningHook(nullptr);
    }

    cMultiProject* Read(const tBytes& bytes, cDocument* document = nullptr) {
        // The memory file ends with this call, while the clip is used long after it. A null result
        // is handed on to the caller and not noted, so refused streams need no clearing up.
        cFileMemory file(bytes.data(), int64_t(bytes.size()));
        cMultiProject* clip = ReadClipContent(file, nullptr, document);
        if (clip != nullptr) {
            mClips.push_back(clip);
        }
        return clip;
    }
    cMultiProject* Read(const cStream& stream) { return Read(stream.bytes); }

    // Raw image chunks of the images as the image store writes them.
    std::vector<tBytes> RawChunks(const std::vector<std::vector<cRGBAPixel>>& images, int32_t width, int32_t height,
                                  const char* id = "SRAW") {
        cImageList list("raw", width, height, 1.0);
        cRGBABlock image(width, height);
        // The list's pixel size is fixed by width and height, so every vector has to hold exactly
        // that many pixels. Inserting behind the last index keeps the chunks in the order of the
        // images.
        for (const auto& pixels : images) {
            CopyPixels32(image.Pixels(), pixels.data(), width * height);
            EXPECT_NE(list.InsertImage(&image, list.Count() - 1), 0u);
        }
        std::vector<tBytes> chunks;
        for (int32_t i = 0; i < list.Count(); ++i) {
            cFileMemory out;
            EXPECT_EQ(list.WriteImageRecord(i, out), 1);
            EXPECT_EQ(out.Close(), 0);
            // The record follows the identifier directly. Unlike in Chunk no size is put in
            // between, so changing the identifier is enough to turn "SRAW" into "PRAW".
            tBytes chunk(id, id + 4);
            chunk.insert(chunk.end(), out.GetData(), out.GetData() + out.Size());
            chunks.push_back(chunk);
        }
        return chunks;
    }

    cScopedDiskMap mDiskMap;
    // Clips still to be closed. A test that closes a clip itself has to take it out of here, and
    // one that calls ReadClipContent directly has to add its clip.
    std::vector<cMultiProject*> mClips;
};

// ---- the container and the clip-level chunks --------------------------------------------------------------------

TEST_F(ClipContentReadTest, RefusesStreamsThatAreNoClipContent) {
    // Each refused stream differs from the good one in one respect, and the good one is read at
    // the end, so the refusals cannot come from the common part.
    cStream good;
    good.Start(8, 8);
    tBytes notForm = good.bytes;
    notForm[0] = 'X';
    tBytes otherType = good.bytes;
    // Byte 11 is the last letter of "CRVP", the type behind the form's size.
    otherType[11] = 'X';
    cStream noLocation;
    noLocation.Add(Globals()).Add(Elements(kStandard));
    // A width of 0 is enough for the refusal, although the height is 5. The missing "DPEL" is not
    // the cause, for other streams without it do give a clip.
    tBytes zeroSize = cStream().Add(Globals()).Add(Location(0, 5)).bytes;
    // The last stream is only 6 bytes long and ends inside the size field of the form.
    for (const tBytes& bytes :
         {notForm, otherType, noLocation.bytes, zeroSize, tBytes(good.bytes.begin(), good.bytes.begin() + 6)}) {
        EXPECT_EQ(Read(bytes), nullptr);
    }
    EXPECT_NE(Read(good), nullptr);
}

TEST_F(ClipContentReadTest, ClipLevelChunksSetTheClip) {
    cStream stream;
    // The leading chunk has an odd size of 9. If its pad byte were not skipped, the reader would
    // be one byte off from there on and find no clip.
    stream.Add(Chunk("XS24", tBytes(9, 0x55)))
        .Start(40, 30)
        .Add(Chunk("BGMD", WordBytes(0x10)))
        .Add(Chunk("ARAT", Words({1000000, 1500000})))
        .Add(Chunk("BGP1", {10, 20, 30, 40}))
        .Add(Chunk("BGP2", {50, 60, 70, 80}))
        .Add(Chunk("ANNO", tBytes(42, 'a')))
        .Add(Chunk("FRAT", WordBytes(25000)))
        .Add(Chunk("FILD", Words({7, 100})))
        .Add(Chunk("MARK", Words({3, 0, 12, 0})))
        .Add(Chunk("ZZZZ", tBytes(5, 1)));
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->mWidth, 40);
    EXPECT_EQ(clip->mHeight, 30);
    EXPECT_EQ(clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask, cMultiProject::kBackgroundChecker);
    // The second word divided by the first: 1500000 / 1000000.
    EXPECT_DOUBLE_EQ(clip->mPixelAspect, 1.5);
    // The fourth stored byte moves to the top: 10, 20, 30, 40 are 0x0a, 0x14, 0x1e, 0x28 and
    // become 0x280a141e.
    EXPECT_EQ(clip->mBackgroundColor1, 0x280a141eu);
    EXPECT_EQ(clip->mBackgroundColor2, 0x50323c46u);
    // "FILD" holds two words, the field value and the start frame. The value 7 becomes order 2
    // here, and 6 becomes 1 in the next test.
    EXPECT_EQ(clip->mFieldOrder, 2);
    EXPECT_EQ(clip->GetStartFrame(), 100);
    // "MARK" holds pairs of words, and the first of each pair is the marked frame: 3, 0, 12, 0 are
    // two marks.
    ASSERT_EQ(clip->mMarks.Count(), 2);
    EXPECT_EQ(clip->mMarks[0], 3);
    EXPECT_EQ(clip->mMarks[1], 12);
    // Only the default layer: the stream holds none.
    EXPECT_EQ(clip->mLayerCount, 1);
    EXPECT_EQ(clip->FirstLayer()->mType, cLayer::kTypeSequence);
    // The chunks "XS24", "ANNO" and "ZZZZ" are passed over in silence.
    EXPECT_TRUE(gReadWarnings.empty());
}

TEST_F(ClipContentReadTest, SingleValueChunksFollowTheirRules) {
    struct cCase {
        const char* what;
        tBytes chunk;
        int32_t fieldOrder;
        uint32_t backgroundMode;
    };
    // The rows without a background chunk expect the plain mode, which is thus what a new clip
    // starts with. In 0x17 just the 0x10 counts; the lower bits must not reach the mode.
    const cCase cases[] = {
        {"older field value 3", Chunk("FILD", Words({3, 0})), 0, cMultiProject::kBackgroundPlain},
        {"field value 5", Chunk("FILD", Words({5, 0})), 0, cMultiProject::kBackgroundPlain},
        {"field value 6", Chunk("FILD", Words({6, 0})), 1, cMultiProject::kBackgroundPlain},
        {"background 4 is plain colour", Chunk("BGMD", WordBytes(4)), 0, cMultiProject::kBackgroundPlain},
        {"background bits beyond the mode", Chunk("BGMD", WordBytes(0x17)), 0, 0x10},
        {"background none", Chunk("BGMD", WordBytes(0)), 0, 0},
        {"background longer payload", Chunk("BGMD", Words({0x10, 0x08, 0x08, 0x08, 0x08})), 0, 0x10},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        cMultiProject* clip = Read(cStream().Start(8, 8).Add(c.chunk));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->mFieldOrder, c.fieldOrder);
        EXPECT_EQ(clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask, c.backgroundMode);
    }
}

TEST_F(ClipContentReadTest, ExposureSheetSettings) {
    struct cCase {
        tBytes payload;
        uint8_t custom;
        int32_t width;
        uint8_t second;
        double ratio;
    };
    // The three words are the column width, the second switch and the split ratio in
    // ten-thousandths. A width from 1 to 128 switches the custom width on, while 0 and 129 leave
    // it off and give 60. Any nonzero second word counts as 1, as 7 shows, and ratios from 0.1 to
    // 0.9 are accepted. A fourth word is ignored.
    const cCase cases[] = {
        {Words({1, 0, 5000}), 1, 60, 0, 0.5},     // a stored width of 1 switches on with 60
        {Words({100, 1, 2500}), 1, 100, 1, 0.25}, // a width in range is kept
        {Words({0, 0}), 0, 60, 0, 0.5},           // no ratio: 0.5
        {Words({129, 7, 9500}), 0, 60, 1, 0.5},   // 0.95 is out of range: 0.5
        {Words({60, 0, 1000, 77}), 1, 60, 0, 0.1},
        {Words({128, 0, 9000}), 1, 128, 0, 0.9},
    };
    for (const cCase& c : cases) {
        cMultiProject* clip = Read(cStream().Start(8, 8).Add(Chunk("XSHT", c.payload)).Add(Chunk("CRLR", WordBytes(0))));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->mXSheetCustomWidth, c.custom);
        EXPECT_EQ(clip->mXSheetColumnWidth, c.width);
        EXPECT_EQ(clip->mXSheetSecondSwitch, c.second);
        EXPECT_NEAR(clip->mXSheetSplitRatio, c.ratio, 1e-9);
    }
}

TEST_F(ClipContentReadTest, PixelAspectComesFromTheGlobalsWithoutRatioChunk) {
    struct cCase {
        uint8_t aspectX, aspectY;
        tBytes ratio;
        double expected;
    };
    const cCase cases[] = {
        {128, 128, {}, 1.0},
        {128, 64, {}, 0.5},
        {128, 64, Chunk("ARAT", Words({0, 5})), 0.5},       // denominator 0: ignored
        {128, 64, Chunk("ARAT", Words({1000000, 0})), 0.5}, // a zero ratio is no aspect
        {128, 64, Chunk("ARAT", Words({1000000, 909090})), 0.90909},
    };
    for (const cCase& c : cases) {
        cStream stream;
        // An empty ratio adds nothing to the stream, so the first two rows have no "ARAT" at all.
        // The rest show that a usable ratio, 909090 / 1000000, replaces the value from the globals
        // while a useless one leaves it at 64 / 128.
        stream.Add(Globals(1, c.aspectX, c.aspectY)).Add(Elements(kStandard)).Add(Location(8, 8)).Add(c.ratio);
        cMultiProject* clip = Read(stream);
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(clip->mPixelAspect, c.expected, 1e-9);
    }
}

// Zero or high identifiers and negative sizes end the chunks; when whole chunks still follow to the stream's end,
// that end is damage: it is counted, and reading goes on with the chunks after it. Zero padding ends the reading.
TEST_F(ClipContentReadTest, EndsThatWholeChunksFollowAreDamage) {
    const tBytes after = Chunk("BGP1", {1, 2, 3, 4});
    // The three ends are a zero identifier, one with a byte above 0x7F, and a whole chunk header
    // whose size is made negative below.
    for (const tBytes& end : {tBytes{0, 0, 0, 0}, tBytes{'A', 'B', 'C', 0x80}, Chunk("NEGA", {})}) {
        for (const bool chunksFollow : {true, false}) {
            SCOPED_TRACE(::testing::Message() << int(end[3]) << (chunksFollow ? " chunks follow" : " padding"));
            tBytes bytes = cStream().Start(8, 8).bytes;
            bytes.insert(bytes.end(), end.begin(), end.end());
            // Of the three ends just "NEGA" is 8 bytes long. Its size is the last four bytes, and
            // 0xFF in the highest of them makes 0xFF000000, which is negative as a signed 32-bit
            // number.
            if (end.size() == 8) {
                bytes[bytes.size() - 4] = 0xFF; // a negative size
            }
            if (chunksFollow) {
                bytes.insert(bytes.end(), after.begin(), after.end());
            } else {
                bytes.insert(bytes.end(), 8, 0);
            }
            cFileMemory file(bytes.data(), int64_t(bytes.size()));
            int32_t skipped = 0;
            // Called directly because Read has no way to pass on the count of parts left out; the
            // clip is therefore added to mClips by hand.
            cMultiProject* clip = ReadClipContent(file, nullptr, nullptr, &skipped);
            ASSERT_NE(clip, nullptr);
            mClips.push_back(clip);
            // The white 0xffffffff is the colour of a clip whose "BGP1" was not read. The count is
            // 1 in both cases, so it cannot tell them apart, but the colour can.
            EXPECT_EQ(clip->mBackgroundColor1, chunksFollow ? 0x04010203u : 0xffffffffu);
            EXPECT_EQ(skipped, 1);
            EXPECT_TRUE(gReadWarnings.empty());
        }
    }
}

TEST_F(ClipContentReadTest, ChunksBeforeTheClipAreSkipped) {
    cStream stream;
    // Both chunks are well formed and would change a clip that already existed. The expected
    // values are those of a new clip.
    stream.Add(Chunk("BGP1", {1, 2, 3, 4})).Add(Chunk("MARK", Words({5, 0}))).Start(8, 8);
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->mBackgroundColor1, 0xffffffffu);
    EXPECT_EQ(clip->mMarks.Count(), 0);
}

TEST_F(ClipContentReadTest, ConfigurationChunks) {
    const std::string stack = "[Stack]\nEffect=Blur\n";
    const std::string settings = "[Info]\nAuthor=someone\n";
    const std::string sources =
        "[XSheet Sources]\ncount=2\nSrc00_Type=1\nSrc00_Name=ink\nSrc00_LayerPos=1\nSrc01_Type=0\nSrc01_Name=none\n";
    tBytes stackText(stack.begin(), stack.end());
    tBytes settingsText(settings.begin(), settings.end());
    tBytes sourcesText(sources.begin(), sources.end());
    cStream stream;
    stream.Start(8, 8);
    // Two layers are needed: the source "ink" names layer position 1, which has to exist to be
    // turned into a layer id. The second source has type 0 and gets the id 0.
    for (int i = 0; i < 2; ++i) {
        stream.Add(Chunk("LRHD", HeaderBytes(cHeader{})))
            .Add(Body("DBOD", EncodeRows(Pattern(8, 8, i), 8, 8, kStandard)));
    }
    stream.Add(Chunk("STCK", stackText)).Add(Chunk("XSRC", sourcesText)).Add(Chunk("FCFG", settingsText));
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    // The clip's information file comes from "FCFG"; without the effect-stack panel the stack is not read.
    EXPECT_EQ(clip->mInformation.GetString(cWString(u"Info"), cWString(u"Author"), u""), cWString(u"someone"));
    EXPECT_FALSE(clip->mSettings.HasSection(cWString(u"Stack")));
    ASSERT_EQ(clip->mXSheetSources.size(), 2u);
    EXPECT_EQ(clip->mXSheetSources[0].mName, cWString(u"ink"));
    EXPECT_EQ(clip->mXSheetSources[0].mLayerId, LayerAt(clip, 1)->mId);
    EXPECT_EQ(clip->mXSheetSources[1].mType, 0);
    EXPECT_EQ(clip->mXSheetSources[1].mLayerId, 0);

    // While the panel exists the stack is read into the clip.
    struct cOpenPanel : nEffectStackPanel::cEffectStackPanelHooks {
        bool IsOpen() override { return true; }
    } panel;
    nEffectStackPanel::InstallHooks(&panel);
    cMultiProject* withPanel = Read(stream);
    // The panel is a local object, so the hooks have to go before the function can be left,
    // including through the assertion that follows.
    nEffectStackPanel::InstallHooks(nullptr);
    ASSERT_NE(withPanel, nullptr);
    EXPECT_EQ(withPanel->mSettings.GetString(cWString(u"Stack"), cWString(u"Effect"), u""), cWString(u"Blur"));
    // The text of "FCFG" goes to mInformation and does not mix with the stack in mSettings.
    EXPECT_FALSE(withPanel->mSettings.HasSection(cWString(u"Info")));
}

TEST_F(ClipContentReadTest, DocumentOwnsTheClipAndLendsItsSearchFolders) {
    cStoryboard document(8, 8, 24.0, 1.0, 0, 0);
    // The path is set before the reading, since the clip read for this document is expected to
    // leave one folder in each of the three search lists.
    document.SetFilePath(cFilePath(cWString(u"/projects/scene/scene.crvp")));
    cMultiProject* clip = Read(cStream().Start(8, 8).bytes, &document);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->mDocument, &document);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(document.GetSearchList(i).Count(), 1);
    }
    // The clip points to the local document, so it is closed here, while that document still
    // exists. Clearing the list keeps TearDown from closing the same clip a second time.
    cMultiProject::Close(clip);
    mClips.clear();
}

// A stop asked for through the progress report drops the clip.
TEST_F(ClipContentReadTest, StopThroughTheProgressReport) {
    struct cStoppingBar : nBase::nUserInteraction::cProgressBarDefault {
        // A result of true asks for the stop.
        bool SetPosition(int32_t) override { return true; }
    };
    nBase::nUserInteraction::SetProgressBarFactory(
        []() -> nBase::nUserInteraction::cProgressBarInterface* { return new cStoppingBar(); });
    cStream stream;
    stream.Start(8, 8).Add(Chunk("PRTL", tBytes(1100000, 0))).Add(Chunk("BGP1", {1, 2, 3, 4}));
    cMultiProject* stopped = Read(stream);
    // The factory is reset before anything is checked, so that a failed check cannot leave the
    // stopping bar in place for later tests.
    nBase::nUserInteraction::SetProgressBarFactory(nullptr);
    EXPECT_EQ(stopped, nullptr);
    // Without the stop the packed-source chunk is passed over and reading goes on.
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->mBackgroundColor1, 0x04010203u);
}

// ---- layers and bodies ------------------------------------------------------------------------------------------

TEST_F(ClipContentReadTest, ImageLayerFromHeaderAndBody) {
    const std::vector<cRGBAPixel> pixels = Pattern(13, 5, 1);
    cHeader header;
    // The values differ from the defaults of cHeader so that a field read from the wrong offset
    // shows up. The second layer uses the plain defaults and has its pixels in "PBOD", which is
    // accepted like "DBOD".
    header.first = 2;
    header.last = 9;
    header.opacity = 128;
    header.flags = cLayer::kFlagLocked;
    header.post = 3;
    header.pre = 1;
    header.small = 1;
    header.allIcons = 4;
    header.colorGroup = 7;
    header.blendingMode = 9;
    header.instanceOff = 1;
    cStream stream;
    stream.Start(13, 5)
        .Add(Name("LNAM", "ansi"))
        .Add(Name("LNAW", "Ink \xc3\xa9"))
        .Add(Chunk("LRHD", HeaderBytes(header)))
        .Add(Body("DBOD", EncodeRows(pixels, 13, 5, kStandard)))
        .Add(Chunk("LRHD", HeaderBytes(cHeader{})))
        .Add(Body("PBOD", EncodeRows(Pattern(13, 5, 2), 13, 5, kStandard)))
        .Add(Chunk("CRLR", WordBytes(1)));
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->mLayerCount, 2); // the default layer is gone
    cLayer* layer = LayerAt(clip, 0);
    EXPECT_EQ(layer->mType, cLayer::kTypeImage);
    // Two names precede the header, and the one from "LNAW" is expected, with its two bytes 0xC3
    // 0xA9 decoded as one character.
    EXPECT_EQ(layer->mName, MultiByteToWString("Ink \xc3\xa9", 1));
    EXPECT_EQ(layer->mFirstFrame, 2);
    EXPECT_EQ(layer->mLastFrame, 9); // image count 0: the header's last frame
    EXPECT_EQ(layer->mDensity, 128);
    EXPECT_EQ(layer->mFlags, cLayer::kFlagLocked);
    EXPECT_EQ(layer->mPostBehaviour, 3);
    EXPECT_EQ(layer->mPreBehaviour, 1);
    EXPECT_EQ(layer->mSmall, 1);
    // The stored value was 4; the layer keeps this setting as 0 or 1.
    EXPECT_EQ(layer->mAllIcons, 1);
    EXPECT_EQ(layer->mColorGroup, 7);
    EXPECT_EQ(layer->mBlendingMode, 9);
    cRGBABlock image(13, 5);
    // Frame 5 lies inside 2 to 9, and an image layer shows its one image there.
    EXPECT_EQ(layer->GetImage(image, 5), 1);
    EXPECT_TRUE(ImageIs(image, pixels));
    // The name is used once; the second layer's is empty.
    EXPECT_TRUE(LayerAt(clip, 1)->mName.IsEmpty());
    // "CRLR" holds the position of the current layer, counted from 0.
    EXPECT_EQ(clip->mCurrentLayer, LayerAt(clip, 1));
    EXPECT_EQ(clip->mCurrentFrame, 0);
}

TEST_F(ClipContentReadTest, SequenceLayerTakesRawImages) {
    const int32_t width = 70, height = 66; // two by two tiles, the last ones partial
    std::vector<std::vector<cRGBAPixel>> images;
    for (uint32_t i = 0; i < 3; ++i) {
        images.push_back(Pattern(width, height, 10 + i));
    }
    cHeader header;
    // The frames -1 to 1 match the three images announced. The body carries the first image, and
    // the raw chunks behind it supply the others in order.
    header.first = -1;
    header.last = 1;
    header.imageCount = 3;
    cStream stream;
    stream.Start(width, height)
        .Add(Chunk("LRHD", HeaderBytes(header)))
        .Add(Body("DBOD", EncodeRows(images[0], width, height, kStandard)));
    const std::vector<tBytes> raw = RawChunks({images[1], images[2]}, width, height);
    // The third image is written again on its own under "PRAW", so that both identifiers are
    // covered; the second chunk in raw stays unused.
    stream.Add(raw[0]).Add(RawChunks({images[2]}, width, height, "PRAW")[0]);
    // The keys count images, not frames: key 0 is the image on frame -1 and key 2 the one on frame
    // 1. Key 1 is left out.
    const std::string lext = "[Images Name]\n0=first\n2=third\n";
    stream.Add(Chunk("LEXT", tBytes(lext.begin(), lext.end())));
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->mLayerCount, 1);
    cLayer* layer = LayerAt(clip, 0);
    EXPECT_EQ(layer->mType, cLayer::kTypeSequence);
    EXPECT_EQ(layer->mFirstFrame, -1);
    EXPECT_EQ(layer->mLastFrame, 1);
    cRGBABlock image(width, height);
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(layer->GetImage(image, i - 1), 1);
        EXPECT_TRUE(ImageIs(image, images[size_t(i)])) << "frame " << i - 1;
    }
    EXPECT_EQ(layer->GetImageName(-1), cWString(u"first"));
    EXPECT_EQ(layer->GetImageName(1), cWString(u"third"));
}

// A record compressed into a "ZCHK" chunk: its first eight bytes as they are, then the compressed container.
tBytes ZippedChunk(const tBytes& inner) {
    // The whole record is compressed, including the eight bytes that also stand uncompressed in
    // front of the container. The record must be at least eight bytes long.
    nBase::cCompressorMultiThread compressor(100, 6);
    EXPECT_EQ(compressor.Compress(inner.data(), int64_t(inner.size())), 0);
    tBytes container(size_t(compressor.ContainerSize()));
    EXPECT_EQ(compressor.WriteContainer(container.data(), int64_t(container.size())), int64_t(container.size()));
    tBytes payload(inner.begin(), inner.begin() + 8);
    payload.insert(payload.end(), container.begin(), container.end());
    // The eight bytes in front do not change whether the length is even, so an odd container needs
    // one zero. It is added here and thus counted in the size.
    if (container.size() % 2 != 0) {
        payload.push_back(0);
    }
    return Chunk("ZCHK", payload);
}

// Raw image records that cannot be read end the reading; the reader says that parts were left out, so that the
// project can tell the user.
TEST_F(ClipContentReadTest, UnreadableRawImagesAreCountedAsLeftOut) {
    const int32_t width = 20, height = 10;
    const std::vector<cRGBAPixel> first = Pattern(width, height, 4);
    const tBytes raw = RawChunks({Pattern(width, height, 5)}, width, height)[0];
    // A compressed record whose first block announces a size no block may have.
    tBytes badBlock = ZippedChunk(raw);
    // The offset skips the "ZCHK" identifier and size (8), the copied start of the record (8) and
    // the container's header, and then goes 4 bytes into the first block.
    badBlock[8 + 8 + nBase::kContainerHeaderSize + 4] = 0x7F;
    // A record cut short at the end of the stream.
    const tBytes cut(raw.begin(), raw.end() - 40);
    struct cCase {
        const char* name;
        tBytes record;
        int32_t skipped;
    };
    const cCase cases[] = {
        {"whole", raw, 0},
        {"whole, compressed", ZippedChunk(raw), 0},
        {"a bad compressed block size", badBlock, 1},
        {"cut short", cut, 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cHeader header;
        header.last = 1;
        header.imageCount = 2;
        cStream stream;
        stream.Start(width, height)
            .Add(Chunk("LRHD", HeaderBytes(header)))
            .Add(Body("DBOD", EncodeRows(first, width, height, kStandard)))
            .Add(c.record);
        cFileMemory file(stream.bytes.data(), int64_t(stream.bytes.size()));
        // Starting at -1 shows that the reader sets the count itself, even when nothing was left
        // out.
        int32_t skipped = -1;
        cMultiProject* clip = ReadClipContent(file, nullptr, nullptr, &skipped);
        ASSERT_NE(clip, nullptr);
        mClips.push_back(clip);
        EXPECT_EQ(skipped, c.skipped);
        // The header announces frames 0 to 1, but the last frame follows the images really read:
        // if the second one fails, the layer ends at frame 0.
        EXPECT_EQ(LayerAt(clip, 0)->mLastFrame, c.skipped == 0 ? 1 : 0);
    }
}

TEST_F(ClipContentReadTest, OtherPixelLayoutsAreRearranged) {
    const std::vector<cRGBAPixel> pixels = Pattern(9, 4, 3);
    struct cCase {
        cLayout layout;
        cLayout written; // the layout the pixels are really stored in
    };
    const cCase cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 3}},
        {{3, 2, 1, 0}, {3, 2, 1, 0}},
        {{1, 2, 3, 0}, {1, 2, 3, 0}},
        // Two channels on one byte is no layout: the pixels are taken as the standard one.
        {{0, 0, 2, 3}, kStandard},
    };
    for (const cCase& c : cases) {
        cStream stream;
        // "DPEL" announces one layout while the body is written in the other. They differ in the
        // last case alone, where the announced layout cannot be used and the standard one has to
        // take its place.
        stream.Start(9, 4, c.layout)
            .Add(Chunk("LRHD", HeaderBytes(cHeader{})))
            .Add(Body("DBOD", EncodeRows(pixels, 9, 4, c.written)));
        cMultiProject* clip = Read(stream);
        ASSERT_NE(clip, nullptr);
        cRGBABlock image(9, 4);
        ASSERT_EQ(LayerAt(clip, 0)->GetImage(image, 0), 1);
        EXPECT_TRUE(ImageIs(image, pixels)) << c.layout.red << c.layout.green << c.layout.blue << c.layout.alpha;
    }
}

TEST_F(ClipContentReadTest, BodyPixelsAreClampedAndCutAtRowEnds) {
    tBytes coded;
    // Row 0: a repeat of 6 over a row of 4 (cut), a colour above its alpha.
    coded.push_back(uint8_t(int8_t(-5)));
    PutPixel(coded, {200, 10, 90, 100}, kStandard);
    // Row 1: a literal of 2, then a run past the end of the data stops the body.
    coded.push_back(1);
    PutPixel(coded, {1, 2, 3, 4}, kStandard);
    PutPixel(coded, {5, 6, 7, 8}, kStandard);
    // A literal of 4 pixels that would begin at column 2 of row 1. It needs 16 bytes and one pixel
    // is there, so nothing of the packet is stored: that place and the whole of row 2 stay zero.
    coded.push_back(3);
    PutPixel(coded, {9, 9, 9, 9}, kStandard);
    cStream stream;
    stream.Start(4, 3).Add(Chunk("LRHD", HeaderBytes(cHeader{}))).Add(Body("DBOD", coded));
    stream.Add(Chunk("BGP1", {1, 2, 3, 4}));
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    cRGBABlock image(4, 3);
    ASSERT_EQ(LayerAt(clip, 0)->GetImage(image, 0), 1);
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(image.At(x, 0), (cRGBAPixel{100, 10, 90, 100}));
        EXPECT_EQ(image.At(x, 2), (cRGBAPixel{0, 0, 0, 0}));
    }
    EXPECT_EQ(image.At(0, 1), (cRGBAPixel{1, 2, 3, 4}));
    EXPECT_EQ(image.At(1, 1), (cRGBAPixel{5, 6, 7, 8}));
    EXPECT_EQ(image.At(2, 1), (cRGBAPixel{0, 0, 0, 0}));
    // The body ended early inside its own chunk; reading went on after it.
    EXPECT_EQ(clip->mBackgroundColor1, 0x04010203u);
}

TEST_F(ClipContentReadTest, CompressedChunksAreReadLikePlainOnes) {
    const int32_t width = 20, height = 10;
    const std::vector<cRGBAPixel> first = Pattern(width, height, 4);
    const std::vector<cRGBAPixel> second = Pattern(width, height, 5);
    cHeader header;
    header.last = 1;
    header.imageCount = 2;
    cStream stream;
    stream.Start(width, height)
        .Add(Chunk("LRHD", HeaderBytes(header)))
        .Add(ZippedChunk(Body("DBOD", EncodeRows(first, width, height, kStandard))))
        .Add(ZippedChunk(RawChunks({second}, width, height)[0]))
        .Add(ZippedChunk(Chunk("BGP1", {1, 2, 3, 4}))) // an identifier no wrapped handler takes: skipped whole
        .Add(Chunk("BGP2", {5, 6, 7, 8}));
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    cLayer* layer = LayerAt(clip, 0);
    EXPECT_EQ(layer->mLastFrame, 1);
    cRGBABlock image(width, height);
    ASSERT_EQ(layer->GetImage(image, 0), 1);
    EXPECT_TRUE(ImageIs(image, first));
    ASSERT_EQ(layer->GetImage(image, 1), 1);
    EXPECT_TRUE(ImageIs(image, second));
    EXPECT_EQ(clip->mBackgroundColor1, 0xffffffffu);
    EXPECT_EQ(clip->mBackgroundColor2, 0x08050607u);

    // A damaged container is a short body.
    tBytes damaged = ZippedChunk(Body("DBOD", EncodeRows(first, width, height, kStandard)));
    // Byte 20 lies 4 bytes inside the container, behind the 8 bytes of the chunk's header and the
    // 8 copied ones. XOR with 0xFF changes all its bits, so the byte is sure to differ.
    damaged[20] ^= 0xFF;
    cStream broken;
    broken.Start(width, height).Add(Chunk("LRHD", HeaderBytes(cHeader{}))).Add(damaged);
    ASSERT_NE(Read(broken), nullptr);
    EXPECT_TRUE(Warned("2572"));
}

TEST_F(ClipContentReadTest, ExposureSheetLayer) {
    // A text is stored as its length, its characters and a zero, and the length counts that zero:
    // "a22" has length 4. There is no padding between the texts.
    auto text = [](tBytes& out, const std::string& value) {
        Put32(out, uint32_t(value.size() + 1));
        PutText(out, value);
        out.push_back(0);
    };
    cHeader header;
    header.first = 2;
    header.last = 4;
    tBytes payload = HeaderBytes(header);
    // The first text is the name of the default source. After it comes one cell per frame, so the
    // frames 2 to 4 need exactly three.
    text(payload, "Source A");
    text(payload, "a1");
    text(payload, "-");
    text(payload, "a22");
    cStream stream;
    stream.Start(8, 8).Add(Name("LNAM", "sheet")).Add(Chunk("LRXS", payload)).Add(Chunk("BGP1", {1, 2, 3, 4}));
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->mLayerCount, 1);
    cLayer* layer = LayerAt(clip, 0);
    EXPECT_EQ(layer->mType, cLayer::kTypeXSheet);
    EXPECT_EQ(layer->mName, cWString(u"sheet"));
    EXPECT_EQ(layer->mDefaultSourceName, cWString(u"Source A"));
    EXPECT_EQ(layer->mFirstFrame, 2);
    EXPECT_EQ(layer->mLastFrame, 4);
    ASSERT_EQ(layer->mCells.Count(), 3);
    EXPECT_EQ(layer->mCells[0], cWString(u"a1"));
    EXPECT_EQ(layer->mCells[1], cWString(u"-"));
    EXPECT_EQ(layer->mCells[2], cWString(u"a22"));
    EXPECT_EQ(clip->mBackgroundColor1, 0x04010203u);
}

TEST_F(ClipContentReadTest, ScribblesLayerFillsBothLists) {
    const int32_t width = 16, height = 8;
    std::vector<std::vector<cRGBAPixel>> source, result;
    for (uint32_t i = 0; i < 3; ++i) {
        source.push_back(Pattern(width, height, 20 + i));
        result.push_back(Pattern(width, height, 30 + i));
    }
    cHeader header;
    header.first = 5;
    header.last = 7;
    header.imageCount = 3;
    cStream stream;
    stream.Start(width, height)
        .Add(Chunk("LRSH", HeaderBytes(header)))
        .Add(Body("DBOD", EncodeRows(source[0], width, height, kStandard)));
    // The first source image is in the body above, so two raw images complete the three announced.
    // All three result images come as raw chunks after "LRSR".
    for (const tBytes& chunk : RawChunks({source[1], source[2]}, width, height)) {
        stream.Add(chunk);
    }
    // "LRSR" directly followed by the next identifier, without a size field.
    stream.Add({'L', 'R', 'S', 'R'});
    for (const tBytes& chunk : RawChunks(result, width, height)) {
        stream.Add(chunk);
    }
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    cLayer* layer = LayerAt(clip, 0);
    ASSERT_EQ(layer->mType, cLayer::kTypeScribbles);
    EXPECT_EQ(layer->mFirstFrame, 5);
    EXPECT_EQ(layer->mLastFrame, 7); // grows only in the first part
    ASSERT_EQ(layer->mScribblesSource->Count(), 3);
    ASSERT_EQ(layer->mScribblesResult->Count(), 3);
    cRGBABlock image(width, height);
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(layer->mScribblesSource->GetImage(&image, i), 1);
        EXPECT_TRUE(ImageIs(image, source[size_t(i)]));
        ASSERT_EQ(layer->mScribblesResult->GetImage(&image, i), 1);
        EXPECT_TRUE(ImageIs(image, result[size_t(i)]));
    }
}

// The scribbles sources stored as layer positions become the ids of those layers; positions that name no other layer
// are dropped.
TEST_F(ClipContentReadTest, ScribblesSourcesResolveToLayerIds) {
    cHeader header;
    header.imageCount = 1;
    // Position 0 is the image layer, 1 is the scribbles layer itself and 5 does not exist, so one
    // of the three sources remains.
    const std::string settings = "[Scribbles Source]\nCount=3\n[Scribbles Source Pos]\n0=0\n1=1\n2=5\n";
    cStream stream;
    stream.Start(8, 8)
        .Add(Chunk("LRHD", HeaderBytes(cHeader{})))
        .Add(Body("DBOD", EncodeRows(Pattern(8, 8, 1), 8, 8, kStandard)))
        .Add(Chunk("LRSH", HeaderBytes(header)))
        .Add(Body("DBOD", EncodeRows(Pattern(8, 8, 2), 8, 8, kStandard)))
        .Add(Chunk("LEXT", tBytes(settings.begin(), settings.end())));
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->mLayerCount, 2);
    cLayer* scribbles = LayerAt(clip, 1);
    ASSERT_EQ(scribbles->mType, cLayer::kTypeScribbles);
    cValueArray<int32_t> ids;
    scribbles->GetScribblesSources(ids);
    ASSERT_EQ(ids.Count(), 1);
    EXPECT_EQ(ids[0], LayerAt(clip, 0)->mId);
}

TEST_F(ClipContentReadTest, ImageMarksAndUserData) {
    const int32_t width = 8, height = 8;
    cHeader header;
    header.last = 2;
    header.imageCount = 3;
    cStream stream;
    stream.Start(width, height)
        .Add(Chunk("LRHD", HeaderBytes(header)))
        .Add(Body("DBOD", EncodeRows(Pattern(8, 8, 1), 8, 8, kStandard)));
    for (const tBytes& chunk : RawChunks({Pattern(8, 8, 2), Pattern(8, 8, 3)}, width, height)) {
        stream.Add(chunk);
    }
    // User data for frames 0 and 2 (frame 1 gets an empty list).
    cFileMemory tagStream;
    {
        cTagFile tags(&tagStream, true);
        cGUID kind;
        kind.Create();
        tags.BeginChunk(kind);
        // The lists are stored by frame, one after another and without a frame number. The null
        // name writes an empty list, which keeps "two" on frame 2.
        for (const char16_t* name : std::vector<const char16_t*>{u"zero", nullptr, u"two"}) {
            cPointerArray list;
            if (name != nullptr) {
                nBase::cUserDataElement* element = nBase::cUserDataElement::Create(cWString(name));
                UserDataSet(list, element);
                // Gives up the reference held here. The list still needs the element for the
                // writing below, and UserDataClear empties it afterwards.
                nBase::cRefCountObject::Release(element);
            }
            UserDataWrite(list, tags);
            UserDataClear(list);
        }
        tags.EndChunk();
    }
    // The tag file's block has ended by now, so nothing writes to the memory file any more when it
    // is closed and its bytes are taken.
    ASSERT_EQ(tagStream.Close(), 0);
    stream.Add(Chunk("UDAT", tBytes(tagStream.GetData(), tagStream.GetData() + tagStream.Size())));
    // Triples of layer position, image and mark. The first two set images 1 and 2 of layer 0; the
    // others name the layers 5 and -1, which do not exist, and must be ignored. Image 0 therefore
    // keeps the mark 0.
    stream.Add(Chunk("IMRK", Words({0, 1, 6, 0, 2, 9, 5, 0, 3, uint32_t(-1), 0, 3})));
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    cLayer* layer = LayerAt(clip, 0);
    EXPECT_EQ(layer->GetImageMark(0), 0u);
    EXPECT_EQ(layer->GetImageMark(1), 6u);
    EXPECT_EQ(layer->GetImageMark(2), 9u);
    ASSERT_NE(layer->GetImageUserData(0), nullptr);
    EXPECT_NE(UserDataFind(*layer->GetImageUserData(0), cWString(u"zero")), nullptr);
    EXPECT_EQ(layer->GetImageUserData(1)->Count(), 0);
    EXPECT_NE(UserDataFind(*layer->GetImageUserData(2), cWString(u"two")), nullptr);
}

TEST_F(ClipContentReadTest, TimelineNotesTiles) {
    const int64_t pixels = 512 * 200;
    // A tile of one colour: repeat packets of 129.
    tBytes flat;
    // The tile has 102400 pixels: 793 packets of 129 cover 102297 of them, and a last packet
    // covers the other 103. Each packet takes 5 bytes. A count of 129 is coded as 1 - 129 = -128,
    // the byte 0x80, which here is a real packet and not padding.
    for (int64_t done = 0; done < pixels; done += 129) {
        const int64_t count = std::min<int64_t>(129, pixels - done);
        if (count == 1) {
            flat.push_back(0);
        } else {
            flat.push_back(uint8_t(int8_t(1 - count)));
        }
        PutPixel(flat, {10, 20, 30, 40}, {0, 1, 2, 3}); // stored red, green, blue, alpha
    }
    tBytes payload = Words({512, 200, 40, 4});
    // The entries begin at byte 80, so the space behind the four words is filled with zeros.
    payload.resize(80, 0);
    // An entry is a key, a length and the data, with no pad byte. It adds to the payload directly,
    // so the order of the calls below is the order in the chunk.
    auto entry = [&](uint32_t key, const tBytes& data) {
        Put32(payload, key);
        Put32(payload, uint32_t(data.size()));
        payload.insert(payload.end(), data.begin(), data.end());
    };
    entry(3, flat);
    entry(1, tBytes(flat.begin(), flat.end() - 5)); // one pixel short: left out
    entry(3, flat);                                 // replaces the first
    entry(7, tBytes(600000, 0));                    // longer than the entry buffer: reading stops
    cStream stream;
    stream.Start(8, 8, {0, 1, 2, 3}).Add(Chunk("TLNT", payload)).Add(Chunk("BGP1", {1, 2, 3, 4}));
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    // Of the four entries just the key 3 is left. The entry that stops the reading affects the
    // rest of its own chunk and not the chunks after it.
    EXPECT_EQ(clip->mNotesTiles.Count(), 1);
    cDiskMapEntry* tile = clip->mNotesTiles.Get(3);
    ASSERT_NE(tile, nullptr);
    tBytes stored(size_t(cDiskMapEntry::Size(tile)));
    ASSERT_TRUE(cDiskMapEntry::Read(tile, stored.data(), int32_t(stored.size())));
    // The control bytes stay, the pixels are in blue, green, red, alpha now.
    ASSERT_EQ(stored.size(), flat.size());
    EXPECT_EQ(stored[0], flat[0]);
    EXPECT_EQ(tBytes(stored.begin() + 1, stored.begin() + 5), (tBytes{10, 20, 30, 40}));
    EXPECT_EQ(clip->mBackgroundColor1, 0x04010203u);
}

TEST_F(ClipContentReadTest, SpareImage) {
    const std::vector<cRGBAPixel> pixels = Pattern(6, 6, 8);
    cStream stream;
    stream.Start(6, 6).Add(Body("SPAR", EncodeRows(pixels, 6, 6, kStandard)));
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->mStoredSpareImage, nullptr);
    cRGBABlock image(6, 6);
    ASSERT_EQ(clip->mStoredSpareImage->GetImage(&image, 0), 1);
    EXPECT_TRUE(ImageIs(image, pixels));

    // With a compression above 1 the spare image is skipped without a word.
    cStream packed;
    // This stream has no "DPEL" either, and the clip is still made. A layer body under the same
    // compression does raise a warning, as the error cases show with 2582.
    packed.Add(Globals(2)).Add(Location(6, 6)).Add(Body("SPAR", EncodeRows(pixels, 6, 6, kStandard)));
    clip = Read(packed);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->mStoredSpareImage, nullptr);
    EXPECT_TRUE(gReadWarnings.empty());
}

// ---- errors ------------------------------------------------------------------------------------------------------

// A chunk whose size field announces more than the stream holds.
tBytes Oversized(tBytes chunk) {
    // Reads the size back, highest byte first, from behind the identifier. The 1000 added passes
    // the stream's end only if fewer bytes than that follow the chunk; in these tests just a short
    // "BGP1" does.
    const uint32_t size = uint32_t(chunk[4]) << 24 | uint32_t(chunk[5]) << 16 | uint32_t(chunk[6]) << 8 | chunk[7];
    tBytes field;
    Put32(field, size + 1000);
    std::copy(field.begin(), field.end(), chunk.begin() + 4);
    return chunk;
}

tBytes Join(std::initializer_list<tBytes> parts) {
    tBytes out;
    for (const tBytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

TEST_F(ClipContentReadTest, ErrorsReportTheirCodeAndTheReadingGoesOn) {
    const tBytes body = Body("DBOD", EncodeRows(Pattern(8, 8, 1), 8, 8, kStandard));
    const tBytes header = Chunk("LRHD", HeaderBytes(cHeader{}));
    const tBytes layer = Join({header, body});
    // Frames 0 to 1 ask for two cells. The source name "s" is whole, but the first cell's length,
    // 0xFFFFFFF0, is -16 as a signed number.
    tBytes negativeCell = HeaderBytes(cHeader{0, 1});
    Put32(negativeCell, 2);
    PutText(negativeCell, "s");
    negativeCell.push_back(0);
    Put32(negativeCell, 0xFFFFFFF0u);
    struct cCase {
        const char* code;
        tBytes chunks;  // the whole clip after "FORM"
        int32_t layers; // layers of the clip returned
    };
    // Where no layer of the stream is made, the expected count of 1 is the clip's default layer.
    // In the cases that contain a good layer first, it shows that the damage does not harm what
    // was read before.
    const cCase cases[] = {
        // A body before "DGBL": no layer is made.
        {"2472", Join({Location(8, 8), layer}), 1},
        {"1832", Join({Location(8, 8), Chunk("LRXS", HeaderBytes(cHeader{}))}), 1},
        // The exposure-sheet layer is removed again; the layer before it stays.
        {"1902", Join({Globals(), Location(8, 8), layer, Chunk("LRXS", negativeCell)}), 1},
        // The layer of a short body is made and kept without its image.
        {"2572", Join({Globals(), Location(8, 8), layer, header, Oversized(body)}), 2},
        {"2442",
         Join({Globals(), Location(8, 8), layer,
               Oversized(Body("SPAR", EncodeRows(Pattern(8, 8, 1), 8, 8, kStandard)))}),
         1},
        {"2582", Join({Globals(2), Location(8, 8), layer}), 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case must raise exactly one warning, so those of the case before have to go first.
        gReadWarnings.clear();
        cStream stream;
        stream.Add(c.chunks).Add(Chunk("BGP1", {1, 2, 3, 4}));
        cMultiProject* clip = Read(stream);
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(Warned(c.code));
        EXPECT_EQ(gReadWarnings.size(), 1u);
        EXPECT_EQ(clip->mLayerCount, c.layers);
        // Reading goes on with the whole chunks after the damage.
        EXPECT_EQ(clip->mBackgroundColor1, 0x04010203u);
    }
}

TEST_F(ClipContentReadTest, RawImagesWithoutLayerAreLeftOut) {
    const tBytes raw = RawChunks({Pattern(8, 8, 1)}, 8, 8)[0];
    const tBytes body = Body("DBOD", EncodeRows(Pattern(8, 8, 1), 8, 8, kStandard));
    // Two situations: no layer from the stream at all, and a layer whose header announces no
    // images and which is thus an image layer. Neither can take a raw image.
    for (const tBytes& before : {tBytes{}, [&] {
                                     tBytes imageLayer = Chunk("LRHD", HeaderBytes(cHeader{}));
                                     imageLayer.insert(imageLayer.end(), body.begin(), body.end());
                                     return imageLayer;
                                 }()}) {
        const cStream stream = cStream().Start(8, 8).Add(before).Add(raw).Add(Chunk("BGP1", {1, 2, 3, 4}));
        cFileMemory file(stream.bytes.data(), int64_t(stream.bytes.size()));
        int32_t skipped = 0;
        cMultiProject* clip = ReadClipContent(file, nullptr, nullptr, &skipped);
        ASSERT_NE(clip, nullptr);
        mClips.push_back(clip);
        // The record is left out (counted); reading goes on after it.
        EXPECT_EQ(skipped, 1);
        EXPECT_EQ(clip->mBackgroundColor1, 0x04010203u);
        EXPECT_TRUE(gReadWarnings.empty());
    }
}

// A rich stream cut at every length and with flipped bits: reading never fails in a way the sanitizers see, and
// whatever comes back is a clip with layers.
TEST_F(ClipContentReadTest, DamagedStreamsNeverCrash) {
    const int32_t width = 12, height = 6;
    cHeader sequence;
    sequence.last = 1;
    sequence.imageCount = 2;
    cHeader sheet;
    sheet.last = 1;
    tBytes cells = HeaderBytes(sheet);
    for (const char* text : {"src", "a", "-"}) {
        Put32(cells, uint32_t(std::strlen(text) + 1));
        PutText(cells, text);
        cells.push_back(0);
    }
    cStream stream;
    // A layout other than the standard one is chosen so that the damaged bodies also pass through
    // the rearranging of pixels.
    stream.Start(width, height, {0, 1, 2, 3})
        .Add(Chunk("MARK", Words({1, 0})))
        .Add(Name("LNAW", "one"))
        .Add(Chunk("LRHD", HeaderBytes(sequence)))
        .Add(Body("DBOD", EncodeRows(Pattern(width, height, 1), width, height, {0, 1, 2, 3})))
        .Add(RawChunks({Pattern(width, height, 2)}, width, height)[0])
        .Add(Chunk("LRXS", cells))
        .Add(Chunk("IMRK", Words({0, 1, 4})))
        .Add(Chunk("CRLR", WordBytes(1)));
    const tBytes& whole = stream.bytes;
    // Goes from the empty stream to the whole one, so a cut falls on every possible byte. A null
    // result is allowed; a clip, if one comes back, has to be usable.
    for (size_t length = 0; length <= whole.size(); ++length) {
        if (cMultiProject* clip = Read(tBytes(whole.begin(), whole.begin() + std::ptrdiff_t(length)))) {
            EXPECT_GE(clip->mLayerCount, 1);
            EXPECT_NE(clip->mCurrentLayer, nullptr);
        }
    }
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        tBytes damaged = whole;
        for (int flips = 0; flips < 3; ++flips) {
            // The first 12 bytes are spared, since a damaged form header would be refused before
            // any chunk was read. The fixed seed repeats the same damage on each run.
            damaged[12 + random() % (damaged.size() - 12)] ^= uint8_t(1u << (random() % 8));
        }
        if (cMultiProject* clip = Read(damaged)) {
            EXPECT_GE(clip->mLayerCount, 1);
        }
    }
}

// ---- the shared decoding routines -------------------------------------------------------------------------------

TEST(ClipPacketsTest, DecodeCoversExactlyThePixels) {
    struct cCase {
        tBytes data;
        size_t pixels;
        bool complete;
        tBytes expected;
    };
    // A control byte up to 127 starts a literal of one pixel more than its value; above that, a
    // repeat of 1 minus its signed value: 0xFF gives 2 pixels, 0xFE gives 3 and 0x80 gives 129.
    // The decoding is complete only when the packets fill the pixel count exactly.
    const cCase cases[] = {
        {{0, 1, 2, 3, 4}, 1, true, {1, 2, 3, 4}},
        {{0xFF, 1, 2, 3, 4}, 2, true, {1, 2, 3, 4, 1, 2, 3, 4}},
        {{0x80, 9, 9, 9, 9}, 129, true, {}},
        {{1, 1, 2, 3, 4}, 2, false, {}},    // the literal runs past the data
        {{0xFE, 1, 2, 3, 4}, 2, false, {}}, // three pixels into two
        {{}, 1, false, {}},
    };
    for (const cCase& c : cases) {
        tBytes pixels(c.pixels * 4, 0);
        EXPECT_EQ(DecodeClipPackets(c.data.data(), c.data.size(), pixels.data(), c.pixels), c.complete);
        // Cases with nothing expected check the return value alone, so the pixels left behind by
        // an incomplete decoding are not laid down.
        if (!c.expected.empty()) {
            EXPECT_EQ(pixels, c.expected);
        }
    }
}

TEST(ClipPacketsTest, RearrangingPacketPixelsKeepsControlBytes) {
    cClipReadState state;
    state.redPos = 0;
    state.greenPos = 1;
    state.bluePos = 2;
    state.alphaPos = 3;
    // A repeat packet with one stored pixel, a literal of two, and a literal of one that has a
    // single byte left. The first swaps 1, 2, 3, 4 into 3, 2, 1, 4; the last is too short and
    // keeps its 13.
    tBytes data{0xFE, 1, 2, 3, 4, 1, 5, 6, 7, 8, 9, 10, 11, 12, 0x00, 13};
    RearrangeClipPacketPixels(state, data.data(), data.size());
    EXPECT_EQ(data, (tBytes{0xFE, 3, 2, 1, 4, 1, 7, 6, 5, 8, 11, 10, 9, 12, 0x00, 13}));
    // With red on 2 and blue on 0 the state describes the standard layout, for which rearranging
    // has to leave the bytes alone.
    state.redPos = 2;
    state.bluePos = 0;
    ASSERT_TRUE(state.StandardPixelLayout());
    tBytes same{0, 1, 2, 3, 4};
    // This routine takes bare pixels, so the pointer starts behind the control byte.
    RearrangeClipPixels(state, same.data() + 1, 1);
    EXPECT_EQ(same, (tBytes{0, 1, 2, 3, 4}));
}

} // namespace
