// The built program on a real X server, on a one-clip project whose drawing holds a blue square on a transparent
// layer and whose library holds a green picture. The deformation grid is chosen from the main panel's "ARAP" entry;
// the Source field of its panel opens the source menu, whose library item opens the image source chooser, where a
// double click on the green thumbnail picks the picture: it lies at the top left of the canvas. A Ctrl+drag moves the
// grid with the picture away, and Return pastes the moved picture into the current image. The Source menu's
// current image item then makes the drawing itself the picture: the green picture shows where it was dragged (pasted
// into the drawing) and not at the top left, the blue square is still there, and Ctrl+Z takes the paste back. The
// pictures are kept as test artefacts ("test-artefacts/deformation_library_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "document/document.h"
#include "document/library_images.h"

namespace nDeformationLibraryXvfbTests {
namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kLibraryGreen = 0x20c040;
constexpr uint32_t kDrawnBlue = 0x2840c8;
constexpr uint32_t kGroundWhite = 0xffffff;
// The library picture (four by two grid squares of 16 pixels) and the move of the grid.
constexpr int32_t kPictureWidth = 64;
constexpr int32_t kPictureHeight = 32;
constexpr int32_t kDragX = 160;
constexpr int32_t kDragY = 100;
// The blue square of the drawing, away from both places of the picture, its centre inside a grid square.
constexpr int32_t kSquareX = 424;
constexpr int32_t kSquareY = 232;
// The panel's rows: the source field on the first row, 138 units above the Apply and Reset buttons, right of the
// registration toggle; menu rows 17 pixels apart.
constexpr int32_t kSourceAboveButtons = 138;
constexpr int32_t kSourceFieldX = 82 + 53;
constexpr int32_t kMenuRow = 17;

bool NearLibraryColour(uint32_t a, uint32_t b) {
    for (int32_t shift : {0, 8, 16})
        if (std::abs(int32_t((a >> shift) & 0xff) - int32_t((b >> shift) & 0xff)) > 8)
            return false;
    return true;
}

std::string WriteLibraryProject(const std::string& path) {
    return WriteNewClipProject(path, kClipWidth, kClipHeight, [](cMultiProject* clip) {
        cRGBABlock* image = GetCurrentImage();
        EXPECT_NE(image, nullptr);
        if (image == nullptr)
            return false;
        for (int32_t y = 0; y < image->Height(); ++y)
            for (int32_t x = 0; x < image->Width(); ++x)
                image->At(x, y) = std::abs(x - kSquareX) < 14 && std::abs(y - kSquareY) < 14
                                      ? ArgbPixel(0xff000000u | kDrawnBlue)
                                      : cRGBAPixel{};
        MarkDirtyTiles(0, 0, kClipWidth - 1, kClipHeight - 1);
        EXPECT_EQ(clip->CommitCurrentImage(clip->mCurrentFrame), 0);
        cLibraryImages* library = clip->GetStoryboard()->GetLibraryImages();
        cRGBABlock picture(kPictureWidth, kPictureHeight);
        const uint32_t green = 0xff000000u | kLibraryGreen;
        picture.Fill(&green);
        cGUID id;
        EXPECT_EQ(library->AddImage(cWString(u"Green"), &picture, library->GetRoot()->mId, &id), 0);
        return true;
    });
}

class DeformationLibraryXvfb : public cCanvasStrokeXvfbTest {
protected:
    cProbe Pixel(double x, double y) const { return At(x / kClipWidth, y / kClipHeight); }

    static cProbeCheck Is(uint32_t colour) {
        return [colour](const cWindowPicture& p, int32_t x, int32_t y) {
            return NearLibraryColour(p.At(x, y), colour);
        };
    }


    // The source field of the deformation panel: the lowest rows left of the canvas where the Apply and Reset
    // buttons stand side by side (button face at both ends, the panel's ground between them), and the field's row
    // above them. False when the picture has none.
    static bool FindSourceField(const cWindowPicture& picture, cProbe* field) {
        constexpr uint32_t kFace = 0xc0c0c0;
        for (int32_t bottom = picture.height - 1; bottom > 200; --bottom) {
            if (picture.At(10, bottom) != kFace || picture.At(180, bottom) != kFace || picture.At(94, bottom) == kFace)
                continue;
            int32_t top = bottom;
            while (top > 200 && picture.At(10, top - 1) == kFace)
                --top;
            if (bottom - top < 8)
                continue;
            *field = {kSourceFieldX, top - kSourceAboveButtons + 8};
            return true;
        }
        return false;
    }

    // The source menu opened at the field, and its row `rows` below the one under the pointer clicked once it lights
    // up.
    bool ChooseSource(const cProbe& field, int32_t rows, const char* artefact) const {
        const cWindowPicture before = Settled(8);
        Click(field.first, field.second);
        cWindowPicture menu;
        if (!nProgramRunTest::WaitFor(
                [&] {
                    menu = Settled(8);
                    return Difference(before, menu, field.second - 3 * kMenuRow, field.second + 3 * kMenuRow).count >
                           500;
                },
                std::chrono::seconds(30)))
            return false;
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), menu));
        const int32_t rowY = field.second + rows * kMenuRow;
        if (!HoverMenuRow(menu, field.first, rowY))
            return false;
        Click(field.first, rowY);
        return true;
    }
};

TEST_F(DeformationLibraryXvfb, ALibraryPictureFollowsTheGridAndIsPastedIntoTheDrawing) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=ON\n"
                                               "[MainPanel]\nShapeInfoCurrent_From_ShapeGadget_208=41\n"));
    mProject = WriteLibraryProject(mBase + "/library.crvp");
    auto run = StartOnPaper({}, kGroundWhite);
    if (!Going())
        return;
    ASSERT_TRUE(WaitForGroundCanvas(kGroundWhite)) << mCanvas.Width() << " x " << mCanvas.Height();
    cWindowPicture picture;
    const cProbe square = Pixel(kSquareX, kSquareY);
    const cProbe topLeft = Pixel(8, 8);
    ASSERT_TRUE(WaitForProbes({square}, Is(kDrawnBlue), picture, "deformation_library_xvfb_start.png"))
        << "err: " << run->Err();

    // The deformation entry, then its panel's source field.
    PickDeformationEntry();
    MoveTo(topLeft.first, 4);
    cProbe field;
    cWindowPicture panel;
    const bool hasPanel = nProgramRunTest::WaitFor(
        [&] {
            panel = Settled(8);
            return FindSourceField(panel, &field);
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("deformation_library_xvfb_panel.png"), panel));
    ASSERT_TRUE(hasPanel) << "no deformation panel";

    // The library item (the row below the current image) opens the chooser on the library's thumbnails; a double
    // click picks the green picture, which then lies at the top left of the canvas.
    ASSERT_TRUE(ChooseSource(field, 1, "deformation_library_xvfb_menu.png")) << "the source menu " << run->Err();
    cBox thumbnail;
    ASSERT_TRUE(nProgramRunTest::WaitFor(
        [&] {
            thumbnail = FindColour(Shoot(), kLibraryGreen);
            return thumbnail.count > 1000;
        },
        std::chrono::seconds(30)))
        << "the chooser shows the library " << run->Err();
    const cWindowPicture chooser = Settled(8);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("deformation_library_xvfb_chooser.png"), chooser));
    thumbnail = FindColour(chooser, kLibraryGreen);
    Click(thumbnail.CentreX(), thumbnail.CentreY());
    Click(thumbnail.CentreX(), thumbnail.CentreY());
    // The canvas previews the bent picture while the pointer is over it.
    const cProbe away = Pixel(kClipWidth - 20, 40);
    MoveTo(away.first + 2, away.second);
    MoveTo(away.first, away.second);
    // Probes in the middle of grid squares, away from the grid's lines.
    const auto inPicture = [&](int32_t dx, int32_t dy) {
        return std::vector<cProbe>{Pixel(8 + dx, 8 + dy), Pixel(40 + dx, 24 + dy), Pixel(56 + dx, 8 + dy)};
    };
    ASSERT_TRUE(WaitForProbes(inPicture(0, 0), Is(kLibraryGreen), picture, "deformation_library_xvfb_chosen.png"))
        << "err: " << run->Err();
    EXPECT_TRUE(NearLibraryColour(picture.At(square.first, square.second), kDrawnBlue)) << "the drawing under it";

    // The grid moved with a Ctrl+drag; Return pastes the picture where it went.
    CtrlDrag(Pixel(40, 24), Pixel(40 + kDragX, 24 + kDragY), 12);
    MoveTo(away.first, away.second);
    TakeInput(std::chrono::milliseconds(300));
    PressKey(XK_Return);
    const std::vector<cProbe> moved = inPicture(kDragX, kDragY);
    EXPECT_TRUE(WaitForProbes(moved, Is(kLibraryGreen), picture, "deformation_library_xvfb_pasted.png"))
        << "err: " << run->Err();

    // The drawing itself as the picture: what the canvas shows now is the current image, with the picture pasted
    // where it was dragged.
    ASSERT_TRUE(ChooseSource(field, -1, "deformation_library_xvfb_menu_again.png")) << "the source menu " << run->Err();
    MoveTo(away.first + 2, away.second);
    MoveTo(away.first, away.second);
    EXPECT_TRUE(WaitForProbes(inPicture(0, 0), Is(kGroundWhite), picture, "deformation_library_xvfb_current.png"))
        << "the picture's first place shows the drawing " << run->Err();
    for (const cProbe& p : moved)
        EXPECT_TRUE(NearLibraryColour(picture.At(p.first, p.second), kLibraryGreen)) << "pasted at " << p.first;
    EXPECT_TRUE(NearLibraryColour(picture.At(square.first, square.second), kDrawnBlue)) << "the square stays";

    // Ctrl+Z takes the paste back.
    EXPECT_TRUE(UndoUntil(moved, Is(kGroundWhite), picture, "deformation_library_xvfb_undone.png"))
        << "err: " << run->Err();
    EXPECT_TRUE(NearLibraryColour(picture.At(square.first, square.second), kDrawnBlue));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
} // namespace nDeformationLibraryXvfbTests
