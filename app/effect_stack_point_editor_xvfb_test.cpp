// The built program on a real X server, driven with XTest input: a script opens the effect-stack panel and loads a
// stack of one Center Blur filter whose centre lies in the lower left of a checkered clip; the preview shows the
// checks sharp around that centre and blurred far from it. A release on the centre editor's name gives the canvas to
// the point, and a drag on the canvas takes the centre to the lower right: the preview then shows the checks sharp
// there and blurred where they were sharp before, and the stack saved by a script holds the new centre. The pictures
// are kept as test artefacts ("test-artefacts/effect_stack_point_editor_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/effect_stack_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "effects/filters/center_blur_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using nEffectStackXvfbTest::cCanvasXvfbTest;
using nEffectStackXvfbTest::WriteStackFile;

constexpr int32_t kCheckClipWidth = 480;
constexpr int32_t kCheckClipHeight = 300;
constexpr uint32_t kCheckRed = 0xc02020;
constexpr uint32_t kCheckBlue = 0x2020c0;
constexpr int32_t kCheckSide = 6;
constexpr int32_t kCheckToolBarsBottom = 50;
// The field colour of the panel's value editors.
constexpr uint32_t kCheckFieldColour = 0x3e5252;
// The first and the dragged-to centre, in the lower part of the canvas that no panel covers.
constexpr int32_t kFirstCentreX = 170;
constexpr int32_t kSecondCentreX = 400;
constexpr int32_t kCentreY = 245;

uint32_t CheckColour(int32_t x, int32_t y) {
    return ((x / kCheckSide) + (y / kCheckSide)) % 2 == 0 ? kCheckRed : kCheckBlue;
}

class EffectStackPointEditorXvfb : public cCanvasXvfbTest {
protected:
    // Middles of the checks within 16 pixels of a centre (the blur's radius is 25).
    static std::vector<std::pair<int32_t, int32_t>> ChecksAround(int32_t cx, int32_t cy) {
        std::vector<std::pair<int32_t, int32_t>> points;
        for (int32_t y = cy - 16; y <= cy + 16; ++y)
            for (int32_t x = cx - 16; x <= cx + 16; ++x)
                if (x % kCheckSide == 3 && y % kCheckSide == 3)
                    points.push_back({x, y});
        return points;
    }
    std::pair<int32_t, int32_t> Screen(int32_t x, int32_t y) const {
        return {mCanvas.right - (kCheckClipWidth - 1) + x, mCanvas.bottom - (kCheckClipHeight - 1) + y};
    }
    // Whether nearly every check around the centre shows its own colour on the canvas.
    bool SharpAround(const cWindowPicture& picture, int32_t cx) const {
        const auto points = ChecksAround(cx, kCentreY);
        int32_t same = 0;
        for (const auto& [x, y] : points) {
            const auto [sx, sy] = Screen(x, y);
            same += Near(picture.At(sx, sy), CheckColour(x, y)) ? 1 : 0;
        }
        return same >= int32_t(points.size()) * 9 / 10;
    }
    // Whether most checks around the centre show a blend instead of their colour.
    bool BlurredAround(const cWindowPicture& picture, int32_t cx) const {
        const auto points = ChecksAround(cx, kCentreY);
        int32_t same = 0;
        for (const auto& [x, y] : points) {
            const auto [sx, sy] = Screen(x, y);
            same += Near(picture.At(sx, sy), CheckColour(x, y)) ? 1 : 0;
        }
        return same <= int32_t(points.size()) / 2;
    }

    static void WriteCenterBlurStack(const std::string& path) {
        WriteStackFile(path, [&](cFilterStack* stack) {
            auto* filter = new nFilterStack::cFSFCenterBlur(stack);
            stack->AddFilter(filter);
            filter->Centre()->SetValue(nFilterStack::cPathPoint2D{double(kFirstCentreX), double(kCentreY), 0});
            filter->Radius()->SetValue(25);
            filter->Amount()->SetValue(400);
        });
    }
};

TEST_F(EffectStackPointEditorXvfb, DraggingTheCentreOnTheCanvasMovesTheSharpAreaOfTheCenterBlur) {
    const std::string project =
        WriteOneClipProject(mBase + "/checks.crvp", kCheckClipWidth, kCheckClipHeight, CheckColour);
    ASSERT_TRUE(std::filesystem::exists(project));
    const std::string stackFile = mBase + "/centre.stk";
    ASSERT_NO_FATAL_FAILURE(WriteCenterBlurStack(stackFile));
    std::unique_ptr<cProgramRun> run;
    cWindowPicture start;
    LaunchOnCanvas(&run, project, kCheckBlue, &start);
    if (!Going())
        return;
    ASSERT_TRUE(SharpAround(start, kFirstCentreX) && SharpAround(start, kSecondCentreX)) << "the checks show as drawn";

    // The script opens the panel and loads the stack: sharp around the first centre, blurred around the second.
    LoadStackByScript(*run, stackFile);
    cWindowPicture shown;
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            return SharpAround(shown, kFirstCentreX) && BlurredAround(shown, kSecondCentreX);
        },
        std::chrono::seconds(60)))
        << "the preview shows the blur around the first centre " << run->Err();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_point_editor_xvfb_first.png"), shown));
    const cBox panel = Difference(start, shown, kCheckToolBarsBottom, mCanvas.top - 10);
    ASSERT_GT(panel.Width(), 400) << "the panel opened";

    // The centre editor is the row's first editor: its X field is the topmost value field of the panel; its name
    // lies left of the interpolation button, which lies left of the field, a little below the field's top.
    int32_t fieldTop = -1;
    int32_t fieldLeft = -1;
    for (int32_t y = panel.top; y < panel.bottom && fieldTop < 0; ++y)
        for (int32_t x = panel.left; x < panel.right; ++x)
            if (shown.At(x, y) == kCheckFieldColour) {
                fieldTop = y;
                fieldLeft = x;
                break;
            }
    ASSERT_GE(fieldTop, 0) << "the centre editor's fields show";
    const int32_t nameX = fieldLeft - 180;
    const int32_t nameY = fieldTop + 11;
    Click(nameX, nameY);
    TakeInput(std::chrono::milliseconds(300));
    MoveTo(1200, 1000);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_point_editor_xvfb_named.png"),
                                             Settled(8)));

    // A drag on the canvas takes the centre from the first place to the second.
    const auto [fromX, fromY] = Screen(kFirstCentreX, kCentreY);
    const auto [toX, toY] = Screen(kSecondCentreX, kCentreY);
    DragAtEase({fromX, fromY}, {{toX, toY}});
    MoveTo(1200, 1000);
    cWindowPicture moved;
    const bool followed = WaitFor(
        [&] {
            moved = Settled(8);
            return SharpAround(moved, kSecondCentreX) && BlurredAround(moved, kFirstCentreX);
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_point_editor_xvfb_moved.png"), moved));
    ASSERT_TRUE(followed) << "the preview shows the blur around the dragged centre; the name clicked at " << nameX
                          << ", " << nameY << " in the panel " << panel.left << " " << panel.top << " " << panel.right
                          << " " << panel.bottom << " " << run->Err();

    // The panel's stack, saved by a script, holds the new centre.
    const std::string saved = mBase + "/moved.stk";
    EXPECT_EQ(AskByHandOver(*run, "cv_stacksave \"" + saved + "\"\nanswer=\"saved\"\n"), "saved");
    RegisterBuiltinFilters();
    const cFilePath savedPath(Wide(saved));
    cConfigFile settings(savedPath);
    cFilterStack reread(cWString(u"reread"));
    ASSERT_TRUE(reread.Load(settings, cWString(u"Stack"), savedPath, false, true));
    ASSERT_EQ(reread.FilterCount(), 1);
    auto* blur = dynamic_cast<nFilterStack::cFSFCenterBlur*>(reread.FilterAt(0));
    ASSERT_NE(blur, nullptr);
    EXPECT_NEAR(blur->Centre()->Value().x, kSecondCentreX, 3);
    EXPECT_NEAR(blur->Centre()->Value().y, kCentreY, 3);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
