// The built program on a real X server, driven with XTest input: a key bound to "OpenEffectPanel" opens the
// effect-stack panel over the main window; its add-filter field's menu, Stylize group, Blender adds a Blender filter,
// whose row appears in the panel. The panel opens with the preview on: the canvas shows the image shuffled by the
// stack while the layer's pixels, read back by a script, are still the image's own. Apply shuffles the layer itself,
// and Ctrl+Z brings the image back. The pictures are kept as test artefacts
// ("test-artefacts/effect_stack_panel_xvfb*.png" in the build tree).
// A stack whose Center blur centre lies a million pixels off the picture previews within 2 s, the program answering
// (its picture "test-artefacts/effect_stack_panel_xvfb_far_centre.png").
// A second run drags a row to reorder two filters (the canvas shows the other order), applies to all layers at all
// frames through the apply fields (one undo step), closes and reopens the panel (its place and fields kept) and
// starts again in the same room (the panel and its split come back); its pictures are
// "test-artefacts/effect_stack_panel_fields*.png".
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/effect_stack_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/center_blur_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"

// A namespace of its own: the shared support's names are brought in here only, not into the anonymous namespace
// that the files compiled with this one share.
namespace nEffectStackPanelXvfbTests {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using namespace nEffectStackXvfbTest;

// The clip of the shared support: 480 x 300, its left half red and its right half blue. The Blender filter shuffles
// pixels, so it shows blue in the red half and red in the blue half.
constexpr const char* kRedAnswer = "192 32 32 255";

class EffectStackPanelXvfb : public cEffectStackXvfbTest {
protected:
    // Image points of the red half's lower part, where no panel of a fresh start covers the canvas.
    std::vector<cPoint> RedPoints() const {
        std::vector<cPoint> points;
        for (int32_t y = 200; y < 290; y += 15)
            for (int32_t x = 130; x < 235; x += 15)
                points.push_back({x, y});
        return points;
    }
    // How many of the red points the picture shows blue.
    int32_t BlueAmongRed(const cWindowPicture& picture) const {
        int32_t blue = 0;
        for (const cPoint& p : RedPoints()) {
            const auto [x, y] = Screen(p);
            blue += Near(picture.At(x, y), kBlue) ? 1 : 0;
        }
        return blue;
    }
    // How many of the red points the current layer holds in red, as a script reads them.
    int32_t RedInLayer(const cProgramRun& run) {
        std::string script = "a=\"\"\n";
        for (const cPoint& p : RedPoints())
            script += "cv_getpixel " + std::to_string(p.x) + " " + std::to_string(p.y) +
                      "\na=concat(concat(a,result),\";\")\n";
        const std::string answer = AskByHandOver(run, script + "answer=a\n");
        if (answer.empty())
            return -1;
        int32_t red = 0;
        for (size_t at = 0, end = 0; (end = answer.find(';', at)) != std::string::npos; at = end + 1)
            red += answer.compare(at, end - at, kRedAnswer) == 0 ? 1 : 0;
        return red;
    }
};

TEST_F(EffectStackPanelXvfb, KeyOpensThePanelBlenderAddsARowPreviewKeepsTheLayerApplyChangesItCtrlZRestores) {
    const std::string project = WriteOneClipProject(mBase + "/halves.crvp", kClipWidth, kClipHeight,
                                                    [](int32_t x, int32_t) { return x < kClipWidth / 2 ? kRed : kBlue; });
    ASSERT_TRUE(std::filesystem::exists(project));
    std::unique_ptr<cProgramRun> run;
    cWindowPicture start;
    LaunchOnCanvas(&run, project, kBlue, &start, "[Keyboard]\nF5=OpenEffectPanel\n");
    if (!Going())
        return;
    const std::vector<cPoint> points = RedPoints();
    for (const cPoint& p : points) {
        const auto [x, y] = Screen(p);
        ASSERT_TRUE(Near(start.At(x, y), kRed)) << "the canvas shows the red half at " << p.x << "," << p.y;
    }
    const int32_t count = int32_t(points.size());
    ASSERT_EQ(RedInLayer(*run), count);

    // (a) The key opens the panel: a window about 477 units wide, 145 high.
    PressKey(XK_F5);
    cBox panel;
    cWindowPicture shown;
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            // Only the rows between the tool bars and the canvas count: below, the window changes on its own, and
            // the tool bar's effect button lights up.
            panel = Difference(start, shown, kToolBarsBottom, mCanvas.top - 10);
            return panel.Width() >= 400 && panel.Height() >= 120;
        },
        std::chrono::seconds(60)))
        << "no panel; changed " << panel.Width() << " x " << panel.Height() << "\n" << run->Err();
    EXPECT_LE(panel.Width(), 520);
    EXPECT_FALSE(Difference(start, shown, 0, kToolBarsBottom).Empty()) << "the tool bar's effect button lights up";
    EXPECT_EQ(BlueAmongRed(shown), 0) << "an empty stack shows the image as it is";
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_panel_xvfb_open.png"), shown));

    // (b) The add-filter field pops its menu up at the pointer; its Stylize group's Blender row adds the filter.
    mPanel = panel;
    cWindowPicture opened;
    AddFilterFromMenu(*run, shown, kStylizeRow, kBlenderRow, &opened);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_panel_xvfb_menu.png"), opened));

    // Blender's row appears in the panel's list, and with the preview on the canvas shows the shuffled image.
    cWindowPicture previewed;
    ASSERT_TRUE(WaitFor(
        [&] {
            previewed = Settled(8);
            return BlueAmongRed(previewed) > count / 5;
        },
        std::chrono::seconds(60)))
        << "the preview shows the stack: " << BlueAmongRed(previewed) << " of " << count << run->Err();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_panel_xvfb_preview.png"), previewed));
    const cBox list = BoxWhere(previewed.width, panel.top + 40, panel.top + 90, [&](int32_t x, int32_t y) {
        return x > panel.left + 10 && x < panel.left + 200 && previewed.At(x, y) != shown.At(x, y);
    });
    EXPECT_GT(list.count, 20) << "Blender's row shows its name";
    // The layer keeps its own pixels while the preview shows the stack.
    EXPECT_EQ(RedInLayer(*run), count);

    // (c) Apply (the button centred at the panel's bottom) shuffles the layer itself.
    const cBox apply = BoxWhere(previewed.width, panel.bottom - 40, panel.bottom + 1, [&](int32_t x, int32_t y) {
        return x >= panel.left && x <= panel.right && previewed.At(x, y) == kButtonFace;
    });
    ASSERT_GT(apply.count, 500) << "the apply button";
    const int32_t applyX = apply.CentreX();
    const int32_t applyY = apply.CentreY();
    Click(applyX, applyY);
    MoveTo(1200, 1000);
    int32_t red = count;
    ASSERT_TRUE(WaitFor(
        [&] {
            red = RedInLayer(*run);
            return red >= 0 && red < count - count / 5;
        },
        std::chrono::seconds(60)))
        << "the layer holds " << red << " of " << count << " red" << run->Err();
    const cWindowPicture applied = Settled(8);
    EXPECT_GT(BlueAmongRed(applied), count / 5) << "the canvas shows the applied stack";
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_panel_xvfb_applied.png"), applied));

    // (d) Ctrl+Z with the pointer over the canvas: the image comes back, on the canvas and in the layer.
    const auto [restX, restY] = Screen(points.front());
    MoveTo(restX, restY - 60);
    PressKey(XK_z, true);
    cWindowPicture undone;
    ASSERT_TRUE(WaitFor(
        [&] {
            undone = Settled(8);
            return BlueAmongRed(undone) == 0;
        },
        std::chrono::seconds(60)))
        << "the canvas shows the image again: " << BlueAmongRed(undone) << " blue" << run->Err();
    EXPECT_EQ(RedInLayer(*run), count);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// A stack whose Center blur has its centre a million pixels off the picture: its lines reach no further than the
// picture's diagonal, so loading it into the panel draws the preview at once (it took minutes) and the program
// keeps answering.
TEST_F(EffectStackPanelXvfb, AStackWithACentreFarOffThePicturePreviewsAtOnceAndTheProgramKeepsAnswering) {
    const std::string project = WriteOneClipProject(mBase + "/halves.crvp", kClipWidth, kClipHeight,
                                                    [](int32_t x, int32_t) { return x < kClipWidth / 2 ? kRed : kBlue; });
    const std::string stackFile = mBase + "/far.stk";
    WriteStackFile(stackFile, [](cFilterStack* stack) {
        auto* blur = new nFilterStack::cFSFCenterBlur(stack);
        stack->AddFilter(blur);
        blur->Centre()->SetValue(nFilterStack::cPathPoint2D{1e6, 1e6, 0});
    });
    std::unique_ptr<cProgramRun> run;
    cWindowPicture start;
    LaunchOnCanvas(&run, project, kBlue, &start);
    if (!Going())
        return;
    const std::vector<cPoint> points = RedPoints();
    const auto redShown = [&](const cWindowPicture& picture) {
        int32_t red = 0;
        for (const cPoint& p : points) {
            const auto [x, y] = Screen(p);
            red += Near(picture.At(x, y), kRed) ? 1 : 0;
        }
        return red;
    };
    const int32_t count = int32_t(points.size());
    ASSERT_EQ(redShown(start), count);

    const auto loaded = std::chrono::steady_clock::now();
    LoadStackByScript(*run, stackFile);
    // The blur's lines run from the red half towards the far corner, into the blue half: the preview mixes them.
    cWindowPicture previewed;
    ASSERT_TRUE(WaitFor(
        [&] {
            previewed = Settled(8);
            return redShown(previewed) < count / 2;
        },
        std::chrono::seconds(60)))
        << "the preview shows the blur: " << redShown(previewed) << " of " << count << " still red" << run->Err();
    const auto drawn = std::chrono::steady_clock::now();
    EXPECT_LT(drawn - loaded, std::chrono::seconds(2)) << "the preview is drawn within 2 s";
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_panel_xvfb_far_centre.png"), previewed));
    EXPECT_EQ(AskByHandOver(*run, "answer=\"answering\"\n"), "answering");
    EXPECT_LT(std::chrono::steady_clock::now() - drawn, std::chrono::seconds(2)) << "the program answers at once";
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// Two layers of two frames each, every image the red and blue halves.
std::string WritePanelTwoLayerProject(const std::string& path) {
    return WriteNewClipProject(path, kClipWidth, kClipHeight, [](cMultiProject* clip) {
        cRGBABlock image(kClipWidth, kClipHeight);
        for (int32_t y = 0; y < kClipHeight; ++y)
            for (int32_t x = 0; x < kClipWidth; ++x)
                image.At(x, y) = ArgbPixel(0xff000000u | (x < kClipWidth / 2 ? kRed : kBlue));
        cLayer* first = clip->mCurrentLayer;
        EXPECT_NE(first, nullptr);
        if (first == nullptr)
            return false;
        auto* second = new cLayer(clip, kClipWidth, kClipHeight, first->mType);
        second->mFirstFrame = second->mLastFrame = 0;
        cMultiProject::InsertLayerAfter(clip, clip->LastLayer(), second);
        for (cLayer* layer : {first, second}) {
            EXPECT_EQ(layer->SetImage(image, 0, nullptr), 1);
            EXPECT_TRUE(layer->InsertEmptyFrame(0));
            EXPECT_EQ(layer->SetImage(image, 1, nullptr), 1);
        }
        clip->mCurrentFrame = 0;
        return true;
    });
}

// A stack file of Blenders with the seeds, filter 0 first, their rows closed.
void WritePanelBlenderStack(const std::string& path, const std::vector<int32_t>& seeds) {
    WriteStackFile(path, [&](cFilterStack* stack) {
        for (const int32_t seed : seeds) {
            auto* filter = new nFilterStack::cFSFBlender(stack);
            filter->Seed()->SetValue(seed);
            filter->SetDisclosed(false);
            stack->AddFilter(filter);
        }
    });
}

class EffectStackPanelFieldsXvfb : public EffectStackPanelXvfb {
protected:
    // The panel's stack as cv_stacksave writes it: the seeds of its Blenders, filter 0 first, "," after each.
    std::string PanelSeeds(const cProgramRun& run) {
        const std::string path = mBase + "/readback.ini";
        std::filesystem::remove(path);
        AskByHandOver(run, "cv_stacksave \"" + path + "\"\nanswer=\"saved\"\n");
        RegisterBuiltinFilters();
        cConfigFile file(PathOf(path));
        cFilterStack stack(cWString(u"readback"));
        stack.Load(file, cWString(u"Stack"), PathOf(path), false, true);
        std::string seeds;
        for (int32_t i = 0; i < stack.FilterCount(); ++i)
            if (auto* blender = dynamic_cast<nFilterStack::cFSFBlender*>(stack.FilterAt(i)))
                seeds += std::to_string(int32_t(blender->Seed()->Value())) + ",";
        return seeds;
    }
    // For each layer (by position) and frame, how many of the red points the image holds in red, as a script reads
    // them; the first layer and frame are current again afterwards.
    std::vector<int32_t> RedInEveryImage(const cProgramRun& run, const std::vector<std::string>& layers) {
        std::vector<int32_t> red;
        for (const std::string& layer : layers) {
            for (int32_t frame = 0; frame < 2; ++frame) {
                AskByHandOver(run, "cv_layerset " + layer + "\ncv_layerimage " + std::to_string(frame) +
                                       "\nanswer=\"ok\"\n");
                red.push_back(RedInLayer(run));
            }
        }
        AskByHandOver(run, "cv_layerset " + layers.front() + "\ncv_layerimage 0\nanswer=\"ok\"\n");
        return red;
    }
    // The menu of an option field: a click on the field, then on the item (the menu opens just below the pointer,
    // items 17 high), once the menu shows.
    void ChooseFromField(const cWindowPicture& before, int32_t x, int32_t y, int32_t item) {
        cWindowPicture opened;
        int32_t tries = 0;
        ASSERT_TRUE(WaitFor(
            [&] {
                if (tries++ % 8 == 0)
                    Click(x, y);
                opened = Settled(8);
                return !Difference(before, opened, y + 8, y + 60).Empty();
            },
            std::chrono::seconds(60)))
            << "the field's menu opens";
        const int32_t rowY = y + (item + 1) * kMenuRowHeight;
        ASSERT_TRUE(HoverMenuRow(opened, x + 10, rowY)) << "the item lights up";
        Click(x + 10, rowY);
        MoveTo(1200, 1000);
    }
};

TEST_F(EffectStackPanelFieldsXvfb, DraggedRowReordersTheStackApplyFieldsReachEveryLayerAndFrameReopenedPanelKeepsAll) {
    const std::string project = WritePanelTwoLayerProject(mBase + "/layers.crvp");
    ASSERT_TRUE(std::filesystem::exists(project));
    const std::string stackFile = mBase + "/two.ini";
    ASSERT_NO_FATAL_FAILURE(WritePanelBlenderStack(stackFile, {5, 9}));
    // A room keeps the windows' layout from one run to the next.
    std::unique_ptr<cProgramRun> run;
    cWindowPicture start;
    LaunchOnCanvas(&run, project, kBlue, &start,
                   "Room=Room1\n[Keyboard]\nF5=OpenEffectPanel\nF6=CloseEffectPanel\nF7=MultiRedo\n");
    if (!Going())
        return;
    const int32_t count = int32_t(RedPoints().size());
    const std::vector<std::string> layers = {AskByHandOver(*run, "cv_layergetid 0\nanswer=result\n"),
                                             AskByHandOver(*run, "cv_layergetid 1\nanswer=result\n")};
    ASSERT_NE(layers[0], layers[1]);
    ASSERT_EQ(RedInEveryImage(*run, layers), (std::vector<int32_t>{count, count, count, count}));

    // The panel opens with the stack's two rows, the preview on.
    PressKey(XK_F5);
    AskByHandOver(*run, "cv_stackload \"" + stackFile + "\"\nanswer=\"loaded\"\n");
    cBox panel;
    cWindowPicture shown;
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            panel = Difference(start, shown, kToolBarsBottom, mCanvas.top - 10);
            return panel.Width() >= 400 && panel.Height() >= 120 && BlueAmongRed(shown) > count / 5;
        },
        std::chrono::seconds(60)))
        << "no panel with a preview" << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_panel_fields_open.png"), shown));
    ASSERT_EQ(PanelSeeds(*run), "5,9,");

    // (a) The top row (filter 1) dragged by its name below the bottom row becomes filter 0: the stack renders in the
    // other order and the canvas shows another shuffle. The list starts 19 + 20 pixels below the panel's top; closed
    // rows are about 24 high, their names 44 to the right of the list's left; the drop lies under both rows, in the
    // list's free end.
    const int32_t listTop = panel.top + 19 + 20;
    const int32_t nameX = panel.left + 2 + 70;
    Drag({nameX, listTop + 12}, {{nameX, listTop + 30}, {nameX, listTop + 54}}, 6, 60);
    MoveTo(1200, 1000);
    std::string seeds;
    ASSERT_TRUE(WaitFor(
        [&] {
            seeds = PanelSeeds(*run);
            return seeds == "9,5,";
        },
        std::chrono::seconds(30)))
        << "the stack after the drag: " << seeds << run->Err();
    cWindowPicture reordered;
    ASSERT_TRUE(WaitFor(
        [&] {
            reordered = Settled(8);
            return Difference(shown, reordered, mCanvas.top, mCanvas.bottom).count > 1000;
        },
        std::chrono::seconds(30)))
        << "the canvas shows the other order" << run->Err();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_panel_fields_dragged.png"), reordered));

    // (b) The apply line (106 below the inner top): target "All layers", frames "All frames"; Apply renders into
    // both images of both layers, one undo step.
    const int32_t innerTop = panel.top + 19;
    const int32_t applyLineY = innerTop + 106 + 8;
    const int32_t slot = (477 - 9) / 4;
    const int32_t targetX = panel.left + 2 + slot + 3 + 10;
    const int32_t framesX = targetX + slot + 3;
    ChooseFromField(reordered, targetX, applyLineY, 2);
    const cWindowPicture targeted = Settled(8);
    ChooseFromField(targeted, framesX, applyLineY, 1);
    // The split field (the preview line, 83 below the inner top, its last quarter): the original on the right.
    const int32_t splitY = innerTop + 83 + 8;
    const int32_t splitLeft = panel.left + 2 + 477 - slot;
    const cWindowPicture framed = Settled(8);
    ChooseFromField(framed, splitLeft + 10, splitY, 2);
    const cWindowPicture fields = Settled(8);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_panel_fields_set.png"), fields));
    EXPECT_FALSE(Difference(reordered, fields, applyLineY - 8, applyLineY + 8).Empty()) << "the fields name the choice";
    const cBox apply = BoxWhere(fields.width, panel.bottom - 24, panel.bottom + 1, [&](int32_t x, int32_t y) {
        return x >= panel.left && x <= panel.right && fields.At(x, y) == kButtonFace;
    });
    ASSERT_GT(apply.count, 500) << "the apply button";
    Click(apply.CentreX(), apply.CentreY());
    MoveTo(1200, 1000);
    cWindowPicture applied;
    ASSERT_TRUE(WaitFor(
        [&] {
            applied = Settled(8);
            return BlueAmongRed(applied) > count / 5;
        },
        std::chrono::seconds(60)))
        << "the canvas shows the applied stack" << run->Err();
    // One Ctrl+Z with the pointer over the canvas takes the whole apply back, in every image.
    const auto [restX, restY] = Screen(RedPoints().front());
    MoveTo(restX, restY - 60);
    PressKey(XK_z, true);
    ASSERT_TRUE(WaitFor([&] { return BlueAmongRed(Settled(8)) == 0; }, std::chrono::seconds(60)))
        << "the canvas shows the image again" << run->Err();
    // Redone (F7), the apply is there again in every image of both layers.
    PressKey(XK_F7);
    ASSERT_TRUE(WaitFor([&] { return BlueAmongRed(Settled(8)) > count / 5; }, std::chrono::seconds(60)))
        << "the redo shows on the canvas" << run->Err();
    std::vector<int32_t> red;
    ASSERT_TRUE(WaitFor(
        [&] {
            red = RedInEveryImage(*run, layers);
            return std::all_of(red.begin(), red.end(), [&](int32_t r) { return r >= 0 && r < count - count / 5; });
        },
        std::chrono::seconds(60)))
        << "every image is shuffled: " << red[0] << " " << red[1] << " " << red[2] << " " << red[3] << run->Err();
    MoveTo(1200, 1000);

    // (c) Closed and opened again: the panel comes back in its place with its fields as they were.
    const cWindowPicture before = Settled(8);
    PressKey(XK_F6);
    ASSERT_TRUE(WaitFor([&] { return Difference(before, Settled(8), panel.top, panel.bottom + 1).count > 10000; },
                        std::chrono::seconds(30)))
        << "the panel closes" << run->Err();
    PressKey(XK_F5);
    cWindowPicture reopened;
    ASSERT_TRUE(WaitFor(
        [&] {
            reopened = Settled(8);
            // The panel's columns only: the preview's split line crosses the canvas beside it.
            return BoxWhere(reopened.width, applyLineY - 8, panel.bottom + 1,
                            [&](int32_t x, int32_t y) {
                                return x >= panel.left && x <= panel.right && before.At(x, y) != reopened.At(x, y);
                            })
                .Empty();
        },
        std::chrono::seconds(30)))
        << "the apply line and the button show as before" << run->Err();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_panel_fields_reopened.png"), reopened));

    // (d) The end of the run keeps the split and the window's layout; the next run shows the panel in its place at
    // once, its split field as it was.
    EXPECT_EQ(run->Stop(), 0) << run->Err();
    EXPECT_EQ(ReadSetting(u"EffectStackGUI", u"PreviewSplitMode"), "2");
    EXPECT_EQ(ReadSetting(u"Room1", u"FilterStackGUI-WinVisible"), "1");
    std::unique_ptr<cProgramRun> next;
    LaunchOnServer(&next, {project});
    if (!Going())
        return;
    auto splitField = [&](const cWindowPicture& a, const cWindowPicture& b) {
        return BoxWhere(a.width, splitY - 7, splitY + 7, [&](int32_t x, int32_t y) {
            return x >= splitLeft + 2 && x < panel.right - 4 && a.At(x, y) != b.At(x, y);
        });
    };
    cWindowPicture again;
    const bool back = WaitForWindow(*next, [&] {
        again = Settled(8);
        return splitField(reopened, again).Empty();
    });
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_panel_fields_next_run.png"), again));
    ASSERT_TRUE(back) << "the panel is back in its place with its split" << next->Err();
    EXPECT_FALSE(splitField(start, again).Empty()) << "the split field shows over the start's picture";
    EXPECT_EQ(next->Stop(), 0) << next->Err();
}

// Eight rows overflow the list: a click on the scroller's down arrow (the lower of the two buttons at the
// scroller's far end, beside the list's bottom) moves the rows up by 40 pixels, and a click on the up arrow above it
// brings them back.
TEST_F(EffectStackPanelFieldsXvfb, TheScrollersArrowButtonsScrollTheRows) {
    const std::string project =
        WriteOneClipProject(mBase + "/arrows.crvp", kClipWidth, kClipHeight,
                            [](int32_t x, int32_t) { return x < kClipWidth / 2 ? kRed : kBlue; });
    ASSERT_TRUE(std::filesystem::exists(project));
    const std::string stackFile = mBase + "/eight.ini";
    // The top row (the last filter) open, so that the list's top is not one closed row after another.
    ASSERT_NO_FATAL_FAILURE(WriteStackFile(stackFile, [&](cFilterStack* stack) {
        for (int32_t seed = 1; seed <= 8; ++seed) {
            auto* filter = new nFilterStack::cFSFBlender(stack);
            filter->Seed()->SetValue(seed);
            filter->SetDisclosed(seed == 8);
            stack->AddFilter(filter);
        }
    }));
    std::unique_ptr<cProgramRun> run;
    cWindowPicture start;
    LaunchOnCanvas(&run, project, kBlue, &start, "[Keyboard]\nF5=OpenEffectPanel\n");
    if (!Going())
        return;
    const int32_t count = int32_t(RedPoints().size());
    PressKey(XK_F5);
    AskByHandOver(*run, "cv_stackload \"" + stackFile + "\"\nanswer=\"loaded\"\n");
    cBox panel;
    cWindowPicture shown;
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            panel = Difference(start, shown, kToolBarsBottom, mCanvas.top - 10);
            return panel.Width() >= 400 && panel.Height() >= 120 && BlueAmongRed(shown) > count / 5;
        },
        std::chrono::seconds(60)))
        << "no panel with a preview" << run->Err();
    ASSERT_EQ(PanelSeeds(*run), "1,2,3,4,5,6,7,8,");
    // The list frame runs from 19 to 81 below the inner top (19 below the panel's top), the scroller column is the
    // last 17 of the 477 inner columns: the scroller, then the up and the down arrow, 17 each, down to the list's
    // bottom. The rows are compared left of that column.
    const int32_t innerTop = panel.top + 19;
    const int32_t listTop = innerTop + 19 + 2;
    const int32_t listBottom = innerTop + 81 - 2;
    const int32_t arrowX = panel.left + 2 + 477 - 9;
    const int32_t upY = innerTop + 81 - 17 - 9;
    const int32_t downY = innerTop + 81 - 9;
    const int32_t rowsLeft = panel.left + 6;
    const int32_t rowsRight = panel.left + 2 + 477 - 24;
    auto listChanged = [&](const cWindowPicture& a, const cWindowPicture& b) {
        return BoxWhere(a.width, listTop, listBottom,
                        [&](int32_t x, int32_t y) { return x >= rowsLeft && x < rowsRight && a.At(x, y) != b.At(x, y); });
    };
    MoveTo(1200, 1000);
    const cWindowPicture top = Settled(8);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_panel_arrows_top.png"), top));

    Click(arrowX, downY);
    MoveTo(1200, 1000);
    cWindowPicture down;
    ASSERT_TRUE(WaitFor(
        [&] {
            down = Settled(8);
            return listChanged(top, down).count > 200;
        },
        std::chrono::seconds(30)))
        << "the rows move" << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("effect_stack_panel_arrows_down.png"), down));
    // What showed 40 pixels lower before shows here now: of the shifts from 0 to 48 pixels, 40 matches best.
    auto matching = [&](int32_t shift) {
        int32_t same = 0;
        for (int32_t y = listTop; y + 48 < listBottom; ++y)
            for (int32_t x = rowsLeft; x < rowsRight; ++x)
                same += down.At(x, y) == top.At(x, y + shift) ? 1 : 0;
        return same;
    };
    int32_t best = 0;
    for (int32_t shift = 1; shift <= 48; ++shift)
        if (matching(shift) > matching(best))
            best = shift;
    EXPECT_EQ(best, 40);

    Click(arrowX, upY);
    MoveTo(1200, 1000);
    cWindowPicture back;
    ASSERT_TRUE(WaitFor(
        [&] {
            back = Settled(8);
            return listChanged(top, back).Empty();
        },
        std::chrono::seconds(30)))
        << "the rows are back: " << listChanged(top, back).count << " pixels differ" << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace nEffectStackPanelXvfbTests
