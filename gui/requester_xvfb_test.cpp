// A requester on a real X server: its frame, title bar, window buttons and a few gadgets reach the window exactly as
// on the headless screen. The picture is kept as a test artefact ("test-artefacts/requester_xvfb.ppm" in the build
// tree) and checked by pixel probes.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "formats/deep_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/gadget_list.h"
#include "gui/gadget_painter.h"
#include "gui/icon_theme.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "platform/display_headless.h"
#include "platform/display_x11.h"
#include "platform/testing/x11_expose_wait.h"
#include "platform/testing/xvfb_server.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"

namespace {

// Gives the same answer, 1, to every call and ignores its arguments, so the requester's creation
// and drawing depend on no state of the test.
int64_t Accept(cAIRequester*, uint32_t, void*) {
    return 1;
}

// Where the probes look, taken from the laid-out requester.
struct cProbePoints {
    int32_t desktopX = 0, desktopY = 0;
    int32_t cornerX = 0, cornerY = 0;
    int32_t titleX = 0, titleY = 0;
    uint32_t titleColor = 0; // the title bar's gradient at that point
    // Both corners are inclusive: the icon check walks from closeX1 to closeX2 with both ends
    // counted. Left at zero they cover the single pixel (0,0), which is too few colours to pass
    // that check.
    int32_t closeX1 = 0, closeY1 = 0, closeX2 = 0, closeY2 = 0;
    int32_t buttonX = 0, buttonY = 0;
    int32_t fieldX = 0, fieldY = 0;
};

// The test requester: a sizable, collapsible window with a maximise button, an action button, a text field, a
// check box and a separator, drawn on the screen over the desktop.
cProbePoints DrawTestRequester(cDisplayRecord* display) {
    cProbePoints points;
    UncoverArea(nullptr, 0, 0, display->width, display->height);
    const uint32_t flags =
        cAIRequester::kCreateSizable | cAIRequester::kCreateMaximiseGadget | cAIRequester::kCreateCollapsible;
    cAIRequester* r = CreateRequesterEx(260, 150, 40, 60, flags, u"Test requester", Accept, 0, 0);
    // Without a requester all points stay zero and the caller's probes read the window's top left
    // pixel.
    if (r == nullptr)
        return points;
    // Gadget positions are relative to the requester, not the window. The gadgets start from its
    // inner corner to stay clear of the frame and title bar, and the probes below add mX and mY to
    // get window positions.
    const int32_t left = r->mInnerLeft, top = r->mInnerTop;

    cAIButton* button = NewGadget(r, 1);
    button->mX1 = left + 10, button->mY1 = top + 10, button->mX2 = left + 89, button->mY2 = top + 29;
    button->mFlags = cAIButton::kStandardButton | cAIButton::kActionClass;
    button->mLabelFlags = cAIButton::kLabelCentred;
    button->SetLabel(u"Apply");

    cAIButton* field = NewStringGadget(r, 2, left + 10, top + 40, 160, 0, u"Some text");
    cAIButton* check = NewGadget(r, 3);
    check->mX1 = left + 110, check->mY1 = top + 10, check->mX2 = left + 130, check->mY2 = top + 26;
    StyleAsCheckBox(check);
    check->Select();
    cAIButton* line = NewGadget(r, 4);
    line->mX1 = left + 10, line->mY1 = top + 80, line->mX2 = left + 240, line->mY2 = top + 81;
    StyleAsHorizontalSeparator(line);
    // The gadgets' places, label, styles and check mark are set before this call, so that it
    // paints their final state.
    r->DrawGadgets();

    points.desktopX = 20, points.desktopY = 20;
    points.cornerX = r->mX, points.cornerY = r->mY;
    const cAIButton* title = cAIRequester::FindGadget(r, cAIRequester::kTitleGadget);
    const cAIButton* close = cAIRequester::FindGadget(r, cAIRequester::kCloseGadget);
    // The expected title colour is read from the bar's own image, so the probe needs no knowledge
    // of how the gradient is made. Both sides must name the same pixel: column 2, one row above
    // mY2. With mY1 = 4 and mY2 = 23 the probe is at requester row 22, which is image row 22 - 4 =
    // 18, the same as 23 - 4 - 1.
    if (title != nullptr && title->mImage != nullptr) {
        points.titleX = r->mX + title->mX1 + 2;
        points.titleY = r->mY + title->mY2 - 1;
        points.titleColor =
            0xff000000u |
            (*reinterpret_cast<const uint32_t*>(&title->mImage->At(2, title->mY2 - title->mY1 - 1)) & 0xffffffu);
    }
    if (close != nullptr) {
        points.closeX1 = r->mX + close->mX1, points.closeY1 = r->mY + close->mY1;
        points.closeX2 = r->mX + close->mX2, points.closeY2 = r->mY + close->mY2;
    }
    // Four pixels in from the left edge, at half height, the probe meets the button's face and not
    // the centred label. For rows top + 10 to top + 29 the middle comes out as top + 20.
    points.buttonX = r->mX + button->mX1 + 4, points.buttonY = r->mY + (button->mY1 + button->mY2 + 1) / 2;
    // Probes near the right end, away from the short text, so that the field's background is what
    // is read.
    if (field != nullptr)
        points.fieldX = r->mX + field->mX2 - 3, points.fieldY = r->mY + (field->mY1 + field->mY2) / 2;
    return points;
}

// The headless screen after the same drawing, as 0xRRGGBB.
std::vector<uint32_t> HeadlessPicture(int32_t width, int32_t height) {
    nPlatform::cHeadlessOptions options;
    auto owned = std::make_unique<nPlatform::cHeadlessDisplay>(options);
    // The backend's ownership moves to SetDisplayBackend, so this plain pointer is kept for
    // reading the pixels and is used only while the backend is installed.
    nPlatform::cHeadlessDisplay* headless = owned.get();
    SetDisplayBackend(std::move(owned));
    cDisplayRecord* display = CreateMainWindow();
    std::vector<uint32_t> values;
    if (display != nullptr && DisplayResized(display) == 1) {
        DrawTestRequester(display);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                values.push_back(headless->GetScreenValue(x, y) & 0xffffffu);
    }
    // Deleting a requester has to take it out of the registry, since the count is what ends this
    // loop. It runs while the window and backend still exist.
    while (GetRequesterRegistry().Count() > 0)
        delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
    DestroyMainWindow(display);
    SetDisplayBackend(nullptr);
    return values;
}

// Writes the picture as a binary PPM.
bool WritePicture(const std::filesystem::path& path, const std::vector<uint32_t>& pixels, int32_t width,
                  int32_t height) {
    // Creates missing parent folders too, and throws if that fails; a file that can't be opened
    // gives false instead.
    std::filesystem::create_directories(path.parent_path());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (const uint32_t pixel : pixels) {
        // PPM wants red, green, blue in that order, whatever the machine's byte order: 0x336699 is
        // written as 33 66 99.
        const unsigned char rgb[3] = {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)};
        std::fwrite(rgb, 1, 3, file);
    }
    return std::fclose(file) == 0;
}

class RequesterXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(CORVANA_RUNTIME_DIR), Wide(mBase + "/root"));
        // The user-changeable scheme is shared by the whole process, so it is saved here and put
        // back in TearDown. The defaults make the colours looked up by the probes predictable.
        mSavedScheme = GetColorScheme();
        GetColorScheme() = cColorScheme();
        // The loader is installed before the theme is chosen, so that it is in place for any icon
        // the theme needs.
        SetIconFileLoader(&LoadDeepImageFile);
        SetIconTheme(GetColorScheme().mIconSet);
        // The gadget sizes and probe offsets are plain pixel counts that hold at scale 1.
        SetUiScale(1);
    }
    void TearDown() override {
        FreeIconThemes();
        SetIconFileLoader(nullptr);
        SetThemeIconLoader(nullptr);
        GetColorScheme() = mSavedScheme;
        cConfigManager::Destroy();
    }

    // The order of these members matters: mBase takes its path from mFolder, and mConfigHome
    // builds on mBase. The environment variable is set at construction, hence before SetUp
    // initialises the configuration.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    cColorScheme mSavedScheme;
};

TEST_F(RequesterXvfbTest, FrameTitleButtonsAndGadgetsReachTheWindow) {
    cXvfbServer server;
    if (!server.Start("1024x768x24"))
        GTEST_SKIP() << "Xvfb is not available";
    std::unique_ptr<nPlatform::cX11Display> x11 = nPlatform::cX11Display::Open(server.DisplayName().c_str());
    ASSERT_TRUE(x11);
    nPlatform::cX11Display* backend = x11.get();
    SetDisplayBackend(std::move(x11));
    cDisplayRecord* display = CreateMainWindow();
    ASSERT_NE(display, nullptr);
    backend->Show();
    // An X server drops drawing to a window that is not yet mapped, so nothing may be drawn before
    // the exposure arrives.
    ASSERT_TRUE(WaitForExposure(backend));
    ASSERT_EQ(DisplayResized(display), 1);
    // The size is copied because the display record is destroyed before the checks use it.
    const int32_t width = display->width, height = display->height;
    const cProbePoints points = DrawTestRequester(display);
    backend->Flush();

    // Reads the window back over a second connection, so the pixels come from the server and not
    // from anything the backend holds on its own side.
    Display* peer = XOpenDisplay(server.DisplayName().c_str());
    ASSERT_NE(peer, nullptr);
    XSync(peer, False);
    // XGetImage needs the window to be viewable and the rectangle to lie within the screen,
    // otherwise the server answers with an error.
    XImage* image =
        XGetImage(peer, Window(backend->GetWindowId()), 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    std::vector<uint32_t> shown;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            shown.push_back(uint32_t(XGetPixel(image, x, y)) & 0xffffffu);
    XDestroyImage(image);
    XCloseDisplay(peer);
    while (GetRequesterRegistry().Count() > 0)
        delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
    DestroyMainWindow(display);
    SetDisplayBackend(nullptr);

    // Written ahead of the probes, so the picture is there to look at when one of them fails.
    const std::filesystem::path artefact =
        std::filesystem::path(CORVANA_RUNTIME_DIR).parent_path() / "test-artefacts" / "requester_xvfb.ppm";
    EXPECT_TRUE(WritePicture(artefact, shown, width, height));
    // Pixels are stored row by row: at a width of 640, point (20,20) is element 20 * 640 + 20 =
    // 12820.
    auto at = [&](int32_t x, int32_t y) { return shown[size_t(y) * size_t(width) + size_t(x)]; };
    auto rgb = [](uint32_t argb) { return argb & 0xffffffu; };
    const cColorScheme& scheme = GetColorScheme();

    EXPECT_EQ(at(points.desktopX, points.desktopY), rgb(scheme.GetColor(1))) << "desktop";
    EXPECT_EQ(at(points.cornerX, points.cornerY), rgb(scheme.GetColor(7))) << "frame outline";
    EXPECT_EQ(at(points.titleX, points.titleY), rgb(points.titleColor)) << "title bar";
    EXPECT_EQ(at(points.buttonX, points.buttonY), rgb(scheme.GetColor(25))) << "action button face";
    EXPECT_EQ(at(points.fieldX, points.fieldY), rgb(scheme.GetColor(20))) << "text field";
    // The close button shows its icon: ink of another colour than the title bar under it.
    std::set<uint32_t> closeColors;
    for (int32_t y = points.closeY1; y <= points.closeY2; ++y)
        for (int32_t x = points.closeX1; x <= points.closeX2; ++x)
            closeColors.insert(at(x, y));
    EXPECT_GT(closeColors.size(), 2u) << "close button icon";
    // The title text is drawn: the title bar holds more colours than its gradient alone.
    std::set<uint32_t> titleColors;
    // Stops short of the close button so that its icon adds no colours to the count.
    for (int32_t x = points.titleX; x < points.closeX1; ++x)
        for (int32_t y = points.closeY1; y <= points.closeY2; ++y)
            titleColors.insert(at(x, y));
    EXPECT_GT(titleColors.size(), 4u) << "title text";

    // The same drawing on the headless screen gives the same picture.
    const std::vector<uint32_t> expected = HeadlessPicture(width, height);
    // Stops the test on a size difference, which includes the empty picture of a failed headless
    // setup, before the loop indexes both.
    ASSERT_EQ(expected.size(), shown.size());
    int32_t mismatches = 0;
    // Ends after five differing pixels, so a wholly different picture does not flood the log.
    for (size_t i = 0; i < shown.size() && mismatches < 5; ++i)
        if (shown[i] != expected[i]) {
            // Turns the index back into a position: 12820 at a width of 640 gives 20,20. std::hex
            // comes after the coordinates, so these stay decimal and only the colours are
            // hexadecimal.
            ADD_FAILURE() << "pixel " << i % size_t(width) << "," << i / size_t(width) << ": " << std::hex << shown[i]
                          << " not " << expected[i];
            ++mismatches;
        }
}

} // namespace
