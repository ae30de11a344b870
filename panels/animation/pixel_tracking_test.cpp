// The pixel tracking engine: the scores, the search with its tie rules and sub-pixel grid, and tracking runs over the
// frames of a clip whose picture moves by known offsets.
#include "panels/animation/pixel_tracking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "document/clip_views.h"
#include "document/internal/clip_test_support.h"
#include "document/neighbours.h"
#include "document/internal/layer_build_test_support.h"
#include "effects/keys/key_framer_path.h"
#include "effects/keys/key_list.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"
#include "effects/keys/active_anim_panel.h"
#include "gui/requester.h"
#include "panels/animation/global_filters_panel.h"
#include "config/config_access.h"
#include "config/config_manager.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "document/file/project_file.h"
#include "gui/menu.h"
#include "panels/animation/motion_export.h"
#include "panels/internal/panel_window.h"
#include "shell/input_queue.h"
#include "panels/animation/path_manager.h"
#include "shell/unattended_run.h"
#include "panels/animation/pixel_tracker_panel.h"
#include "platform/testing/temp_folder.h"

namespace {

// An opaque texture of seeded noise and gradients, shifted by (dx, dy): pixel (x, y) shows the texture at
// (x - dx, y - dy).
std::unique_ptr<cRGBABlock> TrackTexture(int32_t width, int32_t height, int32_t dx, int32_t dy) {
    auto image = std::make_unique<cRGBABlock>(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t sx = uint32_t(x - dx + 1000), sy = uint32_t(y - dy + 1000);
            const uint32_t noise = (sx * 73856093u) ^ (sy * 19349663u) ^ ((sx * sy) * 83492791u);
            image->At(x, y) = {uint8_t(sx * 3 + noise % 97), uint8_t(sy * 5 + (noise >> 9) % 89),
                               uint8_t((sx + sy) * 2 + (noise >> 17) % 83), 255};
        }
    return image;
}

// Where the picture of frame f sits: cumulative offsets that stay inside a 40-candidate window.
constexpr int32_t kOffsets[][2] = {{0, 0}, {3, -2}, {8, -1}, {10, 4}, {6, 10}, {-3, 14}};
constexpr int32_t kFrames = int32_t(std::size(kOffsets));
constexpr int32_t kClipSize = 160;

class PixelTrackingTest : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(kClipSize, kClipSize, u"clip");
        RemoveAllLayers(mClip);
        mLayer = NewTestLayer(
            mClip, kClipSize, cLayer::kTypeSequence, "moving", 0, kFrames - 1,
            [](int32_t f) { return TrackTexture(kClipSize, kClipSize, kOffsets[f][0], kOffsets[f][1]); },
            [] { return TrackTexture(kClipSize, kClipSize, 0, 0); });
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), mLayer);
        mClip->mCurrentLayer = mLayer;
    }
    void TearDown() override {
        DeleteAllKeyFramerPaths();
        nOS::SetUseSSE(true);
        cClipTest::TearDown();
    }
    cLayer* mLayer = nullptr;
};

// A patch of the moving picture is followed within half a pixel at every frame, forward and backward, with a fixed
// or a refreshed reference, in the colour and the weighted-grey channel modes, and from the layer by its id.
TEST_F(PixelTrackingTest, APatchMovingByKnownOffsetsIsFollowedFrameByFrame) {
    struct cCase {
        int32_t direction, reference, channel, subPixel;
        bool byLayerId;
    };
    const cCase cases[] = {{0, 0, 0, 1, false}, {0, 1, 0, 1, false}, {0, 0, 5, 1, true},
                           {1, 0, 0, 1, false}, {0, 0, 3, 2, false}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " reference " << c.reference << " channel "
                                        << c.channel << " grid " << c.subPixel);
        const int32_t start = c.direction == 0 ? 0 : kFrames - 1;
        cPixelTrackerSettings settings;
        settings.refX = 80 + kOffsets[start][0];
        settings.refY = 70 + kOffsets[start][1];
        settings.refW = settings.refH = 20;
        settings.reference = c.reference;
        settings.channel = c.channel;
        settings.subPixel = c.subPixel;
        cKeyFramerPath* path = AddKeyFramerPath("track");
        path->Reset();
        TrackRange(path, settings, c.direction, c.byLayerId ? mLayer->mId : 1, 0, kFrames - 1);
        ASSERT_EQ(path->keys->KeyCount(kPathPositionTrack), kFrames);
        for (int32_t f = 0; f < kFrames; ++f) {
            cKeyArgs point;
            path->keys->EvaluateTrack(kPathPositionTrack, path->keys->KeyTime(kPathPositionTrack, f), &point);
            EXPECT_EQ(path->keys->KeyTime(kPathPositionTrack, f), double(f));
            EXPECT_NEAR(point.d[0], 80 + kOffsets[f][0], 0.5) << f;
            EXPECT_NEAR(point.d[1], 70 + kOffsets[f][1], 0.5) << f;
        }
        DestroyKeyFramerPath(path);
    }
}

// One frame writes the starting centre and matches nothing; a still picture moves the centre onto its pixel and keeps
// it there (ties keep the unmoved placement); frames 2 to 4 forward write keys at 2, 3 and 4.
TEST_F(PixelTrackingTest, RangesWriteOneKeyPerFrameAndTiesKeepTheCentre) {
    cPixelTrackerSettings settings;
    settings.refX = 50.7;
    settings.refY = 60.2;
    cKeyFramerPath* path = AddKeyFramerPath("single");
    TrackRange(path, settings, 0, 1, 3, 3);
    ASSERT_EQ(path->keys->KeyCount(kPathPositionTrack), 1);
    cKeyArgs point;
    path->keys->EvaluateTrack(kPathPositionTrack, 3.0, &point);
    EXPECT_EQ(point.d[0], 50.7);
    EXPECT_EQ(point.d[1], 60.2);

    cRGBABlock still(kClipSize, kClipSize);
    for (int32_t y = 0; y < kClipSize; ++y)
        for (int32_t x = 0; x < kClipSize; ++x)
            still.At(x, y) = {90, 120, 150, 255};
    cPixelTracker tracker(still, 50.7, 60.2, 20, 20, 40, 40);
    for (int pass = 0; pass < 2; ++pass) {
        tracker.Match(still, 1, 0, 0);
        EXPECT_EQ(tracker.x, 50.0);
        EXPECT_EQ(tracker.y, 60.0);
    }

    // Each key's handle shows in opaque red on the clip's views while the run goes on; the end clears them.
    struct cHandles : cHudContext {
        void Clear() override { drawn.push_back({-1, -1, 0}); }
        void DrawPointHandle(const cPoint2D& p, int32_t, const cHudStyle& s, uint8_t) override {
            drawn.push_back({p.x, p.y, s.mColor});
        }
        std::vector<std::tuple<double, double, uint32_t>> drawn;
    };
    struct cOverlayView : cClipView {
        cHudContext* GetOverlay() override { return &handles; }
        cHandles handles;
    } view;
    view.mClip = mClip;
    AttachView(&view, true);
    cKeyFramerPath* range = AddKeyFramerPath("range");
    settings.refX = 80 + kOffsets[2][0];
    settings.refY = 70 + kOffsets[2][1];
    TrackRange(range, settings, 0, 1, 2, 4);
    DetachView(&view, 0);
    ASSERT_EQ(range->keys->KeyCount(kPathPositionTrack), 3);
    ASSERT_EQ(view.handles.drawn.size(), 4u);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(range->keys->KeyTime(kPathPositionTrack, i), 2.0 + i);
        cKeyArgs key;
        range->keys->EvaluateTrack(kPathPositionTrack, 2.0 + i, &key);
        EXPECT_EQ(view.handles.drawn[size_t(i)], std::make_tuple(key.d[0], key.d[1], 0xFFFF0000u)) << i;
    }
    EXPECT_EQ(view.handles.drawn.back(), std::make_tuple(-1.0, -1.0, 0u)) << "the run's end clears the overlay";
}

// Scores of placements: exact sums per channel mode, a cut placement scaled up by its hidden share, more than half
// hidden rejected, the bound stopping after the row that passes it, and the plain and vector sums agreeing.
TEST_F(PixelTrackingTest, ScoresFollowTheChannelModesCutsAndBounds) {
    cRGBABlock image(8, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            image.At(x, y) = {10, 20, 30, 40};
    cRGBABlock templ(4, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            templ.At(x, y) = {12, 23, 34, 45}; // differences 2, 3, 4, 5 in B, G, R, A
    struct cCase {
        int32_t left, top, mode;
        double bound, score;
    };
    const cCase cases[] = {
        {0, 0, 0, kRejectedScore, 16 * (4 + 9 + 16 + 25)},
        {2, 2, 1, kRejectedScore, 16 * 16},
        {2, 2, 2, kRejectedScore, 16 * 9},
        {2, 2, 3, kRejectedScore, 16 * 4},
        {2, 2, 4, kRejectedScore, 16 * 25},
        {2, 2, 5, kRejectedScore, 16 * (2 + 12 + 8) * (2 + 12 + 8)},
        {2, 2, 6, kRejectedScore, 16 * 2},         // spreads 22 and 20
        {-2, 0, 3, kRejectedScore, 16 * 4},        // half cut: 8 pixels seen, scaled by two
        {-3, 0, 3, kRejectedScore, kRejectedScore}, // more than half cut
        {6, 6, 3, kRejectedScore, 16 * 4},         // a quarter seen, scaled by four
        {7, 0, 3, kRejectedScore, kRejectedScore},
        {0, 0, 7, kRejectedScore, kRejectedScore},
        {0, 0, 3, 10.0, 16.0}, // stops after the first row
    };
    for (bool vector : {false, true}) {
        nOS::SetUseSSE(vector);
        for (const cCase& c : cases)
            EXPECT_EQ(TemplateDifference(image, templ, c.left, c.top, c.mode, c.bound), c.score)
                << c.left << "," << c.top << " mode " << c.mode << " vector " << vector;
    }
    // The colour-only root in mode 0 at sub-pixel positions: alpha does not count.
    EXPECT_DOUBLE_EQ(TemplateDifferenceSubPixel(image, templ, 2.5, 2.5, 0, kRejectedScore),
                     std::sqrt(16.0 * (4 + 9 + 16) / 3.0));

    // The vector row sum over random bytes of odd lengths agrees with the plain one.
    const std::unique_ptr<cRGBABlock> a = TrackTexture(37, 5, 0, 0), b = TrackTexture(37, 5, 3, 1);
    cRGBABlock patch(37, 5);
    cRGBABlock::CopyPixelsTo(b.get(), &patch);
    nOS::SetUseSSE(false);
    const double plain = TemplateDifference(*a, patch, 0, 0, 0, kRejectedScore);
    nOS::SetUseSSE(true);
    EXPECT_EQ(TemplateDifference(*a, patch, 0, 0, 0, kRejectedScore), plain);
}

// The sub-pixel grid of two tries only the half-pixel offsets (a picture half a pixel to the right matches exactly
// half a pixel left of the sampling origin; the blue-only channel ties in y, and the first row wins); with Reference 1 each byte moves halfway toward the
// matched area, with 0 the patch stays.
TEST_F(PixelTrackingTest, TheSubPixelGridAndTheReferenceRefresh) {
    cRGBABlock image(40, 40);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            image.At(x, y) = {uint8_t(x * 6), uint8_t(y * 6), 0, 255};
    cRGBABlock half(40, 40);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            half.At(x, y) = {uint8_t(x * 6 + 3), uint8_t(y * 6), 0, 255};
    cPixelTracker grid(image, 20.0, 20.0, 6, 6, 1, 1);
    grid.Match(half, 2, 3, 0);
    EXPECT_EQ(grid.x, 19.5);
    EXPECT_EQ(grid.y, 19.5);

    cRGBABlock dark(40, 40);
    cPixelTracker fixed(image, 20.0, 20.0, 4, 4, 3, 3);
    cPixelTracker refreshed(image, 20.0, 20.0, 4, 4, 3, 3);
    const cRGBAPixel before = refreshed.reference->At(1, 1);
    fixed.Match(dark, 1, 0, 0);
    refreshed.Match(dark, 1, 0, 1);
    EXPECT_EQ(fixed.reference->At(1, 1), before);
    EXPECT_EQ(refreshed.reference->At(1, 1).b, before.b / 2);
    EXPECT_EQ(refreshed.reference->At(1, 1).a, 255 / 2);
}


// A texture repeating every `period` pixels in x and y, shifted by (dx, dy), with `extra` added to blue: the patch
// matches equally well at every multiple of the period, and with extra above 0 no placement matches exactly.
std::unique_ptr<cRGBABlock> TiledTexture(int32_t size, int32_t period, int32_t dx, int32_t dy, int32_t extra) {
    auto image = std::make_unique<cRGBABlock>(size, size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const uint32_t cell = uint32_t((x - dx + 100 * period) % period * period + (y - dy + 100 * period) % period);
            const uint32_t noise = (cell + 7) * 2654435761u;
            image->At(x, y) = {uint8_t(noise % 200 + uint32_t(extra)), uint8_t((noise >> 8) % 251),
                               uint8_t((noise >> 16) % 241), 255};
        }
    return image;
}

// The picture around (60, 60) of a 10 x 10 patch; moved, it lies 4 right and 3 down with its first row a little off,
// and a copy of the patch's first row alone sits at offset (-10, -15): the placement with the least different first
// row is not the best one.
std::unique_ptr<cRGBABlock> DecoyTexture(bool moved) {
    std::unique_ptr<cRGBABlock> image = TrackTexture(120, 120, moved ? 4 : 0, moved ? 3 : 0);
    if (!moved)
        return image;
    const std::unique_ptr<cRGBABlock> first = TrackTexture(120, 120, 0, 0);
    for (int32_t j = 0; j < 10; ++j) {
        image->At(59 + j, 58).b ^= 2;
        image->At(45 + j, 40) = first->At(55 + j, 55);
    }
    return image;
}

// The search finds what a full search of the window finds, whichever placement it visits first and however many
// threads share the rows: the best placement anywhere in the window (its first and last rows and columns, in even and
// odd window sizes, next to the image's edge where placements are cut, beside a decoy that only starts like the patch),
// ties going to the unmoved placement and otherwise to the first in scan order even when a later one is seen first.
TEST_F(PixelTrackingTest, TheSearchFindsWhatAFullSearchFindsOnAnyNumberOfThreads) {
    struct cCase {
        const char* what;
        std::unique_ptr<cRGBABlock> (*image)(bool moved);
        double x, y;
        int32_t window[2];
        int32_t channel;
        double expectX, expectY;
    };
    const cCase cases[] = {
        {"top-left corner of the window", [](bool m) { return TrackTexture(120, 120, m ? -20 : 0, m ? -20 : 0); }, 60,
         60, {40, 40}, 0, 40, 40},
        {"bottom-right corner of the window", [](bool m) { return TrackTexture(120, 120, m ? 19 : 0, m ? 19 : 0); },
         60, 60, {40, 40}, 0, 79, 79},
        {"first row and column of an odd window", [](bool m) { return TrackTexture(120, 120, m ? -3 : 0, m ? -2 : 0); },
         60.5, 60.5, {7, 5}, 0, 57, 58},
        {"last row and column of an odd window", [](bool m) { return TrackTexture(120, 120, m ? 3 : 0, m ? 2 : 0); },
         60, 60, {7, 5}, 5, 63, 62},
        {"beside the image's left edge", [](bool m) { return TrackTexture(120, 120, m ? -3 : 0, m ? 2 : 0); }, 8, 60,
         {40, 40}, 0, 5, 62},
        {"ties keep the unmoved placement", [](bool m) { return TiledTexture(120, 5, 0, 0, m ? 3 : 0); }, 60, 60,
         {40, 40}, 0, 60, 60},
        {"ties go to the first in scan order", [](bool m) { return TiledTexture(120, 5, m ? 2 : 0, m ? 1 : 0, 0); },
         60, 60, {40, 40}, 0, 42, 41},
        {"inexact ties go to the first in scan order",
         [](bool m) { return TiledTexture(120, 5, m ? 2 : 0, m ? 1 : 0, m ? 3 : 0); }, 60, 60, {40, 40}, 3, 42, 41},
        {"a decoy whose first row alone matches exactly", [](bool m) { return DecoyTexture(m); }, 60, 60, {40, 40}, 0,
         64, 63},
    };
    for (const int32_t threads : {1, 2, 3, 4, 7}) {
        nOS::SetProcessorOverride(threads);
        for (const cCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " on " << threads << " threads");
            const std::unique_ptr<cRGBABlock> first = c.image(false), moved = c.image(true);
            cPixelTracker tracker(*first, c.x, c.y, 10, 10, c.window[0], c.window[1]);
            tracker.Match(*moved, 1, c.channel, 0);
            EXPECT_EQ(tracker.x, c.expectX);
            EXPECT_EQ(tracker.y, c.expectY);
        }
    }
    nOS::SetProcessorOverride(0);
}
} // namespace

namespace {

// Opened from a point parameter's path menu, the tracker writes into the bound track and leaves no path behind.
TEST_F(PixelTrackingTest, TrackingFromAPathMenuFillsTheBoundTrack) {
    cKeyList* keys = CreateKeyList("point", "Filter");
    constexpr int32_t kTrack = 7;
    keys->CreateTrack(kTrack, "centre", kKeyTypePoint, cKeyArgs::Point(80 + kOffsets[0][0], 70 + kOffsets[0][1], 0));
    OpenPixelTrackerForChannel("centre", keys, kTrack);
    ASSERT_NE(GetPixelTrackerWindow(), nullptr);
    EXPECT_EQ(GetPixelTrackerSettings().refX, 80.0);
    EXPECT_EQ(GetPixelTrackerSettings().refY, 70.0);
    GetPixelTrackerSettings().refW = GetPixelTrackerSettings().refH = 20;
    TrackPixels(0);
    EXPECT_EQ(GetKeyFramerPathCount(), 0);
    ASSERT_EQ(keys->KeyCount(kTrack), kFrames);
    for (int32_t f = 0; f < kFrames; ++f) {
        cKeyArgs point;
        keys->EvaluateTrack(kTrack, f, &point);
        EXPECT_NEAR(point.d[0], 80 + kOffsets[f][0], 0.5) << f;
        EXPECT_NEAR(point.d[1], 70 + kOffsets[f][1], 0.5) << f;
    }
    // The parameter going away closes the bound panel.
    ReleasePixelTrackerChannel(keys, kTrack);
    EXPECT_EQ(GetPixelTrackerWindow(), nullptr);
    EXPECT_EQ(GetPixelTrackerBoundList(), nullptr);
    cKeyList::Destroy(keys);
}

// Tracker files keep the nine values; a file with another extension is saved as ".trk"; a file without the tracker
// section is refused and changes nothing; a missing key reads its default.
TEST_F(PixelTrackingTest, TrackerFilesRoundTripAndDamagedOnesAreRefused) {
    cTempFolder folder;
    cPixelTrackerSettings& settings = GetPixelTrackerSettings();
    settings.refX = 12.5;
    settings.refH = 7.25;
    settings.trackW = 3;
    settings.subPixel = 8;
    settings.channel = 6;
    settings.reference = 1;
    const std::string saved = folder.Path() + "/patch.txt";
    ASSERT_TRUE(SaveTrackerFile(saved.c_str()));
    const std::string file = folder.Path() + "/patch.trk";
    ASSERT_TRUE(std::filesystem::exists(file));
    ResetPixelTracker();
    EXPECT_EQ(settings.refX, 100.0);
    ASSERT_TRUE(LoadTrackerFile(file.c_str()));
    EXPECT_EQ(settings.refX, 12.5);
    EXPECT_EQ(settings.refH, 7.25);
    EXPECT_EQ(settings.trackW, 3.0);
    EXPECT_EQ(settings.subPixel, 8);
    EXPECT_EQ(settings.channel, 6);
    EXPECT_EQ(settings.reference, 1);

    const std::pair<const char*, const char*> damaged[] = {
        {"/foreign.trk", "[Curve]\nRefX=5\n"}, {"/binary.trk", "\x01\x02\xff\xfe\x00[Pixel"}, {"/missing.trk", nullptr}};
    for (const auto& [name, text] : damaged) {
        if (text != nullptr)
            std::ofstream(folder.Path() + name, std::ios::binary) << text;
        EXPECT_FALSE(LoadTrackerFile((folder.Path() + name).c_str())) << name;
        EXPECT_EQ(settings.refX, 12.5) << name;
    }
    std::ofstream(folder.Path() + "/short.trk") << "[PixelTracker]\nRefX=abc\nRefY=9\n";
    ASSERT_TRUE(LoadTrackerFile((folder.Path() + "/short.trk").c_str()));
    EXPECT_EQ(settings.refX, 0.0);
    EXPECT_EQ(settings.refY, 9.0);
    EXPECT_EQ(settings.channel, 0);
    ResetPixelTracker();
}

// Reads a motion file back: per channel the number of keys and each key's value and time.
std::vector<std::vector<std::pair<double, double>>> ReadMotionFile(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::vector<std::vector<std::pair<double, double>>> channels;
    std::getline(in, line);
    EXPECT_EQ(line, "LWMO");
    while (std::getline(in, line)) {
        if (line.rfind("Channel ", 0) == 0) {
            channels.emplace_back();
            std::getline(in, line); // { Envelope
            std::getline(in, line);
            const int count = std::stoi(line);
            for (int k = 0; k < count; ++k) {
                std::getline(in, line);
                std::istringstream fields(line.substr(line.find("Key ") + 4));
                double value = 0, time = 0;
                fields >> value >> time;
                channels.back().emplace_back(value, time);
            }
        }
    }
    return channels;
}

// A three-key path exported to motion files reads back equal: positions from the origin (y upwards) over the clip
// size, times in seconds, pen states as integers, and the one-key block for a track without keys.
TEST_F(PixelTrackingTest, MotionFilesOfAThreeKeyPathReadBackEqual) {
    cTempFolder folder;
    cKeyFramerPath* path = AddKeyFramerPath("shot");
    const double keys[3][3] = {{0, 80, 80}, {24, 120, 20}, {48, 40, 160}};
    for (const auto& key : keys) {
        path->keys->SetTime(key[0], false);
        path->keys->AddKey(kPathPositionTrack);
        path->keys->SetTrackValue(kPathPositionTrack, cKeyArgs::Point(key[1], key[2], 0));
        path->keys->AddKey(kPathPenTrack);
        path->keys->SetTrackValue(kPathPenTrack, cKeyArgs::Int(key[0] == 24 ? 0 : 1));
    }
    cMotionExportOptions options = GetMotionExportOptions();
    options.originX = options.originY = 80;
    options.invertY = true;
    options.channels = 0x7f;
    ASSERT_TRUE(WriteMotionFiles(path->keys, MultiByteToWString((folder.Path() + "/shot_motion.mot").c_str(), 0),
                                 options));
    const auto motion = ReadMotionFile(folder.Path() + "/shot_motion.mot");
    ASSERT_EQ(motion.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(motion[0][size_t(k)].first, (keys[k][1] - 80) / 160, 1e-6) << k;
        EXPECT_NEAR(motion[1][size_t(k)].first, (keys[k][2] - 80) / -160, 1e-6) << k;
        EXPECT_EQ(motion[2][size_t(k)].first, 0.0);
        EXPECT_NEAR(motion[0][size_t(k)].second, keys[k][0] / 24, 1e-6) << k;
    }
    const auto pen = ReadMotionFile(folder.Path() + "/shot_updown.mot");
    ASSERT_EQ(pen.size(), 1u);
    ASSERT_EQ(pen[0].size(), 3u);
    EXPECT_EQ(pen[0][1].first, 0.0);
    EXPECT_EQ(pen[0][2].first, 1.0);
    for (const char* name : {"pressure", "altitude", "azimuth", "fingerwheel", "speed"}) {
        const auto single = ReadMotionFile(folder.Path() + "/shot_" + name + ".mot");
        ASSERT_EQ(single.size(), 1u) << name;
        EXPECT_EQ(single[0].size(), 1u) << name; // no keys: the one-key block
    }
    EXPECT_EQ(StripMotionSuffix(cWString(u"shot_speed.mot")), cWString(u"shot"));
}

// An existing motion file is replaced only when the overwrite question allows it; a kept one is skipped and the
// export goes on with the other files.
class cOverwriteAnswer : public nProjectFile::cProjectFileHooks {
public:
    explicit cOverwriteAnswer(bool allow) : mAllow(allow) {}
    bool ConfirmOverwrite(const cFilePath&) override {
        ++asked;
        return mAllow;
    }
    int asked = 0;

private:
    bool mAllow;
};

TEST_F(PixelTrackingTest, AnExistingMotionFileIsReplacedOnlyWhenTheUserAllows) {
    cKeyFramerPath* path = AddKeyFramerPath("shot");
    path->keys->SetTime(0, false);
    path->keys->AddKey(kPathPositionTrack);
    path->keys->SetTrackValue(kPathPositionTrack, cKeyArgs::Point(10, 20, 0));
    cMotionExportOptions options = GetMotionExportOptions();
    options.channels = 0x3; // position and pen
    for (const bool allow : {false, true}) {
        cTempFolder folder;
        {
            std::ofstream kept(folder.Path() + "/shot_updown.mot");
            kept << "kept\n";
        }
        cOverwriteAnswer answer(allow);
        nProjectFile::InstallHooks(&answer);
        const bool written =
            WriteMotionFiles(path->keys, MultiByteToWString((folder.Path() + "/shot_motion.mot").c_str(), 0), options);
        nProjectFile::InstallHooks(nullptr);
        EXPECT_TRUE(written) << allow;
        EXPECT_EQ(answer.asked, 1) << "only the existing file is asked about";
        std::ifstream in(folder.Path() + "/shot_updown.mot");
        std::string first;
        std::getline(in, first);
        EXPECT_EQ(first, allow ? "LWMO" : "kept") << allow;
        EXPECT_EQ(ReadMotionFile(folder.Path() + "/shot_motion.mot").size(), 3u) << allow;
    }
}

} // namespace


namespace {

std::vector<uint32_t> gFrameClientEvents;
int64_t RecordFrameEvent(cAIRequester*, uint32_t code, void*) {
    if (code >= 500)
        gFrameClientEvents.push_back(code);
    return 1;
}

// The global filters frame: its header and key row take 41 units above the client (19 without them); a plug-in
// track of group 2 and channel 21 takes a path's Position; reset reaches the client with the automatic-key switch
// off; the frame's auto-key toggle and the action flip the switch; a saved key file gets the extension "akf".
TEST_F(PixelTrackingTest, TheGlobalFiltersFrameHostsAKeyListPanel) {
    cKeyList* keys = CreateKeyList("plug-in", "PlugIn");
    const int32_t position = -0x10000 - 2 * 256 - 21;
    const int32_t heading = -0x10000 - 2 * 256 - 5;
    keys->CreateTrack(position, "Move/Position", kKeyTypePoint, cKeyArgs::Point(0, 0, 0));
    keys->CreateTrack(heading, "Move/Heading", kKeyTypeReal, cKeyArgs::Real(0));
    keys->CreateTrack(4, "Plain", kKeyTypeReal, cKeyArgs::Real(0));
    EXPECT_EQ(GroupOfTrack(position), 2);
    EXPECT_EQ(GroupOfTrack(4), -1);

    for (const auto& [options, top] : {std::pair<uint32_t, int32_t>{0x08, 0}, {0x10, 41}}) {
        OpenGlobalFiltersPanel(191, 100, 0, RecordFrameEvent, keys, options);
        ASSERT_NE(GetGlobalFiltersWindow(), nullptr);
        EXPECT_EQ(GlobalFiltersClientTop(), top);
        EXPECT_EQ(nKeyAnim::GetActiveAnimPanel(), keys);
        EXPECT_EQ(cAIRequester::FindGadget(GetGlobalFiltersWindow(), kGlobalFiltersAutoKey) != nullptr, top != 0);
    }

    cKeyFramerPath* path = AddKeyFramerPath("walk");
    path->keys->SetTime(3, false);
    path->keys->AddKey(kPathPositionTrack);
    path->keys->SetTrackValue(kPathPositionTrack, cKeyArgs::Point(11, 22, 0));
    path->keys->SetTime(3, false);
    path->keys->AddKey(kPathHeadingTrack);
    path->keys->SetTrackValue(kPathHeadingTrack, cKeyArgs::Real(45));
    ApplyPathToGroup(2, 0);
    ASSERT_EQ(keys->KeyCount(position), 1);
    cKeyArgs point;
    keys->EvaluateTrack(position, 3, &point);
    EXPECT_EQ(point.d[0], 11.0);
    EXPECT_EQ(keys->KeyCount(heading), 1);
    EXPECT_EQ(keys->KeyCount(4), 0);

    gFrameClientEvents.clear();
    gAutoKey = 1;
    ASSERT_TRUE(RunGlobalFiltersFileItem(kGlobalFiltersResetItem, nullptr));
    EXPECT_EQ(gFrameClientEvents, std::vector<uint32_t>{kGlobalFiltersResetEvent});
    EXPECT_EQ(gAutoKey, 1);
    ToggleAutoCreateKey();
    EXPECT_EQ(gAutoKey, 0);
    EXPECT_FALSE(GetGlobalFiltersWindow()->IsGadgetSelected(kGlobalFiltersAutoKey));
    ToggleAutoCreateKey();
    EXPECT_TRUE(GetGlobalFiltersWindow()->IsGadgetSelected(kGlobalFiltersAutoKey));
    gAutoKey = 0;

    cTempFolder folder;
    ASSERT_TRUE(RunGlobalFiltersFileItem(kGlobalFiltersSaveItem, (folder.Path() + "/keys.txt").c_str()));
    ASSERT_TRUE(std::filesystem::exists(folder.Path() + "/keys.akf"));
    keys->DeleteAllKeys(position);
    ASSERT_TRUE(RunGlobalFiltersFileItem(kGlobalFiltersLoadItem, (folder.Path() + "/keys.akf").c_str()));
    EXPECT_EQ(keys->KeyCount(position), 1);

    CloseGlobalFiltersPanel();
    EXPECT_EQ(GetGlobalFiltersWindow(), nullptr);
    EXPECT_EQ(nKeyAnim::GetActiveAnimPanel(), nullptr);
    cKeyList::Destroy(keys);
}

// The apply-path menu: a group of two tracks is a submenu named by the tracks' common beginning with the whole-group
// entries and one submenu per track; a group of one track has them at the top; each lists every path. A track's
// entry changes that track alone.
TEST_F(PixelTrackingTest, TheApplyPathMenuOffersEachGroupAndEachTrack) {
    cKeyList* keys = CreateKeyList("plug-in", "PlugIn");
    const int32_t position = -0x10000 - 2 * 256 - 21;
    const int32_t heading = -0x10000 - 2 * 256 - 5;
    const int32_t roll = -0x10000 - 3 * 256 - 5;
    keys->CreateTrack(position, "Move/Position", kKeyTypePoint, cKeyArgs::Point(0, 0, 0));
    keys->CreateTrack(heading, "Move/Heading", kKeyTypeReal, cKeyArgs::Real(0));
    keys->CreateTrack(4, "Plain", kKeyTypeReal, cKeyArgs::Real(0));
    keys->CreateTrack(roll, "Roll/Angle", kKeyTypeReal, cKeyArgs::Real(0));
    OpenGlobalFiltersPanel(191, 100, 0, RecordFrameEvent, keys, 0x08);
    cKeyFramerPath* walk = AddKeyFramerPath("walk");
    walk->keys->SetTime(3, false);
    walk->keys->AddKey(kPathPositionTrack);
    walk->keys->SetTrackValue(kPathPositionTrack, cKeyArgs::Point(11, 22, 0));
    walk->keys->AddKey(kPathHeadingTrack);
    walk->keys->SetTrackValue(kPathHeadingTrack, cKeyArgs::Real(45));
    AddKeyFramerPath("run");

    cAIMenu menu;
    FillApplyPathMenu(menu);
    std::vector<std::pair<int32_t, std::string>> items;
    for (int32_t i = 0; i < menu.mCount; ++i)
        if (menu.mItems[i].label != nullptr && menu.mItems[i].id >= 0)
            items.emplace_back(menu.mItems[i].id, std::string(cNarrowText(*menu.mItems[i].label).View()));
    const std::string whole(cNarrowText(Text(28991)).View());
    const std::vector<std::pair<int32_t, std::string>> expected = {
        {200000, "Move /" + whole + "/walk"}, {200001, "Move /" + whole + "/run"},
        {201000, "Move /Position/walk"},      {201001, "Move /Position/run"},
        {202000, "Move /Heading/walk"},       {202001, "Move /Heading/run"},
        {300000, whole + "/walk"},            {300001, whole + "/run"},
        {304000, "Roll Angle/walk"},          {304001, "Roll Angle/run"},
    };
    EXPECT_EQ(items, expected);

    RunApplyPathChoice(202000);
    EXPECT_EQ(keys->KeyCount(heading), 1);
    EXPECT_EQ(keys->KeyCount(position), 0) << "a track's entry changes that track alone";
    RunApplyPathChoice(200000);
    EXPECT_EQ(keys->KeyCount(position), 1);
    RunApplyPathChoice(299000); // no track at that position: nothing happens
    EXPECT_EQ(keys->KeyCount(roll), 0);
    CloseGlobalFiltersPanel();
}

} // namespace

namespace {

// In a run nobody watches, the export's options dialog takes its default answer: the motion file alone, from the
// clip's centre with y upwards.
TEST_F(PixelTrackingTest, AnUnattendedMotionExportWritesTheMotionFileWithTheDefaults) {
    cTempFolder folder;
    cKeyFramerPath* path = AddKeyFramerPath("walk");
    path->keys->SetTime(48, false);
    path->keys->AddKey(kPathPositionTrack);
    path->keys->SetTrackValue(kPathPositionTrack, cKeyArgs::Point(120, 20, 0));
    SetUnattendedRun(true);
    const bool exported = ExportMotion(path->keys, MultiByteToWString((folder.Path() + "/walk.mot").c_str(), 0));
    SetUnattendedRun(false);
    ASSERT_TRUE(exported);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/walk_updown.mot"));
    const auto motion = ReadMotionFile(folder.Path() + "/walk_motion.mot");
    ASSERT_EQ(motion.size(), 3u);
    ASSERT_EQ(motion[0].size(), 1u);
    EXPECT_NEAR(motion[0][0].first, 0.25, 1e-6);
    EXPECT_NEAR(motion[1][0].first, 0.375, 1e-6);
    EXPECT_NEAR(motion[0][0].second, 2.0, 1e-6);
}

} // namespace

namespace {

void ReleaseTrackerGadget(int32_t gadget, int32_t value = 0) {
    cAIPointerEvent event;
    event.gadget = gadget;
    event.value = value;
    GetPixelTrackerWindow()->SendEvent(value != 0 ? 212 : 201, &event);
}

// The panel's fields: a typed search width of 0 shows 1.00; the first frame dragged past the last takes the last
// along, the last typed before the first takes the first along, both inside the source's frames.
TEST_F(PixelTrackingTest, ThePanelsFieldsKeepTheirValuesInRange) {
    ShowPixelTrackerPanel();
    cAIRequester* window = GetPixelTrackerWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetPixelTrackerFirstFrame(), 0);
    EXPECT_EQ(GetPixelTrackerLastFrame(), kFrames - 1);
    cAIRequester::SetStringGadgetText(window, kTrackerTrackW, cWString(u"0"));
    ReleaseTrackerGadget(kTrackerTrackW);
    EXPECT_EQ(GetPixelTrackerSettings().trackW, 1.0);
    EXPECT_EQ(std::string(cNarrowText(cAIRequester::GetGadgetText(window, kTrackerTrackW)).View()), "1.00");

    ReleaseTrackerGadget(kTrackerLastDrag, -3);
    EXPECT_EQ(GetPixelTrackerLastFrame(), kFrames - 4);
    ReleaseTrackerGadget(kTrackerFirstDrag, 2);
    ReleaseTrackerGadget(kTrackerFirstDrag, 2);
    EXPECT_EQ(GetPixelTrackerFirstFrame(), 4);
    EXPECT_EQ(GetPixelTrackerLastFrame(), 4);
    ReleaseTrackerGadget(kTrackerFirstDrag, 40);
    EXPECT_EQ(GetPixelTrackerFirstFrame(), kFrames - 1);
    cAIRequester::SetStringGadgetText(window, kTrackerLast, cWString(u"1"));
    ReleaseTrackerGadget(kTrackerLast);
    EXPECT_EQ(GetPixelTrackerLastFrame(), 1);
    EXPECT_EQ(GetPixelTrackerFirstFrame(), 1);
    ResetPixelTracker();
    ClosePixelTrackerPanel();
}

} // namespace

namespace {

// Inside the global filters frame the tracker's gadgets lie below the frame's header and key row, and the frame's
// reset reaches the tracker.
TEST_F(PixelTrackingTest, TheTrackerOpensInsideTheGlobalFiltersFrame) {
    BuildPixelTrackerPanel(false);
    cAIRequester* window = GetPixelTrackerWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, GetGlobalFiltersWindow());
    ASSERT_NE(cAIRequester::FindGadget(window, kGlobalFiltersHeader), nullptr);
    ASSERT_NE(cAIRequester::FindGadget(window, kTrackerSource), nullptr);
    GetPixelTrackerSettings().refX = 3;
    ASSERT_TRUE(RunGlobalFiltersFileItem(kGlobalFiltersResetItem, nullptr));
    EXPECT_EQ(GetPixelTrackerSettings().refX, 100.0);
    CloseGlobalFiltersPanel();
    EXPECT_EQ(GetPixelTrackerWindow(), nullptr);
}

} // namespace

namespace {

// The path manager over a configuration set in a scratch folder.
class PathManagerSettingsTest : public PixelTrackingTest {
protected:
    void SetUp() override {
        PixelTrackingTest::SetUp();
        std::filesystem::create_directories(mSet.Path() + "/install/Default Config");
        std::filesystem::create_directories(mSet.Path() + "/root");
        std::ofstream(mSet.Path() + "/install/Default Config/config.ini") << "[Main]\n";
        cConfigManager::Get()->Initialise(cFilePath(MultiByteToWString((mSet.Path() + "/install").c_str(), 1)),
                                          MultiByteToWString((mSet.Path() + "/root").c_str(), 1));
    }
    void TearDown() override {
        ClosePathManager();
        cConfigManager::Destroy();
        PixelTrackingTest::TearDown();
    }
    cTempFolder mSet;
};

// The paths survive a finish and a start: saved into "KeyFramerPath_%d" with the current one named, read back at
// start-up with the stored keys taken out of the set; a start without paths makes one current path; deleting the only
// path leaves none current, and the reset request leaves one fresh path.
TEST_F(PathManagerSettingsTest, PathsSurviveASessionAndTheManagersButtonsActOnTheCurrentOne) {
    LoadPathManagerSettings();
    ASSERT_EQ(GetKeyFramerPathCount(), 1);
    ASSERT_NE(GetCurrentKeyFramerPath(), nullptr);
    cKeyFramerPath* walk = AddKeyFramerPath("walk");
    walk->lockBits = 3;
    walk->keys->SetTime(6, false);
    walk->keys->AddKey(kPathPositionTrack);
    walk->keys->SetTrackValue(kPathPositionTrack, cKeyArgs::Point(1, 2, 0));
    SelectKeyFramerPath(walk);
    SavePathManagerSettings();
    EXPECT_EQ(GetKeyFramerPathCount(), 0);
    cConfigFile* file = GetConfigFile(nullptr);
    EXPECT_EQ(Narrow(file->GetString(cWString(u"PathManager"), cWString(u"NumPath"), u"")), "2");
    EXPECT_EQ(Narrow(file->GetString(cWString(u"PathManager"), cWString(u"CurrentPath"), u"")), "1");
    EXPECT_EQ(Narrow(file->GetString(cWString(u"KeyFramerPath_1"), cWString(u"PathName"), u"")), "walk");
    EXPECT_TRUE(file->HasKey(cWString(u"KeyFramerPath_1"), cWString(u"KE0_0")) ||
                file->HasKey(cWString(u"KeyFramerPath_1"), cWString(u"KE14_0")));

    LoadPathManagerSettings();
    ASSERT_EQ(GetKeyFramerPathCount(), 2);
    cKeyFramerPath* read = GetCurrentKeyFramerPath();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Name(), "walk");
    EXPECT_EQ(read->lockBits, 3);
    EXPECT_EQ(read->keys->KeyCount(kPathPositionTrack), 1);
    EXPECT_FALSE(file->HasSection(cWString(u"KeyFramerPath_1")));

    ResetPathManager();
    ASSERT_EQ(GetKeyFramerPathCount(), 1);
    EXPECT_EQ(GetCurrentKeyFramerPath(), GetKeyFramerPath(0));
    PressPathManagerButton(kPathManagerDelete);
    EXPECT_EQ(GetKeyFramerPathCount(), 0);
    EXPECT_EQ(GetCurrentKeyFramerPath(), nullptr);
    PressPathManagerButton(kPathManagerReverse); // nothing to act on
}

} // namespace

namespace {

cPenEvent TrackerPen(double x, double y, uint32_t buttons, uint32_t modifiers) {
    cPenEvent event(x, y);
    event.buttons = buttons;
    event.modifiers = modifiers;
    return event;
}

// The tracker's canvas shape: the right button puts the centre at the pointer, a left drag moves it by the drag,
// Ctrl with the left button sizes the patch and Ctrl with the right button the search window (never below 1).
TEST_F(PixelTrackingTest, TheCanvasShapePlacesAndSizesThePatchAndTheWindow) {
    ShowPixelTrackerPanel();
    TogglePixelTrackerShape();
    ASSERT_TRUE(IsPixelTrackerShapeActive());
    cPixelTrackerSettings& s = GetPixelTrackerSettings();
    struct cStep {
        double x, y;
        uint32_t buttons, modifiers;
        double refX, refY, refW, trackW;
    };
    const cStep steps[] = {
        {60, 50, 0, 0, 100, 100, 20, 40},  // no button: only the position is taken
        {60, 50, 2, 0, 60, 50, 20, 40},    // right: the centre to the pointer
        {70, 45, 1, 0, 70, 45, 20, 40},    // left drag: moved by (10, -5)
        {76, 45, 1, 2, 70, 45, 26, 40},    // Ctrl left: the patch 6 wider
        {36, 45, 2, 2, 70, 45, 26, 1},     // Ctrl right: the window 40 narrower, kept at 1
    };
    for (const cStep& step : steps) {
        cPenEvent event = TrackerPen(step.x, step.y, step.buttons, step.modifiers);
        PixelTrackerShapePointer(event);
        EXPECT_EQ(s.refX, step.refX) << step.x;
        EXPECT_EQ(s.refY, step.refY) << step.x;
        EXPECT_EQ(s.refW, step.refW) << step.x;
        EXPECT_EQ(s.trackW, step.trackW) << step.x;
    }
    // Tracking switches the shape off first; nobody names the path, so none is left.
    SetUnattendedRun(true);
    TrackPixels(0);
    SetUnattendedRun(false);
    EXPECT_FALSE(IsPixelTrackerShapeActive());
    EXPECT_EQ(GetKeyFramerPathCount(), 0);
    ResetPixelTracker();
    ClosePixelTrackerPanel();
    DeleteAllKeyFramerPaths();
}

} // namespace
