#include "playback/sequence_loading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/image_list.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/layers/pack_anim_parent.h"
#include "formats/deep_file.h"
#include "formats/internal/file_test_support.h"
#include "formats/internal/sequence_test_support.h"
#include "formats/pack_frame_source.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

constexpr int32_t kFileWidth = 8;
constexpr int32_t kFileHeight = 6;

class SequenceLoading : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        ASSERT_FALSE(mFolder.Path().empty());
        InstallPackSourceOpener();
    }
    void TearDown() override {
        cProjectTest::TearDown();
        nPackSources::InstallHooks(nullptr);
    }

    // A current clip of the size whose only layer is current.
    cMultiProject* MakeClip(int32_t width, int32_t height, double frameRate = 24.0) {
        auto* document = new cStoryboard(width, height, frameRate, 1.0, 0, 0, false);
        document->Activate();
        cMultiProject* clip = GetCurrentProject();
        EXPECT_NE(clip, nullptr);
        return clip;
    }

    // frame_0001.png to frame_0005.png (frames 0 to 4 of the test sequence), written by ImageMagick.
    void WritePngSequence() {
        std::vector<std::string> names;
        for (int32_t i = 1; i <= 5; ++i)
            names.push_back(mFolder / ("frame_000" + std::to_string(i) + ".png"));
        ASSERT_TRUE(WriteFramesWithImageMagick(names, kFileWidth, kFileHeight, mFolder / "frame.raw"));
    }

    // Expects the layer's frame to show test frame k at (x, y) with size width x height in the clip.
    static void ExpectFrame(cLayer* layer, int32_t frame, int32_t k, int32_t x, int32_t y, int32_t width,
                            int32_t height) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        cMultiProject* clip = layer->mClip;
        cRGBABlock image(clip->mWidth, clip->mHeight);
        ASSERT_EQ(layer->GetImage(image, layer->mFirstFrame + frame), 1);
        EXPECT_EQ(image.At(x + 1, y + 1), ArgbPixel(SequenceLeftColour(k)));
        EXPECT_EQ(image.At(x + width - 2, y + height - 2), ArgbPixel(SequenceRightColour(k)));
        if (x > 0) {
            EXPECT_EQ(image.At(x - 1, y).a, 0);
            EXPECT_EQ(image.At(x + width, y + height - 1).a, 0);
        }
    }

    cTempFolder mFolder;
};

TEST_F(SequenceLoading, ANumberedPngSequenceBecomesALayerAboveTheCurrentOne) {
    WritePngSequence();
    cMultiProject* clip = MakeClip(12, 10);
    cLayer* below = clip->mCurrentLayer;
    ASSERT_NE(below, nullptr);

    // Any file of the sequence loads all of it from the lowest number.
    const std::string path = mFolder / "frame_0003.png";
    const int32_t id = LoadSequenceCommand(path.c_str(), 0, false, false, false, 0, 0, false);
    ASSERT_NE(id, 0);
    cLayer* layer = cMultiProject::FindLayerById(clip, id);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mType, cLayer::kTypeSequence);
    EXPECT_EQ(layer->mLastFrame - layer->mFirstFrame + 1, 5);
    EXPECT_EQ(GetNextLayer(clip, layer), below);
    EXPECT_EQ(std::string(cNarrowText(layer->mName.Text()).View()), mFolder / "frame_");
    // At the file's size, centred in the clip.
    for (int32_t frame = 0; frame < 5; ++frame)
        ExpectFrame(layer, frame, frame, 2, 2, kFileWidth, kFileHeight);
}

TEST_F(SequenceLoading, FirstFrameCountStretchAndTheEndOfTheFile) {
    WritePngSequence();
    cMultiProject* clip = MakeClip(16, 12);
    const std::string path = mFolder / "frame_0001.png";

    // Frames 1 to 3, scaled to the clip.
    int32_t id = LoadSequenceCommand(path.c_str(), 0, true, false, false, 1, 3, false);
    cLayer* layer = cMultiProject::FindLayerById(clip, id);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mLastFrame - layer->mFirstFrame + 1, 3);
    for (int32_t frame = 0; frame < 3; ++frame)
        ExpectFrame(layer, frame, frame + 1, 0, 0, 16, 12);

    // A first frame beyond the file's end loads only its last frame.
    id = LoadSequenceCommand(path.c_str(), 0, false, false, false, 10, 2, false);
    layer = cMultiProject::FindLayerById(clip, id);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mLastFrame - layer->mFirstFrame + 1, 1);
    ExpectFrame(layer, 0, 4, 4, 3, kFileWidth, kFileHeight);

    // A count past the end stops at the last frame; a file larger than the clip shows its middle.
    cMultiProject* small = MakeClip(4, 2);
    id = LoadSequenceLayer(small, path.c_str(), 0, false, 3, 9);
    layer = cMultiProject::FindLayerById(small, id);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mLastFrame - layer->mFirstFrame + 1, 2);
    cRGBABlock image(4, 2);
    ASSERT_EQ(layer->GetImage(image, layer->mFirstFrame + 1), 1);
    EXPECT_EQ(image.At(1, 0), ArgbPixel(SequenceLeftColour(4)));
    EXPECT_EQ(image.At(2, 1), ArgbPixel(SequenceRightColour(4)));
}

TEST_F(SequenceLoading, AGifAnimationLoadsFrameByFrameAndTimeKeepsItsSpeed) {
    const std::string path = mFolder / "anim.gif";
    // Half a second a frame: 2 frames per second.
    ASSERT_TRUE(WriteGifWithImageMagick(mFolder.Path(), path, 3, kFileWidth, kFileHeight, 50));
    cMultiProject* clip = MakeClip(kFileWidth, kFileHeight);

    int32_t id = LoadSequenceCommand(path.c_str(), 0, false, false, false, 0, 0, false);
    cLayer* layer = cMultiProject::FindLayerById(clip, id);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mLastFrame - layer->mFirstFrame + 1, 3);
    for (int32_t frame = 0; frame < 3; ++frame)
        ExpectFrame(layer, frame, frame, 0, 0, kFileWidth, kFileHeight);

    // In a 24-frames-per-second document each GIF frame lasts 12 clip frames.
    id = LoadSequenceCommand(path.c_str(), 0, false, false, true, 0, 0, false);
    layer = cMultiProject::FindLayerById(clip, id);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mLastFrame - layer->mFirstFrame + 1, 36);
    for (int32_t frame : {0, 11, 12, 23, 24, 35})
        ExpectFrame(layer, frame, frame / 12, 0, 0, kFileWidth, kFileHeight);
    EXPECT_EQ(std::string(cNarrowText(layer->mName.Text()).View()), mFolder / "anim");
}

TEST_F(SequenceLoading, TimeShortensAFasterFileEndingOnItsLastFrame) {
    const std::string path = mFolder / "fast.gif";
    // 25 frames per second: six frames become five at 24 frames per second, the last showing the last.
    ASSERT_TRUE(WriteGifWithImageMagick(mFolder.Path(), path, 6, kFileWidth, kFileHeight, 4));
    cMultiProject* clip = MakeClip(kFileWidth, kFileHeight);
    const int32_t id = LoadSequenceCommand(path.c_str(), 0, false, false, true, 0, 0, false);
    cLayer* layer = cMultiProject::FindLayerById(clip, id);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mLastFrame - layer->mFirstFrame + 1, 5);
    const int32_t shown[] = {0, 1, 2, 4, 5};
    for (int32_t frame = 0; frame < 5; ++frame)
        ExpectFrame(layer, frame, shown[frame], 0, 0, kFileWidth, kFileHeight);
}

TEST_F(SequenceLoading, ADeepAnimationLoadsAsItsFrames) {
    const std::string path = mFolder / "movie.dip";
    cRGBABlock frame(kFileWidth, kFileHeight);
    cDeepWriter* writer = OpenDeepWriter32(path.c_str(), &frame, 12.0);
    ASSERT_NE(writer, nullptr);
    for (int32_t k = 0; k < 4; ++k) {
        FillSequenceFrame(frame, k);
        ASSERT_NE(WriteDeepFrame(writer, &frame), 0);
    }
    ASSERT_EQ(CloseDeepWriter(writer), 1);
    cMultiProject* clip = MakeClip(kFileWidth, kFileHeight);
    const int32_t id = LoadSequenceCommand(path.c_str(), 0, false, false, false, 1, 2, false);
    cLayer* layer = cMultiProject::FindLayerById(clip, id);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mLastFrame - layer->mFirstFrame + 1, 2);
    ExpectFrame(layer, 0, 1, 0, 0, kFileWidth, kFileHeight);
    ExpectFrame(layer, 1, 2, 0, 0, kFileWidth, kFileHeight);
}

TEST_F(SequenceLoading, FilesThatAreNoPicturesMakeNoLayer) {
    cMultiProject* clip = MakeClip(8, 8);
    PutFile(mFolder / "notes.txt", {'h', 'e', 'l', 'l', 'o'});
    // A movie is read through the movie library, which the program does not have yet.
    PutFile(mFolder / "clip.avi", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '});
    PutFile(mFolder / "broken_0001.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0});
    const int32_t layers = clip->mLayerCount;
    for (const std::string name : {"missing.png", "notes.txt", "clip.avi", "broken_0001.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadSequenceCommand((mFolder / name).c_str(), 0, false, false, false, 0, 0, false), 0);
    }
    EXPECT_EQ(LoadSequenceCommand(nullptr, 0, false, false, false, 0, 0, false), 0);
    EXPECT_EQ(clip->mLayerCount, layers);
}

// The layer refers to the file's frames instead of holding them: a frame is read when it is first shown, so a
// damaged file in the sequence shows nothing while the frames around it show; with preload the frames that can be
// read are decoded at once and the damaged one stays a reference.
TEST_F(SequenceLoading, FramesAreReadWhenShownAndADamagedOneShowsNothing) {
    WritePngSequence();
    const std::vector<uint8_t> bytes = FileBytes(mFolder / "frame_0004.png");
    ASSERT_GT(bytes.size(), 40u);
    PutFile(mFolder / "frame_0004.png", std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
    for (bool preload : {false, true}) {
        SCOPED_TRACE(preload ? "preload" : "on demand");
        cMultiProject* clip = MakeClip(kFileWidth, kFileHeight);
        const int32_t id =
            LoadSequenceCommand((mFolder / "frame_0001.png").c_str(), 0, false, false, false, 0, 0, preload);
        cLayer* layer = cMultiProject::FindLayerById(clip, id);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->mLastFrame - layer->mFirstFrame + 1, 5);
        cImageList* list = layer->mSequenceImages;
        ASSERT_NE(list, nullptr);
        int32_t packed = 0;
        for (int32_t i = 0; i < list->Count(); ++i)
            packed += list->GetEntry(i)->mPackedFrame != nullptr ? 1 : 0;
        EXPECT_EQ(packed, preload ? 1 : 5);
        for (int32_t frame : {0, 1, 2, 4})
            ExpectFrame(layer, frame, frame, 0, 0, kFileWidth, kFileHeight);
        cRGBABlock image(kFileWidth, kFileHeight);
        EXPECT_EQ(layer->GetImage(image, layer->mFirstFrame + 3), 0);
    }
}

// The clip reader's form: the layer goes last under the path's name; a field mode doubles the frames, and the
// count never asks for more than the file holds.
TEST_F(SequenceLoading, AMovieLayerGoesLastWithItsFieldsAsFrames) {
    WritePngSequence();
    const std::string path = mFolder / "frame_0001.png";
    struct cCase {
        int32_t fieldMode;
        int32_t first;
        int32_t count;
        int32_t frames;
        int32_t firstShown; // the test frame the layer's first frame shows
        int32_t lastShown;
    };
    const cCase cases[] = {
        {0, 0, 0, 5, 0, 4},                      // every frame
        {0, 7, -1, 5, 0, 4},                     // a count of 0 or less starts at frame 0
        {1, 1, 2, 4, 1, 2},                      // two frames, each as two fields
        {2, 0, 0, 10, 0, 4}, {0, 3, 9, 5, 3, 4}, // nine frames asked for from frame 3: the file has five
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE("field mode " + std::to_string(c.fieldMode) + " first " + std::to_string(c.first) + " count " +
                     std::to_string(c.count));
        cMultiProject* clip = MakeClip(kFileWidth, kFileHeight);
        cLayer* top = clip->FirstLayer();
        cLayer* layer = LoadMovieLayer(clip, path.c_str(), c.fieldMode, false, c.first, c.count, 0, 1);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(clip->LastLayer(), layer);
        EXPECT_EQ(clip->FirstLayer(), top);
        EXPECT_EQ(layer->mType, cLayer::kTypeSequence);
        EXPECT_EQ(layer->mLastFrame - layer->mFirstFrame + 1, c.frames);
        EXPECT_EQ(std::string(cNarrowText(layer->mName.Text()).View()), path);
        ExpectFrame(layer, 0, c.firstShown, 0, 0, kFileWidth, kFileHeight);
        ExpectFrame(layer, c.frames - 1, c.lastShown, 0, 0, kFileWidth, kFileHeight);
    }
    cMultiProject* clip = MakeClip(kFileWidth, kFileHeight);
    const int32_t layers = clip->mLayerCount;
    EXPECT_EQ(LoadMovieLayer(clip, (mFolder / "missing.png").c_str(), 0, false, 0, 0, 0, 1), nullptr);
    EXPECT_EQ(LoadMovieLayer(nullptr, path.c_str(), 0, false, 0, 0, 0, 1), nullptr);
    EXPECT_EQ(clip->mLayerCount, layers);
}

// The decode size of a movie layer: the clip's, the file's own with flag 2, and 486 lines for 720 x 480 material
// with flag 4 or 8; the picture is centred in an 800 x 500 clip.
TEST_F(SequenceLoading, AMovieLayerDecodesAtTheSizeItsFlagsSelect) {
    std::vector<std::string> names = {mFolder / "ntsc_0001.png"};
    ASSERT_TRUE(WriteFramesWithImageMagick(names, 720, 480, mFolder / "ntsc.raw"));
    struct cCase {
        int32_t sizeFlags;
        int32_t x, y, width, height; // where the picture lands
    };
    const cCase cases[] = {
        {0, 0, 0, 800, 500},      {2, 40, 10, 720, 480}, {2 | 4, 40, 7, 720, 486},
        {2 | 8, 40, 7, 720, 486}, {4, 0, 7, 800, 486},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE("size flags " + std::to_string(c.sizeFlags));
        cMultiProject* clip = MakeClip(800, 500);
        cLayer* layer = LoadMovieLayer(clip, names[0].c_str(), 0, false, 0, 0, c.sizeFlags, 1);
        ASSERT_NE(layer, nullptr);
        cRGBABlock image(800, 500);
        ASSERT_EQ(layer->GetImage(image, layer->mFirstFrame), 1);
        EXPECT_EQ(image.At(c.x, c.y), ArgbPixel(SequenceLeftColour(0)));
        EXPECT_EQ(image.At(c.x + c.width - 1, c.y + c.height - 1), ArgbPixel(SequenceRightColour(0)));
        if (c.y > 0) {
            EXPECT_EQ(image.At(c.x + 1, c.y - 1).a, 0);
            EXPECT_EQ(image.At(c.x + 1, c.y + c.height).a, 0);
        }
    }
}

TEST(SequenceLayerName, DropsTheExtensionAndTheNumberOfAFileInAFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\seq\\shot_0001.png", "C:\\seq\\shot_"},
        {"/seq/shot_0001.png", "/seq/shot_"},
        {"0001.png", "0001"},
        {"/seq/0001.png", "/seq/"},
        {"/seq/take.tiff", "/seq/take.tiff"},
        {"/seq/anim.gif", "/seq/anim"},
        {"/seq/v2", "/seq/v"},
        {"abc", "abc"},
    };
    for (const auto& [path, expected] : cases) {
        char name[64];
        SequenceLayerName(path, name, sizeof(name));
        EXPECT_STREQ(name, expected) << path;
    }
}

} // namespace
