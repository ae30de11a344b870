// The built program on a real X server, driven with XTest input: F5 opens the effect-stack panel and its add-filter
// menu adds a MultiPlaneCamera filter (the motion group, the fifth). A click on the filter's first action button
// opens the 3D view window, whose four panes the program draws itself (the origin marks in black on each pane's
// background). A script's save of the stack then records the open view ("3DViewOpened"); the button closes the
// window, and loading the saved stack by script opens it again. The filter's second action button runs the import of
// planes through its two requesters, worked with the pointer and the keys. The pictures are kept as test artefacts
// ("test-artefacts/multi_plane_camera_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <cmath>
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
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/filters/filter_stack.h"
#include "effects/motion/multi_plane_camera_filter.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_point.h"
#include "effects/values/image_source.h"
#include "foundation/internal/text_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using nEffectStackXvfbTest::cEffectStackXvfbTest;
using nEffectStackXvfbTest::Rgb;
using nFilterStack::cFSFMultiPlaneCamera;
using nFilterStack::cParameterGroup;
using nFilterStack::nFSFMPCLOCAL::cPlaneArray;

// The add-filter menu's motion group (the fifth group) and MultiPlaneCamera's row in it (after the key framer and a
// separator).
constexpr int32_t kMotionGroupRow = 3 + 4;
constexpr int32_t kPlanesCameraRow = 2;
constexpr uint32_t kPanelButtonFace = 0x5c5c5c;
constexpr uint32_t kMarkBlack = 0x000000;
constexpr uint32_t kLayerGreen = 0x20c020;
// The requesters' body and border.
constexpr uint32_t kRequesterBody = 0x484848;
constexpr uint32_t kRequesterBorder = 0x343434;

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
    // F5 opens the panel (its box in mPanel) and the add-filter menu's motion group adds a MultiPlaneCamera filter;
    // the action's row is brought into the list, the first action button found (mButtonX, mButtonY) and the picture
    // kept in mAdded (and as the artefact). The action's buttons share the value area from 136 units right of the
    // row's left edge: the first button's face left of its label, a run of button face at least 10 rows high in the
    // panel's list. The list shows about two rows: the wheel over it brings the action's row up, ten pixels a step.
    void OpenPanelWithCamera(const cProgramRun& run, const char* artefact) {
        PressKey(XK_F5);
        cWindowPicture shown;
        ASSERT_TRUE(WaitFor(
            [&] {
                shown = Settled(8);
                mPanel = Difference(mStart, shown, nEffectStackXvfbTest::kToolBarsBottom, mCanvas.top - 10);
                return mPanel.Width() >= 400 && mPanel.Height() >= 120;
            },
            std::chrono::seconds(60)))
            << "no panel " << run.Err();
        AddFilterFromMenu(run, shown, kMotionGroupRow, kPlanesCameraRow);
        if (HasFatalFailure())
            return;
        mButtonX = mPanel.left + 142;
        mButtonY = -1;
        auto findButton = [&](const cWindowPicture& p) {
            for (int32_t y = mPanel.top + 40; y + 10 < p.height && y + 10 < mPanel.top + 100; ++y) {
                bool face = true;
                for (int32_t k = 0; k < 10 && face; ++k)
                    face = p.At(mButtonX, y + k) == kPanelButtonFace;
                if (face) {
                    mButtonY = y + 5;
                    return true;
                }
            }
            return false;
        };
        mAdded = Settled(8);
        for (int32_t turn = 0; turn < 12 && !findButton(mAdded); ++turn) {
            MoveTo(mPanel.left + 300, mPanel.top + 60);
            Click(mPanel.left + 300, mPanel.top + 60, 5);
            TakeInput(std::chrono::milliseconds(300));
            mAdded = Settled(8);
        }
        MoveTo(1200, 1000);
        mAdded = Settled(8);
        EXPECT_TRUE(
            nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), mAdded));
        ASSERT_GE(mButtonY, 0) << "the action buttons show " << run.Err();
    }
    // The second action button (the import): the two buttons split the face that runs on along the first one's top
    // rows (they have no gap between them); the middle of its right half, or -1 when the face is too short.
    int32_t ImportButtonX() const {
        const int32_t y = mButtonY - 4;
        int32_t left = mButtonX;
        int32_t right = mButtonX;
        while (left > mPanel.left && mAdded.At(left - 1, y) == kPanelButtonFace)
            --left;
        while (right < mPanel.right && mAdded.At(right + 1, y) == kPanelButtonFace)
            ++right;
        return right - left >= 100 ? left + 3 * (right - left) / 4 : -1;
    }
    bool ViewGone(const cWindowPicture& p) {
        const cBox changed = Difference(mAdded, p, 0, p.height);
        return changed.Empty() || changed.Width() < 300;
    }

    cBox mView;
    int32_t mButtonX = -1;
    int32_t mButtonY = -1;
};

TEST_F(MultiPlaneCameraXvfb, TheFiltersActionOpensThe3DViewAndALoadedStackReopensIt) {
    const std::string project = nEffectStackXvfbTest::WriteMarkedFramesProject(mBase + "/planes.crvp", 1);
    ASSERT_TRUE(std::filesystem::exists(project));
    std::unique_ptr<cProgramRun> run;
    Start(&run, project);
    if (!Going())
        return;
    OpenPanelWithCamera(*run, "multi_plane_camera_xvfb_added.png");
    if (HasFatalFailure())
        return;
    const int32_t buttonX = mButtonX;
    const int32_t buttonY = mButtonY;
    cFilterStack added(cWString(u"added"));
    ASSERT_TRUE(StackSavedByScript(*run, added));
    ASSERT_EQ(added.FilterCount(), 1);
    EXPECT_NE(dynamic_cast<cFSFMultiPlaneCamera*>(added.FilterAt(0)), nullptr);

    Click(buttonX, buttonY);
    MoveTo(1200, 1000);
    WaitForPicture([&](const cWindowPicture& p) { return ViewShows(p); }, "multi_plane_camera_xvfb_open.png");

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
    WaitForPicture([&](const cWindowPicture& p) { return ViewGone(p); }, "multi_plane_camera_xvfb_closed.png");

    // Loading the saved stack opens the view again.
    LoadStackByScript(*run, saved);
    WaitForPicture([&](const cWindowPicture& p) { return ViewShows(p); }, "multi_plane_camera_xvfb_reopened.png");
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}


// Three layers of their own colours, the first one current.
std::string WriteThreeLayerProject(const std::string& path) {
    return nProjectWindowXvfbTest::WriteNewClipProject(
        path, nEffectStackXvfbTest::kClipWidth, nEffectStackXvfbTest::kClipHeight, [](cMultiProject* clip) {
            using nEffectStackXvfbTest::kClipHeight;
            using nEffectStackXvfbTest::kClipWidth;
            cLayer* first = clip->mCurrentLayer;
            EXPECT_NE(first, nullptr);
            if (first == nullptr)
                return false;
            const char16_t* names[3] = {u"Sky", u"Hills", u"Ink"};
            const uint32_t colours[3] = {nEffectStackXvfbTest::kBlue, kLayerGreen, nEffectStackXvfbTest::kRed};
            cLayer* layers[3] = {first, nullptr, nullptr};
            for (int32_t i = 1; i < 3; ++i) {
                layers[i] = new cLayer(clip, kClipWidth, kClipHeight, first->mType);
                layers[i]->mFirstFrame = layers[i]->mLastFrame = 0;
                cMultiProject::InsertLayerAfter(clip, clip->LastLayer(), layers[i]);
            }
            cRGBABlock image(kClipWidth, kClipHeight);
            for (int32_t i = 0; i < 3; ++i) {
                layers[i]->mName = cWString(names[i]);
                for (int32_t y = 0; y < kClipHeight; ++y)
                    for (int32_t x = 0; x < kClipWidth; ++x)
                        image.At(x, y) = ArgbPixel(0xff000000u | colours[i]);
                EXPECT_EQ(layers[i]->SetImage(image, 0, nullptr), 1);
            }
            clip->mCurrentFrame = 0;
            return true;
        });
}

// The requester in front: the rows whose run of its body colour between its border's colour is at least 250 pixels
// long (the requesters are 286 units wide, a unit a pixel); its top left is the body's origin, where the gadgets'
// places count from.
cBox RequesterBody(const cWindowPicture& p) {
    cBox body;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 1; x < p.width; ++x) {
            if (p.At(x, y) != kRequesterBody || p.At(x - 1, y) != kRequesterBorder)
                continue;
            int32_t end = x;
            while (end + 1 < p.width && p.At(end + 1, y) == kRequesterBody)
                ++end;
            if (end - x >= 250 && end + 1 < p.width && p.At(end + 1, y) == kRequesterBorder) {
                body.left = std::min(body.left, x);
                body.right = std::max(body.right, end);
                body.top = std::min(body.top, y);
                body.bottom = std::max(body.bottom, y);
                ++body.count;
            }
            x = end;
        }
    return body;
}

// The import runs through its two requesters with the pointer and the keyboard: the layers chosen, then in the list of
// the three layers (the current one unticked, the swatches red, green and blue) the current layer ticked, the last
// one unticked, the second one's depth typed and raised by its spin, the first one's swatch picked from the screen (the third swatch's blue)
// and the second one's picked and put back by a right click. The planes the stack then holds are the ticked layers',
// with the rows' names, depths and colours, and the canvas shows the nearest of them.
TEST_F(MultiPlaneCameraXvfb, TheImportDialogMakesPlanesOfTheTickedLayers) {
    const std::string project = WriteThreeLayerProject(mBase + "/layers.crvp");
    ASSERT_TRUE(std::filesystem::exists(project));
    std::unique_ptr<cProgramRun> run;
    Start(&run, project);
    if (!Going())
        return;
    OpenPanelWithCamera(*run, "multi_plane_camera_xvfb_import_added.png");
    if (HasFatalFailure())
        return;
    const int32_t importX = ImportButtonX();
    ASSERT_GE(importX, 0) << "the import button shows";
    // A point of the frame near its corner, off the manipulators the planes will show.
    const int32_t probeX = mCanvas.left + 20;
    const int32_t probeY = mCanvas.top + 20;
    ASSERT_NE(mAdded.At(probeX, probeY), nEffectStackXvfbTest::kBlue);

    // The choice: one line of text, then the two choices 19 units apart and the buttons.
    Click(importX, mButtonY);
    MoveTo(1200, 1000);
    cBox body;
    cWindowPicture shown;
    auto waitForBody = [&](int32_t height, const char* artefact) {
        const bool ok = WaitFor(
            [&] {
                shown = Settled(8);
                body = RequesterBody(shown);
                return body.count > 0 && std::abs(body.Height() - height) <= 2;
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), shown));
        return ok;
    };
    ASSERT_TRUE(waitForBody(19 + 72, "multi_plane_camera_xvfb_choice.png")) << "the choice shows " << run->Err();
    const cWindowPicture clipsChosen = shown;
    const int32_t choiceRow = body.top + 4 + 19;
    Click(body.left + 40, choiceRow + 19 + 8);
    MoveTo(1200, 1000);
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            return ChangedPixels(clipsChosen, shown, body, choiceRow, choiceRow + 36) > 10;
        },
        std::chrono::seconds(30)))
        << "the layers' choice lights " << run->Err();
    PressKey(XK_Return);
    MoveTo(1200, 1000);

    // The rows: the text's two lines, then a row of 19 units per layer.
    const int32_t textLines = 2;
    ASSERT_TRUE(waitForBody(19 * (3 + textLines) + 34, "multi_plane_camera_xvfb_rows.png"))
        << "the list of layers shows " << run->Err();
    auto rowY = [&](int32_t row) { return body.top + 4 + 19 * (textLines + row) + 8; };
    auto swatchAt = [&](const cWindowPicture& p, int32_t row) { return p.At(body.left + 38, rowY(row)); };
    EXPECT_EQ(swatchAt(shown, 0), 0xff0000u);
    EXPECT_EQ(swatchAt(shown, 1), 0x00ff00u);
    EXPECT_EQ(swatchAt(shown, 2), 0x0000ffu);
    const cWindowPicture listed = shown;

    Click(body.left + 16, rowY(0));
    Click(body.left + 16, rowY(2));
    Click(body.left + 228, rowY(1));
    PressKey(XK_End);
    for (int i = 0; i < 8; ++i)
        PressKey(XK_BackSpace);
    TypeText("-25x0");
    // The second row's spin dragged to the right raises the typed depth by a whole amount.
    Drag({body.left + 268, rowY(1)}, {{body.left + 288, rowY(1)}}, 10, 40);
    // The first swatch follows the pointer onto the third one and keeps its blue with a left click; the second
    // follows it there too, and a right click puts its green back.
    Click(body.left + 38, rowY(0));
    MoveTo(body.left + 36, rowY(2));
    Click(body.left + 38, rowY(2));
    Click(body.left + 38, rowY(1));
    MoveTo(body.left + 36, rowY(2));
    Click(body.left + 38, rowY(2), 3);
    MoveTo(1200, 1000);
    const bool changed = WaitFor(
        [&] {
            shown = Settled(8);
            return swatchAt(shown, 0) == 0x0000ffu && swatchAt(shown, 1) == 0x00ff00u &&
                   ChangedPixels(listed, shown, body, rowY(0) - 8, rowY(2) + 8) > 20;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("multi_plane_camera_xvfb_rows_set.png"), shown));
    ASSERT_TRUE(changed) << "the rows show their changes " << run->Err();
    // Button 1 under the rows.
    Click(body.left + 53, body.top + 4 + 19 * (textLines + 3) + 4 + 8);
    MoveTo(1200, 1000);

    const bool closed = WaitFor(
        [&] {
            shown = Settled(8);
            const cBox now = RequesterBody(shown);
            return now.count == 0 || now.left != body.left || now.top != body.top;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("multi_plane_camera_xvfb_imported.png"), shown));
    ASSERT_TRUE(closed) << "the list closes " << run->Err();
    cFilterStack saved(cWString(u"saved"));
    ASSERT_TRUE(StackSavedByScript(*run, saved));
    ASSERT_EQ(saved.FilterCount(), 1);
    auto* camera = dynamic_cast<cFSFMultiPlaneCamera*>(saved.FilterAt(0));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->Tabs()->Value(), 1);
    struct cExpectedPlane {
        const char16_t* name;
        cRGBAPixel colour;
    };
    const cExpectedPlane expected[2] = {{u"Sky", cRGBAPixel{255, 0, 0, 255}},
                                        {u"Hills", cRGBAPixel{0, 255, 0, 255}}};
    ASSERT_EQ(camera->Planes()->PlaneCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        cParameterGroup* plane = camera->Planes()->Plane(i);
        EXPECT_EQ(plane->Name(), cWString(expected[i].name)) << i;
        const cImageSource picture = cPlaneArray::Picture(plane)->Value();
        EXPECT_EQ(picture.Type(), cImageSource::kTypeLayer) << i;
        // A layer source keeps the layer's name as its path (read back as a path, from the root).
        const std::string path = Narrow(picture.Path().GetText());
        EXPECT_TRUE(path.ends_with(Narrow(cWString(expected[i].name)))) << i << " " << path;
        const double depth = cPlaneArray::Position(plane)->Value().z;
        if (i == 0) {
            EXPECT_EQ(depth, 0.0);
        } else {
            EXPECT_GT(depth, -250.0);
            EXPECT_LT(depth, 0.0);
            EXPECT_EQ(depth, std::round(depth));
        }
        const cRGBAPixel colour = cPlaneArray::Colour(plane)->Value();
        EXPECT_EQ(Rgb(colour), Rgb(expected[i].colour)) << i;
        EXPECT_EQ(colour.a, 255) << i;
    }
    // The blue layer's plane at depth 0 fills the frame in front of the other.
    EXPECT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            return shown.At(probeX, probeY) == nEffectStackXvfbTest::kBlue;
        },
        std::chrono::seconds(30)))
        << "the canvas shows the planes " << run->Err();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("multi_plane_camera_xvfb_imported.png"), shown));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
