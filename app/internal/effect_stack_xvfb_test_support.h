#pragma once
// What the end-to-end tests of the effect-stack panel share: a clip of red and blue halves over several frames, each
// frame marked in its top left corner; the panel opened by its key with a Blender filter added from the add-filter
// menu; the Seed editor's field and key button in the panel; the layer's pixels read by a script; and the Blender
// filter's own render of the clip's image for a seed, which says what the canvas and the layer must show.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/layer.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/internal/stack_file_test_support.h"
#include "effects/params/parameter_integer.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "image/rgba_block.h"

namespace nEffectStackXvfbTest {

using nProgramRunTest::cProgramRun;
using nProgramRunTest::WaitFor;
using nProjectWindowXvfbTest::BoxWhere;
using nProjectWindowXvfbTest::cBox;
using nProjectWindowXvfbTest::Difference;
using nProjectWindowXvfbTest::FindColour;
using nWindowPicture::cWindowPicture;

inline constexpr int32_t kClipWidth = 480;
inline constexpr int32_t kClipHeight = 300;
inline constexpr uint32_t kRed = 0xc02020;
inline constexpr uint32_t kBlue = 0x2020c0;
inline constexpr uint32_t kButtonFace = 0xc0c0c0;
// The panel's value fields are filled with this colour.
inline constexpr uint32_t kFieldColour = 0x3e5252;
inline constexpr int32_t kToolBarsBottom = 50;
// The frame mark: a square of this side in the top left corner, green by the frame number.
inline constexpr int32_t kMarkSide = 12;

inline uint32_t FrameMarkColour(int32_t frame) {
    return 0x000000u | (uint32_t(40 + 20 * frame) << 8);
}

// Frame f's image: the left half red, the right half blue, the frame's mark in the corner.
inline uint32_t FramePixel(int32_t frame, int32_t x, int32_t y) {
    if (x < kMarkSide && y < kMarkSide)
        return FrameMarkColour(frame);
    return x < kClipWidth / 2 ? kRed : kBlue;
}

// Writes a project of one 480 x 300 clip whose layer holds `frames` frames of their own (FramePixel); the path.
inline std::string WriteMarkedFramesProject(const std::string& path, int32_t frames) {
    return nProjectWindowXvfbTest::WriteNewClipProject(path, kClipWidth, kClipHeight, [&](cMultiProject* clip) {
        cLayer* layer = clip->mCurrentLayer;
        EXPECT_NE(layer, nullptr);
        if (layer == nullptr)
            return false;
        cRGBABlock image(kClipWidth, kClipHeight);
        for (int32_t f = 0; f < frames; ++f) {
            if (f > 0) {
                EXPECT_TRUE(layer->InsertEmptyFrame(f - 1));
            }
            for (int32_t y = 0; y < kClipHeight; ++y)
                for (int32_t x = 0; x < kClipWidth; ++x)
                    image.At(x, y) = ArgbPixel(0xff000000u | FramePixel(f, x, y));
            EXPECT_EQ(layer->SetImage(image, f, nullptr), 1);
        }
        clip->mCurrentFrame = 0;
        return true;
    });
}

// The Blender filter's render of frame f's image with the seed, as Apply renders it (quality 1, whole frames).
inline std::unique_ptr<cRGBABlock> BlenderRender(int32_t frame, int32_t seed) {
    cRGBABlock source(kClipWidth, kClipHeight);
    for (int32_t y = 0; y < kClipHeight; ++y)
        for (int32_t x = 0; x < kClipWidth; ++x)
            source.At(x, y) = ArgbPixel(0xff000000u | FramePixel(frame, x, y));
    auto result = std::make_unique<cRGBABlock>(kClipWidth, kClipHeight);
    nFilterStack::cFSFBlender blender(nullptr);
    blender.Seed()->SetValue(seed);
    cFilterRenderContext context(kClipWidth, kClipHeight, 24.0, 1.0, 0, frame, frame, frame, 1.0, false);
    blender.Render(&source, result.get(), context);
    return result;
}

// 0xRRGGBB of a pixel.
inline uint32_t Rgb(const cRGBAPixel& pixel) {
    return (uint32_t(pixel.r) << 16) | (uint32_t(pixel.g) << 8) | uint32_t(pixel.b);
}

// The add-filter menu: rows 17 units high, the middle of the first 10 below the menu's top; the two mode items, a
// separator, then the groups, Stylize the eighth; Blender's row in Stylize is the seventh.
inline constexpr int32_t kMenuRowHeight = 17;
inline constexpr int32_t kStylizeRow = 3 + 7;
inline constexpr int32_t kBlenderRow = 6;

using ::WriteStackFile;

// A test of the program on a project whose canvas shows a colour of its own.
class cCanvasXvfbTest : public nXvfbProgramTest::cXvfbProgramTest {
protected:
    // The program started on the project with the further settings (scripts may write files without asking); once
    // the canvas shows more than 20,000 pixels of the colour, the pointer rests off the canvas. The settled picture
    // goes to *start and the colour's box to mCanvas. Check Going() after it.
    void LaunchOnCanvas(std::unique_ptr<cProgramRun>* run, const std::string& project, uint32_t colour,
                        cWindowPicture* start, const std::string& settings = "") {
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n" + settings));
        LaunchOnServer(run, {project});
        if (!Going())
            return;
        ASSERT_TRUE(WaitForWindow(**run, [&] {
            mCanvas = FindColour(Shoot(), colour);
            return mCanvas.count > 20000;
        })) << (*run)->Err();
        MoveTo(1200, 1000);
        *start = Settled(8);
        mCanvas = FindColour(*start, colour);
    }

    // A script opens the effect-stack panel and loads the stack file into it.
    void LoadStackByScript(const cProgramRun& run, const std::string& stackFile) {
        EXPECT_EQ(AskByHandOver(run, "cv_stackopen\ncv_stackload \"" + stackFile + "\"\nanswer=\"loaded\"\n"),
                  "loaded");
    }

    // The panel's stack as a script saves it, read back (with the built-in filters registered); false when the
    // save or the reading failed.
    bool StackSavedByScript(const cProgramRun& run, cFilterStack& reread) {
        const std::string saved = mBase + "/saved" + std::to_string(++mStackSaves) + ".stk";
        if (AskByHandOver(run, "cv_stacksave \"" + saved + "\"\nanswer=\"saved\"\n") != "saved")
            return false;
        RegisterBuiltinFilters();
        const cFilePath savedPath(Wide(saved));
        cConfigFile settings(savedPath);
        return reread.Load(settings, cWString(u"Stack"), savedPath, false, true);
    }

    cBox mCanvas;
    int32_t mStackSaves = 0;
};

class cEffectStackXvfbTest : public cCanvasXvfbTest {
protected:
    struct cPoint {
        int32_t x;
        int32_t y;
    };

    // Image points of the red half's lower part and of the blue half's lower part, where no panel of a fresh start
    // covers the canvas.
    std::vector<cPoint> FreePoints() const {
        std::vector<cPoint> points;
        for (int32_t y = 200; y < 290; y += 15)
            for (int32_t x = 130; x < 470; x += 15)
                points.push_back({x, y});
        return points;
    }
    // The screen point of an image point: the canvas at 100 %, placed by the blue half's lower right corner.
    std::pair<int32_t, int32_t> Screen(const cPoint& p) const {
        return {mCanvas.right - (kClipWidth - 1) + p.x, mCanvas.bottom - (kClipHeight - 1) + p.y};
    }
    // The image point under a screen point.
    cPoint ImageAt(int32_t x, int32_t y) const {
        return {x - (mCanvas.right - (kClipWidth - 1)), y - (mCanvas.bottom - (kClipHeight - 1))};
    }
    // How many of the points the picture shows as the image does (red or blue within a step or two).
    int32_t Matching(const cWindowPicture& picture, const cRGBABlock& image, const std::vector<cPoint>& points) const {
        int32_t same = 0;
        for (const cPoint& p : points) {
            const auto [x, y] = Screen(p);
            same += Near(picture.At(x, y), Rgb(image.At(p.x, p.y))) ? 1 : 0;
        }
        return same;
    }

    // The current layer's pixels at the points as a script reads them ("r g b a" each).
    std::vector<std::string> LayerPixels(const cProgramRun& run, const std::vector<cPoint>& points) {
        std::string script = "a=\"\"\n";
        for (const cPoint& p : points)
            script += "cv_getpixel " + std::to_string(p.x) + " " + std::to_string(p.y) +
                      "\na=concat(concat(a,result),\";\")\n";
        const std::string answer = AskByHandOver(run, script + "answer=a\n");
        std::vector<std::string> pixels;
        for (size_t at = 0, end = 0; (end = answer.find(';', at)) != std::string::npos; at = end + 1)
            pixels.push_back(answer.substr(at, end - at));
        return pixels;
    }
    // The same pixels of an image in the script's form.
    static std::vector<std::string> ImagePixels(const cRGBABlock& image, const std::vector<cPoint>& points) {
        std::vector<std::string> pixels;
        for (const cPoint& p : points) {
            const cRGBAPixel& c = image.At(p.x, p.y);
            pixels.push_back(std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " +
                             std::to_string(c.a));
        }
        return pixels;
    }
    // The frame the current layer shows, by its mark; -1 when it shows none.
    int32_t LayerFrame(const cProgramRun& run) {
        const std::vector<std::string> mark = LayerPixels(run, {{kMarkSide / 2, kMarkSide / 2}});
        for (int32_t f = 0; f < 12 && mark.size() == 1; ++f) {
            cRGBABlock one(1, 1);
            one.At(0, 0) = ArgbPixel(0xff000000u | FrameMarkColour(f));
            if (ImagePixels(one, {{0, 0}}).front() == mark.front())
                return f;
        }
        return -1;
    }

    // The program started on the project with F5 bound to "OpenEffectPanel" and the further settings; the canvas
    // found (mCanvas) and the picture before the panel in mStart.
    void Start(std::unique_ptr<cProgramRun>* run, const std::string& project, const std::string& settings = "") {
        LaunchOnCanvas(run, project, kBlue, &mStart, "[Keyboard]\nF5=OpenEffectPanel\n" + settings);
    }

    // The panel's add-filter field (the strip's first field, under the panel's 19-unit title bar) opens its menu;
    // the group of that menu row opens, and a click on the filter's row of the group adds it. `shown` is the
    // picture before the menu opened; the opened menu's picture goes to menuPicture when given.
    void AddFilterFromMenu(const cProgramRun& run, const cWindowPicture& shown, int32_t groupRow, int32_t filterRow,
                           cWindowPicture* menuPicture = nullptr) {
        const int32_t fieldX = mPanel.left + 30;
        const int32_t fieldY = mPanel.top + 19 + 9;
        cBox menu;
        cWindowPicture opened;
        int32_t tries = 0;
        ASSERT_TRUE(WaitFor(
            [&] {
                if (tries++ % 8 == 0)
                    Click(fieldX, fieldY);
                opened = Settled(8);
                menu = BoxWhere(opened.width, fieldY + 9, std::min(opened.height, fieldY + 400),
                                [&](int32_t x, int32_t y) {
                                    return x >= fieldX - 10 && x < fieldX + 300 && opened.At(x, y) != shown.At(x, y);
                                });
                return menu.Height() > 150;
            },
            std::chrono::seconds(60)))
            << "the add-filter menu opens " << run.Err();
        if (menuPicture != nullptr)
            *menuPicture = opened;
        const int32_t menuX = menu.left + 20;
        const int32_t rowY = menu.top + 10 + groupRow * kMenuRowHeight;
        ASSERT_TRUE(ChooseFromMenuGroup(opened, menuX, rowY, kMenuRowHeight, filterRow))
            << "the group's row, the group or the filter's row does not show " << run.Err();
        MoveTo(1200, 1000);
    }

    // F5 opens the panel (its box in mPanel); the add-filter menu's Stylize group adds a Blender filter, whose row
    // shows the Seed editor (its field in mSeedField). The picture after it in mAdded.
    void OpenPanelWithBlender(const cProgramRun& run) {
        PressKey(XK_F5);
        cWindowPicture shown;
        ASSERT_TRUE(WaitFor(
            [&] {
                shown = Settled(8);
                mPanel = Difference(mStart, shown, kToolBarsBottom, mCanvas.top - 10);
                return mPanel.Width() >= 400 && mPanel.Height() >= 120;
            },
            std::chrono::seconds(60)))
            << "no panel " << run.Err();
        AddFilterFromMenu(run, shown, kStylizeRow, kBlenderRow);
        if (HasFatalFailure())
            return;
        // The Seed editor's field: the one value field of the list.
        ASSERT_TRUE(WaitFor(
            [&] {
                mAdded = Settled(8);
                mSeedField = BoxWhere(mAdded.width, mPanel.top + 40, mPanel.bottom, [&](int32_t x, int32_t y) {
                    return x > mPanel.left && x < mPanel.right && mAdded.At(x, y) == kFieldColour;
                });
                return mSeedField.Width() > 40 && mSeedField.Height() > 8;
            },
            std::chrono::seconds(60)))
            << "the Seed editor shows " << run.Err();
    }

    // The Seed editor's key button (the middle one of the three right of its field) and its field's text replaced by
    // the digits, ended with Return.
    void PressSeedKey() const { Click(mPanel.right - 52, mSeedField.CentreY()); }
    void TypeSeed(const std::string& digits) const {
        Click(mSeedField.CentreX(), mSeedField.CentreY());
        PressKey(XK_End);
        for (int i = 0; i < 8; ++i)
            PressKey(XK_BackSpace);
        TypeText(digits);
        PressKey(XK_Return);
    }
    std::vector<uint32_t> SeedFieldPixels(const cWindowPicture& picture) const {
        return picture.Pixels(mSeedField.left, mSeedField.top, mSeedField.Width(), mSeedField.Height());
    }

    // Steps the current frame with the arrow keys, the pointer resting over the canvas, until the layer shows the
    // frame; whether it did.
    bool StepToFrame(const cProgramRun& run, int32_t frame) {
        const auto [restX, restY] = Screen({300, 150});
        for (int32_t step = 0; step < 30; ++step) {
            const int32_t now = LayerFrame(run);
            if (now == frame)
                return true;
            if (now < 0)
                return false;
            MoveTo(restX, restY);
            PressKey(now < frame ? XK_Right : XK_Left);
            TakeInput(std::chrono::milliseconds(100));
        }
        return false;
    }

    cBox mPanel;
    cBox mSeedField;
    cWindowPicture mStart;
    cWindowPicture mAdded;
};

} // namespace nEffectStackXvfbTest
