/*
 * Saves small generated movies through the registered saver, reads the finished file back and
 * checks its bytes chunk by chunk. A fake source paints its frames by a formula, so the expected
 * pixels can be computed again. The fixture saves into a temporary folder, loads the file into
 * mBytes and walks it into a tree of chunks. That tree holds offsets into mBytes, not the bytes
 * themselves, so Read() has to follow a Save() before any field is looked at. Two plain tests at
 * the end check the segment limit and the registry entry without writing a movie.
 */
#include "formats/savers/avi_saver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/codecs/jpeg_file.h"
#include "formats/internal/counting_mixer_test_support.h"
#include "formats/internal/file_test_support.h"
#include "formats/movie_source.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// Reads four bytes with the lowest first, whatever the byte order of the host: 0x80 0xBB 0 0 gives
// 48000. The caller keeps at + 3 inside the vector, as operator[] does not check it.
uint32_t AviU32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) | (uint32_t(bytes[at + 2]) << 16) |
           (uint32_t(bytes[at + 3]) << 24);
}
uint16_t AviU16(const std::vector<uint8_t>& bytes, size_t at) {
    return uint16_t(bytes[at] | (bytes[at + 1] << 8));
}
uint64_t AviU64(const std::vector<uint8_t>& bytes, size_t at) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return AviU32(bytes, at) | (uint64_t(AviU32(bytes, at + 4)) << 32);
}
std::string AviTagAt(const std::vector<uint8_t>& bytes, size_t at) {
    // The length is passed because the four letters have no zero byte of their own to end the
    // string.
    return std::string(reinterpret_cast<const char*>(&bytes[at]), 4);
}

// One chunk of a written file: its id (a list's or RIFF's type for those), where its data begins, its size.
struct cAviTestChunk {
    std::string name;
    size_t data = 0;
    uint32_t size = 0;
    // Filled for RIFF and LIST chunks only; empty for the rest.
    std::vector<cAviTestChunk> children;

    // Finds the nth child of that name, counted from 0, or nullptr when there are too few. nth
    // goes down only on a matching name, because && skips the decrement otherwise: Child("strl",
    // 1) passes the first "strl" and returns the second. The pointer leads into children, so it
    // lasts only as long as the tree it came from.
    const cAviTestChunk* Child(const std::string& wanted, int32_t nth = 0) const {
        for (const cAviTestChunk& child : children)
            if (child.name == wanted && nth-- == 0)
                return &child;
        return nullptr;
    }
    int32_t Count(const std::string& wanted) const {
        int32_t count = 0;
        for (const cAviTestChunk& child : children)
            count += child.name == wanted ? 1 : 0;
        return count;
    }
};

// The chunks between begin and end; a chunk that overruns its parent fails the test.
std::vector<cAviTestChunk> WalkAviChunks(const std::vector<uint8_t>& bytes, size_t begin, size_t end) {
    std::vector<cAviTestChunk> chunks;
    // A chunk needs at least its 8 header bytes (id and size); a shorter rest ends the loop and is
    // caught by the check after it.
    while (begin + 8 <= end) {
        cAviTestChunk chunk;
        const std::string id = AviTagAt(bytes, begin);
        chunk.size = AviU32(bytes, begin + 4);
        chunk.data = begin + 8;
        // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. The
        // return below therefore has to stop the walk itself, before data past the parent's end is
        // read.
        EXPECT_LE(chunk.data + chunk.size, end) << id << " at " << begin;
        if (chunk.data + chunk.size > end)
            return chunks;
        if (id == "RIFF" || id == "LIST") {
            chunk.name = AviTagAt(bytes, chunk.data);
            // The type fills the first 4 data bytes and is counted in the size, so the children
            // begin 4 bytes in and end where the list's own data ends.
            chunk.children = WalkAviChunks(bytes, chunk.data + 4, chunk.data + chunk.size);
        } else {
            chunk.name = id;
        }
        // The size leaves out the pad byte, so an odd one needs a step more: a chunk at 0 with
        // size 9 has data from 8 to 17, and the next header is at 18.
        begin = chunk.data + chunk.size + (chunk.size & 1);
        chunks.push_back(std::move(chunk));
    }
    // The chunks must fill the range exactly; stray bytes or a last pad byte outside the parent's
    // size fail here.
    EXPECT_EQ(begin, end);
    return chunks;
}

// Frame i: every pixel its own colour, some of them partly transparent (premultiplied).
cRGBAPixel AviTestPixel(int32_t frame, int32_t x, int32_t y) {
    // Alpha runs through 255, 128 and 0 along x + y, so a block of 3 by 2 pixels already has
    // opaque, half transparent and empty ones.
    const uint8_t a = uint8_t((x + y) % 3 == 0 ? 255 : (x + y) % 3 == 1 ? 128 : 0);
    // The value is wrapped to 8 bits before it is multiplied by alpha, so no colour exceeds its
    // alpha. At (1, 0) of frame 0 red is 37 * 128 / 255 = 18.
    const auto colour = [&](int32_t value) { return uint8_t((value & 0xFF) * a / 255); };
    return {colour(x * 37 + frame), colour(y * 53 + 11), colour(x * 5 + y * 7 + frame * 29), a};
}

// A movie source with the test's own state behind it. source has to stay the first member:
// AviTestFrame gets a pointer to it and casts that back to the whole struct.
struct cAviTestSource {
    cMovieSource source;
    // The first frame index that cannot be delivered; the default lies far beyond the movies made
    // here.
    int32_t failFrom = 1 << 30;
    std::vector<int32_t> asked;
};

int32_t AviTestFrame(cMovieSource* source, int32_t index, cRGBABlock* image) {
    auto* test = reinterpret_cast<cAviTestSource*>(source);
    // Noted before the failure check, so a refused frame is listed too and an empty list means
    // that no frame was ever asked for.
    test->asked.push_back(index);
    if (index >= test->failFrom)
        return 0;
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            image->At(x, y) = AviTestPixel(index, x, y);
    return 1;
}

cAviTestSource AviSource(int32_t width, int32_t height, int32_t frames, double rate) {
    cAviTestSource test;
    test.source.mWidth = width;
    test.source.mHeight = height;
    test.source.mFrameCount = frames;
    test.source.mFrameRate = rate;
    // The callback finds its state through the pointer it is called with, and nothing here points
    // into test, so returning the struct by value does no harm.
    test.source.GetFrame = &AviTestFrame;
    return test;
}

// A progress bar whose stop is pressed once the position reaches a value.
int32_t gAviStopAt = 1 << 30;
class cAviStoppingBar : public nBase::nUserInteraction::cProgressBarDefault {
public:
    // True asks the saver to stop; with the default of gAviStopAt the bar lets small movies run to
    // the end.
    bool SetPosition(int32_t position) override { return position >= gAviStopAt; }
};

class AviSaverTest : public ::testing::Test {
protected:
    // The factory and the stop position are global, so both are put back or a later test would be
    // stopped as well.
    void TearDown() override {
        nBase::nUserInteraction::SetProgressBarFactory(nullptr);
        gAviStopAt = 1 << 30;
    }
    // Saves the source with the mode (and alpha option); the saver's answer.
    bool Save(cAviTestSource& source, int32_t mode, int32_t alpha = 1) {
        std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdAVIBasic));
        EXPECT_NE(dynamic_cast<cSaverAVIBasic*>(saver.get()), nullptr);
        saver->GetOptions()->SetMode(mode);
        saver->GetOptions()->SetAlphaDirect(alpha);
        saver->SetOutputPath(MultiByteToWString((mFolder / "movie.mov").c_str(), 1));
        // The path was set with ".mov" and must come back with ".avi": the saver puts its own
        // extension in place, and Path() names the file that results.
        EXPECT_EQ(std::string(cNarrowText(saver->GetOutputPath()).Data()), Path());
        return saver->SaveAnimation(&source.source);
    }
    std::string Path() const { return mFolder / "movie.avi"; }
    // The file's RIFF segments.
    std::vector<cAviTestChunk> Read() {
        // Replaces the bytes of the file read before; chunks from an earlier Read() then no longer
        // match mBytes.
        mBytes = FileBytes(Path());
        return WalkAviChunks(mBytes, 0, mBytes.size());
    }
    // The data of a movie's "00db" chunks in order.
    std::vector<std::vector<uint8_t>> Frames(const std::vector<cAviTestChunk>& riffs) {
        std::vector<std::vector<uint8_t>> frames;
        for (const cAviTestChunk& riff : riffs)
            for (const cAviTestChunk& chunk : riff.Child("movi")->children)
                if (chunk.name == "00db")
                    frames.emplace_back(mBytes.begin() + long(chunk.data),
                                        mBytes.begin() + long(chunk.data + chunk.size));
        return frames;
    }
    cTempFolder mFolder;
    std::vector<uint8_t> mBytes;
};

TEST_F(AviSaverTest, AMovieWithoutSoundIsOneRiffWithIndexesOfItsFrames) {
    cAviTestSource source = AviSource(1, 3, 4, 25.0);
    ASSERT_TRUE(Save(source, cSaverMode::kModeRGB));
    EXPECT_EQ(source.asked, (std::vector<int32_t>{0, 1, 2, 3}));
    const std::vector<cAviTestChunk> riffs = Read();
    ASSERT_EQ(riffs.size(), 1u);
    const cAviTestChunk& avi = riffs[0];
    EXPECT_EQ(avi.name, "AVI ");
    const cAviTestChunk* hdrl = avi.Child("hdrl");
    ASSERT_NE(hdrl, nullptr);
    // Without sound: one stream list and no sound chunks or index.
    EXPECT_EQ(hdrl->Count("strl"), 1);

    const cAviTestChunk* avih = hdrl->Child("avih");
    ASSERT_NE(avih, nullptr);
    ASSERT_EQ(avih->size, 56u);
    // Width 1 in RGB: a row of 3 bytes padded to 4; 3 rows.
    const struct {
        size_t offset;
        uint32_t value;
    } mainHeader[] = {{0, 40000}, {4, 300},  {8, 0},  {12, 0x110}, {16, 4}, {20, 0},
                      {24, 1},    {28, 504}, {32, 1}, {36, 3},     {40, 0}, {52, 0}};
    // The first two values follow from the rate and the frame size: 1000000 / 25 = 40000
    // microseconds a frame, and 12 bytes * 25 = 300 bytes a second.
    for (const auto& field : mainHeader)
        EXPECT_EQ(AviU32(mBytes, avih->data + field.offset), field.value) << "avih +" << field.offset;

    const cAviTestChunk* strl = hdrl->Child("strl");
    const cAviTestChunk* strh = strl->Child("strh");
    ASSERT_EQ(strh->size, 56u);
    EXPECT_EQ(AviTagAt(mBytes, strh->data), "vids");
    EXPECT_EQ(AviTagAt(mBytes, strh->data + 4), "DIB ");
    // The frame rate is rate / scale, here 25000 / 1000 = 25; the scale of 1000 leaves room for
    // rates that are not whole.
    EXPECT_EQ(AviU32(mBytes, strh->data + 20), 1000u);  // scale
    EXPECT_EQ(AviU32(mBytes, strh->data + 24), 25000u); // rate
    EXPECT_EQ(AviU32(mBytes, strh->data + 32), 4u);     // length
    EXPECT_EQ(AviU32(mBytes, strh->data + 36), 504u);   // suggested buffer
    EXPECT_EQ(AviU32(mBytes, strh->data + 40), 0xFFFFFFFFu);
    EXPECT_EQ(AviU16(mBytes, strh->data + 52), 1u);
    EXPECT_EQ(AviU16(mBytes, strh->data + 54), 3u);
    const cAviTestChunk* strf = strl->Child("strf");
    ASSERT_EQ(strf->size, 40u);
    EXPECT_EQ(AviU32(mBytes, strf->data + 4), 1u);
    EXPECT_EQ(AviU32(mBytes, strf->data + 8), 3u);
    EXPECT_EQ(AviU16(mBytes, strf->data + 14), 24u);
    EXPECT_EQ(AviU32(mBytes, strf->data + 16), 0u);
    EXPECT_EQ(AviU32(mBytes, strf->data + 20), 12u);
    const cAviTestChunk* strn = strl->Child("strn");
    ASSERT_EQ(strn->size, 8u);
    // Eight bytes are compared, the seven letters and the zero that ends them, which the chunk's
    // size counts too.
    EXPECT_EQ(std::memcmp(&mBytes[strn->data], "Corvana", 8), 0);
    const cAviTestChunk* dmlh = hdrl->Child("odml")->Child("dmlh");
    ASSERT_EQ(dmlh->size, 248u);
    EXPECT_EQ(AviU32(mBytes, dmlh->data), 4u);

    const cAviTestChunk* movi = avi.Child("movi");
    ASSERT_NE(movi, nullptr);
    EXPECT_EQ(movi->Count("00db"), 4);
    EXPECT_EQ(movi->Count("01wb"), 0);
    EXPECT_EQ(movi->Count("ix01"), 0);
    ASSERT_EQ(movi->children.back().name, "ix00");
    const cAviTestChunk& ix00 = movi->children.back();
    // The standard index: base offset + each entry's offset is the data of the frame's chunk.
    EXPECT_EQ(AviU16(mBytes, ix00.data), 2u);
    EXPECT_EQ(mBytes[ix00.data + 3], 1u);
    EXPECT_EQ(AviU32(mBytes, ix00.data + 4), 4u);
    EXPECT_EQ(AviTagAt(mBytes, ix00.data + 8), "00db");
    // The base is a 64-bit file position, so 32-bit offsets are enough for the entries even far
    // into a large file.
    const uint64_t base = AviU64(mBytes, ix00.data + 12);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(base + AviU32(mBytes, ix00.data + 24 + 8 * i), movi->children[i].data) << i;
        EXPECT_EQ(AviU32(mBytes, ix00.data + 28 + 8 * i), 12u) << i;
    }
    // The super index: one entry naming the standard index's chunk.
    const cAviTestChunk* indx = strl->Child("indx");
    // The full room is reserved whatever the number of segments, because the header is written
    // before the movie and cannot grow later.
    ASSERT_EQ(indx->size, 24u + 2014u * 16u);
    EXPECT_EQ(AviU16(mBytes, indx->data), 4u);
    EXPECT_EQ(AviU32(mBytes, indx->data + 4), 1u);
    EXPECT_EQ(AviTagAt(mBytes, indx->data + 8), "00db");
    // The super index points at the chunk's header, 8 bytes before its data, and its size counts
    // those 8 bytes; the standard index above points at data instead.
    EXPECT_EQ(AviU64(mBytes, indx->data + 24), ix00.data - 8);
    EXPECT_EQ(AviU32(mBytes, indx->data + 32), ix00.size + 8);
    EXPECT_EQ(AviU32(mBytes, indx->data + 36), 4u);
    // The second entry starts at 24 + 16 = 40 and stays zero, as there is only one segment.
    EXPECT_EQ(AviU64(mBytes, indx->data + 40), 0u);
    // The plain index after the "movi": absolute offsets of the chunk headers, key frames.
    const cAviTestChunk* idx1 = avi.Child("idx1");
    ASSERT_NE(idx1, nullptr);
    ASSERT_EQ(idx1->size, 4u * 16u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(AviTagAt(mBytes, idx1->data + 16 * i), "00db");
        EXPECT_EQ(AviU32(mBytes, idx1->data + 16 * i + 4), 0x10u);
        EXPECT_EQ(AviU32(mBytes, idx1->data + 16 * i + 8), movi->children[i].data - 8);
        EXPECT_EQ(AviU32(mBytes, idx1->data + 16 * i + 12), 12u);
    }
}

TEST_F(AviSaverTest, SoundFollowsEveryFrameAndEndsWithOneSampleMore) {
    cCountingTestMixer mixer(48000, 123456);
    cAviTestSource source = AviSource(2, 2, 3, 25.0);
    source.source.mSoundMixer = &mixer;
    source.source.mSoundStart = 0.5;
    ASSERT_TRUE(Save(source, cSaverMode::kModeRGBA));
    const std::vector<cAviTestChunk> riffs = Read();
    ASSERT_EQ(riffs.size(), 1u);
    const cAviTestChunk* hdrl = riffs[0].Child("hdrl");
    EXPECT_EQ(AviU32(mBytes, hdrl->Child("avih")->data + 24), 2u);
    // Bytes per second: 16 bytes a frame at 25 frames, and 4 bytes a sample frame at 48000.
    EXPECT_EQ(AviU32(mBytes, hdrl->Child("avih")->data + 4), 400u + 192000u);
    const cAviTestChunk* sound = hdrl->Child("strl", 1);
    ASSERT_NE(sound, nullptr);
    const cAviTestChunk* strh = sound->Child("strh");
    EXPECT_EQ(AviTagAt(mBytes, strh->data), "auds");
    const struct {
        size_t offset;
        uint32_t value;
    } streamHeader[] = {{4, 0}, {20, 4}, {24, 192000}, {28, 0}, {32, 123456}, {36, 192000}, {40, 0}, {44, 4}};
    // Rate over scale is bytes a second over bytes a sample frame, 192000 / 4 = 48000. The length
    // at 32 is the 123456 given to the mixer, not the number of sample frames written.
    for (const auto& field : streamHeader)
        EXPECT_EQ(AviU32(mBytes, strh->data + field.offset), field.value) << "strh +" << field.offset;
    const cAviTestChunk* strf = sound->Child("strf");
    ASSERT_EQ(strf->size, 18u);
    EXPECT_EQ(std::vector<uint8_t>(mBytes.begin() + long(strf->data), mBytes.begin() + long(strf->data + 18)),
              (std::vector<uint8_t>{1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0, 0xEE, 2, 0, 4, 0, 16, 0, 0, 0}));

    const cAviTestChunk* movi = riffs[0].Child("movi");
    std::vector<std::string> order;
    std::vector<uint32_t> soundSizes;
    for (const cAviTestChunk& chunk : movi->children) {
        order.push_back(chunk.name);
        if (chunk.name == "01wb")
            soundSizes.push_back(chunk.size);
    }
    // One sound piece follows each frame, one more comes after the last frame, and the indexes
    // close the list.
    EXPECT_EQ(order,
              (std::vector<std::string>{"00db", "01wb", "00db", "01wb", "00db", "01wb", "01wb", "ix00", "ix01"}));
    // One frame lasts 48000 / 25 = 1920 sample frames of 4 bytes; the closing piece has 1921.
    EXPECT_EQ(soundSizes, (std::vector<uint32_t>{1920 * 4, 1920 * 4, 1920 * 4, 1921 * 4}));
    // The sound starts half a second into the mixer and runs on without a gap.
    const cAviTestChunk& secondPiece = movi->children[3];
    // The mixer's samples count up with their position, so a value tells where it was read: 0.5 s
    // * 48000 = 24000, and the next piece starts 1920 later. Both fit in 16 bits.
    EXPECT_EQ(AviU16(mBytes, movi->children[1].data), 24000u);
    EXPECT_EQ(AviU16(mBytes, secondPiece.data), 24000u + 1920u);
    // The sound's super index counts sample frames.
    const cAviTestChunk* indx = sound->Child("indx");
    EXPECT_EQ(AviTagAt(mBytes, indx->data + 8), "01wb");
    EXPECT_EQ(AviU32(mBytes, indx->data + 4), 1u);
    EXPECT_EQ(AviU32(mBytes, indx->data + 36), 3u * 1920u + 1921u);
    // The plain index lists the three frames and the four sound pieces.
    EXPECT_EQ(riffs[0].Child("idx1")->size, 7u * 16u);
}

TEST_F(AviSaverTest, EachModeStoresThePixelsAsItsLayoutSays) {
    const int32_t width = 3, height = 2;
    const auto pixel = [](int32_t x, int32_t y) { return AviTestPixel(0, x, y); };
    // Undoes the premultiplying from the stored value, with its rounding: 37 at alpha 128 is
    // stored as 18 and comes back as 18 * 255 / 128 = 35, not 37. Alpha 0 is handled first to
    // avoid a division by zero.
    const auto straight = [](uint8_t c, uint8_t a) { return uint8_t(a == 0 ? 0 : a == 255 ? c : c * 255 / a); };
    // Expected bytes of frame 0 by Mode (and the Alpha option of Mode 4).
    std::vector<uint8_t> rgb, premultiplied, unmultiplied, yuy2;
    for (int32_t r = 0; r < height; ++r) {
        // RGB and RGBA frames are stored from the bottom row up, so the first stored row is y = 1.
        const int32_t y = height - 1 - r;
        for (int32_t x = 0; x < width; ++x) {
            const cRGBAPixel p = pixel(x, y);
            rgb.insert(rgb.end(), {p.b, p.g, p.r});
            premultiplied.insert(premultiplied.end(), {p.b, p.g, p.r, p.a});
            if (p.a == 0)
                unmultiplied.insert(unmultiplied.end(), {0, 0, 0, 0});
            else
                unmultiplied.insert(unmultiplied.end(),
                                    {straight(p.b, p.a), straight(p.g, p.a), straight(p.r, p.a), p.a});
        }
        rgb.resize(rgb.size() + 3, 0); // 9 bytes padded to 12
    }
    // YUY2 rows run from the top down, unlike the two layouts above.
    for (int32_t y = 0; y < height; ++y) {
        const cRGBAPixel p = pixel(0, y), q = pixel(1, y);
        // Two pixels share four bytes: brightness of the left, first colour difference, brightness
        // of the right, second colour difference. Both differences come from the left pixel alone.
        // The sums are scaled by 4096 and the constants include half of that for rounding: black
        // gives 67584 >> 12 = 16 and 526336 >> 12 = 128.
        yuy2.push_back(uint8_t((1051 * p.r + 2064 * p.g + 401 * p.b + 67584) >> 12));
        yuy2.push_back(uint8_t((1799 * p.b - 1191 * p.g - 607 * p.r + 526336) >> 12));
        yuy2.push_back(uint8_t((1051 * q.r + 2064 * q.g + 401 * q.b + 67584) >> 12));
        yuy2.push_back(uint8_t((1799 * p.r - 1506 * p.g - 295 * p.b + 526336) >> 12));
        yuy2.insert(yuy2.end(), 4, 0); // the odd last pixel and the padding to 8 bytes
    }
    const struct {
        int32_t mode;
        int32_t alpha;
        uint16_t bits;
        const char* compression;
        const std::vector<uint8_t>& frame;
    } cases[] = {
        {cSaverMode::kModeRGB, 1, 24, "\0\0\0\0", rgb},
        {cSaverMode::kModeRGBA, 1, 32, "\0\0\0\0", premultiplied},
        {cSaverMode::kModeRGBA, 2, 32, "\0\0\0\0", unmultiplied},
        {cSaverMode::kModeYUY2, 1, 16, "YUY2", yuy2},
    };
    // Each case saves to the same path, so it also replaces the movie of the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " alpha " << c.alpha);
        cAviTestSource source = AviSource(width, height, 2, 30.0);
        ASSERT_TRUE(Save(source, c.mode, c.alpha));
        const std::vector<cAviTestChunk> riffs = Read();
        const cAviTestChunk* strf = riffs[0].Child("hdrl")->Child("strl")->Child("strf");
        EXPECT_EQ(AviU16(mBytes, strf->data + 14), c.bits);
        EXPECT_EQ(std::memcmp(&mBytes[strf->data + 16], c.compression, 4), 0);
        EXPECT_EQ(AviU32(mBytes, strf->data + 20), c.frame.size());
        const std::vector<std::vector<uint8_t>> frames = Frames(riffs);
        ASSERT_EQ(frames.size(), 2u);
        // Only frame 0 is compared, as the expected bytes were built for index 0.
        EXPECT_EQ(frames[0], c.frame);
        // Quality -1 outside Motion-JPEG.
        EXPECT_EQ(AviU32(mBytes, riffs[0].Child("hdrl")->Child("strl")->Child("strh")->data + 40), 0xFFFFFFFFu);
    }

    // Motion-JPEG: each frame one picture of the mode's quality, odd sizes padded.
    cAviTestSource source = AviSource(32, 16, 2, 30.0);
    ASSERT_TRUE(Save(source, cSaverMode::kModeMJPEG));
    const std::vector<cAviTestChunk> riffs = Read();
    const cAviTestChunk* strl = riffs[0].Child("hdrl")->Child("strl");
    EXPECT_EQ(std::memcmp(&mBytes[strl->Child("strf")->data + 16], "MJPG", 4), 0);
    EXPECT_EQ(AviU32(mBytes, strl->Child("strh")->data + 40), 70u);
    const std::vector<std::vector<uint8_t>> frames = Frames(riffs);
    ASSERT_EQ(frames.size(), 2u);
    cRGBABlock decoded(32, 16);
    // The chunk's size has to be the picture's own length, without the pad byte, since exactly
    // those bytes go to the decoder.
    ASSERT_TRUE(DecodeJpegFromMemory(frames[1].data(), frames[1].size(), &decoded));
    EXPECT_EQ(frames[1][0], 0xFF);
    EXPECT_EQ(frames[1][1], 0xD8);
}

TEST_F(AviSaverTest, AStoppedMovieIsFinishedWithTheFramesWritten) {
    // A frame the source cannot deliver ends the movie there.
    cAviTestSource broken = AviSource(4, 4, 6, 24.0);
    // Frames 0 and 1 are delivered and frame 2 is refused, so two frames must be in the file and
    // in both of its indexes.
    broken.failFrom = 2;
    EXPECT_FALSE(Save(broken, cSaverMode::kModeRGB));
    std::vector<cAviTestChunk> riffs = Read();
    ASSERT_EQ(riffs.size(), 1u);
    EXPECT_EQ(riffs[0].Child("movi")->Count("00db"), 2);
    EXPECT_EQ(riffs[0].Child("movi")->children.back().name, "ix00");
    EXPECT_EQ(AviU32(mBytes, riffs[0].Child("hdrl")->Child("strl")->Child("indx")->data + 36), 2u);
    EXPECT_EQ(riffs[0].Child("idx1")->size, 2u * 16u);

    // The stop of the progress bar.
    nBase::nUserInteraction::SetProgressBarFactory(
        []() -> nBase::nUserInteraction::cProgressBarInterface* { return new cAviStoppingBar; });
    // The bar answers with a stop from position 4 on; by then three of the six frames are in the
    // file.
    gAviStopAt = 4;
    cAviTestSource stopped = AviSource(4, 4, 6, 24.0);
    EXPECT_FALSE(Save(stopped, cSaverMode::kModeYUY2));
    // The second movie took the place of the first at the same path, so the file has to be read
    // again.
    riffs = Read();
    EXPECT_EQ(riffs[0].Child("movi")->Count("00db"), 3);

    // No file where the folder does not exist.
    std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdAVIBasic));
    saver->SetOutputPath(MultiByteToWString((mFolder / "missing/movie.avi").c_str(), 1));
    cAviTestSource source = AviSource(4, 4, 2, 24.0);
    EXPECT_FALSE(saver->SaveAnimation(&source.source));
    // The file is made before the first frame is fetched, so a failure there leaves the source
    // untouched.
    EXPECT_TRUE(source.asked.empty());
    cRGBABlock image(4, 4);
    EXPECT_FALSE(saver->SaveImage(image, 1.0));
    EXPECT_TRUE(saver->IsMovie());
    EXPECT_TRUE(saver->SupportsSound());
    EXPECT_TRUE(SaverHasWriter(kSaverIdAVIBasic));
}

TEST(AviSaverSegments, EndJustUnderOneGibibyteLessOneFrame) {
    // The limit is 2^30 - 65536 = 1073676288 less one frame of 4 bytes a pixel, whatever the mode
    // stores.
    EXPECT_EQ(cSaverAVIBasic::SegmentLimit(1, 1), 1073676288 - 4);
    EXPECT_EQ(cSaverAVIBasic::SegmentLimit(4096, 4096), 1073676288 - 4 * 4096 * 4096);
    // A frame of 16384 by 16384 takes 2^30 bytes, more than the whole limit; the result would be
    // -65536 and is held at 0.
    EXPECT_EQ(cSaverAVIBasic::SegmentLimit(16384, 16384), 0);
}

TEST(AviSaverRegistry, TheInternalWriterIsListedUnderItsId) {
    bool listed = false;
    for (const cSaverInfo* info : GetSaverInfoList())
        listed = listed || (info->mId == kSaverIdAVIBasic && info->mName == cWString(u"AVI (Internal)"));
    // Called once the loop is done, as the loop reads the entries through pointers; the result is
    // kept in listed.
    ResetSaverInfoList();
    EXPECT_TRUE(listed);
    const cSaverMode& options = GetBuiltinSaverOptions(kSaverIdAVIBasic);
    // 0xC6 is 2 + 4 + 64 + 128, the bits of the RGB, RGBA, YUY2 and Motion-JPEG modes. The mask
    // lets other modes be allowed without failing the test.
    EXPECT_EQ(options.GetAllowedModes() & 0xC6, 0xC6);
}

} // namespace
