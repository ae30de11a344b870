/*
 * Drives the footage import through its whole path and reads the result back. The tests write
 * numbered pictures whose colours tell which frame they are, choose one with SetFootage, set the
 * process-wide options and run an import into a layer, clip, project, brush or x-sheet source.
 * They then compare pixels, frame counts, sizes, names, undo steps and stored settings with what
 * the case expects. The fixture resets the options, the configuration and the warning list around
 * each test, because these are shared by all of them. The name-splitting tests at the top need no
 * fixture, as they work on plain lists of names.
 */
#include "panels/import_footage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/custom_brush.h"
#include "document/document.h"
#include "document/image_list.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/layers/pack_anim_parent.h"
#include "document/shot.h"
#include "document/undo.h"
#include "effects/keys/active_anim_panel.h"
#include "effects/keys/key_list.h"
#include "formats/internal/sequence_test_support.h"
#include "formats/movie_source.h"
#include "formats/pack_frame_source.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/parallel.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/display_headless.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"
#include "shell/main_window.h"

namespace {

namespace fs = std::filesystem;

// The sides differ so that a swap of width and height shows up in the size checks.
constexpr int32_t kFootageWidth = 8;
constexpr int32_t kFootageHeight = 6;

// Warnings shown while a test runs, one text each, and how many came from another thread than the test's.
std::vector<std::string> gImportWarnings;
std::thread::id gImportThread;
int32_t gOffThreadWarnings = 0;
// Each warning goes into the list first, whatever its thread, so one from a worker appears both
// there and in the count.
void RecordImportWarning(const cWString& message, const cWString&) {
    gImportWarnings.push_back(Narrow(message));
    if (std::this_thread::get_id() != gImportThread)
        ++gOffThreadWarnings;
}

class ImportFootage : public cProjectTest {
protected:
    // The default config and the root folder are made before Initialise is given their paths. The
    // options outlive a test, so they go back to their defaults here. The warning hook comes last,
    // once the list is empty and the thread to compare with is known.
    void SetUp() override {
        cProjectTest::SetUp();
        // Holds an empty section, so no ImportFootage key comes from the defaults and a test sees
        // just the keys it sets or an import saves.
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        fs::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ImportFootageOptions() = cImportFootageOptions{};
        InstallPackSourceOpener();
        gImportWarnings.clear();
        gImportThread = std::this_thread::get_id();
        gOffThreadWarnings = 0;
        nBase::nUserInteraction::SetWarningHook(&RecordImportWarning);
    }
    // The brush is let go first. The base class is then torn down while the pack source opener and
    // the configuration are still in place, and these two go after it.
    void TearDown() override {
        ReleaseCustomBrush();
        cProjectTest::TearDown();
        nPackSources::InstallHooks(nullptr);
        cConfigManager::Destroy();
        ImportFootageOptions() = cImportFootageOptions{};
    }

    // Pictures of the test sequence's frames k = first, first + 1, ... under the names in the folder.
    bool WriteFrames(const std::vector<std::string>& names, int32_t first = 0) {
        // The frame number follows the position in the list, not the number in the name:
        // {"gap_4.png"} with first = 3 shows frame 3. Each round overwrites the same frame.raw,
        // which stays in the folder afterwards; a later test uses it as a file that exists but is
        // no readable picture. Stops at the first picture that fails and leaves the earlier ones.
        for (size_t i = 0; i < names.size(); ++i) {
            cRGBABlock frame(kFootageWidth, kFootageHeight);
            FillSequenceFrame(frame, first + int32_t(i));
            if (!WriteWithImageMagick(Straight(frame), mBase + "/frame.raw", {}, mBase + "/" + names[i]))
                return false;
        }
        return true;
    }
    // A plain picture of the size, made by ImageMagick.
    std::string WritePlain(const std::string& name, int32_t width, int32_t height) {
        // A failed convert is recorded without ending the test, and the path is returned either
        // way.
        const std::string file = mBase + "/" + name;
        EXPECT_EQ(
            RunProgram({"convert", "-size", std::to_string(width) + "x" + std::to_string(height), "xc:red", file}), 0);
        return file;
    }
    // shot_1.png .. shot_5.png, frames 0 to 4.
    std::string WriteShotSequence() {
        // File numbers start at 1 and test frames at 0, so shot_3.png shows frame 2. Choosing the
        // returned first file brings in the whole run of five.
        EXPECT_TRUE(WriteFrames({"shot_1.png", "shot_2.png", "shot_3.png", "shot_4.png", "shot_5.png"}));
        return mBase + "/shot_1.png";
    }

    // The current document with one clip of the size at the rate; the clip.
    static cMultiProject* CurrentClip(int32_t width, int32_t height, double rate = 24.0) {
        // Activating makes this the document that GetCurrentProject and the imports see. Its one
        // clip starts with one layer, which is why a layer import is expected to end with a count
        // of 2. Loops call this once per case so that no case sees the layers of the one before.
        auto* document = new cStoryboard(width, height, rate, 1.0, 0, 0, false);
        document->Activate();
        return document->GetClip(0);
    }

    // The frame's pixel at (x, y) of the layer, as 0xAARRGGBB; transparent where the frame shows nothing.
    static uint32_t PixelOf(const cLayer* layer, int32_t frame, int32_t x, int32_t y) {
        // The block has the clip's size, not the footage's, so x and y are clip pixels. The frame
        // counts from the layer's start while GetImage takes the clip's frame: frame 2 of a layer
        // starting at 10 asks for 12. An opaque red pixel comes back as 0xFFFF0000.
        cRGBABlock image(layer->mClip->mWidth, layer->mClip->mHeight);
        if (layer->GetImage(image, layer->mFirstFrame + frame) != 1)
            return 0;
        const auto& p = image.At(x, y);
        return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
    }
    // Both ends belong to the layer, so first 0 and last 4 make 5 frames.
    static int32_t FrameCountOf(const cLayer* layer) { return layer->mLastFrame - layer->mFirstFrame + 1; }

    // The packed source made last: the size at which it places the footage.
    static std::pair<int32_t, int32_t> PlacedSize() {
        // Reads the end of the source list, so it has to run right after the import while the
        // source is still listed. {0, 0} means that no source is left, which matches none of the
        // expected sizes. The cast relies on the entries being cPackAnimParent objects.
        const cPointerArray& sources = GetPackSourceList();
        if (sources.Count() == 0)
            return {0, 0};
        auto* source = static_cast<cPackAnimParent*>(sources[sources.Count() - 1]);
        return {source->mSourceWidth, source->mSourceHeight};
    }

    // The fallback text makes a missing key differ from one stored with an empty value.
    static std::string Stored(const char16_t* key) {
        return Narrow(GetConfigString(u"ImportFootage", cWString(key), u"<absent>"));
    }

    // The order of these three matters: members are built as declared, mBase reads mFolder, and
    // mConfigHome reads mBase. All are ready before SetUp runs, so the configuration starts with
    // the variable already pointing into the temporary folder.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

// ---- Names split by their digit runs ----------------------------------------------------------------------------

std::vector<std::string> NarrowList(const cWStringList& list) {
    // Copied into standard strings so that a whole list can be compared in one check and printed
    // when it differs.
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Count(); ++i)
        out.push_back(Narrow(list[i]));
    return out;
}

cWStringList WideList(const std::vector<std::string>& names) {
    cWStringList list;
    for (const std::string& name : names)
        list.AppendDoubling(Wide(name));
    return list;
}

// Parts come out last first, and positions holds the indices of the digit runs among them. With
// two runs, "scene_01_0007.png" gives .png at 0, 0007 at 1, _ at 2, 01 at 3 and scene_ at 4, hence
// {1, 3}. Once the limit is used up, the rest stays in one piece, digits included: a limit of 1
// leaves "scene_01_". A name that ends in digits has its run at 0, and an empty name has no parts.
TEST(NumberedNames, SplitFromTheEndIntoDigitRunsAndText) {
    struct cCase {
        const char* name;
        int32_t maxRuns;
        std::vector<std::string> parts;
        std::vector<int32_t> positions;
    } cases[] = {
        {"scene_01_0007.png", 2, {".png", "0007", "_", "01", "scene_"}, {1, 3}},
        {"scene_01_0007.png", 1, {".png", "0007", "scene_01_"}, {1}},
        {"shot12", 5, {"12", "shot"}, {0}},
        {"plain.png", 5, {"plain.png"}, {}},
        {"7", 1, {"7"}, {0}},
        {"", 3, {}, {}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.maxRuns));
        cWStringList parts;
        std::vector<int32_t> positions;
        SplitNumberedName(Wide(c.name), c.maxRuns, parts, positions);
        EXPECT_EQ(NarrowList(parts), c.parts);
        EXPECT_EQ(positions, c.positions);
    }
}

// Digit runs are counted from the end of the name: run 0 of "scene_01_0007.png" is 0007 and the
// prefix is what stands before it, run 1 is 01. There is no run 2, so the whole name comes back.
TEST(NumberedNames, PrefixesPatternsAndGroups) {
    EXPECT_EQ(Narrow(GetNumberedNamePrefix(u"scene_01_0007.png", 0)), "scene_01_");
    EXPECT_EQ(Narrow(GetNumberedNamePrefix(u"scene_01_0007.png", 1)), "scene_");
    EXPECT_EQ(Narrow(GetNumberedNamePrefix(u"scene_01_0007.png", 2)), "scene_01_0007.png");

    // Prefixes ignore case, yet the names keep their own spelling and order. "a_10_1.png" drops
    // out because a 0 stands where the prefix has its second underscore.
    EXPECT_EQ(NarrowList(FilterNamesByPrefix(u"A_1_", WideList({"a_1_1.png", "a_10_1.png", "b.png", "A_1_2.png"}))),
              (std::vector<std::string>{"a_1_1.png", "A_1_2.png"}));

    // Text parts must match exactly; digit runs may differ in value and length.
    cWStringList parts;
    // In the pattern check case does count: Scene_02.png fails on its capital, scene_01.jpg on its
    // ending and scene_.png for want of digits, while scene_1234.png passes with a longer run.
    std::vector<int32_t> positions;
    SplitNumberedName(u"scene_01.png", 1, parts, positions);
    EXPECT_EQ(NarrowList(FilterNamesByPattern(
                  parts, positions, WideList({"Scene_02.png", "scene_1234.png", "scene_01.jpg", "scene_.png"}), 1)),
              (std::vector<std::string>{"scene_1234.png"}));

    // Shot 01 and shot 1 are told apart by their prefix text.
    const cWStringList names = WideList({"a_01_1.png", "a_01_2.png", "a_1_1.png", "a_1_2.png", "a_2_1.png"});
    // Grouping by run 1 gives the first name of each group, one for each of a_01_, a_1_ and a_2_.
    EXPECT_EQ(NarrowList(ListNumberGroups(u"a_1_1.png", names, 1, true)),
              (std::vector<std::string>{"a_01_1.png", "a_1_1.png", "a_2_1.png"}));
    // Grouping by run 0 stays with the names that share the prefix a_1_ of the given one, and each
    // last number is a group of its own. The a_01_ names stay out although 01 and 1 are the same
    // number.
    EXPECT_EQ(NarrowList(ListNumberGroups(u"a_1_1.png", names, 0, true)),
              (std::vector<std::string>{"a_1_1.png", "a_1_2.png"}));
    // With the last argument false the names come back ungrouped and unfiltered.
    EXPECT_EQ(NarrowList(ListNumberGroups(u"a_1_1.png", names, 1, false)), NarrowList(names));
}

// ---- Settings ---------------------------------------------------------------------------------------------------

TEST_F(ImportFootage, SettingsReadOnlyALeadingOneAsTrueAndWriteBackWhatTheyHold) {
    // The first character alone decides: "1yes" is true, while " 1" is false because of its
    // leading space.
    struct cCase {
        const char16_t* stored;
        bool read;
    } cases[] = {{u"1", true}, {u"1yes", true}, {u"0", false}, {u"yes", false}, {u"true", false}, {u" 1", false}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(cWString(c.stored)));
        // The two keys start from opposite defaults, timeInterpolation false and preload true, so
        // a key that was not read at all would show up in one of them.
        SetConfigString(u"ImportFootage", u"TimeInterpolation", c.stored);
        SetConfigString(u"ImportFootage", u"Preload", c.stored);
        cPanelImportFootage state;
        state.LoadSettings();
        EXPECT_EQ(ImportFootageOptions().timeInterpolation, c.read);
        EXPECT_EQ(ImportFootageOptions().preload, c.read);
    }

    // Missing keys keep the values held; numbers are read as decimal integers.
    ImportFootageOptions() = cImportFootageOptions{};
    // Needed because each state in the loop above saved its settings when it ended. Without it no
    // key would be missing, and the defaults below would not be tested.
    RemoveConfigSection(u"ImportFootage");
    SetConfigString(u"ImportFootage", u"WIN_X", u"321");
    SetConfigString(u"ImportFootage", u"SplitShots", u"3");
    {
        // The inner block ends the state, and so makes it save, before the stored values are read
        // further down.
        cPanelImportFootage state;
        state.LoadSettings();
        const cImportFootageOptions& o = ImportFootageOptions();
        EXPECT_EQ(state.rect.x, 321);
        // No WIN_Y is stored, so this is the value a new state holds.
        EXPECT_EQ(state.rect.y, 100);
        EXPECT_EQ(o.splitShots, 3);
        EXPECT_TRUE(o.preload && o.stretchToProjectSize && o.correctAspect && o.stretchToProjectRate && o.importAudio);
        EXPECT_FALSE(o.timeInterpolation || o.singleFrame);
        // The saved values come from two places, the shared options and the state's own rect, so
        // both are changed here.
        ImportFootageOptions().singleFrame = true;
        ImportFootageOptions().tab = 2;
        state.rect.y = 77;
    }
    // The state saves when it ends.
    const std::map<std::string, std::string> expected = {{"WIN_X", "321"},
                                                         {"WIN_Y", "77"},
                                                         {"Tab", "2"},
                                                         {"Preload", "1"},
                                                         {"SingleFrame", "1"},
                                                         {"TimeInterpolation", "0"},
                                                         {"SplitShots", "3"},
                                                         {"ImportAudio", "1"},
                                                         {"StretchToProjectSize", "1"},
                                                         {"CorrectAspect", "1"},
                                                         {"StretchToProjectRate", "1"}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(Stored(Wide(key).Text()), value) << key;
}

// Mode 0 takes the target from the stored Tab. An unattended run has no x-sheet source to hand
// over to, so a new project is made instead and Tab is stored as 0.
TEST_F(ImportFootage, AStoredXSheetTargetImportsAsANewProjectWithoutTheWindow) {
    const std::string file = WriteShotSequence();
    CurrentClip(16, 12);
    SetConfigString(u"ImportFootage", u"Tab", u"4");
    const int32_t before = CountOpenDocuments();
    ASSERT_TRUE(ImportFootageUnattended(Wide(file), GetCurrentProject(), 0));
    EXPECT_EQ(CountOpenDocuments(), before + 1);
    EXPECT_EQ(Stored(u"Tab"), "0");
    // Mode 3 chooses a new layer of the clip given.
    cMultiProject* clip = GetCurrentProject();
    // Modes above 0 are the target plus one, so mode 3 stores Tab 2. The clip is the one the first
    // import made; it had the footage as its one layer, and this adds the second.
    ASSERT_TRUE(ImportFootageUnattended(Wide(file), clip, 3));
    EXPECT_EQ(Stored(u"Tab"), "2");
    EXPECT_EQ(clip->mLayerCount, 2);
    EXPECT_FALSE(ImportFootageUnattended(Wide(mBase + "/none.png"), clip, 3));
}

// The name is the file name up to its first dot, so "a.b.png" gives "a". A choice that fails
// leaves path, name and source as they were, both before anything is loaded and after.
TEST_F(ImportFootage, ChoosingAFileNamesTheImportAndKeepsEditsUntilForced) {
    ASSERT_TRUE(WriteFrames({"a.b.png"}));
    CurrentClip(16, 12);
    cPanelImportFootage state;
    state.targetClip = GetCurrentProject();
    EXPECT_FALSE(state.SetFootage(Wide(mBase + "/missing.png")));
    EXPECT_TRUE(state.path.IsEmpty());
    EXPECT_EQ(Narrow(state.name), "Untitled");

    const cWString file = Wide(mBase + "/a.b.png");
    ASSERT_TRUE(state.SetFootage(file));
    EXPECT_EQ(Narrow(state.name), "a");
    ASSERT_NE(state.source, nullptr);
    EXPECT_EQ(state.source->mWidth, kFootageWidth);
    // Marks are frame indices with both ends included, so a single picture runs from 0 to 0.
    EXPECT_EQ(state.markOut, 0);
    // This rate and the name below serve as markers: if they survive the next SetFootage, the
    // source was kept and not loaded again.
    state.source->mFrameRate = 12.0;
    state.rotation = 90;
    state.name = u"edited";
    ASSERT_TRUE(state.SetFootage(file));
    EXPECT_EQ(state.source->mFrameRate, 12.0);
    EXPECT_EQ(Narrow(state.name), "edited");
    // An unreadable file leaves the loaded one.
    EXPECT_FALSE(state.SetFootage(Wide(mBase + "/frame.raw")));
    EXPECT_EQ(state.path, file);
    // The second argument forces a reload of the same path, which drops the edited rate and
    // derives the name afresh.
    ASSERT_TRUE(state.SetFootage(file, true));
    EXPECT_NE(state.source->mFrameRate, 12.0);
    EXPECT_EQ(Narrow(state.name), "a");
}

TEST_F(ImportFootage, TheXSheetHandOverStoresTheChoiceWithTheRotationNormalised) {
    const std::string file = WriteShotSequence();
    CurrentClip(16, 12);
    // Stands outside the loop because each state just points at it, so it has to outlive them.
    cXSheetSource target;
    // A full turn is added or taken away until the angle lies within -180 to 180: -270 + 360 = 90
    // and 450 - 360 = 90. Both ends are kept as they are, so 180 and -180 do not turn into each
    // other.
    struct cCase {
        int32_t rotation;
        int32_t stored;
    } cases[] = {{-270, 90}, {270, -90}, {180, 180}, {-180, -180}, {450, 90}, {-450, -90}, {0, 0}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.rotation);
        cPanelImportFootage state;
        state.targetClip = GetCurrentProject();
        ASSERT_TRUE(state.SetFootage(Wide(file)));
        // Once this is set, Import hands over to it whatever the tab says. The brush target chosen
        // below has no effect, and the check after the loop finds no brush.
        state.xsheetSource = &target;
        state.markIn = 1;
        state.markOut = 3;
        state.currentFrame = 2;
        state.rotation = c.rotation;
        state.source->mAlphaLoadMode = 3;
        state.source->mFieldOrder = 2;
        // Options that do not reach an x-sheet source.
        cImportFootageOptions& o = ImportFootageOptions();
        o.singleFrame = true;
        o.stretchToProjectRate = true;
        o.stretchToProjectSize = false;
        o.tab = kImportTargetBrush;
        ASSERT_TRUE(state.Import());
        EXPECT_EQ(target.mVideoRotation, c.stored);
        EXPECT_EQ(Narrow(target.mVideoPath), file);
        // The whole range is stored although singleFrame is on and frame 2 is shown.
        EXPECT_EQ(target.mVideoIn, 1);
        EXPECT_EQ(target.mVideoOut, 3);
        EXPECT_EQ(target.mVideoAlpha, 3);
        EXPECT_EQ(target.mVideoField, 2);
        // Stored the other way round from the option: keeping the size is 1 because
        // stretchToProjectSize is false.
        EXPECT_EQ(target.mVideoKeepSize, 1);
    }
    EXPECT_EQ(FindCustomBrushImage(), nullptr);
    // A fresh state has neither footage nor an x-sheet source, so there is nothing to apply.
    cPanelImportFootage none;
    EXPECT_FALSE(none.ApplyToXSheetSource());
    // Without an x-sheet source the x-sheet target imports nothing.
    ImportFootageOptions().tab = kImportTargetXSheetSource;
    ASSERT_TRUE(none.SetFootage(Wide(file)));
    EXPECT_FALSE(none.Import());
}

// ---- The runs ---------------------------------------------------------------------------------------------------

TEST_F(ImportFootage, ANewLayerTakesTheRangeOrTheShownFrameAtTheDocumentRate) {
    const std::string file = WriteShotSequence();
    // The frame count is the range times document rate over footage rate: 3 * 25 / 12.5 = 6, with
    // each footage frame shown twice. A rate of 0 cannot be divided by, so the count stays 3. A
    // single frame stays one layer frame even with the rate option on.
    struct cCase {
        const char* what;
        bool singleFrame;
        bool stretchToRate;
        double footageRate;
        int32_t frames;
        std::vector<int32_t> shown; // test frame shown by each layer frame probed
    } cases[] = {
        {"range 1 to 3", false, false, 25.0, 3, {1, 2, 3}},
        {"the shown frame", true, true, 12.5, 1, {2}},
        {"twice as many at twice the rate", false, true, 12.5, 6, {1, 1, 2, 2, 3, 3}},
        {"a footage rate of 0 keeps the count", false, true, 0.0, 3, {1, 2, 3}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The clip has the footage's size, so nothing is scaled and the pixels can be compared
        // exactly.
        cMultiProject* clip = CurrentClip(kFootageWidth, kFootageHeight, 25.0);
        cPanelImportFootage state;
        state.targetClip = clip;
        ASSERT_TRUE(state.SetFootage(Wide(file)));
        ImportFootageOptions().singleFrame = c.singleFrame;
        ImportFootageOptions().stretchToProjectRate = c.stretchToRate;
        ImportFootageOptions().preload = false;
        state.source->mFrameRate = c.footageRate;
        state.markIn = 1;
        state.markOut = 3;
        state.currentFrame = 2;
        // Kept to prove that the current layer afterwards is the new one and not the one that was
        // there.
        cLayer* below = clip->mCurrentLayer;
        ASSERT_TRUE(state.ImportAsNewLayer());
        cLayer* layer = clip->mCurrentLayer;
        ASSERT_NE(layer, below);
        EXPECT_EQ(clip->mLayerCount, 2);
        EXPECT_EQ(Narrow(layer->mName), "shot_1");
        EXPECT_EQ(FrameCountOf(layer), c.frames);
        for (size_t f = 0; f < c.shown.size(); ++f) {
            EXPECT_EQ(PixelOf(layer, int32_t(f), 1, 1), SequenceLeftColour(c.shown[f])) << f;
            // A second probe at the right edge shows that the picture fills the width and is not
            // mirrored.
            EXPECT_EQ(PixelOf(layer, int32_t(f), kFootageWidth - 1, 1), SequenceRightColour(c.shown[f])) << f;
        }
        // One undo step takes the layer out again.
        ASSERT_EQ(clip->GetStoryboard()->GetUndoHistory()->UndoLastChange(), 1);
        EXPECT_EQ(clip->mLayerCount, 1);
    }
}

TEST_F(ImportFootage, FootageIsPlacedAtItsSizeTheClipsOrFittedKeepingItsProportions) {
    // Two frames: a packed source of one frame is decoded at once and let go.
    const std::string file = WritePlain("wide_1.png", 720, 480);
    WritePlain("wide_2.png", 720, 480);
    // The pixel aspect stretches the height: 480 * 1.111 = 533.28, and fitting that into 1080
    // scales by 2.025, so 720 becomes 1458. With an aspect of 1 the scale is 1080 / 480 = 2.25 and
    // the width 1620. A quarter turn swaps the sides first: 480 x 720 scaled by 1.5 is 720 x 1080.
    // Without correctAspect the clip's size is taken as it is, and without stretching the
    // footage's own size, aspect or not.
    struct cCase {
        bool stretchToSize;
        bool correctAspect;
        int32_t rotation;
        double aspect;
        int32_t width;
        int32_t height;
    } cases[] = {
        {true, true, 0, 1.111, 1458, 1080}, {true, false, 0, 1.111, 1920, 1080}, {false, true, 0, 1.111, 720, 480},
        {false, true, 90, 1.0, 480, 720},   {true, true, 0, 1.0, 1620, 1080},    {true, true, -90, 1.0, 720, 1080},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.stretchToSize) + std::to_string(c.correctAspect) + " " +
                     std::to_string(c.rotation));
        cMultiProject* clip = CurrentClip(1920, 1080);
        cPanelImportFootage state;
        state.targetClip = clip;
        ASSERT_TRUE(state.SetFootage(Wide(file)));
        ImportFootageOptions().stretchToProjectSize = c.stretchToSize;
        ImportFootageOptions().correctAspect = c.correctAspect;
        ImportFootageOptions().preload = false;
        state.source->mPixelAspect = c.aspect;
        state.rotation = c.rotation;
        ASSERT_TRUE(state.ImportAsNewLayer());
        EXPECT_EQ(PlacedSize(), std::make_pair(c.width, c.height));
    }
}

// While footage imports, the active animation panel's list holds its notifications in one batch: a new clip changes
// the current clip and its layer, yet the panel follows once, at the end, for the frame current then.
class cAnimFollower : public nMainWindow::cMainWindowObserver {
public:
    // Passes the main window's notification on to the key animation code, which is how the
    // import's changes reach the panel set in the test.
    void NotifyActiveAnimPanel(int32_t frame) override { nKeyAnim::NotifyActiveAnimPanel(double(frame)); }
};

TEST_F(ImportFootage, TheActiveAnimationPanelFollowsOnceAfterTheImport) {
    const std::string file = WriteShotSequence();
    cMultiProject* clip = CurrentClip(kFootageWidth, kFootageHeight);
    cAnimFollower follower;
    // Installed after the document was made and activated, so that just the import's own
    // notifications can arrive.
    nMainWindow::InstallHooks(&follower);
    cKeyList* keys = CreateKeyList("Import", nullptr);
    ASSERT_NE(keys, nullptr);
    std::vector<uint32_t> batchDepths;
    std::vector<double> times;
    nKeyAnim::SetActiveAnimPanelWithHooks(
        keys,
        [&](double time) {
            // Noting the depth at the moment of the call shows whether the batch was already
            // closed; a depth above 0 would mean that the panel was told in the middle of the
            // import.
            batchDepths.push_back(keys->batchDepth);
            times.push_back(time);
        },
        nullptr, nullptr, nullptr);
    cPanelImportFootage state;
    state.targetClip = clip;
    ASSERT_TRUE(state.SetFootage(Wide(file)));
    ImportFootageOptions().tab = kImportTargetNewClip;
    ImportFootageOptions().preload = false;
    ASSERT_TRUE(state.Import());
    // Fetched again because the import made another clip current, and the time reported has to be
    // that clip's frame.
    clip = GetCurrentProject();
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(batchDepths[0], 0u);
    EXPECT_DOUBLE_EQ(times[0], double(clip->mCurrentFrame));
    EXPECT_EQ(keys->batchDepth, 0u);
    // The panel lets go of the key list before the list is destroyed. The hooks are removed before
    // the follower, a local object, goes out of scope.
    nKeyAnim::SetActiveAnimPanel(nullptr);
    cKeyList::Destroy(keys);
    nMainWindow::InstallHooks(nullptr);
}

TEST_F(ImportFootage, ANewClipFollowsTheCurrentOneWithTheFootageAsItsOnlyLayer) {
    const std::string file = WriteShotSequence();
    cMultiProject* first = CurrentClip(kFootageWidth, kFootageHeight);
    cStoryboard* document = first->GetStoryboard();
    cPanelImportFootage state;
    state.targetClip = first;
    ASSERT_TRUE(state.SetFootage(Wide(file)));
    // Keeps the five footage frames as five layer frames, whatever the two rates are.
    ImportFootageOptions().stretchToProjectRate = false;
    // Taken before the import, so that the check below can show that clip, layer and footage
    // together make a single undo step.
    const int32_t undoSteps = document->GetUndoHistory()->GetChangeCounter();
    ASSERT_TRUE(state.ImportAsNewClip());
    ASSERT_EQ(document->GetDrawingCount(), 2);
    cMultiProject* clip = document->GetClip(1);
    EXPECT_EQ(document->GetCurrentClip(), clip);
    // The state moves on to the clip it made, so a further import with it would go there.
    EXPECT_EQ(state.targetClip, clip);
    EXPECT_EQ(Narrow(clip->mName), "shot_1");
    ASSERT_EQ(clip->mLayerCount, 1);
    EXPECT_EQ(FrameCountOf(clip->mCurrentLayer), 5);
    EXPECT_EQ(PixelOf(clip->mCurrentLayer, 4, 1, 1), SequenceLeftColour(4));
    // A picture has no sound: nothing is added and the import stands.
    EXPECT_FALSE(clip->HasAudioTracks());
    EXPECT_EQ(document->GetUndoHistory()->GetChangeCounter(), undoSteps + 1);

    // Without a document there is nowhere to put the clip.
    CloseDocumentsOpenedSince(mDocumentsBefore);
    EXPECT_FALSE(state.ImportAsNewClip());
}

// No target clip is set, since the project takes its size and rate from the footage: 1920 x 1080
// turned by 90 gives 1080 x 1920. "take.png" has no digits to split by, so even split level 3
// leaves one clip. The project's path is the footage file with its ending.
TEST_F(ImportFootage, ANewProjectHasTheFootagesFormatOneClipAndNoUndoSteps) {
    ASSERT_TRUE(WriteFrames({"take.png"}));
    const std::string tall = WritePlain("hd.png", 1920, 1080);
    struct cCase {
        std::string file;
        int32_t rotation;
        int32_t splitShots;
        int32_t width;
        int32_t height;
    } cases[] = {{mBase + "/take.png", 0, 3, kFootageWidth, kFootageHeight}, {tall, 90, 0, 1080, 1920}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.file);
        cPanelImportFootage state;
        ASSERT_TRUE(state.SetFootage(Wide(c.file)));
        state.source->mFrameRate = 30.0;
        state.rotation = c.rotation;
        ImportFootageOptions().splitShots = c.splitShots;
        const int32_t before = CountOpenDocuments();
        ASSERT_TRUE(state.ImportAsNewProject());
        EXPECT_EQ(CountOpenDocuments(), before + 1);
        cStoryboard* document = GetCurrentStoryboard();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->GetWidth(), c.width);
        EXPECT_EQ(document->GetHeight(), c.height);
        EXPECT_EQ(document->GetFrameRate(), 30.0);
        EXPECT_EQ(document->GetDrawingCount(), 1);
        // The steps that build the project are not left in its history, so undo cannot take the
        // footage out of it.
        EXPECT_EQ(document->GetUndoHistory()->GetChangeCounter(), 0);
        EXPECT_EQ(Narrow(document->GetPath().GetText()), c.file);
        EXPECT_EQ(document->GetClip(0)->mLayerCount, 1);
    }
}

TEST_F(ImportFootage, AnAnimatedBrushGetsTheFramesOfTheDocumentRate) {
    const std::string file = WriteShotSequence();
    CurrentClip(16, 12, 24.0);
    // Footage of 12 frames a second in a document of 24 doubles the count, 5 to 10. Unlike a
    // layer, a brush made from a single frame is doubled too, from 1 to 2.
    struct cCase {
        bool singleFrame;
        bool stretchToRate;
        int32_t frames;
    } cases[] = {{true, true, 2}, {true, false, 1}, {false, false, 5}, {false, true, 10}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.singleFrame) + std::to_string(c.stretchToRate));
        cPanelImportFootage state;
        state.targetClip = GetCurrentProject();
        ASSERT_TRUE(state.SetFootage(Wide(file)));
        state.source->mFrameRate = 12.0;
        state.source->mPixelAspect = 2.0;
        // Takes effect in the single-frame cases alone; the others start the brush at frame 0, as
        // the expected colour below shows.
        state.currentFrame = 3;
        ImportFootageOptions().singleFrame = c.singleFrame;
        ImportFootageOptions().stretchToProjectRate = c.stretchToRate;
        ASSERT_TRUE(state.ImportAsBrush());
        cCustomBrushImage* brush = FindCustomBrushImage();
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(cCustomBrushImage::GetFrameCount(brush), c.frames);
        // The displayed proportions: twice as high.
        EXPECT_EQ(brush->Width(), kFootageWidth);
        // A pixel aspect of 2 doubles the height, from 6 to 12, and leaves the width alone.
        EXPECT_EQ(brush->Height(), 2 * kFootageHeight);
        const cRGBABlock* frame = GetCustomBrushFrame(brush, 0);
        ASSERT_NE(frame, nullptr);
        const uint32_t expected = SequenceLeftColour(c.singleFrame ? 3 : 0);
        // The shift binds tighter than the mask: bits 16 to 23 give the red and bits 8 to 15 the
        // green.
        EXPECT_EQ(uint32_t(frame->At(1, 1).r), expected >> 16 & 0xFF);
        EXPECT_EQ(uint32_t(frame->At(1, 1).g), expected >> 8 & 0xFF);
    }
}

TEST_F(ImportFootage, MissingFilesOfASequenceAreNamedAndTheRestImports) {
    // gap_3 is absent from the folder, while gap_5 exists and begins like a PNG. The first is
    // noticed when the sequence is chosen, the second not until its data is read. gap_4 is written
    // with frame 3 so that each file's colour matches its place in the sequence.
    ASSERT_TRUE(WriteFrames({"gap_1.png", "gap_2.png"}, 0));
    ASSERT_TRUE(WriteFrames({"gap_4.png"}, 3));
    ASSERT_TRUE(WriteTestFile(mBase + "/gap_5.png", "\x89PNG\r\n\x1a\n but no picture"));
    cMultiProject* clip = CurrentClip(kFootageWidth, kFootageHeight);
    cPanelImportFootage state;
    state.targetClip = clip;
    ASSERT_TRUE(state.SetFootage(Wide(mBase + "/gap_2.png")));
    ASSERT_EQ(gImportWarnings.size(), 1u);
    EXPECT_NE(gImportWarnings[0].find("gap_3.png"), std::string::npos) << gImportWarnings[0];
    // Choosing a file in the middle still loads the sequence from gap_1, with the chosen file as
    // the frame shown.
    EXPECT_EQ(state.currentFrame, 1);
    // Choosing the same file again says nothing more.
    ASSERT_TRUE(state.SetFootage(Wide(mBase + "/gap_2.png")));
    EXPECT_EQ(gImportWarnings.size(), 1u);
    ImportFootageOptions().stretchToProjectRate = false;
    ASSERT_TRUE(state.ImportAsNewLayer());
    // The file that is there but cannot be read is named when the frames are read.
    ASSERT_EQ(gImportWarnings.size(), 2u);
    EXPECT_EQ(gImportWarnings[1],
              "These files of the sequence cannot be read; their frames stay empty:\n" + mBase + "/gap_5.png");
    cLayer* layer = clip->mCurrentLayer;
    // Both holes keep their places, so the later frames do not move up. PixelOf gives 0 for them.
    ASSERT_EQ(FrameCountOf(layer), 5);
    EXPECT_EQ(PixelOf(layer, 0, 1, 1), SequenceLeftColour(0));
    EXPECT_EQ(PixelOf(layer, 1, 1, 1), SequenceLeftColour(1));
    EXPECT_EQ(PixelOf(layer, 2, 1, 1), 0u);
    EXPECT_EQ(PixelOf(layer, 3, 1, 1), SequenceLeftColour(3));
    EXPECT_EQ(PixelOf(layer, 4, 1, 1), 0u);
}

// The frames of a sequence are read ahead on the worker pool and stored in order. A damaged file in the middle
// is named (its reader's complaint and the list of unreadable files, both on the importing thread) while the intact
// frames import in their places; and the layer is the same, byte for byte, as an import that reads every frame on
// the importing thread (an import inside a run of the pool, which runs its own pool work on its thread).
TEST_F(ImportFootage, FramesReadAheadImportInOrderAndEqualAnImportOnOneThread) {
    constexpr int32_t kFrames = 10;
    // An index counted from 0, so the damaged file is run_06.png. The numbers are padded to two
    // digits, which keeps the order by name the same as the order by number.
    constexpr int32_t kDamaged = 5;
    std::vector<std::string> names;
    for (int32_t k = 1; k <= kFrames; ++k)
        names.push_back("run_" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".png");
    ASSERT_TRUE(WriteFrames(names));
    const std::string damaged = mBase + "/" + names[kDamaged];
    // The header stays readable, the picture data ends early.
    fs::resize_file(damaged, fs::file_size(damaged) * 3 / 5);
    ImportFootageOptions().stretchToProjectRate = false;

    // All that the two imports are compared by: the warnings, each pixel, the memory size of each
    // frame, and whether the frame is a link.
    struct cImported {
        std::vector<std::string> warnings;
        std::vector<std::vector<uint32_t>> pixels;
        std::vector<int64_t> sizes;
        std::vector<uint8_t> links;
    };
    // A failed ASSERT in here just leaves the lambda, so the first call is wrapped in
    // ASSERT_NO_FATAL_FAILURE to end the test as well. The warnings are cleared at the start so
    // that each run keeps its own.
    const auto import = [&](cImported& out) {
        gImportWarnings.clear();
        cMultiProject* clip = CurrentClip(kFootageWidth, kFootageHeight);
        cPanelImportFootage state;
        state.targetClip = clip;
        ASSERT_TRUE(state.SetFootage(Wide(mBase + "/" + names[0])));
        ASSERT_TRUE(state.ImportAsNewLayer());
        cLayer* layer = clip->mCurrentLayer;
        ASSERT_EQ(FrameCountOf(layer), kFrames);
        cImageList* list = layer->GetShownList();
        ASSERT_NE(list, nullptr);
        out.warnings = gImportWarnings;
        for (int32_t f = 0; f < kFrames; ++f) {
            std::vector<uint32_t> frame;
            for (int32_t y = 0; y < kFootageHeight; ++y)
                for (int32_t x = 0; x < kFootageWidth; ++x)
                    frame.push_back(PixelOf(layer, f, x, y));
            out.pixels.push_back(frame);
            out.sizes.push_back(list->MemorySize(f));
            out.links.push_back(list->IsLink(f));
        }
    };

    cImported ahead;
    ASSERT_NO_FATAL_FAILURE(import(ahead));
    EXPECT_EQ(gOffThreadWarnings, 0);
    // The reader's complaint comes first, while the frames are read, and the list of unreadable
    // files follows at the end.
    ASSERT_EQ(ahead.warnings.size(), 2u);
    EXPECT_NE(ahead.warnings[0].find("PNG ERROR"), std::string::npos) << ahead.warnings[0];
    EXPECT_NE(ahead.warnings[0].find(damaged), std::string::npos) << ahead.warnings[0];
    EXPECT_EQ(ahead.warnings[1], "These files of the sequence cannot be read; their frames stay empty:\n" + damaged);
    for (int32_t f = 0; f < kFrames; ++f) {
        SCOPED_TRACE(f);
        // The first value is the top left pixel and the last the bottom right one, so they carry
        // the left and right colours. The damaged frame is 0 at both.
        EXPECT_EQ(ahead.pixels[size_t(f)].front(), f == kDamaged ? 0u : SequenceLeftColour(f));
        EXPECT_EQ(ahead.pixels[size_t(f)].back(), f == kDamaged ? 0u : SequenceRightColour(f));
    }

    // Carries the import into the pool's callback, which takes a plain pointer and so cannot
    // capture anything.
    struct cOnOneThread {
        std::thread::id caller;
        bool done = false;
        std::function<void()> work;
    } single{std::this_thread::get_id(), false, {}};
    cImported alone;
    single.work = [&] { import(alone); };
    nOS::RunParallelCallback(
        [](nOS::cParallelProcess*, int32_t, int32_t, void* user) {
            auto* run = static_cast<cOnOneThread*>(user);
            // The pool may call this from other threads. The import has to run once, on the thread
            // that started the pool, since the document and the warnings belong to it.
            if (std::this_thread::get_id() == run->caller && !run->done) {
                run->done = true;
                run->work();
            }
        },
        0, 1, &single);
    // Without this, a pool that never called back on the starting thread would show up as nothing
    // but differing results below.
    ASSERT_TRUE(single.done);
    EXPECT_EQ(alone.warnings, ahead.warnings);
    EXPECT_EQ(alone.pixels, ahead.pixels);
    EXPECT_EQ(alone.sizes, ahead.sizes);
    EXPECT_EQ(alone.links, ahead.links);
}

// A picture whose data is damaged gives no frame at all: it is named, and nothing is imported (no empty layer).
TEST_F(ImportFootage, ADamagedPictureIsNamedAndImportsNothing) {
    ASSERT_TRUE(WriteFrames({"alone.png"}));
    const std::string damaged = mBase + "/alone.png";
    // Cut to three fifths, the file still starts as a PNG but lacks the end of its picture data.
    fs::resize_file(damaged, fs::file_size(damaged) * 3 / 5);
    cMultiProject* clip = CurrentClip(kFootageWidth, kFootageHeight);
    const int32_t layers = clip->mLayerCount;
    // The mode is the target plus one, because 0 stands for the stored target.
    EXPECT_FALSE(ImportFootageUnattended(Wide(damaged), clip, 1 + kImportTargetNewLayer));
    EXPECT_EQ(clip->mLayerCount, layers);
    // Has to end the test when it fails, since back() on an empty list is undefined.
    ASSERT_FALSE(gImportWarnings.empty());
    EXPECT_NE(gImportWarnings.back().find(damaged), std::string::npos) << gImportWarnings.back();
}

// ---- Split import -----------------------------------------------------------------------------------------------

// One clip of a split import: its name and the test frame shown by each of its frames.
struct cSplitClip {
    std::string name;
    std::vector<int32_t> frames;
    // Compares name and frames, which lets the nested lists of shots and clips be checked in one
    // comparison.
    bool operator==(const cSplitClip&) const = default;
};
using tSplitShots = std::vector<std::vector<cSplitClip>>;

// GoogleTest finds this by its argument type and uses it for failure messages; a clip named 1 with
// frames 0 and 1 prints as "1 { 0 1 }".
void PrintTo(const cSplitClip& clip, std::ostream* out) {
    *out << clip.name << " {";
    for (int32_t f : clip.frames)
        *out << " " << f;
    *out << " }";
}

TEST_F(ImportFootage, SplitLevelsMakeShotsAndClipsOfTheNumberedFiles) {
    // a_1_1, a_1_2, a_2_1, a_2_2 show test frames 0 to 3; b.png frame 4.
    ASSERT_TRUE(WriteFrames({"a_1_1.png", "a_1_2.png", "a_2_1.png", "a_2_2.png", "b.png"}));
    // Level 1 makes a clip of each file that shares a_1_, named by the last number. Level 2 makes
    // a clip of each first number and gathers its files as frames. Level 3 makes a shot of each
    // first number with a clip for each file, all named after the chosen file. Level 4 groups like
    // level 2 but names the clips by their prefix. b.png has no numbers and appears in none.
    struct cCase {
        int32_t level;
        tSplitShots shots;
    } cases[] = {
        {1, {{{"1", {0}}, {"2", {1}}}}},
        {2, {{{"1", {0, 1}}, {"2", {2, 3}}}}},
        {3, {{{"a_1_1", {0}}, {"a_1_1", {1}}}, {{"a_1_1", {2}}, {"a_1_1", {3}}}}},
        {4, {{{"a_1_", {0, 1}}, {"a_2_", {2, 3}}}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        cPanelImportFootage state;
        ASSERT_TRUE(state.SetFootage(Wide(mBase + "/a_1_1.png")));
        state.source->mFrameRate = 24.0;
        ImportFootageOptions().splitShots = c.level;
        ImportFootageOptions().preload = false;
        const int32_t before = CountOpenDocuments();
        ASSERT_TRUE(state.ImportAsNewProject());
        ASSERT_EQ(CountOpenDocuments(), before + 1);
        cStoryboard* document = GetCurrentStoryboard();
        ASSERT_NE(document, nullptr);
        // A split project's path has no ending, unlike that of a project made from one file.
        EXPECT_EQ(Narrow(document->GetPath().GetText()), mBase + "/a_1_1");
        tSplitShots made;
        for (int32_t s = 0; s < document->CountShots(); ++s) {
            cStoryboard::cShot* shot = document->GetShot(s);
            made.emplace_back();
            for (int32_t d = 0; d < shot->CountDrawings(); ++d) {
                cMultiProject* clip = shot->GetDrawing(d)->GetContent();
                cSplitClip entry{Narrow(clip->mName), {}};
                ASSERT_EQ(clip->mLayerCount, 1);
                for (int32_t f = 0; f < FrameCountOf(clip->mCurrentLayer); ++f) {
                    // Finds the test frame by its colour, trying 0 to 7. No match leaves k at 8,
                    // which no case expects, so an empty or wrong frame shows up in the printed
                    // difference.
                    const uint32_t left = PixelOf(clip->mCurrentLayer, f, 1, 1);
                    int32_t k = 0;
                    while (k < 8 && SequenceLeftColour(k) != left)
                        ++k;
                    entry.frames.push_back(k);
                }
                made.back().push_back(entry);
            }
        }
        EXPECT_EQ(made, c.shots);
    }
}

// Run to its end, level 3 would give two shots of two clips. Stopped after the first file, the
// import still counts as done and leaves one shot with one clip.
TEST_F(ImportFootage, EscapeDuringASplitImportKeepsTheClipsMadeAndStillGivesThePath) {
    ASSERT_TRUE(WriteFrames({"a_1_1.png", "a_1_2.png", "a_2_1.png", "a_2_2.png"}));
    cPanelImportFootage state;
    ASSERT_TRUE(state.SetFootage(Wide(mBase + "/a_1_1.png")));
    ImportFootageOptions().splitShots = 3;
    // Escape held in the focused main window: the gauge reports the stop after the first file.
    auto display = std::make_unique<nPlatform::cHeadlessDisplay>(nPlatform::cHeadlessOptions{});
    // Taken before the pointer is moved away, as the display is needed again for the keys. It is
    // valid until the backend is replaced below.
    nPlatform::cHeadlessDisplay* keys = display.get();
    SetDisplayBackend(std::move(display));
    cDisplayRecord* window = CreateMainWindow();
    ASSERT_NE(window, nullptr);
    keys->SetFocus(true);
    // Pressed and not released, so the key is still down whenever the import looks.
    keys->PushKey(nPlatform::kKeyEscape, true);
    const bool done = state.ImportAsNewProject();
    // The window goes while its display still exists, then the display itself. Both happen before
    // the result is checked, so a failed import does not leave the headless display to later
    // tests.
    DestroyMainWindow(window);
    SetDisplayBackend(nullptr);
    ASSERT_TRUE(done);
    cStoryboard* document = GetCurrentStoryboard();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(Narrow(document->GetPath().GetText()), mBase + "/a_1_1");
    ASSERT_EQ(document->CountShots(), 1);
    ASSERT_EQ(document->GetDrawingCount(), 1);
    cMultiProject* clip = document->GetClip(0);
    EXPECT_EQ(Narrow(clip->mName), "a_1_1");
    EXPECT_EQ(PixelOf(clip->mCurrentLayer, 0, 1, 1), SequenceLeftColour(0));
}

} // namespace
