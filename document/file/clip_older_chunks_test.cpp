/*
 * Builds clip content streams by hand in memory, reads them with ReadClipContent and checks what
 * the reader makes of chunks left by older writers. cHandMadeStream appends chunks to one buffer
 * in call order, so a test adds layers before the chunks that refer to them and then passes the
 * stream to the fixture's Read. The fixture installs one recording object as both the clip file
 * hooks and the playback hooks, so requests for sounds, movie layers and movie backgrounds end up
 * in vectors the tests inspect. Warnings reach a global list through a plain function. Clips that
 * were read stay open until TearDown closes them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/file/clip_content.h"
#include "document/file/clip_file_hooks.h"
#include "document/file/internal/clip_read_state.h"
#include "document/internal/clip_stream_test_support.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "sound/sound_data.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"

namespace {

// Writes the value high byte first over four bytes that must already exist; nothing checks the
// offset against the record's size. Set32(record, 36, 2) leaves 0, 0, 0, 2 at offsets 36 to 39.
void Set32(tBytes& record, size_t offset, uint32_t value) {
    record[offset] = uint8_t(value >> 24);
    record[offset + 1] = uint8_t(value >> 16);
    record[offset + 2] = uint8_t(value >> 8);
    record[offset + 3] = uint8_t(value);
}

void Set16(tBytes& record, size_t offset, uint16_t value) {
    record[offset] = uint8_t(value >> 8);
    record[offset + 1] = uint8_t(value);
}

// Copies the characters without a terminating zero. The callers' records start zero-filled, so the
// byte after the text ends it as long as some room is left.
void SetText(tBytes& record, size_t offset, const std::string& text) {
    std::memcpy(record.data() + offset, text.data(), text.size());
}

// A clip content stream put together chunk by chunk, as older writers left them.
class cHandMadeStream {
public:
    // "FORM", "CRVP", "DGBL" and "DLOC" of a width x height clip.
    cHandMadeStream(int32_t width, int32_t height) : mWidth(width), mHeight(height) {
        // The size after "FORM" stays 0, since the later methods just append; the tests expect the
        // reader to find the chunks all the same.
        PutText(mBytes, "FORM");
        Put32(mBytes, 0);
        PutText(mBytes, "CRVP");
        tBytes global;
        Put16(global, 640);
        Put16(global, 480);
        Put16(global, 1);
        global.push_back(128);
        global.push_back(128);
        Chunk("DGBL", global);
        tBytes location;
        // Both dimensions are cut to 16 bits here, while Layer builds its rows from the full
        // values, so they must stay below 65536.
        Put16(location, uint16_t(width));
        Put16(location, uint16_t(height));
        Put32(location, 0);
        Chunk("DLOC", location);
    }

    // The chunk with the size of its payload and a pad byte when that is odd.
    void Chunk(const char* id, const tBytes& payload) { ChunkWithSize(id, uint32_t(payload.size()), payload); }
    // The chunk with a size field that need not match the payload (no pad byte is added).
    void ChunkWithSize(const char* id, uint32_t size, const tBytes& payload) {
        PutText(mBytes, id);
        Put32(mBytes, size);
        mBytes.insert(mBytes.end(), payload.begin(), payload.end());
        // The pad byte is not counted in the size field: a 5-byte name is written with size 5 and
        // takes 6 bytes. With a deliberately different size the stream ends exactly where the
        // payload does.
        if (payload.size() % 2 != 0 && size == payload.size()) {
            mBytes.push_back(0);
        }
    }

    // A Sequence layer of one frame [first, first] whose image is one colour ("LRHD" and a run-length body, each row
    // one repeat packet).
    void Layer(cRGBAPixel pixel, int32_t first = 0) {
        Chunk("LRHD", Header(first, first, 1));
        tBytes body;
        for (int32_t y = 0; y < mHeight; ++y) {
            // A negative count byte n repeats the next pixel 1 - n times: for width 4 it is -3,
            // stored as 0xFD. It has to fit a signed byte, which limits the width this helper can
            // code.
            body.push_back(uint8_t(int8_t(1 - mWidth)));
            body.insert(body.end(), {pixel.b, pixel.g, pixel.r, pixel.a});
        }
        Chunk("DBOD", body);
    }

    // A 104-byte layer header.
    static tBytes Header(int32_t first, int32_t last, int32_t count) {
        // Numbers sit high byte first: first frame at 4, last frame at 8, image count at 12. The
        // rest stays zero, and a test can overwrite further fields before passing the header to
        // Chunk.
        tBytes header(104, 0);
        Set32(header, 0, 1);
        Set32(header, 4, uint32_t(first));
        Set32(header, 8, uint32_t(last));
        Set32(header, 12, uint32_t(count));
        Set32(header, 16, 255);
        return header;
    }

    // Reads the stream with the real reader; searchFolders: null or three lists.
    cMultiProject* Read(cFilePathList* searchFolders = nullptr) const {
        // The file object lives only for this call, so the returned clip must not depend on it.
        // The result can be null.
        cFileMemory file(mBytes.data(), int64_t(mBytes.size()));
        return ReadClipContent(file, searchFolders, nullptr);
    }

    const tBytes& Bytes() const { return mBytes; }

private:
    int32_t mWidth;
    int32_t mHeight;
    tBytes mBytes;
};

// A delta packet stream: one repeat packet of `count` equal pixels, which crosses row ends when count is wider than
// the clip.
tBytes RepeatDelta(int32_t count, cRGBAPixel pixel) {
    // Count 8 gives the byte -7 (0xF9), count 7 gives -6 (0xFA). On a 4 x 2 clip 8 pixels cover
    // the whole image in a single packet.
    return {uint8_t(int8_t(1 - count)), pixel.b, pixel.g, pixel.r, pixel.a};
}

// XOR is its own inverse, so applying one delta twice restores the start, and a zero alpha in the
// delta leaves the image's alpha as it was.
cRGBAPixel Xor(cRGBAPixel a, cRGBAPixel b) {
    return {uint8_t(a.b ^ b.b), uint8_t(a.g ^ b.g), uint8_t(a.r ^ b.r), uint8_t(a.a ^ b.a)};
}

// The recorders of the subsystems the older chunks reach.
class cRecordingHooks : public nClipFile::cClipFileHooks, public nPlayback::cPlaybackHooks {
public:
    struct cMovieLayer {
        std::string path;
        int32_t mode;
        bool flagged;
        int32_t first;
        int32_t count;
        int32_t sizeFlags;
        int32_t value;
    };
    // Also holds the expected values in the movie background test, where the path is left empty
    // and compared separately.
    struct cBackground {
        std::string path;
        int32_t mode;
        bool flagged;
        int32_t start;
        int32_t count;
    };

    // Three seconds of silence at 100 frames per second.
    static nSound::cDataCache* NewSound() {
        // 600 samples are 300 frames of two channels; at 100 frames per second that is the 3.0
        // seconds the sound test expects as the end of the fade-out.
        const std::vector<int16_t> frames(600, 0);
        return new nSound::cDataCache(cFilePath(cWString(u"/sound/voice.wav")), frames.data(),
                                      nSound::kChannelLayoutStereo, 2, 16, 100, 300);
    }

    // The returned pointer is the address of soundToken, which GetSoundDataCache recognises. It
    // points to an int and must not be dereferenced as a sound source.
    nSound::cSoundSource* LoadSoundFile(const cFilePath& path) override {
        soundPaths.emplace_back(path.GetNarrowText());
        return reinterpret_cast<nSound::cSoundSource*>(&soundToken);
    }
    nSound::cDataCache* GetSoundDataCache(nSound::cSoundSource* source, bool force) override {
        (void)force;
        return source == reinterpret_cast<nSound::cSoundSource*>(&soundToken) ? NewSound() : nullptr;
    }
    void LoadMovieBackground(cMultiProject* clip, const cFilePath& path, int32_t mode, bool flagged, int32_t start,
                             int32_t count) override {
        (void)clip;
        backgrounds.push_back({path.GetNarrowText(), mode, flagged, start, count});
    }
    cLayer* CreateMovieLayer(cMultiProject* clip, const cFilePath& path, int32_t mode, bool flagged, int32_t first,
                             int32_t count, int32_t sizeFlags, int32_t value) override {
        // The arguments are kept as the reader passed them. The layer's range is inclusive: first
        // 2 and count 4 give frames 2 to 5. The layer is not linked into the clip here; the movie
        // layer test expects to find it there afterwards, as the last one.
        movieLayers.push_back({path.GetNarrowText(), mode, flagged, first, count, sizeFlags, value});
        auto* layer = new cLayer(clip, clip->mWidth, clip->mHeight, cLayer::kTypeImage);
        layer->mFirstFrame = first;
        layer->mLastFrame = first + count - 1;
        return layer;
    }

    int soundToken = 0;
    std::vector<std::string> soundPaths;
    std::vector<cBackground> backgrounds;
    std::vector<cMovieLayer> movieLayers;
};

// Global because the warning hook is a plain function without access to the fixture. SetUp empties
// it before each test, and a loop that checks it per case has to empty it itself.
std::vector<std::string> gOlderWarnings;

void RecordOlderWarning(const cWString& message, const cWString&) {
    gOlderWarnings.emplace_back(cNarrowText(message).Data());
}

// The strings are static because the function returns a reference. Two identifiers get a
// recognisable text, which lets the tests compare whole warnings; other identifiers share one
// string.
const cWString& OlderChunkTexts(uint32_t identifier) {
    static const cWString damaged(u"damaged");
    static const cWString missing(u"missing movie");
    static const cWString none;
    return identifier == 2350 ? damaged : identifier == 25400 ? missing : none;
}

class OlderClipChunks : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here skips the test body, while TearDown still runs, with an empty
        // mClips.
        ASSERT_TRUE(mDiskMap.IsOpen());
        ASSERT_FALSE(mFolder.Path().empty());
        gOlderWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(&RecordOlderWarning);
        nBase::nUserInteraction::SetLocalizedTextHook(&OlderChunkTexts);
        nClipFile::InstallHooks(&mHooks);
        nPlayback::InstallHooks(&mHooks);
        const cFilePath folder(MultiByteToWString(mFolder.Path().c_str(), 1));
        // The three lists get the same folder, so a test cannot tell which of them led the reader
        // to a file.
        for (cFilePathList& list : mSearchFolders) {
            list.AddUnique(folder);
        }
    }
    void TearDown() override {
        // Clips go first, while the hooks are still installed. The hooks are then reset because
        // mHooks is destroyed with the fixture and must not stay reachable through the installed
        // pointers.
        for (cMultiProject* clip : mClips) {
            cMultiProject::Close(clip);
        }
        nClipFile::InstallHooks(nullptr);
        nPlayback::InstallHooks(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
    }

    cMultiProject* Read(const cHandMadeStream& stream) {
        cMultiProject* clip = stream.Read(mSearchFolders);
        // A null result is handed on but not kept, so mClips holds nothing but clips that TearDown
        // has to close.
        if (clip != nullptr) {
            mClips.push_back(clip);
        }
        return clip;
    }

    // A 2088-byte file record with the path at `offset`.
    static tBytes FileRecord(size_t offset, const std::string& path) {
        // The path must fit between the offset and 2088. The tests put it at 80 for "ROBD" and at
        // 40 for "AUDF" and "LRBG", and fill number fields in front of it with Set32.
        tBytes record(2088, 0);
        SetText(record, offset, path);
        return record;
    }

    // Declared first and therefore destroyed last, after TearDown has closed the clips and the
    // other members are gone.
    cScopedDiskMap mDiskMap;
    cTempFolder mFolder;
    cFilePathList mSearchFolders[3];
    cRecordingHooks mHooks;
    std::vector<cMultiProject*> mClips;
};

cRGBAPixel ImageAt(const cLayer& layer, int32_t frame, int32_t x, int32_t y) {
    cRGBABlock image(layer.mWidth, layer.mHeight);
    layer.GetImage(image, frame);
    return image.At(x, y);
}

TEST_F(OlderClipChunks, DeltaFramesAppendTheLastFrameXorTheDecodedPixels) {
    // Byte by byte, frame 1 becomes 11 22 33 FF. In frame 2 the first pixel is 01 22 33 FF (11 xor
    // 10), and the others return to the base 10 20 30 FF because the same delta is applied a
    // second time.
    const cRGBAPixel base{0x10, 0x20, 0x30, 0xFF};
    const cRGBAPixel first{0x01, 0x02, 0x03, 0x00};
    const cRGBAPixel second{0x10, 0x00, 0x00, 0x00};
    cHandMadeStream stream(4, 2);
    stream.Layer(base);
    // The first delta is one packet over both rows; the second a literal packet for the first pixel and a repeat
    // packet for the other seven, crossing the row end.
    stream.Chunk("LDLT", RepeatDelta(8, first));
    tBytes mixed = {0x00, second.b, second.g, second.r, second.a};
    // One literal pixel and seven repeated ones make exactly the 8 pixels of a 4 x 2 image.
    const tBytes rest = RepeatDelta(7, first);
    mixed.insert(mixed.end(), rest.begin(), rest.end());
    stream.Chunk("LDLT", mixed);
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->mLayerCount, 1);
    const cLayer& layer = *clip->FirstLayer();
    EXPECT_EQ(layer.mType, cLayer::kTypeSequence);
    // The header announced one image at frame 0; each of the two deltas adds a frame.
    ASSERT_EQ(layer.mLastFrame, 2);
    const cRGBAPixel afterFirst = Xor(base, first);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(ImageAt(layer, 0, x, y), base);
            EXPECT_EQ(ImageAt(layer, 1, x, y), afterFirst);
            const cRGBAPixel delta = x == 0 && y == 0 ? second : first;
            EXPECT_EQ(ImageAt(layer, 2, x, y), Xor(afterFirst, delta)) << x << "," << y;
        }
    }
    EXPECT_TRUE(gOlderWarnings.empty());
}

TEST_F(OlderClipChunks, DeltaFrameShorterThanItsSizeEndsReadingWithAnError) {
    cHandMadeStream stream(4, 2);
    stream.Layer({1, 2, 3, 0xFF});
    stream.Chunk("LDLT", RepeatDelta(8, {1, 1, 1, 0}));
    // The size field claims 400 bytes, but just the 5 of one packet follow before the stream ends.
    stream.ChunkWithSize("LDLT", 400, RepeatDelta(8, {1, 1, 1, 0}));
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    // The clip and the complete first delta survive: frames 0 and 1 remain and nothing is added
    // for the cut one.
    EXPECT_EQ(clip->FirstLayer()->mLastFrame, 1);
    ASSERT_EQ(gOlderWarnings.size(), 1u);
    EXPECT_EQ(gOlderWarnings[0], "damaged (2622)");
}

TEST_F(OlderClipChunks, MixerRecordChoosesTheCurrentLayerAndBackground) {
    // The expected position follows from a, b and c. With a = 1 a nonzero b gives layer 1, so 5
    // counts like 1. With a = 2 the position is how many of b and c are nonzero, 2 for {2, 1, 1}.
    // With a = 0 both are ignored. The case a = 3 needs the fourth layer to exist.
    struct {
        int32_t a, b, c;
        int32_t position;
    } const cases[] = {
        {1, 0, 0, 0}, {1, 5, 0, 1}, {2, 1, 1, 2}, {2, 1, 0, 1}, {2, 0, 1, 1}, {2, 0, 0, 0}, {0, 1, 1, 0}, {3, 0, 0, 3},
    };
    for (const auto& entry : cases) {
        tBytes record(64, 0);
        Set32(record, 36, uint32_t(entry.a));
        Set32(record, 40, uint32_t(entry.b));
        Set32(record, 44, uint32_t(entry.c));
        Set32(record, 52, 4);
        record[56] = 0x40; // red, green, blue, alpha
        record[57] = 0x50;
        record[58] = 0x60;
        record[59] = 0xF0;
        cHandMadeStream stream(4, 2);
        for (uint8_t i = 0; i < 4; ++i) {
            stream.Layer({i, i, i, 0xFF});
        }
        stream.Chunk("BGMD", {0, 0, 0, 0x10});
        stream.Chunk("MIXR", record);
        cMultiProject* clip = Read(stream);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(cMultiProject::GetLayerIndex(clip, clip->mCurrentLayer), entry.position)
            << entry.a << " " << entry.b << " " << entry.c;
        // Mode 4 of older files is the plain colour; colour 1 is stored as blue, green, red, alpha.
        EXPECT_EQ(clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask, cMultiProject::kBackgroundPlain);
        // The record's 40 50 60 F0 becomes, from the high byte down, alpha F0, red 40, green 50
        // and blue 60.
        EXPECT_EQ(clip->mBackgroundColor1, 0xF0405060u);
    }
}

TEST_F(OlderClipChunks, RecordsReadNoFurtherThanTheirChunk) {
    // Each record is shorter or longer than the reader keeps; the "BGP2" after it must still be found.
    struct {
        const char* id;
        uint32_t size;
    } const cases[] = {
        {"MIXR", 10}, {"MIXR", 200},  {"AUDF", 12}, {"AUDF", 3000}, {"LRBG", 20},
        {"ROBD", 4},  {"ROBD", 2500}, {"SDAN", 2},  {"XSSR", 6},
    };
    for (const auto& entry : cases) {
        cHandMadeStream stream(4, 2);
        // The sizes fall on both sides of the full records: "AUDF" and "ROBD", 2088 bytes
        // elsewhere, come as 12, 3000, 4 and 2500. "SDAN" with 2 bytes is too short for its count,
        // and "XSSR" with 6 ends inside its name length. The sizes are even, so no pad byte is
        // involved.
        stream.Chunk(entry.id, tBytes(entry.size, 0));
        stream.Chunk("BGP2", {0x11, 0x22, 0x33, 0x44});
        cMultiProject* clip = Read(stream);
        ASSERT_NE(clip, nullptr) << entry.id;
        // The fourth stored byte is the high one: 11 22 33 44 reads as 0x44112233. If a record
        // took too many or too few bytes, the next identifier would be read from the wrong place
        // and this colour would not arrive.
        EXPECT_EQ(clip->mBackgroundColor2, 0x44112233u) << entry.id << " " << entry.size;
    }
}

TEST_F(OlderClipChunks, ExposureSheetSourcesOfLayerKindOnly) {
    cHandMadeStream stream(4, 2);
    stream.Layer({1, 1, 1, 0xFF});
    stream.Layer({2, 2, 2, 0xFF});
    // Lays out a number, the name length, the name, the kind and a zero-based layer position. The
    // pad byte belongs to the payload here: "Ink" gives 4 + 4 + 3 + 4 + 4 = 19 bytes, padded to 20
    // and counted as 20 in the size field, so Chunk adds none.
    auto source = [](const std::string& name, int32_t kind, int32_t position) {
        tBytes payload;
        Put32(payload, 77);
        Put32(payload, uint32_t(name.size()));
        PutText(payload, name);
        Put32(payload, uint32_t(kind));
        Put32(payload, uint32_t(position));
        if (name.size() % 2 != 0) {
            payload.push_back(0);
        }
        return payload;
    };
    stream.Chunk("XSSR", source("Ink", 1, 1));
    stream.Chunk("XSSR", source("Elsewhere", 2, 0));
    stream.Chunk("XSSR", source("Even", 1, 0));
    // A name length beyond the chunk adds nothing.
    tBytes damaged;
    Put32(damaged, 0);
    // Besides exceeding the 10-byte payload, this length is close to the largest signed 32-bit
    // number: adding 16 to it would already overflow.
    Put32(damaged, 0x7FFFFFF0);
    PutText(damaged, "Ab");
    stream.Chunk("XSSR", damaged);
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    const cLayer* first = cMultiProject::GetLayerAt(clip, 0);
    const cLayer* second = cMultiProject::GetLayerAt(clip, 1);
    std::vector<std::pair<std::string, int32_t>> layerSources;
    // Sources of other types are passed over, so the list may hold more than the two expected
    // ones. What counts is that layer sources keep stream order and that positions were turned
    // into layer ids.
    for (const cXSheetSource& entry : clip->mXSheetSources) {
        if (entry.mType == cXSheetSource::kTypeLayer) {
            layerSources.emplace_back(cNarrowText(entry.mName).Data(), entry.mLayerId);
        }
    }
    const std::vector<std::pair<std::string, int32_t>> expected = {{"Ink", second->mId}, {"Even", first->mId}};
    EXPECT_EQ(layerSources, expected);
}

TEST_F(OlderClipChunks, SoundAnnotationsAreKeyedBySecondsAndReplaced) {
    tBytes payload;
    Put32(payload, 3);
    // Entries follow each other without padding, even after the three letters of "Hey". The
    // payload is 4 + 10 + 11 + 12 = 37 bytes, so Chunk adds one pad byte at its end.
    for (const auto& [frame, text] :
         std::vector<std::pair<int32_t, std::string>>{{48, "Go"}, {12, "Hey"}, {48, "Stop"}}) {
        Put32(payload, uint32_t(frame));
        Put32(payload, uint32_t(text.size()));
        PutText(payload, text);
    }
    cHandMadeStream stream(4, 2);
    stream.Chunk("SDAN", payload);
    // A count beyond what the chunk holds stops at the chunk's end.
    tBytes damaged;
    Put32(damaged, 1000);
    Put32(damaged, 24);
    // The first entry claims 200 characters and holds 3. It must not be added at 24 / 24 = 1.0
    // second, which the count of 2 below confirms.
    Put32(damaged, 200);
    PutText(damaged, "cut");
    stream.Chunk("SDAN", damaged);
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    const nSound::cTrackMixer& mixer = *clip->mAudioMixer;
    EXPECT_EQ(mixer.GetAnnotations().Count(), 2);
    // A clip read from a clip file has no document: 24 frames per second.
    ASSERT_NE(mixer.GetAnnotations().Find(2.0), nullptr);
    // Frame 48 is 48 / 24 = 2.0 seconds and frame 12 is 0.5. The later entry for frame 48 replaced
    // "Go".
    EXPECT_EQ(std::string(cNarrowText(mixer.GetAnnotations().Find(2.0)->Value()).Data()), "Stop");
    ASSERT_NE(mixer.GetAnnotations().Find(0.5), nullptr);
    EXPECT_EQ(std::string(cNarrowText(mixer.GetAnnotations().Find(0.5)->Value()).Data()), "Hey");
}

// The cases amount to this: the last part of the stored path, after either kind of slash, is
// looked up directly in the search folders. "inner/secret.avi" fails although that file exists
// below a search folder, and "../take.avi" succeeds through its name alone. A path ending in ".."
// names no file and is reported as missing.
TEST_F(OlderClipChunks, StoredPathsResolveOnlyInsideTheSearchFolders) {
    ASSERT_TRUE(WriteTestFile(mFolder / "take.avi", "movie"));
    ASSERT_TRUE(MakeTestFolder(mFolder / "inner"));
    ASSERT_TRUE(WriteTestFile(mFolder / "inner/secret.avi", "other"));
    const std::string found = mFolder / "take.avi";
    struct {
        std::string stored;
        bool found;
    } const cases[] = {
        {"take.avi", true},
        {"C:\\Movies\\take.avi", true},
        {"/somewhere/else/take.avi", true},
        {"../take.avi", true},
        {"secret.avi", false},
        {"inner/secret.avi", false},
        {mFolder / "inner/secret.avi", false},
        {"inner/..", false},
        {"..", false},
        {"", false},
    };
    for (const auto& entry : cases) {
        // The hooks and the warning list outlive one case, so both are emptied to count just this
        // read.
        mHooks.movieLayers.clear();
        gOlderWarnings.clear();
        cHandMadeStream stream(4, 2);
        stream.Chunk("ROBD", FileRecord(80, entry.stored));
        ASSERT_NE(Read(stream), nullptr);
        if (entry.found) {
            ASSERT_EQ(mHooks.movieLayers.size(), 1u) << entry.stored;
            EXPECT_EQ(mHooks.movieLayers[0].path, found);
            EXPECT_TRUE(gOlderWarnings.empty());
        } else {
            EXPECT_TRUE(mHooks.movieLayers.empty()) << entry.stored;
            ASSERT_EQ(gOlderWarnings.size(), 1u) << entry.stored;
            // The warning shows the path as stored, not the shortened name that was searched for.
            EXPECT_EQ(gOlderWarnings[0], "missing movie\n" + entry.stored);
        }
    }
}

// The name and header chunks come without an image body here; they wait until "ROBD" creates a
// layer and then apply to it.
TEST_F(OlderClipChunks, MovieLayerTakesThePendingNameAndHeaderAndGoesLast) {
    ASSERT_TRUE(WriteTestFile(mFolder / "walk.avi", "movie"));
    cHandMadeStream stream(4, 2);
    stream.Layer({5, 5, 5, 0xFF});
    tBytes name;
    PutText(name, "Walk");
    name.push_back(0);
    stream.Chunk("LNAM", name);
    tBytes header = cHandMadeStream::Header(10, 10, 0);
    Set32(header, 28, cLayer::kFlagLocked | cLayer::kFlagHidden);
    Set16(header, 44, uint16_t(cLayer::kBehaviourPingPong));
    Set16(header, 46, 1);
    Set16(header, 52, uint16_t(cLayer::kBehaviourHold));
    stream.Chunk("LRHD", header);
    tBytes record = FileRecord(80, "D:\\clips\\walk.avi");
    // Offsets 0 and 4 hold the first and last frame, so 2 and 5 mean 5 - 2 + 1 = 4 frames.
    Set32(record, 0, 2);
    Set32(record, 4, 5);
    Set32(record, 8, 7); // two low bits 3: mode 0 with the flag
    Set32(record, 12, 9);
    Set32(record, 16, 11);
    stream.Chunk("ROBD", record);
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(mHooks.movieLayers.size(), 1u);
    const auto& made = mHooks.movieLayers[0];
    EXPECT_EQ(made.mode, 0);
    EXPECT_TRUE(made.flagged);
    EXPECT_EQ(made.first, 2);
    EXPECT_EQ(made.count, 4);
    EXPECT_EQ(made.sizeFlags, 9);
    EXPECT_EQ(made.value, 11);
    ASSERT_EQ(clip->mLayerCount, 2);
    const cLayer* layer = clip->LastLayer();
    EXPECT_EQ(std::string(cNarrowText(layer->mName).Data()), "Walk");
    // The hook made the layer span 2 to 5; the header's first frame 10 moves it to 12 to 15.
    EXPECT_EQ(layer->mFirstFrame, 12);
    EXPECT_EQ(layer->mLastFrame, 15);
    EXPECT_EQ(layer->mFlags, cLayer::kFlagLocked | cLayer::kFlagHidden);
    EXPECT_EQ(layer->mPostBehaviour, cLayer::kBehaviourPingPong);
    EXPECT_EQ(layer->mPreBehaviour, cLayer::kBehaviourHold);
    EXPECT_EQ(layer->mSmall, 1);
}

TEST_F(OlderClipChunks, SoundFileBecomesATrackOfTheClipsMixer) {
    ASSERT_TRUE(WriteTestFile(mFolder / "voice.wav", "RIFF"));
    cHandMadeStream stream(4, 2);
    stream.Chunk("AUDF", FileRecord(40, "C:\\audio\\voice.wav"));
    // No such file exists in the folder: the hook is not called for it and no track is added, so
    // the checks below see one path and one track.
    stream.Chunk("AUDF", FileRecord(40, "gone.wav"));
    cMultiProject* clip = Read(stream);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(mHooks.soundPaths, std::vector<std::string>{mFolder / "voice.wav"});
    ASSERT_EQ(clip->mAudioMixer->CountTracks(), 1);
    const auto* track = dynamic_cast<const nSound::cTrackSimple*>(clip->mAudioMixer->GetTrack(0));
    ASSERT_NE(track, nullptr);
    ASSERT_NE(track->GetEnvelope(), nullptr);
    const auto* envelope = dynamic_cast<const nSound::cEnvelopeSimple*>(track->GetEnvelope());
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->GetFadeOutEnd(), 3.0);
}

TEST_F(OlderClipChunks, MovieBackgroundIsLoadedWhenTheClipIsFinished) {
    ASSERT_TRUE(WriteTestFile(mFolder / "sky.avi", "movie"));
    struct {
        int32_t mode, start, count;
        cRecordingHooks::cBackground expected;
    } const cases[] = {
        {1, 4, 6, {"", 1, false, 4, 6}},
        {3, 4, 6, {"", 0, true, 4, 6}},
        {2, 4, 0, {"", 2, false, 0, 0}},
        {0, 9, -3, {"", 0, false, 0, 0}},
    };
    // Offsets 8, 12 and 16 hold start, count and mode. Mode 3 arrives as mode 0 with the flag, as
    // for movie layers. A count of zero or less resets the start too: {2, 4, 0} is loaded with
    // start 0 and count 0.
    for (const auto& entry : cases) {
        mHooks.backgrounds.clear();
        tBytes record = FileRecord(40, "sky.avi");
        Set32(record, 8, uint32_t(entry.start));
        Set32(record, 12, uint32_t(entry.count));
        Set32(record, 16, uint32_t(entry.mode));
        cHandMadeStream stream(4, 2);
        stream.Chunk("LRBG", record);
        ASSERT_NE(Read(stream), nullptr);
        ASSERT_EQ(mHooks.backgrounds.size(), 1u);
        const auto& loaded = mHooks.backgrounds[0];
        EXPECT_EQ(loaded.path, mFolder / "sky.avi");
        EXPECT_EQ(loaded.mode, entry.expected.mode);
        EXPECT_EQ(loaded.flagged, entry.expected.flagged);
        EXPECT_EQ(loaded.start, entry.expected.start);
        EXPECT_EQ(loaded.count, entry.expected.count);
    }
    // An empty path or one outside the folders loads nothing.
    for (const char* stored : {"", "../elsewhere/none.avi"}) {
        mHooks.backgrounds.clear();
        cHandMadeStream stream(4, 2);
        stream.Chunk("LRBG", FileRecord(40, stored));
        ASSERT_NE(Read(stream), nullptr);
        EXPECT_TRUE(mHooks.backgrounds.empty()) << stored;
    }
}

} // namespace
