// The built program on a real X server, driven with XTest input: the project's library holds a green picture (added
// by a script), and a script loads a stack of one ImageSource filter into the effect-stack panel. The source button of
// the filter's image source editor opens the source menu; its library item opens the image source chooser on the
// library's thumbnails, where a double click on the green picture picks it: the filter lays the picture over the
// whole frame and the canvas turns green. The pictures are kept as test artefacts
// ("test-artefacts/library_image_source_*.png" in the build tree).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/effect_stack_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/image_source_filters.h"
#include "formats/codecs/png_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "image/rgba_block.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using nEffectStackXvfbTest::WriteStackFile;

constexpr uint32_t kLisGreen = 0x20c040;
constexpr int32_t kLisToolBarsBottom = 50;
// The source menu's rows: the current kind (the filter's input) under the pointer, the library item five rows below.
constexpr int32_t kLisMenuRow = 17;
constexpr int32_t kLisLibraryRow = 5;

class LibraryImageSourceXvfb : public nEffectStackXvfbTest::cEffectStackXvfbTest {
protected:
    // How many of the free points of the canvas show green.
    int32_t GreenPoints(const cWindowPicture& picture) const {
        int32_t green = 0;
        for (const cPoint& p : FreePoints()) {
            const auto [x, y] = Screen(p);
            green += Near(picture.At(x, y), kLisGreen) ? 1 : 0;
        }
        return green;
    }
};

TEST_F(LibraryImageSourceXvfb, APictureOfTheLibraryPickedInTheImageSourceEditorIsRendered) {
    const std::string project = WriteOneClipProject(mBase + "/halves.crvp", nEffectStackXvfbTest::kClipWidth,
                                                    nEffectStackXvfbTest::kClipHeight, [](int32_t x, int32_t) {
                                                        return x < nEffectStackXvfbTest::kClipWidth / 2
                                                                   ? nEffectStackXvfbTest::kRed
                                                                   : nEffectStackXvfbTest::kBlue;
                                                    });
    const std::string picturePath = mBase + "/green.png";
    {
        cRGBABlock picture(60, 30);
        const uint32_t argb = 0xff000000u | kLisGreen;
        picture.Fill(&argb);
        ASSERT_EQ(SavePng32(cFilePath(Wide(picturePath)), &picture, 6), 1);
    }
    const std::string stackFile = mBase + "/image_source.stk";
    ASSERT_NO_FATAL_FAILURE(WriteStackFile(
        stackFile, [](cFilterStack* stack) { stack->AddFilter(new nFilterStack::cFSFImageSource(stack)); }));
    std::unique_ptr<cProgramRun> run;
    cWindowPicture start;
    LaunchOnCanvas(&run, project, nEffectStackXvfbTest::kBlue, &start);
    if (!Going())
        return;
    // The words of a script command are evaluated: the identifier and the path go in single quotes.
    const std::string root = AskByHandOver(*run, "cv_libraryimageinfo type id\nanswer=result\n");
    ASSERT_EQ(root.size(), 36u) << root << run->Err();
    ASSERT_EQ(AskByHandOver(*run, "cv_libraryimageadd parent '" + root + "' type image name Green source file path '" +
                                      picturePath + "'\nanswer=result\n")
                  .size(),
              36u);
    LoadStackByScript(*run, stackFile);
    cWindowPicture shown;
    cBox panel;
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = Settled(8);
            panel = Difference(start, shown, kLisToolBarsBottom, mCanvas.top - 10);
            return panel.Width() > 400 && panel.Height() > 120;
        },
        std::chrono::seconds(60)))
        << "the panel opened " << run->Err();
    EXPECT_EQ(GreenPoints(shown), 0);

    // The image source editor is the row's first line: its source button runs to 4 units left of the key separator
    // (column 5) on the line's first row.
    const int32_t buttonX = panel.left + 370;
    const int32_t buttonY = panel.top + 97;
    Click(buttonX, buttonY);
    cWindowPicture menu;
    ASSERT_TRUE(WaitFor(
        [&] {
            menu = Settled(8);
            return Difference(shown, menu, buttonY + kLisMenuRow, buttonY + 8 * kLisMenuRow).count > 2000;
        },
        std::chrono::seconds(30)))
        << "the source menu opens " << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("library_image_source_menu.png"), menu));
    ASSERT_TRUE(HoverMenuRow(menu, buttonX, buttonY + kLisLibraryRow * kLisMenuRow)) << "the library item";
    Click(buttonX, buttonY + kLisLibraryRow * kLisMenuRow);

    // The chooser shows the library's picture as a thumbnail; a double click picks it.
    cBox thumbnail;
    ASSERT_TRUE(WaitFor(
        [&] {
            thumbnail = FindColour(Shoot(), kLisGreen);
            return thumbnail.count > 2000;
        },
        std::chrono::seconds(30)))
        << "the chooser shows the library " << run->Err();
    const cWindowPicture chooser = Settled(8);
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("library_image_source_chooser.png"), chooser));
    thumbnail = FindColour(chooser, kLisGreen);
    EXPECT_NEAR(thumbnail.Width(), 2 * thumbnail.Height(), 3) << "the thumbnail keeps the picture's proportions";
    Click(thumbnail.CentreX(), thumbnail.CentreY());
    Click(thumbnail.CentreX(), thumbnail.CentreY());
    MoveTo(1200, 1000);

    // The filter lays the picked picture over the whole frame.
    const int32_t count = int32_t(FreePoints().size());
    cWindowPicture rendered;
    ASSERT_TRUE(WaitFor(
        [&] {
            rendered = Settled(8);
            return GreenPoints(rendered) == count;
        },
        std::chrono::seconds(60)))
        << "the canvas shows the library picture: " << GreenPoints(rendered) << " of " << count << " " << run->Err();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("library_image_source_rendered.png"), rendered));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
