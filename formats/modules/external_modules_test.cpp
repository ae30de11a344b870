// The external modules: module libraries written in C (built by the tests, see testdata/test_module.c) are copied
// into plug-in folders made here, scanned, refused when they do not match, and used to probe, read and hear files.
#include "formats/modules/external_modules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "formats/internal/file_test_support.h"
#include "formats/modules/internal/external_modules_test_support.h"
#include "formats/modules/saver_external.h"
#include "formats/movie_source.h"
#include "formats/probe/image_format_registry.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "foundation/disk_block_store.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "sound/sound_data.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"

namespace fs = std::filesystem;

namespace {

std::string NarrowModuleText(const cWString& text) {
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
    EXPECT_EQ(NarrowModuleText(names[0]), "Test movies 1.0");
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

    // The same through the movie reader's callbacks.
    cImageFileInfo info;
    ASSERT_TRUE(ProbeLoaderModuleFile(PathOf(movie), info));
    EXPECT_EQ(info.frameCount, 5);
    EXPECT_EQ(info.frameRate, 25.0);
    EXPECT_FALSE(ProbeLoaderModuleFile(PathOf(junk), info));
    void* reader = OpenLoaderModuleFile(PathOf(movie), 24.0);
    ASSERT_NE(reader, nullptr);
    cRGBABlock first(8, 6);
    EXPECT_EQ(ReadLoaderModuleFileFrame(reader, 0, &first), 1);
    EXPECT_EQ(first.At(0, 0), (cRGBAPixel{0, 100, 200, 255}));
    CloseLoaderModuleFile(reader);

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

// Frames of one colour each: blue = index, green 50, red 60.
struct cColourSource {
    cMovieSource source;
    static int32_t GetFrame(cMovieSource* source, int32_t index, cRGBABlock* image) {
        for (int32_t y = 0; y < image->Height(); ++y)
            for (int32_t x = 0; x < image->Width(); ++x)
                image->At(x, y) = {uint8_t(index), 50, 60, 255};
        return 1;
    }
    cColourSource(int32_t frames, double rate) {
        source.mWidth = 12;
        source.mHeight = 10;
        source.mFrameCount = frames;
        source.mFrameRate = rate;
        source.GetFrame = GetFrame;
    }
};

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The bit rate reads the compression as a target size in megabytes, keeps 15 kilobytes per second for sound and
// gives bits per second; nonsense durations and sizes give 0, and a huge rate is held at the largest value.
TEST(ExternalSaverBitRateTest, TargetSizeToBitsPerSecond) {
    struct cCase {
        int32_t compression;
        double seconds;
        bool sound;
        int32_t expected;
    };
    const cCase cases[] = {
        {2, 10.0, true, 189 * 8192}, {2, 10.0, false, 204 * 8192}, {-1, 10.0, true, 0},           {1, 0.0, false, 0},
        {1, -3.0, false, 0},         {0, 10.0, true, 0},           {100, 0.04, false, INT32_MAX},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(ExternalSaverBitRate(c.compression, c.seconds, c.sound), c.expected)
            << c.compression << " " << c.seconds << " " << c.sound;
}

// A saver format of a module, made through the registry, writes the source's frames and sound through the module:
// the module sees the sequence's numbers, every frame rendered into its own buffer, the option index stored for the
// id and the sound's format. The output path takes the module's extension.
TEST_F(ExternalModulesTest, SaverWritesAnimationsThroughTheModule) {
    Install("saver", "saver/a_single.so");
    Install("numbered", "saver/b_numbered.so");
    InstallExternalModules();
    ResetSaverInfoList();
    std::vector<std::string> names;
    for (const cSaverInfo* info : GetSaverInfoList())
        if (info->mId >= kFirstExternalSaverId && info->mId <= kSaverIdExternalLast)
            names.push_back(NarrowModuleText(info->mName) + "=" + std::to_string(info->mId));
    EXPECT_EQ(names, (std::vector<std::string>{"Test saver 9=1015", "Test saver 0=1016", "Test saver 1=1017"}));

    std::unique_ptr<cFileFormatSaver> made(CreateSaver(1016));
    auto* saver = dynamic_cast<cSaverExternal*>(made.get());
    ASSERT_NE(saver, nullptr);
    ASSERT_TRUE(saver->HasModule());
    EXPECT_TRUE(saver->IsMovie());
    EXPECT_TRUE(saver->SupportsSound());
    EXPECT_EQ(saver->GetOptions()->GetAllowedModes(), 0x03);
    EXPECT_EQ(saver->GetOptions()->GetSpecialUsage(), 1);
    saver->SetOutputPath(u"a/b");
    EXPECT_EQ(NarrowModuleText(saver->GetOutputPath()), "a/b.tmov");
    saver->SetOutputPath(cWString(MultiByteToWString((mFolder / "out.avi").c_str(), 1)));
    EXPECT_EQ(NarrowModuleText(saver->GetOutputPath()), mFolder / "out.tmov");

    SetSaverModuleOption(1016, 1);
    cColourSource frames(4, 2.0);
    ASSERT_TRUE(saver->BeginSave());
    ASSERT_TRUE(saver->SaveAnimation(&frames.source));
    EXPECT_TRUE(saver->EndSave());
    // The option index stored when the saver was made (0) went to SetOption; Save gets the current one.
    EXPECT_EQ(FileText(mFolder / "out.tmov"), "TMOV 12 10 4 2\noption 1 set 0 bitrate 0\n"
                                              "frame 0 ff3c3200 ff3c3200\nframe 1 ff3c3201 ff3c3201\n"
                                              "frame 2 ff3c3202 ff3c3202\nframe 3 ff3c3203 ff3c3203\n");
    cRGBABlock image(12, 10);
    EXPECT_FALSE(saver->SaveImage(image, 1.0));

    // With sound: the mixer's format and length reach the module, and it reads samples through the sequence.
    nSound::cTrackMixer mixer;
    std::vector<int16_t> samples(2000 * 2, 300);
    mixer.AddTrack(new nSound::cTrackSimple(new nSound::cDataCache(PathOf("/m/a.wav"), samples.data(),
                                                                   nSound::kChannelLayoutStereo, 2, 16,
                                                                   nSound::GetMixerSamplingRate(), 2000)));
    frames.source.mSoundMixer = &mixer;
    saver->SetOutputPath(cWString(MultiByteToWString((mFolder / "sound").c_str(), 1)));
    ASSERT_TRUE(saver->SaveAnimation(&frames.source));
    const std::string text = FileText(mFolder / "sound.tmov");
    EXPECT_NE(text.find("sound 2 2 16 4 " + std::to_string(mixer.GetSampleCount()) + " " +
                        std::to_string(nSound::GetMixerSamplingRate()) + " delivered 2\n"),
              std::string::npos)
        << text;
    made.reset();

    // An id without a format of its own takes the first format.
    std::unique_ptr<cSaverExternal> first(new cSaverExternal(1100));
    ASSERT_TRUE(first->HasModule());
    first->SetOutputPath(cWString(MultiByteToWString((mFolder / "first").c_str(), 1)));
    frames.source.mSoundMixer = nullptr;
    ASSERT_TRUE(first->SaveAnimation(&frames.source));
    EXPECT_EQ(FileText(mFolder / "first.tmov").rfind("TMOV 12 10 4 2\noption 0 set 0 bitrate", 0), 0u);
    first.reset();
    SetExternalSaverFormats(cExternalSaverFormats());
    ResetSaverInfoList();
}

// Without any saver module the saver has nothing to write with.
TEST_F(ExternalModulesTest, SaverWithoutModulesWritesNothing) {
    cSaverExternal saver(1015);
    EXPECT_FALSE(saver.HasModule());
    EXPECT_FALSE(saver.SupportsSound());
    saver.SetOutputPath(u"a/b.avi");
    EXPECT_EQ(NarrowModuleText(saver.GetOutputPath()), "a/b.avi");
    cColourSource frames(2, 25.0);
    EXPECT_FALSE(saver.SaveAnimation(&frames.source));
}

} // namespace
