/*
 * Tests the recognition, guessing and opening of movie files with a fake loader-module reader
 * whose answers come from the global gFake. The fixture registers that reader, resets gFake and
 * the file record cache before each test, and afterwards restores the alpha mode and disables the
 * reader. The tests change gFake to shape what the reader declares, and read it back to see what
 * the library asked of it. GIF and DEEP files go through the built-in readers.
 */
#include "formats/movie_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "formats/deep_file.h"
#include "formats/internal/file_test_support.h"
#include "formats/movie_source.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// A loader-module kind for the tests: it reads files that begin with "FAKEMOVIE" and declares what gFake says.
struct cFakeMovie {
    int32_t width = 16;
    int32_t height = 8;
    int32_t frameCount = 3;
    double frameRate = 12.5;
    double pixelAspect = 1.0;
    int32_t alphaModeSeen = -1;
    // Counts open readers: open adds one and close takes one away, so 0 at the end of a test means
    // that nothing was left open.
    int32_t opened = 0;
};
cFakeMovie gFake;

// The length is tested first, so memcmp never reads past the end of a shorter file.
bool IsFake(const cFilePath& path) {
    const std::vector<uint8_t> bytes = FileBytes(path.GetNarrowText());
    return bytes.size() >= 9 && std::memcmp(bytes.data(), "FAKEMOVIE", 9) == 0;
}

void RegisterFakeModuleReader() {
    RegisterMovieFileReader(
        {kMovieFormatLoaderModule, nullptr,
         [](const cFilePath& path, cImageFileInfo& info) {
             if (!IsFake(path))
                 return false;
             info.width = gFake.width;
             info.height = gFake.height;
             info.frameCount = gFake.frameCount;
             info.frameRate = gFake.frameRate;
             info.pixelAspect = gFake.pixelAspect;
             return true;
         },
         [](const cFilePath&, double) -> void* {
             // The reader object is gFake itself, not an allocation, so close only lowers the
             // count and frees nothing.
             ++gFake.opened;
             return &gFake;
         },
         [](void* reader, int32_t index, cRGBABlock* image) {
             auto* fake = static_cast<cFakeMovie*>(reader);
             fake->alphaModeSeen = GetAlphaLoadMode();
             // Makes each frame recognisable by its blue value: frame 2 gives 2 * 40 = 80 in the
             // lowest byte, under full alpha.
             const uint32_t value = 0xFF000000u | uint32_t(index * 40);
             image->Fill(&value);
             return 1;
         },
         [](void* reader) { --static_cast<cFakeMovie*>(reader)->opened; }});
}

class MovieFilesTest : public ::testing::Test {
protected:
    // The reader points at the global, so assigning a fresh cFakeMovie resets its answers without
    // another registration. The cache is emptied so that no record from an earlier test can answer
    // for a file.
    void SetUp() override {
        RegisterImageFormats();
        RegisterFakeModuleReader();
        gFake = cFakeMovie();
        ClearImageFileInfoCache();
        mAlphaBefore = GetAlphaLoadMode();
    }
    // The table has no removal, so the entry is replaced by one without callbacks; with a null
    // probe Ask refuses the format.
    void TearDown() override {
        // Back to no loader module at all.
        RegisterMovieFileReader({kMovieFormatLoaderModule});
        ClearImageFileInfoCache();
        SetAlphaLoadMode(mAlphaBefore);
    }
    // Writes a file holding just the nine marker bytes. Size, rate and frame count come from
    // gFake, so one file can stand for many different movies.
    std::string Fake(const std::string& name) {
        const std::string path = mFolder / name;
        PutFile(path, {'F', 'A', 'K', 'E', 'M', 'O', 'V', 'I', 'E'});
        return path;
    }
    cTempFolder mFolder;
    int32_t mAlphaBefore = 2;
};

// A one-pixel GIF.
const std::vector<uint8_t> kTinyGif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0,
                                       ',', 0,   0,   0,   0,   1,   0, 1, 0, 0,    2, 2, 'D',  1, 0, ';'};

// The names are plain strings and no file is created for them. Upper-case names check the
// lower-casing, and the last entry has its only dot in a folder name.
TEST_F(MovieFilesTest, TheExtensionAloneGivesAMovieKind) {
    const struct {
        const char* name;
        int32_t kind;
    } cases[] = {
        {"a.FLC", kMovieFormatFlic}, {"a.fli", kMovieFormatFlic}, {"a.dip", kMovieFormatDeep},
        {"a.deep", kMovieFormatDeep}, {"a.gif", kMovieFormatGif},
        // No media stream library, AVI reader or board library in this program: their extensions are a kind no
        // reader serves.
        {"a.avi", kMovieKindUnavailable}, {"a.MPG", kMovieKindUnavailable}, {"a.dv", kMovieKindUnavailable},
        {"a.dps", kMovieKindUnavailable}, {"a.mov", kMovieFormatLoaderModule}, {"a.mp4", kMovieFormatLoaderModule},
        {"a.mkv", kMovieFormatLoaderModule}, {"a.psd", kMovieFormatLayeredPsd}, {"a.png", -1}, {"noext", -1},
        {"dir.avi/file", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GuessMovieKindByExtension(PathOf(c.name)), c.kind);
    }
}

TEST_F(MovieFilesTest, ProbingAsksTheReadersInTheirOrder) {
    // A GIF is a GIF whatever its extension, once the still tests have failed.
    const std::string gif = mFolder / "picture.jpg";
    PutFile(gif, kTinyGif);
    // field starts at -1 so that the expected 0 proves the output was written.
    int32_t width = 0, height = 0, count = 0, field = -1;
    double rate = 0.0, aspect = 0.0;
    EXPECT_EQ(ProbeMovieFile(PathOf(gif), &width, &height, &count, &field, &rate, &aspect), kMovieFormatGif);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(field, 0);
    EXPECT_EQ(aspect, 1.0);
    // The FLI and DEEP extensions are decided by their own probe alone, even for a GIF.
    const std::string fli = mFolder / "picture.fli";
    PutFile(fli, kTinyGif);
    // Starts from a value no reader here supplies, so the 1.0 expected after the failed probe
    // shows that the aspect is set even when the file is refused.
    aspect = 3.0;
    EXPECT_EQ(ProbeMovieFile(PathOf(fli), nullptr, nullptr, nullptr, nullptr, nullptr, &aspect), -1);
    EXPECT_EQ(aspect, 1.0);
    const std::string deep = mFolder / "picture.deep";
    PutFile(deep, kTinyGif);
    EXPECT_EQ(ProbeMovieFile(PathOf(deep), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    // A movie extension of the media stream library without the library goes to the loader modules.
    EXPECT_EQ(ProbeMovieFile(PathOf(Fake("clip.mov")), &width, &height, &count, nullptr, &rate, nullptr),
              kMovieFormatLoaderModule);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(count, 3);
    EXPECT_DOUBLE_EQ(rate, 12.5);
    EXPECT_EQ(ProbeMovieFile(PathOf(Fake("clip.mp4")), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              kMovieFormatLoaderModule);
    const std::string other = mFolder / "other.mp4";
    // Three bytes are too short for the fake reader's marker, and it is the last kind asked for
    // this extension, so the probe ends with -1.
    PutFile(other, {1, 2, 3});
    EXPECT_EQ(ProbeMovieFile(PathOf(other), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

TEST_F(MovieFilesTest, AbsurdDeclarationsAreRefusedOrCorrectedBeforeAnythingIsMade) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Refused rows leave the wanted rate and aspect at 0, which is never compared. The row of
    // 40000 by 8 breaks only the side limit; the one of 32768 by 32768 keeps to that limit but has
    // 1 << 30 pixels, four times the allowed number.
    const struct {
        const char* label;
        int32_t width, height, frameCount;
        double rate, aspect;
        bool accepted;
        double wantRate, wantAspect;
    } cases[] = {
        {"plain", 16, 8, 3, 25.0, 1.0, true, 25.0, 1.0},
        {"no frames", 16, 8, 0, 25.0, 1.0, false, 0, 0},
        {"negative count", 16, 8, -5, 25.0, 1.0, false, 0, 0},
        {"zero width", 0, 8, 3, 25.0, 1.0, false, 0, 0},
        {"side too long", 40000, 8, 3, 25.0, 1.0, false, 0, 0},
        {"too many pixels", 32768, 32768, 3, 25.0, 1.0, false, 0, 0},
        {"rate not a number", 16, 8, 3, nan, 1.0, true, kMovieDefaultFrameRate, 1.0},
        {"negative rate", 16, 8, 3, -3.0, 1.0, true, kMovieDefaultFrameRate, 1.0},
        {"absurd rate", 16, 8, 3, 1e9, 1.0, true, kMovieMaxFrameRate, 1.0},
        {"infinite aspect", 16, 8, 3, 25.0, HUGE_VAL, true, 25.0, 1.0},
        {"zero aspect", 16, 8, 3, 25.0, 0.0, true, 25.0, 1.0},
        {"wide pixels", 16, 8, 3, 25.0, 2.0, true, 25.0, 2.0},
    };
    // One file serves all the rows, because ProbeMovieFile asks the reader afresh on each call and
    // so sees the changed gFake.
    const std::string path = Fake("clip.mkv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        gFake.width = c.width;
        gFake.height = c.height;
        gFake.frameCount = c.frameCount;
        gFake.frameRate = c.rate;
        gFake.pixelAspect = c.aspect;
        double rate = 0.0, aspect = 0.0;
        const int32_t kind = ProbeMovieFile(PathOf(path), nullptr, nullptr, nullptr, nullptr, &rate, &aspect);
        EXPECT_EQ(kind, c.accepted ? kMovieFormatLoaderModule : -1);
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(rate, c.wantRate);
            EXPECT_DOUBLE_EQ(aspect, c.wantAspect);
        }
    }
}

// Opens under mode 2, switches to mode 0 and then reads: the reader must see 2 during the read,
// and the caller must find 0 again afterwards.
TEST_F(MovieFilesTest, AMovieSourceReadsItsFramesUnderTheAlphaModeItWasOpenedWith) {
    const std::string path = Fake("clip.mkv");
    SetAlphaLoadMode(2);
    // The detector recognises the kind through the movie reader and the source comes from the cache's record.
    cImageFileInfo info;
    ASSERT_EQ(DetectImageFileFormat(PathOf(path), &info, false), kMovieFormatLoaderModule);
    EXPECT_EQ(DetectImageFileFormat(PathOf(path), &info, true), -1);
    cMovieSource* source = OpenMovieFileSource(PathOf(path));
    ASSERT_NE(source, nullptr);
    // Exactly one open reader shows that the detection before it only probed the file and left
    // nothing open.
    EXPECT_EQ(gFake.opened, 1);
    EXPECT_EQ(source->mFormatCode, kMovieFormatLoaderModule);
    EXPECT_EQ(source->mWidth, 16);
    EXPECT_EQ(source->mFrameCount, 3);
    EXPECT_DOUBLE_EQ(source->mFrameRate, 12.5);
    EXPECT_EQ(source->mSoundMixer, nullptr);
    EXPECT_EQ(source->mAlphaLoadMode, 2);
    SetAlphaLoadMode(0);
    cRGBABlock image(16, 8);
    ASSERT_EQ(source->GetFrame(source, 2, &image), 1);
    EXPECT_EQ(gFake.alphaModeSeen, 2);
    EXPECT_EQ(GetAlphaLoadMode(), 0);
    EXPECT_EQ(image.At(0, 0).b, 80);
    // Frames outside the movie are never asked of the reader.
    gFake.alphaModeSeen = -1;
    // With three frames the valid indexes are 0 to 2, so 3 is the first one past the end.
    // alphaModeSeen staying at -1 proves that the reader was not called.
    EXPECT_EQ(source->GetFrame(source, 3, &image), 0);
    EXPECT_EQ(source->GetFrame(source, -1, &image), 0);
    EXPECT_EQ(gFake.alphaModeSeen, -1);
    EXPECT_EQ(source->ReleaseSource(source), 1);
    EXPECT_EQ(gFake.opened, 0);

    // The preview of such a movie is its first frame.
    std::unique_ptr<cRGBABlock> preview(LoadPreviewImage(PathOf(path)));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Width(), 16);
    EXPECT_EQ(gFake.opened, 0);
}

// Writes a real DEEP animation and reads it back through the built-in reader, so the writer, the
// probe and the frame source have to agree on frame count, rate and pixels.
TEST_F(MovieFilesTest, ADeepAnimationOpensAsASourceAndStillsDoNot) {
    const std::string path = mFolder / "anim.dip";
    cRGBABlock frame(12, 10);
    cDeepWriter* writer = OpenDeepWriter(path.c_str(), &frame, 25.0, 32);
    ASSERT_NE(writer, nullptr);
    for (int32_t i = 0; i < 4; ++i) {
        // The shift binds tighter than the or, so the value goes into green: frame 3 gives 150
        // there.
        const uint32_t value = 0xFF000000u | uint32_t(i * 50) << 8;
        frame.Fill(&value);
        ASSERT_NE(WriteDeepFrame(writer, &frame), 0);
    }
    // The writer is closed before the file is probed, so the test reads a finished animation.
    ASSERT_EQ(CloseDeepWriter(writer), 1);
    int32_t count = 0;
    double rate = 0.0;
    EXPECT_EQ(ProbeMovieFile(PathOf(path), nullptr, nullptr, &count, nullptr, &rate, nullptr), kMovieFormatDeep);
    EXPECT_EQ(count, 4);
    EXPECT_DOUBLE_EQ(rate, 25.0);
    cMovieSource* source = OpenMovieFileSource(PathOf(path));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->mFormatCode, kMovieFormatDeep);
    EXPECT_EQ(source->mFrameCount, 4);
    cRGBABlock image(12, 10);
    // Reads from the last frame to the first, so the reader must deliver frames by index and not
    // merely in file order.
    for (int32_t i = 3; i >= 0; --i) {
        ASSERT_EQ(GetMovieSourceFrame(source, i, &image), 1);
        EXPECT_EQ(image.At(6, 5).g, i * 50);
    }
    ReleaseMovieSource(source);

    const std::string still = mFolder / "still.png";
    PutFile(still, {1, 2, 3});
    // Neither a file of three meaningless bytes nor a path without a file may produce a source;
    // both must give null.
    EXPECT_EQ(OpenMovieFileSource(PathOf(still)), nullptr);
    EXPECT_EQ(OpenMovieFileSource(PathOf(mFolder / "missing.dip")), nullptr);
}

} // namespace
