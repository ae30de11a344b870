// The built program on a real X server, given a project of one light clip of two layers: the lower layer holds the
// paper and a blue block on the left, the upper one (current) a black block on the right. The position tool (Ctrl+T,
// the main panel's Position entry) and the perspective warp (the main panel's Wrap entry) are chosen, the layers they
// cover is set in their options panel's "Layers" popup, a drag moves the black block and Return applies: the blue
// block of the other layer moves with it. Ctrl+Z puts both back. The pictures are kept as test artefacts
// ("test-artefacts/placement_scope_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kScopeInk = 0x000000;
constexpr uint32_t kScopeBlue = 0x1e3cc8;

// The blocks, in clip pixels, and the move the drag makes.
struct cScopeRect {
    int32_t left, top, right, bottom;
    bool Holds(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};
constexpr cScopeRect kInkBlock{300, 60, 380, 120};
constexpr cScopeRect kBlueBlock{170, 150, 230, 200};
constexpr int32_t kScopeMoveX = 60;
constexpr int32_t kScopeMoveY = 100;

// The main panel docked in the left bin (as the shape test finds it): the wrap entry's gadget is the fifth of the
// second row of shape gadgets, 25 units apart in columns and 27 in rows.
constexpr int32_t kWrapGadgetX = -2 + 20 + 4 * 25 + 12;
constexpr int32_t kWrapGadgetY = 46 + 5 + 27 + 12;

// The options panels in the tools panel (the left dock): buttons are light bars across the panel, value fields darker
// boxes in the column of the fields. The "Layers" field is the value field right above the lowest bar, the apply
// button; its popup opens beside it, its items one row apart.
constexpr uint32_t kPanelBar = 0xc0c0c0;
constexpr uint32_t kValueField = 0x5c5c5c;
constexpr int32_t kPanelLeftX = 20;
constexpr int32_t kPanelMiddleX = 60;
constexpr int32_t kPanelRightX = 150;
constexpr int32_t kFieldColumnX = 130;
constexpr int32_t kPopupItemDX = 70;
constexpr int32_t kPopupItemDY = 17;

// The middle of the "Layers" field in the picture; (-1, -1) when the panel shows none.
cProbe FindLayersField(const cWindowPicture& p) {
    auto bar = [&](int32_t y) {
        return p.At(kPanelLeftX, y) == kPanelBar && p.At(kPanelMiddleX, y) == kPanelBar &&
               p.At(kPanelRightX, y) == kPanelBar;
    };
    int32_t y = p.height - 1;
    while (y > 0 && !bar(y))
        --y;
    while (y > 0 && bar(y - 1))
        --y;
    while (y > 0 && p.At(kFieldColumnX, y) != kValueField)
        --y;
    const int32_t bottom = y;
    while (y > 0 && p.At(kFieldColumnX, y - 1) == kValueField)
        --y;
    if (y <= 0 || bottom - y > 40)
        return {-1, -1};
    return {kFieldColumnX, (y + bottom) / 2};
}

void SetLayerPixels(cLayer* layer, const std::function<uint32_t(int32_t, int32_t)>& argb) {
    cRGBABlock image(kClipWidth, kClipHeight);
    for (int32_t y = 0; y < kClipHeight; ++y)
        for (int32_t x = 0; x < kClipWidth; ++x)
            image.At(x, y) = ArgbPixel(argb(x, y));
    EXPECT_EQ(layer->SetImage(image, layer->mFirstFrame, nullptr), 1);
}

class PlacementScopeXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The two-layer project; the upper layer current.
    void WriteTwoLayerProject() {
        mProject = WriteNewClipProject(mBase + "/two_layers.crvp", kClipWidth, kClipHeight, [](cMultiProject* clip) {
            cLayer* added = CreateLayer(clip, clip->mCurrentLayer, cLayer::kTypeSequence);
            EXPECT_NE(added, nullptr);
            if (added == nullptr)
                return false;
            cLayer* top = clip->FirstLayer();
            cLayer* bottom = clip->LastLayer();
            EXPECT_NE(top, bottom);
            SetLayerPixels(bottom, [](int32_t x, int32_t y) {
                return 0xff000000u | (kBlueBlock.Holds(x, y) ? kScopeBlue : kPaper);
            });
            SetLayerPixels(top, [](int32_t x, int32_t y) { return kInkBlock.Holds(x, y) ? 0xff000000u : 0u; });
            clip->mCurrentLayer = top;
            return true;
        });
    }

    cProbe Pixel(int32_t x, int32_t y) const { return At((x + 0.5) / kClipWidth, (y + 0.5) / kClipHeight); }

    // Three inner corners of a block, moved by (dx, dy): clear of the handles and lines the tools draw over the
    // placed block (its corners, edge middles and centre).
    std::vector<cProbe> Inside(const cScopeRect& r, int32_t dx = 0, int32_t dy = 0) const {
        return {Pixel(r.left + 12 + dx, r.top + 12 + dy), Pixel(r.right - 13 + dx, r.bottom - 13 + dy),
                Pixel(r.left + 12 + dx, r.bottom - 13 + dy)};
    }

    // The options panel's "Layers" field pressed: its popup opens beside it with the scopes one row apart, the current
    // layer first, then the colour group, the selected layers and all layers; item `item` is chosen.
    void ChooseLayers(int32_t item) {
        const cProbe field = FindLayersField(Settled(12));
        ASSERT_GT(field.second, 0) << "no Layers field in the tools panel";
        Click(field.first, field.second);
        TakeInput(std::chrono::milliseconds(600));
        Click(field.first + kPopupItemDX, field.second + item * kPopupItemDY);
        TakeInput(std::chrono::milliseconds(400));
    }

    static cProbeCheck Is(uint32_t colour) {
        return [colour](const cWindowPicture& p, int32_t x, int32_t y) { return p.At(x, y) == colour; };
    }

    // The drag that moves the black block, pressed inside it away from the handles; then Return applies.
    void DragInkAndApply() {
        const cProbe from = Pixel(kInkBlock.left + 20, kInkBlock.top + 16);
        const cProbe to = Pixel(kInkBlock.left + 20 + kScopeMoveX, kInkBlock.top + 16 + kScopeMoveY);
        DragAtEase(from, {to});
        MoveTo(to.first, 4);
        TakeInput(std::chrono::milliseconds(300));
        PressKey(XK_Return);
    }

    // Both blocks moved, then Ctrl+Z: both back where they were.
    void ExpectBothMovedThenUndone(const std::string& artefact) {
        cWindowPicture picture;
        const std::vector<cProbe> ink = Inside(kInkBlock, kScopeMoveX, kScopeMoveY);
        const std::vector<cProbe> blue = Inside(kBlueBlock, kScopeMoveX, kScopeMoveY);
        std::vector<cProbe> both = ink;
        both.insert(both.end(), blue.begin(), blue.end());
        const bool moved = WaitForProbes(
            both,
            [&](const cWindowPicture& p, int32_t x, int32_t y) {
                for (const auto& [bx, by] : blue)
                    if (bx == x && by == y)
                        return p.At(x, y) == kScopeBlue;
                return p.At(x, y) == kScopeInk;
            },
            picture, artefact + ".png");
        EXPECT_TRUE(moved);
        for (const auto& [x, y] : Inside(kBlueBlock))
            EXPECT_NE(picture.At(x, y), kScopeBlue) << "blue left behind at " << x << "," << y;
        for (const auto& [x, y] : Inside(kInkBlock))
            EXPECT_NE(picture.At(x, y), kScopeInk) << "ink left behind at " << x << "," << y;
        EXPECT_TRUE(UndoUntil(Inside(kBlueBlock), Is(kScopeBlue), picture) &&
                    WaitForProbes(Inside(kInkBlock), Is(kScopeInk), picture, artefact + "_undone.png"));
        for (const auto& [x, y] : Inside(kBlueBlock, kScopeMoveX, kScopeMoveY))
            EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;
    }
};

TEST_F(PlacementScopeXvfb, ThePositionToolMovesTheColourGroupsLayersAndCtrlZPutsThemBack) {
    ASSERT_NO_FATAL_FAILURE(WriteTwoLayerProject());
    // No brush preview under the pointer; the tools panel shown, with the position tool's options.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    cWindowPicture picture;
    ASSERT_TRUE(WaitForProbes(Inside(kInkBlock), Is(kScopeInk), picture));
    ASSERT_TRUE(WaitForProbes(Inside(kBlueBlock), Is(kScopeBlue), picture));
    PressKey(XK_t, true);
    TakeInput(std::chrono::milliseconds(500));
    // The two layers share the colour group of new layers.
    ASSERT_NO_FATAL_FAILURE(ChooseLayers(1));
    DragInkAndApply();
    ExpectBothMovedThenUndone("placement_scope_xvfb_position");
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

TEST_F(PlacementScopeXvfb, TheWarpMovesAllLayersAndCtrlZPutsThemBack) {
    ASSERT_NO_FATAL_FAILURE(WriteTwoLayerProject());
    // No brush preview under the pointer, the tools panel shown, and the wrap entry the one its gadget shows.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n"
                                               "[MainPanel]\nShapeInfoCurrent_From_ShapeGadget_208=39\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    cWindowPicture picture;
    ASSERT_TRUE(WaitForProbes(Inside(kInkBlock), Is(kScopeInk), picture));
    ASSERT_TRUE(WaitForProbes(Inside(kBlueBlock), Is(kScopeBlue), picture));
    // The wrap entry: its gadget pressed opens the popup of its entries; leaving the popup keeps the gadget's entry.
    Click(kWrapGadgetX, kWrapGadgetY);
    TakeInput(std::chrono::milliseconds(400));
    PressKey(XK_Escape);
    TakeInput(std::chrono::milliseconds(500));
    ASSERT_NO_FATAL_FAILURE(ChooseLayers(3));
    // The quadrilateral (the black block's rectangle) dragged as a whole.
    DragInkAndApply();
    ExpectBothMovedThenUndone("placement_scope_xvfb_warp");
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
