// The texturizer's pass over a scribbles layer of three drawings with one texture starting on the first: the pass
// waits on each drawing without a grid, an apply stores the grid on the drawing and renders the texture (a plain
// picture) into a layer made for it where the drawing has the application colour; once every drawing holds a grid
// a new start renders them all without waiting, into a fresh layer in place of the old one. Each step is undone
// and redone with the pass put back where it was; one drawing is opened again with its stored grid; a pass that
// starts in the middle walks forward over held drawings and then backward, its texture layer growing both ways.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/layer_frame_edit.h"
#include "document/layer_scribbles.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "formats/deep_file.h"
#include "foundation/user_data.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "document/neighbours.h"
#include "tools/deform/deformation_tool.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

constexpr cRGBAPixel kTexSkin{40, 60, 200, 255}; // b, g, r, a
constexpr uint32_t kTexSkinValue = 0xFFC83C28u;
constexpr cRGBAPixel kTexGreen{64, 192, 32, 255};

// The frames of the scribbles layer (0 to last), the frames where a new drawing starts (the others hold the one
// before) and the frame of the start marker. Drawing f is a Skin rectangle at x = 10 + f .. 39 + f, y = 10 .. 29.
struct cTexturizerLayout {
    int32_t last = 2;
    std::vector<int32_t> drawings{0, 1, 2};
    int32_t start = 0;
};

class TexturizerPass : public cClipTest {
protected:
    virtual cTexturizerLayout Layout() const { return {}; }
    void SetUp() override {
        const cTexturizerLayout layout = Layout();
        ASSERT_NO_FATAL_FAILURE(OpenDocument(64, 48, u"clip"));
        RegisterDeformationTools();
        mPicture = (std::filesystem::temp_directory_path() /
                    ("texturizer_pass_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".dip"))
                       .string();
        cRGBABlock green(64, 48);
        green.FillRect(0, 0, 63, 47, &kTexGreen);
        ASSERT_EQ(SaveDeepImage(mPicture.c_str(), &green), 0);

        mScribbles = new cLayer(mClip, 64, 48, cLayer::kTypeScribbles);
        mScribbles->mName = cWString(u"Scribbles");
        ASSERT_TRUE(mScribbles->AddExposures(0, layout.last));
        cMultiProject::InsertLayerAfter(mClip, nullptr, mScribbles);
        for (int32_t f : layout.drawings) {
            mScribbles->BreakExposure(f);
            cRGBABlock drawing(64, 48);
            for (int32_t y = 10; y < 30; ++y)
                for (int32_t x = 10 + f; x < 40 + f; ++x)
                    drawing.At(x, y) = kTexSkin;
            ASSERT_EQ(mScribbles->SetImage(drawing, f, nullptr), 1);
        }
        tScribblesTextureList textures(1);
        textures[0].mAUID.Create();
        textures[0].mName = cWString(u"T");
        textures[0].mPath = MultiByteToWString(mPicture.c_str(), 0);
        textures[0].mDeformationColors = {kTexSkinValue};
        textures[0].mApplicationColors = {kTexSkinValue};
        mScribbles->SetScribblesTextures(textures);
        nBase::cUserDataElement* marker =
            nBase::cUserDataElement::Create(cWString(u"TextureStartFrame_") + textures[0].mAUID.ToString());
        SetImageUserData(mScribbles, layout.start, marker);
        nBase::cRefCountObject::Release(marker);
        mTexture = textures[0].mAUID;
        mClip->mCurrentLayer = mScribbles;
        mClip->mCurrentFrame = 0;
        mTool = AsTexturizerTool(GetToolOfKind(kToolKindTexturizer));
        ASSERT_NE(mTool, nullptr);
    }
    void TearDown() override {
        FreeToolKindTools();
        DestroyToolKinds();
        for (int32_t kind : {kToolKindAutoPaint, kToolKindGrid, kToolKindTexturizer})
            RegisterToolFactory(kind, nullptr);
        std::filesystem::remove(mPicture);
        cClipTest::TearDown();
    }

    bool HasGrid(int32_t frame) const {
        const cPointerArray* list = mScribbles->GetImageUserData(frame);
        return list != nullptr && UserDataFind(*list, TexturizeGridName(mTexture)) != nullptr;
    }
    cLayer* TextureLayer() const {
        return cMultiProject::FindLayerById(mClip, mScribbles->GetScribblesTextures()->front().mLayerId);
    }
    cRGBAPixel TextureAt(int32_t frame, int32_t x, int32_t y) const {
        cLayer* layer = TextureLayer();
        EXPECT_NE(layer, nullptr);
        cRGBABlock image(64, 48);
        if (layer != nullptr)
            layer->GetEditImage(image, frame);
        return image.At(x, y);
    }

    std::string mPicture;
    cLayer* mScribbles = nullptr;
    cGUID mTexture;
    cTexturizerTool* mTool = nullptr;
};

TEST_F(TexturizerPass, ThePassWaitsOnEachDrawingWithoutAGridAndLaterRendersFromTheGrids) {
    ASSERT_TRUE(StartTexturizer(mTool));
    EXPECT_EQ(mTool->currentFrame, 0);
    ASSERT_NE(mTool->grid, nullptr);
    ASSERT_NE(mTool->textureLayer, nullptr);
    EXPECT_EQ(std::u16string(mTool->textureLayer->mName.View()), u"Scribbles_T");
    EXPECT_EQ(cMultiProject::GetLayerIndex(mClip, mTool->textureLayer) + 1,
              cMultiProject::GetLayerIndex(mClip, mScribbles))
        << "the texture's layer lies right above the scribbles layer";

    const struct {
        int32_t frame;
        int32_t next; // -1: the pass has ended
    } steps[] = {{0, 1}, {1, 2}, {2, -1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.frame);
        ASSERT_EQ(mTool->currentFrame, step.frame);
        ASSERT_TRUE(TexturizerApplyStep(mTool));
        EXPECT_TRUE(HasGrid(step.frame));
        EXPECT_EQ(TextureAt(step.frame, 20 + step.frame, 20), kTexGreen) << "on the application colour";
        EXPECT_EQ(TextureAt(step.frame, 50, 40), cRGBAPixel{}) << "elsewhere the first texture leaves nothing";
        if (step.next >= 0) {
            EXPECT_EQ(mTool->currentFrame, step.next);
        } else {
            EXPECT_EQ(mTool->layer, nullptr);
            EXPECT_EQ(mTool->grid, nullptr);
        }
    }

    // Every drawing holds a grid now: a new start renders them all into a fresh layer in place of the old one and
    // leaves no pass open; its undo brings the old layer back.
    const int32_t oldLayer = TextureLayer()->mId;
    const int32_t layers = mClip->mLayerCount;
    mClip->mCurrentLayer = mScribbles;
    EXPECT_FALSE(StartTexturizer(mTool));
    EXPECT_EQ(mTool->layer, nullptr);
    EXPECT_EQ(GetTexturizerLastRecord(), nullptr);
    EXPECT_EQ(TextureAt(2, 22, 20), kTexGreen);
    EXPECT_NE(TextureLayer()->mId, oldLayer);
    EXPECT_EQ(cMultiProject::FindLayerById(mClip, oldLayer), nullptr);
    EXPECT_EQ(mClip->mLayerCount, layers);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_NE(cMultiProject::FindLayerById(mClip, oldLayer), nullptr);
}

TEST_F(TexturizerPass, ATextureWithoutStartMarkerStartsNothing) {
    RemoveImageUserData(mScribbles, 0, cWString(u"TextureStartFrame_") + mTexture.ToString());
    EXPECT_FALSE(StartTexturizer(mTool));
    EXPECT_EQ(mTool->layer, nullptr);
    EXPECT_EQ(mTool->grid, nullptr);
}

TEST_F(TexturizerPass, ApplyAndSkipAreUndoneAndRedoneStepByStep) {
    ASSERT_TRUE(StartTexturizer(mTool));
    ASSERT_NE(mTool->grid, nullptr);
    for (nInkweave::cARAPVertex* v : mTool->grid->mVertices)
        v->current.x += 4;
    ASSERT_TRUE(TexturizerApplyStep(mTool));
    ASSERT_EQ(mTool->currentFrame, 1);
    ASSERT_TRUE(TexturizerSkipStep(mTool));
    EXPECT_FALSE(HasGrid(1)) << "a skipped drawing keeps no grid";
    ASSERT_EQ(mTool->currentFrame, 2);
    ASSERT_NE(GetTexturizerLastRecord(), nullptr);
    EXPECT_EQ(GetTexturizerLastRecord()->before.currentFrame, 1);
    EXPECT_EQ(GetTexturizerLastRecord()->after.currentFrame, 2);

    // Undoing the skip puts the pass back on frame 1.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mTool->layer, mScribbles);
    EXPECT_EQ(mTool->currentFrame, 1);
    ASSERT_NE(mTool->grid, nullptr);

    // Undoing the apply takes the grid and the texture off frame 0 and gives the pass back its fitted grid there.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_FALSE(HasGrid(0));
    EXPECT_EQ(TextureAt(0, 20, 20), cRGBAPixel{});
    EXPECT_EQ(mTool->currentFrame, 0);
    ASSERT_NE(mTool->grid, nullptr);
    EXPECT_NEAR(mTool->grid->mVertices[0]->current.x - mTool->grid->mVertices[0]->rest.x, 4, 1e-6);

    // Redo textures frame 0 again and moves on.
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_TRUE(HasGrid(0));
    EXPECT_EQ(TextureAt(0, 20, 20), kTexGreen);
    EXPECT_EQ(mTool->currentFrame, 1);

    // Undoing the first step, then the start, closes the pass and takes the texture's layer away.
    ASSERT_EQ(UndoLastChange(), 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mTool->grid, nullptr);
    EXPECT_EQ(mTool->layer, nullptr);
    EXPECT_EQ(TextureLayer(), nullptr);
    // Redoing the start opens the pass again on its drawing.
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(mTool->layer, mScribbles);
    EXPECT_EQ(mTool->currentFrame, 0);
    EXPECT_NE(mTool->grid, nullptr);
}

TEST_F(TexturizerPass, ADrawingIsOpenedAgainWithItsGridAndTheGridsAreFoundPerFrame) {
    ASSERT_TRUE(StartTexturizer(mTool));
    ASSERT_TRUE(TexturizerApplyStep(mTool));
    for (nInkweave::cARAPVertex* v : mTool->grid->mVertices)
        v->current.x += 5;
    ASSERT_TRUE(TexturizerApplyStep(mTool));
    ASSERT_TRUE(TexturizerApplyStep(mTool));
    ASSERT_EQ(mTool->layer, nullptr);

    cLayer lines(mClip, 64, 48, cLayer::kTypeSequence);
    const struct {
        const char* name;
        const cLayer* layer;
        int32_t frame;
        bool has;
    } grids[] = {{"a textured drawing", mScribbles, 1, true},
                 {"outside the layer", mScribbles, 3, false},
                 {"a layer without textures", &lines, 0, false}};
    for (const auto& g : grids) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(g.layer->HasTexturizeGrid(g.frame), g.has);
    }

    // Frame 1 opened again: its grid comes back and its texture is cleared until the apply.
    mClip->mCurrentLayer = mScribbles;
    ASSERT_TRUE(TexturizeImageAt(mTool, 1, mTexture));
    EXPECT_TRUE(mTool->singleImage);
    EXPECT_EQ(mTool->currentFrame, 1);
    ASSERT_NE(mTool->grid, nullptr);
    EXPECT_NEAR(mTool->grid->mVertices[0]->current.x - mTool->grid->mVertices[0]->rest.x, 5, 1e-6);
    EXPECT_EQ(TextureAt(1, 30, 20), cRGBAPixel{});
    ASSERT_TRUE(TexturizerApplyStep(mTool));
    EXPECT_EQ(mTool->layer, nullptr) << "a one-drawing pass ends with its apply";
    EXPECT_EQ(TextureAt(1, 30, 20), kTexGreen);
    EXPECT_EQ(TextureAt(2, 22, 20), kTexGreen) << "the other drawings keep their texture";

    // A texture the layer does not have opens nothing.
    cGUID unknown;
    unknown.Create();
    EXPECT_FALSE(TexturizeImageAt(mTool, 1, unknown));
    EXPECT_EQ(mTool->layer, nullptr);
}

// The canvas overlay's warped pictures, as the preview draws them.
class cTexturizerOverlay : public cHudContext {
public:
    void DrawWarpedImage(const cRGBABlock& image, const cPoint2D& p1, const cPoint2D&, const cPoint2D& p3,
                         const cPoint2D&, double opacity) override {
        drawn.push_back({image.Width(), image.Height(), p1, p3, opacity, image.At(image.Width() / 2, 0)});
    }
    struct cDrawn {
        int32_t width, height;
        cPoint2D topLeft, bottomRight;
        double opacity;
        cRGBAPixel middle;
    };
    std::vector<cDrawn> drawn;
};

// The preview draws the texture through the grid where the drawing has the application colour, at the content
// opacity, while the canvas shows the pass's drawing; a call with flags, a content opacity of 0 or another drawing on
// the canvas draws nothing, and the grid is hidden while another drawing is shown.
TEST_F(TexturizerPass, ThePreviewDrawsTheTextureOverTheApplicationColourOfThePassesDrawing) {
    ASSERT_TRUE(StartTexturizer(mTool));
    cTexturizerOverlay overlay;
    cPaintContext ctx{};
    ctx.tool = mTool;
    ctx.clip = mClip;
    ctx.clipAlias = &overlay;
    mTool->contentOpacity = 0.25;
    TexturizerPreview(&ctx, cPenEvent{}, 0);
    ASSERT_EQ(overlay.drawn.size(), 1u);
    const cTexturizerOverlay::cDrawn& d = overlay.drawn[0];
    EXPECT_EQ(d.width, 30);
    EXPECT_EQ(d.height, 20);
    EXPECT_DOUBLE_EQ(d.topLeft.x, 10);
    EXPECT_DOUBLE_EQ(d.topLeft.y, 10);
    EXPECT_DOUBLE_EQ(d.bottomRight.x, 40);
    EXPECT_DOUBLE_EQ(d.bottomRight.y, 30);
    EXPECT_EQ(d.opacity, 0.25);
    EXPECT_EQ(d.middle, kTexGreen);
    EXPECT_NE(mTool->params.display.showOverlay, 0);

    const struct {
        const char* name;
        int32_t flags;
        double opacity;
        int32_t canvasFrame;
    } silent[] = {{"a call with flags", 1, 0.25, 0}, {"no content opacity", 0, 0, 0}, {"another drawing", 0, 0.25, 2}};
    for (const auto& c : silent) {
        SCOPED_TRACE(c.name);
        overlay.drawn.clear();
        mTool->contentOpacity = c.opacity;
        mClip->mCurrentFrame = c.canvasFrame;
        TexturizerPreview(&ctx, cPenEvent{}, c.flags);
        EXPECT_TRUE(overlay.drawn.empty());
    }
    EXPECT_EQ(mTool->params.display.showOverlay, 0) << "the grid is hidden over another drawing";
}

// Frames 0 to 6 with drawings starting at 0, 2 and 4 (4 held through 6), the texture starting at 2.
class TexturizerHeldPass : public TexturizerPass {
protected:
    cTexturizerLayout Layout() const override { return {6, {0, 2, 4}, 2}; }
};

TEST_F(TexturizerHeldPass, TheWalkGoesForwardOverHeldDrawingsThenBackwardAndTheLayerGrowsBothWays) {
    ASSERT_TRUE(StartTexturizer(mTool));
    std::vector<int32_t> visited;
    while (mTool->layer != nullptr && visited.size() < 6) {
        visited.push_back(mTool->currentFrame);
        ASSERT_TRUE(TexturizerApplyStep(mTool));
    }
    EXPECT_EQ(visited, (std::vector<int32_t>{2, 4, 0}));
    cLayer* layer = TextureLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mFirstFrame, 0);
    EXPECT_EQ(layer->mLastFrame, 6);
    const struct {
        int32_t frame;
        int32_t x;
        cRGBAPixel expected;
    } probes[] = {{0, 10, kTexGreen}, {1, 10, kTexGreen},    {3, 12, kTexGreen},
                  {5, 43, kTexGreen}, {6, 13, cRGBAPixel{}}, {3, 41, cRGBAPixel{}}};
    for (const auto& p : probes) {
        SCOPED_TRACE(p.frame);
        EXPECT_EQ(TextureAt(p.frame, p.x, 20), p.expected);
    }
    EXPECT_FALSE(HasGrid(5));
}

} // namespace
