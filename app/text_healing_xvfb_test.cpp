// The built program on a real X server, given a project of one light clip with a thin dark line on it and the text
// tool in the healing mode on its command line: Shift+C starts the healing source pick and a click just below the line
// makes the source; a click further down, over a tinted band, writes a letter that heals the line's texture into the
// tint in the letter's shape (where the letter's pixels take the line, the tint darkened, as the line is darker than
// the paper around it, and not the line's own colour a clone would show; where they take the paper around the line,
// the tint itself, not the paper), and Ctrl+Z takes it away again. The picture is kept as a test artefact
// ("test-artefacts/text_healing_xvfb.png" in the build tree).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kLetterHealLine = 0x303840;
constexpr uint32_t kLetterHealTint = 0xb4c8a0;
constexpr int32_t kLetterHealTintTop = 230;
constexpr int32_t kLetterHealLineTop = 198;
constexpr int32_t kLetterHealLineBottom = 202;
constexpr int32_t kLetterHealLineLeft = 300;
constexpr int32_t kLetterHealLineRight = 420;
// The source point lies this far below the line's middle, so that the middle of the letter's stem takes the line and
// its ends take the paper around it; the letter's baseline lies this far below the source point and its middle this
// far to the right of it.
constexpr int32_t kLetterHealPickBelow = 17;
constexpr int32_t kLetterHealDrop = 60;
constexpr int32_t kLetterHealShift = 20;

// Darker than the tint by at least the step in every channel.
bool TextHealDarker(uint32_t colour, int32_t step) {
    for (const int32_t shift : {0, 8, 16}) {
        if (int32_t((kLetterHealTint >> shift) & 0xff) - int32_t((colour >> shift) & 0xff) < step)
            return false;
    }
    return true;
}

class TextHealingXvfb : public cCanvasStrokeXvfbTest {};

TEST_F(TextHealingXvfb, ALetterInTheHealingModeHealsTheSourceIntoItsShape) {
    mProject = WriteOneClipProject(mBase + "/line.crvp", kClipWidth, kClipHeight, [](int32_t x, int32_t y) {
        const bool onLine = x >= kLetterHealLineLeft && x <= kLetterHealLineRight && y >= kLetterHealLineTop &&
                            y <= kLetterHealLineBottom;
        return onLine ? kLetterHealLine : y >= kLetterHealTintTop ? kLetterHealTint : kPaper;
    });
    auto run = StartOnPaper({"cmd=cv_texttool font \"DejaVu Sans\" letter 0 size 48 angle off csize 0 copacity 0 "
                             "string I mode healing"});
    if (!Going())
        return;
    const cBox line = FindColour(Shoot(), kLetterHealLine);
    ASSERT_EQ(line.Width(), kLetterHealLineRight - kLetterHealLineLeft + 1) << "the canvas is shown at 100 %";

    // The pick: Shift+C with the pointer on the canvas, then a click below the line, ten pixels in from its left end.
    const int32_t sourceX = line.left + 10;
    const int32_t sourceY = line.CentreY() + kLetterHealPickBelow;
    const int32_t clickX = sourceX + kLetterHealShift;
    const int32_t clickY = sourceY + kLetterHealDrop;
    const int32_t lineRow = line.CentreY() + kLetterHealDrop;
    MoveTo(clickX, clickY);
    TakeInput(std::chrono::milliseconds(200));
    PressKeyWith(XK_Shift_L, XK_c);
    TakeInput(std::chrono::milliseconds(300));
    Click(sourceX, sourceY);
    TakeInput(std::chrono::milliseconds(300));
    MoveTo(600, 4);
    const cWindowPicture before = Settled();

    // The I's stem, centred on the click, its foot on the baseline through the click: its middle rows take the line,
    // the rows above and below them the paper around it.
    Click(clickX, clickY);
    MoveTo(600, 4);
    const std::vector<cProbe> onLine = {{clickX, lineRow}, {clickX + 1, lineRow}};
    const std::vector<cProbe> abovePaper = {{clickX, lineRow - 14}, {clickX + 1, lineRow + 12}};
    cWindowPicture picture;
    const bool healed = WaitForProbes(
        onLine, [](const cWindowPicture& p, int32_t x, int32_t y) { return TextHealDarker(p.At(x, y), 24); }, picture,
        "text_healing_xvfb.png");
    ASSERT_TRUE(healed) << "err: " << run->Err() << std::hex << " " << picture.At(clickX, lineRow);
    for (const auto& [x, y] : onLine)
        EXPECT_FALSE(IsWithinStep(picture.At(x, y), kLetterHealLine, 40)) << "healed, not cloned: " << x << "," << y;
    for (const auto& [x, y] : abovePaper)
        EXPECT_TRUE(IsWithinStep(picture.At(x, y), kLetterHealTint, 16))
            << x << "," << y << ": " << std::hex << picture.At(x, y);
    // Beside the letter the tint is untouched, and the source is left as it was.
    EXPECT_EQ(picture.At(clickX + 12, clickY - 10), kLetterHealTint);
    EXPECT_EQ(picture.At(sourceX + 30, line.CentreY()), kLetterHealLine);

    const bool undone = UndoUntil(
        onLine, [](const cWindowPicture& p, int32_t x, int32_t y) { return p.At(x, y) == kLetterHealTint; }, picture);
    ASSERT_TRUE(undone) << "err: " << run->Err();
}

} // namespace
