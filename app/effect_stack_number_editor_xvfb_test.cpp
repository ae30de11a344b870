// The built program on a real X server, driven with XTest input: a script opens the effect-stack panel and loads a
// stack of one Blender filter, whose row shows the seed's number editor; the preview shows the image shuffled by that
// seed. Dragging the editor's jog gadget sideways with the pointer steps the seed: the field shows the new seed and
// the canvas the image shuffled anew. The pictures are kept as test artefacts
// ("test-artefacts/effect_stack_number_editor_xvfb*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/effect_stack_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_integer.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using nEffectStackXvfbTest::cCanvasXvfbTest;
using nEffectStackXvfbTest::WriteStackFile;

// A 480 x 300 clip, its left half red and its right half blue: the Blender filter shuffles pixels, so the preview
// shows blue in the red half; another seed shuffles them elsewhere.
constexpr int32_t kJogClipWidth = 480;
constexpr int32_t kJogClipHeight = 300;
constexpr uint32_t kJogRed = 0xc02020;
constexpr uint32_t kJogBlue = 0x2020c0;
constexpr int32_t kJogToolBarsBottom = 50;

class EffectStackNumberEditorXvfb : public cCanvasXvfbTest {
protected:
    // Image points of the red half's lower part, where no panel of a fresh start covers the canvas.
    std::vector<std::pair<int32_t, int32_t>> RedPoints() const {
        std::vector<std::pair<int32_t, int32_t>> points;
        for (int32_t y = 200; y < 290; y += 6)
            for (int32_t x = 130; x < 235; x += 6)
                points.push_back({x, y});
        return points;
    }
    std::pair<int32_t, int32_t> Screen(const std::pair<int32_t, int32_t>& p) const {
        return {mCanvas.right - (kJogClipWidth - 1) + p.first, mCanvas.bottom - (kJogClipHeight - 1) + p.second};
    }
    // Which of the red points the picture shows blue, as a string of 0 and 1.
    std::string BlueAmongRed(const cWindowPicture& picture) const {
        std::string blue;
        for (const auto& p : RedPoints()) {
            const auto [x, y] = Screen(p);
            blue.push_back(Near(picture.At(x, y), kJogBlue) ? '1' : '0');
        }
        return blue;
    }
    static int32_t Ones(const std::string& bits) { return int32_t(std::count(bits.begin(), bits.end(), '1')); }

    // The stack file: one Blender filter with its seed.
    static void WriteBlenderStack(const std::string& path, int32_t seed) {
        WriteStackFile(path, [&](cFilterStack* stack) {
            auto* filter = new nFilterStack::cFSFBlender(stack);
            stack->AddFilter(filter);
            filter->Seed()->SetValue(seed);
        });
    }
};

TEST_F(EffectStackNumberEditorXvfb, DraggingTheSeedsJogStepsTheSeedAndTheCanvasShowsTheNewShuffle) {
    const std::string project =
        WriteOneClipProject(mBase + "/halves.crvp", kJogClipWidth, kJogClipHeight,
                            [](int32_t x, int32_t) { return x < kJogClipWidth / 2 ? kJogRed : kJogBlue; });
    ASSERT_TRUE(std::filesystem::exists(project));
    const std::string stackFile = mBase + "/blender.stk";
    ASSERT_NO_FATAL_FAILURE(WriteBlenderStack(stackFile, 1234));
    std::unique_ptr<cProgramRun> run;
    cWindowPicture start;
    LaunchOnCanvas(&run, project, kJogBlue, &start);
    if (!Going())
        return;
    ASSERT_EQ(Ones(BlueAmongRed(start)), 0);

    // The script opens the panel and loads the stack: the preview shows the image shuffled by seed 1234.
    LoadStackByScript(*run, stackFile);
    const int32_t count = int32_t(RedPoints().size());
    cWindowPicture shown;
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            return Ones(BlueAmongRed(shown)) > count / 5;
        },
        std::chrono::seconds(60)))
        << "the preview shows the stack" << run->Err();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_number_editor_xvfb_open.png"), shown));
    const std::string firstShuffle = BlueAmongRed(shown);
    const cBox panel = Difference(start, shown, kJogToolBarsBottom, mCanvas.top - 10);
    ASSERT_GT(panel.Width(), 400) << "the panel opened";

    // The seed's line is the row's first editor line: its jog gadget ends 4 units left of the key separator (column
    // 5), its field ends 4 units left of the jog gadget.
    const int32_t jogX = panel.left + 380;
    const int32_t jogY = panel.top + 97;
    auto fieldPixels = [&](const cWindowPicture& picture) {
        std::vector<uint32_t> pixels;
        for (int32_t y = jogY - 6; y <= jogY + 6; ++y)
            for (int32_t x = jogX - 90; x <= jogX - 16; ++x)
                pixels.push_back(picture.At(x, y));
        return pixels;
    };
    const std::vector<uint32_t> fieldBefore = fieldPixels(shown);

    // A drag to the right with the pointer held on the jog gadget steps the seed up.
    Drag({jogX, jogY}, {{jogX + 80, jogY}}, 10, 40);
    MoveTo(1200, 1000);
    cWindowPicture stepped;
    ASSERT_TRUE(WaitFor(
        [&] {
            stepped = Settled(8);
            return BlueAmongRed(stepped) != firstShuffle && Ones(BlueAmongRed(stepped)) > count / 5;
        },
        std::chrono::seconds(60)))
        << "the canvas shows the image shuffled by another seed" << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(
        nWindowPicture::ArtefactPath("effect_stack_number_editor_xvfb_stepped.png"), stepped));
    EXPECT_NE(fieldPixels(stepped), fieldBefore) << "the field shows the new seed";

    // The panel's stack, saved by a script, holds the stepped seed.
    const std::string saved = mBase + "/stepped.stk";
    EXPECT_EQ(AskByHandOver(*run, "cv_stacksave \"" + saved + "\"\nanswer=\"saved\"\n"), "saved");
    RegisterBuiltinFilters();
    const cFilePath savedPath(Wide(saved));
    cConfigFile settings(savedPath);
    cFilterStack reread(cWString(u"reread"));
    ASSERT_TRUE(reread.Load(settings, cWString(u"Stack"), savedPath, false, true));
    ASSERT_EQ(reread.FilterCount(), 1);
    auto* blender = dynamic_cast<nFilterStack::cFSFBlender*>(reread.FilterAt(0));
    ASSERT_NE(blender, nullptr);
    EXPECT_GT(blender->Seed()->Value(), 1234);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
