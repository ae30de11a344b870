// The external modules: module libraries written in C (built by the tests, see testdata/test_module.c) are copied
// into plug-in folders made here, scanned, refused when they do not match, and used to probe, read and hear files.
#include "formats/modules/external_modules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "formats/internal/file_test_support.h"
#include "formats/modules/internal/external_modules_test_support.h"
#include "foundation/disk_block_store.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "sound/sound_data.h"

namespace fs = std::filesystem;

namespace {

std::string Narrow(const cWString& text) {
    const cNarrowText narrow(text, true);
    return std::string(narrow.View());
}

class ExternalModulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(mFolder / "plugins/loader");
        fs::create_directories(mFolder / "plugins/saver");
        mSavedPlugins = cConfigManager::Get()->GetPluginsFolder();
        cConfigManager::Get()->SetPluginsFolder(PathOf(mFolder / "plugins"));
        ResetExternalModuleScans();
        // Sample data lives in the disk block store.
        SetPreferredTempFolder(MultiByteToWString(mFolder.Path().c_str(), 1));
        ASSERT_TRUE(cDiskMap::Initialise(int64_t(64) * cDiskMap::kChunkBlocks * cDiskMap::kCacheBlockBytes));
    }
    void TearDown() override {
        EXPECT_EQ(nSound::CountSoundDataCaches(), 0);
        cDiskMap::Shutdown();
        SetPreferredTempFolder(cWString());
        ResetExternalModuleScans();
        cConfigManager::Get()->SetPluginsFolder(mSavedPlugins);
    }

    // Copies a built module into a plug-in folder under a name of the test's choosing.
    void Install(const std::string& module, const std::string& as) {
        fs::copy_file(std::string(CORVANA_TEST_MODULES) + "/corvana_test_module_" + module + ".so",
                      mFolder / ("plugins/" + as));
    }

    cTempFolder mFolder;
    cFilePath mSavedPlugins;
};

} // namespace

// Every library of the loader folder is tried: the ones that match give their creation function, a text file, a
// library built against another interface version and one without the creation function are reported and skipped.
TEST_F(ExternalModulesTest, ScanKeepsMatchingLoadersAndReportsTheRest) {
    Install("loader", "loader/a_loader.so");
    Install("old", "loader/b_old.so");
    Install("nothing", "loader/c_nothing.so");
    PutFile(mFolder / "plugins/loader/d_readme.txt", {'h', 'i'});
    testing::internal::CaptureStdout();
    EXPECT_TRUE(EnsureLoaderModules());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(GetLoaderCreators().size(), 1u);
    EXPECT_NE(
        printed.find("ImportFunctionList() : LoadLibrary() failed : " + (mFolder / "plugins/loader/d_readme.txt")),
        std::string::npos)
        << printed;
    EXPECT_NE(printed.find("interface version 2 of " + (mFolder / "plugins/loader/b_old.so") + " does not match 1"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("didn't find symbol \"CreateLoaderFormat\" in " + (mFolder / "plugins/loader/c_nothing.so")),
              std::string::npos)
        << printed;
    // The folder is scanned once per run: a library added later is not seen.
    Install("loader", "loader/e_later.so");
    EXPECT_TRUE(EnsureLoaderModules());
    EXPECT_EQ(GetLoaderCreators().size(), 1u);

    cWStringList names;
    GetLoaderModuleDescriptions(names);
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(Narrow(names[0]), "Test movies 1.0");
}

// "CreateSaverFormat" alone counts once even beside "CreateSaverFormat0"; the numbered series stops at its first gap.
// Formats take ids from 1015 in scan order, each with an option index for the run.
TEST_F(ExternalModulesTest, SaverFormatsAndTheirOptionIndexes) {
    Install("saver", "saver/a_single.so");
    Install("numbered", "saver/b_numbered.so");
    ASSERT_TRUE(EnsureSaverModules());
    ASSERT_EQ(GetSaverCreators().size(), 3u);
    const char* const expected[] = {"Test saver 9", "Test saver 0", "Test saver 1"};
    for (int32_t i = 0; i < 3; ++i) {
        cSaverFormat* saver = CreateSaverModule(i);
        ASSERT_NE(saver, nullptr);
        EXPECT_STREQ(saver->functions->GetName(saver), expected[i]);
        DestroySaverModule(saver);
    }
    EXPECT_EQ(CreateSaverModule(3), nullptr);
    EXPECT_EQ(CreateSaverModule(-1), nullptr);

    EXPECT_EQ(GetSaverModuleOption(1015), 0);
    SetSaverModuleOption(1016, 1);
    EXPECT_EQ(GetSaverModuleOption(1016), 1);
    SetSaverModuleOption(1018, 5);
    SetSaverModuleOption(1014, 5);
    EXPECT_EQ(GetSaverModuleOption(1018), -1);
    EXPECT_EQ(GetSaverModuleOption(1014), -1);
    EXPECT_EQ(GetSaverModuleOption(INT32_MIN), -1);

    cWStringList names;
    GetSaverModuleDescriptions(names);
    EXPECT_EQ(names.Count(), 3);
}

// An empty saver folder, or none at all, gives no saver now and on every later call.
TEST_F(ExternalModulesTest, EmptyFoldersGiveNothingForTheRun) {
    EXPECT_FALSE(EnsureSaverModules());
    Install("saver", "saver/a_single.so");
    EXPECT_FALSE(EnsureSaverModules());
    EXPECT_TRUE(GetSaverCreators().empty());

    ResetExternalModuleScans();
    cConfigManager::Get()->SetPluginsFolder(cFilePath());
    EXPECT_FALSE(EnsureLoaderModules());
    EXPECT_EQ(ProbeWithLoaderModules("/nothing.tmov", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

// A loader probes, opens and reads frames of the files it knows; a library whose loader object has a table of
// another version is refused at the scan; a file that no loader knows gives nothing.
TEST_F(ExternalModulesTest, LoadersProbeReadFramesAndSound) {
    Install("badtable", "loader/0_bad.so");
    Install("loader", "loader/a_loader.so");
    const std::string movie = mFolder / "clip.tmov";
    PutFile(movie, {'T', 'M', 'O', 'V', ' ', '8', ' ', '6', ' ', '5', ' ', '2', '5', ' ', 's', 'o', 'u', 'n', 'd'});
    const std::string junk = mFolder / "junk.tmov";
    PutFile(junk, {'n', 'o'});

    int32_t width = 0, height = 0, frames = 0, fields = -1;
    double rate = 0, aspect = 0;
    testing::internal::CaptureStdout();
    ASSERT_EQ(ProbeWithLoaderModules(movie.c_str(), &width, &height, &frames, &fields, &rate, &aspect), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("the loader object of " +
                                                          (mFolder / "plugins/loader/0_bad.so") +
                                                          " does not match interface version 1"),
              std::string::npos);
    EXPECT_EQ(GetLoaderCreators().size(), 1u);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 6);
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(fields, 0);
    EXPECT_EQ(rate, 25.0);
    EXPECT_EQ(aspect, 1.0);
    EXPECT_EQ(ProbeWithLoaderModules(junk.c_str(), &width, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(OpenWithLoaderModule(junk.c_str()), nullptr);

    cLoaderFormat* loader = OpenWithLoaderModule(movie.c_str());
    ASSERT_NE(loader, nullptr);
    cRGBABlock image(8, 6);
    ASSERT_TRUE(ReadLoaderModuleFrame(loader, 3, image));
    EXPECT_EQ(image.At(7, 5), (cRGBAPixel{3, 100, 200, 255}));
    EXPECT_FALSE(ReadLoaderModuleFrame(loader, 5, image));
    CloseLoaderModule(loader);

    // One second of mono sound at 22050 Hz comes back in the mixer format.
    nSound::cDataCache* sound = LoadSoundWithLoaderModules(PathOf(movie));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetChannelCount(), 2);
    EXPECT_EQ(sound->GetBitsPerChannel(), 16);
    EXPECT_EQ(sound->GetSamplingRate(), nSound::GetMixerSamplingRate());
    EXPECT_NEAR(sound->GetSampleCount(), nSound::GetMixerSamplingRate(), nSound::GetMixerSamplingRate() / 50);
    int16_t samples[2 * 16] = {};
    int32_t delivered = 0;
    EXPECT_EQ(sound->ReadFrames(samples, 16, delivered, 1000), 0);
    EXPECT_NEAR(samples[0], 1000, 2);
    EXPECT_NEAR(samples[1], 1000, 2);
    sound->Release();
    // A file without sound gives none.
    PutFile(junk, {'T', 'M', 'O', 'V', ' ', '8', ' ', '6', ' ', '5', ' ', '2', '5'});
    EXPECT_EQ(LoadSoundWithLoaderModules(PathOf(junk)), nullptr);
}
