// The layer, exposure and timing script commands run through the dispatcher on a real clip.
#include "mainwindow/layer_commands.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "document/document.h"
#include "document/frame_scope.h"
#include "document/image_list.h"
#include "document/frames/hold_fetch.h"
#include "document/image_change.h"
#include "document/internal/clip_test_support.h"
#include "document/internal_clipboard.h"
#include "document/layer.h"
#include "document/layer_blending.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/time_code.h"
#include "foundation/wide_string.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"
#include "mainwindow/exposure_commands.h"
#include "mainwindow/layer_image_commands.h"
#include "mainwindow/layer_stretch_dialog.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"

namespace {

// The rows filled by the three Install calls of SetUp that these tests check and clear, so a new
// command has to be added here as well to be covered by both.
constexpr const char* kLayerCommands[] = {"cv_layercreate",
                                          "cv_layercurrentid",
                                          "cv_layerduplicate",
                                          "cv_layerkill",
                                          "cv_layerrename",
                                          "cv_layerset",
                                          "cv_layergetid",
                                          "cv_layergetpos",
                                          "cv_layerinfo",
                                          "cv_layermove",
                                          "cv_layershift",
                                          "cv_layerdisplay",
                                          "cv_layerdensity",
                                          "cv_layerblendingmode",
                                          "cv_layerlock",
                                          "cv_layerlockposition",
                                          "cv_layerstencil",
                                          "cv_layershowthumbnails",
                                          "cv_layercollapse",
                                          "cv_layerautobreakinstance",
                                          "cv_layerautocreateinstance",
                                          "cv_layerselection",
                                          "cv_layerselect",
                                          "cv_layerselectinfo",
                                          "cv_layerloaddependencies",
                                          "cv_layerblendingcache",
                                          "cv_exposureinfo",
                                          "cv_exposurenext",
                                          "cv_exposureprev",
                                          "cv_getfield",
                                          "cv_tcmode",
                                          "cv_startframe",
                                          "cv_framerate",
                                          "cv_layercut",
                                          "cv_layercompareimage",
                                          "cv_exposurefauxfixe",
                                          "cv_imagepush",
                                          "cv_imagepop",
                                          "cv_layerstretch"};

// Keeps the low byte of each code unit, which is lossless only for the plain ASCII answers
// compared here.
std::string CutToChars(const cWString& text) {
    std::string out;
    for (char16_t c : text.View()) {
        out += static_cast<char>(c);
    }
    return out;
}

cWString WidenBytes(const std::string& text) {
    std::u16string out(text.begin(), text.end());
    return cWString(out.c_str());
}

// Fixture with an open 8 by 6 clip and the command rows filled. The clip starts with one layer,
// whose id is kept in mFirstId so tests can tell it from layers they create.
class LayerCommands : public cClipTest {
protected:
    void SetUp() override {
        // The fatal-failure guard stops the set-up when no document opens, because the lines below
        // read through mClip.
        ASSERT_NO_FATAL_FAILURE(OpenDocument(8, 6, u"clip"));
        InstallLayerCommands();
        InstallExposureCommands();
        InstallLayerImageCommands();
        mFirstId = mClip->mCurrentLayer->mId;
    }
    // Handlers, selection kind, blending cache, frame display and image stack are reached through
    // free functions rather than the fixture, so a test that left them changed would alter the
    // next one. They are reset while the clip is still open.
    void TearDown() override {
        for (const char* name : kLayerCommands) {
            SetCommandHandler(name, nullptr);
        }
        SetSelectionKind(kSelectionNone);
        SetLayerBlendingCache(1);
        SetFrameDisplayMode(0);
        ClearImageStack();
        cClipTest::TearDown();
    }
    static std::string Run(const std::string& text) { return CutToChars(RunCommandToString(WidenBytes(text))); }
    static std::string Id(int32_t id) { return std::to_string(id); }
    cLayer* Current() const { return mClip->mCurrentLayer; }
    // The current image filled with the colour, as a stroke leaves it.
    static void PaintCurrentImage(uint32_t argb) {
        cRGBABlock& image = *GetCurrentImage();
        image.Fill(&argb);
        // The corners are inclusive, hence the - 1: an 8 by 6 image is marked from 0,0 to 7,5.
        // Marking has to come before the save, which closes the change into an undo step.
        MarkDirtyTiles(0, 0, image.Width() - 1, image.Height() - 1);
        SaveCurrentImageForUndo();
    }

    int32_t mFirstId = 0;
};

TEST_F(LayerCommands, EveryRowIsFilled) {
    for (const char* name : kLayerCommands) {
        // "ERROR -1" is taken as the sign of a row without a handler. The commands run without
        // arguments, in list order and on one clip, so a command that answers "ERROR -1" to an
        // empty call would fail here too.
        EXPECT_EQ(Run(std::string("[") + name + "]").find("ERROR -1"), std::string::npos) << name;
    }
}

// A script keeps the id of a layer it deleted: every command that takes an id answers its error for it, and ASan
// shows that none of them touches the freed layer.
TEST_F(LayerCommands, StaleIdAnswersErrorAfterDelete) {
    const std::string id = Run("cv_layercreate Doomed");
    // Guards the test itself: if creation had failed, the answer would be the first layer's id and
    // the kill would hit the wrong layer.
    ASSERT_NE(id, Id(mFirstId));
    EXPECT_EQ(Run("[cv_layerkill " + id + "]"), "[]");
    ASSERT_EQ(cMultiProject::FindLayerById(mClip, std::stoi(id)), nullptr);
    ASSERT_EQ(Current()->mId, mFirstId);
    // Rows such as "lock on" and "display off" would change these flags if a stale id fell back to
    // the current layer, so they are compared again at the end.
    const uint32_t flags = Current()->mFlags;
    struct cCase {
        std::string command;
        std::string plain;
        std::string list;
    };
    const cCase cases[] = {
        {"cv_layerkill " + id, "ERROR -1", "[ERROR -1]"},
        {"cv_layerrename " + id + " x", "ERROR -1", "[ERROR -1]"},
        {"cv_layerset " + id, "ERROR -1", "[ERROR -1]"},
        {"cv_layergetpos " + id, "none", "[none]"},
        {"cv_layerinfo " + id, "", "[]"},
        {"cv_layershift " + id + " 3", "ERROR -1", "[ERROR -1]"},
        {"cv_layerdisplay " + id + " off", "0", "[0]"},
        {"cv_layerblendingmode " + id + " Multiply", "ERROR -1", "[ERROR -1]"},
        {"cv_layerlock " + id + " on", "error", "[error]"},
        {"cv_layerlockposition " + id + " on", "ERROR -1", "[ERROR -1]"},
        {"cv_layerstencil " + id + " on", "ERROR -1", "[ERROR -1]"},
        {"cv_layershowthumbnails " + id + " 1", "error", "[error]"},
        {"cv_layercollapse " + id + " 1", "-2", "[-2]"},
        {"cv_layerautobreakinstance " + id + " 0", "-2", "[-2]"},
        {"cv_layerautocreateinstance " + id, "-2", "[-2]"},
        {"cv_layerselection " + id + " 1", "-1", "[-1]"},
        {"cv_layerloaddependencies " + id, "", "[]"},
    };
    // Both forms are run because they present the same answer differently: plain text alone, or
    // each command's answer in its own brackets.
    for (const cCase& c : cases) {
        EXPECT_EQ(Run(c.command), c.plain) << c.command;
        EXPECT_EQ(Run("[" + c.command + "]"), c.list) << c.command;
    }
    EXPECT_EQ(Current()->mId, mFirstId);
    EXPECT_EQ(Current()->mFlags, flags);
}

TEST_F(LayerCommands, CreateFindOrderAndDescribe) {
    EXPECT_EQ(Run("cv_layercurrentid"), Id(mFirstId));
    const std::string ink = Run("cv_layercreate Ink");
    cLayer* layer = Current();
    EXPECT_EQ(Id(layer->mId), ink);
    EXPECT_EQ(CutToChars(layer->mName), "Ink");
    EXPECT_EQ(layer->mType, cLayer::kTypeImage);
    // The new layer lies below the first one.
    EXPECT_EQ(Run("cv_layergetpos " + ink), "1");
    EXPECT_EQ(Run("cv_layergetid 1"), ink);
    EXPECT_EQ(Run("cv_layergetid 0"), Id(mFirstId));
    // Two bracketed commands in one text give two bracketed answers. With two layers, position 2
    // is just past the end and -1 just before the start.
    EXPECT_EQ(Run("[cv_layergetid 2][cv_layergetid -1]"), "[none][none]");
    EXPECT_EQ(Run("cv_layerinfo -1"), "ON 1 255 \"Ink\" Image 0 0 0 0 0 1 OFF");
    EXPECT_EQ(Run("cv_layerinfo 0"), Run("cv_layerinfo " + ink));

    EXPECT_EQ(Run("[cv_layermove 0]"), "[]");
    EXPECT_EQ(Run("cv_layergetpos 0"), "0");
    // Position 5 names no layer, so the move is refused and the layer stays at 0, as the next line
    // checks.
    EXPECT_EQ(Run("[cv_layermove 5]"), "[ERROR -1]");
    EXPECT_EQ(Run("cv_layergetpos 0"), "0");

    // The name ends at the first blank because it is not quoted.
    EXPECT_EQ(Run("cv_layerrename 0 Paint and more"), "");
    EXPECT_EQ(CutToChars(layer->mName), "Paint");

    EXPECT_EQ(Run("[cv_layerset " + Id(mFirstId) + "]"), "[]");
    EXPECT_EQ(Current()->mId, mFirstId);
    // Makes the new layer current again, so that the duplicate below is taken from it.
    EXPECT_EQ(Run("cv_layerset " + ink), "");
    EXPECT_EQ(Current(), layer);

    const std::string copy = Run("cv_layerduplicate Copy");
    EXPECT_NE(copy, ink);
    EXPECT_EQ(Id(Current()->mId), copy);
    EXPECT_EQ(CutToChars(Current()->mName), "Copy");

    EXPECT_EQ(Run("cv_layershift " + copy + " 5"), "");
    EXPECT_EQ(Current()->mFirstFrame, 5);
    // Id 0 is the current layer, which at this point is the copy; the lookup after it proves that
    // the copy was the one removed.
    EXPECT_EQ(Run("[cv_layerkill 0]"), "[]");
    EXPECT_EQ(cMultiProject::FindLayerById(mClip, std::stoi(copy)), nullptr);
}

TEST_F(LayerCommands, FlagsAnswerTheOldStateAndSetTheNew) {
    cLayer* layer = Current();
    // Starting from 0 lets the third column state the exact flags after each row, as every row
    // builds on the one before.
    layer->mFlags = 0;
    const std::string id = Id(layer->mId);
    struct cCase {
        std::string command;
        std::string answer;
        uint32_t flagsAfter;
    };
    const cCase cases[] = {
        {"cv_layerdisplay " + id + " toggle", "On", cLayer::kFlagHidden},
        {"cv_layerdisplay 0 toggle", "Off", 0},
        {"cv_layerdisplay 0 of", "On", 0}, // "of" is not "off" over three characters: no change
        {"cv_layerdisplay 0 off", "On", cLayer::kFlagHidden},
        {"cv_layerdisplay 0 ON", "Off", 0},
        {"cv_layerdisplay 0 lighttable on", "Lighttable Off", cLayer::kFlagLightTable},
        {"cv_layerdisplay 0 lighttable off", "Lighttable On", 0},
        {"cv_layerlock 0 lock", "Off", cLayer::kFlagLocked},
        {"cv_layerlock 0 toggle", "On", 0},
        {"cv_layerlockposition 0 on", "off", cLayer::kFlagLockPosition},
        {"cv_layerlockposition 0 of", "on", 0},
        {"cv_layerstencil 0 on invert", id + " off normal", cLayer::kFlagStencil | cLayer::kFlagStencilInverted},
        {"cv_layerstencil " + id + " off normal", id + " on invert", 0},
        {"cv_layerstencil", id + " off normal", 0},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
        // The preserve-transparency bit is masked out, so the rows speak only about the flags
        // these commands set.
        EXPECT_EQ(layer->mFlags & ~cLayer::kFlagPreserveTransparency, c.flagsAfter) << c.command;
    }
    // An image layer's light-table flag is set but never reads as on.
    Run("cv_layercreate Image");
    EXPECT_EQ(Run("cv_layerdisplay 0 lighttable on"), "Lighttable Off");
    EXPECT_NE(Current()->mFlags & cLayer::kFlagLightTable, 0u);
    EXPECT_EQ(Run("cv_layerdisplay 0 lighttable"), "Lighttable Off");
}

TEST_F(LayerCommands, ByteFlagFamily) {
    cLayer* layer = Current();
    layer->mSmall = 0;
    layer->mAutoBreakInstance = 1;
    // The member pointer names the byte a row is about, so one loop can check four different
    // fields. Expected answers taken from the layer are read while the array is built, which works
    // because no earlier row changes those two fields.
    struct cCase {
        std::string command;
        std::string answer;
        uint8_t cLayer::*field;
        uint8_t after;
    };
    const cCase cases[] = {
        {"cv_layercollapse 0 True", "0", &cLayer::mSmall, 0}, // exact comparison: nothing changes
        {"cv_layercollapse 0 1", "0", &cLayer::mSmall, 1},
        {"cv_layercollapse 0", "1", &cLayer::mSmall, 1},
        {"cv_layercollapse 0 toggle", "1", &cLayer::mSmall, 0},
        {"cv_layercollapse", "-1", &cLayer::mSmall, 0},
        {"cv_layercollapse 0 1 2", "-3", &cLayer::mSmall, 0},
        {"cv_layerautobreakinstance 0 off", "1", &cLayer::mAutoBreakInstance, 0},
        {"cv_layerautocreateinstance 0 true", std::to_string(layer->mAutoCreateInstance), &cLayer::mAutoCreateInstance,
         1},
        {"cv_layershowthumbnails 0 7", std::to_string(layer->mAllIcons), &cLayer::mAllIcons, 1},
        {"cv_layershowthumbnails 0", "1", &cLayer::mAllIcons, 0},
        {"cv_layerselection 0 on", "0", &cLayer::mSelected, 1},
        {"cv_layerselection 0 TOGGLE", "1", &cLayer::mSelected, 0},
        {"cv_layerselection 0 yes", "0", &cLayer::mSelected, 0},
        {"cv_layerselection", "-1", &cLayer::mSelected, 0},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
        EXPECT_EQ(layer->*c.field, c.after) << c.command;
    }
    // The cv_layerselection rows with a state word switched the kind, even the one whose word only
    // deselected.
    EXPECT_EQ(GetSelectionKind(), kSelectionLayers);
}

TEST_F(LayerCommands, OpacityBlendingModeAndCache) {
    cLayer* layer = Current();
    // The answer is the old density, 100 percent. 50 percent of 255 is 127.5, stored as 127, and
    // 127 of 255 is 49.8 percent, which is why the next answer is 49. The 300 of that second call
    // is held at the full 255.
    EXPECT_EQ(Run("cv_layerdensity 50"), "100");
    EXPECT_EQ(layer->mDensity, 127);
    EXPECT_EQ(Run("cv_layerdensity 300"), "49");
    EXPECT_EQ(layer->mDensity, 255);

    const cWStringList& names = GetBlendingModeNames();
    // Entry 2 is read next, so the table must hold at least three names.
    ASSERT_GT(names.Count(), 2);
    const std::string name = CutToChars(names[2]);
    std::string shouted = name;
    for (char& c : shouted) {
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    }
    const std::string old = CutToChars(GetBlendingModeName(layer->mBlendingMode));
    // The upper-case spelling must still find the mode, and the answer is the mode before it.
    EXPECT_EQ(Run("cv_layerblendingmode 0 " + shouted), old);
    EXPECT_EQ(layer->mBlendingMode, GetBlendingModeNumbers()[2]);
    // The words after the id are compared as one name. It matches no mode, so the answer is the
    // current mode and the stored number stays.
    EXPECT_EQ(Run("cv_layerblendingmode 0 no such mode"), name);
    EXPECT_EQ(layer->mBlendingMode, GetBlendingModeNumbers()[2]);

    EXPECT_EQ(Run("cv_layerblendingcache"), "1");
    // "on" is not among the words that turn the cache on, so the call answers the old 1 and leaves
    // 0. "Toggle" then answers 0 and brings back 1.
    EXPECT_EQ(Run("cv_layerblendingcache on"), "1");
    EXPECT_EQ(GetLayerBlendingCache(), 0);
    EXPECT_EQ(Run("cv_layerblendingcache Toggle"), "0");
    EXPECT_EQ(GetLayerBlendingCache(), 1);
}

TEST_F(LayerCommands, ImageSelectionRangesAreBounded) {
    Run("cv_layercreate Long");
    // Written directly, this gives the layer frames 0 to 20, which is the range the counts below
    // are cut to.
    Current()->mLastFrame = 20;
    struct cCase {
        std::string command;
        std::string answer;
    };
    // The second number is a count. 30 and 5 ask for 30 to 34, past the last frame, and select
    // nothing. From 5 with the largest count the range ends at frame 20, which makes 16 images.
    // With the lowest integer given twice the range covers the whole layer, 21 images, without an
    // overflow on the way.
    const cCase cases[] = {
        {"cv_layerselectinfo", "0 0"},
        {"cv_layerselectinfo full", "0 21"},
        {"cv_layerselect 10 -20", "2"}, // 10 to |10 - 20 - 1| = 11
        {"cv_layerselectinfo", "10 2"},
        {"cv_layerselect 30 5", "0"},
        {"cv_layerselectinfo", "0 0"},
        {"cv_layerselect 5 2147483647", "16"},
        {"cv_layerselect -2147483648 -2147483648", "21"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
    }
}

TEST_F(LayerCommands, ExposuresAndTiming) {
    Run("cv_layercreate Held");
    cLayer* layer = Current();
    // Frames 1 to 4 become repeats of the drawing at frame 0, so the next exposure is at 5, just
    // past the end, and the previous one at 0.
    layer->mLastFrame = 4;
    struct cCase {
        std::string command;
        std::string answer;
    };
    // The setting forms answer the value before the change, so each is followed by a reading that
    // shows the new one.
    const cCase cases[] = {
        {"cv_exposureinfo 0", "Head"},    {"cv_exposureinfo 1", "Exposure 0 0"},
        {"cv_exposureinfo 9", "None"},    {"cv_exposureinfo -1", "None"},
        {"cv_exposurenext", "5"},         {"cv_exposureprev", "0"},
        {"cv_getfield", "none"},          {"cv_tcmode", "frame"},
        {"cv_tcmode timecode", "frame"},  {"cv_tcmode", "timecode"},
        {"cv_tcmode Frames", "timecode"}, {"cv_tcmode", "frame"},
        {"cv_startframe", "0"},           {"cv_startframe 10", "0"},
        {"[cv_startframe]", "[10]"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
    }
    EXPECT_EQ(mDocument->GetStartFrame(), 10);
}

// The document rate and the preview rate, run in order: each row's answer and both rates afterwards.
TEST_F(LayerCommands, FrameRateSetsDocumentAndPreviewRates) {
    // The preview rate is read back through the command's info form.
    struct cCase {
        std::string command;
        std::string answer;
        double documentRate;
        double previewRate;
    };
    // The plain form answers the old document rate and sets both rates; the preview form answers
    // the old preview rate and sets only that one. Preview rates are held between 0.5 and 200, as
    // the rows with 300 and 0.1 show. The info form changes nothing, yet still needs a positive
    // number in front.
    const cCase cases[] = {
        {"cv_framerate 25", "24.000000", 25.0, 25.0},
        {"cv_framerate 12 preview", "25.000000 preview", 25.0, 12.0},
        {"cv_framerate 1 info", "25.000000 12.000000", 25.0, 12.0},
        {"[cv_framerate 1 INFO]", "[25.000000 12.000000]", 25.0, 12.0},
        {"cv_framerate 300 Preview", "12.000000 preview", 25.0, 200.0},
        {"cv_framerate 0.1 preview", "200.000000 preview", 25.0, 0.5},
        // A new document rate is previewed at again.
        {"cv_framerate 29.97", "25.000000", 29.97, 29.97},
        {"cv_framerate 12 info", "29.970000 29.970000", 29.97, 29.97},
        {"cv_framerate 30 other", "29.970000", 30.0, 30.0},
        // Without a positive rate nothing is answered and nothing changes.
        {"cv_framerate", "", 30.0, 30.0},
        {"cv_framerate info", "", 30.0, 30.0},
        {"cv_framerate inf", "", 30.0, 30.0},
        {"cv_framerate 1e999 preview", "", 30.0, 30.0},
        {"cv_framerate 0", "", 30.0, 30.0},
        {"cv_framerate -25", "", 30.0, 30.0},
        {"cv_framerate -5 preview", "", 30.0, 30.0},
        {"[cv_framerate fast]", "[]", 30.0, 30.0},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
        EXPECT_DOUBLE_EQ(mDocument->GetFrameRate(), c.documentRate) << c.command;
        // The 1 is there only because info without a positive number answers nothing; neither rate
        // is changed by this reading.
        EXPECT_EQ(Run("cv_framerate 1 info"), CutToChars(cWString::Format(u"%f %f", c.documentRate, c.previewRate)))
            << c.command;
    }
}

// A clip without document reads 24 and keeps no rate.
TEST_F(LayerCommands, FrameRateWithoutDocument) {
    // The last argument, the document, is null, which is the case under test.
    cMultiProject* loose = new cMultiProject(4, 4, cWString(u"loose"), 24.0, 1.0, 0, 0, nullptr);
    ASSERT_NE(MakeProjectCurrent(loose->mId), 0u);
    EXPECT_EQ(Run("cv_framerate 30"), "24.000000");
    EXPECT_EQ(Run("cv_framerate 30 info"), "24.000000 24.000000");
    EXPECT_EQ(Run("cv_framerate 30 preview"), "24.000000 preview");
    // The fixture's clip is made current again before the other one is closed, so the closed clip
    // is not the current one when it goes.
    ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
    cMultiProject::Close(loose);
    // The fixture's own document must not have received the 30 meant for the other clip.
    EXPECT_DOUBLE_EQ(mDocument->GetFrameRate(), 24.0);
}

TEST_F(LayerCommands, InsertImagesWithBoundedCounts) {
    cLayer* layer = Current();
    ASSERT_EQ(layer->mType, cLayer::kTypeSequence);
    struct cCase {
        std::string command;
        std::string answer;
        int32_t lastFrame;
        int32_t currentFrame;
    };
    // The last frame grows by 1, 1, 3 and 1, from 0 to 6, and the refused counts leave it there.
    // In the row with three images placed before, the answer 4 is the old current frame 1 plus
    // those three. A count of 0, the largest integer and 300001 are all answered with ERROR -2.
    const cCase cases[] = {
        {"cv_layerinsertimage", "0", 1, 1},   // one empty image after the noted frame
        {"cv_layerinsertimage 0", "1", 2, 1}, // the current image duplicated after itself
        {"cv_layerinsertimage count 3 direction before", "4", 5, 1},
        {"cv_layerinsertimage Count 3", "1", 6, 2}, // "Count" is not "count": one image
        {"[cv_layerinsertimage count 0 x]", "[ERROR -2]", 6, 2},
        {"cv_layerinsertimage count 2147483647", "ERROR -2", 6, 2},
        {"cv_layerinsertimage count 300001 direction before", "ERROR -2", 6, 2},
        {"cv_layerimage 4", "", 6, 4},
        {"cv_layergetimage", "4", 6, 4},
        {"[cv_firstimage][cv_lastimage]", "[0][6]", 6, 4},
        {"cv_layerrecomputeexposure 0 0 2147483647", "", 6, 4},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
        EXPECT_EQ(layer->mLastFrame, c.lastFrame) << c.command;
        EXPECT_EQ(mClip->mCurrentFrame, c.currentFrame) << c.command;
    }
}

TEST_F(LayerCommands, ExposureLengthsAreBounded) {
    Run("cv_layercreate Held");
    cLayer* layer = Current();
    struct cCase {
        std::string command;
        int32_t lastFrame;
    };
    // The rows build on each other. Three frames end at frame 2, and two more end at 4. A count
    // that is too large, or frame 9 outside the layer, changes nothing, while -5 still lengthens
    // the layer by one frame. None of them answers anything, so the last frame is the only
    // evidence.
    const cCase cases[] = {
        {"cv_exposureset -999999 3", 2},    {"cv_exposureset 0 2147483647", 2}, {"cv_exposureadd 0 2", 4},
        {"cv_exposureadd 0 2147483647", 4}, {"cv_exposureadd 9 2", 4},          {"cv_exposureadd 0 -5", 5},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Run(c.command), "") << c.command;
        EXPECT_EQ(layer->mLastFrame, c.lastFrame) << c.command;
    }
}

TEST_F(LayerCommands, MergeAndAnimationOfLayers) {
    const std::string gone = Run("cv_layercreate Gone");
    Run("cv_layerkill " + gone);
    // Neither the id of a deleted layer nor a call without arguments may reach a merge.
    EXPECT_EQ(Run("[cv_layermerge " + gone + "][cv_layermerge]"), "[ERROR -1][ERROR -1]");
    const std::string ink = Run("cv_layercreate Ink");
    EXPECT_EQ(Current()->mType, cLayer::kTypeImage);
    // Turns the single-image layer into a sequence; the type checks on both sides show the change.
    EXPECT_EQ(Run("cv_layeranim"), "");
    EXPECT_EQ(Current()->mType, cLayer::kTypeSequence);
    // The first layer painted onto Ink in erase mode: it is removed, Ink stays.
    EXPECT_EQ(Run("cv_layermerge " + Id(mFirstId) + " Normal erase keepcolorgroup 1"), "");
    EXPECT_EQ(cMultiProject::FindLayerById(mClip, mFirstId), nullptr);
    EXPECT_EQ(Id(Current()->mId), ink);
}

// The mode word of cv_layermerge is looked up by name: red painted onto blue through the named mode.
TEST_F(LayerCommands, MergeTakesTheNamedBlendingMode) {
    const uint32_t red = 0xffff0000u;
    const uint32_t blue = 0xff0000ffu;
    struct cCase {
        const char* mode;
        uint32_t pixel;
    };
    // Red multiplied by blue leaves no channel above 0, hence opaque black. Behind an opaque blue
    // nothing of the red shows.
    const cCase cases[] = {
        {"Color", red}, {"behind", blue}, {"MULTIPLY", 0xff000000u}, {"NoSuchMode", red}, // not found: 0 (Color)
    };
    // Each round makes a fresh pair of layers. The target is created last, so it is the current
    // layer that the merge paints onto.
    for (const cCase& c : cases) {
        const std::string source = Run("cv_layercreate Source");
        PaintCurrentImage(red);
        Run("cv_layercreate Target");
        PaintCurrentImage(blue);
        EXPECT_EQ(Run("cv_layermerge " + source + " " + c.mode), "") << c.mode;
        // The images are filled with one colour, so any pixel would do; this one is column 3 of
        // row 2.
        EXPECT_EQ(GetCurrentImage()->Row(2)[3], ArgbPixel(c.pixel)) << c.mode;
    }
}

// Display names come before internal names, blending modes before drawing modes (labels, then script names).
TEST(BlendingModeNames, FindByNameSearchesTheTablesInOrder) {
    // A display name that is another mode's internal name: Behind shown as "Erase".
    SetBlendingModeTextLookup([](uint32_t id) {
        if (id == 23852)
            return cWString(u"Erase");
        return id == 23868 ? cWString(u"Times") : cWString();
    });
    struct cCase {
        const char16_t* name;
        int32_t mode;
        bool drawing;
    };
    // "Erase" finds mode 1 through its display name, although another mode has that internal name.
    // "times" and "Multiply" reach the same mode 9, one by its display name and one by its
    // internal name. An empty name must not match the empty display names; it answers 0 like an
    // unknown one.
    const cCase cases[] = {
        {u"Erase", 1, false}, {u"times", 9, false},      {u"Multiply", 9, false}, {u"overlay2", 29, false},
        {u"PANTO", 18, true}, {u"bpentoapen", 46, true}, {u"", 0, false},         {u"nothing here", 0, false},
    };
    for (const cCase& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if the function leaves
        // the flag unwritten, also when the name is not found.
        bool drawing = !c.drawing;
        EXPECT_EQ(FindBlendingModeByName(cWString(c.name), drawing), c.mode) << cNarrowText(cWString(c.name)).Data();
        EXPECT_EQ(drawing, c.drawing) << cNarrowText(cWString(c.name)).Data();
    }
    // The lookup stays installed after the test, so it is replaced by one without any names.
    SetBlendingModeTextLookup([](uint32_t) { return cWString(); });
}

TEST_F(LayerCommands, BreakingAnExposureMakesAnImageOfItsOwn) {
    cLayer* layer = Current();
    ASSERT_EQ(layer->mType, cLayer::kTypeSequence);
    struct cCase {
        std::string command;
        std::string answer;
    };
    // Two added repeats give frames 0 to 2. Breaking at 5 lies outside and does nothing. Breaking
    // at 1 makes that frame a head of its own, and frame 2 stays a repeat.
    const cCase cases[] = {
        {"cv_exposureadd 0 2", ""},    {"[cv_exposureinfo 1][cv_exposureinfo 2]", "[Exposure 0 0][Exposure 0 0]"},
        {"cv_exposurebreak 5", ""},    {"cv_exposurebreak 1", ""},
        {"cv_exposureinfo 1", "Head"}, {"cv_exposureinfo 2", "Exposure 0 0"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
    }
    // A break changes what a frame is, not how many frames there are.
    EXPECT_EQ(layer->mLastFrame, 2);
}

// Push, push, pop, pop gives back the second image, then the first; an empty stack and a full one change nothing,
// and each pop is one undo step.
TEST_F(LayerCommands, ImageStackPopsTheLastPushedImage) {
    // The reference is held through the whole test, which relies on pushes, pops and undo working
    // in the same image block. No command here changes the layer or the frame.
    cRGBABlock& image = *GetCurrentImage();
    auto pixel = [&image] { return reinterpret_cast<uint32_t*>(image.Row(2))[3]; };
    // A finished change of the whole image, as a tool leaves it.
    auto paint = [&image](uint32_t colour) {
        image.Fill(&colour);
        MarkDirtyTiles(0, 0, image.Width() - 1, image.Height() - 1);
        SaveCurrentImageForUndo();
    };
    const uint32_t red = 0xffff0000u, green = 0xff00ff00u, blue = 0xff0000ffu;
    struct cStep {
        const char* command;
        uint32_t paintBefore; // 0: leave the image as it is
        const char* answer;
        uint32_t after;
        int32_t depth;
    };
    // The first and last rows pop from an empty stack and must leave the painted colour alone. In
    // between, the stack holds red and then green; blue is painted over, and the pops bring back
    // green and then red.
    const cStep steps[] = {
        {"[cv_imagepop]", red, "[]", red, 0},
        {"cv_imagepush", 0, "", red, 1},
        {"[cv_imagepush]", green, "[]", green, 2},
        {"cv_imagepop", blue, "", green, 1},
        {"cv_imagepop", 0, "", red, 0},
        {"cv_imagepop", blue, "", blue, 0},
    };
    for (const cStep& step : steps) {
        if (step.paintBefore != 0) {
            paint(step.paintBefore);
        }
        EXPECT_EQ(Run(step.command), step.answer) << step.command;
        EXPECT_EQ(pixel(), step.after) << step.command;
        EXPECT_EQ(GetImageStackDepth(), step.depth) << step.command;
    }
    // The last pop (red over blue) undone in one step.
    ASSERT_EQ(Run("cv_imagepush"), "");
    // The stack now holds one blue image. The pop lays it over this green, and a single undo must
    // bring the green back.
    paint(green);
    EXPECT_EQ(Run("cv_imagepop"), "");
    EXPECT_EQ(pixel(), blue);
    ASSERT_NE(UndoLastChange(), 0);
    EXPECT_EQ(pixel(), green);
    // The stack is bounded: a push beyond the limit keeps no copy.
    for (int32_t i = 0; i < kImageStackLimit + 2; ++i) {
        Run("cv_imagepush");
    }
    // The stack was empty before the loop, so exactly the last two pushes were dropped.
    EXPECT_EQ(GetImageStackDepth(), kImageStackLimit);
}

// A cut takes the selected images, or the current frame's image without a selection, into the clipboard and out of
// the layer; one undo brings them back.
TEST_F(LayerCommands, CutTakesTheSelectionOrTheCurrentImage) {
    cLayer* layer = Current();
    ASSERT_EQ(layer->mType, cLayer::kTypeSequence);
    // The layer now has frames 0 to 5, enough to cut from the middle in both cases.
    ASSERT_EQ(Run("cv_layerinsertimage count 5"), "0");
    ASSERT_EQ(layer->mLastFrame, 5);
    struct cCase {
        const char* name;
        int32_t selectFirst; // -1: no selection
        int32_t selectLast;
        int32_t lastFrameAfter;
    };
    // From a last frame of 5, cutting one image leaves 4 and cutting images 1 to 3 leaves 2. The
    // undo at the end of each round restores 5, so the rows don't depend on each other.
    const cCase cases[] = {
        {"current image", -1, -1, 4},
        {"three selected images", 1, 3, 2},
    };
    for (const cCase& c : cases) {
        SetSelectionKind(kSelectionNone);
        // Emptied for each round, so that the kind checked below can only come from this cut.
        SetClipboardData(kClipboardKindEmpty, nullptr, nullptr);
        const int32_t before = layer->mLastFrame;
        ASSERT_EQ(Run("cv_layerimage 2"), "") << c.name;
        if (c.selectFirst >= 0) {
            SelectImageRange(c.selectFirst, c.selectLast);
        }
        EXPECT_EQ(Run("[cv_layercut]"), "[]") << c.name;
        EXPECT_EQ(GetClipboardKind(), kClipboardKindImages) << c.name;
        EXPECT_EQ(layer->mLastFrame, c.lastFrameAfter) << c.name;
        ASSERT_NE(UndoLastChange(), 0) << c.name;
        EXPECT_EQ(layer->mLastFrame, before) << c.name;
    }
}

// The exposure mark is set on exposure frames only; each answer is the mark before and 0, and the change is undone.
TEST_F(LayerCommands, FauxFixeSetsTheMarkOfExposureFrames) {
    cLayer* layer = Current();
    ASSERT_EQ(layer->mType, cLayer::kTypeSequence);
    ASSERT_EQ(Run("cv_exposureadd 0 3"), ""); // frames 1 and 2 repeat frame 0
    ASSERT_EQ(Run("cv_exposureinfo 2"), "Exposure 0 0");
    struct cCase {
        std::string command;
        std::string answer;
    };
    // Each answer shows the mark that was there before, so the row that sets 4 answers 0 and the
    // next one answers 4. The refused rows answer "0 0" like a frame without a mark, so success
    // shows only in the following row.
    const cCase cases[] = {
        {"cv_exposurefauxfixe 0 4", "0 0"},  // the head frame keeps no mark
        {"cv_exposurefauxfixe 99 4", "0 0"}, // outside the layer
        {"cv_exposurefauxfixe -5 4", "0 0"},
        {"cv_exposurefauxfixe 2 4", "0 0"},
        {"[cv_exposurefauxfixe 2 7]", "[4 0]"},
        {"cv_exposurefauxfixe 2 7", "7 0"},
        {"[cv_exposureinfo 2][cv_exposureinfo 1]", "[Exposure 7 0][Exposure 0 0]"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
    }
    EXPECT_EQ(layer->GetInstanceCount(2), 7);
    // The last row set 7 over 7 and left no undo step of its own, so one undo goes from 7 back to
    // 4.
    ASSERT_NE(UndoLastChange(), 0);
    EXPECT_EQ(layer->GetInstanceCount(2), 4);
}

// Frames are compared by the image they show: repeats of one drawing are the same image, another drawing is not, an
// image layer shows its one image at every frame, and a missing or deleted layer answers "0".
TEST_F(LayerCommands, CompareImageOfTwoFrames) {
    cRGBABlock& image = *GetCurrentImage();
    const uint32_t red = 0xffff0000u;
    image.Fill(&red);
    MarkDirtyTiles(0, 0, image.Width() - 1, image.Height() - 1);
    SaveCurrentImageForUndo();
    ASSERT_EQ(Run("cv_exposureadd 0 3"), ""); // frames 1 and 2 repeat frame 0
    // Makes frame 2 current, so that the image inserted next lands at frame 3.
    ASSERT_EQ(Run("cv_layerimage 2"), "");
    ASSERT_EQ(Run("cv_layerinsertimage"), "2"); // an empty image at frame 3
    const std::string sequence = Id(mFirstId);
    const std::string single = Run("cv_layercreate Single");
    // Created after Single and deleted at once, so its id is stale and Single is the current
    // layer, which the last row relies on.
    const std::string gone = Run("cv_layercreate Gone");
    ASSERT_EQ(Run("cv_layerkill " + gone), "");
    struct cCase {
        std::string command;
        std::string answer;
    };
    // The lowest integer as a frame number must be treated as outside the layer like 99 is,
    // without an overflow. An image layer has no outside: frame 50 shows the same image as frame
    // 0.
    const cCase cases[] = {
        {"cv_layercompareimage " + sequence + " 0 " + sequence + " 2", "1"},
        {"[cv_layercompareimage " + sequence + " 2 " + sequence + " 1]", "[1]"},
        {"cv_layercompareimage " + sequence + " 0 " + sequence + " 3", "0"},
        {"cv_layercompareimage " + sequence + " 0 " + sequence + " 99", "0"}, // outside the layer
        {"cv_layercompareimage " + sequence + " -2147483648 " + sequence + " 0", "0"},
        {"cv_layercompareimage " + single + " 0 " + single + " 50", "1"},
        {"cv_layercompareimage " + single + " 0 " + sequence + " 0", "0"},
        {"cv_layercompareimage " + gone + " 0 " + sequence + " 0", "0"},
        {"cv_layercompareimage " + sequence + " 0 " + gone + " 0", "0"},
        {"[cv_layercompareimage]", "[1]"}, // id 0 is the current layer, Single
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
    }
}

// cv_layerstretch moves one end of a layer by the amount and fills the new frames as the mode word says; a layer the
// clip does not hold answers -1, and a range too long to make is refused before any frame is made.
TEST_F(LayerCommands, StretchMovesAnEndInTheNamedMode) {
    const std::string id = Run("cv_layercreate Stretched");
    cLayer* layer = Current();
    // The new layer holds a single image; it is made a sequence so that it can take frames of its
    // own.
    ASSERT_EQ(Run("cv_layeranim"), "");
    ASSERT_EQ(layer->mType, cLayer::kTypeSequence);
    Run("cv_layerinsertimage count 2");
    ASSERT_EQ(layer->mLastFrame, 2);
    const std::string gone = Run("cv_layercreate Gone");
    Run("cv_layerkill " + gone);
    // The rows with id 0 mean the current layer, so the layer under test is chosen again after
    // Gone was made and deleted.
    Run("cv_layerset " + id);
    ASSERT_EQ(Current(), layer);
    struct cCase {
        std::string command;
        std::string answer;
        int32_t first;
        int32_t last;
    };
    // The amount is added to the named end, and the rows build on each other: the last frame goes
    // 2 + 5 = 7, then 7 - 2 = 5, and the first frame goes 0 - 2 = -2 and back to 0. Later 5 + 6 =
    // 11 and 11 - 6 = 5. The refused ranges at the end leave 0 to 7.
    const cCase cases[] = {
        {"cv_layerstretch " + id + " end 5 loop", "", 0, 7},
        {"cv_layerstretch 0 END -2 cut", "", 0, 5},
        {"cv_layerstretch 0 start -2 Clear", "", -2, 5},
        {"cv_layerstretch 0 start 2 cut", "", 0, 5},
        {"cv_layerstretch 0 end 6 whatever", "", 0, 11}, // any other word: the fast time stretch
        {"cv_layerstretch 0 end -6 timestretch", "", 0, 5},
        {"cv_layerstretch 0 middle 4 loop", "", 0, 5}, // neither end: nothing moves
        {"cv_layerstretch 0 end 2 clear extra", "", 0, 7},
        {"cv_layerstretch 0 end 2147483647 loop", "", 0, 7}, // too long: refused
        {"cv_layerstretch 0 start -300000 loop", "", 0, 7},
        {"cv_layerstretch " + gone + " end 5 loop", "ERROR -1", 0, 7},
        {"[cv_layerstretch 999999 end 5 loop]", "[ERROR -1]", 0, 7},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
        EXPECT_EQ(layer->mFirstFrame, c.first) << c.command;
        EXPECT_EQ(layer->mLastFrame, c.last) << c.command;
        // The edit list must hold one entry per frame after each stretch, for example 8 entries
        // for frames -2 to 5. A mismatch would show that an end moved without its frames.
        EXPECT_EQ(layer->GetEditList()->Count(), layer->mLastFrame - layer->mFirstFrame + 1) << c.command;
    }
    // Clear mode added empty frames at the end.
    EXPECT_TRUE(layer->IsImageEmpty(7));
}

} // namespace
