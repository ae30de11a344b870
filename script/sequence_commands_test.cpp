/*
 * Runs the sequence loading and saving commands as script text through the dispatcher, then checks
 * the answers, the clip's layers and the pixels. Each test starts with a 12 x 10 clip and a folder
 * holding five numbered 8 x 6 pictures and a three-frame GIF. The pictures are coloured by their
 * index, so a sample near the left edge and one near the right tell which frame a layer shows and
 * whether it was stretched. The saving test relies on loading too: it loads a sequence, saves the
 * clip and reads the files back.
 */
#include "script/sequence_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/layers/pack_anim_parent.h"
#include "document/undo.h"
#include "formats/image_files.h"
#include "formats/internal/sequence_test_support.h"
#include "formats/pack_frame_source.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "script/command_dispatcher.h"

namespace {

// Four less than the clip in both directions, so a centred picture leaves a transparent margin of
// 2 on every side.
constexpr int32_t kFileWidth = 8;
constexpr int32_t kFileHeight = 6;

class SequenceCommands : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        RegisterImageFormats();
        ClearImageFileInfoCache();
        // The loaded layers read their frames through the program's opener of packed sources.
        InstallPackSourceOpener();
        // Read before the first ASSERT: TearDown runs even after a fatal failure here and must put
        // back a real format.
        mSaveFormat = GetSaveFormat();
        ASSERT_FALSE(mFolder.Path().empty());
        std::vector<std::string> names;
        // Files count from 001 but test frames from 0, so "my seq_003.png" holds frame 2. The
        // space in the name makes quoting necessary.
        for (int32_t i = 1; i <= 5; ++i)
            names.push_back(mFolder / ("my seq_00" + std::to_string(i) + ".png"));
        ASSERT_TRUE(WriteFramesWithImageMagick(names, kFileWidth, kFileHeight, mFolder / "frame.raw"));
        // Two frames per second.
        ASSERT_TRUE(WriteGifWithImageMagick(mFolder.Path(), mFolder / "anim.gif", 3, kFileWidth, kFileHeight, 50));
        auto* document = new cStoryboard(12, 10, 24.0, 1.0, 0, 0, false);
        document->Activate();
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
    }
    void TearDown() override {
        SetSaveFormat(mSaveFormat);
        ClearImageFileInfoCache();
        cProjectTest::TearDown();
        // Removed last, so the opener stays in place while the base class tears down.
        nPackSources::InstallHooks(nullptr);
    }

    // Widens char by char, which is right for ASCII text only.
    static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
    static std::u16string Run(const std::string& text) {
        return std::u16string(RunCommandToString(cWString(Wide(text).c_str())).View());
    }
    // Names the middle file on purpose: an answer of 5 proves that siblings on both sides were
    // found. "/" binds tighter than "+", so the quotes enclose the whole path.
    std::string Sequence() const { return "\"" + mFolder / "my seq_003.png" + "\""; }
    std::string Gif() const { return mFolder / "anim.gif"; }

    // The current layer's frame shows test frame k: centred at the file's size, or stretched over the clip.
    void ExpectCurrentFrame(int32_t frame, int32_t k, bool stretched) {
        cLayer* layer = mClip->mCurrentLayer;
        cRGBABlock image(mClip->mWidth, mClip->mHeight);
        // GetImage takes a clip frame, hence the layer's first frame is added to the
        // layer-relative one.
        ASSERT_EQ(layer->GetImage(image, layer->mFirstFrame + frame), 1);
        // The samples lie one pixel inside the picture's corners: (3, 3) and (8, 6) when centred,
        // (1, 1) and (10, 8) when stretched.
        const int32_t x = stretched ? 0 : 2, y = stretched ? 0 : 2;
        const int32_t right = stretched ? mClip->mWidth - 2 : 2 + kFileWidth - 2;
        const int32_t bottom = stretched ? mClip->mHeight - 2 : 2 + kFileHeight - 2;
        EXPECT_EQ(image.At(x + 1, y + 1), ArgbPixel(SequenceLeftColour(k)));
        EXPECT_EQ(image.At(right, bottom), ArgbPixel(SequenceRightColour(k)));
        // The clip's corner is in the margin of a centred picture but covered by a stretched one.
        EXPECT_EQ(image.At(0, 0).a, stretched ? 255 : 0);
    }

    // Sorted, so that comparisons don't depend on the order in which the folder lists its files.
    std::vector<std::string> Names(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const std::string& name : mFolder.Names())
            if (name.rfind(prefix, 0) == 0)
                names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    }

    cTempFolder mFolder;
    cMultiProject* mClip = nullptr;
    int32_t mSaveFormat = 0;
};

TEST_F(SequenceCommands, LoadSequenceReadsItsOptionsInAnyOrder) {
    struct cCase {
        std::string options;
        bool gif;
        const char* answer;
        int32_t firstImage; // the test frame the layer's first frame shows
        bool stretched;
    };
    // Images count from 0, so "4 9" finds only the fifth. With "time" a GIF frame of half a second
    // spans 12 clip frames at 24 per second: 36 for three, 12 for one. Three letters are enough
    // for an option, while "ti" is ignored and leaves 3.
    const cCase cases[] = {
        {"", false, "5", 0, false},
        {"1 3", false, "3", 1, false},
        {"preload 1 3", false, "3", 1, false},
        // A first frame without a count loads every image from the first.
        {"3", false, "5", 0, false},
        // A negative word is no number: the count stays 0.
        {"2 -1", false, "5", 0, false},
        {"2 2 7", false, "2", 2, false},
        {"STRETCH 1 2", false, "2", 1, true},
        {"str upper 4 9", false, "1", 4, true},
        {"lower 0 2 whatever", false, "2", 0, false},
        {"time", true, "36", 0, false},
        {"TIM preload", true, "36", 0, false},
        {"ti", true, "3", 0, false},
        {"1 0 time", true, "36", 0, false},
        {"time 1 1", true, "12", 1, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string file = c.gif ? Gif() : Sequence();
        // Counted anew for each case, because the layers of earlier cases stay in the clip.
        const int32_t layers = mClip->mLayerCount;
        EXPECT_EQ(Run("cv_loadsequence " + file + " " + c.options), Wide(c.answer));
        EXPECT_EQ(mClip->mLayerCount, layers + 1);
        ExpectCurrentFrame(0, c.firstImage, c.stretched);
    }
}

TEST_F(SequenceCommands, ALoadedSequenceIsOneUndoStepAndKeepsThumbnailsOnlyWhenPreloaded) {
    // Icons are shown for both loads, so only the preload word can account for the difference in
    // mAllIcons.
    SetShowLayerIcon(true);
    cLayer* before = mClip->mCurrentLayer;
    EXPECT_EQ(Run("[cv_loadsequence " + Sequence() + " preload]"), u"[5]");
    cLayer* loaded = mClip->mCurrentLayer;
    ASSERT_NE(loaded, before);
    EXPECT_EQ(loaded->mAllIcons, 1);
    EXPECT_EQ(GetNextLayer(mClip, loaded), before);
    // Undo and redo may replace the layer object, so the layer is looked up by id from here on.
    const int32_t id = loaded->mId;
    // The layer is named after the path up to the number.
    EXPECT_EQ(std::string(cNarrowText(loaded->mName.Text()).View()), mFolder / "my seq_");

    EXPECT_EQ(Run("cv_loadsequence " + Sequence()), u"5");
    EXPECT_EQ(mClip->mCurrentLayer->mAllIcons, 0);

    // Two loads, two undo steps; the single redo below brings back only the first load and makes
    // it current again.
    ASSERT_EQ(UndoLastChange(), 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(cMultiProject::FindLayerById(mClip, id), nullptr);
    EXPECT_EQ(mClip->mCurrentLayer, before);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_NE(cMultiProject::FindLayerById(mClip, id), nullptr);
    EXPECT_EQ(mClip->mCurrentLayer->mId, id);
}

TEST_F(SequenceCommands, LoadSequenceAnswersItsFailures) {
    const int32_t layers = mClip->mLayerCount;
    EXPECT_EQ(Run("cv_loadsequence"), u"ERROR -1");
    EXPECT_EQ(Run("[cv_loadsequence]"), u"[ERROR -1]");
    EXPECT_EQ(Run("cv_loadsequence " + mFolder / "missing_0001.png"), u"-1");
    EXPECT_EQ(Run("[cv_loadsequence " + mFolder / "frame.raw 1 2]"), u"[-1]");
    // A failed load must not leave an empty layer behind.
    EXPECT_EQ(mClip->mLayerCount, layers);
}

TEST_F(SequenceCommands, SaveSequenceTakesOneOrThreeWords) {
    SetSaveFormat(kImageFormatPng);
    const std::string out = mFolder / "out_01.png";
    // Four of the five pictures, so saving the whole clip must give exactly four files.
    ASSERT_EQ(Run("cv_loadsequence " + Sequence() + " 0 4"), u"4");

    EXPECT_EQ(Run("cv_savesequence " + out + " 1"), u"ERROR -1");
    EXPECT_EQ(Run("[cv_savesequence]"), u"[ERROR -1]");
    EXPECT_TRUE(Names("out_").empty());

    EXPECT_EQ(Run("cv_savesequence " + out), u"");
    EXPECT_EQ(Names("out_"), (std::vector<std::string>{"out_01.png", "out_02.png", "out_03.png", "out_04.png"}));
    // Forgets file information gathered earlier, so the saved files are probed afresh.
    ClearImageFileInfoCache();
    for (int32_t k = 0; k < 4; ++k) {
        const std::string name = mFolder / ("out_0" + std::to_string(k + 1) + ".png");
        std::unique_ptr<cRGBABlock> image(LoadImageFile(cFilePath(MultiByteToWString(name.c_str(), 0))));
        ASSERT_NE(image, nullptr);
        // The saved frame is the clip's composition: the file centred over the clip's background.
        cRGBABlock expected(kFileWidth, kFileHeight);
        FillSequenceFrame(expected, k);
        // Clip pixel (3, 3) is file pixel (1, 1), because of the margin of 2.
        EXPECT_EQ(image->At(3, 3), expected.At(1, 1)) << k;
    }

    // A range, extra words ignored; in list mode success is an empty item.
    EXPECT_EQ(Run("[cv_savesequence \"" + mFolder / "part 7.bmp" + "\" 2 3 extra]"), u"[]");
    // 2 and 3 choose clip frames; the file numbers go on from the 7 in the name. The save format
    // decides the extension, replacing ".bmp".
    EXPECT_EQ(Names("part"), (std::vector<std::string>{"part 7.png", "part 8.png"}));
    // Frame 9 is past the clip's four frames: the range is refused as a whole, not cut short.
    EXPECT_EQ(Run("cv_savesequence " + mFolder / "bad_1.png 3 9"), u"ERROR -1");
    EXPECT_TRUE(Names("bad").empty());
}

} // namespace
