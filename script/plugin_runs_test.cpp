/*
 * Runs small test plug-ins through the run functions and compares the log of their calls, the
 * record's area and the image pixels with what is expected. The plain fixture covers parameter
 * runs, failures and menu entries; the derived one prepares a layer of four images for frame runs.
 * TakeLog hands over the lines logged since it was last called, so the tests call it to drop lines
 * they do not care about.
 */
#include "script/plugin_runs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/layer.h"
#include "document/layer_list.h"
#include "document/undo.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"
#include "script/internal/plugin_test_support.h"

namespace {

using ::testing::ElementsAre;

using PluginRuns = cPluginHostTest;

// The second call names the plug-in without folder or ending and must reach the record that the
// full path loaded.
TEST_F(PluginRuns, ParametersRunOnTheRectangleClippedToTheClip) {
    PutPlugin("plain", mPlugins + "/filter.so");
    const std::string path = mPlugins + "/filter.so";

    // Corners in any order, partly outside the 400 x 200 clip; without a text the area stays set.
    EXPECT_EQ(RunPluginParameters(path.c_str(), 500, 10, -20, 300, nullptr), 5);
    cPluginRecord* record = FindPluginByPath(path.c_str());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->areaX1, 0);
    EXPECT_EQ(record->areaY1, 10);
    EXPECT_EQ(record->areaX2, 399);
    EXPECT_EQ(record->areaY2, 199);

    // A text loses its leading blanks, and the area is put back afterwards.
    EXPECT_EQ(RunPluginParameters("filter", 5, 6, 7, 8, "  blur 3"), 5);
    // The run used 5, 6, 7, 8; finding 10 here shows that the area of the first run was restored.
    EXPECT_EQ(record->areaY1, 10);
    EXPECT_EQ(record->callDepth, 0);

    // A rectangle wholly outside the clip calls nothing.
    EXPECT_EQ(RunPluginParameters("filter", 400, 0, 450, 50, "x"), 0);
    EXPECT_EQ(RunPluginParameters("filter", -10, -10, -1, 50, "x"), 0);

    std::vector<std::string> log = TakeLog();
    // One line for the load and two for the runs: the plug-in was opened once and the missed
    // rectangles reached it with nothing.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "filter.so parameters [(null)] area=0,10,399,199");
    EXPECT_EQ(log[2], "filter.so parameters [blur 3] area=5,6,7,8");
}

TEST_F(PluginRuns, MissingPluginsOrExportsAnswerZero) {
    PutPlugin("minimal", mPlugins + "/minimal.so");
    PutPlugin("plain", mFolder / "elsewhere/outside.so");
    const std::string outside = mFolder / "elsewhere/outside.so";
    EXPECT_EQ(RunPluginParameters("minimal.so", 0, 0, 10, 10, "a"), 0);
    EXPECT_EQ(RunPluginAbout("minimal.so"), 1); // loaded; it has no about text to show
    // The library exists but lies outside the plug-in folder, so it must not be loaded; the count
    // of 1 below covers only minimal.so.
    EXPECT_EQ(RunPluginAbout(outside.c_str()), 0);
    EXPECT_EQ(RunPluginParameters(outside.c_str(), 0, 0, 10, 10, "a"), 0);
    EXPECT_EQ(RunPluginAbout("nothing.so"), 0);
    EXPECT_EQ(CountLoadedPlugins(), 1);
    EXPECT_THAT(TakeLog(), ElementsAre("minimal.so open host=1 version=9 depth=1"));
}

class PluginImageRuns : public cPluginHostTest {
protected:
    void SetUp() override {
        cPluginHostTest::SetUp();
        cLayer* layer = mClip->mCurrentLayer;
        ASSERT_EQ(layer->mType, cLayer::kTypeSequence);
        // Frames 1 to 3 join frame 0, giving four images. Frame 2 is made current so that a
        // restored position differs from both ends, and the undo records are dropped so that the
        // next undo meets the run alone.
        for (int32_t frame = 1; frame < 4; ++frame)
            ASSERT_TRUE(layer->InsertEmptyFrame(frame));
        ASSERT_EQ(layer->mLastFrame, 3);
        SelectFrame(2);
        FreeAllUndoRecords();
    }

    int32_t Run(const std::string& kind) {
        PutPlugin(kind, mPlugins + "/" + kind + ".so");
        EXPECT_EQ(LoadPlugin((kind + ".so").c_str(), cWString()), 1);
        cPluginRecord* record = FindPluginByPath(kind.c_str());
        // Drops the lines written while loading, so the tests see the run's own calls.
        TakeLog();
        return RunPluginOnImages(record);
    }
};

TEST_F(PluginImageRuns, EveryImageOfTheLayerRunsWithItsPositionAndStep) {
    EXPECT_EQ(Run("plain"), 1);
    EXPECT_THAT(TakeLog(), ElementsAre("plain.so sequencestart 4", "plain.so start 0 0.25", "plain.so work painted=1",
                                       "plain.so finish", "plain.so start 0.25 0.25", "plain.so work painted=1",
                                       "plain.so finish", "plain.so start 0.5 0.25", "plain.so work painted=1",
                                       "plain.so finish", "plain.so start 0.75 0.25", "plain.so work painted=1",
                                       "plain.so finish", "plain.so sequencefinish"));
    EXPECT_EQ(mClip->mCurrentFrame, 2);
    EXPECT_EQ(GetPluginImageRunCount(), 0);
    EXPECT_TRUE(IsPluginImageChanged());
}

TEST_F(PluginImageRuns, AStartThatDeclinesStopsTheRunAtItsFirstImage) {
    EXPECT_EQ(Run("startzero"), 0);
    // The sequence had been started, so its finish is due although no image was worked on.
    EXPECT_THAT(TakeLog(), ElementsAre("startzero.so sequencestart 4", "startzero.so start 0 0.25",
                                       "startzero.so sequencefinish"));
}

TEST_F(PluginImageRuns, APluginWithoutSequenceStartStillRunsEveryImage) {
    EXPECT_EQ(Run("nosequence"), 1);
    std::vector<std::string> log = TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "nosequence.so finish"), 4);
}

TEST_F(PluginImageRuns, TheRunsPaintingIsOneUndoStep) {
    cRGBABlock* image = GetCurrentImage();
    const uint32_t before = Argb(image->At(1, 1));
    EXPECT_EQ(Run("plain"), 1);
    SelectFrame(0);
    EXPECT_EQ(Argb(GetCurrentImage()->At(1, 1)), 0xFFFF0000u);
    // A single undo must bring back both frame 0 and frame 3, the two ends of the run.
    ASSERT_EQ(UndoLastChange(), 1);
    SelectFrame(0);
    EXPECT_EQ(Argb(GetCurrentImage()->At(1, 1)), before);
    SelectFrame(3);
    EXPECT_EQ(Argb(GetCurrentImage()->At(1, 1)), before);
}

TEST_F(PluginRuns, MenuEntriesKeepTheirOrder) {
    AddPluginMenuEntry(Wide("/p/a.so"), Wide("A/Tools/One"), Wide("one"));
    AddPluginMenuEntry(Wide("/p/b.so"), Wide("B/Two"), Wide("two"));
    cWStringList libraries, paths, texts;
    ListPluginMenuLibraries(libraries);
    ListPluginMenuEntryPaths(paths);
    ListPluginMenuTexts(texts);
    // The entry list is shared by the whole process and may hold entries from elsewhere, so the
    // check counts from the end.
    ASSERT_GE(libraries.Count(), 2);
    const int32_t n = libraries.Count();
    EXPECT_EQ(Narrow(libraries[n - 2]), "/p/a.so");
    EXPECT_EQ(Narrow(paths[n - 1]), "B/Two");
    EXPECT_EQ(Narrow(texts[n - 1]), "two");
}

} // namespace
