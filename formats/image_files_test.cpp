#include "formats/image_files.h"
#include "formats/save_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formats/deep_file.h"
#include "formats/internal/declared_size_test_support.h"
#include "formats/modules/image_lib_modules.h"
#include "formats/modules/internal/image_lib_modules_test_support.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/disk_block_store.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

namespace fs = std::filesystem;
using tBytes = std::vector<uint8_t>;

// A second format for these tests: "STUB", width and height bytes, then one grey byte a pixel. Its writer writes the
// same layout, or fails half-way when told to.
constexpr int32_t kStubFormat = 9101;
const char16_t* const kStubExtensions[] = {u".stb", nullptr};
bool gFailWrites = false;

bool ProbeStub(const cFilePath& path, cImageFileInfo& info) {
    std::unique_ptr<cFileInterface> file(path.GetFileSystem()->Open(path, 1));
    uint8_t header[6];
    if (!file || file->Read(header, 6) != 6 || std::memcmp(header, "STUB", 4) != 0)
        return false;
    info.width = header[4];
    info.height = header[5];
    return true;
}

int32_t LoadStub(const cFilePath& path, cRGBABlock* image) {
    std::unique_ptr<cFileInterface> file(path.GetFileSystem()->Open(path, 1));
    uint8_t header[6];
    if (!file || file->Read(header, 6) != 6)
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

int32_t SaveStub(const char* path, const cRGBABlock& image) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "STUB" << char(image.Width()) << char(image.Height());
    if (gFailWrites) {
        out << "partial";
        return -1;
    }
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            out << char(image.At(x, y).g);
    return out.good() ? 0 : -1;
}

tBytes Stub(int32_t width, int32_t height, int32_t pixels = -1) {
    tBytes bytes = {'S', 'T', 'U', 'B', uint8_t(width), uint8_t(height)};
    for (int32_t i = 0; i < (pixels < 0 ? width * height : pixels); ++i)
        bytes.push_back(uint8_t(10 + i * 20));
    return bytes;
}

std::vector<std::string> gImageFileWarnings;

const cWString& Texts(uint32_t id) {
    static cWString missing(u"<missing>");
    static cWString unknown(u"<unknown>");
    static cWString none;
    return id == 2367 ? missing : id == 2355 ? unknown : none;
}

class ImageFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cDiskMap::Initialise(int64_t(16) << 20));
        RegisterImageFormats();
        RegisterImageFormatReader({kStubFormat, kStubExtensions, false, &ProbeStub, &LoadStub});
        cImageFormatWriter writer;
        writer.format = kStubFormat;
        writer.extension = u".stb";
        writer.alternativeExtension = u".stub";
        writer.save = &SaveStub;
        RegisterImageFormatWriter(writer);
        ClearImageFileInfoCache();
        gImageFileWarnings.clear();
        gFailWrites = false;
        nBase::nUserInteraction::SetLocalizedTextHook(&Texts);
        nBase::nUserInteraction::SetWarningHook([](const cWString& message, const cWString&) {
            gImageFileWarnings.push_back(std::string(cNarrowText(message.Text()).View()));
        });
        mSaveFormat = GetSaveFormat();
    }
    void TearDown() override {
        SetSaveFormat(mSaveFormat);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        ClearImageFileInfoCache();
        cDiskMap::Shutdown();
    }
    std::string Write(const std::string& name, const tBytes& bytes) {
        const std::string path = mFolder / name;
        WriteTestFile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
    // A 3 x 2 DEEP picture of distinct opaque colours.
    std::string WriteDeep(const std::string& name) {
        cRGBABlock image(3, 2);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                image.At(x, y) = cRGBAPixel{uint8_t(40 * x), uint8_t(90 * y), 200, 255};
        const std::string path = mFolder / name;
        EXPECT_EQ(SaveDeepImage(path.c_str(), &image), 0);
        return path;
    }
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    cTempFolder mFolder;
    int32_t mSaveFormat = 0;
};

TEST_F(ImageFilesTest, RecognisesFilesByExtensionAndContent) {
    const std::string deep = WriteDeep("pic.deep");
    const std::string deepText = ReadAll(deep);
    const tBytes deepBytes(deepText.begin(), deepText.end());
    const tBytes sun = {0x59, 0xA6, 0x6A, 0x95, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 24, 0, 0,
                        0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2,  3};
    cRGBABlock small(5, 4);
    cFilePath pngPath = PathOf(mFolder / "small.png");
    SetSaveFormat(kImageFormatPng);
    ASSERT_EQ(SaveImageInCurrentFormat(pngPath, small), 0);
    const std::string pngText = ReadAll(mFolder / "small.png");
    const tBytes pngBytes(pngText.begin(), pngText.end());
    struct cCase {
        const char* name;
        tBytes bytes;
        int32_t format;
        int32_t width;
        int32_t height;
    };
    const cCase cases[] = {
        {"copy.deep", deepBytes, kImageFormatDeep, 3, 2},
        {"a.stb", Stub(4, 3), kStubFormat, 4, 3},
        {"copy.png", pngBytes, kImageFormatPng, 5, 4},
        // The PNG test runs for ".png" names only.
        {"png.jpg", pngBytes, kImageFormatUnknown, 0, 0},
        {"upper.STB", Stub(2, 5), kStubFormat, 2, 5},
        // The stub's test runs only for its own extension.
        {"stub.img", Stub(4, 3), kImageFormatUnknown, 0, 0},
        // Names that never hold pictures are not even opened.
        {"pic.txt", deepBytes, kImageFormatUnknown, 0, 0},
        {"pic.cpp", Stub(4, 3), kImageFormatUnknown, 0, 0},
        // Unknown bytes, an empty file; a Sun raster by its content.
        {"noise.stb", {'S', 'T', 'U', 'X', 1, 1, 0}, kImageFormatUnknown, 0, 0},
        {"empty.stb", {}, kImageFormatUnknown, 0, 0},
        {"picture.ras", sun, kImageFormatSunRaster, 4, 4},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        cImageFileInfo info;
        EXPECT_EQ(DetectImageFileFormat(PathOf(path), &info, false), c.format);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        int32_t width = -1;
        int32_t height = -1;
        gImageFileWarnings.clear();
        EXPECT_EQ(GetImageInfo(PathOf(path), &width, &height), c.format);
        if (c.format == kImageFormatUnknown) {
            // Unknown and not yet supported alike: the path, then the message.
            ASSERT_EQ(gImageFileWarnings.size(), 1u);
            EXPECT_EQ(gImageFileWarnings[0], path + "\n<unknown>");
        } else {
            EXPECT_TRUE(gImageFileWarnings.empty());
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
        }
    }
    gImageFileWarnings.clear();
    const std::string missing = mFolder / "gone.stb";
    EXPECT_EQ(GetImageInfo(PathOf(missing), nullptr, nullptr), -1);
    ASSERT_EQ(gImageFileWarnings.size(), 1u);
    EXPECT_EQ(gImageFileWarnings[0], "<missing>\n" + missing);
}

// A PNG or GIF whose header declares more than its reader opens is named as too large, with the size it declares; a
// size the reader could open but the file cannot hold stays unrecognised. Either way the declared size is read from
// the header alone.
TEST_F(ImageFilesTest, AHeaderDeclaringTooLargeAPictureIsNamedWithItsSize) {
    using namespace nDeclaredSizeTest;
    const std::string tooLarge = "\nThe picture is too large to open: ";
    struct cCase {
        const char* name;
        tBytes bytes;
        int32_t width;
        int32_t height;
        bool tooLarge;
    };
    const cCase cases[] = {
        // Within the sides' limit, beyond what an image in memory may hold.
        {"huge.png", DeclaredPng(30000, 30000), 30000, 30000, true},
        {"wide.png", DeclaredPng(40000, 8), 40000, 8, true},
        {"large.png", DeclaredPng(16384, 16384), 16384, 16384, false},
        {"large.gif", DeclaredGif(16384, 16384), 16384, 16384, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        cDeclaredImageSize declared;
        ASSERT_TRUE(ReadDeclaredImageSize(PathOf(path), declared));
        EXPECT_EQ(declared.width, c.width);
        EXPECT_EQ(declared.height, c.height);
        EXPECT_EQ(declared.frameCount, 1);
        EXPECT_EQ(declared.tooLarge, c.tooLarge);
        gImageFileWarnings.clear();
        EXPECT_EQ(GetImageInfo(PathOf(path), nullptr, nullptr), -1);
        ASSERT_EQ(gImageFileWarnings.size(), 1u);
        EXPECT_EQ(gImageFileWarnings[0],
                  c.tooLarge ? path + tooLarge + std::to_string(c.width) + " x " + std::to_string(c.height) + " pixels."
                             : path + "\n<unknown>");
    }
    // Files that are no PNG or GIF declare nothing.
    cDeclaredImageSize declared;
    EXPECT_FALSE(ReadDeclaredImageSize(PathOf(Write("noise.png", {0x89, 'P', 'N', 'G', 1, 2, 3})), declared));
    EXPECT_FALSE(ReadDeclaredImageSize(PathOf(Write("stub.stb", Stub(4, 3))), declared));
}

TEST_F(ImageFilesTest, ClassifiesByExtensionAlone) {
    struct cCase {
        const char* path;
        int32_t kind;
    };
    const cCase cases[] = {
        {"/x/setup.exe", -1}, {"/x/disk.BIN", -1}, {"/x/notes.txt", -1}, {"/x/a.jpg", 1}, {"/x/a.TGA", 1},
        {"/x/a.crvp", 1},     {"/x/a.ilbm", 1},    {"/x/a.rla", 0},      {"/x/a.xyz", 0}, {"/x/noext", 0},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(ClassifyUnrecognisedFile(PathOf(c.path)), c.kind) << c.path;

    // The cache's quick pass takes a picture extension that no reader accepted as a picture, a refused one not.
    const struct {
        const char* name;
        bool valid;
    } quick[] = {{"junk.jpg", true}, {"junk.tga", true}, {"junk.bin", false}, {"junk.xyz", false}};
    for (const auto& q : quick) {
        cImageFileInfo info;
        EXPECT_EQ(GetQuickImageFileInfo(PathOf(Write(q.name, {1, 2, 3})), &info), q.valid) << q.name;
    }
}

TEST_F(ImageFilesTest, LoadsPicturesAndRefusesOtherFiles) {
    const std::string deep = WriteDeep("pic.deep");
    std::unique_ptr<cRGBABlock> image(LoadImageFile(PathOf(deep)));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Width(), 3);
    ASSERT_EQ(image->Height(), 2);
    EXPECT_EQ(image->At(2, 1).b, 80);
    EXPECT_EQ(image->At(2, 1).g, 90);
    EXPECT_EQ(image->At(2, 1).r, 200);
    EXPECT_EQ(image->At(0, 0).a, 255);

    image.reset(LoadImageFile(PathOf(Write("s.stb", Stub(2, 2)))));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->At(1, 1).g, 70);

    // A text file, a missing file, and a stub whose pixels stop half-way (no image, nothing leaked).
    for (const std::string& path :
         {Write("t.txt", {'h', 'i'}), std::string(mFolder / "none.stb"), Write("short.stb", Stub(4, 4, 5))})
        EXPECT_EQ(LoadImageFile(PathOf(path)), nullptr) << path;
    EXPECT_TRUE(gImageFileWarnings.empty());
}

TEST_F(ImageFilesTest, LoadsIntoAnImageAtItsOwnSizeOrStretched) {
    const std::string path = Write("two.stb", Stub(2, 2));
    const cRGBAPixel red{0, 0, 255, 255};

    // Into a larger image: cleared first, the picture top left.
    cRGBABlock large(4, 3);
    large.Fill(reinterpret_cast<const uint32_t*>(&red));
    EXPECT_EQ(LoadIntoImage(PathOf(path), &large), 0);
    EXPECT_EQ(large.At(0, 0).g, 10);
    EXPECT_EQ(large.At(1, 1).g, 70);
    EXPECT_EQ(large.At(3, 2).a, 0);
    EXPECT_EQ(large.At(2, 0).a, 0);

    // Into a smaller one: only what fits, nothing cleared.
    cRGBABlock small(1, 1);
    EXPECT_EQ(LoadIntoImage(PathOf(path), &small), 0);
    EXPECT_EQ(small.At(0, 0).g, 10);

    // Stretched: every pixel of the image comes from the picture.
    const std::string flat = Write("flat.stb", {'S', 'T', 'U', 'B', 2, 2, 50, 50, 50, 50});
    large.Fill(reinterpret_cast<const uint32_t*>(&red));
    EXPECT_EQ(LoadStretchedIntoImage(PathOf(flat), &large), 0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(large.At(x, y).g, 50) << x << "," << y;

    // Files that cannot be read leave their negative answer.
    EXPECT_EQ(LoadIntoImage(PathOf(Write("short.stb", Stub(4, 4, 5))), &large), -1);
    EXPECT_EQ(LoadStretchedIntoImage(PathOf(mFolder / "none.stb"), &large), -1);
}

TEST_F(ImageFilesTest, SavesThroughATemporaryFileAndKeepsTheOldOneOnFailure) {
    SetSaveFormat(kStubFormat);
    cRGBABlock image(2, 1);
    image.At(0, 0) = cRGBAPixel{7, 7, 7, 255};
    image.At(1, 0) = cRGBAPixel{9, 9, 9, 255};

    struct cCase {
        const char* given;
        const char* written;
    };
    const cCase cases[] = {{"a.png", "a.stb"}, {"b.stub", "b.stub"}, {"c", "c.stb"}, {"d.STB", "d.STB"}};
    for (const cCase& c : cases) {
        cFilePath path = PathOf(mFolder / c.given);
        ASSERT_EQ(SaveImageInCurrentFormat(path, image), 0) << c.given;
        EXPECT_EQ(path.GetText(), Wide(mFolder / c.written));
        EXPECT_EQ(ReadAll(mFolder / c.written), std::string("STUB\x02\x01\x07\x09", 8));
    }

    // A writer that fails half-way: the old file stays as it was, and no temporary file is left behind.
    const std::string target = mFolder / "a.stb";
    chmod(target.c_str(), 0640);
    const size_t before = std::distance(fs::directory_iterator(mFolder.Path()), fs::directory_iterator{});
    gFailWrites = true;
    cFilePath path = PathOf(target);
    EXPECT_EQ(SaveImageInCurrentFormat(path, image), -1);
    EXPECT_EQ(ReadAll(target), std::string("STUB\x02\x01\x07\x09", 8));
    EXPECT_EQ(std::distance(fs::directory_iterator(mFolder.Path()), fs::directory_iterator{}), long(before));

    // A replaced file keeps its permissions.
    gFailWrites = false;
    image.At(0, 0) = cRGBAPixel{1, 1, 1, 255};
    ASSERT_EQ(SaveImageInCurrentFormat(path, image), 0);
    EXPECT_EQ(ReadAll(target), std::string("STUB\x02\x01\x01\x09", 8));
    struct stat status;
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);

    // Formats without a writer (a code no writer registers), and folders that do not exist, fail without a file.
    SetSaveFormat(kImageFormatSoftimage + 9000);
    cFilePath unwritten = PathOf(mFolder / "x.none");
    EXPECT_EQ(SaveImageInCurrentFormat(unwritten, image), -1);
    SetSaveFormat(kStubFormat);
    cFilePath nowhere = PathOf(mFolder / "no/such/x.stb");
    EXPECT_EQ(SaveImageInCurrentFormat(nowhere, image), -1);
    EXPECT_FALSE(fs::exists(mFolder / "x.none"));
}

TEST_F(ImageFilesTest, TheSaveModeAnswersTheOldModeAndTakesTheNewOne) {
    SetSaveFormat(kImageFormatPng);
    struct cCase {
        const char16_t* text;
        const char16_t* answer;
        int32_t after;
    };
    GetSaveSettings() = cSaveSettings();
    const cCase cases[] = {
        // PNG reports its palette options.
        {u"", u"png local nodither 255", kImageFormatPng},
        {u"deep", u"png local nodither 255", kImageFormatDeep},
        // The stub's writer serves SaveImageInCurrentFormat; no saver writes it, so the mode is refused.
        {u"mode=9101", u"mode=9101: not available yet", kImageFormatDeep},
        {u"JPEG 80", u"deep", kImageFormatJpeg},
        {u"tga", u"jpeg 80 ", kImageFormatTarga},
        // A text that names no format changes nothing, also a file extension.
        {u".stub", u"tga 0 ", kImageFormatTarga},
        {u"nonsense", u"tga 0 ", kImageFormatTarga},
        // The built-in modules' names select their numbers, without options.
        {u"tiff b24", u"tga 0 ", 15},
        {u"sgi", u"Mode=15 ", 16},
    };
    SetImageLibModulesForTesting(GetTiffImageLibModule(), GetSgiImageLibModule());
    RegisterImageLibModuleFormats();
    for (const cCase& c : cases) {
        EXPECT_EQ(ExchangeSaveModeText(cWString(c.text)), cWString(c.answer)) << Narrow(cWString(c.text));
        EXPECT_EQ(GetSaveFormat(), c.after);
    }
    SetImageLibModuleLookup(nullptr);
}

// The options that follow a format's word: each mode text's effect shows in the answer of the next one.
TEST_F(ImageFilesTest, TheSaveModeKeepsTheJpegBmpAndPcxOptions) {
    SetSaveFormat(kImageFormatPng);
    GetSaveSettings() = cSaveSettings();
    const std::pair<const char16_t*, const char16_t*> steps[] = {
        {u"jpeg 300", u"png local nodither 255"},
        {u"jpg 0", u"jpeg 100 "}, // capped at 100; 0 keeps the quality
        {u"jpeg 35", u"jpeg 100 "},
        {u"bmp b32 dither", u"jpeg 35 "},
        {u"bmp", u"bmp b32 dither 256"}, // the word alone goes back to 24 bits
        {u"pcx", u"bmp b24 dither 256"},
        {u"pcx GLOBAL tram 8", u"pcx local dither 256"},
        {u"pcx quant nodither 300 junk", u"pcx global mat 16"}, // counts clamp to 16..256
        {u"png", u"pcx global nodither 256"},
    };
    for (const auto& [text, answer] : steps)
        EXPECT_EQ(ExchangeSaveModeText(cWString(text)), cWString(answer)) << Narrow(cWString(text));
    ExchangeSaveModeText(cWString(u"jpeg 100"));
    ExchangeSaveModeText(cWString(u"bmp b24 nodither"));
    ExchangeSaveModeText(cWString(u"pcx local dither 256"));
    SetSaveFormat(kImageFormatPng);
}

TEST_F(ImageFilesTest, PicturesSavedAsPngAndDeepLoadBackWithTheirPixels) {
    cRGBABlock image(7, 5);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x)
            image.At(x, y) = cRGBAPixel{uint8_t(30 * x), uint8_t(50 * y), uint8_t(x * y), 255};
    // Half-covered pixels come back premultiplied as they went out.
    image.At(3, 2) = cRGBAPixel{40, 20, 60, 128};
    struct cCase {
        int32_t format;
        const char* name;
        const char* written;
    };
    const cCase cases[] = {{kImageFormatPng, "out.img", "out.png"}, {kImageFormatDeep, "out.dip", "out.dip"}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.written);
        SetSaveFormat(c.format);
        cFilePath path = PathOf(mFolder / c.name);
        ASSERT_EQ(SaveImageInCurrentFormat(path, image), 0);
        EXPECT_EQ(path.GetText(), Wide(mFolder / c.written));
        std::unique_ptr<cRGBABlock> back(LoadImageFile(path));
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->Width(), 7);
        ASSERT_EQ(back->Height(), 5);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                const cRGBAPixel a = image.At(x, y);
                const cRGBAPixel b = back->At(x, y);
                EXPECT_TRUE(std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1 &&
                            a.a == b.a)
                    << x << "," << y;
            }
    }
}

} // namespace
