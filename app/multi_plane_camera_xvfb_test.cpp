// The built program on a real X server, driven with XTest input: F5 opens the effect-stack panel and its add-filter
// menu adds a MultiPlaneCamera filter (the motion group, the fifth). A click on the filter's first action button
// opens the 3D view window, whose four panes the program draws itself (the origin marks in black on each pane's
// background). A script's save of the stack then records the open view ("3DViewOpened"); the button closes the
// window, and loading the saved stack by script opens it again. The pictures are kept as test artefacts
// ("test-artefacts/multi_plane_camera_xvfb_*.ppm" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "app/internal/effect_stack_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "effects/filters/filter_stack.h"
#include "effects/motion/multi_plane_camera_filter.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using nEffectStackXvfbTest::cEffectStackXvfbTest;
using nFilterStack::cFSFMultiPlaneCamera;

// The add-filter menu's motion group (the fifth group) and MultiPlaneCamera's row in it (after the key framer and a
// separator).
constexpr int32_t kMotionGroupRow = 3 + 4;
constexpr int32_t kPlanesCameraRow = 2;
constexpr uint32_t kPanelButtonFace = 0x5c5c5c;
constexpr uint32_t kMarkBlack = 0x000000;

class MultiPlaneCameraXvfb : public cEffectStackXvfbTest {
protected:
    cWindowPicture WaitForPicture(const std::function<bool(const cWindowPicture&)>& test, const char* artefact) {
        cWindowPicture shown;
        const bool ok = WaitFor(
            [&] {
                shown = Settled(8);
                return test(shown);
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), shown));
        EXPECT_TRUE(ok) << artefact;
        return shown;
    }
    // The 3D view: what differs from the panel's picture over an area of at least 700 x 500 pixels, with the panes'
    // black origin marks inside.
    bool ViewShows(const cWindowPicture& p) {
        mView = Difference(mAdded, p, 0, p.height);
        if (mView.Width() < 700 || mView.Height() < 500)
            return false;
        const cBox marks = BoxWhere(p.width, mView.top, mView.bottom, [&](int32_t x, int32_t y) {
            return x >= mView.left && x <= mView.right && p.At(x, y) == kMarkBlack && mAdded.At(x, y) != kMarkBlack;
        });
        return marks.count > 40;
    }
    bool ViewGone(const cWindowPicture& p) {
        const cBox changed = Difference(mAdded, p, 0, p.height);
        return changed.Empty() || changed.Width() < 300;
    }

    cBox mView;
};

TEST_F(MultiPlaneCameraXvfb, TheFiltersActionOpensThe3DViewAndALoadedStackReopensIt) {
    const std::string project = nEffectStackXvfbTest::WriteMarkedFramesProject(mBase + "/planes.crvp", 1);
    ASSERT_TRUE(std::filesystem::exists(project));
    std::unique_ptr<cProgramRun> run;
    Start(&run, project);
    if (!Going())
        return;
    PressKey(XK_F5);
    cWindowPicture shown;
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            mPanel = Difference(mStart, shown, nEffectStackXvfbTest::kToolBarsBottom, mCanvas.top - 10);
            return mPanel.Width() >= 400 && mPanel.Height() >= 120;
        },
        std::chrono::seconds(60)))
        << "no panel " << run->Err();
    AddFilterFromMenu(*run, shown, kMotionGroupRow, kPlanesCameraRow);
    if (HasFatalFailure())
        return;

    // The action's buttons share the value area from 136 units right of the row's left edge: the first button's
    // face left of its label, a run of button face at least 10 rows high in the panel's list. The list shows about two
    // rows: the wheel over it brings the action's row up, ten pixels a step.
    const int32_t buttonX = mPanel.left + 142;
    int32_t buttonY = -1;
    auto findButton = [&](const cWindowPicture& p) {
        for (int32_t y = mPanel.top + 40; y + 10 < p.height && y + 10 < mPanel.top + 100; ++y) {
            bool run = true;
            for (int32_t k = 0; k < 10 && run; ++k)
                run = p.At(buttonX, y + k) == kPanelButtonFace;
            if (run) {
                buttonY = y + 5;
                return true;
            }
        }
        return false;
    };
    mAdded = Settled(8);
    for (int32_t turn = 0; turn < 12 && !findButton(mAdded); ++turn) {
        MoveTo(mPanel.left + 300, mPanel.top + 60);
        Click(mPanel.left + 300, mPanel.top + 60, 5);
        Pause(300);
        mAdded = Settled(8);
    }
    MoveTo(1200, 1000);
    mAdded = Settled(8);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("multi_plane_camera_xvfb_added.ppm"), mAdded));
    ASSERT_GE(buttonY, 0) << "the action buttons show " << run->Err();
    cFilterStack added(cWString(u"added"));
    ASSERT_TRUE(StackSavedByScript(*run, added));
    ASSERT_EQ(added.FilterCount(), 1);
    EXPECT_NE(dynamic_cast<cFSFMultiPlaneCamera*>(added.FilterAt(0)), nullptr);

    Click(buttonX, buttonY);
    MoveTo(1200, 1000);
    WaitForPicture([&](const cWindowPicture& p) { return ViewShows(p); }, "multi_plane_camera_xvfb_open.ppm");

    // Saved while open, the stack records the view.
    const std::string saved = mBase + "/saved_open.stk";
    ASSERT_EQ(AskByHandOver(*run, "cv_stacksave \"" + saved + "\"\nanswer=\"saved\"\n"), "saved");
    {
        std::ifstream in(saved);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The settings file keeps its keys in lower case.
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(text.find("3dviewopened=1"), std::string::npos) << text.substr(0, 3000);
    }

    // The same button closes the window again.
    Click(buttonX, buttonY);
    MoveTo(1200, 1000);
    WaitForPicture([&](const cWindowPicture& p) { return ViewGone(p); }, "multi_plane_camera_xvfb_closed.ppm");

    // Loading the saved stack opens the view again.
    LoadStackByScript(*run, saved);
    WaitForPicture([&](const cWindowPicture& p) { return ViewShows(p); }, "multi_plane_camera_xvfb_reopened.ppm");
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
