// The image-library module host, driven with modules of the test's own: table order, lazy initialisation, the
// extension and thumbnail of a save, name lookup, and the file formats the modules serve.
#include "formats/modules/image_lib_modules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/image_files.h"
#include "formats/internal/file_test_support.h"
#include "formats/modules/internal/image_lib_modules_test_support.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "formats/save_settings.h"
#include "formats/sequence_saving.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// What the test modules saw: per module (0 TIFF, 1 SGI).
struct cCalls {
    int32_t init = 0, identify = 0, load = 0, save = 0, options = 0;
    int32_t thumbnailWidth = -1, thumbnailHeight = -1;
    std::string savedPath;
    const cImageLibInstance* instance = nullptr;
};
cCalls gCalls[2];
// Which modules identify a file whose name holds "both", "tiff" or "sgi"; the TIFF module cannot load "broken".
bool Identifies(int32_t module, const char* path) {
    return std::strstr(path, "both") != nullptr || std::strstr(path, module == 0 ? "tiff" : "sgi") != nullptr;
}

template <int32_t M> int32_t Init(cImageLibInstance* instance) {
    ++gCalls[M].init;
    gCalls[M].instance = instance;
    return M == 0 ? -1 : 0;
}
template <int32_t M> int32_t Identify(cImageLibInstance*, const char* path, cImageLibImageInfo* info) {
    ++gCalls[M].identify;
    if (!Identifies(M, path))
        return -1;
    info->width = 7 + M;
    info->height = 5;
    info->imageCount = 1;
    return 0;
}
template <int32_t M> int32_t Load(cImageLibInstance*, const char* path, cRGBABlock* image) {
    ++gCalls[M].load;
    if (std::strstr(path, "broken") != nullptr)
        return -1;
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            image->At(x, y) = {uint8_t(M), 2, 3, 255};
    return 0;
}
template <int32_t M> int32_t Save(cImageLibInstance*, const char* path, const cRGBABlock*, const cRGBABlock* thumb) {
    ++gCalls[M].save;
    gCalls[M].savedPath = path;
    gCalls[M].thumbnailWidth = thumb != nullptr ? thumb->Width() : 0;
    gCalls[M].thumbnailHeight = thumb != nullptr ? thumb->Height() : 0;
    return 0;
}
template <int32_t M> void Options(cImageLibInstance*) {
    ++gCalls[M].options;
}
int32_t Zero() {
    return 0;
}
void Free(cImageLibInstance*) {}

const cImageLibModule kTestTiff = {"Tiff",  "TIFF", "Tiff",      ".tif",  "Tiff",     1,       Zero,
                                   Init<0>, Free,   Identify<0>, nullptr, Options<0>, Load<0>, Save<0>};
const cImageLibModule kTestSgi = {"SGI imagelib", "rgb", "Sgi",       ".rgb",  "Sgi",      0,       Zero,
                                  Init<1>,        Free,  Identify<1>, nullptr, Options<1>, Load<1>, Save<1>};

int32_t gCursor = 0;
std::vector<int32_t> gCursorShapes;
int32_t gProgressClosed = 0;

class ImageLibModulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetImageLibModulesForTesting(&kTestTiff, &kTestSgi);
        gCalls[0] = cCalls();
        gCalls[1] = cCalls();
        gCursorShapes.clear();
        gCursor = 0;
        gProgressClosed = 0;
        cImageLibHostHooks hooks;
        hooks.setCursorShape = [](int32_t shape) {
            gCursorShapes.push_back(shape);
            const int32_t before = gCursor;
            gCursor = shape;
            return before;
        };
        hooks.closeProgress = [] { ++gProgressClosed; };
        SetImageLibHostHooks(hooks);
    }
    void TearDown() override {
        SetImageLibHostHooks(cImageLibHostHooks());
        SetImageLibModulesForTesting(GetTiffImageLibModule(), GetSgiImageLibModule());
    }
};

// The instances are made once with the host's fields; each module is initialised at its first use and never again,
// even when that failed; the TIFF module is asked first, so a file both read is TIFF's.
TEST_F(ImageLibModulesTest, IdentifiesInTableOrderAndInitialisesOnce) {
    int32_t count = 0;
    InitImageLibModules(count);
    EXPECT_EQ(count, 2);
    InitImageLibModules(count);
    EXPECT_EQ(count, 2);

    struct cCase {
        const char* path;
        int32_t code, width;
    };
    const cCase cases[] = {{"/a/both.x", 15, 7}, {"/a/only.sgi", 16, 8}, {"/a/tiff", 15, 7}, {"/a/none.png", -1, 0}};
    for (const cCase& c : cases) {
        cImageLibImageInfo info{};
        int32_t code = 0;
        EXPECT_EQ(IdentifyWithImageLibModules(c.path, &info, &code), c.code) << c.path;
        EXPECT_EQ(code, c.code) << c.path;
        EXPECT_EQ(info.width, c.width) << c.path;
    }
    // TIFF's InitInstance failed and was not repeated; its operations are still called.
    EXPECT_EQ(gCalls[0].init, 1);
    EXPECT_EQ(gCalls[0].identify, 4);
    EXPECT_EQ(gCalls[1].init, 1);
    EXPECT_EQ(gCalls[1].identify, 2);
    ASSERT_NE(gCalls[1].instance, nullptr);
    EXPECT_STREQ(gCalls[1].instance->hostTag, "Corvana");
    EXPECT_EQ(gCalls[1].instance->two, 2);
    EXPECT_EQ(gCalls[1].instance->one, 1);
    EXPECT_EQ(gCalls[1].instance->three, 3);

    // Loading walks the modules again; a module that identifies a file it cannot load gives -1.
    cRGBABlock image(8, 5);
    EXPECT_EQ(LoadWithImageLibModules("/a/only.sgi", image), 0);
    EXPECT_EQ(image.At(0, 0).b, 1);
    EXPECT_EQ(LoadWithImageLibModules("/a/tiff.broken", image), -1);
    EXPECT_EQ(LoadWithImageLibModules("/a/none.png", image), -1);
    EXPECT_EQ(gProgressClosed, 2);

    EXPECT_EQ(FindImageLibModuleByName("tIFFany", nullptr), 15);
    EXPECT_EQ(FindImageLibModuleByName("SGI 24", nullptr), 16);
    int32_t code = 0;
    EXPECT_EQ(FindImageLibModuleByName("tif", &code), -1);
    EXPECT_EQ(code, -1);
    EXPECT_STREQ(GetImageLibModuleExtension(15), ".tif");
    EXPECT_EQ(GetImageLibModuleExtension(17), nullptr);
    EXPECT_EQ(OpenImageLibModuleOptions(16), 1);
    EXPECT_EQ(gCalls[1].options, 1);
    EXPECT_EQ(OpenImageLibModuleOptions(3), 0);
    // The options entry of the current saver runs the module's own dialog for its code.
    const int32_t format = GetSaveFormat();
    SetSaveFormat(16);
    OpenCurrentSaverOptions();
    SetSaveFormat(format);
    EXPECT_EQ(gCalls[1].options, 2);
}

// Saving: the module's extension replaces another (compared without case), a thumbnail of at most 64 pixels goes to
// the module that wants one, the busy cursor is shown and restored; an unknown code changes nothing.
TEST_F(ImageLibModulesTest, SavesWithTheModulesExtensionAndThumbnail) {
    struct cCase {
        int32_t code, width, height;
        const char* path;
        const char* saved;
        int32_t thumbnailWidth, thumbnailHeight;
    };
    const cCase cases[] = {
        {15, 1000, 200, "/o/a.png", "/o/a.tif", 64, 12}, {15, 200, 1000, "/o/b", "/o/b.tif", 12, 64},
        {15, 10, 10, "/o/c.TIF", "/o/c.TIF", 10, 10},    {15, 1000, 3, "/o/d.tif", "/o/d.tif", 64, 1},
        {16, 100, 100, "/o/e.RGB", "/o/e.RGB", 0, 0},    {16, 100, 100, "/o.x/e", "/o.x/e.rgb", 0, 0},
    };
    for (const cCase& c : cases) {
        cRGBABlock image(c.width, c.height);
        std::string path = c.path;
        gCursorShapes.clear();
        EXPECT_EQ(SaveWithImageLibModule(c.code, image, path), 0) << c.path;
        const cCalls& calls = gCalls[c.code - 15];
        EXPECT_EQ(path, c.saved);
        EXPECT_EQ(calls.savedPath, c.saved);
        EXPECT_EQ(calls.thumbnailWidth, c.thumbnailWidth) << c.path;
        EXPECT_EQ(calls.thumbnailHeight, c.thumbnailHeight) << c.path;
        EXPECT_EQ(gCursorShapes, (std::vector<int32_t>{2, 0})) << c.path;
    }
    gCursorShapes.clear();
    const int32_t closed = gProgressClosed;
    std::string path = "/o/f.png";
    cRGBABlock image(4, 4);
    EXPECT_EQ(SaveWithImageLibModule(17, image, path), -2);
    EXPECT_EQ(path, "/o/f.png");
    EXPECT_TRUE(gCursorShapes.empty());
    EXPECT_EQ(gProgressClosed, closed);
}

// Nearest sampling takes whole source pixels, spread evenly over the source.
TEST_F(ImageLibModulesTest, ScalesByNearestSamples) {
    cRGBABlock source(1000, 200);
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 1000; ++x)
            source.At(x, y) = {uint8_t(x % 256), uint8_t(x / 256), uint8_t(y), 255};
    cRGBABlock target(64, 12);
    ScaleImageNearest(source.Row(0), 1000, 200, target.Row(0), 64, 12);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const cRGBAPixel p = target.At(x, y);
            const int32_t column = p.b + 256 * p.g;
            EXPECT_NEAR(column, x * 1000.0 / 64, 16.0) << x;
            EXPECT_NEAR(p.r, y * 200.0 / 12, 17.0) << y;
        }
    EXPECT_EQ(target.At(0, 0), source.At(0, 0));
}

// Registered with format recognition, a module's file probes as format 15 and loads through the module that
// recognises it; the writers of save formats 15 and 16 save through their modules.
TEST_F(ImageLibModulesTest, ServesFormatRecognitionAndTheWriters) {
    RegisterImageLibModuleFormats();
    cTempFolder folder;
    const std::string file = folder / "picture.sgi";
    // The test modules read any file; recognition asks them only of files that begin as TIFF or SGI files do.
    PutFile(file, {'x'});
    int32_t width = 0, height = 0, format = 0;
    EXPECT_FALSE(ProbeImageFile(PathOf(file), &width, &height, &format));
    PutFile(file, {0x01, 0xDA, 'x'});
    ClearImageFileInfoCache();
    ASSERT_TRUE(ProbeImageFile(PathOf(file), &width, &height, &format));
    EXPECT_EQ(format, kImageFormatModule);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 5);
    std::unique_ptr<cRGBABlock> image(LoadImageFile(PathOf(file)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->At(7, 4), (cRGBAPixel{1, 2, 3, 255}));

    const cImageFormatWriter* tiff = FindImageFormatWriter(15);
    ASSERT_NE(tiff, nullptr);
    EXPECT_EQ(tiff->save("/t/temporary", *image), 0);
    EXPECT_EQ(gCalls[0].savedPath, "/t/temporary");
    EXPECT_EQ(gCalls[0].thumbnailWidth, 8);
    ASSERT_NE(FindImageFormatWriter(16), nullptr);

    // A save-mode text naming a module chooses its format.
    const int32_t before = GetSaveFormat();
    ExchangeSaveModeText(u"SGI");
    EXPECT_EQ(GetSaveFormat(), 16);
    SetSaveFormat(before);
    SetImageLibModuleLookup(nullptr);
}

} // namespace
