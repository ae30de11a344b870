/*
 * Checks the GIF writer on three levels: the bytes it writes, the pixels our own reader gets back,
 * and what ImageMagick and ffprobe make of the same file. ParseGifWritten walks the blocks of a
 * written file and hands the data of each image to DecodeGifWrittenData, so the structure is
 * judged without the reader under formats/codecs. The palette kind and colour count reach the
 * writer through the global save settings, so a test sets them before it writes, and the fixture
 * puts the old values back. The last test goes through the saver instead, which fills those
 * settings from its options.
 */
#include "formats/codecs/gif_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/codecs/gif_movie.h"
#include "formats/internal/codec_image_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/movie_source.h"
#include "formats/save_settings.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"
#include "platform/wide_text.h"

namespace {

// Any result but 0 counts as not installed. The tests then skip the outside comparison instead of
// failing, after their own checks have run.
bool GifHasImageMagick() {
    return RunProgram({"identify", "-version"}) == 0;
}

bool GifHasFfprobe() {
    return RunProgram({"ffprobe", "-version"}) == 0;
}

// One image of a file as written: its control block, descriptor and decoded indices.
struct cGifWrittenFrame {
    // -1 in this and the next two fields means that no control block came before the image; real
    // values start at 0.
    int32_t disposal = -1;
    int32_t delay = -1;
    // Also -1 when a control block is there but its transparency flag is clear.
    int32_t transparent = -1;
    bool local = false;
    int32_t localBits = 0;
    int32_t minimumCodeSize = 0;
    // The first code of the data, whatever it is; -1 if the data is too short to hold one.
    int32_t firstCode = -1;
    int32_t clearCodes = 0;
    std::vector<uint8_t> indices;
};

// What ParseGifWritten could read. After an early return the fields read so far keep their values
// and valid stays false, so tests assert valid before they look at the rest.
struct cGifWrittenFile {
    bool valid = false;
    int32_t width = 0, height = 0;
    int32_t tableBits = 0;
    int32_t background = -1;
    std::vector<uint8_t> table;
    // -1 means no looping block, which differs from a stored count of 0.
    int32_t loopCount = -1;
    std::vector<cGifWrittenFrame> frames;
    bool trailer = false;
};

// A plain LZW decoder of one image's data, counting the clear codes it meets.
void DecodeGifWrittenData(const std::vector<uint8_t>& data, cGifWrittenFrame& frame) {
    // With a minimum code size of 4, codes 0 to 15 are single indices, 16 is the clear code, 17
    // the end code, 18 the first free entry, and codes start 5 bits wide.
    const int32_t clear = 1 << frame.minimumCodeSize, end = clear + 1;
    int32_t width = frame.minimumCodeSize + 1, next = clear + 2, previous = -1;
    // Codes are at most 12 bits wide, so 4096 entries cover any code that can be read.
    std::vector<std::vector<uint8_t>> strings(4096);
    for (int32_t i = 0; i < clear; ++i)
        strings[size_t(i)] = {uint8_t(i)};
    size_t bit = 0;
    for (;;) {
        // Data that stops without an end code ends the decoding quietly; the tests notice by the
        // number of indices.
        if (bit + size_t(width) > data.size() * 8)
            return;
        int32_t code = 0;
        // Codes are packed from the lowest bit up and cross byte borders: at 5 bits, the second
        // code takes bits 5 to 7 of byte 0 and then bits 0 and 1 of byte 1.
        for (int32_t i = 0; i < width; ++i, ++bit)
            code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
        // Recorded before the clear code is handled, so that a test can require the data to open
        // with one.
        if (frame.firstCode < 0)
            frame.firstCode = code;
        if (code == clear) {
            ++frame.clearCodes;
            // Old strings stay in the table after a clear, but lowering next puts them out of
            // reach, because a code is looked up only when it is below next.
            width = frame.minimumCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            return;
        std::vector<uint8_t> entry;
        // A code equal to next names the entry that this very step will add. Its string must be
        // the previous string plus that string's own first index: for the indices 5 5 5 the codes
        // are 5 and then next, which stands for 5 5. A code beyond next, or equal to it straight
        // after a clear, ends the decoding.
        if (code < next && !strings[size_t(code)].empty())
            entry = strings[size_t(code)];
        else if (code == next && previous >= 0)
            entry = strings[size_t(previous)], entry.push_back(strings[size_t(previous)][0]);
        else
            return;
        frame.indices.insert(frame.indices.end(), entry.begin(), entry.end());
        // The first code after a clear has no predecessor and adds nothing. At 4096 entries the
        // table stops growing and codes stay 12 bits wide until a clear code comes.
        if (previous >= 0 && next < 4096) {
            strings[size_t(next)] = strings[size_t(previous)];
            strings[size_t(next)].push_back(entry[0]);
            ++next;
            // The width grows as soon as the next free entry no longer fits. With a minimum code
            // size of 2, next starts at 6 and codes at 3 bits; the second code after the clear
            // adds entry 6, the third adds entry 7, and next is then 8, so the fourth code is read
            // with 4 bits.
            if (next == (1 << width) && width < 12)
                ++width;
        }
        previous = code;
    }
}

cGifWrittenFile ParseGifWritten(const std::vector<uint8_t>& b) {
    cGifWrittenFile file;
    // 13 bytes are the 6-byte signature and the 7-byte screen descriptor, which the reads below
    // index directly.
    if (b.size() < 13 || std::memcmp(b.data(), "GIF89a", 6) != 0)
        return file;
    file.width = b[6] | b[7] << 8;
    file.height = b[8] | b[9] << 8;
    // A global colour table is required here; a file without one comes back as not valid.
    if ((b[10] & 0x80) == 0)
        return file;
    // The low three bits hold the table bits less one: a stored 3 means 4 bits, 16 entries and 48
    // bytes.
    file.tableBits = (b[10] & 7) + 1;
    file.background = b[11];
    size_t at = 13;
    const size_t tableBytes = 3 * (size_t(1) << file.tableBits);
    if (at + tableBytes > b.size())
        return file;
    file.table.assign(b.begin() + long(at), b.begin() + long(at + tableBytes));
    at += tableBytes;
    // Walks a chain of sub-blocks, each a length byte and that many bytes, up to and past the zero
    // length that ends it. A null out just skips them. If the last block is cut off, the copy
    // stops at the end of the file, while at moves beyond it and so ends the main loop without a
    // trailer.
    auto subBlocks = [&](std::vector<uint8_t>* out) {
        while (at < b.size() && b[at] != 0) {
            const size_t length = b[at];
            if (out != nullptr)
                out->insert(out->end(), b.begin() + long(at + 1),
                            b.begin() + long(std::min(b.size(), at + 1 + length)));
            at += 1 + length;
        }
        ++at;
    };
    // A control block comes before the image it belongs to, so its values wait here until the
    // image is read. The reset after each image keeps them from leaking into the next one.
    cGifWrittenFrame pending;
    while (at < b.size()) {
        const uint8_t kind = b[at++];
        if (kind == 0x3B) {
            // Bytes after the trailer make the file not valid, as does a missing trailer.
            file.trailer = at == b.size();
            break;
        }
        if (kind == 0x21 && at + 1 < b.size()) {
            const uint8_t label = b[at++];
            // Here at stands on the sub-block's length byte: the flags are at 1, the delay at 2
            // and 3 with the low byte first, the transparent index at 4 and the closing zero at 5.
            if (label == 0xF9 && at + 5 < b.size()) {
                pending.disposal = (b[at + 1] >> 2) & 7;
                pending.delay = b[at + 2] | b[at + 3] << 8;
                pending.transparent = (b[at + 1] & 1) != 0 ? b[at + 4] : -1;
            }
            // Counted from the length byte, the 11 characters of the name are at 1 to 11, a second
            // sub-block starts at 12, and its loop count is at 14 and 15.
            if (label == 0xFF && at + 16 < b.size() && std::memcmp(&b[at + 1], "NETSCAPE2.0", 11) == 0)
                file.loopCount = b[at + 14] | b[at + 15] << 8;
            // The reads above do not move at, so the whole extension is skipped from its first
            // length byte, whether or not its label is known.
            subBlocks(nullptr);
            continue;
        }
        // Nine descriptor bytes follow the separator, the packed flags being the last. Position
        // and size of the image are passed over.
        if (kind != 0x2C || at + 9 >= b.size())
            return file;
        const uint8_t packed = b[at + 8];
        at += 9;
        pending.local = (packed & 0x80) != 0;
        if (pending.local) {
            pending.localBits = (packed & 7) + 1;
            // A local table is skipped and its colours are not kept, so file.table explains the
            // indices only of frames where local is false.
            at += 3 * (size_t(1) << pending.localBits);
        }
        if (at >= b.size())
            return file;
        pending.minimumCodeSize = b[at++];
        std::vector<uint8_t> data;
        subBlocks(&data);
        DecodeGifWrittenData(data, pending);
        file.frames.push_back(pending);
        pending = cGifWrittenFrame();
    }
    file.valid = file.trailer;
    return file;
}

// The GIF entry of the save settings for one test, restored afterwards.
class GifWriterTest : public ::testing::Test {
protected:
    // The settings are global, so each test keeps a copy and TearDown writes it back.
    void SetUp() override { mSaved = GetSaveSettings().gif; }
    void TearDown() override { GetSaveSettings().gif = mSaved; }
    // Call this before writing, since the writer functions take no palette argument. As the saver
    // test shows, kind 1 is the user's palette, 2 one palette for the sequence and 3 a palette per
    // image.
    void Use(int32_t kind, int32_t count) { GetSaveSettings().gif = {kind, 0, count}; }
    std::string Path(const std::string& name) const { return mFolder / name; }

    // Every frame as our reader composes it.
    static std::vector<std::unique_ptr<cRGBABlock>> ReadGifFrames(const std::string& path) {
        std::vector<std::unique_ptr<cRGBABlock>> frames;
        cGifMovie* movie = OpenGifMovie(path.c_str());
        if (movie == nullptr)
            return frames;
        // Asks for frames until the reader refuses one, so the size of the result is the reader's
        // own frame count. A file that cannot be opened gives an empty list.
        for (;;) {
            auto frame = std::make_unique<cRGBABlock>(movie->mWidth, movie->mHeight);
            if (movie->GetFrame(int32_t(frames.size()), frame.get()) != 1)
                break;
            frames.push_back(std::move(frame));
        }
        CloseGifMovie(movie);
        return frames;
    }

    cTempFolder mFolder;
    cPaletteSetting mSaved{};
};

// Frames of few colours, with or without transparent pixels, each different from the one before.
std::unique_ptr<cRGBABlock> GifTestFrame(int32_t index, bool transparency) {
    auto made = std::make_unique<cRGBABlock>(21, 13);
    cRGBABlock& frame = *made;
    FillPattern(frame, kOpaqueColours);
    // A bar of six pixels in row 5 moves right by three for each frame and changes colour: frame 0
    // covers x 0 to 5, frame 1 covers 3 to 8.
    for (int32_t x = 0; x < 6; ++x)
        frame.At((x + 3 * index) % frame.Width(), 5) = kOpaqueColours[size_t(index + 1) % kOpaqueColours.size()];
    // The transparent diagonal also moves right by one for each frame, so between two frames some
    // pixels turn transparent and others turn opaque again.
    if (transparency)
        for (int32_t y = 0; y < 4; ++y)
            frame.At(2 + index + y, y) = {0, 0, 0, 0};
    return made;
}

// The table bits are the smallest b of at least 1 with 2^b entries for the count: 16 fits in 4
// bits, 17 needs 5. Delays are whole hundredths of a second, so 24 frames a second gives 4 (100 /
// 24 = 4.17), and a rate of 0 gives 0.
TEST(GifWriterSettingsTest, TableBitsAndFrameDelays) {
    for (const auto& [count, bits] :
         std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 1}, {3, 2}, {5, 3}, {16, 4}, {17, 5}, {255, 8}, {256, 8}})
        EXPECT_EQ(GifTableBits(count), bits) << count;
    for (const auto& [rate, delay] : std::vector<std::pair<double, int32_t>>{
             {24.0, 4}, {25.0, 4}, {30.0, 3}, {12.0, 8}, {0.0, 0}, {29.97, 3}, {1.0, 100}})
        EXPECT_EQ(GifFrameDelay(rate), delay) << rate;
}

// The bytes of a still: header, table of 2^b entries, one control block, no looping block; the coder starts with a
// clear code; pixels of alpha 0 to 4 get the transparent index N - 1, alpha 5 a colour.
TEST_F(GifWriterTest, StillFilesHaveTheHeaderTableAndControlBlockOfTheColourCount) {
    cRGBABlock image(4, 3);
    FillPattern(image, {{0, 0, 255, 255}, {0, 255, 0, 255}});
    image.At(0, 0) = {0, 0, 4, 4};
    image.At(1, 0) = {0, 0, 5, 5};
    // The code size follows the table bits except for two colours: the GIF format allows no
    // minimum code size below 2, although the table needs one bit.
    for (const auto& [count, bits, codeSize] :
         std::vector<std::tuple<int32_t, int32_t, int32_t>>{{5, 3, 3}, {2, 1, 2}, {256, 8, 8}, {16, 4, 4}}) {
        Use(3, count);
        const std::string path = Path("still" + std::to_string(count) + ".gif");
        ASSERT_EQ(WriteGIFImage(path.c_str(), image), 0);
        const std::vector<uint8_t> bytes = FileBytes(path);
        const cGifWrittenFile file = ParseGifWritten(bytes);
        ASSERT_TRUE(file.valid) << count;
        // Bit 7 announces the global table, and the bits less one stand twice, as colour
        // resolution and as table size. For 16 colours this is 0x80 | 0x30 | 3 = 0xB3.
        EXPECT_EQ(bytes[10], 0x80 | (bits - 1) << 4 | (bits - 1)) << count;
        EXPECT_EQ(file.background, count - 1);
        EXPECT_EQ(bytes[12], 0);
        EXPECT_EQ(file.tableBits, bits);
        EXPECT_EQ(file.loopCount, -1) << "a still has no looping block";
        // Of these counts only 5 leaves spare entries: its table has 8, so bytes 15 to 23 must be
        // zero.
        for (size_t i = size_t(count) * 3; i < file.table.size(); ++i)
            EXPECT_EQ(file.table[i], 0) << "entries from N on are black: " << count;
        ASSERT_EQ(file.frames.size(), 1u);
        const cGifWrittenFrame& frame = file.frames[0];
        EXPECT_EQ(frame.disposal, 0);
        EXPECT_EQ(frame.delay, 0);
        EXPECT_EQ(frame.transparent, count - 1);
        EXPECT_FALSE(frame.local);
        EXPECT_EQ(frame.minimumCodeSize, codeSize);
        EXPECT_EQ(frame.firstCode, 1 << codeSize);
        ASSERT_EQ(frame.indices.size(), 12u);
        EXPECT_EQ(frame.indices[0], count - 1) << "alpha 4 is transparent";
        // With a count of 2, the transparent index leaves a single index for colours, and this
        // check is left to the larger tables.
        if (count > 2) {
            EXPECT_NE(frame.indices[1], count - 1) << "alpha 5 is a colour";
        }
    }
}

// A noisy picture fills the code table several times: each fill ends with a clear code, and the picture still
// decodes to the same indices, by us, by the plain decoder and by ImageMagick.
TEST_F(GifWriterTest, AFullCodeTableStartsAgainWithAClearCode) {
    Use(3, 256);
    cRGBABlock noise(160, 120);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < noise.Height(); ++y)
        for (int32_t x = 0; x < noise.Width(); ++x) {
            // The unsigned product wraps round, and the fixed seed gives the same picture on every
            // run.
            seed = seed * 1103515245u + 12345u;
            // The masks leave 16 values for v and 4 for red, so at most 64 colours occur, well
            // within the 255 beside the transparent index.
            const uint8_t v = uint8_t((seed >> 16) & 0xF0);
            noise.At(x, y) = {v, uint8_t(255 - v), uint8_t((seed >> 8) & 0xC0), 255};
        }
    const std::string path = Path("noise.gif");
    ASSERT_EQ(WriteGIFImage(path.c_str(), noise), 0);
    const cGifWrittenFile file = ParseGifWritten(FileBytes(path));
    ASSERT_TRUE(file.valid);
    ASSERT_EQ(file.frames.size(), 1u);
    // One clear code opens the data, so three mean that the table was started again at least
    // twice. Between clears it has room for 4096 - 258 = 3838 new strings, against 19200 pixels.
    EXPECT_GE(file.frames[0].clearCodes, 3);
    // Must stop the test on a mismatch, because the loop below indexes the list by pixel number.
    ASSERT_EQ(file.frames[0].indices.size(), size_t(noise.Width() * noise.Height()));
    const auto ours = ReadGifFrames(path);
    ASSERT_EQ(ours.size(), 1u);
    for (int32_t i = 0; i < noise.Width() * noise.Height(); ++i) {
        // Table entries are stored red, green, blue, hence offset 0 for red and 2 for blue.
        const uint8_t index = file.frames[0].indices[size_t(i)];
        const cRGBAPixel p = ours[0]->At(i % noise.Width(), i / noise.Width());
        ASSERT_EQ(p.r, file.table[size_t(index) * 3]) << i;
        ASSERT_EQ(p.b, file.table[size_t(index) * 3 + 2]) << i;
    }
    if (!GifHasImageMagick())
        GTEST_SKIP() << "ImageMagick (identify, convert) is not installed";
    EXPECT_EQ(LargestDifference(*ours[0], ReadWithImageMagick(path)), 0);
}

// Still and animation x with and without transparency: read back by us with the colours written (within the quantiser's
// rounding of one), and by ImageMagick and ffprobe with the same pixels, frame count and delays.
TEST_F(GifWriterTest, StillsAndAnimationsRoundTripThroughOurReaderImageMagickAndFfprobe) {
    const bool imageMagick = GifHasImageMagick();
    const bool ffprobe = GifHasFfprobe();
    for (const bool animation : {false, true})
        for (const bool transparency : {false, true}) {
            Use(3, 16);
            const std::string name = std::string(animation ? "anim" : "still") + (transparency ? "_alpha" : "");
            const std::string path = Path(name + ".gif");
            std::vector<std::unique_ptr<cRGBABlock>> frames;
            const int32_t count = animation ? 4 : 1;
            for (int32_t i = 0; i < count; ++i)
                frames.push_back(GifTestFrame(i, transparency));
            if (animation) {
                // The size must be that of GifTestFrame, and 25 frames a second gives the delay of
                // 4 that ImageMagick is asked for below.
                cGIFAnimationWriter* writer = CreateGIFAnimationWriter(path.c_str(), 21, 13, 25.0);
                ASSERT_NE(writer, nullptr);
                for (const auto& frame : frames)
                    ASSERT_EQ(writer->AddFrame(*frame), 1) << name;
                ASSERT_EQ(CloseGIFAnimationWriter(writer), 1);
            } else {
                ASSERT_EQ(WriteGIFImage(path.c_str(), *frames[0]), 0);
            }
            const cGifWrittenFile file = ParseGifWritten(FileBytes(path));
            ASSERT_TRUE(file.valid) << name;
            EXPECT_EQ(file.loopCount, animation ? 65535 : -1) << name;
            const auto ours = ReadGifFrames(path);
            ASSERT_EQ(ours.size(), size_t(count)) << name;
            for (int32_t i = 0; i < count; ++i)
                EXPECT_LE(LargestDifference(*ours[size_t(i)], *frames[size_t(i)]), 1) << name << " frame " << i;
            if (imageMagick) {
                std::string delays, bytes;
                // The format prints each frame's delay followed by a comma, so one string checks
                // both the delays and the number of frames.
                ASSERT_EQ(RunProgram({"identify", "-format", "%T,", path}, &delays), 0);
                EXPECT_EQ(delays, animation ? "4,4,4,4," : "0,") << name;
                // Later frames may hold only the changed pixels; -coalesce makes ImageMagick
                // compose them whole, as our reader does. A frame is then 21 * 13 * 4 = 1092
                // bytes, and frame i starts at 1092 * i.
                ASSERT_EQ(RunProgram({"convert", path, "-coalesce", "-depth", "8", "rgba:-"}, &bytes), 0);
                ASSERT_EQ(bytes.size(), size_t(count) * 21 * 13 * 4) << name;
                for (int32_t i = 0; i < count; ++i) {
                    cStraightPixels theirs{21, 13, {}};
                    theirs.rgba.assign(bytes.begin() + long(i) * 21 * 13 * 4,
                                       bytes.begin() + long(i + 1) * 21 * 13 * 4);
                    EXPECT_EQ(LargestDifference(*ours[size_t(i)], theirs), 0) << name << " frame " << i;
                }
            }
            if (ffprobe) {
                std::string frameCount;
                ASSERT_EQ(RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                      "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path},
                                     &frameCount),
                          0);
                EXPECT_EQ(std::stoi(frameCount), count) << name;
            }
        }
    // The skip comes after the loops, so the checks that need no missing tool have run for all
    // four files.
    if (!imageMagick || !ffprobe)
        GTEST_SKIP() << "ImageMagick or ffprobe is not installed";
}

// What each later frame holds, and how the frame before it is disposed of.
TEST_F(GifWriterTest, UnchangedPixelsAreTransparentUntilAPixelBecomesTransparentOrThePaletteChanges) {
    const std::unique_ptr<cRGBABlock> firstFrame = GifTestFrame(0, false);
    const std::unique_ptr<cRGBABlock> holedFrame = GifTestFrame(0, false);
    const cRGBABlock& first = *firstFrame;
    cRGBABlock& holed = *holedFrame;
    // The one difference between holed and first, so whatever changes in the written file comes
    // from this pixel.
    holed.At(3, 3) = {0, 0, 0, 0};
    cRGBABlock other(21, 13);
    FillPattern(other, {{90, 90, 90, 255}, {30, 60, 200, 255}, {200, 100, 0, 255}});
    struct Case {
        const char* name;
        int32_t kind;
        std::vector<const cRGBABlock*> frames;
        // 1 leaves the frame in place and 2 clears it to the background. A frame's value depends
        // on its successor: it is 2 when the next frame turns a pixel transparent, since drawing
        // over a kept frame cannot remove anything. The last frame is 2 in all cases.
        std::vector<int32_t> disposals;
        // Per frame: -1 written in full, else written with only that many pixels not transparent.
        std::vector<int32_t> changed;
        std::vector<bool> local;
    } cases[] = {
        {"identical frames", 3, {&first, &first, &first}, {1, 1, 2}, {-1, 0, 0}, {false, false, false}},
        {"an opaque pixel turns transparent", 3, {&first, &holed}, {2, 2}, {-1, -1}, {false, false}},
        {"a palette of its own", 3, {&first, &other}, {1, 2}, {-1, -1}, {false, true}},
        {"one palette for all frames", 2, {&first, &other, &other}, {1, 1, 2}, {-1, 21 * 13, 0}, {false, false, false}},
    };
    for (const Case& c : cases) {
        Use(c.kind, 16);
        const std::string path = Path("structure.gif");
        cGIFAnimationWriter* writer = CreateGIFAnimationWriter(path.c_str(), 21, 13, 12.0);
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(writer->Delay(), 8);
        // A palette for all frames has to be collected from every frame before the first AddFrame.
        // The test of the kind sits in the loop condition, so other kinds pass straight through.
        for (size_t i = 0; c.kind == 2 && i < c.frames.size(); ++i)
            ASSERT_EQ(writer->CollectPalette(*c.frames[i], int32_t(i), int32_t(c.frames.size())), 1);
        // The refused call must also leave the writer usable, as the frames are added after it.
        EXPECT_EQ(writer->CollectPalette(first, 5, 3), 0) << "an index past the count";
        for (const cRGBABlock* frame : c.frames)
            ASSERT_EQ(writer->AddFrame(*frame), 1) << c.name;
        ASSERT_EQ(CloseGIFAnimationWriter(writer), 1);
        const cGifWrittenFile file = ParseGifWritten(FileBytes(path));
        ASSERT_TRUE(file.valid) << c.name;
        ASSERT_EQ(file.frames.size(), c.frames.size()) << c.name;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const cGifWrittenFrame& frame = file.frames[i];
            EXPECT_EQ(frame.disposal, c.disposals[i]) << c.name << " frame " << i;
            EXPECT_EQ(frame.delay, 8);
            EXPECT_EQ(frame.transparent, 15);
            EXPECT_EQ(frame.local, c.local[i]) << c.name << " frame " << i;
            ASSERT_EQ(frame.indices.size(), size_t(21 * 13)) << c.name;
            int32_t opaque = 0;
            for (const uint8_t index : frame.indices)
                opaque += index != 15 ? 1 : 0;
            // A frame written in full has 21 * 13 = 273 indices other than 15, or 272 for holed,
            // whose transparent pixel takes index 15 itself. The frame is recognised by its
            // address.
            const int32_t expected = c.changed[i] >= 0 ? c.changed[i] : 21 * 13 - (c.frames[i] == &holed ? 1 : 0);
            EXPECT_EQ(opaque, expected) << c.name << " frame " << i;
        }
        // Whatever was left out, every frame reads back whole.
        const auto ours = ReadGifFrames(path);
        ASSERT_EQ(ours.size(), c.frames.size());
        // One palette shared by different pictures gets a wider tolerance than a palette per
        // image.
        for (size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_LE(LargestDifference(*ours[i], *c.frames[i]), c.kind == 2 ? 8 : 1) << c.name << " frame " << i;
    }
}

// A frame source of a few frames; counts the frames it rendered.
struct cGifTestSource {
    cMovieSource source;
    int32_t rendered = 0;
    // The callback gets only the source record, and finds the counter through mOwner. Frame 1
    // alone has transparent pixels.
    static int32_t Frame(cMovieSource* record, int32_t index, cRGBABlock* image) {
        auto* self = static_cast<cGifTestSource*>(record->mOwner);
        ++self->rendered;
        const std::unique_ptr<cRGBABlock> frame = GifTestFrame(index, index == 1);
        cRGBABlock::CopyPixelsTo(frame.get(), image);
        return 1;
    }
    // mOwner points at this object, so it must stay where it is: a copy would count its frames in
    // the original.
    explicit cGifTestSource(int32_t frames) {
        source.mWidth = 21;
        source.mHeight = 13;
        source.mFrameCount = frames;
        source.mFrameRate = 30.0;
        source.mOwner = this;
        source.GetFrame = &Frame;
    }
};

// The saver by id: a one-frame source is a still, more frames an animation; one palette for all frames (Palette 1)
// takes a pass over the frames to collect it; the options set the writer's settings.
TEST_F(GifWriterTest, TheSaverWritesStillsAndAnimationsByItsOptions) {
    std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdGIF));
    ASSERT_TRUE(saver);
    EXPECT_TRUE(SaverHasWriter(kSaverIdGIF));
    cSaverMode& options = *saver->GetOptions();
    // options refers to the saver's live settings; this copy is what the last line of the test
    // puts back.
    const cSaverMode saved = options;
    struct Case {
        int32_t palette;
        int32_t frames;
        int32_t kind;
        int32_t rendered;
    } cases[] = {{cSaverMode::kPaletteSequence, 3, 2, 6},
                 {cSaverMode::kPalettePerImage, 3, 3, 3},
                 {cSaverMode::kPaletteUser, 2, 1, 2},
                 {cSaverMode::kPalettePerImage, 1, 3, 1}};
    for (const Case& c : cases) {
        options.SetPalette(c.palette);
        options.SetPaletteCount(32);
        options.SetDither(false);
        // The path is given with another extension on purpose: the saver must replace it with its
        // own.
        saver->SetOutputPath(MultiByteToWString(Path("saved.png").c_str(), 1));
        EXPECT_EQ(cNarrowText(saver->GetOutputPath()).View(), Path("saved.gif"));
        cGifTestSource source(c.frames);
        ASSERT_TRUE(saver->SaveAnimation(&source.source)) << c.palette;
        // Three frames with one palette for the sequence are rendered six times, three to collect
        // the palette and three to write; the other kinds render each frame once.
        EXPECT_EQ(source.rendered, c.rendered) << c.palette;
        EXPECT_EQ(GetSaveSettings().gif.kind, c.kind);
        EXPECT_EQ(GetSaveSettings().gif.count, 32);
        const cGifWrittenFile file = ParseGifWritten(FileBytes(Path("saved.gif")));
        ASSERT_TRUE(file.valid);
        EXPECT_EQ(file.frames.size(), size_t(c.frames));
        EXPECT_EQ(file.tableBits, 5);
        EXPECT_EQ(file.loopCount, c.frames > 1 ? 65535 : -1);
        if (c.frames > 1) {
            // The source runs at 30 frames a second, and 100 / 30 gives 3.
            EXPECT_EQ(file.frames[0].delay, 3);
        }
    }
    auto* gif = dynamic_cast<cSaverGif*>(saver.get());
    ASSERT_NE(gif, nullptr);
    cGifTestSource source(2);
    // Writes to the path set in the last round of the loop. The 64 colours passed here give 6
    // table bits, while the options must still say 32 afterwards.
    ASSERT_TRUE(gif->SaveWithPalette(&source.source, true, 64, cSaverMode::kPalettePerImage));
    EXPECT_EQ(ParseGifWritten(FileBytes(Path("saved.gif"))).tableBits, 6);
    EXPECT_EQ(options.GetPaletteCount(), 32) << "the options are restored";
    EXPECT_EQ(options.GetPalette(), cSaverMode::kPalettePerImage);
    options = saved;
}

} // namespace
