// The built program on a real X server, driven with XTest input: the Project menu's "ProjectInfos" item (the row
// above the list of open projects, the menu's last row) opens the project information window, whose nine text fields
// all show a value; choosing the item again, while it is open or after its close box closed it, shows that window
// again in the same place. The pictures are kept as test
// artefacts ("test-artefacts/project_info_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using cPicture = cWindowPicture;

constexpr int32_t kProjectInfoStripHeight = 17; // the main menu's strip, interface units at scale 1
constexpr int32_t kProjectInfoMenuRow = 17;
constexpr int32_t kProjectInfoMenuInset = 4;
// The window: 185 x 295 inner units below a 24-unit title bar, its layout area 6 units in and 5 down.
constexpr int32_t kProjectInfoInnerWidth = 185;
constexpr int32_t kProjectInfoInnerHeight = 295;

// A box of changed pixels between two pictures, inclusive; empty while right < left.
struct cChangedBox {
    int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
};

// Where `after` differs from `before`, leaving out the strip and the info bar along the bottom.
cChangedBox ChangedBox(const cPicture& before, const cPicture& after) {
    cChangedBox box;
    for (int32_t y = kProjectInfoStripHeight; y < after.height - 40; ++y)
        for (int32_t x = 0; x < after.width; ++x)
            if (after.At(x, y) != before.At(x, y)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

class ProjectInfoXvfb : public cXvfbProgramTest {
protected:
    // Opens the Project menu and chooses its "ProjectInfos" row; the picture once the menu has closed.
    cPicture ChooseProjectInfos(const cPicture& quiet, int32_t titleX) {
        MoveTo(titleX + 6, kProjectInfoStripHeight / 2);
        Click(titleX + 6, kProjectInfoStripHeight / 2);
        cPicture opened;
        cChangedBox menu;
        EXPECT_TRUE(WaitFor(
            [&] {
                opened = Settled(8);
                menu = ChangedBox(quiet, opened);
                return !menu.Empty() && menu.Height() > 8 * kProjectInfoMenuRow;
            },
            kPatience))
            << "the Project menu opens";
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("project_info_xvfb_menu.png"), opened));
        // The menu's rows are all one height between its insets: the item sits right above the last row.
        const int32_t rowY = menu.bottom - kProjectInfoMenuInset - kProjectInfoMenuRow - kProjectInfoMenuRow / 2;
        const int32_t rowX = menu.left + 30;
        EXPECT_TRUE(HoverMenuRow(opened, rowX, rowY)) << "the row lights up under the pointer";
        Click(rowX, rowY);
        return Settled();
    }
};

TEST_F(ProjectInfoXvfb, ProjectMenuOpensTheWindowWithTheProjectValues) {
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run);
    if (!Going())
        return;
    cPicture quiet;
    std::vector<cMenuTitleSpan> titles;
    ASSERT_TRUE(WaitForWindow(*run, [&] {
        quiet = Shoot();
        titles = quiet.width > 0 ? FindMenuTitles(quiet, kProjectInfoStripHeight) : std::vector<cMenuTitleSpan>();
        // Ready once the start-up window has gone: the middle shows the new document's white paper.
        return titles.size() == 11 && quiet.At(quiet.width / 2, quiet.height / 2) == 0xffffffu;
    })) << run->Err();
    quiet = Settled();

    const cPicture shown = ChooseProjectInfos(quiet, titles[2].left);
    ASSERT_TRUE(Going());
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("project_info_xvfb_open.png"), shown));
    // The window is the one new thing on the screen, its frame a little larger than its inner area.
    const cChangedBox window = ChangedBox(quiet, shown);
    ASSERT_FALSE(window.Empty()) << run->Err();
    EXPECT_GE(window.Width(), kProjectInfoInnerWidth);
    EXPECT_LE(window.Width(), kProjectInfoInnerWidth + 8);
    EXPECT_GE(window.Height(), kProjectInfoInnerHeight);
    EXPECT_LE(window.Height(), kProjectInfoInnerHeight + 40);

    // The nine fields below their labels, from the bottom of the window up (its inner area ends 1 unit above the
    // frame's bottom edge, the layout area 4 units above that): each one holds text, ink of more than one colour.
    const int32_t innerBottom = window.bottom - 1;
    const int32_t areaTop = innerBottom - kProjectInfoInnerHeight + 5;
    const int32_t areaLeft = window.left + 1 + 6;
    const int32_t areaWidth = kProjectInfoInnerWidth - 12;
    const int32_t half = (areaWidth - 3) / 2;
    struct cField {
        int32_t x, y, width;
    };
    const std::vector<cField> fields = {
        {areaLeft, areaTop + 17, areaWidth},  {areaLeft, areaTop + 53, areaWidth},
        {areaLeft, areaTop + 89, half},       {areaLeft + areaWidth - half, areaTop + 89, half},
        {areaLeft, areaTop + 125, areaWidth}, {areaLeft, areaTop + 161, areaWidth},
        {areaLeft, areaTop + 197, areaWidth}, {areaLeft, areaTop + 233, areaWidth},
        {areaLeft, areaTop + 269, areaWidth}};
    for (size_t n = 0; n < fields.size(); ++n) {
        SCOPED_TRACE(n);
        const cField& field = fields[n];
        // The field's face is the colour most of its middle row shows; text is what differs from it.
        const int32_t middle = field.y + 8;
        std::vector<uint32_t> row;
        for (int32_t x = field.x + 3; x < field.x + field.width - 3; ++x)
            row.push_back(shown.At(x, middle));
        std::vector<uint32_t> sorted = row;
        std::sort(sorted.begin(), sorted.end());
        const uint32_t face = sorted[sorted.size() / 2];
        int32_t ink = 0;
        for (int32_t y = field.y + 3; y < field.y + 14; ++y)
            for (int32_t x = field.x + 3; x < field.x + field.width - 3; ++x)
                ink += shown.At(x, y) != face ? 1 : 0;
        EXPECT_GT(ink, 6) << "field at " << field.x << "," << field.y;
    }

    // Choosing the item again while the window is open shows the same window in the same place.
    const cPicture again = ChooseProjectInfos(shown, titles[2].left);
    ASSERT_TRUE(Going());
    const cChangedBox second = ChangedBox(quiet, again);
    EXPECT_EQ(second.left, window.left);
    EXPECT_EQ(second.top, window.top);
    EXPECT_EQ(second.Width(), window.Width());
    EXPECT_EQ(second.Height(), window.Height());

    // The close box at the right end of the title bar closes it; the next choice shows it again, where it was.
    Click(window.right - 9, window.top + 11);
    EXPECT_TRUE(WaitFor([&] { return ChangedBox(quiet, Shoot()).Empty(); }, kPatience)) << "the window closes";
    const cPicture reopened = ChooseProjectInfos(quiet, titles[2].left);
    ASSERT_TRUE(Going());
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("project_info_xvfb_reopened.png"), reopened));
    const cChangedBox third = ChangedBox(quiet, reopened);
    EXPECT_EQ(third.left, window.left);
    EXPECT_EQ(third.top, window.top);
    EXPECT_EQ(third.Width(), window.Width());
    EXPECT_EQ(third.Height(), window.Height());

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
