// The built program opens the main panel at start: on a real X server its shape gadgets are drawn, and the shapes
// chosen in one run come back at the next.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/wide_string.h"
#include "platform/testing/xvfb_server.h"

namespace {

using namespace nProgramRunTest;

// The ink of the icons on the default (dark) scheme.
constexpr uint32_t kIconInk = 0xe6e6e6;
// Where the panel's inner area starts in the program's window, docked at the top of the left bin under the menu
// panel, and the first shape gadget in it: the gadget block is centred in the content area (6 units in) of the
// 191-unit wide panel.
constexpr int32_t kMainPanelPanelX = -1;
constexpr int32_t kMainPanelPanelY = 46;
constexpr int32_t kFirstGadgetX = kMainPanelPanelX + 6 + 179 / 2 - 76;
constexpr int32_t kFirstGadgetY = kMainPanelPanelY + 5;
constexpr int32_t kMainPanelGadget = 25;

class ProgramMainPanel : public cProgramRunTest {
protected:
    std::string Saved(const char16_t* key) const {
        cConfigFile config(cFilePath(MultiByteToWString(ConfigSetFile().c_str(), 0)));
        return Narrow(config.GetString(u"MainPanel", key, u"<missing>"));
    }
    void Save(const char16_t* key, const char16_t* value) const {
        cConfigFile config(cFilePath(MultiByteToWString(ConfigSetFile().c_str(), 0)));
        config.SetString(u"MainPanel", key, value);
        ASSERT_EQ(config.Save(), 0);
    }
};

// Whether a square of the program's window (its largest mapped top-level window) holds a pixel of the colour.
bool SquareHolds(Display* peer, int32_t x, int32_t y, int32_t size, uint32_t color) {
    ::Window root = DefaultRootWindow(peer), parent = 0, *children = nullptr;
    unsigned count = 0;
    XSync(peer, False);
    if (XQueryTree(peer, root, &root, &parent, &children, &count) == 0)
        return false;
    ::Window best = 0;
    int bestArea = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(peer, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
            attributes.width * attributes.height > bestArea && attributes.width >= x + size &&
            attributes.height >= y + size) {
            best = children[i];
            bestArea = attributes.width * attributes.height;
        }
    }
    if (children != nullptr)
        XFree(children);
    if (best == 0)
        return false;
    XImage* image = XGetImage(peer, best, x, y, unsigned(size), unsigned(size), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    bool found = false;
    for (int32_t py = 0; py < size && !found; ++py)
        for (int32_t px = 0; px < size && !found; ++px)
            found = (uint32_t(XGetPixel(image, px, py)) & 0xFFFFFFu) == color;
    XDestroyImage(image);
    return found;
}

} // namespace

TEST_F(ProgramMainPanel, TheShapesChosenInOneRunComeBackAtTheNext) {
    RunOnce();
    EXPECT_EQ(Saved(u"ShapeInfoActive"), "2"); // the freehand line at the first start
    EXPECT_EQ(Saved(u"ShapeInfoCurrent_From_ShapeGadget_108"), "13");
    EXPECT_EQ(Saved(u"ShapeInfoCurrent_From_ShapeGadget_212"), "44");

    ASSERT_NO_FATAL_FAILURE(Save(u"ShapeInfoCurrent_From_ShapeGadget_108", u"15"));
    ASSERT_NO_FATAL_FAILURE(Save(u"ShapeInfoCurrent_From_ShapeGadget_202", u"28"));
    ASSERT_NO_FATAL_FAILURE(Save(u"ShapeInfoActive", u"28"));
    RunOnce();
    EXPECT_EQ(Saved(u"ShapeInfoCurrent_From_ShapeGadget_108"), "15");
    EXPECT_EQ(Saved(u"ShapeInfoCurrent_From_ShapeGadget_202"), "28");
    EXPECT_EQ(Saved(u"ShapeInfoActive"), "28");
}

TEST_F(ProgramMainPanel, ItsShapeGadgetsAreDrawnOnTheScreen) {
    cXvfbServer server;
    if (!server.Start("1280x1024x24"))
        GTEST_SKIP() << "Xvfb is not available";
    std::vector<std::string> environment = Environment();
    environment.erase(std::remove(environment.begin(), environment.end(), std::string("CORVANA_HEADLESS=1")),
                      environment.end());
    environment.push_back("DISPLAY=" + server.DisplayName());
    // The tools panel, shown at start by default, stays closed: the probes look at the main panel alone.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[ToolsReq]\nDisplay=OFF\n"));
    auto run = Start({mProgram}, environment);
    Display* peer = XOpenDisplay(server.DisplayName().c_str());
    ASSERT_NE(peer, nullptr);
    // The freehand gadget (first row, first column) and the camera gadget (second row, last column) show their icons.
    const int32_t cameraX = kFirstGadgetX + 128;
    const int32_t cameraY = kFirstGadgetY + 27;
    const bool drawn = WaitFor(
        [&] {
            return SquareHolds(peer, kFirstGadgetX, kFirstGadgetY, kMainPanelGadget, kIconInk) &&
                   SquareHolds(peer, cameraX, cameraY, kMainPanelGadget, kIconInk);
        },
        kPatience);
    // Between the two rows of gadgets there is no icon.
    EXPECT_FALSE(SquareHolds(peer, kFirstGadgetX, kFirstGadgetY + kMainPanelGadget, 2, kIconInk));
    XCloseDisplay(peer);
    EXPECT_TRUE(drawn) << "err: " << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}
