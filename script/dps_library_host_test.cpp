#include "script/dps_library_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/dps_library.h"
#include "formats/movie_files.h"
#include "formats/savers/saver_registry.h"
#include "image/rgba_block.h"
#include "script/internal/plugin_test_support.h"

namespace {

class DpsLibraryBinding : public cPluginHostTest {
protected:
    void SetUp() override {
        cPluginHostTest::SetUp();
        nDpsTesting::Reset();
        InstallDpsLibraryHost();
        RegisterDpsMovieFormat();
    }
    void TearDown() override {
        nDpsTesting::Reset();
        SetDpsLibraryHost(cDpsLibraryHost());
        ResetSaverInfoList();
        cPluginHostTest::TearDown();
    }
    void PutBoardLibrary(const std::string& kind, const std::string& name) {
        std::filesystem::copy_file(std::string(CORVANA_TEST_PLUGINS) + "/corvana_test_dps_" + kind + ".so",
                                   mPlugins + "/" + name, std::filesystem::copy_options::overwrite_existing);
    }
    static bool DpsSaverOffered() {
        ResetSaverInfoList();
        for (const cSaverInfo* info : GetSaverInfoList())
            if (info->mId == kSaverIdDPS)
                return true;
        return false;
    }
};

TEST_F(DpsLibraryBinding, WithoutABoardLibraryEveryCallAnswersNothingForTheRestOfTheRun) {
    EXPECT_EQ(GetDpsLibraryState(), eDpsLibraryState::kUntried);
    EXPECT_EQ(DpsAvailable(), 0);
    EXPECT_EQ(GetDpsLibraryState(), eDpsLibraryState::kUnavailable);
    cRGBABlock image(4, 4);
    EXPECT_EQ(DpsFileCreate("/tmp/x.dps", 1, 4, 4, 30.0, 1.0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(DpsSaveFrame(&image, &image), 0);
    int32_t width = -5, height = -5, frames = -5, fieldOrder = -5;
    double rate = -5.0, aspect = -5.0;
    EXPECT_EQ(DpsIsMovieSequence("/tmp/x.dps", &width, &height, &frames, &fieldOrder, &rate, &aspect), 0);
    EXPECT_EQ(width, -5);
    EXPECT_EQ(DpsOpenMovie("/tmp/x.dps"), nullptr);
    EXPECT_EQ(DpsMovieGetFrame(&image, 0, &image), 0);
    DpsSaveClose(nullptr);
    DpsCloseMovie(nullptr);
    DpsConfig(&image, 25.0);
    // The board's movies are not recognised and its saver is not offered.
    EXPECT_EQ(ProbeMovieFile(PathOf(mFolder / "board.dps"), &width, &height, &frames, &fieldOrder, &rate, &aspect),
              -1);
    EXPECT_FALSE(DpsSaverOffered());
    EXPECT_EQ(GuessMovieKindByExtension(PathOf(mFolder / "board.dps")), kMovieKindUnavailable);

    // A library that turns up later is not tried again in this run.
    PutBoardLibrary("complete", "corvana_dps.so");
    EXPECT_FALSE(EnsureDpsLibrary());
    EXPECT_EQ(DpsAvailable(), 0);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(DpsLibraryBinding, TheFirstLibraryWithAllNineFunctionsIsBound) {
    // The first name lacks a function and is passed over; the second is missing; the third binds.
    PutBoardLibrary("noconfig", "corvana_dps_quattrus.so");
    PutBoardLibrary("complete", "corvana_dps.so");
    EXPECT_TRUE(EnsureDpsLibrary());
    EXPECT_EQ(GetDpsLibraryState(), eDpsLibraryState::kBound);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"dps parameters []", "dps parameters []"}));
    // The library that lacked a function stays loaded.
    EXPECT_NE(FindPluginByPath("corvana_dps_quattrus.so"), nullptr);

    EXPECT_EQ(DpsAvailable(), 7);
    cRGBABlock image(4, 4);
    void* writer = DpsFileCreate("/tmp/x.dps", 3, 4, 4, 25.0, 1.0, 0, 2, 48000, 16);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(DpsSaveFrame(writer, &image), 1);
    DpsSaveClose(writer);
    void* reader = DpsOpenMovie("/tmp/x.dps");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(DpsMovieGetFrame(reader, 4, &image), 5);
    DpsCloseMovie(reader);
    DpsConfig(&image, 25.0);

    // The movie probe reports the board's format with what the library filled in, and the saver is offered.
    int32_t width = 0, height = 0, frames = 0, fieldOrder = 0;
    double rate = 0.0, aspect = 0.0;
    EXPECT_EQ(ProbeMovieFile(PathOf(mFolder / "board.DPS"), &width, &height, &frames, &fieldOrder, &rate, &aspect),
              kMovieFormatDps);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 576);
    EXPECT_EQ(frames, 50);
    EXPECT_EQ(fieldOrder, 1);
    EXPECT_DOUBLE_EQ(rate, 25.0);
    EXPECT_DOUBLE_EQ(aspect, 1.0926);
    EXPECT_TRUE(DpsSaverOffered());
    EXPECT_EQ(GuessMovieKindByExtension(PathOf(mFolder / "board.dps")), kMovieFormatDps);
}

TEST_F(DpsLibraryBinding, BindingStopsAtTheFirstMissingRequiredName) {
    PutBoardLibrary("noconfig", "board.so");
    cDpsFunction table[] = {
        {"DPSAvailable", nullptr, true},
        {"DPSConfig", nullptr, false},
        {"DPSOpenMovie", nullptr, true},
    };
    EXPECT_TRUE(BindDpsLibrary("board.so", table, 3));
    EXPECT_NE(table[0].address, nullptr);
    EXPECT_EQ(table[1].address, nullptr);
    EXPECT_NE(table[2].address, nullptr);

    cDpsFunction required[] = {
        {"DPSAvailable", nullptr, true},
        {"DPSConfig", nullptr, true},
        {"DPSOpenMovie", nullptr, true},
    };
    EXPECT_FALSE(BindDpsLibrary("board.so", required, 3));
    EXPECT_NE(required[0].address, nullptr);
    EXPECT_EQ(required[2].address, nullptr);
    EXPECT_FALSE(BindDpsLibrary("absent.so", required, 3));
    // Binding a table by hand leaves the program's binding untried.
    EXPECT_EQ(GetDpsLibraryState(), eDpsLibraryState::kUntried);
}

} // namespace
