// The position and wrap shapes applied on a real clip of three layers: which layers a move reaches by the tool's layer
// scope (the current layer, its colour group, all layers, the selected layers; locked layers never), the selected
// pixels moved through the clip's selection while the rest stays, the position tool's tiled mode, and one undo step
// bringing everything back. Every layer's pixels are compared with the drawing moved in the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "document/frame_commands.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/undo.h"
#include "image/mask_block.h"
#include "tools/framework/document_hooks.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/selection_mask.h"
#include "tools/framework/stencil_switch.h"
#include "tools/framework/tool_registry.h"
#include "tools/position/position_tool.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/position_shape.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_layer_scope.h"
#include "tools/shapes/warp_shape.h"
#include "tools/warp/warp_tool.h"

namespace {

constexpr cRGBAPixel kScopeNothing{0, 0, 0, 0};
constexpr cRGBAPixel kScopeRed{0, 0, 255, 255};
constexpr cRGBAPixel kScopeGreen{0, 255, 0, 255};
constexpr cRGBAPixel kScopeBlue{255, 0, 0, 255};
constexpr cRGBAPixel kScopeGrey{90, 90, 90, 255};

// The move every gesture makes.
constexpr int32_t kScopeMoveX = 30;
constexpr int32_t kScopeMoveY = 20;

// A block of a layer's drawing: its left half in one colour, its right half in another.
struct cScopeBlock {
    int32_t x, y, width, height;
    cRGBAPixel left, right;

    cRGBAPixel At(int32_t px, int32_t py, int32_t dx = 0, int32_t dy = 0) const {
        px -= dx;
        py -= dy;
        if (px < x || px >= x + width || py < y || py >= y + height) {
            return kScopeNothing;
        }
        return px < x + width / 2 ? left : right;
    }
};

// Layer 0 (current, top) and layer 1 share colour group 1; layer 2 is in group 2.
const cScopeBlock kScopeBlocks[3] = {{20, 20, 60, 40, kScopeRed, kScopeGreen},
                                     {120, 40, 60, 40, kScopeBlue, kScopeGrey},
                                     {220, 70, 60, 40, kScopeGreen, kScopeRed}};

enum class eScopeTool { kPosition, kWarp };

const char* ToolName(eScopeTool tool) {
    return tool == eScopeTool::kPosition ? "position" : "warp";
}

std::string ScopePixelText(const cRGBAPixel& p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a);
}

class PlacementScope : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        RegisterPositionTool();
        RegisterWarpTool();
        nToolKindHooks::InstallHooks(&mKinds);
        // The tool framework hears of the document's changes as in the program (layer switches rebind the context).
        InstallDocumentToolHooks();
        mLayers.push_back(mClip->mCurrentLayer);
        for (int32_t i = 1; i < 3; ++i) {
            auto* layer = new cLayer(mClip, Context().width, Context().height, mLayers[0]->mType);
            layer->mFirstFrame = layer->mLastFrame = mLayers[0]->mFirstFrame;
            cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
            mLayers.push_back(layer);
        }
        mLayers[0]->mColorGroup = 1;
        mLayers[1]->mColorGroup = 1;
        mLayers[2]->mColorGroup = 2;
    }

    void TearDown() override {
        if (GetCurrentShape() == mShape && mShape != nullptr) {
            SetCurrentShapeRecord(nullptr);
        }
        LeaveSelectionMode();
        mNeighbours.stencilOn = false;
        ResetPaintStencil();
        Context().stencilMask = nullptr;
        Context().tool = &mTool;
        FreeToolKindTools();
        DestroyToolKinds();
        nToolKindHooks::InstallHooks(nullptr);
        RemoveDocumentToolHooks();
        RegisterToolFactory(kToolKindPosition, nullptr);
        RegisterToolFactory(kToolKindWrap, nullptr);
        cPaintContextTest::TearDown();
    }

    // Every layer holds its block (layer 0's only when `blocks` says so: the others stay empty); layer 0 current.
    void LayDrawings(int32_t blocks = 3) {
        for (int32_t i = 0; i < 3; ++i) {
            mLayers[size_t(i)]->mFlags &= ~cLayer::kFlagLocked;
            mLayers[size_t(i)]->mSelected = 0;
            cRGBABlock image(Context().width, Context().height);
            Draw(image, i, i < blocks, 0, 0);
            ASSERT_EQ(mLayers[size_t(i)]->SetImage(image, mLayers[0]->mFirstFrame, nullptr), 1);
        }
        SetCurrentLayerAndFrame(mLayers[0], mLayers[0]->mFirstFrame);
        ReloadCurrentImageBuffer();
        BindPaintContext(&Context());
    }

    // Layer i's drawing, its block moved by (dx, dy) (none when `block` is false), into the image.
    void Draw(cRGBABlock& image, int32_t i, bool block, int32_t dx, int32_t dy) {
        for (int32_t y = 0; y < image.Height(); ++y) {
            for (int32_t x = 0; x < image.Width(); ++x) {
                image.Row(y)[x] = block ? kScopeBlocks[i].At(x, y, dx, dy) : kScopeNothing;
            }
        }
    }

    // The shape of the tool made current on the main paint context; its tool is the context's.
    cTool* Activate(eScopeTool which) {
        mShape = which == eScopeTool::kPosition ? SelectPositionShape() : SelectWrapShape();
        mShape->paintContext = &Context();
        SetCurrentShapeRecord(mShape);
        mShape->Activate(mShape);
        Context().tool = GetCurrentTool();
        if (cWarpTool* warp = AsWarpTool(Context().tool); warp != nullptr) {
            warp->params.AAType = 0;
            warp->drawingMode = kWarpModeInside;
        }
        return Context().tool;
    }

    void SetScope(int32_t scope) {
        if (cPositionTool* position = ContextPositionTool(&Context()); position != nullptr) {
            position->ApplyTo = scope;
        } else if (cWarpTool* warp = AsWarpTool(Context().tool); warp != nullptr) {
            warp->params.layerScope = scope;
        }
    }

    // A drag from the point by the move, pressed inside the placed rectangle away from its handles, then Apply.
    void DragAndApply(int32_t x, int32_t y) {
        cPenEvent press = nShapeTest::Event(x, y, nShapeTest::kLeft);
        cPenEvent move = nShapeTest::Event(x + kScopeMoveX, y + kScopeMoveY, nShapeTest::kLeft);
        cPenEvent release = nShapeTest::Event(x + kScopeMoveX, y + kScopeMoveY, 0);
        mShape->PenEvent(mShape, press);
        mShape->PenEvent(mShape, move);
        mShape->PenEvent(mShape, release);
        EXPECT_EQ(mShape->Apply(mShape), 1);
    }

    // The layer's stored image against the expected pixel of each position.
    void ExpectLayer(int32_t i, const std::function<cRGBAPixel(int32_t, int32_t)>& expected) {
        SCOPED_TRACE("layer " + std::to_string(i));
        cRGBABlock image(Context().width, Context().height);
        ASSERT_EQ(mLayers[size_t(i)]->GetImage(image, mLayers[size_t(i)]->mFirstFrame), 1);
        int32_t wrong = 0;
        for (int32_t y = 0; y < image.Height(); ++y) {
            for (int32_t x = 0; x < image.Width(); ++x) {
                if (!(image.Row(y)[x] == expected(x, y)) && ++wrong <= 3) {
                    ADD_FAILURE() << x << "," << y << ": " << ScopePixelText(image.Row(y)[x]) << " instead of "
                                  << ScopePixelText(expected(x, y));
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    // Selects the rectangle of the clip with the stencil on.
    cSelectionMask* Select(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        cSelectionMask* selection = GetSelectionMask();
        EXPECT_NE(selection, nullptr);
        selection->Fill(0);
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) {
                selection->mask->Row(y)[x] = 255;
            }
        }
        selection->MarkChanged(0, 0, Context().width, Context().height);
        selection->TestEmpty();
        mNeighbours.stencilOn = true;
        SetPaintStencil(true);
        UpdateStencilFromSelection(selection, 0, 0, Context().width, Context().height);
        BindPaintContext(&Context());
        EXPECT_NE(Context().stencilMask, nullptr);
        return selection;
    }

    class cScopeKinds : public nToolKindHooks::cKindHooks {
    public:
        bool HasCurrentShape() override { return true; }
    };
    cScopeKinds mKinds;
    cShape* mShape = nullptr;
    std::vector<cLayer*> mLayers;
};

TEST(ShapeScopeLayersTest, NoLayerWithoutAClip) {
    EXPECT_TRUE(ShapeScopeLayers(nullptr, kShapeScopeAllLayers).empty());
}

// Scope x tool: the move reaches exactly the layers of the scope, each moved as the current one is; one undo brings
// every layer back and the current layer stays the one the user worked on.
TEST_F(PlacementScope, TheMoveReachesTheLayersOfTheScopeAndOneUndoBringsThemBack) {
    struct cCase {
        const char* name;
        int32_t scope;
        std::set<int32_t> selectedLayers; // with a layer selection active
        std::set<int32_t> locked;
        std::set<int32_t> moved;
    };
    const cCase cases[] = {
        {"current layer", kShapeScopeCurrentLayer, {}, {}, {0}},
        {"colour group", kShapeScopeColourGroup, {}, {}, {0, 1}},
        {"all layers", kShapeScopeAllLayers, {}, {}, {0, 1, 2}},
        {"all layers but a locked one", kShapeScopeAllLayers, {}, {1}, {0, 2}},
        {"selected layers", kShapeScopeSelectedLayers, {0, 2}, {}, {0, 2}},
        {"selected layers without a layer selection", kShapeScopeSelectedLayers, {}, {}, {0}},
    };
    for (const eScopeTool tool : {eScopeTool::kPosition, eScopeTool::kWarp}) {
        for (const cCase& c : cases) {
            SCOPED_TRACE(std::string(ToolName(tool)) + ": " + c.name);
            ASSERT_NO_FATAL_FAILURE(LayDrawings());
            LeaveSelectionMode();
            if (!c.selectedLayers.empty()) {
                SetSelectionKind(kSelectionLayers);
                for (const int32_t i : c.selectedLayers) {
                    mLayers[size_t(i)]->mSelected = 1;
                }
            }
            for (const int32_t i : c.locked) {
                mLayers[size_t(i)]->mFlags |= cLayer::kFlagLocked;
            }
            ASSERT_NE(Activate(tool), nullptr);
            SetScope(c.scope);
            // Inside layer 0's block, away from the corners, the pivot and the edge handles.
            DragAndApply(30, 30);
            EXPECT_EQ(mClip->mCurrentLayer, mLayers[0]);
            for (int32_t i = 0; i < 3; ++i) {
                const int32_t d = c.moved.count(i) != 0 ? 1 : 0;
                ExpectLayer(i, [&](int32_t x, int32_t y) {
                    return kScopeBlocks[i].At(x, y, d * kScopeMoveX, d * kScopeMoveY);
                });
            }
            EXPECT_EQ(UndoLastChange(), 1);
            for (int32_t i = 0; i < 3; ++i) {
                ExpectLayer(i, [&](int32_t x, int32_t y) { return kScopeBlocks[i].At(x, y); });
            }
            EXPECT_EQ(mClip->mCurrentLayer, mLayers[0]);
            Context().tool->ContextChanged(&Context(), kContextUndo);
        }
    }
}

// The targets x tool with the left half of layer 0's block selected: with the image and the selection only the
// selected pixels move (over what lies there), the place they left is empty and the rest stays; the selection moves
// with them. The image alone moves the whole drawing and keeps the selection; the selection alone keeps every pixel.
// Layer 1, also in the scope, is cut by the selection as it was before the move. One undo brings back both.
TEST_F(PlacementScope, TheSelectionPassMovesOnlyTheSelectedPixelsAndTheSelection) {
    struct cCase {
        const char* name;
        bool image, selection;
    };
    const cCase cases[] = {
        {"image and selection", true, true},
        {"image only", true, false},
        {"selection only", false, true},
    };
    const cScopeBlock& block = kScopeBlocks[0];
    const int32_t x0 = block.x, y0 = block.y, x1 = block.x + block.width / 2, y1 = block.y + block.height;
    auto inRect = [](int32_t x, int32_t y, int32_t l, int32_t t, int32_t r, int32_t b) {
        return x >= l && x < r && y >= t && y < b;
    };
    for (const eScopeTool tool : {eScopeTool::kPosition, eScopeTool::kWarp}) {
        for (const cCase& c : cases) {
            SCOPED_TRACE(std::string(ToolName(tool)) + ": " + c.name);
            ASSERT_NO_FATAL_FAILURE(LayDrawings(2));
            // Layer 1 gets a copy of layer 0's drawing, so that the selection cuts it too.
            cRGBABlock copy(Context().width, Context().height);
            Draw(copy, 0, true, 0, 0);
            ASSERT_EQ(mLayers[1]->SetImage(copy, mLayers[1]->mFirstFrame, nullptr), 1);
            cSelectionMask* selection = Select(x0, y0, x1, y1);
            ASSERT_NE(Activate(tool), nullptr);
            SetScope(kShapeScopeColourGroup);
            if (cPositionTool* position = ContextPositionTool(&Context()); position != nullptr) {
                position->TransformImage = c.image ? 1 : 0;
                position->TransformStencil = c.selection ? 1 : 0;
                position->SourceValid = 0;
            } else {
                cWarpTool* warp = AsWarpTool(Context().tool);
                warp->params.transformImage = c.image ? 1 : 0;
                warp->params.transformSelection = c.selection ? 1 : 0;
                warp->params.sourceValid = 0;
            }
            // Inside the selected half, away from its corners, the pivot and the edge handles.
            DragAndApply(27, 30);
            for (int32_t i = 0; i < 2; ++i) {
                ExpectLayer(i, [&](int32_t x, int32_t y) {
                    if (c.image && !c.selection) {
                        return block.At(x, y, kScopeMoveX, kScopeMoveY);
                    }
                    if (c.image && inRect(x, y, x0 + kScopeMoveX, y0 + kScopeMoveY, x1 + kScopeMoveX, y1 + kScopeMoveY)) {
                        return block.At(x, y, kScopeMoveX, kScopeMoveY);
                    }
                    if (c.image && inRect(x, y, x0, y0, x1, y1)) {
                        return kScopeNothing;
                    }
                    return block.At(x, y);
                });
            }
            const int32_t sx = c.selection ? kScopeMoveX : 0;
            const int32_t sy = c.selection ? kScopeMoveY : 0;
            int32_t wrongMask = 0;
            for (int32_t y = 0; y < Context().height; ++y) {
                for (int32_t x = 0; x < Context().width; ++x) {
                    const uint8_t expected = inRect(x, y, x0 + sx, y0 + sy, x1 + sx, y1 + sy) ? 255 : 0;
                    wrongMask += selection->mask->Row(y)[x] == expected ? 0 : 1;
                }
            }
            EXPECT_EQ(wrongMask, 0);
            EXPECT_EQ(UndoLastChange(), 1);
            for (int32_t i = 0; i < 2; ++i) {
                ExpectLayer(i, [&](int32_t x, int32_t y) { return block.At(x, y); });
            }
            EXPECT_EQ(selection->mask->Row(y0)[x0], 255);
            EXPECT_EQ(selection->mask->Row(y1 - 1 + kScopeMoveY)[x1 - 1 + kScopeMoveX], 0);
            Context().tool->ContextChanged(&Context(), kContextUndo);
            mNeighbours.stencilOn = false;
            ResetPaintStencil();
            GetSelectionMask()->Fill(0);
            BindPaintContext(&Context());
        }
    }
}

// The position tool's tiled mode, the second of its drawing modes (as the action "Drawing Mode 2" chooses it): the
// content box repeats both ways through the placement over the whole layer, seams included.
TEST_F(PlacementScope, TheTiledPositionRepeatsTheContentAcrossTheWholeLayer) {
    ASSERT_NO_FATAL_FAILURE(LayDrawings(1));
    ASSERT_NE(Activate(eScopeTool::kPosition), nullptr);
    EXPECT_EQ(GetToolDefaultDrawingMode(Context().tool), 26);
    SelectDrawingMode(GetDrawingModeCodeByIndex(1));
    ASSERT_EQ(Context().tool->drawingMode, 27u);
    DragAndApply(30, 30);
    const cScopeBlock& b = kScopeBlocks[0];
    auto wrap = [](int32_t v, int32_t n) { return ((v % n) + n) % n; };
    ExpectLayer(0, [&](int32_t x, int32_t y) {
        return b.At(b.x + wrap(x - kScopeMoveX - b.x, b.width), b.y + wrap(y - kScopeMoveY - b.y, b.height));
    });
    EXPECT_EQ(UndoLastChange(), 1);
    ExpectLayer(0, [&](int32_t x, int32_t y) { return b.At(x, y); });
}

} // namespace
