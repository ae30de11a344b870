// The built program on a real X server, on a project of one clip whose five frames show a textured patch moving by
// known offsets over blue: F5 ("OpenPixelTrackerPanel") opens the pixel tracker, a click on its Forward button tracks
// the patch over the frames and Return accepts the proposed name of the new path; F6 ("TogglePathManagerPanel")
// opens the path manager on that path. A script reads the tracked points back (within half a pixel of the patch's
// centre at every frame), and the path is kept in the configuration set when the program ends. The pictures are kept
// as test artefacts ("test-artefacts/pixel_tracker_xvfb*.png").
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/internal/effect_stack_xvfb_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"

namespace {

using nXvfbProgramTest::Pause;

constexpr int32_t kTrackOffsets[][2] = {{0, 0}, {4, -3}, {9, -2}, {12, 3}, {8, 8}};
constexpr int32_t kTrackFrames = int32_t(std::size(kTrackOffsets));
// The patch's centre in the first frame, and its side.
constexpr int32_t kPatchX = 150;
constexpr int32_t kPatchY = 140;
constexpr int32_t kPatchSide = 40;
// Where the two windows open (interface units are pixels at scale 1).
constexpr int32_t kTrackerX = 620;
constexpr int32_t kTrackerY = 120;
constexpr int32_t kManagerX = 850;
constexpr int32_t kManagerY = 420;
// The Forward button's row in the tracker: source and two frame rows, the six values and the shape button, the
// three options, the square preview of the inner width (191) and the separators between them.
constexpr int32_t kForwardRowY = 3 * 19 + 4 + 7 * 19 + 4 + 3 * 19 + 4 + 191 + 2 + 4;

uint32_t TrackFramePixel(int32_t frame, int32_t x, int32_t y) {
    const int32_t px = x - (kPatchX + kTrackOffsets[frame][0]) + kPatchSide / 2;
    const int32_t py = y - (kPatchY + kTrackOffsets[frame][1]) + kPatchSide / 2;
    if (px < 0 || py < 0 || px >= kPatchSide || py >= kPatchSide)
        return nEffectStackXvfbTest::kBlue;
    const uint32_t noise = (uint32_t(px) * 73856093u) ^ (uint32_t(py) * 19349663u);
    return ((noise % 200 + 40) << 16) | (((noise >> 8) % 200 + 40) << 8) | ((noise >> 16) % 120);
}

std::string WriteMovingPatchProject(const std::string& path) {
    return nProjectWindowXvfbTest::WriteNewClipProject(path, nEffectStackXvfbTest::kClipWidth, nEffectStackXvfbTest::kClipHeight, [](cMultiProject* clip) {
        cLayer* layer = clip->mCurrentLayer;
        EXPECT_NE(layer, nullptr);
        if (layer == nullptr)
            return false;
        cRGBABlock image(nEffectStackXvfbTest::kClipWidth, nEffectStackXvfbTest::kClipHeight);
        for (int32_t f = 0; f < kTrackFrames; ++f) {
            if (f > 0) {
                EXPECT_TRUE(layer->InsertEmptyFrame(f - 1));
            }
            for (int32_t y = 0; y < nEffectStackXvfbTest::kClipHeight; ++y)
                for (int32_t x = 0; x < nEffectStackXvfbTest::kClipWidth; ++x)
                    image.At(x, y) = ArgbPixel(0xff000000u | TrackFramePixel(f, x, y));
            EXPECT_EQ(layer->SetImage(image, f, nullptr), 1);
        }
        clip->mCurrentFrame = 0;
        return true;
    });
}

class PixelTrackerXvfb : public nEffectStackXvfbTest::cCanvasXvfbTest {};

TEST_F(PixelTrackerXvfb, TheTrackerFollowsThePatchIntoANamedPathThatThePathManagerShows) {
    const std::string project = WriteMovingPatchProject(mBase + "/patch.crvp");
    std::unique_ptr<nProgramRunTest::cProgramRun> run;
    nWindowPicture::cWindowPicture start;
    LaunchOnCanvas(&run, project, nEffectStackXvfbTest::kBlue, &start,
                   "[Keyboard]\nF5=OpenPixelTrackerPanel\nF6=TogglePathManagerPanel\n"
                   "[PixelTracker]\nWIN_X=" + std::to_string(kTrackerX) + "\nWIN_Y=" + std::to_string(kTrackerY) +
                       "\nRefX=" + std::to_string(kPatchX) + "\nRefY=" + std::to_string(kPatchY) +
                       "\nRefW=20\nRefH=20\nTrackW=40\nTrackH=40\n"
                       "[PathManager]\nWIN_X=" + std::to_string(kManagerX) + "\nWIN_Y=" +
                       std::to_string(kManagerY) + "\n");
    if (!Going())
        return;

    // F5 opens the tracker where its settings place it.
    PressKey(XK_F5);
    nWindowPicture::cWindowPicture opened;
    nProjectWindowXvfbTest::cBox tracker;
    ASSERT_TRUE(nProgramRunTest::WaitFor(
        [&] {
            opened = Settled(8);
            tracker = nProjectWindowXvfbTest::Difference(start, opened, kTrackerY - 40, kTrackerY + 520);
            return tracker.Width() >= 150 && tracker.Height() >= 400;
        },
        std::chrono::seconds(60)))
        << "no tracker panel; changed " << tracker.Width() << " x " << tracker.Height() << "\n" << run->Err();
    EXPECT_LE(tracker.left, kTrackerX);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("pixel_tracker_xvfb_panel.png"), opened));

    // Forward: the button at the left of the last row; the name prompt takes Return.
    Click(kTrackerX + 37, kTrackerY + kForwardRowY + 8);
    TakeInput(std::chrono::milliseconds(1500));
    PressKey(XK_Return);
    TakeInput(std::chrono::milliseconds(800));

    // The tracked path is the current path: the stroke query reads its point at each frame.
    std::string script = "a=\"\"\n";
    for (int32_t f = 0; f < kTrackFrames; ++f)
        script += "cv_strokepoint " + std::to_string(f) + "\na=concat(concat(a,result),\";\")\n";
    const std::string answer = AskByHandOver(*run, script + "answer=a\n");
    std::istringstream points(answer);
    std::string point;
    int32_t f = 0;
    for (; std::getline(points, point, ';') && f < kTrackFrames; ++f) {
        double x = 0, y = 0;
        std::istringstream(point) >> x >> y;
        EXPECT_NEAR(x, kPatchX + kTrackOffsets[f][0], 0.5) << "frame " << f << ": " << answer;
        EXPECT_NEAR(y, kPatchY + kTrackOffsets[f][1], 0.5) << "frame " << f << ": " << answer;
    }
    EXPECT_EQ(f, kTrackFrames) << answer;

    // F6 opens the path manager with the new path current.
    const nWindowPicture::cWindowPicture beforeManager = Settled(8);
    PressKey(XK_F6);
    nWindowPicture::cWindowPicture managed;
    nProjectWindowXvfbTest::cBox manager;
    ASSERT_TRUE(nProgramRunTest::WaitFor(
        [&] {
            managed = Settled(8);
            manager = nProjectWindowXvfbTest::Difference(beforeManager, managed, kManagerY - 40, kManagerY + 160);
            return manager.Width() >= 150 && manager.Height() >= 80;
        },
        std::chrono::seconds(60)))
        << "no path manager; changed " << manager.Width() << " x " << manager.Height() << "\n" << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("pixel_tracker_xvfb_manager.png"), managed));

    EXPECT_EQ(run->Stop(), 0) << run->Err();
    // The start-up path and the tracked one are kept, the tracked one current and named by the proposal.
    EXPECT_EQ(ReadSetting(u"PathManager", u"NumPath"), "2");
    EXPECT_EQ(ReadSetting(u"PathManager", u"CurrentPath"), "1");
    EXPECT_EQ(ReadSetting(u"PathManager", u"Display"), "ON");
    EXPECT_EQ(ReadSetting(u"KeyFramerPath_1", u"PathName"), "Track 0");
    EXPECT_EQ(ReadSetting(u"PixelTracker", u"Display"), "ON");
}

} // namespace
