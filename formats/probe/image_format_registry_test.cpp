#include "formats/probe/image_format_registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "formats/codecs/png_file.h"
#include "formats/deep_file.h"
#include "formats/probe/image_file_cache.h"
#include "foundation/disk_block_store.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

namespace fs = std::filesystem;

int gWarningCount = 0;
void CountWarning(const cWString&, const cWString&) {
    ++gWarningCount;
}

// A reader whose probe accepts any file and counts its calls, and a signature test that keeps what it was shown.
constexpr int32_t kSignatureStubFormat = 77;
const char16_t* const kSignatureStubExtensions[] = {u".stub", nullptr};
int gStubProbes = 0;
std::string gShownHead;
uint64_t gShownSize = 0;
bool ProbeSignatureStub(const cFilePath&, cImageFileInfo& info) {
    ++gStubProbes;
    info.width = 7;
    info.height = 5;
    return true;
}
bool StartsWithStub(const cImageFileHead& head) {
    gShownHead.assign(reinterpret_cast<const char*>(head.bytes), head.length);
    gShownSize = head.fileSize;
    return head.length >= 4 && std::string(gShownHead, 0, 4) == "STUB";
}

// A reader registered after detection has run, listing extensions looked up as packed keys, ones compared as texts
// (longer than eight units, or beyond ASCII), one listed twice and one shared with the built-in PNG reader.
constexpr int32_t kLateFormat = 78;
const char16_t* const kLateExtensions[] = {u".late", u".longerthaneight", u".\u00e9t\u00e9", u".png", u".late",
                                           nullptr};
const char16_t* const kNoExtensions[] = {nullptr};
int gLateProbes = 0;
bool ProbeLate(const cFilePath&, cImageFileInfo& info) {
    ++gLateProbes;
    info.width = 3;
    info.height = 2;
    return true;
}

// Readers without an extension list registered after detection has run, a still one and a movie one, each
// accepting the files that start with its mark and counting its calls.
constexpr int32_t kUnlistedStillFormat = 79;
constexpr int32_t kUnlistedMovieFormat = 1079;
int gUnlistedStillProbes = 0;
int gUnlistedMovieProbes = 0;
bool StartsWith(const cFilePath& path, const char* mark) {
    const std::string bytes = ReadTestFile(path.GetNarrowText());
    return bytes.compare(0, 4, mark) == 0;
}
bool ProbeUnlistedStill(const cFilePath& path, cImageFileInfo& info) {
    ++gUnlistedStillProbes;
    info.width = info.height = 4;
    return StartsWith(path, "LATE");
}
bool ProbeUnlistedMovie(const cFilePath& path, cImageFileInfo& info) {
    ++gUnlistedMovieProbes;
    info.width = info.height = 6;
    info.frameCount = 9;
    return StartsWith(path, "MOVE");
}

class ImageProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mFolder.Path().empty());
        SetPreferredTempFolder(MultiByteToWString(mFolder.Path().c_str(), 1));
        ASSERT_TRUE(cDiskMap::Initialise(int64_t(16) << 20));
        nBase::nUserInteraction::SetWarningHook(&CountWarning);
        gWarningCount = 0;
        ClearImageFileInfoCache();
        cRGBABlock image(21, 13);
        image.At(3, 4) = cRGBAPixel{1, 2, 3, 4};
        ASSERT_EQ(SavePng32(PathOf(mFolder / "source.png"), &image, 6), 1);
        ASSERT_EQ(SaveDeepImage((mFolder / "source.dip").c_str(), &image), 0);
        mPng = ReadTestFile(mFolder / "source.png");
        mDeep = ReadTestFile(mFolder / "source.dip");
    }
    void TearDown() override {
        ClearImageFileInfoCache();
        cDiskMap::Shutdown();
        SetPreferredTempFolder(cWString());
        nBase::nUserInteraction::SetWarningHook(nullptr);
    }
    cTempFolder mFolder;
    std::string mPng;
    std::string mDeep;
};

// Each built-in format's header bytes, cut short, damaged, or under another extension, with and without movie
// probing: the code, size and frame count the detector reports, without any message.
TEST_F(ImageProbeTest, DetectionTable) {
    std::string badIhdr = mPng;
    badIhdr[17] ^= 1; // the IHDR's CRC no longer matches
    // Width 65536, beyond the readers' limit, under a correct CRC.
    std::string huge = mPng;
    huge[17] = '\x01';
    huge[18] = huge[19] = '\0';
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17);
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = char(crc >> (24 - 8 * i));
    struct {
        const char* name;
        std::string bytes;
        bool noMovies;
        int32_t format;
        int32_t width, height, frames;
    } const cases[] = {
        {"a.png", mPng, true, kImageFormatPng, 21, 13, 1},
        {"b.PNG", mPng, false, kImageFormatPng, 21, 13, 1},
        {"png under another extension.dat", mPng, false, -1, 0, 0, 0},
        {"signature only.png", mPng.substr(0, 8), true, -1, 0, 0, 0},
        {"short.png", mPng.substr(0, 5), true, -1, 0, 0, 0},
        {"cut in the header.png", mPng.substr(0, 20), true, -1, 0, 0, 0},
        {"bad header crc.png", badIhdr, true, -1, 0, 0, 0},
        {"huge.png", huge, true, -1, 0, 0, 0},
        {"empty.png", "", true, -1, 0, 0, 0},
        {"a.dip", mDeep, false, kImageFormatDeep, 21, 13, 1},
        {"a deep file without movie probing.dip", mDeep, true, -1, 0, 0, 0},
        {"deep under another extension.png", mDeep, false, kImageFormatDeep, 21, 13, 1},
        {"short.dip", mDeep.substr(0, 10), false, -1, 0, 0, 0},
        {"text.txt", "hello", false, -1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string path = mFolder / c.name;
        WriteTestFile(path, c.bytes);
        cImageFileInfo info;
        info.fileSize = 99;
        info.texts.Append(cWString(u"old"));
        EXPECT_EQ(DetectImageFileFormat(PathOf(path), &info, c.noMovies), c.format) << c.name;
        EXPECT_EQ(info.format, c.format) << c.name;
        EXPECT_EQ(info.width, c.width) << c.name;
        EXPECT_EQ(info.height, c.height) << c.name;
        EXPECT_EQ(info.frameCount, c.frames) << c.name;
        EXPECT_EQ(info.fileSize, 0u) << c.name;
        EXPECT_EQ(info.texts.Count(), 0) << c.name;
        if (c.format == kImageFormatPng) {
            EXPECT_EQ(info.pixelAspect, 1.0) << c.name;
        }
    }
    EXPECT_EQ(gWarningCount, 0);
    EXPECT_EQ(ClassifyImageFileExtension(PathOf(mFolder / "x.png")), 1);
    EXPECT_EQ(ClassifyImageFileExtension(PathOf(mFolder / "x.doc")), 0);
}

// The detector shows a signature test the file's first 4 KiB (or the whole of a shorter file) and its size, and
// runs the reader's probe only when the test accepts them; registering the reader again drops its test.
TEST_F(ImageProbeTest, SignatureTestDecidesWhetherTheProbeRuns) {
    RegisterImageFormatReader({kSignatureStubFormat, kSignatureStubExtensions, false, &ProbeSignatureStub, nullptr});
    RegisterImageFormatSignature(kSignatureStubFormat, &StartsWithStub);
    struct {
        const char* name;
        std::string bytes;
        int32_t format;
        int probes;
        size_t shown;
    } const cases[] = {
        {"long.stub", "STUB" + std::string(5000, 'x'), kSignatureStubFormat, 1, 4096},
        {"short.stub", "STUB", kSignatureStubFormat, 1, 4},
        {"other.stub", "JUNK" + std::string(100, 'x'), -1, 0, 104},
        {"empty.stub", "", -1, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string path = mFolder / c.name;
        WriteTestFile(path, c.bytes);
        gStubProbes = 0;
        gShownHead = "unset";
        cImageFileInfo info;
        EXPECT_EQ(DetectImageFileFormat(PathOf(path), &info, true), c.format) << c.name;
        EXPECT_EQ(gStubProbes, c.probes) << c.name;
        EXPECT_EQ(gShownHead, c.bytes.substr(0, c.shown)) << c.name;
        EXPECT_EQ(gShownSize, c.bytes.size()) << c.name;
        EXPECT_EQ(info.width, c.format < 0 ? 0 : 7) << c.name;
    }
    RegisterImageFormatReader({kSignatureStubFormat, kSignatureStubExtensions, false, &ProbeSignatureStub, nullptr});
    gStubProbes = 0;
    EXPECT_EQ(DetectImageFileFormat(PathOf(mFolder / "other.stub"), nullptr, true), kSignatureStubFormat);
    EXPECT_EQ(gStubProbes, 1);
}

// A reader registered after the first detection is found by each of its extensions, in any letter case (only ASCII
// letters fold), and runs only for them, after the readers registered before it; replaced by one with an empty list,
// it no longer runs.
TEST_F(ImageProbeTest, ReaderRegisteredLaterIsFoundByItsExtensions) {
    WriteTestFile(mFolder / "first.png", mPng);
    EXPECT_EQ(DetectImageFileFormat(PathOf(mFolder / "first.png"), nullptr, true), kImageFormatPng);
    RegisterImageFormatReader({kLateFormat, kLateExtensions, false, &ProbeLate, nullptr});
    struct {
        const char* name;
        std::string bytes;
        int32_t format;
        int probes;
    } const cases[] = {
        {"a.late", "x", kLateFormat, 1},
        {"b.LaTe", "x", kLateFormat, 1},
        {"c.LongerThanEight", "x", kLateFormat, 1},
        {"d.\xc3\xa9t\xc3\xa9", "x", kLateFormat, 1},
        {"e.\xc3\x89T\xc3\x89", "x", -1, 0},
        {"f.lat", "x", -1, 0},
        {"g.longerthaneigh", "x", -1, 0},
        {"h.png", mPng, kImageFormatPng, 0},
        {"i.PNG", "not a picture", kLateFormat, 1},
        {"j", "x", -1, 0},
    };
    for (const auto& c : cases) {
        const std::string path = mFolder / c.name;
        WriteTestFile(path, c.bytes);
        gLateProbes = 0;
        cImageFileInfo info;
        EXPECT_EQ(DetectImageFileFormat(PathOf(path), &info, true), c.format) << c.name;
        EXPECT_EQ(gLateProbes, c.probes) << c.name;
        EXPECT_EQ(ClassifyImageFileExtension(PathOf(path)), c.format == -1 ? 0 : 1) << c.name;
    }
    RegisterImageFormatReader({kLateFormat, kNoExtensions, false, &ProbeLate, nullptr});
    gLateProbes = 0;
    EXPECT_EQ(DetectImageFileFormat(PathOf(mFolder / "a.late"), nullptr, true), -1);
    EXPECT_EQ(DetectImageFileFormat(PathOf(mFolder / "i.PNG"), nullptr, true), -1);
    EXPECT_EQ(gLateProbes, 0);
}

// A reader without an extension list runs for every path that is not named as a non-picture, whatever its extension
// (one another reader lists, one no reader lists, a long one, none), after the readers registered before it; a movie
// reader only when movies are probed, after every still reader. Registered again with an empty list, neither runs.
TEST_F(ImageProbeTest, ReaderWithoutListRunsForEveryExtension) {
    WriteTestFile(mFolder / "first.png", mPng);
    EXPECT_EQ(DetectImageFileFormat(PathOf(mFolder / "first.png"), nullptr, true), kImageFormatPng);
    RegisterImageFormatReader({kUnlistedStillFormat, nullptr, false, &ProbeUnlistedStill, nullptr});
    RegisterImageFormatReader({kUnlistedMovieFormat, nullptr, true, &ProbeUnlistedMovie, nullptr});
    struct {
        const char* name;
        std::string bytes;
        bool noMovies;
        int32_t format;
        int stillProbes, movieProbes;
    } const cases[] = {
        {"a.png", "LATE", true, kUnlistedStillFormat, 1, 0},
        {"b.whatever", "LATE", false, kUnlistedStillFormat, 1, 0},
        {"c", "LATE", true, kUnlistedStillFormat, 1, 0},
        {"d.LongerThanEight", "LATE", true, kUnlistedStillFormat, 1, 0},
        {"e.txt", "LATE", false, -1, 0, 0},
        {"f.mov", "MOVE", true, -1, 1, 0},
        {"g.mov", "MOVE", false, kUnlistedMovieFormat, 1, 1},
        {"h.PNG", mPng, false, kImageFormatPng, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string path = mFolder / c.name;
        WriteTestFile(path, c.bytes);
        gUnlistedStillProbes = gUnlistedMovieProbes = 0;
        cImageFileInfo info;
        EXPECT_EQ(DetectImageFileFormat(PathOf(path), &info, c.noMovies), c.format) << c.name;
        EXPECT_EQ(gUnlistedStillProbes, c.stillProbes) << c.name;
        EXPECT_EQ(gUnlistedMovieProbes, c.movieProbes) << c.name;
        EXPECT_EQ(info.frameCount, c.format == kUnlistedMovieFormat ? 9 : c.format < 0 ? 0 : 1) << c.name;
    }
    RegisterImageFormatReader({kUnlistedStillFormat, kNoExtensions, false, &ProbeUnlistedStill, nullptr});
    RegisterImageFormatReader({kUnlistedMovieFormat, kNoExtensions, true, &ProbeUnlistedMovie, nullptr});
    gUnlistedStillProbes = gUnlistedMovieProbes = 0;
    EXPECT_EQ(DetectImageFileFormat(PathOf(mFolder / "c"), nullptr, false), -1);
    EXPECT_EQ(DetectImageFileFormat(PathOf(mFolder / "g.mov"), nullptr, false), -1);
    EXPECT_EQ(gUnlistedStillProbes + gUnlistedMovieProbes, 0);
}

// Through the cache: a PNG replaced by a larger one under a new modification time is probed again; the full
// picture comes back as the thumbnail of mode 1.
TEST_F(ImageProbeTest, CacheRefreshesAPngWhenItsTimeChanges) {
    const std::string path = mFolder / "c.png";
    WriteTestFile(path, mPng);
    fs::last_write_time(path, fs::file_time_type(std::chrono::seconds(5000)));
    int32_t width = 0, height = 0, format = 0;
    ASSERT_TRUE(ProbeImageFile(PathOf(path), &width, &height, &format));
    EXPECT_EQ(format, kImageFormatPng);
    EXPECT_EQ(width, 21);
    cRGBABlock bigger(40, 30);
    ASSERT_EQ(SavePng24(PathOf(path), &bigger, 6), 1);
    fs::last_write_time(path, fs::file_time_type(std::chrono::seconds(6000)));
    ASSERT_TRUE(ProbeImageFile(PathOf(path), &width, &height, &format));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    std::unique_ptr<cRGBABlock> picture(GetImageFileThumbnail(PathOf(path), 1));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 40);
    EXPECT_EQ(picture->At(5, 5), (cRGBAPixel{0, 0, 0, 255}));
}

// Probing leaves a file's access time as it was, for each kind of probe (the detector, the cache, a GIF read on past
// its head), where a plain read of the file would set it; and where the system refuses that opening (a file of
// another owner, asked without the file-owner capability), the probe opens the file as any reader does: it is still
// recognised, there and at the next file.
TEST_F(ImageProbeTest, ProbingLeavesTheAccessTimeAndStillOpensFilesOfOthers) {
    // A GIF of one 1 x 1 image after a comment of twenty full sub-blocks, so that its walk reads on past the head.
    std::string gif("GIF89a\x01\x00\x01\x00\x00\x00\x00\x21\xFE", 15);
    for (int block = 0; block < 20; ++block)
        gif += '\xFF' + std::string(255, 'c');
    gif += std::string("\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 17);
    ASSERT_GT(gif.size(), kImageFileHeadSize);
    ASSERT_TRUE(WriteTestFile(mFolder / "a.gif", gif));
    // An access time well before the modification time, which any read the system marks would move.
    const auto setOldAccess = [](const std::string& path) {
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        const timespec times[2] = {{status.st_mtim.tv_sec - 100000, 0}, {0, UTIME_OMIT}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    const auto accessTime = [](const std::string& path) {
        struct stat status {};
        EXPECT_EQ(stat(path.c_str(), &status), 0);
        return status.st_atim.tv_sec;
    };
    struct {
        const char* name;
        bool cached;
        int32_t format;
        int32_t frames;
    } const cases[] = {{"source.png", false, kImageFormatPng, 1},
                       {"source.png", true, kImageFormatPng, 1},
                       {"a.gif", false, kImageFormatGif, 1},
                       {"a.gif", true, kImageFormatGif, 1}};
    bool marked = true;
    for (const auto& c : cases) {
        const std::string path = mFolder / c.name;
        setOldAccess(path);
        const time_t before = accessTime(path);
        cImageFileInfo info;
        ClearImageFileInfoCache();
        if (c.cached)
            EXPECT_TRUE(GetImageFileInfo(PathOf(path), &info)) << c.name;
        else
            EXPECT_EQ(DetectImageFileFormat(PathOf(path), &info, false), c.format) << c.name;
        EXPECT_EQ(info.format, c.format) << c.name;
        EXPECT_EQ(info.frameCount, c.frames) << c.name;
        EXPECT_EQ(accessTime(path), before) << c.name << (c.cached ? " through the cache" : "");
        // A plain read, which a file system that keeps access times marks.
        ReadTestFile(path);
        marked &= accessTime(path) != before;
    }
    // A file of another owner: this process's own files seen by a user without the capability, else a file of the
    // system. In a process of its own, as the refusal is remembered.
    const std::string other = geteuid() == 0 ? mFolder / "source.png" : std::string("/etc/passwd");
    struct stat owner {};
    if (stat(other.c_str(), &owner) != 0 || (geteuid() != 0 && owner.st_uid == geteuid()))
        GTEST_SKIP() << "no file of another owner to read";
    if (geteuid() == 0) {
        fs::permissions(mFolder.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::permissions(other, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                   fs::perms::others_read);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && setresuid(65534, 65534, 65534) != 0)
            _exit(2);
        int failed = 0;
        for (int round = 0; round < 2; ++round) {
            const int descriptor = OpenForProbing(other.c_str());
            if (descriptor < 0)
                failed |= 4 << round;
            else
                close(descriptor);
            cImageFileInfo info;
            if (other == mFolder / "source.png" &&
                DetectImageFileFormat(PathOf(other), &info, false) != kImageFormatPng)
                failed |= 16 << round;
        }
        _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    if (!marked)
        GTEST_SKIP() << "the file system keeps no access times: only the openings were tried";
}

} // namespace
