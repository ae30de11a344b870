// The screen output on a real X server: the same drawing shows the same pixels in an Xvfb window, read back with
// XGetImage, as on the headless screen, at depths 24, 16 and 8.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "image/rgba_block.h"
#include "platform/display_headless.h"
#include "platform/display_x11.h"
#include "platform/testing/x11_expose_wait.h"
#include "platform/testing/xvfb_server.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"

namespace {

// Draws a blit, fills, lines and a focus rectangle on the main window's display.
void DrawScene(cDisplayRecord* display) {
    cRGBABlock image(96, 80);
    // Red passes 255 towards the lower right corner and wraps: x = 95, y = 79 gives 269, stored as
    // 13.
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 96; ++x)
            image.At(x, y) = {uint8_t(x * 2 + y), uint8_t(y * 3), uint8_t(255 - x * 2), 255};
    // The picture starts 5 pixels left of the window, so clipping at that edge is compared too.
    BlitImage(&image, 0, 0, display, -5, 10, 96, 80);
    FillScreenRect(display, 120, 30, 100, 60, {40, 200, 90, 255});
    FillScreenRect(display, 330, 400, 400, 500, {255, 255, 255, 255});
    // Line i runs i pixels right and i down: i = 0 starts and ends on one point, i = 69 goes from
    // 150,169 to 219,238.
    for (int32_t i = 0; i < 70; ++i)
        AddScreenLine(display, 150, 100 + i, 150 + i, 100 + 2 * i,
                      i < 35 ? cRGBAPixel{0, 0, 255, 255} : cRGBAPixel{255, 128, 0, 255});
    FlushScreenLines(display);
    // The rectangle lies over the blitted picture, so it is compared on changing colours, not on a
    // flat one.
    DrawScreenFocusRect(display, 2, 12, 60, 50);
}

// The screen values of the headless screen after the scene: 0xRRGGBB, 5-6-5 or the palette index.
std::vector<uint32_t> HeadlessScene(int32_t depth, int32_t width, int32_t height) {
    nPlatform::cHeadlessOptions options;
    options.depth = depth;
    auto owned = std::make_unique<nPlatform::cHeadlessDisplay>(options);
    // Ownership moves to SetDisplayBackend on the next line; this pointer is for reading pixels
    // while that backend is installed.
    nPlatform::cHeadlessDisplay* headless = owned.get();
    SetDisplayBackend(std::move(owned));
    cDisplayRecord* display = CreateMainWindow();
    // Filled row by row, so pixel x,y is at y * width + x. It stays empty when the window cannot
    // be set up, and the caller's size check then fails.
    std::vector<uint32_t> values;
    if (display && DisplayResized(display)) {
        DrawScene(display);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                values.push_back(headless->GetScreenValue(x, y));
    }
    DestroyMainWindow(display);
    SetDisplayBackend(nullptr);
    return values;
}

TEST(ScreenOutputXvfb, SameSceneGivesTheSamePixelsAsTheHeadlessScreen) {
    for (const int32_t depth : {24, 16, 8}) {
        SCOPED_TRACE(depth);
        cXvfbServer server;
        // The screen depth is fixed when a server starts, so each pass has its own. A failed start
        // skips the whole test, later depths included.
        if (!server.Start("1280x1024x" + std::to_string(depth)))
            GTEST_SKIP() << "Xvfb is not available";
        std::unique_ptr<nPlatform::cX11Display> x11 = nPlatform::cX11Display::Open(server.DisplayName().c_str());
        ASSERT_TRUE(x11);
        nPlatform::cX11Display* backend = x11.get();
        SetDisplayBackend(std::move(x11));
        cDisplayRecord* display = CreateMainWindow();
        ASSERT_NE(display, nullptr);
        backend->Show();
        // X drops what is drawn into a window that is not yet viewable, so the scene has to wait
        // for the exposure.
        ASSERT_TRUE(WaitForExposure(backend));
        ASSERT_EQ(DisplayResized(display), 1);
        ASSERT_EQ(display->depth, depth);
        DrawScene(display);
        // The pixels are read over a second connection, which cannot see requests still buffered
        // in this one.
        backend->Flush();

        // Copied because both are needed after the window is destroyed.
        const int32_t width = display->width, height = display->height;
        Display* peer = XOpenDisplay(server.DisplayName().c_str());
        ASSERT_NE(peer, nullptr);
        XSync(peer, False);
        XImage* image = XGetImage(peer, Window(backend->GetWindowId()), 0, 0, unsigned(width), unsigned(height),
                                  AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        std::vector<uint32_t> shown;
        // The same row order as HeadlessScene. At depth 24 the mask keeps the colour bits alone;
        // other depths pass unchanged.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                shown.push_back(uint32_t(XGetPixel(image, x, y)) & (depth == 24 ? 0xFFFFFFu : 0xFFFFFFFFu));
        XDestroyImage(image);
        XCloseDisplay(peer);
        DestroyMainWindow(display);
        SetDisplayBackend(nullptr);

        const std::vector<uint32_t> expected = HeadlessScene(depth, width, height);
        ASSERT_EQ(expected.size(), shown.size());
        // Two blank screens would match as well, so the scene must really have been drawn.
        EXPECT_GT(std::set<uint32_t>(shown.begin(), shown.end()).size(), 50u) << "the scene shows many colours";
        int32_t mismatches = 0;
        // Stops after five differences. The index is turned back into a position: at width 640, i
        // = 1285 is pixel 5,2.
        for (size_t i = 0; i < shown.size() && mismatches < 5; ++i)
            if (shown[i] != expected[i]) {
                ADD_FAILURE() << "pixel " << i % size_t(width) << "," << i / size_t(width) << ": " << shown[i]
                              << " not " << expected[i];
                ++mismatches;
            }
    }
}

} // namespace
