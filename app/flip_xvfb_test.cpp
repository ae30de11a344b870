// The built program on a real X server, on a clip of five drawings, each a plain colour (frame 0 the paper colour).
// The configuration set holds two flips and binds keys to them and to the flip panel's actions: F5 runs
// "OpenFlipOptions", which opens the flip panel, and F6 "ToggleFlipOptions" closes it; F7 runs a basic flip from
// frame 0, which shows the drawings forwards to the last one and back to the first at 3 frames a second; F8 held
// steps a forward/backward flip forwards while it is held, and its release brings the run back to frame 0. The canvas
// is probed picture after picture while a flip runs, and the colours seen, in order, are the drawings the flip
// showed. F9 held runs a manual flip: the pointer moved right steps forwards by drawing, every 30 units.
// The pictures are kept as test artefacts ("test-artefacts/flip_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "document/layer.h"

namespace nFlipXvfbTests {
namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kFlipColours[5] = {kPaper, 0xc03030, 0x30c030, 0x3030c0, 0xc0c030};
const char kBasicFlip[] = "6a0f4c21-93d7-4e5b-8a10-2b3c4d5e6f01";
const char kForwardAction[] = "6a0f4c21-93d7-4e5b-8a10-2b3c4d5e6f03";
const char kManualFlip[] = "6a0f4c21-93d7-4e5b-8a10-2b3c4d5e6f05";

class FlipXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The drawing the canvas's middle shows (0 to 4), or -1 for anything else.
    int32_t DrawingShown(const cWindowPicture& picture) const {
        const auto [x, y] = At(0.5, 0.5);
        for (int32_t f = 0; f < 5; ++f)
            if (IsWithinStep(picture.At(x, y), kFlipColours[f], 6))
                return f;
        return -1;
    }
    // The drawings seen after those given, each once per run of pictures that show it, until frame 0 has come back
    // after another one or the time is up.
    std::vector<int32_t> WatchDrawings(std::chrono::seconds limit, std::vector<int32_t> seen = {0}) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            const int32_t shown = DrawingShown(Shoot());
            if (shown >= 0 && shown != seen.back())
                seen.push_back(shown);
            if (seen.size() > 1 && seen.back() == 0)
                break;
        }
        return seen;
    }
};

TEST_F(FlipXvfb, TheFlipPanelOpensFromItsActionAndFlipsShowTheDrawingsInOrder) {
    mProject = WriteNewClipProject(mBase + "/drawings.crvp", kClipWidth, kClipHeight, [](cMultiProject* clip) {
        cLayer* layer = clip->mCurrentLayer;
        if (layer == nullptr || (layer->mType != cLayer::kTypeSequence && !layer->ConvertToSequence()))
            return false;
        cRGBABlock image(kClipWidth, kClipHeight);
        for (int32_t frame = 0; frame < 5; ++frame) {
            if (frame > 0 && !layer->InsertEmptyFrame(frame))
                return false;
            const cRGBAPixel pixel = ArgbPixel(0xff000000u | kFlipColours[frame]);
            for (int32_t y = 0; y < kClipHeight; ++y)
                for (int32_t x = 0; x < kClipWidth; ++x)
                    image.At(x, y) = pixel;
            if (layer->SetImage(image, frame, nullptr) != 1)
                return false;
        }
        clip->mCurrentFrame = 0;
        return true;
    });
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(),
                              "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[ToolsReq]\nDisplay=OFF\n"
                              "[Keyboard]\nF5=OpenFlipOptions\nF6=ToggleFlipOptions\nF7=" +
                                  std::string(kBasicFlip) + "\nF8=" + kForwardAction + "\nF9=" + kManualFlip +
                                  "\n"
                                  "[Flips]\nCount=3\n"
                                  "0_FlipType=1\n0_Auid=" +
                                  kBasicFlip +
                                  "\n0_Name=Whole clip\n0_KeysType=0\n0_LimitType=1\n0_FPS=3\n"
                                  "1_FlipType=2\n1_Auid=6a0f4c21-93d7-4e5b-8a10-2b3c4d5e6f02\n1_ForwardAuid=" +
                                  kForwardAction +
                                  "\n1_BackwardAuid=6a0f4c21-93d7-4e5b-8a10-2b3c4d5e6f04\n1_Name=Steps\n"
                                  "1_KeysType=0\n1_LimitType=0\n1_FPS=3\n1_ComeBackToOrigin=1\n"
                                  "2_FlipType=3\n2_Auid=" +
                                  kManualFlip +
                                  "\n2_Name=Roll\n2_KeysType=0\n2_LimitType=1\n2_Step=30\n2_Direction=1\n"
                                  "2_ComeBackToOrigin=1\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    // Held keys stay held: no repeated presses and releases from the server.
    XAutoRepeatOff(mPeer);

    // The flip panel opens over the main window, sized for the basic flip's settings, and closes again.
    MoveTo(1200, 1000);
    const cWindowPicture before = Settled(8);
    PressKey(XK_F5);
    cBox panel;
    cWindowPicture picture;
    ASSERT_TRUE(WaitFor(
        [&] {
            picture = Settled(8);
            panel = Difference(before, picture, 40);
            return panel.Width() > 150 && panel.Height() > 150;
        },
        std::chrono::seconds(30)))
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("flip_xvfb_panel.png"), picture));
    PressKey(XK_F6);
    const int32_t insideX = panel.left + panel.Width() / 2, insideY = panel.top + panel.Height() / 2;
    EXPECT_TRUE(WaitFor([&] { return Near(Settled(8).At(insideX, insideY), before.At(insideX, insideY)); },
                        std::chrono::seconds(30)))
        << run->Err();

    // The basic flip: forwards to the last drawing, back to the first.
    PressKey(XK_F7);
    EXPECT_EQ(WatchDrawings(std::chrono::seconds(30)), (std::vector<int32_t>{0, 1, 2, 3, 4, 3, 2, 1, 0})) << run->Err();
    EXPECT_EQ(AskByHandOver(*run, "cv_projectcurrentframe\nanswer=result\n"), "0");

    // The forward/backward flip steps while its key is held, then comes back.
    const KeyCode f8 = XKeysymToKeycode(mPeer, XK_F8);
    XTestFakeKeyEvent(mPeer, f8, True, 0);
    XFlush(mPeer);
    std::vector<int32_t> seen = {0};
    const auto release = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
    while (std::chrono::steady_clock::now() < release) {
        const int32_t shown = DrawingShown(Shoot());
        if (shown >= 0 && shown != seen.back())
            seen.push_back(shown);
    }
    XTestFakeKeyEvent(mPeer, f8, False, 0);
    XFlush(mPeer);
    seen = WatchDrawings(std::chrono::seconds(30), seen);
    // Up by one drawing at a time to the highest reached, then down by one to the first.
    ASSERT_GE(seen.size(), 5u) << run->Err();
    size_t top = 0;
    while (top + 1 < seen.size() && seen[top + 1] == seen[top] + 1)
        ++top;
    EXPECT_GE(seen[top], 2);
    for (size_t i = top + 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], seen[i - 1] - 1) << i;
    EXPECT_EQ(seen.back(), 0);
    picture = Settled(8);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("flip_xvfb_back.png"), picture));
    EXPECT_EQ(DrawingShown(picture), 0);

    // The manual flip: while its key is held, every 30 units the pointer moves right from where it was step forwards
    // (29 do nothing); the release brings the run back to frame 0.
    const auto [x, y] = At(0.5, 0.5);
    MoveTo(x - 100, y);
    Pause(300);
    const KeyCode f9 = XKeysymToKeycode(mPeer, XK_F9);
    XTestFakeKeyEvent(mPeer, f9, True, 0);
    XFlush(mPeer);
    Pause(500);
    MoveTo(x - 100 + 29, y);
    Pause(600);
    EXPECT_EQ(DrawingShown(Shoot()), 0);
    MoveTo(x - 100 + 61, y); // 61 units from where the key went down: two steps, the remaining unit dropped
    EXPECT_TRUE(WaitFor([&] { return DrawingShown(Shoot()) == 2; }, std::chrono::seconds(10))) << run->Err();
    picture = Settled(8);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("flip_xvfb_manual.png"), picture));
    EXPECT_EQ(DrawingShown(picture), 2);
    XTestFakeKeyEvent(mPeer, f9, False, 0);
    XFlush(mPeer);
    EXPECT_TRUE(WaitFor([&] { return DrawingShown(Shoot()) == 0; }, std::chrono::seconds(10))) << run->Err();
    EXPECT_EQ(AskByHandOver(*run, "cv_projectcurrentframe\nanswer=result\n"), "0");
    XAutoRepeatOn(mPeer);
}

} // namespace
} // namespace nFlipXvfbTests
