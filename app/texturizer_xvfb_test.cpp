// The built program on a real X server, given a project of a Sequence layer and a Scribbles layer above it whose one
// drawing holds a rectangle of the named colour Skin, and a texture of that layer (a plain green picture of the clip's
// size, deformed by Skin and laid on Skin) whose start marker is on that drawing. The textures dialog, opened from the
// colour rendering menu of the layer's header, is applied: the texturizer starts its pass on the drawing, shows its
// panel in the tools panel (the texture's name in a wide field) and waits for its grid to be fitted; Return applies
// it into a new layer above the Scribbles layer, which, made current, shows the texture green over the Skin
// rectangle and nowhere else. Ctrl+Z takes the texturized drawing back: the pass waits on it again with its panel,
// and the new layer shows no green. On a project where the drawing is textured already, the timeline's frame menu of
// the texture layer opens the texturizer on that drawing again. The pictures are kept as test artefacts
// ("test-artefacts/texturizer_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/scribbles_colors_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/layer_frame_edit.h"
#include "formats/deep_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/user_data.h"
#include "tools/deform/arap_deformer.h"

namespace nTexturizerXvfbTests {
namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using namespace nScribblesColorsXvfbTest;

constexpr uint32_t kTextureGreen = 0xff20c040u;
// The Skin rectangle of the drawing, in clip pixels.
constexpr int32_t kSkinLeft = 100;
constexpr int32_t kSkinTop = 100;
constexpr int32_t kSkinWidth = 60;
constexpr int32_t kSkinHeight = 40;

class TexturizerXvfb : public cScribblesColorsXvfbTest {
protected:
    // With `textured`, the drawing already holds the texture's grid and the texture is rendered green on the Skin
    // rectangle into a layer "Scribbles_Green" above the Scribbles layer.
    std::string WriteTexturedProject(const std::string& picture, bool textured = false) {
        return WriteFramesProject(mBase + "/textured.crvp", 480, 300, 1, -1, 0, SourceColour, true,
                                  [&picture, textured](cMultiProject* clip) {
                                      cLayer* scribbles = CreateLayer(clip, nullptr, cLayer::kTypeSequence);
                                      ASSERT_NE(scribbles, nullptr);
                                      scribbles->mName = cWString(u"Scribbles");
                                      cRGBABlock image(480, 300);
                                      image.Clear();
                                      for (int32_t y = kSkinTop; y < kSkinTop + kSkinHeight; ++y)
                                          for (int32_t x = kSkinLeft; x < kSkinLeft + kSkinWidth; ++x)
                                              image.At(x, y) = ArgbPixel(kSkin);
                                      EXPECT_EQ(scribbles->SetImage(image, 0, nullptr), 1);
                                      clip->mCurrentLayer = scribbles;
                                      ASSERT_TRUE(MakeScribblesLayer(scribbles));
                                      tScribblesColorList colours(1);
                                      colours[0].mAUID.Create();
                                      colours[0].mColor = kSkin;
                                      colours[0].mName = cWString(u"Skin");
                                      scribbles->SetScribblesColors(colours);
                                      tScribblesTextureList textures(1);
                                      textures[0].mAUID.Create();
                                      textures[0].mName = cWString(u"Green");
                                      textures[0].mPath = MultiByteToWString(picture.c_str(), 0);
                                      textures[0].mDeformationColors = {kSkin};
                                      textures[0].mApplicationColors = {kSkin};
                                      scribbles->SetScribblesTextures(textures);
                                      nBase::cUserDataElement* marker = nBase::cUserDataElement::Create(
                                          cWString(u"TextureStartFrame_") + textures[0].mAUID.ToString());
                                      SetImageUserData(scribbles, 0, marker);
                                      nBase::cRefCountObject::Release(marker);
                                      if (!textured)
                                          return;
                                      cLayer* layer = CreateLayer(clip, nullptr, cLayer::kTypeSequence);
                                      ASSERT_NE(layer, nullptr);
                                      layer->mName = cWString(u"Scribbles_Green");
                                      cRGBABlock green(480, 300);
                                      green.Clear();
                                      const cRGBAPixel greenPixel = ArgbPixel(kTextureGreen);
                                      green.FillRect(kSkinLeft, kSkinTop, kSkinLeft + kSkinWidth - 1,
                                                     kSkinTop + kSkinHeight - 1, &greenPixel);
                                      EXPECT_EQ(layer->SetImage(green, 0, nullptr), 1);
                                      textures[0].mLayerId = layer->mId;
                                      scribbles->SetScribblesTextures(textures);
                                      cRGBABlock deformed(480, 300);
                                      nInkweave::cARAPGrid grid(&image, &deformed, 16, 25);
                                      nInkweave::cARAPData2* record =
                                          nInkweave::CreateARAPData(&grid, TexturizeGridName(textures[0].mAUID));
                                      SetImageUserData(scribbles, 0, record);
                                      nBase::cRefCountObject::Release(record);
                                      clip->mCurrentLayer = scribbles;
                                  });
    }

    // The longest run of the colour of a field that shows a value, on a row of the docked panels (left of the
    // canvas) in the upper half: the texturizer's texture field spans the field and slider columns.
    static int32_t LongestShownFieldRun(const cWindowPicture& picture) {
        constexpr uint32_t kShownField = 0x3e5252;
        int32_t longest = 0;
        for (int32_t y = 60; y < picture.height / 2; ++y) {
            int32_t run = 0;
            for (int32_t x = 0; x < 200; ++x) {
                run = picture.At(x, y) == kShownField ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    }

    // The greenish pixels of the first timeline row's thumbnail (the texture layer's header).
    static int32_t GreenInFirstThumbnail(const cWindowPicture& picture) {
        int32_t count = 0;
        for (int32_t y = 570; y < 615; ++y)
            for (int32_t x = 30; x < 95; ++x) {
                const uint32_t c = picture.At(x, y);
                const int32_t r = int32_t((c >> 16) & 0xff), g = int32_t((c >> 8) & 0xff), b = int32_t(c & 0xff);
                count += g > r + 60 && g > b + 60 ? 1 : 0;
            }
        return count;
    }

    // The box of the texture's green right of the docked panels and above the timeline.
    static cBox GreenOnCanvas(const cWindowPicture& picture) {
        return BoxWhere(picture.width, 0, picture.height / 2, [&](int32_t x, int32_t y) {
            return x > 200 && picture.At(x, y) == ScreenRgb(kTextureGreen);
        });
    }
};

TEST_F(TexturizerXvfb, TheTexturesDialogStartsThePassWithItsPanelReturnTexturesTheSkinAndCtrlZTakesItBack) {
    const std::string picture = mBase + "/green.dip";
    cRGBABlock green(480, 300);
    const cRGBAPixel greenPixel = ArgbPixel(kTextureGreen);
    green.FillRect(0, 0, 479, 299, &greenPixel);
    ASSERT_EQ(SaveDeepImage(picture.c_str(), &green), 0);
    const std::string project = WriteTexturedProject(picture);
    std::unique_ptr<cProgramRun> run;
    cBox count;
    ASSERT_NO_FATAL_FAILURE(LaunchOnScribbles(project, &run, &count));
    if (!Going())
        return;
    EXPECT_EQ(GreenOnCanvas(Settled(8)).count, 0) << "no texture before the pass";

    // The textures dialog (the third row of the colour rendering menu), applied at once.
    const cWindowPicture before = Settled(8);
    ASSERT_NO_FATAL_FAILURE(ChooseFromColourRenderingMenu(count, 2));
    cWindowPicture dialog;
    ASSERT_TRUE(WaitFor(
        [&] {
            dialog = Settled(8);
            return dialog.At(40, 60) != before.At(40, 60);
        },
        std::chrono::seconds(30)))
        << "no textures dialog";
    EXPECT_LT(LongestShownFieldRun(before), 90) << "no texturizer panel before the pass";
    Click(dialog.width / 2 + 235, dialog.height / 2 + 142);
    MoveTo(1200, 1000);
    cWindowPicture waiting;
    const bool panel = WaitFor(
        [&] {
            waiting = Settled(8);
            return LongestShownFieldRun(waiting) >= 90;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("texturizer_xvfb_waiting.png"), waiting));
    EXPECT_TRUE(panel) << "the pass shows no texturizer panel";

    // The pass waits on the drawing: Return, with the pointer over the canvas away from the grid, applies its grid.
    MoveTo(900, 320);
    TakeInput(std::chrono::milliseconds(300));
    PressKey(XK_Return);
    // The canvas draws the current Scribbles layer's scribbles over everything: the new layer, the first row of the
    // timeline, is made current to look at it (a click on its name).
    TakeInput(std::chrono::milliseconds(1500));
    Click(159, 563);
    MoveTo(900, 320);
    cWindowPicture textured;
    cBox box;
    const bool shown = WaitFor(
        [&] {
            textured = Shoot();
            box = GreenOnCanvas(textured);
            return box.count > 1000;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("texturizer_xvfb_textured.png"), textured));
    ASSERT_TRUE(shown) << "no texture on the canvas; err: " << run->Err();
    // The green covers the Skin rectangle and nothing else (at the canvas's 100 %).
    EXPECT_NEAR(box.Width(), kSkinWidth, 2);
    EXPECT_NEAR(box.Height(), kSkinHeight, 2);
    EXPECT_GT(box.count, kSkinWidth * kSkinHeight * 9 / 10);

    // Ctrl+Z over the canvas: the pass waits on the drawing again, with its panel, and the texture is gone from the
    // new layer (made current again to look at it).
    MoveTo(900, 320);
    TakeInput(std::chrono::milliseconds(300));
    PressKey(XK_z, true);
    cWindowPicture undone;
    EXPECT_TRUE(WaitFor(
        [&] {
            undone = Settled(8);
            return LongestShownFieldRun(undone) >= 90;
        },
        std::chrono::seconds(30)))
        << "the undo does not put the pass back";
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("texturizer_xvfb_resumed.png"), undone));
    Click(159, 563);
    MoveTo(900, 320);
    const bool gone = WaitFor(
        [&] {
            undone = Shoot();
            return GreenOnCanvas(undone).count == 0;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("texturizer_xvfb_undone.png"), undone));
    EXPECT_TRUE(gone) << "the texture stays after Ctrl+Z";

    const std::string quit = mBase + "/quit.tlx";
    ASSERT_TRUE(WriteTestFile(quit, "cv_quit\n"));
    auto second = Start({mProgram, "script=" + quit}, Environment());
    EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
}

// The project's drawing holds the texture's grid and its texture layer the green. The frame menu of the texture
// layer's cell (a right-click) ends in Modify Textures: the texturizer opens on the drawing with its panel, the
// texture layer's frame cleared (its thumbnail loses the green), and Return renders the texture there again.
TEST_F(TexturizerXvfb, ModifyTexturesOfTheTimelinesFrameMenuOpensTheTexturizerOnTheDrawing) {
    const std::string picture = mBase + "/green.dip";
    cRGBABlock green(480, 300);
    const cRGBAPixel greenPixel = ArgbPixel(kTextureGreen);
    green.FillRect(0, 0, 479, 299, &greenPixel);
    ASSERT_EQ(SaveDeepImage(picture.c_str(), &green), 0);
    const std::string project = WriteTexturedProject(picture, true);
    std::unique_ptr<cProgramRun> run;
    cBox count;
    ASSERT_NO_FATAL_FAILURE(LaunchOnScribbles(project, &run, &count));
    if (!Going())
        return;
    const cWindowPicture before = Settled(8);
    EXPECT_LT(LongestShownFieldRun(before), 90) << "no texturizer panel before";
    EXPECT_GT(GreenInFirstThumbnail(before), 0) << "the texture layer's thumbnail shows the green";

    // The texture layer is the first row of the timeline: a right-click on its cell at frame 0.
    Click(355, 573, 3);
    cWindowPicture menu;
    cBox opened;
    ASSERT_TRUE(WaitFor(
        [&] {
            menu = Settled(8);
            // What changed over the timeline, above the status bar.
            opened = BoxWhere(menu.width, 480, menu.height - 45, [&](int32_t x, int32_t y) {
                return x > 300 && x < 700 && menu.At(x, y) != before.At(x, y);
            });
            return opened.Width() > 100 && opened.Height() > 300;
        },
        std::chrono::seconds(30)))
        << "no frame menu";
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("texturizer_xvfb_frame_menu.png"), menu));
    // Its last row.
    const int32_t rowY = opened.bottom - 4 - 8;
    EXPECT_TRUE(HoverMenuRow(menu, opened.left + 30, rowY))
        << "the row does not light up: menu " << opened.left << "," << opened.top << " to " << opened.right << ","
        << opened.bottom;
    Click(opened.left + 30, rowY);
    MoveTo(1200, 1000);
    cWindowPicture waiting;
    const bool panel = WaitFor(
        [&] {
            waiting = Settled(8);
            return LongestShownFieldRun(waiting) >= 90;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("texturizer_xvfb_modify_waiting.png"), waiting));
    ASSERT_TRUE(panel) << "Modify Textures opens no texturizer; err: " << run->Err();
    EXPECT_TRUE(WaitFor([&] { return GreenInFirstThumbnail(Settled(8)) == 0; }, std::chrono::seconds(30)))
        << "the texture stays on the drawing being modified";

    // Return renders the texture again; the texture layer, made current, shows it.
    MoveTo(900, 320);
    TakeInput(std::chrono::milliseconds(300));
    PressKey(XK_Return);
    TakeInput(std::chrono::milliseconds(1500));
    Click(159, 563);
    MoveTo(900, 320);
    cWindowPicture textured;
    const bool shown = WaitFor(
        [&] {
            textured = Shoot();
            return GreenOnCanvas(textured).count > kSkinWidth * kSkinHeight * 9 / 10;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("texturizer_xvfb_modify_textured.png"), textured));
    EXPECT_TRUE(shown) << "no texture after the apply";

    const std::string quit = mBase + "/quit.tlx";
    ASSERT_TRUE(WriteTestFile(quit, "cv_quit\n"));
    auto second = Start({mProgram, "script=" + quit}, Environment());
    EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
    EXPECT_EQ(run->WaitForExit(kPatience), 0) << run->Err();
}

} // namespace
} // namespace nTexturizerXvfbTests
