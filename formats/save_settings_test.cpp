#include "formats/save_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/file/project_file.h"
#include "formats/codecs/tga_input.h"
#include "formats/image_files.h"
#include "formats/modules/image_lib_modules.h"
#include "formats/modules/internal/image_lib_modules_test_support.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/file_format_saver.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "formats/sequence_saving.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"

namespace {

// A saver of a higher folder for a format this library has no writer of, sharing the built-in class's options.
class cInstalledSaver : public cFileFormatSaver {
public:
    explicit cInstalledSaver(int32_t id) { mOptions = &GetBuiltinSaverOptions(id); }
    bool BeginSave() override { return true; }
    bool EndSave() override { return true; }
    bool SaveAnimation(cMovieSource*) override { return true; }
    bool SaveImage(cRGBABlock&, double) override { return true; }
};

cFileFormatSaver* CreateInstalledSaver(int32_t id) {
    return new cInstalledSaver(id);
}

class SaveSettings : public ::testing::Test {
protected:
    void SetUp() override {
        mSaveFormat = GetSaveFormat();
        mTga = GetTgaCompression();
        GetSaveSettings() = cSaveSettings();
        SetSaveFormat(11);
    }
    void TearDown() override {
        SetSaveFormat(mSaveFormat);
        SetTgaCompression(mTga);
        GetSaveSettings() = cSaveSettings();
    }
    static std::string Swap(const char16_t* text) { return Narrow(SwapSaveModeString(cWString(text))); }
    int32_t mSaveFormat = 0;
    int32_t mTga = 0;
};

TEST_F(SaveSettings, TheModeStringReportsAndTakesTheSettings) {
    // With no text the string is only reported.
    EXPECT_EQ(Swap(u""), "png local nodither 255");
    EXPECT_EQ(GetSaveFormat(), 11);
    struct cCase {
        const char16_t* text;
        const char* answer; // the mode string before the text
        int32_t id;
    };
    const cCase cases[] = {
        // JPEG: above 100 stored as 100, 0 keeps the quality.
        {u"jpeg 250", "png local nodither 255", 5},
        {u"jpeg 0", "jpeg 100 ", 5},
        {u"jpeg 40", "jpeg 100 ", 5},
        // Targa: the word alone turns compression off, a non-zero number on.
        {u"tga 1", "jpeg 40 ", 3},
        {u"targa", "tga 1 ", 3},
        {u"vst", "tga 0 ", 3},
        // The GIF colour count is clamped, its palette kind kept.
        {u"gif 300", "tga 0 ", 1003},
        {u"png b32 dither 64", "gif global dither 256", 11},
        {u"nothing", "png b32 dither 64", 11},
    };
    // GIF and the internal AVI are written by savers that higher folders install.
    SetSaverFactory(kSaverIdGIF, CreateInstalledSaver);
    SetSaverFactory(kSaverIdAVIBasic, CreateInstalledSaver);
    for (const cCase& c : cases) {
        EXPECT_EQ(Swap(c.text), c.answer) << Narrow(cWString(c.text));
        EXPECT_EQ(GetSaveFormat(), c.id) << Narrow(cWString(c.text));
    }
    EXPECT_EQ(GetSaveSettings().png.kind, 5);
    // The internal AVI reports its Mode and compression.
    cSaverMode& avi = GetBuiltinSaverOptions(kSaverIdAVIBasic);
    const cSaverMode kept = avi;
    EXPECT_EQ(Swap(u"avi mjpg 250"), "png b32 dither 64");
    EXPECT_EQ(avi.GetMode(), 128);
    EXPECT_EQ(Swap(u"avi rgba 50"), "avi mjpg  100");
    EXPECT_EQ(Swap(u""), "avi rgba  -1");
    avi = kept;
    SetSaverFactory(kSaverIdGIF, nullptr);
    SetSaverFactory(kSaverIdAVIBasic, nullptr);
}

// A format whose writer is not built is refused when it is chosen, as every part not built yet is: the mode and its
// options stay, so that the next save writes what the mode said. Formats with writers are taken.
TEST_F(SaveSettings, AFormatWithoutItsWriterIsRefusedAndTheModeStays) {
    // The program's own image-library modules, which write TIFF and SGI.
    SetImageLibModulesForTesting(GetTiffImageLibModule(), GetSgiImageLibModule());
    RegisterImageLibModuleFormats();
    const std::pair<const char16_t*, const char*> refused[] = {
        // An id without a saver of its own (no external module collected).
        {u"mode=1015", "mode=1015: not available yet"},
    };
    for (const auto& [text, answer] : refused) {
        EXPECT_EQ(Swap(text), answer) << Narrow(cWString(text));
        EXPECT_EQ(GetSaveFormat(), 11) << Narrow(cWString(text));
    }
    EXPECT_EQ(GetSaveSettings().gif.count, 256);
    EXPECT_EQ(Swap(u""), "png local nodither 255");
    const std::pair<const char16_t*, int32_t> taken[] = {
        {u"deep", 1001}, {u"bmp", 8},  {u"pcx", 9},  {u"jpeg", 5}, {u"tiff", 15},   {u"SGI", 16},   {u"tga", 3},
        {u"psd", 12},    {u"Sun", 7},  {u"ilbm", 2}, {u"flc", 1002}, {u"vpb", 14}, {u"GIF 64", 1003}, {u"png", 11}};
    for (const auto& [text, id] : taken) {
        Swap(text);
        EXPECT_EQ(GetSaveFormat(), id) << Narrow(cWString(text));
    }
    // The GIF words reach the GIF saver's options, from which it sets the writer's settings.
    EXPECT_EQ(GetSaveSettings().gif.count, 64);
    EXPECT_EQ(GetBuiltinSaverOptions(kSaverIdGIF).GetPaletteCount(), 64);
    Swap(u"gif local nodither 32");
    EXPECT_EQ(GetBuiltinSaverOptions(kSaverIdGIF).GetPalette(), cSaverMode::kPalettePerImage);
    EXPECT_FALSE(GetBuiltinSaverOptions(kSaverIdGIF).GetDither());
    EXPECT_EQ(GetBuiltinSaverOptions(kSaverIdGIF).GetPaletteCount(), 32);
    // The program's own AVI writer.
    Swap(u"avi rgb");
    EXPECT_EQ(GetSaveFormat(), 1117);
    SetImageLibModuleLookup(nullptr);
}

TEST_F(SaveSettings, ExtensionsOfTheCurrentSaver) {
    struct cCase {
        int32_t id;
        const char* main;
        const char* alternative;
    };
    const cCase cases[] = {
        {3, ".tga", ".vst"}, {1002, ".flc", ".fli"}, {1117, ".avi", ""}, {15, ".tif", ""}, {4, "", ""}, {6, "", ""}};
    for (const cCase& c : cases) {
        SetSaveFormat(c.id);
        cWString main;
        cWString alternative;
        GetFormatExtensions(main, alternative);
        EXPECT_EQ(Narrow(main), c.main) << c.id;
        EXPECT_EQ(Narrow(alternative), c.alternative) << c.id;
    }
    // The main extension replaces another one; the alternative one is kept, case ignored.
    SetSaveFormat(3);
    const std::pair<const char16_t*, const char*> paths[] = {
        {u"/a/shot.VST", "/a/shot.VST"}, {u"/a/shot.png", "/a/shot.tga"}, {u"/a/shot", "/a/shot.tga"}};
    for (const auto& [given, expected] : paths) {
        cFilePath path{cWString(given)};
        EXPECT_TRUE(EnsureSaverExtension(path));
        EXPECT_EQ(Narrow(path.GetText()), expected);
    }
    SetSaveFormat(4);
    cFilePath path{cWString(u"/a/shot.png")};
    EXPECT_FALSE(EnsureSaverExtension(path));
    EXPECT_EQ(Narrow(path.GetText()), "/a/shot.png");
    cWString title(u"Save");
    SetSaveFormat(11);
    AppendSaverExtension(title);
    EXPECT_EQ(Narrow(title), "Save .png");
    EXPECT_FALSE(HasFormatOptions());
    SetSaveFormat(3);
    EXPECT_TRUE(HasFormatOptions());
}

// The question of the program's window, replaced by one that counts.
class cCountingHooks : public nProjectFile::cProjectFileHooks {
public:
    bool ConfirmOverwrite(const cFilePath&) override {
        ++asked;
        return answer;
    }
    int32_t asked = 0;
    bool answer = false;
};

TEST_F(SaveSettings, OverwritingAsksOnlyForWhatExists) {
    cTempFolder folder;
    cCountingHooks hooks;
    nProjectFile::InstallHooks(&hooks);
    const std::string existing = folder / "there.png";
    ASSERT_TRUE(WriteTestFile(existing, "x"));
    EXPECT_EQ(ConfirmOverwrite((folder / "missing.png").c_str()), 0);
    EXPECT_FALSE(ConfirmOverwrite(PathOf(folder / "missing.png")));
    EXPECT_EQ(hooks.asked, 0);
    EXPECT_EQ(ConfirmOverwrite(existing.c_str()), 1);
    hooks.answer = true;
    EXPECT_EQ(ConfirmOverwrite(existing.c_str()), 0);
    // A folder named with a trailing separator exists too.
    EXPECT_EQ(ConfirmOverwrite((folder.Path() + "/").c_str()), 0);
    EXPECT_EQ(hooks.asked, 3);
    nProjectFile::InstallHooks(nullptr);
}

TEST_F(SaveSettings, TheSettingsAreReadAndWrittenInSectionIO) {
    cTempFolder folder;
    cScopedEnv configHome("XDG_CONFIG_HOME", folder.Path() + "/xdg");
    ASSERT_TRUE(WriteTestFile(folder.Path() + "/install/Default Config/config.ini",
                              "[IO]\nFileFormat=3\nGif_Colors=64\nExportWStencil=5\nPNG_Palette=junk\n"));
    std::filesystem::create_directories(folder.Path() + "/root");
    cConfigManager* manager = cConfigManager::Get();
    manager->Initialise(PathOf(folder.Path() + "/install"), Wide(folder.Path() + "/root"));
    ASSERT_NE(manager->ConfigFile(), nullptr);
    ReadSaveSettings();
    EXPECT_EQ(GetSaveFormat(), 3);
    EXPECT_EQ(GetSaveSettings().gif.count, 64);
    EXPECT_EQ(GetSaveSettings().gif.kind, 2);
    EXPECT_TRUE(GetSaveSettings().exportWithStencil);
    EXPECT_EQ(GetSaveSettings().png.kind, 0);
    GetSaveSettings().jpegPower = 55;
    SetSaveFormat(8);
    WriteSaveSettings();
    EXPECT_EQ(Narrow(GetConfigString(u"IO", u"FileFormat", u"")), "8");
    EXPECT_EQ(Narrow(GetConfigString(u"IO", u"JPeg_power", u"")), "55");
    EXPECT_EQ(Narrow(GetConfigString(u"IO", u"ExportWStencil", u"")), "1");
    // A missing key keeps the default; FileFormat's default is PNG.
    RemoveConfigSection(u"IO");
    GetSaveSettings() = cSaveSettings();
    ReadSaveSettings();
    EXPECT_EQ(GetSaveFormat(), 11);
    EXPECT_EQ(GetSaveSettings().png.count, 255);
    cConfigManager::Destroy();
}

// A module saver of the test, sharing one options record whose Mode its module does not allow.
cSaverMode gModuleOptions(4 | 64, 1, 0, false, 16, 0, 1, -1, 100, 0, 0);
class cModuleSaver : public cFileFormatSaverStill {
public:
    cModuleSaver() { mOptions = &gModuleOptions; }
    bool BeginSave() override { return true; }
    bool EndSave() override { return true; }
    bool SaveImage(cRGBABlock&, double) override { return false; }
};

TEST_F(SaveSettings, AModulesOptionsBringItsModeIntoTheAllowedOnes) {
    cExternalSaverFormats external;
    external.count = [] { return 1; };
    external.create = [](int32_t) -> cFileFormatSaver* { return new cModuleSaver; };
    SetExternalSaverFormats(external);
    static int32_t shown = 0;
    SetSaverOptionsHook([](int32_t id) {
        shown = id;
        return true;
    });
    SetSaveFormat(1015);
    OpenCurrentSaverOptions();
    EXPECT_EQ(shown, 1015);
    // 1, 2 are not allowed; 64 comes before 4 in the order of preference.
    EXPECT_EQ(gModuleOptions.GetMode(), 64);
    // Ids without options show nothing.
    shown = 0;
    SetSaveFormat(11);
    OpenCurrentSaverOptions();
    EXPECT_EQ(shown, 0);
    SetSaveFormat(13);
    OpenCurrentSaverOptions();
    EXPECT_EQ(shown, 13);
    SetSaverOptionsHook(nullptr);
    SetExternalSaverFormats({});
}

} // namespace
