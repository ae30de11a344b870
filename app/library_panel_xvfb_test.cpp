// The built program on a real X server, on a paper project whose library of images a script has filled (a folder
// holding a blue picture, a wide red and a tall green picture at the root): the key bound to "OpenLibraryImagePanel"
// opens the library panel, whose thumbnails show the two root pictures at their proportions beside the folder's icon;
// a double click on the folder shows the way up and its blue picture instead. The screens are kept as test artefacts
// ("test-artefacts/library_panel_*.png" in the build tree).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <tuple>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "formats/codecs/png_file.h"
#include "image/rgba_block.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kLibraryRed = 0xe02020;
constexpr uint32_t kLibraryGreen = 0x20c040;
constexpr uint32_t kLibraryBlue = 0x2040e0;
// The folder icons' colour.
constexpr uint32_t kLibraryFolder = 0xe0b050;
// The words of a script command are evaluated: identifiers and paths go in single quotes.
// A thumbnail's cell at the panel's first zoom, with the gap between the cells of one row.
constexpr int32_t kCellStep = 128 + 3;

class LibraryPanelXvfb : public cCanvasStrokeXvfbTest {
protected:
    std::string Picture(const char* name, int32_t width, int32_t height, uint32_t colour) {
        const std::string path = mBase + "/" + name + ".png";
        cRGBABlock picture(width, height);
        const uint32_t argb = 0xff000000u | colour;
        picture.Fill(&argb);
        EXPECT_EQ(SavePng32(cFilePath(Wide(path)), &picture, 6), 1);
        return path;
    }
};

TEST_F(LibraryPanelXvfb, TheLibraryPanelShowsTheProjectsPicturesAndOpensAFolder) {
    const std::string red = Picture("red", 80, 40, kLibraryRed);
    const std::string green = Picture("green", 30, 60, kLibraryGreen);
    const std::string blue = Picture("blue", 50, 50, kLibraryBlue);
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[Keyboard]\nF11=OpenLibraryImagePanel\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    const std::string root = AskByHandOver(*run, "cv_libraryimageinfo type id\nanswer=result\n");
    ASSERT_EQ(root.size(), 36u) << root << " err: " << run->Err();

    const std::string folder =
        AskByHandOver(*run, "cv_libraryimageadd parent '" + root + "' type folder name Skies\nanswer=result\n");
    ASSERT_EQ(folder.size(), 36u) << folder << " err: " << run->Err();
    for (const auto& [parent, name, path] :
         {std::tuple{root, "A", red}, std::tuple{root, "B", green}, std::tuple{folder, "C", blue}})
        EXPECT_EQ(AskByHandOver(*run, "cv_libraryimageadd parent '" + parent + "' type image name " + name +
                                          " source file path '" + path + "'\nanswer=result\n")
                      .size(),
                  36u);
    MoveTo(mCanvas.left + mCanvas.Width() / 2, 4);
    Settled();
    PressKey(XK_F11);

    // The root's thumbnails: the folder, then the red picture fitted to the cell's width and the green one to its
    // height.
    cBox redBox;
    cBox greenBox;
    ASSERT_TRUE(WaitFor(
        [&] {
            const cWindowPicture shot = Shoot();
            redBox = FindColour(shot, kLibraryRed);
            greenBox = FindColour(shot, kLibraryGreen);
            return redBox.count > 2000 && greenBox.count > 2000;
        },
        std::chrono::seconds(30)))
        << "no thumbnails; err: " << run->Err();
    const cWindowPicture shown = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("library_panel_root.png"), shown));
    redBox = FindColour(shown, kLibraryRed);
    greenBox = FindColour(shown, kLibraryGreen);
    EXPECT_NEAR(redBox.Width(), 2 * redBox.Height(), 3) << "the red picture keeps its proportions";
    EXPECT_NEAR(greenBox.Height(), 2 * greenBox.Width(), 3) << "the green picture keeps its proportions";
    EXPECT_GT(redBox.Width(), 100) << "fitted to the cell";
    EXPECT_NEAR(greenBox.CentreX() - redBox.CentreX(), kCellStep, 2) << "side by side in one row";
    EXPECT_EQ(FindColour(shown, kLibraryBlue).count, 0) << "the folder's picture is not at the root";

    // The folder stands one cell left of the red picture, drawn as the folder icon; a double click opens it.
    const int32_t folderX = redBox.CentreX() - kCellStep;
    const int32_t folderY = redBox.CentreY();
    const cBox folderIcon = FindColour(shown, kLibraryFolder);
    EXPECT_GT(folderIcon.count, 3000) << "the folder's icon";
    EXPECT_NEAR(folderIcon.CentreX(), folderX, 3);
    Click(folderX, folderY);
    Click(folderX, folderY);
    cBox blueBox;
    ASSERT_TRUE(WaitFor(
        [&] {
            const cWindowPicture shot = Shoot();
            blueBox = FindColour(shot, kLibraryBlue);
            return blueBox.count > 2000 && FindColour(shot, kLibraryRed).count == 0;
        },
        std::chrono::seconds(30)))
        << "the folder did not open; err: " << run->Err();
    const cWindowPicture opened = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("library_panel_folder.png"), opened));
    blueBox = FindColour(opened, kLibraryBlue);
    EXPECT_NEAR(blueBox.Width(), blueBox.Height(), 2);
    // The folder's first thumbnail is the way up (the folder icon with its arrow cut out), where the folder itself
    // stood; the picture follows it.
    EXPECT_NEAR(blueBox.CentreX(), folderX + kCellStep, 3);
    const cBox upIcon = FindColour(opened, kLibraryFolder);
    EXPECT_NEAR(upIcon.CentreX(), folderX, 3);
    EXPECT_LT(upIcon.count, folderIcon.count) << "the way up shows its arrow";
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
