// The built program on a real X server records the screen: a window of two known colours is put on the server beside
// the program's own, the diagnostics words "capture start" and then "capture render" (scripts handed to the running
// program) record the root window and render the recording into a new project, whose composed first frame shows the
// two colours where the window stood and the program's window elsewhere. The program's window after the rendering is
// kept as a test artefact ("test-artefacts/screen_capture_xvfb.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace nScreenCaptureXvfbTests {
namespace {

using namespace nCanvasStrokeXvfbTest;

class ScreenCaptureXvfb : public cCanvasStrokeXvfbTest {
protected:
    void TearDown() override {
        if (mPeer != nullptr && mPattern != 0)
            XDestroyWindow(mPeer, mPattern);
        cCanvasStrokeXvfbTest::TearDown();
    }

    // A window without frame at (x, y), its left half red and its right half blue, painted by the server itself.
    void ShowPattern(int32_t x, int32_t y, int32_t width, int32_t height) {
        const int screen = DefaultScreen(mPeer);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0xff0000;
        mPattern = XCreateWindow(mPeer, RootWindow(mPeer, screen), x, y, unsigned(width), unsigned(height), 0,
                                 CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                 &attributes);
        XSetWindowAttributes right{};
        right.background_pixel = 0x0000ff;
        const Window half = XCreateWindow(mPeer, mPattern, width / 2, 0, unsigned(width - width / 2), unsigned(height),
                                          0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &right);
        XMapWindow(mPeer, half);
        XMapRaised(mPeer, mPattern);
        XSync(mPeer, False);
    }

    // The composed pixel of the current clip at (x, y) as 0xRRGGBB.
    uint32_t ShownAt(const cProgramRun& run, int32_t x, int32_t y) {
        std::istringstream in(AskByHandOver(
            run, "cv_getpixeldisplay " + std::to_string(x) + " " + std::to_string(y) + "\nanswer=result\n"));
        uint32_t r = 0, g = 0, b = 0;
        if (!(in >> r >> g >> b))
            return 0xffffffff;
        return (r << 16) | (g << 8) | b;
    }

    Window mPattern = 0;
};

TEST_F(ScreenCaptureXvfb, TheScreenIsRecordedAndRenderedIntoANewProject) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[ToolsReq]\nDisplay=OFF\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    ShowPattern(1040, 300, 160, 80);
    // The pointer rests far from the window, so that its lines on the pointer layer miss it.
    MoveTo(20, 1000);
    TakeInput(std::chrono::milliseconds(300));
    const std::string before = AskByHandOver(*run, "cv_clipcurrentid\nanswer=result\n");
    EXPECT_EQ(AskByHandOver(*run, "cv_magicnumber \"capture fps 10\"\ncv_magicnumber \"capture start\"\n"
                                  "answer=\"started\"\n"),
              "started");
    TakeInput(std::chrono::milliseconds(800));
    EXPECT_EQ(AskByHandOver(*run, "cv_magicnumber \"capture render\"\nanswer=\"rendered\"\n"), "rendered");
    ASSERT_TRUE(WaitFor([&] { return AskByHandOver(*run, "cv_clipcurrentid\nanswer=result\n") != before; },
                        std::chrono::seconds(30)))
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("screen_capture_xvfb.png"), Settled(8)));

    // The new project has the screen's size; its first frame holds the window's two colours where it stood.
    EXPECT_EQ(AskByHandOver(*run, "cv_layerimage 0\ncv_getpixeldisplay 1279 0\nanswer=\"inside\"\n"), "inside");
    EXPECT_EQ(ShownAt(*run, 1060, 320), 0xff0000u);
    EXPECT_EQ(ShownAt(*run, 1180, 360), 0x0000ffu);
    // Beside it, the program's own window: neither of the two colours.
    const uint32_t beside = ShownAt(*run, 1000, 320);
    EXPECT_NE(beside, 0xff0000u);
    EXPECT_NE(beside, 0x0000ffu);
    EXPECT_NE(beside, 0xffffffffu);
}

// After Ctrl+Z the key bar names the shortcut and its action, not the bare release of the keys ("[keyUp] -"): the
// white text reaches far enough left on the bar only for the longer text.
TEST_F(ScreenCaptureXvfb, TheKeyBarNamesTheShortcutLastPressed) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[ToolsReq]\nDisplay=OFF\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    MoveTo(20, 300);
    PressKeyWith(XK_Control_L, XK_z);
    TakeInput(std::chrono::milliseconds(300));
    const std::string before = AskByHandOver(*run, "cv_clipcurrentid\nanswer=result\n");
    EXPECT_EQ(AskByHandOver(*run, "cv_magicnumber \"capture fps 10\"\ncv_magicnumber \"capture start\"\n"
                                  "answer=\"started\"\n"),
              "started");
    TakeInput(std::chrono::milliseconds(500));
    EXPECT_EQ(AskByHandOver(*run, "cv_magicnumber \"capture render\"\nanswer=\"rendered\"\n"), "rendered");
    ASSERT_TRUE(WaitFor([&] { return AskByHandOver(*run, "cv_clipcurrentid\nanswer=result\n") != before; },
                        std::chrono::seconds(30)))
        << run->Err();

    // The text ends 20 pixels from the right; "[keyUp] -" starts right of x = 1100, the shortcut's text left of it.
    std::string probe = "out=\"\"\n";
    for (int32_t y = 960; y < 1024; y += 2)
        for (int32_t x = 1000; x < 1100; x += 2)
            probe += "cv_getpixeldisplay " + std::to_string(x) + " " + std::to_string(y) + "\nout=out\" \"result\n";
    const std::string answer = AskByHandOver(*run, probe + "answer=out\n");
    std::istringstream in(answer);
    int32_t white = 0, read = 0;
    for (uint32_t r = 0, g = 0, b = 0, a = 0; in >> r >> g >> b >> a; ++read)
        white += r >= 250 && g >= 250 && b >= 250 ? 1 : 0;
    EXPECT_EQ(read, 32 * 50);
    EXPECT_GT(white, 20);
}


} // namespace
} // namespace nScreenCaptureXvfbTests
