// The built program on a real X server, given a project of one light clip with a thin dark line on it and the pen in
// the healing mode on its command line: Shift+C starts the healing source pick and a click on the line makes it the
// source; a mouse drag below it, over a tinted band, then heals the line's texture into the tint there (probes along
// the stroke's middle come out as the tint moved by the line's difference from the paper, probes at its edges keep
// the tint), and Ctrl+Z takes the stroke away again. The picture is kept as
// a test artefact ("test-artefacts/healing_xvfb.png" in the build tree).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kHealingLine = 0x303840;
// The band below the line where the stroke runs has a tint of its own: a clone of the source would show the paper
// around the line's copy, the healed stroke shows the tint.
constexpr uint32_t kHealingTint = 0xb4c8a0;
constexpr int32_t kHealingTintTop = 230;
// The line: five rows in the free lower right band of the canvas.
constexpr int32_t kHealingLineTop = 198;
constexpr int32_t kHealingLineBottom = 202;
constexpr int32_t kHealingLineLeft = 300;
constexpr int32_t kHealingLineRight = 420;
// The stroke runs this far below the line, and this far to the right of its start.
constexpr int32_t kHealingDrop = 60;
constexpr int32_t kHealingLength = 60;

// The tint moved by the difference between the line and the paper around it, channel by channel, clamped.
uint32_t HealedLine() {
    uint32_t colour = 0;
    for (const int32_t shift : {0, 8, 16}) {
        const auto channel = [shift](uint32_t c) { return int32_t((c >> shift) & 0xff); };
        const int32_t value = std::clamp(channel(kHealingTint) + channel(kHealingLine) - channel(kPaper), 0, 255);
        colour |= uint32_t(value) << shift;
    }
    return colour;
}

// Within a step of the colour in every channel: the border means the healing corrects by are truncated, and rays
// along the stroke reach the line's copy.
bool IsHealedLine(const cWindowPicture& picture, int32_t x, int32_t y) {
    return IsWithinStep(picture.At(x, y), HealedLine(), 24);
}

bool IsTint(const cWindowPicture& picture, int32_t x, int32_t y) {
    return picture.At(x, y) == kHealingTint;
}

class HealingXvfb : public cCanvasStrokeXvfbTest {};

TEST_F(HealingXvfb, TheSourcePickedWithShiftCIsHealedIntoAStrokeThatCtrlZTakesAway) {
    mProject = WriteOneClipProject(mBase + "/line.crvp", kClipWidth, kClipHeight, [](int32_t x, int32_t y) {
        const bool onLine =
            x >= kHealingLineLeft && x <= kHealingLineRight && y >= kHealingLineTop && y <= kHealingLineBottom;
        return onLine ? kHealingLine : y >= kHealingTintTop ? kHealingTint : kPaper;
    });
    auto run = StartOnPaper({"cmd=cv_pen 8 csize 0 mode healing"});
    if (!Going())
        return;
    const cBox line = FindColour(Shoot(), kHealingLine);
    ASSERT_EQ(line.Width(), kHealingLineRight - kHealingLineLeft + 1) << "the canvas is shown at 100 %";
    ASSERT_EQ(line.Height(), kHealingLineBottom - kHealingLineTop + 1);

    // The pick: Shift+C with the pointer on the canvas, then a click on the line, ten pixels in from its left end.
    const int32_t sourceX = line.left + 10;
    const int32_t sourceY = line.CentreY();
    MoveTo(sourceX, sourceY + kHealingDrop);
    TakeInput(std::chrono::milliseconds(200));
    PressKeyWith(XK_Shift_L, XK_c);
    TakeInput(std::chrono::milliseconds(300));
    Click(sourceX, sourceY);
    TakeInput(std::chrono::milliseconds(300));

    const int32_t startY = sourceY + kHealingDrop;
    Drag({sourceX, startY}, {{sourceX + kHealingLength, startY}}, 20, 60);
    MoveTo(sourceX + kHealingLength, 4);
    TakeInput(std::chrono::milliseconds(300));

    std::vector<cProbe> middle;
    std::vector<cProbe> edges;
    for (int32_t dx = 15; dx <= 45; dx += 10) {
        middle.push_back({sourceX + dx, startY});
        edges.push_back({sourceX + dx, startY - 6});
        edges.push_back({sourceX + dx, startY + 6});
    }
    cWindowPicture picture;
    const bool healed = WaitForProbes(middle, IsHealedLine, picture, "healing_xvfb.png");
    ASSERT_TRUE(healed) << "err: " << run->Err();
    // Around the line's copy the tint, not the source's paper: the patch has no seam.
    for (const auto& [x, y] : edges)
        EXPECT_TRUE(IsWithinStep(picture.At(x, y), kHealingTint, 16)) << x << "," << y << ": " << std::hex << picture.At(x, y);
    // The source is left as it was.
    EXPECT_EQ(picture.At(sourceX + 30, sourceY), kHealingLine);

    const bool undone = UndoUntil(middle, IsTint, picture);
    ASSERT_TRUE(undone) << "err: " << run->Err();
    EXPECT_EQ(picture.At(sourceX + 30, sourceY), kHealingLine);
}

} // namespace
