// The built program on a real X server: the info bar lies along the bottom of its window, and its pointer readout
// follows the pointer that XTest moves over the window. The window's picture is kept as a test artefact
// ("test-artefacts/info_bar_xvfb.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "config/localisation.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/requester.h"
#include "mainwindow/status_bar.h"
#include "platform/display_headless.h"
#include "platform/testing/xvfb_server.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"

namespace {

using namespace nProgramRunTest;

// The program's window: the largest mapped top-level window, its place on the screen and its pixels (0xRRGGBB).
// A picture of the program's window, with the last row the program draws (a maximised window draws one row less
// than it has).
struct cShot : nWindowPicture::cWindowPicture {
    int32_t bottom = 0;
};

cShot TakeShot(Display* peer) {
    cShot shot;
    static_cast<nWindowPicture::cWindowPicture&>(shot) = nWindowPicture::ReadProgramWindow(peer);
    return shot;
}

// The pointer readout: the first gadget of the info bar, 100 x 17 units from 6 x 5 units inside its one-pixel frame
// (interface scale 1).
struct cReadout {
    std::vector<uint32_t> pixels;
    // Columns holding a pixel of another colour than the readout's background (its top-left pixel).
    int32_t inkLeft = -1;
    int32_t inkRight = -1;

    bool operator==(const cReadout& other) const { return pixels == other.pixels; }
};

constexpr int32_t kBarHeight = 26 + 2;

// The colour readout: the second gadget, 150 units wide, 3 units right of the first.
constexpr int32_t kCursorLeft = 6;
constexpr int32_t kCursorWidth = 100;
constexpr int32_t kColorLeft = kCursorLeft + kCursorWidth + 3;
constexpr int32_t kColorWidth = 150;

cReadout Readout(const cShot& shot, int32_t gadgetLeft = kCursorLeft, int32_t gadgetWidth = kCursorWidth) {
    cReadout readout;
    const int32_t top = shot.bottom - kBarHeight + 1 + 1 + 5;
    const int32_t left = 1 + gadgetLeft;
    const uint32_t background = shot.At(left, top);
    for (int32_t y = top; y < top + 17; ++y) {
        for (int32_t x = left; x < left + gadgetWidth; ++x) {
            const uint32_t pixel = shot.At(x, y);
            readout.pixels.push_back(pixel);
            if (pixel != background) {
                if (readout.inkLeft < 0 || x - left < readout.inkLeft)
                    readout.inkLeft = x - left;
                readout.inkRight = std::max(readout.inkRight, x - left);
            }
        }
    }
    return readout;
}

// The text of an identifier in the installed English texts ("\\n" read as a line feed).
std::string InstalledText(const std::string& id) {
    const std::string file = ReadTestFile(std::string(CORVANA_RUNTIME_DIR) + "/data/english.corvana.loc");
    const size_t line = file.find("\n$" + id + " \"");
    if (line == std::string::npos)
        return std::string();
    const size_t start = line + id.size() + 4;
    std::string text = file.substr(start, file.find('"', start) - start);
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at))
        text.replace(at, 2, "\n");
    return text;
}

// A readout gadget as the info bar draws it once `show` has given it its value, on the headless screen of this process
// with the program's interface font and colour scheme.
cReadout HeadlessGadget(int32_t id, const std::function<void(cStatusBar*)>& show) {
    cReadout readout;
    for (const char* id : {"30", "31", "1010", "1011", "1012", "1017"}) {
        const std::string text = InstalledText(id);
        SetLocalizedText(nullptr, uint32_t(std::stoul(id)), text.c_str(), 0, Wide(text));
    }
    ReleaseTextRenderer();
    const cColorScheme saved = GetColorScheme();
    GetColorScheme() = cColorScheme();
    SetUiScale(1);
    auto owned = std::make_unique<nPlatform::cHeadlessDisplay>(nPlatform::cHeadlessOptions());
    nPlatform::cHeadlessDisplay* headless = owned.get();
    SetDisplayBackend(std::move(owned));
    cDisplayRecord* display = CreateMainWindow();
    if (display != nullptr && DisplayResized(display) == 1) {
        cStatusBar::Open();
        cStatusBar* bar = GetStatusBar();
        if (cAIRequester* window = bar->GetWindow(); window != nullptr) {
            show(bar);
            const cAIButton* gadget = cAIRequester::FindGadget(window, id);
            for (int32_t py = gadget->mY1; py <= gadget->mY2; ++py)
                for (int32_t px = gadget->mX1; px <= gadget->mX2; ++px)
                    readout.pixels.push_back(headless->GetScreenValue(window->mX + px, window->mY + py) & 0xFFFFFFu);
        }
    }
    DeleteStatusBar();
    while (GetRequesterRegistry().Count() > 0)
        delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
    DestroyMainWindow(display);
    SetDisplayBackend(nullptr);
    ReleaseTextRenderer();
    FreeAllLocalizedTextTables();
    GetColorScheme() = saved;
    return readout;
}

// The pointer readout showing a position, and the colour readout showing a colour (0xAARRGGBB).
cReadout HeadlessReadout(double x, double y) {
    return HeadlessGadget(nStatusBar::kGadgetCursor, [&](cStatusBar* bar) { bar->SetCursorPosition(x, y); });
}

cReadout HeadlessColorReadout(uint32_t colour) {
    return HeadlessGadget(nStatusBar::kGadgetColor, [&](cStatusBar* bar) { bar->SetColor(colour); });
}

class ProgramInfoBar : public nXvfbProgramTest::cXvfbProgramTest {
protected:
    // Moves the pointer to a point of the program's window and waits until the readout shows something other than
    // `before` and stays the same over two looks; that picture of the readout, and the window's.
    bool MoveAndRead(Display* peer, const cShot& window, int32_t x, int32_t y, const cReadout& before, cReadout& after,
                     cShot& shot) {
        XTestFakeMotionEvent(peer, DefaultScreen(peer), window.x + x, window.y + y, CurrentTime);
        XSync(peer, False);
        cReadout last;
        return WaitFor(
            [&] {
                shot = TakeShot(peer);
                if (shot.window != window.window || shot.height != window.height)
                    return false;
                shot.bottom = window.bottom;
                const cReadout now = Readout(shot);
                const bool settled = now == last && !(now == before);
                last = now;
                after = now;
                return settled;
            },
            kPatience);
    }
};

TEST_F(ProgramInfoBar, ThePointerReadoutFollowsThePointer) {
    cXvfbServer server;
    if (!server.Start("1280x1024x24"))
        GTEST_SKIP() << "Xvfb is not available";
    auto run = Start({mProgram}, DisplayEnvironment(server.DisplayName()));
    Display* peer = XOpenDisplay(server.DisplayName().c_str());
    ASSERT_NE(peer, nullptr);
    struct cCloser {
        Display* peer;
        ~cCloser() { XCloseDisplay(peer); }
    } closer{peer};

    // The window shows the desktop above a band along its bottom edge: the info bar's frame.
    const cColorScheme scheme;
    const uint32_t desktop = scheme.GetColor(1) & 0xFFFFFFu;
    const uint32_t outline = scheme.GetColor(7) & 0xFFFFFFu;
    cShot window;
    const bool shown = WaitFor(
        [&] {
            window = TakeShot(peer);
            if (window.window == 0)
                return false;
            window.bottom = window.height - 1;
            if (window.At(window.width / 2, window.bottom) != outline)
                --window.bottom;
            const int32_t top = window.bottom - kBarHeight + 1;
            // The maximised project window shows the new document's white paper in the middle, and reaches down to
            // the band: its frame's outline lies right above the band's top row, its inside shows the desktop's colour
            // (at the bottom of its transport strip, in the gap between the mark-in field, 88 wide from the inner
            // left edge, and the small timeline, 3 further on).
            constexpr int32_t kGapX = 1 + 88 + 1;
            return window.At(window.width / 2, window.height / 2) == 0xffffffu && window.At(kGapX, top - 2) == desktop &&
                   window.At(window.width / 2, top - 1) == outline &&
                   window.At(window.width / 2, top) == outline && window.At(0, window.bottom) == outline &&
                   window.At(window.width - 1, top) == outline;
        },
        kPatience);
    if (!shown && window.window != 0)
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("info_bar_xvfb.png"), window);
    ASSERT_TRUE(shown) << "window " << window.width << "x" << window.height << "\nerr: " << run->Err();
    const cReadout empty = Readout(window);

    // Over the strip and over the colour panel beside the canvas, the pointer's position in window pixels.
    cReadout near;
    cReadout far;
    cReadout again;
    cShot shot;
    ASSERT_TRUE(MoveAndRead(peer, window, 5, 6, empty, near, shot)) << run->Err();
    ASSERT_TRUE(MoveAndRead(peer, window, 150, 600, near, far, shot)) << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("info_bar_xvfb.png"), shot));
    // "X:150  Y:600" is drawn wider than "X:5  Y:6", both centred in the readout.
    ASSERT_GE(near.inkLeft, 0);
    ASSERT_GE(far.inkLeft, 0);
    EXPECT_GT(far.inkRight - far.inkLeft, near.inkRight - near.inkLeft + 8);
    EXPECT_LT(far.inkLeft, near.inkLeft);
    EXPECT_GT(far.inkRight, near.inkRight);
    // Back at the first point the readout is drawn exactly as it was there.
    ASSERT_TRUE(MoveAndRead(peer, window, 5, 6, far, again, shot)) << run->Err();
    EXPECT_TRUE(again == near);
    // What the program drew is the readout of those positions, pixel for pixel.
    EXPECT_TRUE(HeadlessReadout(5, 6).pixels == near.pixels) << "X:5  Y:6";
    EXPECT_TRUE(HeadlessReadout(150, 600).pixels == far.pixels) << "X:150  Y:600";
    EXPECT_FALSE(HeadlessReadout(150, 601).pixels == far.pixels) << "the comparison tells the numbers apart";

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace

namespace {

class ProgramInfoBarOverCanvas : public nCanvasStrokeXvfbTest::cCanvasStrokeXvfbTest {
protected:
    // The program's window with the row its info bar ends on.
    cShot Shot() const {
        cShot shot = TakeShot(mPeer);
        const uint32_t outline = cColorScheme().GetColor(7) & 0xFFFFFFu;
        shot.bottom = shot.height - 1;
        if (shot.height > 0 && shot.At(shot.width / 2, shot.bottom) != outline)
            --shot.bottom;
        return shot;
    }
};

} // namespace

// Over the canvas the readouts show the picture: the pixel of the clip under the pointer, and the paper's colour
// there, not that of the brush preview the pointer carries.
TEST_F(ProgramInfoBarOverCanvas, TheReadoutsShowThePicturesPixelAndColour) {
    using nCanvasStrokeXvfbTest::kClipHeight;
    using nCanvasStrokeXvfbTest::kClipWidth;
    using nCanvasStrokeXvfbTest::kPaper;
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[ToolsReq]\nDisplay=OFF\n"));
    auto run = StartOnPaper({"cmd=cv_setapen 200 30 40"});
    if (!Going())
        return;
    const int32_t clipX = 100;
    const int32_t clipY = 50;
    const auto [x, y] = At((clipX + 0.5) / kClipWidth, (clipY + 0.5) / kClipHeight);
    const cReadout position = HeadlessReadout(clipX, clipY);
    const cReadout colour = HeadlessColorReadout(0xff000000u | kPaper);
    cShot shot;
    const bool shown = WaitFor(
        [&, x = x, y = y] {
            MoveTo(x, y);
            shot = Shot();
            return Readout(shot) == position && Readout(shot, kColorLeft, kColorWidth) == colour;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("info_bar_canvas_xvfb.png"), shot));
    EXPECT_TRUE(shown) << "err: " << run->Err();
    EXPECT_TRUE(Readout(shot) == position) << "X:" << clipX << "  Y:" << clipY;
    EXPECT_TRUE(Readout(shot, kColorLeft, kColorWidth) == colour) << "the paper's colour";
    // The brush preview lies under the pointer all the while.
    EXPECT_NE(shot.At(x, y), kPaper);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}
