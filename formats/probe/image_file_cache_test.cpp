#include "formats/probe/image_file_cache.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/codecs/jpeg_file.h"
#include "formats/codecs/png_file.h"
#include "formats/internal/declared_size_test_support.h"
#include "foundation/disk_block_store.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

using nDeclaredSizeTest::PutBig32;

namespace fs = std::filesystem;
using tBytes = std::vector<uint8_t>;

// A made-up still format for the cache's own tests: "TSTF", width and height (16-bit big-endian), a frame count
// byte, then one grey byte per pixel. Its probe counts how often it runs.
constexpr int32_t kTestFormat = 9001;
constexpr int32_t kTestMovieFormat = 9002;
int gProbes = 0;
const char16_t* const kTestExtensions[] = {u".tst", nullptr};
const char16_t* const kTestMovieExtensions[] = {u".tsm", nullptr};

bool ReadTestHeader(const cFilePath& path, uint8_t (&header)[9]) {
    std::unique_ptr<cFileInterface> file(path.GetFileSystem()->Open(path, 1));
    return file && file->Read(header, 9) == 9 && std::memcmp(header, "TSTF", 4) == 0;
}

bool ProbeTest(const cFilePath& path, cImageFileInfo& info) {
    ++gProbes;
    uint8_t header[9];
    if (!ReadTestHeader(path, header))
        return false;
    info.width = header[4] << 8 | header[5];
    info.height = header[6] << 8 | header[7];
    info.frameCount = header[8];
    return true;
}

int32_t LoadTest(const cFilePath& path, cRGBABlock* image) {
    std::unique_ptr<cFileInterface> file(path.GetFileSystem()->Open(path, 1));
    uint8_t header[9];
    if (!file || file->Read(header, 9) != 9)
        return -1;
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x) {
            uint8_t grey = 0;
            if (file->Read(&grey, 1) != 1)
                return -1;
            image->At(x, y) = cRGBAPixel{grey, grey, grey, 255};
        }
    return 0;
}

tBytes TestFile(int32_t width, int32_t height, uint8_t frames = 1) {
    tBytes bytes = {'T',   'S', 'T', 'F', uint8_t(width >> 8), uint8_t(width), uint8_t(height >> 8), uint8_t(height),
                    frames};
    for (int32_t i = 0; i < width * height; ++i)
        bytes.push_back(uint8_t(i * 7));
    return bytes;
}

void PutBig16(tBytes& bytes, uint32_t value) {
    bytes.push_back(uint8_t(value >> 8));
    bytes.push_back(uint8_t(value));
}
void PutId(tBytes& bytes, const char* id) {
    bytes.insert(bytes.end(), id, id + 4);
}

// An IFF FORM of the type with the chunks (each an identifier and its payload, padded to even).
tBytes IffFile(const char* type, const std::vector<std::pair<const char*, tBytes>>& chunks) {
    tBytes bytes;
    PutId(bytes, "FORM");
    PutBig32(bytes, 0);
    PutId(bytes, type);
    for (const auto& [id, payload] : chunks) {
        PutId(bytes, id);
        PutBig32(bytes, uint32_t(payload.size()));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        if (payload.size() % 2 != 0)
            bytes.push_back(0);
    }
    return bytes;
}

// An "XS24" payload: width, height, the third word and the pixels (red = x, green = y, blue = 9).
tBytes Xs24(int32_t width, int32_t height, uint32_t third = 0) {
    tBytes payload;
    PutBig16(payload, uint32_t(width));
    PutBig16(payload, uint32_t(height));
    PutBig16(payload, third);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            payload.push_back(uint8_t(x));
            payload.push_back(uint8_t(y));
            payload.push_back(9);
        }
    return payload;
}

tBytes Bmhd(uint8_t planes) {
    tBytes header(20, 0);
    header[8] = planes;
    return header;
}

// A 2 x 2 "TINY" payload: one literal run of the palette indices 0, 1, 2, 1.
tBytes Tiny() {
    tBytes payload;
    PutBig16(payload, 2);
    PutBig16(payload, 2);
    for (uint8_t b : {3, 0, 1, 2, 1})
        payload.push_back(b);
    return payload;
}

class ImageFileCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mFolder.Path().empty());
        SetPreferredTempFolder(MultiByteToWString(mFolder.Path().c_str(), 1));
        ASSERT_TRUE(cDiskMap::Initialise(int64_t(16) << 20));
        RegisterImageFormatReader({kTestFormat, kTestExtensions, false, &ProbeTest, &LoadTest});
        RegisterImageFormatReader({kTestMovieFormat, kTestMovieExtensions, true, &ProbeTest, &LoadTest});
        ClearImageFileInfoCache();
        gProbes = 0;
    }
    void TearDown() override {
        ClearImageFileInfoCache();
        cDiskMap::Shutdown();
        SetPreferredTempFolder(cWString());
    }
    std::string Write(const std::string& name, const tBytes& bytes) {
        const std::string path = mFolder / name;
        WriteTestFile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
    static void SetTime(const std::string& path, int seconds) {
        fs::last_write_time(path, fs::file_time_type(std::chrono::seconds(seconds)));
    }
    // The file, probed at 3 x 2 before, rewritten at 7 x 5 with the new time: asked through `later`, the one entry
    // is probed again and its whole picture loaded from the file (null when it is not).
    static std::unique_ptr<cRGBABlock> ProbedAgainWhenChanged(const std::string& file, const cFilePath& later,
                                                              int seconds) {
        const tBytes bigger = TestFile(7, 5);
        WriteTestFile(file, std::string(bigger.begin(), bigger.end()));
        SetTime(file, seconds);
        int32_t width = 0, height = 0;
        EXPECT_TRUE(ProbeImageFile(later, &width, &height, nullptr));
        EXPECT_EQ(width, 7);
        EXPECT_EQ(height, 5);
        EXPECT_EQ(ImageFileInfoCacheCount(), 1);
        std::unique_ptr<cRGBABlock> picture(GetImageFileThumbnail(later, 1));
        if (picture != nullptr) {
            EXPECT_EQ(picture->At(1, 0).r, 7);
        }
        return picture;
    }
    cTempFolder mFolder;
};

TEST_F(ImageFileCacheTest, ProbesOnceUntilTheModificationTimeChanges) {
    const std::string path = Write("a.tst", TestFile(3, 2));
    SetTime(path, 1000000);
    int32_t width = -5, height = -5, format = -5;
    ASSERT_TRUE(ProbeImageFile(PathOf(path), &width, &height, &format));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(format, kTestFormat);
    const int probes = gProbes;

    // A new content of the same length under the same time is not seen; letter case of the path does not make a
    // second entry.
    WriteTestFile(path, std::string(TestFile(3, 2).size(), 'x'));
    SetTime(path, 1000000);
    std::string upper = path;
    upper.replace(upper.size() - 5, 5, "A.TST");
    ASSERT_TRUE(ProbeImageFile(PathOf(upper), &width, &height, &format));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(gProbes, probes);
    EXPECT_EQ(ImageFileInfoCacheCount(), 1);

    // A file written anew within one tick of the file system's clock keeps its time: another length refreshes it.
    const tBytes wider = TestFile(4, 2);
    WriteTestFile(path, std::string(wider.begin(), wider.end()) + "..");
    SetTime(path, 1000000);
    ASSERT_TRUE(ProbeImageFile(PathOf(path), &width, &height, &format));
    EXPECT_EQ(width, 4);

    // Any other time, even an earlier one, refreshes the entry.
    const tBytes bigger = TestFile(7, 5);
    WriteTestFile(path, std::string(bigger.begin(), bigger.end()));
    SetTime(path, 999000);
    ASSERT_TRUE(ProbeImageFile(PathOf(path), &width, &height, &format));
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 5);
    cImageFileInfo info;
    ASSERT_TRUE(GetImageFileInfo(PathOf(path), &info));
    EXPECT_EQ(info.fileSize, bigger.size());
    EXPECT_EQ(info.frameCount, 1);
    EXPECT_EQ(info.pixelAspect, 1.0);

    // A damaged header after a touch: not recognised, format -1 and zero size.
    WriteTestFile(path, "TSTF");
    SetTime(path, 1000);
    width = height = 9;
    EXPECT_FALSE(ProbeImageFile(PathOf(path), &width, &height, &format));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(format, -1);
    info.format = 5;
    EXPECT_FALSE(GetImageFileInfo(PathOf(path), &info));
    EXPECT_EQ(info.format, -1);
}

TEST_F(ImageFileCacheTest, MissingShortAndUnknownFiles) {
    const cFilePath missing = PathOf(mFolder / "none.tst");
    int32_t width = 4, height = 4, format = 4;
    EXPECT_FALSE(ProbeImageFile(missing, &width, &height, &format));
    EXPECT_EQ(format, -1);
    EXPECT_EQ(GetImageFileStatus(missing), -1);
    EXPECT_EQ(GetImageFileThumbnail(missing, 1), nullptr);

    // A known still extension with an unreadable header: valid for the quick query, with format -1.
    const cFilePath shortFile = PathOf(Write("short.tst", {'T', 'S'}));
    cImageFileInfo info;
    info.width = 77;
    ASSERT_TRUE(GetQuickImageFileInfo(shortFile, &info));
    EXPECT_EQ(info.format, -1);
    EXPECT_EQ(GetImageFileStatus(shortFile), 1);
    // The full probe then finds no reader, and is not repeated while the file keeps its time.
    EXPECT_FALSE(ProbeImageFile(shortFile, nullptr, nullptr, nullptr));
    const int probes = gProbes;
    EXPECT_FALSE(ProbeImageFile(shortFile, nullptr, nullptr, nullptr));
    EXPECT_FALSE(GetImageFileInfo(shortFile, nullptr));
    EXPECT_EQ(gProbes, probes);

    // An unknown extension that no reader recognises: the quick query leaves the record alone.
    const cFilePath unknown = PathOf(Write("plain.xyz", {1, 2, 3}));
    info.width = 77;
    EXPECT_FALSE(GetQuickImageFileInfo(unknown, &info));
    EXPECT_EQ(info.width, 77);
    EXPECT_EQ(GetImageFileStatus(unknown), 0);

    // An animation: movie readers run only in the full probe.
    const cFilePath movie = PathOf(Write("m.tsm", TestFile(2, 2, 12)));
    ASSERT_TRUE(GetQuickImageFileInfo(movie, &info));
    EXPECT_EQ(GetImageFileStatus(movie), 1);
    ASSERT_TRUE(GetImageFileInfo(movie, &info));
    EXPECT_EQ(info.format, kTestMovieFormat);
    EXPECT_EQ(info.frameCount, 12);
}

TEST_F(ImageFileCacheTest, ThumbnailModes) {
    const cFilePath still = PathOf(Write("pic.tst", TestFile(4, 3)));
    // Mode 2 never makes an entry.
    EXPECT_EQ(GetImageFileThumbnail(still, 2), nullptr);
    EXPECT_EQ(ImageFileInfoCacheCount(), 0);
    // Mode 0: no stored thumbnail yet.
    EXPECT_EQ(GetImageFileThumbnail(still, 0), nullptr);
    // Mode 1: the whole picture, which is kept for later calls in every mode.
    std::unique_ptr<cRGBABlock> full(GetImageFileThumbnail(still, 1));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->Width(), 4);
    EXPECT_EQ(full->Height(), 3);
    EXPECT_EQ(full->At(1, 0), (cRGBAPixel{7, 7, 7, 255}));
    std::unique_ptr<cRGBABlock> again(GetImageFileThumbnail(still, 2));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->At(3, 2), full->At(3, 2));

    // A header that promises more pixels than the file holds: the load fails and the entry is no longer valid.
    tBytes cut = TestFile(4, 3);
    cut.resize(cut.size() - 2);
    const cFilePath broken = PathOf(Write("broken.tst", cut));
    EXPECT_TRUE(ProbeImageFile(broken, nullptr, nullptr, nullptr));
    EXPECT_EQ(GetImageFileThumbnail(broken, 1), nullptr);
    EXPECT_EQ(GetImageFileStatus(broken), 0);
    EXPECT_FALSE(GetQuickImageFileInfo(broken, nullptr));
}

struct cEmbeddedCase {
    const char* name;
    tBytes file;
    int32_t width; // 0: no thumbnail
    int32_t height;
};

TEST_F(ImageFileCacheTest, EmbeddedThumbnails) {
    tBytes cmap;
    for (int i = 0; i < 3; ++i)
        for (uint8_t c : {uint8_t(10 * i), uint8_t(20 * i), uint8_t(30 * i)})
            cmap.push_back(c);
    std::vector<std::pair<const char*, tBytes>> eleven;
    for (int i = 0; i < 10; ++i)
        eleven.push_back({"ANNO", tBytes(3, 'a')});
    eleven.push_back({"XS24", Xs24(2, 2)});
    std::vector<std::pair<const char*, tBytes>> nine(eleven.begin() + 1, eleven.end());
    const cEmbeddedCase cases[] = {
        {"xs24 in DEEP", IffFile("DEEP", {{"DLOC", tBytes(8, 0)}, {"XS24", Xs24(3, 2)}}), 3, 2},
        {"xs24 512 x 512", IffFile("ILBM", {{"XS24", Xs24(512, 512)}}), 512, 512},
        {"xs24 513 x 1", IffFile("ILBM", {{"XS24", Xs24(513, 1)}}), 0, 0},
        {"xs24 third word", IffFile("ILBM", {{"XS24", Xs24(2, 2, 1)}}), 0, 0},
        {"xs24 cut short",
         [] {
             tBytes f = IffFile("CRVP", {{"XS24", Xs24(4, 4)}});
             f.resize(f.size() - 5);
             return f;
         }(),
         0, 0},
        {"other form type", IffFile("AIFF", {{"XS24", Xs24(2, 2)}}), 0, 0},
        {"after BODY", IffFile("ILBM", {{"BODY", tBytes(4, 0)}, {"XS24", Xs24(2, 2)}}), 0, 0},
        {"10th chunk", IffFile("PBM ", nine), 2, 2},
        {"11th chunk", IffFile("PBM ", eleven), 0, 0},
        {"tiny, 8 planes", IffFile("ILBM", {{"BMHD", Bmhd(8)}, {"CMAP", cmap}, {"TINY", Tiny()}}), 2, 2},
        {"tiny, 24 planes", IffFile("ILBM", {{"BMHD", Bmhd(24)}, {"CMAP", cmap}, {"TINY", Tiny()}}), 0, 0},
        {"tiny, no header", IffFile("ILBM", {{"CMAP", cmap}, {"TINY", Tiny()}}), 0, 0},
        {"shorter than a form header", tBytes{'F', 'O', 'R', 'M'}, 0, 0},
    };
    for (const cEmbeddedCase& c : cases) {
        std::unique_ptr<cRGBABlock> thumbnail(LoadEmbeddedThumbnail(PathOf(Write("t.iff", c.file))));
        if (c.width == 0) {
            EXPECT_EQ(thumbnail, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(thumbnail, nullptr) << c.name;
        EXPECT_EQ(thumbnail->Width(), c.width) << c.name;
        EXPECT_EQ(thumbnail->Height(), c.height) << c.name;
    }

    // Pixels: XS24 is red, green, blue from the top; TINY takes the palette, a long CMAP is skipped.
    std::unique_ptr<cRGBABlock> xs24(
        LoadEmbeddedThumbnail(PathOf(Write("x.dip", IffFile("DEEP", {{"XS24", Xs24(3, 2)}})))));
    ASSERT_NE(xs24, nullptr);
    EXPECT_EQ(xs24->At(2, 1), (cRGBAPixel{9, 1, 2, 255}));
    tBytes longMap(1026, 200);
    std::unique_ptr<cRGBABlock> tiny(LoadEmbeddedThumbnail(PathOf(
        Write("y.iff", IffFile("ILBM", {{"BMHD", Bmhd(8)}, {"CMAP", cmap}, {"CMAP", longMap}, {"TINY", Tiny()}})))));
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->At(0, 0), (cRGBAPixel{0, 0, 0, 255}));
    EXPECT_EQ(tiny->At(1, 0), (cRGBAPixel{30, 20, 10, 255}));
    EXPECT_EQ(tiny->At(0, 1), (cRGBAPixel{60, 40, 20, 255}));
    EXPECT_EQ(tiny->At(1, 1), (cRGBAPixel{30, 20, 10, 255}));
}

// A file with an embedded thumbnail keeps it in the cache: mode 0 gives it back without loading the picture.
TEST_F(ImageFileCacheTest, EmbeddedThumbnailIsStoredInTheEntry) {
    const cFilePath path = PathOf(Write("e.iff", IffFile("ILBM", {{"XS24", Xs24(5, 4)}})));
    std::unique_ptr<cRGBABlock> thumbnail(GetImageFileThumbnail(path, 0));
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->Width(), 5);
    EXPECT_EQ(thumbnail->At(4, 3), (cRGBAPixel{9, 3, 4, 255}));
}

// Opens of the files in a folder, as the kernel reports them (whoever opens them: our readers, the C library, libpng).
class cOpenCounter {
public:
    explicit cOpenCounter(const std::string& folder) : mDescriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (mDescriptor >= 0)
            mWatch = inotify_add_watch(mDescriptor, folder.c_str(), IN_OPEN | IN_CLOSE);
    }
    ~cOpenCounter() {
        if (mDescriptor >= 0)
            close(mDescriptor);
    }
    bool Ok() const { return mDescriptor >= 0 && mWatch >= 0; }
    // The opens of files in the folder since the last call. Each open is followed by its close, so that the kernel
    // does not fold two opens of one file into one event.
    int Take() {
        int opens = 0;
        alignas(inotify_event) char buffer[4096];
        ssize_t got = 0;
        while ((got = read(mDescriptor, buffer, sizeof buffer)) > 0)
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                opens += (event->mask & IN_OPEN) != 0 && event->len > 0 ? 1 : 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        return opens;
    }

private:
    int mDescriptor;
    int mWatch = -1;
};

// Later queries open the entry's own path, also when asked in another letter case: a name holding a backslash is
// one component of the path (which the path's text would split in two), and it still names the file when the file
// changes and is probed again, and when its whole picture is loaded.
TEST_F(ImageFileCacheTest, LaterQueriesOpenTheEntrysOwnPath) {
    const std::string file = Write("x\\Y.tst", TestFile(3, 2));
    SetTime(file, 1000000);
    const auto inFolder = [&](const char16_t* name) {
        cFilePath path = PathOf(mFolder.Path());
        path.AppendComponent(cWString(name));
        return path;
    };
    int32_t width = 0, height = 0;
    ASSERT_TRUE(ProbeImageFile(inFolder(u"x\\Y.tst"), &width, &height, nullptr));
    EXPECT_EQ(width, 3);
    const std::unique_ptr<cRGBABlock> picture(ProbedAgainWhenChanged(file, inFolder(u"X\\y.TST"), 2000000));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 7);
}

// The same for names the path's text names as well, whose entries keep that text: the entry's own name is opened
// whether its text is the folded key (no capitals) or not, also where the capitals lie in the part of the text that
// is folded many bytes at a time.
TEST_F(ImageFileCacheTest, LaterQueriesOpenTheEntrysOwnTextPath) {
    struct cCase {
        const char* name; // on disk, and asked first
        const char* later;
    };
    const cCase cases[] = {
        {"y.tst", "Y.TST"},
        {"Y.tst", "y.tst"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ-abcdef.tst", "abcdefghijklmnopqrstuvwxyz-ABCDEF.TST"},
    };
    int32_t seconds = 1000000;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearImageFileInfoCache();
        const std::string file = Write(c.name, TestFile(3, 2));
        SetTime(file, seconds += 1000);
        int32_t width = 0, height = 0;
        ASSERT_TRUE(ProbeImageFile(PathOf(mFolder / c.name), &width, &height, nullptr));
        EXPECT_EQ(width, 3);
        EXPECT_NE(ProbedAgainWhenChanged(file, PathOf(mFolder / c.later), seconds += 1000), nullptr);
        fs::remove(file);
    }
}

// A query opens a file once: its status, its embedded-thumbnail test and its probes share the opening, and a still
// is detected once. A later query only looks at the file's status, until its time changes.
TEST_F(ImageFileCacheTest, AQueryOpensTheFileOnce) {
    cRGBABlock image(30, 20);
    ASSERT_EQ(SavePng32(PathOf(mFolder / "p.png"), &image, 6), 1);
    ASSERT_EQ(WriteJpegFile(90, (mFolder / "j.jpg").c_str(), &image), 1);
    // A GIF of one 1 x 1 image.
    const std::string gif = Write("g.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0,    0,    0, ',', 0,
                                            0,   0,   0,   1,   0,   1,   0, 0, 2, 2, 0x44, 0x01, 0, ';'});
    cOpenCounter counter(mFolder.Path());
    ASSERT_TRUE(counter.Ok());
    counter.Take();
    struct {
        const char* name;
        int32_t format;
    } const cases[] = {{"p.png", kImageFormatPng}, {"j.jpg", kImageFormatJpeg}, {"g.gif", kImageFormatGif}};
    for (const auto& c : cases) {
        const cFilePath path = PathOf(mFolder / c.name);
        int32_t format = 0;
        ASSERT_TRUE(ProbeImageFile(path, nullptr, nullptr, &format)) << c.name;
        EXPECT_EQ(format, c.format) << c.name;
        EXPECT_EQ(counter.Take(), 1) << c.name;
        cImageFileInfo info;
        ASSERT_TRUE(GetImageFileInfo(path, &info)) << c.name;
        EXPECT_EQ(info.frameCount, 1) << c.name;
        EXPECT_EQ(counter.Take(), 0) << c.name;
        EXPECT_EQ(info.fileSize, ReadTestFile(mFolder / c.name).size()) << c.name;
        counter.Take();
    }
    SetTime(gif, 5000);
    cImageFileInfo info;
    ASSERT_TRUE(GetImageFileInfo(PathOf(gif), &info));
    EXPECT_EQ(info.format, kImageFormatGif);
    EXPECT_EQ(counter.Take(), 1);
    ClearImageFileInfoCache();
    EXPECT_EQ(GetImageFileStatus(PathOf(mFolder / "p.png")), 1);
    EXPECT_EQ(counter.Take(), 1);
}

// The project thumbnail hook answers for the files its head bytes could be a project of; told those bytes, the cache
// does not ask it (and so does not open the file again) for files that begin otherwise.
int gProjectAsks = 0;
cRGBABlock* ProjectThumbnail(const cFilePath&) {
    ++gProjectAsks;
    auto* image = new cRGBABlock(3, 2);
    image->At(2, 1) = cRGBAPixel{1, 2, 3, 255};
    return image;
}

TEST_F(ImageFileCacheTest, TheProjectThumbnailIsAskedOfFilesBeginningLikeAProject) {
    const uint8_t first[16] = {'P', 'R', 'O', 'J', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    tBytes project(first, first + 16);
    project.resize(64, 0);
    cRGBABlock image(30, 20);
    ASSERT_EQ(SavePng32(PathOf(mFolder / "p.png"), &image, 6), 1);
    Write("s.crvp", project);
    Write("t.crvp", tBytes(first, first + 15));
    const struct {
        const char* name;
        bool filtered;
        bool asked;
    } cases[] = {
        {"p.png", true, false}, {"s.crvp", true, true}, {"t.crvp", true, false},
        {"p.png", false, true}, {"s.crvp", false, true},
    };
    cOpenCounter counter(mFolder.Path());
    ASSERT_TRUE(counter.Ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.filtered ? " filtered" : " unfiltered"));
        SetProjectThumbnailHook(ProjectThumbnail, c.filtered ? first : nullptr);
        ClearImageFileInfoCache();
        gProjectAsks = 0;
        counter.Take();
        std::unique_ptr<cRGBABlock> thumbnail(GetImageFileThumbnail(PathOf(mFolder / c.name), 0));
        EXPECT_EQ(gProjectAsks, c.asked ? 1 : 0);
        EXPECT_EQ(thumbnail != nullptr, c.asked);
        if (thumbnail != nullptr) {
            EXPECT_EQ(thumbnail->At(2, 1), (cRGBAPixel{1, 2, 3, 255}));
        }
        // The hook here reads nothing itself: a file it is not asked about is opened once.
        EXPECT_EQ(counter.Take(), 1);
    }
    SetProjectThumbnailHook(nullptr);
}

// A query that probes fully asks a movie reader that lists the file's extension once (the quick pass's classification
// would ask it as well), and a name that is never a picture keeps every movie reader from the file all the same.
TEST_F(ImageFileCacheTest, AFullProbeAsksEachReaderOnce) {
    const tBytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0,    0,    0, ',', 0,
                        0,   0,   0,   1,   0,   1,   0, 0, 2, 2, 0x44, 0x01, 0, ';'};
    struct {
        const char* name;
        tBytes bytes;
        bool valid;
        int32_t format;
        int32_t frames;
        int probes;
        // GetImageFileStatus of a new entry, from the quick pass.
        int32_t status;
    } const cases[] = {
        {"m.tsm", TestFile(2, 2, 12), true, kTestMovieFormat, 12, 1, 1},
        {"s.tst", TestFile(3, 2), true, kTestFormat, 1, 1, 1},
        {"g.dat", gif, true, kImageFormatGif, 1, 0, 0},
        {"g.bin", gif, false, -1, 0, 0, 0},
        {"m.bin", TestFile(2, 2, 12), false, -1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const cFilePath path = PathOf(Write(c.name, c.bytes));
        ClearImageFileInfoCache();
        gProbes = 0;
        cImageFileInfo info;
        EXPECT_EQ(GetImageFileInfo(path, &info), c.valid) << c.name;
        EXPECT_EQ(info.format, c.format) << c.name;
        if (c.valid) {
            EXPECT_EQ(info.frameCount, c.frames) << c.name;
        }
        EXPECT_EQ(gProbes, c.probes) << c.name;
        // The quick pass alone still classifies with the readers: the movie is known as one before any full probe.
        ClearImageFileInfoCache();
        EXPECT_EQ(GetImageFileStatus(path), c.status) << c.name;
    }
}

// The cache keeps its storage over a Clear: entries made again afterwards, in another order and with a text longer
// than a whole piece of the text pool first, hold only what their own files give now.
TEST_F(ImageFileCacheTest, EntriesMadeAgainAfterAClear) {
    constexpr int32_t kFiles = 150;
    const std::string longName = std::string(20000, 'x') + ".tst";
    const auto name = [](int32_t i) { return "f" + std::to_string(i) + ".tst"; };
    for (int32_t round = 0; round < 3; ++round) {
        // Round 0 writes the even files, round 1 the odd ones (at other sizes), round 2 all of them.
        for (int32_t i = 0; i < kFiles; ++i) {
            const bool exists = round == 2 || i % 2 == round;
            if (exists)
                Write(name(i), TestFile(i % 7 + 1 + round, 2));
            else
                fs::remove(mFolder / name(i));
        }
        ClearImageFileInfoCache();
        EXPECT_EQ(ImageFileInfoCacheCount(), 0);
        if (round > 0) {
            EXPECT_EQ(GetImageFileStatus(PathOf(mFolder / longName)), -1);
        }
        for (int32_t k = 0; k < kFiles; ++k) {
            const int32_t i = round == 1 ? kFiles - 1 - k : k;
            const bool exists = round == 2 || i % 2 == round;
            cImageFileInfo info;
            EXPECT_EQ(GetImageFileInfo(PathOf(mFolder / name(i)), &info), exists) << round << " " << i;
            EXPECT_EQ(info.width, exists ? i % 7 + 1 + round : 0) << round << " " << i;
        }
        if (round == 0) {
            EXPECT_EQ(GetImageFileStatus(PathOf(mFolder / longName)), -1);
        }
        EXPECT_EQ(ImageFileInfoCacheCount(), kFiles + 1) << round;
    }
}

// Many entries, so that the index grows several times while its keys view the entries' own texts: every path keeps one
// entry whatever the letter case it is asked in, and paths that differ in more than case get their own (ASCII names,
// folded from the narrow text, and names beyond ASCII, folded from the wide text).
TEST(ImageFileCacheKeys, OneEntryAPathThroughGrowth) {
    ClearImageFileInfoCache();
    const auto name = [](int32_t i, bool upper) {
        return std::string(upper ? "/NO-SUCH-FOLDER/PICTURE-" : "/no-such-folder/picture-") + std::to_string(i) +
               (upper ? ".PNG" : ".png");
    };
    for (int32_t i = 0; i < 500; ++i)
        EXPECT_EQ(GetImageFileStatus(PathOf(name(i, i % 2 == 0))), -1) << i;
    EXPECT_EQ(ImageFileInfoCacheCount(), 500);
    for (int32_t i = 0; i < 500; ++i)
        EXPECT_EQ(GetImageFileStatus(PathOf(name(i, i % 2 != 0))), -1) << i;
    EXPECT_EQ(ImageFileInfoCacheCount(), 500);
    EXPECT_EQ(GetImageFileStatus(PathOf("/no-such-folder/picture-500.png")), -1);
    EXPECT_EQ(GetImageFileStatus(PathOf("/no-such-folder/picture-50.png.png")), -1);
    EXPECT_EQ(ImageFileInfoCacheCount(), 502);
    // Names beyond ASCII: only the ASCII letters fold, so "\u00c9" and "\u00e9" name different entries.
    EXPECT_EQ(GetImageFileStatus(PathOf("/no-such-folder/\xc3\x89t\xc3\xa9-1.png")), -1);
    EXPECT_EQ(GetImageFileStatus(PathOf("/NO-SUCH-FOLDER/\xc3\x89T\xc3\xa9-1.PNG")), -1);
    EXPECT_EQ(ImageFileInfoCacheCount(), 503);
    EXPECT_EQ(GetImageFileStatus(PathOf("/no-such-folder/\xc3\xa9t\xc3\xa9-1.png")), -1);
    EXPECT_EQ(ImageFileInfoCacheCount(), 504);
    // Pairs of paths, the letters that differ near the start of a long path (where the text is folded many bytes at a
    // time) and near its end: the same entry only where they differ in ASCII letter case alone; the neighbours of the
    // capitals ("@" and "[" beside "`" and "{") and letters beyond ASCII do not fold.
    struct {
        const char* first;
        const char* second;
        bool same;
    } const pairs[] = {
        {"/Ab/no-such-folder/name-of-a-file.png", "/aB/no-such-folder/name-of-a-file.png", true},
        {"/@[/no-such-folder/name-of-a-file.png", "/`{/no-such-folder/name-of-a-file.png", false},
        {"/\xc3\x89/no-such-folder/name-of-a-file.png", "/\xc3\xa9/NO-SUCH-FOLDER/name-of-a-file.png", false},
        {"/\xc3\xa9/no-such-folder/name-of-a-file.png", "/\xc3\xa9/NO-SUCH-FOLDER/NAME-OF-A-FILE.PNG", true},
        {"/no-such-folder/name-of-a-file.pnZ", "/no-such-folder/name-of-a-file.pnz", true},
        {"/no-such-folder/name-of-a-file.pn@", "/no-such-folder/name-of-a-file.pn`", false},
    };
    for (const auto& pair : pairs) {
        ClearImageFileInfoCache();
        EXPECT_EQ(GetImageFileStatus(PathOf(pair.first)), -1) << pair.first;
        EXPECT_EQ(GetImageFileStatus(PathOf(pair.second)), -1) << pair.second;
        EXPECT_EQ(ImageFileInfoCacheCount(), pair.same ? 1 : 2) << pair.first << " " << pair.second;
    }
    ClearImageFileInfoCache();
    EXPECT_EQ(ImageFileInfoCacheCount(), 0);
}

// Paths of every length around the sixteen bytes the folding takes at a time (and the eight its hash takes), asked in
// both letter cases through the operating system's file system (folded from the narrow text) and through another one
// (folded from the wide text): one entry a text whichever way it comes, another for a text one letter longer.
TEST(ImageFileCacheKeys, EveryLengthThroughEitherFolding) {
    cOneFileSystem other(0, [] { return nullptr; });
    const std::string letters = "/no-such-folder/abcdefghijklmnopqrstuvwxyz-ABCDEFGHIJKLM";
    for (size_t length = 2; length <= letters.size(); ++length) {
        const std::string text = letters.substr(0, length);
        std::string upper = text;
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        ClearImageFileInfoCache();
        GetImageFileStatus(PathOf(text));
        GetImageFileStatus(PathOf(upper));
        GetImageFileStatus(cFilePath(MultiByteToWString(upper.c_str(), 1), &other));
        GetImageFileStatus(cFilePath(MultiByteToWString(text.c_str(), 1), &other));
        EXPECT_EQ(ImageFileInfoCacheCount(), 1) << text;
        GetImageFileStatus(cFilePath(MultiByteToWString((text + "q").c_str(), 1), &other));
        GetImageFileStatus(PathOf(upper + "+"));
        EXPECT_EQ(ImageFileInfoCacheCount(), 3) << text;
    }
    ClearImageFileInfoCache();
}

TEST(NewThumbnailImage, SizeRule) {
    struct {
        int32_t w, h, n;
        double a;
        int32_t width, height;
    } const cases[] = {
        {1000, 10, 128, 1.0, 128, 1}, {10, 1000, 128, 1.0, 1, 128}, {200, 100, 128, 2.0, 128, 128},
        {200, 100, 0, 1.0, 1, 1},     {0, 0, 64, 1.0, 64, 64},      {300, 200, 100, 0.5, 100, 33},
    };
    for (const auto& c : cases) {
        std::unique_ptr<cRGBABlock> image(NewThumbnailImage(c.w, c.h, c.n, c.a));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width(), c.width) << c.w << "x" << c.h;
        EXPECT_EQ(image->Height(), c.height) << c.w << "x" << c.h;
    }
}

} // namespace
