// The built program on a real X server, given a project of one light clip with a scribbles layer above the paper,
// current: the speed-fill brush chosen by its script command lays a hard-edged stroke of the current colour where the
// mouse drags, with its exclude switch on the layer's exclude colour (opaque cyan); a drag with the second button, or
// with the speed-fill eraser, takes the stroke away again; Ctrl+Z brings back what was there before each stroke. The
// pictures are kept as test artefacts ("test-artefacts/speed_fill_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kExcludeCyan = 0x00ffff;
// The tools panel's eraser button at a fresh start, in the window's picture.
constexpr cProbe kEraserButton{94, 384};

class SpeedFillXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The paper clip with an empty scribbles layer above its image, current.
    void WriteScribblesProject() {
        mProject = WriteOneClipProject(
            mBase + "/scribbles.crvp", kClipWidth, kClipHeight, [](int32_t, int32_t) { return kPaper; },
            [](cMultiProject* clip) {
                cLayer* scribbles = CreateLayer(clip, clip->mCurrentLayer, cLayer::kTypeSequence);
                ASSERT_NE(scribbles, nullptr);
                clip->mCurrentLayer = scribbles;
                ASSERT_TRUE(MakeScribblesLayer(scribbles));
                ASSERT_EQ(scribbles->mType, cLayer::kTypeScribbles);
            });
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n"));
    }

    // The drag of DragStroke with the second button held.
    void SecondButtonStroke(int32_t steps) {
        const auto [x0, y0] = At(kStrokeFrom.x, kStrokeFrom.y);
        const auto [x1, y1] = At(kStrokeTo.x, kStrokeTo.y);
        MoveTo(x0, y0);
        XTestFakeButtonEvent(mPeer, 3, True, 0);
        XFlush(mPeer);
        Pause(150);
        for (int32_t i = 1; i <= steps; ++i) {
            MoveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
            Pause(60);
        }
        XTestFakeButtonEvent(mPeer, 3, False, 0);
        XFlush(mPeer);
        Pause(200);
        MoveTo(x1, 4);
        TakeInput(std::chrono::milliseconds(300));
    }
};

// The view shows a scribbles layer's pixels in a fine checker of two tints of their colour (a step of 0x19 lighter or
// darker in each channel).
bool IsTintOf(uint32_t shown, uint32_t colour) {
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t a = int32_t((shown >> shift) & 0xFF);
        const int32_t b = int32_t((colour >> shift) & 0xFF);
        if (std::abs(a - b) > 0x1a)
            return false;
    }
    return true;
}

bool IsCyan(const cWindowPicture& picture, int32_t x, int32_t y) {
    return IsTintOf(picture.At(x, y), kExcludeCyan);
}

// A stroke that is neither paper nor the exclude colour: the current colour (black at a fresh start).
bool IsOwnColour(const cWindowPicture& picture, int32_t x, int32_t y) {
    return picture.At(x, y) != kPaper && !IsCyan(picture, x, y);
}

// Around the stroke the view shows the paper and the stroke's two tints only: no shades of a soft edge.
void ExpectHardEdges(const cWindowPicture& picture, const std::vector<cProbe>& along) {
    std::set<uint32_t> colours;
    for (const auto& [px, py] : along)
        for (int32_t y = py - 20; y <= py + 20; ++y)
            for (int32_t x = px - 20; x <= px + 20; ++x)
                colours.insert(picture.At(x, y));
    EXPECT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours.count(kPaper), 1u);
}

TEST_F(SpeedFillXvfb, TheBrushLaysItsStrokeTheSecondButtonErasesItAndUndoBringsItBack) {
    ASSERT_NO_FATAL_FAILURE(WriteScribblesProject());
    auto run = StartOnPaper({"cmd=cv_speedfillbrush 8"});
    if (!Going())
        return;
    const std::vector<cProbe> along = DragStroke(24);
    cWindowPicture picture;
    ASSERT_TRUE(WaitForProbes(along, IsOwnColour, picture, "speed_fill_xvfb.png")) << "err: " << run->Err();
    ExpectHardEdges(picture, along);
    ExpectPaperAway(picture);

    SecondButtonStroke(24);
    EXPECT_TRUE(WaitForProbes(along, IsPaper, picture, "speed_fill_xvfb_erased.png")) << "err: " << run->Err();
    EXPECT_TRUE(UndoUntil(along, IsOwnColour, picture, "speed_fill_xvfb_erase_undone.png")) << "err: " << run->Err();
    EXPECT_TRUE(UndoUntil(along, IsPaper, picture, "speed_fill_xvfb_undone.png")) << "err: " << run->Err();
}

TEST_F(SpeedFillXvfb, WithExcludeTheBrushPaintsTheExcludeColourAndTheEraserTakesItAway) {
    ASSERT_NO_FATAL_FAILURE(WriteScribblesProject());
    auto run = StartOnPaper({"cmd=cv_speedfillbrush 8 exclude 1"});
    if (!Going())
        return;
    const std::vector<cProbe> along = DragStroke(24);
    cWindowPicture picture;
    ASSERT_TRUE(WaitForProbes(along, IsCyan, picture, "speed_fill_xvfb_exclude.png")) << "err: " << run->Err();
    ExpectHardEdges(picture, along);
    ExpectPaperAway(picture);

    // The eraser chosen from the tools panel: its button (the third of the first row at a fresh start) stands for the
    // speed-fill eraser on a scribbles layer; its default radius, 5, takes the middle of the stroke away.
    Click(kEraserButton.first, kEraserButton.second);
    MoveTo(kEraserButton.first, 4);
    TakeInput(std::chrono::milliseconds(300));
    DragStroke(24);
    EXPECT_TRUE(WaitForProbes(along, IsPaper, picture, "speed_fill_xvfb_eraser.png")) << "err: " << run->Err();
    // The eraser is current: its script command answers its radius as it was before.
    EXPECT_EQ(AskByHandOver(*run, "cv_speedfilleraser toolmode 12\nanswer=result\n"), "size 5.00");
    EXPECT_TRUE(UndoUntil(along, IsCyan, picture)) << "err: " << run->Err();
}

} // namespace
