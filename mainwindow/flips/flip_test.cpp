// Flips on a real clip and its transport, paced by the test clock: which frames the runs show and when, the keys and
// limits they step by, the stored form of the list, the text form that scripts read and the words that change it.
#include "mainwindow/flips/flip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mainwindow/flips/flip_script.h"
#include "panels/lighttable/light_table_settings.h"
#include "playback/internal/playback_test_support.h"
#include "playback/remote_control.h"
#include "shell/input_queue.h"
#include "tools/framework/script_arguments.h"

namespace {

// Wide enough for the out-of-peg test, which moves a column from x 2 to x 5.
constexpr int32_t kFlipClipSize = 8;

// Gives each test a current clip inside a storyboard, with the playback clock, the sleep and the
// record of presented frames replaced by test versions. A test makes its drawings, goes to a start
// frame, runs a flip and reads what was presented.
class FlipTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInputQueue();
        // The clock and the record are globals shared by the tests, so both are set back before
        // the hooks start to use them.
        nPlaybackTest::gNow = 100.0;
        nPlaybackTest::gPresented.clear();
        nPlayback::SetRemoteClock(nPlaybackTest::TestClock, nPlaybackTest::TestSleep);
        nPlayback::SetFramePresentedHook(nPlaybackTest::RecordPresented);
        nPlayback::InstallRemoteControlHooks();
        cRemoteControl::SetDirectMode(true);
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(kFlipClipSize, kFlipClipSize, 24.0, 1.0, 0, 0);
        // The storyboard is the parent of the clip, so it has to exist first. The fixture keeps a
        // plain pointer and closes the clip itself in TearDown.
        mClip = new cMultiProject(kFlipClipSize, kFlipClipSize, cWString(u"clip"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
    }
    // Takes things down from the inside out: the flips, then the clip, then the storyboard that is
    // its parent. The global hooks are cleared afterwards, so that nothing of this fixture reaches
    // the next test.
    void TearDown() override {
        ClearFlips();
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        nPlayback::InstallRemoteControlHooks(nullptr);
        nPlayback::SetRemoteClock(nullptr, nullptr);
        nPlayback::SetFramePresentedHook(nullptr);
        cRemoteControl::SetDirectMode(false);
        ResetInputQueue();
    }
    // The clip's only layer: frames 0 .. count * hold - 1, `count` drawings each held `hold` frames.
    cLayer* MakeDrawings(int32_t count, int32_t hold) {
        // Cleared before the layers go, so that the clip does not keep a current layer that has
        // been removed.
        mClip->mCurrentLayer = nullptr;
        RemoveAllLayers(mClip);
        cLayer* layer = NewTestLayer(
            mClip, kFlipClipSize, cLayer::kTypeSequence, "drawings", 0, count * hold - 1,
            [](int32_t f) {
                auto image = std::make_unique<cRGBABlock>(kFlipClipSize, kFlipClipSize);
                // The frame number goes into the low bits of an opaque pixel, so the images of
                // different frames differ.
                const uint32_t value = 0xff000000u | uint32_t(f);
                image->Fill(&value);
                return image;
            },
            [] { return std::make_unique<cRGBABlock>(kFlipClipSize, kFlipClipSize); });
        layer->mPreBehaviour = layer->mPostBehaviour = cLayer::kBehaviourNone;
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        mClip->mCurrentLayer = layer;
        // The layer starts with an image on each frame, and frames that are no multiple of hold
        // are then turned into exposures of the drawing before. With 5 drawings held 2 frames,
        // frames 1, 3, 5, 7 and 9 are exposures and the drawings start at 0, 2, 4, 6 and 8.
        for (int32_t f = 0; f < count * hold; ++f)
            if (f % hold != 0)
                layer->MakeExposure(f);
        return layer;
    }
    // Puts the transport on the start frame of a run. The record is cleared last, so that going
    // there does not count among the frames that the run shows.
    void GoTo(int32_t frame) {
        cRemoteControl* remote = mDocument->GetRemoteControl();
        remote->BeginScrub();
        remote->GotoPosition(frame);
        nPlaybackTest::gPresented.clear();
    }
    // Keeps the frame numbers in the order of presentation and leaves out the times, which only
    // the rate test reads.
    std::vector<int32_t> Shown() const {
        std::vector<int32_t> frames;
        for (const auto& presented : nPlaybackTest::gPresented)
            frames.push_back(presented.first);
        return frames;
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
};

TEST_F(FlipTest, ABasicFlipPlaysBackToTheLimitForwardToTheOtherAndBackToTheStart) {
    MakeDrawings(10, 1);
    GoTo(4);
    cFlipBasic flip;
    flip.KeysType = kFlipKeysAll;
    flip.LimitType = kFlipLimitClip;
    flip.Run();
    // From 4 the run goes down to 0, up to 9 and back down to 4. Frames 0 and 9 appear once each
    // because the run turns there, and the start frame is not presented before the first step.
    EXPECT_EQ(Shown(), (std::vector<int32_t>{3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 7, 6, 5, 4}));
    EXPECT_EQ(mClip->mCurrentFrame, 4);
}

// Five drawings held two frames each, stepped by drawing at 12 steps a second: each drawing one period after the one
// before, then back to the first, which is current again.
TEST_F(FlipTest, AFlipThroughFiveDrawingsStepsAtItsRateAndComesBackToTheFirst) {
    MakeDrawings(5, 2);
    GoTo(0);
    cFlipBasic flip;
    // Steps go from drawing to drawing, so held frames such as 1 and 3 must not appear in the
    // record.
    flip.KeysType = kFlipKeysInstances;
    flip.LimitType = kFlipLimitLayer;
    flip.FPS = 12.0;
    const double start = nPlaybackTest::gNow;
    flip.Run();
    const std::vector<int32_t> shown = Shown();
    // The start is already the left limit, so there is no backward part at first: the run goes up
    // to 8, the start of the last drawing, and returns to 0.
    ASSERT_EQ(shown, (std::vector<int32_t>{2, 4, 6, 8, 6, 4, 2, 0}));
    // Compares neighbouring times, hence the start at 1. A period is about 0.083 seconds, and the
    // 0.006 allowed on each side is well under a tenth of it.
    for (size_t i = 1; i < nPlaybackTest::gPresented.size(); ++i)
        EXPECT_NEAR(nPlaybackTest::gPresented[i].second - nPlaybackTest::gPresented[i - 1].second, 1.0 / 12.0, 0.006)
            << i;
    // The first step is shown at once, without waiting for a period.
    EXPECT_NEAR(nPlaybackTest::gPresented[0].second, start, 1e-9);
    EXPECT_EQ(mClip->mCurrentFrame, 0);
}

TEST_F(FlipTest, ABasicFlipWithoutRoomShowsNothingAndEndsAtItsStart) {
    MakeDrawings(1, 1);
    GoTo(0);
    cFlipBasic flip;
    flip.LimitType = kFlipLimitLayer;
    flip.Run();
    // With a single frame both limits are the start itself. There is nothing to step to, and the
    // one entry is the start frame.
    EXPECT_EQ(Shown(), (std::vector<int32_t>{0}));
    EXPECT_EQ(mClip->mCurrentFrame, 0);
}

// Keys and limits around a start frame.
TEST_F(FlipTest, KeysAndLimitsStepAroundTheStartFrame) {
    MakeDrawings(5, 2);
    cFlipForwardBackward flip;
    // The stepping methods are called directly here, without Run, so the test sets the clip and
    // the start frame itself.
    flip.Clip = mClip;
    int32_t out = 0;

    flip.LimitType = kFlipLimitCustom;
    flip.KeysType = kFlipKeysAll;
    // The limits count from the start: 10 - 2 = 8 and 10 + 3 = 13. The clip's frames end at 9, so
    // a custom limit is not cut to the clip.
    flip.StartFrame = 10;
    flip.CustomLimitLeft = 2;
    flip.CustomLimitRight = 3;
    ASSERT_TRUE(flip.GetLeftLimit(out));
    EXPECT_EQ(out, 8);
    ASSERT_TRUE(flip.GetRightLimit(out));
    EXPECT_EQ(out, 13);
    // A distance of 0 puts the limit on the start frame itself.
    flip.CustomLimitLeft = 0;
    ASSERT_TRUE(flip.GetLeftLimit(out));
    EXPECT_EQ(out, 10);

    // Drawings start at 0, 2, 4, 6 and 8.
    flip.StartFrame = 5;
    flip.KeysType = kFlipKeysInstances;
    flip.CustomLimitLeft = 2;
    ASSERT_TRUE(flip.GetLeftLimit(out));
    EXPECT_EQ(out, 2);
    ASSERT_TRUE(flip.NextInstance(5, out));
    EXPECT_EQ(out, 6);
    // From inside a held drawing the previous instance is the start of that same drawing; from its
    // start, it is the drawing before.
    ASSERT_TRUE(flip.PreviousInstance(5, out));
    EXPECT_EQ(out, 4);
    ASSERT_TRUE(flip.PreviousInstance(4, out));
    EXPECT_EQ(out, 2);
    // Frame 9 belongs to the last drawing, which starts at 8, so no instance follows.
    EXPECT_FALSE(flip.NextInstance(9, out));

    // Bookmarks at 5 and 20, start 12: a step from before the start never passes over it.
    mClip->mMarks.Append(5);
    mClip->mMarks.Append(20);
    flip.KeysType = kFlipKeysBookmarks;
    flip.LimitType = kFlipLimitNone;
    flip.StartFrame = 12;
    // The next bookmark after 5 is 20, but the start at 12 lies between them and is returned
    // first. From 12 the step then reaches 20.
    ASSERT_TRUE(flip.NextKey(5, out));
    EXPECT_EQ(out, 12);
    ASSERT_TRUE(flip.NextKey(12, out));
    EXPECT_EQ(out, 20);
    EXPECT_FALSE(flip.NextKey(20, out));
    flip.StartFrame = 30;
    ASSERT_TRUE(flip.NextKey(25, out)); // nothing after 25, and 25 lies before the start
    EXPECT_EQ(out, 30);

    // At the right limit with Loop on, stepping goes on from the first key at or after min(start, left limit).
    flip.KeysType = kFlipKeysAll;
    flip.LimitType = kFlipLimitClip; // frames 0 .. 9
    flip.StartFrame = 4;
    flip.Loop = false;
    EXPECT_FALSE(flip.StepForward(9, out));
    // A refused step still writes out: it holds the frame that was passed in, not the 30 left from
    // before.
    EXPECT_EQ(out, 9);
    flip.Loop = true;
    ASSERT_TRUE(flip.StepForward(9, out));
    // min(4, 0) is 0, and with all frames as keys the first key from there is 0.
    EXPECT_EQ(out, 0);
    // Looping works the other way round too: a step back from the left limit lands on the right
    // one, 9.
    ASSERT_TRUE(flip.StepBackward(0, out));
    EXPECT_EQ(out, 9);
}

// With OutOfPegs on, a drawing shown on a light-table level's frame is drawn at that level's out-of-peg placement; the
// image being edited stays where it is.
TEST_F(FlipTest, OutOfPegsShowsADrawingAtItsLevelsPlacement) {
    cLayer* layer = MakeDrawings(3, 1);
    cRGBABlock marked(kFlipClipSize, kFlipClipSize);
    const cRGBAPixel red{255, 0, 0, 255};
    // One red column at x 2 on frame 1 is enough to see a sideways move.
    for (int32_t y = 0; y < kFlipClipSize; ++y)
        marked.At(2, y) = red;
    ASSERT_EQ(layer->SetImage(marked, 1, nullptr), 1);
    cPanellighttable& lightTable = GetLightTableSettings();
    // The light-table settings are shared by the whole program, so the enabled levels and the
    // interval are kept here and put back at the end.
    const std::vector<int32_t> levels = lightTable.GetEnabledLevels();
    const int32_t interval = lightTable.Interval;
    lightTable.DisableLevels(levels);
    lightTable.EnableLevels({10}); // level 1: the next frame
    lightTable.Interval = int32_t(eLightTableInterval::Image);
    cOutOfPegPlacement moved;
    // A move of 3 to the right should bring the red column from x 2 to x 5.
    moved.SetPosition(3, 0);
    StoreOutOfPegValue(lightTable, 1, moved);

    GoTo(0);
    cFlipBasic flip;
    // Run is not used, because the display has to be looked at between steps. BeginRun and EndRun
    // enclose the single steps instead.
    flip.BeginRun(0);
    // On comes first, then off: the second pass also shows that the shifted picture does not stay
    // in the display buffer.
    for (const bool outOfPegs : {true, false}) {
        flip.OutOfPegs = outOfPegs;
        flip.ShowStep(1);
        const cRGBABlock* display = mClip->GetDisplayBuffer();
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->At(outOfPegs ? 5 : 2, 4), red) << outOfPegs;
        EXPECT_NE(display->At(outOfPegs ? 2 : 5, 4), red) << outOfPegs;
        // The image being edited keeps its column at x 2 in both passes; only the display is
        // shifted.
        EXPECT_EQ(GetCurrentImage()->At(2, 4), red) << outOfPegs;
    }
    flip.EndRun(0);

    RemoveOutOfPegValue(lightTable, 1);
    lightTable.DisableLevels({10});
    lightTable.EnableLevels(levels);
    lightTable.Interval = interval;
}

TEST_F(FlipTest, TheListIsStoredWithItsKindsAndReadBackUnderTheSameIdentifiers) {
    cConfigFile config;
    // Five entries are announced, but entry 1 has an unknown kind, so four flips are made and the
    // later ones move up: stored entry 2 becomes flip 1, and entry 3 becomes flip 2.
    config.SetInt(u"Flips", u"Count", 5);
    config.SetInt(u"Flips", u"0_FlipType", 1);
    // A basic flip cannot be without a limit or loop, so reading turns these two values into clip
    // and off, as the words of cv_flipsmodify do.
    config.SetInt(u"Flips", u"0_LimitType", 0);
    config.SetBool(u"Flips", u"0_Loop", true);
    // Only 3 and 5 survive: x is no number and 14 is above the highest mark, 12.
    config.SetString(u"Flips", u"0_KeyImageMarkId", u"3 x 14 5");
    config.SetInt(u"Flips", u"1_FlipType", 7); // no such kind: skipped
    config.SetInt(u"Flips", u"2_FlipType", 2);
    config.SetString(u"Flips", u"2_ForwardAuid", u"11111111-2222-3333-4444-555555555555");
    config.SetInt(u"Flips", u"3_FlipType", 3);
    config.SetDouble(u"Flips", u"3_Step", 12.5);
    config.SetString(u"Flips", u"4_Name", u"no kind"); // a basic flip
    LoadFlips(config);
    ASSERT_EQ(CountFlips(), 4);
    const cFlip* basic = GetFlipAt(0);
    EXPECT_EQ(basic->FlipType, kFlipKindBasic);
    EXPECT_EQ(basic->LimitType, kFlipLimitClip);
    EXPECT_FALSE(basic->Loop);
    EXPECT_EQ(basic->KeyImageMarkIds, (std::vector<int32_t>{3, 5}));
    const auto* stepping = dynamic_cast<const cFlipForwardBackward*>(GetFlipAt(1));
    ASSERT_NE(stepping, nullptr);
    EXPECT_EQ(Narrow(stepping->ForwardAuid.ToString()), "11111111-2222-3333-4444-555555555555");
    const auto* manual = dynamic_cast<const cFlipManually*>(GetFlipAt(2));
    ASSERT_NE(manual, nullptr);
    EXPECT_DOUBLE_EQ(manual->Step, 12.5);
    // Nothing was stored for these two, so they are the defaults of the manual kind.
    EXPECT_EQ(manual->KeysType, kFlipKeysInstances);
    EXPECT_EQ(manual->LimitType, kFlipLimitLayer);
    EXPECT_EQ(Narrow(GetFlipAt(3)->Name), "no kind");

    // Saved and read back: the same identifiers, and their actions answer to them.
    std::vector<std::string> ids;
    // Flips stored without an identifier have one by now, and these texts are what the second
    // reading has to give back.
    for (int32_t i = 0; i < CountFlips(); ++i)
        ids.push_back(Narrow(GetFlipAt(i)->Auid.ToString()));
    cConfigFile saved;
    SaveFlips(saved);
    // The saved text is made from the checked list, so the rejected parts are gone.
    EXPECT_EQ(Narrow(saved.GetString(u"Flips", u"0_KeyImageMarkId", u"?")), "3 5");
    ClearFlips();
    LoadFlips(saved);
    ASSERT_EQ(CountFlips(), 4);
    for (int32_t i = 0; i < CountFlips(); ++i)
        EXPECT_EQ(Narrow(GetFlipAt(i)->Auid.ToString()), ids[size_t(i)]);
    const auto* back = dynamic_cast<const cFlipForwardBackward*>(GetFlipAt(1));
    ASSERT_NE(back, nullptr);
    // The action has to exist and carry the flip's own stored identifier, because that text is
    // what it is run by.
    ASSERT_NE(back->ForwardAction, nullptr);
    EXPECT_EQ(Narrow(back->ForwardAction->GetId().ToString()), "11111111-2222-3333-4444-555555555555");

    // A shorter list leaves the keys of the longer one, bounded by Count.
    DeleteFlip(GetFlipAt(3));
    DeleteFlip(GetFlipAt(2));
    SaveFlips(saved);
    EXPECT_EQ(saved.GetInt(u"Flips", u"Count", 0), 2);
    // Saving the shorter list does not remove the old keys of flip 3. Reading is held to two flips
    // by Count alone.
    EXPECT_TRUE(saved.HasKey(u"Flips", u"3_Name"));
    ClearFlips();
    LoadFlips(saved);
    EXPECT_EQ(CountFlips(), 2);
}

// A flip's action runs by its identifier text, also when the flip was made after the action table was built.
TEST_F(FlipTest, AFlipsActionRunsByItsIdentifierText) {
    MakeDrawings(4, 1);
    GoTo(2);
    // The table is built before the flip is made, so the flip has to add its action to a table
    // that already exists.
    BuildActionTable();
    const cGUID id = CreateFlipByKindName(u"basic");
    ASSERT_TRUE(id.IsSet());
    RunActionList(Narrow(id.ToString()).c_str());
    // The clip has frames 0 to 3 and the start is 2: back through 1 to 0, forward to 3, and back
    // to 2.
    EXPECT_EQ(Shown(), (std::vector<int32_t>{1, 0, 1, 2, 3, 2}));
    FreeActionTable();
}

// One flip of each kind answers cv_flipsmodify: the text before the words, then the words applied.
TEST_F(FlipTest, TheTextFormShowsTheSettingsBeforeTheWordsChangeThem) {
    struct cCase {
        int32_t kind;
        std::string words;
        // Left empty where only the result matters; the answer is then not compared.
        std::string text;   // the answer
        std::string after;  // the text form afterwards
    };
    // The pairs "keymarks 2 3 fps 12" and "keymarks 2 fps 12" differ in one number only. Two marks
    // put fps at an even position, where the pass for the kind's own keys does not see it, so the
    // rate stays at 24; one mark keeps it at an odd position and the rate becomes 12.
    const std::vector<cCase> cases = {
        {1, "", "name \"NAME\" limittype clip keystype all loop 0 outofpegs 0 fps 24",
         "name \"NAME\" limittype clip keystype all loop 0 outofpegs 0 fps 24"},
        {1, "loop 1 limittype none", "name \"NAME\" limittype clip keystype all loop 0 outofpegs 0 fps 24",
         "name \"NAME\" limittype clip keystype all loop 0 outofpegs 0 fps 24"},
        {1, "keystype imagemarks keymarks 3 14 5 limittype layer", "",
         "name \"NAME\" limittype layer keystype imagemarks keymarks 3 5 loop 0 outofpegs 0 fps 24"},
        {1, "keystype imagemarks keymarks 2 3 fps 12", "",
         "name \"NAME\" limittype clip keystype imagemarks keymarks 2 3 loop 0 outofpegs 0 fps 24"},
        {1, "keystype imagemarks keymarks 2 fps 12", "",
         "name \"NAME\" limittype clip keystype imagemarks keymarks 2 loop 0 outofpegs 0 fps 12"},
        {1, "limittype imagemarks limitmarks 13", "",
         "name \"NAME\" limittype imagemarks limitmarks all keystype all loop 0 outofpegs 0 fps 24"},
        {1, "limittype imagemarks limitmarks 7 name \"two words\"", "",
         "name \"two words\" limittype imagemarks limitmarks 7 keystype all loop 0 outofpegs 0 fps 24"},
        {2, "limittype custom limitleft 2 limitright 3 loop 1 comebacktoorigin 0 fps 8.5",
         "name \"NAME\" limittype none keystype all loop 0 outofpegs 0 fps 24 comebacktoorigin 1",
         "name \"NAME\" limittype custom limitleft 2 limitright 3 keystype all loop 1 outofpegs 0 "
         "fps 8.5 comebacktoorigin 0"},
        {3, "direction vertical step 12 outofpegs 1 keystype bookmarks", "",
         "name \"NAME\" limittype layer keystype bookmarks loop 0 outofpegs 1 step 12 comebacktoorigin 1 "
         "direction vertical"},
        {3, "direction sideways keystype backwards", "",
         "name \"NAME\" limittype layer keystype instances loop 0 outofpegs 0 step 30 comebacktoorigin 1 "
         "direction horizontal"},
    };
    for (const cCase& c : cases) {
        // These flips are not added to the list, so the test owns and frees them itself.
        std::unique_ptr<cFlip> flip(MakeFlip(c.kind));
        cWStringList words;
        // The identifier goes in front because the readers skip word 0; without it the keys would
        // stand at the wrong positions.
        SplitArguments(words, Wide(Narrow(flip->Auid.ToString()) + " " + c.words));
        // The kind's default name stands for NAME.
        auto named = [&flip](std::string text) {
            const size_t at = text.find("NAME");
            return at == std::string::npos ? text : text.replace(at, 4, Narrow(flip->Name));
        };
        // Worked out before the call, since the words may rename the flip while the answer still
        // shows the old name.
        const std::string answer = named(c.text);
        cWString text;
        EXPECT_EQ(flip->DescribeAndModify(words, text), 0);
        if (!c.text.empty()) {
            EXPECT_EQ(Narrow(text), answer) << c.words;
        }
        const std::string after = named(c.after);
        // The identifier alone changes nothing, so this second call simply reads the settings that
        // the first one left.
        SplitArguments(words, flip->Auid.ToString());
        flip->DescribeAndModify(words, text);
        EXPECT_EQ(Narrow(text), after) << c.words;
    }
}

TEST_F(FlipTest, TheScriptBodiesFindFlipsByIdentifierAndRefuseWhatNamesNone) {
    // Kind names are matched with their case, and a refused call must not add a flip.
    EXPECT_FALSE(CreateFlipByKindName(u"Basic").IsSet());
    EXPECT_FALSE(CreateFlipByKindName(u"").IsSet());
    EXPECT_EQ(CountFlips(), 0);
    const cGUID first = CreateFlipByKindName(u"manually");
    const cGUID second = CreateFlipByKindName(u"forwardbackward extra words");
    ASSERT_EQ(CountFlips(), 2);
    cGUID id;
    EXPECT_EQ(FlipsEnum(u"1", id), 0);
    // New flips go to the end of the list, so index 1 is the second one made. The words after its
    // kind were ignored.
    EXPECT_EQ(id, second);
    // "-1" fails as not being digits, before any range check. The eleven digits of the last case
    // are refused by their length and are not converted.
    const std::vector<std::pair<std::string, int32_t>> enums = {
        {"", kFlipNoArgument}, {"-1", kFlipNotDigits}, {"1x", kFlipNotDigits}, {"2", kFlipOutOfList},
        {"99999999999", kFlipOutOfList}};
    for (const auto& e : enums)
        EXPECT_EQ(FlipsEnum(Wide(e.first), id), e.second) << e.first;
    cWString text;
    const std::vector<std::pair<std::string, int32_t>> modifies = {
        {"", kFlipEmpty},
        {"not-an-identifier", kFlipNotAnId},
        {"00000000-0000-0000-0000-000000000000", kFlipZeroId},
        {"11111111-2222-3333-4444-555555555555", kFlipNotFound}};
    for (const auto& m : modifies) {
        EXPECT_EQ(FlipsModify(Wide(m.first), text), m.second) << m.first;
        // Both bodies find the flip in the same way and give the same codes, except for an empty
        // argument, where each has its own.
        EXPECT_EQ(FlipsRemove(Wide(m.first)), m.second == kFlipEmpty ? kFlipNoArgument : m.second) << m.first;
    }
    EXPECT_EQ(FlipsRemove(u"abc"), kFlipNotAnId); // shorter than an identifier: not read past its end
    EXPECT_EQ(FlipsRemove(first.ToString()), 0);
    ASSERT_EQ(CountFlips(), 1);
    // The remaining flip moves up to index 0, so an index is valid only until the list changes,
    // while the identifier stays the same.
    EXPECT_EQ(GetFlipAt(0)->Auid, second);
}

} // namespace
