// The built program on a real X server, driven with XTest input: a script loads a stack of one Centre blur filter
// whose centre has three keys into the effect-stack panel. The centre editor's Path button opens the path menu,
// whose "Edit Path on Canvas" starts the path tool: the canvas shows the centre's path through its keys with a
// handle at each key. A drag of the middle key's handle moves that key's point, as the stack a script saves then
// says, and the second button ends the tool, taking the path off the canvas. The drag was one step of the stack's
// history: its undo (on F7) takes it back and its redo (on F8) brings it again. The pictures are kept as test
// artefacts ("test-artefacts/path_tool_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/internal/effect_stack_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "effects/filters/center_blur_filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_test_support.h"
#include "effects/params/parameter_point.h"
#include "foundation/internal/text_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using nEffectStackXvfbTest::cCanvasXvfbTest;
using nEffectStackXvfbTest::WriteStackFile;

constexpr int32_t kPathClipWidth = 480;
constexpr int32_t kPathClipHeight = 300;
constexpr uint32_t kPathBackground = 0x305070;
// The keys of the centre: frame and point.
struct cPathKey {
    double time, x, y;
};
constexpr cPathKey kPathKeys[] = {{0, 100, 150}, {10, 240, 220}, {20, 380, 150}};
// The path tool's ink (0xRRGGBB).
constexpr uint32_t kPathToolInk = 0xffb000;

using cProbe = std::pair<int32_t, int32_t>;

class PathToolXvfb : public cCanvasXvfbTest {
protected:
    static void FillBlurStack(cFilterStack* stack) {
        auto* filter = new nFilterStack::cFSFCenterBlur(stack);
        stack->AddFilter(filter);
        for (const cPathKey& key : kPathKeys)
            nParameterTest::KeyAt(*filter->Centre(), key.time, nFilterStack::cPathPoint2D{key.x, key.y, 0});
        nParameterTest::GoTo(*filter->Centre(), 0);
    }

    void StartWithStack(std::unique_ptr<cProgramRun>* run) {
        const std::string project = WriteOneClipProject(mBase + "/flat.crvp", kPathClipWidth, kPathClipHeight,
                                                        [](int32_t, int32_t) { return kPathBackground; });
        ASSERT_TRUE(std::filesystem::exists(project));
        const std::string stackFile = mBase + "/blur.stk";
        ASSERT_NO_FATAL_FAILURE(WriteStackFile(stackFile, FillBlurStack));
        LaunchOnCanvas(run, project, kPathBackground, &mStart, "[Keyboard]\nF7=UndoFXSTack\nF8=RedoFXStack\n");
        if (!Going())
            return;
        LoadStackByScript(**run, stackFile);
    }

    // The Path button of the centre: left of the Y field (the second of the panel's text fields from the top), the
    // middle of the value field there. False when the picture shows no such fields.
    static bool FindPathButton(const cWindowPicture& picture, int32_t panelLeft, int32_t innerTop, cProbe* button) {
        constexpr uint32_t kTextField = 0x3e5252;
        constexpr uint32_t kValueField = 0x5c5c5c;
        const int32_t right = panelLeft + 2 + 477 - 24;
        std::vector<std::pair<int32_t, int32_t>> bands; // first and last row of each run of text-field rows
        for (int32_t y = innerTop + 19; y < innerTop + 81; ++y) {
            int32_t count = 0;
            for (int32_t x = panelLeft; x < right; ++x)
                count += picture.At(x, y) == kTextField ? 1 : 0;
            if (count < 30)
                continue;
            if (!bands.empty() && bands.back().second == y - 1)
                bands.back().second = y;
            else
                bands.emplace_back(y, y);
        }
        if (bands.size() < 2)
            return false;
        const int32_t y = (bands[1].first + bands[1].second) / 2;
        int32_t fieldLeft = panelLeft;
        while (fieldLeft < right && picture.At(fieldLeft, y) != kTextField)
            ++fieldLeft;
        int32_t first = -1;
        int32_t last = -1;
        for (int32_t x = panelLeft; x < fieldLeft; ++x) {
            if (picture.At(x, y) == kValueField) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first < 0 || last - first < 40)
            return false;
        *button = {(first + last) / 2, y};
        return true;
    }
    // The screen pixel of a clip point (the canvas at 100 %).
    cProbe OnScreen(double x, double y) const { return {mCanvas.left + int32_t(x), mCanvas.top + int32_t(y)}; }
    // The pixels of the path tool's ink in the canvas's part of the window.
    int64_t CountOf(const cWindowPicture& picture, uint32_t colour) const {
        return BoxWhere(picture.width, mCanvas.top, mCanvas.bottom + 1,
                        [&](int32_t x, int32_t y) {
                            return x >= mCanvas.left && x <= mCanvas.right && picture.At(x, y) == colour;
                        })
            .count;
    }
    // Whether the ink shows within 6 pixels of the point (a key's handle).
    static bool InkNear(const cWindowPicture& picture, int32_t x, int32_t y) {
        for (int32_t dy = -6; dy <= 6; ++dy)
            for (int32_t dx = -6; dx <= 6; ++dx)
                if (picture.At(x + dx, y + dy) == kPathToolInk)
                    return true;
        return false;
    }
    // The keys of the centre in the stack a script saves.
    std::vector<cPathKey> SavedKeys(const cProgramRun& run) {
        cFilterStack reread(cWString(u"reread"));
        std::vector<cPathKey> keys;
        EXPECT_TRUE(StackSavedByScript(run, reread));
        auto* blur =
            reread.FilterCount() == 1 ? dynamic_cast<nFilterStack::cFSFCenterBlur*>(reread.FilterAt(0)) : nullptr;
        EXPECT_NE(blur, nullptr);
        if (blur == nullptr)
            return keys;
        cKeyList* list = blur->KeyList();
        const int32_t track = blur->Centre()->KeyTrackIds()[0];
        for (int32_t i = 0; i < list->KeyCount(track); ++i) {
            const double time = list->KeyTime(track, i);
            cKeyArgs point;
            list->EvaluateTrack(track, time, &point);
            keys.push_back({time, point.d[0], point.d[1]});
        }
        return keys;
    }

    cWindowPicture mStart;
};

TEST_F(PathToolXvfb, EditPathStartsThePathToolWhoseDragMovesAKeyOfThePoint) {
    std::unique_ptr<cProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartWithStack(&run));
    if (!Going())
        return;
    MoveTo(1200, 1000);
    cBox panel;
    ASSERT_TRUE(WaitFor(
        [&] {
            panel = Difference(mStart, Settled(8), nEffectStackXvfbTest::kToolBarsBottom, mCanvas.top - 10);
            return panel.Width() >= 400 && panel.Height() >= 120;
        },
        std::chrono::seconds(60)))
        << "no panel " << run->Err();
    // The list shows the centre's first row only: the scroller's down arrow (at the far end of its column, the last
    // 17 of the 477 inner columns, level with the list's bottom 81 below the inner top) brings up its second row,
    // where the Path button stands left of the Y field.
    const int32_t innerTop = panel.top + 19;
    Click(panel.left + 2 + 477 - 9, innerTop + 81 - 9);
    MoveTo(1200, 1000);
    cWindowPicture shown;
    cProbe pathButton;
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            return FindPathButton(shown, panel.left, innerTop, &pathButton);
        },
        std::chrono::seconds(30)))
        << "the centre's Path button does not show " << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("path_tool_xvfb_panel.png"), shown));
    ASSERT_EQ(CountOf(shown, kPathToolInk), 0) << "no path before the tool";

    // The menu opens right of the pointer with its first row, "Edit Path on Canvas", level with it.
    Click(pathButton.first, pathButton.second);
    cWindowPicture menu;
    cBox opened;
    ASSERT_TRUE(WaitFor(
        [&] {
            menu = Settled(8);
            opened = Difference(shown, menu, pathButton.second - 20, pathButton.second + 300);
            return opened.Width() > 100 && opened.Height() > 200;
        },
        std::chrono::seconds(30)))
        << "the path menu does not open " << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("path_tool_xvfb_menu.png"), menu));
    const int32_t itemX = std::max(opened.left, pathButton.first + 10) + 40;
    MoveTo(itemX, pathButton.second);
    TakeInput(std::chrono::milliseconds(100));
    Click(itemX, pathButton.second);
    MoveTo(1200, 1000);

    // The path through the three keys, with a handle at each.
    cWindowPicture drawn;
    const bool pathShown = WaitFor(
        [&] {
            drawn = Settled(8);
            return CountOf(drawn, kPathToolInk) > 200;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("path_tool_xvfb_path.png"), drawn));
    ASSERT_TRUE(pathShown) << "no path on the canvas " << run->Err();
    for (const cPathKey& key : kPathKeys) {
        const auto [x, y] = OnScreen(key.x, key.y);
        EXPECT_TRUE(InkNear(drawn, x, y)) << "no handle at " << key.x << ", " << key.y;
    }

    // The middle key's handle dragged by (40, -30): that key's point moves, its time and the other keys stay.
    const auto [hx, hy] = OnScreen(kPathKeys[1].x, kPathKeys[1].y);
    DragAtEase({hx, hy}, {{hx + 40, hy - 30}});
    MoveTo(1200, 1000);
    cWindowPicture moved;
    EXPECT_TRUE(WaitFor(
        [&] {
            moved = Settled(8);
            return InkNear(moved, hx + 40, hy - 30) && !InkNear(moved, hx, hy);
        },
        std::chrono::seconds(30)))
        << "the handle does not follow the drag " << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("path_tool_xvfb_moved.png"), moved));
    // The keys a script saves: the middle one moved by the offset.
    const auto expectKeys = [&](double offsetX, double offsetY, const char* when) {
        const std::vector<cPathKey> keys = SavedKeys(*run);
        ASSERT_EQ(keys.size(), 3u) << when;
        for (size_t i = 0; i < keys.size(); ++i) {
            const double dx = i == 1 ? offsetX : 0;
            const double dy = i == 1 ? offsetY : 0;
            EXPECT_EQ(keys[i].time, kPathKeys[i].time) << when << " " << i;
            EXPECT_NEAR(keys[i].x, kPathKeys[i].x + dx, 0.5) << when << " " << i;
            EXPECT_NEAR(keys[i].y, kPathKeys[i].y + dy, 0.5) << when << " " << i;
        }
    };
    expectKeys(40, -30, "dragged");

    // The second button on the canvas ends the tool: the path goes.
    const auto [ex, ey] = OnScreen(kPathClipWidth - 20, 20);
    MoveTo(ex, ey);
    TakeInput(std::chrono::milliseconds(100));
    Click(ex, ey, 3);
    MoveTo(1200, 1000);
    cWindowPicture ended;
    EXPECT_TRUE(WaitFor(
        [&] {
            ended = Settled(8);
            return CountOf(ended, kPathToolInk) == 0;
        },
        std::chrono::seconds(30)))
        << "the tool does not end " << run->Err();

    // The drag was one step of the stack's history. Before, it made none: the undo went back past the loaded stack.
    PressKey(XK_F7);
    expectKeys(0, 0, "undone");
    PressKey(XK_F8);
    expectKeys(40, -30, "redone");
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
