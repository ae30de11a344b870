// The built program on a real X server, driven with XTest input: a script loads a stack of one Optic flow filter into
// the effect-stack panel; its preview shows the filter's grid of points over the canvas and its push brush follows
// the pointer. A drag of 300 view pixels to the right across the middle of the canvas at 100 % pushes the vectors of
// the grid points under the brush the other way (read back through a script's save; the mouse's pressure, which
// scales the push, comes from its speed); the points far from the stroke keep their zero vectors, and the stack's
// undo key takes the stroke back. The pictures
// are kept as test artefacts ("test-artefacts/optic_flow_brush_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/internal/effect_stack_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/motion/motion_grid_filters.h"
#include "effects/params/parameter_array_vector.h"
#include "effects/params/parameter_double.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using nEffectStackXvfbTest::cCanvasXvfbTest;
using nEffectStackXvfbTest::WriteStackFile;

constexpr int32_t kFlowClipWidth = 480;
constexpr int32_t kFlowClipHeight = 300;
constexpr uint32_t kFlowBackground = 0x506070;
// A selected point's vector line (0xRRGGBB).
constexpr uint32_t kFlowVectorLine = 0x4040ff;

class OpticFlowBrushXvfb : public cCanvasXvfbTest {
protected:
    nFilterStack::cArrayVector SavedGrid(const cProgramRun& run) {
        cFilterStack reread(cWString(u"reread"));
        EXPECT_TRUE(StackSavedByScript(run, reread));
        auto* flow =
            reread.FilterCount() == 1 ? dynamic_cast<nFilterStack::cFSFOpticFlow*>(reread.FilterAt(0)) : nullptr;
        EXPECT_NE(flow, nullptr);
        return flow != nullptr ? flow->Grid()->Value() : nFilterStack::cArrayVector();
    }
    // Waits until the picture passes the test; the picture.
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
};

TEST_F(OpticFlowBrushXvfb, ABrushStrokePushesTheVectorsUnderItAndUndoTakesItBack) {
    const std::string project = WriteOneClipProject(mBase + "/flat.crvp", kFlowClipWidth, kFlowClipHeight,
                                                    [](int32_t, int32_t) { return kFlowBackground; });
    ASSERT_TRUE(std::filesystem::exists(project));
    const std::string stackFile = mBase + "/flow.stk";
    ASSERT_NO_FATAL_FAILURE(WriteStackFile(stackFile, [](cFilterStack* stack) {
        auto* filter = new nFilterStack::cFSFOpticFlow(stack);
        stack->AddFilter(filter);
        filter->BrushRadius()->SetValue(40);
    }));
    std::unique_ptr<cProgramRun> run;
    cWindowPicture start;
    LaunchOnCanvas(&run, project, kFlowBackground, &start, "[Keyboard]\nF7=UndoFXSTack\n");
    if (!Going())
        return;
    const cBox canvas = mCanvas;
    ASSERT_EQ(canvas.Width(), kFlowClipWidth);
    LoadStackByScript(*run, stackFile);
    MoveTo(1200, 1000);
    auto vectorLines = [](const cWindowPicture& picture) {
        return BoxWhere(picture.width, 0, picture.height, [&](int32_t x, int32_t y) {
                   return picture.At(x, y) == kFlowVectorLine;
               }).count;
    };
    // The grid's points show; no vector yet.
    WaitForPicture([&](const cWindowPicture& p) { return vectorLines(p) == 0; }, "optic_flow_brush_xvfb_shown.png");
    const int32_t y = canvas.top + 150;
    Drag({canvas.left + 100, y}, {{canvas.left + 400, y}}, 40, 8);
    MoveTo(1200, 1000);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("optic_flow_brush_xvfb_pushed.png"),
                                             Settled(8)));
    const nFilterStack::cArrayVector pushed = SavedGrid(*run);
    ASSERT_EQ(pushed.Width(), 20);
    ASSERT_EQ(pushed.Height(), 15);
    // Grid point (14, 7) lies at (353.7, 150), under the stroke: pushed against it; (0, 0) far away stays.
    EXPECT_LT(pushed.Element(14, 7)->x, -0.1);
    EXPECT_NEAR(pushed.Element(14, 7)->y, 0.0, 1.0);
    EXPECT_EQ(pushed.Element(0, 0)->x, 0.0);
    EXPECT_EQ(pushed.Element(19, 14)->y, 0.0);
    EXPECT_LT(pushed.Element(14, 7)->x, pushed.Element(14, 5)->x) << "weaker away from the stroke";
    PressKey(XK_F7);
    ASSERT_TRUE(WaitFor([&] { return SavedGrid(*run) == nFilterStack::cArrayVector(20, 15); }, std::chrono::seconds(30)));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
