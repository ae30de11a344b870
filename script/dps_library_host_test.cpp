/*
 * Tests the binding of a DPS board library and what the movie probe and the saver make of it, with
 * small test plug-ins in place of a real board's library. A test copies the plug-ins it needs into
 * the plug-in folder, and the first call that needs the library then tries to bind it. The
 * plug-ins log the calls they get; TakeLog hands over the entries gathered since it was last
 * called, so whole call sequences can be compared. The binding's outcome outlasts a single call,
 * which is why the fixture resets it around each test.
 */
#include "script/dps_library_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/dps_library.h"
#include "formats/movie_files.h"
#include "formats/movie_source.h"
#include "formats/savers/file_format_saver.h"
#include "formats/savers/saver_registry.h"
#include "image/rgba_block.h"
#include "script/internal/plugin_test_support.h"

namespace {

class DpsLibraryBinding : public cPluginHostTest {
protected:
    void SetUp() override {
        cPluginHostTest::SetUp();
        // Puts the binding back to untried; otherwise one test's outcome, bound or unavailable,
        // would decide the next one's.
        nDpsTesting::Reset();
        InstallDpsLibraryHost();
        RegisterDpsMovieFormat();
    }
    void TearDown() override {
        nDpsTesting::Reset();
        // An empty host takes back the functions installed in SetUp, so nothing later in the test
        // program reaches the plug-in host through them.
        SetDpsLibraryHost(cDpsLibraryHost());
        ResetSaverInfoList();
        cPluginHostTest::TearDown();
    }
    // The kind picks the test plug-in and the name is what the binding sees, so one plug-in can
    // stand under different library names.
    void PutBoardLibrary(const std::string& kind, const std::string& name) {
        std::filesystem::copy_file(std::string(CORVANA_TEST_PLUGINS) + "/corvana_test_dps_" + kind + ".so",
                                   mPlugins + "/" + name, std::filesystem::copy_options::overwrite_existing);
    }
    // The list is reset first so that the answer follows the library's present state, not a list
    // made earlier.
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
    // The first call makes the one attempt to bind, which moves the state from untried to
    // unavailable.
    EXPECT_EQ(DpsAvailable(), 0);
    EXPECT_EQ(GetDpsLibraryState(), eDpsLibraryState::kUnavailable);
    cRGBABlock image(4, 4);
    EXPECT_EQ(DpsFileCreate("/tmp/x.dps", 1, 4, 4, 30.0, 1.0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(DpsSaveFrame(&image, &image), 0);
    // The odd start value -5 shows below that a call without a library leaves the caller's width
    // alone.
    int32_t width = -5, height = -5, frames = -5, fieldOrder = -5;
    double rate = -5.0, aspect = -5.0;
    EXPECT_EQ(DpsIsMovieSequence("/tmp/x.dps", &width, &height, &frames, &fieldOrder, &rate, &aspect), 0);
    EXPECT_EQ(width, -5);
    EXPECT_EQ(DpsOpenMovie("/tmp/x.dps"), nullptr);
    EXPECT_EQ(DpsMovieGetFrame(&image, 0, &image), 0);
    // These calls give no answer to compare; what counts is that they return without a library,
    // two of them on null.
    DpsSaveClose(nullptr);
    DpsCloseMovie(nullptr);
    DpsConfig(&image, 25.0);
    // The board's movies are not recognised and its saver is not offered.
    EXPECT_EQ(ProbeMovieFile(PathOf(mFolder / "board.dps"), &width, &height, &frames, &fieldOrder, &rate, &aspect), -1);
    EXPECT_FALSE(DpsSaverOffered());
    EXPECT_EQ(GuessMovieKindByExtension(PathOf(mFolder / "board.dps")), kMovieKindUnavailable);
    EXPECT_FALSE(SaverHasWriter(kSaverIdDPS));

    // A library that turns up later is not tried again in this run.
    PutBoardLibrary("complete", "corvana_dps.so");
    EXPECT_FALSE(EnsureDpsLibrary());
    EXPECT_EQ(DpsAvailable(), 0);
    // A loaded board library would have logged its parameters call, so the empty log shows that
    // the late one was not even loaded.
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(DpsLibraryBinding, TheFirstLibraryWithAllNineFunctionsIsBound) {
    // The first name lacks a function and is passed over; the second is missing; the third binds.
    PutBoardLibrary("noconfig", "corvana_dps_quattrus.so");
    PutBoardLibrary("complete", "corvana_dps.so");
    EXPECT_TRUE(EnsureDpsLibrary());
    EXPECT_EQ(GetDpsLibraryState(), eDpsLibraryState::kBound);
    // Two entries for two loaded libraries: the parameters entry runs before the functions are
    // looked up, so the library passed over has logged its call too.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"dps parameters []", "dps parameters []"}));
    // The library that lacked a function stays loaded.
    EXPECT_NE(FindPluginByPath("corvana_dps_quattrus.so"), nullptr);

    // The 7 here and the 5 for frame 4 below are the test library's own answers, which shows that
    // results come back unchanged.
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
    // The upper-case extension is recognised like the lower-case one further down.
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

// Stands in for a movie: each frame is filled with one value holding its index in the low bits, so
// frame 2 is 0xFF000002.
int32_t DpsTestFrame(cMovieSource* source, int32_t index, cRGBABlock* image) {
    (void)source;
    const uint32_t value = 0xFF000000u | uint32_t(index);
    image->Fill(&value);
    return 1;
}

TEST_F(DpsLibraryBinding, TheBoardSaverHandsEveryFrameToTheLibraryAndAlwaysCloses) {
    PutBoardLibrary("complete", "corvana_dps.so");
    ASSERT_TRUE(SaverHasWriter(kSaverIdDPS));
    // Asking for the writer has bound the library; its parameters entry is dropped here so that
    // the comparisons below see the saver's calls alone.
    TakeLog();
    std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdDPS));
    saver->SetOutputPath(Wide(mFolder / "take"));
    EXPECT_EQ(Narrow(saver->GetOutputPath()), mFolder / "take.dps");
    cMovieSource source;
    source.mWidth = 4;
    source.mHeight = 2;
    source.mFrameCount = 3;
    source.mFrameRate = 25.0;
    source.mPixelAspect = 1.5;
    source.mFieldOrder = 1;
    source.GetFrame = &DpsTestFrame;
    EXPECT_TRUE(saver->SaveAnimation(&source));
    // The create entry carries the source's values in order: 3 frames, 4x2, rate 25, aspect 1.5,
    // field order 1. One frame call for each frame and a single close must follow.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"dps create path 3 4x2 25.000 1.500 1 0 0 0", "dps frame",
                                                   "dps frame", "dps frame", "dps close writer"}));
    cRGBABlock image(5, 3);
    // A single image is saved as a movie of one frame at rate 30, with the aspect taken from the
    // argument.
    EXPECT_TRUE(saver->SaveImage(image, 0.9));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"dps create path 1 5x3 30.000 0.900 0 0 0 0", "dps frame",
                                                   "dps close writer"}));
    // A writer the library refuses is closed all the same.
    source.mFrameCount = 1001;
    // The test library refuses 1001 frames with a null writer: no frame entry appears, yet the
    // close still comes, with null.
    EXPECT_FALSE(saver->SaveAnimation(&source));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"dps create path 1001 4x2 25.000 1.500 1 0 0 0", "dps close null"}));
}

TEST_F(DpsLibraryBinding, BindingStopsAtTheFirstMissingRequiredName) {
    PutBoardLibrary("noconfig", "board.so");
    // The last value of a row says whether the function is required; binding fills in the address.
    cDpsFunction table[] = {
        {"DPSAvailable", nullptr, true},
        {"DPSConfig", nullptr, false},
        {"DPSOpenMovie", nullptr, true},
    };
    // This plug-in lacks DPSConfig. As an optional row it only keeps its null address, and the
    // search goes on to the third row.
    EXPECT_TRUE(BindDpsLibrary("board.so", table, 3));
    EXPECT_NE(table[0].address, nullptr);
    EXPECT_EQ(table[1].address, nullptr);
    EXPECT_NE(table[2].address, nullptr);

    cDpsFunction required[] = {
        {"DPSAvailable", nullptr, true},
        {"DPSConfig", nullptr, true},
        {"DPSOpenMovie", nullptr, true},
    };
    // With the same row required, the search ends there: the first address is already filled in,
    // the third is never looked up.
    EXPECT_FALSE(BindDpsLibrary("board.so", required, 3));
    EXPECT_NE(required[0].address, nullptr);
    EXPECT_EQ(required[2].address, nullptr);
    EXPECT_FALSE(BindDpsLibrary("absent.so", required, 3));
    // Binding a table by hand leaves the program's binding untried.
    EXPECT_EQ(GetDpsLibraryState(), eDpsLibraryState::kUntried);
}

} // namespace
