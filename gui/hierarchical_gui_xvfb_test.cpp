// A panel of nested lines in a requester on a real X server: a click (XTest) on a closed folder's disclosure button
// goes through the requester's modal run to the folder, which opens; the panel is built again and the folder's
// lines appear below it. No panel of the program is built on the line framework yet, so a small host requester
// stands in for one. The pictures before and after are kept as test artefacts ("test-artefacts/tree_before.ppm",
// "tree_after.ppm" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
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
#include "gui/icon_theme.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/internal/hierarchical_gui_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "platform/display_x11.h"
#include "platform/testing/x11_expose_wait.h"
#include "platform/testing/xvfb_server.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"

namespace {

using namespace nTreeTestPanel;

cRoot* gXvfbRoot = nullptr;
cAIRequester* gXvfbHost = nullptr;
std::chrono::steady_clock::time_point gXvfbDeadline;

// The host's callback: every event is offered to the panel; once the panel was built again the run ends.
int64_t TreeHostCallback(cAIRequester* requester, uint32_t code, void* data) {
    if (gXvfbRoot == nullptr)
        return 0;
    const int32_t builds = gXvfbRoot->Builds();
    const int32_t taken = gXvfbRoot->HandleEvent(requester, code, data);
    if (gXvfbRoot->Builds() != builds)
        cAIRequester::EndModal(requester);
    return taken;
}

// A run that never gets its click fails the test instead of hanging it.
void TreeHostWatchdog(void*) {
    if (gXvfbHost != nullptr && std::chrono::steady_clock::now() > gXvfbDeadline && IsRequesterValid(gXvfbHost))
        cAIRequester::EndModal(gXvfbHost);
}

// The window's picture as 0xRRGGBB, read through a second connection.
std::vector<uint32_t> Grab(Display* peer, unsigned long window, int32_t width, int32_t height) {
    std::vector<uint32_t> pixels;
    XSync(peer, False);
    XImage* image = XGetImage(peer, ::Window(window), 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xffffffu);
    XDestroyImage(image);
    return pixels;
}

bool WriteTreePicture(const std::filesystem::path& path, const std::vector<uint32_t>& pixels, int32_t width,
                      int32_t height) {
    std::filesystem::create_directories(path.parent_path());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (const uint32_t pixel : pixels) {
        const unsigned char rgb[3] = {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)};
        std::fwrite(rgb, 1, 3, file);
    }
    return std::fclose(file) == 0;
}

class HierarchicalGuiXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(CORVANA_RUNTIME_DIR), Wide(mBase + "/root"));
        mSavedScheme = GetColorScheme();
        GetColorScheme() = cColorScheme();
        SetIconFileLoader(&LoadDeepImageFile);
        SetIconTheme(GetColorScheme().mIconSet);
        SetUiScale(1);
        ResetToolkitSeams();
        ResetInputState();
        ResetInputQueue();
    }
    void TearDown() override {
        gXvfbRoot = nullptr;
        gXvfbHost = nullptr;
        ResetInputQueue();
        ResetInputState();
        FreeIconThemes();
        SetIconFileLoader(nullptr);
        SetThemeIconLoader(nullptr);
        GetColorScheme() = mSavedScheme;
        cConfigManager::Destroy();
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    cColorScheme mSavedScheme;
};

TEST_F(HierarchicalGuiXvfbTest, AClickOnAClosedFolderOpensItAndItsLinesAppear) {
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
    ASSERT_TRUE(WaitForExposure(backend));
    ASSERT_EQ(DisplayResized(display), 1);
    const int32_t width = display->width, height = display->height;
    UncoverArea(nullptr, 0, 0, width, height);

    // The panel: a plain line B above a closed folder A holding a1 and a2 (the root shows its last line first).
    cAIRequester* host = CreateRequesterEx(220, 160, 30, 40, 0, u"Tree", TreeHostCallback, 0, 0);
    ASSERT_NE(host, nullptr);
    gXvfbHost = host;
    cLog log;
    auto root = std::make_unique<cRoot>(host);
    gXvfbRoot = root.get();
    auto* folder = new cFolder("A", log, 0);
    folder->AddLine(new cLeaf("a1", log, 1), false);
    auto* second = new cLeaf("a2", log, 1);
    folder->AddLine(second, false);
    root->AddLine(folder, false);
    auto* plain = new cLeaf("B", log, 0);
    root->AddLine(plain, false);
    root->CreateAllGadgets();
    backend->Flush();

    const cAIButton* header = cAIRequester::FindGadget(host, folder->Header());
    const cAIButton* above = cAIRequester::FindGadget(host, plain->Gadget());
    ASSERT_NE(header, nullptr);
    ASSERT_NE(above, nullptr);
    // Where the folder's second line will be: two rows below the header, inside the lines' buttons.
    const int32_t probeX = host->mX + header->mX1 + kIndent + 30;
    const int32_t probeY = host->mY + header->mY1 + 2 * kRowHeight + kRowHeight / 2 - 1;
    const int32_t headerX = host->mX + (header->mX1 + header->mX2) / 2;
    const int32_t headerY = host->mY + (header->mY1 + header->mY2) / 2;
    const int32_t buttonX = host->mX + above->mX1 + 30;
    const int32_t buttonY = host->mY + (above->mY1 + above->mY2) / 2;
    // The disclosure button's box on the screen (the gadget itself is made anew by the rebuild).
    const int32_t headerLeft = host->mX + header->mX1, headerRight = host->mX + header->mX2;
    const int32_t headerTop = host->mY + header->mY1, headerBottom = host->mY + header->mY2;

    Display* peer = XOpenDisplay(server.DisplayName().c_str());
    ASSERT_NE(peer, nullptr);
    const unsigned long window = backend->GetWindowId();
    const std::vector<uint32_t> before = Grab(peer, window, width, height);
    ASSERT_EQ(before.size(), size_t(width) * size_t(height));
    auto pixel = [&](const std::vector<uint32_t>& picture, int32_t x, int32_t y) {
        return picture[size_t(y) * size_t(width) + size_t(x)];
    };
    const uint32_t buttonFace = pixel(before, buttonX, buttonY);
    const uint32_t background = pixel(before, probeX, probeY);
    EXPECT_NE(buttonFace, background) << "a line's button stands out from the requester";
    std::set<uint32_t> closedIcon;
    for (int32_t y = headerTop; y <= headerBottom; ++y)
        for (int32_t x = headerLeft; x <= headerRight; ++x)
            closedIcon.insert(pixel(before, x, y));
    EXPECT_GT(closedIcon.size(), 2u) << "the disclosure button shows its triangle";

    // The user clicks the folder's disclosure button; the requester's modal run takes the click.
    const nPlatform::cWindowGeometry geometry = backend->GetGeometry();
    XTestFakeMotionEvent(peer, DefaultScreen(peer), geometry.client.left + headerX, geometry.client.top + headerY,
                         CurrentTime);
    XTestFakeButtonEvent(peer, 1, True, CurrentTime);
    XTestFakeButtonEvent(peer, 1, False, CurrentTime);
    XSync(peer, False);
    gXvfbDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    AddIdleCallback(cCallbackFunctor{TreeHostWatchdog, nullptr, nullptr}, true);
    cAIRequester::RunModal(host, 0);
    RemoveIdleCallback(cCallbackFunctor{TreeHostWatchdog, nullptr, nullptr});
    backend->Flush();
    EXPECT_TRUE(folder->IsOpen());
    EXPECT_EQ(log.taken, (std::vector<std::string>{"A"}));
    EXPECT_NE(second->Gadget(), -1);

    const std::vector<uint32_t> after = Grab(peer, window, width, height);
    XCloseDisplay(peer);
    ASSERT_EQ(after.size(), before.size());
    const std::filesystem::path artefacts = std::filesystem::path(CORVANA_RUNTIME_DIR).parent_path() / "test-artefacts";
    EXPECT_TRUE(WriteTreePicture(artefacts / "tree_before.ppm", before, width, height));
    EXPECT_TRUE(WriteTreePicture(artefacts / "tree_after.ppm", after, width, height));

    // The folder's second line now shows its button where the requester's background was.
    EXPECT_EQ(pixel(after, probeX, probeY), buttonFace) << "a2 appeared";
    // The line above the folder stays where it was; the triangle changed its picture.
    EXPECT_EQ(pixel(after, buttonX, buttonY), buttonFace);
    int32_t changed = 0;
    for (int32_t y = headerTop; y <= headerBottom; ++y)
        for (int32_t x = headerLeft; x <= headerRight; ++x)
            changed += pixel(after, x, y) != pixel(before, x, y) ? 1 : 0;
    EXPECT_GT(changed, 0) << "the disclosure triangle turned";

    gXvfbRoot = nullptr;
    root.reset();
    while (GetRequesterRegistry().Count() > 0)
        delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
    DestroyMainWindow(display);
    SetDisplayBackend(nullptr);
}

} // namespace
