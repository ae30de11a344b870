// Finding and binding the media stream library, the program working without it, and the stored codec choices.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "image/rgba_block.h"
#include "mediastream/internal/movie_test_support.h"
#include "mediastream/media_stream_library.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"

using namespace nMovieTest;
namespace fs = std::filesystem;

namespace {

// The complete library from the runtime tree; the tests copy it under either name.
const std::string kBuilt = std::string(CORVANA_RUNTIME_DIR) + "/data/corvana_vbx64.so";
// A library lacking at least one export, used to show that a partial match is refused.
const std::string kIncomplete = CORVANA_INCOMPLETE_VBX;

// Gives each test its own data folders and forgets the binding afterwards. The reset runs before
// mFolder is destroyed, so the library is unloaded before its folder goes.
class MediaStreamBindingTest : public ::testing::Test {
protected:
    void TearDown() override { nMediaStreamTesting::Reset(); }

    // A data folder holding the given files (copies of the built or of the incomplete library).
    std::string DataFolder(const std::vector<std::pair<std::string, std::string>>& files) {
        // The counter gives every call a fresh folder (data0, data1 and so on), so no case finds a
        // library left by an earlier one.
        const std::string folder = mFolder / ("data" + std::to_string(mCount++));
        fs::create_directories(folder);
        for (const auto& [name, source] : files) {
            fs::copy_file(source, folder + "/" + name);
        }
        return folder;
    }

    cTempFolder mFolder;
    int mCount = 0;
};

TEST_F(MediaStreamBindingTest, FirstNameThenSecondAndALibraryLackingAnExportIsRefused) {
    struct cCase {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        bool available;
    };
    // The "first lacks an export" case shows that a refused first file does not end the search,
    // and "first preferred" that the second file is not needed once the first binds.
    const std::vector<cCase> cases = {
        {"second name only", {{"corvana_vbx64.so", kBuilt}}, true},
        {"first name only", {{"corvana_vbx.so", kBuilt}}, true},
        {"first lacks an export", {{"corvana_vbx.so", kIncomplete}, {"corvana_vbx64.so", kBuilt}}, true},
        {"first preferred", {{"corvana_vbx.so", kBuilt}, {"corvana_vbx64.so", kIncomplete}}, true},
        {"lacks VBXGetAudio", {{"corvana_vbx64.so", kIncomplete}}, false},
        {"no library", {}, false},
    };
    for (const cCase& test : cases) {
        // Also clears the failure of an earlier case, which would otherwise be the answer for all
        // later ones.
        nMediaStreamTesting::RebindFrom(PathOf(DataFolder(test.files)));
        EXPECT_EQ(IsMediaStreamLibraryAvailable(), test.available) << test.what;
        if (test.available) {
            // The built library answers, not the incomplete one (whose names are all "stub").
            ASSERT_NE(GetMediaStreamVideoCodecName(0), nullptr) << test.what;
            EXPECT_EQ(std::u16string_view(GetMediaStreamVideoCodecName(0)), u"Uncompressed (UYVY)") << test.what;
            continue;
        }
        // Without the library every wrapper answers 0, null or false.
        cRGBABlock image(4, 4);
        int32_t channels = 0, bytes = 0, rate = 0;
        int64_t count = 0;
        // The avi extension is an accepted one, so the 0 comes from the failed binding and not
        // from the extension test.
        EXPECT_EQ(
            ProbeMediaStreamMovie(PathOf(mFolder / "a.avi"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(OpenMediaStreamMovie("/nowhere.avi"), nullptr);
        EXPECT_EQ(GetMediaStreamFrame(nullptr, 0, &image), 0);
        EXPECT_FALSE(ProbeMediaStreamAudio("/nowhere.wav", &channels, &bytes, &rate, &count));
        EXPECT_EQ(OpenMediaStreamAudio("/nowhere.wav"), nullptr);
        EXPECT_FALSE(ReadMediaStreamAudio(nullptr, nullptr, nullptr));
        EXPECT_EQ(CreateMediaStreamMovie((mFolder / "x.avi").c_str(), 8, 8, 0, 25, 1, 0, 16, 44100, 1), nullptr);
        EXPECT_FALSE(PutMediaStreamVideoFrame(nullptr, &image));
        EXPECT_FALSE(PutMediaStreamAudio(nullptr, nullptr, 0));
        EXPECT_EQ(GetMediaStreamVideoCodecName(0), nullptr);
        EXPECT_EQ(GetMediaStreamAudioCodecName(0), nullptr);
        EXPECT_EQ(GetMediaStreamVideoCodec(), 0);
        EXPECT_EQ(GetMediaStreamAudioCodec(), 0);
        // Null is fine here because the unbound wrappers return before passing the pointer on.
        CloseMediaStreamMovie(nullptr);
        CloseMediaStreamAudio(nullptr);
        FinishMediaStreamMovie(nullptr);
        EXPECT_FALSE(fs::exists(mFolder / "x.avi"));
    }
}

TEST_F(MediaStreamBindingTest, AFailedBindingIsFinalForTheRun) {
    const std::string folder = DataFolder({});
    nMediaStreamTesting::RebindFrom(PathOf(folder));
    EXPECT_FALSE(LoadMediaStreamLibrary());
    // The library arrives only after the failure; the second call answers from the remembered
    // state without looking into the folder.
    fs::copy_file(kBuilt, folder + "/corvana_vbx64.so");
    EXPECT_FALSE(LoadMediaStreamLibrary());
    EXPECT_EQ(GetMediaStreamVideoCodecName(0), nullptr);
}

TEST_F(MediaStreamBindingTest, OnlyTheListedExtensionsAreAskedAbout) {
    // "clip.wmv.bak" is refused because only the last extension counts, and "clip." because its
    // extension is empty.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"clip.avi", true},  {"clip.M2V", true},  {"clip.MoV", true},      {"clip.wmv", true}, {"clip.camv", true},
        {"clip.mp4", false}, {"clip.mkv", false}, {"clip.wmv.bak", false}, {"clip", false},    {"clip.", false},
        {"song.mp3", true},  {"song.aiff", true}, {"pic.png", false},
    };
    for (const auto& [name, accepted] : cases) {
        EXPECT_EQ(IsMediaStreamMovieExtension(PathOf(mFolder / name)), accepted) << name;
    }
    // A movie the library reads well is still not probed under another extension.
    BindBuiltLibrary();
    const std::string movie = mFolder / "clip.mp4";
    ASSERT_TRUE(MakeMovie(mFolder.Path(), movie, 3, 16, 16, "25", {"-c:v", "mpeg4"}));
    EXPECT_EQ(ProbeMediaStreamMovie(PathOf(movie), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // The same file under another name is now recognised, so the extension alone made the
    // difference.
    fs::rename(movie, mFolder / "clip.mov");
    EXPECT_EQ(ProbeMediaStreamMovie(PathOf(mFolder / "clip.mov"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              1);
}

// The installation's data folder is where the program looks; the codec choices live in section "IO".
class MediaStreamSettingsTest : public MediaStreamBindingTest {
protected:
    void SetUp() override {
        fs::create_directories(mBase + "/install/data");
        fs::copy_file(kBuilt, mBase + "/install/data/corvana_vbx64.so");
        // One stored choice is a number and the other is not, so both ways of reading a setting
        // are covered.
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[IO]\nVBXVideoMode=3\nVBXAudioMode=word\n");
        fs::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), MultiByteToWString((mBase + "/root").c_str(), 1));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        // Drops any earlier binding and folder override, so the next load looks in the
        // installation set up above.
        nMediaStreamTesting::Reset();
    }
    void TearDown() override {
        // This override replaces the base fixture's TearDown, so the reset has to be repeated
        // here.
        nMediaStreamTesting::Reset();
        cConfigManager::Destroy();
    }
    // Declared before mConfigHome, whose initialiser uses it; members are built in order of
    // declaration, after the base class with mFolder.
    const std::string mBase = mFolder.Path();
    // Points the user's configuration folder into the temporary folder, so the test neither reads
    // nor changes the real one.
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

TEST_F(MediaStreamSettingsTest, StoredChoicesAreSelectedBeforeEveryMovieAndSavedAsDecimalText) {
    ASSERT_TRUE(LoadMediaStreamLibrary());
    // A selection other than 0, so that the 0 expected below can only come from loading the
    // setting.
    SelectMediaStreamAudioCodec(2);
    LoadMediaStreamCodecSettings();
    EXPECT_EQ(GetMediaStreamVideoCodec(), 3);
    // Text that is no number selects the first entry.
    EXPECT_EQ(GetMediaStreamAudioCodec(), 0);

    // A movie is written with the stored choice (entry 3: 32-bit pixels), whatever was selected before.
    SelectMediaStreamVideoCodec(0);
    const std::string path = mFolder / "stored.avi";
    tVBXWriter* writer = CreateMediaStreamMovie(path.c_str(), 8, 8, 0, 25.0, 1.0, 0, 16, 44100, 1);
    ASSERT_NE(writer, nullptr);
    // The movie is finished before ffprobe reads it.
    FinishMediaStreamMovie(writer);
    std::string output;
    RunProgram({CORVANA_FFPROBE, "-v", "error", "-show_entries", "stream=pix_fmt", "-of", "csv=p=0", path}, &output);
    // Only the first four characters are compared, which leaves out the line end that follows the
    // format name.
    EXPECT_EQ(output.substr(0, 4), "bgra");

    // Both numbers differ from the stored settings, so finding them again proves that saving
    // replaced the old text.
    SelectMediaStreamVideoCodec(1);
    SelectMediaStreamAudioCodec(4);
    SaveMediaStreamCodecSettings();
    char buffer[16] = {};
    GetConfigStringA(u"IO", u"VBXVideoMode", buffer, u"", 16);
    EXPECT_STREQ(buffer, "1");
    GetConfigStringA(u"IO", u"VBXAudioMode", buffer, u"", 16);
    EXPECT_STREQ(buffer, "4");
}

} // namespace
