// The built program on a real X server painting with the custom brush. A clip of paper with a transparent window in
// which a small red square sits: a rectangle selection dragged round the square and "cv_selectionmask action
// copy2brush action clear" (handed over to the running program) make that rectangle the brush and select the custom
// brush tool; a mouse drag across the paper then stamps the red square at every spacing step along the path (the
// transparent rest of the brush leaves the paper alone, so the stamps stand apart), and Ctrl+Z takes the stroke away.
// An animated brush of three frames (a GIF of a red, a green and a blue square), loaded from the command line, stamps
// its frames in turn. The pictures are kept as test artefacts ("test-artefacts/custom_brush_stroke_xvfb*.png" in the
// build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"

// A named namespace: the test programs are unity builds, and a using-directive in an anonymous one would reach the
// files batched after this one.
namespace nCustomBrushStrokeXvfb {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kBrushRed = 0xff0000;
constexpr uint32_t kBrushGreen = 0x00ff00;
constexpr uint32_t kBrushBlue = 0x0000ff;
// The transparent window of the clip and the red square in it (clip pixels, inclusive).
constexpr int32_t kHoleLeft = 336, kHoleTop = 135, kHoleRight = 395, kHoleBottom = 194;
constexpr int32_t kSquareLeft = 363, kSquareTop = 163, kSquareSize = 3;
// The rectangle dragged round the square: 48 x 48 with the square in its middle.
constexpr int32_t kCutLeft = 340, kCutTop = 140, kCutSize = 48;
// The stroke: one row of the free lower band, left to right.
constexpr int32_t kStrokeRow = 255, kStrokeLeft = 215, kStrokeRight = 440;

// One animation frame of the brush for the GIF: 48 x 48 palette indices, 0 transparent, the square in index.
std::vector<uint8_t> SquareFrame(uint8_t index) {
    std::vector<uint8_t> frame(size_t(kCutSize) * kCutSize, 0);
    for (int32_t y = 23; y < 23 + kSquareSize; ++y)
        for (int32_t x = 23; x < 23 + kSquareSize; ++x)
            frame[size_t(y) * kCutSize + size_t(x)] = index;
    return frame;
}

void PutLittle16(std::string& out, int32_t value) {
    out += char(value & 0xff);
    out += char((value >> 8) & 0xff);
}

// A looping GIF of the frames with a palette of 128 entries (index 0 transparent). The image data is LZW coded
// without compression: 8-bit codes (minimum code size 7) with a clear code before every 126 pixels, so that the code
// width never grows.
std::string SquareAnimationGif(const std::vector<uint32_t>& colours, const std::vector<std::vector<uint8_t>>& frames) {
    std::string out = "GIF89a";
    PutLittle16(out, kCutSize);
    PutLittle16(out, kCutSize);
    out += char(0xF6); // global table of 128 entries
    out += char(0);
    out += char(0);
    for (int32_t i = 0; i < 128; ++i) {
        const uint32_t c = size_t(i) < colours.size() ? colours[size_t(i)] : 0;
        out += char((c >> 16) & 0xff);
        out += char((c >> 8) & 0xff);
        out += char(c & 0xff);
    }
    for (const std::vector<uint8_t>& frame : frames) {
        out += "\x21\xF9\x04";
        out += char(0x09); // disposal 2, transparent index given
        PutLittle16(out, 4);
        out += char(0);
        out += char(0);
        out += char(0x2C);
        PutLittle16(out, 0);
        PutLittle16(out, 0);
        PutLittle16(out, kCutSize);
        PutLittle16(out, kCutSize);
        out += char(0);
        out += char(7);
        std::string codes;
        for (size_t i = 0; i < frame.size(); ++i) {
            if (i % 126 == 0)
                codes += char(char(0x80));
            codes += char(frame[i]);
        }
        codes += char(char(0x81));
        for (size_t at = 0; at < codes.size(); at += 255) {
            const size_t length = std::min<size_t>(255, codes.size() - at);
            out += char(length);
            out += codes.substr(at, length);
        }
        out += char(0);
    }
    out += char(0x3B);
    return out;
}

bool NearColour(uint32_t colour, uint32_t want) {
    for (const int32_t shift : {0, 8, 16}) {
        if (std::abs(int32_t((colour >> shift) & 0xff) - int32_t((want >> shift) & 0xff)) > 6)
            return false;
    }
    return true;
}

// A run of stamped pixels along the stroke's row: where it starts, how long it is and its colour.
struct cStampRun {
    int32_t start;
    int32_t length;
    uint32_t colour;
};

class CustomBrushStrokeXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The paper project with the transparent window and the red square in it.
    void WriteSquareProject() {
        mProject = WriteNewClipProject(mBase + "/square.crvp", kClipWidth, kClipHeight, [](cMultiProject* clip) {
            cRGBABlock* image = GetCurrentImage();
            EXPECT_NE(image, nullptr);
            if (image == nullptr)
                return false;
            for (int32_t y = 0; y < image->Height(); ++y) {
                for (int32_t x = 0; x < image->Width(); ++x) {
                    const bool hole = x >= kHoleLeft && x <= kHoleRight && y >= kHoleTop && y <= kHoleBottom;
                    const bool square = x >= kSquareLeft && x < kSquareLeft + kSquareSize && y >= kSquareTop &&
                                        y < kSquareTop + kSquareSize;
                    image->At(x, y) = square ? ArgbPixel(0xff000000u | kBrushRed)
                                      : hole ? cRGBAPixel{}
                                             : ArgbPixel(0xff000000u | kPaper);
                }
            }
            MarkDirtyTiles(0, 0, kClipWidth - 1, kClipHeight - 1);
            EXPECT_EQ(clip->CommitCurrentImage(clip->mCurrentFrame), 0);
            return true;
        });
    }

    cProbe Clip(int32_t x, int32_t y) const { return {mCanvas.left + x, mCanvas.top + y}; }

    // The stamped runs along the stroke's row (every pixel that is not paper), left to right.
    std::vector<cStampRun> Runs(const cWindowPicture& picture) const {
        std::vector<cStampRun> runs;
        for (int32_t x = kStrokeLeft - 10; x <= kStrokeRight + 20; ++x) {
            const auto [px, py] = Clip(x, kStrokeRow);
            const uint32_t colour = picture.At(px, py);
            if (colour == kPaper)
                continue;
            if (!runs.empty() && runs.back().start + runs.back().length == x)
                ++runs.back().length;
            else
                runs.push_back({x, 1, colour});
        }
        return runs;
    }

    // Drags the stroke along its row and waits for at least the count of stamps on it.
    std::vector<cStampRun> PaintStroke(size_t count, cWindowPicture& picture, const std::string& artefact) {
        Drag(Clip(kStrokeLeft, kStrokeRow), {Clip(kStrokeRight, kStrokeRow)}, 40, 40);
        MoveTo(Clip(kStrokeRight, kStrokeRow).first, 4);
        TakeInput(std::chrono::milliseconds(300));
        std::vector<cStampRun> runs;
        WaitFor(
            [&] {
                picture = Shoot();
                runs = Runs(picture);
                return runs.size() >= count;
            },
            std::chrono::seconds(30));
        picture = Settled(12);
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), picture));
        return Runs(picture);
    }

    // The stamps stand apart at the spacing: 12.5 % of the brush's side of 48 pixels (49 when the selection takes in
    // its far edge), 6 pixels from one to the next (a step of 7 now and then for 6.125), each as wide as the square.
    static void ExpectSpacedStamps(const std::vector<cStampRun>& runs, int32_t longestStep) {
        ASSERT_GE(runs.size(), 20u);
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].length, kSquareSize) << "stamp " << i << " at " << runs[i].start;
            if (i > 0) {
                EXPECT_GE(runs[i].start - runs[i - 1].start, 6) << "stamp " << i << " at " << runs[i].start;
                EXPECT_LE(runs[i].start - runs[i - 1].start, longestStep) << "stamp " << i << " at " << runs[i].start;
            }
        }
        EXPECT_LE(runs.front().start, kStrokeLeft + 1);
        EXPECT_GE(runs.back().start + runs.back().length, kStrokeRight - 6);
    }

    // Ctrl+Z brings the paper back all along the row.
    void ExpectUndoRemovesTheStroke(cWindowPicture& picture, const std::string& artefact) {
        PressKey(XK_z, true);
        const bool undone = WaitFor(
            [&] {
                picture = Shoot();
                return Runs(picture).empty();
            },
            std::chrono::seconds(30));
        EXPECT_TRUE(undone) << Runs(picture).size() << " stamps left";
        picture = Settled(12);
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(artefact), picture));
    }
};

TEST_F(CustomBrushStrokeXvfb, ARectangleCutFromTheImageStampsAlongTheStrokeAndUndoTakesItAway) {
    WriteSquareProject();
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"));
    auto run = StartOnPaper({"cmd=cv_setactiveshape selectrect"});
    if (!Going())
        return;
    cWindowPicture picture;
    const auto [sx, sy] = Clip(kSquareLeft + 1, kSquareTop + 1);
    ASSERT_TRUE(WaitForProbes(
        {{sx, sy}}, [](const cWindowPicture& p, int32_t x, int32_t y) { return NearColour(p.At(x, y), kBrushRed); },
        picture))
        << "err: " << run->Err();

    // The rectangle round the square, then the selection becomes the brush.
    Drag(Clip(kCutLeft, kCutTop), {Clip(kCutLeft + kCutSize - 1, kCutTop + kCutSize - 1)}, 16, 40);
    MoveTo(600, 4);
    TakeInput(std::chrono::milliseconds(300));
    // The selection is cleared after the copy: a selection keeps the paint inside it.
    EXPECT_EQ(AskByHandOver(*run, "cv_selectionmask action copy2brush action clear\nanswer=result\n"), "empty");
    TakeInput(std::chrono::milliseconds(300));

    const std::vector<cStampRun> runs = PaintStroke(20, picture, "custom_brush_stroke_xvfb.png");
    ExpectSpacedStamps(runs, 7);
    for (const cStampRun& r : runs)
        EXPECT_TRUE(NearColour(r.colour, kBrushRed)) << r.start << ": " << std::hex << r.colour;
    // The square the brush was cut from is still there, and the paper away from the stroke is untouched.
    EXPECT_TRUE(NearColour(picture.At(sx, sy), kBrushRed));
    ExpectPaperAway(picture);

    ExpectUndoRemovesTheStroke(picture, "custom_brush_stroke_xvfb_undo.png");
    EXPECT_TRUE(NearColour(picture.At(sx, sy), kBrushRed));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

TEST_F(CustomBrushStrokeXvfb, AnAnimatedBrushStampsItsFramesInTurn) {
    const std::string gif = mBase + "/squares.gif";
    ASSERT_TRUE(WriteTestFile(gif, SquareAnimationGif({0, kBrushRed, kBrushGreen, kBrushBlue},
                                                      {SquareFrame(1), SquareFrame(2), SquareFrame(3)})));
    auto run = StartOnPaper({"cmd=cv_loadbrushanim \"" + gif + "\""});
    if (!Going())
        return;
    cWindowPicture picture;
    const std::vector<cStampRun> runs = PaintStroke(20, picture, "custom_brush_stroke_xvfb_animated.png");
    ExpectSpacedStamps(runs, 6);
    // Frame after frame: red, green, blue, red ... from the first stamp on.
    const uint32_t cycle[3] = {kBrushRed, kBrushGreen, kBrushBlue};
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_TRUE(NearColour(runs[i].colour, cycle[i % 3])) << "stamp " << i << ": " << std::hex << runs[i].colour;

    ExpectUndoRemovesTheStroke(picture, "custom_brush_stroke_xvfb_animated_undo.png");
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace nCustomBrushStrokeXvfb
