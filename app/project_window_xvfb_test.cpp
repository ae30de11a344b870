// The built program on a real X server: at start it shows the project window of the new document's clip, a framed
// window maximised below the main menu's strip and the menu panel's bar, with its title bar and its canvas showing
// the clip. The picture is kept as a test artefact ("test-artefacts/project_window_xvfb.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

constexpr int32_t kProjectWindowStripHeight = 17; // the main menu's strip, interface units at scale 1
// The columns the pinned docking bin takes at the left edge, with a little to spare: the project window starts right
// of them.
constexpr int32_t kProjectWindowLeftBinWidth = 215;

// The columns the collapsed strip of the unpinned docking bin at the right edge takes beside the project window.
constexpr int32_t kRightBinStrip = 16;

// The column the title bar and the page are looked for in: right of the title's text.
int32_t ProbeColumn(const nWindowPicture::cWindowPicture& picture) {
    return picture.width * 3 / 4;
}

// The project window's title bar as the picture shows it: a band of one colour that is not the desktop's, at least
// 15 rows high, met first going down column x below the strip.
struct cTitleBand {
    int32_t top = -1;
    int32_t bottom = -1; // inclusive
    uint32_t color = 0;
};

cTitleBand FindTitleBand(const cWindowPicture& picture, int32_t x, uint32_t desktop) {
    cTitleBand band;
    int32_t runTop = kProjectWindowStripHeight;
    for (int32_t y = kProjectWindowStripHeight + 1; y < std::min(picture.height, 200); ++y) {
        const uint32_t color = picture.At(x, y);
        if (color != picture.At(x, runTop)) {
            if (picture.At(x, runTop) != desktop && y - runTop >= 15)
                return {runTop, y - 1, picture.At(x, runTop)};
            runTop = y;
        }
    }
    return band;
}

class ProjectWindowXvfb : public cXvfbProgramTest {};

TEST_F(ProjectWindowXvfb, TheProgramShowsTheProjectWindowOfItsClip) {
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run);
    if (!Going())
        return;

    cWindowPicture picture;
    uint32_t desktop = 0;
    cTitleBand band;
    const bool shown = WaitForWindow(*run, [&] {
        picture = Shoot();
        if (picture.width < 400 || picture.height < 400)
            return false;
        // The menu panel's bar under the strip shows the desktop's colour at its right end.
        desktop = picture.At(picture.width - 3, kProjectWindowStripHeight + 2);
        band = FindTitleBand(picture, ProbeColumn(picture), desktop);
        // The frame comes first and the canvas after it: the wait goes on until the page is drawn half-way down the
        // window, where the checks below look for it, so a picture taken between the two never counts.
        return band.top > 0 && picture.At(ProbeColumn(picture), band.bottom + 5) == desktop &&
               picture.At(ProbeColumn(picture), picture.height / 2) == 0xffffffu;
    });
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("project_window_xvfb.png"), picture));
    ASSERT_TRUE(shown) << "err: " << run->Err();

    const int32_t x = ProbeColumn(picture);
    // The window's frame lies below the strip, its outline above the title bar.
    EXPECT_GT(band.top, kProjectWindowStripHeight);
    EXPECT_NE(picture.At(x, band.top - 1), band.color);
    EXPECT_NE(picture.At(x, band.top - 1), desktop);
    // The title bar carries the clip's name: ink of another colour near its left end.
    int32_t ink = 0;
    for (int32_t y = band.top; y <= band.bottom; ++y)
        for (int32_t column = kProjectWindowLeftBinWidth; column < kProjectWindowLeftBinWidth + 120; ++column)
            ink += picture.At(column, y) != band.color ? 1 : 0;
    EXPECT_GT(ink, 20);
    // The canvas below it shows the new document's clip, white paper (half-way down the window), with the desktop
    // colour around it up to the controls' right column, 17 wide; the frame's outline right of the column is the
    // screen's last column: the window is maximised.
    const int32_t row = picture.height / 2;
    EXPECT_EQ(picture.At(x, row), 0xffffffu);
    int32_t paperEnd = -1;
    for (int32_t column = x; column < picture.width - 3 && paperEnd < 0; ++column)
        if (picture.At(column, row) != 0xffffffu)
            paperEnd = column;
    EXPECT_GT(paperEnd, picture.width / 2);
    EXPECT_EQ(picture.At(paperEnd + 1, row), desktop);
    int32_t edge = -1;
    for (int32_t column = paperEnd + 1; column < picture.width - 3 && edge < 0; ++column)
        if (picture.At(column, row) != desktop)
            edge = column;
    EXPECT_GT(edge, paperEnd);
    for (int32_t column = edge + 1; column < edge + 17; ++column)
        EXPECT_NE(picture.At(column, row), desktop) << column;
    // The window is maximised up to the strip of the unpinned right bin, 17 wide with its frame overlapped.
    EXPECT_EQ(edge + 17 + kRightBinStrip, picture.width - 1);
    EXPECT_EQ(picture.At(edge + 17, row), picture.At(x, band.top - 1)) << "the frame's outline";

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
