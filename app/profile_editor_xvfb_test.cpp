// The built program on a real X server: the pen's Size row in the tools panel has its connection button, whose menu's
// "Edit the curve..." row opens the curve editor on the rising pressure curve. The curve is drawn the same way up as
// its points: the blue line starts at the start point's square (bottom left) and ends at the end point's (top right).
// With the window text check on, the editor draws none of its labels cut by its gadget.
// The picture is kept as a test artefact ("test-artefacts/profile_editor_xvfb.png" in the build tree).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using nProjectWindowXvfbTest::BoxWhere;
using nProjectWindowXvfbTest::cBox;

// With fresh settings at scale 1: the Size row's connection button in the docked tools panel, and the menu's second
// row ("Edit the curve...") below the pointer.
constexpr int32_t kSizeButtonX = 73;
constexpr int32_t kSizeButtonY = 484;
constexpr int32_t kEditCurveX = 150;
constexpr int32_t kEditCurveY = 501;
constexpr uint32_t kCurveBlue = 0x4040ff;
// A point's square: white, the current one yellow.
constexpr uint32_t kPointWhite = 0xffffff;
constexpr uint32_t kCurrentYellow = 0xffff00;

class ProfileEditorXvfb : public cXvfbProgramTest {};

} // namespace

TEST_F(ProfileEditorXvfb, TheCurveIsDrawnTheSameWayUpAsItsPoints) {
    mExtraEnvironment.push_back(kTextCheckEnvironment);
    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (!Going())
        return;
    MoveTo(1200, 1000);
    const cWindowPicture before = Settled();
    Click(kSizeButtonX, kSizeButtonY);
    cWindowPicture opened;
    ASSERT_TRUE(WaitFor(
        [&] {
            opened = Shoot();
            return opened.At(kEditCurveX + 40, kEditCurveY) != before.At(kEditCurveX + 40, kEditCurveY);
        },
        kPatience))
        << "the connection menu opens" << run->Err();
    opened = Settled();
    ASSERT_TRUE(HoverMenuRow(opened, kEditCurveX, kEditCurveY));
    Click(kEditCurveX, kEditCurveY);
    MoveTo(1200, 1000);
    // The curve's blue pixels; the editor opens beside the click.
    cBox curve;
    cWindowPicture shot;
    ASSERT_TRUE(WaitFor(
        [&] {
            shot = Shoot();
            curve = BoxWhere(shot.width, 0, shot.height, [&](int32_t x, int32_t y) { return shot.At(x, y) == kCurveBlue; });
            return curve.count > 50;
        },
        std::chrono::seconds(20)))
        << "the curve editor opens" << run->Err();
    shot = Settled();
    curve = BoxWhere(shot.width, 0, shot.height, [&](int32_t x, int32_t y) { return shot.At(x, y) == kCurveBlue; });
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("profile_editor_xvfb.png"), shot));
    // The rows of the curve's first and last columns, and of the white point squares at either end.
    const auto rowOf = [&](int32_t x, bool point) {
        for (int32_t dx = 0; dx <= 4; ++dx)
            for (int32_t y = curve.top - 3; y <= curve.bottom + 3; ++y)
                for (const int32_t column : {x + dx, x - dx})
                    if (column >= 0 && column < shot.width && y >= 0 && y < shot.height &&
                        (point ? shot.At(column, y) == kPointWhite || shot.At(column, y) == kCurrentYellow
                               : shot.At(column, y) == kCurveBlue))
                        return y;
        return -1000;
    };
    const int32_t startCurve = rowOf(curve.left, false);
    const int32_t startPoint = rowOf(curve.left, true);
    const int32_t endCurve = rowOf(curve.right, false);
    const int32_t endPoint = rowOf(curve.right, true);
    EXPECT_LE(std::abs(startCurve - startPoint), 4) << "curve " << startCurve << ", start point " << startPoint;
    EXPECT_LE(std::abs(endCurve - endPoint), 4) << "curve " << endCurve << ", end point " << endPoint;
    EXPECT_GT(startCurve, endCurve) << "the rising curve climbs from left to right";
    AskWindowToClose();
    run->WaitForExit(kPatience);
    EXPECT_EQ(TextsOutsideTheirGadgets(run->Err(), {}, {"Profile: Size"}), "") << "texts the editor draws outside their gadgets";
}
