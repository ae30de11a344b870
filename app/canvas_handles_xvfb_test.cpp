// The built program on a real X server, driven with XTest input: a script loads a stack of one Directional blur
// filter into the effect-stack panel; its preview shows the filter's handles over the canvas, a square on the anchor
// point and an arrow along the blur's angle. At 200 % a drag of the square by (40, 20) view pixels moves the point by
// (20, 10) image pixels, a drag of the arrow's tip turns the angle by the dragged angle, and the stack's undo key
// takes each back. With the view zoomed and turned the square stays under the pointer that drags it. The stack is
// read back through a script's save each time. A Shadow's arrow turns its direction the same way. The pictures are
// kept as test artefacts ("test-artefacts/canvas_handles_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/internal/effect_stack_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "effects/filters/directional_blur_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/radial_blur_filter.h"
#include "effects/filters/shadow_filter.h"
#include "effects/filters/wave_filter.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_angle.h"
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

constexpr int32_t kHandlesClipWidth = 480;
constexpr int32_t kHandlesClipHeight = 300;
constexpr uint32_t kHandlesBackground = 0x305070;
// The square of a handle and the arrow (0xRRGGBB).
constexpr uint32_t kHandleSquare = 0xaa0000;
constexpr uint32_t kHandleArrow = 0xaaaaaa;
constexpr double kAnchorX = 240;
constexpr double kAnchorY = 240;
constexpr double kBlurLength = 40;
// The part of the project window's view that the panels of a fresh start leave free.
constexpr int32_t kViewLeft = 210;
constexpr int32_t kViewTop = 260;
constexpr int32_t kViewRight = 1240;
constexpr int32_t kViewBottom = 930;

struct cBlurState {
    double x = 0;
    double y = 0;
    double angle = 0;
    double length = 0;
};

class CanvasHandlesXvfb : public cCanvasXvfbTest {
protected:
    static void FillBlurStack(cFilterStack* stack) {
        auto* filter = new nFilterStack::cFSFDirectionalBlur(stack);
        stack->AddFilter(filter);
        filter->HudPoint()->SetValue(nFilterStack::cPathPoint2D{kAnchorX, kAnchorY, 0});
        filter->Length()->SetValue(kBlurLength);
        filter->Angle()->SetValue(0);
    }

    // The panel's stack as a script saves it.
    cBlurState SavedBlur(const cProgramRun& run) {
        cFilterStack reread(cWString(u"reread"));
        cBlurState state;
        EXPECT_TRUE(StackSavedByScript(run, reread));
        auto* blur =
            reread.FilterCount() == 1 ? dynamic_cast<nFilterStack::cFSFDirectionalBlur*>(reread.FilterAt(0)) : nullptr;
        EXPECT_NE(blur, nullptr);
        if (blur != nullptr)
            state = {blur->HudPoint()->Value().x, blur->HudPoint()->Value().y, blur->Angle()->Value(),
                     blur->Length()->Value()};
        return state;
    }

    // The box of a colour in the project window's view below the effect-stack panel (empty when it does not show).
    static cBox InView(const cWindowPicture& picture, uint32_t colour) {
        return BoxWhere(picture.width, kViewTop, std::min(picture.height, kViewBottom), [&](int32_t x, int32_t y) {
            return x >= kViewLeft && x < std::min(picture.width, kViewRight) && picture.At(x, y) == colour;
        });
    }
    static cBox Square(const cWindowPicture& picture) { return InView(picture, kHandleSquare); }
    static cBox Arrow(const cWindowPicture& picture) { return InView(picture, kHandleArrow); }
    // Waits until the square shows (of the size of a resting handle) and the test holds; the picture.
    cWindowPicture WaitForHandles(const std::function<bool(const cWindowPicture&)>& test, const char* artefact) {
        cWindowPicture shown;
        const bool ok = WaitFor(
            [&] {
                shown = Settled(8);
                const cBox square = Square(shown);
                return square.count > 0 && square.Width() == 9 && square.Height() == 9 && test(shown);
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), shown));
        EXPECT_TRUE(ok) << artefact;
        return shown;
    }
    // The stack's one Shadow as a script saves it: its direction and distance.
    std::pair<double, double> SavedShadow(const cProgramRun& run) {
        cFilterStack reread(cWString(u"reread"));
        EXPECT_TRUE(StackSavedByScript(run, reread));
        auto* shadow =
            reread.FilterCount() == 1 ? dynamic_cast<nFilterStack::cFSFShadow*>(reread.FilterAt(0)) : nullptr;
        EXPECT_NE(shadow, nullptr);
        return shadow != nullptr ? std::pair{shadow->Direction()->Value(), shadow->Distance()->Value()}
                                 : std::pair{0.0, 0.0};
    }
    // Waits until the arrow shows and the test holds; the picture.
    cWindowPicture WaitForArrow(const std::function<bool(const cBox&)>& test, const char* artefact) {
        cWindowPicture shown;
        const bool ok = WaitFor(
            [&] {
                shown = Settled(8);
                const cBox arrow = Arrow(shown);
                return arrow.count > 0 && test(arrow);
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), shown));
        EXPECT_TRUE(ok) << artefact;
        return shown;
    }
    // The pointer rests away from the canvas, so that no handle is hovered.
    void Rest() const { MoveTo(1200, 1000); }
    // Starts the program on a flat clip (the stack's undo on F7, "UndoFXSTack"; the panel's arrow button runs the
    // same) and has a script load the stack `fill` makes, written to `stackName`, into the effect-stack panel. Check
    // Going() after it.
    void StartWithStack(const std::string& stackName, const std::function<void(cFilterStack*)>& fill,
                        std::unique_ptr<cProgramRun>* run) {
        const std::string project = WriteOneClipProject(mBase + "/flat.crvp", kHandlesClipWidth, kHandlesClipHeight,
                                                        [](int32_t, int32_t) { return kHandlesBackground; });
        ASSERT_TRUE(std::filesystem::exists(project));
        const std::string stackFile = mBase + "/" + stackName;
        ASSERT_NO_FATAL_FAILURE(WriteStackFile(stackFile, fill));
        LaunchOnCanvas(run, project, kHandlesBackground, &mStart, "[Keyboard]\nF7=UndoFXSTack\n");
        if (!Going())
            return;
        LoadStackByScript(**run, stackFile);
    }

    // The picture before the stack came.
    cWindowPicture mStart;
};

// Ctrl+Z and Shift+Y (the program's undo and redo keys) with the preview's handles on the canvas step the stack's
// own history: a drag of the square is undone and redone. The panel's undo and redo buttons show their arrows.
TEST_F(CanvasHandlesXvfb, TheProgramsUndoAndRedoKeysStepBackAndForthOverADragOfAHandle) {
    std::unique_ptr<cProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartWithStack("blur.stk", FillBlurStack, &run));
    if (!Going())
        return;
    const cWindowPicture shown =
        WaitForHandles([&](const cWindowPicture& p) { return Arrow(p).Width() >= int32_t(kBlurLength) - 2; },
                       "canvas_handles_xvfb_keys.png");
    const cBox square = Square(shown);
    const int32_t hx = square.CentreX(), hy = square.CentreY();

    // The undo and redo buttons: the last two 17-unit squares of the strip under the panel's title bar, right of the
    // stack presets field. Each shows its arrow in the scheme's light ink.
    const cBox panel = Difference(mStart, shown, nEffectStackXvfbTest::kToolBarsBottom, mCanvas.top - 10);
    ASSERT_GT(panel.Width(), 400) << "the panel opened" << run->Err();
    for (const int32_t left : {panel.right - 34, panel.right - 17}) {
        int32_t ink = 0;
        for (int32_t y = panel.top + 19; y < panel.top + 19 + 17; ++y)
            for (int32_t x = left; x < left + 17; ++x) {
                const uint32_t c = shown.At(x, y);
                ink += (c & 0xff) >= 0xb0 && (c & 0xff) == ((c >> 8) & 0xff) && (c & 0xff) == (c >> 16) ? 1 : 0;
            }
        EXPECT_GE(ink, 6) << "the button at x " << left << " shows its arrow";
    }

    DragAtEase({hx, hy}, {{hx + 40, hy + 20}});
    Rest();
    WaitForHandles([&](const cWindowPicture& p) { return Square(p).CentreX() == hx + 40; },
                   "canvas_handles_xvfb_keys_moved.png");
    EXPECT_NEAR(SavedBlur(*run).x, kAnchorX + 40, 0.01);

    // The pointer over the canvas, away from the handles.
    MoveTo(hx - 120, hy - 60);
    PressKey(XK_z, true);
    WaitForHandles([&](const cWindowPicture& p) { return Square(p).CentreX() == hx; },
                   "canvas_handles_xvfb_keys_undone.png");
    EXPECT_NEAR(SavedBlur(*run).x, kAnchorX, 0.01);
    PressKeyWith(XK_Shift_L, XK_y);
    WaitForHandles([&](const cWindowPicture& p) { return Square(p).CentreX() == hx + 40; },
                   "canvas_handles_xvfb_keys_redone.png");
    const cBlurState redone = SavedBlur(*run);
    EXPECT_NEAR(redone.x, kAnchorX + 40, 0.01);
    EXPECT_NEAR(redone.y, kAnchorY + 20, 0.01);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

TEST_F(CanvasHandlesXvfb, HandlesOverTheCanvasEditTheBlurAtEveryZoomAndTurnAndUndoStepsBack) {
    std::unique_ptr<cProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartWithStack("blur.stk", FillBlurStack, &run));
    if (!Going())
        return;
    // At 100 % the arrow runs the blur's length to the right of the square.
    WaitForHandles([&](const cWindowPicture& p) { return Arrow(p).Width() >= int32_t(kBlurLength) - 2; },
                   "canvas_handles_xvfb_shown.png");

    // ">" twice: 150 %, then 200 %; the arrow is twice as long on screen.
    for (int32_t press = 0; press < 2; ++press) {
        PressKeyWith(XK_Shift_L, XK_period);
        TakeInput(std::chrono::milliseconds(200));
    }
    cWindowPicture zoomed =
        WaitForHandles([&](const cWindowPicture& p) { return Arrow(p).Width() >= 2 * int32_t(kBlurLength) - 2; },
                       "canvas_handles_xvfb_zoomed.png");
    const cBox square = Square(zoomed);
    const int32_t hx = square.CentreX(), hy = square.CentreY();

    // The square dragged by (40, 20) view pixels: the point moves by (20, 10) image pixels.
    DragAtEase({hx, hy}, {{hx + 40, hy + 20}});
    Rest();
    WaitForHandles([&](const cWindowPicture& p) { return Square(p).CentreX() == hx + 40; },
                   "canvas_handles_xvfb_moved.png");
    cBlurState state = SavedBlur(*run);
    EXPECT_NEAR(state.x, kAnchorX + 20, 0.01);
    EXPECT_NEAR(state.y, kAnchorY + 10, 0.01);
    PressKey(XK_F7);
    WaitForHandles([&](const cWindowPicture& p) { return Square(p).CentreX() == hx; },
                   "canvas_handles_xvfb_undone.png");
    state = SavedBlur(*run);
    EXPECT_NEAR(state.x, kAnchorX, 0.01);
    EXPECT_NEAR(state.y, kAnchorY, 0.01);

    // The arrow's tip (80 view pixels right of the square) dragged round to 30 degrees above: the angle turns by 30
    // degrees, the length stays.
    const int32_t tipX = hx + 2 * int32_t(kBlurLength);
    const double turn = 30 * M_PI / 180;
    const int32_t toX = hx + int32_t(std::lround(2 * kBlurLength * std::cos(turn)));
    const int32_t toY = hy - int32_t(std::lround(2 * kBlurLength * std::sin(turn)));
    DragAtEase({tipX, hy}, {{toX, toY}});
    Rest();
    WaitForHandles([&](const cWindowPicture& p) { return Arrow(p).top < hy - 30; }, "canvas_handles_xvfb_turned.png");
    state = SavedBlur(*run);
    EXPECT_NEAR(state.angle, 30, 1.0);
    EXPECT_NEAR(state.length, kBlurLength, 1.0);
    EXPECT_NEAR(state.x, kAnchorX, 0.01);
    PressKey(XK_F7);
    WaitForHandles([&](const cWindowPicture& p) { return Arrow(p).Height() < 12; },
                   "canvas_handles_xvfb_turn_undone.png");
    state = SavedBlur(*run);
    EXPECT_NEAR(state.angle, 0, 0.01);

    // The view turned by 30 degrees (shift+Page Up twice) at 200 %, then at 50 % and 33 %: the square dragged by
    // (40, 20) view pixels ends under the pointer, and the point moves by that length in image pixels.
    struct cRow {
        const char* artefact;
        int32_t zoomOutPresses; // "<" presses before the row
        double zoom;
    };
    for (int32_t press = 0; press < 2; ++press) {
        PressKeyWith(XK_Shift_L, XK_Page_Up);
        TakeInput(std::chrono::milliseconds(200));
    }
    for (const cRow& row :
         {cRow{"canvas_handles_xvfb_200_turned.png", 0, 2.0}, cRow{"canvas_handles_xvfb_50_turned.png", 4, 0.5},
          cRow{"canvas_handles_xvfb_33_turned.png", 1, 1.0 / 3}}) {
        SCOPED_TRACE(row.artefact);
        for (int32_t press = 0; press < row.zoomOutPresses; ++press) {
            PressKeyWith(XK_Shift_L, XK_comma);
            TakeInput(std::chrono::milliseconds(200));
        }
        Rest();
        // The arrow leans: 30 degrees of its length on screen rise above the square.
        const cWindowPicture before = WaitForHandles(
            [&](const cWindowPicture& p) {
                const cBox arrow = Arrow(p);
                return arrow.Height() >= int32_t(kBlurLength * row.zoom * 0.5) - 2;
            },
            "canvas_handles_xvfb_before_drag.png");
        const cBlurState was = SavedBlur(*run);
        const cBox at = Square(before);
        const int32_t fromX = at.CentreX(), fromY = at.CentreY();
        DragAtEase({fromX, fromY}, {{fromX + 40, fromY + 20}});
        Rest();
        const cWindowPicture after = WaitForHandles(
            [&](const cWindowPicture& p) { return std::abs(Square(p).CentreX() - (fromX + 40)) <= 1; }, row.artefact);
        const cBox moved = Square(after);
        EXPECT_NEAR(moved.CentreX(), fromX + 40, 1);
        EXPECT_NEAR(moved.CentreY(), fromY + 20, 1);
        const cBlurState now = SavedBlur(*run);
        EXPECT_NEAR(std::hypot(now.x - was.x, now.y - was.y), std::hypot(40, 20) / row.zoom, 1.5 / row.zoom);
    }
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// A Wave filter whose centre has three keys along a line: its motion path shows them as squares joined by the curve,
// the centre's value as a green square and the radius as a circle with two side handles.
struct cWaveState {
    int32_t keys = 0;
    std::vector<uint32_t> modes;
    double radius = 0;
};

constexpr uint32_t kPathSelectedKey = 0xaaaa00;
constexpr uint32_t kPathValue = 0x00aa00;
constexpr double kKeyY = 150;
constexpr double kKeyX[3] = {100, 240, 380};
constexpr double kWaveRadius = 40;

class CanvasPathXvfb : public CanvasHandlesXvfb {
protected:
    static void FillWaveStack(cFilterStack* stack) {
        auto* filter = new nFilterStack::cFSFWave(stack);
        stack->AddFilter(filter);
        filter->Radius()->SetValue(kWaveRadius);
        for (int32_t i = 0; i < 3; ++i) {
            filter->KeyList()->SetTime(5.0 * i, true);
            filter->Centre()->Refresh();
            filter->Centre()->SetValue(nFilterStack::cPathPoint2D{kKeyX[i], kKeyY, 0});
            if (i == 0)
                filter->Centre()->ToggleKey();
        }
        filter->KeyList()->SetTime(0, true);
        filter->KeyList()->SelectKey(0, -1, 0);
        filter->Centre()->Refresh();
    }
    cWaveState SavedWave(const cProgramRun& run) {
        cFilterStack reread(cWString(u"reread"));
        cWaveState state;
        EXPECT_TRUE(StackSavedByScript(run, reread));
        auto* wave = reread.FilterCount() == 1 ? dynamic_cast<nFilterStack::cFSFWave*>(reread.FilterAt(0)) : nullptr;
        EXPECT_NE(wave, nullptr);
        if (wave != nullptr) {
            const int32_t id = wave->Centre()->KeyTrackIds()[0];
            state.keys = wave->KeyList()->KeyCount(id);
            for (int32_t i = 0; i < state.keys; ++i)
                state.modes.push_back(wave->KeyList()->KeyInterpolation(id, i));
            state.radius = wave->Radius()->Value();
        }
        return state;
    }
    // Pixels of the colour within 7 pixels of a view point.
    static int32_t Near(const cWindowPicture& picture, int32_t x, int32_t y, uint32_t colour) {
        int32_t count = 0;
        for (int32_t dy = -7; dy <= 7; ++dy)
            for (int32_t dx = -7; dx <= 7; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < picture.width && y + dy < picture.height)
                    count += picture.At(x + dx, y + dy) == colour ? 1 : 0;
        return count;
    }
    // The view point of an image point (the view shows the clip at 100 %, placed by the value's green square).
    int32_t ViewX(double x) const { return mOriginX + int32_t(std::lround(x)); }
    int32_t ViewY(double y) const { return mOriginY + int32_t(std::lround(y)); }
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
    bool Selected(const cWindowPicture& p, int32_t key) const {
        return Near(p, ViewX(kKeyX[key]), ViewY(kKeyY), kPathSelectedKey) > 0;
    }
    // A right click on the view point; the popup menu's box (empty when none opened) and its picture.
    cBox OpenMenu(int32_t x, int32_t y, cWindowPicture* opened) {
        MoveTo(x, y);
        TakeInput(std::chrono::milliseconds(300));
        const cWindowPicture before = Settled(8);
        Click(x, y, 3);
        // The menu opens at the pointer: what changed near it (the status bar changes too).
        const auto box = [&](const cWindowPicture& now) {
            return BoxWhere(now.width, std::max(0, y - 20), std::min(now.height, y + 200), [&](int32_t px, int32_t py) {
                return px >= x - 20 && px < x + 300 && now.At(px, py) != before.At(px, py);
            });
        };
        WaitFor(
            [&] {
                const cBox menu = box(Shoot());
                return menu.Width() > 40 && menu.Height() > 60;
            },
            std::chrono::seconds(30));
        *opened = Settled(8);
        return box(*opened);
    }

    int32_t mOriginX = 0;
    int32_t mOriginY = 0;
};

TEST_F(CanvasPathXvfb, ThePathsMenuChangesTheKeysInterpolationAndDeletesThemABandSelectsAndTheRadiusHandleUndoes) {
    std::unique_ptr<cProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartWithStack("wave.stk", FillWaveStack, &run));
    if (!Going())
        return;
    // The value's green square sits on the first key.
    cWindowPicture shown = WaitForPicture([&](const cWindowPicture& p) { return InView(p, kPathValue).count > 0; },
                                          "canvas_path_xvfb_shown.png");
    const cBox value = InView(shown, kPathValue);
    ASSERT_GT(value.count, 0);
    mOriginX = value.CentreX() - int32_t(kKeyX[0]);
    mOriginY = value.CentreY() - int32_t(kKeyY);
    for (int32_t key = 0; key < 3; ++key)
        EXPECT_GT(Near(shown, ViewX(kKeyX[key]), ViewY(kKeyY), kHandleSquare), 0) << "key " << key;
    EXPECT_FALSE(Selected(shown, 1));
    cWaveState state = SavedWave(*run);
    ASSERT_EQ(state.keys, 3);

    // A rubber band from empty space below the path over the last two keys selects them.
    DragAtEase({ViewX(200), ViewY(220)}, {{ViewX(300), ViewY(180)}, {ViewX(420), ViewY(120)}});
    Rest();
    shown = WaitForPicture([&](const cWindowPicture& p) { return Selected(p, 1) && Selected(p, 2); },
                           "canvas_path_xvfb_banded.png");
    EXPECT_FALSE(Selected(shown, 0));

    // The last key's menu: "Smooth" (the sixth of its seven rows) for the selected keys.
    cWindowPicture opened;
    cBox menu = OpenMenu(ViewX(kKeyX[2]), ViewY(kKeyY), &opened);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("canvas_path_xvfb_menu.png"), opened));
    ASSERT_GT(menu.Height(), 60) << "no menu";
    int32_t row = (menu.Height() - 8) / 7;
    const auto rowY = [&](const cBox& box, int32_t index) { return box.top + 4 + index * row + row / 2; };
    ASSERT_TRUE(HoverMenuRow(opened, menu.left + 10, rowY(menu, 5))) << "the Smooth row does not light up";
    Click(menu.left + 10, rowY(menu, 5));
    Rest();
    EXPECT_TRUE(WaitFor(
        [&] {
            state = SavedWave(*run);
            return state.modes == std::vector<uint32_t>{0, 2, 2};
        },
        std::chrono::seconds(20)))
        << state.modes.size() << " keys, modes " << (state.modes.empty() ? 9 : state.modes[0]) << " "
        << (state.modes.size() < 2 ? 9 : state.modes[1]) << " " << (state.modes.size() < 3 ? 9 : state.modes[2]);

    // Again the menu; its first row opens the submenu whose one item deletes the selected keys.
    menu = OpenMenu(ViewX(kKeyX[2]), ViewY(kKeyY), &opened);
    ASSERT_GT(menu.Height(), 60) << "no second menu";
    row = (menu.Height() - 8) / 7;
    // The pointer opened the menu on its first row, which opens the submenu; its one item is written in red.
    cBox submenu;
    int32_t nudges = 0;
    WaitFor(
        [&] {
            MoveTo(menu.left + 10 + (++nudges & 1), rowY(menu, 0));
            Pause(100);
            const cWindowPicture now = Shoot();
            submenu = BoxWhere(now.width, rowY(menu, 0) - 20, rowY(menu, 0) + 40, [&](int32_t x, int32_t y) {
                const uint32_t c = now.At(x, y);
                return x > menu.left + 40 && x < menu.left + 700 && (c >> 16) >= 0xe0 && ((c >> 8) & 0xff) < 0x60 &&
                       (c & 0xff) < 0x60;
            });
            return submenu.Width() > 30;
        },
        std::chrono::seconds(30));
    const cWindowPicture withSubmenu = Settled(8);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("canvas_path_xvfb_submenu.png"), withSubmenu));
    ASSERT_GT(submenu.Width(), 30) << "no submenu";
    MoveTo(submenu.left + 10, submenu.CentreY());
    TakeInput(std::chrono::milliseconds(300));
    Click(submenu.left + 10, submenu.CentreY());
    Rest();
    shown = WaitForPicture(
        [&](const cWindowPicture& p) {
            return Near(p, ViewX(kKeyX[2]), ViewY(kKeyY), kHandleSquare) == 0 &&
                   Near(p, ViewX(kKeyX[2]), ViewY(kKeyY), kPathSelectedKey) == 0;
        },
        "canvas_path_xvfb_deleted.png");
    state = SavedWave(*run);
    EXPECT_EQ(state.keys, 1);

    // The radius's right handle dragged 20 pixels outwards: the radius grows by 20; the stack's undo takes it back.
    const int32_t handleX = ViewX(kKeyX[0] + kWaveRadius), handleY = ViewY(kKeyY);
    DragAtEase({handleX, handleY}, {{handleX + 20, handleY}});
    Rest();
    EXPECT_TRUE(WaitFor([&] { return std::abs(SavedWave(*run).radius - (kWaveRadius + 20)) < 0.01; },
                        std::chrono::seconds(20)));
    WaitForPicture([&](const cWindowPicture& p) { return Near(p, handleX + 20, handleY, kHandleSquare) > 0; },
                   "canvas_path_xvfb_radius.png");
    PressKey(XK_F7);
    EXPECT_TRUE(
        WaitFor([&] { return std::abs(SavedWave(*run).radius - kWaveRadius) < 0.01; }, std::chrono::seconds(20)));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// A Shadow's anchor and its arrow of direction and distance: the arrow's tip dragged round by 30 degrees turns the
// direction by 30 and keeps the distance, and the stack's undo key turns it back.
TEST_F(CanvasHandlesXvfb, TheShadowsArrowTurnsItsDirection) {
    std::unique_ptr<cProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartWithStack(
        "shadow.stk",
        [](cFilterStack* stack) {
            auto* filter = new nFilterStack::cFSFShadow(stack);
            stack->AddFilter(filter);
            filter->Anchor()->SetValue(nFilterStack::cPathPoint2D{kAnchorX, kAnchorY, 0});
            filter->Direction()->SetValue(0);
            filter->Distance()->SetValue(kBlurLength);
            filter->Softness()->SetValue(0);
        },
        &run));
    if (!Going())
        return;
    Rest();
    // At 100 % the arrow runs the distance to the right of the anchor.
    const cWindowPicture shown =
        WaitForArrow([](const cBox& arrow) { return arrow.Height() < 14 && arrow.Width() >= 25; },
                     "canvas_handles_xvfb_shadow_shown.png");
    const cBox arrow = Arrow(shown);
    const int32_t tipX = arrow.right, tipY = arrow.CentreY();
    const int32_t anchorX = tipX - int32_t(kBlurLength);
    const double turn = 30 * M_PI / 180;
    DragAtEase({tipX, tipY}, {{anchorX + int32_t(std::lround(kBlurLength * std::cos(turn))),
                               tipY - int32_t(std::lround(kBlurLength * std::sin(turn)))}});
    Rest();
    WaitForArrow([&](const cBox& a) { return a.top < tipY - 12; }, "canvas_handles_xvfb_shadow_turned.png");
    auto [direction, distance] = SavedShadow(*run);
    EXPECT_NEAR(direction, 30, 1.5);
    EXPECT_NEAR(distance, kBlurLength, 1.5);
    PressKey(XK_F7);
    WaitForArrow([&](const cBox& a) { return a.Height() < 14; }, "canvas_handles_xvfb_shadow_undone.png");
    std::tie(direction, distance) = SavedShadow(*run);
    EXPECT_NEAR(direction, 0, 0.01);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// A Radial blur's centre is its motion path's value square: dragged by (30, 20) view pixels at 100 % it moves the
// centre by (30, 20) image pixels, and the stack's undo key puts it back; dragged while the program is too busy to
// take the moves one by one it ends in the same place.
TEST_F(CanvasHandlesXvfb, TheRadialBlursCentreFollowsItsDraggedSquare) {
    std::unique_ptr<cProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartWithStack(
        "radial.stk",
        [](cFilterStack* stack) {
            auto* filter = new nFilterStack::cFSFRadialBlur(stack);
            stack->AddFilter(filter);
            filter->Centre()->SetValue(nFilterStack::cPathPoint2D{kAnchorX, 150, 0});
        },
        &run));
    if (!Going())
        return;
    Rest();
    auto savedCentre = [&] {
        cFilterStack reread(cWString(u"reread"));
        EXPECT_TRUE(StackSavedByScript(*run, reread));
        auto* blur =
            reread.FilterCount() == 1 ? dynamic_cast<nFilterStack::cFSFRadialBlur*>(reread.FilterAt(0)) : nullptr;
        EXPECT_NE(blur, nullptr);
        return blur != nullptr ? blur->Centre()->Value() : nFilterStack::cPathPoint2D{};
    };
    auto square = [&](const char* artefact, const std::function<bool(const cBox&)>& test) {
        cWindowPicture shown;
        cBox box;
        const bool ok = WaitFor(
            [&] {
                shown = Settled(8);
                box = InView(shown, kPathValue);
                return box.count > 0 && test(box);
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), shown));
        EXPECT_TRUE(ok) << artefact;
        return box;
    };
    const cBox at = square("canvas_handles_xvfb_radial_shown.png", [](const cBox&) { return true; });
    const int32_t x = at.CentreX(), y = at.CentreY();
    DragAtEase({x, y}, {{x + 30, y + 20}});
    Rest();
    square("canvas_handles_xvfb_radial_moved.png",
           [&](const cBox& b) { return std::abs(b.CentreX() - (x + 30)) <= 1; });
    nFilterStack::cPathPoint2D centre = savedCentre();
    EXPECT_NEAR(centre.x, kAnchorX + 30, 1.0);
    EXPECT_NEAR(centre.y, 150 + 20, 1.0);
    PressKey(XK_F7);
    square("canvas_handles_xvfb_radial_undone.png", [&](const cBox& b) { return std::abs(b.CentreX() - x) <= 1; });
    centre = savedCentre();
    EXPECT_NEAR(centre.x, kAnchorX, 0.01);
    EXPECT_NEAR(centre.y, 150, 0.01);
    // On a busy machine the moves and the release arrive together: the square still ends where the button was let
    // go.
    DragWhileBusy({x, y}, {x + 30, y + 20}, 10);
    Rest();
    square("canvas_handles_xvfb_radial_busy.png", [&](const cBox& b) { return std::abs(b.CentreX() - (x + 30)) <= 1; });
    centre = savedCentre();
    EXPECT_NEAR(centre.x, kAnchorX + 30, 1.0);
    EXPECT_NEAR(centre.y, 150 + 20, 1.0);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
